// Labels over the wave canvas, read back pixel by pixel: region shading,
// point and region marker lines, arrows, texts and their stacking, the
// shift past vertical piano keys, regions running off the right edge, the
// active label's squares and free slots; and the labels on the window's own
// canvas after a refresh.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/coordinates.h"
#include "app/window/graphics.h"
#include "app/window/label_edit.h"
#include "app/window/labels_draw.h"
#include "app/window/selection.h"
#include "app/window/sense_level.h"
#include "app/window/window_rec.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/windows.h"
#include "toolkit/core/component.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/image.h"
#include "toolkit/win/draw_win.h"

namespace {

using editor_harness::startEditor;
using editor_harness::stopEditor;

constexpr int kRate = 8000;
constexpr int kSamples = 4 * kRate;
constexpr COLORREF kWhite = 0xffffff;
constexpr COLORREF kBlue = 0xff0000; // "label_fg" as 0xBBGGRR
// The region colours on a white background: shading, end marks, arrows.
constexpr COLORREF kRegionBG = 0xe7e7e7;
constexpr COLORREF kRegionEnd = 0xb7b7b7;
constexpr COLORREF kRegionArrow = 0x6f6f6f;

class LabelsDrawTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    AxComponent *image = nullptr;
    int width = 0, height = 0;

    void SetUp() override
    {
        // Two channels: the bands are the canvas's upper and lower halves.
        std::vector<int16_t> silence(static_cast<size_t>(kSamples) * 2, 0);
        ASSERT_TRUE(startEditor({editor_harness::writeWav16("labels.wav", kRate, 2, silence)}));
        menu_test::enterMainLoop();
        window = menu_test::openWindows().front();
        ASSERT_TRUE(edit_test::waitIdle(window));
        ovCreateGraphics(window->config);
        window->draw_label = 1;
        window->draw_vertical_keys = 0;
        window->offset = 0;
        window->length = kSamples;
        width = window->width;
        height = window->height;
        ASSERT_GT(height, 100);
        image = axCreateImage(window->frame, "labelsTestImage", width, height, nullptr);
        ASSERT_NE(image, nullptr);
        clear();
    }
    void TearDown() override
    {
        if (image != nullptr) axDestroyComponent(image, 0);
        stopEditor();
    }

    void clear()
    {
        HDC dc = axGetImageDCArch(image);
        HBRUSH white = CreateSolidBrush(kWhite);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    COLORREF pixel(int x, int y) { return GetPixel(axGetImageDCArch(image), x, y) & 0xffffff; }
    int count(int x, int y0, int y1, COLORREF colour)
    {
        int n = 0;
        for (int y = y0; y < y1; y++) n += pixel(x, y) == colour;
        return n;
    }
    // Every pixel of row y from x0 to x1 (exclusive) has the colour.
    bool row(int y, int x0, int x1, COLORREF colour)
    {
        for (int x = x0; x < x1; x++)
            if (pixel(x, y) != colour) return false;
        return true;
    }
    void setLabels(const std::vector<std::vector<double>> &labels, const std::vector<std::string> &texts = {})
    {
        if (window->wave->labels) ovClearLabel(window->wave->labels, OV_LABEL_KIND_ALL);
        window->active_label = -1;
        for (size_t i = 0; i < labels.size(); i++) {
            const std::vector<double> &l = labels[i]; // time, end, channel
            const char *text = i < texts.size() ? texts[i].c_str() : "";
            ASSERT_GE(ovAddChannelLabel(window->wave, static_cast<int>(l[2]), "", text, l[0], l[1]), 0);
        }
    }
    int xOf(double seconds) { return ovSecToDrawPos(window, seconds); }
    void extent(AxGraphics *graphics, const char *text, int *tw, int *th)
    {
        int x = 0, y = 0;
        ASSERT_EQ(axGetStringExtent(image, graphics, text, &x, &y, tw, th, nullptr), 1);
        ASSERT_GT(*tw, 4);
    }
    void draw()
    {
        clear();
        ovDrawRegionLabels(image, window);
        ovDrawLabels(image, window);
    }
};

TEST_F(LabelsDrawTest, ShadingMarkerLinesArrowsAndSquares)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    const int half = height / 2; // the second band's top (heights are even here)
    ASSERT_EQ(height % 2, 0);
    // 0: point on channel 1 with a text; 1: a free slot; 2: active point on
    // all channels; 3, 4: regions of channel 0, the second starting inside
    // the first.
    setLabels({{1.0, -1.0, 1}, {0.5, -1.0, -1}, {3.8, -1.0, -1}, {1.5, 2.5, 0}, {2.0, 3.5, 0}},
              {"p q", "gone", "", "", ""});
    ovRemoveLabel(window->wave->labels, 1);
    window->active_label = 2;
    draw();

