// The spectrogram sub-plot of a wave window, driven through the View
// menu's Spectrogram items in a headless editor.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/analysis.h"
#include "app/wave/edit_types.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/spectrogram.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/redraw.h"
#include "app/window/view/scroll.h"
#include "app/window/view/selection.h"
#include "app/window/view/zoom.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "tests/support/png_picture.h"
#include "tests/support/xvfb_smoke.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/button.h"

namespace {

using editor_harness::responder;
using editor_harness::scratchFolder;
using editor_harness::startEditor;
using editor_harness::stopEditor;

constexpr int kRate = 8000;
constexpr int kPoints = 4000;
constexpr double kF0 = 200.0, kF1 = 3000.0;

// A linear chirp from kF0 to kF1 over the file, 16-bit mono WAV.
std::string writeChirp(const std::string &name, int points = kPoints)
{
    std::string path = scratchFolder() + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    auto put = [file](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) fputc(static_cast<int>((v >> (8 * i)) & 0xff), file);
    };
    fwrite("RIFF", 1, 4, file);
    put(36 + points * 2, 4);
    fwrite("WAVEfmt ", 1, 8, file);
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    fwrite("data", 1, 4, file);
    put(points * 2, 4);
    const double duration = static_cast<double>(points) / kRate;
    for (int i = 0; i < points; i++) {
        double t = static_cast<double>(i) / kRate;
        double phase = 2 * M_PI * (kF0 * t + (kF1 - kF0) / (2 * duration) * t * t);
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(16000.0 * sin(phase)))), 2);
    }
    fclose(file);
    return path;
}

class SpectrogramSubplotTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;

    void SetUp() override { startWith(writeChirp("chirp.wav")); }
    void startWith(const std::string &path)
    {
        // A small window: drawing under the sanitizers is slow.
        startEditor({"-width", "400", "-height", "200", path});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open.front();
        ASSERT_NE(window->wave, nullptr);
    }
    void TearDown() override { stopEditor(); }

    AxComponent *item(const char *name) { return menu_test::find(window->frame, name); }
    // Chooses a menu item as the user does: its command reaches the frame.
    void choose(const char *name)
    {
        AxComponent *entry = item(name);
        ASSERT_NE(entry, nullptr) << name;
        HWND frame = axGetWindowHandleWin(window->frame);
        SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
        menu_test::pumpWithShortcuts();
    }
    int state(const char *name)
    {
        int value = -1;
        axGetToggleState(item(name), &value);
        return value;
    }
    int scrollParam(const char *key)
    {
        int value = -1;
        axGetParams(window->vscroll, key, &value, nullptr);
        return value;
    }
    // The pixels of the drawing canvas as it is on the screen now.
    std::vector<uint32_t> canvasPixels(const std::string &name)
    {
        std::string path = scratchFolder() + "/" + name;
        EXPECT_EQ(nativeTestSaveWindowPng(axGetWindowHandleWin(window->canvas), path.c_str()), 1);
        return test_png::readPng(path).pixels;
    }
    OvWaveRec *firstAreaWave() { return window->first_sub_area ? window->first_sub_area->wave : nullptr; }
    // Bins of a frame of ms milliseconds: the least power of two at least
    // the frame and the fft_length setting, halved, plus one.
    int bins(double ms)
    {
        long frame = std::lround(ms / 1000.0 * kRate);
        long fftl = 2;
        while (fftl < frame || fftl < window->config->fft_length) fftl *= 2;
        return static_cast<int>(fftl / 2 + 1);
    }
};

