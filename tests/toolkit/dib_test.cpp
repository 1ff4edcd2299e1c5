// DIB bitmap objects: creation, locks, the addressing rule of every pixel
// format, coordinate checks, clamped additions and whole-bitmap flips.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/dib_handler.h"

namespace {

// Fields not named here, line_stride among them, stay 0 through the value initialisation, so a
// caller that needs a row length has to set it itself.
AxDIBInfo layout(uint32_t format, int32_t width, int32_t height, uint32_t upside_down, int32_t pixel_stride)
{
    AxDIBInfo info{};
    info.pixel_format = format;
    info.width = width;
    info.height = height;
    info.upside_down = upside_down;
    info.bit_size = 8;
    info.pixel_stride = pixel_stride;
    return info;
}

// A locked memory bitmap of the layout, line stride padded to 4 bytes.
AxDIBitmap *memoryBitmap(uint32_t format, int32_t width, int32_t height, uint32_t upside_down, int32_t stride)
{
    AxDIBInfo info = layout(format, width, height, upside_down, stride);
    AxDIBitmap *bitmap = axAllocDIBitmap(&info, nullptr, 0);
    // Allocation with options 0 picks a stride of 3 even for BGRX, so the wanted stride is written
    // over that choice.
    bitmap->pixel_stride = stride;
    // Three pixels of 3 bytes make 9, and (9 + 3) / 4 * 4 gives rows of 12 bytes. The value is
    // stored before the memory is requested because a new bitmap still has a line stride of 0.
    bitmap->line_stride = (width * stride + 3) / 4 * 4;
    // EXPECT is used because the ASSERT macros return without a value and so only compile in void
    // functions.
    EXPECT_EQ(axAllocDIBitmapMemoryNonnative(bitmap), 1);
    EXPECT_EQ(axLockDIBitmap(bitmap), 1);
    return bitmap;
}

TEST(DibTest, AllocationCopiesTheLayoutAndPicksTheStride)
{
    // Without a layout the bitmap gets the defaults checked below, blue first with three bytes per
    // pixel, and no pixel memory yet.
    AxDIBitmap *plain = axAllocDIBitmap(nullptr, nullptr, 0);
    EXPECT_EQ(plain->pixel_format, AX_DIB_FORMAT_BGR);
    EXPECT_EQ(plain->bit_size, 8);
    EXPECT_EQ(plain->pixel_stride, 3);
    EXPECT_EQ(plain->data, nullptr);
    axFreeDIBitmap(plain);
    struct Case {
        uint32_t format;
        uint32_t options;
        int32_t stride;
    } cases[] = {{AX_DIB_FORMAT_BGRX, AX_DIB_OPTION_STRIDE_FOR_EXTRA, 4},
                 {AX_DIB_FORMAT_XRGB, AX_DIB_OPTION_STRIDE_FOR_EXTRA, 4},
                 {AX_DIB_FORMAT_BGR, AX_DIB_OPTION_STRIDE_FOR_EXTRA, 3},
                 {AX_DIB_FORMAT_BGRX, 0, 3}};
    for (const Case &c : cases) {
        // The 99 matches no expected stride, so a pass shows that the stride is chosen from format
        // and options and not copied from the layout. BGRX gets 4 with the extra-byte option and 3
        // without it.
        AxDIBInfo info = layout(c.format, 7, 2, 1, 99);
        AxDIBitmap *bitmap = axAllocDIBitmap(&info, nullptr, c.options);
        EXPECT_EQ(bitmap->pixel_stride, c.stride) << c.format;
        EXPECT_EQ(bitmap->width, 7);
        EXPECT_EQ(bitmap->upside_down, 1u);
        EXPECT_EQ(bitmap->line_stride, 0);
        axFreeDIBitmap(bitmap);
    }
    EXPECT_EQ(axFreeDIBitmap(nullptr), 0);
}

TEST(DibTest, LocksGiveAMemoryBitmapItsDataOnlyWhileLocked)
{
    // The helper returns the bitmap with its lock held. Locks do not nest: the refused second lock
    // adds nothing, and a single unlock takes the data pointer away.
    AxDIBitmap *bitmap = memoryBitmap(AX_DIB_FORMAT_BGR, 2, 2, 0, 3);
    EXPECT_EQ(axLockDIBitmap(bitmap), 0); // already locked
    EXPECT_EQ(bitmap->data, bitmap->dibitmap);
    EXPECT_EQ(axUnlockDIBitmap(bitmap), 1);
    EXPECT_EQ(bitmap->data, nullptr);
    EXPECT_EQ(axUnlockDIBitmap(bitmap), 0);
    uint8_t r, g, b;
    // A refused read gives no colour to check, so only the return value is tested and the three
    // variables stay unread.
    EXPECT_EQ(axGetDIBDataRGB(bitmap, 0, 0, &r, &g, &b), 0); // not locked
    EXPECT_EQ(axSetDIBDataRGB(bitmap, 0, 0, 1, 2, 3), 0);
    EXPECT_EQ(axGetDIBitmapPixelFormat(bitmap), AX_DIB_FORMAT_BGR); // memory flag hidden
    EXPECT_NE(bitmap->pixel_format & AX_DIB_FORMAT_MEMORY, 0u);
    EXPECT_EQ(axIsDIBitmapFormatTopBitSet(bitmap), 0);
    // No handler was given at allocation, so there is no file info and the capabilities are 0.
    EXPECT_EQ(axGetDIBitmapFileInfo(bitmap), nullptr);
    EXPECT_EQ(axGetDIBitmapCaps(bitmap), 0u);
    axFreeDIBitmap(bitmap);
}

TEST(DibTest, EveryFormatPlacesItsBytesByTheAddressingRule)
{
    // Bytes of pixel (1, 0) of a 2 x 2 bitmap for r = 10, g = 20, b = 30 and
    // alpha 40 where the format has it.
    struct Case {
        uint32_t format;
        int32_t stride;
        std::vector<int> bytes;
    } cases[] = {
        {AX_DIB_FORMAT_BGR, 3, {30, 20, 10}},
        {AX_DIB_FORMAT_RGB_ONLY, 3, {10, 20, 30}},
        {AX_DIB_FORMAT_BGRX, 4, {30, 20, 10, 0}},
        {AX_DIB_FORMAT_RGBX, 4, {10, 20, 30, 0}},
        {AX_DIB_FORMAT_XRGB, 4, {0, 10, 20, 30}},
        {AX_DIB_FORMAT_XBGR, 4, {0, 30, 20, 10}},
        {AX_DIB_FORMAT_BGRA, 4, {30, 20, 10, 40}},
        {AX_DIB_FORMAT_RGBA, 4, {10, 20, 30, 40}},
        {AX_DIB_FORMAT_BGRA_PREMUL, 4, {30, 20, 10, 40}},
    };
    for (const Case &c : cases) {
        // A row of two 3-byte pixels is 6 bytes padded to 8, so pixel (1, 0) starts at byte 3 when
        // top-down and at byte 8 + 3 = 11 when bottom-up.
        for (uint32_t upside_down : {0u, 1u}) {
            SCOPED_TRACE(std::to_string(c.format) + (upside_down ? " bottom-up" : " top-down"));
            AxDIBitmap *bitmap = memoryBitmap(c.format, 2, 2, upside_down, c.stride);
            ASSERT_EQ(axSetDIBDataRGB(bitmap, 1, 0, 10, 20, 30), 1);
            // Row 0 of the picture is the last row in memory when bottom-up.
            uint8_t *p = bitmap->data + (upside_down ? bitmap->line_stride : 0) + c.stride;
            // The setter takes no alpha, so it is stored by hand. In each alpha format of the
            // table it is the fourth byte, whether blue or red comes first.
            if (c.format & AX_DIB_FORMAT_ALPHA) p[3] = 40;
            // The comparison spans the whole stride, so it also covers the unused byte of the X
            // formats, which has to be 0.
            EXPECT_EQ(std::vector<int>(p, p + c.stride), c.bytes);
            uint8_t r, g, b, a;
            // A format without alpha has to read back as opaque, 255, even when its fourth byte
            // holds 0.
            ASSERT_EQ(axGetDIBDataRGBA(bitmap, 1, 0, &r, &g, &b, &a), 1);
            EXPECT_EQ((std::vector<int>{r, g, b, a}),
                      (std::vector<int>{10, 20, 30, (c.format & AX_DIB_FORMAT_ALPHA) ? 40 : 255}));
            axFreeDIBitmap(bitmap);
        }
    }
}

TEST(DibTest, PixelsOutsideTheBitmapAreRefused)
{
    AxDIBitmap *bitmap = memoryBitmap(AX_DIB_FORMAT_BGRA, 3, 2, 1, 4);
    // The points lie one step beyond each edge, plus two extremes. INT32_MAX times a stride of 4
    // does not fit in 32 bits, so a coordinate has to be compared with the size before it is
    // turned into an offset.
    const int points[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT32_MAX, 0}, {0, INT32_MIN}};
    for (const auto &pt : points) {
        uint8_t r, g, b, a;
        EXPECT_EQ(axGetDIBDataRGBA(bitmap, pt[0], pt[1], &r, &g, &b, &a), 0) << pt[0] << ", " << pt[1];
        EXPECT_EQ(axGetDIBDataRGBADefault(bitmap, pt[0], pt[1], &r, &g, &b, &a), 0);
        EXPECT_EQ(axSetDIBDataRGB(bitmap, pt[0], pt[1], 1, 2, 3), 0);
        EXPECT_EQ(axAddDIBDataRGB(bitmap, pt[0], pt[1], 1, 2, 3), 0);
    }
    // A layout whose strides cannot hold its pixels addresses nothing.
    bitmap->pixel_stride = 3; // alpha needs a fourth byte
    // Pixel (0, 0) lies inside the bitmap, so this refusal comes from the check of the strides and
    // not from the coordinates.
    EXPECT_EQ(axSetDIBDataRGB(bitmap, 0, 0, 1, 2, 3), 0);
    bitmap->pixel_stride = 4;
    bitmap->line_stride = 8; // three pixels of four bytes need 12
    EXPECT_EQ(axSetDIBDataRGB(bitmap, 0, 0, 1, 2, 3), 0);
    axFreeDIBitmap(bitmap);
}

