/*
 * Checks that block copies and pattern fills between device contexts put the right colour in the
 * right pixel, including overlap, raster operations, stretching, mirroring and clipping. The copy
 * tests fill a memory bitmap with repeatable noise, copy it to a canvas or a second bitmap, and
 * compare the two sides with GetPixel. Noise makes a copy that is off by a row or column show up,
 * which a flat colour would hide. Expected values are worked out from the source pixels, and where
 * a blit overwrites its own input they are read beforehand.
 */
#include <gtest/gtest.h>

#include "native/gdi/bitmap.h"
#include "tests/native/gdi_test_support.h"

namespace {

// A memory DC with a bitmap of pseudo-random pixels.
struct MemoryImage {
    HDC dc;
    HBITMAP bitmap;
    // The bitmap the DC came with, kept so that the destructor can put it back.
    HGDIOBJ original;
    int width, height;

    MemoryImage(int width_, int height_, uint32_t seed) : width(width_), height(height_)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        original = SelectObject(dc, bitmap);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                // A linear congruential step that wraps at 32 bits. The upper 24 bits make the
                // colour, as the low bits of such a sequence repeat soonest.
                seed = seed * 1664525u + 1013904223u;
                SetPixel(dc, x, y, (seed >> 8) & 0xFFFFFFu);
            }
    }
    ~MemoryImage()
    {
        // GDI does not delete a bitmap that is selected into a DC, so the original goes back
        // first.
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST(GdiBlit, ANewBitmapIsBlackAndAFreshMemoryDcHasOnePixel)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    // Column 1 is already outside the one-pixel bitmap, and reading outside gives CLR_INVALID.
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 2);
    HGDIOBJ original = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 1), CLR_INVALID);
    // The back ends read a bitmap's pixels through its surface.
    SetPixel(dc, 1, 1, RGB(0x11, 0x22, 0x33));
    NativeSurface *surface = nativeBitmapSurface(bitmap);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(nativeDCSurface(dc, nullptr, nullptr), surface);
    int stride = 0;
    // Index stride + 1 is pixel (1, 1), so the stride counts pixels, not bytes. Red is the high
    // byte here, the reverse of a COLORREF; the mask drops the unused top byte.
    EXPECT_EQ(nativeSurfacePixels(surface, &stride)[stride + 1] & 0xFFFFFFu, 0x112233u);
    SelectObject(dc, original);
    DeleteObject(bitmap);
    // A deleted handle must give no surface, not a pointer to freed pixels.
    EXPECT_EQ(nativeBitmapSurface(bitmap), nullptr);
    DeleteDC(dc);
}

TEST(GdiBlit, BitBltCopiesExactPixels)
{
    MemoryImage source(16, 12, 3);
    TestCanvas canvas(30, 30);
    ASSERT_TRUE(BitBlt(canvas.dc, 5, 7, 10, 4, source.dc, 3, 2, SRCCOPY));
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 30; x++) {
            bool inside = x >= 5 && x < 15 && y >= 7 && y < 11;
            // Destination (5, 7) shows source (3, 2), and the last copied pixel, (14, 10), shows
            // (12, 5). Everything else stays white.
            COLORREF expected = inside ? GetPixel(source.dc, x - 5 + 3, y - 7 + 2) : RGB(255, 255, 255);
            ASSERT_EQ(GetPixel(canvas.dc, x, y), expected) << x << "," << y;
        }
}

TEST(GdiBlit, OverlappingCopiesWithinOneSurfaceReadBeforeWriting)
{
    MemoryImage image(20, 20, 11);
    std::vector<COLORREF> before;
    for (int x = 0; x < 20; x++) before.push_back(GetPixel(image.dc, x, 5));
    // Copying in place from left to right would go wrong at column 6: it reads column 3, which by
    // then holds column 0.
    BitBlt(image.dc, 3, 0, 17, 20, image.dc, 0, 0, SRCCOPY);
    for (int x = 3; x < 20; x++) EXPECT_EQ(GetPixel(image.dc, x, 5), before[x - 3]) << x;
}

