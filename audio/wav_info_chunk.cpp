#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/riff.h"
#include "audio/wav.h"
#include "base/debug.h"
#include "base/kanji/kanji.h"
#include "base/kanji/locale.h"
#include "base/memory.h"

namespace {

struct InfoTag {
    const char *id;
    uint32_t mask;
    size_t offset;
    int size;
};

#define AX_INFO_FIELD(id, mask, field)                                                                       \
    {                                                                                                        \
        id, mask, offsetof(AxSongInfo, field), static_cast<int>(sizeof(AxSongInfo::field))                   \
    }

// In the order in which they are written.
constexpr InfoTag kInfoTags[] = {
    AX_INFO_FIELD("INAM", AX_SONG_TITLE_MASK, title),
    AX_INFO_FIELD("IART", AX_SONG_ARTIST_MASK, artist),
    AX_INFO_FIELD("ICMT", AX_SONG_COMMENT_MASK, comment),
    AX_INFO_FIELD("IGNR", AX_SONG_GENRE_MASK, genre),
    AX_INFO_FIELD("ICRD", AX_SONG_RELEASE_MASK, release),
    AX_INFO_FIELD("ICOP", AX_SONG_COPYRIGHT_MASK, copyright),
    AX_INFO_FIELD("IENG", AX_SONG_ENGINEER_MASK, engineer),
    AX_INFO_FIELD("ISRC", AX_SONG_SOURCE_MASK, source),
    AX_INFO_FIELD("ISFT", AX_SONG_SOFTWARE_MASK, software),
    AX_INFO_FIELD("ISBJ", AX_SONG_SUBJECT_MASK, subject),
    AX_INFO_FIELD("IPRD", AX_SONG_ALBUM_MASK, album),
};

#undef AX_INFO_FIELD

// What the file stores of one text: 127 characters and the NUL.
constexpr int kStoredTextSize = 128;

// The track number is a text of its own, written after the others; other
// writers use either id.
constexpr char kTrackId[] = "IPRT";
constexpr char kOtherTrackId[] = "ITRK";

char *fieldOf(AxSongInfo *song, const InfoTag &tag) { return reinterpret_cast<char *>(song) + tag.offset; }
const char *fieldOf(const AxSongInfo *song, const InfoTag &tag)
{
    return reinterpret_cast<const char *>(song) + tag.offset;
}

const InfoTag *findTag(const char id[4])
{
    for (const InfoTag &tag : kInfoTags) {
        if (axEqRiffFourCC(id, tag.id)) return &tag;
    }
    return nullptr;
}

// Whether text is well-formed UTF-8 with at least one character beyond
// ASCII (plain ASCII reads the same in every code).
bool isWideUTF8(const char *text)
{
    bool wide = false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0;) {
        int follow = *p < 0x80             ? 0
                     : (*p & 0xE0) == 0xC0 ? 1
                     : (*p & 0xF0) == 0xE0 ? 2
                     : (*p & 0xF8) == 0xF0 ? 3
                                           : -1;
        if (follow < 0 || (follow == 1 && *p < 0xC2)) return false;
        wide = wide || follow > 0;
        p++;
        for (int i = 0; i < follow; i++, p++) {
            if ((*p & 0xC0) != 0x80) return false;
        }
    }
    return wide;
}

// Copies src into dst (size bytes with the NUL); a UTF-8 character that
// does not fit is left out whole.
void copyWholeCharacters(char *dst, int size, const char *src)
{
    axStrCopy(dst, size, src);
    size_t n = strlen(dst);
    if (n == strlen(src) || !isWideUTF8(src)) return;
    // The first byte left out tells whether a character was split.
    while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) n--;
    dst[n] = '\0';
}

// Converts a text read from Shift_JIS to the locale's code into dst (size
// bytes, cut at a character boundary); without a kanji locale the bytes
// are kept, and so is a text that is already UTF-8 in a UTF-8 locale.
void convertText(const char *src, char *dst, int size)
{
    int locale_code = axGetLocaleKanjiCode(nullptr);
    bool utf8_locale = locale_code == AX_KANJI_CODE_UTF8;
    if (locale_code == AX_KANJI_CODE_UNKNOWN || (utf8_locale && isWideUTF8(src)) ||
        axConvertKanjiCode(src, dst, size, AX_KANJI_CODE_SJIS, locale_code) == -1) {
        copyWholeCharacters(dst, size, src);
    }
}

