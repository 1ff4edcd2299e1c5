// The load and save flows through an image plug-in that passes pixels one
// by one: reading with read_rgba, writing with write_rgba when the plug-in
// refuses the layout, the row order swapped as its caps demand, and the
// handler choice passing over plug-ins that cannot take memory bitmaps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/path.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/plugins/image_plugin.h"

namespace {

// The fake plug-in's file: width x height pixels, each the colour of its
// place in file order.
struct FakeFile {
    int width = 3;
    int height = 2;
    // 0 means the first row in the file is the top one, 1 that it is the bottom one. The fake only
    // reports this; it never reorders its pixels.
    uint32_t upside_down = 0;
    uint32_t caps = 0;
    int accept_file_info = 1; // 0: the file-side description is refused
    int accept_layout = 1;
    int next = 0;        // the next pixel read_rgba gives
    // The default is far above the six pixels of the picture, so only a test that lowers it sees
    // an early end.
    int given = 1 << 20; // pixels it gives before it fails
    // Four bytes for each write_rgba call, in call order. Opening does not clear it; only the
    // fresh FakeFile in SetUp does.
    std::vector<uint8_t> written;
};
// The one state behind the callbacks. They ignore the instance pointer and read this object, so a
// test steers the plug-in by changing it directly.
FakeFile g_fake;

const char *const kTypes[] = {"axpx", nullptr};

// The three colour formulas give each of the indexes 0 to 5 its own value in every channel, so a
// misplaced pixel shows up. Index 4 is 130, 140, 28. Red fits a byte only up to index 8 (250); a
// larger picture would make it wrap.
uint8_t red(int index) { return uint8_t(10 + 30 * index); }
uint8_t green(int index) { return uint8_t(200 - 15 * index); }
uint8_t blue(int index) { return uint8_t(7 * index); }

// Taking ".png" as well makes the fake compete with the platform handler, which the memory bitmap
// test relies on.
int fakeIsSupported(const char *name)
{
    const char *suffix = axGetSuffix(name);
    return suffix != nullptr && (strcmp(suffix, ".axpx") == 0 || strcmp(suffix, ".png") == 0) ? 1 : 0;
}

void *fakeInit(const char *) { return &g_fake; }
int fakeFree(void *) { return 1; }
int fakeSetIndex(void *, int index) { return index == 0 ? 1 : 0; }
int fakeGetIndex(void *) { return 0; }
uint32_t fakeCaps(void *) { return g_fake.caps; }

int fakeOpen(void *, const char *, const char *)
{
    // Every open starts again at pixel 0, so one test can load the picture several times.
    g_fake.next = 0;
    return 1;
}

int fakeClose(void *) { return 1; }

int fakeFileInfo(void *, AxDIBInfo *info)
{
    info->pixel_format = AX_DIB_FORMAT_BGR;
    info->width = g_fake.width;
    info->height = g_fake.height;
    info->upside_down = g_fake.upside_down;
    info->bit_size = 8;
    return 1;
}

// Adds the memory strides to the file's description. A row of 3 pixels has 9 bytes, and (9 + 3) /
// 4 * 4 rounds that up to 12.
int fakeGetInfo(void *instance, AxDIBInfo *info, uint32_t *)
{
    fakeFileInfo(instance, info);
    info->pixel_stride = 3;
    info->line_stride = (g_fake.width * 3 + 3) / 4 * 4;
    return 1;
}

int fakeSetInfo(void *, AxDIBInfo *) { return g_fake.accept_layout; }
int fakeSetFileInfo(void *, AxDIBInfo *, uint32_t *) { return g_fake.accept_file_info; }

int fakeReadRgba(void *, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a)
{
    // The stream ends at the end of the picture or after the given count, whichever comes first.
    // With given at 4, the fifth call returns 0.
    if (g_fake.next >= g_fake.width * g_fake.height || g_fake.next >= g_fake.given) return 0;
    int i = g_fake.next++;
    *r = red(i), *g = green(i), *b = blue(i), *a = 255;
    return 1;
}

int fakeWriteRgba(void *, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    g_fake.written.insert(g_fake.written.end(), {r, g, b, a});
    return 1;
}

AxDIBitmapPluginRec fakeRec(void)
{
    AxDIBitmapPluginRec rec{};
    rec.header.type = AX_DIBITMAP_PLUGIN_TYPE;
    rec.header.id = "pixels";
    rec.header.version = 1;
    rec.header.priority = 1;
    rec.header.description = "pixels";
    rec.header.information = "pixels";
    rec.header.init_instance = fakeInit;
    rec.header.free_instance = fakeFree;
    rec.file_type_list = kTypes;
    rec.file_description_list = kTypes;
    rec.file_filter_list = kTypes;
    rec.is_supported = fakeIsSupported;
    rec.set_file_type_index = fakeSetIndex;
    rec.get_file_type_index = fakeGetIndex;
    rec.get_caps = fakeCaps;
    rec.open_file = fakeOpen;
    rec.close_file = fakeClose;
    rec.set_file_dib_info = fakeSetFileInfo;
    rec.set_dib_info = fakeSetInfo;
    rec.get_file_dib_info = fakeFileInfo;
    rec.get_dib_info = fakeGetInfo;
    rec.read_rgba = fakeReadRgba;
    rec.write_rgba = fakeWriteRgba;
    return rec;
}

// Lives as long as the program because it is registered by the address of its header, and TearDown
// must pass that same address to remove it.
AxDIBitmapPluginRec g_rec = fakeRec();

constexpr uint32_t kBothOrders = AX_DIB_CAPS_TOP_DOWN | AX_DIB_CAPS_BOTTOM_UP;

class PixelFlowTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The reset must come before the caps are set, since a new FakeFile has none. It also
        // drops the settings and written bytes of the previous test.
        g_fake = FakeFile{};
        g_fake.caps = AX_DIB_CAPS_READ | AX_DIB_CAPS_WRITE | AX_DIB_CAPS_STRIDE3 | kBothOrders;
        ASSERT_EQ(axAddBuiltinPluginRec(&g_rec.header, "pixels"), 1);
        rebuild();
        // A writable array, because mkdtemp replaces the X characters in place; dir is copied from
        // it afterwards.
        char pattern[] = "/tmp/ax_pixel_flows_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The record goes first and the lists after it, so that lists built later cannot pick up
        // the fake again.
        axRemovePluginRecList(&g_rec.header);
        rebuild();
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ToolkitTest::TearDown();
    }
    static void rebuild(void)
    {
        axFreeAllDIBitmapHandlerList();
        axFreeDIBitmapPluginNameList();
    }
    std::string path(const char *name) const { return dir + "/" + name; }
    std::string dir;
};

