// "input_raw": reads headerless samples in the format the caller gives.
// It claims no file by itself: a file that no other reader claims is
// opened with it by name.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "audio/io_plugin.h"
#include "base/file.h"
#include "plugins/common/plugin_entry.h"
#include "plugins/common/plugin_error.h"
#include "plugins/common/sample_data.h"
#include "plugins/raw/raw_samples.h"

namespace {

struct RawReader {
    RawFormat format;
    FILE *fp = nullptr;
    int64_t total = 0;    // samples over all channels
    int64_t position = 0; // samples over all channels
    PluginError error;
    std::vector<char> block; // fp's buffer, made at the first open
};

RawReader *readerOf(void *instance) { return static_cast<RawReader *>(instance); }

void *initInstance(const char *language) { return new (std::nothrow) RawReader; }

int closeReader(void *instance)
{
    RawReader *reader = readerOf(instance);
    if (reader->fp == nullptr) return 0;
    int rc = fclose(reader->fp) == 0 ? 1 : 0;
    reader->fp = nullptr;
    return rc;
}

int freeInstance(void *instance)
{
    closeReader(instance);
    delete readerOf(instance);
    return 1;
}

int isSupported(const char *file_name) { return 0; }

int setFileType(void *instance, int index) { return rawSetFileType(&readerOf(instance)->format, index); }
int getFileType(void *instance) { return readerOf(instance)->format.file_type; }
int setSampBit(void *instance, int code) { return rawSetSampleBit(&readerOf(instance)->format, code); }
int setNumChannel(void *instance, int count) { return rawSetNumChannel(&readerOf(instance)->format, count); }
int setSampRate(void *instance, double rate) { return rawSetSampleRate(&readerOf(instance)->format, rate); }

int getSampBit(void *instance, int *code)
{
    *code = rawDataCode(readerOf(instance)->format);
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
    RawReader *reader = readerOf(instance);
    if (reader->fp != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'r') return 0;
    FILE *fp = fopen(file_name, "rbe");
    if (fp == nullptr) {
        setPluginErrno(&reader->error, errno);
        return 0;
    }
    struct stat info;
    if (fstat(fileno(fp), &info) != 0 || !S_ISREG(info.st_mode)) {
        setPluginError(&reader->error, "it is not a regular file");
        fclose(fp);
        return 0;
    }
    reader->block.resize(AX_FILE_BLOCK_BYTES);
    axSetFileBlockBuffer(fp, reader->block.data());
    const int64_t frame_bytes = (int64_t)rawFileSampleBytes(reader->format) * reader->format.num_channel;
    reader->fp = fp;
    reader->total = (int64_t)info.st_size / frame_bytes * reader->format.num_channel;
    reader->position = 0;
    return 1;
}

int64_t getCurrentPosition(void *instance) { return readerOf(instance)->position; }

int32_t readSamples(void *instance, void *data, int32_t length)
{
    RawReader *reader = readerOf(instance);
    if (reader->fp == nullptr || data == nullptr || length < 0) return -1;
    const int64_t left = reader->total - reader->position;
    const int count = (int)(length < left ? length : left);
    if (count <= 0) return 0;
    const int n = rawReadSamples(reader->format, data, count, reader->fp);
    if (n > 0) reader->position += n;
    // The size was known at the open: a short read is a failure.
    if (n < count && ferror(reader->fp)) {
        setPluginErrno(&reader->error, errno);
        return n > 0 ? n : -1;
    }
    return n;
}

// The position counts sample points: one per channel group.
int seekPoint(void *instance, int64_t point)
{
    RawReader *reader = readerOf(instance);
    if (reader->fp == nullptr || point < 0) return 0;
    const int64_t position = point * reader->format.num_channel;
    if (position > reader->total) return 0;
    if (fseeko(reader->fp, (off_t)(position * rawFileSampleBytes(reader->format)), SEEK_SET) != 0) return 0;
    reader->position = position;
    return 1;
}

int getOtherInfo(void *instance, const char *key, void *value)
{
    return answerPluginError(&readerOf(instance)->error, key, value);
}

int64_t getTotalLength(void *instance)
{
    RawReader *reader = readerOf(instance);
    return reader->fp == nullptr ? -1 : reader->total;
}

AxIoPluginRec makeRecord()
{
    AxIoPluginRec rec = {};
    rec.header = ioPluginHeader(AX_INPUT_PLUGIN_TYPE, "raw", AX_PLUGIN_LOWEST_PRIORITY, "Raw sample reader",
                                "input_raw 1.0\nHeaderless samples.", initInstance, freeInstance);
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.file_type_list = raw_file_type_list;
    rec.file_desc_list = raw_file_desc_list;
    rec.file_filter_list = raw_file_filter_list;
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

AxIoPluginRec input_raw_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(input_raw_rec)
