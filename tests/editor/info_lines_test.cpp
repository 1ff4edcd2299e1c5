// The information lines over a sub-area: the formatters of values,
// decibels and positions as tables computed by hand, and the lines drawn
// for a cursor in a known file against the file's own samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/info_lines.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/cursor.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/win/draw_win.h"

namespace {

using namespace editor_harness;

// The braces value-initialise the record, so the formatter tests need neither a file nor a running
// editor. The sample format is carried by bits and doubles together: the float rows below pass 33
// or 64 bits with the doubles flag set.
OvWaveRec waveOf(int bits, int doubles)
{
    OvWaveRec wave{};
    wave.samp_bit = bits;
    wave.doubles_flag = doubles;
    wave.num_channel = 1;
    wave.num_order = 1;
    return wave;
}

// The padded rows fix the column widths: "  -1234" fills seven columns, the 24-bit and float texts
// ten, and a percentage eight with three decimals. A percentage is value / full scale * 100, so
// 16384 of 32768 gives 50.000, and the sign is kept.
TEST(InfoLineFormatTest, ValuesFollowTheSampleFormatAndPercentOfFullScale)
{
    struct Case {
        const char *name;
        int bits, doubles, percent, padded;
        double full_scale, value;
        const char *expected;
    } cases[] = {
        {"16-bit padded", 16, 0, 0, 1, 32768, -1234, "  -1234"},
        {"16-bit plain", 16, 0, 0, 0, 32768, 32767, "32767"},
        {"24-bit padded to ten", 24, 0, 0, 1, 8388608, 8388607, "   8388607"},
        {"32-bit padded", 32, 0, 0, 1, 2147483648.0, -2147483648.0, "-2147483648"},
        {"float four decimals", 33, 1, 0, 1, 1.0, 0.5, "    0.5000"},
        {"float plain", 64, 1, 0, 0, 1.0, -0.25, "-0.2500"},
        {"percent of 16-bit", 16, 0, 1, 1, 32768, 16384, "  50.000"},
        {"percent plain", 16, 0, 1, 0, 32768, -8192, "-25.000"},
        {"percent of float", 33, 1, 1, 1, 1.0, 1.0, " 100.000"},
    };
    for (const Case &c : cases) {
        OvWaveRec wave = waveOf(c.bits, c.doubles);
        char buf[OV_INFO_STRING_SIZE];
        // Full scale is an argument of its own rather than something set in the record, so each
        // row has to give the one that matches its bit depth.
        ovGetValueString(&wave, buf, c.percent, c.padded, c.full_scale, c.value);
        EXPECT_STREQ(buf, c.expected) << c.name;
    }
}

// The value is taken as a ratio to full scale: 1024 / 32768 is 1/32, and 20 log10(1/32) is
// -30.103. Padded texts fill eight columns, "-oo" included. A ratio of 1e-31 already reads as
// silence, while one just over 1e-30 still gets a number.
TEST(InfoLineFormatTest, DecibelsAreRelativeToFullScaleAndSilenceIsMinusInfinity)
{
    struct Case {
        int padded;
        double full_scale, value;
        const char *expected;
    } cases[] = {
        // 20 log10(0.5) = -6.0206; the sign of the sample does not count.
        {1, 32768, 16384, "  -6.021"},
        {1, 32768, -16384, "  -6.021"},
        {0, 32768, 32768, "0.000"},
        {1, 32768, 1024, " -30.103"},
        {1, 32768, 0, "     -oo"},
        {0, 32768, 0, "-oo"},
        {0, 1.0, 1e-31, "-oo"},
        // Just above the silence floor: -600 dB.
        {0, 1.0, 1e-30 * 1.0000001, "-600.000"},
    };
    for (const auto &c : cases) {
        char buf[OV_INFO_STRING_SIZE];
        ovGetDecibelString(buf, c.padded, c.full_scale, c.value);
        EXPECT_STREQ(buf, c.expected) << c.value;
    }
}

// A window over a known WAV file: 16-bit mono at 8000 Hz, sample i being
// (i % 64) * 256 - 8192 (the harness's pattern).
class InfoLinesTest : public ::testing::Test {
protected:
    static constexpr int kRate = 8000;
    static constexpr int kSamples = 400;
    // One text as the recorder received it. The string is a copy, so it can be inspected after the
    // drawing call has returned; x and y are the position passed with the text, not the corner of
    // its box.
    struct Drawn {
        int x, y;
        std::string text;
    };

