// "output_raw": writes headerless samples in the format the caller gives.
// The file is written beside its target and takes its place at close.

#include "plugins/common/file_suffix.h"
#include "plugins/common/io_plugin_skeleton.h"
#include "plugins/common/pending_file.h"
#include "plugins/raw/raw_samples.h"

namespace {

struct RawWriter : RawFormatSlots {
    PendingFile file;
    int64_t position = 0; // samples over all channels
    PluginError error;

    ~RawWriter() { discardPendingFile(&file); }

    int open(const char *file_name, const char *mode)
    {
        if (file.fp != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'w') return 0;
        position = 0;
        if (openPendingFile(&file, file_name) == 1) return 1;
        setPluginErrno(&error, pendingFileError(&file));
        return 0;
    }

    int close()
    {
        if (file.fp == nullptr) return 0;
        if (commitPendingFile(&file) == 1) return 1;
        setPluginErrno(&error, pendingFileError(&file));
        return 0;
    }

    int32_t write(void *data, int32_t length)
    {
        if (file.fp == nullptr || data == nullptr || length < 0) return -1;
        const int n = rawWriteSamples(format, data, length, file.fp);
        if (n != length) {
            file.failed = true;
            setPluginErrno(&error, pendingFileError(&file));
        }
        if (n > 0) position += n;
        return n;
    }

    int flush()
    {
        if (file.fp == nullptr) return 0;
        return fflush(file.fp) == 0 ? 1 : 0;
    }

    // A headerless file needs no length in advance.
    int setTotalLength(int64_t length) { return 1; }
};

int isSupported(const char *file_name)
{
    static const char *const suffixes[] = {"raw", nullptr};
    return hasFileSuffix(file_name, suffixes);
}

AxIoPluginRec output_raw_rec = outputPluginRecord<RawWriter>({
    .id = "raw",
    .priority = AX_PLUGIN_LOWEST_PRIORITY,
    .description = "Raw sample writer",
    .information = "output_raw 1.0\nHeaderless samples.",
    .file_types = raw_file_type_list,
    .file_descs = raw_file_desc_list,
    .file_filters = raw_file_filter_list,
    .is_supported = isSupported,
});

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_raw_rec)
