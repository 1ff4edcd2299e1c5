/*
 * Times the conversion of 65536 doubles, all 0.25, to 16-bit integers; both buffers are made
 * before the loop, so the loop itself allocates nothing.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/sample_format.h"

namespace {

void BM_NormalizedDoubleToSamplesClip16(benchmark::State &state)
{
    std::vector<double> in(static_cast<size_t>(state.range(0)), 0.25);
    std::vector<int16_t> out(in.size());
    for (auto _ : state) {
        axNormalizedDoubleToSamplesClip(in.data(), static_cast<int>(in.size()), out.data(), 16, 1.0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NormalizedDoubleToSamplesClip16)->Arg(1 << 16);

} // namespace
