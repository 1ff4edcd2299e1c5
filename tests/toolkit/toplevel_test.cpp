// The top level: command lines, parameters, threads under the GUI mutex,
// wait loops, DPI and dark mode, help folders and quitting.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/exit.h"
#include "base/thread.h"
#include "native/controls/controls.h"
#include "toolkit/core/strings.h"
#include "toolkit/win/dpi.h"
#include "toolkit_test_support.h"

namespace {

// The words are copied into strings before axFreeArgv releases the array, so the result outlives
// it. The array must also end with a null pointer at index argc, even when there are no words. A
// program name, if given, comes out as the first word.
std::vector<std::string> split(const char *line, const char *program = nullptr)
{
    int argc = -1;
    char **argv = axConvertArgsToArgv(line, program, &argc);
    std::vector<std::string> out;
    for (int i = 0; i < argc; i++) out.push_back(argv[i]);
    EXPECT_EQ(argv[argc], nullptr);
    axFreeArgv(argc, argv);
    return out;
}

// mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable array
// and not a string literal. An empty string means that no folder was made.
std::string tempFolder(void)
{
    char pattern[] = "/tmp/axtoolkit-XXXXXX";
    const char *made = mkdtemp(pattern);
    return made ? made : "";
}

// Mode "w" creates the file empty, and would cut an existing one to nothing.
void touch(const std::string &path)
{
    FILE *file = fopen(path.c_str(), "w");
    if (file) fclose(file);
}

TEST(CommandLine, SplitsWordsAndQuotedWords)
{
    // Blanks and tabs both separate words, and trailing ones add no empty word. A quote that is
    // never closed runs to the end of the line.
    struct Case {
        const char *line;
        std::vector<std::string> args;
    } cases[] = {
        {"a \"b c\"  d", {"a", "b c", "d"}},
        {"   ", {}},
        {"a   ", {"a"}},
        {"\t\"unterminated quote", {"unterminated quote"}},
        {"", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(split(c.line), c.args) << c.line;
    EXPECT_EQ(split("x", "/bin/prog"), (std::vector<std::string>{"/bin/prog", "x"}));
    EXPECT_TRUE(split(nullptr).empty());
}

TEST(CommandLine, PatternsTakeTheirFirstMatchAndExistingNamesStay)
{
    std::string folder = tempFolder();
    ASSERT_FALSE(folder.empty());
    // b.wav is made before a.wav, so the expected a.wav is the first match by name and not by time
    // of creation.
    touch(folder + "/b.wav");
    touch(folder + "/a.wav");
    touch(folder + "/lit*.wav");
    touch(folder + "/lit-other.wav");
    EXPECT_EQ(split((folder + "/*.wav").c_str()), (std::vector<std::string>{folder + "/a.wav"}));
    // A pattern that matches nothing is kept as written, not dropped.
    EXPECT_EQ(split((folder + "/none*.txt").c_str()), (std::vector<std::string>{folder + "/none*.txt"}));
    // A name that exists as written is never read as a pattern.
    EXPECT_EQ(split(("\"" + folder + "/lit*.wav\"").c_str()),
              (std::vector<std::string>{folder + "/lit*.wav"}));
    // rmdir only removes an empty folder, so the files go first.
    for (const char *name : {"/a.wav", "/b.wav", "/lit*.wav", "/lit-other.wav"})
        unlink((folder + name).c_str());
    rmdir(folder.c_str());
}

class TopLevelTest : public ToolkitTest {};

TEST_F(TopLevelTest, ParametersAndPermissions)
{
    // The accepted permissions are passed along with settable parameters to show that the call
    // skips them and still applies the others. The null pointer ends the list.
    axSetToplevelParams(top(), "lPermissions", 4, "SInformation", "about", "lAcceptedPermissions", 9,
                        nullptr);
    // Each start value differs from the one expected below, so a parameter that the call leaves
    // unwritten makes the test fail.
    int32_t permissions = 0, accepted = -1, disabled = -1, thread_safe = 0;
    char *information = nullptr;
    EXPECT_EQ(axGetToplevelParams(top(), "lPermissions", &permissions, "lAcceptedPermissions", &accepted,
                                  "lDisabledPermissions", &disabled, "bThreadSafe", &thread_safe,
                                  "SInformation", &information, nullptr),
              1);
    EXPECT_EQ(permissions, 4);
    EXPECT_EQ(accepted, 0); // read-only: never set
    EXPECT_EQ(disabled, 0);
    // The fixture passes bThreadSafe as 1 to axInitialize, hence the 1 here.
    EXPECT_EQ(thread_safe, 1);
    EXPECT_STREQ(information, "about");
    EXPECT_EQ(axIsThreadSafe(), 1);
    EXPECT_EQ(axIsToplevelCreated(), 1);
    EXPECT_EQ(axGetToplevel(keeper), top());
    EXPECT_EQ(axGetToplevelParams(nullptr, "lPermissions", &permissions, nullptr), 0);
}

TEST_F(TopLevelTest, ScalingByTheSystemAndTheWindowDpi)
{
    // Lengths scale by DPI / 96 on their own axis: at 144, 100 becomes 100 * 144 / 96 = 150. The
    // mixed case of 120 by 96 widens 100 to 125 but leaves the height and the factor at 100.
    struct Case {
        int dpi_x, dpi_y;
        int width, height;
        int factor;
    } cases[] = {{96, 96, 100, 100, 100},
                 {144, 144, 150, 150, 150},
                 {120, 120, 125, 125, 125},
                 {120, 96, 125, 100, 100},
                 {192, 192, 200, 200, 200}};
    for (const Case &c : cases) {
        // The fields are written directly, without a DPI change reaching the keeper window, so the
        // factor checked below has to come from the top level.
        top()->arch.dpi_x = c.dpi_x;
        top()->arch.dpi_y = c.dpi_y;
        EXPECT_EQ(axScaleWidthByDPI(100), c.width) << c.dpi_x;
        EXPECT_EQ(axScaleHeightByDPI(100), c.height) << c.dpi_y;
        EXPECT_EQ(axGetScaleFactorWin(keeper, 1), c.factor) << c.dpi_x << "x" << c.dpi_y;
    }
    // A DPI not known (no top level, or not read yet) is 96.
    top()->arch.dpi_x = top()->arch.dpi_y = 0;
    EXPECT_EQ(axScaleWidthByDPI(100), 100);
    EXPECT_EQ(axScaleHeightByDPI(37), 37);
    // The top level is shared by the tests of the program, so the usual 96 is put back.
    top()->arch.dpi_x = top()->arch.dpi_y = 96;
}

TEST_F(TopLevelTest, AWindowFollowsADpiChange)
{
    nativeTestChangeDpi(144);
    nativeTestPumpUntilIdle();
    AxPrimitiveArch *p = AX_PRIMITIVE(keeper);
    EXPECT_EQ(p->dpi_x, 144);
    EXPECT_EQ(p->dpi_y, 144);
    EXPECT_EQ(p->scale_factor, 150);
    EXPECT_EQ(axScaleHeightByWindowDPIWin(keeper, 100), 150);
    EXPECT_EQ(top()->arch.dpi_x, 144); // the system DPI is read again
    // No pump follows this call: the window's scale must be back at 100 when it returns.
    nativeTestChangeDpi(96);
    EXPECT_EQ(axScaleHeightByWindowDPIWin(keeper, 100), 100);
}

TEST_F(TopLevelTest, DarkModeFollowsTheDesktop)
{
    EXPECT_EQ(AX_PRIMITIVE(keeper)->dark_mode_state, 0);
    EXPECT_EQ(nativeGetControlTheme(), 0);
    nativeTestSetDesktopDark(1);
    EXPECT_EQ(top()->arch.dark_mode_state, 1);
    EXPECT_EQ(nativeGetControlTheme(), 1); // controls, menus and message boxes turn dark too
    EXPECT_EQ(AX_PRIMITIVE(keeper)->dark_mode_state, 1);
    // A frame made while the desktop is dark must start dark, without a change of its own to react
    // to. It must then follow the change back like the older keeper.
    AxComponent *later = axCreateFrame("later", nullptr);
    EXPECT_EQ(AX_PRIMITIVE(later)->dark_mode_state, 1);
    nativeTestSetDesktopDark(0);
    EXPECT_EQ(top()->arch.dark_mode_state, 0);
    EXPECT_EQ(AX_PRIMITIVE(later)->dark_mode_state, 0);
    EXPECT_EQ(nativeGetControlTheme(), 0);
}

TEST_F(TopLevelTest, HelpFolderByLanguageAndHelpPathsUpTheTree)
{
    std::string folder = tempFolder();
    std::string base = folder + "/help";
    // The top level outlives this test, while the path set below points into the local string
    // base. The old pointer has to be back before base is destroyed.
    char *saved = top()->top.help_path;
    top()->top.help_path = base.data();
    // Each change of the path or of the folders on disk is followed by a reset, so that the next
    // lookup starts afresh.
    axResetHelp();
    // The folder has not been made yet, and a path that does not exist gives null.
    EXPECT_EQ(axGetHelpFileWin(nullptr), nullptr);
    mkdir(base.c_str(), 0700);
    axResetHelp();
    ASSERT_TRUE(axGetHelpFileWin(nullptr));
    EXPECT_EQ(std::string(axGetHelpFileWin(nullptr)), base);
    // Both folders exist from here on, and the one with the language suffix must win.
    std::string localized = base + "-en"; // the language part of C is "en"
    mkdir(localized.c_str(), 0700);
    axResetHelp();
    EXPECT_EQ(std::string(axGetHelpFileWin(nullptr)), localized);
    // A topic may not leave the help folder.
    EXPECT_EQ(axDisplayHelpArch(keeper, "../secret.html"), 0);
    // An absolute path is refused just like one that climbs with "..".
    EXPECT_EQ(axDisplayHelpArch(keeper, "/etc/passwd"), 0);
    // Help paths are looked for up the tree.
    AxComponent *frame = axCreateFrame("helped", "SHelpPath", "dialog/filtering.html#filter_type", nullptr);
    // The control is given no help path of its own, so the text found for it has to be the
    // frame's.
    AxComponent *inner = makeChild(testControlClass(), "Control", frame, arg("bSpacingOn", 1));
    EXPECT_STREQ(axGetHelpPath(inner), "dialog/filtering.html#filter_type");
    EXPECT_EQ(axGetHelpPath(nullptr), nullptr);
    top()->top.help_path = saved;
    axResetHelp();
    rmdir(localized.c_str());
    rmdir(base.c_str());
    rmdir(folder.c_str());
}

// Threads.
AxComponent *g_target;
// Steps of the mutex test: 1 when the holder is inside, 2 when it may leave, 3 when the second
// worker has got in.
std::atomic<int> g_step;
std::atomic<uint32_t> g_handler_thread;
// A plain vector is enough, because the handler runs on the thread that pumps messages, which is
// also the one that reads it.
std::vector<int> g_order;

int onEvent(AxComponent *, int code, void *)
{
    g_handler_thread = axGetCurrentThreadId();
    g_order.push_back(code);
    return 1;
}

// Two entries need two leaves; after one leave the worker would still hold the mutex. Posting only
// queues the event, so the handler runs later on the GUI thread.
unsigned postUnderMutex(void *)
{
    axThreadEnter();
    axThreadEnter(); // the mutex counts nested entries
    axPostUserEvent(g_target, 0x4002, nullptr);
    axThreadLeave();
    axThreadLeave();
    return 0;
}

TEST_F(TopLevelTest, AWorkerPostsUnderTheMutexWhileTheGuiWaits)
{
    g_target = keeper;
    g_order.clear();
    axAddUserEventCallback(keeper, onEvent);
    AxThread *worker = axCreateThread(0, 0, postUnderMutex, nullptr);
    ASSERT_TRUE(worker);
    EXPECT_EQ(axWaitThreadLoop(top(), worker), 0);
    axDestroyThread(worker);
    // The wait may end as soon as the worker does, so this pump delivers an event that is still
    // queued.
    nativeTestPumpUntilIdle();
    ASSERT_EQ(g_order, std::vector<int>{0x4002});
    EXPECT_EQ(g_handler_thread.load(), axGetCurrentThreadId());
    // A missing top level or thread gives -2, distinct from the 0 of a completed wait.
    EXPECT_EQ(axWaitThreadLoop(nullptr, worker), -2);
    EXPECT_EQ(axWaitThreadLoop(top(), nullptr), -2);
}

// Step 1 is published only once the mutex is held, so whoever sees it knows that other workers are
// shut out until step 2.
unsigned holdMutex(void *)
{
    axThreadEnter();
    g_step = 1;
    while (g_step.load() < 2) axSleep(1);
    axThreadLeave();
    return 0;
}

// Step 3 is written inside the mutex, so seeing it proves that this worker was let in.
unsigned enterAfterHolder(void *)
{
    axThreadEnter();
    g_step = 3;
    axThreadLeave();
    return 0;
}

TEST_F(TopLevelTest, TheGuiMutexSerialisesWorkersButNeverTheGuiThread)
{
    g_step = 0;
    AxThread *holder = axCreateThread(0, 0, holdMutex, nullptr);
    while (g_step.load() < 1) axSleep(1);
    // The holder leaves only after this thread sets step 2 further down, so if this entry waited,
    // the test would hang here.
    axThreadEnter(); // the GUI thread does not wait
    axThreadLeave();
    AxThread *second = axCreateThread(0, 0, enterAfterHolder, nullptr);
    // Gives the second worker time to reach the mutex. Had it not been held up there, the step
    // would already be 3.
    axSleep(30);
    EXPECT_EQ(g_step.load(), 1); // the second worker waits for the holder
    g_step = 2;
    EXPECT_EQ(axWaitThreadLoop(top(), holder), 0);
    EXPECT_EQ(axWaitThreadLoop(top(), second), 0);
    EXPECT_EQ(g_step.load(), 3);
    axDestroyThread(holder);
    axDestroyThread(second);
}

std::atomic<int> g_inner_done;

unsigned shortWorker(void *)
{
    axSleep(20);
    return 0;
}

// Runs as an event handler inside the outer wait loop and starts a second wait there, which must
// return before the outer one can go on.
int runInnerWait(AxComponent *, int, void *)
{
    AxThread *inner = axCreateThread(0, 0, shortWorker, nullptr);
    EXPECT_EQ(axWaitThreadLoop(axGetTopLevel(), inner), 0);
    axDestroyThread(inner);
    g_inner_done = 1;
    return 1;
}

// Stays alive until the inner wait is done, so the outer loop cannot end before it has dispatched
// the event.
unsigned outerWorker(void *)
{
    axPostUserEvent(g_target, 0x4003, nullptr);
    while (!g_inner_done.load()) axSleep(1);
    return 0;
}

TEST_F(TopLevelTest, WaitLoopsNest)
{
    g_target = keeper;
    g_inner_done = 0;
    axAddUserEventCallback(keeper, runInnerWait);
    AxThread *outer = axCreateThread(0, 0, outerWorker, nullptr);
    EXPECT_EQ(axWaitThreadLoop(top(), outer), 0);
    EXPECT_EQ(g_inner_done.load(), 1);
    axDestroyThread(outer);
}

unsigned quickWorker(void *) { return 0; }

TEST_F(TopLevelTest, PendingStepWaitLoopLeavesAtOnceAndStillWaits)
{
    AxThread *worker = axCreateThread(0, 0, quickWorker, nullptr);
    // With 1 as the third argument the result must be the same 0 as from the plain wait loop.
    EXPECT_EQ(axWaitThreadLoopDefault(top(), worker, 1), 0);
    axDestroyThread(worker);
}

// Writes to stderr because EXPECT_EXIT matches its pattern against that stream of the child
// process.
void reportAtExit(void *)
{
    int windows = 0;
    EnumWindows(
        [](HWND, LPARAM count) {
            ++*reinterpret_cast<int *>(count);
            return TRUE;
        },
        LPARAM(&windows));
    // Without a string table axGetString hands back the key pointer itself, so the pointers are
    // compared and not the texts.
    const char *key = "AX_OK_LABEL";
    fprintf(stderr, "exit callback: windows=%d top=%d strings=%s\n", windows, axGetTopLevel() ? 1 : 0,
            axGetString(key) == key ? "freed" : "kept");
}

TEST_F(TopLevelTest, QuittingRunsExitCallbacksAndLeavesNothingBehind)
{
    // In this style the child process runs the program again from its start up to this test,
    // instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The frame and its running timer are left open on purpose: axQuit has to clear them away
    // before the exit callback counts windows.
    EXPECT_EXIT(
        {
            AxComponent *f = axCreateFrame("quitting", nullptr);
            axPopupWindow(f);
            axSetTimer(
                f, 10, [](AxComponent *, void *) { return 1; }, nullptr);
            axAddExitCallback(reportAtExit, nullptr);
            axQuit(0);
        },
        ::testing::ExitedWithCode(0), "exit callback: windows=0 top=0 strings=freed");
}

TEST_F(TopLevelTest, TheMainLoopNeedsATopLevel)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Released first, so that only the error's own exit remains.
            axDestroyAllWindow();
            axQuitArch();
            axFreeStringTable();
            axSetStdFiles(stdin, stdout, stderr); // as a program's entry point does
            axMainLoop(nullptr);
        },
        ::testing::ExitedWithCode(1), "You should call axInitialize.");
}

TEST_F(TopLevelTest, TheMainLoopDispatchesUntilAQuitMessage)
{
    g_target = keeper;
    g_order.clear();
    axAddUserEventCallback(keeper, onEvent);
    axPostUserEvent(keeper, 0x4005, nullptr);
    // The quit message comes after the user event, which must still be handled before the loop
    // returns the 7 given here.
    PostQuitMessage(7);
    EXPECT_EQ(axMainLoop(top()), 7);
    EXPECT_EQ(g_order, std::vector<int>{0x4005});
}

TEST_F(TopLevelTest, ClosingTheLastWindowQuits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The keeper is the only window in the child, so deleting it must end the process with code 0.
    // Code 3 is reached only if the deletion returns.
    EXPECT_EXIT(
        {
            axAddExitCallback(reportAtExit, nullptr);
            axDeleteComponent(keeper);
            fprintf(stderr, "still running\n");
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "exit callback: windows=0");
}

} // namespace
