// The Susie adapter with the test libraries built beside the tests: the
// libraries are found on the plug-in search path, their types gathered,
// pictures of every bit count read into bitmaps, and pictures whose
// headers, colour tables or sizes lie refused without a read out of
// bounds (the suite runs under ASan).

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/plugin/plugin.h"
#include "native/gdi.h"
#include "tests/support/allocation_limit.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/plugins/susie.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// A picture as the test library hands it over.
struct SusiePicture {
    // The four letters that open the file decide which test library takes it: "AXSP" goes to the
    // first and "AXSQ" to the second.
    const char *magic = "AXSP";
    // These are written to the file apart from the header inside info, so a test can make the two
    // disagree.
    int32_t width = 0, height = 0, depth = 0;
    std::vector<uint8_t> info; // BITMAPINFO: header and colour table
    std::vector<uint8_t> bits; // rows, bottom row first
};

// A header for uncompressed rows. A positive height means that the bottom row comes first. An
// image size of 0 is allowed for BI_RGB, and for up to 8 bits a colours_used of 0 stands for the
// full table of the bit count.
BITMAPINFOHEADER header(int width, int height, int bit_count, uint32_t colours_used = 0)
{
    return BITMAPINFOHEADER{.biSize = 40,
                            .biWidth = width,
                            .biHeight = height,
                            .biPlanes = 1,
                            .biBitCount = static_cast<WORD>(bit_count),
                            .biCompression = BI_RGB,
                            .biSizeImage = 0,
                            .biXPelsPerMeter = 0,
                            .biYPelsPerMeter = 0,
                            .biClrUsed = colours_used,
                            .biClrImportant = 0};
}

// The block is the 40 header bytes followed by four bytes per colour. A bitmap's table holds blue,
// green, red and a zero, while Rgb has red first, hence the reversed order.
std::vector<uint8_t> infoBlock(const BITMAPINFOHEADER &h, const std::vector<Rgb> &palette)
{
    std::vector<uint8_t> bytes(sizeof(h));
    memcpy(bytes.data(), &h, sizeof(h));
    for (const Rgb &c : palette) bytes.insert(bytes.end(), {c[2], c[1], c[0], 0});
    return bytes;
}

// Rows are padded to whole groups of 32 bits. Three pixels of 4 bits make 12 bits and take 4
// bytes; five pixels of 24 bits make 120 bits and take 16.
int rowBytes(int width, int bits) { return (width * bits + 31) / 32 * 4; }

// The three channels follow different rules so that swapped channels or a wrong index show up:
// colour 1 is 17, 242, 101. Larger indexes wrap round in the byte casts, which does no harm
// because both the picture and the expected pixels come from here.
std::vector<Rgb> palette(int count)
{
    std::vector<Rgb> colours;
    for (int i = 0; i < count; i++)
        colours.push_back(Rgb{uint8_t(17 * i), uint8_t(255 - 13 * i), uint8_t(i * 101 % 256)});
    return colours;
}

// An index-coloured picture: indexes[y][x] with y the top row.
SusiePicture indexed(int bits, const std::vector<std::vector<int>> &indexes, int colours)
{
    SusiePicture p;
    p.height = int(indexes.size());
    p.width = int(indexes[0].size());
    p.depth = bits;
    p.info = infoBlock(header(p.width, p.height, bits, uint32_t(colours)), palette(colours));
    int stride = rowBytes(p.width, bits);
    // The bytes have to start at zero, because the pixels are put in with an or; this also clears
    // the padding.
    p.bits.assign(size_t(stride) * p.height, 0);
    for (int y = 0; y < p.height; y++) {
        // The indexes are given top row first and the file wants the bottom row first, so row 0
        // goes to the end of the block.
        uint8_t *row = &p.bits[size_t(p.height - 1 - y) * stride];
        for (int x = 0; x < p.width; x++) {
            int bit = x * bits;
            // The leftmost pixel takes the highest bits. With 4 bits, pixel 0 is shifted by 4 into
            // the high nibble, pixel 1 by 0 into the low one, and pixel 2 starts the next byte
            // with a shift of 4 again. With 8 bits the shift is 0.
            row[bit / 8] |= uint8_t(indexes[y][x] << (8 - bits - bit % 8));
        }
    }
    return p;
}

