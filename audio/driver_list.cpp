// The list of drivers (the built-in driver, then the audio-device plug-ins)
// and the host-wide list of their devices.

#include "audio/driver_list.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "audio/driver_plugin.h"
#include "base/debug.h"
#include "base/exit.h"
#include "base/memory.h"

namespace {

// Numbers the drivers with the built-in one first and the plug-ins after it, and keeps one linked
// list of the devices they report. The first device query builds the list by creating each driver
// for a moment, asking for its devices and freeing it again; later queries walk the same nodes,
// even when they pass other host data. Driver queries and name resolution do not use that list.
// The lock is held from the search until a result is copied, so callers receive strings of their
// own and never a node.
const int kNumBuiltinDriver = 1;

// Owns both strings; freeDevices releases them together with the node.
struct DeviceNode {
    char *driver_name;
    int device_index;
    char *device_name;
    DeviceNode *prev;
    DeviceNode *next;
};

// Built at the first use and freed at exit; g_devices_lock guards
// g_devices and g_devices_built.
constinit std::mutex g_devices_lock;
// A mutex without a destructor to run can still be locked by freeDevices among the exit callbacks,
// whatever order the program's static objects are torn down in.
static_assert(std::is_trivially_destructible_v<std::mutex>);
DeviceNode *g_devices = nullptr;
// Kept apart from g_devices because a build that finds no devices leaves the head null and must
// still count as done.
bool g_devices_built = false;

int numDriver(AxPluginHostData *host_data)
{
    return kNumBuiltinDriver + axGetNumAudioDriverPluginFromHostData(host_data);
}

// Index 0 is the built-in driver and index 1 is plug-in 0. An index past the end is left to the
// plug-in listing to answer.
const char *driverName(AxPluginHostData *host_data, int index)
{
    if (index < 0) return nullptr;
    if (index < kNumBuiltinDriver) return AX_WAVE_DEVICE_DRIVER_NAME;
    return axGetAudioDriverPluginNameFromHostData(host_data, index - kNumBuiltinDriver);
}

// Takes the lock itself, so it must not be called by code that already holds it. The signature is
// that of an exit callback, and the argument is unused.
void freeDevices(void *)
{
    std::lock_guard<std::mutex> lock(g_devices_lock);
    for (DeviceNode *node = g_devices; node != nullptr;) {
        // Read before the node is freed, as the link lies in the freed memory.
        DeviceNode *next = node->next;
        axFree(node->driver_name);
        axFree(node->device_name);
        axFree(node);
        node = next;
    }
    g_devices = nullptr;
    g_devices_built = false; // a later use builds the list again
}

// Returns the new tail, which the caller passes back in for the next device, so appending needs no
// walk. A null tail makes the node the head of the list. A missing device name is stored as an
// empty string, so that joinedName can take its length.
DeviceNode *appendDevice(DeviceNode *tail, const char *driver_name, int index, const char *device_name)
{
    auto *node = static_cast<DeviceNode *>(xaxMalloc(sizeof(DeviceNode)));
    *node = DeviceNode{xaxStrClone(driver_name), index,
                       xaxStrClone(device_name != nullptr ? device_name : ""), tail, nullptr};
    if (tail != nullptr)
        tail->next = node;
    else
        g_devices = node;
    return node;
}

// Needs a driver object only to ask for names and never opens a device. A driver that cannot be
// created leaves the tail unchanged, so the remaining drivers are still listed.
DeviceNode *appendDriverDevices(AxPluginHostData *host_data, DeviceNode *tail, const char *driver_name)
{
    axSetStdFiles(stdin, stdout, stderr);
    AxAudioDriver *driver = axInitAudioDriver(host_data, driver_name);
    if (driver == nullptr) return tail;
    int count = 0;
    if (driver->funcs.get_num_device(driver, &count) == 1) {
        for (int i = 0; i < count; i++) {
            tail = appendDevice(tail, driver_name, i, driver->funcs.get_device_name(driver, i));
        }
    }
    // Also takes back the exit callback that axInitAudioDriver registered for this short-lived
    // object.
    axFreeAudioDriver(driver);
    return tail;
}

// Compares with the drivers before this index only, so the first holder of a name is the one that
// gets listed.
bool isEarlierDriver(AxPluginHostData *host_data, int index, const char *name)
{
    for (int i = 0; i < index; i++) {
        const char *earlier = driverName(host_data, i);
        if (earlier != nullptr && strcmp(earlier, name) == 0) return true;
    }
    return false;
}

// A name given twice (a plug-in shadowing the built-in driver) creates the
// same driver each time: its devices are listed once.
void buildDevices(AxPluginHostData *host_data)
{
    DeviceNode *tail = nullptr;
    int count = numDriver(host_data);
    for (int i = 0; i < count; i++) {
        const char *name = driverName(host_data, i);
        if (name != nullptr && !isEarlierDriver(host_data, i, name)) {
            tail = appendDriverDevices(host_data, tail, name);
        }
    }
    // Registered once per build; the list then lives until exit or until axForgetAudioDevices.
    axAddExitCallback(freeDevices, nullptr);
}

// A null or empty driver name matches every node, which is how the list over all drivers is read.
bool belongsTo(const DeviceNode *node, const char *driver_name)
{
    return driver_name == nullptr || driver_name[0] == '\0' || strcmp(node->driver_name, driver_name) == 0;
}

// The index-th node of the driver (of all drivers for no name); the list
// is built first when needed. The caller holds g_devices_lock.
const DeviceNode *findDevice(AxPluginHostData *host_data, const char *driver_name, int index)
{
    if (!g_devices_built) {
        g_devices_built = true;
        buildDevices(host_data);
    }
    for (const DeviceNode *node = g_devices; node != nullptr; node = node->next) {
        // The index drops only for nodes that belong to the driver. With nodes a, a, b and index 0
        // for "b", the two a nodes are passed over without touching it, and the third is returned.
        if (belongsTo(node, driver_name) && index-- == 0) return node;
    }
    return nullptr;
}

char *joinedName(const char *driver_name, const char *device_name)
{
    // One byte for the slash and one for the terminator: "wave" and "null" need 4 + 1 + 4 + 1 =
    // 10.
    size_t size = strlen(driver_name) + 1 + strlen(device_name) + 1;
    auto *name = static_cast<char *>(xaxMalloc(static_cast<int>(size)));
    if (name != nullptr) snprintf(name, size, "%s/%s", driver_name, device_name);
    return name;
}

// Whether the name starts with "driver/" for a driver that is there (and
// is the wanted one, when one is wanted).
bool startsWithDriver(AxPluginHostData *host_data, const char *name, const char *wanted)
{
    const char *slash = strchr(name, '/');
    if (slash == nullptr) return false;
    const size_t length = static_cast<size_t>(slash - name);
    // The lengths are compared as well because strncmp looks only at the part before the slash;
    // otherwise "wave2" would match a name that starts with "wave/".
    if (wanted[0] != '\0' && (strlen(wanted) != length || strncmp(wanted, name, length) != 0)) return false;
    int count = numDriver(host_data);
    for (int i = 0; i < count; i++) {
        const char *driver = driverName(host_data, i);
        if (driver != nullptr && strlen(driver) == length && strncmp(driver, name, length) == 0) return true;
    }
    return false;
}

} // namespace

