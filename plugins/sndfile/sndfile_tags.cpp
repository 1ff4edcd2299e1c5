/*
 * Carries song information between libsndfile's string tags and the AxSongInfo record, driven by
 * two tables: one tells where the field of a mask bit lies, the other which mask bit a string kind
 * belongs to. On reading, a tag goes through setSongTag to setSongField, which stores it and sets
 * its bit in info_mask. On writing, forEachSongTag takes the fields whose bit is set, has
 * songFieldText turn them into text and hands them to a callback that gives them to libsndfile.
 * The UTF-8 helpers at the top decide where a long text may be cut and which bytes need
 * converting.
 */
#include "plugins/sndfile/sndfile_tags.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Where each field of the song information lies: a text of size bytes, or
// (size 0) a number.
struct SongField {
    uint32_t mask;
    size_t offset;
    size_t size;
};

// The size comes from sizeof, so the member must be a char array; a pointer would give the size of
// the pointer.
#define TEXT_FIELD(bit, name)                                                                                \
    {                                                                                                        \
        bit, offsetof(AxSongInfo, name), sizeof(AxSongInfo::name)                                            \
    }
#define NUMBER_FIELD(bit, name)                                                                              \
    {                                                                                                        \
        bit, offsetof(AxSongInfo, name), 0                                                                   \
    }

// A number entry must name a 32-bit member, since numberOf reads and writes an int32_t at its
// offset. A bit listed twice would find its first entry alone.
const SongField kSongFields[] = {
    NUMBER_FIELD(AX_SONG_TRACK_MASK, track),
    TEXT_FIELD(AX_SONG_TITLE_MASK, title),
    TEXT_FIELD(AX_SONG_ARTIST_MASK, artist),
    TEXT_FIELD(AX_SONG_ALBUM_MASK, album),
    TEXT_FIELD(AX_SONG_GENRE_MASK, genre),
    TEXT_FIELD(AX_SONG_ALBUM_ARTIST_MASK, album_artist),
    TEXT_FIELD(AX_SONG_RELEASE_MASK, release),
    TEXT_FIELD(AX_SONG_PRODUCER_MASK, producer),
    NUMBER_FIELD(AX_SONG_TRACK_TOTAL_MASK, track_total),
    NUMBER_FIELD(AX_SONG_DISC_MASK, disc),
    NUMBER_FIELD(AX_SONG_DISC_TOTAL_MASK, disc_total),
    NUMBER_FIELD(AX_SONG_TEMPO_MASK, tempo),
    TEXT_FIELD(AX_SONG_COPYRIGHT_MASK, copyright),
    TEXT_FIELD(AX_SONG_ENGINEER_MASK, engineer),
    TEXT_FIELD(AX_SONG_SOURCE_MASK, source),
    TEXT_FIELD(AX_SONG_COMPOSER_MASK, composer),
    TEXT_FIELD(AX_SONG_SOFTWARE_MASK, software),
    TEXT_FIELD(AX_SONG_LYRICIST_MASK, lyricist),
    TEXT_FIELD(AX_SONG_SUBJECT_MASK, subject),
    TEXT_FIELD(AX_SONG_ISRC_MASK, isrc),
    TEXT_FIELD(AX_SONG_COMMENT_MASK, comment),
};

#undef TEXT_FIELD
#undef NUMBER_FIELD

// Compares the whole mask, so 0 or several bits joined find no field.
const SongField *songFieldOf(uint32_t mask)
{
    for (const SongField &field : kSongFields) {
        if (field.mask == mask) return &field;
    }
    return nullptr;
}

