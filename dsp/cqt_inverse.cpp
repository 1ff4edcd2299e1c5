// The inverse constant-Q transform: synthesis with the canonical dual
// windows, per block with overlap-add or for a whole input.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/debug.h"
#include "base/mutex.h"
#include "dsp/bluestein.h"
#include "dsp/cqt.h"
#include "dsp/cqt_internal.h"
#include "dsp/fft.h"
#include "dsp/fft_shift.h"
#include "vector/derived.h"
#include "vector/element.h"
#include "vector/shift.h"

using namespace axcqt;

namespace axcqt {

// Runs the channels in order, each adding its windowed spectrum to output, so the caller must
// clear output first. The first failing channel, or a false from advanceProgress, ends the loop
// with 0 and leaves output partly filled. An empty range (last below first) does nothing and
// returns 1.
int inverseChannels(AxCQTRec *record, int first, int last, DVectors *coefficients, DVectors *duals,
                    DVector *output, double start, double end, bool shared)
{
    int count = last - first + 1;
    ChannelProgress p{.value = start, .step = count > 0 ? (end - start) / count : 0};
    // Each worker covers only its share of the span. From 20 to 90 with 4 workers, one with 7
    // channels steps by 70 / 7 / 4 = 2.5 and adds 17.5, so the four together make up 70.
    if (shared && record->num_thread > 0) p.step /= record->num_thread;
    for (int k = first; k <= last; k++) {
        if (!nsigtf_real_each(record, k, coefficients->vector[k], duals->vector[k], record->posit->data[k],
                              output->length, output, shared ? record->mutex : nullptr))
            return 0;
        if (!advanceProgress(record, p, AX_CQT_REASON_INVERSE_PROGRESS, shared)) return 0;
        report(record, AX_CQT_REASON_INVERSE_CHANNEL_DONE, &k, coefficients->vector[k]);
    }
    // Only the unshared loop writes its own count back; with workers, p.value is just one thread's
    // share.
    if (!shared) record->progress_percent = p.value;
    return 1;
}

} // namespace axcqt

namespace {

// The real signal of a spectrum whose lower half holds the synthesis.
bool toSignal(AxCQTRec *record, DVector *spectrum)
{
    // Both steps work in place, so the vector passed in is the time signal afterwards and its
    // spectrum is gone.
    dvfftturn(spectrum);
    return recordFFT(record, spectrum, 1);
}

// The channels' synthesis into output (cleared first), in the calling
// thread or on the workers.
bool synthesize(AxCQTRec *record, DVectors *coefficients, DVectors *duals, DVector *output, double end)
{
    // Channels are added with +=, so values left from an earlier run would end up in the result.
    clearVector(output);
    int count = std::min(record->total_nbins, coefficients->num_vector);
    // Computing the dual windows may already have moved the progress on; otherwise, and after a
    // failure mark below zero, synthesis starts at 20.
    double start = record->progress_percent > 0 ? record->progress_percent : 20;
    // Workers take their windows from record->dual_windows and not from an argument, so any other
    // list has to run in the calling thread.
    if (record->num_thread > 0 && duals == record->dual_windows)
        return dispatch(record, 1, nullptr, coefficients, output, start, end) != 0;
    return inverseChannels(record, 0, count - 1, coefficients, duals, output, start, end, false) != 0;
}

// The windows are computed on first use and kept in the record for later blocks. After a failure
// the pointer stays null, so the next call tries again.
bool ensureDuals(AxCQTRec *record)
{
    if (record->dual_windows != nullptr) return true;
    double percent = 0;
    record->dual_windows = xdvsnsdual(record->g, record->shift, record->posit, record->M, record->fftl,
                                      record->callback, record, record->user_data, &percent);
    record->progress_percent = percent;
    return record->dual_windows != nullptr;
}

} // namespace

