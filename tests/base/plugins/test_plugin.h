#pragma once
// The record of the test plug-ins: the common header, then counters the
// tests read back through a handle's record.

#include "base/plugin/plugin.h"

struct TestPluginRec {
    AxPluginRec header;
    int init_calls;
    int live_instances;
    // Files whose names end so are claimed by the plug-in.
    const char *claimed_suffix;
};
