// Opening a long sound file in the editor's window to its first whole
// drawing, next to the same open without a window in the same run: the
// window's open reads the file on a worker while the GUI thread draws and
// shows each step of the read, so the difference is what drawing and
// showing the steps cost.
//
// The editor is started as its main() starts it, on the headless back end,
// with a private home; each open makes a window of its own, which is
// closed after the measure. The window is 1600 x 400 pixels.
// The file is a stereo 48 kHz 16-bit WAV (see app_bench_file.h).
//
// Besides the time per open, it reports vs_headless (that time over the
// open without a window) and first_open_ms, the first window open of the
// process: the later ones find memory that earlier windows left behind.
//
// The same open with a label file of 10 thousand to a million labels over
// the whole file to the labels drawn (vs_plain: that time over the open
// without labels; waveform_ms and waveform_vs_plain: to the waveform drawn,
// which a big label file read beside it does not hold up), and a
// zoom of a window showing them: the zoom's read and drawing to a stable
// screen, and draw_ms, one refresh of the canvas (the wave image copied
// and the labels drawn over it) at the zoomed view.
//
// And a user's zooms among those labels (Alt+I and Alt+O) with the CPU time
// of the whole process per zoom.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/config.h"
#include "app/startup.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_read_worker.h"
#include "app/wave/label_store.h"
#include "app/wave/open_wave.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/labels_draw.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/info_area.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"
#include "app/window/view/zoom.h"
#include "base/debug.h"
#include "base/plugin/plugin.h"
#include "bench/app_bench_file.h"
#include "native/message/message.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/core/toplevel.h"

namespace {

constexpr double kRate = 48000.0;

void fillWindowChunk(int16_t *chunk, int64_t start, int64_t n, uint32_t *noise)
{
    for (int64_t i = 0; i < n * kBenchChannels; i++) {
        *noise = *noise * 1664525u + 1013904223u;
        const int step = static_cast<int>((start * kBenchChannels + i) % 250);
        chunk[i] = static_cast<int16_t>(step * 90 - 11000 + static_cast<int>(*noise >> 22));
    }
}

struct WindowBench {
    std::string home;
    std::string path;
    AxTopLevel *top = nullptr;
    bool started = false;
    double headless_seconds = 0.0;
    double first_open_seconds = 0.0; // the process's first window open
    double plain_window_seconds = 0.0;
    int64_t points = 0;
};

WindowBench g_bench;

// HOME and the XDG folders in a folder of our own: the editor reads and
// writes its settings there, never the user's.
bool makePrivateHome(void)
{
    char pattern[] = "/tmp/orvane-bench-XXXXXX";
    const char *made = mkdtemp(pattern);
    if (made == nullptr) return false;
    g_bench.home = made;
    for (const char *sub : {"/config", "/cache", "/runtime"}) mkdir((g_bench.home + sub).c_str(), 0700);
    setenv("HOME", g_bench.home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_bench.home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_bench.home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_bench.home + "/runtime").c_str(), 1);
    return true;
}

// The editor started with a short file, so that no empty window waits:
// each open of the long file then makes a window of its own, as an open
// from the command line does.
bool startEditor(const std::string &first_file)
{
    static std::vector<std::string> args = {"bench_app_window", "-width", "1600",
                                            "-height",          "400",    first_file};
    static std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    static int argc = static_cast<int>(args.size());
    static char **argv_pointer = argv.data();
    nativeTestInitialize();
    axSetStdFiles(stdin, stdout, stderr);
    g_bench.top = ovStartApplication(&argc, &argv_pointer);
    if (g_bench.top == nullptr) return false;
    // What the main loop does before its first message.
    axSetInitSenseLevel();
    g_bench.top->arch.realized = 1;
    nativeTestPumpUntilIdle();
    return !ovLiveWindows().empty();
}

// The window's document read whole and drawn, its worker gone.
bool openDone(OvWindowRec *window)
{
    OvWaveRec *wave = window->wave;
    if (wave == nullptr || ovIsWindowProcessing(window) || ovIsWaveClaimed(wave)) return false;
    const OvSubAreaRec *area = window->first_sub_area;
    return ovIsAmplitudeRangeValid(wave) == 1 && area != nullptr && area->drawn_pos >= ovGetLength(wave);
}

