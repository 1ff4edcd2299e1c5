// Thinned reading for display and the making of the peak file: the choice
// between the peak buffer, the peak file and the audio file, and the one
// pass over the audio file that thins, finds the amplitude range and
// writes the peak records.

#include "app/wave/thin_read.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "app/wave/amplitude_range.h"
#include "app/wave/buffer_io.h"
#include "app/wave/chunk_scan.h"
#include "app/wave/edit_progress.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/peak_file.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_block.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/wave/wave_thin_length.h"
#include "audio/io_plugin.h"
#include "base/debug.h"

using namespace ov_thin;

namespace {

// A range holding at least progress_step values (times this when the
// amplitude range is known) is read with progress shown.
constexpr int64_t kKnownRangeProgressFactor = 32;
// Up to this many values per point, the work of a block lives on the stack.
constexpr int kSmallRecordValues = 32;
// The one pass over the file reads blocks of about this many bytes (at
// least the version's read buffer): fewer calls through the plug-in, while
// a block still sits in the processor's cache when it is scanned.
constexpr int64_t kPassBlockBytes = 256 * 1024;

template <typename T> struct RangeOf;
template <> struct RangeOf<int16_t> {
    static int16_t &min(OvWaveRec *w) { return w->min16; }
    static int16_t &max(OvWaveRec *w) { return w->max16; }
};
template <> struct RangeOf<int32_t> {
    static int32_t &min(OvWaveRec *w) { return w->min32; }
    static int32_t &max(OvWaveRec *w) { return w->max32; }
};
template <> struct RangeOf<double> {
    static double &min(OvWaveRec *w) { return w->min_d; }
    static double &max(OvWaveRec *w) { return w->max_d; }
};

template <typename T> bool writeValues(FILE *fp, const T *values, int64_t count)
{
    return fwrite(values, sizeof(T), static_cast<size_t>(count), fp) == static_cast<size_t>(count);
}

// The records of finished peak blocks, gathered for one write.
template <typename T> struct PeakRecords {
    std::vector<T> values;
    size_t used = 0;
};

// The finished peak block as the next record; starts the next block.
template <typename T> void appendPeakRecord(OvWaveRec *wave, PeakRecords<T> *records)
{
    const int v = valuesPerPoint(wave);
    const BlockWork work = peakWorkOf(wave);
    if (records->values.size() < records->used + 2 * static_cast<size_t>(v))
        records->values.resize(records->used + 2 * static_cast<size_t>(v));
    blockRows(work, v, records->values.data() + records->used);
    records->used += 2 * static_cast<size_t>(v);
    resetBlock(work, v);
}

// Writes the records gathered so far in one call.
// Writes the records gathered so far in one call; the peak buffer built on
// the way (when any) takes them too.
template <typename T>
void flushPeakRecords(OvWaveRec *wave, FILE *peak_file, PeakRecords<T> *records, OvPeakBufferRec *builder)
{
    if (records->used == 0) return;
    const int64_t count = static_cast<int64_t>(records->used);
    if (writeValues(peak_file, records->values.data(), count))
        wave->peak_length += count;
    else
        wave->peak_length = -1;
    ovFeedPeakBuffer(builder, records->values.data(), count);
    records->used = 0;
}

template <typename T> void writePeakRecord(OvWaveRec *wave, FILE *peak_file, OvPeakBufferRec *builder)
{
    PeakRecords<T> records;
    appendPeakRecord(wave, &records);
    flushPeakRecords(wave, peak_file, &records, builder);
}

// One block's pass through calculatePeakData: where the thinned output
// goes, the position counters, the peak file and whether the amplitude
// range is gathered.
template <typename T> struct ThinPass {
    OvWaveRec *wave;
    T *out;                   // thinned output, or NULL
    int64_t *out_pos;         // values in out
    int64_t out_values;       // room in out
    int64_t *in_pos;          // points done
    FILE *peak_file;          // or NULL
    bool range;               // gather the amplitude range
    OvPeakBufferRec *builder; // the peak buffer built on the way, or NULL
};

// The record of a whole peak block straight from its extremes: the block
// needs no running work of its own.
template <typename T>
void appendWholePeakRecord(const ValueExtremes<T> *extremes, int v, PeakRecords<T> *records)
{
    if (records->values.size() < records->used + 2 * static_cast<size_t>(v))
        records->values.resize(records->used + 2 * static_cast<size_t>(v));
    extremesRows(extremes, v, records->values.data() + records->used);
    records->used += 2 * static_cast<size_t>(v);
}

// Widens a copy of the range that a pass keeps and stores once, without
// branches. The range starts invalid (minimum above maximum): the first
// values set it.
template <typename T> void widenRange(T *min, T *max, T low, T high)
{
    const bool invalid = *min > *max;
    const bool lower = invalid | (low < *min);
    const bool higher = invalid | (high > *max);
    *min = pick(lower, low, *min);
    *max = pick(higher, high, *max);
}

// The peak records of a batch of whole blocks, value index j of each
// (e, an entry every v).
template <typename T> void batchRows(const ValueExtremes<T> *e, int64_t blocks, int j, int v, T *rows)
{
    for (int64_t b = 0; b < blocks; b++) putRows(e[b * v], j, v, rows + b * 2 * v);
}

// The extremes of value index j over a batch of blocks of `points` points
// each (e, an entry every v), positions from the batch's start: a later
// block's equal extreme does not move them. A new extreme is rare after the
// first blocks, so the branches are taken seldom.
template <typename T>
ValueExtremes<T> batchSpan(const ValueExtremes<T> *e, int64_t blocks, int v, int64_t points)
{
    ValueExtremes<T> span = e[0];
    for (int64_t b = 1; b < blocks; b++) {
        const ValueExtremes<T> &next = e[b * v];
        if (__builtin_expect(next.low < span.low, 0)) {
            span.low = next.low;
            span.low_pos = b * points + next.low_pos;
        }
        if (__builtin_expect(next.high > span.high, 0)) {
            span.high = next.high;
            span.high_pos = b * points + next.high_pos;
        }
    }
    return span;
}

template <typename T> int64_t calculateBlock(const ThinPass<T> &pass, const T *block, int64_t block_values)
{
    OvWaveRec *wave = pass.wave;
    const int v = valuesPerPoint(wave);
    const int64_t points = block_values / v;
    const int64_t thin = wave->thin_length;
    const int64_t g = wave->peak_thin_length;
    // The chunk's extremes, then the display block's running ones.
    ValueExtremes<T> small[2 * kSmallRecordValues];
    std::vector<ValueExtremes<T>> large;
    ValueExtremes<T> *extremes = small;
    if (v > kSmallRecordValues) {
        large.resize(2 * static_cast<size_t>(v));
        extremes = large.data();
    }
    ValueExtremes<T> *thin_block = extremes + v;
    const bool writing_peak = pass.peak_file != nullptr && wave->peak_length >= 0;
    const bool peak_blocks = writing_peak && g > 1;
    const bool scan = pass.range || thin > 1 || peak_blocks;
    const BlockWork thin_work = thinWorkOf(wave);
    const BlockWork peak_work = peakWorkOf(wave);
    if (thin > 1)
        for (int j = 0; j < v; j++) thin_block[j] = loadBlock<T>(thin_work, j);
    T range_min = RangeOf<T>::min(wave);
    T range_max = RangeOf<T>::max(wave);
    // The peak records of this block go out in one write at its end.
    PeakRecords<T> records;
    if (peak_blocks)
        records.values.resize(static_cast<size_t>(points / (2 * g) + 2) * 2 * static_cast<size_t>(v));
    // Points left in the current display block and peak block.
    int64_t thin_left = thin > 1 ? 2 * thin - *pass.in_pos % (2 * thin) : 0;
    int64_t peak_left = g > 1 ? 2 * g - *pass.in_pos % (2 * g) : 0;
    // Whole peak blocks inside one display block go through the block scan
    // together.
    const bool batches = peak_blocks && (thin > 1 || pass.out == nullptr);
    const BlockScan<T> scan_blocks = batches ? blockScanFor<T>(v, 2 * g) : nullptr;
    std::vector<ValueExtremes<T>> batch;
    // The display block done: its two rows go out, the next one starts.
    const auto endThinBlock = [&] {
        if (pass.out != nullptr) {
            extremesRows(thin_block, v, pass.out + *pass.out_pos);
            *pass.out_pos += 2 * v;
        }
        for (int j = 0; j < v; j++) thin_block[j] = kEmptyExtremes<T>;
        thin_left = 2 * thin;
    };
    // A view's read (no peak records, no range) takes whole display blocks
    // through the block scan together, their rows straight out.
    const bool thin_batches = thin > 1 && pass.out != nullptr && !writing_peak && !pass.range;
    const BlockScan<T> scan_thin = thin_batches ? blockScanFor<T>(v, 2 * thin) : nullptr;
    int64_t p = 0;
    while (p < points) {
        if (pass.out != nullptr && *pass.out_pos >= pass.out_values) break;
        if (thin_batches && thin_left == 2 * thin) {
            const int64_t room = (pass.out_values - *pass.out_pos) / (2 * v);
            const int64_t blocks = std::min((points - p) / (2 * thin), room);
            if (blocks > 0) {
                batch.resize(static_cast<size_t>(blocks * v));
                scan_thin(block + p * v, blocks, 2 * thin, v, batch.data());
                T *rows = pass.out + *pass.out_pos;
                for (int j = 0; j < v; j++) batchRows(batch.data() + j, blocks, j, v, rows);
                *pass.out_pos += blocks * 2 * v;
                *pass.in_pos += blocks * 2 * thin;
                p += blocks * 2 * thin;
                continue;
            }
        }
        const int64_t done = *pass.in_pos;
        if (batches && peak_left == 2 * g) {
            int64_t blocks = (points - p) / (2 * g);
            if (thin > 1) blocks = std::min(blocks, thin_left / (2 * g));
            if (blocks > 0) {
                batch.resize(static_cast<size_t>(blocks * v));
                scan_blocks(block + p * v, blocks, 2 * g, v, batch.data());
                const size_t record_values = static_cast<size_t>(blocks) * 2 * static_cast<size_t>(v);
                if (records.values.size() < records.used + record_values)
                    records.values.resize(records.used + record_values);
                T *rows = records.values.data() + records.used;
                for (int j = 0; j < v; j++) {
                    batchRows(batch.data() + j, blocks, j, v, rows);
                    const ValueExtremes<T> span = batchSpan(batch.data() + j, blocks, v, 2 * g);
                    if (pass.range) widenRange(&range_min, &range_max, span.low, span.high);
                    if (thin > 1) pickExtremes(thin_block[j], span, done);
                }
                records.used += record_values;
                *pass.in_pos += blocks * 2 * g;
                p += blocks * 2 * g;
                thin_left -= blocks * 2 * g;
                if (thin > 1 && thin_left == 0) endThinBlock();
                continue;
            }
        }
        int64_t n = points - p;
        if (thin > 1) n = std::min(n, thin_left);
        if (peak_blocks) n = std::min(n, peak_left);
        if (thin < 2 && pass.out != nullptr) n = std::min(n, (pass.out_values - *pass.out_pos) / v);
        if (n <= 0) break;
        const T *chunk = block + p * v;
        // A whole peak block, the common case, makes its record at once.
        const bool whole_peak = peak_blocks && n == 2 * g;
        if (scan) {
            blockScanFor<T>(v, n)(chunk, 1, n, v, extremes);
            for (int j = 0; j < v; j++) {
                const ValueExtremes<T> &e = extremes[j];
                if (pass.range) widenRange(&range_min, &range_max, e.low, e.high);
                if (thin > 1) pickExtremes(thin_block[j], e, done);
                if (peak_blocks && !whole_peak)
                    updateBlock(peak_work, j, e.low, done + e.low_pos, e.high, done + e.high_pos);
            }
        }
        if (writing_peak && g < 2) {
            if (writeValues(pass.peak_file, chunk, n * v))
                wave->peak_length += n * v;
            else
                wave->peak_length = -1;
        }
        if (thin < 2 && pass.out != nullptr) {
            memcpy(pass.out + *pass.out_pos, chunk, static_cast<size_t>(n * v) * sizeof(T));
            *pass.out_pos += n * v;
        }
        *pass.in_pos += n;
        p += n;
        peak_left -= n;
        if (g > 1 && peak_left == 0) {
            if (whole_peak) {
                appendWholePeakRecord(extremes, v, &records);
            } else if (peak_blocks) {
                appendPeakRecord(wave, &records);
            }
            peak_left = 2 * g;
        }
        thin_left -= n;
        if (thin > 1 && thin_left == 0) endThinBlock();
    }
    if (thin > 1)
        for (int j = 0; j < v; j++) storeBlock(thin_block[j], thin_work, j);
    RangeOf<T>::min(wave) = range_min;
    RangeOf<T>::max(wave) = range_max;
    if (pass.peak_file != nullptr && wave->peak_length >= 0)
        flushPeakRecords(wave, pass.peak_file, &records, pass.builder);
    if (pass.out != nullptr && *pass.out_pos >= pass.out_values) return 0;
    return p < points ? 0 : block_values;
}

// The last block of the file, shorter than 2 x thin or 2 x g points.
template <typename T>
void finishPartialBlocks(OvWaveRec *wave, T *out, int64_t *out_pos, int64_t out_values, bool input_ended,
                         FILE *peak_file, OvPeakBufferRec *builder)
{
    const int v = valuesPerPoint(wave);
    if (peak_file != nullptr && wave->peak_length >= 0 && wave->peak_thin_length > 1 &&
        blockHasPoints(peakWorkOf(wave)))
        writePeakRecord<T>(wave, peak_file, builder);
    if (input_ended && out != nullptr && wave->thin_length > 1 && *out_pos < out_values &&
        blockHasPoints(thinWorkOf(wave))) {
        blockRows(thinWorkOf(wave), v, out + *out_pos);
        *out_pos += 2 * v;
    }
}

void finishPartial(OvWaveRec *wave, void *out, int64_t *out_pos, int64_t out_values, bool input_ended,
                   FILE *peak_file, OvPeakBufferRec *builder = nullptr)
{
    switch (valueKindOf(wave)) {
    case ValueKind::Int16:
        finishPartialBlocks(wave, static_cast<int16_t *>(out), out_pos, out_values, input_ended, peak_file,
                            builder);
        break;
    case ValueKind::Int32:
        finishPartialBlocks(wave, static_cast<int32_t *>(out), out_pos, out_values, input_ended, peak_file,
                            builder);
        break;
    case ValueKind::Double:
        finishPartialBlocks(wave, static_cast<double *>(out), out_pos, out_values, input_ended, peak_file,
                            builder);
        break;
    }
}

// Closes the new peak file; a failed, empty or unfinished one is removed.
void closePeakFile(OvWaveRec *wave, FILE *peak_file, bool complete)
{
    ScopedMutex lock(wave->core->wave_mutex);
    if (fclose(peak_file) != 0) wave->peak_length = -1;
    if (complete && wave->peak_length > 0)
        wave->peak_length /= valuesPerPoint(wave);
    else
        ovRemovePeakFile(wave);
}

bool isWholeRange(const OvWaveRec *wave)
{
    return wave->offset == 0 && wave->range_length >= wave->total_length;
}

} // namespace

