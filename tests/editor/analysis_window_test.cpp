// Analysis windows of a region of a sound window in a headless editor:
// their values against numpy/scipy (tools/fixtures/editor_analysis_window.py),
// the reuse of the analysis window, the analyses around the cursor, the
// refusals and their messages, and the re-analysis after a settings change;
// then the spectrogram sub-plot's reuse, stop and refusal.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/analysis.h"
#include "app/wave/engine_state.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/analysis_window.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/cursor.h"
#include "app/window/view/selection.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "tests/support/png_picture.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/widgets/button.h"
#include "vector/vector.h"

namespace {

using editor_harness::responder;
using editor_harness::scratchFolder;
using editor_harness::startEditor;
using editor_harness::stopEditor;

constexpr double kPi = 3.14159265358979323846;
constexpr int kHalf = 257; // 300 points, fft_length 256: a 512-point transform
constexpr int64_t kSines = 1000, kClick = 3300, kRegion = 300;

std::vector<unsigned char> fileBytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    unsigned char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    return bytes;
}

std::string fixture(const std::string &name) { return std::string(AX_FIXTURE_DIR) + "/editor/" + name; }

std::vector<double> doubles(const std::vector<unsigned char> &bytes)
{
    std::vector<double> values(bytes.size() / sizeof(double));
    if (!values.empty()) memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
}

std::vector<double> fixtureValues(const std::string &name) { return doubles(fileBytes(fixture(name))); }

// The values of an analysis document as written to its file (one
// channel: the doubles in order).
std::vector<double> documentValues(OvWaveRec *wave)
{
    return wave && wave->filename ? doubles(fileBytes(wave->filename)) : std::vector<double>{};
}

// period > 0: values that differ by whole periods are equal (phases at
// +-pi).
void expectNear(const std::vector<double> &got, const std::vector<double> &want, double tolerance,
                double period = 0)
{
    ASSERT_EQ(got.size(), want.size());
    int bad = 0;
    for (size_t i = 0; i < got.size() && bad < 5; i++) {
        double d = got[i] - want[i];
        if (period > 0) d -= period * std::round(d / period);
        if (!(std::fabs(d) <= tolerance)) {
            ADD_FAILURE() << "value " << i << ": " << got[i] << " against " << want[i];
            ++bad;
        }
    }
}

std::string copyFixtureWav(void)
{
    std::string path = scratchFolder() + "/signal.wav";
    std::vector<unsigned char> bytes = fileBytes(fixture("analysis_window.wav"));
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return bytes.empty() ? "" : path;
}

class AnalysisWindowTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;

    void startWith(const std::vector<std::string> &files)
    {
        std::vector<std::string> args{"-width", "400", "-height", "200"};
        args.insert(args.end(), files.begin(), files.end());
        ASSERT_NE(startEditor(args), nullptr);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), files.size());
        window = open.front();
        ASSERT_NE(window->wave, nullptr);
        window->config->fft_length = 256;
    }
    void TearDown() override { stopEditor(); }

    void select(OvWindowRec *w, int64_t start, int64_t length)
    {
        ovSelectRegion(w, w->wave->sel_channel, start, start + length - 1);
        ASSERT_EQ(w->sel_st, start);
        ASSERT_EQ(w->sel_ed, start + length - 1);
    }
    size_t windowCount() { return menu_test::openWindows().size(); }
};

