// "output_raw": writes headerless samples in the format the caller gives.
// The file is written beside its target and takes its place at close.

#include "plugins/common/file_suffix.h"
#include "plugins/common/pending_writer.h"
#include "plugins/raw/raw_samples.h"

namespace {

struct RawWriter : RawFormatSlots, PendingFileWriter {
    int32_t write(void *data, int32_t length)
    {
        if (file.fp == nullptr || data == nullptr || length < 0) return -1;
        const int n = rawWriteSamples(format, data, length, file.fp);
        if (n != length) keepWriteFailure();
        if (n > 0) position += n;
        return n;
    }
};

int isSupported(const char *file_name)
{
    static const char *const suffixes[] = {"raw", nullptr};
    return hasFileSuffix(file_name, suffixes);
}

AxIoPluginRec output_raw_rec = outputPluginRecord<RawWriter>(samplePluginInfo(
    raw_file_family, "Raw sample writer", "output_raw 1.0\nHeaderless samples.", isSupported));

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_raw_rec)
