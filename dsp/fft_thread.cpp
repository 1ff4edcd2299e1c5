// Worker threads of a batched FFT record. The caller sets the count of
// busy workers, hands out the items and waits on the completion event; the
// last worker to finish sets it.

#include "dsp/fft_thread.h"

#include <cstdint>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "base/thread.h"
#include "dsp/fft.h"
#include "dsp/fft_internal.h"

using namespace axdsp;

// Runs the items of a batch after the first in threads of their own, one per item.
// createBatchedFFTThread starts the threads, which then sleep on their own events;
// axDispatchFFTThreads fills in the job fields and wakes them, and waitFFTEventForProc collects
// the outcome. num_computing and num_failed are shared by the workers and the caller and change
// under the record's mutex. Each dispatch needs its wait before the next dispatch or
// destroyBatchedFFTThread, since job fields and counters are reused.
unsigned batchedFFTThread(void *arg)
{
    auto *t = static_cast<AxFFTThreadRec *>(arg);
    AxFFTRec *parent = t->parent;
    axDebug(20, "batchedFFTThread", "in\n");
    // quit is set while a worker may be starting, before any event orders
    // the two: it is read and set atomically.
    while (!__atomic_load_n(&parent->quit, __ATOMIC_ACQUIRE)) {
        axWaitEvent(t->event);
        // destroyBatchedFFTThread wakes the worker through the same event, so quit is tested
        // again; otherwise that wake-up would be counted as a finished job.
        if (__atomic_load_n(&parent->quit, __ATOMIC_ACQUIRE)) break;
        // A worker woken without data counts as successful but still goes through the countdown,
        // or the caller would wait forever.
        int result = 1;
        if (t->data != nullptr) {
            static const char *names[] = {"axExecFFTF", "axExecFFT", "axExecRealFFTF", "execRealFFT"};
            if (t->job >= 0 && t->job <= 3) axDebug(80, names[t->job], "in\n");
            result = runFFTJob(t->fftrec, t->job, t->data, t->imag, t->inverse);
        }
        t->result = result;
        // The decrement and the test for zero form one step under the mutex, so with 3 workers the
        // count goes 2, 1, 0 and a single one sees 0.
        axLockMutex(parent->mutex);
        axDebug(100, "batchedFFTThread", "original thread_rec->parent->num_computing = %ld\n",
                static_cast<long>(parent->num_computing));
        if (result != 1) parent->num_failed++;
        parent->num_computing--;
        if (parent->num_computing <= 0) {
            axDebug(100, "batchedFFTThread", "axSetEvent for thread_rec->parent->event_for_proc\n");
            axSetEvent(parent->event_for_proc);
        }
        axUnlockMutex(parent->mutex);
    }
    axDebug(20, "batchedFFTThread", "done\n");
    return 0;
}

int createBatchedFFTThread(AxFFTRec *rec)
{
    if (rec == nullptr) return -1;
    axDebug(20, "createBatchedFFTThread", "in: batch = %ld, support_batch = %d\n",
            static_cast<long>(rec->batch), rec->support_batch);
    rec->quit = 0;
    rec->num_thread = 0;
    if (rec->batch < 2 || rec->support_batch) return 0;
    int count = rec->batch - 1;
    if (static_cast<int64_t>(sizeof(AxFFTThreadRec)) * count > INT32_MAX) {
        axWarning("FFT batch %d needs too many worker threads\n", rec->batch);
        return -1;
    }
    rec->thread_recs =
        static_cast<AxFFTThreadRec *>(xaxMalloc(static_cast<int>(sizeof(AxFFTThreadRec)) * count));
    if (rec->thread_recs == nullptr) return -1;
    // Zeroed so that the cleanup after a partial start can tell by NULL which threads and FFT
    // records exist.
    memset(rec->thread_recs, 0, sizeof(AxFFTThreadRec) * count);
    rec->mutex = axCreateMutex(nullptr);
    rec->event_for_proc = axCreateEvent(0, 1);
    rec->num_thread = count;
    if (rec->mutex == nullptr || rec->event_for_proc == nullptr) return -1;
    for (int k = 0; k < count; k++) {
        AxFFTThreadRec *t = &rec->thread_recs[k];
        // The fields are set before axCreateThread, as the new thread reads parent and event at
        // once.
        t->parent = rec;
        t->index = k;
        t->job = AX_FFT_JOB_NONE;
        // A plug-in's FFT instance serves one thread: each worker makes its own.
        t->fftrec =
            rec->use_internal ? rec : axInitBatchedFFTByPlugin(rec->plugin, rec->order, 1, rec->precision);
        t->event = axCreateEvent(0, 0);
        t->thread = t->fftrec != nullptr && t->event != nullptr
                        ? axCreateThread(0, AX_THREAD_PRIORITY_NORMAL, batchedFFTThread, t)
                        : nullptr;
        if (t->thread == nullptr) {
            axDebug(20, "createBatchedFFTThread", "thread error: k = %ld\n", static_cast<long>(k));
            // Limits the cleanup to entries that were reached: a failure at k = 2 leaves 3 for
            // destroyBatchedFFTThread, the half-made one included.
            rec->num_thread = k + 1;
            return -1;
        }
    }
    axDebug(20, "createBatchedFFTThread", "thread started: num_thread = %ld\n",
            static_cast<long>(rec->num_thread));
    return rec->num_thread;
}

