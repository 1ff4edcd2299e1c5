#pragma once
// A small drawing surface for the GDI tests, with pixel helpers, and the
// fixture of the text tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "native/gdi.h"
#include "native/gdi/surface.h"

struct TestCanvas {
    NativeSurface *surface = nullptr;
    HDC dc = nullptr;

    TestCanvas(int width, int height, COLORREF background = RGB(255, 255, 255))
    {
        surface = nativeSurfaceCreate(width, height);
        dc = nativeCreateSurfaceDC(surface, 0, 0, nullptr, 0);
        fill(background);
    }
    ~TestCanvas()
    {
        nativeReleaseSurfaceDC(dc);
        nativeSurfaceDestroy(surface);
    }
    TestCanvas(const TestCanvas &) = delete;
    TestCanvas &operator=(const TestCanvas &) = delete;

    int width() const { return nativeSurfaceWidth(surface); }
    int height() const { return nativeSurfaceHeight(surface); }

    void fill(COLORREF color)
    {
        for (int y = 0; y < height(); y++)
            for (int x = 0; x < width(); x++) SetPixel(dc, x, y, color);
    }

    // Pseudo-random pixels, the same for the same seed.
    void noise(uint32_t seed)
    {
        for (int y = 0; y < height(); y++)
            for (int x = 0; x < width(); x++) {
                seed = seed * 1664525u + 1013904223u;
                SetPixel(dc, x, y, (seed >> 8) & 0xFFFFFFu);
            }
    }

    std::vector<COLORREF> pixels() const
    {
        std::vector<COLORREF> result;
        for (int y = 0; y < height(); y++)
            for (int x = 0; x < width(); x++) result.push_back(GetPixel(dc, x, y));
        return result;
    }

    // Coordinates of every pixel whose colour is not `background`.
    std::set<std::pair<int, int>> painted(COLORREF background = RGB(255, 255, 255)) const
    {
        std::set<std::pair<int, int>> result;
        for (int y = 0; y < height(); y++)
            for (int x = 0; x < width(); x++)
                if (GetPixel(dc, x, y) != background) result.insert({x, y});
        return result;
    }

    // Rows of '#' (not background) and '.', for readable failures.
    std::string picture(int left, int top, int right, int bottom,
                        COLORREF background = RGB(255, 255, 255)) const
    {
        std::string text;
        for (int y = top; y < bottom; y++) {
            for (int x = left; x < right; x++) text += GetPixel(dc, x, y) == background ? '.' : '#';
            text += '\n';
        }
        return text;
    }
};

// Selects a pen and brush for the life of the object and deletes them.
struct PenAndBrush {
    HDC dc;
    HGDIOBJ pen;
    HGDIOBJ brush;
    HGDIOBJ old_pen;
    HGDIOBJ old_brush;

    PenAndBrush(HDC dc_, HGDIOBJ pen_, HGDIOBJ brush_)
        : dc(dc_), pen(pen_), brush(brush_), old_pen(SelectObject(dc_, pen_)),
          old_brush(SelectObject(dc_, brush_))
    {
    }
    ~PenAndBrush()
    {
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
};

// Text tests: fontconfig keeps caches under the home folder, so each suite
// gets a private one of its own.
class PrivateFontHome : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char home[] = "/tmp/ax-gdi-text-XXXXXX";
        if (mkdtemp(home) != nullptr) {
            setenv("HOME", home, 1);
            setenv("XDG_CACHE_HOME", home, 1);
            setenv("XDG_CONFIG_HOME", home, 1);
            private_home = home;
        }
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        if (!private_home.empty()) std::filesystem::remove_all(private_home, ignored);
        private_home.clear();
    }
    inline static std::string private_home;
};
