// Boxes: geometry from the parent's direction, border and title insets,
// native windows that hold their children, and painting that settles.
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit_test_support.h"

namespace {

// Checks boxes made by axCreateBox in a 400 by 300 frame that is built anew for each case. Sizes,
// insets and window styles are read straight after creation; the frame is shown only where
// painting or a click matters. Clicks are counted in a file-wide counter through countClick, and
// SetUp zeroes it so that no case sees another's clicks.
int g_clicks;

void countClick(AxComponent *, void *) { g_clicks++; }

class ContainerTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_clicks = 0;
        frame = axCreateFrame("boxes", "iWidth", 400, "iHeight", 300, nullptr);
        ASSERT_TRUE(frame);
    }
    AxComponent *frame = nullptr;
};

TEST_F(ContainerTest, SizesFollowTheParentsDirection)
{
    AxComponent *text_line = axCreateBox(frame, "line", 0, "bUseTextHeight", 1, nullptr);
    AxComponent *fixed = axCreateBox(frame, "fixed", 40, nullptr);
    AxComponent *row = axCreateBox(frame, "row", 60, "eOrientation", 0, nullptr);
    // The size argument runs along the parent's direction: 80 becomes a width here because row has
    // orientation 0, while in the frame 40 becomes a height. The other extent stays 0.
    AxComponent *in_row = axCreateBox(row, "in_row", 80, nullptr);
    ASSERT_TRUE(text_line && fixed && row && in_row);
    EXPECT_EQ(AX_CONTAINER(text_line)->size, 32); // (7 + 9) x 2
    EXPECT_EQ(text_line->component.height, 32);
    EXPECT_EQ(text_line->component.width, 0);
    EXPECT_EQ(fixed->component.height, 40);
    EXPECT_EQ(in_row->component.width, 80);
    EXPECT_EQ(in_row->component.height, 0);
    EXPECT_EQ(fixed->component.margin_width, 7);
    EXPECT_EQ(fixed->component.orientation, 1);
    EXPECT_EQ(axCreateBox(nullptr, "orphan", 0, nullptr), nullptr);
}

TEST_F(ContainerTest, BorderAndTitleSetInsetsAndStyles)
{
    AxComponent *bordered = axCreateBox(frame, "bordered", 50, "bBorderOn", 1, nullptr);
    AxComponent *titled =
        axCreateBox(frame, "titled", 80, "bBorderOn", 1, "bTitleOn", 1, "STitle", "Output", nullptr);
    ASSERT_TRUE(bordered && titled);
    EXPECT_EQ(bordered->component.border_width, 2);
    EXPECT_TRUE(GetWindowLongA(axGetWindowHandleWin(bordered), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(titled->component.border_width, 2);
    EXPECT_EQ(AX_CONTAINER(titled)->title_height, 16);
    EXPECT_EQ(titled->component.top_inset, 20);
    // Both boxes have border width 2, but only the untitled one uses the native client edge; the
    // titled one must not have that style.
    EXPECT_FALSE(GetWindowLongA(axGetWindowHandleWin(titled), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(GetWindowLongA(axGetWindowHandleWin(titled), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    axPopupWindow(frame);
    // A paint handler that left its area invalid would get WM_PAINT again and again, and the pump
    // would never become idle.
    EXPECT_GE(nativeTestPumpUntilIdle(), 0); // painting validates: the queue runs dry
}

TEST_F(ContainerTest, ChildrenLiveInTheBoxsWindow)
{
    AxComponent *box = axCreateBox(frame, "box", 100, "bBorderOn", 1, nullptr);
    AxComponent *button = axCreatePushButton(box, "go", "FCallbackFunc", countClick, nullptr);
    ASSERT_TRUE(box && button);
    // The native parent has to be the box, not the frame, so that the native windows nest as the
    // components do.
    EXPECT_EQ(GetParent(axGetWindowHandleWin(button)), axGetWindowHandleWin(box));
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    nativeTestClick(axGetWindowHandleWin(button), 5, 5, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_clicks, 1);
}

} // namespace
