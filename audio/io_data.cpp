// Moving sample data through an open I/O plug-in: reads and writes in the
// plug-in's own format, seeking, doubles written with scaling and clipping,
// and overlapped reading into doubles.

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/io_access.h"
#include "audio/io_plugin.h"
#include "base/numeric.h"
#include "base/sample_format.h"

using namespace ax_io;

namespace {

// Size of the conversion buffer of one double write. Each call has its
// own, so writers of different files run concurrently.
constexpr int kWriteChunkBytes = 8192;

// The kind is settled before the union is touched: the first slot of a read-write record is its
// write function, so taking input.read from such a record would fetch the wrong one. A writer
// gives null.
AxIoDataFunc readSlotOf(AxPlugin *plugin)
{
    switch (kindOf(plugin)) {
    case IoKind::Input: return ioRecOf(plugin)->direction.input.read;
    case IoKind::Rw: return ioRecOf(plugin)->direction.rw.read;
    default: return nullptr;
    }
}

// Counterpart of readSlotOf for the writing side; a plain reader gives null, which axWritePlugin
// turns into -1.
AxIoDataFunc writeSlotOf(AxPlugin *plugin)
{
    switch (kindOf(plugin)) {
    case IoKind::Output: return ioRecOf(plugin)->direction.output.write;
    case IoKind::Rw: return ioRecOf(plugin)->direction.rw.write;
    default: return nullptr;
    }
}

// The starting 2 stands whenever the query sets nothing, so the byte-counting calls have a size to
// divide by.
int dataSampleBytes(AxPlugin *plugin)
{
    int bytes = 2;
    axGetPluginDataSampleByte(plugin, &bytes);
    return bytes;
}

// Converts and writes one chunk at a time through axWritePlugin. A null handle gives -1 even for
// an empty write; after that a length below 1 gives 0 before the data pointer is looked at.
int writeDoubles(AxPlugin *plugin, const double *data, int length, double weight)
{
    if (plugin == nullptr) return -1;
    if (length < 1) return 0;
    int code = 0;
    if (axIsIoPlugin(plugin) != 1 || data == nullptr || axGetPluginSampleBit(plugin, &code) != 1) return -1;
    int transfer = transferCode(code, hasFloatData(plugin));
    weight *= axGetDoubleNormalizeFactor(transfer);
    std::vector<unsigned char> chunk_buffer(kWriteChunkBytes);
    // Counted in whole samples: 8192 bytes hold 1024 doubles or 4096 16-bit samples.
    int chunk = kWriteChunkBytes / axGetSampleByteFromBits(transfer, nullptr);
    int total = 0;
    for (int offset = 0; offset < length;) {
        int n = std::min(chunk, length - offset);
        axDoubleToSamplesClip(data + offset, n, chunk_buffer.data(), transfer, weight);
        int written = axWritePlugin(plugin, chunk_buffer.data(), n);
        if (written < 1) {
            // A failure in the first chunk hands the plug-in's own result to the caller; a later
            // one shows only as a total smaller than the length.
            if (total == 0) total = written;
            break;
        }
        offset += n;
        total += written;
    }
    return total;
}

// Copies through memcpy because the raw bytes lie inside a buffer of doubles. The default case
// serves the 24-bit and the 32-bit codes, which both travel in int32.
double loadRaw(const unsigned char *raw, int index, int transfer)
{
    switch (transfer) {
    case 16: {
        int16_t v;
        memcpy(&v, raw + static_cast<size_t>(index) * sizeof v, sizeof v);
        return v;
    }
    case 33: {
        float v;
        memcpy(&v, raw + static_cast<size_t>(index) * sizeof v, sizeof v);
        return v;
    }
    case 64: {
        double v;
        memcpy(&v, raw + static_cast<size_t>(index) * sizeof v, sizeof v);
        return v;
    }
    default: {
        int32_t v;
        memcpy(&v, raw + static_cast<size_t>(index) * sizeof v, sizeof v);
        return v;
    }
    }
}

// In place, from the last sample to the first: a raw sample is never
// wider than the double that replaces it.
void rawToDoubles(double *buffer, int count, int transfer, double weight)
{
    auto *raw = reinterpret_cast<const unsigned char *>(buffer);
    // With 16-bit data, sample 3 lies in bytes 6 to 7 and its double goes to bytes 24 to 31.
    // Counting up instead, double 0 would fill bytes 0 to 7 and destroy samples 1 to 3 before they
    // were read.
    for (int i = count - 1; i >= 0; i--) {
        double v = loadRaw(raw, i, transfer) * weight;
        memcpy(buffer + i, &v, sizeof v);
    }
}

// One overlapped read. prev_length counts the samples already in the buffer, or, when negative,
// the zeros wanted at its head; shift_length is how many old samples to drop; length is the whole
// buffer, kept part included.
struct ShiftRead {
    int prev_length;
    int shift_length;
    void *buffer;
    int length;
    bool to_double;
    bool normalise;
    double weight;
};

// Keeps the tail of the old data and reads new samples behind it. With length 1024, prev_length
// 1024 and shift_length 256, the last 768 samples move to the front, 256 are read after them, and
// a full read returns 1024.
int readPluginShift(AxPlugin *plugin, ShiftRead r)
{
    // Previous data longer than the buffer cannot have been read into it.
    if (r.shift_length < 0 || r.buffer == nullptr || r.length < 0 || r.prev_length > r.length) return -1;
    AxIoDataFunc read = readSlotOf(plugin);
    int code = 0;
    int width = 0;
    if (read == nullptr || !ensureInstance(plugin) || axGetPluginSampleBit(plugin, &code) != 1 ||
        axGetPluginDataSampleBit(plugin, &width) != 1)
        return -1;
    int transfer = transferCode(code, hasFloatData(plugin));
    // The inverse of the factor that writeDoubles multiplies by, so both directions use the same
    // scale.
    if (r.normalise) r.weight /= axGetDoubleNormalizeFactor(transfer);

    // A shift past the previous data leaves nothing to keep; a zero head
    // never reaches past the buffer.
    int overlap = r.prev_length <= 0 ? std::min(-r.prev_length, r.length) : r.prev_length - r.shift_length;
    // A shift of 1500 over 1024 old samples gives -476, which becomes 0: the whole buffer is
    // filled anew.
    overlap = std::max(overlap, 0);
    int length = r.length - overlap;
    // Kept samples are doubles in a double read, otherwise they have the plug-in's data width;
    // offsets into the buffer depend on this.
    size_t element = r.to_double ? sizeof(double) : static_cast<size_t>(width) / 8;
    auto *bytes = static_cast<unsigned char *>(r.buffer);
    if (r.prev_length < 0) {
        memset(bytes, 0, static_cast<size_t>(overlap) * element);
    } else if (length < 0) {
        return -1;
    } else if (overlap > 0) {
        // Source and target overlap whenever the shift is smaller than the kept part, so this has
        // to be memmove.
        memmove(bytes, bytes + static_cast<size_t>(r.shift_length) * element,
                static_cast<size_t>(overlap) * element);
    }
    // An empty read still goes to the plug-in: its result, like that of a
    // read at the end of the file, is the caller's answer.
    int n = read(plugin->instance, bytes + static_cast<size_t>(overlap) * element, length);
    // The bare result is returned without counting the kept samples, although the head of the
    // buffer has been moved or zeroed by now.
    if (n <= 0) return n;
    n = std::min(n, length);
    // Only the new samples are converted; the kept ones are doubles from an earlier read and must
    // not be scaled twice.
    if (r.to_double) rawToDoubles(static_cast<double *>(r.buffer) + overlap, n, transfer, r.weight);
    return overlap + n;
}

} // namespace

