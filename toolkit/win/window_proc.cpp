// The window procedure: finds the component of a window, does what the
// toolkit does itself with each message, and hands the rest to the
// callback dispatch.
#include "toolkit/win/window_proc.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/layout.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/scrolled_body_win.h"

namespace {

// The capturing component and its press point, from a button press to the
// next release (GUI thread).
AxComponent *g_capturing;
uint64_t g_capturing_serial;
POINT g_press = {-1, -1};
AxWindowProcSeams g_seams;

const WPARAM kCopyDataHandOff = 1000;
const LPARAM kRepeatBit = LPARAM(1) << 30;

AxComponent *findIn(AxComponent *component, HWND hwnd)
{
    if (axGetWindowHandleWin(component) == hwnd) return component;
    for (AxComponent *child = axGetChild(component); child; child = axGetNextSibling(child))
        if (AxComponent *found = findIn(child, hwnd)) return found;
    return nullptr;
}

// Components found by handle (GUI thread). Every message looks its window's
// component up, and a walk over all the trees for each made start-up slow;
// a component found once is kept and taken again while the walk would still
// answer it: it lives and holds the handle, nothing above it holds the same
// handle (an image shares its nearest windowed ancestor's, which the walk
// meets first), and its tree hangs in the window list. A native handle is
// never reused for another window (its generation changes), so an entry
// that passes names the right component; one that fails is looked up anew.
struct FoundComponent {
    AxComponent *component;
    uint64_t serial;
};
std::unordered_map<HWND, FoundComponent> g_found;
// The size after the last sweep of entries whose component went.
size_t g_found_swept = 0;

bool stillFound(const FoundComponent &found, HWND hwnd)
{
    AxComponent *component = found.component;
    if (!axIsComponentAlive(component, found.serial) || axGetWindowHandleWin(component) != hwnd) return false;
    AxComponent *root = component;
    for (AxComponent *up = axGetParent(component); up; up = axGetParent(up)) {
        if (axGetWindowHandleWin(up) == hwnd) return false;
        root = up;
    }
    AxComponentList *list = axGetComponentList();
    return list && (list->first_window == root || root->component.prev_sibling);
}

// Entries of destroyed windows are dropped once the map has doubled, so it
// stays in proportion to the live windows at a constant cost per entry.
void sweepFound(void)
{
    if (g_found.size() < 64 || g_found.size() < 2 * g_found_swept) return;
    for (auto it = g_found.begin(); it != g_found.end();) {
        if (axIsComponentAlive(it->second.component, it->second.serial))
            ++it;
        else
            it = g_found.erase(it);
    }
    g_found_swept = g_found.size();
}

AxComponent *walkForHandle(AxComponentList *list, HWND hwnd)
{
    for (AxComponent *w = list->first_window; w; w = axGetNextSibling(w))
        if (AxComponent *found = findIn(w, hwnd)) return found;
    return nullptr;
}

// Whether target is root or one of its descendants, found by pointer
// without reading target itself.
bool holds(AxComponent *root, const AxComponent *target)
{
    if (!root) return false;
    if (root == target) return true;
    for (AxComponent *child = axGetChild(root); child; child = axGetNextSibling(child))
        if (holds(child, target)) return true;
    return false;
}

void storeMessage(AxComponent *component, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (AxPrimitiveArch *p = axPrimitiveArchOf(component)) {
        p->message = message;
        p->wparam = wparam;
        p->lparam = lparam;
    }
}

bool isCanvasNotExposed(AxComponent *component)
{
    return axIsCanvas(component) && axGetIntParam(component, "bExposed", 1) == 0;
}

bool isModifierOrEscape(WPARAM vk)
{
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL || vk == VK_ESCAPE;
}

int dispatch(AxComponent *component, AxComponent *scroll_target = nullptr)
{
    return axDispatchCallbacks(component, scroll_target);
}

int onSize(AxComponent *component)
{
    if (component == axGetWindow(component)) {
        axAdjustComponentSize(component);
        if (g_seams.redraw_menu_bar) g_seams.redraw_menu_bar(component);
        return 0; // handled, no callbacks
    }
    if (isCanvasNotExposed(component)) return 1;
    return dispatch(component);
}

int onDestroy(AxComponent *component)
{
    AxComponent *window = axGetWindow(component);
    AxPrimitiveArch *w = axPrimitiveArchOf(window);
    if (!w || !w->hwnd) {
        axDebug(80, "processCallback", "already hwnd == NULL\n");
        return 1;
    }
    if (axIsFrame(window) && AX_FRAME(window)->system_window) return 1;
    if (component == window) {
        axDebug(80, "processCallback", "destroy window\n");
        w->hwnd = nullptr;
    }
    dispatch(component);
    return 0;
}

int onUserEvent(AxComponent *component, UINT message, WPARAM wparam, LPARAM lparam)
{
    AxComponent *target = reinterpret_cast<AxComponent *>(wparam);
    // wParam comes from a posted message and the component it names may
    // have gone since: it is looked for in this window's tree before it is
    // read, and only one with handlers is taken.
    bool known = target && holds(axGetWindow(component), target) && axPrimitiveArchOf(target) &&
                 axPrimitiveArchOf(target)->user_events;
    if (!known) return dispatch(component);
    return axCallUserEvent(target, int(message - WM_USER) + AX_USER_EVENT_FIRST,
                           reinterpret_cast<void *>(lparam));
}

// A hand-off is answered 1 when the frame passed it to its drop-files
// callback; a frame without one (a dialog), or one not ready for it (busy
// with a process), answers 0, so that the sender keeps it for later.
int onCopyData(AxComponent *component, LPARAM lparam, LRESULT *result)
{
    const COPYDATASTRUCT *data = reinterpret_cast<const COPYDATASTRUCT *>(lparam);
    if (!data || data->dwData != kCopyDataHandOff) return dispatch(component);
    AxFramePart *f = axFramePartOf(component);
    if (f && f->hand_off_ready_func && !f->hand_off_ready_func(component, f->hand_off_ready_data)) return 1;
    if (data->lpData && data->cbData > 0 && f && f->drop_files_func) {
        // The text must end inside the data it came with.
        const char *text = static_cast<const char *>(data->lpData);
        std::string line(text, strnlen(text, data->cbData));
        int argc = 0;
        char **argv = axConvertArgsToArgv(line.c_str(), nullptr, &argc);
        f->drop_files_func(component, f->drop_files_data, argc, argv);
        axFreeArgv(argc, argv);
        if (result) *result = 1;
    }
    return 1;
}

int onDropFiles(AxComponent *component, WPARAM wparam)
{
    HDROP drop = reinterpret_cast<HDROP>(wparam);
    AxFramePart *f = axFramePartOf(component);
    if (f && f->drop_files_func) {
        SetForegroundWindow(axGetWindowHandleWin(component));
        int count = int(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0));
        // Each name is read whole: a cut path would name another file.
        std::vector<char *> names;
        for (int i = 0; i < count; i++) {
            UINT length = DragQueryFileA(drop, UINT(i), nullptr, 0);
            char *name = static_cast<char *>(xaxMalloc(int(length) + 1));
            DragQueryFileA(drop, UINT(i), name, length + 1);
            names.push_back(name);
        }
        names.push_back(nullptr);
        uint64_t serial = axGetComponentSerial(component);
        f->drop_files_func(component, f->drop_files_data, count, names.data());
        for (char *name : names) axFree(name);
        if (axIsComponentAlive(component, serial)) SetForegroundWindow(axGetWindowHandleWin(component));
    }
    DragFinish(drop);
    return 1;
}

