// Image handlers: the list of handlers and file types, the choice of a
// handler per file, and bitmaps loaded from and saved to picture files
// through the platform handler, held against ImageMagick's decoding of the
// stored pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/memory.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/plugins/image_plugin.h"
#include "toolkit/win/image_platform_win.h"

namespace {

// Tests picture loading and saving from the handler list down to single pixels. pixelsOf turns a
// bitmap of whatever layout into plain R,G,B,A bytes, which largestDifference holds against a
// stored dump or against the pixels of the bitmap that was saved. Stored pictures are named by
// fixture, files written by a test by the fixture class's path, in a scratch folder that lives for
// one test. Bitmaps must be locked while their pixels are touched, and the tests free the bitmaps
// and handlers they get.
std::string fixture(const std::string &name)
{
    return std::string(AX_FIXTURE_DIR) + "/toolkit/images/" + name;
}

// A file that cannot be opened gives an empty vector, not an error. The comparison still fails
// then, because largestDifference answers 256 for unequal sizes.
std::vector<uint8_t> fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// R,G,B,A of every pixel, top row first, through the pixel accessors.
std::vector<uint8_t> pixelsOf(AxDIBitmap *bitmap)
{
    std::vector<uint8_t> out;
    // The lock state is put back as it was found: a bitmap the caller had locked stays locked, and
    // another is locked only for the reading.
    int was_locked = bitmap->locked;
    if (!was_locked) axLockDIBitmap(bitmap);
    for (int y = 0; y < bitmap->height; y++)
        for (int x = 0; x < bitmap->width; x++) {
            uint8_t r = 0, g = 0, b = 0, a = 0;
            // A failed read is reported but still adds four zero bytes, so the result keeps its
            // size and later pixels keep their places.
            EXPECT_EQ(axGetDIBDataRGBA(bitmap, x, y, &r, &g, &b, &a), 1);
            out.insert(out.end(), {r, g, b, a});
        }
    if (!was_locked) axUnlockDIBitmap(bitmap);
    return out;
}

// The largest channel difference of two R,G,B,A pictures; with
// alpha_scaled, colour differences count as much as b's alpha lets them.
int largestDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, bool alpha_scaled = false)
{
    // One more than two bytes can differ by, so unequal sizes exceed every tolerance used here.
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); i++) {
        int difference = std::abs(int(a[i]) - int(b[i]));
        // The index i - i % 4 + 3 is the alpha byte of the same pixel: for i = 5 it is 7. Adding
        // 127 rounds to the nearest whole number. With an alpha of 40, a difference of 9 becomes
        // (360 + 127) / 255 = 1 and one of 10 becomes 2. Alpha bytes themselves are compared
        // unscaled.
        if (alpha_scaled && i % 4 != 3) difference = (difference * b[i - i % 4 + 3] + 127) / 255;
        largest = std::max(largest, difference);
    }
    return largest;
}

// Takes the picture by value, so the caller's pixels keep their alpha and can be used again for
// the next file type.
std::vector<uint8_t> opaque(std::vector<uint8_t> rgba)
{
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

// Gives a test its own folder under /tmp, made after the base class is set up and removed before
// the base class is torn down.
class ImageHandlerTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/ax_image_handler_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ToolkitTest::TearDown();
    }
    std::string path(const char *name) const { return dir + "/" + name; }
    std::string dir;
};

// A width x height bitmap of the given layout filled with a pattern whose
// alpha runs across the picture.
AxDIBitmap *patternBitmap(uint32_t format, int width, int height, uint32_t upside_down)
{
    // The strides are left at 0 and not worked out here; the alpha write below therefore asks
    // axGetDIBPixelOffset for the place of a pixel.
    AxDIBInfo info{.pixel_format = format,
                   .width = width,
                   .height = height,
                   .upside_down = upside_down,
                   .bit_size = 8,
                   .pixel_stride = 0,
                   .line_stride = 0};
    AxDIBitmap *bitmap = axCreateDIBitmapWithOptions(&info, AX_DIB_OPTION_STRIDE_FOR_EXTRA);
    if (bitmap == nullptr) return nullptr;
    axLockDIBitmap(bitmap);
    bool alpha = (format & AX_DIB_FORMAT_ALPHA) != 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // For the largest picture used, 7 x 5, the colours stay within a byte: red reaches 30
            // * 6 + 4 = 184, green 50 * 4 = 200, and blue falls to 200 - 20 * 6 = 80.
            axSetDIBDataRGB(bitmap, x, y, uint8_t(30 * x + y), uint8_t(50 * y), uint8_t(200 - 20 * x));
            if (alpha) {
                // Alpha is the fourth byte of a pixel and is written after the colours, so it
                // replaces whatever the colour call left there. It may wrap: at x = 6, y = 4 the
                // sum 240 + 40 = 280 is stored as 24.
                int64_t offset = axGetDIBPixelOffset(bitmap, x, y);
                bitmap->data[offset + 3] = uint8_t(40 * x + 10 * y);
            }
        }
    axUnlockDIBitmap(bitmap);
    return bitmap;
}

