// dvoper "+" and "*" and dvscoper "*" against plain loops of the same
// semantics, with the copy bandwidth of the machine measured in the same
// run. Each benchmark reports bytes moved per second (read x, read y, write
// x); compare its GB/s with Copy's at the same size.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "vector/operator.h"
#include "vector/vector.h"

namespace {

// At 8 bytes a double, one vector takes 8 KiB, 512 KiB or 256 MiB; the runs with two vectors hold
// 512 MiB at the largest size.
constexpr int64_t kSizes[] = {1 << 10, 1 << 16, 1 << 25};

void sizes(benchmark::internal::Benchmark *b)
{
    for (int64_t n : kSizes) b->Arg(n);
}

void reportBytes(benchmark::State &state, int64_t bytes_per_iteration)
{
    state.SetBytesProcessed(state.iterations() * bytes_per_iteration);
}

void Copy(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<double> src(n, 1.0), dst(n, 0.0);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), sizeof(double) * n);
        benchmark::DoNotOptimize(dst.data());
        // Makes the compiler treat the written memory as read, so it cannot drop a copy that the
        // next iteration would overwrite with the same values.
        benchmark::ClobberMemory();
    }
    // One read and one write per element: 16,384 bytes an iteration for n = 1024.
    reportBytes(state, 2 * sizeof(double) * static_cast<int64_t>(n));
}

void VectorOperator(benchmark::State &state, const char *op)
{
    int n = static_cast<int>(state.range(0));
    DVector *x = xdvinit(1, 0, n), *y = xdvinit(1, 0, n);
    for (auto _ : state) {
        dvoper(x, op, y);
        benchmark::DoNotOptimize(x->data);
        benchmark::ClobberMemory();
    }
    // Two reads and one write per element: 24,576 bytes an iteration for n = 1024.
    reportBytes(state, 3 * sizeof(double) * static_cast<int64_t>(n));
    xdvfree(x);
    xdvfree(y);
}

void PlainVectorLoop(benchmark::State &state, bool multiply)
{
    int n = static_cast<int>(state.range(0));
    // x carries over from one iteration to the next: adding raises each element by 1 every time,
    // while multiplying leaves it at 1, so the values stay ordinary finite numbers.
    std::vector<double> x(n, 1.0), y(n, 1.0);
    for (auto _ : state) {
        double *a = x.data();
        const double *c = y.data();
        // The operation is chosen once per iteration, outside the element loops, so neither loop
        // carries a branch per element.
        if (multiply)
            for (int i = 0; i < n; i++) a[i] = a[i] * c[i];
        else
            for (int i = 0; i < n; i++) a[i] = a[i] + c[i];
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    reportBytes(state, 3 * sizeof(double) * static_cast<int64_t>(n));
}

void ScalarTimes(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    DVector *x = xdvinit(1, 0, n);
    for (auto _ : state) {
        dvscoper(x, "*", 1.0);
        benchmark::DoNotOptimize(x->data);
        benchmark::ClobberMemory();
    }
    reportBytes(state, 2 * sizeof(double) * static_cast<int64_t>(n));
    xdvfree(x);
}

void PlainScalarTimes(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<double> x(n, 1.0);
    // The volatile read hides the value 1.0 from the compiler, which could otherwise drop the
    // multiplication. It is read once per iteration into v, so the element loop itself has no
    // volatile access.
    volatile double factor = 1.0;
    for (auto _ : state) {
        double v = factor, *a = x.data();
        for (int i = 0; i < n; i++) a[i] = a[i] * v;
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    reportBytes(state, 2 * sizeof(double) * static_cast<int64_t>(n));
}

BENCHMARK(Copy)->Apply(sizes);
// The word after the function names the run and the last argument is passed on to it. Each dvoper
// run is followed by its plain loop, so the two stand together in the output.
BENCHMARK_CAPTURE(VectorOperator, plus, "+")->Apply(sizes);
BENCHMARK_CAPTURE(PlainVectorLoop, plus, false)->Apply(sizes);
BENCHMARK_CAPTURE(VectorOperator, times, "*")->Apply(sizes);
BENCHMARK_CAPTURE(PlainVectorLoop, times, true)->Apply(sizes);
BENCHMARK(ScalarTimes)->Apply(sizes);
BENCHMARK(PlainScalarTimes)->Apply(sizes);

} // namespace
