#pragma once
// Helpers shared by the constant-Q transform's files.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/cqt.h"

namespace axcqt {

inline double roundHalfUp(double x) { return std::floor(x + 0.5); }

inline int roundedM(const DVector *M, int k) { return static_cast<int>(roundHalfUp(M->data[k])); }

// A data report; the callback's result is ignored.
inline void report(AxCQTCallback callback, AxCQTRec *record, void *user_data, uint32_t reason, void *data,
                   void *item = nullptr)
{
    if (callback != nullptr) callback(record, reason, data, item, user_data);
}

// A progress report; false when the callback asks to abort.
inline bool progress(AxCQTCallback callback, AxCQTRec *record, void *user_data, uint32_t reason, int percent)
{
    if (callback == nullptr) return true;
    return callback(record, reason, &percent, nullptr, user_data) != 0;
}

inline void report(AxCQTRec *record, uint32_t reason, void *data, void *item = nullptr)
{
    report(record->callback, record, record->user_data, reason, data, item);
}

inline bool progress(AxCQTRec *record, uint32_t reason, int percent)
{
    return progress(record->callback, record, record->user_data, reason, percent);
}

// a mod b in 0 .. b - 1 for b > 0.
inline int floorMod(int a, int b)
{
    int r = a % b;
    return r < 0 ? r + b : r;
}

// Rotates n values of re and im by s places towards higher indices.
inline void rotateUp(double *re, double *im, int n, int s)
{
    s = ((s % n) + n) % n;
    if (s == 0) return;
    std::rotate(re, re + n - s, re + n);
    std::rotate(im, im + n - s, im + n);
}

// count complex zero vectors of round(M[k]) values.
DVectors *newCoefficientList(const DVector *M, int count);
void clearVector(DVector *x);
// Forward (inverse 0) or inverse complex FFT of x through the record's FFT.
bool recordFFT(AxCQTRec *record, DVector *x, int inverse);

// The forward or inverse channel loop over first .. last with progress
// from start to end; mutex is the record's while workers share the run.
int forwardChannels(AxCQTRec *record, int first, int last, DVector *spectrum, DVectors *coefficients,
                    double start, double end, bool shared);
int inverseChannels(AxCQTRec *record, int first, int last, DVectors *coefficients, DVectors *duals,
                    DVector *output, double start, double end, bool shared);

// Runs a job on the workers over the record's work pointers; 1, or 0 when a
// worker failed.
int dispatch(AxCQTRec *record, int job, DVector *spectrum, DVectors *coefficients, DVector *output,
             double start, double end);

// Progress of a channel loop, shared by the calling thread or the workers.
struct ChannelProgress {
    double value;
    double step;
};
bool advanceProgress(AxCQTRec *record, ChannelProgress &p, uint32_t reason, bool shared);

} // namespace axcqt
