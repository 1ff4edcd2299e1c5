#pragma once
// FFT plug-ins ("FFT 1.3"): the operation table, loading, the default
// plug-in name and the calls an FFT record makes.

#include "base/plugin/plugin.h"

#define AX_FFT_PLUGIN_TYPE "FFT 1.3"
// The plug-in transforms a whole batch in one call.
#define AX_FFT_PLUGIN_FLAG_BATCH 0x10000u

struct AxFFTRec;

struct AxFFTPluginRec {
    AxPluginRec header;
    void *(*init)(void *plugin_instance, int order, int batch, int precision);
    int (*free)(void *plugin_instance, void *fft_instance);
    int (*reset)(void *plugin_instance, void *fft_instance, int order); // may be NULL
    int (*exec_complex_float)(void *plugin_instance, void *fft_instance, float *re, float *im, int inverse);
    int (*exec_complex_double)(void *plugin_instance, void *fft_instance, double *re, double *im,
                               int inverse);
    int (*exec_real_float)(void *plugin_instance, void *fft_instance, float *data, int inverse);
    int (*exec_real_double)(void *plugin_instance, void *fft_instance, double *data, int inverse);
    int (*power_float)(void *plugin_instance, void *fft_instance, float *data, float exponent); // may be NULL
    int (*power_double)(void *plugin_instance, void *fft_instance, double *data,
                        double exponent); // may be NULL
};

int axIsFFTPlugin(AxPlugin *plugin);
AxPlugin *axLoadFFTPlugin(const char *name);
int axUnloadFFTPlugin(AxPlugin *plugin);
// NULL, "", "none" or "default" (any case) clear the name. 0 when the named
// plug-in cannot be loaded (the name is kept then).
int axSetDefaultFFTPlugin(const char *name);
// A copy of the default name into buffer (size bytes); the buffer.
char *axGetDefaultFFTPlugin(char *buffer, int size);
int axGetNumFFTPlugin(void);
// The name of the first FFT plug-in file from *index on (newly allocated),
// with *index set to its position: pass *index + 1 for the next one.
char *xaxSearchFFTPluginFile(int *index);

int axInitFFT_Plugin(AxFFTRec *rec);
int axFreeFFT_Plugin(AxFFTRec *rec);
int axResetFFT_Plugin(AxFFTRec *rec);
int axExecFFTF_Plugin(AxFFTRec *rec, float *re, float *im, int inverse);
int axExecFFT_Plugin(AxFFTRec *rec, double *re, double *im, int inverse);
int axExecRealFFTF_Plugin(AxFFTRec *rec, float *data, int inverse);
int axExecRealFFT_Plugin(AxFFTRec *rec, double *data, int inverse);
int axExecFFTPowerF_Plugin(AxFFTRec *rec, float *data, float power);
int axExecFFTPower_Plugin(AxFFTRec *rec, double *data, double power);
