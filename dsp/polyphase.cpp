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
    int count = 0;
    int64_t limit = s.total_in * pp.up;
    while (count < max_out && s.next_t < limit) {
        out[static_cast<size_t>(count) * stride] =
            polyphaseValue(pp, s.hist.data(), s.base, static_cast<int64_t>(s.hist.size()), s.next_t);
        s.next_t += pp.down;
        count++;
    }
    trim(s, pp);
    return count;
}

void streamDrain(PolyphaseStream &s, const Polyphase &pp, double *out, int count, int stride)
{
    for (int i = 0; i < count; i++) {
        double v = polyphaseValue(pp, s.hist.data(), s.base, static_cast<int64_t>(s.hist.size()), s.next_t);
        if (out != nullptr) out[static_cast<size_t>(i) * stride] = v;
        s.next_t += pp.down;
    }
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
    for (int i = 0; i < length; i++) {
        int64_t t = static_cast<int64_t>(i) * down + delay;
        y->data[i] = axdsp::polyphaseValue(pp, x->data, 0, n, t);
    }
    return y;
}