    // Brings a real editor window to the state the drawing call needs: a canvas, graphics and
    // thinned data. A failed ASSERT here returns at once, and GoogleTest then skips the test body
    // but still runs TearDown.
    void SetUp() override
    {
        startEditor({writeWav("info.wav", kRate, kSamples)});
        std::vector<OvWindowRec *> open = windows();
        ASSERT_FALSE(open.empty());
        window = open.front();
        ASSERT_NE(window->wave, nullptr);
        ASSERT_NE(window->first_sub_area, nullptr);
        // The canvas the lines go to (the wave canvas's first draw would
        // remember it).
        if (window->canvas == nullptr) window->canvas = menu_test::find(window->frame, "canvas");
        ASSERT_NE(window->canvas, nullptr);
        ovCreateGraphics(window->config);
        // The thinned data the lines read (the wave image's first drawing
        // reads them in the running editor).
        if (window->wave->length == 0) ovReadWholeThinWave(window->wave);
        // The recorder is given the address of this fixture's vector, so from here on recorded
        // texts are appended to lines until TearDown unregisters it. Texts from before this point
        // are not captured.
        ovSetInfoStringRecorder(record, &lines);
    }
    void TearDown() override
    {
        // The recorder goes first, so that nothing drawn while the editor stops can reach lines,
        // which is destroyed with the fixture.
        ovSetInfoStringRecorder(nullptr, nullptr);
        stopEditor();
    }

    // Static, so that it can be passed as a plain function pointer; the vector arrives through
    // data, which must be the address given at registration.
    static void record(void *data, int x, int y, const char *text)
    {
        static_cast<std::vector<Drawn> *>(data)->push_back(Drawn{x, y, text});
    }
    // The pattern repeats every 64 samples and runs from -8192 to 7936 in steps of 256. For i =
    // 100 the remainder is 36, and 36 * 256 - 8192 = 1024, the value several tests below rely on.
    static double sampleAt(int i) { return (i % 64) * 256 - 8192; }

    // Writes the cursor fields directly, with no range check here, so tests can place it at -1 or
    // far past the end. The sample index and its value in the axis unit must be changed together,
    // or the lines could mix two positions.
    void setCursor(int64_t point)
    {
        window->point = point;
        window->point_f = ovSampToDim(window, point);
    }
    std::vector<std::string> texts(void) const
    {
        std::vector<std::string> out;
        for (const Drawn &d : lines) out.push_back(d.text);
        return out;
    }
    // Matches at the start of the text only and returns the first hit, or nullptr when no such
    // line was drawn. The pointer refers into lines, so it must not be used after the next
    // drawLines().
    const Drawn *find(const std::string &prefix) const
    {
        for (const Drawn &d : lines)
            if (d.text.rfind(prefix, 0) == 0) return &d;
        return nullptr;
    }
    void drawLines(void)
    {
        // The recorder appends, so without this a find() could return a line left from an earlier
        // cursor position.
        lines.clear();
        ovDrawWaveSubAreaString(window, window->first_sub_area);
    }

    OvWindowRec *window = nullptr;
    std::vector<Drawn> lines;
};

TEST_F(InfoLinesTest, CursorValueLineShowsTheFileSampleAndItsDecibels)
{
    OvWaveRec *wave = window->wave;
    // With a thinning step of 1 each thinned value is one file sample. With a larger step the line
    // could not be expected to equal sampleAt(point).
    ASSERT_EQ(wave->thin_length, 1) << "the whole file fits the window sample by sample";
    // The first sample (-8192), the zero sample (0), a positive one (1024) and the last in the
    // file (399 % 64 = 15, so -4352).
    for (int point : {0, 32, 100, 399}) {
        setCursor(point);
        drawLines();
        double v = sampleAt(point);
        char expected[128];
        std::snprintf(expected, sizeof expected, "Amplitude:%7.0f (%8.3f dB)", v,
                      20.0 * std::log10(std::fabs(v) / 32768.0));
        // log10(0) is minus infinity, which snprintf would not print as "-oo", so the zero sample
        // replaces the text built above.
        if (v == 0.0) std::snprintf(expected, sizeof expected, "Amplitude:%7.0f (     -oo dB)", v);
        const Drawn *line = find("Amplitude:");
        ASSERT_NE(line, nullptr) << point;
        EXPECT_EQ(line->text, expected) << point;
    }
}

TEST_F(InfoLinesTest, ZeroSampleShowsMinusInfinityDecibels)
{
    // (i % 64) * 256 - 8192 is 0 at i = 32.
    setCursor(32);
    drawLines();
    const Drawn *line = find("Amplitude:");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, "Amplitude:      0 (     -oo dB)");
}

