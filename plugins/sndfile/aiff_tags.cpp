#include "plugins/sndfile/aiff_tags.h"

#include <sys/stat.h>
#include <taglib/aifffile.h>
#include <taglib/tfilestream.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plugins/sndfile/file_tags.h"

namespace {

// Whether the FORM chunk's size covers the file exactly: a failed write
// inside the library leaves it otherwise.
bool isWholeForm(int fd)
{
    struct stat status;
    unsigned char header[8];
    if (fstat(fd, &status) != 0 || pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return false;
    const off_t form = static_cast<off_t>(header[4]) << 24 | header[5] << 16 | header[6] << 8 | header[7];
    return memcmp(header, "FORM", 4) == 0 && form + 8 == status.st_size;
}

} // namespace

int writeAiffTags(int fd, const TagLib::PropertyMap &tags, std::string *cause)
{
    if (tags.isEmpty()) return 1;
    // The stream closes what it is given; the caller's descriptor stays.
    // The library walks the chunks from where the stream stands.
    const int own = dup(fd);
    if (own < 0 || lseek(own, 0, SEEK_SET) != 0) {
        if (own >= 0) close(own);
        *cause = strerror(errno);
        return 0;
    }
    {
        TagLib::FileStream stream(own, false);
        TagLib::RIFF::AIFF::File file(&stream, false);
        if (!file.isOpen() || !file.isValid()) {
            *cause = "the AIFF data just written cannot be read back to tag it";
            return 0;
        }
        setId3Properties(file.tag(), tags);
        // Version 4 stores UTF-8 as it is (see writeMp3Tags).
        if (!file.save(TagLib::ID3v2::v4)) {
            *cause = "the song information could not be written into the AIFF file";
            return 0;
        }
    }
    if (!isWholeForm(fd)) {
        *cause = "the AIFF file was not whole after its song information was written";
        return 0;
    }
    return 1;
}
