// "input_text": reads samples written as text, one sample point per line.
// It claims no file by itself: the caller names it for text formats.

#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/file.h"
#include "plugins/common/io_plugin_skeleton.h"
#include "plugins/common/sample_data.h"
#include "plugins/text/text_samples.h"

namespace {

// Holds the whole text as numbers: open parses it and closes the stream, and read and seek then
// work on the vector alone. The format slots must be set before open, since the channel count and
// file type decide how a line is parsed.
struct TextReader : TextFormatSlots {
    bool is_open = false;
    std::vector<double> values; // every sample of the file, points in order
    int64_t position = 0;       // samples over all channels
    PluginError error;

    int open(const char *file_name, const char *mode)
    {
        if (is_open || file_name == nullptr || mode == nullptr || mode[0] != 'r') return 0;
        // errno stays 0 when the path opens but is no regular file.
        errno = 0;
        FILE *fp = axOpenRegularFileToRead(file_name);
        if (fp == nullptr) {
            if (errno != 0)
                setPluginErrno(&error, errno);
            else
                setPluginError(&error, "it is not a regular file");
            return 0;
        }
        values.clear();
        const TextReadEnd end = textReadPoints(format, fp, &values);
        // Kept before fclose, which may change errno.
        const int code = end == TextReadEnd::ReadError ? errno : 0;
        fclose(fp);
        if (end != TextReadEnd::Read) {
            keepReadFailure(end, code);
            // A read that failed midway has already added points; they are dropped so that no part
            // of the file is kept.
            values.clear();
            return 0;
        }
        is_open = true;
        position = 0;
        return 1;
    }

    // code matters for ReadError alone; open passes 0 with the other ends.
    void keepReadFailure(TextReadEnd end, int code)
    {
        switch (end) {
        case TextReadEnd::ReadError: setPluginErrno(&error, code); break;
        case TextReadEnd::LineTooLong: setPluginError(&error, "a line of the text is too long"); break;
        case TextReadEnd::NulByte:
            setPluginError(&error, "the file holds NUL bytes: it is binary data or UTF-16, not text");
            break;
        case TextReadEnd::NoNumber:
            if (format.file_type == TEXT_TYPE_PLAIN)
                setPluginError(&error, "the text holds no sample value: no line begins with a number");
            else
                setPluginError(&error,
                               "the text holds no sample value: no line begins with a %s and a number",
                               format.file_type == TEXT_TYPE_TIME ? "time" : "frequency");
            break;
        case TextReadEnd::Read: break;
        }
    }

    int close()
    {
        if (!is_open) return 0;
        is_open = false;
        values.clear();
        return 1;
    }

    // length and the result count samples over all channels, not points. With 10 values and
    // position 8, a read of 4 gives 2 and the next gives 0, which marks the end; -1 is kept for a
    // reader that is not open or bad arguments.
    int32_t read(void *data, int32_t length)
    {
        if (!is_open || data == nullptr || length < 0) return -1;
        const int64_t left = static_cast<int64_t>(values.size()) - position;
        const int32_t count = static_cast<int32_t>(length < left ? length : left);
        const SampleStore store = sampleStoreOf(format.samp_bit);
        for (int32_t i = 0; i < count; i++)
            sampleFromDouble(values[static_cast<size_t>(position + i)], data, i, store);
        position += count > 0 ? count : 0;
        return count > 0 ? count : 0;
    }

    // Takes a point and stores a sample index. With 6 values in 2 channels, point 3 is the end and
    // is accepted, so that the next read gives 0; point 4 is refused and the position stays.
    int seek(int64_t point)
    {
        if (!is_open || point < 0) return 0;
        const int64_t target = point * format.num_channel;
        if (target > static_cast<int64_t>(values.size())) return 0;
        position = target;
        return 1;
    }

    // In samples over all channels, as position is, so a caller divides by the channel count to
    // get points.
    int64_t totalLength() { return is_open ? static_cast<int64_t>(values.size()) : -1; }
};

AxIoPluginRec input_text_rec = inputPluginRecord<TextReader>(samplePluginInfo(
    text_file_family, "Text sample reader", "input_text 1.0\nOne sample point per line.", claimsNoFile));

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(input_text_rec)
