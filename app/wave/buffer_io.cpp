/*
 * Moves blocks of sample values between an I/O plug-in and a wave's buffers. Each transfer
 * compares the element form held in memory with the plug-in's: equal forms pass straight through,
 * doubles in memory against floats in the plug-in are converted, and other pairs are refused
 * before a value moves. Reads land in the buffer, are widened in place and then cut down to one
 * channel if asked. Edits fill value_buf slot by slot and send it with ovWriteValueBuf; both steps
 * derive the form from the writer's bits, so these must stay the same in between.
 */
#include "app/wave/buffer_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/wave/sample_access.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/wave_access.h"
#include "audio/io_plugin.h"
#include "base/numeric.h"

namespace {

enum class DataForm { Int16, Int32, Float, Double };

// Values per plug-in call: well inside the int count the plug-ins take.
constexpr int64_t kMaxChunkValues = 1 << 24;

int bytesOf(DataForm form)
{
    switch (form) {
    case DataForm::Int16: return 2;
    case DataForm::Int32:
    case DataForm::Float: return 4;
    default: return 8;
    }
}

// Picks the storage form by range: 16 gives Int16, 24 gives Int32 and 33 gives Double. A float
// writer, whose code is 33, therefore has its values assembled as doubles, which writeValues
// narrows on the way out.
DataForm formOfBits(int bits)
{
    if (bits > 32) return DataForm::Double;
    return bits > 16 ? DataForm::Int32 : DataForm::Int16;
}

// Four bytes mean Int32 here, so a wave's own form is never Float; float data exists on the
// plug-in's side alone.
DataForm waveForm(OvWaveRec *wave)
{
    switch (ovGetSampleBytes(wave)) {
    case 8: return DataForm::Double;
    case 4: return DataForm::Int32;
    default: return DataForm::Int16;
    }
}

// The form in which the plug-in hands over its values; a plug-in that
// reports no bits is taken to use fallback_bits.
DataForm pluginForm(AxPlugin *plugin, int fallback_bits)
{
    int code = 0;
    int data_bits = 0;
    if (axGetPluginSampleBit(plugin, &code) != 1 || axGetPluginDataSampleBit(plugin, &data_bits) != 1) {
        return formOfBits(fallback_bits);
    }
    if (data_bits == 16) return DataForm::Int16;
    // Both 32-bit forms have the same width, so the sample code has to tell them apart: 33 means
    // float.
    if (data_bits == 32) return code == 33 ? DataForm::Float : DataForm::Int32;
    return DataForm::Double;
}

int writerBits(AxPlugin *plugin, const OvWaveRec *wave)
{
    int code = 0;
    return axGetPluginSampleBit(plugin, &code) == 1 ? code : wave->samp_bit;
}

// Reads up to values values in plug-in calls of a bounded size; the values
// read, or -1 when the first call failed.
int64_t readValues(AxPlugin *plugin, char *buffer, int64_t values, int bytes)
{
    int64_t total = 0;
    while (total < values) {
        int n = static_cast<int>(std::min(values - total, kMaxChunkValues));
        int got = axReadPlugin(plugin, buffer + total * bytes, n);
        // An error after earlier calls succeeded still reports the values already in the buffer,
        // so the caller sees a short read.
        if (got < 0) return total == 0 ? -1 : total;
        // Capping at n keeps total from passing values, even if the plug-in reports more than it
        // was asked for.
        total += std::min(got, n);
        if (got < n) break;
    }
    return total;
}

// Expands packed floats to doubles in the same memory, which must have room for count doubles. It
// runs from the last value down: value 1 moves from bytes 4-7 to 8-15, then value 0 from 0-3 to
// 0-7. Going upwards, value 0 would overwrite value 1 before it was read.
void widenFloats(void *buffer, int64_t count)
{
    auto *bytes = static_cast<char *>(buffer);
    for (int64_t i = count - 1; i >= 0; i--) {
        float f;
        memcpy(&f, bytes + i * static_cast<int64_t>(sizeof f), sizeof f);
        double d = f;
        memcpy(bytes + i * static_cast<int64_t>(sizeof d), &d, sizeof d);
    }
}

bool writeChunk(AxPlugin *plugin, const char *data, int n)
{
    return axWritePlugin(plugin, const_cast<char *>(data), n) == n;
}

// The caller owns floats, so its storage is reused from chunk to chunk.
bool writeNarrowedChunk(AxPlugin *plugin, const char *data, int n, std::vector<float> *floats)
{
    floats->resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        double d;
        memcpy(&d, data + static_cast<int64_t>(i) * static_cast<int64_t>(sizeof d), sizeof d);
        (*floats)[static_cast<size_t>(i)] = static_cast<float>(d);
    }
    return axWritePlugin(plugin, floats->data(), n) == n;
}

