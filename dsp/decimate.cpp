// Decimation by an integer factor.

#include "dsp/decimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "base/numeric.h"
#include "dsp/fft.h"
#include "dsp/fft_shift.h"
#include "dsp/filter.h"
#include "dsp/filtfilt.h"
#include "dsp/fir_design.h"
#include "dsp/iir_design.h"
#include "dsp/window.h"
#include "vector/derived.h"

// The three lists run in parallel, one entry per stage. z carries the filter memory from sample to
// sample, and in streaming from one call to the next.
struct AxDecimateIirStages {
    std::vector<std::vector<double>> b, a, z;
};

namespace {

// Both Chebyshev designs in chebyshevStages receive this ripple, so the expanded filter and the
// sections describe the same response and their gains can be compared.
constexpr double kRipple = 0.05;

// Shapes a Hamming window of order + 1 points into a low-pass at 1 / r. Dividing by the sum gives
// a gain of 1 at 0 Hz, so a constant signal keeps its level.
DVector *firLowpass(int order, int r)
{
    DVector *h = xdvhamming(order + 1);
    if (h == nullptr) return nullptr;
    dvfir1lp(h, 1.0 / r);
    double sum = 0.0;
    for (int i = 0; i < h->length; i++) sum += h->data[i];
    if (sum != 0.0)
        for (int i = 0; i < h->length; i++) h->data[i] /= sum;
    return h;
}

DVector *toVector(const std::vector<double> &v)
{
    DVector *x = xdvalloc(static_cast<int>(v.size()));
    if (x != nullptr) std::copy(v.begin(), v.end(), x->data);
    return x;
}

// The Chebyshev low-pass as stages: the transfer function itself when its
// denominator is stable, else its cascade of sections.
bool chebyshevStages(int order, int r, DVectors **ba_out, AxDecimateIirStages &st)
{
    DVectors *ba = xdvscheby1(order, 0, kRipple, 0.8 / r);
    if (ba == nullptr) return false;
    DVector *b = ba->vector[0], *a = ba->vector[1];
    st.b.clear();
    st.a.clear();
    std::vector<std::array<double, 3>> sb, sa;
    if (!axdsp::chebyshevSections(order, kRipple, 0.8 / r, sb, sa)) {
        xdvsfree(ba);
        return false;
    }
    // The expanded coefficients lose precision as the poles crowd towards
    // z = 1: before they turn unstable, the gain drifts. The sections'
    // gain at 0 Hz is the reference.
    double dc_sections = 1.0, sum_b = 0.0, sum_a = 0.0;
    // At z = 1 a section's gain is the sum of its b over the sum of its a, and the gains of a
    // cascade multiply.
    for (size_t k = 0; k < sb.size(); k++)
        dc_sections *= (sb[k][0] + sb[k][1] + sb[k][2]) / (sa[k][0] + sa[k][1] + sa[k][2]);
    for (int i = 0; i < b->length; i++) sum_b += b->data[i];
    for (int i = 0; i < a->length; i++) sum_a += a->data[i];
    // A relative deviation of one millionth in the gain at 0 Hz is enough to switch to sections,
    // even if the denominator still passes the stability test.
    bool exact = std::fabs(sum_b / sum_a / dc_sections - 1.0) < 1e-6;
    if (exact && axIsStableDenominator(a->data, a->length)) {
        st.b.emplace_back(b->data, b->data + b->length);
        st.a.emplace_back(a->data, a->data + a->length);
    } else {
        axDebug(10, "xdvdecimateex", "unstable order %ld filter for r = %ld: filtering in %ld sections\n",
                static_cast<long>(order), static_cast<long>(r), static_cast<long>(sb.size()));
        for (size_t k = 0; k < sb.size(); k++) {
            st.b.emplace_back(sb[k].begin(), sb[k].end());
            st.a.emplace_back(sa[k].begin(), sa[k].end());
        }
    }
    st.z.assign(st.b.size(), {});
    // A stage needs one memory cell fewer than its longer coefficient list, so a three-coefficient
    // section gets two.
    for (size_t k = 0; k < st.b.size(); k++)
        st.z[k].assign(std::max(st.a[k].size(), st.b[k].size()) - 1, 0.0);
    if (ba_out != nullptr)
        *ba_out = ba;
    else
        xdvsfree(ba);
    return true;
}

// Sends one sample through the stages in turn, each taking the previous one's output. This
// advances z, so samples must arrive in order and once each.
double stageStep(AxDecimateIirStages &st, double v)
{
    for (size_t k = 0; k < st.b.size(); k++)
        v = filterstep(st.b[k].data(), static_cast<int>(st.b[k].size()), st.a[k].data(),
                       static_cast<int>(st.a[k].size()), st.z[k].data(), static_cast<int>(st.z[k].size()), v);
    return v;
}

// Takes every r-th sample from index first. Positions outside y, including those from a negative
// first, become 0, so callers need not trim their range. The index is 64-bit because i * r can
// exceed an int.
DVector *pick(const DVector *y, int64_t first, int r, int length)
{
    DVector *out = xdvalloc(length);
    if (out == nullptr) return nullptr;
    for (int i = 0; i < length; i++) {
        int64_t k = first + static_cast<int64_t>(i) * r;
        out->data[i] = y != nullptr && k >= 0 && k < y->length ? y->data[k] : 0.0;
    }
    return out;
}

// Filters by FFT and then picks samples. Without compensation the output starts at the filter's
// first response; with it, the signal is extended at both ends and the delay is skipped.
DVector *decimateFir(DVector *x, int r, int order, int options, int length)
{
    int n = x->length;
    DVector *h = firLowpass(order, r);
    if (h == nullptr) return nullptr;
    DVector *y;
    int64_t first = 0;
    if (options & AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION) {
        y = xdvfftfilt(h, x, std::max(2 * h->length, 128));
    } else {
        // The extensions are limited to n - 1 samples, because the reflection reads that far into
        // the signal and no further. A single sample gets no extension.
        int e = std::min(order + 1, n - 1), e2 = std::min(2 * (order + 1), n - 1);
        e = std::max(e, 0);
        e2 = std::max(e2, 0);
        std::vector<double> ext;
        ext.reserve(static_cast<size_t>(e) + n + e2);
        // Reflects the signal through its first sample, so value and slope continue across the
        // edge and the filter does not see a step. The far end is treated the same way.
        for (int j = 0; j < e; j++) ext.push_back(2.0 * x->data[0] - x->data[e - j]);
        ext.insert(ext.end(), x->data, x->data + n);
        for (int i = 0; i < e2; i++) ext.push_back(2.0 * x->data[n - 1] - x->data[n - 2 - i]);
        DVector *xe = toVector(ext);
        y = xe != nullptr ? xdvfftfilt(h, xe, 0) : nullptr;
        xdvfree(xe);
        // Skips the front extension and the delay of the symmetric filter, order / 2. With order
        // 30 and a long enough input, that is 31 + 15 = 46.
        first = e + order / 2;
    }
    xdvfree(h);
    if (y == nullptr) return nullptr;
    DVector *out = pick(y, first, r, length);
    xdvfree(y);
    return out;
}

// Zero-phase filtering through the whole cascade as one filter: one
// extension of 3 x order samples, every section started in its steady state
// for the value that reaches it, all sections forward, then all backward.
// Filtering each section forward and back on its own gives each only a
// short extension, and the sections' edge transients multiply.
DVector *cascadeFiltfilt(const AxDecimateIirStages &st, int order, DVector *x)
{
    // A single stage is the full transfer function, which xdvfiltfiltex handles directly.
    if (st.b.size() == 1) {
        DVector *b = toVector(st.b[0]), *a = toVector(st.a[0]);
        DVector *y = b != nullptr && a != nullptr ? xdvfiltfiltex(b, a, x, 1) : nullptr;
        xdvfree(b);
        xdvfree(a);
        return y;
    }
    int n = x->length, nfact = 3 * order;
    const double *v = x->data;
    std::vector<double> y(static_cast<size_t>(n) + 2 * nfact);
    // Where the extension is longer than the signal, the missing samples count as 0 and the value
    // is twice the end sample. The length therefore stays 3 * order at each end, even for short
    // input.
    for (int j = nfact; j >= 1; j--) y[nfact - j] = 2.0 * v[0] - (j < n ? v[j] : 0.0);
    std::copy(v, v + n, y.begin() + nfact);
    for (int j = 0; j < nfact; j++) {
        int k = n - 2 - j;
        y[nfact + n + j] = 2.0 * v[n - 1] - (k >= 0 ? v[k] : 0.0);
    }
    std::vector<std::vector<double>> zi(st.b.size());
    for (size_t k = 0; k < st.b.size(); k++) {
        DVector *b = toVector(st.b[k]), *a = toVector(st.a[k]);
        DVector *z = b != nullptr && a != nullptr ? xdvinitzifilt(b, a) : nullptr;
        xdvfree(b);
        xdvfree(a);
        if (z == nullptr) return nullptr;
        // The state for a constant input of 1, computed once per section and scaled below by the
        // sample it starts on.
        zi[k].assign(z->data, z->data + z->length);
        xdvfree(z);
    }
    int len = static_cast<int>(y.size());
    for (int backward = 0; backward < 2; backward++) {
        for (size_t k = 0; k < st.b.size(); k++) {
            // Read inside the section loop because y is filtered in place: the start value has to
            // be what the previous section produced. On the backward pass it comes from the far
            // end.
            double first = y[backward ? len - 1 : 0];
            std::vector<double> z(zi[k].size());
            for (size_t i = 0; i < z.size(); i++) z[i] = zi[k][i] * first;
            for (int t = 0; t < len; t++) {
                int j = backward ? len - 1 - t : t;
                y[j] =
                    filterstep(st.b[k].data(), static_cast<int>(st.b[k].size()), st.a[k].data(),
                               static_cast<int>(st.a[k].size()), z.data(), static_cast<int>(z.size()), y[j]);
            }
        }
    }
    DVector *out = xdvalloc(n);
    if (out != nullptr) std::copy(y.begin() + nfact, y.begin() + nfact + n, out->data);
    return out;
}

// Runs the stages once forward if no compensation is wanted, else forward and backward for zero
// phase. The filter is designed anew for each call.
DVector *decimateIir(DVector *x, int r, int order, int options, int length)
{
    AxDecimateIirStages st;
    if (!chebyshevStages(order, r, nullptr, st)) {
        axWarning("Failed: Chebyshev Filter\n");
        return nullptr;
    }
    int n = x->length;
    DVector *y = nullptr;
    int64_t first = 0;
    if (options & AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION) {
        y = xdvalloc(n);
        if (y != nullptr)
            for (int i = 0; i < n; i++) y->data[i] = stageStep(st, x->data[i]);
    } else {
        y = cascadeFiltfilt(st, order, x);
        // Aligns the last output with the last input sample. With n = 10, r = 4 and length 3,
        // first is 9 - 8 = 1 and the samples taken are 1, 5 and 9. As length is n / r rounded up,
        // first stays between 0 and r - 1.
        first = n - 1 - static_cast<int64_t>(std::max(length - 1, 0)) * r;
    }
    if (y == nullptr) return nullptr;
    axDebug(100, "xdvdecimateex", "delay = %ld, dsx->length = %ld, tx->length = %ld\n",
            static_cast<long>(first), static_cast<long>(length), static_cast<long>(y->length));
    DVector *out = pick(y, first, r, length);
    xdvfree(y);
    return out;
}

} // namespace