// Every analysis type of the settings over a region of the known signal
// through the popup's region analysis: the values of the analysis window's
// document against numpy's, the data type and keys of the window, and one
// analysis window reused throughout.
TEST_F(AnalysisWindowTest, RegionAnalysesMatchNumpyInOneReusedWindow)
{
    startWith({copyFixtureWav()});
    window->draw_vertical_keys = 1; // piano keys asked for frequency results
    struct Case {
        int64_t offset;
        int type;
        int window_type;
        const char *expected;
        double tolerance;
        int data_type;
    } cases[] = {
        {kSines, OV_ANALYSIS_SPECTRUM, OV_WINDOW_RECTANGLE, "sines_spectrum_rectangle", 1e-6, 1},
        {kSines, OV_ANALYSIS_SPECTRUM, OV_WINDOW_HAMMING, "sines_spectrum_hamming", 1e-6, 1},
        {kSines, OV_ANALYSIS_SPECTRUM, OV_WINDOW_HANNING, "sines_spectrum_hanning", 1e-6, 1},
        {kSines, OV_ANALYSIS_SPECTRUM, OV_WINDOW_BLACKMAN, "sines_spectrum_blackman", 1e-6, 1},
        {kSines, OV_ANALYSIS_SPECTRUM, OV_WINDOW_GAUSS, "sines_spectrum_gauss", 1e-6, 1},
        {kSines, OV_ANALYSIS_PHASE, OV_WINDOW_HAMMING, "sines_phase", 1e-7, 1},
        {kSines, OV_ANALYSIS_GROUP_DELAY, OV_WINDOW_HAMMING, "sines_grpdly", 1e-6, 1},
        {kSines, OV_ANALYSIS_TD_GROUP_DELAY, OV_WINDOW_HAMMING, "sines_tdgrpdly", 1e-6, 0},
        {kSines, OV_ANALYSIS_CEPSTRUM, OV_WINDOW_HAMMING, "sines_cepstrum", 1e-9, 0},
        {kClick, OV_ANALYSIS_PHASE, OV_WINDOW_RECTANGLE, "click_phase", 1e-7, 1},
        {kClick, OV_ANALYSIS_GROUP_DELAY, OV_WINDOW_RECTANGLE, "click_grpdly", 1e-7, 1},
        {kClick, OV_ANALYSIS_TD_GROUP_DELAY, OV_WINDOW_RECTANGLE, "click_tdgrpdly", 1e-6, 0},
        {kClick, OV_ANALYSIS_CEPSTRUM, OV_WINDOW_RECTANGLE, "click_cepstrum", 1e-9, 0},
    };
    OvWindowRec *analysis = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        window->config->analysis_type_code = c.type;
        window->config->window_type_code = c.window_type;
        select(window, c.offset, kRegion);
        ovAnalysisRegionCB(nullptr, window);
        menu_test::pumpWithShortcuts();
        ASSERT_NE(window->related_window, nullptr);
        if (!analysis) analysis = window->related_window;
        EXPECT_EQ(window->related_window, analysis) << "the analysis window is reused";
        EXPECT_EQ(analysis->related_window, window);
        EXPECT_EQ(analysis->analysis_flag, 1);
        EXPECT_EQ(analysis->data_type, c.data_type);
        EXPECT_EQ(analysis->draw_horizontal_keys, c.data_type) << "keys under frequency results only";
        ASSERT_NE(analysis->wave, nullptr);
        EXPECT_EQ(analysis->wave->total_length, kHalf);
        EXPECT_EQ(analysis->wave->freq_axis, 0) << "one value a point: levels, not bins";
        expectNear(documentValues(analysis->wave), fixtureValues(std::string("aw_") + c.expected + ".f64"),
                   c.tolerance, c.type == OV_ANALYSIS_PHASE ? 2 * kPi : 0);
        EXPECT_EQ(window->wave->core->process_flag, 0);
    }
    EXPECT_EQ(windowCount(), 2u);
    EXPECT_TRUE(responder().boxes.empty());

    // The constant-Q analysis of the sines: its channel axis is numpy's, and
    // the three sines stand out at their channels with their relative
    // levels.
    analysis = ovAnalysisWindow(window, 0, 3000, 1, 0);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis, window->related_window);
    EXPECT_EQ(analysis->data_type, 1);
    OvWaveRec *cqt = analysis->wave;
    ASSERT_EQ(cqt->custom_axis_flag, 1);
    ASSERT_NE(cqt->custom_x_axis, nullptr);
    std::vector<double> axis(cqt->custom_x_axis->data, cqt->custom_x_axis->data + cqt->custom_x_axis->length);
    expectNear(axis, fixtureValues("aw_cqt_axis.f64"), 1e-6);
    std::vector<double> levels = documentValues(cqt);
    ASSERT_EQ(levels.size(), axis.size());
    std::vector<double> peaks = fixtureValues("aw_cqt_peaks.f64");
    ASSERT_EQ(peaks.size(), 9u);
    const double first = levels[static_cast<size_t>(peaks[0])];

    for (size_t p = 0; p < peaks.size(); p += 3) {
        SCOPED_TRACE(peaks[p + 1]);
        const int k = static_cast<int>(peaks[p]);
        for (int j = k - 24; j <= k + 24; j++)
            if (std::abs(j - k) > 1) {
                EXPECT_LT(levels[static_cast<size_t>(j)], levels[static_cast<size_t>(k)]) << "channel " << j;
            }
        EXPECT_NEAR(levels[static_cast<size_t>(k)] - first, peaks[p + 2], 1.0);
    }
}

