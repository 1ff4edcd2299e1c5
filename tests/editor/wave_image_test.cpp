// The wave window's off-screen image: headless editor windows showing known
// files, the image read back and compared with pictures rendered from numpy
// min/max columns (tools/fixtures/editor_wave_image.py); the layout of a
// sub-area, the drawn-position rules and the drawing while a file is read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editor_harness.h"
#include "tests/support/png_picture.h"

// The settings first: their option header's AX_TYPE_LIST is a dialog flag,
// the toolkit's a keyword type, and only the toolkit's is used here.
#include "app/settings/config.h"
#undef AX_TYPE_LIST

#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"
#include "app/window/gui_handoff.h"
#include "app/window/redraw.h"
#include "app/window/wave_image.h"
#include "app/window/window_rec.h"
#include "app/window/zoom.h"
#include "toolkit/core/component.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/win/draw_win.h"

namespace {

using namespace editor_harness;

// The geometry the reference pictures were rendered for: the default
// window's waveform area and its single band.
constexpr int kWaveformWidth = 776;
constexpr int kDrawMax = 236;
constexpr int kRate = 8000;

std::string fixture(const std::string &name) { return std::string(AX_FIXTURE_DIR) + "/editor/" + name; }

std::vector<int16_t> readSamples(const std::string &path)
{
    std::vector<int16_t> samples;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return samples;
    unsigned char b[2];
    while (fread(b, 1, 2, file) == 2) samples.push_back(static_cast<int16_t>(b[0] | b[1] << 8));
    fclose(file);
    return samples;
}

// A 16-bit mono WAV file of the samples in the scratch folder.
std::string writeWavOf(const std::string &name, const std::vector<int16_t> &samples)
{
    std::string path = scratchFolder() + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    auto u32 = [file](uint32_t v) {
        for (int i = 0; i < 4; i++) fputc(static_cast<int>(v >> (8 * i) & 0xff), file);
    };
    auto u16 = [file](uint32_t v) {
        fputc(static_cast<int>(v & 0xff), file);
        fputc(static_cast<int>(v >> 8 & 0xff), file);
    };
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    fwrite("RIFF", 1, 4, file);
    u32(36 + bytes);
    fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    fwrite("data", 1, 4, file);
    u32(bytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    fclose(file);
    return path;
}

// What the main loop does before its first fetch: painting from now on.
void showWindows(void)
{
    if (AxTopLevel *top = axGetTopLevel()) top->arch.realized = 1;
    for (OvWindowRec *window : windows())
        RedrawWindow(axGetWindowHandleWin(window->frame), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    pump();
}

// The image's pixels in the waveform band: true for the waveform's ink
// (black, the default "wave_fg").
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> on;
    bool at(int x, int y) const { return on[static_cast<size_t>(y * width + x)]; }
};

Ink inkOf(OvWindowRec *window, int width, int height)
{
    Ink ink{width, height, {}};
    HDC dc = axGetImageDCArch(window->wave_image);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            ink.on.push_back(dc && GetPixel(dc, x, y) == static_cast<COLORREF>(0));
    return ink;
}

std::vector<COLORREF> pixelsOf(OvWindowRec *window)
{
    std::vector<COLORREF> out;
    HDC dc = axGetImageDCArch(window->wave_image);
    for (int y = 0; y < window->height; y++)
        for (int x = 0; x < window->width; x++) out.push_back(dc ? GetPixel(dc, x, y) : CLR_INVALID);
    return out;
}

// Scales and grid off: on screen only the separator along the band's
// bottom and the dotted line of the value 0 stay, both in the scale colour.
void plainPicture(OvWindowRec *window)
{
    window->config->draw_scale = 0;
    window->config->draw_grid = 0;
}

class WaveImageTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ovSetHandoffHooks(nullptr);
        stopEditor();
    }
};

struct Signal {
    const char *name;
    std::vector<int16_t> samples;
};