    // Shading: the regions' spans over the whole height, nothing outside.
    const int r0 = xOf(1.5), r1 = xOf(3.5);
    for (int y : {0, half, height - 1}) {
        EXPECT_EQ(pixel(r0 - 1, y), kWhite) << y;
        EXPECT_EQ(pixel(r1 + 1, y), kWhite) << y;
    }
    EXPECT_EQ(pixel(r0 + 3, 1), kRegionBG);
    EXPECT_EQ(pixel(r1 - 3, height - 2), kRegionBG);

    // The point of channel 1: solid over its band, dashed above it, and
    // its text underlined below the band's top.
    const int p = xOf(1.0);
    EXPECT_EQ(count(p, half, height, kBlue), height - half);
    const int dashes = count(p, 0, half, kBlue);
    EXPECT_GT(dashes, half / 3);
    EXPECT_LT(dashes, half - 5) << "dashed";
    int tw = 0, th = 0;
    extent(rec->label, "p q", &tw, &th);
    EXPECT_TRUE(row(half + th + 10, p, p + tw, kBlue));
    EXPECT_EQ(pixel(p - 2, half + 2), kWhite) << "not active: no squares";

    // The free slot draws nothing.
    EXPECT_EQ(count(xOf(0.5), 0, height, kBlue), 0);

    // The active point over all channels: a full line and its two squares.
    const int a = xOf(3.8);
    EXPECT_EQ(count(a, 0, height, kBlue), height);
    for (int dx = -3; dx < 3; dx++) {
        EXPECT_EQ(pixel(a + dx, 2), kBlue) << dx;
        EXPECT_EQ(pixel(a + dx, height - 3), kBlue) << dx;
    }

    // The first region: start mark in the arrow colour, end mark in the
    // end colour (dashed into the other band), arrow 23 px above the band's
    // bottom with its head at the end.
    const int s = xOf(1.5), e = xOf(2.5), y = half - 23;
    EXPECT_EQ(pixel(s, 5), kRegionArrow);
    EXPECT_EQ(pixel(e, 5), kRegionEnd);
    const int end_dashes = count(e, half, height, kRegionEnd);
    EXPECT_GT(end_dashes, 5);
    EXPECT_LT(end_dashes, height - half - 5);
    EXPECT_EQ(pixel((s + e) / 2 - 20, y), kRegionArrow);
    EXPECT_EQ(pixel(e - 6, y - 2), kRegionArrow);
    EXPECT_EQ(pixel(e - 6, y + 2), kRegionArrow);
    // The second region starts inside the first: its arrow is 8 px higher.
    const int e2 = xOf(3.5);
    EXPECT_EQ(pixel((e + e2) / 2, half - 31), kRegionArrow);
    EXPECT_NE(pixel((e + e2) / 2, half - 23), kRegionArrow);
    EXPECT_EQ(pixel(e2 - 6, half - 33), kRegionArrow);

    // Afterwards the region graphics is back in the shading colour.
    EXPECT_EQ(static_cast<COLORREF>(axGetForegroundPixel(rec->region)) & 0xffffff, kRegionBG);

    // Labels hidden: nothing at all.
    window->draw_label = 0;
    draw();
    EXPECT_EQ(count(a, 0, height, kWhite), height);
    EXPECT_EQ(pixel(r0 + 3, 1), kWhite);
}

TEST_F(LabelsDrawTest, OverlappingTextsStackAndWrapInTheirBand)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    const char *text = "a b c d e f g";
    int tw = 0, th = 0;
    extent(rec->label, text, &tw, &th);
    const int top = height / 2, bottom = top + height / 2;
    // Enough points of channel 1, 2 px apart, to fill the band once and
    // wrap; then one on channel 0, which starts its own band's first line.
    std::vector<int> rows;
    for (int y = top + th + 10; rows.size() < 12; y += th + 5) {
        if (y > bottom) y = top + th + 10;
        rows.push_back(y);
    }
    std::vector<std::vector<double>> labels;
    std::vector<std::string> texts;
    for (size_t i = 0; i < rows.size(); i++) {
        labels.push_back(
            {0.5 + 2.0 * static_cast<double>(i) * kSamples / kRate / ovGetWaveformWidth(window, 1), -1.0, 1});
        texts.emplace_back(text);
    }
    labels.push_back({0.5, -1.0, 0});
    texts.emplace_back(text);
    setLabels(labels, texts);
    draw();
    for (size_t i = 0; i < rows.size(); i++) {
        const int x = xOf(labels[i][0]);
        EXPECT_TRUE(row(rows[i], x, x + tw, kBlue)) << "text " << i << " at row " << rows[i];
    }
    int wrapped = 0;
    for (size_t i = 1; i < rows.size(); i++) wrapped += rows[i] == rows.front();
    EXPECT_GT(wrapped, 0);
    const int x0 = xOf(0.5);
    EXPECT_TRUE(row(th + 10, x0, x0 + tw, kBlue)) << "channel 0 starts at its first line";
}

