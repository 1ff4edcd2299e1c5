// Scales of the wave windows: tick steps, positions and labels against
// values computed apart (tests/fixtures/editor/scale_ticks.tsv), label
// formats, axis titles, data ranges, and the drawn scales read back at a
// few pixels of a headless canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "drawing_canvas.h"
#include "editor_harness.h"
#include "golden_tsv.h"

#include "app/settings/config.h"
#include "app/wave/data_type.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/window_rec.h"
#include "vector/vector.h"

namespace {

using drawing_canvas::Canvas;
using drawing_canvas::rgb;

double num(const std::string &field) { return std::strtod(field.c_str(), nullptr); }

// The labelled ticks of a horizontal scale within [0, width] as the
// fixture lists them: "x:label,...".
std::string labelledTicks(double width, int log_flag, double factor, double zero_offset, double tick,
                          double ntick, int pn, int ndmin, int ndmax, double ppd)
{
    std::string out;
    for (int i = ndmin; i <= ndmax; i++)
        for (int j = 1; j <= (log_flag ? 9 : 1); j++) {
            const double v = log_flag ? std::log10(static_cast<double>(j)) + i : i * ntick;
            const int x = static_cast<int>(std::floor(v * factor + zero_offset + 0.5));
            const bool wanted = j == 1 || factor > 16 * ppd || (j == 5 && factor > 4 * ppd);
            if (x < 0 || x > width || !wanted) continue;
            char label[OV_TICK_LABEL_SIZE];
            if (log_flag)
                ovFormatTickLabel(label, tick, i, std::pow(10.0, v));
            else
                ovFormatTickLabel(label, tick, pn, i * ntick);
            out += (out.empty() ? "" : ",") + std::to_string(x) + ":" + label;
        }
    return out;
}

TEST(ScaleTicks, StepsPositionsAndLabelsMatchTheIndependentTable)
{
    std::vector<GoldenRow> rows = readGolden("scale_ticks.tsv");
    ASSERT_GE(rows.size(), 40u);
    for (const GoldenRow &row : rows) {
        ASSERT_EQ(row.size(), 13u);
        const int log_flag = row[0] == "log";
        const double width = num(row[1]), ppd = num(row[2]), min = num(row[3]), max = num(row[4]);
        SCOPED_TRACE(row[0] + " width " + row[1] + " over " + row[3] + " .. " + row[4]);
        double factor = 0, zero_offset = 0, x_min = 0, x_max = 0, tick = 0, ntick = 0, n = 0;
        int pn = 99, ndmin = 0, ndmax = 0;
        ASSERT_EQ(ovGetHScaleParams(width, log_flag, &factor, &zero_offset, &x_min, &x_max, min, max,
                                    num(row[5]), ppd, &tick, &ntick, &n, &pn, &ndmin, &ndmax),
                  1);
        EXPECT_DOUBLE_EQ(tick, num(row[6]));
        EXPECT_EQ(pn, std::atoi(row[7].c_str()));
        EXPECT_EQ(ndmin, std::atoi(row[8].c_str()));
        EXPECT_EQ(ndmax, std::atoi(row[9].c_str()));
        EXPECT_NEAR(factor, num(row[10]), 1e-9 * std::fabs(num(row[10])));
        EXPECT_NEAR(zero_offset, num(row[11]), 1e-6 + 1e-9 * std::fabs(num(row[11])));
        if (!log_flag) {
            EXPECT_DOUBLE_EQ(ntick, n * tick); // on a logarithmic axis a step is a decade
        }
        EXPECT_EQ(labelledTicks(width, log_flag, factor, zero_offset, tick, ntick, pn, ndmin, ndmax, ppd),
                  row[12]);
        if (!log_flag) {
            EXPECT_DOUBLE_EQ(x_min, min);
            EXPECT_DOUBLE_EQ(x_max, max);
        } else {
            EXPECT_NEAR(x_max, std::max(max, num(row[5]) / 2), 1e-9 * max);
        }
    }
}

TEST(ScaleTicks, StepOfAnEmptyRangeAndTheWorkedExample)
{
    int pn = 7;
    EXPECT_EQ(ovGetScaleTick(500, &pn, 0.0, 110), 1.0);
    EXPECT_EQ(pn, 0);
    EXPECT_EQ(ovGetScaleTick(440, &pn, 1.0, 110), 0.5);
    EXPECT_EQ(pn, 0);
    // Fewer than two divisions still count as two: 1 / 2 -> 0.5.
    EXPECT_EQ(ovGetScaleTick(50, &pn, 1.0, 110), 0.5);
    EXPECT_EQ(pn, 0);
}

TEST(ScaleTicks, LogarithmicAxisKeepsDecadesAndAFloorOfHalfAUnit)
{
    double tick = 0, ntick = 0, n = 0, data_width = 0, log_min = 0, log_max = 0;
    int pn = 5, ndmin = 0, ndmax = 0;
    ovCalcLogScaleTickParams(&tick, &ntick, &n, &pn, &data_width, &ndmin, &ndmax, &log_min, 1.0, 0.0, 20000.0,
                             &log_max);
    EXPECT_EQ(tick, 10.0);
    EXPECT_EQ(ntick, 1.0);
    EXPECT_EQ(pn, 0);
    EXPECT_DOUBLE_EQ(log_min, std::log10(0.5));
    EXPECT_DOUBLE_EQ(log_max, std::log10(20000.0));
    EXPECT_EQ(ndmin, -1);
    EXPECT_EQ(ndmax, 4);
    // A step of 0 would put the floor at 0 and log10(0) = -inf.
    ovCalcLogScaleTickParams(&tick, &ntick, &n, &pn, &data_width, &ndmin, &ndmax, &log_min, 0.0, 0.0, 100.0,
                             &log_max);
    EXPECT_TRUE(std::isfinite(log_min));
    EXPECT_EQ(ndmin, -1);
}

TEST(ScaleTicks, FactorsZeroOffsetsAndCollapsedRanges)
{
    struct Row {
        double width, sign;
        int vertical;
        double min, max, factor, zero;
    };
    const Row rows[] = {
        {400, 1, 0, -1, 3, 100, 100},                              // horizontal: min at the left edge
        {400, 1, 1, -1, 3, 100, 300},                              // vertical: max at the top
        {400, -1, 1, -1, 3, -100, -100},                           // flipped: the two exchanged
        {400, -1, 0, -1, 3, -100, -300}, {400, 1, 0, 2, 2, 1, -2}, // empty range: the factor is the sign
    };
    for (const Row &row : rows) {
        double zero = 0;
        EXPECT_DOUBLE_EQ(ovCalcScaleFactor(row.width, row.sign, row.vertical, &zero, row.min, row.max),
                         row.factor);
        EXPECT_DOUBLE_EQ(zero, row.zero);
    }
    // A vertical range of one value becomes the ticks around it.
    double factor = 0, zero = 0, y_min = 0, y_max = 0, tick = 0, ntick = 0, n = 0;
    int pn = 0, ndmin = 0, ndmax = 0;
    ovGetVScaleParams(1, 100, 0, &factor, &zero, &y_min, &y_max, 3.0, 3.0, 1.0, 35, &tick, &ntick, &n, &pn,
                      &ndmin, &ndmax);
    EXPECT_EQ(y_min, 2.0);
    EXPECT_EQ(y_max, 4.0);
    EXPECT_DOUBLE_EQ(factor, 50.0);
    EXPECT_DOUBLE_EQ(zero, 200.0);
    double width = 0, lo = 0, hi = 0;
    ovCalcScaleRangeFromTicks(-2, 3, &width, &lo, &hi, 0.5);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 1.5);
    EXPECT_EQ(width, 2.5);
}

