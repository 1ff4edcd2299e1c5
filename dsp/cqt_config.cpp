// Configuration of the constant-Q transform: defaults, the settled lengths
// of a record, its accessors and the small length and frequency formulas.

#include <cmath>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "base/numeric.h"
#include "dsp/cqt.h"
#include "dsp/cqt_internal.h"
#include "dsp/fft.h"
#include "dsp/fft_plugin.h"
#include "vector/note.h"

using namespace axcqt;

namespace {

// Turns a caller's configuration into a ready constant-Q record. axInitCQTConfig fills in
// defaults, the caller adjusts them, and axInitCQT settles frequencies and lengths, writes them
// back into the configuration and builds the FFT, the windows, the positions and the threads in
// that order, since later steps read earlier results. A positive whole_input_length selects
// whole-input mode; otherwise the record works in blocks and gets a slicing window. The accessors
// read the finished record, while the axCalc formulas need none. axFreeCQT releases a record,
// finished or half built.
constexpr double kDefaultMinFreq = 27.5;
constexpr int kDefaultBinsPerOctave = 48;
constexpr int kNoteBaseOctave = 3;

// Exponent of the smallest power of two not below n: 7938 gives 13, and so does 8192 itself.
int orderOf(double n) { return static_cast<int>(std::ceil(std::log2(n))); }

// Doubling stops at 2^30, since one more shift would leave the positive range of an int. Values of
// 1 or less give 1.
int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

// The nearest equal-tempered note (A4 = 440 Hz); false when there is none.
bool snapToNote(double freq, double *snapped)
{
    char name[4];
    int octave;
    double cents;
    // The deviation in cents found here is dropped and 0.0 goes into the second call, so the
    // result is the note itself and not the frequency that came in.
    if (!axFreqToNoteName(kNoteBaseOctave, name, &octave, &cents, freq)) return false;
    return axNoteNameToFreq(name, octave, kNoteBaseOctave, snapped, 0.0) != 0;
}

// Whole-input mode: fftl from the input length, the stride and flag 0x8000;
// false when the input padded to whole strides exceeds the largest FFT.
bool wholeInputLengths(AxCQTConfig *config, int *fftl)
{
    int L = config->whole_input_length;
    // An fft_length that already covers the input is kept, and the stride then has no influence on
    // the length.
    if (config->fft_length >= L) {
        *fftl = config->fft_length;
    } else {
        *fftl = L;
        if (config->reference_stride >= 2) {
            double s = config->reference_stride;
            // The inner ceil counts the strides and the outer one makes a fractional total whole.
            // L = 1000 with a stride of 300 gives 4 strides and 1200 samples.
            double padded = std::ceil(std::ceil(L / s) * s);
            // Written as a negation so that NaN fails too: an infinite stride yields 0 times
            // infinity here.
            if (!(padded <= (1 << 30))) return false;
            *fftl = static_cast<int>(padded);
        }
        config->fft_length = 0;
    }
    // Runs after the stride padding, so 1200 becomes 2048 and need no longer be a multiple of the
    // stride.
    if (config->flags & AX_CQT_WHOLE_INPUT_POWER_OF_2) {
        *fftl = nextPowerOfTwo(*fftl);
        config->fft_length = *fftl;
    }
    // Clears the block fields so that the configuration written back describes one mode.
    config->block_length = 0;
    config->block_length_ms = 0;
    return true;
}

// Block mode: block length and fftl; false without any length.
bool blockLengths(AxCQTConfig *config, int *block_length, int *fftl)
{
    if (!(config->block_length_ms > 0) && config->block_length <= 0) return false;
    int order = 0, candidate = 0;
    if (config->block_length_ms > 0) {
        int n = static_cast<int>(roundHalfUp(config->block_length_ms * config->samp_freq / 1000.0));
        if (config->fft_length < n) {
            order = orderOf(n);
            config->fft_length = 0;
        } else {
            candidate = n;
        }
    }
    // When both lengths are given and need rounding, the larger order wins. When both fit,
    // block_length replaces the candidate derived from milliseconds.
    if (config->block_length > 0) {
        if (config->fft_length < config->block_length) {
            order = std::max(order, orderOf(config->block_length));
            config->fft_length = 0;
        } else {
            candidate = config->block_length;
        }
    }
    // A positive order takes precedence over a candidate that fitted. fft_order_min applies in
    // this branch and not to an explicit fft_length.
    if (order > 0) {
        order = std::max(order, config->fft_order_min);
        // Keeps the shift below within the range of an int.
        if (order > 30) return false;
        *block_length = *fftl = 1 << order;
    } else if (candidate > 0 && config->fft_length > candidate) {
        *block_length = candidate;
        *fftl = config->fft_length;
    } else {
        *block_length = *fftl = std::max(candidate, config->fft_length);
        config->fft_length = 0;
    }
    // Catches durations that round to almost nothing: one sample has order 0, which leaves no
    // length when fft_length is 0 as well.
    return *fftl > 0;
}

// Relies on the record having been zeroed, so that axFreeCQT sees null for the parts not built
// yet. Returning null lets callers fail in one statement.
AxCQTRec *failSetup(AxCQTRec *record)
{
    axFreeCQT(record);
    return nullptr;
}

} // namespace

