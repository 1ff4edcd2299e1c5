// The pointer, keys and wheel on the main canvas of a headless editor:
// input injected on the canvas window as a user gives it, the selection
// read back in samples and against the pixels' conversion, and the canvas
// pixels compared with a clean redraw of the same state, so that no
// inverted mark of a drag is left behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/canvas_input.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"
#include "app/window/view/zoom.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/primitive.h"

namespace {

using namespace editor_harness;

constexpr int kRate = 8000;
constexpr int kSamples = 8000;

// The callbacks the canvas set-up installs; installed here as well (once)
// so that these tests do not depend on it.
void installInput(OvWindowRec *window)
{
    struct Row {
        int type;
        AxCallbackFunc function;
    } rows[] = {
        {AX_BUTTON_PRESS_CALLBACK | AX_BUTTON_RELEASE_CALLBACK | AX_BUTTON_MOTION_CALLBACK, ovButtonMotionCB},
        {AX_POINTER_MOTION_CALLBACK, ovMoveCursorCB},
        {AX_KEY_PRESS_CALLBACK, ovKeyPressCB},
        {AX_WHEEL_CALLBACK | AX_CONTROL_WHEEL_CALLBACK, ovWheelCB},
    };
    for (const Row &row : rows) {
        axRemoveCallback(window->canvas, row.type, row.function, window);
        axAddCallback(window->canvas, row.type, row.function, window);
    }
}

// A stereo file whose channels differ, so that the picture has content.
std::string stereoFile(void)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < kSamples; i++) {
        samples.push_back(static_cast<int16_t>(8000.0 * std::sin(i * 0.05)));
        samples.push_back(static_cast<int16_t>(6000.0 * std::sin(i * 0.013)));
    }
    return writeWav16("canvas.wav", kRate, 2, samples);
}

class CanvasInputTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;

    void start(int xor_mode, const char *width = "400", const char *height = "200", int meter = 1)
    {
        startEditor({"-width", width, "-height", height, stereoFile()});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open[0];
        ASSERT_NE(window->canvas, nullptr);
        installInput(window);
        // The drawing method is fixed for a run; choose it before anything
        // is selected and redraw.
        ovGetTopLevelRec()->rubber_band_selection = xor_mode;
        // The level meter is drawn again over every refresh, a bar per
        // decibel, and has no part in the selection's marks.
        window->config->display_meter = meter;
        ovDrawWave(window);
        pump();
    }
    void TearDown() override
    {
        nativeTestKey(VK_SHIFT, 0, nullptr);
        stopEditor();
    }

    HWND canvas(void) const { return axGetWindowHandleWin(window->canvas); }
    // Waveform coordinates to the canvas's client coordinates.
    int clientX(int x) const
    {
        bool left = window->draw_vertical_keys == 1 && window->config->vertical_piano_keys_right != 1;
        return x + (left ? static_cast<int>(std::floor(window->keys_width + 0.5)) : 0);
    }
    int clientY(int y) const
    {
        bool top = window->keys_height > 0.0 && window->config->horizontal_piano_keys_top == 1;
        return y + (top ? static_cast<int>(std::floor(window->keys_height + 0.5)) : 0);
    }
    int width(void) const { return static_cast<int>(ovGetWaveformWidth(window, 1)); }
    // The middle row of a channel's band.
    int channelY(int channel) const
    {
        int low = 0, high = 0;
        OvSubAreaRec *area = window->first_sub_area;
        ovGetChannelDrawRange(channel, &low, &high, area->y_d, area->channel_height);
        return (low + high) / 2;
    }
    int boundaryY(void) const
    {
        int top = 0;
        OvSubAreaRec *area = window->first_sub_area;
        ovGetChannelDrawRange(1, &top, nullptr, area->y_d, area->channel_height);
        return top;
    }

    void press(int x, int y)
    {
        nativeTestMouseButton(canvas(), clientX(x), clientY(y), 0, 1, 0);
        pump();
    }
    void move(int x, int y)
    {
        nativeTestMouseMove(canvas(), clientX(x), clientY(y), MK_LBUTTON);
        pump();
    }
    void release(int x, int y)
    {
        nativeTestMouseButton(canvas(), clientX(x), clientY(y), 0, 0, 0);
        pump();
    }
    void drag(int x0, int y0, int x1, int y1)
    {
        press(x0, y0);
        move((x0 + x1) / 2, (y0 + y1) / 2);
        move(x1, y1);
        release(x1, y1);
    }
    void shift(bool down)
    {
        nativeTestKey(VK_SHIFT, down ? 1 : 0, nullptr);
        pump();
    }
    int64_t samp(int x) const { return ovDrawPosToSamp(window, x); }
    int selChannel(void) const { return window->wave->sel_channel; }
    void randomDrags(int rounds, unsigned seed);
    void edgeDragsWithAutoScroll(int rounds, unsigned seed);

    std::vector<COLORREF> pixels(void) const
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < window->height; y++)
            for (int x = 0; x < window->width; x++) out.push_back(nativeTestGetPixel(canvas(), x, y));
        return out;
    }
    // The canvas now and after a redraw from scratch of the same state;
    // the number of pixels that differ.
    int strayPixels(void)
    {
        std::vector<COLORREF> before = pixels();
        ovDrawWave(window);
        pump();
        std::vector<COLORREF> after = pixels();
        int differ = 0;
        for (size_t i = 0; i < before.size(); i++) differ += before[i] != after[i];
        return differ;
    }
    std::vector<COLORREF> overviewPixels(void) const
    {
        HWND hwnd = axGetWindowHandleWin(window->overview_canvas);
        std::vector<COLORREF> out;
        for (int y = 0; y < window->overview_draw_height; y++)
            for (int x = 0; x < window->overview_width; x++) out.push_back(nativeTestGetPixel(hwnd, x, y));
        return out;
    }
    // The overview strip now and after a redraw from scratch.
    int overviewStray(void)
    {
        std::vector<COLORREF> before = overviewPixels();
        ovDrawOverview(window, 1);
        pump();
        std::vector<COLORREF> after = overviewPixels();
        int differ = 0;
        for (size_t i = 0; i < before.size(); i++) differ += before[i] != after[i];
        return differ;
    }
};

