// The straight paths (copies pixel for pixel, rectangles of one colour,
// thin solid lines) give the pixels of the general mask path, for every
// clip shape and raster operation: each case is drawn twice on the same noise, once with
// the straight paths turned off, and the surfaces are compared whole.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "native/gdi.h"
#include "native/gdi/draw.h"
#include "native/gdi/surface.h"

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 36;

struct ClipShape {
    const char *name;
    int origin_x, origin_y;
    std::vector<RECT> rects;
};

const ClipShape kClips[] = {
    {"whole surface", 0, 0, {}},
    {"moved origin", 5, 3, {}},
    {"one rectangle", 0, 0, {{7, 4, 30, 25}}},
    {"disjoint rectangles", 2, 1, {{0, 0, 12, 10}, {20, 0, 48, 8}, {3, 14, 40, 20}, {30, 22, 46, 36}}},
    {"rectangle past the edge", -4, 0, {{40, 30, 60, 50}}},
};

// Fills the surface with pseudo-random pixels, their top bytes included.
void fillNoise(NativeSurface *surface, uint32_t seed)
{
    int stride = 0;
    uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    for (int y = 0; y < nativeSurfaceHeight(surface); y++)
        for (int x = 0; x < nativeSurfaceWidth(surface); x++) {
            seed = seed * 1664525u + 1013904223u;
            pixels[y * stride + x] = seed;
        }
}

std::vector<uint32_t> rawPixels(NativeSurface *surface)
{
    int stride = 0;
    const uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    std::vector<uint32_t> out;
    for (int y = 0; y < kHeight; y++)
        out.insert(out.end(), pixels + y * stride, pixels + y * stride + kWidth);
    return out;
}

// The pixels `draw` leaves on a noise surface through a DC with the clip.
std::vector<uint32_t> drawnPixels(const ClipShape &clip, bool fast, const std::function<void(HDC)> &draw)
{
    NativeSurface *surface = nativeSurfaceCreate(kWidth, kHeight);
    fillNoise(surface, 99);
    HDC dc = nativeCreateSurfaceDC(surface, clip.origin_x, clip.origin_y,
                                   clip.rects.empty() ? nullptr : clip.rects.data(),
                                   static_cast<int>(clip.rects.size()));
    gdiSetFastPaths(fast);
    draw(dc);
    gdiSetFastPaths(true);
    std::vector<uint32_t> pixels = rawPixels(surface);
    nativeReleaseSurfaceDC(dc);
    nativeSurfaceDestroy(surface);
    return pixels;
}

void expectSamePixels(const std::string &what, const std::function<void(HDC)> &draw)
{
    for (const ClipShape &clip : kClips) {
        std::vector<uint32_t> general = drawnPixels(clip, false, draw);
        std::vector<uint32_t> fast = drawnPixels(clip, true, draw);
        for (size_t i = 0; i < general.size(); i++)
            ASSERT_EQ(fast[i], general[i])
                << what << ", " << clip.name << ": pixel " << i % kWidth << "," << i / kWidth;
    }
}

