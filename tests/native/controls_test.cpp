// The control classes: class names, notifications and their order under
// injected mouse and keyboard input, value mapping at range extremes, and
// the two themes.
#include <climits>
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

// One message the parent received from a control, flattened so that tests can compare it after the
// control has moved on or is destroyed.
struct Note {
    UINT message;
    int code;     // notification or scroll code
    int position; // high half of a scroll request
    int check;    // BM_GETCHECK of the sender at the time of the notification
};

// Shared by the hooks, which append in order of arrival, and the tests, which read and clear it.
// It outlives a single test, so SetUp empties it.
std::vector<Note> &notes()
{
    static std::vector<Note> list;
    return list;
}

// One entry for each custom draw notification, the drawing stage combined with the item number as
// noteHook packs them.
std::vector<DWORD> &drawStages()
{
    static std::vector<DWORD> list;
    return list;
}

// What noteHook answers to CDDS_PREPAINT. It decides whether the control goes on to ask about its
// items, so a test sets it before the repaint it wants to watch.
LRESULT g_prepaint_answer;

// Returns true when it has dealt with the message and filled *result, false to leave the message
// to the recorder window. The position goes through short so that a track bar at -30 is noted as
// -30 and not 65506.
bool noteHook(HWND, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // Holds a control handle for WM_COMMAND and the scroll messages only. For WM_NOTIFY the same
    // parameter is a pointer to a structure, so that branch does not use it.
    HWND from = reinterpret_cast<HWND>(lparam);
    if (message == WM_COMMAND)
        notes().push_back({message, HIWORD(wparam), 0, int(SendMessageA(from, BM_GETCHECK, 0, 0))});
    else if (message == WM_HSCROLL || message == WM_VSCROLL)
        notes().push_back({message, LOWORD(wparam), short(HIWORD(wparam)), 0});
    else if (message == WM_NOTIFY) {
        // The header is the first member of NMCUSTOMDRAW, so its code can be read for other
        // notifications too. The remaining fields exist only once the code is known to be
        // NM_CUSTOMDRAW.
        const NMCUSTOMDRAW *draw = reinterpret_cast<const NMCUSTOMDRAW *>(lparam);
        if (draw->hdr.code != NM_CUSTOMDRAW) return false;
        // The item number goes into the second byte, which the stages used here leave free:
        // CDDS_ITEMPREPAINT is 0x10001 and TBCD_CHANNEL is 3, giving 0x10301.
        drawStages().push_back(draw->dwDrawStage | DWORD(draw->dwItemSpec << 8));
        *result = draw->dwDrawStage == CDDS_PREPAINT ? g_prepaint_answer : CDRF_DODEFAULT;
        return true;
    } else
        return false;
    *result = 0;
    return true;
}

// Drops sender, message and position, so a whole sequence can be compared in one expectation.
// Tests that care about those read notes() directly.
std::vector<int> codes()
{
    std::vector<int> out;
    for (const Note &n : notes()) out.push_back(n.code);
    return out;
}

class ControlsTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        notes().clear();
        drawStages().clear();
        g_prepaint_answer = CDRF_DODEFAULT;
        // The theme is not tied to a window, so it is put back both here and in TearDown;
        // otherwise a test that turns it dark would change the pixels another one samples.
        nativeSetControlTheme(0);
        parent = topLevel(10, 10, 420, 320, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        // Installed once the lists are empty and the parent exists, so creating the parent adds
        // nothing to them. A test that needs another owner replaces the hook after this.
        recorderHook() = noteHook;
    }
    void TearDown() override
    {
        nativeSetControlTheme(0);
        HeadlessTest::TearDown();
    }
    HWND control(const char *class_name, DWORD style, int x, int y, int width, int height, int id,
                 const char *text = "")
    {
        // For a child window the menu argument carries the control id. It is widened through
        // intptr_t first because a handle is as wide as a pointer.
        return CreateWindowExA(0, class_name, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                               parent, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    }
    void pump() { nativeTestPumpUntilIdle(); }

    HWND parent = nullptr;
};

TEST_F(ControlsTest, ClassesExistWithoutRegisteringAndAnswerWin32Names)
{
    const char *names[] = {"Button", "Static", "ScrollBar", "msctls_trackbar32", "msctls_progress32"};
    for (const char *name : names) {
        HWND hwnd = control(name, 0, 0, 0, 50, 20, 7);
        ASSERT_NE(hwnd, nullptr) << name;
        char got[64] = "";
        EXPECT_GT(GetClassNameA(hwnd, got, int(sizeof got)), 0);
        EXPECT_STREQ(got, name);
        EXPECT_EQ(GetDlgCtrlID(hwnd), 7);
    }
    // Upper-case spellings find the same classes, as on Windows.
    HWND upper = control("BUTTON", BS_PUSHBUTTON, 0, 30, 50, 20, 8);
    char got[64] = "";
    // The answer is the class's own spelling, "Button", not the one used to create the window.
    GetClassNameA(upper, got, int(sizeof got));
    EXPECT_STREQ(got, "Button");
}

