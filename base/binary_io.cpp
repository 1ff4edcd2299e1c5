/*
 * Moves sample arrays between memory and stdio streams, converting width, byte order and scale on
 * the way, and also swaps, shifts and re-lays arrays in memory. The public functions are thin
 * wrappers over a few templates: bulk transfers issue one fread or fwrite, while element-wise ones
 * decode or encode through a small stack buffer. Calls that take a bit count map it to a Depth and
 * dispatch to the matching weighted function. Transfers return the number of elements moved, 0 for
 * unusable arguments and -1 for an unsupported depth. A non-zero swap reverses the host byte
 * order, except for 24-bit elements, whose unswapped order is fixed as low byte first.
 */
#include "base/binary_io.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "base/debug.h"
#include "base/g711.h"
#include "base/numeric.h"

namespace {

// Size of the scratch buffers in readEach and writeEach, so their element_bytes must not exceed
// it. Doubles and 64-bit integers fill it completely.
constexpr int kMaxElementBytes = 8;
constexpr int32_t kInt24Min = -8388608;
constexpr int32_t kInt24Max = 8388607;
constexpr uint32_t kUInt24Max = 0xFFFFFF;

void reverseBytes(unsigned char *bytes, size_t size) { std::reverse(bytes, bytes + size); }

// Works on its own copy of the value, so the caller's variable is unchanged: a 16-bit 0x1234 comes
// back as 0x3412.
template <typename T> T swapped(T value)
{
    reverseBytes(reinterpret_cast<unsigned char *>(&value), sizeof(T));
    return value;
}

template <typename T> T *swapArray(T *data, int count)
{
    // Null is handed straight back, and a zero or negative count makes the loop a no-op.
    if (data == nullptr) return data;
    for (int i = 0; i < count; i++) data[i] = swapped(data[i]);
    return data;
}

void zeroFrom(void *data, size_t element_size, int from, int count)
{
    // Besides skipping empty work, this test keeps count - from from going negative and turning
    // into a huge size_t.
    if (from < count)
        memset(static_cast<char *>(data) + element_size * static_cast<size_t>(from), 0,
               element_size * static_cast<size_t>(count - from));
}

// ---- Reading ----

// One read of all elements; after a short read of at least one element the
// rest is zeroed.
template <typename T> int readBulk(T *data, int count, FILE *fp)
{
    // A negative count has to be stopped before the cast below, where it would become an enormous
    // element count.
    if (data == nullptr || fp == nullptr || count <= 0) return 0;
    // fread counts whole elements only. Bytes of a cut-off last element are not counted, and
    // zeroFrom overwrites them as long as at least one element was complete.
    int n = static_cast<int>(fread(data, sizeof(T), static_cast<size_t>(count), fp));
    if (n > 0) zeroFrom(data, sizeof(T), n, count);
    return n;
}

template <typename T> int readBulkSwapped(T *data, int count, int swap, FILE *fp)
{
    int n = readBulk(data, count, fp);
    // Only the n elements that came from the file are swapped; the padding behind them is not file
    // data.
    if (swap) swapArray(data, n);
    return n;
}

// Reads element by element; decode turns the element's file bytes into the
// stored value. A failed first read leaves the array untouched, like a
// failed bulk read.
template <typename T, typename Decode>
int readEach(T *data, int count, FILE *fp, size_t element_bytes, Decode decode)
{
    if (data == nullptr || fp == nullptr || count <= 0) return 0;
    unsigned char bytes[kMaxElementBytes];
    for (int i = 0; i < count; i++) {
        // Asking for one item of element_bytes makes a partial element count as failure. With 7
        // bytes left and 3-byte elements, two are stored and the result is 2.
        if (fread(bytes, element_bytes, 1, fp) != 1) {
            // The same rule as in readBulk: pad after a partial success, but leave the array alone
            // when nothing was read.
            if (i > 0) zeroFrom(data, sizeof(T), i, count);
            return i;
        }
        data[i] = decode(bytes);
    }
    return count;
}

template <typename T> T loadElement(const unsigned char *bytes, int swap)
{
    T value;
    // memcpy is used because the byte buffer has no guaranteed alignment for T, and reading it
    // through a T pointer would break the aliasing rules.
    memcpy(&value, bytes, sizeof(T));
    return swap ? swapped(value) : value;
}

// 24-bit elements are stored low byte first unless swapped.
uint32_t loadUInt24(const unsigned char *bytes, int swap)
{
    // The value is assembled by shifts, so the result does not depend on the host byte order.
    // Bytes 12 34 56 (hex) give 0x123456 when swapped and 0x563412 otherwise.
    if (swap) return static_cast<uint32_t>(bytes[0]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
    return static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[0];
}

int32_t loadInt24(const unsigned char *bytes, int swap)
{
    uint32_t u = loadUInt24(bytes, swap);
    // Bit 23 is the sign. Subtracting 2^24 extends it to 32 bits: 0xFFFFFF becomes 16777215 -
    // 16777216 = -1, and 0x800000 becomes -8388608.
    return (u & 0x800000) ? static_cast<int32_t>(u) - 0x1000000 : static_cast<int32_t>(u);
}

// T is the type in the file and has to be named by the caller. Each element is widened to double
// before the weight is applied, so an integer product cannot overflow.
template <typename T> int readEachToDouble(double *data, int count, int swap, FILE *fp, double weight)
{
    return readEach(data, count, fp, sizeof(T), [&](const unsigned char *b) {
        return static_cast<double>(loadElement<T>(b, swap)) * weight;
    });
}

int readInt24ToDouble(double *data, int count, int swap, FILE *fp, double weight)
{
    return readEach(data, count, fp, 3, [&](const unsigned char *b) { return loadInt24(b, swap) * weight; });
}

template <typename T> int readTraced(T *data, int count, int swap, FILE *fp, const char *name)
{
    int n =
        readEach(data, count, fp, sizeof(T), [&](const unsigned char *b) { return loadElement<T>(b, swap); });
    // Null arguments with a positive count also end up here, since readEach returns 0 for them.
    // The summary below is logged in either case.
    if (n < count && count > 0)
        axDebug(100, name, "fread failed: %ld, length = %ld\n", static_cast<long>(n),
                static_cast<long>(count));
    axDebug(100, name, "length = %ld, ndata = %ld\n", static_cast<long>(count), static_cast<long>(n));
    return n;
}

enum class Depth { Unsupported, Int16, Int24, Int32, Float, Double };

// Maps ranges rather than exact values: 20 bits is handled as Int16 and 24 to 31 as Int24. Only
// exactly 32 means 32-bit integers; 33 to 63 select Float, and 64 or more Double.
Depth depthOf(int bits)
{
    if (bits < 16) return Depth::Unsupported;
    if (bits < 24) return Depth::Int16;
    if (bits < 32) return Depth::Int24;
    if (bits == 32) return Depth::Int32;
    if (bits < 64) return Depth::Float;
    return Depth::Double;
}

// Full scale of the integer depths; 1 for floats and doubles.
double fullScaleOf(Depth depth)
{
    // Unsupported also gets 1.0. The normalized calls can therefore compute their weight first and
    // leave the -1 to the dispatch that follows.
    switch (depth) {
    case Depth::Int16: return 32768.0;
    case Depth::Int24: return 8388608.0;
    case Depth::Int32: return 2147483648.0;
    default: return 1.0;
    }
}

int readSamplesOfDepth(double *data, int count, Depth depth, int swap, FILE *fp, double weight)
{
    switch (depth) {
    case Depth::Int16: return axFReadShortToDoubleWeighted(data, count, swap, fp, weight);
    case Depth::Int24: return axFReadLong24ToDoubleWeighted(data, count, swap, fp, weight);
    case Depth::Int32: return axFReadLong32ToDoubleWeighted(data, count, swap, fp, weight);
    case Depth::Float: return axFReadFloatToDoubleWeighted(data, count, swap, fp, weight);
    case Depth::Double: return axFReadDoubleWeighted(data, count, swap, fp, weight);
    case Depth::Unsupported: break;
    }
    // -1 sets an unsupported depth apart from 0, which means that no samples were transferred.
    return -1;
}

// ---- Writing ----

template <typename T> int writeBulk(const T *data, int count, FILE *fp)
{
    if (data == nullptr || fp == nullptr || count <= 0) return 0;
    // A short write is reported through the smaller count, in whole elements.
    return static_cast<int>(fwrite(data, sizeof(T), static_cast<size_t>(count), fp));
}

// Writes element by element; encode fills the file bytes of element i.
template <typename Encode> int writeEach(int count, FILE *fp, size_t element_bytes, Encode encode)
{
    // The source array is not visible here, so callers that capture it in encode must do their own
    // null check first.
    if (fp == nullptr || count <= 0) return 0;
    unsigned char bytes[kMaxElementBytes];
    for (int i = 0; i < count; i++) {
        encode(i, bytes);
        // Returns the number of complete elements before the failing one, even if part of that
        // element reached the stream.
        if (fwrite(bytes, element_bytes, 1, fp) != 1) return i;
    }
    return count;
}

template <typename T> void storeElement(unsigned char *bytes, T value, int swap)
{
    // value is a by-value parameter, so swapping it here does not disturb the caller's array.
    if (swap) value = swapped(value);
    memcpy(bytes, &value, sizeof(T));
}

void storeUInt24(unsigned char *bytes, uint32_t value, int swap)
{
    // Only the low 24 bits are kept, so callers limit the range first. 0x123456 is written as 56
    // 34 12, or as 12 34 56 when swapped.
    unsigned char low = value & 0xFF, middle = (value >> 8) & 0xFF, high = (value >> 16) & 0xFF;
    bytes[0] = swap ? high : low;
    bytes[1] = middle;
    bytes[2] = swap ? low : high;
}

int32_t saturateToInt24(double v)
{
    // NaN fails both range tests below and would reach the integer cast, which is undefined for
    // it, so it is turned into 0 first.
    if (std::isnan(v)) return 0;
    if (v >= kInt24Max) return kInt24Max;
    if (v <= kInt24Min) return kInt24Min;
    return static_cast<int32_t>(v);
}

template <typename T> int writeEachSwapped(const T *data, int count, int swap, FILE *fp)
{
    if (data == nullptr) return 0;
    return writeEach(count, fp, sizeof(T), [&](int i, unsigned char *b) { storeElement(b, data[i], swap); });
}

template <typename T> int writeMaybeSwapped(const T *data, int count, int swap, FILE *fp)
{
    // Unswapped data can leave in one fwrite. Swapped data goes element by element, because the
    // input is const and cannot be reversed in place.
    return swap ? writeEachSwapped(data, count, swap, fp) : writeBulk(data, count, fp);
}

// Converts each value with convert and stores it as a T.
template <typename T, typename Source, typename Convert>
int writeConverted(const Source *data, int count, int swap, FILE *fp, Convert convert)
{
    if (data == nullptr) return 0;
    // T is given explicitly so that the converted value takes the file type before its bytes are
    // stored; deduction would use whatever convert returns.
    return writeEach(count, fp, sizeof(T),
                     [&](int i, unsigned char *b) { storeElement<T>(b, convert(data[i]), swap); });
}

template <typename Source, typename Convert>
int writeInt24Converted(const Source *data, int count, int swap, FILE *fp, Convert convert)
{
    if (data == nullptr) return 0;
    return writeEach(count, fp, 3, [&](int i, unsigned char *b) {
        // The cast to unsigned keeps the two's complement pattern: -1 becomes 0xFFFFFFFF, and its
        // low three bytes FF FF FF read back as -1 through loadInt24.
        storeUInt24(b, static_cast<uint32_t>(convert(data[i])), swap);
    });
}

// Saturates: a wrapped over-range sample would flip its sign, a full-scale click.
int16_t roundToShort(double v) { return axSaturateToInt16(axRound(v)); }
int32_t roundToLong(double v) { return axSaturateToInt32(axRound(v)); }
// Saturation comes after rounding, so a value that rounding carries past the 24-bit limit is still
// held in range before its top byte is cut off.
int32_t roundToLong24(double v) { return saturateToInt24(axRound(v)); }

// Counterpart of readSamplesOfDepth. The weight is applied as a factor before any rounding, so it
// must already include the full scale where that is wanted.
int writeSamplesOfDepth(const double *data, int count, Depth depth, int swap, FILE *fp, double weight)
{
    switch (depth) {
    case Depth::Int16: return axFWriteDoubleToShortWeighted(data, count, swap, fp, weight);
    case Depth::Int24: return axFWriteDoubleToLong24Weighted(data, count, swap, fp, weight);
    case Depth::Int32: return axFWriteDoubleToLong32Weighted(data, count, swap, fp, weight);
    case Depth::Float: return axFWriteDoubleToFloatWeighted(data, count, swap, fp, weight);
    case Depth::Double: return axFWriteDoubleWeighted(data, count, swap, fp, weight);
    case Depth::Unsupported: break;
    }
    return -1;
}

// ---- Arrays ----

template <typename T> T *shiftArray(T *data, int count, int k)
{
    // A positive k moves elements to higher indexes and a negative k to lower ones, with T{}
    // filling the gap. {1,2,3,4} becomes {0,1,2,3} for k = 1 and {2,3,4,0} for k = -1.
    if (data == nullptr || count <= 0 || k == 0) return data;
    // INT_MIN has no positive counterpart in int, so negating it would overflow. Using count
    // instead clears the whole array, as any such large shift does.
    int distance = k > 0 ? k : (k == INT_MIN ? count : -k);
    // Must be settled before the moves below, whose pointers would otherwise leave the array.
    if (distance >= count) {
        std::fill(data, data + count, T{});
        return data;
    }
    if (k > 0) {
        // The ranges overlap, so an upward shift has to copy from the end and the downward shift
        // below from the start. The other direction would overwrite elements before they are
        // moved.
        std::move_backward(data, data + count - distance, data + count);
        std::fill(data, data + distance, T{});
    } else {
        std::move(data + distance, data + count, data);
        std::fill(data + count - distance, data + count, T{});
    }
    return data;
}

// Copies whole frames between interleaved and blocked layouts; from_blocks
// says which side is blocked.
int moveFrames(const void *src, int src_length, void *dst, int dst_length, int channels, int bytes_per_sample,
               bool from_blocks)
{
    // Both lengths count samples over all channels, not frames or bytes.
    if (src == nullptr || dst == nullptr || channels < 1 || bytes_per_sample <= 0 || src_length <= 0 ||
        dst_length <= 0)
        return 0;
    // Only whole frames that fit both sides are copied. With 10 source samples, room for 8 and 2
    // channels, that is 8 / 2 = 4 frames.
    int frames = std::min(src_length, dst_length) / channels;
    if (frames <= 0) return 0;
    // The distance between channels comes from the blocked side's own length, not from frames. A
    // blocked destination of 12 samples with 2 channels starts channel 1 at sample 6, even if 8
    // source samples supply only 4 frames; samples 4, 5, 10 and 11 then stay untouched.
    size_t block = static_cast<size_t>((from_blocks ? src_length : dst_length) / channels);
    size_t bytes = static_cast<size_t>(bytes_per_sample);
    const char *in = static_cast<const char *>(src);
    char *out = static_cast<char *>(dst);
    // The two buffers must not overlap, because samples are written in a different order from the
    // one they are read in.
    for (size_t f = 0; f < static_cast<size_t>(frames); f++) {
        for (size_t c = 0; c < static_cast<size_t>(channels); c++) {
            size_t interleaved = (f * static_cast<size_t>(channels) + c) * bytes;
            size_t blocked = (c * block + f) * bytes;
            if (from_blocks)
                memcpy(out + interleaved, in + blocked, bytes);
            else
                memcpy(out + blocked, in + interleaved, bytes);
        }
    }
    // The result is in samples, so 4 stereo frames are reported as 8.
    return frames * channels;
}

} // namespace

// ---- Readers ----

int axFReadBytes(void *data, int count, FILE *fp)
{
    if (data == nullptr || fp == nullptr || count <= 0) return 0;
    // Unlike readBulk, a short read leaves the rest of the buffer as it was.
    return static_cast<int>(fread(data, 1, static_cast<size_t>(count), fp));
}

int axFReadBytes2(void *data, int count, FILE *fp) { return axFReadBytes(data, count, fp); }

int axFReadALaw(int16_t *data, int count, FILE *fp)
{
    return readEach(data, count, fp, 1,
                    [](const unsigned char *b) { return static_cast<int16_t>(axALawToLinear(b[0])); });
}

int axFReadMuLaw(int16_t *data, int count, FILE *fp)
{
    return readEach(data, count, fp, 1,
                    [](const unsigned char *b) { return static_cast<int16_t>(axMuLawToLinear(b[0])); });
}

int axFReadUnsigned8(int16_t *data, int count, FILE *fp)
{
    // Unsigned 8-bit audio has its zero level at 128. Byte 0 becomes -32768, 128 becomes 0 and 255
    // becomes 127 * 256 = 32512.
    return readEach(data, count, fp, 1,
                    [](const unsigned char *b) { return static_cast<int16_t>((b[0] - 128) * 256); });
}

int axFReadSigned8(int16_t *data, int count, FILE *fp)
{
    // The byte passes through int8_t first to recover its sign: 0xFF is -1 and becomes -256, not
    // 65280.
    return readEach(data, count, fp, 1, [](const unsigned char *b) {
        return static_cast<int16_t>(static_cast<int8_t>(b[0]) * 256);
    });
}

// This and the three functions after it take the bytes in host order; use the variants with a swap
// argument when the file's order may differ.
int axFReadSHORT(int16_t *data, int count, FILE *fp) { return readBulk(data, count, fp); }
int axFReadWORD(uint16_t *data, int count, FILE *fp) { return readBulk(data, count, fp); }
int axFReadLONG(int32_t *data, int count, FILE *fp) { return readBulk(data, count, fp); }
int axFReadDWORD(uint32_t *data, int count, FILE *fp) { return readBulk(data, count, fp); }

int axFReadShort(int16_t *data, int count, int swap, FILE *fp)
{
    return readBulkSwapped(data, count, swap, fp);
}
int axFReadInt32(int32_t *data, int count, int swap, FILE *fp)
{
    return readBulkSwapped(data, count, swap, fp);
}
int axFReadLong(int32_t *data, int count, int swap, FILE *fp)
{
    return readBulkSwapped(data, count, swap, fp);
}
int axFReadULong(uint32_t *data, int count, int swap, FILE *fp)
{
    return readBulkSwapped(data, count, swap, fp);
}
int axFReadLong64(int64_t *data, int count, int swap, FILE *fp)
{
    return readBulkSwapped(data, count, swap, fp);
}
int axFReadULong64(uint64_t *data, int count, int swap, FILE *fp)
{
    return readBulkSwapped(data, count, swap, fp);
}

int axFReadLong32(int32_t *data, int count, int swap, FILE *fp)
{
    // The name is passed along only to label the trace messages.
    return readTraced(data, count, swap, fp, "axFReadLong32");
}

int axFReadULong32(uint32_t *data, int count, int swap, FILE *fp)
{
    return readTraced(data, count, swap, fp, "axFReadULong32");
}

int axFReadLong24(int32_t *data, int count, int swap, FILE *fp)
{
    // Each element takes three bytes in the file and four in memory, so it cannot be read in bulk.
    // The sign is extended on the way.
    return readEach(data, count, fp, 3, [&](const unsigned char *b) { return loadInt24(b, swap); });
}

int axFReadULong24(uint32_t *data, int count, int swap, FILE *fp)
{
    return readEach(data, count, fp, 3, [&](const unsigned char *b) { return loadUInt24(b, swap); });
}

int axFReadDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight)
{
    int n = readBulkSwapped(data, count, swap, fp);
    // Scaling touches only the n elements read, after they were swapped into host order;
    // multiplying before the swap would work on meaningless values. A weight of 1 saves the pass.
    if (weight != 1.0)
        for (int i = 0; i < n; i++) data[i] *= weight;
    axDebug(100, "axFReadDoubleWeighted", "length = %ld, ndata = %ld\n", static_cast<long>(count),
            static_cast<long>(n));
    return n;
}

