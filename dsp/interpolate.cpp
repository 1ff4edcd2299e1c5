// Interpolation and phase unwrapping.

#include "dsp/interpolate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/debug.h"
#include "base/numeric.h"
#include "dsp/fft.h"
#include "dsp/filter.h"
#include "dsp/linear_solve.h"
#include "dsp/window.h"

namespace {

// Folds the values into one turn above their minimum, then adds a running multiple of 2 pi
// wherever neighbours jump by more than cutoff. With the cutoff pi, the values 3, -3 step by -6
// and become 3, 3.28. A cutoff of 0 or less means pi.
template <class V, class T> void unwrapVector(V *x, T cutoff, T pi)
{
    if (x == nullptr || x->length <= 0) return;
    if (cutoff <= 0) cutoff = pi;
    int n = x->length;
    T two_pi = 2 * pi;
    // Subtracting the minimum keeps the argument of the truncating modulo from being negative, so
    // every value lands in the same single turn.
    T m = *std::min_element(x->data, x->data + n);
    for (int i = 0; i < n; i++)
        x->data[i] =
            static_cast<T>(axTruncMod(static_cast<double>(x->data[i] - m), static_cast<double>(two_pi))) + m;
    // The corrections are collected first because the jumps must be measured between folded
    // values; correcting x in this loop would alter the left neighbour of the next difference.
    std::vector<T> s(n, 0);
    for (int i = 1; i < n; i++) {
        T d = x->data[i] - x->data[i - 1];
        if (d > cutoff)
            s[i] = -two_pi;
        else if (d < -cutoff)
            s[i] = two_pi;
    }
    T acc = 0;
    for (int i = 0; i < n; i++) {
        acc += s[i];
        x->data[i] += acc;
    }
}

// Surplus entries of the longer vector are ignored.
int knotCount(const DVector *x, const DVector *y) { return std::min(x->length, y->length); }

// The interval of the knots that holds v (the first or last outside them).
int findInterval(const DVector *x, int n, double v, const char *name, bool *clamped)
{
    int k = 0;
    // The knots must ascend. Two knots have just one interval, and splitting them at k0 = 1 would
    // hand binsearch the single value 1..1, which it refuses. From three knots on, both halves
    // hold at least two.
    if (n >= 3) {
        int k0 = n / 2, len = 0;
        if (v < x->data[k0])
            binsearch(x->data, 0, k0, &len, &k, v);
        else if (v > x->data[k0])
            binsearch(x->data, k0, n - 1, &len, &k, v);
        else
            k = k0;
        axDebug(100, name, "binary search: len = %ld, kx = %ld, x_length = %ld\n", static_cast<long>(len),
                static_cast<long>(k), static_cast<long>(n));
    }
    *clamped = false;
    if (k >= n - 1) {
        axWarning("binary search: kx (%ld) >= x_length - 1 (%ld)\n", static_cast<long>(k),
                  static_cast<long>(n - 1));
        k = n - 2;
        *clamped = true;
    }
    return k;
}

bool interpArgs(DVector *x, DVector *y, DVector *xi, DVector *yi)
{
    if (x == nullptr || y == nullptr || xi == nullptr || yi == nullptr) return false;
    if (knotCount(x, y) < 2) {
        // One knot has no interval: nothing to read.
        axWarning("Error: binary search\n");
        return false;
    }
    return true;
}

DVector *allocFor(DVector *xi) { return xi != nullptr ? xdvalloc(xi->length) : nullptr; }

// Gives the in-place routines an allocating form: the result is as long as xi and belongs to the
// caller. When run fails the vector is freed, so no partly filled result gets out.
template <class F> DVector *allocating(DVector *x, DVector *y, DVector *xi, F run)
{
    DVector *yi = allocFor(xi);
    if (yi == nullptr) return nullptr;
    if (!run(x, y, xi, yi)) {
        xdvfree(yi);
        return nullptr;
    }
    return yi;
}

} // namespace

void dvunwrap(DVector *x, double cutoff) { unwrapVector<DVector, double>(x, cutoff, M_PI); }
void fvunwrap(FVector *x, float cutoff) { unwrapVector<FVector, float>(x, cutoff, static_cast<float>(M_PI)); }

