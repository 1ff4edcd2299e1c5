// Analysis documents: one frame over a region of a document (a temporary
// file of doubles, one result per channel) and the decibel spectrum of a
// block of values (in memory).

#include <climits>
#include <cmath>
#include <cstdio>

#include "app/wave/analysis.h"
#include "app/wave/buffer_io.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/sample_access.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_block.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/debug.h"
#include "base/numeric.h"
#include "dsp/cqt.h"
#include "vector/vector.h"

namespace {

constexpr const char *kResultPlugin = "input_raw";
constexpr const char *kResultFileType = "raw";
constexpr int kResultBits = 64;
// The shortest block spectrum: finer than the display needs for short
// filters, and longer blocks get a transform of their own length.
constexpr int64_t kBlockSpectrumMinLength = 1024;
// The largest power of two an int can hold, since transform lengths are cast to int.
constexpr int64_t kLongestFFT = int64_t{1} << 30;

DVector *zeros(int n)
{
    DVector *v = n >= 1 ? xdvalloc(n) : nullptr;
    if (v != nullptr)
        for (int i = 0; i < n; i++) v->data[i] = 0.0;
    return v;
}

// Starts at 2 because the frame analysis refuses shorter transforms, and stops at kLongestFFT.
// 1000 gives 1024, 1024 stays 1024, and 0 gives 2.
int64_t powerOfTwoAtLeast(int64_t n)
{
    int64_t p = 2;
    while (p < n && p < kLongestFFT) p *= 2;
    return p;
}

// Marks the document as processing, or 0 when it is busy or no sound.
int beginProcess(OvWaveRec *wave)
{
    if (ovIsWaveNone(wave) || wave->core == nullptr) return 0;
    ovLockMutex(wave);
    // The flag is tested and set under one lock, so two callers cannot both start on the same
    // document. Documents with several values per point are refused as not being sound.
    if (wave->core->process_flag == 1 || wave->num_order > 1) {
        ovUnlockMutex(wave);
        return 0;
    }
    wave->core->process_flag = 1;
    wave->core->process_finished = 0;
    wave->core->restart_flag = 0;
    wave->core->process_result = 1;
    ovUnlockMutex(wave);
    return 1;
}

// Has to follow every successful beginProcess; otherwise the flag stays 1 and each later analysis
// of the document is turned away as busy.
void endProcess(OvWaveRec *wave)
{
    ovLockMutex(wave);
    wave->core->process_flag = 0;
    wave->core->process_finished = 1;
    ovUnlockMutex(wave);
}

// A new analysis document of points points in memory under a fresh
// temporary name, or NULL.
OvWaveRec *newResult(OvWaveStateRec *state, int num_channel, double samp_rate, int detail_flag,
                     int64_t points)
{
    char name[OV_TEMP_NAME_SIZE];
    if (!ovGetTempFile(state, nullptr, name)) return nullptr;
    OvWaveRec *result = ovInitWave(state, nullptr, name, kResultPlugin, kResultFileType, kResultBits,
                                   num_channel, 1, samp_rate, 0, detail_flag);
    if (result == nullptr) {
        // No record has taken over the temporary name yet, so it is removed here; the later
        // failure hands the whole record to ovFreeWave instead.
        remove(name);
        return nullptr;
    }
    if (!ovAllocData(result, points)) {
        ovFreeWave(result, 1);
        return nullptr;
    }
    result->offset = 0;
    result->length = points;
    result->total_length = points;
    return result;
}

// The analysis values of every analysed channel of the source's buffer
// stored in result; 0 when no channel could be analysed.
struct RegionRun {
    OvWaveRec *wave;
    OvWaveRec *result;
    OvAnalysisRec *record;
    int analysis_type;
    int window_type;
    // Values kept per channel: half the FFT length plus one (4096 gives 2049), or the number of
    // constant-Q channels.
    int ana_length;
    int64_t buffer_length;
    int lifter_samples;
};

// Expects the first nread samples of the region in the wave's buffer already. Each channel in turn
// is windowed, zero-padded to buffer_length, analysed and copied to the result. The int casts rely
// on the caller having checked buffer_length against INT_MAX.
int analyseChannels(const RegionRun &run, int64_t nread)
{
    OvWaveRec *wave = run.wave;
    const int cqt = ovIsCQTAnalysisType(run.analysis_type);
    // An FFT works over its full length inside the result vector, so that needs buffer_length
    // places although only ana_length of them are read afterwards.
    const int result_length = cqt ? run.ana_length : static_cast<int>(run.buffer_length);
    DVector *frame = zeros(static_cast<int>(run.buffer_length));
    DVector *result = zeros(result_length);
    // The window spans the samples read, not the padded frame. Constant-Q analysis ignores the
    // caller's window type but still needs the vector: the frame analysis takes the half length
    // from it, 250 for 500 samples, and would get 0 without one.
    DVector *window =
        xovGetWindowFunction(cqt ? OV_WINDOW_RECTANGLE : run.window_type, static_cast<int>(nread), nullptr);
    const double norm = ovGetAnalysisNorm(wave);
    int done = 0;
    if (frame != nullptr && result != nullptr && window != nullptr) {
        for (int c = 0; c < wave->num_channel; c++) {
            if (wave->sel_channel >= 0 && c != wave->sel_channel) continue;
            // The frame is refilled in full for each channel, padding included, because the
            // analysis may have changed it.
            for (int64_t j = 0; j < run.buffer_length; j++)
                frame->data[j] = j < nread ? window->data[j] * ovGetBufferValue(wave, c, 0, j) : 0.0;
            int n =
                ovAnalysisWaveFrame(run.record, wave->wave_state, run.analysis_type, window, frame, nread,
                                    run.lifter_samples, 0, wave->samp_rate, OV_ANALYSIS_FLOOR, norm, result);
            if (n <= 0) break;
            // With one channel selected the result has a single channel, so the values go to
            // channel 0 whatever the source channel was.
            const int out_channel = wave->sel_channel >= 0 ? 0 : c;
            for (int k = 0; k < run.ana_length; k++)
                ovSetValue(run.result, out_channel, 0, k, run.result->length, run.result->data,
                           result->data[k]);
            done++;
        }
    }
    xdvfree(frame);
    xdvfree(result);
    xdvfree(window);
    return done;
}

// Writes the result's data to its temporary file; 1 when every point went.
int writeResult(OvWaveRec *result)
{
    AxPlugin *output = ovOpenWave(result, "w");
    if (output == nullptr) return 0;
    int64_t written = ovWriteData(output, result);
    int closed = axCloseFilePlugin(output);
    // The close counts as part of the write: unless it returns 1, the result is treated as failed
    // even when every point was written.
    return written == result->length && closed == 1 ? 1 : 0;
}

} // namespace