TEST(ScaleLabels, FormatByStepAndExponent)
{
    struct Row {
        double tick;
        int pn;
        double value;
        const char *text;
        int exponent;
    };
    const Row rows[] = {
        {1, 0, 0.0, "0", 0},
        {1, -3, 0.012, "0.012", 0},
        {2, -1, -0.4, "-0.4", 0},
        {0.5, -1, 0.15, "0.15", 0}, // a mantissa below 1 needs one more digit
        {5, -5, 0.00005, "0.00005", 0},
        {0.2, -4, 0.00006, "0.00006", 0},
        {1, -6, 3e-6, "3x10e-6", 1},
        {0.5, -5, 1.5e-5, "1.5x10e-5", 1},
        {0.5, 0, 1.5, "1.5", 0},
        {0.1, 0, 0.3, "0.3", 0},
        {1, 2, 300, "300", 0},
        {5, 5, 1500000 - 1000000, "500000", 0},
        {2, 6, 4e6, "4x10e6", 1},
        {0.5, 8, 5e7, "0.5x10e8", 1},
        {1, 7, -3e7, "-3x10e7", 1},
    };
    for (const Row &row : rows) {
        char text[OV_TICK_LABEL_SIZE];
        EXPECT_EQ(ovFormatTickLabel(text, row.tick, row.pn, row.value), row.exponent) << row.text;
        EXPECT_STREQ(text, row.text);
    }
}

