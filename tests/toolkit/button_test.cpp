// Buttons, labels and progress bars: callbacks under injected clicks,
// toggle states and radio groups, default and cancel buttons, and the
// progress bar's clamped 32-bit values.
#include <climits>
#include <string>
#include <vector>

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/label.h"
#include "toolkit_test_support.h"

namespace {

// Drives buttons, labels and progress bars with injected clicks and keys, then compares what the
// toolkit reports with the state of the native controls. The shared callback notes the caller's
// name and toggle state in a global list, which the fixture empties before each test. Tests that
// use input create the children first, show the frame so that the layout places them, and then
// inject input and pump until it has been handled. The last test walks a radio group by keyboard
// and presses buttons by their mnemonics.
struct Call {
    std::string name;
    int state;
};
std::vector<Call> g_calls;

// The state starts at -1, which is neither of a toggle's values 0 and 1. The getter's result is
// not looked at, because push buttons use this callback too and have no state to give.
void record(AxComponent *component, void *)
{
    int state = -1;
    axGetToggleState(component, &state);
    g_calls.push_back({axGetName(component), state});
}

class ButtonTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The list is global and outlives the fixture object, so calls left by an earlier test
        // would otherwise be counted in this one.
        g_calls.clear();
        frame = axCreateFrame("buttons", "iWidth", 400, "iHeight", 300, nullptr);
        ASSERT_TRUE(frame);
    }
    // Shows the frame once its children are there, so that the layout
    // places them.
    void show()
    {
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
    }
    // The point is inside the control, 5 by 5 from its corner, so the control must have been
    // placed by show first. The pump lets the callbacks run before the caller looks at the
    // results.
    void click(AxComponent *component)
    {
        nativeTestClick(axGetWindowHandleWin(component), 5, 5, 0);
        nativeTestPumpUntilIdle();
    }
    AxComponent *frame = nullptr;
};

