// Native DIB blocks and the transfers between bitmaps and a canvas: the
// strides a block gets, rectangles of bottom-up and top-down bitmaps drawn
// and read back at their place, alpha blended, stretched drawing against a
// stored picture, and a canvas stretched onto another through a bitmap.
//
// With AX_WRITE_DIB_FIXTURES set to a folder the stretch test writes its
// picture there instead (tools/fixtures/toolkit_dib.sh).

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/draw_dib.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/win/dib_win.h"
#include "toolkit/win/draw_win.h"

namespace {

// The canvases, the pixel lists and the stored PNG share this size, so changing it also requires a
// new stored picture.
constexpr int kWidth = 40, kHeight = 30;

// The pixel stride is fixed at 3 and the line stride stays 0. Tests with alpha either raise the
// pixel stride or ask for the extra byte through the allocation option.
AxDIBInfo layout(uint32_t format, int32_t width, int32_t height, uint32_t upside_down)
{
    AxDIBInfo info{};
    info.pixel_format = format;
    info.width = width;
    info.height = height;
    info.upside_down = upside_down;
    info.bit_size = 8;
    info.pixel_stride = 3;
    return info;
}

// A locked bitmap with a native block; pixel (x, y) is colour(x, y).
template <typename Colour>
AxDIBitmap *nativeBitmap(uint32_t format, int width, int height, uint32_t upside_down, Colour colour)
{
    AxDIBInfo info = layout(format, width, height, upside_down);
    AxDIBitmap *bitmap = axAllocDIBitmap(&info, nullptr, 0);
    // Creating the block fills in the strides, the pixel format and the data pointer of the
    // bitmap, but the block itself has to be stored by the caller.
    bitmap->dibitmap = axCreateDIBitmapArch(bitmap, 0);
    EXPECT_NE(bitmap->dibitmap, nullptr);
    // The lock has to come before the loop, because the setter refuses an unlocked bitmap.
    axLockDIBitmap(bitmap);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            COLORREF c = colour(x, y);
            axSetDIBDataRGB(bitmap, x, y, GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    return bitmap;
}

// Neighbouring pixels differ in red and blue along a row and in green down a column, so a shift or
// a swapped axis is noticed; pattern(1, 2) is 60, 130, 180. On large bitmaps the RGB macro cuts
// each channel to a byte, so red at x = 6 is 260 - 256 = 4.
COLORREF pattern(int x, int y) { return RGB(20 + 40 * x, 30 + 50 * y, 200 - 20 * x); }

COLORREF pixelOf(AxDIBitmap *bitmap, int x, int y)
{
    // The zeros make a refused read come out as black instead of a random colour.
    uint8_t r = 0, g = 0, b = 0;
    axGetDIBDataRGB(bitmap, x, y, &r, &g, &b);
    return RGB(r, g, b);
}

class DibWinTest : public ToolkitTest {
protected:
    AxComponent *makeCanvas(const char *name)
    {
        // The frame is made once per test, so a second canvas becomes a child of the same frame.
        if (frame == nullptr) frame = axCreateFrame("dib", nullptr);
        std::vector<AxArg> args = {arg("iWidth", kWidth), arg("iHeight", kHeight)};
        AxComponent *canvas = axCreateComponentArg(axCanvasClass, nullptr, name, frame, args.data(),
                                                   static_cast<int>(args.size()));
        axPopupWindow(frame);
        // Waiting messages are handled first and the canvas is wiped white afterwards, so whatever
        // they paint is gone before the test draws.
        nativeTestPumpUntilIdle();
        PatBlt(axGetImageDCArch(canvas), 0, 0, kWidth, kHeight, WHITENESS);
        return canvas;
    }

    COLORREF at(AxComponent *canvas, int x, int y) { return GetPixel(axGetImageDCArch(canvas), x, y); }

    // Pixel (x, y) ends up at index y * kWidth + x, the order in which writePng takes its pixels.
    std::vector<COLORREF> pixels(AxComponent *canvas)
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) out.push_back(at(canvas, x, y));
        return out;
    }

