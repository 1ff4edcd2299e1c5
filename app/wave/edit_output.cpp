#include "app/wave/edit_output.h"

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

} // namespace

void ovSetEditOutput(OvEditOutputRec *output) { current_output = output; }
OvEditOutputRec *ovGetEditOutput(void) { return current_output; }

bool ovWriteEditRaw(OvEditOutputRec *output, const void *data, int64_t values)
{
    if (output == nullptr || output->raw == nullptr || output->failed) return false;
    const int count = static_cast<int>(values);
    int written = -1;
    switch (output->bits) {
    case 16: written = axFWriteShort(static_cast<const int16_t *>(data), count, 0, output->raw); break;
    case 24: written = axFWriteLong24(static_cast<const int32_t *>(data), count, 0, output->raw); break;
    case 32: written = axFWriteLong32(static_cast<const int32_t *>(data), count, 0, output->raw); break;
    case 33: written = axFWriteDoubleToFloat(static_cast<const double *>(data), count, 0, output->raw); break;
    case 64: written = axFWriteDouble(static_cast<const double *>(data), count, 0, output->raw); break;
    default: break;
    }
    if (written != count) output->failed = 1;
    return written == count;
}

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
