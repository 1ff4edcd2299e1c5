// The overview strip worked with the pointer: paging left and right of the
// view box reaches both ends of the document, the box is dragged by its
// inside and resized by its edges, Shift moves the nearer edge and Ctrl
// centres, a narrow box has no edges, the pointer shape follows, and the
// right button scrubs on the virtual-clock device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/engine_state.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/overview_input.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "base/thread.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/testing.h"
#include "toolkit/core/primitive.h"

namespace {

using namespace editor_harness;

constexpr int kRate = 8000;
constexpr int64_t kSamples = 100000;
constexpr int kLeft = 0;
constexpr int kRight = 1;

// A ramp that names its sample: sample i holds i / 4 - 12500.
std::string writeRamp(void)
{
    std::vector<int16_t> samples(static_cast<size_t>(kSamples));
    for (int64_t i = 0; i < kSamples; i++)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(i / 4 - 12500);
    return writeWav16("ramp.wav", kRate, 1, samples);
}

// The platform's cursor names are integer resources in a cast.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
HCURSOR sizingCursor(void) { return LoadCursorA(nullptr, IDC_SIZEWE); }
HCURSOR movingCursor(void) { return LoadCursorA(nullptr, IDC_SIZEALL); }
#pragma GCC diagnostic pop

class OverviewInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startEditor({writeRamp()});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open[0];
        ASSERT_EQ(window->wave->total_length, kSamples);
        ASSERT_NE(window->overview_canvas, nullptr) << "the first drawing takes the canvas";
        EXPECT_EQ(window->overview_canvas, menu_test::find(window->frame, "overviewCanvas"));
        canvas = axGetWindowHandleWin(window->overview_canvas);
        ASSERT_NE(canvas, nullptr);
        width = window->overview_width;
        ASSERT_GE(width, 300);
        y = window->overview_draw_height / 2;
    }
    void TearDown() override { stopEditor(); }

    // The strip is linear over the whole document.
    int px(int64_t samp) const
    {
        return static_cast<int>(std::floor(static_cast<double>(samp) * width / (kSamples - 1) + 0.5));
    }
    int64_t samp(int x) const
    {
        return static_cast<int64_t>(std::floor(static_cast<double>(kSamples - 1) * x / width + 0.5));
    }
    int64_t pixelSamples(int pixels) const { return samp(pixels); }
    int64_t lastShown(void) const { return window->offset + window->length - 1; }
    void setView(int64_t offset, int64_t length)
    {
        window->offset = offset;
        window->length = length;
        ovDrawOverview(window, 1);
    }
    void press(int x, int button = kLeft, UINT modifiers = 0)
    {
        nativeTestMouseButton(canvas, x, y, button, 1, modifiers);
        pump();
    }
    void release(int x, int button = kLeft)
    {
        nativeTestMouseButton(canvas, x, y, button, 0, 0);
        pump();
    }
    void move(int x)
    {
        nativeTestMouseMove(canvas, x, y, 0);
        pump();
    }
    void click(int x, UINT modifiers = 0)
    {
        press(x, kLeft, modifiers);
        release(x);
    }
    void drag(int from, int to)
    {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
    HCURSOR shape(void) const { return AX_PRIMITIVE(window->overview_canvas)->cursor; }

    OvWindowRec *window = nullptr;
    HWND canvas = nullptr;
    int width = 0;
    int y = 0;
};

TEST_F(OverviewInputTest, PagingReachesBothEndsAndTheBoxDragsTheView)
{
    window->point = 1234;
    setView(40000, 15000);
    click(width);
    EXPECT_EQ(window->offset, 55000) << "one view width to the right";
    for (int i = 0; i < 6; i++) click(width);
    EXPECT_EQ(window->offset, kSamples - 15000) << "the last page is reached";
    EXPECT_EQ(window->length, 15000);
    click(0);
    EXPECT_EQ(window->offset, 70000);
    for (int i = 0; i < 6; i++) click(0);
    EXPECT_EQ(window->offset, 0) << "the first page is reached";
    EXPECT_EQ(window->point, 1234) << "paging leaves the cursor";

    // Dragging the box by its inside moves the view by the pixels moved.
    setView(40000, 15000);
    const int st = px(40000);
    const int inside = st + (px(54999) - st) / 2;
    drag(inside, inside + 30);
    EXPECT_NEAR(static_cast<double>(window->offset), static_cast<double>(samp(st + 30)), 1.0);
    EXPECT_EQ(window->length, 15000);
    drag(inside + 30, 0);
    EXPECT_EQ(window->offset, 0) << "dragged past the start";
    EXPECT_EQ(window->point, 1234);

    // The wheel over the strip scrolls the view by an eighth of it.
    setView(40000, 16000);
    nativeTestWheel(canvas, width / 2, y, 1, 0, 0);
    pump();
    EXPECT_EQ(std::abs(window->offset - 40000), 2000);
    EXPECT_EQ(window->length, 16000);

    // Ctrl centres the view on the press.
    setView(0, 15000);
    click(width / 2, NATIVE_TEST_CONTROL);
    EXPECT_EQ(window->offset, samp(width / 2) - 7500);
    EXPECT_EQ(window->length, 15000);
    // The centring grabbed nothing: moving afterwards changes nothing.
    press(width / 2, kLeft, NATIVE_TEST_CONTROL);
    const int64_t centred = window->offset;
    move(width / 2 + 40);
    release(width / 2 + 40);
    EXPECT_EQ(window->offset, centred);
}