TEST_F(ImageHandlerTest, ListHoldsThePlatformTypesThenThePlugins)
{
    AxDIBitmapHandlerList *node = axGetDIBitmapHandlerList();
    ASSERT_NE(node, nullptr);
    // The order of the rows matters: a row's position is also the file_type_index expected of its
    // node, and later tests use the same numbers, such as 2 for JPEG and 3 for GIF.
    struct Expected {
        const char *type;
        const char *filter;
        uint32_t caps;
    } platform[] = {{"png", "*.png", 0x4C1E37},
                    {"bmp", "*.bmp", 0x441E37},
                    {"jpeg", "*.jpg", 0x441E37},
                    {"gif", "*.gif", 0x441E37},
                    {"tiff", "*.tif", 0x4C1E37}};
    // node moves on together with i, so after five rounds it stands on the sixth entry, which the
    // checks below the loop expect to be the plug-in's.
    for (int i = 0; i < 5; i++, node = node->next) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->table, axGetDIBitmapArchHandlerTable());
        EXPECT_STREQ(node->name, "default");
        EXPECT_EQ(node->priority, 2);
        EXPECT_EQ(node->file_type_index, i);
        EXPECT_STREQ(node->file_type, platform[i].type);
        EXPECT_STREQ(node->file_filter, platform[i].filter);
        EXPECT_EQ(node->caps, platform[i].caps) << platform[i].type;
    }
    ASSERT_NE(node, nullptr);
    // BMP is listed a second time, now with the plug-in table and priority 0 where the platform's
    // entries have 2.
    EXPECT_EQ(node->table, axGetDIBitmapPluginHandlerTable());
    EXPECT_STREQ(node->name, "bmp");
    EXPECT_EQ(node->priority, 0);
    EXPECT_EQ(node->caps, 0x4E1E31u);
    EXPECT_STREQ(node->file_type, "bmp");
    EXPECT_STREQ(node->file_description, "BMP");
}

TEST_F(ImageHandlerTest, HandlerIsChosenByPriorityCapsAndFile)
{
    // start is the priority the search begins at, and next_priority is what the call leaves in
    // that variable: one past the handler found, so 3 for the platform's priority 2, or 5 when
    // none is found. type_index is compared only in the rows with mode "w".
    struct Case {
        const char *what;
        uint32_t caps;
        uint32_t options;
        std::string file;
        const char *mode;
        int start;
        const AxDIBitmapHandlerTable *table; // NULL: none found
        int type_index;
        int next_priority;
    } cases[] = {
        {"a suffix alone is asked about, no file opened", 0, 0, ".png", "w", 0,
         axGetDIBitmapArchHandlerTable(), 0, 3},
        {"a suffix in capitals", 0, 0, path("x.JPEG"), "w", 0, axGetDIBitmapArchHandlerTable(), 2, 3},
        {"a PNG file is read by the platform", 0, 0, fixture("rgb.png"), "r", 0,
         axGetDIBitmapArchHandlerTable(), 0, 3},
        {"a GIF file is read by the platform", 0, 0, fixture("palette.gif"), "r", 0,
         axGetDIBitmapArchHandlerTable(), 0, 3},
        {"alpha asked of a JPEG writer", AX_DIB_CAPS_ALPHA, 0, path("x.jpg"), "w", 0, nullptr, -1, 5},
        {"alpha asked of a PNG writer", AX_DIB_CAPS_ALPHA, 0, path("x.png"), "w", 0,
         axGetDIBitmapArchHandlerTable(), 0, 3},
        {"a start past the last priority", 0, 0, ".png", "w", 5, nullptr, -1, 5},
        {"a start past the platform's priority", 0, 0, ".png", "w", 3, nullptr, -1, 5},
        {"a missing file", 0, 0, path("missing.png"), "r", 0, nullptr, -1, 5},
        {"a file to write without a suffix", 0, 0, path("picture"), "w", 0, nullptr, -1, 5},
        {"an unknown suffix", 0, 0, path("x.xyz"), "w", 0, nullptr, -1, 5},
        {"no file: the first handler", 0, 0, "", nullptr, 2, axGetDIBitmapArchHandlerTable(), 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int priority = c.start;
        // An empty name stands for no file at all and is passed as a null pointer, as in the last
        // row, where the mode is null too.
        const char *file = c.file.empty() ? nullptr : c.file.c_str();
        AxDIBitmapHandler *handler =
            axGetDIBitmapSupportedHandler(c.caps, c.options, file, c.mode, &priority);
        EXPECT_EQ(priority, c.next_priority);
        if (c.table == nullptr) {
            EXPECT_EQ(handler, nullptr);
            // Reached with a null handler whenever the row passes, so the free function has to
            // accept null; a handler found against expectation is released here.
            axFreeDIBitmapHandler(handler);
            continue;
        }
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->table, c.table);
        // A std::string must not be built from a null pointer, hence the empty string for the row
        // without a mode.
        if (std::string(c.mode ? c.mode : "") == "w") {
            EXPECT_EQ(handler->file_type_index, c.type_index);
        }
        // The chosen handler must also say yes when asked the same question directly.
        EXPECT_EQ(axIsDIBitmapSupportedByHandler(handler, c.caps, c.options, file, c.mode), 1);
        axFreeDIBitmapHandler(handler);
    }
}