int axReadPlugin(AxPlugin *plugin, void *data, int length) { return _axReadPlugin(plugin, data, length); }

int _axReadPlugin(AxPlugin *plugin, void *data, int length)
{
    AxIoDataFunc read = readSlotOf(plugin);
    if (read == nullptr || !ensureInstance(plugin)) return -1;
    return read(plugin->instance, data, length);
}

// Works in whole samples: 7 bytes of 16-bit data ask for 3 samples, and a full read returns 6.
// Results of 0 or below pass through unscaled.
int _axReadPluginInByte(AxPlugin *plugin, void *data, int bytes)
{
    int size = dataSampleBytes(plugin);
    int n = _axReadPlugin(plugin, data, bytes / size);
    return n <= 0 ? n : n * size;
}

int axWritePlugin(AxPlugin *plugin, void *data, int length)
{
    AxIoDataFunc write = writeSlotOf(plugin);
    if (write == nullptr) return -1;
    // Unlike an empty read, an empty write never reaches the plug-in.
    if (length <= 0) return 0;
    if (!ensureInstance(plugin)) return -1;
    return write(plugin->instance, data, length);
}

int _axWritePluginInByte(AxPlugin *plugin, void *data, int bytes)
{
    int size = dataSampleBytes(plugin);
    int n = axWritePlugin(plugin, data, bytes / size);
    return n <= 0 ? n : n * size;
}