namespace {

int64_t calculatePeakDataWith(OvWaveRec *wave, void *out, int64_t *out_pos, int64_t out_values,
                              int64_t *in_pos, const void *block, int64_t block_values, FILE *peak_file,
                              int range_flag, OvPeakBufferRec *builder)
{
    if (wave == nullptr || out_pos == nullptr || in_pos == nullptr || block == nullptr) return -1;
    ScopedMutex lock(wave->core->wave_mutex);
    const bool range = range_flag == 1;
    switch (valueKindOf(wave)) {
    case ValueKind::Int16:
        return calculateBlock(ThinPass<int16_t>{wave, static_cast<int16_t *>(out), out_pos, out_values,
                                                in_pos, peak_file, range, builder},
                              static_cast<const int16_t *>(block), block_values);
    case ValueKind::Int32:
        return calculateBlock(ThinPass<int32_t>{wave, static_cast<int32_t *>(out), out_pos, out_values,
                                                in_pos, peak_file, range, builder},
                              static_cast<const int32_t *>(block), block_values);
    case ValueKind::Double:
        return calculateBlock(ThinPass<double>{wave, static_cast<double *>(out), out_pos, out_values, in_pos,
                                               peak_file, range, builder},
                              static_cast<const double *>(block), block_values);
    }
    return -1;
}

} // namespace

