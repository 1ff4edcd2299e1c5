// "Click to stable screen" of a wide-band spectrogram in the editor: the
// editor starts on the headless back end with a long stereo 48 kHz file in
// a 1600 x 500 window, and one iteration is the View menu's wide-band item
// (computation with its progress reports and redraws, then the drawing of
// the spectrogram) followed by every message it left queued, until the
// screen is idle. The file lasts 5 minutes, or an hour with
// AX_BENCH_APP_HOUR=1 (see app_bench_file.h); hour_s scales to one hour.
// With AX_BENCH_SPECGRAM_PNG=path the stable screen is saved there.
//
// Its peer, in the same run and interleaved with it: the bytes of the
// frames file written by dd's way (1 MiB blocks, no sync) into the same
// folder. median_s and dd_median_s are the medians of the iterations, and
// to_dd their ratio. Every thread's user and system time and its wall time
// (first to last sample in which it ran) are counters per thread name
// (_user, _sys, _wall; per iteration): the editor's own thread, the
// spectrogram's driver ("specgram-run"), its workers ("specgram-work"),
// its writer ("specgram-write"), the scan that makes the peak data of the
// frames as they are written ("specgram-scan"), and the thread that frees
// the blocks of removed temporary files ("file-free").
//
// BM_SpectrogramWindowEditUndo deletes one second in the middle of the
// file and undoes it, each to the stable screen, with the wide-band
// spectrogram shown (edit_s and undo_s, medians) and, as the peer in the
// same program, without it.
//
// The editor owns the process (its options, top level and windows), so
// this benchmark is a program of its own.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/startup.h"
#include "app/wave/edit_types.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "bench/app_bench_file.h"
#include "bench/app_thread_times.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"

