// The sub-areas of a wave window: the band list and how the canvas height
// is shared among the visible bands.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/sub_area.h"
#include "base/debug.h"

namespace {

// The message callback is a plain function without a context argument, so the text it receives is
// gathered in a global. It only appends, so a test must clear the string before it starts
// listening.
std::string g_debug_lines;
void keepDebugLine(const char *text) { g_debug_lines += text; }

// Every test builds its own window with makeWindow from the shared config, so config values have
// to be set before that call. The wave records are members of the fixture and are lent to the
// window by pointer; TearDown frees the window while they still exist.
class SubAreaTest : public ::testing::Test {
protected:
    OvWaveStateRec state{};
    OvConfigRec config{};
    OvWindowRec *window = nullptr;
    // Stand-ins for documents: only the channel count is read here.
    OvWaveRec mono{}, stereo{}, six{}, eight{}, specgram{};

    void SetUp() override
    {
        // The state is initialised first because the config is then set up with a pointer to it.
        ovInitWaveStateRec(&state);
        ovInitConfigRec(&config, &state);
        // Both window kinds start with a 240 pixel canvas, a height that divides evenly by the 2,
        // 3, 6 and 8 strips or bands used below, so the expected values are exact.
        config.window_height = 240;
        config.freq_height = 240;
        mono.num_channel = 1;
        stereo.num_channel = 2;
        six.num_channel = 6;
        eight.num_channel = 8;
        specgram.num_channel = 1;
    }
    void TearDown() override { freeWindow(); }

