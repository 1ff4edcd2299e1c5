// The analysis record, the one-frame analysis, window vectors, the decibel
// scaling and the rule for an analysis's FFT length. The region analysis
// and the block spectrum that build documents from them are in
// analysis_wave.cpp.

#include "app/wave/analysis.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "app/wave/amplitude_range.h"
#include "app/wave/data_type.h"
#include "app/wave/engine_state.h"
#include "app/wave/fast_decibel.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_rec.h"
#include "base/debug.h"
#include "base/memory.h"
#include "base/numeric.h"
#include "dsp/cepstrum.h"
#include "dsp/cqt.h"
#include "dsp/fft.h"
#include "dsp/interpolate.h"
#include "dsp/spectrum.h"
#include "dsp/window.h"
#include "vector/vector.h"

namespace {

// FFT records of an analysis use the record's default engine.
constexpr int kFFTPrecision = 33;
constexpr double kGaussWindowAlpha = 2.5;
// CQT configuration flags: full rasterising to powers of two, sine
// normalisation, global mapping, and optionally the lowest frequency
// snapped to a musical note.
constexpr int kCQTFlags =
    AX_CQT_RASTERIZE_FULL | AX_CQT_RASTERIZE_POWER_OF_2 | AX_CQT_NORMALIZE_SINE | AX_CQT_GLOBAL_MAPPING;

const int kFrameTypes[] = {
    OV_ANALYSIS_SPECTRUM,        OV_ANALYSIS_SMOOTHED_SPECTRUM, OV_ANALYSIS_PHASE,
    OV_ANALYSIS_UNWRAPPED_PHASE, OV_ANALYSIS_GROUP_DELAY,       OV_ANALYSIS_SMOOTHED_GROUP_DELAY,
    OV_ANALYSIS_TD_GROUP_DELAY,  OV_ANALYSIS_CEPSTRUM,          OV_ANALYSIS_CQT,
    OV_ANALYSIS_CQT_ERB,         OV_ANALYSIS_CEPSTRUM_F0,
};

bool isGroupDelayType(int type)
{
    return type == OV_ANALYSIS_GROUP_DELAY || type == OV_ANALYSIS_TD_GROUP_DELAY ||
           type == OV_ANALYSIS_SMOOTHED_GROUP_DELAY;
}

// Bins 0 .. n/2 of a packed real spectrum of an even n (DC and Nyquist in
// the first two places) replaced by their real parts, mirrored to n values.
// The transforms taken here are of real even sequences, whose spectra are
// real: the real part keeps the sign that a magnitude would lose.
void packedToRealParts(double *data, int n)
{
    double nyquist = data[1];
    for (int k = 1; k < n / 2; k++) data[k] = data[2 * k];
    data[n / 2] = nyquist;
    for (int k = 1; k < n / 2; k++) data[n - k] = data[k];
}

// The real forward transform of a real even sequence, as real values.
bool evenTransform(AxFFTRec *fft, DVector *x)
{
    if (!dvrfft(fft, x)) return false;
    packedToRealParts(x->data, fft->fftl);
    return true;
}

// Group-delay codes: the group delay of the frame in samples, less the
// frame's half length o, then smoothed, in milliseconds or in the time
// domain.
bool groupDelayFrame(AxFFTRec *fft, int type, DVector *frame, int lifter, int o, double samp_rate,
                     DVector *result)
{
    DVector *gd = xdvfftgrpdly(fft, frame);
    if (gd == nullptr) return false;
    const int n = fft->fftl;
    bool ok = true;
    const bool smooth = type == OV_ANALYSIS_SMOOTHED_GROUP_DELAY && lifter >= 1;
    if (smooth) {
        // Lifter the group delay's zero-phase inverse and come back; the
        // way back keeps the sign of the smoothed delay.
        ok = dvifftzerophase(fft, gd) && dvlifter(gd, n, lifter) && evenTransform(fft, gd);
    }
    if (ok) {
        for (int i = 0; i < n; i++) gd->data[i] -= o;
        if (type == OV_ANALYSIS_TD_GROUP_DELAY)
            ok = dvifftzerophase(fft, gd) != 0;
        else
            for (int i = 0; i < n; i++) gd->data[i] *= 1000.0 / samp_rate;
    }
    if (ok) {
        int count = gd->length < result->length ? gd->length : result->length;
        memcpy(result->data, gd->data, sizeof(double) * static_cast<size_t>(count));
    }
    xdvfree(gd);
    return ok;
}

// Every other FFT code: the whole frame transformed in result.
bool spectrumFrame(AxFFTRec *fft, int type, DVector *frame, int lifter, DVector *result)
{
    const int n = fft->fftl;
    memcpy(result->data, frame->data, sizeof(double) * static_cast<size_t>(n));
    switch (type) {
    case OV_ANALYSIS_SPECTRUM: return dvfftabs(fft, result) != 0;
    case OV_ANALYSIS_PHASE: return dvfftangle(fft, result) != 0;
    case OV_ANALYSIS_UNWRAPPED_PHASE:
        if (!dvfftangle(fft, result)) return false;
        dvunwrap(result, 0.0);
        return true;
    case OV_ANALYSIS_CEPSTRUM:
    case OV_ANALYSIS_CEPSTRUM_F0: return dvfftceps(fft, result) != 0;
    case OV_ANALYSIS_SMOOTHED_SPECTRUM:
        if (lifter < 1) return dvfftabs(fft, result) != 0;
        // exp of the liftered log amplitude: a smoothed envelope that stays
        // below 1 where the spectrum does.
        if (!dvfftceps(fft, result) || !dvlifter(result, n, lifter) || !evenTransform(fft, result))
            return false;
        for (int i = 0; i < n; i++) result->data[i] = std::exp(result->data[i]);
        return true;
    default: return false;
    }
}

int fftLengthOf(OvAnalysisRec *record)
{
    return record != nullptr && record->fft_record != nullptr ? record->fft_record->fftl : 0;
}

OvAnalysisRec *newFFTRecord(int *length_in_out, int *ana_length_out, int64_t *buffer_length_out)
{
    int order = axCeilLog2(*length_in_out);
    AxFFTRec *fft = axNewFFT(order, kFFTPrecision);
    if (fft == nullptr) return nullptr;
    int fftl = 1 << order;
    *length_in_out = fftl;
    *buffer_length_out = fftl;
    *ana_length_out = fftl / 2 + 1;
    OvAnalysisRec *record = static_cast<OvAnalysisRec *>(xaxMalloc(static_cast<int>(sizeof(OvAnalysisRec))));
    *record = OvAnalysisRec{.fft_record = fft, .cqt_record = nullptr};
    return record;
}

OvAnalysisRec *newCQTRecord(OvWaveStateRec *state, int type, int64_t data_length, int64_t half_block,
                            int bins_per_octave, double *stride_in_out, int *ana_length_out,
                            int64_t *buffer_length_out, double samp_rate)
{
    // The CQT works on int lengths.
    if (half_block > INT_MAX / 2 || (half_block <= 0 && (data_length < 1 || data_length > INT_MAX)))
        return nullptr;
    AxCQTConfig config;
    axInitCQTConfig(&config, 3);
    config.samp_freq = samp_rate;
    config.min_freq = state->cqt_min_freq;
    config.bins_per_octave = state->cqt_bins_per_octave;
    if (half_block > 0) {
        config.whole_input_length = 0;
        config.block_length = static_cast<int>(2 * half_block);
        config.block_transition_factor = state->cqt_block_transition_factor;
    } else {
        config.whole_input_length = static_cast<int>(data_length);
        config.block_length = 0;
    }
    if (stride_in_out != nullptr) config.reference_stride = *stride_in_out;
    if (type == OV_ANALYSIS_CQT_ERB) config.gamma = axCalcCQTGamma(bins_per_octave);
    config.flags = kCQTFlags | (state->cqt_min_freq_based_on_musical_note ? AX_CQT_SNAP_TO_NOTE : 0);
    AxCQTRec *cqt = axInitCQT(&config);
    if (cqt == nullptr) return nullptr;
    *buffer_length_out = half_block > 0 ? axGetCQTBlockPushLength(cqt) : config.whole_input_length;
    *ana_length_out = axGetCQTNumBins(cqt);
    if (stride_in_out != nullptr) *stride_in_out = config.reference_stride;
    axDebug(10, "ovInitAnalysisRec", "CQT: buffer_length = %lld, ana_length = %d, stride = %f\n",
            static_cast<long long>(*buffer_length_out), *ana_length_out, config.reference_stride);
    OvAnalysisRec *record = static_cast<OvAnalysisRec *>(xaxMalloc(static_cast<int>(sizeof(OvAnalysisRec))));
    *record = OvAnalysisRec{.fft_record = nullptr, .cqt_record = cqt};
    return record;
}

// 20 log10 of each value floored, less offset: the exact form.
void exactDecibels(double *values, int64_t count, double floor, double offset)
{
    for (int64_t i = 0; i < count; i++) {
        double v = values[i] > floor ? values[i] : floor;
        values[i] = 20.0 * std::log10(std::fabs(v)) - offset;
    }
}

// The fast form needs a positive floor to stand for zero and NaN.
void spectrogramDecibels(double *values, int64_t count, double floor, double offset)
{
    if (floor > 0.0)
        ovFastAmplitudeDecibels(values, count, floor, offset);
    else
        exactDecibels(values, count, floor, offset);
}

using DecibelFunc = void (*)(double *values, int64_t count, double floor, double offset);

int scaleAmplitude(OvWaveStateRec *state, int analysis_type, DVector *vector, int force_db, double floor,
                   double norm, DecibelFunc decibels)
{
    if ((analysis_type & OV_ANALYSIS_AMPLITUDE_BITS) != OV_ANALYSIS_AMPLITUDE_BITS || vector == nullptr ||
        vector->data == nullptr)
        return 0;
    const int linear = state != nullptr && state->linear_spectrum;
    const int normalize = state != nullptr && state->normalize_spectrum;
    if (force_db || !linear) {
        double offset = 0.0;
        if (normalize && norm != 1.0) offset = 20.0 * std::log10(norm <= 0 ? 1e-10 : norm);
        decibels(vector->data, vector->length, floor, offset);
        return 1;
    }
    if (!normalize || !(norm > 0)) return 0;
    for (int i = 0; i < vector->length; i++) vector->data[i] /= norm;
    return 1;
}

int analyseFrame(OvAnalysisRec *record, OvWaveStateRec *state, int analysis_type, DVector *window,
                 DVector *frame, int64_t data_length, int lifter_samples, int force_db, double samp_rate,
                 double floor, double norm, DVector *result, DecibelFunc decibels)
{
    if (record == nullptr || frame == nullptr || frame->data == nullptr || result == nullptr ||
        result->data == nullptr || !ovIsFrameAnalysisType(analysis_type))
        return -1;
    const int64_t window_length = window != nullptr ? window->length : 0;
    const int64_t half = (data_length <= 0 || data_length > window_length ? window_length : data_length) / 2;
    const int o = static_cast<int>(half);
    // The values a caller reads: bins 0 .. fftl/2, or every CQT channel.
    DVector used = *result;
    if (ovIsCQTAnalysisType(analysis_type)) {
        if (record->cqt_record == nullptr || result->length < axGetCQTNumBins(record->cqt_record) ||
            !axExecCQTWholeInput(record->cqt_record, frame, o, result, nullptr))
            return -1;
    } else {
        const int n = fftLengthOf(record);
        if (n < 2 || frame->length < n || result->length < n || !(samp_rate > 0)) return -1;
        bool ok = isGroupDelayType(analysis_type)
                      ? groupDelayFrame(record->fft_record, analysis_type, frame, lifter_samples, o,
                                        samp_rate, result)
                      : spectrumFrame(record->fft_record, analysis_type, frame, lifter_samples, result);
        if (!ok) return -1;
        // The mirrored half is never read: its logarithms would double the
        // cost of a spectrogram frame.
        used.length = n / 2 + 1;
    }
    scaleAmplitude(state, analysis_type, &used, force_db, floor, norm, decibels);
    return frame->length / 2 + 1;
}

} // namespace

