// Spectrogram of a long stereo 48 kHz file with the default settings
// (Hamming window, FFT length 256 at least, shift 8 ms capped at half a
// frame): wide band (3.33 ms frames) and narrow band (22.2 ms frames), in
// frames per second, next to the FFT floor: the same number of real FFTs of
// the same length with FFTW on one core. The second argument is the number
// of worker threads: 1, or 0 for one per core (what the editor uses).
//
// The file lasts 5 minutes, or an hour with AX_BENCH_APP_HOUR=1 (see
// app_bench_file.h); the counters give the figures scaled to one hour.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/spectrogram.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_rec.h"
#include "bench/app_bench_file.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kChannels = kBenchChannels;
constexpr double kHourSeconds = 3600.0;

// Default settings in points at 48 kHz.
struct Kind {
    const char *name;
    double frame_ms;
};
constexpr Kind kKinds[] = {{"wide", 3.33}, {"narrow", 22.2}};
constexpr double kShiftMs = 8.0;
constexpr int kMinFFTLength = 256;
constexpr int kHamming = 1;

struct Geometry {
    int64_t frame, shift, fftl, skip;
};

Geometry geometryOf(const Kind &kind)
{
    Geometry g{};
    g.frame = std::lround(kind.frame_ms / 1000.0 * kRate);
    int64_t shift = std::min(g.frame / 2, std::lround(kShiftMs / 1000.0 * kRate));
    g.shift = std::max(std::min(g.frame, shift), g.frame / 8);
    g.skip = std::max<int64_t>((g.frame / 2) / g.shift - 1, 0);
    g.fftl = 2;
    while (g.fftl < g.frame || g.fftl < kMinFFTLength) g.fftl *= 2;
    return g;
}

int64_t framesOf(const Geometry &g, int64_t points)
{
    return std::max<int64_t>((points + g.shift - 1) / g.shift - g.skip + 1, 1);
}

// A sweep with noise on both channels.
void fillSweep(int16_t *chunk, int64_t start, int64_t n, uint32_t *noise)
{
    for (int64_t i = 0; i < n; i++) {
        double t = static_cast<double>(start + i) / kRate;
        double tone = 12000.0 * sin(2 * M_PI * (200.0 + 50.0 * fmod(t, 60.0)) * t);
        for (int c = 0; c < kChannels; c++) {
            *noise = *noise * 1664525u + 1013904223u;
            chunk[i * kChannels + c] = static_cast<int16_t>(tone + static_cast<int>(*noise >> 24) - 128);
        }
    }
}

struct SweepFile {
    std::string path;
    int64_t points = 0;
    ~SweepFile()
    {
        if (!path.empty()) unlink(path.c_str());
    }
};

const SweepFile &sweepFile()
{
    static SweepFile file;
    if (!file.path.empty()) return file;
    const std::string dir = benchFolder();
    file.path = dir + "/orvane_specgram_bench_" + std::to_string(getpid()) + ".wav";
    file.points = benchPoints(dir);
    if (!writeBenchWav(file.path, file.points, kRate, fillSweep, 777)) file.points = 0;
    return file;
}

OvWaveStateRec *engineState()
{
    static bool ready = false;
    if (!ready) {
        ovInitWaveStateRec(&ovWaveState);
        ready = ovSetTempDir(&ovWaveState, "") == 1;
    }
    return &ovWaveState;
}

void report(benchmark::State &state, int64_t frames, int64_t points, double seconds)
{
    double runs = static_cast<double>(state.iterations());
    double per_run = seconds / runs;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frames_per_s"] = static_cast<double>(frames) / per_run;
    state.counters["hour_s"] = per_run * kHourSeconds * kRate / static_cast<double>(points);
}

void BM_Spectrogram(benchmark::State &state)
{
    const Kind &kind = kKinds[state.range(0)];
    const Geometry g = geometryOf(kind);
    const SweepFile &file = sweepFile();
    int error = 0;
    OvWaveRec *wave = file.points > 0 ? ovGetOrigWave(engineState(), file.path.c_str(), "", 16, kChannels, 1,
                                                      kRate, 0, 0, &error)
                                      : nullptr;
    if (wave == nullptr) {
        state.SkipWithError("no bench file");
        return;
    }
    const int threads = static_cast<int>(state.range(1));
    ovSetSpectrogramThreads(threads);
    state.SetLabel(std::string(kind.name) + (threads == 1 ? " one thread" : " all cores"));
    state.counters["threads"] = ovGetSpectrogramThreads();
    int64_t frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int interrupted = 0;
        OvWaveRec *result =
            ovGetSpectrogram(wave, g.frame, g.shift, 129, kHamming, g.fftl, 2.0, &interrupted);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result == nullptr) {
            state.SkipWithError("spectrogram failed");
            break;
        }
        frames = result->total_length;
        ovFreeWave(result, 1);
    }
    ovSetSpectrogramThreads(0);
    ovFreeWave(wave, 1);
    if (frames != framesOf(g, file.points)) state.SkipWithError("unexpected frame count");
    report(state, frames, file.points, seconds);
}
BENCHMARK(BM_Spectrogram)
    ->ArgNames({"kind", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The floor: frames x channels real FFTs of the spectrogram's length.
void BM_SpectrogramFFTWFloor(benchmark::State &state)
{
    const Kind &kind = kKinds[state.range(0)];
    const Geometry g = geometryOf(kind);
    const int64_t points = benchPoints(benchFolder());
    const int64_t frames = framesOf(g, points);
    const int n = static_cast<int>(g.fftl);
    double *in = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex *out = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    for (int i = 0; i < n; i++) in[i] = sin(0.01 * i);
    state.SetLabel(kind.name);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t k = 0; k < frames * kChannels; k++) {
            fftw_execute(plan);
            benchmark::DoNotOptimize(out[1][0]);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    report(state, frames, points, seconds);
}
BENCHMARK(BM_SpectrogramFFTWFloor)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
