// The canvas: its draw function runs once per exposure burst and paints
// come from the off-screen image; scroll values, bar ranges and zoom.

#include <gtest/gtest.h>

#include <functional>

#include "base/numeric.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/slider.h"

namespace {

// Checks the canvas by logging what its draw functions and callbacks see, then comparing those
// logs with the canvas's scroll fields, the native scroll bars and pixels read back from the
// window. A fixture helper builds a canvas under a new frame and hands it a draw function plus a
// log pointer, which the toolkit passes back as the data argument. Showing the frame and pumping
// messages brings the first exposure, so tests that count later draws start from that one. Win32
// messages or direct toolkit calls then drive scrolling, wheel and zoom. Posted paints need
// another pump before their effect can be checked.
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
    // The slot is the count before this call, so reasons[2] belongs to the third draw. Calls past
    // the eighth are still counted but leave no reason.
    if (log->calls < 8) log->reasons[log->calls] = canvas->component.call_reason;
    log->calls++;
    // The name matters: TearDown looks the graphics up by it, as no pointer is kept here.
    AxGraphics *red = axCreateGraphics("canvas-red", "SForeground", "red", nullptr);
    axFillRectangle(canvas, red, 0, 0, 10, 10);
    if (log->refresh_inside) axRefreshCanvas(canvas);
}

void countExpose(AxComponent *, void *data) { static_cast<DrawLog *>(data)->expose_callbacks++; }

void countResize(AxComponent *, void *data) { static_cast<DrawLog *>(data)->resize_callbacks++; }

// Fixture that owns the way a canvas is built and the cleanup of the graphics the draw functions
// create by name.
class CanvasTest : public ToolkitTest {
protected:
    // The caller's arguments come first and the fixed size, draw function and log are appended
    // after them. The canvas is returned before its frame is shown, so a test can still add
    // callbacks that will see the first exposure. Each call replaces the frame member.
    AxComponent *makeCanvas(DrawLog *log, std::vector<AxArg> extra = {})
    {
        frame = axCreateFrame("canvas-frame", nullptr);
        extra.push_back(arg("iWidth", 120));
        extra.push_back(arg("iHeight", 80));
        extra.push_back(ptrArg("FDrawFunc", reinterpret_cast<const void *>(drawScene)));
        extra.push_back(ptrArg("PDrawData", log));
        extra.push_back(arg("iInitialWidth", 120));
        extra.push_back(arg("iInitialHeight", 80));
        AxComponent *canvas =
            axCreateComponentArg(axCanvasClass, nullptr, "canvas", frame, extra.data(), int(extra.size()));
        return canvas;
    }

