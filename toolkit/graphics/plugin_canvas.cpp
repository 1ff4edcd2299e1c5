// PluginCanvas: loads a drawing plug-in, holds its instance, runs the draw
// function for the pages the plug-in asks for, and keeps the plug-in's own
// objects of the toolkit's polygons.

#include "toolkit/graphics/plugin_canvas.h"

#include <cstring>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/primitive.h"
#include "toolkit/graphics/draw.h"

namespace {

// Gives a field's offset from the start of the whole canvas object, not from its part, because a
// parameter record addresses the object. It adds the place of the part to the place of the field
// in it: with 64-bit pointers draw_func lies 32 bytes into the part, so its entry is the part's
// offset plus 32.
#define PC(field) uint32_t(offsetof(AxPluginCanvas, canvas) + offsetof(AxPluginCanvasPart, field))
constexpr uint32_t kAll = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;

// The plug-in name lacks the SET flag because the plug-in is loaded once, in axPluginCanvasCreate,
// and a later name would not change it. The draw function and its data are read afresh at each
// host callback, so they may be set at any time.
const AxParamRec kPluginCanvasParams[] = {
    {"SPluginName", AX_PARAM_CREATE | AX_PARAM_GET, PC(plugin_name), nullptr},
    {"FDrawFunc", kAll, PC(draw_func), nullptr},
    {"PDrawData", kAll, PC(draw_data), nullptr},
};

// Casts without a class check, so a caller must already know that the component is a PluginCanvas.
// The class's own slots know it by being called; the public functions ask axIsPluginCanvas first.
AxPluginCanvasPart *partOf(AxComponent *component)
{
    return &reinterpret_cast<AxPluginCanvas *>(component)->canvas;
}

// The cast holds because the general plug-in record is the first member of AxDrawingPluginRec. It
// is meaningful only for a plug-in whose type is "drawing 1.1", which axPluginCanvasCreate and the
// axIsDrawingPlugin tests establish.
AxDrawingPluginRec *recOf(AxPlugin *plugin)
{
    return plugin ? reinterpret_cast<AxDrawingPluginRec *>(plugin->rec) : nullptr;
}

void pluginCanvasPartInit(AxObject *object)
{
    AxPluginCanvasPart *part = partOf(reinterpret_cast<AxComponent *>(object));
    part->num_page = 1;
}

// Clearing the pointer is what marks the canvas as having no plug-in: the record and instance
// getters then return null, and a second pass through pluginCanvasDestroy stops at once.
void releasePlugin(AxPluginCanvasPart *part)
{
    axFreePlugin(part->plugin);
    part->plugin = nullptr;
}

// Takes the node off the polygon's list and the record's list. A node without a predecessor is the
// head, so the owner's head pointer moves instead: with A and B on a polygon, removing A makes
// polygon->instances B and B->prev null. The node's own links are left as they were, so it must be
// freed or relinked afterwards.
void unlinkNode(AxPluginPolygonInstance *node)
{
    if (node->prev)
        node->prev->next = node->next;
    else if (node->polygon)
        node->polygon->instances = node->next;
    if (node->next) node->next->prev = node->prev;
    if (node->prev_in_plugin)
        node->prev_in_plugin->next_in_plugin = node->next_in_plugin;
    else if (node->rec)
        node->rec->polygon_instances = node->next_in_plugin;
    if (node->next_in_plugin) node->next_in_plugin->prev_in_plugin = node->prev_in_plugin;
}

// Unlinks before calling the plug-in, so neither list still reaches the node while its instance is
// being freed. The instance belongs to the plug-in and goes through its function; the node was
// allocated here and goes through axFree.
void freeNode(AxPluginPolygonInstance *node)
{
    unlinkNode(node);
    if (node->rec && node->rec->free_polygon_instance) node->rec->free_polygon_instance(node->instance);
    axFree(node);
}

// Ends because freeNode moves the record's head to the next node each time. The nodes leave their
// polygons' lists too, so no polygon keeps a pointer to an instance of this record.
int freeRecNodes(AxDrawingPluginRec *rec)
{
    while (rec->polygon_instances) freeNode(rec->polygon_instances);
    return 1;
}

// Runs as the destroy slot and again from the part's free function. The order is the plug-in's
// component, then the polygon instances, then the plug-in itself, since the first two steps still
// call through the record.
int pluginCanvasDestroy(AxObject *object)
{
    AxPluginCanvasPart *part = partOf(reinterpret_cast<AxComponent *>(object));
    AxDrawingPluginRec *rec = recOf(part->plugin);
    // Also the way out for a canvas whose plug-in failed to load and for the second of two calls.
    if (!rec) return 1;
    if (rec->destroy_component) rec->destroy_component(part->plugin->instance);
    // Polygon instances hang on the record, which canvases with the same plug-in share, so only
    // the last user frees them. With two canvases the count is 2 at the first destroy and the
    // instances stay; at the second it is 1 and they go.
    if (axGetPluginRefCount(part->plugin) <= 1) freeRecNodes(rec);
    releasePlugin(part);
    return 1;
}

// Children are freed without their destroy slot: the plug-in goes here too.
void pluginCanvasPartFree(AxObject *object) { pluginCanvasDestroy(object); }

// The result is the plug-in's own, or 0 when there is no plug-in or it has no set_size.
int pluginCanvasSetSize(AxComponent *component, int width, int height)
{
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(component);
    return rec && rec->set_size ? rec->set_size(axGetPluginCanvasInstance(component), width, height) : 0;
}

// Serves both size slots of the class. The size is asked for only while a target is open;
// otherwise 0 is returned and width and height are left untouched.
int pluginCanvasClientSize(AxComponent *component, int *width, int *height)
{
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(component);
    // A drawable canvas has a record, so the second test may use rec without checking it for null;
    // the order of the two matters.
    if (!axIsPluginCanvasDrawable(component) || !rec->get_client_size) return 0;
    return rec->get_client_size(axGetPluginCanvasInstance(component), width, height);
}

int pluginCanvasSetSensitive(AxComponent *, int) { return 0; }

// Shared by the two variadic constructors. The vector owns the argument array only until this
// function returns, and the caller keeps the duty to call va_end.
AxComponent *createCollected(AxComponent *parent, const char *name, va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    return axCreatePluginCanvasArg(parent, name, args.data(), int(args.size()));
}

} // namespace

