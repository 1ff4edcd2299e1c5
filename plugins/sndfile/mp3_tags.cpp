#include "plugins/sndfile/mp3_tags.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plugins/sndfile/sndfile_tags.h"

namespace {

// The frames that libsndfile reads each string kind from.
const char *frameIdOf(int kind)
{
    switch (kind) {
    case SF_STR_TITLE: return "TIT2";
    case SF_STR_ARTIST: return "TPE1";
    case SF_STR_ALBUM: return "TALB";
    case SF_STR_GENRE: return "TCON";
    case SF_STR_DATE: return "TDRC";
    case SF_STR_COPYRIGHT: return "TCOP";
    case SF_STR_SOFTWARE: return "TENC";
    case SF_STR_TRACKNUMBER: return "TRCK";
    default: return nullptr; // comments have a frame of their own
    }
}

int addFrame(int kind, const std::string &text, void *data)
{
    auto *tag = static_cast<TagLib::ID3v2::Tag *>(data);
    const TagLib::String value(text, TagLib::String::UTF8);
    if (kind == SF_STR_COMMENT) {
        auto *frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
        frame->setLanguage("eng");
        frame->setText(value);
        tag->addFrame(frame);
        return 1;
    }
    const char *id = frameIdOf(kind);
    if (id == nullptr) return 1;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), TagLib::String::Latin1);
    frame->setText(value);
    tag->addFrame(frame);
    return 1;
}

off_t sizeOf(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 ? status.st_size : -1;
}

bool hasTags(const AxSongInfo *info)
{
    bool any = false;
    forEachSongTag(
        info, true,
        [](int, const std::string &, void *data) {
            *static_cast<bool *>(data) = true;
            return 0;
        },
        &any);
    return any;
}

} // namespace

int writeMp3Tags(int fd, const AxSongInfo *info, std::string *cause)
{
    if (!hasTags(info)) return 1;
    const off_t before = sizeOf(fd);
    // The stream closes what it is given; the caller's descriptor stays.
    const int own = dup(fd);
    if (before < 0 || own < 0) {
        *cause = strerror(errno);
        return 0;
    }
    off_t expected = before;
    {
        TagLib::FileStream stream(own, false);
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isOpen() || !file.isValid()) {
            *cause = "the MP3 data just written cannot be read back to tag it";
            return 0;
        }
        if (file.hasID3v2Tag()) expected -= file.ID3v2Tag()->header()->completeTagSize();
        if (file.hasID3v1Tag()) expected -= 128;
        TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
        forEachSongTag(info, true, addFrame, tag);
        // Frames keep Latin-1 where the text fits it and become UTF-8 where
        // it does not. Version 3 would take UTF-16, whose pairs for the
        // characters beyond 16 bits (emoji) some readers break.
        if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                       TagLib::File::DoNotDuplicate)) {
            *cause = "the song information could not be written into the MP3 file";
            return 0;
        }
        expected += file.ID3v2Tag()->header()->completeTagSize();
    }
    // The library does not report a failed write: the file must have grown
    // by the new tag exactly, or the sound data after it is not whole.
    if (sizeOf(fd) != expected) {
        *cause = "the MP3 file was not whole after its song information was written";
        return 0;
    }
    return 1;
}