// Narrows lo..hi over ascending values until two neighbours remain or a middle value equals v, and
// reports the left index. In 1, 2, 4, 8 the value 5 moves lo to 2, and 2..3 is the answer. length
// receives the size of the last range; either output may be NULL, and both are also written on
// failure.
int binsearch(const double *values, int lo, int hi, int *length, int *index, double v)
{
    int len = 0, idx = lo;
    while (true) {
        idx = lo;
        len = hi - lo + 1;
        if (len < 2) {
            axWarning("Error: binary search\n");
            if (length != nullptr) *length = len;
            if (index != nullptr) *index = idx;
            return 0;
        }
        if (len == 2) break;
        // With three or more values mid lies strictly between lo and hi, so each step shrinks the
        // range and the loop ends.
        int mid = lo + len / 2;
        if (values[mid] > v) {
            hi = mid;
        } else if (values[mid] < v) {
            lo = mid;
        } else {
            idx = mid;
            break;
        }
    }
    if (length != nullptr) *length = len;
    if (index != nullptr) *index = idx;
    return 1;
}

// Beyond the knots the line of the end interval is continued, not held: knots (0, 0) and (1, 10)
// give 15 at 1.5. Only as many points as both xi and yi hold are written.
int dvinterp1l(DVector *x, DVector *y, DVector *xi, DVector *yi)
{
    if (!interpArgs(x, y, xi, yi)) return 0;
    int n = knotCount(x, y), count = std::min(xi->length, yi->length);
    for (int i = 0; i < count; i++) {
        double v = xi->data[i];
        bool clamped;
        int k = findInterval(x, n, v, "dvinterp1l", &clamped);
        double x0 = x->data[k], x1 = x->data[k + 1];
        // Repeated knots would divide by zero, so the left value is taken.
        if (x1 == x0) {
            yi->data[i] = y->data[k];
            continue;
        }
        axDebug(100, "dvinterp1l",
                "xi->data[%ld] = %f, x->data[%ld] = %f, y->data[%ld] = %f, y->data[%ld] = %f\n",
                static_cast<long>(i), v, static_cast<long>(k), x0, static_cast<long>(k), y->data[k],
                static_cast<long>(k + 1), y->data[k + 1]);
        yi->data[i] = ((v - x0) * y->data[k + 1] + (x1 - v) * y->data[k]) / (x1 - x0);
        axDebug(100, "dvinterp1l", "yi->data[%ld] = %f\n", static_cast<long>(i), yi->data[i]);
    }
    return 1;
}

// A point halfway between two knots takes the left value, because the comparison is strict.
// Outside the knots the nearest end value is held, unlike in dvinterp1l.
int dvinterp1n(DVector *x, DVector *y, DVector *xi, DVector *yi)
{
    if (!interpArgs(x, y, xi, yi)) return 0;
    int n = knotCount(x, y), count = std::min(xi->length, yi->length);
    for (int i = 0; i < count; i++) {
        double v = xi->data[i];
        bool clamped;
        int k = findInterval(x, n, v, "dvinterp1n", &clamped);
        double x0 = x->data[k], x1 = x->data[k + 1];
        if (x1 == x0)
            yi->data[i] = y->data[k];
        else if (std::fabs(x1 - v) < std::fabs(v - x0))
            yi->data[i] = y->data[k + 1];
        else
            yi->data[i] = y->data[k];
    }
    return 1;
}

DVector *xdvinterp1l(DVector *x, DVector *y, DVector *xi) { return allocating(x, y, xi, dvinterp1l); }
DVector *xdvinterp1n(DVector *x, DVector *y, DVector *xi) { return allocating(x, y, xi, dvinterp1n); }