TEST_F(InfoLinesTest, PercentAmplitudeShowsPercentOfFullScale)
{
    // Changes the unit of the value alone: the decibels in brackets stay those of sample 100.
    window->config->percent_amplitude = 1;
    setCursor(100);
    drawLines();
    const Drawn *line = find("Amplitude:");
    ASSERT_NE(line, nullptr);
    // 1024 / 32768 = 3.125 %.
    EXPECT_EQ(line->text, "Amplitude:    3.125 % ( -30.103 dB)");
}

TEST_F(InfoLinesTest, CursorOutsideTheWaveShowsPositionZeroAndNoValues)
{
    struct Case {
        int time_format;
        int64_t point;
        const char *time_line;
    };
    // Valid points run from 0 to kSamples - 1, so kSamples itself is the first one past the end.
    // Format 2 shows points and format 0 seconds.
    const Case cases[] = {
        {2, -1, "Time:         0 [points]"},
        {2, kSamples, "Time:         0 [points]"},
        {2, kSamples * 5, "Time:         0 [points]"},
        {0, kSamples * 5, "Time:  0.000000 [s]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point);
        window->config->time_format = c.time_format;
        setCursor(c.point);
        drawLines();
        EXPECT_EQ(find("Amplitude:"), nullptr);
        const Drawn *line = find("Time:");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text, c.time_line);
    }
}

// A window whose cursor follows a longer document's cursor past its own
// end shows position 0 and no values, though its point stops on its last
// sample.
TEST(InfoLinesLinkedTest, CursorFollowedPastTheEndOfAShorterDocumentShowsNoValues)
{
    startEditor({writeWav("long.wav", 8000, 24000), writeWav("short.wav", 8000, 4000)});
    OvWindowRec *longer = nullptr, *shorter = nullptr;
    // The conditional yields the pointer variable itself, so each window is stored by the length
    // of its file and the test does not depend on the order in which windows() lists them.
    for (OvWindowRec *w : windows()) (w->wave->total_length == 24000 ? longer : shorter) = w;
    ASSERT_NE(longer, nullptr);
    ASSERT_NE(shorter, nullptr);
    if (shorter->canvas == nullptr) shorter->canvas = menu_test::find(shorter->frame, "canvas");
    ovCreateGraphics(shorter->config);
    if (shorter->wave->length == 0) ovReadWholeThinWave(shorter->wave);
    std::vector<std::string> lines;
    ovSetInfoStringRecorder(
        [](void *data, int, int, const char *text) {
            static_cast<std::vector<std::string> *>(data)->push_back(text);
        },
        &lines);
    shorter->config->time_format = 0;
    // At 8000 Hz, point 2000 is 0.25 s and 3999, the last sample of the short file, is 0.499875 s.
    // Point 19576 lies inside the long file but far beyond the 4000 samples of the short one.
    const struct {
        int64_t point;
        const char *time_line;
        bool values;
    } cases[] = {{19576, "Time:  0.000000 [s]", false},
                 {2000, "Time:  0.250000 [s]", true},
                 {3999, "Time:  0.499875 [s]", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.point);
        // The cursor is moved in the longer window alone; the shorter one gets its position
        // through the editor's own linking, which is what this test exercises. Writing its fields
        // directly would bypass that.
        ASSERT_EQ(ovSetCursorPoint(longer, c.point), 1);
        lines.clear();
        ovDrawWaveSubAreaString(shorter, shorter->first_sub_area);
        ASSERT_FALSE(lines.empty());
        // The cursor's time line is expected to be the first text drawn, ahead of the values.
        EXPECT_EQ(lines.front(), c.time_line);
        bool values = false;
        for (const std::string &line : lines) values = values || line.rfind("Amplitude:", 0) == 0;
        EXPECT_EQ(values, c.values);
    }
    ovSetInfoStringRecorder(nullptr, nullptr);
    stopEditor();
}

