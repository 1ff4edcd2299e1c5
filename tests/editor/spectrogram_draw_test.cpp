// Spectrogram cells: the colour map against a table computed with numpy
// (tools/fixtures/editor_waveform.py), the filling of one cell (solid,
// two parts, gradient), the partition of a band into rows with merging of
// thin rows, and the picture of a chirp whose brightest row follows the
// sweep.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/window/drawing/spectrogram_draw.h"
#include "app/window/drawing/waveform.h"
#include "draw_test_support.h"

namespace {

using draw_test::DrawTest;
using draw_test::editorFixture;

long rgb(int red, int green, int blue) { return red | green << 8 | blue << 16; }

class SpectrogramDrawTest : public DrawTest {
protected:
    OvWaveRec *audio = nullptr;

    void TearDown() override
    {
        // The window shows the test's own wave: take it out before the
        // editor closes the window.
        if (window != nullptr) {
            window->wave = nullptr;
            window->offset = 0;
            window->length = 0;
        }
        DrawTest::TearDown();
    }
    // The window shows seconds of 8 kHz audio from its start.
    void showAudio(double seconds)
    {
        audio = makeWave(16, 1, 8000.0, 1, {0.0});
        ASSERT_NE(audio, nullptr);
        audio->total_length = static_cast<int64_t>(seconds * 8000);
        window->data_type = OV_WINDOW_TIME_DATA;
        window->wave = audio;
        window->offset = 0;
        window->length = audio->total_length;
        window->amp_min = window->amp_max = 0; // automatic range
        window->log_axis = 0;
    }
    // Multi-order data at frame_rate frames per second, values in dB;
    // values[frame * orders + order].
    OvWaveRec *makeSpectrogram(int orders, double frame_rate, const std::vector<double> &values)
    {
        OvWaveRec *wave = makeWave(64, orders, frame_rate, 1, values);
        if (wave == nullptr) return nullptr;
        double lo = values.front(), hi = values.front();
        for (double v : values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        ovSetAmplitudeRange(wave, lo, hi);
        wave->amp_range_valid = 1;
        return wave;
    }
    void setColours(int range, int limit, int gray)
    {
        window->config->spectrogram_range = range;
        window->config->spectrogram_limit_threshold = limit;
        window->config->spectrogram_gray_scale = gray;
    }
    // The value a colour stands for (the largest that gives it), from the
    // map itself sampled every 0.01 dB over the range and below and above.
    std::map<COLORREF, double> inverseMap(OvWaveRec *wave, double lo, double hi)
    {
        std::map<COLORREF, double> inverse;
        for (double v = lo; v <= hi; v += 0.01) {
            long p = ovGetSpectrogramPixel(window, wave, v);
            inverse[static_cast<COLORREF>(p)] = v;
        }
        return inverse;
    }
};

TEST_F(SpectrogramDrawTest, TheColourMapMatchesTheNumpyTable)
{
    FILE *fp = fopen(editorFixture("spectrogram_colours.tsv").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char line[256];
    int rows = 0;
    OvWaveRec *wave = makeSpectrogram(2, 100.0, {0.0, 0.0});
    ASSERT_NE(wave, nullptr);
    while (fgets(line, sizeof line, fp) != nullptr) {
        if (line[0] == '#') continue;
        int range, limit, gray, red, green, blue;
        double max, value;
        ASSERT_EQ(sscanf(line, "%d %d %d %lf %lf %d %d %d", &range, &limit, &gray, &max, &value, &red, &green,
                         &blue),
                  8)
            << line;
        setColours(range, limit, gray);
        ovSetAmplitudeRange(wave, -200.0, max);
        EXPECT_EQ(ovGetSpectrogramPixel(window, wave, value), rgb(red, green, blue)) << line;
        rows++;
    }
    fclose(fp);
    EXPECT_EQ(rows, 112);
}

TEST_F(SpectrogramDrawTest, ColourMapLandmarks)
{
    // Range 80, threshold -10, largest value 0 dB: -90 dB dark blue, -10 dB
    // and above dark red, -50 dB halfway (128, 255, 128). A positive
    // threshold counts as 0. Grey: strong values dark.
    OvWaveRec *wave = makeSpectrogram(2, 100.0, {-120.0, 0.0});
    ASSERT_NE(wave, nullptr);
    struct Case {
        int range, limit, gray;
        double value;
        long pixel;
    } cases[] = {
        {80, -10, 0, -90.0, rgb(0, 0, 128)},  {80, -10, 0, -10.0, rgb(128, 0, 0)},
        {80, -10, 0, 5.0, rgb(128, 0, 0)},    {80, -10, 0, -50.0, rgb(128, 255, 128)},
        {80, -10, 0, -120.0, rgb(0, 0, 128)}, {80, 7, 0, -40.0, rgb(128, 255, 128)},
        {80, 0, 0, 0.0, rgb(128, 0, 0)},      {80, -10, 1, -10.0, 0},
        {80, -10, 1, -90.0, 0xffffff},        {80, -10, 1, -50.0, 0x808080},
    };
    for (const Case &c : cases) {
        setColours(c.range, c.limit, c.gray);
        EXPECT_EQ(ovGetSpectrogramPixel(window, wave, c.value), c.pixel)
            << c.range << " " << c.limit << " " << c.gray << " " << c.value;
    }
}

TEST_F(SpectrogramDrawTest, CellsAreSolidSplitOrGraded)
{
    makeImage(60, 20);
    setColours(80, 0, 0);
    OvWaveRec *wave = makeSpectrogram(2, 100.0, {-80.0, 0.0});
    ASSERT_NE(wave, nullptr);
    auto colour = [&](double v) { return static_cast<COLORREF>(ovGetSpectrogramPixel(window, wave, v)); };
    const double lo = -60.0, hi = -20.0;

    // A 5-pixel cell whose minimum comes first: 2 pixels of it, then 3 of
    // the maximum; the later value and its column go on to the next cell.
    double last_value = 0.0;
    int64_t last_index = -1;
    ovFillShadingCell(image, window, wave, 0, 2, 10, 10, 15, lo, hi, 3, 4, 0, &last_value, &last_index);
    for (int x = 10; x < 15; x++) EXPECT_EQ(pixel(x, 5), colour(x < 12 ? lo : hi)) << x;
    EXPECT_FALSE(ink(9, 5));
    EXPECT_FALSE(ink(15, 5));
    EXPECT_FALSE(ink(12, 1)) << "above the row";
    EXPECT_TRUE(ink(12, 11));
    EXPECT_FALSE(ink(12, 12)) << "below the row";
    EXPECT_EQ(last_value, hi);
    EXPECT_EQ(last_index, 4);

    // The maximum first: it takes the left part.
    last_index = -1;
    ovFillShadingCell(image, window, wave, 0, 2, 10, 20, 25, lo, hi, 6, 5, 0, &last_value, &last_index);
    for (int x = 20; x < 25; x++) EXPECT_EQ(pixel(x, 5), colour(x < 22 ? hi : lo)) << x;
    EXPECT_EQ(last_value, lo);
    EXPECT_EQ(last_index, 6);

    // Simplified: one colour, the maximum's.
    ovFillShadingCell(image, window, wave, 0, 2, 10, 30, 35, lo, hi, 1, 2, 1, &last_value, &last_index);
    for (int x = 30; x < 35; x++) EXPECT_EQ(pixel(x, 5), colour(hi)) << x;

    // A cell starting left of x_left is cut there; one ending there is
    // nothing.
    clear();
    last_index = -1;
    ovFillShadingCell(image, window, wave, 40, 2, 10, 30, 40, lo, hi, 1, 2, 1, &last_value, &last_index);
    ovFillShadingCell(image, window, wave, 40, 2, 10, 36, 44, hi, hi, 1, 1, 0, &last_value, &last_index);
    for (int x = 30; x < 50; x++) EXPECT_EQ(ink(x, 5), x >= 40 && x < 44) << x;
}

TEST_F(SpectrogramDrawTest, WideCellsShowTheOrderOfTheirExtremesAsAGradient)
{
    // 12 pixels: half 6, six strips of 2 pixels, q 3. Without a left
    // neighbour the gradient starts at the first extreme (the minimum
    // here), stays there for q strips (mid = min), then climbs in steps of
    // (max - min) / 3 to the maximum.
    makeImage(60, 20);
    setColours(80, 0, 0);
    OvWaveRec *wave = makeSpectrogram(2, 100.0, {-80.0, 0.0});
    ASSERT_NE(wave, nullptr);
    auto colour = [&](double v) { return static_cast<COLORREF>(ovGetSpectrogramPixel(window, wave, v)); };
    const double lo = -60.0, hi = -30.0;
    double last_value = 0.0;
    int64_t last_index = -1;
    ovFillShadingCell(image, window, wave, 0, 0, 10, 10, 22, lo, hi, 0, 1, 0, &last_value, &last_index);
    const double strips[] = {lo, lo, lo, -50.0, -40.0, hi};
    for (int j = 0; j < 6; j++) {
        EXPECT_EQ(pixel(10 + 2 * j, 3), colour(strips[j])) << "strip " << j;
        EXPECT_EQ(pixel(11 + 2 * j, 3), colour(strips[j])) << "strip " << j;
    }
    EXPECT_EQ(last_value, hi);
    EXPECT_EQ(last_index, 1);

    // The next cell (13 pixels: the last strip 3 wide) starts from the
    // left neighbour's value; its maximum came first, so it rises to the
    // maximum and falls to the minimum.
    ovFillShadingCell(image, window, wave, 0, 0, 10, 22, 35, -70.0, -10.0, 5, 4, 0, &last_value, &last_index);
    // start -30, mid -10 (steps of 20 / 3), end -70 (steps of -20).
    double v = -30.0;
    for (int j = 0; j < 6; j++) {
        v += j < 3 ? 20.0 / 3 : -20.0;
        EXPECT_EQ(pixel(22 + 2 * j, 3), colour(v)) << "strip " << j;
    }
    EXPECT_EQ(pixel(34, 3), colour(-70.0)) << "the last strip takes the odd pixel";
    EXPECT_EQ(last_value, -70.0);
    EXPECT_EQ(last_index, 5);
}

TEST_F(SpectrogramDrawTest, AChirpIsDrawnAlongItsSweep)
{
    // 64 bins over 126 rows (2 rows per bin), 100 frames over 200 pixels.
    // The ridge of the chirp rises from bin 5 to bin 55.
    const int orders = 64, frames = 100, band_width = 200, draw_max = 126;
    showAudio(1.0);
    setColours(80, 0, 0);
    auto centre = [&](int f) { return 5.0 + 50.0 * f / (frames - 1); };
    std::vector<double> values;
    for (int f = 0; f < frames; f++)
        for (int k = 0; k < orders; k++) {
            double d = k - centre(f);
            values.push_back(-70.0 * (1.0 - std::exp(-d * d / (2 * 1.5 * 1.5))));
        }
    OvWaveRec *spec = makeSpectrogram(orders, 100.0, values);
    ASSERT_NE(spec, nullptr);
    makeImage(band_width + 1, draw_max + 1);
    ovDrawWaveform(image, window, spec, 0, 0, frames, 0, band_width, 1.0, 1.0, 0.0, 0, draw_max, 0, frames, 0,
                   0, 0);
    savePicture("spectrogram_chirp");
    std::map<COLORREF, double> inverse = inverseMap(spec, -90.0, 10.0);
    int checked = 0;
    for (int x = 4; x < band_width - 4; x++) {
        int best_y = -1;
        double best = -1e9;
        for (int y = 0; y < draw_max; y++) {
            auto it = inverse.find(pixel(x, y));
            ASSERT_NE(it, inverse.end()) << "a colour of the map at " << x << ", " << y;
            if (it->second > best) {
                best = it->second;
                best_y = y;
            }
        }
        // Frame f stands around x = 2 f; its bin k spans rows
        // (63 - k) * 2 - 1 .. (63 - k) * 2 + 1.
        double expected_y = (orders - 1 - centre(x / 2)) * 2.0;
        EXPECT_NEAR(best_y, expected_y, 4.0) << "column " << x;
        checked++;
    }
    EXPECT_EQ(checked, band_width - 8);
    // Nothing outside the band.
    for (int x = 0; x <= band_width; x++) EXPECT_FALSE(ink(x, draw_max)) << x;
}

TEST_F(SpectrogramDrawTest, ThinRowsAreMergedAndEveryRowOfTheBandIsPainted)
{
    // 200 orders over 50 rows: a quarter of a row each. Values rise with
    // the order, so each drawn row shows the colour of its highest order
    // and colours rise from the bottom to the top.
    const int orders = 200, frames = 20, band_width = 100, draw_max = 50;
    setColours(80, 0, 0);
    std::vector<double> values;
    for (int f = 0; f < frames; f++)
        for (int k = 0; k < orders; k++) values.push_back(-80.0 + 80.0 * k / (orders - 1));
    struct Case {
        double seconds;
        int simplified;
        int min_row;
    } cases[] = {{0.5, 1, 1}, {3.0, 1, 2}, {3.0, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, simplified " << c.simplified);
        showAudio(c.seconds);
        window->config->spectrogram_simplified = c.simplified;
        OvWaveRec *spec = makeSpectrogram(orders, frames / c.seconds, values);
        ASSERT_NE(spec, nullptr);
        makeImage(band_width + 1, draw_max + 1);
        ovDrawWaveformShading(image, window, spec, 0, 0, band_width, 1.0, 0, draw_max, 0, frames, 0, 0, 0);
        std::map<COLORREF, double> inverse = inverseMap(spec, -81.0, 1.0);
        for (int x : {3, band_width / 2, band_width - 3}) {
            double prev = 1e9;
            int run = 0, runs = 0;
            COLORREF run_colour = 0;
            for (int y = 0; y < draw_max; y++) {
                auto it = inverse.find(pixel(x, y));
                ASSERT_NE(it, inverse.end()) << "painted at " << x << ", " << y;
                EXPECT_LE(it->second, prev + 1e-9) << "rising to the top at " << x << ", " << y;
                prev = it->second;
                if (y > 0 && pixel(x, y) == run_colour) {
                    run++;
                    continue;
                }
                // A run ends: rows below the top one are at least the
                // minimum row height.
                if (runs > 1) {
                    EXPECT_GE(run, c.min_row) << "row ending at " << y;
                }
                run_colour = pixel(x, y);
                run = 1;
                runs++;
            }
            EXPECT_GE(run, c.min_row) << "the bottom row";
            EXPECT_LE(runs, draw_max / c.min_row + 1);
            EXPECT_GE(runs, draw_max / (2 * c.min_row)) << "rows merge only as far as needed";
            EXPECT_FALSE(ink(x, draw_max)) << "below the band";
        }
    }
}

} // namespace

namespace {

// A progressive read of a long spectrogram reports the columns it added;
// each report paints the cells of those columns only, and the last one
// reaches the end. The picture after the last report is the picture drawn
// at once.
TEST_F(SpectrogramDrawTest, AProgressiveReadPaintsOnlyTheColumnsItAdded)
{
    const int orders = 16, frames = 120, band_width = 240, draw_max = 32;
    showAudio(3.0); // long enough to be drawn simplified
    window->config->spectrogram_simplified = 1;
    setColours(80, 0, 0);
    std::vector<double> values;
    for (int f = 0; f < frames; f++)
        for (int k = 0; k < orders; k++) values.push_back(-80.0 + 80.0 * ((f * 7 + k * 3) % 11) / 10.0);
    OvWaveRec *spec = makeSpectrogram(orders, frames / 3.0, values);
    ASSERT_NE(spec, nullptr);

    makeImage(band_width + 1, draw_max + 1);
    ovDrawWaveformShading(image, window, spec, 0, 0, band_width, 1.0, 0, draw_max, 0, frames, 0, 0, 0);
    std::vector<COLORREF> at_once;
    for (int y = 0; y <= draw_max; y++)
        for (int x = 0; x <= band_width; x++) at_once.push_back(pixel(x, y));

    makeImage(band_width + 1, draw_max + 1);
    // The first quarter read: nothing right of it is painted yet.
    ovDrawWaveformShading(image, window, spec, 0, 0, band_width, 1.0, 0, draw_max, 0, frames / 4, 0, 0, 0);
    EXPECT_TRUE(ink(band_width / 8, draw_max / 2));
    for (int x = band_width / 2; x <= band_width; x++) EXPECT_FALSE(ink(x, draw_max / 2)) << "at " << x;
    // The cells left of the new columns are not painted again: a mark on
    // them stays.
    const COLORREF kMark = static_cast<COLORREF>(rgb(0, 255, 0));
    HDC dc = axGetImageDCArch(image);
    SetPixel(dc, 2, draw_max / 2, kMark);
    ovDrawWaveformShading(image, window, spec, 0, 0, band_width, 1.0, 0, draw_max, frames / 4, frames / 4, 0,
                          0, 0);
    EXPECT_EQ(pixel(2, draw_max / 2), kMark);
    SetPixel(dc, 2, draw_max / 2, at_once[static_cast<size_t>((draw_max / 2) * (band_width + 1) + 2)]);
    ovDrawWaveformShading(image, window, spec, 0, 0, band_width, 1.0, 0, draw_max, frames / 2, frames / 2, 0,
                          0, 0);
    int differing = 0;
    for (int y = 0; y <= draw_max; y++)
        for (int x = 0; x <= band_width; x++)
            if (pixel(x, y) != at_once[static_cast<size_t>(y * (band_width + 1) + x)]) differing++;
    EXPECT_EQ(differing, 0);
}

TEST_F(SpectrogramDrawTest, PeakDataAreReadAtTheFramesShown)
{
    // 40 frames of one second; the peak buffer holds all of them, quiet
    // in the first half and loud in the second, while the thinned data
    // hold only the second half. A view of the second half is loud
    // wherever the cells come from.
    const int orders = 2, frames = 40, band_width = 100, draw_max = 20;
    showAudio(1.0);
    window->offset = 4000;
    window->length = 4000;
    setColours(80, 0, 0);
    OvWaveRec *spec = makeSpectrogram(orders, frames, std::vector<double>((frames / 2) * orders, 0.0));
    ASSERT_NE(spec, nullptr);
    ovSetAmplitudeRange(spec, -80.0, 0.0);
    spec->offset = frames / 2;
    spec->total_length = frames;
    ASSERT_EQ(ovAllocPeakBuffer(spec, frames), 1);
    spec->peak_buf_length = frames;
    spec->peak_buf_thin_length = 1;
    for (int f = 0; f < frames; f++)
        for (int o = 0; o < orders; o++)
            ovSetValue(spec, 0, o, f, frames, spec->peak_buf, f < frames / 2 ? -80.0 : 0.0);
    for (int peak_flag : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "peak data " << peak_flag);
        makeImage(band_width + 1, draw_max + 1);
        ovDrawWaveformShading(image, window, spec, 0, 0, band_width, 1.0, 0, draw_max, 0, frames, 0,
                              peak_flag, 0);
        for (int x : {2, band_width / 2, band_width - 3})
            EXPECT_EQ(pixel(x, draw_max / 2), static_cast<COLORREF>(rgb(128, 0, 0))) << "at " << x;
    }
}

} // namespace
