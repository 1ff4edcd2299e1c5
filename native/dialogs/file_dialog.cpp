// The open and save file dialogs: the caller's record becomes a request
// for the back end's chooser, and the answer is checked (must exist, room
// in the caller's buffer, overwrite question) before it is handed back.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "native/dialogs/dialog_internal.h"
#include "native/window/window_internal.h"

namespace {

// Runs the open and save dialogs as a loop around nativeRunChooser. fillRequest turns the caller's
// record into a request, the chooser fills in a path, acceptable checks it, and handBack writes it
// to the caller's buffers. A refused path seeds the next round, so the user goes on from the name
// just given. handBack copies without checking sizes and so must run only after acceptable has
// returned true. Of the path helpers, folderOf gives "/" for "/a" and an empty string for a name
// without a slash.
std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string &path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string currentFolder(void)
{
    // With a null buffer getcwd allocates the result itself, hence the free. On failure it returns
    // null, which becomes an empty string here.
    char *here = getcwd(nullptr, 0);
    std::string out = here ? here : "";
    free(here);
    return out;
}

// Where the chooser opens: the folder given, taken from the current folder
// when relative; the current folder when none is given, as the desktop's
// own choosers do (GTK's would show its list of recent files instead).
std::string startFolder(const std::string &given)
{
    if (!given.empty() && given[0] == '/') return given;
    std::string here = currentFolder();
    if (given.empty() || given == ".") return here;
    // "music" under "/home/u" becomes "/home/u/music"; the root already ends in a slash and gets
    // no second one. When the current folder is unknown, the relative name is passed on as it is.
    return here.empty() ? given : (here == "/" ? here : here + "/") + given;
}

void fillRequest(NativeDialogRequest *r, const OPENFILENAMEA *ofn, bool save)
{
    r->kind = save ? NATIVE_TEST_DIALOG_SAVE_FILE : NATIVE_TEST_DIALOG_OPEN_FILE;
    r->owner = ofn->hwndOwner;
    if (ofn->lpstrTitle && *ofn->lpstrTitle)
        r->title = ofn->lpstrTitle;
    else
        r->title =
            save ? nativeDialogText("AX_SAVE_TITLE", "Save As") : nativeDialogText("AX_OPEN_TITLE", "Open");
    r->flags = ofn->Flags;
    nativeParseFilter(ofn->lpstrFilter, &r->filter_names, &r->filter_patterns);
    int count = int(r->filter_names.size());
    int index = int(ofn->nFilterIndex) - 1;
    // The caller counts from 1, the request from 0. With 3 filters, 2 becomes 1, while 0 or 7
    // falls back to the first filter; without filters the index is -1.
    r->filter_index = count == 0 ? -1 : index >= 0 && index < count ? index : 0;
    // strnlen stops at the buffer's size, so a starting name without a terminator is not read past
    // its end.
    std::string start(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) r->initial_folder = ofn->lpstrInitialDir;
    // A starting name with a folder starts the dialog in that folder.
    if (start.find('/') != std::string::npos) {
        // This overrides lpstrInitialDir: "/tmp/a.wav" starts in "/tmp" with the name "a.wav".
        r->initial_folder = folderOf(start);
        start = baseOf(start);
    }
    r->initial_name = start;
    // Has to come last, once the folder is settled from either source, so that a relative one is
    // completed and an empty one replaced.
    r->initial_folder = startFolder(r->initial_folder);
}

// True only for a Yes. The plain OK messages therefore give false, and their callers ignore the
// result.
bool tell(const NativeDialogRequest *r, const std::string &text, UINT type)
{
    return MessageBoxA(r->owner, text.c_str(), r->title.c_str(), type | MB_TASKMODAL) == IDYES;
}

void appendDefaultSuffix(std::string *path, const char *suffix)
{
    if (!suffix || !*suffix) return;
    std::string base = baseOf(*path);
    // Only the base name is searched, so a dot in a folder's name does not count. With the suffix
    // "wav", "song" becomes "song.wav" and "song.old" stays.
    if (base.find('.') == std::string::npos) *path += std::string(".") + suffix;
}

// Checks a chosen path; a refusal has told the user why.
bool acceptable(const NativeDialogRequest *r, const OPENFILENAMEA *ofn, const std::string &path, bool save)
{
    if (path.empty() || baseOf(path).empty()) return false;
    std::string folder = folderOf(path);
    // An empty folder part means a bare name without a slash, which has no folder to test.
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && !folder.empty() && !isFolder(folder)) {
        tell(
            r,
            nativeDialogTextAbout("AX_NOT_FOUND_PATH_MESSAGE", "The folder \"%s\" does not exist.", {folder}),
            MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
        tell(r,
             nativeDialogTextAbout("AX_NOT_FOUND_FILE_MESSAGE",
                                   "\"%s\" was not found.\nCheck the name and try again.", {path}),
             MB_OK | MB_ICONWARNING);
        return false;
    }
    // Never cut: a name that does not fit the program's room is refused.
    size_t title = baseOf(path).size() + 1;
    // Both sizes include the terminator: an nMaxFile of 260 takes a path of up to 259 bytes. The
    // title is tested only when the caller wants one.
    if (path.size() + 1 > ofn->nMaxFile || (ofn->lpstrFileTitle && title > ofn->nMaxFileTitle)) {
        const std::string room = std::to_string(ofn->nMaxFile ? ofn->nMaxFile - 1 : 0);
        tell(r,
             nativeDialogTextAbout("AX_NAME_TOO_LONG_MESSAGE",
                                   "The name \"%s\" is too long for this program (%s bytes; it has room for "
                                   "%s).\nChoose a shorter name.",
                                   {path, std::to_string(path.size()), room}),
             MB_OK | MB_ICONERROR);
        return false;
    }
    // Asked last, so the user confirms a replacement only for a name that has passed the other
    // checks. A No refuses the path and brings the chooser back.
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists(path))
        return tell(r,
                    nativeDialogTextAbout("AX_OVERWRITE_PROMPT_MESSAGE",
                                          "\"%s\" already exists.\nDo you want to replace it?",
                                          {baseOf(path)}),
                    MB_YESNO | MB_ICONWARNING);
    return true;
}

