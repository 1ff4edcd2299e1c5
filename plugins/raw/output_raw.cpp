// "output_raw": writes headerless samples in the format the caller gives.
// The file is written beside its target and takes its place at close.

#include <new>

#include "audio/io_plugin.h"
#include "plugins/common/file_suffix.h"
#include "plugins/common/pending_file.h"
#include "plugins/common/plugin_entry.h"
#include "plugins/common/plugin_error.h"
#include "plugins/raw/raw_samples.h"

namespace {

struct RawWriter {
    RawFormat format;
    PendingFile file;
    int64_t position = 0; // samples over all channels
    PluginError error;
};

RawWriter *writerOf(void *instance) { return static_cast<RawWriter *>(instance); }

void *initInstance(const char *language) { return new (std::nothrow) RawWriter; }

int closeWriter(void *instance)
{
    RawWriter *writer = writerOf(instance);
    if (writer->file.fp == nullptr) return 0;
    if (commitPendingFile(&writer->file) == 1) return 1;
    setPluginErrno(&writer->error, pendingFileError(&writer->file));
    return 0;
}

int freeInstance(void *instance)
{
    RawWriter *writer = writerOf(instance);
    discardPendingFile(&writer->file);
    delete writer;
    return 1;
}

int isSupported(const char *file_name)
{
    static const char *const suffixes[] = {"raw", nullptr};
    return hasFileSuffix(file_name, suffixes);
}

int setFileType(void *instance, int index) { return rawSetFileType(&writerOf(instance)->format, index); }
int getFileType(void *instance) { return writerOf(instance)->format.file_type; }
int setSampBit(void *instance, int code) { return rawSetSampleBit(&writerOf(instance)->format, code); }
int setNumChannel(void *instance, int count) { return rawSetNumChannel(&writerOf(instance)->format, count); }
int setSampRate(void *instance, double rate) { return rawSetSampleRate(&writerOf(instance)->format, rate); }

int getSampBit(void *instance, int *code)
{
    *code = rawDataCode(writerOf(instance)->format);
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
    RawWriter *writer = writerOf(instance);
    if (writer->file.fp != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'w') return 0;
    writer->position = 0;
    if (openPendingFile(&writer->file, file_name) == 1) return 1;
    setPluginErrno(&writer->error, pendingFileError(&writer->file));
    return 0;
}

int64_t getCurrentPosition(void *instance) { return writerOf(instance)->position; }

int32_t writeSamples(void *instance, void *data, int32_t length)
{
    RawWriter *writer = writerOf(instance);
    if (writer->file.fp == nullptr || data == nullptr || length < 0) return -1;
    const int n = rawWriteSamples(writer->format, data, length, writer->file.fp);
    if (n != length) {
        writer->file.failed = true;
        setPluginErrno(&writer->error, pendingFileError(&writer->file));
    }
    if (n > 0) writer->position += n;
    return n;
}

int flushWriter(void *instance)
{
    RawWriter *writer = writerOf(instance);
    if (writer->file.fp == nullptr) return 0;
    return fflush(writer->file.fp) == 0 ? 1 : 0;
}

int getOtherInfo(void *instance, const char *key, void *value)
{
    return answerPluginError(&writerOf(instance)->error, key, value);
}

// A headerless file needs no length in advance.
int setTotalLength(void *instance, int64_t length) { return 1; }

AxIoPluginRec makeRecord()
{
    AxIoPluginRec rec = {};
    rec.header = ioPluginHeader(AX_OUTPUT_PLUGIN_TYPE, "raw", AX_PLUGIN_LOWEST_PRIORITY, "Raw sample writer",
                                "output_raw 1.0\nHeaderless samples.", initInstance, freeInstance);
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
    rec.open = openWriter;
    rec.close = closeWriter;
    rec.get_current_position = getCurrentPosition;
    rec.direction.output = {writeSamples, flushWriter, setTotalLength};
    return rec;
}

AxIoPluginRec output_raw_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_raw_rec)
