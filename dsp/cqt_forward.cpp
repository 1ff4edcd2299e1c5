// The forward constant-Q transform: the analysis of one channel, the channel
// loop, block steps of a stream with the column read-outs, and whole-input
// runs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/debug.h"
#include "base/mutex.h"
#include "dsp/bluestein.h"
#include "dsp/cqt.h"
#include "dsp/cqt_internal.h"
#include "dsp/fft.h"
#include "dsp/spectrum.h"
#include "vector/derived.h"
#include "vector/element.h"
#include "vector/shift.h"

using namespace axcqt;

namespace axcqt {

// Computes constant-Q coefficients by weighting one FFT of the input with a window per channel and
// running a short inverse FFT on each product. A stream goes through axInitCQTBlock, repeated
// axProcessCQTBlock steps and a final axFlushCQTBlock; blocks overlap by half, so the block
// read-outs combine the second half of the previous result with the first half of the current one.
// Whole inputs take a single pass through xaxExecCQTWholeInputCore. Both paths share runChannels,
// which loops in place or hands over to threads. The record supplies windows, positions and
// progress, while the block holds one stream's state.
DVectors *newCoefficientList(const DVector *M, int count)
{
    // count may be smaller than the number of entries in M, as total_nbins may be, but not larger.
    if (M == nullptr || count < 0 || count > M->length) return nullptr;
    DVectors *list = xdvsalloc(count);
    if (list == nullptr) return nullptr;
    for (int k = 0; k < count; k++) {
        list->vector[k] = xdvrialloc(roundedM(M, k));
        if (list->vector[k] == nullptr) {
            xdvsfree(list);
            return nullptr;
        }
        clearVector(list->vector[k]);
    }
    return list;
}

void clearVector(DVector *x)
{
    if (x == nullptr || x->length <= 0) return;
    memset(x->data, 0, sizeof(double) * x->length);
    if (x->imag != nullptr) memset(x->imag, 0, sizeof(double) * x->length);
}

// Transforms x in place. The record's own FFT handles exactly fftl samples; other lengths go to
// the general routine. A vector without an imaginary part is refused, as the result needs one.
bool recordFFT(AxCQTRec *record, DVector *x, int inverse)
{
    if (x->imag == nullptr) return false;
    if (x->length == record->fftl) return axExecFFT(record->fft_record, x->data, x->imag, inverse) == 1;
    return axFFTAnyLength(x->data, x->imag, x->length, inverse) == 1;
}

// Adds one channel's share of progress and returns false when the callback asks to stop. With
// shared set, the running total lives in the record under its mutex, so that the steps of several
// threads add up.
bool advanceProgress(AxCQTRec *record, ChannelProgress &p, uint32_t reason, bool shared)
{
    // Without a callback nobody reads the shared total, so the lock is skipped.
    if (record->callback == nullptr) {
        p.value += p.step;
        return true;
    }
    if (shared) axLockMutex(record->mutex);
    double before = shared ? record->progress_percent : p.value;
    double after = before + p.step;
    if (shared) record->progress_percent = after;
    p.value = after;
    bool go_on = true;
    // The callback runs when a whole percent is crossed: 30.8 to 31.2 reports 31, while 31.2 to
    // 31.6 reports nothing. In shared mode it runs with the mutex held, so these calls do not
    // overlap.
    if (std::floor(after) > std::floor(before))
        go_on = progress(record, reason, static_cast<int>(roundHalfUp(after)));
    if (shared) axUnlockMutex(record->mutex);
    return go_on;
}

// Analyses channels first to last, both included; an empty range succeeds at once. Returns 0 on a
// failed channel or when the callback stops the run, and coefficients finished by then stay in the
// list.
int forwardChannels(AxCQTRec *record, int first, int last, DVector *spectrum, DVectors *coefficients,
                    double start, double end, bool shared)
{
    int count = last - first + 1;
    ChannelProgress p{.value = start, .step = count > 0 ? (end - start) / count : 0};
    // Threads add to one total, so a step shrinks by their number. Four threads with 25 channels
    // each, over 30 to 99.5 percent, step by 69.5 / 25 / 4 = 0.695, and 100 steps give 69.5.
    if (shared && record->num_thread > 0) p.step /= record->num_thread;
    for (int k = first; k <= last; k++) {
        if (!nsgtf_real_each(record, spectrum, k, record->g->vector[k], record->posit->data[k],
                             record->global_map, coefficients->vector[k]))
            return 0;
        if (!advanceProgress(record, p, AX_CQT_REASON_FORWARD_PROGRESS, shared)) return 0;
        // The callback gets a pointer to the loop variable, which is valid only during the call.
        report(record, AX_CQT_REASON_CHANNEL_DONE, &k, coefficients->vector[k]);
    }
    // In shared mode the record already holds the total, and writing one thread's own value would
    // spoil it.
    if (!shared) record->progress_percent = p.value;
    return 1;
}

} // namespace axcqt