// However many channels share the height, no line is drawn over another:
// their rectangles, from the font's own extents, stay apart.
TEST(InfoLinesLayoutTest, LinesOfManyChannelsNeverOverlap)
{
    for (int channels : {1, 2, 6}) {
        SCOPED_TRACE(channels);
        // The buffer holds 4000 samples for each channel. The constant 1000 is not zero, so the
        // value lines carry a finite decibel number.
        std::vector<int16_t> samples(static_cast<size_t>(4000 * channels), 1000);
        // The low height forces crowding: 240 shared by six channels leaves 40 for each, before
        // anything else takes its part.
        startEditor({"-width", "900", "-height", "240", writeWav16("many.wav", 8000, channels, samples)});
        std::vector<OvWindowRec *> open = windows();
        ASSERT_EQ(open.size(), 1u);
        OvWindowRec *window = open.front();
        if (window->canvas == nullptr) window->canvas = menu_test::find(window->frame, "canvas");
        ovCreateGraphics(window->config);
        if (window->wave->length == 0) ovReadWholeThinWave(window->wave);
        struct Drawn {
            int x, y;
            std::string text;
        };
        std::vector<Drawn> lines;
        ovSetInfoStringRecorder(
            [](void *data, int x, int y, const char *text) {
                static_cast<std::vector<Drawn> *>(data)->push_back(Drawn{x, y, text});
            },
            &lines);
        window->point = 100;
        window->point_f = ovSampToDim(window, 100);
        window->sel_st = 50;
        window->sel_ed = 3000;
        ovDrawWaveSubAreaString(window, window->first_sub_area);
        // Unregistered before the checks, because a failing ASSERT leaves the function and lines
        // is a local of this loop pass.
        ovSetInfoStringRecorder(nullptr, nullptr);
        ASSERT_GE(lines.size(), 3u);
        size_t values = 0;
        for (const Drawn &d : lines) values += d.text.rfind("Amplitude:", 0) == 0;
        EXPECT_EQ(values, static_cast<size_t>(channels)) << "a line moves up rather than go";
        std::vector<RECT> boxes;
        for (const Drawn &d : lines) {
            int ex = 0, ey = 0, w = 0, h = 0;
            ASSERT_EQ(ovGetInfoStringExtent(window->canvas, d.text.c_str(), &ex, &ey, &w, &h), 1);
            // The extent is relative to the drawing position, and ey is minus the ascent, so it is
            // added to y to reach the top of the box. A text drawn at y = 100 with ey = -12 and h
            // = 15 covers rows 88 to 102.
            boxes.push_back(RECT{d.x + ex, d.y + ey, d.x + ex + w, d.y + ey + h});
        }
        for (size_t i = 0; i < boxes.size(); i++)
            for (size_t j = i + 1; j < boxes.size(); j++) {
                const RECT &a = boxes[i], &b = boxes[j];
                // Right and bottom are exclusive edges, so boxes that merely touch count as apart.
                const bool apart =
                    a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
                EXPECT_TRUE(apart) << "\"" << lines[i].text << "\" over \"" << lines[j].text << "\"";
            }
        stopEditor();
    }
}