int axFReadDouble(double *data, int count, int swap, FILE *fp)
{
    return axFReadDoubleWeighted(data, count, swap, fp, 1.0);
}

int axFReadFloatWeighted(float *data, int count, int swap, FILE *fp, float weight)
{
    int n = readBulkSwapped(data, count, swap, fp);
    if (weight != 1.0f)
        for (int i = 0; i < n; i++) data[i] *= weight;
    return n;
}

int axFReadFloat(float *data, int count, int swap, FILE *fp)
{
    return axFReadFloatWeighted(data, count, swap, fp, 1.0f);
}

int axFReadFloatToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight)
{
    // A file element is half as wide as its destination, so the conversion goes through the
    // scratch buffer one element at a time.
    return readEachToDouble<float>(data, count, swap, fp, weight);
}

int axFReadFloatToDouble(double *data, int count, int swap, FILE *fp)
{
    return axFReadFloatToDoubleWeighted(data, count, swap, fp, 1.0);
}

int axFReadShortToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight)
{
    return readEachToDouble<int16_t>(data, count, swap, fp, weight);
}

int axFReadShortToDouble(double *data, int count, int swap, FILE *fp)
{
    return axFReadShortToDoubleWeighted(data, count, swap, fp, 1.0);
}

int axFReadLongToDoubleWeighted(double *data, int count, int swap, FILE *fp, int mode, double weight)
{
    // Mode 1 means three bytes per element in the file; every other value reads four-byte
    // integers.
    if (mode == 1) return readInt24ToDouble(data, count, swap, fp, weight);
    return readEachToDouble<int32_t>(data, count, swap, fp, weight);
}