TEST(GdiBlit, BitwiseRasterOperationsCombineSourceAndDestination)
{
    MemoryImage source(8, 8, 21);
    MemoryImage destination(8, 8, 37);
    std::vector<COLORREF> s, d;
    // The diagonal crosses all three bands below: rows 0 to 3 are XORed, 4 and 5 ANDed, 6 and 7
    // ORed.
    for (int i = 0; i < 8; i++) {
        s.push_back(GetPixel(source.dc, i, i));
        d.push_back(GetPixel(destination.dc, i, i));
    }
    BitBlt(destination.dc, 0, 0, 8, 4, source.dc, 0, 0, SRCINVERT);
    BitBlt(destination.dc, 0, 4, 8, 2, source.dc, 0, 4, SRCAND);
    BitBlt(destination.dc, 0, 6, 8, 2, source.dc, 0, 6, SRCPAINT);
    for (int i = 0; i < 8; i++) {
        COLORREF expected = i < 4 ? s[i] ^ d[i] : i < 6 ? s[i] & d[i] : s[i] | d[i];
        EXPECT_EQ(GetPixel(destination.dc, i, i), expected) << i;
    }
    // The pattern operations use the selected brush and need no source.
    HBRUSH brush = CreateSolidBrush(RGB(0x0F, 0xF0, 0x33));
    SelectObject(destination.dc, brush);
    // Read only now, because the blits above have changed this pixel.
    COLORREF under = GetPixel(destination.dc, 1, 1);
    EXPECT_TRUE(PatBlt(destination.dc, 0, 0, 2, 2, PATINVERT));
    EXPECT_EQ(GetPixel(destination.dc, 1, 1), under ^ RGB(0x0F, 0xF0, 0x33));
    EXPECT_TRUE(PatBlt(destination.dc, 0, 0, 2, 2, DSTINVERT));
    // The complement also sets the top byte, which a COLORREF from GetPixel leaves at zero, hence
    // the mask.
    EXPECT_EQ(GetPixel(destination.dc, 1, 1), ~(under ^ RGB(0x0F, 0xF0, 0x33)) & 0xFFFFFFu);
    // SRCCOPY needs a source, which PatBlt does not have.
    EXPECT_FALSE(PatBlt(destination.dc, 0, 0, 2, 2, SRCCOPY));
    // The brush must be out of the DC before it is deleted.
    SelectObject(destination.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(GdiBlit, StretchBltPicksTheNearestSourcePixel)
{
    MemoryImage source(6, 4, 8);
    TestCanvas canvas(40, 40);
    // This mode drops or repeats pixels without blending, so exact comparison is possible.
    SetStretchBltMode(canvas.dc, COLORONCOLOR);
    EXPECT_EQ(GetStretchBltMode(canvas.dc), COLORONCOLOR);
    // Twice as large: each source pixel becomes a 2 x 2 block.
    ASSERT_TRUE(StretchBlt(canvas.dc, 0, 0, 12, 8, source.dc, 0, 0, 6, 4, SRCCOPY));
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 12; x++)
            ASSERT_EQ(GetPixel(canvas.dc, x, y), GetPixel(source.dc, x / 2, y / 2)) << x << "," << y;
    // Half as large: the pixel nearest each destination centre, 2i + 1.
    ASSERT_TRUE(StretchBlt(canvas.dc, 20, 20, 3, 2, source.dc, 0, 0, 6, 4, SRCCOPY));
    // Destination column 2 has its centre at 2.5, which scales to 5.0 and so picks source column
    // 5.
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(GetPixel(canvas.dc, 20 + x, 20 + y), GetPixel(source.dc, 2 * x + 1, 2 * y + 1));
    // A negative destination width mirrors.
    ASSERT_TRUE(StretchBlt(canvas.dc, 36, 30, -6, 1, source.dc, 0, 0, 6, 1, SRCCOPY));
    // A width of -6 from x = 36 covers columns 30 to 35, and column 30 shows source column 5.
    for (int x = 0; x < 6; x++)
        EXPECT_EQ(GetPixel(canvas.dc, 30 + x, 30), GetPixel(source.dc, 5 - x, 0)) << x;
}

TEST(GdiBlit, CopiesStayInsideTheDestinationAndSource)
{
    MemoryImage source(4, 4, 2);
    TestCanvas canvas(6, 6);
    EXPECT_TRUE(BitBlt(canvas.dc, -2, -2, 20, 20, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), GetPixel(source.dc, 2, 2));
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), GetPixel(source.dc, 3, 3));
    EXPECT_EQ(GetPixel(canvas.dc, 2, 2), RGB(255, 255, 255)); // beyond the source
    // The full target has 10,000,000,000 pixels, more than 32 bits can count, but only the
    // canvas's 36 can be drawn.
    EXPECT_TRUE(StretchBlt(canvas.dc, 0, 0, 100000, 100000, source.dc, 0, 0, 4, 4, SRCCOPY));
}

} // namespace
