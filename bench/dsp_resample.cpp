// Rate conversion of 60 s of stereo, 44.1 -> 48 kHz and 48 -> 44.1 kHz:
// the library's polyphase converters (whole vector, and the streaming
// resampler in 4096-frame buffers) next to libsoxr (HQ, VHQ) and
// libsamplerate (sinc best). The library runs its own filter: Kaiser,
// 60 dB, cut-off 0.95 and transition 0.05 of the narrower band, at the
// exact ratio 160/147 (147/160). The zero-stuffing FFT chain that the
// polyphase form replaces runs on 1 s of mono only: it is that slow.
// Items are input samples (all channels).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/filter.h"
#include "dsp/fir_design.h"
#include "dsp/polyphase.h"
#include "dsp/resample.h"
#include "dsp/resampler.h"

#ifdef AX_HAVE_SOXR_SAMPLERATE
#include <samplerate.h>
#include <soxr.h>
#endif

namespace {

constexpr int kSeconds = 60;

std::vector<double> stereo(double rate, int seconds)
{
    int frames = static_cast<int>(rate * seconds);
    std::vector<double> x(2 * static_cast<size_t>(frames));
    uint64_t s = 12345;
    for (int i = 0; i < frames; i++) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        double noise = static_cast<double>(s >> 11) * 0x1p-53 - 0.5;
        x[2 * i] = 0.5 * std::sin(2 * M_PI * 1000.0 * i / rate) + 0.1 * noise;
        x[2 * i + 1] = 0.5 * std::sin(2 * M_PI * 3000.0 * i / rate) - 0.1 * noise;
    }
    return x;
}

void ratio(benchmark::State &state, int *up, int *down, double *in_rate)
{
    bool to48 = state.range(0) == 0;
    *in_rate = to48 ? 44100.0 : 48000.0;
    getsfcratio(up, down, *in_rate, to48 ? 48000.0 : 44100.0, 0.0);
}

void PolyphaseWholeVector(benchmark::State &state)
{
    int up, down;
    double in_rate;
    ratio(state, &up, &down, &in_rate);
    std::vector<double> x = stereo(in_rate, kSeconds);
    int frames = static_cast<int>(x.size() / 2);
    int m = std::max(up, down);
    DVector *h = xdvlowpass(0.95 / m, 60, 0.05 / m, up);
    DVector *ch = xdvalloc(frames);
    for (auto _ : state) {
        for (int c = 0; c < 2; c++) {
            for (int i = 0; i < frames; i++) ch->data[i] = x[2 * i + c];
            DVector *y = xdvresamplepoly(ch, h, up, down, h->length / 2, 0);
            benchmark::DoNotOptimize(y->data);
            xdvfree(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
    state.counters["taps"] = h->length;
    xdvfree(ch);
    xdvfree(h);
}

void StreamingResampler(benchmark::State &state)
{
    int up, down;
    double in_rate;
    ratio(state, &up, &down, &in_rate);
    std::vector<double> x = stereo(in_rate, kSeconds);
    AxResampleConfig cfg;
    axResampleInitConfig(&cfg, 1);
    cfg.num_channel = 2;
    cfg.max_input_buf_length = 2 * 4096;
    cfg.options = AX_RESAMPLE_OPTION_INPUT_INTERLEAVED | AX_RESAMPLE_OPTION_OUTPUT_INTERLEAVED;
    cfg.tolerance = 0.0;
    AxResampleRec *rec = axResampleOpen(&cfg);
    int max_out = 0;
    axResampleSetRatio(rec, up, down, &max_out, nullptr);
    std::vector<double> out(max_out);
    for (auto _ : state) {
        for (size_t pos = 0; pos < x.size(); pos += cfg.max_input_buf_length) {
            int n = static_cast<int>(std::min<size_t>(cfg.max_input_buf_length, x.size() - pos));
            benchmark::DoNotOptimize(axResampleProcess(rec, x.data() + pos, n, out.data(), nullptr));
        }
        axResampleFlush(rec, out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
    axResampleClose(rec);
}

void ZeroStuffFftChain(benchmark::State &state)
{
    int up, down;
    double in_rate;
    ratio(state, &up, &down, &in_rate);
    std::vector<double> x = stereo(in_rate, 1);
    int frames = static_cast<int>(x.size() / 2);
    int m = std::max(up, down);
    DVector *h = xdvlowpass(0.95 / m, 60, 0.05 / m, up);
    DVector *ch = xdvalloc(frames);
    for (int i = 0; i < frames; i++) ch->data[i] = x[2 * i];
    for (auto _ : state) {
        DVector *u = xdvupsample(ch, up);
        DVector *v = xdvfftfilt(h, u, 512);
        DVector *y = xdvdownsample(v, down, h->length / 2, 0);
        benchmark::DoNotOptimize(y->data);
        for (DVector *t : {u, v, y}) xdvfree(t);
    }
    state.SetItemsProcessed(state.iterations() * frames);
    xdvfree(ch);
    xdvfree(h);
}

#ifdef AX_HAVE_SOXR_SAMPLERATE
void Soxr(benchmark::State &state, unsigned long quality)
{
    double in_rate = state.range(0) == 0 ? 44100.0 : 48000.0,
           out_rate = state.range(0) == 0 ? 48000.0 : 44100.0;
    std::vector<double> x = stereo(in_rate, kSeconds);
    size_t frames = x.size() / 2;
    std::vector<double> y(static_cast<size_t>(frames * out_rate / in_rate + 1024) * 2);
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    soxr_quality_spec_t q = soxr_quality_spec(quality, 0);
    for (auto _ : state) {
        size_t done = 0;
        soxr_oneshot(in_rate, out_rate, 2, x.data(), frames, nullptr, y.data(), y.size() / 2, &done, &io, &q,
                     nullptr);
        benchmark::DoNotOptimize(done);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}

void SoxrHQ(benchmark::State &state) { Soxr(state, SOXR_HQ); }
void SoxrVHQ(benchmark::State &state) { Soxr(state, SOXR_VHQ); }

void SampleRateSincBest(benchmark::State &state)
{
    double in_rate = state.range(0) == 0 ? 44100.0 : 48000.0,
           out_rate = state.range(0) == 0 ? 48000.0 : 44100.0;
    std::vector<double> xd = stereo(in_rate, kSeconds);
    std::vector<float> x(xd.begin(), xd.end());
    long frames = static_cast<long>(x.size() / 2);
    std::vector<float> y(static_cast<size_t>(frames * out_rate / in_rate + 1024) * 2);
    for (auto _ : state) {
        SRC_DATA d{};
        d.data_in = x.data();
        d.data_out = y.data();
        d.input_frames = frames;
        d.output_frames = static_cast<long>(y.size() / 2);
        d.src_ratio = out_rate / in_rate;
        src_simple(&d, SRC_SINC_BEST_QUALITY, 2);
        benchmark::DoNotOptimize(d.output_frames_gen);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}
#endif

// Argument 0: 44.1 -> 48 kHz, 1: 48 -> 44.1 kHz.
BENCHMARK(PolyphaseWholeVector)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamingResampler)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZeroStuffFftChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#ifdef AX_HAVE_SOXR_SAMPLERATE
BENCHMARK(SoxrHQ)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SoxrVHQ)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SampleRateSincBest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
