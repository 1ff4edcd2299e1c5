// dvsqsum, dvmax, dvdecibel and dvabs of a complex vector against plain
// loops of the same semantics in the same run. The in-place operations
// restore their input every iteration (dvabs also gives the vector its
// imaginary part back); the plain loops do the same copies and the same
// allocation, so each pair differs only in the operation.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vector/math.h"
#include "vector/reduce.h"
#include "vector/transcendental.h"
#include "vector/vector.h"

namespace {

// One vector of doubles takes 8 KiB, 512 KiB or 32 MiB.
constexpr int64_t kSizes[] = {1 << 10, 1 << 16, 1 << 22};

void sizes(benchmark::internal::Benchmark *b)
{
    for (int64_t n : kSizes) b->Arg(n);
}

// Both benchmarks of a pair pass the same n and offset here, and build their input before the
// timed loop.
std::vector<double> sourceValues(int n, double offset)
{
    std::vector<double> v(n);
    for (int i = 0; i < n; i++) v[i] = offset + static_cast<double>((i * 7919) % 1000) / 1000.0;
    return v;
}

void finish(benchmark::State &state, int n)
{
    // Counts elements, not bytes, so the two rates of a pair compare directly as elements per
    // second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void SquareSum(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    auto src = sourceValues(n, -0.5);
    DVector *x = xdvfromarray(src.data(), n);
    for (auto _ : state) benchmark::DoNotOptimize(dvsqsum(x));
    finish(state, n);
    xdvfree(x);
}

void PlainSquareSum(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    auto a = sourceValues(n, -0.5);
    for (auto _ : state) {
        // The sum starts afresh each iteration and has no other use than DoNotOptimize, without
        // which the whole loop could be removed.
        double sum = 0;
        for (int i = 0; i < n; i++) sum += a[i] * a[i];
        benchmark::DoNotOptimize(sum);
    }
    finish(state, n);
}

void Maximum(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    auto src = sourceValues(n, -0.5);
    DVector *x = xdvfromarray(src.data(), n);
    int index;
    for (auto _ : state) benchmark::DoNotOptimize(dvmax(x, &index));
    finish(state, n);
    xdvfree(x);
}

void PlainMaximum(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    auto a = sourceValues(n, -0.5);
    for (auto _ : state) {
        // Starting from the first element needs n of at least 1, which all of kSizes give. The
        // strict comparison keeps the first of equal maxima: for 3, 7, 7 the index is 1.
        double best = a[0];
        int index = 0;
        for (int i = 1; i < n; i++)
            if (a[i] > best) best = a[i], index = i;
        benchmark::DoNotOptimize(best);
        // The index needs its own use, or the compiler could leave out tracking it and the loop
        // would do less work than a search for both.
        benchmark::DoNotOptimize(index);
    }
    finish(state, n);
}

void Decibel(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    auto src = sourceValues(n, 0.5);
    DVector *x = xdvalloc(n);
    for (auto _ : state) {
        memcpy(x->data, src.data(), sizeof(double) * n);
        dvdecibel(x);
        benchmark::DoNotOptimize(x->data);
        benchmark::ClobberMemory();
    }
    finish(state, n);
    xdvfree(x);
}

void PlainDecibel(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    auto src = sourceValues(n, 0.5);
    std::vector<double> a(n);
    for (auto _ : state) {
        // The loops below overwrite a, so without this copy the second iteration would take
        // decibels of the first one's decibels.
        memcpy(a.data(), src.data(), sizeof(double) * n);
        // Squaring first makes 10 * log10 of the power equal 20 * log10 of the magnitude, and
        // drops the sign: 0.5 becomes 0.25, about -6.02 dB.
        for (int i = 0; i < n; i++) a[i] = a[i] * a[i];
        // A square of zero is replaced by 1e-10 and gives -100 dB instead of minus infinity. This
        // is no floor for small values: 1e-6 squares to 1e-12 and gives -120 dB.
        for (int i = 0; i < n; i++) a[i] = 10 * std::log10(a[i] <= 0 ? 1e-10 : a[i]);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    finish(state, n);
}

void ComplexAbs(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    auto re = sourceValues(n, -0.5), im = sourceValues(n, 0.25);
    DVector *x = xdvalloc(n);
    for (auto _ : state) {
        // Has to come before the copy into x->imag, which needs the imaginary part in place.
        dvialloc(x);
        memcpy(x->data, re.data(), sizeof(double) * n);
        memcpy(x->imag, im.data(), sizeof(double) * n);
        dvabs(x);
        benchmark::DoNotOptimize(x->data);
        benchmark::ClobberMemory();
    }
    finish(state, n);
    xdvfree(x);
}

void PlainComplexAbs(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    auto re = sourceValues(n, -0.5), im = sourceValues(n, 0.25);
    std::vector<double> a(n);
    for (auto _ : state) {
        // Allocated and freed inside the timed loop to match the dvialloc of each ComplexAbs
        // iteration; moving it out would time less work here.
        auto *b = static_cast<double *>(malloc(sizeof(double) * n));
        memcpy(a.data(), re.data(), sizeof(double) * n);
        memcpy(b, im.data(), sizeof(double) * n);
        // The magnitude overwrites the real part, so 0.3 and 0.4 leave 0.5. The squares are taken
        // directly, without the scaling of std::hypot, so huge components would overflow.
        for (int i = 0; i < n; i++) a[i] = std::sqrt(a[i] * a[i] + b[i] * b[i]);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
        free(b);
    }
    finish(state, n);
}

BENCHMARK(SquareSum)->Apply(sizes);
BENCHMARK(PlainSquareSum)->Apply(sizes);
BENCHMARK(Maximum)->Apply(sizes);
BENCHMARK(PlainMaximum)->Apply(sizes);
BENCHMARK(Decibel)->Apply(sizes);
BENCHMARK(PlainDecibel)->Apply(sizes);
BENCHMARK(ComplexAbs)->Apply(sizes);
BENCHMARK(PlainComplexAbs)->Apply(sizes);

} // namespace
