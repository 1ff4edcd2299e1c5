// "output_sndfile": writes sound files through libsndfile in the formats
// the installed library writes, chosen by the file type or else by the
// file name's suffix, with song information as tags where the format has
// them. The file is written beside its target and takes its place at close.

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <new>

#include "audio/io_plugin.h"
#include "plugins/common/pending_file.h"
#include "plugins/common/plugin_entry.h"
#include "plugins/common/plugin_error.h"
#include "plugins/sndfile/sndfile_formats.h"
#include "plugins/sndfile/sndfile_frames.h"
#include "plugins/sndfile/sndfile_tags.h"

namespace {

// Filled once when the library is loaded, read-only afterwards.
SndfileTypeLists writable_types;

struct SndfileWriter {
    int type_index = -1; // -1: chosen by the suffix at the open
    int code = 16;
    int channels = 1;
    int rate = 44100;
    AxSongInfo song = {};
    FrameStream stream;
    PendingFile file;
    int fd = -1;
    bool failed = false;
    int64_t position = 0; // samples over all channels
    PluginError error;
};

SndfileWriter *writerOf(void *instance) { return static_cast<SndfileWriter *>(instance); }

void *initInstance(const char *language) { return new (std::nothrow) SndfileWriter; }

void dropOpenFile(SndfileWriter *writer)
{
    if (writer->stream.file != nullptr) sf_close(writer->stream.file);
    writer->stream.file = nullptr;
    writer->fd = -1;
    discardPendingFile(&writer->file);
}

int closeWriter(void *instance)
{
    SndfileWriter *writer = writerOf(instance);
    if (writer->stream.file == nullptr) return 0;
    sf_write_sync(writer->stream.file);
    bool failed = writer->failed || sf_error(writer->stream.file) != SF_ERR_NO_ERROR;
    if (!writer->failed && failed) setPluginError(&writer->error, "%s", sf_strerror(writer->stream.file));
    if (sf_close(writer->stream.file) != 0) failed = true;
    writer->stream.file = nullptr;
    writer->fd = -1;
    writer->file.failed = failed;
    if (commitPendingFile(&writer->file) == 1) return 1;
    if (!failed) setPluginErrno(&writer->error, pendingFileError(&writer->file));
    return 0;
}

int freeInstance(void *instance)
{
    dropOpenFile(writerOf(instance));
    delete writerOf(instance);
    return 1;
}

int isSupported(const char *file_name) { return typeIndexBySuffix(writable_types, file_name) >= 0 ? 1 : 0; }

int setFileType(void *instance, int index)
{
    if (index < 0 || index >= writable_types.count) return 0;
    writerOf(instance)->type_index = index;
    return 1;
}

int getFileType(void *instance) { return writerOf(instance)->type_index; }

int setSampBit(void *instance, int code)
{
    if (!isSampleCode(code)) return 0;
    writerOf(instance)->code = code;
    return 1;
}

int getSampBit(void *instance, int *code)
{
    *code = writerOf(instance)->code;
    return 1;
}

int setNumChannel(void *instance, int count)
{
    if (count < 1 || count > 1024) return 0;
    writerOf(instance)->channels = count;
    return 1;
}

int getNumChannel(void *instance, int *count)
{
    *count = writerOf(instance)->channels;
    return 1;
}

int setSampRate(void *instance, double rate)
{
    if (!(rate >= 1.0 && rate <= 1e7)) return 0;
    writerOf(instance)->rate = (int)std::lround(rate);
    return 1;
}

int getSampRate(void *instance, double *rate)
{
    *rate = writerOf(instance)->rate;
    return 1;
}

int setSongInfo(void *instance, AxSongInfo *info)
{
    writerOf(instance)->song = *info;
    return 1;
}

int getSongInfo(void *instance, AxSongInfo *info)
{
    *info = writerOf(instance)->song;
    info->info_mask &= kSndfileSongInfoMask;
    return 1;
}

int getOtherInfo(void *instance, const char *key, void *value)
{
    if (answerPluginError(&writerOf(instance)->error, key, value) == 1) return 1;
    if (strcmp(key, "song_info_mask") != 0) return 0;
    *static_cast<uint32_t *>(value) = kSndfileSongInfoMask;
    return 1;
}

// Opus runs at a few rates only, which the format check does not see.
bool isOpusRate(int format, int rate)
{
    if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_OPUS) return true;
    return rate == 8000 || rate == 12000 || rate == 16000 || rate == 24000 || rate == 48000;
}