    // googletest builds a new fixture object for each test, so this starts as null every time.
    AxComponent *frame = nullptr;
};

TEST_F(DibWinTest, NativeBlocksGetAlignedRowsAndABlueFirstLayout)
{
    AxDIBInfo five = layout(AX_DIB_FORMAT_RGB_ONLY, 5, 2, 1);
    AxDIBitmap *bitmap = axAllocDIBitmap(&five, nullptr, 0);
    void *block = axCreateDIBitmapArch(bitmap, 0);
    ASSERT_NE(block, nullptr);
    bitmap->dibitmap = block;
    // Five pixels of 3 bytes make 15, rounded up to the next multiple of 4.
    EXPECT_EQ(bitmap->line_stride, 16);
    EXPECT_EQ(bitmap->pixel_format, AX_DIB_FORMAT_BGR); // red first becomes blue first
    // The pixels follow the 40-byte header directly within the same block, with no colour table
    // between them.
    EXPECT_EQ(bitmap->data, static_cast<uint8_t *>(block) + 40);
    const auto *header = static_cast<const BITMAPINFOHEADER *>(block);
    EXPECT_EQ(header->biSize, 40u);
    // In a Windows header a positive height means that the bottom row comes first in memory.
    EXPECT_EQ(header->biHeight, 2); // bottom-up
    EXPECT_EQ(header->biBitCount, 24);
    EXPECT_EQ(header->biXPelsPerMeter, 3780);
    axFreeDIBitmap(bitmap);

    AxDIBInfo alpha = layout(AX_DIB_FORMAT_BGRA, 5, 2, 0);
    // The helper sets 3, but a pixel with alpha takes four bytes. Five of them make 20, which
    // needs no padding.
    alpha.pixel_stride = 4;
    int32_t stride = 0, line = 0;
    ASSERT_EQ(axCheckBasicDIBitmapStrictMaskWin(&alpha, 0, &stride, &line), 1);
    EXPECT_EQ(stride, 4);
    EXPECT_EQ(line, 20);
    AxDIBitmap *with_alpha = axAllocDIBitmap(&alpha, nullptr, AX_DIB_OPTION_STRIDE_FOR_EXTRA);
    uint32_t strict = 0;
    ASSERT_EQ(axUpdateDIBitmapInfoArch(with_alpha, &strict), 1);
    EXPECT_EQ(with_alpha->pixel_format, AX_DIB_FORMAT_BGRA); // stays 27
    // The mask goes in as 0 and comes back with the alpha bit left out, while the format keeps its
    // alpha.
    EXPECT_EQ(strict, 0x7FFF0000u & ~AX_DIB_STRICT_ALPHA);
    axFreeDIBitmap(with_alpha);

    // The first four layouts each break one rule that is enforced only when its strict bit is
    // passed. The last two have a size that is refused even with a mask of 0.
    struct Refusal {
        const char *name;
        AxDIBInfo info;
        uint32_t strict;
    } refusals[] = {
        {"line stride",
         [] {
             auto i = layout(AX_DIB_FORMAT_BGR, 5, 2, 0);
             // 15 is the bare length of five 3-byte pixels, while the rows of a block are padded
             // to 16.
             i.line_stride = 15;
             return i;
         }(),
         AX_DIB_STRICT_LINE_STRIDE},
        {"red first", layout(AX_DIB_FORMAT_RGB_ONLY, 5, 2, 0), AX_DIB_STRICT_ORDER},
        {"extra first", layout(AX_DIB_FORMAT_XBGR, 5, 2, 0), AX_DIB_STRICT_EXTRA_POSITION},
        {"bit size",
         [] {
             auto i = layout(AX_DIB_FORMAT_BGR, 5, 2, 0);
             i.bit_size = 16;
             return i;
         }(),
         AX_DIB_STRICT_BIT_SIZE},
        {"no width", layout(AX_DIB_FORMAT_BGR, 0, 2, 0), 0},
        {"too tall", layout(AX_DIB_FORMAT_BGR, 5, 1 << 20, 0), 0},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        // The two output pointers may be null when only the verdict is wanted.
        EXPECT_EQ(axCheckBasicDIBitmapStrictMaskWin(&r.info, r.strict, nullptr, nullptr), 0);
        AxDIBitmap *refused = axAllocDIBitmap(&r.info, nullptr, 0);
        // The line stride is set by hand so that the creation below sees the 15 of the first case.
        refused->line_stride = r.info.line_stride;
        EXPECT_EQ(axCreateDIBitmapArch(refused, r.strict), nullptr);
        // A successful creation may rewrite the format, as the first block showed when red first
        // became blue first. A refused one has to leave it alone.
        EXPECT_EQ(refused->pixel_format, r.info.pixel_format); // info unchanged
        axFreeDIBitmap(refused);
    }
}

