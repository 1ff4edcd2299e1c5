// Labels over the wave canvas, read back pixel by pixel: region shading,
// point and region marker lines, arrows, texts and their stacking, the
// shift past vertical piano keys, regions running off the right edge, the
// active label's squares and free slots; and the labels on the window's own
// canvas after a refresh. A view of many labels draws only those that reach
// it, measures each text once, draws the same pixels as a store of only
// those labels, thins labels denser than its pixels, and brings a few
// columns up to date as a whole refresh would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/info_lines.h"
#include "app/window/drawing/labels_draw.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/sub_area.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/gdi/draw.h"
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
// The rows between two lines of texts stacked in a band.
constexpr int kTextLineGapForTest = 5;

class LabelsDrawTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    AxComponent *image = nullptr;
    int width = 0, height = 0;

    void SetUp() override
    {
        // Two channels: the bands are the canvas's upper and lower halves.
        std::vector<int16_t> silence(static_cast<size_t>(kSamples) * 2, 0);
        // High enough for a few lines of text in each band beside the rows
        // of the values and of the lines at the bottom.
        window = edit_test::startForLabelDrawing(
            {"-height", "400", editor_harness::writeWav16("labels.wav", kRate, 2, silence)}, kSamples);
        ASSERT_NE(window, nullptr);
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
    // The first row of the last text measured, from the line y it is
    // drawn at (its underline).
    int text_top = 0;
    // The line y of a text th high (the last measured) placed at y, or
    // below the rows where the channels' values and the lines at the
    // bottom are written when it would reach into one: its glyphs from
    // text_top to the descent, and the underline.
    int clearOfValueRows(int y, int th)
    {
        OvScaleTextBoxes rows;
        for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next)
            if (ovIsSubAreaVisible(area)) {
                ovGetValueLineRows(window, area, &rows);
                ovGetInfoLineRows(window, area, &rows);
            }
        std::sort(rows.begin(), rows.end(),
                  [](const OvScaleTextBox &a, const OvScaleTextBox &b) { return a.top < b.top; });
        const int bottom = std::max(text_top + th, 1);
        for (const OvScaleTextBox &box : rows)
            if (y + text_top < box.bottom && y + bottom > box.top) y = box.bottom - text_top;
        return y;
    }
    void extent(AxGraphics *graphics, const char *text, int *tw, int *th)
    {
        int x = 0, y = 0;
        ASSERT_EQ(axGetStringExtent(image, graphics, text, &x, &y, tw, th, nullptr), 1);
        ASSERT_GT(*tw, 4);
        text_top = y;
    }
    void draw()
    {
        clear();
        ovDrawRegionLabels(image, window);
        ovDrawLabels(image, window);
    }
    // The labels of a view of a quarter second, as stores of many labels
    // would hold them: far left and far right of the view (each half a
    // second clear of it, farther than any text reaches), a region that
    // starts far left and ends inside, and in the view points of both
    // channels and of all channels whose texts stack, and two regions the
    // second of which starts inside the first. The active label is one of
    // the view's. Each label: time, end, channel, text.
    struct Many {
        std::vector<std::vector<double>> labels;
        std::vector<std::string> texts;
        int active = -1;
    };
    static constexpr double kViewStart = 2.0, kViewLength = 0.25;
    void showView()
    {
        window->offset = static_cast<int64_t>(kViewStart * kRate);
        window->length = static_cast<int64_t>(kViewLength * kRate);
    }
    static Many manyLabels(bool with_far_labels)
    {
        Many many;
        auto add = [&](double time, double end, int channel, const std::string &text) {
            many.labels.push_back({time, end, static_cast<double>(channel)});
            many.texts.push_back(text);
        };
        if (with_far_labels)
            for (int i = 0; i < 5000; i++) add(1.5 * i / 5000.0, -1.0, i % 3 - 1, "far " + std::to_string(i));
        add(1.6, 2.1, 0, "long region");
        for (int i = 0; i < 40; i++) {
            if (i == 17) many.active = static_cast<int>(many.labels.size());
            add(kViewStart + 0.005 * i, -1.0, i % 3 - 1, "view label " + std::to_string(i));
        }
        add(2.05, 2.15, 1, "r1");
        add(2.1, 2.2, 1, "r2");
        if (with_far_labels)
            for (int i = 0; i < 5000; i++)
                add(2.75 + 1.2 * i / 5000.0, i % 7 == 0 ? 3.99 : -1.0, i % 3 - 1,
                    "right " + std::to_string(i));
        return many;
    }
    // The store of those labels, sorted as an update sorts it.
    void setSorted(const Many &many)
    {
        setLabels(many.labels, many.texts);
        window->active_label = many.active;
        ovSortLabel(window->wave->labels, &window->active_label);
    }
    std::vector<COLORREF> pixels()
    {
        std::vector<COLORREF> all;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) all.push_back(pixel(x, y));
        return all;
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
    EXPECT_TRUE(row(clearOfValueRows(half + th + 10, th), p, p + tw, kBlue));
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

