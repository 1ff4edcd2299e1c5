// The tool-tip class: tools, the hover delay on timers, showing and
// hiding the popup, and watching tools' windows (TTF_SUBCLASS).
#include <algorithm>
#include <string>
#include <vector>

#include "native/controls/control_internal.h"

namespace {

// Shows a small popup with a tool's text once the pointer has rested on that tool. Mouse messages
// come in as TTM_RELAYEVENT, sent by a tool's owner or by subclassProc on a watched window, and
// relay turns them into a current tool and running timers. The show timer leads to show, which
// asks for the text, sizes the popup and starts the timer that hides it again. A third timer polls
// the pointer, as nothing reports that it has left. Because current is an index into the tool
// list, removing a tool has to adjust it.
struct Tool {
    UINT flags;
    HWND hwnd;
    UINT_PTR id;
    RECT rect;
    std::string text;
    bool callback; // text from TTN_GETDISPINFOA
    LPARAM param;
};

// A tip can be hidden while current still names a tool: that is the state after a timeout or a
// press, and it keeps the tip from coming back until the pointer has left.
struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    int initial_ms = 500;
    int autopop_ms = 5000;
    int reshow_ms = 100;
    int max_width = -1;
    int current = -1; // tool under the pointer
    bool shown = false;
    bool suppressed = false; // a press hid the tip: wait until the pointer leaves
    // The text fetched when the tip was shown, kept so that painting doesn't have to ask the owner
    // again.
    std::string shown_text;
    HFONT font = nullptr;
};

enum : UINT_PTR { kShowTimer = 1, kPopTimer = 2, kLeaveTimer = 3 };
const UINT kLeavePollMs = 100;
// The two properties on a watched window hold its tip and its earlier window procedure.
// subclassProc has no other way to find them.
const char kTipProperty[] = "axToolTip";
const char kProcProperty[] = "axToolTipProc";

// With TTF_IDISHWND the tool is a whole window and its id is that window's handle; otherwise it is
// a rectangle within hwnd.
HWND watchedWindow(const Tool &tool)
{
    return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
}

// A tool is identified by window and id together, so different windows may use the same ids.
int findTool(const TipState *s, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < s->tools.size(); i++)
        if (s->tools[i].hwnd == hwnd && s->tools[i].id == id) return int(i);
    return -1;
}

// The tool at a point of window hwnd (client coordinates), or -1.
int toolAt(const TipState *s, HWND hwnd, POINT point)
{
    // Where tools overlap, the one added first wins.
    for (size_t i = 0; i < s->tools.size(); i++) {
        const Tool &t = s->tools[i];
        if (t.flags & TTF_IDISHWND) {
            HWND window = reinterpret_cast<HWND>(t.id);
            // Children count as part of the tool, since the mouse messages over them carry the
            // child's handle.
            if (hwnd == window || IsChild(window, hwnd)) return int(i);
        } else if (t.hwnd == hwnd && PtInRect(&t.rect, point)) {
            return int(i);
        }
    }
    return -1;
}

// Whether the pointer, wherever it is now, still rests on the tool.
bool pointerOnTool(HWND tip, const Tool &tool)
{
    POINT screen;
    if (!GetCursorPos(&screen)) return false;
    HWND under = WindowFromPoint(screen);
    // The popup itself may lie under the pointer. Counting that as resting on the tool keeps the
    // tip from hiding itself.
    if (under == tip) return true;
    if (tool.flags & TTF_IDISHWND) {
        HWND window = reinterpret_cast<HWND>(tool.id);
        return under == window || (under && IsChild(window, under));
    }
    POINT point = screen;
    ScreenToClient(tool.hwnd, &point);
    return under == tool.hwnd && PtInRect(&tool.rect, point);
}

// The header may be the start of a larger record, as in textOf. The send is synchronous, so
// whatever the owner writes there can be read on return.
LRESULT notifyTool(HWND tip, const Tool &tool, UINT code, NMHDR *header)
{
    header->hwndFrom = tip;
    header->idFrom = tool.id;
    header->code = code;
    return SendMessageA(tool.hwnd, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(header));
}

std::string textOf(HWND tip, const Tool &tool)
{
    if (!tool.callback) return tool.text;
    // Zeroed, so an owner that doesn't answer yields an empty text. It may answer by setting
    // lpszText or by filling szText.
    NMTTDISPINFOA info = {};
    info.lParam = tool.param;
    notifyTool(tip, tool, TTN_GETDISPINFOA, &info.hdr);
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA) return info.lpszText;
    // Ends the text even if the owner filled the whole array.
    info.szText[sizeof info.szText - 1] = '\0';
    return info.szText;
}

