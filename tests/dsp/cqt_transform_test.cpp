// Forward and inverse constant-Q transforms: perfect reconstruction, where
// tones and clicks land, the block read-outs and the refused cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

#include "base/debug.h"
#include "dsp/bluestein.h"
#include "dsp/cqt.h"
#include "dsp_helpers.h"

namespace {

// Sends signals through the forward and inverse constant-Q transforms and checks the coefficients,
// the reconstruction and the refused calls. Whole-input records turn one vector into a list of
// channels and back; block records need an AxCQTBlock that carries samples and coefficients from
// push to push, so its calls must follow signal order. blockRoundTrip drives that sequence, and
// relativeError compares its output with the input after allowing for the delay. Further tests
// follow tones and clicks to their expected places, recompute coefficients directly and check the
// spectra and slicing windows beneath the transform.
std::string g_warnings;
void captureWarning(const char *text) { g_warnings += text; }

// Empties the shared text at the start and removes the callback at scope end, including when an
// ASSERT returns early.
struct WarningCapture {
    WarningCapture()
    {
        g_warnings.clear();
        axSetStdFiles(stdin, stdout, stderr);
        axSetMessageCallback(captureWarning);
    }
    ~WarningCapture() { axSetMessageCallback(nullptr); }
};

// block_length_ms keeps its default here. Tests that need an exact, shorter block length have to
// clear it themselves.
AxCQTConfig config(double fs, int B, double fmin)
{
    AxCQTConfig c;
    axInitCQTConfig(&c, 3);
    c.samp_freq = fs;
    c.bins_per_octave = B;
    c.min_freq = fmin;
    return c;
}

// Returns a new vector with a copy of the samples; the caller frees it with xdvfree.
DVector *vectorOf(const std::vector<double> &x)
{
    DVector *v = xdvalloc(static_cast<int>(x.size()));
    std::copy(x.begin(), x.end(), v->data);
    return v;
}

// Gives the largest deviation divided by the largest input magnitude. y needs at least x.size() +
// delay samples, and x must contain a non-zero sample, as its peak is the divisor.
double relativeError(const DVector *y, const std::vector<double> &x, int delay = 0)
{
    double scale = 0, error = 0;
    for (size_t i = 0; i < x.size(); i++) {
        scale = std::max(scale, std::fabs(x[i]));
        error = std::max(error, std::fabs(y->data[i + delay] - x[i]));
    }
    return error / scale;
}

struct RateCase {
    double fs;
    int B;
};

const RateCase kRates[] = {{8000, 12},  {8000, 60},  {8000, 72},  {44100, 24}, {44100, 48},
                           {44100, 72}, {48000, 12}, {48000, 60}, {48000, 48}};

TEST(CQTTransform, WholeInputReconstructsPerfectly)
{
    for (const RateCase &k : kRates) {
        // 4096 is a power of two and 3001 is odd, so both kinds of FFT length have to reconstruct.
        for (int L : {4096, 3001}) {
            SCOPED_TRACE(testing::Message() << k.fs << " Hz, B " << k.B << ", L " << L);
            AxCQTConfig c = config(k.fs, k.B, 60);
            c.whole_input_length = L;
            AxCQTRec *r = axInitCQT(&c);
            ASSERT_NE(r, nullptr);
            std::vector<double> x = dsptest::signal(L + k.B, L);
            DVector *input = vectorOf(x);
            DVectors *list = xaxExecCQTWholeInputAt(r, input, 0);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->num_vector, axGetCQTNumBins(r));
            DVector *y = xaxExecICQTWholeInput(r, list);
            ASSERT_NE(y, nullptr);
            EXPECT_EQ(y->length, L);
            // The inverse of a real signal's coefficients comes back as a purely real vector.
            EXPECT_EQ(y->imag, nullptr);
            EXPECT_LT(relativeError(y, x), 1e-9);
            xdvfree(y);
            xdvsfree(list);
            xdvfree(input);
            axFreeCQT(r);
        }
    }
}