// Writes values held in form through the plug-in; true when all went out.
bool writeValues(AxPlugin *plugin, DataForm form, int fallback_bits, const void *data, int64_t values)
{
    DataForm target = pluginForm(plugin, fallback_bits);
    bool narrow = form == DataForm::Double && target == DataForm::Float;
    // Refused before the first call, so a mismatch of forms writes nothing.
    if (target != form && !narrow) return false;
    const auto *bytes = static_cast<const char *>(data);
    std::vector<float> floats;
    for (int64_t done = 0; done < values;) {
        int n = static_cast<int>(std::min(values - done, kMaxChunkValues));
        // The step follows the form in memory, 8 bytes a value when narrowing, not the plug-in's
        // 4.
        const char *chunk = bytes + done * bytesOf(form);
        if (!(narrow ? writeNarrowedChunk(plugin, chunk, n, &floats) : writeChunk(plugin, chunk, n)))
            return false;
        done += n;
    }
    return true;
}

int64_t writeResult(bool ok, int64_t points) { return ok ? points : -points; }

// Packs one channel to the front of the buffer. With two channels of one 16-bit value, run is 2
// and stride 4, so point 3 of channel 1 moves from byte 14 to byte 6. The target is never beyond
// its source, so ascending order leaves later points intact; the two may overlap, hence memmove.
void keepChannel(OvWaveRec *wave, int channel, int64_t points, void *buffer)
{
    int bytes = ovGetSampleBytes(wave);
    int64_t run = static_cast<int64_t>(wave->num_order) * bytes;
    int64_t stride = ovGetValueCount(wave, 1) * bytes;
    auto *base = static_cast<char *>(buffer);
    for (int64_t p = 0; p < points; p++) {
        memmove(base + p * run, base + p * stride + channel * run, static_cast<size_t>(run));
    }
}

template <typename T> void storeAt(void *buffer, int64_t index, T v)
{
    memcpy(static_cast<char *>(buffer) + index * static_cast<int64_t>(sizeof(T)), &v, sizeof v);
}

} // namespace

int64_t ovLoadIntoBuffer(AxPlugin *plugin, OvWaveRec *wave, int channel, int64_t points, void *buffer)
{
    if (plugin == nullptr || wave == nullptr || buffer == nullptr || points < 0 ||
        channel >= wave->num_channel) {
        return -1;
    }
    int64_t values = ovGetValueCount(wave, points);
    // A count of 0 for a positive number of points is taken as a failure, not as an empty read.
    if (points > 0 && values == 0) return -1;
    DataForm form = waveForm(wave);
    DataForm source = pluginForm(plugin, wave->samp_bit);
    bool widen = form == DataForm::Double && source == DataForm::Float;
    if (source != form && !widen) return -1;

    // Values arrive at the plug-in's width, so floats first lie packed at 4 bytes each. Widening
    // must come before keepChannel, which steps by the wave's sample size.
    int64_t got = readValues(plugin, static_cast<char *>(buffer), values, bytesOf(source));
    if (got < 0) return -1;
    if (widen) widenFloats(buffer, got);
    int64_t points_read = ovGetPointCount(wave, got);
    if (channel >= 0) keepChannel(wave, channel, points_read, buffer);
    return points_read;
}

int64_t ovReadBuffer(AxPlugin *plugin, OvWaveRec *wave, int channel, int64_t points)
{
    if (wave == nullptr) return -1;
    // Cleared first, so that a failed allocation leaves no stale length behind.
    wave->buf_length = 0;
    if (!ovAllocBuffer(wave, points)) return -1;
    int64_t read = ovLoadIntoBuffer(plugin, wave, channel, points, wave->buf);
    wave->buf_length = std::max<int64_t>(read, 0);
    return read;
}

