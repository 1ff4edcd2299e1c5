// Waveform drawing: min/max columns compared pixel for pixel with pictures
// rendered by numpy from the same thinned data (tools/fixtures/
// editor_waveform.py), the polyline at close zoom with its clipping to the
// band, the choice between the two, and the horizontal placement and
// factor on linear, logarithmic and custom axes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/waveform.h"
#include "draw_test_support.h"
#include "tests/support/png_picture.h"
#include "vector/vector.h"

namespace {

using draw_test::DrawTest;
using draw_test::editorFixture;

// The band of the reference pictures.
constexpr int kBandWidth = 200;
constexpr int kDrawMin = 0, kDrawMax = 100;
constexpr double kYZero = 50.0;
constexpr double kYFactor = 50.0 / 32768.0;

class WaveformTest : public DrawTest {
protected:
    OvWaveRec *loadCase(const std::string &name, int64_t thin)
    {
        std::vector<int16_t> raw = draw_test::readS16(editorFixture("waveform_" + name + ".s16"));
        std::vector<double> values(raw.begin(), raw.end());
        return makeWave(16, 1, 8000.0, thin, values);
    }
    void drawBand(OvWaveRec *wave, int peak_flag = 0)
    {
        int64_t n = peak_flag ? wave->peak_buf_length : wave->length;
        double x_factor = ovCalcXFactor(nullptr, n, 0, n, 0, kBandWidth, std::log10(0.5));
        ovDrawWaveform(image, window, wave, 0, 0, n, 0, kBandWidth, x_factor, kYFactor, kYZero, kDrawMin,
                       kDrawMax, 0, n, 0, peak_flag, 0);
    }
    // Pixels that differ from the reference picture (black ink on white).
    int mismatches(const std::string &name, std::string *first)
    {
        test_png::Picture ref = test_png::readPng(editorFixture("waveform_" + name + ".png"));
        EXPECT_EQ(ref.width, width);
        EXPECT_EQ(ref.height, height);
        if (ref.width != width || ref.height != height) return -1;
        int count = 0;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                bool want = (ref.pixels[static_cast<size_t>(y * width + x)] & 0xff) < 128;
                bool got = ink(x, y);
                if (want == got) continue;
                if (count++ == 0)
                    *first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                             (want ? "missing" : "extra");
            }
        }
        return count;
    }
};

TEST_F(WaveformTest, MinMaxColumnsMatchNumpyPicturesAtEveryZoom)
{
    struct Case {
        const char *name;
        int64_t thin;
    } cases[] = {
        {"sine_t1", 1},  {"sine_t16", 16},  {"sine_t1_exact", 1}, {"square_t1", 1},      {"square_t40", 40},
        {"click_t1", 1}, {"click_t16", 16}, {"fullscale_t1", 1},  {"fullscale_t40", 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeImage(kBandWidth + 1, kDrawMax + 1);
        OvWaveRec *wave = loadCase(c.name, c.thin);
        ASSERT_NE(wave, nullptr);
        ASSERT_GE(wave->length, 100);
        drawBand(wave);
        std::string first;
        int bad = mismatches(c.name, &first);
        if (bad != 0) savePicture(std::string("waveform_") + c.name);
        EXPECT_EQ(bad, 0) << "first at " << first;
    }
}

TEST_F(WaveformTest, ExtremesAtTheBandEdgesAndTheLastSampleAreDrawn)
{
    // The click is the very last value: its column reaches the top rows at
    // the right edge. -32768 lands exactly on draw_max, which is inside.
    makeImage(kBandWidth + 1, kDrawMax + 1);
    drawBand(loadCase("click_t1", 1));
    EXPECT_TRUE(ink(kBandWidth, 4)) << "the click's peak (row 4) at the last column";
    makeImage(kBandWidth + 1, kDrawMax + 1);
    OvWaveRec *full = loadCase("fullscale_t1", 1);
    drawBand(full);
    int x = static_cast<int>(std::floor(1234 * kBandWidth / static_cast<double>(full->length - 1) + 0.5));
    EXPECT_TRUE(ink(x, kDrawMax)) << "-32768 at draw_max";
    EXPECT_TRUE(ink(static_cast<int>(std::floor(2900 * 200.0 / 3999 + 0.5)), 0)) << "32767 at draw_min";
}

TEST_F(WaveformTest, ThePeakBufferDrawsLikeTheThinnedData)
{
    // The same thinned values served from the peak buffer (index i read at
    // position i * its thinning) give the same picture.
    makeImage(kBandWidth + 1, kDrawMax + 1);
    OvWaveRec *wave = loadCase("sine_t16", 16);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovAllocPeakBuffer(wave, wave->length), 1);
    wave->peak_buf_length = wave->length;
    wave->peak_buf_thin_length = 16;
    for (int64_t i = 0; i < wave->length; i++) {
        double v = 0;
        ovGetDataValue(wave, 0, 0, i, &v);
        ovSetValue(wave, 0, 0, i, wave->peak_buf_length, wave->peak_buf, v);
    }
    // The thinned data no longer agree: only the peak buffer can give the
    // picture.
    for (int64_t i = 0; i < wave->length; i++) ovSetDataValue(wave, 0, i, 0.0);
    drawBand(wave, 1);
    std::string first;
    EXPECT_EQ(mismatches("sine_t16", &first), 0) << "first at " << first;
}

