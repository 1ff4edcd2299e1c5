// The Primitive class: component methods on native windows, callbacks by
// call type, user events and the default sizes of controls.
#include "toolkit/core/primitive.h"

#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/container.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/primitive_win.h"
#include "toolkit/win/scrolled_body_win.h"

namespace {

void primitivePartInit(AxObject *object) { axPrimitiveArchInit(AX_PRIMITIVE(object)); }

// Releases what this part owns: the callback entry array and every user-event handler node. The
// data pointers inside callback entries are left alone, and both fields end up empty so nothing
// dangles.
void primitivePartFree(AxObject *object)
{
    AxPrimitiveArch *p = AX_PRIMITIVE(object);
    axFree(p->callbacks.entries);
    p->callbacks = AxCallbackTable{};
    for (AxUserEventHandler *h = p->user_events; h;) {
        // The link is read first, because h is gone once axFree has run.
        AxUserEventHandler *next = h->next;
        axFree(h);
        h = next;
    }
    p->user_events = nullptr;
}

// Serves both the create and the set_params slot of the class, so the create_kind hook is reached
// on later parameter changes too. Only a component that is itself a MenuBar, MenuSeparator or
// Image goes to the hook; any other kind succeeds with 1 and no work done here. With no hook
// installed, those three kinds fail with 0.
int primitiveCreate(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    bool own_kind = axIsOwnKind(component, "MenuBar") || axIsOwnKind(component, "MenuSeparator") ||
                    axIsOwnKind(component, "Image");
    if (!own_kind) return 1;
    const AxPrimitiveSeams *seams = axGetPrimitiveSeams();
    if (!seams->create_kind) {
        axDebug(10, "primitiveCreate", "%s: not available\n", object->kind);
        return 0;
    }
    return seams->create_kind(component);
}

// Tears down the native side while the object's memory still exists; primitivePartFree releases
// the tables later. When the stored message is WM_DESTROY, the window is already on its way out,
// so DestroyWindow must not be called a second time.
int primitiveDestroy(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    AxPrimitiveArch *p = AX_PRIMITIVE(object);
    freeResources(component);
    // A menu item is taken out through the unmap path instead of DestroyWindow.
    if (axIsKindOf(component, "MenuItem")) {
        axPrimitiveUnmapArch(component);
    } else if (!axIsOwnKind(component, "Image") && p->hwnd && p->message != WM_DESTROY) {
        // The handle stays while the window goes, so that its WM_DESTROY
        // still finds the component and runs the destroy callbacks.
        DestroyWindow(p->hwnd);
    }
    p->hwnd = nullptr;
    p->menu = nullptr;
    // Callbacks go last: DestroyWindow sends WM_DESTROY before it returns, and the destroy
    // callbacks have to be registered at that moment.
    removeAllCallback(component);
    return 1;
}

// Classes with window_flag set are top-level windows and use the window routines; everything else
// is shown through the native Primitive routine. primitiveUnmap makes the same split, so the two
// must change together.
int primitiveMap(AxComponent *component)
{
    if (component->object.klass->window_flag) return axMapWindow(component);
    return axPrimitiveMapArch(component);
}

int primitiveUnmap(AxComponent *component)
{
    if (component->object.klass->window_flag) return axPopdownWindow(component);
    return axPrimitiveUnmapArch(component);
}

// Pixels that a visible status bar takes from a frame's client area. A component that is no frame,
// a missing or hidden bar, a bar without a window and a failing GetWindowRect all give 0, so
// callers can add or subtract the result unconditionally.
int statusBarHeight(AxComponent *window)
{
    if (!axIsFrame(window)) return 0;
    AxComponent *bar = AX_FRAME(window)->status_bar;
    if (!bar || !axIsVisible(bar)) return 0;
    RECT r;
    HWND hwnd = axGetWindowHandleWin(bar);
    return hwnd && GetWindowRect(hwnd, &r) ? r.bottom - r.top : 0;
}

// Part of the native height that does not count as the component's own: the status bar for a
// window, the top inset for a container, otherwise 0. Both size getters subtract it.
int subtraction(AxComponent *component)
{
    if (component->object.klass->window_flag) return statusBarHeight(component);
    // A tab page's window lies below the tab row that its inset stands for.
    if (axIsTabBox(axGetParent(component))) return 0;
    if (axIsKindOf(component, "Container")) return component->component.top_inset;
    return 0;
}

// Applies a size, and for controls also the stored position, to the native window. For a frame,
// width and height describe the client area without the status bar, and the position on screen
// stays. For controls, x and y are turned from layout coordinates into those of the native parent,
// one correction after another. Returns 0 while there is no created window.
int primitiveSetSize(AxComponent *component, int width, int height)
{
    HWND hwnd = axGetWindowHandleWin(component);
    if (!axIsCreated(component) || !hwnd) return 0;
    AxComponentPart *c = &component->component;
    if (axIsFrame(component)) {
        height += statusBarHeight(component);
        RECT outer, client;
        GetWindowRect(hwnd, &outer);
        GetClientRect(hwnd, &client);
        // GetClientRect always starts at 0,0, so right and bottom are the client size, and the
        // differences are the borders and caption. With an outer size of 816 by 639 and a client
        // of 800 by 600, dw is 16 and dh 39; a request for 400 by 300 with a 20 pixel status bar
        // becomes 416 by 359.
        int dw = (outer.right - outer.left) - client.right;
        int dh = (outer.bottom - outer.top) - client.bottom;
        MoveWindow(hwnd, outer.left, outer.top, width + dw, height + dh, TRUE);
    } else {
        int x = c->x, y = c->y;
        if (axIsOwnKind(component, "Label")) {
            // Moving the top down and shortening by the same amount lowers the label's text area
            // but keeps its bottom edge in place.
            int shift = axScaleHeightByDPI(4);
            y += shift;
            height -= shift;
        }
        // A combo box keeps the outer height its window has now; the requested height is ignored.
        if (axIsKindOf(component, "ComboBox")) {
            RECT r;
            GetWindowRect(hwnd, &r);
            height = r.bottom - r.top;
        }
        // A titled box reaches up over its title; its children stay below
        // it; a tab page's window is a sibling of the tab control.
        y -= axContainerTitleHeight(component);
        // Growing by the title height just taken from y keeps the bottom edge: with a title of 16,
        // y 40 and height 100 become 24 and 116, and both end at 140.
        height += axContainerTitleHeight(component);
        if (AxComponent *parent = axGetParent(component)) {
            y += axContainerTitleHeight(parent);
            // Because the page's window is not inside the tab control, the control's own position
            // has to be added.
            if (axIsTabBox(parent)) {
                x += parent->component.x;
                y += parent->component.y;
            }
        }
        // Layout positions ignore scrolling, so the current offset is taken off last, once all
        // other shifts are in.
        const POINT scrolled = axScrollOffsetOf(component);
        x -= scrolled.x;
        y -= scrolled.y;
        // Toolbars and their items are moved without a repaint, and the invalidation below leaves
        // them out as well.
        bool quiet = axIsToolBar(component) || axIsKindOf(component, "ToolItem");
        MoveWindow(hwnd, x, y, width, height, quiet ? FALSE : TRUE);
    }
    AxComponent *window = axGetWindow(component);
    AxPrimitiveArch *w = axPrimitiveArchOf(window);
    // A repaint is requested only after the enclosing window has been shown once; before that
    // there is nothing on screen to refresh. Frames are left out too.
    if (axIsVisible(component) && w && w->shown_once && !axIsToolBar(component) &&
        !axIsKindOf(component, "ToolItem") && !axIsFrame(component))
        InvalidateRect(hwnd, nullptr, TRUE);
    return 1;
}

int primitiveGetSize(AxComponent *component, int *width, int *height)
{
    HWND hwnd = axGetWindowHandleWin(component);
    RECT r;
    if (!axIsCreated(component) || !hwnd || !GetWindowRect(hwnd, &r)) return 0;
    // A combo box reports a fixed height of 18 whatever its window measures, so its native height
    // does not feed back into the layout.
    int h = axIsKindOf(component, "ComboBox") ? 18 : r.bottom - r.top - subtraction(component);
    if (width) *width = r.right - r.left;
    if (height) *height = h;
    return 1;
}

// Works like primitiveGetSize but from the client rectangle, so borders are excluded. Either
// output pointer may be NULL, and on failure neither is written.
int primitiveGetClientSize(AxComponent *component, int *width, int *height)
{
    HWND hwnd = axGetWindowHandleWin(component);
    RECT r;
    if (!axIsCreated(component) || !hwnd || !GetClientRect(hwnd, &r)) {
        axDebug(50, "primitiveGetClientSize", "failed: not created\n");
        return 0;
    }
    if (width) *width = r.right;
    if (height) *height = r.bottom - subtraction(component);
    return 1;
}

int primitiveSetSensitive(AxComponent *component, int flag)
{
    return axPrimitiveSetSensitiveArch(component, flag);
}

// Calls f for each native message row that call_type, a bit mask, selects and that fits the
// component's kind. One call type can match several rows; the result is that of the last row
// called, or 0 when none matched. Adding and removing both go through here, so they reach the same
// rows for the same mask.
template <typename F> int forEachRow(AxComponent *component, int call_type, F f)
{
    int result = 0;
    for (int i = 0; i < axCallTypeRowCount; i++) {
        const AxCallTypeRow &row = axCallTypeTable[i];
        if (row.message == 0 || !(row.mask & call_type)) continue;
        if (row.kind && !axIsKindOf(component, row.kind)) continue;
        result = f(row);
    }
    return result;
}

// Registers the function once per matching row, keyed by the row's message and key. A NULL
// function or an empty mask is refused before the table is walked.
int primitiveAddCallback(AxComponent *component, int propagate, int call_type, AxCallbackFunc function,
                         void *data)
{
    if (!function || call_type == 0) return 0;
    return forEachRow(component, call_type, [&](const AxCallTypeRow &row) {
        return addCallback(component, propagate, row.message, row.key, function, data);
    });
}

int primitiveRemoveCallback(AxComponent *component, int call_type, AxCallbackFunc function, void *data)
{
    return forEachRow(component, call_type, [&](const AxCallTypeRow &row) {
        return removeCallback(component, row.message, row.key, function, data, 0);
    });
}

int primitiveMousePosition(AxComponent *component, int *x, int *y)
{
    return axPrimitiveGetCallbackMousePositionArch(component, x, y);
}

int primitiveKeySym(AxComponent *component, unsigned long *keysym)
{
    return axPrimitiveGetCallbackKeySymArch(component, keysym);
}

int primitiveTypedChar(AxComponent *component, char *buffer, int size, int *cut)
{
    return axPrimitiveGetCallbackStringArch(component, buffer, size, cut);
}

// The Primitive that receives user events for a component.
AxComponent *eventTarget(AxComponent *component)
{
    // A component that is no Primitive is replaced by the one axGetComponent gives for it, and the
    // result is tested again, so callers receive either a Primitive or NULL.
    if (component && !axIsPrimitive(component)) component = axGetComponent(component);
    return axIsPrimitive(component) ? component : nullptr;
}

struct DefaultSize {
    const char *kind;
    int width;
    int height;
};

// The first row whose kind matches wins, so where a component counts as two listed kinds, the more
// specific one has to stand earlier.
const DefaultSize kDefaultSizes[] = {
    {"TextArea", 200, 200}, {"Text", 120, 18}, {"List", 120, 120},
    {"Button", 88, 19},     {"Label", 88, 20}, {"ProgressBar", 200, 15},
};

} // namespace

