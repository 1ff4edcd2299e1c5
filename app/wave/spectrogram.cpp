// Spectrogram computation: the document is read once, a block of whole
// hop shifts at a time, into a sliding buffer of interleaved samples that
// holds the block and the frame's history before it; every frame is
// analysed per channel and goes to disk with the few frames before it, so
// memory does not grow with the document.

#include "app/wave/spectrogram.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/wave/analysis.h"
#include "app/wave/buffer_io.h"
#include "app/wave/edit_progress.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/safe_save.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_block.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/replace_file.h"
#include "dsp/cqt.h"
#include "dsp/spectrum.h"
#include "vector/vector.h"

namespace {

// Bits code of the spectrogram file: 32-bit floating point.
constexpr int kSpecgramBits = 33;
// The one-value tracks: frame power in dB and cepstral F0.
constexpr int kPowerType = OV_ANALYSIS_POWER;
constexpr int kCepstrumF0Type = OV_ANALYSIS_CEPSTRUM_F0;
// Power floor of the power track (-100 dB).
constexpr double kPowerFloor = 1e-10;
// The least norm a spectrum is normalised by.
constexpr double kNormFloor = 1e-10;
// Values of the FFT codes' frames gathered for one write: a write per
// frame costs more than the frame's analysis.
constexpr int64_t kBatchValues = 16384;
// Bytes of the document read under one lock of its file: whole hop shifts
// of about this size. A read per frame costs a lock and a plug-in call per
// few hundred samples.
constexpr int64_t kReadBlockBytes = 65536;

// Frame geometry of one run.
struct Geometry {
    int64_t frame_length;
    int64_t shift;
    int64_t skip; // leading frames that are read but not analysed
    double frame_rate;
};

// Everything one run holds; freed by freeRun.
struct Run {
    OvWaveRec *wave;
    OvWaveStateRec *state;
    int type;
    int window_type;
    int cqt;
    int num_channel;
    Geometry geometry;
    OvAnalysisRec *record;
    AxCQTBlock **blocks;
    int64_t columns; // time columns of one CQT block
    int ana_length;
    int num_order;
    int64_t fftl;
    int lifter_samples;
    double norm;
    AxPlugin *input;
    AxPlugin *output;
    int scratch = -1; // the output file lent to its writer, or -1
    char temp_name[OV_TEMP_NAME_SIZE];
    // The frame's history (frame_length - shift points) and a block of
    // block_shifts shifts after it, interleaved.
    DVector *signal;
    int64_t block_shifts;
    int64_t block_used;   // shifts of the block analysed so far
    int64_t block_points; // points the block's read gave
    int64_t frame_start;  // first point of the current frame in signal
    DVector *window;
    DVector *frame;
    DVector *result; // FFT result, or the CQT columns of all channels
    DVector *values; // frames of the output file not yet written
    int64_t batch_frames;
    int64_t pending_frames;
    void *read_buffer;
    OvProgressRec progress;
    OvSpectrogramRoom *room; // where a refusal for want of room is told, or NULL
};

int isCQT(int type) { return ovIsCQTAnalysisType(type); }

bool startProcess(OvWaveRec *wave)
{
    ovLockMutex(wave);
    bool busy = wave->core->process_flag == 1;
    if (!busy) {
        wave->core->process_flag = 1;
        wave->core->process_finished = 0;
        wave->core->restart_flag = 0;
    }
    ovUnlockMutex(wave);
    return !busy;
}

void finishProcess(OvWaveRec *wave)
{
    ovLockMutex(wave);
    wave->core->process_flag = 0;
    wave->core->process_finished = 1;
    ovUnlockMutex(wave);
}

bool isStopped(OvWaveRec *wave)
{
    ovLockMutex(wave);
    bool stopped = wave->core->process_flag == 0;
    ovUnlockMutex(wave);
    return stopped;
}

// The frame geometry, or false when the lengths cannot make frames.
bool frameGeometry(OvWaveRec *wave, int type, int64_t frame_length, int64_t shift_length, Geometry *out)
{
    const OvWaveStateRec *state = wave->wave_state;
    if (isCQT(type)) {
        int bins = state->cqt_bins_per_octave;
        double gamma = (type & OV_ANALYSIS_ERB_BIT) ? axCalcCQTGamma(bins) : 0.0;
        int block =
            axCalcCQTMinBlockLength(bins, 1, state->cqt_min_freq_based_on_musical_note, state->cqt_min_freq,
                                    gamma, state->cqt_block_margin_factor, wave->samp_rate);
        if (block < 2) return false;
        *out = Geometry{.frame_length = block / 2, .shift = block / 2, .skip = 0, .frame_rate = 0.0};
    } else {
        int64_t shift = std::max(std::min(frame_length, shift_length), frame_length / 8);
        int64_t skip = std::max<int64_t>((frame_length / 2) / shift - 1, 0);
        *out = Geometry{.frame_length = frame_length, .shift = shift, .skip = skip, .frame_rate = 0.0};
    }
    out->frame_rate = wave->samp_rate / static_cast<double>(out->shift);
    return true;
}

bool fitsVector(int64_t count) { return count > 0 && count <= INT_MAX / 2; }

// The analysis record and, for constant-Q codes, the blocks; the geometry
// then follows the record's push length and stride.
bool initRecord(Run *run, int64_t fft_length, double lifter_ms)
{
    Geometry *g = &run->geometry;
    // The whole frame must enter the transform, whatever FFT length was asked.
    int request = run->cqt
                      ? run->state->cqt_bins_per_octave
                      : static_cast<int>(std::min<int64_t>(std::max(fft_length, g->frame_length), INT_MAX));
    double stride = 0.0;
    int64_t buffer_length = 0;
    run->record = ovInitAnalysisRec(run->state, run->type, g->frame_length, g->shift, &request, &stride,
                                    &run->ana_length, &buffer_length, run->wave->samp_rate);
    if (!run->record || run->ana_length < 1 || buffer_length < 1) return false;
    run->fftl = run->cqt ? g->frame_length : request;
    if (run->cqt) {
        AxCQTRec *cqt = run->record->cqt_record;
        if (!cqt || stride <= 0.0) return false;
        g->frame_length = buffer_length;
        g->shift = buffer_length;
        g->frame_rate = run->wave->samp_rate / stride;
        run->columns = axGetCQTBlockResultLength(cqt);
        if (run->columns < 1) return false;
        run->blocks =
            static_cast<AxCQTBlock **>(calloc(static_cast<size_t>(run->num_channel), sizeof(AxCQTBlock *)));
        if (!run->blocks) return false;
        for (int n = 0; n < run->num_channel; n++) {
            run->blocks[n] = axInitCQTBlock(cqt, nullptr, nullptr);
            if (!run->blocks[n]) return false;
        }
        run->fftl = buffer_length;
    } else {
        run->lifter_samples = ovGetLifterSamples(run->wave->samp_rate, lifter_ms);
    }
    run->num_order = (run->type == kPowerType || run->type == kCepstrumF0Type) ? 1 : run->ana_length;
    return true;
}

// The bytes of the frames file: a frame of every channel's values for
// each shift of the document, and the frames the run adds at its ends.
int64_t framesFileBytes(const Run *run)
{
    const Geometry &g = run->geometry;
    const long double frames =
        std::floor(static_cast<long double>(run->wave->total_length) * g.frame_rate / run->wave->samp_rate) +
        2;
    const long double bytes = frames * run->num_channel * run->num_order * sizeof(float);
    return bytes >= static_cast<long double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

// false, with the refusal told, when the frames do not fit where the
// temporary file was made.
bool hasRoomForFrames(Run *run)
{
    const int64_t needed = framesFileBytes(run);
    if (ovHasFreeSpace(run->temp_name, needed)) return true;
    if (run->room != nullptr) {
        const char *slash = strrchr(run->temp_name, '/');
        run->room->needed = needed;
        run->room->available = std::max<int64_t>(ovGetFreeSpace(run->temp_name), 0);
        run->room->folder =
            slash != nullptr
                ? std::string(run->temp_name, slash == run->temp_name ? 1 : slash - run->temp_name)
                : ".";
    }
    return false;
}

bool openOutput(Run *run)
{
    if (!ovGetTempFile(run->state, nullptr, run->temp_name)) return false;
    if (!hasRoomForFrames(run)) return false;
    // The frames are the engine's own scratch: written in place, they skip
    // the second file, sync and rename that keep a user's file safe and
    // cost seconds on a long document.
    run->scratch = axLendScratchFile(run->temp_name);
    AxWaveInfo info{};
    strcpy(info.file_type, "raw");
    info.samp_bit = kSpecgramBits;
    info.num_channel = run->num_channel;
    info.samp_rate = run->geometry.frame_rate;
    AxSongInfo song{};
    int error = 0;
    run->output = axOpenFilePlugin("output_raw", run->temp_name, "w", AX_DEVICE_TYPE_FILE, &info, &song,
                                   nullptr, nullptr, &error);
    if (!run->output) {
        axDebug(10, "ovGetSpectrogram", "axOpenFilePlugin error: %s\n", axGetFilePluginErrorText());
        axRemoveFile(run->temp_name);
        run->temp_name[0] = '\0';
        return false;
    }
    return true;
}

// Closes the writer and ends the lending; the writer's close result.
int closeOutput(Run *run)
{
    int closed = run->output ? axCloseFilePlugin(run->output) : 0;
    run->output = nullptr;
    axReturnScratchFile(run->scratch);
    run->scratch = -1;
    return closed;
}

bool allocateVectors(Run *run)
{
    const Geometry &g = run->geometry;
    int64_t frame_values = run->cqt ? run->columns * run->num_channel * run->ana_length
                                    : static_cast<int64_t>(run->num_channel) * run->num_order;
    run->batch_frames = run->cqt ? 1 : std::max<int64_t>(kBatchValues / frame_values, 1);
    int64_t result_length = run->cqt ? frame_values : run->fftl;
    int64_t frame_length = run->cqt || run->type == kPowerType ? g.frame_length : run->fftl;
    int64_t shift_bytes = ovGetByteCount(run->wave, g.shift);
    run->block_shifts = shift_bytes > 0 ? std::max<int64_t>(kReadBlockBytes / shift_bytes, 1) : 1;
    run->block_used = run->block_shifts;
    int64_t signal_points = g.frame_length + (run->block_shifts - 1) * g.shift;
    if (!fitsVector(signal_points * run->num_channel) || !fitsVector(frame_values) ||
        !fitsVector(frame_length) || !fitsVector(result_length) ||
        !fitsVector(frame_values * run->batch_frames))
        return false;
    run->signal = xdvalloc(static_cast<int>(signal_points * run->num_channel));
    run->window = xovGetWindowFunction(run->cqt ? OV_WINDOW_RECTANGLE : run->window_type,
                                       static_cast<int>(g.frame_length), nullptr);
    run->frame = xdvalloc(static_cast<int>(frame_length));
    run->result = xdvalloc(static_cast<int>(result_length));
    run->values = xdvalloc(static_cast<int>(frame_values * run->batch_frames));
    int64_t bytes = ovGetByteCount(run->wave, run->block_shifts * g.shift);
    run->read_buffer = bytes > 0 && bytes <= INT_MAX ? xaxMalloc(static_cast<int>(bytes)) : nullptr;
    if (!run->signal || !run->window || !run->frame || !run->result || !run->values || !run->read_buffer)
        return false;
    std::fill_n(run->signal->data, run->signal->length, 0.0);
    std::fill_n(run->values->data, run->values->length, 0.0);
    run->norm = run->cqt ? 1.0 : ovGetAnalysisNorm(run->wave);
    return true;
}

void freeRun(Run *run)
{
    if (run->blocks) {
        for (int n = 0; n < run->num_channel; n++) axFreeCQTBlock(run->blocks[n]);
        free(run->blocks);
    }
    if (run->record) ovFreeAnalysisRec(run->type, run->record);
    if (run->input) axCloseFilePlugin(run->input);
    xdvfree(run->signal);
    xdvfree(run->window);
    xdvfree(run->frame);
    xdvfree(run->result);
    xdvfree(run->values);
    axFree(run->read_buffer);
}

// Widens count interleaved samples in the document's storage form (one
// value per channel: num_order is 1) to doubles.
void storeSamples(OvWaveRec *wave, const void *buffer, int64_t count, double *out)
{
    if (ovIsWaveDouble(wave)) {
        std::copy_n(static_cast<const double *>(buffer), count, out);
    } else if (ovIsWaveInt32(wave)) {
        std::copy_n(static_cast<const int32_t *>(buffer), count, out);
    } else {
        std::copy_n(static_cast<const int16_t *>(buffer), count, out);
    }
}

// Moves the history of the next frame (the last frame_length - shift
// points the block leaves) to the front of the sliding buffer.
void slideHistory(Run *run)
{
    const Geometry &g = run->geometry;
    const int64_t channels = run->num_channel;
    double *data = run->signal->data;
    const double *from = data + run->block_shifts * g.shift * channels;
    std::copy_n(from, (g.frame_length - g.shift) * channels, data);
}

// Reads the next block of up to block_shifts shifts from position into
// the buffer after the history (zeros beyond what was read); the points
// read, or -1 on a failed read.
int64_t readBlock(Run *run, int64_t position)
{
    const Geometry &g = run->geometry;
    int64_t total = run->wave->total_length;
    int64_t block_points = run->block_shifts * g.shift;
    int64_t nread = 0;
    if (position < total) {
        // Display reads of the same file wait meanwhile.
        ov_thin::ScopedMutex lock(run->wave->core->file_mutex);
        nread = ovLoadIntoBuffer(run->input, run->wave, -1, std::min(block_points, total - position),
                                 run->read_buffer);
        if (nread < 0) return -1;
    }
    double *block = run->signal->data + (g.frame_length - g.shift) * run->num_channel;
    int64_t values = nread * run->num_channel;
    storeSamples(run->wave, run->read_buffer, values, block);
    std::fill(block + values, block + block_points * run->num_channel, 0.0);
    return nread;
}

// Brings the frame that ends with the shift at position into the buffer,
// reading a new block when the last one is used up; the points of the
// shift read (0 past the end), or -1 on a failed read.
int64_t readShift(Run *run, int64_t position)
{
    const Geometry &g = run->geometry;
    if (run->block_used == run->block_shifts) {
        slideHistory(run);
        run->block_points = readBlock(run, position);
        if (run->block_points < 0) return -1;
        run->block_used = 0;
    }
    int64_t first = run->block_used * g.shift;
    run->frame_start = first;
    run->block_used++;
    return std::clamp<int64_t>(run->block_points - first, 0, g.shift);
}

// The windowed frame of channel n in target, zero beyond the window.
void fillWindowed(const Run *run, int n, DVector *target)
{
    const double *signal = run->signal->data + run->frame_start * run->num_channel + n;
    const double *window = run->window->data;
    const int64_t stride = run->num_channel;
    int length = run->window->length;
    double *frame = target->data;
    for (int i = 0; i < length; i++) frame[i] = signal[i * stride] * window[i];
    std::fill(frame + length, frame + target->length, 0.0);
    if (target->imag) std::fill_n(target->imag, target->length, 0.0);
}

void fillFrame(Run *run, int n) { fillWindowed(run, n, run->frame); }

// The decibel amplitude spectrum of channel n, as the frame analysis gives
// it, straight from the packed transform into out: the window goes into
// the transform's buffer and only the bins read are made.
bool amplitudeFrame(Run *run, int n, double *out)
{
    DVector *x = run->result;
    fillWindowed(run, n, x);
    if (!dvrfft(run->record->fft_record, x) ||
        !axRealFFTToHalfPower(x->data, out, static_cast<int>(run->fftl), 0.5))
        return false;
    DVector bins = *x;
    bins.data = out;
    bins.imag = nullptr;
    bins.length = run->ana_length;
    ovScaleSpectrogramSpectrum(run->state, run->type, &bins, 0, OV_SPECGRAM_FLOOR, run->norm);
    return true;
}

double framePower(Run *run)
{
    double sum = 0.0;
    for (int i = 0; i < run->window->length; i++) sum += run->frame->data[i] * run->frame->data[i];
    double p = sum / run->window->length;
    if (run->state->normalize_spectrum == 1) {
        // A silent document normalised by its largest sample has norm 0:
        // as in the decibel scaling, that counts as kNormFloor.
        double norm = run->norm > 0.0 ? run->norm : kNormFloor;
        p /= norm * norm;
    }
    return 10.0 * log10(p <= 0.0 ? kPowerFloor : p);
}

// Analyses one FFT frame of every channel into values; false for a code
// the frame analysis does not know.
bool analyseFrame(Run *run, int64_t nread, double *values)
{
    const Geometry &g = run->geometry;
    for (int n = 0; n < run->num_channel; n++) {
        double *out = values + static_cast<int64_t>(n) * run->num_order;
        if (run->type == OV_ANALYSIS_SPECTRUM) {
            if (!amplitudeFrame(run, n, out)) return false;
            continue;
        }
        fillFrame(run, n);
        if (run->type == kPowerType) {
            out[0] = framePower(run);
            continue;
        }
        int r = ovAnalysisSpectrogramFrame(run->record, run->state, run->type, run->window, run->frame,
                                           nread + g.frame_length - g.shift, run->lifter_samples, 0,
                                           run->wave->samp_rate, OV_SPECGRAM_FLOOR, run->norm, run->result);
        if (r < 0) return false;
        if (run->type == kCepstrumF0Type) {
            out[0] = ovGetCepstrumF0(run->wave, run->result, run->lifter_samples, run->ana_length,
                                     OV_CEPSTRUM_F0_THRESHOLD);
        } else {
            std::copy_n(run->result->data, run->ana_length, out);
        }
    }
    return true;
}

// Pushes one step into the CQT blocks of every channel; the columns every
// channel produced (0 when a block failed).
int64_t analyseCQTStep(Run *run, int64_t nread)
{
    const Geometry &g = run->geometry;
    int64_t stride = static_cast<int64_t>(run->num_channel) * run->ana_length;
    int64_t columns = run->columns;
    for (int n = 0; n < run->num_channel; n++) {
        if (nread > 0) fillFrame(run, n);
        int64_t pasted = ovAnalysisCQTBlock(
            run->record->cqt_record, nread > 0 ? run->frame : nullptr, nread + g.frame_length - g.shift,
            static_cast<int64_t>(n) * run->ana_length, stride, run->blocks[n], run->values);
        if (pasted <= 0) return 0;
        columns = std::min(columns, pasted / run->ana_length);
    }
    return columns;
}

// Writes count values of the frame; false when the write failed or fell
// short.
bool writeValues(Run *run, int64_t count)
{
    if (count <= 0) return true;
    // Doubles go out as they are: the values are decibels, not samples to clip.
    return ovWriteValuesOfBits(run->output, 64, run->values->data, count) == count;
}

// Writes the frames gathered so far.
bool flushFrames(Run *run, int64_t frame_values)
{
    int64_t count = run->pending_frames * frame_values;
    run->pending_frames = 0;
    return writeValues(run, count);
}

enum class LoopEnd { Done, Stopped, Failed };

LoopEnd frameLoop(Run *run, int64_t *written_out)
{
    const Geometry &g = run->geometry;
    int64_t total = run->wave->total_length;
    int64_t frame_values = static_cast<int64_t>(run->num_channel) * run->num_order;
    int64_t written = 0;
    for (int64_t k = 0, position = 0; position < total + (g.skip + 1) * g.shift; k++, position += g.shift) {
        ovReportProgress(&run->progress, position, k == 0);
        if (isStopped(run->wave)) return LoopEnd::Stopped;
        int64_t nread = readShift(run, position);
        if (nread < 0) return LoopEnd::Failed;
        if (k >= g.skip) {
            if (run->cqt) {
                int64_t columns = analyseCQTStep(run, nread);
                // A failed block, or a flush with nothing valid left.
                if (columns == 0 && nread > 0) return LoopEnd::Failed;
                if (k >= 1) {
                    int64_t count = columns * frame_values;
                    ovScaleSpectrogramSpectrum(run->state, OV_ANALYSIS_CQT, run->values, 0, OV_SPECGRAM_FLOOR,
                                               1.0);
                    if (!writeValues(run, count)) return LoopEnd::Failed;
                    written += count;
                }
            } else {
                double *out = run->values->data + run->pending_frames * frame_values;
                if (!analyseFrame(run, nread, out)) return LoopEnd::Failed;
                written += frame_values;
                if (++run->pending_frames == run->batch_frames && !flushFrames(run, frame_values))
                    return LoopEnd::Failed;
            }
            if (nread == 0 && !(run->cqt && k == 0)) break;
        }
    }
    if (!flushFrames(run, frame_values)) return LoopEnd::Failed;
    *written_out = written;
    return LoopEnd::Done;
}

OvWaveRec *openResult(Run *run)
{
    int error = 0;
    OvWaveRec *result =
        getWave(run->state, nullptr, run->temp_name, "input_raw", "raw", kSpecgramBits, run->num_channel,
                run->num_order, run->geometry.frame_rate, 0, run->wave->detail_flag, 0, &error, 0);
    if (!result) return nullptr;
    ovSetAnalysisResultType(result, run->type);
    if (run->cqt) {
        result->custom_x_axis = xaxGetCQTFreqAxis(run->record->cqt_record);
        result->custom_axis_flag = result->custom_x_axis ? 1 : 0;
    }
    return result;
}

bool firstCheck(OvWaveRec *wave, int type, int64_t frame_length, int64_t shift_length)
{
    bool ok = !ovIsWaveNone(wave) && wave->core && wave->num_order == 1 && wave->num_channel >= 1 &&
              wave->samp_rate > 0.0 && wave->wave_state &&
              (isCQT(type) || (frame_length > 0 && shift_length > 0 && frame_length <= INT_MAX / 2));
    if (!ok) {
        axDebug(10, "ovGetSpectrogram", "error: first check, framel = %ld, shiftl = %ld, num_order = %ld\n",
                static_cast<long>(frame_length), static_cast<long>(shift_length),
                static_cast<long>(wave ? wave->num_order : 0));
    }
    return ok;
}

// The run between the start and the end of the process; the result or
// NULL, with *stopped set when the user stopped it.
OvWaveRec *computeSpectrogram(Run *run, int64_t frame_length, int64_t shift_length, int64_t fft_length,
                              double lifter_ms, bool *stopped)
{
    if (!frameGeometry(run->wave, run->type, frame_length, shift_length, &run->geometry)) return nullptr;
    if (!initRecord(run, fft_length, lifter_ms) || !allocateVectors(run)) return nullptr;
    run->input = ovOpenWave(run->wave, "r");
    if (!run->input || !openOutput(run)) return nullptr;
    int64_t written = 0;
    LoopEnd end = frameLoop(run, &written);
    int closed = closeOutput(run);
    *stopped = end == LoopEnd::Stopped || isStopped(run->wave);
    if (*stopped || end != LoopEnd::Done || written <= 0 || closed != 1) return nullptr;
    return openResult(run);
}

} // namespace

OvWaveRec *ovGetSpectrogram(OvWaveRec *wave, int64_t frame_length, int64_t shift_length, int analysis_type,
                            int window_type, int64_t fft_length, double lifter_ms, int *interrupted_out)
{
    return ovGetSpectrogramEx(wave, frame_length, shift_length, analysis_type, window_type, fft_length,
                              lifter_ms, interrupted_out, nullptr);
}

OvWaveRec *ovGetSpectrogramEx(OvWaveRec *wave, int64_t frame_length, int64_t shift_length, int analysis_type,
                              int window_type, int64_t fft_length, double lifter_ms, int *interrupted_out,
                              OvSpectrogramRoom *room_out)
{
    if (interrupted_out) *interrupted_out = 0;
    if (room_out) *room_out = OvSpectrogramRoom{};
    if (!firstCheck(wave, analysis_type, frame_length, shift_length)) return nullptr;
    if (!startProcess(wave)) return nullptr;
    Run run{};
    run.wave = wave;
    run.state = wave->wave_state;
    run.type = analysis_type;
    run.window_type = window_type;
    run.cqt = isCQT(analysis_type);
    run.num_channel = wave->num_channel;
    run.room = room_out;
    ovInitProgress(&run.progress, wave, 0, OV_SPECGRAM_EDIT_TYPE, 1);
    run.progress.interval_ms = OV_SPECGRAM_PROGRESS_INTERVAL_MS;
    ovReportProgress(&run.progress, OV_PROCESS_STARTED, 1);

    bool stopped = false;
    OvWaveRec *result = computeSpectrogram(&run, frame_length, shift_length, fft_length, lifter_ms, &stopped);
    closeOutput(&run);
    if (!result && run.temp_name[0] != '\0') axRemoveFile(run.temp_name);
    freeRun(&run);
    if (stopped && interrupted_out) *interrupted_out = 1;
    finishProcess(wave);
    ovReportProgress(&run.progress, OV_PROCESS_FINISHED, 1);
    return result;
}

int64_t ovAnalysisCQTBlock(AxCQTRec *cqt_record, DVector *input, int64_t valid_length, int64_t result_offset,
                           int64_t result_stride, AxCQTBlock *block, DVector *result)
{
    if (!cqt_record || !block || !result || valid_length > INT_MAX) return -1;
    int nprocess = axProcessCQTBlock(cqt_record, input, 0, static_cast<int>(valid_length), block);
    if (nprocess <= 0) {
        axDebug(10, "ovAnalysisCQTBlock", "axProcessCQTBlock failed: nprocess = %ld\n",
                static_cast<long>(nprocess));
        return nprocess;
    }
    int bins = axGetCQTNumBins(cqt_record);
    DVector *column = bins > 0 ? xdvalloc(bins) : nullptr;
    if (!column) return -1;
    int64_t pasted = 0;
    int valid = axGetCQTBlockCurrentValidResultLength(cqt_record, block);
    for (int i = 0; i < valid; i++) {
        int n = axCopyCQTBlockSpectrumAt(cqt_record, block, i, column);
        int64_t at = result_offset + i * result_stride;
        if (n <= 0 || at < 0 || at + n > result->length) break;
        std::copy_n(column->data, n, result->data + at);
        pasted += n;
    }
    xdvfree(column);
    return pasted;
}

double ovGetCepstrumF0(OvWaveRec *wave, DVector *cepstrum, int64_t start, int64_t end, double threshold)
{
    if (!wave || !cepstrum || wave->samp_rate <= 0.0) return 0.0;
    int64_t stop = end <= 0 ? cepstrum->length : std::min<int64_t>(end, cepstrum->length);
    start = std::max<int64_t>(start, 0);
    if (start >= stop) return 0.0;
    int64_t peak = start;
    for (int64_t i = start + 1; i < stop; i++) {
        if (cepstrum->data[i] > cepstrum->data[peak]) peak = i;
    }
    // Index 0 is no period.
    if (cepstrum->data[peak] < threshold || peak <= 0) return 0.0;
    return wave->samp_rate / static_cast<double>(peak);
}
