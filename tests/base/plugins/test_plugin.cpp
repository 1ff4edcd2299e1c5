// One source for every test plug-in; the build gives each its id, priority,
// versions and whether its init succeeds.

#include "tests/base/plugins/test_plugin.h"

#include <atomic>

extern TestPluginRec test_plugin_rec;

namespace {

int initPlugin(const char *)
{
    test_plugin_rec.init_calls++;
    return TP_INIT_RESULT;
}

// The record is thread safe: instances are made and freed on several
// threads at once, outside the core's lock, so the count is atomic.
void *initInstance(const char *)
{
    std::atomic_ref<int>(test_plugin_rec.live_instances)++;
    return new int(0);
}

int freeInstance(void *instance)
{
    std::atomic_ref<int>(test_plugin_rec.live_instances)--;
    delete static_cast<int *>(instance);
    return 1;
}

} // namespace

TestPluginRec test_plugin_rec = {
    {nullptr, nullptr, "input 1.3", TP_ID, 1002, TP_PRIORITY, AX_PLUGIN_FLAG_THREAD_SAFE, initPlugin, nullptr,
     "Test plug-in " TP_ID, TP_ID " version 1.2\n", initInstance, freeInstance, nullptr, nullptr},
    0,
    0,
    TP_CLAIMED_SUFFIX,
};

AX_PLUGIN_EXPORT AxPluginRec *axGetPluginRec(void) { return &test_plugin_rec.header; }

#if TP_SYSTEM_VERSION > 0
AX_PLUGIN_EXPORT int32_t axPluginSystemVersion(void) { return TP_SYSTEM_VERSION; }
#endif

AX_PLUGIN_EXPORT int32_t axPluginSupportedVersion(void) { return TP_SUPPORTED_VERSION; }
