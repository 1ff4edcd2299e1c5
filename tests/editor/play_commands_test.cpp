// Playing from a headless editor on the virtual-clock sound device: the
// middle button and the space key start and stop, the cursor follows the
// position the device reports, the pause-cursor toggle stops a play, Stop
// in pause mode takes the cursor back, and refusals say so.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/engine_state.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/play_commands.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/canvas_input.h"
#include "app/window/view/selection.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "base/thread.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/tool_bar.h"

namespace {

using namespace editor_harness;

constexpr int kSamples = 8000;

class PlayCommandsTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;

    void SetUp() override
    {
        axClearVirtualPcm();
        startEditor({"-width", "400", "-height", "200", writeWav("play.wav", 8000, kSamples)});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open[0];
        strcpy(window->config->wave_state->audio_driver, "wave/virtual");
        window->config->play_draw = 1;
        axRemoveCallback(window->canvas, AX_BUTTON_PRESS_CALLBACK, ovButtonMotionCB, window);
        axAddCallback(window->canvas, AX_BUTTON_PRESS_CALLBACK, ovButtonMotionCB, window);
        axRemoveCallback(window->canvas, AX_KEY_PRESS_CALLBACK, ovKeyPressCB, window);
        axAddCallback(window->canvas, AX_KEY_PRESS_CALLBACK, ovKeyPressCB, window);
    }
    void TearDown() override
    {
        stopPlaying();
        stopEditor();
    }

    bool playing(void) const { return ovIsWavePlaying(window->wave) == 1; }
    // Lets the device's clock run until done() holds.
    bool runUntil(const std::function<bool()> &done)
    {
        return pumpUntil([&] {
            axAdvanceVirtualPcm(AX_PCM_OUTPUT, 128);
            return done();
        });
    }
    void stopPlaying(void)
    {
        if (!window) return;
        OvWaveRec *wave = window->wave;
        if (playing()) ovStopProcess(wave);
        EXPECT_TRUE(waitPlayThreadDone(wave, 128));
        pump();
    }
    void middleClick(void)
    {
        HWND hwnd = axGetWindowHandleWin(window->canvas);
        nativeTestMouseButton(hwnd, 100, 50, 2, 1, 0);
        nativeTestMouseButton(hwnd, 100, 50, 2, 0, 0);
        pump();
    }
    void typeSpace(void)
    {
        SetFocus(axGetWindowHandleWin(window->canvas));
        nativeTestType(" ");
        pump();
    }
    size_t playErrors(void) const
    {
        size_t n = 0;
        for (const std::string &box : responder().boxes)
            if (box.find("Can't play this file.") != std::string::npos) n++;
        return n;
    }
};

// The middle button plays the selection and stops it; the cursor walks
// with the position heard; space plays the whole file without selection
// and stops it again.
TEST_F(PlayCommandsTest, MiddleButtonAndSpacePlayAndStopWithTheCursorFollowing)
{
    ovSelectRegion(window, -1, 1000, 5000);
    middleClick();
    ASSERT_TRUE(runUntil(
        [&] { return playing() && ovIsAudioRecordClaimed() == 1 && ovGetAudioRec()->wave == window->wave; }));
    EXPECT_EQ(window->wave->play_offset, 1000);
    EXPECT_EQ(window->wave->play_length, 4001);
    ASSERT_TRUE(runUntil([&] { return window->point > 1200; })) << window->point;
    EXPECT_LE(window->point, 5000);
    EXPECT_GE(window->play_point, 1000);
    middleClick();
    ASSERT_TRUE(runUntil([&] { return !playing(); }));
    stopPlaying();
    EXPECT_EQ(playErrors(), 0u);

    ovSelectRegion(window, -1, -1, -1);
    typeSpace();
    ASSERT_TRUE(runUntil([&] { return playing(); }));
    EXPECT_EQ(window->wave->play_offset, 0);
    EXPECT_EQ(window->wave->play_length, kSamples);
    typeSpace();
    ASSERT_TRUE(runUntil([&] { return !playing(); }));
    stopPlaying();
    EXPECT_EQ(playErrors(), 0u);
}

// Switching the pause cursor on stops a play and sets both toggles; Stop
// with nothing playing in pause mode takes the cursor to the selection.
TEST_F(PlayCommandsTest, PauseCursorStopsAPlayAndStopTakesTheCursorBack)
{
    ovPlayFileCB(nullptr, window);
    ASSERT_TRUE(runUntil([&] { return playing(); }));
    AxComponent *item = menu_test::find(window->frame, "pauseCursorMenuItem");
    ASSERT_NE(item, nullptr);
    axSetToggleState(item, 1);
    ovPauseCursorCB(item, window);
    EXPECT_EQ(window->pause_play, 1);
    ASSERT_TRUE(runUntil([&] { return !playing(); })) << "the play was stopped";
    stopPlaying();
    int state = 0;
    if (window->pause_cursor_tool_item) {
        axGetCheckToolItemState(window->pause_cursor_tool_item, &state);
        EXPECT_EQ(state, 1);
    }

    ovSelectRegion(window, -1, 2500, 4000);
    window->point = 7000;
    ovPlayStopCB(nullptr, window);
    EXPECT_EQ(window->point, 2500);
    ovSelectRegion(window, -1, -1, -1);
    window->point = 7000;
    ovPlayStopCB(nullptr, window);
    EXPECT_EQ(window->point, 0);

    // In pause mode playing starts at the cursor inside the range. The play
    // thread takes the start offset as it begins: it waits for the
    // document's lock until the offset has been looked at.
    window->point = 3000;
    ovLockMutex(window->wave);
    const int started = ovPlayRegion(window, 2000, 6000, -1);
    const int64_t start_offset = window->wave->play_start_offset;
    ovUnlockMutex(window->wave);
    ASSERT_NE(started, 0);
    EXPECT_EQ(start_offset, 1000);
    stopPlaying();
}

