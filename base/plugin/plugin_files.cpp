// The list of plug-in files in the plug-in folders, cached in the host
// data, and the searches that load each known plug-in and test it.

#include <algorithm>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/plugin/plugin.h"
#include "base/plugin/registry.h"

namespace {

const int kFileListGrowth = 8;
const char *const kPluginSuffix = ".so";

bool hasPluginSuffix(const std::string &path)
{
    const char *suffix = axGetSuffix(path.c_str());
    return suffix != nullptr && axStrCaseCmp(suffix, kPluginSuffix) == 0;
}

// Entries sorted by name: the order of a folder listing is otherwise the
// file system's own, and the choice among plug-ins must not depend on it.
std::vector<std::string> folderEntries(const std::string &folder)
{
    std::vector<std::string> entries;
    AxDir *dir = axOpenDir(folder.c_str());
    while (const char *entry = axReadDir(dir)) {
        std::string name = entry;
        if (name == "." || name == "..") continue;
        entries.push_back(folder + AX_DIR_SEPARATOR + name);
    }
    axCloseDir(dir);
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool isListedFile(const AxPluginHostData *host_data, const std::string &path)
{
    for (int i = 0; i < host_data->num_plugin_file; i++) {
        if (_axSamePluginName(host_data->plugin_file[i], path.c_str())) return true;
    }
    return false;
}

void appendFile(AxPluginHostData *host_data, const std::string &path, int &capacity)
{
    if (host_data->num_plugin_file == capacity) {
        capacity += kFileListGrowth;
        host_data->plugin_file = static_cast<char **>(
            xaxRealloc(host_data->plugin_file, capacity * static_cast<int>(sizeof(char *))));
    }
    host_data->plugin_file[host_data->num_plugin_file++] = xaxStrClone(path.c_str());
}

// Set once by the library that keeps plug-in descriptions; read under the
// plug-in lock.
AxKnownPluginFileFunc known_plugin_file = nullptr;

bool loadsAsPlugin(const std::string &path)
{
    if (known_plugin_file != nullptr && known_plugin_file(path.c_str()) == 1) return true;
    AxPlugin *plugin = axLoadPlugin(path.c_str());
    if (plugin == nullptr) return false;
    axFreePlugin(plugin);
    return true;
}

// A plug-in whose name an earlier folder already gave is shadowed by it:
// loading by that name always finds the earlier one.
void buildFileList(AxPluginHostData *host_data)
{
    int capacity = kFileListGrowth;
    host_data->plugin_file = static_cast<char **>(xaxMalloc(capacity * static_cast<int>(sizeof(char *))));
    host_data->num_plugin_file = 0;
    std::vector<std::string> folders;
    _axGetPluginFolders(folders);
    for (const std::string &folder : folders) {
        for (const std::string &path : folderEntries(folder)) {
            if (!hasPluginSuffix(path) || !axIsFile(path.c_str())) continue;
            if (isListedFile(host_data, path) || !loadsAsPlugin(path)) continue;
            appendFile(host_data, path, capacity);
        }
    }
}

// The position-th listed record without a library: the linked-in records,
// which follow the plug-in files in the enumeration.
const char *linkedInName(const AxPluginHostData *host_data, int position)
{
    for (AxPluginRecList *node = host_data->rec_list; node != nullptr; node = node->next) {
        if (node->handle != nullptr) continue;
        if (position-- == 0) return node->name;
    }
    return nullptr;
}

} // namespace

void axSetKnownPluginFileFunc(AxKnownPluginFileFunc func)
{
    AxPluginLock lock;
    known_plugin_file = func;
}

void _axFreePluginFileCache(AxPluginHostData *host_data)
{
    AxPluginLock lock;
    for (int i = 0; i < host_data->num_plugin_file; i++) axFree(host_data->plugin_file[i]);
    axFree(host_data->plugin_file);
    host_data->plugin_file = nullptr;
    host_data->num_plugin_file = 0;
}

const char *axSearchPluginFile(AxPluginHostData *host_data, int index)
{
    if (host_data == nullptr) return nullptr;
    AxPluginLock lock;
    if (index < 0) {
        _axFreePluginFileCache(host_data);
        return nullptr;
    }
    if (host_data->plugin_file == nullptr) buildFileList(host_data);
    if (index < host_data->num_plugin_file) return host_data->plugin_file[index];
    return linkedInName(host_data, index - host_data->num_plugin_file);
}

const char *axSearchDefaultPluginFile(int index) { return axSearchPluginFile(axGetPluginHostData(), index); }

char *xaxSearchPluginFileFromHostData(AxPluginHostData *host_data, int index)
{
    AxPluginLock lock;
    const char *name = axSearchPluginFile(host_data, index);
    return name != nullptr ? xaxStrClone(name) : nullptr;
}

char *xaxSearchPluginFile(int index) { return xaxSearchPluginFileFromHostData(axGetPluginHostData(), index); }

// The searches hold the lock only while they pick and load a name, so that
// a slow test (a reader looking into a file) does not stop other threads.
int axSearchSpecificPlugin(AxPluginTestFunc test, void *data)
{
    if (test == nullptr) return 0;
    int count = 0;
    for (int index = 0;; index++) {
        char *name = xaxSearchPluginFile(index);
        if (name == nullptr) break;
        AxPlugin *plugin = axLoadPlugin(name);
        axFree(name);
        if (plugin == nullptr) continue;
        if (test(plugin, data) == 1) count++;
        axFreePlugin(plugin);
    }
    return count;
}

AxPlugin *axSearchSpecificPlugin2(int *index, AxPluginTestFunc test, void *data)
{
    if (index == nullptr || test == nullptr) return nullptr;
    for (int i = std::max(*index, 0);; i++) {
        char *name = xaxSearchPluginFile(i);
        if (name == nullptr) break;
        AxPlugin *plugin = axLoadPlugin(name);
        axFree(name);
        if (plugin == nullptr) continue;
        if (test(plugin, data) == 1) {
            *index = i;
            return plugin;
        }
        axFreePlugin(plugin);
    }
    *index = -1;
    return nullptr;
}

char *xaxSearchSpecificPluginFile(int *index, AxPluginTestFunc test, void *data)
{
    if (index == nullptr || test == nullptr) return nullptr;
    for (int i = std::max(*index, 0);; i++) {
        char *name = xaxSearchPluginFile(i);
        if (name == nullptr) return nullptr;
        AxPlugin *plugin = axLoadPlugin(name);
        if (plugin != nullptr && test(plugin, data) == 1) {
            axFreePlugin(plugin);
            *index = i;
            return name;
        }
        axFreePlugin(plugin);
        axFree(name);
    }
}
