#pragma once
// The plug-in core: plug-in records, handles, host records, instances, and
// the loading of plug-in libraries from the search path.
//
// The record, host record and host data layouts are shared with plug-in
// libraries built separately: their x86-64 offsets are pinned below.

#include <cstddef>
#include <cstdint>

#include "base/types.h"

struct AxOptions;

#define AX_PLUGIN_HOST_VERSION 1007
#define AX_PLUGIN_MIN_SYSTEM_VERSION 1003

#define AX_PLUGIN_FLAG_THREAD_SAFE 0x2u
#define AX_PLUGIN_FLAG_THREAD_INSTANCE 0x40u

#define AX_PLUGIN_LANGUAGE_SIZE 192
#define AX_PLUGIN_LOWEST_PRIORITY 4

typedef struct AxPluginHost AxPluginHost;
typedef struct AxPluginHostData AxPluginHostData;

typedef int (*AxPluginInitFunc)(const char *language);
typedef void (*AxPluginFreeFunc)(void);
typedef void *(*AxPluginInitInstanceFunc)(const char *language);
typedef int (*AxPluginFreeInstanceFunc)(void *instance);
typedef AxOptions *(*AxPluginGetOptionsFunc)(void *instance, const char *language);
typedef int (*AxPluginSetOptionsFunc)(void *instance, AxOptions *options);
// Host callback: (record, reason, call data, callback data, ...).
typedef int (*AxPluginHostCallback)(void *rec, int reason, void *call_data, void *callback_data, ...);

// The common header of every plug-in record; the kind's part follows at 0x70.
typedef struct AxPluginRec {
    AxPluginHost *host_data;
    void *reserved;
    const char *type;
    const char *id;
    uint32_t version;
    uint32_t priority;
    uint32_t flags;
    AxPluginInitFunc init;
    AxPluginFreeFunc free;
    const char *description;
    const char *information;
    AxPluginInitInstanceFunc init_instance;
    AxPluginFreeInstanceFunc free_instance;
    AxPluginGetOptionsFunc get_options;
    AxPluginSetOptionsFunc set_options;
} AxPluginRec;

static_assert(offsetof(AxPluginRec, type) == 0x10);
static_assert(offsetof(AxPluginRec, version) == 0x20);
static_assert(offsetof(AxPluginRec, flags) == 0x28);
static_assert(offsetof(AxPluginRec, init) == 0x30);
static_assert(offsetof(AxPluginRec, description) == 0x40);
static_assert(offsetof(AxPluginRec, init_instance) == 0x50);
static_assert(offsetof(AxPluginRec, set_options) == 0x68);
static_assert(sizeof(AxPluginRec) == 0x70);

typedef struct AxThreadInstance {
    void *instance;
    uint32_t thread_id;
    struct AxThreadInstance *prev;
    struct AxThreadInstance *next;
} AxThreadInstance;

struct AxPluginHost {
    char *name;
    uint32_t version;
    int32_t ref_count;
    void *mutex;
    AxPluginHostData *host_data_record;
    int32_t num_instance;
    void *buffer;
    int32_t buffer_size;
    AxPluginHostCallback callback;
    void *callback_data;
    AxThreadInstance *thread_instances;
    void *host_area;
};

static_assert(offsetof(AxPluginHost, version) == 0x08);
static_assert(offsetof(AxPluginHost, ref_count) == 0x0C);
static_assert(offsetof(AxPluginHost, mutex) == 0x10);
static_assert(offsetof(AxPluginHost, host_data_record) == 0x18);
static_assert(offsetof(AxPluginHost, num_instance) == 0x20);
static_assert(offsetof(AxPluginHost, buffer) == 0x28);
static_assert(offsetof(AxPluginHost, buffer_size) == 0x30);
static_assert(offsetof(AxPluginHost, callback) == 0x38);
static_assert(offsetof(AxPluginHost, callback_data) == 0x40);
static_assert(offsetof(AxPluginHost, thread_instances) == 0x48);
static_assert(offsetof(AxPluginHost, host_area) == 0x50);

typedef struct AxPluginRecList {
    char *name;
    AxPluginRec *rec;
    void *handle;
    struct AxPluginRecList *prev;
    struct AxPluginRecList *next;
} AxPluginRecList;

struct AxPluginHostData {
    uint32_t version;
    int32_t num_plugin_file;
    char **plugin_file;
    char language[AX_PLUGIN_LANGUAGE_SIZE];
    int32_t exit_callback_added;
    AxPluginRecList *rec_list;
};

static_assert(offsetof(AxPluginHostData, num_plugin_file) == 0x04);
static_assert(offsetof(AxPluginHostData, plugin_file) == 0x08);
static_assert(offsetof(AxPluginHostData, language) == 0x10);
static_assert(offsetof(AxPluginHostData, exit_callback_added) == 0xD0);
static_assert(offsetof(AxPluginHostData, rec_list) == 0xD8);

// What a caller holds: one per load.
typedef struct AxPlugin {
    AxPluginHost *host;
    AxPluginRec *rec;
    void *handle;
    void *instance;
} AxPlugin;

// Exported by a plug-in library (C linkage): "axGetPluginRec",
// "axPluginSystemVersion", "axPluginSupportedVersion".
typedef AxPluginRec *(*AxGetPluginRecFunc)(void);
typedef int32_t (*AxPluginVersionFunc)(void);
// The unique getter form: (&system version, &supported version) -> record.
typedef AxPluginRec *(*AxUniqueGetPluginRecFunc)(int32_t *system_version, int32_t *supported_version);
typedef int (*AxPluginTestFunc)(AxPlugin *plugin, void *data);

