// Driver objects: creation from a "driver/device" name, the exit clean-up,
// opening, the forwarding operations, setters and getters.

#include "audio/driver.h"

#include <cstdio>
#include <cstring>

#include "audio/driver_list.h"
#include "base/debug.h"
#include "base/exit.h"
#include "base/memory.h"

namespace {

// Sets up an object that carries its own copy of a driver's function table, then passes device
// operations through that table. Creation fills in defaults, splits the name, lets the driver
// initialize itself and registers the exit callback last, so a failure on the way leaves nothing
// registered. Setters store the value in the object before calling the slot, which may adjust it
// there; getters then read the adjusted value. A device named at creation waits in
// default_device_name until an open, which tries to turn it into an index.
void setDefaults(AxAudioDriver *driver)
{
    *driver = AxAudioDriver{};
    driver->samp_bit = AX_AUDIO_DEFAULT_SAMP_BIT;
    driver->samp_rate = AX_AUDIO_DEFAULT_SAMP_RATE;
    driver->num_channel = AX_AUDIO_DEFAULT_NUM_CHANNEL;
    driver->buffer_size = AX_AUDIO_DEFAULT_BUFFER_SIZE;
    driver->data_samp_bit = AX_AUDIO_DEFAULT_SAMP_BIT;
    driver->num_buffer = AX_AUDIO_DEFAULT_NUM_BUFFER;
    driver->conv_buffer_size = AX_AUDIO_CONV_BUFFER_SIZE;
}

// Splits "driver/device" into the driver name (in place) and the device.
// Names that do not fit the work buffer are refused rather than cut.
bool splitName(AxAudioDriver *driver, const char *name, char *driver_name)
{
    // A null name is handled as an empty one, which ends up at the built-in driver with no device
    // named.
    if (name == nullptr) name = "";
    // At most 183 characters pass, which leaves room for the terminator in the 184-byte work
    // buffer. The device part is shorter still, so it fits the 192 bytes of default_device_name.
    if (strlen(name) >= AX_AUDIO_DRIVER_NAME_SIZE) {
        axDebug(1, "axInitAudioDriver", "driver name too long: %.40s...\n", name);
        return false;
    }
    axStrCopy(driver_name, AX_AUDIO_DRIVER_NAME_SIZE, name);
    // Only the first slash separates, so device names may contain more of them:
    // "wave/file:/tmp/a.wav" gives the driver "wave" and the device "file:/tmp/a.wav". Without a
    // slash the whole text is the driver name.
    char *slash = strchr(driver_name, '/');
    if (slash != nullptr) {
        axStrCopy(driver->default_device_name, AX_AUDIO_DEVICE_NAME_SIZE, slash + 1);
        *slash = '\0';
    }
    return true;
}

// Undoes its own steps when one fails, so the caller has only the bare object left to free.
bool initDriver(AxAudioDriver *driver, AxPluginHostData *host_data, const char *name)
{
    char driver_name[AX_AUDIO_DRIVER_NAME_SIZE];
    if (!splitName(driver, name, driver_name)) return false;
    const AxAudioDriverFuncs *funcs = _axResolveAudioDriver(host_data, driver_name);
    if (funcs == nullptr) return false;
    // The table must be in place before the next line, which already calls through it.
    driver->funcs = *funcs;
    if (driver->funcs.init_driver(driver, driver_name, host_data) != 1) return false;
    // Allocated after init_driver and sized from the object, so a driver that changes
    // conv_buffer_size while initializing gets a buffer of that size.
    driver->conv_buffer = xaxMalloc(driver->conv_buffer_size);
    if (driver->conv_buffer == nullptr) {
        driver->funcs.free_driver(driver);
        return false;
    }
    // The function is remembered because removing the registration later needs the same pair of
    // function and object.
    driver->exit_callback = axTerminateAudio;
    axAddExitCallback(driver->exit_callback, driver);
    return true;
}

// Selects the device named at creation when the driver lists it; a name it
// does not list stays for the driver's open (and the next open).
void selectDefaultDevice(AxAudioDriver *driver)
{
    if (driver->default_device_name[0] == '\0') return;
    int count = 0;
    if (driver->funcs.get_num_device(driver, &count) != 1) return;
    for (int i = 0; i < count; i++) {
        const char *name = driver->funcs.get_device_name(driver, i);
        if (name == nullptr || strcmp(name, driver->default_device_name) != 0) continue;
        driver->funcs.select_device(driver, i);
        // Clearing the name marks it as resolved: the built-in driver's open prefers a non-empty
        // name over the selected index. When two devices share the name, the first one is
        // selected.
        driver->default_device_name[0] = '\0';
        return;
    }
}

// T is deduced from the field and from the pointer, so both must have the same type: double for
// the sample rate, a 32-bit int for the others. A null value pointer still returns 1, which makes
// a getter usable as a plain check.
template <typename T> int getValue(const AxAudioDriver *driver, T AxAudioDriver::*field, T *value)
{
    if (driver == nullptr) return 0;
    if (value != nullptr) *value = driver->*field;
    return 1;
}

} // namespace

