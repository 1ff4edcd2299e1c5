// BMP files: every header generation and the readable bit depths made by
// ImageMagick (and headers rewritten from them), read into every memory
// layout and compared pixel for pixel with ImageMagick's decoding; palette
// and run-length files refused; written files compared byte for byte with
// files made from the format and checked by ImageMagick
// (tools/fixtures/toolkit_bmp.py); lying headers refused without a read
// past any buffer.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/dib_bmp.h"
#include "toolkit/graphics/dib_bmp_internal.h"

namespace {

// Ends in a slash, so that a fixture's name can be appended directly.
const std::string kDir = std::string(AX_FIXTURE_DIR) + "/toolkit/bmp/";

// A file that cannot be opened gives an empty vector and no error, so callers that depend on the
// content check its size or emptiness first.
std::vector<uint8_t> slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One fixture: its base name, whether the reader must accept it, and whether the decoded bitmap
// must carry alpha.
struct ManifestLine {
    std::string name;
    bool readable;
    bool alpha;
};

// Reads triples separated by white space, such as a name, a word and 0 or 1. Any word other than
// "read" marks a file to be refused. A missing manifest gives an empty list, so tests that loop
// over it also check a count.
std::vector<ManifestLine> manifest()
{
    std::vector<ManifestLine> lines;
    std::ifstream in(kDir + "manifest.txt");
    std::string name, expectation;
    int alpha = 0;
    while (in >> name >> expectation >> alpha) lines.push_back({name, expectation == "read", alpha != 0});
    return lines;
}

// A temporary file that goes away with the test.
struct TempFile {
    std::string path;
    // The file is created by mkstemp, which writes the final name into the array. EXPECT is used
    // because a fatal assertion returns from its function and cannot be used in a constructor.
    explicit TempFile(const std::vector<uint8_t> &bytes)
    {
        char name[] = "/tmp/ax_bmp_XXXXXX";
        int fd = mkstemp(name);
        path = name;
        if (fd >= 0) {
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            close(fd);
        }
    }
    // An empty file that reserves a name for a save to replace.
    TempFile() : TempFile(std::vector<uint8_t>{}) {}
    // Unlinks by path, so it also removes a file that a save has put under that name since.
    ~TempFile() { unlink(path.c_str()); }
};

// The whole reading path a BMP reader takes: file header, info header,
// file-side info, memory layout (wished as given, under strict), rows.
AxDIBitmap *readBmp(const std::string &path, const AxDIBInfo &wish, uint32_t strict)
{
    // Returns null for a file that cannot be opened or is refused at any stage. A bitmap returned
    // belongs to the caller, who frees it with axFreeDIBitmap.
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return nullptr;
    uint32_t size = 0, offset = 0;
    AxBmpV5Header header;
    AxDIBInfo file_info{};
    AxDIBitmap *bitmap = nullptr;
    // The order is fixed, because each reader continues where the one before left the stream: 14
    // bytes of file header, then the info header with everything up to the pixels. The && stops at
    // the first refusal, so an unfilled header is never passed on.
    if (axReadBmpFileHeader(&size, &offset, fp) == 14 && axReadBmpV5Header(&header, offset, fp) > 0 &&
        axGetFileDIBInfoFromBmpV5HeaderToRead(&header, &file_info)) {
        // The wish is copied since the next call turns it into the layout actually used; strict is
        // a by-value parameter and may be changed for the same reason.
        AxDIBInfo info = wish;
        if (axGetDIBInfoFromBmpV5Header(&header, &info, &strict, 0)) {
            bitmap = axAllocDIBitmap(&info, nullptr, AX_DIB_OPTION_STRIDE_FOR_EXTRA);
            // Both strides are set before the pixel memory is allocated, so that the allocation
            // and the row reader work with the same row length.
            bitmap->pixel_stride = info.pixel_stride;
            bitmap->line_stride = info.line_stride;
            if (!axAllocDIBitmapMemoryNonnative(bitmap) ||
                axReadBmpV50Data(&header, info.pixel_format, info.line_stride, info.upside_down,
                                 bitmap->dibitmap, fp) <= 0) {
                // A bitmap whose rows could not be read is freed here, so a refused file leaves
                // nothing behind and the caller sees null alone.
                axFreeDIBitmap(bitmap);
                bitmap = nullptr;
            }
        }
    }
    fclose(fp);
    return bitmap;
}

// Builds a layout with the remaining fields zero, line_stride among them. Width and height are 0
// in wishes for reading, where the file supplies them.
AxDIBInfo layout(uint32_t format, int32_t width, int32_t height, uint32_t upside_down, int32_t bit_size,
                 int32_t pixel_stride)
{
    AxDIBInfo info{};
    info.pixel_format = format;
    info.width = width;
    info.height = height;
    info.upside_down = upside_down;
    info.bit_size = bit_size;
    info.pixel_stride = pixel_stride;
    return info;
}

// The memory layouts a reader may ask for: the default one, and red-first,
// extra byte first and bottom-up rows held to by the strict mask.
struct Wish {
    // A wish is only a preference until strict names the part of it that is binding; with a mask
    // of 0 the reader may depart from the layout.
    const char *name;
    AxDIBInfo info;
    uint32_t strict;
};

const Wish kWishes[] = {
    {"default", layout(AX_DIB_FORMAT_BGR, 0, 0, 0, 8, 3), 0},
    {"red first", layout(AX_DIB_FORMAT_RGB_ONLY, 0, 0, 0, 8, 3), AX_DIB_STRICT_ORDER},
    {"extra first", layout(AX_DIB_FORMAT_XBGR | AX_DIB_FORMAT_ALPHA, 0, 0, 0, 8, 4),
     AX_DIB_STRICT_EXTRA_POSITION},
    {"bottom up", layout(AX_DIB_FORMAT_BGR, 0, 0, 1, 8, 3), AX_DIB_STRICT_ROW_ORDER},
};

// Crosses each readable fixture with each wish. The reference pixels do not depend on the wish, so
// a channel order, extra byte position or row order that was stored differently from how it is
// read back shows up as a wrong pixel.
TEST(DibBmpTest, EveryGenerationAndDepthReadsAsImageMagickDecodesIt)
{
    std::vector<ManifestLine> lines = manifest();
    ASSERT_GT(lines.size(), 20u);
    for (const ManifestLine &line : lines) {
        if (!line.readable) continue;
        std::vector<uint8_t> want = slurp(kDir + line.name + ".rgba");
        // The reference is 5 by 3 pixels of 4 bytes, 60 in all. Checking this first keeps the
        // indexing below inside the vector, since a missing file would read as empty.
        ASSERT_EQ(want.size(), 5u * 3u * 4u) << line.name;
        for (const Wish &wish : kWishes) {
            SCOPED_TRACE(line.name + " into " + wish.name);
            AxDIBitmap *bitmap = readBmp(kDir + line.name + ".bmp", wish.info, wish.strict);
            ASSERT_NE(bitmap, nullptr);
            ASSERT_EQ(bitmap->width, 5);
            ASSERT_EQ(bitmap->height, 3);
            // Alpha follows the file and not the wish: a file with alpha keeps it even where the
            // wish was a three-byte layout.
            EXPECT_EQ((bitmap->pixel_format & AX_DIB_FORMAT_ALPHA) != 0, line.alpha);
            ASSERT_EQ(axLockDIBitmap(bitmap), 1);
            for (int y = 0; y < 3; y++) {
                for (int x = 0; x < 5; x++) {
                    uint8_t r, g, b, a;
                    ASSERT_EQ(axGetDIBDataRGBA(bitmap, x, y, &r, &g, &b, &a), 1);
                    // The reference holds rows from the top, four bytes per pixel: x = 2, y = 1 is
                    // pixel 7 and starts at byte 28. The y passed to the bitmap counts from the
                    // top as well, also when its rows are stored bottom-up.
                    const uint8_t *p = &want[static_cast<size_t>(y * 5 + x) * 4];
                    // The bytes are widened to int so that a mismatch prints as numbers instead of
                    // characters.
                    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{p[0], p[1], p[2], p[3]}))
                        << "at " << x << ", " << y;
                }
            }
            axFreeDIBitmap(bitmap);
        }
    }
}

