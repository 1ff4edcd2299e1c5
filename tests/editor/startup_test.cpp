// Start-up as main runs it: windows of the files on the command line, the
// derived settings, the permission questions of the top-level callback,
// quitting with the last window, "-h", and a second start handing its files
// to the first, also while the first shows a dialog.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "editor_harness.h"

#include "app/dialogs/format_dialog.h"
#include "app/settings/config.h"
#include "app/startup.h"
#include "app/wave/edit_entry.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/view/clipboard_window.h"
#include "base/exit.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"

extern char **environ;

namespace {

using namespace editor_harness;

class StartupTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }
};

std::string originalName(OvWindowRec *window)
{
    if (!window || !window->wave || !window->wave->core || !window->wave->core->orig_filename) return "";
    return window->wave->core->orig_filename;
}

TEST_F(StartupTest, TwoFilesOpenTwoWindowsInTheRingEachWithItsDocument)
{
    std::string a = writeWav("first.wav", 8000, 800);
    std::string b = writeWav("second.wav", 16000, 1600);
    ASSERT_TRUE(startEditor({a, b}));
    std::vector<OvWindowRec *> shown = windows();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(ovGetNumWindow(), 2);
    std::vector<std::string> names = {originalName(shown[0]), originalName(shown[1])};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{a, b}));
    for (OvWindowRec *window : shown) {
        ASSERT_NE(window->wave, nullptr);
        EXPECT_NE(window->first_sub_area, nullptr);
        EXPECT_EQ(window->first_sub_area->wave, window->wave);
        EXPECT_NE(AX_FRAME(window->frame)->menu_bar, nullptr);
        EXPECT_EQ(window->config, &ovConfig);
        // The document reports to its window.
        EXPECT_EQ(window->wave->core->owner_window, window);
    }
    EXPECT_EQ(ovGetNextWindow(shown[0]), shown[1]);
    EXPECT_EQ(ovGetNextWindow(shown[1]), shown[0]);
    EXPECT_EQ(ovGetPrevWindow(shown[0]), shown[1]);
    OvTopLevelRec *top = ovGetTopLevelRec();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(ovConfig.top_level, top);
    EXPECT_EQ(top->empty_window, nullptr);
    // The engine reports through the GUI's bodies.
    EXPECT_NE(ovWaveState.error_func, nullptr);
    EXPECT_NE(ovWaveState.option_func, nullptr);
    EXPECT_NE(ovWaveState.play_func, nullptr);
    EXPECT_NE(ovWaveState.edit_func, nullptr);
    EXPECT_NE(ovWaveState.edit_finish_func, nullptr);
    EXPECT_NE(ovWaveState.read_func, nullptr);
    EXPECT_NE(ovWaveState.thread_wait_func, nullptr);
    EXPECT_EQ(ovWaveState.thread_safe, 1);
}

TEST_F(StartupTest, WithoutFilesOrWhenEveryOpenFailsOneEmptyWindowIsShown)
{
    std::string missing = scratchFolder() + "/missing.wav";
    ASSERT_TRUE(startEditor({missing}));
    std::vector<OvWindowRec *> shown = windows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->wave, nullptr);
    EXPECT_EQ(ovGetTopLevelRec()->empty_window, shown[0]);
    EXPECT_EQ(ovGetNumWindow(), 1);
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_EQ(responder().boxes[0], "Error: Can't find file: " + missing);
}

// "-label" (with "-reg") applies to every file of the command line.
struct LabelCase {
    const char *name;
    bool region;
    const char *text;
    int normal_labels;
    int region_labels;
};

class LabelStartTest : public ::testing::TestWithParam<LabelCase> {
protected:
    void TearDown() override { stopEditor(); }
};

