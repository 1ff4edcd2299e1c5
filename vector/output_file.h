#pragma once
// Library-internal: the one writer of the vector and matrix files. A file
// named by a path is replaced whole through the base library's safe writer,
// so a failed write leaves the old file as it was; "-" or "stdout" is
// written directly.

#include <cstdio>
#include <cstring>

#include "base/debug.h"
#include "base/file.h"
#include "base/replace_file.h"

namespace axvec {

inline bool namesStandardStream(const char *path)
{
    const char *slash = strrchr(path, '/');
    const char *base = slash != nullptr ? slash + 1 : path;
    return strcmp(base, "-") == 0 || strcmp(base, "stdout") == 0;
}

class OutputFile {
public:
    OutputFile(const char *path, const char *mode)
    {
        if (path == nullptr || path[0] == '\0') return;
        if (namesStandardStream(path)) {
            stream_ = axOpenFile(path, mode);
            direct_ = true;
            return;
        }
        if (axBeginReplaceFile(&file_, path, 0666) == 1) stream_ = axReplaceFileStream(&file_);
        if (stream_ == nullptr) {
            axWarning("Can't open file: %s (%s)\n", path, strerror(file_.error));
            axAbandonReplaceFile(&file_);
        }
    }
    ~OutputFile()
    {
        if (stream_ != nullptr) finish(false);
    }
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    FILE *stream() const { return stream_; }
    // Makes the file the target when ok; true when it became the target.
    bool finish(bool ok)
    {
        FILE *stream = stream_;
        stream_ = nullptr;
        if (stream == nullptr) return false;
        if (direct_) {
            ok = fflush(stream) == 0 && ok;
            axCloseFile(stream);
            return ok;
        }
        if (!ok) {
            axAbandonReplaceFile(&file_);
            return false;
        }
        return axCommitReplaceFile(&file_) == 1;
    }

private:
    AxReplaceFile file_;
    FILE *stream_ = nullptr;
    bool direct_ = false;
};

} // namespace axvec
