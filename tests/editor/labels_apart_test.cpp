// Label texts of different channels at one time stand apart on a stereo
// canvas: a label of all channels and one of a channel, of both channels,
// and labels that take turns between the channels. Texts that overlap
// share pixels, so the texts drawn together cover as many pixels of the
// label colour as each drawn alone, in either language. On a whole window
// of many sizes, at both screen scales and in both languages, no pixel of
// a label text lies on a pixel of another label text or of a scale's
// number, and a redraw puts every text where the first drawing did.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/wave/label_store.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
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

// A text written on the canvas: a scale's number (centred as its
// graphics stood) or a label's text (x where it starts, y its underline).
struct Written {
    AxGraphics *graphics;
    int x, y;
    std::string text;
    bool centred;
    bool label;
    bool operator<(const Written &o) const
    {
        return std::tie(graphics, x, y, text, label) < std::tie(o.graphics, o.x, o.y, o.text, o.label);
    }
    bool operator==(const Written &o) const { return !(*this < o) && !(o < *this); }
};

struct Desktop {
    double scale;
    const char *language; // of the desktop and of the label texts
};

class LabelTextsOnScreenTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        nativeTestSetDisplay(1920, 1080, GetParam().scale);
        gdiSetTextLanguage(GetParam().language);
    }
    void TearDown() override
    {
        gdiSetTextLanguage(nullptr);
        nativeTestSetDisplay(1920, 1080, 1.0);
    }

    // The scale numbers and the label texts of a whole drawing of the
    // window, each once.
    static std::set<Written> drawAndRecord(OvWindowRec *window, bool with_image)
    {
        std::set<Written> written;
        ovSetScaleTextRecorder(
            [](void *data, AxGraphics *graphics, int x, int y, const char *text) {
                const bool centred = graphics->graphics.string_alignment == 1;
                static_cast<std::set<Written> *>(data)->insert(Written{graphics, x, y, text, centred, false});
            },
            &written);
        ovSetLabelTextRecorder(
            [](void *data, AxGraphics *graphics, int x, int y, const char *text) {
                static_cast<std::set<Written> *>(data)->insert(Written{graphics, x, y, text, false, true});
            },
            &written);
        if (with_image)
            ovDrawWave(window);
        else
            ovRefreshWindow(window);
        ovSetScaleTextRecorder(nullptr, nullptr);
        ovSetLabelTextRecorder(nullptr, nullptr);
        return written;
    }
};

// Clusters of labels of the first channel, the second and all channels a
// few pixels apart, some at the seconds where the time scale writes its
// numbers, some long, some regions; added from the last cluster to the
// first, so that the store is out of time order until it is sorted.
void addCrowdedLabels(OvWaveRec *wave, bool japanese)
{
    const char *const texts_en[] = {"first label", "gap 2", "a longer label text here", "yes_g", "r"};
    const char *const texts_ja[] = {"ラベル一つ目", "間 2", "もっと長いラベルの文字です", "はい_g", "区"};
    const char *const *texts = japanese ? texts_ja : texts_en;
    const double clusters[] = {3.9, 3.5, 3.0, 2.02, 2.0, 1.0, 0.5};
    int n = 0;
    for (double time : clusters)
        for (int i = 0; i < 6; i++) {
            const int channel = i % 3 - 1;
            const double at = time + 0.004 * i;
            const double end = i == 4 ? at + 0.3 : -1.0;
            ASSERT_GE(ovAddChannelLabel(wave, channel, "", texts[n++ % 5], at, end), 0);
        }
}

