// The built-in BMP image plug-in: its slots, and BMP files read and written
// through the image handlers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/plugins/image_plugin.h"

namespace {

// Checks the BMP image plug-in both by calling the slots of its record directly and through the
// toolkit's bitmap functions that choose a handler for a file name. The fixture takes an instance
// from the record before a test, gives it a temporary directory for output, and closes and frees
// it afterwards. Helpers read files whole, pick out header fields and flatten bitmaps into RGBA
// bytes, so that a saved and reloaded image is compared by pixel and not by its layout in memory.
std::string bmpFixture(const std::string &name)
{
    return std::string(AX_FIXTURE_DIR) + "/toolkit/bmp/" + name;
}

// A file that cannot be opened gives an empty vector, so callers compare the size before they
// index into the result.
std::vector<uint8_t> fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes at + 0 to at + 3 must exist. Each is widened before it is shifted, so a top byte of
// 0x80 or more does not run into the sign of an int; 36 00 00 00 gives 54 on a host of either byte
// order.
uint32_t le32(const std::vector<uint8_t> &bytes, size_t at)
{
    return bytes[at] | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Goes through the accessor by coordinates, row by row from y = 0, so bitmaps with different
// strides can be compared directly. A 5 by 3 bitmap gives 60 bytes. The lock is held for all the
// reads.
std::vector<uint8_t> pixelsOf(AxDIBitmap *bitmap)
{
    std::vector<uint8_t> out;
    axLockDIBitmap(bitmap);
    for (int y = 0; y < bitmap->height; y++)
        for (int x = 0; x < bitmap->width; x++) {
            uint8_t r = 0, g = 0, b = 0, a = 0;
            axGetDIBDataRGBA(bitmap, x, y, &r, &g, &b, &a);
            out.insert(out.end(), {r, g, b, a});
        }
    axUnlockDIBitmap(bitmap);
    return out;
}

class BmpPluginTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/ax_bmp_plugin_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        rec = axGetBmpDIBitmapPluginRec();
        instance = rec->header.init_instance("C");
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override
    {
        // Runs whether or not the test opened a file, and before the instance is freed and the
        // directory with its output is removed.
        rec->close_file(instance);
        rec->header.free_instance(instance);
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ToolkitTest::TearDown();
    }
    std::string path(const char *name) const { return dir + "/" + name; }
    std::string dir;
    AxDIBitmapPluginRec *rec = nullptr;
    void *instance = nullptr;
};

TEST_F(BmpPluginTest, RecordIdentifiesItself)
{
    EXPECT_STREQ(rec->header.type, "dibitmap 0.1");
    EXPECT_STREQ(rec->header.id, "bmp");
    EXPECT_EQ(rec->header.priority, 0u);
    EXPECT_STREQ(rec->header.description, "BMP I/O Plugin");
    // A search with rfind from position 0 can match at the start alone, so this is a prefix check;
    // the rest of the text is left open.
    EXPECT_EQ(std::string(rec->header.information).rfind("BMP I/O Plugin Version 0.1\n", 0), 0u);
    EXPECT_EQ(rec->get_caps(instance), 0x4E1E31u);
    EXPECT_STREQ(rec->get_file_extension(instance), ".bmp");
}

// The slot takes a name without an instance or a mode. A bare suffix is judged by its letters in
// either case, while a longer name has to lead to a file whose header the reader accepts.
TEST_F(BmpPluginTest, SupportIsTheSuffixAloneOrAHeaderThatReads)
{
    struct Case {
        std::string name;
        int supported;
    } cases[] = {
        {".bmp", 1},
        {".BMP", 1},
        {".png", 0},
        {path("nothing-here.bmp"), 0}, // a file name is looked into, not its suffix
        {bmpFixture("info24.bmp"), 1},
        {bmpFixture("v5_555.bmp"), 1},
        {bmpFixture("pal1.bmp"), 0}, // palette files are not read
        {bmpFixture("rle8.bmp"), 0},
    };
    for (const Case &c : cases) EXPECT_EQ(rec->is_supported(c.name.c_str()), c.supported) << c.name;
}

TEST_F(BmpPluginTest, TypeIndexAcceptsTheOneTypeOnly)
{
    EXPECT_EQ(rec->set_file_type_index(instance, 0), 1);
    EXPECT_EQ(rec->set_file_type_index(instance, 1), 0);
    EXPECT_EQ(rec->get_file_type_index(instance), 0);
}

TEST_F(BmpPluginTest, WriteModeHasNoFileSideDescription)
{
    ASSERT_EQ(rec->open_file(instance, path("out.bmp").c_str(), "w"), 1);
    AxDIBInfo info{};
    EXPECT_EQ(rec->get_file_dib_info(instance, &info), 0);
    // Three different failures share the result -2: a file that is not there, an empty name, and a
    // palette file that exists but is not read.
    EXPECT_EQ(rec->open_file(instance, path("missing.bmp").c_str(), "r"), -2);
    EXPECT_EQ(rec->open_file(instance, "", "r"), -2);
    EXPECT_EQ(rec->open_file(instance, bmpFixture("pal8.bmp").c_str(), "r"), -2);
}

// The accepted layouts have 8 bits a channel with 3 bytes a pixel for BGR and 4 for BGRX or BGRA.
// The refused rows depart from that by premultiplied alpha, a wrong depth or stride, or an extra
// kind flag.
TEST_F(BmpPluginTest, MemoryLayoutsItCannotTakeAreRefused)
{
    struct Case {
        uint32_t format;
        int32_t bit_size;
        int32_t pixel_stride;
        int accepted;
    } cases[] = {
        {AX_DIB_FORMAT_BGR, 8, 3, 1},  {AX_DIB_FORMAT_BGRX, 8, 4, 1},
        {AX_DIB_FORMAT_BGRA, 8, 4, 1}, {AX_DIB_FORMAT_BGRA_PREMUL, 8, 4, 0},
        {AX_DIB_FORMAT_BGR, 16, 3, 0}, {AX_DIB_FORMAT_BGRA, 8, 3, 0},
        {AX_DIB_FORMAT_BGR, 8, 5, 0},  {AX_DIB_FORMAT_BGR | AX_DIB_FORMAT_KIND_100, 8, 3, 0},
    };
    for (const Case &c : cases) {
        AxDIBInfo info{.pixel_format = c.format,
                       .width = 2,
                       .height = 2,
                       .upside_down = 0,
                       .bit_size = c.bit_size,
                       .pixel_stride = c.pixel_stride,
                       .line_stride = 8};
        EXPECT_EQ(rec->set_dib_info(instance, &info), c.accepted) << c.format << " " << c.pixel_stride;
    }
}

TEST_F(BmpPluginTest, HandlerChoiceGivesBmpFilesToThePlugin)
{
    for (std::string name : {std::string(".bmp"), bmpFixture("info24.bmp")}) {
        int priority = 0;
        // The handler belongs to the caller, who frees it. A bare suffix is asked for with mode
        // "w" and a real file with "r", so both ways of choosing are covered.
        AxDIBitmapHandler *handler =
            axGetDIBitmapSupportedHandler(0, 0, name.c_str(), name[0] == '.' ? "w" : "r", &priority);
        ASSERT_NE(handler, nullptr) << name;
        // The table shows that the choice went through the plug-in adapter, which the name alone
        // would not prove. The priority is 1 here although the record itself gives 0.
        EXPECT_EQ(handler->table, axGetDIBitmapPluginHandlerTable());
        EXPECT_STREQ(handler->name, "bmp");
        EXPECT_EQ(priority, 1);
        axFreeDIBitmapHandler(handler);
    }
}

TEST_F(BmpPluginTest, SixteenBitFileReadsAsThreeByteTopDownBitmap)
{
    AxDIBitmap *bitmap = axCreateDIBitmapFromFile(bmpFixture("v5_555.bmp").c_str());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(axGetDIBitmapPixelFormat(bitmap), AX_DIB_FORMAT_BGR);
    EXPECT_EQ(bitmap->pixel_stride, 3);
    EXPECT_EQ(bitmap->upside_down, 0u);
    ASSERT_NE(axGetDIBitmapFileInfo(bitmap), nullptr);
    // The file's own description keeps its 5 bits a channel, while the bitmap in memory is 8-bit
    // BGR.
    EXPECT_EQ(axGetDIBitmapFileInfo(bitmap)->bit_size, 5);
    std::vector<uint8_t> expected = fileBytes(bmpFixture("v5_555.rgba"));
    std::vector<uint8_t> got = pixelsOf(bitmap);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        // Bytes 3, 7, 11 and so on are alpha, which a BGR bitmap does not hold, so they are left
        // out of the comparison.
        if (i % 4 == 3) continue;
        ASSERT_EQ(got[i], expected[i]) << "byte " << i;
    }
    axFreeDIBitmap(bitmap);
}

