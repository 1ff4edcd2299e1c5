// "input_wav": reads RIFF/WAVE files (PCM 8 to 32 bits, IEEE float, A-law,
// mu-law, and the extensible form of PCM and float) and their LIST/INFO
// tags. Positions and lengths count samples over all channels; seek takes
// sample points (frames).

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "audio/io_plugin.h"
#include "plugins/common/plugin_entry.h"
#include "plugins/common/plugin_error.h"
#include "base/file.h"
#include "audio/wav.h"
#include "base/debug.h"
#include "plugins/wav/wav_plugin_types.h"

namespace {

// One open file; every instance has its own, so instances run on any
// thread at once.
struct WavReader {
    FILE *fp = nullptr;
    AxWaveInfo info{};
    AxSongInfo song{};
    int code = 16;
    int64_t position = 0; // samples read
    PluginError error;
    std::vector<char> block; // fp's buffer, made at the first open
};

WavReader *readerOf(void *instance) { return static_cast<WavReader *>(instance); }

int isSupported(const char *file_name) { return axIsWavFile(file_name); }

int setFileType(void *instance, int index) { return index >= 0 && index < WAV_TYPE_COUNT ? 1 : -1; }

int getFileType(void *instance)
{
    int type = wavFileTypeOfTag(axGetWavFormatTag(readerOf(instance)->info.file_desc));
    return type < 0 ? 0 : type;
}

int getSongInfo(void *instance, AxSongInfo *song)
{
    if (song == nullptr) return 0;
    axCopySongInfoV2(song, &readerOf(instance)->song);
    return 1;
}

// The file decides the format: what the caller asks for is accepted and
// the opening reads back what the file holds.
int acceptSampBit(void *instance, int code) { return 1; }
int acceptNumChannel(void *instance, int count) { return 1; }
int acceptSampRate(void *instance, double rate) { return 1; }

int getSampBit(void *instance, int *code)
{
    *code = readerOf(instance)->code;
    return 1;
}

int getNumChannel(void *instance, int *count)
{
    *count = readerOf(instance)->info.num_channel;
    return 1;
}

int getSampRate(void *instance, double *rate)
{
    *rate = readerOf(instance)->info.samp_rate;
    return 1;
}

int getOtherInfo(void *instance, const char *key, void *value)
{
    if (answerPluginError(&readerOf(instance)->error, key, value) == 1) return 1;
    if (!wavIsSongInfoMaskKey(key) || value == nullptr) return 0;
    *static_cast<uint32_t *>(value) = AX_WAV_SONG_INFO_MASK;
    return 1;
}

int closeFile(void *instance)
{
    WavReader *reader = readerOf(instance);
    if (reader->fp == nullptr) return 0;
    int ok = fclose(reader->fp) == 0;
    reader->fp = nullptr;
    return ok;
}

// Tags follow the data as this library writes them; other writers put
// them before the data, where a walk over every chunk finds them.
void readTags(WavReader *reader)
{
    axReadWavSongInfo(&reader->info, &reader->song, reader->fp);
    if (reader->song.info_mask != 0 || fseeko(reader->fp, 12, SEEK_SET) != 0) return;
    axGetWavSongInfo(&reader->song, reader->fp);
}

int openFile(void *instance, const char *file_name, const char *mode)
{
    WavReader *reader = readerOf(instance);
    if (file_name == nullptr || mode == nullptr || mode[0] != 'r') return 0;
    if (reader->fp != nullptr) closeFile(instance);
    reader->fp = fopen(file_name, "rbe");
    if (reader->fp == nullptr) {
        setPluginErrno(&reader->error, errno);
        axDebug(1, "input_wav", "can't open: %s\n", file_name);
        return 0;
    }
    reader->block.resize(AX_FILE_BLOCK_BYTES);
    axSetFileBlockBuffer(reader->fp, reader->block.data());
    axInitWaveInfo(&reader->info);
    axInitSongInfoV2(&reader->song);
    if (!axReadWavInfo(&reader->info, reader->fp)) {
        setPluginError(&reader->error, "damaged WAV header: %s", axGetWavErrorText());
        closeFile(instance);
        return 0;
    }
    reader->code = wavSampleCodeOf(&reader->info);
    readTags(reader);
    reader->position = 0;
    if (fseeko(reader->fp, reader->info.header_size, SEEK_SET) != 0) {
        closeFile(instance);
        return 0;
    }
    return 1;
}

int64_t getCurrentPosition(void *instance) { return readerOf(instance)->position; }

int32_t readData(void *instance, void *data, int32_t length)
{
    WavReader *reader = readerOf(instance);
    if (reader->fp == nullptr || data == nullptr || length <= 0) return 0;
    int64_t remaining = reader->info.length - reader->position;
    int32_t wanted = remaining < length ? (int32_t)remaining : length;
    if (wanted <= 0) return 0;
    int n = axReadWavData(&reader->info, data, wanted, reader->fp);
    // The header's size was checked against the file: fewer samples mean
    // a read error or a file cut short meanwhile.
    if (n < wanted) {
        if (ferror(reader->fp)) setPluginErrno(&reader->error, errno);
        else setPluginError(&reader->error, "the data end before the length the file states");
        if (n <= 0) return -1;
    }
    reader->position += n;
    return n;
}

int seekData(void *instance, int64_t frame)
{
    WavReader *reader = readerOf(instance);
    if (reader->fp == nullptr || frame < 0) return 0;
    int64_t sample = frame * reader->info.num_channel;
    if (sample > reader->info.length) return 0;
    int64_t offset = reader->info.header_size + sample * (reader->info.samp_bit / 8);
    if (fseeko(reader->fp, offset, SEEK_SET) != 0) return 0;
    reader->position = sample;
    return 1;
}

int64_t getTotalLength(void *instance) { return readerOf(instance)->info.length; }

void *initInstance(const char *language) { return new (std::nothrow) WavReader; }

int freeInstance(void *instance)
{
    if (instance == nullptr) return 0;
    closeFile(instance);
    delete readerOf(instance);
    return 1;
}

AxIoPluginRec makeRecord()
{
    AxIoPluginRec rec{};
    // Samples of code 33 travel as doubles: no float-data flag.
    rec.header = ioPluginHeader(AX_INPUT_PLUGIN_TYPE, WAV_PLUGIN_ID, 0, "WAV Input Plugin",
                                "input_wav version 1.0\nReads RIFF/WAVE files: PCM, IEEE float, A-law, U-law.",
                                initInstance, freeInstance, AX_PLUGIN_FLAG_THREAD_SAFE);
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.file_type_list = wav_file_types;
    rec.file_desc_list = wav_file_descs;
    rec.file_filter_list = wav_file_filters;
    rec.is_supported = isSupported;
    rec.set_file_type = setFileType;
    rec.get_file_type = getFileType;
    rec.song_info_mask = AX_WAV_SONG_INFO_MASK;
    rec.get_song_info = getSongInfo;
    rec.set_samp_bit = acceptSampBit;
    rec.get_samp_bit = getSampBit;
    rec.set_num_channel = acceptNumChannel;
    rec.get_num_channel = getNumChannel;
    rec.set_samp_rate = acceptSampRate;
    rec.get_samp_rate = getSampRate;
    rec.get_other_info = getOtherInfo;
    rec.open = openFile;
    rec.close = closeFile;
    rec.get_current_position = getCurrentPosition;
    rec.direction.input.read = readData;
    rec.direction.input.seek = seekData;
    rec.direction.input.get_total_length = getTotalLength;
    return rec;
}

// The core fills in host_data at the first load.
AxIoPluginRec input_wav_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(input_wav_rec)