// The initializers must keep the field order of AxClassRec, as C++ requires for designated
// initializers. Slots left NULL are inherited from the Component class.
AxClassRec axPrimitiveClassRec = {
    .name = "Primitive",
    .superclass = &axComponentClassRec,
    .object_size = int32_t(sizeof(AxPrimitive)),
    .param_count = 0,
    .params = nullptr,
    .part_init = primitivePartInit,
    .part_free = primitivePartFree,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = primitiveCreate,
    .destroy = primitiveDestroy,
    .set_params = primitiveCreate,
    .get_params = nullptr,
    .layout_flag = 0,
    .window_flag = 0,
    .container_flag = 0,
    .methods =
        {
            .map = primitiveMap,
            .unmap = primitiveUnmap,
            .set_size = primitiveSetSize,
            .get_size = primitiveGetSize,
            .get_client_size = primitiveGetClientSize,
            .set_sensitive = primitiveSetSensitive,
            .reserved = nullptr,
            .add_callback = primitiveAddCallback,
            .remove_callback = primitiveRemoveCallback,
            .call_reason = axPrimitiveCallbackFunc,
            .mouse_position = primitiveMousePosition,
            .key_sym = primitiveKeySym,
            .typed_char = primitiveTypedChar,
        },
};
AxClassRec *axPrimitiveClass = &axPrimitiveClassRec;

