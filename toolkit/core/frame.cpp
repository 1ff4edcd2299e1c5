// Frames: the top-level windows of components, their window management,
// modal popups, closing with prompts, dropped files and timers.
#include "toolkit/core/frame.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/layout.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/primitive_win.h"
#include "toolkit/win/scrolled_body_win.h"

namespace {

// Creates top-level windows for frame components, shows and hides them, runs modal loops, asks
// before closing or quitting, and dispatches per-frame timers. The class record near the middle
// ties the static functions to the component system, while the public functions first look up the
// frame that holds the given component. Modal state lives in one stack, g_modal: popping up a
// modal frame pushes an entry, and popdown, destruction or the end of the loop removes it and
// recomputes which windows are enabled. Callbacks may destroy a frame at nearly any point, so code
// that calls out checks a serial number or a window handle afterwards instead of trusting its
// pointer. Prompts go through g_question, which has to be installed before a question can reach
// the user.
#define FP(field) uint32_t(offsetof(AxFrame, frame) + offsetof(AxFramePart, field))
// Both macros measure from the start of AxFrame, so one table can reach the frame's own fields as
// well as the component fields that precede them in the same object.
#define CP(field) uint32_t(offsetof(AxFrame, component) + offsetof(AxComponentPart, field))
const uint32_t C = AX_PARAM_CREATE, L = AX_PARAM_SET, R = AX_PARAM_GET;

// The flags decide when a parameter may be used: entries without L cannot be changed after
// creation, and the initial position has neither L nor R because it only seeds component.x and
// component.y for frameCreate. The nullptr defaults belong to fields that framePartInit sets
// itself.
const AxParamRec kFrameParams[] = {
    {"SIconName", C | L | R, FP(icon_name), ""},
    {"STaskTrayIcon", C | L | R, FP(tray_icon), ""},
    {"STaskTrayTip", C | L | R, FP(tray_tip_text), ""},
    {"eWindowType", C | R, FP(window_type), "0"},
    {"ePopupStyle", C | R, FP(popup_style), "0"},
    {"eCloseStyle", C | L | R, FP(close_style), nullptr},
    {"bResizable", C | R, FP(resizable), "1"},
    {"bIconfiable", C | R, FP(iconifiable), "1"},
    {"bSimplifiable", C | R, FP(simplifiable), "0"},
    {"bTaskTrayVisible", C | R, FP(tray_visible), "0"},
    {"bHelpButtonVisible", C | R, FP(help_button_visible), "0"},
    {"bInternalWindow", C | R, FP(internal_window), "0"},
    {"PParentWindow", C | R, FP(parent_window), nullptr},
    {"PSystemWindow", C | R, FP(system_window), nullptr},
    {"iInitialX", C, CP(x), "0"},
    {"iInitialY", C, CP(y), "0"},
    {"bTopMost", C | L | R, FP(top_most), "0"},
    {"eDialogBoxButtonType", C | R, FP(dialog_box_button_type), "-1"},
};
#undef FP
#undef CP

// Frames whose modal loop runs, innermost last, each with the serial it had
// when its loop started. GUI thread.
struct ModalEntry {
    AxComponent *frame;
    // Guards against a new component that happens to get the address of a destroyed one: the
    // pointer would match, the serial would not.
    uint64_t serial;
};
std::vector<ModalEntry> g_modal;
// Negative means that no frame has been cascaded yet, which makes the first call of
// cascadePosition start at the base position.
POINT g_cascade = {-1, -1}; // GUI thread
AxQuestionFunc g_question;

// A modal loop waiting for its next message must see its frame go.
void wakeModalLoop(void) { PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0); }

bool isLive(const ModalEntry &e) { return axIsComponentAlive(e.frame, e.serial) != 0; }

void applyModalState(void);
void releaseFramesOwnedBy(HWND owner);

// Sets the fields that must hold a known value before creation. The menu, bar and button pointers
// start null, and the timer list starts empty, which axSetTimer relies on to give out id 1 first.
void framePartInit(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    AxComponentPart *c = AX_COMPONENT(object);
    AxFramePart *f = AX_FRAME(object);
    c->visible = 0;
    c->orientation = 1;
    c->margin_width = c->margin_height = c->spacing = 7;
    f->tray_icon_added = 0;
    f->tray_tip[0] = '\0';
    f->drop_files_func = nullptr;
    f->drop_files_data = nullptr;
    f->hand_off_ready_func = nullptr;
    f->hand_off_ready_data = nullptr;
    f->property_set = 0;
    f->tool_bar = f->status_bar = f->popup_menu = f->menu_bar = nullptr;
    f->default_button = f->cancel_button = nullptr;
    f->parent_window = nullptr;
    f->top_level = axGetTopLevel();
    f->system_window = nullptr;
    f->first_timer = f->last_timer = nullptr;
    // The starting close style depends on the component, so it cannot be a fixed default in the
    // table: 2 for a main frame, 0 for the others.
    f->close_style = axIsMainFrame(component) ? 2 : 0;
}

