// The file commands of a wave window: open into this or a new window, save,
// save as with the output formats of the installed plug-ins, close and
// quit.

#include "app/command/file_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/dialogs/format_dialog.h"
#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/open_wave.h"
#include "app/wave/safe_save.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/coordinates.h"
#include "app/window/cursor.h"
#include "app/window/info_area.h"
#include "app/window/top_level.h"
#include "app/window/window_rec.h"
#include "audio/io_plugin.h"
#include "base/file.h"
#include "base/memory.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"

namespace {

// The open dialog's file types; the index chosen persists between opens.
const char *const kOpenFilters[] = {"*", "*", "*", nullptr};
const char *const kOpenTypes[] = {"Auto Detect", "Default", "Frequency Data", nullptr};
const int kAutoDetectIndex = 0;
const int kDefaultIndex = 1;
const int kFrequencyIndex = 2;
int g_open_filter_index = kDefaultIndex;

// The busy mouse cursor while a file is read.
const int kBusyCursor = 2;

// The save dialog's output formats, built once.
const int kMaxFormats = 128;
const int kPluginNameSize = 256;
const int kFileTypeSize = 192;
struct FormatLists {
    std::vector<std::string> plugins, types, filters;
    std::vector<const char *> plugin_list, type_list, filter_list;
};

void addFormat(FormatLists *lists, const char *plugin, const char *type, const char *filter)
{
    lists->plugins.emplace_back(std::string(plugin).substr(0, kPluginNameSize - 1));
    lists->types.emplace_back(std::string(type).substr(0, kFileTypeSize - 1));
    lists->filters.emplace_back(std::string(filter).substr(0, kFileTypeSize - 1));
}

const FormatLists &formatLists(void)
{
    static FormatLists lists;
    if (!lists.plugins.empty()) return lists;
    addFormat(&lists, "", "By Extension", "*");
    for (int i = 0; static_cast<int>(lists.plugins.size()) < kMaxFormats; i++) {
        char plugin[kPluginNameSize] = "", type[32] = "", description[128] = "", filter[32] = "";
        if (!axSearchPluginFileType(i, "output 1.3", 0, plugin, type, description, filter)) break;
        addFormat(&lists, plugin, description[0] ? description : type, filter);
    }
    // The C lists point into the strings, which no longer move.
    for (size_t i = 0; i < lists.plugins.size(); i++) {
        lists.plugin_list.push_back(lists.plugins[i].c_str());
        lists.type_list.push_back(lists.types[i].c_str());
        lists.filter_list.push_back(lists.filters[i].c_str());
    }
    lists.plugin_list.push_back(nullptr);
    lists.type_list.push_back(nullptr);
    lists.filter_list.push_back(nullptr);
    return lists;
}

std::string formatted(const char *key, const char *argument)
{
    char text[AX_DISPLAY_MESSAGE_SIZE];
    snprintf(text, sizeof(text), axGetString(key), argument);
    return text;
}

AxComponent *frameOf(OvWindowRec *window, AxComponent *parent) { return parent ? parent : window->frame; }

// Every window that may hold a document: the ring and the clipboard window.
std::vector<OvWindowRec *> allWindows(OvWindowRec *window)
{
    std::vector<OvWindowRec *> out{window};
    for (OvWindowRec *w = ovGetNextWindow(window); w && w != window; w = ovGetNextWindow(w)) out.push_back(w);
    OvTopLevelRec *top = ovGetTopLevelRec();
    OvWindowRec *clipboard = top ? top->clipboard_window : nullptr;
    bool listed = false;
    for (OvWindowRec *w : out) listed = listed || w == clipboard;
    if (clipboard && !listed) out.push_back(clipboard);
    return out;
}

void addChain(OvWaveRec *wave, std::unordered_set<const OvWaveRec *> *chain)
{
    if (!wave) return;
    for (OvWaveRec *w = wave; w; w = w->next) chain->insert(w);
    for (OvWaveRec *w = wave->prev; w; w = w->prev) chain->insert(w);
}

// 1 when a version of another document reads path. Writing there would
// change the samples under that document (the file is replaced by name),
// so the write is refused. Versions of the document being saved are kept
// by the writer itself.
bool isReadByOtherDocument(OvWindowRec *window, OvWaveRec *wave, const char *path)
{
    std::unordered_set<const OvWaveRec *> own;
    addChain(wave, &own);
    for (OvWindowRec *w : allWindows(window)) {
        std::unordered_set<const OvWaveRec *> others;
        addChain(w->wave, &others);
        addChain(w->specgram, &others);
        for (const OvWaveRec *version : others)
            if (!own.count(version) && version->filename && ovIsSameFile(version->filename, path))
                return true;
    }
    return false;
}

void showInUseError(AxComponent *parent, const char *path)
{
    axDisplayError(parent, axGetString("OV_ERROR_TITLE"), "%s",
                   formatted("OV_SAVE_FILE_IN_USE_ERROR_MESSAGE", path).c_str());
}

// Runs the save dialog until a name is accepted: the suffix of the chosen
// format is settled first, so that the overwrite question names the file
// that will be written, and a file another document reads is refused.
char *askSaveName(AxComponent *parent, OvWindowRec *window, const char *initial_name, int *filter_index)
{
    const FormatLists &lists = formatLists();
    std::string start = initial_name ? initial_name : "";
    for (;;) {
        char *path = xaxGetSaveFileName(
            parent, axGetString("OV_SAVE_DIALOG_TITLE"), "SInitialFileName", start.c_str(), "bPathMustExist",
            1, "bFileMustExist", 0, "bOverwritePrompt", 0, "LFileFilters", lists.filter_list.data(),
            "LFileTypes", lists.type_list.data(), "PFileFilterIndex", filter_index, nullptr);
        if (!path) return nullptr;
        start = path;
        if (isReadByOtherDocument(window, window->wave, path)) {
            showInUseError(parent, path);
        } else if (!axFileExists(path) || axOverwritePrompt(parent, path)) {
            return path;
        }
        axFree(path);
    }
}

// The document of path, read as the chosen file type says; NULL when it
// cannot be opened (the user was told, or cancelled the format dialog).
OvWaveRec *openDocument(OvConfigRec *config, const char *path, int filter_index, int detail_flag,
                        int *data_type)
{
    OvWaveStateRec *state = config->wave_state;
    int error = 0;
    *data_type = filter_index == kFrequencyIndex ? OV_WINDOW_FREQUENCY_DATA : OV_WINDOW_TIME_DATA;
    OvWaveRec *wave = ovGetOrigWave(state, path, nullptr, config->raw_samp_bit, config->raw_num_channel,
                                    config->raw_num_order, config->raw_samp_freq, detail_flag, 1, &error);
    if (wave) return wave;
    // A plug-in that claimed the file has told the user why it failed.
    if (error != -6 && error != 0) return nullptr;
    // A raw format is asked for only where it can help: a file that can be
    // read but whose format nobody knows.
    if (filter_index != kDefaultIndex && !axIsFilePluginFormatUnknown()) {
        ovDisplayOpenError(path);
        return nullptr;
    }
    if (filter_index == kDefaultIndex) {
        if (config->file_format[0])
            snprintf(config->raw_file_format, sizeof(config->raw_file_format), "%s", config->file_format);
        config->raw_samp_bit = config->bits_per_sample;
        config->raw_num_channel = config->num_channel;
        config->raw_samp_freq = config->samp_freq;
        *data_type = OV_WINDOW_TIME_DATA;
    } else {
        if (ovPopupFormatDialog(config, path) != 1) return nullptr;
        if (filter_index == kAutoDetectIndex)
            *data_type = ovIsFrequencyFormat(config) ? OV_WINDOW_FREQUENCY_DATA : OV_WINDOW_TIME_DATA;
    }
    wave = ovGetOrigWave(state, path, config->raw_file_format, config->raw_samp_bit, config->raw_num_channel,
                         config->raw_num_order, config->raw_samp_freq, detail_flag, 0, &error);
    if (!wave) ovDisplayOpenError(path);
    return wave;
}

// The Spectrogram submenu shows no spectrogram.
void selectNoSpectrogram(OvWindowRec *window)
{
    AxComponent *submenu = window->specgram_submenu;
    for (AxComponent *item = submenu ? axGetChild(submenu) : nullptr; item; item = axGetNextSibling(item)) {
        const char *name = axGetName(item);
        if (name && strcmp(name, "noSpectrogram") == 0) axCheckRadioButton(item);
    }
}

// The window lets its document go: its spectrogram (the spectrogram state
// back to automatic), its whole chain of versions and its view.
void releaseDocument(OvWindowRec *window)
{
    window->amp_min = 0.0;
    window->amp_max = -1.0;
    window->specgram_flag = 0;
    window->draw_vertical_keys = 0;
    selectNoSpectrogram(window);
    ovSetWave(window, nullptr);
    ovUpdateLabelList(window->info_area);
}

void showDocument(OvWindowRec *window, OvWaveRec *wave, int data_type)
{
    window->data_type = data_type;
    window->analysis_flag = 0;
    window->wave = wave;
    // Counted as every window counts the version it shows, so that an edit
    // of another window on the same chain never frees it.
    ovCountVersionShown(wave, 1);
    ovSetWaveToFirstSubArea(window, wave, 0);
    ovUpdateWaveSubAreaSize(window);
    ovResetWindow(window, 0);
}

} // namespace

