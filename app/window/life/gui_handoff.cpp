// The hand-off of the engine's worker reports to the GUI thread.
//
// A worker never touches a component: it posts a record to the window's
// frame and, when the engine needs an answer, sleeps until the GUI thread
// has run the body. Every posted record stays in a list of pending events
// until the GUI thread has run it or dropped it, so that a record whose
// window closed in the meantime is recognised (its pointer is no longer
// listed, or its window no longer carries it) and a worker waiting for it
// is released with the answer 0 instead of sleeping for ever.
//
// A worker may still report after it has let go of its document (the end
// of an edit is reported after the document stops counting as busy), so a
// window may close between a worker's last two reports. Every window that
// takes reports is listed with the number of workers posting to it at the
// moment; a window that goes leaves the list once none is, and a worker
// that finds its window unlisted drops the report without reading it.
#include "app/window/life/gui_handoff.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/edit_progress.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/sub_area.h"
#include "audio/io_plugin.h"
#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/option_dialog.h"

namespace {

// The busy mouse cursor.
const AxCursorType kBusyCursor = 2;
// Edit types of the paste family, which read the clipboard.
const int kFirstClipboardEdit = 5;
const int kLastClipboardEdit = 8;
// Generation edit types, which draw while they run.
const int kFirstGenerateEdit = 1000;
const int kLastGenerateEdit = 1006;
// Spectrogram progress.
const int kSpecgramEdit = 21;

std::mutex g_events_mutex;
std::condition_variable g_events_done;
// The windows that take reports, each with the number of workers posting
// to it now (guarded by g_events_mutex).
std::map<OvWindowRec *, int> *g_attached = nullptr;
std::condition_variable g_posting_done;
std::atomic<void (*)(OvWindowRec *)> g_posting_seam{nullptr};
// Records posted and not yet run or dropped (guarded by g_events_mutex).
std::vector<OvUserEventRec *> *g_pending = nullptr;

OvHandoffHooks g_hooks{};

// Windows whose report body is running on the GUI thread (bodies nest
// through modal loops). A body may close its own window, which frees the
// window record and its document: the destroy marks the entry, and the
// answer is then not stored in the window nor signalled on its document.
struct RunningBody {
    OvWindowRec *window;
    bool closed;
};
std::vector<RunningBody> g_running;

std::vector<OvUserEventRec *> &pending(void)
{
    if (!g_pending) g_pending = new std::vector<OvUserEventRec *>();
    return *g_pending;
}

std::map<OvWindowRec *, int> &attached(void)
{
    if (!g_attached) g_attached = new std::map<OvWindowRec *, int>();
    return *g_attached;
}

// A child forked by any thread holds only that thread: the workers that
// were posting or waiting in the parent do not exist there. Their counts
// would keep a closing window waiting for ever (a forked quit), and a
// waiter's state in the condition variables would never be taken back.
void lockBeforeFork(void) { g_events_mutex.lock(); }

void unlockInParent(void) { g_events_mutex.unlock(); }

void forgetWorkersInChild(void)
{
    if (g_attached)
        for (auto &entry : *g_attached) entry.second = 0;
    // Nobody waits for these any more: the GUI thread frees them.
    if (g_pending)
        for (OvUserEventRec *record : *g_pending) record->need_wait = 0;
    new (&g_events_done) std::condition_variable();
    new (&g_posting_done) std::condition_variable();
    g_events_mutex.unlock();
}

void guardForks(void)
{
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(lockBeforeFork, unlockInParent, forgetWorkersInChild); });
}

// Counts the caller as posting to window; false when the window is not
// (or no longer) taking reports, and then it must not be read.
bool enterPosting(OvWindowRec *window)
{
    std::lock_guard<std::mutex> lock(g_events_mutex);
    auto it = attached().find(window);
    if (it == attached().end()) return false;
    it->second++;
    return true;
}

void leavePosting(OvWindowRec *window)
{
    {
        std::lock_guard<std::mutex> lock(g_events_mutex);
        auto it = attached().find(window);
        if (it != attached().end() && it->second > 0) it->second--;
    }
    g_posting_done.notify_all();
}

