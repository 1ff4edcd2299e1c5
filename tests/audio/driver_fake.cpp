/*
 * Stands in for an audio back end so that tests can see what the front end asks of it.
 * makeFakeDriver clears the shared g_fake, creates a real driver object by name, lets its original
 * table free its data, then swaps in kFakeFuncs. From then on the slots work on g_fake: writes
 * append bytes and move the position on, reads drain the source, and most other slots just log
 * their name. A second makeFakeDriver call wipes what the first driver recorded, so results must
 * be read before it.
 */
#include "tests/audio/driver_fake.h"

#include <cstdlib>
#include <cstring>

FakeDevice g_fake;

namespace {

// Bytes per sample for the driver's current code: 8 gives 1, 16 gives 2, 24 and 33 give 4, and 34
// or more gives 8.
int sampleBytes(const AxAudioDriver *driver)
{
    int code = driver->samp_bit;
    return code == 8 ? 1 : code <= 16 ? 2 : code <= 33 ? 4 : 8;
}

int logged(const char *slot)
{
    g_fake.calls.push_back(slot);
    return 1;
}

const char *kDevices[] = {"first", "second"};

const AxAudioDriverFuncs kFakeFuncs = {
    [](AxAudioDriver *, const char *, AxPluginHostData *) { return logged("init_driver"); },
    [](AxAudioDriver *) { return logged("free_driver"); },
    [](AxAudioDriver *) { return logged("free_driver_data"); },
    [](AxAudioDriver *, int *count) {
        *count = 2;
        return logged("get_num_device");
    },
    [](AxAudioDriver *, int index) -> const char * {
        // Not logged, so name lookups leave no trace in the call lists that tests compare.
        return index >= 0 && index < 2 ? kDevices[index] : nullptr;
    },
    [](AxAudioDriver *, int index) {
        g_fake.selected_device = index;
        return logged("select_device");
    },
    nullptr,
    nullptr,
    [](AxAudioDriver *) { return logged("set_buffer_size"); },
    [](AxAudioDriver *) { return logged("set_num_buffer"); },
    [](AxAudioDriver *) { return logged("set_block_mode"); },
    [](AxAudioDriver *, uint32_t call_type, AxAudioCallbackFunc, void *) -> uint32_t {
        logged("set_callback");
        // The answer is the part of the requested types that the fake claims to emit itself,
        // though it never calls the callback.
        return call_type & g_fake.emitted_call_types;
    },
    [](AxAudioDriver *driver) {
        // Lowers but never raises: with a maximum of 16, a request for 32 leaves 16 and a request
        // for 8 stays 8.
        if (driver->samp_bit > g_fake.max_samp_bit) driver->samp_bit = g_fake.max_samp_bit;
        return logged("set_samp_bit");
    },
    [](AxAudioDriver *) { return logged("set_samp_rate"); },
    [](AxAudioDriver *) { return logged("set_channel"); },
    [](AxAudioDriver *, const char *mode) { return logged((std::string("open ") + mode).c_str()); },
    [](AxAudioDriver *) { return logged("close"); },
    [](AxAudioDriver *, int64_t *position) {
        *position = g_fake.position;
        return g_fake.position_result;
    },
    [](AxAudioDriver *) { return logged("stop"); },
    [](AxAudioDriver *driver, const void *data, int32_t count) -> int32_t {
        // Recorded before the failure check, so a failing call is counted too. With
        // fail_from_write 2 the first write succeeds, and later ones store no bytes and leave the
        // position alone.
        g_fake.write_counts.push_back(count);
        if (g_fake.fail_from_write > 0 &&
            static_cast<int>(g_fake.write_counts.size()) >= g_fake.fail_from_write)
            return g_fake.failed_write_result;
        const auto *in = static_cast<const unsigned char *>(data);
        g_fake.written.insert(g_fake.written.end(), in,
                              in + static_cast<size_t>(count) * sampleBytes(driver));
        g_fake.position += count;
        return count;
    },
    [](AxAudioDriver *) { return logged("sync"); },
    [](AxAudioDriver *driver, void *data, int32_t count) -> int32_t {
        size_t bytes = static_cast<size_t>(count) * sampleBytes(driver);
        size_t left = g_fake.source.size() - g_fake.read_offset;
        // A short source gives a short read: with 6 bytes left at code 16, a request for 5 samples
        // returns 3, and the next read returns 0.
        if (bytes > left) bytes = left;
        memcpy(data, g_fake.source.data() + g_fake.read_offset, bytes);
        g_fake.read_offset += bytes;
        return static_cast<int32_t>(bytes / sampleBytes(driver));
    },
};

} // namespace

AxAudioDriver *makeFakeDriver(const char *name)
{
    g_fake = FakeDevice{};
    // Keep the user's plug-in folders out unless the test chose a path.
    if (getenv("AX_PLUGIN_PATH") == nullptr) {
        setenv("AX_PLUGIN_PATH", "/nonexistent/ax_driver_test_plugins", 1);
        axSetPluginSearchPath(nullptr);
    }
    AxAudioDriver *driver = axCreateAudioDriver(name);
    if (driver == nullptr) return nullptr;
    // Must run before the swap, because the fake free_driver only logs and would release nothing.
    driver->funcs.free_driver(driver);
    driver->funcs = kFakeFuncs;
    return driver;
}