// Looks the indexes up in the same palette that indexed writes and lists the colours from the top
// row down, the order in which pixelsOf reads them.
std::vector<Rgb> indexedExpected(const std::vector<std::vector<int>> &indexes, int colours)
{
    std::vector<Rgb> out, table = palette(colours);
    for (const auto &row : indexes)
        for (int index : row) out.push_back(table[size_t(index)]);
    return out;
}

// The layout is the four letters, width, height and depth, the two block sizes, then the blocks,
// with numbers in the machine's own byte order. The sizes are those of the vectors and not those
// the header claims, so the file itself stays readable even when the picture in it lies.
void writePicture(const std::string &path, const SusiePicture &p)
{
    std::ofstream out(path, std::ios::binary);
    out.write(p.magic, 4);
    int32_t numbers[3] = {p.width, p.height, p.depth};
    uint32_t sizes[2] = {uint32_t(p.info.size()), uint32_t(p.bits.size())};
    out.write(reinterpret_cast<const char *>(numbers), sizeof(numbers));
    out.write(reinterpret_cast<const char *>(sizes), sizeof(sizes));
    out.write(reinterpret_cast<const char *>(p.info.data()), std::streamsize(p.info.size()));
    out.write(reinterpret_cast<const char *>(p.bits.data()), std::streamsize(p.bits.size()));
}

// Reads the pixels with y 0 as the top row. The bitmap has to be locked around the reads, and a
// pixel that cannot be read is reported as a failure but still takes its place in the list.
std::vector<Rgb> pixelsOf(AxDIBitmap *bitmap)
{
    std::vector<Rgb> out;
    axLockDIBitmap(bitmap);
    for (int y = 0; y < bitmap->height; y++)
        for (int x = 0; x < bitmap->width; x++) {
            Rgb c{};
            EXPECT_EQ(axGetDIBDataRGB(bitmap, x, y, &c[0], &c[1], &c[2]), 1);
            out.push_back(c);
        }
    axUnlockDIBitmap(bitmap);
    return out;
}

// Drops the handlers, the plug-in names and what the Susie record has gathered. All three outlive
// a single test, so without this a new search path would still meet the libraries of the old one.
void resetSusie(void)
{
    axFreeAllDIBitmapHandlerList();
    axFreeDIBitmapPluginNameList();
    axGetSusieDIBitmapPluginRec()->header.free();
}

// Points the plug-in search at the test libraries and gives each test a temporary folder for its
// pictures. The search path belongs to the whole process, so it is saved first and put back in
// TearDown, after the libraries found through it have been let go.
class SusieTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        saved_path = axGetPluginSearchPath();
        // mkdtemp writes the chosen name over the X characters, so this has to be an array that
        // can be changed and not a pointer to a literal.
        char pattern[] = "/tmp/ax_susie_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        useFolder(AX_SUSIE_TEST_DIR);
        rec = axGetSusieDIBitmapPluginRec();
    }
    void TearDown() override
    {
        resetSusie();
        axSetPluginSearchPath(saved_path.c_str());
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ToolkitTest::TearDown();
    }
    void useFolder(const char *folder)
    {
        // The reset comes before the new path, so that the next search starts with nothing left
        // from the folder used before.
        resetSusie();
        axSetPluginSearchPath(folder);
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
    std::string saved_path;
    std::string dir;
    AxDIBitmapPluginRec *rec = nullptr;
};

