// The editor ended from outside, as a second process: kill's SIGTERM, a
// logout's SIGHUP and the terminal's Ctrl+C (SIGINT) end it as Quit does,
// so that the scratch files it made in its temporary folder go with it,
// while the folder the user named with "-temp" stays with what the user
// keeps there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor_harness.h"

#include "app/wave/edit_entry.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/window/drawing/window_rec.h"
#include "base/exit.h"
#include "toolkit/core/toplevel.h"

extern char **environ;

namespace {

using namespace editor_harness;

std::set<std::string> entriesOf(const std::string &folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

// The entries of folder and of every folder below it, as paths below it.
std::set<std::string> treeOf(const std::string &folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The environment of this process with name set to value.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>> &changes)
{
    std::vector<std::string> result;
    for (char **entry = environ; *entry; entry++) {
        const std::string text = *entry;
        bool changed = false;
        for (const auto &[name, value] : changes) changed = changed || text.rfind(name + "=", 0) == 0;
        if (!changed) result.push_back(text);
    }
    for (const auto &[name, value] : changes) result.push_back(name + "=" + value);
    return result;
}

// The editor as a process of its own, headless, with folders of its own
// for its settings, caches and hand-off socket (so that it hands its file
// to no other editor); what it prints goes to output.
pid_t spawnEditor(const std::vector<std::string> &args, const std::string &own, const std::string &output)
{
    for (const char *sub : {"", "/config", "/cache", "/runtime"}) mkdir((own + sub).c_str(), 0700);
    std::vector<std::string> all = {AX_ORVANE_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environmentWith({{"AX_NATIVE_BACKEND", "headless"},
                                                    {"XDG_CONFIG_HOME", own + "/config"},
                                                    {"XDG_CACHE_HOME", own + "/cache"},
                                                    {"XDG_RUNTIME_DIR", own + "/runtime"}});
    std::vector<char *> envp;
    for (std::string &entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits (real time, with a deadline) until done() holds or the process
// ended; true when done() held.
template <typename Done> bool waitFor(pid_t pid, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// The status of the process once it ended, within a deadline; -1 when it
// did not end (it is killed then).
int endStatus(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool isScratchName(const std::string &name, pid_t pid)
{
    return name.rfind("orvane" + std::to_string(pid) + "_", 0) == 0;
}

// An edit held on its worker at its report that it has started, until
// the test lets it go.
std::atomic<int> g_edit_reached{0};
std::promise<void> *g_edit_gate = nullptr;
bool g_edit_released = false;
OvEditFunc g_edit_report = nullptr;

int holdStartedEdit(OvWaveRec *wave, int in_thread, int64_t position, int edit_type, void *window)
{
    if (position == OV_PROCESS_STARTED && g_edit_reached.exchange(1) == 0) g_edit_gate->get_future().wait();
    return g_edit_report(wave, in_thread, position, edit_type, window);
}

// Pumps as the main loop does, which marks the top level realized (its
// frames paint only then) and whose clock moves on to its next timer,
// until the process ends (or `seconds` of real time have passed).
void runMainLoop(int seconds)
{
    axGetTopLevel()->arch.realized = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        nativeTestAdvanceClock(20);
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Starts the editor with a document whose amplification is held on its
// worker once started; exits with a status above 100 when that fails.
OvWindowRec *startHeldEdit(const std::string &user_temp, const std::string &song)
{
    startEditor({"-temp", user_temp, song});
    if (windows().size() != 1) _exit(101);
    OvWindowRec *window = windows()[0];
    g_edit_gate = new std::promise<void>;
    g_edit_report = ovWaveState.edit_func;
    ovWaveState.edit_func = holdStartedEdit;
    int running = 0;
    editWave(window->wave, OV_EDIT_AMPLIFY, 0, 0, window->wave->total_length, nullptr, nullptr, nullptr, 0.5,
             0.0, 0.0, nullptr, nullptr, 1, &running);
    if (running != 1) _exit(102);
    if (!pumpUntil([] { return g_edit_reached.load() == 1; })) _exit(103);
    if (ovIsWaveProcessing(window->wave) != 1) _exit(104);
    bool scratch = false;
    for (const std::string &name : entriesOf(user_temp)) scratch = scratch || isScratchName(name, getpid());
    if (!scratch) _exit(108);
    return window;
}

class EndWhileEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A death test's child runs this again, over the parent's files.
        std::filesystem::create_directories(user_temp);
        std::ofstream(user_temp + "/mine.txt") << "the user's own";
    }
    const std::string user_temp = scratchFolder() + "/temp";
    const std::string song = writeWav("song.wav", 8000, 8000 * 10);
};

// The end stops the edit and waits for its worker to see the stop; then
// the editor quits as on Quit, and the edit's files go with the others.
TEST_F(EndWhileEditing, TheEditIsStoppedAndWaitedForThenTheEditorQuits)
{
    EXPECT_EXIT(
        {
            OvWindowRec *window = startHeldEdit(user_temp, song);
            axAddExitCallback(
                [](void *) {
                    if (!g_edit_released) _exit(107); // quit under the worker
                },
                nullptr);
            kill(getpid(), SIGTERM);
            if (!pumpUntil([&] { return ovIsWaveProcessing(window->wave) == 0; })) _exit(105);
            // Stopped, not yet over: the worker still holds the document.
            runMainLoop(1);
            g_edit_released = true;
            g_edit_gate->set_value();
            runMainLoop(30);
            _exit(106);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(entriesOf(user_temp), std::set<std::string>{"mine.txt"});
}

// Work that does not stop in time is left to the signal's own end: the
// documents it reads are not freed under it.
TEST_F(EndWhileEditing, WorkThatDoesNotStopInTimeLeavesTheEndToTheSignal)
{
    EXPECT_EXIT(
        {
            startHeldEdit(user_temp, song);
            kill(getpid(), SIGTERM);
            runMainLoop(30);
            _exit(106);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(readFile(user_temp + "/mine.txt"), "the user's own");
}

struct SignalCase {
    const char *name;
    int signal;
};

void PrintTo(const SignalCase &c, std::ostream *out) { *out << c.name; }

class EndSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndSignalTest, TheEditorEndsAsOnQuitAndItsScratchFilesGoButTheUsersFolderStays)
{
    const SignalCase &c = GetParam();
    const std::string own = scratchFolder() + "/editor-" + c.name;
    const std::string user_temp = scratchFolder() + "/temp-" + c.name;
    ASSERT_EQ(mkdir(user_temp.c_str(), 0755), 0);
    std::ofstream(user_temp + "/mine.txt") << "the user's own";
    // Long enough for a peak file of its own.
    const std::string song = writeWav(std::string("song-") + c.name + ".wav", 8000, 8000 * 60);
    const std::string output = scratchFolder() + "/output-" + c.name + ".txt";

    pid_t pid = spawnEditor({"-temp", user_temp, song}, own, output);
    ASSERT_GT(pid, 0);
    const bool made = waitFor(pid, [&] {
        for (const std::string &name : entriesOf(user_temp))
            if (isScratchName(name, pid)) return true;
        return false;
    });
    if (!made) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(made) << readFile(output);
    ASSERT_EQ(kill(pid, c.signal), 0);
    const int status = endStatus(pid);

    ASSERT_NE(status, -1) << "the editor did not end; it printed:\n" << readFile(output);
    EXPECT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "") << "\n"
                                   << readFile(output);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(output);
    }
    EXPECT_EQ(entriesOf(user_temp), std::set<std::string>{"mine.txt"});
    EXPECT_EQ(readFile(user_temp + "/mine.txt"), "the user's own");
    // Its private folder in the cache went too; the settings were saved as
    // on Quit.
    EXPECT_EQ(treeOf(own + "/cache/orvane/tmp"), std::set<std::string>{});
    EXPECT_NE(readFile(own + "/config/orvane/.orvane").find("temp_dir " + user_temp), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP},
                                           SignalCase{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<SignalCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