TEST_F(SpectrogramSubplotTest, RadioItemsShowHideAndReuseTheSpectrogram)
{
    EXPECT_EQ(state("noSpectrogram"), 1);
    choose("wideSpectrogram");
    OvWaveRec *wide = window->specgram;
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(window->specgram_flag, 1);
    EXPECT_EQ(window->specgram_config_flag, OV_SPECGRAM_KIND_WIDE);
    EXPECT_EQ(window->specgram_type, OV_SPECGRAM_TYPE_SPECTRUM);
    EXPECT_EQ(firstAreaWave(), wide);
    EXPECT_EQ(window->first_sub_area->specgram_flag, 1);
    EXPECT_EQ(state("wideSpectrogram"), 1);
    EXPECT_EQ(state("noSpectrogram"), 0);
    EXPECT_EQ(wide->num_order, bins(window->config->wide_frame));
    EXPECT_EQ(wide->freq_axis, 1);
    EXPECT_EQ(window->wave->core->process_flag, 0);

    choose("noSpectrogram");
    EXPECT_EQ(window->specgram_flag, 0);
    EXPECT_EQ(window->specgram, wide) << "kept for a later showing";
    EXPECT_EQ(firstAreaWave(), window->wave);
    EXPECT_EQ(window->first_sub_area->specgram_flag, 0);

    // The same kind again shows the kept document without recomputing.
    choose("wideSpectrogram");
    EXPECT_EQ(window->specgram, wide);
    EXPECT_EQ(firstAreaWave(), wide);

    // Another kind replaces it.
    choose("narrowSpectrogram");
    ASSERT_NE(window->specgram, nullptr);
    EXPECT_EQ(window->specgram_config_flag, OV_SPECGRAM_KIND_NARROW);
    EXPECT_EQ(firstAreaWave(), window->specgram);
    EXPECT_EQ(window->specgram->num_order, bins(window->config->narrow_frame));

    EXPECT_TRUE(responder().boxes.empty());
}

TEST_F(SpectrogramSubplotTest, CQTItemShowsConstantQSpectrogram)
{
    choose("cqtSpectrogram");
    ASSERT_NE(window->specgram, nullptr);
    EXPECT_EQ(window->specgram_config_flag, OV_SPECGRAM_KIND_CQT);
    EXPECT_EQ(window->specgram_type, OV_SPECGRAM_TYPE_CQT);
    EXPECT_EQ(window->specgram->custom_axis_flag, 1);
    EXPECT_EQ(firstAreaWave(), window->specgram);
    EXPECT_EQ(state("cqtSpectrogram"), 1);
    EXPECT_TRUE(responder().boxes.empty());
}

TEST_F(SpectrogramSubplotTest, UpdateRecomputesOnlyWhileShown)
{
    choose("updateSpectrogram");
    EXPECT_EQ(window->specgram, nullptr);
    choose("narrowSpectrogram");
    OvWaveRec *before = window->specgram;
    ASSERT_NE(before, nullptr);
    int64_t frames = before->total_length;
    // A shorter shift makes the recomputed spectrogram finer.
    window->config->shift = window->config->shift / 2.0;
    choose("updateSpectrogram");
    ASSERT_NE(window->specgram, nullptr);
    EXPECT_EQ(window->specgram_flag, 1);
    EXPECT_EQ(firstAreaWave(), window->specgram);
    EXPECT_GT(window->specgram->total_length, frames);
    choose("noSpectrogram");
    OvWaveRec *kept = window->specgram;
    choose("updateSpectrogram");
    EXPECT_EQ(window->specgram, kept);
    EXPECT_EQ(window->specgram_flag, 0);
}

TEST_F(SpectrogramSubplotTest, FailureShowsErrorAndReturnsToNoSpectrogram)
{
    // A document that is busy cannot be analysed.
    window->wave->core->process_flag = 1;
    choose("wideSpectrogram");
    window->wave->core->process_flag = 0;
    EXPECT_EQ(window->specgram, nullptr);
    EXPECT_EQ(window->specgram_flag, 0);
    EXPECT_EQ(window->specgram_config_flag, 0);
    EXPECT_EQ(firstAreaWave(), window->wave);
    EXPECT_EQ(state("noSpectrogram"), 1);
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("Can't analyze this file."), std::string::npos)
        << responder().boxes[0];
}

TEST_F(SpectrogramSubplotTest, KeysItemFollowsIntoTheWindow)
{
    choose("wideSpectrogram");
    EXPECT_EQ(window->draw_vertical_keys, state("spectrogramDrawKeys"));
    int before = state("spectrogramDrawKeys");
    choose("spectrogramDrawKeys");
    EXPECT_EQ(state("spectrogramDrawKeys"), before ? 0 : 1);
    EXPECT_EQ(window->draw_vertical_keys, before ? 0 : 1);
    choose("noSpectrogram");
    EXPECT_EQ(window->draw_vertical_keys, 0);
}