TEST_F(BmpPluginTest, BitmapsSavedAsBmpKeepTheirPixelsAndAlpha)
{
    for (uint32_t format : {AX_DIB_FORMAT_BGR, AX_DIB_FORMAT_BGRA}) {
        AxDIBInfo info{.pixel_format = format,
                       .width = 5,
                       .height = 3,
                       .upside_down = 1,
                       .bit_size = 8,
                       .pixel_stride = 0,
                       .line_stride = 0};
        AxDIBitmap *bitmap = axCreateDIBitmapWithOptions(&info, AX_DIB_OPTION_STRIDE_FOR_EXTRA);
        ASSERT_NE(bitmap, nullptr);
        axLockDIBitmap(bitmap);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++) {
                // The largest values, at x = 4 and y = 2, are 200, 180 and 30, so the casts lose
                // nothing. The channels follow different formulas, so swapped channels or rows
                // would show.
                axSetDIBDataRGB(bitmap, x, y, uint8_t(50 * x), uint8_t(90 * y), uint8_t(7 * x + y));
                // The RGB setter takes no alpha, so it is written straight into the fourth byte.
                // Column 0 gets alpha 0, which means that the colours of fully transparent pixels
                // must survive the round trip too.
                if (format == AX_DIB_FORMAT_BGRA)
                    bitmap->data[axGetDIBPixelOffset(bitmap, x, y) + 3] = uint8_t(60 * x);
            }
        axUnlockDIBitmap(bitmap);
        std::string file = path(format == AX_DIB_FORMAT_BGRA ? "alpha.bmp" : "plain.bmp");
        ASSERT_EQ(axSaveDIBitmap(bitmap, file.c_str()), 1);

        std::vector<uint8_t> bytes = fileBytes(file);
        ASSERT_GE(bytes.size(), 54u);
        bool alpha = format == AX_DIB_FORMAT_BGRA;
        // Without alpha the pixels follow the 14-byte file header and the 40-byte info header: 14
        // + 40 = 54. With alpha the second header has 108 bytes and the pixels start at 134, 12
        // bytes past the headers' end at 122.
        EXPECT_EQ(le32(bytes, 10), alpha ? 134u : 54u) << "bfOffBits";
        EXPECT_EQ(le32(bytes, 14), alpha ? 108u : 40u) << "bV5Size";
        EXPECT_EQ(le32(bytes, 2), bytes.size()) << "bfSize";

        AxDIBitmap *back = axCreateDIBitmapFromFile(file.c_str());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(axGetDIBitmapPixelFormat(back), alpha ? AX_DIB_FORMAT_BGRA : AX_DIB_FORMAT_BGR);
        EXPECT_EQ(pixelsOf(back), pixelsOf(bitmap));
        axFreeDIBitmap(back);
        axFreeDIBitmap(bitmap);
    }
}

} // namespace