int64_t calculatePeakData(OvWaveRec *wave, void *out, int64_t *out_pos, int64_t out_values, int64_t *in_pos,
                          const void *block, int64_t block_values, FILE *peak_file, int range_flag,
                          OvPeakBufferRec *builder)
{
    return calculatePeakDataWith(wave, out, out_pos, out_values, in_pos, block, block_values, peak_file,
                                 range_flag, builder);
}

namespace {

// The buffer of one pass. One of a pass block's size is kept for the next
// pass, on whichever thread: a fresh one costs a page fault at the first
// touch of each page, which on a virtual machine adds up to more than the
// scan of a short file. Left uninitialised: only what the plug-in loads is
// read, and a short view would otherwise clear a whole pass block at every
// redraw.
std::atomic<unsigned char *> g_spare_pass_buffer{nullptr};

class PassBuffer {
public:
    explicit PassBuffer(size_t bytes) : kept_(bytes <= static_cast<size_t>(kPassBlockBytes))
    {
        data_ = kept_ ? g_spare_pass_buffer.exchange(nullptr) : nullptr;
        if (data_ == nullptr) data_ = new unsigned char[kept_ ? static_cast<size_t>(kPassBlockBytes) : bytes];
    }
    ~PassBuffer()
    {
        unsigned char *empty = nullptr;
        if (!kept_ || !g_spare_pass_buffer.compare_exchange_strong(empty, data_)) delete[] data_;
    }
    PassBuffer(const PassBuffer &) = delete;
    PassBuffer &operator=(const PassBuffer &) = delete;
    unsigned char *get() const { return data_; }

private:
    bool kept_;
    unsigned char *data_ = nullptr;
};

// A version's file that ends before the range the document says it holds
// was changed on disk since it was opened. The note waits for the window to
// tell it; an operation running on the document notes its own reads.
void noteShortRead(OvWaveRec *wave, int cause)
{
    if (wave->filename != nullptr && !ovIsWaveProcessing(wave))
        ovNoteFileChanged(wave, wave->filename, cause);
}

} // namespace