// Expected pixel of a value on the 101-row band.
int rowOf(double v) { return static_cast<int>(std::floor(kDrawMin + kYZero - v * kYFactor + 0.5)); }

TEST_F(WaveformTest, CloseZoomDrawsAPolylineThroughEveryValue)
{
    // 40 points of a sine over 200 pixels: 5 pixels per value, thin 1.
    std::vector<double> values;
    for (int i = 0; i < 41; i++) values.push_back(std::round(30000 * std::sin(2 * M_PI * i / 40.0)));
    makeImage(kBandWidth + 1, kDrawMax + 1);
    OvWaveRec *wave = makeWave(16, 1, 8000.0, 1, values);
    ASSERT_NE(wave, nullptr);
    drawBand(wave);
    for (size_t i = 0; i < values.size(); i++) {
        int x = static_cast<int>(i) * 5;
        EXPECT_TRUE(ink(x, rowOf(values[i]))) << "vertex " << i;
    }
    // Between two vertices the ink stays within the segment's rows (one
    // pixel of slack for the rasteriser's rounding), and the column is not
    // empty: a line, not columns.
    for (int x = 0; x <= kBandWidth; x++) {
        int i = std::min(x / 5, 39);
        int lo = std::min(rowOf(values[static_cast<size_t>(i)]), rowOf(values[static_cast<size_t>(i + 1)]));
        int hi = std::max(rowOf(values[static_cast<size_t>(i)]), rowOf(values[static_cast<size_t>(i + 1)]));
        int inked = 0;
        for (int y = 0; y <= kDrawMax; y++) {
            if (!ink(x, y)) continue;
            inked++;
            EXPECT_TRUE(y >= lo - 1 && y <= hi + 1) << "x " << x << " y " << y;
        }
        EXPECT_GT(inked, 0) << "x " << x;
    }
}

