#pragma once
// A file written beside its target under a temporary name and renamed over
// the target only when every write succeeded, so that a failed or
// abandoned write never leaves a half-written file in the target's place.

#include <cstdio>
#include <string>

struct PendingFile {
    std::string target;
    std::string temp;
    FILE *fp = nullptr;
    bool failed = false;
};

// Creates the temporary file in the target's folder (mode of an existing
// target, else 0666 less the umask; close-on-exec). 1 on success.
int openPendingFile(PendingFile *file, const char *target);
// The descriptor form for libraries that write through a descriptor:
// creates the temporary file and returns its descriptor (owned by the
// caller), or -1.
int createPendingDescriptor(PendingFile *file, const char *target);
// Flushes, syncs and closes the stream and renames the file over the
// target; any earlier failure removes it instead. 1 on success.
int commitPendingFile(PendingFile *file);
// Renames an already closed temporary file over the target (descriptor form).
int renamePendingFile(PendingFile *file);
// Closes and removes the temporary file.
void discardPendingFile(PendingFile *file);