TEST_F(DibWinTest, RectanglesOfEitherRowOrderLandAtTheirPlace)
{
    AxComponent *canvas = makeCanvas("rows");
    for (uint32_t upside_down : {0u, 1u}) {
        SCOPED_TRACE(upside_down ? "bottom-up" : "top-down");
        // Without this wipe the second round could pass on pixels left over from the first.
        PatBlt(axGetImageDCArch(canvas), 0, 0, kWidth, kHeight, WHITENESS);
        AxDIBitmap *bitmap = nativeBitmap(AX_DIB_FORMAT_BGR, 6, 4, upside_down, pattern);
        // The arguments run source position, size, then target position: 3 x 2 pixels from (1, 1)
        // go to (10, 5).
        ASSERT_EQ(axCopyDIBitmapToImage(bitmap, canvas, 1, 1, 3, 2, 10, 5), 1);
        // The loops cover the target and a border of one pixel around it, which has to stay white.
        // The source starts at (1, 1), so canvas (10, 5) shows pattern(10 - 9, 5 - 4).
        for (int y = 4; y < 8; y++) {
            for (int x = 9; x < 14; x++) {
                bool inside = x >= 10 && x < 13 && y >= 5 && y < 7;
                EXPECT_EQ(at(canvas, x, y), inside ? pattern(x - 9, y - 4) : RGB(255, 255, 255))
                    << x << ", " << y;
            }
        }
        // The same size through the stretch takes the copy.
        ASSERT_EQ(axStretchDIBitmapToImage(bitmap, canvas, 0, 2, 2, 2, 30, 20, 2, 2), 1);
        EXPECT_EQ(at(canvas, 30, 20), pattern(0, 2));
        EXPECT_EQ(at(canvas, 31, 21), pattern(1, 3));
        axFreeDIBitmap(bitmap);
    }
}