TEST_F(LabelsDrawTest, OverlappingTextsStackInTheirBandAndThoseWithoutALineAreLeftOut)
{
    // Without the scales' numbers, which take some lines' columns.
    window->config->draw_scale = 0;
    ovDrawWave(window);
    OvGraphicsRec *rec = ovGetGraphicsRec();
    const char *text = "a b c d e f g";
    int tw = 0, th = 0;
    extent(rec->label, text, &tw, &th);
    const int top = height / 2, bottom = top + height / 2;
    // The lines of channel 1's band, top to bottom.
    std::vector<int> rows;
    for (int y = clearOfValueRows(top + th + 10, th); y <= bottom; y = clearOfValueRows(y + th + 5, th))
        rows.push_back(y);
    ASSERT_GE(rows.size(), 3u) << "a band of three lines at least";
    // More points of channel 1, 2 px apart, than the band has lines; then
    // one on channel 0, which starts its own band's first line.
    const size_t points = rows.size() + 4;
    std::vector<std::vector<double>> labels;
    std::vector<std::string> texts;
    for (size_t i = 0; i < points; i++) {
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
    // The texts after them would cover those: only their markers are
    // drawn, so the columns right of the last text drawn stay white.
    const int last_drawn = xOf(labels[rows.size() - 1][0]) + tw;
    int ink = 0;
    for (int x = last_drawn + 3; x <= xOf(labels[points - 1][0]) + tw; x++)
        ink += count(x, top, bottom, kBlue);
    EXPECT_EQ(ink, 0);
    const int x0 = xOf(0.5);
    EXPECT_TRUE(row(clearOfValueRows(th + 10, th), x0, x0 + tw, kBlue))
        << "channel 0 starts at its first line";
}

// The rows where the channels' values are written when the cursor comes
// hold no label text, in either language: the first line of each band and
// the stacked ones step over them.
TEST_F(LabelsDrawTest, TextsKeepClearOfTheRowsOfTheChannelsValues)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    OvScaleTextBoxes rows;
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next)
        if (ovIsSubAreaVisible(area)) ovGetValueLineRows(window, area, &rows);
    ASSERT_EQ(rows.size(), 2u);
    for (const char *language : {static_cast<const char *>(nullptr), "ja"}) {
        SCOPED_TRACE(language ? language : "default");
        gdiSetTextLanguage(language);
        const std::string text = "終わり end_gyp";
        int tw = 0, th = 0;
        extent(rec->label, text.c_str(), &tw, &th);
        // Stacks of texts in both channels' bands and across both.
        std::vector<std::vector<double>> labels;
        std::vector<std::string> texts;
        for (int channel = -1; channel <= 1; channel++)
            for (int i = 0; i < 8; i++) {
                labels.push_back({0.3 + 1.1 * (channel + 1) + 0.002 * i, -1.0, static_cast<double>(channel)});
                texts.push_back(text);
            }
        setLabels(labels, texts);
        draw();
        // The marker lines cross every row; the texts' columns between
        // them must not.
        std::vector<bool> marker(static_cast<size_t>(width) + 2, false);
        for (const std::vector<double> &label : labels)
            for (int x = xOf(label[0]) - 1; x <= xOf(label[0]) + 1; x++)
                if (x >= 0 && x <= width) marker[static_cast<size_t>(x)] = true;
        int covered = 0, ink = 0;
        for (const std::vector<double> &label : labels)
            for (int x = xOf(label[0]); x < xOf(label[0]) + tw && x < width; x++) {
                if (marker[static_cast<size_t>(x)]) continue;
                for (const OvScaleTextBox &box : rows)
                    for (int y = box.top; y < box.bottom; y++) covered += pixel(x, y) == kBlue;
                for (int y = 0; y < height; y++) ink += pixel(x, y) == kBlue;
            }
        EXPECT_EQ(covered, 0);
        EXPECT_GT(ink, 0);
    }
    gdiSetTextLanguage(nullptr);
}

