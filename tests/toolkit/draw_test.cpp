// The drawing front end on a window target's off-screen surface, pixel by
// pixel: the line, rectangle and arc rules, polygons, text placement, and
// XOR drawn twice restoring the surface for every shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/win/draw_win.h"

namespace {

// The surface every test draws on. Expected coordinates run from 0 to 63 across and 0 to 47 down,
// and shapes such as the line to 63,47 rely on these bounds.
constexpr int kWidth = 64, kHeight = 48;

// Gives each test a popped-up frame, a child with an off-screen surface filled white, and a black
// graphics. Tests draw through the front end and then read the surface back with GetPixel, so
// nothing depends on what the window itself shows. Expected colours are COLORREFs, with red in the
// low byte: red is 0x0000FF and blue 0xFF0000.
class DrawTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        frame = axCreateFrame("draw", nullptr);
        ASSERT_TRUE(frame);
        axPopupWindow(frame);
        target =
            makeChild(testCanvasClass(), "Canvas", frame, arg("iWidth", kWidth), arg("iHeight", kHeight));
        ASSERT_TRUE(target);
        // The surface and the client size are set by hand to the same numbers, so drawing and
        // reading back agree on the bounds without a layout or paint having to run first.
        axUpdateCompatibleBitmapWin(target, kWidth, kHeight);
        target->component.client_width = kWidth;
        target->component.client_height = kHeight;
        clear(0xFFFFFF);
        ink = axCreateGraphics("ink", "SForeground", "black", nullptr);
    }

    void TearDown() override
    {
        axDestroyGraphics(ink);
        // The surface made in SetUp is released here. The DC goes first, because GDI does not
        // delete a bitmap while it is still selected into a DC, and the fields are nulled before
        // the base teardown so that no freed handle stays in the component.
        AxPrimitiveArch *p = axPrimitiveArchOf(target);
        DeleteDC(p->offscreen_dc);
        DeleteObject(p->offscreen_bitmap);
        p->offscreen_dc = nullptr;
        p->offscreen_bitmap = nullptr;
        ToolkitTest::TearDown();
    }

    HDC dc() { return axGetImageDCArch(target); }

    // Fills the surface with plain GDI rather than the front end, so the ground of a test does not
    // depend on the code being tested. FillRect leaves out the right and bottom edge of its
    // rectangle, so 0, 0, 64, 48 covers exactly the whole surface.
    void clear(COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc(), &all, brush);
        DeleteObject(brush);
    }

    // A full copy of the surface, row by row, for comparing the state before and after a drawing.
    std::vector<COLORREF> pixels()
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) out.push_back(GetPixel(dc(), x, y));
        return out;
    }

    // The covered pixels of the surface as "x,y" texts (not white).
    std::vector<POINT> covered()
    {
        // Rows are scanned from the top and each row from the left, so front() is the leftmost
        // pixel of the topmost covered row and back() the rightmost of the lowest. The line and
        // rectangle tests rely on this order. Only exact white counts as uncovered, so the surface
        // must be cleared to white first.
        std::vector<POINT> out;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if (GetPixel(dc(), x, y) != 0xFFFFFF) out.push_back(POINT{x, y});
        return out;
    }

    AxComponent *frame = nullptr;
    AxComponent *target = nullptr;
    AxGraphics *ink = nullptr;
};

TEST_F(DrawTest, LineCoversBothEndsAndXorSetsTheEndOnce)
{
    ASSERT_EQ(axDrawLine(target, ink, 2, 2, 5, 2), 1);
    // Both ends belong to the line: from 2 to 5 makes four pixels, not three, and the scan order
    // puts x = 2 + i at index i.
    std::vector<POINT> got = covered();
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(got[size_t(i)].x, 2 + i);
        EXPECT_EQ(got[size_t(i)].y, 2);
    }
    // A target that is not drawable draws nothing.
    EXPECT_EQ(axDrawLine(frame, ink, 0, 0, 5, 5), 0);
    EXPECT_EQ(axDrawLine(nullptr, ink, 0, 0, 5, 5), 0);
}

