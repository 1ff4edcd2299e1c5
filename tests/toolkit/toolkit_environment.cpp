// Ends the toolkit that the tests started, as quitting does but without
// ending the process, so that the leak checker sees everything released.
#include <gtest/gtest.h>

#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/core/strings.h"
#include "toolkit/core/toplevel.h"

namespace {

class ToolkitEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        axFreeStringTable();
        if (!axGetTopLevel()) return;
        axDestroyAllWindow();
        axQuitArch();
        axFreeStringTable();
        nativeTestReset();
    }
};

const ::testing::Environment *g_environment = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

} // namespace
