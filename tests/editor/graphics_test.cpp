// The named graphics of the editor (made at start-up, kept across a second
// start in one process, updated in place), the selection colours derived
// from the background, and the level meters read back pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "drawing_canvas.h"
#include "editor_harness.h"

#include "app/settings/config.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/window_rec.h"

namespace {

using drawing_canvas::Canvas;
using drawing_canvas::rgb;

// Each test gets a freshly started editor. The tests either inspect the one graphics record that
// ovGetGraphicsRec returns, or draw through a callback given to a Canvas and then read single
// pixels back. A test that needs other colours changes a private copy of the settings and passes
// it to ovCreateGraphics, which rewrites the shared record. TearDown therefore applies ovConfig
// again before the editor stops. The meter tests use a hand-built window record, so positions and
// colours follow from plain arithmetic on the bar's size.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { editor_harness::startEditor({}); }
    void TearDown() override
    {
        // Has to come before stopEditor: the toolkit frees its graphics with its top level, and
        // this call works on those objects.
        ovCreateGraphics(&ovConfig);
        editor_harness::stopEditor();
    }

    // A copy of the settings the test may change.
    static std::unique_ptr<OvConfigRec> settings(void) { return std::make_unique<OvConfigRec>(ovConfig); }

    // A window record with a meter column and the editor's settings.
    static OvWindowRec meterWindow(OvConfigRec *config)
    {
        // Value-initialised, so whatever a test does not set is zero or null.
        OvWindowRec window{};
        // The bar covers columns left to left + 19. The tests count on this when they read the
        // right mark at left + 18 and white at left + 20.
        window.meter_width = 20;
        // Only the pointer is kept: the caller's settings must outlive the window record.
        window.config = config;
        return window;
    }
};

// Pairs a toolkit name with a pointer to member, so one loop can reach each role of whichever
// record it is given.
struct Named {
    const char *name;
    AxGraphics *OvGraphicsRec::*field;
};
// A role is checked only if it has a row here, so a graphics added to the record needs one too.
const Named kNamed[] = {
    {"Foreground", &OvGraphicsRec::foreground}, {"Background", &OvGraphicsRec::background},
    {"XOR", &OvGraphicsRec::xor_graphics},      {"Pointer", &OvGraphicsRec::pointer},
    {"String", &OvGraphicsRec::string},         {"Label", &OvGraphicsRec::label},
    {"Region", &OvGraphicsRec::region},         {"RegionBG", &OvGraphicsRec::region_bg},
    {"Scale", &OvGraphicsRec::scale},           {"Meter", &OvGraphicsRec::meter},
    {"Shading", &OvGraphicsRec::shading},       {"OverviewXOR", &OvGraphicsRec::overview_xor},
};

// Compares addresses, not colours: a record still pointing at objects of an earlier start would
// fail even if their settings were the same.
void expectEveryObjectIsTheToolkits(OvGraphicsRec *rec)
{
    for (const Named &named : kNamed) {
        SCOPED_TRACE(named.name);
        ASSERT_NE(rec->*named.field, nullptr);
        EXPECT_EQ(rec->*named.field, axFindGraphics(named.name));
    }
}

// Checks the record after one start, then stops and starts the editor inside the test and checks
// the same record again.
TEST_F(GraphicsTest, StartUpMakesEveryRoleAndASecondStartMakesThemAgain)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    ASSERT_NE(rec, nullptr);
    expectEveryObjectIsTheToolkits(rec);
    EXPECT_NE(rec->mutex, nullptr);
    EXPECT_EQ(rec->background->graphics.line_width, 3);
    EXPECT_EQ(rec->xor_graphics->graphics.graphics_mode, 1);
    EXPECT_EQ(rec->overview_xor->graphics.graphics_mode, 1);
    ASSERT_NE(rec->meter->graphics.font_name, nullptr);
    EXPECT_STREQ(rec->meter->graphics.font_name, "-*-*-medium-r-normal--8-*-*-*-*-*-*-*");
    // The expected pixel is looked up from the configured colour name, so the check holds whatever
    // colours the settings carry.
    EXPECT_EQ(axGetForegroundPixel(rec->foreground), axColorNameToPixelArch(ovConfig.wave_fg));
    EXPECT_EQ(axGetForegroundPixel(rec->scale), axColorNameToPixelArch(ovConfig.scale_fg));

    // The toolkit frees its graphics with its top level: the record of the
    // next start holds the new objects, and drawing with them works.
    editor_harness::stopEditor();
    editor_harness::startEditor({});
    // The record keeps its address across the restart and only the objects in it are replaced, so
    // rec may still be used below.
    ASSERT_EQ(ovGetGraphicsRec(), rec);
    expectEveryObjectIsTheToolkits(rec);
    Canvas canvas;
    ASSERT_TRUE(canvas.open(40, 20, [&](AxComponent *target) {
        axFillRectangle(target, ovGetGraphicsRec()->foreground, 0, 0, 10, 10);
    }));
    EXPECT_EQ(canvas.pixel(5, 5), static_cast<COLORREF>(axColorNameToPixelArch(ovConfig.wave_fg)));
}

