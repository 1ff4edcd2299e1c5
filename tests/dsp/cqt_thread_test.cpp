// Worker threads of the constant-Q transform: the same coefficients and
// signals as in the calling thread, the channel split and aborted runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "dsp/cqt.h"
#include "dsp_helpers.h"

namespace {

// Runs the constant-Q transform with and without worker threads and requires matching results.
// blockConfig builds configs that differ only in the worker count, so a serial record can serve as
// the reference for a threaded one; block_length_ms is cleared to make the 8192-sample block
// length count. Forward coefficients are compared exactly, inverse output within a small
// tolerance. Other tests check how channels are divided among workers and that a callback abort
// fails one run but leaves the record usable.
AxCQTConfig blockConfig(int threads)
{
    AxCQTConfig c;
    axInitCQTConfig(&c, 3);
    c.block_length_ms = 0;
    c.block_length = 8192;
    c.min_freq = 40;
    c.num_thread = threads;
    return c;
}

// Copies the samples into a new vector that the caller releases with xdvfree.
DVector *vectorOf(const std::vector<double> &x)
{
    DVector *v = xdvalloc(static_cast<int>(x.size()));
    std::copy(x.begin(), x.end(), v->data);
    return v;
}

// Compares with !=, so a single differing bit of rounding fails. Both lists must be complex,
// because imag is read without a check.
bool sameLists(const DVectors *a, const DVectors *b)
{
    if (a->num_vector != b->num_vector) return false;
    for (int k = 0; k < a->num_vector; k++) {
        const DVector *u = a->vector[k], *v = b->vector[k];
        if (u->length != v->length) return false;
        for (int j = 0; j < u->length; j++)
            if (u->data[j] != v->data[j] || u->imag[j] != v->imag[j]) return false;
    }
    return true;
}

TEST(CQTThread, ChannelSplit)
{
    AxCQTConfig c = blockConfig(0);
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->num_thread, 0);
    EXPECT_EQ(r->thread_recs, nullptr);
    // With zero workers there is no table to release, and the function reports that with 0.
    EXPECT_EQ(axCQTThreadFree(r), 0);
    axFreeCQT(r);

    // Two bins per octave: about twenty channels, fewer than 1000 workers.
    for (int threads : {1, 3, 4, 1000}) {
        SCOPED_TRACE(threads);
        c = blockConfig(threads);
        // Few channels make the worker limit matter: a request for 1000 must shrink to at most one
        // worker per channel.
        c.bins_per_octave = 2;
        r = axInitCQT(&c);
        ASSERT_NE(r, nullptr);
        ASSERT_GE(r->num_thread, 1);
        EXPECT_LE(r->num_thread, std::min(threads, r->total_nbins));
        if (threads == 1000) {
            EXPECT_LT(r->num_thread, 30);
        }
        // Contiguous ranges from Nyquist down to DC.
        int next = r->total_nbins - 1;
        // next is the channel the following worker has to start from. With 20 channels split
        // evenly among four workers it would run 19, 14, 9, 4 and end at -1, which proves that no
        // channel is skipped or handled twice.
        for (int k = 0; k < r->num_thread; k++) {
            EXPECT_EQ(r->thread_recs[k].last_channel, next);
            // No worker may have an empty range.
            EXPECT_LE(r->thread_recs[k].first_channel, r->thread_recs[k].last_channel);
            next = r->thread_recs[k].first_channel - 1;
        }
        EXPECT_EQ(next, -1);
        EXPECT_EQ(axFreeCQT(r), 1);
    }
}

// A worker count far beyond the channels used to size the worker table in
// an int that wrapped: a tiny table, then a clear past its end.
TEST(CQTThread, HugeWorkerCountsGetAtMostOneWorkerPerChannel)
{
    // The record must still come up with a worker count between 1 and the number of channels.
    AxCQTConfig c = blockConfig(200000000);
    c.bins_per_octave = 2;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_GE(r->num_thread, 1);
    EXPECT_LE(r->num_thread, r->total_nbins);
    EXPECT_EQ(axFreeCQT(r), 1);
}