int ovGetPluginNames(const char *const **plugin_names, const char *const **file_types,
                     const char *const **filters)
{
    const FormatLists &lists = formatLists();
    if (plugin_names) *plugin_names = lists.plugin_list.data();
    if (file_types) *file_types = lists.type_list.data();
    if (filters) *filters = lists.filter_list.data();
    return static_cast<int>(lists.plugins.size());
}

char *xovGetSaveFileName(AxComponent *parent, OvWindowRec *window, const char *initial_name,
                         char **plugin_name, char **file_type)
{
    if (plugin_name) *plugin_name = nullptr;
    if (file_type) *file_type = nullptr;
    if (!window || ovIsWaveNone(window->wave)) return nullptr;
    if (!initial_name) initial_name = ovGetOrigFileName(window->wave);
    int index = 0;
    char *path = askSaveName(frameOf(window, parent), window, initial_name, &index);
    if (!path) return nullptr;
    const FormatLists &lists = formatLists();
    // "By Extension": the writer follows the file's suffix.
    if (index > 0 && index < static_cast<int>(lists.plugins.size())) {
        if (plugin_name) *plugin_name = xaxStrClone(lists.plugins[index].c_str());
        if (file_type) *file_type = xaxStrClone(lists.types[index].c_str());
    }
    return path;
}

