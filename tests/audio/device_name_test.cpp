// Device names as the device list prints them ("wave/null") and as their
// driver alone knows them ("null"): both name the same device, in the
// library and in the command-line player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "audio/driver.h"
#include "base/memory.h"

namespace {

class DeviceName : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("AX_PLUGIN_PATH", "/nonexistent/ax_device_name_test_plugins", 1);
        axSetPluginSearchPath(nullptr);
    }
};

std::string fullName(const char *driver, const char *device)
{
    char *name = xaxGetAudioDeviceFullName(driver, device);
    std::string text = name != nullptr ? name : "(null)";
    axFree(name);
    return text;
}

TEST_F(DeviceName, AListedNameAndTheDevicesOwnNameGiveTheSameDriverAndDevice)
{
    struct Case {
        const char *driver;
        const char *device;
        const char *full;
    };
    const Case cases[] = {
        {"", "null", "/null"},
        {nullptr, "null", "/null"},
        {"", "wave/null", "wave/null"},
        {"wave", "null", "wave/null"},
        {"wave", "wave/virtual", "wave/virtual"},
        // A path is no driver name, however many slashes it has.
        {"", "file:/tmp/x.wav", "/file:/tmp/x.wav"},
        {"wave", "file:/tmp/x.wav", "wave/file:/tmp/x.wav"},
        // A driver that is not there stays part of the device's name.
        {"", "nodriver/null", "/nodriver/null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.driver != nullptr ? c.driver : "NULL") + " + " + c.device);
        EXPECT_EQ(fullName(c.driver, c.device), c.full);
    }
}

std::string commandOutput(const std::string &command, int *status)
{
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    *status = pclose(pipe);
    return text;
}

// Every name the player lists is taken as printed, and the device's short
// name still works. "default" needs a sound card, which a test machine may
// not have.
TEST(DevicePlayer, ThePlayerTakesEveryNameItListsAsPrinted)
{
    const std::string player = std::string("'") + AX_BUILD_DIR "/bin/orvane-play'";
    int status = -1;
    const std::string listed = commandOutput(player + " --list", &status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> names;
    for (size_t start = 0, end; (end = listed.find('\n', start)) != std::string::npos; start = end + 1)
        names.push_back(listed.substr(start, end - start));
    ASSERT_NE(std::find(names.begin(), names.end(), "wave/null"), names.end()) << listed;
    ASSERT_NE(std::find(names.begin(), names.end(), "wave/virtual"), names.end()) << listed;
    names.push_back("null");
    names.push_back("virtual");
    const std::string source = AX_FIXTURE_DIR "/audio/wav_pcm16.wav";
    for (const std::string &name : names) {
        if (name == "wave/default" || name == "default") continue;
        SCOPED_TRACE(name);
        const std::string command = player + " --device '" + name + "' '" + source + "' 2>&1";
        const std::string errors = commandOutput(command, &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
    }
}

} // namespace
