#pragma once
// What the skeletons of the toolkit's linked-in plug-ins (images, drawings)
// share: the plug-in core's header of a record, and an instance's life made
// from its type. The instance type P is made with P(language) when it takes
// the language, else with P(); its destructor gives up whatever it holds
// open, since the host frees an instance without closing it.

#include <cstdint>
#include <new>
#include <type_traits>

#include "base/plugin/plugin.h"

namespace plugin_skeleton {

inline int acceptInit(const char *) { return 1; }
inline void ignoreFree(void) {}

} // namespace plugin_skeleton

// What the record says of the plug-in, beside its slots.
struct ToolkitPluginInfo {
    const char *id;
    uint32_t priority;
    uint32_t flags;
    const char *description;
    const char *information;
    // The plug-in's own set-up and release, for one that holds anything
    // beyond its instances.
    AxPluginInitFunc init = plugin_skeleton::acceptInit;
    AxPluginFreeFunc free = plugin_skeleton::ignoreFree;
};

namespace plugin_skeleton {

template <class P> P *of(void *instance) { return static_cast<P *>(instance); }

template <class P> void *initInstance(const char *language)
{
    if constexpr (std::is_constructible_v<P, const char *>) {
        return new (std::nothrow) P(language);
    } else {
        return new (std::nothrow) P();
    }
}

template <class P> int freeInstance(void *instance)
{
    if (instance == nullptr) return 0;
    delete of<P>(instance);
    return 1;
}

template <class P> constexpr AxPluginRec header(const char *type, const ToolkitPluginInfo &info)
{
    return AxPluginRec{
        .host_data = nullptr,
        .reserved = nullptr,
        .type = type,
        .id = info.id,
        .version = 1,
        .priority = info.priority,
        .flags = info.flags,
        .init = info.init,
        .free = info.free,
        .description = info.description,
        .information = info.information,
        .init_instance = initInstance<P>,
        .free_instance = freeInstance<P>,
        .get_options = nullptr,
        .set_options = nullptr,
    };
}

} // namespace plugin_skeleton