// The destroy and part_free slots lead to the same code, so the plug-in is released whichever way
// the canvas goes. Both size getters give the plug-in's client size, as the canvas has no frame of
// its own to add.
AxClassRec axPluginCanvasClassRec = {
    .name = "PluginCanvas",
    .superclass = &axComponentClassRec,
    .object_size = int32_t(sizeof(AxPluginCanvas)),
    .param_count = int32_t(sizeof(kPluginCanvasParams) / sizeof(kPluginCanvasParams[0])),
    .params = kPluginCanvasParams,
    .part_init = pluginCanvasPartInit,
    .part_free = pluginCanvasPartFree,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = axPluginCanvasCreate,
    .destroy = pluginCanvasDestroy,
    .set_params = nullptr,
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {.map = nullptr,
                .unmap = nullptr,
                .set_size = pluginCanvasSetSize,
                .get_size = pluginCanvasClientSize,
                .get_client_size = pluginCanvasClientSize,
                .set_sensitive = pluginCanvasSetSensitive,
                .reserved = nullptr,
                .add_callback = nullptr,
                .remove_callback = nullptr,
                .call_reason = nullptr,
                .mouse_position = nullptr,
                .key_sym = nullptr,
                .typed_char = nullptr},
};
AxClassRec *axPluginCanvasClass = &axPluginCanvasClassRec;

