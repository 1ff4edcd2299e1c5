// The theme, registration of the control classes and helpers they share.
#include <string>

#include "native/controls/control_internal.h"
#include "native/window/window_internal.h"

namespace {

// Designated initializers must follow the declaration order of ControlColors; a colour added there
// without a value here and in kDark becomes 0, which is black.
const ControlColors kLight = {
    .face = RGB(0xF0, 0xF0, 0xF0),
    .text = RGB(0x1A, 0x1A, 0x1A),
    .grey_text = RGB(0x9A, 0x9A, 0x9A),
    .border = RGB(0xAD, 0xAD, 0xAD),
    .field = RGB(0xFF, 0xFF, 0xFF),
    .pressed = RGB(0xCC, 0xE4, 0xF7),
    .accent = RGB(0x00, 0x78, 0xD7),
};

const ControlColors kDark = {
    .face = RGB(0x20, 0x20, 0x20),
    .text = RGB(0xF0, 0xF0, 0xF0),
    .grey_text = RGB(0x6E, 0x6E, 0x6E),
    .border = RGB(0x64, 0x64, 0x64),
    .field = RGB(0x2B, 0x2B, 0x2B),
    .pressed = RGB(0x3C, 0x50, 0x64),
    .accent = RGB(0x3A, 0x96, 0xDD),
};

int g_dark; // GUI thread only
bool g_registered;

BOOL invalidateControl(HWND hwnd, LPARAM)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// EnumWindows hands over top-level windows only, so each is invalidated itself and then its
// descendants. EnumChildWindows already reaches nested children, so no recursion is needed.
// Returning TRUE keeps the enumeration going.
BOOL invalidateTree(HWND hwnd, LPARAM param)
{
    invalidateControl(hwnd, param);
    EnumChildWindows(hwnd, invalidateControl, param);
    return TRUE;
}

} // namespace

// The palette is picked at each call, so a control that asks while painting follows a theme
// change; a reference kept across the change still points to the old palette.
const ControlColors &controlColors() { return g_dark ? kDark : kLight; }

void nativeSetControlTheme(int dark)
{
    // Reduced to 0 or 1 so that 5 after 1 counts as the same theme and repaints nothing.
    int wanted = dark ? 1 : 0;
    if (wanted == g_dark) return;
    // Set before the windows are invalidated, so any paint that follows already finds the new
    // palette.
    g_dark = wanted;
    EnumWindows(invalidateTree, 0);
}

int nativeGetControlTheme(void) { return g_dark; }

BOOL InitCommonControls(void)
{
    if (g_registered) return TRUE;
    g_registered = true; // before registering: registration looks names up
    bool ok = controlRegisterButton() && controlRegisterStatic() && controlRegisterScrollBar() &&
              controlRegisterTrackBar() && controlRegisterProgress();
    // The call stands left of && so that it runs even when ok is already false. The first five
    // stop at the first failure instead.
    ok = controlRegisterListBox() && ok;
    ok = controlRegisterComboBox() && ok;
    ok = controlRegisterTab() && ok;
    ok = controlRegisterStatus() && ok;
    ok = controlRegisterToolTip() && ok;
    ok = controlRegisterToolBar() && ok;
    ok = controlRegisterEdit() && ok;
    return ok ? TRUE : FALSE;
}

