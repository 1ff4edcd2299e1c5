// The box layout: the optimum sizes of nested boxes, first layouts with
// required sizes, DPI scaling at creation, re-layout after a resize, and
// the pixels of the laid-out frame.
#include <string>

#include "toolkit_test_support.h"

namespace {

// Checks where box layout puts components, both as numbers and as pixels. The size tests take two
// routes: some give a box a settled size by writing its fields and then call the optimum-size
// functions, which also place the children, while others pop up a real window and read what the
// first layout, a resize or a reset left behind. SetUp gives a test its own frame to build under;
// the scaling test adds a frame for each DPI value. The expected numbers build on a margin of 7 at
// 96 DPI.
class LayoutTest : public ToolkitTest {
protected:
    AxComponent *frame = nullptr;
    AxComponent *box = nullptr;

    void SetUp() override
    {
        ToolkitTest::SetUp();
        frame = axCreateFrame("layout", nullptr);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use the frame
        // without a null check.
        ASSERT_TRUE(frame);
    }

    // A vertical box whose margins apply (bordered), settled at 300 x 200.
    AxComponent *settledBox(int orientation)
    {
        AxComponent *b = makeChild(testContainerClass(), "Box", frame, arg("bBorderOn", 1),
                                   arg("bSpacingOn", 1), arg("eOrientation", orientation));
        AxComponentPart &c = b->component;
        c.margin_width = c.margin_height = 7;
        c.spacing = 7;
        // Equal current and previous sizes present the box as already laid out, so the optimum
        // functions work from 300 x 200.
        c.current_width = c.prev_width = 300;
        c.current_height = c.prev_height = 200;
        return b;
    }

    // Initial scaling is off so that the given sizes reach the layout unchanged. A size of 0 or
    // below is not a length but a request relative to the space left in the parent.
    AxComponent *child(AxComponent *parent, int width, int height)
    {
        return makeChild(testControlClass(), "Control", parent, arg("bSpacingOn", 1), arg("iWidth", width),
                         arg("iHeight", height), arg("bDisableInitialScaling", 1));
    }
};

TEST_F(LayoutTest, StackedChildrenOfASettledBox)
{
    struct Case {
        const char *name;
        int middle;
        int y[3];
        int h[3];
    } cases[] = {
        {"negative size reserves room for the last child", -34, {7, 34, 173}, {20, 132, 20}},
        {"zero size fills to the end and pushes the next child out", 0, {7, 34, 207}, {20, 166, 20}},
    };
    // The first child ends at 7 + 20 = 27, so the spacing puts the middle one at 34. With -34 it
    // gets 200 - 34 - 34 = 132 and ends at 166; the last child then runs from 173 to 193, which
    // leaves the margin of 7. With 0 it gets 200 - 34 = 166 and ends at 200, so the next child
    // starts at 207, outside the box.
    for (const Case &c : cases) {
        AxComponent *b = settledBox(1);
        AxComponent *kids[3] = {child(b, 0, 20), child(b, 0, c.middle), child(b, 0, 20)};
        EXPECT_EQ(getOptimumHeight(b), 200) << c.name;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(kids[i]->component.y, c.y[i]) << c.name << " child " << i;
            EXPECT_EQ(kids[i]->component.current_height, c.h[i]) << c.name << " child " << i;
        }
        getOptimumWidth(b);
        EXPECT_EQ(kids[0]->component.x, 7) << c.name;
        EXPECT_EQ(kids[0]->component.current_width, 286) << c.name;
        axDestroyComponent(b, 0);
    }
}

TEST_F(LayoutTest, SideBySideChildren)
{
    struct Case {
        const char *name;
        int width;
        int percentage;
        int required;
        int x;
        int current;
    } cases[] = {
        {"trailing margin inside a negative reserve", -31, -1, 0, 7, 262},
        {"percentage without a required size is ignored", 80, 50, 0, 7, 80},
        {"fill the rest", 0, -1, 0, 7, 286},
    };
    // The reserve of 31 is measured from the right edge of the box and includes the margin: 300 -
    // 7 - 31 = 262. Filling the rest gives 300 - 7 - 7 = 286.
    for (const Case &c : cases) {
        AxComponent *b = settledBox(0);
        AxComponent *k = child(b, c.width, 0);
        k->component.percentage_width = c.percentage;
        k->component.initial_width = c.required;
        getOptimumWidth(b);
        EXPECT_EQ(k->component.x, c.x) << c.name;
        EXPECT_EQ(k->component.current_width, c.current) << c.name;
        axDestroyComponent(b, 0);
    }
}

TEST_F(LayoutTest, MarginsDependOnTheParentKind)
{
    AxComponent *plain = makeChild(testContainerClass(), "Box", frame, arg("bSpacingOn", 1));
    AxComponent *bordered =
        makeChild(testContainerClass(), "Box", frame, arg("bSpacingOn", 1), arg("bBorderOn", 1));
    AxComponent *canvas = makeChild(testCanvasClass(), "Canvas", frame, arg("bSpacingOn", 1));
    AxComponent *in_plain = child(plain, 10, 10);
    AxComponent *in_bordered = child(bordered, 10, 10);
    AxComponent *in_canvas = child(canvas, 10, 10);
    AxComponent *unspaced = makeChild(testControlClass(), "Control", frame, arg("bSpacingOn", 0));
    EXPECT_EQ(isMarginRequired(frame, plain), 1); // a window's children
    EXPECT_EQ(isMarginRequired(plain, in_plain), 0);
    EXPECT_EQ(isMarginRequired(bordered, in_bordered), 1);
    EXPECT_EQ(isMarginRequired(canvas, in_canvas), 0); // a canvas without a border
    EXPECT_EQ(isMarginRequired(frame, unspaced), 0);
    // The same child gets 0 under its own plain box, so the 1 comes from the null parent alone.
    EXPECT_EQ(isMarginRequired(nullptr, in_plain), 1);
}

