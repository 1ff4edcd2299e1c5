#pragma once
// AVI files: the main and stream headers, the stream formats, and the
// indexes (AVI 1.0 "idx1" and OpenDML super and standard indexes). The
// readers return the bytes they consumed, 0 on failure with a message on
// the debug printer; the file position is then undefined.

#include <cstdint>
#include <cstdio>

#include "audio/wav.h"

// "avih": fourteen 32-bit values.
typedef struct AxAviMainHeader {
    uint32_t micro_sec_per_frame;
    uint32_t max_bytes_per_sec;
    uint32_t padding_granularity;
    uint32_t flags;
    uint32_t total_frames;
    uint32_t initial_frames;
    uint32_t streams;
    uint32_t suggested_buffer_size;
    uint32_t width;
    uint32_t height;
    uint32_t reserved[4];
} AxAviMainHeader;

// "strh".
typedef struct AxAviStreamHeader {
    char type[4];    // "vids", "auds", "iavs", "txts"
    char handler[4]; // codec
    uint32_t flags;
    uint16_t priority;
    uint16_t language;
    uint32_t initial_frames;
    uint32_t scale;
    uint32_t rate;
    uint32_t start;
    uint32_t length;
    uint32_t suggested_buffer_size;
    uint32_t quality;
    uint32_t sample_size;
    int16_t frame[4]; // left, top, right, bottom
} AxAviStreamHeader;

// The 40-byte BITMAPINFOHEADER of a video stream's format.
typedef struct AxBitmapInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bit_count;
    uint32_t compression;
    uint32_t size_image;
    int32_t x_pels_per_meter;
    int32_t y_pels_per_meter;
    uint32_t clr_used;
    uint32_t clr_important;
} AxBitmapInfoHeader;

#define AX_AVI_INDEX_OF_INDEXES 0x00
#define AX_AVI_INDEX_OF_CHUNKS 0x01
// In a standard index entry's size: set for a chunk that is no key frame.
#define AX_AVI_INDEX_DELTA_FRAME 0x80000000u
// In an "idx1" entry's flags.
#define AX_AVI_IF_KEYFRAME 0x10u

// One entry of any index. Standard index: offset of the chunk's data from
// the base offset. Super index: file offset of a standard index chunk and
// the duration it covers. Old index: id, flags, and the chunk's offset as
// stored.
typedef struct AxAviIndexEntry {
    uint64_t offset;
    uint32_t size;
    uint32_t duration;
    uint32_t flags;
    char chunk_id[4];
} AxAviIndexEntry;

typedef struct AxAviIndex {
    uint16_t longs_per_entry;
    uint8_t sub_type;
    uint8_t type;
    uint32_t entries_in_use;
    char chunk_id[4];
    uint64_t base_offset;
    AxAviIndexEntry *entries;
} AxAviIndex;

typedef struct AxAviStream {
    AxAviStreamHeader header;
    uint32_t strl_size;
    AxBitmapInfoHeader *video_format; // "vids" only
    AxWaveFormat *audio_format;       // "auds" only
    char chunk_name[4];               // "00db", "01wb"
    AxAviIndex *super_index;          // OpenDML super index, or NULL
    AxAviIndex *std_indexes;          // standard indexes, num_std_index of them
    int num_std_index;
} AxAviStream;

typedef struct AxAviInfo {
    AxAviMainHeader main;
    int num_stream;
    AxAviStream *streams;
    int64_t movi_offset; // position of the "movi" list type; 0 until known
} AxAviInfo;

// The most entries that a standard index chunk is given.
int axGetAviMaxIndexEntries(void);

int64_t readAviHeader(AxAviMainHeader *main, FILE *fp);
int64_t readAviStreamHeader(AxAviStreamHeader *header, uint32_t *strl_size, uint32_t *strf_size, FILE *fp);
int64_t readBitmapInfoHeader(AxBitmapInfoHeader *header, uint32_t size, FILE *fp);
int64_t axReadAviAVStreamsInfo(AxAviInfo *info, FILE *fp);
void axFreeAviStreamsInfo(AxAviInfo *info);

// An index chunk whose id and size were read; its entries are allocated.
int64_t readAviIndexChunk(AxAviIndex *index, uint32_t size, FILE *fp);
// Follows the super index of a stream to its standard index chunks.
int readAviStdIndexList(AxAviStream *stream, FILE *fp);
// The "idx1" chunk after "movi"; its entries are allocated into index.
int64_t readAviOldIndexChunk(AxAviIndex *index, int64_t *movi_offset, FILE *fp);
// One standard index per stream from an old index, and back: the merged
// old index holds the file offsets of the chunk headers, in file order.
int convAviOldIndexToStdIndexList(const AxAviIndex *old_index, int64_t movi_offset, AxAviInfo *info);
int convAviStdIndexListToOldIndex(const AxAviInfo *info, AxAviIndex *old_index);
void axFreeAviIndex(AxAviIndex *index);

int axIsAviAudioStream(const AxAviStreamHeader *header);
int axIsAviVideoStream(const AxAviStreamHeader *header);
int axIsAviInterleavedStream(const AxAviStreamHeader *header);
int axIsAviTextStream(const AxAviStreamHeader *header);
int axIsAviStreamValid(const AxAviStream *stream);
// Positions the file at the chunk header of a standard index entry.
int axSeekAviStreamChunk(const AxAviIndex *index, const AxAviIndexEntry *entry, FILE *fp);