int openWriter(void *instance, const char *file_name, const char *mode)
{
    SndfileWriter *writer = writerOf(instance);
    if (writer->stream.file != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'w') return 0;
    const int index = writer->type_index >= 0 ? writer->type_index : typeIndexBySuffix(writable_types, file_name);
    if (index < 0) return AX_PLUGIN_ERROR_FILE_TYPE;
    SF_INFO info = {};
    info.format = writeFormatFor(*writable_types.rows[index], writer->code, writer->channels, writer->rate);
    info.channels = writer->channels;
    info.samplerate = writer->rate;
    if (info.format == 0) return AX_PLUGIN_ERROR_SAMP_BIT;

    writer->fd = createPendingDescriptor(&writer->file, file_name);
    if (writer->fd < 0) {
        setPluginErrno(&writer->error, pendingFileError(&writer->file));
        return 0;
    }
    SNDFILE *file = sf_open_fd(writer->fd, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr) {
        setPluginError(&writer->error, "%s", sf_strerror(nullptr));
        dropOpenFile(writer);
        return isOpusRate(info.format, writer->rate) ? 0 : AX_PLUGIN_ERROR_SAMP_RATE;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    writeSongTags(file, &writer->song);
    writer->type_index = index;
    writer->failed = false;
    writer->position = 0;
    resetFrameStream(&writer->stream, file, writer->code, writer->channels);
    return 1;
}

int64_t getCurrentPosition(void *instance) { return writerOf(instance)->position; }

int32_t writeSamples(void *instance, void *data, int32_t length)
{
    SndfileWriter *writer = writerOf(instance);
    if (writer->stream.file == nullptr || data == nullptr || length < 0) return -1;
    const int32_t n = writeStreamSamples(&writer->stream, data, length);
    if (n != length) {
        writer->failed = true;
        // Our descriptor's failure, else the library's own.
        if (pendingFileError(&writer->file) != 0) setPluginErrno(&writer->error, pendingFileError(&writer->file));
        else setPluginError(&writer->error, "%s", sf_strerror(writer->stream.file));
        return -1;
    }
    writer->position += n;
    return n;
}

int flushWriter(void *instance)
{
    SndfileWriter *writer = writerOf(instance);
    if (writer->stream.file == nullptr) return 0;
    sf_write_sync(writer->stream.file);
    return 1;
}

int setTotalLength(void *instance, int64_t length) { return 1; }

AxIoPluginRec makeRecord()
{
    buildWritableTypes(&writable_types);
    AxIoPluginRec rec = {};
    rec.header = ioPluginHeader(AX_OUTPUT_PLUGIN_TYPE, "sndfile", 1, "libsndfile writer",
                                "output_sndfile 1.0\nSound files through libsndfile.", initInstance, freeInstance);
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.file_type_list = writable_types.types;
    rec.file_desc_list = writable_types.descriptions;
    rec.file_filter_list = writable_types.filters;
    rec.is_supported = isSupported;
    rec.set_file_type = setFileType;
    rec.get_file_type = getFileType;
    rec.song_info_mask = kSndfileSongInfoMask;
    rec.set_song_info = setSongInfo;
    rec.get_song_info = getSongInfo;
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

AxIoPluginRec output_sndfile_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_sndfile_rec)