// The defaults select block mode, as whole_input_length is 0 and block_length_ms is positive. A
// max_freq of 0 stands for the Nyquist frequency, which axInitCQT fills in. A version outside 0 to
// 3 returns 0 and leaves the configuration untouched.
int axInitCQTConfig(AxCQTConfig *config, int version)
{
    if (config == nullptr || version < 0 || version > 3) return 0;
    *config = AxCQTConfig{
        .version = version,
        .samp_freq = 44100.0,
        .min_freq = kDefaultMinFreq,
        .max_freq = 0,
        .bins_per_octave = kDefaultBinsPerOctave,
        .gamma = 0,
        .flags = AX_CQT_DEFAULT_FLAGS,
        .reference_stride = 0,
        .whole_input_length = 0,
        .block_length = 0,
        .block_length_ms = 180.0,
        .block_transition_factor = 8.0,
        .fft_length = 0,
        .fft_order_min = 0,
        .min_window_length = 32,
        .fft_plugin_name = {},
        .num_thread = 0,
        .window_func = nullptr,
        .callback = nullptr,
        .user_data = nullptr,
    };
    return 1;
}

// Changes the caller's configuration: frequencies, lengths and stride come back settled, so using
// it for a second set-up may give another layout. Returns null on failure, after releasing what
// was built. The caller frees the record with axFreeCQT.
AxCQTRec *axInitCQT(AxCQTConfig *config)
{
    // The negated comparisons also reject NaN. A transition factor below 2 would need slopes
    // longer than half a block.
    if (config == nullptr || !(config->samp_freq > 0) || config->bins_per_octave < 1 ||
        !(config->block_transition_factor >= 2)) {
        axWarning("Wrong config parameters.\n");
        return nullptr;
    }
    double nyquist = config->samp_freq / 2;
    // Zero, negative, NaN and too high values all become the Nyquist frequency.
    if (!(config->max_freq > 0) || !(config->max_freq < nyquist)) config->max_freq = nyquist;
    double min_freq = config->min_freq > 0 ? config->min_freq : kDefaultMinFreq;
    if (config->flags & AX_CQT_SNAP_TO_NOTE) snapToNote(min_freq, &min_freq);
    // A lowest frequency at or above the Nyquist frequency leaves no channel.
    if (!(min_freq < nyquist)) {
        axWarning("The lowest frequency %g Hz must be below half the sampling rate (%g Hz).\n", min_freq,
                  nyquist);
        return nullptr;
    }
    config->min_freq = min_freq;

    int fftl = 0, block_length = 0;
    if (config->whole_input_length > 0) {
        if (!wholeInputLengths(config, &fftl)) {
            axWarning("Can't initialize FFT engine\n");
            return nullptr;
        }
    } else if (!blockLengths(config, &block_length, &fftl)) {
        axWarning(
            "config->block_length_ms, config->total_input_length, or config->fft_length must >be more than "
            "0.\n");
        return nullptr;
    }
    int L = config->whole_input_length;
    axDebug(50, "axInitCQT", "whole_input_length = %d, block_length = %d, fftl = %d, fftl_factor = %f\n", L,
            block_length, fftl,
            L > 0 ? static_cast<double>(fftl) / L : static_cast<double>(fftl) / block_length);

    auto *record = static_cast<AxCQTRec *>(xaxMalloc(sizeof(AxCQTRec)));
    if (record == nullptr) return nullptr;
    // Must come before the first failSetup, which frees whatever pointers the record holds.
    memset(record, 0, sizeof(*record));
    if (config->fft_plugin_name[0] != '\0') {
        record->fft_plugin = axLoadFFTPlugin(config->fft_plugin_name);
        // A plugin that fails to load is not an error: the record goes on with the built-in FFT.
        if (record->fft_plugin == nullptr) axWarning("Can't open FFT plugin: %s\n", config->fft_plugin_name);
    }
    record->fft_record = record->fft_plugin != nullptr ? axInitFFTByPlugin(record->fft_plugin, -fftl, 33)
                                                       : axInitFFT(-fftl, 33);
    if (record->fft_record == nullptr) {
        axWarning("Can't initialize FFT engine\n");
        return failSetup(record);
    }
    record->samp_freq = config->samp_freq;
    record->min_freq = min_freq;
    record->bins_per_octave = config->bins_per_octave;
    record->whole_input_length = L;
    record->callback = config->callback;
    record->user_data = config->user_data;
    record->block_length = block_length;
    // The length is read back from the FFT record, and the factor and window below use this value
    // rather than the requested one.
    record->fftl = axGetFFTSpecifiedLength(record->fft_record);
    // Ratio of padded to real length. A block of 7938 samples in an FFT of 16384 gives about 2.06,
    // and the read-outs divide by it to leave out the padding.
    record->fftl_factor =
        L > 0 ? static_cast<double>(record->fftl) / L : static_cast<double>(record->fftl) / block_length;
    record->global_map = (config->flags & AX_CQT_GLOBAL_MAPPING) ? 1 : 0;

    // A false result from progress ends the set-up, as at the later stages.
    if (!progress(record, AX_CQT_REASON_SETUP_PROGRESS, 1)) return failSetup(record);
    double stride = config->reference_stride;
    double percent = 0;
    if (!xcqtprepare(record->fft_record, config->bins_per_octave, L > 0 ? L : block_length,
                     config->min_window_length, config->window_func, config->flags, &record->g,
                     &record->shift, min_freq, config->max_freq, config->gamma, config->reference_stride,
                     config->samp_freq, &record->M, &record->maxM, &stride, record->callback, record,
                     record->user_data, &percent)) {
        // The stride is written back on failure as well as on success.
        config->reference_stride = stride;
        return failSetup(record);
    }
    config->reference_stride = stride;
    if (!progress(record, AX_CQT_REASON_SETUP_PROGRESS, 98)) return failSetup(record);
    if (!cqtcalcposit(record->shift, &record->posit, &record->Ls)) return failSetup(record);
    // Whole inputs are not cut into overlapping blocks, so block_window stays null for them.
    if (L <= 0) {
        record->block_window =
            xdvsnsgtf_real_get_window_for_block(record->fftl, block_length, config->block_transition_factor);
        if (record->block_window == nullptr) return failSetup(record);
        if (!progress(record, AX_CQT_REASON_SETUP_PROGRESS, 99)) return failSetup(record);
        report(record, AX_CQT_REASON_SLICING_WINDOW, record->block_window);
    }
    // Needs g and posit, so it must follow xcqtprepare and cqtcalcposit.
    record->total_nbins = cqtcountbins(record->g, record->posit, record->fftl);
    record->num_thread = config->num_thread > 0 ? config->num_thread : 0;
    if (!axCQTThreadInitialize(record)) return failSetup(record);
    if (!progress(record, AX_CQT_REASON_SETUP_PROGRESS, 100)) return failSetup(record);
    report(record, AX_CQT_REASON_NUM_BINS, &record->total_nbins);
    // nsgtf_real_mainloop takes a value above 0 as its starting point, so the 100 percent of the
    // set-up must not remain.
    record->progress_percent = 0;
    return record;
}