// Saves the object addresses, applies changed settings, and expects the old addresses to show the
// new colours. Code that holds such a pointer thus sees a change of settings without fetching it
// again.
TEST_F(GraphicsTest, LaterCallsUpdateTheSameObjects)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    ASSERT_NE(rec, nullptr);
    AxGraphics *foreground = rec->foreground, *scale = rec->scale, *meter = rec->meter;
    auto config = settings();
    snprintf(config->wave_fg, sizeof config->wave_fg, "blue");
    snprintf(config->scale_fg, sizeof config->scale_fg, "green");
    ovCreateGraphics(config.get());
    EXPECT_EQ(rec->foreground, foreground);
    EXPECT_EQ(rec->scale, scale);
    EXPECT_EQ(rec->meter, meter);
    EXPECT_EQ(axGetForegroundPixel(foreground), rgb(0, 0, 255));
    // Looked up by name instead of written as numbers, so the test does not depend on which shade
    // the toolkit calls green.
    EXPECT_EQ(axGetForegroundPixel(scale), axColorNameToPixelArch("green"));
}

TEST_F(GraphicsTest, SelectionColoursFollowTheBackground)
{
    struct Row {
        const char *background;
        int step;
        int mode; // of "RegionBG": 3 mask on light, 4 merge on dark
        int grey[3];
    };
    // The greys lie 2, 6 and 12 steps from the background, kept within 0 to 255. White gives 255 -
    // 24, 255 - 72 and 255 - 144. Black gives 64, 192, and 384 held at 255. For grey50 the first
    // two come out one above 127 - 24 and 127 - 72, and the third is held at 0.
    const Row rows[] = {
        {"white", -12, 3, {231, 183, 111}},
        {"black", 32, 4, {64, 192, 255}},
        {"grey50", -12, 3, {104, 56, 0}}, // 127 x 3 = 381 counts as light
    };
    OvGraphicsRec *rec = ovGetGraphicsRec();
    ASSERT_NE(rec, nullptr);
    auto config = settings();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.background);
        snprintf(config->wave_bg, sizeof config->wave_bg, "%s", row.background);
        // All rows go through the same record, so nothing may stick from the row before: grey50
        // must bring back step -12 and mode 3 after black set 32 and 4.
        ovCreateGraphics(config.get());
        EXPECT_EQ(rec->region_step, row.step);
        for (int i = 0; i < 3; i++) {
            const int g = row.grey[i];
            EXPECT_EQ(axColorNameToPixelArch(rec->region_color[i]), rgb(g, g, g)) << rec->region_color[i];
        }
        // Both region graphics take the first of the three greys.
        EXPECT_EQ(axGetForegroundPixel(rec->region), rgb(row.grey[0], row.grey[0], row.grey[0]));
        EXPECT_EQ(axGetForegroundPixel(rec->region_bg), rgb(row.grey[0], row.grey[0], row.grey[0]));
        EXPECT_EQ(rec->region_bg->graphics.graphics_mode, row.mode);
        EXPECT_EQ(axGetForegroundPixel(rec->background), axColorNameToPixelArch(row.background));
    }
}

// Bright colours of the meter's levels, worked out by hand from the level
// table (green rising to -24 dB, red rising above -18 dB, green falling
// above -6 dB).
struct Level {
    int level;
    int red, green;
};
// The rows sit at the ends and inside of each slope. Green gains 3 a level from 150 at -59, so -40
// has 150 + 57 = 207. Red gains about 21.3 a level above -18, so -12 has 128. Green loses about
// 42.7 a level above -6, so -3 has 128. From 0 up the colour stays pure red.
const Level kBright[] = {
    {-59, 0, 150},  {-40, 0, 207},   {-30, 0, 237},  {-25, 0, 252},  {-24, 0, 255},  {-18, 0, 255},
    {-17, 22, 255}, {-12, 128, 255}, {-9, 192, 255}, {-7, 235, 255}, {-6, 255, 255}, {-5, 255, 213},
    {-3, 255, 128}, {-1, 255, 42},   {0, 255, 0},    {4, 255, 0},
};

