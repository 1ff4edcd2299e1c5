/*
 * Checks which pixels rectangles, ellipses, arcs, pies, polygons and lines cover. Straight shapes
 * are mostly compared with exact pixel sets, while curves are checked by properties such as
 * distance from the ideal ellipse, thinness and swept angle. The usual test draws in red or blue
 * on a white canvas and then collects the pixels that changed or that have one colour. PenAndBrush
 * is declared after its canvas, so it restores and deletes its objects while the DC still exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/native/gdi_test_support.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kPen = RGB(255, 0, 0);
constexpr COLORREF kBrush = RGB(0, 0, 255);

PixelSet pixelsOf(const TestCanvas &canvas, COLORREF color)
{
    PixelSet result;
    for (int y = 0; y < canvas.height(); y++)
        for (int x = 0; x < canvas.width(); x++)
            if (GetPixel(canvas.dc, x, y) == color) result.insert({x, y});
    return result;
}

// Right and bottom are exclusive, as in a RECT: block(3, 4, 8, 6) holds x 3 to 7 and y 4 to 5, ten
// pixels.
PixelSet block(int left, int top, int right, int bottom)
{
    PixelSet result;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) result.insert({x, y});
    return result;
}

// The rectangle as the drawing layer asks for it: Rectangle(left, top,
// x + width + 1, y + height + 1), an edge at 0 or less moved to -1.
void layerRectangle(HDC dc, int x, int y, int width, int height)
{
    // An edge moved to -1 puts that side of the border just off the surface, where it cannot show.
    Rectangle(dc, x > 0 ? x : -1, y > 0 ? y : -1, x + width + 1, y + height + 1);
}

TEST(GdiRectangles, AFillWithTheNullPenCoversExactlyWidthByHeight)
{
    struct Case {
        int x, y, width, height;
        PixelSet expected;
    } cases[] = {
        {3, 4, 5, 2, block(3, 4, 8, 6)},
        {0, 0, 10, 10, block(0, 0, 10, 10)},
        {1, 1, 1, 1, block(1, 1, 2, 2)},
        {-3, 2, 6, 3, block(0, 2, 3, 5)},
    };
    for (const Case &c : cases) {
        TestCanvas canvas(20, 20);
        PenAndBrush tools(canvas.dc, GetStockObject(NULL_PEN), CreateSolidBrush(kBrush));
        // For (-3, 2, 6, 3) this calls Rectangle(-1, 2, 4, 6). The null-pen fill stops one short
        // of right and bottom, giving x -1 to 2 and y 2 to 4, of which the canvas shows x 0 to 2.
        layerRectangle(canvas.dc, c.x, c.y, c.width, c.height);
        EXPECT_EQ(canvas.painted(), c.expected) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }
}

TEST(GdiRectangles, ThePenBorderLiesInsideTheRectangleAndTheBrushFillsTheRest)
{
    TestCanvas canvas(12, 12);
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kPen), CreateSolidBrush(kBrush));
    Rectangle(canvas.dc, 2, 3, 8, 7);
    PixelSet border = block(2, 3, 8, 7);
    for (const auto &p : block(3, 4, 7, 6)) border.erase(p);
    EXPECT_EQ(pixelsOf(canvas, kPen), border);
    EXPECT_EQ(pixelsOf(canvas, kBrush), block(3, 4, 7, 6));
}

TEST(GdiRectangles, AnOutlineAtTheOriginShowsOnlyItsRightAndBottomEdges)
{
    TestCanvas canvas(16, 16);
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kPen), GetStockObject(NULL_BRUSH));
    // Becomes Rectangle(-1, -1, 11, 11): the left and top borders fall at -1, the other two at 11
    // - 1 = 10.
    layerRectangle(canvas.dc, 0, 0, 10, 10);
    PixelSet expected;
    for (int i = 0; i <= 10; i++) {
        expected.insert({10, i});
        expected.insert({i, 10});
    }
    EXPECT_EQ(canvas.painted(), expected);
}

TEST(GdiRectangles, FillRectCoversLeftToRightMinusOneAndIgnoresTheRasterOperation)
{
    TestCanvas canvas(10, 10);
    // If XOR applied, blue on white would give yellow and pixelsOf would find no kBrush pixel.
    SetROP2(canvas.dc, R2_XORPEN);
    HBRUSH brush = CreateSolidBrush(kBrush);
    RECT rect = {2, 3, 5, 4};
    EXPECT_EQ(FillRect(canvas.dc, &rect, brush), 1);
    EXPECT_EQ(pixelsOf(canvas, kBrush), block(2, 3, 5, 4));
    DeleteObject(brush);
}

TEST(GdiRectangles, AnInsideFramePenStaysInsideTheBox)
{
    TestCanvas canvas(30, 30);
    LOGBRUSH brush = {BS_SOLID, kPen, 0};
    PenAndBrush tools(canvas.dc,
                      ExtCreatePen(PS_GEOMETRIC | PS_INSIDEFRAME | PS_JOIN_MITER, 5, &brush, 0, nullptr),
                      GetStockObject(NULL_BRUSH));
    // A pen centred on the edge would spill about two pixels outside. Here all five lie inside, so
    // the hole runs from 10 to 19. The mitre join keeps the corners square, as the exact
    // comparison needs.
    Rectangle(canvas.dc, 5, 5, 25, 25);
    PixelSet painted = canvas.painted();
    PixelSet frame = block(5, 5, 25, 25);
    for (const auto &p : block(10, 10, 20, 20)) frame.erase(p);
    EXPECT_EQ(painted, frame);
}

// Distance, in pixels along the normal, of a pixel centre from an ellipse.
double ellipseDistance(double x, double y, double cx, double cy, double rx, double ry)
{
    // This angle, taken with the ellipse scaled to a circle, is only close to that of the nearest
    // curve point. The loop therefore tries 0.4 radians to either side and keeps the smallest
    // distance, which can only overstate the true one. A step moves at most 0.04 pixels at radius
    // 20. Neither radius may be zero.
    double angle = std::atan2((y - cy) / ry, (x - cx) / rx);
    double best = 1e9;
    for (int i = -200; i <= 200; i++) {
        double a = angle + i * 0.002;
        best = std::min(best, std::hypot(x - (cx + rx * std::cos(a)), y - (cy + ry * std::sin(a))));
    }
    return best;
}

TEST(GdiEllipses, AThinEllipseFollowsTheInscribedCurveOnePixelThin)
{
    TestCanvas canvas(40, 30);
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kPen), GetStockObject(NULL_BRUSH));
    Ellipse(canvas.dc, 2, 3, 33, 24); // pixels 2..32 x 3..23
    PixelSet pixels = canvas.painted();
    double cx = 17, cy = 13, rx = 15, ry = 10; // through the outer pixels' centres
    for (const auto &[x, y] : pixels) EXPECT_LE(ellipseDistance(x, y, cx, cy, rx, ry), 0.8) << x << "," << y;
    // The extreme pixels and a closed, thin ring: every pixel has exactly
    // two 8-neighbours on the ring.
    EXPECT_TRUE(pixels.count({2, 13}) && pixels.count({32, 13}));
    EXPECT_TRUE(pixels.count({17, 3}) && pixels.count({17, 23}));
    for (const auto &[x, y] : pixels) {
        // A gap leaves a pixel with one neighbour and a square-cornered step gives three, so a
        // count of two tests closure and thinness together.
        int neighbours = 0;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) neighbours += (dx || dy) && pixels.count({x + dx, y + dy});
        EXPECT_EQ(neighbours, 2) << x << "," << y;
    }
}

// The drawing layer's arc rule: the start and end points on the box edges.
TEST(GdiEllipses, AHugeThinEllipseDrawsItsEdgeWhereItCrossesTheSurface)
{
    // Near the ends of its axes an ellipse of radius R bends by about
    // d * d / (2 * R) pixels d pixels away: nothing at R = 500000000.
    const int r = 500000000;
    // Each box puts the end of one axis at the middle of a canvas side, so a straight column or
    // row is expected; a right edge of 20 means column 19. The width 2 * r, 1000000000, still fits
    // an int.
    struct Case {
        RECT box;
        PixelSet expected;
    } cases[] = {
        {{20 - 2 * r, 10 - r, 20, 10 + r}, block(19, 0, 20, 20)},
        {{0, 10 - r, 2 * r, 10 + r}, block(0, 0, 1, 20)},
        {{10 - r, 20 - 2 * r, 10 + r, 20}, block(0, 19, 20, 20)},
        {{10 - r, 0, 10 + r, 2 * r}, block(0, 0, 20, 1)},
    };
    for (const Case &c : cases) {
        TestCanvas canvas(20, 20);
        PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kPen), GetStockObject(NULL_BRUSH));
        Ellipse(canvas.dc, c.box.left, c.box.top, c.box.right, c.box.bottom);
        EXPECT_EQ(canvas.painted(), c.expected) << canvas.picture(0, 0, 20, 20);
    }
}

TEST(GdiArcs, AnArcRunsCounterClockwiseBetweenTheRadials)
{
    TestCanvas canvas(30, 20);
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kPen), GetStockObject(NULL_BRUSH));
    // Box (0, 0) to (21, 11), from angle 0 to angle 90.
    Arc(canvas.dc, 0, 0, 21, 11, 21, 6, 11, 0);
    PixelSet pixels = canvas.painted();
    EXPECT_TRUE(pixels.count({20, 5})) << canvas.picture(0, 0, 22, 12);
    EXPECT_TRUE(pixels.count({10, 0})) << canvas.picture(0, 0, 22, 12);
    // In pixel coordinates the centre is (10, 5) and y grows downward, so the quarter has x >= 10
    // and y <= 5. A clockwise arc would take the other three quarters and fail.
    for (const auto &[x, y] : pixels) {
        EXPECT_LE(ellipseDistance(x, y, 10, 5, 10, 5), 0.8) << x << "," << y;
        EXPECT_GE(x, 10) << x << "," << y;
        EXPECT_LE(y, 5) << x << "," << y;
    }
}

// The caller's radial-point rule: a point on the box edge on the ray of
// parametric angle `degrees` from the box centre.
POINT radialPoint(int x, int y, int width, int height, double degrees)
{
    // For a 20 by 10 box at (0, 0), g is 10.5 and e is 5.5: 0 degrees gives (21, 6) and 90 gives
    // (11, 0), the points used in the test above.
    double g = (width + 1) / 2.0, e = (height + 1) / 2.0;
    double a = degrees * 3.14159265358979323846 / 180.0;
    double t = std::tan(a);
    bool left = std::cos(a) < 0;
    auto round = [](double v) { return int(std::floor(v + 0.5)); };
    // Offsets from the centre are scaled by g across and e down, so the ray meets the ellipse at
    // the parametric angle. A steep negative tangent, as at -60 degrees, takes the second return
    // and lands past the corner on the line of a side edge; the direction, which is what a radial
    // needs, still holds.
    if (t >= e / g) return {x + round(left ? g - g / t : g + g / t), left ? y + height + 1 : y};
    return {left ? x : x + width + 1, y + round(left ? e + t * e : e - t * e)};
}

struct ArcCase {
    int x, y, width, height;
    double start, sweep; // degrees, counter-clockwise
};

// Every pixel of an arc lies on the ellipse within the swept angles, and
// both ends are drawn where the radials cross the curve.
TEST(GdiArcs, ArcsEndOnTheirRadials)
{
    const ArcCase cases[] = {
        {0, 0, 20, 10, 0, 90},    {0, 0, 10, 10, 0, -45},  {4, 4, 40, 40, 30, 120},
        {4, 4, 40, 24, 200, 100}, {4, 4, 30, 40, -60, 45}, {4, 4, 40, 40, 100, 300},
    };
    for (const ArcCase &c : cases) {
        TestCanvas canvas(60, 60);
        PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kPen), GetStockObject(NULL_BRUSH));
        // Arc runs counter-clockwise from its first radial to its second, so a negative sweep
        // swaps the ends: start 0 with sweep -45 becomes -45 to 0.
        double from = c.sweep < 0 ? c.start + c.sweep : c.start;
        double to = c.sweep < 0 ? c.start : c.start + c.sweep;
        POINT start = radialPoint(c.x, c.y, c.width, c.height, from);
        POINT end = radialPoint(c.x, c.y, c.width, c.height, to);
        Arc(canvas.dc, c.x, c.y, c.x + c.width + 1, c.y + c.height + 1, start.x, start.y, end.x, end.y);
        // The ellipse through the outer pixels' centres, in pixel coordinates.
        double cx = c.x + c.width / 2.0, cy = c.y + c.height / 2.0;
        double rx = c.width / 2.0, ry = c.height / 2.0;
        PixelSet pixels = canvas.painted();
        std::string label = std::to_string(c.start) + " " + std::to_string(c.sweep);
        ASSERT_FALSE(pixels.empty()) << label;
        double sweep = (to - from) * 3.14159265358979323846 / 180.0;
        double base = from * 3.14159265358979323846 / 180.0;
        for (const auto &[px, py] : pixels) {
            EXPECT_LE(ellipseDistance(px, py, cx, cy, rx, ry), 0.8) << label;
            // The y term is negated because y grows downward. Adding four full turns keeps the
            // fmod argument positive, so the result is a counter-clockwise angle from the start,
            // between 0 and 2 pi.
            double angle = std::atan2(-(py - cy) / ry, (px - cx) / rx) - base;
            angle = std::fmod(angle + 8 * 3.14159265358979323846, 2 * 3.14159265358979323846);
            // About 1.5 pixels as an angle, 0.3 radians for radii 10 and 5. A pixel just before
            // the start wraps to nearly 2 pi, which the second half of the condition below
            // accepts.
            double slack = 1.5 / std::min(rx, ry);
            bool within = angle <= sweep + slack || angle >= 2 * 3.14159265358979323846 - slack;
            EXPECT_TRUE(within) << label << " pixel " << px << "," << py;
        }
        // An arc that stops short would pass the loop above, so each end needs a pixel within one
        // of its ideal spot, such as (20, 5) at 0 degrees in the first case.
        for (double degrees : {from, to}) {
            double a = degrees * 3.14159265358979323846 / 180.0;
            double ex = cx + rx * std::cos(a), ey = cy - ry * std::sin(a);
            bool near = false;
            for (const auto &[px, py] : pixels)
                near = near || (std::fabs(px - ex) <= 1.0 && std::fabs(py - ey) <= 1.0);
            EXPECT_TRUE(near) << label << " end at " << degrees;
        }
    }
}

TEST(GdiArcs, EqualRadialsDrawTheWholeEllipse)
{
    TestCanvas whole(30, 30), arc(30, 30);
    SelectObject(whole.dc, GetStockObject(NULL_BRUSH));
    SelectObject(arc.dc, GetStockObject(NULL_BRUSH));
    Ellipse(whole.dc, 2, 2, 23, 23);
    // Start and end are the same point, which stands for a full turn and not an empty arc.
    Arc(arc.dc, 2, 2, 23, 23, 2, 13, 2, 13);
    EXPECT_EQ(arc.painted(), whole.painted());
}

TEST(GdiArcs, APieFillsItsSectorAndDrawsItsRadials)
{
    TestCanvas canvas(30, 30);
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kPen), CreateSolidBrush(kBrush));
    // Circle over pixels 0..20, centre (10, 10); the upper-right quarter.
    Pie(canvas.dc, 0, 0, 21, 21, 21, 10, 10, 0);
    PixelSet pen = pixelsOf(canvas, kPen);
    PixelSet brush = pixelsOf(canvas, kBrush);
    for (int i = 10; i <= 20; i++) EXPECT_TRUE(pen.count({i, 10})) << "horizontal radial at " << i;
    for (int i = 0; i <= 10; i++) EXPECT_TRUE(pen.count({10, i})) << "vertical radial at " << i;
    EXPECT_TRUE(brush.count({14, 6}));
    for (const auto &[x, y] : brush) {
        EXPECT_GT(x, 10);
        EXPECT_LT(y, 10);
        EXPECT_LT(std::hypot(x - 10, y - 10), 10.0);
    }
    // The quarter disc has an area of about 78 pixels before the border is taken off, so this
    // rules out a sparse fill.
    EXPECT_GT(brush.size(), 50u);
}

TEST(GdiPolygons, WindingFillsTheStarCentreAndAlternateLeavesItOut)
{
    const POINT star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    for (int mode : {ALTERNATE, WINDING}) {
        TestCanvas canvas(40, 40);
        PenAndBrush tools(canvas.dc, GetStockObject(NULL_PEN), CreateSolidBrush(kBrush));
        SetPolyFillMode(canvas.dc, mode);
        Polygon(canvas.dc, star, 5);
        // The outline winds twice round the centre: an even count, which ALTERNATE leaves out, but
        // not zero, so WINDING fills it. The point at (20, 8) is enclosed once and filled in both
        // modes.
        EXPECT_EQ(GetPixel(canvas.dc, 20, 20) == kBrush, mode == WINDING);
        EXPECT_EQ(GetPixel(canvas.dc, 20, 8), kBrush); // a point of the star
        EXPECT_EQ(GetPixel(canvas.dc, 3, 30), kWhite);
    }
}

TEST(GdiPolygons, APolygonFillCoversPixelsWhoseCentresAreInside)
{
    TestCanvas canvas(20, 20);
    PenAndBrush tools(canvas.dc, GetStockObject(NULL_PEN), CreateSolidBrush(kBrush));
    const POINT square[] = {{2, 3}, {9, 3}, {9, 7}, {2, 7}};
    Polygon(canvas.dc, square, 4);
    // Unlike Rectangle with a null pen, a polygon loses no further column or row: x runs 2 to 8
    // and y 3 to 6.
    EXPECT_EQ(canvas.painted(), block(2, 3, 9, 7));
}

TEST(GdiPolygons, AFarVertexKeepsTheDirectionOfItsEdges)
{
    // Where the canvas shows it, a triangle reaching 10^8 pixels away
    // covers what a small one along the same edges covers.
    struct Case {
        POINT far_point, near_point;
    } cases[] = {
        {{10 + 200000000, 100000000}, {10 + 40, 20}},
        {{10 - 100000000, 300000000}, {10 - 20, 60}},
    };
    for (const Case &c : cases) {
        PixelSet shapes[2];
        for (int i = 0; i < 2; i++) {
            TestCanvas canvas(20, 20);
            PenAndBrush tools(canvas.dc, GetStockObject(NULL_PEN), CreateSolidBrush(kBrush));
            POINT tip = i == 0 ? c.far_point : c.near_point;
            // Far and near tips share a slant: 200000000 by 100000000 and 40 by 20 are both two
            // across per row. The edge at tip.y lies at 20 or below, off the canvas, so it cannot
            // make the sets differ.
            const POINT triangle[] = {{10, 0}, tip, {10, tip.y}};
            Polygon(canvas.dc, triangle, 3);
            shapes[i] = canvas.painted();
        }
        EXPECT_EQ(shapes[0], shapes[1]) << c.far_point.x;
        EXPECT_FALSE(shapes[1].empty());
    }
}

TEST(GdiLines, AWideLineToAFarPointKeepsItsDirection)
{
    PixelSet lines[2];
    for (int i = 0; i < 2; i++) {
        TestCanvas canvas(20, 20);
        PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 5, kPen), GetStockObject(NULL_BRUSH));
        MoveToEx(canvas.dc, 2, 2, nullptr);
        // The offsets from (2, 2) are (200000000, 100000000) and (40, 20), one direction. Both
        // ends lie well off the canvas, so their caps do not enter the comparison.
        if (i == 0)
            LineTo(canvas.dc, 200000002, 100000002);
        else
            LineTo(canvas.dc, 42, 22);
        lines[i] = canvas.painted();
    }
    EXPECT_EQ(lines[0], lines[1]);
}

TEST(GdiPolygons, ThePenOutlinesEveryVertex)
{
    TestCanvas canvas(20, 20);
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kPen), GetStockObject(NULL_BRUSH));
    const POINT triangle[] = {{2, 2}, {12, 2}, {2, 12}};
    Polygon(canvas.dc, triangle, 3);
    PixelSet pen = pixelsOf(canvas, kPen);
    EXPECT_TRUE(pen.count({2, 2}) && pen.count({12, 2}) && pen.count({2, 12}));
    // The middle of the slanted edge from (12, 2) to (2, 12).
    EXPECT_TRUE(pen.count({7, 7}));
}

TEST(GdiPolylines, APolylineLeavesOutOnlyItsLastPoint)
{
    TestCanvas canvas(10, 10);
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kPen), GetStockObject(NULL_BRUSH));
    const POINT points[] = {{1, 1}, {4, 1}, {4, 4}};
    Polyline(canvas.dc, points, 3);
    // The corner (4, 1) is drawn as the start of the second segment, while (4, 4) starts none. The
    // outer parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(canvas.painted(), (PixelSet{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
}

} // namespace