// Drags in either direction, on one channel, across channels and from a
// channel boundary: the selection's ends are the pixels' samples, in
// order, on the channel the Part's rules give; a click clears it.
TEST_F(CanvasInputTest, DragSelectsThePixelsSamplesOnTheRightChannel)
{
    start(0);
    const int c0 = channelY(0), c1 = channelY(1);
    struct Case {
        const char *what;
        int x0, y0, x1, y1;
        int channel;
    } cases[] = {
        {"left to right on channel 0", 40, c0, 200, c0, 0},
        {"right to left on channel 1", 300, c1, 90, c1, 1},
        {"across channels covers all", 50, c0, 250, c1, -1},
        {"back onto the channel keeps it", 60, c1, 150, c1, 1},
        {"from the boundary covers all", 100, boundaryY(), 220, c0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ovSelectRegion(window, -1, -1, -1);
        drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(window->selecting, 0);
        EXPECT_EQ(window->sel_st, samp(std::min(c.x0, c.x1)));
        EXPECT_EQ(window->sel_ed, samp(std::max(c.x0, c.x1)));
        EXPECT_EQ(window->sel_st_d, ovSampToDrawPos(window, static_cast<double>(window->sel_st)));
        EXPECT_EQ(window->sel_ed_d, ovSampToDrawPos(window, static_cast<double>(window->sel_ed)));
        EXPECT_EQ(selChannel(), c.channel);
        EXPECT_EQ(window->wave->play_offset, window->sel_st);
        EXPECT_EQ(window->wave->play_length, window->sel_ed - window->sel_st + 1);
    }
    // Leaving the channel and coming back during one drag.
    ovSelectRegion(window, -1, -1, -1);
    press(70, c0);
    move(120, c1);
    move(180, c0);
    release(180, c0);
    EXPECT_EQ(selChannel(), 0);
    EXPECT_EQ(window->sel_st, samp(70));

    // A press and release at one place, outside the selection, clears it.
    press(350, c0);
    release(350, c0);
    EXPECT_EQ(window->sel_st, -1);
    EXPECT_EQ(window->sel_ed, -1);
    EXPECT_EQ(window->sel_st_d, -1);
}

// Shift+click moves the nearer end to the pointer; a click on an edge
// keeps the edge's exact sample; a drag from an edge moves only that end.
TEST_F(CanvasInputTest, ShiftClickExtendsAndAnEdgeIsGrabbedWithoutRequantising)
{
    start(0);
    const int c0 = channelY(0);
    // 8000 samples on about 400 pixels: samples between pixel steps.
    ovSelectRegion(window, 0, 2003, 4007);
    pump();
    ASSERT_NE(samp(window->sel_st_d), 2003) << "the fixture needs an end off the pixel grid";
    const int st_d = window->sel_st_d, ed_d = window->sel_ed_d;

    // Clicks on either edge leave the selection exactly as it was.
    for (int x : {st_d, ed_d, st_d + 3, ed_d - 2}) {
        SCOPED_TRACE(x);
        press(x, c0);
        release(x, c0);
        EXPECT_EQ(window->sel_st, 2003);
        EXPECT_EQ(window->sel_ed, 4007);
        EXPECT_EQ(selChannel(), 0);
    }
    // A drag from 5 pixels inside the end moves the end.
    drag(ed_d - 5, c0, ed_d + 40, c0);
    EXPECT_EQ(window->sel_st, 2003);
    EXPECT_EQ(window->sel_ed, samp(ed_d + 40));
    // A drag of the start beyond the end swaps the roles.
    const int end_now = window->sel_ed_d;
    const int64_t end_samp = window->sel_ed;
    drag(st_d + 2, c0, end_now + 30, c0);
    EXPECT_EQ(window->sel_st, end_samp);
    EXPECT_EQ(window->sel_ed, samp(end_now + 30));

    // Shift+click nearer the start moves the start, nearer the end the end.
    ovSelectRegion(window, -1, 3000, 5000);
    pump();
    const int mid = (window->sel_st_d + window->sel_ed_d) / 2;
    shift(true);
    press(mid - 60, c0);
    release(mid - 60, c0);
    EXPECT_EQ(window->sel_st, samp(mid - 60));
    EXPECT_EQ(window->sel_ed, 5000);
    press(window->sel_ed_d + 25, c0);
    release(window->sel_ed_d + 25, c0);
    shift(false);
    EXPECT_EQ(window->sel_st, samp(mid - 60));
    EXPECT_EQ(window->sel_ed, samp(ovSampToDrawPos(window, 5000.0) + 25));
    EXPECT_EQ(selChannel(), -1);
}

// Random drags, clicks, Shift extends and edge grabs with the pointer
// leaving the canvas above and below: in XOR mode every inverted mark is
// inverted back by its pair, so the canvas equals a clean redraw.
void CanvasInputTest::randomDrags(int rounds, unsigned seed)
{
    std::mt19937 random(seed);
    const int w = width();
    const int h = window->height;
    auto rx = [&] { return static_cast<int>(random() % static_cast<unsigned>(w + 1)); };
    auto ry = [&] { return static_cast<int>(random() % static_cast<unsigned>(h + 40)) - 20; };
    for (int i = 0; i < rounds; i++) {
        const unsigned kind = random() % 8;
        const int x0 = kind == 0 && window->sel_st_d >= 0 ? window->sel_ed_d : rx();
        const int y0 = std::clamp(ry(), 0, h - 1);
        if (kind == 1) shift(true);
        press(x0, y0);
        const int steps = static_cast<int>(random() % 4);
        for (int k = 0; k < steps; k++) move(rx(), ry());
        // Kind 2 comes back to the press position (a click after moving).
        const int x1 = kind == 2 ? x0 : rx();
        // A selection dragged out of the window extracts it into a new
        // window over this one: such drags end inside.
        const int y1 = window->drag_selection == 1 ? std::clamp(ry(), 0, h - 1) : ry();
        release(x1, y1);
        if (kind == 1) shift(false);
        ASSERT_EQ(window->selecting, 0) << "round " << i;
        if (window->sel_st >= 0) {
            ASSERT_LT(window->sel_st, window->sel_ed) << "round " << i;
        }
        if (i % 100 == 99 || i == rounds - 1) {
            ASSERT_EQ(strayPixels(), 0) << "round " << i;
        }
    }
}

// A thousand drags in XOR mode, in four runs of fixed seeds so that they
// can run side by side.
class XorRandomDragTest : public CanvasInputTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(XorRandomDragTest, LeavesNoStrayMark)
{
    start(1, "160", "100", 0);
    randomDrags(250, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seeds, XorRandomDragTest, ::testing::Values(20261215u, 1u, 2u, 3u));

TEST_F(CanvasInputTest, RandomDragsLeaveNoStrayPixelInRedrawMode)
{
    start(0, "160", "100", 0);
    randomDrags(100, 4);
}

// The overview strip carries the selection as an inverted span in XOR
// mode: drags from edges of selections that lie between pixels or beyond
// the view, across channels, and past the canvas's ends so that the view
// scrolls, leave the strip and the canvas as a clean redraw draws them.
void CanvasInputTest::edgeDragsWithAutoScroll(int rounds, unsigned seed)
{
    ASSERT_NE(window->overview_canvas, nullptr);
    std::mt19937 random(seed);
    const int w = width();
    const int h = window->height;
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < rounds; i++) {
        SCOPED_TRACE(i);
        ovZoomRegion(window, 2000, 1600);
        pump();
        // Ends off the pixel grid, so that a grabbed edge keeps a sample
        // that no pixel gives back.
        const int64_t st = 2000 + below(700) * 3 + 1;
        const int channel = below(2) ? 0 : -1;
        const int64_t ed = st + 101 + below(400);
        ovSelectRegion(window, channel, st, ed);
        pump();
        const int x0 = below(2) ? window->sel_st_d : window->sel_ed_d;
        const int y0 = below(h);
        press(x0, y0);
        const int steps = 1 + below(4);
        // About a fifth of the reports lie beyond an end of the waveform.
        for (int k = 0; k < steps; k++) {
            const int x = below(w + 40) - 20;
            move(x, below(h));
        }
        release(below(w), y0);
        ASSERT_EQ(window->selecting, 0);
        ASSERT_EQ(overviewStray(), 0);
        ASSERT_EQ(strayPixels(), 0);
    }
}

// Three runs of fixed seeds, side by side.
class EdgeDragAutoScrollTest : public CanvasInputTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(EdgeDragAutoScrollTest, LeavesNoStrayMark)
{
    start(1, "160", "100", 0);
    edgeDragsWithAutoScroll(120, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seeds, EdgeDragAutoScrollTest, ::testing::Values(7u, 9u, 11u));

// With the whole document in view the view cannot scroll: a drag past
// either end of the waveform takes the moving end to that end, however
// few motion reports the drag gave on the way.
TEST_F(CanvasInputTest, DragPastTheEndOfAWholeViewReachesTheDocumentsEnd)
{
    start(1);
    const int c0 = channelY(0);
    ovZoomRegion(window, 0, kSamples);
    pump();
    ASSERT_EQ(window->length, kSamples);
    press(width() / 2, c0);
    move(width() + 25, c0);
    release(width() + 25, c0);
    EXPECT_EQ(window->sel_st, samp(width() / 2));
    EXPECT_EQ(window->sel_ed, kSamples - 1);
    EXPECT_EQ(window->offset, 0);

    press(width() / 3, c0);
    move(-30, c0);
    release(-30, c0);
    EXPECT_EQ(window->sel_st, 0);
    EXPECT_EQ(window->sel_ed, samp(width() / 3));
    EXPECT_EQ(strayPixels(), 0);
}

// The pointer's shape over the canvas: Shift over the selection's channel
// shows the sizing shape of the nearer end, and the default comes back
// once Shift is let go and the pointer moves on, as after every other
// special shape.
TEST_F(CanvasInputTest, ShiftSizingShapeGoesWhenShiftIsReleased)
{
    start(0);
    ovSelectRegion(window, -1, 2000, 4000);
    pump();
    const int c0 = channelY(0);
    const int mid = (window->sel_st_d + window->sel_ed_d) / 2;
    auto hover = [&](int x) {
        nativeTestMouseMove(canvas(), clientX(x), clientY(c0), 0);
        pump();
        return AX_PRIMITIVE(window->canvas)->cursor;
    };
    ASSERT_EQ(hover(mid - 30), nullptr);
    shift(true);
    EXPECT_NE(hover(mid - 30), nullptr) << "Shift shows the sizing shape";
    shift(false);
    hover(mid - 20);
    EXPECT_EQ(hover(mid - 10), nullptr) << "the default shape is back";
}

// Keys and the wheel as a table of (view, selection, cursor, input) ->
// (new offset, new selection).
TEST_F(CanvasInputTest, KeysAndWheelScrollAndExtendAsTheTableSays)
{
    start(0);
    struct Case {
        const char *what;
        int64_t offset, length;
        int64_t sel_st, sel_ed, point;
        unsigned key; // a virtual key, or 0 for a wheel notch
        int shift;
        int reversed; // scroll_left_by_wheel_down
        int64_t new_offset;
        int64_t new_st, new_ed; // -2: unchanged
    } cases[] = {
        {"Left on 100 samples", 1000, 100, -1, -1, 0, VK_LEFT, 0, 0, 988, -2, -2},
        {"Left on 10 samples", 1000, 10, -1, -1, 0, VK_LEFT, 0, 0, 999, -2, -2},
        {"Right on 100 samples", 1000, 100, -1, -1, 0, VK_RIGHT, 0, 0, 1012, -2, -2},
        {"Right on 15 samples", 1000, 15, -1, -1, 0, VK_RIGHT, 0, 0, 1001, -2, -2},
        {"Right on 16 samples", 1000, 16, -1, -1, 0, VK_RIGHT, 0, 0, 1002, -2, -2},
        {"PageDown on 7 samples", 1000, 7, -1, -1, 0, VK_NEXT, 0, 0, 1001, -2, -2},
        {"PageDown on 8 samples", 1000, 8, -1, -1, 0, VK_NEXT, 0, 0, 1002, -2, -2},
        {"PageUp on 400 samples", 1000, 400, -1, -1, 0, VK_PRIOR, 0, 0, 900, -2, -2},
        {"PageUp reversed", 1000, 400, -1, -1, 0, VK_PRIOR, 0, 1, 1100, -2, -2},
        {"PageDown reversed", 1000, 400, -1, -1, 0, VK_NEXT, 0, 1, 900, -2, -2},
        {"Home", 1000, 400, -1, -1, 0, VK_HOME, 0, 0, 0, -2, -2},
        {"End", 1000, 400, -1, -1, 0, VK_END, 0, 0, kSamples - 400, -2, -2},
        {"Left at the start stays", 0, 400, -1, -1, 0, VK_LEFT, 0, 0, 0, -2, -2},
        {"Right at the end stays", kSamples - 400, 400, -1, -1, 0, VK_RIGHT, 0, 0, kSamples - 400, -2, -2},
        {"wheel towards the user on 800 samples", 1000, 800, -1, -1, 0, 0, 0, 0, 1100, -2, -2},
        {"Shift+Home selects to the start", 1000, 400, 2000, 3000, 2500, VK_HOME, 1, 0, 1000, 0, 3000},
        {"Shift+Home without selection", 1000, 400, -1, -1, 2500, VK_HOME, 1, 0, 1000, 0, 2500},
        {"Shift+End selects to the end", 1000, 400, 2000, 3000, 2500, VK_END, 1, 0, 1000, 2000, kSamples - 1},
        {"Shift+End without selection", 1000, 400, -1, -1, 2500, VK_END, 1, 0, 1000, 2500, kSamples - 1},
        {"Shift+Right moves the nearer end", 1000, 400, 2000, 3000, 2900, VK_RIGHT, 1, 0, 1000, 2000, 3050},
        {"Shift+Left moves the start", 1000, 400, 2000, 3000, 2100, VK_LEFT, 1, 0, 1000, 1950, 3000},
        {"Shift+Right without selection", 1000, 400, -1, -1, 1500, VK_RIGHT, 1, 0, 1000, 1500, 1550},
    };
    HWND hwnd = canvas();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ovZoomRegion(window, c.offset, c.length);
        pump();
        ASSERT_EQ(window->offset, c.offset);
        ASSERT_EQ(window->length, c.length);
        ovSelectRegion(window, -1, c.sel_st, c.sel_ed);
        window->point = c.point;
        window->config->scroll_left_by_wheel_down = c.reversed;
        SetFocus(hwnd);
        if (c.shift) shift(true);
        if (c.key)
            nativeTestKeyPress(c.key, 0);
        else
            nativeTestWheel(hwnd, clientX(100), clientY(50), -1, 0, 0);
        pump();
        if (c.shift) shift(false);
        EXPECT_EQ(window->offset, c.new_offset);
        EXPECT_EQ(window->length, c.length);
        EXPECT_EQ(window->sel_st, c.new_st == -2 ? c.sel_st : c.new_st);
        EXPECT_EQ(window->sel_ed, c.new_ed == -2 ? c.sel_ed : c.new_ed);
    }
    window->config->scroll_left_by_wheel_down = 0;
}

// A window opened, or raised again by the window manager after another
// one had the activation, types into its canvas at once: no click (which
// would move the cursor and clear the selection) first. A raise gives the
// focus back to the canvas that had it.
TEST_F(CanvasInputTest, AnOpenedOrRaisedWindowTypesIntoItsCanvasWithoutAClick)
{
    start(0);
    HWND frame = axGetWindowHandleWin(window->frame);
    HWND overview = axGetWindowHandleWin(window->overview_canvas);
    EXPECT_EQ(GetFocus(), canvas()) << "opened";
    struct Case {
        const char *what;
        HWND focused_before; // NULL: as opened
        HWND expected;
    };
    const Case cases[] = {
        {"as opened", nullptr, canvas()},
        {"raised after the main canvas had the focus", canvas(), canvas()},
        {"raised after the overview had the focus", overview, overview},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.focused_before) SetFocus(c.focused_before);
        HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100,
                                     nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(GetActiveWindow(), frame);
        SetActiveWindow(frame); // what the window manager's activation comes to
        EXPECT_EQ(GetFocus(), c.expected);
        ovZoomRegion(window, 1000, 400);
        pump();
        nativeTestKeyPress(VK_RIGHT, 0);
        pump();
        EXPECT_GT(window->offset, 1000) << "the key did not scroll";
        DestroyWindow(other);
        pump();
    }
}