TEST(DibTest, ColourlessFormatsAreNotReadAsColour)
{
    // Clearing the RGB bit still leaves a layout that can be allocated and locked, which the
    // helper checks. Only the colour reads and the flip turn it down.
    AxDIBitmap *bitmap = memoryBitmap(AX_DIB_FORMAT_BGRX & ~AX_DIB_FORMAT_RGB, 2, 2, 0, 4);
    uint8_t r, g, b, a;
    EXPECT_EQ(axGetDIBDataRGB(bitmap, 0, 0, &r, &g, &b), 0);
    EXPECT_EQ(axGetDIBDataRGBA(bitmap, 0, 0, &r, &g, &b, &a), 0);
    EXPECT_EQ(axFlipDIBitmap(bitmap, 0), 0);
    axFreeDIBitmap(bitmap);
}

TEST(DibTest, AdditionsClampEachChannel)
{
    AxDIBitmap *bitmap = memoryBitmap(AX_DIB_FORMAT_RGB_ONLY, 1, 1, 0, 3);
    axSetDIBDataRGB(bitmap, 0, 0, 250, 5, 100);
    // The sums are 250 + 10 = 260, 5 - 10 = -5 and 100 - 30 = 70. The first two are held at 255
    // and 0, where a plain byte would wrap to 4 and 251.
    ASSERT_EQ(axAddDIBDataRGB(bitmap, 0, 0, 10, -10, -30), 1);
    uint8_t r, g, b;
    axGetDIBDataRGB(bitmap, 0, 0, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 70}));
    // The RGBA variant also works on a format without alpha. It starts from 255, 0, 70, so the far
    // too large steps end at 0 and 255 and blue becomes 71.
    ASSERT_EQ(axAddDIBDataRGBA(bitmap, 0, 0, -1000, 1000, 1), 1);
    axGetDIBDataRGB(bitmap, 0, 0, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 255, 71}));
    axFreeDIBitmap(bitmap);
}

