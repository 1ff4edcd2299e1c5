// The global host data: the list of known records, their registration and
// release, the language handed to plug-ins, and the process-wide lock.

#include <mutex>

#include <cstring>
#include <string>

#include "base/debug.h"
#include "base/exit.h"
#include "base/memory.h"
#include "base/mutex.h"
#include "base/path.h"
#include "base/plugin/plugin.h"
#include "base/plugin/registry.h"

namespace {

// The lock of registry.h; it guards every variable of this file.
constinit std::recursive_mutex plugin_lock;
// Null until globalHostData first makes it, and again once axFreeAllPluginRecList has released it,
// so a cleanup can be followed by a fresh start.
AxPluginHostData *global_host_data = nullptr;
// Kept apart from the host data so that a language set before that data exists, or before it is
// released, is copied into the next one made.
char default_language[AX_PLUGIN_LANGUAGE_SIZE];
bool exit_callback_registered = false;

// The base name without its suffix: the part of a name that says which
// plug-in it denotes.
std::string pluginKey(const char *name)
{
    // The suffix pointer lies inside base and points at the dot, so "/opt/a/flip.so" and "flip"
    // both give the key "flip". A name without a base name gives the empty key.
    const char *base = axGetBaseName(name);
    if (base == nullptr) return std::string();
    const char *suffix = axGetSuffix(base);
    return suffix == nullptr ? std::string(base) : std::string(base, static_cast<size_t>(suffix - base));
}

AxPluginHostData *globalHostData()
{
    // The caller holds the lock. The zeroed memory matters: a null rec_list is an empty list, and
    // a null plugin_file tells axSearchPluginFile that the folders have not been read yet.
    if (global_host_data == nullptr) {
        auto *host_data = static_cast<AxPluginHostData *>(xaxMalloc(sizeof(AxPluginHostData)));
        memset(host_data, 0, sizeof(*host_data));
        host_data->version = AX_PLUGIN_HOST_VERSION;
        axStrCopy(host_data->language, AX_PLUGIN_LANGUAGE_SIZE, default_language);
        global_host_data = host_data;
    }
    return global_host_data;
}

AxPluginRecList *findNodeByRec(AxPluginHostData *host_data, const AxPluginRec *rec)
{
    if (host_data == nullptr) return nullptr;
    for (AxPluginRecList *node = host_data->rec_list; node != nullptr; node = node->next) {
        if (node->rec == rec) return node;
    }
    return nullptr;
}

AxPluginRecList *lastNode(AxPluginHostData *host_data)
{
    // The list keeps no tail pointer, so the end is found by walking. An empty list gives null,
    // which addPluginRecList takes as "becomes the head" and the release loop as "done".
    AxPluginRecList *node = host_data->rec_list;
    while (node != nullptr && node->next != nullptr) node = node->next;
    return node;
}

void freeThreadInstances(AxPluginHost *host)
{
    AxThreadInstance *entry = host->thread_instances;
    while (entry != nullptr) {
        // Read before the entry is freed, as the link lives inside it.
        AxThreadInstance *next = entry->next;
        axFree(entry);
        entry = next;
    }
    host->thread_instances = nullptr;
}

int freePluginRecHost(AxPluginRec *rec, bool call_free)
{
    AxPluginHost *host = rec->host_data;
    // A record that was listed but never opened has no host, so its free function is not called
    // either.
    if (host == nullptr) return 0;
    // Runs while the host record is still whole, since the plug-in's own free function may use it.
    if (call_free && rec->free != nullptr) rec->free();
    if (host->version >= AX_PLUGIN_HOST_VERSION) axFree(host->host_area);
    axFree(host->buffer);
    freeThreadInstances(host);
    axDestroyMutex(host->mutex);
    axFree(host->name);
    axFree(host);
    // Clearing this makes the next _axAllocPlugin build a new host and call init again.
    rec->host_data = nullptr;
    return 1;
}

// Unlinked before the record's free runs, so that a free function that
// calls the core again never meets a half-removed node.
void removeNode(AxPluginHostData *host_data, AxPluginRecList *node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        host_data->rec_list = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
    freePluginRecHost(node->rec, true);
    // Saved before the node goes. The library is closed last because the record and its free
    // function may lie inside it.
    void *library = node->handle;
    axFree(node->name);
    axFree(node);
    axCloseLibrary(library);
}

void pluginExitCB(void *)
{
    AxPluginLock lock;
    axDebug(30, "pluginExitCB", "releasing the plug-ins\n");
    // Cleared before the cleanup, so that a plug-in listed during or after it registers the
    // callback anew.
    exit_callback_registered = false;
    axCleanupPlugins();
}

void registerExitCallback(AxPluginHostData *host_data)
{
    // The flag belongs to the process, the mark below to one host data: a host data made after a
    // release gets its mark without a second callback.
    if (!exit_callback_registered) {
        axAddExitCallback(pluginExitCB, nullptr);
        exit_callback_registered = true;
    }
    host_data->exit_callback_added = 1;
}

int addPluginRecList(AxPluginHostData *host_data, AxPluginRec *rec, const char *name, void *library)
{
    std::string key = pluginKey(name);
    for (AxPluginRecList *node = host_data->rec_list; node != nullptr; node = node->next) {
        // The first registration wins. Once "/opt/a/flip.so" is listed, another record called
        // "flip" is refused, and so is the same record under a different name.
        if (node->rec == rec || pluginKey(node->name) == key) {
            axDebug(10, "addPluginRecList", "plugin already added: %s\n", name);
            return 0;
        }
    }
    auto *node = static_cast<AxPluginRecList *>(xaxMalloc(sizeof(AxPluginRecList)));
    node->name = xaxStrClone(name);
    node->rec = rec;
    node->handle = library;
    node->next = nullptr;
    // Asked before the new node is linked, so this is the old tail, or null for an empty list.
    node->prev = lastNode(host_data);
    if (node->prev != nullptr)
        node->prev->next = node;
    else
        host_data->rec_list = node;
    registerExitCallback(host_data);
    return 1;
}

AxPluginHost *newHost(const char *name)
{
    auto *host = static_cast<AxPluginHost *>(xaxMalloc(sizeof(AxPluginHost)));
    memset(host, 0, sizeof(*host));
    host->name = xaxStrClone(name != nullptr ? name : "");
    host->version = AX_PLUGIN_HOST_VERSION;
    // Counts the handle that _axAllocPlugin is making at this moment; later handles add to it.
    host->ref_count = 1;
    host->mutex = axCreateMutex(nullptr);
    host->host_data_record = globalHostData();
    return host;
}

} // namespace