// Every signal at two zooms: the whole file (thinned by 2) and 9000 points
// from 5000 (not thinned); x factors 0.078 and 0.086 keep both in the
// min/max mode.
TEST_F(WaveImageTest, WaveformAreaMatchesNumpyColumnsAtTwoZooms)
{
    std::vector<Signal> signals = {{"sine", {}}, {"square", {}}, {"click", {}}, {"fullscale", {}}};
    std::vector<std::string> files;
    for (Signal &s : signals) {
        s.samples = readSamples(fixture(std::string("wave_image_") + s.name + ".s16"));
        ASSERT_EQ(s.samples.size(), 20000u) << s.name;
        files.push_back(writeWavOf(std::string(s.name) + ".wav", s.samples));
    }
    ASSERT_TRUE(startEditor(files));
    showWindows();
    std::vector<OvWindowRec *> shown = windows();
    ASSERT_EQ(shown.size(), signals.size());
    for (OvWindowRec *window : shown) {
        ASSERT_TRUE(window->wave_image);
        std::string name = window->wave->filename;
        const Signal *signal = nullptr;
        for (const Signal &s : signals)
            if (name.find(std::string("/") + s.name + ".wav") != std::string::npos) signal = &s;
        ASSERT_TRUE(signal) << name;
        ASSERT_EQ(window->draw_width, kWaveformWidth);
        ASSERT_EQ(window->first_sub_area->y_d, 0.0);
        ASSERT_EQ(std::floor(window->first_sub_area->channel_height + 0.5), kDrawMax);
        plainPicture(window);
        double lo = 32767, hi = -32768;
        for (int16_t v : signal->samples) {
            lo = std::min(lo, static_cast<double>(v));
            hi = std::max(hi, static_cast<double>(v));
        }
        // The row of the value 0 carries the scale's dotted line.
        const int zero_row = static_cast<int>(std::floor(hi * kDrawMax / (hi - lo) + 0.5));
        for (const char *view : {"whole", "part"}) {
            SCOPED_TRACE(std::string(signal->name) + " " + view);
            if (std::string(view) == "part") {
                ASSERT_EQ(ovZoomRegion(window, 5000, 9000), 1);
                EXPECT_EQ(window->wave->thin_length, 1);
            } else {
                ovRedrawWave(window);
                EXPECT_EQ(window->wave->thin_length, 2);
            }
            test_png::Picture reference =
                test_png::readPng(fixture(std::string("wave_image_") + signal->name + "_" + view + ".png"));
            ASSERT_EQ(reference.width, kWaveformWidth + 1);
            ASSERT_EQ(reference.height, kDrawMax + 1);
            Ink ink = inkOf(window, reference.width, reference.height);
            int wrong = 0, compared = 0;
            for (int y = 0; y < kDrawMax; y++) {
                if (y == zero_row) continue;
                for (int x = 0; x < reference.width; x++) {
                    bool expected = reference.pixels[static_cast<size_t>(y * reference.width + x)] == 0;
                    compared += expected ? 1 : 0;
                    if (ink.at(x, y) != expected && wrong++ < 5)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") ink " << ink.at(x, y);
                }
            }
            EXPECT_EQ(wrong, 0);
            // The silent part of the click file lies on the band's bottom row.
            if (std::string(signal->name) != "click" || std::string(view) != "part") {
                EXPECT_GT(compared, 0) << "the reference has ink";
            }
        }
    }
}

