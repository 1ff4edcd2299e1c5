/*
 * Times single GDI drawing calls: lines, a rectangle, an ellipse and text on a 1024x768 native
 * surface, and a stretched picture on a bitmap in a memory DC. Each benchmark makes its objects
 * and selects them before the timed loop, so only the drawing is measured. Afterwards it selects
 * the old object back before deleting its own, since GDI objects must not be deleted while a DC
 * holds them.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "native/gdi.h"
#include "native/gdi/surface.h"

namespace {

struct Surface {
    NativeSurface *surface = nativeSurfaceCreate(1024, 768);
    HDC dc = nativeCreateSurfaceDC(surface, 0, 0, nullptr, 0);
    ~Surface()
    {
        // The DC was made from the surface, so it goes first.
        nativeReleaseSurfaceDC(dc);
        nativeSurfaceDestroy(surface);
    }
};

void BM_ThinLines(benchmark::State &state)
{
    Surface s;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    HGDIOBJ old = SelectObject(s.dc, pen);
    for (auto _ : state) {
        // LineTo moves the current position to its end point, so without this reset the second
        // iteration would draw a line of no length.
        MoveToEx(s.dc, 0, 0, nullptr);
        LineTo(s.dc, 1023, 700);
    }
    SelectObject(s.dc, old);
    DeleteObject(pen);
}
BENCHMARK(BM_ThinLines);

void BM_XorRectangle(benchmark::State &state)
{
    Surface s;
    HBRUSH brush = CreateSolidBrush(RGB(0, 90, 200));
    HGDIOBJ old = SelectObject(s.dc, brush);
    SetROP2(s.dc, R2_XORPEN);
    for (auto _ : state) Rectangle(s.dc, 10, 10, 510, 410);
    SelectObject(s.dc, old);
    DeleteObject(brush);
}
BENCHMARK(BM_XorRectangle);

void BM_WideEllipse(benchmark::State &state)
{
    Surface s;
    HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(s.dc, pen);
    for (auto _ : state) Ellipse(s.dc, 20, 20, 620, 420);
    SelectObject(s.dc, old);
    DeleteObject(pen);
}
BENCHMARK(BM_WideEllipse);

void BM_TextOut(benchmark::State &state)
{
    Surface s;
    LOGFONTA font = {};
    // A negative height asks for the character height, not the cell height with its internal
    // leading.
    font.lfHeight = -14;
    strcpy(font.lfFaceName, "DejaVu Sans");
    HFONT handle = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(s.dc, handle);
    SetBkMode(s.dc, TRANSPARENT);
    for (auto _ : state) TextOutA(s.dc, 10, 10, "0:00:01.250 -6.0 dB", 19);
    SelectObject(s.dc, old);
    DeleteObject(handle);
}
BENCHMARK(BM_TextOut);

// A full-HD 24-bit picture stretched onto a full-HD bitmap (image display).
void BM_StretchDIBits1080p(benchmark::State &state)
{
    constexpr int kWidth = 1920, kHeight = 1080;
    BITMAPINFO info = {};
    BITMAPINFOHEADER &header = info.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Rows of a 24-bit DIB are padded to 4 bytes; 1920 * 3 = 5760 already divides by 4, so no
    // padding is added.
    std::vector<uint8_t> bits(static_cast<size_t>(kWidth) * 3 * kHeight, 0x5A);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The source rectangle is 960x540, a quarter of the picture, so each call scales by two both
    // ways.
    for (auto _ : state)
        StretchDIBits(dc, 0, 0, kWidth, kHeight, 0, 0, kWidth / 2, kHeight / 2, bits.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(BM_StretchDIBits1080p)->Unit(benchmark::kMillisecond);

} // namespace
