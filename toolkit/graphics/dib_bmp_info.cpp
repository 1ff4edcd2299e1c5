// Layouts from BMP headers and headers from layouts.

#include <climits>

#include "base/debug.h"
#include "toolkit/graphics/dib_bmp_internal.h"

namespace {

// Pixel kinds and settings the BMP code cannot give, when the strict mask
// demands them.
bool strictRefuses(const AxDIBInfo *info, uint32_t strict)
{
    uint32_t f = info->pixel_format;
    // A kind is refused only if its strict bit is set as well. Without that bit the request goes
    // on, and the callers settle on a layout they can give.
    return ((strict & AX_DIB_STRICT_NO_KIND_100) && (f & AX_DIB_FORMAT_KIND_100)) ||
           ((strict & AX_DIB_STRICT_NO_KIND_400) && (f & AX_DIB_FORMAT_KIND_400)) ||
           ((strict & AX_DIB_STRICT_NO_KIND_80) && (f & AX_DIB_FORMAT_KIND_80)) ||
           ((strict & AX_DIB_STRICT_NO_KIND_200) && (f & AX_DIB_FORMAT_KIND_200)) ||
           ((strict & AX_DIB_STRICT_PREMULTIPLIED) && (f & AX_DIB_FORMAT_PREMULTIPLIED));
}

// Premultiplied implies alpha, so the alpha bit is set when the other is cleared: 59 (BGRA
// premultiplied) becomes 27 (BGRA). Only the format word changes, not pixels.
uint32_t plainAlpha(uint32_t format)
{
    if (format & AX_DIB_FORMAT_PREMULTIPLIED)
        format = (format & ~AX_DIB_FORMAT_PREMULTIPLIED) | AX_DIB_FORMAT_ALPHA;
    return format;
}

// Line stride of a memory layout; -1 when height rows of it would not fit
// one allocation.
int64_t memoryLineStride(int64_t width, int64_t pixel_stride, int64_t height)
{
    // Rows are padded to 4 bytes: 5 pixels of 3 bytes are 120 bits, (120 + 31) / 32 = 4 words, 16
    // bytes. Signs are not checked here; callers do that themselves.
    int64_t line = (width * pixel_stride * 8 + 31) / 32 * 4;
    return line * height > INT_MAX ? -1 : line;
}

// Added to the caller's strict mask by layoutForReading and axSetFileDIBInfoToBmpV5HeaderToWrite
// when they accept a layout; layoutForWriting leaves the mask alone. It includes the strict bits
// for premultiplied alpha and for kinds 80, 100 and 400.
constexpr uint32_t kSettled = 0x4160200u;

// Settles the memory layout that rows are written from, without consulting a header. info is
// changed step by step, so its contents are not to be used after a 0.
int layoutForWriting(AxDIBInfo *info, uint32_t *strict_mask)
{
    uint32_t strict = *strict_mask;
    if (info->pixel_format & AX_DIB_FORMAT_ALPHA) {
        if ((strict & AX_DIB_STRICT_PIXEL_STRIDE) && info->pixel_stride != 4) {
            axDebug(10, "axGetDIBInfoFromBmpV5Header", "not supported pixel_stride for rgba\n");
            return 0;
        }
        info->pixel_stride = 4;
        info->pixel_format = AX_DIB_FORMAT_BGRA;
    } else {
        // A pad byte survives only through a pixel stride of 4; any other stride becomes 3. The
        // format then follows from the stride, not from the extra bits the caller passed.
        if (info->pixel_stride != 4) info->pixel_stride = 3;
        info->pixel_format = info->pixel_stride == 4 ? AX_DIB_FORMAT_BGRX : AX_DIB_FORMAT_BGR;
    }
    info->bit_size = 8;
    int64_t line = memoryLineStride(info->width, info->pixel_stride, info->height);
    if (info->width <= 0 || info->height <= 0 || line < 0) return 0;
    // With the line-stride bit set, a differing stride of the caller's stays as given; otherwise
    // the computed one is stored.
    if (!((strict & AX_DIB_STRICT_LINE_STRIDE) && info->line_stride != line))
        info->line_stride = static_cast<int32_t>(line);
    if (!(strict & AX_DIB_STRICT_ROW_ORDER)) info->upside_down = 1;
    return 1;
}

// The pixel bytes of a file with an alpha field, or 0 when refused.
uint32_t alphaLayout(uint32_t format, const AxDIBInfo *info, uint32_t strict)
{
    // Alpha needs a fourth byte, so a demanded stride of 3 is refused, as is a demand to keep a
    // format that has no alpha.
    if (((strict & AX_DIB_STRICT_PIXEL_STRIDE) && info->pixel_stride == 3) ||
        ((strict & AX_DIB_STRICT_ALPHA) && !(info->pixel_format & AX_DIB_FORMAT_ALPHA)))
        return 0;
    bool first = (strict & AX_DIB_STRICT_EXTRA_POSITION) && (info->pixel_format & AX_DIB_FORMAT_EXTRA_FIRST);
    format &= ~(AX_DIB_FORMAT_EXTRA | AX_DIB_FORMAT_PREMULTIPLIED);
    // The caller has set the colour bit, so an accepted format is never 0. Blue-first colours give
    // 3 + 16 + 8 = 27, BGRA; a demanded leading extra byte gives 3 + 16 + 4 = 23.
    return format | AX_DIB_FORMAT_ALPHA | (first ? AX_DIB_FORMAT_EXTRA_FIRST : AX_DIB_FORMAT_EXTRA_LAST);
}

uint32_t opaqueLayout(uint32_t format, const AxDIBInfo *info, uint32_t strict, int bits)
{
    format &= ~(AX_DIB_FORMAT_ALPHA | AX_DIB_FORMAT_PREMULTIPLIED);
    // 16-bit and 24-bit rows become 3 bytes per pixel, with no room for a pad byte. For 32 bits
    // the pad goes last (3 becomes 11, BGRX) unless the caller insists on its position.
    if (bits != 32) return format & ~AX_DIB_FORMAT_EXTRA;
    bool keep = (strict & AX_DIB_STRICT_EXTRA_POSITION) && (info->pixel_format & AX_DIB_FORMAT_EXTRA);
    if (keep) return format;
    return (format & ~AX_DIB_FORMAT_EXTRA_FIRST) | AX_DIB_FORMAT_EXTRA_LAST;
}

// Chooses the memory layout for a file's rows. info and the strict mask are written only after the
// last check, so a refusal leaves both as they were.
int layoutForReading(const AxBmpV5Header *header, AxDIBInfo *info, uint32_t *strict_mask, uint32_t format)
{
    uint32_t strict = *strict_mask;
    int bits = header->bV5BitCount;
    if (axBmpDataSize(header) < 0 || (bits != 16 && bits != 24 && bits != 32)) return 0;
    format |= AX_DIB_FORMAT_RGB;
    bool red_first = (strict & AX_DIB_STRICT_ORDER) && !(info->pixel_format & AX_DIB_FORMAT_BLUE_FIRST);
    format = red_first ? format & ~AX_DIB_FORMAT_BLUE_FIRST : format | AX_DIB_FORMAT_BLUE_FIRST;
    int32_t stride;
    if (header->bV5AlphaMask != 0) {
        axDebug(80, "axGetDIBInfoFromBmpV5Header", "alpha channel included\n");
        format = alphaLayout(format, info, strict);
        if (format == 0) return 0;
        stride = 4;
    } else {
        axDebug(80, "axGetDIBInfoFromBmpV5Header", "no alpha channel\n");
        // Without alpha the pixel stride follows the depth, 4 for 32 bits and 3 for 16 or 24; a
        // strict demand for the other one cannot be met.
        if ((strict & AX_DIB_STRICT_PIXEL_STRIDE) &&
            ((info->pixel_stride == 4 && bits != 32) || (info->pixel_stride == 3 && bits > 24)))
            return 0;
        format = opaqueLayout(format, info, strict, bits);
        stride = bits == 32 ? 4 : 3;
    }
    int64_t height = header->bV5Height < 0 ? -static_cast<int64_t>(header->bV5Height) : header->bV5Height;
    // The memory stride can differ from the file's: 5 pixels of 16 bits take 12 bytes in the file
    // but 16 in memory, where each has 3 bytes.
    int64_t line = memoryLineStride(header->bV5Width, stride, height);
    if (line < 0 || header->bV5Width > AX_BMP_MAX_SIDE || height > AX_BMP_MAX_SIDE) return 0;
    info->pixel_format = format;
    info->pixel_stride = stride;
    info->width = header->bV5Width;
    info->height = static_cast<int32_t>(height);
    info->bit_size = 8;
    info->line_stride = static_cast<int32_t>(line);
    // Memory is top row first by default, whichever way the file's rows run; upside_down does not
    // report the file's order.
    if (!(strict & AX_DIB_STRICT_ROW_ORDER)) info->upside_down = 0;
    axDebug(80, "axGetDIBInfoFromBmpV5Header",
            "pixel_format = %lx, bit_size = %ld, pixel_stride = %ld, line_stride = %ld\n",
            static_cast<unsigned long>(format), static_cast<long>(info->bit_size), static_cast<long>(stride),
            static_cast<long>(line));
    *strict_mask |= kSettled;
    return 1;
}

} // namespace