enum Action { kClick, kDoubleClick, kPressDragOutRelease, kSpace, kBmClick };

// One way of operating one kind of button, with the codes the parent should hear in order and the
// check state left behind. No codes means the action must not count as a click.
struct ButtonCase {
    const char *name;
    DWORD style;
    Action action;
    std::vector<int> expected_codes;
    int check_after;
};

TEST_F(ControlsTest, ButtonsNotifyOnCompletedClicksOnly)
{
    const ButtonCase cases[] = {
        {"push click", BS_PUSHBUTTON, kClick, {BN_CLICKED}, 0},
        {"default push by Space", BS_DEFPUSHBUTTON, kSpace, {BN_CLICKED}, 0},
        {"push double click", BS_PUSHBUTTON, kDoubleClick, {BN_CLICKED, BN_CLICKED}, 0},
        {"push released outside", BS_PUSHBUTTON, kPressDragOutRelease, {}, 0},
        {"check box click", BS_AUTOCHECKBOX, kClick, {BN_CLICKED}, BST_CHECKED},
        {"check box twice", BS_AUTOCHECKBOX, kDoubleClick, {BN_CLICKED, BN_CLICKED}, 0},
        {"check box by Space", BS_AUTOCHECKBOX, kSpace, {BN_CLICKED}, BST_CHECKED},
        {"check box BM_CLICK", BS_AUTOCHECKBOX, kBmClick, {BN_CLICKED}, BST_CHECKED},
        {"plain check box keeps its check", BS_CHECKBOX, kClick, {BN_CLICKED}, 0},
        {"radio click", BS_AUTORADIOBUTTON, kClick, {BN_CLICKED}, BST_CHECKED},
        {"group box ignores clicks", BS_GROUPBOX, kClick, {}, 0},
    };
    for (const ButtonCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is emptied for each case, so the codes compared below come from this button
        // alone.
        notes().clear();
        HWND button = control("Button", c.style, 20, 20, 100, 24, 41, "OK");
        pump();
        switch (c.action) {
        case kClick: nativeTestClick(button, 10, 10, 0); break;
        case kDoubleClick:
            // Two full clicks with no clock advance between them. Both must notify, so an
            // automatic check box is ticked and then unticked, ending at 0 with two BN_CLICKED.
            nativeTestClick(button, 10, 10, 0);
            nativeTestClick(button, 10, 10, 0);
            break;
        case kPressDragOutRelease:
            nativeTestMouseButton(button, 10, 10, 0, 1, 0);
            pump();
            // The button is 100 wide, so x 200 is well outside it. The press ends there and must
            // be dropped without a notification.
            nativeTestMouseMove(button, 200, 10, 0);
            pump();
            nativeTestMouseButton(button, 200, 10, 0, 0, 0);
            pump();
            break;
        case kSpace:
            // Key presses go to the window with the focus, so the button needs it before Space can
            // press it.
            SetFocus(button);
            nativeTestKeyPress(VK_SPACE, 0);
            break;
        case kBmClick: SendMessageA(button, BM_CLICK, 0, 0); break;
        }
        pump();
        EXPECT_EQ(codes(), c.expected_codes);
        EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), c.check_after);
        // The check is already set when the parent hears of the click.
        if (!notes().empty()) {
            EXPECT_EQ(notes().back().check, c.check_after);
        }
        // Only the pushed bit is looked at, since BM_GETSTATE also reports check and focus. It
        // must be clear even when the button was released outside.
        EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
        DestroyWindow(button);
    }
}