namespace {

double magnitude(const DVector *v, int i) { return std::hypot(v->data[i], v->imag[i]); }

bool isComplex(const DVector *column) { return column->imag != nullptr; }

// Coefficient count of channel k as the read-outs see it: without the part
// that only covers the FFT's zero padding.
int visibleLength(int length, double factor)
{
    return factor != 1.0 ? static_cast<int>(roundHalfUp(length / factor)) : length;
}

// Padding factor of a block record. It divides by block_length, so it must not be used on a
// whole-input record.
double blockFactor(const AxCQTRec *record)
{
    return static_cast<double>(record->fftl) / record->block_length;
}

int runChannels(AxCQTRec *record, DVector *spectrum, DVectors *coefficients)
{
    // The range ends at 99.5 because the callers report 100 themselves once the channels are done.
    if (record->num_thread > 0)
        return dispatch(record, 0, spectrum, coefficients, nullptr, record->progress_percent, 99.5);
    return nsgtf_real_mainloop(record, spectrum, coefficients);
}

} // namespace

// Cuts one channel's band out of the spectrum, places it around coefficient 0 and turns it into
// time coefficients by an inverse FFT of length M. Success is 1; a missing vector or a failed FFT
// gives 0. The record may be null, in which case no reports are made.
int nsgtf_real_each(AxCQTRec *record, DVector *spectrum, int k, DVector *g_k, int posit_k, int global_map,
                    DVector *coefficients_k)
{
    if (spectrum == nullptr || g_k == nullptr || coefficients_k == nullptr || coefficients_k->imag == nullptr)
        return 0;
    int Lg = g_k->length, S = spectrum->length, M = coefficients_k->length;
    // For an odd window the centre belongs to the upper part: length 5 covers offsets -2 to 2.
    int lower = Lg / 2, upper = Lg - lower;
    clearVector(coefficients_k);
    // A band that starts above half the spectrum contributes nothing. Its coefficients were just
    // cleared, so zeros count as a valid result.
    if (posit_k - lower > S / 2 || M < 1) return 1;
    double *cr = coefficients_k->data, *ci = coefficients_k->imag;
    const double *sr = spectrum->data, *si = spectrum->imag, *g = g_k->data;
    // Bin offset o from the centre lands on coefficient o mod M. A window
    // longer than M folds onto itself: its coefficients alias, as the
    // painless frame cannot give more than M of them.
    int bin = floorMod(posit_k - lower, S), c = floorMod(-lower, M);
    for (int o = -lower; o < upper; o++) {
        // The window is stored with its centre first and the negative offsets at the end: with
        // length 5, offsets -2 and -1 read entries 3 and 4.
        double w = g[o >= 0 ? o : Lg + o];
        // Adds rather than assigns, because a window longer than M reaches some coefficients
        // twice. With M = 3 and a window of 5, offsets -2 and 1 both land on coefficient 1.
        cr[c] += sr[bin] * w;
        ci[c] += (si != nullptr ? si[bin] : 0.0) * w;
        // Bin and coefficient wrap independently, since the spectrum and the channel differ in
        // length.
        if (++bin == S) bin = 0;
        if (++c == M) c = 0;
    }
    if (record != nullptr) report(record, AX_CQT_REASON_CHANNEL_PLACED, &k, coefficients_k);
    // Must happen before the inverse FFT: rotating the bins changes the phase of the time
    // coefficients but not their magnitude.
    if (global_map) {
        rotateUp(cr, ci, M, posit_k);
        if (record != nullptr) report(record, AX_CQT_REASON_CHANNEL_MAPPED, &k, coefficients_k);
    }
    if (!axFFTAnyLength(cr, ci, M, 1)) return 0;
    if (record != nullptr) report(record, AX_CQT_REASON_CHANNEL_COEFFICIENTS, &k, coefficients_k);
    return 1;
}

