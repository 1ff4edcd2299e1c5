/*
 * Connects the vector library to loadable plug-ins: it loads and type-checks them, gathers their
 * operation pointers into a table, and forwards device, query and memory requests to their record.
 * The plug-in core is reached through the function table at plugin_core, and optional record slots
 * are tested for NULL before they are called. Loading keeps a fixed order of load, type test,
 * instance and function table, because the later steps use what the earlier ones set up. One
 * optional default plug-in is kept here, and the calls without a plug-in argument act on it.
 * Buffers come from the base library's heap when a plug-in brings no allocator.
 */
#include "vector/plugin_hook.h"

#include <climits>
#include <cstdio>

#include "base/debug.h"
#include "base/memory.h"
#include "vector/vector_core.h"

// The header takes 112 bytes and each slot after it 8, so query_e, eight slots on, is at 112 + 64
// = 176. Inserting, removing or resizing a field moves the later offsets and stops the build here,
// before separately built plug-ins could be called through the wrong slot.
static_assert(offsetof(AxVectorPluginRec, get_num_device) == 112);
static_assert(offsetof(AxVectorPluginRec, query_e) == 176);
static_assert(offsetof(AxVectorPluginRec, alloc_memory) == 200);
static_assert(offsetof(AxVectorPluginRec, get_func) == 224);
static_assert(offsetof(AxVectorPluginRec, ralloc) == 248);
static_assert(offsetof(AxVectorPluginRec, resize) == 280);
static_assert(offsetof(AxVectorPluginRec, rlock) == 304);
static_assert(offsetof(AxVectorPluginRec, rptr) == 336);
static_assert(offsetof(AxVectorPluginRec, iptr) == 344);
// 128 slots fill 1024 bytes only with 8-byte pointers, so this also ties the build to 64-bit
// targets.
static_assert(sizeof(AxVectorPluginInternalFuncList) == AX_VECTOR_FUNC_LIST_SIZE);
// Changing the number of slot names stops the build until this count is changed with it.
static_assert(axvec::kNumSlotNames == 120);

namespace {

// The cast works because the common header is the first member of the vector record. It is
// meaningful only for a plug-in of the vector type, so test the type before reading any slot past
// the header.
const AxVectorPluginRec *baseCoreRecord(AxPlugin *plugin)
{
    return reinterpret_cast<const AxVectorPluginRec *>(plugin->rec);
}

void *baseCoreInstance(AxPlugin *plugin) { return plugin->instance; }

int baseCoreAllocHostArea(AxPlugin *plugin, int size) { return axAllocPluginHostArea(plugin, size); }

void *baseCoreHostArea(AxPlugin *plugin) { return axGetPluginHostArea(plugin); }

// The entries are positional and must follow the field order of AxVectorPluginCore. Some fields
// share a signature, such as free_plugin with init_instance and instance with host_area, so
// swapping those would still compile.
const AxVectorPluginCore base_library_core = {
    axLoadPlugin,           axFreePlugin,
    axEqPluginType,         axInitPluginInstance,
    baseCoreRecord,         baseCoreInstance,
    baseCoreAllocHostArea,  baseCoreHostArea,
    axSearchSpecificPlugin, xaxSearchSpecificPluginFile,
};

// Both set while no vector operation runs (at start-up, before any vector
// is bound to a plug-in) and read without a lock afterwards.
const AxVectorPluginCore *plugin_core = &base_library_core;
// Loaded and released by the functions below; NULL means no default plug-in, and the forwarders
// then give their built-in answers.
AxPlugin *default_vector_plugin = nullptr;

// ---- the plug-in core, reached only through its seam ----

AxPlugin *loadPluginThroughCore(const char *name)
{
    return plugin_core != nullptr ? plugin_core->load(name) : nullptr;
}

int freePluginThroughCore(AxPlugin *plugin)
{
    return plugin_core != nullptr && plugin != nullptr ? plugin_core->free_plugin(plugin) : 0;
}

void *hostArea(AxPlugin *plugin)
{
    if (plugin == nullptr || plugin_core == nullptr) return nullptr;
    return plugin_core->host_area(plugin);
}

int allocHostArea(AxPlugin *plugin, int size)
{
    if (plugin == nullptr || plugin_core == nullptr) return 0;
    return plugin_core->alloc_host_area(plugin, size);
}

} // namespace

