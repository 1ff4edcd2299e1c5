// Image files through the native layer: the stored pictures decode as
// ImageMagick decodes them, and pictures written come back as written.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "native/image/image_file.h"
#include "native/image/picture_bounds.h"
#include "tests/support/allocation_limit.h"

namespace {

// Exercises reading, refusing and writing of picture files against stored fixtures and a temporary
// folder. Each decoded picture is flattened to R,G,B,A bytes by asRgba and compared through
// largestDifference, so pictures with different strides or channel counts share one measure.
// Oversized pictures are opened in child processes under an allocation limit, and the child's exit
// code and stderr carry the verdict back. The writing tests build their source with pattern, save
// it, and either read it back or check that a refused save left the old file alone. Failure
// injection is process-wide state and has to be switched off again after use.
std::string fixture(const std::string &name)
{
    return std::string(AX_FIXTURE_DIR) + "/toolkit/images/" + name;
}

std::vector<uint8_t> fileBytes(const std::string &path)
{
    // A file that can't be opened gives an empty vector, not an error; a missing dump therefore
    // shows up as a size mismatch in largestDifference.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// R,G,B,A of every pixel, top row first, whatever the channel count.
std::vector<uint8_t> asRgba(const AxImagePixels &pixels)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < pixels.height; y++) {
        // Rows are stepped by stride, as they may be padded: the pictures from pattern have 5
        // extra bytes after the pixels of each row.
        const uint8_t *row = pixels.pixels + y * pixels.stride;
        for (int x = 0; x < pixels.width; x++) {
            const uint8_t *p = row + x * pixels.channels;
            // Only four-channel pixels carry an alpha byte; the rest are taken as opaque. The
            // three colour bytes are read regardless, so a picture needs at least three channels.
            out.insert(out.end(), {p[0], p[1], p[2], pixels.channels == 4 ? p[3] : uint8_t(255)});
        }
    }
    return out;
}

// The largest channel difference between two R,G,B,A pictures. With
// alpha_scaled, colour differences are measured as stored premultiplied
// (TIFF with alpha comes back through premultiplied colours, so a faint
// pixel's colour is only as exact as its alpha allows).
int largestDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, bool alpha_scaled = false)
{
    // Two bytes differ by 255 at most, so 256 fails whatever tolerance a caller allows.
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); i++) {
        int difference = std::abs(int(a[i]) - int(b[i]));
        // The index i - i % 4 + 3 is the alpha byte of the same pixel: i = 6 gives 7. The alpha
        // comes from b, the reference picture, and the scaling rounds to nearest: a difference of
        // 10 at alpha 40 becomes (400 + 127) / 255 = 2. Alpha bytes themselves are compared
        // unscaled.
        if (alpha_scaled && i % 4 != 3) difference = (difference * b[i - i % 4 + 3] + 127) / 255;
        largest = std::max(largest, difference);
    }
    return largest;
}

// One stored picture and what decoding it must give. The dump holds the expected picture as bare
// R,G,B,A bytes without a header, so its size must be width * height * 4.
struct StoredCase {
    const char *file;
    const char *dump;
    int kind;
    int width, height;
    int tolerance; // 0: lossless; JPEG decoders may round their IDCT apart
    bool alpha_scaled = false;
};

// The PPM row shows that a picture may decode correctly and still report an unknown kind. Only the
// JPEG and the TIFF with alpha are allowed any difference.
const StoredCase kStored[] = {
    {"rgb.png", "rgb_png.rgba", AX_IMAGE_FILE_PNG, 5, 3, 0},
    {"rgba.png", "rgba_png.rgba", AX_IMAGE_FILE_PNG, 5, 3, 0},
    {"rgb.bmp", "rgb_bmp.rgba", AX_IMAGE_FILE_BMP, 5, 3, 0},
    {"gradient.jpg", "gradient_jpg.rgba", AX_IMAGE_FILE_JPEG, 16, 8, 2},
    {"palette.gif", "palette_gif.rgba", AX_IMAGE_FILE_GIF, 5, 3, 0},
    {"rgb.tif", "rgb_tif.rgba", AX_IMAGE_FILE_TIFF, 5, 3, 0},
    {"rgba.tif", "rgba_tif.rgba", AX_IMAGE_FILE_TIFF, 5, 3, 1, true},
    {"rgb.ppm", "rgb_ppm.rgba", AX_IMAGE_FILE_UNKNOWN, 5, 3, 0},
};