AxAudioDriver *axInitAudioDriver(AxPluginHostData *host_data, const char *name)
{
    auto *driver = static_cast<AxAudioDriver *>(xaxMalloc(sizeof(AxAudioDriver)));
    if (driver == nullptr) return nullptr;
    setDefaults(driver);
    // initDriver has already released whatever it acquired, so a plain axFree is enough;
    // axFreeAudioDriver would call through a table that may not be filled.
    if (!initDriver(driver, host_data, name)) {
        axFree(driver);
        axDebug(1, "axInitAudioDriver", "init driver failed\n");
        return nullptr;
    }
    return driver;
}

AxAudioDriver *axCreateAudioDriver(const char *name)
{
    axSetStdFiles(stdin, stdout, stderr);
    return axInitAudioDriver(axGetPluginHostData(), name);
}

AxAudioDriver *axCreateDefaultAudioDriver(void) { return axCreateAudioDriver(nullptr); }

// Ends the object without calling close or free_driver_data itself; axTerminateAudio does those
// two first. The driver's free_driver therefore has to cope with a direction that is still open,
// as the built-in one does by closing it.
void axFreeAudioDriver(AxAudioDriver *driver)
{
    if (driver == nullptr) return;
    driver->funcs.free_driver(driver);
    // Without this the exit run would call back with a pointer to freed memory.
    axRemoveExitCallback(driver->exit_callback, driver);
    axFree(driver->conv_buffer);
    axFree(driver);
}

// The order matters: the device is closed while the driver's data still exists, and the object
// goes last because the slots before it use it.
void axTerminateAudio(void *data)
{
    auto *driver = static_cast<AxAudioDriver *>(data);
    if (driver == nullptr) return;
    driver->funcs.close(driver);
    driver->funcs.free_driver_data(driver);
    axFreeAudioDriver(driver);
}

// Replaces the registered function instead of adding a second one, so the object is not cleaned up
// twice at exit. A replacement takes over the whole job, including closing and freeing.
int axSetAudioExitCallback(AxAudioDriver *driver, void (*exit_func)(void *driver))
{
    if (driver == nullptr || exit_func == nullptr) return 0;
    axRemoveExitCallback(driver->exit_callback, driver);
    driver->exit_callback = exit_func;
    return axAddExitCallback(exit_func, driver);
}

// The named device is looked up here and not at creation, so a name the driver does not list yet
// gets another chance at the next open.
int axOpenAudioDevice(AxAudioDriver *driver, const char *mode)
{
    if (driver == nullptr || mode == nullptr || mode[0] == '\0') return 0;
    selectDefaultDevice(driver);
    return driver->funcs.open(driver, mode);
}

int axCloseAudioDevice(AxAudioDriver *driver) { return driver != nullptr ? driver->funcs.close(driver) : 0; }

int axGetAudioOutputPosition(AxAudioDriver *driver, int64_t *position)
{
    return driver != nullptr ? driver->funcs.get_output_position(driver, position) : 0;
}

// Both counts restart at 0 before the slot runs, whatever it returns, since they count from the
// last open, stop or sync.
int axStopAudio(AxAudioDriver *driver)
{
    if (driver == nullptr) return 0;
    driver->read_count = 0;
    driver->write_count = 0;
    return driver->funcs.stop(driver);
}

int axSyncAudio(AxAudioDriver *driver)
{
    if (driver == nullptr) return 0;
    driver->read_count = 0;
    driver->write_count = 0;
    return driver->funcs.sync(driver);
}

int axSelectAudioDevice(AxAudioDriver *driver, int index)
{
    if (driver == nullptr) return 0;
    // An explicit choice overrides the device named at creation; if the name stayed, the next open
    // would select that one again.
    driver->default_device_name[0] = '\0';
    return driver->funcs.select_device(driver, index);
}

int axGetAudioDriverNumDevice(AxAudioDriver *driver, int *count)
{
    return driver != nullptr ? driver->funcs.get_num_device(driver, count) : 0;
}

// Returns a copy that the caller owns, as the driver keeps the string its slot returns.
char *xaxGetAudioDriverDeviceName(AxAudioDriver *driver, int index)
{
    if (driver == nullptr) return nullptr;
    const char *name = driver->funcs.get_device_name(driver, index);
    return name != nullptr ? xaxStrClone(name) : nullptr;
}