int ovIsCQTAnalysisType(int analysis_type) { return (analysis_type & OV_ANALYSIS_CQT_BIT) != 0 ? 1 : 0; }

int ovIsFrameAnalysisType(int analysis_type)
{
    for (int type : kFrameTypes)
        if (type == analysis_type) return 1;
    return 0;
}

int ovGetAnalysisFreqAxis(int analysis_type, int num_order)
{
    return num_order > 1 && (analysis_type & OV_ANALYSIS_FREQ_BIT) != 0 ? 1 : 0;
}

int ovSetAnalysisResultType(OvWaveRec *wave, int analysis_type)
{
    if (wave == nullptr) return 0;
    wave->freq_axis = ovGetAnalysisFreqAxis(analysis_type, wave->num_order);
    return ovSetDataType(wave, analysis_type);
}

int ovGetLifterSamples(double samp_rate, double lifter_ms)
{
    double samples = std::floor(samp_rate * lifter_ms / 1000.0 + 0.5);
    if (!(samples > 0)) return 0;
    return samples < INT_MAX ? static_cast<int>(samples) : INT_MAX;
}

double ovGetAnalysisNorm(OvWaveRec *wave)
{
    if (wave == nullptr) return 1.0;
    if (wave->wave_state != nullptr && wave->wave_state->normalize_spectrum_max)
        return ovGetAbsMaxAmplitude(wave);
    return ovGetFullScaleValue(wave->samp_bit);
}

