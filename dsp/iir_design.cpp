// IIR design from analog prototypes.

#include "dsp/iir_design.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "base/debug.h"
#include "base/numeric.h"

namespace {

using Poly = std::vector<double>;

// Convolves the coefficients, so orders add: two sections of 3 coefficients give 5. Neither
// operand may be empty, or the size computation wraps.
Poly multiply(const Poly &p, const Poly &q)
{
    Poly r(p.size() + q.size() - 1, 0.0);
    for (size_t i = 0; i < p.size(); i++)
        for (size_t j = 0; j < q.size(); j++) r[i + j] += p[i] * q[j];
    return r;
}

// Multiplies the sections pairwise, halving their count in each pass.
Poly productOfSections(std::vector<Poly> rows)
{
    // The count must be a power of two: with an odd number of rows the last has no partner and
    // would be dropped. bilinearSections pads its lists for this reason.
    while (rows.size() > 1) {
        std::vector<Poly> next;
        for (size_t l = 0; l + 1 < rows.size(); l += 2) {
            axDebug(100, "xdvsbilinear", "k = %ld, l = %ld / %ld\n", static_cast<long>(rows[l].size()),
                    static_cast<long>(l), static_cast<long>(rows.size()));
            next.push_back(multiply(rows[l], rows[l + 1]));
        }
        rows.swap(next);
    }
    return rows.front();
}

// The zeros matter: for an odd order the designers set only the real part of the last pole and
// rely on its imaginary part being 0.
DVector *complexVector(int n)
{
    DVector *p = xdvrialloc(n);
    if (p != nullptr)
        for (int i = 0; i < n; i++) p->data[i] = p->imag[i] = 0.0;
    return p;
}

} // namespace

// Spaces the poles evenly on the left half of the unit circle. Conjugate pairs lie at 2i and 2i +
// 1 and, for odd n, the real pole comes last; dvtransformap and bilinearSections depend on this
// order. For n = 3 the angle is 4/6 pi, giving -0.5 ± 0.866i, then -1.
DVector *xdvbuttap(int n)
{
    if (n <= 0) return nullptr;
    DVector *p = complexVector(n);
    if (p == nullptr) return nullptr;
    for (int i = 0; i < n / 2; i++) {
        double t = (2.0 * i + n + 1) / (2.0 * n) * M_PI;
        p->data[2 * i] = p->data[2 * i + 1] = std::cos(t);
        p->imag[2 * i] = std::sin(t);
        p->imag[2 * i + 1] = -std::sin(t);
    }
    if (n % 2 == 1) p->data[n - 1] = -1.0;
    return p;
}

// Same pole order as xdvbuttap, but on an ellipse. The optional gain receives the numerator
// constant of the prototype; it stays unwritten when n or rp is rejected, so callers preset it.
DVector *xdvcheb1ap(int n, double *gain, double rp)
{
    axDebug(100, "xdvcheb1ap", "n = %ld, rp = %f\n", static_cast<long>(n), rp);
    if (n <= 0) return nullptr;
    if (!(rp > 0.0)) {
        // No ripple makes e2 0 and every pole NaN.
        axWarning("xdvcheb1ap: the ripple must be positive: %f\n", rp);
        return nullptr;
    }
    double e2 = std::pow(10.0, rp / 10.0) - 1.0;
    double inv_e = 1.0 / std::sqrt(e2);
    if (gain != nullptr) {
        *gain = std::pow(0.5, n - 1) * inv_e;
        axDebug(100, "xdvcheb1ap", "gain = %f\n", *gain);
    }
    // u is exp(asinh(1/e)), so its n-th root gives sinh and cosh of asinh(1/e)/n directly: sh and
    // ch, the half axes of the ellipse.
    double u = std::sqrt(1.0 / e2 + 1.0) + inv_e;
    double un = std::pow(u, 1.0 / n);
    double sh = (un - 1.0 / un) / 2.0, ch = (un + 1.0 / un) / 2.0;
    DVector *p = complexVector(n);
    if (p == nullptr) return nullptr;
    int l = 0;
    for (; l < n / 2; l++) {
        double t = (n + 1.0 + 2.0 * l) / (2.0 * n) * M_PI;
        p->data[2 * l] = p->data[2 * l + 1] = sh * std::cos(t);
        p->imag[2 * l] = ch * std::sin(t);
        p->imag[2 * l + 1] = -ch * std::sin(t);
        axDebug(100, "xdvcheb1ap", "l = %ld, l2 = %ld, n = %ld\n", static_cast<long>(l),
                static_cast<long>(2 * l), static_cast<long>(n));
    }
    if (n % 2 == 1) {
        // l has kept the value n / 2 from the loop, which makes the angle exactly pi for odd n: n
        // = 3 gives (3 + 1 + 2) / 6 = 1. The pole is therefore real, at -sh.
        double t = (n + 1.0 + 2.0 * l) / (2.0 * n) * M_PI;
        p->data[n - 1] = sh * std::cos(t);
        axDebug(100, "xdvcheb1ap", "last element l2 = %ld, n = %ld\n", static_cast<long>(n - 1),
                static_cast<long>(n));
    }
    return p;
}

