// Sliders: defaults, value mapping through the native controls at range
// extremes and with negative minimums, and user input by keyboard and
// mouse with the value-changed callbacks it causes.
#include <climits>
#include <cstring>

#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/win/slider_win.h"
#include "toolkit_test_support.h"

namespace {

// Counts callback calls since SetUp. Only sliders created with countChange as "FCallbackFunc" add
// to it, so a test must pass that parameter before it can rely on this number.
int g_changes;
// Holds the value seen by the latest callback. SetUp sets it to INT_MIN, which stands for "no
// callback yet".
int g_last_value;

// Reads the value back from the slider inside the callback, so a test on g_last_value also proves
// that the new value was stored before the callback ran.
void countChange(AxComponent *component, void *)
{
    g_changes++;
    axGetSliderValue(component, &g_last_value);
}

// Gives each test a shown frame to hold its sliders, with cleared callback records. The helpers
// pump messages until idle, since painting and input take effect only once their messages are
// handled.
class SliderTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_changes = 0;
        g_last_value = INT_MIN;
        frame = axCreateFrame("sliders", "iWidth", 400, "iHeight", 300, nullptr);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use frame without checking it.
        ASSERT_TRUE(frame);
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
    }
    // Creates a slider wired to countChange. The null pointer must stay last, as it ends the name
    // and value list. The result is returned unchecked.
    AxComponent *trackBar(int minimum, int maximum, int value, int reversed = 0)
    {
        AxComponent *t =
            axCreateTrackBar(frame, "track", "iMinimum", minimum, "iMaximum", maximum, "iValue", value,
                             "bReversed", reversed, "iWidth", 240, "FCallbackFunc", countChange, nullptr);
        nativeTestPumpUntilIdle();
        return t;
    }
    void key(AxComponent *slider, UINT virtual_key)
    {
        // The key press names no window, so the slider must have the focus before it is sent.
        SetFocus(axGetWindowHandleWin(slider));
        nativeTestKeyPress(virtual_key, 0);
        nativeTestPumpUntilIdle();
    }
    int value(AxComponent *slider)
    {
        // If reading fails, the expectation is recorded but the test goes on, and the caller gets
        // INT_MIN instead of an uninitialised number.
        int v = INT_MIN;
        EXPECT_TRUE(axGetSliderValue(slider, &v));
        return v;
    }
    AxComponent *frame = nullptr;
};

TEST_F(SliderTest, KindsStartWithTheirOwnDefaults)
{
    AxComponent *bar = axCreateScrollBar(frame, "bar", nullptr);
    AxComponent *track = axCreateTrackBar(frame, "track", nullptr);
    ASSERT_TRUE(bar && track);
    EXPECT_EQ(AX_SLIDER(bar)->page_increment, 100);
    EXPECT_EQ(bar->component.spacing_on, 0);
    EXPECT_EQ(AX_SLIDER(track)->page_increment, 10);
    EXPECT_EQ(track->component.spacing_on, 1);
    EXPECT_TRUE(axIsSlider(bar) && axIsSlider(track));
    EXPECT_FALSE(axIsTrackBar(bar));
    EXPECT_TRUE(axIsTrackBar(track));
    char name[32] = "";
    GetClassNameA(axGetWindowHandleWin(bar), name, int(sizeof name));
    EXPECT_STREQ(name, "ScrollBar");
    GetClassNameA(axGetWindowHandleWin(track), name, int(sizeof name));
    EXPECT_STREQ(name, "msctls_trackbar32");
    EXPECT_EQ(axGetDefaultScrollBarWidth(), 15);
    // A frame is not a slider, so the getter must refuse it; the null output pointer is passed
    // only on this refusing path.
    EXPECT_FALSE(axGetSliderValue(frame, nullptr));
}

// Dark pixels (the text colour, smoothed) in the band below the thumb and
// the ticks, where a track bar that shows its value writes it.
int valueTextPixels(AxComponent *track)
{
    HWND hwnd = axGetWindowHandleWin(track);
    RECT client{};
    GetClientRect(hwnd, &client);
    int count = 0;
    for (int y = 27; y < client.bottom; y++)
        for (int x = 0; x < client.right; x++) {
            COLORREF c = nativeTestGetPixel(hwnd, x, y);
            // A pixel counts when its three channels add up to less than 384, an average below
            // 128. Grey 100 gives 300 and counts, while grey 192 gives 576 and does not, so light
            // backgrounds drop out.
            count += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128 ? 1 : 0;
        }
    return count;
}

