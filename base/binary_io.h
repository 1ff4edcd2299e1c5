#pragma once
// Binary numeric stream I/O: readers and writers of each element type with
// optional byte swap and weight, depth-dispatching sample readers and
// writers, in-memory byte swappers, array shifters, interleaving of
// multichannel blocks and stream-position helpers.
//
// Readers return the number of elements read. Bulk readers read all
// elements at once and, after a short read of at least one element, set
// the rest of the array to 0. One-by-one readers leave the array untouched
// when the first element cannot be read, and otherwise set the elements
// after the last one read to 0. Writers return the number of elements
// written and stop at the first failed write. A swap flag reverses the
// byte order of each element in the file.

#include <cstdint>
#include <cstdio>

int axFReadBytes(void *data, int count, FILE *fp);
int axFReadBytes2(void *data, int count, FILE *fp);
int axFReadALaw(int16_t *data, int count, FILE *fp);
int axFReadMuLaw(int16_t *data, int count, FILE *fp);
int axFReadUnsigned8(int16_t *data, int count, FILE *fp);
int axFReadSigned8(int16_t *data, int count, FILE *fp);
int axFReadSHORT(int16_t *data, int count, FILE *fp);
int axFReadWORD(uint16_t *data, int count, FILE *fp);
int axFReadLONG(int32_t *data, int count, FILE *fp);
int axFReadDWORD(uint32_t *data, int count, FILE *fp);
int axFReadShort(int16_t *data, int count, int swap, FILE *fp);
int axFReadInt32(int32_t *data, int count, int swap, FILE *fp);
int axFReadLong(int32_t *data, int count, int swap, FILE *fp);
int axFReadULong(uint32_t *data, int count, int swap, FILE *fp);
int axFReadLong64(int64_t *data, int count, int swap, FILE *fp);
int axFReadULong64(uint64_t *data, int count, int swap, FILE *fp);
int axFReadLong32(int32_t *data, int count, int swap, FILE *fp);
int axFReadULong32(uint32_t *data, int count, int swap, FILE *fp);
int axFReadLong24(int32_t *data, int count, int swap, FILE *fp);
int axFReadULong24(uint32_t *data, int count, int swap, FILE *fp);
int axFReadDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight);
int axFReadDouble(double *data, int count, int swap, FILE *fp);
int axFReadFloatWeighted(float *data, int count, int swap, FILE *fp, float weight);
int axFReadFloat(float *data, int count, int swap, FILE *fp);
int axFReadFloatToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight);
int axFReadFloatToDouble(double *data, int count, int swap, FILE *fp);
int axFReadShortToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight);
int axFReadShortToDouble(double *data, int count, int swap, FILE *fp);
// mode 1 reads 24-bit integers, mode 0 32-bit integers.
int axFReadLongToDoubleWeighted(double *data, int count, int swap, FILE *fp, int mode, double weight);
int axFReadLong24ToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight);
int axFReadLong24ToDouble(double *data, int count, int swap, FILE *fp);
int axFReadLong32ToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight);
int axFReadLong32ToDouble(double *data, int count, int swap, FILE *fp);
int axFReadInt32ToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight);
int axFReadInt32ToDouble(double *data, int count, int swap, FILE *fp);

// Sample depths in bits: below 16 unsupported (-1), 16 to 23 16-bit
// integers, 24 to 31 24-bit integers, 32 32-bit integers, 33 to 63 floats,
// 64 and above doubles.
int axFReadSamples(double *data, int count, int bits, int swap, FILE *fp, double weight);
int axFReadSamplesNormalized(double *data, int count, int bits, int swap, FILE *fp, double weight);
// A negative shift zeroes the first -shift elements, a positive one keeps
// the first shift elements as they are; the rest is read after them.
int axFReadSamplesShifted(double *data, int count, int shift, int bits, int swap, FILE *fp, double weight);