// Delete: an active label goes alone; otherwise the selection is deleted,
// but only where the "Delete" item is not greyed.
TEST_F(CanvasInputTest, DeleteErasesOnlyTheActiveLabelAndObeysTheMenuRule)
{
    start(0);
    OvWaveRec *wave = window->wave;
    ASSERT_GE(ovAddLabel(wave, "a", 0.25, -1.0), 0);
    window->draw_label = 1;
    ovSelectRegion(window, -1, 1000, 3000);
    window->active_label = 0;
    responder().box_answers = {IDOK}; // the question before erasing
    SetFocus(canvas());
    nativeTestKeyPress(VK_DELETE, 0);
    pump();
    EXPECT_EQ(ovGetNumLabel(window->wave), 0);
    EXPECT_EQ(window->wave->total_length, kSamples) << "the samples stay";
    EXPECT_EQ(window->sel_st, 1000);

    // Greyed: the item's group level is below the item's own level.
    AxComponent *item = menu_test::find(window->frame, "deleteWave");
    ASSERT_NE(item, nullptr);
    const int level = axGetGroupCurrentLevel(item, item->component.group_id);
    axSetWindowSenseLevel(window->frame, item->component.group_id, item->component.sense_level - 1);
    ASSERT_FALSE(axIsSensitive(item));
    SetFocus(canvas()); // the question box had it
    nativeTestKeyPress(VK_DELETE, 0);
    pump();
    EXPECT_FALSE(ovIsWindowProcessing(window));
    EXPECT_EQ(window->wave->total_length, kSamples) << "a greyed Delete deletes nothing";

    axSetWindowSenseLevel(window->frame, item->component.group_id, level);
    ASSERT_TRUE(axIsSensitive(item));
    SetFocus(canvas());
    nativeTestKeyPress(VK_DELETE, 0);
    ASSERT_TRUE(pumpUntil([&] { return window->wave->total_length == kSamples - 2001; }))
        << window->wave->total_length;
}