// The value stays beside the bar through the control's own repaints, and
// follows the value; without "bShowValue" no number is written.
TEST_F(SliderTest, ATrackBarThatShowsItsValueKeepsItThroughRepaints)
{
    AxComponent *plain = axCreateTrackBar(frame, "plain", "iMinimum", 0, "iMaximum", 300, "iValue", 100,
                                          "iWidth", 240, nullptr);
    ASSERT_TRUE(plain);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(valueTextPixels(plain), 0);
    axDestroyComponent(plain, 0);
    AxComponent *shown = axCreateTrackBar(frame, "shown", "iMinimum", 0, "iMaximum", 300, "iValue", 100,
                                          "bShowValue", 1, "iWidth", 240, nullptr);
    ASSERT_TRUE(shown);
    nativeTestPumpUntilIdle();
    EXPECT_GT(valueTextPixels(shown), 20);
    // TRUE asks for the background to be erased as well, so text painted only once would be gone
    // after this repaint.
    InvalidateRect(axGetWindowHandleWin(shown), nullptr, TRUE);
    nativeTestPumpUntilIdle();
    // Measured again after the forced repaint, so that it is both the check for that repaint and
    // the baseline for the shorter text below.
    const int at_100 = valueTextPixels(shown);
    EXPECT_GT(at_100, 20);
    axSetSliderValue(shown, 1);
    nativeTestPumpUntilIdle();
    const int at_1 = valueTextPixels(shown);
    EXPECT_GT(at_1, 0);
    EXPECT_LT(at_1, at_100) << "one digit instead of three";
    nativeTestSaveWindowPng(axGetWindowHandleWin(frame), AX_BUILD_DIR "/track_bar_value.png");
}

// The value text of a track bar: its format by decimal places and its
// place (right of centre for a vertical bar, under the middle for a
// horizontal one), compared pixel for pixel with the text written there.
TEST_F(SliderTest, TrackBarValueTextHasItsFormatAndPlace)
{
    struct Case {
        int orientation, decimals, value;
        // The leading spaces are part of the expected result. The text is padded to six characters
        // without decimals and to seven with them, so 1234 with two places is "12.34" after two
        // spaces. The spaces widen the measured text and thus shift where it starts.
        const char *text;
    } cases[] = {
        {0, 0, 30, "    30"},    {0, 2, 1234, "  12.34"}, {1, 1, -5, "   -0.5"},
        {1, 0, -1234, " -1234"}, {0, 3, 7, "  0.007"},
    };
    HFONT font = axGetTopLevel()->arch.gui_font;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        AxComponent *t = axCreateTrackBar(frame, "valued", "iMinimum", -10000, "iMaximum", 10000, "iValue",
                                          c.value, "iDecimalPoints", c.decimals, "eOrientation",
                                          c.orientation, "iWidth", 200, "iHeight", 60, nullptr);
        ASSERT_TRUE(t);
        int w = 0, h = 0;
        // The text is placed from the size the toolkit reports, not from the size asked for above,
        // so the expected drawing must use the same numbers.
        axGetSize(t, &w, &h);
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        HDC screen = GetDC(nullptr);
        HDC drawn = CreateCompatibleDC(screen), expected = CreateCompatibleDC(screen);
        // The bitmaps are made from the screen's context because a new memory context holds a
        // one-pixel monochrome bitmap, and a bitmap compatible with that would lose the colours
        // being compared.
        HBITMAP drawn_bits = CreateCompatibleBitmap(screen, w, h),
                expected_bits = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        // The previous bitmaps are kept so they can be selected back before the clean-up; a bitmap
        // should not be deleted while a context still holds it.
        HGDIOBJ old_drawn = SelectObject(drawn, drawn_bits),
                old_expected = SelectObject(expected, expected_bits);
        RECT all = {0, 0, w, h};
        // New bitmaps have undefined contents. Both get the same white ground, so any pixel that
        // differs later comes from the text or its background box.
        for (HDC dc : {drawn, expected}) FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        EXPECT_EQ(axDrawTrackBarValueWin(t, drawn), 1);

        HGDIOBJ old_font = SelectObject(expected, font);
        SIZE size = {};
        int length = int(strlen(c.text));
        GetTextExtentPoint32A(expected, c.text, length, &size);
        // A vertical bar's text ends 2 pixels from the right edge. A horizontal bar's text is
        // centred, then moved 5 to the left: with a width of 200 and text 36 wide it starts at 100
        // - 18 - 5 = 77.
        int x = c.orientation ? w - size.cx - 2 : w / 2 - size.cx / 2 - 5;
        int y = c.orientation ? h / 2 - size.cy / 2 : h - size.cy - 3;
        // With an opaque background the whole text box is filled in the button colour, so the
        // comparison covers the extent of the box as well as the letters.
        SetBkMode(expected, OPAQUE);
        SetBkColor(expected, GetSysColor(COLOR_BTNFACE));
        SetTextColor(expected, GetSysColor(COLOR_BTNTEXT));
        TextOutA(expected, x, y, c.text, length);
        // The font belongs to the toolkit's top level, so it is only deselected here and not
        // deleted.
        SelectObject(expected, old_font);

        int differing = 0;
        for (int py = 0; py < h; py++)
            for (int px = 0; px < w; px++) differing += GetPixel(drawn, px, py) != GetPixel(expected, px, py);
        EXPECT_EQ(differing, 0);
        SelectObject(drawn, old_drawn);
        SelectObject(expected, old_expected);
        DeleteObject(drawn_bits);
        DeleteObject(expected_bits);
        DeleteDC(drawn);
        DeleteDC(expected);
        axDestroyComponent(t, 0);
    }
}

