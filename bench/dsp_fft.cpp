// FFT speed: the library's complex and packed real transforms and a
// Bluestein length, each next to FFTW in the same run (FFTW_ESTIMATE and
// FFTW_MEASURE plans, one thread, FFTW's native interleaved complex layout).
// Each iteration is one forward transform in place (out of place for FFTW's
// real transform, its only layout of the same size). The Vs benchmarks run
// batches of ours and of FFTW_MEASURE in turn in each iteration and report
// ours / FFTW as "ratio".

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "dsp/fft.h"

namespace {

// Repeatable test data from a 64-bit linear congruential generator that relies on unsigned
// wrap-around. The multiplier of the seed is odd, so different seeds start from different states,
// and the same seed gives the same data in each run.
std::vector<double> noise(int n, int seed)
{
    std::vector<double> v(n);
    uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(seed + 1);
    for (double &x : v) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fit a double exactly; 2^-53 scales them to [0, 1) and the shift gives
        // [-0.5, 0.5). A shifted state of 2^52, for example, becomes 0.5 - 0.5 = 0.
        x = static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
    }
    return v;
}

// The thread's processor time: on a shared machine the wall clock also
// counts the time other programs held the core.
double threadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Counts points rather than transforms as items, so that items per second can be compared between
// lengths.
void setCounters(benchmark::State &state, int n)
{
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
    state.counters["n"] = n;
}