TEST_F(ControlsTest, AutoRadioButtonsUncheckTheirGroupOnly)
{
    // WS_GROUP opens a group that runs until the next control with that style, so a, b and c
    // belong together and the fourth button starts a group of its own.
    HWND a = control("Button", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 100, 20, 1, "a");
    HWND b = control("Button", BS_AUTORADIOBUTTON, 10, 40, 100, 20, 2, "b");
    HWND c = control("Button", BS_AUTORADIOBUTTON, 10, 70, 100, 20, 3, "c");
    HWND other = control("Button", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 100, 20, 4, "x");
    // Both groups start with a checked button, so the click on c has one to clear in its own group
    // and one to leave alone in the other.
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
    pump();
    nativeTestClick(c, 5, 5, 0);
    pump();
    EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(other, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ControlsTest, StaticNotifiesOnlyWithNotifyStyle)
{
    HWND plain = control("Static", SS_LEFT, 10, 10, 100, 20, 5, "label");
    HWND notify = control("Static", SS_NOTIFY, 10, 40, 100, 20, 6, "link");
    pump();
    nativeTestClick(plain, 5, 5, 0);
    nativeTestClick(notify, 5, 5, 0);
    pump();
    // Both labels were clicked but the list does not name senders; a single entry shows that just
    // one of them notified.
    EXPECT_EQ(codes(), std::vector<int>({STN_CLICKED}));
    SetWindowTextA(plain, "changed");
    char text[32] = "";
    GetWindowTextA(plain, text, int(sizeof text));
    EXPECT_STREQ(text, "changed");
}

struct KeyCase {
    UINT key;
    int code;
};

TEST_F(ControlsTest, ScrollBarKeysReportRequestsThenEndScroll)
{
    const KeyCase cases[] = {
        {VK_LEFT, SB_LINEUP},  {VK_UP, SB_LINEUP},     {VK_RIGHT, SB_LINEDOWN}, {VK_DOWN, SB_LINEDOWN},
        {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},       {VK_END, SB_BOTTOM},
    };
    // A vertical bar answers the left and right keys too, and reports them as WM_VSCROLL like the
    // others.
    HWND bar = control("ScrollBar", SBS_VERT, 10, 10, 16, 200, 9);
    SetFocus(bar);
    for (const KeyCase &c : cases) {
        notes().clear();
        nativeTestKeyPress(c.key, 0);
        pump();
        // Stops the test here if the count is off, because the lines below index both entries.
        ASSERT_EQ(notes().size(), 2u) << c.key;
        EXPECT_EQ(notes()[0].message, UINT(WM_VSCROLL));
        EXPECT_EQ(notes()[0].code, c.code);
        EXPECT_EQ(notes()[1].code, SB_ENDSCROLL);
    }
    // The bar only reports: its position is the owner's to set.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(ControlsTest, ScrollBarMouseReportsArrowsTroughAndThumbDrag)
{
    // The 216 pixels split into two 16 pixel arrows and a track of 184. With page 10 of 100 values
    // the thumb is 184 * 10 / 100 = 18 long and at position 0 covers x 16 to 33.
    HWND bar = control("ScrollBar", SBS_HORZ, 10, 10, 216, 16, 9);
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 99, 10, 0, 0};
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    pump();
    // The parent only records these requests and does not move the bar, so the thumb is still at
    // position 0 when it is pressed at x 18 further down.
    nativeTestClick(bar, 4, 8, 0);   // left arrow
    nativeTestClick(bar, 210, 8, 0); // right arrow
    nativeTestClick(bar, 150, 8, 0); // trough after the thumb
    pump();
    EXPECT_EQ(codes(), std::vector<int>(
                           {SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
    notes().clear();
    nativeTestMouseButton(bar, 18, 8, 0, 1, 0);
    pump(); // on the thumb at position 0
    nativeTestMouseMove(bar, 400, 8, 0);
    pump(); // far past the end
    nativeTestMouseButton(bar, 400, 8, 0, 0, 0);
    pump();
    pump();
    ASSERT_EQ(notes().size(), 3u);
    EXPECT_EQ(notes()[0].code, SB_THUMBTRACK);
    EXPECT_EQ(notes()[0].position, 90); // max - page + 1
    EXPECT_EQ(notes()[1].code, SB_THUMBPOSITION);
    EXPECT_EQ(notes()[1].position, 90);
    EXPECT_EQ(notes()[2].code, SB_ENDSCROLL);
    // The last dragged position is still readable after the release, although nobody has set the
    // bar's own position to it.
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(bar, SB_CTL, &info);
    EXPECT_EQ(info.nTrackPos, 90);
}

// The owner of the bar below moves it as asked, so that a held track
// press can reach the pointer.
bool movingScrollHook(HWND, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    // Other messages are recorded as usual. WM_HSCROLL is recorded first, which also sets the
    // result, and then acted on, so the notes look the same as without a moving owner.
    if (message != WM_HSCROLL) return noteHook(nullptr, message, wparam, lparam, result);
    noteHook(nullptr, message, wparam, lparam, result);
    HWND bar = reinterpret_cast<HWND>(lparam);
    int position = GetScrollPos(bar, SB_CTL);
    // Steps of 1 and pages of 10 match the page size the test gives the bar. Codes such as
    // SB_ENDSCROLL fall to the default and leave the position alone.
    switch (LOWORD(wparam)) {
    case SB_LINEDOWN: position += 1; break;
    case SB_LINEUP: position -= 1; break;
    case SB_PAGEDOWN: position += 10; break;
    case SB_PAGEUP: position -= 10; break;
    default: return true;
    }
    // No limits are checked above because SetScrollPos keeps the position within the bar's range.
    SetScrollPos(bar, SB_CTL, position, TRUE);
    return true;
}

TEST_F(ControlsTest, ScrollBarRepeatsAHeldArrowOrTrackPress)
{
    // Replaces the hook from SetUp. With the plain one the thumb would stay put, and a held track
    // press would have no reason to stop.
    recorderHook() = movingScrollHook;
    HWND bar = control("ScrollBar", SBS_HORZ, 10, 10, 216, 16, 9);
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 99, 10, 0, 0};
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    pump();
    // Moves the test clock and then runs the queue, so that timers which have come due are
    // delivered. Nothing here depends on real time.
    auto wait = [&](uint64_t ms) {
        nativeTestAdvanceClock(ms);
        pump();
    };
    // The right arrow: one step at once, the next after the pause, then
    // one per repeat period; none while the pointer is off the arrow.
    nativeTestMouseButton(bar, 210, 8, 0, 1, 0);
    pump();
    EXPECT_EQ(codes(), std::vector<int>({SB_LINEDOWN}));
    // One millisecond short of the first pause, so still a single step. The next millisecond
    // completes 400 and brings the second, and two periods of 50 bring the third and fourth.
    wait(399);
    EXPECT_EQ(notes().size(), 1u);
    wait(1);
    wait(50);
    wait(50);
    EXPECT_EQ(codes(), std::vector<int>({SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}));
    // x 100 is on the track, off the arrow. The 200 ms that follow would be four repeat periods,
    // yet the count has to stay at 4.
    nativeTestMouseMove(bar, 100, 8, 0);
    pump();
    wait(200);
    EXPECT_EQ(notes().size(), 4u);
    // Back on the arrow with the button still down, the repeat resumes: one period, one more step.
    nativeTestMouseMove(bar, 211, 8, 0);
    pump();
    wait(50);
    EXPECT_EQ(notes().size(), 5u);
    nativeTestMouseButton(bar, 211, 8, 0, 0, 0);
    pump();
    // Longer than the pause and several periods together, to show the release ended the repeat:
    // the sixth note is SB_ENDSCROLL and none follows.
    wait(500);
    EXPECT_EQ(codes().back(), SB_ENDSCROLL);
    EXPECT_EQ(notes().size(), 6u);
    // Five SB_LINEDOWN were reported, and the owner moved the bar by one for each.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);

    // The track right of the thumb pages until the thumb reaches the
    // pointer, then stops although the button is still held.
    notes().clear();
    // From position 5 the thumb starts at 16 + 166 * 5 / 90 = 25, left of the pointer at 120. Each
    // page adds 10, and at 55 it starts at 117 and ends past 120, so five pages bring it under the
    // pointer.
    nativeTestMouseButton(bar, 120, 8, 0, 1, 0);
    pump();
    // The first wait covers the pause and the others one repeat period each. A press that did not
    // stop would report 21 pages by the end.
    for (int i = 0; i < 20; i++) wait(i == 0 ? 400 : 50);
    nativeTestMouseButton(bar, 120, 8, 0, 0, 0);
    pump();
    std::vector<int> got = codes();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.back(), SB_ENDSCROLL);
    // The closing code is taken off the copy so that everything left can be compared with
    // SB_PAGEDOWN.
    got.pop_back();
    for (int code : got) EXPECT_EQ(code, SB_PAGEDOWN);
    EXPECT_LT(got.size(), 10u); // it stopped under the pointer
    // The thumb now covers the pointer.
    int position = GetScrollPos(bar, SB_CTL);
    // The same geometry as the bar's: 184 pixels of track and an 18 pixel thumb, which leaves 166
    // to travel over the 90 positions.
    int track = 216 - 2 * 16, thumb = track * 10 / 100;
    int thumb_at = 16 + (track - thumb) * position / 90;
    // One page moves the thumb 10 * 166 / 90 = 18 pixels. Both limits are widened by that much, so
    // stopping a page earlier or later still passes.
    EXPECT_LE(thumb_at, 120 + 10 * (track - thumb) / 90);
    EXPECT_GT(thumb_at + thumb + 10 * (track - thumb) / 90, 120);
}

struct ScrollRangeCase {
    int minimum;
    int maximum;
    UINT page;
    int asked;
    int expected_position;
    UINT expected_page;
};

TEST_F(ControlsTest, ScrollInfoClampsAtRangeExtremes)
{
    // The highest position is the maximum less page - 1, or the maximum itself when the page is 0.
    // So -100..100 with page 21 ends at 80, and -100..-10 with page 10 ends at -19.
    const ScrollRangeCase cases[] = {
        {-100, 100, 0, -500, -100, 0},
        {-100, 100, 0, 500, 100, 0},
        {-100, 100, 21, 500, 80, 21},
        {-100, -10, 10, 0, -19, 10},
        {0, 9, 50, 5, 0, 10}, // a page larger than the range is cut to it
        {INT_MIN, INT_MAX, 0, INT_MAX, INT_MAX, 0},
        {INT_MIN, INT_MAX, 0, INT_MIN, INT_MIN, 0},
        {INT_MIN, INT_MAX, 1000, INT_MAX, INT_MAX - 999, 1000},
    };
    HWND bar = control("ScrollBar", SBS_HORZ, 10, 10, 216, 16, 9);
    HWND window = parent;
    for (const ScrollRangeCase &c : cases) {
        // The same cases run on a scroll bar control and on the window's own horizontal bar, which
        // must clamp alike.
        for (int which : {SB_CTL, SB_HORZ}) {
            HWND target = which == SB_CTL ? bar : window;
            SCROLLINFO info = {
                sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, c.minimum, c.maximum, c.page, c.asked, 0};
            // The call answers the position after clamping, not the one asked for.
            EXPECT_EQ(SetScrollInfo(target, which, &info, TRUE), c.expected_position);
            // Read into a fresh structure, so a field that was not filled in would show as 0 and
            // not as the value just sent.
            SCROLLINFO back = {sizeof back, SIF_ALL, 0, 0, 0, 0, 0};
            ASSERT_TRUE(GetScrollInfo(target, which, &back));
            EXPECT_EQ(back.nMin, c.minimum);
            EXPECT_EQ(back.nMax, c.maximum);
            EXPECT_EQ(back.nPage, c.expected_page);
            EXPECT_EQ(back.nPos, c.expected_position) << c.minimum << ".." << c.maximum;
        }
    }
    // Painting a bar at the extreme range does not overflow.
    InvalidateRect(bar, nullptr, TRUE);
    pump();
}

struct TrackKeyCase {
    UINT key;
    int code;
    int position_after;
};

TEST_F(ControlsTest, TrackBarKeysMoveThenReportWithNegativeMinimum)
{
    HWND track = control(TRACKBAR_CLASSA, TBS_AUTOTICKS, 10, 10, 220, 30, 12);
    // With a minimum below zero, a position that lost its sign on the way would be noticed. FALSE
    // puts off the redraw while the range is being set.
    SendMessageA(track, TBM_SETRANGEMIN, FALSE, -50);
    SendMessageA(track, TBM_SETRANGEMAX, FALSE, 50);
    SendMessageA(track, TBM_SETPAGESIZE, 0, 30);
    SendMessageA(track, TBM_SETLINESIZE, 0, 7);
    SendMessageA(track, TBM_SETPOS, TRUE, 0);
    SetFocus(track);
    // The rows build on each other, each key starting from the position the previous one left: 0 +
    // 7 = 7, back to 0, then -30, and -60 held at -50. Reordering them changes the expected
    // values.
    const TrackKeyCase cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 7}, {VK_LEFT, TB_LINEUP, 0},    {VK_PRIOR, TB_PAGEUP, -30},
        {VK_PRIOR, TB_PAGEUP, -50}, {VK_UP, TB_LINEUP, -50},    {VK_NEXT, TB_PAGEDOWN, -20},
        {VK_END, TB_BOTTOM, 50},    {VK_DOWN, TB_LINEDOWN, 50}, {VK_HOME, TB_TOP, -50},
    };
    for (const TrackKeyCase &c : cases) {
        notes().clear();
        nativeTestKeyPress(c.key, 0);
        pump();
        // Keys that cannot move the thumb any further, such as Up at -50, still have to send both
        // notes.
        ASSERT_EQ(notes().size(), 2u) << c.key;
        EXPECT_EQ(notes()[0].message, UINT(WM_HSCROLL));
        EXPECT_EQ(notes()[0].code, c.code);
        // The noted position is already the new one, so the bar moves before it reports.
        EXPECT_EQ(notes()[0].position, c.position_after);
        EXPECT_EQ(notes()[1].code, TB_ENDTRACK);
        EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), c.position_after);
    }
}