// The colour at (x, y) of a bitmap read from the fake file, given the row
// of the file it came from.
void expectRowsFrom(AxDIBitmap *bitmap, bool swapped)
{
    axLockDIBitmap(bitmap);
    for (int y = 0; y < bitmap->height; y++)
        for (int x = 0; x < bitmap->width; x++) {
            // In a swapped bitmap of height 2, row 0 comes from file row 1, so its first pixel has
            // index 3: red 100, green 155, blue 21.
            int file_row = swapped ? bitmap->height - 1 - y : y;
            int i = file_row * bitmap->width + x;
            uint8_t r = 0, g = 0, b = 0;
            ASSERT_EQ(axGetDIBDataRGB(bitmap, x, y, &r, &g, &b), 1);
            EXPECT_EQ(r, red(i)) << x << "," << y;
            EXPECT_EQ(g, green(i)) << x << "," << y;
            EXPECT_EQ(b, blue(i)) << x << "," << y;
        }
    axUnlockDIBitmap(bitmap);
}

TEST_F(PixelFlowTest, PixelByPixelReadingKeepsOrSwapsRowsAsTheCapsSay)
{
    struct Case {
        const char *what;
        uint32_t orders;
        uint32_t upside_down;
        // True exactly where the file's own row order is not among the orders offered.
        bool swapped;
    } cases[] = {
        {"either order, top-down file", kBothOrders, 0, false},
        {"either order, bottom-up file", kBothOrders, 1, false},
        {"top-down only, bottom-up file", AX_DIB_CAPS_TOP_DOWN, 1, true},
        {"bottom-up only, bottom-up file", AX_DIB_CAPS_BOTTOM_UP, 1, false},
        {"bottom-up only, top-down file", AX_DIB_CAPS_BOTTOM_UP, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces only the two order bits; the read, write and stride bits from SetUp stay.
        g_fake.caps = (g_fake.caps & ~kBothOrders) | c.orders;
        g_fake.upside_down = c.upside_down;
        rebuild();
        // No a.axpx exists on disk: the fake's open ignores the name and succeeds, so only the
        // suffix matters here.
        AxDIBitmap *bitmap =
            axCreateDIBitmapFromFileWithOptions(path("a.axpx").c_str(), nullptr, AX_DIB_OPTION_PER_PIXEL);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_STREQ(bitmap->handler->name, "pixels");
        EXPECT_EQ(bitmap->width, 3);
        EXPECT_EQ(bitmap->height, 2);
        expectRowsFrom(bitmap, c.swapped);
        axFreeDIBitmap(bitmap);
    }
}

TEST_F(PixelFlowTest, PixelStreamThatEndsEarlyFailsTheLoad)
{
    // The stream breaks off one pixel into the second row. The load must give no bitmap at all,
    // not a partly filled one.
    g_fake.given = 4; // of 3 x 2
    EXPECT_EQ(axCreateDIBitmapFromFileWithOptions(path("a.axpx").c_str(), nullptr, AX_DIB_OPTION_PER_PIXEL),
              nullptr);
}

TEST_F(PixelFlowTest, RefusedFileDescriptionIsWrittenPixelByPixel)
{
    g_fake.accept_file_info = 0;
    AxDIBInfo info{.pixel_format = AX_DIB_FORMAT_BGR,
                   .width = 3,
                   .height = 2,
                   .upside_down = 0,
                   .bit_size = 8,
                   .pixel_stride = 3,
                   .line_stride = 0};
    AxDIBitmap *bitmap = axCreateDIBitmap(&info);
    ASSERT_NE(bitmap, nullptr);
    axLockDIBitmap(bitmap);
    std::vector<uint8_t> expected;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) {
            int i = y * 3 + x;
            axSetDIBDataRGB(bitmap, x, y, red(i), green(i), blue(i));
            // The BGR source has no alpha, so the writer is expected to be handed 255 for each
            // pixel.
            expected.insert(expected.end(), {red(i), green(i), blue(i), 255});
        }
    axUnlockDIBitmap(bitmap);
    ASSERT_EQ(axSaveDIBitmap(bitmap, path("out.axpx").c_str()), 1);
    // Equality checks the row order too: the caps offer both orders, so the rows must arrive top
    // first.
    EXPECT_EQ(g_fake.written, expected);
    axFreeDIBitmap(bitmap);
}

