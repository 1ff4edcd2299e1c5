// The level meter's labels read whole at every screen scale and in every
// desktop language: each stands inside the meter between the tick marks
// at its sides, so that neither the canvas's edge nor a tick covers a
// digit; the meter keeps its width while its labels fit and grows only by
// what its widest label needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "drawing_canvas.h"
#include "editor_harness.h"

#include "app/settings/config.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/sub_area.h"
#include "native/gdi/draw.h"
#include "native/testing.h"

namespace {

using drawing_canvas::Canvas;
using drawing_canvas::rgb;

struct Desktop {
    double scale;
    const char *language;
};

struct Label {
    int left, top, right, bottom; // the text's box, right and bottom outside
    std::string text;
};

// The meter's levels as its labels are written.
const char *const kLevels[] = {"-48", "-24", "-12", " -6", " -3", "  0", "  3"};

class MeterLabelsTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        nativeTestSetDisplay(1920, 1080, GetParam().scale);
        gdiSetTextLanguage(GetParam().language);
        editor_harness::startEditor({});
        config_ = std::make_unique<OvConfigRec>(ovConfig);
        config_->display_meter = 1;
        window_.config = config_.get();
        window_.data_type = OV_WINDOW_TIME_DATA;
        window_.width = 400 * scale();
        ovUpdateMeterWidth(&window_);
    }
    void TearDown() override
    {
        editor_harness::stopEditor();
        gdiSetTextLanguage(nullptr);
        nativeTestSetDisplay(1920, 1080, 1.0);
    }
    int scale(void) const { return static_cast<int>(GetParam().scale); }

    // The columns the meter's tick marks take on a row, found by drawing
    // the marks alone as the meter draws them: a short line in from each
    // side of the column.
    std::pair<std::vector<int>, std::vector<int>> tickColumns(int left, int width)
    {
        AxGraphics *meter = ovGetGraphicsRec()->meter;
        const int row = 5;
        Canvas canvas;
        EXPECT_TRUE(canvas.open(left + width + 10, 10, [&](AxComponent *target) {
            axSetForegroundPixel(meter, 0);
            axDrawLine(target, meter, left, row, left + 2, row);
            axDrawLine(target, meter, left + width, row, left + width - 3, row);
        }));
        std::vector<int> inside_left, inside_right;
        for (int x = 0; x < left + width + 10; x++) {
            if (canvas.pixel(x, row) != rgb(0, 0, 0)) continue;
            (x < left + width / 2 ? inside_left : inside_right).push_back(x);
        }
        return {inside_left, inside_right};
    }

    Label boxOf(int x, int y, const std::string &text)
    {
        int ex = 0, ey = 0, w = 0, h = 0;
        EXPECT_EQ(
            axGetStringExtent(nullptr, ovGetGraphicsRec()->meter, text.c_str(), &ex, &ey, &w, &h, nullptr),
            1);
        return Label{x + ex, y + ey, x + ex + w, y + ey + h, text};
    }

    static constexpr int kLeft = 5;
    std::unique_ptr<OvConfigRec> config_;
    OvWindowRec window_{};
    std::vector<Label> written_; // where each label was written: its x and baseline
};

