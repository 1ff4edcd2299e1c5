/*
 * Maps a sample code to the type its data has in memory and to its full scale, and moves single
 * samples between that type and double. The conversions do not scale: a 16-bit 16384 becomes
 * 16384.0, and a caller divides by fullScaleOf(16) to get 0.5.
 */
#include "plugins/common/sample_data.h"

#include <cmath>

#include "base/numeric.h"

bool isSampleCode(int code)
{
    return code == 8 || code == 16 || code == 24 || code == 32 || code == 33 || code == 64;
}

SampleStore sampleStoreOf(int code)
{
    // The ranges do not validate: a code such as 12 would give Int16, so isSampleCode has to come
    // first.
    if (code <= 16) return SampleStore::Int16;
    if (code <= 32) return SampleStore::Int32;
    if (code == 33 && (kIoPluginFlags & AX_IO_PLUGIN_FLAG_FLOAT_DATA) != 0) return SampleStore::Float;
    return SampleStore::Double;
}

int sampleStoreBytes(SampleStore store)
{
    switch (store) {
    case SampleStore::Int16: return 2;
    case SampleStore::Int32: return 4;
    case SampleStore::Float: return 4;
    case SampleStore::Double: return 8;
    }
    return 0;
}

double fullScaleOf(int code)
{
    // Full scale follows the code, not the store: 24 and 32 share Int32 but differ by a factor of
    // 256.
    if (code <= 16) return 32768.0;
    if (code <= 24) return 8388608.0;
    if (code <= 32) return 2147483648.0;
    return 1.0;
}

double sampleToDouble(const void *data, int64_t index, SampleStore store)
{
    switch (store) {
    case SampleStore::Int16: return static_cast<const int16_t *>(data)[index];
    case SampleStore::Int32: return static_cast<const int32_t *>(data)[index];
    case SampleStore::Float: return static_cast<const float *>(data)[index];
    case SampleStore::Double: return static_cast<const double *>(data)[index];
    }
    return 0.0;
}

void sampleFromDouble(double value, void *data, int64_t index, SampleStore store)
{
    switch (store) {
    case SampleStore::Int16:
        // Halves round away from zero, so -2.5 is stored as -3.
        static_cast<int16_t *>(data)[index] = axSaturateToInt16(std::round(value));
        break;
    case SampleStore::Int32:
        static_cast<int32_t *>(data)[index] = axSaturateToInt32(std::round(value));
        break;
    case SampleStore::Float: static_cast<float *>(data)[index] = static_cast<float>(value); break;
    case SampleStore::Double: static_cast<double *>(data)[index] = value; break;
    }
}
