// The Container class: layout boxes with an optional border or title.
#include "toolkit/widgets/container.h"

#include <cstddef>
#include <cstring>

#include "base/debug.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/primitive_win.h"

namespace {

// Parameter offsets count from the start of the whole AxContainer record, so the part's own offset
// is added to the field's.
#define KP(field) uint32_t(offsetof(AxContainer, container) + offsetof(AxContainerPart, field))

// Defaults are written as text. iTabItemIndex is the odd one: it lands in shared_index of the
// Primitive part, not in the container part, and starts at -1.
const AxParamRec kContainerParams[] = {
    {"bBorderOn", AX_PARAM_CREATE | AX_PARAM_GET, KP(border_on), "0"},
    {"bTitleOn", AX_PARAM_CREATE | AX_PARAM_GET, KP(title_on), "0"},
    {"bUseTextHeight", AX_PARAM_CREATE, KP(use_text_height), "0"},
    {"iSize", AX_PARAM_CREATE | AX_PARAM_GET, KP(size), "0"},
    {"iTabItemIndex", AX_PARAM_CREATE,
     uint32_t(offsetof(AxContainer, primitive) + offsetof(AxPrimitiveArch, shared_index)), "-1"},
};

// Margins, spacing and orientation get their starting values here. title_height has no parameter,
// so it is zeroed by hand and stays 0 until axContainerCreateArch makes a titled window.
void containerPartInit(AxObject *object)
{
    AxComponent *box = reinterpret_cast<AxComponent *>(object);
    AxComponentPart *c = &box->component;
    c->margin_width = c->margin_height = c->spacing = 7;
    c->orientation = 1;
    AX_CONTAINER(box)->title_height = 0;
}

// iSize runs along the parent's orientation. Under a parent with nonzero orientation, or with no
// parent, it is the height and the width starts at 0; under orientation 0 it is the width and the
// height starts at 0. Thus size 90 in a parent of orientation 1 gives 0 by 90 before scaling.
int containerCreate(AxObject *object)
{
    AxComponent *box = reinterpret_cast<AxComponent *>(object);
    AxComponentPart *c = &box->component;
    AxContainerPart *k = AX_CONTAINER(box);
    AxComponent *parent = axGetParent(box);
    c->x = c->y = 0;
    if (!parent || parent->component.orientation != 0) {
        c->width = 0;
        // The text height replaces iSize, and does so in this branch alone. With the initial
        // margin of 7 it gives (7 + 9) * 2 = 32.
        if (k->use_text_height == 1) k->size = (c->margin_height + 9) * 2;
        // With a percentage of 0 or more the size is kept as the initial height, and height itself
        // is left as it was.
        if (c->percentage_height >= 0)
            c->initial_height = k->size;
        else
            c->height = k->size;
    } else {
        c->height = 0;
        if (c->percentage_width >= 0)
            c->initial_width = k->size;
        else
            c->width = k->size;
    }
    // The current size is copied from the requested one before scaling, and axContainerCreateArch
    // opens the window with the current size.
    c->current_width = c->width;
    c->current_height = c->height;
    if (!c->disable_initial_scaling) axScaleComponentGeometryWin(box);
    return axContainerCreateArch(box);
}

// Returns null unless the parent exists, is already created and has a class with container_flag
// set. The flag is read from the parent's own class record, not searched for up the superclass
// chain. The caller keeps ownership of the va_list and must end it.
AxComponent *createBox(AxComponent *parent, const char *name, int size, va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    if (!parent || !axIsCreated(parent) || !parent->object.klass->container_flag) return nullptr;
    // The size argument goes behind the caller's own arguments in the list.
    args.push_back(AxArg{"iSize", size});
    return axCreateComponentArg(axContainerClass, "Box", name, parent, args.data(), int(args.size()));
}

// Ancestors without a window handle are passed over, so the box goes into the nearest window above
// it. Null makes axContainerCreateArch fail.
HWND nativeParentOf(AxComponent *box)
{
    AxComponent *parent = axGetParent(box);
    // A tab page lies in the tab box's parent's window, over the tab control.
    if (parent && axIsTabBox(parent)) parent = axGetParent(parent);
    for (AxComponent *p = parent; p; p = axGetParent(p))
        if (HWND hwnd = axGetWindowHandleWin(p)) return hwnd;
    return nullptr;
}

} // namespace