// draw_pos -1 draws the background and the scales but no data; the drawn
// position of a sub-area decides whether a later draw callback redraws.
TEST_F(WaveImageTest, DrawnPositionRules)
{
    std::string path = writeWavOf("sine.wav", readSamples(fixture("wave_image_sine.s16")));
    ASSERT_TRUE(startEditor({path}));
    showWindows();
    OvWindowRec *window = windows()[0];
    ASSERT_TRUE(window->wave_image);
    plainPicture(window);
    ovRedrawWave(window);
    OvSubAreaRec *area = window->first_sub_area;
    const int64_t length = window->wave->length;
    EXPECT_EQ(area->drawn_pos, length) << "a full drawing draws every thinned point";
    auto inkCount = [&] {
        Ink ink = inkOf(window, kWaveformWidth, kDrawMax);
        int n = 0;
        for (bool b : ink.on) n += b ? 1 : 0;
        return n;
    };
    const int full = inkCount();
    ASSERT_GT(full, 1000);

    area->drawn_pos = 0;
    EXPECT_EQ(ovDrawWaveSubAreaImage(window->wave_image, window, area, -1, 0.0, 0.0, 0.0), 0);
    EXPECT_EQ(inkCount(), 0) << "no data drawn";
    EXPECT_EQ(area->drawn_pos, 0);

    struct Case {
        int64_t drawn_pos;
        bool redrawn;
    };
    for (Case c : {Case{length / 2, false}, Case{1, false}, Case{length, true}, Case{0, true}}) {
        SCOPED_TRACE(c.drawn_pos);
        ovDrawWaveSubAreaImage(window->wave_image, window, area, -1, 0.0, 0.0, 0.0);
        area->drawn_pos = c.drawn_pos;
        ovDrawWaveImageCB(window->wave_image, window);
        EXPECT_EQ(inkCount(), c.redrawn ? full : 0);
    }
    // Incremental pieces continue where the last one ended.
    ovDrawWaveSubAreaImage(window->wave_image, window, area, -1, 0.0, 0.0, 0.0);
    area->drawn_pos = 0;
    EXPECT_EQ(ovDrawWaveSubAreaImage(window->wave_image, window, area, 0, 0.0, 0.0, 0.0), length);
    area->drawn_pos = 100;
    EXPECT_EQ(ovDrawWaveSubAreaImage(window->wave_image, window, area, 400, 0.0, 0.0, 0.0), 300);
    EXPECT_EQ(area->drawn_pos, 400);
    EXPECT_EQ(ovDrawWaveSubAreaImage(window->wave_image, window, area, 0, 0.0, 0.0, 0.0), length - 400)
        << "0: up to what is read";
    EXPECT_EQ(ovDrawWaveSubAreaImage(nullptr, window, area, 0, 0.0, 0.0, 0.0), 0);
}

// While the first read of a document reports its progress, each report
// draws the new points into the image; the finished picture is the one a
// full redraw gives.
struct ReadStep {
    int64_t position;
    int64_t drawn_pos;
    int last_ink_column;
};
std::vector<ReadStep> g_steps;

int lastInkColumn(OvWindowRec *window)
{
    Ink ink = inkOf(window, kWaveformWidth + 1, kDrawMax);
    int last = -1;
    for (int x = 0; x <= kWaveformWidth; x++)
        for (int y = 0; y < kDrawMax; y++)
            if (ink.at(x, y)) last = x;
    return last;
}

void recordDraw(OvWindowRec *window, OvSubAreaRec *area, int64_t position, double keys_height)
{
    ovDrawWaveSubAreaImage(window->wave_image, window, area, position, 0.0, 0.0, keys_height);
    g_steps.push_back({position, area->drawn_pos, lastInkColumn(window)});
}