int axFReadLong24ToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight)
{
    return axFReadLongToDoubleWeighted(data, count, swap, fp, 1, weight);
}

int axFReadLong24ToDouble(double *data, int count, int swap, FILE *fp)
{
    return axFReadLong24ToDoubleWeighted(data, count, swap, fp, 1.0);
}

int axFReadLong32ToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight)
{
    return axFReadLongToDoubleWeighted(data, count, swap, fp, 0, weight);
}

int axFReadLong32ToDouble(double *data, int count, int swap, FILE *fp)
{
    return axFReadLong32ToDoubleWeighted(data, count, swap, fp, 1.0);
}

int axFReadInt32ToDoubleWeighted(double *data, int count, int swap, FILE *fp, double weight)
{
    return axFReadLong32ToDoubleWeighted(data, count, swap, fp, weight);
}

int axFReadInt32ToDouble(double *data, int count, int swap, FILE *fp)
{
    return axFReadInt32ToDoubleWeighted(data, count, swap, fp, 1.0);
}

int axFReadSamples(double *data, int count, int bits, int swap, FILE *fp, double weight)
{
    // Comes before the depth check, so an empty request returns 0 even for an unsupported bit
    // count.
    if (data == nullptr || count <= 0) return 0;
    return readSamplesOfDepth(data, count, depthOf(bits), swap, fp, weight);
}

