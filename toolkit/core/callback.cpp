// The call-type table, the window's callback table and the dispatch of a
// message to the callbacks registered for it.
#include "toolkit/core/callback.h"

#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/frame.h"

namespace {

// Connects window messages to the callbacks that components registered for them. addCallback and
// removeCallback keep one table per window. To deliver a message, its number and parameters must
// already be stored on the receiver; axDispatchCallbacks then walks the table, copies the message
// to the component of a matching entry, and has axComponentCallbackFunc find the reason and run
// the function. The getters at the end read that stored copy, so they answer for the component
// while its callback runs. Callbacks may destroy components or change the table, which governs how
// dispatch reads both.
const int kTableGrowth = 16;

// A component without a window keeps a table of its own. Callers must be ready for null.
AxPrimitiveArch *tableOwner(AxComponent *component)
{
    AxComponent *window = axGetWindow(component);
    return axPrimitiveArchOf(window ? window : component);
}

// The id is compared along with the pointer, so a later component at a reused address does not
// pass for the old one. propagate is not compared: adding the same callback with another value
// counts as a duplicate.
bool sameEntry(const AxCallbackEntry &e, AxComponent *component, int message, int key,
               AxCallbackFunc function, void *data)
{
    return e.component == component && e.component_id == component->component.component_id &&
           e.message == message && e.key == key && e.function == function && e.data == data;
}

// Blanks the slot instead of closing the gap, so the other entries keep their indexes while a
// dispatch is walking the table. addCallback fills the slot again later.
void clearEntry(AxCallbackEntry *e) { *e = AxCallbackEntry{nullptr, nullptr, nullptr, 0, -1, 0, 0}; }

// The high bit means that the key is down at the time of the call, which may be later than when
// the message was queued.
bool shiftHeld(void) { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

// Meaningful for mouse messages alone, whose low word of wparam holds the key flags.
bool ctrlIn(WPARAM wparam) { return (LOWORD(wparam) & MK_CONTROL) != 0; }

// An entry registered for WM_COMMAND is also considered for the clipboard and undo messages, which
// is why the two functions that match messages ask here rather than compare numbers.
bool isCommandLike(UINT message)
{
    return message == WM_COMMAND || message == WM_CUT || message == WM_COPY || message == WM_PASTE ||
           message == WM_CLEAR || message == WM_UNDO;
}

// Input and focus messages, which entryMatches withholds from a component that is not sensitive.
// Mouse motion is not among them, so it reaches insensitive components too.
bool needsSensitive(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return true;
    default: return false;
    }
}

// Delivered whatever the component's sensitivity. entryMatches ends with this test, so a new
// message type that has no branch of its own must be listed here or in needsSensitive, or its
// entries will not be called.
bool alwaysCalled(UINT message)
{
    return message == WM_SIZE || message == WM_CLOSE || message == WM_DESTROY ||
           message == AX_TASK_TRAY_MESSAGE || message == AX_FRAME_MESSAGE;
}

// The parameters are read at each call, so a canvas can change between scrolling and plain
// behaviour at run time.
bool isScrollCanvas(AxComponent *component)
{
    return axIsCanvas(component) && (axGetIntParam(component, "bScrollHorizontal", 0) == 1 ||
                                     axGetIntParam(component, "bScrollVertical", 0) == 1);
}

// Whether an entry could take the message at all: a compare of numbers,
// made before anything asks the entry's component about its kind (every
// message walks the window's whole table).
bool messageMayMatch(const AxCallbackEntry &e, UINT message)
{
    return UINT(e.message) == WM_COMMAND ? isCommandLike(message) : UINT(e.message) == message;
}

// Whether an entry takes the message that the receiver is delivering.
bool entryMatches(const AxCallbackEntry &e, AxComponent *receiver, AxComponent *scroll_target, UINT message,
                  WPARAM wparam, LPARAM lparam)
{
    if (UINT(e.message) == WM_COMMAND) {
        // Windows passes a 16-bit id, so the entry's id is cut to match: 65537 becomes 1 and looks
        // like component 1 until the handles are compared below.
        if (!isCommandLike(message) || LOWORD(wparam) != WORD(e.component_id)) return false;
        // Key 0 takes any notification code; another key must equal the code in the high word, as
        // 1 does for a list's selection change.
        if (e.key != 0 && e.key != HIWORD(wparam)) return false;
        // A control's notification names its window: ids of 16 bits come
        // back after 65535 components, handles do not. A tool item's
        // button is part of its tool bar's window.
        HWND control = reinterpret_cast<HWND>(lparam);
        AxComponent *owner = axIsKindOf(e.component, "ToolItem") ? axGetParent(e.component) : e.component;
        // Menu commands carry no control handle, so for them the id alone decides.
        return !control || axGetWindowHandleWin(owner) == control;
    }
    if (UINT(e.message) != message) return false;
    AxComponent *c = e.component;
    switch (message) {
    case WM_HSCROLL:
    // The caller of the dispatch names the component that is scrolled; the window that received
    // the message does not decide it.
    case WM_VSCROLL: return c == scroll_target;
    // Compares native windows, not components, so an entry matches when its component shares the
    // receiver's handle.
    case WM_PAINT: return axGetWindowHandleWin(c) == axGetWindowHandleWin(receiver);
    default: break;
    }
    // The key is a mask of buttons. With left, right and middle it is 0x13, so a move with just
    // Shift held (0x4) gives 0 and is refused. A key of 0 takes motion with or without a button.
    if (message == WM_MOUSEMOVE) return e.key == 0 || (int(wparam) & e.key) != 0;
    // Key 1 asks for Ctrl held and any other key for Ctrl released, so one turn of the wheel
    // cannot reach both kinds of entry. A match goes on to the sensitivity test.
    if ((message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) && (e.key == 1) != ctrlIn(wparam))
        return false;
    // A text field's key entry stands for activation: it takes Enter alone, and only while the
    // field has the focus.
    if (message == WM_KEYDOWN && axIsKindOf(c, "TextField") &&
        (wparam != VK_RETURN || GetFocus() != axGetWindowHandleWin(c)))
        return false;
    if (needsSensitive(message)) return c->component.sensitive != 0;
    return alwaysCalled(message);
}

// The getters read from the component given to the callback, which need not be the one that
// received the message. Zeros mean that no message is current.
void setCurrent(AxComponent *component, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (AxPrimitiveArch *p = axPrimitiveArchOf(component)) {
        p->message = message;
        p->wparam = wparam;
        p->lparam = lparam;
    }
}

// Lists and texts are told apart by the notification code first; a text's 768 (0x300) is neither
// focus code and so counts as a value change. For the rest the object's name decides, so renaming
// yesButton, noButton or retryButton would turn its reason into plain activation.
int commandReason(AxComponent *component, WPARAM wparam)
{
    int code = HIWORD(wparam);
    if (axIsKindOf(component, "List")) return code == 2 ? AX_CR_ACTIVATE : AX_CR_VALUE_CHANGED;
    if (axIsKindOf(component, "Text"))
        return code == 0x100 ? AX_CR_FOCUS_IN : code == 0x200 ? AX_CR_FOCUS_OUT : AX_CR_VALUE_CHANGED;
    const char *name = component->object.name;
    if (axEqString(name, "yesButton")) return AX_CR_YES;
    if (axEqString(name, "noButton")) return AX_CR_NO;
    if (axEqString(name, "retryButton")) return AX_CR_RETRY;
    return AX_CR_ACTIVATE;
}

// Ctrl with the vertical wheel wins over scrolling, even on a scrolling canvas. A component that
// is no canvas reports a value change for the vertical wheel and no reason for the horizontal one.
int wheelReason(AxComponent *component, UINT message, WPARAM wparam)
{
    bool canvas = axIsCanvas(component);
    if (message == WM_MOUSEWHEEL) {
        if (!canvas) return AX_CR_VALUE_CHANGED;
        if (ctrlIn(wparam)) return AX_CR_CONTROL_WHEEL;
        return isScrollCanvas(component) ? AX_CR_SCROLL : AX_CR_WHEEL;
    }
    if (!canvas) return AX_CR_NONE;
    return isScrollCanvas(component) ? AX_CR_SCROLL : AX_CR_WHEEL;
}

} // namespace

