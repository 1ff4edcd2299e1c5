/*
 * Checks the lines drawn by pens from ExtCreatePen: user-defined dash patterns, end caps and
 * joins. Most tests select a black pen on a small canvas, draw one line or corner, and compare
 * single pixels or a text picture of a row or column. A separate test feeds bad dash arrays to
 * ExtCreatePen, which must then return null. The expected pixels count on LineTo leaving out its
 * end point.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/native/gdi_test_support.h"

namespace {

const LOGBRUSH kBlack = {BS_SOLID, RGB(0, 0, 0), 0};

// The lengths alternate between drawn and skipped. Flat caps are forced because other caps would
// lengthen each dash of a wide pen and eat into the gaps.
HPEN userPen(DWORD type, DWORD width, std::initializer_list<DWORD> lengths)
{
    std::vector<DWORD> values(lengths);
    return ExtCreatePen(type | PS_USERSTYLE | PS_ENDCAP_FLAT, width, &kBlack,
                        static_cast<DWORD>(values.size()), values.data());
}

TEST(GdiPens, CosmeticUserStylesDrawTheirLengthsInPixels)
{
    // The lengths start with a dash, so {0, 2, 5, 1} opens with a gap of 2. From then on the last
    // gap of 1, the empty dash and the gap of 2 merge into 3 blank pixels.
    struct Case {
        std::initializer_list<DWORD> lengths;
        const char *row;
    } cases[] = {
        {{4, 2, 1, 2}, "####..#..####..#..####..#..###"},
        {{1, 1}, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#."},
        {{3}, "###...###...###...###...###..."}, // an odd count repeats with roles swapped
        {{0, 2, 5, 1}, "..#####...#####...#####...####"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        TestCanvas canvas(32, 3);
        PenAndBrush objects(canvas.dc, userPen(PS_COSMETIC, 1, c.lengths), GetStockObject(NULL_BRUSH));
        SetBkMode(canvas.dc, TRANSPARENT);
        MoveToEx(canvas.dc, 0, 1, nullptr);
        LineTo(canvas.dc, 30, 1);
        EXPECT_EQ(canvas.picture(0, 1, 30, 2), std::string(c.row) + "\n");
    }
}

TEST(GdiPens, UserStyleGapsTakeTheBackgroundWhenOpaqueAndThePatternRunsOn)
{
    TestCanvas whole(32, 3), pieces(32, 3);
    for (TestCanvas *canvas : {&whole, &pieces}) {
        HPEN pen = userPen(PS_COSMETIC, 1, {4, 2, 1, 2});
        PenAndBrush objects(canvas->dc, pen, GetStockObject(NULL_BRUSH));
        SetBkMode(canvas->dc, OPAQUE);
        SetBkColor(canvas->dc, RGB(0, 0, 255));
        MoveToEx(canvas->dc, 0, 1, nullptr);
        // The stops cut the nine-pixel pattern inside gaps: 5 is in the first one, and 13 - 9 = 4
        // is the start of the next. The pictures match only if each LineTo goes on where the last
        // one left the pattern.
        if (canvas == &pieces) {
            LineTo(canvas->dc, 5, 1);
            LineTo(canvas->dc, 13, 1);
        }
        LineTo(canvas->dc, 30, 1);
    }
    EXPECT_EQ(whole.pixels(), pieces.pixels());
    EXPECT_EQ(GetPixel(whole.dc, 3, 1), RGB(0, 0, 0));
    // Pixel 3 ends the first dash of 4, pixel 4 starts the gap in the background colour, and pixel
    // 30 is the end point that stays unpainted.
    EXPECT_EQ(GetPixel(whole.dc, 4, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(whole.dc, 30, 1), RGB(255, 255, 255));
}

TEST(GdiPens, GeometricUserStylesRepeatAlongAWideLine)
{
    TestCanvas canvas(44, 20);
    PenAndBrush objects(canvas.dc, userPen(PS_GEOMETRIC, 3, {6, 4}), GetStockObject(NULL_BRUSH));
    MoveToEx(canvas.dc, 0, 10, nullptr);
    LineTo(canvas.dc, 40, 10);
    // Every 10 pixels the same three rows; six pixels of each ten drawn.
    int painted = 0;
    // Any ten neighbouring pixels hold one full period of 6 + 4, so the count does not depend on
    // where the pattern starts.
    for (int x = 10; x < 20; x++) painted += GetPixel(canvas.dc, x, 10) == RGB(0, 0, 0);
    EXPECT_EQ(painted, 6);
    // Stops at x 29 because x + 10 must stay on the line, which ends before 40.
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 30; x++)
            ASSERT_EQ(GetPixel(canvas.dc, x, y), GetPixel(canvas.dc, x + 10, y)) << x << "," << y;
    EXPECT_EQ(canvas.picture(12, 7, 13, 14), ".\n.\n#\n#\n#\n.\n.\n");
}

TEST(GdiPens, BadUserStylesAreRefused)
{
    // Each array breaks one rule: a pattern needs some length above zero, no length as large as
    // 40000, and at most 16 entries. The final call passes the same seventeen-entry array with a
    // count of 16 and succeeds.
    const DWORD zeros[] = {0, 0};
    const DWORD huge[] = {4, 40000};
    const DWORD seventeen[17] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const DWORD two[] = {2, 2};
    EXPECT_EQ(ExtCreatePen(PS_USERSTYLE, 1, &kBlack, 0, two), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_USERSTYLE, 1, &kBlack, 2, nullptr), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_USERSTYLE, 1, &kBlack, 2, zeros), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_USERSTYLE, 1, &kBlack, 2, huge), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_USERSTYLE, 1, &kBlack, 17, seventeen), nullptr);
    // Lengths may only come with PS_USERSTYLE.
    EXPECT_EQ(ExtCreatePen(PS_DASH, 1, &kBlack, 2, two), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_USERSTYLE + 1, 1, &kBlack, 0, nullptr), nullptr);
    HPEN pen = ExtCreatePen(PS_USERSTYLE, 1, &kBlack, 16, seventeen);
    EXPECT_NE(pen, nullptr);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_EXTPEN));
    DeleteObject(pen);
}

TEST(GdiPens, EndCapsAndJoinsShapeWideLines)
{
    // A horizontal line from x 10 to 30, 6 wide: flat ends at the end
    // points, square ones half a width beyond.
    struct Case {
        // Half the width is 3, so square and round caps reach from 10 - 3 = 7 to 29 + 3 = 32.
        DWORD cap;
        int first, last; // columns painted on the centre row
    } cases[] = {{PS_ENDCAP_FLAT, 10, 29}, {PS_ENDCAP_SQUARE, 7, 32}, {PS_ENDCAP_ROUND, 7, 32}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cap);
        TestCanvas canvas(40, 20);
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | c.cap, 6, &kBlack, 0, nullptr);
        PenAndBrush objects(canvas.dc, pen, GetStockObject(NULL_BRUSH));
        MoveToEx(canvas.dc, 10, 10, nullptr);
        LineTo(canvas.dc, 30, 10);
        // -1 means that no black pixel was found, which matches no expected column.
        int first = -1, last = -1;
        for (int x = 0; x < 40; x++)
            if (GetPixel(canvas.dc, x, 10) == RGB(0, 0, 0)) {
                if (first < 0) first = x;
                last = x;
            }
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        // A round cap leaves the corners of the square one free.
        bool corner = GetPixel(canvas.dc, 7, 8) == RGB(0, 0, 0);
        EXPECT_EQ(corner, c.cap == PS_ENDCAP_SQUARE);
    }
    // A miter join fills the outer corner that a bevel cuts off.
    TestCanvas miter(40, 40), bevel(40, 40);
    for (auto [canvas, join] : {std::pair{&miter, PS_JOIN_MITER}, std::pair{&bevel, PS_JOIN_BEVEL}}) {
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | join, 8, &kBlack, 0, nullptr);
        PenAndBrush objects(canvas->dc, pen, GetStockObject(NULL_BRUSH));
        // The line runs right and then down, so with half a width of 4 the outer corner is at (24,
        // 16). The bevel cuts it from (20, 16) to (24, 20), which leaves pixel (23, 17) outside
        // and (21, 19) inside.
        const POINT corner[] = {{5, 20}, {20, 20}, {20, 35}};
        Polyline(canvas->dc, corner, 3);
    }
    EXPECT_EQ(GetPixel(miter.dc, 23, 17), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(bevel.dc, 23, 17), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(bevel.dc, 21, 19), RGB(0, 0, 0));
}

} // namespace