TEST_F(WaveformTest, PolylineSegmentsAreCutAtTheBandEdges)
{
    // Two values 20 pixels apart, from 10 rows above the band's top to 10
    // rows inside it: only (10, draw_min) .. (20, draw_min + 10) is drawn.
    // The band starts at row 30 of the image so that the part outside is
    // visible if it were drawn.
    const int draw_min = 30, draw_max = 90;
    const double y_factor = 1.0, y_zero = 0.0; // y = draw_min - v
    makeImage(60, 120);
    OvWaveRec *wave = makeWave(16, 1, 8000.0, 1, {10.0, -10.0});
    ASSERT_NE(wave, nullptr);
    ovDrawWaveformLine(image, wave, 0, 0, 0, draw_min, draw_max, 20.0, y_factor, y_zero, 0, 2, 0, 0);
    for (int k = 0; k <= 10; k++) EXPECT_TRUE(ink(10 + k, draw_min + k)) << k;
    for (int y = 0; y < draw_min; y++)
        for (int x = 0; x < 60; x++) EXPECT_FALSE(ink(x, y)) << "above the band at " << x << ", " << y;
    for (int x = 0; x < 10; x++) EXPECT_FALSE(ink(x, draw_min)) << "before the crossing at " << x;

    // A segment through both edges is cut at both; one wholly outside is
    // not drawn at all.
    clear();
    OvWaveRec *steep = makeWave(16, 1, 8000.0, 1, {40.0, -100.0, -200.0});
    ASSERT_NE(steep, nullptr);
    // (0, -10) to (20, 130): crosses draw_min at x 40 * 20 / 140 = 5.7 -> 6,
    // draw_max at x 100 * 20 / 140 = 14.3 -> 14; then (20, 130) to
    // (40, 230) lies below the band.
    ovDrawWaveformLine(image, steep, 0, 0, 0, draw_min, draw_max, 20.0, y_factor, y_zero, 0, 3, 0, 0);
    EXPECT_TRUE(ink(6, draw_min));
    EXPECT_TRUE(ink(14, draw_max));
    int inked_outside = 0;
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 60; x++)
            if ((y < draw_min || y > draw_max || x < 6 || x > 14) && ink(x, y)) inked_outside++;
    EXPECT_EQ(inked_outside, 0);
}

TEST_F(WaveformTest, ManyValuesToAColumnDrawTheSamePixelsAsEachSegmentAlone)
{
    // A dense polyline draws a column's run of vertical segments as one
    // line: its pixels are those of every segment drawn on its own (a
    // two-value draw is one segment), with runs cut at both band edges,
    // at a few values to a pixel and at a few pixels to a value.
    const int draw_min = 20, draw_max = 80;
    const double y_factor = 60.0 / 32768.0, y_zero = 30.0;
    const double x_factors[] = {0.1000625, 0.35, 1.0, 3.0};
    std::vector<double> values;
    uint32_t noise = 12345;
    for (int i = 0; i < 1200; i++) {
        noise = noise * 1664525u + 1013904223u;
        double wobble = static_cast<double>(noise >> 16) - 32768.0;
        values.push_back(std::round(40000.0 * std::sin(i / 37.0) + wobble * (i % 300 < 150 ? 0.2 : 1.0)));
    }
    for (double x_factor : x_factors) {
        SCOPED_TRACE(testing::Message() << "x factor " << x_factor);
        int64_t count = std::min<int64_t>(static_cast<int64_t>(values.size()),
                                          static_cast<int64_t>(std::floor(230 / x_factor)) + 1);
        makeImage(240, 100);
        OvWaveRec *wave = makeWave(16, 1, 8000.0, 1, values);
        ASSERT_NE(wave, nullptr);
        for (int64_t i = 0; i + 1 < count; i++)
            ovDrawWaveformLine(image, wave, 0, 0, 5, draw_min, draw_max, x_factor, y_factor, y_zero, i, 2, 0,
                               0);
        std::vector<COLORREF> each;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) each.push_back(pixel(x, y));
        clear();
        ovDrawWaveformLine(image, wave, 0, 0, 5, draw_min, draw_max, x_factor, y_factor, y_zero, 0, count, 0,
                           0);
        int inked = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                ASSERT_EQ(pixel(x, y), each[static_cast<size_t>(y * width + x)]) << x << ", " << y;
                inked += ink(x, y) ? 1 : 0;
            }
        EXPECT_GT(inked, 100);
    }
}