int64_t readData(AxPlugin *plugin, OvWaveRec *wave, int64_t read_length, int make_peak, int callback_flag,
                 int value)
{
    if (plugin == nullptr || wave == nullptr || read_length <= 0) return 0;
    const int v = valuesPerPoint(wave);
    const int64_t point_bytes = static_cast<int64_t>(v) * ovGetSampleBytes(wave);
    const int64_t buffer_points = std::max(wave->readbuf_size, kPassBlockBytes) / point_bytes;
    const int64_t block =
        std::max<int64_t>(1, std::min(buffer_points, std::max(read_length, wave->range_length)));
    const PassBuffer buffer(static_cast<size_t>(block * point_bytes));
    // The peak file and the amplitude range describe the whole version:
    // a read of part of it makes neither.
    const bool range_flag = (make_peak == 1 || !ovIsAmplitudeRangeValid(wave)) && isWholeRange(wave);
    FILE *peak_file = nullptr;
    if (range_flag) {
        ovResetAmplitudeRange(wave);
        peak_file = getPeakFile(wave);
    }
    if (callback_flag == 1 && reportRead(wave, value, OV_PROCESS_STARTED) != 1) read_length = 0;
    if (wave->thin_length > 1) {
        ovInitThinWork(wave);
        resetBlock(thinWorkOf(wave), v);
    }
    if (peak_file != nullptr && wave->peak_thin_length > 1) {
        ovInitPeakWork(wave);
        resetBlock(peakWorkOf(wave), v);
    }
    // The peak buffer is built from the records as they are made.
    OvPeakBufferRec *builder = peak_file != nullptr ? xovBeginPeakBuffer(wave) : nullptr;
    // The values of a user's file read whole are what the window shows: a
    // later rewrite of the file with the very same ones is no change.
    const bool hashing = range_flag && wave->orig_flag == 1;
    OvSamplesHashRec samples_hash;
    ovBeginSamplesHash(&samples_hash);
    int64_t hashed = 0;
    const int start_flag = wave->core->process_flag;
    const int64_t out_values = read_length * v;
    int64_t out_pos = 0;
    int64_t in_pos = 0;
    int64_t reported = 0;
    bool stopped = false;
    bool cut_short = false;
    bool input_ended = false;
    {
        ScopedMutex lock(wave->core->file_mutex);
        while (out_pos < out_values) {
            const int64_t n = ovLoadIntoBuffer(plugin, wave, -1, block, buffer.get());
            if (n <= 0) {
                input_ended = true;
                // A decoder's error is not taken for a changed file: a lossy
                // file may decode a little less than its header promised.
                if (n == 0 && in_pos < wave->range_length) noteShortRead(wave, OV_FILE_SHORTER);
                break;
            }
            if (hashing) {
                ovHashSamples(&samples_hash, buffer.get(), n * point_bytes);
                hashed += n;
            }
            const int64_t done =
                calculatePeakDataWith(wave, wave->data, &out_pos, out_values, &in_pos, buffer.get(), n * v,
                                      peak_file, range_flag ? 1 : 0, builder);
            if (processStopped(wave, start_flag)) {
                stopped = true;
                break;
            }
            if (callback_flag == 1 &&
                (out_pos - reported) * wave->thin_length >= wave->wave_state->progress_step) {
                reported = out_pos;
                if (reportRead(wave, value, out_pos / v) == 0) {
                    cut_short = true;
                    break;
                }
            }
            if (done <= 0) break;
        }
        if (!stopped && !cut_short)
            finishPartial(wave, wave->data, &out_pos, out_values, input_ended, peak_file, builder);
    }
    const bool complete = !stopped && !cut_short && read_length > 0;
    if (hashing && complete && hashed == wave->total_length)
        ovKeepSamplesHash(wave, ovEndSamplesHash(&samples_hash));
    if (peak_file != nullptr) closePeakFile(wave, peak_file, complete);
    const int64_t points = stopped ? 0 : out_pos / v;
    if (points > 0 && range_flag && complete) {
        ScopedMutex lock(wave->core->wave_mutex);
        wave->amp_range_valid = 1;
    }
    const bool built = ovEndPeakBuffer(builder, complete && ovHasPeakFile(wave) ? 1 : 0) == 1;
    if (peak_file != nullptr && ovHasPeakFile(wave) && !built) readPeakBuffer(wave, value);
    if (callback_flag == 1) reportRead(wave, value, OV_PROCESS_FINISHED);
    return points;
}

