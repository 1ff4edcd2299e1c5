#pragma once
// Runs a GTK smoke program under Xvfb and checks that it exits 0 and leaves
// its screenshot behind; shared by the native layer's and the toolkit's tests.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace xvfb_smoke {

inline bool onPath(const char *program)
{
    const char *path = getenv("PATH");
    std::string rest = path ? path : "";
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(':', start);
        std::string folder = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// The environment without the back-end choice of the test suite, with the
// extra entries ("NAME=value") added.
inline std::vector<char *> environmentForDisplay(const std::vector<std::string> &extra = {})
{
    std::vector<char *> out;
    for (char **entry = environ; *entry; entry++)
        if (std::string(*entry).rfind("AX_NATIVE_BACKEND=", 0) != 0 &&
            std::string(*entry).rfind("DISPLAY=", 0) != 0)
            out.push_back(*entry);
    for (const std::string &entry : extra) out.push_back(const_cast<char *>(entry.c_str()));
    out.push_back(nullptr);
    return out;
}

// Runs program with the folder as its argument on a fresh X server of the
// given screen size, with the extra environment entries; the program saves
// folder/screen_name.
inline void runSmokeProgram(const char *program, const std::string &folder, const std::string &screen_name,
                            const char *screen_size = "800x600x24",
                            const std::vector<std::string> &extra_env = {})
{
    mkdir(folder.c_str(), 0700);
    std::string screen = folder + "/" + screen_name;
    unlink(screen.c_str());
    std::vector<std::string> args = {"xvfb-run", "-a",  "-s", std::string("-screen 0 ") + screen_size,
                                     program,    folder};
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char *> env = environmentForDisplay(extra_env);
    pid_t pid;
    ASSERT_EQ(posix_spawnp(&pid, "xvfb-run", nullptr, nullptr, argv.data(), env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat info;
    ASSERT_EQ(stat(screen.c_str(), &info), 0);
    EXPECT_GT(info.st_size, 100);
}

} // namespace xvfb_smoke