int axFReadSamplesNormalized(double *data, int count, int bits, int swap, FILE *fp, double weight)
{
    if (data == nullptr || count <= 0) return 0;
    Depth depth = depthOf(bits);
    // Dividing by the full scale brings integers to about -1 to 1: a 16-bit 16384 with weight 1
    // gives 16384 / 32768 = 0.5. Float and Double get the plain weight.
    return readSamplesOfDepth(data, count, depth, swap, fp, weight / fullScaleOf(depth));
}

int axFReadSamplesShifted(double *data, int count, int shift, int bits, int swap, FILE *fp, double weight)
{
    if (data == nullptr || count <= 0) return 0;
    // Checked before anything is written, so an unsupported depth leaves the buffer as it was.
    if (depthOf(bits) == Depth::Unsupported) return -1;
    // kept is the number of leading elements that do not come from the file. With count 10, shift
    // 4 preserves elements 0 to 3 and reads up to 6 behind them, while shift -4 zeroes those four
    // instead. Testing against -count first also avoids negating INT_MIN.
    int kept = shift >= 0 ? std::min(shift, count) : (shift < -count ? count : -shift);
    if (shift < 0) std::fill(data, data + kept, 0.0);
    // Nothing is left to read, so the stream is not touched.
    if (kept == count) return count;
    int n = axFReadSamples(data + kept, count - kept, bits, swap, fp, weight);
    // The leading elements count as delivered: 4 kept and 3 read give 7. An error code is passed
    // on without adding them.
    return n < 0 ? n : kept + n;
}

