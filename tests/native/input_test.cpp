// Mouse, capture, keys, characters, key state, focus and cursors.
#include <string>

#include "window_test_support.h"

namespace {

using Input = HeadlessTest;

// Feeds synthetic mouse and keyboard input to headless windows and checks which window receives
// which messages, in what order and with what parameters. The usual path is to create windows,
// pump until idle, clear the record, inject input through a nativeTest call, pump again and read
// the recorded messages back by kind. The clearing matters, since creation, focus changes and
// earlier input leave messages of their own in the same record. Some tests install a recorder
// hook, which sees each message first and can answer it in place of the default handling.
TEST_F(Input, ClickReachesTheChildUnderThePointWithClientCoordinatesAndFlags)
{
    HWND top = topLevel(100, 100, 300, 300, WS_OVERLAPPED | WS_VISIBLE);
    HWND left = child(top, 1, 0, 0, 100, 100);
    HWND right = child(top, 2, 150, 20, 100, 100);
    nativeTestPumpUntilIdle();
    recordedMessages().clear();
    // The point is in the client area of top: 160,35 less the child's origin at 150,20 gives the
    // 10,15 expected below. The position of top on the screen plays no part.
    nativeTestClick(top, 160, 35, NATIVE_TEST_SHIFT);
    nativeTestPumpUntilIdle();
    std::vector<RecordedMessage> got = recordedOf({WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, right);
    EXPECT_EQ(got[0].message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(got[0].wparam, WPARAM(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(GET_X_LPARAM(got[0].lparam), 10);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lparam), 15);
    EXPECT_EQ(got[1].wparam, WPARAM(MK_SHIFT)); // the button is up in its own release
    EXPECT_TRUE(recordedOf({WM_LBUTTONDOWN}).size() == 1u);
    // The other child must have received nothing at all, not merely no button messages.
    for (const RecordedMessage &m : recordedMessages()) EXPECT_NE(m.hwnd, left);
}

// The window manager raises a window without the program asking (a
// title-bar click): the click and WindowFromPoint must then reach the
// window the display server shows over the point, as it stacks them.
TEST_F(Input, ClicksFollowTheStackingTheWindowManagerMade)
{
    struct Case {
        const char *what;
        std::vector<int> stacking; // window indexes, topmost first
        POINT point;
        int expected;
    };
    // Window 0 covers 0 to 200, window 1 covers 100 to 300 and window 2 covers 140 to 170 on both
    // axes, with later ones starting on top. The point 120,120 is thus in windows 0 and 1 only,
    // and 150,150 in all three. In the second row window 2 is not named and stays above both; in
    // the last, naming window 1 alone leaves it above window 0.
    const Case cases[] = {
        {"the older window raised", {0, 1}, {120, 120}, 0},
        {"a window left unnamed keeps its place", {0, 1}, {150, 150}, 2},
        {"the newer window raised again", {1, 0}, {120, 120}, 1},
        {"all three restacked", {0, 2, 1}, {150, 150}, 0},
        {"only the rest of the stack seen", {1}, {120, 120}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so that each starts from the creation order and not from the
        // previous restacking.
        HWND windows[] = {topLevel(0, 0, 200, 200, WS_OVERLAPPED | WS_VISIBLE),
                          topLevel(100, 100, 200, 200, WS_OVERLAPPED | WS_VISIBLE),
                          topLevel(140, 140, 30, 30, WS_OVERLAPPED | WS_VISIBLE)};
        std::vector<HWND> stacking;
        for (int index : c.stacking) stacking.push_back(windows[index]);
        nativeTestRestackTopLevels(stacking.data(), int(stacking.size()));
        nativeTestPumpUntilIdle();
        recordedMessages().clear();
        EXPECT_EQ(WindowFromPoint(c.point), windows[c.expected]);
        // The click is always given relative to window 0, even when another window is expected to
        // get it, so the stacking and not the handle passed in must decide the receiver.
        POINT client = c.point;
        ScreenToClient(windows[0], &client);
        nativeTestClick(windows[0], client.x, client.y, 0);
        nativeTestPumpUntilIdle();
        std::vector<RecordedMessage> got = recordedOf({WM_LBUTTONDOWN});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].hwnd, windows[c.expected]);
        for (HWND window : windows) DestroyWindow(window);
    }
}

TEST_F(Input, CaptureKeepsTheDragWithNegativeCoordinates)
{
    // Returning false lets the message go on to its normal handling; the hook only adds the
    // capture on press and its release on button up.
    recorderHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *) {
        if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
        if (message == WM_LBUTTONUP) ReleaseCapture();
        return false;
    };
    HWND top = topLevel(0, 0, 300, 300, WS_OVERLAPPED | WS_VISIBLE);
    HWND source = child(top, 1, 100, 100, 50, 50);
    HWND other = child(top, 2, 0, 0, 50, 50);
    nativeTestPumpUntilIdle();
    recordedMessages().clear();
    // The fifth argument is 1 for a press and 0 for a release.
    nativeTestMouseButton(source, 10, 10, 0, 1, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(GetCapture(), source);
    nativeTestMouseMove(other, 5, 5, 0); // over another window
    nativeTestMouseButton(other, 5, 5, 0, 0, 0);
    nativeTestPumpUntilIdle();
    std::vector<RecordedMessage> got = recordedOf({WM_MOUSEMOVE, WM_LBUTTONUP});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, source);
    EXPECT_EQ(got[0].wparam, WPARAM(MK_LBUTTON));
    // The point 5,5 in other is also 5,5 in top, and source starts at 100,100, so the captured
    // coordinates are 5 - 100 = -95. They must be read as signed 16-bit values; taken as unsigned,
    // the same word would be 65441.
    EXPECT_EQ(GET_X_LPARAM(got[0].lparam), -95);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lparam), -95);
    EXPECT_EQ(got[1].hwnd, source);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(recordedOf({WM_CAPTURECHANGED}).size(), 1u);
    // With the capture gone, the same move goes to the window under the pointer again.
    nativeTestMouseMove(other, 5, 5, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(recordedOf({WM_MOUSEMOVE}).back().hwnd, other);
}