// Solves a linear system for one sixth of the second derivative at each knot, then evaluates the
// cubic of the interval around each xi. clamped_flag wins over notaknot_flag and uses s0 and s1 as
// end slopes; with neither flag the end curvature is zero. The knots must ascend. yi is written
// only after the system is solved.
int _dvspline(DVector *x, DVector *y, DVector *xi, DVector *yi, int clamped_flag, int notaknot_flag,
              double s0, double s1)
{
    if (x == nullptr || y == nullptr || xi == nullptr || yi == nullptr) return 0;
    int n = x->length;
    if (y->length < n) {
        axWarning("y->length must be equal or larger than x->length.\n");
        return 0;
    }
    bool notaknot = !clamped_flag && notaknot_flag;
    int need = notaknot ? 4 : 2;
    if (n < need) {
        axWarning("spline: %d knots are too few (at least %d)\n", n, need);
        return 0;
    }
    // The matrix is stored dense, row by row, so memory grows with the square of the knot count.
    std::vector<double> h(n - 1), e(n - 1), r(n, 0.0), m(static_cast<size_t>(n) * n, 0.0), sol;
    for (int i = 0; i < n - 1; i++) {
        h[i] = x->data[i + 1] - x->data[i];
        if (h[i] == 0.0) {
            axWarning("spline: knots must be distinct\n");
            return 0;
        }
        e[i] = (y->data[i + 1] - y->data[i]) / h[i];
    }
    // Each inner row makes the first derivative continuous across its knot; the first and last
    // rows are left for the end conditions.
    for (int i = 1; i < n - 1; i++) {
        r[i] = e[i] - e[i - 1];
        m[i * n + i - 1] = h[i - 1];
        m[i * n + i] = 2.0 * (h[i - 1] + h[i]);
        m[i * n + i + 1] = h[i];
    }
    if (clamped_flag) {
        // The end rows force the first derivative to s0 at the first knot and s1 at the last.
        r[0] = e[0] - s0;
        r[n - 1] = s1 - e[n - 2];
        m[0] = 2.0 * h[0];
        m[1] = h[0];
        m[(n - 1) * n + n - 2] = h[n - 2];
        m[(n - 1) * n + n - 1] = 2.0 * h[n - 2];
    } else if (notaknot) {
        // Continuous third derivative at the second knot: (m1 - m0) / h0 = (m2 - m1) / h1,
        // multiplied out. This row has three entries from the diagonal on, so the matrix is not
        // tridiagonal.
        m[0] = h[1];
        m[1] = -h[0] - h[1];
        m[2] = h[0];
        // Continuous third derivative at the last inner knot: the
        // interval lengths weigh the far second derivative.
        m[(n - 1) * n + n - 3] = h[n - 2];
        m[(n - 1) * n + n - 2] = -h[n - 3] - h[n - 2];
        m[(n - 1) * n + n - 1] = h[n - 3];
    } else {
        // Fixes the second derivative at both ends to 0, since r is 0 there; two knots then give a
        // straight line.
        m[0] = 1.0;
        m[(n - 1) * n + n - 1] = 1.0;
    }
    if (!axdsp::solveLinearLU(m, r, n, sol)) {
        axWarning("lu failed: ldet = %f\n", 0.0);
        return 0;
    }
    int count = std::min(xi->length, yi->length);
    for (int i = 0; i < count; i++) {
        double v = xi->data[i];
        // Finds the first knot not below v and uses the interval to its left, so v equal to an
        // inner knot is evaluated at the right end of that interval. Points before the first or
        // past the last knot use the end cubic: with four knots, a v past the last gives l = 4,
        // then 3, and k = 2.
        int l = static_cast<int>(std::lower_bound(x->data, x->data + n, v) - x->data);
        if (l >= n) l = n - 1;
        int k = l == 0 ? 0 : l - 1;
        double t = v - x->data[k], dk = h[k], a = sol[k], b = sol[k + 1];
        yi->data[i] = y->data[k] + t * ((y->data[k + 1] - y->data[k]) / dk - dk * (2.0 * a + b)) +
                      3.0 * a * t * t + (b - a) * t * t * t / dk;
    }
    return 1;
}