TEST(ScaleLabels, TrailingZerosOnlyAfterThePoint)
{
    struct Row {
        const char *in, *out;
    };
    for (const Row &row :
         {Row{"1.500", "1.5"}, Row{"2.000", "2"}, Row{"0.000", "0"}, Row{"100", "100"}, Row{"0", "0"},
          Row{"0:00:01.500000", "0:00:01.5"}, Row{"1:02:00.000000", "1:02:00"}}) {
        char text[32];
        snprintf(text, sizeof text, "%s", row.in);
        EXPECT_STREQ(ovTrimTrailingZeros(text), row.out) << row.in;
    }
}

TEST(ScaleTitles, HorizontalTitleByWindowAndTimeFormat)
{
    auto config = std::make_unique<OvConfigRec>();
    struct Row {
        int data_type, time_format;
        const char *name, *unit;
    };
    const Row rows[] = {
        {OV_WINDOW_TIME_DATA, 0, "Time", "[s]"},
        {OV_WINDOW_TIME_DATA, 1, "Time", "[ms]"},
        {OV_WINDOW_TIME_DATA, 2, "Time", "[points]"},
        {OV_WINDOW_TIME_DATA, 3, "Time", "[s]"},
        {OV_WINDOW_TIME_DATA, 4, "Time", "[ms]"},
        {OV_WINDOW_FREQUENCY_DATA, 1, "Frequency", "[Hz]"},
        {OV_WINDOW_FREQUENCY_DATA, 2, "Frequency", "[Hz]"},
    };
    for (const Row &row : rows) {
        config->time_format = row.time_format;
        const char *name = nullptr, *unit = nullptr;
        EXPECT_EQ(ovGetXAxisTitle(config.get(), row.data_type, &name, &unit), 1);
        EXPECT_STREQ(name, row.name);
        EXPECT_STREQ(unit, row.unit) << row.time_format;
    }
}

TEST(ScaleTitles, VerticalTitleByDataType)
{
    auto config = std::make_unique<OvConfigRec>();
    struct Row {
        int num_order, code, specgram, percent, data_type;
        const char *title;
    };
    const Row rows[] = {
        {1, 0, 0, 0, OV_WINDOW_TIME_DATA, "Amplitude"},
        {1, 0, 0, 1, OV_WINDOW_TIME_DATA, "Amplitude [%]"},
        {1, 0, 0, 1, OV_WINDOW_FREQUENCY_DATA, "Amplitude"}, // percent only in time windows
        {1, 134, 0, 1, OV_WINDOW_TIME_DATA, "Amplitude [%]"},
        {1, 129, 0, 1, OV_WINDOW_FREQUENCY_DATA, "Magnitude [dB]"},
        {1, 262, 0, 0, OV_WINDOW_TIME_DATA, "Power [dB]"},
        {1, 70, 0, 0, OV_WINDOW_TIME_DATA, "F0 [Hz]"},
        {1, 513, 0, 0, OV_WINDOW_FREQUENCY_DATA, "Phase [rad]"},
        {257, 129, 1, 0, OV_WINDOW_TIME_DATA, "Frequency [Hz]"},
        {257, 129, 0, 0, OV_WINDOW_TIME_DATA, "Order"},
    };
    for (const Row &row : rows) {
        OvWaveCoreRec core{};
        OvWaveRec wave{};
        wave.core = &core;
        wave.num_order = row.num_order;
        if (row.code) {
            ASSERT_EQ(ovSetDataType(&wave, row.code), 1);
        }
        config->percent_amplitude = row.percent;
        OvWindowRec window{};
        window.config = config.get();
        window.data_type = row.data_type;
        char title[OV_AXIS_TITLE_SIZE];
        EXPECT_EQ(ovGetYAxisTitle(title, &window, &wave, row.specgram), 1);
        EXPECT_STREQ(title, row.title) << row.code;
    }
}