TEST_F(WaveformTest, TheModeFollowsTheXFactorAndTheThinning)
{
    // A single spike tells the modes apart. At about 0.1 pixels per value a
    // spike at index 5 lies at x 1; min/max folds it into the column that
    // closes at index 6, the column at x 0, while the polyline peaks at
    // x 1. At 4 pixels per value a spike at index 1 peaks at x 4 in the
    // polyline, but fills the pair's column from x 0 to 8 in min/max.
    struct Case {
        double x_factor;
        int64_t thin;
        int spike;
        bool polyline;
    } cases[] = {
        {0.1, 1, 5, false},      // exactly 0.1: min/max
        {0.1000001, 1, 5, true}, // just above: polyline
        {4.0, 15, 1, true},      // finer thinning than 16: polyline
        {4.0, 16, 1, false},     // thinning of 16 or more: always min/max
    };
    const int top = rowOf(20000);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x_factor << " thin " << c.thin);
        makeImage(kBandWidth + 1, kDrawMax + 1);
        std::vector<double> values(30, 0.0);
        values[static_cast<size_t>(c.spike)] = 20000.0;
        OvWaveRec *wave = makeWave(16, 1, 8000.0, c.thin, values);
        ASSERT_NE(wave, nullptr);
        ovDrawWaveformLine(image, wave, 0, 0, 0, kDrawMin, kDrawMax, c.x_factor, kYFactor, kYZero, 0, 30, 0,
                           0);
        if (c.x_factor < 1) {
            EXPECT_EQ(ink(1, top), c.polyline);
            EXPECT_EQ(ink(0, top), !c.polyline);
        } else {
            EXPECT_TRUE(ink(4, top));
            EXPECT_EQ(ink(1, top), !c.polyline);
            EXPECT_EQ(ink(7, top), !c.polyline);
        }
    }
}

TEST_F(WaveformTest, PeakSegmentsJoinColumnsThatDoNotOverlap)
{
    makeImage(40, 60);
    OvGraphicsRec *graphics = ovGetGraphicsRec();
    // Overlapping ranges: a rectangle of the column's own range.
    ovDrawPeakSegment(image, graphics->foreground, 0, 50, 10, 20, 15, 30, 5, 9);
    for (int x = 5; x < 9; x++) {
        EXPECT_FALSE(ink(x, 14));
        EXPECT_TRUE(ink(x, 15));
        EXPECT_TRUE(ink(x, 29));
        EXPECT_FALSE(ink(x, 30)) << "a rectangle of height bottom - top";
    }
    EXPECT_FALSE(ink(9, 20));
    // A jump upwards on a wide column: a line at its left edge joins the
    // two ranges, the rectangle keeps its own.
    clear();
    ovDrawPeakSegment(image, graphics->foreground, 0, 50, 30, 40, 5, 10, 20, 24);
    for (int y = 5; y <= 40; y++) EXPECT_TRUE(ink(20, y)) << y;
    EXPECT_FALSE(ink(21, 20)) << "only the left edge is joined";
    EXPECT_TRUE(ink(22, 7));
    // A narrow column takes the joined range as one line.
    clear();
    ovDrawPeakSegment(image, graphics->foreground, 0, 50, 30, 40, 5, 10, 20, 21);
    for (int y = 5; y <= 40; y++) EXPECT_TRUE(ink(20, y)) << y;
    // Wholly outside the band: nothing. Partly outside: cut at the edges.
    clear();
    ovDrawPeakSegment(image, graphics->foreground, 10, 50, 0, 5, 0, 9, 3, 4);
    ovDrawPeakSegment(image, graphics->foreground, 10, 50, 0, 5, 51, 59, 4, 5);
    ovDrawPeakSegment(image, graphics->foreground, 10, 50, 0, 60, 0, 60, 6, 7);
    for (int y = 0; y < 60; y++) {
        EXPECT_FALSE(ink(3, y));
        EXPECT_FALSE(ink(4, y));
        EXPECT_EQ(ink(6, y), y >= 10 && y <= 50) << y;
    }
}

