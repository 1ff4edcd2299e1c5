// Drawing on a 1920x1080 toolkit canvas through the front end, next to the
// same drawing straight on a cairo image surface in the same run: the
// waveform pattern (1600 vertical min/max lines) and 10,000 short XOR
// segments (the cursor and selection marks). The canvas path should stay
// within twice the time of plain cairo.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "native/testing.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kColumns = 1600, kSegments = 10000;

struct MinMax {
    int low, high;
};

// A decaying tone with a little noise, as a waveform overview shows it.
std::vector<MinMax> waveform(void)
{
    std::vector<MinMax> out;
    uint32_t seed = 12345;
    for (int i = 0; i < kColumns; i++) {
        seed = seed * 1664525u + 1013904223u;
        double amplitude = 0.9 * std::exp(-i / 900.0) * (0.7 + 0.3 * std::sin(i / 17.0));
        double noise = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 0.1;
        int half = static_cast<int>((amplitude + noise) * kHeight / 2);
        out.push_back(MinMax{kHeight / 2 - half, kHeight / 2 + half});
    }
    return out;
}

struct Segment {
    int x1, y1, x2, y2;
};

std::vector<Segment> segments(void)
{
    std::vector<Segment> out;
    uint32_t seed = 987654321u;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < kSegments; i++) {
        int x = next(kWidth - 20), y = next(kHeight - 20);
        out.push_back(Segment{x, y, x + next(16) + 1, y + next(16) - 8});
    }
    return out;
}

// One shown canvas of the full size on the headless back end, made once.
AxComponent *canvas(void)
{
    static AxComponent *made = [] {
        nativeTestInitialize();
        nativeTestSetDisplay(2560, 1600, 1.0);
        static int argc = 1;
        static char name[] = "bench_toolkit";
        static char *argv_data[] = {name, nullptr};
        static char **argv = argv_data;
        AxTopLevel *top = axInitialize(&argc, &argv, nullptr);
        if (!top) return static_cast<AxComponent *>(nullptr);
        // As after the first fetch of the toolkit's own loop, which this
        // program pumps through the native layer instead.
        top->arch.realized = 1;
        AxComponent *frame = axCreateFrame("bench", nullptr);
        AxArg args[] = {{"iWidth", kWidth}, {"iHeight", kHeight}, {"bDisableInitialScaling", 1}};
        AxComponent *c = axCreateComponentArg(axCanvasClass, nullptr, "bench", frame, args, 3);
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
        return c;
    }();
    return made;
}

// The canvas, or NULL with the benchmark skipped when it is not full size.
AxComponent *fullCanvas(benchmark::State &state)
{
    AxComponent *c = canvas();
    if (c && c->component.client_width == kWidth) return c;
    state.SkipWithError(("no canvas of the full size: " + std::to_string(c ? c->component.client_width : -1) +
                         "x" + std::to_string(c ? c->component.client_height : -1))
                            .c_str());
    return nullptr;
}

void BM_CanvasWaveform(benchmark::State &state)
{
    AxComponent *c = fullCanvas(state);
    if (!c) return;
    std::vector<MinMax> wave = waveform();
    AxGraphics *ink = axCreateGraphics("bench-wave", "SForeground", "navy", nullptr);
    for (auto _ : state)
        for (int x = 0; x < kColumns; x++)
            axDrawLine(c, ink, x, wave[static_cast<size_t>(x)].low, x, wave[static_cast<size_t>(x)].high);
    state.SetItemsProcessed(state.iterations() * kColumns);
}
BENCHMARK(BM_CanvasWaveform)->Unit(benchmark::kMicrosecond);

void BM_CanvasXorSegments(benchmark::State &state)
{
    AxComponent *c = fullCanvas(state);
    if (!c) return;
    std::vector<Segment> marks = segments();
    AxGraphics *ink = axCreateGraphics("bench-xor", "SForeground", "yellow", "eGraphicsMode", 1, nullptr);
    for (auto _ : state)
        for (const Segment &s : marks) axDrawLine(c, ink, s.x1, s.y1, s.x2, s.y2);
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_CanvasXorSegments)->Unit(benchmark::kMicrosecond);

struct CairoImage {
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t *cr = cairo_create(surface);
    CairoImage()
    {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    }
    ~CairoImage()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// The waveform on plain cairo: each line stroked on its own, as each
// front-end call draws one, or the whole pattern as one path, the best
// plain cairo can do.
void cairoWaveform(benchmark::State &state, bool one_path)
{
    CairoImage image;
    std::vector<MinMax> wave = waveform();
    cairo_set_source_rgb(image.cr, 0, 0, 0.5);
    for (auto _ : state) {
        for (int x = 0; x < kColumns; x++) {
            cairo_move_to(image.cr, x + 0.5, wave[static_cast<size_t>(x)].low + 0.5);
            cairo_line_to(image.cr, x + 0.5, wave[static_cast<size_t>(x)].high + 0.5);
            if (!one_path) cairo_stroke(image.cr);
        }
        if (one_path) cairo_stroke(image.cr);
        cairo_surface_flush(image.surface);
    }
    state.SetItemsProcessed(state.iterations() * kColumns);
}

void BM_CairoWaveform(benchmark::State &state) { cairoWaveform(state, false); }
BENCHMARK(BM_CairoWaveform)->Unit(benchmark::kMicrosecond);

void BM_CairoWaveformOnePath(benchmark::State &state) { cairoWaveform(state, true); }
BENCHMARK(BM_CairoWaveformOnePath)->Unit(benchmark::kMicrosecond);

// Cairo has no bitwise XOR: the difference operator is its nearest
// counterpart for an inverting mark.
void BM_CairoXorSegments(benchmark::State &state)
{
    CairoImage image;
    std::vector<Segment> marks = segments();
    cairo_set_operator(image.cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(image.cr, 1, 1, 0);
    for (auto _ : state) {
        for (const Segment &s : marks) {
            cairo_move_to(image.cr, s.x1 + 0.5, s.y1 + 0.5);
            cairo_line_to(image.cr, s.x2 + 0.5, s.y2 + 0.5);
            cairo_stroke(image.cr);
        }
        cairo_surface_flush(image.surface);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_CairoXorSegments)->Unit(benchmark::kMicrosecond);

} // namespace