// The red channel of every pixel, picture rows top first.
std::vector<int> reds(AxDIBitmap *bitmap)
{
    // The bitmap has to be locked, as the result of each read is not checked here.
    std::vector<int> out;
    for (int y = 0; y < bitmap->height; y++) {
        for (int x = 0; x < bitmap->width; x++) {
            uint8_t r, g, b;
            axGetDIBDataRGB(bitmap, x, y, &r, &g, &b);
            out.push_back(r);
        }
    }
    return out;
}

TEST(DibTest, FlipsAndRotationMovePixelsAndKeepPadding)
{
    // With 3 rows the middle one is its own mirror image, while 4 rows pair up completely. Both
    // heights are tried because a row swap can go wrong in either case.
    for (int height : {3, 4}) {
        SCOPED_TRACE(height);
        AxDIBitmap *bitmap = memoryBitmap(AX_DIB_FORMAT_BGR, 3, height, 0, 3);
        // Red is y * 3 + x, a different value for each pixel, so a misplaced one shows up. A row
        // has 9 colour bytes and is padded to 12, which makes byte 9 the first padding byte.
        for (int y = 0; y < height; y++)
            for (int x = 0; x < 3; x++) axSetDIBDataRGB(bitmap, x, y, static_cast<uint8_t>(y * 3 + x), 0, 0);
        // Padding bytes carry a mark that must stay where it is.
        for (int y = 0; y < height; y++) bitmap->data[y * bitmap->line_stride + 9] = 0xEE;
        std::vector<int> start = reds(bitmap);
        // The map tells which starting value is now expected at (x, y), so it describes where a
        // pixel came from. Each call also checks that the marks in the padding did not move.
        auto expect = [&](auto map) {
            std::vector<int> want;
            for (int y = 0; y < height; y++)
                for (int x = 0; x < 3; x++) want.push_back(map(x, y));
            EXPECT_EQ(reds(bitmap), want);
            for (int y = 0; y < height; y++) EXPECT_EQ(bitmap->data[y * bitmap->line_stride + 9], 0xEE);
        };
        // The argument 1 mirrors left to right, so the top row 0, 1, 2 becomes 2, 1, 0.
        ASSERT_EQ(axFlipDIBitmap(bitmap, 1), 1);
        expect([](int x, int y) { return y * 3 + (2 - x); });
        // Flipping twice restores the start, so the next step is tested alone and not on top of
        // the last one.
        ASSERT_EQ(axFlipDIBitmap(bitmap, 1), 1);
        ASSERT_EQ(axFlipDIBitmap(bitmap, 0), 1);
        // For a height of 3 the top row now holds 6, 7, 8.
        expect([&](int x, int y) { return (height - 1 - y) * 3 + x; });
        ASSERT_EQ(axFlipDIBitmap(bitmap, 0), 1);
        ASSERT_EQ(axRotateDIBitmap180(bitmap), 1);
        // A half turn equals both flips together: the top left pixel takes the last value, 8 for
        // three rows and 11 for four.
        expect([&](int x, int y) { return (height - 1 - y) * 3 + (2 - x); });
        ASSERT_EQ(axRotateDIBitmap180(bitmap), 1);
        EXPECT_EQ(reds(bitmap), start);
        axUnlockDIBitmap(bitmap);
        EXPECT_EQ(axFlipDIBitmap(bitmap, 0), 0); // needs the lock
        axFreeDIBitmap(bitmap);
    }
}

