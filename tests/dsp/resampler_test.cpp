// The streaming resampler: pieces of any size give the whole-signal result.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/dot.h"
#include "dsp/fir_design.h"
#include "dsp/polyphase.h"
#include "dsp/resampler.h"
#include "dsp_helpers.h"
#include "filter_fixture.h"

using filtertest::maxAbsDiff;
using filtertest::values;
using filtertest::vec;

namespace {

AxResampleRec *openResampler(int channels, int max_input, int options)
{
    AxResampleConfig cfg;
    // Fill in the defaults first; the assignments that follow override just what a test varies.
    // The caller owns the record and closes it with axResampleClose.
    EXPECT_EQ(axResampleInitConfig(&cfg, 1), 1);
    cfg.num_channel = channels;
    // The limit counts values over all channels, not frames, which is why streamChannels passes
    // channels * frames.
    cfg.max_input_buf_length = max_input;
    cfg.options = options;
    return axResampleOpen(&cfg);
}

// Streams x (channel-blocked per piece) in pieces of random sizes and
// returns channel 0's output with the flush.
std::vector<double> streamInPieces(AxResampleRec *rec, const std::vector<double> &x, int max_out,
                                   unsigned seed, int max_piece)
{
    std::mt19937 gen(seed);
    // Zero is among the sizes, so empty pieces in mid-stream are tried too. The fixed seed makes a
    // failing split repeatable.
    std::uniform_int_distribution<int> size(0, max_piece);
    // max_out has to come from the axResampleSetRatio call on this same record, as it depends on
    // the record's input limit.
    std::vector<double> out, buf(max_out);
    size_t pos = 0;
    while (pos < x.size()) {
        int n = std::min<int>(size(gen), static_cast<int>(x.size() - pos));
        int got = axResampleProcess(rec, x.data() + pos, n, buf.data(), nullptr);
        EXPECT_GE(got, 0);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        pos += n;
    }
    // The last input still has outputs due from the filter's tail. Without the flush the stream
    // would end short of the whole-signal result.
    int tail = axResampleFlush(rec, buf.data());
    out.insert(out.end(), buf.begin(), buf.begin() + tail);
    return out;
}

// Every output of a stream of x (channels interleaved, frames per buffer)
// with the ratio's own filter and no delay compensation, per channel.
std::vector<std::vector<double>> streamChannels(const std::vector<double> &x, int channels, int frames,
                                                int up, int down)
{
    AxResampleRec *rec =
        openResampler(channels, channels * frames,
                      AX_RESAMPLE_OPTION_INPUT_INTERLEAVED | AX_RESAMPLE_OPTION_OUTPUT_INTERLEAVED);
    int max_out = 0;
    EXPECT_EQ(axResampleSetRatio(rec, up, down, &max_out, nullptr), 1);
    std::vector<double> buf(max_out), all;
    // Steps by whole frames, so a buffer does not split a frame between channels. With 9000 frames
    // in buffers of 4096 the last one holds 808.
    for (size_t pos = 0; pos < x.size(); pos += static_cast<size_t>(channels) * frames) {
        int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(channels) * frames, x.size() - pos));
        int got = axResampleProcess(rec, x.data() + pos, n, buf.data(), nullptr);
        EXPECT_GE(got, 0);
        // A failed call returns a negative count; clamping it keeps the insert range valid after
        // the expectation has recorded the failure.
        all.insert(all.end(), buf.begin(), buf.begin() + std::max(got, 0));
    }
    int tail = axResampleFlush(rec, buf.data());
    all.insert(all.end(), buf.begin(), buf.begin() + tail);
    axResampleClose(rec);
    std::vector<std::vector<double>> out(channels);
    // Process and flush both write interleaved output, so the position modulo the channel count
    // gives the channel throughout the joined stream.
    for (size_t i = 0; i < all.size(); i++) out[i % channels].push_back(all[i]);
    return out;
}

} // namespace