TEST_F(ButtonTest, ClicksReachTheRightCallbacks)
{
    // Resource names and values alternate up to the closing nullptr, which ends the argument list.
    AxComponent *push =
        axCreatePushButton(frame, "push", "STitle", "Go", "iWidth", 88, "FCallbackFunc", record, nullptr);
    AxComponent *check = axCreateCheckBox(frame, "check", "iWidth", 88, "FCallbackFunc", record, nullptr);
    ASSERT_TRUE(push && check);
    char text[16] = "";
    // Read before the frame is shown: the title is in the native window from creation on.
    GetWindowTextA(axGetWindowHandleWin(push), text, int(sizeof text));
    EXPECT_STREQ(text, "Go");
    show();
    click(push);
    click(check);
    click(check);
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0].name, "push");
    EXPECT_EQ(g_calls[1].name, "check");
    // The callback sees the state after the click has changed it, so the first click on the check
    // box reports 1 and the second 0.
    EXPECT_EQ(g_calls[1].state, 1);
    EXPECT_EQ(g_calls[2].state, 0);
    int state = -1;
    EXPECT_TRUE(axGetToggleState(check, &state));
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(axGetToggleState(push, &state)); // not a toggle kind
    EXPECT_TRUE(axSetToggleState(check, 1));
    // Asks the native control itself, since the setter has to change that and not just what the
    // toolkit reports.
    EXPECT_EQ(SendMessageA(axGetWindowHandleWin(check), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// A toggle button keeps the state it is given and a click flips it: a
// plain push button would hold no check and always read back 0.
TEST_F(ButtonTest, ToggleButtonsKeepAndFlipTheirState)
{
    const AxArg width = {"iWidth", 88};
    // The general creator takes the kind of button as a string and the resources as an array with
    // its length, here 1.
    AxComponent *toggle = axCreateComponentArg(axButtonClass, "ToggleButton", "toggle", frame, &width, 1);
    ASSERT_TRUE(toggle);
    show();
    int state = -1;
    EXPECT_TRUE(axSetToggleState(toggle, 1));
    EXPECT_TRUE(axGetToggleState(toggle, &state));
    EXPECT_EQ(state, 1);
    click(toggle);
    EXPECT_TRUE(axGetToggleState(toggle, &state));
    EXPECT_EQ(state, 0);
    click(toggle);
    EXPECT_TRUE(axGetToggleState(toggle, &state));
    EXPECT_EQ(state, 1);
}

TEST_F(ButtonTest, RadioGroupsEndAtRadioEnd)
{
    // Groups follow the order of creation: bRadioEnd on b closes the first, so a and b form one
    // group and c and d the next. That is why a and c can both start out set.
    AxComponent *a =
        axCreateRadioButton(frame, "a", "iWidth", 88, "bSet", 1, "FCallbackFunc", record, nullptr);
    AxComponent *b =
        axCreateRadioButton(frame, "b", "iWidth", 88, "bRadioEnd", 1, "FCallbackFunc", record, nullptr);
    AxComponent *c = axCreateRadioButton(frame, "c", "iWidth", 88, "bSet", 1, nullptr);
    AxComponent *d = axCreateRadioButton(frame, "d", "iWidth", 88, nullptr);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(axGetFirstRadio(b), a);
    EXPECT_EQ(axGetLastRadio(a), b);
    EXPECT_EQ(axGetNextRadio(b), nullptr);
    EXPECT_EQ(axGetFirstRadio(d), c);
    show();
    click(b);
    int state = -1;
    axGetToggleState(a, &state);
    EXPECT_EQ(state, 0);
    axGetToggleState(b, &state);
    EXPECT_EQ(state, 1);
    axGetToggleState(c, &state);
    EXPECT_EQ(state, 1); // another group
    // The group's selection runs before the application's callback.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].name, "b");
    EXPECT_EQ(g_calls[0].state, 1);
    // Checking d from code clears c just as a click would, because the two share a group.
    EXPECT_TRUE(axCheckRadioButton(d));
    axGetToggleState(c, &state);
    EXPECT_EQ(state, 0);
    // A frame is no radio button, so the call is refused.
    EXPECT_FALSE(axCheckRadioButton(frame));
    // A destroyed radio button leaves the chain whole.
    axDestroyComponent(c, 0);
    // With c gone, d becomes the first of its group, and the group before it still ends at b.
    EXPECT_EQ(axGetFirstRadio(d), d);
    EXPECT_EQ(axGetNextRadio(b), nullptr);
}

// The frame keeps plain pointers to its default and cancel buttons, so destroying either one has
// to clear its pointer.
TEST_F(ButtonTest, DefaultAndCancelButtonsAreKnownToTheFrameUntilFreed)
{
    AxComponent *ok = axCreatePushButton(frame, "ok", "bDefaultButton", 1, nullptr);
    AxComponent *cancel = axCreatePushButton(frame, "cancel", "bCancelButton", 1, nullptr);
    EXPECT_EQ(AX_FRAME(frame)->default_button, ok);
    EXPECT_EQ(AX_FRAME(frame)->cancel_button, cancel);
    // The mask isolates the button kind, because the style word holds other window bits as well.
    EXPECT_EQ(GetWindowLongA(axGetWindowHandleWin(ok), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    axDestroyComponent(ok, 0);
    axDestroyComponent(cancel, 0);
    EXPECT_EQ(AX_FRAME(frame)->default_button, nullptr);
    EXPECT_EQ(AX_FRAME(frame)->cancel_button, nullptr);
}

// Buttons that go with the box holding them are freed, not destroyed: the
// frame must forget them too, or Return and Escape would press freed ones.
TEST_F(ButtonTest, ButtonsFreedWithTheirBoxAreForgottenByTheFrame)
{
    AxComponent *box = axCreateBox(frame, "row", 0, nullptr);
    ASSERT_TRUE(box);
    ASSERT_TRUE(axCreatePushButton(box, "ok", "bDefaultButton", 1, "FCallbackFunc", record, nullptr));
    ASSERT_TRUE(axCreatePushButton(box, "cancel", "bCancelButton", 1, "FCallbackFunc", record, nullptr));
    // Gives the keyboard focus a living window in the same frame once the box and its buttons are
    // gone.
    AxComponent *field = axCreateCheckBox(frame, "field", nullptr);
    ASSERT_TRUE(field);
    show();
    axDeleteComponent(box);
    SetFocus(axGetWindowHandleWin(field));
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
        nativeTestKeyPress(key, 0);
        // Handles events until none is pending, so a wrong press would have reached the list
        // before it is checked.
        while (axProcessPendingEvent(top())) {
        }
    }
    EXPECT_TRUE(g_calls.empty());
    // The place left by the freed button can be taken by a new default button.
    AxComponent *again = axCreatePushButton(frame, "again", "bDefaultButton", 1, nullptr);
    EXPECT_EQ(AX_FRAME(frame)->default_button, again);
}

TEST_F(ButtonTest, MnemonicsAreTakenOutOfTitles)
{
    // An ampersand marks the letter after it and is dropped, a doubled one stands for itself, and
    // one at the end disappears. In "&a&b" both are taken out and the last mark wins, giving 'b'
    // in the case it was written; 0 means no mnemonic.
    struct Case {
        const char *label;
        const char *text;
        int mnemonic;
    } cases[] = {
        {"&Open", "Open", 'O'}, {"Save &As", "Save As", 'A'}, {"R&&D", "R&D", 0},
        {"&a&b", "ab", 'b'},    {"plain", "plain", 0},        {"end&", "end", 0},
    };
    for (const Case &c : cases) {
        char text[32];
        EXPECT_EQ(axGetMnemonic(c.label, text), c.mnemonic) << c.label;
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(ButtonTest, LabelsTakeTheirTitleAndAlignment)
{
    AxComponent *left = axCreateLabel(frame, "left", "eAlignment", 0, "STitle", "Gain", nullptr);
    // No title is given, so the label shows its component name, as checked below.
    AxComponent *named = axCreateLabel(frame, "named", "eAlignment", 2, nullptr);
    ASSERT_TRUE(left && named);
    EXPECT_TRUE(axIsLabel(left));
    HWND hwnd = axGetWindowHandleWin(left);
    char text[32] = "";
    GetWindowTextA(hwnd, text, int(sizeof text));
    EXPECT_STREQ(text, "Gain");
    // Alignment 0 gives SS_LEFT and 2 gives SS_RIGHT. SS_LEFT is zero, so it can be told only by
    // masking out the type bits and comparing them.
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & SS_TYPEMASK, SS_LEFT);
    GetWindowTextA(axGetWindowHandleWin(named), text, int(sizeof text));
    EXPECT_STREQ(text, "named");
    EXPECT_EQ(GetWindowLongA(axGetWindowHandleWin(named), GWL_STYLE) & SS_TYPEMASK, SS_RIGHT);
    // The new title goes to the existing window; the handle taken before the change is still the
    // one that is read.
    axSetParams(left, "STitle", "Level", nullptr);
    GetWindowTextA(hwnd, text, int(sizeof text));
    EXPECT_STREQ(text, "Level");
}

TEST_F(ButtonTest, ProgressBarsClampAndKeep32BitRanges)
{
    // No range is given, and the start value of 150 is cut to the maximum of 100.
    AxComponent *bar = axCreateProgressBar(frame, "progress", "iValue", 150, nullptr);
    ASSERT_TRUE(bar);
    int value = -1;
    EXPECT_TRUE(axGetProgressBarValue(bar, &value));
    EXPECT_EQ(value, 100);
    HWND hwnd = axGetWindowHandleWin(bar);
    axSetProgressBarValue(bar, 95);
    EXPECT_TRUE(axIncrementProgressBar(bar));
    axGetProgressBarValue(bar, &value);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(SendMessageA(hwnd, PBM_GETPOS, 0, 0), 100);
    // A step at the maximum still succeeds and leaves the value at 100.
    EXPECT_TRUE(axIncrementProgressBar(bar));
    axGetProgressBarValue(bar, &value);
    EXPECT_EQ(value, 100);

    // These limits do not fit in 16 bits, so a range or position cut to a word would show. One
    // step from 4950000 would be 5050000 and stops at 5000000; INT_MIN is raised to -200000.
    AxComponent *big = axCreateProgressBar(frame, "big", "iMinimum", -200000, "iMaximum", 5000000,
                                           "iIncrement", 100000, "iValue", 4950000, nullptr);
    HWND big_hwnd = axGetWindowHandleWin(big);
    PBRANGE range = {};
    // The message's return value carries one end of the range, so the structure is passed to get
    // both.
    SendMessageA(big_hwnd, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, -200000);
    EXPECT_EQ(range.iHigh, 5000000);
    EXPECT_EQ(SendMessageA(big_hwnd, PBM_GETPOS, 0, 0), 4950000);
    axIncrementProgressBar(big);
    EXPECT_EQ(SendMessageA(big_hwnd, PBM_GETPOS, 0, 0), 5000000);
    axSetProgressBarValue(big, INT_MIN);
    EXPECT_EQ(SendMessageA(big_hwnd, PBM_GETPOS, 0, 0), -200000);
    EXPECT_FALSE(axIncrementProgressBar(frame));
}

} // namespace

namespace {

void runEvents(AxTopLevel *top)
{
    while (axProcessPendingEvent(top)) {
    }
}

// Gives -1 when the component has no toggle state, so a comparison with 0 or 1 then fails.
int checkOf(AxComponent *button)
{
    int state = -1;
    axGetToggleState(button, &state);
    return state;
}

} // namespace

TEST_F(ButtonTest, ArrowKeysWalkTheRadioGroupAndAltPressesMnemonics)
{
    AxComponent *a = axCreateRadioButton(frame, "a", "STitle", "&Alpha", "iWidth", 88, "bSet", 1,
                                         "FCallbackFunc", record, nullptr);
    AxComponent *b =
        axCreateRadioButton(frame, "b", "STitle", "&Beta", "iWidth", 88, "FCallbackFunc", record, nullptr);
    AxComponent *c = axCreateRadioButton(frame, "c", "STitle", "&Gamma", "iWidth", 88, "bRadioEnd", 1,
                                         "FCallbackFunc", record, nullptr);
    AxComponent *other = axCreateRadioButton(frame, "other", "iWidth", 88, "bSet", 1, nullptr);
    AxComponent *push =
        axCreatePushButton(frame, "push", "STitle", "&Run", "iWidth", 88, "FCallbackFunc", record, nullptr);
    ASSERT_TRUE(a && b && c && other && push);
    show();
    // Arrow keys move from the focused button, so the walk needs a known start.
    SetFocus(axGetWindowHandleWin(a));
    struct Step {
        UINT key;
        AxComponent *focus;
    } steps[] = {
        {VK_DOWN, b}, {VK_RIGHT, c}, {VK_DOWN, a}, // round from the last to the first
        {VK_UP, c},   {VK_LEFT, b},
    };
    // Focus and check mark move together: each key must leave both on the same button.
    for (const Step &step : steps) {
        nativeTestKeyPress(step.key, 0);
        runEvents(top());
        EXPECT_EQ(GetFocus(), axGetWindowHandleWin(step.focus)) << axGetName(step.focus);
        EXPECT_EQ(checkOf(step.focus), 1) << axGetName(step.focus);
    }
    EXPECT_EQ(checkOf(a), 0);
    EXPECT_EQ(checkOf(c), 0);
    EXPECT_EQ(checkOf(other), 1); // another group is left alone
    // A disabled button is passed over.
    axSetSensitive(c, 0);
    // The focus is on b, so Down skips the disabled c and comes round to a.
    nativeTestKeyPress(VK_DOWN, 0);
    runEvents(top());
    EXPECT_EQ(GetFocus(), axGetWindowHandleWin(a));
    // Five steps and the one past the disabled button make six calls: a move calls back once, for
    // the button that becomes set and not for the one that is cleared.
    EXPECT_EQ(g_calls.size(), 6u);

    // Alt with a mnemonic letter presses that control.
    g_calls.clear();
    nativeTestKeyPress('R', NATIVE_TEST_ALT);
    runEvents(top());
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].name, "push");
    // For a radio button the mnemonic selects it, which clears a in the same group.
    nativeTestKeyPress('B', NATIVE_TEST_ALT);
    runEvents(top());
    EXPECT_EQ(checkOf(b), 1);
    EXPECT_EQ(checkOf(a), 0);
    // The letter alone, or a letter nothing carries, presses nothing.
    g_calls.clear();
    nativeTestKeyPress('R', 0);
    nativeTestKeyPress('Q', NATIVE_TEST_ALT);
    runEvents(top());
    EXPECT_TRUE(g_calls.empty());
}
