// Reading label files: a Seconds file of 10 thousand to a million labels
// (time, string and data on each line), the same in lines that end in CR
// alone, and one label whose data is a single 30 MB line. The files are
// written before the timing; the time is the whole read into a wave's
// label store.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/wave/engine_state.h"
#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "bench/app_bench_file.h"

namespace {

std::string labelBenchPath(const char *name)
{
    return benchFolder() + "/orvane_labels_" + std::to_string(getpid()) + "_" + name + ".txt";
}

bool writeLabelFile(const std::string &path, long count, const char *line_end = "\n")
{
    FILE *file = fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    fprintf(file, "# file: bench%s", line_end);
    for (long i = 0; i < count; i++) fprintf(file, "%f label%ld data%ld%s", i * 0.01, i, i % 97, line_end);
    return fclose(file) == 0;
}

bool writeLongLineFile(const std::string &path, size_t bytes)
{
    FILE *file = fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    fprintf(file, "1.000000 long ");
    const std::string block(1 << 16, 'x');
    for (size_t written = 0; written < bytes; written += block.size()) fputs(block.c_str(), file);
    fprintf(file, "\n");
    return fclose(file) == 0;
}

void readLabels(benchmark::State &state, const std::string &path, int expected)
{
    OvWaveStateRec engine;
    ovInitWaveStateRec(&engine);
    ovInitLabelFiles();
    for (auto _ : state) {
        OvWaveRec *wave =
            ovInitWave(&engine, nullptr, path.c_str(), "input_wav", "Microsoft PCM", 16, 2, 1, 48000.0, 1, 0);
        OvLabelFileStatus status;
        const int read = ovReadLabelEx(wave, path.c_str(), OV_LABEL_FORMAT_SEC, 0, &status);
        const int labels = ovGetNumLabel(wave);
        ovFreeWave(wave, 1);
        if (read != 1 || labels != expected) {
            state.SkipWithError("the labels were not read");
            break;
        }
    }
}

void BM_ReadLabelFile(benchmark::State &state)
{
    const long count = state.range(0);
    const std::string path = labelBenchPath(std::to_string(count).c_str());
    if (!writeLabelFile(path, count)) {
        state.SkipWithError("no label file");
        return;
    }
    readLabels(state, path, static_cast<int>(count));
    state.SetItemsProcessed(state.iterations() * count);
    unlink(path.c_str());
}
BENCHMARK(BM_ReadLabelFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000);

// The same labels in lines that end in a carriage return alone, which
// the reader finds without a line feed in the whole block.
void BM_ReadLabelFileOfCrLines(benchmark::State &state)
{
    const long count = state.range(0);
    const std::string path = labelBenchPath("cr");
    if (!writeLabelFile(path, count, "\r")) {
        state.SkipWithError("no label file");
        return;
    }
    readLabels(state, path, static_cast<int>(count));
    state.SetItemsProcessed(state.iterations() * count);
    unlink(path.c_str());
}
BENCHMARK(BM_ReadLabelFileOfCrLines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Arg(100000);

void BM_ReadLabelFileOfOneLongLine(benchmark::State &state)
{
    const std::string path = labelBenchPath("line");
    const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
    if (!writeLongLineFile(path, bytes)) {
        state.SkipWithError("no label file");
        return;
    }
    readLabels(state, path, 1);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    unlink(path.c_str());
}
BENCHMARK(BM_ReadLabelFileOfOneLongLine)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Arg(30);

} // namespace
