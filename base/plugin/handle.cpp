// Plug-in handles: making and releasing them, reading the record through
// them, the type and name tests, instances and options.

#include <cstdio>
#include <cstring>
#include <string>

#include "base/debug.h"
#include "base/memory.h"
#include "base/options.h"
#include "base/path.h"
#include "base/plugin/plugin.h"
#include "base/plugin/registry.h"
#include "base/thread.h"

namespace {

// A handle pairs a plug-in record with the host record it was made under, and releasing it or
// working with its instance goes through liveHost, which yields nothing once the record points
// elsewhere. Handles of one record share ref_count, num_instance and the thread_instances list in
// the host record, and these change only under AxPluginLock. An instance is admitted and counted
// first, then made by the plug-in outside the lock, then stored in the handle. axFreePlugin runs
// the other way: instance, reference or host record, library, handle. The option calls need an
// instance in the handle.
const uint32_t kThreadInstanceHostVersion = 1006;
// 4 + 1 = 5, so the answer for a handle without a record differs from the lowest priority.
const int kLowestPriorityPlusOne = AX_PLUGIN_LOWEST_PRIORITY + 1;

// The handle's host record while it is still the record's own: a linked-in
// record removed from the list behind a caller's back has none.
AxPluginHost *liveHost(const AxPlugin *plugin)
{
    if (plugin == nullptr || plugin->rec == nullptr) return nullptr;
    // The host pointers are compared, not followed, so a handle left with a freed host record is
    // detected without reading that memory.
    return plugin->rec->host_data == plugin->host ? plugin->host : nullptr;
}

// One cast serves handles and records because the host pointer is the first member of both; moving
// it in either struct would break this.
AxPluginHost *hostOf(void *plugin_or_rec)
{
    return plugin_or_rec != nullptr ? *static_cast<AxPluginHost **>(plugin_or_rec) : nullptr;
}

bool isPerThread(const AxPluginHost *host, const AxPluginRec *rec)
{
    // Both conditions are needed: with a host version of 1005 the flag has no effect and the
    // thread_instances list is left untouched.
    return (rec->flags & AX_PLUGIN_FLAG_THREAD_INSTANCE) != 0 && host->version >= kThreadInstanceHostVersion;
}

bool threadHasInstance(const AxPluginHost *host, uint32_t thread_id)
{
    // An entry whose instance is still null counts too, so a thread is already taken while its
    // init_instance is running.
    for (const AxThreadInstance *entry = host->thread_instances; entry != nullptr; entry = entry->next) {
        if (axEqThreadId(entry->thread_id, thread_id)) return true;
    }
    return false;
}

// Reserves a place for the calling thread at the end of the list. The instance may be null and be
// filled in later.
AxThreadInstance *appendThreadInstance(AxPluginHost *host, void *instance)
{
    auto *entry = static_cast<AxThreadInstance *>(xaxMalloc(sizeof(AxThreadInstance)));
    entry->instance = instance;
    entry->thread_id = axGetCurrentThreadId();
    entry->next = nullptr;
    // Starts at the head and is moved on to the tail; with an empty list it stays null and the
    // entry becomes the head.
    entry->prev = host->thread_instances;
    while (entry->prev != nullptr && entry->prev->next != nullptr) entry->prev = entry->prev->next;
    if (entry->prev != nullptr)
        entry->prev->next = entry;
    else
        host->thread_instances = entry;
    return entry;
}

void unlinkThreadInstance(AxPluginHost *host, AxThreadInstance *entry)
{
    if (entry->prev != nullptr)
        entry->prev->next = entry->next;
    else
        host->thread_instances = entry->next;
    if (entry->next != nullptr) entry->next->prev = entry->prev;
    axFree(entry);
}

// Matches by instance and not by thread, so an instance released on another thread still takes its
// own entry away.
void removeThreadInstance(AxPluginHost *host, void *instance)
{
    for (AxThreadInstance *entry = host->thread_instances; entry != nullptr; entry = entry->next) {
        if (entry->instance == instance) {
            unlinkThreadInstance(host, entry);
            // The entry has just been freed, so the loop must not go on to read its next pointer.
            return;
        }
    }
}

// The one admission rule of instance creation: NULL when a new instance
// may be made on the calling thread, else the refusal text.
const char *instanceRefusal(const AxPlugin *plugin)
{
    // Both callers hold AxPluginLock, so the count and the list cannot change between this test
    // and the reservation in axInitPluginInstance.
    AxPluginHost *host = liveHost(plugin);
    if (host == nullptr || plugin->rec->init_instance == nullptr) return "not instantiatable\n";
    const AxPluginRec *rec = plugin->rec;
    // A thread-safe record admits any number of instances, and every other record admits its
    // first. With flags 0x40, num_instance 1 and host version 1007, the thread that owns the
    // instance is refused below while a second thread is admitted.
    if ((rec->flags & AX_PLUGIN_FLAG_THREAD_SAFE) != 0 || host->num_instance < 1) {
        axDebug(50, "admitInstance", "instantiatable\n");
        return nullptr;
    }
    axDebug(50, "admitInstance", "not thread safe\n");
    if (!isPerThread(host, rec)) return "not instantiatable\n";
    if (threadHasInstance(host, axGetCurrentThreadId())) {
        return "an instance for this thread already exists in thread-by-thread "
               "basis mode\n";
    }
    return nullptr;
}

// "name version.revision": the number of fields read, as sscanf counts.
struct PluginType {
    char name[AX_PLUGIN_LANGUAGE_SIZE];
    int version;
    int revision;
    // 3 for "text 1.2", 2 for "text 1", 1 for "text", and EOF, which is negative, for an empty
    // text.
    int count;
};

PluginType parseType(const char *text)
{
    PluginType type{};
    // The width 191 leaves room for the terminating zero and must stay one below
    // AX_PLUGIN_LANGUAGE_SIZE.
    type.count = sscanf(text, "%191s %d.%d", type.name, &type.version, &type.revision);
    return type;
}

} // namespace