// The path without threads. A record whose progress is still 0 starts at 30, the share that the
// input FFT takes in the other callers.
int nsgtf_real_mainloop(AxCQTRec *record, DVector *spectrum, DVectors *coefficients)
{
    if (record == nullptr || spectrum == nullptr || coefficients == nullptr) return 0;
    int count = std::min(record->total_nbins, coefficients->num_vector);
    double start = record->progress_percent > 0 ? record->progress_percent : 30;
    return forwardChannels(record, 0, count - 1, spectrum, coefficients, start, 99.5, false);
}

// Builds a window with raised-cosine slopes that rise around a quarter of the block and fall
// around three quarters. For B = 8192 and factor 8, T is 1024, the rise starts at 1536, the flat
// part at 2559 and the fall at 5632. Copies shifted by half a block then add up to 1, which the
// overlapping read-outs rely on. Samples from B up to fftl stay zero.
DVector *xdvsnsgtf_real_get_window_for_block(int fftl, int block_length, double factor)
{
    int B = block_length;
    if (B < 1) return nullptr;
    int n = fftl > 0 ? fftl : B;
    if (n < B) return nullptr;
    // With a factor of at least 2 a slope is about half a block at most, so the two slopes do not
    // run into each other.
    factor = std::max(factor, 2.0);
    int T = 2 * static_cast<int>(roundHalfUp(B / (2 * factor)));
    int a = B / 4 - T / 2, c = B - B / 4 - T / 2;
    DVector *w = xdvalloc(n);
    if (w == nullptr) return nullptr;
    memset(w->data, 0, sizeof(double) * n);
    auto rise = [T](int m) { return 0.5 * (1 - std::cos(M_PI * m / T)); };
    // Rounding can put the start just before the block: B = 6 with factor 2 gives T = 4 and a =
    // -1, so the first sample is skipped.
    for (int i = 1; i <= T - 1; i++)
        if (a + i - 1 >= 0) w->data[a + i - 1] = rise(i);
    for (int i = std::max(a + T - 1, 0); i < c; i++) w->data[i] = 1.0;
    // Past T the same cosine formula falls again, mirroring the rise.
    for (int i = T + 1; i <= 2 * T - 1; i++)
        if (c + i - T - 1 < n) w->data[c + i - T - 1] = rise(i);
    return w;
}

// Creates the state of one stream, which the caller frees with axFreeCQTBlock. A whole-input
// record is refused, as its block length is 0. Both optional outputs receive the number of samples
// a step takes.
AxCQTBlock *axInitCQTBlock(AxCQTRec *record, int *push_out, int *push_out2)
{
    if (record == nullptr || record->block_length <= 0) return nullptr;
    // Zeroed memory lets axFreeCQTBlock run on a block whose vectors were not all allocated.
    auto *block = static_cast<AxCQTBlock *>(calloc(1, sizeof(AxCQTBlock)));
    if (block == nullptr) return nullptr;
    block->signal = xdvalloc(record->block_length);
    block->windowed = xdvalloc(record->fftl);
    block->spectrum = xdvrialloc(record->fftl);
    block->coefficients = newCoefficientList(record->M, record->total_nbins);
    block->previous = newCoefficientList(record->M, record->total_nbins);
    if (block->signal == nullptr || block->windowed == nullptr || block->spectrum == nullptr ||
        block->coefficients == nullptr || block->previous == nullptr) {
        axFreeCQTBlock(block);
        return nullptr;
    }
    axResetCQTBlock(block);
    if (push_out != nullptr) *push_out = record->block_length / 2;
    if (push_out2 != nullptr) *push_out2 = record->block_length / 2;
    return block;
}