TEST_F(Input, DoubleClickNeedsTheClassStyleAndTheInterval)
{
    HWND top = topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE);
    nativeTestPumpUntilIdle();
    nativeTestClick(top, 10, 10, 0);
    // One pixel away and with no time passed on the test clock, this press arrives as a double
    // click in place of a second button-down message.
    nativeTestClick(top, 11, 10, 0);
    // Puts the third click outside the double-click interval, so it counts as a plain press. That
    // makes two plain presses and one double click.
    nativeTestAdvanceClock(1000);
    nativeTestClick(top, 11, 10, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(recordedOf({WM_LBUTTONDOWN}).size(), 2u);
    EXPECT_EQ(recordedOf({WM_LBUTTONDBLCLK}).size(), 1u);
}

TEST_F(Input, WheelGoesToTheFocusWindowInScreenCoordinates)
{
    HWND top = topLevel(100, 50, 300, 300, WS_OVERLAPPED | WS_VISIBLE);
    HWND focused = child(top, 1, 0, 0, 50, 50);
    HWND under = child(top, 2, 100, 100, 50, 50);
    // The focus is put on a different child from the one the wheel turns over, so the two possible
    // receivers can be told apart.
    SetFocus(focused);
    nativeTestPumpUntilIdle();
    recordedMessages().clear();
    nativeTestWheel(under, 5, 6, -2, 0, NATIVE_TEST_CONTROL);
    nativeTestPumpUntilIdle();
    std::vector<RecordedMessage> got = recordedOf({WM_MOUSEWHEEL});
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, focused);
    // Each notch counts 120, so two notches towards the user give -240.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wparam), -240);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(got[0].wparam), MK_CONTROL);
    // Wheel messages carry screen coordinates, unlike the button messages: the origin of top, plus
    // that of under, plus the point, which makes 205,156.
    EXPECT_EQ(GET_X_LPARAM(got[0].lparam), 100 + 100 + 5);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lparam), 50 + 100 + 6);
    ASSERT_EQ(got.size(), 2u); // the default procedure hands it to the parent
    EXPECT_EQ(got[1].hwnd, top);
}