TEST(DibBmpTest, PaletteAndRunLengthFilesAreRefused)
{
    // Counted so that a manifest that is missing or has lost its refused entries cannot let the
    // test pass with an empty loop.
    int refused = 0;
    for (const ManifestLine &line : manifest()) {
        if (line.readable) continue;
        SCOPED_TRACE(line.name);
        EXPECT_EQ(readBmp(kDir + line.name + ".bmp", kWishes[0].info, 0), nullptr);
        refused++;
    }
    EXPECT_EQ(refused, 4);
}

TEST(DibBmpTest, HeadersMatchTheirGeneration)
{
    // The expected size is the file's own info header size, although each generation is read into
    // the same V5 structure. Masks are given where the file has them: 0xF800 is the top five bits
    // of a 5-6-5 pixel, 0x7C00 the red of 5-5-5, and plain 24-bit files have 0.
    struct Case {
        const char *name;
        uint32_t size;
        uint16_t bits;
        uint32_t red_mask;
    } cases[] = {{"core24", 12, 24, 0},          {"os2_16", 16, 24, 0},         {"info24", 40, 24, 0},
                 {"info_bf565", 40, 16, 0xF800}, {"v2_565", 52, 16, 0xF800},    {"v3_32a", 56, 32, 0xFF0000},
                 {"os2_64", 64, 24, 0},          {"v4_32a", 108, 32, 0xFF0000}, {"v5_32a", 124, 32, 0xFF0000},
                 {"v5_555", 124, 16, 0x7C00}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FILE *fp = fopen((kDir + c.name + ".bmp").c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        uint32_t size = 0, offset = 0;
        AxBmpV5Header header;
        ASSERT_EQ(axReadBmpFileHeader(&size, &offset, fp), 14);
        // Everything up to the pixels is consumed: header, masks and gap.
        EXPECT_EQ(axReadBmpV5Header(&header, offset, fp), static_cast<int>(offset) - 14);
        EXPECT_EQ(header.bV5Size, c.size);
        EXPECT_EQ(header.bV5BitCount, c.bits);
        EXPECT_EQ(header.bV5RedMask, c.red_mask);
        // The 12-byte core header stores its sides as 16-bit words and the later ones as 32-bit
        // values; both must arrive in the same field.
        EXPECT_EQ(header.bV5Width, 5);
        fclose(fp);
    }
}

// The test picture in a memory bitmap of the given layout.
AxDIBitmap *pictureBitmap(uint32_t format, int32_t pixel_stride, uint32_t upside_down)
{
    // The caller owns the bitmap returned. The source is top-down RGBA, and the setters place each
    // pixel according to the layout, so the picture is the same for each format and row order.
    std::vector<uint8_t> rgba = slurp(kDir + "src.rgba");
    AxDIBInfo info = layout(format, 5, 3, upside_down, 8, 0);
    AxDIBitmap *bitmap = axAllocDIBitmap(&info, nullptr, 0);
    bitmap->pixel_stride = pixel_stride;
    // Rows are padded to a multiple of four bytes: five pixels of 3 bytes are 15 and take 16, five
    // of 4 bytes are 20 and stay 20.
    bitmap->line_stride = (5 * pixel_stride + 3) / 4 * 4;
    EXPECT_EQ(axAllocDIBitmapMemoryNonnative(bitmap), 1);
    axLockDIBitmap(bitmap);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 5; x++) {
            const uint8_t *p = &rgba[static_cast<size_t>(y * 5 + x) * 4];
            axSetDIBDataRGB(bitmap, x, y, p[0], p[1], p[2]);
            int64_t offset = axGetDIBPixelOffset(bitmap, x, y);
            // The colour setter is given no alpha, so that byte is written by hand. Offset + 3
            // fits formats with alpha last, such as BGRA and RGBA; a format with alpha first would
            // need another offset.
            if (format & AX_DIB_FORMAT_ALPHA) bitmap->data[offset + 3] = p[3];
        }
    }
    return bitmap;
}

