// The wave window's off-screen image: headless editor windows showing known
// files, the image read back and compared with pictures rendered from numpy
// min/max columns (tools/fixtures/editor_wave_image.py); the layout of a
// sub-area, the drawn-position rules and the drawing while a file is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editor_harness.h"
#include "tests/support/png_picture.h"

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/view/redraw.h"
#include "app/window/view/selection.h"
#include "app/window/view/zoom.h"
#include "toolkit/core/component.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/image.h"
#include "toolkit/win/draw_win.h"

namespace {

using namespace editor_harness;

// The geometry the reference pictures were rendered for: the default
// window's waveform area and its single band.
constexpr int kWaveformWidth = 772;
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

// A 16-bit WAV file of the interleaved samples in the scratch folder.
std::string writeWavOf(const std::string &name, const std::vector<int16_t> &samples, uint32_t channels = 1)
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
    u16(channels);
    u32(kRate);
    u32(kRate * 2 * channels);
    u16(2 * channels);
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

// A sine of amplitude 20000 with the given period in samples.
std::vector<int16_t> sine(size_t count, double period)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; i++)
        samples[i] =
            static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * static_cast<double>(i) / period)));
    return samples;
}

// The editor on path, its first read reporting progress every 2000 points,
// drawn plain and shown; its window, or nullptr.
OvWindowRec *openWithProgress(const std::string &path)
{
    if (!startEditor({path})) return nullptr;
    ovWaveState.progress_step = 2000;
    OvWindowRec *window = windows()[0];
    plainPicture(window);
    showWindows();
    return window;
}

