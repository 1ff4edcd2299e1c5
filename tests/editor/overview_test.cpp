// The overview strip of a window over a known file: the whole document's
// peaks at the columns where the file holds them, the view box at the
// pixels of the displayed range, the selection and the cursor line; a
// blank strip without peak data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/core/primitive.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/win/draw_win.h"

namespace {

using namespace editor_harness;

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xffffff;

// 16-bit mono: silence with a square burst of +-20000 over samples
// [kBurstStart, kBurstEnd).
constexpr int kRate = 8000;
constexpr int kSamples = 16000;
constexpr int kBurstStart = 4000;
constexpr int kBurstEnd = 8000;

std::string writeBurstWav(void)
{
    std::string path = scratchFolder() + "/burst.wav";
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    auto bytes = [file](uint32_t v, int n) {
        for (int i = 0; i < n; i++) fputc(static_cast<int>(v >> (8 * i) & 0xff), file);
    };
    fwrite("RIFF", 1, 4, file);
    bytes(36 + kSamples * 2, 4);
    fwrite("WAVEfmt ", 1, 8, file);
    bytes(16, 4), bytes(1, 2), bytes(1, 2), bytes(kRate, 4), bytes(kRate * 2, 4), bytes(2, 2), bytes(16, 2);
    fwrite("data", 1, 4, file);
    bytes(kSamples * 2, 4);
    for (int i = 0; i < kSamples; i++) {
        int16_t v = i >= kBurstStart && i < kBurstEnd ? (i % 2 ? 20000 : -20000) : 0;
        bytes(static_cast<uint16_t>(v), 2);
    }
    fclose(file);
    return path;
}

class OverviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startEditor({writeBurstWav()});
        std::vector<OvWindowRec *> open = windows();
        ASSERT_FALSE(open.empty());
        window = open.front();
        ASSERT_NE(window->wave, nullptr);
        ASSERT_EQ(window->wave->total_length, kSamples);
        ovCreateGraphics(window->config);
        // The peak data the strip is drawn from (the wave image's first
        // drawing reads them in the running editor).
        if (window->wave->peak_buf == nullptr) ovReadWholeThinWave(window->wave);
        ASSERT_TRUE(ovHasPeakFile(window->wave));
        ASSERT_NE(window->wave->peak_buf, nullptr);
        canvas = window->overview_canvas != nullptr ? window->overview_canvas
                                                    : menu_test::find(window->frame, "overviewCanvas");
        ASSERT_NE(canvas, nullptr);
        menu_test::enterMainLoop();
        ASSERT_EQ(window->overview_canvas, canvas) << "the first drawing remembers the canvas";
        ASSERT_GT(window->overview_width, 100);
        ASSERT_GT(window->overview_draw_height, 10);
    }
    void TearDown() override { stopEditor(); }

    COLORREF pixel(int x, int y) const { return GetPixel(axGetImageDCArch(canvas), x, y) & 0xffffff; }
    // Rows of the column holding the waveform's black.
    int blackExtent(int x) const
    {
        int top = -1, bottom = -1;
        for (int y = 0; y < window->overview_draw_height; y++)
            if (pixel(x, y) == kBlack) {
                if (top < 0) top = y;
                bottom = y;
            }
        return top < 0 ? 0 : bottom - top + 1;
    }
    // The column of a sample on the strip: linear over the whole file.
    double columnOf(double sample) const { return sample * window->overview_width / (kSamples - 1); }
    void save(const char *name) const
    {
        axRefreshCanvas(canvas);
        pump();
        std::string path = std::string(AX_BUILD_DIR) + "/overview_" + name + ".png";
        nativeTestSaveWindowPng(axGetWindowHandleWin(window->frame), path.c_str());
    }

    OvWindowRec *window = nullptr;
    AxComponent *canvas = nullptr;
};

TEST_F(OverviewTest, StripShowsTheWholeFilesPeaksWhereTheyAre)
{
    window->point = -1;
    window->sel_st = window->sel_ed = -1;
    window->offset = 0;
    window->length = kSamples;
    ovDrawOverview(window, 1);
    save("whole");
    int width = window->overview_width;
    int tall = window->overview_draw_height / 3;
    int start = static_cast<int>(std::lround(columnOf(kBurstStart)));
    int end = static_cast<int>(std::lround(columnOf(kBurstEnd - 1)));
    // Two columns of slack at each edge of the burst and of the strip (the
    // view box sits on the strip's edges).
    for (int x = 3; x < width - 3; x++) {
        if (std::abs(x - start) <= 2 || std::abs(x - end) <= 2) continue;
        bool in_burst = x > start && x < end;
        if (in_burst)
            EXPECT_GE(blackExtent(x), tall) << "column " << x;
        else
            EXPECT_LE(blackExtent(x), 2) << "column " << x;
    }
}