int axFWriteBytes(const void *data, int count, FILE *fp);
int axFWriteBytes2(const void *data, int count, FILE *fp);
int axFWriteALaw(const int16_t *data, int count, FILE *fp);
int axFWriteMuLaw(const int16_t *data, int count, FILE *fp);
int axFWriteUnsigned8(const int16_t *data, int count, FILE *fp);
int axFWriteSigned8(const int16_t *data, int count, FILE *fp);
int axFWriteSHORT(const int16_t *data, int count, FILE *fp);
int axFWriteWORD(const uint16_t *data, int count, FILE *fp);
int axFWriteLONG(const int32_t *data, int count, FILE *fp);
int axFWriteDWORD(const uint32_t *data, int count, FILE *fp);
int axFWriteShort(const int16_t *data, int count, int swap, FILE *fp);
int axFWriteLong32(const int32_t *data, int count, int swap, FILE *fp);
int axFWriteInt32(const int32_t *data, int count, int swap, FILE *fp);
int axFWriteLong(const int32_t *data, int count, int swap, FILE *fp);
int axFWriteInt32Bulk(const int32_t *data, int count, int swap, FILE *fp);
int axFWriteULong32(const uint32_t *data, int count, int swap, FILE *fp);
int axFWriteULong(const uint32_t *data, int count, int swap, FILE *fp);
int axFWriteLong64(const int64_t *data, int count, int swap, FILE *fp);
int axFWriteULong64(const uint64_t *data, int count, int swap, FILE *fp);
// 24-bit writers saturate at the 24-bit range.
int axFWriteLong24(const int32_t *data, int count, int swap, FILE *fp);
int axFWriteULong24(const uint32_t *data, int count, int swap, FILE *fp);
int axFWriteDoubleWeighted(const double *data, int count, int swap, FILE *fp, double weight);
int axFWriteDouble(const double *data, int count, int swap, FILE *fp);
int axFWriteFloatWeighted(const float *data, int count, int swap, FILE *fp, float weight);
int axFWriteDoubleToFloatWeighted(const double *data, int count, int swap, FILE *fp, double weight);
int axFWriteDoubleToFloat(const double *data, int count, int swap, FILE *fp);
// Integer stores round half up and saturate: a wrapped sample flips its sign.
int axFWriteDoubleToShortWeighted(const double *data, int count, int swap, FILE *fp, double weight);
int axFWriteDoubleToShort(const double *data, int count, int swap, FILE *fp);
int axFWriteDoubleToLong24Weighted(const double *data, int count, int swap, FILE *fp, double weight);
int axFWriteDoubleToLong24(const double *data, int count, int swap, FILE *fp);
int axFWriteDoubleToLongWeighted(const double *data, int count, int swap, FILE *fp, double weight);
int axFWriteDoubleToLong32Weighted(const double *data, int count, int swap, FILE *fp, double weight);
int axFWriteDoubleToLong(const double *data, int count, int swap, FILE *fp);
int axFWriteDoubleToLong32(const double *data, int count, int swap, FILE *fp);
int axFWriteLongToShortDivided(const int32_t *data, int count, int swap, FILE *fp, double divisor);
int axFWriteLong24ToShort(const int32_t *data, int count, int swap, FILE *fp);
int axFWriteLong32ToShort(const int32_t *data, int count, int swap, FILE *fp);

int axFWriteSamples(const double *data, int count, int bits, int swap, FILE *fp, double weight);
// The weight is full scale: integers are written as value x 2^(element
// bits - 1) / weight, floats as value / weight; a weight of 0 counts as 1.
int axFWriteSamplesNormalized(const double *data, int count, int bits, int swap, FILE *fp, double weight);

int axFSkipBytes(int count, FILE *fp);
int axFSetPosition(int64_t offset, FILE *fp);

int16_t *axSwapShort(int16_t *data, int count);
float *axSwapFloat(float *data, int count);
int *axSwapInt(int *data, int count);
int32_t *axSwapLong(int32_t *data, int count);
uint32_t *axSwapULong(uint32_t *data, int count);
double *axSwapDouble(double *data, int count);
int64_t *axSwapLong64(int64_t *data, int count);
long long *axSwapLongLong(long long *data, int count);
uint64_t *axSwapULong64(uint64_t *data, int count);
void *axSwapBytes(void *data, int count, int element_size);

// k > 0 moves the elements k places toward the end, k < 0 |k| places
// toward the start; the places left behind become 0 (NULL).
void **axShiftPointerArray(void **data, int count, int k);
int32_t *axShiftLongArray(int32_t *data, int count, int k);
int *axShiftIntArray(int *data, int count, int k);
int16_t *axShiftShortArray(int16_t *data, int count, int k);

// Lengths in samples; channel c of a block lies at c x (length / channels).
int axDeinterleaveSamples(const void *src, int src_length, void *dst, int dst_length, int channels,
                          int bytes_per_sample);
int axInterleaveSamples(const void *src, int src_length, void *dst, int dst_length, int channels,
                        int bytes_per_sample);
