// Label texts keep clear of the red lines at the bottom of the waveform
// (the cursor's time, the selection and its length, each broken into rows
// on a narrow canvas) as of the channels' values: stacks of labels that
// fill every line of their bands, in mono and stereo windows, low and of a
// usual height, with the scales shown and hidden, at the screen's usual
// and double scale, in either language. The lines' pixels are those the
// cursor's refresh adds to the canvas; the labels' those they draw on a
// white image; no pixel is in both.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
#include "app/window/view/selection.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/gdi/draw.h"
#include "native/testing.h"
#include "native/windows.h"
#include "toolkit/core/component.h"
#include "toolkit/core/primitive.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/image.h"
#include "toolkit/win/draw_win.h"

namespace {

using editor_harness::startEditor;
using editor_harness::stopEditor;

constexpr int kRate = 8000;
constexpr int kSeconds = 4;
constexpr int kSamples = kSeconds * kRate;
constexpr COLORREF kWhite = 0xffffff;
constexpr COLORREF kBlue = 0xff0000; // "label_fg" as 0xBBGGRR
// Labels of one stack, two pixels apart: enough to fill a low band twice.
constexpr int kStack = 14;

struct Case {
    int channels;
    int height; // at the usual scale
    double scale;
    const char *language;
    int width = 700; // narrow: the lines break into more rows
};

std::string nameOf(const Case &c)
{
    return std::to_string(c.channels) + " channel(s), " + std::to_string(c.width) + " x " +
           std::to_string(c.height) + ", scale " + std::to_string(static_cast<int>(c.scale)) + ", " +
           (c.language ? c.language : "default");
}

const Case kCases[] = {
    {1, 200, 1.0, nullptr},      {2, 220, 1.0, nullptr},   {2, 260, 1.0, nullptr}, {1, 480, 1.0, nullptr},
    {2, 480, 1.0, nullptr},      {1, 200, 1.0, "ja"},      {2, 220, 1.0, "ja"},    {2, 260, 1.0, "ja"},
    {2, 480, 1.0, "ja"},         {2, 220, 2.0, nullptr},   {1, 200, 2.0, "ja"},    {2, 260, 2.0, "ja"},
    {2, 480, 1.0, nullptr, 330}, {1, 300, 1.0, "ja", 330},
};

using Pixels = std::vector<COLORREF>;

Pixels pixelsOf(AxComponent *image, int width, int height)
{
    HDC dc = axGetImageDCArch(image);
    Pixels all;
    all.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) all.push_back(GetPixel(dc, x, y) & 0xffffff);
    return all;
}

class LabelsInfoRowsTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    AxComponent *image = nullptr;
    int width = 0, height = 0;

    void TearDown() override
    {
        if (image != nullptr) axDestroyComponent(image, 0);
        image = nullptr;
        gdiSetTextLanguage(nullptr);
        nativeTestSetDisplay(1920, 1080, 1.0);
    }

    void start(const Case &c)
    {
        nativeTestSetDisplay(1920, 1080, c.scale);
        gdiSetTextLanguage(c.language);
        const int scale = static_cast<int>(c.scale);
        std::vector<int16_t> samples(static_cast<size_t>(kSamples) * static_cast<size_t>(c.channels));
        for (size_t i = 0; i < samples.size(); i++)
            samples[i] = static_cast<int16_t>(i % 64 < 32 ? 3000 : -3000);
        window = edit_test::startForLabelDrawing(
            {"-width", std::to_string(c.width * scale), "-height", std::to_string(c.height * scale),
             editor_harness::writeWav16("info_rows.wav", kRate, c.channels, samples)},
            kSamples);
        ASSERT_NE(window, nullptr);
        window->config->draw_selection_times = 1;
        window->config->draw_selection_length = 1;
        ovSelectRegion(window, -1, kRate / 2, 3 * kRate);
        window->point = kRate / 4;
        window->point_f = ovSampToDim(window, window->point);
    }

    // Stacks of labels of every channel and of all, each stack at a time of
    // its own, that fill their bands from the top to the bottom.
    void addStacks(const std::string &text)
    {
        if (window->wave->labels) ovClearLabel(window->wave->labels, OV_LABEL_KIND_ALL);
        window->active_label = -1;
        // Each channel's stack at its own place across the waveform, two
        // pixels apart, in the unit of the window's axis (seconds, or
        // hertz in a spectrum).
        const double width = ovGetWaveformWidth(window, 1);
        for (int channel = -1; channel < window->wave->num_channel; channel++)
            for (int i = 0; i < kStack; i++) {
                const double x = width * (0.1 + 0.275 * (channel + 1)) + 2.0 * i;
                const double time = ovSampToDim(window, ovDrawPosToSamp(window, x));
                ASSERT_GE(ovAddChannelLabel(window->wave, channel, "", text.c_str(), time, -1.0), 0);
            }
    }

    // The pixels the cursor's refresh writes over the canvas: its lines
    // (and the meters right of the waveform).
    std::vector<bool> infoPixels()
    {
        window->draw_label = 0;
        ovRefreshWindowEx(window, 0, 0);
        const Pixels before = pixelsOf(window->canvas, width, height);
        ovRefreshWindowEx(window, 1, 0);
        const Pixels after = pixelsOf(window->canvas, width, height);
        std::vector<bool> info(before.size());
        for (size_t i = 0; i < before.size(); i++) info[i] = before[i] != after[i];
        // Less the cursor: the column it changes from the top to the bottom.
        const size_t columns = static_cast<size_t>(width);
        for (size_t x = 0; x < columns; x++) {
            int changed = 0;
            for (size_t i = x; i < info.size(); i += columns) changed += info[i];
            if (changed > height / 2)
                for (size_t i = x; i < info.size(); i += columns) info[i] = false;
        }
        return info;
    }

    // The pixels of the labels' texts: their colour on a white image, off
    // the columns of the marker lines.
    std::vector<bool> labelTextPixels()
    {
        window->draw_label = 1;
        if (image == nullptr) image = axCreateImage(window->frame, "infoRowsImage", width, height, nullptr);
        EXPECT_NE(image, nullptr);
        HDC dc = axGetImageDCArch(image);
        HBRUSH white = CreateSolidBrush(kWhite);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, white);
        DeleteObject(white);
        ovDrawLabels(image, window);
        std::set<int> markers;
        const OvLabelsRec *labels = window->wave->labels;
        for (int i = 0; i < labels->num_buffer; i++)
            if (labels->label[i].time >= 0.0)
                for (int dx = -1; dx <= 1; dx++)
                    markers.insert(ovSecToDrawPos(window, labels->label[i].time) + dx);
        const Pixels drawn = pixelsOf(image, width, height);
        std::vector<bool> text(drawn.size());
        for (size_t i = 0; i < drawn.size(); i++)
            text[i] =
                drawn[i] == kBlue && markers.count(static_cast<int>(i % static_cast<size_t>(width))) == 0;
        return text;
    }
};

