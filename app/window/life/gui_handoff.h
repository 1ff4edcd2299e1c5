#pragma once
// The GUI side of the wave engine's callbacks. A body called on a worker
// thread posts its arguments as a user event to the document's window and,
// when the engine needs an answer, waits until the GUI thread has run the
// same body (ovEventCB) and stored the answer.

#include <cstdint>
#include <string>

struct AxComponent;
struct AxOptions;
struct AxThread;
struct OvWaveRec;
struct OvWaveStateRec;
struct OvSubAreaRec;
struct OvWindowRec;

#define OV_EVENT_OPTION 0x4000
#define OV_EVENT_ERROR 0x4001
#define OV_EVENT_READ 0x4002
#define OV_EVENT_EDIT_FINISH 0x4003
#define OV_EVENT_PROCESS 0x4004
#define OV_EVENT_LABELS 0x4005 // a label file read on a worker is done

// One user event, made by the poster.
struct OvUserEventRec {
    OvWindowRec *window;
    int64_t cb_pos;
    int cb_edit_type;
    void *cb_data;
    // Our own: the document's core when posted (an event for a window that
    // shows another document by now is dropped), the wave whose core's
    // answer event is reset and set, whether the poster waits, the answer
    // and whether the GUI thread is done with the event.
    void *core;
    OvWaveRec *answer_wave;
    int need_wait;
    int answer;
    int done;
    int code; // the event's code
};

// Posts an event for window; 1 when no answer is awaited (or it could not
// be posted and needs none), else the GUI thread's answer. A window that
// closes before the event runs answers 0.
int ovPostUserEvent(OvWindowRec *window, int code, int64_t cb_pos, int edit_type, void *cb_data);
// The user-event callback of a window's frame: runs the body of the event
// in the GUI thread; always 1.
int ovEventCB(AxComponent *component, int code, void *data);

// Registers ovEventCB on the window's frame and marks the window as one
// whose events may run. ovDetachUserEvents drops the window's queued events
// (a waiting worker gets 0) and must run before the window record goes.
// A window that goes waits there for the workers posting to it at that
// moment (they need nothing of the GUI thread to finish); a worker that
// comes later drops its report unread.
int ovAttachUserEvents(OvWindowRec *window);
void ovDetachUserEvents(OvWindowRec *window);
// How many workers are posting to window now; -1 when it takes no reports.
int ovGetNumPostingWorkers(OvWindowRec *window);
// Waits for the workers posting to window now (a posting worker reads the
// window's document): called before a window that stays lets its document
// go. Like the wait of ovDetachUserEvents it needs nothing of the GUI
// thread, and a forked child has no workers to wait for.
void ovWaitForPostingWorkers(OvWindowRec *window);
// 1 while the GUI thread runs the body of a report for window (a worker
// waits for it).
int ovIsRunningReport(OvWindowRec *window);
// A function a worker calls while it is counted as posting to window,
// before it reads the window (tests hold a worker there; NULL: none).
void ovSetPostingSeam(void (*seam)(OvWindowRec *window));

// The bodies; dispatch 1 when the engine calls directly (the toolkit then
// handles one pending message), 0 from ovEventCB.
int waveErrorCallback(OvWaveRec *wave, int in_thread, int dispatch, int error, int edit_type,
                      OvWindowRec *window);
int waveOptionCallback(OvWaveRec *wave, int in_thread, int dispatch, AxOptions *options, OvWindowRec *window);
int waveProcessCallback(OvWaveRec *wave, int in_thread, int dispatch, int64_t position, int edit_type,
                        OvWindowRec *window);
int waveEditFinishCallback(OvWaveRec *new_wave, int in_thread, int dispatch, int edit_type,
                           OvWindowRec *window);
int waveReadCallback(OvWaveRec *wave, int in_thread, int dispatch, int64_t position, OvWindowRec *window);
int waveThreadWaitCallback(OvWaveRec *wave, AxThread *thread, OvWindowRec *window);

// Installs the seven thin wrappers into the engine state (option, error,
// play, read, edit, edit-finish, thread-wait).
void ovInstallWaveCallbacks(OvWaveStateRec *state);

// Hooks for the parts of the bodies that later pieces of the editor fill:
// the end of an edit, the save dialog after a suffix error (1 and three new
// texts freed with axFree when a file was chosen), drawing a sub-area up to
// a position, scrolling, save by label and the cursor's pixel. NULL members
// are skipped, except: the overview and the refresh fall back to the
// window's own drawing entries, and the cursor's pixel to the linear place
// of the point in the shown range.
struct OvHandoffHooks {
    int (*edit_finish)(OvWindowRec *window, OvWaveRec *new_wave, int in_thread, int edit_type);
    int (*get_save_file_name)(OvWindowRec *window, OvWaveRec *wave, char **path, char **plugin_name,
                              char **file_type);
    void (*draw_sub_area)(OvWindowRec *window, OvSubAreaRec *area, int64_t position, double keys_height);
    void (*draw_overview)(OvWindowRec *window, int redraw);
    void (*refresh)(OvWindowRec *window, int redraw, int overview);
    void (*scroll)(OvWindowRec *window, int64_t position, int in_thread);
    void (*save_by_label)(OvWindowRec *window, int64_t position, int edit_type);
    int (*samp_to_draw_pos)(OvWindowRec *window, int64_t point);
};
// Replaces the hooks (NULL: none).
void ovSetHandoffHooks(const OvHandoffHooks *hooks);
// The hooks in use.
OvHandoffHooks ovGetHandoffHooks(void);

// The messages of the error codes: the string-table key for an error
// (process_result is the core's, read for the generation failure).
const char *ovGetErrorMessageKey(int error, int process_result);
// The lines that follow the message of an operation that found a file
// changed on disk (which file, and how: shorter than the document, or not
// to be opened any more with the system's cause), each after a newline;
// empty when it found none.
std::string ovFileChangeText(OvWaveRec *wave);
// Why a play of wave failed: the sound device that did not open, by name
// and with the system's cause, when that was it; else that the file cannot
// be played, with what changed on disk.
std::string ovPlayErrorText(OvWaveRec *wave);
// Tells the user, once and after the current event, that a read for the
// window's display found the file of wave shorter than the document or gone.
void ovTellFileChangeLater(OvWindowRec *window, OvWaveRec *wave);