TEST_F(ControlsTest, TrackBarKeeps32BitRangesAndDragsToBothEnds)
{
    HWND track = control(TRACKBAR_CLASSA, TBS_NOTICKS, 10, 10, 220, 30, 12);
    // These limits do not fit in 16 bits, which is why they are set one by one and not with
    // TBM_SETRANGE.
    SendMessageA(track, TBM_SETRANGEMIN, FALSE, -2000000);
    SendMessageA(track, TBM_SETRANGEMAX, TRUE, 3000000);
    SendMessageA(track, TBM_SETPOS, TRUE, 2500000);
    EXPECT_EQ(SendMessageA(track, TBM_GETRANGEMIN, 0, 0), -2000000);
    EXPECT_EQ(SendMessageA(track, TBM_GETRANGEMAX, 0, 0), 3000000);
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 2500000);
    SendMessageA(track, TBM_SETPOS, TRUE, -9000000);
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), -2000000);
    // The Win32 16-bit message still splits into signed halves.
    HWND small = control(TRACKBAR_CLASSA, 0, 10, 50, 220, 30, 13);
    // The minimum travels in the low half: WORD(-10) is 65526 and has to be read back as a signed
    // 16-bit number to give -10.
    SendMessageA(small, TBM_SETRANGE, TRUE, MAKELPARAM(WORD(-10), 10));
    EXPECT_EQ(SendMessageA(small, TBM_GETRANGEMIN, 0, 0), -10);
    EXPECT_EQ(SendMessageA(small, TBM_GETRANGEMAX, 0, 0), 10);
    pump();

    RECT thumb;
    // Asked only now that the position is final. The earlier set to -9000000 was held at the
    // minimum, so the thumb is at the left end.
    SendMessageA(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    int y = (thumb.top + thumb.bottom) / 2;
    notes().clear();
    nativeTestMouseButton(track, thumb.left + 2, y, 0, 1, 0);
    pump();
    // The bar is 220 wide, so both moves go far past an end. The drag has to stop at the maximum
    // and then at the minimum, not run beyond the range.
    nativeTestMouseMove(track, 1000, y, 0);
    pump();
    nativeTestMouseMove(track, -1000, y, 0);
    pump();
    nativeTestMouseButton(track, -1000, y, 0, 0, 0);
    pump();
    pump();
    // One TB_THUMBTRACK for each of the two moves, then the final position and the end of
    // tracking.
    ASSERT_EQ(notes().size(), 4u);
    EXPECT_EQ(notes()[0].code, TB_THUMBTRACK);
    EXPECT_EQ(notes()[1].code, TB_THUMBTRACK);
    EXPECT_EQ(notes()[2].code, TB_THUMBPOSITION);
    EXPECT_EQ(notes()[3].code, TB_ENDTRACK);
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), -2000000);

    // The rectangle is read again after the drag, since the next press must land on the thumb. The
    // height y is reused because a horizontal bar's thumb moves only sideways.
    SendMessageA(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    notes().clear();
    nativeTestMouseButton(track, thumb.left + 2, y, 0, 1, 0);
    pump();
    nativeTestMouseMove(track, 1000, y, 0);
    pump();
    nativeTestMouseButton(track, 1000, y, 0, 0, 0);
    pump();
    pump();
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 3000000);
}