int onKeyDown(AxComponent *component, WPARAM wparam, LPARAM lparam)
{
    if (axKeySymOfVirtualKey(UINT(wparam)) == 0x20) return 0;
    // Held modifier keys repeat: bit 30 tells a repeat from the first press.
    if (isModifierOrEscape(wparam) && (lparam & kRepeatBit)) return 1;
    if (wparam == VK_APPS) {
        POINT point;
        HWND hwnd = axGetWindowHandleWin(component);
        if (hwnd && GetCursorPos(&point) && ScreenToClient(hwnd, &point)) {
            SetFocus(hwnd);
            PostMessageA(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
        }
        return 1;
    }
    return dispatch(component);
}

int onKeyUp(AxComponent *component, WPARAM wparam)
{
    if (!axIsPrimitive(component)) return 1;
    if (wparam == VK_APPS) {
        POINT point;
        HWND hwnd = axGetWindowHandleWin(component);
        if (hwnd && GetCursorPos(&point) && ScreenToClient(hwnd, &point)) {
            PostMessageA(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
            return 1;
        }
    }
    return dispatch(component);
}

int onButtonDown(AxComponent *component)
{
    HWND hwnd = axGetWindowHandleWin(component);
    g_capturing = component;
    g_capturing_serial = axGetComponentSerial(component);
    POINT point;
    RECT window_rect;
    HWND top = axGetWindowHandleWin(axGetWindow(component));
    if (GetCursorPos(&point) && GetWindowRect(top, &window_rect))
        g_press = POINT{point.x - window_rect.left, point.y - window_rect.top};
    SetFocus(hwnd);
    SetCapture(hwnd);
    dispatch(component);
    return 1;
}

bool isCapturing(AxComponent *component)
{
    return g_capturing == component && axIsComponentAlive(g_capturing, g_capturing_serial);
}

int onMouseMove(AxComponent *component, WPARAM wparam)
{
    if (!(wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) return dispatch(component);
    if (!isCapturing(component)) return 0;
    return dispatch(component);
}

int onButtonUp(AxComponent *component)
{
    bool was = isCapturing(component);
    g_press = POINT{-1, -1};
    ReleaseCapture();
    g_capturing = nullptr;
    if (!was) return 0;
    dispatch(component);
    return 1;
}

int onScroll(AxComponent *component, LPARAM lparam)
{
    AxComponent *target = nullptr;
    if (lparam) target = findIn(axGetWindow(component), reinterpret_cast<HWND>(lparam));
    if (!target) target = component;
    AxPrimitiveArch *current = axPrimitiveArchOf(component);
    if (current) storeMessage(target, current->message, current->wparam, current->lparam);
    if (processScrollMessage(target, current ? current->wparam : 0) == 1) return 1;
    dispatch(component, target);
    return 1;
}

int onWheel(AxComponent *component, UINT message, WPARAM wparam)
{
    if (!axIsCanvas(component)) return 0;
    if (preprocessCanvasWheelMessage(component, message, wparam) == 1) return 1;
    if (LOWORD(wparam) & MK_CONTROL) {
        int result = 0;
        if (g_seams.canvas_zoom)
            result = g_seams.canvas_zoom(component, GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA);
        int dispatched = dispatch(component);
        return result || dispatched;
    }
    if (axGetIntParam(component, "bAcceptWheelEvent", 1) == 0) {
        axDebug(80, "processCallback", "WM_MOUSEWHEEL: canvas doesn't accept wheel event\n");
        return 0;
    }
    return dispatch(component);
}

int onSettingChange(AxComponent *component, LPARAM lparam)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    const char *text = reinterpret_cast<const char *>(lparam);
    if (p && axIsDarkModeChangedMessageWin(WM_SETTINGCHANGE, text, &p->dark_mode_state)) {
        axSetWindowTitleDarkModeWin(p->hwnd, p->dark_mode_state);
        if (axIsFrame(component) && g_seams.redraw_menu_bar) g_seams.redraw_menu_bar(component);
        if (p->hwnd) InvalidateRect(p->hwnd, nullptr, TRUE);
    }
    return dispatch(component);
}

int onHelp(AxComponent *component, LPARAM lparam)
{
    // The help request record (HELPINFO).
    struct HelpInfo {
        UINT size;
        int context_type;
        int control_id;
        HANDLE item;
        ULONG_PTR context_id;
        POINT mouse;
    };
    const HelpInfo *info = reinterpret_cast<const HelpInfo *>(lparam);
    if (!info) return dispatch(component);
    if (info->context_type == 2) {
        if (g_seams.menu_help)
            g_seams.menu_help(axGetWindow(component), static_cast<HMENU>(info->item), info->control_id);
        return 1;
    }
    if (info->context_type == 1) {
        AxComponent *target = findIn(axGetWindow(component), static_cast<HWND>(info->item));
        if (target) axDisplayHelpArch(target, nullptr);
        return 1;
    }
    return dispatch(component);
}

bool isListBox(HWND hwnd)
{
    char name[16] = "";
    return hwnd && GetClassNameA(hwnd, name, int(sizeof name)) > 0 && strcmp(name, "ListBox") == 0;
}

// The focus is in a combo box (or its edit part) whose list is open.
bool isOpenComboBox(HWND focus)
{
    for (HWND hwnd : {focus, focus ? GetParent(focus) : nullptr}) {
        char name[16] = "";
        if (hwnd && GetClassNameA(hwnd, name, int(sizeof name)) > 0 && strcmp(name, "ComboBox") == 0)
            return SendMessageA(hwnd, 0x0157 /* CB_GETDROPPEDSTATE */, 0, 0) != 0;
    }
    return false;
}

// Keys a text field keeps for itself while the user types: characters,
// editing and caret keys, and the editing shortcuts Ctrl+A/C/V/X/Z. Function
// keys, Escape, Tab and other Ctrl or Alt combinations stay the frame's.
bool textFieldTakesKey(WPARAM vk)
{
    if (GetKeyState(VK_MENU) & 0x8000) return false;
    if (GetKeyState(VK_CONTROL) & 0x8000) {
        switch (vk) {
        case VK_SHIFT:
        case VK_CONTROL:
        case 'A':
        case 'C':
        case 'V':
        case 'X':
        case 'Z':
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_INSERT:
        case VK_BACK:
        case VK_DELETE: return true;
        default: return false;
        }
    }
    if (vk == VK_ESCAPE || vk == VK_TAB || vk == VK_RETURN || (vk >= VK_F1 && vk <= VK_F24)) return false;
    return true;
}

// A read-only field only moves its caret, selects and copies: plain
// letters typed there edit nothing, so the frame's shortcuts keep them.
// The editing keys stay in the field all the same: a user deleting or
// pasting in a text field never means to edit the document.
bool readOnlyFieldTakesKey(WPARAM vk)
{
    if (GetKeyState(VK_MENU) & 0x8000) return false;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_BACK:
    case VK_DELETE: return true;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
    case VK_INSERT: return control;
    default: return false;
    }
}

// Text fields and areas the user cannot edit (combo boxes keep their keys:
// a letter picks an entry).
bool isReadOnlyTextField(AxComponent *target)
{
    return (axIsKindOf(target, "TextField") || axIsKindOf(target, "TextArea")) && !axIsTextEditable(target);
}

bool isTextControl(AxComponent *target, HWND hwnd)
{
    if (axIsKindOf(target, "Text")) return true;
    char name[16];
    return GetClassNameA(hwnd, name, int(sizeof name)) > 0 && strcasecmp(name, "Edit") == 0;
}

bool allowedInNumberField(WPARAM vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)) return true;
    switch (vk) {
    case VK_SUBTRACT:
    case VK_DECIMAL:
    case VK_OEM_MINUS:
    case VK_OEM_PERIOD:
    case VK_BACK:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE: return true;
    default: return false;
    }
}

