#include "plugins/sndfile/sndfile_tags.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct TagField {
    int tag;
    uint32_t mask;
    size_t offset;
    size_t size;
};

const TagField kTextTags[] = {
    {SF_STR_TITLE, AX_SONG_TITLE_MASK, offsetof(AxSongInfo, title), sizeof(AxSongInfo::title)},
    {SF_STR_ARTIST, AX_SONG_ARTIST_MASK, offsetof(AxSongInfo, artist), sizeof(AxSongInfo::artist)},
    {SF_STR_ALBUM, AX_SONG_ALBUM_MASK, offsetof(AxSongInfo, album), sizeof(AxSongInfo::album)},
    {SF_STR_GENRE, AX_SONG_GENRE_MASK, offsetof(AxSongInfo, genre), sizeof(AxSongInfo::genre)},
    {SF_STR_DATE, AX_SONG_RELEASE_MASK, offsetof(AxSongInfo, release), sizeof(AxSongInfo::release)},
    {SF_STR_COPYRIGHT, AX_SONG_COPYRIGHT_MASK, offsetof(AxSongInfo, copyright),
     sizeof(AxSongInfo::copyright)},
    {SF_STR_SOFTWARE, AX_SONG_SOFTWARE_MASK, offsetof(AxSongInfo, software), sizeof(AxSongInfo::software)},
    {SF_STR_COMMENT, AX_SONG_COMMENT_MASK, offsetof(AxSongInfo, comment), sizeof(AxSongInfo::comment)},
};

char *fieldOf(AxSongInfo *info, const TagField &field)
{
    return reinterpret_cast<char *>(info) + field.offset;
}

const char *fieldOf(const AxSongInfo *info, const TagField &field)
{
    return reinterpret_cast<const char *>(info) + field.offset;
}

} // namespace

const uint32_t kSndfileSongInfoMask = AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_ALBUM_MASK |
                                      AX_SONG_GENRE_MASK | AX_SONG_RELEASE_MASK | AX_SONG_COPYRIGHT_MASK |
                                      AX_SONG_SOFTWARE_MASK | AX_SONG_COMMENT_MASK | AX_SONG_TRACK_MASK;

int readSongTags(SNDFILE *file, AxSongInfo *info)
{
    for (const TagField &field : kTextTags) {
        const char *text = sf_get_string(file, field.tag);
        if (text == nullptr || text[0] == '\0') continue;
        snprintf(fieldOf(info, field), field.size, "%s", text);
        info->info_mask |= field.mask;
    }
    const char *track = sf_get_string(file, SF_STR_TRACKNUMBER);
    if (track != nullptr && track[0] != '\0') {
        info->track = static_cast<int32_t>(strtol(track, nullptr, 10));
        info->info_mask |= AX_SONG_TRACK_MASK;
    }
    return 1;
}

int writeSongTags(SNDFILE *file, const AxSongInfo *info)
{
    for (const TagField &field : kTextTags) {
        const char *text = fieldOf(info, field);
        if ((info->info_mask & field.mask) == 0 || memchr(text, '\0', field.size) == nullptr ||
            text[0] == '\0') {
            continue;
        }
        sf_set_string(file, field.tag, text);
    }
    if ((info->info_mask & AX_SONG_TRACK_MASK) != 0 && info->track > 0) {
        char track[16];
        snprintf(track, sizeof track, "%d", static_cast<int>(info->track));
        sf_set_string(file, SF_STR_TRACKNUMBER, track);
    }
    return 1;
}