// An order of 0 or less selects 30 for FIR and 8 for IIR. The caller owns the result, which is a
// copy of the input when r is 1.
DVector *xdvdecimateex(DVector *x, int r, int order, int options)
{
    if (x == nullptr || r < 1) return nullptr;
    if (r == 1) return xdvclone(x);
    axDebug(100, "xdvdecimateex", "r = %ld, order = %ld, options = %ld\n", static_cast<long>(r),
            static_cast<long>(order), static_cast<long>(options));
    bool fir = options & AX_DECIMATE_OPTION_FIR;
    int use_order = order > 0 ? order : (fir ? 30 : 8);
    // An uncompensated FIR output includes the tail, order samples past the input. For 1000
    // samples, r = 4 and order 30, the length is 1030 / 4 rounded up, 258.
    int extra = fir && (options & AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION) ? use_order : 0;
    int64_t length = (static_cast<int64_t>(x->length) + extra + r - 1) / r;
    axDebug(100, "xdvdecimateex", "x->length = %ld, dsx->length = %ld\n", static_cast<long>(x->length),
            static_cast<long>(length));
    // Empty input has to leave here, because both paths read the first and last samples.
    if (x->length == 0) return xdvalloc(0);
    DVector *out = fir ? decimateFir(x, r, use_order, options, static_cast<int>(length))
                       : decimateIir(x, r, use_order, options, static_cast<int>(length));
    axDebug(100, "xdvdecimateex", "done\n");
    return out;
}

