// A titled, bordered box: the title sits on the frame line, centred on it,
// and breaks the line; the box's children stay below the title.
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit_test_support.h"

namespace {

class GroupTitleTest : public ToolkitTest {};

TEST_F(GroupTitleTest, TitleBreaksTheFrameLineInBothThemes)
{
    AxComponent *frame = axCreateFrame("group", "iWidth", 300, "iHeight", 200, nullptr);
    AxComponent *group =
        axCreateBox(frame, "group", 120, "bBorderOn", 1, "bTitleOn", 1, "STitle", "Options", nullptr);
    AxComponent *plain = axCreateBox(frame, "plain", 40, "bTitleOn", 1, "STitle", "Hidden", nullptr);
    AxComponent *check = axCreateCheckBox(group, "check", "STitle", "Loud", nullptr);
    ASSERT_TRUE(group && plain && check);
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    HWND box = axGetWindowHandleWin(group);
    // The box's window reaches up over its title; the check box lies below.
    RECT box_rect, check_rect;
    GetWindowRect(box, &box_rect);
    GetWindowRect(axGetWindowHandleWin(check), &check_rect);
    EXPECT_GE(check_rect.top - box_rect.top, AX_CONTAINER(group)->title_height);
    for (int dark : {0, 1}) {
        SCOPED_TRACE(dark);
        nativeSetControlTheme(dark);
        InvalidateRect(axGetWindowHandleWin(frame), nullptr, TRUE);
        nativeTestPumpUntilIdle();
        COLORREF face = nativeTestGetPixel(box, 150, 40);
        // Find the frame line far right of the title.
        int line_y = -1;
        for (int y = 0; y < 30 && line_y < 0; y++)
            if (nativeTestGetPixel(box, 250, y) != face) line_y = y;
        ASSERT_GT(line_y, 2);
        // Under the title the line is broken, and the title's ink lies above
        // and below the line's row.
        COLORREF line = nativeTestGetPixel(box, 250, line_y);
        int ink_above = 0, ink_below = 0, on_line = 0;
        for (int x = 10; x < 40; x++) {
            on_line += nativeTestGetPixel(box, x, line_y) == line;
            for (int y = 0; y < line_y; y++) ink_above += nativeTestGetPixel(box, x, y) != face;
            for (int y = line_y + 1; y < line_y + 10; y++) ink_below += nativeTestGetPixel(box, x, y) != face;
        }
        EXPECT_LT(on_line, 3);
        EXPECT_GT(ink_above, 0);
        EXPECT_GT(ink_below, 0);
        // The left edge of the frame starts at the line, not above it.
        EXPECT_EQ(nativeTestGetPixel(box, 0, line_y - 2), face);
        EXPECT_NE(nativeTestGetPixel(box, 0, line_y + 5), face);
        // A box without border draws no frame and no title.
        HWND bare = axGetWindowHandleWin(plain);
        COLORREF bare_face = nativeTestGetPixel(bare, 100, 30);
        for (int y = 0; y < 20; y++) EXPECT_EQ(nativeTestGetPixel(bare, 20, y), bare_face) << y;
    }
    nativeSetControlTheme(0);
}

} // namespace
