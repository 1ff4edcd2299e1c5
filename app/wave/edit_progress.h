#pragma once
// Progress reports and the stop test of a running operation. Positions go
// to the engine's edit callback at most once per interval_ms (by default
// OV_PROGRESS_INTERVAL_MS; forced reports always go), so that a fast loop
// over small blocks does not flood the GUI with events.

#include <cstdint>

struct OvWaveRec;

#define OV_PROGRESS_INTERVAL_MS 20

struct OvProgressRec {
    OvWaveRec *wave;
    int in_thread;
    int edit_type;
    int enabled; // 0: no reports at all
    int64_t interval_ms;
    int64_t last_ms;
};

void ovInitProgress(OvProgressRec *progress, OvWaveRec *wave, int in_thread, int edit_type, int enabled);
// Reports a position (or one of the OV_PROCESS_ codes) through the edit
// callback; without force only when the interval has passed since the
// last report.
void ovReportProgress(OvProgressRec *progress, int64_t position, int force);
// 1 when the operation's process flag has been cleared (a stop request).
int ovIsProcessStopped(OvWaveRec *wave);
// Marks the start of an operation's work: process_finished 0.
void ovBeginProcessWork(OvWaveRec *wave);
// Ends a failed operation that reports its own error: process_finished 1
// and the result code, under the wave mutex. The process flag is left to
// the claimant (which lowers it after the report).
void ovFailProcess(OvWaveRec *wave, int result);

// The cause of a file that holds fewer points than its version.
#define OV_FILE_SHORTER (-1)
// The cause of a user's file that is another file, or was written, since
// the document opened or saved it.
#define OV_FILE_REPLACED (-2)
// A read found that the file at path changed on disk after its version was
// opened: it is shorter than the version (OV_FILE_SHORTER), replaced or
// rewritten (OV_FILE_REPLACED) or cannot be opened any more (cause its
// errno). Noted for the error report of the
// operation that runs on operation's document; the first note stays.
void ovNoteFileChanged(OvWaveRec *operation, const char *path, int cause);
// Notes that the file of version is gone, when its name no longer leads to
// a file: 1 when noted.
int ovNoteFileGone(OvWaveRec *operation, OvWaveRec *version);
// The version keeps what its own file is now: after getWave opened a
// user's file, and after a save wrote one.
void ovKeepFileIdentity(OvWaveRec *wave);
// A running hash of loaded sample values: the same bytes give the same
// hash however they come in pieces.
struct OvSamplesHashRec {
    uint64_t hash;
    unsigned char word[8]; // bytes not yet taken into the hash
    int filled;
};
void ovBeginSamplesHash(OvSamplesHashRec *hash);
// Takes count more bytes of loaded values into the hash.
void ovHashSamples(OvSamplesHashRec *hash, const void *bytes, int64_t count);
uint64_t ovEndSamplesHash(const OvSamplesHashRec *hash);
// The hash of every value of the user's file that version reads, from a
// read of the whole file: what ovIsFileAsRead compares a rewritten file
// with.
void ovKeepSamplesHash(OvWaveRec *version, uint64_t hash);
// 1 when the user's file that version reads is still the one it read (at
// its open or at the save that wrote it), or when version reads one of the
// editor's own files; 0 when that file was replaced, rewritten, cut short
// or removed since. A file whose stat changed is read once more and is the
// same when it holds the very values read before (kept from then on).
int ovIsFileAsRead(OvWaveRec *version);
// Notes for operation how the user's file that version reads is no longer
// the one it read: OV_FILE_SHORTER, OV_FILE_REPLACED, or the errno of a
// file that cannot be examined; 1 when noted. What the window shows came
// from the file as read, so an operation that makes a new version or a
// file of version's samples stops here.
int ovNoteFileNotAsRead(OvWaveRec *operation, OvWaveRec *version);
// Notes (OV_FILE_REPLACED) for a view's read or a play that the file of
// version, the user's own, is no longer the one it read: 1 when noted. A
// version in one of the editor's files is never checked, nor a file that
// cannot be examined; a shorter file is left to the reads that find it
// shorter, and a replacement already told is not noted again.
int ovNoteFileReplaced(OvWaveRec *operation, OvWaveRec *version);
// 1 when the running operation of wave's document noted a changed file.
int ovHasFileChange(OvWaveRec *wave);
// A note made by a read for display, outside any operation, is told by the
// window once: 1 the first time it is asked for while noted.
int ovClaimFileChangeToTell(OvWaveRec *wave);
// A play could not open the sound device named device (cause: its errno,
// 0 when not known): noted for the play's error report; the first note
// stays.
void ovNoteDeviceFailed(OvWaveRec *operation, const char *device, int cause);
// Forgets the notes and the report of the start: a new operation begins.
void ovResetOperationNotes(OvWaveRec *wave);
