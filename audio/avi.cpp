/*
 * Reads the front part of an AVI file, from the RIFF header through the stream lists, into an
 * AxAviInfo. axReadAviAVStreamsInfo drives it: it rewinds the file, reads the main header, then
 * reads one list per stream in file order. The readers share the file position, so each must leave
 * it exactly where the next one starts. They return the bytes they covered, with 0 for failure,
 * and the sums also tell how much of a list is left. Formats and indexes are allocated on the way
 * and belong to the info until axFreeAviStreamsInfo releases them.
 */
#include "audio/avi.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "audio/riff.h"
#include "base/debug.h"

namespace {

// Fourteen 32-bit values: the ten named fields and four reserved ones that readAviHeader reads.
constexpr uint32_t kAvihSize = 56;
// Type and handler take 8 bytes, flags 4, priority and language 4, and the eight values after them
// 32, which makes 48.
constexpr uint32_t kStrhValuesSize = 48; // up to the frame rectangle
constexpr uint32_t kBitmapInfoSize = 40;

// The four bytes are consumed even when they don't match, so a caller can't try another name at
// the same place.
bool expectFourCC(const char *name, FILE *fp, const char *message)
{
    char id[4];
    if (fread(id, 1, 4, fp) == 4 && axEqRiffFourCC(id, name)) return true;
    axDebug(1, "readAviHeader", "%s", message);
    return false;
}

// A result of 8 means that both the name and the 32-bit size were read. On success the file stands
// at the chunk's contents.
bool expectChunk(const char *name, uint32_t *size, FILE *fp, const char *message)
{
    char id[4];
    if (axReadRiffFourCC(id, size, fp) == 8 && axEqRiffFourCC(id, name)) return true;
    axDebug(1, "readAviHeader", "%s", message);
    return false;
}

bool readDWords(uint32_t *values, int count, FILE *fp)
{
    for (int i = 0; i < count; i++) {
        if (!axReadRiffDWord(&values[i], fp)) return false;
    }
    return true;
}

// Reads in file order, starting after the type and handler that readAviStreamHeader has already
// taken. A short read may leave the first three fields set, but the caller then gives up the whole
// stream.
bool readStreamValues(AxAviStreamHeader *h, FILE *fp)
{
    uint32_t values[8];
    if (!axReadRiffDWord(&h->flags, fp) || !axReadRiffWord(&h->priority, fp) ||
        !axReadRiffWord(&h->language, fp) || !readDWords(values, 8, fp)) {
        return false;
    }
    h->initial_frames = values[0];
    h->scale = values[1];
    h->rate = values[2];
    h->start = values[3];
    h->length = values[4];
    h->suggested_buffer_size = values[5];
    h->quality = values[6];
    h->sample_size = values[7];
    return true;
}

bool readFrameRect(AxAviStreamHeader *h, FILE *fp)
{
    for (int16_t &side : h->frame) {
        uint16_t v;
        if (!axReadRiffWord(&v, fp)) return false;
        // The sides are signed, so the stored word 0xFFFF becomes -1 instead of 65535.
        side = static_cast<int16_t>(v);
    }
    return true;
}

bool isType(const AxAviStreamHeader *header, const char *type)
{
    return header != nullptr && axEqRiffFourCC(header->type, type);
}

// Stream 3 is named "03wb" if it is audio and "03db" otherwise. The number has to stay below 100
// to be unique, and no terminating zero is written.
void nameChunk(AxAviStream *stream, int number)
{
    const char *kind = axIsAviAudioStream(&stream->header) ? "wb" : "db";
    stream->chunk_name[0] = static_cast<char>('0' + number / 10 % 10);
    stream->chunk_name[1] = static_cast<char>('0' + number % 10);
    stream->chunk_name[2] = kind[0];
    stream->chunk_name[3] = kind[1];
}

// The stream's format from "strf" of this size; other types skip it.
bool readStreamFormat(AxAviStream *stream, uint32_t size, FILE *fp)
{
    int64_t used = 0;
    if (axIsAviVideoStream(&stream->header)) {
        // The record is attached to the stream before it is filled, so a failed read leaves it
        // where axFreeAviStreamsInfo finds it.
        stream->video_format = new (std::nothrow) AxBitmapInfoHeader{};
        if (stream->video_format == nullptr) return false;
        used = readBitmapInfoHeader(stream->video_format, size, fp);
    } else if (axIsAviAudioStream(&stream->header)) {
        stream->audio_format = new (std::nothrow) AxWaveFormat{};
        if (stream->audio_format == nullptr) return false;
        used = readWaveFormatInfo(size, stream->audio_format, fp, 0);
        if (used == 0) axDebug(1, "axReadAviAVStreamsInfo", "Can't read the audio format.\n");
    } else {
        return axSkipRiffChunk(size, fp);
    }
    // A video format of 50 bytes uses 40 here, and the remaining 10 are skipped so that the file
    // stands at the next chunk.
    return used > 0 && axSkipRiffChunk(size - static_cast<uint32_t>(used), fp);
}

// What is left of a stream's LIST: an index chunk is read, the rest skipped.
bool readStreamRest(AxAviStream *stream, int64_t remaining, FILE *fp)
{
    while (remaining >= 8) {
        char id[4];
        uint32_t size;
        if (axReadRiffFourCC(id, &size, fp) != 8) return false;
        // RIFF pads odd chunks to an even length: a size of 5 takes 6 bytes plus the 8-byte
        // header. The 64-bit sum can't wrap for sizes near the 32-bit limit.
        int64_t padded = static_cast<int64_t>(size) + size % 2;
        // The size without padding is compared, so a last chunk whose pad byte isn't counted in
        // the list still passes. With 13 bytes left and a size of 5, remaining ends at -1, which
        // the return below accepts.
        if (8 + static_cast<int64_t>(size) > remaining) return false;
        bool is_index = axEqRiffFourCC(id, "indx") || (id[0] == 'i' && id[1] == 'x');
        // The first index chunk is kept; later ones are skipped like other chunks, so the pointer
        // is never overwritten.
        if (is_index && stream->super_index == nullptr) {
            stream->super_index = new (std::nothrow) AxAviIndex{};
            if (stream->super_index == nullptr) return false;
            int64_t used = readAviIndexChunk(stream->super_index, size, fp);
            if (used == 0 || !axSkipRiffBytes(size - used, fp)) return false;
            if (size % 2 == 1 && !axSkipRiffBytes(1, fp)) return false;
        } else if (!axSkipRiffBytes(padded, fp)) {
            return false;
        }
        remaining -= 8 + padded;
    }
    return remaining <= 0 || axSkipRiffBytes(remaining, fp);
}

// Returns the full length of the stream's list, including its header and pad byte, or 0. The
// header must come first, because the format reader and the chunk name both depend on the stream
// type.
int64_t readStream(AxAviStream *stream, int number, FILE *fp)
{
    uint32_t strf_size = 0;
    int64_t used = readAviStreamHeader(&stream->header, &stream->strl_size, &strf_size, fp);
    if (used == 0 || !readStreamFormat(stream, strf_size, fp)) return 0;
    nameChunk(stream, number);
    int64_t strl_end = 8 + static_cast<int64_t>(stream->strl_size);
    // used runs from the start of the list through the "strf" header. With strl_size 116, a
    // 56-byte "strh" and a 40-byte "strf", 124 - 84 - 40 leaves 0.
    int64_t remaining = strl_end - used - strf_size - strf_size % 2;
    if (!readStreamRest(stream, remaining, fp)) {
        axDebug(1, "axReadAviAVStreamsInfo", "Can't read the rest of stream %d.\n", number);
        return 0;
    }
    return strl_end + stream->strl_size % 2;
}

} // namespace

