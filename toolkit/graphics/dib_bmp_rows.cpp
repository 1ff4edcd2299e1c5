// BMP pixel rows: reading them into a DIB layout, with the pixel and
// channel helpers the writer shares.

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "toolkit/graphics/dib_bmp_internal.h"

// Splits a mask into its lowest set bit and its largest field value, so that dividing by the low
// bit does the work of a shift. For 0x07E0 the low bit is 0x20 and max is 0x07E0 / 0x20 = 63.
AxBmpChannel axBmpChannel(uint32_t mask)
{
    // A zero mask gets low and max of 1, since the scaling helpers divide by both. Its field then
    // reads as 0 and writes as no bits.
    if (mask == 0) return {.mask = 0, .low = 1, .max = 1};
    // In two's complement, a value ANDed with its negation keeps just the lowest set bit.
    uint32_t low = mask & (~mask + 1);
    return {.mask = mask, .low = low, .max = mask / low};
}

uint8_t axBmpChannelToByte(AxBmpChannel channel, uint32_t pixel)
{
    // Every field width scales, a 1-bit field too (0 or 255).
    uint64_t field = (pixel & channel.mask) / channel.low;
    uint64_t max = channel.max;
    // Doubling both sides and adding max rounds to nearest in integers. Field 16 of a 5-bit
    // channel gives (16 * 510 + 31) / 62 = 132.
    return static_cast<uint8_t>((field * 255 * 2 + max) / (2 * max));
}

uint32_t axBmpByteToChannel(AxBmpChannel channel, uint8_t value)
{
    uint64_t max = channel.max;
    // The same rounding the other way: 128 in a 5-bit channel gives (128 * 31 * 2 + 255) / 510 =
    // 16. The 64-bit type keeps the product from overflowing for wide masks.
    uint64_t field = (static_cast<uint64_t>(value) * max * 2 + 255) / (2 * 255);
    // The AND drops the value altogether for a zero mask, so an absent channel adds no bits to the
    // pixel.
    return static_cast<uint32_t>(field * channel.low) & channel.mask;
}

int axBmpPixelBytes(uint32_t pixel_format) { return (pixel_format & AX_DIB_FORMAT_EXTRA) ? 4 : 3; }

bool axPlanBmpRows(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                   uint32_t upside_down, AxBmpRowPlan *plan)
{
    int64_t data = axBmpDataSize(header);
    bool depth = header->bV5BitCount == 16 || header->bV5BitCount == 24 || header->bV5BitCount == 32;
    bool compression =
        header->bV5Compression == AX_BMP_BI_RGB || header->bV5Compression == AX_BMP_BI_BITFIELDS;
    // A negative data size means a header out of range, so this test must come before the division
    // that derives the row count.
    if (data < 0 || !depth || !compression) return false;
    plan->width = header->bV5Width;
    plan->file_line = axGetBmpFileLineStride(header);
    // The data size is the line stride times |height|, so the division gives the row count without
    // the height's sign.
    plan->rows = data / plan->file_line;
    // A stride of zero or less asks for memory rows as long as the file's, padding included.
    plan->line_stride = line_stride > 0 ? line_stride : static_cast<int32_t>(plan->file_line);
    // A positive height means that the file stores its bottom row first. Rows are therefore
    // reversed when memory is top-down and the height positive, or memory is upside down and the
    // height negative.
    plan->flip = (upside_down && header->bV5Height < 0) || (!upside_down && header->bV5Height > 0);
    // The defaulted stride is tested too: a 16-bit file 100 pixels wide has 200-byte lines, so a
    // stride of 0 fails here for a 3-byte format, which needs 300.
    return plan->line_stride >= plan->width * axBmpPixelBytes(pixel_format);
}

int64_t axBmpMemoryRowOffset(const AxBmpRowPlan &plan, int64_t file_row)
{
    // With 10 rows and flip set, file row 0 lands in memory row 9 and file row 9 in memory row 0.
    return (plan.flip ? plan.rows - 1 - file_row : file_row) * plan.line_stride;
}

void axBmpPlacePixel(uint8_t *pixel, uint32_t pixel_format, uint8_t r, uint8_t g, uint8_t b, uint8_t extra)
{
    uint8_t *colour = pixel;
    // A leading extra byte moves the colours up by one, while a trailing one sits at index 3.
    // Without either flag the extra value is dropped and just three bytes are written, so packed
    // 3-byte pixels do not spill into their neighbour.
    if (pixel_format & AX_DIB_FORMAT_EXTRA_FIRST) {
        pixel[0] = extra;
        colour = pixel + 1;
    } else if (pixel_format & AX_DIB_FORMAT_EXTRA_LAST) {
        pixel[3] = extra;
    }
    bool blue_first = pixel_format & AX_DIB_FORMAT_BLUE_FIRST;
    colour[0] = blue_first ? b : r;
    colour[1] = g;
    colour[2] = blue_first ? r : b;
}

