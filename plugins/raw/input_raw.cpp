// "input_raw": reads headerless samples in the format the caller gives.
// It claims no file by itself: a file that no other reader claims is
// opened with it by name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/file.h"
#include "plugins/common/io_plugin_skeleton.h"
#include "plugins/raw/raw_samples.h"

namespace {

struct RawReader : RawFormatSlots {
    FILE *fp = nullptr;
    int64_t total = 0;    // samples over all channels
    int64_t position = 0; // samples over all channels
    PluginError error;
    std::vector<char> block; // fp's buffer, made at the first open

    ~RawReader() { close(); }

    int open(const char *file_name, const char *mode)
    {
        if (fp != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'r') return 0;
        // Opened without waiting: a named pipe is refused at once instead of
        // waiting for a writer.
        const int fd = ::open(file_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            setPluginErrno(&error, errno);
            return 0;
        }
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            setPluginError(&error, "it is not a regular file");
            ::close(fd);
            return 0;
        }
        FILE *file = fdopen(fd, "rb");
        if (file == nullptr) {
            setPluginErrno(&error, errno);
            ::close(fd);
            return 0;
        }
        block.resize(AX_FILE_BLOCK_BYTES);
        axSetFileBlockBuffer(file, block.data());
        const int64_t frame_bytes = static_cast<int64_t>(rawFileSampleBytes(format)) * format.num_channel;
        fp = file;
        total = static_cast<int64_t>(info.st_size) / frame_bytes * format.num_channel;
        position = 0;
        return 1;
    }

    int close()
    {
        if (fp == nullptr) return 0;
        int rc = fclose(fp) == 0 ? 1 : 0;
        fp = nullptr;
        return rc;
    }

    int32_t read(void *data, int32_t length)
    {
        if (fp == nullptr || data == nullptr || length < 0) return -1;
        const int64_t left = total - position;
        const int count = static_cast<int>(length < left ? length : left);
        if (count <= 0) return 0;
        const int n = rawReadSamples(format, data, count, fp);
        if (n > 0) position += n;
        // The size was known at the open: a short read is a failure.
        if (n < count && ferror(fp)) {
            setPluginErrno(&error, errno);
            return n > 0 ? n : -1;
        }
        return n;
    }

    // The position counts sample points: one per channel group.
    int seek(int64_t point)
    {
        if (fp == nullptr || point < 0) return 0;
        const int64_t target = point * format.num_channel;
        if (target > total) return 0;
        if (axSeekFileForBlocks(fp, target * rawFileSampleBytes(format)) != 1) return 0;
        position = target;
        return 1;
    }

    int64_t totalLength() { return fp == nullptr ? -1 : total; }
};

AxIoPluginRec input_raw_rec = inputPluginRecord<RawReader>(samplePluginInfo(
    raw_file_family, "Raw sample reader", "input_raw 1.0\nHeaderless samples.", claimsNoFile));

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(input_raw_rec)