TEST_F(DrawTest, RectanglesFollowTheCornerRules)
{
    ASSERT_EQ(axFillRectangle(target, ink, 0, 0, 10, 10), 1);
    std::vector<POINT> got = covered();
    // A fill covers width by height pixels and stops before x + width: 10 by 10 at the origin
    // gives 100 pixels, the last at 9,9.
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(got.front().x, 0);
    EXPECT_EQ(got.back().x, 9);
    EXPECT_EQ(got.back().y, 9);

    clear(0xFFFFFF);
    ASSERT_EQ(axDrawRectangle(target, ink, 0, 0, 10, 10), 1);
    // An outline reaches one pixel further than a fill, to x + width and y + height. At the origin
    // its left and top edges do not show on the surface, so only column 10 and row 10 may be
    // covered.
    for (POINT p : covered()) EXPECT_TRUE(p.x == 10 || p.y == 10) << p.x << "," << p.y;
    EXPECT_EQ(GetPixel(dc(), 10, 10), 0u);
    EXPECT_EQ(GetPixel(dc(), 10, 0), 0u);

    clear(0xFFFFFF);
    // Away from the origin the upper left corner does show: the outline runs from 3,4 to 3 + 5, 4
    // + 6 = 8,10 and leaves the inside white.
    axDrawRectangle(target, ink, 3, 4, 5, 6);
    EXPECT_EQ(GetPixel(dc(), 3, 4), 0u);
    EXPECT_EQ(GetPixel(dc(), 8, 10), 0u);
    EXPECT_EQ(GetPixel(dc(), 5, 7), 0xFFFFFFu);
}

TEST_F(DrawTest, ShapesReachingPastTheLargestIntRunToTheRight)
{
    // A width up to the largest int fills to the surface's edge from x on,
    // not the other way round as a wrapped right edge would.
    ASSERT_EQ(axFillRectangle(target, ink, 10, 5, INT32_MAX, 3), 1);
    // 10 + INT32_MAX does not fit in an int, so the right edge has to be limited instead of added
    // up plainly. The fill starts at column 10, reaches column 63 and covers rows 5 to 7, which
    // leaves row 8 white.
    EXPECT_EQ(GetPixel(dc(), 9, 6), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc(), 10, 6), 0u);
    EXPECT_EQ(GetPixel(dc(), kWidth - 1, 6), 0u);
    EXPECT_EQ(GetPixel(dc(), 20, 8), 0xFFFFFFu);

    // An arc box as large lies below and right of its corner too: its
    // thin top end meets nothing to the left or above.
    clear(0xFFFFFF);
    axFillArc(target, ink, 10, 5, INT32_MAX, INT32_MAX, 0, 360);
    axDrawArc(target, ink, 10, 5, INT32_MAX, INT32_MAX, 30, 300);
    for (POINT p : covered()) EXPECT_TRUE(p.x >= 10 && p.y >= 5) << p.x << "," << p.y;
}

TEST_F(DrawTest, ArcEndPointsComeFromCosineAndSine)
{
    // The points lie on the edge of the bounding box, not on the ellipse: 45 degrees in a 10 by 10
    // box gives the corner 11,0. They run from 0 to size + 1 around a centre at size / 2 + 1, so
    // 20 by 10 at 0 degrees gives 21,6. As y grows downwards, 90 degrees is at the top, and -270
    // gives the same point as 90.
    struct Case {
        int width, height;
        double angle;
        int x, y;
    } cases[] = {
        {20, 10, 0, 21, 6},   {20, 10, 90, 11, 0},  {10, 10, -45, 11, 11}, {10, 10, 45, 11, 0},
        {10, 10, -90, 6, 11}, {10, 10, -270, 6, 0}, {10, 10, 270, 6, 11},  {10, 10, 180, 0, 6},
    };
    for (const Case &c : cases) {
        POINT p = axArcRadialPointWin(0, 0, c.width, c.height, c.angle);
        EXPECT_EQ(p.x, c.x) << c.angle;
        EXPECT_EQ(p.y, c.y) << c.angle;
    }
    // A quarter pie in the upper right quadrant of a circle.
    axFillArc(target, ink, 10, 10, 20, 20, 0, 90);
    // The box from 10 to 30 has its centre at 20,20, so each probe lies 5 pixels from it both
    // ways, well inside the radius of 10 and clear of the edges.
    EXPECT_EQ(GetPixel(dc(), 25, 15), 0u);
    EXPECT_EQ(GetPixel(dc(), 15, 15), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc(), 25, 25), 0xFFFFFFu);
    // A clockwise quarter covers the lower right instead.
    clear(0xFFFFFF);
    axFillArc(target, ink, 10, 10, 20, 20, 0, -90);
    EXPECT_EQ(GetPixel(dc(), 25, 25), 0u);
    EXPECT_EQ(GetPixel(dc(), 25, 15), 0xFFFFFFu);
}

