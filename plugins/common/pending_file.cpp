/*
 * Puts a writer's new file behind one record: opening starts the replacement and lays a stream
 * over it, and closing either commits or abandons it, depending on the failed mark that the writer
 * sets in between.
 */
#include "plugins/common/pending_file.h"

#include <cerrno>

int createPendingDescriptor(PendingFile *file, const char *target)
{
    if (file == nullptr) return -1;
    file->fp = nullptr;
    file->failed = false;
    return axBeginReplaceFile(&file->replace, target, 0666) == 1 ? file->replace.fd : -1;
}

int openPendingFile(PendingFile *file, const char *target)
{
    if (createPendingDescriptor(file, target) < 0) return 0;
    file->fp = axReplaceFileStream(&file->replace);
    if (file->fp == nullptr) {
        axAbandonReplaceFile(&file->replace);
        return 0;
    }
    return 1;
}

int commitPendingFile(PendingFile *file)
{
    // A negative descriptor means that no file is pending, so nothing is committed.
    if (file == nullptr || file->replace.fd < 0) return 0;
    file->fp = nullptr;
    if (file->failed) {
        // A failed mark may come without a recorded errno; EIO keeps pendingFileError from
        // answering 0.
        if (file->replace.error == 0) file->replace.error = EIO;
        axAbandonReplaceFile(&file->replace);
        return 0;
    }
    return axCommitReplaceFile(&file->replace);
}

void discardPendingFile(PendingFile *file)
{
    if (file == nullptr) return;
    file->fp = nullptr;
    axAbandonReplaceFile(&file->replace);
}

int pendingFileError(const PendingFile *file) { return file != nullptr ? file->replace.error : 0; }
