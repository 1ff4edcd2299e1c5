// Texts drawn upright again come from the ink kept from their first
// rendering: each case is drawn on noise with the straight paths turned
// off (laid out and rendered afresh) and on (rendered once, then drawn
// from the kept ink), through clips that cut the texts, and the surfaces
// are compared whole.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "native/gdi.h"
#include "native/gdi/draw.h"
#include "native/gdi/surface.h"
#include "tests/native/gdi_test_support.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 48;

struct ClipShape {
    const char *name;
    int origin_x, origin_y;
    std::vector<RECT> rects;
};

const ClipShape kClips[] = {
    {"whole surface", 0, 0, {}},
    {"moved origin", 7, -3, {}},
    {"rectangles through the texts", 2, 1, {{0, 0, 37, 48}, {41, 10, 90, 27}, {95, 20, 120, 30}}},
};

struct TextCase {
    const char *what;
    const char *face;
    int height;
    bool underline;
    const char *text;
    UINT align;
    int mode;
};

const TextCase kTexts[] = {
    {"latin", "DejaVu Sans", -12, false, "label1234 data5", TA_LEFT | TA_TOP, TRANSPARENT},
    {"centred on the baseline", "DejaVu Sans", -15, false, "Wg|jy_", TA_CENTER | TA_BASELINE, TRANSPARENT},
    {"right at the bottom", "DejaVu Sans", 18, false, "end 9", TA_RIGHT | TA_BOTTOM, TRANSPARENT},
    {"underlined", "DejaVu Sans", -13, true, "under", TA_LEFT | TA_TOP, TRANSPARENT},
    {"opaque", "DejaVu Sans", -11, false, "box me", TA_LEFT | TA_TOP, OPAQUE},
    {"japanese", "IPAGothic", -14, false, "\xe3\x83\xa9\xe3\x83\x99\xe3\x83\xab\xe4\xb8\x80",
     TA_LEFT | TA_TOP, TRANSPARENT},
    {"combining marks", "DejaVu Sans", -14, false, "e\xcc\x81 a\xcc\x8a", TA_LEFT | TA_TOP, TRANSPARENT},
    {"empty", "DejaVu Sans", -12, false, "", TA_LEFT | TA_TOP, OPAQUE},
};

// Reference points inside, across the edges and outside the surface.
const POINT kPlaces[] = {{3, 4}, {-20, 10}, {90, 30}, {50, -8}, {60, 40}, {118, 2}, {-300, 5}};

void fillNoise(NativeSurface *surface, uint32_t seed)
{
    int stride = 0;
    uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    for (int y = 0; y < nativeSurfaceHeight(surface); y++)
        for (int x = 0; x < nativeSurfaceWidth(surface); x++) {
            seed = seed * 1664525u + 1013904223u;
            pixels[y * stride + x] = seed & 0xFFFFFFu;
        }
}

// The surface after the case is drawn at each place, twice over (the
// second time from the kept ink when the straight paths are on).
std::vector<uint32_t> drawnPixels(const ClipShape &clip, const TextCase &text, bool fast)
{
    NativeSurface *surface = nativeSurfaceCreate(kWidth, kHeight);
    fillNoise(surface, 31);
    HDC dc = nativeCreateSurfaceDC(surface, clip.origin_x, clip.origin_y,
                                   clip.rects.empty() ? nullptr : clip.rects.data(),
                                   static_cast<int>(clip.rects.size()));
    LOGFONTA logfont = {};
    logfont.lfHeight = text.height;
    logfont.lfWeight = FW_NORMAL;
    logfont.lfUnderline = text.underline ? 1 : 0;
    logfont.lfCharSet = DEFAULT_CHARSET;
    strncpy(logfont.lfFaceName, text.face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&logfont);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextAlign(dc, text.align);
    SetBkMode(dc, text.mode);
    SetBkColor(dc, RGB(10, 200, 30));
    gdiSetFastPaths(fast);
    for (int round = 0; round < 2; round++) {
        SetTextColor(dc, round == 0 ? RGB(0, 0, 255) : RGB(250, 120, 0));
        for (const POINT &place : kPlaces)
            TextOutA(dc, place.x + round, place.y, text.text, static_cast<int>(strlen(text.text)));
    }
    gdiSetFastPaths(true);
    int stride = 0;
    const uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    std::vector<uint32_t> out;
    for (int y = 0; y < kHeight; y++)
        out.insert(out.end(), pixels + y * stride, pixels + y * stride + kWidth);
    SelectObject(dc, old);
    DeleteObject(font);
    nativeReleaseSurfaceDC(dc);
    nativeSurfaceDestroy(surface);
    return out;
}

class GdiTextInk : public PrivateFontHome {};

TEST_F(GdiTextInk, KeptInkGivesTheFreshRenderingsPixels)
{
    for (const TextCase &text : kTexts)
        for (const ClipShape &clip : kClips) {
            const std::vector<uint32_t> fresh = drawnPixels(clip, text, false);
            const std::vector<uint32_t> kept = drawnPixels(clip, text, true);
            size_t differing = 0, first = 0;
            for (size_t i = 0; i < fresh.size(); i++)
                if (fresh[i] != kept[i] && differing++ == 0) first = i;
            EXPECT_EQ(differing, 0u) << text.what << ", " << clip.name << ": first at " << first % kWidth
                                     << "," << first / kWidth;
        }
}

// One text in one font, drawn plain (a line of a list) and underlined (a
// label on the canvas): each drawing from the ink kept for its own kind,
// whichever came first.
TEST_F(GdiTextInk, APlainAndAnUnderlinedTextOfOneFontKeepInksOfTheirOwn)
{
    const TextCase plain = {"plain",        "DejaVu Sans",    -13,        false,
                            "same text gy", TA_LEFT | TA_TOP, TRANSPARENT};
    TextCase underlined = plain;
    underlined.what = "underlined";
    underlined.underline = true;
    const TextCase *const orders[][2] = {{&plain, &underlined}, {&underlined, &plain}};
    for (const auto &order : orders) {
        gdiSetTextLanguage("en"); // a new context serial: no ink kept from before
        gdiSetTextLanguage(nullptr);
        const std::vector<uint32_t> first = drawnPixels(kClips[0], *order[0], true);
        const std::vector<uint32_t> second = drawnPixels(kClips[0], *order[1], true);
        EXPECT_EQ(first, drawnPixels(kClips[0], *order[0], false)) << order[0]->what << " first";
        EXPECT_EQ(second, drawnPixels(kClips[0], *order[1], false))
            << order[1]->what << " after " << order[0]->what;
        EXPECT_NE(first, second);
    }
}

TEST_F(GdiTextInk, TheTextIsDrawnAtAll)
{
    // A comparison of two blank surfaces would pass as well.
    const std::vector<uint32_t> drawn = drawnPixels(kClips[0], kTexts[0], true);
    NativeSurface *surface = nativeSurfaceCreate(kWidth, kHeight);
    fillNoise(surface, 31);
    int stride = 0;
    const uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    size_t changed = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) changed += pixels[y * stride + x] != drawn[y * kWidth + x] ? 1 : 0;
    nativeSurfaceDestroy(surface);
    EXPECT_GT(changed, 100u);
}

} // namespace