// The Primitive superclass provides the part in which the window handle is kept. container_flag is
// what createBox tests on a parent, and set_params accepts a change without acting on it.
AxClassRec axContainerClassRec = {
    .name = "Container",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxContainer)),
    .param_count = int32_t(sizeof(kContainerParams) / sizeof(kContainerParams[0])),
    .params = kContainerParams,
    .part_init = containerPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = containerCreate,
    .destroy = nullptr,
    .set_params = [](AxObject *) { return 1; },
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 1,
    .methods = {},
};
AxClassRec *axContainerClass = &axContainerClassRec;

// The name and value pairs after size end with a null pointer, as in the calls from dialogCreate.
AxComponent *axCreateBox(AxComponent *parent, const char *name, int size, ...)
{
    va_list list;
    va_start(list, size);
    AxComponent *box = createBox(parent, name, size, &list);
    va_end(list);
    return box;
}

int axContainerTitleHeight(AxComponent *component)
{
    if (!component) return 0;
    // Only records built on ours carry the title height.
    const AxClassRec *k = component->object.klass;
    while (k && k != &axContainerClassRec) k = k->superclass;
    // The class test must come before AX_CONTAINER, because that macro is an unchecked cast and
    // would read foreign memory in a smaller record.
    if (!k) return 0;
    AxContainerPart *part = AX_CONTAINER(component);
    return part->title_on == 1 ? part->title_height : 0;
}

// Makes the window and then the insets for a title. Returns 0 if no ancestor has a window or
// Windows refuses to create one; the expose callback is added only after both have succeeded.
int axContainerCreateArch(AxComponent *box)
{
    AxComponentPart *c = &box->component;
    AxContainerPart *k = AX_CONTAINER(box);
    if (k->border_on == 1) c->border_width = axScaleWidthByWindowDPIWin(box, 2);
    HWND parent = nativeParentOf(box);
    if (!parent) return 0;
    // WS_EX_CONTROLPARENT lets keyboard navigation with Tab descend into the box's children.
    DWORD ex_style = WS_EX_CONTROLPARENT;
    // A titled box gets no sunken edge; drawContainer paints a frame with a gap for the title
    // instead.
    if (k->border_on == 1 && k->title_on != 1) ex_style |= WS_EX_CLIENTEDGE;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_GROUP;
    if (c->visible) style |= WS_VISIBLE;
    const char *name = axGetName(box);
    // A box often has one side of 0 before layout, so each side is raised to at least 1. For a
    // child window the menu argument carries the control id.
    HWND hwnd = CreateWindowExA(ex_style, "axWindow", name ? name : "", style, c->x, c->y,
                                c->current_width > 0 ? c->current_width : 1,
                                c->current_height > 0 ? c->current_height : 1, parent,
                                reinterpret_cast<HMENU>(intptr_t(c->component_id)), nullptr, nullptr);
    if (!hwnd) return 0;
    AX_PRIMITIVE(box)->hwnd = hwnd;
    if (k->title_on == 1) {
        c->border_width = axScaleWidthByWindowDPIWin(box, 2);
        k->title_height = axScaleHeightByWindowDPIWin(box, 16);
        // The inset is added to whatever is already there, so running this step twice on one box
        // would push the contents down twice.
        c->top_inset += axScaleHeightByWindowDPIWin(box, 20);
    }
    axAddCallback(box, AX_EXPOSE_CALLBACK, axContainerExposeCB, nullptr);
    return 1;
}