    void makeWindow(int data_type)
    {
        // Dropping the previous window first lets a test call makeWindow repeatedly, once per
        // table row for instance.
        freeWindow();
        window = xovNewWindowRec(&config, data_type);
        ASSERT_NE(window, nullptr);
    }
    // The waves are the test's own: take them out before the record goes.
    void freeWindow()
    {
        // TearDown comes here even if no window was made or its creation failed.
        if (!window) return;
        window->wave = nullptr;
        window->specgram = nullptr;
        while (window->first_sub_area) ovRemoveSubArea(window, window->first_sub_area);
        ovDestroyWindow(window);
        // Resetting the pointer keeps the next makeWindow or TearDown from destroying the same
        // record twice.
        window = nullptr;
    }
};

TEST_F(SubAreaTest, OneWaveformTakesTheWholeCanvasAndSplitsItByChannel)
{
    makeWindow(OV_WINDOW_TIME_DATA);
    OvSubAreaRec *area = ovSetWaveToFirstSubArea(window, &stereo, 0);
    ASSERT_NE(area, nullptr);
    EXPECT_DOUBLE_EQ(ovUpdateWaveSubAreaSize(window), 240.0);
    EXPECT_DOUBLE_EQ(area->y_d, 0.0);
    EXPECT_DOUBLE_EQ(area->height_d, 240.0);
    // Two channels share the 240 pixels, 120 each.
    EXPECT_DOUBLE_EQ(area->channel_height, 120.0);
    EXPECT_EQ(window->num_sub_area, 1);
    EXPECT_EQ(window->draw_horizontal_keys, 0);
    EXPECT_DOUBLE_EQ(window->keys_height, 0.0);
}

TEST_F(SubAreaTest, ChannelStripsNeverGetThinnerThanTwentyPixels)
{
    makeWindow(OV_WINDOW_TIME_DATA);
    struct Case {
        OvWaveRec *wave;
        double channel_height;
    } cases[] = {{&mono, 240.0}, {&six, 40.0}, {&eight, 30.0}};
    // The window is kept across the cases. The expected heights, 240 / 6 = 40 and 240 / 8 = 30,
    // hold only if each wave takes over the first band instead of adding another one.
    for (const Case &c : cases) {
        OvSubAreaRec *area = ovSetWaveToFirstSubArea(window, c.wave, 0);
        ovUpdateWaveSubAreaSize(window);
        EXPECT_DOUBLE_EQ(area->channel_height, c.channel_height) << c.wave->num_channel << " channels";
    }
    // The window already exists, so its own height is changed, not the config's. 100 / 8 would be
    // 12.5 pixels, so the minimum of 20 applies and the eight strips together need 160 pixels,
    // more than the canvas has.
    window->height = 100;
    OvSubAreaRec *area = ovSetWaveToFirstSubArea(window, &eight, 0);
    ovUpdateWaveSubAreaSize(window);
    EXPECT_DOUBLE_EQ(area->channel_height, 20.0);
}

// A fifth of 240 is 48. A fifth of 600 would be 120, so the limit of 90 applies and the waveform
// keeps 510.
TEST_F(SubAreaTest, PianoKeysOfAFrequencyWindowTakeAFifthOfTheCanvas)
{
    struct Case {
        const char *name;
        int spectrum_keys;
        int keys_top;
        int height;
        double keys_height;
        double wave_top;
    } cases[] = {
        {"keys below", 1, 0, 240, 48.0, 0.0},
        {"keys on top", 1, 1, 240, 48.0, 48.0},
        {"tall canvas: at most 90", 1, 0, 600, 90.0, 0.0},
        {"no keys", 0, 0, 240, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        config.draw_piano_keys_for_spectrum = c.spectrum_keys;
        config.horizontal_piano_keys_top = c.keys_top;
        config.freq_height = c.height;
        makeWindow(OV_WINDOW_FREQUENCY_DATA);
        OvSubAreaRec *area = ovSetWaveToFirstSubArea(window, &mono, 0);
        // The result is the lower edge of the wave bands, not the canvas height: 192 with keys
        // below, but 48 + 192 = 240 with keys on top.
        const double bottom = ovUpdateWaveSubAreaSize(window);
        EXPECT_DOUBLE_EQ(window->keys_height, c.keys_height) << c.name;
        EXPECT_EQ(window->draw_horizontal_keys, c.spectrum_keys) << c.name;
        EXPECT_DOUBLE_EQ(area->y_d, c.wave_top) << c.name;
        EXPECT_DOUBLE_EQ(area->height_d, c.height - c.keys_height) << c.name;
        EXPECT_DOUBLE_EQ(bottom, c.wave_top + c.height - c.keys_height) << c.name;
    }
}

TEST_F(SubAreaTest, TheSpectrogramReusesTheBandTheWaveformLeft)
{
    makeWindow(OV_WINDOW_TIME_DATA);
    OvSubAreaRec *first = ovSetWaveToFirstSubArea(window, &mono, 0);
    // A non-zero position makes the reset by the unset call visible.
    first->drawn_pos = 500;
    EXPECT_EQ(ovUnsetWaveToSubArea(window, &mono), 1);
    EXPECT_EQ(first->wave, nullptr);
    EXPECT_EQ(first->drawn_pos, 0);
    // The emptied band stays in the window's list but no longer counts as a wave band.
    EXPECT_EQ(ovGetNumWaveSubArea(window), 0);
    // A wave shown nowhere is reported, for whoever follows the debug lines.
    const int level = axGetDebugLevel();
    g_debug_lines.clear();
    axSetStdFiles(stdin, stdout, stderr);
    axSetMessageCallback(keepDebugLine);
    axSetDebugLevel(100);
    EXPECT_EQ(ovUnsetWaveToSubArea(window, &mono), 0);
    // Level and callback are put back before the text is checked, so later tests don't write into
    // the global string.
    axSetDebugLevel(level);
    axSetMessageCallback(nullptr);
    EXPECT_EQ(g_debug_lines, "ovUnsetWaveToSubArea: failed\n");

    OvSubAreaRec *area = ovSetWaveToSubArea(window, &specgram, 1, 0);
    EXPECT_EQ(area, first);
    EXPECT_EQ(window->num_sub_area, 1);
    EXPECT_EQ(ovGetSubAreaSpecgramFlag(area), 1);
    // A newly filled band has height 1 until ovUpdateWaveSubAreaSize shares out the canvas; 0
    // would mean hidden.
    EXPECT_DOUBLE_EQ(area->height_d, 1.0);
    // Asked again, the band of the wave is found, not a new one.
    EXPECT_EQ(ovSetWaveToSubArea(window, &specgram, 1, 0), first);
    EXPECT_EQ(window->num_sub_area, 1);
}

TEST_F(SubAreaTest, BandsShareTheHeightAndHiddenOnesAreSkipped)
{
    makeWindow(OV_WINDOW_TIME_DATA);
    OvSubAreaRec *a = ovSetWaveToFirstSubArea(window, &mono, 0);
    OvSubAreaRec *b = ovSetWaveToSubArea(window, &stereo, 0, 0);
    OvSubAreaRec *c = ovSetWaveToSubArea(window, &specgram, 1, 0);
    ASSERT_EQ(window->num_sub_area, 3);
    EXPECT_DOUBLE_EQ(ovUpdateWaveSubAreaSize(window), 240.0);
    EXPECT_DOUBLE_EQ(a->y_d, 0.0);
    EXPECT_DOUBLE_EQ(b->y_d, 80.0);
    EXPECT_DOUBLE_EQ(c->y_d, 160.0);
    EXPECT_DOUBLE_EQ(c->height_d, 80.0);

    // A height of 0 is what marks a band as hidden. The update leaves it at 0 and gives the other
    // two 240 / 2 = 120 each, so the last band moves up from 160 to 120.
    b->height_d = 0.0;
    EXPECT_EQ(ovGetNumVisibleWaveSubArea(window), 2);
    EXPECT_EQ(ovGetNumWaveSubArea(window), 3);
    EXPECT_DOUBLE_EQ(ovUpdateWaveSubAreaSize(window), 240.0);
    EXPECT_DOUBLE_EQ(b->height_d, 0.0);
    EXPECT_DOUBLE_EQ(c->y_d, 120.0);
    EXPECT_DOUBLE_EQ(c->height_d, 120.0);
    EXPECT_EQ(ovIsSubAreaVisible(b), 0);
    EXPECT_EQ(ovIsFirstVisibleSubArea(window, a), 1);
    EXPECT_EQ(ovIsFirstVisibleSubArea(window, c), 0);
    EXPECT_EQ(ovIsLastVisibleSubArea(window, c), 1);
    EXPECT_EQ(ovIsLastVisibleSubArea(window, a), 0);
}

TEST_F(SubAreaTest, RemovingBandsRepairsTheListAndTheCount)
{
    makeWindow(OV_WINDOW_TIME_DATA);
    OvSubAreaRec *a = ovSetWaveToFirstSubArea(window, &mono, 0);
    OvSubAreaRec *b = ovSetWaveToSubArea(window, &stereo, 0, 0);
    OvSubAreaRec *c = ovSetWaveToSubArea(window, &six, 0, 0);
    // The bands go in the order middle, head, last one left, so each kind of relinking is
    // exercised.
    ovRemoveSubArea(window, b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    ovRemoveSubArea(window, a);
    EXPECT_EQ(window->first_sub_area, c);
    EXPECT_EQ(c->prev, nullptr);
    ovRemoveSubArea(window, c);
    EXPECT_EQ(window->first_sub_area, nullptr);
    EXPECT_EQ(window->last_sub_area, nullptr);
    EXPECT_EQ(window->num_sub_area, 0);
    // A count already at 0 stays there.
    OvSubAreaRec *d = ovNewSubArea(window);
    // The count is deliberately put out of step with the list; a plain decrement would make it -1.
    window->num_sub_area = 0;
    ovRemoveSubArea(window, d);
    EXPECT_EQ(window->num_sub_area, 0);
}

TEST_F(SubAreaTest, LookupsWalkOnlyBandsWithAWave)
{
    makeWindow(OV_WINDOW_TIME_DATA);
    OvSubAreaRec *a = ovSetWaveToFirstSubArea(window, &mono, 0);
    OvSubAreaRec *b = ovSetWaveToSubArea(window, &stereo, 0, 0);
    OvSubAreaRec *c = ovSetWaveToSubArea(window, &six, 0, 0);
    ovUnsetWaveToSubArea(window, &stereo);
    EXPECT_EQ(ovGetNextWaveSubArea(window, nullptr), a);
    EXPECT_EQ(ovGetNextWaveSubArea(window, a), c);
    EXPECT_EQ(ovGetNextWaveSubArea(window, c), nullptr);
    // Searching for a null wave finds the emptied band, which is still in the list.
    EXPECT_EQ(ovFindWaveSubArea(window, nullptr), b);
    EXPECT_EQ(ovFindWaveSubArea(window, &six), c);
    EXPECT_EQ(ovGetSubAreaSpecgramFlag(b), 0);

    a->drawn_pos = 10;
    c->drawn_pos = 20;
    EXPECT_EQ(ovClearDrawnPos(window, &six), 1);
    EXPECT_EQ(c->drawn_pos, 0);
    EXPECT_EQ(a->drawn_pos, 10);
    // The result counts every band, including the one without a wave.
    EXPECT_EQ(ovClearAllDrawnPos(window), 3);
    EXPECT_EQ(a->drawn_pos, 0);

    // A replaced wave keeps its band; a replacement of a wave without one
    // takes the free band.
    EXPECT_EQ(ovReplaceSubAreaWave(window, &mono, &eight, 0), a);
    EXPECT_EQ(a->wave, &eight);
    // The mono wave lost its band to the eight-channel one just above, so the spectrogram goes to
    // the band emptied earlier.
    EXPECT_EQ(ovReplaceSubAreaWave(window, &mono, &specgram, 1), b);
    EXPECT_EQ(ovGetSubAreaSpecgramFlag(b), 1);
    EXPECT_EQ(ovSetWaveToSubArea(window, nullptr, 0, 0), nullptr);
}

} // namespace
