// Zero-phase filtering by odd reflection and a forward and a backward pass.

#include "dsp/filtfilt.h"

#include <algorithm>
#include <complex>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "dsp/filter.h"
#include "dsp/linear_solve.h"

namespace {
// Filters a signal forward and then backward, so that the phase shifts of the two passes cancel.
// xdvfiltfiltex pads both ends, runs the passes in place on one work vector and cuts the padding
// off again. Both passes share one state z, which is set anew before each, from zeros or from the
// steady state that xdvinitzifilt solves for. a[0] is not read along the way, so the coefficients
// must already be normalized to a[0] = 1.
double coef(const DVector *v, int i) { return i < v->length ? v->data[i] : 0.0; }
} // namespace

DVector *xdvinitzifilt(DVector *b, DVector *a)
{
    if (b == nullptr || a == nullptr) return nullptr;
    int nz = std::max(a->length, b->length) - 1;
    if (nz <= 0) return xdvalloc(0);
    // Solves for the state that a constant input of 1 leaves unchanged: z[i] = z[i+1] + b[i+1] -
    // a[i+1] y with y = b[0] + z[0]. For b = {1}, a = {1, -0.5} this is 0.5 z = 0.5, so z = 1 and
    // y = 2, the filter's gain at DC.
    std::vector<double> m(nz * nz, 0.0), r(nz), z;
    for (int i = 0; i < nz; i++) {
        m[i * nz] = coef(a, i + 1);
        if (i >= 1) {
            m[i * nz + i] = 1.0;
            m[(i - 1) * nz + i] = -1.0;
        }
        r[i] = coef(b, i + 1) - coef(b, 0) * coef(a, i + 1);
    }
    // Row 0 has its diagonal in the a column, so the two terms are summed here.
    m[0] = 1.0 + coef(a, 1);
    if (!axdsp::solveLinearLU(m, r, nz, z)) {
        axWarning("lu failed: ldet = %f\n", 0.0);
        return nullptr;
    }
    DVector *zi = xdvalloc(nz);
    if (zi != nullptr) std::copy(z.begin(), z.end(), zi->data);
    return zi;
}

namespace {

void runPass(DVector *b, DVector *a, DVector *z, DVector *y, bool cplx, bool backward)
{
    int n = y->length;
    for (int t = 0; t < n; t++) {
        // The backward pass visits the samples from the end, overwriting each with its output.
        int j = backward ? n - 1 - t : t;
        if (cplx) {
            dvfilterstepcplx(b, a, z, &y->data[j], &y->imag[j]);
        } else {
            y->data[j] = dvfilterstep(b, a, z, y->data[j]);
        }
    }
}

// z = zi x v (complex product for complex work).
void startState(DVector *z, const DVector *zi, bool steady, double vr, double vi)
{
    for (int i = 0; i < z->length; i++) {
        // Scaling the unit-step state by the first sample of a pass makes the filter start as if
        // that value had been there forever. Without steady, this wipes what the previous pass
        // left.
        double zr = steady ? zi->data[i] : 0.0;
        z->data[i] = zr * vr;
        if (z->imag != nullptr) z->imag[i] = zr * vi;
    }
}

// Mirrors nfact samples through each end point. {1, 2, 4, 7} with nfact 3 becomes -5, -2, 0, then
// the signal, then 10, 12, 13. Where the signal is too short to mirror, the missing sample counts
// as 0.
void extend(const double *x, int n, int nfact, double *y)
{
    for (int j = nfact; j >= 1; j--) y[nfact - j] = 2.0 * x[0] - (j < n ? x[j] : 0.0);
    std::memcpy(y + nfact, x, sizeof(double) * n);
    for (int j = 0; j < nfact; j++) {
        int k = n - 2 - j;
        y[nfact + n + j] = 2.0 * x[n - 1] - (k >= 0 ? x[k] : 0.0);
    }
}

} // namespace

DVector *xdvfiltfiltex(DVector *b, DVector *a, DVector *x, int steady_flag)
{
    if (b == nullptr || a == nullptr || x == nullptr) return nullptr;
    if (x->length <= 0 || b->length <= 0 || a->length <= 0) {
        axWarning("xdvfiltfiltex: empty signal or filter\n");
        return nullptr;
    }
    bool cplx = b->imag != nullptr || a->imag != nullptr || x->imag != nullptr;
    int nz = std::max(a->length, b->length) - 1;
    DVector *zi = steady_flag ? xdvinitzifilt(b, a) : xdvalloc(nz);
    if (zi == nullptr) return nullptr;
    if (!steady_flag && nz > 0) std::memset(zi->data, 0, sizeof(double) * nz);
    axDebug(100, "xdvfiltfiltex", "a->length = %ld, b->length = %ld, zi->length = %ld, cplx_flag = %d\n",
            static_cast<long>(a->length), static_cast<long>(b->length), static_cast<long>(zi->length),
            cplx ? 1 : 0);
    // Three times the filter order is added at each end: with order 2, 1000 samples become 1012.
    int n = x->length, nfact = 3 * nz;
    DVector *y = cplx ? xdvrialloc(n + 2 * nfact) : xdvalloc(n + 2 * nfact);
    DVector *z = cplx ? xdvrialloc(nz) : xdvalloc(nz);
    if (y == nullptr || z == nullptr) {
        xdvfree(y);
        xdvfree(z);
        xdvfree(zi);
        return nullptr;
    }
    axDebug(100, "xdvfiltfiltex", "nfact = %ld, x->length = %ld, y->length = %ld\n", static_cast<long>(nfact),
            static_cast<long>(n), static_cast<long>(y->length));
    extend(x->data, n, nfact, y->data);
    if (cplx) {
        if (x->imag != nullptr)
            extend(x->imag, n, nfact, y->imag);
        else
            std::fill(y->imag, y->imag + y->length, 0.0);
    }
    startState(z, zi, steady_flag != 0, y->data[0], cplx ? y->imag[0] : 0.0);
    runPass(b, a, z, y, cplx, false);
    int last = y->length - 1;
    // Must follow the forward pass, since the start value is that pass's last output.
    startState(z, zi, steady_flag != 0, y->data[last], cplx ? y->imag[last] : 0.0);
    runPass(b, a, z, y, cplx, true);
    DVector *r = xdvcut(y, nfact, n);
    xdvfree(y);
    xdvfree(z);
    xdvfree(zi);
    return r;
}

DVector *xdvfiltfilt(DVector *b, DVector *a, DVector *x) { return xdvfiltfiltex(b, a, x, 0); }