// Releases the whole timer list and leaves it empty, so that a second call, from framePartFree
// after frameDestroy, finds nothing to free. A null hwnd skips KillTimer, as the native timers
// need a window to be named by.
void freeTimers(AxFramePart *f, HWND hwnd)
{
    for (AxFrameTimer *t = f->first_timer; t;) {
        AxFrameTimer *next = t->next;
        if (hwnd) KillTimer(hwnd, t->id);
        axFree(t);
        t = next;
    }
    f->first_timer = f->last_timer = nullptr;
}

// Last stop for a frame's memory. Its modal entries are matched by address alone because the
// component is going away now; leaving one behind would keep the other windows disabled for a
// frame that no longer exists. The wake-up lets a waiting runModal notice the change.
void framePartFree(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    freeTimers(AX_FRAME(object), axGetWindowHandleWin(component));
    auto gone = std::remove_if(g_modal.begin(), g_modal.end(),
                               [&](const ModalEntry &e) { return e.frame == component; });
    if (gone != g_modal.end()) {
        g_modal.erase(gone, g_modal.end());
        applyModalState();
        wakeModalLoop();
    }
}

// Picks the first non-empty text from title, icon name and object name, and ends with an empty
// string rather than null, so the result can go straight to CreateWindowExA.
const char *frameTitle(AxComponent *component)
{
    const char *title = component->component.title;
    if (title && title[0]) return title;
    const char *icon = AX_FRAME(component)->icon_name;
    if (icon && icon[0]) return icon;
    return component->object.name ? component->object.name : "";
}

// Places a frame without a position a step right of and below the previous one. 0,0 counts as no
// position, so a frame explicitly put there is cascaded too.
void cascadePosition(AxComponent *component)
{
    AxComponentPart *c = &component->component;
    if (c->x != 0 || c->y != 0) return;
    RECT desk;
    GetClientRect(GetDesktopWindow(), &desk);
    // Starts over once either coordinate passes a third of the desktop. With a scale of 1 and a
    // 1920x1080 desktop the positions run 30,40 then 45,65 and so on up to 225,365; 365 exceeds
    // 360, so the next frame is back at 30,40.
    if (g_cascade.x < 0 || g_cascade.y < 0 || g_cascade.x > desk.right / 3 || g_cascade.y > desk.bottom / 3)
        g_cascade = POINT{axScaleWidthByDPI(30), axScaleHeightByDPI(40)};
    else
        g_cascade = POINT{g_cascade.x + axScaleWidthByDPI(15), g_cascade.y + axScaleHeightByDPI(25)};
    c->x = g_cascade.x;
    c->y = g_cascade.y;
}