AxPlugin *axAllocPluginHandle(void)
{
    auto *plugin = static_cast<AxPlugin *>(xaxMalloc(sizeof(AxPlugin)));
    memset(plugin, 0, sizeof(*plugin));
    return plugin;
}

int axFreePlugin(AxPlugin *plugin)
{
    if (plugin == nullptr) return 0;
    // Comes before the lock, since free_instance must run outside it, and before the library may
    // be closed, since free_instance is the plug-in's code.
    if (plugin->instance != nullptr) axFreePluginInstance(plugin);
    AxPluginLock lock;
    bool listed = _axIsPluginRecListed(plugin->rec) != 0;
    AxPluginHost *host = liveHost(plugin);
    // The count is not lowered to 0: from ref_count 2 the first release leaves 1, and the next one
    // counts as the last. An unlisted record then loses its host record, while a listed one keeps
    // it with the count still at 1.
    bool last = host == nullptr || host->ref_count <= 1;
    if (!last) {
        host->ref_count--;
    } else if (host != nullptr && !listed) {
        // Has to precede axCloseLibrary, because a record supplied by the library cannot be read
        // once that is unloaded.
        axFreePluginRecHost(plugin->rec);
        plugin->host = nullptr;
    }
    // A listed record's library belongs to the list; another handle may
    // still use an unlisted record's.
    if (!listed && last) axCloseLibrary(plugin->handle);
    axFree(plugin);
    return 1;
}

AxPlugin *axLoadPluginFromHostData(AxPluginHostData *host_data, const char *name)
{
    if (host_data == nullptr) {
        axDebug(10, "axLoadPluginFromHostData", "host_data is null\n");
        return nullptr;
    }
    // Held over both the search and the allocation, so the node cannot leave the list in between.
    AxPluginLock lock;
    AxPluginRecList *node = _axFindPluginRecNode(host_data, name, 0);
    if (node == nullptr) {
        axDebug(10, "axLoadPluginFromHostData", "searchPluginRecList failed\n");
        return nullptr;
    }
    // No library was opened for this handle, hence the null; axFreePlugin then has none to close.
    return _axAllocPlugin(node->rec, name, nullptr);
}

AxPlugin *axLoadPluginFromHostData2(AxPluginHost *host, const char *name)
{
    return axLoadPluginFromHostData(host != nullptr ? host->host_data_record : nullptr, name);
}

AxPlugin *axLoadPluginInstance(const char *name)
{
    AxPlugin *plugin = axLoadPlugin(name);
    if (plugin != nullptr && !axInitPluginInstance(plugin)) {
        // A failed instance also gives up the handle, so the caller gets either a handle with an
        // instance or nothing to release.
        axFreePlugin(plugin);
        return nullptr;
    }
    return plugin;
}

const char *axGetPluginName(AxPlugin *plugin)
{
    // The name is kept in the host record, unlike the id and the other texts, so it is gone once
    // liveHost yields none.
    AxPluginHost *host = liveHost(plugin);
    return host != nullptr ? host->name : nullptr;
}

const char *axGetPluginId(AxPlugin *plugin)
{
    return plugin != nullptr && plugin->rec != nullptr ? plugin->rec->id : nullptr;
}

const char *axGetPluginDescription(AxPlugin *plugin)
{
    return plugin != nullptr && plugin->rec != nullptr ? plugin->rec->description : nullptr;
}

