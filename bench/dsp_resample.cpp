// Rate conversion of 60 s of stereo, 44.1 -> 48 kHz and 48 -> 44.1 kHz:
// the library's polyphase converters (whole vector, and the streaming
// resampler in 4096-frame buffers) next to libsoxr (HQ, VHQ) and
// libsamplerate (sinc best). The library runs its own filter: Kaiser,
// 60 dB, cut-off 0.95 and transition 0.05 of the narrower band, at the
// exact ratio 160/147 (147/160). The zero-stuffing FFT chain that the
// polyphase form replaces runs on 1 s of mono only: it is that slow.
// Items are input samples (all channels). StreamingVsSoxrHQ runs the
// streaming resampler and libsoxr HQ (one thread) one after the other in
// each iteration and reports ours / soxr as "ratio"; run it with
// OMP_NUM_THREADS=1 so that soxr keeps to one thread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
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

// Length of the test signal: 60 * 44100 = 2646000 frames, or 5292000 interleaved values, at the
// lower rate.
constexpr int kSeconds = 60;

// The thread's processor time: on a shared machine the wall clock also
// counts the time other programs held the core.
double threadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Interleaved test signal, left channel at even indices and right at odd ones. The tones are 1 kHz
// and 3 kHz, with the same noise added to one and subtracted from the other. Values stay within
// 0.5 + 0.1 * 0.5 = 0.55, and the fixed seed makes each call with the same arguments return the
// same data.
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

