// The FFT record: creation, reset, release, getters and the routing of the
// execution operations to Bluestein's method, the workers, the plug-in or
// the internal kernels.

#include "dsp/fft.h"

#include <climits>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "dsp/fft_internal.h"
#include "dsp/fft_kernel.h"
#include "dsp/spectrum.h"
#include "vector/plugin_hook.h"
#include "vector/vector.h"

namespace axdsp {

// Returns the smallest m with 2^m >= n: 1000 and 1024 both give 10, 1025 gives 11, and any n of 1
// or less gives 0. The shift is done in 64 bits so that lengths near the int limit, and their
// doubles, can be compared.
int ceilLog2(int64_t n)
{
    int m = 0;
    while ((static_cast<int64_t>(1) << m) < n) m++;
    return m;
}

// Turns the caller's order argument into the three lengths of a record. A positive value is a
// power-of-two order: 10 gives 1024 points. A negative value is a length: -1000 gives
// fftl_specified 1000 with order 11 and fftl 2048. Zero and -1 are refused as too short. On
// failure *out is left unwritten.
bool fftLengths(int order_arg, FFTLengths *out)
{
    if (order_arg > 0) {
        if (order_arg > kMaxOrder) {
            axWarning("FFT order %d is too large (at most %d)\n", order_arg, kMaxOrder);
            return false;
        }
        *out = FFTLengths{order_arg, 1 << order_arg, 1 << order_arg};
        return true;
    }
    // Widened before the negation, because the most negative int has no positive counterpart in 32
    // bits.
    int64_t n = -static_cast<int64_t>(order_arg);
    if (n < 2) {
        axWarning("FFT length %lld is too small (at least 2)\n", static_cast<long long>(n));
        return false;
    }
    int m = ceilLog2(n);
    axDebug(20, "checkBluesteinRequired", "fftl_specified = %ld, order = %ld, fftl = %ld\n",
            static_cast<long>(order_arg), static_cast<long>(m),
            m <= kMaxOrder ? static_cast<long>(1L << m) : -1L);
    // A length that is already a power of two needs no Bluestein step: -1024 ends up the same as
    // order 10, with fftl equal to fftl_specified.
    if ((static_cast<int64_t>(1) << m) == n) {
        if (m > kMaxOrder) {
            axWarning("FFT length %lld is too large\n", static_cast<long long>(n));
            return false;
        }
        *out = FFTLengths{m, static_cast<int>(n), static_cast<int>(n)};
        return true;
    }
    // Bluestein's method computes an n-point transform as a convolution, which needs at least 2n -
    // 1 points to avoid wrap-around. For n = 1000 that is 1999, so order 11.
    int order = ceilLog2(2 * n - 1);
    if (order > kMaxOrder) {
        axWarning("FFT length %lld is too large\n", static_cast<long long>(n));
        return false;
    }
    *out = FFTLengths{order, 1 << order, static_cast<int>(n)};
    axDebug(20, "axUpdateBluesteinFFTOrder",
            "fftrec->fftl_specified = %ld, fftrec->order = %ld, fftrec->fftl = %ld\n",
            static_cast<long>(out->fftl_specified), static_cast<long>(out->order),
            static_cast<long>(out->fftl));
    return true;
}

// Runs one job on the calling thread, through the plug-in if the record has one and otherwise
// through the internal kernels. Both work on the record's fftl points, so a Bluestein record is
// transformed here at its padded length. The real jobs ignore imag, and an unknown job returns 0.
int runFFTJob(AxFFTRec *rec, int job, void *data, void *imag, int inverse)
{
    if (rec->plugin != nullptr) {
        switch (job) {
        case AX_FFT_JOB_COMPLEX_FLOAT:
            return axExecFFTF_Plugin(rec, static_cast<float *>(data), static_cast<float *>(imag), inverse);
        case AX_FFT_JOB_COMPLEX_DOUBLE:
            return axExecFFT_Plugin(rec, static_cast<double *>(data), static_cast<double *>(imag), inverse);
        case AX_FFT_JOB_REAL_FLOAT: return axExecRealFFTF_Plugin(rec, static_cast<float *>(data), inverse);
        case AX_FFT_JOB_REAL_DOUBLE: return axExecRealFFT_Plugin(rec, static_cast<double *>(data), inverse);
        default: return 0;
        }
    }
    switch (job) {
    case AX_FFT_JOB_COMPLEX_FLOAT:
        return axFFTCoreF(static_cast<float *>(data), static_cast<float *>(imag), rec->order, rec->fftl,
                          inverse);
    case AX_FFT_JOB_COMPLEX_DOUBLE:
        return axFFTCore(static_cast<double *>(data), static_cast<double *>(imag), rec->order, rec->fftl,
                         inverse);
    case AX_FFT_JOB_REAL_FLOAT:
        return axRealFFTCoreF(static_cast<float *>(data), rec->order, rec->fftl, inverse);
    case AX_FFT_JOB_REAL_DOUBLE:
        return axRealFFTCore(static_cast<double *>(data), rec->order, rec->fftl, inverse);
    default: return 0;
    }
}

// Hands the job to the workers first, so that they run while this thread does its own part with
// runFFTJob. The name only labels the debug output.
int executeBatch(AxFFTRec *rec, int job, void *data, void *imag, int inverse, const char *name)
{
    axDispatchFFTThreads(rec, job, data, imag, inverse);
    axDebug(80, name, "in\n");
    int result = runFFTJob(rec, job, data, imag, inverse);
    // The wait is needed even when this thread's own part failed, since workers may still be
    // writing to the caller's arrays. A negative wait turns the whole call into a failure.
    if (waitFFTEventForProc(rec) < 0) result = 0;
    return result;
}

} // namespace axdsp