// libsndfile's string kinds and the fields they hold.
const struct {
    // The order here is the order in which forEachSongTag calls its function. A new entry needs
    // its bit in kSongFields and in kSndfileSongInfoMask too.
    int kind;
    uint32_t mask;
} kStringKinds[] = {
    {SF_STR_TITLE, AX_SONG_TITLE_MASK},       {SF_STR_ARTIST, AX_SONG_ARTIST_MASK},
    {SF_STR_ALBUM, AX_SONG_ALBUM_MASK},       {SF_STR_GENRE, AX_SONG_GENRE_MASK},
    {SF_STR_DATE, AX_SONG_RELEASE_MASK},      {SF_STR_COPYRIGHT, AX_SONG_COPYRIGHT_MASK},
    {SF_STR_SOFTWARE, AX_SONG_SOFTWARE_MASK}, {SF_STR_COMMENT, AX_SONG_COMMENT_MASK},
    {SF_STR_TRACKNUMBER, AX_SONG_TRACK_MASK},
};

uint32_t maskOfKind(int kind)
{
    for (const auto &string : kStringKinds) {
        if (string.kind == kind) return string.mask;
    }
    return 0;
}

char *textOf(AxSongInfo *info, const SongField &field)
{
    return reinterpret_cast<char *>(info) + field.offset;
}

const char *textOf(const AxSongInfo *info, const SongField &field)
{
    return reinterpret_cast<const char *>(info) + field.offset;
}

int32_t *numberOf(AxSongInfo *info, const SongField &field)
{
    return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(info) + field.offset);
}

int32_t numberOf(const AxSongInfo *info, const SongField &field)
{
    int32_t value;
    memcpy(&value, reinterpret_cast<const char *>(info) + field.offset, sizeof value);
    return value;
}

// The bytes of a UTF-8 character that begins with this byte; 0 for a byte
// that begins none.
size_t sequenceLength(unsigned char lead)
{
    // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could begin only overlong forms, and
    // 0xF5 upwards would lie above U+10FFFF.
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
    // The terminating NUL is no continuation byte, so the loop stops there and never reads past
    // the end of the text.
    for (size_t i = 1; i < length; i++)
        if ((text[i] & 0xC0) != 0x80) return 0;
    // The second byte settles these cases: E0 80 and F0 80 begin overlong forms, ED A0 a surrogate
    // (U+D800), and F4 90 a value above U+10FFFF. Each of these leads has a length of 3 or 4, so
    // the loop has already checked text[1].
    if ((lead == 0xE0 && text[1] < 0xA0) || (lead == 0xED && text[1] >= 0xA0) ||
        (lead == 0xF0 && text[1] < 0x90) || (lead == 0xF4 && text[1] >= 0x90))
        return 0;
    return length;
}

// Whether the bytes from text on are the beginning of a UTF-8 character
// that the end of the text cut.
bool isCutCharacter(const unsigned char *text)
{
    // "\xC3" at the end has length 2 with 1 byte present, so it counts as cut. A final Latin-1
    // "\xE9" looks the same, as the lead of 3 bytes, which is why songText asks for more evidence
    // before it drops one.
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
    // bytes[cut] is the first byte to be dropped. If it continues a character, the cut moves back
    // to that character's lead. With size 5, "Caf\xC3\xA9" has 5 bytes: cut goes from 4 (A9) to 3
    // (C3), and "Caf" is kept.
    size_t cut = size - 1;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    while (cut > 0 && (bytes[cut] & 0xC0) == 0x80) cut--;
    // Only where a whole character starts there: other bytes are no UTF-8.
    return characterLength(bytes + cut) > 0 ? cut : size - 1;
}

} // namespace

// Must name the same bits as kStringKinds, as nothing derives one from the other.
const uint32_t kSndfileSongInfoMask = AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_ALBUM_MASK |
                                      AX_SONG_GENRE_MASK | AX_SONG_RELEASE_MASK | AX_SONG_COPYRIGHT_MASK |
                                      AX_SONG_SOFTWARE_MASK | AX_SONG_COMMENT_MASK | AX_SONG_TRACK_MASK;

std::string songText(const char *text)
{
    std::string out;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    bool wide = false; // a character of more than one byte so far
    // A cut character is dropped only when the text has proved to be UTF-8: a longer character was
    // seen, and out.size() == i shows that no byte has been converted yet, as each conversion
    // turns one byte into two. "\xC3\xA9t\xC3" thus loses its last byte, while "Caf\xE9" has it
    // converted.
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
            // Latin-1 codes equal the first 256 of Unicode, so a byte from 0x80 up becomes two: E9
            // gives C0 | 3 = C3 and 80 | 29 = A9.
            out += static_cast<char>(0xC0 | bytes[i] >> 6);
            out += static_cast<char>(0x80 | (bytes[i] & 0x3F));
            i++;
        }
    }
    return out;
}

