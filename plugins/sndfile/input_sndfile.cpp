// "input_sndfile": reads the sound files that libsndfile opens (AIFF, AU,
// FLAC, Ogg Vorbis and Opus, CAF, W64, RF64, MP3 where the library has it,
// and more), with their tags as song information. It claims every file
// the library can open; our own WAV reader comes first by priority.

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/common/io_plugin_skeleton.h"
#include "plugins/sndfile/caf_tags.h"
#include "plugins/sndfile/file_tags.h"
#include "plugins/sndfile/sndfile_formats.h"
#include "plugins/sndfile/sndfile_frames.h"
#include "plugins/sndfile/sndfile_headers.h"
#include "plugins/sndfile/sndfile_tags.h"

namespace {

// Filled once when the library is loaded, read-only afterwards.
SndfileTypeLists readable_types;

// Samples decoded in one step while counting a file of unknown length.
constexpr sf_count_t kCountStepSamples = 65536;

// A length of 0 or the largest count stands for "unknown" (a stream, or a
// FLAC header that leaves it out), unless the file holds nothing at all.
int64_t knownFrames(const SF_INFO &info)
{
    if (info.frames < 0 || info.frames == SF_COUNT_MAX) return -1;
    if (info.frames == 0 && info.seekable) return -1;
    return info.frames;
}

// The rate as the header states it, whole hertz as the library gives them;
// what is no rate at all (0, below 1 Hz, infinite, NaN) is handed on as it
// stands, for the host to refuse by name.
double statedRate(const SoundHeaderFacts &facts, const SF_INFO &info)
{
    if (!facts.has_rate) return info.samplerate;
    return std::isfinite(facts.rate) && facts.rate >= 1.0 ? std::floor(facts.rate) : facts.rate;
}

// True, with the cause kept, when the header places the sound data where
// the file holds none: the library reads that as a file without samples.
bool refuseMissingData(const SoundHeaderFacts &facts, const SF_INFO &info, PluginError *error)
{
    if (facts.data_start > facts.file_size) {
        setPluginError(error, "the sound data begin at byte %lld, past the end of the file (%lld bytes)",
                       static_cast<long long>(facts.data_start), static_cast<long long>(facts.file_size));
        return true;
    }
    if (info.frames == 0 && facts.states_data) {
        setPluginError(error, "the file ends before the sound data its header states: cut short");
        return true;
    }
    return false;
}

void closeView(PlainTagView *view)
{
    if (view->fd >= 0) close(view->fd);
    view->fd = -1;
}

// Opens through libsndfile, or through the view for an extensible W64
// header that the library misreads (its file stays open until closeView);
// the facts come from the file itself. NULL, with the cause kept in error, when it fails.
SNDFILE *openSoundFile(const char *file_name, SF_INFO *info, SoundHeaderFacts *facts, PlainTagView *view,
                       PluginError *error)
{
    const int fd = open(file_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        setPluginErrno(error, errno);
        return nullptr;
    }
    *facts = readSoundHeaderFacts(fd);
    SNDFILE *file;
    if (facts->plain_tag_at < 0) {
        close(fd);
        file = sf_open(file_name, SFM_READ, info);
    } else {
        file = openWithPlainTag(fd, *facts, view, info);
        if (file == nullptr) closeView(view);
    }
    if (file == nullptr) setPluginError(error, "%s", sf_strerror(nullptr));
    return file;
}

struct SndfileReader {
    SF_INFO info = {};
    FrameStream stream;
    PlainTagView view; // view.fd is open while an extensible W64 file is read through it
    int type_index = 0;
    int code = 16;
    double rate = 0.0;
    int64_t position = 0;       // samples over all channels
    int64_t frames = -1;        // points in the file; -1 while unknown
    int64_t stated_frames = -1; // what the header states, when the file holds fewer
    AxSongInfo tags = {};       // read at the open
    uint32_t tags_cut = 0;
    TagLib::PropertyMap extras; // of the tag source: the tags no field holds
    std::string extra_names;    // handed out as "unstored_tags"
    bool damaged = false;       // a read found the data damaged: no more reads
    PluginError error;

    ~SndfileReader() { close(); }

