// Scrolling a wave window: the horizontal bar with its coefficient, the
// page commands with their steps, head and tail, the logarithmic
// frequency axis that keeps the view's width in decades, "goTail" while
// the whole file plays (the playback jumps, heard on the virtual-clock
// device), and stepping through the windows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/edit_entry.h"
#include "app/wave/engine_state.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/components.h"
#include "app/window/view/scroll.h"
#include "app/window/view/zoom.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "base/thread.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/widgets/slider.h"

namespace {

using namespace editor_harness;

constexpr int kRate = 8000;
constexpr int64_t kLong = 100000;

// A ramp that names its sample: sample i holds i / 4 - 12500.
std::string writeRamp(const std::string &name)
{
    std::vector<int16_t> samples(static_cast<size_t>(kLong));
    for (int64_t i = 0; i < kLong; i++) samples[static_cast<size_t>(i)] = static_cast<int16_t>(i / 4 - 12500);
    return writeWav16(name, kRate, 1, samples);
}

class ScrollTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    std::vector<OvWindowRec *> start(const std::vector<std::string> &files)
    {
        startEditor(files);
        menu_test::enterMainLoop();
        return menu_test::openWindows();
    }
    static void setView(OvWindowRec *window, int64_t offset, int64_t length, int64_t point)
    {
        window->offset = offset;
        window->length = length;
        window->point = point;
    }
};

using Command = void (*)(AxComponent *, void *);

TEST_F(ScrollTest, BarPagesHeadTailAndWindowSteps)
{
    // Small windows: every scroll redraws and copies each canvas, and the
    // steps here depend on the views' samples only.
    std::vector<OvWindowRec *> open = start({"-width", "200", "-height", "100", writeRamp("long.wav"),
                                             writeWav("b.wav", kRate, 1000), writeWav("c.wav", kRate, 1000)});
    ASSERT_EQ(open.size(), 3u);
    OvWindowRec *window = open[0];
    ASSERT_EQ(window->wave->total_length, kLong);

    // 100000 points: 4 points per bar unit, the bar ending at 25000.
    EXPECT_EQ(ovGetScrollCoef(window->wave), 4);
    setView(window, 4000, 1000, 4100);
    ovSetWindowValue(window);
    EXPECT_EQ(window->scroll_coef, 4);
    int value = -1, maximum = -1, page = -1;
    axGetParams(window->hscroll, "iValue", &value, "iMaximum", &maximum, "iPageSize", &page, nullptr);
    EXPECT_EQ(value, 1000);
    EXPECT_EQ(maximum, 25000);
    EXPECT_EQ(page, 250);

    struct BarCase {
        int value;
        int pause_play;
        int64_t offset, point;
    } bar_cases[] = {
        {2500, 0, 10000, 10500},               // the cursor goes to the middle of the view
        {3000, 1, 12000, 10500},               // not in pause mode
        {24990, 0, kLong - 1000, kLong - 500}, // the last full view at most
        {0, 0, 0, 500},
    };
    for (const BarCase &c : bar_cases) {
        window->pause_play = c.pause_play;
        axSetSliderValue(window->hscroll, c.value);
        ovScrollCB(window->hscroll, window);
        EXPECT_EQ(window->offset, c.offset) << c.value;
        EXPECT_EQ(window->length, 1000) << c.value;
        EXPECT_EQ(window->point, c.point) << c.value;
    }
    window->pause_play = 0;

    struct PageCase {
        int64_t offset, length;
        Command command;
        int64_t new_offset;
    } page_cases[] = {
        {1000, 6, ovForwardCB, 1001},
        {1000, 400, ovForwardCB, 1100},
        {1000, 400, ovBackwardCB, 900},
        {50, 400, ovBackwardCB, 0},
        {kLong - 450, 400, ovForwardCB, kLong - 400},
        {kLong - 400, 400, ovForwardCB, kLong - 400},
        {5000, 400, ovGoHeadCB, 0},
        {5000, 400, ovGoTailCB, kLong - 400},
    };
    for (const PageCase &c : page_cases) {
        setView(window, c.offset, c.length, c.offset);
        c.command(nullptr, window);
        EXPECT_EQ(window->offset, c.new_offset) << c.offset << " " << c.length;
        EXPECT_EQ(window->length, c.length) << c.offset << " " << c.length;
    }

    // Next and previous raise the neighbours in the ring.
    std::vector<OvWindowRec *> ring = windows();
    ASSERT_GE(ring.size(), 3u);
    OvWindowRec *next = ovGetNextWindow(window);
    OvWindowRec *prev = ovGetPrevWindow(window);
    ASSERT_NE(next, prev);
    ovNextWindowCB(nullptr, window);
    pump();
    EXPECT_EQ(GetForegroundWindow(), axGetWindowHandleWin(next->frame));
    ovPrevWindowCB(nullptr, window);
    pump();
    EXPECT_EQ(GetForegroundWindow(), axGetWindowHandleWin(prev->frame));
}