// When it returns 0, the field, its bit in info_mask and *cut_mask stay as they were, so an empty
// tag does not erase an earlier value.
int setSongField(AxSongInfo *info, uint32_t mask, const char *text, uint32_t *cut_mask)
{
    const SongField *field = songFieldOf(mask);
    if (field == nullptr || text == nullptr || text[0] == '\0') return 0;
    if (field->size == 0) {
        char *end = nullptr;
        const long value = strtol(text, &end, 10);
        // "3/12" gives 3, since what follows the digits is ignored; "A1", "0" and "-2" are
        // refused.
        if (end == text || value <= 0 || value > INT32_MAX) return 0;
        *numberOf(info, *field) = static_cast<int32_t>(value);
        info->info_mask |= mask;
        return 1;
    }
    const size_t length = fittingLength(text, field->size);
    // text[length] is the NUL when the whole text fits. The bit is cleared in that case, so that
    // setting a field again does not leave the mark of an earlier cut.
    if (cut_mask != nullptr) *cut_mask = text[length] != '\0' ? *cut_mask | mask : *cut_mask & ~mask;
    memcpy(textOf(info, *field), text, length);
    // fittingLength gives at most size - 1, which leaves room for this NUL.
    textOf(info, *field)[length] = '\0';
    info->info_mask |= mask;
    return 1;
}

std::string songFieldText(const AxSongInfo *info, uint32_t mask, bool utf8)
{
    const SongField *field = songFieldOf(mask);
    if (field == nullptr || (info->info_mask & mask) == 0) return std::string();
    if (field->size == 0) {
        const int32_t value = numberOf(info, *field);
        // A number of 0 or less counts as not given, even with its mask bit set.
        return value > 0 ? std::to_string(value) : std::string();
    }
    const char *text = textOf(info, *field);
    // A field without a NUL within its size gives "", as building a string from it would read on
    // into the members behind it.
    if (memchr(text, '\0', field->size) == nullptr) return std::string();
    return utf8 ? songText(text) : std::string(text);
}

int setSongTag(AxSongInfo *info, int kind, const char *text, uint32_t *cut_mask)
{
    const uint32_t mask = maskOfKind(kind);
    return mask != 0 ? setSongField(info, mask, text, cut_mask) : 0;
}

int readSongTags(SNDFILE *file, AxSongInfo *info, uint32_t *cut_mask)
{
    // sf_get_string gives NULL for a tag that the file lacks, which setSongField ignores. The
    // record is not cleared here, so such fields keep what the caller put there.
    for (const auto &string : kStringKinds)
        setSongTag(info, string.kind, sf_get_string(file, string.kind), cut_mask);
    return 1;
}

void forEachSongTag(const AxSongInfo *info, bool utf8,
                    int (*fn)(int kind, const std::string &text, void *data), void *data)
{
    for (const auto &string : kStringKinds) {
        // The text lives for one call of fn, which must copy what it wants to keep.
        const std::string value = songFieldText(info, string.mask, utf8);
        if (!value.empty() && fn(string.kind, value, data) == 0) return;
    }
}

namespace {

bool isAscii(const std::string &text)
{
    for (const char c : text) {
        // char may be signed, and then bytes from 0x80 up are negative; without the cast they
        // would pass as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

} // namespace

int writeSongTags(SNDFILE *file, int format, const AxSongInfo *info)
{
    // Strips the sub-format and byte order bits, which would make the comparisons below fail.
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
    // The unary plus turns both lambdas into plain function pointers. They have different types
    // otherwise, and the conditional could not choose between them.
    forEachSongTag(info, major == SF_FORMAT_FLAC || major == SF_FORMAT_OGG,
                   major == SF_FORMAT_AIFF ? +set_ascii : +set, file);
    return 1;
}
