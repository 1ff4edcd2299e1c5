// Polyphase evaluation of up-sample, filter, down-sample.

#include "dsp/polyphase.h"

#include "dsp/dot.h"

#include <algorithm>
#include <cstring>

namespace axdsp {

// Computes rate-converted samples as short inner products, one per output, between a row of filter
// taps and a stretch of input. makePolyphase() sorts the filter into one row per phase, and the
// value functions pick the row from the up-sampled index t. Outputs whose stretch lies inside the
// input go through four-way kernels; those at the edges are computed singly with the missing
// samples as 0. The stream functions keep just enough past input to continue: reset, then push and
// pull in turn, then drain for the end.
bool makePolyphase(Polyphase &pp, const double *h, int length, int up, int down)
{
    if (h == nullptr || length <= 0 || up <= 0 || down <= 0) return false;
    pp.up = up;
    pp.down = down;
    pp.length = length;
    pp.per_phase = (length + up - 1) / up;
    pp.taps.assign(static_cast<size_t>(up) * pp.per_phase, 0.0);
    for (int p = 0; p < up; p++) {
        double *row = pp.taps.data() + static_cast<size_t>(p) * pp.per_phase;
        for (int q = 0; q < pp.per_phase; q++) {
            int k = p + q * up;
            // Tap p + q up goes in from the back, so a row runs along the input in rising order.
            // With 5 taps and up = 2, phase 0 holds h4, h2, h0 and phase 1 holds 0, h3, h1, the 0
            // filling up the short phase.
            row[pp.per_phase - 1 - q] = k < length ? h[k] : 0.0;
        }
    }
    return true;
}

namespace {
// Rounds down for negative a as well, b being positive: -1 over 3 gives -1 where plain division
// gives 0. That keeps the phase t - j_hi up within 0 .. up - 1.
inline int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

double polyphaseValue(const Polyphase &pp, const double *x, int64_t base, int64_t count, int64_t t)
{
    // Input j_hi is the newest one that reaches t. For up = 2 and t = 7 it is 3 with phase 1: h1
    // x3 + h3 x2 and so on.
    int64_t j_hi = floorDiv(t, pp.up);
    int p = static_cast<int>(t - j_hi * pp.up);
    int64_t j_lo = j_hi - pp.per_phase + 1;
    const double *row = pp.taps.data() + static_cast<size_t>(p) * pp.per_phase;
    // The stretch is cut to the samples present, and the row is entered as many taps later as were
    // cut in front. Without any overlap the value is 0.
    int64_t a = std::max(j_lo, base), b = std::min(j_hi, base + count - 1);
    if (a > b) return 0.0;
    return axdsp::dot(row + (a - j_lo), x + (a - base), static_cast<int>(b - a + 1));
}

namespace {

// Inner products waiting for a four-way kernel: their rows of taps, their
// stretches of input and where each value goes.
struct Batch {
    const double *rows[4];
    const double *xs[4];
    double *outs[4];
    int size;
};

// Queues one inner product and runs the kernel when the fourth arrives, so size is 0 to 3 between
// calls. Only pointers are stored: taps, input and output must stay in place until the batch is
// flushed, and all its entries must have the same length n.
void addToBatch(Batch &b, const double *row, const double *x, double *out, Dot4Fn dot4, int n)
{
    b.rows[b.size] = row, b.xs[b.size] = x, b.outs[b.size] = out;
    if (++b.size < 4) return;
    double v[4];
    dot4(b.rows, b.xs, n, v);
    for (int k = 0; k < 4; k++) *b.outs[k] = v[k];
    b.size = 0;
}

// The values of outputs whose window lies wholly in the input.
void finishBatch(Batch &b, int n)
{
    for (int k = 0; k < b.size; k++) *b.outs[k] = dot(b.rows[k], b.xs[k], n);
    b.size = 0;
}

// Four outputs of one phase, step input samples apart from offset on, in
// each channel; the first goes to out[c][first], the next ones gap further.
void fourOfAPhase(const double *row, const double *const *x, int channels, int64_t offset, int step, int n,
                  Dot4Fn shared, double *const *out, size_t first, size_t gap)
{
    const double *rows[4] = {row, row, row, row};
    for (int c = 0; c < channels; c++) {
        const double *xs[4];
        for (int k = 0; k < 4; k++) xs[k] = x[c] + offset + static_cast<int64_t>(k) * step;
        double v[4];
        shared(rows, xs, n, v);
        for (int k = 0; k < 4; k++) out[c][first + k * gap] = v[k];
    }
}

} // namespace

void polyphaseValuesChannels(const Polyphase &pp, const double *const *x, int channels, int64_t base,
                             int64_t count, int64_t t, int num, double *const *out, int stride)
{
    const Dot4Kernels &kernels = dot4Kernels();
    int n = pp.per_phase;
    // Outputs up apart have the same phase, and so have the channels' values
    // of one output: in blocks of 4 x up outputs, each row of taps serves
    // them four at a time while it is in the cache. What is left of a phase
    // goes four of any phases at a time.
    int block = 4 * pp.up;
    Batch mixed{};
    for (int start = 0; start < num; start += block) {
        int length = std::min(block, num - start);
        for (int r = 0; r < std::min(pp.up, length); r++) {
            int64_t t_r = t + static_cast<int64_t>(start + r) * pp.down;
            int64_t j_hi = floorDiv(t_r, pp.up);
            const double *row = pp.taps.data() + static_cast<size_t>(t_r - j_hi * pp.up) * n;
            // Output i + up lies up x down further: down input samples on.
            if (length == block && j_hi - n + 1 >= base && j_hi + 3 * pp.down < base + count) {
                // The condition above covers the oldest input of the first output and the newest
                // of the fourth, so all four stretches are inside. For up = 2 and down = 3,
                // outputs 0, 2, 4, 6 have newest inputs 0, 3, 6, 9.
                fourOfAPhase(row, x, channels, j_hi - n + 1 - base, pp.down, n, kernels.shared, out,
                             static_cast<size_t>(start + r) * stride, static_cast<size_t>(pp.up) * stride);
                continue;
            }
            // A fresh batch for each row, because the shared kernel is used where all four
            // products have the same taps.
            Batch same{};
            for (int i = start + r; i < start + length; i += pp.up, j_hi += pp.down) {
                int64_t j_lo = j_hi - n + 1;
                bool whole = j_lo >= base && j_hi < base + count;
                for (int c = 0; c < channels; c++) {
                    double *o = out[c] + static_cast<size_t>(i) * stride;
                    if (whole)
                        addToBatch(same, row, x[c] + (j_lo - base), o, kernels.shared, n);
                    else
                        *o = polyphaseValue(pp, x[c], base, count, t + static_cast<int64_t>(i) * pp.down);
                }
            }
            // Up to three products of this row are left; they move on to the batch that mixes
            // rows.
            for (int k = 0; k < same.size; k++)
                addToBatch(mixed, same.rows[k], same.xs[k], same.outs[k], kernels.distinct, n);
        }
    }
    // Without this the last one to three queued outputs would stay unwritten.
    finishBatch(mixed, n);
}

void polyphaseValues(const Polyphase &pp, const double *x, int64_t base, int64_t count, int64_t t, int num,
                     double *out, int stride)
{
    polyphaseValuesChannels(pp, &x, 1, base, count, t, num, &out, stride);
}

void streamReset(PolyphaseStream &s, const Polyphase &pp, int64_t first)
{
    s.hist.clear();
    s.base = 0;
    s.total_in = 0;
    s.next_t = first;
    (void)pp;
}

void streamPush(PolyphaseStream &s, const double *x, int n, int stride)
{
    if (stride == 1) {
        s.hist.insert(s.hist.end(), x, x + n);
    } else {
        size_t old = s.hist.size();
        s.hist.resize(old + n);
        for (int i = 0; i < n; i++) s.hist[old + i] = x[static_cast<size_t>(i) * stride];
    }
    // base + hist.size() equals total_in after every push and trim; the readiness test in
    // streamPullChannels() relies on it.
    s.total_in += n;
}

namespace {
// Drops the input that no later output needs.
void trim(PolyphaseStream &s, const Polyphase &pp)
{
    // The oldest input the next output reads. It is negative near the start, when nothing can go;
    // it may also lie past the input received, and then the whole history goes.
    int64_t need = floorDiv(s.next_t, pp.up) - pp.per_phase + 1;
    int64_t drop = std::min<int64_t>(need - s.base, static_cast<int64_t>(s.hist.size()));
    if (drop <= 0) return;
    s.hist.erase(s.hist.begin(), s.hist.begin() + drop);
    s.base += drop;
}
} // namespace

int streamPullChannels(PolyphaseStream *s, int channels, const Polyphase &pp, double *const *out, int max_out,
                       int stride)
{
    // An output at t needs input floor(t / up), which is there when t < total_in x up. With 10
    // samples in, up = 2, down = 3 and next_t = 5, the outputs at 5, 8, 11, 14 and 17 are ready;
    // the one at 20 needs an eleventh sample.
    int64_t limit = s[0].total_in * pp.up;
    int64_t ready = s[0].next_t < limit ? (limit - s[0].next_t + pp.down - 1) / pp.down : 0;
    int count = static_cast<int>(std::min<int64_t>(ready, std::max(max_out, 0)));
    std::vector<const double *> x(channels);
    for (int c = 0; c < channels; c++) x[c] = s[c].hist.data();
    polyphaseValuesChannels(pp, x.data(), channels, s[0].base, static_cast<int64_t>(s[0].hist.size()),
                            s[0].next_t, count, out, stride);
    // Trimming has to wait until the values are computed, since x points into the histories.
    for (int c = 0; c < channels; c++) {
        s[c].next_t += static_cast<int64_t>(count) * pp.down;
        trim(s[c], pp);
    }
    return count;
}

int streamPull(PolyphaseStream &s, const Polyphase &pp, double *out, int max_out, int stride)
{
    return streamPullChannels(&s, 1, pp, &out, max_out, stride);
}

void streamDrain(PolyphaseStream &s, const Polyphase &pp, double *out, int count, int stride)
{
    // A null out skips the outputs but still moves the stream on.
    if (out != nullptr)
        polyphaseValues(pp, s.hist.data(), s.base, static_cast<int64_t>(s.hist.size()), s.next_t, count, out,
                        stride);
    s.next_t += static_cast<int64_t>(std::max(count, 0)) * pp.down;
    trim(s, pp);
}

} // namespace axdsp

DVector *xdvresamplepoly(DVector *x, DVector *h, int up, int down, int delay, int length)
{
    if (x == nullptr || h == nullptr || up <= 0 || down <= 0 || delay < 0) return nullptr;
    axdsp::Polyphase pp;
    if (!axdsp::makePolyphase(pp, h->data, h->length, up, down)) return nullptr;
    int n = x->length;
    // Rounded up in 64 bits: 10 samples at 2/3 give (20 + 2) / 3 = 7 outputs.
    if (length <= 0) {
        int64_t m = (static_cast<int64_t>(up) * n + down - 1) / down;
        if (m > INT32_MAX) return nullptr;
        length = static_cast<int>(m);
    }
    DVector *y = xdvalloc(length);
    if (y == nullptr) return nullptr;
    axdsp::polyphaseValues(pp, x->data, 0, n, delay, length, y->data, 1);
    return y;
}