    void TearDown() override
    {
        // Goes before the base TearDown, so the graphics is looked up and released while the
        // toolkit is still set up.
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
    // Creating the canvas draws nothing; the first draw waits for the window to be shown and
    // painted.
    EXPECT_EQ(log.calls, 0);
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(log.calls, 1);
    EXPECT_EQ(log.expose_callbacks, 1);
    EXPECT_EQ(axGetIntParam(canvas, "bExposed", 0), 1);
    // The window shows the image.
    HDC window_dc = GetDC(axGetWindowHandleWin(canvas));
    // A COLORREF holds blue, green, red from the high byte down, so 0x0000FF is pure red. The
    // point lies inside the 10 by 10 square of drawScene.
    EXPECT_EQ(GetPixel(window_dc, 5, 5), 0x0000FFu);
    ReleaseDC(axGetWindowHandleWin(canvas), window_dc);

    // A burst of paints without a size change only copies the image.
    for (int i = 0; i < 3; i++) InvalidateRect(axGetWindowHandleWin(canvas), nullptr, FALSE);
    nativeTestPumpUntilIdle();
    // A further paint after the queue has gone idle shows that a separate exposure at the same
    // size also leaves the draw count alone.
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
    // Only a lower bound, because one size change may lead to more than one redraw.
    EXPECT_GE(log.calls, 3);
    // The first exposure filled slot 0 and the application's redraw slot 1, so slot 2 is the first
    // draw after the size change.
    EXPECT_EQ(log.reasons[2], AX_CR_RESIZE);
    EXPECT_GE(log.resize_callbacks, 1);
    // The first exposure gave one callback. The burst of paints, the redraw and the size change
    // together add just one more.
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
    // The bar works in divided units: the maximum becomes 100000 / 4 = 25000, and the page 50 / 4
    // = 12 with the fraction dropped, plus one, which gives 13.
    EXPECT_EQ(part->horizontal_divisor, 4);
    EXPECT_EQ(part->horizontal_bar.maximum, 25000);
    EXPECT_EQ(part->horizontal_bar.page, 13);
    EXPECT_EQ(part->vertical_divisor, 1);
    int calls = log.calls;
    // The second argument picks the horizontal axis and code 4 is SB_THUMBPOSITION. Its position
    // is in bar units, so it is multiplied back by the divisor: 1000 * 4 = 4000.
    ASSERT_EQ(axProcessCanvasScroll(canvas, 1, 4, 1000), 1);
    EXPECT_EQ(part->horizontal.value, 4000);
    EXPECT_EQ(part->horizontal_bar.position, 1000);
    EXPECT_EQ(log.calls, calls + 1);
    EXPECT_EQ(log.reasons[calls], AX_CR_SCROLL);
    // The same thumb position again changes nothing, which the 0 reports.
    EXPECT_EQ(axProcessCanvasScroll(canvas, 1, 4, 1000), 0);

    part->horizontal.content_factor = 2.5;
    // Code 1 is SB_LINERIGHT. The step of 25 is a line increment of 10 times the content factor
    // 2.5, so a zoomed canvas moves further in value units per step.
    ASSERT_EQ(axProcessCanvasScroll(canvas, 1, 1, 0), 1);
    EXPECT_EQ(part->horizontal.value, 4025);
    // Clamped to the range less the page.
    ASSERT_EQ(axProcessCanvasScroll(canvas, 0, 3, 0), 1);
    EXPECT_EQ(part->vertical.value, 0);
    // The value is already 0, yet a line step back returns 1, unlike the repeated thumb position
    // above, which returns 0.
    ASSERT_EQ(axProcessCanvasScroll(canvas, 0, 0, 0), 1);
    EXPECT_EQ(part->vertical.value, 0);
}

TEST_F(CanvasTest, ZoomLimitsThePageToTheRange)
{
    int page = 0, value = 900;
    // At a factor of 0.25 the 500 pixel client area would show 500 / 0.25 = 2000 units, more than
    // the range of 1000. The page stops at 1000, which leaves no room to scroll and forces the
    // value to 0, and the factor handed back is the one that fits: 500 / 1000 = 0.5.
    double applied = axZoomScrollCanvasPageSize(&page, &value, 0, 1000, 500, 1, 1.0, 0.25);
    EXPECT_EQ(page, 1000);
    EXPECT_EQ(value, 0);
    EXPECT_DOUBLE_EQ(applied, 0.5);
    // Both factors divide the client size: 500 / (2.0 * 1.0) = 250. That is within the range, so
    // the last factor comes back unchanged.
    EXPECT_DOUBLE_EQ(axZoomScrollCanvasPageSize(&page, &value, 0, 1000, 500, 0, 2.0, 1.0), 1.0);
    EXPECT_EQ(page, 250);

    int v = 95;
    // The highest value is the maximum less the page, 100 - 20 = 80, so that the last page ends at
    // the maximum.
    axClampSliderValue(&v, 0, 100, 20);
    EXPECT_EQ(v, 80);
    v = -5;
    axClampSliderValue(&v, 0, 100, 20);
    EXPECT_EQ(v, 0);

    DrawLog log;
    AxComponent *canvas = makeCanvas(&log, {arg("bScrollHorizontal", 1), arg("iHorizontalMaximum", 1000)});
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    // Fixes the width the zoom divides by, so the expected numbers don't depend on the window's
    // real client size.
    canvas->component.client_width = 500;
    // The same limit as in the direct call above, now stored in the canvas: 0.25 would need a page
    // of 2000, so the page becomes 1000 and the content factor 0.5.
    ASSERT_EQ(axZoomScrollCanvasLimit(canvas, 0.25), 1);
    AxCanvasPart *part = &reinterpret_cast<AxCanvas *>(canvas)->canvas;
    EXPECT_DOUBLE_EQ(part->horizontal.content_factor, 0.5);
    EXPECT_EQ(part->horizontal.page_size, 1000);
    // The call reason is back at -1 once the zoom's redraw is over.
    EXPECT_EQ(canvas->component.call_reason, -1);
    // A component that is not a canvas is refused with 0.
    EXPECT_EQ(axZoomScrollCanvasLimit(frame, 2), 0);

    AxCursor *cursor = axGetCursor(3);
    EXPECT_EQ(axSetCanvasCursor(canvas, cursor), 1);
    EXPECT_EQ(AX_PRIMITIVE(canvas)->cursor, cursor->handle);
    // Taken off the canvas before the cursor is freed, since the canvas has been holding its
    // handle.
    EXPECT_EQ(axUnsetCanvasCursor(canvas), 1);
    EXPECT_EQ(axSetCanvasCursor(frame, cursor), 0);
    axFreeCursor(cursor);
}

void destroyOwnWindow(AxComponent *canvas, void *data)
{
    // Counts before destroying, and counts in an int owned by the test, so the number outlives the
    // canvas.
    ++*static_cast<int *>(data);
    axDestroyComponent(axGetWindow(canvas), 0);
}

// A canvas goes only where children may go: a button or a label holds none.
TEST_F(CanvasTest, IsMadeOnlyUnderAParentThatHoldsChildren)
{
    frame = axCreateFrame("canvas-parents", nullptr);
    ASSERT_TRUE(frame);
    AxComponent *box = axCreateBox(frame, "box", 0, nullptr);
    AxComponent *button = axCreatePushButton(frame, "button", nullptr);
    AxComponent *label = axCreateLabel(frame, "label", nullptr);
    ASSERT_TRUE(box && button && label);
    struct Case {
        const char *name;
        AxComponent *parent;
        bool made;
    } cases[] = {
        {"no parent", nullptr, false}, {"push button", button, false},
        {"label", label, false},       {"box", box, true},
        {"frame", frame, true},
    };
    for (const Case &c : cases) {
        AxComponent *canvas = axCreateCanvas(c.parent, "inner", 40, 30, nullptr);
        EXPECT_EQ(canvas != nullptr, c.made) << c.name;
        if (canvas) {
            // The parent must be the very component passed in, not some inner container of it.
            EXPECT_EQ(axGetParent(canvas), c.parent) << c.name;
        }
    }
    // The refused attempts must not leave a half-made child behind under the button or the label.
    EXPECT_EQ(axGetChild(button), nullptr);
    EXPECT_EQ(axGetChild(label), nullptr);
}

TEST_F(CanvasTest, ADrawFunctionMayDestroyItsOwnWindow)
{
    // What the draw function or a callback of the redraw does to the
    // canvas ends the redraw, on every way in: a paint, a resize, a
    // scroll, a zoom and the application's own call.
    struct Way {
        const char *name;
        // Runs one way into a redraw. The canvas is gone when it returns, so nothing after it may
        // use that pointer.
        std::function<void(AxComponent *)> start;
    } ways[] = {
        {"redraw", [](AxComponent *c) { EXPECT_EQ(axRedrawCanvas(c), 0); }},
        {"paint",
         [](AxComponent *c) {
             // A size unlike the last exposure's: the paint redraws.
             reinterpret_cast<AxCanvas *>(c)->canvas.last_client_width = 0;
             SendMessageA(axGetWindowHandleWin(c), WM_PAINT, 0, 0);
         }},
        {"resize", [](AxComponent *c) { axResizeCanvasCB(c, nullptr); }},
        {"scroll", [](AxComponent *c) { EXPECT_EQ(axProcessCanvasScroll(c, 1, SB_LINERIGHT, 0), 1); }},
        {"zoom", [](AxComponent *c) { EXPECT_EQ(axZoomScrollCanvasLimit(c, 2.0), 1); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        DrawLog log;
        // A fresh frame and canvas for every way, as the one before was destroyed with its window.
        AxComponent *canvas =
            makeCanvas(&log, {arg("bScrollHorizontal", 1), arg("iHorizontalMaximum", 1000)});
        ASSERT_TRUE(canvas);
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
        int calls = 0;
        // Swapped in only after the first exposure has been handled; otherwise showing the frame
        // would already destroy the window, before the way under test starts.
        axSetParams(canvas, "FDrawFunc", reinterpret_cast<const void *>(destroyOwnWindow), "PDrawData",
                    &calls, nullptr);
        way.start(canvas);
        // Delivers whatever is still queued, so a late paint that ran the draw function again
        // would show in the count.
        nativeTestPumpUntilIdle();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(CanvasTest, ZoomAndBarsStayInRangeAtTheIntegerEdges)
{
    // A range wider than an int holds.
    int page = 0, value = 2100000000;
    // The range is 4000000000 units wide, beyond an int, and the wanted page of 500 / 1e-9 is
    // larger still, so the page must stop at the largest int instead of wrapping.
    axZoomScrollCanvasPageSize(&page, &value, -2000000000, 2000000000, 500, 1, 1e-9, 1.0);
    EXPECT_EQ(page, INT32_MAX);
    // The LL suffix makes this a 64-bit subtraction, since 4000000000 does not fit an int; the
    // result, 1852516353, does.
    EXPECT_EQ(value, 4000000000LL - INT32_MAX);

    // A page as large as an int still gives the native bar a positive page.
    DrawLog log;
    AxComponent *canvas =
        makeCanvas(&log, {arg("bScrollHorizontal", 1), arg("iHorizontalPageSize", INT32_MAX)});
    ASSERT_TRUE(canvas);
    // A bar page is normally one more than the divided page. Here adding one would overflow to a
    // negative number, so it stays at INT32_MAX.
    EXPECT_EQ(reinterpret_cast<AxCanvas *>(canvas)->canvas.horizontal_bar.page, INT32_MAX);
}

// Paints the whole client area of a window red outside the toolkit, so
// that a later paint shows what it copies.
void scribble(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
    // Matches the 120 by 80 size that makeCanvas asks for.
    RECT all{0, 0, 120, 80};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
}

TEST_F(CanvasTest, ExposeCopiesOnlyTheUpdateRectangleFromTheImage)
{
    DrawLog log;
    AxComponent *canvas = makeCanvas(&log, {arg("bDrawBackground", 1)});
    ASSERT_TRUE(canvas);
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(log.calls, 1);
    HWND hwnd = axGetWindowHandleWin(canvas);
    // Read before the scribble, at a point outside the red square, so it can serve as the expected
    // background later.
    COLORREF background = nativeTestGetPixel(hwnd, 50, 50);
    scribble(hwnd);
    RECT part{0, 0, 30, 30};
    InvalidateRect(hwnd, &part, FALSE);
    // Windows merges the two invalid rectangles into one update region, so a single paint answers
    // both.
    InvalidateRect(hwnd, &part, FALSE);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(nativeTestGetPixel(hwnd, 5, 5), 0x0000FFu);            // the image's red square
    EXPECT_EQ(nativeTestGetPixel(hwnd, 20, 20), background);         // the image's background
    EXPECT_EQ(nativeTestGetPixel(hwnd, 50, 50), COLORREF(0x00C800)); // outside: left alone
    // A redraw outside a paint copies the whole image and leaves nothing to paint.
    EXPECT_EQ(axRedrawCanvas(canvas), 1);
    // This point was outside the earlier update rectangle and kept the scribble; now the full copy
    // has covered it.
    EXPECT_EQ(nativeTestGetPixel(hwnd, 50, 50), background);
    EXPECT_EQ(log.calls, 2);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(log.calls, 2);
}

struct ScrollLog {
    int scrolls = 0;
    int draws = 0;
    int last_reason = 0;
    double content_factor = 0;
};

void countScroll(AxComponent *, void *data) { static_cast<ScrollLog *>(data)->scrolls++; }

// Records the reason and content factor as they stand during the draw, which proves that a zoom
// was stored before the redraw ran.
void drawScaled(AxComponent *canvas, void *data)
{
    ScrollLog *log = static_cast<ScrollLog *>(data);
    log->draws++;
    log->last_reason = canvas->component.call_reason;
    log->content_factor = reinterpret_cast<AxCanvas *>(canvas)->canvas.horizontal.content_factor;
    // Ten units wide at the content factor: a zoom doubles the bar.
    AxGraphics *red = axCreateGraphics("canvas-red", "SForeground", "red", nullptr);
    axFillRectangle(canvas, red, 0, 0, int(10 * log->content_factor), 10);
}

// Asks Windows for the bar's state, so tests can compare what the user sees with the canvas's own
// fields. cbSize and fMask must be filled in first, as GetScrollInfo reads them to know what to
// return.
SCROLLINFO nativeBar(AxComponent *canvas, int which)
{
    SCROLLINFO info{.cbSize = sizeof(SCROLLINFO),
                    .fMask = SIF_ALL,
                    .nMin = 0,
                    .nMax = 0,
                    .nPage = 0,
                    .nPos = 0,
                    .nTrackPos = 0};
    GetScrollInfo(axGetWindowHandleWin(canvas), which, &info);
    return info;
}

class ScrollCanvasTest : public CanvasTest {
protected:
    // Unlike makeCanvas, this shows the frame and handles the first exposure before returning. The
    // log therefore already holds a draw, and tests compare against counts taken just before an
    // action.
    AxComponent *makeScrolling(std::vector<AxArg> extra)
    {
        frame = axCreateFrame("canvas-frame", nullptr);
        extra.push_back(arg("iWidth", 120));
        extra.push_back(arg("iHeight", 80));
        extra.push_back(ptrArg("FDrawFunc", reinterpret_cast<const void *>(drawScaled)));
        extra.push_back(ptrArg("PDrawData", &log));
        AxComponent *canvas =
            axCreateComponentArg(axCanvasClass, nullptr, "canvas", frame, extra.data(), int(extra.size()));
        // Skipped when creation fails, so that the caller's own ASSERT_TRUE reports it.
        if (canvas) axAddCallback(canvas, AX_SCROLL_CALLBACK, countScroll, &log);
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
        return canvas;
    }

    // A member, so it stays valid until after TearDown and is new for each test.
    ScrollLog log;
};

TEST_F(ScrollCanvasTest, NativeBarsFollowValuesRangesAndPageSizes)
{
    AxComponent *canvas = makeScrolling(
        {arg("bScrollHorizontal", 1), arg("iHorizontalMaximum", 100000), arg("iHorizontalPageSize", 5000),
         arg("iHorizontalValue", 20003), arg("bScrollVertical", 1), arg("iVerticalMinimum", 10),
         arg("iVerticalMaximum", 300), arg("iVerticalPageSize", 40), arg("iVerticalValue", 30)});
    ASSERT_TRUE(canvas);
    struct Case {
        int which, minimum, maximum, page, position;
    } cases[] = {
        // Divided by 4 (100000 / 32768 rounded up); the page one more.
        {SB_HORZ, 0, 25000, 1251, 5000},
        {SB_VERT, 10, 300, 41, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.which);
        SCROLLINFO info = nativeBar(canvas, c.which);
        EXPECT_EQ(info.nMin, c.minimum);
        EXPECT_EQ(info.nMax, c.maximum);
        // Windows lets a bar reach nMax - nPage + 1. With a page one larger, the vertical bar
        // stops at 300 - 41 + 1 = 260, which is the canvas's own limit of maximum less page, 300 -
        // 40.
        EXPECT_EQ(int(info.nPage), c.page);
        EXPECT_EQ(info.nPos, c.position);
    }
    // Set params set the bars up again.
    axSetParams(canvas, "iVerticalMaximum", 40000, "iVerticalValue", 12345, nullptr);
    // 40000 / 32768 rounds up to a divisor of 2. The maximum becomes 20000, the value 12345 / 2 =
    // 6172 with the half dropped, and the page 40 kept from creation becomes 40 / 2 + 1 = 21.
    SCROLLINFO info = nativeBar(canvas, SB_VERT);
    EXPECT_EQ(info.nMax, 20000);
    EXPECT_EQ(info.nPos, 6172);
    EXPECT_EQ(int(info.nPage), 21);
}

TEST_F(ScrollCanvasTest, ScrollBarMessagesMoveTheValueRedrawAndCallBack)
{
    AxComponent *canvas = makeScrolling({arg("bScrollHorizontal", 1), arg("iHorizontalMaximum", 1000),
                                         arg("iHorizontalPageSize", 200), arg("iHorizontalIncrement", 10),
                                         arg("iHorizontalPageIncrement", 150)});
    ASSERT_TRUE(canvas);
    HWND hwnd = axGetWindowHandleWin(canvas);
    AxCanvasAxis &axis = reinterpret_cast<AxCanvas *>(canvas)->canvas.horizontal;
    struct Case {
        // The cases form a chain, each starting from the value the last one left: 0 + 10 = 10, +
        // 150 = 160, - 10 = 150, then the thumb jumps, and 800 - 150 = 650. Reordering them
        // changes the expected values. The last field is how many draws and callbacks are due.
        int code, position, value, scrolled;
    } cases[] = {
        {SB_LINERIGHT, 0, 10, 1},        {SB_PAGERIGHT, 0, 160, 1},       {SB_LINELEFT, 0, 150, 1},
        {SB_THUMBTRACK, 700, 700, 1},    {SB_THUMBPOSITION, 700, 700, 0}, // same value: nothing
        {SB_THUMBPOSITION, 950, 800, 1},                                  // limited to maximum - page
        {SB_PAGELEFT, 0, 650, 1},        {SB_ENDSCROLL, 0, 650, 0},       {SB_TOP, 0, 650, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " position " << c.position);
        int draws = log.draws, scrolls = log.scrolls;
        // The low word carries the scroll code, the high word the thumb position.
        SendMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(c.code, c.position), 0);
        EXPECT_EQ(axis.value, c.value);
        // With a maximum of 1000 the divisor is 1, so the native position equals the value.
        EXPECT_EQ(nativeBar(canvas, SB_HORZ).nPos, c.value);
        EXPECT_EQ(log.draws - draws, c.scrolled);
        EXPECT_EQ(log.scrolls - scrolls, c.scrolled);
        if (c.scrolled) {
            EXPECT_EQ(log.last_reason, AX_CR_SCROLL);
        }
    }
}

TEST_F(ScrollCanvasTest, WheelScrollsTheTargetAxisByItsWheelIncrement)
{
    AxComponent *canvas = makeScrolling(
        {arg("bScrollHorizontal", 1), arg("iHorizontalMaximum", 1000), arg("iHorizontalPageSize", 100),
         arg("iHorizontalValue", 500), arg("bScrollVertical", 1), arg("iVerticalMaximum", 1000),
         arg("iVerticalPageSize", 100), arg("iVerticalValue", 500), arg("iVerticalWheelIncrement", 7)});
    ASSERT_TRUE(canvas);
    HWND hwnd = axGetWindowHandleWin(canvas);
    AxCanvasPart *part = &reinterpret_cast<AxCanvas *>(canvas)->canvas;
    struct Case {
        const char *name;
        UINT message;
        int delta;
        WORD keys;
        int target_horizontal;
        // One notch is a delta of 120. Vertically the increment is 7, so half a notch is 3.5 and
        // rounds to 4, giving 504, and a hundred notches stop at 1000 - 100 = 900. The horizontal
        // axis moves by 5 here, and a positive delta raises its value where it lowers the vertical
        // one.
        int horizontal, vertical;
    } cases[] = {
        {"away from the user scrolls up", WM_MOUSEWHEEL, 120, 0, 0, 500, 493},
        {"two notches towards the user", WM_MOUSEWHEEL, -240, 0, 0, 500, 514},
        {"half a notch rounds", WM_MOUSEWHEEL, -60, 0, 0, 500, 504},
        {"target horizontal", WM_MOUSEWHEEL, 120, 0, 1, 505, 500},
        {"Shift turns it sideways", WM_MOUSEWHEEL, 120, MK_SHIFT, 0, 505, 500},
        {"the tilt wheel", WM_MOUSEHWHEEL, -120, 0, 0, 495, 500},
        {"a held button swallows it", WM_MOUSEWHEEL, 120, MK_LBUTTON, 0, 500, 500},
        {"limited to the range", WM_MOUSEWHEEL, -120 * 100, 0, 0, 500, 900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are put back before each case, so unlike the scroll bar cases these don't
        // depend on their order.
        part->horizontal.value = part->vertical.value = 500;
        part->wheel_target_horizontal = c.target_horizontal;
        // Passing through int16_t and WORD keeps a negative delta in the high 16 bits without
        // spilling into the rest of the parameter.
        SendMessageA(hwnd, c.message, MAKEWPARAM(c.keys, WORD(int16_t(c.delta))), 0);
        EXPECT_EQ(part->horizontal.value, c.horizontal);
        EXPECT_EQ(part->vertical.value, c.vertical);
    }
}

TEST_F(ScrollCanvasTest, PositionsBelowZeroSurviveTheScrollMessage)
{
    // A thumb position travels in 16 bits: below zero it must still mean
    // the value below zero, not its unsigned twin near the end.
    AxComponent *canvas = makeScrolling({arg("bScrollVertical", 1), arg("iVerticalMinimum", -1000),
                                         arg("iVerticalMaximum", 1000), arg("iVerticalPageSize", 100),
                                         arg("iVerticalValue", -500)});
    ASSERT_TRUE(canvas);
    HWND hwnd = axGetWindowHandleWin(canvas);
    AxCanvasAxis &axis = reinterpret_cast<AxCanvas *>(canvas)->canvas.vertical;
    // No wheel increment is set here, and one notch up moves the value by 5.
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(axis.value, -505);
    // -20 travels as 65516. Read as unsigned it would be limited to 1000 - 100 = 900 rather than
    // land on -20.
    SendMessageA(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, WORD(int16_t(-20))), 0);
    EXPECT_EQ(axis.value, -20);
    EXPECT_EQ(nativeBar(canvas, SB_VERT).nPos, -20);
    SendMessageA(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 850), 0);
    EXPECT_EQ(axis.value, 850);
}

TEST_F(ScrollCanvasTest, ControlWheelZoomsAScrollCanvasAndRedraws)
{
    AxComponent *canvas = makeScrolling(
        {arg("bScrollHorizontal", 1), arg("iHorizontalMaximum", 1000), arg("iHorizontalPageSize", 120)});
    ASSERT_TRUE(canvas);
    HWND hwnd = axGetWindowHandleWin(canvas);
    int width = canvas->component.client_width;
    ASSERT_GT(width, 0);
    // Before the zoom the bar is 10 pixels wide, so x = 15 still shows the background.
    EXPECT_EQ(nativeTestGetPixel(hwnd, 15, 5), nativeTestGetPixel(hwnd, 60, 60));
    int draws = log.draws;
    // One notch with Control held doubles the content factor, from 1 to 2, and the canvas redraws
    // by itself without a callback to ask for it.
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    EXPECT_EQ(log.draws, draws + 1);
    EXPECT_EQ(log.last_reason, AX_CR_CONTROL_WHEEL);
    EXPECT_DOUBLE_EQ(log.content_factor, 2.0);
    AxCanvasAxis &axis = reinterpret_cast<AxCanvas *>(canvas)->canvas.horizontal;
    // At twice the size the client area shows half as many units. This is far below the maximum of
    // 1000, so the range does not limit the zoom.
    EXPECT_EQ(axis.page_size, int(axRound(width / 2.0)));
    // The draw function scales by the factor: the bar is now 20 pixels wide.
    EXPECT_EQ(nativeTestGetPixel(hwnd, 15, 5), 0x0000FFu);
    EXPECT_NE(nativeTestGetPixel(hwnd, 25, 5), 0x0000FFu);
    EXPECT_EQ(canvas->component.call_reason, -1);
}

struct ZoomLog {
    int control_wheels = 0;
    int keys = 0;
    UINT last_key = 0;
};

// On a canvas without scroll bars the test redraws from the control-wheel callback. The factor
// that drawScaled then logs shows that it was updated before the callback ran.
void redrawOnZoom(AxComponent *canvas, void *data)
{
    static_cast<ZoomLog *>(data)->control_wheels++;
    axRedrawCanvas(canvas);
}

void countKey(AxComponent *canvas, void *data)
{
    ZoomLog *log = static_cast<ZoomLog *>(data);
    log->keys++;
    // For a key message wparam is the virtual-key code.
    log->last_key = UINT(AX_PRIMITIVE(canvas)->wparam);
}

TEST_F(ScrollCanvasTest, ControlWheelScalesTheContentOfAPlainCanvas)
{
    // With wheel events accepted, the wheel reaches the canvas as such; the next test leaves this
    // out and gets key presses.
    AxComponent *canvas = makeScrolling({arg("bAcceptWheelEvent", 1)});
    ASSERT_TRUE(canvas);
    ZoomLog zoom;
    axAddCallback(canvas, AX_CONTROL_WHEEL_CALLBACK, redrawOnZoom, &zoom);
    HWND hwnd = axGetWindowHandleWin(canvas);
    EXPECT_NE(nativeTestGetPixel(hwnd, 30, 5), 0x0000FFu);
    // Two notches double the factor twice, 1 to 4, so the bar covers x from 0 to 39. Pixel 39 is
    // its last red column and 41 lies beyond it.
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 240), 0);
    EXPECT_EQ(zoom.control_wheels, 1);
    EXPECT_DOUBLE_EQ(log.content_factor, 4.0);
    EXPECT_EQ(nativeTestGetPixel(hwnd, 39, 5), 0x0000FFu);
    EXPECT_NE(nativeTestGetPixel(hwnd, 41, 5), 0x0000FFu);
    // One notch the other way halves the factor, 4 to 2, and the bar shrinks to 20 pixels.
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(int16_t(-120))), 0);
    EXPECT_DOUBLE_EQ(log.content_factor, 2.0);
    EXPECT_NE(nativeTestGetPixel(hwnd, 21, 5), 0x0000FFu);
}

TEST_F(ScrollCanvasTest, WheelOverAPlainCanvasWithoutWheelEventsPagesByKeys)
{
    AxComponent *canvas = makeScrolling({});
    ASSERT_TRUE(canvas);
    ZoomLog keys;
    axAddCallback(canvas, AX_KEY_PRESS_CALLBACK, countKey, &keys);
    HWND hwnd = axGetWindowHandleWin(canvas);
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    // Lets a posted key message arrive before the count is read.
    nativeTestPumpUntilIdle();
    EXPECT_EQ(keys.keys, 1);
    // A notch away from the user becomes Page Up, and one towards the user Page Down.
    EXPECT_EQ(keys.last_key, UINT(VK_PRIOR));
    SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-120))), 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(keys.keys, 2);
    EXPECT_EQ(keys.last_key, UINT(VK_NEXT));
}

} // namespace
