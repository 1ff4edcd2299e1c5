/*
 * Exercises the lifetime of GDI handles, the saved state of a DC, and the pixel surfaces that DCs
 * draw on. The handle tests create, select and delete objects in the right and the wrong order and
 * expect each bad call to answer with its failure value instead of crashing. MulDiv rounding and
 * the device capabilities come next, the latter reading screen settings that are shared by the
 * whole process. The surface tests write, resize and recycle pixels, and check that pixels from a
 * freed surface never show up in a new one.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "native/gdi/caps.h"
#include "native/gdi/kept_pixels.h"
#include "tests/native/gdi_test_support.h"

namespace {

TEST(GdiHandles, DeadHandlesAreRefusedAndNeverReused)
{
    TestCanvas canvas(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    ASSERT_NE(pen, nullptr);
    EXPECT_TRUE(DeleteObject(pen));
    // The first call has ended the handle, so deleting it again must fail and not free anything
    // twice.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(canvas.dc, pen), nullptr);
    EXPECT_EQ(GetObjectType(pen), 0u);
    // The slot comes back with a new generation: the old handle stays dead.
    HPEN next = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    EXPECT_NE(next, pen);
    EXPECT_EQ(SelectObject(canvas.dc, pen), nullptr);
    EXPECT_TRUE(DeleteObject(next));

    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(memory));
    // Each call reports a dead DC in its own way: CLR_INVALID for a colour, FALSE for drawing, and
    // 0 for a previous mode.
    EXPECT_EQ(GetPixel(memory, 0, 0), CLR_INVALID);
    EXPECT_FALSE(LineTo(memory, 1, 1));
    EXPECT_FALSE(Rectangle(memory, 0, 0, 2, 2));
    EXPECT_EQ(SetROP2(memory, R2_XORPEN), 0);
    // The destination is alive here; a dead source alone is enough to refuse the blit.
    EXPECT_FALSE(BitBlt(canvas.dc, 0, 0, 1, 1, memory, 0, 0, SRCCOPY));
}

TEST(GdiHandles, HandlesOfAnotherKindOrMadeUpAreRefused)
{
    TestCanvas canvas(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    // These handles are live but of the wrong kind, so a lookup has to check the kind as well as
    // whether the handle exists.
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(brush), 0, 0), CLR_INVALID);
    EXPECT_EQ(SelectObject(canvas.dc, reinterpret_cast<HGDIOBJ>(canvas.dc)), nullptr);
    RECT rect = {0, 0, 1, 1};
    EXPECT_EQ(FillRect(canvas.dc, &rect, reinterpret_cast<HBRUSH>(canvas.dc)), 0);
    // A DC is ended by other calls than DeleteObject; the type check at the end of the test shows
    // that it survived.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(canvas.dc)));
    // None of these came from a create call, so they must be turned down by value. The last one
    // has 1 as its low 32 bits, so a lookup that dropped the high half would confuse it with the
    // first.
    for (uintptr_t made_up :
         {uintptr_t(1), uintptr_t(0x1234), uintptr_t(0xFFFFFFFF), uintptr_t(0x7FFFFFFF00000001ull)}) {
        EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(made_up)), 0u);
        EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(made_up)));
        EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(made_up), 0, 0), CLR_INVALID);
    }
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(canvas.dc), static_cast<DWORD>(OBJ_DC));
    DeleteObject(brush);
}

TEST(GdiHandles, ASelectedObjectDeletedEarlyLivesUntilDeselected)
{
    TestCanvas canvas(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    // Deletion succeeds and ends the handle at once, but the DC still holds the pen itself and
    // must go on drawing with it, as the red pixel below shows.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 5, 0);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 0), RGB(255, 0, 0));
    SelectObject(canvas.dc, old); // frees the pen; AddressSanitizer sees any misuse
}

TEST(GdiHandles, StockObjectsSurviveDeletion)
{
    HGDIOBJ pen = GetStockObject(BLACK_PEN);
    // Deleting a stock object reports success and does nothing, so the same handle is returned
    // afterwards.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetStockObject(BLACK_PEN), pen);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    // 9 is an unused number between NULL_PEN (8) and OEM_FIXED_FONT (10).
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), static_cast<DWORD>(OBJ_FONT));
}

TEST(GdiHandles, ABitmapLivesInOneMemoryDcAtATime)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 8, 8);
    HGDIOBJ original = SelectObject(first, bitmap);
    EXPECT_NE(original, nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    // Unlike the pen in the test above, a selected bitmap cannot be deleted early. It has to be
    // deselected first, and then the same call succeeds.
    EXPECT_FALSE(DeleteObject(bitmap)); // still selected
    EXPECT_EQ(GetCurrentObject(first, OBJ_BITMAP), bitmap);
    EXPECT_EQ(SelectObject(first, original), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(first);
    DeleteDC(second);
}

TEST(GdiHandles, SaveDcAndRestoreDcBringBackTheState)
{
    TestCanvas canvas(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 1, 1));
    // SaveDC returns the depth of the saved stack, counted from 1, and RestoreDC takes that number
    // back.
    int level = SaveDC(canvas.dc);
    EXPECT_EQ(level, 1);
    HGDIOBJ stock_pen = SelectObject(canvas.dc, pen);
    SetROP2(canvas.dc, R2_XORPEN);
    SetTextColor(canvas.dc, RGB(5, 6, 7));
    EXPECT_EQ(SaveDC(canvas.dc), 2);
    SetBkMode(canvas.dc, TRANSPARENT);
    // A negative level counts back from the newest save, so this undoes only what followed the
    // second SaveDC: the background mode returns to OPAQUE, while the XOR mode set earlier stays.
    EXPECT_TRUE(RestoreDC(canvas.dc, -1));
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
    EXPECT_EQ(GetROP2(canvas.dc), R2_XORPEN);
    // Level 1 brings back the stock pen as well, which frees the created pen for deletion at the
    // end.
    EXPECT_TRUE(RestoreDC(canvas.dc, level));
    EXPECT_EQ(GetROP2(canvas.dc), R2_COPYPEN);
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), stock_pen);
    // Restoring level 1 removed it from the stack, so it cannot be restored twice.
    EXPECT_FALSE(RestoreDC(canvas.dc, 1));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiHandles, BadArgumentsMakeNoObject)
{
    LOGBRUSH solid = {BS_SOLID, 0, 0};
    EXPECT_EQ(CreatePen(99, 1, 0), nullptr);
    // A cosmetic pen is always one pixel wide, so a width of 3 is refused; the geometric pen below
    // fails for its missing brush instead.
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &solid, 0, nullptr), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 5), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 40000, 5), nullptr);
    EXPECT_EQ(nativeCreateSurfaceDC(nullptr, 0, 0, nullptr, 0), nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetROP2(memory, 99), 0);
    // The refused mode must leave the default in force.
    EXPECT_EQ(GetROP2(memory), R2_COPYPEN);
    DeleteDC(memory);
}

TEST(GdiMulDiv, ProductsRoundHalfAwayFromZero)
{
    // A result of -1 also reports a zero divisor or a quotient that does not fit in an int: 100000
    // * 100000 / 3 is about 3.3 billion. It can be a true result too, as for -2 * 1 / 3. The
    // product itself may exceed an int, as in 100000 * 100000 / 30000 = 333333, so it needs a
    // wider type.
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {12, 96, 72, 16},
        {10, 3, 2, 15},
        {5, 3, 2, 8},
        {-5, 3, 2, -8},
        {5, 3, -2, -8},
        {-5, -3, -2, -8},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {-2, 1, 3, -1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, 2, 1, -1},
        {1, 1, 0, -1},
        {INT_MIN, 1, 1, INT_MIN},
        {0, 5, 7, 0},
        {100000, 100000, 3, -1},
        {100000, 100000, 30000, 333333},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(GdiDeviceCaps, ScreenValuesFollowTheBackEndsScale)
{
    TestCanvas canvas(4, 4);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, BITSPIXEL), 32);
    int raster = GetDeviceCaps(canvas.dc, RASTERCAPS);
    EXPECT_TRUE((raster & RC_BITBLT) && (raster & RC_STRETCHBLT));
    EXPECT_TRUE(GetDeviceCaps(canvas.dc, CURVECAPS) & CC_PIE);
    EXPECT_TRUE(GetDeviceCaps(canvas.dc, POLYGONALCAPS) & PC_POLYGON);
    EXPECT_TRUE(GetDeviceCaps(canvas.dc, TEXTCAPS) & TC_CR_ANY);
    // The DC was made before this call and still reports the new values, so they are looked up
    // when asked for: 96 * 2.0 = 192 dpi.
    ASSERT_TRUE(nativeGdiSetScreen(2560, 1440, 2.0));
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSY), 192);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, HORZRES), 2560);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, VERTRES), 1440);
    EXPECT_FALSE(nativeGdiSetScreen(0, 1440, 1.0));
    // The setting outlives this test, so scale 1 is put back for tests that count on 96 dpi.
    ASSERT_TRUE(nativeGdiSetScreen(1920, 1080, 1.0));
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}

TEST(GdiSurfaces, PngWritingRoundTripsThroughCairosReader)
{
    TestCanvas canvas(23, 17);
    canvas.noise(5);
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/ax-gdi-png-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/picture.png";
    ASSERT_TRUE(nativeSurfaceWritePng(canvas.surface, path.c_str()));
    cairo_surface_t *read = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(read), 23);
    ASSERT_EQ(cairo_image_surface_get_height(read), 17);
    unsigned char *data = cairo_image_surface_get_data(read);
    int stride = cairo_image_surface_get_stride(read);
    for (int y = 0; y < 17; y++)
        for (int x = 0; x < 23; x++) {
            // Cairo's stride is in bytes, so it is added before the cast to 32-bit pixels. The top
            // byte is masked off because it carries no colour.
            uint32_t pixel = reinterpret_cast<uint32_t *>(data + y * stride)[x] & 0xFFFFFFu;
            COLORREF expected = GetPixel(canvas.dc, x, y);
            // Cairo keeps red in the high bits and a COLORREF keeps it in the low ones, so the
            // channels are taken apart and put together again.
            ASSERT_EQ(RGB(pixel >> 16, (pixel >> 8) & 0xFF, pixel & 0xFF), expected) << x << "," << y;
        }
    cairo_surface_destroy(read);
    EXPECT_FALSE(nativeSurfaceWritePng(canvas.surface, "/nonexistent-folder/x.png"));
    // The file goes first, since a folder that is not empty cannot be removed.
    remove(path.c_str());
    remove(folder);
}

TEST(GdiSurfaces, ResizingKeepsThePixelsThatFitAndWhitensTheRest)
{
    NativeSurface *surface = nativeSurfaceCreate(4, 4);
    HDC dc = nativeCreateSurfaceDC(surface, 0, 0, nullptr, 0);
    SetPixel(dc, 1, 1, RGB(10, 20, 30));
    SetPixel(dc, 3, 3, RGB(10, 20, 30));
    nativeReleaseSurfaceDC(dc);
    // One side shrinks and the other grows: (1, 1) is kept, (2, 5) is in a new row, and (3, 3)
    // falls outside the new width of 3.
    ASSERT_TRUE(nativeSurfaceResize(surface, 3, 6));
    dc = nativeCreateSurfaceDC(surface, 0, 0, nullptr, 0);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dc, 2, 5), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 3, 3), CLR_INVALID);
    nativeReleaseSurfaceDC(dc);
    EXPECT_FALSE(nativeSurfaceResize(surface, 0, 6));
    nativeSurfaceDestroy(surface);
}

// Paints every pixel of a surface, as a drawing that covered it would.
void paintWhole(NativeSurface *surface, uint32_t pixel)
{
    // This stride counts pixels, not bytes as Cairo's does, so it can index the uint32_t array
    // directly.
    int stride = 0;
    uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    for (int y = 0; y < nativeSurfaceHeight(surface); y++)
        for (int x = 0; x < nativeSurfaceWidth(surface); x++)
            pixels[static_cast<size_t>(y) * stride + x] = pixel;
}

// The first pixel inside the rectangle that is not `expected`, as "x,y",
// or "" when there is none.
std::string firstPixelNot(NativeSurface *surface, const RECT &area, uint32_t expected)
{
    // Scans row by row, with right and bottom exclusive as usual for a RECT, and ignores the top
    // byte. Returning a position makes a failed comparison name the first wrong pixel.
    int stride = 0;
    const uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++)
            if ((pixels[static_cast<size_t>(y) * stride + x] & 0xFFFFFFu) != expected)
                return std::to_string(x) + "," + std::to_string(y);
    return "";
}

constexpr uint32_t kWhitePixel = 0xFFFFFFu;

// Big surfaces (a window's bitmaps) reuse the pixels of freed ones.
TEST(GdiSurfaces, BigSurfacesStartWhiteWhateverWasPaintedBefore)
{
    struct Case {
        const char *name;
        int first_width, first_height;
        int next_width, next_height;
    };
    // The sizes vary how old pixels could line up with the new surface. For example, 700 x 300 =
    // 210000 pixels fit into the 240000 of 400 x 600, but with another row length, while 610 x 410
    // needs more than 600 x 400 had.
    const Case cases[] = {
        {"same size", 600, 400, 600, 400},
        {"a little smaller", 600, 400, 590, 390},
        {"longer rows, fewer of them", 400, 600, 700, 300},
        {"a little larger", 600, 400, 610, 410},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NativeSurface *first = nativeSurfaceCreate(c.first_width, c.first_height);
        ASSERT_NE(first, nullptr);
        paintWhole(first, 0x00123456u);
        // Must come before the next create, or there would be no freed pixels to take over.
        nativeSurfaceDestroy(first);
        NativeSurface *next = nativeSurfaceCreate(c.next_width, c.next_height);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(firstPixelNot(next, RECT{0, 0, c.next_width, c.next_height}, kWhitePixel), "");
        nativeSurfaceDestroy(next);
    }
}

TEST(GdiSurfaces, GrowingABigSurfaceWhitensTheNewAreaOverOldPixels)
{
    // This freed surface has the very size that the resize below asks for. Its colour differs from
    // that of the live surface, so a failure tells stale pixels from misplaced ones.
    NativeSurface *old = nativeSurfaceCreate(640, 480);
    ASSERT_NE(old, nullptr);
    paintWhole(old, 0x00123456u);
    nativeSurfaceDestroy(old);
    NativeSurface *surface = nativeSurfaceCreate(600, 400);
    ASSERT_NE(surface, nullptr);
    paintWhole(surface, 0x00654321u);
    ASSERT_TRUE(nativeSurfaceResize(surface, 640, 480));
    EXPECT_EQ(firstPixelNot(surface, RECT{0, 0, 600, 400}, 0x00654321u), "");
    // The strip on the right and the one below together make up the whole area added by the
    // resize.
    EXPECT_EQ(firstPixelNot(surface, RECT{600, 0, 640, 480}, kWhitePixel), "");
    EXPECT_EQ(firstPixelNot(surface, RECT{0, 400, 600, 480}, kWhitePixel), "");
    nativeSurfaceDestroy(surface);
}

TEST(GdiSurfaces, FreedPixelsKeptStayWithinTheKeepersBounds)
{
    std::vector<NativeSurface *> surfaces;
    // All are created before any is destroyed; otherwise each new surface could reuse the pixels
    // of the last one and the keeper would never fill up. Four more than the limit forces it to
    // turn some away.
    for (int i = 0; i < kKeptPixelsMaxBuffers + 4; i++) surfaces.push_back(nativeSurfaceCreate(300 + i, 300));
    for (NativeSurface *surface : surfaces) {
        ASSERT_NE(surface, nullptr);
        nativeSurfaceDestroy(surface);
    }
    EXPECT_EQ(keptPixelsCount(), kKeptPixelsMaxBuffers);
    EXPECT_LE(keptPixelsBytes(), kKeptPixelsMaxBytes);
}

} // namespace
