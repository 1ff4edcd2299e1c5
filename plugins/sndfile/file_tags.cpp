#include "plugins/sndfile/file_tags.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <taglib/aifffile.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "plugins/sndfile/sndfile_tags.h"

namespace {

// A text field and its keys: the one written into Vorbis comments, the one
// written into an ID3v2 tag (TagLib's name of its frame), and others that
// writers use for it, all read.
struct KeyedField {
    uint32_t mask;
    const char *xiph;
    const char *id3;
    const char *aliases[2];
};

const KeyedField kKeyedFields[] = {
    {AX_SONG_TITLE_MASK, "TITLE", "TITLE", {}},
    {AX_SONG_ARTIST_MASK, "ARTIST", "ARTIST", {}},
    {AX_SONG_ALBUM_MASK, "ALBUM", "ALBUM", {}},
    {AX_SONG_ALBUM_ARTIST_MASK, "ALBUMARTIST", "ALBUMARTIST", {"ALBUM ARTIST", "ALBUM_ARTIST"}},
    {AX_SONG_GENRE_MASK, "GENRE", "GENRE", {}},
    {AX_SONG_RELEASE_MASK, "DATE", "DATE", {}},
    {AX_SONG_COPYRIGHT_MASK, "COPYRIGHT", "COPYRIGHT", {}},
    {AX_SONG_COMMENT_MASK, "COMMENT", "COMMENT", {"DESCRIPTION"}},
    {AX_SONG_COMPOSER_MASK, "COMPOSER", "COMPOSER", {}},
    {AX_SONG_LYRICIST_MASK, "LYRICIST", "LYRICIST", {}},
    // ID3v2.4 names the producer in its list of people involved (TIPL).
    {AX_SONG_PRODUCER_MASK, "PRODUCER", "PRODUCER", {}},
    {AX_SONG_ISRC_MASK, "ISRC", "ISRC", {}},
    // The person who encoded the file: ID3's TENC.
    {AX_SONG_ENGINEER_MASK, "ENCODEDBY", "ENCODEDBY", {"ENCODED_BY", "ENCODED-BY"}},
    // The encoding software: ID3's TSSE.
    {AX_SONG_SOFTWARE_MASK, "ENCODER", "ENCODING", {}},
    {AX_SONG_TEMPO_MASK, "BPM", "BPM", {}},
};

// A number with its total: ID3 writes "n/total" in one frame, Vorbis
// comments a key each, though some writers put "n/total" under the first.
struct NumberedField {
    uint32_t mask;
    uint32_t total_mask;
    const char *key;
    const char *totals[2];
};

const NumberedField kNumberedFields[] = {
    {AX_SONG_TRACK_MASK, AX_SONG_TRACK_TOTAL_MASK, "TRACKNUMBER", {"TRACKTOTAL", "TOTALTRACKS"}},
    {AX_SONG_DISC_MASK, AX_SONG_DISC_TOTAL_MASK, "DISCNUMBER", {"DISCTOTAL", "TOTALDISCS"}},
};

// Keys that say something of the file as it was, not of the song: a length
// that an edit makes wrong.
const char *const kDroppedKeys[] = {"LENGTH"};

uint32_t storedMask()
{
    uint32_t mask = 0;
    for (const KeyedField &field : kKeyedFields) mask |= field.mask;
    for (const NumberedField &field : kNumberedFields) mask |= field.mask | field.total_mask;
    return mask;
}

bool isMappedKey(const TagLib::String &key)
{
    auto is = [&key](const char *name) { return name != nullptr && key == name; };
    for (const KeyedField &field : kKeyedFields) {
        if (is(field.xiph) || is(field.id3) || is(field.aliases[0]) || is(field.aliases[1])) return true;
    }
    for (const NumberedField &field : kNumberedFields) {
        if (is(field.key) || is(field.totals[0]) || is(field.totals[1])) return true;
    }
    for (const char *key_name : kDroppedKeys) {
        if (is(key_name)) return true;
    }
    return false;
}

// The values of the first of the keys that the map has, joined as one
// text (several artists become "A; B"); "" when none has any.
std::string firstValue(const TagLib::PropertyMap &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (key == nullptr) continue;
        const auto found = map.find(key);
        if (found == map.end() || found->second.isEmpty()) continue;
        const std::string text = found->second.toString("; ").to8Bit(true);
        if (!text.empty()) return text;
    }
    return std::string();
}