// A memory bitmap of noise to copy from.
struct SourceImage {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 20, 16);
    HGDIOBJ original = SelectObject(dc, bitmap);
    SourceImage() { fillNoise(nativeDCSurface(dc, nullptr, nullptr), 7); }
    ~SourceImage()
    {
        SelectObject(dc, original);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST(GdiFastPath, CopiesGiveTheGeneralPathsPixels)
{
    SourceImage source;
    struct Copy {
        int x, y, width, height, source_x, source_y;
        DWORD rop;
    };
    const Copy copies[] = {
        {3, 2, 20, 16, 0, 0, SRCCOPY},   {-5, -3, 20, 16, 0, 0, SRCCOPY},  {30, 25, 20, 16, 0, 0, SRCCOPY},
        {4, 4, 30, 30, -6, -4, SRCCOPY}, {0, 0, 10, 10, 15, 12, SRCCOPY},  {2, 2, 20, 16, 0, 0, SRCINVERT},
        {2, 2, -20, 16, 0, 0, SRCCOPY},  {1, 1, 20, 16, 0, 0, NOTSRCCOPY},
    };
    for (const Copy &c : copies)
        expectSamePixels("copy at " + std::to_string(c.x) + "," + std::to_string(c.y), [&](HDC dc) {
            BitBlt(dc, c.x, c.y, c.width, c.height, source.dc, c.source_x, c.source_y, c.rop);
        });
    // Within one surface the source is read whole before the copy writes.
    expectSamePixels("copy onto itself", [](HDC dc) { BitBlt(dc, 4, 3, 30, 20, dc, 0, 0, SRCCOPY); });
}

TEST(GdiFastPath, RectanglesGiveTheGeneralPathsPixelsAndDashPhase)
{
    struct PenCase {
        const char *name;
        int style, width;
    };
    const PenCase pens[] = {{"null pen", PS_NULL, 0},
                            {"thin solid pen", PS_SOLID, 1},
                            {"inside-frame pen", PS_INSIDEFRAME, 1},
                            {"dotted pen", PS_DOT, 1},
                            {"wide pen", PS_SOLID, 3}};
    const RECT boxes[] = {{6, 5, 30, 20},  {30, 20, 6, 5},   {10, 10, 11, 30}, {10, 10, 40, 11},
                          {-8, -6, 20, 9}, {35, 25, 70, 60}, {60, 50, 90, 80}, {12, 12, 13, 13}};
    for (const PenCase &p : pens)
        for (int brush_kind = 0; brush_kind < 3; brush_kind++)
            for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; rop2++)
                for (const RECT &box : boxes) {
                    std::string what = std::string(p.name) + ", brush " + std::to_string(brush_kind) +
                                       ", rop " + std::to_string(rop2) + ", box " + std::to_string(box.left) +
                                       "," + std::to_string(box.top);
                    expectSamePixels(what, [&](HDC dc) {
                        HPEN pen = CreatePen(p.style, p.width, RGB(200, 30, 90));
                        HBRUSH brush = brush_kind == 0   ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                       : brush_kind == 1 ? CreateSolidBrush(RGB(20, 140, 220))
                                                         : CreateHatchBrush(HS_CROSS, RGB(0, 90, 0));
                        HGDIOBJ old_pen = SelectObject(dc, pen);
                        HGDIOBJ old_brush = SelectObject(dc, brush);
                        SetROP2(dc, rop2);
                        Rectangle(dc, box.left, box.top, box.right, box.bottom);
                        // A dotted line after it shows the dash phase the
                        // rectangle left.
                        HPEN dots = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
                        SelectObject(dc, dots);
                        SetROP2(dc, R2_COPYPEN);
                        MoveToEx(dc, 0, 33, nullptr);
                        LineTo(dc, 47, 33);
                        SelectObject(dc, old_pen);
                        SelectObject(dc, old_brush);
                        DeleteObject(pen);
                        DeleteObject(dots);
                        if (brush_kind != 0) DeleteObject(brush);
                    });
                }
}

// Pens with and without a straight path for their lines.
struct LinePen {
    const char *name;
    int style, width;
};
const LinePen kLinePens[] = {{"thin solid pen", PS_SOLID, 1},
                             {"cosmetic solid pen", PS_SOLID, 0},
                             {"inside-frame pen", PS_INSIDEFRAME, 1},
                             {"dotted pen", PS_DOT, 1},
                             {"wide pen", PS_SOLID, 3}};

// Draws with the pen and raster operation, then a dotted line that shows
// the dash phase the drawing left.
void drawWithPen(HDC dc, const LinePen &p, int rop2, const std::function<void(HDC)> &draw)
{
    HPEN pen = CreatePen(p.style, p.width, RGB(200, 30, 90));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    SetROP2(dc, rop2);
    draw(dc);
    HPEN dots = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    SelectObject(dc, dots);
    SetROP2(dc, R2_COPYPEN);
    LineTo(dc, 47, 34);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    DeleteObject(dots);
}

TEST(GdiFastPath, LinesOfEverySlopeGiveTheGeneralPathsPixelsAndDashPhase)
{
    // From inside, from beyond a corner and from beyond the far edges,
    // to ends at every slope: steep, shallow, diagonal, straight, none,
    // crossing or stopping at each edge of the surface and the clips.
    const POINT starts[] = {{21, 15}, {-5, -4}, {53, 40}, {47, 0}};
    const int offsets[] = {-50, -23, -9, -4, -1, 0, 1, 4, 9, 23, 50};
    for (const LinePen &p : kLinePens)
        for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; rop2++)
            for (const POINT &start : starts)
                expectSamePixels(std::string(p.name) + ", rop " + std::to_string(rop2) + ", lines from " +
                                     std::to_string(start.x) + "," + std::to_string(start.y),
                                 [&](HDC dc) {
                                     drawWithPen(dc, p, rop2, [&](HDC target) {
                                         for (int dx : offsets)
                                             for (int dy : offsets) {
                                                 MoveToEx(target, start.x, start.y, nullptr);
                                                 LineTo(target, start.x + dx, start.y + dy);
                                             }
                                     });
                                 });
}

