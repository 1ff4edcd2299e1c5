/*
 * Defines two flat C-style records and the functions that initialise, copy, compare and print
 * them. Presence of a tag is kept apart from its value: info_mask holds a bit for it, and the
 * field has meaning only while that bit is set. Initialise a record before filling it, since
 * readers go by the mask. The assertions pin the layout of the tag record, so a resized slot stops
 * the build instead of moving its neighbours.
 */
#pragma once
// What a sound file holds (AxWaveInfo) and its song tags (AxSongInfo).

#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef struct AxWaveInfo {
    char file_type[32];
    char file_desc[128];
    char file_filter[32];
    int32_t buffer_size;
    int64_t header_size;
    int32_t samp_bit;
    int32_t num_channel;
    double samp_rate;
    int32_t bit_rate;
    // For example, 100 stereo frames give a length of 200.
    int64_t length; // samples over all channels
} AxWaveInfo;

#define AX_SONG_TRACK_MASK 0x1u
#define AX_SONG_TITLE_MASK 0x2u
#define AX_SONG_ARTIST_MASK 0x4u
#define AX_SONG_ALBUM_MASK 0x8u
#define AX_SONG_GENRE_MASK 0x10u
#define AX_SONG_RELEASE_MASK 0x20u
#define AX_SONG_COPYRIGHT_MASK 0x40u
#define AX_SONG_ENGINEER_MASK 0x80u
#define AX_SONG_SOURCE_MASK 0x100u
#define AX_SONG_SOFTWARE_MASK 0x200u
#define AX_SONG_SUBJECT_MASK 0x400u
#define AX_SONG_COMMENT_MASK 0x800u
// From here to 0x100000 the bits are compared by axEqSongInfoV2 and ignored by axEqSongInfo.
#define AX_SONG_ALBUM_ARTIST_MASK 0x1000u
#define AX_SONG_COMPOSER_MASK 0x2000u
#define AX_SONG_LYRICIST_MASK 0x4000u
#define AX_SONG_PRODUCER_MASK 0x8000u
#define AX_SONG_ISRC_MASK 0x10000u
#define AX_SONG_TRACK_TOTAL_MASK 0x20000u
#define AX_SONG_DISC_MASK 0x40000u
#define AX_SONG_DISC_TOTAL_MASK 0x80000u
#define AX_SONG_TEMPO_MASK 0x100000u
// These three bits are outside both comparison masks, so records that differ only here compare
// equal.
#define AX_SONG_ID3V2_2_MASK 0x2000000u
#define AX_SONG_ID3V2_3_MASK 0x4000000u
#define AX_SONG_ID3V2_4_MASK 0x8000000u

// Shared in place with separately built I/O plug-ins: the layout is fixed.
// The second-generation fields live in the tails of older 128-byte slots.
typedef struct AxSongInfo {
    uint32_t info_mask;
    int32_t track;
    char title[128];
    char artist[128];
    char album[128];
    // Shares 128 bytes with album_artist: 32 + 96.
    char genre[32];
    char album_artist[96];
    // Shares 128 bytes with producer and the four integers after it: 48 + 64 + 4 * 4.
    char release[48];
    char producer[64];
    int32_t track_total;
    int32_t disc;
    int32_t disc_total;
    int32_t tempo;
    char copyright[128];
    char engineer[128];
    char source[48];
    char composer[80];
    char software[48];
    char lyricist[80];
    // Shares 128 bytes with isrc: 104 + 24.
    char subject[104];
    char isrc[24];
    char comment[128];
} AxSongInfo;

static_assert(offsetof(AxSongInfo, title) == 8);
static_assert(offsetof(AxSongInfo, genre) == 392);
static_assert(offsetof(AxSongInfo, album_artist) == 424);
static_assert(offsetof(AxSongInfo, release) == 520);
static_assert(offsetof(AxSongInfo, producer) == 568);
static_assert(offsetof(AxSongInfo, track_total) == 632);
static_assert(offsetof(AxSongInfo, tempo) == 644);
static_assert(offsetof(AxSongInfo, copyright) == 648);
static_assert(offsetof(AxSongInfo, source) == 904);
static_assert(offsetof(AxSongInfo, composer) == 952);
static_assert(offsetof(AxSongInfo, software) == 1032);
static_assert(offsetof(AxSongInfo, lyricist) == 1080);
static_assert(offsetof(AxSongInfo, subject) == 1160);
static_assert(offsetof(AxSongInfo, isrc) == 1264);
static_assert(offsetof(AxSongInfo, comment) == 1288);
// The two leading integers take 8 bytes and eleven 128-byte slots follow: 8 + 11 * 128 = 1416.
static_assert(sizeof(AxSongInfo) == 1416);

int axInitWaveInfo(AxWaveInfo *info);
int axCopyWaveInfo(AxWaveInfo *dst, const AxWaveInfo *src);

int axInitSongInfo(AxSongInfo *info);
int axInitSongInfoV2(AxSongInfo *info);
int axCopySongInfo(AxSongInfo *dst, const AxSongInfo *src);
int axCopySongInfoV2(AxSongInfo *dst, const AxSongInfo *src);
int axEqSongInfo(const AxSongInfo *a, const AxSongInfo *b);
int axEqSongInfoV2(const AxSongInfo *a, const AxSongInfo *b);
int axShowSongInfoV2(const AxSongInfo *info, const char *prefix, FILE *stream);
