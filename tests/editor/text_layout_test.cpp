// Every text a wave window writes on screen (the scales' numbers, the
// meters' levels and the red information lines) stays clear of the others
// and of the edges of the part it belongs to, whatever the number of
// channels, the window's height, the screen's scale and the desktop's
// language. Where each text went is read from the recorders and measured
// with the font's own extents.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/info_lines.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/gdi/draw.h"
#include "native/testing.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"

namespace {

using namespace editor_harness;

struct Written {
    AxGraphics *graphics; // NULL: an information line ("String")
    int x, y;
    std::string text;
    bool centred; // as the graphics stood when the text was written
};

struct TextBox {
    int left, top, right, bottom;
    std::string text;
};

TextBox boxOf(AxComponent *canvas, const Written &w)
{
    int ex = 0, ey = 0, width = 0, height = 0, advance = 0;
    int left = w.x;
    if (w.graphics == nullptr) {
        EXPECT_EQ(ovGetInfoStringExtent(canvas, w.text.c_str(), &ex, &ey, &width, &height), 1);
    } else {
        EXPECT_EQ(axGetStringExtent(canvas, w.graphics, w.text.c_str(), &ex, &ey, &width, &height, &advance),
                  1);
        // Centred labels start half their advance left of x.
        if (w.centred) left -= advance / 2;
    }
    return TextBox{left + ex, w.y + ey, left + ex + width, w.y + ey + height, w.text};
}

// A text written again over itself (the image drawn twice) covers nothing
// else.
bool apart(const TextBox &a, const TextBox &b)
{
    const bool same =
        a.text == b.text && a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    return same || a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

struct Desktop {
    double scale;
    const char *language;
};

class WaveWindowTextTest : public ::testing::TestWithParam<Desktop> {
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
};

TEST_P(WaveWindowTextTest, NoTextCoversAnotherOrIsCutByItsArea)
{
    struct Case {
        int channels, height;
    } cases[] = {{1, 140}, {1, 300}, {2, 180}, {2, 240}, {2, 420}, {4, 300}, {6, 240}, {6, 420}};
    const int scale = static_cast<int>(GetParam().scale);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.height) + " high");
        std::vector<int16_t> samples(static_cast<size_t>(4000 * c.channels));
        for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>(i % 2 ? 30000 : -30000);
        startEditor({"-width", std::to_string(700 * scale), "-height", std::to_string(c.height * scale),
                     writeWav16("texts.wav", 8000, c.channels, samples)});
        std::vector<OvWindowRec *> open = windows();
        ASSERT_EQ(open.size(), 1u);
        OvWindowRec *window = open.front();
        if (window->canvas == nullptr) window->canvas = menu_test::find(window->frame, "canvas");
        ovCreateGraphics(window->config);
        if (window->wave->length == 0) ovReadWholeThinWave(window->wave);
        window->point = 100;
        window->point_f = ovSampToDim(window, 100);
        window->sel_st = 50;
        window->sel_ed = 3000;

        std::vector<Written> written;
        ovSetScaleTextRecorder(
            [](void *data, AxGraphics *graphics, int x, int y, const char *text) {
                const bool centred = graphics->graphics.string_alignment == 1;
                static_cast<std::vector<Written> *>(data)->push_back(Written{graphics, x, y, text, centred});
            },
            &written);
        ovSetInfoStringRecorder(
            [](void *data, int x, int y, const char *text) {
                static_cast<std::vector<Written> *>(data)->push_back(Written{nullptr, x, y, text, false});
            },
            &written);
        ovDrawWave(window);
        ovSetScaleTextRecorder(nullptr, nullptr);
        ovSetInfoStringRecorder(nullptr, nullptr);

        OvGraphicsRec *rec = ovGetGraphicsRec();
        ASSERT_NE(rec, nullptr);
        int scale_texts = 0, meter_texts = 0, lines = 0;
        std::set<std::string> meter_levels;
        std::vector<TextBox> boxes;
        const int waveform_right = static_cast<int>(window->draw_width);
        for (const Written &w : written) {
            const TextBox box = boxOf(window->canvas, w);
            boxes.push_back(box);
            EXPECT_GE(box.top, 0) << w.text;
            EXPECT_LE(box.bottom, window->height) << w.text;
            if (w.graphics == rec->meter) {
                meter_texts++;
                EXPECT_GE(box.left, waveform_right) << w.text;
                EXPECT_LE(box.right, waveform_right + window->meter_width) << w.text;
                meter_levels.insert(w.text);
            } else {
                scale_texts += w.graphics == rec->scale;
                lines += w.graphics == nullptr;
                EXPECT_GE(box.left, 0) << w.text;
                EXPECT_LE(box.right, w.graphics == nullptr ? window->width : waveform_right) << w.text;
            }
        }
        EXPECT_GT(scale_texts, 0);
        EXPECT_GT(lines, 0);
        if (window->meter_width > 0) {
            EXPECT_GT(meter_texts, 0);
            // Every bar is tall enough for the labels of the lower levels.
            for (const char *level : {"-48", "-24"})
                EXPECT_EQ(meter_levels.count(level), 1u) << level << " is missing from the meters";
        }
        for (size_t i = 0; i < boxes.size(); i++)
            for (size_t j = i + 1; j < boxes.size(); j++)
                EXPECT_TRUE(apart(boxes[i], boxes[j]))
                    << "\"" << boxes[i].text << "\" and \"" << boxes[j].text << "\" cover each other";
        stopEditor();
    }
}