int64_t ovWriteData(AxPlugin *plugin, OvWaveRec *wave)
{
    if (plugin == nullptr || wave == nullptr || wave->length < 0) return -1;
    if (wave->length == 0) return 0;
    if (wave->data == nullptr || ovGetByteCount(wave, wave->length) > wave->data_alloc_size)
        return -wave->length;
    bool ok =
        writeValues(plugin, waveForm(wave), wave->samp_bit, wave->data, ovGetValueCount(wave, wave->length));
    return writeResult(ok, wave->length);
}

int64_t ovWriteBuffer(AxPlugin *plugin, OvWaveRec *wave, int64_t offset, int64_t points)
{
    if (plugin == nullptr || wave == nullptr || offset < 0 || points < 0) return -1;
    if (points == 0) return 0;
    int64_t end = 0;
    // The whole range up to end must fit the allocation. The overflow test comes first because the
    // byte counts rely on a valid end.
    if (wave->buf == nullptr || __builtin_add_overflow(offset, points, &end) ||
        ovGetByteCount(wave, end) == 0 || ovGetByteCount(wave, end) > wave->buf_alloc_size) {
        return -points;
    }
    const char *start = static_cast<const char *>(wave->buf) + ovGetByteCount(wave, offset);
    bool ok = writeValues(plugin, waveForm(wave), wave->samp_bit, start, ovGetValueCount(wave, points));
    return writeResult(ok, points);
}

int ovSetValueBufValue(AxPlugin *plugin, OvWaveRec *wave, int channel, int order, int64_t index,
                       int *overflow, double value)
{
    // Every slot lies at or beyond its index, so an index past the buffer
    // is refused before the products below could leave the 64-bit range.
    if (wave == nullptr || wave->value_buf == nullptr || index < 0 || index >= wave->value_buf_size) return 0;
    // An order out of range, or a channel too high, falls back to 0 rather than failing; a
    // negative channel selects the one-channel layout.
    if (order < 0 || order >= wave->num_order) order = 0;
    if (channel >= wave->num_channel) channel = 0;
    // With two channels and num_order 1, index 3 of channel 1 gives slot (3 * 2 + 1) * 1 + 0 = 7;
    // in the one-channel layout it gives 3.
    int64_t slot = channel >= 0 ? (index * wave->num_channel + channel) * wave->num_order + order
                                : index * wave->num_order + order;
    if (slot >= wave->value_buf_size) return 0;
    int bits = writerBits(plugin, wave);
    switch (formOfBits(bits)) {
    case DataForm::Double: storeAt<double>(wave->value_buf, slot, value); break;
    case DataForm::Int32:
        // Clipping goes by bits, not by the width of the slot, so a 24-bit writer's values are
        // clipped as 24-bit although stored in 32.
        storeAt<int32_t>(wave->value_buf, slot, axSaturateToInt32(ovGetClippedValue(bits, overflow, value)));
        break;
    default:
        storeAt<int16_t>(wave->value_buf, slot, axSaturateToInt16(ovGetClippedValue(bits, overflow, value)));
        break;
    }
    return 1;
}

int64_t ovWriteValueBuf(AxPlugin *plugin, OvWaveRec *wave, int64_t points, int mono_flag)
{
    if (plugin == nullptr || wave == nullptr || points < 0) return -1;
    if (points == 0) return 0;
    // mono_flag must match the layout used when storing: 1 for slots filled with a negative
    // channel, otherwise values of all channels are expected.
    int64_t per_point = static_cast<int64_t>(wave->num_order) * (mono_flag == 1 ? 1 : wave->num_channel);
    int bits = writerBits(plugin, wave);
    DataForm form = formOfBits(bits);
    int64_t values = 0;
    if (wave->value_buf == nullptr || __builtin_mul_overflow(points, per_point, &values) ||
        values > wave->value_buf_size) {
        return -points;
    }
    return writeResult(writeValues(plugin, form, bits, wave->value_buf, values), points);
}

int64_t ovWriteValuesOfBits(AxPlugin *plugin, int bits, const void *data, int64_t values)
{
    if (plugin == nullptr || data == nullptr || values < 0) return -1;
    if (values == 0) return 0;
    return writeResult(writeValues(plugin, formOfBits(bits), bits, data, values), values);
}

// Without a wave the answer is 16, and the plug-in is not asked.
int ovGetWriterBits(AxPlugin *plugin, OvWaveRec *wave)
{
    return wave != nullptr ? writerBits(plugin, wave) : 16;
}