TEST(GdiFastPath, PolylinesGiveTheGeneralPathsPixelsAndDashPhase)
{
    // Leaving and entering the surface at each edge, turning back over its
    // own pixels, standing still, and a single point.
    const std::vector<std::vector<POINT>> paths = {
        {{-6, 10}, {20, -5}, {53, 12}, {30, 40}, {10, 20}, {20, -5}, {20, 30}, {20, 30}, {-3, 33}},
        {{5, 5}, {40, 5}, {5, 5}, {5, 30}, {44, 31}, {6, 6}},
        {{-20, -20}, {-10, 50}, {70, 60}},
        {{12, 12}},
    };
    for (const LinePen &p : kLinePens)
        for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; rop2++)
            for (size_t i = 0; i < paths.size(); i++)
                expectSamePixels(std::string(p.name) + ", rop " + std::to_string(rop2) + ", polyline " +
                                     std::to_string(i),
                                 [&](HDC dc) {
                                     drawWithPen(dc, p, rop2, [&](HDC target) {
                                         Polyline(target, paths[i].data(), static_cast<int>(paths[i].size()));
                                         MoveToEx(target, 0, 34, nullptr);
                                     });
                                 });
}

// Two surfaces of the same noise behind the same clip: one drawn on the
// general path, one on the straight paths. Compared after every drawing,
// so that a difference names the drawing that made it; each drawing has a
// colour of its own, so that a pixel too many shows even where an earlier
// drawing has been.
struct PathPair {
    NativeSurface *general = nativeSurfaceCreate(kWidth, kHeight);
    NativeSurface *fast = nativeSurfaceCreate(kWidth, kHeight);
    HDC general_dc;
    HDC fast_dc;
    int pen_style;
    int pen_width;
    uint32_t drawings = 0;
    PathPair(const ClipShape &clip, int style, int width, int bk_mode) : pen_style(style), pen_width(width)
    {
        fillNoise(general, 5);
        fillNoise(fast, 5);
        const RECT *rects = clip.rects.empty() ? nullptr : clip.rects.data();
        int count = static_cast<int>(clip.rects.size());
        general_dc = nativeCreateSurfaceDC(general, clip.origin_x, clip.origin_y, rects, count);
        fast_dc = nativeCreateSurfaceDC(fast, clip.origin_x, clip.origin_y, rects, count);
        for (HDC dc : {general_dc, fast_dc}) {
            SetBkMode(dc, bk_mode);
            SetBkColor(dc, RGB(240, 250, 5));
        }
    }
    ~PathPair()
    {
        nativeReleaseSurfaceDC(general_dc);
        nativeReleaseSurfaceDC(fast_dc);
        nativeSurfaceDestroy(general);
        nativeSurfaceDestroy(fast);
    }
    PathPair(const PathPair &) = delete;
    PathPair &operator=(const PathPair &) = delete;

    // Draws with a thin pen of the next colour, which `what` also
    // receives.
    void draw(const std::function<void(HDC, COLORREF)> &what)
    {
        COLORREF color = (++drawings * 2654435761u) >> 8;
        HPEN pen = CreatePen(pen_style, pen_width, color);
        for (bool fast_paths : {false, true}) {
            HDC dc = fast_paths ? fast_dc : general_dc;
            gdiSetFastPaths(fast_paths);
            HGDIOBJ old = SelectObject(dc, pen);
            what(dc, color);
            SelectObject(dc, old);
        }
        gdiSetFastPaths(true);
        DeleteObject(pen);
    }
    // The first pixel where the surfaces differ, or "".
    std::string difference() const
    {
        int stride = 0;
        const uint32_t *a_rows = nativeSurfacePixels(general, &stride);
        const uint32_t *b_rows = nativeSurfacePixels(fast, &stride);
        if (memcmp(a_rows, b_rows, sizeof(uint32_t) * static_cast<size_t>(stride) * kHeight) == 0) return "";
        std::vector<uint32_t> a = rawPixels(general), b = rawPixels(fast);
        for (size_t i = 0; i < a.size(); i++)
            if (a[i] != b[i])
                return "pixel " + std::to_string(i % kWidth) + "," + std::to_string(i / kWidth) + ": " +
                       std::to_string(b[i]) + " instead of " + std::to_string(a[i]);
        return "";
    }
};

