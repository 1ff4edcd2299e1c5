// One block step of the constant-Q transform with the editor's default
// settings (48 bins per octave from 27.5 Hz snapped to a note, full
// power-of-two rasterisation, a block of 65536 samples at 48 kHz), next to
// its FFTW floor: one forward FFT of the block and one inverse FFT per
// channel of its coefficient count, planned once.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <vector>

#include "dsp/cqt.h"

namespace {

constexpr int kBlock = 65536;

AxCQTRec *editorRecord(int threads)
{
    AxCQTConfig c;
    axInitCQTConfig(&c, 3);
    c.samp_freq = 48000;
    c.min_freq = 27.5;
    c.bins_per_octave = 48;
    c.block_length = kBlock;
    c.block_transition_factor = 8.0;
    c.flags = 0x4108C;
    c.num_thread = threads;
    return axInitCQT(&c);
}

DVector *noise(int n)
{
    DVector *x = xdvalloc(n);
    uint64_t state = 1;
    for (int i = 0; i < n; i++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        x->data[i] = static_cast<double>(state >> 11) * 0x1p-53 * 2.0 - 1.0;
    }
    return x;
}

void CQTBlockStep(benchmark::State &state)
{
    AxCQTRec *r = editorRecord(static_cast<int>(state.range(0)));
    AxCQTBlock *block = axInitCQTBlock(r, nullptr, nullptr);
    DVector *x = noise(kBlock / 2);
    for (auto _ : state) {
        axProcessCQTBlock(r, x, 0, 0, block);
        benchmark::DoNotOptimize(block->coefficients->vector[1]->data);
    }
    state.counters["channels"] = axGetCQTNumBins(r);
    state.counters["maxM"] = r->maxM;
    axFreeCQTBlock(block);
    xdvfree(x);
    axFreeCQT(r);
}
BENCHMARK(CQTBlockStep)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The FFTW floor of one block step.
void CQTBlockFFTWFloor(benchmark::State &state)
{
    AxCQTRec *r = editorRecord(0);
    int channels = axGetCQTNumBins(r);
    std::vector<int> lengths;
    for (int k = 0; k < channels; k++) lengths.push_back(axGetCQTWindowLength(r, k, 1));
    axFreeCQT(r);

    fftw_complex *block = fftw_alloc_complex(kBlock);
    fftw_plan forward = fftw_plan_dft_1d(kBlock, block, block, FFTW_FORWARD, FFTW_MEASURE);
    std::vector<fftw_complex *> bufs;
    std::vector<fftw_plan> inverse;
    for (int m : lengths) {
        bufs.push_back(fftw_alloc_complex(m));
        inverse.push_back(fftw_plan_dft_1d(m, bufs.back(), bufs.back(), FFTW_BACKWARD, FFTW_MEASURE));
    }
    for (int i = 0; i < kBlock; i++) block[i][0] = block[i][1] = 0.001 * (i % 17);
    for (size_t k = 0; k < bufs.size(); k++)
        for (int i = 0; i < lengths[k]; i++) bufs[k][i][0] = bufs[k][i][1] = 0.001 * (i % 13);
    for (auto _ : state) {
        fftw_execute(forward);
        for (fftw_plan p : inverse) fftw_execute(p);
        benchmark::DoNotOptimize(block[1][0]);
    }
    state.counters["channels"] = channels;
    fftw_destroy_plan(forward);
    fftw_free(block);
    for (size_t k = 0; k < bufs.size(); k++) {
        fftw_destroy_plan(inverse[k]);
        fftw_free(bufs[k]);
    }
}
BENCHMARK(CQTBlockFFTWFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
