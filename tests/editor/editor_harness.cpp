// The editor's test entry: main's set-up on the headless back end.
#include "editor_harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"

#include "app/startup.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "base/debug.h"
#include "base/thread.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/core/toplevel.h"

namespace editor_harness {

namespace {

// The environment variable that hands the home folder to a death-test
// child.
const char *const kHomeVariable = "OV_EDITOR_TEST_HOME";

Responder g_responder;
bool g_started = false;
// The home folder is this process's own, not a death test's parent's.
bool g_home_made_here = false;
std::vector<std::string> g_args;
std::vector<char *> g_argv;
int g_argc = 0;
char **g_argv_pointer = nullptr;

void makeFolder(const std::string &path) { mkdir(path.c_str(), 0700); }

// What dismisses a box: OK, or Cancel where there is one, else No.
int dismissal(UINT flags)
{
    switch (flags & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

int respond(HWND, int depth, void *)
{
    Responder &r = g_responder;
    NativeTestDialog box;
    if (nativeTestGetDialog(&box) && box.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX) {
        r.boxes.push_back(std::string(box.title ? box.title : "") + ": " + (box.text ? box.text : ""));
        int answer =
            r.next_answer < r.box_answers.size() ? r.box_answers[r.next_answer++] : dismissal(box.flags);
        if (nativeTestAnswerMessageBox(answer)) return 1;
        // An answer the box does not offer: dismiss it rather than hang.
        for (int other : {IDCANCEL, IDNO, IDOK, IDYES})
            if (nativeTestAnswerMessageBox(other)) return 1;
        return 0;
    }
    if (box.kind == NATIVE_TEST_DIALOG_OPEN_FILE || box.kind == NATIVE_TEST_DIALOG_SAVE_FILE) {
        r.choosers.push_back(box.title ? box.title : "");
        if (r.next_file < r.file_answers.size()) {
            const FileAnswer &answer = r.file_answers[r.next_file++];
            if (!answer.path.empty()) return nativeTestAnswerFile(answer.path.c_str(), answer.filter_index);
        }
        return nativeTestCancelDialog();
    }
    if (box.kind != NATIVE_TEST_DIALOG_NONE) return nativeTestCancelDialog();
    AxComponent *frame = axGetModalFrame();
    if (!frame && depth > 0 && r.next_menu_step < r.menu_steps.size()) {
        r.menu_steps[r.next_menu_step++](); // a tracked menu
        return 1;
    }
    if (!frame) return 0;
    if (r.next_step < r.steps.size()) {
        r.steps[r.next_step++](frame);
        return 1;
    }
    r.frames_closed++;
    axPopdownWindow(frame);
    return 1;
}

// Each test starts with no files and no settings of the test before, as if
// it ran alone, also when a program runs several tests in one process (the
// caches stay: the editor's working folders there live as long as the
// process); the program's home is removed when its tests end.
class FreshHome : public ::testing::EmptyTestEventListener {
    // The home's variables are set before the first test, while the process
    // runs one thread: fontconfig reads them from a thread of its own that
    // a test's first text measurement starts, and a setenv beside that
    // thread's getenv crashes it.
    void OnTestProgramStart(const ::testing::UnitTest &) override { testHome(); }
    void OnTestStart(const ::testing::TestInfo &) override
    {
        if (!g_home_made_here) return;
        for (const char *sub : {"files", "config"}) {
            std::error_code ignored;
            for (const auto &entry : std::filesystem::directory_iterator(testHome() + "/" + sub, ignored))
                std::filesystem::remove_all(entry.path(), ignored);
        }
    }
    // The home made for this program goes with it.
    void OnTestProgramEnd(const ::testing::UnitTest &) override
    {
        if (!g_home_made_here) return;
        std::error_code ignored;
        std::filesystem::remove_all(testHome(), ignored);
    }
};

[[maybe_unused]] const bool fresh_home_listened = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    return true;
}();

} // namespace

const std::string &testHome(void)
{
    static const std::string home = [] {
        const char *given = getenv(kHomeVariable);
        std::string folder;
        if (given && given[0]) {
            folder = given;
        } else {
            char pattern[] = "/tmp/orvane-test-XXXXXX";
            const char *made = mkdtemp(pattern);
            folder = made ? made : "/tmp";
            setenv(kHomeVariable, folder.c_str(), 1);
            g_home_made_here = true;
        }
        makeFolder(folder + "/config");
        makeFolder(folder + "/cache");
        makeFolder(folder + "/runtime");
        makeFolder(folder + "/files");
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
        return folder;
    }();
    return home;
}

std::string scratchFolder(void) { return testHome() + "/files"; }

Responder &responder(void) { return g_responder; }

AxTopLevel *startEditor(const std::vector<std::string> &args)
{
    testHome();
    nativeTestInitialize();
    g_responder = Responder{};
    nativeTestSetResponder(respond, nullptr);
    ovResetOptionVariables();
    ovResetTopLevel();
    g_args.clear();
    g_args.push_back("orvane");
    g_args.insert(g_args.end(), args.begin(), args.end());
    g_argv.clear();
    for (std::string &arg : g_args) g_argv.push_back(arg.data());
    g_argv.push_back(nullptr);
    g_argc = static_cast<int>(g_args.size());
    g_argv_pointer = g_argv.data();
    axSetStdFiles(stdin, stdout, stderr);
    g_started = true;
    AxTopLevel *top = ovStartApplication(&g_argc, &g_argv_pointer);
    pump();
    return top;
}

void stopEditor(void)
{
    if (!g_started) return;
    g_started = false;
    nativeTestSetResponder(nullptr, nullptr);
    // The print canvas has no parent: no window takes it along, and the
    // next start forgets the record that holds it.
    if (OvTopLevelRec *top = ovGetTopLevelRec(); top && top->print_canvas) {
        axDeleteComponent(top->print_canvas);
        top->print_canvas = nullptr;
    }
    if (axGetTopLevel()) {
        axDestroyAllWindow();
        axQuitArch();
    }
    axFreeStringTable();
    nativeTestReset();
    // The options of this start: a new start reads its own.
    axFreeOptionsValues(_axGetGlobalOptions(), 1);
}

int pump(void) { return nativeTestPumpUntilIdle(); }

bool pumpUntil(const std::function<bool()> &done)
{
    // A deadline, not a count of turns: on a loaded machine a worker of the
    // sanitizer build can take seconds for what takes milliseconds alone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pump();
    return done();
}

bool isIdle(OvWindowRec *window)
{
    if (ovIsWindowWaveNone(window)) return true;
    return !ovIsWindowProcessing(window) && !ovIsWaveClaimed(window->wave);
}

bool waitPlayThreadDone(OvWaveRec *wave, int64_t frames)
{
    const bool done = pumpUntil([&] {
        axAdvanceVirtualPcm(AX_PCM_OUTPUT, frames);
        ovLockMutex(wave);
        const bool left = wave->core->play_thread_busy == 0;
        ovUnlockMutex(wave);
        return ovIsWavePlaying(wave) == 0 && left;
    });
    // Only this thread starts plays and retires their threads.
    if (done && wave->core->play_thread != nullptr) waitThreadWin(wave->core->play_thread);
    return done;
}

std::vector<OvWindowRec *> windows(void)
{
    std::vector<OvWindowRec *> out;
    OvTopLevelRec *top = ovGetTopLevelRec();
    for (OvWindowRec *window : ovLiveWindows()) {
        // The clipboard window belongs to the ring only while it is shown.
        if (top && window == top->clipboard_window && !window->visible_flag) continue;
        out.push_back(window);
    }
    return out;
}

std::vector<int16_t> submittedSamples(void)
{
    std::vector<int16_t> samples(static_cast<size_t>(axGetVirtualPcmSubmittedSize() / 2));
    axReadVirtualPcmSubmitted(samples.data(), 0, static_cast<int64_t>(samples.size()) * 2);
    return samples;
}

std::string writeWav16(const std::string &name, int rate, int channels, const std::vector<int16_t> &samples)
{
    std::string path = scratchFolder() + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    auto u32 = [file](uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        fwrite(b, 1, 4, file);
    };
    auto u16 = [file](uint16_t v) {
        unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        fwrite(b, 1, 2, file);
    };
    const uint32_t data_size = static_cast<uint32_t>(samples.size()) * 2;
    const uint32_t block = static_cast<uint32_t>(channels) * 2;
    fwrite("RIFF", 1, 4, file);
    u32(36 + data_size);
    fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * block);
    u16(static_cast<uint16_t>(block));
    u16(16);
    fwrite("data", 1, 4, file);
    u32(data_size);
    for (int16_t sample : samples) u16(static_cast<uint16_t>(sample));
    fclose(file);
    return path;
}

std::string writeWav(const std::string &name, int rate, int n)
{
    std::vector<int16_t> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) samples[static_cast<size_t>(i)] = static_cast<int16_t>((i % 64) * 256 - 8192);
    return writeWav16(name, rate, 1, samples);
}

} // namespace editor_harness