// Moves the prototype poles to the cut-off in place and returns the gain that goes with them, so
// it must run once per pole set and before the bilinear step. The result is 0 when there are no
// complex poles to work on.
double dvtransformap(DVector *poles, int n, int hp_flag, double wc)
{
    if (poles == nullptr || poles->imag == nullptr) return 0.0;
    n = std::min(n, static_cast<int>(poles->length));
    using C = std::complex<double>;
    if (!hp_flag) {
        for (int i = 0; i < n; i++) {
            poles->data[i] *= wc;
            poles->imag[i] *= wc;
        }
        return std::pow(wc, n);
    }
    // The high-pass replaces s by wc / s, which leaves the product of the negated prototype poles
    // in the denominator. It has to be taken before the loop below overwrites the poles; a
    // conjugate pair contributes its squared magnitude.
    double k = 1.0;
    for (int i = 0; i + 1 < n; i += 2) k *= std::norm(C(poles->data[i], poles->imag[i]));
    if (n % 2 == 1) k *= -poles->data[n - 1];
    for (int i = 0; i < n; i++) {
        C p = wc / C(poles->data[i], poles->imag[i]);
        poles->data[i] = p.real();
        poles->imag[i] = p.imag();
    }
    return 1.0 / k;
}

namespace {

// The bilinear sections of the poles: each numerator and denominator of up
// to second order, padded with identity sections to a power-of-two count;
// the gain that multiplies the numerator.
bool bilinearSections(DVector *poles, int hp_flag, double gain, double wc, std::vector<Poly> &num,
                      std::vector<Poly> &den, double &g)
{
    if (poles == nullptr || poles->imag == nullptr || poles->length <= 0) return false;
    int n = poles->length;
    // The poles already carry the factor wc, so dividing the tangent by wc leaves pole * w
    // prewarped. With wc = 0.5, w = tan(pi/4) / 0.5 = 2, and a prototype pole of -1, stored as
    // -0.5, becomes -1 = -tan(pi/4). At wc = 0 the quotient is 0/0 and its limit pi/2 is used.
    double w = wc == 0.0 ? M_PI / 2.0 : std::tan(wc * M_PI / 2.0) / wc;
    double s = 1.0;
    g = gain;
    // Clearing the fractions leaves one factor w per pole in the low-pass numerator. In the
    // high-pass it cancels against the s of the numerator, and s = -1 moves the zeros from z = -1
    // to z = 1.
    if (!hp_flag)
        g = gain * std::pow(w, n);
    else
        s = -1.0;
    int sections = 1 << (axCeilLog2(n) - 1);
    axDebug(100, "xdvsbilinear", "polydnum = %ld, n = %ld\n", static_cast<long>(sections),
            static_cast<long>(n));
    den.assign(sections, Poly{1.0, 0.0, 0.0});
    num.assign(sections, Poly{1.0, 0.0, 0.0});
    int sec = 0;
    for (int i = 0; i + 1 < n; i += 2, sec++) {
        // Each conjugate pair gives one section with real coefficients, needing only the real part
        // e and the squared magnitude m. Only the first pole of the pair is read.
        double e = poles->data[i], f = poles->imag[i], m = e * e + f * f;
        den[sec] = {1.0 - 2.0 * e * w + m * w * w, 2.0 * m * w * w - 2.0, 1.0 + 2.0 * e * w + m * w * w};
        num[sec] = {1.0, 2.0 * s, 1.0};
    }
    // sec has advanced past the pairs, so the real pole of an odd order gets the next section. For
    // n = 5 that is the third, and the fourth stays an identity.
    if (n % 2 == 1) {
        double p = poles->data[n - 1];
        den[sec] = {1.0 - p * w, -p * w - 1.0, 0.0};
        num[sec] = {1.0, s, 0.0};
    }
    return true;
}

} // namespace

