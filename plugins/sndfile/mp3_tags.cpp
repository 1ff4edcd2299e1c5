#include "plugins/sndfile/mp3_tags.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plugins/sndfile/file_tags.h"

namespace {

off_t sizeOf(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 ? status.st_size : -1;
}

} // namespace

int writeMp3Tags(int fd, const TagLib::PropertyMap &tags, std::string *cause)
{
    if (tags.isEmpty()) return 1;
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
        setId3Properties(file.ID3v2Tag(true), tags);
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
