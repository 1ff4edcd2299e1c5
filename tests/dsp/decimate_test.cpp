// Whole-vector and streaming decimation.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/decimate.h"
#include "dsp_helpers.h"
#include "filter_fixture.h"

using filtertest::maxAbsDiff;
using filtertest::ref;
using filtertest::values;
using filtertest::vec;

namespace {

// Runs x through one decimator record in consecutive pieces and joins the outputs, so the result
// can be compared with a whole-vector call. piece is also the maximum input length given at open,
// and max_out from that call sizes buf for each step.
std::vector<double> streamed(int r, int order, int options, const std::vector<double> &x, int piece)
{
    int max_out = 0, delay = 0;
    AxDecimateRec *rec = axDecimateOpen(r, order, piece, options, &max_out, &delay);
    EXPECT_NE(rec, nullptr);
    std::vector<double> out, buf(max_out);
    for (size_t pos = 0; pos < x.size(); pos += piece) {
        int n = std::min<int>(piece, static_cast<int>(x.size() - pos));
        // The final piece must carry the flag, even when it is full. With 1000 samples and piece
        // 77, twelve pieces cover 924 and the last holds 76; with piece 100 the tenth is both full
        // and last.
        bool last = pos + n >= x.size();
        int got = axDecimateProcess(rec, x.data() + pos, n, buf.data(), last, nullptr);
        EXPECT_GE(got, 0);
        EXPECT_LE(got, max_out);
        // A refused call returns -1. Clamping it to 0 makes the inserted range empty instead of
        // letting its end precede its start.
        out.insert(out.end(), buf.begin(), buf.begin() + std::max(got, 0));
    }
    axDecimateClose(rec);
    return out;
}

} // namespace

TEST(Decimate, WholeVectorBasics)
{
    DVector *x = vec(dsptest::signal(13, 100));
    // Factor 1 must hand back the input values unchanged, while factor 0 below gives a null
    // result.
    DVector *c = xdvdecimateex(x, 1, 0, 0);
    EXPECT_EQ(values(c), values(x));
    EXPECT_EQ(xdvdecimateex(x, 0, 0, 0), nullptr);
    DVector *d = xdvdecimate(x, 3);
    ASSERT_NE(d, nullptr);
    // The length rounds up: 100 samples at factor 3 give 34 outputs, not 33.
    EXPECT_EQ(d->length, 34);
    DVector *f = xdvdecimateex(x, 3, 30, AX_DECIMATE_OPTION_FIR | AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION);
    EXPECT_LT(maxAbsDiff(values(f), ref("decimate_fir")), 1e-14);
    DVector *fc = xdvdecimateex(x, 3, 30, AX_DECIMATE_OPTION_FIR);
    EXPECT_EQ(fc->length, 34);
    for (DVector *v : {x, c, d, f, fc}) xdvfree(v);
}

TEST(Decimate, LargeFactorsStayStable)
{
    // One order-8 transfer function at a cut-off of 0.8/256 has poles
    // outside the unit circle; the sections keep the output bounded.
    std::vector<double> s(8192);
    // One period is 4096 samples, so factor 256 leaves 16 outputs per period and 32 in total.
    for (size_t i = 0; i < s.size(); i++) s[i] = std::sin(2 * M_PI * i / 4096.0);
    DVector *x = vec(s);
    for (int options : {0, AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION}) {
        DVector *y = xdvdecimateex(x, 256, 0, options);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->length, 32);
        for (double v : values(y)) EXPECT_LT(std::fabs(v), 1.1);
        xdvfree(y);
    }
    // Output 31 lies on sample 8191 and output 4 on 8191 - 27 x 256 = 1279. The four outputs at
    // either end are left out of the comparison, as the filter has no full signal around it there.
    DVector *y = xdvdecimateex(x, 256, 0, 0);
    // Zero-phase: output i lies on input sample 8191 - (31 - i) x 256.
    for (int i = 4; i < 28; i++) EXPECT_NEAR(y->data[i], s[8191 - (31 - i) * 256], 0.02) << i;
    xdvfree(y);
    xdvfree(x);
}

