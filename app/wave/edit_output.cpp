#include "app/wave/edit_output.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "app/wave/amplitude_range.h"
#include "app/wave/peak_file.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/thin_block.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_rec.h"
#include "app/wave/wave_thin_length.h"
#include "base/binary_io.h"
#include "base/memory.h"

using namespace ov_thin;

namespace {

thread_local OvEditOutputRec *current_output = nullptr;
thread_local OvWaveRec *kept_peaks = nullptr;

// The stand-in's peak buffer becomes the new version's (which has none yet)
// when the version thins its whole length as the stand-in did (the length
// and the peak file are the same, checked by the caller): then it is the
// buffer that loading the peak file would give.
bool takePeakBuffer(OvWaveRec *new_wave, OvWaveRec *peaks)
{
    if (peaks->peak_buf_length <= 0 || new_wave->peak_buf != nullptr) return false;
    int64_t length = 0;
    int64_t thin = ovGetThinReadLength(new_wave, new_wave->total_length, 0, &length);
    if (thin < new_wave->peak_thin_length)
        thin = ovGetThinReadLength(new_wave, new_wave->total_length, new_wave->peak_thin_length, &length);
    if (thin != peaks->peak_buf_thin_length || length < peaks->peak_buf_length) return false;
    ScopedMutex lock(new_wave->core->wave_mutex);
    new_wave->peak_buf = peaks->peak_buf;
    new_wave->peak_buf_alloc_size = peaks->peak_buf_alloc_size;
    new_wave->peak_buf_length = peaks->peak_buf_length;
    new_wave->peak_buf_thin_length = peaks->peak_buf_thin_length;
    peaks->peak_buf = nullptr;
    peaks->peak_buf_alloc_size = 0;
    peaks->peak_buf_length = 0;
    peaks->peak_buf_thin_length = 0;
    return true;
}

// The scratch file's writes run beside the loop's reads and peaks: the
// values go to a free chunk, which the writer thread writes while the loop
// fills the next. A chunk holds values as the loop hands them over; the
// thread converts them to the storage form as the calling thread would.
constexpr size_t kWriterChunkBytes = 1 << 20;
constexpr int kWriterChunks = 4;

// The bytes of one value as the loop holds it for a scratch sample code.
int heldBytes(int bits) { return bits == 16 ? 2 : bits == 33 || bits == 64 ? 8 : 4; }

// Writes count values held in the form of bits; the values written.
int writeValues(FILE *raw, int bits, const void *data, int count)
{
    switch (bits) {
    case 16: return axFWriteShort(static_cast<const int16_t *>(data), count, 0, raw);
    case 24: return axFWriteLong24(static_cast<const int32_t *>(data), count, 0, raw);
    case 32: return axFWriteLong32(static_cast<const int32_t *>(data), count, 0, raw);
    case 33: return axFWriteDoubleToFloat(static_cast<const double *>(data), count, 0, raw);
    case 64: return axFWriteDouble(static_cast<const double *>(data), count, 0, raw);
    default: return -1;
    }
}

} // namespace

struct OvEditWriterRec {
    FILE *raw = nullptr;
    int bits = 0;
    int held_bytes = 2;
    // Left unfilled: only what the loop hands over is ever read.
    std::unique_ptr<char[]> chunks[kWriterChunks];
    int64_t chunk_values[kWriterChunks] = {};
    // Owned by lock: the chunks handed over and not yet written (from
    // next_out on), the end of the hand-overs and the first failure.
    std::mutex lock;
    std::condition_variable changed;
    int queued = 0;
    int next_out = 0;
    bool ending = false;
    int error = 0;
    // The caller's alone: the chunk being filled.
    int next_in = 0;
    pthread_t thread{};
};