TEST_P(LabelStartTest, TheLabelFileGoesToEveryFileOfTheCommandLine)
{
    const LabelCase &c = GetParam();
    std::string labels = scratchFolder() + "/marks.txt";
    FILE *file = fopen(labels.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs(c.text, file);
    fclose(file);
    std::string a = writeWav("labelled1.wav", 8000, 800);
    std::string b = writeWav("labelled2.wav", 8000, 800);
    std::vector<std::string> args = {"-label", labels};
    if (c.region) args.push_back("-reg");
    args.push_back(a);
    args.push_back(b);
    ASSERT_TRUE(startEditor(args));
    std::vector<OvWindowRec *> shown = windows();
    ASSERT_EQ(shown.size(), 2u);
    for (OvWindowRec *window : shown) {
        ASSERT_NE(window->wave, nullptr);
        EXPECT_EQ(ovGetNumNormalLabel(window->wave), c.normal_labels) << originalName(window);
        EXPECT_EQ(ovGetNumRegionLabel(window->wave), c.region_labels) << originalName(window);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Start, LabelStartTest,
    ::testing::Values(LabelCase{"Normal", false, "# file: x\n0.010 first\n0.050 second\n", 2, 0},
                      LabelCase{"Region", true, "# file: x\n0.010 0.020 span\n", 0, 1}),
    [](const ::testing::TestParamInfo<LabelCase> &info) { return std::string(info.param.name); });

// Derived settings from the command line, one start each.
struct DerivedCase {
    const char *name;
    std::vector<std::string> args;
    int time_format;
    int raw_format_given;
    const char *raw_file_format;
    double raw_samp_freq;
    int analysis_type_code;
    int window_type_code;
};

class DerivedSettingsTest : public ::testing::TestWithParam<DerivedCase> {
protected:
    void TearDown() override { stopEditor(); }
};

TEST_P(DerivedSettingsTest, CommandLineValuesAreCompletedAtStart)
{
    const DerivedCase &c = GetParam();
    ASSERT_TRUE(startEditor(c.args));
    EXPECT_EQ(ovConfig.time_format, c.time_format);
    EXPECT_EQ(ovConfig.raw_format_given, c.raw_format_given);
    EXPECT_STREQ(ovConfig.raw_file_format, c.raw_file_format);
    EXPECT_DOUBLE_EQ(ovConfig.raw_samp_freq, c.raw_samp_freq);
    EXPECT_EQ(ovConfig.analysis_type_code, c.analysis_type_code);
    EXPECT_EQ(ovConfig.window_type_code, c.window_type_code);
    EXPECT_EQ(ovConfig.use_lowlevel_thread, 1);
}

INSTANTIATE_TEST_SUITE_P(Start, DerivedSettingsTest,
                         ::testing::Values(
                             // Defaults: the raw format falls back to the file format, nothing given.
                             DerivedCase{"Defaults", {}, 3, 0, "raw", 8000.0, 129, 1},
                             // A time format above 3 becomes 3.
                             DerivedCase{"TimeFormatAboveThree", {"-tf", "7"}, 3, 0, "raw", 8000.0, 129, 1},
                             DerivedCase{"TimeFormatOne", {"-tf", "1"}, 1, 0, "raw", 8000.0, 129, 1},
                             // "-F" alone marks the raw format given; rate and the rest stay defaults.
                             DerivedCase{"RawFormatAlone", {"-F", "little"}, 3, 1, "little", 8000.0, 129, 1},
                             // "-f" alone also counts as given.
                             DerivedCase{"RawRateAlone", {"-f", "44100"}, 3, 1, "raw", 44100.0, 129, 1}),
                         [](const ::testing::TestParamInfo<DerivedCase> &info) {
                             return std::string(info.param.name);
                         });

// The permission questions of the top-level callback.
TEST_F(StartupTest, RecordPermissionQuestionsDecideWhetherToGoOn)
{
    ASSERT_TRUE(startEditor({}));
    AxTopLevel *top = axGetTopLevel();
    ASSERT_NE(top, nullptr);
    // Nothing asked: go on without a question.
    top->top.asked_permissions = 0;
    EXPECT_EQ(toplevelCB(top, 18, nullptr), 1);
    EXPECT_TRUE(responder().boxes.empty());
    top->top.asked_permissions = 4;
    responder().box_answers = {IDNO, IDYES};
    EXPECT_EQ(toplevelCB(top, 18, nullptr), 0);
    EXPECT_EQ(toplevelCB(top, 18, nullptr), 1);
    ASSERT_EQ(responder().boxes.size(), 2u);
    EXPECT_NE(responder().boxes[0].find("Permission to record audio is required.\nProceed?"),
              std::string::npos);
    // Answered: the record bit must be among the accepted ones (a bit test).
    top->top.accepted_permissions = 4 | 1;
    EXPECT_EQ(toplevelCB(top, 17, nullptr), 1);
    top->top.accepted_permissions = 1;
    EXPECT_EQ(toplevelCB(top, 17, nullptr), 0);
    ASSERT_EQ(responder().boxes.size(), 3u);
    EXPECT_NE(responder().boxes[2].find("Permission to record audio is required.\nQuit application."),
              std::string::npos);
    EXPECT_EQ(toplevelCB(top, 3, nullptr), 1);
}

std::string setupFile(void) { return testHome() + "/config/orvane/.orvane"; }

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void reportExit(void *) { fprintf(stderr, "exit callbacks ran\n"); }

TEST_F(StartupTest, ClosingTheLastWindowQuitsRunsTheExitCallbacksAndWritesTheSetupFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unlink(setupFile().c_str());
    std::string a = writeWav("only.wav", 8000, 400);
    EXPECT_EXIT(
        {
            startEditor({"-tf", "1", a});
            axAddExitCallback(reportExit, nullptr);
            responder().box_answers = {IDYES}; // "Really quit?"
            std::vector<OvWindowRec *> shown = windows();
            if (shown.size() != 1) _exit(5);
            PostMessageA(axGetWindowHandleWin(shown[0]->frame), WM_CLOSE, 0, 0);
            pump();
            fprintf(stderr, "still running\n");
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "exit callbacks ran");
    std::string text = readFile(setupFile());
    EXPECT_NE(text.find("time_format"), std::string::npos) << text;
}

TEST_F(StartupTest, HelpEndsWithStatusOneAndLeavesTheSetupFileAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unlink(setupFile().c_str());
    EXPECT_EXIT(startEditor({"-h"}), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(access(setupFile().c_str(), F_OK), 0);
}

pid_t spawnEditor(const std::vector<std::string> &args, const std::string &folder,
                  const std::string &output = "")
{
    std::vector<std::string> all = {AX_ORVANE_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST_F(StartupTest, ASecondStartHandsItsFilesToTheRunningEditorAndEndsWithZero)
{
    std::string a = writeWav("running.wav", 8000, 400);
    std::string b = writeWav("handed.wav", 8000, 400);
    ASSERT_TRUE(startEditor({a}));
    ASSERT_EQ(windows().size(), 1u);
    // A relative name: it is resolved against the second start's folder.
    pid_t pid = spawnEditor({"handed.wav"}, scratchFolder());
    ASSERT_GT(pid, 0);
    int status = -1;
    bool ended = pumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    pumpUntil([] { return windows().size() == 2; });
    std::vector<OvWindowRec *> shown = windows();
    ASSERT_EQ(shown.size(), 2u);
    std::vector<std::string> names = {originalName(shown[0]), originalName(shown[1])};
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {b, a};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// The exit status of a second start, pumping the running editor meanwhile
// or not (its listener answers on its own thread); -1 when it did not end
// within the deadline (it is killed then).
int waitForChild(pid_t pid, bool pumping, int seconds)
{
    int status = -1;
    for (int i = 0; i < seconds * 200; i++) {
        if (pumping) pump();
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

int waitForSecondStart(pid_t pid) { return waitForChild(pid, true, 20); }

// A second start reads its own options: "-h" prints the usage text there
// (nothing reaches the running editor), and with options and a file only
// the file is handed over; the handing start leaves the settings alone.
TEST_F(StartupTest, ASecondStartAppliesItsOptionsItselfAndHandsOverOnlyFileNames)
{
    std::string a = writeWav("running.wav", 8000, 400);
    std::string b = writeWav("handed.wav", 8000, 400);
    ASSERT_TRUE(startEditor({a}));
    ASSERT_EQ(windows().size(), 1u);
    unlink(setupFile().c_str());
    const std::string output = scratchFolder() + "/second.out";
    for (const char *help : {"-h", "-help"}) {
        SCOPED_TRACE(help);
        pid_t pid = spawnEditor({help}, scratchFolder(), output);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(waitForSecondStart(pid), 1);
        // A start handed over is in the listener's inbox before its sender
        // ends: one more pump would deliver it.
        pump();
        EXPECT_NE(readFile(output).find("usage: orvane [options...] [filename...]"), std::string::npos)
            << readFile(output);
        EXPECT_EQ(windows().size(), 1u);
        EXPECT_TRUE(responder().boxes.empty()) << responder().boxes[0];
    }
    pid_t pid = spawnEditor({"-debug", "0", "-tf", "1", "handed.wav"}, scratchFolder(), output);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForSecondStart(pid), 0);
    pumpUntil([] { return windows().size() == 2; });
    ASSERT_EQ(windows().size(), 2u);
    EXPECT_TRUE(responder().boxes.empty()) << responder().boxes[0];
    std::vector<std::string> names = {originalName(windows()[0]), originalName(windows()[1])};
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_NE(access(setupFile().c_str(), F_OK), 0) << "the handing start wrote the settings";
}

// A second start that comes while the running editor shows a dialog is
// told yes and ends; its file opens once the dialog is answered.
TEST_F(StartupTest, AFileHandedOverWhileADialogIsUpOpensWhenTheDialogEnds)
{
    std::string a = writeWav("running.wav", 8000, 400);
    std::string b = writeWav("handed.wav", 8000, 400);
    ASSERT_TRUE(startEditor({a}));
    ASSERT_EQ(windows().size(), 1u);
    pid_t pid = -1;
    int status = -2;
    size_t windows_while_up = 0;
    responder().steps = {[&](AxComponent *) { pid = spawnEditor({"handed.wav"}, scratchFolder()); },
                         [&](AxComponent *) {
                             status = pid > 0 ? waitForChild(pid, false, 30) : -1;
                             windows_while_up = windows().size();
                         }};
    ovPopupFormatDialog(&ovConfig, a.c_str()); // the responder closes it after its steps
    EXPECT_EQ(status, 0);
    EXPECT_EQ(windows_while_up, 1u);
    pumpUntil([] { return windows().size() == 2; });
    ASSERT_EQ(windows().size(), 2u);
    std::vector<std::string> names = {originalName(windows()[0]), originalName(windows()[1])};
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// A worker held at its report that its edit has started, until the test
// lets it go (at the latest when the gate goes): the window is processing
// meanwhile.
struct StartedEditGate;
StartedEditGate *g_started_gate = nullptr;
int reportAfterGate(OvWaveRec *wave, int in_thread, int64_t position, int edit_type, void *window);

struct StartedEditGate {
    std::atomic<int> reached{0};
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    OvEditFunc report = ovWaveState.edit_func;
    bool released = false;
    StartedEditGate()
    {
        g_started_gate = this;
        ovWaveState.edit_func = reportAfterGate;
    }
    ~StartedEditGate()
    {
        release();
        pumpUntil([] { return windows().empty() || isIdle(windows()[0]); });
        ovWaveState.edit_func = report;
        g_started_gate = nullptr;
    }
    void release(void)
    {
        if (released) return;
        released = true;
        open.set_value();
    }
};

int reportAfterGate(OvWaveRec *wave, int in_thread, int64_t position, int edit_type, void *window)
{
    if (position == OV_PROCESS_STARTED && g_started_gate->reached.exchange(1) == 0)
        g_started_gate->opened.wait();
    return g_started_gate->report(wave, in_thread, position, edit_type, window);
}

// A second start that comes while an edit runs in the running editor is
// told yes and ends; its file opens once the edit is over, with no warning
// (a file dropped on the busy window is still refused with one).
TEST_F(StartupTest, AFileHandedOverWhileAnEditRunsOpensWhenTheEditEnds)
{
    std::string a = writeWav("running.wav", 8000, 400);
    std::string b = writeWav("handed.wav", 8000, 400);
    ASSERT_TRUE(startEditor({a}));
    ASSERT_EQ(windows().size(), 1u);
    OvWindowRec *window = windows()[0];
    StartedEditGate gate;
    int running = 0;
    editWave(window->wave, OV_EDIT_AMPLIFY, 0, 0, window->wave->total_length, nullptr, nullptr, nullptr, 0.5,
             0.0, 0.0, nullptr, nullptr, 1, &running);
    EXPECT_EQ(running, 1) << "the edit must run on a worker";
    EXPECT_TRUE(pumpUntil([&] { return gate.reached.load() == 1; }));
    EXPECT_EQ(ovIsWindowProcessing(window), 1);
    pid_t pid = spawnEditor({"handed.wav"}, scratchFolder());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForSecondStart(pid), 0); // the running editor pumps meanwhile
    pump();
    EXPECT_EQ(windows().size(), 1u) << "opened while the edit ran";
    gate.release();
    EXPECT_TRUE(pumpUntil([&] { return windows().size() == 2 && isIdle(window); }));
    EXPECT_TRUE(responder().boxes.empty()) << responder().boxes[0];
    ASSERT_EQ(windows().size(), 2u);
    std::vector<std::string> names = {originalName(windows()[0]), originalName(windows()[1])};
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ovGetNumProcess(), 0);
}

// The frame call type reaches the callback the window registered for it.
TEST_F(StartupTest, TheFrameCallTypeReachesTheWindowsFrameCallback)
{
    std::string a = writeWav("frame.wav", 8000, 400);
    ASSERT_TRUE(startEditor({a}));
    ASSERT_EQ(windows().size(), 1u);
    int before = ovConfig.no_tool_bar;
    PostMessageA(axGetWindowHandleWin(windows()[0]->frame), AX_FRAME_MESSAGE, 0, 0);
    pump();
    EXPECT_EQ(ovConfig.no_tool_bar, before ? 0 : 1);
}

} // namespace
