// The built-in driver's slots: the driver object's operations on the
// buffer rings of its output and input.

#include <cerrno>
#include <cstring>

#include "audio/device/wave_device.h"
#include "base/debug.h"
#include "base/memory.h"

namespace {

// The per-object record behind AxAudioDriver::driver_state.
struct WaveDriverState {
    // Index 0 until waveSelectDevice changes it; deviceNameToOpen uses it only while the object's
    // default_device_name is empty.
    int32_t device_index; // into the PCM device list
    // Null while that direction is closed. The two rings are independent, so recording and playing
    // can be open together on one object.
    AxWaveDeviceState *input;
    AxWaveDeviceState *output;
};

// Gives null both for a null driver and for an object whose record is not there yet or is already
// freed, so the slots can test one pointer for both cases.
WaveDriverState *driverState(AxAudioDriver *driver)
{
    return driver != nullptr ? static_cast<WaveDriverState *>(driver->driver_state) : nullptr;
}

// A name that the device list does not hold is still in
// default_device_name at the open: it names the device ("file:PATH", or a
// PCM name the system does not list).
const char *deviceNameToOpen(AxAudioDriver *driver, WaveDriverState *state)
{
    if (driver->default_device_name[0] != '\0') return driver->default_device_name;
    return axGetPcmDeviceName(state->device_index);
}

// Builds a ring from the object's current settings and returns it open, or null with nothing left
// allocated. Settings changed later reach the device only through another open, as they are read
// here.
AxWaveDeviceState *openDirection(AxAudioDriver *driver, WaveDriverState *state, int output_flag)
{
    AxWaveDeviceState *device = axInitAudio_Win(driver->num_buffer, driver->buffer_size);
    if (device == nullptr) return nullptr;
    // The callback goes in before the open because the port's thread reads it when a buffer comes
    // back, which can happen as soon as the device runs.
    axSetAudioCallback_Win(device, driver);
    if (!axOpenAudioDevice_Win(device, deviceNameToOpen(driver, state), driver->samp_bit, driver->num_channel,
                               driver->block_mode == 1, output_flag, driver->samp_rate)) {
        const int cause = errno; // the port's reason, for the caller of the open
        axCloseAudio_Win(device);
        // Closing the half-opened ring can change errno, so the saved value is put back after it.
        errno = cause;
        return nullptr;
    }
    return device;
}

int axOpenInputAudioDeviceArch(AxAudioDriver *driver, WaveDriverState *state)
{
    // A second open is refused and the running ring stays as it is; assigning over the pointer
    // would lose a ring whose port is still at work.
    if (state->input != nullptr) {
        axDebug(1, "axOpenInputAudioDeviceArch", "error: input_audio != NULL\n");
        return 0;
    }
    state->input = openDirection(driver, state, 0);
    return state->input != nullptr;
}

// Works like the input open, with output_flag 1. A failed open leaves state->output null, so the
// caller can try again.
int axOpenOutputAudioDeviceArch(AxAudioDriver *driver, WaveDriverState *state)
{
    if (state->output != nullptr) {
        axDebug(1, "axOpenOutputAudioDeviceArch", "error: output_audio != NULL\n");
        return 0;
    }
    state->output = openDirection(driver, state, 1);
    return state->output != nullptr;
}

// Looks at the first letter of the mode only, so "wo" opens the output just as "w" does. The
// sample count of the direction starts again from 0.
int axOpneAudioDeviceArch(AxAudioDriver *driver, const char *mode)
{
    WaveDriverState *state = driverState(driver);
    if (state == nullptr || mode == nullptr) return 0;
    switch (mode[0]) {
    case 'r': driver->read_count = 0; return axOpenInputAudioDeviceArch(driver, state);
    case 'w': driver->write_count = 0; return axOpenOutputAudioDeviceArch(driver, state);
    default: axDebug(1, "axOpneAudioDeviceArch", "Unknown mode: %s\n", mode); return 0;
    }
}

// Allocates the record that the other slots reach through driverState. The result must be exactly
// 1 for success, as initDriver takes any other value as a failure.
int waveInitDriver(AxAudioDriver *driver, const char *driver_name, AxPluginHostData *host_data)
{
    (void)driver_name;
    (void)host_data;
    auto *state = static_cast<WaveDriverState *>(xaxMalloc(static_cast<int>(sizeof(WaveDriverState))));
    if (state == nullptr) return 0;
    *state = WaveDriverState{0, nullptr, nullptr};
    driver->driver_state = state;
    return 1;
}

// Closes whichever directions are open and returns 0 when there are none. Setting the pointers to
// null lets a later open pass its check, and makes a second close, such as the one waveFreeDriver
// makes after axTerminateAudio has closed, find nothing to do.
int waveClose(AxAudioDriver *driver)
{
    WaveDriverState *state = driverState(driver);
    if (state == nullptr || (state->output == nullptr && state->input == nullptr)) return 0;
    axCloseAudio_Win(state->output);
    state->output = nullptr;
    axCloseAudio_Win(state->input);
    state->input = nullptr;
    return 1;
}

// An object freed with a direction still open would leave the port's
// thread calling into freed memory: such a direction is closed first.
int waveFreeDriver(AxAudioDriver *driver)
{
    if (driverState(driver) == nullptr) return 1;
    waveClose(driver);
    axFree(driver->driver_state);
    driver->driver_state = nullptr;
    return 1;
}

// The per-object record belongs to waveFreeDriver, so there is nothing to release in this slot.
int waveFreeDriverData(AxAudioDriver *driver)
{
    (void)driver;
    return 1;
}

int waveGetNumDevice(AxAudioDriver *driver, int *count)
{
    (void)driver;
    if (count != nullptr) *count = axGetNumPcmDevice();
    return 1;
}

const char *waveGetDeviceName(AxAudioDriver *driver, int index)
{
    (void)driver;
    return axGetPcmDeviceName(index);
}

// Looking up the name doubles as the range check: an index without a name is refused and the
// earlier choice stays. A ring that is already open is not moved; the index counts from the next
// open.
int waveSelectDevice(AxAudioDriver *driver, int index)
{
    WaveDriverState *state = driverState(driver);
    if (state == nullptr || axGetPcmDeviceName(index) == nullptr) return 0;
    state->device_index = index;
    return 1;
}

// Shared by the buffer size, block mode, sample rate and channel slots. The front end has already
// stored the value, and openDirection reads it from the object.
int waveAcceptSetting(AxAudioDriver *driver)
{
    (void)driver;
    return 1;
}

// Raises anything below 2 to 2 and keeps 3 and above, so 1 becomes 2 and 64 stays 64.
int waveSetNumBuffer(AxAudioDriver *driver)
{
    if (driver->num_buffer < 3) driver->num_buffer = 2;
    return 1;
}

// The device plays 8 or 16 bits; the front end converts the rest.
int waveSetSampBit(AxAudioDriver *driver)
{
    // For example, 24 becomes 16 here while data_samp_bit keeps 24, and that difference tells the
    // front end to convert.
    if (driver->samp_bit != 8) driver->samp_bit = 16;
    return 1;
}

// The front end has stored the callback in the object: open directions
// take it at once.
uint32_t waveSetCallback(AxAudioDriver *driver, uint32_t call_type, AxAudioCallbackFunc callback,
                         void *user_data)
{
    WaveDriverState *state = driverState(driver);
    if (state != nullptr) {
        axSetAudioCallback_Win(state->output, driver);
        axSetAudioCallback_Win(state->input, driver);
    }
    (void)callback;
    (void)user_data;
    // Reports which of the requested types this driver emits itself: a request of 7 gives 5, since
    // only bits 1 and 4 are kept.
    return call_type & (AX_AUDIO_OUTPUT_POSITION_CALLBACK | AX_AUDIO_OUTPUT_DATA_CALLBACK);
}

// Without an open output the result is 0 and *position is left untouched.
int waveGetOutputPosition(AxAudioDriver *driver, int64_t *position)
{
    WaveDriverState *state = driverState(driver);
    if (state == nullptr || state->output == nullptr) return 0;
    return axGetAudioOutputPosition_Win(state->output, position);
}

// Succeeds even when no direction is open; the results of the two stops are not passed on.
int waveStop(AxAudioDriver *driver)
{
    WaveDriverState *state = driverState(driver);
    if (state == nullptr) return 0;
    syncOrStopDevice(state->output, 1);
    syncOrStopDevice(state->input, 1);
    return 1;
}

int waveSync(AxAudioDriver *driver)
{
    WaveDriverState *state = driverState(driver);
    if (state == nullptr) return 0;
    // Both results are taken before they are combined. Writing the calls directly around && would
    // skip the input whenever the output failed.
    int output_ok = syncOrStopDevice(state->output, 0);
    int input_ok = syncOrStopDevice(state->input, 0);
    return output_ok && input_ok;
}

// Returns -1 when no output is open, which keeps that case apart from a write that accepted 0
// samples.
int32_t waveWrite(AxAudioDriver *driver, const void *data, int32_t count)
{
    WaveDriverState *state = driverState(driver);
    if (state == nullptr || state->output == nullptr) return -1;
    return axWriteWave_Win(state->output, data, count);
}

int32_t waveRead(AxAudioDriver *driver, void *data, int32_t count)
{
    WaveDriverState *state = driverState(driver);
    if (state == nullptr || state->input == nullptr) return -1;
    return axReadWave_Win(state->input, data, count);
}

// The two null slots are the ones the table allows to be null; the front end tests them before
// calling. The entries follow the order of the struct's fields, as C++ requires for designated
// initializers.
const AxAudioDriverFuncs wave_device_funcs = {
    .init_driver = waveInitDriver,
    .free_driver = waveFreeDriver,
    .free_driver_data = waveFreeDriverData,
    .get_num_device = waveGetNumDevice,
    .get_device_name = waveGetDeviceName,
    .select_device = waveSelectDevice,
    .get_driver_flags = nullptr,
    .display_option_dialog = nullptr,
    .set_buffer_size = waveAcceptSetting,
    .set_num_buffer = waveSetNumBuffer,
    .set_block_mode = waveAcceptSetting,
    .set_callback = waveSetCallback,
    .set_samp_bit = waveSetSampBit,
    .set_samp_rate = waveAcceptSetting,
    .set_channel = waveAcceptSetting,
    .open = axOpneAudioDeviceArch,
    .close = waveClose,
    .get_output_position = waveGetOutputPosition,
    .stop = waveStop,
    .write = waveWrite,
    .sync = waveSync,
    .read = waveRead,
};

} // namespace

// The table is constant and shared; initDriver copies it into each object it sets up.
const AxAudioDriverFuncs *axGetWaveDeviceDriverFuncs(void) { return &wave_device_funcs; }