void axSetVectorPluginCore(const AxVectorPluginCore *core)
{
    // The pointer is kept, not a copy of the table, so the table must outlive its use. Plug-ins
    // are freed through whichever core is installed at that time, so change cores only while none
    // is loaded.
    plugin_core = core != nullptr ? core : &base_library_core;
}
const AxVectorPluginCore *axGetVectorPluginCore(void) { return plugin_core; }

namespace axvec {

const AxVectorPluginRec *pluginRecord(AxPlugin *plugin)
{
    // NULL in gives NULL out, which lets callers pass a vector's plug-in unchecked and test just
    // the record.
    if (plugin == nullptr || plugin_core == nullptr) return nullptr;
    return plugin_core->record(plugin);
}

void *pluginInstance(AxPlugin *plugin)
{
    if (plugin == nullptr || plugin_core == nullptr) return nullptr;
    return plugin_core->instance(plugin);
}

void errorLine(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FILE *err = axGetStdErr();
    vfprintf(err, format, args);
    fflush(err);
    va_end(args);
}

// Turns a dv name into that of a sibling type by overwriting the first "dv" with two characters,
// so prefix "fv" makes "dvlock" into "fvlock". The prefix must have at least two characters.
// Results rotate through four buffers per thread: the fifth call reuses the first buffer, so don't
// keep the pointer.
const char *memberNameFor(const char *prefix, const char *dv_name)
{
    thread_local char names[4][64];
    thread_local int next = 0;
    char *name = names[next];
    next = (next + 1) % 4;
    axStrCopy(name, sizeof(names[0]), dv_name);
    if (char *at = strstr(name, "dv")) memcpy(at, prefix, 2);
    return name;
}

// Multiplies in 64 bits so that the size can be checked before it is narrowed to int: 300000000
// elements of 8 bytes make 2400000000, above INT_MAX, and give -1. A negative n also gives -1,
// while n = 0 gives 0.
int64_t bufferBytes(int n, int element_size)
{
    int64_t bytes = static_cast<int64_t>(n) * element_size;
    return n < 0 || bytes > INT_MAX ? -1 : bytes;
}

// Returns NULL for n below 1 without a message, and for a size over the limit with a message only
// in verbose mode. The limit applies to plug-in memory as well, although alloc_memory takes a
// 64-bit size.
void *allocBytes(AxPlugin *plugin, int n, int element_size)
{
    if (n < 1) return nullptr;
    int64_t bytes = bufferBytes(n, element_size);
    if (bytes < 0) {
        if (axGetMemoryVerbose())
            axError(-1, "Can't malloc %lld bytes\n", static_cast<long long>(n) * element_size);
        return nullptr;
    }
    const AxVectorPluginRec *rec = pluginRecord(plugin);
    if (rec != nullptr && rec->alloc_memory != nullptr)
        return rec->alloc_memory(pluginInstance(plugin), bytes);
    return xaxMalloc(static_cast<int>(bytes));
}

// Pass the same plug-in that was given to allocBytes, since the buffer must go back to the
// allocator it came from. For the same reason a record should fill both alloc_memory and
// free_memory, or neither.
void releaseBuffer(AxPlugin *plugin, void *buffer)
{
    if (buffer == nullptr) return;
    const AxVectorPluginRec *rec = pluginRecord(plugin);
    if (rec != nullptr && rec->free_memory != nullptr)
        rec->free_memory(pluginInstance(plugin), buffer);
    else
        axFree(buffer);
}

void unlockCoreTrace(const char *text, bool traced)
{
    if (traced) axDebug(100, "dvunlockcore", "%s", text);
}

} // namespace axvec

using namespace axvec;

// ---- function lists ----