// One stored picture, the raw R,G,B,A dump of its pixels with the top row first, the layout the
// loader should choose, and the largest channel difference allowed.
struct StoredCase {
    const char *file;
    const char *dump;
    uint32_t format;
    int tolerance;
};

// Only the JPEG has a tolerance, since JPEG decoders may round differently; the others are stored
// without loss. The palette GIF is expected as direct colour.
const StoredCase kStored[] = {
    {"rgb.png", "rgb_png.rgba", AX_DIB_FORMAT_BGR, 0},
    {"rgba.png", "rgba_png.rgba", AX_DIB_FORMAT_BGRA, 0},
    {"gradient.jpg", "gradient_jpg.rgba", AX_DIB_FORMAT_BGR, 2},
    {"palette.gif", "palette_gif.rgba", AX_DIB_FORMAT_BGR, 0},
    {"rgb.tif", "rgb_tif.rgba", AX_DIB_FORMAT_BGR, 0},
    {"rgb.ppm", "rgb_ppm.rgba", AX_DIB_FORMAT_BGR, 0}, // none of the five kinds, still read
};

TEST_F(ImageHandlerTest, StoredPicturesLoadAsImageMagickDecodesThem)
{
    // Memory allowed, a native block is still tried first, and fits.
    for (bool memory : {false, true})
        for (const StoredCase &c : kStored) {
            SCOPED_TRACE(std::string(c.file) + (memory ? " into memory" : " into a native block"));
            AxDIBitmap *bitmap = memory ? axCreateMemoryDIBitmapFromFile(fixture(c.file).c_str())
                                        : axCreateDIBitmapFromFile(fixture(c.file).c_str());
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(axGetDIBitmapPixelFormat(bitmap), c.format);
            std::vector<uint8_t> expected = fileBytes(fixture(c.dump));
            // A missing or cut dump differs in size and so fails here with 256.
            EXPECT_LE(largestDifference(pixelsOf(bitmap), expected), c.tolerance);
            axFreeDIBitmap(bitmap);
        }
}

TEST_F(ImageHandlerTest, PaletteAndRunLengthBmpFilesLoadThroughThePlatformOnly)
{
    // The built-in BMP plug-in reads only direct-colour files; the loader
    // still reads these through the platform.
    const char *files[][2] = {{"pal8.bmp", "pal8_bmp.rgba"},
                              {"pal4.bmp", "pal4_bmp.rgba"},
                              {"pal1.bmp", "pal1_bmp.rgba"},
                              {"rle8.bmp", "rle8_bmp.rgba"}};
    const AxDIBitmapPluginRec *bmp = axGetBmpDIBitmapPluginRec();
    for (const auto &file : files) {
        SCOPED_TRACE(file[0]);
        AxDIBitmap *bitmap = axCreateDIBitmapFromFile(fixture(file[0]).c_str());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(largestDifference(pixelsOf(bitmap), fileBytes(fixture(file[1]))), 0);
        axFreeDIBitmap(bitmap);
        // Asked directly, the plug-in turns the file down, which ties the load above to the
        // platform's handler.
        EXPECT_EQ(bmp->is_supported(fixture(file[0]).c_str()), 0);
    }
}

