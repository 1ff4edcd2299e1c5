// Driver objects: names with a device, the setters' rules, opening, the
// callbacks the front end emits itself, and the clean-up at exit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/driver.h"
#include "base/exit.h"
#include "base/memory.h"
#include "tests/audio/driver_fake.h"

namespace {

// The name is split at the first slash, so the later slashes and the blank of the path stay in the
// device part. The other fields checked here are the defaults that later tests count on, such as
// the sample code 16 used for int16_t data.
TEST(DriverObject, CreationTakesTheDefaultsAndTheDeviceAfterTheSlash)
{
    AxAudioDriver *driver = makeFakeDriver(AX_WAVE_DEVICE_DRIVER_NAME "/file:/tmp/a b.wav");
    ASSERT_NE(driver, nullptr);
    EXPECT_STREQ(driver->default_device_name, "file:/tmp/a b.wav");
    EXPECT_EQ(driver->samp_bit, 16);
    EXPECT_EQ(driver->samp_rate, 8000.0);
    EXPECT_EQ(driver->num_channel, 1);
    EXPECT_EQ(driver->buffer_size, 8192);
    EXPECT_EQ(driver->num_buffer, 64);
    EXPECT_EQ(driver->conv_buffer_size, 8192);
    EXPECT_NE(driver->conv_buffer, nullptr);
    axFreeAudioDriver(driver);
}

// A device part of 200 characters makes the creation fail as a whole. A shortened name would be
// worse than none, as it could select a different device.
TEST(DriverObject, UnknownAndOverlongNamesCreateNothing)
{
    EXPECT_EQ(axCreateAudioDriver("no such driver"), nullptr);
    std::string long_name = std::string(AX_WAVE_DEVICE_DRIVER_NAME "/") + std::string(200, 'x');
    EXPECT_EQ(axCreateAudioDriver(long_name.c_str()), nullptr);
}

// The device part of the name waits in default_device_name until the open, which looks it up in
// the driver's list. "second" is entry 1 of the fake's list, so that index is selected and the
// name is cleared. "virtual" is not in the list: nothing is selected, the name stays for the
// driver itself to use, and the open still succeeds.
TEST(DriverObject, OpenSelectsTheNamedDeviceOnce)
{
    AxAudioDriver *driver = makeFakeDriver(AX_WAVE_DEVICE_DRIVER_NAME "/second");
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(axOpenAudioDevice(driver, "w"), 1);
    EXPECT_EQ(g_fake.selected_device, 1);
    EXPECT_STREQ(driver->default_device_name, "");
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"get_num_device", "select_device", "open w"}));
    axFreeAudioDriver(driver);

    driver = makeFakeDriver(AX_WAVE_DEVICE_DRIVER_NAME "/virtual");
    EXPECT_EQ(axOpenAudioDevice(driver, "wo"), 1);
    EXPECT_EQ(g_fake.selected_device, -1);
    EXPECT_STREQ(driver->default_device_name, "virtual");
    EXPECT_EQ(axOpenAudioDevice(driver, ""), 0);
    EXPECT_EQ(axOpenAudioDevice(driver, nullptr), 0);
    EXPECT_EQ(axOpenAudioDevice(nullptr, "w"), 0);
    // Choosing a device by index drops the pending name, so that a later open cannot go back to
    // it.
    axSelectAudioDevice(driver, 0);
    EXPECT_STREQ(driver->default_device_name, "");
    axFreeAudioDriver(driver);
}

// One row of the setter table. The member pointer lets a single loop check different fields, and
// stored is the field's value after the call; for a refused value that is the default from before
// it.
struct SetterCase {
    const char *name;
    int (*set)(AxAudioDriver *, int);
    int value;
    int result;
    int32_t AxAudioDriver::*field;
    int32_t stored;
};