// Builds the native window from the parameters but does not show it; axPopupWindow does that.
// Returns 0 if the window cannot be made, and the handle is stored only on success.
int frameCreate(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    AxComponentPart *c = &component->component;
    AxFramePart *f = AX_FRAME(component);
    AxTopLevel *top = axGetTopLevel();
    // Scaling comes before the sizes are read, so the width and height below are already in scaled
    // units; the fallbacks of 120 and 90 are scaled on their own.
    if (!c->disable_initial_scaling) axScaleComponentGeometryWin(component);
    int width = c->width > 0 ? c->width : axScaleWidthByDPI(120);
    int height = c->height > 0 ? c->height : axScaleHeightByDPI(90);
    DWORD style, ex_style;
    HWND parent = nullptr;
    // A frame hosted in a foreign window takes that window as its parent and skips the styles, the
    // topmost flag and the cascading of ordinary frames.
    if (f->system_window) {
        style = 0x46000000u;
        ex_style = WS_EX_CONTROLPARENT;
        parent = f->system_window;
        if (top) top->arch.hosted = 1;
        axDebug(50, "frameCreate", "using system_window: dwstyle = %lx\n", static_cast<unsigned long>(style));
    } else {
        if (axIsMainFrame(component) && top) top->arch.main_frame_exists = 1;
        if (f->window_type == 2 || f->window_type == 3) {
            style = WS_POPUP | WS_CLIPCHILDREN;
            ex_style = WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW;
        } else {
            style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
            if (f->iconifiable == 1) style |= WS_MINIMIZEBOX;
            if (f->resizable == 1) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
            ex_style = WS_EX_CONTROLPARENT;
            // The native layer does not show the help button together with minimize or maximize
            // boxes, so it is added only when the frame is neither resizable nor iconifiable.
            if (f->resizable != 1 && f->iconifiable != 1 && f->help_button_visible == 1)
                ex_style |= WS_EX_CONTEXTHELP;
        }
        if (f->top_most == 1) ex_style |= WS_EX_TOPMOST;
    }
    // Type 3 covers the whole primary screen. It overrides the requested position and size and
    // records the result as the current size, since the values from the parameters no longer
    // apply.
    if (f->window_type == 3) {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        c->x = c->y = 0;
        c->current_width = width;
        c->current_height = height;
    } else if (!f->system_window) {
        cascadePosition(component);
    }
    HWND hwnd = CreateWindowExA(ex_style, "axWindow", frameTitle(component), style, c->x, c->y, width, height,
                                parent, nullptr, top ? top->arch.instance : nullptr, nullptr);
    if (!hwnd) return 0;
    AX_PRIMITIVE(component)->hwnd = hwnd;
    AX_PRIMITIVE(component)->dark_mode_state = top ? top->arch.dark_mode_state : 0;
    if (f->window_type == 3)
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else if (AX_PRIMITIVE(component)->dark_mode_state == 1)
        axSetWindowTitleDarkModeWin(hwnd, 1);
    // Marks the window with a property named after the program's unique id, holding the process
    // id. property_set remembers that frameDestroy has to take it off again.
    if (top && top->top.unique_id && top->top.unique_id[0]) {
        SetPropA(hwnd, top->top.unique_id, reinterpret_cast<HANDLE>(intptr_t(getpid())));
        f->property_set = 1;
    }
    if (c->callback_func) axAddCallback(component, AX_CLOSE_CALLBACK, c->callback_func, c->callback_data);
    return 1;
}

