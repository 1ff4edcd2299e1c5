// The bounds a picture file's claimed size is held against.

#include "native/image/picture_bounds.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kFileHeaderSize = 14;
constexpr int64_t kCoreHeaderSize = 12;
// Where the count of colours used ends in an info header, and the size of
// one colour table entry after such a header.
constexpr int64_t kColoursUsedEnd = 36, kColourSize = 4;
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
// One run of a run-length encoded BMP gives at most 255 pixels for its two
// bytes.
constexpr int64_t kRunPixels = 255, kRunBytes = 2;

// The most pixels one byte of a picture file is taken to stand for. The
// densest codings of the formats read stay below it: deflate (PNG, TIFF)
// gives at most 1032 bytes a byte, 8256 pixels of 1-bit rows; LZW (GIF,
// TIFF) at most 4096 bytes a 12-bit code, about 21845 pixels of 1-bit
// rows. A file that claims more is refused rather than given a block of
// the size it claims.
constexpr int64_t kMostPixelsPerFileByte = 32768;

uint32_t word16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

uint32_t word32(const uint8_t *p) { return word16(p) | word16(p + 2) << 16; }

struct BmpClaim {
    int64_t width;
    int64_t rows;
    uint32_t bits;
    uint32_t compression;
};

// Width, rows, bit count and compression of the 12-byte core header or of
// any later generation (16 bytes and more).
bool readClaim(const uint8_t *head, size_t head_size, int64_t info_size, BmpClaim *claim)
{
    const uint8_t *info = head + kFileHeaderSize;
    if (info_size == kCoreHeaderSize) {
        if (head_size < size_t(kFileHeaderSize + kCoreHeaderSize)) return false;
        *claim = BmpClaim{.width = word16(info + 4),
                          .rows = word16(info + 6),
                          .bits = word16(info + 10),
                          .compression = kRgb};
        return true;
    }
    if (info_size < 16 || head_size < size_t(kFileHeaderSize + 16)) return false;
    int64_t height = int32_t(word32(info + 8));
    uint32_t compression =
        info_size >= 20 && head_size >= size_t(kFileHeaderSize + 20) ? word32(info + 16) : kRgb;
    *claim = BmpClaim{.width = int32_t(word32(info + 4)),
                      .rows = height < 0 ? -height : height,
                      .bits = word16(info + 14),
                      .compression = compression};
    return true;
}

// The colour table the header says it uses follows the info header.
bool coloursFit(const uint8_t *head, size_t head_size, int64_t info_size, int64_t file_size)
{
    if (info_size < kColoursUsedEnd || head_size < size_t(kFileHeaderSize + kColoursUsedEnd)) return true;
    int64_t colours = word32(head + kFileHeaderSize + kColoursUsedEnd - 4);
    return colours * kColourSize <= file_size - kFileHeaderSize - info_size;
}

bool rowsFit(const BmpClaim &claim, int64_t pixel_bytes)
{
    bool rgb =
        claim.compression == kRgb || claim.compression == kBitFields || claim.compression == kAlphaBitFields;
    if (rgb) {
        int64_t row_bits = claim.width * claim.bits;
        int64_t stride = (row_bits + 31) / 32 * 4;
        // The last row's padding may be missing; the rows before it are
        // counted by division, as their bytes could overflow.
        int64_t last_row = (row_bits + 7) / 8;
        return last_row <= pixel_bytes && claim.rows - 1 <= (pixel_bytes - last_row) / stride;
    }
    if (claim.compression == kRle8 || claim.compression == kRle4)
        return claim.width * claim.rows <= pixel_bytes * kRunPixels / kRunBytes;
    return true;
}

} // namespace

bool axBmpHeaderFitsFile(const uint8_t *head, size_t head_size, int64_t file_size)
{
    if (head == nullptr || head_size < size_t(kFileHeaderSize + 4) || head[0] != 'B' || head[1] != 'M')
        return true;
    int64_t pixel_offset = word32(head + 10);
    int64_t info_size = word32(head + kFileHeaderSize);
    if (kFileHeaderSize + info_size > file_size || pixel_offset > file_size) return false;
    if (!coloursFit(head, head_size, info_size, file_size)) return false;
    BmpClaim claim;
    if (!readClaim(head, head_size, info_size, &claim) || claim.width <= 0 || claim.rows <= 0 ||
        claim.bits == 0 || claim.bits > 32)
        return true;
    // The pixels start after the headers at the earliest.
    return rowsFit(claim, file_size - kFileHeaderSize - info_size);
}