TEST(ImageFile, StoredPicturesDecodeAsImageMagickDecodesThem)
{
    for (const StoredCase &c : kStored) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(axImageFileIsReadable(fixture(c.file).c_str()), 1);
        AxImageFile *image = axImageFileOpen(fixture(c.file).c_str());
        // A null image ends the whole test here, because the calls below need an open picture; the
        // remaining rows are then not tried.
        ASSERT_NE(image, nullptr) << axImageFileError();
        EXPECT_EQ(axImageFileKind(image), c.kind);
        AxImagePixels pixels = axImageFilePixels(image);
        EXPECT_EQ(pixels.width, c.width);
        EXPECT_EQ(pixels.height, c.height);
        EXPECT_LE(largestDifference(asRgba(pixels), fileBytes(fixture(c.dump)), c.alpha_scaled), c.tolerance);
        // The close comes after the comparison, since pixels holds a pointer to the picture's data
        // and not a copy.
        axImageFileClose(image);
    }
}

// Files of a few dozen bytes whose headers claim pictures of one to two
// gigabytes (tools/fixtures/image_claims.py): each is refused as larger
// than its file can hold, and neither the refusal nor the test for a
// readable picture asks for a block of the claimed size (the child's
// allocator refuses anything above 64 MiB, and a picture library that
// met such a refusal would give its own error instead).
TEST(ImageFile, ClaimsBeyondWhatTheFileHoldsAreRefusedWithoutTheirAllocation)
{
    const char *const claims[] = {
        "rows24.bmp",    "rows_top_down24.bmp", "rows8.bmp",        "rows1.bmp", "runs8.bmp", "runs4.bmp",
        "info_size.bmp", "pixel_offset.bmp",    "colours_used.bmp", "rows.png",  "rows.jpg",  "screen.gif",
        "frame.gif",     "stray_frame.gif",     "icon_place.ico",   "strips.tif"};
    // In this style the child runs the test program afresh up to the death test, instead of
    // carrying on from a bare fork of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Built before the death test and put into force by enterChild inside it, so the parent's own
    // allocations are not limited.
    AllocationLimit limit(64);
    EXPECT_EXIT(
        {
            limit.enterChild();
            int wrong = 0;
            for (const char *name : claims) {
                std::string path = std::string(AX_FIXTURE_DIR) + "/native/claims/" + name;
                int readable = axImageFileIsReadable(path.c_str());
                AxImageFile *image = axImageFileOpen(path.c_str());
                // All three conditions must hold: not readable, not opened, and refused for the
                // right reason. A failed allocation would also give a null image, and only the
                // text tells the two apart.
                if (readable != 0 || image != nullptr ||
                    strstr(axImageFileError(), "larger than its file") == nullptr) {
                    // An expectation that fails in the child doesn't reach the parent's results.
                    // The child therefore prints each wrong file and a final count, which the
                    // parent matches as "wrong 0" on stderr.
                    fprintf(stderr, "%s: readable %d, opened %d, %s\n", name, readable,
                            image != nullptr ? 1 : 0, axImageFileError());
                    wrong++;
                }
                // In a passing run the image is null here for each file, so the test also depends
                // on the close accepting null.
                axImageFileClose(image);
            }
            fprintf(stderr, "wrong %d\n", wrong);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "wrong 0");
}

// A valid blank PNG of 20000 x 20000 pixels packed into 76 KB, and a GIF
// of a small screen whose 16 KB file has a frame of that size
// (tools/fixtures/native_huge_picture.py): each is refused by its pixel
// count before it is decoded (which would take 1.2 to 1.6 GB), though its
// file could stand for that many pixels.
TEST(ImageFile, APictureOfMorePixelsThanAPictureMayHaveIsRefusedBeforeDecoding)
{
    // Set again because googletest restores its flags after each test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AllocationLimit limit(64);
    for (const char *name : {"huge_blank.png", "huge_frame.gif"}) {
        SCOPED_TRACE(name);
        // Each file has a child of its own, so that the expected message can name that file and
        // its 20000 x 20000 pixels.
        EXPECT_EXIT(
            {
                limit.enterChild();
                const std::string path = std::string(AX_FIXTURE_DIR) + "/native/" + name;
                const int readable = axImageFileIsReadable(path.c_str());
                AxImageFile *image = axImageFileOpen(path.c_str());
                fprintf(stderr, "readable %d, opened %d: %s\n", readable, image != nullptr ? 1 : 0,
                        axImageFileError());
                axImageFileClose(image);
                _exit(0);
            },
            ::testing::ExitedWithCode(0),
            std::string("readable 0, opened 0: .*") + name +
                ": a picture of 20000 x 20000 pixels, more than the 268 million a picture may have");
    }

    struct Case {
        int64_t width, height;
        bool within;
    };
    // The bound applies to the product, not to either side: 16384 * 16384 is exactly 2^28 =
    // 268435456 and passes, while 65535 * 4097 = 268496895 is just over. The product of two
    // INT32_MAX sides is about 4.6e18, which still fits in 64 bits, and an empty picture counts as
    // within.
    const Case cases[] = {
        {16384, 16384, true},
        {16385, 16384, false},
        {1, int64_t(1) << 28, true},
        {1, (int64_t(1) << 28) + 1, false},
        {65535, 4097, false},
        {INT32_MAX, INT32_MAX, false},
        {0, 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(axPictureWithinPixelBound(c.width, c.height), c.within) << c.width << " x " << c.height;
}

// Gives each test a temporary folder of its own and removes it afterwards with whatever was
// written there.
class ImageFileWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array,
        // and dir is copied from it only after the call.
        char pattern[] = "/tmp/ax_image_file_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // A test that stops early could leave the write failure armed for the next one, so it is
        // disarmed here too.
        axSetReplaceFileWriteFailure(-1, 0);
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    std::string dir;
};

// A 7 x 5 picture (odd width) with alpha from clear to opaque, in rows
// padded beyond their pixels so that the writer must use the stride.
struct Picture {
    std::vector<uint8_t> bytes;
    // Points into the buffer of bytes. Resizing bytes would leave it dangling, and a copy of a
    // Picture would still refer to the original's buffer; a move keeps the buffer and so the
    // pointer.
    AxImagePixels pixels;
};

Picture pattern(int channels, int width = 7, int height = 5)
{
    Picture picture;
    int stride = width * channels + 5;
    // The padding is filled with 0xEE, so a writer that ignored the stride would store visibly
    // wrong pixels. For 7 pixels the stride is 26 bytes with three channels and 33 with four.
    picture.bytes.assign(size_t(stride) * height, 0xEE);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t *p = &picture.bytes[size_t(y) * stride + size_t(x) * channels];
            // At the default size the colours stay within a byte: the last pixel, x = 6 and y = 4,
            // is 184, 200, 80. Larger pictures wrap around.
            p[0] = uint8_t(30 * x + y), p[1] = uint8_t(50 * y), p[2] = uint8_t(200 - 20 * x);
            // Alpha wraps near the right edge: x = 6, y = 2 gives 260, stored as 4.
            if (channels == 4) p[3] = uint8_t(40 * x + 10 * y);
        }
    picture.pixels = AxImagePixels{width, height, channels, stride, picture.bytes.data()};
    return picture;
}

// Makes each pixel opaque but leaves its colour as it was, without blending it onto a background.
// The argument is taken by value, so the caller's bytes are untouched.
std::vector<uint8_t> withoutAlpha(std::vector<uint8_t> rgba)
{
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

TEST_F(ImageFileWrite, WrittenPicturesReadBackAsWritten)
{
    // A kind that doesn't keep alpha must give back the plain colours as opaque. GIF can be held
    // to tolerance 0 because a 7 x 5 picture has at most 35 colours, well under its 256.
    struct Case {
        const char *name;
        int kind;
        bool keeps_alpha;
        int tolerance;
        bool alpha_scaled = false;
    } cases[] = {
        {"a.png", AX_IMAGE_FILE_PNG, true, 0},    {"a.tif", AX_IMAGE_FILE_TIFF, true, 1, true},
        {"a.bmp", AX_IMAGE_FILE_BMP, false, 0},   {"a.gif", AX_IMAGE_FILE_GIF, false, 0},
        {"a.jpg", AX_IMAGE_FILE_JPEG, false, 40},
    };
    for (int channels : {3, 4}) {
        Picture picture = pattern(channels);
        std::vector<uint8_t> expected = asRgba(picture.pixels);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(channels) + " channels");
            std::string path = dir + "/" + c.name;
            ASSERT_EQ(axImageFileSave(path.c_str(), c.kind, &picture.pixels), 1) << axImageFileError();
            AxImageFile *image = axImageFileOpen(path.c_str());
            ASSERT_NE(image, nullptr) << axImageFileError();
            EXPECT_EQ(axImageFileKind(image), c.kind);
            AxImagePixels back = axImageFilePixels(image);
            EXPECT_EQ(back.width, 7);
            EXPECT_EQ(back.height, 5);
            std::vector<uint8_t> want = c.keeps_alpha ? expected : withoutAlpha(expected);
            // Scaling matters only for the four-channel source. With alpha 255 it changes nothing,
            // as (255 * d + 127) / 255 is d.
            EXPECT_LE(largestDifference(asRgba(back), want, c.alpha_scaled && channels == 4), c.tolerance);
            axImageFileClose(image);
        }
    }
}