void hide(HWND tip, TipState *s)
{
    KillTimer(tip, kPopTimer);
    if (!s->shown) return;
    // Cleared before the owner is notified, so a TTM_POP sent from its handler finds nothing left
    // to hide.
    s->shown = false;
    ShowWindow(tip, SW_HIDE);
    if (s->current >= 0 && s->current < int(s->tools.size())) {
        NMHDR header = {};
        notifyTool(tip, s->tools[size_t(s->current)], TTN_POP, &header);
    }
}

// The pointer left every tool: forget the current one and stop watching.
void leave(HWND tip, TipState *s)
{
    // Has to come before current is reset, because hide uses it to tell the right owner.
    hide(tip, s);
    KillTimer(tip, kShowTimer);
    KillTimer(tip, kLeaveTimer);
    s->current = -1;
    s->suppressed = false;
}

void show(HWND tip, TipState *s)
{
    // Windows timers repeat, so this one is stopped at its first tick.
    KillTimer(tip, kShowTimer);
    if (!s->active || s->current < 0 || s->suppressed) return;
    // A copy, because the owner is called below and may add or remove tools, which could move or
    // free the list's entry.
    const Tool tool = s->tools[size_t(s->current)];
    // The pointer may have left during the delay without a message that reached the tip.
    if (!pointerOnTool(tip, tool)) {
        leave(tip, s);
        return;
    }
    std::string text = textOf(tip, tool);
    // The owner may have destroyed the tip while being asked, so this is tested before the state
    // is used again. An empty text shows nothing.
    if (!IsWindow(tip) || text.empty()) return;
    s->shown_text = text;
    HDC dc = GetDC(tip);
    HGDIOBJ old = SelectObject(dc, s->font ? s->font : controlDefaultFont());
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(tip, dc);
    // The extra 10 matches the margin of 5 that paint leaves on each side. At a scale of 1 a text
    // 80 wide gives 90, or 60 with a maximum width of 60.
    int width = int(size.cx) + controlScaled(10);
    if (s->max_width > 0) width = std::min(width, s->max_width);
    POINT at;
    GetCursorPos(&at);
    SetWindowPos(tip, HWND_TOPMOST, at.x, at.y + controlScaled(20), width, int(size.cy) + controlScaled(6),
                 SWP_NOACTIVATE);
    NMHDR header = {};
    notifyTool(tip, tool, TTN_SHOW, &header);
    s->shown = true;
    ShowWindow(tip, SW_SHOWNOACTIVATE);
    InvalidateRect(tip, nullptr, TRUE);
    SetTimer(tip, kPopTimer, UINT(s->autopop_ms), nullptr);
}

void relay(HWND tip, TipState *s, const MSG *msg)
{
    if (!msg) return;
    switch (msg->message) {
    case WM_MOUSEMOVE: {
        POINT point = {GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        int tool = toolAt(s, msg->hwnd, point);
        // Moves within the same tool change nothing, so the delay counts from entering it and a
        // tip that timed out stays hidden.
        if (tool == s->current) return;
        // Read before leave clears it. Going from a tool whose tip is showing straight to another
        // uses the shorter delay, by default 100 ms instead of 500.
        bool was_shown = s->shown;
        leave(tip, s);
        if (tool < 0) return;
        s->current = tool;
        SetTimer(tip, kShowTimer, UINT(was_shown ? s->reshow_ms : s->initial_ms), nullptr);
        SetTimer(tip, kLeaveTimer, kLeavePollMs, nullptr);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEWHEEL:
        hide(tip, s);
        KillTimer(tip, kShowTimer);
        // The current tool is kept and marked, so further moves over it don't start a new delay.
        // The leave timer goes on running and lifts the mark once the pointer is off the tool.
        if (s->current >= 0) s->suppressed = true;
        return;
    default: return;
    }
}

LRESULT subclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Both properties are read first, as they are removed below while the old procedure is still
    // needed for the final call.
    HWND tip = static_cast<HWND>(GetPropA(hwnd, kTipProperty));
    WNDPROC old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kProcProperty));
    bool relayed = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_KEYDOWN ||
                   message == WM_SYSKEYDOWN;
    if (relayed && tip && IsWindow(tip)) {
        MSG msg = {hwnd, message, wparam, lparam, 0, {}, 0};
        SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    // The last message a window gets, so the earlier procedure is put back and the properties are
    // removed here.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(hwnd, kTipProperty);
        RemovePropA(hwnd, kProcProperty);
    }
    return old ? CallWindowProcA(old, hwnd, message, wparam, lparam)
               : DefWindowProcA(hwnd, message, wparam, lparam);
}