TEST_F(LabelsInfoRowsTest, LabelTextsKeepClearOfTheLinesAtTheBottomOfTheWaveform)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(nameOf(c));
        start(c);
        if (HasFatalFailure()) return;
        struct Stop {
            ~Stop() { stopEditor(); }
        } stop;
        // The scales shown and hidden; and the window read as a spectrum,
        // whose cursor line also names the note under the cursor.
        struct View {
            int draw_scale;
            int data_type;
            const char *name;
        } views[] = {{1, OV_WINDOW_TIME_DATA, "scales"},
                     {0, OV_WINDOW_TIME_DATA, "no scales"},
                     {1, OV_WINDOW_FREQUENCY_DATA, "spectrum"}};
        for (const View &view : views) {
            SCOPED_TRACE(view.name);
            window->config->draw_scale = view.draw_scale;
            window->data_type = view.data_type;
            window->point_f = ovSampToDim(window, window->point);
            ovDrawWave(window);
            width = window->width;
            height = window->height;
            if (image != nullptr) axDestroyComponent(image, 0);
            image = nullptr;
            addStacks(c.language ? "ラベル終わり" : "label end");
            OvScaleTextBoxes rows;
            for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next)
                if (ovIsSubAreaVisible(area)) ovGetInfoLineRows(window, area, &rows);
            EXPECT_GE(rows.size(), c.width < 700 ? 4u : 3u) << "the cursor's line and the selection's two";
            const std::vector<bool> info = infoPixels();
            const std::vector<bool> text = labelTextPixels();
            long info_ink = 0, text_ink = 0, both = 0;
            for (size_t i = 0; i < info.size(); i++) {
                info_ink += info[i];
                text_ink += text[i];
                both += info[i] && text[i];
            }
            EXPECT_GT(info_ink, 200);
            EXPECT_GT(text_ink, 200);
            EXPECT_EQ(both, 0) << "label texts drawn over the lines";
            // A directory named in OV_INFO_ROWS_PNG receives each window as
            // the user sees it, to look at.
            if (const char *dir = getenv("OV_INFO_ROWS_PNG")) {
                window->draw_label = 1;
                ovRefreshWindowEx(window, 1, 0);
                const std::string path = std::string(dir) + "/" + std::to_string(c.channels) + "ch_" +
                                         std::to_string(c.width) + "x" + std::to_string(c.height) + "_x" +
                                         std::to_string(static_cast<int>(c.scale)) + "_" +
                                         (c.language ? c.language : "en") + "_" + view.name + ".png";
                nativeTestSaveWindowPng(axGetWindowHandleWin(window->canvas), path.c_str());
            }
        }
        if (image != nullptr) axDestroyComponent(image, 0);
        image = nullptr;
    }
}

} // namespace