// Adds one channel to the output spectrum: FFT of its coefficients, scaling by their count, then
// multiplication by the dual window around bin posit_k. A channel without coefficients counts as
// success. The mutex may be null when no other thread writes to output.
int nsigtf_real_each(AxCQTRec *record, int k, DVector *coefficients_k, DVector *dual_k, int posit_k, int Ls,
                     DVector *output, void *mutex)
{
    if (coefficients_k == nullptr || dual_k == nullptr || output == nullptr ||
        coefficients_k->imag == nullptr || output->imag == nullptr || Ls < 1 || output->length < Ls)
        return 0;
    int M = coefficients_k->length, Lg = dual_k->length, n = Lg / 2;
    if (M < 1) return 1;
    // The FFT overwrites its input, so it runs on a copy and the caller's coefficients stay
    // intact.
    DVector *temp = xdvrialloc(M);
    if (temp == nullptr) return 0;
    memcpy(temp->data, coefficients_k->data, sizeof(double) * M);
    memcpy(temp->imag, coefficients_k->imag, sizeof(double) * M);
    if (!axFFTAnyLength(temp->data, temp->imag, M, 0)) {
        xdvfree(temp);
        return 0;
    }
    for (int i = 0; i < M; i++) {
        temp->data[i] *= M;
        temp->imag[i] *= M;
    }
    if (record != nullptr) report(record, AX_CQT_REASON_INVERSE_CHANNEL_SPECTRUM, &k, temp);
    if (record != nullptr && record->global_map) {
        // Rotates so that the value at index posit_k mod M lands at 0, where the loop below
        // expects the centre. With M = 8 and posit_k = 10 the shift is -10 mod 8 = 6 places up,
        // which takes index 2 to 0.
        rotateUp(temp->data, temp->imag, M, -posit_k);
        report(record, AX_CQT_REASON_INVERSE_CHANNEL_MAPPED, &k, temp);
    }
    // Windows of different channels can overlap in output, so the additions need the lock. The FFT
    // above uses only the local copy and runs in parallel. The accumulated report is sent with the
    // lock still held, so output doesn't change under the callback.
    if (mutex != nullptr) axLockMutex(mutex);
    // Both indices start n places below the centre and wrap. With Lg = 5, posit_k = 1, Ls = 100
    // and M = 8, bin runs 99, 0, 1, 2, 3 and c runs 6, 7, 0, 1, 2.
    int bin = floorMod(posit_k - n, Ls), c = floorMod(-n, M);
    for (int o = -n; o < Lg - n; o++) {
        // The window is stored with its centre at index 0 and its negative offsets at the end: for
        // Lg = 5, offsets -2 .. 2 read entries 3, 4, 0, 1, 2.
        double w = dual_k->data[o >= 0 ? o : Lg + o];
        output->data[bin] += temp->data[c] * w;
        output->imag[bin] += temp->imag[c] * w;
        if (++bin == Ls) bin = 0;
        if (++c == M) c = 0;
    }
    if (record != nullptr) report(record, AX_CQT_REASON_INVERSE_ACCUMULATED, &k, output);
    if (mutex != nullptr) axUnlockMutex(mutex);
    xdvfree(temp);
    return 1;
}

// Synthesis in the calling thread only, whatever num_thread says. Output ends up as the time
// signal, and count is cut to the shorter of the two lists.
int nsigtf_real_mainloop(AxCQTRec *record, DVectors *coefficients, DVectors *duals, int count,
                         DVector *output, int whole_input)
{
    if (record == nullptr || coefficients == nullptr || duals == nullptr || output == nullptr) return 0;
    count = std::min({count, coefficients->num_vector, duals->num_vector});
    clearVector(output);
    double start = record->progress_percent > 0 ? record->progress_percent : 20;
    if (!inverseChannels(record, 0, count - 1, coefficients, duals, output, start, 90, false)) return 0;
    if (!toSignal(record, output)) return 0;
    // The result of this last report is ignored: the signal is complete and an abort has nothing
    // left to stop.
    progress(record, AX_CQT_REASON_INVERSE_PROGRESS, whole_input ? 100 : 99);
    report(record, AX_CQT_REASON_INVERSE_SIGNAL, output);
    return 1;
}

// Leaves the block's time signal in block->spectrum. Progress stops at 99 because
// axAddCQTBlockOutput reports the 100.
int axInvertCQTBlockCore(AxCQTRec *record, AxCQTBlock *block)
{
    if (record == nullptr || block == nullptr || !ensureDuals(record)) return 0;
    DVector *spectrum = block->spectrum;
    if (!synthesize(record, block->coefficients, record->dual_windows, spectrum, 90)) return 0;
    if (!toSignal(record, spectrum)) return 0;
    progress(record, AX_CQT_REASON_INVERSE_PROGRESS, 99);
    report(record, AX_CQT_REASON_INVERSE_SIGNAL, spectrum);
    return 1;
}