int axFreeCQTBlock(AxCQTBlock *block)
{
    if (block == nullptr) return 0;
    xdvfree(block->signal);
    xdvfree(block->windowed);
    xdvfree(block->spectrum);
    xdvsfree(block->coefficients);
    xdvsfree(block->previous);
    // The struct came from calloc, so it goes back through free and not axFree.
    free(block);
    return 1;
}

int axResetCQTBlock(AxCQTBlock *block)
{
    if (block == nullptr) return 0;
    clearVector(block->signal);
    clearVector(block->windowed);
    clearVector(block->spectrum);
    for (DVectors *list : {block->coefficients, block->previous})
        for (int k = 0; k < list->num_vector; k++) clearVector(list->vector[k]);
    block->process_count = 0;
    // The first half of the signal counts as pushed already: it is the silence before the stream,
    // and the first samples go in behind it.
    block->pushed_length = block->signal->length / 2;
    return 1;
}

// Takes up to half a block of input, shifts the signal to make room and analyses the whole block.
// Null input pushes silence. Returns the index in the signal at which new samples are placed, not
// their number, or -1 on failure or when stopped.
int axProcessCQTBlock(AxCQTRec *record, DVector *input, int input_offset, int remain_length,
                      AxCQTBlock *block)
{
    if (record == nullptr || block == nullptr || record->block_length <= 0) return -1;
    record->progress_percent = 0;
    int h = record->block_length / 2;
    int count = 0;
    if (input != nullptr) {
        // Negative after the end of the input, which the outer max turns into no samples.
        count = std::max(std::min(input->length - input_offset, h), 0);
        if (input_offset < 0) count = 0;
        if (remain_length > 0 && remain_length < count) {
            axDebug(50, "axProcessCQTBlock", "**** new remain_length = %ld, original = %ld\n",
                    static_cast<long>(remain_length), static_cast<long>(count));
            count = remain_length;
        }
    }
    int paste = h;
    if (block->process_count >= 1) {
        // The last result must be saved before the channels overwrite it, because the read-outs
        // still need its second half.
        for (int k = 0; k < block->coefficients->num_vector; k++)
            dvcopy(block->previous->vector[k], block->coefficients->vector[k]);
        // pushed_length counts the real samples still in the signal. A full block of 8192 drops to
        // 4096 and new data goes in at 4096. After a short push of 1000 it stands at 5096, so the
        // next step leaves 1000 and places data at 1000.
        int s = std::min(h, block->pushed_length);
        dvshift(block->signal, -s);
        block->pushed_length -= s;
        paste = std::min(s, block->pushed_length);
    }
    double *signal = block->signal->data;
    int B = block->signal->length;
    // Copying stops at the end of the signal. With null input the rest is cleared, so that the
    // flush does not analyse leftovers.
    if (count > 0)
        memcpy(signal + paste, input->data + input_offset, sizeof(double) * std::min(count, B - paste));
    else if (input == nullptr)
        memset(signal + paste, 0, sizeof(double) * (B - paste));
    block->pushed_length += count;

    DVector *spectrum = block->spectrum;
    const double *window = record->block_window->data;
    int fftl = record->fftl;
    // Samples beyond the block are the zero padding up to fftl.
    for (int i = 0; i < fftl; i++) spectrum->data[i] = i < B ? signal[i] * window[i] : 0.0;
    // Saved now because the FFT works in place and replaces the windowed samples.
    memcpy(block->windowed->data, spectrum->data, sizeof(double) * fftl);
    memset(spectrum->imag, 0, sizeof(double) * fftl);
    if (!recordFFT(record, spectrum, 0)) return -1;
    if (!progress(record, AX_CQT_REASON_FORWARD_PROGRESS, 30)) return -1;
    record->progress_percent = 30;
    report(record, AX_CQT_REASON_SPECTRUM, spectrum);
    if (!runChannels(record, spectrum, block->coefficients)) return -1;
    // The result is ignored, as the work is already done and a stop would save nothing.
    progress(record, AX_CQT_REASON_FORWARD_PROGRESS, 100);
    report(record, AX_CQT_REASON_FORWARD_DONE, block->coefficients);
    // Counted after success; the read-outs use previous from a count of 2 on, when it holds a real
    // result.
    block->process_count++;
    return paste;
}

