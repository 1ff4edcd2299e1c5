// The canvas: its draw function runs once per exposure burst and paints
// come from the off-screen image; scroll values, bar ranges and zoom.

#include <gtest/gtest.h>

#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/slider.h"

namespace {

struct DrawLog {
    int calls = 0;
    int reasons[8] = {};
    bool refresh_inside = false;
    int expose_callbacks = 0;
    int resize_callbacks = 0;
};

void drawScene(AxComponent *canvas, void *data)
{
    DrawLog *log = static_cast<DrawLog *>(data);
    if (log->calls < 8)
        log->reasons[log->calls] = canvas->component.call_reason;
    log->calls++;
    AxGraphics *red = axCreateGraphics("canvas-red", "SForeground", "red", nullptr);
    axFillRectangle(canvas, red, 0, 0, 10, 10);
    if (log->refresh_inside)
        axRefreshCanvas(canvas);
}

void countExpose(AxComponent *, void *data)
{
    static_cast<DrawLog *>(data)->expose_callbacks++;
}

void countResize(AxComponent *, void *data)
{
    static_cast<DrawLog *>(data)->resize_callbacks++;
}

class CanvasTest : public ToolkitTest {
protected:
    AxComponent *makeCanvas(DrawLog *log, std::vector<AxArg> extra = {})
    {
        frame = axCreateFrame("canvas-frame", nullptr);
        extra.push_back(arg("iWidth", 120));
        extra.push_back(arg("iHeight", 80));
        extra.push_back(ptrArg("FDrawFunc", reinterpret_cast<const void *>(drawScene)));
        extra.push_back(ptrArg("PDrawData", log));
        extra.push_back(arg("iInitialWidth", 120));
        extra.push_back(arg("iInitialHeight", 80));
        AxComponent *canvas = axCreateComponentArg(axCanvasClass, nullptr, "canvas", frame, extra.data(),
                                                   int(extra.size()));
        return canvas;
    }

    void TearDown() override
    {
        axDestroyGraphics(axFindGraphics("canvas-red"));
        ToolkitTest::TearDown();
    }