// Takes the record out of the list; false when it was not listed (run or
// dropped already, or never posted here).
bool unlist(OvUserEventRec *record)
{
    std::vector<OvUserEventRec *> &list = pending();
    auto it = std::find(list.begin(), list.end(), record);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// The GUI thread is done with a record: a waiting poster gets the answer
// and frees the record itself; any other record is freed here.
void finishRecord(OvUserEventRec *record, int answer)
{
    std::unique_lock<std::mutex> lock(g_events_mutex);
    if (!record->need_wait) {
        lock.unlock();
        axFree(record);
        return;
    }
    record->answer = answer;
    record->done = 1;
    lock.unlock();
    g_events_done.notify_all();
}

int needEventWait(int code, int64_t cb_pos)
{
    if (code == OV_EVENT_PROCESS) return cb_pos >= OV_PROCESS_FINAL_POSITION && cb_pos <= OV_PROCESS_FINISHED;
    if (code == OV_EVENT_ERROR) return cb_pos == OV_ERROR_GENERATE_STOPPED ? 0 : 1;
    // The window's thread may wait for the reading worker itself.
    if (code == OV_EVENT_LABELS) return 0;
    return 1;
}

AxTopLevel *topLevel(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    return top && top->toplevel ? top->toplevel : axGetTopLevel();
}

void letToolkitBreathe(int dispatch, AxTopLevel *top)
{
    if (dispatch == 1 && top) axProcessPendingEvent(top);
}

void setBusyCursor(OvWindowRec *window)
{
    static AxCursor *busy = axGetCursor(kBusyCursor);
    if (window->canvas && busy) axSetCanvasCursor(window->canvas, busy);
}

void setDefaultCursor(OvWindowRec *window)
{
    if (window->canvas) axUnsetCanvasCursor(window->canvas);
}

void setClipboardInUse(OvWindowRec *window, int flag)
{
    OvTopLevelRec *top = window->config ? window->config->top_level : nullptr;
    if (!top) return;
    ovLockMainMutex(window);
    top->block_flag = flag;
    ovUnlockMainMutex(window);
}

int sampToDrawPos(OvWindowRec *window, int64_t point)
{
    if (g_hooks.samp_to_draw_pos) return g_hooks.samp_to_draw_pos(window, point);
    return ovSampToDrawPos(window, static_cast<double>(point));
}

// Moves the cursor to a point of the window's document: the point, its
// time (or frequency) and its pixel. The caller holds the window mutex.
void moveCursor(OvWindowRec *window, int64_t point)
{
    window->point = point;
    window->point_f = ovSampToDim(window, point);
    window->point_d = sampToDrawPos(window, point);
}

// Puts the cursor back where it was when the process started: the point
// of that time (or frequency) in the version the window shows now, which
// may have another rate or length than the one the process worked on.
void restoreCursor(OvWindowRec *window)
{
    window->point_f = window->prev_point_f;
    const int64_t point = ovDimToSamp(window, window->point_f);
    window->point = point;
    if (point >= 0) window->point_d = sampToDrawPos(window, point);
}

void refresh(OvWindowRec *window, int redraw, int overview)
{
    if (g_hooks.refresh)
        g_hooks.refresh(window, redraw, overview);
    else
        ovRefreshWindowEx(window, redraw, overview);
}

double keysHeightFor(OvWindowRec *window, OvSubAreaRec *area, bool read)
{
    if (!read) return ovIsLastVisibleSubArea(window, area) ? window->keys_height : 0.0;
    int top = window->config ? window->config->horizontal_piano_keys_top : 0;
    if (top == 1 ? ovIsFirstVisibleSubArea(window, area) : ovIsLastVisibleSubArea(window, area))
        return window->keys_height;
    return 0.0;
}

// Draws a sub-area up to a position into the window's image; before the
// image exists the area only records how far it would be drawn.
void drawSubArea(OvWindowRec *window, OvSubAreaRec *area, int64_t position, double keys_height)
{
    if (g_hooks.draw_sub_area) {
        g_hooks.draw_sub_area(window, area, position, keys_height);
        return;
    }
    if (window->wave_image) {
        ovDrawWaveSubAreaImage(window->wave_image, window, area, position, 0.0, 0.0, keys_height);
        return;
    }
    if (position > area->drawn_pos) area->drawn_pos = position;
}

// A step of a read drew only the data new since the last; a copy of the
// whole window for each step cost more than the read. The first and last
// steps, and any step drawn another way, refresh the whole window.
void refreshReadStep(OvWindowRec *window, OvSubAreaRec *area, int64_t position, int64_t drawn_before)
{
    int left = 0, right = 0;
    const bool new_data_only = position >= 0 && area && window->wave_image && !g_hooks.draw_sub_area &&
                               !g_hooks.refresh && drawn_before > 0 && area->drawn_pos > drawn_before;
    if (new_data_only && ovGetSubAreaDrawColumns(window, area, drawn_before, area->drawn_pos, &left, &right))
        ovRefreshWindowColumns(window, left, right);
    else
        refresh(window, 0, 0);
}

// Whether the record's window still shows the document it was posted for.
bool recordIsLive(AxComponent *component, OvUserEventRec *record)
{
    OvWindowRec *window = record->window;
    if (!component || axGetUserData(component) != window || window->frame != component) return false;
    if (!record->core) return true;
    OvWaveRec *shown = window->wave;
    return shown && shown->core == record->core;
}

// The GUI-side part of a process report, also run for plays.
void processProgress(OvWaveRec *wave, int64_t position, int edit_type, OvWindowRec *window, int in_thread)
{
    if (edit_type == OV_EDIT_TYPE_PLAY) {
        window->play_point = position;
        if (!window->config || window->config->play_draw != 1) return;
    }
    OvSubAreaRec *area = ovFindWaveSubArea(window, wave);
    if (!area) {
        if (edit_type != kSpecgramEdit) return;
        ovLockWindowMutex(window);
        moveCursor(window, position);
        ovUnlockWindowMutex(window);
        refresh(window, 1, 1);
        return;
    }
    if (edit_type >= kFirstGenerateEdit && edit_type <= kLastGenerateEdit) {
        int64_t thin = std::max<int64_t>(ovGetThinLength(wave), 1);
        int64_t drawn = position / thin;
        if (drawn > 0) drawSubArea(window, area, drawn, keysHeightFor(window, area, false));
        refresh(window, 0, 1);
        return;
    }
    // drawn_pos and length both count thinned points.
    if (area->drawn_pos < ovGetLength(wave)) return;
    double time = wave->samp_rate > 0.0 ? static_cast<double>(position) / wave->samp_rate : 0.0;
    int pixel = sampToDrawPos(window, position);
    bool follow =
        window->prev_point_f == window->point_f || pixel < window->point_d || time >= window->point_f + 0.1;
    if (!follow) return;
    if (window->sync_play == 1 && (pixel < 0 || pixel > static_cast<int>(window->draw_width) - 1)) {
        if (g_hooks.scroll) g_hooks.scroll(window, position, in_thread);
        window->prev_point_f = window->point_f;
        return;
    }
    ovLockWindowMutex(window);
    moveCursor(window, position);
    ovUnlockWindowMutex(window);
    refresh(window, 1, 1);
}

void popdownOptionDialogCB(AxComponent *dialog, void *data)
{
    int reason = axGetCallbackReason(dialog);
    if (reason == AX_CR_OK || reason == AX_CR_APPLY) axGetOptionParamFieldsData(dialog);
    *static_cast<int *>(data) = reason;
    if (reason == AX_CR_OK || reason == AX_CR_CANCEL) axPopdownWindow(dialog);
}

// Asks for another output file after a suffix error; 1 when one was chosen.
int askNewOutputFile(OvWaveRec *wave, OvWindowRec *window)
{
    if (!g_hooks.get_save_file_name) return 0;
    char *path = nullptr, *plugin_name = nullptr, *file_type = nullptr;
    if (g_hooks.get_save_file_name(window, wave, &path, &plugin_name, &file_type) != 1 || !path) {
        axFree(path);
        axFree(plugin_name);
        axFree(file_type);
        return 0;
    }
    ovLockMutex(wave);
    axFree(wave->new_filename);
    wave->new_filename = path;
    axFree(wave->new_plugin_name);
    wave->new_plugin_name = plugin_name;
    axFree(wave->new_file_type);
    wave->new_file_type = file_type;
    wave->core->restart_flag = 1;
    ovUnlockMutex(wave);
    ovSetEvent(wave);
    return 1;
}

// The thin wrappers the engine calls.
int errorFunc(OvWaveRec *wave, int in_thread, int error, int edit_type, void *window)
{
    return waveErrorCallback(wave, in_thread, 1, error, edit_type, static_cast<OvWindowRec *>(window));
}

int optionFunc(OvWaveRec *wave, int in_thread, AxOptions *options, void *window)
{
    return waveOptionCallback(wave, in_thread, 1, options, static_cast<OvWindowRec *>(window));
}

int playFunc(OvWaveRec *wave, int in_thread, int64_t position, void *window)
{
    return waveProcessCallback(wave, in_thread, 1, position, OV_EDIT_TYPE_PLAY,
                               static_cast<OvWindowRec *>(window));
}

int editFunc(OvWaveRec *wave, int in_thread, int64_t position, int edit_type, void *window)
{
    return waveProcessCallback(wave, in_thread, 1, position, edit_type, static_cast<OvWindowRec *>(window));
}

int editFinishFunc(OvWaveRec *, OvWaveRec *new_wave, int in_thread, int edit_type, void *window)
{
    return waveEditFinishCallback(new_wave, in_thread, 1, edit_type, static_cast<OvWindowRec *>(window));
}

int readFunc(OvWaveRec *wave, int in_thread, int64_t position, void *window)
{
    return waveReadCallback(wave, in_thread, 1, position, static_cast<OvWindowRec *>(window));
}

int threadWaitFunc(OvWaveRec *wave, AxThread *thread, void *window)
{
    return waveThreadWaitCallback(wave, thread, static_cast<OvWindowRec *>(window));
}

void detachOnDestroy(AxComponent *, void *data) { ovDetachUserEvents(static_cast<OvWindowRec *>(data)); }

// The line that names the file a failed save wrote: the name it was
// given, else the document's own; "" for any other operation.
std::string savedFileLine(OvWaveRec *wave, int edit_type)
{
    if (edit_type != OV_EDIT_WRITE || !wave || !wave->core) return "";
    ovLockMutex(wave);
    const char *name =
        wave->new_filename && wave->new_filename[0] != '\0' ? wave->new_filename : wave->core->orig_filename;
    const std::string path = name ? name : "";
    ovUnlockMutex(wave);
    return path.empty() ? "" : "\n" + path;
}

// The message of an error; a failed write adds the system's cause, which
// the writer keeps in the core, so the user learns why (a full disk, no
// permission, a folder in the way).
std::string errorText(OvWaveRec *wave, int error, int edit_type)
{
    const std::string target = savedFileLine(wave, edit_type);
    if (error == OV_ERROR_FILE_CHANGED) {
        const char *key =
            edit_type == OV_EDIT_WRITE ? "OV_SAVE_ERROR_MESSAGE" : ovGetErrorMessageKey(error, 0);
        return axGetString(key) + target + ovFileChangeText(wave);
    }
    std::string text = axGetString(ovGetErrorMessageKey(error, 0)) + target;
    if ((error != OV_ERROR_WRITE_FILE && error != OV_ERROR_NO_DISK_SPACE) || !wave || !wave->core)
        return text;
    ovLockMutex(wave);
    const int cause = wave->core->process_errno;
    ovUnlockMutex(wave);
    if (cause != 0) text += std::string("\n") + strerror(cause);
    return text;
}

} // namespace