// Claims the document, makes a one-point result, opens the source, builds the transform record,
// and resizes the result to the length that record reports. The region is then read into the
// wave's buffer, analysed and written out.
OvWaveRec *ovAnalysisWave(OvWaveRec *wave, int64_t offset, int64_t length, int analysis_type, int window_type,
                          int fft_length, double lifter_ms)
{
    if (!beginProcess(wave)) return nullptr;
    OvWaveStateRec *state = wave->wave_state;
    const int cqt = ovIsCQTAnalysisType(analysis_type);
    // The whole region enters the transform even when the caller's FFT
    // length is shorter than the region.
    int request = 0;
    // The request means bins per octave for constant-Q codes and an FFT length otherwise. A region
    // of 3000 samples with fft_length 2048 asks for 4096; one longer than kLongestFFT leaves 0,
    // which the check below rejects.
    if (cqt)
        request = state != nullptr ? state->cqt_bins_per_octave : 0;
    else if (length <= kLongestFFT)
        request = static_cast<int>(powerOfTwoAtLeast(length > fft_length ? length : fft_length));
    axDebug(80, "ovAnalysisWave", "length request = %d\n", request);

    // From here on failures fall through with ok at 0 instead of returning, so that the clean-up
    // and endProcess are reached on every path.
    int ok = 0;
    const int out_channels = wave->sel_channel >= 0 ? 1 : wave->num_channel;
    OvWaveRec *result = nullptr;
    AxPlugin *input = nullptr;
    OvAnalysisRec *record = nullptr;
    int ana_length = 0;
    int64_t buffer_length = 0;
    if (state != nullptr && offset >= 0 && length >= 1 && offset <= wave->total_length &&
        (cqt || request > 0)) {
        // The result's points are set once the record tells its length.
        result = newResult(state, out_channels, wave->samp_rate, wave->detail_flag, 1);
        // The source is opened only once a result exists, so the code below may take a non-null
        // input to mean a non-null result.
        input = result != nullptr ? ovOpenWave(wave, "r") : nullptr;
    }
    if (input != nullptr) {
        record = ovInitAnalysisRec(state, analysis_type, length, 0, &request, nullptr, &ana_length,
                                   &buffer_length, wave->samp_rate);
        if (record != nullptr && ovAllocData(result, ana_length) && buffer_length <= INT_MAX) {
            // Set before the analysis, because analyseChannels passes result->length to ovSetValue
            // and writeResult compares the points written with it.
            result->length = ana_length;
            result->total_length = ana_length;
            int64_t nread = -1;
            {
                // Display reads of the same file wait meanwhile.
                ov_thin::ScopedMutex lock(wave->core->file_mutex);
                // A region at the start needs no seek in the freshly opened file. If a seek fails,
                // nread stays -1 and the analysis is skipped.
                if (offset == 0 || axSeekPlugin(input, offset * wave->num_order) == 1)
                    nread = ovReadBuffer(input, wave, -1, length < buffer_length ? length : buffer_length);
            }
            RegionRun run{.wave = wave,
                          .result = result,
                          .record = record,
                          .analysis_type = analysis_type,
                          .window_type = window_type,
                          .ana_length = ana_length,
                          .buffer_length = buffer_length,
                          .lifter_samples = ovGetLifterSamples(wave->samp_rate, lifter_ms)};
            // A short read is still analysed, with the window fitted to the samples that came; an
            // empty one is not, as a window needs at least one point.
            if (nread >= 1 && analyseChannels(run, nread) > 0) ok = writeResult(result);
        }
        axCloseFilePlugin(input);
    }
    // The frequency axis is taken from the constant-Q record, so this must come before the record
    // is freed.
    if (ok && cqt && record != nullptr) {
        result->custom_x_axis = xaxGetCQTFreqAxis(record->cqt_record);
        result->custom_axis_flag = result->custom_x_axis != nullptr ? 1 : 0;
    }
    ovFreeAnalysisRec(analysis_type, record);
    endProcess(wave);
    if (!ok) {
        if (result != nullptr) ovFreeWave(result, 1);
        return nullptr;
    }
    ovSetAnalysisResultType(result, analysis_type);
    return result;
}