TEST_F(PixelFlowTest, MemoryBitmapsPassOverHandlersThatNeedNativeOnes)
{
    g_fake.caps |= AX_DIB_CAPS_NO_MEMORY_WRITE;
    // Makes any save through the fake leave bytes in written, so an empty vector shows that it was
    // passed over.
    g_fake.accept_file_info = 0;
    AxDIBInfo info{.pixel_format = AX_DIB_FORMAT_BGR,
                   .width = 3,
                   .height = 2,
                   .upside_down = 0,
                   .bit_size = 8,
                   .pixel_stride = 3,
                   .line_stride = 12};
    AxDIBitmap *memory = axAllocDIBitmap(&info, nullptr, 0);
    memory->line_stride = 12;
    ASSERT_EQ(axAllocDIBitmapMemoryNonnative(memory), 1);
    // The fake (priority 1) would take ".png" but not a memory bitmap: the
    // walk goes on to the platform handler, which writes a real file.
    ASSERT_EQ(axSaveDIBitmap(memory, path("m.png").c_str()), 1);
    EXPECT_TRUE(g_fake.written.empty());
    AxDIBitmap *back = axCreateDIBitmapFromFileWithOptions(path("m.png").c_str(), nullptr, 0);
    // Reading ".png" goes to the fake first (it supports the name) and
    // gives its own pixels: only the written file's existence is checked.
    axFreeDIBitmap(back);
    // Beyond existence, test -s demands that the file is not empty.
    EXPECT_EQ(system(("test -s '" + path("m.png") + "'").c_str()), 0);

    // The counterpart: the same layout, caps and suffix, but a native bitmap, which the fake may
    // take.
    AxDIBitmap *native = axCreateDIBitmap(&info);
    ASSERT_NE(native, nullptr);
    ASSERT_EQ(axSaveDIBitmap(native, path("n.png").c_str()), 1);
    // Loading adds nothing to written and it was empty before, so these 24 bytes come from this
    // save alone.
    EXPECT_EQ(g_fake.written.size(), 3u * 2u * 4u) << "the native bitmap went to the fake";
    axFreeDIBitmap(native);
    axFreeDIBitmap(memory);
}

} // namespace
