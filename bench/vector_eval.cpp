// dvevalf on (a + b) * c against the plain loop of the same expression: the
// evaluator's parsing and its one copy and one clone per call are paid
// once per call, so the gap closes as the vectors grow.

#include <benchmark/benchmark.h>

#include <vector>

#include "vector/eval.h"
#include "vector/vector.h"

namespace {

void evalSizes(benchmark::internal::Benchmark *b)
{
    for (int64_t n : {16, 1 << 10, 1 << 16}) b->Arg(n);
}

void EvalExpression(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    DVector *a = xdvinit(1, 0, n), *b = xdvinit(2, 0, n), *c = xdvinit(3, 0, n), *x = xdvalloc(n);
    for (auto _ : state) {
        dvevalf(x, "(%v + %v) * %v", a, b, c);
        benchmark::DoNotOptimize(x->data);
    }
    state.SetItemsProcessed(state.iterations() * n);
    for (DVector *v : {a, b, c, x}) xdvfree(v);
}

void PlainExpression(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<double> a(n, 1), b(n, 2), c(n, 3), x(n);
    for (auto _ : state) {
        for (int i = 0; i < n; i++) x[i] = (a[i] + b[i]) * c[i];
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(EvalExpression)->Apply(evalSizes);
BENCHMARK(PlainExpression)->Apply(evalSizes);
