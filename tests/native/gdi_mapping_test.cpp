/*
 * Checks how a DC's map mode, origins and extents turn logical coordinates into device pixels and
 * back. A table of points drives the forward transform; the later tests take device points back,
 * pin down which calls may change the extents, and then draw, blit and write text under a scaled
 * mapping. GetPixel takes logical units itself, so the mapping is undone with RestoreDC or MM_TEXT
 * before device pixels are compared. Expected values rest on 96 dpi and on rounding to the nearest
 * integer, halves away from zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/native/gdi_test_support.h"

namespace {

// Every case on a 96-dpi DC; device values worked out by hand.
struct MappingCase {
    // Goes to SCOPED_TRACE, since all rows fail on the same EXPECT lines.
    const char *name;
    int mode;
    // On each axis, device = (logical - window_org) * viewport_ext / window_ext + viewport_org. In
    // "text with origins" the extents cancel out: 17 - 10 + 3 = 10 and 25 - 20 + 4 = 9.
    POINT window_org, viewport_org;
    SIZE window_ext, viewport_ext; // set only in the scalable modes
    POINT logical;
    POINT device;
};

// The two twips rows sit on either side of the rounding step: 7 * 96 / 1440 = 0.47 gives 0, and 8
// * 96 / 1440 = 0.53 gives 1. Negative logical y gives positive device y in the metric, English
// and twips rows because y points up there.
const MappingCase kCases[] = {
    {"text", MM_TEXT, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {17, -4}, {17, -4}},
    {"text with origins", MM_TEXT, {10, 20}, {3, 4}, {0, 0}, {0, 0}, {17, 25}, {10, 9}},
    // 254 units an inch, y up: 100 units = 37.80 px.
    {"lometric", MM_LOMETRIC, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {254, -254}, {96, 96}},
    {"lometric rounds", MM_LOMETRIC, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {38, -38}},
    {"himetric", MM_HIMETRIC, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2540, -1270}, {96, 48}},
    {"loenglish", MM_LOENGLISH, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, -50}, {96, 48}},
    {"hienglish", MM_HIENGLISH, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, -250}, {96, 24}},
    {"twips", MM_TWIPS, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1440, -720}, {96, 48}},
    {"twips below half a pixel", MM_TWIPS, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {7, -7}, {0, 0}},
    {"twips from half a pixel", MM_TWIPS, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {8, -8}, {1, 1}},
    {"lometric with origins", MM_LOMETRIC, {-254, 254}, {10, 10}, {0, 0}, {0, 0}, {0, 0}, {106, 106}},
    // (500 - 100) * 250 / 1000 + 10 and (300 - 50) * 1000 / 500 + 20.
    {"anisotropic", MM_ANISOTROPIC, {100, 50}, {10, 20}, {1000, 500}, {250, 1000}, {500, 300}, {110, 520}},
    {"anisotropic half up", MM_ANISOTROPIC, {0, 0}, {0, 0}, {2, 2}, {1, 1}, {1, 3}, {1, 2}},
    {"anisotropic half away from zero", MM_ANISOTROPIC, {0, 0}, {0, 0}, {2, 2}, {1, 1}, {-1, -3}, {-1, -2}},
    {"anisotropic flipped", MM_ANISOTROPIC, {0, 0}, {0, 100}, {10, 10}, {20, -20}, {3, 4}, {6, 92}},
    // The printer's transform: margins as viewport origin, printable dots
    // over the drawing area halved by a scale of 2 in x.
    {"printer page", MM_ANISOTROPIC, {0, 0}, {57, 57}, {1284, 3621}, {2568, 3621}, {100, 100}, {257, 157}},
    // Isotropic: the viewport extent of the longer axis shrinks to match.
    {"isotropic shrinks x", MM_ISOTROPIC, {0, 0}, {0, 0}, {100, 100}, {400, 200}, {50, 50}, {100, 100}},
    {"isotropic shrinks y", MM_ISOTROPIC, {0, 0}, {0, 0}, {100, 100}, {200, -400}, {50, 50}, {100, -100}},
};

TEST(GdiMapping, LogicalToDeviceFollowsTheModeOriginsAndExtents)
{
    TestCanvas canvas(4, 4);
    for (const MappingCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // Saved for each row, so that origins and extents set for one do not leak into the next.
        int saved = SaveDC(canvas.dc);
        EXPECT_NE(SetMapMode(canvas.dc, c.mode), 0);
        // The other rows hold zero extents as filler, which must not reach the DC.
        if (c.mode == MM_ISOTROPIC || c.mode == MM_ANISOTROPIC) {
            // Window extent first, as Windows needs it for MM_ISOTROPIC.
            EXPECT_TRUE(SetWindowExtEx(canvas.dc, c.window_ext.cx, c.window_ext.cy, nullptr));
            // For "isotropic shrinks x" the scales would be 4 and 2, so the x extent drops from
            // 400 to 200 and 50 maps to 100. In "isotropic shrinks y" the extent -400 shrinks to
            // -200 but keeps its sign, so 50 maps to -100.
            EXPECT_TRUE(SetViewportExtEx(canvas.dc, c.viewport_ext.cx, c.viewport_ext.cy, nullptr));
        }
        SetWindowOrgEx(canvas.dc, c.window_org.x, c.window_org.y, nullptr);
        SetViewportOrgEx(canvas.dc, c.viewport_org.x, c.viewport_org.y, nullptr);
        // LPtoDP converts in place, so it gets a copy of the constant row.
        POINT p = c.logical;
        EXPECT_TRUE(LPtoDP(canvas.dc, &p, 1));
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
        RestoreDC(canvas.dc, saved);
    }
}

TEST(GdiMapping, DeviceToLogicalInvertsWhereUnitsAreNotSmallerThanPixels)
{
    TestCanvas canvas(4, 4);
    // One unit is 4 pixels in x and 2 pixels, flipped, in y, so every logical point has a pixel of
    // its own and comes back exactly. For x = -20: (-20 - 7) * 4 + 40 = -68, and back (-68 - 40) *
    // 3 / 12 + 7 = -20.
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc, 3, 5, nullptr);
    SetViewportExtEx(canvas.dc, 12, -10, nullptr);
    SetWindowOrgEx(canvas.dc, 7, -2, nullptr);
    SetViewportOrgEx(canvas.dc, 40, 30, nullptr);
    for (int x = -20; x <= 20; x += 7) {
        POINT p = {x, -x};
        LPtoDP(canvas.dc, &p, 1);
        DPtoLP(canvas.dc, &p, 1);
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, -x);
    }
    // A device pixel between logical units goes to the nearest one.
    POINT p = {40 + 6, 30};
    DPtoLP(canvas.dc, &p, 1);
    EXPECT_EQ(p.x, 7 + 2); // 6 * 3 / 12 = 1.5, half away from zero
    EXPECT_EQ(p.y, -2);
}

TEST(GdiMapping, ExtentsBelongToTheScalableModesAndSurviveSaveDC)
{
    TestCanvas canvas(4, 4);
    SIZE size;
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    // The fixed modes ignore new extents.
    EXPECT_TRUE(SetWindowExtEx(canvas.dc, 7, 7, nullptr));
    // The call above reports success although the extent is still the 1 of MM_TEXT.
    GetWindowExtEx(canvas.dc, &size);
    EXPECT_EQ(size.cx, 1);
    EXPECT_EQ(SetMapMode(canvas.dc, MM_LOENGLISH), MM_TEXT);
    // An inch is 100 units over 96 pixels, and the minus sign turns y upwards.
    GetViewportExtEx(canvas.dc, &size);
    EXPECT_EQ(size.cx, 96);
    EXPECT_EQ(size.cy, -96);
    // The scalable modes start from the extents in force.
    EXPECT_EQ(SetMapMode(canvas.dc, MM_ANISOTROPIC), MM_LOENGLISH);
    GetWindowExtEx(canvas.dc, &size);
    EXPECT_EQ(size.cx, 100);
    // The transform divides by the window extent, so zero is refused. The old extents handed back
    // by the next call are still 100, which shows that the refusal changed nothing.
    EXPECT_FALSE(SetWindowExtEx(canvas.dc, 0, 5, nullptr));
    EXPECT_TRUE(SetWindowExtEx(canvas.dc, 2, 2, &size));
    EXPECT_EQ(size.cy, 100);
    // MM_TEXT replaces the extents, so getting 2 back below proves that they are saved along with
    // the mode.
    int saved = SaveDC(canvas.dc);
    SetMapMode(canvas.dc, MM_TEXT);
    RestoreDC(canvas.dc, saved);
    EXPECT_EQ(GetMapMode(canvas.dc), MM_ANISOTROPIC);
    GetWindowExtEx(canvas.dc, &size);
    EXPECT_EQ(size.cx, 2);
    // Valid modes run from 1 to 8; 0 and 9 lie just outside, and 0 is also the failure result.
    EXPECT_EQ(SetMapMode(canvas.dc, 0), 0);
    EXPECT_EQ(SetMapMode(canvas.dc, 9), 0);
    EXPECT_EQ(SetMapMode(nullptr, MM_TEXT), 0);
    EXPECT_FALSE(LPtoDP(nullptr, nullptr, 0));
}

// Three pixels a unit, the device origin one pixel right; the DC's state
// is saved first so that the caller can read pixels unmapped afterwards.
int scaleByThree(HDC dc)
{
    int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 3, 3, nullptr);
    // Logical column x now covers device columns 3x + 1 to 3x + 3, and logical row y covers device
    // rows 3y to 3y + 2.
    SetViewportOrgEx(dc, 1, 0, nullptr);
    return saved;
}

TEST(GdiMapping, DrawingGoesThroughTheMapping)
{
    TestCanvas canvas(40, 30);
    int saved = scaleByThree(canvas.dc);
    // Maps to columns 3 * 1 + 1 = 4 up to, not including, 3 * 3 + 1 = 10, and to rows 3 up to 6.
    RECT rect = {1, 1, 3, 2};
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(canvas.dc, &rect, brush);
    DeleteObject(brush);
    RestoreDC(canvas.dc, saved);
    EXPECT_EQ(canvas.picture(0, 0, 10, 7), "..........\n"
                                           "..........\n"
                                           "..........\n"
                                           "....######\n"
                                           "....######\n"
                                           "....######\n"
                                           "..........\n");
    // A geometric pen two units wide is six pixels wide.
    canvas.fill(RGB(255, 255, 255));
    saved = scaleByThree(canvas.dc);
    LOGBRUSH solid = {BS_SOLID, RGB(0, 0, 0), 0};
    HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 2, &solid, 0, nullptr);
    HGDIOBJ old = SelectObject(canvas.dc, wide);
    MoveToEx(canvas.dc, 2, 5, nullptr);
    LineTo(canvas.dc, 10, 5);
    SelectObject(canvas.dc, old);
    DeleteObject(wide);
    RestoreDC(canvas.dc, saved);
    // The line's centre is at 5 * 3 = 15, so six pixels of width cover rows 12 to 17. Column 16
    // lies well between the two ends.
    EXPECT_EQ(canvas.picture(16, 10, 17, 20), ".\n.\n#\n#\n#\n#\n#\n#\n.\n.\n");
    // The default pen stays one pixel thin.
    canvas.fill(RGB(255, 255, 255));
    saved = scaleByThree(canvas.dc);
    MoveToEx(canvas.dc, 2, 5, nullptr);
    LineTo(canvas.dc, 10, 5);
    RestoreDC(canvas.dc, saved);
    // LineTo leaves out its end point, device 10 * 3 + 1 = 31, which makes 31 - 7 = 24 pixels.
    EXPECT_EQ(canvas.painted().size(), 24u); // device 7 .. 30 on row 15
    EXPECT_EQ(canvas.painted().count({7, 15}), 1u);
    // Pixels are addressed in logical units too.
    saved = scaleByThree(canvas.dc);
    // Logical (2, 5) is device (7, 15), the first pixel of the line just drawn.
    EXPECT_EQ(GetPixel(canvas.dc, 2, 5), RGB(0, 0, 0));
    SetPixel(canvas.dc, 0, 0, RGB(1, 2, 3));
    RestoreDC(canvas.dc, saved);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 0), RGB(1, 2, 3));
}

TEST(GdiMapping, BlitsMapBothRectangles)
{
    TestCanvas source(8, 8), dest(24, 24);
    // With noise, a copy that is shifted or scaled wrongly does not match by chance as a plain
    // fill would.
    source.noise(9);
    SetMapMode(dest.dc, MM_ANISOTROPIC);
    SetWindowExtEx(dest.dc, 1, 1, nullptr);
    SetViewportExtEx(dest.dc, 2, 2, nullptr);
    // 4 x 4 logical units of the destination are 8 x 8 pixels.
    BitBlt(dest.dc, 1, 1, 4, 4, source.dc, 2, 2, SRCCOPY);
    // The checks below address the destination by device pixel. The copy starts at device (2, 2)
    // and each source pixel fills a 2 x 2 block, so destination x 5 shows source x 2 + 3 / 2 = 3.
    SetMapMode(dest.dc, MM_TEXT);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ASSERT_EQ(GetPixel(dest.dc, 2 + x, 2 + y), GetPixel(source.dc, 2 + x / 2, 2 + y / 2))
                << x << "," << y;
    // The copy covers columns 2 to 9, so column 10 must still be white.
    EXPECT_EQ(GetPixel(dest.dc, 10, 2), RGB(255, 255, 255));
}

} // namespace

namespace {

// The caller deletes the font. A negative height asks for a character height, a positive one for
// the height of the whole cell.
HFONT sansFont(int height)
{
    LOGFONTA font = {};
    font.lfHeight = height;
    strcpy(font.lfFaceName, "DejaVu Sans");
    return CreateFontIndirectA(&font);
}

TEST(GdiMapping, FontHeightsAreLogicalUnits)
{
    // Text at twice the scale is the text of a font twice as high.
    TestCanvas scaled(120, 60), direct(120, 60);
    HFONT small = sansFont(-13), large = sansFont(-26);
    HGDIOBJ old_scaled = SelectObject(scaled.dc, small);
    HGDIOBJ old_direct = SelectObject(direct.dc, large);
    int saved = SaveDC(scaled.dc);
    SetMapMode(scaled.dc, MM_ANISOTROPIC);
    SetWindowExtEx(scaled.dc, 1, 1, nullptr);
    SetViewportExtEx(scaled.dc, 2, 2, nullptr);
    // Logical (5, 5) at scale 2 is device (10, 10), where the direct canvas writes its text.
    TextOutA(scaled.dc, 5, 5, "Wave 1", 6);
    SIZE logical, device;
    // Extent and metrics are read before RestoreDC, while the DC still answers in logical units of
    // two pixels.
    GetTextExtentPoint32A(scaled.dc, "Wave 1", 6, &logical);
    TEXTMETRICA scaled_metrics, direct_metrics;
    GetTextMetricsA(scaled.dc, &scaled_metrics);
    RestoreDC(scaled.dc, saved);
    TextOutA(direct.dc, 10, 10, "Wave 1", 6);
    GetTextExtentPoint32A(direct.dc, "Wave 1", 6, &device);
    GetTextMetricsA(direct.dc, &direct_metrics);
    // Without this, two blank canvases would pass the comparison below.
    EXPECT_FALSE(direct.painted().empty());
    EXPECT_EQ(scaled.pixels(), direct.pixels());
    EXPECT_EQ(logical.cx, std::lround(device.cx / 2.0));
    EXPECT_EQ(logical.cy, std::lround(device.cy / 2.0));
    EXPECT_EQ(scaled_metrics.tmAscent, std::lround(direct_metrics.tmAscent / 2.0));
    // The fonts were selected before SaveDC, so RestoreDC left the small one in place; both are
    // deselected here before they are deleted.
    SelectObject(scaled.dc, old_scaled);
    SelectObject(direct.dc, old_direct);
    DeleteObject(small);
    DeleteObject(large);
}

} // namespace
