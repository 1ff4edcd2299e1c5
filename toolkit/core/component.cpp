// The component base: class record, tree and window list, ids, creation and
// destruction, queries and setters, sizes, visibility and sense levels.
#include "toolkit/core/component.h"

#include <cstddef>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/layout.h"

namespace {

// Adds the part's offset to the field's offset inside the part, so a table row holds a distance
// from the start of the whole AxComponent.
#define CP(field) uint32_t(offsetof(AxComponent, component) + offsetof(AxComponentPart, field))
const uint32_t C = AX_PARAM_CREATE, L = AX_PARAM_SET, R = AX_PARAM_GET;

// Defaults are written as text, and a null default gives none. The percentage rows have none, so
// their starting -1 comes from componentPartInit. The row count in axComponentClassRec is computed
// from this array's size, so a new row needs no second edit.
const AxParamRec kComponentParams[] = {
    {"STitle", C | L | R, CP(title), ""},
    {"SDescription", C | L | R, CP(description), ""},
    {"SHelpPath", C | L | R, CP(help_path), ""},
    {"lSenseLevel", C | L | R, CP(sense_level), "-1"},
    {"lGroupId", C | L | R, CP(group_id), "0"},
    {"PUserData", C | L | R, CP(user_data), nullptr},
    {"eOrientation", C | R, CP(orientation), "1"},
    {"bSpacingOn", C | R, CP(spacing_on), nullptr},
    {"bVisible", C | R, CP(visible), "1"},
    {"iWidth", C | L | R, CP(width), "0"},
    {"iHeight", C | L | R, CP(height), "0"},
    {"iInitialWidth", C, CP(initial_width), "0"},
    {"iInitialHeight", C, CP(initial_height), "0"},
    {"iMarginWidth", C | L | R, CP(margin_width), "0"},
    {"iMarginHeight", C | L | R, CP(margin_height), "0"},
    {"iSpacing", C | L | R, CP(spacing), "0"},
    {"FCallbackFunc", C, CP(callback_func), nullptr},
    {"PCallbackData", C, CP(callback_data), nullptr},
    {"iPercentageWidth", C | L | R, CP(percentage_width), nullptr},
    {"iPercentageHeight", C | L | R, CP(percentage_height), nullptr},
    {"bDisableInitialScaling", C | R, CP(disable_initial_scaling), nullptr},
};
#undef CP

// The process's components: the list, the id pool and the live set. GUI
// thread only (other threads enter through axThreadEnter).
AxComponentList *g_list;
// Ids given back by releaseId, oldest at the front. takeId turns to them once its counter has
// passed AX_MAX_COMPONENT_ID.
std::deque<int32_t> g_free_ids;
// Maps a component's address to its serial. The serial tells a new component apart from an earlier
// one that had the same address.
std::unordered_map<const AxComponent *, uint64_t> g_live;
// Starts at 1 so that 0 stays free for axGetComponentSerial to answer for a null component.
uint64_t g_next_serial = 1;
AxQuitHook g_quit_hook;

// Brings the part to its starting state by overwriting it as a whole. The three texts must be
// freed before that, because the assignment drops their pointers.
void componentPartInit(AxObject *object)
{
    AxComponentPart *c = AX_COMPONENT(object);
    // The texts start empty (NULL) whatever the defaults made.
    axFree(c->title);
    axFree(c->description);
    axFree(c->help_path);
    // The braces give the fields not named below an empty start. In the level and size fields, -1
    // means not known yet, which is different from a real 0.
    AxComponentPart start{};
    // axSetInitSenseLevel handles windows whose level is still negative, so this -1 marks a window
    // as not yet initialised.
    start.current_level = -1;
    // A negative size makes axGetComponentSize ask the class's get_size method instead of
    // answering from the stored value. The client size below works the same way with
    // get_client_size.
    start.current_width = start.current_height = -1;
    start.prev_width = start.prev_height = -1;
    start.client_width = start.client_height = -1;
    start.percentage_width = start.percentage_height = -1;
    start.visible = 1;
    start.sensitive = 1;
    start.call_reason = -1;
    start.sense_level = -1;
    start.orientation = 1;
    *c = start;
}

// Takes the component out of its radio chain and joins its neighbours. With a chain A, B, C and
// head A, removing A makes B the head and clears B's prev_radio. A component in no chain passes
// through unchanged.
void unlinkRadio(AxComponent *component)
{
    AxComponentPart *c = &component->component;
    if (AxComponent *group = c->radio_group_parent)
        if (group->component.radio_head == component) group->component.radio_head = c->next_radio;
    if (c->prev_radio) c->prev_radio->component.next_radio = c->next_radio;
    if (c->next_radio) c->next_radio->component.prev_radio = c->prev_radio;
    c->next_radio = c->prev_radio = nullptr;
}

// Removes the component from whichever list holds it: its parent's children or, without a parent,
// the global window list. The links are cleared at the end, so a second call finds nothing to
// undo.
void unlinkFromTree(AxComponent *component)
{
    AxComponentPart *c = &component->component;
    AxComponent **first = nullptr, **last = nullptr;
    if (c->parent) {
        first = &c->parent->component.first_child;
        last = &c->parent->component.last_child;
    } else if (g_list) {
        // A component without a parent need not be a listed window. If it is not the first window
        // and has no previous sibling, it is in no list, and the list ends must stay as they are.
        bool listed = g_list->first_window == component || c->prev_sibling;
        if (!listed) return;
        first = &g_list->first_window;
        last = &g_list->last_window;
    }
    if (!first) return;
    // Each side is patched on its own. Removing B from A, B, C links A and C; removing a sole
    // entry sets both the first and last pointers to null.
    if (c->prev_sibling)
        c->prev_sibling->component.next_sibling = c->next_sibling;
    else if (*first == component)
        *first = c->next_sibling;
    if (c->next_sibling)
        c->next_sibling->component.prev_sibling = c->prev_sibling;
    else if (*last == component)
        *last = c->prev_sibling;
    c->next_sibling = c->prev_sibling = nullptr;
    c->parent = nullptr;
}

// Id 0 means none was assigned, as after a failed takeId, and must not enter the pool, or takeId
// could later hand it out as a valid id.
void releaseId(int32_t id)
{
    if (id > 0) g_free_ids.push_back(id);
}

// Frees the children first, while this part is still intact, because a child's own cleanup writes
// to its parent's links and possibly to a radio head. The loop takes first_child again each time
// and relies on the freed child unlinking itself; without that it would not end.
void componentPartFree(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    AxComponentPart *c = &component->component;
    unlinkRadio(component);
    while (AxComponent *child = c->first_child) axFreeComponent(child);
    unlinkFromTree(component);
    axFree(c->title);
    axFree(c->description);
    axFree(c->help_path);
    c->title = c->description = c->help_path = nullptr;
    // From here on axIsComponentAlive answers 0 for this address, until a new component is
    // registered there.
    g_live.erase(component);
    releaseId(c->component_id);
    // Cleared after release so that a repeated call cannot put the same id into the pool twice.
    c->component_id = 0;
}

// Creates the list on first use. Ids start at 1 because 0 stands for no id, and destroying_id
// starts at -1, which matches no component.
AxComponentList *componentList(void)
{
    if (!g_list) {
        g_list = new AxComponentList{};
        g_list->next_id = 1;
        g_list->destroying_id = -1;
    }
    return g_list;
}

// Hands out fresh ids from the counter first and reuses freed ones only after the counter is
// exhausted, oldest first. If 5 and then 2 were freed, 5 comes back before 2. Returns 0 when
// nothing is left, which axCreateComponentArg treats as failure.
int32_t takeId(void)
{
    AxComponentList *list = componentList();
    if (list->next_id <= AX_MAX_COMPONENT_ID) return list->next_id++;
    if (g_free_ids.empty()) return 0;
    int32_t id = g_free_ids.front();
    g_free_ids.pop_front();
    return id;
}

// Appends the child at the end, so sibling order is creation order. The child must not be in a
// list already: its next_sibling is not touched here and has to be null.
void linkChild(AxComponent *parent, AxComponent *child)
{
    AxComponentPart *p = &parent->component;
    AxComponentPart *c = &child->component;
    c->parent = parent;
    c->prev_sibling = p->last_child;
    if (p->last_child)
        p->last_child->component.next_sibling = child;
    else
        p->first_child = child;
    p->last_child = child;
}

// Same append as linkChild, but on the global list and without setting a parent. A null parent is
// what later sends unlinkFromTree and stepWindow to this list.
void linkWindow(AxComponent *window)
{
    AxComponentList *list = componentList();
    window->component.prev_sibling = list->last_window;
    if (list->last_window)
        list->last_window->component.next_sibling = window;
    else
        list->first_window = window;
    list->last_window = window;
}

bool isInternalFrame(AxComponent *component)
{
    return axIsFrame(component) && AX_FRAME(component)->internal_window == 1;
}

bool isDialogLike(AxComponent *component)
{
    return axIsKindOf(component, "Dialog") ||
           (axIsKindOf(component, "Frame") && AX_FRAME(component)->window_type == 1);
}

// Moves one place and wraps around at the end. A window with a parent circles among that parent's
// children, while one without circles through the global list, which must exist. A lone entry
// steps to itself.
AxComponent *stepWindow(AxComponent *from, bool forward)
{
    AxComponentPart *c = &from->component;
    AxComponent *next = forward ? c->next_sibling : c->prev_sibling;
    if (next) return next;
    if (c->parent) return forward ? c->parent->component.first_child : c->parent->component.last_child;
    return forward ? g_list->first_window : g_list->last_window;
}

// Finds the next window that qualifies, or returns the component itself when no other does. With
// windows A, D (a dialog) and B, going forward from A gives B, or D if with_dialogs is 1. A
// component that is not a window gives null.
AxComponent *cycleWindow(AxComponent *component, int with_dialogs, bool forward)
{
    if (!g_list || !component || !component->object.klass->window_flag) return nullptr;
    for (AxComponent *candidate = stepWindow(component, forward); candidate;
         candidate = stepWindow(candidate, forward)) {
        // Tested before the filters, so the walk also ends when the starting window is itself an
        // internal frame or a dialog that the filters would skip.
        if (candidate == component) return component;
        if (!isInternalFrame(candidate) && axIsWindow(candidate) &&
            (with_dialogs == 1 || !isDialogLike(candidate)))
            return candidate;
    }
    return component;
}

// The flag is stored even when the class has no set_sensitive method. axSetSensitive differs:
// without the method it fails and leaves the flag alone.
void applySensitivity(AxComponent *component, int flag)
{
    component->component.sensitive = flag;
    if (auto set = axFindMethod(component, &AxComponentMethods::set_sensitive)) set(component, flag);
}

// Applies a level to the component and everything below it. One that has not been created ends the
// descent, so its children are not reached either. Components outside the group keep their state,
// but their children are still visited.
void setSenseLevel(AxComponent *component, int group, int level, bool initial)
{
    if (!axIsCreated(component)) return;
    AxComponentPart *c = &component->component;
    // A negative group addresses every component whose group id is 0 or higher, plus any whose id
    // equals that same negative number.
    if ((group < 0 && c->group_id >= 0) || c->group_id == group) {
        // The level is compared with the component's threshold: with sense_level 3, level 2
        // switches it off and level 3 switches it on. The default threshold of -1 is below any
        // level the callers pass, so such a component is not switched off. An initial pass only
        // switches off and leaves the rest as they were.
        c->current_level = level;
        if (level < c->sense_level)
            applySensitivity(component, 0);
        else if (!initial)
            applySensitivity(component, 1);
    }
    for (AxComponent *child = c->first_child; child; child = child->component.next_sibling)
        setSenseLevel(child, group, level, initial);
}

int setCurrentSenseLevel(AxComponent *only_window, int group, int level, bool initial)
{
    if (!g_list) return 0;
    // Levels below 1 become 0, so a stored level cannot fall back to the -1 that means not
    // initialised.
    if (level < 1) level = 0;
    for (AxComponent *w = g_list->first_window; w; w = w->component.next_sibling) {
        if (only_window && w != only_window) continue;
        if (initial && w->component.current_level >= 0) continue;
        setSenseLevel(w, group, level, initial);
    }
    if (initial) g_list->sense_initialized = 1;
    return 1;
}

// Searches depth first, the component before its children, and returns the level of the first
// match. A match whose level is still -1 looks the same as no match, so the search goes on to the
// next sibling.
int firstGroupLevel(AxComponent *component, int group)
{
    if (!component) return -1;
    if (component->component.group_id == group) return component->component.current_level;
    for (AxComponent *child = component->component.first_child; child;
         child = child->component.next_sibling) {
        int level = firstGroupLevel(child, group);
        if (level != -1) return level;
    }
    return -1;
}

// An Image with its off-screen surface answers its surface's size.
bool isDrawableImage(AxComponent *component)
{
    return axIsOwnKind(component, "Image") && AX_PRIMITIVE(component)->offscreen_dc;
}

// Chooses which of the two sizes axGetSize reports: the client area for these kinds, the
// component's own size for the rest.
bool measuresClient(AxComponent *component)
{
    return axIsCompositeComponent(component) || axIsCanvas(component) || axIsPluginCanvas(component) ||
           isDrawableImage(component);
}

} // namespace

