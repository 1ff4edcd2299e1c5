// Waveform generation. The document is made block by block like an edit:
// the values of a block are computed (or read from the audio input), go
// into the value buffer clipped to the output format, are written through
// the output plug-in and are thinned into the display data and the peak
// file on the way, so that the window draws the progress.
//
// A file named by the user is written beside it and renamed over it only
// when the generation succeeded; a temporary document writes its engine
// file in place.

#include "app/wave/generate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/wave/amplitude_range.h"
#include "app/wave/buffer_io.h"
#include "app/wave/edit_progress.h"
#include "app/wave/edit_step.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/peak_file.h"
#include "app/wave/playback.h"
#include "app/wave/region_stream.h"
#include "app/wave/safe_save.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/thin_block.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/wave/wave_thin_length.h"
#include "audio/driver.h"
#include "audio/io_plugin.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "vector/random.h"

namespace {

constexpr int kDefaultBlockPoints = 8192;
constexpr double kTwoPi = 2.0 * M_PI;
// 4 / pi: the Fourier series of a square wave of amplitude 1.
constexpr double kSquareScale = 1.2732395447351628;
// -2 / pi: the series of a rising sawtooth of amplitude 1.
constexpr double kSawtoothScale = -0.6366197723675814;
// 8 / pi^2: the series of a triangle of amplitude 1.
constexpr double kTriangleScale = 8.0 / (M_PI * M_PI);
// Room kept free beyond the samples: headers, tags, the file system's own.
constexpr int64_t kFreeSpaceMargin = 1 << 20;

bool isEmpty(const char *text) { return text == nullptr || text[0] == '\0'; }

void *windowOf(OvWaveRec *wave) { return wave->core != nullptr ? wave->core->owner_window : nullptr; }

void setProcessResult(OvWaveRec *wave, int result, int error_number)
{
    ovLockMutex(wave);
    wave->core->process_result = result;
    wave->core->process_errno = error_number;
    ovUnlockMutex(wave);
}

// The value of full scale: generated values are fractions of it.
double fullScale(const OvWaveRec *wave)
{
    if (wave->doubles_flag == 1 || wave->samp_bit > 32) return 1.0;
    if (wave->samp_bit <= 16) return 32768.0;
    if (wave->samp_bit <= 24) return 8388608.0;
    return 2147483648.0;
}

// What one point of a periodic waveform, silence or noise is.
struct Tone {
    int edit_type;
    double amplitude;
    double f0;
    double rate;
    double phase;
    int64_t harmonics; // the highest harmonic below half the rate
    int64_t delay;
    int64_t end; // delay + duration
};

Tone toneOf(OvWaveRec *wave, int edit_type, int64_t delay, int64_t duration, double f0, double phase,
            double gain)
{
    Tone tone{edit_type, fullScale(wave), f0, wave->samp_rate, phase, 0, delay, delay + duration};
    if (gain != 1.0) tone.amplitude *= gain;
    if (f0 > 0.0 && std::isfinite(f0) && tone.rate > 0.0) {
        const double h = std::floor(tone.rate * 0.5 / f0);
        tone.harmonics = h >= 1.0 ? static_cast<int64_t>(std::min(h, 1e9)) : 0;
    }
    return tone;
}

// The sum of weight(j) sin(j x) over j = first, first + step ... up to the
// harmonic limit, the sines of the multiples rotated on from sin x and
// cos x rather than computed one by one.
template <typename Weight> double harmonicSum(double x, int64_t limit, int step, Weight weight)
{
    const double s1 = std::sin(x);
    const double c1 = std::cos(x);
    const double s_step = step == 1 ? s1 : 2.0 * s1 * c1;
    const double c_step = step == 1 ? c1 : c1 * c1 - s1 * s1;
    double s = s1;
    double c = c1;
    double sum = 0.0;
    for (int64_t j = 1; j <= limit; j += step) {
        sum += weight(j) * s;
        const double next_s = s * c_step + c * s_step;
        c = c * c_step - s * s_step;
        s = next_s;
    }
    return sum;
}

double toneValue(const Tone &tone, int64_t point)
{
    if (point < tone.delay || point >= tone.end) return 0.0;
    if (tone.edit_type == OV_EDIT_GENERATE_NOISE) return tone.amplitude * axRandGauss(0.0, 1.0);
    const double x = (static_cast<double>(point - tone.delay) * tone.f0 / tone.rate) * kTwoPi + tone.phase;
    switch (tone.edit_type) {
    case OV_EDIT_GENERATE_SINE: return tone.amplitude * std::sin(x);
    case OV_EDIT_GENERATE_SQUARE:
        return tone.amplitude * kSquareScale *
               harmonicSum(x, tone.harmonics, 2, [](int64_t j) { return 1.0 / static_cast<double>(j); });
    case OV_EDIT_GENERATE_TRIANGLE:
        return tone.amplitude * kTriangleScale * harmonicSum(x, tone.harmonics, 2, [](int64_t j) {
                   const double sign = (j / 2) % 2 == 0 ? 1.0 : -1.0;
                   return sign / (static_cast<double>(j) * static_cast<double>(j));
               });
    case OV_EDIT_GENERATE_SAWTOOTH:
        return tone.amplitude * kSawtoothScale *
               harmonicSum(x, tone.harmonics, 1, [](int64_t j) { return 1.0 / static_cast<double>(j); });
    default: return 0.0;
    }
}

// The audio input of a recording, opened on the program's one audio
// record.
struct AudioInput {
    OvAudioRec *record = nullptr;
    AxAudioDriver *driver = nullptr;
};

bool audioRecordBusy() { return ovIsAudioRecordClaimed() == 1; }

// Opens the input; on failure the process result tells why.
bool openAudioInput(OvWaveRec *wave, int in_thread, AudioInput *input)
{
    // The one audio record plays another document: the recording must not
    // take it over.
    if (audioRecordBusy()) {
        setProcessResult(wave, OV_ERROR_AUDIO_BUSY, 0);
        return false;
    }
    if (ovInitAudio(wave->wave_state) != 1) {
        setProcessResult(wave, OV_ERROR_AUDIO_DEVICE, 0);
        return false;
    }
    if (audioRecordBusy()) {
        setProcessResult(wave, OV_ERROR_AUDIO_BUSY, 0);
        return false;
    }
    input->record = ovBeginAudio(wave, in_thread);
    if (input->record == nullptr) {
        // A play that started after the test above took the record.
        setProcessResult(wave, audioRecordBusy() ? OV_ERROR_AUDIO_BUSY : OV_ERROR_AUDIO_DEVICE, 0);
        return false;
    }
    input->driver = input->record->driver;
    // Each read waits for what it asked for.
    axSetAudioBlockingMode(input->driver, 1);
    if (axOpenAudioDevice(input->driver, "r") != 1) {
        ovEndAudio(input->record);
        input->record = nullptr;
        setProcessResult(wave, OV_ERROR_AUDIO_DEVICE, 0);
        return false;
    }
    return true;
}

void closeAudioInput(AudioInput *input)
{
    if (input->record == nullptr) return;
    axCloseAudioDevice(input->driver);
    ovEndAudio(input->record);
    input->record = nullptr;
}

// The display of the whole new document while it is made: its thinning,
// its data buffer, the amplitude range to be found and a new peak file.
struct Display {
    FILE *peak_file = nullptr;
    int64_t out_values = 0;
    int64_t out_pos = 0;
    int64_t in_pos = 0;
    bool feed = false; // the written values are in the wave's own format
};

Display prepareDisplay(OvWaveRec *wave, AxPlugin *output)
{
    Display display;
    display.peak_file = getPeakFile(wave);
    const int v = wave->num_channel * wave->num_order;
    ovLockMutex(wave);
    ovResetAmplitudeRange(wave);
    int64_t read_length = 0;
    const int64_t thin = ovGetThinReadLength(wave, wave->total_length, 0, &read_length);
    wave->thin_length = thin;
    wave->offset = 0;
    wave->length = read_length;
    wave->range_length = wave->total_length;
    ovAllocData(wave, ov_thin::roundUpPoints(read_length));
    ovInitThinWork(wave);
    if (wave->peak_thin_length > 1) ovInitPeakWork(wave);
    ovUnlockMutex(wave);
    display.out_values = wave->data != nullptr ? read_length * v : 0;
    display.feed = ovBytesOfBits(ovGetWriterBits(output, wave)) == ovGetSampleBytes(wave);
    return display;
}

void feedDisplay(OvWaveRec *wave, Display *display, int64_t points)
{
    if (!display->feed) return;
    const int64_t values = points * wave->num_channel * wave->num_order;
    calculatePeakData(wave, display->out_values > 0 ? wave->data : nullptr, &display->out_pos,
                      display->out_values, &display->in_pos, wave->value_buf, values, display->peak_file, 1);
}

// The peak file is completed and the display data read from it; the
// amplitude range is known.
void finishDisplay(OvWaveRec *wave, Display *display, int64_t made, int in_thread)
{
    const bool complete = made > 0 && display->feed;
    if (display->peak_file != nullptr) ovFinishPeakFile(wave, display->peak_file, complete ? 1 : 0);
    ovLockMutex(wave);
    if (complete) wave->amp_range_valid = 1;
    if (made > 0) {
        // A generation stopped by the user keeps what was made and ends as
        // a finished one.
        wave->core->process_flag = 1;
    }
    const int64_t thin = wave->thin_length;
    ovUnlockMutex(wave);
    if (!complete || ovHasPeakFileReady(wave) != 1) return;
    int64_t read_length = 0;
    ovGetThinReadLength(wave, made, thin, &read_length);
    readThinWaveUsingPeak(wave, 0, thin, read_length, 0, in_thread);
}

// One block of computed values into the value buffer.
void computeBlock(OvWaveRec *wave, const Tone &tone, int64_t position, int64_t points, int *overflow,
                  AxPlugin *output)
{
    for (int64_t p = 0; p < points; p++) {
        double value = 0.0;
        if (tone.edit_type != OV_EDIT_GENERATE_SILENCE) value = toneValue(tone, position + p);
        for (int channel = 0; channel < wave->num_channel; channel++) {
            for (int order = 0; order < wave->num_order; order++)
                ovSetValueBufValue(output, wave, channel, order, p, overflow, value);
        }
    }
}

// The storage bits of the wave's values as the device delivers them.
int storageBits(OvWaveRec *wave)
{
    const int bytes = ovGetSampleBytes(wave);
    return bytes == 8 ? 64 : bytes == 4 ? 32 : 16;
}

// One block read from the input into the value buffer and written; the
// points, or -1.
int64_t recordBlock(OvWaveRec *wave, AudioInput *input, AxPlugin *output, int64_t points)
{
    const int64_t per_point = static_cast<int64_t>(wave->num_channel) * wave->num_order;
    const int got = axReadAudio(input->driver, wave->value_buf, static_cast<int>(points * per_point));
    const int64_t frames = got > 0 ? got / per_point : 0;
    if (frames < 1) return -1;
    if (ovWriteValuesOfBits(output, storageBits(wave), wave->value_buf, frames * per_point) !=
        frames * per_point)
        return -1;
    return frames;
}

} // namespace