int axGetAviMaxIndexEntries(void) { return 4086; }

// Expects the file to stand at the RIFF header and doesn't seek. An "avih" of 56 bytes gives 88,
// the offset just after it.
int64_t readAviHeader(AxAviMainHeader *main, FILE *fp)
{
    if (main == nullptr || fp == nullptr) return 0;
    memset(main, 0, sizeof(*main));
    uint32_t size;
    if (!expectChunk("RIFF", &size, fp, "Can't find RIFF chunk.\n") ||
        !expectFourCC("AVI ", fp, "Can't find AVI chunk.\n") ||
        !expectChunk("LIST", &size, fp, "Can't find first LIST chunk.\n") ||
        !expectFourCC("hdrl", fp, "Can't find header list (hdrl).\n") ||
        !expectChunk("avih", &size, fp, "Can't find 'avih'.\n")) {
        return 0;
    }
    // Ten values are written from micro_sec_per_frame onwards, so those fields must stay adjacent
    // and in file order in the struct. A chunk that is too short is refused before anything is
    // read.
    if (size < kAvihSize || !readDWords(&main->micro_sec_per_frame, 10, fp) ||
        !readDWords(main->reserved, 4, fp)) {
        axDebug(1, "readAviHeader", "Can't read header contents.\n");
        return 0;
    }
    // Since 56 is even, the rest is odd exactly when size is, so the padding still comes out
    // right.
    if (!axSkipRiffChunk(size - kAvihSize, fp)) return 0;
    return 12 + 12 + 8 + static_cast<int64_t>(size) + size % 2;
}

