// Reading and writing samples through a driver object, converting between
// the application's sample code (data_samp_bit) and the device's
// (samp_bit), and the callbacks the front end emits after writes.
//
// A device that does not take the application's 24-, 32-bit or float data
// plays and records 16 bits. Narrowing stores round half up and saturate, so
// a full-scale positive plays as 32767 instead of wrapping to the negative
// peak.

#include "audio/driver.h"

#include <cmath>
#include <cstring>

#include "base/debug.h"
#include "base/numeric.h"
#include "base/sample_format.h"

namespace {

// Moves samples between the application's buffers and the driver's function table, deciding on
// each call whether they need converting. Writes are converted piece by piece into conv_buffer, so
// the caller's data stays untouched, while reads are converted in place in the caller's buffer.
// The plain forms start from data_samp_bit; the double forms ignore it and convert directly to or
// from samp_bit. Counts are in samples, and the byte forms wrap the plain ones. After a plain
// write, the callbacks that the driver does not emit itself are sent from here.
const int kFloatCode = 33;
// Codes are compared by range: below 33 is integer, 33 to 63 is float, and 64 or more is double.
const int kDoubleCode = 64;
const double kInt16Scale = 32768.0;

bool isWideInteger(int code) { return code == 24 || code == 32; }

// Integer data of 24 or 32 bits on a 16-bit device: the shift between them.
int wideShift(int code) { return code == 24 ? 8 : 16; }

int16_t narrowInteger(int32_t value, int shift)
{
    // The sum is made in 64 bits because adding half a step to a value near the 32-bit maximum
    // would overflow. With shift 8, 8388607 + 128 shifts down to 32768, which saturates to 32767;
    // -384 (-1.5 steps) gives -1.
    int64_t rounded = (static_cast<int64_t>(value) + (static_cast<int64_t>(1) << (shift - 1))) >> shift;
    return axSaturateToInt16(static_cast<double>(rounded));
}

// 1.0 becomes 32768 and saturates to 32767, while -1.0 becomes exactly -32768.
int16_t narrowFloat(double value) { return axSaturateToInt16(std::floor(value * kInt16Scale + 0.5)); }

// offset counts input samples, not bytes: the cast comes before the addition. 24-bit samples are
// read from 32-bit integers, as they are stored.
void narrowChunk(const AxAudioDriver *driver, const void *data, int offset, int count, int16_t *out)
{
    int code = driver->data_samp_bit;
    if (code < kFloatCode) {
        const int32_t *in = static_cast<const int32_t *>(data) + offset;
        for (int i = 0; i < count; i++) out[i] = narrowInteger(in[i], wideShift(code));
    } else if (code < kDoubleCode) {
        const float *in = static_cast<const float *>(data) + offset;
        for (int i = 0; i < count; i++) out[i] = narrowFloat(in[i]);
    } else {
        const double *in = static_cast<const double *>(data) + offset;
        for (int i = 0; i < count; i++) out[i] = narrowFloat(in[i]);
    }
}

// Returns the number of samples the device took, or -1 without a conversion buffer. With a buffer
// of 4096 bytes a chunk is at most 2048 samples, so 5000 samples go out as 2048, 2048 and 904.
int writeNarrowed(AxAudioDriver *driver, const void *data, int count)
{
    if (driver->conv_buffer == nullptr) return -1;
    int chunk_max = driver->conv_buffer_size / static_cast<int>(sizeof(int16_t));
    auto *out = static_cast<int16_t *>(driver->conv_buffer);
    int total = 0;
    while (total < count) {
        int chunk = count - total < chunk_max ? count - total : chunk_max;
        narrowChunk(driver, data, total, chunk, out);
        int written = driver->funcs.write(driver, out, chunk);
        if (written < 1) {
            // A device that takes nothing at all answers for the whole write.
            if (total == 0) total = written;
            break;
        }
        // Advances by what was taken, not by the chunk: after a short write the remaining samples
        // are converted again from the new offset.
        total += written;
    }
    return total;
}

// True for 24-bit, 32-bit, float or double data when the device runs at another code. Data of 8 or
// 16 bits is passed on unchanged.
bool needsNarrowing(const AxAudioDriver *driver)
{
    int d = driver->data_samp_bit;
    if (d == driver->samp_bit) return false;
    return d >= kFloatCode || isWideInteger(d);
}

// 16-bit samples read into the front of the buffer, widened in place from
// the last to the first so that no sample is overwritten before it is read.
template <typename T> T loadAt(const void *buffer, int index)
{
    T value;
    // Copying bytes lets one buffer hold samples of two types during the conversion without
    // breaking the aliasing or alignment rules.
    memcpy(&value, static_cast<const char *>(buffer) + static_cast<size_t>(index) * sizeof(T), sizeof(T));
    return value;
}

template <typename T> void storeAt(void *buffer, int index, T value)
{
    memcpy(static_cast<char *>(buffer) + static_cast<size_t>(index) * sizeof(T), &value, sizeof(T));
}

// The buffer must have room for count samples of the wider type. For three floats, sample 2 moves
// from bytes 4-5 to 8-11, then sample 1 from 2-3 to 4-7, and sample 0 last.
void widenInPlace(void *buffer, int count, int code)
{
    for (int i = count - 1; i >= 0; i--) {
        int16_t v = loadAt<int16_t>(buffer, i);
        if (code >= kDoubleCode)
            storeAt<double>(buffer, i, v / kInt16Scale);
        else if (code >= kFloatCode)
            storeAt<float>(buffer, i, static_cast<float>(v / kInt16Scale));
        else
            storeAt<int32_t>(buffer, i, static_cast<int32_t>(v) * (1 << wideShift(code)));
    }
}

// Runs once per axWriteAudio call, whatever the write returned. The data callback gets the
// application's own samples and the requested count, not the converted samples or the number
// taken.
void emitWriteCallbacks(AxAudioDriver *driver, const void *data, int32_t count)
{
    if (driver->callback == nullptr) return;
    // Leaves the types that were asked for but that the driver does not emit, so that none is sent
    // twice.
    uint32_t own = driver->call_type & ~driver->supported_call_type;
    if ((own & AX_AUDIO_OUTPUT_POSITION_CALLBACK) != 0) {
        int64_t position = 0;
        if (driver->funcs.get_output_position(driver, &position) == 1) {
            driver->callback(driver, AX_AUDIO_OUTPUT_POSITION_CALLBACK, &position, nullptr,
                             driver->user_data);
        }
    }
    if ((own & AX_AUDIO_OUTPUT_DATA_CALLBACK) != 0) {
        driver->callback(driver, AX_AUDIO_OUTPUT_DATA_CALLBACK, const_cast<void *>(data), &count,
                         driver->user_data);
    }
}

// 8-bit devices take unsigned bytes; the double forms convert them here.
bool isByteCode(int code) { return code == 8; }

int doublesToDevice(const AxAudioDriver *driver, const double *src, int count, double factor)
{
    int code = driver->samp_bit;
    if (isByteCode(code)) {
        auto *out = static_cast<uint8_t *>(driver->conv_buffer);
        for (int i = 0; i < count; i++) {
            double v = std::floor(src[i] * factor + 0.5);
            // Clamped before the offset is added, so that loud samples do not wrap: 200 becomes
            // 127 and is stored as 255, silence is stored as 128, and -128 as 0.
            v = v < -128.0 ? -128.0 : (v > 127.0 ? 127.0 : v);
            out[i] = static_cast<uint8_t>(static_cast<int>(v) + 128);
        }
        return count;
    }
    // Float codes can hold values beyond full scale, so they skip the clipping that integer codes
    // need.
    if (code >= kFloatCode) return axDoubleToSamples(src, count, driver->conv_buffer, code, factor);
    return axDoubleToSamplesClip(src, count, driver->conv_buffer, code, factor);
}

// Bytes per sample of a code as stored: 24-bit samples live in 32 bits.
int storedSampleBytes(int code) { return isByteCode(code) ? 1 : axGetSampleByteFromBits(code, nullptr); }

// Works from the last sample to the first, as the doubles overwrite the narrower device samples in
// the same buffer. Full scale maps to weight: with weight 1.0, the 16-bit value 16384 and the byte
// 192 both give 0.5.
void deviceToDoubles(double *buffer, int count, int code, double weight)
{
    // Full scale of 24-bit and 32-bit integers, used just in the branch for codes 24 to 32.
    double wide_scale = code == 24 ? 8388608.0 : 2147483648.0;
    for (int i = count - 1; i >= 0; i--) {
        double v;
        if (isByteCode(code))
            v = (loadAt<uint8_t>(buffer, i) - 128) * weight / 128.0;
        else if (code < 24)
            v = loadAt<int16_t>(buffer, i) * weight / kInt16Scale;
        else if (code <= 32)
            v = loadAt<int32_t>(buffer, i) * weight / wide_scale;
        else if (code < kDoubleCode)
            v = loadAt<float>(buffer, i) * weight;
        else
            v = buffer[i] * weight;
        buffer[i] = v;
    }
}

} // namespace