int axDispatchFFTThreads(AxFFTRec *rec, int job, void *data, void *imag, int inverse)
{
    if (rec == nullptr || rec->num_thread <= 0) return 0;
    axLockMutex(rec->mutex);
    // Set before a worker is woken, or an early finisher would decrement the old count.
    rec->num_computing = rec->num_thread;
    rec->num_failed = 0;
    axUnlockMutex(rec->mutex);
    // Also before the wake-ups: a reset afterwards could wipe out the signal of workers that had
    // already finished.
    axResetEvent(rec->event_for_proc);
    size_t element =
        job == AX_FFT_JOB_COMPLEX_FLOAT || job == AX_FFT_JOB_REAL_FLOAT ? sizeof(float) : sizeof(double);
    for (int k = 1; k <= rec->num_thread; k++) {
        AxFFTThreadRec *t = &rec->thread_recs[k - 1];
        // Byte offset of item k; item 0 stays with the caller. Floats with fftl 1024 and k = 3
        // give 4 * 3 * 1024 = 12288.
        size_t offset = element * static_cast<size_t>(k) * static_cast<size_t>(rec->fftl);
        t->job = job;
        t->data = data != nullptr ? static_cast<char *>(data) + offset : nullptr;
        t->imag = imag != nullptr ? static_cast<char *>(imag) + offset : nullptr;
        t->inverse = inverse;
        t->result = 0;
        // Comes last, so that the worker finds its job fields complete.
        axSetEvent(t->event);
    }
    return 1;
}

int waitFFTEventForProc(AxFFTRec *rec)
{
    if (rec == nullptr || rec->num_thread <= 0) return 0;
    axDebug(100, "waitFFTEventForProc", "before axWaitEvent for fftrec->event_for_proc\n");
    axWaitEvent(rec->event_for_proc);
    axDebug(100, "waitFFTEventForProc", "after axWaitEvent for fftrec->event_for_proc\n");
    for (int k = 0; k < rec->num_thread; k++) {
        AxFFTThreadRec *t = &rec->thread_recs[k];
        t->job = AX_FFT_JOB_NONE;
        t->data = t->imag = nullptr;
        t->inverse = 0;
    }
    axLockMutex(rec->mutex);
    int failed = rec->num_failed;
    axUnlockMutex(rec->mutex);
    return failed > 0 ? -1 : 1;
}

int destroyBatchedFFTThread(AxFFTRec *rec)
{
    if (rec == nullptr || rec->num_thread <= 0) return 0;
    axDebug(20, "destroyBatchedFFTThread", "in\n");
    // quit comes before the wake-ups, so a worker that wakes finds it set and leaves its loop.
    __atomic_store_n(&rec->quit, 1, __ATOMIC_RELEASE);
    axSetEvent(rec->event_for_proc);
    for (int k = 0; k < rec->num_thread; k++) {
        AxFFTThreadRec *t = &rec->thread_recs[k];
        t->job = AX_FFT_JOB_NONE;
        t->data = t->imag = nullptr;
        axSetEvent(t->event);
        if (t->thread != nullptr) {
            // The thread must have ended before its event and FFT record, and after the loop the
            // shared mutex, are released.
            waitThreadWin(t->thread);
            axDestroyThread(t->thread);
            t->thread = nullptr;
        }
        axDestroyEvent(t->event);
        t->event = nullptr;
        // With use_internal the worker shares rec itself, which is not this function's to free.
        if (t->fftrec != nullptr && t->fftrec != rec) axFreeFFT(t->fftrec);
        t->fftrec = nullptr;
    }
    axDestroyEvent(rec->event_for_proc);
    rec->event_for_proc = nullptr;
    axDestroyMutex(rec->mutex);
    rec->mutex = nullptr;
    axFree(rec->thread_recs);
    rec->thread_recs = nullptr;
    rec->num_thread = 0;
    rec->quit = 0;
    axDebug(20, "destroyBatchedFFTThread", "done\n");
    return 1;
}
