// The TabBox class: pages (Boxes) under a row of tabs, one visible.
#include "toolkit/widgets/tab_box.h"

#include <cstddef>

#include "base/debug.h"
#include "toolkit/core/layout.h"
#include "toolkit/widgets/container.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/tab_box_win.h"

namespace {

// Keeps a row of tabs and its pages in step. Adding a page reserves an index, creates the Box,
// renumbers the pages behind it, adds the native tab and then shows the selected page again. A
// page's place is the shared_index in its primitive part, not its position among the children, so
// lookups go through pageAt. The selection lives both in selected_index and in the native row:
// axMapTabItem writes both, and axGetSelectedTabIndex copies the native one back.
#define TP(field) uint32_t(offsetof(AxTabBox, tab_box) + offsetof(AxTabBoxPart, field))

const AxParamRec kTabBoxParams[] = {
    {"iSelectedTabIndex", AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET, TP(selected_index), "0"},
    {"iSize", AX_PARAM_CREATE | AX_PARAM_GET, TP(size), "0"},
};

void tabBoxPartInit(AxObject *object)
{
    AxComponent *tab = reinterpret_cast<AxComponent *>(object);
    AxComponentPart *c = &tab->component;
    c->margin_width = c->margin_height = c->spacing = 7;
    c->orientation = 1;
    AxTabBoxPart *t = AX_TAB_BOX(tab);
    t->num_item = 0;
    t->tab_rect[0] = t->tab_rect[1] = t->tab_rect[2] = t->tab_rect[3] = 0;
}

bool isCreatedTabBox(AxComponent *tab) { return tab && axIsCreated(tab) && axIsTabBox(tab); }

int pageIndex(AxComponent *page) { return AX_PRIMITIVE(page)->shared_index; }

AxComponent *pageAt(AxComponent *tab, int index)
{
    for (AxComponent *child = axGetChild(tab); child; child = axGetNextSibling(child))
        if (pageIndex(child) == index) return child;
    return nullptr;
}

// Exactly the page at index is visible (and no other child).
bool showsOnly(AxComponent *tab, int index)
{
    for (AxComponent *child = axGetChild(tab); child; child = axGetNextSibling(child))
        if ((child->component.visible == 1) != (pageIndex(child) == index)) return false;
    return true;
}

// After pages came or moved: the page at the selected index (or the last
// one while fewer pages exist) is the one shown, and the tab row says so.
void showSelected(AxComponent *tab)
{
    AxTabBoxPart *t = AX_TAB_BOX(tab);
    if (t->num_item <= 0) return;
    int index = t->selected_index < 0 ? 0 : t->selected_index;
    // The limit applies to the local index only, and selected_index keeps the wanted value. With
    // selected_index 2 and pages appended one by one, the page shown is 0, then 1, then 2.
    if (index >= t->num_item) index = t->num_item - 1;
    axSetTabSelectionArch(tab, index);
    if (!showsOnly(tab, index)) axMapTabItemDefault(tab, index);
}

void tabBoxClassInitialize(AxClassRec *) { axInstallTabBoxSeamsWin(); }

AxComponent *addTabItem(AxComponent *tab, const char *name, int index, va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    if (!isCreatedTabBox(tab)) return nullptr;
    int selected = 0;
    // From here on num_item already counts the new page, though it does not exist yet. Each
    // failure after this call has to take the count back.
    index = axAllocTabItemIndex(tab, index, &selected);
    if (index < 0) return nullptr;
    AxTabBoxPart *t = AX_TAB_BOX(tab);
    axDebug(50, "axAddTabItem", "index = %d, selected_index = %d, num_item = %d\n", index, t->selected_index,
            t->num_item);
    args.push_back(AxArg{"bVisible", selected});
    args.push_back(AxArg{"iTabItemIndex", index});
    AxComponent *page = axCreateTabItemArg(tab, name, args.data(), int(args.size()));
    if (!page) {
        t->num_item--; // the page never came: the count stays true
        return nullptr;
    }
    // The native tab is added only once the page exists and its siblings are renumbered, so a
    // failed page leaves no tab behind.
    axAddTabItemArch(page, index);
    showSelected(tab);
    return page;
}

} // namespace