void setSongProperties(const TagLib::PropertyMap &map, AxSongInfo *info, uint32_t *cut_mask)
{
    for (const KeyedField &field : kKeyedFields) {
        const std::string text = firstValue(map, {field.xiph, field.id3, field.aliases[0], field.aliases[1]});
        setSongField(info, field.mask, text.c_str(), cut_mask);
    }
    for (const NumberedField &field : kNumberedFields) {
        const std::string number = firstValue(map, {field.key});
        setSongField(info, field.mask, number.c_str(), nullptr);
        std::string total = firstValue(map, {field.totals[0], field.totals[1]});
        const size_t slash = number.find('/');
        if (total.empty() && slash != std::string::npos) total = number.substr(slash + 1);
        setSongField(info, field.total_mask, total.c_str(), nullptr);
    }
}

// The tags of a file of the libsndfile format; found tells whether the
// format keeps them where TagLib reads them and the file has them.
TagLib::PropertyMap fileProperties(const char *file_name, int format, bool *found)
{
    *found = false;
    const int major = format & SF_FORMAT_TYPEMASK;
    const int minor = format & SF_FORMAT_SUBMASK;
    if (major == SF_FORMAT_FLAC) {
        TagLib::FLAC::File file(file_name, false);
        *found = file.isValid() && file.hasXiphComment();
        return *found ? file.xiphComment()->properties() : TagLib::PropertyMap();
    }
    if (major == SF_FORMAT_OGG && minor == SF_FORMAT_VORBIS) {
        TagLib::Ogg::Vorbis::File file(file_name, false);
        *found = file.isValid() && file.tag() != nullptr;
        return *found ? file.tag()->properties() : TagLib::PropertyMap();
    }
    if (major == SF_FORMAT_OGG && minor == SF_FORMAT_OPUS) {
        TagLib::Ogg::Opus::File file(file_name, false);
        *found = file.isValid() && file.tag() != nullptr;
        return *found ? file.tag()->properties() : TagLib::PropertyMap();
    }
    if (major == SF_FORMAT_MPEG) {
        TagLib::MPEG::File file(file_name, false);
        *found = file.isValid() && file.hasID3v2Tag();
        return *found ? file.ID3v2Tag()->properties() : TagLib::PropertyMap();
    }
    if (major == SF_FORMAT_AIFF) {
        TagLib::RIFF::AIFF::File file(file_name, false);
        *found = file.isValid() && file.hasID3v2Tag();
        return *found ? file.tag()->properties() : TagLib::PropertyMap();
    }
    return TagLib::PropertyMap();
}