using namespace axdsp;

namespace {

void freeBluesteinVectors(AxFFTRec *rec)
{
    // The pointers are cleared as well as freed because the record can outlive this call:
    // axResetFFT refills them only for a Bluestein length, and releaseRecord goes over them again
    // later.
    DVector **vectors[] = {
        &rec->phase, &rec->chirp, &rec->chirp_conj, &rec->chirp_filter, &rec->chirp_conj_filter, &rec->work};
    for (DVector **v : vectors) {
        xdvfree(*v);
        *v = nullptr;
    }
}

// Also takes down half-built records, which works because the record is zeroed at creation. The
// workers go before the plug-in, since their own engines may still use it. A plug-in passed in by
// the caller is detached but stays loaded; only one loaded by the record itself is unloaded.
void releaseRecord(AxFFTRec *rec)
{
    freeBluesteinVectors(rec);
    destroyBatchedFFTThread(rec);
    if (rec->plugin != nullptr) {
        axFreeFFT_Plugin(rec);
        if (rec->owns_plugin) axUnloadFFTPlugin(rec->plugin);
        rec->plugin = nullptr;
    }
    axFree(rec);
}

// The engine of a new or reset record: the plug-in's FFT instance, or the
// internal kernels.
bool startEngine(AxFFTRec *rec)
{
    if (rec->plugin != nullptr) {
        if (!axInitFFT_Plugin(rec)) {
            axDebug(20, "axInitBatchedFFTByPlugin", "axInitFFT_Plugin failed\n");
            return false;
        }
        rec->support_batch = axTestPluginFlags(rec->plugin, AX_FFT_PLUGIN_FLAG_BATCH) ? 1 : 0;
        axDebug(20, "axInitBatchedFFTByPlugin", "%s: support_batch = %d\n", axGetPluginName(rec->plugin),
                rec->support_batch);
        return true;
    }
    axDebug(20, "axInitFFTArch", "precision = %d, fftl = %ld\n", rec->precision,
            static_cast<long>(rec->fftl));
    axDebug(20, "axInitFFTArch", "normal internal FFT is used\n");
    // axResetFFT reads this flag: a threaded record may change its transform length only when it
    // runs on the internal kernels.
    rec->use_internal = 1;
    return true;
}

// Keeps the element count of a whole batch within int, which _dvfftex relies on when it multiplies
// fftl by batch. The product is formed in 64 bits, so 2^31 is seen as one too many instead of
// wrapping.
bool arraysFit(int fftl, int batch) { return static_cast<int64_t>(fftl) * batch <= INT32_MAX; }

// Grows x with zeros to n elements when it is shorter.
bool growVector(DVector *x, int n)
{
    if (x->length >= n) return true;
    // Marks where the zero fill starts: growing from 1000 to 1024 clears the last 24 elements and
    // leaves the samples alone.
    int old = x->length;
    if (xdvrealloc(x, n) == nullptr) return false;
    memset(x->data + old, 0, sizeof(double) * (n - old));
    if (x->imag != nullptr) memset(x->imag + old, 0, sizeof(double) * (n - old));
    return true;
}

// Gives x a zero imaginary part when it has none.
bool ensureImag(DVector *x)
{
    if (x->imag != nullptr) return true;
    if (dvialloc(x) == nullptr) return false;
    if (x->length > 0) memset(x->imag, 0, sizeof(double) * x->length);
    return true;
}

// Converts transformed items to power in place, from item first to the end of the batch. Items lie
// fftl elements apart, but each is converted at fftl_specified: with 2048 and 1000, item 2 starts
// at element 4096 and is read as a 1000-point spectrum.
template <class T> void powerItems(AxFFTRec *rec, T *data, int first, T power)
{
    for (int k = first; k < rec->batch; k++) {
        if constexpr (sizeof(T) == sizeof(double))
            axRealFFTToPower(data + static_cast<int64_t>(k) * rec->fftl, rec->fftl_specified, power);
        else
            axRealFFTToPowerF(data + static_cast<int64_t>(k) * rec->fftl, rec->fftl_specified, power);
    }
}

} // namespace

