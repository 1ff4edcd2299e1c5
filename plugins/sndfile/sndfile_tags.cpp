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

// The bytes of a UTF-8 character that begins with this byte; 0 for a byte
// that begins none.
size_t sequenceLength(unsigned char lead)
{
    return lead < 0x80                   ? 1
           : lead >= 0xC2 && lead < 0xE0 ? 2
           : lead >= 0xE0 && lead < 0xF0 ? 3
           : lead >= 0xF0 && lead < 0xF5 ? 4
                                         : 0;
}

// The length of the UTF-8 character that starts at text, 0 when none does
// (overlong forms, surrogates and values above U+10FFFF are none).
size_t characterLength(const unsigned char *text)
{
    const unsigned char lead = text[0];
    const size_t length = sequenceLength(lead);
    for (size_t i = 1; i < length; i++)
        if ((text[i] & 0xC0) != 0x80) return 0;
    if ((lead == 0xE0 && text[1] < 0xA0) || (lead == 0xED && text[1] >= 0xA0) ||
        (lead == 0xF0 && text[1] < 0x90) || (lead == 0xF4 && text[1] >= 0x90))
        return 0;
    return length;
}

// Whether the bytes from text on are the beginning of a UTF-8 character
// that the end of the text cut.
bool isCutCharacter(const unsigned char *text)
{
    const size_t length = sequenceLength(text[0]);
    size_t present = 1;
    while (present < length && (text[present] & 0xC0) == 0x80) present++;
    return length > 1 && present < length && text[present] == '\0';
}

// The bytes of text that fit size - 1 without cutting a character of a
// UTF-8 text apart.
size_t fittingLength(const char *text, size_t size)
{
    const size_t length = strlen(text);
    if (length < size) return length;
    size_t cut = size - 1;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    while (cut > 0 && (bytes[cut] & 0xC0) == 0x80) cut--;
    // Only where a whole character starts there: other bytes are no UTF-8.
    return characterLength(bytes + cut) > 0 ? cut : size - 1;
}

} // namespace

const uint32_t kSndfileSongInfoMask = AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_ALBUM_MASK |
                                      AX_SONG_GENRE_MASK | AX_SONG_RELEASE_MASK | AX_SONG_COPYRIGHT_MASK |
                                      AX_SONG_SOFTWARE_MASK | AX_SONG_COMMENT_MASK | AX_SONG_TRACK_MASK;

std::string songText(const char *text)
{
    std::string out;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    bool wide = false; // a character of more than one byte so far
    for (size_t i = 0; bytes[i] != '\0';) {
        const size_t length = characterLength(bytes + i);
        if (length > 0) {
            out.append(text + i, length);
            wide = wide || length > 1;
            i += length;
        } else if (wide && out.size() == i && isCutCharacter(bytes + i)) {
            // A UTF-8 text cut: "Caf\xe9" alone is Latin-1.
            break;
        } else {
            out += static_cast<char>(0xC0 | bytes[i] >> 6);
            out += static_cast<char>(0x80 | (bytes[i] & 0x3F));
            i++;
        }
    }
    return out;
}

int setSongTag(AxSongInfo *info, int kind, const char *text, uint32_t *cut_mask)
{
    if (text == nullptr || text[0] == '\0') return 0;
    if (kind == SF_STR_TRACKNUMBER) {
        info->track = static_cast<int32_t>(strtol(text, nullptr, 10));
        info->info_mask |= AX_SONG_TRACK_MASK;
        return 1;
    }
    for (const TagField &field : kTextTags) {
        if (field.tag != kind) continue;
        const size_t length = fittingLength(text, field.size);
        if (cut_mask != nullptr)
            *cut_mask = text[length] != '\0' ? *cut_mask | field.mask : *cut_mask & ~field.mask;
        memcpy(fieldOf(info, field), text, length);
        fieldOf(info, field)[length] = '\0';
        info->info_mask |= field.mask;
        return 1;
    }
    return 0;
}

int readSongTags(SNDFILE *file, AxSongInfo *info, uint32_t *cut_mask)
{
    for (const TagField &field : kTextTags)
        setSongTag(info, field.tag, sf_get_string(file, field.tag), cut_mask);
    setSongTag(info, SF_STR_TRACKNUMBER, sf_get_string(file, SF_STR_TRACKNUMBER), cut_mask);
    return 1;
}

void forEachSongTag(const AxSongInfo *info, bool utf8,
                    int (*fn)(int kind, const std::string &text, void *data), void *data)
{
    for (const TagField &field : kTextTags) {
        const char *text = fieldOf(info, field);
        if ((info->info_mask & field.mask) == 0 || memchr(text, '\0', field.size) == nullptr ||
            text[0] == '\0') {
            continue;
        }
        const std::string value = utf8 ? songText(text) : std::string(text);
        if (!value.empty() && fn(field.tag, value, data) == 0) return;
    }
    if ((info->info_mask & AX_SONG_TRACK_MASK) != 0 && info->track > 0)
        fn(SF_STR_TRACKNUMBER, std::to_string(info->track), data);
}

namespace {

bool isAscii(const std::string &text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

} // namespace

int writeSongTags(SNDFILE *file, int format, const AxSongInfo *info)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const auto set = [](int kind, const std::string &text, void *data) {
        sf_set_string(static_cast<SNDFILE *>(data), kind, text.c_str());
        return 1;
    };
    // AIFF's own text chunks know no code beyond ASCII: other texts go into
    // its ID3 chunk alone (see writeAiffTags).
    const auto set_ascii = [](int kind, const std::string &text, void *data) {
        if (isAscii(text)) sf_set_string(static_cast<SNDFILE *>(data), kind, text.c_str());
        return 1;
    };
    forEachSongTag(info, major == SF_FORMAT_FLAC || major == SF_FORMAT_OGG,
                   major == SF_FORMAT_AIFF ? +set_ascii : +set, file);
    return 1;
}
