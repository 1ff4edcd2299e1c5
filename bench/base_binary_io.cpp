/*
 * Times writing and reading normalized samples through a temporary file, which tmpfile removes
 * once it is closed. The write case fills the file again in each iteration; the read case fills it
 * once before the timing and then reads the same data over and over.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/binary_io.h"

namespace {

// Element-by-element writers and readers of 16-bit samples with a byte
// swap, the slowest common path of raw sample files.
void BM_WriteSamplesSwapped16(benchmark::State &state)
{
    std::vector<double> samples(static_cast<size_t>(state.range(0)), 0.25);
    FILE *fp = tmpfile();
    for (auto _ : state) {
        rewind(fp);
        benchmark::DoNotOptimize(
            axFWriteSamplesNormalized(samples.data(), static_cast<int>(samples.size()), 16, 1, fp, 1.0));
    }
    fclose(fp);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteSamplesSwapped16)->Arg(1 << 16);

void BM_ReadSamplesSwapped16(benchmark::State &state)
{
    std::vector<int16_t> raw(static_cast<size_t>(state.range(0)), 0x1234);
    std::vector<double> samples(raw.size());
    FILE *fp = tmpfile();
    axFWriteSHORT(raw.data(), static_cast<int>(raw.size()), fp);
    for (auto _ : state) {
        // Without this the file position stays at the end of the data, and the loop would time
        // reads that find nothing.
        rewind(fp);
        benchmark::DoNotOptimize(
            axFReadSamplesNormalized(samples.data(), static_cast<int>(samples.size()), 16, 1, fp, 1.0));
    }
    fclose(fp);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadSamplesSwapped16)->Arg(1 << 16);

} // namespace
