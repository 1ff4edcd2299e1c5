// LU solve, QR (with Q), SVD (with U and V) and eigenvalues of random
// n x n matrices, next to Eigen's solvers for the same work in the same
// run. Each pair copies the same input every iteration; Eigen's run of the
// LU, QR and SVD pairs prints ours over Eigen's time per iteration as
// "ours_vs_eigen", in processor time of the thread, which other work on a
// shared machine leaves alone.
//
// That Eigen is built with the project's flags, for any x86-64 processor.
// Its users build it for their own processor: where the compiler can,
// the LU, QR and SVD run a third time through such a build
// (matrix_eigen_native.cpp), whose runs print "ours_vs_eigen_native" and
// "eigen_vs_eigen_native" (how much those flags give Eigen).

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <time.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "matrix/eigen.h"
#include "matrix/house.h"
#include "matrix/lu.h"
#include "matrix/matrix.h"
#include "matrix/svd.h"

#if AX_BENCH_EIGEN_NATIVE
#include "bench/matrix_eigen_native.h"
#endif

namespace {

// Our seconds per iteration, and those of Eigen with the project's flags,
// by solver and size, for the ratios that the later runs print.
std::map<std::string, double> g_ours_seconds;
std::map<std::string, double> g_eigen_seconds;

std::string pairKey(const char *solver, int n) { return std::string(solver) + "/" + std::to_string(n); }

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double secondsSince(double start) { return threadSeconds() - start; }

void noteOurs(const char *solver, int n, const benchmark::State &state, double seconds)
{
    g_ours_seconds[pairKey(solver, n)] = seconds / static_cast<double>(state.iterations());
}

// Prints the time per iteration of each run the map holds for the solver
// and size over this run's.
void reportRatio(const std::map<std::string, double> &earlier, const char *counter, const char *solver, int n,
                 benchmark::State &state, double seconds)
{
    auto found = earlier.find(pairKey(solver, n));
    if (found == earlier.end() || seconds <= 0.0) return;
    state.counters[counter] = found->second / (seconds / static_cast<double>(state.iterations()));
}

void reportRatio(const char *solver, int n, benchmark::State &state, double seconds)
{
    g_eigen_seconds[pairKey(solver, n)] = seconds / static_cast<double>(state.iterations());
    reportRatio(g_ours_seconds, "ours_vs_eigen", solver, n, state, seconds);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {64, 256, 512}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

Eigen::MatrixXd randomEigen(int n)
{
    std::mt19937 rng(n);
    std::normal_distribution<double> g;
    Eigen::MatrixXd m(n, n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) m(i, j) = g(rng);
    return m;
}

DMatrix *randomMatrix(int n)
{
    Eigen::MatrixXd m = randomEigen(n);
    DMatrix *A = xdmalloc(n, n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) A->data[i][j] = m(i, j);
    return A;
}

DVector *ones(int n)
{
    DVector *b = xdvalloc(n);
    for (int i = 0; i < n; i++) b->data[i] = 1;
    return b;
}

void BM_LuSolve(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    DMatrix *A = randomMatrix(n);
    DVector *b = ones(n);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        DVector *x = xdvmldivide(A, b);
        benchmark::DoNotOptimize(x->data[0]);
        seconds += secondsSince(start);
        xdvfree(x);
    }
    noteOurs("lu", n, state, seconds);
    xdvfree(b);
    xdmfree(A);
}

void BM_EigenLuSolve(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    Eigen::MatrixXd A = randomEigen(n);
    Eigen::VectorXd b = Eigen::VectorXd::Ones(n);
    Eigen::PartialPivLU<Eigen::MatrixXd> lu(n);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        lu.compute(A);
        Eigen::VectorXd x = lu.solve(b);
        benchmark::DoNotOptimize(x(0));
        seconds += secondsSince(start);
    }
    reportRatio("lu", n, state, seconds);
}

void BM_Qr(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    DMatrix *A = randomMatrix(n), *Q = xdmalloc(n, n), *R = xdmalloc(n, n);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        dmqr(A, Q, R);
        benchmark::DoNotOptimize(R->data[0][0]);
        seconds += secondsSince(start);
    }
    noteOurs("qr", n, state, seconds);
    xdmfree(A), xdmfree(Q), xdmfree(R);
}