// A cursor in the file but left of the thinned range that was read has no
// value there: a point a little before the range must not show the range's
// first point.
TEST_F(InfoLinesTest, CursorLeftOfTheThinnedRangeShowsNoValue)
{
    OvWaveRec *wave = window->wave;
    // Replaces the thinned data read in SetUp with a range that starts at sample 100 and has a
    // step of 4; the two checks after it confirm both, since the points below are chosen for them.
    ASSERT_GT(readThinWave(wave, 100, 200, 4, 0, 0, 0), 0);
    ASSERT_EQ(wave->thin_length, 4);
    ASSERT_EQ(wave->offset, 100);
    struct Case {
        int64_t point;
        bool shows_value;
    };
    // Integer division truncates toward zero, so (97 - 100) / 4 and (99 - 100) / 4 are both 0, the
    // index of the range's first point, whereas (96 - 100) / 4 is -1. A check of the index alone
    // would accept 97 and 99; the point itself has to be compared with the offset.
    for (Case c : {Case{96, false}, Case{97, false}, Case{99, false}, Case{100, true}, Case{103, true}}) {
        setCursor(c.point);
        drawLines();
        EXPECT_EQ(find("Amplitude:") != nullptr, c.shows_value) << c.point;
    }
}

// With the scales the lowest line stands at least 25 pixels up, and ends
// above the time axis's labels (same font, baseline 8 above the bottom).
TEST_F(InfoLinesTest, TextsStartClearOfTheScales)
{
    OvSubAreaRec *area = window->first_sub_area;
    // The x positions in the table hold with the vertical keys switched off.
    window->draw_vertical_keys = 0;
    // Drawing the scale moves the texts 50 pixels to the right, from 15 to 65, and raises the
    // lowest line from 15 to at least 25 above the bottom. The value line stays 25 below the top
    // of the area either way.
    struct Case {
        int draw_scale, x, bottom_margin, value_top;
    } cases[] = {{1, 65, 25, 25}, {0, 15, 15, 25}};
    for (const Case &c : cases) {
        window->config->draw_scale = c.draw_scale;
        setCursor(10);
        drawLines();
        const Drawn *cursor = find("Time:");
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->x, c.x) << c.draw_scale;
        const int bottom = static_cast<int>(std::floor(area->y_d + area->height_d + 0.5));
        if (c.draw_scale) {
            int ex = 0, ey = 0, w = 0, h = 0;
            ASSERT_TRUE(ovGetInfoStringExtent(window->canvas, cursor->text.c_str(), &ex, &ey, &w, &h));
            ASSERT_GT(h, 0);
            // An upper limit rather than an equality, as a tall font may push the line higher to
            // clear the labels.
            EXPECT_LE(cursor->y, bottom - c.bottom_margin);
            const int line_bottom = cursor->y + ey + h;
            const int label_top = bottom - 8 + ey;
            EXPECT_LT(line_bottom, label_top) << "ascent " << -ey << ", height " << h;
        } else {
            EXPECT_EQ(cursor->y, bottom - c.bottom_margin);
        }
        const Drawn *value = find("Amplitude:");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->x, c.x);
        EXPECT_EQ(value->y, static_cast<int>(std::floor(area->y_d + 0.5)) + c.value_top);
    }
}