// Rows in the order of the call types' table; the last two rows are ours:
// a list's activation by LBN_DBLCLK, and the frame call type that the
// application registers, raised by AX_FRAME_MESSAGE.
const AxCallTypeRow axCallTypeTable[] = {
    {0, nullptr, 0, 0},
    {0x1, "Canvas", WM_CHAR, 0},
    {0x1, "Canvas", WM_IME_CHAR, 0},
    {0x1, "Canvas", WM_KEYDOWN, 0},
    {0x2, "Canvas", WM_KEYUP, 0},
    {0x4, "Frame", AX_TASK_TRAY_MESSAGE, 0},
    {0x4, "Primitive", WM_LBUTTONDOWN, 0},
    {0x4, "Primitive", WM_RBUTTONDOWN, 0},
    {0x4, "Primitive", WM_MBUTTONDOWN, 0},
    {0x8, "Primitive", WM_LBUTTONUP, 0},
    {0x8, "Primitive", WM_RBUTTONUP, 0},
    {0x8, "Primitive", WM_MBUTTONUP, 0},
    {0x10, "Canvas", WM_MOUSEMOVE, 0},
    {0x20, "Canvas", WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON},
    {0x200000, "Frame", WM_DESTROY, 0},
    {0x100000, "Frame", WM_CLOSE, 0},
    {0x200, "PushButton", WM_COMMAND, 0},
    {0x200, "MenuItem", WM_COMMAND, 0},
    {0x200, "ToolItem", WM_COMMAND, 0},
    {0x200, "TextField", WM_KEYDOWN, 0},
    {0x400, "CheckBox", WM_COMMAND, 0},
    {0x400, "RadioButton", WM_COMMAND, 0},
    {0x400, "CheckBoxMenuItem", WM_COMMAND, 0},
    {0x400, "RadioButtonMenuItem", WM_COMMAND, 0},
    {0x400, "CheckToolItem", WM_COMMAND, 0},
    {0x400, "Slider", WM_VSCROLL, 0},
    {0x400, "Slider", WM_HSCROLL, 0},
    {0x400, "TextField", WM_COMMAND, 768},
    {0x400, "TextArea", WM_COMMAND, 768},
    {0x400, "ComboBox", WM_COMMAND, 5},
    {0x400, "ComboBox", WM_COMMAND, 1},
    // A list's value changes with its selection only (LBN_SELCHANGE), not
    // with its focus notifications; a double click activates it.
    {0x400, "List", WM_COMMAND, 1},
    {0x800, "Canvas", WM_PAINT, 0},
    {0x800, "Container", WM_PAINT, 0},
    {0x1000, "Canvas", WM_SIZE, 0},
    {0x8000, "PushButton", WM_COMMAND, 1},
    {0x8000, "Dialog", WM_COMMAND, 1},
    {0x10000, "PushButton", WM_COMMAND, 2},
    {0x10000, "Dialog", WM_COMMAND, 2},
    {0x20000, "PushButton", WM_COMMAND, 9},
    {0x20000, "Dialog", WM_COMMAND, 9},
    {0x1000000, "Canvas", WM_HSCROLL, 0},
    {0x1000000, "Canvas", WM_VSCROLL, 0},
    {0x2000000, "Canvas", WM_MOUSEWHEEL, 1},
    {0x100, "Canvas", WM_MOUSEWHEEL, 0},
    {0x100, "Canvas", WM_MOUSEHWHEEL, 0},
    {0x4000000, "Canvas", WM_SETFOCUS, 0},
    {0x4000000, "Canvas", WM_KILLFOCUS, 0},
    {0x200, "List", WM_COMMAND, 2},
    {AX_FRAME_CALLBACK, "Frame", AX_FRAME_MESSAGE, 0},
};
// Includes the empty first row, whose class name is null, so a walk over the table must allow for
// that.
const int axCallTypeRowCount = int(sizeof(axCallTypeTable) / sizeof(axCallTypeTable[0]));