void BM_AxComplex(benchmark::State &state)
{
    int order = static_cast<int>(state.range(0)), n = 1 << order;
    std::vector<double> re = noise(n, 1), im = noise(n, 2);
    axFFTCore(re.data(), im.data(), order, n, 0); // builds the shared twiddle table outside the timing
    for (auto _ : state) {
        axFFTCore(re.data(), im.data(), order, n, 0);
        benchmark::DoNotOptimize(re.data());
        // Makes the compiler treat memory as read here, so it can't drop the transform's stores as
        // unused.
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

// Shared body of the two planner modes. A plan is tied to the arrays it was made with, so data
// must outlive it and is freed after it.
void fftwComplex(benchmark::State &state, unsigned flags)
{
    int n = 1 << state.range(0);
    fftw_complex *data = fftw_alloc_complex(n);
    // Planning comes before the fill because FFTW_MEASURE runs trial transforms that overwrite the
    // arrays. Passing data twice asks for an in-place transform.
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, flags);
    std::vector<double> v = noise(2 * n, 3);
    for (int i = 0; i < n; i++) data[i][0] = v[2 * i], data[i][1] = v[2 * i + 1];
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
    setCounters(state, n);
}

void BM_FFTWComplexEstimate(benchmark::State &state) { fftwComplex(state, FFTW_ESTIMATE); }
void BM_FFTWComplexMeasure(benchmark::State &state) { fftwComplex(state, FFTW_MEASURE); }

void BM_AxReal(benchmark::State &state)
{
    int order = static_cast<int>(state.range(0)), n = 1 << order;
    std::vector<double> x = noise(n, 4);
    // An untimed first call, as in BM_AxComplex, keeps first-use costs out of the loop.
    axRealFFTCore(x.data(), order, n, 0);
    for (auto _ : state) {
        axRealFFTCore(x.data(), order, n, 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

void fftwReal(benchmark::State &state, unsigned flags)
{
    int n = 1 << state.range(0);
    double *in = fftw_alloc_real(n);
    // The spectrum of real input is conjugate symmetric, so FFTW stores only n / 2 + 1 bins: 513
    // for n = 1024.
    fftw_complex *out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, flags);
    std::vector<double> v = noise(n, 5);
    // Filled after planning, since FFTW_MEASURE may overwrite in. An out-of-place r2c plan leaves
    // its input intact by default, so each iteration transforms the same data.
    for (int i = 0; i < n; i++) in[i] = v[i];
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    setCounters(state, n);
}

void BM_FFTWRealEstimate(benchmark::State &state) { fftwReal(state, FFTW_ESTIMATE); }
void BM_FFTWRealMeasure(benchmark::State &state) { fftwReal(state, FFTW_MEASURE); }

// Any length through a prepared record (Bluestein's method for 44100).
void BM_AxRecordComplex(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    AxFFTRec *rec = axInitFFT(-n, 64);
    std::vector<double> re = noise(n, 6), im = noise(n, 7);
    // The record is prepared and used once before the loop, so the timing covers repeated
    // execution only.
    axExecFFT(rec, re.data(), im.data(), 0);
    for (auto _ : state) {
        axExecFFT(rec, re.data(), im.data(), 0);
        benchmark::DoNotOptimize(re.data());
        benchmark::ClobberMemory();
    }
    axFreeFFT(rec);
    setCounters(state, n);
}

// Same steps as fftwComplex, but the argument is the length itself and not its base-2 logarithm.
void fftwAnyLength(benchmark::State &state, unsigned flags)
{
    int n = static_cast<int>(state.range(0));
    fftw_complex *data = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, flags);
    std::vector<double> v = noise(2 * n, 8);
    for (int i = 0; i < n; i++) data[i][0] = v[2 * i], data[i][1] = v[2 * i + 1];
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
    setCounters(state, n);
}

void BM_FFTWAnyLengthEstimate(benchmark::State &state) { fftwAnyLength(state, FFTW_ESTIMATE); }
void BM_FFTWAnyLengthMeasure(benchmark::State &state) { fftwAnyLength(state, FFTW_MEASURE); }

// Runs ours and FFTW's plan by turns, a batch of transforms of about 2^16
// points each, so that the clock's cost stays small next to the batch.
template <class Ours> void oursVsFFTW(benchmark::State &state, int n, Ours ours, fftw_plan plan)
{
    // For n = 256 a batch is 65536 / 256 = 256 transforms; from n = 65536 up it is a single one.
    int batch = n >= (1 << 16) ? 1 : (1 << 16) / n;
    double ours_s = 0, fftw_s = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        for (int b = 0; b < batch; b++) ours();
        // One clock reading ends our batch and starts FFTW's, so an iteration needs three readings
        // and no gap between the batches goes uncounted.
        double t1 = threadSeconds();
        for (int b = 0; b < batch; b++) fftw_execute(plan);
        benchmark::ClobberMemory();
        fftw_s += threadSeconds() - t1;
        ours_s += t1 - t0;
    }
    // Both sides run the same number of transforms, so one divisor serves both averages.
    double calls = static_cast<double>(state.iterations()) * batch;
    state.counters["ours_ns"] = 1e9 * ours_s / calls;
    state.counters["fftw_ns"] = 1e9 * fftw_s / calls;
    // Below 1 means that our transform took less processor time than FFTW's.
    state.counters["ratio"] = ours_s / fftw_s;
    setCounters(state, n);
}

// Our transform works in place on x while FFTW reads in and writes out, so neither side touches
// the other's buffers.
void BM_RealVsFFTWMeasure(benchmark::State &state)
{
    int order = static_cast<int>(state.range(0)), n = 1 << order;
    std::vector<double> x = noise(n, 4);
    axRealFFTCore(x.data(), order, n, 0);
    double *in = fftw_alloc_real(n);
    fftw_complex *out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    std::vector<double> v = noise(n, 5);
    for (int i = 0; i < n; i++) in[i] = v[i];
    // The lambda holds x, order and n by reference, which is fine because oursVsFFTW returns
    // before they go out of scope. The plan and its arrays are likewise released only afterwards.
    oursVsFFTW(
        state, n,
        [&] {
            axRealFFTCore(x.data(), order, n, 0);
            benchmark::DoNotOptimize(x.data());
        },
        plan);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

void BM_ComplexVsFFTWMeasure(benchmark::State &state)
{
    int order = static_cast<int>(state.range(0)), n = 1 << order;
    std::vector<double> re = noise(n, 1), im = noise(n, 2);
    axFFTCore(re.data(), im.data(), order, n, 0);
    fftw_complex *data = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    std::vector<double> v = noise(2 * n, 3);
    for (int i = 0; i < n; i++) data[i][0] = v[2 * i], data[i][1] = v[2 * i + 1];
    oursVsFFTW(
        state, n,
        [&] {
            axFFTCore(re.data(), im.data(), order, n, 0);
            benchmark::DoNotOptimize(re.data());
        },
        plan);
    fftw_destroy_plan(plan);
    fftw_free(data);
}

} // namespace

// The arguments up to BM_ComplexVsFFTWMeasure are exponents: 10 to 20 means 1024 to 1048576
// points.
BENCHMARK(BM_AxComplex)->DenseRange(10, 20, 1);
BENCHMARK(BM_FFTWComplexEstimate)->DenseRange(10, 20, 1);
// FFTW remembers measured plans for the rest of the process, and a later estimate plan for the
// same transform may reuse them. Running the estimate cases first keeps the two apart.
BENCHMARK(BM_FFTWComplexMeasure)->DenseRange(10, 20, 1);
BENCHMARK(BM_AxReal)->DenseRange(10, 20, 1);
BENCHMARK(BM_FFTWRealEstimate)->DenseRange(10, 20, 1);
BENCHMARK(BM_FFTWRealMeasure)->DenseRange(10, 20, 1);
// Covers 256 to 65536 points, where the batch in oursVsFFTW goes from 256 transforms down to 1.
BENCHMARK(BM_RealVsFFTWMeasure)->DenseRange(8, 16, 1);
BENCHMARK(BM_ComplexVsFFTWMeasure)->DenseRange(10, 16, 1);
// From here on the arguments are plain lengths, which need not be powers of two.
BENCHMARK(BM_AxRecordComplex)->Arg(44100)->Arg(1000);
BENCHMARK(BM_FFTWAnyLengthEstimate)->Arg(44100)->Arg(1000);
BENCHMARK(BM_FFTWAnyLengthMeasure)->Arg(44100)->Arg(1000);