// A spectrogram-like document: 257 orders on a frequency axis.
struct OrderData {
    OvWaveRec wave{};
    OvWaveRec source{};
    OvWindowRec window{};
    OrderData()
    {
        wave.num_order = 257;
        wave.freq_axis = 1;
        wave.samp_rate = 100.0; // frames per second
        source.samp_rate = 48000.0;
        window.wave = &source;
        window.amp_min = 0.0;
        window.amp_max = -1.0; // automatic
        window.log_axis = 1;
        window.y_sign = 1;
    }
};

TEST(ScaleRanges, OrderAxisLinearAndLogarithmic)
{
    OrderData d;
    double lo = 0, hi = 0;
    EXPECT_DOUBLE_EQ(ovGetDataRange(&d.window, &d.wave, 0, &lo, &hi), 256.0);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 256.0);
    EXPECT_DOUBLE_EQ(ovGetDataRange(&d.window, &d.wave, 1, &lo, &hi), std::log10(256.0) - std::log10(0.5));
    EXPECT_DOUBLE_EQ(lo, std::log10(0.5));
    // Without a logarithmic window axis the flag changes nothing.
    d.window.log_axis = 0;
    ovGetDataRange(&d.window, &d.wave, 1, &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    d.window.log_axis = 1;

    // A manual range is clipped into the axis, in linear or log units.
    d.window.amp_min = -10.0;
    d.window.amp_max = 100.0;
    ASSERT_EQ(ovGetOrderMinMax(&d.window, &d.wave, 0, 0, &lo, &hi), 1);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 100.0);
    ASSERT_EQ(ovGetOrderMinMax(&d.window, &d.wave, 1, 0, &lo, &hi), 1);
    EXPECT_DOUBLE_EQ(lo, std::log10(0.5));
    EXPECT_DOUBLE_EQ(hi, 2.0);
    ASSERT_EQ(ovGetOrderMinMax(&d.window, &d.wave, 1, 1, &lo, &hi), 1);
    EXPECT_DOUBLE_EQ(lo, 0.5);
    EXPECT_DOUBLE_EQ(hi, 100.0);
    EXPECT_DOUBLE_EQ(ovGetOrderRange(&d.window, &d.wave, 1, &lo, &hi), std::log10(100.0) - std::log10(0.5));
    EXPECT_DOUBLE_EQ(ovGetOrderRange(&d.window, &d.wave, 0, &lo, &hi), 100.0);
    d.window.amp_min = 1000.0;
    d.window.amp_max = 2000.0; // above the axis: an empty range at its top
    ASSERT_EQ(ovGetOrderMinMax(&d.window, &d.wave, 0, 0, &lo, &hi), 1);
    EXPECT_EQ(lo, 1000.0);
    EXPECT_EQ(hi, 1000.0);
    EXPECT_EQ(ovGetOrderRange(&d.window, &d.wave, 0, &lo, &hi), 1.0);
    EXPECT_DOUBLE_EQ(ovGetDataRangeDefault(&d.window, nullptr, 0, &lo, &hi), 1.0);
    EXPECT_EQ(lo, 0.0);
}

TEST(ScaleRanges, DataFactorsOfSpectrogramsAndPercent)
{
    OrderData d;
    double lo = 0, hi = 0;
    int log_flag = -1;
    // Hertz per order from the document's sampling rate.
    EXPECT_DOUBLE_EQ(ovCalcDataFactor(&d.window, &d.wave, 1, &lo, &hi, &log_flag, 0.0, 256.0), 93.75);
    EXPECT_DOUBLE_EQ(hi, 24000.0);
    EXPECT_EQ(log_flag, 1);
    EXPECT_EQ(ovCalcDataFactor(&d.window, &d.wave, 0, &lo, &hi, &log_flag, 0.0, 256.0), 1.0);

    auto config = std::make_unique<OvConfigRec>();
    config->percent_amplitude = 1;
    OvWaveRec mono{};
    mono.num_order = 1;
    mono.samp_bit = 16;
    OvWindowRec window{};
    window.config = config.get();
    window.data_type = OV_WINDOW_TIME_DATA;
    EXPECT_DOUBLE_EQ(ovCalcDataFactor(&window, &mono, 0, &lo, &hi, &log_flag, -16384.0, 32768.0),
                     100.0 / 32768);
    EXPECT_DOUBLE_EQ(lo, -50.0);
    EXPECT_DOUBLE_EQ(hi, 100.0);
    EXPECT_EQ(log_flag, 0);
    window.data_type = OV_WINDOW_FREQUENCY_DATA;
    EXPECT_EQ(ovCalcDataFactor(&window, &mono, 0, &lo, &hi, &log_flag, -1.0, 1.0), 1.0);
}

