// Windows' own scroll bars (WS_VSCROLL, WS_HSCROLL): the WM_VSCROLL and
// WM_HSCROLL codes that mouse actions on them send to the window, in order;
// where the thumb is drawn at the ends of the range and with negative
// minimums; and what the bars look like in the light and dark themes.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "native/controls/controls.h"
#include "window_test_support.h"

namespace {

// Outer size of the canvas. At plain scale the 17 pixel bars leave a client area of 183 x 133, and
// the worked numbers below build on that.
const int kWidth = 200;
const int kHeight = 150;

// The window under test, kept here because scrollHook() has no other way to tell it from the rest.
HWND g_canvas;

// Scrolls as a document window does: each request moves the position.
bool scrollHook(HWND hwnd, UINT message, WPARAM wparam, LPARAM, LRESULT *result)
{
    if (hwnd != g_canvas || (message != WM_VSCROLL && message != WM_HSCROLL)) return false;
    // The vertical and horizontal codes share their values, so one switch serves both bars.
    int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &info);
    int position = info.nPos;
    switch (LOWORD(wparam)) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position -= int(info.nPage); break;
    case SB_PAGEDOWN: position += int(info.nPage); break;
    // The message holds the position in just 16 bits, while nTrackPos gives the full value.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: break;
    }
    // The position may lie outside the range, as after a line up at 0, and is left to SetScrollPos
    // to limit. SB_ENDSCROLL changes nothing and sets the old position again.
    SetScrollPos(hwnd, bar, position, TRUE);
    *result = 0;
    return true;
}

// One scroll message, reduced to what the tests compare.
struct Sent {
    UINT message;
    int code;
    int position; // checked for SB_THUMBTRACK and SB_THUMBPOSITION only
    // The position is compared for the two thumb codes alone, since the others do not carry a
    // meaningful one. The expected lists can therefore write 0 there.
    bool operator==(const Sent &other) const
    {
        bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
        return message == other.message && code == other.code && (!thumb || position == other.position);
    }
};

// Found by googletest when a comparison fails. A vertical SB_THUMBTRACK to 45 prints as V(5,45).
void PrintTo(const Sent &s, std::ostream *out)
{
    *out << (s.message == WM_VSCROLL ? "V" : "H") << "(" << s.code << "," << s.position << ")";
}

// Lists the canvas's scroll messages in the order they arrived and leaves the log as it is. The
// cast to short keeps negative positions, so a high word of 0xFFCE reads as -50.
std::vector<Sent> sentScrolls()
{
    std::vector<Sent> out;
    for (const RecordedMessage &m : recordedOf({WM_VSCROLL, WM_HSCROLL}))
        if (m.hwnd == g_canvas) out.push_back(Sent{m.message, LOWORD(m.wparam), short(HIWORD(m.wparam))});
    return out;
}