DVector *xovGetWindowFunction(int window_type, int n, double *mean_power_out)
{
    if (n < 1) return nullptr;
    DVector *w = xdvalloc(n);
    if (w == nullptr) return nullptr;
    switch (window_type) {
    case OV_WINDOW_HAMMING: hamming(w->data, n); break;
    case OV_WINDOW_HANNING: hanning(w->data, n); break;
    case OV_WINDOW_BLACKMAN: blackman(w->data, n); break;
    case OV_WINDOW_GAUSS: gausswin(w->data, n, kGaussWindowAlpha); break;
    default:
        for (int i = 0; i < n; i++) w->data[i] = 1.0;
        break;
    }
    if (mean_power_out != nullptr) {
        double sum = 0.0;
        for (int i = 0; i < n; i++) sum += w->data[i] * w->data[i];
        *mean_power_out = sum / n;
    }
    return w;
}

OvAnalysisRec *ovInitAnalysisRec(OvWaveStateRec *state, int analysis_type, int64_t data_length,
                                 int64_t half_block, int *length_in_out, double *stride_in_out,
                                 int *ana_length_out, int64_t *buffer_length_out, double samp_rate)
{
    axDebug(10, "ovInitAnalysisRec", "analysis_type = %d, samp_rate = %f, data_length = %lld\n",
            analysis_type, samp_rate, static_cast<long long>(data_length));
    if (state == nullptr || length_in_out == nullptr || ana_length_out == nullptr ||
        buffer_length_out == nullptr)
        return nullptr;
    if (!ovIsCQTAnalysisType(analysis_type))
        return newFFTRecord(length_in_out, ana_length_out, buffer_length_out);
    return newCQTRecord(state, analysis_type, data_length, half_block, *length_in_out, stride_in_out,
                        ana_length_out, buffer_length_out, samp_rate);
}

