// The fallback edit part of drop-down combo boxes: one line of text with
// the caret at its end. Typing appends (or replaces a whole selection),
// Backspace removes the last character (or the selection). Changes made
// by the user reach the parent as EN_UPDATE and EN_CHANGE; WM_SETTEXT
// reports nothing, as an EDIT control's own text change does not.
#include "native/controls/combo_edit.h"

#include <string>

#include "native/controls/control_internal.h"

namespace {

// Runs a one-line text field from a window procedure and a small state attached to each window.
// The text is not in that state: DefWindowProcA stores it as the window text, and painting and
// typing read it back when they need it. A keystroke builds the new string and hands it to one
// function that stores, repaints and notifies, while WM_SETTEXT stores and repaints only. No caret
// position exists, as a selection is either the whole text or nothing. The state lives from
// WM_NCCREATE to WM_NCDESTROY, and messages outside that span get default handling.
struct ComboEditState {
    bool all_selected;
    bool focused;
    HFONT font;
};

bool readOnly(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & ES_READONLY) != 0; }

std::string textOf(HWND hwnd)
{
    // One byte more than the length, for the terminator GetWindowTextA writes; the resize below
    // cuts it off again, so that size() counts text bytes only.
    std::string text(size_t(GetWindowTextLengthA(hwnd)) + 1, '\0');
    GetWindowTextA(hwnd, text.data(), int(text.size()));
    text.resize(strlen(text.c_str()));
    return text;
}

// Removes the last UTF-8 character.
void dropLastCharacter(std::string *text)
{
    while (!text->empty()) {
        unsigned char last = static_cast<unsigned char>(text->back());
        text->pop_back();
        // Continuation bytes look like 10xxxxxx, so popping goes on until a lead or ASCII byte has
        // gone. For C3 A9 the first round pops A9 and the second pops C3 and stops.
        if ((last & 0xC0) != 0x80) break;
    }
}

void userChange(HWND hwnd, ComboEditState *state, const std::string &text)
{
    state->all_selected = false;
    // Calls the default procedure directly, past this class's own WM_SETTEXT case. The text is
    // stored before the notifications, so a parent that reads it in EN_UPDATE or EN_CHANGE gets
    // the new one.
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, TRUE);
    controlCommand(hwnd, EN_UPDATE);
    // The parent may destroy the control while it handles EN_UPDATE.
    if (IsWindow(hwnd)) controlCommand(hwnd, EN_CHANGE);
}

void typeCharacter(HWND hwnd, ComboEditState *state, WPARAM character)
{
    if (readOnly(hwnd) || character == '\t' || character == '\r' || character == 0x1B) return;
    // A whole selection counts as already deleted: the new character is added to an empty string.
    std::string text = state->all_selected ? std::string() : textOf(hwnd);
    if (character == '\b') {
        // Deleting a selection must still reach userChange to be stored, but Backspace in an empty
        // field returns early, so the parent hears of no change.
        if (state->all_selected)
            text.clear();
        else if (text.empty())
            return;
        else
            dropLastCharacter(&text);
    } else if (character >= 0x20) {
        // Encodes the code point as UTF-8. U+20AC takes the three-byte branch: E0|2, 80|02, 80|2C,
        // giving E2 82 AC.
        char32_t c = char32_t(character);
        if (c < 0x80) {
            text += char(c);
        } else if (c < 0x800) {
            text += char(0xC0 | (c >> 6));
            text += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += char(0xE0 | (c >> 12));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        } else {
            text += char(0xF0 | (c >> 18));
            text += char(0x80 | ((c >> 12) & 0x3F));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        }
    } else {
        return;
    }
    userChange(hwnd, state, text);
}

void paint(HWND hwnd, ComboEditState *state)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const ControlColors &c = controlColors();
    RECT client;
    GetClientRect(hwnd, &client);
    controlFill(dc, client, c.field);
    std::string text = textOf(hwnd);
    HFONT font = state->font ? state->font : controlDefaultFont();
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    // In a client 100 wide, a text of 50 starts at 2; a text of 150 starts at 2 + (100 - 4 - 150)
    // = -52 and so ends at 98, with its beginning cut off.
    int x = 2 + std::min(0, int(client.right) - 4 - int(size.cx)); // keep the caret in view
    RECT area = {x, client.top, x + size.cx + 1, client.bottom};
    COLORREF color = IsWindowEnabled(hwnd) ? c.text : c.grey_text;
    if (state->all_selected && state->focused && !text.empty()) {
        controlFill(dc, area, c.accent);
        color = RGB(0xFF, 0xFF, 0xFF);
    }
    controlText(dc, state->font, area, text.c_str(), 0, color);
    if (state->focused && !state->all_selected) {
        int caret = std::min(x + int(size.cx), int(client.right) - 2);
        controlFill(dc, RECT{caret, client.top + 2, caret + 1, client.bottom - 2}, c.text);
    }
    EndPaint(hwnd, &ps);
}

LRESULT setSelection(HWND hwnd, ComboEditState *state, WPARAM wparam, LPARAM lparam)
{
    int start = int(wparam), end = int(lparam);
    int length = GetWindowTextLengthA(hwnd);
    // Only a range that covers the whole text counts; a partial one clears the selection. With 5
    // characters, (0, -1) and (0, 5) select, (0, 3) does not, and a start of -1 deselects even as
    // (-1, -1).
    state->all_selected = length > 0 && start <= 0 && (end < 0 || end >= length) && start != -1;
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT getSelection(HWND hwnd, ComboEditState *state, WPARAM wparam, LPARAM lparam)
{
    int length = GetWindowTextLengthA(hwnd);
    // Without a selection both ends are the text length, the place of the caret.
    DWORD start = state->all_selected ? 0 : DWORD(length);
    if (DWORD *out = reinterpret_cast<DWORD *>(wparam)) *out = start;
    if (DWORD *out = reinterpret_cast<DWORD *>(lparam)) *out = DWORD(length);
    return MAKELONG(start, length);
}

LRESULT comboEditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        controlAttach<ComboEditState>(hwnd);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
    ComboEditState *state = controlState<ComboEditState>(hwnd);
    if (!state) return DefWindowProcA(hwnd, message, wparam, lparam);
    switch (message) {
    case WM_NCDESTROY:
        controlDetach<ComboEditState>(hwnd);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_PAINT: paint(hwnd, state); return 0;
    // paint() fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
        LRESULT result = DefWindowProcA(hwnd, message, wparam, lparam);
        state->all_selected = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_CHAR: typeCharacter(hwnd, state, wparam); return 0;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state->focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        controlCommand(hwnd, state->focused ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    case EM_SETSEL: return setSelection(hwnd, state, wparam, lparam);
    case EM_GETSEL: return getSelection(hwnd, state, wparam, lparam);
    case EM_SETREADONLY: {
        LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        // readOnly() looks at this style bit on each character, so the change holds from the next
        // one typed.
        SetWindowLongA(hwnd, GWL_STYLE, wparam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wparam);
        if (lparam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace

ATOM controlRegisterComboEdit(void) { return controlRegisterClass(WC_COMBOEDITA, comboEditProc, 0); }