// Pushes x through the block transform, inverts every step and returns the
// overlap-added output (delayed by half a block).
DVector *blockRoundTrip(AxCQTRec *r, DVector *input, int *steps_out = nullptr)
{
    int h = axGetCQTBlockPushLength(r);
    // The pushes needed to cover the input, rounded up, plus one flush. For 13288 samples and h =
    // 2048 that is 7 + 1 = 8 steps.
    int steps = (input->length + h - 1) / h + 1;
    AxCQTBlock *block = axInitCQTBlock(r, nullptr, nullptr);
    DVector *out = xdvalloc((steps + 2) * h + axGetCQTFFTLength(r));
    // The inverse overlap-adds into out, so leftover values would end up in the result.
    for (int i = 0; i < out->length; i++) out->data[i] = 0;
    int offset = 0;
    for (int s = 0; s < steps; s++) {
        // A step that starts inside the input pushes samples; the last one starts past the end and
        // flushes. With 13288 samples and h = 2048, step 6 pushes only 1000 samples, so the flush
        // in step 7 must return 1000.
        int pos =
            s * h < input->length ? axProcessCQTBlock(r, input, s * h, 0, block) : axFlushCQTBlock(r, block);
        // The flush after a short last push pastes right after its samples.
        EXPECT_EQ(pos, s * h < input->length ? h : std::min(h, input->length - (s - 1) * h));
        // The inverse advances offset by itself; the old value is kept to check that it moves by
        // exactly h.
        int before = offset;
        EXPECT_EQ(axInvertCQTBlock(r, block, out, &offset), h);
        EXPECT_EQ(offset, before + h);
    }
    axFreeCQTBlock(block);
    if (steps_out != nullptr) *steps_out = steps;
    return out;
}

TEST(CQTTransform, BlockModeReconstructsPerfectly)
{
    for (const RateCase &k : kRates) {
        SCOPED_TRACE(testing::Message() << k.fs << " Hz, B " << k.B);
        AxCQTConfig c = config(k.fs, k.B, 60);
        // Without this the 180 ms default would ask for a longer block than 4096 at the higher
        // rates.
        c.block_length_ms = 0;
        c.block_length = 4096;
        AxCQTRec *r = axInitCQT(&c);
        ASSERT_NE(r, nullptr);
        std::vector<double> x = dsptest::signal(k.B, 3 * 4096 + 1000);
        DVector *input = vectorOf(x);
        DVector *y = blockRoundTrip(r, input);
        // The output lags by half a block, 4096 / 2 = 2048 samples.
        EXPECT_LT(relativeError(y, x, 2048), 1e-9);
        xdvfree(y);
        xdvfree(input);
        axFreeCQT(r);
    }
}

TEST(CQTTransform, PaddedBlocksReconstructPerfectly)
{
    AxCQTConfig c = config(44100, 36, 80);
    c.block_length_ms = 0;
    c.block_length = 3072;
    c.fft_length = 4096;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(axGetCQTFFTLength(r), 4096);
    ASSERT_EQ(axGetCQTBlockLength(r), 3072);
    std::vector<double> x = dsptest::signal(9, 10000);
    DVector *input = vectorOf(x);
    DVector *y = blockRoundTrip(r, input);
    // The delay follows the block, 3072 / 2 = 1536, and not half of the padded FFT length.
    EXPECT_LT(relativeError(y, x, 1536), 1e-9);
    xdvfree(y);
    xdvfree(input);
    axFreeCQT(r);
}

TEST(CQTTransform, DriversRoundTrip)
{
    AxCQTConfig c = config(44100, 24, 80);
    c.block_length_ms = 0; // else 180 ms would ask for 8192
    c.block_length = 2048;
    std::vector<double> x = dsptest::signal(7, 5000);
    DVector *input = vectorOf(x);
    int count = 0;
    // Each driver gets its own copy, because setup writes effective values back into the config it
    // is given.
    AxCQTConfig forward = c;
    DVectors **blocks = xcqtblocktest(&forward, input, &count);
    ASSERT_NE(blocks, nullptr);
    // 5000 samples in pushes of 1024 take five steps, and the flush makes six.
    EXPECT_EQ(count, (5000 + 1023) / 1024 + 1);
    AxCQTConfig inverse = c;
    DVector *y = xdvicqtblocktest(&inverse, blocks, count, 5000);
    ASSERT_NE(y, nullptr);
    // No delay is passed here: the driver returns the signal already aligned with the input.
    EXPECT_LT(relativeError(y, x), 1e-9);
    xdvfree(y);
    // The lists belong to the caller one by one, and the array that holds them is released
    // separately with free.
    for (int i = 0; i < count; i++) xdvsfree(blocks[i]);
    free(blocks);

    AxCQTConfig whole = config(16000, 36, 50);
    DVectors *list = xdvscqtwholesigtest(&whole, input);
    ASSERT_NE(list, nullptr);
    y = xdvicqtwholesigtest(&whole, list, 5000);
    ASSERT_NE(y, nullptr);
    EXPECT_LT(relativeError(y, x), 1e-9);
    xdvfree(y);
    xdvsfree(list);
    xdvfree(input);
    EXPECT_EQ(axCQTNoOperation(), -1);
}

