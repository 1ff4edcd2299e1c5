#pragma once
// A clean plug-in core for each test: a private plug-in folder as the only
// search-path entry, the debug printer captured at level 10, and the test
// plug-ins built beside the tests copied in on request.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "base/debug.h"
#include "base/plugin/plugin.h"
#include "tests/base/plugins/test_plugin.h"

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("AX_PLUGIN_PATH");
        axCleanupPlugins();
        char pattern[] = "/tmp/ax_plugin_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        axSetPluginSearchPath(folder_.c_str());
        axSetStdFiles(stdin, stdout, stderr);
        axSetMessageCallback(capture);
        axSetDebugLevel(10);
        takeMessages();
    }

    void TearDown() override
    {
        axCleanupPlugins();
        axSetDebugLevel(-1);
        axSetMessageCallback(nullptr);
        unsetenv("AX_PLUGIN_PATH");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Copies the test plug-in built as plugin.so into folder (the private
    // one by default) as name.so; returns the copy's path.
    std::string install(const std::string &plugin, const std::string &name = "",
                        const std::string &folder = "")
    {
        std::string target_folder = folder.empty() ? folder_ : folder;
        std::filesystem::create_directories(target_folder);
        std::string target = target_folder + "/" + (name.empty() ? plugin : name) + ".so";
        std::filesystem::copy_file(std::string(AX_BUILD_DIR) + "/test_plugins/" + plugin + ".so", target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    static TestPluginRec *testRec(AxPlugin *plugin) { return reinterpret_cast<TestPluginRec *>(plugin->rec); }

    // Everything the printers produced since the last call.
    static std::string takeMessages()
    {
        std::lock_guard<std::mutex> lock(messageLock());
        std::string text = messageText();
        messageText().clear();
        return text;
    }

    const std::string &folder() const { return folder_; }

private:
    static std::mutex &messageLock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::string &messageText()
    {
        static std::string text;
        return text;
    }
    static void capture(const char *text)
    {
        std::lock_guard<std::mutex> lock(messageLock());
        messageText() += text;
    }

    std::string folder_;
};
