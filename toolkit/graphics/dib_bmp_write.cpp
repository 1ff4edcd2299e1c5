// Writing BMP files: headers, rows and whole files.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/binary_io.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/replace_file.h"
#include "toolkit/graphics/dib_bmp_internal.h"

namespace {

// The byte count written so far and the header's size: a field is written
// only when it lies wholly inside the header.
struct HeaderWriter {
    FILE *fp;
    // The size the header declares for itself, which is the limit that fields are checked against.
    uint32_t size;
    // Includes the bytes written before the writer was set up, so that it can be compared with
    // size directly.
    int64_t count;
    // Stays set after the first failed write and turns later calls into no-ops, so one check after
    // the whole run of fields is enough.
    bool failed = false;

    void dwords(const uint32_t *data, int n)
    {
        // A field that does not fit is skipped and is not a failure. In a 40-byte header the count
        // reaches 40 after bV5ClrImportant, so the red mask, which would end at 44, is left out.
        if (failed || count + 4 * n > size) return;
        if (axFWriteDWORD(data, n, fp) != n) failed = true;
        count += 4 * n;
    }
    void longs(const int32_t *data, int n)
    {
        if (failed || count + 4 * n > size) return;
        if (axFWriteLONG(data, n, fp) != n) failed = true;
        count += 4 * n;
    }
};

// Writes in chunks of up to 64 bytes, so 100 becomes 64 and then 36. A count of zero or less
// writes nothing and succeeds, which lets callers pass a gap that may be empty.
bool writeZeros(int64_t count, FILE *fp)
{
    static const uint8_t zeros[64] = {};
    while (count > 0) {
        size_t n = static_cast<size_t>(std::min<int64_t>(count, sizeof(zeros)));
        if (fwrite(zeros, 1, n, fp) != n) return false;
        count -= static_cast<int64_t>(n);
    }
    return true;
}

// Writes what follows the bit count, in file order, so the calls must not be rearranged. Starting
// from 16 bytes, the count is 40 after bV5ClrImportant, 52 after the blue mask, 108 after the
// gammas and 124 at the end. Failures are left in the writer for the caller to check.
void writeFields(HeaderWriter *w, const AxBmpV5Header *h)
{
    w->dwords(&h->bV5Compression, 1);
    w->dwords(&h->bV5SizeImage, 1);
    w->longs(&h->bV5XPelsPerMeter, 1);
    w->longs(&h->bV5YPelsPerMeter, 1);
    w->dwords(&h->bV5ClrUsed, 1);
    w->dwords(&h->bV5ClrImportant, 1);
    axDebug(100, "axWriteBmpV5Header", "after bV5ClrImportant: write_size = %ld\n",
            static_cast<long>(w->count));
    w->dwords(&h->bV5RedMask, 1);
    w->dwords(&h->bV5GreenMask, 1);
    w->dwords(&h->bV5BlueMask, 1);
    axDebug(100, "axWriteBmpV5Header", "after bV5BlueMask: write_size = %ld\n", static_cast<long>(w->count));
    w->dwords(&h->bV5AlphaMask, 1);
    w->dwords(&h->bV5CSType, 1);
    w->longs(h->bV5Endpoints, 9);
    w->dwords(&h->bV5GammaRed, 1);
    w->dwords(&h->bV5GammaGreen, 1);
    w->dwords(&h->bV5GammaBlue, 1);
    axDebug(100, "axWriteBmpV5Header", "after bV5GammaBlue: write_size = %ld\n", static_cast<long>(w->count));
    w->dwords(&h->bV5Intent, 1);
    w->dwords(&h->bV5ProfileData, 1);
    w->dwords(&h->bV5ProfileSize, 1);
    w->dwords(&h->bV5Reserved, 1);
    axDebug(100, "axWriteBmpV5Header", "after bV5Reserved: write_size = %ld\n", static_cast<long>(w->count));
}

// The geometry of the rows to write, checked against the memory layout.
const uint8_t *sourceRow(const void *data, const AxBmpRowPlan &plan, int64_t file_row)
{
    return static_cast<const uint8_t *>(data) + axBmpMemoryRowOffset(plan, file_row);
}

// Tells whether memory rows already hold the file's bytes, so that one fwrite can do. The second
// part does not test the compression: the caller has planned the rows first, which leaves bit
// fields as the one other kind.
bool blockWritable(const AxBmpV5Header *h, uint32_t pixel_format)
{
    auto masks = [h](uint32_t r, uint32_t g, uint32_t b) {
        return h->bV5RedMask == r && h->bV5GreenMask == g && h->bV5BlueMask == b &&
               h->bV5AlphaMask == 0xFF000000u;
    };
    if (h->bV5Compression == AX_BMP_BI_RGB)
        return (h->bV5BitCount == 24 && pixel_format == AX_DIB_FORMAT_BGR) ||
               (h->bV5BitCount == 32 && pixel_format == AX_DIB_FORMAT_BGRX);
    return h->bV5BitCount == 32 && h->bV5AlphaMask != 0 &&
           ((pixel_format == AX_DIB_FORMAT_BGRA && masks(0x00FF0000, 0x0000FF00, 0x000000FF)) ||
            (pixel_format == AX_DIB_FORMAT_RGBA && masks(0x000000FF, 0x0000FF00, 0x00FF0000)));
}

int64_t writePlainRows(const AxBmpV5Header *h, uint32_t pixel_format, const AxBmpRowPlan &plan,
                       const void *data, FILE *fp)
{
    int file_bytes = h->bV5BitCount / 8;
    int pixel_bytes = axBmpPixelBytes(pixel_format);
    // The zero fill supplies the row padding, which the pixel loop does not reach. Three 24-bit
    // pixels use 9 bytes of a 12-byte line, and the last 3 stay 0.
    std::vector<uint8_t> line(static_cast<size_t>(plan.file_line), 0);
    for (int64_t i = 0; i < plan.rows; i++) {
        const uint8_t *in = sourceRow(data, plan, i);
        for (int64_t x = 0; x < plan.width; x++) {
            uint8_t r, g, b, extra;
            axBmpTakePixel(in + x * pixel_bytes, pixel_format, &r, &g, &b, &extra);
            uint8_t *p = line.data() + x * file_bytes;
            // Plain BMP pixels are stored blue first, whatever the order in memory.
            p[0] = b;
            p[1] = g;
            p[2] = r;
            // For a memory format without an extra byte, axBmpTakePixel has set this to 0.
            if (file_bytes == 4) p[3] = extra;
        }
        if (fwrite(line.data(), 1, line.size(), fp) != line.size()) return 0;
    }
    int64_t total = plan.rows * plan.file_line;
    axDebug(100, "axWriteBmpV5Data", "write by fwrite pixel-by-pixel: total_nwrite = %ld\n",
            static_cast<long>(total));
    return total;
}

} // namespace