    // The file gives the format: what the caller asks before the open is
    // taken and left unused.
    int setFileType(int index) { return index >= 0 && index < readable_types.count ? 1 : 0; }
    int setSampBit(int value) { return isSampleCode(value) ? 1 : 0; }
    int setNumChannel(int count) { return count > 0 ? 1 : 0; }
    int setSampRate(double rate) { return rate > 0.0 ? 1 : 0; }

    int getFileType() { return type_index; }

    int getSampBit(int *out)
    {
        if (stream.file == nullptr) return 0;
        *out = code;
        return 1;
    }

    int getNumChannel(int *count)
    {
        if (stream.file == nullptr) return 0;
        *count = info.channels;
        return 1;
    }

    int getSampRate(double *out)
    {
        if (stream.file == nullptr) return 0;
        *out = rate;
        return 1;
    }

    int getSongInfo(AxSongInfo *song)
    {
        if (stream.file == nullptr) return 0;
        *song = tags;
        return 1;
    }

    uint32_t songInfoCutMask() { return stream.file != nullptr ? tags_cut : 0; }

    // The fields that the open file's format stores.
    uint32_t songInfoMask() { return stream.file != nullptr ? songInfoMaskOf(info.format) : 0; }

    // The tags of a sound file that no field holds, for a writer to be told
    // which of them a save would leave out: a reader keeps none of them.
    int setTagSource(const char *file_name)
    {
        extras = readExtraTags(file_name);
        return 1;
    }

    const char *unstoredTags()
    {
        extra_names = unstoredTagNames(extras, TagKind::strings);
        return extra_names.c_str();
    }

    // Vorbis comments and ID3v2 tags through TagLib, the library's own
    // strings for the other formats (and where TagLib finds none); an AIFF
    // file's ID3 chunk over its text chunks (only the chunk holds text
    // beyond ASCII) and a CAF file's track number under the keys the
    // library does not read.
    void readTags(const char *file_name, SNDFILE *file)
    {
        tags = AxSongInfo{};
        tags_cut = 0;
        const int major = info.format & SF_FORMAT_TYPEMASK;
        if (major == SF_FORMAT_AIFF || readFileTags(file_name, info.format, &tags, &tags_cut) == 0)
            readSongTags(file, &tags, &tags_cut);
        if (major == SF_FORMAT_AIFF) readFileTags(file_name, info.format, &tags, &tags_cut);
        if (major == SF_FORMAT_CAF) readCafTrack(file_name, &tags);
    }

    // Decodes the whole file once to learn its length, then goes back to
    // the start; false (with the cause kept) when the data are damaged.
    bool countFrames(SNDFILE *file)
    {
        if (!info.seekable) return true;
        const sf_count_t step = std::max<sf_count_t>(1, kCountStepSamples / info.channels);
        std::vector<float> block(static_cast<size_t>(step) * static_cast<size_t>(info.channels));
        int64_t counted = 0;
        sf_count_t got;
        while ((got = sf_readf_float(file, block.data(), step)) > 0) counted += got;
        if (sf_error(file) != SF_ERR_NO_ERROR) {
            setPluginError(&error, "damaged data: %s", sf_strerror(file));
            return false;
        }
        if (sf_seek(file, 0, SEEK_SET) < 0) {
            setPluginError(&error, "the file cannot be read again from its start");
            return false;
        }
        frames = counted;
        return true;
    }

    int open(const char *file_name, const char *mode)
    {
        if (stream.file != nullptr || file_name == nullptr || mode == nullptr || mode[0] != 'r') return 0;
        info = SF_INFO{};
        SoundHeaderFacts facts;
        SNDFILE *file = openSoundFile(file_name, &info, &facts, &view, &error);
        if (file == nullptr) return 0;
        frames = knownFrames(info);
        if (refuseMissingData(facts, info, &error) || (frames < 0 && !countFrames(file))) {
            sf_close(file);
            closeView(&view);
            return 0;
        }
        rate = statedRate(facts, info);
        readTags(file_name, file);
        stated_frames = frames >= 0 && facts.stated_frames > frames ? facts.stated_frames : -1;
        damaged = false;
        code = sampleCodeOfFormat(info.format);
        type_index = readableTypeIndex(readable_types, info.format);
        position = 0;
        resetFrameStream(&stream, file, code, info.channels);
        return 1;
    }