// Starts a new stream on an existing block, clearing signal, results and counters first.
int axProcessFirstCQTBlock(AxCQTRec *record, DVector *input, int input_offset, int remain_length,
                           AxCQTBlock *block)
{
    if (record == nullptr || block == nullptr) return -1;
    axResetCQTBlock(block);
    return axProcessCQTBlock(record, input, input_offset, remain_length, block);
}

// Pushes silence so that the samples waiting in the second half of the block reach its first half
// and can be read out.
int axFlushCQTBlock(AxCQTRec *record, AxCQTBlock *block)
{
    return axProcessCQTBlock(record, nullptr, 0, 0, block);
}

// Number of result positions backed by real samples. After a flush with 1000 samples left of 4096
// and a half length of 100, this is 100 * 1000 / 4096, rounded down to 24.
int axGetCQTBlockCurrentValidResultLength(AxCQTRec *record, AxCQTBlock *block)
{
    if (record == nullptr) return -1;
    int half = record->maxM / 2, h = record->block_length / 2;
    if (block == nullptr || block->pushed_length >= h || h <= 0) return half;
    return static_cast<int>(std::floor(static_cast<double>(half) * block->pushed_length / h));
}

// Reads one time column, bin by bin, at pos in the first half of the block. Returns the number of
// bins written, 0 when pos lies after the last real sample, and -1 for bad arguments. A return of
// 0 leaves the column unchanged.
int axCopyCQTBlockSpectrumAt(AxCQTRec *record, AxCQTBlock *block, int pos, DVector *column)
{
    if (record == nullptr || block == nullptr || column == nullptr || column->length <= 0) return -1;
    if (pos < 0 || pos >= record->maxM / 2 || record->maxM < 2) return -1;
    // Position as a fraction of the full block, so that channels of different lengths are read at
    // the same moment.
    double rate = static_cast<double>(pos) / (record->maxM - 1);
    if (block->pushed_length < record->block_length / 2 &&
        rate >= static_cast<double>(block->pushed_length) / record->block_length)
        return 0;
    int n = std::min(record->total_nbins, column->length);
    n = std::min(n, block->coefficients->num_vector);
    double factor = blockFactor(record);
    for (int k = 0; k < n; k++) {
        const DVector *cur = block->coefficients->vector[k], *prev = block->previous->vector[k];
        int c = visibleLength(cur->length, factor);
        int p = std::min(static_cast<int>(roundHalfUp((c - 1) * rate)), cur->length - 1);
        // The same moment lies half a block later in the previous result. With 100 visible
        // coefficients and a rate of 0.25, p is 25 and q is 75.
        int q = p + (c - c / 2);
        bool both = block->process_count >= 2 && q < prev->length;
        if (isComplex(column)) {
            column->data[k] = cur->data[p] + (both ? prev->data[q] : 0.0);
            column->imag[k] = cur->imag[p] + (both ? prev->imag[q] : 0.0);
        } else {
            // A real column adds the powers of the two halves, whereas a complex one adds the
            // coefficients themselves with their phase.
            double power = cur->data[p] * cur->data[p] + cur->imag[p] * cur->imag[p];
            if (both) power += prev->data[q] * prev->data[q] + prev->imag[q] * prev->imag[q];
            column->data[k] = std::sqrt(power);
        }
    }
    return n;
}

DVector *xaxGetCQTBlockSpectrumAt(AxCQTRec *record, AxCQTBlock *block, int pos, double exponent)
{
    if (record == nullptr || block == nullptr || record->total_nbins < 1) return nullptr;
    DVector *column = xdvrialloc(record->total_nbins);
    if (column == nullptr) return nullptr;
    clearVector(column);
    // A return of 0 is not an error: the column stays zero, as cleared above.
    if (axCopyCQTBlockSpectrumAt(record, block, pos, column) < 0) {
        xdvfree(column);
        return nullptr;
    }
    axCQTSpectrumPower(column, exponent);
    return column;
}

