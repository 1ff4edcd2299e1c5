// "output_wav": writes RIFF/WAVE files (PCM 8 to 32 bits, IEEE float, A-law,
// mu-law) with LIST/INFO tags. The file is written under a temporary name
// beside the target, its header written first with the largest data size
// and rewritten at close with the sizes of what was written; only then does
// it replace the target. A file that a writer never closed is still a
// valid WAV file up to its last whole write.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "audio/io_plugin.h"
#include "plugins/common/file_suffix.h"
#include "plugins/common/plugin_entry.h"
#include "plugins/common/plugin_error.h"
#include "audio/riff.h"
#include "audio/wav.h"
#include "base/debug.h"
#include "base/memory.h"
#include "base/replace_file.h"
#include "plugins/wav/wav_plugin_types.h"

namespace {

// One file being written; every instance has its own.
struct WavWriter {
    AxReplaceFile file;
    FILE *fp = nullptr; // the stream of file
    int type = WAV_TYPE_PCM;
    int code = 16;
    int num_channel = 1;
    double samp_rate = 8000.0;
    AxSongInfo song{};
    AxWaveInfo info{};  // the coding that axWriteWavData follows
    AxWavHeader header{};
    int64_t written = 0; // samples
    bool failed = false;
    PluginError error;
};

WavWriter *writerOf(void *instance) { return static_cast<WavWriter *>(instance); }

int isSupported(const char *file_name)
{
    static const char *const suffixes[] = {"wav", nullptr};
    return hasFileSuffix(file_name, suffixes);
}

int setFileType(void *instance, int index)
{
    if (index < 0 || index >= WAV_TYPE_COUNT) return -1;
    writerOf(instance)->type = index;
    return 1;
}

int getFileType(void *instance) { return writerOf(instance)->type; }

int setSongInfo(void *instance, AxSongInfo *song)
{
    if (song == nullptr) return 0;
    axCopySongInfoV2(&writerOf(instance)->song, song);
    writerOf(instance)->song.info_mask &= AX_WAV_SONG_INFO_MASK;
    return 1;
}

int getSongInfo(void *instance, AxSongInfo *song)
{
    if (song == nullptr) return 0;
    axCopySongInfoV2(song, &writerOf(instance)->song);
    return 1;
}

int setSampBit(void *instance, int code)
{
    if (code != 8 && code != 16 && code != 24 && code != 32 && code != 33 && code != 64) return 0;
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
    // No more than a reader hands out, so that what is written reads back.
    if (count < 1 || count > AX_WAVE_MAX_NUM_CHANNEL) return 0;
    writerOf(instance)->num_channel = count;
    return 1;
}

int getNumChannel(void *instance, int *count)
{
    *count = writerOf(instance)->num_channel;
    return 1;
}

int setSampRate(void *instance, double rate)
{
    if (!(rate >= 0.5 && rate < 4294967295.0)) return 0;
    writerOf(instance)->samp_rate = rate;
    return 1;
}

int getSampRate(void *instance, double *rate)
{
    *rate = writerOf(instance)->samp_rate;
    return 1;
}

int setTotalLength(void *instance, int64_t length) { return length >= 0; }

int getOtherInfo(void *instance, const char *key, void *value)
{
    if (answerPluginError(&writerOf(instance)->error, key, value) == 1) return 1;
    if (!wavIsSongInfoMaskKey(key) || value == nullptr) return 0;
    *static_cast<uint32_t *>(value) = AX_WAV_SONG_INFO_MASK;
    return 1;
}

// The type decides the coding, except that float codes make a PCM file a
// float file; the laws take 16-bit data.
void settleCoding(WavWriter *writer)
{
    bool float_code = writer->code == 33 || writer->code == 64;
    if (writer->type == WAV_TYPE_PCM && float_code) writer->type = WAV_TYPE_FLOAT;
    if (writer->type == WAV_TYPE_FLOAT && !float_code) writer->code = 33;
    if (writer->type == WAV_TYPE_ALAW || writer->type == WAV_TYPE_MULAW) writer->code = 16;

    int file_bits = writer->code == 33 ? 32 : writer->code;
    if (writer->type == WAV_TYPE_ALAW || writer->type == WAV_TYPE_MULAW) file_bits = 8;
    axInitWaveInfo(&writer->info);
    axStrCopy(writer->info.file_desc, sizeof(writer->info.file_desc), wav_file_descs[writer->type]);
    writer->info.samp_bit = file_bits;
    writer->info.num_channel = writer->num_channel;

    memset(&writer->header, 0, sizeof(writer->header));
    writer->header.format.format_tag = (uint16_t)wavTagOfFileType(writer->type);
    writer->header.format.num_channel = (uint16_t)writer->num_channel;
    writer->header.format.samp_rate = (uint32_t)(writer->samp_rate + 0.5);
    writer->header.format.bits_per_sample = (uint16_t)file_bits;
}

int64_t sampleBytes(const WavWriter *writer) { return writer->info.samp_bit / 8; }

// The largest LIST/INFO chunk: ten texts of at most 128 bytes.
constexpr int64_t kMaxInfoListBytes = 12 + 10 * (8 + 128);

// The most data the header can state in whole frames, leaving room for
// the pad byte and the tags.
int64_t maxDataBytes(const WavWriter *writer)
{
    int64_t frame = sampleBytes(writer) * writer->num_channel;
    int64_t room = (int64_t)AX_RIFF_MAX_SIZE - (AX_WAV_FLOAT_HEADER_SIZE - 8) - 1 - kMaxInfoListBytes;
    return room / frame * frame;
}

void discard(WavWriter *writer)
{
    axAbandonReplaceFile(&writer->file);
    writer->fp = nullptr;
}

int openFile(void *instance, const char *file_name, const char *mode)
{
    WavWriter *writer = writerOf(instance);
    if (file_name == nullptr || file_name[0] == '\0' || mode == nullptr || mode[0] != 'w') return 0;
    if (writer->fp != nullptr) discard(writer);
    settleCoding(writer);
    writer->written = 0;
    writer->failed = false;
    if (axBeginReplaceFile(&writer->file, file_name, 0666) == 1) writer->fp = axReplaceFileStream(&writer->file);
    if (writer->fp == nullptr) {
        axDebug(1, "output_wav", "can't write %s: %s\n", file_name, strerror(writer->file.error));
        setPluginErrno(&writer->error, writer->file.error);
        discard(writer);
        return 0;
    }
    if (axWriteWavHeaderSized(&writer->header, maxDataBytes(writer), writer->fp) <= 0 || fflush(writer->fp) != 0) {
        if (writer->file.error != 0) setPluginErrno(&writer->error, writer->file.error);
        else setPluginError(&writer->error, "a WAV header cannot describe this format");
        discard(writer);
        return 0;
    }
    return 1;
}

int32_t writeData(void *instance, void *data, int32_t length)
{
    WavWriter *writer = writerOf(instance);
    if (writer->fp == nullptr || writer->failed || data == nullptr || length < 0) return -1;
    if ((writer->written + length) * sampleBytes(writer) > maxDataBytes(writer)) {
        setPluginError(&writer->error, "a WAV file holds at most 4 GiB");
        return -1;
    }
    int n = axWriteWavData(&writer->info, data, length, writer->fp);
    if (n != length) {
        writer->failed = true;
        setPluginErrno(&writer->error, writer->file.error);
        return -1;
    }
    writer->written += n;
    return n;
}

int flushData(void *instance)
{
    WavWriter *writer = writerOf(instance);
    return writer->fp != nullptr && fflush(writer->fp) == 0;
}

// The sizes of what was written, the pad byte of odd data, and the tags.
// A pipe or a device written in place keeps the first header, which
// reads as data up to the end.
bool finish(WavWriter *writer)
{
    int64_t data_size = writer->written / writer->num_channel * writer->num_channel * sampleBytes(writer);
    int64_t data_end = 0;
    bool ok = fflush(writer->fp) == 0;
    if (ok && writer->file.temp.empty()) return data_size % 2 == 0 || fputc(0, writer->fp) == 0;
    if (ok) {
        int header_size = axWriteWavHeaderSized(&writer->header, data_size, writer->fp);
        data_end = header_size + data_size;
        ok = header_size > 0 && ftruncate(writer->file.fd, data_end) == 0 &&
             fseeko(writer->fp, data_end, SEEK_SET) == 0;
    }
    if (ok && data_size % 2 == 1) ok = fputc(0, writer->fp) == 0;
    if (ok && writer->song.info_mask != 0) ok = axPutWavSongInfo(&writer->song, writer->fp) == 1;
    return ok;
}

int closeFile(void *instance)
{
    WavWriter *writer = writerOf(instance);
    if (writer->fp == nullptr) return 0;
    bool ok = !writer->failed && finish(writer);
    writer->fp = nullptr;
    ok = ok ? axCommitReplaceFile(&writer->file) == 1 : (axAbandonReplaceFile(&writer->file), false);
    if (!ok && writer->file.error != 0) setPluginErrno(&writer->error, writer->file.error);
    return ok ? 1 : 0;
}

int64_t getCurrentPosition(void *instance) { return writerOf(instance)->written; }

void *initInstance(const char *language) { return new (std::nothrow) WavWriter; }

// An instance freed with its file open was given up: the file being
// written is removed and the target keeps what it held.
int freeInstance(void *instance)
{
    if (instance == nullptr) return 0;
    if (writerOf(instance)->fp != nullptr) discard(writerOf(instance));
    delete writerOf(instance);
    return 1;
}

AxIoPluginRec makeRecord()
{
    AxIoPluginRec rec{};
    // Samples of code 33 travel as doubles: no float-data flag.
    rec.header = ioPluginHeader(AX_OUTPUT_PLUGIN_TYPE, WAV_PLUGIN_ID, 0, "WAV Output Plugin",
                                "output_wav version 1.0\nWrites RIFF/WAVE files: PCM, IEEE float, A-law, U-law.",
                                initInstance, freeInstance, AX_PLUGIN_FLAG_THREAD_SAFE);
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.file_type_list = wav_file_types;
    rec.file_desc_list = wav_file_descs;
    rec.file_filter_list = wav_file_filters;
    rec.is_supported = isSupported;
    rec.set_file_type = setFileType;
    rec.get_file_type = getFileType;
    rec.song_info_mask = AX_WAV_SONG_INFO_MASK;
    rec.set_song_info = setSongInfo;
    rec.get_song_info = getSongInfo;
    rec.set_samp_bit = setSampBit;
    rec.get_samp_bit = getSampBit;
    rec.set_num_channel = setNumChannel;
    rec.get_num_channel = getNumChannel;
    rec.set_samp_rate = setSampRate;
    rec.get_samp_rate = getSampRate;
    rec.get_other_info = getOtherInfo;
    rec.open = openFile;
    rec.close = closeFile;
    rec.get_current_position = getCurrentPosition;
    rec.direction.output.write = writeData;
    rec.direction.output.flush = flushData;
    rec.direction.output.set_total_length = setTotalLength;
    return rec;
}

// The core fills in host_data at the first load.
AxIoPluginRec output_wav_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_wav_rec)