int64_t readThinWaveDirectly(OvWaveRec *wave, int64_t offset, int64_t thin_length, int64_t read_length,
                             int make_peak, int callback_flag, int value)
{
    AxPlugin *plugin = ovOpenWave(wave, "r");
    if (plugin == nullptr) {
        if (!ovIsWaveProcessing(wave)) ovNoteFileGone(wave, wave);
        return -1;
    }
    if (!ovIsWaveProcessing(wave)) ovNoteFileReplaced(wave, wave);
    ovAllocData(wave, roundUpPoints(read_length));
    // Reading from the start after a failed seek would show the wrong samples.
    if (axSeekPlugin(plugin, offset * wave->num_order) != 1 && offset > 0) {
        // The document's points are all in range: the file ends before.
        noteShortRead(wave, OV_FILE_SHORTER);
        axCloseFilePlugin(plugin);
        return -1;
    }
    const int64_t points = readData(plugin, wave, read_length, make_peak, callback_flag, value);
    if (points > 0) {
        ScopedMutex lock(wave->core->wave_mutex);
        wave->length = points;
    }
    axCloseFilePlugin(plugin);
    return points;
}

int64_t readThinWaveUsingPeak(OvWaveRec *wave, int64_t offset, int64_t thin_length, int64_t read_length,
                              int callback_flag, int value)
{
    ovAllocData(wave, roundUpPoints(read_length));
    int64_t points = 0;
    if (thin_length == wave->peak_buf_thin_length) {
        ScopedMutex lock(wave->core->file_mutex);
        const int v = valuesPerPoint(wave);
        const int64_t bytes = ovGetSampleBytes(wave);
        const int64_t first = thin_length > 1 ? offset / (2 * thin_length) * 2 : offset;
        const int64_t available = wave->peak_buf_length - first;
        points = std::max<int64_t>(0, std::min(read_length, available));
        if (read_length > available && available > 0)
            axDebug(10, "readThinWaveUsingPeak", "******** read_length %ld over peak_buf_length %ld\n",
                    static_cast<long>(read_length), static_cast<long>(wave->peak_buf_length));
        if (points > 0)
            memcpy(wave->data, static_cast<const char *>(wave->peak_buf) + first * v * bytes,
                   static_cast<size_t>(points * v * bytes));
    } else {
        points = readPeakFile(wave, offset, thin_length, read_length, wave->data, callback_flag, value);
    }
    if (points > 0) {
        ScopedMutex lock(wave->core->wave_mutex);
        wave->length = points;
    }
    return points;
}