// The cell of every text drawn (from its font's extents, as axDrawString
// writes it one row above its underline) and its underline lie off the
// rows of the channels' values and of the lines at the bottom, also where
// a text's natural line ends on a row's first pixel row: the canvas's
// height is swept a pixel at a time, which moves the lower rows against
// the lines of the texts through every offset.
TEST_F(LabelsDrawTest, TextsStayOffTheValueAndLowerRowsToTheirFirstPixelRow)
{
    // Without the scales' numbers, which would take some lines.
    window->config->draw_scale = 0;
    ovDrawWave(window);
    OvGraphicsRec *rec = ovGetGraphicsRec();
    const char *text = "yes_gyp";
    int tw = 0, th = 0;
    extent(rec->label, text, &tw, &th);
    std::vector<std::vector<double>> labels;
    std::vector<std::string> texts;
    for (int channel = -1; channel <= 1; channel++)
        for (int i = 0; i < 14; i++) {
            labels.push_back({0.3 + 1.2 * (channel + 1) + 0.002 * i, -1.0, static_cast<double>(channel)});
            texts.emplace_back(text);
        }
    setLabels(labels, texts);
    struct Drawn {
        int y;
        std::string text;
    };
    std::vector<Drawn> drawn;
    ovSetLabelTextRecorder(
        [](void *data, AxGraphics *, int, int y, const char *label) {
            static_cast<std::vector<Drawn> *>(data)->push_back(Drawn{y, label});
        },
        &drawn);
    int checked = 0;
    for (int h = height - 2 * (th + kTextLineGapForTest) - 4; h <= height; h++) {
        SCOPED_TRACE("canvas " + std::to_string(h) + " high");
        window->height = h;
        ovUpdateWaveSubAreaSize(window);
        drawn.clear();
        draw();
        OvScaleTextBoxes rows;
        for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next)
            if (ovIsSubAreaVisible(area)) {
                ovGetValueLineRows(window, area, &rows);
                ovGetInfoLineRows(window, area, &rows);
            }
        ASSERT_GE(rows.size(), 3u);
        for (const Drawn &d : drawn) {
            int ex = 0, ey = 0, w = 0, cell = 0;
            ASSERT_EQ(axGetStringExtent(image, rec->label, d.text.c_str(), &ex, &ey, &w, &cell, nullptr), 1);
            // Written at y - 1: its cell from there, and the underline at y.
            const int top = d.y - 1 + ey + 1, bottom = std::max(top + cell, d.y + 1);
            for (const OvScaleTextBox &row : rows) {
                EXPECT_FALSE(top < row.bottom && bottom > row.top)
                    << "a text over rows " << top << ".." << bottom - 1 << " reaches the row " << row.top
                    << ".." << row.bottom - 1;
                checked++;
            }
        }
    }
    ovSetLabelTextRecorder(nullptr, nullptr);
    window->height = height;
    ovUpdateWaveSubAreaSize(window);
    EXPECT_GT(checked, 100);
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
    EXPECT_TRUE(row(clearOfValueRows(th + 10, th), p, p + tw, kBlue));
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

// A view of ten thousand labels draws the ones that reach it, and a text
// is measured once whatever the number of passes.
TEST_F(LabelsDrawTest, AViewOfManyLabelsDrawsOnlyThoseThatReachItAndMeasuresEachTextOnce)
{
    const Many many = manyLabels(true);
    const Many in_view = manyLabels(false);
    showView();
    setSorted(many);
    const OvLabelDrawCounts before = ovGetLabelDrawCounts();
    draw();
    const OvLabelDrawCounts first = ovGetLabelDrawCounts();
    EXPECT_EQ(first.labels_drawn - before.labels_drawn, static_cast<long>(in_view.labels.size()));
    EXPECT_LE(first.texts_measured - before.texts_measured, static_cast<long>(in_view.labels.size()) + 2);
    for (int pass = 0; pass < 3; pass++) draw();
    const OvLabelDrawCounts later = ovGetLabelDrawCounts();
    EXPECT_EQ(later.labels_drawn - first.labels_drawn, 3 * static_cast<long>(in_view.labels.size()));
    EXPECT_EQ(later.texts_measured, first.texts_measured) << "a text measured again";

    // The same labels out of time order (a label moved and not yet
    // sorted) are drawn from a look at every slot, no more of them.
    ovSetNormalLabelTime(window->wave, 0, 3.9);
    draw();
    EXPECT_EQ(ovGetLabelDrawCounts().labels_drawn - later.labels_drawn,
              static_cast<long>(in_view.labels.size()));
}

