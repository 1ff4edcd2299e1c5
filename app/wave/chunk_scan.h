#pragma once
// The extremes of each value index over a run of points, and which of them
// occurred first: the one pass over the samples that thinning, the peak
// file and the amplitude range share.

#include <cstdint>

namespace ov_thin {

// Positions are points from the start of the run. The extreme that occurs
// first has the position of its first point; the other one a larger
// position within the run (the exact point is not needed to order them).
// Both are equal when they lie on the same point.
template <typename T> struct ValueExtremes {
    T low;
    T high;
    int64_t low_pos;
    int64_t high_pos;
};

// x holds n points of v values; out receives v entries.
void scanChunk(const int16_t *x, int64_t n, int v, ValueExtremes<int16_t> *out);
void scanChunk(const int32_t *x, int64_t n, int v, ValueExtremes<int32_t> *out);
void scanChunk(const double *x, int64_t n, int v, ValueExtremes<double> *out);

// What scanChunk does for v values per point, chosen once for many chunks:
// chunkScanFor<T>(v)(x, n, v, out) is scanChunk(x, n, v, out).
template <typename T> using ChunkScan = void (*)(const T *x, int64_t n, int v, ValueExtremes<T> *out);
template <typename T> ChunkScan<T> chunkScanFor(int v);

// The extremes of each value index in each of `blocks` runs of n points
// laid end to end (the peak blocks of a pass): out receives v entries per
// run, run after run. The positions order a run's two extremes as
// scanChunk's do (the one that came first has the lower position; both
// are equal on the same point) and lie within the run, but need not be
// the extremes' own points.
template <typename T>
using BlockScan = void (*)(const T *x, int64_t blocks, int64_t n, int v, ValueExtremes<T> *out);
// The fastest scan for runs of n points of v values (also one run alone,
// when only the order of its extremes is wanted).
template <typename T> BlockScan<T> blockScanFor(int v, int64_t n);

} // namespace ov_thin
