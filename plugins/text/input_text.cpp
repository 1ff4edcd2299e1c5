// "input_text": reads samples written as text, one sample point per line.
// It claims no file by itself: the caller names it for text formats.

#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "audio/io_plugin.h"
#include "plugins/common/plugin_entry.h"
#include "plugins/common/plugin_error.h"
#include "plugins/common/sample_data.h"
#include "plugins/text/text_samples.h"

namespace {

struct TextReader {
    TextFormat format;
    bool is_open = false;
    std::vector<double> values; // every sample of the file, points in order
    int64_t position = 0;       // samples over all channels
    PluginError error;
};

TextReader *readerOf(void *instance) { return static_cast<TextReader *>(instance); }

void *initInstance(const char *language) { return new (std::nothrow) TextReader; }

int closeReader(void *instance)
{
    TextReader *reader = readerOf(instance);
    if (!reader->is_open) return 0;
    reader->is_open = false;
    reader->values.clear();
    return 1;
}

int freeInstance(void *instance)
{
    delete readerOf(instance);
    return 1;
}

int isSupported(const char *file_name) { return 0; }

int setFileType(void *instance, int index) { return textSetFileType(&readerOf(instance)->format, index); }
int getFileType(void *instance) { return readerOf(instance)->format.file_type; }
int setSampBit(void *instance, int code) { return textSetSampleBit(&readerOf(instance)->format, code); }
int setNumChannel(void *instance, int count) { return textSetNumChannel(&readerOf(instance)->format, count); }
int setSampRate(void *instance, double rate) { return textSetSampleRate(&readerOf(instance)->format, rate); }

int getSampBit(void *instance, int *code)
{
    *code = readerOf(instance)->format.samp_bit;
    return 1;
}

int getNumChannel(void *instance, int *count)
{
    *count = readerOf(instance)->format.num_channel;
    return 1;
}

int getSampRate(void *instance, double *rate)
{
    *rate = readerOf(instance)->format.samp_rate;
    return 1;
}

int openReader(void *instance, const char *file_name, const char *mode)
{
    TextReader *reader = readerOf(instance);
    if (reader->is_open || file_name == nullptr || mode == nullptr || mode[0] != 'r') return 0;
    FILE *fp = fopen(file_name, "re");
    if (fp == nullptr) {
        setPluginErrno(&reader->error, errno);
        return 0;
    }
    reader->values.clear();
    const int rc = textReadPoints(reader->format, fp, &reader->values);
    const int error = ferror(fp) ? errno : 0;
    fclose(fp);
    if (rc != 1) {
        if (error != 0) setPluginErrno(&reader->error, error);
        else setPluginError(&reader->error, "a line of the text is too long");
        reader->values.clear();
        return 0;
    }
    reader->is_open = true;
    reader->position = 0;
    return 1;
}

int64_t getCurrentPosition(void *instance) { return readerOf(instance)->position; }

int32_t readSamples(void *instance, void *data, int32_t length)
{
    TextReader *reader = readerOf(instance);
    if (!reader->is_open || data == nullptr || length < 0) return -1;
    const int64_t left = (int64_t)reader->values.size() - reader->position;
    const int32_t count = (int32_t)(length < left ? length : left);
    const SampleStore store = sampleStoreOf(reader->format.samp_bit);
    for (int32_t i = 0; i < count; i++)
        sampleFromDouble(reader->values[(size_t)(reader->position + i)], data, i, store);
    reader->position += count > 0 ? count : 0;
    return count > 0 ? count : 0;
}

int seekPoint(void *instance, int64_t point)
{
    TextReader *reader = readerOf(instance);
    if (!reader->is_open || point < 0) return 0;
    const int64_t position = point * reader->format.num_channel;
    if (position > (int64_t)reader->values.size()) return 0;
    reader->position = position;
    return 1;
}

int getOtherInfo(void *instance, const char *key, void *value)
{
    return answerPluginError(&readerOf(instance)->error, key, value);
}

int64_t getTotalLength(void *instance)
{
    TextReader *reader = readerOf(instance);
    return reader->is_open ? (int64_t)reader->values.size() : -1;
}

AxIoPluginRec makeRecord()
{
    AxIoPluginRec rec = {};
    rec.header = ioPluginHeader(AX_INPUT_PLUGIN_TYPE, "text", AX_PLUGIN_LOWEST_PRIORITY, "Text sample reader",
                                "input_text 1.0\nOne sample point per line.", initInstance, freeInstance);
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
    rec.open = openReader;
    rec.close = closeReader;
    rec.get_current_position = getCurrentPosition;
    rec.direction.input = {readSamples, seekPoint, getTotalLength};
    return rec;
}

AxIoPluginRec input_text_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(input_text_rec)