TEST_F(DibWinTest, ReadingARectangleKeepsTheOtherPixels)
{
    AxComponent *canvas = makeCanvas("read");
    AxDIBitmap *source = nativeBitmap(AX_DIB_FORMAT_BGR, kWidth, kHeight, 1, pattern);
    ASSERT_EQ(axCopyDIBitmapToImage(source, canvas, 0, 0, kWidth, kHeight, 0, 0), 1);
    // The canvas holds its own pixels by now, so the source is no longer needed.
    axFreeDIBitmap(source);
    // Every channel of the pattern is even, also after the cut to a byte, so 77 cannot come from
    // the canvas and marks a pixel that was not written.
    auto grey = [](int, int) { return RGB(77, 77, 77); };
    struct Case {
        const char *name;
        uint32_t format;
        uint32_t upside_down;
        int sx, sy, width, height, dx, dy;
    } cases[] = {
        {"whole, bottom-up", AX_DIB_FORMAT_BGR, 1, 0, 0, 6, 5, 0, 0},
        {"whole, top-down", AX_DIB_FORMAT_BGR, 0, 0, 0, 6, 5, 0, 0},
        {"part at the origin", AX_DIB_FORMAT_BGR, 1, 3, 2, 2, 2, 0, 0},
        {"part inside, bottom-up", AX_DIB_FORMAT_BGR, 1, 3, 2, 2, 3, 2, 1},
        {"part inside, top-down", AX_DIB_FORMAT_BGRX, 0, 3, 2, 2, 3, 2, 1},
        {"part inside, alpha", AX_DIB_FORMAT_BGRA, 1, 3, 2, 2, 3, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AxDIBitmap *bitmap = nativeBitmap(c.format, 6, 5, c.upside_down, grey);
        ASSERT_EQ(axCopyImageToDIBitmap(canvas, bitmap, c.sx, c.sy, c.width, c.height, c.dx, c.dy), 1);
        for (int y = 0; y < 5; y++) {
            for (int x = 0; x < 6; x++) {
                bool inside = x >= c.dx && x < c.dx + c.width && y >= c.dy && y < c.dy + c.height;
                // This is the copy traced backwards. With source (3, 2) and target (2, 1), bitmap
                // pixel (2, 1) has to show pattern(3, 2) and pixel (3, 3) pattern(4, 4).
                COLORREF want = inside ? pattern(x - c.dx + c.sx, y - c.dy + c.sy) : RGB(77, 77, 77);
                EXPECT_EQ(pixelOf(bitmap, x, y), want) << x << ", " << y;
            }
        }
        if (c.format & AX_DIB_FORMAT_ALPHA) {
            uint8_t r, g, b, a;
            axGetDIBDataRGBA(bitmap, c.dx, c.dy, &r, &g, &b, &a);
            EXPECT_EQ(a, 255); // read pixels are opaque
        }
        axFreeDIBitmap(bitmap);
    }
}

TEST_F(DibWinTest, BitmapsThatCannotBeDrawnLeaveTheCanvasAlone)
{
    AxComponent *canvas = makeCanvas("refused");
    // The snapshot is compared at the end, so one check covers all the refused calls together.
    std::vector<COLORREF> before = pixels(canvas);
    AxDIBitmap *unlocked = nativeBitmap(AX_DIB_FORMAT_BGR, 4, 4, 0, pattern);
    axUnlockDIBitmap(unlocked);
    EXPECT_EQ(axCopyDIBitmapToImage(unlocked, canvas, 0, 0, 4, 4, 0, 0), 0);
    EXPECT_EQ(axStretchDIBitmapToImage(unlocked, canvas, 0, 0, 4, 4, 0, 0, 8, 8), 0);
    EXPECT_EQ(axCopyImageToDIBitmap(canvas, unlocked, 0, 0, 4, 4, 0, 0), 0);
    axFreeDIBitmap(unlocked);
    AxDIBInfo info = layout(AX_DIB_FORMAT_BGR, 4, 4, 0);
    // This bitmap is locked and has pixels, but its memory is not a native block, and that alone
    // makes drawing refuse it.
    AxDIBitmap *memory = axAllocDIBitmap(&info, nullptr, 0);
    memory->line_stride = 12;
    ASSERT_EQ(axAllocDIBitmapMemoryNonnative(memory), 1);
    axLockDIBitmap(memory);
    EXPECT_EQ(axCopyDIBitmapToImage(memory, canvas, 0, 0, 4, 4, 0, 0), 0);
    EXPECT_EQ(axStretchDIBitmapToImage(memory, canvas, 0, 0, 4, 4, 0, 0, 8, 8), 0);
    axFreeDIBitmap(memory);
    // The bitmap itself can be drawn, so the two refusals that follow come from the target.
    AxDIBitmap *drawable = nativeBitmap(AX_DIB_FORMAT_BGR, 4, 4, 0, pattern);
    EXPECT_EQ(axCopyDIBitmapToImage(drawable, nullptr, 0, 0, 4, 4, 0, 0), 0);
    EXPECT_EQ(axCopyDIBitmapToImage(drawable, keeper, 0, 0, 4, 4, 0, 0), 0); // a frame has no surface
    axFreeDIBitmap(drawable);
    EXPECT_EQ(pixels(canvas), before);
}

TEST_F(DibWinTest, AlphaIsBlendedOverTheCanvas)
{
    AxComponent *canvas = makeCanvas("alpha");
    AxDIBInfo info = layout(AX_DIB_FORMAT_BGRA, 2, 1, 1);
    // The option gives each pixel the fourth byte, although the layout asks for a stride of 3.
    AxDIBitmap *bitmap = axAllocDIBitmap(&info, nullptr, AX_DIB_OPTION_STRIDE_FOR_EXTRA);
    bitmap->dibitmap = axCreateDIBitmapArch(bitmap, 0);
    ASSERT_NE(bitmap->dibitmap, nullptr);
    axLockDIBitmap(bitmap);
    // The bytes go in directly as blue, green, red and alpha, because axSetDIBDataRGB takes no
    // alpha. The pointer is there only because the bitmap was locked first.
    uint8_t *p = bitmap->data;
    const uint8_t pixels[] = {0, 0, 255, 128, 255, 0, 0, 255}; // half red, opaque blue
    std::copy(pixels, pixels + 8, p);
    ASSERT_EQ(axCopyDIBitmapToImage(bitmap, canvas, 0, 0, 2, 1, 3, 3), 1);
    // Red is 255 in both the pixel and the white canvas and stays so. Green and blue keep the
    // share of the white that shows through, 255 * (255 - 128) / 255 = 127.
    EXPECT_EQ(at(canvas, 3, 3), RGB(255, 127, 127));
    EXPECT_EQ(at(canvas, 4, 3), RGB(0, 0, 255));
    // Each source pixel grows to 2 x 2, so columns 10 and 11 are blended red and 12 and 13 blue.
    // Column 14 is the first one outside and stays white.
    ASSERT_EQ(axStretchDIBitmapToImage(bitmap, canvas, 0, 0, 2, 1, 10, 10, 4, 2), 1);
    EXPECT_EQ(at(canvas, 11, 11), RGB(255, 127, 127));
    EXPECT_EQ(at(canvas, 12, 10), RGB(0, 0, 255));
    EXPECT_EQ(at(canvas, 14, 10), RGB(255, 255, 255));
    axFreeDIBitmap(bitmap);
}

// The pixels of a PNG file as COLORREFs, row by row; empty when unreadable.
std::vector<COLORREF> readPng(const std::string &path)
{
    std::vector<uint32_t> pixels = test_png::readPngColorrefs(path, kWidth, kHeight);
    return std::vector<COLORREF>(pixels.begin(), pixels.end());
}

void writePng(const std::string &path, const std::vector<COLORREF> &pixels)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    unsigned char *data = cairo_image_surface_get_data(s);
    // Cairo chooses the row length, so rows are found through its stride and not through kWidth *
    // 4.
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < kHeight; y++) {
        auto *row = reinterpret_cast<uint32_t *>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < kWidth; x++) {
            COLORREF c = pixels[static_cast<size_t>(y) * kWidth + x];
            // A COLORREF has red in its lowest byte, while this cairo format has it in bits 16 to
            // 23. RGB(60, 130, 180) is therefore stored as 0x3C82B4.
            row[x] = static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
        }
    }
    // Cairo has to be told that the pixels were changed directly in memory and not through its
    // drawing calls.
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