// A region label: pressing its end drags the end; moving before its start
// swaps the times and turns the drag into a start drag.
TEST_F(CanvasInputTest, LabelEdgeDragSwapsEndAndStart)
{
    start(0);
    OvWaveRec *wave = window->wave;
    window->draw_label = 1;
    // 0.25 s .. 0.5 s: samples 2000 .. 4000.
    ASSERT_GE(ovAddLabel(wave, "r", 0.25, 0.5), 0);
    window->active_label = 0;
    window->pause_play = 1; // the press position, not the cursor, is the reference
    const int c0 = channelY(0);
    const int end_x = ovSampToDrawPos(window, 4000.0);
    const int start_x = ovSampToDrawPos(window, 2000.0);
    press(end_x, c0);
    EXPECT_EQ(window->label_drag, 2);
    move(end_x + 20, c0);
    EXPECT_DOUBLE_EQ(ovGetLabelEndTime(wave, 0), ovSampToDim(window, samp(end_x + 20)));
    move(start_x - 30, c0);
    EXPECT_EQ(window->label_drag, 1) << "the drag became a start drag";
    EXPECT_DOUBLE_EQ(ovGetLabelTime(wave, 0), ovSampToDim(window, samp(start_x - 30)));
    EXPECT_DOUBLE_EQ(ovGetLabelEndTime(wave, 0), 0.25);
    release(start_x - 30, c0);
    EXPECT_EQ(window->label_drag, 0);
    EXPECT_EQ(window->active_label, 0);
    EXPECT_EQ(window->sel_st, -1) << "a label drag selects nothing";
}