TEST_F(ImageFileWrite, GifWithMoreThan256ColoursIsReducedNotRefused)
{
    Picture picture = pattern(3, 40, 20);
    // Green now follows x and red changes with y, so the 40 x 20 picture has 800 different
    // colours, too many for one GIF palette.
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 40; x++)
            picture.bytes[size_t(y) * picture.pixels.stride + size_t(x) * 3 + 1] = uint8_t(x * 6);
    std::string path = dir + "/many.gif";
    ASSERT_EQ(axImageFileSave(path.c_str(), AX_IMAGE_FILE_GIF, &picture.pixels), 1) << axImageFileError();
    AxImageFile *image = axImageFileOpen(path.c_str());
    ASSERT_NE(image, nullptr) << axImageFileError();
    EXPECT_EQ(axImageFilePixels(image).width, 40);
    EXPECT_LE(largestDifference(asRgba(axImageFilePixels(image)), asRgba(picture.pixels)), 48);
    axImageFileClose(image);
}

TEST_F(ImageFileWrite, FailedWriteLeavesTheTargetAndSaysWhy)
{
    std::string path = dir + "/keep.png";
    {
        // The inner block closes the stream, so the old contents are on disk before the first save
        // tries to replace them.
        std::ofstream out(path, std::ios::binary);
        out << "old contents";
    }
    Picture picture = pattern(4);
    axSetReplaceFileWriteFailure(10, ENOSPC);
    EXPECT_EQ(axImageFileSave(path.c_str(), AX_IMAGE_FILE_PNG, &picture.pixels), 0);
    // Disarmed before the checks, so that only the one save meets the failure.
    axSetReplaceFileWriteFailure(-1, 0);
    // The error must contain the system's own text for the injected code, not just some message.
    EXPECT_NE(std::string(axImageFileError()).find(strerror(ENOSPC)), std::string::npos)
        << axImageFileError();
    std::vector<uint8_t> kept = fileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");
    // The last steps of the save fail.
    for (AxReplaceStep step : {AX_REPLACE_SYNC, AX_REPLACE_CLOSE, AX_REPLACE_RENAME}) {
        // Whichever step fails, the target must still hold its old contents, which also shows that
        // an earlier round did no harm.
        SCOPED_TRACE(step);
        axSetReplaceFileStepFailure(step, EIO);
        EXPECT_EQ(axImageFileSave(path.c_str(), AX_IMAGE_FILE_PNG, &picture.pixels), 0);
        axSetReplaceFileStepFailure(step, 0);
        EXPECT_NE(std::string(axImageFileError()).find(strerror(EIO)), std::string::npos)
            << axImageFileError();
        kept = fileBytes(path);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "old contents");
    }

    std::string missing = dir + "/no/such/folder.png";
    EXPECT_EQ(axImageFileSave(missing.c_str(), AX_IMAGE_FILE_PNG, &picture.pixels), 0);
    EXPECT_NE(std::string(axImageFileError()), "");
}

