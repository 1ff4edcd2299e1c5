// The ToolBar and ToolItem classes: the bar's height from its image size,
// the items' sizes and strip images, check states and callbacks.
#include "toolkit/widgets/tool_bar.h"

#include <cstddef>

#include "base/debug.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/win/dpi.h"

namespace {

// Parameter records locate a field by its byte offset from the start of the whole object, so the
// part's offset in the object is added to the field's offset in the part.
#define TBP(field) uint32_t(offsetof(AxToolBar, tool_bar) + offsetof(AxToolBarPart, field))
#define TIP(field) uint32_t(offsetof(AxToolItem, tool_item) + offsetof(AxToolItemPart, field))
// iToolBarGroupIndex and iBitmapIndex share the Primitive's integer.
#define SHARED(type) uint32_t(offsetof(type, primitive) + offsetof(AxPrimitiveArch, shared_index))

const uint32_t kCR = AX_PARAM_CREATE | AX_PARAM_GET;
const uint32_t kCLR = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;

// The "16" defaults feed the bar height in axToolBarCreate and the item sizes in axToolItemCreate.
// iNumBitmap is supplied by axCreateToolBar from its own argument.
const AxParamRec kToolBarParams[] = {
    {"iNumBitmap", kCR, TBP(num_bitmap), "0"},
    {"iBitmapWidth", kCR, TBP(bitmap_width), "16"},
    {"iBitmapHeight", kCR, TBP(bitmap_height), "16"},
    {"SBitmapPathEnv", kCR, TBP(bitmap_path_env), nullptr},
    {"iToolBarGroupIndex", kCR, SHARED(AxToolBar), "-1"},
    {"LBitmapData", kCR, TBP(bitmap_data), nullptr},
};

// The "-1" default of iBitmapIndex tells axToolItemCreate to hand out the bar's next image. bSet
// is the one parameter here that can also be set after creation.
const AxParamRec kToolItemParams[] = {
    {"iBitmapIndex", kCR, SHARED(AxToolItem), "-1"},
    {"bSet", kCLR, TIP(set), "0"},
    {"bToolItemPrint", kCR, TIP(print), "0"},
};

void toolBarPartInit(AxObject *object)
{
    AxComponent *bar = reinterpret_cast<AxComponent *>(object);
    AxToolBarPart *t = AX_TOOL_BAR(bar);
    // A null handle marks the strip as not made yet, which toolBarPartFree relies on to know
    // whether there is anything to delete.
    t->tool_bar_bitmap = nullptr;
    t->next_bitmap_index = 0;
    bar->component.margin_width = 2;
    // The vertical margin is counted twice, above and below, in the height worked out by
    // axToolBarCreate.
    bar->component.margin_height = 2;
    bar->component.spacing = 0;
}

// Also run for bars freed with their window, without the destroy slot.
void toolBarPartFree(AxObject *object)
{
    AxComponent *bar = reinterpret_cast<AxComponent *>(object);
    AxToolBarPart *t = AX_TOOL_BAR(bar);
    // The strip is owned by the bar. The handle is cleared after deletion, so a second run on the
    // same bar deletes nothing.
    if (t->tool_bar_bitmap) DeleteObject(t->tool_bar_bitmap);
    t->tool_bar_bitmap = nullptr;
    AxComponent *window = axGetWindow(bar);
    // axIsFrame must come before the AX_FRAME cast. The frame's pointer is cleared only while it
    // still names this bar, so a frame that has since taken another bar keeps that one.
    if (window && window != bar && axIsFrame(window) && AX_FRAME(window)->tool_bar == bar)
        AX_FRAME(window)->tool_bar = nullptr;
}

// The strip and the frame's link to the bar go first, then the Primitive's destroy runs and gives
// the result.
int toolBarDestroy(AxObject *object)
{
    toolBarPartFree(object);
    return axPrimitiveClassRec.destroy(object);
}

void toolItemPartInit(AxObject *object) { AX_TOOL_ITEM(reinterpret_cast<AxComponent *>(object))->set = 0; }

// The native button is taken off the bar before the Primitive's destroy, while the item can still
// be used to find it.
int toolItemDestroy(AxObject *object)
{
    axToolItemDestroyArch(reinterpret_cast<AxComponent *>(object));
    return axPrimitiveClassRec.destroy(object);
}

// bSet given later does not move the native button: the application uses
// axSetToggleState for that.
int doNothing(AxObject *) { return 1; }

void installSeams(AxClassRec *) { axInstallToolBarSeamsWin(); }

// Common path of the three item constructors. They share one class and differ by the kind string,
// which axToolItemCreate and axIsCheckToolItem test later. The bar must already be created,
// because an item reads its bitmap size and image counter; otherwise NULL is returned. The caller
// starts and ends the va_list.
AxComponent *createItem(const char *kind, AxComponent *bar, const char *name, va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    if (!bar || !axIsCreated(bar) || !axIsToolBar(bar)) return nullptr;
    return axCreateComponentArg(axToolItemClass, kind, name, bar, args.data(), int(args.size()));
}

} // namespace