    AxComponent *frame = nullptr;
};

TEST_F(CanvasTest, DrawsOncePerExposureAndPaintsFromTheImage)
{
    DrawLog log;
    AxComponent *canvas = makeCanvas(&log);
    ASSERT_TRUE(canvas);
    EXPECT_STREQ(canvas->object.kind ? canvas->object.kind : "Canvas", "Canvas");
    EXPECT_TRUE(axIsCanvas(canvas));
    axAddCallback(canvas, AX_EXPOSE_CALLBACK, countExpose, &log);
    axAddCallback(canvas, AX_RESIZE_CALLBACK, countResize, &log);
    EXPECT_EQ(log.calls, 0);
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(log.calls, 1);
    EXPECT_EQ(log.expose_callbacks, 1);
    EXPECT_EQ(axGetIntParam(canvas, "bExposed", 0), 1);
    // The window shows the image.
    HDC window_dc = GetDC(axGetWindowHandleWin(canvas));
    EXPECT_EQ(GetPixel(window_dc, 5, 5), 0x0000FFu);
    ReleaseDC(axGetWindowHandleWin(canvas), window_dc);

    // A burst of paints without a size change only copies the image.
    for (int i = 0; i < 3; i++)
        InvalidateRect(axGetWindowHandleWin(canvas), nullptr, FALSE);
    nativeTestPumpUntilIdle();
    InvalidateRect(axGetWindowHandleWin(canvas), nullptr, FALSE);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(log.calls, 1);

    // A redraw asked for by the application runs the draw function again;
    // one that refreshes by itself is not copied a second time.
    log.refresh_inside = true;
    EXPECT_EQ(axRedrawCanvas(canvas), 1);
    EXPECT_EQ(log.calls, 2);

    // A size change redraws with the resize reason and the resize callbacks.
    axSetSize(canvas, 150, 90);
    nativeTestPumpUntilIdle();
    EXPECT_GE(log.calls, 3);
    EXPECT_EQ(log.reasons[2], AX_CR_RESIZE);
    EXPECT_GE(log.resize_callbacks, 1);
    EXPECT_EQ(log.expose_callbacks, 2);
}

TEST_F(CanvasTest, ScrollBarsDivideLargeRangesAndStepByTheContentFactor)
{
    DrawLog log;
    AxComponent *canvas = makeCanvas(&log, {arg("bScrollHorizontal", 1), arg("iHorizontalMaximum", 100000),
                                            arg("iHorizontalPageSize", 50), arg("bScrollVertical", 1)});
    ASSERT_TRUE(canvas);
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    AxCanvasPart *part = &reinterpret_cast<AxCanvas *>(canvas)->canvas;
    EXPECT_EQ(part->horizontal_divisor, 4);
    EXPECT_EQ(part->horizontal_bar.maximum, 25000);
    EXPECT_EQ(part->horizontal_bar.page, 13);
    EXPECT_EQ(part->vertical_divisor, 1);
    int calls = log.calls;
    ASSERT_EQ(axProcessCanvasScroll(canvas, 1, 4, 1000), 1);
    EXPECT_EQ(part->horizontal.value, 4000);
    EXPECT_EQ(part->horizontal_bar.position, 1000);
    EXPECT_EQ(log.calls, calls + 1);
    EXPECT_EQ(log.reasons[calls], AX_CR_SCROLL);
    EXPECT_EQ(axProcessCanvasScroll(canvas, 1, 4, 1000), 0);

    part->horizontal.content_factor = 2.5;
    ASSERT_EQ(axProcessCanvasScroll(canvas, 1, 1, 0), 1);
    EXPECT_EQ(part->horizontal.value, 4025);
    // Clamped to the range less the page.
    ASSERT_EQ(axProcessCanvasScroll(canvas, 0, 3, 0), 1);
    EXPECT_EQ(part->vertical.value, 0);
    ASSERT_EQ(axProcessCanvasScroll(canvas, 0, 0, 0), 1);
    EXPECT_EQ(part->vertical.value, 0);
}

TEST_F(CanvasTest, ZoomLimitsThePageToTheRange)
{
    int page = 0, value = 900;
    double applied = axZoomScrollCanvasPageSize(&page, &value, 0, 1000, 500, 1, 1.0, 0.25);
    EXPECT_EQ(page, 1000);
    EXPECT_EQ(value, 0);
    EXPECT_DOUBLE_EQ(applied, 0.5);
    EXPECT_DOUBLE_EQ(axZoomScrollCanvasPageSize(&page, &value, 0, 1000, 500, 0, 2.0, 1.0), 1.0);
    EXPECT_EQ(page, 250);

    int v = 95;
    axClampSliderValue(&v, 0, 100, 20);
    EXPECT_EQ(v, 80);
    v = -5;
    axClampSliderValue(&v, 0, 100, 20);
    EXPECT_EQ(v, 0);

    DrawLog log;
    AxComponent *canvas = makeCanvas(&log, {arg("bScrollHorizontal", 1), arg("iHorizontalMaximum", 1000)});
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    canvas->component.client_width = 500;
    ASSERT_EQ(axZoomScrollCanvasLimit(canvas, 0.25), 1);
    AxCanvasPart *part = &reinterpret_cast<AxCanvas *>(canvas)->canvas;
    EXPECT_DOUBLE_EQ(part->horizontal.content_factor, 0.5);
    EXPECT_EQ(part->horizontal.page_size, 1000);
    EXPECT_EQ(canvas->component.call_reason, -1);
    EXPECT_EQ(axZoomScrollCanvasLimit(frame, 2), 0);

    AxCursor *cursor = axGetCursor(3);
    EXPECT_EQ(axSetCanvasCursor(canvas, cursor), 1);
    EXPECT_EQ(AX_PRIMITIVE(canvas)->cursor, cursor->handle);
    EXPECT_EQ(axUnsetCanvasCursor(canvas), 1);
    EXPECT_EQ(axSetCanvasCursor(frame, cursor), 0);
    axFreeCursor(cursor);
}

} // namespace
