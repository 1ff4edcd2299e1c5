/*
 * Allocates, enlarges and frees the memory blocks of a wave record, and the arrays that track
 * extremes per value. Requests in points first become a byte count, with -1 for one that cannot be
 * met, and a single growing routine then serves or refuses them. Each block's pointer and size
 * live in the record and change together. No lock is taken here.
 */
#include "app/wave/sample_buffer.h"

#include <climits>
#include <cstring>

#include "app/wave/wave_access.h"
#include "base/memory.h"
#include "vector/vector.h"

namespace {

// Grows block to bytes; the new part is zeroed when asked.
bool grow(void **block, int64_t *size, int64_t bytes, bool zero_fill)
{
    // The allocator takes an int, hence the ceiling; the -1 from checkedBytes is turned away here
    // too.
    if (bytes < 0 || bytes > INT_MAX) return false;
    if (bytes <= *size && *block != nullptr) return true;
    // An empty request on a null block still gets one byte, so success means a non-null block.
    if (bytes == 0) bytes = 1;
    void *grown = xaxRealloc(*block, static_cast<int>(bytes));
    if (grown == nullptr) return false;
    // A null block counts as size 0 whatever *size says. Growing from 400 to 1000 bytes clears 600
    // bytes from offset 400.
    int64_t old_size = *block != nullptr ? *size : 0;
    if (zero_fill) memset(static_cast<char *>(grown) + old_size, 0, static_cast<size_t>(bytes - old_size));
    *block = grown;
    *size = bytes;
    return true;
}

int64_t checkedBytes(OvWaveRec *wave, int64_t points, int64_t per_value)
{
    int64_t values = ovGetValueCount(wave, points);
    int64_t bytes = 0;
    // No values for a positive number of points is refused: passed on as 0 bytes, it would look
    // like a successful allocation.
    if (points < 0 || (points > 0 && values == 0) || __builtin_mul_overflow(values, per_value, &bytes))
        return -1;
    return bytes;
}

void release(void **block, int64_t *size)
{
    axFree(*block);
    *block = nullptr;
    *size = 0;
}

struct WorkArrays {
    int64_t **min_pos;
    int64_t **max_pos;
    double **min;
    double **max;
};

WorkArrays thinWork(OvWaveRec *wave)
{
    return {&wave->thin_min_pos, &wave->thin_max_pos, &wave->thin_min, &wave->thin_max};
}

WorkArrays peakWork(OvWaveRec *wave)
{
    return {&wave->peak_min_pos, &wave->peak_max_pos, &wave->peak_min, &wave->peak_max};
}

template <typename T> bool allocateOnce(T **array, int count)
{
    // An existing array is kept without checking its length, so the arrays must be freed before
    // the values per point rise.
    if (*array == nullptr) *array = static_cast<T *>(xaxMalloc(static_cast<int>(sizeof(T)) * count));
    return *array != nullptr;
}

int initWork(OvWaveRec *wave, WorkArrays work)
{
    if (wave == nullptr) return 0;
    int64_t count = ovGetValueCount(wave, 1);
    // Keeps the byte product in allocateOnce within an int: 268435455 * 8 = 2147483640.
    if (count < 1 || count > INT_MAX / static_cast<int>(sizeof(int64_t))) return 0;
    int n = static_cast<int>(count);
    // On failure the arrays already obtained stay in the record, for a later call to complete or
    // freeWork to release.
    if (!allocateOnce(work.min_pos, n) || !allocateOnce(work.max_pos, n) || !allocateOnce(work.min, n) ||
        !allocateOnce(work.max, n)) {
        return 0;
    }
    for (int i = 0; i < n; i++) {
        (*work.min_pos)[i] = -1;
        (*work.max_pos)[i] = -1;
        (*work.min)[i] = 0.0;
        (*work.max)[i] = 0.0;
    }
    return 1;
}

int freeWork(OvWaveRec *wave, WorkArrays work)
{
    if (wave == nullptr) return 0;
    axFree(*work.min_pos);
    axFree(*work.max_pos);
    axFree(*work.min);
    axFree(*work.max);
    *work.min_pos = nullptr;
    *work.max_pos = nullptr;
    *work.min = nullptr;
    *work.max = nullptr;
    return 1;
}

} // namespace

int ovAllocData(OvWaveRec *wave, int64_t points)
{
    if (wave == nullptr) return 0;
    int64_t bytes = checkedBytes(wave, points, ovGetSampleBytes(wave));
    return grow(&wave->data, &wave->data_alloc_size, bytes, true) ? 1 : 0;
}

int ovAllocBuffer(OvWaveRec *wave, int64_t points)
{
    if (wave == nullptr) return 0;
    int64_t bytes = checkedBytes(wave, points, ovGetSampleBytes(wave));
    return grow(&wave->buf, &wave->buf_alloc_size, bytes, false) ? 1 : 0;
}

int ovAllocPeakBuffer(OvWaveRec *wave, int64_t points)
{
    if (wave == nullptr) return 0;
    int64_t bytes = checkedBytes(wave, points, ovGetSampleBytes(wave));
    return grow(&wave->peak_buf, &wave->peak_buf_alloc_size, bytes, false) ? 1 : 0;
}

int ovAllocReadBuffer(OvWaveRec *wave, int64_t bytes)
{
    if (wave == nullptr) return 0;
    return grow(&wave->readbuf, &wave->readbuf_size, bytes, false) ? 1 : 0;
}

int ovAllocValueBuffer(OvWaveRec *wave, int64_t points)
{
    if (wave == nullptr) return 0;
    int64_t bytes = checkedBytes(wave, points, 8);
    // The record counts this buffer in 8-byte slots, grow in bytes: 100 slots go in as 800, and
    // growth to 1200 is stored as 150. The one byte of an empty request becomes 0 slots.
    int64_t allocated = wave->value_buf_size * 8;
    if (!grow(&wave->value_buf, &allocated, bytes, false)) return 0;
    wave->value_buf_size = allocated / 8;
    return 1;
}

int ovFreeData(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    release(&wave->data, &wave->data_alloc_size);
    xdvfree(wave->custom_x_axis);
    wave->custom_x_axis = nullptr;
    // Cleared with the axis, so that the flag does not announce one already freed.
    wave->custom_axis_flag = 0;
    return 1;
}

int ovFreeBuffer(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    release(&wave->buf, &wave->buf_alloc_size);
    wave->buf_length = 0;
    return 1;
}

int ovFreePeakBuffer(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    release(&wave->peak_buf, &wave->peak_buf_alloc_size);
    wave->peak_buf_length = 0;
    wave->peak_buf_thin_length = 0;
    return 1;
}

int ovFreeReadBuffer(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    release(&wave->readbuf, &wave->readbuf_size);
    return 1;
}

int ovFreeValueBuffer(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    release(&wave->value_buf, &wave->value_buf_size);
    return 1;
}

// The null test must come before thinWork, which takes addresses of the record's fields.
int ovInitThinWork(OvWaveRec *wave) { return wave != nullptr ? initWork(wave, thinWork(wave)) : 0; }
int ovInitPeakWork(OvWaveRec *wave) { return wave != nullptr ? initWork(wave, peakWork(wave)) : 0; }
int ovFreeThinWork(OvWaveRec *wave) { return wave != nullptr ? freeWork(wave, thinWork(wave)) : 0; }
int ovFreePeakWork(OvWaveRec *wave) { return wave != nullptr ? freeWork(wave, peakWork(wave)) : 0; }