// Bars short and long (the long ones add ticks at -3 and +3 dB): every
// label drawn lies inside the bar, and no column a tick mark takes on its
// row lies inside a label, while every tick is still drawn.
TEST_P(MeterLabelsTest, EveryLabelStandsWholeBetweenTheTicks)
{
    const int width = window_.meter_width;
    const auto [left_ticks, right_ticks] = tickColumns(kLeft, width);
    std::vector<int> tick_columns;
    for (int x : left_ticks) tick_columns.push_back(x);
    for (int x : right_ticks)
        if (x < kLeft + width) tick_columns.push_back(x);
    ASSERT_EQ(tick_columns.size(), 6u);
    const COLORREF white = rgb(255, 255, 255);
    for (int height : {80 * scale(), 150, 151, 301, 300 * scale()}) {
        SCOPED_TRACE("a bar " + std::to_string(height) + " high");
        const int top = 4, bottom = top + height;
        std::vector<Label> labels;
        Canvas canvas;
        ASSERT_TRUE(canvas.open(kLeft + width + 10, bottom + 10, [&](AxComponent *target) {
            written_.clear();
            ovSetScaleTextRecorder(
                [](void *data, AxGraphics *, int x, int y, const char *text) {
                    static_cast<std::vector<Label> *>(data)->push_back(Label{x, y, 0, 0, text});
                },
                &written_);
            ovDrawMeterBar(target, &window_, kLeft, top, height, 0.0);
            ovSetScaleTextRecorder(nullptr, nullptr);
            labels.clear();
            for (const Label &w : written_) labels.push_back(boxOf(w.left, w.top, w.text));
        }));
        canvas.save("editor_meter_labels_" + std::to_string(height) + "_" + std::to_string(scale()) +
                    (GetParam().language ? "_ja" : ""));
        std::vector<int> tick_rows;
        for (int level : {-48, -24, -12, -6, 0, -3, 3}) {
            if ((level == -3 || level == 3) && height <= 150) continue;
            tick_rows.push_back(bottom - static_cast<int>(std::floor((level + 60) * height / 66.0 + 0.5)));
        }
        for (int y : tick_rows)
            for (int x : tick_columns)
                EXPECT_EQ(canvas.pixel(x, y), white) << "no tick at (" << x << ", " << y << ")";
        std::set<std::string> drawn;
        for (const Label &label : labels) {
            SCOPED_TRACE("\"" + label.text + "\"");
            drawn.insert(label.text);
            EXPECT_GE(label.left, kLeft);
            EXPECT_LE(label.right, kLeft + width);
            EXPECT_GE(label.top, top);
            EXPECT_LE(label.bottom, bottom);
            for (int y : tick_rows)
                for (int x : tick_columns)
                    EXPECT_FALSE(x >= label.left && x < label.right && y >= label.top && y < label.bottom)
                        << "the tick at (" << x << ", " << y << ") runs into the label";
        }
        for (const char *level : {"-48", "-24", "-12"}) EXPECT_EQ(drawn.count(level), 1u) << level;
    }
}

// The meter keeps the width of the layout at the screen's scale when its
// widest label fits between the ticks, and otherwise grows by exactly what
// that label lacks.
TEST_P(MeterLabelsTest, MeterGrowsOnlyByWhatItsWidestLabelNeeds)
{
    const int width = window_.meter_width;
    const auto [left_ticks, right_ticks] = tickColumns(kLeft, width);
    int right_room = 0;
    for (int x : right_ticks) right_room += x < kLeft + width;
    int widest = 0;
    for (const char *level : kLevels) {
        const Label box = boxOf(0, 0, level);
        widest = std::max(widest, box.right - box.left);
    }
    const int needed = static_cast<int>(left_ticks.size()) + widest + right_room;
    EXPECT_EQ(width, std::max(20 * scale(), needed)) << "the widest label is " << widest << " pixels";
    EXPECT_EQ(window_.draw_width, window_.width - width);

    // A frequency window has no meter, whatever its labels need.
    OvWindowRec frequency = window_;
    frequency.data_type = OV_WINDOW_FREQUENCY_DATA;
    ovUpdateMeterWidth(&frequency);
    EXPECT_EQ(frequency.meter_width, 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, MeterLabelsTest,
                         ::testing::Values(Desktop{1.0, nullptr}, Desktop{2.0, nullptr}, Desktop{1.0, "ja"},
                                           Desktop{2.0, "ja"}),
                         [](const ::testing::TestParamInfo<Desktop> &info) {
                             return std::string(info.param.scale > 1.0 ? "Dpi192" : "Dpi96") +
                                    (info.param.language ? "Japanese" : "Default");
                         });

} // namespace