// Brings the native window in line with changed parameters by comparing them with the saved copy.
// Without a window there is nothing to update, because frameCreate will read the new values
// itself.
int frameSetParams(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    const AxFrame *old = static_cast<const AxFrame *>(axGetSavedObject(object));
    AxFramePart *f = AX_FRAME(component);
    HWND hwnd = axGetWindowHandleWin(component);
    if (!hwnd) return 1;
    if (old && old->frame.top_most != f->top_most && !f->system_window)
        SetWindowPos(hwnd, f->top_most ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const char *title = component->component.title;
    // Strings are compared by address, not by text: a different pointer is taken as a new value.
    if (old && title && title != old->component.title && title[0])
        SetWindowTextA(hwnd, title);
    else if (old && f->icon_name && f->icon_name != old->frame.icon_name && f->icon_name[0])
        SetWindowTextA(hwnd, f->icon_name);
    return 1;
}

// Undoes what frameCreate and the public functions attached to the window, then lets the Primitive
// class destroy it. The handle must still be valid for these steps, so the superclass call comes
// last.
int frameDestroy(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    AxFramePart *f = AX_FRAME(component);
    HWND hwnd = axGetWindowHandleWin(component);
    AxTopLevel *top = f->top_level;
    // The remembered top level is compared with the current one before its fields are read, so a
    // record that has since been replaced is not dereferenced.
    if (f->property_set && hwnd && top == axGetTopLevel() && top && top->top.unique_id)
        RemovePropA(hwnd, top->top.unique_id);
    f->property_set = 0;
    freeTimers(f, hwnd);
    releaseFramesOwnedBy(hwnd);
    return axPrimitiveClassRec.destroy(object);
}

// Enables every window of the list by its own sensitivity, then disables
// the others again for the innermost live modal frame.
void applyModalState(void)
{
    while (!g_modal.empty() && !isLive(g_modal.back())) g_modal.pop_back();
    AxComponentList *list = axGetComponentList();
    if (!list) return;
    AxComponent *modal = g_modal.empty() ? nullptr : g_modal.back().frame;
    for (AxComponent *w = list->first_window; w; w = w->component.next_sibling) {
        HWND hwnd = axGetWindowHandleWin(w);
        if (!hwnd) continue;
        // While a modal frame is up, sensitivity is ignored: the modal frame is enabled and the
        // other windows are not. Their own sensitivity counts again when the stack is empty.
        bool enable = modal ? w == modal : axIsSensitive(w) != 0;
        EnableWindow(hwnd, enable ? TRUE : FALSE);
    }
}

// A dialog stays above the window that was active when it came up, so that
// a click on that window cannot bury it on a desktop; the tie lasts while
// the dialog is up. Plain frames stand on their own.
bool standsOverActiveWindow(const AxFramePart *f)
{
    if (f->system_window) return false;
    // Popup styles 1 and 2 are the ones axPopupWindow runs modally; window type 1 gets the same
    // tie without a loop of its own.
    return f->popup_style == 1 || f->popup_style == 2 || f->window_type == 1;
}

// A window or dialog larger than the largest window that shows whole is
// made that large, its contents laid out again inside (a dialog's button
// row at its foot stays on the screen; its body keeps its size and
// scrolls), and moved where all of it shows.
void fitOnScreen(AxComponent *frame, HWND hwnd)
{
    const int type = AX_FRAME(frame)->window_type;
    // Window types 2 and 3 and hosted frames keep their geometry.
    if ((type != 0 && type != 1) || AX_FRAME(frame)->system_window) return;
    const int room_width = GetSystemMetrics(SM_CXFULLSCREEN);
    const int room_height = GetSystemMetrics(SM_CYFULLSCREEN);
    RECT area{}, r{};
    // If the work area cannot be read, the zeroed rectangle makes the clamping below start from
    // 0,0.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) area = RECT{};
    if (room_width <= 0 || room_height <= 0 || !GetWindowRect(hwnd, &r)) return;
    // Example: with room for 1920x1017, a window of 800x1200 becomes 800x1017. If a child scrolls
    // its contents and the vertical bar is 17 wide, the width grows to 817, so the bar does not
    // take space from the contents and force a second bar.
    int width = std::min(int(r.right - r.left), room_width);
    int height = std::min(int(r.bottom - r.top), room_height);
    if (width < r.right - r.left || height < r.bottom - r.top) {
        bool scrolls = false;
        for (AxComponent *k = axGetChild(frame); k; k = axGetNextSibling(k))
            if (axScrollsContents(k)) {
                // Has to come before MoveWindow, whose size change lays the contents out again in
                // the smaller window.
                axKeepContentSize(k);
                scrolls = true;
            }
        // Room for the bar of the one axis that scrolls, where the screen has it.
        if (scrolls && height < r.bottom - r.top && width == r.right - r.left)
            width = std::min(width + GetSystemMetrics(SM_CXVSCROLL), room_width);
        else if (scrolls && width < r.right - r.left && height == r.bottom - r.top)
            height = std::min(height + GetSystemMetrics(SM_CYHSCROLL), room_height);
    }
    // The upper bound cannot fall below the lower one, as std::clamp requires, because width and
    // height were limited to the room first. With room 1920 from left 0 and width 800, a left edge
    // of 1500 moves to 1120.
    const int x = std::clamp(int(r.left), int(area.left), int(area.left) + room_width - width);
    const int y = std::clamp(int(r.top), int(area.top), int(area.top) + room_height - height);
    if (width == r.right - r.left && height == r.bottom - r.top && x == r.left && y == r.top) return;
    MoveWindow(hwnd, x, y, width, height, TRUE);
}

void standOverActiveWindow(HWND hwnd)
{
    // Must run before the dialog is shown, since showing it can make it the active window. The
    // root is used because an owner has to be a top-level window, and a window must not become its
    // own owner.
    HWND active = GetActiveWindow();
    HWND root = active ? GetAncestor(active, GA_ROOT) : nullptr;
    if (root && root != hwnd) SetWindowLongPtrA(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(root));
}

// The native layer destroys owned windows with their owner; a dialog tied
// to a frame that goes is let go first, since the toolkit keeps it and may
// show it again (its loop may even still run).
void releaseFramesOwnedBy(HWND owner)
{
    // A null owner is turned away here; otherwise every window without an owner would match the
    // comparison below.
    AxComponentList *list = owner ? axGetComponentList() : nullptr;
    if (!list) return;
    for (AxComponent *w = list->first_window; w; w = w->component.next_sibling) {
        HWND hwnd = axGetWindowHandleWin(w);
        if (hwnd && hwnd != owner && GetWindow(hwnd, GW_OWNER) == owner)
            SetWindowLongPtrA(hwnd, GWLP_HWNDPARENT, 0);
    }
}

// Runs a nested event loop until the frame's window is hidden or destroyed. Loops may nest: a
// dialog opened from a callback pushes its own entry on top, and when it ends, the frame beneath
// becomes the enabled one again.
void runModal(AxComponent *frame)
{
    HWND hwnd = axGetWindowHandleWin(frame);
    g_modal.push_back(ModalEntry{frame, axGetComponentSerial(frame)});
    applyModalState();
    AxTopLevel *top = axGetTopLevel();
    // The loop reads the frame's handle, never the frame: a callback may
    // destroy the frame while the loop runs.
    while (top && IsWindow(hwnd) && IsWindowVisible(hwnd)) {
        // A zero result ends the loop even though the window may still be visible.
        if (!axProcessEvent(top)) break;
        // Fetched anew on each round, since an event may have changed or removed the top level.
        top = axGetTopLevel();
    }
    // Finding no entry is normal: popdown and framePartFree remove it themselves. An entry is
    // still here when the loop ended another way, for example through axProcessEvent answering 0.
    auto it = std::find_if(g_modal.begin(), g_modal.end(),
                           [&](const ModalEntry &e) { return e.frame == frame && isLive(e); });
    if (it != g_modal.end()) g_modal.erase(it);
    applyModalState();
    if (IsWindow(hwnd)) SetWindowLongPtrA(hwnd, GWLP_HWNDPARENT, 0);
}

// Finds the window a component sits in and returns it only if it is a frame, so the public
// functions accept any child. The result may be null.
AxComponent *frameOf(AxComponent *component)
{
    AxComponent *w = axGetWindow(component);
    return axIsFrame(w) ? w : nullptr;
}

// Wraps the position into the desktop's client area instead of clipping it. On a 1920 wide desktop
// x = 2000 becomes 80, and x = -100 becomes 1820; the added w is needed because % keeps the sign
// of a negative operand. A desktop size of 0 is replaced by 1 to avoid dividing by zero.
void setFramePosition(AxComponent *frame, int x, int y)
{
    RECT desk;
    GetClientRect(GetDesktopWindow(), &desk);
    int w = desk.right > 0 ? desk.right : 1, h = desk.bottom > 0 ? desk.bottom : 1;
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
    HWND hwnd = axGetWindowHandleWin(frame);
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Asks through the installed message box. Without one, the answer that
// loses nothing is taken: quitting and closing go on, an existing file is
// not overwritten, changes are saved.
int ask(AxComponent *parent, const char *title_key, const char *message_key, const char *argument,
        int fallback = 1)
{
    if (!g_question) {
        axDebug(10, "ask", "no message box available: %s answered %d\n", message_key, fallback);
        return fallback;
    }
    return g_question(parent, title_key, message_key, argument);
}

} // namespace

// The part functions manage the record in memory, create and destroy the native window.
// object_size has to cover the complete AxFrame, because the parameter offsets reach into its last
// part.
AxClassRec axFrameClassRec = {
    .name = "Frame",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxFrame)),
    .param_count = int32_t(sizeof(kFrameParams) / sizeof(kFrameParams[0])),
    .params = kFrameParams,
    .part_init = framePartInit,
    .part_free = framePartFree,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = frameCreate,
    .destroy = frameDestroy,
    .set_params = frameSetParams,
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 1,
    .container_flag = 1,
    .methods = {},
};
AxClassRec *axFrameClass = &axFrameClassRec;