TEST(Resampler, FourWayInnerProductsRoundAsOne)
{
    // Every length around the eight partial sums and the tails, distinct
    // rows and one shared row, in the processor's widest form and the
    // two-lane one: the very bits of dot().
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> a(4 * 160), b(4 * 160);
    for (double &v : a) v = u(gen);
    for (double &v : b) v = u(gen);
    for (const axdsp::Dot4Kernels *kernels : {&axdsp::dot4Kernels(), &axdsp::dot4Baseline()})
        for (int n : {0, 1, 7, 8, 9, 15, 16, 17, 31, 64, 145, 146, 147, 160}) {
            // The four rows start at unlike offsets, so the kernels also meet data that is not
            // aligned to their lanes. The furthest reach is 480 + 160 = 640, exactly the size of
            // the arrays.
            const double *rows[4] = {a.data() + 3, a.data() + 160, a.data() + 321, a.data() + 479};
            const double *xs[4] = {b.data(), b.data() + 161, b.data() + 322, b.data() + 480};
            double distinct[4], shared[4];
            kernels->distinct(rows, xs, n, distinct);
            kernels->shared(rows, xs, n, shared);
            for (int k = 0; k < 4; k++) {
                // Compared with plain equality on purpose: a kernel that adds its partial sums in
                // another order would differ in the last bits and fail here.
                EXPECT_EQ(distinct[k], axdsp::dot(rows[k], xs[k], n)) << n << " " << k;
                // The shared form multiplies all four vectors by rows[0]; the other row pointers
                // must not influence the result.
                EXPECT_EQ(shared[k], axdsp::dot(rows[0], xs[k], n)) << n << " " << k;
            }
        }
}

TEST(Resampler, StreamIsTheConvolutionToTheLastBit)
{
    // Each output of the stream is the one value of the convolution at its
    // up-sampled index, summed as one inner product over the input: for
    // ratios, buffer sizes, lengths and channel counts that take the
    // kernels through whole blocks of a phase, short ones and the edges.
    struct Case {
        int up, down, channels, frames, length;
    };
    const Case cases[] = {{160, 147, 2, 4096, 9000}, {147, 160, 2, 4096, 9000}, {160, 147, 1, 700, 3001},
                          {3, 2, 3, 64, 1000},       {2, 3, 1, 5, 333},         {7, 1, 2, 33, 120},
                          {1, 4, 1, 1000, 4099},     {37, 34, 4, 97, 2000}};
    for (const Case &c : cases) {
        std::vector<double> x = dsptest::signal(static_cast<unsigned>(c.up + c.down), c.length * c.channels);
        std::vector<std::vector<double>> out = streamChannels(x, c.channels, c.frames, c.up, c.down);
        int m = std::max(c.up, c.down);
        // The same design as the resampler's own filter for this ratio. The bit-for-bit comparison
        // below depends on the coefficients being identical.
        DVector *h = xdvlowpass(0.95 / m, 60, 0.05 / m, c.up);
        axdsp::Polyphase pp;
        ASSERT_TRUE(axdsp::makePolyphase(pp, h->data, h->length, c.up, c.down));
        int delay = h->length / 2;
        // Without delay compensation the stream starts at the delay modulo down, so that its
        // output grid still passes through the filter's centre. With a delay of 100 and down 3 it
        // starts at 1, and output 33 falls on 1 + 99 = 100. If down is not smaller than the delay,
        // it starts at 0.
        int64_t first = c.down < delay ? delay % c.down : 0;
        for (int ch = 0; ch < c.channels; ch++) {
            std::vector<double> own(c.length);
            // Pick this channel's samples out of the interleaved signal, since the reference
            // convolution works on one channel.
            for (int i = 0; i < c.length; i++) own[i] = x[static_cast<size_t>(i) * c.channels + ch];
            SCOPED_TRACE(testing::Message() << c.up << "/" << c.down << " channel " << ch);
            ASSERT_FALSE(out[ch].empty());
            // Mismatches are counted so that a wrong kernel reports one number per channel instead
            // of thousands of failures.
            int wrong = 0;
            for (size_t k = 0; k < out[ch].size(); k++)
                wrong += out[ch][k] != axdsp::polyphaseValue(pp, own.data(), 0, c.length,
                                                             first + static_cast<int64_t>(k) * c.down);
            EXPECT_EQ(wrong, 0);
            DVector *xv = vec(own);
            // The start and the length are those of the stream, flushed tail included; the
            // function's default length need not cover that tail.
            DVector *whole = xdvresamplepoly(xv, h, c.up, c.down, static_cast<int>(first),
                                             static_cast<int>(out[ch].size()));
            // The whole-vector form must agree to the last bit too, which ties all three ways of
            // computing the same outputs together.
            EXPECT_EQ(values(whole), out[ch]);
            xdvfree(xv);
            xdvfree(whole);
        }
        xdvfree(h);
    }
}