// part_free is set as well as destroy because the strip bitmap must be released on both ways a bar
// can end. container_flag is on since the items are the bar's children.
AxClassRec axToolBarClassRec = {
    .name = "ToolBar",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxToolBar)),
    .param_count = int32_t(sizeof(kToolBarParams) / sizeof(kToolBarParams[0])),
    .params = kToolBarParams,
    .part_init = toolBarPartInit,
    .part_free = toolBarPartFree,
    .initialized = 0,
    .class_initialize = installSeams,
    .reserved = nullptr,
    .create = axToolBarCreate,
    .destroy = toolBarDestroy,
    .set_params = doNothing,
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 1,
    .methods = {},
};
AxClassRec *axToolBarClass = &axToolBarClassRec;

// One record serves plain items, check items and separators. There is no part_free: the item part
// holds no handle to release, and its native button is removed in toolItemDestroy.
AxClassRec axToolItemClassRec = {
    .name = "ToolItem",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxToolItem)),
    .param_count = int32_t(sizeof(kToolItemParams) / sizeof(kToolItemParams[0])),
    .params = kToolItemParams,
    .part_init = toolItemPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = installSeams,
    .reserved = nullptr,
    .create = axToolItemCreate,
    .destroy = toolItemDestroy,
    .set_params = doNothing,
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axToolItemClass = &axToolItemClassRec;

// Places the bar at the origin with width 0 and a height derived from its images, links it to its
// frame and then makes the native side, whose result decides success.
int axToolBarCreate(AxObject *object)
{
    AxComponent *bar = reinterpret_cast<AxComponent *>(object);
    AxComponentPart *c = &bar->component;
    AxToolBarPart *t = AX_TOOL_BAR(bar);
    c->orientation = 0;
    c->x = c->y = 0;
    c->width = 0;
    AxComponent *window = axGetWindow(bar);
    // Only the image height is scaled to the window's DPI. With 16-pixel images and margin 2 the
    // height is 16 + 4 + 8 = 28 at 96 DPI, and 24 + 4 + 8 = 36 at 144 DPI.
    c->height = MulDiv(t->bitmap_height, axGetWindowDPIY(window), 96) + 2 * c->margin_height + 8;
    c->current_width = 0;
    c->current_height = c->height;
    // This is the link that toolBarPartFree takes back when the bar goes away.
    if (window && axIsFrame(window)) AX_FRAME(window)->tool_bar = bar;
    return axToolBarCreateArch(bar);
}