TEST_F(WaveImageTest, ADocumentBeingReadIsDrawnPieceByPiece)
{
    // A sine whose every column reaches the band's ink (no flat stretch),
    // longer than the blocks the read reports after.
    std::vector<int16_t> samples = sine(400000, 37.0);
    std::string path = writeWavOf("busy.wav", samples);
    g_steps.clear();
    OvHandoffHooks hooks{};
    hooks.draw_sub_area = recordDraw;
    ovSetHandoffHooks(&hooks);
    OvWindowRec *window = openWithProgress(path);
    ASSERT_TRUE(window && window->wave_image);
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

// What the screen shows of the wave canvas (not its off-screen copy).
std::vector<COLORREF> screenOf(OvWindowRec *window)
{
    std::vector<COLORREF> out;
    HWND hwnd = axGetWindowHandleWin(window->canvas);
    for (int y = 0; y < window->height; y++)
        for (int x = 0; x < window->width; x++) out.push_back(nativeTestGetPixel(hwnd, x, y));
    return out;
}

// A file long enough for the first draw to read it with progress reports,
// each of which draws a piece and refreshes the canvas while its draw
// callback still runs: the screen ends with the finished picture. A slow
// sine leaves white above and below its curve (a dense tone would ink every
// column from its minimum to its maximum and look like a black band).
TEST_F(WaveImageTest, TheScreenShowsTheWholeWaveAfterAReadWithProgress)
{
    std::vector<int16_t> samples = sine(88000, 16000.0);
    std::string path = writeWavOf("long.wav", samples);
    OvWindowRec *window = openWithProgress(path);
    ASSERT_TRUE(window && window->wave_image);
    EXPECT_EQ(window->first_sub_area->drawn_pos, window->wave->length);
    std::vector<COLORREF> image = pixelsOf(window);
    std::vector<COLORREF> screen = screenOf(window);
    ASSERT_EQ(image.size(), screen.size());
    // Right of the cursor's value line and above the selection lines the
    // screen is the image, which holds both the background and the curve.
    int differing = 0, white = 0, ink = 0;
    for (int y = 0; y < kDrawMax - 100; y++)
        for (int x = kWaveformWidth / 2; x < kWaveformWidth; x++) {
            const size_t i = static_cast<size_t>(y * window->width + x);
            differing += screen[i] != image[i] ? 1 : 0;
            white += image[i] == 0xffffff ? 1 : 0;
            ink += image[i] == 0 ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(white, (kDrawMax - 100) * kWaveformWidth / 4);
    EXPECT_GT(ink, kWaveformWidth / 4);
}

// Each step of a read puts on the screen what refreshing the whole window
// would show, with a selection or without. A step after the first copies
// only the columns it drew, so the rest of the canvas keeps what it held,
// unless the selection is inverted on the canvas over the image (without
// rubber band selection) and the whole window is refreshed.
TEST_F(WaveImageTest, EachReadStepShowsWhatAWholeRefreshShows)
{
    struct Case {
        const char *name;
        bool selection;
        int rubber_band;
    };
    const Case cases[] = {{"plain", false, 1}, {"selected", true, 1}, {"selected on the canvas", true, 0}};
    std::vector<int16_t> samples = sine(88000, 16000.0);
    std::string path = writeWavOf("steps.wav", samples);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OvWindowRec *window = openWithProgress(path);
        ASSERT_TRUE(window && window->wave_image && window->canvas);
        OvTopLevelRec *top = ovGetTopLevelRec();
        ASSERT_TRUE(top);
        top->rubber_band_selection = c.rubber_band;
        if (c.selection) ovSelectRegion(window, window->wave->sel_channel, 20000, 60000);
        pump();
        OvWaveRec *wave = window->wave;
        OvSubAreaRec *area = window->first_sub_area;
        const int64_t length = wave->length;
        // A mark on the canvas only, far right of the steps' columns.
        HDC canvas_dc = AX_PRIMITIVE(window->canvas)->offscreen_dc;
        const int mark_x = kWaveformWidth - 10, mark_y = 5;
        const COLORREF kMark = 0x030201;
        area->drawn_pos = 0;
        for (int step = 1; step <= 4; step++) {
            SCOPED_TRACE(step);
            SetPixel(canvas_dc, mark_x, mark_y, kMark);
            waveReadCallback(wave, 0, 1, length * step / 8, window);
            pump();
            std::vector<COLORREF> shown = screenOf(window);
            const bool mark_kept = GetPixel(canvas_dc, mark_x, mark_y) == kMark;
            // Only a step after the first draws onto what is drawn already.
            EXPECT_EQ(mark_kept, step > 1 && !(c.selection && c.rubber_band == 0));
            ovRefreshWindowEx(window, 0, 0);
            pump();
            EXPECT_TRUE(shown == screenOf(window));
        }
        stopEditor();
    }
}

// The printed page: the plot starts 90 pixels in (room for the vertical
// scale) and 10 down; print_height 350 shared by two channels gives bands
// of 175 rows; print_width 500 is the plot's width.
TEST_F(WaveImageTest, PrintedPageLaysOutThePlot)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < 8000; i++) {
        samples.push_back(static_cast<int16_t>(std::lround(20000 * std::sin(i * 0.05))));
        samples.push_back(static_cast<int16_t>(std::lround(-20000 * std::sin(i * 0.05))));
    }
    std::string path = writeWavOf("stereo.wav", samples, 2);
    ASSERT_TRUE(startEditor({path}));
    showWindows();
    OvWindowRec *window = windows()[0];
    ASSERT_EQ(window->wave->num_channel, 2);
    window->config->print_width = 500;
    window->config->print_height = 350;
    plainPicture(window);
    AxComponent *page = axCreateImage(window->frame, "page", 700, 420, nullptr);
    ASSERT_TRUE(page);
    ovFillBackground(page, 700, 420);
    ovPrintWaveImagePage(page, window);
    HDC dc = axGetImageDCArch(page);
    auto inkNear = [dc](int x, int y) {
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (GetPixel(dc, x + dx, y + dy) == static_cast<COLORREF>(0)) return true;
        return false;
    };
    // The frame of the plot (printed in black) and the border between the
    // two bands.
    struct Point {
        int x, y;
        bool ink;
    };
    const Point points[] = {{90, 100, true},  {590, 100, true}, {300, 10, true},   {300, 360, true},
                            {200, 185, true}, {450, 185, true}, {650, 100, false}, {650, 300, false}};
    for (const Point &p : points) EXPECT_EQ(inkNear(p.x, p.y), p.ink) << p.x << "," << p.y;
    // The data of each channel stay inside its band.
    int data_rows_top = 420, data_rows_bottom = -1;
    for (int y = 12; y < 359; y++)
        if (GetPixel(dc, 300, y) == static_cast<COLORREF>(0) && y != 185) {
            data_rows_top = std::min(data_rows_top, y);
            data_rows_bottom = std::max(data_rows_bottom, y);
        }
    EXPECT_GE(data_rows_top, 11);
    EXPECT_LE(data_rows_bottom, 359);
    // No data, no page.
    OvWindowRec empty{};
    EXPECT_EQ(ovPrintWaveImage(page, &empty), 0);
    axDestroyComponent(page, 0);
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
