// The file commands of a wave window: open into this or a new window, save,
// save as and quit.

#include "app/command/file_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs/save_dialog.h"
#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/info_area.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/cursor.h"
#include "app/window/view/sub_area.h"
#include "base/memory.h"
#include "base/path.h"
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

// How the open dialog's chosen file type reads a file: frequency data is
// shown as such; a file no plug-in knows is read in the settings' format
// for "Default", else in the format the raw-format dialog asks for ("Auto
// Detect" lets that format tell the data type).
OvOpenRequest requestOfFilter(int filter_index, int detail_flag)
{
    OvOpenRequest request{.format = nullptr,
                          .detail_flag = detail_flag,
                          .data_type = filter_index == kFrequencyIndex ? OV_WINDOW_FREQUENCY_DATA
                                                                       : OV_WINDOW_TIME_DATA,
                          .fallback = OV_OPEN_ASK_FORMAT};
    if (filter_index == kDefaultIndex) request.fallback = OV_OPEN_SETTINGS_FORMAT;
    if (filter_index == kAutoDetectIndex) request.fallback = OV_OPEN_ASK_FORMAT_DETECT;
    return request;
}

AxComponent *frameOf(OvWindowRec *window, AxComponent *parent) { return parent ? parent : window->frame; }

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

// The folder of the window's document file; "" for a window without one
// (empty, untitled), where the chooser starts in the current folder.
std::string documentFolder(OvWindowRec *window)
{
    const std::string file = ovCopyOrigFileName(window->wave);
    if (file.empty()) return std::string();
    char *folder = xaxGetDirName(file.c_str());
    std::string out = folder ? folder : "";
    axFree(folder);
    return out;
}

} // namespace

void ovOpenFile(AxComponent *parent, OvWindowRec *window, int new_window_flag)
{
    if (!window || !window->config) return;
    OvConfigRec *config = window->config;
    g_open_filter_index = config->use_default == 1 ? kDefaultIndex : kAutoDetectIndex;
    const std::string folder = documentFolder(window);
    char *path =
        xaxGetOpenFileName(frameOf(window, parent), axGetString("OV_OPEN_DIALOG_TITLE"), "bFileMustExist", 1,
                           "SInitialDir", folder.c_str(), "LFileFilters", kOpenFilters, "LFileTypes",
                           kOpenTypes, "PFileFilterIndex", &g_open_filter_index, nullptr);
    if (!path) return;
    int data_type = OV_WINDOW_TIME_DATA;
    const OvOpenRequest request = requestOfFilter(g_open_filter_index, window->detail_flag);
    OvWaveRec *wave = ovOpenDocument(config, path, &request, &data_type);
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
        OvWindowRec *shown = ovCreateWaveWindow(wave, config, data_type, -1.0, -1.0);
        if (shown)
            ovTellReadWarnings(shown);
        else
            ovFreeWaveHistory(wave);
        return;
    }
    showDocument(window, wave, data_type);
    ovUnsetWindowCursor(window);
    ovTellReadWarnings(window);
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
    const std::string own = ovCopyOrigFileName(window->wave);
    if (own.empty()) {
        ovSaveAs(nullptr, window);
        return;
    }
    if (ovIsReadByOtherDocument(window, window->wave, own.c_str())) {
        ovShowFileInUseError(window->frame, own.c_str());
        return;
    }
    ovWriteWave(nullptr, nullptr, nullptr, window->wave, 1);
}

void ovSaveAsCB(AxComponent *, void *window) { ovSaveAs(nullptr, static_cast<OvWindowRec *>(window)); }

void ovQuitCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    // Refused before the question and before any window closes: a window
    // that processes would stop the quit half-way, the others gone.
    if (!window || !ovMayCloseAllWindows(window) || !axQuitPrompt()) return;
    // The ring changes while windows close: take its order first.
    std::vector<OvWindowRec *> others;
    for (OvWindowRec *w = ovGetNextWindow(window); w && w != window; w = ovGetNextWindow(w))
        others.push_back(w);
    for (OvWindowRec *other : others)
        if (!ovCloseWindowAlways(other, 0)) return;
    ovCloseWindowAlways(window, 0);
}