// On equal values the lowest index wins. The vector must not be empty.
int argmax(const DVector *v)
{
    int best = 0;
    for (int k = 1; k < v->length; k++)
        if (v->data[k] > v->data[best]) best = k;
    return best;
}

TEST(CQTTransform, ToneLandsInNearestChannel)
{
    const double fs = 44100, fmin = 55;
    const int B = 24;
    AxCQTConfig c = config(fs, B, fmin);
    c.whole_input_length = 16384;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    // Tones on a channel and a little off it (less than half a channel),
    // where channels lie at least three FFT bins apart.
    for (double j : {60.0, 95.8, 110.3, 120.0, 140.2, 150.7}) {
        SCOPED_TRACE(j);
        // j counts channels above fmin and may be fractional: j = 60 gives 55 * 2^2.5, about 311
        // Hz.
        double f = fmin * std::pow(2.0, j / B);
        std::vector<double> x(16384);
        for (size_t i = 0; i < x.size(); i++) x[i] = std::sin(2 * M_PI * f * i / fs);
        DVector *input = vectorOf(x);
        DVector *column = xdvalloc(axGetCQTNumBins(r));
        ASSERT_EQ(axExecCQTWholeInput(r, input, 8192, column, nullptr), 1);
        // The + 1 skips the DC bin. j = 95.8 rounds to channel 96 and is expected at index 97; j =
        // 110.3 rounds down to 110, index 111.
        EXPECT_EQ(argmax(column), static_cast<int>(std::floor(j + 0.5)) + 1);
        DVector *power = xaxExecCQTWholeInputSpectrum(r, input, 8192, nullptr, 1.0);
        ASSERT_NE(power, nullptr);
        // The spectrum call returns power while the real column holds magnitudes, so the peak
        // value must equal the square of the column's peak.
        EXPECT_NEAR(power->data[argmax(column)], column->data[argmax(column)] * column->data[argmax(column)],
                    1e-9);
        xdvfree(power);
        xdvfree(column);
        xdvfree(input);
    }
    axFreeCQT(r);
}

TEST(CQTTransform, ClickSpreadsOverEveryChannel)
{
    AxCQTConfig c = config(44100, 48, 27.5);
    c.block_length_ms = 0;
    c.block_length = 65536;
    c.flags = 0x108C;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    int h = axGetCQTBlockPushLength(r);
    // The input is exactly one push long, so the block consists of a silent first half and this
    // half with the click.
    std::vector<double> x(h, 0.0);
    x[h / 2] = 1.0; // the middle of the block's new half
    DVector *input = vectorOf(x);
    AxCQTBlock *block = axInitCQTBlock(r, nullptr, nullptr);
    ASSERT_EQ(axProcessFirstCQTBlock(r, input, 0, 0, block), h);
    int columns = axGetCQTBlockResultLength(r);
    // Only half of the 1024 columns of a block count as its result, because consecutive blocks
    // overlap by half.
    EXPECT_EQ(columns, 512);
    // Columns of the whole block: the click is at three quarters of it.
    int n = axGetCQTNumBins(r);
    // The click is at sample 32768 + 16384 = 49152 of 65536, which is column 768 of 1024. One
    // index serves all channels because the flags give them the same number of coefficients.
    int at = 3 * r->maxM / 4;
    for (int k = 0; k < n; k++) {
        const DVector *v = block->coefficients->vector[k];
        double peak = 0, here = std::hypot(v->data[at], v->imag[at]);
        int where = 0;
        for (int j = 0; j < v->length; j++)
            if (std::hypot(v->data[j], v->imag[j]) > peak) {
                peak = std::hypot(v->data[j], v->imag[j]);
                where = j;
            }
        // The click's column must reach more than half of the channel's peak, and the peak itself
        // may lie at most one column away. Wide low channels are thus held to the same position as
        // narrow high ones.
        ASSERT_GT(here, 0.5 * peak) << "channel " << k;
        ASSERT_LE(std::abs(where - at), 1) << "channel " << k;
    }
    axFreeCQTBlock(block);
    xdvfree(input);
    axFreeCQT(r);
}