// A reused analysis window that changes between frequency and time keeps
// no cursor of the other unit: hertz read as seconds would stand far past
// the end of the new result.
TEST_F(AnalysisWindowTest, ReusedWindowOfAnotherUnitDropsTheOldCursor)
{
    startWith({copyFixtureWav()});
    const struct {
        int from, to;
        int64_t cursor;
    } cases[] = {
        {OV_ANALYSIS_SPECTRUM, OV_ANALYSIS_CEPSTRUM, 65},
        {OV_ANALYSIS_CEPSTRUM, OV_ANALYSIS_SPECTRUM, 200},
        {OV_ANALYSIS_SPECTRUM, OV_ANALYSIS_PHASE, 65},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        window->config->analysis_type_code = c.from;
        select(window, kSines, kRegion);
        ovAnalysisRegionCB(nullptr, window);
        menu_test::pumpWithShortcuts();
        OvWindowRec *analysis = window->related_window;
        ASSERT_NE(analysis, nullptr);
        ASSERT_EQ(ovSetCursorPoint(analysis, c.cursor), 1);
        const double before = analysis->point_f;
        const int data_type = analysis->data_type;
        window->config->analysis_type_code = c.to;
        ovAnalysisRegionCB(nullptr, window);
        menu_test::pumpWithShortcuts();
        ASSERT_EQ(window->related_window, analysis);
        if (analysis->data_type == data_type) {
            EXPECT_EQ(analysis->point, c.cursor) << "the same unit keeps its cursor";
            EXPECT_DOUBLE_EQ(analysis->point_f, before);
            continue;
        }
        EXPECT_GE(analysis->point, 0);
        EXPECT_LT(analysis->point, analysis->wave->total_length);
        EXPECT_DOUBLE_EQ(analysis->point_f, ovSampToDim(analysis, analysis->point));
    }
}

