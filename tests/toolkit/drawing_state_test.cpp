// Every drawing operation leaves its target's context as it found it: a
// graphics object in XOR mode with a wide styled pen, a font and rotated
// text drawn on one target changes nothing of what the next drawing on
// that target or another one finds.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/win/draw_win.h"

namespace {

// Checks nine drawing operations for state that outlives them, first by comparing a snapshot of
// the device context and then by comparing pixels. The fixture gives two canvases an offscreen
// bitmap each and makes one plain and one loud graphics object. For each operation the second
// canvas supplies the expected pixels, the first takes the loud drawing, and both are then cleared
// and drawn again with the plain object. The image contexts come from SetUp and die in TearDown,
// so snapshots and pixel reads belong between the two.
constexpr int kSize = 40;

// Pen, brush and font are compared as handles, so equality means that the very same objects are
// selected, not merely similar ones. A field added here joins the comparison by itself, but
// stateOf has to fill it.
struct ContextState {
    int rop2, bk_mode, poly_fill_mode;
    COLORREF text_colour;
    HGDIOBJ pen, brush, font;
    bool operator==(const ContextState &) const = default;
};

ContextState stateOf(HDC dc)
{
    return ContextState{.rop2 = GetROP2(dc),
                        .bk_mode = GetBkMode(dc),
                        .poly_fill_mode = GetPolyFillMode(dc),
                        .text_colour = GetTextColor(dc),
                        .pen = GetCurrentObject(dc, OBJ_PEN),
                        .brush = GetCurrentObject(dc, OBJ_BRUSH),
                        .font = GetCurrentObject(dc, OBJ_FONT)};
}

class DrawingStateTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        frame = axCreateFrame("state", nullptr);
        ASSERT_TRUE(frame);
        axPopupWindow(frame);
        for (AxComponent *&target : targets) {
            target =
                makeChild(testCanvasClass(), "Canvas", frame, arg("iWidth", kSize), arg("iHeight", kSize));
            ASSERT_TRUE(target);
            axUpdateCompatibleBitmapWin(target, kSize, kSize);
            target->component.client_width = kSize;
            target->component.client_height = kSize;
        }
        plain = axCreateGraphics("plain", "SForeground", "black", nullptr);
        // Mode 1 is XOR: left in force, it would combine the next drawing with the white
        // background instead of overwriting it.
        loud = axCreateGraphics("loud", "SForeground", "#3060F0", "eGraphicsMode", 1, "eLineType", 1,
                                "iLineWidth", 3, "SFontName", "-*-*-bold-r-normal--14-*-*-*-*-*-*-*",
                                "eStringAlignment", 1, "iStringRotation", 90, nullptr);
        ASSERT_TRUE(plain && loud);
    }

    void TearDown() override
    {
        axDestroyGraphics(plain);
        axDestroyGraphics(loud);
        for (AxComponent *target : targets) {
            AxPrimitiveArch *p = axPrimitiveArchOf(target);
            // The context goes first, because a bitmap cannot be deleted while it is selected into
            // one.
            DeleteDC(p->offscreen_dc);
            DeleteObject(p->offscreen_bitmap);
            p->offscreen_dc = nullptr;
            p->offscreen_bitmap = nullptr;
        }
        ToolkitTest::TearDown();
    }

    void clear(AxComponent *target)
    {
        HBRUSH white = CreateSolidBrush(0xFFFFFF);
        RECT all{0, 0, kSize, kSize};
        // FillRect uses the brush it is handed and selects nothing, so clearing does not cover up
        // a brush that a drawing left behind.
        FillRect(axGetImageDCArch(target), &all, white);
        DeleteObject(white);
    }

    std::vector<COLORREF> pixels(AxComponent *target)
    {
        // Rows follow each other from the top, so pixel (7, 7) is element 7 * 40 + 7 = 287 of
        // 1600.
        std::vector<COLORREF> out;
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++) out.push_back(GetPixel(axGetImageDCArch(target), x, y));
        return out;
    }

    AxComponent *frame = nullptr;
    AxComponent *targets[2] = {};
    AxGraphics *plain = nullptr;
    AxGraphics *loud = nullptr;
};

TEST_F(DrawingStateTest, NoOperationLeavesItsGraphicsOnTheTarget)
{
    AxPolygon *polygon = axCreatePolygon(4);
    axStartPolygon(polygon, 4, 4);
    axAddPolygonPoint(polygon, 30, 6);
    axAddPolygonPoint(polygon, 20, 30);
    axClosePolygon(polygon);
    using Draw = std::function<void(AxComponent *, AxGraphics *)>;
    const struct {
        const char *name;
        Draw draw;
    } operations[] = {
        {"line", [](AxComponent *t, AxGraphics *g) { axDrawLine(t, g, 2, 3, 30, 20); }},
        {"point", [](AxComponent *t, AxGraphics *g) { axDrawPoint(t, g, 7, 7); }},
        {"rectangle", [](AxComponent *t, AxGraphics *g) { axDrawRectangle(t, g, 3, 4, 20, 15); }},
        {"filled rectangle", [](AxComponent *t, AxGraphics *g) { axFillRectangle(t, g, 3, 4, 20, 15); }},
        {"arc", [](AxComponent *t, AxGraphics *g) { axDrawArc(t, g, 2, 2, 30, 24, 10.0, 200.0); }},
        {"pie", [](AxComponent *t, AxGraphics *g) { axFillArc(t, g, 2, 2, 30, 24, 10.0, 200.0); }},
        {"polygon", [&](AxComponent *t, AxGraphics *g) { axDrawPolygon(t, g, polygon); }},
        {"filled polygon", [&](AxComponent *t, AxGraphics *g) { axFillPolygon(t, g, polygon); }},
        {"text", [](AxComponent *t, AxGraphics *g) { axDrawString(t, g, 10, 30, "Ag"); }},
    };
    AxComponent *first = targets[0], *second = targets[1];
    for (const auto &op : operations) {
        SCOPED_TRACE(op.name);
        // What a plain drawing gives on a target nothing else touched.
        clear(second);
        op.draw(second, plain);
        std::vector<COLORREF> expected = pixels(second);
        // Without ink in the reference, the comparisons below would also hold for an operation
        // that draws nothing.
        ASSERT_NE(std::count(expected.begin(), expected.end(), COLORREF(0xFFFFFF)), long(expected.size()));

        HDC dc = axGetImageDCArch(first);
        ContextState before = stateOf(dc);
        op.draw(first, loud);
        EXPECT_EQ(stateOf(dc), before);
        // The same plain drawing after the loud one, on either target.
        clear(first);
        op.draw(first, plain);
        EXPECT_EQ(pixels(first), expected);
        clear(second);
        // This target receives plain drawings alone, so a difference here points to state kept
        // outside the first target's context.
        op.draw(second, plain);
        EXPECT_EQ(pixels(second), expected);
    }
    // Two of the operations capture the polygon by reference, so it has to outlive the loop.
    axFreePolygon(polygon);
}

} // namespace