int axWriteBmpFileHeader(uint32_t bfSize, uint32_t bfOffBits, FILE *fp)
{
    // Seeks to the start first, so the stream ends up just behind the file header, where
    // axWriteBmpV5Header goes on writing.
    if (fp == nullptr || axSeekFile(fp, 0, SEEK_SET) != 0) return 0;
    const uint16_t reserved[2] = {0, 0};
    if (fwrite("BM", 1, 2, fp) != 2 || axFWriteDWORD(&bfSize, 1, fp) != 1 ||
        axFWriteWORD(reserved, 2, fp) != 2 || axFWriteDWORD(&bfOffBits, 1, fp) != 1)
        return 0;
    return AX_BMP_FILE_HEADER_SIZE;
}

// Writes the header at its declared size, then fills the gap up to bfOffBits so that pixel data
// can follow directly. Returns the bytes written, masks and filling included but not the file
// header, or 0 on failure, when part of the header may already be in the stream.
int axWriteBmpV5Header(const AxBmpV5Header *header, uint32_t bfOffBits, FILE *fp)
{
    // Sizes 13 to 15 are refused because any header above the core size starts with 16 fixed
    // bytes: size, two LONG sides, planes and bit count.
    if (header == nullptr || fp == nullptr || header->bV5Size < AX_BMP_CORE_HEADER_SIZE ||
        header->bV5Size > AX_BMP_V5_HEADER_SIZE || (header->bV5Size > 12 && header->bV5Size < 16))
        return 0;
    if (axFWriteDWORD(&header->bV5Size, 1, fp) != 1) {
        axDebug(10, "axWriteBmpV5Header", "failed: write header->bV5Size\n");
        return 0;
    }
    // The count starts at 4 for the bV5Size field just written.
    HeaderWriter w{.fp = fp, .size = header->bV5Size, .count = 4};
    if (header->bV5Size > AX_BMP_CORE_HEADER_SIZE) {
        if (axFWriteLONG(&header->bV5Width, 1, fp) != 1 || axFWriteLONG(&header->bV5Height, 1, fp) != 1)
            return 0;
        w.count += 8;
    } else {
        // The core header's WORD sides: wider pictures do not fit it.
        if (header->bV5Width < 0 || header->bV5Width > 0xFFFF || header->bV5Height < 0 ||
            header->bV5Height > 0xFFFF)
            return 0;
        const uint16_t sides[2] = {static_cast<uint16_t>(header->bV5Width),
                                   static_cast<uint16_t>(header->bV5Height)};
        axDebug(100, "axWriteBmpV5Header", "bV5Width (WORD) = %d\n", sides[0]);
        if (axFWriteWORD(sides, 2, fp) != 2) return 0;
        w.count += 4;
    }
    if (axFWriteWORD(&header->bV5Planes, 1, fp) != 1 || axFWriteWORD(&header->bV5BitCount, 1, fp) != 1)
        return 0;
    w.count += 4;
    writeFields(&w, header);
    // Fills up a declared size that falls between fields: with a size of 42, fields end at 40 and
    // two zero bytes follow.
    if (w.failed || !writeZeros(header->bV5Size - w.count, fp)) return 0;
    w.count = header->bV5Size;
    if (bfOffBits != 0) {
        // What lies between the header's end and the pixel data. With an offset of 66 and a
        // 40-byte header, 66 - 40 - 14 = 12, just room for three masks; with an offset of 54
        // nothing remains.
        int64_t remaining = static_cast<int64_t>(bfOffBits) - w.count - AX_BMP_FILE_HEADER_SIZE;
        bool bits = header->bV5BitCount == 16 || header->bV5BitCount == 32;
        bool compression =
            header->bV5Compression == AX_BMP_BI_RGB || header->bV5Compression == AX_BMP_BI_BITFIELDS;
        // The three colour masks go directly behind the header if the gap can hold their 12 bytes.
        if (remaining > 11 && bits && compression) {
            const uint32_t masks[3] = {header->bV5RedMask, header->bV5GreenMask, header->bV5BlueMask};
            if (axFWriteDWORD(masks, 3, fp) != 3) return 0;
            w.count += 12;
            remaining -= 12;
        }
        // The rest of the gap is filled with zeros so that the pixel data starts exactly at
        // bfOffBits.
        if (remaining > 0) {
            if (!writeZeros(remaining, fp)) return 0;
            w.count += remaining;
        }
    }
    return static_cast<int>(w.count);
}

