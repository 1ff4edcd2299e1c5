#pragma once
// What every plug-in library of ours reports to the loader, and the common
// header of our I/O plug-in records.

#include <cstdint>

#include "audio/io_plugin.h"
#include "plugins/common/sample_data.h"

constexpr int32_t kPluginSystemVersion = AX_PLUGIN_HOST_VERSION;
constexpr int32_t kPluginSupportedVersion = AX_PLUGIN_MIN_SYSTEM_VERSION;
constexpr uint32_t kOurPluginVersion = 1000;

constexpr AxPluginRec ioPluginHeader(const char *type, const char *id, uint32_t priority,
                                     const char *description, const char *information,
                                     AxPluginInitInstanceFunc init_instance,
                                     AxPluginFreeInstanceFunc free_instance, uint32_t flags = kIoPluginFlags)
{
    return AxPluginRec{
        .host_data = nullptr,
        .reserved = nullptr,
        .type = type,
        .id = id,
        .version = kOurPluginVersion,
        .priority = priority,
        .flags = flags,
        .init = nullptr,
        .free = nullptr,
        .description = description,
        .information = information,
        .init_instance = init_instance,
        .free_instance = free_instance,
        .get_options = nullptr,
        .set_options = nullptr,
    };
}

// The three entry points that the loader looks up in a plug-in library,
// serving the given I/O plug-in record.
#define AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(record)                                                             \
    AX_PLUGIN_EXPORT AxPluginRec *axGetPluginRec(void) { return &(record).header; }                          \
    AX_PLUGIN_EXPORT int32_t axPluginSystemVersion(void) { return kPluginSystemVersion; }                    \
    AX_PLUGIN_EXPORT int32_t axPluginSupportedVersion(void) { return kPluginSupportedVersion; }