const char *axGetPluginInformation(AxPlugin *plugin)
{
    return plugin != nullptr && plugin->rec != nullptr ? plugin->rec->information : nullptr;
}

uint32_t axGetPluginFlags(AxPlugin *plugin)
{
    return plugin != nullptr && plugin->rec != nullptr ? plugin->rec->flags : 0;
}

int axTestPluginFlags(AxPlugin *plugin, uint32_t mask)
{
    // One common bit is enough: flags 0x2 with mask 0x42 give 1. A mask of 0 gives 0.
    return (axGetPluginFlags(plugin) & mask) != 0 ? 1 : 0;
}

int axGetPluginPriority(AxPlugin *plugin)
{
    if (plugin == nullptr || plugin->rec == nullptr) return kLowestPriorityPlusOne;
    return static_cast<int>(plugin->rec->priority);
}

int axGetPluginVersion(AxPlugin *plugin, int *major, int *minor)
{
    if (plugin == nullptr || plugin->rec == nullptr) return 0;
    // Version 3012 splits into major 3 and minor 12. Either output pointer may be null.
    if (major != nullptr) *major = static_cast<int>(plugin->rec->version / 1000);
    if (minor != nullptr) *minor = static_cast<int>(plugin->rec->version % 1000);
    return 1;
}

int axGetPluginVersionId(AxPlugin *plugin)
{
    return plugin != nullptr && plugin->rec != nullptr ? static_cast<int>(plugin->rec->version) : -1;
}

int axGetPluginRefCount(void *plugin_or_rec)
{
    AxPluginLock lock;
    AxPluginHost *host = hostOf(plugin_or_rec);
    // -1 marks a missing host record, as 0 could be a real count.
    return host != nullptr ? host->ref_count : -1;
}

int axGetPluginNumInstance(void *plugin_or_rec)
{
    AxPluginLock lock;
    AxPluginHost *host = hostOf(plugin_or_rec);
    return host != nullptr ? host->num_instance : -1;
}

void *axGetPluginInstance(AxPlugin *plugin) { return plugin != nullptr ? plugin->instance : nullptr; }

void *axGetPluginInstance2(AxPlugin *plugin) { return axGetPluginInstance(plugin); }

int axIsPluginInMemory(AxPlugin *plugin)
{
    if (plugin == nullptr || plugin->rec == nullptr) return 0;
    AxPluginLock lock;
    return _axIsPluginRecListed(plugin->rec);
}

// The order of the arguments matters: "text 1.2" against "text" gives 1, because a bare name asks
// for any version, but "text" against "text 1.2" gives 0. A text with a version but no revision
// matches nothing as type1.
int axEqPluginTypeString(const char *type1, const char *type2)
{
    if (type1 == nullptr || type2 == nullptr) return 0;
    PluginType own = parseType(type1);
    if (own.count == 1) return strcmp(type1, type2) == 0 ? 1 : 0;
    if (own.count != 3) return 0;
    PluginType asked = parseType(type2);
    if (asked.count == 1) return strcmp(own.name, asked.name) == 0 ? 1 : 0;
    if (asked.count != 3) return 0;
    return strcmp(own.name, asked.name) == 0 && own.version == asked.version && own.revision == asked.revision
               ? 1
               : 0;
}

int axEqPluginType(AxPlugin *plugin, const char *type)
{
    if (plugin == nullptr || plugin->rec == nullptr) return 0;
    return axEqPluginTypeString(plugin->rec->type, type);
}

int axEqPluginName(AxPlugin *plugin, const char *name)
{
    if (plugin == nullptr || plugin->rec == nullptr || name == nullptr) return 0;
    const char *host_name = axGetPluginName(plugin);
    if (host_name != nullptr) {
        if (axStrCaseCmp(name, host_name) == 0) return 1;
        const char *base = axGetBaseName(host_name);
        if (base != nullptr && axStrCaseCmp(name, base) == 0) return 1;
    }
    // Reached even without a live host record, so the id still identifies such a handle.
    const char *id = plugin->rec->id;
    return id != nullptr && axStrCaseCmp(name, id) == 0 ? 1 : 0;
}

int axEqPluginFileName(const char *name1, const char *name2)
{
    if (name1 == nullptr || name2 == nullptr) return 0;
    return _axSamePluginName(name1, name2);
}

int axIsPluginInstantiatable(AxPlugin *plugin)
{
    if (plugin == nullptr) return 0;
    AxPluginLock lock;
    // The answer holds only until the lock is released, so axInitPluginInstance makes the same
    // test again.
    const char *refusal = instanceRefusal(plugin);
    if (refusal == nullptr) return 1;
    axDebug(10, "axIsPluginInstantiatable", "%s", refusal);
    return 0;
}

