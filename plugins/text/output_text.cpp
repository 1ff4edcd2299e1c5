// "output_text": writes samples as text, one sample point per line. With
// the "freq" type the leading column needs the number of points, so the
// points are kept until the close.

#include <cstdio>
#include <vector>

#include "plugins/common/file_suffix.h"
#include "plugins/common/io_plugin_skeleton.h"
#include "plugins/common/pending_file.h"
#include "plugins/common/sample_data.h"
#include "plugins/text/text_samples.h"

namespace {

struct TextWriter : TextFormatSlots {
    PendingFile file;
    std::vector<double> pending; // samples not yet written: a torn point, or all for "freq"
    int64_t points_written = 0;
    int64_t position = 0; // samples over all channels
    PluginError error;

    ~TextWriter() { discardPendingFile(&file); }

    bool keepsAllPoints() const { return format.file_type == TEXT_TYPE_FREQ; }

    // Writes the whole points of the pending samples and keeps the rest.
    bool writePendingPoints(int64_t num_points_total)
    {
        const size_t channels = static_cast<size_t>(format.num_channel);
        const size_t whole = pending.size() / channels * channels;
        if (whole == 0) return true;
        std::vector<double> points(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
        if (textWritePoints(format, points, points_written, num_points_total, file.fp) != 1) {
            file.failed = true;
            setPluginErrno(&error, pendingFileError(&file));
            return false;
        }
        points_written += static_cast<int64_t>(whole / channels);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
        return true;
    }

    int open(const char *file_name, const char *mode)
    {
        if (file.fp != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'w') return 0;
        pending.clear();
        points_written = 0;
        position = 0;
        if (openPendingFile(&file, file_name) == 1) return 1;
        setPluginErrno(&error, pendingFileError(&file));
        return 0;
    }

    int close()
    {
        if (file.fp == nullptr) return 0;
        writePendingPoints(position / format.num_channel);
        pending.clear();
        if (commitPendingFile(&file) == 1) return 1;
        setPluginErrno(&error, pendingFileError(&file));
        return 0;
    }

    int32_t write(void *data, int32_t length)
    {
        if (file.fp == nullptr || data == nullptr || length < 0 || file.failed) return -1;
        const SampleStore store = sampleStoreOf(format.samp_bit);
        for (int32_t i = 0; i < length; i++) pending.push_back(sampleToDouble(data, i, store));
        position += length;
        if (!keepsAllPoints() && !writePendingPoints(0)) return -1;
        return length;
    }

    int flush()
    {
        if (file.fp == nullptr) return 0;
        return fflush(file.fp) == 0 ? 1 : 0;
    }

    int setTotalLength(int64_t length) { return 1; }
};

int isSupported(const char *file_name)
{
    static const char *const suffixes[] = {"txt", nullptr};
    return hasFileSuffix(file_name, suffixes);
}

AxIoPluginRec output_text_rec = outputPluginRecord<TextWriter>({
    .id = "text",
    .priority = AX_PLUGIN_LOWEST_PRIORITY,
    .description = "Text sample writer",
    .information = "output_text 1.0\nOne sample point per line.",
    .file_types = text_file_type_list,
    .file_descs = text_file_desc_list,
    .file_filters = text_file_filter_list,
    .is_supported = isSupported,
});

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_text_rec)