DVector *xdvdecimate(DVector *x, int r) { return xdvdecimateex(x, r, 0, 0); }

// ---- streaming ----

namespace {
// The presence of the FIR filter decides the mode of a record.
bool firRecord(const AxDecimateRec *rec) { return rec->firfilter != nullptr; }
// Rounds up for either sign of a, with b positive: 5 / 4 gives 2 and -5 / 4 gives -1.
int ceilDiv(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? (a + b - 1) / b : -((-a) / b)); }
} // namespace

// Prepares either FFT overlap-add or the IIR stages. The caller must give axDecimateProcess an
// output area of the returned maximum length and release the record with axDecimateClose.
AxDecimateRec *axDecimateOpen(int r, int order, int max_input_buf_length, int options,
                              int *max_output_buf_length, int *delay)
{
    if (max_output_buf_length == nullptr || r < 1 || max_input_buf_length < 1) return nullptr;
    axDebug(100, "axDecimateOpen", "r = %ld, order = %ld, max_input_buf_length = %ld, options = %lx\n",
            static_cast<long>(r), static_cast<long>(order), static_cast<long>(max_input_buf_length),
            static_cast<unsigned long>(options));
    // Zeroed memory leaves unset pointers null, so axDecimateClose can take a half-built record on
    // each failure path below.
    auto *rec = static_cast<AxDecimateRec *>(std::calloc(1, sizeof(AxDecimateRec)));
    if (rec == nullptr) return nullptr;
    rec->r = r;
    rec->max_input_buf_length = max_input_buf_length;
    rec->options = options;
    int d;
    if (options & AX_DECIMATE_OPTION_FIR) {
        if (order <= 0) order = 30;
        rec->firfilter = firLowpass(order, r);
        if (rec->firfilter == nullptr) {
            axWarning("axDecimateOpen: xdvfir1 failed\n");
            axDecimateClose(rec);
            return nullptr;
        }
        // Room for a block with an extension of up to one filter length on each side, plus the
        // order samples of tail, so the circular convolution does not wrap. Order 30 with blocks
        // of 1024 needs 30 + 62 + 1024 = 1116, which takes an FFT of 2048.
        int64_t need = static_cast<int64_t>(order) + 2 * rec->firfilter->length + max_input_buf_length;
        int fftorder = need > (1 << 28) ? 0 : axCeilLog2(static_cast<int>(need));
        axDebug(100, "axDecimateOpen", "order = %ld, firfilter->length = %ld, fftorder = %ld\n",
                static_cast<long>(order), static_cast<long>(rec->firfilter->length),
                static_cast<long>(fftorder));
        rec->fftrec = fftorder > 0 ? axInitFFT(fftorder, 64) : nullptr;
        if (rec->fftrec == nullptr) {
            axDebug(80, "axDecimateOpen", "axInitFFT failed\n");
            axDecimateClose(rec);
            return nullptr;
        }
        int fftl = axGetFFTLength(rec->fftrec);
        rec->spectrum = xdvinit(0, 0, fftl);
        rec->buffer = xdvinit(0, 0, fftl);
        rec->work = xdvinit(0, 0, fftl);
        std::copy(rec->firfilter->data, rec->firfilter->data + rec->firfilter->length, rec->spectrum->data);
        // The filter is transformed once here and its spectrum is reused for every block.
        axExecRealFFT(rec->fftrec, rec->spectrum->data, 0);
        d = order / 2;
    } else {
        if (order <= 0) order = 8;
        // Created with new because the record's calloc runs no constructors, and the vectors
        // inside need theirs.
        rec->stages = new AxDecimateIirStages;
        if (!chebyshevStages(order, r, &rec->chebyshev, *rec->stages)) {
            axWarning("axDecimateOpen: xdvscheby1 failed\n");
            axDecimateClose(rec);
            return nullptr;
        }
        rec->buffer = xdvinit(0, 0, max_input_buf_length);
        rec->state =
            xdvinit(0, 0, std::max(rec->chebyshev->vector[0]->length, rec->chebyshev->vector[1]->length) - 1);
        d = -1;
    }
    axDebug(100, "axDecimateOpen", "updated order = %ld, delay = %ld, buffer->length = %ld\n",
            static_cast<long>(order), static_cast<long>(d), static_cast<long>(rec->buffer->length));
    bool no_comp = options & AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION;
    // The position of the next output sample, counted from the start of the coming block.
    // Compensated FIR begins order / 2 samples in, which drops the filter delay; IIR starts at 0.
    rec->offset = firRecord(rec) && no_comp ? 0 : std::max(d, 0);
    // Room for the last buffer too, which adds the filter's tail.
    int tail = firRecord(rec) ? rec->firfilter->length : 0;
    rec->max_output_buf_length = ceilDiv(static_cast<int64_t>(max_input_buf_length) + tail + rec->offset, r);
    axDebug(100, "axDecimateOpen", "offset = %ld, max_output_buf_length = %ld\n",
            static_cast<long>(rec->offset), static_cast<long>(rec->max_output_buf_length));
    *max_output_buf_length = rec->max_output_buf_length;
    // Converts the delay to output samples: 15 input samples at r = 4 are reported as 4. IIR keeps
    // -1, since it has no single delay.
    if (delay != nullptr) *delay = d > 0 ? ceilDiv(d, r) : d;
    return rec;
}

