// Histograms by bin count, bin centres or edges, over double and float.

#include "vector/histogram.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "vector/vector_core.h"

namespace axvec {
namespace {

// The bins of v over the edges e[0..E-1]: with below, v under the first
// edge counts in c[0]; with above, v over the last edge counts in the last
// count; v equal to the last edge always counts there. shift moves the
// interval counts one place down.
template <class R>
void countValue(R v, const R *e, int E, int32_t *c, int last, bool below, bool above, int shift)
{
    if (v >= e[0]) {
        if ((v > e[E - 1] && above) || v == e[E - 1]) c[last]++;
    } else if (below) {
        c[0]++;
    }
    for (int j = 1; j < E; j++)
        if (e[j - 1] <= v && v < e[j]) c[j - shift]++;
}

template <class V> void hostRange(const V *x, Elem<V> *lo, Elem<V> *hi)
{
    bool any = false;
    for (int i = 0; i < x->length; i++) {
        Elem<V> v = x->data[i];
        if (std::isnan(v)) continue;
        *lo = any ? std::min(*lo, v) : v;
        *hi = any ? std::max(*hi, v) : v;
        any = true;
    }
    if (!any) *lo = *hi = 0;
}

// b - 1 edges evenly spaced between the extremes of x; a count below 2 (or
// not a number) gives no edge.
template <class V> V *countEdges(V *x, Elem<V> b)
{
    using R = Elem<V>;
    int bins = b >= 2 && b < static_cast<R>(INT_MAX) ? static_cast<int>(b) : 1;
    V *e = allocUl<V>(nullptr, bins - 1, 0);
    if (e == nullptr || bins < 2) return e;
    R lo, hi;
    bringUpToDate(x);
    hostRange(x, &lo, &hi);
    if (lo == hi) lo -= static_cast<R>(0.5), hi += static_cast<R>(0.5);
    R step = (hi - lo) / b, w = lo;
    for (int i = 0; i < bins - 1; i++) {
        w += step;
        e->data[i] = w + static_cast<R>(AX_EPSILON);
    }
    return e;
}

template <class V> V *centreEdges(V *spec)
{
    using R = Elem<V>;
    V *e = allocUl<V>(nullptr, spec->length - 1, 0);
    if (e == nullptr) return nullptr;
    for (int i = 0; i < e->length; i++)
        e->data[i] =
            std::fma(spec->data[i] + spec->data[i + 1], static_cast<R>(0.5), static_cast<R>(AX_EPSILON));
    return e;
}

template <class V> LVector *histogram(V *x, V *spec, V **edges_out)
{
    if (spec == nullptr || spec->length <= 0) return nullptr;
    bringUpToDate(spec);
    V *e = spec->length == 1 ? countEdges(x, spec->data[0]) : centreEdges(spec);
    if (e == nullptr) return nullptr;
    int E = e->length;
    LVector *c = xlvinit(0, 0, E + 1);
    bringUpToDate(x);
    for (int i = 0; c != nullptr && i < x->length; i++) {
        if (E == 0)
            c->data[0]++;
        else
            countValue(x->data[i], e->data, E, c->data, E, true, true, 0);
    }
    if (edges_out != nullptr)
        *edges_out = e;
    else
        freeVector(e);
    return c;
}

template <class V> LVector *edgeHistogram(V *x, V *edges, int flag)
{
    int E = edges->length;
    if (E <= 0) {
        if (!flag) return xlvalloc(0);
        LVector *c = xlvinit(0, 0, 1);
        if (c != nullptr) c->data[0] = std::max(x->length, 0);
        return c;
    }
    LVector *c = xlvinit(0, 0, flag ? E + 1 : E);
    if (c == nullptr) return nullptr;
    bringUpToDate(x);
    bringUpToDate(edges);
    for (int i = 0; i < x->length; i++)
        countValue(x->data[i], edges->data, E, c->data, c->length - 1, flag != 0, flag != 0, flag ? 0 : 1);
    return c;
}

} // namespace
} // namespace axvec

using namespace axvec;

LVector *xdvhist(DVector *x, DVector *spec, DVector **edges_out) { return histogram(x, spec, edges_out); }
LVector *xfvhist(FVector *x, FVector *spec, FVector **edges_out) { return histogram(x, spec, edges_out); }
LVector *xdvhistc(DVector *x, DVector *edges, int flag) { return edgeHistogram(x, edges, flag); }
LVector *xfvhistc(FVector *x, FVector *edges, int flag) { return edgeHistogram(x, edges, flag); }
