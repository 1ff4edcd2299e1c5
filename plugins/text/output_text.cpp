// "output_text": writes samples as text, one sample point per line. With
// the "freq" type the leading column needs the number of points, so the
// points are kept until the close.

#include <cstdio>
#include <vector>

#include "plugins/common/file_suffix.h"
#include "plugins/common/pending_writer.h"
#include "plugins/common/sample_data.h"
#include "plugins/text/text_samples.h"

namespace {

struct TextWriter : TextFormatSlots, PendingFileWriter {
    std::vector<double> pending; // samples not yet written: a torn point, or all for "freq"
    int64_t points_written = 0;

    bool keepsAllPoints() const { return format.file_type == TEXT_TYPE_FREQ; }

    // Writes the whole points of the pending samples and keeps the rest.
    bool writePendingPoints(int64_t num_points_total)
    {
        const size_t channels = static_cast<size_t>(format.num_channel);
        const size_t whole = pending.size() / channels * channels;
        if (whole == 0) return true;
        std::vector<double> points(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
        if (textWritePoints(format, points, points_written, num_points_total, file.fp) != 1) {
            keepWriteFailure();
            return false;
        }
        points_written += static_cast<int64_t>(whole / channels);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
        return true;
    }

    int open(const char *file_name, const char *mode)
    {
        if (PendingFileWriter::open(file_name, mode) != 1) return 0;
        pending.clear();
        points_written = 0;
        return 1;
    }

    int close()
    {
        if (file.fp == nullptr) return 0;
        writePendingPoints(position / format.num_channel);
        pending.clear();
        return PendingFileWriter::close();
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
};

int isSupported(const char *file_name)
{
    static const char *const suffixes[] = {"txt", nullptr};
    return hasFileSuffix(file_name, suffixes);
}

AxIoPluginRec output_text_rec = outputPluginRecord<TextWriter>(samplePluginInfo(
    text_file_family, "Text sample writer", "output_text 1.0\nOne sample point per line.", isSupported));

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_text_rec)