std::string ovPlayErrorText(OvWaveRec *wave)
{
    std::string device;
    int cause = 0;
    if (wave && wave->core) {
        ovLockMutex(wave);
        device = wave->core->failed_device ? wave->core->failed_device : "";
        cause = wave->core->failed_device_errno;
        ovUnlockMutex(wave);
    }
    if (device.empty()) return axGetString("OV_PLAY_ERROR_MESSAGE") + ovFileChangeText(wave);
    std::string text = ovFormatMessage("OV_AUDIO_DEVICE_OPEN_ERROR_MESSAGE", device.c_str());
    if (cause != 0) text += std::string("\n") + strerror(cause);
    return text;
}

namespace {

// A progress position that nobody waits for, while the window's last queued
// report is one of the same kind not yet run, only moves that report on.
// Posted reports come before the user's input: a worker that reports faster
// than the window draws (a play into a device that takes sound at any pace)
// would otherwise queue reports without end, and Stop would never be read.
bool joinWaitingProgress(OvWindowRec *window, int code, int64_t cb_pos, int edit_type, int need_wait)
{
    if (code != OV_EVENT_PROCESS || need_wait || cb_pos < 0) return false;
    ovLockWindowMutex(window);
    void *core = window->wave ? window->wave->core : nullptr;
    ovUnlockWindowMutex(window);
    std::lock_guard<std::mutex> lock(g_events_mutex);
    std::vector<OvUserEventRec *> &list = pending();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        OvUserEventRec *last = *it;
        if (last->window != window) continue;
        if (last->code != OV_EVENT_PROCESS || last->need_wait || last->cb_pos < 0 ||
            last->cb_edit_type != edit_type || last->core != core)
            return false;
        last->cb_pos = cb_pos;
        return true;
    }
    return false;
}

} // namespace