// Out-of-range values are handled in two ways: buffer sizes and counts are replaced by usable
// ones, while block mode, channels and sample code are refused with 0. For example, -5 buffers are
// accepted and stored as 64, but 0 channels leave num_channel at 1.
TEST(DriverObject, SettersStoreOrRefuse)
{
    const std::vector<SetterCase> cases = {
        {"one buffer becomes two", axSetAudioNumBuffer, 1, 1, &AxAudioDriver::num_buffer, 2},
        {"negative buffers become 64", axSetAudioNumBuffer, -5, 1, &AxAudioDriver::num_buffer, 64},
        {"three buffers stay", axSetAudioNumBuffer, 3, 1, &AxAudioDriver::num_buffer, 3},
        {"buffer size 0 becomes 8192", axSetAudioBufferSize, 0, 1, &AxAudioDriver::buffer_size, 8192},
        {"buffer size kept", axSetAudioBufferSize, 1000, 1, &AxAudioDriver::buffer_size, 1000},
        {"block mode 2 refused", axSetAudioBlockingMode, 2, 0, &AxAudioDriver::block_mode, 0},
        {"block mode 1", axSetAudioBlockingMode, 1, 1, &AxAudioDriver::block_mode, 1},
        {"no channels refused", axSetAudioChannel, 0, 0, &AxAudioDriver::num_channel, 1},
        {"two channels", axSetAudioChannel, 2, 1, &AxAudioDriver::num_channel, 2},
        {"sample code below 8 refused", axSetAudioSampleBit, 4, 0, &AxAudioDriver::data_samp_bit, 16},
    };
    for (const SetterCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh driver for each row resets the call log and the fields, so no row sees the value
        // stored by the one before.
        AxAudioDriver *driver = makeFakeDriver();
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(c.set(driver, c.value), c.result);
        EXPECT_EQ(driver->*c.field, c.stored);
        // A refusal has to come before the driver's slot is called, so the log is empty exactly
        // when the result is 0.
        EXPECT_EQ(g_fake.calls.empty(), c.result == 0);
        EXPECT_EQ(c.set(nullptr, c.value), 0);
        axFreeAudioDriver(driver);
    }
}

// A null driver answers 0, but a null place for the result is allowed and still answers 1.
TEST(DriverObject, GettersAnswerOnlyForADriver)
{
    AxAudioDriver *driver = makeFakeDriver();
    axSetAudioSampleRate(driver, 44100.0);
    double rate = 0;
    int bits = 0;
    EXPECT_EQ(axGetAudioSampleRate(driver, &rate), 1);
    EXPECT_EQ(rate, 44100.0);
    EXPECT_EQ(axGetAudioSampleRate(driver, nullptr), 1);
    EXPECT_EQ(axGetAudioSampleBit(nullptr, &bits), 0);
    // Two codes are kept: the caller's data code becomes 32, while the fake's slot lowers the
    // device code to 16. The two getters must therefore differ.
    axSetAudioSampleBit(driver, 32);
    EXPECT_EQ(axGetAudioSampleBit(driver, &bits), 1);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(axGetAudioDataSampleBit(driver, &bits), 1);
    EXPECT_EQ(bits, 32);
    axFreeAudioDriver(driver);
}

struct Heard {
    std::vector<uint32_t> types;
    std::vector<int64_t> positions;
    std::vector<int32_t> counts;
};

// What the pointers mean depends on the type: the position arrives as an int64_t behind data, the
// sample count as an int32_t behind data2. Answering 1 lets the output go on.
int listen(AxAudioDriver *, uint32_t type, void *data, void *data2, void *user_data)
{
    auto *heard = static_cast<Heard *>(user_data);
    heard->types.push_back(type);
    if (type == AX_AUDIO_OUTPUT_POSITION_CALLBACK)
        heard->positions.push_back(*static_cast<int64_t *>(data));
    else
        heard->counts.push_back(*static_cast<int32_t *>(data2));
    return 1;
}