// A slot freed by removal is used before the table grows. The result is 0 for a duplicate or when
// there is no table to use, and otherwise 1.
int addCallback(AxComponent *component, int propagate, int message, int key, AxCallbackFunc function,
                void *data)
{
    if (!axIsPrimitive(component) || message == 0 || !function) return 1;
    AxComponent *window = axGetWindow(component);
    AxPrimitiveArch *owner = axPrimitiveArchOf(window ? window : component);
    if (!owner) return 0;
    AxCallbackTable &table = owner->callbacks;
    AxCallbackEntry *slot = nullptr;
    for (int i = 0; i < table.count; i++) {
        AxCallbackEntry &e = table.entries[i];
        // Both fields are null only in a slot blanked by clearEntry, since addCallback refuses a
        // null function.
        if (!e.component && !e.function) {
            slot = &e;
            break;
        }
        if (sameEntry(e, component, message, key, function, data)) {
            axDebug(80, "addCallback", "already added callback\n");
            return 0;
        }
    }
    if (!slot) {
        // Grows in steps of 16. The reallocation may move the array, so slot is set after it, and
        // pointers to entries must not be kept across this call.
        if (table.count >= table.capacity) {
            int capacity = table.capacity + kTableGrowth;
            table.entries = static_cast<AxCallbackEntry *>(
                xaxRealloc(table.entries, int(sizeof(AxCallbackEntry)) * capacity));
            table.capacity = capacity;
        }
        // count is the number of slots ever used, not of live entries: removal leaves it as it is.
        slot = &table.entries[table.count++];
    }
    *slot = AxCallbackEntry{component, function, data, propagate, component->component.component_id,
                            message,   key};
    return 1;
}