int ovPostUserEvent(OvWindowRec *window, int code, int64_t cb_pos, int edit_type, void *cb_data)
{
    if (!window) return 1;
    int need_wait = needEventWait(code, cb_pos);
    // A finished edit without a new version names no core: nothing to wait on.
    if (code == OV_EVENT_EDIT_FINISH && !cb_data) need_wait = 0;
    // The window closed while its worker was on the way here: nobody reads
    // the report (a waiting worker gets the answer of a dropped report).
    if (!enterPosting(window)) return need_wait ? 0 : 1;
    if (auto seam = g_posting_seam.load()) seam(window);
    if (joinWaitingProgress(window, code, cb_pos, edit_type, need_wait)) {
        leavePosting(window);
        return 1;
    }
    OvUserEventRec *record =
        static_cast<OvUserEventRec *>(xaxMalloc(static_cast<int>(sizeof(OvUserEventRec))));
    *record = OvUserEventRec{};
    record->window = window;
    record->code = code;
    record->cb_pos = cb_pos;
    record->cb_edit_type = edit_type;
    record->cb_data = cb_data;
    // A worker's last report comes after it let go of the document, when an
    // undo on the GUI thread may already be changing the window's version.
    ovLockWindowMutex(window);
    OvWaveRec *window_wave = window->wave;
    ovUnlockWindowMutex(window);
    OvWaveRec *answer_wave = code == OV_EVENT_EDIT_FINISH ? static_cast<OvWaveRec *>(cb_data) : window_wave;
    OvWaveRec *shown = answer_wave;
    record->core = shown ? shown->core : nullptr;
    record->need_wait = need_wait;
    record->answer_wave = need_wait ? answer_wave : nullptr;
    if (need_wait) ovResetEvent(answer_wave);
    {
        std::lock_guard<std::mutex> lock(g_events_mutex);
        pending().push_back(record);
    }
    axThreadEnter();
    int posted = axPostUserEvent(window->frame, code, record);
    axThreadLeave();
    if (!posted) {
        {
            // The GUI thread cannot have seen a record that was never
            // posted, and the window cannot have dropped it yet.
            std::lock_guard<std::mutex> lock(g_events_mutex);
            unlist(record);
        }
        leavePosting(window);
        axFree(record);
        axDebug(10, "ovPostUserEvent", "the event 0x%x could not be posted\n", code);
        return need_wait ? 0 : 1;
    }
    // The window is not read from here on: it may go.
    leavePosting(window);
    if (!need_wait) return 1;
    std::unique_lock<std::mutex> lock(g_events_mutex);
    g_events_done.wait(lock, [record] { return record->done != 0; });
    int answer = record->answer;
    lock.unlock();
    axFree(record);
    return answer;
}