TEST_F(ControlsTest, TrackBarClickOnChannelPagesTowardsThePointer)
{
    HWND track = control(TRACKBAR_CLASSA, 0, 10, 10, 220, 30, 12);
    pump(); // 0..100, page 20, position 0
    // x 200 is far right of the thumb, yet a single click moves one page, to 20, and not to the
    // pointer.
    nativeTestClick(track, 200, 12, 0);
    pump();
    EXPECT_EQ(codes(), std::vector<int>({TB_PAGEDOWN, TB_ENDTRACK}));
    EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 20);
}

TEST_F(ControlsTest, TrackBarAsksTheParentToDrawThroughCustomDraw)
{
    HWND track = control(TRACKBAR_CLASSA, TBS_AUTOTICKS, 10, 10, 220, 30, 12);
    // The first flag makes the bar ask about its ticks, channel and thumb; the second asks for a
    // last call when all is drawn.
    g_prepaint_answer = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    InvalidateRect(track, nullptr, TRUE);
    pump();
    std::vector<DWORD> expected = {CDDS_PREPAINT, CDDS_ITEMPREPAINT | (TBCD_TICS << 8),
                                   CDDS_ITEMPREPAINT | (TBCD_CHANNEL << 8),
                                   CDDS_ITEMPREPAINT | (TBCD_THUMB << 8), CDDS_POSTPAINT};
    ASSERT_GE(drawStages().size(), expected.size());
    // Only the final five stages are compared, so an earlier paint that is also in the list does
    // no harm. The size check above keeps the iterator from going before the beginning.
    std::vector<DWORD> last(drawStages().end() - long(expected.size()), drawStages().end());
    EXPECT_EQ(last, expected);

    // Skipping the default drawing leaves the pixels to the parent.
    drawStages().clear();
    g_prepaint_answer = CDRF_SKIPDEFAULT;
    InvalidateRect(track, nullptr, TRUE);
    pump();
    // After CDRF_SKIPDEFAULT neither the parts nor the end of painting are announced, so the first
    // question is the only entry.
    EXPECT_EQ(drawStages(), std::vector<DWORD>({CDDS_PREPAINT}));
}