void ovOpenFile(AxComponent *parent, OvWindowRec *window, int new_window_flag)
{
    if (!window || !window->config) return;
    OvConfigRec *config = window->config;
    g_open_filter_index = config->use_default == 1 ? kDefaultIndex : kAutoDetectIndex;
    char *path = xaxGetOpenFileName(frameOf(window, parent), axGetString("OV_OPEN_DIALOG_TITLE"),
                                    "bFileMustExist", 1, "LFileFilters", kOpenFilters, "LFileTypes",
                                    kOpenTypes, "PFileFilterIndex", &g_open_filter_index, nullptr);
    if (!path) return;
    int data_type = OV_WINDOW_TIME_DATA;
    OvWaveRec *wave = openDocument(config, path, g_open_filter_index, window->detail_flag, &data_type);
    axFree(path);
    if (!wave) return;
    const bool replace = new_window_flag == 0 && window->wave;
    if (replace) {
        // Freeing the document under a running worker, or without asking
        // for its unsaved changes, would lose the user's work.
        if (ovIsWindowProcessing(window) || ovIsWaveClaimed(window->wave) || window->num_blocked > 0) {
            axDisplayWarning(window->frame, axGetString("OV_WARNING_TITLE"), "%s",
                             axGetString("OV_PROCESSING_WARNING_MESSAGE"));
            ovFreeWaveHistory(wave);
            return;
        }
        if (!ovConfirmDiscardWindowWave(window)) {
            ovFreeWaveHistory(wave);
            return;
        }
    }
    ovSetWindowCursor(window, kBusyCursor);
    if (replace) releaseDocument(window);
    if (window->wave || (ovIsClipboardWindow(window) && new_window_flag == 1)) {
        ovUnsetWindowCursor(window);
        if (!ovCreateWaveWindow(wave, config, data_type, -1.0, -1.0)) ovFreeWaveHistory(wave);
        return;
    }
    showDocument(window, wave, data_type);
    ovUnsetWindowCursor(window);
}

void ovSaveAs(AxComponent *parent, OvWindowRec *window)
{
    if (!window || ovIsWaveNone(window->wave)) return;
    char *plugin_name = nullptr, *file_type = nullptr;
    char *path = xovGetSaveFileName(parent, window, nullptr, &plugin_name, &file_type);
    if (path) ovWriteWave(path, plugin_name, file_type, window->wave, 1);
    axFree(path);
    axFree(plugin_name);
    axFree(file_type);
}

void ovOpenCB(AxComponent *, void *window) { ovOpenFile(nullptr, static_cast<OvWindowRec *>(window), 0); }

void ovOpenNewCB(AxComponent *, void *window) { ovOpenFile(nullptr, static_cast<OvWindowRec *>(window), 1); }

void ovSaveCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window || ovIsWaveNone(window->wave)) return;
    const char *own = ovGetOrigFileName(window->wave);
    if (!own) {
        ovSaveAs(nullptr, window);
        return;
    }
    if (isReadByOtherDocument(window, window->wave, own)) {
        showInUseError(window->frame, own);
        return;
    }
    ovWriteWave(nullptr, nullptr, nullptr, window->wave, 1);
}

void ovSaveAsCB(AxComponent *, void *window) { ovSaveAs(nullptr, static_cast<OvWindowRec *>(window)); }

void ovCloseCB(AxComponent *, void *window) { ovCloseWindowAlways(static_cast<OvWindowRec *>(window), 1); }

void ovQuitCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window || !axQuitPrompt()) return;
    // The ring changes while windows close: take its order first.
    std::vector<OvWindowRec *> others;
    for (OvWindowRec *w = ovGetNextWindow(window); w && w != window; w = ovGetNextWindow(w))
        others.push_back(w);
    for (OvWindowRec *other : others)
        if (!ovCloseWindowAlways(other, 0)) return;
    ovCloseWindowAlways(window, 0);
}

void ovDestroyWindowCB(AxComponent *, void *window) { ovDestroyWindow(static_cast<OvWindowRec *>(window)); }
