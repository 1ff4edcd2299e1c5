// The Windows side of the colour, font, file and folder dialogs: the
// common-dialog records filled from a Dialog component's settings. Names
// travel in buffers sized for them, never in fixed ones.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "base/path.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/win/dialog_win.h"

namespace {

// The colour dialog's record and custom colours, kept across calls (GUI
// thread; the front ends are not reentrant).
COLORREF g_custom_colors[16];
CHOOSECOLORA g_color;
bool g_color_ready;

// The font dialog's LOGFONT, never filled at first, and the screen's DPI.
LOGFONTA g_font;
bool g_font_filled;
int g_font_dpi;

// The room axLOGFONTToFontName writes into.
const int kFontNameSize = AX_FONT_FAMILY_SIZE;

// The foreground window stands in when the parent yields no native window, so that the file dialog
// still opens above something.
HWND ownerOf(AxComponent *parent)
{
    HWND owner = axDialogOwnerWin(parent);
    return owner ? owner : GetForegroundWindow();
}

bool hasText(const char *text) { return text && text[0]; }

// Description, NUL, pattern, NUL per filter; a second NUL at the end.
std::string filterText(const AxDialogPart *d)
{
    // Filters "*.txt" and "*" with the single description "Text" for the first give Text, NUL,
    // *.txt, NUL, *, NUL, *.*, NUL, NUL. The string holds embedded NULs, so its length must not be
    // taken with strlen.
    std::string text;
    for (int i = 0; d->file_filters && d->file_filters[i]; i++) {
        const char *pattern = d->file_filters[i];
        // A filter without a description is listed under its own pattern.
        const char *type = d->file_types && d->file_types[i] ? d->file_types[i] : pattern;
        text.append(type).push_back('\0');
        text.append(strcmp(pattern, "*") == 0 ? "*.*" : pattern).push_back('\0');
    }
    // An empty list stays empty, which lets xchooseFile pass NULL for no filters.
    if (!text.empty()) text.push_back('\0');
    return text;
}

// Falls back from the title to the object's name. With NULL the system puts its own default title
// on the file dialog.
const char *titleOf(AxComponent *dialog)
{
    if (hasText(dialog->component.title)) return dialog->component.title;
    return hasText(dialog->object.name) ? dialog->object.name : nullptr;
}

// The settings are compared with 1, so any other value leaves the check off.
DWORD flagsOf(const AxDialogPart *d)
{
    DWORD flags = OFN_HIDEREADONLY;
    if (d->path_must_exist == 1) flags |= OFN_PATHMUSTEXIST;
    if (d->file_must_exist == 1) flags |= OFN_FILEMUSTEXIST;
    if (d->overwrite_prompt == 1) flags |= OFN_OVERWRITEPROMPT;
    return flags;
}

// The starting folder can be selected only once the dialog exists, hence the wait for
// BFFM_INITIALIZED. TRUE says that data is a path string and not an item list.
int browseCallback(HWND hwnd, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data) SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

char *xchooseFolder(AxComponent *dialog)
{
    const AxDialogPart *d = AX_DIALOG(dialog);
    // The shell writes the chosen folder's display name here and expects room for MAX_PATH
    // characters; the result is taken from the item list instead.
    char display_name[MAX_PATH] = "";
    BROWSEINFOA info = {};
    info.pszDisplayName = display_name;
    info.lpszTitle = dialog->component.title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = browseCallback;
    info.lParam = reinterpret_cast<LPARAM>(hasText(d->initial_dir) ? d->initial_dir : nullptr);
    LPITEMIDLIST list = SHBrowseForFolderA(&info);
    if (!list) return nullptr;
    // The buffer is sized from the chosen item, plus one for the NUL, so long paths fit.
    std::vector<char> path(nativeGetIDListPathLength(list) + 1);
    char *result = SHGetPathFromIDListEx(list, path.data(), DWORD(path.size()), GPFIDL_DEFAULT)
                       ? xaxStrClone(path.data())
                       : nullptr;
    // The shell allocates the item list and leaves it to the caller to free, after the path has
    // been read from it.
    CoTaskMemFree(list);
    return result;
}

// Runs the open or save dialog and returns a new copy of the path. On cancel or error it returns
// NULL and leaves *filter alone. The strings and vectors here must outlive the dialog call,
// because the record only points into them.
char *xchooseFile(AxComponent *dialog, AxComponent *parent, bool save, int *filter)
{
    const AxDialogPart *d = AX_DIALOG(dialog);
    std::string filters = filterText(d);
    const char *start = hasText(d->initial_file_name)
                            ? axGetBaseName(static_cast<const char *>(d->initial_file_name))
                            : nullptr;
    // Room for any path the system can open, and for a longer start.
    std::vector<char> file(std::max<size_t>(PATH_MAX, start ? strlen(start) + 1 : 0), '\0');
    std::vector<char> file_title(file.size(), '\0');
    // The file buffer is input and output: it preselects the bare file name, and the dialog
    // replaces it with the full path.
    if (start) memcpy(file.data(), start, strlen(start) + 1);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ownerOf(parent);
    ofn.lpstrFilter = filters.empty() ? nullptr : filters.data();
    // The dialog counts filters from 1, the toolkit from 0: *filter 2 becomes 3, and a negative
    // value selects the first.
    ofn.nFilterIndex = DWORD(*filter >= 0 ? *filter + 1 : 1);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrFileTitle = file_title.data();
    ofn.nMaxFileTitle = DWORD(file_title.size());
    // Without a starting folder, a start name with a folder opens there (a
    // document's own folder, say), not in the process's current folder.
    std::string start_folder;
    if (hasText(d->initial_dir)) {
        // start points into the same string, so a difference means that a folder precedes the
        // name. For "/home/a.txt" the name starts at 6 and the separator is at 5, giving "/home".
        // For "/a.txt" the separator is at 0, and one character is kept so that the root remains.
        start_folder = d->initial_dir;
    } else if (start && start != d->initial_file_name) {
        const char *name = static_cast<const char *>(d->initial_file_name);
        const size_t slash = size_t(start - name) - 1;
        start_folder.assign(name, slash > 0 ? slash : 1);
    }
    ofn.lpstrInitialDir = start_folder.empty() ? nullptr : start_folder.c_str();
    ofn.lpstrTitle = titleOf(dialog);
    ofn.Flags = flagsOf(d);
    BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!chosen) {
        // A cancelled dialog reports error 0, so only real failures are logged.
        if (DWORD error = CommDlgExtendedError())
            axDebug(10, "xaxPopupFileSelectionBox", "error %#x\n", error);
        return nullptr;
    }
    if (!filters.empty()) *filter = int(ofn.nFilterIndex) - 1;
    return xaxStrClone(file.data());
}

} // namespace