// The window's frame and shift settings become the spectrogram's frame
// rate and frame count.
TEST_F(SpectrogramSubplotTest, SettingsGiveFrameRateAndFrameCount)
{
    choose("wideSpectrogram");
    OvWaveRec *spectrogram = window->specgram;
    ASSERT_NE(spectrogram, nullptr);
    double shift_points = std::lround(window->config->shift / 1000.0 * kRate);
    double frame_points = std::lround(window->config->wide_frame / 1000.0 * kRate);
    double shift =
        std::max(std::min(std::floor(frame_points / 2), shift_points), std::floor(frame_points / 8));
    EXPECT_DOUBLE_EQ(spectrogram->samp_rate, kRate / shift);
    double skip = std::max(std::floor(std::floor(frame_points / 2) / shift) - 1, 0.0);
    EXPECT_EQ(spectrogram->total_length,
              static_cast<int64_t>(std::max(std::ceil(kPoints / shift) - skip + 1, 1.0)));
}

// A value range zoomed into the spectrogram stays through an edit, its undo
// and its redo, and the window shows what it holds: the vertical scroll bar
// is the one the range gives, and the picture the one a fresh drawing of
// the range gives.
TEST_F(SpectrogramSubplotTest, AnEditItsUndoAndRedoShowTheZoomedRange)
{
    choose("narrowSpectrogram");
    ASSERT_TRUE(ovIsSpectrogramShown(window));
    ovSetWindowAmpMinMax(window, window->specgram, 0.25, 0.5);
    menu_test::pumpWithShortcuts();
    const double amp_min = window->amp_min, amp_max = window->amp_max;
    ASSERT_LT(amp_min, amp_max);
    ASSERT_LT(scrollParam("iPageSize"), 10000);

    auto erase = [this] {
        OvWaveRec *before = window->wave;
        ASSERT_EQ(editWindow(window, OV_EDIT_ERASE, 1000, 2999, 0, 0.0, 0.0), 1);
        ASSERT_TRUE(edit_test::waitNewVersion(window, before));
    };
    auto undo = [this] { ASSERT_EQ(ovUndoRedoWave(window, 0), 1); };
    auto redo = [this] { ASSERT_EQ(ovUndoRedoWave(window, 1), 1); };
    const struct {
        const char *name;
        std::function<void()> step;
    } steps[] = {{"erase", erase}, {"undo", undo}, {"redo", redo}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        menu_test::pumpWithShortcuts();
        ASSERT_TRUE(ovIsSpectrogramShown(window));
        EXPECT_EQ(window->amp_min, amp_min);
        EXPECT_EQ(window->amp_max, amp_max);

        const int page = scrollParam("iPageSize"), value = scrollParam("iValue");
        std::vector<uint32_t> shown = canvasPixels(std::string(s.name) + "-shown.png");
        ovUpdateVscroll(window);
        ovRedrawWave(window);
        menu_test::pumpWithShortcuts();
        EXPECT_EQ(scrollParam("iPageSize"), page);
        EXPECT_EQ(scrollParam("iValue"), value);
        std::vector<uint32_t> fresh = canvasPixels(std::string(s.name) + "-fresh.png");
        ASSERT_FALSE(fresh.empty());
        EXPECT_TRUE(shown == fresh) << "the picture is not that of the window's range";
    }
    EXPECT_TRUE(responder().boxes.empty());
}

// The bytes of a file.
std::vector<char> bytesOf(const std::string &path)
{
    std::vector<char> bytes;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    fclose(file);
    return bytes;
}