namespace {

constexpr double kRate = 48000.0;
constexpr double kHourSeconds = 3600.0;

// A sweep with noise on both channels.
void fillSweep(int16_t *chunk, int64_t start, int64_t n, uint32_t *noise)
{
    for (int64_t i = 0; i < n; i++) {
        double t = static_cast<double>(start + i) / kRate;
        double tone = 12000.0 * sin(2 * M_PI * (200.0 + 50.0 * fmod(t, 60.0)) * t);
        for (int c = 0; c < kBenchChannels; c++) {
            *noise = *noise * 1664525u + 1013904223u;
            chunk[i * kBenchChannels + c] = static_cast<int16_t>(tone + static_cast<int>(*noise >> 24) - 128);
        }
    }
}

struct Editor {
    std::string home;
    std::string path;
    int64_t points = 0;
    OvWindowRec *window = nullptr;
    std::vector<std::string> args;
    std::vector<char *> argv;
    int argc = 0;
    char **argv_pointer = nullptr;
    ~Editor()
    {
        if (!path.empty()) unlink(path.c_str());
        std::error_code ignored;
        if (!home.empty()) std::filesystem::remove_all(home, ignored);
    }
};

// A home of its own, so that no settings of the user's are read.
bool makeHome(Editor *e)
{
    char pattern[] = "/tmp/orvane-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    e->home = pattern;
    for (const char *sub : {"/config", "/cache", "/runtime"}) mkdir((e->home + sub).c_str(), 0700);
    setenv("HOME", e->home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (e->home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (e->home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (e->home + "/runtime").c_str(), 1);
    return true;
}

OvWindowRec *firstWindow()
{
    AxComponentList *list = axGetComponentList();
    for (AxComponent *frame = list ? list->first_window : nullptr; frame;
         frame = frame->component.next_sibling) {
        const char *name = axGetName(frame);
        OvWindowRec *window = static_cast<OvWindowRec *>(axGetUserData(frame));
        if (name && strcmp(name, "mainWindow") == 0 && window && window->frame == frame && window->wave)
            return window;
    }
    return nullptr;
}

Editor *g_editor = nullptr;

// Removes the generated file and the home when the program ends.
struct EditorCleanup {
    ~EditorCleanup() { delete g_editor; }
} g_editor_cleanup;

Editor &editor()
{
    if (g_editor) return *g_editor;
    g_editor = new Editor;
    Editor &e = *g_editor;
    if (!makeHome(&e)) return e;
    const std::string dir = benchFolder();
    e.points = benchPoints(dir);
    e.path = dir + "/orvane_specgram_window_" + std::to_string(getpid()) + ".wav";
    if (!writeBenchWav(e.path, e.points, kRate, fillSweep, 777)) return e;
    nativeTestInitialize();
    e.args = {"orvane", "-width", "1600", "-height", "500", e.path};
    for (std::string &arg : e.args) e.argv.push_back(arg.data());
    e.argv.push_back(nullptr);
    e.argc = static_cast<int>(e.args.size());
    e.argv_pointer = e.argv.data();
    if (!ovStartApplication(&e.argc, &e.argv_pointer)) return e;
    // What the main loop does before its first fetch.
    axSetInitSenseLevel();
    if (AxTopLevel *top = axGetTopLevel()) top->arch.realized = 1;
    nativeTestPumpUntilIdle();
    e.window = firstWindow();
    return e;
}

// The window back to its waveform, without a spectrogram to reuse.
void dropSpectrogram(OvWindowRec *window)
{
    ovNoSpectrogramCB(nullptr, window);
    if (window->specgram) ovDestroyWindowWave(window, &window->specgram);
    nativeTestPumpUntilIdle();
}

// Per-iteration means of every thread name's costs as counters.
void reportThreads(benchmark::State &state, const std::string &prefix,
                   const std::map<std::string, ThreadCost> &sums, double runs)
{
    for (const auto &[name, cost] : sums) {
        // The editor's own thread carries the program's name.
        const bool own = name.rfind("specgram", 0) == 0 || name == "file-free";
        const std::string key = prefix + (own ? name : std::string("gui"));
        state.counters[key + "_user"] = cost.user_s / runs;
        state.counters[key + "_sys"] = cost.system_s / runs;
        state.counters[key + "_wall"] = cost.wall_s / runs;
    }
}

void addCosts(std::map<std::string, ThreadCost> *sums, const std::map<std::string, ThreadCost> &costs)
{
    for (const auto &[name, cost] : costs) {
        ThreadCost &sum = (*sums)[name];
        sum.user_s += cost.user_s;
        sum.system_s += cost.system_s;
        sum.wall_s += cost.wall_s;
        sum.threads += cost.threads;
    }
}

void printCosts(const char *what, int run, double seconds, const std::map<std::string, ThreadCost> &costs)
{
    fprintf(stderr, "%s %d: %.3f s", what, run, seconds);
    for (const auto &[name, cost] : costs)
        fprintf(stderr, " | %s x%d user %.2f sys %.2f wall %.2f", name.c_str(), cost.threads, cost.user_s,
                cost.system_s, cost.wall_s);
    fprintf(stderr, "\n");
}

void BM_SpectrogramWindowWide(benchmark::State &state)
{
    Editor &e = editor();
    if (!e.window) {
        state.SkipWithError("the editor did not start with the bench file");
        return;
    }
    std::vector<double> runs, peers;
    std::map<std::string, ThreadCost> sums;
    for (auto _ : state) {
        ThreadTimes times;
        times.start();
        const auto start = std::chrono::steady_clock::now();
        ovWideSpectrogramCB(nullptr, e.window);
        nativeTestPumpUntilIdle();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto costs = times.stop();
        state.SetIterationTime(seconds);
        runs.push_back(seconds);
        addCosts(&sums, costs);
        printCosts("wide", static_cast<int>(runs.size()), seconds, costs);
        const bool shown = e.window->specgram_flag == 1 && e.window->specgram != nullptr;
        std::string frames_file;
        if (shown) {
            state.counters["frames"] = static_cast<double>(e.window->specgram->total_length);
            frames_file = e.window->specgram->filename;
        }
        // The screen, to look at or to compare between versions.
        if (const char *png = getenv("AX_BENCH_SPECGRAM_PNG"); shown && png && png[0])
            nativeTestSaveWindowPng(axGetWindowHandleWin(e.window->canvas), png);
        const int64_t bytes = shown ? fileBytes(frames_file) : -1;
        dropSpectrogram(e.window);
        if (!shown || bytes <= 0) {
            state.SkipWithError("no spectrogram shown");
            return;
        }
        state.counters["frames_bytes"] = static_cast<double>(bytes);
        // The peer, right after: the same bytes into the same folder.
        const double peer = writeLikeDd(folderOfPath(frames_file), bytes);
        if (peer < 0.0) {
            state.SkipWithError("the dd peer could not write");
            return;
        }
        peers.push_back(peer);
        fprintf(stderr, "dd %zu: %.3f s\n", peers.size(), peer);
    }
    const double median = medianOf(runs);
    const double peer = medianOf(peers);
    state.counters["median_s"] = median;
    state.counters["dd_median_s"] = peer;
    state.counters["to_dd"] = peer > 0.0 ? median / peer : 0.0;
    state.counters["hour_s"] = median * kHourSeconds * kRate / static_cast<double>(e.points);
    reportThreads(state, "", sums, static_cast<double>(runs.size()));
}
BENCHMARK(BM_SpectrogramWindowWide)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Pumps the window's messages until done() holds and the document is idle
// (no edit running, none claimed); false after a minute.
template <class Done> bool pumpUntilIdle(OvWindowRec *window, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        nativeTestPumpUntilIdle();
        if (done() && !ovIsWindowProcessing(window) && !ovIsWaveClaimed(window->wave)) return true;
        usleep(1000);
    }
    return false;
}

void BM_SpectrogramWindowEditUndo(benchmark::State &state)
{
    Editor &e = editor();
    if (!e.window) {
        state.SkipWithError("the editor did not start with the bench file");
        return;
    }
    const bool shown = state.range(0) == 1;
    state.SetLabel(shown ? "spectrogram shown" : "waveform");
    dropSpectrogram(e.window);
    if (shown) {
        ovWideSpectrogramCB(nullptr, e.window);
        nativeTestPumpUntilIdle();
        if (!ovIsSpectrogramShown(e.window)) {
            state.SkipWithError("no spectrogram shown");
            return;
        }
    }
    const int64_t start = e.points / 2;
    std::vector<double> edits, undos;
    std::map<std::string, ThreadCost> edit_sums, undo_sums;
    for (auto _ : state) {
        OvWaveRec *before = e.window->wave;
        ThreadTimes times;
        times.start();
        auto t0 = std::chrono::steady_clock::now();
        const bool edited = editWindow(e.window, OV_EDIT_DELETE, start, start + 47999, 0, 0.0, 0.0) == 1 &&
                            pumpUntilIdle(e.window, [&] { return e.window->wave != before; });
        auto t1 = std::chrono::steady_clock::now();
        const auto edit_costs = times.stop();
        times.start();
        t1 = std::chrono::steady_clock::now();
        const bool undone = edited && ovUndoRedoWave(e.window, 0) == 1 &&
                            pumpUntilIdle(e.window, [&] { return e.window->wave == before; });
        auto t2 = std::chrono::steady_clock::now();
        const auto undo_costs = times.stop();
        if (!undone || ovIsSpectrogramShown(e.window) != (shown ? 1 : 0)) {
            state.SkipWithError("the edit or its undo did not come through");
            break;
        }
        edits.push_back(std::chrono::duration<double>(t1 - t0).count());
        undos.push_back(std::chrono::duration<double>(t2 - t1).count());
        addCosts(&edit_sums, edit_costs);
        addCosts(&undo_sums, undo_costs);
        printCosts(shown ? "delete shown" : "delete", static_cast<int>(edits.size()), edits.back(),
                   edit_costs);
        printCosts(shown ? "undo shown" : "undo", static_cast<int>(undos.size()), undos.back(), undo_costs);
        state.SetIterationTime(edits.back() + undos.back());
    }
    const double runs = static_cast<double>(edits.size());
    state.counters["edit_s"] = medianOf(edits);
    state.counters["undo_s"] = medianOf(undos);
    if (runs > 0) {
        reportThreads(state, "edit_", edit_sums, runs);
        reportThreads(state, "undo_", undo_sums, runs);
    }
    dropSpectrogram(e.window);
}
BENCHMARK(BM_SpectrogramWindowEditUndo)
    ->ArgName("shown")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace
