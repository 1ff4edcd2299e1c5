// orvane-view prints the columns of its view as printf's "%.10g" prints
// each value: the reports below were printed by a build that formatted
// every value with printf, from the data of the fixtures beside them
// (whole numbers, fractions, -0, 1e10 and either side of it, infinities
// and NaN, and the same bytes read as 32-bit integers).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/app/wave_harness.h"

extern char **environ;

namespace {

// The text the view printed, without its first line (the file's name);
// "" when the run failed.
std::string viewReport(std::vector<std::string> args, const std::string &output)
{
    const std::string program = std::string(AX_BUILD_DIR) + "/bin/orvane-view";
    args.insert(args.begin(), program);
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "";
    const std::vector<unsigned char> bytes = fileBytes(output);
    const std::string text(bytes.begin(), bytes.end());
    const size_t line_end = text.find('\n');
    return line_end == std::string::npos ? "" : text.substr(line_end + 1);
}

struct ViewCase {
    std::vector<std::string> options;
    const char *file;
    const char *report;
};

const ViewCase kCases[] = {
    {{"-t", "raw", "-b", "64", "-c", "2", "-r", "8000", "-w", "30"},
     "view_values.f64",
     "view_values_w30.txt"},
    {{"-t", "raw", "-b", "64", "-c", "2", "-r", "8000", "-w", "7"}, "view_values.f64", "view_values_w7.txt"},
    {{"-t", "raw", "-b", "32", "-c", "3", "-r", "8000", "-w", "9"},
     "view_values.f64",
     "view_values_b32_w9.txt"},
    {{"-w", "300"}, "open_stereo.wav", "view_open_stereo_w300.txt"},
};

using WaveViewOutputTest = WaveHarness;

TEST_F(WaveViewOutputTest, TheColumnsAreThoseThatPrintfPrinted)
{
    for (const ViewCase &c : kCases) {
        SCOPED_TRACE(c.report);
        std::vector<std::string> args = c.options;
        args.push_back(appFixture(c.file));
        const std::string report = viewReport(args, input("view.txt"));
        const std::vector<unsigned char> expected = fileBytes(appFixture(c.report));
        EXPECT_EQ(report, std::string(expected.begin(), expected.end()));
    }
}

} // namespace