// Expands the sections into one transfer function and leaves the poles to the caller, who must
// have passed them through dvtransformap first.
DVectors *xdvsbilinear(DVector *poles, int hp_flag, double gain, double wc)
{
    std::vector<Poly> num, den;
    double g = 1.0;
    if (!bilinearSections(poles, hp_flag, gain, wc, num, den, g)) return nullptr;
    int n = poles->length;
    Poly d = productOfSections(den), nm = productOfSections(num);
    axDebug(100, "xdvsbilinear", "final: n = %ld, polyd->row = %ld, polyd->col = %ld\n", static_cast<long>(n),
            1L, static_cast<long>(d.size()));
    DVectors *ba = xdvsalloc(2);
    if (ba == nullptr) return nullptr;
    ba->vector[0] = xdvalloc(n + 1);
    ba->vector[1] = xdvalloc(n + 1);
    if (ba->vector[0] == nullptr || ba->vector[1] == nullptr) {
        xdvsfree(ba);
        return nullptr;
    }
    // The products are longer than n + 1, but the surplus is zero because identity sections and
    // the first-order one end in zeros: n = 5 gives 4 sections and 9 coefficients, of which 6 are
    // kept. Dividing by d[0] makes a[0] equal to 1.
    for (int i = 0; i <= n; i++) {
        ba->vector[0]->data[i] = nm[i] * g / d[0];
        ba->vector[1]->data[i] = d[i] / d[0];
    }
    return ba;
}

namespace axdsp {

// b and a are replaced only on success. Their size is a power of two, so identity sections may
// follow the real ones: order 6 gives three pairs and one identity.
bool chebyshevSections(int n, double rp, double wc, std::vector<std::array<double, 3>> &b,
                       std::vector<std::array<double, 3>> &a)
{
    if (n < 2 || n > 16) return false;
    wc = std::clamp(wc, 0.0, 1.0);
    double g0 = 1.0;
    DVector *poles = xdvcheb1ap(n, &g0, rp);
    if (poles == nullptr) return false;
    std::vector<Poly> num, den;
    double g = 1.0;
    bool ok = bilinearSections(poles, 0, dvtransformap(poles, n, 0, wc) * g0, wc, num, den, g);
    xdvfree(poles);
    if (!ok) return false;
    b.clear();
    a.clear();
    for (size_t k = 0; k < den.size(); k++) {
        double d0 = den[k][0], scale = k == 0 ? g : 1.0;
        b.push_back({num[k][0] * scale / d0, num[k][1] * scale / d0, num[k][2] * scale / d0});
        a.push_back({1.0, den[k][1] / d0, den[k][2] / d0});
    }
    return true;
}

} // namespace axdsp

DVectors *xdvsbutter(int n, int hp_flag, double wc)
{
    if (n < 2 || n > 16) {
        std::fprintf(stderr, "2 <= Order <= 16\n");
        return nullptr;
    }
    DVector *poles = xdvbuttap(n);
    if (poles == nullptr) return nullptr;
    wc = std::clamp(wc, 0.0, 1.0);
    // The gain argument is evaluated before the call is entered, so xdvsbilinear already sees the
    // moved poles.
    DVectors *ba = xdvsbilinear(poles, hp_flag, dvtransformap(poles, n, hp_flag, wc), wc);
    xdvfree(poles);
    return ba;
}

DVectors *xdvscheby1(int n, int hp_flag, double rp, double wc)
{
    wc = std::clamp(wc, 0.0, 1.0);
    axDebug(100, "xdvscheby1", "n = %ld, rp = %f, cutoff = %f, hp_flag = %d\n", static_cast<long>(n), rp, wc,
            hp_flag);
    if (n < 2 || n > 16) {
        axWarning("2 <= Order <= 16\n");
        return nullptr;
    }
    double g0 = 1.0;
    DVector *poles = xdvcheb1ap(n, &g0, rp);
    if (poles == nullptr) return nullptr;
    // Unlike the Butterworth prototype, this one has a gain of its own, so g0 is multiplied into
    // the gain of the transform.
    DVectors *ba = xdvsbilinear(poles, hp_flag, dvtransformap(poles, n, hp_flag, wc) * g0, wc);
    xdvfree(poles);
    return ba;
}

int axIsStableDenominator(const double *a, int length)
{
    if (a == nullptr) return 0;
    while (length > 1 && a[length - 1] == 0.0) length--;
    if (length <= 0 || a[0] == 0.0) return 0;
    // Schur-Cohn (Jury) step-down recursion on the reflection coefficients.
    std::vector<double> c(a, a + length);
    // Divides by the caller's a[0], not by c[0], which is already 1 after the first step.
    for (double &v : c) v /= a[0];
    // Each pass takes the last coefficient as k and lowers the order by one; c[0] remains 1. For
    // 1, -1.5, 0.56 (roots 0.7 and 0.8), k = 0.56 leaves 1, -0.96, and both magnitudes are below
    // 1. A constant polynomial has no roots and skips the loop.
    for (int m = length - 1; m >= 1; m--) {
        double k = c[m];
        // Negated so that a NaN coefficient also counts as unstable.
        if (!(std::fabs(k) < 1.0)) return 0;
        double den = 1.0 - k * k;
        std::vector<double> next(m);
        for (int i = 0; i < m; i++) next[i] = (c[i] - k * c[m - i]) / den;
        c.swap(next);
    }
    return 1;
}