// The loop runs on after a match, so the last driver of a name wins: a plug-in called "wave"
// replaces the built-in driver for that name. An empty name returns before the loop and still
// gives the built-in one. Null means that no driver has the name.
const AxAudioDriverFuncs *_axResolveAudioDriver(AxPluginHostData *host_data, const char *driver_name)
{
    if (driver_name == nullptr || driver_name[0] == '\0') return axGetWaveDeviceDriverFuncs();
    const AxAudioDriverFuncs *funcs = nullptr;
    int count = numDriver(host_data);
    for (int i = 0; i < count; i++) {
        const char *name = driverName(host_data, i);
        if (name == nullptr || strcmp(name, driver_name) != 0) continue;
        funcs = i < kNumBuiltinDriver ? axGetWaveDeviceDriverFuncs() : axGetPluginAudioDriverFuncs();
    }
    return funcs;
}

int axGetNumAudioDriver(void) { return axGetNumAudioDriverFromHostData(axGetPluginHostData()); }

int axGetNumAudioDriverFromHostData(AxPluginHostData *host_data) { return numDriver(host_data); }

char *xaxGetAudioDriverName(int index)
{
    return xaxGetAudioDriverNameFromHostData(axGetPluginHostData(), index);
}

// Returns a copy to be freed with axFree, or null for an index that has no driver.
char *xaxGetAudioDriverNameFromHostData(AxPluginHostData *host_data, int index)
{
    const char *name = driverName(host_data, index);
    return name != nullptr ? xaxStrClone(name) : nullptr;
}

