// Dense LU solve with partial pivoting.

#include "dsp/linear_solve.h"

#include <cmath>
#include <utility>

namespace axdsp {

// Eliminates column by column in a private copy of A, applying the same row swaps and updates to
// x, then substitutes backwards in place: x starts as b and ends as the solution.
bool solveLinearLU(const std::vector<double> &a, const std::vector<double> &b, int n, std::vector<double> &x)
{
    if (n <= 0 || static_cast<int>(a.size()) < n * n || static_cast<int>(b.size()) < n) return false;
    std::vector<double> lu(a.begin(), a.begin() + n * n);
    x.assign(b.begin(), b.begin() + n);
    for (int k = 0; k < n; k++) {
        int piv = k;
        for (int i = k + 1; i < n; i++)
            if (std::fabs(lu[i * n + k]) > std::fabs(lu[piv * n + k])) piv = i;
        // The pivot is the largest entry left in the column, so an exact 0 means that no row can
        // serve. By now x may hold partly eliminated values, of no use to the caller.
        if (lu[piv * n + k] == 0.0) return false;
        if (piv != k) {
            for (int j = 0; j < n; j++) std::swap(lu[k * n + j], lu[piv * n + j]);
            std::swap(x[k], x[piv]);
        }
        for (int i = k + 1; i < n; i++) {
            double f = lu[i * n + k] / lu[k * n + k];
            lu[i * n + k] = f;
            for (int j = k + 1; j < n; j++) lu[i * n + j] -= f * lu[k * n + j];
            x[i] -= f * x[k];
        }
    }
    for (int i = n - 1; i >= 0; i--) {
        double s = x[i];
        for (int j = i + 1; j < n; j++) s -= lu[i * n + j] * x[j];
        x[i] = s / lu[i * n + i];
    }
    return true;
}

} // namespace axdsp