int64_t readThinWaveMain(OvWaveRec *wave, int64_t offset, int64_t length, int64_t thin_length, int make_peak,
                         int callback_flag, int value)
{
    if (wave == nullptr || offset < 0) return -1;
    length = std::max<int64_t>(0, std::min(length, wave->total_length - offset));
    int64_t read_length = 0;
    const int64_t thin = ovGetThinReadLength(wave, length, thin_length, &read_length);
    const bool has_peak = ovHasPeakFile(wave) == 1;
    if (ovIsWaveThreadSafe(wave) == 0 && ovIsWaveProcessing(wave) == 1) {
        if (!has_peak || (thin < wave->peak_thin_length && thin < wave->peak_buf_thin_length)) return -1;
    }
    {
        ScopedMutex lock(wave->core->wave_mutex);
        wave->thin_length = thin;
        wave->offset = offset;
        wave->length = read_length;
        wave->range_length = length;
    }
    const bool range_valid = ovIsAmplitudeRangeValid(wave) == 1;
    int64_t points = 0;
    // Without a peak file (it could not be made) reads go to the audio file.
    if (thin > 0 && thin >= wave->peak_thin_length && range_valid && has_peak) {
        points = readThinWaveUsingPeak(wave, offset, thin, read_length, callback_flag, value);
    } else {
        const int64_t values = length * valuesPerPoint(wave);
        const int64_t step = static_cast<int64_t>(wave->wave_state->progress_step) *
                             (range_valid ? kKnownRangeProgressFactor : 1);
        if (values >= step) callback_flag = 1;
        points = readThinWaveDirectly(wave, offset, thin, read_length, make_peak, callback_flag, value);
    }
    // The data still hold what an earlier read left, of another range or
    // thinning: a read that got nothing leaves nothing to draw.
    if (points <= 0) {
        ScopedMutex lock(wave->core->wave_mutex);
        wave->length = 0;
    }
    return points;
}