// Drawn scales on the editor's "Scale" graphics.
class DrawnScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor_harness::startEditor({});
        config = std::make_unique<OvConfigRec>(ovConfig);
        config->draw_scale = 1;
        config->draw_grid = 1;
        config->time_format = 0;
        scale_pixel = static_cast<COLORREF>(axColorNameToPixelArch(config->scale_fg));
    }
    void TearDown() override { editor_harness::stopEditor(); }

    static bool isWhite(COLORREF pixel) { return pixel == rgb(255, 255, 255); }
    // Pixels other than white within a rectangle.
    static int inked(const Canvas &canvas, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) count += !isWhite(canvas.pixel(x, y));
        return count;
    }
    int scaleColoured(const Canvas &canvas, int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) count += canvas.pixel(x, y) == scale_pixel;
        return count;
    }

    std::unique_ptr<OvConfigRec> config;
    COLORREF scale_pixel = 0;
};

TEST_F(DrawnScaleTest, HorizontalScaleGridSeparatorAndLabelsUnderTheLastChannel)
{
    // Two channels of 100 rows over 0 .. 6 s on 600 pixels: a tick every
    // 2 s at x 0, 200, 400 and 600.
    Canvas canvas;
    ASSERT_TRUE(canvas.open(620, 210, [&](AxComponent *target) {
        for (int channel = 0; channel < 2; channel++)
            ovDrawHScale(config.get(), target, OV_WINDOW_TIME_DATA, 2, channel, 600, 0.0, 6.0, 1.0 / 8000,
                         100, channel * 100, channel * 100 + 100, 0);
    }));
    canvas.save("editor_hscale_two_channels");
    // Dotted grid: about every other pixel of the line in both bands.
    for (int band = 0; band < 2; band++) {
        const int top = band * 100 + 10, bottom = band * 100 + 70;
        const int dots = scaleColoured(canvas, 200, top, 200, bottom);
        EXPECT_GT(dots, (bottom - top) / 4) << band;
        EXPECT_LT(dots, (bottom - top) * 3 / 4) << band;
        EXPECT_EQ(scaleColoured(canvas, 300, top, 300, bottom), 0) << band; // between ticks
    }
    // The separator along the bottom of each band; no line at the top of the first.
    EXPECT_EQ(scaleColoured(canvas, 10, 100, 590, 100), 581);
    EXPECT_EQ(scaleColoured(canvas, 10, 200, 590, 200), 581);
    EXPECT_EQ(scaleColoured(canvas, 250, 0, 350, 0), 0);
    // Tick marks: 5 pixels down from the top and up from the bottom of a band.
    EXPECT_EQ(scaleColoured(canvas, 400, 101, 400, 104), 4);
    EXPECT_EQ(scaleColoured(canvas, 400, 195, 400, 199), 5);
    // Labels "2" and "4" only under the last channel, centred on their
    // ticks above the band's bottom; "0" at x 0 is not written (x < 65).
    for (int x : {200, 400}) {
        EXPECT_GT(inked(canvas, x - 8, 180, x - 1, 193) + inked(canvas, x + 1, 180, x + 8, 193), 3) << x;
        EXPECT_EQ(inked(canvas, x - 8, 80, x - 1, 93) + inked(canvas, x + 1, 80, x + 8, 93), 0) << x;
    }
    EXPECT_EQ(inked(canvas, 1, 175, 64, 194), 0);
    EXPECT_EQ(inked(canvas, 1, 75, 64, 94), 0);
}

