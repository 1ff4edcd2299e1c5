// Audio-device plug-ins as drivers: listed once each, every slot forwarded,
// the callback handed over, and a plug-in shadowing the built-in driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/driver.h"
#include "audio/driver_plugin.h"
#include "audio/io_plugin.h"
#include "base/memory.h"
#include "tests/audio/plugins/test_device.h"

namespace {

// Points the plug-in search at the directory of test plug-ins. The variable is set before the null
// path is passed, so that the search path is taken from it.
class DriverPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("AX_PLUGIN_PATH", AX_BUILD_DIR "/test_audio_plugins", 1);
        axSetPluginSearchPath(nullptr);
    }
    // Fetches the plug-in's own state record, so that a test can compare what arrived there with
    // what it asked of the front end. It works just for plug-in drivers, whose driver_data is the
    // AxPlugin. The record is not the caller's to free and must be read before the driver is
    // freed. An unanswered query leaves null.
    static TestDeviceState *stateOf(AxAudioDriver *driver)
    {
        TestDeviceState *state = nullptr;
        axGetPluginOtherInfo(static_cast<AxPlugin *>(driver->driver_data), "test_state", &state);
        return state;
    }
};

// The order in which plug-ins are found is not part of the contract, so their names are sorted
// before comparing. The built-in driver, however, must be number 0.
TEST_F(DriverPlugin, EachDevicePluginIsListedOnceAfterTheBuiltInDriver)
{
    ASSERT_EQ(axGetNumAudioDriverPlugin(), 2);
    std::vector<std::string> names = {axGetAudioDriverPluginName(0), axGetAudioDriverPluginName(1)};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"tdev", "wave"}));
    EXPECT_EQ(axGetAudioDriverPluginName(2), nullptr);
    EXPECT_EQ(axGetAudioDriverPluginName(-1), nullptr);

    // One built-in driver and two plug-ins make 3, so the valid indexes are 0 to 2 and index 3
    // answers null.
    ASSERT_EQ(axGetNumAudioDriver(), 3);
    char *first = xaxGetAudioDriverName(0);
    EXPECT_STREQ(first, AX_WAVE_DEVICE_DRIVER_NAME);
    axFree(first);
    EXPECT_EQ(xaxGetAudioDriverName(3), nullptr);
}

// With a driver name the devices come bare, as "second"; with null the devices of every driver are
// joined, as "tdev/second". The returned names belong to the caller.
TEST_F(DriverPlugin, DevicesOfAPluginDriverAreListed)
{
    EXPECT_EQ(axGetNumAudioDevice("tdev"), 2);
    char *name = xaxGetAudioDeviceName("tdev", 1);
    EXPECT_STREQ(name, "second");
    axFree(name);
    std::vector<std::string> joined;
    for (int i = 0; i < axGetNumAudioDevice(nullptr); i++) {
        char *name = xaxGetAudioDeviceName(nullptr, i);
        joined.push_back(name);
        axFree(name);
    }
    // The shadowed built-in driver's name stands for the plug-in, once.
    EXPECT_EQ(joined, (std::vector<std::string>{"wave/first", "wave/second", "tdev/first", "tdev/second"}));
    EXPECT_EQ(xaxGetAudioDeviceName("tdev", 2), nullptr);
}

// A lookup by name finds the plug-in before the built-in driver of the same name, seen by its
// driver_data and its open slot. axCreateDefaultAudioDriver goes past the plug-ins, so the
// built-in one stays reachable.
TEST_F(DriverPlugin, APluginNamedLikeTheBuiltInDriverShadowsIt)
{
    AxAudioDriver *driver = axCreateAudioDriver(AX_WAVE_DEVICE_DRIVER_NAME);
    ASSERT_NE(driver, nullptr);
    EXPECT_NE(driver->driver_data, nullptr);
    EXPECT_EQ(driver->funcs.open, axGetPluginAudioDriverFuncs()->open);
    axFreeAudioDriver(driver);

    driver = axCreateDefaultAudioDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->driver_data, nullptr);
    EXPECT_EQ(driver->funcs.open, axGetWaveDeviceDriverFuncs()->open);
    axFreeAudioDriver(driver);
}