// With all equal to 1 it clears the entries of components inside the given one and ignores the
// other arguments. Otherwise it needs a message and a function and clears the first exact match.
// Returns 1 if something was cleared.
int removeCallback(AxComponent *component, int message, int key, AxCallbackFunc function, void *data, int all)
{
    if (!axIsPrimitive(component)) return 0;
    AxPrimitiveArch *owner = tableOwner(component);
    if (!owner || (all != 1 && (message == 0 || !function))) return 0;
    AxCallbackTable &table = owner->callbacks;
    int removed = 0;
    for (int i = 0; i < table.count; i++) {
        AxCallbackEntry &e = table.entries[i];
        // Blank slots have no component to hand to axIsInside.
        if (!e.component) continue;
        if (all == 1) {
            if (axIsInside(e.component, component)) {
                clearEntry(&e);
                removed = 1;
            }
        } else if (sameEntry(e, component, message, key, function, data)) {
            clearEntry(&e);
            return 1;
        }
    }
    return removed;
}

int removeAllCallback(AxComponent *component) { return removeCallback(component, 0, 0, nullptr, nullptr, 1); }

// The reason starts at -1 and stays so if the class has no call_reason method. With -1 the user's
// function is not run. The message must be stored on the component before this call, since the
// reason is worked out from it.
int axComponentCallbackFunc(AxCallbackEntry *entry)
{
    AxComponent *component = entry->component;
    component->component.call_reason = -1;
    auto reason = axFindMethod(component, &AxComponentMethods::call_reason);
    if (reason) component->component.call_reason = reason(component);
    if (component->component.call_reason == -1) return -1;
    entry->function(component, entry->data);
    return 0;
}