void axForgetAudioDevices(void)
{
    // The registration goes along with the list, as the next build adds it again; otherwise they
    // would pile up with each rebuild.
    axRemoveExitCallback(freeDevices, nullptr);
    freeDevices(nullptr);
}

int axGetNumAudioDevice(const char *driver_name)
{
    return axGetNumAudioDeviceFromHostData(axGetPluginHostData(), driver_name);
}

// Building the list creates driver objects, which may take the lock of the
// plug-in listing, never this one: the lock order is devices, then plug-ins.
int axGetNumAudioDeviceFromHostData(AxPluginHostData *host_data, const char *driver_name)
{
    std::lock_guard<std::mutex> lock(g_devices_lock);
    // Counts by asking for index 0, 1, 2 and so on until one is missing: with two devices, index 2
    // gives null and the result is 2.
    int count = 0;
    while (findDevice(host_data, driver_name, count) != nullptr) count++;
    return count;
}

char *xaxGetAudioDeviceName(const char *driver_name, int index)
{
    return xaxGetAudioDeviceNameFromHostData(axGetPluginHostData(), driver_name, index);
}

char *xaxGetAudioDeviceNameFromHostData(AxPluginHostData *host_data, const char *driver_name, int index)
{
    // A negative index would only count further away from 0, so it is turned down before the lock
    // is taken or the list is built.
    if (index < 0) return nullptr;
    // Held until the name is copied, since freeDevices could otherwise release the node in
    // between.
    std::lock_guard<std::mutex> lock(g_devices_lock);
    const DeviceNode *node = findDevice(host_data, driver_name, index);
    if (node == nullptr) return nullptr;
    // With a driver named, the result is the bare device name such as "null"; over all drivers it
    // is "wave/null", which tells equal device names apart.
    if (driver_name != nullptr && driver_name[0] != '\0') return xaxStrClone(node->device_name);
    return joinedName(node->driver_name, node->device_name);
}

char *xaxGetAudioDeviceFullName(const char *driver_name, const char *device_name)
{
    return xaxGetAudioDeviceFullNameFromHostData(axGetPluginHostData(), driver_name, device_name);
}

char *xaxGetAudioDeviceFullNameFromHostData(AxPluginHostData *host_data, const char *driver_name,
                                            const char *device_name)
{
    if (driver_name == nullptr) driver_name = "";
    if (device_name == nullptr) device_name = "";
    // Only a prefix that names a driver counts as one. In "file:/tmp/a.wav" the part before the
    // slash is "file:", so without a driver of that name the result is "/file:/tmp/a.wav" for an
    // empty driver name. Creation splits this at the first slash into an empty driver, which is
    // the built-in one, and the full device name.
    if (startsWithDriver(host_data, device_name, driver_name)) return xaxStrClone(device_name);
    return joinedName(driver_name, device_name);
}