// Works on the caller's array, so there is no document to mark as busy. The result gets a
// temporary name like any other, but its data is not written to the file.
OvWaveRec *ovGetBlockSpectrum(OvWaveStateRec *state, const double *values, int64_t count, double samp_rate,
                              double lifter_ms)
{
    // An empty block is accepted, even with null values: its 1024 zeros are raised to the floor of
    // 1e-30 and give 513 points of -600 dB.
    if (state == nullptr || count < 0 || (count > 0 && values == nullptr) || count > kLongestFFT)
        return nullptr;
    // 300 values are padded to 1024, while 1500 get a transform of 2048 and 1025 result points.
    int request = static_cast<int>(
        powerOfTwoAtLeast(count > kBlockSpectrumMinLength ? count : kBlockSpectrumMinLength));
    int ana_length = 0;
    int64_t buffer_length = 0;
    OvAnalysisRec *record = ovInitAnalysisRec(state, OV_ANALYSIS_SPECTRUM, count, 0, &request, nullptr,
                                              &ana_length, &buffer_length, samp_rate);
    if (record == nullptr) return nullptr;
    OvWaveRec *result = newResult(state, 1, samp_rate, 1, ana_length);
    // By now request holds the FFT length the record settled on, which both vectors must reach or
    // the frame analysis returns -1.
    DVector *frame = zeros(request);
    DVector *spectrum = zeros(request);
    DVector *window =
        count > 0 ? xovGetWindowFunction(OV_WINDOW_RECTANGLE, static_cast<int>(count), nullptr) : nullptr;
    if (result != nullptr && frame != nullptr && spectrum != nullptr) {
        for (int64_t j = 0; j < count; j++) frame->data[j] = values[j];
        // Forced decibels with a norm of 1 make the values independent of the state's linear and
        // normalising settings: a magnitude of 1 is 0 dB. The lifter length has no effect on this
        // plain spectrum code.
        int n = ovAnalysisWaveFrame(record, state, OV_ANALYSIS_SPECTRUM, window, frame, count,
                                    ovGetLifterSamples(samp_rate, lifter_ms), 1, samp_rate, OV_ANALYSIS_FLOOR,
                                    1.0, spectrum);
        if (n > 0)
            for (int k = 0; k < ana_length; k++)
                ovSetValue(result, 0, 0, k, result->length, result->data, spectrum->data[k]);
    }
    xdvfree(frame);
    xdvfree(spectrum);
    xdvfree(window);
    ovFreeAnalysisRec(OV_ANALYSIS_SPECTRUM, record);
    return result;
}