// Whatever lies off the view changes no pixel: the view of the big store,
// sorted or not, is the view of a store holding only the labels in it, in
// the same order.
TEST_F(LabelsDrawTest, AViewOfManyLabelsLooksAsAStoreOfOnlyItsOwnLabels)
{
    showView();
    setSorted(manyLabels(false));
    draw();
    const std::vector<COLORREF> expected = pixels();
    int marked = 0;
    for (COLORREF colour : expected) marked += colour != kWhite;
    ASSERT_GT(marked, 2000) << "the view shows its labels";

    setSorted(manyLabels(true));
    draw();
    EXPECT_TRUE(pixels() == expected) << "the view of the sorted store differs";

    // Out of time order, the labels are drawn in the order of their slots:
    // the view's labels as they were added, after the far ones, two of
    // which changed places.
    const Many in_view = manyLabels(false);
    setLabels(in_view.labels, in_view.texts);
    window->active_label = in_view.active;
    draw();
    const std::vector<COLORREF> unsorted = pixels();
    ASSERT_FALSE(unsorted == expected) << "the order of drawing shows";
    const Many many = manyLabels(true);
    Many shuffled;
    for (size_t i = 0; i < many.labels.size(); i++) {
        const bool far = many.texts[i].rfind("far ", 0) == 0 || many.texts[i].rfind("right ", 0) == 0;
        if (far) {
            shuffled.labels.push_back(many.labels[i]);
            shuffled.texts.push_back(many.texts[i]);
        }
    }
    for (size_t i = 0; i < many.labels.size(); i++) {
        const bool far = many.texts[i].rfind("far ", 0) == 0 || many.texts[i].rfind("right ", 0) == 0;
        if (far) continue;
        if (static_cast<int>(i) == many.active) shuffled.active = static_cast<int>(shuffled.labels.size());
        shuffled.labels.push_back(many.labels[i]);
        shuffled.texts.push_back(many.texts[i]);
    }
    // The first left of the view and the last right of it.
    std::swap(shuffled.labels[0], shuffled.labels[9999]);
    std::swap(shuffled.texts[0], shuffled.texts[9999]);
    setLabels(shuffled.labels, shuffled.texts);
    window->active_label = shuffled.active;
    ASSERT_EQ(ovIsLabelStoreInTimeOrder(window->wave->labels), 0);
    draw();
    EXPECT_TRUE(pixels() == unsorted) << "the view of the unsorted store differs";
}

// Labels denser than the pixels: of the labels starting on one column only
// the last is drawn, and the active label; every column still shows its
// marker line.
TEST_F(LabelsDrawTest, LabelsDenserThanThePixelsKeepTheirMarkerOnEveryColumn)
{
    showView();
    const int waveform = static_cast<int>(ovGetWaveformWidth(window, 1));
    std::vector<std::vector<double>> labels;
    std::vector<std::string> texts;
    // Four labels a column over the first half of the view.
    const int count = waveform * 2;
    for (int i = 0; i < count; i++) {
        labels.push_back({kViewStart + kViewLength / 2 * i / count, -1.0, -1});
        texts.push_back(std::to_string(i));
    }
    // Four at one time at three quarters of the view; the first is active.
    const double together = kViewStart + kViewLength * 0.75;
    for (int i = 0; i < 4; i++) {
        labels.push_back({together, -1.0, -1});
        texts.push_back("together " + std::to_string(i));
    }
    setLabels(labels, texts);
    window->active_label = count;
    ovSortLabel(window->wave->labels, &window->active_label);
    ASSERT_GE(window->active_label, 0);
    const OvLabelDrawCounts before = ovGetLabelDrawCounts();
    draw();
    const long drawn = ovGetLabelDrawCounts().labels_drawn - before.labels_drawn;
    EXPECT_LE(drawn, waveform / 2 + 3);
    EXPECT_GE(drawn, waveform / 2 - 2);
    for (const std::vector<double> &label : labels) {
        const int x = xOf(label[0]);
        EXPECT_EQ(pixel(x, 1), kBlue) << "no marker at " << x;
    }
    // The active label's squares, though three labels come after it.
    const int x = xOf(together);
    for (int dx = -3; dx < 3; dx++) EXPECT_EQ(pixel(x + dx, 2), kBlue) << dx;
}

