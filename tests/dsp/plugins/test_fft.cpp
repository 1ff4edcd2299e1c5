// A test FFT plug-in ("FFT 1.3") on the library's own kernels. Built in
// variants: TFFT_BATCH sets the batch flag (it then transforms every item
// per call), TFFT_RESET gives it a reset operation, TFFT_FAIL makes an exec
// fail on an item marked with kTestFFTFailMarker, TFFT_TYPE overrides the
// type string.

#include "tests/dsp/plugins/test_fft.h"
#include "base/plugin/plugin.h"
#include "dsp/fft.h"
#include "dsp/spectrum.h"

#ifndef TFFT_TYPE
#define TFFT_TYPE AX_FFT_PLUGIN_TYPE
#endif

namespace {

TestFFTInstance *stateOf(void *fft_instance) { return static_cast<TestFFTInstance *>(fft_instance); }

// Built without TFFT_BATCH, a call handles just the one item its pointer refers to, whatever batch
// count initFFT stored.
int itemsPerCall(TestFFTInstance *s) { return TFFT_BATCH ? s->batch : 1; }

void *initInstance(const char *) { return new int(0); }
int freeInstance(void *instance)
{
    delete static_cast<int *>(instance);
    return 1;
}

void *initFFT(void *, int order, int batch, int precision)
{
    auto *s = new TestFFTInstance;
    s->order = order, s->batch = batch, s->precision = precision;
    return s;
}

int freeFFT(void *, void *fft_instance)
{
    delete stateOf(fft_instance);
    return 1;
}

int resetFFT(void *, void *fft_instance, int order)
{
    // Only the order changes. That is enough because nothing derived from it is cached in the
    // instance: the exec and power functions compute n from it on each call.
    stateOf(fft_instance)->order = order;
    stateOf(fft_instance)->resets++;
    return 1;
}

template <class T> bool marked(const T *data)
{
    // The exact comparison is sound in both precisions, since 12345 is representable in float as
    // well as double. Without TFFT_FAIL the test stops before it reads the data.
    return TFFT_FAIL && data[0] == static_cast<T>(kTestFFTFailMarker);
}

template <class T> int execComplex(void *, void *fft_instance, T *re, T *im, int inverse)
{
    TestFFTInstance *s = stateOf(fft_instance);
    // Counted before any item is looked at, so a call that fails on the marker still shows up in
    // exec_calls.
    s->exec_calls++;
    int n = 1 << s->order;
    for (int k = 0; k < itemsPerCall(s); k++) {
        // Items lie n values apart. A marked item ends the call at once: with the marker in item
        // 1, item 0 has already been through the kernel while item 1 and later ones have not.
        if (marked(re + k * n)) return 0;
        if constexpr (sizeof(T) == sizeof(double))
            axFFTCore(re + k * n, im + k * n, s->order, n, inverse);
        else
            axFFTCoreF(re + k * n, im + k * n, s->order, n, inverse);
    }
    return 1;
}

template <class T> int execReal(void *, void *fft_instance, T *data, int inverse)
{
    TestFFTInstance *s = stateOf(fft_instance);
    s->exec_calls++;
    int n = 1 << s->order;
    for (int k = 0; k < itemsPerCall(s); k++) {
        if (marked(data + k * n)) return 0;
        if constexpr (sizeof(T) == sizeof(double))
            axRealFFTCore(data + k * n, s->order, n, inverse);
        else
            axRealFFTCoreF(data + k * n, s->order, n, inverse);
    }
    return 1;
}

int powerDouble(void *, void *fft_instance, double *data, double exponent)
{
    TestFFTInstance *s = stateOf(fft_instance);
    // Power calls have their own counter and leave exec_calls alone, so a test can tell which path
    // was taken. This path ignores the fail marker.
    s->power_calls++;
    int n = 1 << s->order;
    for (int k = 0; k < itemsPerCall(s); k++) {
        axRealFFTCore(data + k * n, s->order, n, 0);
        axRealFFTToPower(data + k * n, n, exponent);
    }
    return 1;
}

AxFFTPluginRec fft_rec = [] {
    // Value initialisation leaves the operations not assigned below null.
    AxFFTPluginRec rec{};
    rec.header = {nullptr,
                  nullptr,
                  TFFT_TYPE,
                  TFFT_ID,
                  1001,
                  0,
                  AX_PLUGIN_FLAG_THREAD_SAFE | (TFFT_BATCH ? AX_FFT_PLUGIN_FLAG_BATCH : 0u),
                  nullptr,
                  nullptr,
                  "Test FFT",
                  "test FFT plug-in\n",
                  initInstance,
                  freeInstance,
                  nullptr,
                  nullptr};
    rec.init = initFFT;
    rec.free = freeFFT;
    rec.reset = TFFT_RESET ? resetFFT : nullptr;
    rec.exec_complex_float = execComplex<float>;
    rec.exec_complex_double = execComplex<double>;
    rec.exec_real_float = execReal<float>;
    rec.exec_real_double = execReal<double>;
    rec.power_double = powerDouble;
    return rec;
}();

} // namespace

// The header lives inside the static record, so the pointer stays valid while the plug-in is
// loaded and must not be freed.
AX_PLUGIN_EXPORT AxPluginRec *axGetPluginRec(void) { return &fft_rec.header; }
AX_PLUGIN_EXPORT int32_t axPluginSystemVersion(void) { return AX_PLUGIN_HOST_VERSION; }
AX_PLUGIN_EXPORT int32_t axPluginSupportedVersion(void) { return AX_PLUGIN_MIN_SYSTEM_VERSION; }
