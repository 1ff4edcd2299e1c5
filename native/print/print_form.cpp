// The frame the print and page-setup dialogs share: a modal popup of our
// own controls with OK and Cancel, and the global memory blocks that carry
// the device mode and the printer's names.
#include "native/print/print_form.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "native/controls/control_internal.h"
#include "native/message/message_internal.h"
#include "native/window/window_internal.h"

namespace {

const char kFormClass[] = "NativePrintForm";
// Layout lengths are in 96 dpi units: printFormRun adds them up unscaled, and printFormScale turns
// the sums into pixels.
constexpr int kMargin = 12;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

// Null until printFormRun has stored the form in the window, and again once it clears the slot
// before DestroyWindow, so formProc has to test the result.
PrintForm *formOf(HWND window)
{
    return reinterpret_cast<PrintForm *>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The first answer wins: once done is set, a later OK, Cancel or close changes nothing.
void finish(PrintForm *form, int confirmed)
{
    if (form->request->done) return;
    form->request->confirmed = confirmed;
    form->request->done = 1;
    // The modal loop looks at its flag after a message: give it one.
    PostMessageA(form->window, WM_NULL, 0, 0);
}

LRESULT formProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    PrintForm *form = formOf(window);
    switch (message) {
    // Claims the background as erased, since WM_PAINT fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        controlFill(dc, client, controlColors().face);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
        if (!form) break;
        if (LOWORD(wparam) == IDOK) {
            // accept may refuse an entry; finish is then not called and the dialog stays open.
            if (form->accept(form)) finish(form, 1);
        } else if (LOWORD(wparam) == IDCANCEL) {
            finish(form, 0);
        } else if (form->command) {
            form->command(form, LOWORD(wparam), HIWORD(wparam));
        }
        return 0;
    case WM_CLOSE:
        // Closing counts as Cancel and is kept from DefWindowProcA, which would destroy the window
        // while printFormRun still uses it.
        if (form) finish(form, 0);
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// Tab, Return and Escape work as in any dialog: keys on the form or its
// controls go through the dialog manager first.
bool dialogKeys(MSG *msg, void *data)
{
    HWND form = static_cast<HWND>(data);
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_CHAR) return false;
    if (msg->hwnd != form && !IsChild(form, msg->hwnd)) return false;
    return IsDialogMessageA(form, msg) != FALSE;
}

// The mode printReadDevMode falls back to. Paper lengths are in tenths of a millimetre, so 2100 x
// 2970 is an upright A4 sheet of 210 x 297 mm.
const DEVMODEA kDefaultMode = [] {
    DEVMODEA mode = {};
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmSpecVersion = 0x0401;
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_COPIES | DM_COLOR |
                    DM_COLLATE | DM_FORMNAME;
    mode.dmOrientation = DMORIENT_PORTRAIT;
    mode.dmPaperSize = DMPAPER_USER;
    mode.dmPaperWidth = 2100;
    mode.dmPaperLength = 2970;
    mode.dmCopies = 1;
    mode.dmColor = DMCOLOR_COLOR;
    mode.dmCollate = DMCOLLATE_TRUE;
    memcpy(mode.dmFormName, "A4", 3);
    return mode;
}();

} // namespace

// MulDiv rounds to the nearest pixel: 26 units at 120 dpi are 32.5 and become 33.
int printFormScale(const PrintForm *form, int pixels) { return MulDiv(pixels, form->dpi, 96); }

// Position and size are scaled here, so callers must not scale them first. form->window and
// form->dpi must already be set, as they are when build runs.
HWND printFormAdd(PrintForm *form, const char *control_class, const char *text, DWORD style, int x, int y,
                  int width, int height, int id)
{
    HWND control =
        CreateWindowExA(0, control_class, text, WS_CHILD | WS_VISIBLE | style, printFormScale(form, x),
                        printFormScale(form, y), printFormScale(form, width), printFormScale(form, height),
                        form->window, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(controlDefaultFont()), 0);
    return control;
}

int printFormRun(PrintForm *form, const char *title, int width, int height, void (*build)(PrintForm *form))
{
    if (!nativeRegisterDialogClass(kFormClass, formProc)) return 0;
    NativeDialogRequest *request = form->request;
    HWND previous = GetActiveWindow();
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // Owned, so that the desktop keeps the dialog above the window it waits on.
    HWND owner = nativeDialogOwner(request->owner);
    // The 100 x 100 size is a placeholder: the resolution is read from the window's own DC, so the
    // real size can be set only once the window exists.
    form->window = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kFormClass, title, style, 0, 0,
                                   100, 100, owner, nullptr, nullptr, nullptr);
    if (!form->window) return 0;
    request->window = form->window;
    HDC dc = GetDC(form->window);
    form->dpi = std::max(96, GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(form->window, dc);
    // This has to precede build, whose controls may already send WM_COMMAND while they are being
    // made.
    SetWindowLongPtrA(form->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    // height covers the caller's controls; the button row adds 12 + 26 + 12 = 50 units below them.
    int full_height = height + kMargin + kButtonHeight + kMargin;
    nativePlaceDialog(form->window, owner, {printFormScale(form, width), printFormScale(form, full_height)});
    build(form);
    int y = height + kMargin;
    // The buttons are placed from the right edge: for a width of 400, OK spans 220 to 300 and
    // Cancel 308 to 388. Made after build, they follow its controls in the tab order.
    printFormAdd(form, WC_BUTTONA, nativeDialogText("AX_OK_LABEL", "OK"),
                 WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, width - 2 * kButtonWidth - kMargin - 8, y,
                 kButtonWidth, kButtonHeight, IDOK);
    printFormAdd(form, WC_BUTTONA, nativeDialogText("AX_CANCEL_LABEL", "Cancel"), WS_TABSTOP | BS_PUSHBUTTON,
                 width - kButtonWidth - kMargin, y, kButtonWidth, kButtonHeight, IDCANCEL);
    HWND owner_root =
        request->owner && IsWindow(request->owner) ? GetAncestor(request->owner, GA_ROOT) : nullptr;
    // An owner that is already disabled, say by an outer dialog, is left alone, so that closing
    // this one does not enable it too early.
    bool disabled_owner = owner_root && IsWindowEnabled(owner_root);
    if (disabled_owner) EnableWindow(owner_root, FALSE);
    ShowWindow(form->window, SW_SHOW);
    SetActiveWindow(form->window);
    SetFocus(GetDlgItem(form->window, IDOK));
    request->done = 0;
    request->confirmed = 0;
    nativeRunModalLoopFiltered(form->window, &request->done, dialogKeys, form->window);
    // The owner is enabled before the dialog is destroyed; otherwise Windows could not activate it
    // and might bring up another application's window.
    if (disabled_owner && IsWindow(owner_root)) EnableWindow(owner_root, TRUE);
    SetWindowLongPtrA(form->window, GWLP_USERDATA, 0);
    DestroyWindow(form->window);
    request->window = nullptr;
    form->window = nullptr;
    if (previous && IsWindow(previous)) SetActiveWindow(previous);
    return request->confirmed;
}

PrintForm *printFormInnermost(int kind)
{
    NativeDialogRequest *request = nativeDialogInnermost();
    // The kind is tested before formOf, because another kind of dialog may keep something else in
    // its user data.
    if (!request || request->kind != kind || request->done || !request->window) return nullptr;
    return formOf(request->window);
}

std::string printFormText(HWND form, int id)
{
    HWND control = GetDlgItem(form, id);
    int length = GetWindowTextLengthA(control);
    std::string text(static_cast<size_t>(std::max(0, length)) + 1, '\0');
    int got = GetWindowTextA(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(0, got)));
    return text;
}

bool printFormChecked(HWND form, int id)
{
    return SendMessageA(GetDlgItem(form, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// When chosen is not among ids, the whole group ends up cleared.
void printFormCheckRadio(HWND form, const int *ids, int count, int chosen)
{
    for (int i = 0; i < count; i++)
        SendMessageA(GetDlgItem(form, ids[i]), BM_SETCHECK, ids[i] == chosen ? BST_CHECKED : BST_UNCHECKED,
                     0);
}

// Spaces around the number and a sign are allowed: " 12 " gives 12 and "-3" gives -3. An empty
// text, "12a" or a number too large for long is refused, and value is then left untouched.
bool printFormNumber(HWND form, int id, long *value)
{
    std::string text = printFormText(form, id);
    const char *start = text.c_str();
    while (*start == ' ') start++;
    char *end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an old error
    // would refuse a good number.
    errno = 0;
    long number = strtol(start, &end, 10);
    if (end == start || errno != 0) return false;
    while (*end == ' ') end++;
    if (*end != '\0') return false;
    *value = number;
    return true;
}

// Copies the fixed DEVMODEA part; bytes a driver appended after it are not carried over. A missing
// or too small block gives the default mode.
DEVMODEA printReadDevMode(HGLOBAL handle)
{
    DEVMODEA mode = kDefaultMode;
    if (!handle || GlobalSize(handle) < sizeof(DEVMODEA)) return mode;
    const void *block = GlobalLock(handle);
    if (block) memcpy(&mode, block, sizeof(mode));
    GlobalUnlock(handle);
    // The names in the block may fill their arrays without a terminator; ending them here lets
    // them be used as C strings.
    mode.dmDeviceName[CCHDEVICENAME - 1] = 0;
    mode.dmFormName[CCHFORMNAME - 1] = 0;
    return mode;
}

// A block that is too small is freed even when the new allocation then fails, so the caller must
// replace its handle with the result.
HGLOBAL printStoreDevMode(HGLOBAL handle, const DEVMODEA &mode)
{
    if (!handle || GlobalSize(handle) < sizeof(DEVMODEA)) {
        if (handle) GlobalFree(handle);
        handle = GlobalAlloc(GHND, sizeof(DEVMODEA));
    }
    if (!handle) return nullptr;
    void *block = GlobalLock(handle);
    if (block) memcpy(block, &mode, sizeof(mode));
    GlobalUnlock(handle);
    return handle;
}

void printReadDevNames(HGLOBAL handle, std::string *device, std::string *output)
{
    device->clear();
    output->clear();
    size_t size = handle ? GlobalSize(handle) : 0;
    if (size < sizeof(DEVNAMES)) return;
    const char *block = static_cast<const char *>(GlobalLock(handle));
    if (!block) return;
    DEVNAMES names;
    memcpy(&names, block, sizeof(names));
    // Each text must start and end inside the block.
    auto text = [&](WORD offset) {
        // An offset into the header or past the end gives an empty text, as does a text without a
        // terminator.
        if (offset < sizeof(DEVNAMES) || offset >= size) return std::string();
        const char *start = block + offset;
        const void *end = memchr(start, 0, size - offset);
        return end ? std::string(start, static_cast<const char *>(end)) : std::string();
    };
    *device = text(names.wDeviceOffset);
    *output = text(names.wOutputOffset);
    GlobalUnlock(handle);
}

// Lays out the header, an empty driver name, the device and the output. With "Office" and "LPT1"
// that is 8 + 1 + 7 + 5 = 21 bytes, the device at 9 and the output at 16. The caller owns the
// returned handle.
HGLOBAL printMakeDevNames(const std::string &device, const std::string &output)
{
    size_t size = sizeof(DEVNAMES) + 1 + device.size() + 1 + output.size() + 1;
    // DEVNAMES holds its offsets as 16-bit words, so they could not reach all of a larger block.
    if (size > 0xFFFF) return nullptr;
    HGLOBAL handle = GlobalAlloc(GHND, size);
    if (!handle) return nullptr;
    char *block = static_cast<char *>(GlobalLock(handle));
    DEVNAMES names = {};
    names.wDriverOffset = sizeof(DEVNAMES);
    names.wDeviceOffset = static_cast<WORD>(names.wDriverOffset + 1);
    names.wOutputOffset = static_cast<WORD>(names.wDeviceOffset + device.size() + 1);
    memcpy(block, &names, sizeof(names));
    memcpy(block + names.wDeviceOffset, device.c_str(), device.size() + 1);
    memcpy(block + names.wOutputOffset, output.c_str(), output.size() + 1);
    GlobalUnlock(handle);
    return handle;
}