TEST_F(DrawTest, AnArcOfNoAngleDrawsNoEllipse)
{
    // End points that fall together mean a whole ellipse to the drawing
    // layer: only an arc of nearly a whole turn may become one.
    struct Case {
        // On a 40 by 30 box, 0.01 degrees moves an end by far less than a pixel, so 0.01 and
        // 359.99 can give the same pair of end points. Only the size of the angle tells an arc to
        // skip from one to draw whole.
        double start, angle;
        bool drawn;
    } cases[] = {
        {30, 0, false}, {30, 0.01, false}, {200, -0.01, false}, {0, 359.99, true}, {90, -359.99, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.angle);
        for (int fill : {0, 1}) {
            clear(0xFFFFFF);
            if (fill)
                axFillArc(target, ink, 5, 5, 40, 30, c.start, c.angle);
            else
                axDrawArc(target, ink, 5, 5, 40, 30, c.start, c.angle);
            EXPECT_EQ(covered().empty(), !c.drawn) << "fill " << fill;
        }
    }
}

TEST_F(DrawTest, ImagesCopyAndStretchBetweenSurfaces)
{
    AxComponent *source =
        makeChild(testCanvasClass(), "Canvas", frame, arg("iWidth", kWidth), arg("iHeight", kHeight));
    ASSERT_TRUE(source);
    axUpdateCompatibleBitmapWin(source, kWidth, kHeight);
    AxGraphics *red = axCreateGraphics("copy-red", "SForeground", "red", nullptr);
    // A null graphics fills in black, which the check of pixel 0,0 further down confirms. The
    // source is then black with a red square over 4 to 7 both ways.
    axFillRectangle(source, nullptr, 0, 0, kWidth, kHeight);
    axFillRectangle(source, red, 4, 4, 4, 4);
    HDC from = axGetImageDCArch(source);
    // The client size as measured, and not yet known (a layout forgot it):
    // either way the copy takes the source rectangle asked for.
    for (int cached : {kWidth, -1}) {
        SCOPED_TRACE(cached);
        source->component.client_width = source->component.client_height = cached;
        clear(0xFFFFFF);
        ASSERT_EQ(axCopyImage(source, target, 4, 4, 4, 4, 20, 10), 1);
        // Four pixels copied to 20,10 cover 20 to 23 and 10 to 13. The probes at 19 and 24 show
        // that none of the black around the square came along.
        EXPECT_EQ(GetPixel(dc(), 20, 10), 0x0000FFu);
        EXPECT_EQ(GetPixel(dc(), 23, 13), 0x0000FFu);
        EXPECT_EQ(GetPixel(dc(), 19, 10), 0xFFFFFFu);
        EXPECT_EQ(GetPixel(dc(), 24, 14), 0xFFFFFFu);
        clear(0xFFFFFF);
        ASSERT_EQ(axStretchImage(source, target, 4, 4, 4, 4, 20, 10, 8, 8), 1);
        // Stretching 4 pixels to 8 covers 20 to 27 and 10 to 17, so 28,18 is the first pixel
        // outside.
        EXPECT_EQ(GetPixel(dc(), 20, 10), 0x0000FFu);
        EXPECT_EQ(GetPixel(dc(), 27, 17), 0x0000FFu);
        EXPECT_EQ(GetPixel(dc(), 28, 18), 0xFFFFFFu);
    }
    EXPECT_EQ(GetPixel(from, 0, 0), 0u);
    // The frame is not drawable, so it is refused as a source and the copy returns 0.
    EXPECT_EQ(axCopyImage(frame, target, 0, 0, 4, 4, 0, 0), 0);
    // This second surface was made by the test, and TearDown releases only the one of target, so
    // it is freed here in the same order.
    AxPrimitiveArch *p = axPrimitiveArchOf(source);
    DeleteDC(p->offscreen_dc);
    DeleteObject(p->offscreen_bitmap);
    p->offscreen_dc = nullptr;
    p->offscreen_bitmap = nullptr;
    axDestroyGraphics(red);
}

