// BMP files: headers, their checks and reading the rows.

#include "toolkit/graphics/dib_bmp.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <vector>

#include "base/binary_io.h"
#include "base/debug.h"
#include "base/file.h"
#include "toolkit/graphics/dib_bmp_internal.h"

namespace {

// The byte count read so far and the header's declared size: a field is
// read only when it lies wholly inside the header.
struct HeaderReader {
    FILE *fp;
    uint32_t size;
    // Bytes taken since the start of the info header, without the 14-byte file header. Masks and
    // gap bytes are added later, and axReadBmpV5Header returns the sum.
    int64_t count;
    // Once set, fits() refuses every further field, so readFields can run its whole list and the
    // caller tests for failure once, afterwards.
    bool failed = false;

    // With a 40-byte header the count reaches 40 after bV5ClrImportant; bV5RedMask would end at
    // 44, so it keeps the zero the record was cleared to.
    bool fits(int64_t bytes) const { return !failed && count + bytes <= size; }
    void dwords(uint32_t *data, int n)
    {
        if (!fits(4 * n)) return;
        if (axFReadDWORD(data, n, fp) != n) failed = true;
        count += 4 * n;
    }
    void longs(int32_t *data, int n)
    {
        if (!fits(4 * n)) return;
        if (axFReadLONG(data, n, fp) != n) failed = true;
        count += 4 * n;
    }
};

// Size of a regular file, -1 for streams whose size is unknown.
int64_t streamSize(FILE *fp)
{
    struct stat st;
    // A pipe has no size to compare with; fitsFile and axReadBmpFileHeader take the -1 as leave to
    // skip their checks against the end of the file.
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

bool readSize(HeaderReader *reader, AxBmpV5Header *header)
{
    if (axFReadDWORD(&header->bV5Size, 1, reader->fp) != 1) {
        axDebug(10, "axReadBmpV5Header", "axFReadDWORD failed\n");
        return false;
    }
    // The size field counts itself, so the count starts at 4.
    reader->size = header->bV5Size;
    reader->count = 4;
    // A header smaller than the core one, or one that cannot hold the
    // 32-bit width and height it announces, is no header.
    if (header->bV5Size < AX_BMP_CORE_HEADER_SIZE || (header->bV5Size > 12 && header->bV5Size < 16)) {
        axDebug(10, "axReadBmpV5Header", "wrong format\n");
        return false;
    }
    return true;
}

// Reads without asking fits(): readSize has already refused sizes that could not hold these
// fields. The count leaves here at 12 for a core header and at 16 for a larger one.
bool readDimensions(HeaderReader *reader, AxBmpV5Header *header)
{
    FILE *fp = reader->fp;
    if (header->bV5Size > AX_BMP_CORE_HEADER_SIZE) {
        if (axFReadLONG(&header->bV5Width, 1, fp) != 1 || axFReadLONG(&header->bV5Height, 1, fp) != 1)
            return false;
        reader->count += 8;
    } else {
        // Core dimensions are unsigned 16-bit values, so a core height is never negative and such
        // a picture is always stored bottom row first.
        uint16_t width = 0, height = 0;
        if (axFReadWORD(&width, 1, fp) != 1 || axFReadWORD(&height, 1, fp) != 1) return false;
        header->bV5Width = width;
        header->bV5Height = height;
        reader->count += 4;
    }
    if (axFReadWORD(&header->bV5Planes, 1, fp) != 1 || axFReadWORD(&header->bV5BitCount, 1, fp) != 1)
        return false;
    reader->count += 4;
    return true;
}

// Nothing seeks between these reads, so the calls must keep the order of the fields in the file.
// After a core header the count already equals the size and none of them reads.
void readFields(HeaderReader *reader, AxBmpV5Header *h)
{
    reader->dwords(&h->bV5Compression, 1);
    reader->dwords(&h->bV5SizeImage, 1);
    reader->longs(&h->bV5XPelsPerMeter, 1);
    reader->longs(&h->bV5YPelsPerMeter, 1);
    reader->dwords(&h->bV5ClrUsed, 1);
    reader->dwords(&h->bV5ClrImportant, 1);
    reader->dwords(&h->bV5RedMask, 1);
    reader->dwords(&h->bV5GreenMask, 1);
    reader->dwords(&h->bV5BlueMask, 1);
    reader->dwords(&h->bV5AlphaMask, 1);
    reader->dwords(&h->bV5CSType, 1);
    reader->longs(h->bV5Endpoints, 9);
    reader->dwords(&h->bV5GammaRed, 1);
    reader->dwords(&h->bV5GammaGreen, 1);
    reader->dwords(&h->bV5GammaBlue, 1);
    reader->dwords(&h->bV5Intent, 1);
    reader->dwords(&h->bV5ProfileData, 1);
    reader->dwords(&h->bV5ProfileSize, 1);
    reader->dwords(&h->bV5Reserved, 1);
}

// The masks some writers put after a 40-byte header; true when read.
bool readTrailingMasks(AxBmpV5Header *h, int64_t remaining, HeaderReader *reader)
{
    bool bits = h->bV5BitCount == 16 || h->bV5BitCount == 32;
    // Only bit fields have masks; a colour table after a plain header, or
    // after a header with mask fields of its own, is no mask.
    bool compression = h->bV5Compression == AX_BMP_BI_BITFIELDS;
    // Three masks after the first 40 bytes end at byte 52, so a header of at least that size has
    // delivered them through readFields.
    bool header_has_masks = h->bV5Size >= 52;
    // The three masks need 12 bytes before the pixels. With a 40-byte header, bfOffBits 66 leaves
    // 66 - 14 - 40 = 12 and they are read; bfOffBits 54 leaves 0 and they are not.
    if (remaining <= 11 || !bits || !compression || header_has_masks || h->bV5RedMask != 0 ||
        h->bV5GreenMask != 0 || h->bV5BlueMask != 0)
        return false;
    uint32_t r = 0, g = 0, b = 0;
    int valid = 0;
    int bytes = axReadBmpBitMasks(&r, &g, &b, &valid, reader->fp);
    reader->count += bytes;
    if (bytes != 12) reader->failed = true;
    // Masks that fail the check are consumed but not stored. The result is still true, because the
    // caller must take the 12 bytes off the gap either way.
    if (bytes == 12 && valid) {
        h->bV5RedMask = r;
        h->bV5GreenMask = g;
        h->bV5BlueMask = b;
    }
    return true;
}

// The data a header announces must lie inside the file: the colour table
// between the header and the pixels, and every row.
bool fitsFile(const AxBmpV5Header *h, int64_t data_start, int64_t header_end, int64_t file_size)
{
    int64_t table_entry = h->bV5Size == AX_BMP_CORE_HEADER_SIZE ? 3 : 4;
    // The cap on the entry count comes first; the table must then end at or before the pixels.
    // When no offset was given, data_start equals header_end, so any nonzero bV5ClrUsed is
    // refused.
    if (h->bV5ClrUsed > (1u << 24) || header_end + table_entry * h->bV5ClrUsed > data_start) return false;
    if (file_size < 0) return true;
    if (data_start > file_size) return false;
    // Other compressions have no fixed row length, so only the stated image size can be held
    // against the file.
    if (h->bV5Compression != AX_BMP_BI_RGB && h->bV5Compression != AX_BMP_BI_BITFIELDS)
        return h->bV5SizeImage <= file_size - data_start;
    // A 3 x 2 picture of 24 bits has rows of 12 bytes, 24 in all: a stated size of 20 is refused,
    // 0 or 24 passes if the file holds 24 bytes after data_start.
    int64_t rows = axBmpDataSize(h);
    if (rows < 0 || rows > file_size - data_start) return false;
    // A stated image size (0: not stated) must cover the rows and lie
    // inside the file.
    return h->bV5SizeImage == 0 || (h->bV5SizeImage >= rows && h->bV5SizeImage <= file_size - data_start);
}

} // namespace

int64_t axGetBmpFileLineStride(const AxBmpV5Header *header)
{
    if (header == nullptr || header->bV5Width <= 0 || header->bV5BitCount == 0 || header->bV5BitCount > 64)
        return -1;
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes. The width is widened first so that the product is not computed in 32 bits.
    return (static_cast<int64_t>(header->bV5Width) * header->bV5BitCount + 31) / 32 * 4;
}

int64_t axBmpDataSize(const AxBmpV5Header *header)
{
    int64_t line = axGetBmpFileLineStride(header);
    // The sign of the height only gives the row order. INT32_MIN is refused here, which lets
    // callers negate a height in 32 bits once this function has accepted it.
    if (line < 0 || header->bV5Height == 0 || header->bV5Height == INT32_MIN) return -1;
    int64_t rows = header->bV5Height < 0 ? -static_cast<int64_t>(header->bV5Height) : header->bV5Height;
    int64_t size = 0;
    if (__builtin_mul_overflow(line, rows, &size)) return -1; // 2^31 rows of 2^34 bytes do not fit
    return size;
}

// Rewinds the stream and leaves it just after the 14 bytes, where axReadBmpV5Header expects it. An
// offset of 0 is accepted and means that none was stated.
int axReadBmpFileHeader(uint32_t *bfSize, uint32_t *bfOffBits, FILE *fp)
{
    if (fp == nullptr || axSeekFile(fp, 0, SEEK_SET) != 0) return 0;
    char magic[2];
    uint16_t reserved[2];
    uint32_t size = 0, offset = 0;
    if (fread(magic, 1, 2, fp) != 2 || magic[0] != 'B' || magic[1] != 'M') return 0;
    if (axFReadDWORD(&size, 1, fp) != 1 || axFReadWORD(reserved, 2, fp) != 2 ||
        axFReadDWORD(&offset, 1, fp) != 1)
        return 0;
    int64_t file_size = streamSize(fp);
    // Pixels that start beyond the end, or inside the file header, are a lie.
    if (offset != 0 && (offset < AX_BMP_FILE_HEADER_SIZE + AX_BMP_CORE_HEADER_SIZE ||
                        (file_size >= 0 && offset > file_size))) {
        axDebug(10, "axReadBmpFileHeader", "wrong format\n");
        return 0;
    }
    if (bfSize) *bfSize = size;
    if (bfOffBits) *bfOffBits = offset;
    return AX_BMP_FILE_HEADER_SIZE;
}

// Must be called with the stream at the end of the file header. On success the stream stands at
// the pixels if bfOffBits is given, otherwise right after the info header.
int axReadBmpV5Header(AxBmpV5Header *header, uint32_t bfOffBits, FILE *fp)
{
    if (header == nullptr || fp == nullptr) return 0;
    *header = AxBmpV5Header{};
    HeaderReader reader{.fp = fp, .size = 0, .count = 0};
    if (!readSize(&reader, header)) return 0;
    if (!readDimensions(&reader, header)) return 0;
    readFields(&reader, header);
    if (reader.failed) return 0;
    // Mask fields mean something only with bit fields; writers fill them in
    // for plain files too (an alpha mask over 24-bit rows).
    if (header->bV5Compression == AX_BMP_BI_RGB)
        header->bV5RedMask = header->bV5GreenMask = header->bV5BlueMask = header->bV5AlphaMask = 0;
    // Bytes of a larger header than ours are passed over.
    if (reader.count < header->bV5Size) {
        if (axSeekFile64(fp, header->bV5Size - reader.count, SEEK_CUR) != 0) return 0;
        reader.count = header->bV5Size;
    }
    // Kept apart from the count: it moves past the masks but not over the gap below, since that
    // gap is where fitsFile looks for the colour table.
    int64_t header_end = AX_BMP_FILE_HEADER_SIZE + reader.count;
    if (bfOffBits != 0) {
        int64_t remaining = static_cast<int64_t>(bfOffBits) - reader.count - AX_BMP_FILE_HEADER_SIZE;
        if (remaining < 0) {
            axDebug(10, "axReadBmpV5Header", "wrong format\n");
            return 0;
        }
        if (readTrailingMasks(header, remaining, &reader)) {
            if (reader.failed) return 0;
            remaining -= 12;
            header_end += 12;
        }
        if (remaining > 0) {
            if (axSeekFile64(fp, remaining, SEEK_CUR) != 0) return 0;
            reader.count += remaining;
        }
    }
    // 16-bit rows without masks are read as 5-5-5. This has to follow readTrailingMasks, which
    // declines as soon as a mask is nonzero and would leave the file's own masks unread.
    if (header->bV5BitCount == 16 && header->bV5RedMask == 0 && header->bV5GreenMask == 0 &&
        header->bV5BlueMask == 0) {
        header->bV5RedMask = 0x7C00;
        header->bV5GreenMask = 0x03E0;
        header->bV5BlueMask = 0x001F;
    }
    int64_t data_start = bfOffBits != 0 ? bfOffBits : header_end;
    if (!fitsFile(header, data_start, header_end, streamSize(fp))) {
        axDebug(10, "axReadBmpV5Header", "wrong format\n");
        return 0;
    }
    axDebug(80, "axReadBmpV5Header", "read_size = %ld\n", static_cast<long>(reader.count));
    return static_cast<int>(reader.count);
}

// Each mask must be one unbroken run of bits or zero, and no two may share a bit. Three zero masks
// therefore pass.
int axCheckBmpBitMasks(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask)
{
    auto one_run = [](uint32_t m) {
        if (m == 0) return true;
        // Adding the lowest set bit to an unbroken run carries through to a single bit: 0x7C00 +
        // 0x0400 = 0x8000. With a hole, 0x5000 + 0x1000 = 0x6000 keeps two bits. 64 bits hold the
        // carry out of 0xFF000000.
        uint64_t sum = static_cast<uint64_t>(m) + (m & (~m + 1));
        return (sum & (sum - 1)) == 0;
    };
    if (!one_run(red_mask) || !one_run(green_mask) || !one_run(blue_mask)) return 0;
    return (red_mask & green_mask) == 0 && (red_mask & blue_mask) == 0 && (green_mask & blue_mask) == 0 ? 1
                                                                                                        : 0;
}

// The outputs are written even after a short read, with zeros for a null stream, so callers must
// go by the byte count and the valid flag. Any output pointer may be null.
int axReadBmpBitMasks(uint32_t *red_mask, uint32_t *green_mask, uint32_t *blue_mask, int *valid, FILE *fp)
{
    uint32_t masks[3] = {0, 0, 0};
    int read = fp == nullptr ? 0 : axFReadDWORD(masks, 3, fp);
    if (red_mask) *red_mask = masks[0];
    if (green_mask) *green_mask = masks[1];
    if (blue_mask) *blue_mask = masks[2];
    if (valid) *valid = read == 3 && axCheckBmpBitMasks(masks[0], masks[1], masks[2]);
    return read * 4;
}

int axGetFileDIBInfoFromBmpV5HeaderToRead(const AxBmpV5Header *header, AxDIBInfo *file_info)
{
    if (header == nullptr || file_info == nullptr) return 0;
    uint16_t bits = header->bV5BitCount;
    bool depth = bits == 16 || bits == 24 || bits == 32;
    bool compression =
        header->bV5Compression == AX_BMP_BI_RGB || header->bV5Compression == AX_BMP_BI_BITFIELDS;
    // axBmpDataSize has already turned away a zero height and a width below 1; the side limits
    // then make the negation further down harmless.
    if (!depth || !compression || axBmpDataSize(header) < 0 || header->bV5Width > AX_BMP_MAX_SIDE ||
        header->bV5Height > AX_BMP_MAX_SIDE || header->bV5Height < -AX_BMP_MAX_SIDE) {
        axDebug(10, "axGetFileDIBInfoFromBmpV5HeaderToRead", "wrong format\n");
        return 0;
    }
    file_info->width = header->bV5Width;
    file_info->upside_down = header->bV5Height < 0 ? 0 : 1;
    file_info->height = header->bV5Height < 0 ? -header->bV5Height : header->bV5Height;
    // The 16-bit case reports 5 bits whatever the masks say. The two strides of file_info are left
    // untouched.
    file_info->bit_size = bits == 16 ? 5 : 8;
    // The alpha mask decides before the depth does, so a 16-bit file with one is reported as BGRA
    // with a bit size of 5.
    if (header->bV5AlphaMask != 0)
        file_info->pixel_format = AX_DIB_FORMAT_BGRA;
    else
        file_info->pixel_format = bits == 24 ? AX_DIB_FORMAT_BGR : AX_DIB_FORMAT_BGRX;
    return 1;
}
