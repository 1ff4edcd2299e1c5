#pragma once
// What thinned reading and the peak file share: the running minimum and
// maximum of one block per value index, and the pair of points a finished
// block becomes (the extreme that occurred first, then the other; the
// maximum first when both lie on the same point).

#include <cstdint>
#include <type_traits>

#include "app/wave/chunk_scan.h"
#include "app/wave/wave_rec.h"

namespace ov_thin {

// The sample format of a version's values.
enum class ValueKind { Int16, Int32, Double };

ValueKind valueKindOf(const OvWaveRec *wave);
int valuesPerPoint(const OvWaveRec *wave);

// One block's running extremes: arrays of one entry per value index.
struct BlockWork {
    int64_t *min_pos;
    int64_t *max_pos;
    double *min;
    double *max;
};

inline BlockWork thinWorkOf(OvWaveRec *wave)
{
    return {wave->thin_min_pos, wave->thin_max_pos, wave->thin_min, wave->thin_max};
}

inline BlockWork peakWorkOf(OvWaveRec *wave)
{
    return {wave->peak_min_pos, wave->peak_max_pos, wave->peak_min, wave->peak_max};
}

void resetBlock(const BlockWork &work, int values);

// Holds a mutex of the core for one scope.
class ScopedMutex {
public:
    explicit ScopedMutex(void *mutex);
    ~ScopedMutex();
    ScopedMutex(const ScopedMutex &) = delete;
    ScopedMutex &operator=(const ScopedMutex &) = delete;

private:
    void *mutex_;
};

// The engine's read callback with the owner window; 1 when none is set.
int reportRead(OvWaveRec *wave, int value, int64_t position);

// Tells whether the running process of the document was stopped since
// process_flag had the value given (playing does not count).
bool processStopped(const OvWaveRec *wave, int start_process_flag);

// The points rounded up to the step in which data buffers grow.
int64_t roundUpPoints(int64_t points);

inline bool blockHasPoints(const BlockWork &work) { return work.max_pos[0] >= 0; }

// A later value equal to the extreme does not move its position.
inline void updateBlock(const BlockWork &work, int j, double low, int64_t low_pos, double high,
                        int64_t high_pos)
{
    if (work.max_pos[j] < 0 || high > work.max[j]) {
        work.max[j] = high;
        work.max_pos[j] = high_pos;
    }
    if (work.min_pos[j] < 0 || low < work.min[j]) {
        work.min[j] = low;
        work.min_pos[j] = low_pos;
    }
}

// A block's running extremes of one value index in the samples' own type,
// while a pass works on it: a negative position marks an empty block.
template <typename T> ValueExtremes<T> loadBlock(const BlockWork &work, int j)
{
    return {static_cast<T>(work.min[j]), static_cast<T>(work.max[j]), work.min_pos[j], work.max_pos[j]};
}

// An empty block's running extremes, as resetBlock leaves them.
template <typename T> constexpr ValueExtremes<T> kEmptyExtremes = {0, 0, -1, -1};

// a when take holds, else b: integers through a mask, as the compilers
// turn a choice between values that the data decides into a branch (which
// new extremes, coming at random, mispredict).
template <typename X> inline X pick(bool take, X a, X b)
{
    if constexpr (std::is_integral_v<X>) {
        const X mask = static_cast<X>(-static_cast<X>(take));
        return static_cast<X>((a & mask) | (b & ~mask));
    } else {
        return take ? a : b;
    }
}

// Value index j of a block's two rows of v values (rows[0 .. 2v)): the
// extreme that came first, then the other.
template <typename T> void putRows(const ValueExtremes<T> &e, int j, int values, T *rows)
{
    const bool min_first = e.low_pos < e.high_pos;
    rows[j] = pick(min_first, e.low, e.high);
    rows[values + j] = pick(min_first, e.high, e.low);
}

// Writes the block's two rows of v values at rows[0 .. 2v).
template <typename T> void blockRows(const BlockWork &work, int values, T *rows)
{
    for (int j = 0; j < values; j++) putRows(loadBlock<T>(work, j), j, values, rows);
}

template <typename T> void storeBlock(const ValueExtremes<T> &block, const BlockWork &work, int j)
{
    work.min[j] = static_cast<double>(block.low);
    work.max[j] = static_cast<double>(block.high);
    work.min_pos[j] = block.low_pos;
    work.max_pos[j] = block.high_pos;
}

// updateBlock in the samples' own type, without branches for integers (the
// comparisons are those of updateBlock): e holds the extremes of a run of
// points that starts at point start.
template <typename T>
inline void pickExtremes(ValueExtremes<T> &block, const ValueExtremes<T> &e, int64_t start)
{
    const bool higher = (block.high_pos < 0) | (e.high > block.high);
    const bool lower = (block.low_pos < 0) | (e.low < block.low);
    block.high = pick(higher, e.high, block.high);
    block.high_pos = pick(higher, start + e.high_pos, block.high_pos);
    block.low = pick(lower, e.low, block.low);
    block.low_pos = pick(lower, start + e.low_pos, block.low_pos);
}

// blockRows of typed extremes: the block's two rows of v values at
// rows[0 .. 2v).
template <typename T> void extremesRows(const ValueExtremes<T> *extremes, int values, T *rows)
{
    for (int j = 0; j < values; j++) putRows(extremes[j], j, values, rows);
}

} // namespace ov_thin