// Works on the platform's table directly, with one instance that opens several files in turn;
// init_instance comes first and free_instance last.
TEST_F(ImageHandlerTest, PictureOfAnotherKindOpensWithoutTypeIndex)
{
    const AxDIBitmapHandlerTable *table = axGetDIBitmapArchHandlerTable();
    void *instance = table->init_instance("default");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(table->is_supported(instance, fixture("rgb.ppm").c_str()), 1);
    ASSERT_EQ(table->open_file(instance, fixture("rgb.ppm").c_str(), "r"), 1);
    // -1 and a null extension mean a readable file whose type is not among the five listed ones.
    EXPECT_EQ(table->get_file_type_index(instance), -1);
    EXPECT_EQ(table->get_file_extension(instance), nullptr);
    // There is no close_file before this call: open_file has to replace the PPM file that is still
    // open.
    ASSERT_EQ(table->open_file(instance, fixture("palette.gif").c_str(), "r"), 1);
    EXPECT_EQ(table->get_file_type_index(instance), 3);
    EXPECT_STREQ(table->get_file_extension(instance), ".gif");
    table->close_file(instance);
    // Closing forgets the type, so the GIF's 3 must not linger.
    EXPECT_EQ(table->get_file_type_index(instance), -1);
    // Writing without a type index goes by the suffix, in any case.
    ASSERT_EQ(table->open_file(instance, path("x.JPEG").c_str(), "w"), 1);
    EXPECT_EQ(table->get_file_type_index(instance), 2);
    table->close_file(instance);
    // Nothing was opened by this refused call, so no close_file follows it.
    EXPECT_EQ(table->open_file(instance, path("x.xyz").c_str(), "w"), 0);
    table->free_instance(instance);
}

TEST_F(ImageHandlerTest, LayoutsMapOntoThePlatformsPixels)
{
    // A layout of 0 means that the platform has no matching pixels. BGRX counts as plain RGB, its
    // fourth byte carrying no alpha, and both alpha forms map to RGBA. BGRA at a stride of 3 has
    // no room for its four bytes and gives 0, as do 16-bit channels and the red-first layouts.
    struct Case {
        uint32_t format;
        int32_t bit_size, pixel_stride;
        int layout;
    } cases[] = {
        {AX_DIB_FORMAT_BGR, 8, 3, AX_PLATFORM_PIXELS_RGB},
        {AX_DIB_FORMAT_BGRX, 8, 4, AX_PLATFORM_PIXELS_RGB},
        {AX_DIB_FORMAT_BGRA, 8, 4, AX_PLATFORM_PIXELS_RGBA},
        {AX_DIB_FORMAT_BGRA_PREMUL, 8, 4, AX_PLATFORM_PIXELS_RGBA},
        {AX_DIB_FORMAT_BGRA, 8, 3, 0},
        {AX_DIB_FORMAT_BGR, 16, 3, 0},
        {AX_DIB_FORMAT_RGB_ONLY, 8, 3, 0},
        {AX_DIB_FORMAT_XBGR | AX_DIB_FORMAT_ALPHA, 8, 4, 0},
    };
    for (const Case &c : cases) {
        AxDIBInfo info{.pixel_format = c.format,
                       .width = 1,
                       .height = 1,
                       .upside_down = 0,
                       .bit_size = c.bit_size,
                       .pixel_stride = c.pixel_stride,
                       .line_stride = 4};
        EXPECT_EQ(axGetPixelFormatWinGP(&info), c.layout)
            << c.format << " " << c.bit_size << " " << c.pixel_stride;
    }
    EXPECT_EQ(axInitWinGP(), 1);
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the d would become part of \xa4.
    char16_t *wide = xaxGetWideStringWin("b\xc3\xa4"
                                         "d \xf0\x9f\x8e\xb5.png");
    ASSERT_NE(wide, nullptr);
    // The last character before the suffix lies above U+FFFF: four bytes in the UTF-8 input, but
    // two char16_t units here.
    const char16_t expected[] = u"b\u00e4d \U0001F3B5.png";
    EXPECT_EQ(std::u16string(wide), std::u16string(expected));
    // The converted string belongs to the caller, who releases it with axFree.
    axFree(wide);
    EXPECT_EQ(xaxGetWideStringWin(nullptr), nullptr);
}