AxClassRec axTabBoxClassRec = {
    .name = "TabBox",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxTabBox)),
    .param_count = int32_t(sizeof(kTabBoxParams) / sizeof(kTabBoxParams[0])),
    .params = kTabBoxParams,
    .part_init = tabBoxPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = tabBoxClassInitialize,
    .reserved = nullptr,
    .create = axTabBoxCreate,
    .destroy = nullptr,
    .set_params = [](AxObject *) { return 1; },
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 1,
    .methods = {},
};
AxClassRec *axTabBoxClass = &axTabBoxClassRec;

int axTabBoxSetSize(AxComponent *tab)
{
    if (!tab) return 0;
    AxComponentPart *c = &tab->component;
    AxComponent *parent = axGetParent(tab);
    int size = AX_TAB_BOX(tab)->size;
    c->x = c->y = 0;
    // iSize is the extent along the parent's orientation, and the other extent starts at 0. A size
    // of 200 gives 200 by 0 in a parent with orientation 0, and 0 by 200 in any other parent or
    // without one.
    if (parent && parent->component.orientation == 0) {
        c->width = size;
        c->height = 0;
    } else {
        c->width = 0;
        c->height = size;
    }
    c->current_width = c->width;
    c->current_height = c->height;
    return 1;
}

int axTabBoxCreate(AxObject *object)
{
    AxComponent *tab = reinterpret_cast<AxComponent *>(object);
    // The size has to be set before the scaling, which works on the component's geometry; in the
    // other order the unscaled iSize would overwrite the scaled values.
    axTabBoxSetSize(tab);
    if (!tab->component.disable_initial_scaling) axScaleComponentGeometryWin(tab);
    return axTabBoxCreateArch(tab);
}

AxComponent *axCreateTabBox(AxComponent *parent, const char *name, int size, ...)
{
    va_list list;
    va_start(list, size);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    if (!parent || !axIsCreated(parent) || !parent->object.klass->container_flag) return nullptr;
    args.push_back(AxArg{"iSize", size});
    return axCreateComponentArg(axTabBoxClass, nullptr, name, parent, args.data(), int(args.size()));
}

// Checks the wanted index and counts the page in advance. With num_item 3, indexes 0 to 3 are
// accepted, 4 gives -1, and a negative index becomes 3, which appends. A caller whose page
// creation then fails must lower num_item itself, as addTabItem does.
int axAllocTabItemIndex(AxComponent *tab, int index, int *selected)
{
    if (!isCreatedTabBox(tab)) return -1;
    AxTabBoxPart *t = AX_TAB_BOX(tab);
    if (index > t->num_item) return -1;
    if (index < 0) index = t->num_item;
    t->num_item++;
    if (selected) *selected = index == t->selected_index ? 1 : 0;
    return index;
}

AxComponent *axCreateTabItemArg(AxComponent *tab, const char *name, const AxArg *args, int count)
{
    AxComponent *page = axCreateComponentArg(axContainerClass, "Box", name, tab, args, count);
    if (!page) return nullptr;
    int index = pageIndex(page);
    // Makes room for the new page by moving the pages at or behind its index up by one. A page
    // inserted at 1 among 0, 1 and 2 turns the old 1 and 2 into 2 and 3. The new page is skipped
    // because it already holds its final index.
    for (AxComponent *child = axGetChild(tab); child; child = axGetNextSibling(child))
        if (child != page && pageIndex(child) >= index) AX_PRIMITIVE(child)->shared_index++;
    return page;
}

