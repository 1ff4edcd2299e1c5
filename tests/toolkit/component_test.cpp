// Components and frames: the tree and the window list, names, sense
// levels, sizes, window cycling, positions, timers and prompts.
#include <string>
#include <vector>

#include "toolkit_test_support.h"

namespace {

// Exercises the component tree, frames, timers, prompts and file drops through the toolkit's
// calls, checking both return values and the component fields behind them. The cases build on
// keeper, a window that is already first in the window list when they start. Callbacks are plain
// functions, so they report through the globals g_ticks, g_asked and g_dropped, which a case
// empties before it counts on them. Timers and drops need the test clock or the message pump to be
// driven by hand before their results can be checked.
class ComponentTest : public ToolkitTest {};

TEST_F(ComponentTest, WindowListTreeAndNames)
{
    AxComponent *a = axCreateFrame("a", nullptr);
    AxComponent *b = axCreateFrame("b", nullptr);
    // With a null component these calls read the window list instead of a child list, and new
    // frames join at its end.
    EXPECT_EQ(axGetChild(nullptr), keeper);
    EXPECT_EQ(axGetNextSibling(keeper), a);
    EXPECT_EQ(axGetNextSibling(a), b);
    EXPECT_EQ(axGetLastChild(nullptr), b);
    EXPECT_GT(axGetComponentId(b), axGetComponentId(a));
    AxArg args[] = {arg("bSpacingOn", 1)};
    AxComponent *box = axCreateComponentArg(testContainerClass(), "Box", "owner", a, args, 1);
    AxComponent *inner = axCreateComponentArg(testControlClass(), "Control", "_Owner_Inner", box, args, 1);
    // The name read back is neither "Control" nor the full title passed at creation; the title
    // itself is kept whole, underscores and capitals included.
    EXPECT_STREQ(axGetName(inner), "owner");
    EXPECT_STREQ(axGetTitle(inner), "_Owner_Inner");
    EXPECT_EQ(axGetWindow(inner), a);
    // The order of arguments matters: the possible descendant comes first, the possible ancestor
    // second.
    EXPECT_EQ(axIsAncestor(inner, a), 1);
    EXPECT_EQ(axIsAncestor(a, inner), 0);
    EXPECT_EQ(axIsKindOf(inner, "Primitive"), 1);
    EXPECT_EQ(axIsKindOf(inner, "Component"), 1);
    EXPECT_EQ(axIsKindOf(inner, "Frame"), 0);
    EXPECT_EQ(axIsFrame(a), 1);
    EXPECT_EQ(axGetNumChildren(box), 1);
    // Destroying a window frees its subtree; the list closes up.
    axDestroyComponent(a, 0);
    EXPECT_EQ(axGetNextSibling(keeper), b);
    EXPECT_EQ(axGetPrevSibling(b), keeper);
}

TEST_F(ComponentTest, SenseLevelsOfAGroup)
{
    AxComponent *f = axCreateFrame("sense", nullptr);
    axPopupWindow(f);
    AxComponent *button = makeChild(testControlClass(), "PushButton", f, arg("bSpacingOn", 1),
                                    arg("lSenseLevel", 2), arg("lGroupId", 1));
    button->component.sense_level = 2; // the creator resets these two before the arguments
    button->component.group_id = 1;
    f->component.current_level = -1;
    // The button needs level 2. It stays disabled after this pass and at group level 1, and is
    // enabled once its group reaches 2.
    axSetInitSenseLevel();
    EXPECT_EQ(axIsSensitive(button), 0);
    // The native window's state is checked beside the toolkit's own answer, since the two must
    // change together.
    EXPECT_FALSE(IsWindowEnabled(axGetWindowHandleWin(button)));
    axSetGroupSenseLevel(1, 2);
    EXPECT_EQ(axIsSensitive(button), 1);
    EXPECT_TRUE(IsWindowEnabled(axGetWindowHandleWin(button)));
    axSetGroupSenseLevel(1, 1);
    EXPECT_EQ(axIsSensitive(button), 0);
    // Group -1 is not the button's group 1, yet the level reaches it, and 5 is above the 2 it
    // needs.
    axSetGroupSenseLevel(-1, 5);
    EXPECT_EQ(axIsSensitive(button), 1);
}

TEST_F(ComponentTest, SetSizeKeepsAnUnsetExtent)
{
    AxComponent *f = axCreateFrame("sized", nullptr);
    AxComponent *c = makeChild(testControlClass(), "Control", f, arg("bSpacingOn", 1), arg("iWidth", 50),
                               arg("iHeight", 20));
    axPopupWindow(f);
    // Read after the popup rather than taken as the 50 asked for, so the check holds whatever the
    // layout made of it.
    int width = c->component.current_width;
    // A zero extent means "leave as it is": (0, 30) changes only the height, while (0, 0) has
    // nothing to set, returns 0 and leaves both extents alone.
    EXPECT_EQ(axSetSize(c, 0, 30), 1);
    EXPECT_EQ(c->component.current_width, width);
    EXPECT_EQ(c->component.current_height, 30);
    EXPECT_EQ(axSetSize(c, 0, 0), 0);
    int w = 0, h = 0;
    EXPECT_EQ(axGetSize(c, &w, &h), 1);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, 30);
}