// A play that runs to its end gives the play commands back: Play and its
// tool are sensitive again once the device is free, without another
// command to recompute them.
TEST_F(PlayCommandsTest, PlayingToTheEndMakesPlayAvailableAgain)
{
    AxComponent *item = menu_test::find(window->frame, "playFile");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(axIsSensitive(item));
    ovPlayFileCB(nullptr, window);
    ASSERT_TRUE(runUntil([&] { return playing() && !axIsSensitive(item); })) << "greyed while playing";
    ASSERT_TRUE(waitPlayThreadDone(window->wave, 128)) << "the play reached the end";
    pump();
    EXPECT_TRUE(axIsSensitive(item)) << "Play Entire File stayed greyed after the play ended";
    EXPECT_EQ(playErrors(), 0u);
}

// Stop is answered while the play waits for the device: for room in its
// buffers, or for the end of the sound to be heard. The device's clock
// stands still from before the stop, so no buffer comes back, and yet the
// play ends and the tool bar offers Play again.
TEST_F(PlayCommandsTest, StopIsAnsweredWhileThePlayWaitsForTheDevice)
{
    AxComponent *play_tool = menu_test::find(window->frame, "playWaveTool");
    ASSERT_NE(play_tool, nullptr);
    struct Case {
        const char *waiting_for;
        int buffer_bytes; // of each of the device's 64 buffers
        int queued;       // buffers queued once the play waits
    };
    const Case cases[] = {
        // 32 frames a buffer: the file does not fit, the ring fills up.
        {"room in the device", 64, 64},
        // 512 frames a buffer: the whole file (16 buffers) after the 8
        // buffers of silence primed at the open.
        {"the end to be heard", 1024, 8 + kSamples * 2 / 1024 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.waiting_for);
        window->config->wave_state->audio_buffer_size = c.buffer_bytes;
        ovPlayFileCB(nullptr, window);
        ASSERT_TRUE(pumpUntil([&] {
            return playing() && !axIsSensitive(play_tool) && axGetVirtualPcmQueued(AX_PCM_OUTPUT) == c.queued;
        })) << axGetVirtualPcmQueued(AX_PCM_OUTPUT)
            << " buffers queued";
        const int64_t played = axGetVirtualPcmPlayedFrames();
        ovPlayStopCB(nullptr, window);
        EXPECT_TRUE(pumpUntil([&] { return axIsSensitive(play_tool) == 1; }))
            << "Play stayed greyed after Stop";
        EXPECT_EQ(axGetVirtualPcmPlayedFrames(), played);
        stopPlaying();
        EXPECT_FALSE(playing());
        EXPECT_EQ(playErrors(), 0u);
        EXPECT_TRUE(responder().boxes.empty());
    }
}

// A sound device that does not open is told as such, by name and with the
// system's cause: the file is fine. The next play, with the device back,
// plays and says nothing.
TEST_F(PlayCommandsTest, ADeviceThatDoesNotOpenIsNamedWithItsCause)
{
    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_OPEN);
    ovPlayFileCB(nullptr, window);
    ASSERT_TRUE(pumpUntil([&] { return !responder().boxes.empty(); }));
    ASSERT_TRUE(waitPlayThreadDone(window->wave, 128));
    axSetVirtualPcmFailures(0);
    ASSERT_EQ(responder().boxes.size(), 1u);
    const std::string &box = responder().boxes[0];
    EXPECT_NE(box.find("Can't open the sound device \"wave/virtual\"."), std::string::npos) << box;
    EXPECT_NE(box.find(strerror(ENODEV)), std::string::npos) << box;
    EXPECT_EQ(playErrors(), 0u) << "the file is fine";
    EXPECT_FALSE(playing());

    ovPlayFileCB(nullptr, window);
    ASSERT_TRUE(runUntil([&] { return playing(); }));
    stopPlaying();
    EXPECT_EQ(responder().boxes.size(), 1u);
}

// A frequency window, a window whose document is being processed and
// multi-order data cannot play: each refusal says "Can't play this file."
TEST_F(PlayCommandsTest, RefusalsShowTheMessage)
{
    window->data_type = OV_WINDOW_FREQUENCY_DATA;
    EXPECT_EQ(ovPlayRegionDefault(window, -1, -1), 0);
    ovPlayWaveCB(nullptr, window);
    window->data_type = OV_WINDOW_TIME_DATA;
    EXPECT_EQ(playErrors(), 2u);

    window->num_blocked = 1;
    ovPlayWindowCB(nullptr, window);
    window->num_blocked = 0;
    EXPECT_EQ(playErrors(), 3u);
    EXPECT_FALSE(playing());
}

} // namespace