// Runs the toolkit's loop, which sleeps while no message waits, until the
// open is done.
bool runUntilOpened(AxTopLevel *top, OvWindowRec *window)
{
    while (!openDone(window))
        if (axProcessEvent(top) == 0) return false;
    return true;
}

// The open without a window, as orvane-view makes it.
void BM_HeadlessOpen(benchmark::State &state)
{
    if (!g_bench.started) {
        state.SkipWithError("the editor did not start");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int error = 0;
        OvWaveRec *wave =
            ovGetOrigWave(&ovWaveState, g_bench.path.c_str(), "", 16, kBenchChannels, 1, kRate, 0, 0, &error);
        if (wave == nullptr || ovReadWholeThinWave(wave) <= 0) {
            state.SkipWithError("the open failed");
            if (wave != nullptr) ovFreeWave(wave, 1);
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        ovFreeWave(wave, 1);
        state.ResumeTiming();
    }
    g_bench.headless_seconds = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The open in a new window of the editor, to the whole waveform drawn
// and shown.
void BM_WindowOpen(benchmark::State &state)
{
    if (!g_bench.started) {
        state.SkipWithError("the editor did not start");
        return;
    }
    const std::vector<OvWindowRec *> before = ovLiveWindows();
    double seconds = 0.0;
    int width = 0, height = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ovCreateWindow(g_bench.path.c_str(), nullptr, 0, &ovConfig, -1.0, -1.0);
        OvWindowRec *window = nullptr;
        for (OvWindowRec *shown : ovLiveWindows())
            if (std::find(before.begin(), before.end(), shown) == before.end()) window = shown;
        if (window == nullptr || !runUntilOpened(g_bench.top, window)) {
            state.SkipWithError("the open failed");
            return;
        }
        const double open_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds += open_seconds;
        state.PauseTiming();
        if (g_bench.first_open_seconds == 0.0) g_bench.first_open_seconds = open_seconds;
        width = window->width;
        height = window->height;
        ovCloseWindowAlways(window, 0);
        nativeTestPumpUntilIdle();
        state.ResumeTiming();
    }
    state.counters["width"] = width;
    state.counters["height"] = height;
    state.counters["first_open_ms"] = g_bench.first_open_seconds * 1000.0;
    if (state.iterations() > 0)
        g_bench.plain_window_seconds = seconds / static_cast<double>(state.iterations());
    if (g_bench.headless_seconds > 0.0)
        state.counters["vs_headless"] =
            seconds / static_cast<double>(state.iterations()) / g_bench.headless_seconds;
}
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// A label file of count labels spread evenly over the bench file, each
// with a text and a data column.
std::string labelFile(long count)
{
    const std::string path = benchFolder() + "/orvane_window_labels_" + std::to_string(getpid()) + "_" +
                             std::to_string(count) + ".txt";
    FILE *file = fopen(path.c_str(), "w");
    if (file == nullptr) return "";
    const double seconds = static_cast<double>(g_bench.points) / kRate;
    fprintf(file, "# file: bench\n");
    for (long i = 0; i < count; i++)
        fprintf(file, "%f label%ld data%ld\n", seconds * static_cast<double>(i) / static_cast<double>(count),
                i, i % 97);
    return fclose(file) == 0 ? path : "";
}

// Runs the window's loop until a label file read beside it has brought
// its labels and they are drawn.
void waitForLabels(OvWindowRec *window)
{
    while (ovIsLabelReadPending(window->wave)) {
        nativeTestPumpUntilIdle();
        std::this_thread::yield();
    }
    nativeTestPumpUntilIdle();
}

// A new window of the bench file with the labels of label_path, read
// whole and drawn (with wait_labels 0: its waveform drawn, a big label
// file's labels maybe still on their way); nullptr when the open failed.
OvWindowRec *openWithLabels(const std::string &label_path, bool wait_labels = true)
{
    const std::vector<OvWindowRec *> before = ovLiveWindows();
    ovCreateWindow(g_bench.path.c_str(), label_path.empty() ? nullptr : label_path.c_str(), 0, &ovConfig,
                   -1.0, -1.0);
    OvWindowRec *window = nullptr;
    for (OvWindowRec *shown : ovLiveWindows())
        if (std::find(before.begin(), before.end(), shown) == before.end()) window = shown;
    if (window == nullptr || !runUntilOpened(g_bench.top, window)) return nullptr;
    if (wait_labels) waitForLabels(window);
    return window;
}

void closeWindow(OvWindowRec *window)
{
    ovCloseWindowAlways(window, 0);
    nativeTestPumpUntilIdle();
}

// The open with labels, to the whole waveform and its labels drawn; with
// info_area, also to the information area's label lists filled.
void openLabels(benchmark::State &state, bool info_area)
{
    const long count = state.range(0);
    const std::string labels = g_bench.started ? labelFile(count) : "";
    if (labels.empty()) {
        state.SkipWithError("no editor or no label file");
        return;
    }
    double seconds = 0.0;
    const OvLabelDrawCounts before = ovGetLabelDrawCounts();
    const int shown = ovConfig.display_info_area;
    ovConfig.display_info_area = info_area ? 1 : 0;
    double waveform_seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        OvWindowRec *window = openWithLabels(labels, false);
        if (window == nullptr) {
            state.SkipWithError("the open failed");
            break;
        }
        waveform_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A big label file is still being read beside the window: its
        // labels come and are drawn after the waveform.
        waitForLabels(window);
        if (ovGetNumLabel(window->wave) != count) {
            state.SkipWithError("the labels did not arrive");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        closeWindow(window);
        state.ResumeTiming();
    }
    ovConfig.display_info_area = shown;
    unlink(labels.c_str());
    const OvLabelDrawCounts after = ovGetLabelDrawCounts();
    if (state.iterations() > 0) {
        const double opens = static_cast<double>(state.iterations());
        state.counters["drawn_per_open"] =
            static_cast<double>(after.labels_drawn - before.labels_drawn) / opens;
        state.counters["measured_per_open"] =
            static_cast<double>(after.texts_measured - before.texts_measured) / opens;
    }
    if (state.iterations() > 0)
        state.counters["waveform_ms"] = 1000.0 * waveform_seconds / static_cast<double>(state.iterations());
    if (g_bench.plain_window_seconds > 0.0 && state.iterations() > 0) {
        state.counters["vs_plain"] =
            seconds / static_cast<double>(state.iterations()) / g_bench.plain_window_seconds;
        state.counters["waveform_vs_plain"] =
            waveform_seconds / static_cast<double>(state.iterations()) / g_bench.plain_window_seconds;
    }
}
void BM_WindowOpenLabels(benchmark::State &state) { openLabels(state, false); }
BENCHMARK(BM_WindowOpenLabels)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The same open with the information area (the editor started with -info):
// its label lists hold every label.
void BM_WindowOpenLabelsInfo(benchmark::State &state) { openLabels(state, true); }
BENCHMARK(BM_WindowOpenLabelsInfo)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// A refill of the information area's label lists after one label in the
// middle changed its text, as an edit of that label brings.
void BM_InfoAreaRefillLabels(benchmark::State &state)
{
    const long count = state.range(0);
    const std::string labels = g_bench.started ? labelFile(count) : "";
    const int shown = ovConfig.display_info_area;
    ovConfig.display_info_area = 1;
    OvWindowRec *window = labels.empty() ? nullptr : openWithLabels(labels);
    ovConfig.display_info_area = shown;
    if (window == nullptr || window->info_area == nullptr) {
        state.SkipWithError("the open failed");
        if (window != nullptr) closeWindow(window);
        if (!labels.empty()) unlink(labels.c_str());
        return;
    }
    const int middle = static_cast<int>(count / 2);
    long edits = 0;
    for (auto _ : state) {
        const OvLabelRec &label = window->wave->labels->label[middle];
        const std::string text = "edit" + std::to_string(edits++);
        ovChangeChannelLabel(window->wave, middle, label.channel, label.data, text.c_str(), label.time,
                             label.end_time);
        ovUpdateLabelList(window->info_area);
    }
    closeWindow(window);
    unlink(labels.c_str());
}
BENCHMARK(BM_InfoAreaRefillLabels)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Zooms of a window showing the labels: to a minute in the middle of the
// file and back to the whole file, each to a stable screen; draw_ms is one
// refresh of the canvas at the minute.
void BM_WindowZoomLabels(benchmark::State &state)
{
    const long count = state.range(0);
    const std::string labels = g_bench.started ? labelFile(count) : "";
    OvWindowRec *window = labels.empty() ? nullptr : openWithLabels(labels);
    if (window == nullptr) {
        state.SkipWithError("the open failed");
        if (!labels.empty()) unlink(labels.c_str());
        return;
    }
    const int64_t minute = static_cast<int64_t>(60 * kRate);
    const int64_t total = window->wave->total_length;
    double draw_seconds = 0.0;
    int64_t draws = 0;
    for (auto _ : state) {
        ovZoomRegion(window, (total - minute) / 2, minute);
        if (!runUntilOpened(g_bench.top, window)) break;
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        ovRefreshWindowEx(window, 1, 1);
        draw_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        draws++;
        state.ResumeTiming();
        ovZoomRegion(window, 0, total);
        if (!runUntilOpened(g_bench.top, window)) break;
    }
    if (draws > 0) state.counters["draw_ms"] = draw_seconds * 1000.0 / static_cast<double>(draws);
    closeWindow(window);
    unlink(labels.c_str());
}
BENCHMARK(BM_WindowZoomLabels)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The process's CPU time (every thread) so far, in seconds.
double processCpuSeconds(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What a user's zooms cost among the labels: from the whole file, 15 zooms
// in (Alt+I) and 15 out (Alt+O) through the menu's callbacks, each to a
// stable screen. cpu_ms_per_zoom is the CPU time of the whole process
// (every thread) per zoom, cpu_ms_max the dearest zoom.
void BM_WindowZoomKeysLabels(benchmark::State &state)
{
    const long count = state.range(0);
    const std::string labels = g_bench.started && count > 0 ? labelFile(count) : "";
    OvWindowRec *window =
        g_bench.started && (count == 0 || !labels.empty()) ? openWithLabels(labels) : nullptr;
    if (window == nullptr) {
        state.SkipWithError("the open failed");
        if (!labels.empty()) unlink(labels.c_str());
        return;
    }
    constexpr int kZoomsEachWay = 15;
    double cpu_seconds = 0.0;
    double cpu_max = 0.0;
    int64_t zooms = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2 * kZoomsEachWay; i++) {
            const double before = processCpuSeconds();
            if (i < kZoomsEachWay)
                ovZoomInCB(nullptr, window);
            else
                ovZoomOutCB(nullptr, window);
            if (!runUntilOpened(g_bench.top, window)) break;
            nativeTestPumpUntilIdle();
            const double spent = processCpuSeconds() - before;
            cpu_seconds += spent;
            cpu_max = std::max(cpu_max, spent);
            zooms++;
        }
    }
    if (zooms > 0) {
        state.counters["cpu_ms_per_zoom"] = cpu_seconds * 1000.0 / static_cast<double>(zooms);
        state.counters["cpu_ms_max"] = cpu_max * 1000.0;
    }
    closeWindow(window);
    if (!labels.empty()) unlink(labels.c_str());
}
BENCHMARK(BM_WindowZoomKeysLabels)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setenv("AX_PLUGIN_PATH", "/nonexistent/ax_bench_plugins", 1);
    axSetPluginSearchPath(nullptr);
    const std::string dir = benchFolder();
    g_bench.path = dir + "/orvane_window_" + std::to_string(getpid()) + ".wav";
    const std::string first = dir + "/orvane_window_first_" + std::to_string(getpid()) + ".wav";
    g_bench.points = benchPoints(dir);
    const bool written = writeBenchWav(g_bench.path, g_bench.points, kRate, fillWindowChunk, 4242) &&
                         writeBenchWav(first, 4800, kRate, fillWindowChunk, 1) && makePrivateHome();
    g_bench.started = written && startEditor(first);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unlink(g_bench.path.c_str());
    unlink(first.c_str());
    std::error_code ignored;
    if (!g_bench.home.empty()) std::filesystem::remove_all(g_bench.home, ignored);
    return 0;
}
