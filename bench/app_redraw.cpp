// Redrawing a 1600-pixel view of a long stereo document: the read of the
// view's thinned range (peak records at coarse zoom) and the drawing of
// both channels, scales and grid into the window's off-screen image, at
// the whole file, 1 minute, 1 second and 1 millisecond. The work should
// depend on the pixels, not on the samples: run once with the 5-minute
// file and once with AX_BENCH_APP_HOUR=1 to see the growth.
//
// The window record is made by hand on the headless back end (no frame of
// its own): only the drawing path of a window is measured.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/sub_area.h"
#include "bench/app_bench_file.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/image.h"

namespace {

constexpr double kRedrawRate = 48000.0;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 400;

void fillRedrawChunk(int16_t *chunk, int64_t start, int64_t n, uint32_t *noise)
{
    for (int64_t i = 0; i < n * kBenchChannels; i++) {
        *noise = *noise * 1664525u + 1013904223u;
        const int step = static_cast<int>((start * kBenchChannels + i) % 300);
        chunk[i] = static_cast<int16_t>(step * 80 - 12000 + static_cast<int>(*noise >> 22));
    }
}

struct RedrawSetup {
    std::string path;
    OvConfigRec config{};
    OvWindowRec *window = nullptr;
    OvWaveRec *wave = nullptr;
    AxComponent *image = nullptr;
    bool ready = false;
};

RedrawSetup &setup()
{
    static RedrawSetup *made = nullptr;
    if (made) return *made;
    made = new RedrawSetup;
    RedrawSetup &s = *made;
    const std::string dir = benchFolder();
    const int64_t points = benchPoints(dir);
    s.path = dir + "/orvane_redraw_" + std::to_string(getpid()) + ".wav";
    if (!writeBenchWav(s.path, points, kRedrawRate, fillRedrawChunk, 777)) return s;

    ovInitWaveStateRec(&ovWaveState);
    ovSetTempDir(&ovWaveState, "");
    int error = 0;
    s.wave =
        ovGetOrigWave(&ovWaveState, s.path.c_str(), "", 16, kBenchChannels, 1, kRedrawRate, 0, 0, &error);
    if (!s.wave || ovReadWholeThinWave(s.wave) <= 0) {
        fprintf(stderr, "the document cannot be read (%d)\n", error);
        return s;
    }

    nativeTestInitialize();
    static int argc = 1;
    static char name[] = "bench_app";
    static char *argv_data[] = {name, nullptr};
    static char **argv = argv_data;
    AxTopLevel *top = axInitialize(&argc, &argv, nullptr);
    if (!top) return s;
    top->arch.realized = 1;
    ovInitConfigRec(&s.config, &ovWaveState);
    s.config.display_meter = 0;
    ovInitTopLevel(top, &s.config);
    ovCreateGraphics(&s.config);

    s.window = xovNewWindowRec(&s.config, OV_WINDOW_TIME_DATA);
    s.window->width = kViewWidth;
    s.window->height = kViewHeight;
    s.window->wave = s.wave;
    ovSetWaveToFirstSubArea(s.window, s.wave, 0);
    ovUpdateWaveSubAreaSize(s.window);
    AxComponent *frame = axCreateFrame("bench", nullptr);
    s.image = axCreateImage(frame, "waveImage", kViewWidth, kViewHeight, nullptr);
    s.ready = s.image && s.window->draw_width == kViewWidth;
    if (!s.ready)
        fprintf(stderr, "image %p, waveform width %g\n", static_cast<void *>(s.image), s.window->draw_width);
    return s;
}

// One redraw of a view of the given number of points in the middle of the
// document: its thinned read, then the image drawn whole.
void BM_RedrawView(benchmark::State &state)
{
    RedrawSetup &s = setup();
    const int64_t length = state.range(0) > 0 ? state.range(0) : (s.wave ? s.wave->total_length : 0);
    if (!s.ready || length > s.wave->total_length) {
        state.SkipWithError(s.ready ? "longer than the bench file" : "the set-up failed");
        return;
    }
    OvWindowRec *window = s.window;
    window->offset = (s.wave->total_length - length) / 2;
    window->length = length;
    for (auto _ : state) {
        ovReadThinWaveRange(s.wave, 0, window->offset, window->length);
        window->first_sub_area->drawn_pos = 0;
        ovDrawWholeWaveImage(s.image, window);
    }
    state.counters["thin"] = static_cast<double>(s.wave->thin_length);
    state.counters["points"] = static_cast<double>(s.wave->length);
    state.counters["file_s"] = static_cast<double>(s.wave->total_length) / kRedrawRate;
}
BENCHMARK(BM_RedrawView)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("points")
    ->Arg(0) // the whole file
    ->Arg(60 * 48000)
    ->Arg(48000)
    ->Arg(48);

// Removes the generated file when the program ends.
struct RedrawCleanup {
    ~RedrawCleanup()
    {
        if (!setup().path.empty()) unlink(setup().path.c_str());
    }
} g_redraw_cleanup;

} // namespace