AxComponent *axAddTabItem(AxComponent *tab, const char *name, int index, ...)
{
    va_list list;
    va_start(list, index);
    AxComponent *page = addTabItem(tab, name, index, &list);
    va_end(list);
    return page;
}

int axGetSelectedTabIndex(AxComponent *tab)
{
    if (!tab || !axIsTabBox(tab)) return -1;
    AxTabBoxPart *t = AX_TAB_BOX(tab);
    // Once the box is created the native row is asked first, and its answer is stored. A negative
    // answer leaves the stored index in force, as does a box not yet created.
    if (axIsCreated(tab)) {
        int selection = axGetTabSelectionArch(tab);
        if (selection >= 0) t->selected_index = selection;
    }
    axDebug(10, "axGetSelectedTabIndex", "index = %d\n", t->selected_index);
    return t->selected_index;
}

AxComponent *axGetSelectedTabItem(AxComponent *tab)
{
    if (!isCreatedTabBox(tab)) return nullptr;
    return pageAt(tab, axGetSelectedTabIndex(tab));
}

int axMapTabItem(AxComponent *tab, int index)
{
    if (!isCreatedTabBox(tab) || index < 0) return -1;
    axDebug(30, "axMapTabItem", "in: index = %d\n", index);
    // The pages are switched first: if no page has this index, the call ends with selected_index
    // and the tab row unchanged.
    int result = axMapTabItemDefault(tab, index);
    if (result < 0) return -1;
    // The tab row follows the page shown, so that the two never disagree.
    AX_TAB_BOX(tab)->selected_index = index;
    axSetTabSelectionArch(tab, index);
    return result;
}

// Switches the pages only; selected_index and the tab row are left to the callers, axMapTabItem
// and showSelected. It returns the index, or -1 if no page has it.
int axMapTabItemDefault(AxComponent *tab, int index)
{
    // The page is looked up before anything is hidden, so an unknown index leaves the current page
    // on show.
    AxComponent *found = pageAt(tab, index);
    if (!found) return -1;
    for (AxComponent *child = axGetChild(tab); child; child = axGetNextSibling(child)) {
        axDebug(30, "axMapTabItemDefault", "child index = %d\n", pageIndex(child));
        child->component.layout_mark = 1;
        // The wanted page is only flagged visible here, while its siblings are really unmapped.
        // That way the tab box is sized below with this page as its one visible child.
        if (child == found)
            child->component.visible = 1;
        else
            axUnmapComponent(child);
        child->component.layout_mark = 0;
    }
    axAdjustComponentSize(tab);
    // The flag served only for the sizing above. It is taken back so that axMapComponent starts
    // from a hidden page and does the mapping itself.
    found->component.visible = 0;
    found->component.layout_mark = 1;
    axMapComponent(found);
    found->component.layout_mark = 0;
    axAdjustComponentSize(found);
    axDebug(30, "axMapTabItemDefault", "done: index = %d\n", index);
    return index;
}

int axIsTabItem(AxComponent *component)
{
    return component && axIsKindOf(component, "Box") && axIsTabBox(axGetParent(component)) ? 1 : 0;
}

// Despite its name this gives the page, not the TabBox: the nearest Box directly under a TabBox,
// beginning with the component itself. axFindTabBox gives the TabBox. With nested tab boxes both
// find the innermost.
AxComponent *axGetAncestorTabBox(AxComponent *component)
{
    for (AxComponent *c = component; c; c = axGetParent(c))
        if (axIsTabItem(c)) return c;
    return nullptr;
}

AxComponent *axFindTabBox(AxComponent *component)
{
    for (AxComponent *c = component; c; c = axGetParent(c))
        if (axIsTabBox(c)) return c;
    return nullptr;
}

// The search begins at the component itself, so a TabBox counts as having such an ancestor even
// when nothing above it is one.
int axHasTabBoxAncestor(AxComponent *component) { return axFindTabBox(component) ? 1 : 0; }