// The admission and its count are taken under the lock; the plug-in's own
// init_instance and free_instance run outside it, so that a plug-in that
// locks its host mutex there cannot deadlock against a thread that holds
// that mutex and calls the core.
int axInitPluginInstance(AxPlugin *plugin)
{
    if (plugin == nullptr) return 0;
    char language[AX_PLUGIN_LANGUAGE_SIZE];
    AxPluginHost *host;
    AxThreadInstance *entry = nullptr;
    {
        AxPluginLock lock;
        // A second call succeeds without counting again, so each handle adds at most one to
        // num_instance.
        if (plugin->instance != nullptr) return 1;
        host = liveHost(plugin);
        if (host == nullptr || plugin->rec->init_instance == nullptr) return 0;
        const char *refusal = instanceRefusal(plugin);
        if (refusal != nullptr) {
            axDebug(10, "axInitPluginInstance", "%s", refusal);
            return 0;
        }
        // Count and thread entry are reserved before the lock is released, so that another thread
        // asking during init_instance already sees them.
        host->num_instance++;
        if (isPerThread(host, plugin->rec)) entry = appendThreadInstance(host, nullptr);
        // Copied because init_instance reads the language after the lock is released.
        axStrCopy(language, AX_PLUGIN_LANGUAGE_SIZE, axGetPluginLanguage());
    }
    void *instance = plugin->rec->init_instance(language);
    AxPluginLock lock;
    if (instance == nullptr) {
        axDebug(10, "axInitPluginInstance", "init_instance failed\n");
        // Takes back the reservation made above, or the failed attempt would block later ones.
        host->num_instance--;
        if (entry != nullptr) unlinkThreadInstance(host, entry);
        return 0;
    }
    // From here on removeThreadInstance can find the entry by its instance.
    if (entry != nullptr) entry->instance = instance;
    plugin->instance = instance;
    return 1;
}

int axFreePluginInstance(AxPlugin *plugin)
{
    if (plugin == nullptr) return 0;
    void *instance;
    {
        AxPluginLock lock;
        AxPluginHost *host = liveHost(plugin);
        if (host == nullptr || plugin->instance == nullptr) return 0;
        instance = plugin->instance;
        if (isPerThread(host, plugin->rec)) removeThreadInstance(host, instance);
        // Cleared before free_instance runs, so a repeated call returns 0 instead of freeing the
        // instance twice.
        plugin->instance = nullptr;
        host->num_instance--;
    }
    // A result of 0 does not mean that the instance is still held: the handle and the count have
    // already let go of it.
    return plugin->rec->free_instance != nullptr ? plugin->rec->free_instance(instance) : 0;
}

AxOptions *axGetPluginOptions(AxPlugin *plugin)
{
    if (plugin == nullptr || plugin->rec == nullptr || plugin->instance == nullptr) return nullptr;
    if (plugin->rec->get_options == nullptr) return nullptr;
    return plugin->rec->get_options(plugin->instance, axGetPluginLanguage());
}

int axSetPluginOptions(AxPlugin *plugin, AxOptions *options)
{
    if (plugin == nullptr || plugin->rec == nullptr || plugin->instance == nullptr) return 0;
    if (options == nullptr || plugin->rec->set_options == nullptr) return 0;
    return plugin->rec->set_options(plugin->instance, options);
}

int axSetPluginDefaultOptions(AxPlugin *plugin)
{
    if (plugin == nullptr || plugin->rec == nullptr) return 0;
    if (plugin->rec->get_options != nullptr || plugin->rec->set_options == nullptr) return 0;
    // An instance made here stays in the handle afterwards and is released with it.
    if (plugin->instance == nullptr && !axInitPluginInstance(plugin)) return 0;
    return plugin->rec->set_options(plugin->instance, nullptr);
}

void axPrintPluginOptions(AxPlugin *plugin)
{
    AxOptions *options = axGetPluginOptions(plugin);
    if (options == nullptr) return;
    axPrintOptionsUsage(options);
    // Non-null options imply a record and an instance, so neither is tested again.
    if (plugin->rec->set_options != nullptr) plugin->rec->set_options(plugin->instance, options);
}

int axPrintPluginOptionsByName(const char *name)
{
    AxPlugin *plugin = axLoadPlugin(name);
    if (plugin == nullptr) return 0;
    if (axInitPluginInstance(plugin)) {
        axPrintPluginOptions(plugin);
        axFreePluginInstance(plugin);
    }
    axFreePlugin(plugin);
    // 1 means that the plug-in was loaded, even if no instance could be made and nothing was
    // printed.
    return 1;
}