TEST_F(LabelsDrawTest, KeysAtTheLeftShiftEverythingAndARegionRunsOffTheRightEdge)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    window->draw_vertical_keys = 1;
    window->keys_width = 40.4;
    window->config->vertical_piano_keys_right = 0;
    const int keys = 40;
    const int waveform = static_cast<int>(ovGetWaveformWidth(window, 1));
    // A point over all channels, a region off the right edge of the view
    // (the first second shown), a region inside it.
    window->length = kRate;
    setLabels({{0.25, -1.0, -1}, {0.75, 3.0, -1}, {0.4, 0.6, -1}}, {"keys", "", ""});
    draw();

    const int p = keys + xOf(0.25);
    EXPECT_EQ(count(p, 0, height, kBlue), height);
    EXPECT_EQ(count(p - keys, 0, height, kBlue), 0);
    int tw = 0, th = 0;
    extent(rec->label, "keys", &tw, &th);
    EXPECT_TRUE(row(th + 10, p, p + tw, kBlue));
    EXPECT_EQ(pixel(keys + xOf(0.4) + 2, 1), kRegionBG) << "shading shifted too";
    EXPECT_EQ(pixel(xOf(0.4) + 2, 1), kWhite);

    // Off the right edge: the start mark and a plain line to the edge at
    // the arrow's height; no end mark, no head.
    const int s = keys + xOf(0.75), y = height - 23;
    EXPECT_EQ(pixel(s, 5), kRegionArrow);
    EXPECT_TRUE(row(y, s, keys + waveform, kRegionArrow));
    EXPECT_EQ(pixel(keys + waveform - 6, y - 2), kRegionBG);
    EXPECT_EQ(pixel(keys + waveform - 6, y + 2), kRegionBG);
    EXPECT_EQ(count(keys + waveform - 1, 0, y - 1, kRegionEnd), 0);
}

// The window's own refresh draws the labels over the copy of the wave
// image, and leaves them off when labels are hidden; clearing the active
// label takes its squares away, clearing the selection greys what needs
// one.
TEST_F(LabelsDrawTest, RefreshDrawsTheLabelsOnTheCanvas)
{
    ASSERT_NE(window->canvas, nullptr);
    setLabels({{1.0, -1.0, -1}, {2.0, 3.0, -1}});
    window->active_label = 0;
    ovUpdateLabels(window);
    EXPECT_EQ(window->active_label, 0);
    HDC dc = axGetImageDCArch(window->canvas);
    ASSERT_NE(dc, nullptr);
    const int p = xOf(1.0), s = xOf(2.0);
    EXPECT_EQ(GetPixel(dc, p, 3) & 0xffffff, kBlue);
    EXPECT_EQ(GetPixel(dc, p - 2, 3) & 0xffffff, kBlue) << "the active label's square";
    EXPECT_EQ(GetPixel(dc, s + 3, 3) & 0xffffff, kRegionBG);

    ovClearActiveLabel(window);
    EXPECT_EQ(window->active_label, -1);
    EXPECT_EQ(GetPixel(dc, p, 3) & 0xffffff, kBlue);
    EXPECT_NE(GetPixel(dc, p - 2, 3) & 0xffffff, kBlue);

    AxComponent *crop = menu_test::find(window->frame, "cropWave");
    ASSERT_NE(crop, nullptr);
    ovSelectRegion(window, -1, 100, 2000);
    ovSetSelectionSenseLevel(window, 1);
    EXPECT_TRUE(axIsSensitive(crop));
    ovClearSelection(window);
    EXPECT_EQ(window->sel_st, -1);
    EXPECT_EQ(window->sel_ed, -1);
    EXPECT_EQ(window->sel_st_d, -1);
    EXPECT_EQ(window->sel_ed_d, -1);
    EXPECT_FALSE(axIsSensitive(crop));

    window->draw_label = 0;
    ovRefreshWindow(window);
    EXPECT_NE(GetPixel(dc, p, 3) & 0xffffff, kBlue);
    EXPECT_NE(GetPixel(dc, s + 3, 3) & 0xffffff, kRegionBG);
}

} // namespace
