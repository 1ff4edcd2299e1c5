#pragma once
// The file a writer plug-in makes: a replacement of the target through the
// base library's safe writer, plus the writer's own failure mark. Nothing
// takes the target's place unless every write succeeded.

#include <cstdio>

#include "base/replace_file.h"

struct PendingFile {
    AxReplaceFile replace;
    FILE *fp = nullptr;  // the stream over the new file (stream form)
    bool failed = false; // a write failed: the commit gives the file up
};

// Starts the file, with a stream in fp. 1 on success.
int openPendingFile(PendingFile *file, const char *target);
// The descriptor form for libraries that write through a descriptor: the
// descriptor stays owned by the record (the commit syncs and closes it);
// -1 on failure.
int createPendingDescriptor(PendingFile *file, const char *target);
// Flushes, syncs and closes the file and lets it take the target's place;
// any failure removes it instead. 1 on success.
int commitPendingFile(PendingFile *file);
// Closes and removes the file; the target keeps what it held.
void discardPendingFile(PendingFile *file);
// The errno of the first failure, 0 if none.
int pendingFileError(const PendingFile *file);