TEST_F(DrawnScaleTest, RangeFarBeyondTheTickIndicesDrawsItsLinesAndNoTicks)
{
    // A deep zoom far from 0: the tick indices would pass the int range.
    Canvas canvas;
    ASSERT_TRUE(canvas.open(400, 110, [&](AxComponent *target) {
        EXPECT_EQ(ovDrawHScale(config.get(), target, OV_WINDOW_TIME_DATA, 1, 0, 400, 5754530.0,
                               5754530.00063939, 1e-9, 100, 0, 100, 0),
                  1);
    }));
    EXPECT_EQ(scaleColoured(canvas, 0, 100, 399, 100), 400); // the bottom line
    EXPECT_EQ(inked(canvas, 0, 1, 399, 99), 0);              // no grid, tick or label
    int ndmin = 0, ndmax = 0;
    ovCalcScaleTickParams(400, nullptr, nullptr, nullptr, nullptr, nullptr, &ndmin, -167.459, -167.45899972,
                          110, &ndmax);
    EXPECT_LE(ndmin, ndmax);
}

TEST_F(DrawnScaleTest, WithoutGridADottedLineMarksZero)
{
    config->draw_grid = 0;
    struct Band {
        double min, max;
        bool zero_line;
    };
    const Band bands[] = {{-1.0, 1.0, true}, {0.5, 1.5, false}, {-3.0, 1.0, true}};
    Canvas canvas;
    ASSERT_TRUE(canvas.open(300, 300, [&](AxComponent *target) {
        for (int channel = 0; channel < 3; channel++) {
            double factor = 0, zero = 0;
            ovDrawVScale(config.get(), target, 3, channel, 1, 300, 0, bands[channel].min, bands[channel].max,
                         1.0, 100, 0, channel * 100, channel * 100 + 100, "Amplitude", 1, 0, &factor, &zero);
        }
    }));
    canvas.save("editor_vscale_zero_lines");
    for (int channel = 0; channel < 3; channel++) {
        const Band &band = bands[channel];
        const int y =
            channel * 100 + static_cast<int>(std::floor(100 * band.max / (band.max - band.min) + 0.5));
        SCOPED_TRACE(channel);
        const int dots = scaleColoured(canvas, 60, y, 280, y);
        if (band.zero_line) {
            EXPECT_GT(dots, 50);
            EXPECT_LT(dots, 170);
        } else {
            EXPECT_EQ(scaleColoured(canvas, 60, channel * 100 + 10, 280, channel * 100 + 90), 0);
        }
    }
}

TEST_F(DrawnScaleTest, VerticalGridTicksAndLabelsInsideThePlot)
{
    // -1 .. 1 over 200 rows: ticks every 0.5 at rows 0, 50, 100, 150, 200.
    double factor = 0, zero = 0;
    Canvas canvas;
    ASSERT_TRUE(canvas.open(300, 210, [&](AxComponent *target) {
        ovDrawVScale(config.get(), target, 1, 0, 1, 300, 0, -1.0, 1.0, 2.0, 200, 0, 0, 200, "Amplitude", 1, 0,
                     &factor, &zero);
    }));
    canvas.save("editor_vscale_grid");
    EXPECT_DOUBLE_EQ(factor, 200.0); // 100 pixels a unit times the data factor
    EXPECT_DOUBLE_EQ(zero, 100.0);
    for (int y : {50, 100, 150}) {
        const int dots = scaleColoured(canvas, 60, y, 280, y);
        EXPECT_GT(dots, 50) << y;
        EXPECT_LT(dots, 170) << y;
        EXPECT_EQ(scaleColoured(canvas, 0, y, 4, y), 5) << y;     // left mark
        EXPECT_EQ(scaleColoured(canvas, 296, y, 299, y), 4) << y; // right mark, from x 300 on
        EXPECT_GT(inked(canvas, 10, y - 8, 40, y + 6), 3) << y;   // label at x 10
    }
    EXPECT_EQ(scaleColoured(canvas, 60, 75, 280, 75), 0);
    // The top and bottom labels are kept inside the band.
    EXPECT_GT(inked(canvas, 10, 2, 40, 14), 3);
    EXPECT_GT(inked(canvas, 10, 186, 40, 198), 3);
    EXPECT_EQ(inked(canvas, 0, 201, 299, 209), 0);
}

} // namespace

