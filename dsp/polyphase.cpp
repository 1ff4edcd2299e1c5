// Polyphase evaluation of up-sample, filter, down-sample.

#include "dsp/polyphase.h"

#include "dsp/dot.h"

#include <algorithm>
#include <cstring>

namespace axdsp {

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
            row[pp.per_phase - 1 - q] = k < length ? h[k] : 0.0;
        }
    }
    return true;
}

namespace {
inline int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

double polyphaseValue(const Polyphase &pp, const double *x, int64_t base, int64_t count, int64_t t)
{
    int64_t j_hi = floorDiv(t, pp.up);
    int p = static_cast<int>(t - j_hi * pp.up);
    int64_t j_lo = j_hi - pp.per_phase + 1;
    const double *row = pp.taps.data() + static_cast<size_t>(p) * pp.per_phase;
    int64_t a = std::max(j_lo, base), b = std::min(j_hi, base + count - 1);
    if (a > b) return 0.0;
    return axdsp::dot(row + (a - j_lo), x + (a - base), static_cast<int>(b - a + 1));
}

namespace {

// Four values at the given up-sampled indices through one of the four-way
// kernels when each has its whole window in x, else one by one.
void fourValues(const Polyphase &pp, Dot4Fn dot4, const double *x, int64_t base, int64_t count,
                const int64_t *t, double *v)
{
    const double *rows[4], *xs[4];
    for (int k = 0; k < 4; k++) {
        int64_t j_hi = floorDiv(t[k], pp.up), j_lo = j_hi - pp.per_phase + 1;
        if (j_lo < base || j_hi >= base + count) {
            for (int m = 0; m < 4; m++) v[m] = polyphaseValue(pp, x, base, count, t[m]);
            return;
        }
        rows[k] = pp.taps.data() + static_cast<size_t>(t[k] - j_hi * pp.up) * pp.per_phase;
        xs[k] = x + (j_lo - base);
    }
    dot4(rows, xs, pp.per_phase, v);
}

} // namespace

void polyphaseValues(const Polyphase &pp, const double *x, int64_t base, int64_t count, int64_t t, int num,
                     double *out, int stride)
{
    const Dot4Kernels &kernels = dot4Kernels();
    // Outputs up apart have the same phase: in blocks of 4 x up outputs,
    // each row of taps serves four of them while it is in the cache. The
    // outputs of a short block whose phase has fewer than four go four of
    // any phases at a time.
    int block = 4 * pp.up;
    int pending[4], waiting = 0;
    int64_t ts[4];
    double v[4];
    for (int start = 0; start < num; start += block) {
        int length = std::min(block, num - start);
        for (int r = 0; r < std::min(pp.up, length); r++) {
            int same[4], found = 0;
            for (int i = start + r; i < start + length; i += pp.up) same[found++] = i;
            if (found == 4) {
                for (int k = 0; k < 4; k++) ts[k] = t + static_cast<int64_t>(same[k]) * pp.down;
                fourValues(pp, kernels.shared, x, base, count, ts, v);
                for (int k = 0; k < 4; k++) out[static_cast<size_t>(same[k]) * stride] = v[k];
                continue;
            }
            for (int k = 0; k < found; k++) {
                pending[waiting++] = same[k];
                if (waiting < 4) continue;
                for (int m = 0; m < 4; m++) ts[m] = t + static_cast<int64_t>(pending[m]) * pp.down;
                fourValues(pp, kernels.distinct, x, base, count, ts, v);
                for (int m = 0; m < 4; m++) out[static_cast<size_t>(pending[m]) * stride] = v[m];
                waiting = 0;
            }
        }
    }
    for (int k = 0; k < waiting; k++)
        out[static_cast<size_t>(pending[k]) * stride] =
            polyphaseValue(pp, x, base, count, t + static_cast<int64_t>(pending[k]) * pp.down);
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
    size_t old = s.hist.size();
    s.hist.resize(old + n);
    for (int i = 0; i < n; i++) s.hist[old + i] = x[static_cast<size_t>(i) * stride];
    s.total_in += n;
}

namespace {
// Drops the input that no later output needs.
void trim(PolyphaseStream &s, const Polyphase &pp)
{
    int64_t need = floorDiv(s.next_t, pp.up) - pp.per_phase + 1;
    int64_t drop = std::min<int64_t>(need - s.base, static_cast<int64_t>(s.hist.size()));
    if (drop <= 0) return;
    s.hist.erase(s.hist.begin(), s.hist.begin() + drop);
    s.base += drop;
}
} // namespace

int streamPull(PolyphaseStream &s, const Polyphase &pp, double *out, int max_out, int stride)
{
    int64_t limit = s.total_in * pp.up;
    int64_t ready = s.next_t < limit ? (limit - s.next_t + pp.down - 1) / pp.down : 0;
    int count = static_cast<int>(std::min<int64_t>(ready, std::max(max_out, 0)));
    polyphaseValues(pp, s.hist.data(), s.base, static_cast<int64_t>(s.hist.size()), s.next_t, count, out,
                    stride);
    s.next_t += static_cast<int64_t>(count) * pp.down;
    trim(s, pp);
    return count;
}

void streamDrain(PolyphaseStream &s, const Polyphase &pp, double *out, int count, int stride)
{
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
