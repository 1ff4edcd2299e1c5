#pragma once
// Shared between the plug-in core and the loader; not for other callers.
//
// One process-wide recursive lock guards the global host data (record list,
// cached plug-in file names, language), every host record's counts and
// per-thread chain, and the cached search path. It is recursive because a
// record's init, free and instance functions, and the tests of the plug-in
// searches, may call the core again on the same thread.

#include <string>
#include <vector>

#include "base/plugin/plugin.h"

void _axLockPlugins(void);
void _axUnlockPlugins(void);

struct AxPluginLock {
    AxPluginLock() { _axLockPlugins(); }
    ~AxPluginLock() { _axUnlockPlugins(); }
    AxPluginLock(const AxPluginLock &) = delete;
    AxPluginLock &operator=(const AxPluginLock &) = delete;
};

// The global host data, or NULL when none was made yet (lock held).
AxPluginHostData *_axPeekPluginHostData(void);

// The node of the list whose name denotes the same plug-in as name; with
// skip_loaded, nodes that hold a library handle are passed over (lock held).
AxPluginRecList *_axFindPluginRecNode(AxPluginHostData *host_data, const char *name, int skip_loaded);

// 1 when the two names denote the same plug-in: equal base names once the
// suffix is removed, compared case-sensitively.
int _axSamePluginName(const char *name1, const char *name2);
// 1 when the record is in the global list (lock held).
int _axIsPluginRecListed(const AxPluginRec *rec);

// A handle for the record; makes and lists its host record at the first
// handle. On failure the library given is unloaded and NULL returned.
AxPlugin *_axAllocPlugin(AxPluginRec *rec, const char *name, void *library);

// The two library versions: 1 when acceptable, else 0 with the refusal
// traced under the name "checkPluginVersion".
int _axCheckPluginVersions(int32_t system_version, int32_t supported_version);

// Frees the cached plug-in file names of a host data record (lock held).
void _axFreePluginFileCache(AxPluginHostData *host_data);
// Frees the cached search path (lock held).
void _axFreePluginSearchPath(void);

// The folders searched for plug-ins, in order: the program's folder, its
// "plugins" folder, then the search path's entries made exact.
void _axGetPluginFolders(std::vector<std::string> &folders);
