/*
 * Defines a component that hands its drawing to a plug-in, and the function table through which
 * the plug-in is driven. Creating the canvas loads the plug-in and makes its instance; from then
 * on, calls go through the record with that instance as first argument. A plug-in that draws on
 * the host's behalf calls back into axPluginCanvasHostCallback, which runs the canvas's draw
 * function. Polygons are handed over as objects the plug-in makes for itself, linked both to the
 * polygon and to the record so that either side can free them.
 */
#pragma once
// PluginCanvas: a component without a window of its own whose drawing goes
// to a drawing plug-in ("drawing 1.1"), and the record such a plug-in fills.

#include <cstddef>
#include <cstdint>

#include "base/plugin/plugin.h"
#include "native/windows.h"
#include "toolkit/core/component.h"

struct AxGraphics;
struct AxPolygon;
struct AxPluginPolygonInstance;

#define AX_DRAWING_PLUGIN_TYPE "drawing 1.1"
#define AX_DRAWING_TYPE_PRINTER 2
#define AX_DRAWING_TYPE_FILE 4
// A plug-in with this flag gets axPluginCanvasHostCallback installed at creation; without it the
// canvas's draw function is not called from the plug-in.
#define AX_DRAWING_PLUGIN_FLAG_HOST_DRAW 0x80000u
#define AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE 0x100000u
// Draws the current page and then moves current_page on by one.
#define AX_DRAWING_PLUGIN_HOST_CR_DRAW 256
// Carries the page number in the callback's value; current_page is set to it before drawing and
// not moved on.
#define AX_DRAWING_PLUGIN_HOST_CR_DRAW_PAGE 257
// A new polygon object gets START with the first point, POINT for each further one, then END_POINT
// with 0, 0. MOVE carries an offset, not a position, and can come at any later request.
#define AX_POLYGON_EVENT_START 0
#define AX_POLYGON_EVENT_POINT 1
#define AX_POLYGON_EVENT_END_POINT 2
#define AX_POLYGON_EVENT_MOVE 3