// Paints background, then frame, then title, in that order because each covers the one before. A
// nonzero fill stops after the background. Returns 0 without a window or device context.
int drawContainer(AxComponent *box, HDC dc, int fill)
{
    HWND hwnd = axGetWindowHandleWin(box);
    if (!hwnd || !dc) return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    bool dark = nativeGetControlTheme() != 0;
    COLORREF face = dark ? RGB(0x20, 0x20, 0x20) : GetSysColor(COLOR_BTNFACE);
    HBRUSH brush = CreateSolidBrush(face);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    if (fill) return 1;
    AxContainerPart *k = AX_CONTAINER(box);
    // The title is drawn as part of the frame, so a box with bTitleOn but no bBorderOn shows
    // neither.
    if (k->border_on != 1) return 1;
    const char *title = k->title_on == 1 ? box->component.title : nullptr;
    AxTopLevel *top_level = axGetTopLevel();
    HGDIOBJ old_font =
        top_level && top_level->arch.gui_font ? SelectObject(dc, top_level->arch.gui_font) : nullptr;
    int frame_top = r.top;
    RECT label = {};
    if (title && *title) {
        // The title sits on the frame line, centred on it, and breaks it.
        SIZE size = {};
        // The text is measured after the font is selected, since the extent depends on the font in
        // the device context.
        GetTextExtentPoint32A(dc, title, int(strlen(title)), &size);
        int x = axScaleWidthByWindowDPIWin(box, 8);
        int y = axScaleHeightByWindowDPIWin(box, 2);
        label = RECT{x, y, x + size.cx, y + size.cy};
        // With unscaled values and text 16 high, the label spans 2 to 18 and the frame line lies
        // at 3 + 8 = 11.
        frame_top = axScaleHeightByWindowDPIWin(box, 3) + size.cy / 2;
    }
    COLORREF line = dark ? RGB(0x64, 0x64, 0x64) : RGB(0xAD, 0xAD, 0xAD);
    HPEN pen = CreatePen(PS_SOLID, 1, line);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // Rectangle fills its inside with the current brush; the null brush leaves the background just
    // painted untouched.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, frame_top, r.right, r.bottom);
    // The old objects go back first, because GDI does not delete a pen that is still selected.
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    if (title && *title) {
        RECT gap = label;
        // The gap reaches a little past the text on each side. Unscaled, a label from 8 to 48
        // clears the line from 6 to 50.
        InflateRect(&gap, axScaleWidthByWindowDPIWin(box, 2), axScaleHeightByWindowDPIWin(box, 2));
        HBRUSH back = CreateSolidBrush(face);
        FillRect(dc, &gap, back);
        DeleteObject(back);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, dark ? RGB(0xF0, 0xF0, 0xF0) : RGB(0, 0, 0));
        TextOutA(dc, label.left, label.top, title, int(strlen(title)));
    }
    // old_font is null when no GUI font was selected, and then there is nothing to restore.
    if (old_font) SelectObject(dc, old_font);
    return 1;
}

// Paints in answer to an expose event. The end call is made only when the begin call succeeded, so
// the two stay paired.
void axContainerExposeCB(AxComponent *box, void *)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(box);
    if (!p) return;
    PAINTSTRUCT paint = {};
    if (!axBeginPaintWin(box, &paint)) return;
    drawContainer(box, paint.hdc, 0);
    axEndPaintWin(box, &paint);
}

// Draws at once, outside a paint cycle, so the context comes from GetDC and must be released here.
// The result is 1 whenever there is a window, whatever drawContainer returns.
int axDrawContainerWin(AxComponent *box, int fill)
{
    HWND hwnd = axGetWindowHandleWin(box);
    if (!hwnd) return 0;
    HDC dc = GetDC(hwnd);
    drawContainer(box, dc, fill);
    ReleaseDC(hwnd, dc);
    axDebug(80, "axDrawContainerWin", "done\n");
    return 1;
}