void _axLockPlugins(void) { plugin_lock.lock(); }
void _axUnlockPlugins(void) { plugin_lock.unlock(); }

AxPluginHostData *_axPeekPluginHostData(void) { return global_host_data; }

int _axSamePluginName(const char *name1, const char *name2)
{
    return pluginKey(name1) == pluginKey(name2) ? 1 : 0;
}

AxPluginRecList *_axFindPluginRecNode(AxPluginHostData *host_data, const char *name, int skip_loaded)
{
    if (host_data == nullptr || name == nullptr || name[0] == '\0') {
        axDebug(10, "searchPluginRecList", "input arg is invalid\n");
        return nullptr;
    }
    std::string key = pluginKey(name);
    for (AxPluginRecList *node = host_data->rec_list; node != nullptr; node = node->next) {
        // Keys are unique in the list, so passing over a loaded node means that its name is
        // reported as not listed.
        if (skip_loaded && node->handle != nullptr) continue;
        if (pluginKey(node->name) == key) return node;
    }
    axDebug(40, "searchPluginRecList", "not listed: %s\n", name);
    return nullptr;
}

int _axIsPluginRecListed(const AxPluginRec *rec)
{
    return findNodeByRec(global_host_data, rec) != nullptr ? 1 : 0;
}

AxPlugin *_axAllocPlugin(AxPluginRec *rec, const char *name, void *library)
{
    if (rec == nullptr) {
        axCloseLibrary(library);
        return nullptr;
    }
    AxPluginLock lock;
    AxPlugin *plugin = axAllocPluginHandle();
    plugin->rec = rec;
    plugin->handle = library;
    // Later handles share the host of the first one, and init is not run again.
    if (rec->host_data != nullptr) {
        rec->host_data->ref_count++;
        plugin->host = rec->host_data;
        return plugin;
    }
    // Set before init runs: an init function that opens its own record again then finds this host
    // and only raises the count, instead of starting a second init.
    rec->host_data = newHost(name);
    plugin->host = rec->host_data;
    if (rec->init != nullptr && rec->init(axGetPluginLanguage()) == 0) {
        axDebug(10, "allocPlugin", "init failed\n");
        // The record's free function is not called, because its init did not succeed.
        freePluginRecHost(rec, false);
        if (!_axIsPluginRecListed(rec)) axCloseLibrary(library);
        axFree(plugin);
        return nullptr;
    }
    AxPluginHostData *host_data = globalHostData();
    // Listed only after init has succeeded. A linked-in record is usually listed already and keeps
    // its node with a null handle; a newly listed one hands its library to the node, and
    // removeNode closes it.
    if (findNodeByRec(host_data, rec) == nullptr) addPluginRecList(host_data, rec, name, library);
    return plugin;
}

int _axCheckPluginVersions(int32_t system_version, int32_t supported_version)
{
    // The two limits work in opposite directions: the first version must not be too low, the
    // second not too high. A value equal to its limit passes.
    if (system_version < AX_PLUGIN_MIN_SYSTEM_VERSION) {
        axDebug(10, "checkPluginVersion", "old plugin file\n");
        return 0;
    }
    if (supported_version > AX_PLUGIN_HOST_VERSION) {
        axDebug(10, "checkPluginVersion", "unsupported plugin file\n");
        return 0;
    }
    return 1;
}

