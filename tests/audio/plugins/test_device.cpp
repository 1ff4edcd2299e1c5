// A test audio-device plug-in ("rw 1.1", device type 1). It logs every slot,
// keeps what it is given, lists two devices and two file types, plays into
// memory and emits the output-position callback itself after each write.

#include <cstring>

#include "audio/io_plugin.h"
#include "tests/audio/plugins/test_device.h"

namespace {

// Implements a complete audio-device plug-in in memory, so that tests can see what the host asked
// of it. Each instance is one TestDeviceState: the setters store into it, the getters read from
// it, and an open overwrites the buffer settings. A write appends the data, advances the position
// and may call the host back before it returns. Most slots go through logged, which notes the call
// first. The slots are gathered in one static record, which the exported functions at the end hand
// to the host.
TestDeviceState *stateOf(void *instance) { return static_cast<TestDeviceState *>(instance); }

// Logs before the slot checks anything, so refused calls appear in the list too. Returns the state
// so that a setter can log and store in one expression.
TestDeviceState *logged(void *instance, const char *slot)
{
    TestDeviceState *state = stateOf(instance);
    state->calls.push_back(slot);
    return state;
}

// Each instance has a state of its own. freeInstance deletes it, and a state pointer obtained
// through "test_state" is invalid from then on.
void *initInstance(const char *) { return new TestDeviceState; }

int freeInstance(void *instance)
{
    delete stateOf(instance);
    return 1;
}

// The three lists run in parallel, one position for each file type, and end with null.
const char *kFileTypes[] = {"tdev1", "tdev2", nullptr};
const char *kDescriptions[] = {"Test device one", "Test device two", nullptr};
const char *kFilters[] = {"*.td1", "*.td2", nullptr};
// Has no closing null: the length is the 2 that getNumDevice reports, and the range checks in
// getDeviceName and selectDevice must agree with it.
const char *kDevices[] = {"first", "second"};

int setFileType(void *, int) { return 1; }
int getFileType(void *) { return 0; }

int getNumDevice(void *instance, int *count)
{
    logged(instance, "get_num_device");
    *count = 2;
    return 1;
}

const char *getDeviceName(void *, int index) { return index >= 0 && index < 2 ? kDevices[index] : nullptr; }

int selectDevice(void *instance, int index)
{
    // Stored before the range check: index 5 returns 0 but still leaves 5 in selected_device for a
    // test to see.
    logged(instance, "select_device")->selected_device = index;
    return index >= 0 && index < 2 ? 1 : 0;
}

int setBufferSize(void *instance, int32_t bytes)
{
    logged(instance, "set_buffer_size")->buffer_size = bytes;
    return 1;
}

// Like the other getters, this leaves no trace in calls.
int getBufferSize(void *instance, int32_t *bytes)
{
    *bytes = stateOf(instance)->buffer_size;
    return 1;
}

int setSampBit(void *instance, int code)
{
    logged(instance, "set_samp_bit")->samp_bit = code;
    return 1;
}

int getSampBit(void *instance, int *code)
{
    *code = stateOf(instance)->samp_bit;
    return 1;
}

int setNumChannel(void *instance, int count)
{
    logged(instance, "set_num_channel")->num_channel = count;
    return 1;
}

int getNumChannel(void *instance, int *count)
{
    *count = stateOf(instance)->num_channel;
    return 1;
}

int setSampRate(void *instance, double rate)
{
    logged(instance, "set_samp_rate")->samp_rate = rate;
    return 1;
}

int getSampRate(void *instance, double *rate)
{
    *rate = stateOf(instance)->samp_rate;
    return 1;
}

int setOtherInfo(void *instance, const char *key, void *value)
{
    // Logs the key itself, so calls mixes keys with slot names, and an unknown key is logged
    // before it is refused.
    TestDeviceState *state = logged(instance, key);
    // What value means depends on the key: for the two numbers it points to an int32_t that is
    // copied, while for the call-back keys the pointer itself is kept.
    if (strcmp(key, "num_buffer") == 0)
        state->num_buffer = *static_cast<int32_t *>(value);
    else if (strcmp(key, "blocking_mode") == 0)
        state->block_mode = *static_cast<int32_t *>(value);
    else if (strcmp(key, "device_callback_func") == 0) {
        // Lets a test play a device without call-back support; the host data, user data and type
        // keys are still accepted.
        if (state->refuse_callback) return 0;
        state->callback = reinterpret_cast<AxAudioCallbackFunc>(value);
    } else if (strcmp(key, "device_callback_host_data") == 0)
        state->callback_host_data = value;
    else if (strcmp(key, "device_callback_data") == 0)
        state->callback_user_data = value;
    else if (strcmp(key, "device_callback_type") == 0)
        state->callback_type = static_cast<uint32_t *>(value);
    else
        return 0;
    return 1;
}

int getOtherInfo(void *instance, const char *key, void *value)
{
    // "test_state" gives out the live state, not a copy, so a test can follow the calls and set
    // the knobs while the device is in use. "device_callback_type" answers with the one type this
    // device emits, whatever mask was set.
    TestDeviceState *state = stateOf(instance);
    if (strcmp(key, "test_state") == 0)
        *static_cast<TestDeviceState **>(value) = state;
    else if (strcmp(key, "num_buffer") == 0)
        *static_cast<int32_t *>(value) = state->num_buffer;
    else if (strcmp(key, "blocking_mode") == 0)
        *static_cast<int32_t *>(value) = state->block_mode;
    else if (strcmp(key, "device_callback_type") == 0)
        *static_cast<uint32_t *>(value) = AX_AUDIO_OUTPUT_POSITION_CALLBACK;
    else
        return 0;
    return 1;
}

int openDevice(void *instance, const char *file_name, const char *mode)
{
    TestDeviceState *state = logged(instance, "open");
    // Only a device is opened here, never a file. The refusal is logged but changes no other
    // state.
    if (file_name != nullptr) return 0;
    state->mode = mode;
    // Replaces what the host set before, so a host that reads the settings back after the open
    // gets 4096 and 7, not its own values.
    state->buffer_size = TEST_DEVICE_OPEN_BUFFER_SIZE;
    state->num_buffer = TEST_DEVICE_OPEN_NUM_BUFFER;
    return 1;
}

int closeDevice(void *instance)
{
    logged(instance, "close");
    return 1;
}

int64_t currentPosition(void *instance) { return stateOf(instance)->position; }

int stopDevice(void *instance)
{
    logged(instance, "stop");
    return 1;
}

int flushDevice(void *instance)
{
    logged(instance, "flush");
    return 1;
}

int32_t writeDevice(void *instance, void *data, int32_t length)
{
    TestDeviceState *state = logged(instance, "write");
    // length counts samples: 100 samples of 16 bits are 200 bytes. The integer division also suits
    // the float code, as 33 / 8 is 4.
    int bytes = length * (state->samp_bit / 8);
    auto *in = static_cast<unsigned char *>(data);
    state->written.insert(state->written.end(), in, in + bytes);
    state->position += length;
    // callback_type is the host's own variable, read anew at each write, so the host can switch
    // the call-back on or off later and must keep the variable alive.
    if (state->callback != nullptr && state->callback_type != nullptr &&
        (*state->callback_type & AX_AUDIO_OUTPUT_POSITION_CALLBACK) != 0) {
        // The call-back gets the address of this copy, which is valid only during the call. The
        // position already includes the samples of this write.
        int64_t position = state->position;
        if (state->callback(static_cast<AxAudioDriver *>(state->callback_host_data),
                            AX_AUDIO_OUTPUT_POSITION_CALLBACK, &position, nullptr,
                            state->callback_user_data) == 0)
            state->position_callbacks_answered_zero++;
    }
    return length;
}

// Records a ramp 0, 1, 2 ... of 16-bit samples.
int32_t readDevice(void *instance, void *data, int32_t length)
{
    // The ramp starts at 0 again in each read. Samples are 16-bit whatever samp_bit says, so data
    // needs room for 2 * length bytes.
    TestDeviceState *state = logged(instance, "read");
    auto *out = static_cast<int16_t *>(data);
    for (int32_t i = 0; i < length; i++) out[i] = static_cast<int16_t>(i);
    return state != nullptr ? length : -1;
}

AxIoPluginRec device_rec = [] {
    // Zeroes the whole record, so any slot not set below is null.
    AxIoPluginRec rec{};
    // Filled by position, so the values must keep the order of the header's fields.
    rec.header = {nullptr,
                  nullptr,
                  AX_RW_PLUGIN_TYPE,
                  "test_device",
                  1001,
                  0,
                  AX_PLUGIN_FLAG_THREAD_SAFE,
                  nullptr,
                  nullptr,
                  "Test audio device",
                  "test_device 1.1\n",
                  initInstance,
                  freeInstance,
                  nullptr,
                  nullptr};
    rec.device_type = AX_DEVICE_TYPE_AUDIO;
    rec.file_type_list = kFileTypes;
    rec.file_desc_list = kDescriptions;
    rec.file_filter_list = kFilters;
    rec.set_file_type = setFileType;
    rec.get_file_type = getFileType;
    rec.get_num_device = getNumDevice;
    rec.get_device_name = getDeviceName;
    rec.select_device = selectDevice;
    rec.set_buffer_size = setBufferSize;
    rec.get_buffer_size = getBufferSize;
    rec.set_samp_bit = setSampBit;
    rec.get_samp_bit = getSampBit;
    rec.set_num_channel = setNumChannel;
    rec.get_num_channel = getNumChannel;
    rec.set_samp_rate = setSampRate;
    rec.get_samp_rate = getSampRate;
    rec.set_other_info = setOtherInfo;
    rec.get_other_info = getOtherInfo;
    rec.open = openDevice;
    rec.close = closeDevice;
    rec.get_current_position = currentPosition;
    rec.stop = stopDevice;
    rec.direction.rw.write = writeDevice;
    rec.direction.rw.flush = flushDevice;
    rec.direction.rw.read = readDevice;
    return rec;
}();

} // namespace

// The record is static and built when the library is loaded, so the pointer stays valid as long as
// the library does.
AX_PLUGIN_EXPORT AxPluginRec *axGetPluginRec(void) { return &device_rec.header; }
AX_PLUGIN_EXPORT int32_t axPluginSystemVersion(void) { return AX_PLUGIN_HOST_VERSION; }
AX_PLUGIN_EXPORT int32_t axPluginSupportedVersion(void) { return AX_PLUGIN_MIN_SYSTEM_VERSION; }