TEST(DibTest, PrintingLocksOnlyForTheTime)
{
    AxDIBitmap *bitmap = memoryBitmap(AX_DIB_FORMAT_BGR, 2, 1, 0, 3);
    // The pixel has to be written before the unlock, since the setter refuses an unlocked bitmap.
    axSetDIBDataRGB(bitmap, 1, 0, 1, 2, 3);
    axUnlockDIBitmap(bitmap);
    testing::internal::CaptureStdout();
    EXPECT_EQ(axPrintDIBitmapData(bitmap), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0: (0,0,0) (1,2,3) \n\n");
    // The bitmap was passed in unlocked, so printing has to take the lock itself and give it back,
    // leaving no data pointer behind.
    EXPECT_EQ(bitmap->locked, 0);
    EXPECT_EQ(bitmap->data, nullptr);
    axFreeDIBitmap(bitmap);
}

// It lives outside the test so that the lambda in the handler table can count in it without a
// capture.
int freed_instances = 0;

TEST(DibTest, FreeingABitmapReleasesItsHandler)
{
    // The handler keeps only a pointer to the table, and static storage makes the table outlive
    // it.
    static const AxDIBitmapHandlerTable table = [] {
        AxDIBitmapHandlerTable t{};
        t.free_instance = [](void *) { return ++freed_instances; };
        t.get_caps = [](void *) { return 0x4E1E31u; };
        return t;
    }();
    // The handler and its name come from the C heap and are not released by the test itself,
    // because the handler goes to the bitmap at allocation.
    auto *handler = static_cast<AxDIBitmapHandler *>(calloc(1, sizeof(AxDIBitmapHandler)));
    handler->table = &table;
    handler->name = strdup("bmp");
    // Neither callback looks at its argument, so any address will do as the instance.
    handler->instance = &freed_instances;
    handler->file_info.pixel_format = AX_DIB_FORMAT_BGRX;
    AxDIBitmap *bitmap = axAllocDIBitmap(nullptr, handler, 0);
    EXPECT_EQ(axGetDIBitmapCaps(bitmap), 0x4E1E31u);
    // Comparing addresses shows that the bitmap hands out the handler's own structure and not a
    // copy.
    ASSERT_EQ(axGetDIBitmapFileInfo(bitmap), &handler->file_info);
    // The reset keeps the count right when the test is repeated in one process.
    freed_instances = 0;
    EXPECT_EQ(axFreeDIBitmap(bitmap), 1);
    EXPECT_EQ(freed_instances, 1);
}

} // namespace