TEST(GdiFastPath, ThinLinesOfEveryDirectionAndLengthGiveTheGeneralPathsPixels)
{
    // Inside, on each edge and corner and beyond each: every line of
    // length 0 .. kReach in every direction from there, as LineTo (last
    // point out), as LineTo and the end pixel (the toolkit's line) and as a
    // polyline turning a right angle at its end, open and closed.
    constexpr int kReach = 8;
    const POINT starts[] = {{21, 15}, {0, 0},   {47, 35}, {0, 35}, {47, 0},  {-2, 17},
                            {49, 17}, {24, -3}, {24, 38}, {6, 29}, {-9, -9}, {55, 44}};
    struct ThinPen {
        int style, width, bk_mode;
    };
    const ThinPen pens[] = {{PS_SOLID, 0, OPAQUE},
                            {PS_SOLID, 1, OPAQUE},
                            {PS_DOT, 1, OPAQUE},
                            {PS_DASHDOT, 0, TRANSPARENT},
                            {PS_DASH, 1, TRANSPARENT}};
    for (const ThinPen &pen : pens)
        for (const ClipShape &clip : kClips) {
            PathPair pair(clip, pen.style, pen.width, pen.bk_mode);
            const int pen_width = pen.width;
            for (const POINT &start : starts)
                for (int dx = -kReach; dx <= kReach; dx++)
                    for (int dy = -kReach; dy <= kReach; dy++) {
                        const POINT end = {start.x + dx, start.y + dy};
                        const POINT path[] = {start, end, {end.x + dy, end.y - dx}};
                        // Led in by three pixels: a styled pen's pattern
                        // starts part way.
                        pair.draw([&](HDC dc, COLORREF) {
                            MoveToEx(dc, start.x - 3, start.y, nullptr);
                            LineTo(dc, start.x, start.y);
                            LineTo(dc, end.x, end.y);
                        });
                        std::string line = std::string(clip.name) + ", pen " + std::to_string(pen.style) +
                                           "/" + std::to_string(pen_width) + ", from " +
                                           std::to_string(start.x) + "," + std::to_string(start.y) + " by " +
                                           std::to_string(dx) + "," + std::to_string(dy);
                        ASSERT_EQ(pair.difference(), "") << "line " << line;
                        pair.draw([&](HDC dc, COLORREF color) {
                            MoveToEx(dc, end.x, end.y, nullptr);
                            LineTo(dc, start.x, start.y);
                            SetPixel(dc, start.x, start.y, color);
                        });
                        ASSERT_EQ(pair.difference(), "") << "line back with its end " << line;
                        pair.draw([&](HDC dc, COLORREF) { Polyline(dc, path, 3); });
                        ASSERT_EQ(pair.difference(), "") << "polyline " << line;
                        pair.draw([&](HDC dc, COLORREF) {
                            HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
                            Polygon(dc, path, 3);
                            SelectObject(dc, old);
                        });
                        ASSERT_EQ(pair.difference(), "") << "outline " << line;
                    }
        }
}

TEST(GdiFastPath, PolygonOutlinesGiveTheGeneralPathsPixelsAndDashPhase)
{
    // Without a fill: turning back over their own edges, leaving the
    // surface, wholly off it, and of two points.
    const std::vector<std::vector<POINT>> outlines = {
        {{-6, 10}, {20, -5}, {53, 12}, {30, 40}, {10, 20}, {20, -5}, {20, 30}, {20, 30}, {-3, 33}},
        {{5, 5}, {5, 30}, {6, 30}, {6, 2}, {7, 1}, {7, 30}, {6, 30}, {6, 2}, {5, 30}},
        {{-20, -20}, {-10, -50}, {-70, -60}},
        {{12, 12}, {30, 20}},
    };
    for (const LinePen &p : kLinePens)
        for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; rop2++)
            for (size_t i = 0; i < outlines.size(); i++)
                expectSamePixels(
                    std::string(p.name) + ", rop " + std::to_string(rop2) + ", outline " + std::to_string(i),
                    [&](HDC dc) {
                        drawWithPen(dc, p, rop2, [&](HDC target) {
                            HGDIOBJ old = SelectObject(target, GetStockObject(NULL_BRUSH));
                            Polygon(target, outlines[i].data(), static_cast<int>(outlines[i].size()));
                            SelectObject(target, old);
                            MoveToEx(target, 0, 34, nullptr);
                        });
                    });
}

TEST(GdiFastPath, FillRectGivesTheGeneralPathsPixels)
{
    const RECT boxes[] = {{6, 5, 30, 20}, {30, 20, 6, 5}, {-8, -6, 20, 9}, {35, 25, 70, 60}, {3, 3, 4, 4}};
    for (int brush_kind = 0; brush_kind < 2; brush_kind++)
        for (const RECT &box : boxes)
            expectSamePixels("fill, brush " + std::to_string(brush_kind), [&](HDC dc) {
                HBRUSH brush = brush_kind == 0 ? CreateSolidBrush(RGB(250, 200, 10))
                                               : CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
                SetROP2(dc, R2_XORPEN); // FillRect paints the brush as it is
                FillRect(dc, &box, brush);
                DeleteObject(brush);
            });
}

} // namespace
