#include "audio/wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process_state.h"

namespace {

using process_state::ScopedLang;

std::vector<unsigned char> contents(FILE *fp)
{
    std::vector<unsigned char> bytes;
    rewind(fp);
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

uint32_t le32(const std::vector<unsigned char> &b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void append32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string subChunk(const char *id, const std::string &text, bool pad)
{
    std::string s = id;
    append32(s, static_cast<uint32_t>(text.size()) + 1);
    s += text;
    s += '\0';
    if (pad && (text.size() + 1) % 2 == 1) s += '\0';
    return s;
}

// A 16-bit mono WAV of two samples followed by a LIST/INFO of these
// sub-chunks.
FILE *wavWithInfo(const std::string &subs)
{
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.length = 2;
    FILE *fp = tmpfile();
    axWriteWavHeader(&info, fp);
    fwrite("\1\0\2\0", 1, 4, fp);
    std::string list = "LIST";
    append32(list, static_cast<uint32_t>(subs.size()) + 4);
    list += "INFO" + subs;
    fwrite(list.data(), 1, list.size(), fp);
    rewind(fp);
    return fp;
}

int readSong(FILE *fp, AxSongInfo *song)
{
    AxWaveInfo info;
    axInitWaveInfo(&info);
    if (axReadWavInfo(&info, fp) != 1) return -1;
    memset(song, 0x5A, sizeof(*song));
    return axReadWavSongInfo(&info, song, fp);
}

TEST(WavInfoChunk, OddSubChunksOfASoxFileAreRead)
{
    ScopedLang lang("C");
    FILE *fp = fopen(AX_FIXTURE_DIR "/audio/wav_pcm24_info.wav", "rb");
    ASSERT_NE(fp, nullptr);
    AxSongInfo song;
    ASSERT_EQ(readSong(fp, &song), 1);
    EXPECT_EQ(song.info_mask, AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_COMMENT_MASK);
    EXPECT_STREQ(song.title, "Odd");
    EXPECT_STREQ(song.artist, "Artist");
    EXPECT_EQ(std::string(song.comment), std::string(127, 'c'));

    // From the start of the file the header and the data are read first.
    AxSongInfo again;
    rewind(fp);
    ASSERT_EQ(axGetWavSongInfo(&again, fp), 1);
    EXPECT_EQ(axEqSongInfoV2(&song, &again), 1);
    fclose(fp);
}

TEST(WavInfoChunk, SubChunksWithoutPadBytesAreReadToo)
{
    ScopedLang lang("C");
    for (bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "padded" : "unpadded");
        FILE *fp = wavWithInfo(subChunk("IART", "Odd", pad) + subChunk("ICCC", "xx", pad) +
                               subChunk("INAM", "Name", pad) + subChunk("IGNR", "Jazz", pad));
        AxSongInfo song;
        ASSERT_EQ(readSong(fp, &song), 1);
        EXPECT_EQ(song.info_mask, AX_SONG_ARTIST_MASK | AX_SONG_TITLE_MASK | AX_SONG_GENRE_MASK);
        EXPECT_STREQ(song.artist, "Odd");
        EXPECT_STREQ(song.title, "Name");
        EXPECT_STREQ(song.genre, "Jazz");
        fclose(fp);
    }
}

TEST(WavInfoChunk, LongTextsAreCutToTheirField)
{
    ScopedLang lang("C");
    FILE *fp = wavWithInfo(subChunk("IART", std::string(200, 'a'), true) +
                           subChunk("IGNR", std::string(100, 'g'), true) +
                           subChunk("ICMT", std::string(3000, 'c'), true) + subChunk("INAM", "After", true));
    AxSongInfo song;
    ASSERT_EQ(readSong(fp, &song), 1);
    EXPECT_EQ(std::string(song.artist), std::string(127, 'a'));
    // The genre field is 32 bytes: the album artist behind it stays clear.
    EXPECT_EQ(std::string(song.genre), std::string(31, 'g'));
    EXPECT_STREQ(song.album_artist, "");
    EXPECT_EQ(std::string(song.comment), std::string(127, 'c'));
    EXPECT_STREQ(song.title, "After");
    fclose(fp);
}

// The texts kept cut are named, whether the field or the reading buffer
// was too small, and in the locale's code after the conversion: 43 kanji
// take 86 bytes of Shift_JIS but 129 of UTF-8. A text that fills its field
// to the last byte is not named.
TEST(WavInfoChunk, TheTextsThatWereCutAreNamed)
{
    std::string kanji42;
    for (int i = 0; i < 42; i++) kanji42 += "\x93\xFA";
    const struct {
        const char *name;
        const char *lang;
        std::string subs;
        uint32_t cut;
    } cases[] = {
        {"fitting", "C",
         subChunk("INAM", std::string(127, 't'), true) + subChunk("IGNR", std::string(31, 'g'), true), 0},
        {"one byte over", "C",
         subChunk("INAM", std::string(128, 't'), true) + subChunk("IGNR", std::string(32, 'g'), true) +
             subChunk("IART", "Odd", true),
         AX_SONG_TITLE_MASK | AX_SONG_GENRE_MASK},
        {"beyond the buffer", "C", subChunk("ICMT", std::string(3000, 'c'), true), AX_SONG_COMMENT_MASK},
        {"kanji fitting", "ja_JP.UTF-8", subChunk("INAM", kanji42 + "a", true), 0},
        {"kanji over", "ja_JP.UTF-8", subChunk("INAM", kanji42 + "\x93\xFA", true), AX_SONG_TITLE_MASK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLang lang(c.lang);
        FILE *fp = wavWithInfo(c.subs);
        AxWaveInfo info;
        axInitWaveInfo(&info);
        ASSERT_EQ(axReadWavInfo(&info, fp), 1);
        AxSongInfo song;
        uint32_t cut = 0xFFFFFFFFu;
        ASSERT_EQ(axReadWavSongInfoNotingCut(&info, &song, fp, &cut), 1);
        EXPECT_EQ(cut, c.cut);
        // From the start of the file, the same.
        rewind(fp);
        cut = 0xFFFFFFFFu;
        ASSERT_EQ(axGetWavSongInfoNotingCut(&song, fp, &cut), 1);
        EXPECT_EQ(cut, c.cut);
        fclose(fp);
    }
}

// A UTF-8 text longer than its field loses the character that does not
// fit whole, in a locale of any code, and is named as cut.
TEST(WavInfoChunk, LongUTF8TextsAreCutAtAWholeCharacter)
{
    std::string e_acute, hiragana;
    for (int i = 0; i < 200; i++) e_acute += "\xC3\xA9";
    for (int i = 0; i < 200; i++) hiragana += "\xE3\x81\x82";
    for (const char *lang : {"C", "C.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(lang);
        ScopedLang scoped(lang);
        FILE *fp = wavWithInfo(subChunk("INAM", e_acute, true) + subChunk("IART", hiragana, true));
        AxWaveInfo info;
        axInitWaveInfo(&info);
        ASSERT_EQ(axReadWavInfo(&info, fp), 1);
        AxSongInfo song;
        uint32_t cut = 0;
        ASSERT_EQ(axReadWavSongInfoNotingCut(&info, &song, fp, &cut), 1);
        EXPECT_EQ(std::string(song.title), e_acute.substr(0, 126));
        EXPECT_EQ(std::string(song.artist), hiragana.substr(0, 126));
        EXPECT_EQ(cut, AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK);
        fclose(fp);
    }
}

// The album and the track number, which other writers store as IPRT or
// ITRK, with or without the count of tracks.
TEST(WavInfoChunk, AlbumAndTrackNumberAreRead)
{
    ScopedLang lang("C");
    const struct {
        const char *id;
        const char *text;
        bool read;
        int track;
    } cases[] = {
        {"IPRT", "7", true, 7},
        {"ITRK", "3/12", true, 3},
        {"IPRT", "none", false, 0},
        {"ITRK", "0", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.text);
        FILE *fp = wavWithInfo(subChunk("IPRD", "An album", true) + subChunk(c.id, c.text, true) +
                               subChunk("INAM", "After", true));
        AxSongInfo song;
        ASSERT_EQ(readSong(fp, &song), 1);
        EXPECT_STREQ(song.album, "An album");
        EXPECT_STREQ(song.title, "After");
        EXPECT_EQ((song.info_mask & AX_SONG_TRACK_MASK) != 0, c.read);
        if (c.read) {
            EXPECT_EQ(song.track, c.track);
        }
        fclose(fp);
    }
}

TEST(WavInfoChunk, SizesPastTheListStopTheReading)
{
    ScopedLang lang("C");
    std::string bad = "INAM";
    append32(bad, 0x7FFFFFFF);
    bad += "Name";
    FILE *fp = wavWithInfo(subChunk("IART", "Artist", true) + bad);
    AxSongInfo song;
    ASSERT_EQ(readSong(fp, &song), 1);
    EXPECT_EQ(song.info_mask, AX_SONG_ARTIST_MASK);
    fclose(fp);

    fp = wavWithInfo("");
    fseek(fp, -4, SEEK_END);
    fwrite("JUNK", 1, 4, fp);
    rewind(fp);
    AxSongInfo none;
    AxWaveInfo info;
    axInitWaveInfo(&info);
    ASSERT_EQ(axReadWavInfo(&info, fp), 1);
    ASSERT_EQ(fseek(fp, 44 + 4, SEEK_SET), 0);
    EXPECT_EQ(axGetWavSongInfo(&none, fp), 0);
    fclose(fp);
}

AxSongInfo allTags()
{
    AxSongInfo song;
    axInitSongInfoV2(&song);
    song.info_mask = AX_WAV_SONG_INFO_MASK;
    strcpy(song.title, "Title");
    strcpy(song.artist, "An artist");
    strcpy(song.comment, "Odd comment");
    strcpy(song.genre, "Rock");
    strcpy(song.release, "2024");
    strcpy(song.copyright, "(c) nobody");
    strcpy(song.engineer, "Eng");
    strcpy(song.source, "Tape");
    strcpy(song.software, "ax");
    strcpy(song.subject, "Tests");
    strcpy(song.album, "An album");
    song.track = 12;
    return song;
}

TEST(WavInfoChunk, WrittenTagsReadBackAndKeepTheFileWhole)
{
    ScopedLang lang("C");
    // Three 8-bit samples: an odd data chunk that needs its pad byte.
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.samp_bit = 8;
    info.length = 3;
    FILE *fp = tmpfile();
    ASSERT_EQ(axWriteWavHeader(&info, fp), 1);
    int16_t samples[3] = {0, 256, -256};
    ASSERT_EQ(axWriteWavData(&info, samples, 3, fp), 3);
    AxSongInfo song = allTags();
    ASSERT_EQ(axWriteWavSongInfo(&info, &song, fp), 1);

    std::vector<unsigned char> b = contents(fp);
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(b[47], 0);
    ASSERT_EQ(memcmp(&b[48], "LIST", 4), 0);
    EXPECT_EQ(le32(b, 52), b.size() - 56);
    EXPECT_EQ(b.size() % 2, 0u);
    // Sub-chunks in the written order; "Title" (6 bytes with the NUL)
    // needs no pad, "An artist" (10) neither, "Odd comment" (12)...
    EXPECT_EQ(memcmp(&b[60], "INAM", 4), 0);
    EXPECT_EQ(le32(b, 64), 6u);
    EXPECT_EQ(memcmp(&b[74], "IART", 4), 0);
    // "Rock" (5 bytes) is followed by a pad byte.
    size_t genre = 74 + 8 + 10 + 8 + 12;
    ASSERT_EQ(memcmp(&b[genre], "IGNR", 4), 0);
    EXPECT_EQ(le32(b, genre + 4), 5u);
    EXPECT_EQ(b[genre + 8 + 5], 0);
    EXPECT_EQ(memcmp(&b[genre + 14], "ICRD", 4), 0);

    AxSongInfo back;
    ASSERT_EQ(readSong(fp, &back), 1);
    EXPECT_EQ(back.info_mask, AX_WAV_SONG_INFO_MASK);
    EXPECT_EQ(axEqSongInfoV2(&song, &back), 1);
    fclose(fp);
}

TEST(WavInfoChunk, EmptyTagsWriteAnEmptyList)
{
    AxSongInfo song;
    axInitSongInfoV2(&song);
    FILE *fp = tmpfile();
    EXPECT_EQ(axPutWavSongInfo(&song, fp), 0);
    EXPECT_TRUE(contents(fp).empty());

    // Only an empty title present: "LIST", 4, "INFO" and nothing else.
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.length = 2;
    ASSERT_EQ(axWriteWavHeader(&info, fp), 1);
    fwrite("\1\0\2\0", 1, 4, fp);
    song.info_mask = AX_SONG_TITLE_MASK;
    ASSERT_EQ(axWriteWavSongInfo(&info, &song, fp), 1);
    std::vector<unsigned char> b = contents(fp);
    ASSERT_EQ(b.size(), 44u + 4u + 12u);
    EXPECT_EQ(memcmp(&b[48], "LIST\4\0\0\0INFO", 12), 0);
    EXPECT_EQ(le32(b, 4), 52u);
    fclose(fp);
}

TEST(WavInfoChunk, JapaneseTagsAreStoredInShiftJIS)
{
    ScopedLang lang("ja_JP.UTF-8");
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.length = 2;
    FILE *fp = tmpfile();
    ASSERT_EQ(axWriteWavHeader(&info, fp), 1);
    fwrite("\1\0\2\0", 1, 4, fp);
    AxSongInfo song;
    axInitSongInfoV2(&song);
    song.info_mask = AX_SONG_TITLE_MASK;
    strcpy(song.title, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"); // three kanji in UTF-8
    ASSERT_EQ(axWriteWavSongInfo(&info, &song, fp), 1);
    std::vector<unsigned char> b = contents(fp);
    ASSERT_EQ(b.size(), 48u + 12u + 8u + 8u);
    EXPECT_EQ(le32(b, 64), 7u);
    EXPECT_EQ(memcmp(&b[68], "\x93\xFA\x96\x7B\x8C\xEA\0\0", 8), 0);

    AxSongInfo back;
    ASSERT_EQ(readSong(fp, &back), 1);
    EXPECT_STREQ(back.title, song.title);
    fclose(fp);

    // 70 kanji in Shift_JIS are cut on reading at a whole character: 42 of
    // them fill 126 of the title's 128 bytes in UTF-8.
    std::string sjis, utf8;
    for (int i = 0; i < 70; i++) sjis += "\x93\xFA";
    for (int i = 0; i < 42; i++) utf8 += "\xE6\x97\xA5";
    fp = wavWithInfo(subChunk("INAM", sjis, true));
    ASSERT_EQ(readSong(fp, &back), 1);
    EXPECT_EQ(std::string(back.title), utf8);
    fclose(fp);
}

// A file written with this song info's title and comment; the stored
// bytes of each and the info read back.
struct WrittenChunk {
    std::string title;
    std::string comment;
    AxSongInfo back;
};

std::string storedText(const std::vector<unsigned char> &b, const char *id)
{
    for (size_t at = 60; at + 8 <= b.size(); at += 8 + le32(b, at + 4) + le32(b, at + 4) % 2) {
        if (memcmp(&b[at], id, 4) == 0) return reinterpret_cast<const char *>(&b[at + 8]);
    }
    return "(none)";
}

void writeTitleAndComment(const char *title, const char *comment, WrittenChunk *out)
{
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.length = 2;
    FILE *fp = tmpfile();
    ASSERT_EQ(axWriteWavHeader(&info, fp), 1);
    fwrite("\1\0\2\0", 1, 4, fp);
    AxSongInfo song;
    axInitSongInfoV2(&song);
    song.info_mask = AX_SONG_TITLE_MASK | (comment != nullptr ? AX_SONG_COMMENT_MASK : 0);
    strcpy(song.title, title);
    if (comment != nullptr) strcpy(song.comment, comment);
    ASSERT_EQ(axWriteWavSongInfo(&info, &song, fp), 1);
    std::vector<unsigned char> b = contents(fp);
    out->title = storedText(b, "INAM");
    out->comment = storedText(b, "ICMT");
    ASSERT_EQ(readSong(fp, &out->back), 1);
    fclose(fp);
}

// Every text of a chunk is stored in one code, the locale's: a UTF-8
// locale stores UTF-8; a Japanese one Shift_JIS, unless a text would not
// come back from it the same (e acute, a check mark), which keeps the
// whole chunk UTF-8 in place of "?" marks. Each reads back as it was.
TEST(WavInfoChunk, TheTextsOfAChunkAreStoredInOneCode)
{
    const char kanji[] = "\xE6\x97\xA5\xE6\x9C\xAC"; // two kanji in UTF-8
    const char kanji_sjis[] = "\x93\xFA\x96\x7B";
    const char cafe[] = "caf\xC3\xA9 \xE2\x9C\x93"; // e acute, check mark
    const struct {
        const char *lang;
        const char *title;
        const char *comment;
        const char *stored_title;
        const char *stored_comment;
    } cases[] = {
        {"ja_JP.UTF-8", kanji, "plain", kanji_sjis, "plain"},
        {"ja_JP.UTF-8", cafe, kanji, cafe, kanji},
        {"ja_JP.UTF-8", "plain", cafe, "plain", cafe},
        {"en_US.UTF-8", kanji, "plain", kanji, "plain"},
        {"C.UTF-8", cafe, kanji, cafe, kanji},
        {"ja_JP.eucJP", "\xC6\xFC\xCB\xDC", "plain", kanji_sjis, "plain"},
        {"C", cafe, kanji, cafe, kanji},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.title);
        ScopedLang scoped(c.lang);
        WrittenChunk written;
        writeTitleAndComment(c.title, c.comment, &written);
        EXPECT_EQ(written.title, c.stored_title);
        EXPECT_EQ(written.comment, c.stored_comment);
        EXPECT_STREQ(written.back.title, c.title);
        EXPECT_STREQ(written.back.comment, c.comment);
    }
}

// Every 32-bit field of a tagged file, and every unaligned four bytes,
// replaced by values that break sizes and counts: the readers stay inside
// their buffers and the file (the sanitizers watch) and give up cleanly.
TEST(WavInfoChunk, CorruptedFieldsAreReadSafely)
{
    FILE *good = wavWithInfo(subChunk("INAM", "Title", true) + subChunk("IART", "Some artist", false) +
                             subChunk("ICMT", std::string(1500, 'c'), true));
    std::vector<unsigned char> bytes = contents(good);
    fclose(good);
    const uint32_t values[] = {0, 1, 3, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (size_t at = 0; at + 4 <= bytes.size(); at++) {
        // Within the long text a change is only other text.
        if (at > 0 && at + 4 < bytes.size() && bytes[at - 1] == 'c' && bytes[at + 4] == 'c') continue;
        for (uint32_t value : values) {
            SCOPED_TRACE("offset " + std::to_string(at) + " value " + std::to_string(value));
            std::vector<unsigned char> broken = bytes;
            for (int i = 0; i < 4; i++) broken[at + i] = static_cast<unsigned char>(value >> (8 * i));
            FILE *fp = tmpfile();
            ASSERT_NE(fp, nullptr);
            fwrite(broken.data(), 1, broken.size(), fp);
            AxWaveInfo info;
            axInitWaveInfo(&info);
            AxSongInfo song;
            axInitSongInfo(&song);
            if (axReadWavInfo(&info, fp) == 1) {
                EXPECT_EQ(axReadWavSongInfo(&info, &song, fp), 1);
            }
            for (const char *text : {song.title, song.artist, song.comment}) {
                EXPECT_NE(memchr(text, '\0', sizeof song.title), nullptr);
            }
            AxWavHeader header;
            EXPECT_GE(readWavHeader(&header, fp, 0, 0), 0);
            rewind(fp);
            axGetWavSongInfo(&song, fp);
            fclose(fp);
        }
    }
}

// A text may fill its slot to the end without a terminator: what is
// written is the slot's text alone, never the next field or what lies
// past the record.
TEST(WavInfoChunk, TextsThatFillTheirSlotAreWrittenWithinIt)
{
    ScopedLang lang("C");
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.length = 2;
    FILE *fp = tmpfile();
    ASSERT_EQ(axWriteWavHeader(&info, fp), 1);
    fwrite("\1\0\2\0", 1, 4, fp);
    auto song = std::make_unique<AxSongInfo>();
    axInitSongInfoV2(song.get());
    song->info_mask = AX_SONG_GENRE_MASK | AX_SONG_COMMENT_MASK;
    memset(song->genre, 'g', sizeof song->genre);
    strcpy(song->album_artist, "next field");
    memset(song->comment, 'c', sizeof song->comment);
    ASSERT_EQ(axWriteWavSongInfo(&info, song.get(), fp), 1);

    std::vector<unsigned char> b = contents(fp);
    // The comment is written before the genre.
    const size_t comment = 60;
    ASSERT_EQ(memcmp(&b[comment], "ICMT", 4), 0);
    EXPECT_EQ(le32(b, comment + 4), 128u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[comment + 8])), std::string(127, 'c'));
    const size_t genre = comment + 8 + 128;
    ASSERT_EQ(memcmp(&b[genre], "IGNR", 4), 0);
    EXPECT_EQ(le32(b, genre + 4), sizeof song->genre + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[genre + 8])),
              std::string(sizeof song->genre, 'g'));
    fclose(fp);
}

// Bytes this process has read so far.
long long bytesRead()
{
    FILE *io = fopen("/proc/self/io", "re");
    if (io == nullptr) return -1;
    long long value = -1;
    char line[128];
    while (fgets(line, sizeof line, io) != nullptr) {
        if (sscanf(line, "rchar: %lld", &value) == 1) break;
    }
    fclose(io);
    return value;
}

// Looking for tags in a large file without them steps over its data
// rather than reading it.
TEST(WavInfoChunk, TheSearchForTagsStepsOverTheData)
{
    const int64_t samples = 4 * 1024 * 1024;
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.length = samples;
    FILE *fp = tmpfile();
    ASSERT_EQ(axWriteWavHeader(&info, fp), 1);
    std::vector<char> zeros(2 * samples, 0);
    ASSERT_EQ(fwrite(zeros.data(), 1, zeros.size(), fp), zeros.size());
    ASSERT_EQ(fflush(fp), 0);
    ASSERT_EQ(fseeko(fp, 12, SEEK_SET), 0);
    AxSongInfo song;
    long long before = bytesRead();
    EXPECT_EQ(axGetWavSongInfo(&song, fp), 0);
    long long read = bytesRead() - before;
    EXPECT_GE(read, 0);
    EXPECT_LT(read, 1024 * 1024);
    fclose(fp);
}

} // namespace