// The ways an analysis is refused or placed: around the cursor, without a
// region, too long, a refused constant-Q configuration, a new window on
// request, and the re-analysis after a settings change.
TEST_F(AnalysisWindowTest, AroundTheCursorRefusalsNewWindowsAndReanalysis)
{
    startWith({copyFixtureWav(), editor_harness::writeWav("rate44k.wav", 44100, 4410)});
    OvWindowRec *fast = menu_test::openWindows()[1];
    ASSERT_EQ(fast->wave->samp_rate, 44100.0);
    fast->config->analysis_type_code = OV_ANALYSIS_SPECTRUM;
    fast->config->analysis_new_window = 0;

    // Wide band at 44100 Hz, 3.33 ms: 146.85 points, 147 centred on the cursor.
    fast->config->wide_frame = 3.33;
    fast->point = 2000;
    OvWindowRec *analysis = ovAnalysisAroundPoint(fast, OV_SPECGRAM_KIND_WIDE);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(fast->sel_st, 2000 - 73);
    EXPECT_EQ(fast->sel_ed, 2000 + 73);
    EXPECT_EQ(analysis->wave->total_length, 129) << "147 points and fft_length 256";
    EXPECT_TRUE(responder().boxes.empty());

    // A cursor at the very start: the stretch is cut at the document's start.
    fast->point = 10;
    ASSERT_EQ(ovAnalysisAroundPoint(fast, OV_SPECGRAM_KIND_WIDE), analysis);
    EXPECT_EQ(fast->sel_st, 0);
    EXPECT_EQ(fast->sel_ed, 10 + 73);
    // No cursor (-1): the stretch around it is cut at the document's start too.
    fast->point = -1;
    EXPECT_EQ(ovAnalysisAroundPoint(fast, OV_SPECGRAM_KIND_WIDE), analysis);
    EXPECT_EQ(fast->sel_st, 0);
    EXPECT_EQ(fast->sel_ed, -1 - 73 + 147 - 1);
    EXPECT_TRUE(responder().boxes.empty());

    struct Refusal {
        const char *what;
        std::function<void()> act;
        const char *message;
    } refusals[] = {
        {"no region",
         [&] {
             ovSelectRegion(window, -1, -1, -1);
             ovAnalysisRegionCB(nullptr, window);
         },
         "Please set a region."},
        {"too long",
         [&] {
             window->config->max_fft_length = 1024;
             select(window, 0, 1025);
             ovAnalysisRegionCB(nullptr, window);
             window->config->max_fft_length = 65536;
         },
         "The analysis region is too long."},
        {"too long for a constant-Q analysis type of the settings",
         [&] {
             const int saved = window->config->analysis_type_code;
             window->config->analysis_type_code = OV_ANALYSIS_CQT;
             window->config->max_fft_length = 1024;
             select(window, 0, 1025);
             ovAnalysisRegionCB(nullptr, window);
             window->config->max_fft_length = 65536;
             window->config->analysis_type_code = saved;
         },
         "The analysis region is too long."},
        {"refused constant-Q configuration",
         [&] {
             window->wave->wave_state->cqt_min_freq = 5000.0; // above the Nyquist frequency
             select(window, 0, 3000);
             ovAnalysisWindow(window, 0, 3000, 1, 1);
             window->wave->wave_state->cqt_min_freq = 27.5;
         },
         "Can't analyze this file."},
        {"constant-Q with no bins per octave",
         [&] {
             window->wave->wave_state->cqt_bins_per_octave = 0;
             window->point = 2000;
             ovAnalysisAroundPoint(window, OV_SPECGRAM_KIND_CQT);
             window->wave->wave_state->cqt_bins_per_octave = 48;
         },
         "Can't analyze this file."},
        {"no cursor and no frame length",
         [&] {
             const double saved = window->config->narrow_frame;
             window->point = -1;
             window->config->narrow_frame = 0.0;
             ovAnalysisAroundPoint(window, OV_SPECGRAM_KIND_NARROW);
             window->config->narrow_frame = saved;
         },
         "Please set a region."},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        responder().boxes.clear();
        const size_t before = windowCount();
        r.act();
        menu_test::pumpWithShortcuts();
        ASSERT_EQ(responder().boxes.size(), 1u);
        EXPECT_NE(responder().boxes[0].find(r.message), std::string::npos) << responder().boxes[0];
        EXPECT_EQ(windowCount(), before) << "nothing analysed";
        EXPECT_EQ(window->related_window, nullptr);
        EXPECT_EQ(window->wave->core->process_flag, 0);
    }

    // A constant-Q analysis, then the settings change: the re-analysis puts
    // the FFT analysis of the current selection into the same window and
    // draws it anew.
    responder().boxes.clear();
    window->config->analysis_type_code = OV_ANALYSIS_SPECTRUM;
    window->config->window_type_code = OV_WINDOW_HAMMING;
    select(window, 0, 3000);
    OvWindowRec *cqt = ovAnalysisWindow(window, 0, 3000, 1, 1);
    ASSERT_NE(cqt, nullptr);
    ASSERT_EQ(cqt->wave->custom_axis_flag, 1);
    axMapWindow(cqt->frame); // as the popup items do
    menu_test::pumpWithShortcuts();
    select(window, kSines, kRegion);
    auto picture = [&](const char *name) {
        // No redraw is forced: the picture is what the window drew itself.
        HWND canvas = axGetWindowHandleWin(cqt->canvas);
        menu_test::pumpWithShortcuts();
        std::string path = scratchFolder() + "/" + name;
        EXPECT_EQ(nativeTestSaveWindowPng(canvas, path.c_str()), 1);
        return test_png::readPng(path).pixels;
    };
    std::vector<uint32_t> before = picture("before.png");
    const size_t count = windowCount();
    ovReanalysisAll(window, 1, 0, 0);
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(window->related_window, cqt);
    EXPECT_EQ(windowCount(), count);
    EXPECT_EQ(cqt->wave->custom_axis_flag, 0);
    expectNear(documentValues(cqt->wave), fixtureValues("aw_sines_spectrum_hamming.f64"), 1e-6);
    std::vector<uint32_t> after = picture("after.png");
    EXPECT_NE(before, after) << "the analysis window shows the new analysis";

    // A region change and a re-analysis: the click's spectrum, drawn.
    window->config->window_type_code = OV_WINDOW_RECTANGLE;
    select(window, kClick, kRegion);
    ovReanalysisAll(fast, 0, 1, 0);
    menu_test::pumpWithShortcuts();
    std::vector<double> flat = documentValues(cqt->wave);
    ASSERT_EQ(flat.size(), static_cast<size_t>(kHalf));
    for (double v : flat) EXPECT_NEAR(v, 20 * std::log10(20000.0), 1e-9);
    EXPECT_NE(picture("click.png"), after);

    // An analysis window with a selection of its own is no sound window:
    // the re-analysis leaves it and makes no window.
    window->config->analysis_type_code = OV_ANALYSIS_CEPSTRUM;
    ovAnalysisRegionCB(nullptr, window);
    ASSERT_EQ(cqt->data_type, 0);
    select(cqt, 10, 50);
    ovReanalysisAll(window, 1, 1, 1);
    EXPECT_EQ(windowCount(), count);

    // analysis_new_window: the popup makes a new window; the earlier one
    // lets go of the sound window, which may close first.
    window->config->analysis_new_window = 1;
    ovAnalysisRegionCB(nullptr, window);
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(windowCount(), count + 1);
    ASSERT_NE(window->related_window, nullptr);
    EXPECT_NE(window->related_window, cqt);
    EXPECT_EQ(cqt->related_window, nullptr);
    // The re-analysis reuses the newest analysis window.
    ovReanalysisAll(window, 1, 0, 0);
    EXPECT_EQ(windowCount(), count + 1);
    window->config->analysis_new_window = 0;
    EXPECT_TRUE(responder().boxes.empty());
}

