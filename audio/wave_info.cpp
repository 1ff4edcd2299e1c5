/*
 * Initialises, copies, compares and prints the plain records that describe a sound file and its
 * song tags. A tag counts only while its bit in info_mask is set, so comparison and printing
 * consult the mask before they look at a field. Comparison is layered: the second-generation check
 * runs the first-generation one and then walks its own tables. Texts are handled together with
 * their slot size, because a full slot carries no terminator. A null record yields 0.
 */
#include "audio/wave_info.h"

#include <cstdarg>
#include <cstring>
#include <iterator>

#include "base/debug.h"

int axInitWaveInfo(AxWaveInfo *info)
{
    if (info == nullptr) return 0;
    // Clearing the whole record leaves the strings empty and the sizes and length at 0, so only
    // the three format defaults below are non-zero.
    memset(info, 0, sizeof(*info));
    info->samp_bit = 16;
    info->num_channel = 1;
    info->samp_rate = 8000.0;
    return 1;
}

int axCopyWaveInfo(AxWaveInfo *dst, const AxWaveInfo *src)
{
    if (dst == nullptr || src == nullptr) return 0;
    // memmove keeps the copy defined when both pointers name the same or overlapping storage. The
    // record holds no pointers, so its bytes are all there is to copy.
    memmove(dst, src, sizeof(*dst));
    return 1;
}

int axInitSongInfo(AxSongInfo *info)
{
    if (info == nullptr) return 0;
    // A zero info_mask marks all tags as absent, so comparing or printing a fresh record does not
    // reach its fields.
    memset(info, 0, sizeof(*info));
    return 1;
}

// Both generations live in one struct that axInitSongInfo clears in full, so there is nothing more
// to do here.
int axInitSongInfoV2(AxSongInfo *info) { return axInitSongInfo(info); }

int axCopySongInfo(AxSongInfo *dst, const AxSongInfo *src)
{
    if (dst == nullptr || src == nullptr) return 0;
    // Copies the entire struct, including fields whose mask bit is clear and mask bits that the
    // comparisons ignore.
    memmove(dst, src, sizeof(*dst));
    return 1;
}

int axCopySongInfoV2(AxSongInfo *dst, const AxSongInfo *src) { return axCopySongInfo(dst, src); }