    int close()
    {
        if (stream.file == nullptr) return 0;
        const int rc = sf_close(stream.file) == 0 ? 1 : 0;
        stream.file = nullptr;
        closeView(&view);
        return rc;
    }

    int32_t read(void *data, int32_t length)
    {
        if (stream.file == nullptr || data == nullptr || length < 0 || damaged) return -1;
        const int32_t n = readStreamSamples(&stream, data, length);
        if (n > 0) position += n;
        // A decoder stops short at damage as it does at the end: the error
        // state and the stated length tell them apart.
        if (n < length && sf_error(stream.file) != SF_ERR_NO_ERROR) {
            setPluginError(&error, "damaged data: %s", sf_strerror(stream.file));
            damaged = true;
        } else if (n < length && frames >= 0 && position < frames * info.channels) {
            setPluginError(&error, "the data end before the length the file states: cut short or damaged");
            damaged = true;
        }
        if (damaged && n <= 0) return -1;
        return n;
    }

    int seek(int64_t point)
    {
        if (stream.file == nullptr || point < 0) return 0;
        if (sf_seek(stream.file, point, SEEK_SET) < 0) return 0;
        resetFrameStream(&stream, stream.file, code, info.channels);
        position = point * info.channels;
        return 1;
    }

    int64_t totalLength()
    {
        if (stream.file == nullptr || frames < 0) return -1;
        return frames * info.channels;
    }

    // The library reads the points that a file cut short holds, and says
    // nothing of the length its header states.
    int64_t statedLength()
    {
        if (stream.file == nullptr || stated_frames < 0) return -1;
        return stated_frames * info.channels;
    }
};

// Only regular files are probed: opening a pipe or "-" (the standard
// input to libsndfile) would take data that the real reader needs.
int isSupported(const char *file_name)
{
    struct stat status;
    if (file_name == nullptr || stat(file_name, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    SF_INFO info = {};
    SoundHeaderFacts facts;
    PlainTagView view;
    PluginError ignored;
    SNDFILE *file = openSoundFile(file_name, &info, &facts, &view, &ignored);
    if (file == nullptr) return 0;
    sf_close(file);
    closeView(&view);
    return 1;
}

SndfileReader *readerOf(void *instance) { return static_cast<SndfileReader *>(instance); }

// "tag_source" (const char *, a file name): the file whose tags beyond the
// song information "unstored_tags" names.
int setOtherInfo(void *instance, const char *key, void *value)
{
    if (key == nullptr || value == nullptr || strcmp(key, "tag_source") != 0) return 0;
    return readerOf(instance)->setTagSource(static_cast<const char *>(value));
}

// The fields of the open file's format, and the tags of the tag source
// that no field holds (const char **, a key a line, valid until the next
// call), besides the skeleton's answers.
int getOtherInfo(void *instance, const char *key, void *value)
{
    if (key != nullptr && value != nullptr) {
        SndfileReader *reader = readerOf(instance);
        if (strcmp(key, "song_info_mask") == 0 && reader->songInfoMask() != 0) {
            *static_cast<uint32_t *>(value) = reader->songInfoMask();
            return 1;
        }
        if (strcmp(key, "unstored_tags") == 0) {
            *static_cast<const char **>(value) = reader->unstoredTags();
            return 1;
        }
    }
    return io_skeleton::getOtherInfo<SndfileReader>(instance, key, value);
}

AxIoPluginRec makeRecord()
{
    buildReadableTypes(&readable_types);
    AxIoPluginRec rec = inputPluginRecord<SndfileReader>({
        .id = "sndfile",
        .priority = 1,
        .description = "libsndfile reader",
        .information = "input_sndfile 1.0\nSound files through libsndfile.",
        .file_types = readable_types.types,
        .file_descs = readable_types.descriptions,
        .file_filters = readable_types.filters,
        .is_supported = isSupported,
        .song_info_mask = kSndfileSongInfoMask,
    });
    rec.set_other_info = setOtherInfo;
    rec.get_other_info = getOtherInfo;
    return rec;
}

AxIoPluginRec input_sndfile_rec = makeRecord();

} // namespace

AX_DEFINE_IO_PLUGIN_ENTRY_POINTS(input_sndfile_rec)
