// The peak file: made while a version is first read whole (the records are
// written by calculatePeakData), read back merged to coarser thinnings, and
// loaded whole into the peak buffer.

#include "app/wave/peak_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/wave/engine_state.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_block.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/wave/wave_thin_length.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"

using namespace ov_thin;

namespace {

// The largest thinning factor of a peak file.
constexpr int64_t kMaxPeakThinLength = 256;
// Stream buffer of the peak file while it is written.
constexpr size_t kPeakWriteBuffer = 1 << 16;

// The peak file's stream writes whole blocks of kPeakWriteBuffer bytes:
// stdio sizes a buffer it is not given by the file system's block (4 KB),
// which wrote an hour's peak file in hundreds of calls. The block lives
// with the descriptor and goes with the stream's close.
struct PeakStream {
    int fd;
    char block[kPeakWriteBuffer];
};

// The bytes written; fewer (never -1, which stdio would count back as
// bytes to copy) when a write failed, with errno set.
ssize_t writePeakStream(void *cookie, const char *data, size_t size)
{
    auto *stream = static_cast<PeakStream *>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(stream->fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int closePeakStream(void *cookie)
{
    auto *stream = static_cast<PeakStream *>(cookie);
    const int result = close(stream->fd);
    delete stream;
    return result;
}

const cookie_io_functions_t peak_stream_functions = {
    .read = nullptr,
    .write = writePeakStream,
    .seek = nullptr,
    .close = closePeakStream,
};

// The temporary name comes as a new private file (made with O_EXCL); it is
// opened again without following a link.
FILE *openNamedFile(const char *name)
{
    const int fd = ovOpenEmptiedFile(name, 0);
    auto *stream = fd >= 0 ? new PeakStream : nullptr;
    if (stream != nullptr) stream->fd = fd;
    FILE *fp = stream != nullptr ? fopencookie(stream, "wb", peak_stream_functions) : nullptr;
    if (fp == nullptr) {
        delete stream;
        if (fd >= 0) close(fd);
        unlink(name);
        return nullptr;
    }
    setvbuf(fp, stream->block, _IOFBF, sizeof stream->block);
    return fp;
}

// Merges the peak points of the buffer into display blocks of 2 x thin
// points. k counts the peak points read so far, output the file points
// already given out; a record's two points lie g points apart.
struct PeakMerge {
    BlockWork work;
    int values;
    int64_t g;
    int64_t thin;
    int64_t k = 0;
    int64_t output = 0;
};

// The peak points still to come in the current display block, the one that
// closes it included: the block closes after a record's second point k when
// g (k + 1) reaches output + 2 x thin.
int64_t pointsToBlockEnd(const PeakMerge &merge)
{
    int64_t last = std::max(merge.k, (merge.output + 2 * merge.thin + merge.g - 1) / merge.g - 1);
    if (last % 2 == 0) last++;
    return last - merge.k + 1;
}

// One value index of a run of peak points (x, a point every v values) into
// the display block's running extremes, point by point as updateBlock
// takes them (an empty block takes the first point), in the samples' own
// type and in locals, which the compilers choose between without branches.
template <typename T> void mergeRun(const PeakMerge &merge, const T *x, int64_t run, ValueExtremes<T> *block)
{
    const int v = merge.values;
    int64_t p = 0;
    if (block->high_pos < 0 && run > 0) {
        *block = {x[0], x[0], merge.g * merge.k, merge.g * merge.k};
        p = 1;
    }
    T low = block->low, high = block->high;
    int64_t low_pos = block->low_pos, high_pos = block->high_pos;
    for (int64_t u = merge.g * (merge.k + p); p < run; p++, u += merge.g) {
        const T value = x[p * v];
        const bool higher = value > high;
        const bool lower = value < low;
        high = higher ? value : high;
        high_pos = higher ? u : high_pos;
        low = lower ? value : low;
        low_pos = lower ? u : low_pos;
    }
    *block = {low, high, low_pos, high_pos};
}

// The points of a display block are merged a value index at a time; the
// block's running extremes stay in the samples' type until the end.
template <typename T>
void mergePeakPoints(PeakMerge &merge, const T *points, int64_t count, T *out, int64_t *out_pos,
                     int64_t out_values)
{
    const int v = merge.values;
    std::vector<ValueExtremes<T>> block(static_cast<size_t>(v));
    for (int j = 0; j < v; j++) block[j] = loadBlock<T>(merge.work, j);
    for (int64_t i = 0; i < count && *out_pos < out_values;) {
        const int64_t to_end = pointsToBlockEnd(merge);
        const int64_t run = std::min(count - i, to_end);
        for (int j = 0; j < v; j++) mergeRun(merge, points + i * v + j, run, &block[j]);
        i += run;
        merge.k += run;
        if (run < to_end) break;
        extremesRows(block.data(), v, out + *out_pos);
        *out_pos += 2 * v;
        for (ValueExtremes<T> &e : block) e = kEmptyExtremes<T>;
        merge.output += 2 * merge.thin;
    }
    for (int j = 0; j < v; j++) storeBlock(block[j], merge.work, j);
}

template <typename T>
int64_t readPeakPoints(OvWaveRec *wave, FILE *fp, int64_t thin_length, int64_t read_length, T *out,
                       int callback_flag, int value)
{
    const int v = valuesPerPoint(wave);
    const int64_t point_bytes = static_cast<int64_t>(v) * static_cast<int64_t>(sizeof(T));
    const int64_t capacity = std::max<int64_t>(2, wave->readbuf_size / point_bytes / 2 * 2);
    if (wave->readbuf_size < capacity * point_bytes) ovAllocReadBuffer(wave, capacity * point_bytes);
    T *points = static_cast<T *>(wave->readbuf);
    const int64_t out_values = read_length * v;
    const bool copy = thin_length == wave->peak_thin_length;
    // The work arrays are made before the merge takes their addresses: a
    // version whose peak file came with it has none yet.
    if (!copy) ovInitThinWork(wave);
    PeakMerge merge{thinWorkOf(wave), v, wave->peak_thin_length, thin_length};
    if (!copy) resetBlock(merge.work, v);
    const int start_flag = wave->core->process_flag;
    int64_t out_pos = 0;
    int64_t reported = 0;
    bool at_end = false;
    while (out_pos < out_values) {
        const int64_t n = static_cast<int64_t>(
            fread(points, static_cast<size_t>(point_bytes), static_cast<size_t>(capacity), fp));
        if (n <= 0) {
            at_end = true;
            break;
        }
        if (copy) {
            const int64_t count = std::min(n * v, out_values - out_pos);
            memcpy(out + out_pos, points, static_cast<size_t>(count) * sizeof(T));
            out_pos += count;
        } else {
            mergePeakPoints(merge, points, n, out, &out_pos, out_values);
        }
        if (processStopped(wave, start_flag)) return 0;
        if (callback_flag == 1 && (out_pos - reported) * thin_length >= wave->wave_state->progress_step) {
            reported = out_pos;
            if (reportRead(wave, value, out_pos / v) == 0) break;
        }
    }
    // The last display block may hold fewer points than 2 x thin.
    if (!copy && at_end && out_pos < out_values && blockHasPoints(merge.work)) {
        blockRows(merge.work, v, out + out_pos);
        out_pos += 2 * v;
    }
    return out_pos / v;
}

// From the record that holds the offset on.
int64_t readPeakFrom(OvWaveRec *wave, FILE *fp, int64_t offset, int64_t thin_length, int64_t read_length,
                     void *out, int callback_flag, int value)
{
    const int64_t g = wave->peak_thin_length;
    const int64_t point_bytes = static_cast<int64_t>(valuesPerPoint(wave)) * ovGetSampleBytes(wave);
    const int64_t start = g > 1 ? offset / (2 * g) * 2 * point_bytes : offset * point_bytes;
    if (fseeko(fp, static_cast<off_t>(start), SEEK_SET) != 0) return 0;
    switch (valueKindOf(wave)) {
    case ValueKind::Int16:
        return readPeakPoints(wave, fp, thin_length, read_length, static_cast<int16_t *>(out), callback_flag,
                              value);
    case ValueKind::Int32:
        return readPeakPoints(wave, fp, thin_length, read_length, static_cast<int32_t *>(out), callback_flag,
                              value);
    case ValueKind::Double:
        return readPeakPoints(wave, fp, thin_length, read_length, static_cast<double *>(out), callback_flag,
                              value);
    }
    return 0;
}

} // namespace

FILE *getPeakFile(OvWaveRec *wave)
{
    if (wave == nullptr) return nullptr;
    ScopedMutex lock(wave->core->wave_mutex);
    char name[OV_TEMP_NAME_SIZE];
    if (ovGetTempFile(wave->wave_state, OV_PEAK_FILE_EXTENSION, name) != 1) return nullptr;
    axDebug(10, "getPeakFile", "create new peak: %s\n", name);
    FILE *fp = openNamedFile(name);
    if (fp == nullptr) return nullptr;
    ovRemovePeakFile(wave);
    wave->peak_filename = xaxStrClone(name);
    wave->peak_thin_length = std::min(ovGetThinLengthFor(wave, wave->total_length), kMaxPeakThinLength);
    return fp;
}

int64_t readPeakFile(OvWaveRec *wave, int64_t offset, int64_t thin_length, int64_t read_length, void *out,
                     int callback_flag, int value)
{
    if (wave == nullptr || out == nullptr || offset < 0 || read_length < 0) return -1;
    const int64_t g = wave->peak_thin_length;
    if (thin_length < g || wave->peak_filename == nullptr || wave->peak_length <= 0) return -1;
    // The start and the end are reported outside the file mutex: the GUI
    // answers them and may read the file meanwhile. A refused start reads
    // nothing; the end is reported all the same.
    const bool refused = callback_flag == 1 && reportRead(wave, value, OV_PROCESS_STARTED) != 1;
    int64_t points = refused ? 0 : -1;
    if (!refused) {
        ScopedMutex lock(wave->core->file_mutex);
        FILE *fp = axOpenRegularFileToRead(wave->peak_filename); // a FIFO in its place holds no peaks
        if (fp != nullptr) {
            points = readPeakFrom(wave, fp, offset, thin_length, read_length, out, callback_flag, value);
            fclose(fp);
        } else {
            axDebug(10, "readPeakFile", "axOpenFile of %s failed\n", wave->peak_filename);
        }
    }
    if (callback_flag == 1) reportRead(wave, value, OV_PROCESS_FINISHED);
    return points;
}

int64_t preparePeakBuffer(OvWaveRec *wave, int64_t *read_length)
{
    int64_t length = 0;
    int64_t thin = ovGetThinReadLength(wave, wave->total_length, 0, &length);
    if (thin < wave->peak_thin_length)
        thin = ovGetThinReadLength(wave, wave->total_length, wave->peak_thin_length, &length);
    ovAllocPeakBuffer(wave, roundUpPoints(length));
    if (read_length != nullptr) *read_length = length;
    return thin;
}

int64_t readPeakBuffer(OvWaveRec *wave, int value)
{
    if (wave == nullptr) return -1;
    int64_t read_length = 0;
    const int64_t thin = preparePeakBuffer(wave, &read_length);
    const int64_t points = readPeakFile(wave, 0, thin, read_length, wave->peak_buf, 0, value);
    if (points > 0) {
        ScopedMutex lock(wave->core->wave_mutex);
        wave->peak_buf_length = points;
        wave->peak_buf_thin_length = thin;
    }
    return points;
}

struct OvPeakBufferRec {
    OvWaveRec *wave;
    std::vector<int64_t> min_pos;
    std::vector<int64_t> max_pos;
    std::vector<double> min;
    std::vector<double> max;
    PeakMerge merge;
    bool copy;
    int64_t out_pos;
    int64_t out_values;
    int64_t thin;
};

OvPeakBufferRec *xovBeginPeakBuffer(OvWaveRec *wave)
{
    if (wave == nullptr || wave->peak_thin_length < 2) return nullptr;
    int64_t length = 0;
    const int64_t thin = preparePeakBuffer(wave, &length);
    if (wave->peak_buf == nullptr || thin < wave->peak_thin_length) return nullptr;
    auto *builder = new OvPeakBufferRec{};
    const int v = valuesPerPoint(wave);
    builder->wave = wave;
    builder->min_pos.resize(static_cast<size_t>(v));
    builder->max_pos.resize(static_cast<size_t>(v));
    builder->min.resize(static_cast<size_t>(v));
    builder->max.resize(static_cast<size_t>(v));
    const BlockWork work{builder->min_pos.data(), builder->max_pos.data(), builder->min.data(),
                         builder->max.data()};
    resetBlock(work, v);
    builder->merge = PeakMerge{work, v, wave->peak_thin_length, thin};
    builder->copy = thin == wave->peak_thin_length;
    builder->out_values = length * v;
    builder->thin = thin;
    return builder;
}

void ovFeedPeakBuffer(OvPeakBufferRec *builder, const void *records, int64_t values)
{
    if (builder == nullptr || values <= 0) return;
    OvWaveRec *wave = builder->wave;
    const int v = builder->merge.values;
    if (builder->copy) {
        const int64_t count = std::min(values, builder->out_values - builder->out_pos);
        if (count <= 0) return;
        const int64_t bytes = ovGetSampleBytes(wave);
        memcpy(static_cast<char *>(wave->peak_buf) + builder->out_pos * bytes, records,
               static_cast<size_t>(count * bytes));
        builder->out_pos += count;
        return;
    }
    switch (valueKindOf(wave)) {
    case ValueKind::Int16:
        mergePeakPoints(builder->merge, static_cast<const int16_t *>(records), values / v,
                        static_cast<int16_t *>(wave->peak_buf), &builder->out_pos, builder->out_values);
        break;
    case ValueKind::Int32:
        mergePeakPoints(builder->merge, static_cast<const int32_t *>(records), values / v,
                        static_cast<int32_t *>(wave->peak_buf), &builder->out_pos, builder->out_values);
        break;
    case ValueKind::Double:
        mergePeakPoints(builder->merge, static_cast<const double *>(records), values / v,
                        static_cast<double *>(wave->peak_buf), &builder->out_pos, builder->out_values);
        break;
    }
}

int ovEndPeakBuffer(OvPeakBufferRec *builder, int complete)
{
    if (builder == nullptr) return 0;
    OvWaveRec *wave = builder->wave;
    const int v = builder->merge.values;
    int result = 0;
    if (complete == 1 && builder->out_pos > 0) {
        // The last display block may hold fewer points than 2 x thin.
        if (!builder->copy && builder->out_pos < builder->out_values && blockHasPoints(builder->merge.work)) {
            switch (valueKindOf(wave)) {
            case ValueKind::Int16:
                blockRows(builder->merge.work, v, static_cast<int16_t *>(wave->peak_buf) + builder->out_pos);
                break;
            case ValueKind::Int32:
                blockRows(builder->merge.work, v, static_cast<int32_t *>(wave->peak_buf) + builder->out_pos);
                break;
            case ValueKind::Double:
                blockRows(builder->merge.work, v, static_cast<double *>(wave->peak_buf) + builder->out_pos);
                break;
            }
            builder->out_pos += 2 * v;
        }
        ScopedMutex lock(wave->core->wave_mutex);
        wave->peak_buf_length = builder->out_pos / v;
        wave->peak_buf_thin_length = builder->thin;
        result = 1;
    }
    delete builder;
    return result;
}
