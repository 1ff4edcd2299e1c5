#pragma once
// The core that all versions of one document share: the file as first
// opened, the state of the running process with its stored request, the
// worker threads, and the locks and events that the GUI and the workers
// meet on. It is reference counted by the wave records that point to it.

#include <cstdint>

#include "base/thread.h"

struct OvWaveRec;
struct OvDataTypeRec;

#define OV_EDIT_REQUEST_TEXT_SIZE 128

// What the stat of a file said: the file at a path and its last change.
// valid 0 when nothing is kept. path_hash tells which path it belongs to.
struct OvFileIdentityRec {
    int valid;
    uint64_t path_hash;
    uint64_t device;
    uint64_t inode;
    int64_t size;
    int64_t mtime_sec;
    int64_t mtime_nsec;
};

// The request of a threaded edit or play, stored by the edit entry; the
// worker's start function receives its address.
struct OvEditRequestRec {
    OvWaveRec *process_wave; // the version a running process works on
    int edit_type;
    char text[OV_EDIT_REQUEST_TEXT_SIZE];
    int value;
    int64_t offset;
    int64_t length;
    double value1;
    double value2;
    double value3;
    int loop_flag;
    union {
        OvWaveRec *second_wave; // paste source, filter
        int orig_flag;          // generations: the orig flag of the result
    };
};

struct OvWaveCoreRec {
    char *orig_plugin_name;
    char *orig_filename;
    char *orig_file_type;

    int process_finished;
    int process_flag;
    // 1 from the claim of an operation (edit, play) until its worker has
    // let go of the document. A stop lowers process_flag at once, as the
    // signal to the worker; the worker may still read the document until
    // it sees it, and meanwhile no other operation starts and its window
    // does not free it.
    int claim_flag;
    int play_flag;
    int restart_flag;
    int process_result;
    int process_errno; // the system's cause of a failed write, 0 when none
    // 1 once the running operation has reported OV_PROCESS_STARTED: its end
    // is then reported whatever ends it, failures too.
    int start_reported;
    // A file the running operation read that no longer holds what its
    // version was opened with (NULL when none), and how: the errno of a
    // file that cannot be opened any more, OV_FILE_SHORTER or
    // OV_FILE_REPLACED.
    char *changed_path;
    int changed_cause;
    // 1 once a window was given the note of a display read to tell.
    int changed_told;
    // The sound device the running play could not open (NULL when none),
    // and the system's cause (0 when the driver did not say).
    char *failed_device;
    int failed_device_errno;
    // The file a view's read or a play found in place of a version's own
    // (OvWaveRec::file_identity), and the one told last: one change is told
    // once, while the versions that read it stay refused to edits.
    OvFileIdentityRec replaced_identity;
    OvFileIdentityRec told_identity;
    void *owner_window;

    int data_type;
    OvDataTypeRec *data_type_rec;

    // Holds process_wave first, then the stored request.
    OvEditRequestRec request;

    int edit_thread_busy;
    int play_thread_busy;
    AxThread *edit_thread;
    AxThread *play_thread;

    // Guards the fields of this core and of every wave record sharing it.
    void *wave_mutex;
    // Serialises reading the document's file and its peak file.
    void *file_mutex;
    void *answer_event;
    void *start_event;

    int ref_count; // under wave_mutex
};

// A new core for a version of the file at path: the three orig_ texts are
// kept only for the user's own file (orig_flag 1); the file type becomes
// "None" when none is given. Reference count 1, no process, no threads.
OvWaveCoreRec *xovNewWaveCore(const char *plugin_name, const char *path, const char *file_type,
                              int orig_flag);

// Frees a core whose last version is being freed by wave. A worker thread
// that may still use the core is joined first (through the engine's
// thread-wait callback when installed) unless the caller is that thread.
void ovReleaseWaveCore(OvWaveCoreRec *core, OvWaveRec *wave);

// Drops a reference to the core that a worker or a call held; the last
// one frees it.
void ovDropCoreReference(OvWaveCoreRec *core);

// Starts body(job) as a worker of the document's core, recorded in
// thread_slot, with a reference of the core for the worker (which drops
// it with ovDropCoreReference when it ends). With wait_for_start it
// returns once the worker has set the core's start event. The worker may
// end, and its reports free the document, before this returns: after the
// start only the core is touched, kept meanwhile by a reference of this
// call. nullptr when no thread started; the worker's reference is then
// given back.
AxThread *ovStartWorker(OvWaveRec *wave, AxThread *OvWaveCoreRec::*thread_slot, int priority,
                        AxThreadFunc body, void *job, bool wait_for_start);

// Before a new edit or play thread starts: the core forgets its earlier
// worker of that kind (thread_slot, with its busy flag busy_slot) and
// frees its record. A worker that has left its work is waited for first,
// through the engine's thread-wait callback when installed, unless the
// caller is that worker.
void ovRetireWorker(OvWaveRec *wave, AxThread *OvWaveCoreRec::*thread_slot, int OvWaveCoreRec::*busy_slot);