TEST_F(ComponentTest, WindowCyclingWrapsAndSkipsInternalFrames)
{
    AxComponent *a = axCreateFrame("a", nullptr);
    // Made between a and b so that it lies between them in the window list and a step from a has
    // to pass over it.
    AxComponent *hidden = axCreateFrame("internal", "bInternalWindow", 1, nullptr);
    AxComponent *b = axCreateFrame("b", nullptr);
    EXPECT_EQ(axGetNextWindow(keeper, 0), a);
    EXPECT_EQ(axGetNextWindow(a, 0), b);      // the internal frame is skipped
    EXPECT_EQ(axGetNextWindow(b, 0), keeper); // wraps
    EXPECT_EQ(axGetPrevWindow(keeper, 0), b);
    EXPECT_EQ(axGetNextWindow(nullptr, 0), nullptr);
    (void)hidden;
}

TEST_F(ComponentTest, LastWindowCountsShownWindowsOnly)
{
    EXPECT_EQ(axIsLastWindow(keeper), 1);
    AxComponent *a = axCreateFrame("a", nullptr);
    EXPECT_EQ(axIsLastWindow(keeper), 1); // a is not shown
    axPopupWindow(a);
    EXPECT_EQ(axIsLastWindow(keeper), 0);
    axPopdownWindow(a);
    EXPECT_EQ(axIsLastWindow(keeper), 1);
}

TEST_F(ComponentTest, FramesCascadeAndPositionsWrapIntoTheDesktop)
{
    AxComponent *first = axCreateFrame("first", nullptr);
    AxComponent *second = axCreateFrame("second", nullptr);
    int dx = second->component.x - first->component.x;
    int dy = second->component.y - first->component.y;
    // The second frame lies 15 right of and 25 below the first, or at exactly 30, 40 when the
    // cascade has started over. Both are accepted because the case does not fix where the first
    // frame lands.
    EXPECT_TRUE((dx == 15 && dy == 25) || (second->component.x == 30 && second->component.y == 40));
    axPopupWindow(first);
    EXPECT_EQ(axSetWindowPosition(first, -10, 5), 1);
    int x = 0, y = 0;
    EXPECT_EQ(axGetWindowPosition(first, &x, &y), 1);
    // A negative x counts back from the right edge of the 1280 wide desktop, so -10 becomes 1270;
    // the positive y stays 5.
    EXPECT_EQ(x, 1280 - 10);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(axSetWindowPosition(nullptr, 1, 1), 0);
}

int g_ticks;

// A nonzero return keeps the timer and zero ends it. With a limit of 3 the calls return 1, 1 and
// 0. The limit is read through the pointer at each call, so it must outlive the timer.
int tick(AxComponent *, void *data)
{
    g_ticks++;
    return g_ticks < *static_cast<int *>(data);
}

TEST_F(ComponentTest, FrameTimersRunUntilTheirFunctionSaysStop)
{
    g_ticks = 0;
    int limit = 3;
    AxComponent *f = axCreateFrame("timed", nullptr);
    UINT_PTR first = axSetTimer(f, 100, tick, &limit);
    // Six steps of 100 never reach 100000, so this timer adds nothing to g_ticks and is still
    // there to be killed at the end.
    UINT_PTR second = axSetTimer(f, 100000, tick, &limit);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    // Three rounds would be enough for the limit; the other three would show a timer that went on
    // after its function said stop.
    for (int i = 0; i < 6; i++) {
        nativeTestAdvanceClock(100);
        nativeTestPumpUntilIdle();
    }
    EXPECT_EQ(g_ticks, 3);
    EXPECT_EQ(axKillTimer(f, second), 1);
    EXPECT_EQ(axKillTimer(f, 99), 0);
}

// A timer's function that runs a loop of its own (a message box does)
// while the timer is still due.
int tickInsideALoop(AxComponent *, void *)
{
    g_ticks++;
    // The timer has interval 0, so each step makes it due again while this call is still running.
    // A nested run would raise g_ticks above 1.
    for (int i = 0; i < 3; i++) {
        nativeTestAdvanceClock(10);
        nativeTestPumpUntilIdle();
    }
    return 0;
}

TEST_F(ComponentTest, ATimerIsNotRunAgainInsideItsOwnFunctionsLoop)
{
    g_ticks = 0;
    AxComponent *f = axCreateFrame("timed", nullptr);
    ASSERT_NE(axSetTimer(f, 0, tickInsideALoop, nullptr), 0u);
    for (int i = 0; i < 3; i++) {
        nativeTestAdvanceClock(10);
        nativeTestPumpUntilIdle();
    }
    EXPECT_EQ(g_ticks, 1);
    EXPECT_EQ(axKillTimer(f, 1), 0); // gone once its function said stop
}

std::vector<std::string> g_asked;

// Zero is the answer "no". A null argument is recorded as an empty last part.
int answerNo(AxComponent *, const char *title, const char *message, const char *argument)
{
    g_asked.push_back(std::string(title) + "|" + message + "|" + (argument ? argument : ""));
    return 0;
}