int64_t writeBmpV5DataWithConversion(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                                     int64_t file_line_stride, int flip, const void *data, FILE *fp)
{
    AxBmpRowPlan plan;
    // 24-bit headers are turned away because pixels are packed here as values of two or four
    // bytes. The plan must succeed before its file_line can be compared.
    if (header == nullptr || data == nullptr || fp == nullptr || header->bV5BitCount == 24 ||
        !axPlanBmpRows(header, pixel_format, line_stride, 0, &plan) || file_line_stride != plan.file_line)
        return 0;
    // The plan was made with upside_down as 0, so its flip is replaced by the one the caller
    // worked out.
    plan.flip = flip != 0;
    uint32_t masks[4];
    axBmpMasks(header, pixel_format, masks);
    AxBmpChannel channels[4] = {axBmpChannel(masks[0]), axBmpChannel(masks[1]), axBmpChannel(masks[2]),
                                axBmpChannel(masks[3])};
    int file_bytes = header->bV5BitCount / 8;
    int pixel_bytes = axBmpPixelBytes(pixel_format);
    std::vector<uint8_t> line(static_cast<size_t>(plan.file_line), 0);
    for (int64_t i = 0; i < plan.rows; i++) {
        const uint8_t *in = sourceRow(data, plan, i);
        for (int64_t x = 0; x < plan.width; x++) {
            uint8_t r, g, b, extra;
            axBmpTakePixel(in + x * pixel_bytes, pixel_format, &r, &g, &b, &extra);
            // A format without an extra byte counts as opaque, which fills the file's alpha field
            // if it has one. With a zero alpha mask the value adds no bits.
            if ((pixel_format & AX_DIB_FORMAT_EXTRA) == 0) extra = 255;
            // With the 16-bit default masks, red 255, green 128 and blue 0 become 0x7C00, 0x0200
            // and 0, so the value is 0x7E00.
            uint32_t value = axBmpByteToChannel(channels[0], r) | axBmpByteToChannel(channels[1], g) |
                             axBmpByteToChannel(channels[2], b) | axBmpByteToChannel(channels[3], extra);
            uint8_t *p = line.data() + x * file_bytes;
            // Stores the low byte first, as BMP does: 0x7E00 goes out as 00 7E.
            for (int k = 0; k < file_bytes; k++) p[k] = static_cast<uint8_t>(value >> (8 * k));
        }
        if (fwrite(line.data(), 1, line.size(), fp) != line.size()) return 0;
    }
    return plan.rows * plan.file_line;
}