namespace {

constexpr size_t kGifScreenEnd = 13, kGifImageDescriptorSize = 10;
constexpr uint8_t kGifExtension = 0x21, kGifImage = 0x2C, kGifTrailer = 0x3B;
constexpr uint8_t kGifColourTable = 0x80, kGifColourTableBits = 0x07;
constexpr size_t kIconDirectorySize = 6, kIconEntrySize = 16;
// The smallest image an icon entry can point at: a bitmap info header.
constexpr int64_t kIconSmallestImage = 40;

size_t gifColourTableSize(uint8_t flags)
{
    return (flags & kGifColourTable) != 0 ? size_t(3) << ((flags & kGifColourTableBits) + 1) : 0;
}

// Past a chain of data sub-blocks (each a length byte and that many
// bytes, ended by a length of 0).
size_t skipSubBlocks(const uint8_t *bytes, size_t size, size_t at)
{
    while (at < size) {
        size_t length = bytes[at++];
        if (length == 0) break;
        at += length;
    }
    return at;
}

// Calls fits(width, height) with the size of each frame of a GIF file (bytes:
// the whole file) until it gives false; false then. Other files pass.
template <typename Fits> bool eachGifFrameFits(const uint8_t *bytes, size_t size, Fits fits)
{
    if (bytes == nullptr || size < kGifScreenEnd || memcmp(bytes, "GIF8", 4) != 0) return true;
    size_t at = kGifScreenEnd + gifColourTableSize(bytes[10]);
    while (at < size) {
        uint8_t block = bytes[at];
        if (block == kGifExtension) {
            at = skipSubBlocks(bytes, size, at + 2);
        } else if (block == kGifImage && at + kGifImageDescriptorSize <= size) {
            if (!fits(int64_t(word16(bytes + at + 5)), int64_t(word16(bytes + at + 7)))) return false;
            at += kGifImageDescriptorSize + gifColourTableSize(bytes[at + 9]);
            at = skipSubBlocks(bytes, size, at + 1);
        } else if (block == kGifTrailer) {
            return true;
        } else {
            // The loader passes over bytes that start no block.
            at++;
        }
    }
    return true;
}

} // namespace

bool axGifFramesFitFile(const uint8_t *bytes, size_t size)
{
    return eachGifFrameFits(bytes, size, [&](int64_t width, int64_t height) {
        return axPictureFitsFile(width, height, int64_t(size));
    });
}

bool axGifFramesWithinPixelBound(const uint8_t *bytes, size_t size, int64_t *width, int64_t *height)
{
    return eachGifFrameFits(bytes, size, [&](int64_t frame_width, int64_t frame_height) {
        *width = frame_width;
        *height = frame_height;
        return axPictureWithinPixelBound(frame_width, frame_height);
    });
}

bool axIconDirectoryFitsFile(const uint8_t *head, size_t head_size, int64_t file_size)
{
    if (head == nullptr || head_size < kIconDirectorySize || word16(head) != 0 ||
        (word16(head + 2) != 1 && word16(head + 2) != 2))
        return true;
    size_t count = word16(head + 4);
    for (size_t i = 0; i < count && kIconDirectorySize + (i + 1) * kIconEntrySize <= head_size; i++) {
        const uint8_t *entry = head + kIconDirectorySize + i * kIconEntrySize;
        int64_t size = word32(entry + 8), offset = word32(entry + 12);
        if (offset + std::max(size, kIconSmallestImage) > file_size) return false;
    }
    return true;
}

bool axPictureWithinPixelBound(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0) return true;
    return width <= AX_MOST_PICTURE_PIXELS && height <= AX_MOST_PICTURE_PIXELS / width;
}

bool axPictureFitsFile(int64_t width, int64_t height, int64_t file_size)
{
    if (width <= 0 || height <= 0 || file_size < 0) return true;
    if (width > INT32_MAX || height > INT32_MAX) return false;
    return width * height <= file_size * kMostPixelsPerFileByte;
}