// Mirrors axBmpPlacePixel: both must agree on where the extra byte and the colours sit, or a
// bitmap would change when written and read back.
void axBmpTakePixel(const uint8_t *pixel, uint32_t pixel_format, uint8_t *r, uint8_t *g, uint8_t *b,
                    uint8_t *extra)
{
    const uint8_t *colour = pixel;
    *extra = 0;
    if (pixel_format & AX_DIB_FORMAT_EXTRA_FIRST) {
        *extra = pixel[0];
        colour = pixel + 1;
    } else if (pixel_format & AX_DIB_FORMAT_EXTRA_LAST) {
        *extra = pixel[3];
    }
    bool blue_first = pixel_format & AX_DIB_FORMAT_BLUE_FIRST;
    *r = blue_first ? colour[2] : colour[0];
    *g = colour[1];
    *b = blue_first ? colour[0] : colour[2];
}

void axBmpMasks(const AxBmpV5Header *header, uint32_t pixel_format, uint32_t masks[4])
{
    masks[0] = header->bV5RedMask;
    masks[1] = header->bV5GreenMask;
    masks[2] = header->bV5BlueMask;
    masks[3] = header->bV5AlphaMask;
    // The alpha mask takes no part in this test: if the three colour masks are 0, it is replaced
    // by the default as well.
    if (masks[0] != 0 || masks[1] != 0 || masks[2] != 0) return;
    bool alpha = pixel_format & AX_DIB_FORMAT_ALPHA;
    if (header->bV5BitCount == 16) {
        // Five bits a colour with the top bit unused, or four bits a channel with alpha lowest
        // when the memory format has alpha.
        const uint32_t plain[4] = {0x7C00, 0x03E0, 0x001F, 0};
        const uint32_t with_alpha[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};
        memcpy(masks, alpha ? with_alpha : plain, sizeof(plain));
    } else {
        // As little-endian bytes, the plain masks mean blue, green, red and an unused byte, while
        // the alpha set means red, green, blue, alpha.
        const uint32_t plain[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
        const uint32_t with_alpha[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
        memcpy(masks, alpha ? with_alpha : plain, sizeof(plain));
    }
}

namespace {

bool masksMatch(const AxBmpV5Header *h, uint32_t r, uint32_t g, uint32_t b)
{
    return h->bV5RedMask == r && h->bV5GreenMask == g && h->bV5BlueMask == b &&
           h->bV5AlphaMask == 0xFF000000u;
}

// Formats the rows of which are the file's rows byte for byte.
bool sameBytes(const AxBmpV5Header *h, uint32_t pixel_format)
{
    if (h->bV5Compression == AX_BMP_BI_RGB)
        return (h->bV5BitCount == 24 && pixel_format == AX_DIB_FORMAT_BGR) ||
               (h->bV5BitCount == 32 && pixel_format == AX_DIB_FORMAT_BGRX);
    // Masks apply to a little-endian value, so red at 0x00FF0000 is the third byte in the file,
    // which matches BGRA memory. Red at 0x000000FF is the first byte and matches RGBA.
    return h->bV5Compression == AX_BMP_BI_BITFIELDS && h->bV5BitCount == 32 && h->bV5AlphaMask != 0 &&
           ((pixel_format == AX_DIB_FORMAT_BGRA && masksMatch(h, 0x00FF0000, 0x0000FF00, 0x000000FF)) ||
            (pixel_format == AX_DIB_FORMAT_RGBA && masksMatch(h, 0x000000FF, 0x0000FF00, 0x00FF0000)));
}

// The geometry of a row transfer, checked against the memory layout: an
// alpha format needs its extra byte, and every row must be addressable.
bool planRows(const AxBmpV5Header *h, uint32_t pixel_format, int32_t line_stride, uint32_t upside_down,
              AxBmpRowPlan *plan)
{
    bool alpha_without_room = (pixel_format & AX_DIB_FORMAT_ALPHA) && !(pixel_format & AX_DIB_FORMAT_EXTRA);
    // The order matters, because the product reads fields that axPlanBmpRows fills in. The limit
    // is reachable within the allowed sides: 32767 rows of 131068 bytes come to more than 4
    // billion.
    return !alpha_without_room && axPlanBmpRows(h, pixel_format, line_stride, upside_down, plan) &&
           plan->rows * plan->line_stride <= INT32_MAX;
}

uint8_t *memoryRow(void *buffer, const AxBmpRowPlan &plan, int64_t file_row)
{
    return static_cast<uint8_t *>(buffer) + axBmpMemoryRowOffset(plan, file_row);
}

// Reads one whole file line at a time, padding included, and spreads its pixels into the memory
// row. A short read returns 0, with the rows before it already stored in the buffer.
int64_t readPlainRows(const AxBmpV5Header *h, uint32_t pixel_format, const AxBmpRowPlan &plan, void *buffer,
                      FILE *fp)
{
    std::vector<uint8_t> line(static_cast<size_t>(plan.file_line));
    int file_bytes = h->bV5BitCount / 8;
    int pixel_bytes = axBmpPixelBytes(pixel_format);
    bool alpha = pixel_format & AX_DIB_FORMAT_ALPHA;
    for (int64_t i = 0; i < plan.rows; i++) {
        if (fread(line.data(), 1, line.size(), fp) != line.size()) {
            axDebug(50, "axReadBmpV50Data", "fread failed: total_nread = %ld\n",
                    static_cast<long>(i * plan.file_line));
            return 0;
        }
        uint8_t *out = memoryRow(buffer, plan, i);
        for (int64_t x = 0; x < plan.width; x++) {
            const uint8_t *p = line.data() + x * file_bytes;
            // Plain files carry no alpha, so an alpha format is made opaque. Otherwise a 32-bit
            // file's fourth byte is kept as it is, and a 24-bit file gives 0.
            uint8_t extra = alpha ? 255 : (file_bytes == 4 ? p[3] : 0);
            axBmpPlacePixel(out + x * pixel_bytes, pixel_format, p[2], p[1], p[0], extra);
        }
    }
    return plan.rows * plan.file_line;
}

} // namespace

int64_t readBmpV5DataWithConversion(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                                    int64_t file_line_stride, int flip, void *buffer, FILE *fp)
{
    AxBmpRowPlan plan;
    // The plan is unset until planRows succeeds, so the stride comparison has to follow it. 24-bit
    // files are refused because the loop below assembles values of two or four bytes.
    if (header == nullptr || buffer == nullptr || fp == nullptr ||
        !planRows(header, pixel_format, line_stride, 0, &plan) || file_line_stride != plan.file_line ||
        header->bV5BitCount == 24)
        return 0;
    // The plan was made as for top-down memory; the caller's flip, already worked out from the
    // real orientation, replaces that result.
    plan.flip = flip != 0;
    uint32_t masks[4];
    axBmpMasks(header, pixel_format, masks);
    AxBmpChannel channels[4] = {axBmpChannel(masks[0]), axBmpChannel(masks[1]), axBmpChannel(masks[2]),
                                axBmpChannel(masks[3])};
    bool alpha = pixel_format & AX_DIB_FORMAT_ALPHA;
    int file_bytes = header->bV5BitCount / 8;
    int pixel_bytes = axBmpPixelBytes(pixel_format);
    std::vector<uint8_t> line(static_cast<size_t>(plan.file_line));
    for (int64_t i = 0; i < plan.rows; i++) {
        if (fread(line.data(), 1, line.size(), fp) != line.size()) {
            axDebug(50, "readBmpV5DataWithConversion", "fread failed: total_nread = %ld\n",
                    static_cast<long>(i * plan.file_line));
            return 0;
        }
        uint8_t *out = memoryRow(buffer, plan, i);
        for (int64_t x = 0; x < plan.width; x++) {
            const uint8_t *p = line.data() + x * file_bytes;
            // Builds the pixel value from little-endian bytes, whatever the byte order of the
            // machine, so that the masks apply to it directly.
            uint32_t value = p[0] | static_cast<uint32_t>(p[1]) << 8;
            if (file_bytes == 4)
                value |= static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            // A file without an alpha field is opaque.
            uint8_t a = alpha && masks[3] == 0 ? 255 : axBmpChannelToByte(channels[3], value);
            axBmpPlacePixel(out + x * pixel_bytes, pixel_format, axBmpChannelToByte(channels[0], value),
                            axBmpChannelToByte(channels[1], value), axBmpChannelToByte(channels[2], value),
                            a);
        }
    }
    // Counts bytes taken from the file, not bytes stored, which differ when the pixel sizes do.
    return plan.rows * plan.file_line;
}

int64_t axReadBmpV50Data(const AxBmpV5Header *header, uint32_t pixel_format, int32_t line_stride,
                         uint32_t upside_down, void *buffer, FILE *fp)
{
    AxBmpRowPlan plan;
    if (header == nullptr || buffer == nullptr || fp == nullptr ||
        !planRows(header, pixel_format, line_stride, upside_down, &plan)) {
        axDebug(10, "axReadBmpV50Data", "wrong format\n");
        return 0;
    }
    // One read can fill the buffer when strides, row order and pixel bytes all agree. If any of
    // them differs, the rows have to be placed one by one.
    if (plan.line_stride == plan.file_line && !plan.flip && sameBytes(header, pixel_format)) {
        size_t total = static_cast<size_t>(plan.rows * plan.file_line);
        if (fread(buffer, 1, total, fp) != total) {
            axDebug(50, "axReadBmpV50Data", "fread failed: total_nread = %ld\n", 0L);
            return 0;
        }
        return plan.rows * plan.file_line;
    }
    // A 24-bit file that declares bit fields has none: its rows are read as
    // plain blue, green, red.
    bool converted = header->bV5BitCount == 16 ||
                     (header->bV5Compression == AX_BMP_BI_BITFIELDS && header->bV5BitCount == 32);
    // The stride handed on is the plan's, where a zero or negative argument has already been
    // replaced by the file's line stride.
    if (converted)
        return readBmpV5DataWithConversion(header, pixel_format, plan.line_stride, plan.file_line, plan.flip,
                                           buffer, fp);
    return readPlainRows(header, pixel_format, plan, buffer, fp);
}