// The overview strip's time labels keep their divisions' width in pixels
// while the text grows with the screen's scale: none may reach into
// another or past the strip.
TEST_P(WaveWindowTextTest, OverviewLabelsStayApartAndInsideTheStrip)
{
    const int scale = static_cast<int>(GetParam().scale);
    std::vector<int16_t> samples(4000);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>(i % 2 ? 20000 : -20000);
    startEditor({"-width", std::to_string(700 * scale), "-height", std::to_string(300 * scale),
                 writeWav16("overview.wav", 8000, 1, samples)});
    std::vector<OvWindowRec *> open = windows();
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open.front();
    if (window->canvas == nullptr) window->canvas = menu_test::find(window->frame, "canvas");
    ovCreateGraphics(window->config);
    if (window->wave->peak_buf == nullptr) ovReadWholeThinWave(window->wave);
    ASSERT_NE(window->wave->peak_buf, nullptr);
    if (window->overview_canvas == nullptr)
        window->overview_canvas = menu_test::find(window->frame, "overviewCanvas");
    ASSERT_NE(window->overview_canvas, nullptr);

    std::vector<Written> written;
    ovSetScaleTextRecorder(
        [](void *data, AxGraphics *graphics, int x, int y, const char *text) {
            const bool centred = graphics->graphics.string_alignment == 1;
            static_cast<std::vector<Written> *>(data)->push_back(Written{graphics, x, y, text, centred});
        },
        &written);
    ovDrawOverview(window, 0);
    ovSetScaleTextRecorder(nullptr, nullptr);

    EXPECT_GE(written.size(), 2u);
    std::vector<TextBox> boxes;
    for (const Written &w : written) {
        boxes.push_back(boxOf(window->canvas, w));
        EXPECT_GE(boxes.back().left, 0) << w.text;
        EXPECT_LE(boxes.back().right, window->overview_width) << w.text;
    }
    for (size_t i = 0; i < boxes.size(); i++)
        for (size_t j = i + 1; j < boxes.size(); j++)
            EXPECT_TRUE(apart(boxes[i], boxes[j]))
                << "\"" << boxes[i].text << "\" and \"" << boxes[j].text << "\" cover each other";
    stopEditor();
}

// A window with the information area beside its canvas on a 1024 x 768
// desktop (2048 x 1536 at twice the scale) keeps a narrow canvas: the
// information lines still end left of the level meter, and none covers
// another, for each time format and with and without a selection.
TEST_P(WaveWindowTextTest, InformationLinesFitTheCanvasBesideTheInformationArea)
{
    const int scale = static_cast<int>(GetParam().scale);
    nativeTestSetDisplay(1024 * scale, 768 * scale, GetParam().scale);
    std::vector<int16_t> samples(16000);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>(i % 2 ? 12000 : -12000);
    startEditor({"-info", writeWav16("narrow.wav", 8000, 2, samples)});
    menu_test::enterMainLoop();
    struct Stop {
        ~Stop() { stopEditor(); }
    } stop;
    std::vector<OvWindowRec *> open = windows();
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open.front();
    if (window->canvas == nullptr) window->canvas = menu_test::find(window->frame, "canvas");
    ovCreateGraphics(window->config);
    if (window->wave->length == 0) ovReadWholeThinWave(window->wave);
    RECT client{};
    ASSERT_TRUE(GetClientRect(axGetWindowHandleWin(window->canvas), &client));
    ASSERT_EQ(window->width, client.right) << "the canvas as the window knows it";
    for (int format = 0; format < 4; format++)
        for (int selected = 0; selected < 2; selected++) {
            SCOPED_TRACE("time format " + std::to_string(format) + (selected ? ", a selection" : ", none"));
            window->config->time_format = format;
            window->point = 100;
            window->point_f = ovSampToDim(window, 100);
            window->sel_st = selected ? 50 : -1;
            window->sel_ed = selected ? 15999 : -1;
            std::vector<Written> written;
            ovSetInfoStringRecorder(
                [](void *data, int x, int y, const char *text) {
                    static_cast<std::vector<Written> *>(data)->push_back(Written{nullptr, x, y, text, false});
                },
                &written);
            ovDrawWave(window);
            ovSetInfoStringRecorder(nullptr, nullptr);
            EXPECT_GT(written.size(), 3u);
            std::vector<TextBox> boxes;
            for (const Written &w : written) {
                boxes.push_back(boxOf(window->canvas, w));
                EXPECT_GE(boxes.back().left, 0) << w.text;
                EXPECT_LE(boxes.back().right, static_cast<int>(window->draw_width))
                    << "\"" << w.text << "\" reaches the meter or the canvas's edge";
            }
            for (size_t i = 0; i < boxes.size(); i++)
                for (size_t j = i + 1; j < boxes.size(); j++)
                    EXPECT_TRUE(apart(boxes[i], boxes[j]))
                        << "\"" << boxes[i].text << "\" and \"" << boxes[j].text << "\" cover each other";
        }
}

// These tests measure text before they start the editor, which starts
// fontconfig's set-up thread; that thread reads the home's variables, so
// they must be in place before the first test, not set by the first start.
TEST_P(WaveWindowTextTest, TheTestHomeIsInPlaceBeforeTheEditorStarts)
{
    const char *home = getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(std::string(home), testHome());
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaveWindowTextTest,
                         ::testing::Values(Desktop{1.0, nullptr}, Desktop{2.0, nullptr}, Desktop{1.0, "ja"},
                                           Desktop{2.0, "ja"}),
                         [](const ::testing::TestParamInfo<Desktop> &info) {
                             return std::string(info.param.scale > 1.0 ? "Dpi192" : "Dpi96") +
                                    (info.param.language ? "Japanese" : "Default");
                         });

} // namespace