// Each row fits the larger magnitude divided by 32768 and rounded up: 32768 gives 1, 32769 gives
// 2, and 100000 gives 3.05, so 4. This keeps the divided range within 16 signed bits. The INT_MIN
// rows matter because its magnitude does not fit in an int.
TEST_F(SliderTest, DivisorComesFromTheLargerMagnitudeOfTheRange)
{
    struct Case {
        int minimum, maximum, divisor;
    } cases[] = {
        {0, 32767, 1},       {0, 32768, 1},    {0, 32769, 2},       {-32768, 0, 1},
        {-100000, 10, 4},    {-10, 100000, 4}, {INT_MIN, 0, 65536}, {INT_MIN, INT_MAX, 65536},
        {0, INT_MAX, 65536},
    };
    for (const Case &c : cases)
        EXPECT_EQ(axGetScrollRangeDivisorWin(c.minimum, c.maximum), c.divisor)
            << c.minimum << ".." << c.maximum;
    EXPECT_EQ(axGetScrollDivisorWin(32767), 1);
    EXPECT_EQ(axGetScrollDivisorWin(65537), 3);
}

TEST_F(SliderTest, ReversedTrackBarMovesAgainstTheControl)
{
    AxComponent *track = trackBar(0, 100, 30, 1);
    HWND hwnd = axGetWindowHandleWin(track);
    // A reversed bar mirrors the value within its range: 0 + 100 - 30 = 70.
    EXPECT_EQ(SendMessageA(hwnd, TBM_GETPOS, 0, 0), 70);
    // The native position goes up by 10, from 70 to 80, so the mirrored value drops from 30 to 20.
    key(track, VK_RIGHT); // line down
    EXPECT_EQ(value(track), 20);
    EXPECT_EQ(SendMessageA(hwnd, TBM_GETPOS, 0, 0), 80);
    // The control goes to its own minimum, 0, which mirrors to the maximum of the range.
    key(track, VK_HOME); // top
    EXPECT_EQ(value(track), 100);
    EXPECT_EQ(g_changes, 2);
    EXPECT_EQ(g_last_value, 100);
}

struct TrackKeyCase {
    UINT key;
    int value_after;
};