TEST_F(DrawTest, PolygonsNeedClosingAndMoveAsAWhole)
{
    // Room for four points. Calls out of order are refused with 0: adding before the start,
    // closing with a single point, and filling or moving before the close.
    AxPolygon *polygon = axCreatePolygon(4);
    EXPECT_EQ(axAddPolygonPoint(polygon, 1, 1), 0);
    ASSERT_EQ(axStartPolygon(polygon, 5, 5), 1);
    EXPECT_EQ(axClosePolygon(polygon), 0);
    EXPECT_EQ(axFillPolygon(target, ink, polygon), 0);
    EXPECT_EQ(axMovePolygon(polygon, 1, 1), 0);
    ASSERT_EQ(axAddPolygonPoint(polygon, 15, 5), 1);
    // Relative to the point before it: 15,5 plus 0,10 gives 15,15.
    ASSERT_EQ(axAddPolygonRelativePoint(polygon, 0, 10), 1);
    ASSERT_EQ(axAddPolygonPoint(polygon, 5, 15), 1);
    // A fifth point does not fit and is refused; the four already there can still be closed.
    EXPECT_EQ(axAddPolygonPoint(polygon, 0, 0), 0);
    ASSERT_EQ(axClosePolygon(polygon), 1);
    ASSERT_EQ(axMovePolygon(polygon, 10, 20), 1);
    int x = 0, y = 0;
    // With 0 as the last argument the point comes back as moved, 15 + 10, 15 + 20 = 25,35; with 1
    // it comes back as it was added, 15,15. Valid indexes here are 0 to 3.
    ASSERT_EQ(axGetPolygonPoint(polygon, 2, &x, &y, 0), 1);
    EXPECT_EQ(x, 25);
    EXPECT_EQ(y, 35);
    ASSERT_EQ(axGetPolygonPoint(polygon, 2, &x, &y, 1), 1);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 15);
    EXPECT_EQ(axGetPolygonPoint(polygon, 4, &x, &y, 0), 0);
    ASSERT_EQ(axFillPolygon(target, ink, polygon), 1);
    // After the move the square spans 15 to 25 across and 25 to 35 down, so its first corner 15,25
    // is covered while 10,20 and 30,30 lie outside.
    EXPECT_EQ(GetPixel(dc(), 20, 30), 0u);
    EXPECT_EQ(GetPixel(dc(), 15, 25), 0u);
    EXPECT_EQ(GetPixel(dc(), 10, 20), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc(), 30, 30), 0xFFFFFFu);
    axFreePolygon(polygon);
}

TEST_F(DrawTest, XorTwiceRestoresEveryShape)
{
    AxGraphics *xor_ink = axCreateGraphics("xor", "SForeground", "#3060F0", "eGraphicsMode", 1, nullptr);
    AxPolygon *polygon = axCreatePolygon(5);
    // The closing side from 50,44 back to 3,3 crosses the side from 40,10 to 10,40, so outline and
    // fill are also tried on a shape that overlaps itself.
    axStartPolygon(polygon, 3, 3);
    axAddPolygonPoint(polygon, 40, 10);
    axAddPolygonPoint(polygon, 10, 40);
    axAddPolygonPoint(polygon, 50, 44);
    axClosePolygon(polygon);
    // Each shape takes the graphics as an argument and must draw the same pixels on both calls.
    // The lines include one of a single point and one from corner to corner of the surface.
    const std::function<void(AxGraphics *)> shapes[] = {
        [&](AxGraphics *g) { axDrawLine(target, g, 2, 2, 5, 2); },
        [&](AxGraphics *g) { axDrawLine(target, g, 1, 40, 60, 3); },
        [&](AxGraphics *g) { axDrawLine(target, g, 7, 7, 7, 7); },
        [&](AxGraphics *g) { axDrawLine(target, g, 0, 0, 63, 47); },
        [&](AxGraphics *g) { axDrawPoint(target, g, 9, 9); },
        [&](AxGraphics *g) { axDrawRectangle(target, g, 4, 5, 30, 20); },
        [&](AxGraphics *g) { axFillRectangle(target, g, 4, 5, 30, 20); },
        [&](AxGraphics *g) { axDrawArc(target, g, 5, 5, 40, 30, 30, 250); },
        [&](AxGraphics *g) { axFillArc(target, g, 5, 5, 40, 30, -30, -100); },
        [&](AxGraphics *g) { axDrawArc(target, g, 5, 5, 40, 30, 0, 360); },
        [&](AxGraphics *g) { axDrawPolygon(target, g, polygon); },
        [&](AxGraphics *g) { axFillPolygon(target, g, polygon); },
    };
    // Every line type and a wide pen, over a patterned surface.
    const int line_types[] = {0, 1, 2, 3, 4, 7};
    for (int width : {1, 3}) {
        for (int type : line_types) {
            axSetGraphicsParams(xor_ink, "eLineType", type, "iLineWidth", width, nullptr);
            int index = 0;
            for (const auto &shape : shapes) {
                SCOPED_TRACE(testing::Message()
                             << "width " << width << " type " << type << " shape " << index++);
                clear(0xFFFFFF);
                // Black in the left 20 columns and white elsewhere, so a shape such as the
                // rectangle from 4 to 34 is combined with both colours. A pixel painted over
                // instead of combined would not return to its old value.
                axFillRectangle(target, nullptr, 0, 0, 20, 48);
                std::vector<COLORREF> before = pixels();
                shape(xor_ink);
                shape(xor_ink);
                EXPECT_EQ(pixels(), before);
            }
        }
    }
    axFreePolygon(polygon);
    axDestroyGraphics(xor_ink);
}