// Appends the finished half block of channel k to out and advances the offset, so that a call
// after each step joins the channel's output. A real destination receives the magnitude of the
// complex sum.
int axCopyCQTBlockResult(AxCQTRec *record, AxCQTBlock *block, int k, int raw, DVector *out,
                         int *offset_in_out)
{
    if (record == nullptr || block == nullptr || out == nullptr || offset_in_out == nullptr) return -1;
    if (k < 0 || k >= block->coefficients->num_vector) return -1;
    const DVector *cur = block->coefficients->vector[k], *prev = block->previous->vector[k];
    int length = raw ? cur->length : visibleLength(cur->length, blockFactor(record));
    int n = length / 2, offset = *offset_in_out;
    // The destination must hold the whole half block.
    if (offset < 0 || n > out->length - offset) return -1;
    bool add = block->process_count >= 2;
    // Start of the second half, rounded up for odd lengths: 101 coefficients give n = 50 and q0 =
    // 51, so the read ends at the last one.
    int q0 = length - length / 2;
    for (int j = 0; j < n; j++) {
        double re = cur->data[j], im = cur->imag[j];
        if (add && j + q0 < prev->length) {
            re += prev->data[j + q0];
            im += prev->imag[j + q0];
        }
        if (isComplex(out)) {
            out->data[offset + j] = re;
            out->imag[offset + j] = im;
        } else {
            out->data[offset + j] = std::hypot(re, im);
        }
    }
    *offset_in_out = offset + n;
    return n;
}

// Transforms whole_input_length samples from offset on, with zeros where the input has none;
// offset may be negative. Returns a new list owned by the caller, or null on failure or when
// stopped. A non-null column also receives the centre spectrum.
DVectors *xaxExecCQTWholeInputCore(AxCQTRec *record, DVector *input, int offset, DVector *column)
{
    if (record == nullptr || input == nullptr || record->whole_input_length <= 0) return nullptr;
    record->progress_percent = 0;
    int fftl = record->fftl;
    // Ls may exceed fftl; the buffer is then longer and zero at its end, so the channels find bins
    // up to Ls.
    int S = std::max(fftl, record->Ls);
    DVector *spectrum = xdvrialloc(S);
    if (spectrum == nullptr) return nullptr;
    clearVector(spectrum);
    int L = record->whole_input_length > 0 ? record->whole_input_length : input->length - offset;
    for (int i = 0; i < std::min(L, fftl); i++) {
        // 64-bit, so that an extreme offset plus i cannot overflow.
        int64_t j = static_cast<int64_t>(offset) + i;
        if (j >= 0 && j < input->length) spectrum->data[i] = input->data[j];
    }
    int saved = spectrum->length;
    // The length is shortened for the FFT so that recordFFT picks the record's own transform, then
    // restored, because the channels wrap at the full length.
    spectrum->length = fftl;
    bool ok = recordFFT(record, spectrum, 0);
    spectrum->length = saved;
    DVectors *list = nullptr;
    if (ok && progress(record, AX_CQT_REASON_FORWARD_PROGRESS, 30)) {
        record->progress_percent = 30;
        report(record, AX_CQT_REASON_SPECTRUM, spectrum);
        list = newCoefficientList(record->M, record->total_nbins);
        if (list != nullptr && !runChannels(record, spectrum, list)) {
            xdvsfree(list);
            list = nullptr;
        }
    }
    xdvfree(spectrum);
    if (list == nullptr) return nullptr;
    if (column != nullptr) axCopyCQTCenterSpectrum(record, list, column);
    progress(record, AX_CQT_REASON_FORWARD_PROGRESS, 100);
    report(record, AX_CQT_REASON_FORWARD_DONE, list);
    return list;
}

DVectors *xaxExecCQTWholeInputAt(AxCQTRec *record, DVector *input, int offset)
{
    if (record == nullptr || record->whole_input_length <= 0) return nullptr;
    return xaxExecCQTWholeInputCore(record, input, offset, nullptr);
}

// Centres the analysed stretch on centre. The list passes to the caller through list_out, or is
// freed here when list_out is null. On failure *list_out is null.
int axExecCQTWholeInput(AxCQTRec *record, DVector *input, int centre, DVector *column, DVectors **list_out)
{
    if (list_out != nullptr) *list_out = nullptr;
    if (record == nullptr || record->whole_input_length <= 0 || column == nullptr) return 0;
    DVectors *list = xaxExecCQTWholeInputCore(record, input, centre - record->whole_input_length / 2, column);
    if (list == nullptr) return 0;
    if (list_out != nullptr)
        *list_out = list;
    else
        xdvsfree(list);
    return 1;
}