// Returns 1 once a callback has matched, except that destruction gives 0 and so can a close,
// depending on the frame's close_style. Serial numbers are taken before the loop, because a
// pointer alone cannot show whether a component survived its callback.
int axDispatchCallbacks(AxComponent *receiver, AxComponent *scroll_target)
{
    AxPrimitiveArch *current = axPrimitiveArchOf(receiver);
    AxPrimitiveArch *owner = tableOwner(receiver);
    if (!current || !owner) return 0;
    // Copied because setCurrent clears these fields when an entry belongs to the receiver itself;
    // without the copies the next entry would be matched against message 0.
    UINT message = current->message;
    WPARAM wparam = current->wparam;
    LPARAM lparam = current->lparam;
    HWND receiver_hwnd = current->hwnd;
    uint64_t receiver_serial = axGetComponentSerial(receiver);
    AxComponent *window = axGetWindow(receiver);
    uint64_t window_serial = axGetComponentSerial(window);
    int result = 0;
    // Entries are read by index: a callback may grow the table (moving it)
    // or free entries.
    for (int i = 0; i < owner->callbacks.count; i++) {
        // A copy, not a reference: if the callback removes itself or makes the table move, the
        // component and function used below stay readable.
        AxCallbackEntry entry = owner->callbacks.entries[i];
        if (!messageMayMatch(entry, message)) continue;
        if (!entry.component || !entry.function || !axIsPrimitive(entry.component)) continue;
        // The table serves the whole window, so without this test a canvas would also get messages
        // meant for another canvas in it.
        if (axIsCanvas(entry.component) && axGetWindowHandleWin(entry.component) != receiver_hwnd) continue;
        if (!entryMatches(entry, receiver, scroll_target, message, wparam, lparam)) continue;
        setCurrent(entry.component, message, wparam, lparam);
        uint64_t entry_serial = axGetComponentSerial(entry.component);
        axComponentCallbackFunc(&entry);
        // The stored message is cleared so that the getters report nothing once the callback is
        // over; close and destroy leave it in place. The serial test avoids writing to a component
        // that the callback destroyed.
        if (message != WM_CLOSE && message != WM_DESTROY && axIsComponentAlive(entry.component, entry_serial))
            setCurrent(entry.component, 0, 0, 0);
        result = 1;
        bool receiver_alive =
            axIsComponentAlive(receiver, receiver_serial) && !axIsComponentDestroying(receiver);
        // A receiver being destroyed would fail the test below after its first callback. Handling
        // WM_DESTROY first lets the remaining entries run.
        if (message == WM_DESTROY) {
            result = 0;
        } else if (!receiver_alive) {
            return 1; // the callback destroyed the component that received the message
        }
        // The table belongs to the window, so once that is gone the loop must not read another
        // entry.
        if (!axIsComponentAlive(window, window_serial)) return result;
        // With close_style 2 a close reports 0 although a callback ran.
        if (message == WM_CLOSE && axIsFrame(entry.component) && AX_FRAME(entry.component)->close_style == 2)
            result = 0;
        // The first canvas entry that takes a paint or size message ends the walk, so later
        // entries are not called for it.
        if ((message == WM_PAINT || message == WM_SIZE) && axIsCanvas(entry.component)) break;
    }
    // Repeated after the loop because the destroy path can get here with a receiver that must not
    // be touched.
    if (!axIsComponentAlive(receiver, receiver_serial) || axIsComponentDestroying(receiver)) return result;
    // With close_style 1 the frame is popped down after its callbacks, and the result is 1 even if
    // none was registered.
    if (message == WM_CLOSE && axIsFrame(receiver) && AX_FRAME(receiver)->close_style == 1) {
        axPopdownWindow(receiver);
        result = 1;
    }
    bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    // Read after the callbacks, so a cursor that one of them changed on the receiver is the one
    // shown.
    if (press && axIsCanvas(receiver) && current->cursor) SetCursor(current->cursor);
    return result;
}