// The checked way to the native record: AX_PRIMITIVE is a bare cast and is valid only once the
// component is known to be a Primitive.
AxPrimitiveArch *axPrimitiveArchOf(AxComponent *component)
{
    return axIsPrimitive(component) ? AX_PRIMITIVE(component) : nullptr;
}

HWND axGetWindowHandleWin(AxComponent *component)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    return p ? p->hwnd : nullptr;
}

// Turns the activation of a dialog's standard button into that button's own reason, going by the
// object's name: activating "_OkButton" yields AX_CR_OK. Reasons other than AX_CR_ACTIVATE, and
// buttons with other names, pass through unchanged.
int axPrimitiveCallbackFunc(AxComponent *component)
{
    int reason = axPrimitiveGetCallbackReasonArch(component);
    if (reason != AX_CR_ACTIVATE) return reason;
    static const struct {
        const char *name;
        int reason;
    } kButtons[] = {{"_OkButton", AX_CR_OK},       {"_CancelButton", AX_CR_CANCEL},
                    {"_ApplyButton", AX_CR_APPLY}, {"_HelpButton", AX_CR_HELP},
                    {"_YesButton", AX_CR_YES},     {"_NoButton", AX_CR_NO},
                    {"_RetryButton", AX_CR_RETRY}};
    for (const auto &b : kButtons)
        if (axEqString(component->object.name, b.name)) return b.reason;
    return reason;
}

