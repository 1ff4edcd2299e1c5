// FIR filtering of 60 s of 44.1 kHz mono with 1023 taps: FFT overlap-add
// against the direct form. Items are input samples.

#include <benchmark/benchmark.h>

#include <cmath>

#include "dsp/filter.h"
#include "dsp/fir_design.h"

namespace {

DVector *signal60s()
{
    int n = 44100 * 60;
    DVector *x = xdvalloc(n);
    for (int i = 0; i < n; i++) x->data[i] = std::sin(0.01 * i) + 0.25 * std::sin(1.3 * i);
    return x;
}

void FirFilterFft(benchmark::State &state)
{
    DVector *x = signal60s(), *h = xdvfir1(1022, 0.3);
    for (auto _ : state) {
        DVector *y = xdvfftfilt(h, x, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(y->data);
        xdvfree(y);
    }
    state.SetItemsProcessed(state.iterations() * x->length);
    xdvfree(x);
    xdvfree(h);
}

void FirFilterDirect(benchmark::State &state)
{
    DVector *x = signal60s(), *h = xdvfir1(1022, 0.3);
    for (auto _ : state) {
        DVector *y = xdvfirfilt(h, x);
        benchmark::DoNotOptimize(y->data);
        xdvfree(y);
    }
    state.SetItemsProcessed(state.iterations() * x->length);
    xdvfree(x);
    xdvfree(h);
}

// Argument: the smallest FFT length (0 leaves it to the length rule).
BENCHMARK(FirFilterFft)->Arg(0)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(FirFilterDirect)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