// ---- Writers ----

int axFWriteBytes(const void *data, int count, FILE *fp)
{
    if (data == nullptr || fp == nullptr || count <= 0) return 0;
    return static_cast<int>(fwrite(data, 1, static_cast<size_t>(count), fp));
}

int axFWriteBytes2(const void *data, int count, FILE *fp) { return axFWriteBytes(data, count, fp); }

int axFWriteALaw(const int16_t *data, int count, FILE *fp)
{
    // Encoded samples are single bytes, so there is no order to swap and 0 is passed.
    return writeConverted<uint8_t>(data, count, 0, fp,
                                   [](int16_t v) { return static_cast<uint8_t>(axLinearToALaw(v)); });
}

int axFWriteMuLaw(const int16_t *data, int count, FILE *fp)
{
    return writeConverted<uint8_t>(data, count, 0, fp,
                                   [](int16_t v) { return static_cast<uint8_t>(axLinearToMuLaw(v)); });
}

int axFWriteUnsigned8(const int16_t *data, int count, FILE *fp)
{
    // Division truncates toward zero, so -255 to 255 all land on the middle value 128. The
    // extremes fit a byte: 32767 gives 127 + 128 = 255 and -32768 gives 0.
    return writeConverted<uint8_t>(data, count, 0, fp,
                                   [](int16_t v) { return static_cast<uint8_t>(v / 256 + 128); });
}

