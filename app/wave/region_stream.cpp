// The block streams of the region loops.

#include "app/wave/region_stream.h"

#include <algorithm>
#include <cstring>

#include "app/wave/buffer_io.h"
#include "app/wave/edit_progress.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "base/numeric.h"

namespace {

// The scratch file is written in pieces of about this size.
constexpr int64_t kScratchWriteBytes = 1 << 20;

// An edit output with an open raw file sets the value format itself; otherwise the writer plug-in
// decides, even when an edit output exists.
int scratchBits(AxPlugin *p, OvWaveRec *wave)
{
    OvEditOutputRec *edit = ovGetEditOutput();
    return edit != nullptr && edit->raw != nullptr ? edit->bits : ovGetWriterBits(p, wave);
}

} // namespace

// Widths from 17 to 32 take four bytes, so 24-bit values travel as 32-bit integers; 33 and up
// gives 8, and 16 or less gives 2.
int ovBytesOfBits(int bits) { return bits > 32 ? 8 : bits > 16 ? 4 : 2; }

double ovLoadRawValue(const char *buffer, int bytes, int64_t index)
{
    switch (bytes) {
    case 8: {
        double v;
        memcpy(&v, buffer + index * 8, sizeof v);
        return v;
    }
    case 4: {
        int32_t v;
        memcpy(&v, buffer + index * 4, sizeof v);
        return v;
    }
    default: {
        int16_t v;
        memcpy(&v, buffer + index * 2, sizeof v);
        return v;
    }
    }
}

OvRegionReader::OvRegionReader(AxPlugin *p, OvWaveRec *w, int64_t block)
    : plugin(p), wave(w), bytes(ovGetSampleBytes(w)),
      per_point(static_cast<int64_t>(w->num_channel) * w->num_order),
      buffer(static_cast<size_t>(block * per_point * bytes)), operation(w)
{
}

int64_t OvRegionReader::read(int64_t points)
{
    // A request larger than the constructor's block grows the buffer, so pointers from at() must
    // not be kept across a read.
    if (static_cast<size_t>(points * per_point * bytes) > buffer.size())
        buffer.resize(static_cast<size_t>(points * per_point * bytes));
    const int64_t got = ovLoadIntoBuffer(plugin, wave, -1, points, buffer.data());
    if (got >= 0 && got < points) ovNoteFileChanged(operation, wave->filename, OV_FILE_SHORTER);
    return got;
}

double OvRegionReader::value(int64_t point, int channel, int order) const
{
    // Values interleave by point, then channel, then order: with 2 channels and 1 order, channel 1
    // of point 3 is value (3 * 2 + 1) * 1 + 0 = 7.
    return ovLoadRawValue(buffer.data(), bytes,
                          (point * wave->num_channel + channel) * wave->num_order + order);
}

// bytes is computed from bits, so bits must stay declared before it in the struct: members are
// initialised in declaration order.
OvRegionSink::OvRegionSink(AxPlugin *p, OvWaveRec *wave, int channels, int *o)
    : plugin(p), bits(scratchBits(p, wave)), bytes(ovBytesOfBits(bits)),
      per_point(static_cast<int64_t>(channels) * wave->num_order), overflow(o)
{
}

void OvRegionSink::reserve(int64_t more)
{
    // At least doubling keeps put(), which reserves one value at a time, from reallocating on
    // every call.
    size_t need = static_cast<size_t>((values + more) * bytes);
    if (need > buffer.size()) buffer.resize(std::max(need, buffer.size() * 2));
}

void OvRegionSink::storeAt(int64_t index, double v)
{
    char *slot = buffer.data() + index * bytes;
    if (bytes == 8) {
        memcpy(slot, &v, 8);
        return;
    }
    double clipped = ovGetClippedValue(bits, overflow, v);
    if (bytes == 4) {
        int32_t i = axSaturateToInt32(clipped);
        memcpy(slot, &i, 4);
    } else {
        int16_t i = axSaturateToInt16(clipped);
        memcpy(slot, &i, 2);
    }
}

bool OvRegionSink::copy(const char *source, int source_bytes, int64_t points)
{
    int64_t count = points * per_point;
    if (count <= 0) return true;
    // flush() may keep values back for a larger write, so drain() must follow it; otherwise this
    // block would reach the file ahead of older values.
    if (source_bytes == bytes && edit != nullptr && edit->raw != nullptr) {
        if (!flush() || !drain()) return false;
        ovFeedEditPeaks(edit, bits, source, count);
        written += points;
        return ovWriteEditRaw(edit, source, count);
    }
    reserve(count);
    if (source_bytes == bytes) {
        memcpy(buffer.data() + values * bytes, source, static_cast<size_t>(count * bytes));
    } else {
        for (int64_t i = 0; i < count; i++) storeAt(values + i, ovLoadRawValue(source, source_bytes, i));
    }
    values += count;
    return true;
}

bool OvRegionSink::flush()
{
    // Values kept over several flushes are counted once: with 1500 held and 1000 counted, only the
    // last 500 are fed. The division drops a partial point, so a block must end on a whole one.
    if (values > counted) {
        if (edit != nullptr) ovFeedEditPeaks(edit, bits, buffer.data() + counted * bytes, values - counted);
        written += (values - counted) / per_point;
        counted = values;
    }
    // Two-byte values stay here until 524288 are held.
    if (edit != nullptr && edit->raw != nullptr && values * bytes < kScratchWriteBytes) return true;
    return drain();
}

bool OvRegionSink::drain()
{
    if (values == 0) return true;
    if (edit != nullptr && edit->raw != nullptr) {
        if (!ovWriteEditRaw(edit, buffer.data(), values)) return false;
    } else if (ovWriteValuesOfBits(plugin, bits, buffer.data(), values) != values) {
        return false;
    }
    // Both go back together, or the next flush would compare new values with an old count.
    values = 0;
    counted = 0;
    return true;
}

bool ovHasEditScratch()
{
    OvEditOutputRec *edit = ovGetEditOutput();
    return edit != nullptr && edit->raw != nullptr;
}