TEST(DibBmpTest, WrittenFilesEqualTheFilesTheFormatPrescribes)
{
    // Several memory layouts lead to the same expected file, which shows that the writer converts
    // and does not copy memory. Padding of a BGRX bitmap is dropped to give 24 bits unless the
    // strict mask keeps it. A wished channel size of 5 gives 5-5-5 without alpha, but 4-4-4-4 with
    // it.
    struct Case {
        const char *name;
        uint32_t format;
        int32_t stride;
        uint32_t upside_down;
        int32_t file_bit_size;
        uint32_t strict;
    } cases[] = {
        {"w_bgr24", AX_DIB_FORMAT_BGR, 3, 1, 8, 0},
        {"w_bgr24", AX_DIB_FORMAT_RGB_ONLY, 3, 0, 8, 0}, // rows flipped, colours swapped on the way
        {"w_bgr24", AX_DIB_FORMAT_BGRX, 4, 1, 8, 0},
        {"w_topdown24", AX_DIB_FORMAT_BGR, 3, 0, 8, AX_DIB_STRICT_ROW_ORDER},
        {"w_bgrx32", AX_DIB_FORMAT_BGRX, 4, 1, 8, AX_DIB_STRICT_EXTRA_POSITION},
        {"w_rgba32", AX_DIB_FORMAT_BGRA, 4, 1, 8, 0},
        {"w_rgba32", AX_DIB_FORMAT_RGBA, 4, 0, 8, 0},
        {"w_555", AX_DIB_FORMAT_BGR, 3, 1, 5, 0},
        {"w_4444", AX_DIB_FORMAT_BGRA, 4, 1, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from format " + std::to_string(c.format));
        AxDIBitmap *bitmap = pictureBitmap(c.format, c.stride, c.upside_down);
        // Takes over just the layout part of the bitmap as the starting point for the file's
        // layout; the pixels stay with the bitmap.
        AxDIBInfo file_info = *bitmap;
        file_info.bit_size = c.file_bit_size;
        // The file's rows are bottom-up unless the caller keeps top-down.
        file_info.upside_down = (c.strict & AX_DIB_STRICT_ROW_ORDER) ? c.upside_down : 1;
        TempFile out;
        // Starts at -1 so that the 0 expected below must have been written by the save.
        int error = -1;
        ASSERT_EQ(axSaveBmpFile(out.path.c_str(), bitmap, &file_info, c.strict, &error), 1);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(slurp(out.path), slurp(kDir + c.name + ".bmp"));
        axFreeDIBitmap(bitmap);
    }
}

// Checks the writer against the reader, where the test above checks it against fixtures. The file
// layout is null here, so the save goes by the bitmap's own, and the error pointer may be null as
// well.
TEST(DibBmpTest, WrittenFilesReadBackToTheirPicture)
{
    // 32-bit with alpha: exact; the pixels go out and come back.
    AxDIBitmap *bitmap = pictureBitmap(AX_DIB_FORMAT_BGRA, 4, 0);
    TempFile out;
    ASSERT_EQ(axSaveBmpFile(out.path.c_str(), bitmap, nullptr, 0, nullptr), 1);
    AxDIBitmap *back = readBmp(out.path, kWishes[0].info, 0);
    ASSERT_NE(back, nullptr);
    axLockDIBitmap(back);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 5; x++) {
            uint8_t r1, g1, b1, a1, r2, g2, b2, a2;
            axGetDIBDataRGBA(bitmap, x, y, &r1, &g1, &b1, &a1);
            axGetDIBDataRGBA(back, x, y, &r2, &g2, &b2, &a2);
            EXPECT_EQ((std::vector<int>{r1, g1, b1, a1}), (std::vector<int>{r2, g2, b2, a2}));
        }
    }
    axFreeDIBitmap(back);
    axFreeDIBitmap(bitmap);
}