int axCreateVectorPluginInternalFuncListTable(AxPlugin *plugin)
{
    static const char *name = "axCreateVectorPluginInternalFuncListTable";
    axDebug(100, name, "in\n");
    const AxVectorPluginRec *rec = pluginRecord(plugin);
    if (rec == nullptr || rec->get_func == nullptr) {
        axDebug(30, name, "get_func is NULL\n");
        return 0;
    }
    // The returned flag and the area itself are both checked, because the loops below write
    // straight into that memory.
    if (!allocHostArea(plugin, AX_VECTOR_FUNC_LIST_TABLE_SIZE) || hostArea(plugin) == nullptr) {
        axDebug(100, name, "flag = %d\n", 0);
        allocHostArea(plugin, 0);
        return 0;
    }
    auto *table = static_cast<unsigned char *>(hostArea(plugin));
    void *instance = pluginInstance(plugin);
    for (int row = 0; kSlotNames[row].name != nullptr; row++) {
        for (int t = 0; t < 4; t++) {
            for (int c = 0; c < 2; c++) {
                // Lists are ordered by type, with real before complex: t = 2 and c = 1 give list
                // 5, at byte 5120. axGetVectorPluginInternalFuncList uses the same formula, so the
                // two must change together.
                auto *list = reinterpret_cast<void **>(table + (c + 2 * t) * AX_VECTOR_FUNC_LIST_SIZE);
                int32_t marker = AX_VECTOR_FUNC_LIST_MARKER;
                // The marker takes the first four bytes of slot 0, so that slot must never be
                // called as a function. Each pass writes the same value again.
                memcpy(&list[0], &marker, sizeof(marker));
                void *func = rec->get_func(instance, kTypeLetters[t], c, kSlotNames[row].name);
                // Offsets are in bytes, so offset 16 means slot 2. An operation the plug-in
                // doesn't offer stores nothing.
                if (func != nullptr) list[kSlotNames[row].offset / 8] = func;
            }
        }
    }
    axDebug(100, name, "flag = %d\n", 1);
    return 1;
}

void *axGetVectorPluginInternalFuncListTable(AxPlugin *plugin) { return hostArea(plugin); }

// Returns a pointer into the plug-in's host area, not a copy, so it must not be freed. The result
// is NULL when there is no table or the type index is outside 0 to 3; any nonzero cplx_flag
// selects the complex list.
void **axGetVectorPluginInternalFuncList(AxPlugin *plugin, int type_index, int cplx_flag)
{
    auto *table = static_cast<unsigned char *>(hostArea(plugin));
    if (table == nullptr || type_index < 0 || type_index > 3) return nullptr;
    axDebug(100, "axGetVectorPluginInternalFuncList", "index = %d, cplx_flag = %d\n", type_index, cplx_flag);
    int c = cplx_flag ? 1 : 0;
    return reinterpret_cast<void **>(table + (c + 2 * type_index) * AX_VECTOR_FUNC_LIST_SIZE);
}

// ---- loading and the default plug-in ----

int axIsVectorPlugin(AxPlugin *plugin)
{
    if (plugin == nullptr || plugin_core == nullptr) return 0;
    return plugin_core->eq_type(plugin, AX_VECTOR_PLUGIN_TYPE) ? 1 : 0;
}

// The data argument is there only to fit the search callback's signature.
int axVectorPluginSearchTest(AxPlugin *plugin, void *data) { return axIsVectorPlugin(plugin); }

AxPlugin *axLoadVectorPlugin(const char *name)
{
    static const char *fname = "axLoadVectorPlugin";
    AxPlugin *plugin = loadPluginThroughCore(name);
    if (plugin == nullptr) {
        axDebug(20, fname, "axLoadPlugin failed\n");
        return nullptr;
    }
    // The short-circuit order matters: the type test comes before the record is read as a vector
    // record, and the instance is set up before get_func receives it. If any step fails, the
    // plug-in is freed below and the caller gets NULL.
    if (axIsVectorPlugin(plugin) && plugin_core->init_instance(plugin) &&
        axCreateVectorPluginInternalFuncListTable(plugin)) {
        axDebug(100, fname, "done\n");
        return plugin;
    }
    axDebug(20, fname, "axIsVectorPlugin or axInitPluginInstance failed\n");
    freePluginThroughCore(plugin);
    return nullptr;
}

// Leaves default_vector_plugin alone, so release the default through axFreeDefaultVectorPlugin,
// which also clears the pointer.
int axFreeVectorPlugin(AxPlugin *plugin) { return freePluginThroughCore(plugin); }