int dvinterp1s(DVector *x, DVector *y, DVector *xi, DVector *yi)
{
    return _dvspline(x, y, xi, yi, 0, 1, 0, 0);
}
int dvspline(DVector *x, DVector *y, DVector *xi, DVector *yi, int notaknot_flag)
{
    // Only the value 1 selects not-a-knot; any other value gives the zero-curvature ends.
    return _dvspline(x, y, xi, yi, 0, notaknot_flag == 1, 0, 0);
}
int dvsplineslope(DVector *x, DVector *y, DVector *xi, DVector *yi, double s0, double s1)
{
    return _dvspline(x, y, xi, yi, 1, 0, s0, s1);
}
DVector *xdvinterp1s(DVector *x, DVector *y, DVector *xi) { return allocating(x, y, xi, dvinterp1s); }
DVector *xdvspline(DVector *x, DVector *y, DVector *xi, int notaknot_flag)
{
    return allocating(x, y, xi, [notaknot_flag](DVector *a, DVector *b, DVector *c, DVector *d) {
        return dvspline(a, b, c, d, notaknot_flag);
    });
}
DVector *xdvsplineslope(DVector *x, DVector *y, DVector *xi, double s0, double s1)
{
    return allocating(x, y, xi, [s0, s1](DVector *a, DVector *b, DVector *c, DVector *d) {
        return dvsplineslope(a, b, c, d, s0, s1);
    });
}

// Raises the sampling rate by r: zeros are put between the samples and a Hamming-windowed sinc
// reaching l input samples to each side fills them in. The caller owns the result of x->length * r
// values; bad arguments, excessive sizes and failed steps give NULL.
DVector *xdvinterpex(DVector *x, int r, int l, double alpha)
{
    if (x == nullptr || r < 1 || l < 0) return nullptr;
    // Computed in 64 bits so that the limits are tested before anything can overflow an int.
    int64_t nr64 = static_cast<int64_t>(x->length) * r;
    int64_t hl64 = 2 * static_cast<int64_t>(l) * r + 1;
    if (nr64 > INT32_MAX / 2 || hl64 > INT32_MAX / 4) return nullptr;
    int nr = static_cast<int>(nr64), hl = static_cast<int>(hl64);
    DVector *u = xdvalloc(nr);
    DVector *h = xdvhamming(hl);
    if (u == nullptr || h == nullptr) {
        xdvfree(u);
        xdvfree(h);
        return nullptr;
    }
    std::fill(u->data, u->data + nr, 0.0);
    for (int i = 0; i < x->length; i++) u->data[static_cast<int64_t>(i) * r] = x->data[i];
    // alpha is relative to the band of a factor of 2; the cut-off scales with
    // the factor so that no image of the spectrum passes.
    double c = std::min(1.0, std::clamp(alpha, 0.0, 1.0) * 2.0 / r);
    int centre = (hl - 1) / 2;
    for (int i = 0; i < hl; i++) {
        int k = i - centre;
        // h already holds the window. At k = 0 the quotient is 0/0, so its limit c is used.
        h->data[i] *= k == 0 ? c : std::sin(M_PI * c * k) / (M_PI * k);
    }
    int64_t want = std::max<int64_t>(2 * static_cast<int64_t>(hl), hl + (nr < hl ? nr - 1 : 127));
    DVector *y = nullptr;
    // A larger transform is not attempted; y then stays NULL, and the common clean-up below
    // returns NULL.
    if (want <= (1 << 28)) {
        AxFFTRec *rec = axNewFFT(axCeilLog2(static_cast<int>(want)), 64);
        if (rec != nullptr) {
            y = _xdvfftfiltex(rec, h, u, 0);
            axFreeFFT(rec);
        }
    }
    DVector *out = y != nullptr ? xdvalloc(nr) : nullptr;
    if (out != nullptr) {
        // The symmetric filter delays by its centre, l * r samples, so reading starts there to
        // line the output up with the input: r = 2 and l = 4 give 17 taps and a start at 8. The
        // factor r restores the level, as only one in r filtered samples was non-zero.
        int64_t first = static_cast<int64_t>(l) * r;
        for (int j = 0; j < nr; j++) {
            int64_t k = first + j;
            out->data[j] = k < y->length ? y->data[k] * r : 0.0;
        }
    }
    xdvfree(u);
    xdvfree(h);
    xdvfree(y);
    return out;
}

// With alpha 0.5 the cut-off is 1 / r, so the sinc is zero at every other multiple of r and the
// input samples reappear, up to rounding, at every r-th output.
DVector *xdvinterp(DVector *x, int r) { return xdvinterpex(x, r, 4, 0.5); }