TEST_F(GraphicsTest, MeterBarShowsTheLevelColoursBrightUpToTheValue)
{
    auto config = settings();
    OvWindowRec window = meterWindow(config.get());
    // 66 levels of 3 pixels: level i fills rows bottom - 3 (i + 60) .. + 2.
    const int left = 10, top = 10, height = 198, bottom = top + height;
    struct Case {
        double db;
        const char *name;
    };
    // Level 0 itself is lit at 0 dB, -300 lies below the lowest level so the whole bar is dim, and
    // -12.5 falls between two levels: -17 is bright and -12 already dim.
    for (const Case &c :
         {Case{0.0, "meter_0dB"}, Case{-300.0, "meter_silent"}, Case{-12.5, "meter_-12.5dB"}}) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        ASSERT_TRUE(canvas.open(
            60, 220, [&](AxComponent *target) { ovDrawMeterBar(target, &window, left, top, height, c.db); }));
        canvas.save(std::string("editor_") + c.name);
        for (const Level &level : kBright) {
            SCOPED_TRACE(level.level);
            const bool dim = level.level > c.db;
            // The middle of the level's three rows: level 0 fills rows 28 to 30 and is read at 29.
            // A tick for the level would stand on the first row, so this one misses it.
            const int y = bottom - 3 * (level.level + 60) + 1;
            // A dim level has each component halved by integer division: green 213 becomes 106.
            EXPECT_EQ(canvas.pixel(left + 3, y),
                      dim ? rgb(level.red / 2, level.green / 2, 0) : rgb(level.red, level.green, 0));
        }
        // Nothing outside the bar's column.
        EXPECT_EQ(canvas.pixel(left - 1, 100), rgb(255, 255, 255));
        // The bar ends at column left + 19, and its lowest level at row bottom - 1.
        EXPECT_EQ(canvas.pixel(left + 20, 100), rgb(255, 255, 255));
        EXPECT_EQ(canvas.pixel(left + 3, bottom), rgb(255, 255, 255));
    }
}

TEST_F(GraphicsTest, MeterTicksAtMinusThreeAndThreeOnlyAbove150Pixels)
{
    auto config = settings();
    OvWindowRec window = meterWindow(config.get());
    const COLORREF white = rgb(255, 255, 255);
    // The two heights on either side of the limit: the extra ticks must be missing at 150 and
    // present at 151.
    for (int height : {150, 151}) {
        SCOPED_TRACE(height);
        const int left = 5, top = 0, bottom = top + height;
        Canvas canvas;
        ASSERT_TRUE(canvas.open(
            40, 170, [&](AxComponent *target) { ovDrawMeterBar(target, &window, left, top, height, 0.0); }));
        canvas.save("editor_meter_ticks_" + std::to_string(height));
        // Rounds to the nearest row, as levels are not whole pixels here: at height 150, level -24
        // is 36 x 150 / 66 = 81.8, so 82 rows above the bottom.
        auto yOf = [&](int level) {
            return bottom - static_cast<int>(std::floor((level + 60) * height / 66.0 + 0.5));
        };
        // The level colours contain no blue, so a white pixel inside the bar can only be a mark.
        for (int level : {-48, -24, -12, -6, 0}) {
            SCOPED_TRACE(level);
            EXPECT_EQ(canvas.pixel(left + 1, yOf(level)), white);  // left mark
            EXPECT_EQ(canvas.pixel(left + 18, yOf(level)), white); // right mark
        }
        for (int level : {-3, 3}) {
            SCOPED_TRACE(level);
            EXPECT_EQ(canvas.pixel(left + 1, yOf(level)) == white, height > 150);
        }
        for (int level : {-36, -18, -9}) // never a tick
            EXPECT_NE(canvas.pixel(left + 1, yOf(level)), white) << level;
    }
}