// Builds a record in a fixed order: lengths, engine, workers, then the Bluestein vectors, each
// step using what the earlier ones set. The result is NULL on any failure, with everything
// acquired so far released. The caller frees the record with axFreeFFT.
AxFFTRec *axInitBatchedFFTByPlugin(AxPlugin *plugin, int order, int batch, int precision)
{
    axDebug(20, "axInitBatchedFFTByPlugin", "in: order = %ld, batch = %ld\n", static_cast<long>(order),
            static_cast<long>(batch));
    FFTLengths lengths;
    if (!fftLengths(order, &lengths)) return nullptr;
    if (batch < 2) batch = 1;
    // Checked before the allocation, so a refusal has nothing to undo.
    if (!arraysFit(lengths.fftl, batch)) {
        axWarning("FFT batch %d of %d points is too large\n", batch, lengths.fftl);
        return nullptr;
    }
    auto *rec = static_cast<AxFFTRec *>(xaxMalloc(sizeof(AxFFTRec)));
    if (rec == nullptr) return nullptr;
    // releaseRecord depends on these zeros to tell what has been set up when a later step fails.
    memset(rec, 0, sizeof(AxFFTRec));
    rec->precision = precision;
    rec->batch = batch;
    rec->reserved = 10;
    rec->order = lengths.order;
    rec->fftl = lengths.fftl;
    rec->fftl_specified = lengths.fftl_specified;
    axDebug(20, "axInitBatchedFFTByPlugin", "fftl_specified = %ld, order = %ld, fftl = %ld\n",
            static_cast<long>(rec->fftl_specified), static_cast<long>(rec->order),
            static_cast<long>(rec->fftl));
    if (plugin == nullptr) {
        char name[256];
        axGetDefaultFFTPlugin(name, sizeof(name));
        // A default plug-in that fails to load is not an error: plugin stays NULL and startEngine
        // falls back to the internal kernels.
        if (name[0] != '\0' && (plugin = axLoadFFTPlugin(name)) != nullptr) rec->owns_plugin = 1;
    }
    rec->plugin = plugin;
    if (!startEngine(rec)) {
        releaseRecord(rec);
        return nullptr;
    }
    if (createBatchedFFTThread(rec) < 0 || (rec->fftl != rec->fftl_specified && !axInitBluesteinFFT(rec))) {
        releaseRecord(rec);
        return nullptr;
    }
    axDebug(20, "axInitBatchedFFTByPlugin", "fftrec->precision = %d, fftrec->fftl = %ld\n", rec->precision,
            static_cast<long>(rec->fftl));
    return rec;
}

AxFFTRec *axInitBatchedFFT(int order, int batch, int precision)
{
    return axInitBatchedFFTByPlugin(nullptr, order, batch, precision);
}

// A plug-in given here is not owned by the record, so the caller must keep it loaded until
// axFreeFFT has run.
AxFFTRec *axInitFFTByPlugin(AxPlugin *plugin, int order, int precision)
{
    return axInitBatchedFFTByPlugin(plugin, order, 1, precision);
}

AxFFTRec *axInitFFT(int order, int precision)
{
    return axInitBatchedFFTByPlugin(nullptr, order, 1, precision);
}
AxFFTRec *axNewFFT(int order, int precision)
{
    return axInitBatchedFFTByPlugin(nullptr, order, 1, precision);
}

int axFreeFFT(AxFFTRec *rec)
{
    if (rec == nullptr) return 0;
    releaseRecord(rec);
    return 1;
}

