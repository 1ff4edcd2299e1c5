// FFT plug-ins: loading through the plug-in core, the default plug-in name
// and the glue between a record and its plug-in's FFT instance.

#include "dsp/fft_plugin.h"

#include <mutex>

#include "base/debug.h"
#include "base/memory.h"
#include "dsp/fft.h"

namespace {

// The default name is read by every record creation, possibly on several
// threads: it lives under its own lock.
constinit std::mutex default_mutex;
// Empty means that no plug-in is the default, which is also the state at program start.
char default_name[256];

// The cast relies on AxFFTPluginRec beginning with its AxPluginRec header, and on the plug-in
// having passed axIsFFTPlugin.
const AxFFTPluginRec *fftRecord(AxPlugin *plugin)
{
    return plugin != nullptr ? reinterpret_cast<const AxFFTPluginRec *>(plugin->rec) : nullptr;
}

int isFFTPluginTest(AxPlugin *plugin, void *) { return axIsFFTPlugin(plugin); }

// The plug-in and its instances of a record, or NULL when not ready.
const AxFFTPluginRec *readyRecord(AxFFTRec *rec)
{
    // The record's own plugin_instance is not tested, because axResetFFT_Plugin must also work
    // without one. The other callers test it themselves.
    if (rec == nullptr || rec->plugin == nullptr || rec->plugin->instance == nullptr) return nullptr;
    return fftRecord(rec->plugin);
}

} // namespace

int axIsFFTPlugin(AxPlugin *plugin)
{
    if (plugin == nullptr || plugin->rec == nullptr) return 0;
    if (axEqPluginType(plugin, AX_FFT_PLUGIN_TYPE)) {
        axDebug(100, "axIsFFTPlugin", "plugin %s: AX_PLUGIN_FFT\n", axGetPluginName(plugin));
        return 1;
    }
    axDebug(100, "axIsFFTPlugin", "plugin %s: NOT AX_PLUGIN_FFT\n", axGetPluginName(plugin));
    return 0;
}

AxPlugin *axLoadFFTPlugin(const char *name)
{
    AxPlugin *plugin = axLoadPlugin(name);
    if (plugin == nullptr) {
        axDebug(20, "axLoadFFTPlugin", "axLoadPlugin failed\n");
        return nullptr;
    }
    // The type is tested first, so a plug-in of another kind is never given an instance. Either
    // failure releases the plug-in before returning.
    if (axIsFFTPlugin(plugin) && axInitPluginInstance(plugin)) return plugin;
    axDebug(20, "axLoadFFTPlugin", "axIsFFTPlugin or axInitPluginInstance failed\n");
    axFreePlugin(plugin);
    return nullptr;
}

int axUnloadFFTPlugin(AxPlugin *plugin)
{
    if (plugin == nullptr) return 0;
    // The instance goes before the plug-in that it belongs to. The result is that of axFreePlugin
    // alone.
    axFreePluginInstance(plugin);
    return axFreePlugin(plugin);
}

int axSetDefaultFFTPlugin(const char *name)
{
    // The null test has to stay first, since the later tests read the string.
    if (name == nullptr || name[0] == '\0' || axStrCaseCmp(name, "none") == 0 ||
        axStrCaseCmp(name, "default") == 0) {
        std::lock_guard<std::mutex> lock(default_mutex);
        default_name[0] = '\0';
        axDebug(20, "axSetDefaultFFTPlugin", "use default FFT\n");
        return 1;
    }
    // A trial load comes before the name is stored, so a failure leaves the old default in place.
    // It runs without the lock, and other threads can read the name meanwhile.
    AxPlugin *plugin = axLoadFFTPlugin(name);
    if (plugin == nullptr) {
        axDebug(20, "axSetDefaultFFTPlugin", "axLoadFFTPlugin failed: name = %s\n", name);
        return 0;
    }
    axDebug(20, "axSetDefaultFFTPlugin", "use %s\n", name);
    {
        std::lock_guard<std::mutex> lock(default_mutex);
        axStrCopy(default_name, sizeof(default_name), name);
    }
    // The trial plug-in has served its purpose; only its name is kept.
    axFreePluginInstance(plugin);
    axFreePlugin(plugin);
    return 1;
}

char *axGetDefaultFFTPlugin(char *buffer, int size)
{
    if (buffer == nullptr || size <= 0) return buffer;
    // The copy is made under the lock, so the caller never holds a pointer to the shared array and
    // cannot see a half-written name.
    std::lock_guard<std::mutex> lock(default_mutex);
    axStrCopy(buffer, size, default_name);
    return buffer;
}

int axGetNumFFTPlugin(void) { return axSearchSpecificPlugin(isFFTPluginTest, nullptr); }