// Loads the plug-in, checks its type, makes its instance, and only then uses its functions. A
// failure on the way is logged and still returns 1: the component exists with a null plugin, and
// axIsPluginCanvasCreated is how a caller finds out.
int axPluginCanvasCreate(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    AxPluginCanvasPart *part = partOf(component);
    const char *name = axGetPluginCanvasPluginName(component);
    part->plugin = name ? axLoadPlugin(name) : nullptr;
    if (!part->plugin) {
        axDebug(10, "axPluginCanvasCreate", "cannot open plugin %s\n", name ? name : "");
        return 1; // the canvas exists, but nothing reaches it
    }
    // Must come before recOf, whose cast would read fields that another plug-in type's record does
    // not have.
    if (!axIsDrawingPlugin(part->plugin)) {
        axDebug(10, "axPluginCanvasCreate", "error: %s is not drawing plugin\n", name);
        releasePlugin(part);
        return 1;
    }
    if (!axInitPluginInstance(part->plugin)) {
        axDebug(10, "axPluginCanvasCreate", "error: cannot instantiate plugin\n");
        releasePlugin(part);
        return 1;
    }
    AxDrawingPluginRec *rec = recOf(part->plugin);
    // The component is registered as the callback's data, which is how axPluginCanvasHostCallback
    // finds the canvas again. It is set before create_component, so it is in place when the
    // plug-in makes its component.
    if (axTestPluginFlags(part->plugin, AX_DRAWING_PLUGIN_FLAG_HOST_DRAW))
        axSetPluginHostCallback(part->plugin, axPluginCanvasHostCallback, component);
    // The plug-in learns its parent before it creates its component. Without a parent, set_parent
    // is skipped and create_component gets a null window.
    AxComponent *parent = axGetParent(component);
    if (parent && rec->set_parent) rec->set_parent(part->plugin->instance, parent);
    if (rec->create_component) {
        // Zeroed working space for the plug-in, gone when this block ends, so the plug-in must not
        // keep its address.
        char scratch[512] = {};
        if (rec->create_component(part->plugin->instance, parent ? axGetWindowHandleWin(parent) : nullptr,
                                  scratch, 0) != 1) {
            axDebug(10, "axPluginCanvasCreate", "error: cannot create component\n");
            releasePlugin(part);
            return 1;
        }
    }
    // A callback given through the general component parameters replaces FDrawFunc and PDrawData,
    // as a pair, so that the function never runs with the other one's data.
    if (component->component.callback_func) {
        part->draw_func = component->component.callback_func;
        part->draw_data = component->component.callback_data;
    }
    return 1;
}

// The plug-in name is passed as the component's own name; axGetPluginCanvasPluginName falls back
// on it when SPluginName is not given.
AxComponent *axCreatePluginCanvasArg(AxComponent *parent, const char *plugin_name, const AxArg *args,
                                     int count)
{
    return axCreateComponentArg(axPluginCanvasClass, nullptr, plugin_name, parent, args, count);
}

AxComponent *axCreatePluginCanvas(AxComponent *parent, const char *plugin_name, ...)
{
    va_list list;
    va_start(list, plugin_name);
    AxComponent *canvas = createCollected(parent, plugin_name, &list);
    va_end(list);
    return canvas;
}

AxComponent *axCreatePrinterCanvas(AxComponent *parent, ...)
{
    va_list list;
    va_start(list, parent);
    AxComponent *canvas = createCollected(parent, "Printer", &list);
    va_end(list);
    return canvas;
}

AxDrawingPluginRec *axGetPluginCanvasRec(AxComponent *component)
{
    return axIsPluginCanvas(component) ? recOf(partOf(component)->plugin) : nullptr;
}

// Null for another kind of component, for a canvas without a plug-in, and for a plug-in without an
// instance, so one test of the result covers the three cases.
void *axGetPluginCanvasInstance(AxComponent *component)
{
    if (!axIsPluginCanvas(component) || !partOf(component)->plugin) return nullptr;
    return partOf(component)->plugin->instance;
}