TEST_F(ImageHandlerTest, LayoutWishesAreKeptOrRefusedUnderTheStrictMask)
{
    // Here the record is a wish for a layout and not the description of a bitmap, so width, height
    // and line stride stay 0. The wishes below are copies of it, changed only in the property
    // under test.
    AxDIBInfo without_alpha{.pixel_format = AX_DIB_FORMAT_BGR,
                            .width = 0,
                            .height = 0,
                            .upside_down = 0,
                            .bit_size = 8,
                            .pixel_stride = 3,
                            .line_stride = 0};
    // With alpha strict, a picture that has alpha is refused when the wish has none; the alpha is
    // not dropped silently.
    EXPECT_EQ(
        axCreateDIBitmapFromFileWithOptions(fixture("rgba.png").c_str(), &without_alpha, AX_DIB_STRICT_ALPHA),
        nullptr);
    AxDIBInfo with_alpha = without_alpha;
    with_alpha.pixel_format = AX_DIB_FORMAT_BGRA;
    with_alpha.pixel_stride = 4;
    AxDIBitmap *bitmap =
        axCreateDIBitmapFromFileWithOptions(fixture("rgba.png").c_str(), &with_alpha, AX_DIB_STRICT_ALPHA);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(axGetDIBitmapPixelFormat(bitmap), AX_DIB_FORMAT_BGRA);
    EXPECT_EQ(bitmap->pixel_stride, 4);
    axFreeDIBitmap(bitmap);

    // The platform's layouts are blue first, so a strict wish for red first yields no bitmap; the
    // bottom-up wish below fails in the same way under the row order mask.
    AxDIBInfo red_first = without_alpha;
    red_first.pixel_format = AX_DIB_FORMAT_RGB_ONLY;
    EXPECT_EQ(
        axCreateDIBitmapFromFileWithOptions(fixture("rgb.png").c_str(), &red_first, AX_DIB_STRICT_ORDER),
        nullptr);
    AxDIBInfo bottom_up = without_alpha;
    bottom_up.upside_down = 1;
    EXPECT_EQ(
        axCreateDIBitmapFromFileWithOptions(fixture("rgb.png").c_str(), &bottom_up, AX_DIB_STRICT_ROW_ORDER),
        nullptr);
    EXPECT_EQ(axCreateDIBitmapFromFile(path("missing.png").c_str()), nullptr);
    EXPECT_EQ(axCreateDIBitmapFromFile(nullptr), nullptr);
}

TEST_F(ImageHandlerTest, SavedBitmapsLoadBackAsSaved)
{
    // GIF can be exact because 7 x 5 pixels hold at most 35 colours, well within its palette of
    // 256. JPEG is lossy, and this small, steep pattern needs the wide tolerance of 40.
    struct Case {
        const char *name;
        bool keeps_alpha;
        int tolerance;
    } cases[] = {{"a.png", true, 0},
                 {"a.tif", true, 1},
                 {"a.gif", false, 0},
                 {"a.jpg", false, 40},
                 {"a.bmp", false, 0}};
    for (uint32_t format : {AX_DIB_FORMAT_BGR, AX_DIB_FORMAT_BGRA})
        for (uint32_t upside_down : {0u, 1u}) {
            AxDIBitmap *bitmap = patternBitmap(format, 7, 5, upside_down);
            ASSERT_NE(bitmap, nullptr);
            // Taken through the accessors, top row first, so the same comparison serves bitmaps
            // stored either way up.
            std::vector<uint8_t> expected = pixelsOf(bitmap);
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(format) + " upside down " +
                             std::to_string(upside_down));
                std::string file = path(c.name);
                // The suffix alone selects the file type; no type is passed.
                ASSERT_EQ(axSaveDIBitmap(bitmap, file.c_str()), 1);
                AxDIBitmap *back = axCreateDIBitmapFromFile(file.c_str());
                ASSERT_NE(back, nullptr);
                // Alpha is compared only when the bitmap has it and the file type keeps it.
                // Otherwise both sides are set to 255: a BGRA bitmap saved as JPEG is judged by
                // its colours alone.
                bool alpha_kept = c.keeps_alpha && format == AX_DIB_FORMAT_BGRA;
                std::vector<uint8_t> want = alpha_kept ? expected : opaque(expected);
                std::vector<uint8_t> got = pixelsOf(back);
                if (!alpha_kept) got = opaque(got);
                // TIFF with alpha comes back through premultiplied colours:
                // a faint pixel's colour is only as exact as its alpha.
                bool scaled = alpha_kept && std::string(c.name) == "a.tif";
                EXPECT_LE(largestDifference(got, want, scaled), c.tolerance);
                axFreeDIBitmap(back);
            }
            axFreeDIBitmap(bitmap);
        }
}