namespace {

// Ties a mask bit to an integer member, so that axEqSongInfoV2 can compare such tags in a loop.
struct IntField {
    uint32_t mask;
    int32_t AxSongInfo::*field;
};

// Stores offset and size instead of a member pointer, because char arrays of different lengths are
// different types and could not share one table.
struct TextField {
    uint32_t mask;
    size_t offset;
    size_t size;
};

// Offset and size come from the same member name, so a row follows its slot when the struct
// changes.
#define AX_TEXT_FIELD(mask, name)                                                                            \
    {                                                                                                        \
        mask, offsetof(AxSongInfo, name), sizeof(AxSongInfo::name)                                           \
    }

// The track number is missing here because it is an integer; axEqSongInfo compares it on its own.
constexpr TextField kFirstGenerationTexts[] = {
    AX_TEXT_FIELD(AX_SONG_TITLE_MASK, title),       AX_TEXT_FIELD(AX_SONG_ARTIST_MASK, artist),
    AX_TEXT_FIELD(AX_SONG_ALBUM_MASK, album),       AX_TEXT_FIELD(AX_SONG_GENRE_MASK, genre),
    AX_TEXT_FIELD(AX_SONG_RELEASE_MASK, release),   AX_TEXT_FIELD(AX_SONG_COPYRIGHT_MASK, copyright),
    AX_TEXT_FIELD(AX_SONG_ENGINEER_MASK, engineer), AX_TEXT_FIELD(AX_SONG_SOURCE_MASK, source),
    AX_TEXT_FIELD(AX_SONG_SOFTWARE_MASK, software), AX_TEXT_FIELD(AX_SONG_SUBJECT_MASK, subject),
    AX_TEXT_FIELD(AX_SONG_COMMENT_MASK, comment),
};

// A further text tag needs a row here and its bit in kSecondGenerationMask. Without the mask bit,
// a tag set on one side only could go unnoticed.
constexpr TextField kSecondGenerationTexts[] = {
    AX_TEXT_FIELD(AX_SONG_ALBUM_ARTIST_MASK, album_artist),
    AX_TEXT_FIELD(AX_SONG_PRODUCER_MASK, producer),
    AX_TEXT_FIELD(AX_SONG_COMPOSER_MASK, composer),
    AX_TEXT_FIELD(AX_SONG_LYRICIST_MASK, lyricist),
    AX_TEXT_FIELD(AX_SONG_ISRC_MASK, isrc),
};

#undef AX_TEXT_FIELD

constexpr IntField kSecondGenerationInts[] = {
    {AX_SONG_TRACK_TOTAL_MASK, &AxSongInfo::track_total},
    {AX_SONG_DISC_MASK, &AxSongInfo::disc},
    {AX_SONG_DISC_TOTAL_MASK, &AxSongInfo::disc_total},
    {AX_SONG_TEMPO_MASK, &AxSongInfo::tempo},
};

// Covers 0x1 to 0x800: the track number and the eleven texts in the table above.
constexpr uint32_t kFirstGenerationMask = 0xFFFu;
// Covers 0x1000 to 0x100000: five texts and four integers. The ID3V2 bits lie above it and play no
// part in equality.
constexpr uint32_t kSecondGenerationMask = 0x1FF000u;

const char *textAt(const AxSongInfo *info, const TextField &field)
{
    return reinterpret_cast<const char *>(info) + field.offset;
}

// Texts may fill their slot without a terminator: compare within the slot.
bool textsDiffer(const AxSongInfo *a, const AxSongInfo *b, uint32_t mask, const TextField *fields,
                 size_t count)
{
    // One mask is enough because callers have already checked that both records agree on these
    // bits. strncmp stops at a terminator, so leftover bytes behind a shorter text do not count.
    for (size_t i = 0; i < count; i++) {
        if ((mask & fields[i].mask) &&
            strncmp(textAt(a, fields[i]), textAt(b, fields[i]), fields[i].size) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int axEqSongInfo(const AxSongInfo *a, const AxSongInfo *b)
{
    if (a == nullptr || b == nullptr) return 0;
    uint32_t mask = a->info_mask;
    // A tag present on one side only makes the records unequal. Once this check passes, the mask
    // of a speaks for both.
    if ((mask & kFirstGenerationMask) != (b->info_mask & kFirstGenerationMask)) return 0;
    if ((mask & AX_SONG_TRACK_MASK) && a->track != b->track) return 0;
    if (textsDiffer(a, b, mask, kFirstGenerationTexts, std::size(kFirstGenerationTexts))) return 0;
    return 1;
}

// Every second-generation bit takes part in the mask agreement, so the
// comparison gives the same answer in both directions.
int axEqSongInfoV2(const AxSongInfo *a, const AxSongInfo *b)
{
    // This call also rejects null pointers, so it must come before the first dereference below.
    if (!axEqSongInfo(a, b)) return 0;
    uint32_t mask = a->info_mask;
    if ((mask & kSecondGenerationMask) != (b->info_mask & kSecondGenerationMask)) return 0;
    for (const IntField &field : kSecondGenerationInts) {
        if ((mask & field.mask) && a->*field.field != b->*field.field) return 0;
    }
    if (textsDiffer(a, b, mask, kSecondGenerationTexts, std::size(kSecondGenerationTexts))) return 0;
    return 1;
}

namespace {

void printLine(FILE *stream, const char *prefix, const char *format, ...) AX_PRINTF(3, 4);

void printLine(FILE *stream, const char *prefix, const char *format, ...)
{
    // The prefix is printed through "%s" so that a percent sign in it is not read as a conversion.
    if (prefix != nullptr) fprintf(stream, "%s", prefix);
    va_list args;
    va_start(args, format);
    vfprintf(stream, format, args);
    va_end(args);
}

// A slot filled to its end has no terminator: print at most its size.
void printText(FILE *stream, const char *prefix, const char *label, const char *text, size_t size)
{
    // The precision of %.*s has to be an int, hence the cast. Output still ends early at a
    // terminator.
    printLine(stream, prefix, "%s: %.*s\n", label, static_cast<int>(size), text);
}

} // namespace

int axShowSongInfoV2(const AxSongInfo *info, const char *prefix, FILE *stream)
{
    if (info == nullptr) return 0;
    if (stream == nullptr) stream = axGetStdErr();
    uint32_t m = info->info_mask;
// sizeof is taken on the array member itself; inside printText the text is just a pointer and its
// slot size would be lost.
#define AX_SHOW_TEXT(mask, label, name)                                                                      \
    if (m & (mask)) printText(stream, prefix, label, info->name, sizeof(info->name))
    AX_SHOW_TEXT(AX_SONG_TITLE_MASK, "Title", title);
    AX_SHOW_TEXT(AX_SONG_ARTIST_MASK, "Artist", artist);
    AX_SHOW_TEXT(AX_SONG_ALBUM_ARTIST_MASK, "Album Artist", album_artist);
    AX_SHOW_TEXT(AX_SONG_ALBUM_MASK, "Album", album);
    AX_SHOW_TEXT(AX_SONG_GENRE_MASK, "Genre", genre);
    AX_SHOW_TEXT(AX_SONG_RELEASE_MASK, "Release", release);
    if (m & AX_SONG_TRACK_MASK) {
        // The total is only an addition to the track number: with the total bit set but the track
        // bit clear, no line is printed.
        if (m & AX_SONG_TRACK_TOTAL_MASK)
            printLine(stream, prefix, "Track: %d / %d\n", info->track, info->track_total);
        else
            printLine(stream, prefix, "Track: %d\n", info->track);
    }
    if (m & AX_SONG_DISC_MASK) {
        // Follows the same rule as the track: a disc total without a disc number prints nothing.
        if (m & AX_SONG_DISC_TOTAL_MASK)
            printLine(stream, prefix, "Disc: %d / %d\n", info->disc, info->disc_total);
        else
            printLine(stream, prefix, "Disc: %d\n", info->disc);
    }
    if (m & AX_SONG_TEMPO_MASK) printLine(stream, prefix, "Tempo: %d\n", info->tempo);
    AX_SHOW_TEXT(AX_SONG_COMPOSER_MASK, "Composer", composer);
    AX_SHOW_TEXT(AX_SONG_LYRICIST_MASK, "Lyricist", lyricist);
    AX_SHOW_TEXT(AX_SONG_PRODUCER_MASK, "Producer", producer);
    AX_SHOW_TEXT(AX_SONG_COPYRIGHT_MASK, "Copyright", copyright);
    AX_SHOW_TEXT(AX_SONG_ENGINEER_MASK, "Engineer", engineer);
    AX_SHOW_TEXT(AX_SONG_ISRC_MASK, "ISRC", isrc);
    AX_SHOW_TEXT(AX_SONG_SOFTWARE_MASK, "Software", software);
    AX_SHOW_TEXT(AX_SONG_SUBJECT_MASK, "Subject", subject);
    AX_SHOW_TEXT(AX_SONG_COMMENT_MASK, "Comment", comment);
#undef AX_SHOW_TEXT
    // Reached even when no bit was set and nothing was printed, so 1 does not mean that there was
    // output.
    return 1;
}
