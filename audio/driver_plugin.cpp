// Audio-device plug-ins as audio drivers: the table of their names and the
// driver slots that forward to the plug-in held in driver_data.

#include "audio/driver_plugin.h"

#include <cstring>
#include <mutex>
#include <type_traits>

#include "audio/io_plugin.h"
#include "base/memory.h"
#include "base/path.h"

namespace {

// Filled at the first use and kept for the life of the process;
// g_driver_plugins_lock guards the table and its count (-1: not listed yet).
constinit std::mutex g_driver_plugins_lock;
// A lock with a destructor would be destroyed at process exit; without one, code that still asks
// for the driver list during shutdown finds a usable lock.
static_assert(std::is_trivially_destructible_v<std::mutex>);
char g_driver_plugin_names[AX_MAX_AUDIO_DRIVER_PLUGIN][AX_AUDIO_DRIVER_PLUGIN_NAME_SIZE];
int g_num_driver_plugin = -1;

// The caller holds g_driver_plugins_lock and passes the number of slots filled so far, because
// g_num_driver_plugin is not set until the listing ends.
bool isListed(int count, const char *name)
{
    for (int i = 0; i < count; i++) {
        if (strcmp(g_driver_plugin_names[i], name) == 0) return true;
    }
    return false;
}

// The name search gives a plug-in once per file type and once more without
// one; each plug-in is listed once. A base name too long for a slot is left
// out rather than cut to a name that would load something else.
void listDriverPlugins(AxPluginHostData *host_data)
{
    int count = 0;
    // The search copies up to 256 bytes into this array without being told its size, so the array
    // must not become smaller than that.
    char file_name[AX_AUDIO_DRIVER_PLUGIN_NAME_SIZE];
    // index steps through the search results and count through the filled slots; they part at each
    // skipped or repeated name. If the search gives a, a, b, index ends at 3 and count at 2.
    for (int index = 0; count < AX_MAX_AUDIO_DRIVER_PLUGIN; index++) {
        if (axSearchPluginNameFromHostData(host_data, index, AX_RW_PLUGIN_TYPE, AX_DEVICE_TYPE_AUDIO,
                                           file_name) != 1)
            break;
        // The base name is an allocation of its own: it is cut in place and freed at the end of
        // the pass, listed or not.
        char *name = xaxGetBaseName(file_name);
        if (name == nullptr) continue;
        axRemoveSuffix(name, nullptr);
        if (strlen(name) < AX_AUDIO_DRIVER_PLUGIN_NAME_SIZE && !isListed(count, name)) {
            axStrCopy(g_driver_plugin_names[count], AX_AUDIO_DRIVER_PLUGIN_NAME_SIZE, name);
            count++;
        }
        axFree(name);
    }
    // Set last, and also when nothing was found: 0 means listed and empty, while a negative count
    // makes the next call search again.
    g_num_driver_plugin = count;
}

// A null host gives 0 without marking the list as made, so a later call with a host still fills
// it. The table is shared: the host that fills it decides what other hosts see.
int countDriverPlugins(AxPluginHostData *host_data)
{
    if (host_data == nullptr) return 0;
    // The search takes g_file_types_lock while this lock is held, so code holding
    // g_file_types_lock must not call in here. Nor may anything that the listing runs, as
    // std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_driver_plugins_lock);
    if (g_num_driver_plugin < 0) listDriverPlugins(host_data);
    return g_num_driver_plugin;
}

// Holds the plug-in from a successful initDriver until freeDriver clears it; the forwarding slots
// must be called between those two.
AxPlugin *pluginOf(AxAudioDriver *driver) { return static_cast<AxPlugin *>(driver->driver_data); }

// Loads the plug-in by name and hands its ownership to driver_data. Returns 1 on success and 0 for
// a null or empty name, a failed load or a plug-in of another kind.
int initDriver(AxAudioDriver *driver, const char *name, AxPluginHostData *host_data)
{
    if (host_data == nullptr) host_data = axGetPluginHostData();
    if (name == nullptr || name[0] == '\0') return 0;
    AxPlugin *plugin = axLoadPluginFromHostData(host_data, name);
    if (plugin == nullptr) return 0;
    // Loading by name does not check the kind, so a file plug-in can turn up here; it is released
    // at once.
    if (axIsAudioDriverPlugin(plugin) != 1) {
        axFreePlugin(plugin);
        driver->driver_data = nullptr;
        return 0;
    }
    driver->driver_data = plugin;
    return 1;
}

// Clearing driver_data makes a second call return 0 instead of freeing the plug-in twice.
int freeDriver(AxAudioDriver *driver)
{
    if (driver->driver_data == nullptr) return 0;
    int result = axFreePlugin(pluginOf(driver));
    driver->driver_data = nullptr;
    return result;
}

// There is nothing to release here, since freeDriver gives back the plug-in held in driver_data.
int freeDriverData(AxAudioDriver *driver) { return driver != nullptr ? 1 : 0; }

int getNumDevice(AxAudioDriver *driver, int *count) { return axGetPluginNumDevice(pluginOf(driver), count); }

const char *getDeviceName(AxAudioDriver *driver, int index)
{
    return axGetPluginDeviceName(pluginOf(driver), index);
}

int selectDevice(AxAudioDriver *driver, int index) { return axSelectPluginDevice(pluginOf(driver), index); }

uint32_t getDriverFlags(AxAudioDriver *driver) { return axGetPluginFlags(pluginOf(driver)); }

int displayOptionDialog(AxAudioDriver *driver) { return axSetPluginDefaultOptions(pluginOf(driver)); }

int setBufferSize(AxAudioDriver *driver)
{
    return axSetPluginBufferSize(pluginOf(driver), driver->buffer_size);
}

int setNumBuffer(AxAudioDriver *driver)
{
    // This setting goes by address, unlike the buffer size above; openDevice later reads the
    // settled value back into the same field.
    return axSetPluginOtherInfo(pluginOf(driver), "num_buffer", &driver->num_buffer);
}

int setBlockMode(AxAudioDriver *driver)
{
    return axSetPluginOtherInfo(pluginOf(driver), "blocking_mode", &driver->block_mode);
}

// The plug-in gets the application's callback itself, with the driver
// object as host data; it answers with the call types it emits.
uint32_t setCallback(AxAudioDriver *driver, uint32_t call_type, AxAudioCallbackFunc callback, void *user_data)
{
    AxPlugin *plugin = pluginOf(driver);
    // The function goes first: a plug-in that refuses it gets none of the other callback settings,
    // and 0 reports that it emits nothing.
    if (axSetPluginOtherInfo(plugin, "device_callback_func", reinterpret_cast<void *>(callback)) != 1)
        return 0;
    axSetPluginOtherInfo(plugin, "device_callback_host_data", driver);
    axSetPluginOtherInfo(plugin, "device_callback_data", user_data);
    // The wanted types are taken from the driver object, so its call_type must be set before this
    // slot is called.
    axSetPluginOtherInfo(plugin, "device_callback_type", &driver->call_type);
    uint32_t emitted = 0;
    axGetPluginOtherInfo(plugin, "device_callback_type", &emitted);
    return emitted;
}

int setSampBit(AxAudioDriver *driver) { return axSetPluginSampleBit(pluginOf(driver), driver->samp_bit); }

int setSampRate(AxAudioDriver *driver) { return axSetPluginSampleRate(pluginOf(driver), driver->samp_rate); }

int setChannel(AxAudioDriver *driver) { return axSetPluginNumChannel(pluginOf(driver), driver->num_channel); }

// The plug-in may settle other values than asked: the object takes them.
int openDevice(AxAudioDriver *driver, const char *mode)
{
    AxPlugin *plugin = pluginOf(driver);
    if (axOpenPlugin(plugin, nullptr, mode) != 1) return 0;
    // Read back once the device is open, because the sample conversion compares data_samp_bit with
    // samp_bit. If 24 bits were asked and the plug-in settled on 16, later writes are narrowed.
    axGetPluginSampleBit(plugin, &driver->samp_bit);
    axGetPluginSampleRate(plugin, &driver->samp_rate);
    axGetPluginBufferSize(plugin, &driver->buffer_size);
    axGetPluginOtherInfo(plugin, "num_buffer", &driver->num_buffer);
    axGetPluginOtherInfo(plugin, "blocking_mode", &driver->block_mode);
    return 1;
}

int closeDevice(AxAudioDriver *driver) { return axClosePlugin(pluginOf(driver)); }

// A negative position means failure and gives 0, though it is still stored; position may be null
// when just the result matters.
int getOutputPosition(AxAudioDriver *driver, int64_t *position)
{
    int64_t value = axGetPluginCurrentPosition(pluginOf(driver));
    if (position != nullptr) *position = value;
    return value >= 0 ? 1 : 0;
}

int stopDevice(AxAudioDriver *driver) { return axStopPlugin(pluginOf(driver)); }

int32_t writeDevice(AxAudioDriver *driver, const void *data, int32_t count)
{
    return axWritePlugin(pluginOf(driver), const_cast<void *>(data), count);
}

int syncDevice(AxAudioDriver *driver) { return axFlushPlugin(pluginOf(driver)); }

int32_t readDevice(AxAudioDriver *driver, void *data, int32_t count)
{
    return axReadPlugin(pluginOf(driver), data, count);
}

// The entries are matched to the slots by position. Many share one signature, such as setSampBit,
// setSampRate and setChannel, so the compiler would not notice two of them swapped.
const AxAudioDriverFuncs kPluginDriverFuncs = {
    initDriver,     freeDriver,          freeDriverData, getNumDevice, getDeviceName, selectDevice,
    getDriverFlags, displayOptionDialog, setBufferSize,  setNumBuffer, setBlockMode,  setCallback,
    setSampBit,     setSampRate,         setChannel,     openDevice,   closeDevice,   getOutputPosition,
    stopDevice,     writeDevice,         syncDevice,     readDevice,
};

} // namespace