TEST_F(SusieTest, LibrariesOfThePluginFoldersRegisterTheirTypes)
{
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    ASSERT_EQ(axInitPluginSusie("C"), 1);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
    EXPECT_STREQ(before, after) << "loading changed the current folder";

    // The library of another API is left out; the other two give 3 + 2.
    ASSERT_EQ(ax_susie_num_file_type_list, 5);
    const char *filters[] = {"*.axsp", "*.axs2", "*.axs3", "*.axsq", "*.axq2"};
    const char *types[] = {"axsp", "axs2", "axs3", "axsq", "axq2"};
    for (int i = 0; i < 5; i++) {
        EXPECT_STREQ(rec->file_filter_list[i], filters[i]);
        EXPECT_STREQ(rec->file_type_list[i], types[i]);
    }
    EXPECT_STREQ(rec->file_description_list[0], "AX pictures *.axsp");
    EXPECT_STREQ(rec->file_description_list[4], "AX second pictures *.axq2");
    // A null pointer follows the last filter, for callers that walk the list without the count.
    EXPECT_EQ(rec->file_filter_list[5], nullptr);

    // The second library's types start at 3: a type index picks it alone.
    SusiePicture second = indexed(8, {{1, 2}}, 4);
    second.magic = "AXSQ";
    writePicture(path("second.axsq"), second);
    // An index of -1 leaves the choice to the libraries. Index 0 belongs to the first library,
    // which does not take this picture, and 5 is one past the last type, so the last two calls
    // find nothing.
    EXPECT_NE(axFindSuitableSusieSPI(path("second.axsq").c_str(), -1, nullptr), nullptr);
    EXPECT_NE(axFindSuitableSusieSPI(path("second.axsq").c_str(), 3, nullptr), nullptr);
    EXPECT_EQ(axFindSuitableSusieSPI(path("second.axsq").c_str(), 0, nullptr), nullptr);
    EXPECT_EQ(axFindSuitableSusieSPI(path("second.axsq").c_str(), 5, nullptr), nullptr);
}

TEST_F(SusieTest, SlotsReadOnlyAndOnlyFilesTheLibrariesTake)
{
    ASSERT_EQ(axInitPluginSusie("C"), 1);
    writePicture(path("a.axsp"), indexed(8, {{0, 1}}, 2));
    // This file and the next have the right extension and the wrong contents, to show that the
    // answer depends on what is in the file and not on its name.
    std::ofstream(path("text.axsp")) << "not a picture\n";
    std::ofstream(path("empty.axsp")).close();
    // An extension alone is not enough, since a library has to see a file before it can say
    // whether it takes it.
    EXPECT_EQ(rec->is_supported(".axsp"), 0);
    EXPECT_EQ(rec->is_supported(path("a.axsp").c_str()), 1);
    EXPECT_EQ(rec->is_supported(path("text.axsp").c_str()), 0);
    EXPECT_EQ(rec->is_supported(path("empty.axsp").c_str()), 0);
    EXPECT_EQ(rec->is_supported(path("missing.axsp").c_str()), 0);

    void *instance = rec->header.init_instance("C");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(rec->get_file_type_index(instance), -1);
    EXPECT_EQ(rec->set_file_type_index(instance, 1), 0);
    EXPECT_EQ(rec->set_file_type_index(instance, 0), 1);
    EXPECT_STREQ(rec->get_file_extension(instance), ".axsp");
    EXPECT_EQ(rec->get_caps(instance), 0x1811u);
    // Opening for writing is refused with -2, the same answer as for a file that no library takes.
    // A successful open gives 1.
    EXPECT_EQ(rec->open_file(instance, path("a.axsp").c_str(), "w"), -2);
    EXPECT_EQ(rec->open_file(instance, path("text.axsp").c_str(), "r"), -2);
    EXPECT_EQ(rec->open_file(instance, path("a.axsp").c_str(), "r"), 1);
    EXPECT_EQ(rec->close_file(instance), 1);
    rec->header.free_instance(instance);
}