int ovEventCB(AxComponent *component, int code, void *data)
{
    OvUserEventRec *record = static_cast<OvUserEventRec *>(data);
    {
        std::lock_guard<std::mutex> lock(g_events_mutex);
        // A record that is not listed was dropped with its window (and
        // perhaps freed): its pointer is all there is, and it is not used.
        if (!record || !unlist(record)) return 1;
    }
    if (!record->window || !recordIsLive(component, record)) {
        axDebug(10, "ovEventCB", "the event 0x%x of a closed window is dropped\n", code);
        finishRecord(record, 0);
        return 1;
    }
    OvWindowRec *window = record->window;
    g_running.push_back(RunningBody{.window = window, .closed = false});
    int result = 1;
    switch (code) {
    case OV_EVENT_OPTION:
        result = waveOptionCallback(window->wave, 0, 0, static_cast<AxOptions *>(record->cb_data), window);
        break;
    case OV_EVENT_ERROR:
        result = waveErrorCallback(window->wave, 0, 0, static_cast<int>(record->cb_pos), record->cb_edit_type,
                                   window);
        break;
    case OV_EVENT_READ: result = waveReadCallback(window->wave, 0, 0, record->cb_pos, window); break;
    case OV_EVENT_EDIT_FINISH:
        result = waveEditFinishCallback(static_cast<OvWaveRec *>(record->cb_data), 0, 0, record->cb_edit_type,
                                        window);
        break;
    case OV_EVENT_PROCESS:
        result = waveProcessCallback(window->wave, 0, 0, record->cb_pos, record->cb_edit_type, window);
        break;
    case OV_EVENT_LABELS: ovTakeArrivedLabels(window); break;
    default: break;
    }
    const bool closed = g_running.back().closed;
    g_running.pop_back();
    // A closed window took its document with it; a window kept as the
    // empty window no longer shows the document the report was about.
    const bool shown = !closed && (code == OV_EVENT_EDIT_FINISH || !record->core ||
                                   (window->wave && window->wave->core == record->core));
    if (record->need_wait && !closed) window->cb_return = result;
    if (record->need_wait && shown) ovSetEvent(record->answer_wave);
    finishRecord(record, result);
    return 1;
}

int ovAttachUserEvents(OvWindowRec *window)
{
    if (!window || !window->frame) return 0;
    if (!axAddUserEventCallback(window->frame, ovEventCB)) return 0;
    axAddCallback(window->frame, AX_DESTROY_CALLBACK, detachOnDestroy, window);
    guardForks();
    std::lock_guard<std::mutex> lock(g_events_mutex);
    attached().emplace(window, 0);
    return 1;
}

