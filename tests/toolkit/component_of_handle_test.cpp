// The component of a native handle. The toolkit keeps the components it has
// found; every answer must stay the one a walk over all the windows gives
// (windows in list order, each tree depth first, the first holder of the
// handle), however components come and go: controls deleted, windows
// closed, new ones made in their place, an image sharing its windowed
// ancestor's handle.
#include <vector>

#include "toolkit/widgets/image.h"
#include "toolkit/win/window_proc.h"
#include "toolkit_test_support.h"

namespace {

AxComponent *walkFrom(AxComponent *component, HWND hwnd)
{
    if (axGetWindowHandleWin(component) == hwnd) return component;
    for (AxComponent *child = axGetChild(component); child; child = axGetNextSibling(child))
        if (AxComponent *found = walkFrom(child, hwnd)) return found;
    return nullptr;
}

// The reference answer: the plain walk.
AxComponent *byWalk(HWND hwnd)
{
    AxComponentList *list = axGetComponentList();
    for (AxComponent *w = list ? list->first_window : nullptr; w; w = axGetNextSibling(w))
        if (AxComponent *found = walkFrom(w, hwnd)) return found;
    return nullptr;
}

void collect(AxComponent *component, std::vector<HWND> *handles)
{
    if (HWND hwnd = axGetWindowHandleWin(component)) handles->push_back(hwnd);
    for (AxComponent *child = axGetChild(component); child; child = axGetNextSibling(child))
        collect(child, handles);
}

class ComponentOfHandleTest : public ToolkitTest {
protected:
    // Every handle met in the test, of live components and of gone ones.
    std::vector<HWND> seen;

    AxComponent *frameWithControls(const char *name, int boxes, int controls)
    {
        AxComponent *frame = axCreateFrame(name, nullptr);
        axPopupWindow(frame);
        for (int b = 0; b < boxes; b++) {
            AxComponent *box = makeChild(testContainerClass(), "Box", frame);
            for (int c = 0; c < controls; c++) makeChild(testControlClass(), "Control", box);
        }
        collect(frame, &seen);
        return frame;
    }

    // Asked twice: the first answer may come from the walk, the second
    // from what was kept.
    void expectAnswersOfTheWalk(const char *when)
    {
        SCOPED_TRACE(when);
        int live = 0;
        for (int round = 0; round < 2; round++)
            for (HWND hwnd : seen) {
                AxComponent *expected = byWalk(hwnd);
                EXPECT_EQ(axFindComponentOfHandle(hwnd), expected);
                if (expected && round == 0) live++;
            }
        EXPECT_GT(live, 0);
    }
};

TEST_F(ComponentOfHandleTest, AnswersAsTheWalkWhileControlsAndWindowsComeAndGo)
{
    AxComponent *first = frameWithControls("first", 3, 10);
    AxComponent *second = frameWithControls("second", 2, 40);
    expectAnswersOfTheWalk("created");
    EXPECT_EQ(axFindComponentOfHandle(axGetWindowHandleWin(first)), first);
    EXPECT_EQ(axFindComponentOfHandle(nullptr), nullptr);

    // Every other control of the second window goes.
    std::vector<AxComponent *> doomed;
    for (AxComponent *box = axGetChild(second); box; box = axGetNextSibling(box)) {
        int i = 0;
        for (AxComponent *c = axGetChild(box); c; c = axGetNextSibling(c))
            if (i++ % 2 == 0) doomed.push_back(c);
    }
    for (AxComponent *c : doomed) axDeleteComponent(c);
    nativeTestPumpUntilIdle();
    expectAnswersOfTheWalk("controls deleted");

    // A whole window goes; new windows and controls take the freed memory
    // and handle slots, many times over (the kept answers of gone windows
    // are cleared out on the way).
    axDeleteComponent(first);
    nativeTestPumpUntilIdle();
    expectAnswersOfTheWalk("window deleted");
    for (int round = 0; round < 6; round++) {
        AxComponent *frame = frameWithControls("again", 2, 20);
        expectAnswersOfTheWalk("window made again");
        axDeleteComponent(frame);
        nativeTestPumpUntilIdle();
    }
    frameWithControls("last", 1, 5);
    expectAnswersOfTheWalk("after the rounds");
}

// An image has no window of its own: it holds its windowed ancestor's
// handle, and the handle still answers the ancestor, before the image
// came, while it is there and after it went.
TEST_F(ComponentOfHandleTest, AHandleSharedWithAnAncestorAnswersTheAncestor)
{
    AxComponent *frame = axCreateFrame("images", nullptr);
    axPopupWindow(frame);
    AxComponent *box = makeChild(testContainerClass(), "Box", frame);
    HWND frame_hwnd = axGetWindowHandleWin(frame);
    HWND box_hwnd = axGetWindowHandleWin(box);
    EXPECT_EQ(axFindComponentOfHandle(frame_hwnd), frame);
    EXPECT_EQ(axFindComponentOfHandle(box_hwnd), box);
    AxComponent *image = axCreateImage(box, "picture", 20, 10, nullptr);
    ASSERT_TRUE(image);
    ASSERT_EQ(axGetWindowHandleWin(image), box_hwnd);
    EXPECT_EQ(axFindComponentOfHandle(box_hwnd), box);
    // The box goes with its image: its handle names nothing any more.
    axDeleteComponent(box);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(axFindComponentOfHandle(box_hwnd), nullptr);
    EXPECT_EQ(axFindComponentOfHandle(frame_hwnd), frame);
}

} // namespace