int axFWriteSigned8(const int16_t *data, int count, FILE *fp)
{
    // v / 256 lies between -128 and 127, so int8_t holds it exactly; uint8_t merely carries the
    // same bits to the file.
    return writeConverted<uint8_t>(
        data, count, 0, fp, [](int16_t v) { return static_cast<uint8_t>(static_cast<int8_t>(v / 256)); });
}

int axFWriteSHORT(const int16_t *data, int count, FILE *fp) { return writeBulk(data, count, fp); }
int axFWriteWORD(const uint16_t *data, int count, FILE *fp) { return writeBulk(data, count, fp); }
int axFWriteLONG(const int32_t *data, int count, FILE *fp) { return writeBulk(data, count, fp); }
int axFWriteDWORD(const uint32_t *data, int count, FILE *fp) { return writeBulk(data, count, fp); }

int axFWriteShort(const int16_t *data, int count, int swap, FILE *fp)
{
    return writeMaybeSwapped(data, count, swap, fp);
}
int axFWriteLong32(const int32_t *data, int count, int swap, FILE *fp)
{
    return writeMaybeSwapped(data, count, swap, fp);
}
int axFWriteInt32(const int32_t *data, int count, int swap, FILE *fp)
{
    return writeMaybeSwapped(data, count, swap, fp);
}
int axFWriteLong(const int32_t *data, int count, int swap, FILE *fp)
{
    return writeMaybeSwapped(data, count, swap, fp);
}
int axFWriteInt32Bulk(const int32_t *data, int count, int swap, FILE *fp)
{
    return writeMaybeSwapped(data, count, swap, fp);
}
int axFWriteULong32(const uint32_t *data, int count, int swap, FILE *fp)
{
    return writeEachSwapped(data, count, swap, fp);
}
int axFWriteULong(const uint32_t *data, int count, int swap, FILE *fp)
{
    return writeEachSwapped(data, count, swap, fp);
}
int axFWriteLong64(const int64_t *data, int count, int swap, FILE *fp)
{
    return writeMaybeSwapped(data, count, swap, fp);
}
int axFWriteULong64(const uint64_t *data, int count, int swap, FILE *fp)
{
    return writeMaybeSwapped(data, count, swap, fp);
}