int axAddBuiltinPluginRec(AxPluginRec *rec, const char *name)
{
    if (rec == nullptr || name == nullptr || name[0] == '\0') return 0;
    AxPluginLock lock;
    // The null library marks the record as linked-in, which is what linkedInName and skip_loaded
    // go by.
    return addPluginRecList(globalHostData(), rec, name, nullptr);
}

int _axRegisterPluginRec(AxPluginRec *rec, const char *name, int32_t system_version,
                         int32_t supported_version)
{
    if (rec == nullptr || !_axCheckPluginVersions(system_version, supported_version)) return 0;
    return axAddBuiltinPluginRec(rec, name);
}

int axRemovePluginRecList(AxPluginRec *rec)
{
    if (rec == nullptr) return 0;
    AxPluginLock lock;
    // The result tells whether there was a list to search, not whether rec was in it.
    if (global_host_data == nullptr || global_host_data->rec_list == nullptr) return 0;
    AxPluginRecList *node = findNodeByRec(global_host_data, rec);
    if (node != nullptr) removeNode(global_host_data, node);
    return 1;
}

int axFreeAllPluginRecList(AxPluginHostData *host_data, int keep)
{
    if (keep) return 1;
    if (host_data == nullptr) return 0;
    // Records go from the last to the first, so later ones are released before those they
    // followed. The tail is looked up anew each round because a record's free function may change
    // the list.
    AxPluginLock lock;
    while (AxPluginRecList *node = lastNode(host_data)) removeNode(host_data, node);
    _axFreePluginFileCache(host_data);
    axFree(host_data);
    if (host_data == global_host_data) global_host_data = nullptr;
    return 1;
}

AxPluginRec *axCallUniqueGetPluginRecFunc(AxUniqueGetPluginRecFunc getter)
{
    if (getter == nullptr) return nullptr;
    int32_t system_version = -1;
    int32_t supported_version = -1;
    AxPluginRec *rec = getter(&system_version, &supported_version);
    if (system_version < AX_PLUGIN_MIN_SYSTEM_VERSION || supported_version > AX_PLUGIN_HOST_VERSION) {
        axDebug(10, "axCallUniqueGetPluginRecFunc", "not supported version: %ld, %ld\n",
                static_cast<long>(system_version), static_cast<long>(supported_version));
        return nullptr;
    }
    return rec;
}

AxPluginHostData *axGetPluginHostData(void)
{
    AxPluginLock lock;
    return globalHostData();
}

int axFreePluginRecHost(AxPluginRec *rec)
{
    if (rec == nullptr) return 0;
    AxPluginLock lock;
    // Only the host record goes: the node stays listed and its library stays open.
    return freePluginRecHost(rec, true);
}

int axCleanupPlugins(void)
{
    AxPluginLock lock;
    if (global_host_data != nullptr) axFreeAllPluginRecList(global_host_data, 0);
    _axFreePluginSearchPath();
    return 1;
}

AxPluginRec *axSearchPluginRecList(const char *name, int skip_loaded)
{
    AxPluginLock lock;
    // Reads the global directly, so that a mere lookup does not create the host data.
    AxPluginRecList *node = _axFindPluginRecNode(global_host_data, name, skip_loaded);
    return node != nullptr ? node->rec : nullptr;
}

const char *axGetPluginRecListName(int position, int skip_loaded)
{
    if (position < 0) return nullptr;
    AxPluginLock lock;
    if (global_host_data == nullptr) return nullptr;
    AxPluginRecList *node = global_host_data->rec_list;
    // Positions count loaded nodes too. With a loaded A followed by a linked-in B and skip_loaded
    // set, position 0 gives null and position 1 gives "B", so null does not prove the end of the
    // list.
    for (int i = 0; node != nullptr && i < position; i++) node = node->next;
    if (node == nullptr || (skip_loaded && node->handle != nullptr)) return nullptr;
    return node->name;
}

void axSetPluginLanguage(const char *language)
{
    if (language == nullptr || language[0] == '\0') return;
    AxPluginLock lock;
    // Stored in both places: here for host data made later, below for the one in use.
    axStrCopy(default_language, AX_PLUGIN_LANGUAGE_SIZE, language);
    if (global_host_data != nullptr) {
        axStrCopy(global_host_data->language, AX_PLUGIN_LANGUAGE_SIZE, language);
    }
}

const char *axGetPluginLanguage(void)
{
    AxPluginLock lock;
    // Points into shared storage, not a copy: the text changes with axSetPluginLanguage, and the
    // host data's buffer is gone after a cleanup.
    return global_host_data != nullptr ? global_host_data->language : default_language;
}