// Also used on half-built records. The thread state goes before the tables the channels read, and
// the FFT record goes before the plugin that may have created it is unloaded.
int axFreeCQT(AxCQTRec *record)
{
    if (record == nullptr) return 0;
    axCQTThreadFree(record);
    xdvsfree(record->dual_windows);
    xdvfree(record->block_window);
    xlvfree(record->posit);
    xdvfree(record->M);
    xlvfree(record->shift);
    xdvsfree(record->g);
    axFreeFFT(record->fft_record);
    if (record->fft_plugin != nullptr) axUnloadFFTPlugin(record->fft_plugin);
    axFree(record);
    return 1;
}

int axGetCQTNumBins(AxCQTRec *record) { return record != nullptr ? record->total_nbins : -1; }
// Samples one block step takes: half a block, as neighbouring blocks overlap by half. Gives 0 for
// a whole-input record.
int axGetCQTBlockPushLength(AxCQTRec *record) { return record != nullptr ? record->block_length / 2 : -1; }
int axGetCQTBlockResultLength(AxCQTRec *record) { return record != nullptr ? record->maxM / 2 : -1; }
int axGetCQTBlockLength(AxCQTRec *record) { return record != nullptr ? record->block_length : -1; }
int axGetCQTFFTLength(AxCQTRec *record) { return record != nullptr ? record->fftl : -1; }
int axGetCQTWholeInputLength(AxCQTRec *record) { return record != nullptr ? record->whole_input_length : -1; }