// Registration of records.
int axAddBuiltinPluginRec(AxPluginRec *rec, const char *name);
int _axRegisterPluginRec(AxPluginRec *rec, const char *name, int32_t system_version,
                         int32_t supported_version);
int axRemovePluginRecList(AxPluginRec *rec);
int axFreeAllPluginRecList(AxPluginHostData *host_data, int keep);
AxPluginRec *axCallUniqueGetPluginRecFunc(AxUniqueGetPluginRecFunc getter);

// Loading and releasing.
AxPlugin *axLoadPlugin(const char *name);
AxPlugin *axLoadPluginFromHostData(AxPluginHostData *host_data, const char *name);
AxPlugin *axLoadPluginFromHostData2(AxPluginHost *host, const char *name);
AxPlugin *axLoadPluginInstance(const char *name);
int axFreePlugin(AxPlugin *plugin);
AxPlugin *axAllocPluginHandle(void);
AxPluginHostData *axGetPluginHostData(void);
int axFreePluginRecHost(AxPluginRec *rec);
int axCleanupPlugins(void);

// Record accessors.
const char *axGetPluginName(AxPlugin *plugin);
const char *axGetPluginId(AxPlugin *plugin);
const char *axGetPluginDescription(AxPlugin *plugin);
const char *axGetPluginInformation(AxPlugin *plugin);
uint32_t axGetPluginFlags(AxPlugin *plugin);
int axTestPluginFlags(AxPlugin *plugin, uint32_t mask);
int axGetPluginPriority(AxPlugin *plugin);
int axGetPluginVersion(AxPlugin *plugin, int *major, int *minor);
int axGetPluginVersionId(AxPlugin *plugin);
// Take a handle or a record: both begin with the host record pointer.
int axGetPluginRefCount(void *plugin_or_rec);
int axGetPluginNumInstance(void *plugin_or_rec);
void *axGetPluginInstance(AxPlugin *plugin);
void *axGetPluginInstance2(AxPlugin *plugin);
int axIsPluginInMemory(AxPlugin *plugin);

// Type and name tests.
int axEqPluginType(AxPlugin *plugin, const char *type);
int axEqPluginTypeString(const char *type1, const char *type2);
int axEqPluginName(AxPlugin *plugin, const char *name);
int axEqPluginFileName(const char *name1, const char *name2);

// Instances.
int axIsPluginInstantiatable(AxPlugin *plugin);
int axInitPluginInstance(AxPlugin *plugin);
int axFreePluginInstance(AxPlugin *plugin);

// Options.
AxOptions *axGetPluginOptions(AxPlugin *plugin);
int axSetPluginOptions(AxPlugin *plugin, AxOptions *options);
int axSetPluginDefaultOptions(AxPlugin *plugin);
void axPrintPluginOptions(AxPlugin *plugin);
int axPrintPluginOptionsByName(const char *name);

// Host services (handle or record).
int axReservePluginBuffer(void *plugin_or_rec, int size);
int axAllocPluginHostArea(void *plugin_or_rec, int size);
int axAllocPluginHostAreaByHost(AxPluginHost *host, int size);
void *axGetPluginHostArea(void *plugin_or_rec);
void *axGetPluginHostAreaByHost(AxPluginHost *host);
int axSetPluginHostCallback(void *plugin_or_rec, AxPluginHostCallback callback, void *data);
int axIsPluginHostCallbackSet(void *plugin_or_rec);
int axCallPluginHostCallback(void *rec, int reason, void *call_data, ...);
int axLockPluginMutex(void *plugin_or_rec);
int axUnlockPluginMutex(void *plugin_or_rec);

// Language handed to init, init_instance and get_options.
void axSetPluginLanguage(const char *language);
const char *axGetPluginLanguage(void);

// Library lookup, search path and plug-in files.
char *xgetExactPluginName(const char *name);
const char *axGetPluginSearchPath(void);
const char *axSetPluginSearchPath(const char *list);
int axAppendPluginSearchPath(const char *list);
int axPrependPluginSearchPath(const char *list);
const char *axSearchPluginFile(AxPluginHostData *host_data, int index);
const char *axSearchDefaultPluginFile(int index);
char *xaxSearchPluginFile(int index);
char *xaxSearchPluginFileFromHostData(AxPluginHostData *host_data, int index);
int axIsPluginFile(const char *file_name);
// A test that a file of the plug-in folders is already known to load as a
// plug-in (an earlier run loaded it and it has not changed), so that the
// list of plug-in files is made without loading them all. NULL (the
// default): each file is loaded once to see.
typedef int (*AxKnownPluginFileFunc)(const char *path);
void axSetKnownPluginFileFunc(AxKnownPluginFileFunc func);
int axSearchSpecificPlugin(AxPluginTestFunc test, void *data);
AxPlugin *axSearchSpecificPlugin2(int *index, AxPluginTestFunc test, void *data);
char *xaxSearchSpecificPluginFile(int *index, AxPluginTestFunc test, void *data);
// A copy of the index-th folder the plug-in files are searched in (the
// program's folder, its "plugins" folder, then the search path's entries);
// NULL past the last. For kinds of plug-in libraries of their own.
char *xaxGetPluginFolder(int index);
AxPluginRec *axSearchPluginRecList(const char *name, int skip_loaded);
const char *axGetPluginRecListName(int position, int skip_loaded);

// The platform operations: folder reading and shared libraries.
typedef struct AxDir AxDir;
AxDir *axOpenDir(const char *folder);
const char *axReadDir(AxDir *dir);
int axCloseDir(AxDir *dir);
void *axOpenLibrary(const char *file_name);
void *axGetSymbolAddress(void *library, const char *symbol);
int axCloseLibrary(void *library);

// The entry points a plug-in library exports, with C linkage.
#define AX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