// Sizes the item from its bar's bitmap size, settles its image index, then makes the native button
// and attaches the creation callback. It answers 0 when the parent is not a tool bar, since the
// AX_TOOL_BAR cast would then read a foreign object.
int axToolItemCreate(AxObject *object)
{
    AxComponent *item = reinterpret_cast<AxComponent *>(object);
    AxComponent *bar = axGetParent(item);
    if (!bar || !axIsToolBar(bar)) return 0;
    AxToolBarPart *t = AX_TOOL_BAR(bar);
    AxComponentPart *c = &item->component;
    c->x = c->y = 0;
    c->spacing_on = 1;
    bool separator = axIsOwnKind(item, "ToolSeparator");
    // With the default 16-pixel images a button is 24 wide and 24 high; a separator is 3 wide and
    // just as high.
    c->width = separator ? 3 : t->bitmap_width + 8;
    c->height = t->bitmap_height + 8;
    c->current_width = c->width;
    c->current_height = c->height;
    if (!separator) {
        // The reference writes the chosen index back into iBitmapIndex. The counter stays one past
        // the highest index used so far: items given -1, 5, -1 show images 0, 5, 6, and a later
        // explicit 2 leaves the counter at 7. Separators take no image and do not advance it.
        int32_t &index = AX_PRIMITIVE(item)->shared_index;
        if (index < 0)
            index = t->next_bitmap_index++;
        else if (index + 1 > t->next_bitmap_index)
            t->next_bitmap_index = index + 1;
    }
    axToolItemCreateArch(item);
    // The initial bSet can be applied only once the native button has been made by the call above.
    if (axIsCheckToolItem(item)) axSetCheckToolItemStateArch(item);
    // A callback passed among the creation arguments is hooked to the event that fits the kind:
    // value changed for check items, activate for the others.
    if (AxCallbackFunc f = c->callback_func)
        axAddCallback(item, axIsCheckToolItem(item) ? AX_VALUE_CHANGED_CALLBACK : AX_ACTIVATE_CALLBACK, f,
                      c->callback_data);
    return 1;
}

AxComponent *axCreateToolBar(AxComponent *parent, const char *name, int num_bitmap, ...)
{
    va_list list;
    va_start(list, num_bitmap);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    // The list is already closed here, so this early return needs no va_end. The parent must be
    // created and its class must be a window class.
    if (!parent || !axIsCreated(parent) || !parent->object.klass->window_flag) return nullptr;
    args.push_back(AxArg{"iNumBitmap", num_bitmap});
    return axCreateComponentArg(axToolBarClass, nullptr, name, parent, args.data(), int(args.size()));
}

// createItem walks the variable arguments, so va_end has to wait until it returns. The same holds
// for the two constructors below.
AxComponent *axCreateToolItem(AxComponent *bar, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *item = createItem("ToolItem", bar, name, &list);
    va_end(list);
    return item;
}

AxComponent *axCreateCheckToolItem(AxComponent *bar, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *item = createItem("CheckToolItem", bar, name, &list);
    va_end(list);
    return item;
}

AxComponent *axCreateToolSeparator(AxComponent *bar, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *item = createItem("ToolSeparator", bar, name, &list);
    va_end(list);
    return item;
}

// Copies the native button's state into bSet before reporting it, so presses made by the user show
// up in the parameter too. For other kinds it returns 0 and leaves *state untouched; state may be
// NULL.
int axGetCheckToolItemState(AxComponent *item, int *state)
{
    if (!axIsCheckToolItem(item)) return 0;
    AxToolItemPart *t = AX_TOOL_ITEM(item);
    t->set = axGetCheckToolItemStateArch(item);
    if (state) *state = t->set;
    return 1;
}

// bSet is stored first because the native call takes the new state from it.
int axSetCheckToolItemState(AxComponent *item, int state)
{
    if (!axIsCheckToolItem(item)) return 0;
    AX_TOOL_ITEM(item)->set = state;
    axSetCheckToolItemStateArch(item);
    return 1;
}

int axIsToolItem(AxComponent *component) { return component && axIsKindOf(component, "ToolItem"); }

// Tests the item's own kind, not its class, since plain items and separators have the same class
// record. NULL answers 0.
int axIsCheckToolItem(AxComponent *component) { return component && axIsOwnKind(component, "CheckToolItem"); }