// Overlap-add: the block is added to what output already holds, so the caller clears output before
// the first block. Returns the advance, or -1 with the offset unchanged.
int axAddCQTBlockOutput(AxCQTRec *record, AxCQTBlock *block, DVector *output, int *offset_in_out)
{
    if (record == nullptr || block == nullptr || output == nullptr || offset_in_out == nullptr) return -1;
    int offset = *offset_in_out;
    if (offset < 0 || offset >= output->length) return -1;
    // A block reaching past the end is cut: at offset 12 of 16, a spectrum of 8 adds only 4
    // samples.
    int n = std::min(block->spectrum->length, output->length - offset);
    for (int i = 0; i < n; i++) output->data[offset + i] += block->spectrum->data[i];
    progress(record, AX_CQT_REASON_INVERSE_PROGRESS, 100);
    report(record, AX_CQT_REASON_BLOCK_OUTPUT, output);
    // Half a block, rounded up: 8 gives 4 and 5 gives 3. The new offset may lie past the end of
    // output, and the next call then returns -1.
    int advance = record->block_length - record->block_length / 2;
    *offset_in_out = offset + advance;
    return advance;
}

int axInvertCQTBlock(AxCQTRec *record, AxCQTBlock *block, DVector *output, int *offset_in_out)
{
    if (record == nullptr || block == nullptr || output == nullptr || record->block_length <= 0) return -1;
    int offset = offset_in_out != nullptr ? *offset_in_out : 0;
    // Checked before the transform, so a bad offset costs no work and leaves the progress
    // untouched.
    if (offset < 0 || offset >= output->length) return -1;
    record->progress_percent = 0;
    if (!axInvertCQTBlockCore(record, block)) {
        // -2 marks a failed or aborted run in the record.
        record->progress_percent = -2;
        return -1;
    }
    int advance = axAddCQTBlockOutput(record, block, output, &offset);
    if (offset_in_out != nullptr) *offset_in_out = offset;
    report(record, AX_CQT_REASON_INVERSE_DONE, output);
    return advance;
}

// Returns a new vector of Ls samples that the caller frees, or null on failure.
DVector *xaxInvertCQTCore(AxCQTRec *record, DVectors *coefficients, DVectors *duals)
{
    if (record == nullptr || coefficients == nullptr || duals == nullptr || record->Ls < 1) return nullptr;
    DVector *spectrum = xdvrialloc(record->Ls);
    if (spectrum == nullptr) return nullptr;
    if (!synthesize(record, coefficients, duals, spectrum, record->num_thread > 0 ? 99.5 : 90) ||
        !toSignal(record, spectrum)) {
        xdvfree(spectrum);
        return nullptr;
    }
    dvifree(spectrum);
    progress(record, AX_CQT_REASON_INVERSE_PROGRESS, 100);
    report(record, AX_CQT_REASON_INVERSE_SIGNAL, spectrum);
    return spectrum;
}

DVector *xaxExecICQTWholeInput(AxCQTRec *record, DVectors *coefficients)
{
    if (record == nullptr || coefficients == nullptr || record->whole_input_length <= 0) return nullptr;
    record->progress_percent = 0;
    double percent = 0;
    DVectors *duals = xdvsnsdual(record->g, record->shift, record->posit, record->M, record->fftl,
                                 record->callback, record, record->user_data, &percent);
    if (duals == nullptr) {
        record->progress_percent = -2;
        return nullptr;
    }
    record->progress_percent = percent;
    // The workers read the record's dual windows: lend them this call's.
    DVectors *kept = record->dual_windows;
    record->dual_windows = duals;
    DVector *signal = xaxInvertCQTCore(record, coefficients, duals);
    // The record must get its own list back before this one is freed, on failure too, or it would
    // keep a pointer to freed windows.
    record->dual_windows = kept;
    xdvsfree(duals);
    if (signal == nullptr) {
        record->progress_percent = -2;
        return nullptr;
    }
    report(record, AX_CQT_REASON_INVERSE_DONE, signal);
    return signal;
}
