#pragma once
// A user's file replaced whole and safely. The new contents go to a new file
// in the target's folder, which takes the target's place only when every
// write, the flush, the sync and the close succeeded; on any failure the new
// file is removed and the target keeps what it held. After the rename the
// folder is synced too, so that the new file stays in the target's place
// after a crash.
//
// Symbolic links are followed, so the file a link names is replaced and the
// link stays (a dangling link gets its file made). An existing target keeps
// its mode and, where the process may, its owner and group. Devices and
// pipes have nothing to replace: they are written in place. A target that
// exists but may not be written is refused, as opening it would be.
//
// The new file is hidden and named after the target (".NAME.saving-XXXXXX"
// and NAME's suffix), and locked (flock) while it is written. A save that
// is killed leaves it behind; the next save or open of the same target
// removes every such file of that target whose lock nobody holds (a save
// under way holds its lock until its file is renamed or removed). A writer whose
// target is another writer's new file in this process writes into that
// file, syncs it and leaves the rest to its owner.
//
// A file the process made for its own scratch use (private, created
// exclusively, removed by the process) is nobody's old file either: while
// it is lent (axLendScratchFile), a writer whose target it is writes into
// it in place, with no new file, sync or rename; after a failure it holds
// part of the contents, and the process removes it.
//
// The first failure's errno is kept in the record for the caller's message.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct AxReplaceFile {
    std::string target;      // the file replaced, links followed
    std::string temp;        // the new file; empty when written in place,
                             // the target when that is another writer's
    int fd = -1;             // the new file's descriptor (or the device's)
    FILE *stream = nullptr;  // made by axReplaceFileStream, owned here
    int error = 0;           // errno of the first failure, 0 while all is well
    int64_t written = 0;     // bytes handed to the descriptor
    std::vector<char> block; // the stream's buffer
};

// Starts replacing path. new_mode is the mode a new file gets (less the
// umask). 1 on success; 0 with file->error set.
int axBeginReplaceFile(AxReplaceFile *file, const char *path, int new_mode);
// A stream over the new file ("w+b": it can be read back and sought) that
// writes whole 256 KiB blocks and keeps its first failure in file->error.
// Owned by the record; nullptr when the file is not open.
FILE *axReplaceFileStream(AxReplaceFile *file);
// Writes every byte through the descriptor; 1 on success.
int axWriteReplaceFile(AxReplaceFile *file, const void *data, size_t size);
// Flushes, syncs and closes the new file, renames it over the target and
// syncs the target's folder. 1 on success; 0 with file->error set, the new
// file removed and the target untouched. The target is replaced once the
// rename succeeded: a failed sync of the folder after it is not reported.
int axCommitReplaceFile(AxReplaceFile *file);
// Gives up: closes and removes the new file. Harmless when nothing is open.
void axAbandonReplaceFile(AxReplaceFile *file);
// Replaces path with size bytes of data in one go; 1 on success, else 0
// with the errno in *error (when error is not nullptr).
int axReplaceFileContents(const char *path, const void *data, size_t size, int new_mode, int *error);

// Removes the new files of killed saves of the regular file path (links
// followed), as its next save would; for the open of a user's file.
void axRemoveDeadReplaceFiles(const char *path);

// Lends the scratch file at path to the writers of this process (a
// regular file, never through a link). The descriptor that gives it back
// to axReturnScratchFile, or -1 with errno set: writers then replace it
// as any file.
int axLendScratchFile(const char *path);
// Ends the lending and closes the descriptor; harmless with -1.
void axReturnScratchFile(int fd);

// For tests: after `bytes` more bytes, writes to replaced files fail with
// error_code (ENOSPC stands for a full disk). A negative count ends it.
void axSetReplaceFileWriteFailure(int64_t bytes, int error_code);
// The steps of a commit after the writes.
enum AxReplaceStep { AX_REPLACE_SYNC = 1, AX_REPLACE_CLOSE, AX_REPLACE_RENAME };
// For tests: the step of every commit that reaches it fails with
// error_code (a close fails after closing the file); 0 ends it.
void axSetReplaceFileStepFailure(AxReplaceStep step, int error_code);
// The calls of a commit that make the new contents last, in the order a
// commit makes them: the new file synced, renamed over the target, and the
// target's folder synced so that the rename lasts too.
enum AxReplaceCall { AX_REPLACE_FILE_SYNCED = 1, AX_REPLACE_RENAMED, AX_REPLACE_FOLDER_SYNCED };
// For tests: hook sees each of those calls as it is made, with the
// descriptor synced (-1 for the rename); nullptr ends it.
typedef void (*AxReplaceCallHook)(AxReplaceCall call, int fd);
void axSetReplaceFileCallHook(AxReplaceCallHook hook);
