/*
 * Draws lines with GDI pens on small canvases and reads the result back, as a set of painted
 * pixels or as rows of text with one character per pixel. Thin solid lines are held against
 * hand-written pixel lists and against the ideal line. Dashed pens are held against their
 * written-out patterns, also where the pattern must carry on over joined or enormously long
 * segments. Wide pens are checked for thickness, caps and dash lengths. The drawing tests share
 * one order: create the canvas, select the tools, set the current position, draw, then read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "tests/native/gdi_test_support.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// LineTo stops short of its end point, so the caller chooses whether that point is set separately,
// in the pen's own black.
PixelSet drawLine(int x0, int y0, int x1, int y1, bool with_end_pixel)
{
    TestCanvas canvas(40, 40);
    // Declared after the canvas, so the tools are destroyed first, while the canvas still exists.
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), GetStockObject(NULL_BRUSH));
    MoveToEx(canvas.dc, x0, y0, nullptr);
    LineTo(canvas.dc, x1, y1);
    if (with_end_pixel) SetPixel(canvas.dc, x1, y1, RGB(0, 0, 0));
    return canvas.painted();
}

// The pixels are a set, so drawing order and repeated pixels don't count, and a reversed line can
// be given the same list as the forward one.
struct LineCase {
    const char *name;
    int x0, y0, x1, y1;
    PixelSet pixels; // as MoveToEx, LineTo, SetPixel(end) draw them
};

TEST(GdiLines, ThinLinesCoverBothEndsWithTheEndPixelSet)
{
    // The shallow case follows y = x / 3 rounded to the nearest row: x = 1 gives 0.33 and row 0, x
    // = 2 gives 0.67 and row 1, x = 5 gives 1.67 and row 2. The steep case is the same line with x
    // and y swapped.
    const LineCase cases[] = {
        {"horizontal", 2, 2, 5, 2, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"horizontal reversed", 5, 2, 2, 2, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"vertical", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"anti-diagonal", 4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}},
        {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"steep", 0, 0, 2, 6, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}}},
        {"steep reversed", 2, 6, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}}},
        {"single point", 7, 7, 7, 7, {{7, 7}}},
    };
    for (const LineCase &c : cases) EXPECT_EQ(drawLine(c.x0, c.y0, c.x1, c.y1, true), c.pixels) << c.name;
}

TEST(GdiLines, LineToLeavesOutItsLastPoint)
{
    PixelSet pixels = drawLine(2, 2, 5, 2, false);
    EXPECT_EQ(pixels, (PixelSet{{2, 2}, {3, 2}, {4, 2}}));
    // A line to its own start has only its last point, so nothing is painted.
    EXPECT_TRUE(drawLine(7, 7, 7, 7, false).empty());
}

// Against the ideal line: one pixel per step of the major axis, each
// within half a pixel of the line, and the same pixels in both directions.
TEST(GdiLines, EveryThinLineFollowsTheIdealLineInBothDirections)
{
    // The fixed seed repeats the same lines on each run with the same C library. Coordinates stay
    // within 0 to 39, inside drawLine's canvas, so no pixel is clipped and the count below can be
    // exact.
    srand(7);
    for (int trial = 0; trial < 200; trial++) {
        int x0 = rand() % 40, y0 = rand() % 40, x1 = rand() % 40, y1 = rand() % 40;
        PixelSet forward = drawLine(x0, y0, x1, y1, true);
        PixelSet backward = drawLine(x1, y1, x0, y0, true);
        ASSERT_EQ(forward, backward) << x0 << "," << y0 << " " << x1 << "," << y1;
        int dx = x1 - x0, dy = y1 - y0;
        int steps = std::max(std::abs(dx), std::abs(dy));
        // From 0,0 to 6,2 there are 6 steps and so 7 distinct pixels; a gap would make the set
        // smaller, a doubled step larger.
        ASSERT_EQ(static_cast<int>(forward.size()), steps + 1);
        ASSERT_TRUE(forward.count({x0, y0}) && forward.count({x1, y1}));
        for (const auto &[x, y] : forward) {
            // The deviation is measured across the longer axis. Here dx is 0 only when dy is too,
            // a single point, hence the guard against 0 / 0; in the other branch dy can't be 0. A
            // pixel exactly 0.5 away passes on either side, and the forward and backward
            // comparison makes both directions settle such ties alike.
            if (std::abs(dx) >= std::abs(dy)) {
                double ideal = y0 + (dx == 0 ? 0.0 : double(x - x0) * dy / dx);
                ASSERT_LE(std::fabs(y - ideal), 0.5) << x << "," << y;
            } else {
                double ideal = x0 + double(y - y0) * dx / dy;
                ASSERT_LE(std::fabs(x - ideal), 0.5) << x << "," << y;
            }
        }
    }
}

TEST(GdiLines, HugeCoordinatesAreClippedNotWalked)
{
    TestCanvas canvas(16, 16);
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), GetStockObject(NULL_BRUSH));
    // The two ends lie 4,000,000,000 pixels apart, more than an int holds, so their difference
    // needs a wider type.
    MoveToEx(canvas.dc, -2000000000, 5, nullptr);
    LineTo(canvas.dc, 2000000000, 5);
    PixelSet expected;
    for (int x = 0; x < 16; x++) expected.insert({x, 5});
    EXPECT_EQ(canvas.painted(), expected);
}

TEST(GdiLines, CurrentPositionMovesWithLineTo)
{
    TestCanvas canvas(10, 10);
    POINT previous = {};
    MoveToEx(canvas.dc, 1, 1, nullptr);
    LineTo(canvas.dc, 4, 1);
    // This move serves to read the position: it hands back the point that was current before it,
    // which is LineTo's end even though that pixel was not drawn.
    MoveToEx(canvas.dc, 0, 0, &previous);
    EXPECT_EQ(previous.x, 4);
    EXPECT_EQ(previous.y, 1);
}

// Red as background colour keeps gaps filled in OPAQUE mode ('o') apart from pixels in neither
// colour ('.'). The line ends at 60, which LineTo leaves out, so columns 0 to 59 are covered.
std::string dashRow(int style, int bk_mode)
{
    TestCanvas canvas(60, 3);
    PenAndBrush tools(canvas.dc, CreatePen(style, 1, RGB(0, 0, 0)), GetStockObject(NULL_BRUSH));
    SetBkMode(canvas.dc, bk_mode);
    SetBkColor(canvas.dc, RGB(255, 0, 0));
    MoveToEx(canvas.dc, 0, 1, nullptr);
    LineTo(canvas.dc, 60, 1);
    std::string row;
    for (int x = 0; x < 60; x++) {
        COLORREF c = GetPixel(canvas.dc, x, 1);
        row += c == RGB(0, 0, 0) ? '#' : c == RGB(255, 0, 0) ? 'o' : '.';
    }
    return row;
}

TEST(GdiLines, StyledThinPensDrawTheirDashPatterns)
{
    // The dash pattern repeats every 24 pixels, so 60 columns hold two and a half periods; three
    // copies are joined and cut to length.
    std::string dash = std::string(18, '#') + std::string(6, '.');
    EXPECT_EQ(dashRow(PS_DASH, TRANSPARENT), (dash + dash + dash).substr(0, 60));
    std::string dot = "###...";
    std::string dots;
    for (int i = 0; i < 10; i++) dots += dot;
    EXPECT_EQ(dashRow(PS_DOT, TRANSPARENT), dots);
    std::string dash_dot = std::string(9, '#') + "......###......";
    EXPECT_EQ(dashRow(PS_DASHDOT, TRANSPARENT), (dash_dot + dash_dot + dash_dot).substr(0, 60));
    std::string dash_dot_dot = std::string(9, '#') + "...###...###...";
    EXPECT_EQ(dashRow(PS_DASHDOTDOT, TRANSPARENT),
              (dash_dot_dot + dash_dot_dot + dash_dot_dot).substr(0, 60));
    // OPAQUE fills the gaps with the background colour.
    std::string opaque = std::string(18, '#') + std::string(6, 'o');
    EXPECT_EQ(dashRow(PS_DASH, OPAQUE), (opaque + opaque + opaque).substr(0, 60));
}

TEST(GdiLines, TheDashPatternRunsOnAcrossJoinedSegments)
{
    TestCanvas canvas(40, 3);
    PenAndBrush tools(canvas.dc, CreatePen(PS_DOT, 1, RGB(0, 0, 0)), GetStockObject(NULL_BRUSH));
    SetBkMode(canvas.dc, TRANSPARENT);
    MoveToEx(canvas.dc, 0, 1, nullptr);
    LineTo(canvas.dc, 4, 1);
    LineTo(canvas.dc, 12, 1);
    // The first segment uses up pattern positions 0 to 3, so the second starts at position 4,
    // inside the gap. Starting the pattern afresh there would give "###.###" instead.
    EXPECT_EQ(canvas.picture(0, 1, 12, 2), "###...###...\n");
}

TEST(GdiLines, TheDashPatternRunsOnExactlyAcrossPathsLongerThanAnInt)
{
    // Two off-surface runs of 24 * N pixels each (a whole number of every
    // thin pattern's period, and more than INT_MAX together) leave the
    // pattern where a path without them would have it.
    const int far_left = -48 - 24 * 89000000;
    std::string expected, row;
    // The first pass draws straight through, the second with the detour. Starting at -48, two
    // whole periods to the left, puts the start of a dash on column 0.
    for (int excursions : {0, 1}) {
        TestCanvas canvas(40, 3);
        PenAndBrush tools(canvas.dc, CreatePen(PS_DASHDOT, 1, RGB(0, 0, 0)), GetStockObject(NULL_BRUSH));
        SetBkMode(canvas.dc, TRANSPARENT);
        MoveToEx(canvas.dc, -48, 1, nullptr);
        if (excursions) {
            LineTo(canvas.dc, far_left, 1);
            LineTo(canvas.dc, -48, 1);
        }
        LineTo(canvas.dc, 40, 1);
        (excursions ? row : expected) = canvas.picture(0, 1, 40, 2);
    }
    EXPECT_EQ(row, expected);
    // Two blank rows would also be equal, so at least one dash must be visible.
    EXPECT_NE(expected.find('#'), std::string::npos);
}

TEST(GdiLines, StyledLinesAcrossTheWholeCoordinateRangeDrawTheirDashes)
{
    // The dot pattern (3 on, 3 off) counted from where each line starts:
    // 2^32 - 1 pixels along row 5, 4 down off the surface, then back.
    TestCanvas canvas(16, 16);
    PenAndBrush tools(canvas.dc, CreatePen(PS_DOT, 1, RGB(0, 0, 0)), GetStockObject(NULL_BRUSH));
    SetBkMode(canvas.dc, TRANSPARENT);
    MoveToEx(canvas.dc, INT_MIN, 5, nullptr);
    LineTo(canvas.dc, INT_MAX, 5);
    LineTo(canvas.dc, INT_MAX, 9);
    LineTo(canvas.dc, INT_MIN, 9);
    std::string out, back;
    // The counter is 64 bits wide because x - INT_MIN exceeds an int. Column 0 is 2147483648
    // pixels along, position 2 of 6, so it is the last pixel of a dash.
    for (int64_t x = 0; x < 16; x++) {
        out += (x - INT_MIN) % 6 < 3 ? '#' : '.';
        // The way back runs leftwards, so the distance shrinks as x grows: column 0 is at position
        // 2, column 2 at position 0 and column 3 at position 5, in a gap.
        back += (4294967295 + 4 + (INT_MAX - x)) % 6 < 3 ? '#' : '.';
    }
    EXPECT_EQ(canvas.picture(0, 5, 16, 6), out + "\n");
    EXPECT_EQ(canvas.picture(0, 9, 16, 10), back + "\n");
}

TEST(GdiLines, APenWiderThanAnySurfaceCoversIt)
{
    // INT_MAX is the extreme case, where even width + 1 would overflow; 400 is the whole 20 by 20
    // canvas.
    for (int width : {100000, INT_MAX}) {
        TestCanvas canvas(20, 20);
        PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, width, RGB(0, 0, 0)), GetStockObject(NULL_BRUSH));
        MoveToEx(canvas.dc, 2, 2, nullptr);
        LineTo(canvas.dc, 10, 10);
        EXPECT_EQ(canvas.painted().size(), 400u) << width;
    }
}

TEST(GdiLines, WideDashedPensRepeatAlongTheLine)
{
    TestCanvas canvas(120, 20);
    LOGBRUSH brush = {BS_SOLID, RGB(0, 0, 0), 0};
    // Flat caps add nothing beyond a dash's end, so the lengths can be read off exactly.
    PenAndBrush tools(canvas.dc, ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 4, &brush, 0, nullptr),
                      GetStockObject(NULL_BRUSH));
    MoveToEx(canvas.dc, 0, 10, nullptr);
    LineTo(canvas.dc, 120, 10);
    // A dash of three widths and a gap of one: 12 on, 4 off.
    std::string row = canvas.picture(0, 10, 32, 11);
    EXPECT_EQ(row, "############....############....\n");
    // Four pixels thick, around the line's row.
    std::string column = canvas.picture(1, 6, 2, 15);
    // The three checks ask for four adjoining pixels, no others in rows 6 to 14, and row 10 among
    // them. An even width can't be centred on a row, and they leave open which side gets the extra
    // pixel.
    EXPECT_NE(column.find("#\n#\n#\n#\n"), std::string::npos) << column;
    EXPECT_EQ(std::count(column.begin(), column.end(), '#'), 4) << column;
    EXPECT_EQ(canvas.picture(1, 10, 2, 11), "#\n");
}

TEST(GdiLines, AWideDashedLineFromFarAwayKeepsItsDashesInStep)
{
    // Dashes of 12 on and 4 off: starting 10^7 periods further away, or
    // two periods, leaves the same dashes on the canvas.
    std::string rows[2];
    for (int i = 0; i < 2; i++) {
        TestCanvas canvas(40, 20);
        LOGBRUSH brush = {BS_SOLID, RGB(0, 0, 0), 0};
        PenAndBrush tools(canvas.dc,
                          ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 4, &brush, 0, nullptr),
                          GetStockObject(NULL_BRUSH));
        // Both starts lie a whole number of 16-pixel periods left of column 2, at -159999998 and
        // at -30.
        MoveToEx(canvas.dc, 2 - 16 * (i == 0 ? 10000000 : 2), 10, nullptr);
        LineTo(canvas.dc, 40, 10);
        rows[i] = canvas.picture(0, 10, 40, 11);
    }
    EXPECT_EQ(rows[0], rows[1]);
    // From x = -30 the dashes run 12 on, 4 off: on again from column 2.
    EXPECT_EQ(rows[1].substr(0, 20), "..############....##");
}

TEST(GdiLines, WideRoundPensCoverTheirCaps)
{
    TestCanvas canvas(40, 40);
    PenAndBrush tools(canvas.dc, CreatePen(PS_SOLID, 9, RGB(0, 0, 0)), GetStockObject(NULL_BRUSH));
    MoveToEx(canvas.dc, 10, 20, nullptr);
    LineTo(canvas.dc, 30, 20);
    PixelSet pixels = canvas.painted();
    // The round caps reach half a width beyond each end, not a corner.
    EXPECT_TRUE(pixels.count({6, 20}));
    EXPECT_TRUE(pixels.count({34, 20}));
    // The pen reaches 4.5 pixels from the line. This corner is 4 left and 4 up from the end at
    // 10,20, about 5.7 away, so a square cap would paint it and a round one doesn't.
    EXPECT_FALSE(pixels.count({6, 16}));
    EXPECT_FALSE(pixels.count({36, 20}));
    EXPECT_TRUE(pixels.count({20, 16}) && pixels.count({20, 24}));
    EXPECT_FALSE(pixels.count({20, 14}) || pixels.count({20, 26}));
}

} // namespace
