// The plug-in search as process state (see tests/support/process_state.h):
// the fixtures of these tests point it at folders of their own, and the
// plug-in file list, the file-type list, the driver plug-in list and the
// device list are built from it at their first use. After each test the
// search is put back and the lists are dropped, so that the next test
// lists the plug-ins of its own folders.
#include <cstdlib>
#include <string>

#include "audio/driver.h"
#include "audio/driver_plugin.h"
#include "audio/io_plugin.h"
#include "base/plugin/plugin.h"
#include "tests/support/process_state.h"

namespace {

// "=value" or "" (not set) for the variable, then the search path.
std::string readSearch(void)
{
    const char *variable = getenv("AX_PLUGIN_PATH");
    const char *path = axGetPluginSearchPath();
    return (variable ? "=" + std::string(variable) : std::string()) + '\n' + (path ? path : "");
}

void restoreSearch(const std::string &value)
{
    const size_t newline = value.find('\n');
    const std::string variable = value.substr(0, newline);
    if (variable.empty())
        unsetenv("AX_PLUGIN_PATH");
    else
        setenv("AX_PLUGIN_PATH", variable.c_str() + 1, 1);
    axSetPluginSearchPath(nullptr); // taken from the variable again
    axSearchPluginFile(axGetPluginHostData(), -1);
    axForgetPluginFileTypes();
    axForgetAudioDriverPlugins();
    axForgetAudioDevices();
}

[[maybe_unused]] const bool kAdded =
    process_state::addProbe({"the plug-in search", readSearch, restoreSearch, true});

} // namespace