char *xaxRunFileDialogWin(AxComponent *dialog, AxComponent *parent, int mode, int *filter)
{
    if (mode == AX_FILE_SELECTION_DIR) return xchooseFolder(dialog);
    return xchooseFile(dialog, parent, mode == AX_FILE_SELECTION_SAVE, filter);
}

char *xaxChooseColorArch(AxComponent *dialog, AxComponent *parent)
{
    // The record is set up once. Since it is static, the custom colours and the last chosen colour
    // come back at the next call; the custom colours begin white.
    if (!g_color_ready) {
        for (COLORREF &c : g_custom_colors) c = 0xFFFFFF;
        g_color = CHOOSECOLORA{};
        g_color.lStructSize = sizeof g_color;
        g_color.lpCustColors = g_custom_colors;
        g_color.Flags = CC_RGBINIT | CC_FULLOPEN;
        g_color_ready = true;
    }
    const char *start = AX_DIALOG(dialog)->initial_color;
    // Without an initial colour the dialog opens on the result of the previous call.
    if (hasText(start)) g_color.rgbResult = COLORREF(axColorNameToPixelArch(start));
    // The owner is set on every call, as the parent may differ from the last one.
    g_color.hwndOwner = axDialogOwnerWin(parent);
    if (!ChooseColorA(&g_color)) return nullptr;
    char name[AX_COLOR_NAME_SIZE];
    axPixelToColorName(long(g_color.rgbResult), name);
    return xaxStrClone(name);
}

char *xaxChooseFontArch(AxComponent *dialog, AxComponent *parent)
{
    if (!g_font_dpi) {
        HDC screen = GetDC(nullptr);
        g_font_dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    const char *start = AX_DIALOG(dialog)->initial_font;
    // The LOGFONT is filled on the first run or when an initial font is given; otherwise the
    // dialog opens with what the last run left there.
    if (!g_font_filled || hasText(start)) {
        axSetRealizedWin();
        axFontNameToLOGFONT(start ? start : "", &g_font, 1);
        g_font_filled = true;
    }
    CHOOSEFONTA choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = axDialogOwnerWin(parent);
    // The dialog reads its starting font from g_font and writes the choice back into it.
    choose.lpLogFont = &g_font;
    choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    choose.nFontType = SCREEN_FONTTYPE;
    if (!ChooseFontA(&choose)) return nullptr;
    char name[kFontNameSize];
    axLOGFONTToFontName(&g_font, name);
    return xaxStrClone(name);
}