// Translates the stored message into a reason. -1, given when no message is current, is the value
// on which axComponentCallbackFunc skips the user's function.
int axPrimitiveGetCallbackReasonArch(AxComponent *component)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!p || p->message == 0) return -1;
    switch (p->message) {
    case WM_DESTROY: return AX_CR_DESTROY;
    case WM_SIZE: return AX_CR_RESIZE;
    case WM_SETFOCUS: return AX_CR_FOCUS_IN;
    case WM_KILLFOCUS: return AX_CR_FOCUS_OUT;
    case WM_PAINT: return AX_CR_EXPOSE;
    case WM_CLOSE: return AX_CR_CLOSE;
    case WM_KEYDOWN: return axIsKindOf(component, "TextField") ? AX_CR_ACTIVATE : AX_CR_KEY_PRESS;
    case WM_KEYUP: return AX_CR_KEY_RELEASE;
    case WM_CHAR:
    case WM_IME_CHAR: return AX_CR_KEY_PRESS;
    case WM_COMMAND: return commandReason(component, p->wparam);
    case WM_HSCROLL:
    case WM_VSCROLL: return axIsCanvas(component) ? AX_CR_SCROLL : AX_CR_VALUE_CHANGED;
    case WM_MOUSEMOVE: {
        WPARAM w = p->wparam;
        // With several buttons held, left wins over right and right over middle.
        return w & MK_LBUTTON   ? AX_CR_LBUTTON_MOTION
               : w & MK_RBUTTON ? AX_CR_RBUTTON_MOTION
               : w & MK_MBUTTON ? AX_CR_MBUTTON_MOTION
                                : AX_CR_PTR_MOTION;
    }
    case WM_LBUTTONDOWN: return AX_CR_LBUTTON_PRESS;
    case WM_RBUTTONDOWN: return AX_CR_RBUTTON_PRESS;
    case WM_MBUTTONDOWN: return AX_CR_MBUTTON_PRESS;
    case WM_LBUTTONUP: return AX_CR_LBUTTON_RELEASE;
    case WM_RBUTTONUP: return AX_CR_RBUTTON_RELEASE;
    case WM_MBUTTONUP: return AX_CR_MBUTTON_RELEASE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return wheelReason(component, p->message, p->wparam);
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO: return AX_CR_VALUE_CHANGED;
    case AX_TASK_TRAY_MESSAGE:
        // For the tray icon lparam holds the mouse message. Presses get a reason; moves and
        // releases give -1.
        return p->lparam == WM_LBUTTONDOWN   ? AX_CR_LBUTTON_PRESS
               : p->lparam == WM_RBUTTONDOWN ? AX_CR_RBUTTON_PRESS
               : p->lparam == WM_MBUTTONDOWN ? AX_CR_MBUTTON_PRESS
                                             : -1;
    default: return AX_CR_NONE;
    }
}

unsigned long axKeySymOfVirtualKey(UINT vk)
{
    // Digits, letters and the numeric keypad share the value 0x20, so the key symbol does not tell
    // them apart.
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A) || (vk >= 0x60 && vk <= 0x6F)) return 0x20;
    // Function keys are consecutive on both sides: F5 gives 0xFFBE + 4 = 0xFFC2.
    if (vk >= VK_F1 && vk <= VK_F24) return 0xFFBE + (vk - VK_F1);
    switch (vk) {
    case VK_SPACE: return 0x20;
    case VK_CANCEL: return 0xFF69;
    case VK_BACK: return 0xFF08;
    case VK_TAB: return 0xFF09;
    case VK_CLEAR: return 0xFF0B;
    case VK_RETURN: return 0xFF0D;
    case VK_SHIFT: return 0xFFE1;
    case VK_CONTROL: return 0xFFE3;
    case VK_MENU: return 0xFFE9;
    case VK_PAUSE: return 0xFF13;
    case VK_CAPITAL: return 0xFFE5;
    case VK_ESCAPE: return 0xFF1B;
    case VK_PRIOR: return 0xFF55;
    case VK_NEXT: return 0xFF56;
    case VK_END: return 0xFF57;
    case VK_HOME: return 0xFF50;
    case VK_LEFT: return 0xFF51;
    case VK_UP: return 0xFF52;
    case VK_RIGHT: return 0xFF53;
    case VK_DOWN: return 0xFF54;
    case VK_SELECT: return 0xFF60;
    case VK_PRINT: return 0xFF61;
    case VK_EXECUTE: return 0xFF62;
    case VK_INSERT: return 0xFF63;
    case VK_DELETE: return 0xFFFF;
    case VK_HELP: return 0xFF6A;
    case VK_NUMLOCK: return 0xFF7F;
    case VK_SCROLL: return 0xFF14;
    default: return 0xFF00;
    }
}

// Writes keysym and returns 1 for key and character messages only. A character gives 0x20 whatever
// it is; its text comes from axPrimitiveGetCallbackStringArch.
int axPrimitiveGetCallbackKeySymArch(AxComponent *component, unsigned long *keysym)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!p || !keysym) return 0;
    switch (p->message) {
    case WM_KEYDOWN:
    case WM_KEYUP: *keysym = axKeySymOfVirtualKey(UINT(p->wparam)); return 1;
    case WM_CHAR:
    case WM_IME_CHAR: *keysym = 0x20; return 1;
    default: return 0;
    }
}