TEST(Decimate, HighOrderChebyshevKeepsTheGain)
{
    // A slow sine keeps its amplitude (the pass band's ripple is 0.05 dB)
    // for every factor and order. Order 16 at r = 8 needs the sections, and
    // zero-phase filtering them one by one, each with a short extension,
    // used to blow the edges up about a hundredfold; order 12 at r = 16 is
    // stable as one transfer function but too inexact (gain 1.6).
    std::vector<double> s(20000);
    for (size_t i = 0; i < s.size(); i++) s[i] = std::sin(2 * M_PI * i / 10000.0);
    DVector *x = vec(s);
    struct Case {
        int r, order;
    } cases[] = {{8, 16}, {16, 12}, {16, 16}, {26, 12}, {40, 8}, {3, 16}};
    for (const Case &c : cases) {
        for (int options : {0, AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION}) {
            DVector *y = xdvdecimateex(x, c.r, c.order, options);
            ASSERT_NE(y, nullptr);
            // The peak is taken over the whole output, edges included, so a blow-up at either end
            // shows as well as a wrong gain.
            double peak = 0.0;
            for (double v : values(y)) peak = std::max(peak, std::fabs(v));
            // A ripple of 0.05 dB is a factor of about 1.006, which fits well within 0.02.
            EXPECT_NEAR(peak, 1.0, 0.02) << c.r << " " << c.order << " " << options;
            xdvfree(y);
        }
    }
    xdvfree(x);
}

TEST(Decimate, StreamingFollowsTheWholeVector)
{
    std::vector<double> x = dsptest::signal(19, 1000);
    DVector *xv = vec(x);
    struct Case {
        int r, order, options;
    } cases[] = {
        {3, 30, AX_DECIMATE_OPTION_FIR | AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION},
        {4, 30, AX_DECIMATE_OPTION_FIR},
        {3, 8, AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION},
    };
    for (const Case &c : cases) {
        DVector *whole = xdvdecimateex(xv, c.r, c.order, c.options);
        // The split must not change the result. 77 is a multiple of neither 3 nor 4, so pieces end
        // between output samples and the record has to carry its position over; 1000 passes
        // everything in one call.
        for (int piece : {100, 77, 1000}) {
            std::vector<double> s = streamed(c.r, c.order, c.options, x, piece);
            EXPECT_LT(maxAbsDiff(s, values(whole)), 1e-12) << c.r << " " << c.options << " " << piece;
        }
        xdvfree(whole);
    }
    xdvfree(xv);
}

TEST(Decimate, StreamingRefusesBadLengths)
{
    int max_out = 0;
    AxDecimateRec *rec = axDecimateOpen(2, 0, 64, AX_DECIMATE_OPTION_FIR, &max_out, nullptr);
    ASSERT_NE(rec, nullptr);
    std::vector<double> in(65, 1.0), out(max_out);
    // The record was opened for at most 64 samples, so 65 is one too many.
    EXPECT_EQ(axDecimateProcess(rec, in.data(), 65, out.data(), 0, nullptr), -1);
    EXPECT_EQ(axDecimateProcess(rec, in.data(), -1, out.data(), 0, nullptr), -1);
    // An empty piece is valid input, and the record still works after the two refused calls.
    EXPECT_GE(axDecimateProcess(rec, in.data(), 0, out.data(), 0, nullptr), 0);
    EXPECT_GE(axDecimateProcess(rec, in.data(), 64, out.data(), 1, nullptr), 0);
    EXPECT_EQ(axDecimateProcess(nullptr, in.data(), 4, out.data(), 0, nullptr), -1);
    axDecimateClose(rec);
    // Options 0, the zero-phase setting of the tests above, together with a null max_out must
    // yield no record.
    EXPECT_EQ(axDecimateOpen(2, 0, 64, 0, nullptr, nullptr), nullptr);
}