TEST_F(SusieTest, PicturesOfEveryBitCountLoadThroughTheHandlers)
{
    struct Case {
        const char *what;
        SusiePicture picture;
        std::vector<Rgb> expected;
        uint32_t format;
    };
    std::vector<std::vector<int>> four = {{1, 2, 3}, {15, 0, 7}};
    // Nine pixels of one bit are one more than a byte holds, so the last pixel of each row sits in
    // the top bit of the second byte.
    std::vector<std::vector<int>> one = {{1, 0, 1, 1, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 1, 1, 0, 1, 0}};
    // Rows of five bytes are padded to eight. A reader that ignored the padding would get the
    // first row of the file right and the others wrong.
    std::vector<std::vector<int>> eight = {{0, 1, 2, 1, 0}, {2, 2, 1, 0, 0}, {1, 0, 2, 2, 1}};
    std::vector<Case> cases = {
        {"4-bit, width 3: high nibble, low nibble, next byte", indexed(4, four, 16),
         indexedExpected(four, 16), AX_DIB_FORMAT_BGR},
        {"1-bit across a byte", indexed(1, one, 2), indexedExpected(one, 2), AX_DIB_FORMAT_BGR},
        {"8-bit with three colours used", indexed(8, eight, 3), indexedExpected(eight, 3), AX_DIB_FORMAT_BGR},
    };
    {
        // 16 bits, 5-5-5: each field scales 31 to 255.
        SusiePicture p;
        p.width = 3, p.height = 1, p.depth = 16;
        p.info = infoBlock(header(3, 1, 16), {});
        // The fields are five bits each, with red highest and blue lowest. The first pixel is full
        // in all three, the second has blue 31 and green 16, since 0x0200 is bit 9, and the third
        // has red 31 and blue 1.
        uint16_t values[3] = {0x7FFF, 0x001F | 0x0200, 0x7C00 | 0x0001};
        // Three pixels take six bytes, and the row is padded to eight.
        p.bits.assign(8, 0);
        memcpy(p.bits.data(), values, sizeof(values));
        // Scales with rounding to the nearest value: 31 gives 255, 16 gives 4095 / 31 = 132, and 1
        // gives 270 / 31 = 8.
        auto s = [](unsigned v) { return uint8_t((v * 255 + 15) / 31); };
        cases.push_back({"16-bit 5-5-5",
                         p,
                         {{255, 255, 255}, {s(0), s(16), s(31)}, {s(31), s(0), s(1)}},
                         AX_DIB_FORMAT_BGR});
    }
    for (int bits : {24, 32}) {
        SusiePicture p;
        p.width = 5, p.height = 2, p.depth = bits;
        p.info = infoBlock(header(5, 2, bits), {});
        int stride = rowBytes(5, bits);
        p.bits.assign(size_t(stride) * 2, 0);
        std::vector<Rgb> expected;
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 5; x++) {
                Rgb c{uint8_t(40 * x), uint8_t(100 * y + 3), uint8_t(250 - 9 * x)};
                // The row is counted from the bottom, so y 0 lands in the second row of the block.
                // A row takes 16 bytes for 24 bits, one of them padding, and 20 bytes for 32 bits.
                uint8_t *at = &p.bits[size_t(1 - y) * stride + size_t(x) * (bits / 8)];
                at[0] = c[2], at[1] = c[1], at[2] = c[0];
                expected.push_back(c);
            }
        cases.push_back({bits == 24 ? "24-bit rows as they stand" : "32-bit rows as they stand", p, expected,
                         bits == 24 ? AX_DIB_FORMAT_BGR : AX_DIB_FORMAT_BGRX});
    }
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].what);
        std::string file = path("p" + std::to_string(i) + ".axsp");
        writePicture(file, cases[i].picture);
        // This test does not call axInitPluginSusie itself: opening a picture through the general
        // loader has to bring the adapter in.
        AxDIBitmap *bitmap = axCreateDIBitmapFromFile(file.c_str());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_STREQ(bitmap->handler->name, "susie");
        EXPECT_EQ(axGetDIBitmapPixelFormat(bitmap), cases[i].format);
        // The rows stay bottom first inside the bitmap, and this flag records it. pixelsOf still
        // has to return the top row first.
        EXPECT_EQ(bitmap->upside_down, 1u);
        EXPECT_EQ(pixelsOf(bitmap), cases[i].expected);
        axFreeDIBitmap(bitmap);
    }
}