TEST(CQTThread, SameResultsAsSingleThreaded)
{
    // 12788 samples with pushes of 4096: the fourth push holds only 500 new samples and the fifth
    // starts past the end, so short and empty pushes are compared too.
    std::vector<double> x = dsptest::signal(11, 3 * 4096 + 500);
    DVector *input = vectorOf(x);
    AxCQTConfig c0 = blockConfig(0), c4 = blockConfig(4);
    AxCQTRec *r0 = axInitCQT(&c0), *r4 = axInitCQT(&c4);
    ASSERT_NE(r0, nullptr);
    ASSERT_NE(r4, nullptr);
    ASSERT_EQ(r4->num_thread, 4);
    AxCQTBlock *b0 = axInitCQTBlock(r0, nullptr, nullptr), *b4 = axInitCQTBlock(r4, nullptr, nullptr);
    int h = axGetCQTBlockPushLength(r0);
    DVector *out0 = xdvalloc(8 * h + 8192), *out4 = xdvalloc(8 * h + 8192);
    // The inverse adds into the output, so both vectors have to start at zero.
    std::fill(out0->data, out0->data + out0->length, 0.0);
    std::fill(out4->data, out4->data + out4->length, 0.0);
    int off0 = 0, off4 = 0;
    for (int s = 0; s < 5; s++) {
        SCOPED_TRACE(s);
        ASSERT_EQ(axProcessCQTBlock(r0, input, s * h, 0, b0), axProcessCQTBlock(r4, input, s * h, 0, b4));
        EXPECT_TRUE(sameLists(b0->coefficients, b4->coefficients));
        // Each inverse step reports one push length, while off0 and off4 carry the write position
        // from step to step.
        ASSERT_EQ(axInvertCQTBlock(r0, b0, out0, &off0), h);
        ASSERT_EQ(axInvertCQTBlock(r4, b4, out4, &off4), h);
    }
    // The inverse workers add their channels in any order: equal to rounding.
    for (int i = 0; i < out0->length; i++) ASSERT_NEAR(out0->data[i], out4->data[i], 1e-12) << i;
    axFreeCQTBlock(b0);
    axFreeCQTBlock(b4);
    xdvfree(out0);
    xdvfree(out4);
    axFreeCQT(r0);
    axFreeCQT(r4);

    AxCQTConfig w0 = blockConfig(0), w3 = blockConfig(3);
    // Setting a whole-input length switches both records out of block mode, although block_length
    // is still 8192.
    w0.whole_input_length = w3.whole_input_length = x.size();
    r0 = axInitCQT(&w0);
    AxCQTRec *r3 = axInitCQT(&w3);
    ASSERT_NE(r0, nullptr);
    ASSERT_NE(r3, nullptr);
    DVectors *l0 = xaxExecCQTWholeInputAt(r0, input, 0), *l3 = xaxExecCQTWholeInputAt(r3, input, 0);
    ASSERT_NE(l0, nullptr);
    ASSERT_NE(l3, nullptr);
    EXPECT_TRUE(sameLists(l0, l3));
    // The threaded inverse is checked against the input itself, so an error shared by both records
    // would show as well.
    DVector *y = xaxExecICQTWholeInput(r3, l3);
    ASSERT_NE(y, nullptr);
    double error = 0;
    for (size_t i = 0; i < x.size(); i++) error = std::max(error, std::fabs(y->data[i] - x[i]));
    EXPECT_LT(error, 1e-9);
    xdvfree(y);
    xdvsfree(l0);
    xdvsfree(l3);
    axFreeCQT(r0);
    axFreeCQT(r3);
    xdvfree(input);
}

// Several workers may report at the same time, so the counter is atomic. stop_after is plain
// because the test changes it only between runs.
struct AbortState {
    std::atomic<int> forward_reports{0};
    int stop_after;
};

// Only reports strictly between 30 and 100 percent are counted. With stop_after = 3 the first
// three of them continue and the fourth returns 0.
int abortInWorkers(AxCQTRec *, uint32_t reason, void *data, void *, void *user_data)
{
    auto *state = static_cast<AbortState *>(user_data);
    if (reason != AX_CQT_REASON_FORWARD_PROGRESS) return 1;
    int percent = *static_cast<int *>(data);
    if (percent > 30 && percent < 100 && ++state->forward_reports > state->stop_after) return 0;
    return 1;
}

TEST(CQTThread, AbortInAWorkerFailsTheRun)
{
    AbortState state;
    state.stop_after = 3;
    AxCQTConfig c = blockConfig(4);
    c.callback = abortInWorkers;
    // The record keeps calling back with this pointer, so state must outlive it.
    c.user_data = &state;
    AxCQTRec *r = axInitCQT(&c);
    ASSERT_NE(r, nullptr);
    std::vector<double> x = dsptest::signal(5, 4096);
    DVector *input = vectorOf(x);
    AxCQTBlock *block = axInitCQTBlock(r, nullptr, nullptr);
    EXPECT_EQ(axProcessCQTBlock(r, input, 0, 0, block), -1);
    // The failed run must not count as a processed block.
    EXPECT_EQ(block->process_count, 0);
    EXPECT_GT(state.forward_reports.load(), 3);
    // The workers are still there for the next run.
    state.stop_after = 1 << 30;
    // The same position is pushed again and now succeeds, with 4096 as the paste position of a
    // first push.
    EXPECT_EQ(axProcessCQTBlock(r, input, 0, 0, block), 4096);
    EXPECT_EQ(block->process_count, 1);
    axFreeCQTBlock(block);
    xdvfree(input);
    axFreeCQT(r);
}

} // namespace