// The editor's 8 kHz settings make the DC window wider than the common
// coefficient count: its spectrum folds onto the coefficients, and they
// equal every col-th sample of the unfolded inverse transform times col.
TEST(CQTTransform, WideWindowFoldsOntoCoefficients)
{
    struct Case {
        int B;
        double fmin;
        int flags;
    };
    std::vector<Case> cases;
    for (int B : {60, 72})
        for (double fmin : {65.4, 69.3, 73.4, 77.8, 82.4})
            for (int flags : {0x108C, 0x4108C}) cases.push_back({B, fmin, flags});
    int folded = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.B << " " << k.fmin << " " << k.flags);
        AxCQTConfig c = config(8000, k.B, k.fmin);
        c.flags = k.flags;
        AxCQTRec *r = axInitCQT(&c);
        ASSERT_NE(r, nullptr);
        int M = static_cast<int>(r->M->data[0]), Lg = r->g->vector[0]->length;
        // A window longer than the coefficient count is the case of interest; the count is checked
        // at the end so that the test can't pass without meeting it.
        if (Lg > M) folded++;
        std::vector<double> x = dsptest::signal(k.B, 3000);
        DVector *input = vectorOf(x);
        AxCQTBlock *block = axInitCQTBlock(r, nullptr, nullptr);
        int h = axGetCQTBlockPushLength(r);
        for (int s = 0; s < 3; s++) ASSERT_GE(axProcessCQTBlock(r, input, s * h, 0, block), 0);

        // N is the smallest multiple of M that holds the whole window. With Lg = 70 and M = 64,
        // col is 2 and N is 128, so the direct calculation needs no folding.
        int col = (Lg + M - 1) / M, N = col * M;
        std::vector<double> re(N, 0.0), im(N, 0.0);
        const DVector *g = r->g->vector[0], *S = block->spectrum;
        // o runs over offsets from the window's centre. For Lg = 5 these are -2 to 2, for Lg = 4
        // they are -2 to 1.
        for (int o = -Lg / 2; o < Lg - Lg / 2; o++) {
            // The remainder of a negative number is negative in C++, hence the added length and
            // second remainder. With centre bin 0 and length 2048, offset -2 reads bin 2046.
            int bin = ((r->posit->data[0] + o) % S->length + S->length) % S->length;
            int j = ((o + r->posit->data[0]) % N + N) % N; // placed and globally rotated
            // The window is stored centre first, with negative offsets at its end: for Lg = 5,
            // offset -2 is index 3.
            double w = g->data[o >= 0 ? o : Lg + o];
            re[j] += S->data[bin] * w;
            im[j] += S->imag[bin] * w;
        }
        ASSERT_EQ(axFFTAnyLength(re.data(), im.data(), N, 1), 1);
        const DVector *dc = block->coefficients->vector[0];
        double scale = 0, error = 0;
        for (int n = 0; n < M; n++) {
            // Sample n * col of N points has the same phase as sample n of M points, since n * col
            // / N equals n / M. That is why skipping samples here matches folding the spectrum in
            // the transform.
            std::complex<double> want(col * re[n * col], col * im[n * col]);
            scale = std::max(scale, std::abs(want));
            error = std::max(error, std::abs(want - std::complex<double>(dc->data[n], dc->imag[n])));
        }
        EXPECT_GT(scale, 0);
        // The tolerance is relative for large coefficients but never tighter than 1e-12, so quiet
        // cases don't fail on rounding.
        EXPECT_LT(error, 1e-12 * std::max(scale, 1.0));
        axFreeCQTBlock(block);
        xdvfree(input);
        axFreeCQT(r);
    }
    EXPECT_GE(folded, 5);
}

