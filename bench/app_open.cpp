// Opening a long sound file to its first whole view: the open, the one
// pass that thins, finds the amplitude range and writes the peak file,
// next to a plain read of the same file through the same plug-in and next
// to the read(2) loop of cat (the floor: the kernel's page-cache copy), next
// to cat's loop with one extreme scan over each block it reads (the floor of
// any open that looks at every sample) and with the open's own scan of each
// peak block, next to the same scan of the file mapped instead of read; and
// the thinned read of a 1600-pixel view at lengths from 800 points to an
// hour; and the whole process of orvane-view's first view next to cat's.
//
// The file is a stereo 48 kHz 16-bit WAV (see app_bench_file.h).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/wave/chunk_scan.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/plugin/plugin.h"
#include "bench/app_bench_file.h"

extern char **environ;

namespace {

constexpr double kRate = 48000.0;
constexpr int kChannels = kBenchChannels;
constexpr int64_t kShortPoints = kBenchShortPoints;
constexpr int64_t kHourPoints = kBenchHourPoints;
constexpr int kReadPoints = 8192;

struct BenchFile {
    std::string path;
    int64_t points = 0;
};

// A tone with noise, so that every block has its own extremes.
void fillOpenChunk(int16_t *chunk, int64_t start, int64_t n, uint32_t *noise)
{
    for (int64_t i = 0; i < n * kChannels; i++) {
        *noise = *noise * 1664525u + 1013904223u;
        const int step = static_cast<int>((start * kChannels + i) % 200);
        chunk[i] = static_cast<int16_t>(step * 100 - 10000 + static_cast<int>(*noise >> 22));
    }
}

int64_t minorFaults()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

const BenchFile &benchFile()
{
    static BenchFile *file = nullptr;
    if (file != nullptr) return *file;
    file = new BenchFile;
    const std::string dir = benchFolder();
    file->points = benchPoints(dir);
    file->path = dir + "/orvane_bench_" + std::to_string(getpid()) + ".wav";
    if (!writeBenchWav(file->path, file->points, kRate, fillOpenChunk, 12345)) file->points = 0;
    return *file;
}

void removeBenchFile()
{
    if (!benchFile().path.empty()) unlink(benchFile().path.c_str());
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

// Seconds of one plain read, for the ratio that the open reports.
double g_plain_read_seconds = 0.0;

int64_t plainRead(const char *path)
{
    AxWaveInfo info;
    axInitWaveInfo(&info);
    int error = 0;
    AxPlugin *plugin =
        axOpenFilePlugin(nullptr, path, "r", AX_DEVICE_TYPE_FILE, &info, nullptr, nullptr, nullptr, &error);
    if (plugin == nullptr) return -1;
    std::vector<int16_t> block(static_cast<size_t>(kReadPoints) * kChannels);
    int64_t values = 0;
    for (int n; (n = axReadPlugin(plugin, block.data(), static_cast<int>(block.size()))) > 0;) values += n;
    axCloseFilePlugin(plugin);
    return values / kChannels;
}

// Seconds of one read of the bench file by `read`, over the run's
// iterations; 0 when there is no bench file.
double secondsPerRead(benchmark::State &state, int64_t (*read)(const char *path))
{
    const BenchFile &file = benchFile();
    if (file.points == 0) {
        state.SkipWithError("no bench file");
        return 0.0;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(read(file.path.c_str()));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * file.points);
    return seconds / static_cast<double>(state.iterations());
}

void BM_PlainRead(benchmark::State &state)
{
    g_plain_read_seconds = secondsPerRead(state, plainRead);
    const BenchFile &file = benchFile();
    if (file.points == 0) return;
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(file.points) * kChannels *
                                                         static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seconds of one read as cat does it, for the ratio that the open reports.
double g_cat_read_seconds = 0.0;

// cat's loop: reads of `values` samples into one buffer until the end of
// the file, each block handed to look (the bytes it holds), whose results
// are summed so that the looking is not optimised away.
template <typename Look> int64_t catReadLooking(const char *path, size_t values, Look look)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::vector<int16_t> buffer(values);
    int64_t sum = 0;
    int64_t bytes = 0;
    for (ssize_t n; (n = read(fd, buffer.data(), buffer.size() * sizeof(int16_t))) > 0;) {
        sum += look(buffer.data(), static_cast<int64_t>(n));
        bytes += n;
    }
    close(fd);
    return bytes + (sum & 1);
}

// cat's own loop: 128 KiB reads, nothing looked at.
int64_t catRead(const char *path)
{
    return catReadLooking(path, 64 * 1024, [](const int16_t *, int64_t) { return int64_t{0}; });
}

void BM_CatRead(benchmark::State &state) { g_cat_read_seconds = secondsPerRead(state, catRead); }
BENCHMARK(BM_CatRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// A read of the file timed against cat's.
void timeAgainstCat(benchmark::State &state, int64_t (*read)(const char *path))
{
    const double seconds = secondsPerRead(state, read);
    if (seconds > 0.0 && g_cat_read_seconds > 0.0) state.counters["vs_cat"] = seconds / g_cat_read_seconds;
}

// cat's loop, each block scanned whole for the extremes of each channel as
// it arrives: what reading and looking at every sample costs at least.
int64_t catReadAndScan(const char *path)
{
    ov_thin::ValueExtremes<int16_t> extremes[kChannels] = {};
    return catReadLooking(path, 64 * 1024, [&](const int16_t *samples, int64_t bytes) {
        const int64_t points = bytes / static_cast<int64_t>(sizeof(int16_t) * kChannels);
        if (points > 0) ov_thin::scanChunk(samples, points, kChannels, extremes);
        return int64_t{extremes[0].high - extremes[kChannels - 1].low};
    });
}

void BM_CatReadAndScan(benchmark::State &state) { timeAgainstCat(state, catReadAndScan); }
BENCHMARK(BM_CatReadAndScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// cat's loop, each block scanned as the open's pass scans it: the extremes
// of each peak block (512 points) and their order, without the records, the
// display blocks or the peak file made of them.
int64_t catReadAndBlockScan(const char *path)
{
    constexpr int64_t kPeakBlockPoints = 512;
    constexpr size_t kValues = 128 * 1024;
    std::vector<ov_thin::ValueExtremes<int16_t>> extremes(kValues / kPeakBlockPoints);
    const ov_thin::BlockScan<int16_t> scan = ov_thin::blockScanFor<int16_t>(kChannels, kPeakBlockPoints);
    return catReadLooking(path, kValues, [&](const int16_t *samples, int64_t bytes) {
        const int64_t blocks = bytes / static_cast<int64_t>(sizeof(int16_t) * kChannels * kPeakBlockPoints);
        if (blocks > 0) scan(samples, blocks, kPeakBlockPoints, kChannels, extremes.data());
        return int64_t{extremes[0].high - extremes[0].low + extremes[0].low_pos};
    });
}

void BM_CatReadAndBlockScan(benchmark::State &state) { timeAgainstCat(state, catReadAndBlockScan); }
BENCHMARK(BM_CatReadAndBlockScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file looked at in place through windows mapped onto it (8 MiB each,
// their pages mapped at once), each scanned for its extremes: no copy, but
// the kernel maps each folio the page cache holds the file in. On a virtual
// machine that makes this a fraction of cat where the file sits in large
// folios (written in large blocks) and a multiple of it where it sits in
// small ones (written or read ahead in small blocks), so the open reads.
int64_t mappedScan(const char *path)
{
    constexpr int64_t kWindowBytes = 8 * 1024 * 1024;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    ov_thin::ValueExtremes<int16_t> extremes[kChannels] = {};
    const int64_t point_bytes = static_cast<int64_t>(sizeof(int16_t)) * kChannels;
    for (int64_t offset = 0; offset < info.st_size; offset += kWindowBytes) {
        const auto bytes = static_cast<size_t>(std::min<int64_t>(kWindowBytes, info.st_size - offset));
        void *window = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, offset);
        if (window == MAP_FAILED) break;
        const int64_t points = static_cast<int64_t>(bytes) / point_bytes;
        if (points > 0) ov_thin::scanChunk(static_cast<const int16_t *>(window), points, kChannels, extremes);
        munmap(window, bytes);
    }
    close(fd);
    return info.st_size + ((extremes[0].high - extremes[kChannels - 1].low) & 1);
}

void BM_MappedScan(benchmark::State &state) { timeAgainstCat(state, mappedScan); }
BENCHMARK(BM_MappedScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The open of a document to its first whole view, peak file included.
void BM_OpenToFirstView(benchmark::State &state)
{
    const BenchFile &file = benchFile();
    OvWaveStateRec *engine = engineState();
    if (file.points == 0) {
        state.SkipWithError("no bench file");
        return;
    }
    double seconds = 0.0;
    int64_t faults = 0;
    for (auto _ : state) {
        const int64_t faults_before = minorFaults();
        const auto start = std::chrono::steady_clock::now();
        int error = 0;
        OvWaveRec *wave = ovGetOrigWave(engine, file.path.c_str(), "", 16, 2, 1, kRate, 0, 0, &error);
        if (wave == nullptr || ovReadWholeThinWave(wave) <= 0 || ovHasPeakFile(wave) != 1) {
            state.SkipWithError("the open failed");
            ovFreeWave(wave, 1);
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        faults += minorFaults() - faults_before;
        state.PauseTiming();
        ovFreeWave(wave, 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * file.points);
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(file.points) * kChannels *
                                                         static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
    // Each fault of a page the open touches first costs microseconds on a
    // virtual machine.
    state.counters["faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    const double open_seconds = seconds / static_cast<double>(state.iterations());
    if (g_plain_read_seconds > 0.0) state.counters["vs_plain_read"] = open_seconds / g_plain_read_seconds;
    if (g_cat_read_seconds > 0.0) state.counters["vs_cat"] = open_seconds / g_cat_read_seconds;
}
BENCHMARK(BM_OpenToFirstView)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seconds of one run of a program to its end, its output thrown away; a
// negative value when it could not run or failed.
double secondsOfProcess(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    // The plug-in path this program set for itself is not the programs'.
    std::vector<char *> env;
    for (char **entry = environ; *entry != nullptr; entry++) {
        if (strncmp(*entry, "AX_PLUGIN_PATH=", 15) != 0) env.push_back(*entry);
    }
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

// The viewer built beside this program, or "".
std::string viewerPath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    std::string path(self);
    path.erase(path.rfind('/') + 1);
    path += "orvane-view";
    return access(path.c_str(), X_OK) == 0 ? path : "";
}

// The whole process of the headless first view (orvane-view -w 1600: start,
// open, the pass, the report, the end) next to cat's process over the same
// file, run in turn so that both meet the same load; the ratio of the
// medians.
void BM_ViewProcessNextToCat(benchmark::State &state)
{
    const BenchFile &file = benchFile();
    const std::string viewer = viewerPath();
    if (file.points == 0 || viewer.empty()) {
        state.SkipWithError(file.points == 0 ? "no bench file" : "no orvane-view beside the benchmark");
        return;
    }
    const std::vector<std::string> view = {viewer, "-w", "1600", file.path};
    const std::vector<std::string> cat = {"cat", file.path};
    // The viewer describes its plug-ins once per build; the file goes into
    // the page cache.
    secondsOfProcess(view);
    secondsOfProcess(cat);
    std::vector<double> view_seconds, cat_seconds;
    for (auto _ : state) {
        const double v = secondsOfProcess(view);
        state.PauseTiming();
        const double c = secondsOfProcess(cat);
        state.ResumeTiming();
        if (v < 0.0 || c < 0.0) {
            state.SkipWithError(v < 0.0 ? "orvane-view failed" : "cat failed");
            return;
        }
        view_seconds.push_back(v);
        cat_seconds.push_back(c);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double view_median = median(view_seconds), cat_median = median(cat_seconds);
    state.counters["view_ms"] = view_median * 1000.0;
    state.counters["cat_ms"] = cat_median * 1000.0;
    if (cat_median > 0.0) state.counters["vs_cat"] = view_median / cat_median;
}
BENCHMARK(BM_ViewProcessNextToCat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// A document read whole once, made by the first view benchmark; the view's
// range reads come after.
OvWaveRec *g_viewed_wave = nullptr;

OvWaveRec *viewedWave()
{
    if (g_viewed_wave != nullptr) return g_viewed_wave;
    int error = 0;
    OvWaveRec *wave =
        ovGetOrigWave(engineState(), benchFile().path.c_str(), "", 16, 2, 1, kRate, 0, 0, &error);
    if (wave != nullptr && ovReadWholeThinWave(wave) <= 0) {
        ovFreeWave(wave, 1);
        wave = nullptr;
    }
    g_viewed_wave = wave;
    return wave;
}

// The range of a 1600-pixel view of the given length, in the middle of the
// document, as the window reads it.
void BM_ReadThinWaveView(benchmark::State &state)
{
    OvWaveRec *wave = viewedWave();
    const int64_t length = state.range(0);
    if (wave == nullptr || length > wave->total_length) {
        state.SkipWithError(wave == nullptr ? "the open failed" : "longer than the bench file");
        return;
    }
    const int64_t offset = (wave->total_length - length) / 2;
    for (auto _ : state) benchmark::DoNotOptimize(ovReadThinWaveRange(wave, 0, offset, length));
    state.counters["thin"] = static_cast<double>(wave->thin_length);
    state.counters["points"] = static_cast<double>(wave->length);
}
BENCHMARK(BM_ReadThinWaveView)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(800)
    ->Arg(8000)
    ->Arg(80000)
    ->Arg(800000)
    ->Arg(8000000)
    ->Arg(kShortPoints)
    ->Arg(kHourPoints / 2)
    ->Arg(kHourPoints);

// Removes the generated file when the program ends.
struct BenchFileCleanup {
    ~BenchFileCleanup() { removeBenchFile(); }
};

} // namespace

int main(int argc, char **argv)
{
    BenchFileCleanup cleanup;
    setenv("AX_PLUGIN_PATH", "/nonexistent/ax_bench_plugins", 1);
    axSetPluginSearchPath(nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_viewed_wave != nullptr) ovFreeWave(g_viewed_wave, 1);
    axCleanupPlugins();
    return 0;
}