int axIsPluginCanvasCreated(AxComponent *component) { return axGetPluginCanvasInstance(component) ? 1 : 0; }

// The plug-in must answer exactly 1; another nonzero value counts as not open. A plug-in without
// is_target_opened is never drawable.
int axIsPluginCanvasDrawable(AxComponent *component)
{
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(component);
    void *instance = axGetPluginCanvasInstance(component);
    return rec && instance && rec->is_target_opened && rec->is_target_opened(instance) == 1 ? 1 : 0;
}

// A plug-in without start_drawing has no start to wait for, so an open target is enough. With one,
// drawing_started must be set as well.
int axIsPluginCanvasDrawingStarted(AxComponent *component)
{
    if (!axIsPluginCanvasDrawable(component)) return 0;
    return !axGetPluginCanvasRec(component)->start_drawing || partOf(component)->drawing_started ? 1 : 0;
}

// SPluginName wins when it is not empty, otherwise the component's name is used. The string still
// belongs to the component, so the caller must not free it.
const char *axGetPluginCanvasPluginName(AxComponent *component)
{
    if (!axIsPluginCanvas(component)) return nullptr;
    const char *name = partOf(component)->plugin_name;
    return name && name[0] ? name : component->object.name;
}

// The plug-in calls this when it wants something drawn; data is the component registered at
// creation. It returns 1 on each path, including the ones that draw nothing.
int axPluginCanvasHostCallback(void *, int reason, void *value, void *data, ...)
{
    AxComponent *component = static_cast<AxComponent *>(data);
    if (!axIsPluginCanvas(component)) return 1;
    AxPluginCanvasPart *part = partOf(component);
    bool page_reason =
        reason == AX_DRAWING_PLUGIN_HOST_CR_DRAW || reason == AX_DRAWING_PLUGIN_HOST_CR_DRAW_PAGE;
    // The two page reasons are refused outside a started drawing. Other reasons are not held back
    // and go straight to the draw function.
    if (page_reason && !part->drawing_started) {
        axDebug(10, "axPluginCanvasHostCallback", "draw callback in drawing_started == AX_FALSE\n");
        return 1;
    }
    // The page number travels in the pointer value itself. It is stored before the draw function
    // runs, so that the function can ask which page it is on.
    if (reason == AX_DRAWING_PLUGIN_HOST_CR_DRAW_PAGE)
        part->current_page = int32_t(reinterpret_cast<intptr_t>(value));
    if (part->draw_func) part->draw_func(component, part->draw_data);
    // Counts up only after drawing. With current_page 1, a DRAW reason draws page 1 and leaves 2;
    // a DRAW_PAGE reason with value 3 draws page 3 and leaves 3.
    if (reason == AX_DRAWING_PLUGIN_HOST_CR_DRAW) part->current_page++;
    return 1;
}

int axIsDrawingPlugin(AxPlugin *plugin) { return axEqPluginType(plugin, AX_DRAWING_PLUGIN_TYPE); }

uint32_t axGetDrawingPluginType(AxPlugin *plugin)
{
    return axIsDrawingPlugin(plugin) ? recOf(plugin)->drawing_type : 0;
}