TEST(CQTTransform, BlockReadOuts)
{
    AxCQTConfig c = config(8000, 12, 100);
    c.block_length_ms = 0;
    c.block_length = 2048;
    c.flags = 0x108C;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    int h = axGetCQTBlockPushLength(r), n = axGetCQTNumBins(r), half = axGetCQTBlockResultLength(r);
    AxCQTBlock *block = axInitCQTBlock(r, nullptr, nullptr);
    std::vector<double> x = dsptest::signal(3, 5000);
    DVector *input = vectorOf(x);
    DVector *column = xdvalloc(n);
    // half is the first column past the valid range 0 to half - 1. Bad columns and a null record
    // are reported with -1.
    EXPECT_EQ(axCopyCQTBlockSpectrumAt(r, block, half, column), -1);
    EXPECT_EQ(axCopyCQTBlockSpectrumAt(r, block, -1, column), -1);
    EXPECT_EQ(axCopyCQTBlockSpectrumAt(nullptr, block, 0, column), -1);

    // remain_length cuts the push; the short push leaves a partial block.
    EXPECT_EQ(axProcessCQTBlock(r, input, 0, 100, block), h);
    // An empty block counts h samples as pushed, the silent first half, so a push of 100 brings it
    // to h + 100.
    EXPECT_EQ(block->pushed_length, h + 100);
    EXPECT_EQ(axGetCQTBlockCurrentValidResultLength(r, block), half);
    // Moving the buffer on by h leaves 100 valid samples after the new start, from h + 100 - h.
    // The new ones are pasted there, which is the returned position, and fill it to 100 + h.
    ASSERT_EQ(axProcessCQTBlock(r, input, 100, 0, block), 100);
    EXPECT_EQ(block->pushed_length, 100 + h);
    // The buffer keeps its 100-sample lag: new samples follow the valid ones.
    ASSERT_EQ(axProcessCQTBlock(r, input, 100 + h, 0, block), 100);

    // From the second step on a real column holds the root of the summed
    // powers of the overlapping coefficients, a complex one their sum.
    EXPECT_EQ(axCopyCQTBlockSpectrumAt(r, block, 3, column), n);
    // The last argument 0 asks for a complex column here, whose parts are compared with the direct
    // sums below.
    DVector *complex_column = xaxGetCQTBlockSpectrumAt(r, block, 3, 0);
    ASSERT_NE(complex_column, nullptr);
    for (int k = 0; k < n; k++) {
        const DVector *cur = block->coefficients->vector[k], *prev = block->previous->vector[k];
        // p is the coefficient nearest to column 3 when a channel may have fewer than maxM. q is
        // the same moment in the previous block, which started half a block earlier: with len =
        // maxM = 64, p is 3 and q is 3 + 32 = 35.
        int len = cur->length, p = static_cast<int>(std::floor((len - 1) * 3.0 / (r->maxM - 1) + 0.5)),
            q = p + (len - len / 2);
        std::complex<double> a(cur->data[p], cur->imag[p]), b(prev->data[q], prev->imag[q]);
        // std::norm is the squared magnitude, so this is the root of the summed powers and ignores
        // phase, unlike the complex sum checked next.
        EXPECT_NEAR(column->data[k], std::sqrt(std::norm(a) + std::norm(b)), 1e-12);
        EXPECT_NEAR(complex_column->data[k], (a + b).real(), 1e-12);
        EXPECT_NEAR(complex_column->imag[k], (a + b).imag(), 1e-12);
    }
    xdvfree(complex_column);

    // A half block of one channel: refused when the destination is short.
    int len = block->coefficients->vector[5]->length;
    // Room for the half block plus three values: offset 4 is one too many and must stay unchanged,
    // while offset 3 fits exactly and moves to the end.
    DVector *out = xdvrialloc(len / 2 + 3);
    int offset = 4;
    EXPECT_EQ(axCopyCQTBlockResult(r, block, 5, 1, out, &offset), -1);
    EXPECT_EQ(offset, 4);
    offset = 3;
    EXPECT_EQ(axCopyCQTBlockResult(r, block, 5, 1, out, &offset), len / 2);
    EXPECT_EQ(offset, 3 + len / 2);
    EXPECT_EQ(axCopyCQTBlockResult(r, block, n, 1, out, &offset), -1);
    xdvfree(out);

    EXPECT_EQ(axResetCQTBlock(block), 1);
    EXPECT_EQ(block->process_count, 0);
    // A reset block is back at the state before its first push, with the silent half counted as h
    // samples.
    EXPECT_EQ(block->pushed_length, h);
    EXPECT_EQ(axFreeCQTBlock(nullptr), 0);
    EXPECT_EQ(axProcessCQTBlock(r, input, 0, 0, nullptr), -1);
    xdvfree(column);
    axFreeCQTBlock(block);
    xdvfree(input);
    axFreeCQT(r);
}

