// "input_sndfile": reads the sound files that libsndfile opens (AIFF, AU,
// FLAC, Ogg Vorbis and Opus, CAF, W64, RF64, MP3 where the library has it,
// and more), with their tags as song information. It claims every file
// the library can open; our own WAV reader comes first by priority.

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <new>

#include "audio/io_plugin.h"
#include "plugins/common/plugin_entry.h"
#include "plugins/common/plugin_error.h"
#include "plugins/sndfile/sndfile_formats.h"
#include "plugins/sndfile/sndfile_frames.h"
#include "plugins/sndfile/sndfile_tags.h"

namespace {

// Filled once when the library is loaded, read-only afterwards.
SndfileTypeLists readable_types;

struct SndfileReader {
    SF_INFO info = {};
    FrameStream stream;
    int type_index = 0;
    int code = 16;
    int64_t position = 0; // samples over all channels
    int64_t frames = -1;  // points in the file; -1 while unknown
    bool damaged = false; // a read found the data damaged: no more reads
    PluginError error;
};

// Samples decoded in one step while counting a file of unknown length.
constexpr sf_count_t kCountStepSamples = 65536;

SndfileReader *readerOf(void *instance) { return static_cast<SndfileReader *>(instance); }

void *initInstance(const char *language) { return new (std::nothrow) SndfileReader; }

int closeReader(void *instance)
{
    SndfileReader *reader = readerOf(instance);
    if (reader->stream.file == nullptr) return 0;
    const int rc = sf_close(reader->stream.file) == 0 ? 1 : 0;
    reader->stream.file = nullptr;
    return rc;
}

int freeInstance(void *instance)
{
    closeReader(instance);
    delete readerOf(instance);
    return 1;
}

// Only regular files are probed: opening a pipe or "-" (the standard
// input to libsndfile) would take data that the real reader needs.
int isSupported(const char *file_name)
{
    struct stat status;
    if (file_name == nullptr || stat(file_name, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    SF_INFO info = {};
    SNDFILE *file = sf_open(file_name, SFM_READ, &info);
    if (file == nullptr) return 0;
    sf_close(file);
    return 1;
}

// The file gives the format: what the caller asks before the open is taken
// and left unused.
int acceptType(void *instance, int index) { return index >= 0 && index < readable_types.count ? 1 : 0; }
int acceptCode(void *instance, int code) { return isSampleCode(code) ? 1 : 0; }
int acceptCount(void *instance, int count) { return count > 0 ? 1 : 0; }
int acceptRate(void *instance, double rate) { return rate > 0.0 ? 1 : 0; }

int getFileType(void *instance) { return readerOf(instance)->type_index; }

int getSampBit(void *instance, int *code)
{
    if (readerOf(instance)->stream.file == nullptr) return 0;
    *code = readerOf(instance)->code;
    return 1;
}

int getNumChannel(void *instance, int *count)
{
    if (readerOf(instance)->stream.file == nullptr) return 0;
    *count = readerOf(instance)->info.channels;
    return 1;
}

int getSampRate(void *instance, double *rate)
{
    if (readerOf(instance)->stream.file == nullptr) return 0;
    *rate = readerOf(instance)->info.samplerate;
    return 1;
}

int getSongInfo(void *instance, AxSongInfo *info)
{
    SndfileReader *reader = readerOf(instance);
    if (reader->stream.file == nullptr) return 0;
    memset(info, 0, sizeof *info);
    return readSongTags(reader->stream.file, info);
}

int getOtherInfo(void *instance, const char *key, void *value)
{
    if (answerPluginError(&readerOf(instance)->error, key, value) == 1) return 1;
    if (strcmp(key, "song_info_mask") != 0) return 0;
    *static_cast<uint32_t *>(value) = kSndfileSongInfoMask;
    return 1;
}

// A length of 0 or the largest count stands for "unknown" (a stream, or a
// FLAC header that leaves it out), unless the file holds nothing at all.
int64_t knownFrames(const SF_INFO &info)
{
    if (info.frames < 0 || info.frames == SF_COUNT_MAX) return -1;
    if (info.frames == 0 && info.seekable) return -1;
    return info.frames;
}

// Decodes the whole file once to learn its length, then goes back to the
// start; false (with the cause kept) when the data are damaged.
bool countFrames(SndfileReader *reader, SNDFILE *file)
{
    if (!reader->info.seekable) return true;
    const sf_count_t step = std::max<sf_count_t>(1, kCountStepSamples / reader->info.channels);
    std::vector<float> block(static_cast<size_t>(step) * static_cast<size_t>(reader->info.channels));
    int64_t frames = 0;
    sf_count_t got;
    while ((got = sf_readf_float(file, block.data(), step)) > 0) frames += got;
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        setPluginError(&reader->error, "damaged data: %s", sf_strerror(file));
        return false;
    }
    if (sf_seek(file, 0, SEEK_SET) < 0) {
        setPluginError(&reader->error, "the file cannot be read again from its start");
        return false;
    }
    reader->frames = frames;
    return true;
}

int openReader(void *instance, const char *file_name, const char *mode)
{
    SndfileReader *reader = readerOf(instance);
    if (reader->stream.file != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'r') return 0;
    reader->info = SF_INFO{};
    SNDFILE *file = sf_open(file_name, SFM_READ, &reader->info);
    if (file == nullptr) {
        setPluginError(&reader->error, "%s", sf_strerror(nullptr));
        return 0;
    }
    reader->frames = knownFrames(reader->info);
    if (reader->frames < 0 && !countFrames(reader, file)) {
        sf_close(file);
        return 0;
    }
    reader->damaged = false;
    reader->code = sampleCodeOfFormat(reader->info.format);
    reader->type_index = readableTypeIndex(readable_types, reader->info.format);
    reader->position = 0;
    resetFrameStream(&reader->stream, file, reader->code, reader->info.channels);
    return 1;
}

int64_t getCurrentPosition(void *instance) { return readerOf(instance)->position; }

int32_t readSamples(void *instance, void *data, int32_t length)
{
    SndfileReader *reader = readerOf(instance);
    if (reader->stream.file == nullptr || data == nullptr || length < 0 || reader->damaged) return -1;
    const int32_t n = readStreamSamples(&reader->stream, data, length);
    if (n > 0) reader->position += n;
    // A decoder stops short at damage as it does at the end: the error state
    // and the stated length tell them apart.
    if (n < length && sf_error(reader->stream.file) != SF_ERR_NO_ERROR) {
        setPluginError(&reader->error, "damaged data: %s", sf_strerror(reader->stream.file));
        reader->damaged = true;
    } else if (n < length && reader->frames >= 0 && reader->position < reader->frames * reader->info.channels) {
        setPluginError(&reader->error, "the data end before the length the file states: cut short or damaged");
        reader->damaged = true;
    }
    if (reader->damaged && n <= 0) return -1;
    return n;
}

int seekPoint(void *instance, int64_t point)
{
    SndfileReader *reader = readerOf(instance);
    if (reader->stream.file == nullptr || point < 0) return 0;
    if (sf_seek(reader->stream.file, point, SEEK_SET) < 0) return 0;
    resetFrameStream(&reader->stream, reader->stream.file, reader->code, reader->info.channels);
    reader->position = point * reader->info.channels;
    return 1;
}

int64_t getTotalLength(void *instance)
{
    SndfileReader *reader = readerOf(instance);
    if (reader->stream.file == nullptr || reader->frames < 0) return -1;
    return reader->frames * reader->info.channels;
}

AxIoPluginRec makeRecord()
{
    buildReadableTypes(&readable_types);
    AxIoPluginRec rec = {};
    rec.header = ioPluginHeader(AX_INPUT_PLUGIN_TYPE, "sndfile", 1, "libsndfile reader",
                                "input_sndfile 1.0\nSound files through libsndfile.", initInstance, freeInstance);
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.file_type_list = readable_types.types;
    rec.file_desc_list = readable_types.descriptions;
    rec.file_filter_list = readable_types.filters;
    rec.is_supported = isSupported;
    rec.set_file_type = acceptType;
    rec.get_file_type = getFileType;
    rec.song_info_mask = kSndfileSongInfoMask;
    rec.get_song_info = getSongInfo;
    rec.set_samp_bit = acceptCode;
    rec.get_samp_bit = getSampBit;
    rec.set_num_channel = acceptCount;
    rec.get_num_channel = getNumChannel;
    rec.set_samp_rate = acceptRate;
    rec.get_samp_rate = getSampRate;
    rec.get_other_info = getOtherInfo;
    rec.open = openReader;
    rec.close = closeReader;
    rec.get_current_position = getCurrentPosition;
    rec.direction.input = {readSamples, seekPoint, getTotalLength};
    return rec;
}

AxIoPluginRec input_sndfile_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(input_sndfile_rec)
