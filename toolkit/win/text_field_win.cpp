// The native side of Text: an EDIT control with a client edge, its own
// font, and the text converted between LF and CR LF.
#include "toolkit/win/text_field_win.h"

#include <cstring>
#include <string>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit/win/control_win.h"
#include "toolkit/win/window_proc.h"

namespace {

// Creates the native control behind a text component and carries its text, font, read-only state
// and combo box selection between the two. Creation puts textFieldProc in front of the control's
// own procedure, so that Return in a one-line field runs the callbacks through getCurrentWindow
// and processCallback first. The component's text_string is the exchange buffer: the setters read
// it, while the getters free it and store a new copy. The combo box functions share this path but
// talk to the list part through CB_ messages.
WNDPROC g_edit_proc; // the EDIT class's procedure, under ours (GUI thread)

// Return in a one-line field reaches the field's callbacks (the activate
// callback) before the control sees it.
LRESULT textFieldProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_KEYDOWN && wparam == VK_RETURN) {
        AxComponent *text = axFindComponentOfHandle(hwnd);
        if (text && axIsTextField(text)) {
            AxPrimitiveArch *p = AX_PRIMITIVE(text);
            // getCurrentWindow overwrites the component's current message, so the outer one is
            // saved here and put back for a caller still working on it. The serial is taken before
            // the callbacks run, since one of them may delete the field.
            UINT outer_message = p->message;
            WPARAM outer_wparam = p->wparam;
            LPARAM outer_lparam = p->lparam;
            uint64_t serial = axGetComponentSerial(text);
            getCurrentWindow(hwnd, message, wparam, lparam);
            processCallback(text, nullptr);
            // With the component or its window gone, neither the saved message nor the old
            // procedure may be used any more; 0 reports the key as handled.
            if (!axIsComponentAlive(text, serial) || !IsWindow(hwnd)) return 0;
            p->message = outer_message;
            p->wparam = outer_wparam;
            p->lparam = outer_lparam;
        }
    }
    // Return also ends up here after its callbacks ran, as their result does not hold the key back
    // from the control.
    return g_edit_proc ? g_edit_proc(hwnd, message, wparam, lparam)
                       : DefWindowProcA(hwnd, message, wparam, lparam);
}

DWORD styleOf(AxComponent *text)
{
    const AxTextPart *t = AX_TEXT(text);
    DWORD style = WS_TABSTOP;
    if (axIsTextArea(text))
        style |= WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    else
        style |= ES_AUTOHSCROLL | (t->keyboard_type == AX_KEYBOARD_PASSWORD ? ES_PASSWORD : 0);
    // Only 0 makes the field read-only, the same test axSetTextEditableArch applies later.
    if (t->editable == 0) style |= ES_READONLY;
    return style;
}

// NULL before the top level exists; WM_SETFONT then takes the system font.
HFONT guiFont(void)
{
    AxTopLevel *top = axGetTopLevel();
    return top ? top->arch.gui_font : nullptr;
}

// "a\nb" becomes "a\r\nb". A CR already there is not looked at, so "\r\n" becomes "\r\r\n", which
// convertCRLFToLF turns back into "\r\n".
std::string convertLFToCRLF(const char *text)
{
    std::string out;
    for (const char *c = text; *c; c++) {
        if (*c == '\n') out += '\r';
        out += *c;
    }
    return out;
}

std::string convertCRLFToLF(const char *text)
{
    std::string out;
    // Only a CR directly before an LF is dropped. Looking at c[1] stays inside the string, because
    // at the last character it is the terminating NUL.
    for (const char *c = text; *c; c++)
        if (!(c[0] == '\r' && c[1] == '\n')) out += *c;
    return out;
}

// The list part of a combo box, by the Win32 message numbers the COMBOBOX
// class answers.
const UINT kComboGetCurrentSelection = 0x0147; // CB_GETCURSEL
const UINT kComboGetItemText = 0x0148;         // CB_GETLBTEXT
const UINT kComboGetItemTextLength = 0x0149;   // CB_GETLBTEXTLEN
const UINT kComboSetCurrentSelection = 0x014E; // CB_SETCURSEL
const UINT kComboFindExact = 0x0158;           // CB_FINDSTRINGEXACT
const UINT kComboSetEditSelection = 0x0142;    // CB_SETEDITSEL
const WORD kComboSelectionChange = 1;          // CBN_SELCHANGE

// A newly allocated copy of the selected entry's text, NULL when nothing
// is selected.
char *selectedEntry(HWND hwnd)
{
    LRESULT index = SendMessageA(hwnd, kComboGetCurrentSelection, 0, 0);
    if (index < 0) return nullptr;
    LRESULT length = SendMessageA(hwnd, kComboGetItemTextLength, WPARAM(index), 0);
    if (length < 0) return nullptr;
    // CB_GETLBTEXTLEN does not count the terminating NUL that CB_GETLBTEXT writes, hence the extra
    // byte.
    std::string buffer(size_t(length) + 1, '\0');
    SendMessageA(hwnd, kComboGetItemText, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    return xaxStrClone(buffer.c_str());
}

bool isCombo(AxComponent *text) { return axIsKindOf(text, "ComboBox") != 0; }

} // namespace

char *axConvertLFToCRLF(const char *text)
{
    return text ? xaxStrClone(convertLFToCRLF(text).c_str()) : nullptr;
}

char *axConvertCRLFToLF(const char *text)
{
    return text ? xaxStrClone(convertCRLFToLF(text).c_str()) : nullptr;
}