TEST_F(WaveformTest, XPositionsAndFactorsOnEveryAxis)
{
    // Expected values computed by hand from the axis rules: linear steps,
    // log10 of the sample (or bin frequency) less log10 of the left edge.
    DVector *axis = xdvalloc(6);
    const double bins[] = {0.0, 55.0, 110.0, 220.0, 440.0, 880.0};
    for (int i = 0; i < 6; i++) axis->data[i] = bins[i];
    // One bin spacing below the second bin in log scale: 2 log10 55 - log10 110.
    const double log_min = 2 * std::log10(55.0) - std::log10(110.0);
    const double log_half = std::log10(0.5);
    struct PositionCase {
        const char *what;
        DVector *axis;
        int64_t offset, n;
        int log_flag;
        double x_factor;
        int expected;
    } positions[] = {
        {"linear", nullptr, 100, 7, 0, 2.5, 18}, // 17.5 rounds up
        {"linear index 0", nullptr, 100, 0, 0, 2.5, 0},
        {"log n 0", nullptr, 0, 0, 1, 100.0, 0},
        {"log from 0", nullptr, 0, 10, 1, 100.0, static_cast<int>(std::floor((1 - log_half) * 100 + 0.5))},
        {"log from 10", nullptr, 10, 90, 1, 100.0, 100},
        {"custom linear", axis, 1, 2, 0, 0.5, 83}, // (220 - 55) / 2 = 82.5
        {"custom linear n 0", axis, 1, 0, 0, 0.5, 0},
        {"custom log from bin 0", axis, 0, 2, 1, 100.0,
         static_cast<int>(std::floor((std::log10(110.0) - log_min) * 100 + 0.5))},
        {"custom log from bin 2", axis, 2, 2, 1, 100.0,
         static_cast<int>(std::floor(std::log10(4.0) * 100 + 0.5))},
        {"custom past the end reads the last bin", axis, 4, 9, 0, 1.0, 440},
    };
    for (const PositionCase &c : positions)
        EXPECT_EQ(getXAxisPosition(c.axis, c.offset, c.n, c.log_flag, c.x_factor), c.expected) << c.what;

    struct FactorCase {
        const char *what;
        DVector *axis;
        int64_t wave_length, offset, length;
        int log_flag;
        double expected;
    } factors[] = {
        {"linear", nullptr, 401, 0, 401, 0, 1.0},
        {"linear one value", nullptr, 1, 0, 1, 0, 400.0},
        {"log from 0", nullptr, 1001, 0, 1001, 1, 400.0 / (3.0 - log_half)},
        {"log from 10", nullptr, 1001, 10, 991, 1, 400.0 / 2.0},
        {"log one value", nullptr, 1, 0, 1, 1, 400.0},
        {"log offset 0 length 1", nullptr, 50, 0, 1, 1, 400.0},
        {"custom linear", axis, 6, 1, 4, 0, 400.0 / (440.0 - 55.0)},
        {"custom linear to the end", axis, 6, 2, 10, 0, 400.0 / (880.0 - 110.0)},
        {"custom log from bin 0", axis, 6, 0, 6, 1, 400.0 / (std::log10(880.0) - log_min)},
        {"custom log from bin 1", axis, 6, 1, 4, 1, 400.0 / (std::log10(440.0) - std::log10(55.0))},
    };
    for (const FactorCase &c : factors)
        EXPECT_NEAR(ovCalcXFactor(c.axis, c.wave_length, c.offset, c.length, c.log_flag, 400.0, log_half),
                    c.expected, 1e-12 * c.expected)
            << c.what;
    xdvfree(axis);
}

