#pragma once
// The part of a writer instance that writes a stream into a pending file
// (io_plugin_skeleton.h): the file, the position and the cause of the last
// failure, with the open, close and flush slots. A writer derives from it
// and adds its write slot.

#include <cstdint>
#include <cstdio>

#include "plugins/common/pending_file.h"
#include "plugins/common/plugin_error.h"

struct PendingFileWriter {
    PendingFile file;
    int64_t position = 0; // samples over all channels
    PluginError error;

    ~PendingFileWriter() { discardPendingFile(&file); }

    int open(const char *file_name, const char *mode)
    {
        if (file.fp != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'w') return 0;
        position = 0;
        if (openPendingFile(&file, file_name) == 1) return 1;
        setPluginErrno(&error, pendingFileError(&file));
        return 0;
    }

    // The file takes its target's place unless a write failed.
    int close()
    {
        if (file.fp == nullptr) return 0;
        if (commitPendingFile(&file) == 1) return 1;
        setPluginErrno(&error, pendingFileError(&file));
        return 0;
    }

    // After a write that failed: the close will give the file up.
    void keepWriteFailure()
    {
        file.failed = true;
        setPluginErrno(&error, pendingFileError(&file));
    }

    int flush()
    {
        if (file.fp == nullptr) return 0;
        return fflush(file.fp) == 0 ? 1 : 0;
    }

    // Our formats need no length in advance.
    int setTotalLength(int64_t length) { return 1; }
};