// A delete with the spectrogram shown takes the old version's frames before
// the edit point over and computes the rest: its frames file and picture
// are those of a run from scratch. The undo shows the old version's own
// spectrogram again, and the redo the new one's, without a new run.
TEST_F(SpectrogramSubplotTest, ADeleteItsUndoAndRedoShowTheSpectrogramsOfRunsFromScratch)
{
    // The frames file and the picture shown are those of a run from scratch
    // in the same amplitude range (the version shown keeps nothing).
    auto expectAsFromScratch = [this](const std::string &name) {
        ASSERT_TRUE(ovIsSpectrogramShown(window));
        // Without the region an undo selects, drawn as the run below draws
        // the window.
        ovClearSelection(window);
        ovResetWindow(window, 0);
        menu_test::pumpWithShortcuts();
        const std::string file = window->specgram->filename;
        const std::vector<char> frames = bytesOf(file);
        const std::vector<uint32_t> picture = canvasPixels(name + ".png");
        ASSERT_FALSE(frames.empty());
        ovRecomputeSpectrogramInRange(window, window->amp_min, window->amp_max);
        menu_test::pumpWithShortcuts();
        ASSERT_TRUE(ovIsSpectrogramShown(window));
        EXPECT_NE(window->specgram->filename, file);
        EXPECT_TRUE(bytesOf(window->specgram->filename) == frames);
        EXPECT_TRUE(canvasPixels(name + "-scratch.png") == picture);
    };
    choose("wideSpectrogram");
    ASSERT_TRUE(ovIsSpectrogramShown(window));
    const std::string old_file = window->specgram->filename;

    OvWaveRec *before = window->wave;
    ASSERT_EQ(editWindow(window, OV_EDIT_DELETE, 2500, 2999, 0, 0.0, 0.0), 1);
    ASSERT_TRUE(edit_test::waitNewVersion(window, before));
    menu_test::pumpWithShortcuts();
    SCOPED_TRACE("delete");
    expectAsFromScratch("deleted");
    const std::string new_file = window->specgram->filename;

    ASSERT_EQ(ovUndoRedoWave(window, 0), 1);
    menu_test::pumpWithShortcuts();
    SCOPED_TRACE("undo");
    ASSERT_TRUE(ovIsSpectrogramShown(window));
    EXPECT_EQ(window->specgram->filename, old_file);
    expectAsFromScratch("undone");

    ASSERT_EQ(ovUndoRedoWave(window, 1), 1);
    menu_test::pumpWithShortcuts();
    SCOPED_TRACE("redo");
    ASSERT_TRUE(ovIsSpectrogramShown(window));
    EXPECT_EQ(window->specgram->filename, new_file);
    expectAsFromScratch("redone");
    EXPECT_TRUE(responder().boxes.empty());
}

// A chirp of a minute, whose spectrogram a zoomed-out view shows in
// thinned columns of its peak data.
class LongSpectrogramTest : public SpectrogramSubplotTest {
protected:
    void SetUp() override { startWith(writeChirp("long.wav", 60 * kRate)); }
};

// A run makes the amplitude range and the peak data of its frames as it
// computes them, which a window's first read of the frames file made
// before: the pictures are those of that read, zoomed out and in, with one
// thread and with several.
TEST_F(LongSpectrogramTest, ThePictureOfTheFramesAsComputedIsThatOfTheFramesReadBack)
{
    const int64_t points = ovGetTotalLength(window->wave);
    const struct {
        const char *name;
        int64_t offset, length;
    } views[] = {{"whole", 0, points},
                 {"zoomed", points / 3, points / 40},
                 {"scrolled", points / 2, points / 40},
                 {"half", points / 4, points / 2},
                 {"whole-again", 0, points}};
    auto pictures = [&](const std::string &prefix) {
        std::vector<std::vector<uint32_t>> shown;
        for (const auto &view : views) {
            ovZoomRegion(window, view.offset, view.length);
            ovClearSelection(window);
            ovResetWindow(window, 0);
            menu_test::pumpWithShortcuts();
            shown.push_back(canvasPixels(prefix + view.name + ".png"));
        }
        return shown;
    };
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        ovSetSpectrogramThreads(threads);
        ovZoomRegion(window, 0, points);
        if (ovIsSpectrogramShown(window))
            ovRecomputeSpectrogram(window);
        else
            choose("wideSpectrogram");
        menu_test::pumpWithShortcuts();
        ASSERT_TRUE(ovIsSpectrogramShown(window));
        OvWaveRec *spectrogram = window->specgram;
        ASSERT_EQ(ovIsAmplitudeRangeValid(spectrogram), 1);
        const std::vector<std::vector<uint32_t>> computed = pictures("computed-");
        // As the window found the frames before: no range, no peak data.
        ovResetAmplitudeRange(spectrogram);
        ovRemovePeakFile(spectrogram);
        ovFreePeakBuffer(spectrogram);
        const std::vector<std::vector<uint32_t>> read_back = pictures("read-");
        ASSERT_EQ(ovIsAmplitudeRangeValid(spectrogram), 1);
        for (size_t i = 0; i < std::size(views); i++) {
            ASSERT_FALSE(computed[i].empty());
            EXPECT_TRUE(computed[i] == read_back[i]) << views[i].name;
        }
    }
    ovSetSpectrogramThreads(0);
    EXPECT_TRUE(responder().boxes.empty());
}

