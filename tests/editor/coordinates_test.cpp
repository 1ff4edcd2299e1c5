// Coordinate conversions of the wave window: samples, pixels, seconds or
// hertz and orders at the zoom extremes and over constant-Q bins, the
// look-ups under a position and the cursor that linked windows share.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "editor_harness.h"
#include "golden_tsv.h"

#include "app/settings/config.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/cursor.h"
#include "native/input/input.h"
#include "native/testing.h"
#include "toolkit/core/primitive.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"
#include "vector/vector.h"

namespace {

DVector makeAxis(double *data, size_t count)
{
    DVector axis{};
    axis.length = static_cast<int32_t>(count);
    axis.data = data;
    return axis;
}

// A window over a stand-in document: only the geometry fields are read.
struct Scene {
    OvConfigRec config{};
    OvWaveRec wave{};
    OvWindowRec window{};
    OvSubAreaRec area{};
    std::vector<double> bins;
    DVector axis{};

    Scene()
    {
        wave.num_channel = 1;
        wave.num_order = 1;
        wave.sel_channel = -1;
        window.config = &config;
        window.wave = &wave;
        window.sel_st_d = window.sel_ed_d = -1;
    }
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    void view(double rate, int64_t total, int64_t offset, int64_t length, int width)
    {
        wave.samp_rate = rate;
        wave.total_length = total;
        window.offset = offset;
        window.length = length;
        window.width = width;
        window.overview_width = width;
    }
    void useBins(const std::vector<double> &values)
    {
        bins = values;
        axis = makeAxis(bins.data(), bins.size());
        wave.custom_x_axis = &axis;
    }
    // A spectrogram band of num_order orders, channels of 100 pixels from y 20.
    OvSubAreaRec *band(int num_order, int channels)
    {
        wave.num_order = num_order;
        wave.num_channel = channels;
        area = OvSubAreaRec{};
        area.wave = &wave;
        area.specgram_flag = 1;
        area.y_d = 20.0;
        area.height_d = 100.0 * channels;
        area.channel_height = 100.0;
        window.first_sub_area = window.last_sub_area = &area;
        return &area;
    }
};

// Constant-Q bins, 12 per octave from 55 Hz to 880 Hz.
std::vector<double> cqtBins()
{
    std::vector<double> bins;
    for (int k = 0; k <= 48; k++) bins.push_back(55.0 * std::pow(2.0, k / 12.0));
    return bins;
}

void setUp(Scene &s, const std::string &setup, const GoldenRow &row)
{
    s.view(std::stod(row[2]), std::stoll(row[3]), std::stoll(row[4]), std::stoll(row[5]), std::stoi(row[6]));
    if (setup != "time") s.window.data_type = OV_WINDOW_FREQUENCY_DATA;
    if (setup == "freqlog" || setup == "cqtlog") s.window.log_axis = 1;
    if (setup == "cqt" || setup == "cqtlog" || setup == "cqtorder") s.useBins(cqtBins());
    if (setup == "order") s.band(513, 1);
    if (setup == "cqtorder") s.band(49, 1);
}

TEST(CoordinateTable, ConversionsMatchTheIndependentlyComputedTable)
{
    std::vector<GoldenRow> rows = readGolden("coordinates.tsv");
    ASSERT_GT(rows.size(), 100u);
    for (const GoldenRow &row : rows) {
        ASSERT_EQ(row.size(), 10u);
        Scene s;
        setUp(s, row[1], row);
        const std::string &op = row[7];
        double in = std::stod(row[8]);
        double expected = std::stod(row[9]);
        OvWindowRec *w = &s.window;
        SCOPED_TRACE(row[0] + ": " + op + "(" + row[8] + ")");
        if (op == "s2p")
            EXPECT_EQ(ovSampToDrawPos(w, in), static_cast<int>(expected));
        else if (op == "p2s")
            EXPECT_EQ(ovDrawPosToSamp(w, in), static_cast<int64_t>(expected));
        else if (op == "sec2p")
            EXPECT_EQ(ovSecToDrawPos(w, in), static_cast<int>(expected));
        else if (op == "s2ov")
            EXPECT_EQ(ovSampToOverviewDisp(w, in), static_cast<int>(expected));
        else if (op == "ov2s")
            EXPECT_EQ(ovOverviewDispToSamp(w, in), static_cast<int64_t>(expected));
        else if (op == "dim2s")
            EXPECT_EQ(ovDimToSamp(w, in), static_cast<int64_t>(expected));
        else if (op == "s2dim")
            EXPECT_NEAR(ovSampToDim(w, static_cast<int64_t>(in)), expected, 1e-9 * (1 + expected));
        else if (op == "dim2frac")
            EXPECT_NEAR(ovTargetDimToSampFraction(w, &s.wave, in), expected, 1e-9);
        else if (op == "o2f")
            EXPECT_NEAR(ovOrderToFreq(w, &s.area, static_cast<int>(in)), expected, 1e-9);
        else if (op == "f2o")
            EXPECT_EQ(ovFreqToOrder(w, &s.area, in), static_cast<int>(expected));
        else
            ADD_FAILURE() << "unknown operation " << op;
    }
}

// Pixel -> sample -> pixel stays within a pixel at every zoom; sample ->
// pixel -> sample within a sample wherever a sample has a pixel of its own.
TEST(CoordinateRoundTrip, PixelsAndSamplesComeBackWithinOneStep)
{
    const int64_t hour = 3600LL * 48000;
    struct View {
        const char *name;
        int64_t offset, length;
        int width;
    } views[] = {
        {"1 sample per pixel at the start", 0, 1601, 1600},
        {"1 sample per pixel at the end", hour - 1601, 1601, 1600},
        {"4 pixels per sample", hour - 401, 401, 1600},
        {"1 hour per 100 pixels", 0, hour, 100},
        {"a minute per 1600 pixels", 1234567, 60 * 48000, 1600},
    };
    for (const View &v : views) {
        Scene s;
        s.view(48000.0, hour, v.offset, v.length, v.width);
        // Where a sample spans several pixels, a pixel comes back to the
        // nearest pixel of its sample.
        double pixels_per_sample = static_cast<double>(v.width) / static_cast<double>(v.length - 1);
        double pixel_slack = std::max(1.0, std::ceil(pixels_per_sample / 2.0));
        for (int p = 0; p <= v.width; p++) {
            int64_t samp = ovDrawPosToSamp(&s.window, p);
            ASSERT_NEAR(ovSampToDrawPos(&s.window, static_cast<double>(samp)), p, pixel_slack)
                << v.name << " pixel " << p;
        }
        if (v.length - 1 > v.width) continue;
        for (int64_t samp = v.offset; samp < v.offset + v.length; samp++) {
            int p = ovSampToDrawPos(&s.window, static_cast<double>(samp));
            ASSERT_NEAR(ovDrawPosToSamp(&s.window, p), samp, 1) << v.name << " sample " << samp;
            double sec = ovSampToDim(&s.window, samp);
            ASSERT_EQ(ovDimToSamp(&s.window, sec), samp) << v.name;
        }
    }
}

// A frequency taken to its fractional bin and interpolated back is the
// same frequency, on a linear and on a logarithmic axis; its whole bin is
// the nearest one, the fraction rounded with halves going down.
TEST(CustomAxis, FractionalBinsInterpolateBackToTheirFrequency)
{
    std::vector<double> bins = cqtBins();
    DVector axis = makeAxis(bins.data(), bins.size());
    for (int log_flag = 0; log_flag <= 1; log_flag++) {
        auto value = [&](double f) { return log_flag ? std::log10(f) : f; };
        for (double hz = 55.0; hz <= 880.0; hz *= 1.0137) {
            double fraction = -1.0;
            int64_t index = ovFindCustomXIndex(&axis, axis.length, log_flag, &fraction, hz);
            int64_t i = static_cast<int64_t>(fraction);
            double t = fraction - static_cast<double>(i);
            double back = i + 1 < axis.length ? value(bins[i]) + (value(bins[i + 1]) - value(bins[i])) * t
                                              : value(bins[i]);
            ASSERT_NEAR(back, value(hz), 1e-9) << hz << " Hz, log " << log_flag;
            EXPECT_EQ(index, static_cast<int64_t>(std::ceil(fraction - 0.5)))
                << hz << " Hz, log " << log_flag;
        }
    }
}

// Bins of 100, 200 and 400 Hz: the nearest bin, the walk from a later start
// and the fraction measured inside the interval that holds the value.
TEST(CustomAxis, NearestBinAndFractionForTheThreeBinExample)
{
    double bins[] = {100.0, 200.0, 400.0};
    DVector axis = makeAxis(bins, 3);
    struct Case {
        int64_t start;
        double x;
        int64_t index;
        double fraction;
    } cases[] = {
        {0, 150.0, 0, 0.5},  // on the centre: the lower bin
        {0, 151.0, 1, 0.51}, // (151 - 100) / (200 - 100) past bin 0
        {0, 300.0, 1, 1.5},  {0, 350.0, 2, 1.75}, {0, 500.0, 2, 2.0},
        {0, 50.0, 0, 0.0},   {2, 151.0, 1, 0.51}, // walking down from the last bin
        {2, 120.0, 0, 0.2},  {1, 250.0, 1, 1.25},
    };
    for (const Case &c : cases) {
        double fraction = -1.0;
        EXPECT_EQ(ovXValueToCustomXIndex(&axis, c.start, 2, 0, &fraction, c.x), c.index)
            << c.x << " from " << c.start;
        EXPECT_NEAR(fraction, c.fraction, 1e-12) << c.x << " from " << c.start;
    }
}

TEST(CustomAxis, LowestLogarithmicFrequencyOfAnAxisStartingAtZero)
{
    struct Case {
        int64_t count;
        double f0, f1, f2;
        double expected;
    } cases[] = {
        {3, 25.0, 50.0, 100.0, std::log10(25.0)}, // a positive first bin is its own floor
        {3, 0.0, 50.0, 100.0, std::log10(25.0)},  // one log step below the second bin
        {3, 0.0, 0.6, 100.0, std::log10(0.5)},    // never below 0.5 Hz
        {2, 0.0, 0.25, 0.0, std::log10(0.25)},    {2, 0.0, 10.0, 0.0, std::log10(0.5)},
        {1, 0.0, 0.0, 0.0, std::log10(0.5)},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ovGetCustomXAxisLogMinValues(c.count, c.f0, c.f1, c.f2), c.expected, 1e-12)
            << c.count << " " << c.f1;
}

TEST(CoordinateEdges, SmallWindowsAndFailureValues)
{
    Scene s;
    s.view(8000.0, 1000, 200, 10, 100);
    OvWindowRec *w = &s.window;
    // Ten samples over 100 pixels: 100 / 9 pixels per sample.
    EXPECT_EQ(ovSampToDrawPos(w, 200), 0);
    EXPECT_EQ(ovSampToDrawPos(w, 209), 100);
    EXPECT_EQ(ovSampToDrawPos(w, 201), 11);
    EXPECT_EQ(ovDrawPosToSamp(w, 50), 205);
    EXPECT_EQ(ovSampLengthToPixels(w, 9), 100);
    // A view of one sample puts everything at pixel 0.
    s.window.length = 1;
    EXPECT_EQ(ovSampToDrawPos(w, 200), 0);
    EXPECT_EQ(ovSampToDrawPos(w, 999), 0);
    EXPECT_EQ(ovSampLengthToPixels(w, 5), 0);
    s.window.length = 10;
    // Failures: -1 for no window, no wave or a negative input.
    EXPECT_EQ(ovSampToDrawPos(nullptr, 5), -1);
    EXPECT_EQ(ovSampToDrawPos(w, -1), -1);
    EXPECT_EQ(ovSecToDrawPos(w, -0.5), -1);
    EXPECT_EQ(ovSampLengthToPixels(w, -3), -1);
    EXPECT_EQ(ovDimToSamp(w, -1.0), -1);
    EXPECT_DOUBLE_EQ(ovSampToDim(w, -2), -1.0);
    s.window.wave = nullptr;
    EXPECT_EQ(ovSampToDrawPos(w, 5), -1);
    EXPECT_EQ(ovDrawPosToSamp(w, 5), -1);
    EXPECT_DOUBLE_EQ(ovSampToUnitValue(w, 5), -1.0);
    EXPECT_EQ(ovSampToTargetSamp(w, &s.wave, 5), -1);
}

TEST(CoordinateEdges, UnitValuesFollowTheTimeFormat)
{
    Scene s;
    s.view(8000.0, 80000, 0, 80000, 400);
    struct Case {
        int time_format;
        double expected;
    } cases[] = {{0, 0.5}, {1, 500.0}, {2, 4000.0}, {3, 0.5}, {4, 500.0}};
    for (const Case &c : cases) {
        s.config.time_format = c.time_format;
        EXPECT_DOUBLE_EQ(ovSampToUnitValue(&s.window, 4000), c.expected) << "format " << c.time_format;
    }
    s.window.data_type = OV_WINDOW_FREQUENCY_DATA;
    s.view(8000.0, 1025, 0, 1025, 400);
    EXPECT_DOUBLE_EQ(ovSampToUnitValue(&s.window, 512), 2000.0);
}

TEST(CoordinateEdges, LogarithmicPixelsBelowThreeQuartersOfABinAreBinZero)
{
    Scene s;
    s.view(48000.0, 1025, 0, 1025, 100);
    s.window.data_type = OV_WINDOW_FREQUENCY_DATA;
    s.window.log_axis = 1;
    // 10^v < 0.75 for v below log10(0.75): pixel < 100 * log10(1.5) / log10(2048), about 5.3.
    for (int p = 0; p <= 5; p++) EXPECT_EQ(drawWidthToSampLog(&s.window, nullptr, 100, 0, 1025, p), 0) << p;
    EXPECT_EQ(drawWidthToSampLog(&s.window, nullptr, 100, 0, 1025, 6), 1);
}

TEST(CoordinateEdges, TheWaveformKeepsFortyPixelsAndTheKeysTheirShare)
{
    Scene s;
    struct Case {
        int width, meter;
        int keys;
        double keys_width;
        double expected;
    } cases[] = {
        {30, 0, 0, 0.0, 40.0}, {500, 60, 0, 0.0, 440.0}, {500, 60, 1, 89.6, 350.0}, {100, 50, 1, 20.0, 40.0}};
    for (const Case &c : cases) {
        s.window.width = c.width;
        s.window.meter_width = c.meter;
        s.window.draw_vertical_keys = c.keys;
        s.window.keys_width = c.keys_width;
        EXPECT_DOUBLE_EQ(ovGetWaveformWidth(&s.window, 1), c.expected) << c.width << "/" << c.meter;
    }
    EXPECT_DOUBLE_EQ(ovCalcVerticalKeysWidth(440.0), 90.0);
    EXPECT_DOUBLE_EQ(ovCalcVerticalKeysWidth(60.0), 58.0);
}

// Channels of 100 pixels from y 20: a band owns its bottom row, not its top.
TEST(PositionLookUps, ChannelBandsOwnTheirBottomRow)
{
    Scene s;
    s.band(1, 3);
    s.area.specgram_flag = 0;
    struct Case {
        int y;
        int channel;
    } cases[] = {{19, -1}, {20, -1}, {21, 0}, {120, 0}, {121, 1}, {220, 1}, {221, 2}, {319, 2}, {320, -1}};
    for (const Case &c : cases) EXPECT_EQ(ovGetCursorChannel(&s.window, c.y), c.channel) << "y " << c.y;
    int draw_min = 0, draw_max = 0;
    ovGetChannelDrawRange(1, &draw_min, &draw_max, 20.4, 33.3);
    EXPECT_EQ(draw_min, 54); // 53.7
    EXPECT_EQ(draw_max, 87); // 87.0
    // Near a boundary between two channels: within 7 pixels of row 120 or 220.
    struct Near {
        int y;
        int near;
    } near[] = {{112, 0}, {113, 1}, {127, 1}, {128, 0}, {215, 1}, {30, 0}};
    for (const Near &c : near) EXPECT_EQ(ovIsNearChannelBoundary(&s.window, 5, c.y), c.near) << "y " << c.y;
}

TEST(PositionLookUps, SelectionEdgesWithinEightPixels)
{
    Scene s;
    s.band(1, 2);
    s.window.sel_st_d = 100;
    s.window.sel_ed_d = 50;
    int left = -1, right = -1;
    EXPECT_EQ(ovIsNearEdge(&s.window, 57, 60, &left, &right), 1);
    EXPECT_EQ(left, 7);
    EXPECT_EQ(right, 43);
    EXPECT_EQ(ovIsNearEdge(&s.window, 58, 60, &left, &right), 0);
    EXPECT_EQ(ovIsNearEdge(&s.window, 93, 60, &left, &right), 1);
    EXPECT_EQ(left, 43);
    EXPECT_EQ(right, 7);
    // A selection of channel 1 only answers over channel 1.
    s.wave.sel_channel = 1;
    EXPECT_EQ(ovIsNearEdge(&s.window, 57, 60, nullptr, nullptr), 0);
    EXPECT_EQ(ovIsNearEdge(&s.window, 57, 160, nullptr, nullptr), 1);
    s.window.sel_st_d = 50;
    s.window.sel_ed_d = 100;
    EXPECT_EQ(ovIsInsideRegion(&s.window, 70, 160), 1);
    EXPECT_EQ(ovIsInsideRegion(&s.window, 70, 60), 0);
    EXPECT_EQ(ovIsInsideRegion(&s.window, 100, 160), 0);
    // A pointer far outside the canvas is near nothing.
    EXPECT_EQ(ovIsNearEdge(&s.window, INT_MIN, 160, nullptr, nullptr), 0);
    EXPECT_EQ(ovIsNearEdge(&s.window, INT_MAX, 160, nullptr, nullptr), 0);
    s.window.sel_st_d = s.window.sel_ed_d = -1;
    EXPECT_EQ(ovIsNearEdge(&s.window, 3, 60, nullptr, nullptr), 0);
}

// Orders of a linear band from a y position: the top row is the highest
// order, the bottom row order 0.
TEST(OrderAxis, YPositionsMapOntoOrdersLinearly)
{
    Scene s;
    s.band(101, 1);
    struct Case {
        int y;
        int order;
    } cases[] = {{0, 100}, {100, 0}, {50, 50}, {24, 76}, {26, 74}, {-10, 100}, {130, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(ovYPosToOrderCore(&s.window, &s.wave, 0, 100, c.y, 0, 0.0, 100.0), c.order) << "y " << c.y;
        EXPECT_EQ(ovYPosToOrderCore(&s.window, &s.wave, 0, 100, c.y, 0, 0.0, 0.0), c.order) << "y " << c.y;
    }
    EXPECT_EQ(ovYPosToOrderCore(&s.window, &s.wave, 0, 100, INT_MIN, 0, 0.0, 100.0), 100);
    EXPECT_EQ(ovYPosToOrderCore(&s.window, &s.wave, INT_MIN / 2, INT_MAX / 2, INT_MAX, 1, 0.0, 2.0), 0);
    // A range of orders 20 .. 60 shown over 200 rows.
    EXPECT_EQ(ovYPosToOrderCore(&s.window, &s.wave, 0, 200, 0, 0, 20.0, 60.0), 60);
    EXPECT_EQ(ovYPosToOrderCore(&s.window, &s.wave, 0, 200, 100, 0, 20.0, 60.0), 40);
    EXPECT_EQ(ovYPosToOrderCore(&s.window, &s.wave, 0, 200, 200, 0, 20.0, 60.0), 20);
}

// A spectrogram band of 513 orders (0 .. 512) shown whole over 100 rows,
// linear and logarithmic: on the logarithmic axis 0.5 .. 512 spans ten
// octaves, ten rows each.
TEST(OrderAxis, OrdersAndRowsOfASpectrogramBand)
{
    Scene s;
    s.view(48000.0, 1000, 0, 1000, 400);
    OvSubAreaRec *area = s.band(513, 2);
    s.wave.freq_axis = 1;
    s.window.amp_min = 0.0;
    s.window.amp_max = 512.0;
    struct Case {
        int log_axis;
        int order;
        int y;
    } cases[] = {
        {0, 512, 0}, {0, 256, 50}, {0, 128, 75}, {0, 0, 100}, {0, 5, 99},
        {1, 512, 0}, {1, 16, 50},  {1, 1, 90},   {1, 2, 80},  {1, 0, 100},
    };
    for (const Case &c : cases) {
        s.window.log_axis = c.log_axis;
        EXPECT_EQ(ovOrderToYPos(&s.window, area, c.order), c.y)
            << "log " << c.log_axis << " order " << c.order;
        // Back from the row inside the second channel's band (rows 120 .. 220).
        EXPECT_EQ(ovYPosToOrder(&s.window, area, 1, 120 + c.y), c.order)
            << "log " << c.log_axis << " y " << c.y;
        int order = -1;
        EXPECT_EQ(ovGetCursorOrder(&s.window, area, 120 + c.y, &order), c.y == 0 ? 0 : 1);
    }
    // Order 0 owns the rows below the boundary of order 1 (at 1/sqrt(2): row 95).
    s.window.log_axis = 1;
    EXPECT_EQ(ovYPosToOrder(&s.window, area, 0, 20 + 95), 1);
    EXPECT_EQ(ovYPosToOrder(&s.window, area, 0, 20 + 96), 0);
    // A band that is not a spectrogram keeps its orders linear.
    area->specgram_flag = 0;
    EXPECT_EQ(ovOrderToYPos(&s.window, area, 128), 75);
    EXPECT_DOUBLE_EQ(ovOrderToFreq(&s.window, area, 128), 128.0);
}

// Two documents of different rates open side by side: a cursor set in one
// moves to the same time in the other.
class LinkedCursorTest : public ::testing::Test {
protected:
    OvWindowRec *slow = nullptr;  // 8 kHz, 1 s
    OvWindowRec *fast = nullptr;  // 16 kHz, 1 s
    OvWindowRec *third = nullptr; // 8 kHz, 0.5 s

    void SetUp() override
    {
        using namespace editor_harness;
        ASSERT_TRUE(startEditor({writeWav("slow.wav", 8000, 8000), writeWav("fast.wav", 16000, 16000),
                                 writeWav("third.wav", 8000, 4000)}));
        for (OvWindowRec *w : windows()) {
            ASSERT_NE(w->wave, nullptr);
            if (w->wave->samp_rate == 16000.0)
                fast = w;
            else if (w->wave->total_length == 8000)
                slow = w;
            else
                third = w;
        }
        ASSERT_TRUE(slow && fast && third);
    }
    void TearDown() override { editor_harness::stopEditor(); }
};

TEST_F(LinkedCursorTest, OtherWindowsFollowToTheSameTime)
{
    ASSERT_EQ(ovSetCursorPoint(slow, 2000), 1);
    editor_harness::pump();
    EXPECT_EQ(slow->point, 2000);
    EXPECT_DOUBLE_EQ(slow->point_f, 0.25);
    EXPECT_EQ(slow->point_d, ovSampToDrawPos(slow, 2000));
    EXPECT_EQ(fast->point, 4000);
    EXPECT_DOUBLE_EQ(fast->point_f, 0.25);
    EXPECT_EQ(fast->point_d, ovSampToDrawPos(fast, 4000));
    EXPECT_EQ(third->point, 2000);

    // And back from the other side, onto the last sample; the shorter
    // document stops at its own last sample.
    ASSERT_EQ(ovSetCursorPoint(fast, 15998), 1);
    EXPECT_EQ(slow->point, 7999);
    EXPECT_EQ(third->point, 3999);
}

TEST_F(LinkedCursorTest, PausedAndBusyWindowsKeepTheirCursor)
{
    ASSERT_EQ(ovSetCursorPoint(slow, 800), 1);
    third->pause_play = 1;
    fast->wave->core->process_flag = 1;
    ASSERT_EQ(ovSetCursorPoint(slow, 4000), 1);
    EXPECT_EQ(third->point, 800);
    // A busy window keeps the time for when its process ends.
    EXPECT_EQ(fast->point, 1600);
    EXPECT_DOUBLE_EQ(fast->prev_point_f, 0.5);
    fast->wave->core->process_flag = 0;
    third->pause_play = 0;
    // A position outside the document is refused and moves nothing.
    EXPECT_EQ(ovSetCursorPoint(slow, 8000), 0);
    EXPECT_EQ(ovSetCursorPoint(slow, -1), 0);
    EXPECT_EQ(slow->point, 4000);
}

class CursorShapeTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;

    void SetUp() override
    {
        using namespace editor_harness;
        ASSERT_TRUE(startEditor({writeWav("shape.wav", 8000, 800)}));
        ASSERT_EQ(windows().size(), 1u);
        window = windows()[0];
    }
    void TearDown() override
    {
        if (own_canvas) window->canvas = nullptr;
        editor_harness::stopEditor();
    }

    // The wave canvas of the window, as the canvas set-up makes it.
    AxComponent *own_canvas = nullptr;
    AxComponent *canvas(void)
    {
        if (window->canvas) return window->canvas;
        AxComponent *parent = window->wave_box ? window->wave_box : window->frame;
        own_canvas = axCreateCanvas(parent, "cursorCanvas", 100, 50, nullptr);
        window->canvas = own_canvas;
        editor_harness::pump();
        return own_canvas;
    }
};

TEST_F(CursorShapeTest, MouseCursorShapesAreSetAndRestored)
{
    // The I-beam, busy, move and the two horizontal sizing shapes; any
    // other type gives the canvas's default back.
    struct Case {
        int type;
        bool shaped;
    } cases[] = {{1, true},  {2, true},  {5, true},  {13, true},
                 {14, true}, {3, false}, {0, false}, {99, false}};
    ASSERT_NE(canvas(), nullptr);
    for (const Case &c : cases) {
        ovSetWindowCursor(window, 1);
        ovSetWindowCursor(window, c.type);
        AxCursor *made = axGetCursor(c.type);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(AX_PRIMITIVE(window->canvas)->cursor, c.shaped ? made->handle : nullptr)
            << "type " << c.type;
        axFreeCursor(made);
    }
    ovSetWindowCursor(window, 5);
    ovUnsetWindowCursor(window);
    EXPECT_EQ(AX_PRIMITIVE(window->canvas)->cursor, nullptr);
    ovSetWindowCursor(nullptr, 1);
    ovSetCanvasCursorType(nullptr, 1);
}

// Shift and Ctrl as the window's frame reads them (the key state of the
// messages handled so far); a selection of one
// channel lets Shift count only over that channel.
TEST_F(CursorShapeTest, ShiftAndCtrlAreReadFromTheKeyboard)
{
    editor_harness::pump();
    EXPECT_EQ(ovIsShiftPressed(window), 0);
    EXPECT_EQ(ovIsCtrlPressed(window), 0);
    nativeTestKey(VK_SHIFT, 1, nullptr);
    editor_harness::pump();
    EXPECT_EQ(ovIsShiftPressed(window), 1);
    EXPECT_EQ(ovIsCtrlPressed(window), 0);
    nativeTestKey(VK_CONTROL, 1, nullptr);
    editor_harness::pump();
    EXPECT_EQ(ovIsCtrlPressed(window), 1);
    nativeTestKey(VK_CONTROL, 0, nullptr);
    editor_harness::pump();
    EXPECT_EQ(ovIsCtrlPressed(window), 0);
    EXPECT_EQ(ovIsShiftPressOnRegionChannel(window, 0), 1);
    // Channel 0 selected, the pointer over no channel at all.
    window->wave->sel_channel = 0;
    EXPECT_EQ(ovIsShiftPressOnRegionChannel(window, -100), 0);
    window->wave->sel_channel = -1;
    nativeTestKey(VK_SHIFT, 0, nullptr);
    editor_harness::pump();
    EXPECT_EQ(ovIsShiftPressed(window), 0);
    EXPECT_EQ(ovIsShiftPressed(nullptr), 0);
}

} // namespace