// Appends to the list, so handlers run in the order they were added. A function can be registered
// once per component; a second attempt returns 0 and changes nothing.
int axAddUserEventCallback(AxComponent *component, AxUserEventFunc function)
{
    AxComponent *target = eventTarget(component);
    if (!target || !function) return 0;
    AxPrimitiveArch *p = AX_PRIMITIVE(target);
    AxUserEventHandler *last = nullptr;
    for (AxUserEventHandler *h = p->user_events; h; h = h->next) {
        if (h->function == function) return 0;
        last = h;
    }
    auto *handler = static_cast<AxUserEventHandler *>(xaxMalloc(sizeof(AxUserEventHandler)));
    *handler = AxUserEventHandler{function, last, nullptr};
    if (last)
        last->next = handler;
    else
        p->user_events = handler;
    return 1;
}

int axRemoveUserEventCallback(AxComponent *component, AxUserEventFunc function)
{
    AxComponent *target = eventTarget(component);
    if (!target || !function) return 0;
    AxPrimitiveArch *p = AX_PRIMITIVE(target);
    int found = 0;
    for (AxUserEventHandler *h = p->user_events; h;) {
        AxUserEventHandler *next = h->next;
        if (h->function == function) {
            (h->prev ? h->prev->next : p->user_events) = next;
            // Both directions are relinked before the node is freed; when the first node goes, the
            // list head takes the place of prev->next.
            if (next) next->prev = h->prev;
            axFree(h);
            found = 1;
        }
        h = next;
    }
    return found;
}

// Queues the event and returns at once, so data must stay valid until the message is handled.
// Returns 0 when no handler is registered at the time of posting or the enclosing window has no
// handle.
int axPostUserEvent(AxComponent *component, int code, void *data)
{
    // Codes outside the range would land on other messages (WM_APP and up).
    if (code < AX_USER_EVENT_FIRST || code > AX_USER_EVENT_LAST) return 0;
    AxComponent *target = eventTarget(component);
    if (!target || !AX_PRIMITIVE(target)->user_events) return 0;
    HWND hwnd = axGetWindowHandleWin(axGetWindow(target));
    if (!hwnd) return 0;
    // The range maps code 0x4000 to WM_USER (0x400) and the last code, 0xBBFF, to 0x7FFF, one
    // below WM_APP.
    UINT message = UINT(WM_USER + (code - AX_USER_EVENT_FIRST));
    // The message goes to the enclosing window, so the target component travels in wParam.
    return PostMessageA(hwnd, message, WPARAM(target), LPARAM(data)) ? 1 : 0;
}