// Tab in a window: a multi-line edit keeps Tab (Shift+Tab still leaves
// it); everywhere else the dialog navigation moves the focus.
int dialogTab(HWND active, const MSG *msg)
{
    HWND focus = GetFocus();
    char name[16] = "";
    const LONG kMultiLine = 0x0004; // ES_MULTILINE
    if (focus && GetClassNameA(focus, name, int(sizeof name)) > 0 && strcasecmp(name, "Edit") == 0 &&
        (GetWindowLongA(focus, GWL_STYLE) & kMultiLine)) {
        if (GetKeyState(VK_SHIFT) & 0x8000) {
            if (HWND previous = GetNextDlgTabItem(active, focus, TRUE)) SetFocus(previous);
        } else {
            PostMessageA(focus, WM_CHAR, 9, 0);
        }
        return 1;
    }
    MSG copy = *msg;
    return IsDialogMessageA(active, &copy) ? 1 : 0;
}

// An arrow key on a radio button moves to the next or the previous button
// of its group, round from the last to the first, and selects it as a
// click would. Hidden and disabled buttons are passed over.
int radioArrow(const MSG *msg)
{
    WPARAM vk = msg->wParam;
    if (vk != VK_LEFT && vk != VK_RIGHT && vk != VK_UP && vk != VK_DOWN) return 0;
    AxComponent *radio = axFindComponentOfHandle(GetFocus());
    if (!radio || !axIsKindOf(radio, "RadioButton")) return 0;
    bool back = vk == VK_LEFT || vk == VK_UP;
    AxComponent *at = radio;
    for (int guard = 0; guard < 1000; guard++) {
        AxComponent *step = back ? axGetPrevRadio(at) : axGetNextRadio(at);
        at = step ? step : back ? axGetLastRadio(at) : axGetFirstRadio(at);
        if (!at || at == radio) break;
        HWND hwnd = axGetWindowHandleWin(at);
        if (hwnd && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
            SetFocus(hwnd);
            PostMessageA(hwnd, 0x00F5 /* BM_CLICK */, 0, 0);
            break;
        }
    }
    return 1; // a lone button keeps the key to itself
}