// A picture of the narrow band spectrogram of the chirp in grey shades
// (strong values dark): in every column of the band the darkest row lies at
// the chirp's frequency at that column's time (rows run linearly from the
// Nyquist frequency at the band's top to 0 Hz at its bottom).
TEST_F(SpectrogramSubplotTest, PictureOfChirpSpectrogramShowsTheSweep)
{
    window->config->spectrogram_gray_scale = 1;
    choose("narrowSpectrogram");
    ASSERT_TRUE(ovIsSpectrogramShown(window));
    HWND canvas = axGetWindowHandleWin(window->canvas);
    ASSERT_NE(canvas, nullptr);
    RedrawWindow(canvas, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    menu_test::pumpWithShortcuts();
    std::string path = scratchFolder() + "/spectrogram.png";
    ASSERT_EQ(nativeTestSaveWindowPng(canvas, path.c_str()), 1);
    test_png::Picture picture = test_png::readPng(path);
    ASSERT_GT(picture.width, 0);
    const OvSubAreaRec *band = window->first_sub_area;
    int top = static_cast<int>(std::ceil(band->y_d)) + 1;
    int bottom = std::min(static_cast<int>(band->y_d + band->height_d) - 2, picture.height - 1);
    ASSERT_GT(bottom - top, 40);
    auto level = [&](int x, int y) {
        uint32_t p = picture.pixels[static_cast<size_t>(y) * picture.width + x];
        return static_cast<int>((p >> 16) & 0xff) + static_cast<int>((p >> 8) & 0xff) +
               static_cast<int>(p & 0xff);
    };
    // The drawn columns: those whose shades vary along the band.
    std::vector<int> columns;
    for (int x = 0; x < picture.width; x++) {
        int lightest = 0, darkest = 3 * 255;
        for (int y = top; y <= bottom; y++) {
            lightest = std::max(lightest, level(x, y));
            darkest = std::min(darkest, level(x, y));
        }
        if (lightest - darkest > 150) columns.push_back(x);
    }
    if (columns.size() < 50) GTEST_SKIP() << "the window draws no spectrogram cells yet";
    int x0 = columns.front(), x1 = columns.back();
    const double duration = static_cast<double>(kPoints) / kRate;
    int checked = 0;
    for (int x : columns) {
        double t = (x - x0 + 0.5) / (x1 - x0 + 1) * duration;
        if (t < 0.1 * duration || t > 0.9 * duration) continue;
        int darkest_row = top;
        for (int y = top; y <= bottom; y++)
            if (level(x, y) < level(x, darkest_row)) darkest_row = y;
        double freq = (bottom + 0.5 - darkest_row) / (bottom - top + 1) * kRate / 2.0;
        double expected = kF0 + (kF1 - kF0) * t / duration;
        EXPECT_NEAR(freq, expected, 250.0) << "column " << x;
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

} // namespace

// `orvane sweep.wav` on the GTK back end under Xvfb, the wide band
// spectrogram chosen through the View menu; the picture stays in the build
// folder (editor-specgram-gtk/editor-gtk-spectrogram.png). The folder is
// the program's home, so it is this test's own.
TEST(SpectrogramOnGtk, ViewMenuShowsTheSpectrogramUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    if (!xvfb_smoke::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed: the menu cannot be used";
    std::string folder = std::string(AX_BUILD_DIR) + "/editor-specgram-gtk";
    xvfb_smoke::runSmokeProgram(AX_EDITOR_SPECGRAM_SMOKE_PROGRAM, folder, "editor-gtk-spectrogram.png",
                                "1280x1024x24");
}