// Stops at the contents of "strf" and passes their size out, leaving them to the format reader.
// The result covers everything before that point: 84 for a 56-byte "strh".
int64_t readAviStreamHeader(AxAviStreamHeader *header, uint32_t *strl_size, uint32_t *strf_size, FILE *fp)
{
    if (header == nullptr || strl_size == nullptr || strf_size == nullptr || fp == nullptr) return 0;
    memset(header, 0, sizeof(*header));
    uint32_t strh_size;
    if (!expectChunk("LIST", strl_size, fp, "Can't find 'strl' LIST chunk.\n") ||
        !expectFourCC("strl", fp, "Can't find 'strl'.\n") ||
        !expectChunk("strh", &strh_size, fp, "Can't find 'strh' chunk.\n")) {
        return 0;
    }
    if (fread(header->type, 1, 4, fp) != 4) {
        axDebug(1, "readAviStreamHeader", "Can't find source type.\n");
        return 0;
    }
    if (fread(header->handler, 1, 4, fp) != 4) {
        axDebug(1, "readAviStreamHeader", "Can't find codec type.\n");
        return 0;
    }
    if (strh_size < kStrhValuesSize || !readStreamValues(header, fp)) {
        axDebug(1, "readAviStreamHeader", "Can't read header contents.\n");
        return 0;
    }
    uint32_t used = kStrhValuesSize;
    // The rectangle is optional: a 48-byte header leaves it at the zeros set above, while one of
    // 56 or more fills it.
    if (strh_size >= kStrhValuesSize + 8) {
        if (!readFrameRect(header, fp)) {
            axDebug(1, "readAviStreamHeader", "Can't find rcFrame.\n");
            return 0;
        }
        used += 8;
    }
    if (!axSkipRiffChunk(strh_size - used, fp) ||
        !expectChunk("strf", strf_size, fp, "Can't find 'strf' chunk.\n")) {
        return 0;
    }
    return 12 + 8 + static_cast<int64_t>(strh_size) + strh_size % 2 + 8;
}