TEST_F(ControlsTest, ProgressBarKeeps32BitRangesAndClampsEveryMove)
{
    HWND bar = control(PROGRESS_CLASSA, 0, 10, 10, 200, 16, 14);
    // The limits are full 32-bit values, the low one in WPARAM. They lie outside the 16-bit range
    // on purpose.
    SendMessageA(bar, PBM_SETRANGE32, WPARAM(-70000), 70000);
    PBRANGE range = {};
    SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, -70000);
    EXPECT_EQ(range.iHigh, 70000);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 69000, 0), 0); // previous position
    // From 69000 one step of 600 gives 69600; another would give 70200 and is held at 70000.
    SendMessageA(bar, PBM_SETSTEP, 600, 0);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 69600);
    SendMessageA(bar, PBM_STEPIT, 0, 0); // would pass the end: stops there
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 70000);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 70000);
    // 70000 - 1000000 is far below the range, so the move is held at the low limit. INT_MIN below
    // then checks the same limit for a directly set position.
    SendMessageA(bar, PBM_DELTAPOS, WPARAM(-1000000), 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), -70000);
    SendMessageA(bar, PBM_SETPOS, WPARAM(INT_MIN), 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), -70000);
    // A narrower range pulls the position in.
    SendMessageA(bar, PBM_SETRANGE32, 0, 100);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
    // 50 of 0..100 on a bar 200 wide fills up to about x 100, so the pixels sampled at 40 and 160
    // lie well clear of the edge between the two colours.
    SendMessageA(bar, PBM_SETPOS, 50, 0);
    pump();
    // Half filled: the accent colour left of the middle, the field right of it.
    COLORREF left = nativeTestGetPixel(bar, 40, 8);
    COLORREF right = nativeTestGetPixel(bar, 160, 8);
    EXPECT_NE(left, right);
}