TEST_F(SusieTest, PicturesThatLieAreRefused)
{
    struct Case {
        const char *what;
        SusiePicture picture;
    };
    // A sound picture of 5 by 2 pixels with four colours: two rows of 8 bytes, and an information
    // block of 40 + 16 = 56 bytes. The cases below start from it and spoil it in one respect, so
    // that a refusal can be traced to that.
    auto base = [] { return indexed(8, {{0, 1, 2, 3, 0}, {3, 2, 1, 0, 1}}, 4); };
    // Hands the change a copy of the header and writes it back afterwards. The picture is passed
    // by value, so other cases are not affected. The block must still hold a full header when the
    // change returns, which is why the case with a cut header does not use this.
    auto with = [](SusiePicture p, auto change) {
        BITMAPINFOHEADER h;
        memcpy(&h, p.info.data(), sizeof(h));
        change(h, p);
        memcpy(p.info.data(), &h, sizeof(h));
        return p;
    };
    // With 200 colours the table would need 800 bytes where 16 are there, and with 0 it means 256
    // colours and 1024 bytes. Taking 3 bytes off the 16 bytes of rows removes nothing but the
    // padding of the last one, and the picture is refused all the same.
    std::vector<Case> cases = {
        {"more colours used than the bit count holds",
         with(base(), [](BITMAPINFOHEADER &h, SusiePicture &) { h.biClrUsed = 300; })},
        {"a colour table longer than the block",
         with(base(), [](BITMAPINFOHEADER &h, SusiePicture &) { h.biClrUsed = 200; })},
        {"every colour of the bit count, none given",
         with(base(), [](BITMAPINFOHEADER &h, SusiePicture &) { h.biClrUsed = 0; })},
        {"an index past the colours used",
         with(base(), [](BITMAPINFOHEADER &, SusiePicture &p) { p.bits[0] = 9; })},
        {"rows missing",
         with(base(), [](BITMAPINFOHEADER &, SusiePicture &p) { p.bits.resize(p.bits.size() - 3); })},
        {"an image size beyond the rows given",
         with(base(), [](BITMAPINFOHEADER &h, SusiePicture &p) {
             // The header claims a mebibyte while four bytes are handed over, less than a single
             // row, so the claim must not be taken as the length of the data.
             h.biSizeImage = 1 << 20;
             p.bits.resize(4);
         })},
        {"a header larger than its block",
         with(base(), [](BITMAPINFOHEADER &h, SusiePicture &) { h.biSize = 4000; })},
        {"a header shorter than a header", [&] {
             SusiePicture p = base();
             p.info.resize(30);
             return p;
         }()},
        {"another width than the picture information's",
         with(base(), [](BITMAPINFOHEADER &h, SusiePicture &) { h.biWidth = 400; })},
        {"a top-down height", with(base(), [](BITMAPINFOHEADER &h, SusiePicture &) { h.biHeight = -2; })},
        {"run-length compression", with(base(), [](BITMAPINFOHEADER &h, SusiePicture &) { h.biCompression = 1; })},
        {"two planes", with(base(), [](BITMAPINFOHEADER &h, SusiePicture &) { h.biPlanes = 2; })},
        {"an unknown bit count", with(base(), [](BITMAPINFOHEADER &h, SusiePicture &) { h.biBitCount = 7; })},
        {"24-bit rows missing", [&] {
             SusiePicture p;
             p.width = 5, p.height = 2, p.depth = 24;
             p.info = infoBlock(header(5, 2, 24), {});
             // One row of 16 bytes is given for a picture of two.
             p.bits.assign(size_t(rowBytes(5, 24)), 0x55);
             return p;
         }()},
        {"32-bit rows for a 24-bit picture", [&] {
             SusiePicture p;
             p.width = 5, p.height = 2, p.depth = 24;
             p.info = infoBlock(header(5, 2, 32), {});
             // Two full rows of 20 bytes, so nothing is missing for 32 bits. What is wrong is that
             // the picture information says 24 and the header 32.
             p.bits.assign(40, 0x55);
             return p;
         }()},
        {"no pixels at all", [&] {
             SusiePicture p = base();
             // The header still says 5, so the zero stands in the picture information alone.
             p.width = 0;
             return p;
         }()},
    };
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].what);
        std::string file = path("lie" + std::to_string(i) + ".axsp");
        writePicture(file, cases[i].picture);
        AxDIBitmap *bitmap = axCreateDIBitmapFromFile(file.c_str());
        EXPECT_EQ(bitmap, nullptr);
        axFreeDIBitmap(bitmap);
    }
}