// Labels denser than the pixels crowd the columns just left of the view,
// their texts reaching into it: thinning keeps of them only the last of
// each channel, so no more texts are measured than that takes, and the
// view looks as a store of those three and the view's own labels.
TEST_F(LabelsDrawTest, ACrowdLeftOfADenseViewIsNotMeasuredLabelByLabel)
{
    showView();
    const int waveform = static_cast<int>(ovGetWaveformWidth(window, 1));
    const double pixel_seconds = kViewLength / waveform;
    Many crowd, kept;
    auto add = [](Many *to, double time, int channel, const std::string &text) {
        to->labels.push_back({time, -1.0, static_cast<double>(channel)});
        to->texts.push_back(text);
    };
    constexpr int kLeft = 20000;
    for (int i = 0; i < kLeft; i++) {
        const double time = kViewStart - pixel_seconds * (10.0 + 20.0 * (kLeft - i) / kLeft);
        const std::string text = "crowd " + std::to_string(i);
        add(&crowd, time, i % 3 - 1, text);
        if (i >= kLeft - 3) add(&kept, time, i % 3 - 1, text);
    }
    for (int i = 0; i < 2 * waveform; i++) {
        const double time = kViewStart + kViewLength * i / (2 * waveform);
        add(&crowd, time, -1, "view " + std::to_string(i));
        add(&kept, time, -1, "view " + std::to_string(i));
    }
    setSorted(crowd);
    const OvLabelDrawCounts before = ovGetLabelDrawCounts();
    draw();
    const OvLabelDrawCounts after = ovGetLabelDrawCounts();
    EXPECT_LE(after.texts_measured - before.texts_measured, after.labels_drawn - before.labels_drawn + 5);
    const std::vector<COLORREF> crowded = pixels();
    EXPECT_NE(pixel(xOf(kViewStart) + 2, height - 10), kWhite) << "a text of the crowd reaches in";
    setSorted(kept);
    draw();
    EXPECT_TRUE(pixels() == crowded) << "the crowd's view differs from the view of its last labels";
}

// A read that drew a few columns of the image brings them up to date with
// the labels a whole refresh draws there, texts crossing their edges
// included; columns narrower than an eighth of the canvas get their labels
// with the next ones.
TEST_F(LabelsDrawTest, ColumnsOfARefreshLookAsTheWholeRefresh)
{
    ASSERT_NE(window->canvas, nullptr);
    ASSERT_NE(window->wave_image, nullptr);
    showView();
    setSorted(manyLabels(true));
    HDC dc = axGetImageDCArch(window->canvas);
    auto canvas = [&] {
        std::vector<COLORREF> all;
        for (int y = 0; y < window->height; y++)
            for (int x = 0; x < window->width; x++) all.push_back(GetPixel(dc, x, y) & 0xffffff);
        return all;
    };
    ovRefreshWindowEx(window, 0, 0);
    const std::vector<COLORREF> whole = canvas();
    // The columns start inside the text of a label of the view.
    const int left = xOf(kViewStart + 0.05) + 10;
    const int wide = window->width / 8 + 1;
    struct Step {
        int left, right;
        bool up_to_date; // the labels are there after the step
    };
    const Step steps[] = {{left, left + wide, true}, {left, left + 5, false}, {left + 5, left + wide, true}};
    for (const Step &step : steps) {
        axCopyImage(window->wave_image, window->canvas, step.left, 0, step.right - step.left, window->height,
                    step.left, 0);
        ASSERT_NE(canvas(), whole) << "labels in the columns " << step.left;
        ASSERT_EQ(ovRefreshLabelColumns(window, step.left, step.right), 1);
        EXPECT_EQ(canvas() == whole, step.up_to_date) << step.left << ".." << step.right;
    }
}

} // namespace