TEST_F(ScrollTest, LogarithmicFrequencyAxisKeepsTheWidthInDecades)
{
    std::vector<OvWindowRec *> open = start({writeRamp("log.wav")});
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open[0];
    // The time file stands for a spectrum: only the arithmetic of the axis
    // matters here.
    window->data_type = OV_WINDOW_FREQUENCY_DATA;
    window->log_axis = 1;
    const double end = static_cast<double>(kLong - 1);
    struct Case {
        int64_t to;
        int64_t offset, length; // -1: pulled back to the end
    } cases[] = {
        {1000, 1000, 9001},  // one decade: 100 .. 1000 -> 1000 .. 10000
        {2000, 2000, 18001}, // the same width from 2000
        {50000, -1, -1},     // pulled back: the view ends at the last point
    };
    for (const Case &c : cases) {
        setView(window, 100, 901, -1);
        ovScrollWindowTo(window, c.to, 0);
        const double width = std::log10(static_cast<double>(window->offset + window->length - 1)) -
                             std::log10(static_cast<double>(window->offset));
        EXPECT_NEAR(width, 1.0, 1e-3) << c.to;
        if (c.offset >= 0) {
            EXPECT_EQ(window->offset, c.offset) << c.to;
            EXPECT_EQ(window->length, c.length) << c.to;
        } else {
            EXPECT_EQ(static_cast<double>(window->offset + window->length - 1), end) << c.to;
        }
    }
    window->data_type = OV_WINDOW_TIME_DATA;
    window->log_axis = 0;
}

// The vertical bar moves a manual range over the data's range (the ramp
// holds -12500 .. 12499) and keeps its width, stopping at the data's
// bottom; the bar's own value gives the range back where it stands, and a
// range wider than the data's (zoomed out to full scale) stays as it is.
TEST_F(ScrollTest, VerticalBarMovesTheManualRangeKeepingItsWidth)
{
    std::vector<OvWindowRec *> open = start({"-width", "200", "-height", "100", writeRamp("vbar.wav")});
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open[0];
    OvWaveRec *wave = window->wave;
    ASSERT_DOUBLE_EQ(ovGetMinAmplitude(wave), -12500.0);
    ASSERT_DOUBLE_EQ(ovGetMaxAmplitude(wave), 12499.0);

    // Automatic: the bar moves nothing.
    axSetSliderValue(window->vscroll, 3000);
    ovScrollAmplitudeCB(window->vscroll, window);
    EXPECT_GE(window->amp_min, window->amp_max) << "still automatic";

    ovSetWindowAmpMinMax(window, wave, -1000.0, 1000.0);
    int value = -1, size = -1;
    axGetParams(window->vscroll, "iValue", &value, "iPageSize", &size, nullptr);
    EXPECT_EQ(value, 4600);
    EXPECT_EQ(size, 800);
    ovScrollAmplitudeCB(window->vscroll, window);
    EXPECT_NEAR(window->amp_min, -1000.0, 2.5) << "the bar's own value keeps the range";
    EXPECT_NEAR(window->amp_max, 1000.0, 2.5);

    const struct {
        int value;
        double min, max;
    } cases[] = {
        {0, 10499.0, 12499.0},       // the top of the data
        {5000, -2000.5, -0.5},       // the middle
        {9200, -12500.0, -10500.0},  // stops at the data's bottom
        {10000, -12500.0, -10500.0}, // past the bar's reach: still the width
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        window->amp_min = -1000.0;
        window->amp_max = 1000.0;
        axSetSliderValue(window->vscroll, c.value);
        ovScrollAmplitudeCB(window->vscroll, window);
        EXPECT_NEAR(window->amp_min, c.min, 1e-6);
        EXPECT_NEAR(window->amp_max, c.max, 1e-6);
    }

    // Zoomed out to full scale the range holds the whole data: a click on
    // the bar must not snap it to the data's range.
    window->amp_min = -2000.0;
    window->amp_max = 2000.0;
    for (int i = 0; i < 5; i++) ovZoomOutAmplitudeCB(nullptr, window);
    ASSERT_DOUBLE_EQ(window->amp_min, -32768.0);
    ASSERT_DOUBLE_EQ(window->amp_max, 32768.0);
    for (int v : {0, 5000}) {
        axSetSliderValue(window->vscroll, v);
        ovScrollAmplitudeCB(window->vscroll, window);
        EXPECT_DOUBLE_EQ(window->amp_min, -32768.0) << v;
        EXPECT_DOUBLE_EQ(window->amp_max, 32768.0) << v;
    }
}

TEST_F(ScrollTest, GoTailWhilePlayingTheWholeFileMakesPlaybackJump)
{
    std::vector<OvWindowRec *> open = start({writeRamp("play.wav")});
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open[0];
    OvWaveRec *wave = window->wave;
    strcpy(window->config->wave_state->audio_driver, "wave/virtual");
    axClearVirtualPcm();
    setView(window, 0, kLong, 10);
    window->pause_play = 0;
    // 3 seconds at 8000 Hz is under a quarter of the file.
    EXPECT_EQ(ovGetPausePlayStepTime(window, wave), 3 * kRate);

    ASSERT_EQ(ovPlayWave(wave, 0, 0, 0, 1), 1);
    ASSERT_TRUE(pumpUntil([] { return ovIsAudioRecordClaimed() == 1; }));
    ASSERT_EQ(ovIsWavePlaying(wave), 1);
    ovGoTailCB(nullptr, window);
    const int64_t jump = kLong - 3 * kRate;
    EXPECT_EQ(window->play_point, jump);
    EXPECT_EQ(window->offset, 0) << "the whole file stays shown";
    EXPECT_EQ(window->length, kLong);
    EXPECT_EQ(window->point, 10) << "the cursor stays while playing";

    // What reaches the device next comes from the jump's point on.
    const int16_t expected = static_cast<int16_t>(jump / 4 - 12500);
    int16_t first_far = 0;
    pumpUntil([&] {
        axAdvanceVirtualPcm(AX_PCM_OUTPUT, 256);
        for (int16_t v : submittedSamples())
            if (v > 0) {
                first_far = v;
                return true;
            }
        return false;
    });
    EXPECT_EQ(first_far, expected);

    ovStopProcess(wave);
    EXPECT_TRUE(waitPlayThreadDone(wave));
}

} // namespace
