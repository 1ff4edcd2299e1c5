#pragma once
// The editor started as its main() starts it, on the headless back end,
// for tests: a private home with its XDG folders per test process (ctest
// runs cases in parallel), files given as command-line arguments, a
// scripted user for the message boxes and modal dialogs, pump helpers and
// a shutdown that leaves nothing for the leak checker.
//
// A death-test child (threadsafe style) runs the test again from the
// start: the home folder is handed to it in the environment, so that the
// parent can look at what the child wrote there.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "native/testing.h"

struct AxComponent;
struct AxTopLevel;
struct OvWaveRec;
struct OvWindowRec;

namespace editor_harness {

// The private home of this test process (made on first use): HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR point into it.
const std::string &testHome(void);
// A scratch folder inside the home for the test's own files.
std::string scratchFolder(void);

// The scripted user. Message boxes are recorded as "title: text" and
// answered with the next of box_answers (IDOK, IDYES, IDNO, IDCANCEL), or
// dismissed (OK, Cancel where the box has it, else No) when the list is
// used up. File choosers are answered with the next of file_answers (an
// empty path cancels), and cancelled when the list is used up; their
// titles are recorded. Modal frames (dialog boxes) run the next step; a
// frame with no step left is closed, so that a wrong expectation never
// hangs the test.
struct FileAnswer {
    std::string path;
    int filter_index = -1; // -1 keeps the preselected filter
};
struct Responder {
    std::vector<int> box_answers;
    std::vector<std::string> boxes;
    std::vector<FileAnswer> file_answers;
    std::vector<std::string> choosers;
    size_t next_file = 0;
    std::vector<std::function<void(AxComponent *frame)>> steps;
    size_t next_answer = 0;
    size_t next_step = 0;
    int frames_closed = 0;
    // Steps run while a menu is tracked (a popup menu opened by the right
    // button): each may highlight, choose or dismiss; the last one must
    // choose or dismiss.
    std::vector<std::function<void()>> menu_steps;
    size_t next_menu_step = 0;
};
// The responder the editor runs with (reset by startEditor).
Responder &responder(void);

// Starts the editor with these arguments after the program name (options,
// then files) and returns the top level; the windows of the files exist
// when it returns. One start per process; a second start after
// stopEditor is allowed.
AxTopLevel *startEditor(const std::vector<std::string> &args);
// Ends the editor without ending the process: every window destroyed, the
// toolkit and the string tables released.
void stopEditor(void);

// Dispatches until nothing waits; the count.
int pump(void);
// Pumps until done() or 30 seconds of real time have passed
// (workers run on real threads); true when done() held.
bool pumpUntil(const std::function<bool()> &done);
// True when the window's document takes a new operation: nothing runs on
// it and no worker still holds it. A worker lowers its busy flag before
// its final reports and lets go of the document after them, so a test
// that waits only for the busy flag can start its next edit too early.
bool isIdle(OvWindowRec *window);
// Pumps, running the virtual output device's clock `frames` per turn, until
// the document's play has ended and its play thread has left its work, then
// joins that thread; true when it ended before pumpUntil's deadline (the
// thread is joined only then). The play thread's last report waits for the
// GUI after the play flag went down, so a join that waits only for the flag
// can wait for a thread that waits for it.
bool waitPlayThreadDone(OvWaveRec *wave, int64_t frames = 256);

// The wave windows of the ring in the toolkit's window order.
std::vector<OvWindowRec *> windows(void);

// A small 16-bit mono WAV file of n samples at rate in the scratch folder.
std::string writeWav(const std::string &name, int rate, int n);
// A 16-bit PCM WAV file of interleaved samples in the scratch folder.
std::string writeWav16(const std::string &name, int rate, int channels, const std::vector<int16_t> &samples);
// Every 16-bit sample sent to the virtual output device since its open.
std::vector<int16_t> submittedSamples(void);

} // namespace editor_harness