TEST_F(OverviewTest, ViewBoxSurroundsTheDisplayedRange)
{
    window->point = -1;
    window->sel_st = window->sel_ed = -1;
    struct Case {
        int64_t offset, length;
    } cases[] = {{4000, 4000}, {0, 2000}, {12000, 4000}};
    for (const Case &c : cases) {
        window->offset = c.offset;
        window->length = c.length;
        ovDrawOverview(window, 1);
        int mid = window->overview_draw_height / 2;
        int left = static_cast<int>(std::lround(columnOf(static_cast<double>(c.offset)))) + 1;
        int right = left + static_cast<int>(std::lround(columnOf(static_cast<double>(c.length - 1)))) - 2;
        // The box's two-pixel edges are neither background nor waveform.
        auto isBox = [&](int x) {
            for (int dx = -1; dx <= 1; dx++) {
                COLORREF p = pixel(x + dx, mid - 3);
                if (p != kWhite && p != kBlack) return true;
            }
            return false;
        };
        EXPECT_TRUE(isBox(left)) << c.offset;
        EXPECT_TRUE(isBox(std::min(right, window->overview_width - 2))) << c.offset;
        // Nothing of the box half-way between its edges.
        EXPECT_FALSE(isBox((left + right) / 2)) << c.offset;
    }
    save("box");
}

TEST_F(OverviewTest, CursorLineAndSelectionAppearAndXorRemovesThem)
{
    window->offset = 0;
    window->length = kSamples;
    window->point = 12000;
    window->sel_st = 13000;
    window->sel_ed = 15000;
    window->wave->sel_channel = -1;
    ovDrawOverview(window, 1);
    save("cursor");
    int x = static_cast<int>(std::lround(columnOf(12000))) + 1;
    int mid = window->overview_draw_height / 2;
    COLORREF line = pixel(x, mid - 3);
    EXPECT_NE(line, kWhite);
    EXPECT_EQ(line, pixel(x, 2)) << "the line runs the whole height";
    int sel = static_cast<int>(std::lround(columnOf(14000)));
    COLORREF filled = pixel(sel, mid - 3);
    EXPECT_NE(filled, kWhite) << "the selection is marked";
    EXPECT_EQ(pixel(static_cast<int>(std::lround(columnOf(11000))), mid - 3), kWhite);
    // Drawing cursor and selection again in XOR mode takes them away.
    ovUpdateOverview(window, 1, 0, 1, 0);
    EXPECT_EQ(pixel(x, mid - 3), kWhite);
    EXPECT_EQ(pixel(sel, mid - 3), kWhite);
}

TEST_F(OverviewTest, WithoutPeakDataTheStripIsBlank)
{
    int64_t peak_length = window->wave->peak_length;
    window->wave->peak_length = 0;
    window->point = 12000;
    ovDrawOverview(window, 1);
    window->wave->peak_length = peak_length;
    int non_background = 0;
    for (int y = 0; y < window->overview_draw_height; y++)
        for (int x = 0; x < window->overview_width; x++) non_background += pixel(x, y) != kWhite;
    EXPECT_EQ(non_background, 0);
}

// A file whose every column of the strip is inked from top to bottom: the
// time labels at the strip's bottom are still written over the waveform.
TEST(OverviewLabelsTest, TimeLabelsStayReadableOverAFullWaveform)
{
    // The harness's sawtooth spans the data range in every 64 samples; with
    // hundreds of samples a column, every column is inked top to bottom.
    startEditor({writeWav("loud.wav", kRate, 400000)});
    std::vector<OvWindowRec *> open = windows();
    ASSERT_FALSE(open.empty());
    OvWindowRec *window = open.front();
    ovCreateGraphics(window->config);
    if (window->wave->peak_buf == nullptr) ovReadWholeThinWave(window->wave);
    AxComponent *canvas = menu_test::find(window->frame, "overviewCanvas");
    ASSERT_NE(canvas, nullptr);
    menu_test::enterMainLoop();
    ASSERT_EQ(window->overview_canvas, canvas);
    window->config->draw_scale = 1;
    window->point = -1;
    window->sel_st = window->sel_ed = -1;
    ovDrawOverview(window, 1);
    const int bottom = window->overview_draw_height;
    HDC dc = axGetImageDCArch(canvas);
    // In the label rows, away from the view box drawn along the edges, the
    // labels' text and the background behind it break the waveform's ink.
    int text = 0, background = 0;
    for (int y = bottom - 28; y < bottom - 4; y++)
        for (int x = 70; x < window->overview_width - 10; x++) {
            COLORREF c = GetPixel(dc, x, y) & 0xffffff;
            background += c == kWhite ? 1 : 0;
            text += c != kBlack && c != kWhite ? 1 : 0;
        }
    EXPECT_GT(text, 30);
    EXPECT_GT(background, 100);
    // Above the labels the waveform's ink is untouched.
    EXPECT_EQ(GetPixel(dc, window->overview_width / 2, 4) & 0xffffff, kBlack);
    std::string path = std::string(AX_BUILD_DIR) + "/overview_labels.png";
    nativeTestSaveWindowPng(axGetWindowHandleWin(window->frame), path.c_str());
    stopEditor();
}

} // namespace