namespace {

void copyValue(DVector *column, int k, const DVector *v, int i)
{
    if (isComplex(column)) {
        column->data[k] = v->data[i];
        column->imag[k] = v->imag[i];
    } else {
        column->data[k] = magnitude(v, i);
    }
}

} // namespace

// Reads the middle coefficient of every channel, leaving out the padded part. A length of 200 with
// factor 2 gives roundHalfUp(99.5) = 100 and index 50. Entries of empty channels keep their old
// value.
int axCopyCQTCenterSpectrum(AxCQTRec *record, DVectors *list, DVector *column)
{
    if (record == nullptr || list == nullptr || column == nullptr) return 0;
    int n = std::min(list->num_vector, column->length);
    for (int k = 0; k < n; k++) {
        const DVector *v = list->vector[k];
        if (v->length < 1) continue;
        int i = visibleLength(v->length - 1, record->fftl_factor) / 2;
        copyValue(column, k, v, std::min(i, v->length - 1));
    }
    return n;
}

// Differs from the plain version in returning -1 for missing arguments and in refusing an empty
// column.
int axCopyCQTCenterSpectrumChecked(AxCQTRec *record, DVectors *list, DVector *column)
{
    if (record == nullptr || list == nullptr || column == nullptr || column->length <= 0) return -1;
    return axCopyCQTCenterSpectrum(record, list, column);
}

// Reads the list at pos on the scale of the longest channel. With maxM = 201, pos = 100 means half
// way, so a channel of 51 is read at 25. Positions out of range move to the nearest end instead of
// failing.
int axCopyCQTSpectrumAt(AxCQTRec *record, DVectors *list, int pos, DVector *column)
{
    if (record == nullptr || list == nullptr || column == nullptr || column->length <= 0) return -1;
    pos = std::clamp(pos, 0, std::max(record->maxM - 1, 0));
    double rate = record->maxM > 1 ? static_cast<double>(pos) / (record->maxM - 1) : 0;
    int n = std::min(list->num_vector, column->length);
    for (int k = 0; k < n; k++) {
        const DVector *v = list->vector[k];
        if (v->length < 1) continue;
        int len = visibleLength(v->length, record->fftl_factor);
        int i = static_cast<int>(roundHalfUp((len - 1) * rate));
        copyValue(column, k, v, std::clamp(i, 0, v->length - 1));
    }
    return n;
}

// Raises the squared magnitude to exponent and clears the imaginary part. For 3 + 4i the power is
// 25, so 0.5 gives 5 and 1 gives 25. Exponent 0 keeps the complex values, and a real column is
// left as it is.
int axCQTSpectrumPower(DVector *column, double exponent)
{
    if (column == nullptr) return 0;
    if (exponent == 0 || column->imag == nullptr) return 1;
    for (int k = 0; k < column->length; k++) {
        double p = column->data[k] * column->data[k] + column->imag[k] * column->imag[k];
        column->data[k] = exponent == 0.5 ? std::sqrt(p) : exponent == 1 ? p : std::pow(p, exponent);
        column->imag[k] = 0;
    }
    return 1;
}

DVector *xaxGetCQTCenterSpectrum(AxCQTRec *record, DVectors *list, double exponent)
{
    if (record == nullptr || list == nullptr || list->num_vector < 1) return nullptr;
    DVector *column = xdvrialloc(list->num_vector);
    if (column == nullptr) return nullptr;
    clearVector(column);
    axCopyCQTCenterSpectrum(record, list, column);
    axCQTSpectrumPower(column, exponent);
    return column;
}

// Returns a new complex column that the caller frees; pos is clamped by the copy.
DVector *xaxGetCQTSpectrumAt(AxCQTRec *record, DVectors *list, int pos, double exponent)
{
    if (record == nullptr || list == nullptr || list->num_vector < 1) return nullptr;
    DVector *column = xdvrialloc(list->num_vector);
    if (column == nullptr) return nullptr;
    clearVector(column);
    axCopyCQTSpectrumAt(record, list, pos, column);
    axCQTSpectrumPower(column, exponent);
    return column;
}