void watch(HWND tip, HWND window)
{
    // A window that has the property is already watched. Hooking it again would save subclassProc
    // as its own predecessor, and each message would then call it without end.
    if (!IsWindow(window) || GetPropA(window, kTipProperty)) return;
    LONG_PTR old = GetWindowLongPtrA(window, GWLP_WNDPROC);
    // The properties are set before the procedure is swapped, so subclassProc finds them from its
    // first message on.
    SetPropA(window, kProcProperty, reinterpret_cast<HANDLE>(old));
    SetPropA(window, kTipProperty, tip);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc));
}

void unwatch(HWND tip, HWND window)
{
    if (!IsWindow(window) || GetPropA(window, kTipProperty) != tip) return;
    if (GetWindowLongPtrA(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(subclassProc))
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetPropA(window, kProcProperty)));
    RemovePropA(window, kTipProperty);
    RemovePropA(window, kProcProperty);
}

void storeText(Tool *tool, const char *text)
{
    // A special pointer value and not a string, so it is recognised by comparing addresses and
    // must never be read as text. A null text is stored as empty.
    tool->callback = text == LPSTR_TEXTCALLBACKA;
    tool->text = text && !tool->callback ? text : "";
}

LRESULT addTool(HWND tip, TipState *s, const TOOLINFOA *info)
{
    // Shorter records that end before lParam are accepted, and for them the parameter is taken as
    // 0 below.
    if (!info || info->cbSize < offsetof(TOOLINFOA, lParam) || !IsWindow(info->hwnd)) return FALSE;
    if (findTool(s, info->hwnd, info->uId) >= 0) return FALSE;
    Tool tool = {info->uFlags,
                 info->hwnd,
                 info->uId,
                 info->rect,
                 "",
                 false,
                 info->cbSize >= offsetof(TOOLINFOA, lpReserved) ? info->lParam : 0};
    storeText(&tool, info->lpszText);
    s->tools.push_back(tool);
    if (tool.flags & TTF_SUBCLASS) watch(tip, watchedWindow(tool));
    return TRUE;
}

void deleteTool(HWND tip, TipState *s, const TOOLINFOA *info)
{
    int index = info ? findTool(s, info->hwnd, info->uId) : -1;
    if (index < 0) return;
    // The current tool is left while it is still in the list, so its owner can be notified.
    // Removing an earlier one shifts the index: with current 3, deleting tool 1 makes it 2.
    if (index == s->current)
        leave(tip, s);
    else if (s->current > index)
        s->current--;
    Tool tool = s->tools[size_t(index)];
    s->tools.erase(s->tools.begin() + index);
    bool still_watched = false;
    // Several tools may share one watched window, so the watch ends only with the last of them.
    for (const Tool &t : s->tools)
        still_watched |= (t.flags & TTF_SUBCLASS) && watchedWindow(t) == watchedWindow(tool);
    if ((tool.flags & TTF_SUBCLASS) && !still_watched) unwatch(tip, watchedWindow(tool));
}

void fillInfo(const Tool &tool, TOOLINFOA *info)
{
    info->uFlags = tool.flags;
    info->hwnd = tool.hwnd;
    info->uId = tool.id;
    info->rect = tool.rect;
    // The text is copied only by TTM_GETTEXTA; here its pointer stays.
    info->lParam = tool.param;
}

void paint(HWND tip, TipState *s, HDC dc, const RECT &r)
{
    const ControlColors &c = controlColors();
    controlFill(dc, r, c.field);
    controlFrame(dc, r, c.border);
    controlText(dc, s->font, RECT{r.left + controlScaled(5), r.top, r.right - controlScaled(5), r.bottom},
                s->shown_text.c_str(), 0, c.text);
}

LRESULT setDelay(TipState *s, WPARAM which, int ms)
{
    // A negative time restores the default. TTDT_AUTOMATIC derives the others from the initial
    // delay: 200 gives 2000 for hiding and 40 for moving to the next tool.
    switch (which) {
    case TTDT_AUTOMATIC:
        s->initial_ms = ms < 0 ? 500 : ms;
        s->autopop_ms = s->initial_ms * 10;
        s->reshow_ms = s->initial_ms / 5;
        break;
    case TTDT_INITIAL: s->initial_ms = ms < 0 ? 500 : ms; break;
    case TTDT_AUTOPOP: s->autopop_ms = ms < 0 ? 5000 : ms; break;
    case TTDT_RESHOW: s->reshow_ms = ms < 0 ? 100 : ms; break;
    default: break;
    }
    return 0;
}