// Takes exactly 40 bytes whatever size says; the caller skips the rest. The size field inside the
// data is stored but doesn't steer the reading.
int64_t readBitmapInfoHeader(AxBitmapInfoHeader *h, uint32_t size, FILE *fp)
{
    if (h == nullptr || fp == nullptr || size < kBitmapInfoSize) {
        axDebug(1, "readBitmapInfoHeader", "The video format is too short.\n");
        return 0;
    }
    uint32_t v[9];
    if (!axReadRiffDWord(&h->size, fp) || !readDWords(v, 2, fp) || !axReadRiffWord(&h->planes, fp) ||
        !axReadRiffWord(&h->bit_count, fp) || !readDWords(v + 2, 6, fp)) {
        axDebug(1, "readBitmapInfoHeader", "Can't read the video format.\n");
        return 0;
    }
    h->width = static_cast<int32_t>(v[0]);
    // The height is signed, so 0xFFFFFF10 is kept as -240.
    h->height = static_cast<int32_t>(v[1]);
    h->compression = v[2];
    h->size_image = v[3];
    h->x_pels_per_meter = static_cast<int32_t>(v[4]);
    h->y_pels_per_meter = static_cast<int32_t>(v[5]);
    h->clr_used = v[6];
    h->clr_important = v[7];
    return kBitmapInfoSize;
}

// On success the caller has to release the streams with axFreeAviStreamsInfo; on failure they are
// already released. The result is the file offset after the last stream list: 88 for the main
// header plus, say, 124 for one stream gives 212.
int64_t axReadAviAVStreamsInfo(AxAviInfo *info, FILE *fp)
{
    if (info == nullptr || fp == nullptr) return 0;
    memset(info, 0, sizeof(*info));
    if (fseeko(fp, 0, SEEK_SET) != 0) return 0;
    int64_t total = readAviHeader(&info->main, fp);
    if (total == 0) return 0;
    // Chunk names number the streams with two digits.
    if (info->main.streams > 100) {
        axDebug(1, "axReadAviAVStreamsInfo", "Too many streams: %lu\n",
                static_cast<unsigned long>(info->main.streams));
        return 0;
    }
    // The braces zero every stream, so cleanup after a failure halfway finds null pointers in the
    // streams not yet read.
    info->streams = new (std::nothrow) AxAviStream[info->main.streams]{};
    if (info->main.streams > 0 && info->streams == nullptr) return 0;
    // Set only once the array exists, because the cleanup loop trusts this count.
    info->num_stream = static_cast<int>(info->main.streams);
    for (int i = 0; i < info->num_stream; i++) {
        int64_t used = readStream(&info->streams[i], i, fp);
        if (used == 0) {
            axFreeAviStreamsInfo(info);
            return 0;
        }
        total += used;
    }
    return total;
}

// Works on partly filled streams. What an index holds is released before the index itself, and the
// standard indexes are freed one by one before their array goes.
void axFreeAviStreamsInfo(AxAviInfo *info)
{
    if (info == nullptr) return;
    for (int i = 0; i < info->num_stream; i++) {
        AxAviStream &s = info->streams[i];
        delete s.video_format;
        delete s.audio_format;
        axFreeAviIndex(s.super_index);
        delete s.super_index;
        for (int k = 0; k < s.num_std_index; k++) axFreeAviIndex(&s.std_indexes[k]);
        delete[] s.std_indexes;
    }
    delete[] info->streams;
    // Clearing the pointer and the count makes a second call harmless.
    info->streams = nullptr;
    info->num_stream = 0;
}

// A null header is of no type, so these four tests return 0 for it.
int axIsAviAudioStream(const AxAviStreamHeader *header) { return isType(header, "auds"); }
int axIsAviVideoStream(const AxAviStreamHeader *header) { return isType(header, "vids"); }
int axIsAviInterleavedStream(const AxAviStreamHeader *header) { return isType(header, "iavs"); }
int axIsAviTextStream(const AxAviStreamHeader *header) { return isType(header, "txts"); }

// The smallest list that readAviStreamHeader accepts holds 68 bytes: 4 for "strl", 8 + 48 for
// "strh" and 8 for the "strf" header. A zeroed stream therefore counts as not valid.
int axIsAviStreamValid(const AxAviStream *stream) { return stream != nullptr && stream->strl_size > 67; }