TEST_F(Input, TypingAGivesKeyDownAThenCharLowerAThenKeyUp)
{
    HWND edit = child(topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE), 1, 0, 0, 50, 50);
    SetFocus(edit);
    nativeTestPumpUntilIdle();
    recordedMessages().clear();
    nativeTestType("a");
    nativeTestPumpUntilIdle();
    std::vector<RecordedMessage> got = recordedOf({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, UINT(WM_KEYDOWN));
    // A key message names the key, which is 'A' for the letter key whether or not Shift is down;
    // the case appears only in the character message.
    EXPECT_EQ(got[0].wparam, WPARAM('A'));
    EXPECT_EQ(got[0].lparam & 0xffff, 1);
    // Bit 30 tells whether the key was already down; it is clear on a first press.
    EXPECT_EQ(got[0].lparam & (LPARAM(1) << 30), 0);
    EXPECT_EQ(got[1].message, UINT(WM_CHAR));
    EXPECT_EQ(got[1].wparam, WPARAM('a'));
    EXPECT_EQ(got[1].hwnd, edit);
    EXPECT_EQ(got[2].message, UINT(WM_KEYUP));
    // A release always has both bit 30, previously down, and bit 31, now going up.
    EXPECT_EQ(got[2].lparam & (LPARAM(3) << 30), LPARAM(3) << 30);
}

TEST_F(Input, HeldShiftRepeatsCarryThePreviousStateBit)
{
    ASSERT_NE(topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE), nullptr);
    nativeTestPumpUntilIdle();
    // Static because the hook captures nothing and so can't reach an ordinary local.
    static short shift_state_in_char;
    recorderHook() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT *) {
        if (message == WM_CHAR) shift_state_in_char = GetKeyState(VK_SHIFT);
        return false;
    };
    recordedMessages().clear();
    // Three presses without a release between them stand for a held key: one fresh press and two
    // repeats. With the release that makes the four Shift messages expected below.
    nativeTestKey(VK_SHIFT, 1, nullptr);
    nativeTestKey(VK_SHIFT, 1, nullptr);
    nativeTestKey(VK_SHIFT, 1, nullptr);
    nativeTestKey('B', 1, "B");
    nativeTestKey('B', 0, nullptr);
    nativeTestKey(VK_SHIFT, 0, nullptr);
    nativeTestPumpUntilIdle();
    std::vector<RecordedMessage> shift;
    // The presses of B are recorded too, so the Shift messages are picked out by their key code.
    for (const RecordedMessage &m : recordedOf({WM_KEYDOWN, WM_KEYUP}))
        if (m.wparam == VK_SHIFT) shift.push_back(m);
    ASSERT_EQ(shift.size(), 4u);
    const LPARAM previous = LPARAM(1) << 30;
    EXPECT_EQ(shift[0].lparam & previous, 0);
    EXPECT_EQ(shift[1].lparam & previous, previous);
    EXPECT_EQ(shift[2].lparam & previous, previous);
    EXPECT_EQ(shift[3].message, UINT(WM_KEYUP));
    // GetKeyState sets the top bit of its short result for a key that is down, which makes the
    // value negative. It is sampled inside the hook because by now Shift has been released.
    EXPECT_LT(shift_state_in_char, 0); // Shift down while the character is handled
    ASSERT_EQ(recordedOf({WM_CHAR}).size(), 1u);
    EXPECT_EQ(recordedOf({WM_CHAR})[0].wparam, WPARAM('B'));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
}

// One key press and the messages it must cause. A char_message of 0 means that no character
// message may arrive, and context_bit is the expected bit 29 of the key message, set while Alt is
// held.
struct KeyCase {
    const char *name;
    UINT vk;
    UINT modifiers;
    UINT down_message;
    UINT char_message;
    WPARAM character;
    bool context_bit;
};