// A block step completes half of its coefficients, as the other half waits for the next block; a
// whole input yields the full length.
int axGetCQTResultLength(AxCQTRec *record)
{
    if (record == nullptr) return -1;
    return record->whole_input_length > 0 ? record->maxM : record->maxM / 2;
}

// With raw set, gives the stored coefficient count; otherwise removes the share that covers zero
// padding. A channel of 200 with a factor of 2 gives 100.
int axGetCQTWindowLength(AxCQTRec *record, int k, int raw)
{
    if (record == nullptr || record->M == nullptr || k < 0 || k >= record->M->length) return -1;
    if (!raw && record->fftl_factor != 1.0)
        return static_cast<int>(roundHalfUp(record->M->data[k] / record->fftl_factor));
    return roundedM(record->M, k);
}

int axGetCQTWindowHalfLength(AxCQTRec *record, int k)
{
    if (record == nullptr || record->M == nullptr || k < 0 || k >= record->M->length) return -1;
    return roundedM(record->M, k) / 2;
}

// Blocks needed for length samples: with a block of 8192 and 44100 samples, (44100 + 2048) / 4096
// is 11.27, hence 12. Whole-input records have no block length and give -1.
int axGetCQTNumBlocks(AxCQTRec *record, int length)
{
    if (record == nullptr || record->block_length < 2) return -1;
    // A double, so that the division below keeps its fraction for ceil.
    double h = record->block_length / 2;
    return static_cast<int>(std::ceil((length + record->block_length / 4) / h));
}

// Bin 0 is the zero frequency, so the geometric series starts at bin 1 with min_freq. From 27.5 Hz
// with 48 bins per octave, bin 49 is 55 Hz.
double axGetCQTBinFreq(AxCQTRec *record, int k)
{
    if (record == nullptr) return -1.0;
    if (k == 0) return 0;
    return record->min_freq * std::pow(2.0, (k - 1) / static_cast<double>(record->bins_per_octave));
}

DVector *xaxGetCQTFreqAxis(AxCQTRec *record)
{
    if (record == nullptr || record->total_nbins < 1) return nullptr;
    int n = record->total_nbins;
    DVector *axis = xdvalloc(n);
    if (axis == nullptr) return nullptr;
    for (int j = 0; j < n; j++)
        axis->data[j] =
            j == 0 ? 0
                   : record->min_freq * std::pow(2.0, (j - 1) / static_cast<double>(record->bins_per_octave));
    // The last bin does not follow the series: it stands at the Nyquist frequency. axGetCQTBinFreq
    // makes no such exception.
    if (n > 1) axis->data[n - 1] = record->samp_freq / 2;
    return axis;
}