// The spectrogram sub-plot: a stop ends it without a message and without
// spectrogram; a constant-Q configuration that cannot be made is reported;
// the piano keys reach a related frequency window only.
OvWaveRec *stopping_wave = nullptr;
int stopAtFirstReport(OvWaveRec *wave, int, int64_t, int, void *)
{
    if (stopping_wave) stopping_wave->core->process_flag = 0;
    return 1;
}

TEST_F(AnalysisWindowTest, SpectrogramStopRefusalAndKeys)
{
    startWith({copyFixtureWav()});
    auto noSpectrogram = [&] {
        EXPECT_EQ(window->specgram, nullptr);
        EXPECT_EQ(window->specgram_flag, 0);
        EXPECT_EQ(window->specgram_config_flag, 0);
        ASSERT_NE(window->first_sub_area, nullptr);
        EXPECT_EQ(window->first_sub_area->wave, window->wave);
        EXPECT_EQ(window->wave->core->process_flag, 0);
    };
    OvEditFunc saved = ovWaveState.edit_func;
    ovWaveState.edit_func = stopAtFirstReport;
    stopping_wave = window->wave;
    EXPECT_EQ(ovSubplotMainSpectrogram(window, OV_SPECGRAM_KIND_WIDE, OV_SPECGRAM_TYPE_SPECTRUM), 0);
    ovWaveState.edit_func = saved;
    stopping_wave = nullptr;
    menu_test::pumpWithShortcuts();
    noSpectrogram();
    EXPECT_TRUE(responder().boxes.empty()) << "a stop is no error";

    // A frame longer than the FFT length limit: its refusal, then the
    // failed spectrogram.
    window->config->max_fft_length = 256;
    window->config->narrow_frame = 40.0; // 320 points
    EXPECT_EQ(ovSubplotMainSpectrogram(window, OV_SPECGRAM_KIND_NARROW, OV_SPECGRAM_TYPE_SPECTRUM), 0);
    window->config->max_fft_length = 65536;
    menu_test::pumpWithShortcuts();
    noSpectrogram();
    ASSERT_EQ(responder().boxes.size(), 2u);
    EXPECT_NE(responder().boxes[0].find("The analysis region is too long."), std::string::npos)
        << responder().boxes[0];
    EXPECT_NE(responder().boxes[1].find("Can't analyze this file."), std::string::npos)
        << responder().boxes[1];

    responder().boxes.clear();
    window->wave->wave_state->cqt_min_freq = 5000.0;
    EXPECT_EQ(ovSubplotMainSpectrogram(window, OV_SPECGRAM_KIND_CQT, OV_SPECGRAM_TYPE_CQT), 0);
    window->wave->wave_state->cqt_min_freq = 27.5;
    menu_test::pumpWithShortcuts();
    noSpectrogram();
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("Can't analyze this file."), std::string::npos)
        << responder().boxes[0];

    // A temporary folder without room for the frames: the box names it,
    // its room, the room needed and how to choose another.
    const std::string small = editor_harness::scratchFolder() + "/small";
    mkdir(small.c_str(), 0700);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") == 0) {
        const std::string temp_dir = ovWaveState.temp_dir;
        ASSERT_EQ(ovSetTempDir(&ovWaveState, small.c_str()), 1);
        responder().boxes.clear();
        EXPECT_EQ(ovSubplotMainSpectrogram(window, OV_SPECGRAM_KIND_WIDE, OV_SPECGRAM_TYPE_SPECTRUM), 0);
        ASSERT_EQ(ovSetTempDir(&ovWaveState, temp_dir.c_str()), 1);
        umount2(small.c_str(), MNT_DETACH);
        menu_test::pumpWithShortcuts();
        noSpectrogram();
        ASSERT_EQ(responder().boxes.size(), 1u);
        EXPECT_TRUE(
            std::regex_search(responder().boxes[0],
                              std::regex("The temporary folder " + small +
                                         " has [0-9.]+ kB free; the spectrogram needs [0-9.]+ kB\\.\n"
                                         "The -temp option or the temp_dir setting chooses another folder")))
            << responder().boxes[0];
    }

    // The kind shown chosen again, and after "noSpectrogram": the kept
    // document, not a new one (narrow band: fewer frames to draw).
    ASSERT_EQ(ovSubplotMainSpectrogram(window, OV_SPECGRAM_KIND_NARROW, OV_SPECGRAM_TYPE_SPECTRUM), 1);
    OvWaveRec *shown = window->specgram;
    ASSERT_NE(shown, nullptr);
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "after noSpectrogram" : "while shown");
        if (hide) ovNoSpectrogramCB(nullptr, window);
        ASSERT_EQ(ovSubplotMainSpectrogram(window, OV_SPECGRAM_KIND_NARROW, OV_SPECGRAM_TYPE_SPECTRUM), 1);
        EXPECT_EQ(window->specgram, shown);
        EXPECT_EQ(window->first_sub_area->wave, shown);
        EXPECT_EQ(window->specgram_flag, 1);
    }

    // Keys: the narrow band spectrogram's keys, switched on and off, reach
    // the spectrum window but never a cepstrum (time) window, whose axis
    // is no frequency axis.
    ASSERT_EQ(ovSubplotMainSpectrogram(window, OV_SPECGRAM_KIND_NARROW, OV_SPECGRAM_TYPE_SPECTRUM), 1);
    AxComponent *keys = menu_test::find(window->frame, "spectrogramDrawKeys");
    ASSERT_NE(keys, nullptr);
    window->config->draw_piano_keys_for_spectrum = 0;
    for (int type : {OV_ANALYSIS_CEPSTRUM, OV_ANALYSIS_SPECTRUM}) {
        window->config->analysis_type_code = type;
        axSetToggleState(keys, 0);
        ovCheckSpectrogramDrawKeysCB(keys, window);
        OvWindowRec *analysis = ovAnalysisWindow(window, kSines, kRegion, 0, 0);
        ASSERT_NE(analysis, nullptr);
        ASSERT_EQ(analysis->draw_horizontal_keys, 0);
        for (int on : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", keys " << on);
            axSetToggleState(keys, on);
            ovCheckSpectrogramDrawKeysCB(keys, window);
            EXPECT_EQ(window->draw_vertical_keys, on);
            const int expected = analysis->data_type == OV_WINDOW_FREQUENCY_DATA ? on : 0;
            EXPECT_EQ(analysis->draw_horizontal_keys, expected);
        }
    }
    // The toggle of the cepstrum window itself (a time window with a
    // Spectrogram menu) leaves the sound window's time axis alone.
    window->config->analysis_type_code = OV_ANALYSIS_CEPSTRUM;
    OvWindowRec *cepstrum = ovAnalysisWindow(window, kSines, kRegion, 0, 0);
    ASSERT_NE(cepstrum, nullptr);
    ASSERT_EQ(cepstrum->data_type, OV_WINDOW_TIME_DATA);
    AxComponent *cepstrum_keys = menu_test::find(cepstrum->frame, "spectrogramDrawKeys");
    ASSERT_NE(cepstrum_keys, nullptr);
    axSetToggleState(cepstrum_keys, 1);
    ovCheckSpectrogramDrawKeysCB(cepstrum_keys, cepstrum);
    EXPECT_EQ(window->draw_horizontal_keys, 0);
}

} // namespace