// Runs every handler even after one has refused, and returns 0 if any returned 0. With no handlers
// the result is 1.
int axCallUserEvent(AxComponent *component, int code, void *data)
{
    AxComponent *target = eventTarget(component);
    if (!target) return 0;
    // Taken before any handler runs, so that a component destroyed by a handler is recognised even
    // if its address is used again.
    uint64_t serial = axGetComponentSerial(target);
    // A handler may remove handlers (itself or others): the functions are
    // taken first, and each is called only while it is still registered.
    std::vector<AxUserEventFunc> functions;
    for (AxUserEventHandler *h = AX_PRIMITIVE(target)->user_events; h; h = h->next)
        functions.push_back(h->function);
    int result = 1;
    for (AxUserEventFunc function : functions) {
        bool registered = false;
        for (AxUserEventHandler *h = AX_PRIMITIVE(target)->user_events; h && !registered; h = h->next)
            registered = h->function == function;
        if (!registered) continue;
        if (function(target, code, data) == 0) result = 0;
        // The order matters: the component may be read only after the serial check has shown that
        // it still exists.
        if (!axIsComponentAlive(target, serial) || axIsComponentDestroying(target)) break;
    }
    return result;
}

// Fills in sizes the application left open, and only before creation. Example: a Button without a
// parent, with sizes 0 and negative percentages, gets height 19 but keeps width 0, while its
// initial size becomes 88 by 19.
int axPrimitiveSetDefaultSize(AxComponent *component)
{
    if (!component || axIsCreated(component)) return 0;
    const DefaultSize *size = nullptr;
    for (const DefaultSize &d : kDefaultSizes)
        if (axIsKindOf(component, d.kind)) {
            size = &d;
            break;
        }
    if (!size) return 0;
    AxComponentPart *c = &component->component;
    AxComponent *parent = axGetParent(component);
    // Without a parent, the values used are orientation 1 and no percentages, where a negative
    // percentage means unset.
    int parent_orientation = parent ? parent->component.orientation : 1;
    int parent_pw = parent ? parent->component.percentage_width : -1;
    int parent_ph = parent ? parent->component.percentage_height : -1;
    // TextArea and List receive only an initial size; their width and height stay as they are.
    bool natural = !axIsKindOf(component, "TextArea") && !axIsKindOf(component, "List");
    c->x = c->y = 0;
    if (natural && c->width == 0 && parent_orientation == 0 && c->percentage_width < 0)
        c->width = size->width;
    // The initial size is never smaller than an explicitly set width, and it is skipped when the
    // parent is sized by percentage.
    if (c->initial_width <= 0 && parent_pw < 0)
        c->initial_width = size->width > c->width ? size->width : c->width;
    if (natural && c->height == 0 && parent_orientation == 1 && c->percentage_height < 0)
        c->height = size->height;
    if (c->initial_height <= 0 && parent_ph < 0)
        c->initial_height = size->height > c->height ? size->height : c->height;
    c->current_width = c->width;
    c->current_height = c->height;
    return 1;
}

int axPrimitiveSetToolTip(AxComponent *component)
{
    if (!axIsPrimitive(component)) return 0;
    const char *text = component->component.description;
    return text && text[0] ? axShowToolTipArch(component) : 0;
}

namespace {
// Prefers the DPI recorded for the component itself and falls back to the system value while none
// is recorded or the component is no Primitive.
int windowDpi(AxComponent *component, bool vertical)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    int own = p ? (vertical ? p->dpi_y : p->dpi_x) : 0;
    if (own > 0) return own;
    return vertical ? axGetSystemDPIY() : axGetSystemDPIX();
}
} // namespace

// Sizes are based on 96 DPI. MulDiv rounds to the nearest integer: 18 at 120 DPI is 22.5 and gives
// 23, and unscaling 23 gives 18.4, hence 18 again.
int axScaleHeightByWindowDPIWin(AxComponent *component, int n)
{
    return MulDiv(n, windowDpi(component, true), 96);
}

int axScaleWidthByWindowDPIWin(AxComponent *component, int n)
{
    return MulDiv(n, windowDpi(component, false), 96);
}

int axUnscaleHeightByWindowDPIWin(AxComponent *component, int n)
{
    return MulDiv(n, 96, windowDpi(component, true));
}

int axUnscaleWidthByWindowDPIWin(AxComponent *component, int n)
{
    return MulDiv(n, 96, windowDpi(component, false));
}

int axGetWindowDPIX(AxComponent *component) { return windowDpi(component, false); }

int axGetWindowDPIY(AxComponent *component) { return windowDpi(component, true); }