void handBack(OPENFILENAMEA *ofn, const NativeDialogRequest *r, const std::string &path)
{
    memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    std::string base = baseOf(path);
    size_t offset = path.size() - base.size();
    size_t dot = base.rfind('.');
    ofn->nFileOffset = WORD(offset <= 0xFFFF ? offset : 0);
    // For "/tmp/a.wav" the base name starts at 5 and the suffix at 7. Offsets that do not fit a
    // WORD are given as 0.
    ofn->nFileExtension = WORD(dot != std::string::npos && offset + dot + 1 <= 0xFFFF ? offset + dot + 1 : 0);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) memcpy(ofn->lpstrFileTitle, base.c_str(), base.size() + 1);
    // The chooser may have changed the filter; it goes back to the caller counted from 1.
    if (r->filter_index >= 0) ofn->nFilterIndex = DWORD(r->filter_index + 1);
}

BOOL runFileDialog(OPENFILENAMEA *ofn, bool save)
{
    NATIVE_GUI_OR(FALSE);
    nativeSetDialogError(0);
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        nativeSetDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        nativeSetDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    NativeDialogRequest request{};
    fillRequest(&request, ofn, save);
    // The dialog comes back until a name passes or the user cancels.
    for (;;) {
        // The request is reused for each round, so the path refused last time must not pass for a
        // new answer.
        request.path.clear();
        // A cancel leaves the caller's record unchanged and the error at 0, which is how the
        // caller tells it from a failure.
        if (!nativeRunChooser(&request)) return FALSE;
        std::string path = request.path;
        // Must come before the checks, so that existence, length and the overwrite question
        // concern the final name.
        if (save) appendDefaultSuffix(&path, ofn->lpstrDefExt);
        if (acceptable(&request, ofn, path, save)) {
            handBack(ofn, &request, path);
            return TRUE;
        }
        // A bare name keeps the folder the last round started in.
        if (!folderOf(path).empty()) request.initial_folder = folderOf(path);
        request.initial_name = baseOf(path);
    }
}

} // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA *ofn) { return runFileDialog(ofn, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA *ofn) { return runFileDialog(ofn, true); }
