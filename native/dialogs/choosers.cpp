// The folder, colour and font choosers over the back end's chooser.
#include <cstdlib>
#include <cstring>

#include "native/dialogs/dialog_internal.h"
#include "native/window/window_internal.h"

// Turns the Windows folder, colour and font calls into a NativeDialogRequest, hands it to
// nativeRunChooser and copies the answer into the caller's record once the user has confirmed. A
// chosen folder travels as an item list that is nothing but a malloc'ed path string:
// SHBrowseForFolderA makes it, SHGetPathFromIDListEx and nativeGetIDListPathLength read it, and
// CoTaskMemFree ends it. These must keep agreeing on that layout and allocator. The colour and
// font calls first clear the error behind CommDlgExtendedError, so a cancel reports 0.
struct _ITEMIDLIST {
    char first; // the path's bytes, NUL-terminated, from here
};

namespace {

const char kFolderClass[] = "NativeFolderChooser";

const char *pathOf(PCIDLIST_ABSOLUTE list) { return reinterpret_cast<const char *>(list); }

// The block belongs to whoever receives the list. When malloc fails the result is null, which the
// caller of SHBrowseForFolderA sees just like a cancel.
LPITEMIDLIST makeIDList(const std::string &path)
{
    char *block = static_cast<char *>(malloc(path.size() + 1));
    if (!block) return nullptr;
    memcpy(block, path.c_str(), path.size() + 1);
    return reinterpret_cast<LPITEMIDLIST>(block);
}

// The window the folder chooser's callback talks to: it takes the
// starting folder (BFFM_SETSELECTIONA with a path).
LRESULT folderProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == BFFM_SETSELECTIONA) {
        auto *request = reinterpret_cast<NativeDialogRequest *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        const char *path = reinterpret_cast<const char *>(lparam);
        // A zero wparam means lparam is not a path, so it is ignored. The text is copied into the
        // request, so the callback's buffer need not outlive the message.
        if (request && wparam && path) request->initial_folder = path;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// The callback runs before the chooser opens, against a hidden window that exists just for this
// call. Only what it sends during the call can reach the request.
void askCallbackForStart(const BROWSEINFOA *info, NativeDialogRequest *request)
{
    if (!info->lpfn) return;
    if (!nativeRegisterDialogClass(kFolderClass, folderProc)) return;
    HWND hwnd =
        CreateWindowExA(0, kFolderClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) return;
    // Must come before the callback runs: folderProc finds the request through this slot and drops
    // a path while it is null.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(request));
    info->lpfn(hwnd, BFFM_INITIALIZED, 0, info->lParam);
    DestroyWindow(hwnd);
}

int screenDpi(HDC dc)
{
    HDC screen = dc ? dc : GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    // Only a DC obtained here is released; the caller's own stays untouched.
    if (!dc) ReleaseDC(nullptr, screen);
    // The fallback keeps the result positive, as ChooseFontA later divides by it.
    return dpi > 0 ? dpi : 96;
}

} // namespace

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA *info)
{
    NATIVE_GUI_OR(nullptr);
    if (!info) return nullptr;
    NativeDialogRequest request{};
    request.kind = NATIVE_TEST_DIALOG_FOLDER;
    request.owner = info->hwndOwner;
    request.title = info->lpszTitle && *info->lpszTitle
                        ? info->lpszTitle
                        : nativeDialogText("AX_DIR_SELECTION_TITLE", "Select Folder");
    request.flags = info->ulFlags;
    request.filter_index = -1;
    askCallbackForStart(info, &request);
    if (!nativeRunChooser(&request) || request.path.empty()) return nullptr;
    if (info->pszDisplayName) {
        // A display name only: cut to the room Windows gives it.
        std::string base = request.path.substr(request.path.rfind('/') + 1);
        // "/home/u/music" shows as "music"; for "/" nothing follows the slash, so the whole path
        // is shown.
        if (base.empty()) base = request.path;
        size_t room = MAX_PATH - 1;
        size_t length = base.size() < room ? base.size() : room;
        memcpy(info->pszDisplayName, base.data(), length);
        info->pszDisplayName[length] = '\0';
    }
    return makeIDList(request.path);
}