int axReadAudio(AxAudioDriver *driver, void *buffer, int count)
{
    if (driver == nullptr || buffer == nullptr || count < 0) return -1;
    int result;
    if (needsNarrowing(driver)) {
        // The device delivers 16-bit samples here, which fill the front of a buffer sized for the
        // wider type.
        result = driver->funcs.read(driver, buffer, count);
        if (result > 0) widenInPlace(buffer, result, driver->data_samp_bit);
    } else {
        result = driver->funcs.read(driver, buffer, count);
    }
    // read_count is kept in samples; a negative result is an error and leaves it alone.
    if (result >= 0) driver->read_count += result;
    return result;
}

// Bytes that do not make a whole sample are left out: 10 bytes of 32-bit data read 2 samples and
// return at most 8. Zero and error results are passed on unscaled.
int axReadAudioInByte(AxAudioDriver *driver, void *buffer, int bytes)
{
    if (driver == nullptr) return -1;
    int sample_bytes = storedSampleBytes(driver->data_samp_bit);
    int result = axReadAudio(driver, buffer, bytes / sample_bytes);
    return result > 0 ? result * sample_bytes : result;
}

int axWriteAudio(AxAudioDriver *driver, const void *data, int count)
{
    if (driver == nullptr || data == nullptr || count < 0) return -1;
    int result = needsNarrowing(driver) ? writeNarrowed(driver, data, count)
                                        : driver->funcs.write(driver, data, count);
    // Counted before the callbacks are sent, so a callback that looks at write_count already sees
    // this write.
    if (result >= 0) driver->write_count += result;
    emitWriteCallbacks(driver, data, count);
    return result;
}