TEST_F(SliderTest, TrackBarKeysWithANegativeMinimumAndALargeRange)
{
    AxComponent *track = trackBar(-100000, 100000, 0);
    axSetParams(track, "iIncrement", 1000, "iPageIncrement", 40000, nullptr);
    HWND hwnd = axGetWindowHandleWin(track);
    // The magnitude 100000 gives divisor 4, so the control works with 100000 / 4 = 25000 on either
    // side of zero.
    EXPECT_EQ(SendMessageA(hwnd, TBM_GETRANGEMIN, 0, 0), -25000);
    EXPECT_EQ(SendMessageA(hwnd, TBM_GETRANGEMAX, 0, 0), 25000);
    // The rows build on each other, so their order matters. The third page up would reach -121000
    // and stops at -100000. Each value is a multiple of 4, so the native position can be compared
    // by exact division.
    const TrackKeyCase cases[] = {
        {VK_LEFT, -1000},   {VK_PRIOR, -41000}, {VK_PRIOR, -81000}, {VK_PRIOR, -100000},
        {VK_RIGHT, -99000}, {VK_END, 100000},   {VK_NEXT, 100000},  {VK_HOME, -100000},
    };
    for (const TrackKeyCase &c : cases) {
        key(track, c.key);
        EXPECT_EQ(value(track), c.value_after) << c.key;
        EXPECT_EQ(SendMessageA(hwnd, TBM_GETPOS, 0, 0), c.value_after / 4);
    }
    // One call per request; the end of each key's tracking calls nobody.
    EXPECT_EQ(g_changes, 8);
}

