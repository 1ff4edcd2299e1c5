// "output_text": writes samples as text, one sample point per line. With
// the "freq" type the leading column needs the number of points, so the
// points are kept until the close.

#include <cstdio>
#include <new>
#include <vector>

#include "audio/io_plugin.h"
#include "plugins/common/file_suffix.h"
#include "plugins/common/pending_file.h"
#include "plugins/common/plugin_entry.h"
#include "plugins/common/plugin_error.h"
#include "plugins/common/sample_data.h"
#include "plugins/text/text_samples.h"

namespace {

struct TextWriter {
    TextFormat format;
    PendingFile file;
    std::vector<double> pending; // samples not yet written: a torn point, or all for "freq"
    int64_t points_written = 0;
    int64_t position = 0; // samples over all channels
    PluginError error;
};

TextWriter *writerOf(void *instance) { return static_cast<TextWriter *>(instance); }

void *initInstance(const char *language) { return new (std::nothrow) TextWriter; }

bool keepsAllPoints(const TextWriter &writer) { return writer.format.file_type == TEXT_TYPE_FREQ; }

// Writes the whole points of the pending samples and keeps the rest.
bool writePendingPoints(TextWriter *writer, int64_t num_points_total)
{
    const size_t channels = (size_t)writer->format.num_channel;
    const size_t whole = writer->pending.size() / channels * channels;
    if (whole == 0) return true;
    std::vector<double> points(writer->pending.begin(), writer->pending.begin() + (std::ptrdiff_t)whole);
    if (textWritePoints(writer->format, points, writer->points_written, num_points_total, writer->file.fp) != 1) {
        writer->file.failed = true;
        setPluginErrno(&writer->error, pendingFileError(&writer->file));
        return false;
    }
    writer->points_written += (int64_t)(whole / channels);
    writer->pending.erase(writer->pending.begin(), writer->pending.begin() + (std::ptrdiff_t)whole);
    return true;
}

int closeWriter(void *instance)
{
    TextWriter *writer = writerOf(instance);
    if (writer->file.fp == nullptr) return 0;
    writePendingPoints(writer, writer->position / writer->format.num_channel);
    writer->pending.clear();
    if (commitPendingFile(&writer->file) == 1) return 1;
    setPluginErrno(&writer->error, pendingFileError(&writer->file));
    return 0;
}

int freeInstance(void *instance)
{
    TextWriter *writer = writerOf(instance);
    discardPendingFile(&writer->file);
    delete writer;
    return 1;
}

int isSupported(const char *file_name)
{
    static const char *const suffixes[] = {"txt", nullptr};
    return hasFileSuffix(file_name, suffixes);
}

int setFileType(void *instance, int index) { return textSetFileType(&writerOf(instance)->format, index); }
int getFileType(void *instance) { return writerOf(instance)->format.file_type; }
int setSampBit(void *instance, int code) { return textSetSampleBit(&writerOf(instance)->format, code); }
int setNumChannel(void *instance, int count) { return textSetNumChannel(&writerOf(instance)->format, count); }
int setSampRate(void *instance, double rate) { return textSetSampleRate(&writerOf(instance)->format, rate); }

int getSampBit(void *instance, int *code)
{
    *code = writerOf(instance)->format.samp_bit;
    return 1;
}

int getNumChannel(void *instance, int *count)
{
    *count = writerOf(instance)->format.num_channel;
    return 1;
}

int getSampRate(void *instance, double *rate)
{
    *rate = writerOf(instance)->format.samp_rate;
    return 1;
}

int openWriter(void *instance, const char *file_name, const char *mode)
{
    TextWriter *writer = writerOf(instance);
    if (writer->file.fp != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'w') return 0;
    writer->pending.clear();
    writer->points_written = 0;
    writer->position = 0;
    if (openPendingFile(&writer->file, file_name) == 1) return 1;
    setPluginErrno(&writer->error, pendingFileError(&writer->file));
    return 0;
}

int64_t getCurrentPosition(void *instance) { return writerOf(instance)->position; }

int32_t writeSamples(void *instance, void *data, int32_t length)
{
    TextWriter *writer = writerOf(instance);
    if (writer->file.fp == nullptr || data == nullptr || length < 0 || writer->file.failed) return -1;
    const SampleStore store = sampleStoreOf(writer->format.samp_bit);
    for (int32_t i = 0; i < length; i++) writer->pending.push_back(sampleToDouble(data, i, store));
    writer->position += length;
    if (!keepsAllPoints(*writer) && !writePendingPoints(writer, 0)) return -1;
    return length;
}

int flushWriter(void *instance)
{
    TextWriter *writer = writerOf(instance);
    if (writer->file.fp == nullptr) return 0;
    return fflush(writer->file.fp) == 0 ? 1 : 0;
}

int setTotalLength(void *instance, int64_t length) { return 1; }

int getOtherInfo(void *instance, const char *key, void *value)
{
    return answerPluginError(&writerOf(instance)->error, key, value);
}

AxIoPluginRec makeRecord()
{
    AxIoPluginRec rec = {};
    rec.header = ioPluginHeader(AX_OUTPUT_PLUGIN_TYPE, "text", AX_PLUGIN_LOWEST_PRIORITY, "Text sample writer",
                                "output_text 1.0\nOne sample point per line.", initInstance, freeInstance);
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.file_type_list = text_file_type_list;
    rec.file_desc_list = text_file_desc_list;
    rec.file_filter_list = text_file_filter_list;
    rec.is_supported = isSupported;
    rec.set_file_type = setFileType;
    rec.get_file_type = getFileType;
    rec.set_samp_bit = setSampBit;
    rec.get_samp_bit = getSampBit;
    rec.set_num_channel = setNumChannel;
    rec.get_num_channel = getNumChannel;
    rec.set_samp_rate = setSampRate;
    rec.get_samp_rate = getSampRate;
    rec.get_other_info = getOtherInfo;
    rec.open = openWriter;
    rec.close = closeWriter;
    rec.get_current_position = getCurrentPosition;
    rec.direction.output = {writeSamples, flushWriter, setTotalLength};
    return rec;
}

AxIoPluginRec output_text_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_text_rec)
