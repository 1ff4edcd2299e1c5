#pragma once
// Library-internal: the one safe writer of the vector and matrix files. A
// file named by a path is written as a new file beside the target, synced
// and renamed over it once everything is written, so a failed write leaves
// the old file as it was; "-" or "stdout" is written directly.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/debug.h"
#include "base/file.h"

namespace axvec
{

inline std::atomic<unsigned> temp_counter{0};

inline bool namesStandardStream(const char *path)
{
    const char *slash = strrchr(path, '/');
    const char *base = slash != nullptr ? slash + 1 : path;
    return strcmp(base, "-") == 0 || strcmp(base, "stdout") == 0;
}

// A new file beside the target, renamed over it when everything was
// written; removed otherwise. The standard output is written directly.
class OutputFile
{
public:
    OutputFile(const char *path, const char *mode) : target_(path != nullptr ? path : "")
    {
        if (target_.empty()) return;
        if (namesStandardStream(path)) {
            stream_ = axOpenFile(path, mode);
            direct_ = true;
            return;
        }
        for (int attempt = 0; attempt < 100 && stream_ == nullptr; attempt++) {
            temp_ = target_ + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(temp_counter++);
            int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                break;
            }
            stream_ = fdopen(fd, mode);
            if (stream_ == nullptr) {
                close(fd);
                unlink(temp_.c_str());
                break;
            }
        }
        if (stream_ == nullptr) axWarning("Can't open file: %s (error code = %d)\n", path, errno);
    }
    ~OutputFile()
    {
        if (stream_ != nullptr) finish(false);
    }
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
        ok = ok && fflush(stream) == 0 && fsync(fileno(stream)) == 0;
        ok = fclose(stream) == 0 && ok;
        ok = ok && rename(temp_.c_str(), target_.c_str()) == 0;
        if (!ok) unlink(temp_.c_str());
        return ok;
    }

private:
    std::string target_, temp_;
    FILE *stream_ = nullptr;
    bool direct_ = false;
};

} // namespace axvec