// Passes raw 16-bit sample values and finds from the bright levels which decibel value the meter
// made of them.
TEST_F(GraphicsTest, MeterOfAChannelTurnsTheSampleIntoDecibels)
{
    auto config = settings();
    OvWindowRec window = meterWindow(config.get());
    OvWaveRec wave{};
    wave.samp_bit = 16;
    wave.num_channel = 2;
    // Channel 1 of bands 132 high starts at 132: 2 pixels a level.
    const int left = 4, channel_height = 132, bottom = 2 * channel_height;
    struct Case {
        double value;
        int brightest_lit; // the highest level drawn bright; none above 6
    };
    // The sign does not matter: both ends of the range are 0 dB. 3300 / 32768 is about 0.1, or
    // -19.9 dB, so -20 is the highest lit level. Zero lights nothing, and -61 stands for that
    // because it is below the lowest level.
    for (const Case &c : {Case{32768.0, 0}, Case{-32768.0, 0}, Case{3300.0, -20}, Case{0.0, -61}}) {
        SCOPED_TRACE(c.value);
        Canvas canvas;
        ASSERT_TRUE(canvas.open(40, 2 * channel_height + 10, [&](AxComponent *target) {
            ovDrawMeter(target, &window, &wave, left, 1, 0, channel_height, c.value);
        }));
        for (const Level &level : {Level{-50, 0, 177}, Level{-20, 0, 255}, Level{-10, 171, 255},
                                   Level{0, 255, 0}, Level{2, 255, 0}}) {
            SCOPED_TRACE(level.level);
            const bool lit = level.level <= c.brightest_lit;
            // The second of the level's two rows, clear of a tick on the first: level 0 is read at
            // 264 - 120 + 1 = 145.
            const int y = bottom - 2 * (level.level + 60) + 1;
            EXPECT_EQ(canvas.pixel(left + 3, y),
                      lit ? rgb(level.red, level.green, 0) : rgb(level.red / 2, level.green / 2, 0));
        }
        // Even a silent meter paints its dim levels, so white here means that no bar was drawn in
        // this band.
        EXPECT_EQ(canvas.pixel(left + 3, channel_height - 2), rgb(255, 255, 255)); // channel 0 untouched
    }
    // With no meter width nothing may be painted, even for a full-scale sample.
    OvWindowRec no_meter = window;
    no_meter.meter_width = 0;
    Canvas canvas;
    ASSERT_TRUE(canvas.open(
        40, 40, [&](AxComponent *target) { ovDrawMeter(target, &no_meter, &wave, 0, 0, 0, 30, 32768.0); }));
    EXPECT_EQ(canvas.pixel(3, 15), rgb(255, 255, 255));
    EXPECT_EQ(ovHasMeter(nullptr), 0);
}

TEST_F(GraphicsTest, FullScaleByFormat)
{
    struct Row {
        int bits;
        int doubles;
        double full;
    };
    // 8-bit waves share the 16-bit scale of 32768 instead of using 128. 24 and 32 bits give 2^23
    // and 2^31, and the rows with doubles_flag set give 1.0.
    for (const Row &row : {Row{8, 0, 32768.0}, Row{16, 0, 32768.0}, Row{24, 0, 8388608.0},
                           Row{32, 0, 2147483648.0}, Row{33, 1, 1.0}, Row{64, 1, 1.0}}) {
        OvWaveRec wave{};
        wave.samp_bit = row.bits;
        wave.doubles_flag = row.doubles;
        // Exact comparison is fine for doubles here, since each expected value is a power of two.
        EXPECT_EQ(ovGetWaveFullScale(&wave), row.full) << row.bits;
    }
}

TEST_F(GraphicsTest, HorizontalBarAndRecordingIndicator)
{
    auto config = settings();
    OvWindowRec window = meterWindow(config.get());
    // 66 levels of 4 pixels from x 10: level v fills x 10 + 4 (v + 59) .. + 3.
    Canvas canvas;
    ASSERT_TRUE(canvas.open(300, 130, [&](AxComponent *target) {
        // Bar and indicator share one canvas. The indicator takes the 100-pixel square at the
        // origin, and the bar is read only from x 127 on, so neither hides the other.
        ovDrawHorizontalMeterBar(target, &window, 264, 20, 10, 5, 1.0, -10.0);
        ovDrawRecIndicator(target, &window, 100, 100, 1);
    }));
    canvas.save("editor_rec_bar");
    auto xOf = [](int level) { return 10 + 4 * (level + 59) + 1; };
    EXPECT_EQ(canvas.pixel(xOf(-30), 15), rgb(0, 237, 0));
    // One less than the 128 the vertical bar shows at this level: the two bars round differently,
    // so kBright cannot be used here.
    EXPECT_EQ(canvas.pixel(xOf(-12), 15), rgb(127, 255, 0)); // trunc(-12 x 63.75 / 3 + 382.5)
    EXPECT_EQ(canvas.pixel(xOf(-3), 15), rgb(127, 63, 0));   // above -10 dB: halved
    // Type 1: a red ring, red disc and maroon centre.
    const COLORREF maroon = static_cast<COLORREF>(axColorNameToPixelArch("maroon"));
    EXPECT_EQ(canvas.pixel(50, 50), maroon);
    EXPECT_EQ(canvas.pixel(50, 17), rgb(255, 0, 0));
    // The waveform colour is back afterwards.
    EXPECT_EQ(axGetForegroundPixel(ovGetGraphicsRec()->foreground), axColorNameToPixelArch(config->wave_fg));

    Canvas paused;
    ASSERT_TRUE(paused.open(100, 100,
                            [&](AxComponent *target) { ovDrawRecIndicator(target, &window, 100, 100, 2); }));
    EXPECT_EQ(paused.pixel(50, 50), rgb(255, 0, 0)); // between the bars
    EXPECT_EQ(paused.pixel(30, 50), maroon);
    EXPECT_EQ(paused.pixel(70, 50), maroon);
}