TEST_F(ControlsTest, DarkThemeRepaintsEveryControl)
{
    // Both controls have empty text, so the pixel in the middle shows the face and not part of a
    // letter.
    HWND button = control("Button", BS_PUSHBUTTON, 10, 10, 100, 30, 1, "");
    HWND label = control("Static", 0, 10, 50, 100, 20, 2, "");
    pump();
    COLORREF light_button = nativeTestGetPixel(button, 50, 15);
    COLORREF light_label = nativeTestGetPixel(label, 50, 10);
    // Nothing is invalidated by hand here; changing the theme has to make the existing controls
    // repaint in the pump below.
    nativeSetControlTheme(1);
    EXPECT_EQ(nativeGetControlTheme(), 1);
    pump();
    COLORREF dark_button = nativeTestGetPixel(button, 50, 15);
    COLORREF dark_label = nativeTestGetPixel(label, 50, 10);
    EXPECT_NE(light_button, dark_button);
    EXPECT_NE(light_label, dark_label);
    // Dark faces are darker than light ones.
    EXPECT_LT(GetRValue(dark_label), GetRValue(light_label));
}

} // namespace

namespace {

// Runs the queue the way a dialog's loop does.
void pumpDialog(HWND dlg)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A message the dialog code has handled must not be dispatched again, or one key press
        // would act twice.
        if (IsDialogMessageA(dlg, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TEST_F(ControlsTest, DialogKeysMoveFocusAndPressTheDefaultButton)
{
    HWND first = control("Button", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 100, 20, 1, "one");
    HWND label = control("Static", 0, 10, 40, 100, 20, 2, "label"); // no tab stop
    // Made directly because control() adds WS_VISIBLE. It has a tab stop, so being hidden is the
    // only reason to pass it over.
    HWND hidden = CreateWindowExA(0, "Button", "hidden", WS_CHILD | WS_TABSTOP, 10, 60, 50, 20, parent,
                                  reinterpret_cast<HMENU>(intptr_t(3)), nullptr, nullptr);
    HWND track = control(TRACKBAR_CLASSA, WS_TABSTOP, 10, 80, 200, 30, 4);
    HWND ok = control("Button", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 120, 80, 24, 5, "OK");
    (void)label;
    (void)hidden;
    // From the first button the search passes the label and the hidden button and finds the track
    // bar. From the last it wraps to the first, and backwards from the first it wraps to the last.
    EXPECT_EQ(GetNextDlgTabItem(parent, first, FALSE), track);
    EXPECT_EQ(GetNextDlgTabItem(parent, ok, FALSE), first);
    EXPECT_EQ(GetNextDlgTabItem(parent, first, TRUE), ok);
    SetFocus(first);
    struct Step {
        UINT key;
        UINT modifiers;
        HWND focus_after;
    } steps[] = {
        {VK_TAB, 0, track},
        {VK_TAB, 0, ok},
        {VK_TAB, 0, first},
        {VK_TAB, NATIVE_TEST_SHIFT, ok},
    };
    // Each step starts from the focus the one before it left: three tabs go full circle, and Shift
    // with Tab then goes back across the start.
    for (const Step &s : steps) {
        nativeTestKeyPress(s.key, s.modifiers);
        pumpDialog(parent);
        EXPECT_EQ(GetFocus(), s.focus_after);
    }
    // Return clicks the default button wherever the focus is; Escape asks
    // the dialog to cancel.
    SetFocus(first);
    // Cleared after the focus is back on the check box, so that the two notes counted below belong
    // to Return and Escape.
    notes().clear();
    nativeTestKeyPress(VK_RETURN, 0);
    nativeTestKeyPress(VK_ESCAPE, 0);
    pumpDialog(parent);
    ASSERT_EQ(notes().size(), 2u);
    EXPECT_EQ(notes()[0].code, BN_CLICKED);
    EXPECT_EQ(notes()[1].message, UINT(WM_COMMAND));
    EXPECT_EQ(SendMessageA(first, BM_GETCHECK, 0, 0), 0); // Return did not reach the check box
}

} // namespace

namespace {

// The pixels of a control, row by row.
std::vector<COLORREF> picture(HWND hwnd, int width, int height)
{
    // Stored row by row, so the pixel at x, y is found at y * width + x; the caller has to index
    // with the same width.
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) pixels.push_back(nativeTestGetPixel(hwnd, x, y));
    return pixels;
}

int textWidth(const char *text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    // The stock font is taken out of the device context before that is released, leaving it as it
    // was found.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

} // namespace

TEST_F(ControlsTest, LabelsUnderlineTheirMnemonicAndHideTheMarker)
{
    struct Case {
        const char *name;
        const char *class_name;
        DWORD style;
    } cases[] = {
        {"push button", "Button", BS_PUSHBUTTON},
        {"check box", "Button", BS_AUTOCHECKBOX},
        {"radio button", "Button", BS_AUTORADIOBUTTON},
        {"group box", "Button", BS_GROUPBOX},
        {"static", "Static", SS_LEFT},
    };
    const int w = 120, h = 24;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // "&File" must look like "File" but for a line under the F as wide
        // as the F, in one row.
        HWND marked = control(c.class_name, c.style, 10, 10, w, h, 1, "&File");
        // Same class, style and size as the marked control, and only the text differs, so a pixel
        // that differs between the two pictures comes from the marker.
        HWND plain = control(c.class_name, c.style, 10, 50, w, h, 2, "File");
        UpdateWindow(parent);
        pump();
        std::vector<COLORREF> a = picture(marked, w, h), b = picture(plain, w, h);
        int rows_hit = 0, first_row = -1, run = 0;
        for (int y = 0; y < h; y++) {
            // Counts differing pixels in this row, wherever they are. That they form one unbroken
            // line is checked separately further down.
            int in_row = 0;
            for (int x = 0; x < w; x++) in_row += a[size_t(y * w + x)] != b[size_t(y * w + x)];
            if (in_row) {
                rows_hit++;
                first_row = y;
                run = in_row;
            }
        }
        EXPECT_EQ(rows_hit, 1);
        // The widths agree only if the control draws in the font textWidth() measures with, since
        // no font is set on these controls.
        EXPECT_EQ(run, textWidth("F"));
        // Without a differing row first_row is -1 and the indexes below would be out of bounds, so
        // the test stops here.
        ASSERT_GE(first_row, 0);
        int left = 0;
        while (left < w && a[size_t(first_row * w + left)] == b[size_t(first_row * w + left)]) left++;
        // One solid line of one colour.
        for (int x = left; x < left + run; x++)
            EXPECT_EQ(a[size_t(first_row * w + x)], a[size_t(first_row * w + left)]) << x;
        // The next case puts its controls in the same two places, so these have to be gone first.
        DestroyWindow(marked);
        DestroyWindow(plain);
    }
    // A doubled marker shows one; SS_NOPREFIX shows the text as it is.
    HWND doubled = control("Static", SS_LEFT, 10, 10, w, h, 1, "R&&D");
    HWND literal = control("Static", SS_LEFT | SS_NOPREFIX, 10, 50, w, h, 2, "R&D");
    UpdateWindow(parent);
    pump();
    EXPECT_EQ(picture(doubled, w, h), picture(literal, w, h));
    // For the eye: one of each, in the build folder.
    control("Button", BS_PUSHBUTTON, 140, 10, 90, 26, 3, "&Open...");
    control("Button", BS_AUTOCHECKBOX, 140, 40, 120, 20, 4, "Show &grid");
    control("Button", BS_GROUPBOX, 140, 70, 150, 60, 5, "&Zoom");
    UpdateWindow(parent);
    pump();
    // Saved after the pump so that the picture shows painted controls. AX_BUILD_DIR has to be a
    // string literal, as it is joined to the file name when compiling.
    EXPECT_EQ(nativeTestSaveWindowPng(parent, AX_BUILD_DIR "/native-mnemonics.png"), 1);
}