// Dragging past the right or left edge scrolls one step per motion report
// (a sixteenth of the view, one sample below 32); the selection's moving
// end moves with the view. The Ctrl wheel zooms about the view's centre.
TEST_F(CanvasInputTest, AutoScrollStepsPerReportAndCtrlWheelZoomsAboutTheCentre)
{
    start(0);
    const int c0 = channelY(0);
    struct Case {
        int64_t length, step;
    } cases[] = {{20, 1}, {3200, 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        ovSelectRegion(window, -1, -1, -1);
        ASSERT_TRUE(ovZoomRegion(window, 2000, c.length) || window->offset == 2000);
        pump();
        press(width() / 2, c0);
        const int64_t pressed = window->sel_st;
        move(width() + 15, c0);
        EXPECT_EQ(window->offset, 2000 + c.step);
        move(width() + 30, c0);
        EXPECT_EQ(window->offset, 2000 + 2 * c.step);
        move(-10, c0);
        EXPECT_EQ(window->offset, 2000 + c.step);
        release(-10, c0);
        EXPECT_EQ(window->length, c.length);
        EXPECT_EQ(window->selecting, 0);
        // The moving end keeps its pixel while the view moves under it:
        // two steps right and one back.
        EXPECT_EQ(window->sel_st, pressed);
        EXPECT_EQ(window->sel_ed, pressed + c.step);
    }

    ovZoomRegion(window, 0, kSamples);
    pump();
    nativeTestWheel(canvas(), clientX(20), clientY(c0), 1, 0, MK_CONTROL);
    pump();
    EXPECT_LT(window->length, kSamples);
    EXPECT_NEAR(static_cast<double>(window->offset) + window->length / 2.0, kSamples / 2.0, 2.0)
        << "about the centre, not the pointer";
}

} // namespace