int axWriteAudioInByte(AxAudioDriver *driver, const void *data, int bytes)
{
    if (driver == nullptr) return -1;
    // Uses the application's code, not the device's: 4096 bytes of 24-bit data are 1024 samples,
    // even on a 16-bit device.
    int sample_bytes = storedSampleBytes(driver->data_samp_bit);
    int result = axWriteAudio(driver, data, bytes / sample_bytes);
    return result > 0 ? result * sample_bytes : result;
}

int axWriteAudioDouble(AxAudioDriver *driver, const double *data, int count)
{
    return axWriteAudioDoubleWeighted(driver, data, count, 1.0);
}

int axWriteAudioDoubleWeighted(AxAudioDriver *driver, const double *data, int count, double weight)
{
    if (driver == nullptr || data == nullptr || count < 0 || driver->conv_buffer == nullptr) return -1;
    // Scaling to the device's range and the caller's weight are joined into one factor, so each
    // sample is multiplied once.
    double factor = axGetDoubleNormalizeFactor(driver->samp_bit) * weight;
    int chunk_max = driver->conv_buffer_size / storedSampleBytes(driver->samp_bit);
    int total = 0;
    while (total < count) {
        int chunk = count - total < chunk_max ? count - total : chunk_max;
        doublesToDevice(driver, data + total, chunk, factor);
        int written = driver->funcs.write(driver, driver->conv_buffer, chunk);
        // A refused write ends the loop; the result is the number of samples taken so far, which
        // is 0 if the first chunk was refused.
        if (written < 1) {
            axDebug(1, "axWriteAudioDoubleWeighted", "write failed: nwrite = %ld\n",
                    static_cast<long>(written));
            break;
        }
        total += written;
    }
    return total;
}

int axReadAudioDouble(AxAudioDriver *driver, double *buffer, int count)
{
    return axReadAudioDoubleWeighted(driver, buffer, count, 1.0);
}

int axReadAudioDoubleWeighted(AxAudioDriver *driver, double *buffer, int count, double weight)
{
    if (driver == nullptr || buffer == nullptr || count < 0) return -1;
    // The device's samples go straight into the caller's double buffer, so no conversion buffer is
    // needed; just the samples actually read are then converted.
    int result = driver->funcs.read(driver, buffer, count);
    if (result > 0) deviceToDoubles(buffer, result, driver->samp_bit, weight);
    return result;
}