// Changes the length of an existing record, keeping its batch, precision and engine. The argument
// is read as at creation. Returns 1 at once if nothing changes. Lengths 1000 and 1020 both have
// order 11, yet they need different chirps, so such a reset goes through.
int axResetFFT(AxFFTRec *rec, int order)
{
    if (rec == nullptr) return 0;
    FFTLengths lengths;
    if (!fftLengths(order, &lengths)) return 0;
    // The length decides, not the order alone: a Bluestein record shares its
    // order with other lengths.
    if (lengths.order == rec->order && lengths.fftl_specified == rec->fftl_specified) return 1;
    if (!arraysFit(lengths.fftl, rec->batch)) {
        axWarning("FFT batch %d of %d points is too large\n", rec->batch, lengths.fftl);
        return 0;
    }
    // Workers keep their own records (plug-in engines) of the first order;
    // refuse a new transform length they could not follow.
    if (rec->num_thread > 0 && !rec->use_internal && lengths.fftl != rec->fftl) {
        axWarning("a batched FFT record on a plug-in cannot change its transform length\n");
        return 0;
    }
    // All refusals that must leave the record usable at its old length belong above this point;
    // from here on the old vectors and lengths are gone.
    freeBluesteinVectors(rec);
    rec->order = lengths.order;
    rec->fftl = lengths.fftl;
    rec->fftl_specified = lengths.fftl_specified;
    if (rec->plugin != nullptr) {
        if (!axResetFFT_Plugin(rec)) return 0;
    } else {
        // The result can be ignored, because without a plug-in startEngine has no failing path.
        startEngine(rec);
    }
    if (rec->fftl != rec->fftl_specified && !axInitBluesteinFFT(rec)) return 0;
    return 1;
}

int axGetFFTOrder(AxFFTRec *rec) { return rec != nullptr ? rec->order : 0; }
int axGetFFTBatch(AxFFTRec *rec) { return rec != nullptr ? rec->batch : 0; }
// This is the padded length, 2048 for a 1000-point record; axGetFFTSpecifiedLength gives the 1000.
// Batch arrays must be laid out with this one.
int axGetFFTLength(AxFFTRec *rec) { return rec != nullptr ? rec->fftl : 0; }
int axGetFFTSpecifiedLength(AxFFTRec *rec) { return rec != nullptr ? rec->fftl_specified : 0; }
int axGetFFTReserved(void) { return 10; }
int axIsBluesteinFFT(AxFFTRec *rec) { return rec != nullptr && rec->fftl != rec->fftl_specified ? 1 : 0; }

// With public_call 0 the Bluestein routing is skipped and the plain fftl-point transform runs,
// even on a record opened for another length. With 1 the caller gets the length it asked for.
int _axExecFFT(AxFFTRec *rec, double *re, double *im, int inverse, int public_call)
{
    if (rec == nullptr || re == nullptr || im == nullptr) return 0;
    if (public_call && axIsBluesteinFFT(rec)) return _axExecBluesteinFFT(rec, re, im, inverse);
    return executeBatch(rec, AX_FFT_JOB_COMPLEX_DOUBLE, re, im, inverse, "axExecFFT");
}

int axExecFFT(AxFFTRec *rec, double *re, double *im, int inverse)
{
    return _axExecFFT(rec, re, im, inverse, 1);
}

int axExecFFTF(AxFFTRec *rec, float *re, float *im, int inverse)
{
    if (rec == nullptr || re == nullptr || im == nullptr) return 0;
    if (axIsBluesteinFFT(rec)) return _axExecBluesteinFFTF(rec, re, im, inverse);
    return executeBatch(rec, AX_FFT_JOB_COMPLEX_FLOAT, re, im, inverse, "axExecFFTF");
}

int execRealFFT(AxFFTRec *rec, double *data, int inverse, int public_call)
{
    if (rec == nullptr || data == nullptr) return 0;
    if (public_call && axIsBluesteinFFT(rec)) return _axExecBluesteinRealFFT(rec, data, inverse);
    return executeBatch(rec, AX_FFT_JOB_REAL_DOUBLE, data, nullptr, inverse, "execRealFFT");
}

int axExecRealFFT(AxFFTRec *rec, double *data, int inverse) { return execRealFFT(rec, data, inverse, 1); }

int _axExecRealFFTF(AxFFTRec *rec, float *data, int inverse, int public_call)
{
    if (rec == nullptr || data == nullptr) return 0;
    if (public_call && axIsBluesteinFFT(rec)) return _axExecBluesteinRealFFTF(rec, data, inverse);
    return executeBatch(rec, AX_FFT_JOB_REAL_FLOAT, data, nullptr, inverse, "axExecRealFFTF");
}

int axExecRealFFTF(AxFFTRec *rec, float *data, int inverse) { return _axExecRealFFTF(rec, data, inverse, 1); }