TEST_F(DibWinTest, StretchedBitmapsMatchTheStoredPicture)
{
    AxComponent *canvas = makeCanvas("stretch");
    AxDIBitmap *bottom_up = nativeBitmap(AX_DIB_FORMAT_BGR, 4, 3, 1, pattern);
    AxDIBitmap *top_down = nativeBitmap(AX_DIB_FORMAT_BGRX, 4, 3, 0, pattern);
    // The three drawings do not overlap: columns 0 to 23 with rows 0 to 17, columns 26 to 37 with
    // rows 2 to 21, and columns 0 to 23 with rows 22 to 27.
    ASSERT_EQ(axStretchDIBitmapToImage(bottom_up, canvas, 0, 0, 4, 3, 0, 0, 24, 18), 1);
    ASSERT_EQ(axStretchDIBitmapToImage(top_down, canvas, 1, 1, 2, 2, 26, 2, 12, 20), 1);
    // One row of two pixels becomes two blocks of 12 x 6. No loop below looks at them, so only the
    // stored picture covers this part.
    ASSERT_EQ(axStretchDIBitmapToImage(bottom_up, canvas, 2, 0, 2, 1, 0, 22, 24, 6), 1);
    // Nearest pixels: every 6 x 6 block of the whole picture is one pixel.
    for (int y = 0; y < 18; y++)
        for (int x = 0; x < 24; x++) ASSERT_EQ(at(canvas, x, y), pattern(x / 6, y / 6)) << x << ", " << y;
    // The 2 x 2 part grows by 6 across and 10 down, so canvas (32, 12) shows pattern(2, 2).
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 12; x++) ASSERT_EQ(at(canvas, 26 + x, 2 + y), pattern(1 + x / 6, 1 + y / 10));
    std::vector<COLORREF> drawn = pixels(canvas);
    const std::string name = "stretch.png";
    // A failed ASSERT above has already left the test, so a picture with wrong blocks is not
    // written out. When writing, nothing is compared with the stored file.
    if (const char *folder = getenv("AX_WRITE_DIB_FIXTURES")) {
        writePng(std::string(folder) + "/" + name, drawn);
    } else {
        std::vector<COLORREF> stored = readPng(std::string(AX_FIXTURE_DIR) + "/toolkit/dib/" + name);
        // An unreadable file gives an empty list, and this check reports that before the 1200
        // pixels are compared.
        ASSERT_EQ(stored.size(), drawn.size());
        EXPECT_EQ(drawn, stored);
    }
    axFreeDIBitmap(bottom_up);
    axFreeDIBitmap(top_down);
}