// Finds or makes the plug-in's object for a polygon, at most one per record. new_flag becomes 1
// only when the object was made by this call, which tells the caller that the plug-in has not yet
// been given the points.
void *axGetPluginPolygonInstance(AxPolygon *polygon, AxPlugin *plugin, int *new_flag)
{
    if (new_flag) *new_flag = 0;
    if (!polygon || !axIsDrawingPlugin(plugin)) return nullptr;
    AxDrawingPluginRec *rec = recOf(plugin);
    // A plug-in that keeps no objects of its own gets the polygon itself. No node is made and
    // new_flag stays 0, so there is nothing to free later.
    if (!rec->init_polygon_instance) return polygon;
    // The record is the key, not the plug-in instance, so two canvases using one record share the
    // polygon's object.
    for (AxPluginPolygonInstance *node = polygon->instances; node; node = node->next)
        if (node->rec == rec) return node->instance;
    void *instance = rec->init_polygon_instance(polygon);
    if (!instance) return nullptr;
    AxPluginPolygonInstance *node = static_cast<AxPluginPolygonInstance *>(xaxMalloc(sizeof *node));
    *node = AxPluginPolygonInstance{.polygon = polygon,
                                    .id = rec->header.id,
                                    .instance = instance,
                                    .prev = nullptr,
                                    .next = nullptr,
                                    .rec = rec,
                                    .prev_in_plugin = nullptr,
                                    .next_in_plugin = nullptr};
    // Walks to the end and appends, leaving prev at the last node passed, or null if the list was
    // empty. The same is then done for the record's list; a node on only one of them would be
    // missed when the other owner goes.
    AxPluginPolygonInstance **tail = &polygon->instances;
    while (*tail) {
        node->prev = *tail;
        tail = &(*tail)->next;
    }
    *tail = node;
    AxPluginPolygonInstance **plugin_tail = &rec->polygon_instances;
    while (*plugin_tail) {
        node->prev_in_plugin = *plugin_tail;
        plugin_tail = &(*plugin_tail)->next_in_plugin;
    }
    *plugin_tail = node;
    if (new_flag) *new_flag = 1;
    return instance;
}

// Returns the plug-in's object for a finished polygon and brings it up to date through
// polygon_event. An incomplete polygon is refused because its points are sent only once, when the
// object is new.
void *axGetPluginCanvasPolygonInstance(AxComponent *component, AxPolygon *polygon)
{
    if (!polygon || !polygon->complete || !axIsPluginCanvas(component)) return nullptr;
    AxPluginCanvasPart *part = partOf(component);
    int fresh = 0;
    void *instance = axGetPluginPolygonInstance(polygon, part->plugin, &fresh);
    if (!instance) {
        axDebug(10, "axGetPluginCanvasPolygonInstance", "axGetPluginPolygonInstance failed\n");
        return nullptr;
    }
    AxDrawingPluginRec *rec = recOf(part->plugin);
    if (!rec->polygon_event) return instance;
    void *plugin_instance = part->plugin->instance;
    // Replays the points once: three points give START, POINT, POINT and then END_POINT, whose
    // coordinates are 0.
    if (fresh) {
        for (int i = 0; i < polygon->count; i++) {
            int x = 0, y = 0;
            axGetPolygonPoint(polygon, i, &x, &y, 1);
            rec->polygon_event(plugin_instance, instance,
                               i == 0 ? AX_POLYGON_EVENT_START : AX_POLYGON_EVENT_POINT, x, y);
        }
        rec->polygon_event(plugin_instance, instance, AX_POLYGON_EVENT_END_POINT, 0, 0);
    }
    // Sent for new and known objects alike, on each call while the polygon has an offset, so a
    // plug-in should expect the event repeatedly.
    if (polygon->move_dx || polygon->move_dy)
        rec->polygon_event(plugin_instance, instance, AX_POLYGON_EVENT_MOVE, polygon->move_dx,
                           polygon->move_dy);
    return instance;
}

// The polygon's side of the cleanup, needed before a polygon's memory goes: the nodes also sit on
// the plug-ins' lists and point back at it.
int axFreePolygonInstances(AxPolygon *polygon)
{
    if (!polygon) return 0;
    while (polygon->instances) freeNode(polygon->instances);
    return 1;
}

// The plug-in's side of the cleanup, for all polygons at once. It affects every canvas that shares
// the record, and their next request makes the object anew.
int axFreeDrawingPluginPolygonInstances(AxPlugin *plugin)
{
    if (!axIsDrawingPlugin(plugin)) return 0;
    return freeRecNodes(recOf(plugin));
}
