/*
 * Moves sample data between a WAV file and memory, picking the conversion from the wave
 * information alone. Reading and writing share one choice of coding, so the same wave information
 * selects matching conversions both ways. The caller's buffer must have the element type of that
 * coding: int16_t for 16-bit and all 8-bit forms, int32_t for 24-bit and integer 32-bit, double
 * for both float widths. Neither direction seeks, so the stream must already stand at the samples.
 */
#include "audio/wav.h"
#include "base/binary_io.h"
#include "base/memory.h"

namespace {

enum class Coding { Short, Long24, Float, Long32, Double, ALaw, MuLaw, Unsigned8, Unknown };

bool descIs(const AxWaveInfo *info, int tag)
{
    return axStrCaseCmp(info->file_desc, axGetWavFormatName(tag)) == 0;
}

// The width decides first and the description only splits widths that have several codings: 16
// bits is Short whatever file_desc says.
Coding codingOf(const AxWaveInfo *info)
{
    bool is_float = descIs(info, AX_WAVE_FORMAT_IEEE_FLOAT);
    switch (info->samp_bit) {
    case 16: return Coding::Short;
    case 24: return Coding::Long24;
    case 32: return is_float ? Coding::Float : Coding::Long32;
    case 64: return is_float ? Coding::Double : Coding::Unknown;
    case 8:
        if (descIs(info, AX_WAVE_FORMAT_ALAW)) return Coding::ALaw;
        if (descIs(info, AX_WAVE_FORMAT_MULAW)) return Coding::MuLaw;
        // Any other description lands here, PCM included.
        return Coding::Unsigned8;
    default: return Coding::Unknown;
    }
}

} // namespace

int axReadWavData(AxWaveInfo *info, void *buffer, int count, FILE *fp)
{
    if (info == nullptr || buffer == nullptr || fp == nullptr || count < 0) return -1;
    switch (codingOf(info)) {
    case Coding::Short: return axFReadShort(static_cast<int16_t *>(buffer), count, 0, fp);
    case Coding::Long24: return axFReadLong24(static_cast<int32_t *>(buffer), count, 0, fp);
    // 32-bit floats widen to double, so 100 samples take 400 bytes in the file but 800 in the
    // buffer.
    case Coding::Float: return axFReadFloatToDouble(static_cast<double *>(buffer), count, 0, fp);
    case Coding::Long32: return axFReadLong(static_cast<int32_t *>(buffer), count, 0, fp);
    case Coding::Double: return axFReadDouble(static_cast<double *>(buffer), count, 0, fp);
    case Coding::ALaw: return axFReadALaw(static_cast<int16_t *>(buffer), count, fp);
    case Coding::MuLaw: return axFReadMuLaw(static_cast<int16_t *>(buffer), count, fp);
    case Coding::Unsigned8: return axFReadUnsigned8(static_cast<int16_t *>(buffer), count, fp);
    case Coding::Unknown: break;
    }
    return -1;
}

int axWriteWavData(AxWaveInfo *info, const void *data, int count, FILE *fp)
{
    if (info == nullptr || data == nullptr || fp == nullptr || count < 0) return -1;
    switch (codingOf(info)) {
    case Coding::Short: return axFWriteShort(static_cast<const int16_t *>(data), count, 0, fp);
    case Coding::Long24: return axFWriteLong24(static_cast<const int32_t *>(data), count, 0, fp);
    case Coding::Float: return axFWriteDoubleToFloat(static_cast<const double *>(data), count, 0, fp);
    case Coding::Long32: return axFWriteLong32(static_cast<const int32_t *>(data), count, 0, fp);
    case Coding::Double: return axFWriteDouble(static_cast<const double *>(data), count, 0, fp);
    case Coding::ALaw: return axFWriteALaw(static_cast<const int16_t *>(data), count, fp);
    case Coding::MuLaw: return axFWriteMuLaw(static_cast<const int16_t *>(data), count, fp);
    case Coding::Unsigned8: return axFWriteUnsigned8(static_cast<const int16_t *>(data), count, fp);
    case Coding::Unknown: break;
    }
    // Reached for a width without a conversion, such as 12 bits or 64 bits not described as float.
    return -1;
}
