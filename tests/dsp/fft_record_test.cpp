// The FFT record: lengths, Bluestein records, batches on worker threads,
// reset, and the execution routes against numpy.

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "dsp/fft.h"
#include "tests/dsp/dsp_helpers.h"
#include "vector/vector.h"

using namespace dsptest;

namespace {

struct RecordDeleter {
    void operator()(AxFFTRec *rec) const { axFreeFFT(rec); }
};
using Record = std::unique_ptr<AxFFTRec, RecordDeleter>;

TEST(FFTRecord, LengthsFromBothFormsOfTheOrder)
{
    struct Case {
        int order, batch;
        int want_order, want_fftl, want_specified, want_threads;
    } cases[] = {
        {10, 1, 10, 1024, 1024, 0}, {-1000, 1, 11, 2048, 1000, 0},    {-1024, 1, 10, 1024, 1024, 0},
        {-2, 1, 1, 2, 2, 0},        {9, 4, 9, 512, 512, 3},           {5, 0, 5, 32, 32, 0},
        {-3, 1, 3, 8, 3, 0},        {30, 1, 30, 1 << 30, 1 << 30, 0},
    };
    for (const Case &c : cases) {
        // Length 2^30 is only set up, never transformed: its record holds no arrays.
        Record rec(axInitBatchedFFT(c.order, c.batch, 64));
        ASSERT_NE(rec, nullptr) << c.order;
        EXPECT_EQ(axGetFFTOrder(rec.get()), c.want_order);
        EXPECT_EQ(axGetFFTLength(rec.get()), c.want_fftl);
        EXPECT_EQ(axGetFFTSpecifiedLength(rec.get()), c.want_specified);
        EXPECT_EQ(axGetFFTBatch(rec.get()), c.batch < 2 ? 1 : c.batch);
        EXPECT_EQ(rec->num_thread, c.want_threads);
        EXPECT_EQ(rec->reserved, 10);
        EXPECT_EQ(rec->use_internal, 1);
        EXPECT_EQ(rec->phase != nullptr, c.want_fftl != c.want_specified);
        EXPECT_EQ(axIsBluesteinFFT(rec.get()), c.want_fftl != c.want_specified ? 1 : 0);
    }
    EXPECT_EQ(axGetFFTReserved(), 10);
    EXPECT_EQ(axGetFFTOrder(nullptr), 0);
    EXPECT_EQ(axGetFFTSpecifiedLength(nullptr), 0);
    EXPECT_EQ(axFreeFFT(nullptr), 0);
}

// Order 0 and -1 (lengths 0 and 1) and orders past 30 used to index out of
// range; they are refused now, as are batches too large for an int.
TEST(FFTRecord, BadOrdersAndBatchesAreRefused)
{
    for (int order : {0, -1, 31, 40, -(1 << 30) - 1, INT32_MIN})
        EXPECT_EQ(axInitFFT(order, 64), nullptr) << order;
    EXPECT_EQ(axInitBatchedFFT(20, 4096, 64), nullptr);
    // Arrays that fit an int, but a worker table that would not.
    EXPECT_EQ(axInitBatchedFFT(1, 40000000, 64), nullptr);
    Record rec(axInitFFT(4, 64));
    EXPECT_EQ(axResetFFT(rec.get(), 0), 0);
    EXPECT_EQ(axResetFFT(rec.get(), 31), 0);
    EXPECT_EQ(axGetFFTLength(rec.get()), 16);
}

// A Bluestein record of another length may share the order: reset compares
// the length.
TEST(FFTRecord, ResetFollowsTheLengthNotOnlyTheOrder)
{
    Record rec(axInitFFT(-1000, 33));
    ASSERT_EQ(axResetFFT(rec.get(), -1000), 1);
    EXPECT_EQ(axGetFFTSpecifiedLength(rec.get()), 1000);
    ASSERT_EQ(axResetFFT(rec.get(), -1001), 1);
    EXPECT_EQ(axGetFFTOrder(rec.get()), 11);
    EXPECT_EQ(axGetFFTSpecifiedLength(rec.get()), 1001);
    ASSERT_EQ(axResetFFT(rec.get(), 11), 1);
    EXPECT_EQ(axGetFFTSpecifiedLength(rec.get()), 2048);
    EXPECT_EQ(rec->phase, nullptr);
    ASSERT_EQ(axResetFFT(rec.get(), -97), 1);
    std::vector<double> v = signal(97, 2 * 97), re(97), im(97);
    for (int i = 0; i < 97; i++) re[i] = v[2 * i], im[i] = v[2 * i + 1];
    ASSERT_EQ(axExecFFT(rec.get(), re.data(), im.data(), 0), 1);
    EXPECT_LE(relativeError(fftReference().at({"complex", 97}),
                            [&](int k) { return std::complex<double>(re[k], im[k]); }),
              1e-12);
}

TEST(FFTRecord, EveryReferenceLengthMatchesNumpy)
{
    for (int n : referenceLengths()) {
        if (n < 2) continue; // a record has at least two points
        Record rec(axInitFFT(-n, 64));
        ASSERT_NE(rec, nullptr) << n;
        std::vector<double> v = signal(n, 2 * n), re(n), im(n);
        for (int i = 0; i < n; i++) re[i] = v[2 * i], im[i] = v[2 * i + 1];
        ASSERT_EQ(axExecFFT(rec.get(), re.data(), im.data(), 0), 1);
        EXPECT_LE(relativeError(fftReference().at({"complex", n}),
                                [&](int k) { return std::complex<double>(re[k], im[k]); }),
                  1e-12)
            << "complex " << n;
        std::vector<double> x = signal(n, n);
        ASSERT_EQ(axExecRealFFT(rec.get(), x.data(), 0), 1);
        EXPECT_LE(
            relativeError(fftReference().at({"real", n}), [&](int k) { return packedBin(x.data(), n, k); }),
            1e-12)
            << "real " << n;
        // And back.
        axExecRealFFT(rec.get(), x.data(), 1);
        std::vector<double> x0 = signal(n, n);
        EXPECT_LE(maxAbsDiff(x.data(), x0.data(), n), 1e-13) << n;
    }
}

TEST(FFTRecord, FloatArraysTakeTheSameRoutes)
{
    for (int n : {64, 1000, 15}) {
        Record rec(axInitFFT(-n, 33));
        std::vector<double> v = signal(n, 2 * n);
        std::vector<float> re(n), im(n);
        for (int i = 0; i < n; i++)
            re[i] = static_cast<float>(v[2 * i]), im[i] = static_cast<float>(v[2 * i + 1]);
        ASSERT_EQ(axExecFFTF(rec.get(), re.data(), im.data(), 0), 1);
        EXPECT_LE(relativeError(fftReference().at({"complex", n}),
                                [&](int k) { return std::complex<double>(re[k], im[k]); }),
                  1e-5);
        std::vector<double> xd = signal(n, n);
        std::vector<float> x(xd.begin(), xd.end());
        ASSERT_EQ(axExecRealFFTF(rec.get(), x.data(), 0), 1);
        EXPECT_LE(
            relativeError(fftReference().at({"real", n}), [&](int k) { return packedBin(x.data(), n, k); }),
            1e-5);
        axExecRealFFTF(rec.get(), x.data(), 1);
        for (int i = 0; i < n; i++) EXPECT_NEAR(x[i], xd[i], 1e-5);
    }
}

TEST(FFTRecord, PowerOperationGivesTheFullLengthPowerSpectrum)
{
    double x[4] = {1, 2, 3, 4};
    Record rec(axInitFFT(2, 64));
    ASSERT_EQ(axExecFFTPower(rec.get(), x, 1.0), 1);
    double want[4] = {100, 8, 4, 8};
    for (int k = 0; k < 4; k++) EXPECT_NEAR(x[k], want[k], 1e-13);
    float xf[4] = {1, 2, 3, 4};
    ASSERT_EQ(axExecFFTPowerF(rec.get(), xf, 0.5f), 1);
    EXPECT_NEAR(xf[1], std::sqrt(8.0), 1e-6);
    // Bluestein: 5 points.
    Record odd(axInitFFT(-5, 64));
    std::vector<double> y(odd->fftl, 0.0);
    y[0] = 1;
    ASSERT_EQ(axExecFFTPower(odd.get(), y.data(), 1.0), 1);
    for (int k = 0; k < 5; k++) EXPECT_NEAR(y[k], 1.0, 1e-13);
}

// Items of a batch are transformed by the worker threads; they give the
// same result as one transform each.
TEST(FFTRecord, BatchesMatchSingleTransforms)
{
    for (int n : {256, 100, 7}) {
        const int batch = 4;
        Record rec(axInitBatchedFFT(-n, batch, 64));
        Record single(axInitFFT(-n, 64));
        ASSERT_NE(rec, nullptr);
        int L = rec->fftl;
        EXPECT_EQ(rec->num_thread, 3);
        std::vector<double> re(batch * L), im(batch * L), packed(batch * L);
        std::vector<double> v = signal(n + 1, 3 * batch * L);
        for (int i = 0; i < batch * L; i++)
            re[i] = v[i], im[i] = v[batch * L + i], packed[i] = v[2 * batch * L + i];
        std::vector<double> re0 = re, im0 = im, packed0 = packed;
        ASSERT_EQ(axExecFFT(rec.get(), re.data(), im.data(), 0), 1);
        ASSERT_EQ(axExecRealFFT(rec.get(), packed.data(), 0), 1);
        for (int k = 0; k < batch; k++) {
            std::vector<double> sre(re0.begin() + k * L, re0.begin() + k * L + n);
            std::vector<double> sim(im0.begin() + k * L, im0.begin() + k * L + n);
            std::vector<double> sx(packed0.begin() + k * L, packed0.begin() + k * L + n);
            axExecFFT(single.get(), sre.data(), sim.data(), 0);
            axExecRealFFT(single.get(), sx.data(), 0);
            EXPECT_LE(maxAbsDiff(sre.data(), re.data() + k * L, n), 1e-12) << n << " item " << k;
            EXPECT_LE(maxAbsDiff(sim.data(), im.data() + k * L, n), 1e-12) << n << " item " << k;
            EXPECT_LE(maxAbsDiff(sx.data(), packed.data() + k * L, n), 1e-12) << n << " item " << k;
            if (n != L) {
                for (int i = n; i < L; i++) {
                    ASSERT_EQ(re[k * L + i], 0) << "tail of item " << k;
                    ASSERT_EQ(im[k * L + i], 0) << "tail of item " << k;
                    ASSERT_EQ(packed[k * L + i], 0) << "tail of item " << k;
                }
            }
        }
        // A second call on the same record waits for its own items.
        ASSERT_EQ(axExecFFT(rec.get(), re.data(), im.data(), 1), 1);
        for (int k = 0; k < batch; k++)
            EXPECT_LE(maxAbsDiff(re.data() + k * L, re0.data() + k * L, n), 1e-13) << n;
    }
}

// The ids of this process's threads, as the kernel lists them.
std::set<std::string> threadIds()
{
    std::set<std::string> ids;
    if (DIR *dir = opendir("/proc/self/task")) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.') ids.insert(entry->d_name);
        closedir(dir);
    }
    return ids;
}