int axGetDIBInfoFromBmpV5Header(const AxBmpV5Header *header, AxDIBInfo *info, uint32_t *strict_mask,
                                int write_mode)
{
    if (header == nullptr || info == nullptr || strict_mask == nullptr) return 0;
    uint32_t strict = *strict_mask;
    if (strictRefuses(info, strict) || ((strict & AX_DIB_STRICT_BIT_SIZE) && info->bit_size != 8) ||
        ((strict & AX_DIB_STRICT_PIXEL_STRIDE) && info->pixel_stride != 3 && info->pixel_stride != 4)) {
        axDebug(10, "axGetDIBInfoFromBmpV5Header", "unsupported strict mask\n");
        return 0;
    }
    // The four kind bits drop out here, so a kind that was not refused above is treated as an
    // ordinary colour format.
    uint32_t format = plainAlpha(info->pixel_format & (0x7Fu | 0x800u | 0xC0000000u));
    if (write_mode) {
        info->pixel_format = format;
        return layoutForWriting(info, strict_mask);
    }
    return layoutForReading(header, info, strict_mask, format);
}

// Builds the header in a local record and copies it out at the end. file_info->pixel_format is
// also rewritten to match what the header describes.
int axSetFileDIBInfoToBmpV5HeaderToWrite(AxBmpV5Header *header, AxDIBInfo *file_info, uint32_t *strict_mask)
{
    if (header == nullptr || file_info == nullptr || strict_mask == nullptr) return 0;
    uint32_t strict = *strict_mask;
    bool bit_size_ok = file_info->bit_size == 8 || file_info->bit_size == 5;
    if (strictRefuses(file_info, strict) || ((strict & AX_DIB_STRICT_BIT_SIZE) && !bit_size_ok) ||
        file_info->width <= 0 || file_info->height <= 0 || file_info->width > AX_BMP_MAX_SIDE ||
        file_info->height > AX_BMP_MAX_SIDE) {
        axDebug(10, "axSetFileDIBInfoToBmpV5HeaderToWrite", "wrong format\n");
        return 0;
    }
    uint32_t format = file_info->pixel_format;
    if (format & AX_DIB_FORMAT_KIND_100)
        format = (format | AX_DIB_FORMAT_RGB) & ~(AX_DIB_FORMAT_KIND_100 | 0x3FFFF000u);
    format = plainAlpha(format);
    *strict_mask |= kSettled;
    AxBmpV5Header h{};
    bool five = file_info->bit_size == 5;
    if (format & AX_DIB_FORMAT_ALPHA) {
        // The 40-byte header has no alpha mask field, so alpha needs the 108-byte one together
        // with bit fields.
        h.bV5Size = AX_BMP_V4_HEADER_SIZE;
        h.bV5Compression = AX_BMP_BI_BITFIELDS;
        h.bV5BitCount = five ? 16 : 32;
        // A bit size of 5 with alpha means 4 bits per channel in 16. In the 32-bit case red is the
        // lowest byte, so the little-endian file holds R, G, B, A.
        h.bV5RedMask = five ? 0xF000 : 0x000000FF;
        h.bV5GreenMask = five ? 0x0F00 : 0x0000FF00;
        h.bV5BlueMask = five ? 0x00F0 : 0x00FF0000;
        h.bV5AlphaMask = five ? 0x000F : 0xFF000000;
    } else {
        h.bV5Size = AX_BMP_INFO_HEADER_SIZE;
        h.bV5Compression = AX_BMP_BI_RGB;
        if (five) {
            h.bV5BitCount = 16;
            h.bV5RedMask = 0x7C00;
            h.bV5GreenMask = 0x03E0;
            h.bV5BlueMask = 0x001F;
            format &= ~AX_DIB_FORMAT_EXTRA;
        } else {
            // A pad byte in the file has to be asked for with the strict bit; otherwise rows
            // shrink to 24 bits and the extra bits leave the format.
            bool padded = (strict & AX_DIB_STRICT_EXTRA_POSITION) && (format & AX_DIB_FORMAT_EXTRA);
            h.bV5BitCount = padded ? 32 : 24;
            if (!padded) format &= ~AX_DIB_FORMAT_EXTRA;
            h.bV5RedMask = 0x00FF0000;
            h.bV5GreenMask = 0x0000FF00;
            h.bV5BlueMask = 0x000000FF;
        }
    }
    file_info->pixel_format = format;
    h.bV5Width = file_info->width;
    // A positive height means bottom row first. Width, height and bit count must be set before
    // axBmpDataSize reads them: 10 x 4 at 24 bits gives 32 x 4 = 128.
    h.bV5Height = file_info->upside_down ? file_info->height : -file_info->height;
    h.bV5Planes = 1;
    h.bV5SizeImage = static_cast<uint32_t>(axBmpDataSize(&h));
    h.bV5XPelsPerMeter = 3780;
    h.bV5YPelsPerMeter = 3780;
    h.bV5GammaRed = h.bV5GammaGreen = h.bV5GammaBlue = 1;
    *header = h;
    return 1;
}

uint32_t axGetBmpFileSize(const AxBmpV5Header *header, uint32_t *bfOffBits)
{
    if (header == nullptr) return 0;
    uint32_t offset = header->bV5Size + AX_BMP_FILE_HEADER_SIZE;
    bool masks = (header->bV5BitCount == 16 || header->bV5BitCount == 32) &&
                 header->bV5Compression == AX_BMP_BI_BITFIELDS;
    // Counted for the 108-byte header too: 108 + 14 + 12 = 134. readTrailingMasks declines for
    // that size, and axReadBmpV5Header passes over the 12 bytes as gap. A plain 40-byte header
    // gives 54.
    if (masks) offset += 12;
    if (bfOffBits) *bfOffBits = offset;
    return offset + header->bV5SizeImage;
}