int axFWriteLong24(const int32_t *data, int count, int swap, FILE *fp)
{
    // Without the clamp, 8388608 would be stored as 00 00 80 and read back as -8388608.
    return writeInt24Converted(data, count, swap, fp,
                               [](int32_t v) { return std::clamp(v, kInt24Min, kInt24Max); });
}

int axFWriteULong24(const uint32_t *data, int count, int swap, FILE *fp)
{
    // The input is unsigned, so only the upper end needs a limit.
    return writeInt24Converted(data, count, swap, fp, [](uint32_t v) { return std::min(v, kUInt24Max); });
}

// Unweighted elements are stored as they are: a product, even by 1,
// would quiet a signaling NaN in one byte order and not in the other.
int axFWriteDoubleWeighted(const double *data, int count, int swap, FILE *fp, double weight)
{
    if (weight == 1.0) return writeMaybeSwapped(data, count, swap, fp);
    return writeConverted<double>(data, count, swap, fp, [&](double v) { return v * weight; });
}

int axFWriteDouble(const double *data, int count, int swap, FILE *fp)
{
    return axFWriteDoubleWeighted(data, count, swap, fp, 1.0);
}

int axFWriteFloatWeighted(const float *data, int count, int swap, FILE *fp, float weight)
{
    if (weight == 1.0f) return writeMaybeSwapped(data, count, swap, fp);
    return writeConverted<float>(data, count, swap, fp, [&](float v) { return v * weight; });
}

int axFWriteDoubleToFloatWeighted(const double *data, int count, int swap, FILE *fp, double weight)
{
    // The product is formed in double and narrowed once, so the weight does not lose precision
    // before it is applied.
    return writeConverted<float>(data, count, swap, fp,
                                 [&](double v) { return static_cast<float>(v * weight); });
}

int axFWriteDoubleToFloat(const double *data, int count, int swap, FILE *fp)
{
    return axFWriteDoubleToFloatWeighted(data, count, swap, fp, 1.0);
}

int axFWriteDoubleToShortWeighted(const double *data, int count, int swap, FILE *fp, double weight)
{
    // The weight comes first, then rounding and saturation. With weight 32768, an input of 1.0
    // becomes 32768 and is stored as 32767.
    return writeConverted<int16_t>(data, count, swap, fp, [&](double v) { return roundToShort(v * weight); });
}

int axFWriteDoubleToShort(const double *data, int count, int swap, FILE *fp)
{
    return axFWriteDoubleToShortWeighted(data, count, swap, fp, 1.0);
}

int axFWriteDoubleToLong24Weighted(const double *data, int count, int swap, FILE *fp, double weight)
{
    return writeInt24Converted(data, count, swap, fp, [&](double v) { return roundToLong24(v * weight); });
}

int axFWriteDoubleToLong24(const double *data, int count, int swap, FILE *fp)
{
    return axFWriteDoubleToLong24Weighted(data, count, swap, fp, 1.0);
}

int axFWriteDoubleToLongWeighted(const double *data, int count, int swap, FILE *fp, double weight)
{
    return writeConverted<int32_t>(data, count, swap, fp, [&](double v) { return roundToLong(v * weight); });
}

int axFWriteDoubleToLong32Weighted(const double *data, int count, int swap, FILE *fp, double weight)
{
    return axFWriteDoubleToLongWeighted(data, count, swap, fp, weight);
}

int axFWriteDoubleToLong(const double *data, int count, int swap, FILE *fp)
{
    return axFWriteDoubleToLongWeighted(data, count, swap, fp, 1.0);
}

int axFWriteDoubleToLong32(const double *data, int count, int swap, FILE *fp)
{
    return axFWriteDoubleToLongWeighted(data, count, swap, fp, 1.0);
}

int axFWriteLongToShortDivided(const int32_t *data, int count, int swap, FILE *fp, double divisor)
{
    // Dividing by a double keeps the fraction for the rounding step, where an integer division
    // would drop it.
    return writeConverted<int16_t>(data, count, swap, fp,
                                   [&](int32_t v) { return roundToShort(v / divisor); });
}

int axFWriteLong24ToShort(const int32_t *data, int count, int swap, FILE *fp)
{
    // 2^8 is the ratio between 24-bit and 16-bit full scale. The largest input gives 8388607 / 256
    // = 32767.996, which saturation holds at 32767 should rounding carry it up.
    return axFWriteLongToShortDivided(data, count, swap, fp, 256.0);
}