// Whether a text in the locale's code goes into Shift_JIS and comes back
// the same (UTF-8 beyond what Shift_JIS holds does not).
bool fitsShiftJIS(const char *text, int locale_code)
{
    char stored[kStoredTextSize];
    if (axConvertKanjiCode(text, stored, sizeof(stored), locale_code, AX_KANJI_CODE_SJIS) == -1) return false;
    if (locale_code != AX_KANJI_CODE_UTF8 || !isWideUTF8(text)) return true;
    std::string back(strlen(text) + 1, '\0');
    int returned = axConvertKanjiCode(stored, back.data(), static_cast<int>(back.size()), AX_KANJI_CODE_SJIS,
                                      AX_KANJI_CODE_UTF8);
    return returned != -1 && strcmp(back.c_str(), text) == 0;
}

// Reads an id and size; an id that does not begin with a letter is moved
// on byte by byte until it does, which steps over pad bytes. consumed
// counts the bytes read.
bool readAlignedChunk(char id[4], uint32_t *size, FILE *fp, int64_t *consumed)
{
    if (fread(id, 1, 4, fp) != 4) return false;
    *consumed += 4;
    while (!isalpha(static_cast<unsigned char>(id[0]))) {
        int c = fgetc(fp);
        if (c == EOF) return false;
        memmove(id, id + 1, 3);
        id[3] = static_cast<char>(c);
        ++*consumed;
    }
    if (!axReadRiffDWord(size, fp)) return false;
    *consumed += 4;
    return true;
}

// Whether text, converted as it is read, is longer than size - 1 bytes.
bool convertedLonger(const char *text, size_t size)
{
    // A byte of Shift_JIS becomes at most three of UTF-8.
    std::string whole(3 * strlen(text) + 1, '\0');
    convertText(text, whole.data(), static_cast<int>(whole.size()));
    return strlen(whole.c_str()) >= size;
}

// Reads one sub-chunk's text into the song info; texts longer than the
// reading buffer keep their beginning and the rest is stepped over. The
// tag's bit is set in *cut_mask (when given) for a text that was cut.
bool readInfoText(AxSongInfo *song, const InfoTag &tag, uint32_t size, FILE *fp, uint32_t *cut_mask)
{
    char text[AX_WAV_INFO_TEXT_SIZE];
    size_t n = size < sizeof(text) - 1 ? size : sizeof(text) - 1;
    if (fread(text, 1, n, fp) != n ||
        !axSkipRiffBytes(static_cast<int64_t>(size) - static_cast<int64_t>(n), fp))
        return false;
    text[n] = '\0';
    // Cut after the conversion, so that no character is split.
    int field_size = tag.size < kStoredTextSize ? tag.size : kStoredTextSize;
    convertText(text, fieldOf(song, tag), field_size);
    song->info_mask |= tag.mask;
    const bool beyond_buffer = size > n && memchr(text, '\0', n) == nullptr;
    if (cut_mask != nullptr && (beyond_buffer || convertedLonger(text, static_cast<size_t>(field_size))))
        *cut_mask |= tag.mask;
    return true;
}

// Reads a track number sub-chunk: its leading digits ("3" or "3/12").
bool readTrack(AxSongInfo *song, uint32_t size, FILE *fp)
{
    char text[16];
    size_t n = size < sizeof(text) - 1 ? size : sizeof(text) - 1;
    if (fread(text, 1, n, fp) != n ||
        !axSkipRiffBytes(static_cast<int64_t>(size) - static_cast<int64_t>(n), fp))
        return false;
    text[n] = '\0';
    char *end;
    long track = strtol(text, &end, 10);
    if (end != text && track > 0 && track <= INT32_MAX) {
        song->track = static_cast<int32_t>(track);
        song->info_mask |= AX_SONG_TRACK_MASK;
    }
    return true;
}