// Root of the class chain: with no superclass, the walk in axIsKindOf ends here. Its layout,
// window and container flags are 0, so a plain component counts as none of these.
AxClassRec axComponentClassRec = {
    .name = "Component",
    .superclass = nullptr,
    .object_size = int32_t(sizeof(AxComponent)),
    .param_count = int32_t(sizeof(kComponentParams) / sizeof(kComponentParams[0])),
    .params = kComponentParams,
    .part_init = componentPartInit,
    .part_free = componentPartFree,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = nullptr,
    .destroy = nullptr,
    .set_params = nullptr,
    .get_params = nullptr,
    .layout_flag = 0,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axComponentClass = &axComponentClassRec;

// Null until the first component is created, because the list is made on demand.
AxComponentList *axGetComponentList(void) { return g_list; }

// The hook is called by axDestroyComponent with 0 as its argument. Passing null here turns the
// call off.
void axSetComponentQuitHook(AxQuitHook hook) { g_quit_hook = hook; }

// Allocates the object, links it into the tree or window list, gives it an id and a serial, and
// applies the arguments last. Returns null on failure, after undoing the steps already taken.
AxComponent *axCreateComponentArg(AxClassRec *klass, const char *kind, const char *name, AxComponent *parent,
                                  const AxArg *args, int count)
{
    if (!klass) return nullptr;
    AxComponent *component = reinterpret_cast<AxComponent *>(axAllocObject(klass, kind, name));
    if (!component) return nullptr;
    componentList();
    AxComponentPart *c = &component->component;
    if (parent) {
        c->window = parent->component.window;
        // A parent with a content component receives its children there, so axGetParent on the new
        // child returns the content component and not the parent passed in.
        AxComponent *actual =
            parent->component.content_component ? parent->component.content_component : parent;
        linkChild(actual, component);
    }
    // A window replaces the window inherited from its parent with itself. It joins the global list
    // only without a parent, since the sibling links can serve just one list at a time.
    if (klass->window_flag == 1 && axIsPrimitive(component)) {
        c->window = component;
        if (!parent) linkWindow(component);
    }
    c->content_component = nullptr;
    c->component_id = takeId();
    // Set before the arguments are applied, so that lGroupId or lSenseLevel among them takes
    // precedence.
    c->group_id = 0;
    c->sense_level = -1;
    c->serial = g_next_serial++;
    g_live[component] = c->serial;
    // Running out of ids and a rejected argument share one exit. Freeing the component also takes
    // it out of the tree and the live map and returns its id, so linking first does no harm.
    if (c->component_id == 0 || axSetObjectParamsArg(&component->object, args, count) == 0) {
        axDebug(50, "axCreateComponentArg", "axSetParamsArg error\n");
        axFreeComponent(component);
        return nullptr;
    }
    return component;
}

void axFreeComponent(AxComponent *component) { axFreeObject(&component->object); }

// The pointer serves as a lookup key and is not read, so it may belong to a component already
// freed. If an address held serial 7 and now holds serial 12, asking with 7 answers 0.
int axIsComponentAlive(const AxComponent *component, uint64_t serial)
{
    auto it = g_live.find(component);
    return it != g_live.end() && it->second == serial ? 1 : 0;
}

uint64_t axGetComponentSerial(const AxComponent *component)
{
    return component ? component->component.serial : 0;
}

int axIsComponentDestroying(const AxComponent *component)
{
    return component ? component->component.destroying : 0;
}

// Returns 0 for a component that is not created or is already being destroyed, otherwise 1. The
// destroying mark is set before any other work, so a nested call for the same component returns at
// once.
int axDestroyComponent(AxComponent *component, int quit_flag)
{
    if (!axIsCreated(component)) return 0;
    AxComponentPart *c = &component->component;
    if (c->destroying) {
        axDebug(80, "axDestroyComponent", "already destroyed\n");
        return 0;
    }
    c->destroying = 1;
    g_list->destroying_id = c->component_id;
    bool ends_application = false;
    if (component->object.klass->window_flag) {
        // Must be asked before the popdown and the destruction: axIsLastWindow counts visible
        // windows in the list, and this one has to be among them.
        ends_application = axIsLastWindow(component) == 1 || axIsMainFrame(component);
        axPopdownWindow(component);
    }
    axDestroyObject(&component->object);
    // Runs after the destruction and uses only values kept in locals, because the component may no
    // longer be readable here.
    if (quit_flag == 1 && ends_application && g_quit_hook) {
        axDebug(10, "axDestroyComponent", "last window, call axQuit\n");
        g_quit_hook(0);
    }
    return 1;
}

int axDeleteComponent(AxComponent *component) { return axDestroyComponent(component, 1); }

// Destroys the whole window the component belongs to, not just the component, and may trigger the
// quit hook.
int axDestroyWindow(AxComponent *component)
{
    return component ? axDestroyComponent(axGetWindow(component), 1) : 0;
}

// Passes 0 as the quit flag, so the quit hook is not called even when the last window goes.
void axDestroyAllWindow(void)
{
    if (!g_list) return;
    // Each window is destroyed after its successor is known; the walk ends when
    // it comes back to the window it started from.
    AxComponent *current = g_list->first_window;
    while (current) {
        AxComponent *next = current;
        do {
            next = stepWindow(next, true);
        } while (next && next != current && (isInternalFrame(next) || !axIsWindow(next)));
        axDestroyComponent(current, 0);
        // Destroying one window can take others with it, so the saved successor is looked up in
        // the live map before it is used. A successor equal to the current window means no other
        // was left.
        if (next == current || !g_live.count(next)) break;
        current = next;
    }
}

AxComponent *axGetParent(AxComponent *component) { return component ? component->component.parent : nullptr; }

AxComponent *axGetNextSibling(AxComponent *component)
{
    return component ? component->component.next_sibling : nullptr;
}

AxComponent *axGetPrevSibling(AxComponent *component)
{
    return component ? component->component.prev_sibling : nullptr;
}

AxComponent *axGetWindow(AxComponent *component) { return component ? component->component.window : nullptr; }

AxComponent *axGetComponent(AxComponent *component)
{
    return component ? component->component.content_component : nullptr;
}

// Null stands for the root of everything and gives the first top-level window. axGetNumChildren
// relies on this, so with null it counts the windows in the global list.
AxComponent *axGetChild(AxComponent *component)
{
    if (!component) return g_list ? g_list->first_window : nullptr;
    return component->component.first_child;
}

AxComponent *axGetLastChild(AxComponent *component)
{
    if (!component) return g_list ? g_list->last_window : nullptr;
    return component->component.last_child;
}

namespace {
// A Box directly inside a TabBox counts as visible whatever its own flag says, so the sibling
// walks below do not skip tab pages that are hidden.
bool visibleOrPage(AxComponent *component)
{
    return axIsVisible(component) || (axIsKindOf(component, "Box") && axIsTabBox(axGetParent(component)));
}
} // namespace

AxComponent *axGetNextVisibleSibling(AxComponent *component)
{
    for (AxComponent *s = axGetNextSibling(component); s; s = s->component.next_sibling)
        if (visibleOrPage(s)) return s;
    return nullptr;
}

AxComponent *axGetPrevVisibleSibling(AxComponent *component)
{
    for (AxComponent *s = axGetPrevSibling(component); s; s = s->component.prev_sibling)
        if (visibleOrPage(s)) return s;
    return nullptr;
}

int axGetNumChildren(AxComponent *component)
{
    int n = 0;
    for (AxComponent *child = axGetChild(component); child; child = child->component.next_sibling) n++;
    return n;
}

// Null gives -1, which differs from 0, the value of a component without an id.
int axGetComponentId(AxComponent *component) { return component ? component->component.component_id : -1; }

// Climbs from component towards the root looking for target. A component counts as its own
// ancestor. Target's content component is accepted too, since that is where children created under
// target are linked.
int axIsAncestor(AxComponent *component, AxComponent *target)
{
    if (!component || !target) return 0;
    AxComponent *content = target->component.content_component;
    for (AxComponent *c = component; c; c = c->component.parent)
        if (c == target || (content && c == content)) return 1;
    return 0;
}

int axIsInside(AxComponent *component, AxComponent *container) { return axIsAncestor(component, container); }

// Returns the nearest name, going upwards, that does not begin with an underscore: for a part
// named "_text" inside "ok" the answer is "ok". An empty name also ends the search. If no such
// name exists, the component's own name is returned, provided the topmost ancestor has one.
const char *axGetName(AxComponent *component)
{
    if (!component) return nullptr;
    AxComponent *top = component;
    for (AxComponent *c = component; c; c = c->component.parent) {
        const char *name = c->object.name;
        if (name && name[0] != '_') return name;
        top = c;
    }
    return top->object.name ? component->object.name : nullptr;
}

// Falls back from the title to the object name and then to an empty text, so callers need not
// check for null.
const char *axGetTitle(AxComponent *component)
{
    if (!component) return "";
    if (component->component.title && component->component.title[0]) return component->component.title;
    if (component->object.name && component->object.name[0]) return component->object.name;
    return "";
}

// An object's kind text may differ from its class name, so it is compared first, then the class
// and each of its superclasses.
int axIsKindOf(AxComponent *component, const char *name)
{
    if (!component || !name) return 0;
    if (component->object.kind && strcmp(component->object.kind, name) == 0) return 1;
    for (AxClassRec *k = component->object.klass; k; k = k->superclass)
        if (strcmp(k->name, name) == 0) return 1;
    return 0;
}

int axIsKindOfEx(AxComponent *component, const char *name)
{
    // No class of this library answers kind tests beyond its chain yet; the
    // dialog box's answer for "Dialog" comes with that class.
    return axIsKindOf(component, name);
}

// Tests the most specific name only: the kind if there is one, else the class name. An object of
// kind "Image" whose class derives from Primitive passes axIsKindOf for "Primitive" but fails
// here.
int axIsOwnKind(AxComponent *component, const char *name)
{
    if (!component || !name) return 0;
    const char *own = component->object.kind ? component->object.kind : component->object.klass->name;
    return strcmp(own, name) == 0 ? 1 : 0;
}

int axIsCreated(AxComponent *component) { return component ? component->object.created : 0; }

int axIsWindow(AxComponent *component) { return component ? component->object.klass->window_flag : 0; }

int axIsCompositeComponent(AxComponent *component)
{
    return component ? component->object.klass->container_flag : 0;
}

// Tab pages take part in layout even when hidden. Others need both the class's layout flag and
// their own visible flag.
int axIsLaidOut(AxComponent *component)
{
    if (!component) return 0;
    if (axIsKindOf(component, "Box") && axIsTabBox(axGetParent(component))) return 1;
    return component->object.klass->layout_flag == 1 && component->component.visible == 1;
}

int axIsPrimitive(AxComponent *component) { return axIsKindOf(component, "Primitive"); }
int axIsCanvas(AxComponent *component) { return axIsKindOf(component, "Canvas"); }
int axIsTabBox(AxComponent *component) { return axIsKindOf(component, "TabBox"); }
int axIsToolBar(AxComponent *component) { return axIsKindOf(component, "ToolBar"); }
int axIsStatusBar(AxComponent *component) { return axIsKindOf(component, "StatusBar"); }
int axIsPluginCanvas(AxComponent *component) { return axIsKindOf(component, "PluginCanvas"); }
int axIsMainFrame(AxComponent *component) { return axIsKindOf(component, "MainFrame"); }

int axIsFrame(AxComponent *component)
{
    return axIsKindOf(component, "Frame") || axIsKindOf(component, "MainFrame");
}

void *axGetCallbackData(AxComponent *component)
{
    return component ? component->component.callback_data : nullptr;
}

int axGetSenseLevel(AxComponent *component) { return component ? component->component.sense_level : -1; }

// Stores the threshold without comparing it to the current level, so the component's sensitivity
// changes the next time a level is applied to its group.
int axSetSenseLevel(AxComponent *component, int level)
{
    if (!component) return 0;
    component->component.sense_level = level;
    return 1;
}

// Records the wanted size without resizing anything; axSetSize is the call that changes the actual
// size.
int axSetRequiredSize(AxComponent *component, int width, int height)
{
    if (!axIsCreated(component)) return 0;
    component->component.initial_width = width;
    component->component.initial_height = height;
    return 1;
}

int axIsSpacingOn(AxComponent *component) { return component ? component->component.spacing_on : 0; }

// Searches from the window's root, so components of the same window get the same answer wherever
// they sit. Gives -1 if nothing matches.
int axGetGroupCurrentLevel(AxComponent *component, int group)
{
    return firstGroupLevel(axGetWindow(component), group);
}

int axSetParamsArg(void *object, const AxArg *args, int count)
{
    return axSetObjectParamsArg(static_cast<AxObject *>(object), args, count);
}

int axGetParamsArg(void *object, const AxArg *args, int count)
{
    return axGetObjectParamsArg(static_cast<AxObject *>(object), args, count);
}

// The variable arguments are first gathered into a list. That list lives until the call below
// returns, and the work is then the same as in axSetParamsArg.
int axSetParams(void *object, ...)
{
    std::vector<AxArg> args;
    va_list list;
    va_start(list, object);
    axGatherSetArgs(&list, &args);
    va_end(list);
    return axSetParamsArg(object, args.data(), int(args.size()));
}

int axGetParams(void *object, ...)
{
    std::vector<AxArg> args;
    va_list list;
    va_start(list, object);
    axGatherGetArgs(&list, &args);
    va_end(list);
    return axGetParamsArg(object, args.data(), int(args.size()));
}

int axGetIntParam(AxComponent *component, const char *key, int fallback)
{
    int32_t value = fallback;
    // For reading, the argument carries the address the result is written to, not a value. The
    // target is 32 bits wide, so the key must name an int32_t parameter.
    AxArg arg{key, int64_t(reinterpret_cast<intptr_t>(&value))};
    if (!component || !axGetObjectParamsArg(&component->object, &arg, 1)) return fallback;
    return value;
}

int axIsVisible(AxComponent *component) { return component ? component->component.visible : 0; }

int axIsSensitive(AxComponent *component) { return component ? component->component.sensitive : 0; }

// Needs a set_sensitive method and returns that method's result. The flag is stored before the
// call, so the method already sees the new state.
int axSetSensitive(AxComponent *component, int flag)
{
    if (!axIsCreated(component)) return 0;
    auto set = axFindMethod(component, &AxComponentMethods::set_sensitive);
    if (!set) return 0;
    component->component.sensitive = flag;
    return set(component, flag);
}

void *axGetUserData(AxComponent *component) { return component ? component->component.user_data : nullptr; }

int axSetUserData(AxComponent *component, void *data)
{
    if (!component) return 0;
    component->component.user_data = data;
    return 1;
}

// Answers from the stored size when there is one, except for plugin canvases, which are measured
// on every call. On failure the stored size is reset and the caller's variables are left
// untouched. Either output may be null.
int axGetClientSize(AxComponent *component, int *width, int *height)
{
    if (!axIsCreated(component)) return 0;
    AxComponentPart *c = &component->component;
    if (axIsPluginCanvas(component) || c->client_width == -1 || c->client_height == -1) {
        auto get = axFindMethod(component, &AxComponentMethods::get_client_size);
        int w = -1, h = -1;
        if (!get || !get(component, &w, &h)) {
            c->client_width = c->client_height = -1;
            return 0;
        }
        c->client_width = w;
        c->client_height = h;
        // For a window the measured client size also becomes its component size, so
        // axGetComponentSize then returns the same numbers.
        if (component->object.klass->window_flag) {
            c->current_width = w;
            c->current_height = h;
        }
    }
    if (width) *width = c->client_width;
    if (height) *height = c->client_height;
    return 1;
}

int axGetComponentSize(AxComponent *component, int *width, int *height)
{
    if (!axIsCreated(component)) return 0;
    AxComponentPart *c = &component->component;
    if (c->current_width < 0 || c->current_height < 0) {
        auto get = axFindMethod(component, &AxComponentMethods::get_size);
        int w = -1, h = -1;
        if (!get || !get(component, &w, &h)) {
            c->current_width = c->current_height = -1;
            return 0;
        }
        c->current_width = w;
        c->current_height = h;
    }
    if (width) *width = c->current_width;
    if (height) *height = c->current_height;
    return 1;
}

int axGetSize(AxComponent *component, int *width, int *height)
{
    if (measuresClient(component)) return axGetClientSize(component, width, height);
    return axGetComponentSize(component, width, height);
}

// A width or height of 0 or less keeps the current one: a 120 by 40 component given 200 and 0
// becomes 200 by 40. The call fails if both are 0 or less.
int axSetSize(AxComponent *component, int width, int height)
{
    if (!axIsCreated(component) || (width <= 0 && height <= 0)) return 0;
    AxComponentPart *c = &component->component;
    if (width <= 0) width = c->current_width;
    if (height <= 0) height = c->current_height;
    // The old client size no longer holds once the component is resized, so it is dropped and
    // measured again on the next query. It stays dropped even if the resize fails.
    c->client_width = c->client_height = -1;
    auto set = axFindMethod(component, &AxComponentMethods::set_size);
    if (!set || !set(component, width, height)) {
        axDebug(50, "axSetSize", "failed\n");
        return 0;
    }
    if (component->object.klass->window_flag) {
        c->prev_width = c->prev_height = -1;
    } else {
        c->prev_width = c->current_width;
        c->prev_height = c->current_height;
    }
    c->current_width = width;
    c->current_height = height;
    // A frame's contents are adjusted last, after the new size has been stored.
    if (axIsFrame(component)) axAdjustComponentSize(component);
    return 1;
}

int axSetComponentSize(AxComponent *component, int width, int height)
{
    return axSetSize(component, width, height);
}

namespace {
// A layout_mark of 1 suppresses the adjustment. Status bars are included although their class may
// lack the layout flag, since showing or hiding one changes the room left in the parent.
void relayoutParent(AxComponent *component)
{
    if (component->component.layout_mark == 1) return;
    if (component->object.klass->layout_flag || axIsStatusBar(component))
        axAdjustComponentSize(axGetParent(component));
}
} // namespace

int axMapComponent(AxComponent *component)
{
    if (!axIsCreated(component)) return 0;
    auto map = axFindMethod(component, &AxComponentMethods::map);
    if (!map) return 1;
    int result = map(component);
    // Must be set before the parent is adjusted, because axIsLaidOut reads this flag. It is set
    // whatever the map method returned; a class without that method leaves before this point with
    // 1.
    component->component.visible = 1;
    relayoutParent(component);
    return result;
}

int axUnmapComponent(AxComponent *component)
{
    if (!axIsCreated(component)) return 0;
    auto unmap = axFindMethod(component, &AxComponentMethods::unmap);
    if (!unmap) return 1;
    AxComponentPart *c = &component->component;
    // Sizes taken while the component was shown are forgotten, so the next query measures again.
    c->prev_width = c->prev_height = c->current_width = c->current_height = -1;
    c->client_width = c->client_height = -1;
    int result = unmap(component);
    c->visible = 0;
    relayoutParent(component);
    return result;
}

AxComponent *axGetNextWindow(AxComponent *component, int with_dialogs)
{
    return cycleWindow(component, with_dialogs, true);
}

AxComponent *axGetPrevWindow(AxComponent *component, int with_dialogs)
{
    return cycleWindow(component, with_dialogs, false);
}

// Counts the visible windows in the global list apart from internal frames, and answers 1 if this
// window is the sole one. With two visible windows the answer is 0 for both. A hidden window, or
// one with a parent, is not among those counted and gets 0.
int axIsLastWindow(AxComponent *component)
{
    if (!g_list || !axIsCreated(component)) return 0;
    AxComponent *window = component->object.klass->window_flag ? component : axGetWindow(component);
    if (!window || axIsKindOf(window, "Dialog")) return 0;
    long count = 0;
    bool among = false;
    for (AxComponent *w = g_list->first_window; w; w = w->component.next_sibling)
        if (!isInternalFrame(w) && w->component.visible == 1) {
            count++;
            among = among || w == window;
        }
    int flag = among && count < 2 ? 1 : 0;
    axDebug(80, "axIsLastWindow", "flag = %d, num_window = %ld, num_dialog = %ld\n", flag, count, 0L);
    return flag;
}

int axSetGroupSenseLevel(int group, int level) { return setCurrentSenseLevel(nullptr, group, level, false); }

// Limits the change to the component's own window, whereas axSetGroupSenseLevel reaches every
// window in the list. Negative levels are raised to 0.
int axSetWindowSenseLevel(AxComponent *component, int group, int level)
{
    if (!axIsCreated(component)) return 0;
    setSenseLevel(axGetWindow(component), group, level < 0 ? 0 : level, false);
    return 1;
}

// Gives windows without a level the starting level 0 and switches off components whose threshold
// is above it: sense_level 1 goes off, while 0 and -1 stay as they are. A window that already has
// a level is skipped with its whole subtree, so later calls affect newly created windows.
int axSetInitSenseLevel(void)
{
    if (!g_list) return 0;
    for (AxComponent *w = g_list->first_window; w; w = w->component.next_sibling) {
        AxComponentPart *c = &w->component;
        if (c->current_level >= 0) continue;
        if (c->group_id >= -1) {
            c->current_level = 0;
            if (c->sense_level > 0 && axIsCreated(w)) applySensitivity(w, 0);
        }
        // The window was handled above, so the walk starts at its children. The last argument
        // keeps this pass from switching anything on that was switched off by other means.
        for (AxComponent *child = c->first_child; child; child = child->component.next_sibling)
            setSenseLevel(child, -1, 0, true);
    }
    g_list->sense_initialized = 1;
    axDebug(80, "axSetInitSenseLevel", "done\n");
    return 1;
}

int axAddCallback(AxComponent *component, int call_type, AxCallbackFunc function, void *data)
{
    auto add = axFindMethod(component, &AxComponentMethods::add_callback);
    return add ? add(component, 0, call_type, function, data) : 0;
}

// Differs from axAddCallback only in passing 1 for the propagate argument.
int axAddCallbackPropagate(AxComponent *component, int call_type, AxCallbackFunc function, void *data)
{
    auto add = axFindMethod(component, &AxComponentMethods::add_callback);
    return add ? add(component, 1, call_type, function, data) : 0;
}

int axRemoveCallback(AxComponent *component, int call_type, AxCallbackFunc function, void *data)
{
    auto remove = axFindMethod(component, &AxComponentMethods::remove_callback);
    return remove ? remove(component, call_type, function, data) : 0;
}

// Null gives -1, the same value a component has before any event, which is distinct from
// AX_CR_NONE.
int axGetCallbackReason(AxComponent *component) { return component ? component->component.call_reason : -1; }

// One of x and y may be null, but not both. The class's method receives both pointers unchanged,
// so it has to cope with a null one.
int axGetCallbackMousePosition(AxComponent *component, int *x, int *y)
{
    if (!axIsCreated(component) || (!x && !y)) return 0;
    auto get = axFindMethod(component, &AxComponentMethods::mouse_position);
    return get ? get(component, x, y) : 0;
}

int axGetCallbackKeySym(AxComponent *component, unsigned long *keysym)
{
    if (!axIsCreated(component) || !keysym) return 0;
    auto get = axFindMethod(component, &AxComponentMethods::key_sym);
    return get ? get(component, keysym) : 0;
}

// Failure is reported as -1 here, not 0 as in the key symbol and mouse position queries. The
// buffer must exist and have room for at least one byte.
int axGetCallbackString(AxComponent *component, char *buffer, int size, int *cut)
{
    if (!axIsCreated(component) || !buffer || size <= 0) return -1;
    auto get = axFindMethod(component, &AxComponentMethods::typed_char);
    return get ? get(component, buffer, size, cut) : -1;
}