// Feeds peaks through the wave's thin_min and thin_max arrays, as two channels would have them,
// and checks both what is drawn and what the drawing leaves in the arrays.
TEST_F(GraphicsTest, RecordingBarsShowEachChannelsPeakOnceAndForgetIt)
{
    auto config = settings();
    OvWindowRec window = meterWindow(config.get());
    OvWaveRec wave{};
    wave.samp_bit = 16;
    wave.num_channel = 2;
    wave.num_order = 1;
    // Position -1 means that no peak is waiting. The wave only points at these arrays, which are
    // declared before the canvas so that they outlive its drawing.
    int64_t min_pos[2] = {-1, -1}, max_pos[2] = {-1, -1};
    double mins[2] = {0.0, 0.0}, maxs[2] = {0.0, 0.0};
    wave.thin_min_pos = min_pos;
    wave.thin_max_pos = max_pos;
    wave.thin_min = mins;
    wave.thin_max = maxs;
    window.wave = &wave;
    // A full-scale peak recorded on channel 0 before each drawing, none on 1.
    bool record = true;
    auto drawBars = [&](AxComponent *target) {
        // Set inside the callback because every drawing uses the peak up: a second paint would
        // otherwise show silence. The minimum has the larger magnitude, so it decides the level:
        // 32768 is 0 dB.
        if (record) min_pos[0] = 5, max_pos[0] = 7, mins[0] = -32768.0, maxs[0] = 1000.0;
        ovDrawRecBar(target, &window, 0, 0, 364, 100, 1);
    };
    // Bars of 264 pixels right of a 100-pixel indicator: 4 pixels a level;
    // channel 0 in rows 0 .. 49, channel 1 in rows 50 .. 99.
    Canvas canvas;
    ASSERT_TRUE(canvas.open(380, 110, drawBars));
    canvas.save("editor_rec_bars");
    auto xOf = [](int level) { return 100 + 4 * (level + 59) + 1; };
    EXPECT_EQ(canvas.pixel(xOf(-3), 30), rgb(255, 127, 0)); // full scale: bright up to 0 dB
    EXPECT_EQ(canvas.pixel(xOf(-3), 80), rgb(127, 63, 0));  // nothing recorded: dim
    // Level 3 lies above 0 dB and stays dim even at full scale: 255 / 2 = 127.
    EXPECT_EQ(canvas.pixel(xOf(3), 30), rgb(127, 0, 0));
    EXPECT_EQ(canvas.pixel(50, 50), static_cast<COLORREF>(axColorNameToPixelArch("maroon")));
    // Read once: the next drawing without a new peak shows silence.
    EXPECT_EQ(min_pos[0], -1);
    EXPECT_EQ(max_pos[0], -1);
    EXPECT_EQ(mins[0], 0.0);
    // Must be cleared before the redraw, or the callback would record a new peak.
    record = false;
    ASSERT_EQ(axRedrawCanvas(canvas.canvas), 1);
    editor_harness::pump();
    EXPECT_EQ(canvas.pixel(xOf(-3), 30), rgb(127, 63, 0));
}

TEST_F(GraphicsTest, InfoStringsUseTheStringGraphics)
{
    int x = 0, y = 0, width = 0, height = 0;
    Canvas canvas;
    ASSERT_TRUE(canvas.open(120, 40, [&](AxComponent *target) {
        // A failed ASSERT returns from the callback only. The sizes then stay 0 and the checks
        // after the drawing fail as well.
        ASSERT_EQ(ovGetInfoStringExtent(target, "Level", &x, &y, &width, &height), 1);
        ovDrawInfoString(target, 10, 30, "Level");
    }));
    EXPECT_GT(width, 10);
    EXPECT_GT(height, 5);
    int coloured = 0;
    // The text stands above y 30, so the scan goes up from there by the measured height. Counting
    // pixels that are not white, with a low limit, keeps the test independent of the font's exact
    // shapes.
    for (int px = 10; px < 10 + width; px++)
        for (int py = 30 - height; py <= 30; py++) coloured += canvas.pixel(px, py) != rgb(255, 255, 255);
    EXPECT_GT(coloured, 5);
}

} // namespace