class WindowScrollBarTest : public HeadlessTest {
protected:
    // The hook can tell the canvas apart only after g_canvas is set. Both bars get the range 0 to
    // 99 with a page of 10, which makes 90 the last position.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        InitCommonControls();
        nativeSetControlTheme(0);
        top = topLevel(10, 10, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        g_canvas = child(top, 5, 20, 20, kWidth, kHeight, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
        recorderHook() = scrollHook;
        // The client area leaves out the bars, so points on them have coordinates at or beyond
        // client.right or client.bottom.
        GetClientRect(g_canvas, &client);
        bar = GetSystemMetrics(SM_CXVSCROLL);
        setBar(SB_VERT, 0, 99, 10, 0);
        setBar(SB_HORZ, 0, 99, 10, 0);
        pump();
    }
    void TearDown() override
    {
        nativeSetControlTheme(0);
        HeadlessTest::TearDown();
    }
    void setBar(int which, int minimum, int maximum, UINT page, int position)
    {
        SCROLLINFO info = {sizeof info, SIF_ALL, minimum, maximum, page, position, 0};
        SetScrollInfo(g_canvas, which, &info, TRUE);
    }
    // Lets pending work finish and then discards the log. Call it after preparing a bar, not
    // between an action and the check of its messages.
    void pump()
    {
        nativeTestPumpUntilIdle();
        recordedMessages().clear();
    }
    // Length between the two arrows, each as long as the bar is wide: 133 - 2 * 17 = 99.
    int track() const { return client.bottom - 2 * bar; }
    // The thumb's extent [first, last] along the vertical bar, read from
    // the pixels of its middle column; {-1, -1} when none is drawn.
    std::pair<int, int> thumbSpan()
    {
        int x = client.right + bar / 2;
        // The right end of the horizontal bar's track, whose thumb stays left.
        COLORREF trough = nativeTestGetPixel(g_canvas, client.right - bar - 3, client.bottom + bar / 2);
        int first = -1, last = -1;
        // The arrows at both ends are skipped. Whatever differs from the trough counts as thumb,
        // its edges included, so the horizontal thumb must stay clear of the point where the
        // trough colour is taken.
        for (int y = bar; y < client.bottom - bar; y++)
            if (nativeTestGetPixel(g_canvas, x, y) != trough) {
                if (first < 0) first = y;
                last = y;
            }
        return {first, last};
    }

    HWND top = nullptr;
    RECT client = {};
    int bar = 0;
};

enum Action { kPress, kMove, kRelease, kWait };

// For kWait the time goes in x, and y is ignored.
struct Step {
    Action action;
    int x, y; // client coordinates of the canvas; milliseconds for kWait
};

struct MouseCase {
    const char *name;
    int start; // vertical position before the steps
    std::vector<Step> steps;
    std::vector<Sent> expected;
    int end_position; // vertical position after the steps
};

// Plays each case on the same canvas and compares the codes sent, the final position, the mouse
// capture and whether the client area saw a click.
TEST_F(WindowScrollBarTest, MouseActionsSendTheScrollCodesInOrder)
{
    int vx = client.right + bar / 2;  // middle of the vertical bar
    int hy = client.bottom + bar / 2; // middle of the horizontal bar
    int down_arrow = client.bottom - bar / 2;
    // The thumb is 99 * 10 / 100 = 9 long, which leaves 90 pixels for the 90 steps: one pixel is
    // one position. Dragging by free / 2 = 45 pixels must therefore report position 45.
    int free = track() - track() * 10 / 100; // room the thumb moves in
    // A held part repeats after 400 ms and then each 50 ms. In the held track case the pointer is
    // at y = 108; at position 80 the thumb covers 97 to 105, at 90 it covers 107 to 115 and
    // reaches it. So nine pages are sent although the waits allow for twelve.
    const std::vector<MouseCase> cases = {
        {"up arrow at the top still asks",
         0,
         {{kPress, vx, bar / 2}, {kRelease, vx, bar / 2}},
         {{WM_VSCROLL, SB_LINEUP, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         0},
        {"down arrow",
         0,
         {{kPress, vx, down_arrow}, {kRelease, vx, down_arrow}},
         {{WM_VSCROLL, SB_LINEDOWN, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         1},
        {"held down arrow repeats by timer",
         0,
         {{kPress, vx, down_arrow},
          {kWait, 399, 0},
          {kWait, 1, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kRelease, vx, down_arrow}},
         {{WM_VSCROLL, SB_LINEDOWN, 0},
          {WM_VSCROLL, SB_LINEDOWN, 0},
          {WM_VSCROLL, SB_LINEDOWN, 0},
          {WM_VSCROLL, SB_LINEDOWN, 0},
          {WM_VSCROLL, SB_ENDSCROLL, 0}},
         4},
        {"held arrow stops repeating once the pointer leaves it",
         0,
         {{kPress, vx, down_arrow},
          {kMove, vx, bar + 2},
          {kWait, 400, 0},
          {kWait, 50, 0},
          {kRelease, vx, bar + 2}},
         {{WM_VSCROLL, SB_LINEDOWN, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         1},
        {"track below the thumb",
         0,
         {{kPress, vx, down_arrow - bar}, {kRelease, vx, down_arrow - bar}},
         {{WM_VSCROLL, SB_PAGEDOWN, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         10},
        {"track above the thumb",
         90,
         {{kPress, vx, bar + 2}, {kRelease, vx, bar + 2}},
         {{WM_VSCROLL, SB_PAGEUP, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         80},
        {"held track pages until the thumb reaches the pointer",
         0,
         {{kPress, vx, down_arrow - bar},
          {kWait, 400, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kWait, 50, 0},
          {kRelease, vx, down_arrow - bar}},
         {{WM_VSCROLL, SB_PAGEDOWN, 0},
          {WM_VSCROLL, SB_PAGEDOWN, 0},
          {WM_VSCROLL, SB_PAGEDOWN, 0},
          {WM_VSCROLL, SB_PAGEDOWN, 0},
          {WM_VSCROLL, SB_PAGEDOWN, 0},
          {WM_VSCROLL, SB_PAGEDOWN, 0},
          {WM_VSCROLL, SB_PAGEDOWN, 0},
          {WM_VSCROLL, SB_PAGEDOWN, 0},
          {WM_VSCROLL, SB_PAGEDOWN, 0},
          {WM_VSCROLL, SB_ENDSCROLL, 0}},
         90},
        {"thumb drag tracks, then sets the position at release",
         0,
         {{kPress, vx, bar + 3},
          {kMove, vx, bar + 3 + free / 2},
          {kMove, vx, bar + 3 + free},
          {kRelease, vx, bar + 3 + free}},
         {{WM_VSCROLL, SB_THUMBTRACK, 45},
          {WM_VSCROLL, SB_THUMBTRACK, 90},
          {WM_VSCROLL, SB_THUMBPOSITION, 90},
          {WM_VSCROLL, SB_ENDSCROLL, 0}},
         90},
        {"thumb dragged past the end stops at the last position",
         0,
         {{kPress, vx, bar + 3}, {kMove, vx, client.bottom + 80}, {kRelease, vx, client.bottom + 80}},
         {{WM_VSCROLL, SB_THUMBTRACK, 90}, {WM_VSCROLL, SB_THUMBPOSITION, 90}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         90},
        {"thumb pressed and released without moving",
         40,
         {{kPress, vx, bar + 1 + free * 40 / 90 + 3}, {kRelease, vx, bar + 1 + free * 40 / 90 + 3}},
         {{WM_VSCROLL, SB_THUMBPOSITION, 40}, {WM_VSCROLL, SB_ENDSCROLL, 0}},
         40},
        {"horizontal right arrow",
         0,
         {{kPress, client.right - bar / 2, hy}, {kRelease, client.right - bar / 2, hy}},
         {{WM_HSCROLL, SB_LINEDOWN, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}},
         0},
        {"the corner box does nothing",
         0,
         {{kPress, client.right + 2, client.bottom + 2}, {kRelease, client.right + 2, client.bottom + 2}},
         {},
         0},
        {"the client area gets its own clicks", 0, {{kPress, 30, 30}, {kRelease, 30, 30}}, {}, 0},
    };
    for (const MouseCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Position and range are set anew for each case, so unlike the steps the cases do not
        // depend on each other.
        setBar(SB_VERT, 0, 99, 10, c.start);
        setBar(SB_HORZ, 0, 99, 10, 0);
        pump();
        for (const Step &s : c.steps) {
            if (s.action == kWait)
                nativeTestAdvanceClock(uint64_t(s.x));
            else if (s.action == kMove)
                nativeTestMouseMove(g_canvas, s.x, s.y, 0);
            else
                nativeTestMouseButton(g_canvas, s.x, s.y, 0, s.action == kPress, 0);
            // Runs after each step so that timers due by then fire before the pointer moves on.
            nativeTestPumpUntilIdle();
        }
        EXPECT_EQ(sentScrolls(), c.expected);
        EXPECT_EQ(GetScrollPos(g_canvas, SB_VERT), c.end_position);
        // Whatever the press started, the release must have given the mouse back.
        EXPECT_NE(GetCapture(), g_canvas);
        bool client_click = !recordedOf({WM_LBUTTONDOWN}).empty();
        // The one case that expects a client click is found by its name, so a change to that text
        // has to be made here too.
        EXPECT_EQ(client_click, std::string(c.name) == "the client area gets its own clicks");
        recordedMessages().clear();
    }
}

TEST_F(WindowScrollBarTest, HitTestNamesTheBars)
{
    POINT origin = {0, 0};
    ClientToScreen(g_canvas, &origin);
    // WM_NCHITTEST takes screen coordinates, so the canvas's client origin is added to each point.
    auto hit = [&](int x, int y) {
        return SendMessageA(g_canvas, WM_NCHITTEST, 0, MAKELPARAM(origin.x + x, origin.y + y));
    };
    EXPECT_EQ(hit(10, 10), HTCLIENT);
    EXPECT_EQ(hit(client.right + 1, 40), HTVSCROLL);
    EXPECT_EQ(hit(40, client.bottom + 1), HTHSCROLL);
    // The square where the two bars meet belongs to neither of them.
    EXPECT_EQ(hit(client.right + 1, client.bottom + 1), HTBORDER);
    EXPECT_EQ(hit(-30, -30), HTNOWHERE);
}

TEST_F(WindowScrollBarTest, AnEmptyRangeDisablesTheBar)
{
    // With a page of 10 on the range 0 to 9 the last position is 9 - (10 - 1) = 0, so there is
    // nowhere to scroll to.
    setBar(SB_VERT, 0, 9, 10, 0); // the page shows everything
    pump();
    EXPECT_EQ(thumbSpan().first, -1);
    // The click goes to the down arrow, which would send a line down if the bar were active.
    nativeTestClick(g_canvas, client.right + bar / 2, client.bottom - bar / 2, 0);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(sentScrolls().empty());
    // The arrows are greyed: their glyph differs from an active bar's.
    COLORREF grey = nativeTestGetPixel(g_canvas, client.right + bar / 2, bar / 2);
    setBar(SB_VERT, 0, 99, 10, 0);
    pump();
    EXPECT_NE(grey, nativeTestGetPixel(g_canvas, client.right + bar / 2, bar / 2));
}

// One setting of the vertical bar. The expected pixels are computed in the test, not stored.
struct ThumbCase {
    int minimum, maximum;
    UINT page;
    int position;
};

// Works out the thumb in 64 bits, because the span from INT_MIN to INT_MAX does not fit an int.
// The rounding down has to match the drawing to the pixel.
TEST_F(WindowScrollBarTest, ThumbSizeAndPlaceAtTheEndsOfTheRange)
{
    const ThumbCase cases[] = {
        {0, 99, 10, 0},
        {0, 99, 10, 90},
        {0, 99, 10, 45},
        {-50, 49, 10, -50},
        {-50, 49, 10, 40},
        {-50, 49, 10, -5},
        {-1000, -1, 500, -1000},
        {-1000, -1, 500, -501},
        {INT_MIN, INT_MAX, 0, INT_MIN},
        {INT_MIN, INT_MAX, 0, INT_MAX},
        {INT_MIN, INT_MAX, 0, 0},
        {0, 99, 1, 99},
    };
    for (const ThumbCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.minimum << ".." << c.maximum << " page " << c.page << " at " << c.position);
        setBar(SB_VERT, c.minimum, c.maximum, c.page, c.position);
        pump();
        // Expected from the proportions: the page's share of the track,
        // at least 8 pixels; the thumb's offset the position's share.
        int64_t span = int64_t(c.maximum) - c.minimum + 1;
        // A page of 10 in 100 gives 99 * 10 / 100 = 9 pixels. A page of 1 gives 0 and is raised to
        // 8, and a page of 0 gives a square thumb as long as the bar is wide.
        int64_t length = c.page ? std::max<int64_t>(track() * int64_t(c.page) / span, 8) : bar;
        // The last position leaves a full page in view: 99 - 9 = 90. Pages of 0 and 1 both leave
        // the maximum itself.
        int64_t last = int64_t(c.maximum) - std::max<int64_t>(int64_t(c.page) - 1, 0);
        // Position 45 of 90 lands at 17 + 90 * 45 / 90 = 62, and so does -5 in the range from -50.
        // The division needs a last position above the minimum, which each case has.
        int64_t at = bar + (track() - length) * (int64_t(c.position) - c.minimum) / (last - c.minimum);
        std::pair<int, int> seen = thumbSpan();
        EXPECT_EQ(seen.first, at);
        EXPECT_EQ(seen.second - seen.first + 1, length);
    }
}

TEST_F(WindowScrollBarTest, DrawnWithArrowsTrackThumbAndCornerInBothThemes)
{
    // Position 45 puts the thumb in the middle, so there is bare trough near the up arrow to take
    // a sample from.
    setBar(SB_VERT, 0, 99, 10, 45);
    // Half the range as page makes the horizontal thumb 149 * 50 / 100 = 74 long, from 17 to 90,
    // and leaves the right end of its track free for thumbSpan().
    setBar(SB_HORZ, 0, 99, 50, 0);
    std::vector<COLORREF> troughs;
    for (int dark = 0; dark < 2; dark++) {
        SCOPED_TRACE(dark ? "dark" : "light");
        nativeSetControlTheme(dark);
        pump();
        int x = client.right + bar / 2;
        COLORREF arrow_face = nativeTestGetPixel(g_canvas, client.right + 2, 2);
        COLORREF glyph = nativeTestGetPixel(g_canvas, x, bar / 2);
        COLORREF frame = nativeTestGetPixel(g_canvas, client.right, 0);
        COLORREF trough = nativeTestGetPixel(g_canvas, x, bar + 2);
        std::pair<int, int> thumb = thumbSpan();
        // Makes sure that the trough sample above was not taken from the thumb.
        ASSERT_GT(thumb.first, bar + 2);
        COLORREF thumb_face = nativeTestGetPixel(g_canvas, x, (thumb.first + thumb.second) / 2);
        COLORREF thumb_edge = nativeTestGetPixel(g_canvas, x, thumb.first);
        COLORREF corner = nativeTestGetPixel(g_canvas, client.right + bar / 2, client.bottom + bar / 2);
        EXPECT_NE(glyph, arrow_face);
        EXPECT_NE(frame, arrow_face);
        EXPECT_NE(thumb_face, trough);
        EXPECT_NE(thumb_edge, thumb_face);
        EXPECT_EQ(corner, arrow_face);
        // The down arrow mirrors the up arrow; the horizontal bar's arrows
        // point sideways: their glyph lies across the bar's middle row.
        EXPECT_EQ(nativeTestGetPixel(g_canvas, x, client.bottom - bar / 2), glyph);
        EXPECT_EQ(nativeTestGetPixel(g_canvas, bar / 2, client.bottom + bar / 2), glyph);
        // Horizontal thumb: half the track from the left arrow.
        int hy = client.bottom + bar / 2;
        // A quarter of the way along the track, x = 17 + 37 = 54, is inside the thumb; the point
        // checked next, x = 163, is past it.
        EXPECT_NE(nativeTestGetPixel(g_canvas, bar + (client.right - 2 * bar) / 4, hy), trough);
        EXPECT_EQ(nativeTestGetPixel(g_canvas, client.right - bar - 3, hy), trough);
        troughs.push_back(trough);
        // Saves the pictures for looking at when a folder is given; nothing is compared with them.
        if (const char *dir = getenv("AX_TEST_PNG_DIR"))
            nativeTestSaveWindowPng(
                g_canvas, (std::string(dir) + (dark ? "/wscroll-dark.png" : "/wscroll-light.png")).c_str());
    }
    // The checks in the loop compare colours within one theme, so they would also pass if the
    // theme switch had no effect.
    EXPECT_NE(troughs[0], troughs[1]);
}

} // namespace