TEST(Resampler, PiecesOfAnySizeEqualOneCall)
{
    for (int options : {0, AX_RESAMPLE_OPTION_COMPENSATE_DELAY}) {
        for (auto ratio : {std::pair{37, 34}, std::pair{34, 37}, std::pair{3, 1}, std::pair{1, 4}}) {
            std::vector<double> x = dsptest::signal(21, 2000);
            AxResampleRec *whole = openResampler(1, 2000, options);
            int max_out = 0, delay = 0;
            ASSERT_EQ(axResampleSetRatio(whole, ratio.first, ratio.second, &max_out, &delay), 1);
            // The piece sizes are random here as well, between 0 and 2000, so this stream may take
            // more than one call. The comparison with xdvresamplepoly below is the one that does
            // not depend on pieces at all.
            std::vector<double> one = streamInPieces(whole, x, max_out, 1, 2000);
            for (unsigned seed : {2u, 3u}) {
                AxResampleRec *rec = openResampler(1, 97, options);
                // This overwrites max_out with the bound for inputs of at most 97 values, which is
                // the size the next stream's buffer needs.
                ASSERT_EQ(axResampleSetRatio(rec, ratio.first, ratio.second, &max_out, &delay), 1);
                std::vector<double> pieces = streamInPieces(rec, x, max_out, seed, 97);
                EXPECT_EQ(pieces.size(), one.size()) << ratio.first << "/" << ratio.second;
                EXPECT_LT(maxAbsDiff(pieces, one), 1e-13);
                axResampleClose(rec);
            }
            // And both equal the whole-vector conversion from the same start.
            int m = std::max(ratio.first, ratio.second);
            DVector *h = xdvlowpass(0.95 / m, 60, 0.05 / m, ratio.first);
            int d = h->length / 2;
            // With compensation the output starts at the filter's centre. Otherwise it starts at
            // the centre's remainder modulo down, the rule that StreamIsTheConvolutionToTheLastBit
            // uses.
            int first = options ? d : (ratio.second < d ? d % ratio.second : 0);
            DVector *xv = vec(x);
            DVector *ref =
                xdvresamplepoly(xv, h, ratio.first, ratio.second, first, static_cast<int>(one.size()));
            EXPECT_LT(maxAbsDiff(one, values(ref)), 1e-13);
            for (DVector *v : {h, xv, ref}) xdvfree(v);
            axResampleClose(whole);
        }
    }
}