int axFWriteLong32ToShort(const int32_t *data, int count, int swap, FILE *fp)
{
    // 2^16 is the ratio between 32-bit and 16-bit full scale: 1073741824 becomes 16384.
    return axFWriteLongToShortDivided(data, count, swap, fp, 65536.0);
}

int axFWriteSamples(const double *data, int count, int bits, int swap, FILE *fp, double weight)
{
    if (data == nullptr || count <= 0) return 0;
    return writeSamplesOfDepth(data, count, depthOf(bits), swap, fp, weight);
}

int axFWriteSamplesNormalized(const double *data, int count, int bits, int swap, FILE *fp, double weight)
{
    if (data == nullptr || count <= 0) return 0;
    // The weight is a divisor below, so 0 is taken to mean no scaling.
    if (weight == 0.0) weight = 1.0;
    Depth depth = depthOf(bits);
    // The inverse of the factor in axFReadSamplesNormalized, so the same weight on both sides
    // restores the level. At 16 bits with weight 1, 0.5 is written as 0.5 * 32768 = 16384.
    return writeSamplesOfDepth(data, count, depth, swap, fp, fullScaleOf(depth) / weight);
}

// ---- Stream position ----

int axFSkipBytes(int count, FILE *fp)
{
    if (fp == nullptr) return 0;
    // Moving one byte per seek lets the result tell how far the position really got. From position
    // 3, a count of -5 stops at the start and returns -3. A forward skip may pass the end of a
    // regular file, since fseek allows that. For a count of 0 the loop does not run.
    int step = count > 0 ? 1 : -1;
    int moved = 0;
    while (moved != count && fseek(fp, step, SEEK_CUR) == 0) moved += step;
    return moved;
}

int axFSetPosition(int64_t offset, FILE *fp)
{
    // A negative offset is handed back as the result without seeking, limited to INT_MIN because
    // int is narrower than the argument: -5 returns -5. This happens before the stream is looked
    // at.
    if (offset < 0) return offset < INT_MIN ? INT_MIN : static_cast<int>(offset);
    if (fp == nullptr) return -1;
    // 0 means success here, unlike the transfer functions, where 0 means that nothing was moved.
    return fseeko(fp, static_cast<off_t>(offset), SEEK_SET);
}

// ---- Arrays ----

int16_t *axSwapShort(int16_t *data, int count) { return swapArray(data, count); }
float *axSwapFloat(float *data, int count) { return swapArray(data, count); }
int *axSwapInt(int *data, int count) { return swapArray(data, count); }
int32_t *axSwapLong(int32_t *data, int count) { return swapArray(data, count); }
uint32_t *axSwapULong(uint32_t *data, int count) { return swapArray(data, count); }
double *axSwapDouble(double *data, int count) { return swapArray(data, count); }
int64_t *axSwapLong64(int64_t *data, int count) { return swapArray(data, count); }
// Where int64_t is long, long long is a distinct type of the same width, so its pointers need an
// entry point of their own.
long long *axSwapLongLong(long long *data, int count) { return swapArray(data, count); }
uint64_t *axSwapULong64(uint64_t *data, int count) { return swapArray(data, count); }

void *axSwapBytes(void *data, int count, int element_size)
{
    // One-byte elements have nothing to reverse, and zero or negative sizes must not reach the
    // size_t casts below.
    if (data == nullptr || element_size <= 1) return data;
    unsigned char *bytes = static_cast<unsigned char *>(data);
    for (int i = 0; i < count; i++)
        reverseBytes(bytes + static_cast<size_t>(i) * static_cast<size_t>(element_size),
                     static_cast<size_t>(element_size));
    return data;
}

// Only the pointers move. One that is shifted out is overwritten without being freed, so the
// caller has to release its target if needed; vacated entries become null.
void **axShiftPointerArray(void **data, int count, int k) { return shiftArray(data, count, k); }
int32_t *axShiftLongArray(int32_t *data, int count, int k) { return shiftArray(data, count, k); }
int *axShiftIntArray(int *data, int count, int k) { return shiftArray(data, count, k); }
int16_t *axShiftShortArray(int16_t *data, int count, int k) { return shiftArray(data, count, k); }

int axDeinterleaveSamples(const void *src, int src_length, void *dst, int dst_length, int channels,
                          int bytes_per_sample)
{
    // The destination is the blocked side: L0 R0 L1 R1 becomes L0 L1 R0 R1. Its length sets where
    // each channel starts.
    return moveFrames(src, src_length, dst, dst_length, channels, bytes_per_sample, false);
}

int axInterleaveSamples(const void *src, int src_length, void *dst, int dst_length, int channels,
                        int bytes_per_sample)
{
    // The source is the blocked side here, so src_length has to be the full length it was laid out
    // with; a shorter value would shift the start of every channel after the first.
    return moveFrames(src, src_length, dst, dst_length, channels, bytes_per_sample, true);
}