bool canTakeFocus(HWND frame, HWND child)
{
    return child && IsChild(frame, child) && IsWindowVisible(child) && IsWindowEnabled(child);
}

// The frame's main canvas among those that listen for keys: the largest.
HWND keyCanvasOf(AxComponent *frame, HWND frame_hwnd)
{
    const AxCallbackTable &table = axPrimitiveArchOf(frame)->callbacks;
    HWND best = nullptr;
    long best_area = -1;
    for (int i = 0; i < table.count; i++) {
        const AxCallbackEntry &entry = table.entries[i];
        if (!entry.component || entry.message != WM_KEYDOWN || !axIsCanvas(entry.component) ||
            !axIsSensitive(entry.component))
            continue;
        HWND canvas = axGetWindowHandleWin(entry.component);
        RECT rect;
        if (!canTakeFocus(frame_hwnd, canvas) || !GetClientRect(canvas, &rect)) continue;
        long area = long(rect.right - rect.left) * long(rect.bottom - rect.top);
        if (area > best_area) {
            best = canvas;
            best_area = area;
        }
    }
    return best;
}

// A frame that gets the focus (opened, or raised by the window manager)
// hands it on to the child that had it last, else to its main canvas
// that takes keys: the keys work there without a click first.
bool passFocusToChild(AxComponent *frame)
{
    HWND hwnd = axGetWindowHandleWin(frame);
    HWND last = axPrimitiveArchOf(frame)->focused_child;
    HWND target = canTakeFocus(hwnd, last) ? last : keyCanvasOf(frame, hwnd);
    if (!target) return false;
    SetFocus(target);
    return true;
}