// The sub-chunks of an INFO list of this size ("INFO" already read).
int readInfoList(AxSongInfo *song, uint32_t list_size, FILE *fp, uint32_t *cut_mask)
{
    axInitSongInfo(song);
    if (cut_mask != nullptr) *cut_mask = 0;
    int64_t remaining = static_cast<int64_t>(list_size) - 4;
    while (remaining >= 8) {
        char id[4];
        uint32_t size;
        int64_t consumed = 0;
        if (!readAlignedChunk(id, &size, fp, &consumed)) break;
        remaining -= consumed;
        if (size > remaining) {
            axDebug(1, "axGetWavSongInfo", "INFO sub-chunk runs past its list.\n");
            break;
        }
        const InfoTag *tag = findTag(id);
        bool ok = tag != nullptr ? readInfoText(song, *tag, size, fp, cut_mask)
                  : axEqRiffFourCC(id, kTrackId) || axEqRiffFourCC(id, kOtherTrackId)
                      ? readTrack(song, size, fp)
                      : axSkipRiffBytes(size, fp);
        if (!ok) break;
        remaining -= size;
        if (size % 2 == 1 && remaining > 0) {
            int pad = fgetc(fp);
            if (pad == 0)
                remaining--;
            else if (pad != EOF)
                ungetc(pad, fp);
        }
    }
    return 1;
}

bool skipHeaderAndData(FILE *fp)
{
    AxWavHeader header;
    int64_t header_size = readWavHeader(&header, fp, 0, 0);
    return header_size > 0 && fseeko(fp, header_size + header.data_size, SEEK_SET) == 0;
}

// A field's text as its sub-chunk may hold it: at most kStoredTextSize
// bytes (a text may fill its slot without a terminator).
std::string slotText(const InfoTag &tag, const char *field)
{
    size_t length = strnlen(field, static_cast<size_t>(tag.size));
    return std::string(field, length < kStoredTextSize ? length : kStoredTextSize);
}

bool isWritten(const AxSongInfo *song, const InfoTag &tag)
{
    return (song->info_mask & tag.mask) != 0 && fieldOf(song, tag)[0] != '\0';
}

// The one code that every text of the chunk is stored in: readers take a
// chunk in one code. Japanese locales store Shift_JIS, as Japanese systems
// read these chunks, unless a text would not come back the same; others
// store their own code (UTF-8 in a UTF-8 locale), the texts as they are.
int chunkCodeFor(const AxSongInfo *song)
{
    int locale_code = axGetLocaleKanjiCode(nullptr);
    if (locale_code == AX_KANJI_CODE_UNKNOWN) return AX_KANJI_CODE_UNKNOWN;
    if (locale_code == AX_KANJI_CODE_UTF8 && !axIsJapaneseLocale(axGetKanjiLocaleName()))
        return AX_KANJI_CODE_UNKNOWN;
    for (const InfoTag &tag : kInfoTags) {
        if (!isWritten(song, tag)) continue;
        const std::string text = slotText(tag, fieldOf(song, tag));
        if (!fitsShiftJIS(text.c_str(), locale_code)) return AX_KANJI_CODE_UNKNOWN;
    }
    return AX_KANJI_CODE_SJIS;
}

// Writes one sub-chunk, its text in Shift_JIS when code says so, else as
// it is.
bool writeInfoText(const InfoTag &tag, const char *field, int code, FILE *fp, uint32_t *list_size)
{
    const std::string text = slotText(tag, field);
    char stored[kStoredTextSize];
    if (code != AX_KANJI_CODE_SJIS ||
        axConvertKanjiCode(text.c_str(), stored, sizeof(stored), axGetLocaleKanjiCode(nullptr), code) == -1) {
        copyWholeCharacters(stored, sizeof(stored), text.c_str());
    }
    uint32_t size = static_cast<uint32_t>(strlen(stored)) + 1;
    uint32_t padded = size + size % 2;
    bool ok = axWriteRiffFourCC(tag.id, fp) && axWriteRiffDWord(size, fp) &&
              fwrite(stored, 1, size, fp) == size && (size % 2 == 0 || fputc(0, fp) == 0);
    *list_size += 8 + padded;
    return ok;
}

bool writeTrack(const AxSongInfo *song, FILE *fp, uint32_t *list_size)
{
    if ((song->info_mask & AX_SONG_TRACK_MASK) == 0 || song->track <= 0) return true;
    char text[16];
    snprintf(text, sizeof(text), "%d", static_cast<int>(song->track));
    uint32_t size = static_cast<uint32_t>(strlen(text)) + 1;
    bool ok = axWriteRiffFourCC(kTrackId, fp) && axWriteRiffDWord(size, fp) &&
              fwrite(text, 1, size, fp) == size && (size % 2 == 0 || fputc(0, fp) == 0);
    *list_size += 8 + size + size % 2;
    return ok;
}