TEST_F(SliderTest, TrackBarDragReportsOnReleaseUnlessTracking)
{
    AxComponent *track = trackBar(-500, 500, 0);
    HWND hwnd = axGetWindowHandleWin(track);
    RECT thumb;
    SendMessageA(hwnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    int y = (thumb.top + thumb.bottom) / 2;
    // Pressing 2 pixels inside the thumb's left edge grabs the thumb; a press on the channel
    // beside it would page instead. The fifth argument is 1 for press and 0 for release.
    nativeTestMouseButton(hwnd, thumb.left + 2, y, 0, 1, 0);
    nativeTestPumpUntilIdle();
    // The target lies far outside the window, so the thumb goes to its end whatever the exact
    // pixel width of the channel.
    nativeTestMouseMove(hwnd, -300, y, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(value(track), 0); // not while tracking
    nativeTestMouseButton(hwnd, -300, y, 0, 0, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(value(track), -500);
    EXPECT_EQ(g_changes, 1);

    axSetParams(track, "bTrackCallbackOn", 1, nullptr);
    // The first drag left the thumb at the left end, so its rectangle must be read again before it
    // can be grabbed.
    SendMessageA(hwnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    nativeTestMouseButton(hwnd, thumb.left + 2, y, 0, 1, 0);
    nativeTestPumpUntilIdle();
    nativeTestMouseMove(hwnd, 1000, y, 0);
    nativeTestPumpUntilIdle();
    // With tracking on, the value is already at the end while the button is still down.
    EXPECT_EQ(value(track), 500);
    nativeTestMouseButton(hwnd, 1000, y, 0, 0, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_changes, 2); // the release at the same place changes nothing
}

struct DragEndCase {
    int minimum, maximum, reversed;
    // For a reversed bar the left end is the maximum, so the two values swap places.
    int at_left, at_right; // the values with the thumb at either end
};

// With a divisor above 1 the native ends are the range ends divided and cut
// toward zero; the thumb at an end must still give the end of the range.
TEST_F(SliderTest, TrackBarThumbAtEitherEndGivesTheRangeEnd)
{
    // With 0..100001 the divisor is 4 and the native end is 25000, which multiplies back to
    // 100000, one short of the real end. With 100003 the gap is 3. The range of -500..500 has
    // divisor 1 and no gap, as a comparison.
    const DragEndCase cases[] = {
        {0, 100001, 0, 0, 100001},
        {-100001, 5, 1, 5, -100001},
        {-100003, 100003, 0, -100003, 100003},
        {-500, 500, 0, -500, 500},
    };
    for (const DragEndCase &c : cases) {
        AxComponent *track = trackBar(c.minimum, c.maximum, (c.minimum + c.maximum) / 2, c.reversed);
        HWND hwnd = axGetWindowHandleWin(track);
        // The thumb starts in the middle, goes left, then crosses to the right, so the second drag
        // begins from an end.
        for (int x : {-300, 1000}) {
            RECT thumb;
            SendMessageA(hwnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
            int y = (thumb.top + thumb.bottom) / 2;
            nativeTestMouseButton(hwnd, thumb.left + 2, y, 0, 1, 0);
            nativeTestPumpUntilIdle();
            nativeTestMouseMove(hwnd, x, y, 0);
            nativeTestPumpUntilIdle();
            nativeTestMouseButton(hwnd, x, y, 0, 0, 0);
            nativeTestPumpUntilIdle();
            EXPECT_EQ(value(track), x < 0 ? c.at_left : c.at_right) << c.minimum << ".." << c.maximum;
        }
        axDeleteComponent(track);
    }
}

TEST_F(SliderTest, ScrollBarThumbAtEitherEndGivesTheRangeEnd)
{
    // A scroll bar's highest value is its maximum less its page size, here 100003 - 2 = 100001,
    // which is why the right end below is not 100003.
    AxComponent *bar = axCreateScrollBar(frame, "bar", "iMinimum", -100003, "iMaximum", 100003, "iPageSize",
                                         2, "iWidth", 240, "FCallbackFunc", countChange, nullptr);
    ASSERT_TRUE(bar);
    nativeTestPumpUntilIdle();
    HWND hwnd = axGetWindowHandleWin(bar);
    ASSERT_EQ(AX_SLIDER(bar)->divisor, 4);
    axSetSliderValue(bar, -100003);
    // The thumb starts beside the left arrow; drag it to each end.
    int from = 20;
    // The right end comes first because the thumb starts at the left, the other way round from the
    // track bar test.
    for (int x : {1000, -300}) {
        SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_CTL, &info);
        nativeTestMouseButton(hwnd, from, 7, 0, 1, 0);
        nativeTestPumpUntilIdle();
        nativeTestMouseMove(hwnd, x, 7, 0);
        nativeTestPumpUntilIdle();
        nativeTestMouseButton(hwnd, x, 7, 0, 0, 0);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(value(bar), x < 0 ? -100003 : 100001) << x;
        // After the first drag the thumb rests beside the right arrow, so the next grab point
        // mirrors the first one across the 240 pixel width.
        from = 240 - 20;
    }
    EXPECT_EQ(g_changes, 2);
}

TEST_F(SliderTest, SetValueIsLimitedByTheNativeSide)
{
    AxComponent *track = trackBar(-50, 50, 0);
    // A value beyond the range still counts as success; it is limited to the nearest end rather
    // than refused.
    EXPECT_TRUE(axSetSliderValue(track, 80));
    EXPECT_EQ(value(track), 50);
    EXPECT_TRUE(axSetSliderValue(track, INT_MIN));
    EXPECT_EQ(value(track), -50);
    AxComponent *bar =
        axCreateScrollBar(frame, "bar", "iMinimum", -50, "iMaximum", 50, "iPageSize", 10, nullptr);
    EXPECT_TRUE(axSetSliderValue(bar, 80));
    // The page takes up the last part of the range, so the limit is 50 - 10 = 40, while the lower
    // limit stays at the minimum.
    EXPECT_EQ(value(bar), 40);
    EXPECT_TRUE(axSetSliderValue(bar, -80));
    EXPECT_EQ(value(bar), -50);
    EXPECT_EQ(g_changes, 0); // setting from the program calls no callback
    EXPECT_FALSE(axSetSliderValue(frame, 1));
}

TEST_F(SliderTest, ScrollBarRequestsChangeTheValueAndTheBar)
{
    AxComponent *bar =
        axCreateScrollBar(frame, "bar", "iMinimum", -1000, "iMaximum", 1000, "iPageSize", 100, "iIncrement",
                          30, "iPageIncrement", 300, "FCallbackFunc", countChange, nullptr);
    nativeTestPumpUntilIdle();
    HWND hwnd = axGetWindowHandleWin(bar);
    struct Case {
        UINT key;
        int value_after;
    } cases[] = {
        {VK_RIGHT, 30}, {VK_NEXT, 330}, {VK_LEFT, 300}, {VK_PRIOR, 0}, {VK_PRIOR, -300},
    };
    for (const Case &c : cases) {
        key(bar, c.key);
        EXPECT_EQ(value(bar), c.value_after) << c.key;
        EXPECT_EQ(GetScrollPos(hwnd, SB_CTL), c.value_after);
    }
    // A line request past the end is limited by the bar.
    axSetSliderValue(bar, 890);
    key(bar, VK_RIGHT);
    // 890 + 30 would be 920, but the last value is 1000 - 100 = 900.
    EXPECT_EQ(value(bar), 900);
}

TEST_F(SliderTest, RealValuesRoundHalfUpAndStayInRange)
{
    struct Case {
        double real;
        int decimal_points;
        int value;
    } cases[] = {
        {12.345, 2, 1235},  {-1.25, 1, -12},     {3.5, 0, 4},         {0.004, 2, 0},
        {1e12, 0, INT_MAX}, {-1e12, 0, INT_MIN}, {1e300, 3, INT_MAX}, {-0.5, 0, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(axRealToSliderValue(c.real, c.decimal_points), c.value) << c.real;
    EXPECT_DOUBLE_EQ(axSliderValueToReal(1234, 2), 12.34);
    // A real value far above the range puts a track bar at its maximum.
    AxComponent *track = trackBar(-1000, 1000, 0);
    axSetParams(track, "iDecimalPoints", 1, nullptr);
    EXPECT_TRUE(axSetSliderRealValue(track, 1e12));
    EXPECT_EQ(value(track), 1000);
    EXPECT_DOUBLE_EQ(axGetSliderRealValue(track), 100.0);
    // One decimal place scales -33.33 to -333.3, which rounds to -333.
    EXPECT_TRUE(axSetSliderRealValue(track, -33.33));
    EXPECT_EQ(value(track), -333);
}

TEST_F(SliderTest, ScrollArithmeticTable)
{
    struct Case {
        int value;
        int code;
        int thumb;
        double factor;
        int track;
        int result;
        // The result is 0 when the value changed and 1 when it did not. Thumb positions are
        // multiplied by the divisor 3, so 7 gives 21, and a thumb track counts only with track
        // set. Steps are multiplied by the factor, and a half rounds to a larger step: 5 * 1.5 =
        // 7.5 moves 10 to 18, and 50 * 0.25 = 12.5 moves it to -3.
        int value_after;
    } cases[] = {
        {10, SB_LINEUP, 0, 1.0, 0, 0, 5},         {10, SB_LINEDOWN, 0, 1.0, 0, 0, 15},
        {10, SB_PAGEUP, 0, 1.0, 0, 0, -40},       {10, SB_PAGEDOWN, 0, 1.0, 0, 0, 60},
        {10, SB_LINEDOWN, 0, 1.5, 0, 0, 18},      {10, SB_PAGEUP, 0, 0.25, 0, 0, -3},
        {10, SB_THUMBTRACK, 7, 1.0, 0, 1, 10},    {10, SB_THUMBTRACK, 7, 1.0, 1, 0, 21},
        {21, SB_THUMBPOSITION, 7, 1.0, 0, 1, 21}, {10, SB_THUMBPOSITION, -7, 1.0, 0, 0, -21},
        {10, SB_ENDSCROLL, 0, 1.0, 0, 1, 10},     {10, SB_TOP, 0, 1.0, 0, 1, 10},
    };
    for (const Case &c : cases) {
        int v = c.value;
        // The thumb travels in the upper 16 bits, where -7 becomes 65529. It must be read back as
        // a signed number to give -21.
        WPARAM wparam = MAKEWPARAM(WORD(c.code), WORD(c.thumb));
        EXPECT_EQ(axUpdateScrollValueWin(&v, WM_HSCROLL, wparam, -100, 100, 10, 5, 50, c.factor, 3, c.track),
                  c.result)
            << c.code;
        EXPECT_EQ(v, c.value_after) << c.code;
    }
    SCROLLINFO info;
    int v = 500;
    ASSERT_TRUE(axMakeScrollInfoWin(&info, &v, -100, 100, 10, 2));
    // The caller's value is corrected in place to 100 - 10 = 90, and the native position is that
    // value divided by 2.
    EXPECT_EQ(v, 90);
    EXPECT_EQ(info.nPos, 45);
    // The mask names neither range nor page, so this structure changes only the position and
    // leaves those two as the bar has them.
    EXPECT_EQ(info.fMask, SIF_POS | SIF_DISABLENOSCROLL);
}

} // namespace