int64_t generateWaveform(AxPlugin *output, OvWaveRec *wave, int edit_type, int64_t delay, int64_t duration,
                         int *overflow, int callback_flag, int in_thread, double f0, double phase,
                         double gain)
{
    if (output == nullptr || wave == nullptr || wave->core == nullptr || !ovIsGenerateEdit(edit_type))
        return -1;
    const bool recording = edit_type == OV_EDIT_GENERATE_RECORDING;
    AudioInput input;
    if (recording && !openAudioInput(wave, in_thread, &input)) return 0;

    Display display = prepareDisplay(wave, output);
    ovBeginProcessWork(wave);
    OvProgressRec progress;
    ovInitProgress(&progress, wave, in_thread, edit_type, callback_flag == 1 ? 1 : 0);
    ovReportProgress(&progress, OV_PROCESS_STARTED, 1);
    ovReportProgress(&progress, 0, 1);

    const int64_t total = wave->total_length;
    if (duration <= 0) duration = total;
    const OvWaveStateRec *state = wave->wave_state;
    const int64_t buffer_length = state != nullptr && state->process_buffer_length > 0
                                      ? state->process_buffer_length
                                      : kDefaultBlockPoints;
    const int64_t block = std::max<int64_t>(1, std::min(buffer_length, total));
    const Tone tone = toneOf(wave, edit_type, std::max<int64_t>(0, delay), duration, f0, phase, gain);
    int64_t position = 0;
    bool failed = ovAllocValueBuffer(wave, block) != 1;
    while (!failed && position < total) {
        const int64_t k = std::min(block, total - position);
        int64_t done = k;
        if (recording) {
            done = recordBlock(wave, &input, output, k);
        } else {
            computeBlock(wave, tone, position, k, overflow, output);
            if (ovWriteValueBuf(output, wave, k, 0) != k) done = -1;
        }
        if (done < 1) {
            failed = true;
            break;
        }
        feedDisplay(wave, &display, done);
        position += done;
        if (position >= total) break;
        ovReportProgress(&progress, position, 0);
        if (ovIsProcessStopped(wave)) break;
    }
    if (recording) closeAudioInput(&input);
    // A failed write keeps no points: the file does not hold them.
    const int64_t made = failed ? 0 : position;
    if (failed) setProcessResult(wave, OV_ERROR_WRITE_FILE, errno);
    finishDisplay(wave, &display, made, in_thread);
    return failed ? -1 : made;
}

