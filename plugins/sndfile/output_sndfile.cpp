// "output_sndfile": writes sound files through libsndfile in the formats
// the installed library writes, chosen by the file type or else by the
// file name's suffix, with song information as tags where the format has
// them. The file is written beside its target and takes its place at close.

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "plugins/common/io_plugin_skeleton.h"
#include "plugins/common/pending_file.h"
#include "plugins/sndfile/aiff_tags.h"
#include "plugins/sndfile/file_tags.h"
#include "plugins/sndfile/mp3_tags.h"
#include "plugins/sndfile/sndfile_formats.h"
#include "plugins/sndfile/sndfile_frames.h"
#include "plugins/sndfile/sndfile_tags.h"

namespace {

// Filled once when the library is loaded, read-only afterwards.
SndfileTypeLists writable_types;

// libsndfile's Opus encoder (1.2) ends some files with a burst of noise
// in their last milliseconds, whatever the samples handed to it; a file
// damaged where nobody looks is worse than none.
bool isRefusedFormat(int format) { return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS; }

bool isMp3(int format) { return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III; }

// The format of a writable type as far as its tags go.
int typeFormat(int index)
{
    return writable_types.rows[index]->major | writable_types.rows[index]->lossy_subtype;
}

bool isRegularFile(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// The MP3 encoder's variable rate at its default quality spends so few bits
// on a clean source that a tone at 8 kHz came back 19 dB above its error
// (a 16-bit copy of it, whose noise the encoder counts as content, 44 dB).
// Its best variable quality keeps every rate and depth above 30 dB.
void setEncoderQuality(SNDFILE *sound, int format)
{
    if (!isMp3(format)) return;
    double best = 0.0;
    sf_command(sound, SFC_SET_COMPRESSION_LEVEL, &best, sizeof best);
}

struct SndfileWriter {
    int type_index = -1; // -1: chosen by the suffix at the open
    int code = 16;
    int channels = 1;
    int rate = 44100;
    AxSongInfo song = {};
    FrameStream stream;
    PendingFile file;
    int fd = -1;
    int format = 0;             // libsndfile's, once open
    bool tags_after = false;    // TagLib writes the tags into the finished file
    TagLib::PropertyMap extras; // of the tag source: the tags no field holds
    std::string extra_names;    // handed out as "unstored_tags"
    bool failed = false;
    int64_t position = 0; // samples over all channels
    PluginError error;

    ~SndfileWriter() { dropOpenFile(); }

    void dropOpenFile()
    {
        if (stream.file != nullptr) sf_close(stream.file);
        stream.file = nullptr;
        fd = -1;
        discardPendingFile(&file);
    }

    int setFileType(int index)
    {
        if (index < 0 || index >= writable_types.count) return 0;
        type_index = index;
        return 1;
    }

    int getFileType() { return type_index; }

    int setSampBit(int value)
    {
        if (!isSampleCode(value)) return 0;
        code = value;
        return 1;
    }

    int getSampBit(int *out)
    {
        *out = code;
        return 1;
    }

    int setNumChannel(int count)
    {
        if (count < 1 || count > 1024) return 0;
        channels = count;
        return 1;
    }

    int getNumChannel(int *count)
    {
        *count = channels;
        return 1;
    }

    int setSampRate(double value)
    {
        if (!(value >= 1.0 && value <= 1e7)) return 0;
        rate = static_cast<int>(std::lround(value));
        return 1;
    }

    int getSampRate(double *out)
    {
        *out = rate;
        return 1;
    }

    int setSongInfo(AxSongInfo *info)
    {
        song = *info;
        return 1;
    }

    int getSongInfo(AxSongInfo *info)
    {
        *info = song;
        info->info_mask &= songInfoMask();
        return 1;
    }

    // Where the file's tags go: TagLib rewrites a finished regular file; a
    // pipe or a device gets libsndfile's strings alone. Before the open the
    // chosen type tells.
    TagKind tagKind()
    {
        if (stream.file != nullptr) return tags_after ? tagKindOf(format) : TagKind::strings;
        return type_index >= 0 ? tagKindOf(typeFormat(type_index)) : TagKind::strings;
    }

    uint32_t songInfoMask()
    {
        if (stream.file != nullptr) return tags_after ? songInfoMaskOf(format) : kSndfileSongInfoMask;
        return type_index >= 0 ? songInfoMaskOf(typeFormat(type_index)) : kSndfileSongInfoMask;
    }

    // The tags of the file the sound came from that no field holds: the
    // file written carries those its format can store. Read when given, so
    // that a save over that file reads it before it is replaced.
    int setTagSource(const char *file_name)
    {
        extras = readExtraTags(file_name);
        return 1;
    }

    const char *unstoredTags()
    {
        extra_names = unstoredTagNames(extras, tagKind());
        return extra_names.c_str();
    }

    // The tags written into the finished file by TagLib; 1, or 0 with the
    // cause kept.
    bool writeTagsAfter()
    {
        const TagLib::PropertyMap tags = tagProperties(&song, extras, tagKindOf(format));
        std::string cause;
        const int major = format & SF_FORMAT_TYPEMASK;
        int done = 1;
        if (isMp3(format))
            done = writeMp3Tags(fd, tags, &cause);
        else if (major == SF_FORMAT_AIFF)
            done = writeAiffTags(fd, tags, &cause);
        else if (!tags.isEmpty())
            done = writeXiphTags(fd, format, tags, position / channels, &cause);
        if (done != 1) setPluginError(&error, "%s", cause.c_str());
        return done == 1;
    }

    int open(const char *file_name, const char *mode)
    {
        if (stream.file != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'w') return 0;
        const int index = type_index >= 0 ? type_index : typeIndexBySuffix(writable_types, file_name);
        if (index < 0) return AX_PLUGIN_ERROR_FILE_TYPE;
        SF_INFO info = {};
        info.format = writeFormatFor(*writable_types.rows[index], code, channels, rate);
        info.channels = channels;
        info.samplerate = rate;
        if (info.format == 0) return AX_PLUGIN_ERROR_SAMP_BIT;
        if (isRefusedFormat(info.format)) {
            setPluginError(
                &error,
                "Ogg Opus files are not written: the Opus encoder of %s ends a file with a burst of "
                "noise",
                sf_version_string());
            return 0;
        }

        fd = createPendingDescriptor(&file, file_name);
        if (fd < 0) {
            setPluginErrno(&error, pendingFileError(&file));
            return 0;
        }
        SNDFILE *sound = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
        if (sound == nullptr) {
            setPluginError(&error, "%s", sf_strerror(nullptr));
            dropOpenFile();
            return 0;
        }
        sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        setEncoderQuality(sound, info.format);
        // TagLib rewrites the finished file, which a pipe or device cannot
        // take: there the library writes its own strings. AIFF keeps its
        // text chunks (ASCII) beside the ID3 chunk.
        format = info.format;
        tags_after = tagKindOf(format) != TagKind::strings && isRegularFile(fd);
        if (!tags_after || (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF)
            writeSongTags(sound, format, &song);
        type_index = index;
        failed = false;
        position = 0;
        resetFrameStream(&stream, sound, code, channels);
        stream.feed = integerFeedFor(info.format);
        return 1;
    }

    int close()
    {
        if (stream.file == nullptr) return 0;
        sf_write_sync(stream.file);
        bool lost = failed || sf_error(stream.file) != SF_ERR_NO_ERROR;
        if (!failed && lost) setPluginError(&error, "%s", sf_strerror(stream.file));
        if (sf_close(stream.file) != 0) lost = true;
        stream.file = nullptr;
        if (!lost && tags_after && !writeTagsAfter()) lost = true;
        fd = -1;
        file.failed = lost;
        if (commitPendingFile(&file) == 1) return 1;
        if (!lost) setPluginErrno(&error, pendingFileError(&file));
        return 0;
    }

    int32_t write(void *data, int32_t length)
    {
        if (stream.file == nullptr || data == nullptr || length < 0) return -1;
        const int32_t n = writeStreamSamples(&stream, data, length);
        if (n != length) {
            failed = true;
            // Our descriptor's failure, else the library's own.
            if (pendingFileError(&file) != 0)
                setPluginErrno(&error, pendingFileError(&file));
            else
                setPluginError(&error, "%s", sf_strerror(stream.file));
            return -1;
        }
        position += n;
        return n;
    }

    int flush()
    {
        if (stream.file == nullptr) return 0;
        sf_write_sync(stream.file);
        return 1;
    }

    int setTotalLength(int64_t length) { return 1; }
};

int isSupported(const char *file_name) { return typeIndexBySuffix(writable_types, file_name) >= 0 ? 1 : 0; }

SndfileWriter *writerOf(void *instance) { return static_cast<SndfileWriter *>(instance); }

// "tag_source" (const char *, a file name): the file whose tags beyond the
// song information the file written carries, given any time before the
// close.
int setOtherInfo(void *instance, const char *key, void *value)
{
    if (key == nullptr || value == nullptr || strcmp(key, "tag_source") != 0) return 0;
    return writerOf(instance)->setTagSource(static_cast<const char *>(value));
}

// The fields that the chosen type stores, and the tags of the tag source
// that it cannot (const char **, a key a line, valid until the next call),
// besides the skeleton's answers.
int getOtherInfo(void *instance, const char *key, void *value)
{
    if (key != nullptr && value != nullptr) {
        if (strcmp(key, "song_info_mask") == 0) {
            *static_cast<uint32_t *>(value) = writerOf(instance)->songInfoMask();
            return 1;
        }
        if (strcmp(key, "unstored_tags") == 0) {
            *static_cast<const char **>(value) = writerOf(instance)->unstoredTags();
            return 1;
        }
    }
    return io_skeleton::getOtherInfo<SndfileWriter>(instance, key, value);
}

AxIoPluginRec makeRecord()
{
    buildWritableTypes(&writable_types);
    AxIoPluginRec rec = outputPluginRecord<SndfileWriter>({
        .id = "sndfile",
        .priority = 1,
        .description = "libsndfile writer",
        .information = "output_sndfile 1.0\nSound files through libsndfile.",
        .file_types = writable_types.types,
        .file_descs = writable_types.descriptions,
        .file_filters = writable_types.filters,
        .is_supported = isSupported,
        .song_info_mask = kSndfileSongInfoMask,
    });
    rec.set_other_info = setOtherInfo;
    rec.get_other_info = getOtherInfo;
    return rec;
}

AxIoPluginRec output_sndfile_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(output_sndfile_rec)
