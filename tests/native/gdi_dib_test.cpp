/*
 * Checks the transfer of device-independent bitmaps to and from bitmaps and device contexts, in 24
 * and 32 bits and with either row order. Dib builds the header and bytes and hides the layout
 * behind picture coordinates, with y counted from the top, so one expected picture serves every
 * layout. Tests send its bits through a GDI call and compare the result with Dib::get. Much of the
 * care goes into scan line numbers, which follow the order in memory and so run upwards in a
 * bottom-up DIB. The stretching tests work out their source pixel with nearest or compare with
 * StretchBlt.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/native/gdi_test_support.h"

namespace {

// A DIB in memory: header and rows, filled from a picture given top row first.
struct Dib {
    BITMAPINFO info = {};
    std::vector<uint8_t> bits;
    int width, height, depth;
    // True when the first row in memory is the picture's bottom row.
    bool bottom_up;

    Dib(int width_, int height_, int depth_, bool bottom_up_)
        : width(width_), height(height_), depth(depth_), bottom_up(bottom_up_)
    {
        BITMAPINFOHEADER &h = info.bmiHeader;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = width;
        // A negative height is how the header marks rows stored from the top down.
        h.biHeight = bottom_up ? height : -height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(depth);
        h.biCompression = BI_RGB;
        // Bytes nobody has written stay 0xEE, which lets tests tell an untouched byte from a
        // cleared one.
        bits.assign(static_cast<size_t>(rowBytes() * height), 0xEE);
    }

    // Rows are padded to a multiple of four bytes. Five 24-bit pixels are 120 bits: (120 + 31) /
    // 32 = 4 words, so 16 bytes with one of padding.
    int rowBytes() const { return (width * depth + 31) / 32 * 4; }

    // The bytes of picture pixel (x, y), y counted from the top.
    uint8_t *at(int x, int y)
    {
        // In a bottom-up DIB of height 4, picture row 1 is stored as row 4 - 1 - 1 = 2.
        int row = bottom_up ? height - 1 - y : y;
        return bits.data() + row * rowBytes() + x * (depth / 8);
    }

    void set(int x, int y, COLORREF color)
    {
        // Bytes run blue, green, red, the reverse of a COLORREF. The fourth byte of a 32-bit pixel
        // is not written and keeps its 0xEE.
        uint8_t *p = at(x, y);
        p[0] = GetBValue(color);
        p[1] = GetGValue(color);
        p[2] = GetRValue(color);
    }

    COLORREF get(int x, int y)
    {
        uint8_t *p = at(x, y);
        return RGB(p[2], p[1], p[0]);
    }

    void noise(uint32_t seed)
    {
        // Pixels are visited in picture order, so one seed gives the same picture in every layout.
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                seed = seed * 1664525u + 1013904223u;
                set(x, y, (seed >> 8) & 0xFFFFFFu);
            }
    }
};

// A memory DC holding a bitmap of the given size.
struct Bitmap {
    // Initialised before the constructor's body runs, which needs the DC to create the bitmap.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ original;
    Bitmap(int width, int height)
    {
        bitmap = CreateCompatibleBitmap(dc, width, height);
        original = SelectObject(dc, bitmap);
    }
    ~Bitmap()
    {
        // The bitmap has to leave the DC before it can be deleted.
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

struct Layout {
    int depth;
    bool bottom_up;
};

const Layout kLayouts[] = {{24, true}, {24, false}, {32, true}, {32, false}};

TEST(GdiDib, SetDIBitsThenGetDIBitsGivesThePictureBackInEveryLayout)
{
    // Width 5 leaves padding at the end of 24-bit rows.
    for (const Layout &in : kLayouts) {
        // Each layout is written and then read back in all four, so an error that cancels itself
        // within one layout still shows.
        for (const Layout &out : kLayouts) {
            SCOPED_TRACE(testing::Message() << in.depth << (in.bottom_up ? " bottom-up -> " : " top-down -> ")
                                            << out.depth << (out.bottom_up ? " bottom-up" : " top-down"));
            Dib source(5, 4, in.depth, in.bottom_up);
            source.noise(7);
            Bitmap bitmap(5, 4);
            ASSERT_EQ(
                SetDIBits(bitmap.dc, bitmap.bitmap, 0, 4, source.bits.data(), &source.info, DIB_RGB_COLORS),
                4);
            // The picture's top row is the bitmap's top row.
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 5; x++)
                    ASSERT_EQ(GetPixel(bitmap.dc, x, y), source.get(x, y)) << x << "," << y;
            Dib back(5, 4, out.depth, out.bottom_up);
            ASSERT_EQ(GetDIBits(bitmap.dc, bitmap.bitmap, 0, 4, back.bits.data(), &back.info, DIB_RGB_COLORS),
                      4);
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 5; x++) ASSERT_EQ(back.get(x, y), source.get(x, y)) << x << "," << y;
            // Five pixels take bytes 0 to 14, so byte 15 is the first row's padding. In 32 bits it
            // is the unused fourth byte that must come back as 0. Both were 0xEE before the call.
            if (out.depth == 24) // padding comes back cleared
                EXPECT_EQ(back.bits[15], 0);
            else
                EXPECT_EQ(back.at(1, 1)[3], 0);
        }
    }
}

TEST(GdiDib, ScanLineBandsCountFromTheFirstRowInMemory)
{
    // Bottom-up: scan line 0 is the picture's bottom row.
    Dib source(3, 4, 24, true);
    source.noise(11);
    Bitmap bitmap(3, 4);
    EXPECT_EQ(SetDIBits(bitmap.dc, bitmap.bitmap, 1, 2, source.bits.data() + source.rowBytes(), &source.info,
                        DIB_RGB_COLORS),
              2);
    for (int y = 0; y < 4; y++) {
        bool in_band = y == 1 || y == 2;
        EXPECT_EQ(GetPixel(bitmap.dc, 0, y), in_band ? source.get(0, y) : RGB(0, 0, 0)) << y;
    }
    // Reading the band back fills only its rows.
    Dib back(3, 4, 24, true);
    EXPECT_EQ(GetDIBits(bitmap.dc, bitmap.bitmap, 1, 2, back.bits.data() + back.rowBytes(), &back.info,
                        DIB_RGB_COLORS),
              2);
    EXPECT_EQ(back.bits[0], 0xEE); // scan line 0 untouched
    EXPECT_EQ(back.get(2, 1), source.get(2, 1));
    EXPECT_EQ(back.get(2, 2), source.get(2, 2));
}

TEST(GdiDib, GetDIBitsWithoutBitsDescribesTheBitmap)
{
    Bitmap bitmap(7, 3);
    BITMAPINFO info = {};
    // The header's size has to be filled in even for a query; the other fields are the answer.
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(GetDIBits(bitmap.dc, bitmap.bitmap, 0, 3, nullptr, &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(info.bmiHeader.biWidth, 7);
    EXPECT_EQ(info.bmiHeader.biHeight, 3);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    // Seven pixels of 4 bytes over 3 rows make 84 bytes; 32-bit rows need no padding.
    EXPECT_EQ(info.bmiHeader.biSizeImage, 7u * 4 * 3);
}

TEST(GdiDib, MalformedHeadersAndHandlesAreRefused)
{
    Bitmap bitmap(4, 4);
    TestCanvas canvas(8, 8);
    Dib good(4, 4, 24, true);
    struct Case {
        const char *name;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*spoil)(BITMAPINFOHEADER *);
    } cases[] = {
        {"16-bit", [](BITMAPINFOHEADER *h) { h->biBitCount = 16; }},
        {"compressed", [](BITMAPINFOHEADER *h) { h->biCompression = 1; }},
        {"zero width", [](BITMAPINFOHEADER *h) { h->biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER *h) { h->biWidth = -4; }},
        {"zero height", [](BITMAPINFOHEADER *h) { h->biHeight = 0; }},
        {"short header", [](BITMAPINFOHEADER *h) { h->biSize = 12; }},
        {"two planes", [](BITMAPINFOHEADER *h) { h->biPlanes = 2; }},
        {"huge", [](BITMAPINFOHEADER *h) { h->biWidth = 1 << 30; }},
    };
    // The huge case has a width of 1 << 30, where a row's bit count no longer fits in 32 bits,
    // while the buffer holds just 48 bytes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that only one field is wrong at a time.
        Dib bad = good;
        c.spoil(&bad.info.bmiHeader);
        EXPECT_EQ(SetDIBits(bitmap.dc, bitmap.bitmap, 0, 4, bad.bits.data(), &bad.info, DIB_RGB_COLORS), 0);
        EXPECT_EQ(
            SetDIBitsToDevice(canvas.dc, 0, 0, 4, 4, 0, 0, 0, 4, bad.bits.data(), &bad.info, DIB_RGB_COLORS),
            0);
        EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 8, 8, 0, 0, 4, 4, bad.bits.data(), &bad.info, DIB_RGB_COLORS,
                                SRCCOPY),
                  0);
    }
    // The refused calls must not have drawn anything before they failed.
    EXPECT_EQ(canvas.painted(), (std::set<std::pair<int, int>>{}));
    EXPECT_EQ(SetDIBits(bitmap.dc, nullptr, 0, 4, good.bits.data(), &good.info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(bitmap.dc, bitmap.bitmap, 0, 4, nullptr, &good.info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(nullptr, bitmap.bitmap, 0, 4, good.bits.data(), &good.info, DIB_RGB_COLORS), 0);
    // The final 1 is a colour use other than DIB_RGB_COLORS, which is refused although the header
    // is good.
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, 4, 4, 0, 0, 0, 4, good.bits.data(), &good.info, 1), 0);
}

TEST(GdiDib, SetDIBitsToDeviceTakesTheSourceCornerFromTheDibsOrigin)
{
    for (const Layout &layout : kLayouts) {
        SCOPED_TRACE(testing::Message() << layout.depth << (layout.bottom_up ? " bottom-up" : " top-down"));
        Dib source(6, 5, layout.depth, layout.bottom_up);
        source.noise(23);
        TestCanvas canvas(12, 12);
        // A 3 x 2 rectangle whose corner is (1, 1): the lower-left corner
        // counted from the bottom when bottom-up, the upper-left when top-down.
        EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 4, 6, 3, 2, 1, 1, 0, 5, source.bits.data(), &source.info,
                                    DIB_RGB_COLORS),
                  5);
        int top = layout.bottom_up ? 5 - 1 - 2 : 1;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++) {
                bool inside = x >= 4 && x < 7 && y >= 6 && y < 8;
                // The source corner is column 1, so canvas x = 4 shows source column 1 and x = 6
                // shows column 3.
                COLORREF want = inside ? source.get(x - 4 + 1, y - 6 + top) : RGB(255, 255, 255);
                ASSERT_EQ(GetPixel(canvas.dc, x, y), want) << x << "," << y;
            }
    }
}

TEST(GdiDib, SetDIBitsToDeviceDrawsOnlyTheScanLinesGiven)
{
    // Scan lines 2 and 3 of a bottom-up DIB are the picture rows 2 and 1.
    Dib source(4, 5, 32, true);
    source.noise(5);
    TestCanvas canvas(6, 6);
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, 4, 5, 0, 0, 2, 2, source.bits.data() + 2 * source.rowBytes(),
                                &source.info, DIB_RGB_COLORS),
              2);
    // Only picture rows 1 and 2 are drawn, at their place in the full picture; the band does not
    // move up to the top.
    EXPECT_EQ(canvas.picture(0, 0, 6, 6), "......\n"
                                          "####..\n"
                                          "####..\n"
                                          "......\n"
                                          "......\n"
                                          "......\n");
    EXPECT_EQ(GetPixel(canvas.dc, 3, 1), source.get(3, 1));
}

// Destination pixel i of n takes source pixel floor((i + 1/2) * m / n):
// the nearest by centres.
int nearest(int i, int dest_count, int source_count)
{
    // For 5 pixels from 9, i = 1 gives 1.5 * 9 / 5 = 2.7, so source pixel 2, and i = 4 gives 8.1,
    // so pixel 8, the last.
    return static_cast<int>(std::floor((i + 0.5) * source_count / dest_count));
}

TEST(GdiDib, StretchDIBitsPicksTheNearestSourcePixel)
{
    // Enlarging, shrinking, equal size, and wider but lower at once, so that the two axes cannot
    // share a scale unnoticed.
    struct Case {
        int dest_width, dest_height, source_width, source_height;
    } cases[] = {{16, 11, 7, 5}, {5, 3, 9, 8}, {9, 9, 9, 9}, {13, 2, 4, 6}};
    for (const Layout &layout : kLayouts) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << layout.depth << (layout.bottom_up ? " bottom-up " : " top-down ") << c.dest_width
                         << "x" << c.dest_height << " from " << c.source_width << "x" << c.source_height);
            Dib source(12, 11, layout.depth, layout.bottom_up);
            source.noise(31);
            TestCanvas canvas(20, 14);
            int sx = 1, picture_top = 1;
            int sy = layout.bottom_up ? 11 - picture_top - c.source_height : picture_top;
            // The result is the number of source lines, not the height drawn.
            EXPECT_EQ(StretchDIBits(canvas.dc, 2, 3, c.dest_width, c.dest_height, sx, sy, c.source_width,
                                    c.source_height, source.bits.data(), &source.info, DIB_RGB_COLORS,
                                    SRCCOPY),
                      c.source_height);
            for (int y = 0; y < c.dest_height; y++)
                for (int x = 0; x < c.dest_width; x++)
                    ASSERT_EQ(GetPixel(canvas.dc, 2 + x, 3 + y),
                              source.get(sx + nearest(x, c.dest_width, c.source_width),
                                         picture_top + nearest(y, c.dest_height, c.source_height)))
                        << x << "," << y;
            // The columns just left and right of the target must stay white.
            EXPECT_EQ(GetPixel(canvas.dc, 1, 3), RGB(255, 255, 255));
            EXPECT_EQ(GetPixel(canvas.dc, 2 + c.dest_width, 3), RGB(255, 255, 255));
        }
    }
}

TEST(GdiDib, StretchDIBitsMirrorsANegativeWidthAndCombinesByTheRasterOperation)
{
    Dib source(4, 1, 24, false);
    const COLORREF row[] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12)};
    for (int x = 0; x < 4; x++) source.set(x, 0, row[x]);
    TestCanvas canvas(4, 2);
    // A width of -4 from x = 4 covers columns 0 to 3, the source's first pixel landing in column
    // 3.
    StretchDIBits(canvas.dc, 4, 0, -4, 1, 0, 0, 4, 1, source.bits.data(), &source.info, DIB_RGB_COLORS,
                  SRCCOPY);
    for (int x = 0; x < 4; x++) EXPECT_EQ(GetPixel(canvas.dc, x, 0), row[3 - x]) << x;
    // Twice with SRCINVERT restores the destination.
    canvas.noise(3);
    std::vector<COLORREF> before = canvas.pixels();
    // The single source row is stretched over both canvas rows. Both passes must pick the same
    // source pixels, or the XOR would not cancel.
    for (int pass = 0; pass < 2; pass++)
        StretchDIBits(canvas.dc, 0, 0, 4, 2, 0, 0, 4, 1, source.bits.data(), &source.info, DIB_RGB_COLORS,
                      SRCINVERT);
    EXPECT_EQ(canvas.pixels(), before);
}

TEST(GdiDib, StretchDIBitsMatchesStretchBltOfTheSamePixels)
{
    // A second path to the same pixels: the DIB put into a bitmap first.
    Dib source(13, 7, 32, true);
    source.noise(41);
    Bitmap bitmap(13, 7);
    SetDIBits(bitmap.dc, bitmap.bitmap, 0, 7, source.bits.data(), &source.info, DIB_RGB_COLORS);
    TestCanvas direct(40, 30), through(40, 30);
    // 37 x 25 is no whole multiple of 13 x 7, so a difference in rounding between the two paths
    // would show.
    StretchDIBits(direct.dc, 1, 2, 37, 25, 0, 0, 13, 7, source.bits.data(), &source.info, DIB_RGB_COLORS,
                  SRCCOPY);
    StretchBlt(through.dc, 1, 2, 37, 25, bitmap.dc, 0, 0, 13, 7, SRCCOPY);
    // The whole canvases are compared, so a stray pixel outside the target fails too.
    EXPECT_EQ(direct.pixels(), through.pixels());
}

} // namespace