// The libsndfile format of a file; 0 when the library does not read it,
// or it is no regular file (a pipe's data belong to its reader).
int formatOfFile(const char *file_name)
{
    struct stat status;
    if (file_name == nullptr || stat(file_name, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    SF_INFO info = {};
    SNDFILE *file = sf_open(file_name, SFM_READ, &info);
    if (file == nullptr) return 0;
    sf_close(file);
    return info.format;
}

// Whether the file at fd reads through whole: the points a decoder gets
// from it without an error are the frames written.
bool readsThroughWhole(int fd, int64_t frames)
{
    const int own = dup(fd);
    if (own < 0 || lseek(own, 0, SEEK_SET) != 0) {
        if (own >= 0) close(own);
        return false;
    }
    SF_INFO info = {};
    SNDFILE *file = sf_open_fd(own, SFM_READ, &info, SF_TRUE);
    if (file == nullptr) return false;
    constexpr sf_count_t kStep = 8192;
    std::vector<float> block(static_cast<size_t>(kStep) * static_cast<size_t>(info.channels));
    int64_t counted = 0;
    sf_count_t got;
    while ((got = sf_readf_float(file, block.data(), kStep)) > 0) counted += got;
    const bool whole = sf_error(file) == SF_ERR_NO_ERROR && counted == frames;
    sf_close(file);
    return whole;
}

} // namespace

TagKind tagKindOf(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const int minor = format & SF_FORMAT_SUBMASK;
    if (major == SF_FORMAT_FLAC ||
        (major == SF_FORMAT_OGG && (minor == SF_FORMAT_VORBIS || minor == SF_FORMAT_OPUS)))
        return TagKind::xiph;
    if (major == SF_FORMAT_MPEG || major == SF_FORMAT_AIFF) return TagKind::id3;
    return TagKind::strings;
}

uint32_t songInfoMaskOf(int format)
{
    static const uint32_t stored = storedMask();
    return tagKindOf(format) == TagKind::strings ? kSndfileSongInfoMask : stored;
}

int readFileTags(const char *file_name, int format, AxSongInfo *info, uint32_t *cut_mask)
{
    if (tagKindOf(format) == TagKind::strings) return 0;
    bool found = false;
    const TagLib::PropertyMap map = fileProperties(file_name, format, &found);
    if (!found) return 0;
    setSongProperties(map, info, cut_mask);
    return 1;
}

TagLib::PropertyMap readExtraTags(const char *file_name)
{
    TagLib::PropertyMap extras;
    const int format = formatOfFile(file_name);
    if (tagKindOf(format) == TagKind::strings) return extras;
    bool found = false;
    const TagLib::PropertyMap map = fileProperties(file_name, format, &found);
    for (const auto &[key, values] : map) {
        if (!isMappedKey(key) && !values.isEmpty()) extras.insert(key, values);
    }
    return extras;
}

TagLib::PropertyMap tagProperties(const AxSongInfo *info, const TagLib::PropertyMap &extras, TagKind kind)
{
    TagLib::PropertyMap map;
    if (kind == TagKind::strings) return map;
    for (const auto &[key, values] : extras) {
        if (kind == TagKind::id3 || TagLib::Ogg::XiphComment::checkKey(key)) map.insert(key, values);
    }
    auto put = [&map](const char *key, const std::string &text) {
        if (!text.empty()) map.replace(key, TagLib::StringList(TagLib::String(text, TagLib::String::UTF8)));
    };
    for (const KeyedField &field : kKeyedFields)
        put(kind == TagKind::xiph ? field.xiph : field.id3, songFieldText(info, field.mask, true));
    for (const NumberedField &field : kNumberedFields) {
        const std::string number = songFieldText(info, field.mask, true);
        const std::string total = songFieldText(info, field.total_mask, true);
        if (kind == TagKind::xiph) {
            put(field.key, number);
            put(field.totals[0], total);
        } else if (!number.empty()) {
            put(field.key, total.empty() ? number : number + "/" + total);
        }
    }
    return map;
}

std::string unstoredTagNames(const TagLib::PropertyMap &extras, TagKind kind)
{
    std::string names;
    for (const auto &[key, values] : extras) {
        const bool stored =
            kind == TagKind::id3 || (kind == TagKind::xiph && TagLib::Ogg::XiphComment::checkKey(key));
        if (stored) continue;
        if (!names.empty()) names += '\n';
        names += key.to8Bit(true);
    }
    return names;
}

void setId3Properties(TagLib::ID3v2::Tag *tag, const TagLib::PropertyMap &tags)
{
    tag->setProperties(tags);
    // The library makes its frames UTF-8; Latin-1 where the text fits it
    // is what older readers take, and saving makes the others UTF-8.
    for (TagLib::ID3v2::Frame *frame : tag->frameList()) {
        if (auto *text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frame)) {
            text->setTextEncoding(TagLib::String::Latin1);
        } else if (auto *comment = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame)) {
            comment->setTextEncoding(TagLib::String::Latin1);
            comment->setLanguage("eng");
        }
    }
}

int writeXiphTags(int fd, int format, const TagLib::PropertyMap &tags, int64_t frames, std::string *cause)
{
    // The stream closes what it is given; the caller's descriptor stays.
    const int own = dup(fd);
    if (own < 0 || lseek(own, 0, SEEK_SET) != 0) {
        if (own >= 0) close(own);
        *cause = strerror(errno);
        return 0;
    }
    bool saved = false;
    bool valid = false;
    {
        TagLib::FileStream stream(own, false);
        if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
            TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
            valid = file.isOpen() && file.isValid();
            if (valid) {
                file.xiphComment(true)->setProperties(tags);
                saved = file.save();
            }
        } else {
            TagLib::Ogg::Vorbis::File file(&stream, false);
            valid = file.isOpen() && file.isValid();
            if (valid) {
                file.tag()->setProperties(tags);
                saved = file.save();
            }
        }
    }
    if (!valid) {
        *cause = "the sound data just written cannot be read back to tag them";
        return 0;
    }
    if (!saved) {
        *cause = "the song information could not be written into the file";
        return 0;
    }
    // The library does not report every failed write: the file must still
    // read through to its last point.
    if (!readsThroughWhole(fd, frames)) {
        *cause = "the file was not whole after its song information was written";
        return 0;
    }
    return 1;
}