TEST_F(DibWinTest, ACanvasStretchesOntoAnotherThroughABitmap)
{
    AxComponent *source = makeCanvas("from");
    AxComponent *destination = makeCanvas("to");
    AxDIBitmap *picture = nativeBitmap(AX_DIB_FORMAT_BGR, 8, 6, 0, pattern);
    ASSERT_EQ(axCopyDIBitmapToImage(picture, source, 0, 0, 8, 6, 0, 0), 1);
    axFreeDIBitmap(picture);
    // The 3 x 4 part at (2, 1) becomes 9 x 8 at (5, 5), each pixel 3 wide and 2 high. The last
    // one, canvas (13, 12), shows pattern(2 + 8 / 3, 1 + 7 / 2), which is pattern(4, 4).
    ASSERT_EQ(axStretchImageByDIBitmap(source, destination, 2, 1, 3, 4, 5, 5, 9, 8), 1);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 9; x++) EXPECT_EQ(at(destination, 5 + x, 5 + y), pattern(2 + x / 3, 1 + y / 2));
    // The target covers columns 5 to 13 and rows 5 to 12, so these two points lie just outside its
    // left edge and its lower right corner.
    EXPECT_EQ(at(destination, 4, 5), RGB(255, 255, 255));
    EXPECT_EQ(at(destination, 14, 13), RGB(255, 255, 255));
    // The frame that could not be drawn on cannot serve as a source either.
    EXPECT_EQ(axStretchImageByDIBitmap(keeper, destination, 0, 0, 3, 3, 0, 0, 6, 6), 0);
}

} // namespace