// Relative bandwidth of a channel divided by a constant; 48 bins per octave give about 6.61. Zero
// or negative counts use the default.
double axCalcCQTGamma(int bins_per_octave)
{
    double B = bins_per_octave > 0 ? bins_per_octave : kDefaultBinsPerOctave;
    return (std::pow(2.0, 1 / B) - std::pow(2.0, -1 / B)) / 0.00437;
}

// Finds the length whose FFT bins are no wider than the gap between the two lowest channels. At
// 44100 Hz, 27.5 Hz and 48 bins per octave this is 110251, or 131072 as a power of two. A min_freq
// of 0 makes the quotient infinite and returns -1.
int axCalcCQTMinFFTLength(int bins_per_octave, int power_of_two, double min_freq, double samp_freq)
{
    if (!(samp_freq > 0)) return -1;
    double B = bins_per_octave > 0 ? bins_per_octave : kDefaultBinsPerOctave;
    if (min_freq < 0) min_freq = kDefaultMinFreq;
    double n = std::ceil(samp_freq / ((std::pow(2.0, 1 / B) - 1) * min_freq));
    if (!(n < (1 << 30))) return -1;
    int length = static_cast<int>(n);
    return power_of_two ? nextPowerOfTwo(length) : length;
}

// Uses the bandwidth of the lowest channel, widened by gamma, instead of the gap to its neighbour.
// The values 44100 Hz, 27.5 Hz and 48 bins with gamma 0 and margin 1 give 55524, or 65536 as a
// power of two.
int axCalcCQTMinBlockLength(int bins_per_octave, int power_of_two, int snap_to_note, double min_freq,
                            double gamma, double margin_factor, double samp_freq)
{
    if (!(samp_freq > 0)) return -1;
    if (min_freq < 0) min_freq = kDefaultMinFreq;
    if (snap_to_note && !snapToNote(min_freq, &min_freq)) min_freq = kDefaultMinFreq;
    double B = bins_per_octave > 0 ? bins_per_octave : kDefaultBinsPerOctave;
    if (!(margin_factor > 0)) margin_factor = 1;
    double n = std::ceil(samp_freq / ((std::pow(2.0, 1 / B) - std::pow(2.0, -1 / B)) * min_freq + gamma) *
                         margin_factor);
    // Rejects negative results, as from a strongly negative gamma, along with NaN and lengths an
    // int power of two cannot cover.
    if (!(n > 0) || !(n < (1 << 30))) return -1;
    int length = static_cast<int>(n);
    return power_of_two ? nextPowerOfTwo(length) : length;
}

// The first letter decides, in either case; unknown names mean no normalization.
int axGetCQTNormalizationFlag(const char *name)
{
    if (name == nullptr || name[0] == '\0') return AX_CQT_NORMALIZE_NONE;
    if (name[0] == 's' || name[0] == 'S') return AX_CQT_NORMALIZE_SINE;
    if (name[0] == 'i' || name[0] == 'I') return AX_CQT_NORMALIZE_IMPULSE;
    return AX_CQT_NORMALIZE_NONE;
}

int axGetCQTRasterizeFlag(const char *name)
{
    if (name == nullptr || name[0] == '\0') return AX_CQT_RASTERIZE_NONE;
    // Full names come before the single-letter tests, or "powerof2" would be taken for piecewise.
    // For the same reason "f2" and "fullpowerof2" precede the plain "f".
    if (axStrCaseCmp(name, "2") == 0 || axStrCaseCmp(name, "powerof2") == 0 ||
        axStrCaseCmp(name, "power_of_2") == 0)
        return AX_CQT_RASTERIZE_POWER_OF_2;
    if (name[0] == 'p' || name[0] == 'P') return AX_CQT_RASTERIZE_PIECEWISE;
    if (axStrNCaseCmp(name, "f2", 2) == 0 || axStrCaseCmp(name, "fullpowerof2") == 0 ||
        axStrCaseCmp(name, "full_power_of_2") == 0)
        return AX_CQT_RASTERIZE_FULL | AX_CQT_RASTERIZE_POWER_OF_2;
    if (name[0] == 'f' || name[0] == 'F') return AX_CQT_RASTERIZE_FULL;
    return AX_CQT_RASTERIZE_NONE;
}