TEST_F(ImageFileWrite, BadArgumentsAndNonPicturesAreRefused)
{
    Picture picture = pattern(3);
    AxImagePixels short_rows = picture.pixels;
    // A row of 7 three-channel pixels needs 21 bytes; 20 is one too few.
    short_rows.stride = 7 * 3 - 1;
    AxImagePixels two_channels = picture.pixels;
    two_channels.channels = 2;
    std::string path = dir + "/x.png";
    EXPECT_EQ(axImageFileSave(path.c_str(), AX_IMAGE_FILE_PNG, &short_rows), 0);
    EXPECT_EQ(axImageFileSave(path.c_str(), AX_IMAGE_FILE_PNG, &two_channels), 0);
    EXPECT_EQ(axImageFileSave(path.c_str(), AX_IMAGE_FILE_KINDS, &picture.pixels), 0);
    EXPECT_EQ(axImageFileSave(path.c_str(), AX_IMAGE_FILE_PNG, nullptr), 0);

    std::string text = dir + "/note.png";
    // The temporary stream is destroyed at the end of this statement, so the text is written out
    // before it is read. The name ends in .png, so the refusal has to come from the contents.
    std::ofstream(text) << "not a picture at all\n";
    EXPECT_EQ(axImageFileIsReadable(text.c_str()), 0);
    EXPECT_EQ(axImageFileOpen(text.c_str()), nullptr);
    EXPECT_NE(std::string(axImageFileError()), "");
    EXPECT_EQ(axImageFileOpen(nullptr), nullptr);
}

} // namespace
