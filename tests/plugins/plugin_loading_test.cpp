/*
 * Loads six plug-ins by bare name through the base loader and checks the type, id, priority and
 * thread-safe flag that it reports for each. Each one is then instantiated and freed, in that
 * order, without any audio being read or written.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audio/io_plugin.h"
#include "base/plugin/plugin.h"

namespace {

struct Shipped {
    const char *name;
    const char *type;
    const char *id;
    int priority;
};

TEST(ShippedPlugins, LoadThroughTheSearchPathWithTheirIdsAndPriorities)
{
    const Shipped plugins[] = {
        {"input_raw", AX_INPUT_PLUGIN_TYPE, "raw", 4},
        {"output_raw", AX_OUTPUT_PLUGIN_TYPE, "raw", 4},
        {"input_text", AX_INPUT_PLUGIN_TYPE, "text", 4},
        {"output_text", AX_OUTPUT_PLUGIN_TYPE, "text", 4},
        {"input_sndfile", AX_INPUT_PLUGIN_TYPE, "sndfile", 1},
        {"output_sndfile", AX_OUTPUT_PLUGIN_TYPE, "sndfile", 1},
    };
    for (const Shipped &p : plugins) {
        SCOPED_TRACE(p.name);
        AxPlugin *plugin = axLoadPlugin(p.name);
        // A failed load ends the whole test, since the calls below need the pointer.
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(axEqPluginType(plugin, p.type));
        EXPECT_STREQ(axGetPluginId(plugin), p.id);
        EXPECT_EQ(axGetPluginPriority(plugin), p.priority);
        EXPECT_EQ(axTestPluginFlags(plugin, AX_PLUGIN_FLAG_THREAD_SAFE), 1);
        EXPECT_EQ(axIsPluginInstantiatable(plugin), 1);
        EXPECT_EQ(axInitPluginInstance(plugin), 1);
        EXPECT_EQ(axFreePlugin(plugin), 1);
    }
}

} // namespace