// A single-item record makes no worker; a batch of four makes three, and
// freeing the record ends every one of them.
TEST(FFTRecord, WorkersLiveFromTheBatchedRecordToItsRelease)
{
    const std::set<std::string> before = threadIds();
    ASSERT_FALSE(before.empty());
    Record single(axInitFFT(8, 64));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->num_thread, 0);
    AxFFTRec *batched = axInitBatchedFFT(8, 4, 64);
    ASSERT_NE(batched, nullptr);
    EXPECT_EQ(batched->num_thread, 3);
    std::set<std::string> workers;
    for (const std::string &id : threadIds())
        if (!before.count(id)) workers.insert(id);
    EXPECT_EQ(workers.size(), 3u);
    axFreeFFT(batched);
    // A joined thread may stay listed for a moment after its join.
    auto anyLeft = [&] {
        std::set<std::string> now = threadIds();
        for (const std::string &id : workers)
            if (now.count(id)) return true;
        return false;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (anyLeft() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(anyLeft());
}

TEST(FFTRecord, VectorFrontEndGrowsShortVectorsAndTakesTheBluesteinRoute)
{
    Record rec(axInitFFT(3, 64));
    DVector *x = xdvalloc(5);
    for (int i = 0; i < 5; i++) x->data[i] = i == 0 ? 1 : 0;
    ASSERT_EQ(_dvfftex(rec.get(), x, 0, 0, 1), 1);
    ASSERT_EQ(x->length, 8);
    ASSERT_NE(x->imag, nullptr);
    for (int k = 0; k < 8; k++) EXPECT_DOUBLE_EQ(x->data[k], 1);
    xdvfree(x);
    EXPECT_EQ(_dvfftex(rec.get(), nullptr, 0, 0, 1), 0);
    EXPECT_EQ(_dvfftex(nullptr, x, 0, 0, 1), 0);

    Record blue(axInitFFT(-6, 64));
    DVector *y = xdvalloc(6);
    for (int i = 0; i < 6; i++) y->data[i] = i == 0 ? 1 : 0;
    ASSERT_EQ(_dvfftex(blue.get(), y, 0, 0, 1), 1);
    EXPECT_EQ(y->length, 6);
    for (int k = 0; k < 6; k++) {
        EXPECT_NEAR(y->data[k], 1, 1e-14);
        EXPECT_NEAR(y->imag[k], 0, 1e-14);
    }
    // Packed real route and back, odd length.
    DVector *z = xdvalloc(6);
    std::vector<double> s = signal(3, 6);
    memcpy(z->data, s.data(), sizeof(double) * 6);
    ASSERT_EQ(_dvfftex(blue.get(), z, 0, 1, 1), 1);
    ASSERT_EQ(_dvfftex(blue.get(), z, 1, 1, 1), 1);
    EXPECT_LE(maxAbsDiff(z->data, s.data(), 6), 1e-14);
    xdvfree(y);
    xdvfree(z);
}

TEST(FFTRecord, VectorsOfLengthZeroAreTransformedToZeros)
{
    Record rec(axInitFFT(2, 64));
    DVector *x = xdvalloc(0);
    ASSERT_EQ(_dvfftex(rec.get(), x, 0, 1, 1), 1);
    EXPECT_EQ(x->length, 4);
    for (int k = 0; k < 4; k++) EXPECT_EQ(x->data[k], 0);
    xdvfree(x);
}

} // namespace