void ovDetachUserEvents(OvWindowRec *window)
{
    if (!window) return;
    for (RunningBody &body : g_running)
        if (body.window == window) body.closed = true;
    std::vector<OvUserEventRec *> dropped;
    {
        std::unique_lock<std::mutex> lock(g_events_mutex);
        // A worker posting now still reads the window; it needs nothing of
        // this thread to finish. Later ones find the window unlisted.
        g_posting_done.wait(lock, [window] {
            auto it = attached().find(window);
            return it == attached().end() || it->second == 0;
        });
        attached().erase(window);
        std::vector<OvUserEventRec *> &list = pending();
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->window == window) {
                dropped.push_back(*it);
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (OvUserEventRec *record : dropped) finishRecord(record, 0);
}

void ovWaitForPostingWorkers(OvWindowRec *window)
{
    if (!window) return;
    std::unique_lock<std::mutex> lock(g_events_mutex);
    g_posting_done.wait(lock, [window] {
        auto it = attached().find(window);
        return it == attached().end() || it->second == 0;
    });
}

int ovIsRunningReport(OvWindowRec *window)
{
    for (const RunningBody &body : g_running)
        if (body.window == window && !body.closed) return 1;
    return 0;
}

void ovSetPostingSeam(void (*seam)(OvWindowRec *window)) { g_posting_seam = seam; }

int ovGetNumPostingWorkers(OvWindowRec *window)
{
    std::lock_guard<std::mutex> lock(g_events_mutex);
    auto it = attached().find(window);
    return it == attached().end() ? -1 : it->second;
}

int waveOptionCallback(OvWaveRec *wave, int in_thread, int dispatch, AxOptions *options, OvWindowRec *window)
{
    if (!window || !wave) return 1;
    if (in_thread) return ovPostUserEvent(window, OV_EVENT_OPTION, 0, -1, options);
    setDefaultCursor(window);
    int reason = AX_CR_CANCEL;
    AxComponent *dialog =
        axCreateOptionDialogBox("optionDialog", options, "STitle", "Options for Output File",
                                "eDialogBoxButtonType", 1, "eCloseStyle", 1, "ePopupStyle", 1,
                                "FCallbackFunc", popdownOptionDialogCB, "PCallbackData", &reason, nullptr);
    int result = 0;
    if (dialog) {
        axPopupWindow(dialog);
        axDeleteComponent(dialog);
        if (reason == AX_CR_OK) {
            setBusyCursor(window);
            result = 1;
        }
    }
    letToolkitBreathe(dispatch, topLevel());
    return result;
}

const char *ovGetErrorMessageKey(int error, int process_result)
{
    switch (error) {
    case 0: return "OV_FORMAT_NOT_SUPPORTED_MESSAGE";
    case AX_PLUGIN_ERROR_NOT_IO_PLUGIN:
    case AX_PLUGIN_ERROR_LOAD_FAILED:
    case AX_PLUGIN_ERROR_INSTANTIATE_FAILED: return "OV_PLUGIN_ERROR_MESSAGE";
    case AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND: return "OV_SUFFIX_ERROR_MESSAGE";
    case AX_PLUGIN_ERROR_NOT_INSTANTIATABLE: return "OV_MULTIPLE_INSTANCE_ERROR_MESSAGE";
    case AX_PLUGIN_ERROR_SAMP_RATE: return "OV_SAMP_RATE_ERROR_MESSAGE";
    case AX_PLUGIN_ERROR_SAMP_BIT: return "OV_SAMP_BIT_ERROR_MESSAGE";
    case AX_PLUGIN_ERROR_NUM_CHANNEL: return "OV_NUM_CHANNEL_ERROR_MESSAGE";
    case OV_ERROR_PLAY_TOO_LONG: return "OV_PLAY_LONG_ERROR_MESSAGE";
    case OV_ERROR_LOOP_TOO_SHORT: return "OV_LOOP_PLAY_SHORT_ERROR_MESSAGE";
    case OV_ERROR_SAMP_FREQ_CONV: return "OV_SAMP_FREQ_CONV_ERROR_MESSAGE";
    case OV_ERROR_SAMP_FREQ_CONV_FILTER: return "OV_SAMP_FREQ_CONV_FILTER_ERROR_MESSAGE";
    case OV_ERROR_ANALYSIS_TOO_LONG: return "OV_ANALYSIS_LONG_ERROR_MESSAGE";
    case OV_ERROR_GENERATE_STOPPED: return nullptr;
    case OV_ERROR_FILE_CHANGED: return "OV_EDIT_ERROR_MESSAGE";
    case OV_ERROR_TYPE_NOT_WRITTEN: return "OV_OPUS_NOT_WRITTEN_MESSAGE";
    case OV_ERROR_GENERATE_FAILED:
        if (process_result == OV_ERROR_AUDIO_BUSY) return "OV_AUDIO_DEVICE_BUSY_ERROR_MESSAGE";
        return process_result == OV_ERROR_AUDIO_DEVICE ? "OV_AUDIO_DEVICE_ERROR_MESSAGE"
                                                       : "OV_EDIT_ERROR_MESSAGE";
    default: return "OV_SAVE_ERROR_MESSAGE";
    }
}

std::string ovFileChangeText(OvWaveRec *wave)
{
    if (!wave || !wave->core) return "";
    // Told with this text: a later view's read does not tell it again.
    ovClaimFileChangeToTell(wave);
    ovLockMutex(wave);
    const std::string path = wave->core->changed_path ? wave->core->changed_path : "";
    const int cause = wave->core->changed_cause;
    ovUnlockMutex(wave);
    if (path.empty()) return "";
    if (cause == OV_FILE_SHORTER) return "\n" + ovFormatMessage("OV_FILE_SHORTER_MESSAGE", path.c_str());
    if (cause == OV_FILE_REPLACED) return "\n" + ovFormatMessage("OV_FILE_REPLACED_MESSAGE", path.c_str());
    // A file that cannot be opened any more is told as the open of a file
    // is told.
    return "\n" + ovFormatMessage("OV_OPEN_ERROR_MESSAGE", path.c_str()) + "\n" + strerror(cause);
}

namespace {

// The box waits for the event that read to end: the read may run inside a
// paint or a scroll. The text is taken then, so an operation started in
// between (which forgets the note) leaves nothing to tell.
int tellFileChangeNow(AxComponent *frame, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    OvWaveRec *waves[] = {window->wave, ovGetTargetWave(window)};
    for (OvWaveRec *wave : waves) {
        const std::string text = ovFileChangeText(wave);
        if (text.empty()) continue;
        axDisplayError(frame, axGetString("OV_ERROR_TITLE"), "%s", text.c_str() + 1);
        break;
    }
    return 0;
}

} // namespace

void ovTellFileChangeLater(OvWindowRec *window, OvWaveRec *wave)
{
    if (!window || !window->frame || !wave || ovIsWaveProcessing(wave)) return;
    if (ovClaimFileChangeToTell(wave)) axSetTimer(window->frame, 0, tellFileChangeNow, window);
}

int waveErrorCallback(OvWaveRec *wave, int in_thread, int dispatch, int error, int edit_type,
                      OvWindowRec *window)
{
    if (in_thread) return ovPostUserEvent(window, OV_EVENT_ERROR, error, edit_type, nullptr);
    // Without a window the file-format dialog is the parent; it does not
    // exist yet, so the box has none.
    AxComponent *parent = window ? window->frame : nullptr;
    const char *title = axGetString("OV_ERROR_TITLE");
    int result = 0;
    if (error == OV_ERROR_GENERATE_STOPPED || error == OV_ERROR_GENERATE_FAILED) {
        int process_result = ovGetProcessResult(wave);
        if (error == OV_ERROR_GENERATE_FAILED)
            axDisplayError(parent, title, "%s", axGetString(ovGetErrorMessageKey(error, process_result)));
        if (window) ovCloseWindow(window, 0, 1);
        // The window may be gone: its frame is no parent any more.
        parent = nullptr;
    } else if (error == AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND) {
        const std::string text = axGetString(ovGetErrorMessageKey(error, 0)) + savedFileLine(wave, edit_type);
        axDisplayError(parent, title, "%s", text.c_str());
        if (wave && window) result = askNewOutputFile(wave, window);
    } else {
        axDisplayError(parent, title, "%s", errorText(wave, error, edit_type).c_str());
    }
    letToolkitBreathe(dispatch, parent ? axGetToplevel(parent) : topLevel());
    return result;
}

int waveProcessCallback(OvWaveRec *wave, int in_thread, int dispatch, int64_t position, int edit_type,
                        OvWindowRec *window)
{
    if (!wave || !window) return 1;
    if (in_thread) return ovPostUserEvent(window, OV_EVENT_PROCESS, position, edit_type, nullptr);
    bool play = edit_type == OV_EDIT_TYPE_PLAY;
    if (position == OV_PROCESS_FINAL_POSITION) {
        if (play && window->pause_play == 1) {
            const int64_t play_offset = ovGetPlayOffset(wave);
            ovLockWindowMutex(window);
            moveCursor(window, play_offset);
            ovUnlockWindowMutex(window);
            refresh(window, 1, 1);
        }
        if (play) window->play_point = -1;
    } else if (position == OV_PROCESS_FINISHED) {
        if (!play) {
            ovLockWindowMutex(window);
            restoreCursor(window);
            ovUnlockWindowMutex(window);
            refresh(window, 1, 1);
        }
        setDefaultCursor(window);
        // The clipboard is free again before the levels are recomputed, or
        // cut and copy would stay greyed as if nothing were selected.
        if (edit_type >= kFirstClipboardEdit && edit_type <= kLastClipboardEdit) setClipboardInUse(window, 0);
        ovSetProcessSenseLevel(window, 0);
    } else if (position == OV_PROCESS_ERROR) {
        if (play) axDisplayErrorNoTitle(window->frame, "%s", ovPlayErrorText(wave).c_str());
    } else if (position == OV_PROCESS_STARTED) {
        if (edit_type >= kFirstClipboardEdit && edit_type <= kLastClipboardEdit) setClipboardInUse(window, 1);
        ovLockWindowMutex(window);
        window->prev_point_f = window->point_f;
        ovUnlockWindowMutex(window);
        if (!ovIsWavePlaying(wave)) setBusyCursor(window);
        ovSetProcessSenseLevel(window, 1);
    } else {
        processProgress(wave, position, edit_type, window, in_thread);
    }
    if (window->sbl_flag == 1 && g_hooks.save_by_label) g_hooks.save_by_label(window, position, edit_type);
    letToolkitBreathe(dispatch, topLevel());
    return 1;
}

int waveEditFinishCallback(OvWaveRec *new_wave, int in_thread, int dispatch, int edit_type,
                           OvWindowRec *window)
{
    if (!window) return 1;
    if (in_thread) return ovPostUserEvent(window, OV_EVENT_EDIT_FINISH, 0, edit_type, new_wave);
    letToolkitBreathe(dispatch, topLevel());
    if (!g_hooks.edit_finish) return 1;
    return g_hooks.edit_finish(window, new_wave, in_thread, edit_type);
}

int waveReadCallback(OvWaveRec *wave, int in_thread, int dispatch, int64_t position, OvWindowRec *window)
{
    if (!window) return 1;
    if (in_thread) return ovPostUserEvent(window, OV_EVENT_READ, position, -1, nullptr);
    if (!wave) return 1;
    int64_t draw_position = position == OV_PROCESS_FINISHED ? ovGetLength(wave) : position;
    OvSubAreaRec *area = ovFindWaveSubArea(window, wave);
    const int64_t drawn_before = area ? area->drawn_pos : 0;
    if (area && draw_position >= 0)
        drawSubArea(window, area, draw_position, keysHeightFor(window, area, true));
    if (position == OV_PROCESS_STARTED) {
        setBusyCursor(window);
        if (window->frame) axSetSensitive(window->frame, 0);
        if (window->pause_play != 1) {
            ovLockWindowMutex(window);
            window->prev_point_f = window->point_f;
            ovUnlockWindowMutex(window);
        }
    } else if (position == OV_PROCESS_FINISHED) {
        if (g_hooks.draw_overview)
            g_hooks.draw_overview(window, 1);
        else
            ovDrawOverview(window, 1);
        setDefaultCursor(window);
        if (window->frame) axSetSensitive(window->frame, 1);
    }
    if (draw_position >= 0) refreshReadStep(window, area, position, drawn_before);
    letToolkitBreathe(dispatch, topLevel());
    return 1;
}

int waveThreadWaitCallback(OvWaveRec *, AxThread *thread, OvWindowRec *)
{
    axWaitThreadLoop(topLevel(), thread);
    return 1;
}

void ovInstallWaveCallbacks(OvWaveStateRec *state)
{
    ovSetOptionFunc(state, optionFunc);
    ovSetErrorFunc(state, errorFunc);
    ovSetPlayFunc(state, playFunc);
    ovSetReadFunc(state, readFunc);
    ovSetEditFunc(state, editFunc);
    ovSetEditFinishFunc(state, editFinishFunc);
    ovSetThreadWaitFunc(state, threadWaitFunc);
}

void ovSetHandoffHooks(const OvHandoffHooks *hooks) { g_hooks = hooks ? *hooks : OvHandoffHooks{}; }

OvHandoffHooks ovGetHandoffHooks(void) { return g_hooks; }
