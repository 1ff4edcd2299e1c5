#pragma once
// The FFT record: a prepared transform of one length for a batch of items,
// run by the internal radix-2 engine (Bluestein's method for lengths that
// are not powers of two), by worker threads for the items of a batch, or by
// an FFT plug-in.
//
// Arrays handed to a record hold batch items at the stride fftl. Execution
// returns 1 on success (or the plug-in operation's result), 0 on failure.

#include <cstdint>

#include "dsp/fft_core.h"
#include "vector/vector.h"

struct AxPlugin;
struct AxThread;
struct AxFFTRec;

// Jobs of a worker.
#define AX_FFT_JOB_NONE (-1)
#define AX_FFT_JOB_COMPLEX_FLOAT 0
#define AX_FFT_JOB_COMPLEX_DOUBLE 1
#define AX_FFT_JOB_REAL_FLOAT 2
#define AX_FFT_JOB_REAL_DOUBLE 3

struct AxFFTThreadRec {
    AxFFTRec *parent;
    AxFFTRec *fftrec; // the parent (internal engine) or a record of its own
    int index;        // handles batch item index + 1
    void *event;
    AxThread *thread;
    int job;
    void *data;
    void *imag;
    int inverse;
    int result; // the job's result, 1 for success
};

struct AxFFTRec {
    int order;
    int batch;
    int fftl;
    int precision;
    int reserved;
    int support_batch;
    int use_internal;
    int quit;
    int num_thread;
    AxFFTThreadRec *thread_recs;
    AxPlugin *plugin;
    void *plugin_instance;
    void *event_for_proc;
    void *mutex;
    int num_computing;
    int fftl_specified;
    DVector *phase;
    DVector *chirp;
    DVector *chirp_conj;
    DVector *chirp_filter;
    DVector *chirp_conj_filter;
    DVector *work;
    // 1 when the record loaded its plug-in from the default name and
    // releases it when freed.
    int owns_plugin;
    // Workers whose item failed during the current call.
    int num_failed;
};

// order > 0: log2 of the length; order <= 0: minus the length (lengths that
// are not powers of two use Bluestein's method). Refused with a warning:
// lengths 0 and 1 as -order, orders above 30, and batches whose arrays
// would not fit in an int.
AxFFTRec *axInitBatchedFFTByPlugin(AxPlugin *plugin, int order, int batch, int precision);
AxFFTRec *axInitBatchedFFT(int order, int batch, int precision);
AxFFTRec *axInitFFTByPlugin(AxPlugin *plugin, int order, int precision);
AxFFTRec *axInitFFT(int order, int precision);
AxFFTRec *axNewFFT(int order, int precision);

int axFreeFFT(AxFFTRec *rec);
// A new length (same forms as at creation); nothing when the length is the
// record's own. 0 when the order is refused (the record is unchanged then).
int axResetFFT(AxFFTRec *rec, int order);

int axGetFFTOrder(AxFFTRec *rec);
int axGetFFTBatch(AxFFTRec *rec);
int axGetFFTLength(AxFFTRec *rec);
int axGetFFTSpecifiedLength(AxFFTRec *rec);
int axGetFFTReserved(void);
// 1 when the record runs Bluestein's method (fftl differs from fftl_specified).
int axIsBluesteinFFT(AxFFTRec *rec);

int axExecFFT(AxFFTRec *rec, double *re, double *im, int inverse);
int axExecFFTF(AxFFTRec *rec, float *re, float *im, int inverse);
int axExecRealFFT(AxFFTRec *rec, double *data, int inverse);
int axExecRealFFTF(AxFFTRec *rec, float *data, int inverse);
int axExecFFTPower(AxFFTRec *rec, double *data, double power);
int axExecFFTPowerF(AxFFTRec *rec, float *data, float power);

// Internal forms: public_call 0 skips the Bluestein route and transforms at
// fftl on the record's own engine.
int _axExecFFT(AxFFTRec *rec, double *re, double *im, int inverse, int public_call);
int execRealFFT(AxFFTRec *rec, double *data, int inverse, int public_call);
int _axExecRealFFTF(AxFFTRec *rec, float *data, int inverse, int public_call);
int _axExecFFTPower(AxFFTRec *rec, double *data, double power, int public_call);
int _axExecFFTPowerF(AxFFTRec *rec, float *data, float power, int public_call);

// Transforms the vector in place: complex (real 0) or packed real (real 1).
// A vector shorter than the record's arrays grows with zeros.
int _dvfftex(AxFFTRec *rec, DVector *x, int inverse, int real, int public_call);

#include "dsp/bluestein.h"
#include "dsp/fft_plugin.h"
#include "dsp/fft_thread.h"