TEST_F(InfoLinesTest, SelectionAndLengthInEveryTimeFormat)
{
    window->config->draw_selection_times = 1;
    window->config->draw_selection_length = 1;
    window->sel_st = 80;
    window->sel_ed = 240; // 160 points = 20 ms = 50 Hz
    // A null text means that the exact wording is not compared for that format; the frequency and
    // the order of the lines are still checked.
    struct Case {
        int time_format;
        const char *selection, *length;
    } cases[] = {
        {2, "Selection:        80 - 240       [points]", "Length:       160 [points] (  50.0000 [Hz])"},
        {1, nullptr, nullptr},
        {0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        window->config->time_format = c.time_format;
        setCursor(10);
        drawLines();
        const Drawn *length = find("Length:");
        ASSERT_NE(length, nullptr) << c.time_format;
        // Whatever the unit shown, the frequency of the length is 1 / 20 ms.
        EXPECT_NE(length->text.find("(  50.0000 [Hz])"), std::string::npos)
            << c.time_format << ": " << length->text;
        if (c.selection) {
            EXPECT_EQ(find("Selection:")->text, c.selection);
        }
        if (c.length) {
            EXPECT_EQ(length->text, c.length);
        }
        // The selection line sits above the cursor line, the length above it.
        const Drawn *cursor = find("Time:");
        const Drawn *selection = find("Selection:");
        ASSERT_TRUE(cursor && selection);
        // y grows downward, so a smaller y is a higher line.
        EXPECT_LT(selection->y, cursor->y);
        EXPECT_LT(length->y, selection->y);
    }
}

// No selection, or one of no length, has a zero period: its frequency
// reads "oo", in the same nine columns as a number.
TEST_F(InfoLinesTest, EmptySelectionLengthShowsInfiniteFrequency)
{
    window->config->time_format = 2;
    // -1 stands for no selection, and 80 for a selection that starts and ends on the same sample.
    for (int64_t at : {int64_t{-1}, int64_t{80}}) {
        window->sel_st = at;
        window->sel_ed = at;
        setCursor(10);
        drawLines();
        const Drawn *length = find("Length:");
        ASSERT_NE(length, nullptr) << at;
        EXPECT_EQ(length->text, "Length:         0 [points] (       oo [Hz])") << at;
    }
}

TEST_F(InfoLinesTest, DimensionStringsByTimeFormat)
{
    // The argument is in seconds, and format 2 converts it with the file's rate: 0.0125 * 8000 =
    // 100 and 0.04 * 8000 = 320. The text fills nine columns, with the blanks in front, or behind
    // when left is set.
    struct Case {
        int time_format, left;
        double seconds;
        const char *expected;
    } cases[] = {
        {2, 0, 0.0125, "      100"},
        {2, 1, 0.0125, "100      "},
        {2, 0, 0.04, "      320"},
    };
    for (const Case &c : cases) {
        window->config->time_format = c.time_format;
        char buf[OV_INFO_STRING_SIZE];
        EXPECT_EQ(ovGetDimString(window, buf, c.left, c.seconds), 1);
        EXPECT_STREQ(buf, c.expected);
    }
    // Milliseconds and seconds show the same instant in their own unit.
    char ms[OV_INFO_STRING_SIZE], s[OV_INFO_STRING_SIZE];
    window->config->time_format = 1;
    ovGetDimString(window, ms, 0, 0.0125);
    window->config->time_format = 0;
    ovGetDimString(window, s, 0, 0.0125);
    // atof skips the leading blanks, so this compares the numbers and leaves the count of decimals
    // open.
    EXPECT_DOUBLE_EQ(std::atof(ms), 12.5);
    EXPECT_DOUBLE_EQ(std::atof(s), 0.0125);
    EXPECT_EQ(std::string(ms).size(), 9u);
}

TEST_F(InfoLinesTest, FrequencyCursorShowsTheNearestNote)
{
    // The same window read as a spectrum: the cursor value is in hertz.
    window->data_type = OV_WINDOW_FREQUENCY_DATA;
    // With this index the C at 261.63 Hz is named C3, which makes 440 Hz A3. The note names in the
    // table depend on it.
    window->config->mid_C_octave_index = 3;
    // Cents are 1200 * log2(f / note): 430 Hz against 440 Hz gives -39.8, still nearer to A3 than
    // to the semitone below. The last row lies above 4000 Hz, half of the 8000 Hz rate.
    struct Case {
        double hz;
        const char *expected;
    } cases[] = {
        {440.0, "Frequency:   440.000 [Hz] ( A3 +0.0  [cent])"},
        {261.6255653005986, "Frequency:   261.626 [Hz] ( C3 +0.0  [cent])"},
        {466.1637615180899, "Frequency:   466.164 [Hz] (A#3 +0.0  [cent])"},
        {430.0, "Frequency:   430.000 [Hz] ( A3 -39.8 [cent])"},
        // Above half the sampling rate there is no note.
        {4100.0, "Frequency:  4100.000 [Hz]"},
    };
    for (const auto &c : cases) {
        window->point = 10;
        // Set directly instead of through setCursor(), which would derive it from the sample
        // index. The index stays at 10, inside the file.
        window->point_f = c.hz;
        drawLines();
        const Drawn *line = find("Frequency:");
        ASSERT_NE(line, nullptr) << c.hz;
        EXPECT_EQ(line->text, c.expected);
    }
}

TEST_F(InfoLinesTest, LevelMeterShowsTheCursorSample)
{
    ASSERT_GT(window->meter_width, 0);
    ASSERT_GT(window->height, 100);
    // The bright colour of a whole level below -24 dB (green only), dimmed
    // to half above the value shown.
    auto levelColour = [](int level, bool dim) {
        unsigned green = static_cast<unsigned>(std::max(3 * (level + 109), 0));
        return static_cast<COLORREF>((dim ? green / 2 : green) << 8);
    };
    int left = static_cast<int>(window->draw_width) + window->meter_width / 2;
    // The meter is divided into 66 steps of one decibel with -60 at the bottom. For a height of
    // 660 a step is 10 pixels: level -31 starts at row 370, the level below at 380, and row 375 is
    // sampled, away from the rounding at the edges.
    auto rowOf = [&](int level) {
        double step = window->height / 66.0;
        // The middle of the band between this level and the one below.
        int y = window->height - static_cast<int>(std::floor((level + 60) * step + 0.5));
        int below = window->height - static_cast<int>(std::floor((level + 59) * step + 0.5));
        return (y + below) / 2;
    };
    // Sample 100 is 1024: -30.1 dB. Sample 0 is -8192: -12.0 dB. (Levels
    // clear of the tick labels at -48 and -24 dB.)
    struct Case {
        int point;
        int bright_level, dim_level;
    } cases[] = {{100, -31, -30}, {0, -27, 0}};
    menu_test::enterMainLoop();
    for (const Case &c : cases) {
        setCursor(c.point);
        drawLines();
        HDC dc = axGetImageDCArch(window->canvas);
        ASSERT_NE(dc, nullptr);
        // The mask drops the top byte of the COLORREF, leaving the three colour bytes to compare.
        EXPECT_EQ(GetPixel(dc, left, rowOf(c.bright_level)) & 0xffffff, levelColour(c.bright_level, false))
            << c.point;
        if (c.dim_level < -24) {
            EXPECT_EQ(GetPixel(dc, left, rowOf(c.dim_level)) & 0xffffff, levelColour(c.dim_level, true))
                << c.point;
        }
    }
}

TEST_F(InfoLinesTest, NoteUnderTheCursorIsHighlightedOnTheSpectrumKeys)
{
    // The window read as a spectrum 0 .. 4000 Hz with keys under it.
    window->data_type = OV_WINDOW_FREQUENCY_DATA;
    window->config->draw_piano_keys_for_spectrum = 1;
    window->config->horizontal_piano_keys_top = 0;
    // Ensures that the keys have some height, since a strip of few or no rows could not yield the
    // pixel count expected at the end.
    if (window->keys_height < 20) window->keys_height = 40;
    menu_test::enterMainLoop();
    HDC dc = axGetImageDCArch(window->canvas);
    ASSERT_NE(dc, nullptr);
    // Counts pixels of one exact grey in columns x0 up to but not including x1, over the full
    // height, so the test need not know where the keys start. The three bytes are equal, so the
    // order of red and blue does not matter.
    auto grey90 = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < window->height; y++)
            for (int x = x0; x < x1; x++) n += (GetPixel(dc, x, y) & 0xffffff) == 0xe5e5e5;
        return n;
    };
    int width = static_cast<int>(window->draw_width);
    // A3 spans 800 .. 975 cents above C3 (261.63 Hz): 415.3 .. 459.0 Hz.
    int a = static_cast<int>(415.3 / 4000.0 * width), b = static_cast<int>(459.0 / 4000.0 * width) + 1;
    // This grey may already be present in those columns, so the highlight is judged by the
    // increase and not by the total.
    int before = grey90(a, b);
    window->point = 10;
    window->point_f = 440.0;
    drawLines();
    EXPECT_GT(grey90(a, b), before + 50) << "the A key is highlighted";
}

// The value-initialised window has no wave, hence no rate to convert with. The buffer starts as
// "x" to prove that the failing call empties it; for a null window the return value alone is
// checked.
TEST(InfoLineDimStringTest, WindowWithoutWaveGivesEmptyText)
{
    OvWindowRec window{};
    char buf[OV_INFO_STRING_SIZE] = "x";
    EXPECT_EQ(ovGetDimString(&window, buf, 0, 1.0), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(ovGetDimString(nullptr, buf, 0, 1.0), 0);
}

} // namespace
