#pragma once
// Replacing a user's file safely through the shared safe writer: the new
// content is written to a new file in the target's folder, then synced,
// closed and renamed over the target (links followed), and the folder is
// synced; on any failure the target is untouched and the new file is
// removed. Also the free-space check made before a file is written and the
// (device, inode) identity of files.

#include <cstdint>

#define OV_SAVE_NAME_SIZE 4096

// A new file beside target for the content that replaces it, keeping
// target's suffix so that a plug-in that looks at the suffix sees the same
// one; its name goes to out (a device or pipe is written in place: its own
// name). The file takes an existing target's mode (and owner where the
// process may), else 0666 less the umask; a target that may not be written
// is refused. 0 (errno kept in *error when given) on failure.
int ovCreateSaveTemp(const char *target, char *out, int size, int *error);
// Syncs and closes the written file made by ovCreateSaveTemp, renames it
// over its target and syncs the folder. 0 on success, else the errno of the
// failed step (the new file is then removed).
int ovCommitSaveTemp(const char *temp, const char *target);
// Gives up a file made by ovCreateSaveTemp: it is removed.
void ovDiscardSaveTemp(const char *temp);

// 1 when the file system that holds path (or its folder when path does not
// exist yet) has room for bytes more; 0 when it has not. A file system that
// cannot be asked counts as having room.
int ovHasFreeSpace(const char *path, int64_t bytes);
// The bytes free to this process there, or -1 when it cannot be asked.
int64_t ovGetFreeSpace(const char *path);

// 1 when both names lead to the same file (device and inode); 0 otherwise,
// also when either does not exist.
int ovIsSameFile(const char *a, const char *b);

// Tests make a step fail: the hook gets the step (1 write of the content,
// 2 sync, 3 rename) and returns an errno to fail it with, or 0.
typedef int (*OvSaveFaultHook)(int step);
void ovSetSaveFaultHook(OvSaveFaultHook hook);
int ovCallSaveFaultHook(int step);