// The slot is optional, and a driver without it counts as not having the flag.
int axHasAudioDriverFlag(AxAudioDriver *driver)
{
    if (driver == nullptr || driver->funcs.get_driver_flags == nullptr) return 0;
    return (driver->funcs.get_driver_flags(driver) & AX_AUDIO_DRIVER_FLAG_BIT) != 0 ? 1 : 0;
}

int axDisplayAudioOptionDialog(AxAudioDriver *driver)
{
    if (driver == nullptr || driver->funcs.display_option_dialog == nullptr) return 0;
    return driver->funcs.display_option_dialog(driver);
}

// Stores the request twice: data_samp_bit stays as the application's format, while the slot may
// change samp_bit to what the device takes. With the built-in driver, 24 ends as data_samp_bit 24
// and samp_bit 16.
int axSetAudioSampleBit(AxAudioDriver *driver, int samp_bit)
{
    if (driver == nullptr || samp_bit < 8) return 0;
    driver->data_samp_bit = samp_bit;
    driver->samp_bit = samp_bit;
    return driver->funcs.set_samp_bit(driver);
}

int axSetAudioSampleRate(AxAudioDriver *driver, double samp_rate)
{
    if (driver == nullptr) return 0;
    driver->samp_rate = samp_rate;
    return driver->funcs.set_samp_rate(driver);
}

int axSetAudioChannel(AxAudioDriver *driver, int num_channel)
{
    if (driver == nullptr || num_channel <= 0) return 0;
    driver->num_channel = num_channel;
    return driver->funcs.set_channel(driver);
}

int axSetAudioBufferSize(AxAudioDriver *driver, int buffer_size)
{
    if (driver == nullptr) return 0;
    // Zero and negative sizes select the default of 8192 bytes and are not refused.
    driver->buffer_size = buffer_size > 0 ? buffer_size : AX_AUDIO_DEFAULT_BUFFER_SIZE;
    return driver->funcs.set_buffer_size(driver);
}

int axSetAudioNumBuffer(AxAudioDriver *driver, int num_buffer)
{
    if (driver == nullptr) return 0;
    // Zero or less means the default of 64, while 1 is raised to 2; the driver's slot may adjust
    // the number again.
    if (num_buffer <= 0)
        num_buffer = AX_AUDIO_DEFAULT_NUM_BUFFER;
    else if (num_buffer < 2)
        num_buffer = 2;
    driver->num_buffer = num_buffer;
    return driver->funcs.set_num_buffer(driver);
}

// Values other than 0 and 1 are refused before the object changes, so the earlier mode stays in
// force.
int axSetAudioBlockingMode(AxAudioDriver *driver, int block_mode)
{
    if (driver == nullptr || (block_mode != 0 && block_mode != 1)) return 0;
    driver->block_mode = block_mode;
    return driver->funcs.set_block_mode(driver);
}

// The object is filled in first because the built-in driver's slot takes the callback from it and
// not from the arguments. The result is the requested set of call types; what the driver emits
// itself is kept apart in supported_call_type.
uint32_t axSetAudioCallbackFunc(AxAudioDriver *driver, uint32_t call_type, AxAudioCallbackFunc callback,
                                void *user_data)
{
    if (driver == nullptr) return 0;
    driver->call_type = call_type;
    driver->callback = callback;
    driver->user_data = user_data;
    driver->supported_call_type = driver->funcs.set_callback(driver, call_type, callback, user_data);
    return driver->call_type;
}

// Gives the device side's value, which can differ from the one the application set;
// axGetAudioDataSampleBit gives that one.
int axGetAudioSampleBit(AxAudioDriver *driver, int *samp_bit)
{
    return getValue(driver, &AxAudioDriver::samp_bit, samp_bit);
}

int axGetAudioDataSampleBit(AxAudioDriver *driver, int *samp_bit)
{
    return getValue(driver, &AxAudioDriver::data_samp_bit, samp_bit);
}

int axGetAudioSampleRate(AxAudioDriver *driver, double *samp_rate)
{
    return getValue(driver, &AxAudioDriver::samp_rate, samp_rate);
}

int axGetAudioChannel(AxAudioDriver *driver, int *num_channel)
{
    return getValue(driver, &AxAudioDriver::num_channel, num_channel);
}

int axGetAudioBufferSize(AxAudioDriver *driver, int *buffer_size)
{
    return getValue(driver, &AxAudioDriver::buffer_size, buffer_size);
}

int axGetAudioNumBuffer(AxAudioDriver *driver, int *num_buffer)
{
    return getValue(driver, &AxAudioDriver::num_buffer, num_buffer);
}

int axGetAudioBlockingMode(AxAudioDriver *driver, int *block_mode)
{
    return getValue(driver, &AxAudioDriver::block_mode, block_mode);
}