// The table a drawing plug-in fills in. The canvas tests the optional functions for null before
// calling them, so a plug-in may leave out what it does not support. One record serves all
// instances of the plug-in; what belongs to one canvas is behind the instance pointer.
typedef struct AxDrawingPluginRec {
    // Must stay first: a general AxPluginRec pointer is cast to this type.
    AxPluginRec header;
    uint32_t drawing_type;
    uint32_t reserved0;
    void *reserved1[4];
    void (*set_parent)(void *instance, AxComponent *parent);
    // Must return 1 for success; after another value the canvas drops the plug-in. The scratch
    // buffer lasts only for the call, and parent is null when the canvas has no parent component.
    int (*create_component)(void *instance, HWND parent, void *scratch, int zero);
    int (*destroy_component)(void *instance);
    void *reserved2[2];
    int (*open_setup_dialog)(void *instance, const AxArg *args, int count);
    int (*set_paper)(void *instance, int paper, int orientation, double left, double right, double top,
                     double bottom);
    int (*get_paper)(void *instance, int *paper, int *orientation, double *left, double *right, double *top,
                     double *bottom);
    int (*set_page_range)(void *instance, int start, int end, int count);
    int (*get_page_range)(void *instance, int *start, int *end);
    void *reserved3;
    const char **file_type_list;
    const char **file_description_list;
    const char **file_filter_list;
    int (*set_file_type_index)(void *instance, int index);
    void *reserved4;
    int (*open_target_file)(void *instance, const char *file_name);
    int (*open_target_dialog)(void *instance, const AxArg *args, int count);
    int (*close_target)(void *instance);
    // The canvas counts as drawable only when this gives exactly 1; when it is null, the canvas
    // never is.
    int (*is_target_opened)(void *instance);
    uint32_t (*get_drawing_caps)(void *instance);
    uint32_t (*get_graphics_mode_caps)(void *instance);
    int (*set_size)(void *instance, int width, int height);
    int (*get_client_size)(void *instance, int *width, int *height);
    int (*get_printable_size)(void *instance, double *width, double *height);
    int (*set_scale)(void *instance, double x, double y);
    // When null, a canvas counts as started as soon as its target is open.
    int (*start_drawing)(void *instance, const char *document);
    int (*end_drawing)(void *instance);
    int (*next_page)(void *instance);
    int (*refresh)(void *instance);
    int (*copy_image)(void *instance, HDC source, int sx, int sy, int swidth, int sheight, int dx, int dy,
                      int dwidth, int dheight);
    int (*fill_rectangle)(void *instance, AxGraphics *graphics, int x, int y, int width, int height);
    int (*draw_rectangle)(void *instance, AxGraphics *graphics, int x, int y, int width, int height);
    int (*fill_arc)(void *instance, AxGraphics *graphics, int x, int y, int width, int height, double start,
                    double arc);
    int (*draw_arc)(void *instance, AxGraphics *graphics, int x, int y, int width, int height, double start,
                    double arc);
    int (*draw_line)(void *instance, AxGraphics *graphics, int x1, int y1, int x2, int y2);
    int (*draw_point)(void *instance, AxGraphics *graphics, int x, int y);
    int (*draw_string)(void *instance, AxGraphics *graphics, int x, int y, const char *text);
    int (*get_string_extent)(void *instance, AxGraphics *graphics, const char *text, int *x, int *y,
                             int *width, int *height, int *advance);
    // Head of the list of polygon objects made through this record, linked by next_in_plugin. The
    // toolkit keeps it, not the plug-in.
    AxPluginPolygonInstance *polygon_instances;
    // May be null; the AxPolygon itself then stands in as the polygon instance. A null result
    // means failure and nothing is recorded.
    void *(*init_polygon_instance)(AxPolygon *polygon);
    int (*free_polygon_instance)(void *polygon_instance);
    // May be null, in which case the plug-in is told neither points nor moves and has to take them
    // from the polygon.
    int (*polygon_event)(void *instance, void *polygon_instance, int event, int x, int y);
    int (*fill_polygon)(void *instance, AxGraphics *graphics, void *polygon_instance);
    int (*draw_polygon)(void *instance, AxGraphics *graphics, void *polygon_instance);
} AxDrawingPluginRec;

// These pin the layout that separately built plug-ins rely on, with 8-byte pointers. For example,
// drawing_type at 0x70 plus two 4-byte fields and four reserved pointers puts set_parent at 0x98.
// A new member may only take a reserved place; inserting one shifts what follows and breaks the
// build here.
static_assert(offsetof(AxDrawingPluginRec, drawing_type) == 0x70);
static_assert(offsetof(AxDrawingPluginRec, set_parent) == 0x98);
static_assert(offsetof(AxDrawingPluginRec, open_setup_dialog) == 0xC0);
static_assert(offsetof(AxDrawingPluginRec, file_type_list) == 0xF0);
static_assert(offsetof(AxDrawingPluginRec, open_target_file) == 0x118);
static_assert(offsetof(AxDrawingPluginRec, start_drawing) == 0x168);
static_assert(offsetof(AxDrawingPluginRec, fill_rectangle) == 0x190);
static_assert(offsetof(AxDrawingPluginRec, polygon_instances) == 0x1D0);
static_assert(offsetof(AxDrawingPluginRec, draw_polygon) == 0x1F8);
static_assert(sizeof(AxDrawingPluginRec) == 0x200);

// One polygon's instance made by one plug-in record, on two lists.
struct AxPluginPolygonInstance {
    AxPolygon *polygon;
    // Borrowed from the record's header, not a copy, so it is not freed with the node.
    const char *id;
    // What init_polygon_instance returned; owned by the plug-in and given back through
    // free_polygon_instance.
    void *instance;
    // Null at the head of the polygon's list, which is how unlinking knows to move
    // polygon->instances.
    AxPluginPolygonInstance *prev;
    AxPluginPolygonInstance *next;
    // Identifies the maker when a polygon's list is searched, and leads to the function that frees
    // the instance.
    AxDrawingPluginRec *rec;
    // The second list, headed by the record's polygon_instances; null at its head.
    AxPluginPolygonInstance *prev_in_plugin;
    AxPluginPolygonInstance *next_in_plugin;
};

