/*
 * Checks what hatch, pattern and system colour brushes paint and where their tiles begin. Expected
 * hatches are written as text pictures, which tiled repeats over an area for comparison with the
 * canvas. The tile is fixed to the origin of the device context and not to the shape being filled,
 * so the tests fill areas that start off a tile boundary. The last test switches the control
 * theme, which is shared state, and must leave it at 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "native/controls/controls.h"
#include "native/window/window.h"
#include "tests/native/gdi_test_support.h"

namespace {

// The six hatches, one 8 x 8 tile each ('#' the hatch colour).
struct HatchCase {
    int hatch;
    // Eight rows of nine characters, the ninth being the newline; tiled relies on that width.
    const char *tile;
};

// In the order of the HS_ values from 0, so that a hatch constant can also be used as an index.
const HatchCase kHatches[] = {
    {HS_HORIZONTAL, "########\n"
                    "........\n"
                    "........\n"
                    "........\n"
                    "........\n"
                    "........\n"
                    "........\n"
                    "........\n"},
    {HS_VERTICAL, "#.......\n"
                  "#.......\n"
                  "#.......\n"
                  "#.......\n"
                  "#.......\n"
                  "#.......\n"
                  "#.......\n"
                  "#.......\n"},
    {HS_FDIAGONAL, "#.......\n"
                   ".#......\n"
                   "..#.....\n"
                   "...#....\n"
                   "....#...\n"
                   ".....#..\n"
                   "......#.\n"
                   ".......#\n"},
    {HS_BDIAGONAL, ".......#\n"
                   "......#.\n"
                   ".....#..\n"
                   "....#...\n"
                   "...#....\n"
                   "..#.....\n"
                   ".#......\n"
                   "#.......\n"},
    {HS_CROSS, "########\n"
               "#.......\n"
               "#.......\n"
               "#.......\n"
               "#.......\n"
               "#.......\n"
               "#.......\n"
               "#.......\n"},
    {HS_DIAGCROSS, "#......#\n"
                   ".#....#.\n"
                   "..#..#..\n"
                   "...##...\n"
                   "...##...\n"
                   "..#..#..\n"
                   ".#....#.\n"
                   "#......#\n"},
};

// The tile repeated over [left, right) x [top, bottom) of a picture whose
// pattern starts at (origin_x, origin_y).
std::string tiled(const char *tile, int left, int top, int right, int bottom, int origin_x = 0,
                  int origin_y = 0)
{
    std::string text;
    for (int y = top; y < bottom; y++) {
        // For x = 6, y = 4 and an origin of (5, 3) this is row 1, column 1, so character 1 * 9 + 1
        // = 10. Adding 8 before the second remainder handles points before the origin: -1 becomes
        // 7.
        for (int x = left; x < right; x++)
            text += tile[((y - origin_y) % 8 + 8) % 8 * 9 + ((x - origin_x) % 8 + 8) % 8];
        text += '\n';
    }
    return text;
}

TEST(GdiBrushes, HatchesRepeatTheirTileAndLeaveGapsAloneWhenTransparent)
{
    for (const HatchCase &c : kHatches) {
        SCOPED_TRACE(c.hatch);
        TestCanvas canvas(20, 20);
        HBRUSH brush = CreateHatchBrush(c.hatch, RGB(0, 0, 0));
        ASSERT_NE(brush, nullptr);
        SetBkMode(canvas.dc, TRANSPARENT);
        // Neither 3 nor 2 is a multiple of 8, so a tile that began at the rectangle's corner would
        // give another picture.
        RECT rect = {3, 2, 19, 13};
        FillRect(canvas.dc, &rect, brush);
        // The tile does not move with the rectangle: it starts at the DC's origin.
        EXPECT_EQ(canvas.picture(3, 2, 19, 13), tiled(c.tile, 3, 2, 19, 13));
        std::string blank = std::string(20, '.') + "\n";
        // The two rows above the rectangle must stay untouched.
        EXPECT_EQ(canvas.picture(0, 0, 20, 2), blank + blank);
        DeleteObject(brush);
    }
}

TEST(GdiBrushes, OpaqueHatchGapsTakeTheBackgroundColour)
{
    TestCanvas canvas(8, 8);
    HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(10, 20, 30));
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(200, 100, 50));
    RECT rect = {0, 0, 8, 8};
    FillRect(canvas.dc, &rect, brush);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(canvas.dc, 0, 5), RGB(10, 20, 30));
    // A gap pixel: the cross has lines only in row 0 and column 0 of its tile.
    EXPECT_EQ(GetPixel(canvas.dc, 3, 3), RGB(200, 100, 50));
    // All 8 x 8 pixels count as painted, the gaps included.
    EXPECT_EQ(canvas.painted().size(), 64u);
    DeleteObject(brush);
}

TEST(GdiBrushes, HatchesAlignOnTheDeviceOriginOfEachDc)
{
    NativeSurface *surface = nativeSurfaceCreate(24, 24);
    // This DC has its origin at (5, 3) of the surface, while whole sees the same surface from its
    // corner.
    HDC dc = nativeCreateSurfaceDC(surface, 5, 3, nullptr, 0);
    HDC whole = nativeCreateSurfaceDC(surface, 0, 0, nullptr, 0);
    HBRUSH brush = CreateHatchBrush(HS_FDIAGONAL, RGB(0, 0, 0));
    PenAndBrush objects(dc, GetStockObject(NULL_PEN), brush);
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, 1, 1, 12, 12); // the NULL pen fills 1 .. 10
    // DC pixels 1 to 10 are surface columns 6 to 15 and rows 4 to 13, and the tile starts at (5,
    // 3).
    std::string want = tiled(kHatches[HS_FDIAGONAL].tile, 6, 4, 16, 14, 5, 3);
    std::string got;
    for (int y = 4; y < 14; y++) {
        for (int x = 6; x < 16; x++) got += GetPixel(whole, x, y) == RGB(255, 255, 255) ? '.' : '#';
        got += '\n';
    }
    EXPECT_EQ(got, want);
    // Both DCs draw on the surface, so they go before it does.
    nativeReleaseSurfaceDC(whole);
    nativeReleaseSurfaceDC(dc);
    nativeSurfaceDestroy(surface);
}

TEST(GdiBrushes, HatchedShapesAndBlitsInXorModeRestoreTheSurface)
{
    TestCanvas canvas(30, 30);
    canvas.noise(17);
    std::vector<COLORREF> before = canvas.pixels();
    HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0x55, 0xAA, 0x0F));
    PenAndBrush objects(canvas.dc, GetStockObject(NULL_PEN), brush);
    // XOR with the same colour twice gives the old pixel back, so two equal passes must cancel,
    // even where the shapes overlap.
    SetROP2(canvas.dc, R2_XORPEN);
    // With OPAQUE the gaps are XORed with the background colour too, so they have to cancel as
    // well.
    for (int mode : {TRANSPARENT, OPAQUE}) {
        SetBkMode(canvas.dc, mode);
        for (int pass = 0; pass < 2; pass++) {
            Ellipse(canvas.dc, 2, 3, 27, 25);
            const POINT triangle[] = {{1, 1}, {28, 5}, {9, 27}};
            Polygon(canvas.dc, triangle, 3);
            // PatBlt combines by its own raster operation, not by the mode set with SetROP2, so it
            // has to ask for XOR itself.
            PatBlt(canvas.dc, 4, 4, 19, 13, PATINVERT);
        }
        EXPECT_EQ(canvas.pixels(), before) << mode;
    }
}

TEST(GdiBrushes, PatternBrushesTileACopyOfTheirBitmap)
{
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 3, 2);
    HGDIOBJ original = SelectObject(memory, bitmap);
    // Six different colours, so that a shifted, swapped or mirrored tile cannot pass.
    const COLORREF tile[2][3] = {{RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)},
                                 {RGB(4, 0, 0), RGB(5, 0, 0), RGB(6, 0, 0)}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) SetPixel(memory, x, y, tile[y][x]);
    HBRUSH brush = CreatePatternBrush(bitmap);
    ASSERT_NE(brush, nullptr);
    // The brush keeps its pixels when the bitmap changes or goes.
    SetPixel(memory, 0, 0, RGB(9, 9, 9));
    SelectObject(memory, original);
    DeleteObject(bitmap);
    DeleteDC(memory);
    TestCanvas canvas(10, 8);
    RECT rect = {1, 1, 8, 6};
    FillRect(canvas.dc, &rect, brush);
    // The tile counts from the canvas origin: the fill's first pixel, (1, 1), shows tile[1][1],
    // not tile[0][0].
    for (int y = 1; y < 6; y++)
        for (int x = 1; x < 8; x++) ASSERT_EQ(GetPixel(canvas.dc, x, y), tile[y % 2][x % 3]) << x << "," << y;
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(255, 255, 255));
    DeleteObject(brush);
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
    // One past the last hatch and one before the first are refused.
    EXPECT_EQ(CreateHatchBrush(HS_DIAGCROSS + 1, 0), nullptr);
    EXPECT_EQ(CreateHatchBrush(-1, 0), nullptr);
}

TEST(GdiBrushes, SystemColourBrushesFollowTheTheme)
{
    // The colours the toolkit's system graphics use.
    const int indices[] = {COLOR_BTNFACE,    COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DLIGHT,
                           COLOR_3DDKSHADOW, COLOR_WINDOW,       COLOR_WINDOWTEXT};
    // The loop takes the current colours as the light ones, so it depends on starting in theme 0.
    ASSERT_EQ(nativeGetControlTheme(), 0);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    TestCanvas canvas(4, 4);
    RECT rect = {0, 0, 4, 4};
    for (int index : indices) {
        SCOPED_TRACE(index);
        HBRUSH brush = GetSysColorBrush(index);
        ASSERT_NE(brush, nullptr);
        // Asking again gives the same handle, not a new brush.
        EXPECT_EQ(GetSysColorBrush(index), brush);
        COLORREF light = GetSysColor(index);
        FillRect(canvas.dc, &rect, brush);
        EXPECT_EQ(GetPixel(canvas.dc, 1, 1), light);
        nativeSetControlTheme(1);
        COLORREF dark = GetSysColor(index);
        EXPECT_NE(dark, light);
        // The brush was fetched before the theme changed, so its colour must be looked up when it
        // paints.
        FillRect(canvas.dc, &rect, brush);
        EXPECT_EQ(GetPixel(canvas.dc, 1, 1), dark);
        // Back to the light theme, which the next index and later tests expect.
        nativeSetControlTheme(0);
        // Shared: deleting it changes nothing.
        EXPECT_TRUE(DeleteObject(brush));
        // The handle still names a brush after DeleteObject has reported success.
        EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    }
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_HOTLIGHT + 1), nullptr);
    // An index out of range gives 0, which is also black, so the colour alone does not show the
    // error; the null brush does.
    EXPECT_EQ(GetSysColor(COLOR_HOTLIGHT + 1), 0u);
}

} // namespace