// The position is a sample point; the plug-in multiplies by its channels.
int axSeekPlugin(AxPlugin *plugin, int64_t position)
{
    // Stays null for a plain writer, so seeking in one returns 0 without making an instance.
    AxIoSeekFunc seek = nullptr;
    IoKind kind = kindOf(plugin);
    if (kind == IoKind::Input) seek = ioRecOf(plugin)->direction.input.seek;
    if (kind == IoKind::Rw) seek = ioRecOf(plugin)->direction.rw.seek;
    if (seek == nullptr || !ensureInstance(plugin)) return 0;
    return seek(plugin->instance, position);
}

// Gives -1 for a handle that cannot read or has no such slot; readBackWaveInfo turns that into a
// length of 0.
int64_t axGetPluginTotalLength(AxPlugin *plugin)
{
    AxIoGetTotalLengthFunc get_total_length = nullptr;
    IoKind kind = kindOf(plugin);
    if (kind == IoKind::Input) get_total_length = ioRecOf(plugin)->direction.input.get_total_length;
    if (kind == IoKind::Rw) get_total_length = ioRecOf(plugin)->direction.rw.get_total_length;
    if (get_total_length == nullptr || !ensureInstance(plugin)) return -1;
    return get_total_length(plugin->instance);
}

int axWritePluginDouble(AxPlugin *plugin, double *data, int length)
{
    return writeDoubles(plugin, data, length, 1.0);
}

int axWritePluginDoubleWeighted(AxPlugin *plugin, double *data, int length, double weight)
{
    return writeDoubles(plugin, data, length, weight);
}

int axReadPluginDouble(AxPlugin *plugin, double *buffer, int length)
{
    return readPluginShift(plugin, {0, 0, buffer, length, true, true, 1.0});
}

int axReadPluginDoubleWeighted(AxPlugin *plugin, double *buffer, int length, double weight)
{
    return readPluginShift(plugin, {0, 0, buffer, length, true, true, weight});
}

// The raw variant: samples stay in the plug-in's data format, and no weight or normalising is
// applied.
int axReadPluginShift(AxPlugin *plugin, int prev_length, int shift_length, void *buffer, int length)
{
    return readPluginShift(plugin, {prev_length, shift_length, buffer, length, false, false, 1.0});
}

int axReadPluginShiftDouble(AxPlugin *plugin, int prev_length, int shift_length, double *buffer, int length)
{
    return readPluginShift(plugin, {prev_length, shift_length, buffer, length, true, true, 1.0});
}

int axReadPluginShiftDoubleWeighted(AxPlugin *plugin, int prev_length, int shift_length, double *buffer,
                                    int length, double weight)
{
    return readPluginShift(plugin, {prev_length, shift_length, buffer, length, true, true, weight});
}