LRESULT toolMessage(HWND tip, TipState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    TOOLINFOA *info = reinterpret_cast<TOOLINFOA *>(lparam);
    // Every message handled here passes a TOOLINFOA whose hwnd and uId select the tool. A null
    // record or an unknown tool gives -1.
    int index = info ? findTool(s, info->hwnd, info->uId) : -1;
    switch (message) {
    case TTM_ADDTOOLA: return addTool(tip, s, info);
    case TTM_DELTOOLA: deleteTool(tip, s, info); return 0;
    case TTM_NEWTOOLRECTA:
        if (index >= 0) s->tools[size_t(index)].rect = info->rect;
        return 0;
    case TTM_GETTOOLINFOA:
        if (index < 0) return FALSE;
        fillInfo(s->tools[size_t(index)], info);
        return TRUE;
    case TTM_SETTOOLINFOA:
        if (index < 0) return 0;
        s->tools[size_t(index)].flags = info->uFlags;
        s->tools[size_t(index)].rect = info->rect;
        storeText(&s->tools[size_t(index)], info->lpszText);
        return 0;
    case TTM_UPDATETIPTEXTA:
        if (index < 0) return 0;
        storeText(&s->tools[size_t(index)], info->lpszText);
        // A tip on screen paints its own copy of the text, so that copy has to be renewed too.
        if (index == s->current && s->shown) {
            s->shown_text = textOf(tip, s->tools[size_t(index)]);
            InvalidateRect(tip, nullptr, TRUE);
        }
        return 0;
    case TTM_GETTEXTA: {
        // wParam is the buffer's size; the text goes to lpszText.
        if (index < 0 || !info->lpszText || wparam == 0) return 0;
        std::string text = s->tools[size_t(index)].text;
        // One byte is kept for the terminator: \"Print\" into a buffer of 4 gives \"Pri\" and
        // returns 3. For a callback tool the stored text is empty, so the result is 0.
        size_t length = std::min(text.size(), size_t(wparam) - 1);
        memcpy(info->lpszText, text.data(), length);
        info->lpszText[length] = '\0';
        return LRESULT(length);
    }
    case TTM_GETCURRENTTOOLA:
        // A tool under the pointer counts as current only while its tip is showing. The record may
        // be null when the caller just wants to know whether there is one.
        if (s->current < 0 || !s->shown) return FALSE;
        if (info) fillInfo(s->tools[size_t(s->current)], info);
        return TRUE;
    default: return 0;
    }
}

// Watched windows can outlive the tip, so their procedures are put back. Where tools share a
// window, the later calls find the property gone and do nothing.
void destroying(HWND tip, TipState *s)
{
    for (const Tool &t : s->tools)
        if (t.flags & TTF_SUBCLASS) unwatch(tip, watchedWindow(t));
}

LRESULT tipMessage(HWND tip, TipState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_MOUSEACTIVATE: return 3; // MA_NOACTIVATE
    case WM_TIMER:
        if (wparam == kShowTimer)
            show(tip, s);
        else if (wparam == kPopTimer)
            hide(tip, s);
        else if (wparam == kLeaveTimer && s->current >= 0 &&
                 !pointerOnTool(tip, s->tools[size_t(s->current)]))
            leave(tip, s);
        return 0;
    case TTM_ACTIVATE:
        s->active = wparam != 0;
        // Switching off hides the tip and forgets the tool, so after switching on again the next
        // move over a tool starts a full delay.
        if (!s->active) leave(tip, s);
        return 0;
    // The low word is read as signed, so 0xFFFF becomes -1 and setDelay restores the default.
    case TTM_SETDELAYTIME: return setDelay(s, wparam, int(short(LOWORD(lparam))));
    case TTM_GETDELAYTIME:
        return wparam == TTDT_AUTOPOP ? s->autopop_ms : wparam == TTDT_RESHOW ? s->reshow_ms : s->initial_ms;
    case TTM_SETMAXTIPWIDTH: {
        int previous = s->max_width;
        // Zero or less means no limit, as show applies only a positive width.
        s->max_width = int(lparam);
        return previous;
    }
    case TTM_RELAYEVENT: relay(tip, s, reinterpret_cast<const MSG *>(lparam)); return 0;
    case TTM_POP: hide(tip, s); return 0;
    case TTM_GETTOOLCOUNT: return LRESULT(s->tools.size());
    case TTM_ADDTOOLA:
    case TTM_DELTOOLA:
    case TTM_NEWTOOLRECTA:
    case TTM_GETTOOLINFOA:
    case TTM_SETTOOLINFOA:
    case TTM_UPDATETIPTEXTA:
    case TTM_GETTEXTA:
    case TTM_GETCURRENTTOOLA: return toolMessage(tip, s, message, wparam, lparam);
    default: return DefWindowProcA(tip, message, wparam, lparam);
    }
}

const ControlClass<TipState> kToolTip = {.paint = paint, .message = tipMessage, .destroying = destroying};

} // namespace

ATOM controlRegisterToolTip()
{
    return controlRegisterClass(TOOLTIPS_CLASSA, controlProc<kToolTip>, CS_HREDRAW | CS_VREDRAW);
}