TEST(Resampler, ShortFirstBufferKeepsTheOffset)
{
    // A first buffer shorter than the delay used to put the offset wrong.
    std::vector<double> x = dsptest::signal(4, 600);
    AxResampleRec *a = openResampler(1, 600, AX_RESAMPLE_OPTION_COMPENSATE_DELAY);
    AxResampleRec *b = openResampler(1, 600, AX_RESAMPLE_OPTION_COMPENSATE_DELAY);
    int max_out = 0;
    ASSERT_EQ(axResampleSetRatio(a, 2, 3, &max_out, nullptr), 1);
    ASSERT_EQ(axResampleSetRatio(b, 2, 3, &max_out, nullptr), 1);
    std::vector<double> outa(max_out), outb(max_out), all_b;
    int na = axResampleProcess(a, x.data(), 600, outa.data(), nullptr);
    for (int start : {0, 1, 3}) {
        // Pieces of 1, 2 and 597 samples at 0, 1 and 3 cover the same 600 samples that the other
        // record gets in one call.
        int len = start == 0 ? 1 : (start == 1 ? 2 : 597);
        int got = axResampleProcess(b, x.data() + start, len, outb.data(), nullptr);
        ASSERT_GE(got, 0);
        all_b.insert(all_b.end(), outb.begin(), outb.begin() + got);
    }
    // Neither stream is flushed, so this compares what the process calls alone deliver. An offset
    // kept wrongly between calls would change the count or shift the values.
    ASSERT_EQ(static_cast<int>(all_b.size()), na);
    for (int i = 0; i < na; i++) EXPECT_NEAR(all_b[i], outa[i], 1e-14);
    axResampleClose(a);
    axResampleClose(b);
}

TEST(Resampler, PassThroughLayoutsAndLimits)
{
    AxResampleRec *rec =
        openResampler(2, 8, AX_RESAMPLE_OPTION_COMPENSATE_DELAY | AX_RESAMPLE_OPTION_INPUT_INTERLEAVED);
    DVector *one = vec({1});
    int max_out = 0, delay = -1;
    // A single tap of 1 leaves the values unchanged, so what remains to be seen is the change of
    // layout. Its centre is at 0, hence the delay of 0.
    ASSERT_EQ(axResampleSetRatioWithFilter(rec, one, 1, 1, &max_out, &delay), 1);
    EXPECT_EQ(delay, 0);
    double in[8] = {1, 10, 2, 20, 3, 30, 4, 40};
    std::vector<double> out(max_out);
    // Lengths and return values count all channels: 8 is four frames of two. The input is
    // interleaved and the output is not, so channel 0 comes out first as 1, 2, 3, 4.
    ASSERT_EQ(axResampleProcess(rec, in, 8, out.data(), nullptr), 8);
    EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 8),
              (std::vector<double>{1, 2, 3, 4, 10, 20, 30, 40}));
    // Lengths the buffers cannot hold are refused.
    EXPECT_EQ(axResampleProcess(rec, in, 9, out.data(), nullptr), -1);
    // Three values do not make whole frames of two channels. The 9 before it is over the limit of
    // 8 set when the record was opened.
    EXPECT_EQ(axResampleProcess(rec, in, 3, out.data(), nullptr), -1);
    EXPECT_EQ(axResampleProcess(rec, in, -2, out.data(), nullptr), -1);
    EXPECT_EQ(axResampleProcess(nullptr, in, 2, out.data(), nullptr), -1);
    // However much output is asked for, the suggested input must not exceed the limit the record
    // was opened with.
    EXPECT_LE(axResampleGetNextMaxInputBufferLength(rec, 1000), 8);
    xdvfree(one);
    axResampleClose(rec);
    AxResampleRec *unset = openResampler(1, 8, 0);
    // No ratio has been set on this record, so there is no filter to run and the call must be
    // refused.
    EXPECT_EQ(axResampleProcess(unset, in, 2, out.data(), nullptr), -1);
    axResampleClose(unset);
    AxResampleConfig cfg;
    EXPECT_EQ(axResampleInitConfig(&cfg, 1001), 0);
    EXPECT_EQ(axResampleInitConfig(&cfg, -1), 0);
    EXPECT_EQ(axResampleInitConfig(nullptr, 1), 0);
}