int processFirst(AxComponent *component, LRESULT *result)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    UINT message = p->message;
    WPARAM wparam = p->wparam;
    LPARAM lparam = p->lparam;
    AxTopLevel *top = axGetTopLevel();
    switch (message) {
    case WM_SIZE: return onSize(component);
    case WM_DPICHANGED:
        if (top) axCalcSystemDPIWin(&top->arch.dpi_x, &top->arch.dpi_y);
        p->dpi_x = LOWORD(wparam);
        p->dpi_y = HIWORD(wparam);
        p->scale_factor = axGetScaleFactorWin(component, 1);
        return 1;
    case WM_GETMINMAXINFO:
        if (MINMAXINFO *info = reinterpret_cast<MINMAXINFO *>(lparam)) info->ptMinTrackSize = POINT{0, 0};
        return 1;
    case WM_DESTROY: return onDestroy(component);
    case WM_CLOSE:
        if (axIsFrame(component) && AX_FRAME(component)->close_style == 0) return 1;
        return dispatch(component);
    case WM_TIMER: return axProcessFrameTimer(component, UINT_PTR(wparam));
    case AX_TASK_TRAY_MESSAGE:
        if (lparam == WM_LBUTTONDOWN || lparam == WM_RBUTTONDOWN || lparam == WM_MBUTTONDOWN)
            return dispatch(component);
        return 1;
    case WM_MENUSELECT:
        if (g_seams.menu_select) g_seams.menu_select(component, wparam, lparam);
        return 1;
    case WM_SETTINGCHANGE: return onSettingChange(component, lparam);
    case WM_SYSCOLORCHANGE:
        if (!axIsCanvas(component) && g_seams.update_system_graphics)
            g_seams.update_system_graphics(component);
        return 0;
    case WM_SETFOCUS:
        if (axIsFrame(component)) {
            if (passFocusToChild(component)) return 1;
        } else if (AxPrimitiveArch *w = axPrimitiveArchOf(axGetWindow(component))) {
            w->focused_child = axGetWindowHandleWin(component);
        }
        return dispatch(component);
    case WM_KILLFOCUS: return dispatch(component);
    case WM_CHAR:
        if (wparam == 8 || wparam == 9 || wparam == 10 || wparam == 13 || wparam == 27) return 1;
        return dispatch(component);
    case WM_KEYDOWN: return onKeyDown(component, wparam, lparam);
    case WM_KEYUP: return onKeyUp(component, wparam);
    case WM_DROPFILES: return onDropFiles(component, wparam);
    case WM_COPYDATA: return onCopyData(component, lparam, result);
    case WM_NOTIFY: {
        LRESULT value = 0;
        if (g_seams.notify) g_seams.notify(component, lparam, &value);
        if (result) *result = value;
        return dispatch(component) || value != 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return onButtonDown(component);
    case WM_MOUSEMOVE: return onMouseMove(component, wparam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: return onButtonUp(component);
    case WM_PAINT:
        if (!top || !top->arch.realized) return 1;
        p->paint = PAINTSTRUCT{};
        return dispatch(component);
    case WM_SETCURSOR:
        if (p->cursor) {
            SetCursor(p->cursor);
            return 1;
        }
        return 0;
    case WM_COMMAND:
        if (HIWORD(wparam) == 0x400) // EN_UPDATE
            return 0;
        if (AxPrimitiveArch *w = axPrimitiveArchOf(axGetWindow(component))) {
            if (HIWORD(wparam) == 0x100) // EN_SETFOCUS
                w->focused_edit = w->focused_child = reinterpret_cast<HWND>(lparam);
            else if (HIWORD(wparam) == 0x200) // EN_KILLFOCUS
                w->focused_edit = nullptr;
        }
        return dispatch(component);
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (lparam == 0 && axScrollsContents(component))
            return axScrollContentsMessage(component, message, wparam);
        return onScroll(component, lparam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (axScrollsContents(component)) return axScrollContentsMessage(component, message, wparam);
        if (component == axGetWindow(component) &&
            axScrollContentsUnderPointer(component, message, wparam, lparam))
            return 1;
        return onWheel(component, message, wparam);
    default:
        if (message >= WM_USER && message <= 0x7FFF) return onUserEvent(component, message, wparam, lparam);
        if (message == WM_HELP) return onHelp(component, lparam);
        return dispatch(component);
    }
}

} // namespace

void axSetWindowProcSeams(const AxWindowProcSeams *seams) { g_seams = seams ? *seams : AxWindowProcSeams{}; }

AxWindowProcSeams axGetWindowProcSeams(void) { return g_seams; }

AxComponent *axFindComponentOfHandle(HWND hwnd)
{
    AxComponentList *list = axGetComponentList();
    if (!list || !hwnd) return nullptr;
    auto it = g_found.find(hwnd);
    if (it != g_found.end() && stillFound(it->second, hwnd)) return it->second.component;
    AxComponent *found = walkForHandle(list, hwnd);
    if (found) {
        g_found[hwnd] = FoundComponent{found, axGetComponentSerial(found)};
        sweepFound();
    } else if (it != g_found.end()) {
        g_found.erase(it);
    }
    return found;
}

AxComponent *getCurrentWindow(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    AxComponent *component = axFindComponentOfHandle(hwnd);
    if (!component) {
        axDebug(100, "getCurrentWindow", "window not found: hwnd = %lx\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
        return nullptr;
    }
    storeMessage(component, message, wparam, lparam);
    return component;
}

int processCallback(AxComponent *component, LRESULT *result)
{
    if (result) *result = 0;
    if (!axPrimitiveArchOf(component)) return 0;
    return processFirst(component, result);
}

namespace {
// One message for a component whose current message is already stored.
LRESULT componentMessage(AxComponent *component, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    AxTopLevel *top = axGetTopLevel();
    if (message == WM_ERASEBKGND) {
        if (axIsCanvas(component)) return 0;
        RECT rect;
        GetClientRect(hwnd, &rect);
        if (top && top->arch.bg_brush) FillRect(reinterpret_cast<HDC>(wparam), &rect, top->arch.bg_brush);
        return 1;
    }
    if (processDarkMenuBarMessage(hwnd, message, wparam, lparam)) return 1;
    uint64_t serial = axGetComponentSerial(component);
    LRESULT result = 0;
    if (processCallback(component, &result) == 1) return result;
    if (message == WM_DESTROY) {
        axDebug(10, "axWindowFunc", "destroy component\n");
        if (axIsComponentAlive(component, serial) && !axIsComponentDestroying(component))
            axDeleteComponent(component);
        return 0;
    }
    axThreadEnterArch(top);
    result = DefWindowProcA(hwnd, message, wparam, lparam);
    axThreadLeaveArch(top);
    return result;
}
} // namespace

LRESULT axWindowFunc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    AxComponent *component = axFindComponentOfHandle(hwnd);
    if (!component) {
        axDebug(100, "axWindowFunc", "window not found: hwnd = %lx\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
    // Messages sent while another is being processed (focus and capture
    // changes inside a button press) get their own current message; the
    // outer one is put back afterwards.
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    UINT outer_message = p->message;
    WPARAM outer_wparam = p->wparam;
    LPARAM outer_lparam = p->lparam;
    uint64_t serial = axGetComponentSerial(component);
    storeMessage(component, message, wparam, lparam);
    LRESULT result = componentMessage(component, hwnd, message, wparam, lparam);
    if (axIsComponentAlive(component, serial))
        storeMessage(component, outer_message, outer_wparam, outer_lparam);
    return result;
}

int preprocessCanvasWheelMessage(AxComponent *canvas, UINT message, WPARAM wparam)
{
    int distance = GET_WHEEL_DELTA_WPARAM(wparam);
    bool scroll = axGetIntParam(canvas, "bScrollHorizontal", 0) == 1 ||
                  axGetIntParam(canvas, "bScrollVertical", 0) == 1;
    if (!scroll) {
        if (message == WM_MOUSEWHEEL && axGetIntParam(canvas, "bAcceptWheelEvent", 1) == 0) {
            HWND hwnd = axGetWindowHandleWin(canvas);
            WPARAM key = distance > 0 ? VK_PRIOR : VK_NEXT;
            PostMessageA(hwnd, WM_KEYDOWN, key, 1);
            PostMessageA(hwnd, WM_KEYUP, key, LPARAM(0xC0000001u));
            return 1;
        }
        return 0;
    }
    WORD flags = LOWORD(wparam) & WORD(~MK_SHIFT);
    if (flags) return (flags & MK_CONTROL) ? 0 : 1;
    return g_seams.canvas_wheel ? g_seams.canvas_wheel(canvas, message, wparam) : 0;
}

int processScrollMessage(AxComponent *component, WPARAM wparam)
{
    if (axIsCanvas(component) && g_seams.canvas_scroll) {
        AxPrimitiveArch *p = axPrimitiveArchOf(component);
        return g_seams.canvas_scroll(component, p ? p->message : 0, wparam);
    }
    return g_seams.process_scroll ? g_seams.process_scroll(component, wparam) : 0;
}

namespace {
AxComponent *canvasUnderCursor(HWND frame_hwnd)
{
    POINT screen;
    if (!GetCursorPos(&screen)) return nullptr;
    HWND at = frame_hwnd;
    for (;;) {
        POINT point = screen;
        ScreenToClient(at, &point);
        HWND child =
            ChildWindowFromPointEx(at, point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
        if (!child || child == at) return nullptr;
        char name[32];
        if (GetClassNameA(child, name, sizeof(name)) > 0 && strcasecmp(name, "axCanvas") == 0)
            return axFindComponentOfHandle(child);
        at = child;
    }
}
} // namespace

int axTranslateAllAcceleratorWin(const MSG *msg)
{
    if (!msg) return 0;
    AxComponent *active = axFindComponentOfHandle(GetActiveWindow());
    if (!axIsPrimitive(active)) {
        axDebug(120, "axTranslateAllAcceleratorWin", "non-primitive window\n");
        return 0;
    }
    AxComponent *modal = axGetModalFrame();
    if (modal && active != modal && !axIsAncestor(active, modal)) {
        axDebug(120, "axTranslateAllAcceleratorWin", "grabbed window exists\n");
        return 0;
    }
    HWND active_hwnd = axGetWindowHandleWin(active);
    if (!GetFocus()) SetFocus(active_hwnd);
    // Return and Escape close an open drop-down list before they reach the
    // frame's default and cancel buttons.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) &&
        isOpenComboBox(GetFocus()))
        return 0;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && isListBox(GetFocus())) {
        HWND list = GetFocus(); // Return activates the list, as a double click does
        PostMessageA(active_hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), 2 /* LBN_DBLCLK */),
                     reinterpret_cast<LPARAM>(list));
        return 1;
    }
    // Return in a text area starts a new line instead of pressing the
    // default button.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
        axIsKindOf(axFindComponentOfHandle(msg->hwnd), "TextArea"))
        return 0;
    if (msg->message == WM_KEYDOWN && axIsFrame(active) &&
        (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
        AxFramePart *f = AX_FRAME(active);
        AxComponent *button = msg->wParam == VK_ESCAPE ? f->cancel_button : f->default_button;
        if (button && axIsKindOf(button, "PushButton")) {
            PostMessageA(axGetWindowHandleWin(button), 0x00F5 /* BM_CLICK */, 0, 0);
            return 1;
        }
        // The dialog keys of lists, edits and buttons come with those controls.
        return 0;
    }
    if (msg->message == WM_KEYDOWN) {
        AxComponent *target = axFindComponentOfHandle(msg->hwnd);
        // Tab is the dialog's navigation, not an accelerator: it passes on.
        if (axIsKindOf(target, "Text") && axGetIntParam(target, "bDisableShortcut", 0) == 1 &&
            msg->wParam != VK_TAB)
            return 0;
        // A number field eats other keys, but Tab, Shift+Tab and Ctrl
        // combinations pass so that dialogs stay usable by keyboard.
        if (axIsKindOf(target, "Text") && axGetIntParam(target, "eKeyboardType", 0) == 4 &&
            msg->wParam != VK_TAB) {
            if (GetKeyState(VK_CONTROL) & 0x8000) return 0;
            return allowedInNumberField(msg->wParam) ? 0 : 1;
        }
        if (msg->wParam == VK_TAB) return dialogTab(active_hwnd, msg);
        // Typing in a field never fires the frame's accelerators.
        if (isTextControl(target, msg->hwnd)) {
            const bool takes = isReadOnlyTextField(target) ? readOnlyFieldTakesKey(msg->wParam)
                                                           : textFieldTakesKey(msg->wParam);
            if (takes) return 0;
        }
    }
    if ((msg->message == WM_MOUSEWHEEL || msg->message == WM_MOUSEHWHEEL) && axIsFrame(active)) {
        AxComponent *canvas = canvasUnderCursor(active_hwnd);
        if (!canvas) return 0;
        storeMessage(canvas, msg->message, msg->wParam, msg->lParam);
        processCallback(canvas, nullptr);
        return 1;
    }
    if (g_seams.translate_accelerator && g_seams.translate_accelerator(active, msg)) return 1;
    // What no accelerator took is the window's dialog navigation: arrows
    // within a radio group, Alt with a control's mnemonic letter.
    if (msg->message == WM_KEYDOWN) return radioArrow(msg);
    if (msg->message == WM_SYSKEYDOWN) {
        MSG copy = *msg;
        return IsDialogMessageA(active_hwnd, &copy) ? 1 : 0;
    }
    return 0;
}