TEST_F(Input, ModifiersChooseTheKeyAndCharacterMessages)
{
    // Control with a letter types the letter's place in the alphabet, so A gives 1. F10 sends a
    // system key message even without Alt, which is why its context bit stays clear.
    const KeyCase cases[] = {
        {"Alt+F gives system messages", 'F', NATIVE_TEST_ALT, WM_SYSKEYDOWN, WM_SYSCHAR, 0, true},
        {"Ctrl+A gives control code 1", 'A', NATIVE_TEST_CONTROL, WM_KEYDOWN, WM_CHAR, 1, false},
        {"Return gives 13", VK_RETURN, 0, WM_KEYDOWN, WM_CHAR, 13, false},
        {"Escape gives 27", VK_ESCAPE, 0, WM_KEYDOWN, WM_CHAR, 27, false},
        {"F10 is a system key", VK_F10, 0, WM_SYSKEYDOWN, 0, 0, false},
        {"an arrow types nothing", VK_LEFT, 0, WM_KEYDOWN, 0, 0, false},
    };
    HWND target = child(topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE), 1, 0, 0, 50, 50);
    SetFocus(target);
    for (const KeyCase &c : cases) {
        // Drains what setting the focus or the previous case left behind before the record is
        // cleared.
        nativeTestPumpUntilIdle();
        recordedMessages().clear();
        nativeTestKeyPress(c.vk, c.modifiers);
        nativeTestPumpUntilIdle();
        RecordedMessage down = {};
        bool found = false;
        // Found by key code and not by position, since a modifier pressed along with the key can
        // have a message of its own.
        for (const RecordedMessage &m : recordedOf({WM_KEYDOWN, WM_SYSKEYDOWN}))
            if (m.wparam == c.vk) {
                down = m;
                found = true;
            }
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(down.message, c.down_message) << c.name;
        EXPECT_EQ((down.lparam >> 29) & 1, c.context_bit ? 1 : 0) << c.name;
        std::vector<RecordedMessage> chars = recordedOf({WM_CHAR, WM_SYSCHAR});
        if (c.char_message == 0) {
            EXPECT_TRUE(chars.empty()) << c.name;
        } else if (c.character != 0) {
            ASSERT_EQ(chars.size(), 1u) << c.name;
            EXPECT_EQ(chars[0].message, c.char_message) << c.name;
            EXPECT_EQ(chars[0].wparam, c.character) << c.name;
        }
    }
}

TEST_F(Input, TextBeyondAsciiArrivesAsUtf8Bytes)
{
    ASSERT_NE(topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE), nullptr);
    nativeTestPumpUntilIdle();
    recordedMessages().clear();
    nativeTestType("A\xe3\x81\x82"); // "A" and HIRAGANA LETTER A
    nativeTestPumpUntilIdle();
    std::vector<RecordedMessage> got = recordedOf({WM_CHAR, WM_IME_CHAR});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, UINT(WM_CHAR));
    EXPECT_EQ(got[0].wparam, WPARAM('A'));
    EXPECT_EQ(got[1].message, UINT(WM_IME_CHAR));
    // The three UTF-8 bytes of one character arrive in a single message, the first byte highest:
    // e3, 81, 82 become 0xE38182.
    EXPECT_EQ(got[1].wparam, WPARAM(0xE38182));
}

TEST_F(Input, LongTextTypedBeforeAnyIsReadArrivesWhole)
{
    HWND edit = child(topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE), 1, 0, 0, 50, 50);
    SetFocus(edit);
    nativeTestPumpUntilIdle();
    recordedMessages().clear();
    std::string typed;
    // The letters run through the alphabet again and again, so lost or reordered text would show
    // in the comparison.
    for (int i = 0; i < 700; i++) typed += char('a' + i % 26);
    typed += "\xe3\x81\x82";
    // All 703 bytes are typed before anything is pumped, so the whole text has to wait in the
    // queue at once.
    nativeTestType(typed.c_str());
    nativeTestPumpUntilIdle();
    std::string got;
    // Rebuilds the typed bytes: a plain character message gives one, and the multi-byte message
    // gives three, taken from the highest down.
    for (const RecordedMessage &m : recordedOf({WM_CHAR, WM_IME_CHAR}))
        if (m.message == WM_CHAR)
            got += char(m.wparam);
        else
            got += {char(m.wparam >> 16), char(m.wparam >> 8), char(m.wparam)};
    EXPECT_EQ(got, typed);
}

