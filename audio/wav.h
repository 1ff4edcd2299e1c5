#pragma once
// WAV files: the RIFF/WAVE header writer and readers, WAV sample data, and
// the song tags of a WAV file's LIST/INFO chunk. Numbers in the file are
// little-endian.

#include <cstdint>
#include <cstdio>

#include "audio/wave_info.h"

#define AX_WAVE_FORMAT_UNKNOWN 0
#define AX_WAVE_FORMAT_PCM 1
#define AX_WAVE_FORMAT_ADPCM 2
#define AX_WAVE_FORMAT_IEEE_FLOAT 3
#define AX_WAVE_FORMAT_ALAW 6
#define AX_WAVE_FORMAT_MULAW 7
#define AX_WAVE_FORMAT_OKI_ADPCM 16
#define AX_WAVE_FORMAT_DIGISTD 21
#define AX_WAVE_FORMAT_DIGIFIX 22
// The sub-format GUID that follows the extra size names the real tag.
#define AX_WAVE_FORMAT_EXTENSIBLE 0xFFFE

#define AX_WAV_PCM_HEADER_SIZE 44
#define AX_WAV_FLOAT_HEADER_SIZE 58
// Text of a LIST/INFO sub-chunk as read: longer texts are cut.
#define AX_WAV_INFO_TEXT_SIZE 1024

// The fields of a "fmt " chunk (a wave format).
typedef struct AxWaveFormat {
    uint16_t format_tag; // as stored: AX_WAVE_FORMAT_EXTENSIBLE for that form
    uint16_t num_channel;
    uint32_t samp_rate;
    uint32_t avg_bytes_per_sec;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;
    // The extensible form only (0 otherwise).
    uint16_t valid_bits;
    uint32_t channel_mask;
    uint16_t sub_format_tag;
} AxWaveFormat;

// What a WAV header holds; sizes in bytes.
typedef struct AxWavHeader {
    uint32_t riff_size;
    uint32_t fmt_size;
    AxWaveFormat format;
    uint32_t fact_length;      // sample frames of the "fact" chunk; 0 without one
    uint32_t data_size;        // as found; a truncated file gives what is there
    uint32_t stated_data_size; // as the header states it
} AxWavHeader;

const char *axGetWavFormatName(int tag);
int axGetWavFormatTag(const char *name);
// The tag that says how the samples are coded: the sub-format's tag for
// the extensible form, else the tag itself.
int axGetWaveFormatCodingTag(const AxWaveFormat *format);

// Writing headers. The header record's format gives tag, channels, rate
// and bits; the rest is filled in. An odd data size counts its pad byte in
// the RIFF size: whoever writes the data adds that byte.
int axWriteWavHeader(AxWaveInfo *info, FILE *fp);
int axWriteWavHeaderRecord(AxWavHeader *header, int sample_frames, FILE *fp);
// The same with the data size in bytes; refuses sizes a RIFF file cannot
// state (over 4 GiB with the header).
int axWriteWavHeaderSized(AxWavHeader *header, int64_t data_size, FILE *fp);

// Reading headers. The result is the header size (the offset of the first
// data byte), 0 on failure.
int64_t readWavHeader(AxWavHeader *header, FILE *fp, int check, int skip_riff);
int readWaveFormatInfo(uint32_t fmt_size, AxWaveFormat *format, FILE *fp, int check);
int axReadWavInfo(AxWaveInfo *info, FILE *fp);
// As axReadWavInfo; *stated_length gets the length (samples over all
// channels) that the data chunk states when the file holds less, else -1.
int axReadWavInfoStated(AxWaveInfo *info, int64_t *stated_length, FILE *fp);
int axIsWavFile(const char *file_name);
// Why the last WAV header read on this thread refused its file ("Can't find
// fmt chunk"); "" when it did not.
const char *axGetWavErrorText(void);

// Sample data by the wave info's samp_bit and file_desc.
int axReadWavData(AxWaveInfo *info, void *buffer, int count, FILE *fp);
int axWriteWavData(AxWaveInfo *info, const void *data, int count, FILE *fp);

// Song tags in the LIST/INFO chunk after the data, every text of a chunk in
// one code: Shift_JIS in a Japanese locale where all texts fit it, else
// the locale's own (see axPutWavSongInfo).
int axGetWavSongInfo(AxSongInfo *song, FILE *fp);
int axReadWavSongInfo(AxWaveInfo *info, AxSongInfo *song, FILE *fp);
int axPutWavSongInfo(AxSongInfo *song, FILE *fp);
int axWriteWavSongInfo(AxWaveInfo *info, AxSongInfo *song, FILE *fp);
// As axGetWavSongInfo and axReadWavSongInfo; *cut_mask (which may be NULL)
// is cleared with the song info and gets the bits of the texts that are
// longer than their fields, and so kept cut.
int axGetWavSongInfoNotingCut(AxSongInfo *song, FILE *fp, uint32_t *cut_mask);
int axReadWavSongInfoNotingCut(AxWaveInfo *info, AxSongInfo *song, FILE *fp, uint32_t *cut_mask);
// The AxSongInfo bits that the INFO chunk can carry: the texts of the
// sub-chunks above, the album ("IPRD") and the track number ("IPRT").
#define AX_WAV_SONG_INFO_MASK 0xFFFu