TEST_F(DrawTest, XorLineEndPixelIsCombinedNotPainted)
{
    AxGraphics *xor_ink = axCreateGraphics("xor-end", "SForeground", "#0000FF", "eGraphicsMode", 1, nullptr);
    axFillRectangle(target, axCreateGraphics("grey", "SForeground", "#808080", nullptr), 0, 0, 10, 10);
    axDrawLine(target, xor_ink, 2, 2, 5, 2);
    // GDI's LineTo leaves out the last pixel, so the end at x = 5 needs care of its own and has to
    // be combined like the rest. Blue over grey gives 0x808080 ^ 0xFF0000 = 0x7F8080 at all four
    // pixels.
    for (int x = 2; x <= 5; x++) EXPECT_EQ(GetPixel(dc(), x, 2), 0x808080u ^ 0xFF0000u) << x;
    // The grey graphics was created inside the call above without keeping a pointer, so it is
    // looked up by its name to be destroyed.
    axDestroyGraphics(axFindGraphics("grey"));
    axDestroyGraphics(xor_ink);
}

TEST_F(DrawTest, TextSitsOnItsBaselineAndTurns)
{
    AxGraphics *text =
        axCreateGraphics("text", "SFontName", "-*-*-medium-r-normal--12-*-*-*-*-*-*-*", nullptr);
    // Empty and null text draw nothing and return 0, and measuring empty text returns 0 as well.
    EXPECT_EQ(axDrawString(target, text, 5, 20, ""), 0);
    EXPECT_EQ(axDrawString(target, text, 5, 20, nullptr), 0);
    ASSERT_EQ(axDrawString(target, text, 5, 20, "HHH"), 1);
    std::vector<POINT> got = covered();
    ASSERT_FALSE(got.empty());
    for (POINT p : got) {
        EXPECT_LE(p.y, 20); // above the baseline: capitals have no descent
        EXPECT_GE(p.x, 5);
    }
    int x = 0, y = 0, width = 0, height = 0, advance = 0;
    ASSERT_EQ(axGetStringExtent(target, text, "HHH", &x, &y, &width, &height, &advance), 1);
    // The extent is relative to the drawing point: the box starts one pixel left of it and reaches
    // above the baseline, hence the negative y.
    EXPECT_EQ(x, -1);
    EXPECT_LT(y, -1);
    EXPECT_GT(advance, 0);
    EXPECT_GE(width, advance);
    EXPECT_EQ(axGetStringExtent(target, text, "", &x, &y, &width, &height, &advance), 0);

    // Turned 90 degrees, the text runs upwards from its point, to its left
    // side lying the ascent.
    clear(0xFFFFFF);
    axSetGraphicsParams(text, "iStringRotation", 90, nullptr);
    ASSERT_EQ(axDrawString(target, text, 30, 40, "HHH"), 1);
    got = covered();
    ASSERT_FALSE(got.empty());
    for (POINT p : got) {
        EXPECT_LE(p.y, 40);
        EXPECT_LE(p.x, 30);
    }
    // Japanese text renders too.
    clear(0xFFFFFF);
    // The rotation stays set in the graphics until changed, so it is put back before the next
    // text.
    axSetGraphicsParams(text, "iStringRotation", 0, nullptr);
    ASSERT_EQ(axDrawString(target, text, 5, 30, "\xe6\x97\xa5\xe6\x9c\xac"), 1);
    EXPECT_GT(covered().size(), 10u);
    axDestroyGraphics(text);
}

