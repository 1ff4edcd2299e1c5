// The save dialog: the output formats of the installed plug-ins, the
// overwrite question and the refusal of a file another document reads.

#include "app/dialogs/save_dialog.h"

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/wave/engine_state.h"
#include "app/wave/safe_save.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "audio/io_plugin.h"
#include "base/file.h"
#include "base/memory.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"

namespace {

// The save dialog's output formats, built once.
const int kMaxFormats = 128;
// Both sizes count the terminating NUL, so addFormat keeps at most 255 bytes of a plug-in name and
// 191 of a type or filter.
const int kPluginNameSize = 256;
const int kFileTypeSize = 192;
// The strings own the text and the pointer lists are C views of them. One index means the same
// format in all six, but each pointer list ends with an extra NULL.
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

// Fills the static lists on the first call; later calls return early because entry 0 makes plugins
// non-empty even when no plug-in offers an output format.
const FormatLists &formatLists(void)
{
    static FormatLists lists;
    if (!lists.plugins.empty()) return lists;
    addFormat(&lists, "", "By Extension", "*");
    // The limit counts the "By Extension" entry too, so at most 127 plug-in formats are taken.
    for (int i = 0; static_cast<int>(lists.plugins.size()) < kMaxFormats; i++) {
        // The buffers start empty in each round, so a text the search leaves unset cannot carry
        // over from the previous format.
        char plugin[kPluginNameSize] = "", type[32] = "", description[128] = "", filter[32] = "";
        if (!axSearchPluginFileType(i, "output 1.3", 0, plugin, type, description, filter)) break;
        // A format without a description is listed under its short type name.
        addFormat(&lists, plugin, description[0] ? description : type, filter);
    }
    // The C lists point into the strings, which no longer move.
    for (size_t i = 0; i < lists.plugins.size(); i++) {
        // Pointers taken while the vectors still grew could dangle, since growth moves the strings
        // and a short string keeps its characters inside itself.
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

// Every window that may hold a document: the ring and the clipboard window.
std::vector<OvWindowRec *> allWindows(OvWindowRec *window)
{
    // The window comes first, and the walk ends at NULL or on coming back round to it.
    std::vector<OvWindowRec *> out{window};
    for (OvWindowRec *w = ovGetNextWindow(window); w && w != window; w = ovGetNextWindow(w)) out.push_back(w);
    OvTopLevelRec *top = ovGetTopLevelRec();
    OvWindowRec *clipboard = top ? top->clipboard_window : nullptr;
    // The clipboard window may already be in the ring; it is added only when the walk did not meet
    // it.
    bool listed = false;
    for (OvWindowRec *w : out) listed = listed || w == clipboard;
    if (clipboard && !listed) out.push_back(clipboard);
    return out;
}

// Adds wave and its versions in both directions to the set; a null wave adds nothing.
void addChain(OvWaveRec *wave, std::unordered_set<const OvWaveRec *> *chain)
{
    if (!wave) return;
    // An edit on a worker links and drops versions: the chain is walked
    // while it cannot change.
    ovLockMutex(wave);
    for (OvWaveRec *w = wave; w; w = ovGetNextVersion(w)) chain->insert(w);
    for (OvWaveRec *w = ovGetPrevVersion(wave); w; w = ovGetPrevVersion(w)) chain->insert(w);
    ovUnlockMutex(wave);
}

// Runs the save dialog until a name is accepted: the suffix of the chosen
// format is settled first, so that the overwrite question names the file
// that will be written, and a file another document reads is refused.
char *askSaveName(AxComponent *parent, OvWindowRec *window, const char *initial_name, int *filter_index)
{
    const FormatLists &lists = formatLists();
    // A copy of its own, because each refused or declined path replaces it as the next round's
    // starting name.
    std::string start = initial_name ? initial_name : "";
    for (;;) {
        // The dialog's own overwrite prompt is off: the question is asked below, after the in-use
        // check, so nobody confirms overwriting a file that is then refused.
        char *path = xaxGetSaveFileName(
            parent, axGetString("OV_SAVE_DIALOG_TITLE"), "SInitialFileName", start.c_str(), "bPathMustExist",
            1, "bFileMustExist", 0, "bOverwritePrompt", 0, "LFileFilters", lists.filter_list.data(),
            "LFileTypes", lists.type_list.data(), "PFileFilterIndex", filter_index, nullptr);
        if (!path) return nullptr;
        start = path;
        if (ovIsReadByOtherDocument(window, window->wave, path)) {
            ovShowFileInUseError(parent, path);
        } else if (!axFileExists(path) || axOverwritePrompt(parent, path)) {
            // Ownership of the path passes to the caller; a path that is not accepted is freed
            // below before the dialog opens again.
            return path;
        }
        axFree(path);
    }
}

} // namespace

bool ovIsReadByOtherDocument(OvWindowRec *window, OvWaveRec *wave, const char *path)
{
    // Versions in the saved wave's own chain never count as another document, even when a second
    // window shows the same chain.
    std::unordered_set<const OvWaveRec *> own;
    addChain(wave, &own);
    for (OvWindowRec *w : allWindows(window)) {
        std::unordered_set<const OvWaveRec *> others;
        addChain(w->wave, &others);
        // A window's specgram wave can have a chain of its own, whose files need the same
        // protection.
        addChain(w->specgram, &others);
        for (const OvWaveRec *version : others)
            if (!own.count(version) && version->filename && ovIsSameFile(version->filename, path))
                return true;
    }
    return false;
}

void ovShowFileInUseError(AxComponent *parent, const char *path)
{
    // The finished message goes through "%s", so a percent sign in the path is not read as a
    // conversion.
    axDisplayError(parent, axGetString("OV_ERROR_TITLE"), "%s",
                   formatted("OV_SAVE_FILE_IN_USE_ERROR_MESSAGE", path).c_str());
}

// Each output pointer may be NULL. The arrays belong to the static lists and must not be freed,
// and the returned count leaves out the closing NULL.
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
    // Cleared before any return, so a cancelled dialog or a window without a document leaves both
    // NULL.
    if (plugin_name) *plugin_name = nullptr;
    if (file_type) *file_type = nullptr;
    if (!window || ovIsWaveNone(window->wave)) return nullptr;
    // This string must outlive askSaveName, because initial_name may point into it.
    const std::string document = initial_name ? std::string() : ovCopyOrigFileName(window->wave);
    if (!initial_name && !document.empty()) initial_name = document.c_str();
    int index = 0;
    char *path = askSaveName(parent ? parent : window->frame, window, initial_name, &index);
    if (!path) return nullptr;
    // With three plug-in formats the size is 4: indexes 1 to 3 yield names, while 0 or anything
    // outside the list leaves both outputs NULL.
    const FormatLists &lists = formatLists();
    // "By Extension": the writer follows the file's suffix.
    if (index > 0 && index < static_cast<int>(lists.plugins.size())) {
        if (plugin_name) *plugin_name = xaxStrClone(lists.plugins[index].c_str());
        if (file_type) *file_type = xaxStrClone(lists.types[index].c_str());
    }
    return path;
}