int ovGenerateWaveformMain(const char *filename, const char *plugin_name, const char *file_type,
                           const char *file_desc, OvWaveRec *wave, int edit_type, int64_t delay,
                           int64_t duration, double f0, double phase, double gain, int *overflow,
                           int orig_flag, int in_thread)
{
    if (isEmpty(filename) || wave == nullptr || wave->core == nullptr) return 0;
    OvWaveStateRec *state = wave->wave_state;
    char *writer = !isEmpty(plugin_name) ? xaxStrClone(plugin_name)
                                         : xaxFindSuitablePluginFile(AX_DEVICE_TYPE_FILE, filename, "w");
    if (writer == nullptr) {
        // A new name chosen by the user comes back through the restart
        // flag and a new step; nothing was written whatever the answer.
        ovFailProcess(wave, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
        if (state != nullptr && state->error_func != nullptr)
            state->error_func(wave, in_thread, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND, edit_type, windowOf(wave));
        return 0;
    }
    char *reader = xaxFindRelatedPluginFile(writer);
    char write_name[OV_SAVE_NAME_SIZE] = "";
    const bool users_file = orig_flag == 1;
    int error_number = 0;
    int result = 0;
    AxPlugin *output = nullptr;
    AxWaveInfo info;
    int64_t made = 0;
    const int64_t bytes = wave->total_length * wave->num_channel * wave->num_order *
                              (wave->samp_bit > 32 ? 8 : std::max(2, (wave->samp_bit + 7) / 8)) +
                          kFreeSpaceMargin;

    if (reader == nullptr) {
        setProcessResult(wave, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND, 0);
        goto done;
    }
    if (users_file) {
        if (!ovCreateSaveTemp(filename, write_name, sizeof write_name, &error_number)) {
            setProcessResult(wave, OV_ERROR_WRITE_FILE, error_number);
            goto done;
        }
    } else {
        axStrCopy(write_name, sizeof write_name, filename);
    }
    if (!ovHasFreeSpace(write_name, bytes)) {
        setProcessResult(wave, OV_ERROR_NO_DISK_SPACE, ENOSPC);
        goto done;
    }
    output = openWaveToWrite(wave, &info, write_name, writer, file_type, file_desc, wave->samp_bit,
                             wave->samp_rate, wave->total_length, edit_type, orig_flag, 1, in_thread);
    if (output == nullptr) {
        setProcessResult(wave, OV_ERROR_WRITE_FILE, errno);
        goto done;
    }
    made =
        generateWaveform(output, wave, edit_type, delay, duration, overflow, 1, in_thread, f0, phase, gain);
    // No temporary-name allocation or file access of another thread may
    // overlap the closing.
    axLockMutex(wave->core->file_mutex);
    axUnlockMutex(wave->core->file_mutex);
    if (made > 0) {
        updateWaveInfo(output, wave, &info, filename, reader, orig_flag);
        const int closed = axCloseFilePlugin(output);
        output = nullptr;
        if (closed != 1) {
            setProcessResult(wave, OV_ERROR_WRITE_FILE, errno);
            goto done;
        }
        if (users_file) {
            error_number = ovCommitSaveTemp(write_name, filename);
            write_name[0] = '\0';
            if (error_number != 0) {
                setProcessResult(wave, OV_ERROR_WRITE_FILE, error_number);
                goto done;
            }
        }
        result = 1;
    }

done:
    if (output != nullptr) axFreePlugin(output);
    if (result != 1 && write_name[0] != '\0') {
        if (users_file)
            ovDiscardSaveTemp(write_name);
        else
            axRemoveFile(write_name);
    }
    axFree(writer);
    axFree(reader);
    if (result != 1) return 0;
    AxPlugin *plugin = ovOpenWave(wave, "r");
    ovLockMutex(wave);
    // The window draws the document while the worker runs: the length of
    // what was made waits for it.
    if (in_thread == 1) ovHoldSavedFormat(wave);
    if (plugin != nullptr) ovUpdateTotalLength(plugin, wave);
    if (!users_file) wave->modified = 1;
    ovUnlockMutex(wave);
    if (plugin != nullptr) axCloseFilePlugin(plugin);
    return 1;
}

OvWaveRec *xovNewGenerateWave(OvWaveStateRec *state, int bits, int channels, double rate, int detail_flag,
                              double length_s, double delay_s, double duration_s, int64_t *delay,
                              int64_t *duration)
{
    OvWaveRec *wave =
        ovInitWave(state, nullptr, nullptr, nullptr, nullptr, bits, channels, 1, rate, 0, detail_flag);
    if (wave == nullptr) return nullptr;
    const auto points = [rate](double seconds) {
        return static_cast<int64_t>(std::floor(rate * seconds + 0.5));
    };
    const int64_t d = points(duration_s);
    const int64_t l = std::max<int64_t>(0, points(delay_s));
    wave->total_length = std::max(points(length_s), l + d);
    if (delay != nullptr) *delay = l;
    if (duration != nullptr) *duration = d;
    return wave;
}