ATOM controlRegisterClass(const char *name, WNDPROC proc, UINT style)
{
    WNDCLASSA wc = {};
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    // Room for the one pointer that controlAttach stores at offset 0 and controlState reads back.
    wc.cbWndExtra = int(sizeof(void *));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

void controlInvalidate(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

LRESULT controlWindowText(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, void (*redraw)(HWND))
{
    // The default procedure stores the new text first; redrawing before it could show the old one.
    LRESULT result = DefWindowProcA(hwnd, message, wparam, lparam);
    if (message == WM_SETTEXT) redraw(hwnd);
    return result;
}

// SendMessageA returns only after the parent has handled the notification, and the handler may
// change or even destroy the control, so callers must not assume their state is unchanged
// afterwards.
void controlCommand(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    WORD id = WORD(GetDlgCtrlID(hwnd));
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

// Only the three NMHDR fields are written here. A larger record that begins with one, such as
// NMCUSTOMDRAW, must have its other fields filled in by the caller. Without a parent the answer is
// 0, the same as CDRF_DODEFAULT.
LRESULT controlNotify(HWND hwnd, UINT code, NMHDR *header)
{
    HWND parent = GetParent(hwnd);
    if (!parent) return 0;
    header->hwndFrom = hwnd;
    header->idFrom = UINT_PTR(GetDlgCtrlID(hwnd));
    header->code = code;
    return SendMessageA(parent, WM_NOTIFY, WPARAM(header->idFrom), reinterpret_cast<LPARAM>(header));
}

void controlScroll(HWND hwnd, bool vertical, int code, int position)
{
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    // Only the low 16 bits of the position fit: 70000 arrives as 4464.
    SendMessageA(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(position)),
                 reinterpret_cast<LPARAM>(hwnd));
}

void controlFill(HDC dc, const RECT &rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void controlFrame(HDC dc, const RECT &r, COLORREF color)
{
    // Without this, an empty rectangle would still get one-pixel strips, partly outside its
    // bounds.
    if (r.right <= r.left || r.bottom <= r.top) return;
    controlFill(dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
    controlFill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
    controlFill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
    controlFill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

int controlScaled(int length) { return nativeScaleToDpi(length); }

HFONT controlDefaultFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int controlTextHeight(HDC dc, HFONT font)
{
    HGDIOBJ old = SelectObject(dc, font ? font : controlDefaultFont());
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    return metrics.tmHeight;
}

namespace {

// A label without its markers, and where its mnemonic stands (bytes of
// one UTF-8 character; -1 without one).
struct Label {
    std::string text;
    int mnemonic_at = -1;
    int mnemonic_length = 0;
};

// "A&&B &Cut" becomes "A&B Cut" with mnemonic_at 4: the doubled marker leaves one '&' and the
// single one is dropped. Later single markers are dropped too but do not move the mnemonic.
Label parseLabel(const char *text)
{
    Label label;
    for (const char *p = text; *p; p++) {
        // Requiring p[1] keeps a lone '&' at the end as text and stops the skip from passing the
        // terminator.
        if (*p == '&' && p[1]) {
            p++;
            if (*p != '&' && label.mnemonic_at < 0) label.mnemonic_at = int(label.text.size());
        }
        label.text += *p;
    }
    if (label.mnemonic_at >= 0) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a two-byte letter gets length
        // 2 and is measured whole.
        size_t end = size_t(label.mnemonic_at) + 1;
        while (end < label.text.size() && (static_cast<unsigned char>(label.text[end]) & 0xC0) == 0x80) end++;
        label.mnemonic_length = int(end) - label.mnemonic_at;
    }
    return label;
}

int widthOf(HDC dc, const std::string &text)
{
    SIZE size = {};
    if (!text.empty()) GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
    return size.cx;
}

} // namespace

int controlLabelWidth(HDC dc, HFONT font, const char *text)
{
    HGDIOBJ old = SelectObject(dc, font ? font : controlDefaultFont());
    int width = widthOf(dc, parseLabel(text ? text : "").text);
    SelectObject(dc, old);
    return width;
}

void controlLabel(HDC dc, HFONT font, const RECT &rect, const char *text, int align, COLORREF color)
{
    if (!text || !*text) return;
    Label label = parseLabel(text);
    controlText(dc, font, rect, label.text.c_str(), align, color);
    if (label.mnemonic_at < 0) return;
    HGDIOBJ old = SelectObject(dc, font ? font : controlDefaultFont());
    SIZE size = {};
    GetTextExtentPoint32A(dc, label.text.data(), int(label.text.size()), &size);
    // x and y repeat the placement in controlText, which drew the label; change both together or
    // the underline drifts from its letter.
    int x = align == 1   ? (rect.left + rect.right - size.cx) / 2
            : align == 2 ? rect.right - size.cx
                         : rect.left;
    int y = (rect.top + rect.bottom - size.cy) / 2;
    // The width of the text before the mnemonic gives the underline's left end, so "E&xit"
    // measures "E" and then "x".
    int before = widthOf(dc, label.text.substr(0, size_t(label.mnemonic_at)));
    int under = widthOf(dc, label.text.substr(size_t(label.mnemonic_at), size_t(label.mnemonic_length)));
    SelectObject(dc, old);
    // On the last row of the text's box, as the menus underline.
    int line = y + size.cy - 1;
    controlFill(dc, RECT{x + before, line, x + before + under, line + 1}, color);
}

void controlText(HDC dc, HFONT font, const RECT &rect, const char *text, int align, COLORREF color)
{
    if (!text || !*text) return;
    HGDIOBJ old = SelectObject(dc, font ? font : controlDefaultFont());
    int length = int(strlen(text));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, length, &size);
    int x = rect.left;
    if (align == 1)
        x = (rect.left + rect.right - size.cx) / 2;
    else if (align == 2)
        x = rect.right - size.cx;
    int y = (rect.top + rect.bottom - size.cy) / 2;
    // Keeps the background already painted behind the glyphs. Unlike the font, this mode and the
    // text colour stay set in dc afterwards.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOutA(dc, x, y, text, length);
    SelectObject(dc, old);
}