// Picks the cheapest way that gives the right bytes: a single block, plain rows or mask
// conversion. Returns the number of pixel data bytes written, or 0 on failure.
int64_t axWriteBmpV5Data(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                         uint32_t upside_down, const void *data, FILE *fp)
{
    AxBmpRowPlan plan;
    if (header == nullptr || data == nullptr || fp == nullptr ||
        !axPlanBmpRows(header, pixel_format, line_stride, upside_down, &plan))
        return 0;
    // The strides must match as well, since the block includes the row padding, and the row order
    // must already be the file's.
    if (plan.line_stride == plan.file_line && !plan.flip && blockWritable(header, pixel_format)) {
        size_t total = static_cast<size_t>(plan.rows * plan.file_line);
        if (fwrite(data, 1, total, fp) != total) return 0;
        axDebug(100, "axWriteBmpV5Data", "write by fwrite: header->bV5Height = %ld, total_nwrite = %ld\n",
                static_cast<long>(header->bV5Height), static_cast<long>(total));
        return static_cast<int64_t>(total);
    }
    bool plain =
        header->bV5Compression == AX_BMP_BI_RGB && (header->bV5BitCount == 24 || header->bV5BitCount == 32);
    // 24-bit rows are written plain even when the header declares bit fields. 16-bit files go on
    // to the conversion even without bit fields, using the default masks if the header's are 0.
    if (plain || header->bV5BitCount == 24) return writePlainRows(header, pixel_format, plan, data, fp);
    return writeBmpV5DataWithConversion(header, pixel_format, plan.line_stride, plan.file_line, plan.flip,
                                        data, fp);
}

int axSaveBmpFile(const char *path, const AxDIBitmap *bitmap, const AxDIBInfo *file_info,
                  uint32_t strict_mask, int *error)
{
    // Cleared first, so a return of 0 with the error still 0 means the request was refused before
    // any file was opened.
    if (error) *error = 0;
    const uint8_t *data = nullptr;
    // A null bitmap leaves data null, so the one test below covers both cases.
    if (bitmap != nullptr)
        data = bitmap->data ? bitmap->data : static_cast<const uint8_t *>(bitmap->dibitmap);
    if (path == nullptr || data == nullptr || axGetDIBDataSize(bitmap) <= 0) return 0;
    // Without a file_info, the file takes the bitmap's own layout. Working on a copy leaves the
    // caller's record as it was.
    AxDIBInfo wanted = file_info ? *file_info : static_cast<const AxDIBInfo &>(*bitmap);
    AxBmpV5Header header;
    // The mask is passed by the address of this function's own parameter, so a change to it does
    // not reach the caller.
    if (!axSetFileDIBInfoToBmpV5HeaderToWrite(&header, &wanted, &strict_mask)) return 0;
    uint32_t offset = 0;
    // The size and the pixel data offset are needed before anything is written, because the file
    // header at the front holds both.
    uint32_t size = axGetBmpFileSize(&header, &offset);
    AxReplaceFile file;
    if (axBeginReplaceFile(&file, path, 0666) != 1) {
        if (error) *error = file.error;
        return 0;
    }
    FILE *fp = axReplaceFileStream(&file);
    // The steps run in file order and stop at the first failure, each one continuing where the
    // last left the stream. The memory flag is removed from the format because the row code
    // compares whole format values, and an additional bit would make those comparisons fail.
    bool written = fp != nullptr && axWriteBmpFileHeader(size, offset, fp) == AX_BMP_FILE_HEADER_SIZE &&
                   axWriteBmpV5Header(&header, offset, fp) > 0 &&
                   axWriteBmpV5Data(&header, bitmap->pixel_format & ~AX_DIB_FORMAT_MEMORY,
                                    bitmap->line_stride, bitmap->upside_down, data, fp) > 0;
    // The commit is tried just when all parts were written; a failed commit is cleaned up in the
    // same way as a failed write.
    if (!written || axCommitReplaceFile(&file) != 1) {
        // The error is taken before the replacement is abandoned. EIO stands in when the file
        // record holds none, so a failure at this stage does not report 0.
        if (error) *error = file.error != 0 ? file.error : EIO;
        axAbandonReplaceFile(&file);
        return 0;
    }
    return 1;
}