void axSetQuestionFunc(AxQuestionFunc function) { g_question = function; }

// Frames have no parent component. The top level must exist first, since framePartInit stores it
// in the new frame.
AxComponent *axCreateFrameArg(const char *name, const AxArg *args, int count)
{
    if (!axGetTopLevel()) axError(1, "axInitialize should be called.\n");
    return axCreateComponentArg(axFrameClass, "Frame", name, nullptr, args, count);
}

AxComponent *axCreateFrame(const char *name, ...)
{
    std::vector<AxArg> args;
    va_list list;
    va_start(list, name);
    axGatherSetArgs(&list, &args);
    va_end(list);
    return axCreateFrameArg(name, args.data(), int(args.size()));
}

// Uses the same class record as axCreateFrame; what differs is the class name string handed to the
// component.
AxComponent *axCreateMainFrame(const char *name, ...)
{
    if (!axGetTopLevel()) axError(1, "axInitialize should be called.\n");
    std::vector<AxArg> args;
    va_list list;
    va_start(list, name);
    axGatherSetArgs(&list, &args);
    va_end(list);
    return axCreateComponentArg(axFrameClass, "MainFrame", name, nullptr, args.data(), int(args.size()));
}

AxFramePart *axFramePartOf(AxComponent *component)
{
    return axIsFrame(component) ? AX_FRAME(component) : nullptr;
}

AxTopLevel *axGetToplevel(AxComponent *component)
{
    AxComponent *frame = frameOf(component);
    return frame ? AX_FRAME(frame)->top_level : nullptr;
}