int axFreeDefaultVectorPlugin(void)
{
    if (default_vector_plugin == nullptr) return 0;
    int result = freePluginThroughCore(default_vector_plugin);
    // Cleared whatever the release returned, so a second call returns 0 and doesn't free the
    // plug-in twice.
    default_vector_plugin = nullptr;
    return result;
}

AxPlugin *axSetDefaultVectorPlugin(const char *name)
{
    // The old default goes first, so a failed load leaves no default rather than the previous one.
    // NULL is returned both for that failure and for a name that merely clears the default.
    axFreeDefaultVectorPlugin();
    if (name == nullptr || name[0] == '\0' || axStrCaseCmp(name, "none") == 0 ||
        axStrCaseCmp(name, "default") == 0)
        return nullptr;
    default_vector_plugin = axLoadVectorPlugin(name);
    return default_vector_plugin;
}

AxPlugin *axGetDefaultVectorPlugin(void) { return default_vector_plugin; }

int axGetNumVectorPlugin(void)
{
    if (plugin_core == nullptr) return 0;
    return plugin_core->search(axVectorPluginSearchTest, nullptr);
}

char *xaxSearchVectorPluginFile(int *index)
{
    if (plugin_core == nullptr) return nullptr;
    return plugin_core->search_file(index, axVectorPluginSearchTest, nullptr);
}

// ---- plug-in-side lookups ----

const AxVectorPluginFuncRec *axFindVectorPluginFuncRec(const AxVectorPluginFuncRec *table, const char *name)
{
    int index = axFindVectorPluginFuncIndex(table, name);
    return index >= 0 ? &table[index] : nullptr;
}

// The scan doesn't stop at a match, so the last of several rows with the same name wins: matches
// at 1 and 4 give 4. Returns -1 for no match or a NULL argument.
int axFindVectorPluginFuncIndex(const AxVectorPluginFuncRec *table, const char *name)
{
    if (table == nullptr || name == nullptr) return -1;
    int found = -1;
    for (int i = 0; table[i].name != nullptr; i++)
        if (strcmp(table[i].name, name) == 0) found = i;
    return found;
}

namespace {

int32_t typeMaskBit(char type)
{
    switch (type) {
    case 's': return AX_VECTOR_FUNC_SHORT;
    case 'l': return AX_VECTOR_FUNC_LONG;
    case 'f': return AX_VECTOR_FUNC_FLOAT;
    case 'd': return AX_VECTOR_FUNC_DOUBLE;
    default: return 0;
    }
}

} // namespace

void *axFindVectorPluginFunc(const AxVectorPluginFuncRec *table, char type, int cplx_flag, const char *name)
{
    const AxVectorPluginFuncRec *row = axFindVectorPluginFuncRec(table, name);
    int32_t bit = typeMaskBit(type);
    // With a mask of 0x10C (float, double and complex), type 'f' passes and type 's' fails. An
    // unknown type letter has bit 0 and is refused.
    if (row == nullptr || bit == 0 || !(row->type_mask & bit)) return nullptr;
    // The complex bit is an extra permission: a row that has it also serves real requests, so its
    // function must handle both.
    if (cplx_flag && !(row->type_mask & AX_VECTOR_FUNC_COMPLEX)) return nullptr;
    return row->func;
}

// ---- forwarders to the record's device slots and queries ----

namespace {

// The record and plug-in instance when both exist, else NULL.
const AxVectorPluginRec *availableRecord(AxPlugin *plugin, void **instance)
{
    *instance = pluginInstance(plugin);
    // A plug-in without an instance counts as no plug-in, since the slots called through this
    // record take the instance as their first argument.
    if (*instance == nullptr) return nullptr;
    return pluginRecord(plugin);
}

// The member pointer selects the slot, so the four queries share one set of checks. A result of 0
// can mean no plug-in, an empty slot or the plug-in's own answer.
int forwardQuery(AxPlugin *plugin, int (*AxVectorPluginRec::*slot)(void *))
{
    void *instance;
    const AxVectorPluginRec *rec = availableRecord(plugin, &instance);
    return rec != nullptr && rec->*slot != nullptr ? (rec->*slot)(instance) : 0;
}

} // namespace

