// The BUTTON class: push and default push buttons, check boxes, radio
// buttons and group boxes. A click is a press and release inside the
// button (mouse) or Space down and up; BN_CLICKED goes to the parent after
// an automatic check box or radio button has changed its check.
#include "native/controls/control_internal.h"

namespace {

const int kBoxSide = 13; // of a check box's square and a radio button's circle, at 96 DPI

struct ButtonState {
    // 0 to 3, written only by BM_SETCHECK, so that each change repaints.
    int check;
    bool pushed;   // drawn pressed: mouse held inside or Space held
    bool tracking; // left button went down on us and capture is ours
    bool focused;
    HFONT font;
};

// Read from the style on each use, so a type changed by BM_SETSTYLE takes effect at once.
UINT buttonType(HWND hwnd) { return UINT(GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool isCheckType(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
           type == BS_AUTORADIOBUTTON || type == 5 || type == 6;
}

void setPushed(HWND hwnd, ButtonState *state, bool pushed)
{
    // Mouse moves call this over and over during a press; only a real change should repaint.
    if (state->pushed == pushed) return;
    state->pushed = pushed;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Unchecks the other automatic radio buttons of hwnd's group: the siblings
// from the group's first member (WS_GROUP) up to the next group.
void uncheckGroup(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    HWND first = hwnd;
    // Walks back to the nearest sibling with WS_GROUP, or to the first sibling if none has it. For
    // A (group), B, C, D (group) and a click on C, it stops at A; the loop below then clears A and
    // B and ends at D.
    while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous) break;
        first = previous;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        // The first member carries WS_GROUP itself, so it is exempt from the test that ends the
        // group.
        if (w != first && (GetWindowLongA(w, GWL_STYLE) & WS_GROUP)) break;
        if (w == hwnd) continue;
        char name[16] = "";
        // A longer class name is cut to 15 characters, which still can't equal the short name
        // compared with below.
        GetClassNameA(w, name, int(sizeof name));
        if (strcmp(name, WC_BUTTONA) == 0 && buttonType(w) == BS_AUTORADIOBUTTON)
            SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Shared by mouse, Space and BM_CLICK. The check changes through BM_SETCHECK before the parent
// hears BN_CLICKED, so a handler that asks for the check reads the new value. Types that aren't
// automatic only notify, leaving the check to the parent.
void click(HWND hwnd, ButtonState *state)
{
    UINT type = buttonType(hwnd);
    if (type == BS_GROUPBOX) return;
    if (type == BS_AUTOCHECKBOX)
        SendMessageA(hwnd, BM_SETCHECK, state->check ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (type == BS_AUTORADIOBUTTON) {
        SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        uncheckGroup(hwnd);
    }
    // Kept last, because the parent's handler may do anything, even destroy this button; state
    // must not be touched after it.
    controlCommand(hwnd, BN_CLICKED);
}

// A radio button's round box, where a check box has a square one.
void paintRadioCircle(HDC dc, const RECT &box, COLORREF inside, COLORREF edge)
{
    HBRUSH brush = CreateSolidBrush(inside);
    HPEN pen = CreatePen(PS_SOLID, 1, edge);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    // GDI objects must be selected out of the device context before they are deleted.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void paintCheckMark(HDC dc, const RECT &box, UINT type, const ControlColors &c, bool enabled)
{
    COLORREF mark = enabled ? c.accent : c.grey_text;
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        HBRUSH brush = CreateSolidBrush(mark);
        HGDIOBJ old_brush = SelectObject(dc, brush);
        HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
        int inset = controlScaled(3);
        // With a null pen GDI draws the shape one pixel short at the right and bottom, which the +
        // 1 makes up.
        Ellipse(dc, box.left + inset, box.top + inset, box.right - inset + 1, box.bottom - inset + 1);
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(brush);
        return;
    }
    int inset = controlScaled(3);
    controlFill(dc, RECT{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset}, mark);
}

void paint(HWND hwnd, ButtonState *state, HDC dc, const RECT &client)
{
    const ControlColors &c = controlColors();
    bool enabled = IsWindowEnabled(hwnd) != 0;
    COLORREF text_color = enabled ? c.text : c.grey_text;
    char text[256] = "";
    GetWindowTextA(hwnd, text, int(sizeof text));
    UINT type = buttonType(hwnd);
    controlFill(dc, client, c.face);
    if (type == BS_GROUPBOX) {
        int text_height = controlTextHeight(dc, state->font);
        // The top edge runs through the middle of the label's height. The label's background is
        // filled after the frame, which cuts the gap in the line.
        RECT frame = {client.left, client.top + text_height / 2, client.right, client.bottom};
        controlFrame(dc, frame, c.border);
        if (*text) {
            int width = controlLabelWidth(dc, state->font, text);
            // The gap runs from 6 to 10 plus the text width and the text starts at 8, which leaves
            // 2 on either side before scaling.
            RECT label = {client.left + controlScaled(6), client.top, client.left + controlScaled(10) + width,
                          client.top + text_height};
            controlFill(dc, label, c.face);
            controlLabel(dc, state->font,
                         RECT{label.left + controlScaled(2), label.top, label.right, label.bottom}, text, 0,
                         text_color);
        }
    } else if (isCheckType(type)) {
        int side = controlScaled(kBoxSide);
        // Centres the box vertically: a client height of 21 and a side of 13 give a top of 4.
        int top = (client.top + client.bottom - side) / 2;
        RECT box = {client.left, top, client.left + side, top + side};
        COLORREF inside = state->pushed ? c.pressed : c.field;
        COLORREF edge = state->focused ? c.accent : c.border;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            paintRadioCircle(dc, box, inside, edge);
        else {
            controlFill(dc, box, inside);
            controlFrame(dc, box, edge);
        }
        if (state->check) paintCheckMark(dc, box, type, c, enabled);
        controlLabel(dc, state->font,
                     RECT{box.right + controlScaled(4), client.top, client.right, client.bottom}, text, 0,
                     text_color);
    } else {
        controlFill(dc, client, state->pushed ? c.pressed : c.field);
        bool strong = type == BS_DEFPUSHBUTTON || state->focused;
        controlFrame(dc, client, strong ? c.accent : c.border);
        if (type == BS_DEFPUSHBUTTON) {
            // A second frame one pixel further in makes the default button's border two pixels
            // thick, which tells it from a merely focused one.
            RECT inner = client;
            InflateRect(&inner, -1, -1);
            controlFrame(dc, inner, c.accent);
        }
        controlLabel(dc, state->font, client, text, 1, text_color);
    }
}

LRESULT dialogCode(HWND hwnd)
{
    UINT type = buttonType(hwnd);
    switch (type) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    // Reported as static, so that a dialog doesn't treat a group box as a button to move to or
    // press.
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

LRESULT mouse(HWND hwnd, ButtonState *state, UINT message, LPARAM lparam)
{
    // The coordinates are signed: under capture the pointer may be left of or above the button,
    // and an unsigned reading would turn -1 into 65535.
    POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    RECT client;
    GetClientRect(hwnd, &client);
    bool inside = PtInRect(&client, point) != 0;
    switch (message) {
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click and
    // must start a press as well.
    case WM_LBUTTONDBLCLK:
        if (buttonType(hwnd) == BS_GROUPBOX) return 0;
        // SetFocus and SetCapture can send messages whose handlers clear tracking and pushed, so
        // both are set only afterwards.
        SetFocus(hwnd);
        SetCapture(hwnd);
        state->tracking = true;
        setPushed(hwnd, state, true);
        return 0;
    case WM_MOUSEMOVE:
        // Dragging out releases the look and dragging back presses it again, while tracking keeps
        // the press alive.
        if (state->tracking) setPushed(hwnd, state, inside);
        return 0;
    case WM_LBUTTONUP: {
        if (!state->tracking) return 0;
        // Saved before setPushed clears it. The release point is tested too, as no move need have
        // come just before it.
        bool was_pushed = state->pushed && inside;
        state->tracking = false;
        setPushed(hwnd, state, false);
        // By now tracking and pushed are both clear, so the WM_CAPTURECHANGED this causes finds
        // nothing to cancel. The click waits until the capture is gone, so that a handler opening
        // a dialog doesn't run with the mouse still captured.
        ReleaseCapture();
        if (was_pushed) click(hwnd, state);
        return 0;
    }
    default: return 0;
    }
}

LRESULT buttonMessage(HWND hwnd, ButtonState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return mouse(hwnd, state, message, lparam);
    case WM_CAPTURECHANGED:
        // Losing the capture in mid-press cancels it without a click.
        state->tracking = false;
        setPushed(hwnd, state, false);
        return 0;
    case WM_KEYDOWN:
        // Bit 30 is set when the key was already down, so auto-repeat of a held Space is ignored.
        if (wparam == VK_SPACE && !(lparam & 0x40000000) && buttonType(hwnd) != BS_GROUPBOX)
            setPushed(hwnd, state, true);
        return 0;
    case WM_KEYUP:
        // While the mouse is tracking, pushed belongs to it, and letting Space go must not click.
        if (wparam == VK_SPACE && state->pushed && !state->tracking) {
            setPushed(hwnd, state, false);
            click(hwnd, state);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state->focused = message == WM_SETFOCUS;
        // Focus lost with Space held cancels the press, since the key-up will go elsewhere. A
        // mouse press is left to its capture.
        if (!state->focused && !state->tracking) setPushed(hwnd, state, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        if (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY)
            controlCommand(hwnd, state->focused ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: return dialogCode(hwnd);
    case BM_GETCHECK: return state->check;
    case BM_SETCHECK:
        // Push buttons and group boxes ignore the message. Only the low two bits count, so 5 is
        // stored as 1.
        if (isCheckType(buttonType(hwnd)) && state->check != int(wparam & 3)) {
            state->check = int(wparam & 3);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        // The check fills the low two bits and the flags lie above them: checked, pushed and
        // focused give 1 + 4 + 8 = 13.
        return state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: setPushed(hwnd, state, wparam != 0); return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        // Only the low 16 bits, the button's own styles, are replaced; WS_ bits such as WS_VISIBLE
        // and WS_GROUP stay. 0x50010000 with a wparam of 1 becomes 0x50010001.
        SetWindowLongA(hwnd, GWL_STYLE, LONG((UINT(style) & ~0xFFFFu) | (UINT(wparam) & 0xFFFFu)));
        if (lparam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK: // a disabled button ignores it, as it ignores the mouse
        if (IsWindowEnabled(hwnd)) click(hwnd, state);
        return 0;
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

const ControlClass<ButtonState> kButton = {.paint = paint, .message = buttonMessage};

} // namespace

ATOM controlRegisterButton()
{
    // Frames and centred labels depend on the whole client size, so a resize must repaint
    // everything, not just the newly exposed strip.
    return controlRegisterClass(WC_BUTTONA, controlProc<kButton>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}