// Filters one block and writes the outputs that are ready, returning their number or -1 for bad
// arguments. Blocks may differ in length up to the opened maximum, and a short one may yield no
// output.
int axDecimateProcess(AxDecimateRec *rec, const double *input, int n, double *output, int last_frame,
                      int *delay)
{
    if (rec == nullptr || (rec->firfilter == nullptr && rec->stages == nullptr)) return -1;
    axDebug(80, "axDecimateProcess", "input_buf_length = %ld, last_frame = %d, frame_count = %ld\n",
            static_cast<long>(n), last_frame, static_cast<long>(rec->frame_count));
    if (n < 0 || n > rec->max_input_buf_length || (n > 0 && input == nullptr)) {
        axWarning("axDecimateProcess: bad input length %d (largest %d)\n", n, rec->max_input_buf_length);
        return -1;
    }
    bool no_comp = rec->options & AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION;
    int r = rec->r, front = 0, d = 0;
    double *acc = rec->buffer->data;
    int acc_len = rec->buffer->length;
    double q;
    if (firRecord(rec)) {
        int hl = rec->firfilter->length;
        double *w = rec->work->data;
        int fftl = rec->work->length;
        // What the block does not fill must be 0, as it is the padding that takes the filter tail.
        std::fill(w, w + fftl, 0.0);
        int pos = 0;
        if (rec->frame_count == 0 && !no_comp && n > 0) {
            // The start is extended on the first call alone, and front shifts all positions of
            // that call by the samples put before the block. The output index and the buffer shift
            // below both allow for it.
            front = std::min(hl, n - 1);
            for (int j = 0; j < front; j++) w[pos++] = 2.0 * input[0] - input[front - j];
        }
        for (int i = 0; i < n; i++) w[pos++] = input[i];
        if (last_frame && !no_comp && n > 0) {
            int e = std::min(hl, n - 1);
            for (int i = 0; i < e; i++) w[pos++] = 2.0 * input[n - 1] - input[n - 2 - i];
        }
        axExecRealFFT(rec->fftrec, w, 0);
        axMultiplyPackedFFT(rec->fftrec, w, rec->spectrum->data);
        axExecRealFFT(rec->fftrec, w, 1);
        // Overlap-add: the buffer still holds the tail of earlier blocks, and this block's
        // response is added to it.
        for (int i = 0; i < fftl; i++) acc[i] += w[i];
        d = (hl - 1) / 2;
        if (delay != nullptr) *delay = ceilDiv(d - rec->offset, r);
        // q is how many filtered samples from offset on may be used. A middle block stops at its
        // own end, as later samples still lack the next block's share. The last block adds the
        // whole tail, or half of it when the delay is compensated: 1000 samples in one call with
        // offset 15 and d = 15 give q = 1000.
        if (!last_frame)
            q = n - rec->offset;
        else if (no_comp)
            q = hl + n - rec->offset - 1;
        else
            q = d + n - rec->offset;
    } else {
        // The memory in the stages persists between calls, so the filter runs on as if the blocks
        // were one signal.
        for (int i = 0; i < n; i++) acc[i] = stageStep(*rec->stages, input[i]);
        std::fill(acc + n, acc + acc_len, 0.0);
        if (delay != nullptr) *delay = -1;
        q = n - rec->offset;
    }
    // q is negative when the block ends before the next output position: offset 15 and n = 10 give
    // -5 and no output, and the new offset becomes 5.
    int count = std::max(0, ceilDiv(static_cast<int64_t>(q), r));
    // Never more than the caller's output area holds.
    count = std::min(count, rec->max_output_buf_length);
    axDebug(80, "axDecimateProcess", "offset = %ld, input_buf_length = %ld, output_length = %ld\n",
            static_cast<long>(rec->offset), static_cast<long>(n), static_cast<long>(count));
    for (int i = 0; i < count; i++) {
        int64_t k = rec->offset + static_cast<int64_t>(i) * r + front;
        output[i] = k >= 0 && k < acc_len ? acc[k] : 0.0;
    }
    rec->total_input += n;
    rec->total_output += count;
    // Carries the sampling phase into the next block. Offset 15, n = 1024 and r = 4 give 253
    // outputs and a new offset of 15 + 1012 - 1024 = 3, so the spacing of r holds across the
    // boundary.
    rec->offset = rec->offset + r * count - n;
    axDebug(80, "axDecimateProcess", "updated offset = %ld\n", static_cast<long>(rec->offset));
    // Moves the unfinished tail to the front, where it lines up with the first sample of the next
    // block. IIR needs no shift because each call overwrites its buffer.
    if (firRecord(rec) && !last_frame) axShiftArrayD(acc, acc_len, -(n + front));
    rec->frame_count++;
    return count;
}

// Returns 0 for a null record and 1 otherwise. The stages are released with delete and the record
// with free, matching how axDecimateOpen obtained them.
int axDecimateClose(AxDecimateRec *rec)
{
    if (rec == nullptr) return 0;
    axFreeFFT(rec->fftrec);
    xdvfree(rec->firfilter);
    xdvfree(rec->spectrum);
    xdvfree(rec->work);
    if (rec->chebyshev != nullptr) xdvsfree(rec->chebyshev);
    xdvfree(rec->state);
    xdvfree(rec->buffer);
    delete rec->stages;
    std::free(rec);
    return 1;
}
