#pragma once
// Butterworth and Chebyshev type I low- and high-pass filters of order 2 to
// 16 by the bilinear transform with prewarping. Results are lists of two
// vectors: entry 0 the numerator b, entry 1 the denominator a (a[0] = 1).

#include <array>
#include <vector>

#include "vector/vector.h"

DVector *xdvbuttap(int n);
DVector *xdvcheb1ap(int n, double *gain, double rp);
double dvtransformap(DVector *poles, int n, int hp_flag, double wc);
DVectors *xdvsbilinear(DVector *poles, int hp_flag, double gain, double wc);
DVectors *xdvsbutter(int n, int hp_flag, double wc);
DVectors *xdvscheby1(int n, int hp_flag, double rp, double wc);

// 1 when every root of a[0] + a[1] z^-1 + ... lies strictly inside the unit
// circle (the Jury stability test), else 0.
int axIsStableDenominator(const double *a, int length);

namespace axdsp {
// The Chebyshev type I low-pass as a cascade of sections of up to second
// order (a[0] = 1 in each); the overall gain rides in the first numerator.
// A cascade stays stable where the expanded transfer function does not.
bool chebyshevSections(int n, double rp, double wc, std::vector<std::array<double, 3>> &b,
                       std::vector<std::array<double, 3>> &a);
} // namespace axdsp