TEST(CQTTransform, WholeInputReadOutsAndRefusals)
{
    AxCQTConfig c = config(8000, 12, 100);
    c.block_length = 1024;
    AxCQTRec *block_record = axInitCQT(&c);
    ASSERT_NE(block_record, nullptr);
    DVector *column = xdvalloc(axGetCQTNumBins(block_record));
    std::vector<double> x = dsptest::signal(1, 2000);
    DVector *input = vectorOf(x);
    // A block record refuses the whole-input calls, with 0 or a null list depending on the return
    // type.
    EXPECT_EQ(axExecCQTWholeInput(block_record, input, 1000, column, nullptr), 0);
    EXPECT_EQ(xaxExecCQTWholeInputAt(block_record, input, 0), nullptr);
    EXPECT_EQ(xaxExecICQTWholeInput(block_record, nullptr), nullptr);
    xdvfree(column);
    axFreeCQT(block_record);

    c = config(8000, 12, 100);
    c.whole_input_length = 2000;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    // The reverse also holds: a whole-input record can't create a block.
    EXPECT_EQ(axInitCQTBlock(r, nullptr, nullptr), nullptr);
    column = xdvrialloc(axGetCQTNumBins(r));
    DVectors *list = nullptr;
    // The coefficient list is handed out through the last argument and then belongs to the caller,
    // who frees it below.
    ASSERT_EQ(axExecCQTWholeInput(r, input, 1000, column, &list), 1);
    ASSERT_NE(list, nullptr);
    // A position far past the end is clamped to the last coefficient of each channel.
    DVector *at = xaxGetCQTSpectrumAt(r, list, 1 << 30, 0);
    DVector *centre = xaxGetCQTCenterSpectrum(r, list, 0);
    ASSERT_NE(at, nullptr);
    ASSERT_NE(centre, nullptr);
    for (int k = 0; k < list->num_vector; k++) {
        const DVector *v = list->vector[k];
        EXPECT_EQ(at->data[k], v->data[v->length - 1]);
        // The centre index rounds down: 3 for eight coefficients, 4 for nine.
        EXPECT_EQ(centre->data[k], v->data[(v->length - 1) / 2]);
        EXPECT_EQ(column->data[k], centre->data[k]);
        EXPECT_EQ(column->imag[k], centre->imag[k]);
    }
    EXPECT_EQ(axCopyCQTCenterSpectrumChecked(r, list, nullptr), -1);
    xdvfree(at);
    xdvfree(centre);
    xdvsfree(list);
    xdvfree(column);
    xdvfree(input);
    axFreeCQT(r);
}

// Is non-zero only close to the centre, so neighbouring channels no longer meet and some FFT bins
// are covered by no window.
double narrowWindow(double x) { return std::fabs(x) < 0.05 ? 1.0 : 0.0; }

TEST(CQTTransform, FrameWithUncoveredBinsIsRefused)
{
    AxCQTConfig c = config(8000, 12, 100);
    c.whole_input_length = 2000;
    c.window_func = narrowWindow;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    std::vector<double> x = dsptest::signal(2, 2000);
    DVector *input = vectorOf(x);
    // The forward transform still works with gaps between the windows; only the inverse has to
    // divide by their combined coverage and refuses.
    DVectors *list = xaxExecCQTWholeInputAt(r, input, 0);
    ASSERT_NE(list, nullptr);
    WarningCapture capture;
    EXPECT_EQ(xaxExecICQTWholeInput(r, list), nullptr);
    EXPECT_NE(g_warnings.find("not invertible"), std::string::npos);
    // The refusal is also recorded as a progress value of -2.
    EXPECT_EQ(r->progress_percent, -2);
    xdvsfree(list);
    xdvfree(input);
    axFreeCQT(r);
}

} // namespace