TEST_F(ImageHandlerTest, SavingRefusesWhatNoHandlerCanWrite)
{
    AxDIBitmap *bitmap = patternBitmap(AX_DIB_FORMAT_BGR, 3, 2, 0);
    ASSERT_NE(bitmap, nullptr);
    // Three refusals: no bitmap, a suffix no handler knows, and a folder that does not exist and
    // is not created by saving.
    EXPECT_EQ(axSaveDIBitmap(nullptr, path("x.png").c_str()), 0);
    EXPECT_EQ(axSaveDIBitmap(bitmap, path("x.unknown").c_str()), 0);
    EXPECT_EQ(axSaveDIBitmap(bitmap, path("no/folder/x.png").c_str()), 0);
    // Alpha demanded of a format without it finds no writer.
    AxDIBitmap *alpha = patternBitmap(AX_DIB_FORMAT_BGRA, 3, 2, 0);
    // The two calls differ only in the suffix, so the file type decides the result.
    EXPECT_EQ(axSaveDIBitmapWithInfo(alpha, path("x.jpg").c_str(), nullptr, AX_DIB_STRICT_ALPHA), 0);
    EXPECT_EQ(axSaveDIBitmapWithInfo(alpha, path("x.png").c_str(), nullptr, AX_DIB_STRICT_ALPHA), 1);
    axFreeDIBitmap(alpha);
    axFreeDIBitmap(bitmap);
}

TEST_F(ImageHandlerTest, StrictCapsFollowTheBitmapsLayout)
{
    // Blue first, with alpha, four bytes a pixel and bottom-up: this layout has each of the four
    // properties the table asks about.
    AxDIBitmap *bitmap = patternBitmap(AX_DIB_FORMAT_BGRA, 2, 2, 1);
    ASSERT_NE(bitmap, nullptr);
    // options selects the properties that must hold, and caps is what a handler then needs.
    // Premultiplied and extra position add nothing for this bitmap, so the mask with all upper 16
    // bits set yields just the four caps of the single rows.
    struct Case {
        uint32_t options;
        uint32_t caps;
    } cases[] = {
        {0, 0},
        {AX_DIB_STRICT_ALPHA, AX_DIB_CAPS_ALPHA},
        {AX_DIB_STRICT_ORDER, AX_DIB_CAPS_BLUE_FIRST},
        {AX_DIB_STRICT_PIXEL_STRIDE, AX_DIB_CAPS_STRIDE4},
        {AX_DIB_STRICT_ROW_ORDER, AX_DIB_CAPS_BOTTOM_UP},
        {AX_DIB_STRICT_PREMULTIPLIED | AX_DIB_STRICT_EXTRA_POSITION, 0},
        {0xFFFF0000u,
         AX_DIB_CAPS_ALPHA | AX_DIB_CAPS_BLUE_FIRST | AX_DIB_CAPS_STRIDE4 | AX_DIB_CAPS_BOTTOM_UP},
    };
    for (const Case &c : cases) EXPECT_EQ(axGetStrictCapsFromDIBInfo(bitmap, c.options), c.caps) << c.options;
    // Only the format field is overwritten, to see the same option yield a second cap for an
    // alpha-only layout. It is set back before the bitmap is freed, so that the free call meets
    // the format the bitmap was created with.
    bitmap->pixel_format = AX_DIB_FORMAT_ALPHA;
    EXPECT_EQ(axGetStrictCapsFromDIBInfo(bitmap, AX_DIB_STRICT_ALPHA),
              AX_DIB_CAPS_ALPHA | AX_DIB_CAPS_ALPHA_ONLY);
    bitmap->pixel_format = AX_DIB_FORMAT_BGRA;
    axFreeDIBitmap(bitmap);
}

} // namespace
