// Label texts of different channels at one time stand apart on a stereo
// canvas: a label of all channels and one of a channel, of both channels,
// and labels that take turns between the channels. Texts that overlap
// share pixels, so the texts drawn together cover as many pixels of the
// label colour as each drawn alone, in either language.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/coordinates.h"
#include "app/window/graphics.h"
#include "app/window/labels_draw.h"
#include "app/window/window_rec.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/gdi/draw.h"
#include "native/windows.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/image.h"
#include "toolkit/win/draw_win.h"

namespace {

using editor_harness::startEditor;
using editor_harness::stopEditor;

constexpr int kRate = 8000;
constexpr int kSamples = 4 * kRate;
constexpr COLORREF kWhite = 0xffffff;
constexpr COLORREF kBlue = 0xff0000; // "label_fg" as 0xBBGGRR

struct Label {
    double time;
    int channel;
};

struct ApartCase {
    const char *name;
    std::vector<Label> labels;
};

// Two pixels of the default view are about 2.3 ms.
const ApartCase kCases[] = {
    {"all channels and the first", {{1.0, -1}, {1.0, 0}}},
    {"the first and all channels", {{1.0, 0}, {1.0, -1}}},
    {"both channels and all", {{1.0, 0}, {1.0, 1}, {1.0, -1}}},
    // Three lines fill a band of the test's window.
    {"turns between the channels", {{1.0, 0}, {1.003, 1}, {1.006, -1}, {1.009, 1}, {1.012, 0}}},
};

class LabelsApartTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    AxComponent *image = nullptr;
    int width = 0, height = 0;

    void SetUp() override
    {
        std::vector<int16_t> silence(static_cast<size_t>(kSamples) * 2, 0);
        // High enough for three lines of text in a band beside the rows of
        // the values and of the lines at the bottom.
        window = edit_test::startForLabelDrawing(
            {"-height", "400", editor_harness::writeWav16("apart.wav", kRate, 2, silence)}, kSamples);
        ASSERT_NE(window, nullptr);
        width = window->width;
        height = window->height;
        ASSERT_GT(height, 100);
        image = axCreateImage(window->frame, "labelsApartImage", width, height, nullptr);
        ASSERT_NE(image, nullptr);
    }
    void TearDown() override
    {
        if (image != nullptr) axDestroyComponent(image, 0);
        gdiSetTextLanguage(nullptr);
        stopEditor();
    }

    void draw(const std::vector<Label> &labels, const std::string &text)
    {
        if (window->wave->labels) ovClearLabel(window->wave->labels, OV_LABEL_KIND_ALL);
        window->active_label = -1;
        for (const Label &label : labels)
            ASSERT_GE(ovAddChannelLabel(window->wave, label.channel, "", text.c_str(), label.time, -1.0), 0);
        HDC dc = axGetImageDCArch(image);
        HBRUSH white = CreateSolidBrush(kWhite);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, white);
        DeleteObject(white);
        ovDrawLabels(image, window);
    }
    // Pixels of the label colour off the marker lines' columns.
    long textPixels(const std::set<int> &marker_columns)
    {
        HDC dc = axGetImageDCArch(image);
        long n = 0;
        for (int x = 0; x < width; x++) {
            if (marker_columns.count(x) != 0) continue;
            for (int y = 0; y < height; y++) n += (GetPixel(dc, x, y) & 0xffffff) == kBlue ? 1 : 0;
        }
        return n;
    }
};

TEST_F(LabelsApartTest, TextsOfDifferentChannelsAtOneTimeDoNotOverlap)
{
    for (const char *language : {static_cast<const char *>(nullptr), "ja"}) {
        gdiSetTextLanguage(language);
        const std::string text = language ? "ラベル一つ目" : "label one";
        for (const ApartCase &c : kCases) {
            SCOPED_TRACE(std::string(language ? language : "default") + ": " + c.name);
            std::set<int> markers;
            for (const Label &label : c.labels)
                for (int dx = -1; dx <= 1; dx++) markers.insert(ovSecToDrawPos(window, label.time) + dx);
            long alone = 0;
            for (const Label &label : c.labels) {
                draw({label}, text);
                const long pixels = textPixels(markers);
                EXPECT_GT(pixels, 20);
                alone += pixels;
            }
            draw(c.labels, text);
            EXPECT_EQ(textPixels(markers), alone);
        }
    }
}

} // namespace