TEST_F(LayoutTest, RequiredSizeCountsOnlyInTheFirstLayout)
{
    AxComponent *k = child(frame, 0, 30);
    k->component.initial_width = 300;
    axPopupWindow(frame); // first layout: the window has never been sized
    EXPECT_EQ(k->component.current_width, 300);
    RECT client;
    GetClientRect(axGetWindowHandleWin(frame), &client);
    EXPECT_EQ(client.right, 314);
    EXPECT_EQ(client.bottom, 44);
    // The user makes the window narrower: the computed width wins now.
    RECT outer;
    GetWindowRect(axGetWindowHandleWin(frame), &outer);
    // The window borders keep their width, so the client area loses the same 180: 314 - 180 = 134,
    // and two margins of 7 leave 120 for the child.
    MoveWindow(axGetWindowHandleWin(frame), outer.left, outer.top, (outer.right - outer.left) - 180,
               outer.bottom - outer.top, TRUE);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(k->component.current_width, 120);
    RECT child_rect;
    GetClientRect(axGetWindowHandleWin(k), &child_rect);
    EXPECT_EQ(child_rect.right, 120);
    // A reset brings the required size back.
    axAdjustWindowSize(k, 1);
    EXPECT_EQ(k->component.current_width, 300);
}

TEST_F(LayoutTest, SizesScaleWithTheDisplayAtCreation)
{
    struct Case {
        int dpi;
        int margin;
        int width;
        int height;
    } cases[] = {{96, 7, 200, 40}, {144, 11, 300, 60}, {192, 14, 400, 80}};
    for (const Case &c : cases) {
        // Scaling happens during creation, so the DPI must be set before axCreateFrame. At 144 the
        // factor is 1.5: 200 becomes 300, 40 becomes 60, and the margin of 10.5 is rounded up to
        // 11. The control comes from makeChild because child() turns this scaling off.
        top()->arch.dpi_x = top()->arch.dpi_y = c.dpi;
        AxComponent *f = axCreateFrame("scaled", nullptr);
        AxComponent *k = makeChild(testControlClass(), "Control", f, arg("bSpacingOn", 1), arg("iHeight", 40),
                                   arg("iInitialWidth", 200));
        axPopupWindow(f);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(k->component.x, c.margin) << c.dpi;
        EXPECT_EQ(k->component.y, c.margin) << c.dpi;
        EXPECT_EQ(k->component.current_width, c.width) << c.dpi;
        EXPECT_EQ(k->component.current_height, c.height) << c.dpi;
        RECT client;
        GetClientRect(axGetWindowHandleWin(f), &client);
        EXPECT_EQ(client.right, c.width + 2 * c.margin) << c.dpi;
        EXPECT_EQ(client.bottom, c.height + 2 * c.margin) << c.dpi;
        axDestroyComponent(f, 0);
    }
    top()->arch.dpi_x = top()->arch.dpi_y = 96;
}

void paintRed(AxComponent *component, void *)
{
    PAINTSTRUCT paint;
    HWND hwnd = axGetWindowHandleWin(component);
    // BeginPaint validates the update region; without it Windows would keep producing WM_PAINT for
    // this window.
    HDC dc = BeginPaint(hwnd, &paint);
    RECT rect;
    GetClientRect(hwnd, &rect);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &paint);
}

TEST_F(LayoutTest, NestedBoxesAppearWhereTheLayoutPutThem)
{
    AxComponent *row = makeChild(testContainerClass(), "Box", frame, arg("bSpacingOn", 1),
                                 arg("eOrientation", 0), arg("iHeight", 50), arg("iInitialWidth", 200));
    AxComponent *left = makeChild(testContainerClass(), "Box", row, arg("bSpacingOn", 1), arg("iWidth", 60));
    AxComponent *right = makeChild(testContainerClass(), "Box", row, arg("bSpacingOn", 1), arg("iWidth", 0));
    // Registered before the popup so that the first exposure already paints the box red.
    ASSERT_EQ(axAddCallback(left, AX_EXPOSE_CALLBACK, paintRed, nullptr), 1);
    axPopupWindow(frame);
    while (axProcessPendingEvent(top())) {
    }
    // The row box spans the frame inside its margins; its children meet.
    EXPECT_EQ(row->component.x, 7);
    EXPECT_EQ(row->component.current_width, 200);
    EXPECT_EQ(left->component.current_width, 60);
    EXPECT_EQ(right->component.x, 60); // an unbordered box: no margins, and its spacing is 0
    EXPECT_EQ(right->component.current_width, 140);
    HWND hwnd = axGetWindowHandleWin(frame);
    // The left box covers columns 0 to 59 and rows 0 to 49 of the row box, which starts at 7, 7.
    // The probes take its middle, its last pixel at the bottom right, the first column of the
    // right box and the last column of the frame's margin, so a shift by one pixel sideways shows
    // up.
    EXPECT_EQ(nativeTestGetPixel(hwnd, 7 + 30, 7 + 25), RGB(255, 0, 0));
    EXPECT_EQ(nativeTestGetPixel(hwnd, 7 + 59, 7 + 49), RGB(255, 0, 0));
    EXPECT_NE(nativeTestGetPixel(hwnd, 7 + 60, 7 + 25), RGB(255, 0, 0));
    EXPECT_NE(nativeTestGetPixel(hwnd, 6, 7 + 25), RGB(255, 0, 0));
    std::string png = std::string(AX_BUILD_DIR) + "/toolkit-layout.png";
    EXPECT_EQ(nativeTestSaveWindowPng(hwnd, png.c_str()), 1);
}

} // namespace
