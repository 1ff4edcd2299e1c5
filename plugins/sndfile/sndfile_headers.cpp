/*
 * Reads facts straight from the headers of AIFF, AU and Wave64 files, beside what libsndfile
 * reports. readSoundHeaderFacts recognises the container by its first bytes and hands over to one
 * reader for each kind; a reader that meets a damaged or short header stops and leaves the
 * remaining facts at their defaults. If a Wave64 file needs its format tag replaced, the facts say
 * where, and openWithPlainTag opens the file through callbacks that swap those two bytes in
 * memory. The file itself is not changed.
 */
#include "plugins/sndfile/sndfile_headers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

const unsigned char kW64Riff[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                    0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
const unsigned char kW64Fmt[16] = {'f',  'm',  't',  ' ',  0xF3, 0xAC, 0xD3, 0x11,
                                   0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
// A sub-format GUID of an extensible header holds a plain format tag in its
// first two bytes and these after them.
const unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const unsigned kTagExtensible = 0xFFFE;
// The sub-formats that libsndfile 1.2 reads right under their plain tag
// only: IEEE float, A-law, mu-law.
const unsigned kPlainTags[] = {3, 6, 7};

// All or nothing: short reads are continued and interrupted ones repeated, while an error or the
// end of the file gives false. pread leaves the descriptor's own position alone, so libsndfile can
// use the same descriptor.
bool readAt(int fd, int64_t offset, void *buffer, size_t size)
{
    auto *out = static_cast<unsigned char *>(buffer);
    while (size > 0) {
        const ssize_t n = pread(fd, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        offset += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

uint32_t bigEndian32(const unsigned char *p)
{
    // Widened before the shift, since a byte of 0x80 or more moved up by 24 would overflow a
    // signed int.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint32_t littleEndian32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[1]) << 8 | p[0];
}

unsigned littleEndian16(const unsigned char *p) { return static_cast<unsigned>(p[1]) << 8 | p[0]; }

uint64_t littleEndian64(const unsigned char *p)
{
    return static_cast<uint64_t>(littleEndian32(p + 4)) << 32 | littleEndian32(p);
}

// An IEEE 754 80-bit extended value, big-endian, as AIFF keeps its rate.
double extendedValue(const unsigned char *p)
{
    const int exponent = (p[0] & 0x7F) << 8 | p[1];
    // Unlike a double, this format stores the leading 1 of the mantissa, hence the 63 below. For
    // 44100 Hz the exponent is 16398 and the mantissa 0xAC44 followed by zeros, that is 44100 *
    // 2^48; 16398 - 16383 - 63 = -48 brings it back to 44100.
    const uint64_t mantissa = static_cast<uint64_t>(bigEndian32(p + 2)) << 32 | bigEndian32(p + 6);
    double value;
    if (exponent == 0x7FFF) {
        // The shift drops the stored leading bit, which does not tell infinity from NaN.
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
    } else {
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    }
    return (p[0] & 0x80) != 0 ? -value : value;
}

// The COMM and SSND chunks, wherever they stand among the others.
void readAiffFacts(int fd, SoundHeaderFacts *facts)
{
    bool have_comm = false;
    bool have_ssnd = false;
    // Chunks begin after the 12 bytes of FORM, size and type. The walk ends once both chunks are
    // found, in either order.
    for (int64_t at = 12; at + 8 <= facts->file_size && !(have_comm && have_ssnd);) {
        unsigned char head[8];
        if (!readAt(fd, at, head, sizeof head)) return;
        // Held in 64 bits, so that adding a size near 4 GiB to the position cannot overflow.
        const int64_t size = bigEndian32(head + 4);
        if (!have_comm && memcmp(head, "COMM", 4) == 0) {
            unsigned char comm[18];
            if (size < 18 || !readAt(fd, at + 8, comm, sizeof comm)) return;
            facts->has_rate = true;
            facts->rate = extendedValue(comm + 8);
            // COMM holds the channels in 2 bytes, the frame count in 4, the sample size in 2 and
            // the rate in 10. A count of 0 is taken as not stated.
            facts->stated_frames = bigEndian32(comm + 2);
            facts->states_data = facts->stated_frames > 0;
            have_comm = true;
        } else if (!have_ssnd && memcmp(head, "SSND", 4) == 0) {
            unsigned char offset[4];
            if (!readAt(fd, at + 8, offset, sizeof offset)) return;
            // The sound follows the 8-byte chunk head, the offset field and the block size field.
            // With SSND at 38 and an offset of 0, it starts at 54.
            facts->data_start = at + 16 + bigEndian32(offset);
            have_ssnd = true;
        }
        // Chunks are padded to an even length that the size leaves out: a size of 5 advances by
        // 14.
        at += 8 + size + (size & 1);
    }
}

// The magic tells the byte order: ".snd" is big-endian and "dns." little-endian. The data offset
// stands at byte 4 and the data size at byte 8, where 0xFFFFFFFF means unknown; 0 is treated the
// same way.
void readAuFacts(const unsigned char *head, bool big_endian, SoundHeaderFacts *facts)
{
    const auto field = [&](int at) {
        return big_endian ? bigEndian32(head + at) : littleEndian32(head + at);
    };
    const uint32_t size = field(8);
    facts->data_start = field(4);
    facts->states_data = size != 0 && size != 0xFFFFFFFF;
}

// An extensible fmt chunk whose sub-format is float, A-law or mu-law is
// to be shown with that format's plain tag.
void readW64Facts(int fd, SoundHeaderFacts *facts)
{
    // The first chunk follows a 16-byte GUID, an 8-byte file size and another 16-byte GUID.
    for (int64_t at = 40; at + 24 <= facts->file_size;) {
        unsigned char head[24];
        if (!readAt(fd, at, head, sizeof head)) return;
        const uint64_t size = littleEndian64(head + 16);
        // Wave64 sizes include the 24-byte chunk head, so a smaller one is invalid and could keep
        // the walk from advancing. The upper limit keeps the conversion to a signed position in
        // range.
        if (size < 24 || size > static_cast<uint64_t>(facts->file_size)) return;
        if (memcmp(head, kW64Fmt, sizeof kW64Fmt) == 0) {
            unsigned char fmt[40];
            if (size < 24 + sizeof fmt || !readAt(fd, at + 24, fmt, sizeof fmt)) return;
            const unsigned sub_tag = littleEndian16(fmt + 24);
            if (littleEndian16(fmt) == kTagExtensible &&
                memcmp(fmt + 26, kSubFormatTail, sizeof kSubFormatTail) == 0 &&
                std::find(std::begin(kPlainTags), std::end(kPlainTags), sub_tag) != std::end(kPlainTags)) {
                // The position counts from the start of the file: a fmt chunk at 40 has its tag at
                // 64. The narrowing loses nothing, as the accepted tags are 3, 6 and 7.
                facts->plain_tag_at = at + 24;
                facts->plain_tag = static_cast<unsigned char>(sub_tag);
            }
            return;
        }
        // Chunks start on multiples of 8, so a size of 42 advances by 48.
        at += static_cast<int64_t>((size + 7) & ~uint64_t{7});
    }
}

sf_count_t viewLength(void *user) { return static_cast<PlainTagView *>(user)->size; }

sf_count_t viewSeek(sf_count_t offset, int whence, void *user)
{
    auto *view = static_cast<PlainTagView *>(user);
    const int64_t base = whence == SEEK_CUR ? view->position : whence == SEEK_END ? view->size : 0;
    // A target before the start is refused and the position kept. One past the end is accepted,
    // and reads there return 0.
    if (offset < -base) return -1;
    view->position = base + offset;
    return view->position;
}

sf_count_t viewRead(void *data, sf_count_t count, void *user)
{
    auto *view = static_cast<PlainTagView *>(user);
    const int64_t start = view->position;
    // Cut to the size taken with the facts, so the full read below does not fail merely for asking
    // beyond the end.
    const int64_t end = std::min(start + count, view->size);
    if (end <= start || !readAt(view->fd, start, data, static_cast<size_t>(end - start))) return 0;
    const unsigned char tag[2] = {view->tag, 0};
    // The tag is little-endian, low byte first. Each byte is tested by itself because a read may
    // begin or end between the two: with the tag at 64, a read from 65 gets only the 0.
    for (int i = 0; i < 2; i++) {
        const int64_t at = view->tag_at + i;
        if (at >= start && at < end) static_cast<unsigned char *>(data)[at - start] = tag[i];
    }
    view->position = end;
    return end - start;
}

// The view is opened for reading only; the callback just fills its place in the table.
sf_count_t viewWrite(const void *, sf_count_t, void *) { return 0; }

sf_count_t viewTell(void *user) { return static_cast<PlainTagView *>(user)->position; }

} // namespace

// Never fails outright. A file under 24 bytes, or of another kind, yields its size and defaults
// for the rest. The size is set first because the chunk walks are bounded by it.
SoundHeaderFacts readSoundHeaderFacts(int fd)
{
    SoundHeaderFacts facts;
    struct stat status;
    if (fstat(fd, &status) != 0) return facts;
    facts.file_size = status.st_size;
    unsigned char head[24];
    if (!readAt(fd, 0, head, sizeof head)) return facts;
    if (memcmp(head, "FORM", 4) == 0 &&
        (memcmp(head + 8, "AIFF", 4) == 0 || memcmp(head + 8, "AIFC", 4) == 0))
        readAiffFacts(fd, &facts);
    else if (memcmp(head, ".snd", 4) == 0 || memcmp(head, "dns.", 4) == 0)
        readAuFacts(head, head[0] == '.', &facts);
    else if (memcmp(head, kW64Riff, sizeof kW64Riff) == 0)
        readW64Facts(fd, &facts);
    return facts;
}

// Meant for facts in which readW64Facts has set the tag position. The callbacks use the view for
// as long as the sound file is open, so it must stay at its address until sf_close. The library
// never sees fd, so the caller keeps it open until then and closes it.
SNDFILE *openWithPlainTag(int fd, const SoundHeaderFacts &facts, PlainTagView *view, SF_INFO *info)
{
    view->fd = fd;
    view->size = facts.file_size;
    view->position = 0;
    view->tag_at = facts.plain_tag_at;
    view->tag = facts.plain_tag;
    SF_VIRTUAL_IO io = {viewLength, viewSeek, viewRead, viewWrite, viewTell};
    return sf_open_virtual(&io, SFM_READ, info, view);
}