// Follows one driver through its whole life and checks at each step that the value reached the
// plug-in's state and that its answers came back.
TEST_F(DriverPlugin, SlotsForwardToThePlugin)
{
    AxAudioDriver *driver = axCreateAudioDriver("tdev/second");
    ASSERT_NE(driver, nullptr);
    TestDeviceState *state = stateOf(driver);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(axSetAudioSampleBit(driver, 16), 1);
    EXPECT_EQ(axSetAudioSampleRate(driver, 22050.0), 1);
    EXPECT_EQ(axSetAudioChannel(driver, 2), 1);
    EXPECT_EQ(axSetAudioBufferSize(driver, 2048), 1);
    EXPECT_EQ(axSetAudioNumBuffer(driver, 5), 1);
    EXPECT_EQ(axSetAudioBlockingMode(driver, 1), 1);
    EXPECT_EQ(state->samp_rate, 22050.0);
    EXPECT_EQ(state->num_channel, 2);
    EXPECT_EQ(state->buffer_size, 2048);
    EXPECT_EQ(state->num_buffer, 5);
    EXPECT_EQ(state->block_mode, 1);

    ASSERT_EQ(axOpenAudioDevice(driver, "wo"), 1);
    EXPECT_EQ(state->selected_device, 1);
    EXPECT_EQ(state->mode, "wo");
    // Opening may change the settings: the plug-in's own sizes replace the 2048 and 5 set above.
    // Code that depends on buffer_size or num_buffer must read them after the open.
    EXPECT_EQ(driver->buffer_size, TEST_DEVICE_OPEN_BUFFER_SIZE);
    EXPECT_EQ(driver->num_buffer, TEST_DEVICE_OPEN_NUM_BUFFER);
    EXPECT_EQ(driver->block_mode, 1);

    const std::vector<int16_t> samples = {1, -2, 3, -4};
    EXPECT_EQ(axWriteAudio(driver, samples.data(), 4), 4);
    // Four 16-bit samples take 8 bytes. The position below is 4 although there are two channels,
    // so it counts single samples and not stereo pairs.
    EXPECT_EQ(state->written.size(), 8u);
    int64_t position = 0;
    EXPECT_EQ(axGetAudioOutputPosition(driver, &position), 1);
    EXPECT_EQ(position, 4);
    std::vector<int16_t> recorded(3);
    EXPECT_EQ(axReadAudio(driver, recorded.data(), 3), 3);
    EXPECT_EQ(recorded, (std::vector<int16_t>{0, 1, 2}));
    EXPECT_EQ(axSyncAudio(driver), 1);
    EXPECT_EQ(axStopAudio(driver), 1);
    EXPECT_EQ(axCloseAudioDevice(driver), 1);
    // A sync reaches the plug-in as "flush". Just the last three calls are compared, so the test
    // does not depend on how many calls the setup took.
    const std::vector<std::string> tail(state->calls.end() - 3, state->calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"flush", "stop", "close"}));
    axFreeAudioDriver(driver);
}

// Counts its calls and answers 0, the answer that asks the output to stop.
int stopAtOnce(AxAudioDriver *, uint32_t, void *, void *, void *user_data)
{
    ++*static_cast<int *>(user_data);
    return 0;
}

// Callback types are shared out between the two sides: the plug-in takes the position, the front
// end keeps the data. The caller still sees both types accepted, whoever emits them.
TEST_F(DriverPlugin, ThePluginEmitsTheCallTypesItTakesOver)
{
    AxAudioDriver *driver = axCreateAudioDriver("tdev");
    ASSERT_NE(driver, nullptr);
    TestDeviceState *state = stateOf(driver);
    int calls = 0;
    const uint32_t both = AX_AUDIO_OUTPUT_POSITION_CALLBACK | AX_AUDIO_OUTPUT_DATA_CALLBACK;
    EXPECT_EQ(axSetAudioCallbackFunc(driver, both, stopAtOnce, &calls), both);
    EXPECT_EQ(driver->supported_call_type, AX_AUDIO_OUTPUT_POSITION_CALLBACK);
    // The plug-in gets the driver as its host data, and the user data unchanged, so it has what it
    // needs to call the callback itself.
    EXPECT_EQ(state->callback_host_data, driver);
    EXPECT_EQ(state->callback_user_data, &calls);
    ASSERT_EQ(axOpenAudioDevice(driver, "w"), 1);
    const std::vector<int16_t> samples(8);
    axWriteAudio(driver, samples.data(), 8);
    // One position callback from the plug-in, one data callback from the
    // front end: the front end does not emit the position a second time.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(state->position_callbacks_answered_zero, 1);

    // When the plug-in refuses, the type it took over before has to be cleared again. A leftover
    // bit would keep the front end silent about positions that nobody else reports.
    state->refuse_callback = true;
    axSetAudioCallbackFunc(driver, both, stopAtOnce, &calls);
    EXPECT_EQ(driver->supported_call_type, 0u);
    axCloseAudioDevice(driver);
    axFreeAudioDriver(driver);
}

} // namespace