TEST(Resampler, IntegerOutputClips)
{
    AxResampleConfig cfg;
    axResampleInitConfig(&cfg, 1);
    cfg.options = AX_RESAMPLE_OPTION_COMPENSATE_DELAY;
    cfg.output_samp_bit = 16;
    cfg.max_input_buf_length = 4;
    AxResampleRec *rec = axResampleOpen(&cfg);
    DVector *two = vec({2});
    int max_out = 0;
    ASSERT_EQ(axResampleSetRatioWithFilter(rec, two, 1, 1, &max_out, nullptr), 1);
    // The filter doubles the input, so 0.9 becomes 1.8 of full scale. Scaled to 16 bits that is
    // about 58982, which would wrap to a negative number if it were not clipped; 0.25 becomes 0.5,
    // about 16384, and stays as it is.
    double in[4] = {0.9, -0.9, 0.25, 0};
    std::vector<int16_t> out(max_out);
    ASSERT_EQ(axResampleProcess(rec, in, 4, out.data(), nullptr), 4);
    EXPECT_GT(out[0], 30000);
    EXPECT_LT(out[1], -30000);
    EXPECT_GT(out[2], 16000);
    xdvfree(two);
    axResampleClose(rec);
}

TEST(Resampler, FloatOutputKeepsValuesBeyondFullScale)
{
    // Only integer outputs have a range to clip to; float samples above
    // 1 are ordinary values and used to come out as 1.
    AxResampleConfig cfg;
    axResampleInitConfig(&cfg, 1);
    cfg.options = AX_RESAMPLE_OPTION_COMPENSATE_DELAY;
    // This setting selects float samples, so the output buffer's element type has to be float to
    // match.
    cfg.output_samp_bit = 33;
    cfg.max_input_buf_length = 4;
    AxResampleRec *rec = axResampleOpen(&cfg);
    DVector *two = vec({2});
    int max_out = 0;
    ASSERT_EQ(axResampleSetRatioWithFilter(rec, two, 1, 1, &max_out, nullptr), 1);
    double in[4] = {0.9, -0.9, 0.25, 0};
    std::vector<float> out(max_out);
    ASSERT_EQ(axResampleProcess(rec, in, 4, out.data(), nullptr), 4);
    // The input and filter are those of IntegerOutputClips, so only the output format explains why
    // 1.8 survives here.
    EXPECT_FLOAT_EQ(out[0], 1.8f);
    EXPECT_FLOAT_EQ(out[1], -1.8f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    xdvfree(two);
    axResampleClose(rec);
}

TEST(Resampler, FrequencySetUpAndFlushLength)
{
    AxResampleRec *rec = openResampler(1, 256, 0);
    int max_out = 0, delay = 0;
    double fs = axResampleSetFrequency(rec, &max_out, &delay, 48000, 44100);
    // The default tolerance picks 34/37 over the exact 147/160, so the rate reached is about
    // 44108.1 and not 44100.
    EXPECT_DOUBLE_EQ(fs, 48000.0 * 34 / 37);
    std::vector<double> x = dsptest::signal(8, 256), out(max_out);
    ASSERT_GE(axResampleProcess(rec, x.data(), 256, out.data(), nullptr), 0);
    int m = 37;
    DVector *h = xdvlowpass(0.95 / m, 60, 0.05 / m, 34);
    // With no buffer, the flush just reports its length. The tail extends h->length - 1 values
    // past the last input at the up-sampled rate, and every 37th is an output, rounded up: 99 such
    // values would give (99 + 36) / 37 = 3.
    EXPECT_EQ(axResampleFlush(rec, nullptr), (h->length - 1 + 36) / 37);
    // A rate of zero has no ratio, and the refusal is reported as a resulting rate of 0.
    EXPECT_EQ(axResampleSetFrequency(rec, &max_out, &delay, 0.0, 44100), 0.0);
    xdvfree(h);
    axResampleClose(rec);
}
