// One edit of a long sound file to the new version ready for display
// (deleting one second in the middle, then the new version's first whole
// view), next to a copy of the same file by cp in the same run.
//
// The file is a stereo 48 kHz 16-bit WAV (see app_bench_file.h).

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "bench/app_bench_file.h"

extern char **environ;

namespace {

constexpr double kEditRate = 48000.0;

// A saw tooth with noise.
void fillEditChunk(int16_t *chunk, int64_t start, int64_t n, uint32_t *noise)
{
    for (int64_t i = 0; i < n * kBenchChannels; i++) {
        *noise = *noise * 1664525u + 1013904223u;
        // Counted from the start of the file, so the saw tooth runs on unbroken from chunk to
        // chunk.
        const int step = static_cast<int>((start * kBenchChannels + i) % 300);
        // The saw tooth spans -9000 to 8940 and the top ten noise bits add 0 to 1023, so the sum
        // stays within -9000 to 9963 and fits 16 bits.
        chunk[i] = static_cast<int16_t>(step * 60 - 9000 + static_cast<int>(*noise >> 22));
    }
}

// Returns the wall time of one copy, process start included, or -1.0 when cp can't be started or
// fails.
double copyWithCp(const std::string &from, const std::string &to)
{
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const char *argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char **>(argv), environ) != 0) return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    // Taken before the copy is removed, so the removal isn't counted.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unlink(to.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void BM_DeleteOneSecondNextToCp(benchmark::State &state)
{
    const std::string dir = benchFolder();
    const int64_t points = benchPoints(dir);
    // The process id keeps the files of runs going on at the same time apart.
    const std::string path = dir + "/orvane_edit_bench_" + std::to_string(getpid()) + ".wav";
    if (!writeBenchWav(path, points, kEditRate, fillEditChunk, 54321)) {
        state.SkipWithError("no bench file");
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
    OvWaveRec *wave = ovGetOrigWave(&engine, path.c_str(), "", 16, 2, 1, kEditRate, 0, 0, &error);
    // Reading the original's view here keeps that cost out of the timed loop.
    if (wave == nullptr || ovReadWholeThinWave(wave) <= 0) {
        state.SkipWithError("the open failed");
        ovFreeWave(wave, 1);
        unlink(path.c_str());
        return;
    }
    double edit_seconds = 0.0;
    double cp_seconds = 0.0;
    double view_seconds = 0.0; // of which the new version's first whole view
    const std::string copy = path + ".cp";
    for (auto _ : state) {
        state.PauseTiming();
        // Copying inside each round, with the benchmark's clock paused, puts cp and the edit under
        // similar disk conditions without adding to the reported time.
        const double cp = copyWithCp(path, copy);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // At 48000 points a second the rate is also the length of one second. In the 5-minute file
        // of 14400000 points, the cut starts at 7200000.
        OvWaveRec *version = ovDeleteWave(wave, points / 2, static_cast<int64_t>(kEditRate));
        const auto edited = std::chrono::steady_clock::now();
        const bool ready = version != nullptr && ovReadWholeThinWave(version) > 0;
        const auto shown = std::chrono::steady_clock::now();
        // Covers the deletion and the view together; view_seconds holds the second part alone.
        edit_seconds += std::chrono::duration<double>(shown - start).count();
        view_seconds += std::chrono::duration<double>(shown - edited).count();
        state.PauseTiming();
        cp_seconds += cp;
        if (!ready || cp < 0.0) {
            state.SkipWithError(ready ? "cp failed" : "the edit failed");
            break;
        }
        // Freed while the clock is paused, so the release isn't timed; the next round edits the
        // same original again.
        ovFreeWave(version, 1);
        state.ResumeTiming();
    }
    state.counters["cp_ms"] = cp_seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["view_ms"] = view_seconds * 1000.0 / static_cast<double>(state.iterations());
    // Both sums cover the same rounds, so their ratio needs no averaging: 2.0 means that edit and
    // view took twice as long as cp.
    if (cp_seconds > 0.0) state.counters["vs_cp"] = edit_seconds / cp_seconds;
    state.counters["points"] = static_cast<double>(points);
    ovFreeWaveHistory(wave);
    unlink(path.c_str());
}
// Real time includes waiting for the disk, which CPU time would leave out.
BENCHMARK(BM_DeleteOneSecondNextToCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