namespace {

// The element size selects the float or double entry. False means that execPower must do a forward
// transform and convert the items itself.
template <class T> bool hasPowerOp(AxFFTRec *rec)
{
    if (rec->plugin == nullptr || rec->plugin->rec == nullptr) return false;
    auto *prec = reinterpret_cast<AxFFTPluginRec *>(rec->plugin->rec);
    if constexpr (sizeof(T) == sizeof(double))
        return prec->power_double != nullptr;
    else
        return prec->power_float != nullptr;
}

// Replaces each item by its power spectrum in place, by one of three routes: Bluestein transform,
// the plug-in's own power operation, or an ordinary forward transform. The first and last convert
// all items here, and only if the transform succeeded.
template <class T> int execPower(AxFFTRec *rec, T *data, T power, int public_call)
{
    constexpr bool is_double = sizeof(T) == sizeof(double);
    if (rec == nullptr || data == nullptr) return 0;
    if (public_call && axIsBluesteinFFT(rec)) {
        int result;
        if constexpr (is_double)
            result = _axExecBluesteinRealFFT(rec, data, 0);
        else
            result = _axExecBluesteinRealFFTF(rec, data, 0);
        if (result) powerItems(rec, data, 0, power);
        return result;
    }
    int job = is_double ? AX_FFT_JOB_REAL_DOUBLE : AX_FFT_JOB_REAL_FLOAT;
    const char *name = is_double ? "execRealFFT" : "axExecRealFFTF";
    if (hasPowerOp<T>(rec)) {
        // The plug-in's power covers item 0 (or the batch); the workers'
        // items get a forward transform, converted here.
        axDispatchFFTThreads(rec, job, data, nullptr, 0);
        axDebug(80, name, "in\n");
        int result;
        if constexpr (is_double)
            result = axExecFFTPower_Plugin(rec, data, power);
        else
            result = axExecFFTPowerF_Plugin(rec, data, power);
        int waited = waitFFTEventForProc(rec);
        if (waited < 0) return 0;
        // A positive wait means workers transformed the items after the first, which are still
        // spectra, so conversion starts at 1. At zero the plug-in's call has covered everything,
        // and converting again would spoil it.
        if (waited > 0) powerItems(rec, data, 1, power);
        return result;
    }
    int result = executeBatch(rec, job, data, nullptr, 0, name);
    if (result) powerItems(rec, data, 0, power);
    return result;
}

} // namespace

int _axExecFFTPower(AxFFTRec *rec, double *data, double power, int public_call)
{
    return execPower(rec, data, power, public_call);
}

int axExecFFTPower(AxFFTRec *rec, double *data, double power) { return execPower(rec, data, power, 1); }

int _axExecFFTPowerF(AxFFTRec *rec, float *data, float power, int public_call)
{
    return execPower(rec, data, power, public_call);
}

int axExecFFTPowerF(AxFFTRec *rec, float *data, float power) { return execPower(rec, data, power, 1); }

int _dvfftex(AxFFTRec *rec, DVector *x, int inverse, int real, int public_call)
{
    // An empty vector may have no buffer yet: it grows like a short one.
    if (rec == nullptr || x == nullptr || (x->data == nullptr && x->length > 0)) return 0;
    axDebug(80, "_dvfftex",
            "public_call = %d, x->length = %ld, fftrec->fftl_specified = %ld, fftrec->fftl = %ld, "
            "fftrec->batch = "
            "%ld\n",
            public_call, static_cast<long>(x->length), static_cast<long>(rec->fftl_specified),
            static_cast<long>(rec->fftl), static_cast<long>(rec->batch));
    if (public_call && axIsBluesteinFFT(rec)) return _dvfftexBluestein(rec, x, inverse, real);
    dvsync(x);
    // Cannot overflow, since arraysFit was checked for this pair at creation and at each reset.
    int total = rec->fftl * rec->batch;
    // A short vector is padded with zeros to the full batch. A longer one keeps its length, and
    // the elements beyond total are not part of the transform.
    if (!growVector(x, total)) return 0;
    axDebug(80, "_dvfftex", "x->length = %ld\n", static_cast<long>(x->length));
    int result;
    if (real) {
        result = executeBatch(rec, AX_FFT_JOB_REAL_DOUBLE, x->data, nullptr, inverse, "execRealFFT");
    } else {
        // Done after the growth, so that the imaginary part is cleared over the full length the
        // transform reads.
        if (!ensureImag(x)) return 0;
        result = executeBatch(rec, AX_FFT_JOB_COMPLEX_DOUBLE, x->data, x->imag, inverse, "axExecFFT");
    }
    dvunlockcore(x, 1);
    return result;
}