TEST_F(Input, FocusMovesWithKillThenSetAndActivationFollowsClicks)
{
    HWND first = topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE);
    HWND second = topLevel(200, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE);
    HWND a = child(first, 1, 0, 0, 50, 50);
    // The window shown last is the active one, so the focus change below has to cross from one
    // top-level window to the other.
    EXPECT_EQ(GetActiveWindow(), second);
    recordedMessages().clear();
    // Focusing a child of an inactive window also activates its top-level window. The messages are
    // checked without pumping, so they must be delivered during this call.
    SetFocus(a);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), a);
    std::vector<RecordedMessage> got = recordedOf({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    ASSERT_GE(got.size(), 3u);
    // The ends of the sequence are fixed: the old window first hears that it is inactive, and the
    // new focus window is told last.
    EXPECT_EQ(got[0].hwnd, second);
    EXPECT_EQ(got[0].message, UINT(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(got[0].wparam), WA_INACTIVE);
    EXPECT_EQ(got.back().hwnd, a);
    EXPECT_EQ(got.back().message, UINT(WM_SETFOCUS));
    nativeTestClick(second, 5, 5, 0);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    // Destroying the active window must hand activation to the one that remains.
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), first);
}

TEST_F(Input, SetCursorAsksTheParentFirstThenUsesTheClassCursor)
{
    // Both are static so that the captureless hook can read them; the test changes the answer
    // between the two moves.
    static bool parent_answers;
    static HWND parent_window;
    recorderHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *result) {
        if (message == WM_SETCURSOR && hwnd == parent_window && parent_answers) {
            SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            *result = TRUE;
            // True means the hook has handled the message, and the value in result is returned to
            // the sender. Here TRUE tells the child's default handling that the cursor is already
            // set.
            return true;
        }
        return false;
    };
    parent_window = topLevel(0, 0, 200, 200, WS_OVERLAPPED | WS_VISIBLE);
    HWND c = child(parent_window, 1, 0, 0, 100, 100);
    nativeTestPumpUntilIdle();
    // First the parent declines, so the child falls back to the arrow of its class.
    parent_answers = false;
    nativeTestMouseMove(c, 10, 10, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    parent_answers = true;
    recordedMessages().clear();
    nativeTestMouseMove(c, 11, 10, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    std::vector<RecordedMessage> asked = recordedOf({WM_SETCURSOR});
    // The child gets the message first, and its default handling passes it to the parent before
    // using the class cursor; hence two records, child then parent.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].hwnd, c);
    EXPECT_EQ(asked[1].hwnd, parent_window);
    // The low word is the hit-test code and the high word the mouse message that caused the
    // question.
    EXPECT_EQ(LOWORD(asked[0].lparam), HTCLIENT);
    EXPECT_EQ(HIWORD(asked[0].lparam), WM_MOUSEMOVE);
    for (LPCSTR shape : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_HAND, IDC_SIZEALL, IDC_SIZENESW,
                         IDC_SIZENWSE, IDC_SIZENS, IDC_SIZEWE})
        EXPECT_NE(LoadCursorA(nullptr, shape), nullptr);
}

TEST_F(Input, DisabledWindowGetsNoInputAndLosesFocus)
{
    HWND top = topLevel(0, 0, 200, 200, WS_OVERLAPPED | WS_VISIBLE);
    HWND c = child(top, 1, 0, 0, 100, 100);
    SetFocus(c);
    EnableWindow(c, FALSE);
    // Disabling the focused window leaves the focus with no window; it doesn't move to the parent.
    EXPECT_EQ(GetFocus(), nullptr);
    nativeTestPumpUntilIdle();
    recordedMessages().clear();
    nativeTestClick(top, 10, 10, 0);
    nativeTestPumpUntilIdle();
    // The point lies over the disabled child. Another window may receive the click, but the child
    // may not.
    for (const RecordedMessage &m : recordedOf({WM_LBUTTONDOWN})) EXPECT_NE(m.hwnd, c);
    EnableWindow(top, FALSE);
    recordedMessages().clear();
    // At 150,150 the point is outside the child, which ends at 100, so the disabled top-level
    // window itself is under it and nothing may receive the press.
    nativeTestClick(top, 150, 150, 0);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(recordedOf({WM_LBUTTONDOWN}).empty());
}

} // namespace