// Text on a window target follows the screen's scale, as the layout does;
// the same graphics measured on a page's context keeps its size at 96
// DPI, so that printed and metafile output do not change with the screen.
TEST_F(DrawTest, WindowTextFollowsTheScreenScaleAndPageTextKeepsItsSize)
{
    AxGraphics *text =
        axCreateGraphics("text", "SFontName", "-*-*-medium-r-normal--12-*-*-*-*-*-*-*", nullptr);
    // A memory DC stands in for the page: it belongs to no component, so its text is measured
    // without the window's scale.
    HDC page = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(page);
    struct Measured {
        int screen_height, page_height, ink_rows;
    } at[2] = {};
    const double scales[2] = {1.0, 2.0};
    for (int i = 0; i < 2; i++) {
        nativeTestSetDisplay(1280, 1024, scales[i]);
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_EQ(axGetStringExtent(target, text, "H", &x, &y, &width, &height, nullptr), 1);
        at[i].screen_height = height;
        ASSERT_EQ(axGetStringExtentDCWin(page, text, "H", &x, &y, &width, &height, nullptr), 1);
        at[i].page_height = height;
        clear(0xFFFFFF);
        ASSERT_EQ(axDrawString(target, text, 5, 40, "H"), 1);
        // Start values outside the surface on either side, so the first covered pixel replaces
        // both. The baseline at 40 leaves 40 rows above it, room for the letter at twice its size.
        int top = kHeight, bottom = -1;
        for (POINT p : covered()) top = std::min(top, int(p.y)), bottom = std::max(bottom, int(p.y));
        at[i].ink_rows = bottom - top + 1;
    }
    // The display scale is not part of this fixture's own state, so it is set back to 1.0 here.
    nativeTestSetDisplay(1280, 1024, 1.0);
    DeleteDC(page);
    axDestroyGraphics(text);
    // Font sizes are rounded to whole pixels, so doubling is checked to within 2. The page height
    // must stay exactly the same, and at scale 1.0 it equals the screen height.
    EXPECT_NEAR(at[1].screen_height, 2 * at[0].screen_height, 2);
    EXPECT_NEAR(at[1].ink_rows, 2 * at[0].ink_rows, 2);
    EXPECT_EQ(at[1].page_height, at[0].page_height);
    EXPECT_EQ(at[0].page_height, at[0].screen_height);
}

TEST_F(DrawTest, PagesAndCapsOfWindowTargets)
{
    // A window target has exactly one page, so asking for page 2 is refused, while a component
    // that cannot be drawn on reports -1.
    EXPECT_EQ(axGetNumPage(target), 1);
    EXPECT_EQ(axGetNumPage(frame), -1);
    EXPECT_EQ(axGetCurrentPage(target), 1);
    EXPECT_EQ(axSetCurrentPage(target, 2), 0);
    EXPECT_EQ(axGetDrawingCaps(target), 0xfff7ff80u);
    EXPECT_EQ(axGetGraphicsModeCaps(nullptr), 15u);
    // The converted angle stays in its quadrant and keeps its sign and its
    // turn: tan(result) = tan(angle) / ratio.
    struct ArcCase {
        // For ratio 0.5 and 45 degrees the tangent 1 becomes 2, which gives 63.43; 135 stays in
        // the second quadrant as 180 - 63.43 = 116.57. For ratio 2 and -300 the tangent 1.732
        // becomes 0.866, or 40.89 degrees, and one turn back gives -319.11. At 90 and 270 the
        // tangent has no finite value and the angle is kept.
        double ratio, angle, expected;
    } arcs[] = {
        {2, 90, 90},
        {1, -45, -45},
        {0.5, 45, 63.43494882292201},
        {0.5, 135, 116.56505117707799},
        {0.5, -135, -116.56505117707799},
        {1, 200, 200},
        {1, -200, -200},
        {2, 270, 270},
        {2, -300, -319.10660535086913},
    };
    for (const ArcCase &c : arcs)
        EXPECT_NEAR(axConvertArcAngleToSquareArc(c.ratio, c.angle), c.expected, 1e-9)
            << c.ratio << " " << c.angle;
}

} // namespace