// Either pointer may be null, but not both. Mouse messages give coordinates relative to the
// window's client area, the tray icon gives screen coordinates.
int axPrimitiveGetCallbackMousePositionArch(AxComponent *component, int *x, int *y)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!p || (!x && !y)) return 0;
    switch (p->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // The macro extracts signed values, which matters when the pointer is left of or above the
        // window: 0xFFFF is -1.
        if (x) *x = GET_X_LPARAM(p->lparam);
        if (y) *y = GET_Y_LPARAM(p->lparam);
        return 1;
    case AX_TASK_TRAY_MESSAGE: {
        // lparam holds the mouse message here, not a position, so the cursor is asked instead.
        POINT point{0, 0};
        GetCursorPos(&point);
        if (x) *x = point.x;
        if (y) *y = point.y;
        return 1;
    }
    default: return 0;
    }
}

// Returns the number of bytes copied, without the terminator, or -1 if there is no typed text or
// no room for a result.
int axPrimitiveGetCallbackStringArch(AxComponent *component, char *buffer, int size, int *cut)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!p || !buffer || size <= 0 || (p->message != WM_CHAR && p->message != WM_IME_CHAR)) return -1;
    // The native layer hands typed text over as UTF-8: WM_CHAR carries one
    // byte of it at a time, WM_IME_CHAR a whole character of up to four.
    char text[5] = {};
    int length = 0;
    if (p->message == WM_IME_CHAR) {
        uint32_t packed = uint32_t(p->wparam);
        // Takes the bytes from the highest down and skips leading zeros: 0x00E38182 gives E3 81 82
        // and a length of 3.
        for (int shift = 24; shift >= 0; shift -= 8)
            if (char byte = char((packed >> shift) & 0xFF); byte || length) text[length++] = byte;
    } else {
        text[length++] = char(p->wparam & 0xFF);
    }
    // One byte is kept for the terminator: three bytes into a buffer of size 3 copy 2 and set cut.
    // The limit counts bytes, so it can fall inside a character.
    int copy = length < size ? length : size - 1;
    memcpy(buffer, text, size_t(copy));
    buffer[copy] = '\0';
    if (cut) *cut = copy < length ? 1 : 0;
    return copy;
}

int axPrimitiveGetCallbackWheelDeltaArch(AxComponent *component, int *horizontal, int *vertical)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!p || (p->message != WM_MOUSEWHEEL && p->message != WM_MOUSEHWHEEL)) return 0;
    // Whole notches, rounded toward zero: 240 gives 2, while -60 gives 0.
    int d = GET_WHEEL_DELTA_WPARAM(p->wparam) / WHEEL_DELTA;
    bool s = shiftHeld();
    bool canvas = axIsCanvas(component);
    // The parameter reverses what Shift does, so on such a canvas the plain wheel moves
    // horizontally and Shift makes it vertical.
    if (canvas && axGetIntParam(component, "bWheelTargetHorizontal", 0) == 1) s = !s;
    bool h_wheel = p->message == WM_MOUSEHWHEEL;
    // One of the two results is 0. With d = 1 the vertical wheel and s set give h = -1 and v = 0;
    // the horizontal wheel without s gives h = 1, and with s gives v = 1.
    int h = h_wheel && !s ? d : (!h_wheel && s ? -d : 0);
    // Applied after the axis is chosen, so it flips horizontal movement from either wheel and
    // leaves v alone.
    if (canvas && axGetIntParam(component, "bScrollLeftByWheelDown", 0) == 1) h = -h;
    int v = (!h_wheel && !s) || (h_wheel && s) ? d : 0;
    if (horizontal) *horizontal = h;
    if (vertical) *vertical = v;
    return 1;
}

// For a component that is no canvas it returns 0 and leaves both outputs unwritten.
int axGetCallbackWheelDelta(AxComponent *component, int *horizontal, int *vertical)
{
    if (!axIsCanvas(component)) return 0;
    return axPrimitiveGetCallbackWheelDeltaArch(component, horizontal, vertical);
}