void ovFreeAnalysisRec(int, OvAnalysisRec *record)
{
    // The record knows which transform it holds: a caller's mismatched code
    // neither leaks nor frees the wrong kind.
    if (record == nullptr) return;
    if (record->cqt_record != nullptr) axFreeCQT(record->cqt_record);
    if (record->fft_record != nullptr) axFreeFFT(record->fft_record);
    axFree(record);
}

int ovAnalysisWaveFrame(OvAnalysisRec *record, OvWaveStateRec *state, int analysis_type, DVector *window,
                        DVector *frame, int64_t data_length, int lifter_samples, int force_db,
                        double samp_rate, double floor, double norm, DVector *result)
{
    return analyseFrame(record, state, analysis_type, window, frame, data_length, lifter_samples, force_db,
                        samp_rate, floor, norm, result, exactDecibels);
}

int ovAnalysisSpectrogramFrame(OvAnalysisRec *record, OvWaveStateRec *state, int analysis_type,
                               DVector *window, DVector *frame, int64_t data_length, int lifter_samples,
                               int force_db, double samp_rate, double floor, double norm, DVector *result)
{
    return analyseFrame(record, state, analysis_type, window, frame, data_length, lifter_samples, force_db,
                        samp_rate, floor, norm, result, spectrogramDecibels);
}

int ovScaleAmplitudeSpectrum(OvWaveStateRec *state, int analysis_type, DVector *vector, int force_db,
                             double floor, double norm)
{
    return scaleAmplitude(state, analysis_type, vector, force_db, floor, norm, exactDecibels);
}

int ovScaleSpectrogramSpectrum(OvWaveStateRec *state, int analysis_type, DVector *vector, int force_db,
                               double floor, double norm)
{
    return scaleAmplitude(state, analysis_type, vector, force_db, floor, norm, spectrogramDecibels);
}
