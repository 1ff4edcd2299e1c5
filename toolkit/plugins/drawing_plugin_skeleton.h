#pragma once
// The skeleton of the toolkit's file drawing plug-ins: the "drawing 1.1"
// record and its C slots, made from the instance type, so that a plug-in
// file holds its instance type and the functions that do the drawing.
//
// Beside the instance type P (see plugin_skeleton.h for its life), in its
// own namespace, stand the functions of the record's slots, each taking P *
// where the slot takes the instance and the slot's other arguments after it:
//   createComponent, destroyComponent, setPaper, getPaper, openTargetFile,
//   closeTarget, isTargetOpened, getDrawingCaps, getGraphicsModeCaps,
//   getClientSize, getPrintableSize, setScale, startDrawing, endDrawing,
//   fillRectangle, drawRectangle, fillArc, drawArc, drawLine, drawPoint,
//   drawString, fillPolygon, drawPolygon
// and, where the format has them, getPageRange, setFileTypeIndex, nextPage,
// copyImage, getStringExtent and polygonEvent. A slot whose function is
// missing stays empty, as do the printer's own slots (setup and target
// dialogs, page range, parent, size, refresh).

#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/plugins/plugin_skeleton.h"

// What the record says of the plug-in's files and polygons.
struct DrawingPluginInfo {
    ToolkitPluginInfo plugin;
    const char **file_types; // the three lists, NULL-terminated
    const char **file_descs;
    const char **file_filters;
    // A polygon's own instance, for a plug-in that keeps one per polygon.
    void *(*init_polygon_instance)(AxPolygon *polygon) = nullptr;
    int (*free_polygon_instance)(void *polygon_instance) = nullptr;
};

// The record of a drawing instance type. Each slot hands its arguments on
// to the function of the same job with the instance typed.
template <class P> constexpr AxDrawingPluginRec drawingPluginRecord(const DrawingPluginInfo &info)
{
    using plugin_skeleton::of;
    AxDrawingPluginRec rec{};
    rec.header = plugin_skeleton::header<P>(AX_DRAWING_PLUGIN_TYPE, info.plugin);
    rec.drawing_type = AX_DRAWING_TYPE_FILE;
    rec.create_component = [](void *instance, auto... args) {
        return createComponent(of<P>(instance), args...);
    };
    rec.destroy_component = [](void *instance) { return destroyComponent(of<P>(instance)); };
    rec.set_paper = [](void *instance, auto... args) { return setPaper(of<P>(instance), args...); };
    rec.get_paper = [](void *instance, auto... args) { return getPaper(of<P>(instance), args...); };
    if constexpr (requires(P * p, int *start, int *end) { getPageRange(p, start, end); })
        rec.get_page_range = [](void *instance, auto... args) {
            return getPageRange(of<P>(instance), args...);
        };
    rec.file_type_list = info.file_types;
    rec.file_description_list = info.file_descs;
    rec.file_filter_list = info.file_filters;
    if constexpr (requires(P * p, int index) { setFileTypeIndex(p, index); })
        rec.set_file_type_index = [](void *instance, int index) {
            return setFileTypeIndex(of<P>(instance), index);
        };
    rec.open_target_file = [](void *instance, const char *name) {
        return openTargetFile(of<P>(instance), name);
    };
    rec.close_target = [](void *instance) { return closeTarget(of<P>(instance)); };
    rec.is_target_opened = [](void *instance) { return isTargetOpened(of<P>(instance)); };
    rec.get_drawing_caps = [](void *instance) { return getDrawingCaps(of<P>(instance)); };
    rec.get_graphics_mode_caps = [](void *instance) { return getGraphicsModeCaps(of<P>(instance)); };
    rec.get_client_size = [](void *instance, auto... args) {
        return getClientSize(of<P>(instance), args...);
    };
    rec.get_printable_size = [](void *instance, auto... args) {
        return getPrintableSize(of<P>(instance), args...);
    };
    rec.set_scale = [](void *instance, double x, double y) { return setScale(of<P>(instance), x, y); };
    rec.start_drawing = [](void *instance, const char *document) {
        return startDrawing(of<P>(instance), document);
    };
    rec.end_drawing = [](void *instance) { return endDrawing(of<P>(instance)); };
    if constexpr (requires(P * p) { nextPage(p); })
        rec.next_page = [](void *instance) { return nextPage(of<P>(instance)); };
    if constexpr (requires(P * p, HDC source, int n) { copyImage(p, source, n, n, n, n, n, n, n, n); })
        rec.copy_image = [](void *instance, auto... args) { return copyImage(of<P>(instance), args...); };
    rec.fill_rectangle = [](void *instance, auto... args) { return fillRectangle(of<P>(instance), args...); };
    rec.draw_rectangle = [](void *instance, auto... args) { return drawRectangle(of<P>(instance), args...); };
    rec.fill_arc = [](void *instance, auto... args) { return fillArc(of<P>(instance), args...); };
    rec.draw_arc = [](void *instance, auto... args) { return drawArc(of<P>(instance), args...); };
    rec.draw_line = [](void *instance, auto... args) { return drawLine(of<P>(instance), args...); };
    rec.draw_point = [](void *instance, auto... args) { return drawPoint(of<P>(instance), args...); };
    rec.draw_string = [](void *instance, auto... args) { return drawString(of<P>(instance), args...); };
    if constexpr (requires(P * p, AxGraphics * graphics, int *n) {
                      getStringExtent(p, graphics, "", n, n, n, n, n);
                  })
        rec.get_string_extent = [](void *instance, auto... args) {
            return getStringExtent(of<P>(instance), args...);
        };
    rec.init_polygon_instance = info.init_polygon_instance;
    rec.free_polygon_instance = info.free_polygon_instance;
    if constexpr (requires(P * p, void *polygon, int n) { polygonEvent(p, polygon, n, n, n); })
        rec.polygon_event = [](void *instance, auto... args) {
            return polygonEvent(of<P>(instance), args...);
        };
    rec.fill_polygon = [](void *instance, auto... args) { return fillPolygon(of<P>(instance), args...); };
    rec.draw_polygon = [](void *instance, auto... args) { return drawPolygon(of<P>(instance), args...); };
    return rec;
}