// Turns the benchmark argument into a direction: 0 gives 160/147 from 44.1 kHz, and other values
// give 147/160 from 48 kHz.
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
    // The filter runs at the upsampled rate, where the narrower band is 1/m of the whole. Here m
    // is 160 in both directions, so the cut-off is 0.95 / 160 = 0.0059375 and the transition 0.05
    // / 160 = 0.0003125.
    int m = std::max(up, down);
    DVector *h = xdvlowpass(0.95 / m, 60, 0.05 / m, up);
    DVector *ch = xdvalloc(frames);
    for (auto _ : state) {
        for (int c = 0; c < 2; c++) {
            // The converter takes one channel at a time, so splitting the interleaved input is
            // part of the measured cost.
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

// The streaming resampler with its settings and one reusable output buffer. openStreaming opens
// rec, and the caller must close it with axResampleClose.
struct Streaming {
    AxResampleConfig cfg;
    AxResampleRec *rec;
    std::vector<double> out;
};

void openStreaming(Streaming &st, int up, int down)
{
    axResampleInitConfig(&st.cfg, 1);
    st.cfg.num_channel = 2;
    // Counts values of both channels: 4096 stereo frames are 8192 doubles. runStreaming uses the
    // same number as its step through the interleaved input.
    st.cfg.max_input_buf_length = 2 * 4096;
    st.cfg.options = AX_RESAMPLE_OPTION_INPUT_INTERLEAVED | AX_RESAMPLE_OPTION_OUTPUT_INTERLEAVED;
    st.cfg.tolerance = 0.0;
    st.rec = axResampleOpen(&st.cfg);
    int max_out = 0;
    // Must come before the buffer is sized, because max_out is filled in here.
    axResampleSetRatio(st.rec, up, down, &max_out, nullptr);
    st.out.assign(max_out, 0.0);
}

// Feeds the whole signal in blocks and then flushes. At 44.1 kHz the 5292000 values make 645 full
// blocks of 8192 and a last one of 8160. Each call writes to the start of out, so earlier output
// is overwritten.
void runStreaming(Streaming &st, const std::vector<double> &x)
{
    for (size_t pos = 0; pos < x.size(); pos += st.cfg.max_input_buf_length) {
        int n = static_cast<int>(std::min<size_t>(st.cfg.max_input_buf_length, x.size() - pos));
        benchmark::DoNotOptimize(axResampleProcess(st.rec, x.data() + pos, n, st.out.data(), nullptr));
    }
    axResampleFlush(st.rec, st.out.data());
}

void StreamingResampler(benchmark::State &state)
{
    int up, down;
    double in_rate;
    ratio(state, &up, &down, &in_rate);
    std::vector<double> x = stereo(in_rate, kSeconds);
    Streaming st;
    openStreaming(st, up, down);
    // The same record serves all iterations, so opening it is not timed.
    for (auto _ : state) runStreaming(st, x);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
    axResampleClose(st.rec);
}

void ZeroStuffFftChain(benchmark::State &state)
{
    int up, down;
    double in_rate;
    ratio(state, &up, &down, &in_rate);
    // One second is already heavy: 44100 * 160 and 48000 * 147 both give 7056000 samples after
    // upsampling, and the filter runs over all of them.
    std::vector<double> x = stereo(in_rate, 1);
    int frames = static_cast<int>(x.size() / 2);
    int m = std::max(up, down);
    DVector *h = xdvlowpass(0.95 / m, 60, 0.05 / m, up);
    DVector *ch = xdvalloc(frames);
    // Keeps only the left channel, which is why the item count below is frames and not x.size().
    for (int i = 0; i < frames; i++) ch->data[i] = x[2 * i];
    for (auto _ : state) {
        DVector *u = xdvupsample(ch, up);
        DVector *v = xdvfftfilt(h, u, 512);
        // Half the filter length is the delay of a symmetric filter, counted in samples at the
        // upsampled rate.
        DVector *y = xdvdownsample(v, down, h->length / 2, 0);
        benchmark::DoNotOptimize(y->data);
        for (DVector *t : {u, v, y}) xdvfree(t);
    }
    state.SetItemsProcessed(state.iterations() * frames);
    xdvfree(ch);
    xdvfree(h);
}

#ifdef AX_HAVE_SOXR_SAMPLERATE
// The output rate that belongs to the input rate chosen by ratio.
double outRate(benchmark::State &state) { return state.range(0) == 0 ? 48000.0 : 44100.0; }

void runSoxr(const std::vector<double> &x, std::vector<double> &y, double in_rate, double out_rate,
             unsigned long quality)
{
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    soxr_quality_spec_t q = soxr_quality_spec(quality, 0);
    size_t done = 0;
    // soxr counts lengths in frames per channel, hence the halved sizes. The one-shot call also
    // builds and deletes its converter, so that setup is part of each timed run.
    soxr_oneshot(in_rate, out_rate, 2, x.data(), x.size() / 2, nullptr, y.data(), y.size() / 2, &done, &io,
                 &q, nullptr);
    benchmark::DoNotOptimize(done);
}

// Room for the converted signal plus 1024 spare frames. From 44.1 kHz, 2646000 frames become
// 2880000 + 1024 = 2881024, which is 5762048 doubles.
std::vector<double> soxrOutput(const std::vector<double> &x, double in_rate, double out_rate)
{
    return std::vector<double>(
        static_cast<size_t>(static_cast<double>(x.size() / 2) * out_rate / in_rate + 1024) * 2);
}

void Soxr(benchmark::State &state, unsigned long quality)
{
    int up, down;
    double in_rate;
    ratio(state, &up, &down, &in_rate);
    std::vector<double> x = stereo(in_rate, kSeconds);
    std::vector<double> y = soxrOutput(x, in_rate, outRate(state));
    for (auto _ : state) runSoxr(x, y, in_rate, outRate(state), quality);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}

// soxr's streaming form in the same 4096-frame buffers as the resampler
// (its one-shot form spends most of its time growing a buffer of the whole
// input, a cost that varies with the machine's memory).
struct SoxrStream {
    soxr_t soxr;
    std::vector<double> out;
};

// The caller must release st.soxr with soxr_delete.
void openSoxrStream(SoxrStream &st, double in_rate, double out_rate, unsigned long quality)
{
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    soxr_quality_spec_t q = soxr_quality_spec(quality, 0);
    st.soxr = soxr_create(in_rate, out_rate, 2, nullptr, &io, &q, nullptr);
    // Holds 2 * 4096 stereo frames, well above the roughly 4458 that 4096 input frames become at
    // 160/147.
    st.out.assign(2 * 2 * 4096, 0.0);
}

void runSoxrStream(SoxrStream &st, const std::vector<double> &x)
{
    size_t frames = x.size() / 2, out_frames = st.out.size() / 2;
    for (size_t pos = 0; pos < frames;) {
        size_t used = 0, done = 0;
        soxr_process(st.soxr, x.data() + 2 * pos, std::min<size_t>(4096, frames - pos), &used, st.out.data(),
                     out_frames, &done);
        // Advances by what soxr took, which may be less than it was offered; the rest is offered
        // again on the next turn.
        pos += used;
    }
    // A null input tells soxr that the signal has ended. Its remaining output is then drained
    // until a call returns no frames; done starts at 1 only to enter the loop.
    for (size_t done = 1; done > 0;)
        soxr_process(st.soxr, nullptr, 0, nullptr, st.out.data(), out_frames, &done);
    // After the end of input the converter must be reset before it can take the signal again in
    // the next iteration.
    soxr_clear(st.soxr);
}

void SoxrHQ(benchmark::State &state) { Soxr(state, SOXR_HQ); }
void SoxrVHQ(benchmark::State &state) { Soxr(state, SOXR_VHQ); }

// Both converters are opened before the loop, so only the conversion is compared. threadSeconds
// sees the calling thread alone, and work done by soxr in other threads would be missing from its
// time and raise the ratio.
void StreamingVsSoxrHQ(benchmark::State &state)
{
    int up, down;
    double in_rate;
    ratio(state, &up, &down, &in_rate);
    std::vector<double> x = stereo(in_rate, kSeconds);
    Streaming st;
    openStreaming(st, up, down);
    SoxrStream sx;
    openSoxrStream(sx, in_rate, outRate(state), SOXR_HQ);
    double ours = 0, soxr = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        runStreaming(st, x);
        double t1 = threadSeconds();
        runSoxrStream(sx, x);
        soxr += threadSeconds() - t1;
        ours += t1 - t0;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000.0 * ours / n;
    state.counters["soxr_ms"] = 1000.0 * soxr / n;
    // Below 1 means that the streaming resampler used less processor time than soxr.
    state.counters["ratio"] = ours / soxr;
    axResampleClose(st.rec);
    soxr_delete(sx.soxr);
}

void SampleRateSincBest(benchmark::State &state)
{
    double in_rate = state.range(0) == 0 ? 44100.0 : 48000.0,
           out_rate = state.range(0) == 0 ? 48000.0 : 44100.0;
    std::vector<double> xd = stereo(in_rate, kSeconds);
    // libsamplerate works on floats; converting before the loop keeps that cost out of the timing.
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
        // Creates and destroys its converter within the call, so the setup counts in each
        // iteration.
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
// The time column covers both converters together; the counters hold the separate figures.
BENCHMARK(StreamingVsSoxrHQ)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
