/*
 * Checks how the ROP2 modes combine drawn pixels with what a surface already holds, by drawing on
 * small in-memory surfaces and reading the pixels back. Single modes are compared with formulas in
 * a table, and shapes drawn twice in XOR must bring back a noise background. Each table entry gets
 * a canvas of its own, so neither pixels nor DC state carry over. The last two tests create
 * surface and DC by hand, to pass a clip list or an origin, and release the DC before destroying
 * its surface.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/native/gdi_test_support.h"

namespace {

// As 0x00BBGGRR these are 0x005AF012, 0x00A50FC3 and 0x003C996B. On kLeft the pen gives 0x00666979
// by XOR, 0x00189002 by AND and 0x007EF97B by OR, so mixed-up modes show.
constexpr COLORREF kLeft = RGB(0x12, 0xF0, 0x5A);
constexpr COLORREF kRight = RGB(0xC3, 0x0F, 0xA5);
constexpr COLORREF kColor = RGB(0x6B, 0x99, 0x3C);

struct RopCase {
    const char *name;
    int rop2;
    std::function<COLORREF(COLORREF destination, COLORREF pen)> formula;
};

// Each mode on a background of two colours, against its formula on
// 0x00BBGGRR values.
TEST(GdiRasterOps, EachModeCombinesPenAndPixelByItsFormula)
{
    // The inverting formulas mask off the unused top byte: ~0x003C996B is 0xFFC36694, while the
    // expected pixel is 0x00C36694.
    const RopCase cases[] = {
        {"copy", R2_COPYPEN, [](COLORREF, COLORREF p) { return p; }},
        {"xor", R2_XORPEN, [](COLORREF d, COLORREF p) { return d ^ p; }},
        {"not copy", R2_NOTCOPYPEN, [](COLORREF, COLORREF p) { return ~p & 0xFFFFFFu; }},
        {"mask", R2_MASKPEN, [](COLORREF d, COLORREF p) { return d & p; }},
        {"merge", R2_MERGEPEN, [](COLORREF d, COLORREF p) { return d | p; }},
        {"not", R2_NOT, [](COLORREF d, COLORREF) { return ~d & 0xFFFFFFu; }},
        {"black", R2_BLACK, [](COLORREF, COLORREF) { return 0u; }},
        {"white", R2_WHITE, [](COLORREF, COLORREF) { return 0xFFFFFFu; }},
        {"nop", R2_NOP, [](COLORREF d, COLORREF) { return d; }},
    };
    for (const RopCase &c : cases) {
        TestCanvas canvas(20, 10);
        HBRUSH left = CreateSolidBrush(kLeft), right = CreateSolidBrush(kRight);
        RECT left_half = {0, 0, 10, 10}, right_half = {10, 0, 20, 10};
        FillRect(canvas.dc, &left_half, left);
        FillRect(canvas.dc, &right_half, right);
        DeleteObject(left);
        DeleteObject(right);
        {
            // A filled rectangle and a line cross both halves.
            PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, kColor), CreateSolidBrush(kColor));
            // Pen and brush share one colour, so one formula serves border and interior. A border
            // pixel hit by both would fail under XOR, since the second hit undoes the first.
            SetROP2(canvas.dc, c.rop2);
            Rectangle(canvas.dc, 5, 2, 15, 5);
            MoveToEx(canvas.dc, 2, 8, nullptr);
            LineTo(canvas.dc, 18, 8);
        }
        // Right and bottom edges and a line's end point are exclusive: the rectangle covers x 5 to
        // 14 and y 2 to 4, the line x 2 to 17. So (14, 4) and (17, 8) are drawn, while (15, 3) and
        // (18, 8) keep their background.
        struct Probe {
            int x, y;
            COLORREF background;
            bool drawn;
        } probes[] = {{5, 2, kLeft, true},   {9, 3, kLeft, true},    {10, 3, kRight, true},
                      {14, 4, kRight, true}, {15, 3, kRight, false}, {4, 3, kLeft, false},
                      {2, 8, kLeft, true},   {17, 8, kRight, true},  {18, 8, kRight, false},
                      {7, 6, kLeft, false}};
        for (const Probe &p : probes) {
            COLORREF expected = p.drawn ? c.formula(p.background, kColor) : p.background;
            EXPECT_EQ(GetPixel(canvas.dc, p.x, p.y), expected) << c.name << " at " << p.x << "," << p.y;
        }
    }
}

TEST(GdiRasterOps, SetPixelIgnoresTheRasterOperation)
{
    // On this background XOR would give 0x00666979 instead of kColor, so the two outcomes differ.
    TestCanvas canvas(4, 4, kLeft);
    SetROP2(canvas.dc, R2_XORPEN);
    EXPECT_EQ(SetPixel(canvas.dc, 1, 1, kColor), kColor);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), kColor);
}

using Shape = std::function<void(HDC)>;

// Pen and brush are factories, not handles, because PenAndBrush deletes its objects at the end of
// each case.
struct XorCase {
    const char *name;
    HGDIOBJ (*pen)();
    HGDIOBJ (*brush)();
    Shape draw;
};

HGDIOBJ thinPen() { return CreatePen(PS_SOLID, 1, RGB(0x35, 0x7A, 0xC1)); }
HGDIOBJ widePen() { return CreatePen(PS_SOLID, 7, RGB(0x35, 0x7A, 0xC1)); }
HGDIOBJ wideMiterPen()
{
    LOGBRUSH brush = {BS_SOLID, RGB(0x91, 0x04, 0x6E), 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_JOIN_MITER | PS_ENDCAP_SQUARE, 6, &brush, 0, nullptr);
}
HGDIOBJ dashedPen() { return CreatePen(PS_DASHDOT, 1, RGB(0x35, 0x7A, 0xC1)); }
HGDIOBJ wideDottedPen()
{
    LOGBRUSH brush = {BS_SOLID, RGB(0x91, 0x04, 0x6E), 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_DOT, 5, &brush, 0, nullptr);
}
HGDIOBJ brush() { return CreateSolidBrush(RGB(0xE2, 0x5D, 0x18)); }
HGDIOBJ nullPen() { return GetStockObject(NULL_PEN); }
HGDIOBJ nullBrush() { return GetStockObject(NULL_BRUSH); }

const POINT kStar[] = {{30, 3}, {46, 55}, {3, 21}, {57, 21}, {14, 55}};

// XOR drawn twice gives back every pixel, corners and joins included.
TEST(GdiRasterOps, XorDrawnTwiceRestoresEveryPixel)
{
    const XorCase cases[] = {
        {"thin line", thinPen, nullBrush,
         [](HDC dc) {
             // LineTo moves the current position, which ends at (10, 55). Without this reset the
             // second drawing would not retrace the first.
             MoveToEx(dc, 3, 5, nullptr);
             LineTo(dc, 50, 40);
             LineTo(dc, 10, 55);
         }},
        {"wide line", widePen, nullBrush,
         [](HDC dc) {
             MoveToEx(dc, 3, 5, nullptr);
             LineTo(dc, 50, 40);
         }},
        {"dashed polyline", dashedPen, nullBrush,
         [](HDC dc) {
             const POINT points[] = {{2, 2}, {55, 9}, {20, 50}, {58, 58}};
             Polyline(dc, points, 4);
         }},
        {"wide rectangle", widePen, brush, [](HDC dc) { Rectangle(dc, 8, 8, 50, 40); }},
        {"wide mitred rectangle", wideMiterPen, brush, [](HDC dc) { Rectangle(dc, 8, 8, 50, 40); }},
        {"rectangle, null pen", nullPen, brush, [](HDC dc) { Rectangle(dc, 8, 8, 50, 40); }},
        {"polygon", thinPen, brush, [](HDC dc) { Polygon(dc, kStar, 5); }},
        {"wide polygon", wideMiterPen, brush, [](HDC dc) { Polygon(dc, kStar, 5); }},
        {"winding polygon", widePen, brush,
         [](HDC dc) {
             SetPolyFillMode(dc, WINDING);
             Polygon(dc, kStar, 5);
         }},
        {"arc", thinPen, nullBrush, [](HDC dc) { Arc(dc, 5, 5, 55, 45, 55, 30, 5, 5); }},
        {"wide arc", widePen, nullBrush, [](HDC dc) { Arc(dc, 5, 5, 55, 45, 55, 30, 5, 5); }},
        {"wide dotted arc", wideDottedPen, nullBrush, [](HDC dc) { Arc(dc, 5, 5, 55, 45, 55, 30, 5, 5); }},
        {"pie", thinPen, brush, [](HDC dc) { Pie(dc, 5, 5, 55, 45, 55, 30, 5, 5); }},
        {"wide pie", wideMiterPen, brush, [](HDC dc) { Pie(dc, 5, 5, 55, 45, 5, 30, 55, 5); }},
        {"ellipse", widePen, brush, [](HDC dc) { Ellipse(dc, 4, 6, 56, 50); }},
        {"ellipse across the edges", widePen, brush, [](HDC dc) { Ellipse(dc, -30, -10, 40, 90); }},
        {"far polygon", thinPen, brush,
         [](HDC dc) {
             // The corners lie so far out that the whole canvas is inside the shape and only the
             // brush shows.
             const POINT far[] = {{-100000, 30}, {30, -100000}, {100000, 59}, {20, 100000}};
             Polygon(dc, far, 4);
         }},
    };
    for (const XorCase &c : cases) {
        TestCanvas canvas(60, 60);
        canvas.noise(99);
        std::vector<COLORREF> before = canvas.pixels();
        PenAndBrush tools(canvas.dc, c.pen(), c.brush());
        SetROP2(canvas.dc, R2_XORPEN);
        // Keeps the gaps of the dashed pens from being filled with the background colour.
        SetBkMode(canvas.dc, TRANSPARENT);
        c.draw(canvas.dc);
        // A shape that draws nothing would pass the restore check below.
        EXPECT_NE(canvas.pixels(), before) << c.name << " drew nothing";
        c.draw(canvas.dc);
        // Since (d ^ p) ^ p is d, a mismatch points to a pixel not combined by XOR or to two
        // drawings that differ.
        EXPECT_EQ(canvas.pixels(), before) << c.name;
    }
}

TEST(GdiRasterOps, OverlappingClipRectanglesTouchEachPixelOnce)
{
    NativeSurface *surface = nativeSurfaceCreate(20, 20);
    const RECT clip[] = {{0, 0, 12, 12}, {6, 6, 20, 20}};
    HDC dc = nativeCreateSurfaceDC(surface, 0, 0, clip, 2);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SetROP2(dc, R2_XORPEN);
    // A null-pen fill stops one short of the right and bottom edges, so 21 covers 0 to 19. One XOR
    // turns the white surface black; a second hit where the clips overlap, 6 to 11 each way, would
    // turn (8, 8) white again.
    Rectangle(dc, 0, 0, 21, 21);
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(0, 0, 0)); // in both rectangles
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0)); // in the first
    EXPECT_EQ(GetPixel(dc, 16, 2), CLR_INVALID); // outside the clip
    nativeReleaseSurfaceDC(dc);
    int stride = 0;
    // GetPixel gives no colour outside the clip, so the untouched pixel is read from surface
    // memory. The stride counts pixels here, not bytes.
    uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    EXPECT_EQ(pixels[2 * stride + 16] & 0xFFFFFFu, 0xFFFFFFu);
    DeleteObject(brush);
    nativeSurfaceDestroy(surface);
}

TEST(GdiRasterOps, TheOriginShiftsLogicalCoordinates)
{
    NativeSurface *surface = nativeSurfaceCreate(20, 20);
    HDC dc = nativeCreateSurfaceDC(surface, 5, 7, nullptr, 0);
    // Logical (1, 1) plus the origin (5, 7) is surface pixel (6, 8), the one read below.
    SetPixel(dc, 1, 1, RGB(1, 2, 3));
    int origin_x = 0, origin_y = 0;
    EXPECT_EQ(nativeDCSurface(dc, &origin_x, &origin_y), surface);
    EXPECT_EQ(origin_x, 5);
    EXPECT_EQ(origin_y, 7);
    int stride = 0;
    uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    // Surface pixels are 0x00RRGGBB.
    EXPECT_EQ(pixels[8 * stride + 6] & 0xFFFFFFu, 0x010203u);
    nativeReleaseSurfaceDC(dc);
    nativeSurfaceDestroy(surface);
}

} // namespace