// Bytes from the data's end to the next chunk: the pad of an odd size.
int64_t paddedDataEnd(const AxWaveInfo *info)
{
    int64_t data_size = info->length * (info->samp_bit / 8);
    return info->header_size + data_size + data_size % 2;
}

} // namespace

int axGetWavSongInfo(AxSongInfo *song, FILE *fp) { return axGetWavSongInfoNotingCut(song, fp, nullptr); }

int axGetWavSongInfoNotingCut(AxSongInfo *song, FILE *fp, uint32_t *cut_mask)
{
    if (song == nullptr || fp == nullptr) return 0;
    if (ftello(fp) <= 0 && !skipHeaderAndData(fp)) return 0;
    char id[4];
    uint32_t size;
    int64_t consumed = 0;
    while (readAlignedChunk(id, &size, fp, &consumed)) {
        if (axEqRiffFourCC(id, "LIST")) {
            char list_type[4];
            if (fread(list_type, 1, 4, fp) != 4 || !axEqRiffFourCC(list_type, "INFO")) {
                axDebug(1, "axGetWavSongInfo", "Can't find INFO chunk.\n");
                return 0;
            }
            return readInfoList(song, size, fp, cut_mask);
        }
        if (!axSkipRiffBytes(size, fp)) break;
    }
    axDebug(1, "axGetWavSongInfo", "Can't find LIST chunk.\n");
    return 0;
}

int axReadWavSongInfo(AxWaveInfo *info, AxSongInfo *song, FILE *fp)
{
    return axReadWavSongInfoNotingCut(info, song, fp, nullptr);
}

int axReadWavSongInfoNotingCut(AxWaveInfo *info, AxSongInfo *song, FILE *fp, uint32_t *cut_mask)
{
    if (info == nullptr || song == nullptr || fp == nullptr) return 0;
    if (info->header_size <= 0 || info->samp_bit < 8) return 0;
    int64_t data_end = info->header_size + info->length * (info->samp_bit / 8);
    if (fseeko(fp, data_end, SEEK_SET) != 0) return 0;
    axGetWavSongInfoNotingCut(song, fp, cut_mask);
    return 1;
}

int axPutWavSongInfo(AxSongInfo *song, FILE *fp)
{
    if (song == nullptr || fp == nullptr || song->info_mask == 0) return 0;
    int64_t list_pos = ftello(fp);
    if (list_pos <= 0) {
        if (fseeko(fp, 0, SEEK_END) != 0) return 0;
        list_pos = ftello(fp);
    }
    uint32_t list_size = 4;
    bool ok =
        axWriteRiffFourCC("LIST", fp) && axWriteRiffDWord(list_size, fp) && axWriteRiffFourCC("INFO", fp);
    const int code = chunkCodeFor(song);
    for (const InfoTag &tag : kInfoTags) {
        if (!ok || !isWritten(song, tag)) continue;
        ok = writeInfoText(tag, fieldOf(song, tag), code, fp, &list_size);
    }
    ok = ok && writeTrack(song, fp, &list_size);
    int64_t riff_size = list_pos + list_size;
    if (!ok || riff_size > static_cast<int64_t>(AX_RIFF_MAX_SIZE)) {
        axDebug(1, "axPutWavSongInfo", "Can't write the INFO chunk.\n");
        return 0;
    }
    ok = fseeko(fp, list_pos, SEEK_SET) == 0 && axWriteRiffFourCC("LIST", fp) &&
         axWriteRiffDWord(list_size, fp) && fseeko(fp, 4, SEEK_SET) == 0 &&
         axWriteRiffDWord(static_cast<uint32_t>(riff_size), fp) && fseeko(fp, 0, SEEK_END) == 0;
    return ok ? 1 : 0;
}

int axWriteWavSongInfo(AxWaveInfo *info, AxSongInfo *song, FILE *fp)
{
    if (info == nullptr || song == nullptr || fp == nullptr) return 0;
    if (info->header_size <= 0 || info->length <= 0 || info->samp_bit < 8) return 0;
    int64_t data_end = info->header_size + info->length * (info->samp_bit / 8);
    if (fseeko(fp, data_end, SEEK_SET) != 0) return 0;
    if (paddedDataEnd(info) != data_end && fputc(0, fp) != 0) return 0;
    return axPutWavSongInfo(song, fp);
}