TEST_F(WaveformTest, FarPositionsAreClampedAndDegenerateRangesGiveTheWidth)
{
    // A day of 48 kHz at 100 pixels per sample is far beyond int: the
    // position stays within the pixel limit instead of wrapping.
    int far = getXAxisPosition(nullptr, 0, 4147200000LL, 0, 100.0);
    EXPECT_EQ(far, OV_PIXEL_LIMIT);
    EXPECT_EQ(getXAxisPosition(nullptr, 0, -4147200000LL, 0, 100.0), -OV_PIXEL_LIMIT);
    // A log range of one sample right of 0 has no extent: the width.
    EXPECT_EQ(ovCalcXFactor(nullptr, 100, 10, 1, 1, 300.0, std::log10(0.5)), 300.0);
    DVector *flat = xdvalloc(3);
    for (int i = 0; i < 3; i++) flat->data[i] = 100.0;
    EXPECT_EQ(ovCalcXFactor(flat, 3, 0, 3, 0, 300.0, std::log10(0.5)), 300.0);
    xdvfree(flat);
}

TEST_F(WaveformTest, IncrementalDrawingContinuesTheSamePositions)
{
    // Drawing 0 .. 40 and then 40 .. 80 puts the values where one drawing
    // of 0 .. 80 puts them (polyline mode).
    std::vector<double> values;
    for (int i = 0; i < 81; i++) values.push_back(std::round(25000 * std::sin(2 * M_PI * i / 27.0)));
    makeImage(kBandWidth + 1, kDrawMax + 1);
    OvWaveRec *wave = makeWave(16, 1, 8000.0, 1, values);
    ASSERT_NE(wave, nullptr);
    const double xf = 2.5;
    ovDrawWaveformLine(image, wave, 0, 0, 0, kDrawMin, kDrawMax, xf, kYFactor, kYZero, 0, 81, 0, 0);
    std::vector<bool> whole;
    for (int y = 0; y <= kDrawMax; y++)
        for (int x = 0; x <= kBandWidth; x++) whole.push_back(ink(x, y));
    clear();
    ovDrawWaveformLine(image, wave, 0, 0, 0, kDrawMin, kDrawMax, xf, kYFactor, kYZero, 0, 41, 0, 0);
    ovDrawWaveformLine(image, wave, 0, 0, 0, kDrawMin, kDrawMax, xf, kYFactor, kYZero, 40, 41, 0, 0);
    int differ = 0;
    size_t k = 0;
    for (int y = 0; y <= kDrawMax; y++)
        for (int x = 0; x <= kBandWidth; x++) differ += whole[k++] != ink(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
}

} // namespace

namespace {

TEST_F(WaveformTest, ThinnedDataOnALogarithmicAxisStandAtTheirSamples)
{
    // 4000 samples thinned by 4 into 1000 points, drawn on a logarithmic
    // axis over the samples 0 .. 3999: the spike of the point 500 (samples
    // 2000 .. 2003) stands at log10(2000), not at log10(500).
    const int64_t thin = 4, points = 1000, samples = points * thin;
    std::vector<double> values(static_cast<size_t>(points), 0.0);
    values[500] = 32767.0;
    OvWaveRec *wave = makeWave(16, 1, 8000.0, thin, values);
    ASSERT_NE(wave, nullptr);
    makeImage(kBandWidth + 1, kDrawMax + 1);
    const double log_half = std::log10(0.5);
    double x_factor = ovCalcXFactor(nullptr, points, 0, samples, 1, kBandWidth, log_half);
    ovDrawWaveformLine(image, wave, 0, 0, 0, kDrawMin, kDrawMax, x_factor, kYFactor, kYZero, 0, points, 1, 0);
    int expected = static_cast<int>(std::floor((std::log10(2000.0) - log_half) * x_factor + 0.5));
    int wrong = static_cast<int>(std::floor((std::log10(500.0) - log_half) * x_factor + 0.5));
    ASSERT_NE(expected, wrong);
    EXPECT_TRUE(ink(expected, kDrawMin + 1)) << "spike at " << expected;
    EXPECT_FALSE(ink(wrong, kDrawMin + 1)) << "nothing at " << wrong;
    // The last point reaches the right edge.
    EXPECT_TRUE(ink(kBandWidth, static_cast<int>(kYZero))) << "the line reaches the right edge";
}

} // namespace