// Shows the frame, sizing it on the first call only. For popup styles 1 and 2 the call does not
// return until the modal loop has ended; the frame may be destroyed by then, so nothing after
// runModal touches it.
int axPopupWindow(AxComponent *component)
{
    AxComponent *frame = frameOf(component);
    if (!axIsCreated(frame)) return 0;
    AxFramePart *f = AX_FRAME(frame);
    AxPrimitiveArch *p = AX_PRIMITIVE(frame);
    frame->component.visible = 1;
    HWND hwnd = p->hwnd;
    bool modal = f->popup_style == 1 || f->popup_style == 2;
    if (standsOverActiveWindow(f)) standOverActiveWindow(hwnd);
    if (p->shown_once) {
        // Later calls restore a minimized window and bring it forward; for a hosted frame this is
        // done to the hosting window.
        HWND shown = f->system_window ? f->system_window : hwnd;
        ShowWindow(shown, SW_RESTORE);
        SetForegroundWindow(shown);
    } else {
        // The menu goes on before the layout because a menu bar takes height away from the client
        // area.
        if (f->menu_bar && AX_PRIMITIVE(f->menu_bar)->menu) SetMenu(hwnd, AX_PRIMITIVE(f->menu_bar)->menu);
        AxTopLevel *top = axGetTopLevel();
        int command = top && top->arch.show_command > 0 ? top->arch.show_command : SW_SHOWNORMAL;
        // The first layout sizes the window, as the first WM_SIZE of a shown
        // window would.
        if (frame->component.current_width < 0 || f->window_type == 2 || f->window_type == 3 ||
            f->system_window)
            axAdjustComponentSize(frame);
        // Done after the layout, when the window has its real size, and before showing, so the
        // user does not see it jump.
        fitOnScreen(frame, hwnd);
        ShowWindow(hwnd, f->system_window ? SW_SHOWNORMAL : command);
        p->shown_once = 1;
    }
    UpdateWindow(hwnd);
    // The result is not looked at, so a refused tray icon does not stop the popup.
    if (f->tray_visible == 1 && !f->tray_icon_added) axSetTaskTrayIconVisible(frame, 1);
    if (modal) runModal(frame);
    return 1;
}

int axMapWindow(AxComponent *component) { return axPopupWindow(component); }

// Hides the frame and ends its modal state. An already hidden frame counts as success. The loop in
// runModal stops because the window is no longer visible.
int axPopdownWindow(AxComponent *component)
{
    if (!axIsCreated(component)) return 0;
    AxComponent *frame = frameOf(component);
    if (!axIsCreated(frame) || !frame->component.visible) {
        axDebug(80, "axPopdownWindow", "popdown unnecessary\n");
        return 1;
    }
    // Only this frame's own modal state ends; another frame's stays.
    auto it =
        std::find_if(g_modal.begin(), g_modal.end(), [&](const ModalEntry &e) { return e.frame == frame; });
    if (it != g_modal.end()) {
        // The other windows are enabled before this one is hidden. With them still disabled, the
        // native layer would have none of them to activate and could bring another program to the
        // front.
        g_modal.erase(it);
        applyModalState();
        wakeModalLoop();
    }
    AxFramePart *f = AX_FRAME(frame);
    HWND hwnd = axGetWindowHandleWin(frame);
    ShowWindow(f->system_window ? f->system_window : hwnd, SW_HIDE);
    if (standsOverActiveWindow(f)) SetWindowLongPtrA(hwnd, GWLP_HWNDPARENT, 0);
    frame->component.visible = 0;
    return 1;
}

// Also writes the position back to component.x and component.y, so the stored values follow a
// window that the user has moved. Either output pointer may be null.
int axGetWindowPosition(AxComponent *component, int *x, int *y)
{
    AxComponent *frame = frameOf(component);
    RECT r;
    if (!axIsCreated(frame) || !axIsVisible(frame) || !GetWindowRect(axGetWindowHandleWin(frame), &r))
        return 0;
    frame->component.x = r.left;
    frame->component.y = r.top;
    if (x) *x = r.left;
    if (y) *y = r.top;
    return 1;
}

// Takes the frame itself, not a child, and refuses type 3, which fills the screen. The stored
// values are the ones given; the wrapping in setFramePosition affects just the window.
int axSetWindowPosition(AxComponent *component, int x, int y)
{
    if (!axIsFrame(component) || !axIsCreated(component) || AX_FRAME(component)->window_type == 3) return 0;
    component->component.x = x;
    component->component.y = y;
    if (axIsVisible(component)) {
        AX_FRAME(component)->position_set = 1;
        setFramePosition(component, x, y);
    }
    return 1;
}

// Builds a bit mask: 1 Shift, 2 Caps Lock, 4 Control, 8 Alt. The high bit of GetKeyState tells
// that a key is down, the low bit that it is toggled on, which is what matters for Caps Lock.
// Shift and Control held with Caps Lock on give 1 + 2 + 4 = 7.
int axGetKeyModifierState(AxComponent *component, unsigned short *state)
{
    AxComponent *frame = frameOf(component);
    if (!state || !axIsCreated(frame) || !axIsVisible(frame)) return 0;
    unsigned short s = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) s |= 1;
    if (GetKeyState(VK_CAPITAL) & 1) s |= 2;
    if (GetKeyState(VK_CONTROL) & 0x8000) s |= 4;
    if (GetKeyState(VK_MENU) & 0x8000) s |= 8;
    *state = s;
    return 1;
}