namespace {

TEST_F(DrawnScaleTest, PrintedScalesFrameThePlotWithBlackLabelsAndTitles)
{
    // One band from row 20 to 220 right of x 80, as a printed page lays it
    // out: labels outside the plot, a frame and both axis titles.
    const int left = 80, top = 20, width = 380, bottom = 220;
    config->draw_scale = 0; // printing writes the scales all the same
    Canvas canvas;
    ASSERT_TRUE(canvas.open(500, 300, [&](AxComponent *target) {
        double factor = 0, zero = 0, x_min = 0, x_max = 0, tick = 0, ntick = 0, n = 0;
        int pn = 0, ndmin = 0, ndmax = 0;
        ovGetHScaleParams(width, 0, &factor, &zero, &x_min, &x_max, 0.0, 2.0, 0.001, 110, &tick, &ntick, &n,
                          &pn, &ndmin, &ndmax);
        ovDrawHScaleCore(config.get(), target, OV_WINDOW_TIME_DATA, 1, 0, left, top, width, factor, zero,
                         tick, ntick, pn, 110, 0, bottom - top, 0, top, bottom, ndmin, ndmax, 0, 1);
        ovGetVScaleParams(1, bottom - top, 0, &factor, &zero, &x_min, &x_max, -1.0, 1.0, 1.0, 35, &tick,
                          &ntick, &n, &pn, &ndmin, &ndmax);
        config->draw_scale = 1; // the vertical scale of a print still asks for it
        ovDrawVScaleCore(config.get(), target, 1, 0, left, width, 0, factor, zero, tick, ntick, pn, 35, 0,
                         top, bottom, ndmin, ndmax, "Amplitude", 0, 1);
    }));
    canvas.save("editor_printed_scales");
    const COLORREF black = rgb(0, 0, 0);
    auto blackIn = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) count += canvas.pixel(x, y) == black;
        return count;
    };
    EXPECT_GE(blackIn(left, top + 30, left, bottom - 30), bottom - top - 70); // frame, left
    EXPECT_GE(blackIn(left + width - 1, top + 30, left + width, bottom - 30), bottom - top - 60);   // right
    EXPECT_GE(blackIn(left + 30, bottom, left + width - 30, bottom), width - 70);                   // bottom
    EXPECT_GT(blackIn(left + width / 2 - 30, bottom + 20, left + width / 2 + 30, bottom + 45), 10); // x title
    EXPECT_GT(blackIn(left - 40, top, left - 2, bottom), 20);                           // y labels
    EXPECT_GT(blackIn(0, top + 40, left - 45, bottom - 40), 10);                        // y title
    EXPECT_EQ(blackIn(left + 20, top + 20, left + width - 20, bottom - 20) > 0, false); // inside: grid only
    // The shared object is back to its screen settings.
    AxGraphics *scale = ovGetGraphicsRec()->scale;
    EXPECT_EQ(axGetForegroundPixel(scale), axColorNameToPixelArch(config->scale_fg));
    EXPECT_EQ(scale->graphics.line_width, 1);
    EXPECT_EQ(scale->graphics.string_alignment, 0);
    EXPECT_EQ(scale->graphics.string_rotation, 0);
    EXPECT_EQ(scale->graphics.line_type, 0);
}

} // namespace