namespace {

void *runWriter(void *arg)
{
    auto *writer = static_cast<OvEditWriterRec *>(arg);
    std::unique_lock<std::mutex> hold(writer->lock);
    for (;;) {
        writer->changed.wait(hold, [writer] { return writer->queued > 0 || writer->ending; });
        if (writer->queued == 0) break;
        const int index = writer->next_out;
        const bool failed = writer->error != 0;
        hold.unlock();
        int error = 0;
        // After a failure the rest is dropped: the file is given up.
        if (!failed) {
            const int count = static_cast<int>(writer->chunk_values[index]);
            errno = 0;
            if (writeValues(writer->raw, writer->bits, writer->chunks[index].get(), count) != count)
                error = errno != 0 ? errno : EIO;
        }
        hold.lock();
        if (writer->error == 0) writer->error = error;
        writer->chunk_values[index] = 0;
        writer->next_out = (index + 1) % kWriterChunks;
        writer->queued--;
        writer->changed.notify_all();
    }
    return nullptr;
}

// Hands the chunk being filled to the thread and waits for a free one;
// false once a write failed (output->error set).
bool handOver(OvEditOutputRec *output)
{
    OvEditWriterRec *writer = output->writer;
    std::unique_lock<std::mutex> hold(writer->lock);
    if (writer->chunk_values[writer->next_in] > 0) {
        writer->queued++;
        writer->next_in = (writer->next_in + 1) % kWriterChunks;
        writer->changed.notify_all();
    }
    writer->changed.wait(hold, [writer] { return writer->queued < kWriterChunks || writer->error != 0; });
    if (writer->error == 0) return true;
    output->failed = 1;
    output->error = writer->error;
    return false;
}

bool writeOnCaller(OvEditOutputRec *output, const void *data, int64_t values)
{
    const int count = static_cast<int>(values);
    errno = 0;
    if (writeValues(output->raw, output->bits, data, count) == count) return true;
    output->failed = 1;
    output->error = errno != 0 ? errno : EIO;
    return false;
}

} // namespace

int ovStartEditWriter(OvEditOutputRec *output)
{
    if (output == nullptr || output->raw == nullptr || output->writer != nullptr || output->failed) return 0;
    auto *writer = new OvEditWriterRec;
    writer->raw = output->raw;
    writer->bits = output->bits;
    writer->held_bytes = heldBytes(output->bits);
    for (std::unique_ptr<char[]> &chunk : writer->chunks) chunk.reset(new char[kWriterChunkBytes]);
    if (pthread_create(&writer->thread, nullptr, runWriter, writer) != 0) {
        delete writer;
        return 0;
    }
    output->writer = writer;
    return 1;
}

int ovStopEditWriter(OvEditOutputRec *output)
{
    if (output == nullptr || output->writer == nullptr) return output != nullptr ? output->error : 0;
    OvEditWriterRec *writer = output->writer;
    handOver(output);
    {
        std::lock_guard<std::mutex> hold(writer->lock);
        writer->ending = true;
        writer->changed.notify_all();
    }
    pthread_join(writer->thread, nullptr);
    if (writer->error != 0 && output->error == 0) {
        output->failed = 1;
        output->error = writer->error;
    }
    output->writer = nullptr;
    delete writer;
    return output->error;
}

bool ovWriteEditRaw(OvEditOutputRec *output, const void *data, int64_t values)
{
    if (output == nullptr || output->raw == nullptr || output->failed) return false;
    OvEditWriterRec *writer = output->writer;
    if (writer == nullptr) return writeOnCaller(output, data, values);
    const char *from = static_cast<const char *>(data);
    const int64_t room = static_cast<int64_t>(kWriterChunkBytes) / writer->held_bytes;
    while (values > 0) {
        const int index = writer->next_in;
        const int64_t take = std::min(values, room - writer->chunk_values[index]);
        const size_t bytes = static_cast<size_t>(take * writer->held_bytes);
        memcpy(writer->chunks[index].get() + writer->chunk_values[index] * writer->held_bytes, from, bytes);
        writer->chunk_values[index] += take;
        from += bytes;
        values -= take;
        if (writer->chunk_values[index] == room && !handOver(output)) return false;
    }
    return true;
}

void ovSetEditOutput(OvEditOutputRec *output) { current_output = output; }
OvEditOutputRec *ovGetEditOutput(void) { return current_output; }