TEST_F(OverviewInputTest, EdgesResizeShiftMovesTheNearerEdgeNarrowBoxHasNone)
{
    const int64_t wide = pixelSamples(200);
    setView(20000, wide);
    int st = px(window->offset), ed = px(lastShown());
    ASSERT_NEAR(ed - st, 200, 1);

    // Pointer shapes over the box.
    const HCURSOR sizing = sizingCursor();
    const HCURSOR moving = movingCursor();
    struct Shape {
        int x;
        HCURSOR cursor;
    } shapes[] = {{ed - 3, sizing},   {(st + ed) / 2, moving}, {st + 2, sizing},
                  {st - 40, nullptr}, {ed + 7, sizing},        {ed + 9, nullptr}};
    for (const Shape &s : shapes) {
        move(s.x);
        EXPECT_EQ(shape(), s.cursor) << s.x - st;
    }

    // A press 5 pixels inside the right edge and a drag move that edge.
    drag(ed - 5, ed + 40);
    EXPECT_EQ(window->offset, 20000);
    EXPECT_NEAR(static_cast<double>(lastShown()), static_cast<double>(samp(ed + 40)), 1.0);
    ed = px(lastShown());
    // And the left edge.
    const int64_t last = lastShown();
    drag(st + 3, st - 30);
    EXPECT_NEAR(static_cast<double>(window->offset), static_cast<double>(samp(st - 30)), 1.0);
    EXPECT_EQ(lastShown(), last);
    st = px(window->offset);

    // Shift: the nearer edge jumps to the press at once.
    press(ed + 50, kLeft, NATIVE_TEST_SHIFT);
    release(ed + 50);
    EXPECT_NEAR(static_cast<double>(lastShown()), static_cast<double>(samp(ed + 50)), 1.0);
    const int64_t first = window->offset;
    EXPECT_NEAR(static_cast<double>(first), static_cast<double>(samp(st)), 1.0);
    press(st - 50, kLeft, NATIVE_TEST_SHIFT);
    release(st - 50);
    EXPECT_NEAR(static_cast<double>(window->offset), static_cast<double>(samp(st - 50)), 1.0);
    EXPECT_NEAR(static_cast<double>(lastShown()), static_cast<double>(samp(ed + 50)), 1.0);

    // A box 20 pixels wide is moved, never resized, from inside.
    const int64_t narrow = pixelSamples(20);
    setView(50000, narrow);
    st = px(window->offset);
    ed = px(lastShown());
    for (int x = st + 1; x < ed; x++) {
        int stdiff = 0, eddiff = 0, thumb = 0;
        ASSERT_EQ(ovGetOverviewEdgeDiff(window, x, &stdiff, &eddiff, &thumb), 1);
        EXPECT_EQ(ovGetOverviewEdgeState(stdiff, eddiff, thumb), 2) << x - st;
    }
    move(ed - 2);
    EXPECT_EQ(shape(), moving);
    drag(ed - 2, ed + 23);
    EXPECT_EQ(window->length, narrow) << "moved, not resized";
    EXPECT_NEAR(static_cast<double>(window->offset), static_cast<double>(samp(st + 25)), 1.0);
}

TEST_F(OverviewInputTest, RightButtonScrubsFromThePressAndTheReleaseStops)
{
    strcpy(window->config->wave_state->audio_driver, "wave/virtual");
    axClearVirtualPcm();
    setView(0, kSamples);
    window->point = 10;
    const int x = width * 3 / 10;
    press(x, kRight);
    const int64_t from = samp(x);
    EXPECT_EQ(window->point, from) << "the cursor goes to the press";
    // The first sound after the device's leading silence.
    int16_t head = 0;
    pumpUntil([&] {
        for (int16_t v : submittedSamples())
            if (v != 0) {
                head = v;
                return true;
            }
        return false;
    });
    EXPECT_EQ(head, static_cast<int16_t>(from / 4 - 12500)) << "played from the press point";
    EXPECT_EQ(ovIsWavePlaying(window->wave), 1);

    // Dragging seeks while it plays: after what was queued before the drag,
    // the ramp the device gets jumps to the drag's point. (The play cursor
    // cannot show it: the drag moves it at once, but the play's next report
    // gives what the device plays, which is still what was queued before.)
    const int64_t to = samp(width * 6 / 10);
    nativeTestMouseMove(canvas, width * 6 / 10, y, 0);
    pump();
    int16_t after_jump = 0;
    ASSERT_TRUE(pumpUntil([&] {
        axAdvanceVirtualPcm(AX_PCM_OUTPUT, 256);
        const std::vector<int16_t> all = submittedSamples();
        const auto sound = std::find_if(all.begin(), all.end(), [](int16_t v) { return v != 0; });
        const auto jump =
            std::adjacent_find(sound, all.end(), [](int16_t a, int16_t b) { return b != a && b != a + 1; });
        if (jump == all.end()) return false;
        after_jump = jump[1];
        return true;
    }));
    EXPECT_EQ(after_jump, static_cast<int16_t>(to / 4 - 12500)) << "played on from the drag's point";

    release(width * 6 / 10, kRight);
    EXPECT_TRUE(waitPlayThreadDone(window->wave)) << "the release stops what the press started";
}

} // namespace

namespace {

// A scrub that cannot play says so once: the motions of the same gesture
// do not try again and stack a message box per motion report.
TEST_F(OverviewInputTest, ARefusedScrubSaysSoOnceForTheWholeGesture)
{
    strcpy(window->config->wave_state->audio_driver, "wave/virtual");
    axClearVirtualPcm();
    setView(0, kSamples);
    window->num_blocked = 1; // another window's process blocks playing
    press(width / 4, kRight);
    move(width / 3);
    move(width / 2);
    release(width / 2, kRight);
    window->num_blocked = 0;
    EXPECT_EQ(responder().boxes.size(), 1u);
    EXPECT_EQ(ovIsWavePlaying(window->wave), 0);
}

} // namespace
