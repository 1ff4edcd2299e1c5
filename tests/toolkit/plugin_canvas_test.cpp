// A test drawing plug-in behind a PluginCanvas: the slots it receives, in
// order, polygon instances made once, the host callback's pages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/graphics/plugin_canvas.h"

namespace {

// Serves both as the log of the slots and as the plug-in instance; opened is the answer that
// is_target_opened gives.
struct Recorder {
    std::vector<std::string> calls;
    int opened = 0;
};
// Global because the slots are plain function pointers and cannot capture a test's locals.
// Assigning Recorder{} clears it but keeps its address, which the instances point to.
Recorder g_recorder;
// Only its address counts: it is the polygon instance that fill_polygon expects to get back.
int g_polygon_token = 0;

void note(const std::string &call) { g_recorder.calls.push_back(call); }

// Hands out the global recorder, so freeInstance has nothing to release. Neither writes to the
// log, which is why the expected list does not mention them.
void *initInstance(const char *) { return &g_recorder; }

int freeInstance(void *) { return 1; }

AxDrawingPluginRec makeRec(uint32_t flags)
{
    // Value initialisation leaves each slot not set below null. The tests rely on that for
    // draw_point, draw_polygon and start_drawing.
    AxDrawingPluginRec rec{};
    rec.header.type = AX_DRAWING_PLUGIN_TYPE;
    rec.header.id = "TestDraw";
    rec.header.version = 100;
    rec.header.flags = flags;
    rec.header.description = "test drawing";
    rec.header.information = "records its calls";
    rec.header.init_instance = initInstance;
    rec.header.free_instance = freeInstance;
    rec.drawing_type = AX_DRAWING_TYPE_FILE;
    rec.set_parent = [](void *, AxComponent *) { note("set_parent"); };
    rec.create_component = [](void *, HWND, void *, int) {
        note("create_component");
        return 1;
    };
    rec.destroy_component = [](void *) {
        note("destroy_component");
        return 1;
    };
    // Asked through the instance, so a test opens or closes the target by changing
    // g_recorder.opened.
    rec.is_target_opened = [](void *instance) { return static_cast<Recorder *>(instance)->opened; };
    rec.get_drawing_caps = [](void *) { return 0x10u | 0x200u; };
    rec.draw_line = [](void *, AxGraphics *, int x1, int y1, int x2, int y2) {
        note("draw_line " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
             std::to_string(y2));
        // Differs from the usual 1, so the test can tell that the slot's own result comes back
        // from axDrawLine.
        return 7;
    };
    rec.fill_rectangle = [](void *, AxGraphics *, int, int, int, int) {
        note("fill_rectangle");
        return 1;
    };
    rec.draw_string = [](void *, AxGraphics *, int, int, const char *text) {
        note(std::string("draw_string ") + text);
        return 1;
    };
    // The return type is spelled out because the lambda would otherwise return int *.
    rec.init_polygon_instance = [](AxPolygon *) -> void * {
        note("init_polygon_instance");
        return &g_polygon_token;
    };
    rec.free_polygon_instance = [](void *) {
        note("free_polygon_instance");
        return 1;
    };
    rec.polygon_event = [](void *, void *, int event, int x, int y) {
        note("polygon_event " + std::to_string(event) + " " + std::to_string(x) + " " + std::to_string(y));
        return 1;
    };
    rec.fill_polygon = [](void *, AxGraphics *, void *instance) {
        note(instance == &g_polygon_token ? "fill_polygon" : "fill_polygon with a foreign instance");
        return 1;
    };
    return rec;
}

// The data pointer is the test's vector, given as PDrawData. It logs the page that is current at
// the moment of the call.
void countPage(AxComponent *canvas, void *data)
{
    static_cast<std::vector<int> *>(data)->push_back(axGetCurrentPage(canvas));
}

class PluginCanvasTest : public ToolkitTest {};

TEST_F(PluginCanvasTest, SlotsArriveInOrderAndOnlyWhileTheTargetIsOpen)
{
    // Static, so the registered header keeps its address and outlives the test body; the same
    // address is used to remove it at the end.
    static AxDrawingPluginRec rec = makeRec(0);
    ASSERT_EQ(axAddBuiltinPluginRec(&rec.header, "TestDraw"), 1);
    // Cleared before the canvas is made, so that the log starts with set_parent.
    g_recorder = Recorder{};
    AxComponent *frame = axCreateFrame("plugin-frame", nullptr);
    AxComponent *canvas = axCreatePluginCanvas(frame, "TestDraw", nullptr);
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(axIsPluginCanvasCreated(canvas));
    EXPECT_STREQ(axGetPluginCanvasPluginName(canvas), "TestDraw");

    // The closed target stops the call before the slot: the log holds only the draw_line made
    // after opening.
    EXPECT_EQ(axDrawLine(canvas, nullptr, 1, 2, 3, 4), 0); // no target yet
    EXPECT_EQ(axGetDrawingCaps(canvas), 0u);
    // A text is measured only where it can be drawn; without the plug-in's
    // own slot that is on the screen.
    int ex = -1, ey = -1, ew = -1, eh = -1;
    EXPECT_EQ(axGetStringExtent(canvas, nullptr, "abc", &ex, &ey, &ew, &eh, nullptr), 0);
    // A failed measurement leaves the output arguments as they were.
    EXPECT_EQ(ew, -1);
    g_recorder.opened = 1;
    EXPECT_EQ(axGetStringExtent(canvas, nullptr, "abc", &ex, &ey, &ew, &eh, nullptr), 1);
    EXPECT_GT(ew, 0);
    EXPECT_GT(eh, 0);
    EXPECT_EQ(axIsPluginCanvasDrawingStarted(canvas), 1); // no start_drawing slot
    EXPECT_EQ(axDrawLine(canvas, nullptr, 1, 2, 3, 4), 7);
    // A missing draw_point slot counts as success, unlike the missing draw_polygon slot further
    // down, which gives 0.
    EXPECT_EQ(axDrawPoint(canvas, nullptr, 1, 2), 1); // missing slot
    // An empty text is turned away before the slot, so only the call with abc is logged.
    EXPECT_EQ(axDrawString(canvas, nullptr, 1, 2, ""), 0);
    EXPECT_EQ(axDrawString(canvas, nullptr, 1, 2, "abc"), 1);
    EXPECT_EQ(axGetDrawingCaps(canvas), 0x210u);
    EXPECT_EQ(axGetGraphicsModeCaps(canvas), 0u);

    AxPolygon *polygon = axCreatePolygon(3);
    axStartPolygon(polygon, 1, 1);
    axAddPolygonPoint(polygon, 5, 1);
    axAddPolygonPoint(polygon, 3, 4);
    axClosePolygon(polygon);
    // The first fill makes the instance and replays the outline into it: event 0 for the start
    // 1,1, event 1 for 5,1 and 3,4, event 2 for the close. The second fill reuses the instance and
    // logs only fill_polygon.
    EXPECT_EQ(axFillPolygon(canvas, nullptr, polygon), 1);
    EXPECT_EQ(axFillPolygon(canvas, nullptr, polygon), 1);
    // Reaches the existing instance as the single event 3 with 3,4; the outline is not sent again.
    axMovePolygon(polygon, 3, 4);
    EXPECT_EQ(axFillPolygon(canvas, nullptr, polygon), 1);
    EXPECT_EQ(axDrawPolygon(canvas, nullptr, polygon), 0); // no draw_polygon slot
    // Freed while the canvas still exists, so free_polygon_instance is logged ahead of
    // destroy_component.
    axFreePolygon(polygon);
    axDestroyComponent(frame, 0);

    const std::vector<std::string> expected = {
        "set_parent",          "create_component",      "draw_line 1 2 3 4",
        "draw_string abc",     "init_polygon_instance", "polygon_event 0 1 1",
        "polygon_event 1 5 1", "polygon_event 1 3 4",   "polygon_event 2 0 0",
        "fill_polygon",        "fill_polygon",          "polygon_event 3 3 4",
        "fill_polygon",        "free_polygon_instance", "destroy_component",
    };
    // Compared after the frame is gone, because destroying it logs the last entry. The whole
    // vector must match, so an extra call fails the test as well as a missing one.
    EXPECT_EQ(g_recorder.calls, expected);
    axRemovePluginRecList(&rec.header);
}

TEST_F(PluginCanvasTest, HostCallbackDrawsPagesOnlyWhileDrawing)
{
    static AxDrawingPluginRec rec = makeRec(AX_DRAWING_PLUGIN_FLAG_HOST_DRAW);
    ASSERT_EQ(axAddBuiltinPluginRec(&rec.header, "HostDraw"), 1);
    g_recorder = Recorder{};
    g_recorder.opened = 1;
    // The canvas gets the address of this vector, so it has to live until the frame is destroyed.
    std::vector<int> pages;
    AxComponent *frame = axCreateFrame("host-frame", nullptr);
    AxComponent *canvas =
        axCreatePluginCanvas(frame, "HostDraw", "FDrawFunc", countPage, "PDrawData", &pages, nullptr);
    ASSERT_TRUE(axIsPluginCanvasCreated(canvas));
    // Reaches into the widget's own part to set the drawing state by hand, as the test makes no
    // call to start drawing.
    auto *part = &reinterpret_cast<AxPluginCanvas *>(canvas)->canvas;
    // Drawing has not started, so the host request must not reach countPage.
    axCallPluginHostCallback(&rec, AX_DRAWING_PLUGIN_HOST_CR_DRAW, nullptr);
    EXPECT_TRUE(pages.empty());
    part->drawing_started = 1;
    part->current_page = 1;
    // Each plain draw request shows the current page and then moves on: the first logs 1 and
    // leaves 2, the second logs 2 and leaves 3.
    axCallPluginHostCallback(&rec, AX_DRAWING_PLUGIN_HOST_CR_DRAW, nullptr);
    axCallPluginHostCallback(&rec, AX_DRAWING_PLUGIN_HOST_CR_DRAW, nullptr);
    EXPECT_EQ(part->current_page, 3);
    // Here the pointer argument carries the page number itself and points to nothing. Page 5 is
    // drawn although the current page was 3.
    axCallPluginHostCallback(&rec, AX_DRAWING_PLUGIN_HOST_CR_DRAW_PAGE,
                             reinterpret_cast<void *>(intptr_t(5)));
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 5}));
    axDestroyComponent(frame, 0);
    axRemovePluginRecList(&rec.header);
}

TEST_F(PluginCanvasTest, ANameThatLoadsNothingLeavesAnInertCanvas)
{
    AxComponent *frame = axCreateFrame("inert-frame", nullptr);
    AxComponent *canvas = axCreatePluginCanvas(frame, "NoSuchDrawingPlugin", nullptr);
    // The widget is made even when its plug-in is not found, so a caller must ask
    // axIsPluginCanvasCreated rather than test for null.
    ASSERT_TRUE(canvas);
    EXPECT_EQ(axIsPluginCanvasCreated(canvas), 0);
    EXPECT_EQ(axIsPluginCanvasDrawable(canvas), 0);
    EXPECT_EQ(axDrawLine(canvas, nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(axFillRectangle(canvas, nullptr, 0, 0, 1, 1), 0);
    int ex = 0, ey = 0, ew = 0, eh = 0;
    EXPECT_EQ(axGetStringExtent(canvas, nullptr, "abc", &ex, &ey, &ew, &eh, nullptr), 0);
    // Without a plug-in the canvas still reports one page, while its current page is -1.
    EXPECT_EQ(axGetNumPage(canvas), 1);
    EXPECT_EQ(axGetCurrentPage(canvas), -1);
    axDestroyComponent(frame, 0);
}

} // namespace