// A library whose picture information claims a huge picture and whose
// picture holds a few bytes: the claim is held against what it delivered
// before a bitmap is made for it, so no block of the claimed size is ever
// asked for (the child's allocator refuses anything above 64 MiB).
TEST_F(SusieTest, AHugeClaimOverAFewBytesIsRefusedBeforeABitmapIsMade)
{
    struct Claim {
        int bits, width, height;
    };
    // The rows claimed come to about 1.2 GB, 1 GB, 600 MB and 134 MB. Even the 1-bit picture, with
    // 4096 bytes in each of its 32767 rows, is well above the limit of 64 MiB, so a bitmap made
    // too early would run into it.
    const Claim claims[] = {{24, 20000, 20000}, {32, 16000, 16000}, {8, 30000, 20000}, {1, 32767, 32767}};
    std::vector<std::string> files;
    for (const Claim &c : claims) {
        SusiePicture p;
        p.width = c.width, p.height = c.height, p.depth = c.bits;
        // The colour tables are complete, 256 entries or 2, so that the missing rows are what the
        // picture is refused for and not a short table.
        p.info = infoBlock(header(c.width, c.height, c.bits),
                           c.bits <= 8 ? palette(1 << c.bits) : std::vector<Rgb>{});
        p.bits.assign(12, 0x5A);
        files.push_back(path("claim" + std::to_string(files.size()) + ".axsp"));
        writePicture(files.back(), p);
    }
    // In this style the child starts the test program afresh and runs this test again up to the
    // statement below, with a SetUp and a temporary folder of its own. It leaves through _exit,
    // which skips TearDown, so it has to remove that folder itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AllocationLimit limit(64);
    EXPECT_EXIT(
        {
            limit.enterChild();
            int loaded = 0;
            for (const std::string &file : files) {
                AxDIBitmap *bitmap = axCreateDIBitmapFromFile(file.c_str());
                // The parent cannot see the child's variables, so the count travels through
                // stderr. Both the exit code 0 and the text "loaded 0" have to match.
                loaded += bitmap != nullptr ? 1 : 0;
                axFreeDIBitmap(bitmap);
            }
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
            fprintf(stderr, "loaded %d\n", loaded);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "loaded 0");
}

TEST_F(SusieTest, AnswersThatOverrunTheirBuffersAreCutAndBounded)
{
    // Replaces the folder set in SetUp, so that the library with the endless answers is the one
    // being asked.
    useFolder(AX_SUSIE_OVERLONG_DIR);
    ASSERT_EQ(axInitPluginSusie("C"), 1);
    // The library answers every index without end: the pairs stop at a
    // bound, each answer at its buffer.
    EXPECT_GT(ax_susie_num_file_type_list, 0);
    EXPECT_LE(ax_susie_num_file_type_list, 256);
    // A length below 1024 means that the text and its terminator fit a buffer of 1024 bytes. The
    // lower bound on the count above makes sure that cut answers are kept and not thrown away.
    for (int i = 0; i < ax_susie_num_file_type_list; i++) EXPECT_LT(strlen(rec->file_filter_list[i]), 1024u);
}

} // namespace
