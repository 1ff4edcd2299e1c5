// A worker's reports while a modal loop runs: the worker posts to a window
// and waits for each report to be handled, as the editor's workers wait
// for the GUI thread. Every modal loop of the layer (a tracked menu bar, a
// popup menu, a message box, a file chooser) must handle them while it is
// up, as the main loop does, or the worker stops until the user closes it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "window_test_support.h"

namespace {

const UINT kReport = WM_USER + 21;
const int kReports = 4;

struct Reports {
    std::mutex lock;
    std::condition_variable handled_one;
    int handled = 0;
    bool loop_up = false;     // the modal loop under test has not been ended yet
    int handled_while_up = 0; // GUI thread
    int answered_in_time = 0; // reports the worker saw handled within its wait
    std::thread worker;
    bool worker_done = false; // guarded by lock
};

Reports *g_reports;

LRESULT reportProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kReport) {
        std::lock_guard<std::mutex> hold(g_reports->lock);
        g_reports->handled++;
        if (g_reports->loop_up) g_reports->handled_while_up++;
        g_reports->handled_one.notify_all();
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Posts the reports one at a time and waits for each (real time, so that
// a loop that never handles it fails instead of hanging).
void work(HWND target)
{
    Reports &r = *g_reports;
    for (int i = 0; i < kReports; i++) {
        if (!PostMessageA(target, kReport, 0, 0)) break;
        std::unique_lock<std::mutex> lock(r.lock);
        if (!r.handled_one.wait_for(lock, std::chrono::seconds(10), [&] { return r.handled > i; })) break;
        r.answered_in_time++;
    }
    {
        std::lock_guard<std::mutex> hold(r.lock);
        r.worker_done = true;
    }
    PostMessageA(target, WM_NULL, 0, 0); // the loop sees at once that the worker is through
}

// How the loop under test is ended once the worker is through.
enum class Loop { kMenuBar, kPopupMenu, kMessageBox, kFileChooser };

struct LoopRun {
    Loop loop;
    HWND target;
};

// The first time the loop would block the worker starts; while it works
// the loop waits (and must handle the reports); then the loop is ended.
int respond(HWND, int depth, void *data)
{
    const LoopRun *run = static_cast<const LoopRun *>(data);
    Reports &r = *g_reports;
    if (depth == 0) return 0;
    NativeTestDialog dialog;
    bool dialog_up = nativeTestGetDialog(&dialog) != 0;
    if ((run->loop == Loop::kMessageBox || run->loop == Loop::kFileChooser) && !dialog_up) return 0;
    if (!r.worker.joinable()) {
        r.loop_up = true;
        r.worker = std::thread(work, run->target);
        return 1;
    }
    {
        std::lock_guard<std::mutex> hold(r.lock);
        if (!r.worker_done) return 0;
        r.loop_up = false;
    }
    switch (run->loop) {
    case Loop::kMenuBar:
    case Loop::kPopupMenu: nativeTestKeyPress(VK_ESCAPE, 0); return 1;
    case Loop::kMessageBox: return nativeTestAnswerMessageBox(IDOK);
    case Loop::kFileChooser: return nativeTestCancelDialog();
    }
    return 0;
}

class ModalServingTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        g_reports = &reports;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = reportProc;
        wc.lpszClassName = "ReportTarget";
        RegisterClassA(&wc);
        owner = CreateWindowExA(0, "ReportTarget", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 500,
                                300, nullptr, nullptr, nullptr, nullptr);
        menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 100, "&Open");
        AppendMenuA(menu, MF_STRING, 101, "&Close");
        bar = CreateMenu();
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "&File");
        SetMenu(owner, bar);
    }
    void TearDown() override
    {
        nativeTestSetResponder(nullptr, nullptr);
        if (reports.worker.joinable()) reports.worker.join();
        g_reports = nullptr;
        HeadlessTest::TearDown();
    }
    // Runs the loop with the responder above, then joins the worker.
    void runLoop(Loop loop)
    {
        LoopRun run{loop, owner};
        nativeTestSetResponder(respond, &run);
        switch (loop) {
        case Loop::kMenuBar: SendMessageA(owner, WM_SYSCOMMAND, SC_KEYMENU, 'f'); break;
        case Loop::kPopupMenu: TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, owner, nullptr); break;
        case Loop::kMessageBox: MessageBoxA(owner, "Busy?", "Question", MB_OK); break;
        case Loop::kFileChooser: {
            char file[260] = "";
            OPENFILENAMEA ofn = {};
            ofn.lStructSize = sizeof ofn;
            ofn.hwndOwner = owner;
            ofn.lpstrFile = file;
            ofn.nMaxFile = sizeof file;
            GetOpenFileNameA(&ofn);
            break;
        }
        }
        nativeTestSetResponder(nullptr, nullptr);
        ASSERT_TRUE(reports.worker.joinable()) << "the loop never waited";
        reports.worker.join();
    }
    Reports reports;
    HWND owner = nullptr;
    HMENU menu = nullptr, bar = nullptr;
};

TEST_F(ModalServingTest, AWorkersReportsAreHandledWhileAModalLoopIsUp)
{
    const struct {
        const char *what;
        Loop loop;
    } cases[] = {
        {"the menu bar's pull-down", Loop::kMenuBar},
        {"a popup menu", Loop::kPopupMenu},
        {"a message box", Loop::kMessageBox},
        {"the file chooser", Loop::kFileChooser},
    };
    for (const auto &c : cases) {
        reports.handled = reports.handled_while_up = reports.answered_in_time = 0;
        reports.worker_done = reports.loop_up = false;
        runLoop(c.loop);
        EXPECT_EQ(reports.answered_in_time, kReports) << c.what;
        EXPECT_EQ(reports.handled_while_up, kReports) << c.what;
    }
}

} // namespace