TEST_F(ComponentTest, PromptsAskThroughTheMessageBoxAndLoseNothingWithoutOne)
{
    EXPECT_EQ(axOverwritePrompt(keeper, "/tmp/x.wav"), 0); // no message box: never overwrite
    axSetQuestionFunc(answerNo);
    g_asked.clear();
    EXPECT_EQ(axOverwritePrompt(keeper, "/tmp/x.wav"), 0);
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0], "AX_OVERWRITE_PROMPT_TITLE|AX_OVERWRITE_PROMPT_MESSAGE|/tmp/x.wav");
    EXPECT_EQ(axQuitPrompt(), 0);
    // Closing a window that is not the last, with the close prompt on and "no".
    AxComponent *other = axCreateFrame("other", nullptr);
    axPopupWindow(other);
    top()->top.close_prompt = 1;
    EXPECT_EQ(axCloseWindowPrompt(other, 1), 0);
    EXPECT_TRUE(axIsCreated(other));
    // answerNo is still installed, so a result of 1 shows that with the switch off its "no" no
    // longer holds the window open.
    top()->top.close_prompt = 0;
    EXPECT_EQ(axCloseWindowPrompt(other, 1), 1);
    axSetQuestionFunc(nullptr);
}

std::vector<std::string> g_dropped;

void dropped(AxComponent *, void *, int count, char **names)
{
    // Each name is copied into a string, so the list stays valid after the caller's array is gone.
    for (int i = 0; i < count; i++) g_dropped.push_back(names[i]);
}

TEST_F(ComponentTest, DroppedFilesReachTheFramesCallbackWithWholeNames)
{
    AxComponent *f = axCreateFrame("target", nullptr);
    AxComponent *c = makeChild(testControlClass(), "Control", f, arg("bSpacingOn", 1));
    axPopupWindow(f);
    EXPECT_EQ(axSetDropFilesCallback(c, dropped, nullptr), 0); // frames only
    EXPECT_EQ(axSetDropFilesCallback(f, dropped, nullptr), 1);
    g_dropped.clear();
    // 5 + 300 + 4 = 309 characters, more than the 260 of MAX_PATH, so a fixed buffer of that size
    // would cut the name.
    std::string longer = "/tmp/" + std::string(300, 'x') + ".wav";
    const char *names[] = {"/tmp/one.wav", longer.c_str()};
    // The drop lands on the control, but the callback belongs to the frame, so the files have to
    // find their way up to it.
    EXPECT_EQ(nativeTestDropFiles(axGetWindowHandleWin(c), 2, 2, 2, names), 1);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_dropped, (std::vector<std::string>{"/tmp/one.wav", longer}));
}

TEST_F(ComponentTest, ControlsGetTheirDefaultSizeAlongTheirParentsDirection)
{
    struct Case {
        const char *kind;
        int orientation;
        // Zero means no default. The box's orientation picks the extent: a Label gets height 20
        // under orientation 1 and width 88 under 0.
        int width, height;
    } cases[] = {{"Label", 1, 0, 20}, {"Label", 0, 88, 0}, {"PushButton", 1, 0, 19}, {"TextArea", 1, 0, 0}};
    for (const Case &c : cases) {
        AxComponent *box = makeChild(testContainerClass(), "Box", keeper, arg("eOrientation", c.orientation));
        AxArg args[] = {arg("bSpacingOn", 1)};
        AxClassRec *klass = testControlClass();
        const char *kind = std::string(c.kind) == "PushButton" ? "Button" : c.kind;
        AxComponent *control = axCreateComponentArg(klass, kind, c.kind, box, args, 1);
        EXPECT_EQ(control->component.width, c.width) << c.kind << c.orientation;
        EXPECT_EQ(control->component.height, c.height) << c.kind << c.orientation;
        axDestroyComponent(box, 0);
    }
}

TEST_F(ComponentTest, HandOffTextIsReadOnlyWithinItsData)
{
    AxComponent *f = axCreateFrame("receiver", nullptr);
    axSetDropFilesCallback(f, dropped, nullptr);
    g_dropped.clear();
    char unterminated[] = {'"', '/', 'a', '"', ' ', 'b', 'X', 'Y'};
    // Six bytes cover the quoted /a, the space and b. There is no terminating zero, so reading
    // past the count would turn "b" into "bXY" or run off the array.
    COPYDATASTRUCT data{1000, 6, unterminated}; // the data ends after "b"
    SendMessageA(axGetWindowHandleWin(f), WM_COPYDATA, 0, LPARAM(&data));
    EXPECT_EQ(g_dropped, (std::vector<std::string>{"/a", "b"}));
    // The same bytes under another dwData value: only 1000 marks the data as a list of files, so
    // nothing may be delivered.
    COPYDATASTRUCT other{7, 6, unterminated};
    g_dropped.clear();
    SendMessageA(axGetWindowHandleWin(f), WM_COPYDATA, 0, LPARAM(&other));
    EXPECT_TRUE(g_dropped.empty());
}

} // namespace