int64_t readThinWave(OvWaveRec *wave, int64_t offset, int64_t length, int64_t thin_length, int make_peak,
                     int callback_flag, int value)
{
    if (wave == nullptr) return -1;
    if (ovIsAmplitudeRangeValid(wave) == 0 && (offset != 0 || length != wave->total_length)) {
        axDebug(10, "readThinWave", "read just for creating peak file\n");
        if (readThinWaveMain(wave, 0, wave->total_length, 0, 1, 0, value) > 0 && wave->peak_length > 0)
            make_peak = 0;
    }
    if (ovIsWaveInstantiatable(wave) == 0) {
        thin_length = wave->peak_buf_thin_length;
        callback_flag = 0;
    }
    return readThinWaveMain(wave, offset, length, thin_length, make_peak, callback_flag, value);
}

int64_t ovReadWholeThinWave(OvWaveRec *wave)
{
    if (wave == nullptr) return -1;
    return readThinWave(wave, 0, wave->total_length, 0, 1, 1, 0);
}

int64_t ovReadThinWaveRange(OvWaveRec *wave, int in_thread, int64_t offset, int64_t length)
{
    return readThinWave(wave, offset, length, 0, 0, 0, in_thread);
}

void ovFinishPeakFile(OvWaveRec *wave, FILE *peak_file, int complete, OvPeakBufferRec *builder)
{
    if (wave == nullptr || peak_file == nullptr) return;
    if (complete == 1) {
        int64_t out_pos = 0;
        ScopedMutex lock(wave->core->wave_mutex);
        finishPartial(wave, nullptr, &out_pos, 0, true, peak_file, builder);
    }
    closePeakFile(wave, peak_file, complete == 1);
}

int ovHasPeakFileReady(OvWaveRec *wave)
{
    return wave != nullptr && wave->peak_filename != nullptr && wave->peak_length > 0 ? 1 : 0;
}
