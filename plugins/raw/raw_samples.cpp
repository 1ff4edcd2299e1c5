/*
 * Moves samples between a headerless file and the host's buffers, choosing the routine by file
 * type first and by sample code second. The reader also turns the file's size into a sample count,
 * and a seek point into a byte offset, through rawFileSampleBytes, so that function and the two
 * switches below must agree on every code.
 */
#include "plugins/raw/raw_samples.h"

#include <bit>

#include "base/binary_io.h"
#include "plugins/common/sample_data.h"

namespace {

// The three lists run in the order of RawFileType, one entry for each type before the closing
// nullptr; a new type needs its entry at the same place in all three.
const char *raw_file_type_list[RAW_TYPE_COUNT + 1] = {"raw",  "swap", "little", "big",
                                                      "ulaw", "alaw", nullptr};
const char *raw_file_desc_list[RAW_TYPE_COUNT + 1] = {"Raw",   "Swap Raw", "Little Endian", "Big Endian",
                                                      "U-law", "A-law",    nullptr};
const char *raw_file_filter_list[RAW_TYPE_COUNT + 1] = {"*.raw",  "*.raw",  "*.raw", "*.raw",
                                                        "*.ulaw", "*.alaw", nullptr};

bool isCompanded(const RawFormat &format)
{
    return format.file_type == RAW_TYPE_ULAW || format.file_type == RAW_TYPE_ALAW;
}

// On a little-endian machine RAW_TYPE_BIG gives 1 and RAW_TYPE_LITTLE 0; on a big-endian one the
// two change places. RAW_TYPE_NATIVE falls to the default and is not swapped.
int swapFlag(const RawFormat &format)
{
    const bool little = std::endian::native == std::endian::little;
    switch (format.file_type) {
    case RAW_TYPE_SWAP: return 1;
    case RAW_TYPE_LITTLE: return little ? 0 : 1;
    case RAW_TYPE_BIG: return little ? 1 : 0;
    default: return 0;
    }
}

} // namespace

const SampleFileFamily raw_file_family = {"raw", raw_file_type_list, raw_file_desc_list,
                                          raw_file_filter_list};

int rawDataCode(const RawFormat &format) { return isCompanded(format) ? 16 : format.samp_bit; }

// With 16-bit stereo a frame takes 4 bytes, so the reader counts 250 frames, or 500 samples, in a
// file of 1003 bytes and leaves the last 3 unread.
int rawFileSampleBytes(const RawFormat &format)
{
    if (isCompanded(format)) return 1;
    switch (format.samp_bit) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    case 33: return 4;
    default: return 8;
    }
}

int rawReadSamples(const RawFormat &format, void *data, int count, FILE *fp)
{
    // The companded types are settled before samp_bit is looked at, since it may hold any code for
    // them; data is then an int16_t buffer, as rawDataCode tells.
    if (format.file_type == RAW_TYPE_ULAW) return axFReadMuLaw(static_cast<int16_t *>(data), count, fp);
    if (format.file_type == RAW_TYPE_ALAW) return axFReadALaw(static_cast<int16_t *>(data), count, fp);
    const int swap = swapFlag(format);
    switch (format.samp_bit) {
    // Single bytes have no order, so swap is not passed.
    case 8: return axFReadSigned8(static_cast<int16_t *>(data), count, fp);
    case 16: return axFReadShort(static_cast<int16_t *>(data), count, swap, fp);
    case 24: return axFReadLong24(static_cast<int32_t *>(data), count, swap, fp);
    case 32: return axFReadLong32(static_cast<int32_t *>(data), count, swap, fp);
    case 33:
        // The buffer's element type must match the store that the host was promised, or samples
        // would land at the wrong stride.
        if (sampleStoreOf(33) == SampleStore::Float)
            return axFReadFloat(static_cast<float *>(data), count, swap, fp);
        return axFReadFloatToDouble(static_cast<double *>(data), count, swap, fp);
    case 64: return axFReadDouble(static_cast<double *>(data), count, swap, fp);
    default: return -1;
    }
}

int rawWriteSamples(const RawFormat &format, const void *data, int count, FILE *fp)
{
    if (format.file_type == RAW_TYPE_ULAW)
        return axFWriteMuLaw(static_cast<const int16_t *>(data), count, fp);
    if (format.file_type == RAW_TYPE_ALAW) return axFWriteALaw(static_cast<const int16_t *>(data), count, fp);
    const int swap = swapFlag(format);
    switch (format.samp_bit) {
    case 8: return axFWriteSigned8(static_cast<const int16_t *>(data), count, fp);
    case 16: return axFWriteShort(static_cast<const int16_t *>(data), count, swap, fp);
    case 24: return axFWriteLong24(static_cast<const int32_t *>(data), count, swap, fp);
    case 32: return axFWriteLong32(static_cast<const int32_t *>(data), count, swap, fp);
    case 33:
        if (sampleStoreOf(33) == SampleStore::Float) {
            return axFWriteFloatWeighted(static_cast<const float *>(data), count, swap, fp, 1.0f);
        }
        return axFWriteDoubleToFloat(static_cast<const double *>(data), count, swap, fp);
    case 64: return axFWriteDouble(static_cast<const double *>(data), count, swap, fp);
    // The writer compares the result with the length it asked for, so -1 marks the pending file as
    // failed and leaves the position alone.
    default: return -1;
    }
}