// With no type claimed by the fake, the front end emits both after a write, the position first.
// The position heard is 10 because the fake's write slot has already moved it on by the 10
// samples.
TEST(DriverObject, TheFrontEndEmitsWhatTheDriverDoesNot)
{
    AxAudioDriver *driver = makeFakeDriver();
    Heard heard;
    const uint32_t both = AX_AUDIO_OUTPUT_POSITION_CALLBACK | AX_AUDIO_OUTPUT_DATA_CALLBACK;
    EXPECT_EQ(axSetAudioCallbackFunc(driver, both, listen, &heard), both);
    EXPECT_EQ(driver->supported_call_type, 0u);
    std::vector<int16_t> samples(10);
    axWriteAudio(driver, samples.data(), 10);
    EXPECT_EQ(heard.types, (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(heard.positions, (std::vector<int64_t>{10}));
    EXPECT_EQ(heard.counts, (std::vector<int32_t>{10}));

    // Assigning a new value keeps the object's address, which the driver still holds as user data.
    heard = Heard{};
    // Now the fake claims the position callback, so the front end must leave it out and emit just
    // the data callback, type 4. Emitting it as well would make listeners hear each position twice
    // with a driver that does its part.
    g_fake.emitted_call_types = AX_AUDIO_OUTPUT_POSITION_CALLBACK;
    axSetAudioCallbackFunc(driver, both, listen, &heard);
    EXPECT_EQ(driver->supported_call_type, AX_AUDIO_OUTPUT_POSITION_CALLBACK);
    g_fake.position_result = 0;
    axWriteAudio(driver, samples.data(), 10);
    EXPECT_EQ(heard.types, (std::vector<uint32_t>{4}));
    axFreeAudioDriver(driver);
}

// Both calls restart the count, so the second write is counted from 0 again and not from 10.
TEST(DriverObject, StopAndSyncZeroTheCounts)
{
    AxAudioDriver *driver = makeFakeDriver();
    std::vector<int16_t> samples(10);
    axWriteAudio(driver, samples.data(), 10);
    EXPECT_EQ(driver->write_count, 10);
    EXPECT_EQ(axStopAudio(driver), 1);
    EXPECT_EQ(driver->write_count, 0);
    axWriteAudio(driver, samples.data(), 10);
    EXPECT_EQ(axSyncAudio(driver), 1);
    EXPECT_EQ(driver->write_count, 0);
    EXPECT_EQ(axStopAudio(nullptr), 0);
    EXPECT_EQ(axSyncAudio(nullptr), 0);
    axFreeAudioDriver(driver);
}

// Starts at -1 so that an exit function that never ran cannot pass for status 3.
int g_exit_status = -1;

// Run in a child process: the exit routine releases every plug-in and
// list of the process, which the tests after this one still use.
void exitWithADriverLeftOpen()
{
    // Reports by exit status, the one thing the parent test sees: 2 when the open fails, 1 when
    // the status or the call order is wrong, 0 when both match. The driver is deliberately not
    // freed here, since that is the work expected of axExit.
    AxAudioDriver *driver = makeFakeDriver();
    if (axOpenAudioDevice(driver, "w") != 1) std::_Exit(2);
    // The exit function notes the status and answers 0; the check below relies on axExit returning
    // to this point.
    axSetExitFunc([](int status) {
        g_exit_status = status;
        return 0;
    });
    axExit(3);
    const std::vector<std::string> expected = {"open w", "close", "free_driver_data", "free_driver"};
    // _Exit ends the child without running static destructors or atexit handlers, so nothing after
    // the comparison can change the result.
    std::_Exit(g_exit_status == 3 && g_fake.calls == expected ? 0 : 1);
}

TEST(DriverObject, ExitClosesAndFreesADriverLeftOpen)
{
    EXPECT_EXIT(exitWithADriverLeftOpen(), ::testing::ExitedWithCode(0), "");
}

} // namespace