void BM_EigenQr(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    Eigen::MatrixXd A = randomEigen(n);
    // Made once, as our Q and R are: a fresh half-megabyte matrix an
    // iteration would time the allocator's page faults, not the solver.
    Eigen::HouseholderQR<Eigen::MatrixXd> qr(n, n);
    Eigen::MatrixXd Q(n, n);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        qr.compute(A);
        Q = qr.householderQ();
        benchmark::DoNotOptimize(Q(0, 0));
        seconds += secondsSince(start);
    }
    reportRatio("qr", n, state, seconds);
}

void BM_Svd(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    DMatrix *A = randomMatrix(n);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        DMatrix *U = nullptr, *V = nullptr;
        DMatrix *S = xdmsvd(A, 0, &U, &V, 0);
        benchmark::DoNotOptimize(S->data[0][0]);
        xdmfree(S), xdmfree(U), xdmfree(V);
        seconds += secondsSince(start);
    }
    noteOurs("svd", n, state, seconds);
    xdmfree(A);
}

void BM_EigenSvd(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    Eigen::MatrixXd A = randomEigen(n);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        Eigen::BDCSVD<Eigen::MatrixXd> svd(A, Eigen::ComputeFullU | Eigen::ComputeFullV);
        benchmark::DoNotOptimize(svd.singularValues()(0));
        seconds += secondsSince(start);
    }
    reportRatio("svd", n, state, seconds);
}

void BM_EigenValues(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    DMatrix *A = randomMatrix(n);
    for (auto _ : state) {
        DVector *e = xdmeigdsqr(A, 0, nullptr, 0);
        benchmark::DoNotOptimize(e->data[0]);
        xdvfree(e);
    }
    xdmfree(A);
}

void BM_EigenEigenValues(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    Eigen::MatrixXd A = randomEigen(n);
    for (auto _ : state) {
        Eigen::EigenSolver<Eigen::MatrixXd> es(A, false);
        benchmark::DoNotOptimize(es.eigenvalues()(0));
    }
}

#if AX_BENCH_EIGEN_NATIVE
// The solver's run through Eigen built as its users build it.
void runEigenNative(benchmark::State &state, const char *solver_name, double (*solve)(EigenNativeSolver *))
{
    const int n = static_cast<int>(state.range(0));
    const Eigen::MatrixXd A = randomEigen(n);
    std::vector<double> rows(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            rows[static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(j)] = A(i, j);
    EigenNativeSolver *solver = eigenNativeCreate(rows.data(), n);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        benchmark::DoNotOptimize(solve(solver));
        seconds += secondsSince(start);
    }
    eigenNativeFree(solver);
    reportRatio(g_ours_seconds, "ours_vs_eigen_native", solver_name, n, state, seconds);
    reportRatio(g_eigen_seconds, "eigen_vs_eigen_native", solver_name, n, state, seconds);
}

void BM_EigenNativeLuSolve(benchmark::State &state) { runEigenNative(state, "lu", eigenNativeLuSolve); }
void BM_EigenNativeQr(benchmark::State &state) { runEigenNative(state, "qr", eigenNativeQr); }
void BM_EigenNativeSvd(benchmark::State &state) { runEigenNative(state, "svd", eigenNativeSvd); }
#endif

} // namespace

BENCHMARK(BM_LuSolve)->Apply(sizes);
BENCHMARK(BM_EigenLuSolve)->Apply(sizes);
#if AX_BENCH_EIGEN_NATIVE
BENCHMARK(BM_EigenNativeLuSolve)->Apply(sizes);
#endif
BENCHMARK(BM_Qr)->Apply(sizes);
BENCHMARK(BM_EigenQr)->Apply(sizes);
#if AX_BENCH_EIGEN_NATIVE
BENCHMARK(BM_EigenNativeQr)->Apply(sizes);
#endif
BENCHMARK(BM_Svd)->Apply(sizes);
BENCHMARK(BM_EigenSvd)->Apply(sizes);
#if AX_BENCH_EIGEN_NATIVE
BENCHMARK(BM_EigenNativeSvd)->Apply(sizes);
#endif
BENCHMARK(BM_EigenValues)->Apply(sizes);
BENCHMARK(BM_EigenEigenValues)->Apply(sizes);