// Without a plug-in the host poses as one device: the count is 1, its name is "default" and index
// 0 is the only one that can be selected. With a plug-in whose slot is empty, the result is 0 and
// *num_device is left unset, so check the return value first.
int axGetVectorPluginNumDevice(AxPlugin *plugin, int *num_device)
{
    void *instance;
    const AxVectorPluginRec *rec = availableRecord(plugin, &instance);
    if (rec == nullptr) {
        if (num_device != nullptr) *num_device = 1;
        return 1;
    }
    return rec->get_num_device != nullptr ? rec->get_num_device(instance, num_device) : 0;
}

const char *axGetVectorPluginDeviceName(AxPlugin *plugin, int index)
{
    void *instance;
    const AxVectorPluginRec *rec = availableRecord(plugin, &instance);
    if (rec == nullptr) return "default";
    // NULL here means that the plug-in has no name slot, so callers must be ready for it.
    return rec->get_device_name != nullptr ? rec->get_device_name(instance, index) : nullptr;
}

int axSelectVectorPluginDevice(AxPlugin *plugin, int index)
{
    void *instance;
    const AxVectorPluginRec *rec = availableRecord(plugin, &instance);
    if (rec == nullptr) return index == 0 ? 1 : 0;
    return rec->select_device != nullptr ? rec->select_device(instance, index) : 0;
}

intptr_t axVectorPluginQueryE(AxPlugin *plugin, intptr_t value)
{
    void *instance;
    const AxVectorPluginRec *rec = availableRecord(plugin, &instance);
    return rec != nullptr && rec->query_e != nullptr ? rec->query_e(instance, value) : 0;
}

int axVectorPluginQueryA(AxPlugin *plugin) { return forwardQuery(plugin, &AxVectorPluginRec::query_a); }
int axVectorPluginQueryB(AxPlugin *plugin) { return forwardQuery(plugin, &AxVectorPluginRec::query_b); }
int axVectorPluginQueryC(AxPlugin *plugin) { return forwardQuery(plugin, &AxVectorPluginRec::query_c); }
int axVectorPluginQueryD(AxPlugin *plugin) { return forwardQuery(plugin, &AxVectorPluginRec::query_d); }

int axSetGivenVectorPluginFastMode(AxPlugin *plugin, int fast_flag)
{
    static const char *name = "axSetVectorPluginFastMode";
    axDebug(100, name, "fast_flag = %d\n", fast_flag);
    void *instance;
    const AxVectorPluginRec *rec = availableRecord(plugin, &instance);
    if (rec == nullptr) {
        axDebug(30, name, "no plugin\n");
        return 0;
    }
    if (rec->set_fast_mode == nullptr) {
        axDebug(30, name, "set_fast_mode == NULL\n");
        return 0;
    }
    axDebug(80, name, "call set_fast_mode\n");
    return rec->set_fast_mode(instance, fast_flag);
}

// With no default set, this and the calls below pass NULL on and get the answers for no plug-in.
int axGetDefaultVectorPluginNumDevice(int *num_device)
{
    return axGetVectorPluginNumDevice(default_vector_plugin, num_device);
}
const char *axGetDefaultVectorPluginDeviceName(int index)
{
    return axGetVectorPluginDeviceName(default_vector_plugin, index);
}
int axSelectDefaultVectorPluginDevice(int index)
{
    return axSelectVectorPluginDevice(default_vector_plugin, index);
}
intptr_t axDefaultVectorPluginQueryE(intptr_t value)
{
    return axVectorPluginQueryE(default_vector_plugin, value);
}
int axSetVectorPluginFastMode(int fast_flag)
{
    return axSetGivenVectorPluginFastMode(default_vector_plugin, fast_flag);
}

// Type 'l' is 4 bytes whatever the platform's long is, matching the int32_t data of LVector. An
// unknown letter gives 0, which a caller must not use as a divisor or element size.
int axsizeof(char type)
{
    axDebug(100, "axsizeof", "type = %c\n", type);
    switch (type) {
    case 's': return 2;
    case 'l':
    case 'f': return 4;
    case 'd': return 8;
    default: axDebug(10, "axsizeof", "unknown type %c\n", type); return 0;
    }
}