void ovFeedEditPeaks(OvEditOutputRec *output, int bits, const void *data, int64_t values)
{
    if (output == nullptr || output->peaks == nullptr || values <= 0) return;
    int64_t out_pos = 0;
    if (bits == 33) {
        // The file keeps floats: the peaks are those of what it reads back.
        std::vector<double> rounded(static_cast<size_t>(values));
        const double *in = static_cast<const double *>(data);
        for (int64_t i = 0; i < values; i++)
            rounded[static_cast<size_t>(i)] = static_cast<double>(static_cast<float>(in[i]));
        calculatePeakData(output->peaks, nullptr, &out_pos, 0, &output->peak_position, rounded.data(), values,
                          output->peak_file, 1, output->peak_buffer);
        return;
    }
    calculatePeakData(output->peaks, nullptr, &out_pos, 0, &output->peak_position, data, values,
                      output->peak_file, 1, output->peak_buffer);
}

int ovBeginEditPeaks(OvEditOutputRec *output, OvWaveRec *wave, int samp_bit, int num_channel,
                     int64_t expected_length)
{
    if (output == nullptr || wave == nullptr) return 0;
    OvWaveRec *peaks = ovInitWave(wave->wave_state, wave, "", "", "raw", samp_bit, num_channel,
                                  wave->num_order, wave->samp_rate, 0, 0);
    if (peaks == nullptr) return 0;
    peaks->total_length = expected_length;
    FILE *fp = getPeakFile(peaks);
    if (fp == nullptr) {
        ovFreeWave(peaks, 1);
        return 0;
    }
    ovResetAmplitudeRange(peaks);
    if (peaks->peak_thin_length > 1) {
        ovInitPeakWork(peaks);
        resetBlock(peakWorkOf(peaks), valuesPerPoint(peaks));
    }
    output->peaks = peaks;
    output->peak_file = fp;
    output->peak_position = 0;
    output->peak_buffer = xovBeginPeakBuffer(peaks);
    return 1;
}

void ovEndEditPeaks(OvEditOutputRec *output, int complete)
{
    if (output == nullptr || output->peaks == nullptr) return;
    OvWaveRec *peaks = output->peaks;
    ovFinishPeakFile(peaks, output->peak_file, complete, output->peak_buffer);
    ovEndPeakBuffer(output->peak_buffer, complete && ovHasPeakFileReady(peaks) ? 1 : 0);
    output->peaks = nullptr;
    output->peak_file = nullptr;
    output->peak_buffer = nullptr;
    ovDropEditPeaks();
    if (complete && ovHasPeakFileReady(peaks)) {
        peaks->amp_range_valid = 1;
        // The peak buffer was laid out for the length expected.
        if (peaks->total_length != output->peak_position) ovFreePeakBuffer(peaks);
        peaks->total_length = output->peak_position;
        kept_peaks = peaks;
    } else {
        ovFreeWave(peaks, 1);
    }
}

int ovAdoptEditPeaks(OvWaveRec *new_wave)
{
    OvWaveRec *peaks = kept_peaks;
    kept_peaks = nullptr;
    if (peaks == nullptr) return 0;
    int adopted = 0;
    if (new_wave != nullptr && new_wave->peak_filename == nullptr &&
        valueKindOf(peaks) == valueKindOf(new_wave) && valuesPerPoint(peaks) == valuesPerPoint(new_wave) &&
        peaks->total_length == new_wave->total_length) {
        new_wave->peak_filename = peaks->peak_filename;
        peaks->peak_filename = nullptr;
        new_wave->peak_length = peaks->peak_length;
        new_wave->peak_thin_length = peaks->peak_thin_length;
        new_wave->min16 = peaks->min16;
        new_wave->max16 = peaks->max16;
        new_wave->min32 = peaks->min32;
        new_wave->max32 = peaks->max32;
        new_wave->min_d = peaks->min_d;
        new_wave->max_d = peaks->max_d;
        new_wave->amp_range_valid = 1;
        if (!takePeakBuffer(new_wave, peaks)) readPeakBuffer(new_wave, 0);
        adopted = 1;
    }
    ovFreeWave(peaks, 1);
    return adopted;
}

void ovDropEditPeaks(void)
{
    OvWaveRec *peaks = kept_peaks;
    kept_peaks = nullptr;
    if (peaks != nullptr) ovFreeWave(peaks, 1);
}