struct AxPluginCanvasPart {
    // Null when no usable plug-in was loaded and after destruction; the other functions take that
    // as a canvas without an instance.
    AxPlugin *plugin;
    // The page the draw function is to draw; the host callback sets it or counts it up.
    int32_t current_page;
    // Starts at 1 for a new canvas.
    int32_t num_page;
    // While this is 0 the host callback refuses the page reasons.
    int32_t drawing_started;
    char *plugin_name;        // SPluginName
    AxCallbackFunc draw_func; // FDrawFunc
    void *draw_data;          // PDrawData
};

// The object and component parts come first, in the order of the base types, so a canvas pointer
// can be used as an AxObject or AxComponent pointer and cast back.
struct AxPluginCanvas {
    AxObject object;
    AxComponentPart component;
    AxPluginCanvasPart canvas;
};

extern AxClassRec axPluginCanvasClassRec;
extern AxClassRec *axPluginCanvasClass;

AxComponent *axCreatePluginCanvas(AxComponent *parent, const char *plugin_name, ...);
AxComponent *axCreatePluginCanvasArg(AxComponent *parent, const char *plugin_name, const AxArg *args,
                                     int count);
// The same as axCreatePluginCanvas with the plug-in name "Printer".
AxComponent *axCreatePrinterCanvas(AxComponent *parent, ...);
// The class's create slot. A result of 1 does not mean that a plug-in was loaded; ask
// axIsPluginCanvasCreated.
int axPluginCanvasCreate(AxObject *object);
int axIsPluginCanvasCreated(AxComponent *component);
int axIsPluginCanvasDrawable(AxComponent *component);
int axIsPluginCanvasDrawingStarted(AxComponent *component);
const char *axGetPluginCanvasPluginName(AxComponent *component);
int axPluginCanvasHostCallback(void *rec, int reason, void *value, void *component, ...);

// The canvas's record and instance (NULL when it has none).
AxDrawingPluginRec *axGetPluginCanvasRec(AxComponent *component);
void *axGetPluginCanvasInstance(AxComponent *component);

int axIsDrawingPlugin(AxPlugin *plugin);
uint32_t axGetDrawingPluginType(AxPlugin *plugin);

// The installed drawing plug-ins (plug-in files, then linked-in records),
// listed once on first use; a negative index frees the list. Type mask 0
// takes every entry.
const char *axGetDrawingPluginName(int index, uint32_t type_mask);
char *xaxGetDrawingPluginName(int index, uint32_t type_mask);
const char *axGetDrawingPluginDescription(const char *name);
char *xaxGetDrawingPluginDescription(const char *name);
const char *axGetDrawingPluginInformation(const char *name);
char *xaxGetDrawingPluginInformation(const char *name);

// The drawing plug-ins linked into the program ("Printer", "Postscript",
// "EMF"). Their records come with their own modules, which hand them over
// here; an empty entry is not listed.
struct AxBuiltinDrawingPluginRecs {
    AxDrawingPluginRec *printer;
    AxDrawingPluginRec *postscript;
    AxDrawingPluginRec *emf;
};
void axSetBuiltinDrawingPluginRecs(const AxBuiltinDrawingPluginRecs *recs);
void axRegisterBuiltinDrawingPlugins(void);
int axUnregisterBuiltinDrawingPlugins(void);

// Returns the existing object or makes one; new_flag may be null. The result is not the caller's
// to free.
void *axGetPluginPolygonInstance(AxPolygon *polygon, AxPlugin *plugin, int *new_flag);
// Does the same for a canvas's plug-in, and also sends the points of a new object and any pending
// move. Null for a polygon that is not complete.
void *axGetPluginCanvasPolygonInstance(AxComponent *component, AxPolygon *polygon);
int axFreePolygonInstances(AxPolygon *polygon);
int axFreeDrawingPluginPolygonInstances(AxPlugin *plugin);