// Each text drawn alone on white: a pixel inked by two is a text on
// another.
void expectApart(OvWindowRec *window, const std::set<Written> &written)
{
    const int width = window->width, height = window->height;
    AxComponent *alone = axCreateImage(window->frame, "labelTextAlone", width, height, nullptr);
    ASSERT_NE(alone, nullptr);
    HDC dc = axGetImageDCArch(alone);
    HBRUSH white = CreateSolidBrush(kWhite);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, white);
    std::vector<const Written *> owner(static_cast<size_t>(width) * height, nullptr);
    int inked = 0;
    for (const Written &w : written) {
        int ex = 0, ey = 0, tw = 0, th = 0, advance = 0;
        ASSERT_EQ(axGetStringExtent(window->canvas, w.graphics, w.text.c_str(), &ex, &ey, &tw, &th, &advance),
                  1);
        int left = w.x, top = w.y + ey;
        if (w.label) {
            axDrawLine(alone, w.graphics, w.x, w.y, w.x + tw, w.y);
            axDrawString(alone, w.graphics, w.x, w.y - 1, w.text.c_str());
            top--;
        } else {
            axSetGraphicsParams(w.graphics, "eStringAlignment", w.centred ? 1 : 0, nullptr);
            ovDrawScaleText(alone, w.graphics, w.x, w.y, w.text.c_str());
            axSetGraphicsParams(w.graphics, "eStringAlignment", 0, nullptr);
            if (w.centred) left -= advance / 2;
        }
        const RECT around = {std::max(left - th, 0), std::max(top - th, 0),
                             std::min(left + tw + 2 * th, width), std::min(top + 3 * th, height)};
        const Written *covered = nullptr;
        for (int y = around.top; y < around.bottom; y++)
            for (int x = around.left; x < around.right; x++) {
                if ((GetPixel(dc, x, y) & 0xffffff) == kWhite) continue;
                inked++;
                const Written *&at = owner[static_cast<size_t>(y) * width + x];
                if (at != nullptr && covered == nullptr) covered = at;
                at = &w;
            }
        if (covered != nullptr)
            ADD_FAILURE() << "\"" << w.text << "\" at " << w.x << "," << w.y << " covers \"" << covered->text
                          << "\" at " << covered->x << "," << covered->y;
        FillRect(dc, &around, white);
    }
    EXPECT_GT(inked, 100);
    DeleteObject(white);
    axDestroyComponent(alone, 0);
}

std::set<Written> labelTexts(const std::set<Written> &written)
{
    std::set<Written> labels;
    for (const Written &w : written)
        if (w.label) labels.insert(w);
    return labels;
}

TEST_P(LabelTextsOnScreenTest, NoLabelTextCoversAnotherTextOrAScaleNumber)
{
    const int scale = static_cast<int>(GetParam().scale);
    const bool japanese = GetParam().language != nullptr;
    struct Size {
        int width, height;
    } sizes[] = {{800, 240}, {1024, 400}, {1400, 700}};
    for (const Size &size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::vector<int16_t> samples(static_cast<size_t>(kSamples) * 2);
        for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>(i % 7 * 2000 - 6000);
        ASSERT_NE(startEditor({"-width", std::to_string(size.width * scale), "-height",
                               std::to_string(size.height * scale),
                               editor_harness::writeWav16("screen.wav", kRate, 2, samples)}),
                  nullptr);
        std::vector<OvWindowRec *> open = editor_harness::windows();
        ASSERT_EQ(open.size(), 1u);
        OvWindowRec *window = open.front();
        if (window->canvas == nullptr) window->canvas = menu_test::find(window->frame, "canvas");
        ASSERT_NE(window->canvas, nullptr);
        ovCreateGraphics(window->config);
        if (window->wave->length == 0) ovReadWholeThinWave(window->wave);
        window->draw_label = 1;
        addCrowdedLabels(window->wave, japanese);
        ASSERT_EQ(ovIsLabelStoreInTimeOrder(window->wave->labels), 0);

        // Out of time order, as labels stand before the store is sorted.
        const std::set<Written> written = drawAndRecord(window, true);
        std::set<Written> numbers;
        for (const Written &w : written)
            if (!w.label) numbers.insert(w);
        EXPECT_GT(numbers.size(), 4u);
        EXPECT_GT(labelTexts(written).size(), 8u);
        expectApart(window, written);

        // Sorted, and drawn again over the same image: every label text
        // goes where it went.
        int active = -1;
        ovSortLabel(window->wave->labels, &active);
        std::set<Written> sorted = drawAndRecord(window, false);
        EXPECT_GT(sorted.size(), 8u);
        sorted.insert(numbers.begin(), numbers.end());
        expectApart(window, sorted);
        EXPECT_TRUE(labelTexts(drawAndRecord(window, false)) == labelTexts(sorted))
            << "a redraw moved the label texts";
        stopEditor();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, LabelTextsOnScreenTest,
                         ::testing::Values(Desktop{1.0, nullptr}, Desktop{1.0, "ja"}, Desktop{2.0, nullptr},
                                           Desktop{2.0, "ja"}));

} // namespace
