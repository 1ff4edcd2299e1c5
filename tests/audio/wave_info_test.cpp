/*
 * Checks how audio format and song tag records are initialised, copied, compared and printed. The
 * song tests start from a cleared record and set mask bits and fields by hand, because the mask
 * decides which fields count. Comparison comes in two generations, the older one heeding fewer
 * mask bits.
 */
#include "audio/wave_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(WaveInfo, InitGivesEmptyTextsAndDefaultFormat)
{
    AxWaveInfo info;
    // The non-zero fill exposes a member that the initialiser skips, which could otherwise hold
    // the expected value by luck.
    memset(&info, 0x5A, sizeof(info));
    ASSERT_EQ(axInitWaveInfo(&info), 1);
    EXPECT_STREQ(info.file_type, "");
    EXPECT_STREQ(info.file_desc, "");
    EXPECT_STREQ(info.file_filter, "");
    EXPECT_EQ(info.buffer_size, 0);
    EXPECT_EQ(info.header_size, 0);
    EXPECT_EQ(info.length, 0);
    EXPECT_EQ(info.samp_bit, 16);
    EXPECT_EQ(info.num_channel, 1);
    EXPECT_EQ(info.samp_rate, 8000.0);
    EXPECT_EQ(axInitWaveInfo(nullptr), 0);

    AxWaveInfo copy;
    strcpy(info.file_type, "wav");
    ASSERT_EQ(axCopyWaveInfo(&copy, &info), 1);
    // Comparing raw bytes also covers what lies behind the text terminators, so a copy made with
    // strcpy alone could fail here.
    EXPECT_EQ(memcmp(&copy, &info, sizeof(info)), 0);
}

AxSongInfo cleared()
{
    AxSongInfo info;
    axInitSongInfoV2(&info);
    return info;
}

TEST(SongInfo, ClearedRecordsAreEqual)
{
    AxSongInfo a = cleared(), b = cleared();
    EXPECT_EQ(axEqSongInfo(&a, &b), 1);
    EXPECT_EQ(axEqSongInfoV2(&a, &b), 1);
    EXPECT_EQ(axEqSongInfo(&a, nullptr), 0);
}

TEST(SongInfo, MaskDifferencesMakeRecordsUnequal)
{
    // The older comparison heeds bits 0 to 11: with bit 12 set in one record it still answers 1,
    // while the newer one answers 0. Both argument orders are tried because a check driven by the
    // first mask alone would miss a bit set in the second.
    for (int bit = 0; bit <= 20; bit++) {
        AxSongInfo a = cleared(), b = cleared();
        a.info_mask = 1u << bit;
        EXPECT_EQ(axEqSongInfoV2(&a, &b), 0) << "bit " << bit;
        EXPECT_EQ(axEqSongInfoV2(&b, &a), 0) << "bit " << bit;
        EXPECT_EQ(axEqSongInfo(&a, &b), bit <= 11 ? 0 : 1) << "bit " << bit;
    }
}

TEST(SongInfo, FieldsWithoutTheirBitAreNotCompared)
{
    AxSongInfo a = cleared(), b = cleared();
    strcpy(a.title, "one");
    strcpy(b.title, "two");
    a.tempo = 120;
    EXPECT_EQ(axEqSongInfoV2(&a, &b), 1);
    a.info_mask = b.info_mask = AX_SONG_TITLE_MASK;
    EXPECT_EQ(axEqSongInfo(&a, &b), 0);
    strcpy(b.title, "one");
    EXPECT_EQ(axEqSongInfo(&a, &b), 1);
}

TEST(SongInfo, TempoComparisonIsSymmetric)
{
    AxSongInfo a = cleared(), b = cleared();
    a.info_mask = AX_SONG_TEMPO_MASK;
    a.tempo = 120;
    EXPECT_EQ(axEqSongInfoV2(&a, &b), 0);
    EXPECT_EQ(axEqSongInfoV2(&b, &a), 0);
}

TEST(SongInfo, SecondGenerationTextsCompared)
{
    AxSongInfo a = cleared(), b = cleared();
    a.info_mask = b.info_mask = AX_SONG_COMPOSER_MASK | AX_SONG_ISRC_MASK;
    strcpy(a.composer, "x");
    strcpy(b.composer, "x");
    strcpy(a.isrc, "ABC");
    EXPECT_EQ(axEqSongInfo(&a, &b), 1);
    EXPECT_EQ(axEqSongInfoV2(&a, &b), 0);
}

std::string show(const AxSongInfo &info, const char *prefix)
{
    char *data = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&data, &size);
    axShowSongInfoV2(&info, prefix, stream);
    // Closing the memory stream brings data and size up to date, so it must precede building the
    // string. The buffer is the caller's to free.
    fclose(stream);
    std::string text(data, size);
    free(data);
    return text;
}

TEST(SongInfo, PrintsPresentTagsInOrder)
{
    AxSongInfo info = cleared();
    info.info_mask = AX_SONG_TRACK_MASK | AX_SONG_TRACK_TOTAL_MASK;
    info.track = 3;
    info.track_total = 12;
    EXPECT_EQ(show(info, "> "), "> Track: 3 / 12\n");

    info = cleared();
    info.info_mask = AX_SONG_TITLE_MASK | AX_SONG_ALBUM_ARTIST_MASK | AX_SONG_DISC_MASK |
                     AX_SONG_SOURCE_MASK | AX_SONG_COMMENT_MASK;
    strcpy(info.title, "T");
    strcpy(info.album_artist, "AA");
    info.disc = 2;
    // The source bit is set and the text filled, yet the expected output has no line for it.
    strcpy(info.source, "never shown");
    strcpy(info.comment, "C");
    EXPECT_EQ(show(info, nullptr), "Title: T\nAlbum Artist: AA\nDisc: 2\nComment: C\n");
}

TEST(SongInfo, FullSlotWithoutTerminatorIsBounded)
{
    AxSongInfo a = cleared();
    a.info_mask = AX_SONG_ISRC_MASK;
    // Filling the array to its last byte leaves no terminator, so comparing and printing must stop
    // at the array size.
    memset(a.isrc, 'I', sizeof(a.isrc));
    memset(a.comment, 'C', sizeof(a.comment));
    AxSongInfo b = a;
    EXPECT_EQ(axEqSongInfoV2(&a, &b), 1);
    EXPECT_EQ(show(a, nullptr), "ISRC: " + std::string(sizeof(a.isrc), 'I') + "\n");
}

} // namespace