TEST_F(WaveImageTest, ADocumentBeingReadIsDrawnPieceByPiece)
{
    // A sine whose every column reaches the band's ink (no flat stretch),
    // longer than the blocks the read reports after.
    std::vector<int16_t> samples(400000);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] =
            static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * static_cast<double>(i) / 37.0)));
    std::string path = writeWavOf("busy.wav", samples);
    g_steps.clear();
    OvHandoffHooks hooks{};
    hooks.draw_sub_area = recordDraw;
    ovSetHandoffHooks(&hooks);
    ASSERT_TRUE(startEditor({path}));
    ovWaveState.progress_step = 2000;
    OvWindowRec *window = windows()[0];
    plainPicture(window);
    showWindows();
    ASSERT_TRUE(window->wave_image);
    ASSERT_GE(g_steps.size(), 3u) << "the read reported its progress";
    const int64_t length = window->wave->length;
    int64_t previous = 0;
    int previous_column = -1;
    for (size_t i = 0; i + 1 < g_steps.size(); i++) {
        const ReadStep &s = g_steps[i];
        if (s.position <= 0) continue;
        SCOPED_TRACE(s.position);
        EXPECT_EQ(s.drawn_pos, s.position);
        EXPECT_GT(s.drawn_pos, previous);
        EXPECT_LT(s.drawn_pos, length);
        // Ink reaches the column of the last drawn point and not beyond.
        int column = static_cast<int>(std::floor((s.drawn_pos - 1) * kWaveformWidth / (length - 1.0) + 0.5));
        EXPECT_NEAR(s.last_ink_column, column, 1);
        EXPECT_GT(s.last_ink_column, previous_column);
        previous = s.drawn_pos;
        previous_column = s.last_ink_column;
    }
    std::vector<COLORREF> first = pixelsOf(window);
    ovRedrawWave(window);
    EXPECT_TRUE(first == pixelsOf(window)) << "the read ends with the full picture";
}

TEST(WaveImageLayout, SubAreaLayoutTable)
{
    OvConfigRec config{};
    OvWindowRec window{};
    window.config = &config;
    window.keys_width = 90.0;
    struct Case {
        const char *what;
        int specgram, vertical_keys, keys_right, for_print, data_type, piano_for_spectrum;
        double width;
        int x_wave, x_keys, w_wave, w_keys, keys_h, horizontal;
    };
    const Case cases[] = {
        {"spectrogram, keys left", 1, 1, 0, 0, 0, 0, 1000, 90, 0, 910, 90, 0, 0},
        {"spectrogram, keys right", 1, 1, 1, 0, 0, 0, 1000, 0, 910, 910, 90, 0, 0},
        {"narrow spectrogram: keys a fifth", 1, 1, 0, 0, 0, 0, 300, 60, 0, 240, 60, 0, 0},
        {"printed spectrogram: keys 85", 1, 1, 0, 1, 0, 0, 1000, 175, 90, 915, 85, 0, 0},
        {"no keys beside a waveform", 0, 1, 0, 0, 0, 0, 1000, 0, 0, 1000, 0, 0, 0},
        {"printed waveform", 0, 0, 0, 1, 0, 0, 500, 90, 0, 500, 0, 0, 0},
        {"spectrum with keys below", 0, 0, 0, 0, 1, 1, 800, 0, 0, 800, 0, 57, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        window.draw_vertical_keys = c.vertical_keys;
        window.data_type = c.data_type;
        config.vertical_piano_keys_right = c.keys_right;
        config.draw_piano_keys_for_spectrum = c.piano_for_spectrum;
        int x_wave = -1, x_keys = -1, w_wave = -1, w_keys = -1, y_width = -1, keys_h = -1;
        int x_log = -1, y_log = -1, vertical = -1, horizontal = -1;
        ovCalcDrawBasicSizeParams(&window, nullptr, 0, 0, c.specgram, c.for_print, c.width, 100.4, 57.3,
                                  &x_wave, &x_keys, &w_wave, &w_keys, &y_width, &keys_h, nullptr, &x_log,
                                  &y_log, &vertical, &horizontal);
        EXPECT_EQ(x_wave, c.x_wave);
        EXPECT_EQ(x_keys, c.x_keys);
        EXPECT_EQ(w_wave, c.w_wave);
        EXPECT_EQ(w_keys, c.w_keys);
        EXPECT_EQ(y_width, 100);
        EXPECT_EQ(keys_h, c.keys_h);
        EXPECT_EQ(horizontal, c.horizontal);
        EXPECT_EQ(vertical, c.specgram && c.vertical_keys ? 1 : 0);
    }
}

} // namespace