// Answers 1 without asking unless exit_prompt is 1, so a result of 0 means that the user declined.
int axQuitPrompt(void)
{
    AxTopLevel *top = axGetTopLevel();
    if (!top || top->top.exit_prompt != 1) return 1;
    return ask(nullptr, "AX_QUIT_QUESTION_TITLE", "AX_QUIT_QUESTION_MESSAGE", nullptr);
}

// Closing an ordinary frame destroys just that frame; closing the main frame or the last window
// quits the program. The two cases ask different questions, controlled by close_prompt and
// exit_prompt. 0 means that nothing was closed.
int axCloseWindowPrompt(AxComponent *component, int do_ask)
{
    if (!axIsCreated(component)) return 0;
    AxComponent *w = axGetWindow(component);
    AxTopLevel *top = axGetTopLevel();
    if (!axIsLastWindow(w) && !axIsMainFrame(w)) {
        axDebug(80, "axCloseWindowPrompt", "not last window\n");
        if (do_ask == 1 && top && top->top.close_prompt == 1 &&
            !ask(w, "AX_CLOSE_QUESTION_TITLE", "AX_CLOSE_QUESTION_MESSAGE", nullptr))
            return 0;
        axDestroyComponent(w, 1);
        return 1;
    }
    if (do_ask == 1 && !axQuitPrompt()) return 0;
    axDebug(10, "axCloseWindowPrompt", "quit program\n");
    axDestroyComponent(w, 0);
    axQuit(0);
}

int axCloseWindow(AxComponent *component)
{
    if (!axIsCreated(component)) return 0;
    // Asks only when the component is being activated at the moment, as by a button press; a call
    // from elsewhere closes without a question.
    return axCloseWindowPrompt(component, component->component.call_reason == AX_CR_ACTIVATE ? 1 : 0);
}

int axSetDropFilesCallback(AxComponent *frame, AxDropFilesFunc function, void *data)
{
    if (!axIsFrame(frame) || !function) return 0;
    if (HWND hwnd = axGetWindowHandleWin(frame)) DragAcceptFiles(hwnd, TRUE);
    AX_FRAME(frame)->drop_files_func = function;
    AX_FRAME(frame)->drop_files_data = data;
    return 1;
}

int axSetHandOffReadyCallback(AxComponent *frame, AxHandOffReadyFunc function, void *data)
{
    if (!axIsFrame(frame) || !function) return 0;
    AX_FRAME(frame)->hand_off_ready_func = function;
    AX_FRAME(frame)->hand_off_ready_data = data;
    return 1;
}

// Adds a timer to the frame's list and returns its id, or 0 on failure. The function keeps being
// called until it returns 0 or axKillTimer is used.
UINT_PTR axSetTimer(AxComponent *component, int interval, AxTimerFunc function, void *data)
{
    AxComponent *frame = frameOf(component);
    HWND hwnd = axGetWindowHandleWin(frame);
    if (!frame || !hwnd || !function) return 0;
    AxFramePart *f = AX_FRAME(frame);
    auto *timer = static_cast<AxFrameTimer *>(xaxMalloc(sizeof(AxFrameTimer)));
    // New timers go to the end with the last id plus one, so ids in the list ascend and stay
    // unique. With 1, 2, 3 in use, removing 1 gives the next timer 4, while removing 3 gives 3
    // again.
    UINT_PTR id = f->last_timer ? f->last_timer->id + 1 : 1;
    *timer = AxFrameTimer{frame, function, data, interval, id, 0, 0, f->last_timer, nullptr};
    // The timer is linked in only after this succeeds, so on failure freeing the record is enough.
    if (!SetTimer(hwnd, id, UINT(interval), nullptr)) {
        axFree(timer);
        return 0;
    }
    (f->last_timer ? f->last_timer->next : f->first_timer) = timer;
    f->last_timer = timer;
    return id;
}

// Only marks the timer. The record is unlinked by axProcessFrameTimer at the next tick, or right
// after the function returns if the timer kills itself, so a running function never loses its
// record to this call.
int axKillTimer(AxComponent *component, UINT_PTR id)
{
    AxComponent *frame = frameOf(component);
    if (!frame) return 0;
    for (AxFrameTimer *t = AX_FRAME(frame)->first_timer; t; t = t->next)
        if (t->id == id) {
            t->stop = 1;
            return 1;
        }
    return 0;
}