// Goes through three kinds of failure: the target's folder is missing, the layout is refused, and
// a late step of replacing the file fails. In the last two the old content must still be there.
TEST(DibBmpTest, AFailedSaveLeavesTheTargetAsItWas)
{
    AxDIBitmap *bitmap = pictureBitmap(AX_DIB_FORMAT_BGR, 3, 1);
    int error = 0;
    EXPECT_EQ(axSaveBmpFile("/nonexistent-folder/x.bmp", bitmap, nullptr, 0, &error), 0);
    EXPECT_EQ(error, ENOENT);
    // A layout the file cannot hold is refused before anything is written.
    std::vector<uint8_t> before = {'k', 'e', 'e', 'p'};
    // The target starts with four recognisable bytes, so a truncated, partly written or replaced
    // file differs from them.
    TempFile target(before);
    AxDIBInfo premultiplied = *bitmap;
    premultiplied.pixel_format = AX_DIB_FORMAT_BGRA_PREMUL;
    EXPECT_EQ(axSaveBmpFile(target.path.c_str(), bitmap, &premultiplied, AX_DIB_STRICT_PREMULTIPLIED, &error),
              0);
    EXPECT_EQ(slurp(target.path), before);
    // The last steps of the save fail.
    for (AxReplaceStep step : {AX_REPLACE_SYNC, AX_REPLACE_CLOSE, AX_REPLACE_RENAME}) {
        SCOPED_TRACE(step);
        axSetReplaceFileStepFailure(step, EIO);
        EXPECT_EQ(axSaveBmpFile(target.path.c_str(), bitmap, nullptr, 0, &error), 0);
        // Cleared right after the save, so that the next round fails at its own step alone and no
        // later test inherits the failure.
        axSetReplaceFileStepFailure(step, 0);
        EXPECT_EQ(error, EIO);
        EXPECT_EQ(slurp(target.path), before);
    }
    axFreeDIBitmap(bitmap);
}