namespace {

TEST_F(WaveformTest, GatheredColumnsDrawTheSamePixelsAsEverySegmentAlone)
{
    // Noise over a sine with jumps far past both band edges, drawn as
    // min/max columns (many values to a pixel, or thinned by 16 at any
    // zoom) and as a polyline at a few values to a pixel up to a few
    // pixels to a value, in a band whose
    // ends lie beyond the image's edges, from the second channel of 16-bit,
    // 32-bit and floating-point data: the columns gathered from the
    // segments have every pixel that the segments drawn one by one have,
    // and no other.
    const int draw_min = 12, draw_max = 70;
    const double y_zero = 29.0;
    const double x_factors[] = {0.02, 0.0667, 0.1, 0.1000625, 0.13, 0.2501, 0.5, 0.77, 1.0, 1.5, 3.0};
    const double y_factors[] = {40.0 / 32768.0, 400.0 / 32768.0};
    struct Format {
        int bits;
        int64_t thin;
    };
    for (Format format : {Format{16, 1}, Format{32, 1}, Format{64, 1}, Format{16, 16}})
        for (double y_factor : y_factors) {
            const int bits = format.bits;
            const double full = bits == 16 ? 32767.0 : bits == 32 ? 2147483647.0 : 1.0;
            const double unit = 1.0 / 32768.0 * full;
            OvWaveRec *wave = ovInitWave(window->config->wave_state, nullptr, "", "input_raw", "", bits, 2, 1,
                                         8000.0, 0, 0);
            ASSERT_NE(wave, nullptr);
            waves.push_back(wave);
            const int64_t points = 1500;
            ASSERT_EQ(ovAllocData(wave, points), 1);
            wave->length = points;
            wave->thin_length = format.thin;
            wave->total_length = points * format.thin;
            uint32_t noise = 99;
            for (int64_t p = 0; p < points; p++) {
                noise = noise * 1664525u + 1013904223u;
                double wobble = static_cast<double>(noise >> 20) - 2048.0;
                double jump = p % 97 < 3 ? 30000.0 : p % 89 < 2 ? -30000.0 : 0.0;
                double v = 20000.0 * std::sin(p / 23.0) + wobble * (p % 400 < 200 ? 1.0 : 6.0) + jump;
                v = std::clamp(v, -32767.0, 32767.0) * unit;
                ovSetValue(wave, 1, 0, p, points, wave->data, bits == 64 ? v : std::round(v));
                ovSetValue(wave, 0, 0, p, points, wave->data, 0.0);
            }
            for (double x_factor : x_factors) {
                SCOPED_TRACE(testing::Message() << bits << " bits, thinned by " << format.thin
                                                << ", y factor " << y_factor << ", x factor " << x_factor);
                const double scale = y_factor / unit;
                makeImage(150, 80);
                ovSetWaveformColumnGathering(0);
                ovDrawWaveformLine(image, wave, 1, 0, -20, draw_min, draw_max + 30, x_factor, scale, y_zero,
                                   0, points, 0, 0);
                ovDrawWaveformLine(image, wave, 1, 0, 3, -5, draw_min, x_factor, scale, y_zero, 0, points, 0,
                                   0);
                ovSetWaveformColumnGathering(1);
                std::vector<COLORREF> alone;
                for (int y = 0; y < height; y++)
                    for (int x = 0; x < width; x++) alone.push_back(pixel(x, y));
                clear();
                ovDrawWaveformLine(image, wave, 1, 0, -20, draw_min, draw_max + 30, x_factor, scale, y_zero,
                                   0, points, 0, 0);
                ovDrawWaveformLine(image, wave, 1, 0, 3, -5, draw_min, x_factor, scale, y_zero, 0, points, 0,
                                   0);
                int inked = 0;
                for (int y = 0; y < height; y++)
                    for (int x = 0; x < width; x++) {
                        ASSERT_EQ(pixel(x, y), alone[static_cast<size_t>(y * width + x)]) << x << ", " << y;
                        inked += ink(x, y) ? 1 : 0;
                    }
                EXPECT_GT(inked, 0);
            }
        }
}

} // namespace