int axIsRwPlugin(AxPlugin *plugin)
{
    return plugin != nullptr && axEqPluginType(plugin, AX_RW_PLUGIN_TYPE) == 1 ? 1 : 0;
}

// The rw check comes first and also turns away a null plug-in, so the device type is not asked of
// one.
int axIsAudioDriverPlugin(AxPlugin *plugin)
{
    return axIsRwPlugin(plugin) == 1 && axGetPluginDeviceType(plugin) == AX_DEVICE_TYPE_AUDIO ? 1 : 0;
}

int axGetNumAudioDriverPlugin(void) { return countDriverPlugins(axGetPluginHostData()); }

// The names stay in place until the next listing overwrites them, so pointers handed out earlier
// may then show another name. The search keeps its own list, which axForgetPluginFileTypes drops.
void axForgetAudioDriverPlugins(void)
{
    std::lock_guard<std::mutex> lock(g_driver_plugins_lock);
    g_num_driver_plugin = -1;
}

int axGetNumAudioDriverPluginFromHostData(AxPluginHostData *host_data)
{
    return countDriverPlugins(host_data);
}

const char *axGetAudioDriverPluginName(int index)
{
    return axGetAudioDriverPluginNameFromHostData(axGetPluginHostData(), index);
}

const char *axGetAudioDriverPluginNameFromHostData(AxPluginHostData *host_data, int index)
{
    // Counting first also fills the table on first use, and a null host gives 0, so every index is
    // then out of range.
    int count = countDriverPlugins(host_data);
    if (index < 0 || index >= count) return nullptr;
    return g_driver_plugin_names[index];
}

const AxAudioDriverFuncs *axGetPluginAudioDriverFuncs(void) { return &kPluginDriverFuncs; }
