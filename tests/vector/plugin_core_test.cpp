// The vector hook on the base library's own plug-in core: a linked-in
// "vector 1.2" record is found by name and searched for by type.
#include <gtest/gtest.h>

#include <cstring>

#include "base/plugin/plugin.h"
#include "vector/plugin_hook.h"

namespace {

// Its address serves as the non-null instance handle.
int instances_made = 0;
void *initInstance(const char *) { return &instances_made; }
int freeInstance(void *) { return 1; }
void *getFunc(void *, char, int, const char *name) { return nullptr; }

AxVectorPluginRec makeRecord(const char *type)
{
    // Zero-initialized, so members not set below are null or 0.
    AxVectorPluginRec rec{};
    rec.header.type = type;
    rec.header.id = "corevec";
    rec.header.version = 1;
    rec.header.flags = AX_PLUGIN_FLAG_THREAD_SAFE;
    rec.header.init_instance = initInstance;
    rec.header.free_instance = freeInstance;
    rec.get_func = getFunc;
    return rec;
}

// Static storage keeps the header addresses valid for as long as the records are registered.
AxVectorPluginRec vector_record = makeRecord("vector 1.2");
AxVectorPluginRec fft_record = makeRecord("FFT 1.3");

TEST(VectorPluginCore, BuiltinRecordLoadsThroughTheBaseCore)
{
    // A null core selects the base library's own.
    axSetVectorPluginCore(nullptr);
    ASSERT_EQ(axAddBuiltinPluginRec(&vector_record.header, "corevec"), 1);
    ASSERT_EQ(axAddBuiltinPluginRec(&fft_record.header, "corefft"), 1);

    AxPlugin *plugin = axLoadVectorPlugin("corevec");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(axIsVectorPlugin(plugin), 1);
    EXPECT_NE(axGetVectorPluginInternalFuncListTable(plugin), nullptr);
    EXPECT_EQ(axFreeVectorPlugin(plugin), 1);

    // This record is registered too, but its type is "FFT 1.3", so the vector loader must refuse
    // it.
    EXPECT_EQ(axLoadVectorPlugin("corefft"), nullptr);
    // A lower bound, since other vector plug-ins may be found as well.
    EXPECT_GE(axGetNumVectorPlugin(), 1);

    // Unregister both records so that they do not stay in the shared list after this test.
    axRemovePluginRecList(&vector_record.header);
    axRemovePluginRecList(&fft_record.header);
}

} // namespace