char *xaxSearchFFTPluginFile(int *index)
{
    return xaxSearchSpecificPluginFile(index, isFFTPluginTest, nullptr);
}

int axInitFFT_Plugin(AxFFTRec *rec)
{
    if (rec == nullptr || rec->plugin == nullptr) return 0;
    // The plug-in's instance is created on first need. It is distinct from rec->plugin_instance,
    // the FFT instance made below for this record's order, batch and precision.
    if (rec->plugin->instance == nullptr && !axInitPluginInstance(rec->plugin)) return 0;
    const AxFFTPluginRec *prec = fftRecord(rec->plugin);
    if (prec == nullptr || prec->init == nullptr) return 0;
    axDebug(80, "axInitFFT_Plugin", "order = %ld, batch = %ld, precision = %d\n",
            static_cast<long>(rec->order), static_cast<long>(rec->batch), rec->precision);
    // This overwrites the pointer without freeing an earlier instance, so call axFreeFFT_Plugin
    // first, as axResetFFT_Plugin does. On failure it holds null and the exec calls return 0.
    rec->plugin_instance = prec->init(rec->plugin->instance, rec->order, rec->batch, rec->precision);
    return rec->plugin_instance != nullptr ? 1 : 0;
}

int axFreeFFT_Plugin(AxFFTRec *rec)
{
    const AxFFTPluginRec *prec = readyRecord(rec);
    if (prec == nullptr || rec->plugin_instance == nullptr) return 0;
    int result = prec->free != nullptr ? prec->free(rec->plugin->instance, rec->plugin_instance) : 0;
    // Cleared whatever free returned, or if there is no free operation, so a second call returns 0
    // instead of freeing twice.
    rec->plugin_instance = nullptr;
    return result;
}

int axResetFFT_Plugin(AxFFTRec *rec)
{
    const AxFFTPluginRec *prec = readyRecord(rec);
    if (prec == nullptr) return 0;
    // Only the order is handed over; a plug-in's reset gets no new batch or precision.
    if (prec->reset != nullptr && rec->plugin_instance != nullptr)
        return prec->reset(rec->plugin->instance, rec->plugin_instance, rec->order);
    // Without a reset operation or an FFT instance, rebuild from the record's current settings.
    // The result of the free is ignored because having nothing to free is fine here.
    axFreeFFT_Plugin(rec);
    return axInitFFT_Plugin(rec);
}

// Expands to a declaration and return statements, so it must end a function that has a parameter
// named rec. The op argument is pasted as a member name of the table. A record that is not ready,
// a missing operation or a missing FFT instance gives 0; otherwise the plug-in's own result is
// returned.
#define AX_FFT_PLUGIN_CALL(op, ...)                                                                          \
    const AxFFTPluginRec *prec = readyRecord(rec);                                                           \
    if (prec == nullptr || prec->op == nullptr || rec->plugin_instance == nullptr) return 0;                 \
    return prec->op(rec->plugin->instance, rec->plugin_instance, __VA_ARGS__)

int axExecFFTF_Plugin(AxFFTRec *rec, float *re, float *im, int inverse)
{
    axDebug(80, "axExecFFTF_Plugin", "in\n");
    AX_FFT_PLUGIN_CALL(exec_complex_float, re, im, inverse);
}

int axExecFFT_Plugin(AxFFTRec *rec, double *re, double *im, int inverse)
{
    axDebug(80, "axExecFFT_Plugin", "in\n");
    AX_FFT_PLUGIN_CALL(exec_complex_double, re, im, inverse);
}

int axExecRealFFTF_Plugin(AxFFTRec *rec, float *data, int inverse)
{
    axDebug(80, "axExecRealFFTF_Plugin", "in\n");
    AX_FFT_PLUGIN_CALL(exec_real_float, data, inverse);
}

int axExecRealFFT_Plugin(AxFFTRec *rec, double *data, int inverse)
{
    axDebug(80, "axExecRealFFT_Plugin", "in\n");
    AX_FFT_PLUGIN_CALL(exec_real_double, data, inverse);
}

int axExecFFTPowerF_Plugin(AxFFTRec *rec, float *data, float power)
{
    axDebug(80, "axExecFFTPowerF_Plugin", "in\n");
    // The power operations may be null in the table, in which case this returns 0 and leaves data
    // untouched.
    AX_FFT_PLUGIN_CALL(power_float, data, power);
}

int axExecFFTPower_Plugin(AxFFTRec *rec, double *data, double power)
{
    axDebug(80, "axExecFFTPower_Plugin", "in\n");
    AX_FFT_PLUGIN_CALL(power_double, data, power);
}