namespace {

// A constant-Q document: bins at 0, 100 and 200 Hz on a frequency axis.
struct CustomAxisData {
    OvWaveRec wave{};
    OvWindowRec window{};
    CustomAxisData()
    {
        wave.num_order = 3;
        wave.freq_axis = 1;
        wave.custom_axis_flag = 1;
        wave.custom_x_axis = xdvinit(0.0, 100.0, 200.0);
        window.amp_min = 0.0;
        window.amp_max = -1.0;
        window.log_axis = 1;
    }
    ~CustomAxisData() { xdvfree(wave.custom_x_axis); }
    CustomAxisData(const CustomAxisData &) = delete;
    CustomAxisData &operator=(const CustomAxisData &) = delete;
};

TEST(ScaleRanges, CustomAxisUsesTheBinFrequencies)
{
    CustomAxisData d;
    ASSERT_EQ(d.wave.custom_x_axis->length, 3);
    double lo = 0, hi = 0;
    EXPECT_DOUBLE_EQ(ovGetDataRange(&d.window, &d.wave, 0, &lo, &hi), 200.0);
    EXPECT_EQ(lo, 0.0);
    // A first bin at 0 Hz: the axis starts one bin spacing below the second
    // bin on the logarithmic scale (100 / 2 = 50 Hz).
    ovGetDataRange(&d.window, &d.wave, 1, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, std::log10(50.0));
    EXPECT_DOUBLE_EQ(hi, std::log10(200.0));
    d.window.amp_min = 0.0;
    d.window.amp_max = 150.0;
    ovGetAmplitudeRange(&d.window, &d.wave, 1, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, std::log10(50.0)); // a value <= 0 becomes the axis's lowest
    EXPECT_DOUBLE_EQ(hi, std::log10(150.0));
    ovGetAmplitudeRange(&d.window, &d.wave, 0, &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 150.0);
    EXPECT_DOUBLE_EQ(ovGetOrderRange(&d.window, &d.wave, 1, &lo, &hi), std::log10(150.0) - std::log10(50.0));
    EXPECT_DOUBLE_EQ(lo, 50.0);
    EXPECT_DOUBLE_EQ(hi, 150.0);
    EXPECT_DOUBLE_EQ(ovGetOrderRange(&d.window, &d.wave, 0, &lo, &hi), 150.0);
    // Bin frequencies are hertz already: no factor for the spectrogram.
    int log_flag = 0;
    EXPECT_EQ(ovCalcDataFactor(&d.window, &d.wave, 1, &lo, &hi, &log_flag, 0.0, 200.0), 1.0);
}

TEST(ScaleRanges, HorizontalRangeInTheDisplayUnit)
{
    auto config = std::make_unique<OvConfigRec>();
    OvWaveRec wave{};
    wave.samp_rate = 8000.0;
    wave.num_channel = 1;
    wave.num_order = 1;
    wave.total_length = 48000;
    wave.length = 48000;
    wave.plugin_name = const_cast<char *>("input_raw");
    OvWindowRec window{};
    window.config = config.get();
    window.wave = &wave;
    window.length = 48000;
    struct Row {
        int time_format;
        double x_min, x_max;
    };
    for (const Row &row : {Row{0, 1.0, 2.0}, Row{1, 1000.0, 2000.0}, Row{2, 8000.0, 16000.0}}) {
        config->time_format = row.time_format;
        double x_min = 0, x_max = 0, unit = 0;
        ASSERT_EQ(ovGetXRange(&window, 8000, 8001, &x_min, &x_max, &unit), 1);
        EXPECT_DOUBLE_EQ(x_min, row.x_min) << row.time_format;
        EXPECT_DOUBLE_EQ(x_max, row.x_max) << row.time_format;
        EXPECT_DOUBLE_EQ(unit, row.x_max / 16000) << row.time_format;
    }
    double x_min = 0, x_max = 0, unit = 0;
    ovGetXRange(&window, 0, 1, &x_min, &x_max, &unit);
    EXPECT_EQ(unit, 1.0); // the last index is 0
}

TEST_F(DrawnScaleTest, OverviewScaleSpansTheWholeDocument)
{
    // 6 s of 8 kHz over 600 pixels: grid lines at 2 s and 4 s.
    OvWaveRec wave{};
    wave.samp_rate = 8000.0;
    wave.num_channel = 1;
    wave.num_order = 1;
    wave.samp_bit = 16;
    wave.total_length = wave.length = 48001;
    wave.plugin_name = const_cast<char *>("input_raw");
    OvWindowRec window{};
    window.config = config.get();
    window.wave = &wave;
    window.length = 48001;
    window.y_sign = 1;
    Canvas canvas;
    ASSERT_TRUE(canvas.open(600, 60, [&](AxComponent *target) {
        EXPECT_EQ(ovDrawOverviewHScale(target, &window, &wave, 0, wave.total_length, 600, 50, 0, 50), 1);
    }));
    for (int x : {200, 400}) EXPECT_GT(scaleColoured(canvas, x, 5, x, 40), 8) << x;
    EXPECT_EQ(scaleColoured(canvas, 300, 5, 300, 40), 0);
    EXPECT_GT(inked(canvas, 392, 30, 408, 42), 3); // "4" under the only channel

    // The strip's vertical factor: 50 rows over the data range, in percent
    // of full scale when the settings ask for it.
    config->percent_amplitude = 1;
    double factor = 0, zero = 0;
    ASSERT_EQ(
        ovGetOverviewVScaleParams(nullptr, &window, &wave, 0, 50, 0, 50, -16384.0, 16384.0, &factor, &zero),
        1);
    EXPECT_DOUBLE_EQ(factor, 50.0 / 100.0 * (100.0 / 32768)); // rows per percent x percent per value
    EXPECT_DOUBLE_EQ(zero, 25.0);
}

} // namespace