int axProcessFrameTimer(AxComponent *frame, UINT_PTR id)
{
    if (!axIsFrame(frame)) return 0;
    AxFramePart *f = AX_FRAME(frame);
    AxFrameTimer *timer = f->first_timer;
    while (timer && timer->id != id) timer = timer->next;
    if (!timer) return 0;
    // A tick that arrives while the function is still running, from a loop inside it, is reported
    // as handled but does not start the function again.
    if (timer->running) return 1;
    uint64_t serial = axGetComponentSerial(frame);
    if (!timer->stop) {
        timer->running = 1;
        const int again = timer->function(frame, timer->data);
        // If the function destroyed the frame, freeTimers has already freed this record, so
        // neither timer nor f may be touched any more.
        if (!axIsComponentAlive(frame, serial)) return 1;
        timer->running = 0;
        if (again == 0) timer->stop = 1;
    }
    // Reached both when the function returned 0 and when axKillTimer set the mark. The native
    // timer is killed before the record goes, and head and tail are updated when the record has no
    // neighbour on that side.
    if (timer->stop) {
        KillTimer(axGetWindowHandleWin(frame), timer->id);
        (timer->prev ? timer->prev->next : f->first_timer) = timer->next;
        (timer->next ? timer->next->prev : f->last_timer) = timer->prev;
        axFree(timer);
    }
    return 1;
}

int axRaiseWindow(AxComponent *component)
{
    HWND hwnd = axGetWindowHandleWin(frameOf(component));
    if (!hwnd) return 0;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The system may refuse to change the foreground window; the result is then 0 although the
    // window was raised in the stacking order.
    return SetForegroundWindow(hwnd);
}

int axLowerWindow(AxComponent *component)
{
    HWND hwnd = axGetWindowHandleWin(frameOf(component));
    if (!hwnd) return 0;
    return SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Drops dead entries from the top before looking, so the returned frame is alive at the time of
// the call.
AxComponent *axGetModalFrame(void)
{
    while (!g_modal.empty() && !isLive(g_modal.back())) g_modal.pop_back();
    return g_modal.empty() ? nullptr : g_modal.back().frame;
}

int axEndModalFrame(AxComponent *frame) { return axPopdownWindow(frame); }

int axQuitPromptCB(AxComponent *component, int no_ask)
{
    // A no_ask of 1 skips the question; with another value a declined prompt returns 0 and leaves
    // the program running.
    if (no_ask != 1 && !axQuitPrompt()) return 0;
    axDestroyComponent(axGetWindow(component), 0);
    axQuit(0);
}

int axCloseWindowPromptCB(AxComponent *component, void *) { return axCloseWindowPrompt(component, 1); }

int axOverwritePrompt(AxComponent *parent, const char *file_name)
{
    // The fallback 0 differs from the other prompts: without a message box the answer is no and
    // the existing file stays.
    return ask(parent, "AX_OVERWRITE_PROMPT_TITLE", "AX_OVERWRITE_PROMPT_MESSAGE", file_name, 0);
}

int axSaveChangesPrompt(AxComponent *parent, const char *file_name)
{
    return ask(parent, "AX_SAVE_CHANGES_PROMPT_TITLE", "AX_SAVE_CHANGES_PROMPT_MESSAGE", file_name);
}

int axStopDropFiles(AxComponent *frame, int flag)
{
    HWND hwnd = axIsFrame(frame) ? axGetWindowHandleWin(frame) : nullptr;
    if (!hwnd) return 0;
    // A flag of 0 changes nothing but still returns 1. The registered callback is kept in either
    // case.
    if (flag != 0) DragAcceptFiles(hwnd, FALSE);
    return 1;
}

// Fills tray_tip from the first non-empty text among the tip, the description and the title, even
// though showing the icon is then refused.
int axSetTaskTrayIconVisible(AxComponent *component, int flag)
{
    if (!axIsFrame(component) || !axIsCreated(component)) return 0;
    AxFramePart *f = AX_FRAME(component);
    // The tip as the shell's record holds it: at most 127 characters.
    const char *tip = f->tray_tip_text && f->tray_tip_text[0] ? f->tray_tip_text
                      : component->component.description && component->component.description[0]
                          ? component->component.description
                          : axGetTitle(component);
    axStrCopy(f->tray_tip, sizeof(f->tray_tip), tip);
    // This desktop offers no task-tray icons; the request reports failure
    // and bTaskTrayVisible keeps its value.
    axDebug(30, "axSetTaskTrayIconVisible", "no task tray: %s\n", flag ? "show" : "remove");
    return 0;
}