DVector *xaxExecCQTWholeInputSpectrum(AxCQTRec *record, DVector *input, int centre, DVectors **list_out,
                                      double exponent)
{
    if (record == nullptr || record->total_nbins < 1) return nullptr;
    DVector *column = xdvrialloc(record->total_nbins);
    if (column == nullptr) return nullptr;
    clearVector(column);
    // The complex column is filled first and raised to the exponent afterwards, so the list handed
    // out keeps its unchanged coefficients.
    if (!axExecCQTWholeInput(record, input, centre, column, list_out)) {
        xdvfree(column);
        return nullptr;
    }
    axCQTSpectrumPower(column, exponent);
    return column;
}

// Transforms fftl samples from offset, with zeros outside the input, and returns a new vector
// owned by the caller. With real set, the result overwrites a purely real array; otherwise it is a
// complex spectrum.
DVector *xdvcqt_exec_fft_input(AxCQTRec *record, DVector *input, int offset, DVector *window, int real)
{
    if (record == nullptr || input == nullptr) return nullptr;
    int fftl = record->fftl;
    int64_t start = offset;
    DVector *x = real ? xdvalloc(fftl) : xdvrialloc(fftl);
    if (x == nullptr) return nullptr;
    clearVector(x);
    for (int i = 0; i < fftl; i++) {
        int64_t j = start + i;
        if (j >= 0 && j < input->length) x->data[i] = input->data[j];
        // A window shorter than fftl leaves the samples behind its end unweighted.
        if (window != nullptr && i < window->length) x->data[i] *= window->data[i];
    }
    bool ok = real ? axExecRealFFT(record->fft_record, x->data, 0) == 1 : recordFFT(record, x, 0);
    if (!ok) {
        xdvfree(x);
        return nullptr;
    }
    return x;
}

namespace {

// Offset of the fftl samples centred on centre; samples before 0 read as zeros.
int aroundCentre(const AxCQTRec *record, int centre)
{
    // Evaluated before the callee tests the record, so null must be accepted here. The 64-bit
    // difference is limited because a very low centre minus half the FFT could fall below the int
    // range.
    int64_t offset = static_cast<int64_t>(centre) - (record != nullptr ? record->fftl / 2 : 0);
    return static_cast<int>(std::max<int64_t>(offset, INT32_MIN));
}

} // namespace

DVector *xaxExecCQTInputFFT(AxCQTRec *record, DVector *input, int centre, DVector *window)
{
    return xdvcqt_exec_fft_input(record, input, aroundCentre(record, centre), window, 0);
}

DVector *xaxExecCQTInputRealFFT(AxCQTRec *record, DVector *input, int centre, DVector *window)
{
    return xdvcqt_exec_fft_input(record, input, aroundCentre(record, centre), window, 1);
}

DVector *xaxGetCQTInputSpectrum(AxCQTRec *record, DVector *input, int centre, DVector *window,
                                double exponent)
{
    DVector *x = xdvcqt_exec_fft_input(record, input, aroundCentre(record, centre), window, 1);
    if (x == nullptr) return nullptr;
    // The record can be used here without a test, since x would be null without one. The count
    // includes both the zero and the Nyquist frequency when fftl is even.
    int n = record->fftl / 2 + 1;
    DVector *power = xdvalloc(n);
    if (power != nullptr) axRealFFTToHalfPower(x->data, power->data, record->fftl, exponent);
    xdvfree(x);
    return power;
}

// Frequencies of plain FFT bins, spaced samp_freq / fftl: 44100 Hz and 8192 give about 5.38 Hz.
// With half set, the 4097 values end at 22050 Hz; otherwise they continue towards samp_freq rather
// than turning negative.
DVector *xaxGetCQTFFTFreqAxis(AxCQTRec *record, int half)
{
    if (record == nullptr || record->fftl < 1) return nullptr;
    int n = half ? record->fftl / 2 + 1 : record->fftl;
    DVector *axis = xdvalloc(n);
    if (axis == nullptr) return nullptr;
    for (int k = 0; k < n; k++) axis->data[k] = k * record->samp_freq / record->fftl;
    return axis;
}