// BMP fields are little-endian: 5000, which is 0x1388, is stored as 0x88, 0x13, 0, 0. The caller
// must make sure that at + 3 lies inside the vector.
void put32(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The two-byte version for word fields: 400, which is 0x190, is stored as 0x90, 0x01.
void put16(std::vector<uint8_t> &bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

TEST(DibBmpTest, LyingHeadersAreRefused)
{
    // Offsets: bfSize 2, bfOffBits 10, bV5Size 14, width 18, height 22,
    // bit count 28, compression 30, size image 34, colours used 46.
    struct Case {
        // Each case changes one claim of a file that otherwise reads. The lies without captures
        // convert to a plain function pointer. The picture is 5 by 3, so its 24-bit rows take 16
        // bytes and 48 in all: a fourth row needs 64, a depth of 32 needs 60, and an image size of
        // 40 is too small for the rows.
        const char *name;
        const char *file;
        void (*lie)(std::vector<uint8_t> &);
    } cases[] = {
        {"pixels beyond the end", "info24", [](auto &b) { put32(b, 10, 5000); }},
        {"pixels inside the header", "info24", [](auto &b) { put32(b, 10, 20); }},
        {"pixels overlapping the info header", "v5_32a", [](auto &b) { put32(b, 10, 60); }},
        {"more rows than the file holds", "info24", [](auto &b) { put32(b, 22, 4); }},
        {"huge height", "info24", [](auto &b) { put32(b, 22, 0x7FFFFFFF); }},
        {"most negative height", "info24", [](auto &b) { put32(b, 22, 0x80000000u); }},
        {"huge width", "info24", [](auto &b) { put32(b, 18, 0x7FFFFFFF); }},
        {"width times height overflows", "info24",
         [](auto &b) {
             // The product of these sides is 2^32, which becomes 0 in 32-bit arithmetic; a size
             // check done that way would let the file through.
             put32(b, 18, 0x10000);
             put32(b, 22, 0x10000);
         }},
        {"zero width", "info24", [](auto &b) { put32(b, 18, 0); }},
        {"negative width", "info24", [](auto &b) { put32(b, 18, 0xFFFFFFFBu); }},
        {"zero height", "info24", [](auto &b) { put32(b, 22, 0); }},
        {"deeper pixels than stored", "info24", [](auto &b) { put16(b, 28, 32); }},
        {"unknown depth", "info24", [](auto &b) { put16(b, 28, 17); }},
        {"header too small for its sides", "info24", [](auto &b) { put32(b, 14, 13); }},
        {"header smaller than any", "info24", [](auto &b) { put32(b, 14, 8); }},
        {"header larger than the file", "info24", [](auto &b) { put32(b, 14, 0xFFFFFFF0u); }},
        {"image size smaller than the rows", "info24", [](auto &b) { put32(b, 34, 40); }},
        {"image size beyond the end", "info24", [](auto &b) { put32(b, 34, 400); }},
        {"colour table larger than the gap", "info24", [](auto &b) { put32(b, 46, 0xFFFFFFFFu); }},
        {"core header with rows beyond the end", "core24", [](auto &b) { put16(b, 20, 400); }},
        {"unknown compression", "v5_32a", [](auto &b) { put32(b, 30, 7); }},
        {"truncated rows", "v5_32a", [](auto &b) { b.resize(b.size() - 5); }},
        {"truncated header", "v5_32a", [](auto &b) { b.resize(60); }},
        {"not BM", "info24", [](auto &b) { b[1] = 'A'; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = slurp(kDir + c.file + ".bmp");
        ASSERT_FALSE(bytes.empty());
        {
            // Reading the unchanged bytes first shows that a refusal afterwards comes from the lie
            // and not from a fixture that never read.
            TempFile honest(bytes);
            AxDIBitmap *bitmap = readBmp(honest.path, kWishes[0].info, 0);
            ASSERT_NE(bitmap, nullptr); // the untouched file reads
            axFreeDIBitmap(bitmap);
        }
        c.lie(bytes);
        TempFile liar(bytes);
        // Each layout is tried because the wish affects the size of the rows in memory, and a
        // refusal must not depend on it.
        for (const Wish &wish : kWishes)
            EXPECT_EQ(readBmp(liar.path, wish.info, wish.strict), nullptr) << wish.name;
    }
}

TEST(DibBmpTest, RowsAreNeverWrittenPastAMemoryLayoutTooNarrowForThem)
{
    FILE *fp = fopen((kDir + "v5_32a.bmp").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    uint32_t size = 0, offset = 0;
    AxBmpV5Header header;
    ASSERT_EQ(axReadBmpFileHeader(&size, &offset, fp), 14);
    ASSERT_GT(axReadBmpV5Header(&header, offset, fp), 0);
    // Room for three rows of 16 bytes, which fits five 3-byte pixels with padding. Five 4-byte
    // pixels need 20, so the first call must return 0 instead of running into the next row and, on
    // the last one, past the buffer.
    std::vector<uint8_t> buffer(3 * 16);
    // Four-byte pixels do not fit 16-byte rows of five pixels.
    EXPECT_EQ(axReadBmpV50Data(&header, AX_DIB_FORMAT_BGRA, 16, 0, buffer.data(), fp), 0);
    // Alpha with no byte to hold it.
    EXPECT_EQ(axReadBmpV50Data(&header, AX_DIB_FORMAT_RGB | AX_DIB_FORMAT_ALPHA, 16, 0, buffer.data(), fp),
              0);
    fclose(fp);
}

TEST(DibBmpTest, BitMasksAreSingleRunsThatDoNotOverlap)
{
    // A valid mask is one unbroken run of bits or empty, and no two masks share a bit. Order and
    // position are free, as the third, fourth and seventh cases show. 0xFF0F00 has a gap of four
    // bits, 0x5 is binary 101 and so two runs, and 0xFF00 given twice overlaps.
    struct Case {
        uint32_t r, g, b;
        int valid;
    } cases[] = {
        {0xFF0000, 0xFF00, 0xFF, 1}, {0xF800, 0x7E0, 0x1F, 1}, {0, 0, 0, 1},
        {0x80000000, 0x1, 0x2, 1},   {0xFF0F00, 0xF0, 0xF, 0}, {0xFF00, 0xFF00, 0xFF, 0},
        {0xFFFFFFFF, 0, 0, 1},       {0x5, 0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(axCheckBmpBitMasks(c.r, c.g, c.b), c.valid) << std::hex << c.r << " " << c.g << " " << c.b;
}

TEST(DibBmpTest, WritingHeadersFollowsTheLayout)
{
    // The offset column is where the pixels start: 14 + 40 = 54 for plain colour, and 134 for
    // alpha, which is 14 + 108 and twelve bytes more. Without strict bits the writer may simplify:
    // padding is dropped and premultiplied alpha becomes plain.
    struct Case {
        const char *name;
        AxDIBInfo info;
        uint32_t strict;
        uint32_t size, bits, compression, offset;
        uint32_t format_after;
    } cases[] = {
        {"colour", layout(AX_DIB_FORMAT_BGR, 5, 3, 0, 8, 0), 0, 40, 24, 0, 54, AX_DIB_FORMAT_BGR},
        {"padding dropped", layout(AX_DIB_FORMAT_BGRX, 5, 3, 0, 8, 0), 0, 40, 24, 0, 54, AX_DIB_FORMAT_BGR},
        {"padding kept", layout(AX_DIB_FORMAT_BGRX, 5, 3, 0, 8, 0), AX_DIB_STRICT_EXTRA_POSITION, 40, 32, 0,
         54, AX_DIB_FORMAT_BGRX},
        {"alpha", layout(AX_DIB_FORMAT_BGRA, 5, 3, 0, 8, 0), 0, 108, 32, 3, 134, AX_DIB_FORMAT_BGRA},
        {"premultiplied becomes plain", layout(AX_DIB_FORMAT_BGRA_PREMUL, 5, 3, 0, 8, 0), 0, 108, 32, 3, 134,
         AX_DIB_FORMAT_BGRA},
        {"five bits", layout(AX_DIB_FORMAT_BGRX, 5, 3, 0, 5, 0), 0, 40, 16, 0, 54, AX_DIB_FORMAT_BGR},
        {"five bits with alpha", layout(AX_DIB_FORMAT_BGRA, 5, 3, 0, 5, 0), 0, 108, 16, 3, 134,
         AX_DIB_FORMAT_BGRA},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AxBmpV5Header header;
        // Copied because the call rewrites the layout to what the file will really hold: BGRX
        // comes back as BGR once its padding is dropped, which format_after checks.
        AxDIBInfo info = c.info;
        uint32_t strict = c.strict;
        ASSERT_EQ(axSetFileDIBInfoToBmpV5HeaderToWrite(&header, &info, &strict), 1);
        EXPECT_EQ(header.bV5Size, c.size);
        EXPECT_EQ(header.bV5BitCount, c.bits);
        EXPECT_EQ(header.bV5Compression, c.compression);
        EXPECT_EQ(info.pixel_format, c.format_after);
        EXPECT_EQ(header.bV5Height, -3); // top-down info: negative height
        uint32_t offset = 0;
        uint32_t file_size = axGetBmpFileSize(&header, &offset);
        EXPECT_EQ(offset, c.offset);
        // The file ends with its last row, so its size is the pixel offset plus the image size:
        // for the 24-bit case 54 + 48 = 102 bytes.
        EXPECT_EQ(file_size, offset + header.bV5SizeImage);
        EXPECT_EQ((strict & 0x4160200u), 0x4160200u);
    }
    // Kinds the format cannot hold, when the caller insists on them.
    AxBmpV5Header header;
    // The same layout was accepted above and converted to plain alpha. With the strict bit set
    // conversion is not allowed, so the call must return 0; channels of 16 bits are refused in the
    // same way.
    uint32_t strict = AX_DIB_STRICT_PREMULTIPLIED;
    AxDIBInfo premultiplied = layout(AX_DIB_FORMAT_BGRA_PREMUL, 5, 3, 0, 8, 0);
    EXPECT_EQ(axSetFileDIBInfoToBmpV5HeaderToWrite(&header, &premultiplied, &strict), 0);
    strict = AX_DIB_STRICT_BIT_SIZE;
    AxDIBInfo sixteen = layout(AX_DIB_FORMAT_BGR, 5, 3, 0, 16, 0);
    EXPECT_EQ(axSetFileDIBInfoToBmpV5HeaderToWrite(&header, &sixteen, &strict), 0);
}

TEST(DibBmpTest, CoreHeadersWriteTheirSidesAsWords)
{
    // A 12-byte header has only size, width, height, planes and bit count, the last four as words.
    // A width of 300 is 0x012C and appears as the bytes 44, 1, directly followed by the height as
    // 2, 0.
    AxBmpV5Header header{};
    header.bV5Size = 12;
    header.bV5Width = 300;
    header.bV5Height = 2;
    header.bV5Planes = 1;
    header.bV5BitCount = 24;
    FILE *fp = tmpfile();
    ASSERT_EQ(axWriteBmpV5Header(&header, 0, fp), 12);
    rewind(fp);
    uint8_t bytes[12];
    ASSERT_EQ(fread(bytes, 1, 12, fp), 12u);
    EXPECT_EQ((std::vector<int>(bytes, bytes + 12)),
              (std::vector<int>{12, 0, 0, 0, 44, 1, 2, 0, 1, 0, 24, 0}));
    // The largest word is 65535, so this width is refused with 0 instead of being stored with its
    // upper bits cut off.
    header.bV5Width = 70000; // does not fit a WORD
    EXPECT_EQ(axWriteBmpV5Header(&header, 0, fp), 0);
    fclose(fp);
}

} // namespace

namespace {

// A V5 header with the fields that the layout table varies. The others stay zero, the colour masks
// included, so a case with compression 3 gives no positions for red, green and blue.
AxBmpV5Header headerOf(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                       uint32_t alpha_mask)
{
    AxBmpV5Header h{};
    h.bV5Size = 124;
    h.bV5Width = width;
    h.bV5Height = height;
    h.bV5Planes = 1;
    h.bV5BitCount = bits;
    h.bV5Compression = compression;
    h.bV5AlphaMask = alpha_mask;
    return h;
}

TEST(DibBmpTest, MemoryLayoutsFollowTheFileAndTheStrictMask)
{
    // Without strict bits the file decides: alpha is added or dropped to match it, padding goes
    // last and rows are top-down even when the wish was bottom-up. A strict bit makes that part of
    // the wish binding, and a wish the file cannot meet gives 0. The line column is the row
    // rounded up to four bytes, 15 to 16 for stride 3.
    struct Case {
        const char *name;
        AxBmpV5Header header;
        AxDIBInfo wish;
        uint32_t strict;
        // In write mode the picture's size and alpha come from the wish, as the zeroed headers of
        // those cases show, and the rows come out bottom-up.
        int write_mode;
        int result;
        uint32_t format;
        int32_t stride, line;
        uint32_t upside_down;
    } cases[] = {
        {"16-bit file", headerOf(5, 3, 16, 3, 0), layout(AX_DIB_FORMAT_BGRA, 0, 0, 1, 8, 4), 0, 0, 1,
         AX_DIB_FORMAT_BGR, 3, 16, 0},
        {"32-bit file pads last", headerOf(5, -3, 32, 0, 0), layout(AX_DIB_FORMAT_XBGR, 0, 0, 0, 8, 4), 0, 0,
         1, AX_DIB_FORMAT_BGRX, 4, 20, 0},
        {"alpha file", headerOf(5, 3, 32, 3, 0xFF000000), layout(AX_DIB_FORMAT_BGR, 0, 0, 0, 8, 3), 0, 0, 1,
         AX_DIB_FORMAT_BGRA, 4, 20, 0},
        {"alpha first kept", headerOf(5, 3, 32, 3, 0xFF000000),
         layout(AX_DIB_FORMAT_XRGB | AX_DIB_FORMAT_ALPHA, 0, 0, 0, 8, 4),
         AX_DIB_STRICT_EXTRA_POSITION | AX_DIB_STRICT_ORDER, 0, 1, AX_DIB_FORMAT_XRGB | AX_DIB_FORMAT_ALPHA,
         4, 20, 0},
        {"row order kept", headerOf(5, 3, 24, 0, 0), layout(AX_DIB_FORMAT_BGR, 0, 0, 1, 8, 3),
         AX_DIB_STRICT_ROW_ORDER, 0, 1, AX_DIB_FORMAT_BGR, 3, 16, 1},
        {"stride 4 from 24 bits", headerOf(5, 3, 24, 0, 0), layout(AX_DIB_FORMAT_BGRX, 0, 0, 0, 8, 4),
         AX_DIB_STRICT_PIXEL_STRIDE, 0, 0, 0, 0, 0, 0},
        {"stride 3 with alpha", headerOf(5, 3, 32, 3, 0xFF000000), layout(AX_DIB_FORMAT_BGR, 0, 0, 0, 8, 3),
         AX_DIB_STRICT_PIXEL_STRIDE, 0, 0, 0, 0, 0, 0},
        {"alpha not wanted", headerOf(5, 3, 32, 3, 0xFF000000), layout(AX_DIB_FORMAT_BGR, 0, 0, 0, 8, 3),
         AX_DIB_STRICT_ALPHA, 0, 0, 0, 0, 0, 0},
        {"premultiplied demanded", headerOf(5, 3, 32, 3, 0xFF000000),
         layout(AX_DIB_FORMAT_BGRA_PREMUL, 0, 0, 0, 8, 4), AX_DIB_STRICT_PREMULTIPLIED, 0, 0, 0, 0, 0, 0},
        {"16-bit channels demanded", headerOf(5, 3, 24, 0, 0), layout(AX_DIB_FORMAT_BGR, 0, 0, 0, 16, 3),
         AX_DIB_STRICT_BIT_SIZE, 0, 0, 0, 0, 0, 0},
        {"palette file", headerOf(5, 3, 8, 0, 0), layout(AX_DIB_FORMAT_BGR, 0, 0, 0, 8, 3), 0, 0, 0, 0, 0, 0,
         0},
        {"writing alpha", headerOf(0, 0, 0, 0, 0), layout(AX_DIB_FORMAT_RGBA, 5, 3, 0, 8, 4), 0, 1, 1,
         AX_DIB_FORMAT_BGRA, 4, 20, 1},
        {"writing padded", headerOf(0, 0, 0, 0, 0), layout(AX_DIB_FORMAT_XRGB, 5, 3, 0, 8, 4), 0, 1, 1,
         AX_DIB_FORMAT_BGRX, 4, 20, 1},
        {"writing alpha in 3 bytes", headerOf(0, 0, 0, 0, 0), layout(AX_DIB_FORMAT_BGRA, 5, 3, 0, 8, 3),
         AX_DIB_STRICT_PIXEL_STRIDE, 1, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AxDIBInfo info = c.wish;
        uint32_t strict = c.strict;
        ASSERT_EQ(axGetDIBInfoFromBmpV5Header(&c.header, &info, &strict, c.write_mode), c.result);
        // For a refused header the layout columns are just placeholders, so there is nothing
        // further to compare.
        if (!c.result) continue;
        EXPECT_EQ(info.pixel_format, c.format);
        EXPECT_EQ(info.pixel_stride, c.stride);
        EXPECT_EQ(info.line_stride, c.line);
        EXPECT_EQ(info.upside_down, c.upside_down);
        EXPECT_EQ(info.bit_size, 8);
    }
}

TEST(DibBmpTest, TwentyFourBitFilesDeclaringBitFieldsReadAsPlainRows)
{
    // Changes the compression field at offset 30 to 3, bit fields, and leaves the depth at 24 and
    // the pixels untouched. The declaration must have no effect on how the rows are read.
    std::vector<uint8_t> bytes = slurp(kDir + "info24.bmp");
    put32(bytes, 30, 3);
    TempFile file(bytes);
    AxDIBitmap *bitmap = readBmp(file.path, kWishes[0].info, 0);
    AxDIBitmap *plain = readBmp(kDir + "info24.bmp", kWishes[0].info, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(plain, nullptr);
    // Both bitmaps were read with the same wish, so the three rows can be compared as one block,
    // including the padding at the end of each row.
    EXPECT_EQ(memcmp(bitmap->dibitmap, plain->dibitmap, static_cast<size_t>(plain->line_stride) * 3), 0);
    axFreeDIBitmap(bitmap);
    axFreeDIBitmap(plain);
}

} // namespace

namespace {

TEST(DibBmpTest, SixteenBitFilesWithoutMasksReadAsFiveFiveFive)
{
    // Our own 16-bit file: a 40-byte BI_RGB header and no masks.
    AxDIBitmap *bitmap = readBmp(kDir + "w_555.bmp", kWishes[0].info, 0);
    // The header gives no masks, so the reader has to take five bits per channel by itself; the
    // colours below would come out wrong under a 5-6-5 reading.
    ASSERT_NE(bitmap, nullptr);
    std::vector<uint8_t> src = slurp(kDir + "src.rgba");
    axLockDIBitmap(bitmap);
    for (int i = 0; i < 15; i++) {
        uint8_t rgb[3];
        axGetDIBDataRGB(bitmap, i % 5, i / 5, &rgb[0], &rgb[1], &rgb[2]);
        for (int c = 0; c < 3; c++) {
            // Scales 0..255 to 0..31 with rounding, in integers: both sides are doubled so that
            // half the divisor can be added. A value of 200 gives (12400 + 255) / 510 = 24.
            int field = (src[i * 4 + c] * 31 * 2 + 255) / 510; // the writer's rounding
            // The way back, 0..31 to 0..255, is rounded in the same manner: 24 gives (12240 + 31)
            // / 62 = 197. The original 200 is lost, which is why the source pixels cannot be
            // compared directly.
            EXPECT_EQ(rgb[c], (field * 255 * 2 + 31) / 62) << i << " " << c;
        }
    }
    axFreeDIBitmap(bitmap);
}

} // namespace

namespace {

// The size of the rows a header announces, whatever its fields say; -1
// when it cannot be held in 64 bits or the header names no rows.
TEST(DibBmpTest, DataSizeOfHugeHeadersIsRefusedNotWrapped)
{
    // A row is its bits rounded up to whole 32-bit units: 5 pixels of 24 bits are 120, which take
    // 128 bits or 16 bytes, and three rows make 48. A negative height counts by its magnitude.
    // INT32_MIN has no positive counterpart in 32 bits and is refused, while two rows of the
    // greatest width exceed 32 bits but fit in 64 and are accepted.
    struct Case {
        int32_t width, height;
        uint16_t bit_count;
        int64_t size;
    } cases[] = {
        {5, 3, 24, 48},
        {5, -3, 32, 60},
        {INT32_MAX, INT32_MAX, 64, -1}, // 2^31 rows of 2^34 bytes
        {INT32_MAX, 2, 64, 2 * (((int64_t(INT32_MAX) * 64 + 31) / 32) * 4)},
        {5, INT32_MIN, 24, -1},
        {5, 0, 24, -1},
    };
    for (const Case &c : cases) {
        // Only the three fields that determine the size are set, so the result cannot lean on the
        // header's own image size, which stays 0.
        AxBmpV5Header header{};
        header.bV5Width = c.width;
        header.bV5Height = c.height;
        header.bV5BitCount = c.bit_count;
        EXPECT_EQ(axBmpDataSize(&header), c.size) << c.width << " x " << c.height << " x " << c.bit_count;
    }
}

} // namespace