// The input spectra read the fftl samples centred on the given position, with
// zeros before the input's start, even for a centre before sample 0.
TEST(CQTTransform, InputSpectraReadAroundTheCentre)
{
    AxCQTConfig c = config(8000, 12, 100);
    c.whole_input_length = 16;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->fftl, 16);
    std::vector<double> x(40, 0.0);
    // A single impulse has a spectrum known in closed form, which shows exactly where the read
    // began.
    x[0] = 1;
    DVector *input = vectorOf(x);
    // The impulse lands at index 8 - centre of the transformed stretch.
    for (int centre : {0, 3, -1, -5}) {
        SCOPED_TRACE(centre);
        DVector *spectrum = xaxExecCQTInputFFT(r, input, centre, nullptr);
        ASSERT_NE(spectrum, nullptr);
        ASSERT_EQ(spectrum->length, 16);
        // The stretch runs from centre - 8 to centre + 7, so sample 0 appears at 5 for centre 3
        // and at 13 for centre -5.
        int at = 8 - centre;
        for (int k = 0; k < 16; k++) {
            // An impulse at index n transforms to unit magnitude with a phase of -2 pi n k / 16,
            // so a shift by one sample would be seen at once.
            std::complex<double> want = std::polar(1.0, -2 * M_PI * at * k / 16);
            EXPECT_NEAR(spectrum->data[k], want.real(), 1e-12) << k;
            EXPECT_NEAR(spectrum->imag[k], want.imag(), 1e-12) << k;
        }
        xdvfree(spectrum);
        DVector *power = xaxGetCQTInputSpectrum(r, input, centre, nullptr, 1.0);
        ASSERT_NE(power, nullptr);
        // A real input of 16 samples has 16 / 2 + 1 = 9 distinct bins, and the impulse has power 1
        // in each.
        ASSERT_EQ(power->length, 9);
        for (int k = 0; k < 9; k++) EXPECT_NEAR(power->data[k], 1.0, 1e-12) << k;
        xdvfree(power);
    }
    // Past the end of the input only zeros remain.
    DVector *beyond = xaxExecCQTInputRealFFT(r, input, 100, nullptr);
    // Centre 100 would read samples 92 to 107 of an input that has only 40.
    ASSERT_NE(beyond, nullptr);
    for (int k = 0; k < 16; k++) EXPECT_EQ(beyond->data[k], 0.0) << k;
    xdvfree(beyond);
    xdvfree(input);
    axFreeCQT(r);
}

// The slicing windows of the block mode against scipy's Hann halves, and
// the property the block mode relies on: windows half a block apart add up
// to one.
TEST(CQTTransform, SlicingWindowsMatchScipyAndAddUpToOne)
{
    std::ifstream in(AX_FIXTURE_DIR "/dsp/cqt_slicing_window.txt");
    ASSERT_TRUE(in.good());
    int cases = 0, fftl = 0, B = 0, length = 0;
    double factor = 0;
    // A header of four numbers is followed by length window values, which the inner loop must use
    // up completely before the next header is read.
    while (in >> fftl >> B >> factor >> length) {
        SCOPED_TRACE(testing::Message() << "fftl " << fftl << ", block " << B << ", factor " << factor);
        DVector *w = xdvsnsgtf_real_get_window_for_block(fftl, B, factor);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->length, length);
        for (int i = 0; i < length; i++) {
            double want = 0;
            in >> want;
            EXPECT_NEAR(w->data[i], want, 1e-15) << i;
        }
        xdvfree(w);
        ++cases;
    }
    // A fixture cut short would end the loop early without an error, so the number of cases is
    // checked.
    EXPECT_EQ(cases, 5);

    for (double factor_used : {2.0, 8.0, 31.0}) {
        SCOPED_TRACE(factor_used);
        const int block = 2048;
        DVector *w = xdvsnsgtf_real_get_window_for_block(block, block, factor_used);
        ASSERT_NE(w, nullptr);
        // Each sample lies in two blocks, at i + 1024 in one and at i in the next. As the two
        // weights add up to one, overlap-adding the blocks returns the original signal.
        for (int i = 0; i < block / 2; i++) ASSERT_NEAR(w->data[i] + w->data[i + block / 2], 1.0, 1e-15) << i;
        xdvfree(w);
    }
}