DWORD nativeGetIDListPathLength(PCIDLIST_ABSOLUTE list) { return list ? DWORD(strlen(pathOf(list))) : 0; }

// The size must cover the terminator as well: "/tmp" needs 5 bytes, and a size of 4 returns FALSE.
BOOL SHGetPathFromIDListEx(PCIDLIST_ABSOLUTE list, char *path, DWORD size, int)
{
    if (!list || !path) return FALSE;
    size_t length = strlen(pathOf(list));
    if (length + 1 > size) return FALSE;
    memcpy(path, pathOf(list), length + 1);
    return TRUE;
}

void CoTaskMemFree(void *block) { free(block); }

BOOL ChooseColorA(CHOOSECOLORA *choose)
{
    NATIVE_GUI_OR(FALSE);
    nativeSetDialogError(0);
    if (!choose || choose->lStructSize != sizeof(CHOOSECOLORA)) {
        nativeSetDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    NativeDialogRequest request{};
    request.kind = NATIVE_TEST_DIALOG_COLOR;
    request.owner = choose->hwndOwner;
    request.title = nativeDialogText("AX_COLOR_SELECTION_TITLE", "Color");
    request.flags = choose->Flags;
    request.filter_index = -1;
    // Only the low 24 bits, the RGB part, are kept; without CC_RGBINIT the chooser starts at
    // black.
    request.color = (choose->Flags & CC_RGBINIT) ? choose->rgbResult & 0xFFFFFFu : 0;
    if (!nativeRunChooser(&request)) return FALSE;
    choose->rgbResult = request.color;
    return TRUE;
}

BOOL ChooseFontA(CHOOSEFONTA *choose)
{
    NATIVE_GUI_OR(FALSE);
    nativeSetDialogError(0);
    if (!choose || choose->lStructSize != sizeof(CHOOSEFONTA) || !choose->lpLogFont) {
        // A null record or a missing lpLogFont counts as an initialization error; a wrong size is
        // reported first when both are wrong.
        nativeSetDialogError(choose && choose->lStructSize != sizeof(CHOOSEFONTA) ? CDERR_STRUCTSIZE
                                                                                  : CDERR_INITIALIZATION);
        return FALSE;
    }
    NativeDialogRequest request{};
    request.kind = NATIVE_TEST_DIALOG_FONT;
    request.owner = choose->hwndOwner;
    request.title = nativeDialogText("AX_FONT_SELECTION_TITLE", "Font");
    request.flags = choose->Flags;
    request.filter_index = -1;
    int dpi = screenDpi(choose->hDC);
    if (choose->Flags & CF_INITTOLOGFONTSTRUCT) {
        request.font = *choose->lpLogFont;
    } else {
        // A negative height is the character height in pixels: 10 points at 96 dpi gives -13.
        request.font.lfHeight = -MulDiv(10, dpi, 72);
        request.font.lfWeight = FW_NORMAL;
        strcpy(request.font.lfFaceName, "Sans");
    }
    if (!nativeRunChooser(&request)) return FALSE;
    *choose->lpLogFont = request.font;
    LONG height = request.font.lfHeight < 0 ? -request.font.lfHeight : request.font.lfHeight;
    // Pixels become tenths of a point, 720 to the inch, with the same dpi as above. A height of
    // -13 at 96 dpi is 97.5, rounded to 98.
    choose->iPointSize = MulDiv(int(height), 720, dpi);
    WORD type = SCREEN_FONTTYPE;
    type |= request.font.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE;
    if (request.font.lfItalic) type |= ITALIC_FONTTYPE;
    choose->nFontType = type;
    return TRUE;
}