int axTextCreateArch(AxComponent *text)
{
    HWND hwnd = axCreateControlWin(text, WC_EDITA, "", styleOf(text));
    if (!hwnd) return 0;
    SetWindowLongA(hwnd, GWL_EXSTYLE, LONG(GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE));
    // A changed frame style takes effect only once the frame is recalculated, which
    // SWP_FRAMECHANGED asks for; the other flags keep place, size, order and activation.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // Saving our own procedure as the original would make textFieldProc call itself without end.
    // The original is stored before the switch, so the first message through ours already finds
    // it.
    if (original != textFieldProc) {
        g_edit_proc = original;
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(textFieldProc));
    }
    axSetTextFontArch(text);
    return 1;
}

int axSetTextFontArch(AxComponent *text)
{
    AxTextPart *t = AX_TEXT(text);
    HWND hwnd = axGetWindowHandleWin(text);
    HFONT font = nullptr;
    if (t->font_name && t->font_name[0]) {
        LOGFONTA logical = {};
        if (axFontNameToLOGFONT(t->font_name, &logical, 0)) {
            // The height is taken as points and turned into pixels at 96 per inch: 12 gives -16.
            // The minus sign asks for the character height instead of the cell height.
            logical.lfHeight = -MulDiv(int(logical.lfHeight), 96, 72);
            font = CreateFontIndirectA(&logical);
        }
    }
    // The control lets go of the old font before it is deleted.
    if (hwnd) SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : guiFont()), TRUE);
    if (t->font) DeleteObject(t->font);
    // NULL records that the shared GUI font is in use, so the next call does not delete a font
    // this component does not own.
    t->font = font;
    return 1;
}

int axSetTextStringArch(AxComponent *text)
{
    HWND hwnd = axGetWindowHandleWin(text);
    const char *string = AX_TEXT(text)->text_string;
    if (!hwnd || !string) return 0;
    axDebug(80, "axSetTextStringArch", "string = %s\n", string);
    std::string converted = convertLFToCRLF(string);
    SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(converted.c_str()));
    // The caret position is counted in the converted text, where each line break takes two
    // characters: "a\nb" puts it at 4, not 3.
    int end = int(converted.size());
    if (isCombo(text)) // the caret of a combo box's edit part
        SendMessageA(hwnd, kComboSetEditSelection, 0, MAKELPARAM(end, end));
    else
        SendMessageA(hwnd, EM_SETSEL, WPARAM(end), end);
    if (axIsTextArea(text)) SendMessageA(hwnd, EM_SCROLLCARET, 0, 0);
    UpdateWindow(hwnd);
    return 1;
}

int axGetTextStringArch(AxComponent *text)
{
    AxTextPart *t = AX_TEXT(text);
    HWND hwnd = axGetWindowHandleWin(text);
    // The old string goes first, so a failure below leaves NULL and not outdated text. Pointers
    // taken from text_string earlier are invalid after this call.
    axFree(t->text_string);
    t->text_string = nullptr;
    if (!hwnd) return 0;
    // At a selection change the edit part still shows the old entry.
    const AxPrimitiveArch *p = AX_PRIMITIVE(text);
    // The high word of wParam holds the notification code of a WM_COMMAND, read here from the
    // component's stored current message. During a selection change the text therefore comes from
    // the list.
    if (isCombo(text) && p->message == WM_COMMAND && HIWORD(p->wparam) == kComboSelectionChange) {
        t->text_string = selectedEntry(hwnd);
        axDebug(50, "axGetTextStringArch", "CBN_SELCHANGE: string = %s\n",
                t->text_string ? t->text_string : "(null)");
        return 1;
    }
    LRESULT length = SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (length < 0) return 0;
    std::string buffer(size_t(length) + 1, '\0');
    LRESULT got =
        SendMessageA(hwnd, WM_GETTEXT, WPARAM(buffer.size()), reinterpret_cast<LPARAM>(buffer.data()));
    // The reported length may be larger than the text really is, so the buffer is cut to the count
    // WM_GETTEXT returned, which leaves out the NUL.
    buffer.resize(size_t(got > 0 ? got : 0));
    t->text_string = axIsTextArea(text) ? axConvertCRLFToLF(buffer.c_str()) : xaxStrClone(buffer.c_str());
    return 1;
}

int axSetTextEditableArch(AxComponent *text)
{
    HWND hwnd = axGetWindowHandleWin(text);
    // The control ignores a later change of the ES_READONLY style bit, so the state is switched by
    // message.
    if (hwnd) SendMessageA(hwnd, EM_SETREADONLY, AX_TEXT(text)->editable == 0 ? TRUE : FALSE, 0);
    return hwnd ? 1 : 0;
}

long axSendTextMessageArch(AxComponent *text, unsigned message, unsigned long wparam, long lparam)
{
    HWND hwnd = axGetWindowHandleWin(text);
    return hwnd ? long(SendMessageA(hwnd, message, WPARAM(wparam), LPARAM(lparam))) : 0;
}

int axGetSelectedComboTextArch(AxComponent *text)
{
    AxTextPart *t = AX_TEXT(text);
    HWND hwnd = axGetWindowHandleWin(text);
    axFree(t->text_string);
    // Without a window or a selection the field is left NULL, and the call still returns 1.
    t->text_string = hwnd ? selectedEntry(hwnd) : nullptr;
    return 1;
}

int axSelectComboTextArch(AxComponent *text)
{
    HWND hwnd = axGetWindowHandleWin(text);
    const char *string = AX_TEXT(text)->text_string;
    if (!hwnd || !string) return 0;
    // Starting at -1 searches the whole list from its first entry.
    LRESULT index = SendMessageA(hwnd, kComboFindExact, WPARAM(-1), reinterpret_cast<LPARAM>(string));
    if (index < 0) return 0;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so selecting from the program does not run the
    // selection callbacks.
    SendMessageA(hwnd, kComboSetCurrentSelection, WPARAM(index), 0);
    return 1;
}
