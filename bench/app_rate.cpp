// Rate conversion of a long stereo 48 kHz 16-bit document to 44.1 kHz
// through the document path (read through the input plug-in, the
// polyphase pass, the new version's scratch file and peaks, to the new
// version), next to the signal library's streaming resampler converting
// the same number of samples from memory with the same settings (Kaiser
// 80 dB, cutoff 0.95, transition 0.05, tolerance 2.5 %: the ratio 11/12)
// in the same run. Items and samples/s count input samples (all channels).
//
// The document is made and removed as app_bench_file.h says.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/wave/edit_entry.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_rec.h"
#include "bench/app_bench_file.h"
#include "dsp/resampler.h"

namespace {

constexpr double kInRate = 48000.0;
constexpr double kOutRate = 44100.0;
constexpr int kChannels = kBenchChannels;
constexpr int kChunkPoints = 4096;

// Two tones and a little noise, chunk by chunk from a running state.
void fillChunk(int16_t *chunk, int64_t start, int64_t n, uint32_t *noise)
{
    for (int64_t i = 0; i < n; i++) {
        const double t = static_cast<double>(start + i) / kInRate;
        *noise = *noise * 1664525u + 1013904223u;
        const int jitter = static_cast<int>(*noise >> 24) - 128;
        chunk[2 * i] = static_cast<int16_t>(12000.0 * std::sin(2 * M_PI * 1000.0 * t) + jitter);
        chunk[2 * i + 1] = static_cast<int16_t>(12000.0 * std::sin(2 * M_PI * 3000.0 * t) - jitter);
    }
}

void BM_DocumentRateConversion(benchmark::State &state)
{
    const std::string dir = benchFolder();
    const int64_t points = benchPoints(dir);
    const std::string path = dir + "/orvane_rate_bench_" + std::to_string(getpid()) + ".wav";
    if (!writeBenchWav(path, points, kInRate, fillChunk, 54321)) {
        state.SkipWithError("no bench file");
        unlink(path.c_str());
        return;
    }
    OvWaveStateRec engine;
    ovInitWaveStateRec(&engine);
    engine.thread_safe = 0;
    if (ovSetTempDir(&engine, "") != 1) {
        state.SkipWithError("no temporary folder");
        unlink(path.c_str());
        return;
    }
    int error = 0;
    OvWaveRec *wave = ovGetOrigWave(&engine, path.c_str(), "", 16, 2, 1, kInRate, 0, 0, &error);
    if (wave == nullptr) {
        state.SkipWithError("the open failed");
        unlink(path.c_str());
        return;
    }
    int64_t out_points = 0;
    for (auto _ : state) {
        OvWaveRec *version = ovConvertWaveSampFreq(wave, kOutRate);
        if (version == nullptr) {
            state.SkipWithError("the conversion failed");
            break;
        }
        state.PauseTiming();
        out_points = version->total_length;
        ovFreeWave(version, 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * points * kChannels);
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(points) * kChannels * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["points"] = static_cast<double>(points);
    state.counters["out_points"] = static_cast<double>(out_points);
    ovFreeWaveHistory(wave);
    unlink(path.c_str());
}
BENCHMARK(BM_DocumentRateConversion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_StreamingResamplerSameLength(benchmark::State &state)
{
    const int64_t points = benchPoints(benchFolder());
    AxResampleConfig cfg;
    axResampleInitConfig(&cfg, 1);
    cfg.num_channel = kChannels;
    cfg.input_samp_bit = 16;
    cfg.output_samp_bit = 16;
    cfg.max_input_buf_length = kChunkPoints * kChannels;
    cfg.options = AX_RESAMPLE_OPTION_INPUT_INTERLEAVED | AX_RESAMPLE_OPTION_OUTPUT_INTERLEAVED |
                  AX_RESAMPLE_OPTION_COMPENSATE_DELAY;
    cfg.cutoff = 0.95;
    cfg.sidelobe = 80.0;
    cfg.transition = 0.05;
    cfg.tolerance = 2.5;
    AxResampleRec *rec = axResampleOpen(&cfg);
    int max_out = 0;
    if (rec == nullptr || !(axResampleSetFrequency(rec, &max_out, nullptr, kInRate, kOutRate) > 0.0)) {
        state.SkipWithError("no resampler");
        axResampleClose(rec);
        return;
    }
    // A second of input made beforehand and fed round and round: the
    // resampler's cost does not depend on what the samples are.
    constexpr int64_t kRingPoints = 12 * kChunkPoints;
    std::vector<int16_t> ring(static_cast<size_t>(kRingPoints) * kChannels);
    uint32_t noise = 54321;
    fillChunk(ring.data(), 0, kRingPoints, &noise);
    std::vector<int16_t> out(static_cast<size_t>(max_out));
    for (auto _ : state) {
        for (int64_t start = 0; start < points; start += kChunkPoints) {
            const int64_t n = std::min<int64_t>(kChunkPoints, points - start);
            const int16_t *chunk = ring.data() + (start % kRingPoints) * kChannels;
            benchmark::DoNotOptimize(
                axResampleProcess(rec, chunk, static_cast<int>(n * kChannels), out.data(), nullptr));
        }
        axResampleFlush(rec, out.data());
    }
    state.SetItemsProcessed(state.iterations() * points * kChannels);
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(points) * kChannels * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["up"] = rec->upratio;
    state.counters["down"] = rec->downratio;
    state.counters["taps"] = rec->filter != nullptr ? rec->filter->length : 0;
    axResampleClose(rec);
}
BENCHMARK(BM_StreamingResamplerSameLength)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
