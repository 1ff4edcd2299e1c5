// Worker threads of a constant-Q record: the channels from DC to Nyquist
// split into contiguous ranges of about equal work (the sum of their
// coefficient counts), one per worker; every run wakes them all and waits
// for the last one.

#include <cmath>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "base/thread.h"
#include "dsp/cqt.h"
#include "dsp/cqt_internal.h"

using namespace axcqt;

namespace {

// Call only when no worker is running, since workers lock the mutex and signal the event. The
// cleared pointers keep the record from holding freed objects.
void releaseSync(AxCQTRec *record)
{
    axDestroyEvent(record->done_event);
    axDestroyMutex(record->mutex);
    xdvfree(record->cumulative_M);
    record->done_event = nullptr;
    record->mutex = nullptr;
    record->cumulative_M = nullptr;
}

// Stops and joins the workers 0 .. count - 1.
void stopWorkers(AxCQTRec *record, int count)
{
    // Must be set before the events: a woken worker tests quit first and would otherwise start a
    // job.
    record->quit = 1;
    axSetEvent(record->done_event);
    for (int k = 0; k < count; k++) axSetEvent(record->thread_recs[k].event);
    // Each thread is joined before its event and the array are freed, because it waits on that
    // event through its entry. The entry whose creation failed has no thread to join.
    for (int k = 0; k < count; k++) {
        AxCQTThreadRec *t = &record->thread_recs[k];
        if (t->thread != nullptr) {
            waitThreadWin(t->thread);
            axDestroyThread(t->thread);
        }
        axDestroyEvent(t->event);
    }
    axFree(record->thread_recs);
    record->thread_recs = nullptr;
}

} // namespace

// Returns 1 with num_thread 0 when no workers are wanted, and 0 on failure. Failure also sets
// num_thread to 0, which sends later inverse runs through the calling thread.
int axCQTThreadInitialize(AxCQTRec *record)
{
    if (record == nullptr) return 0;
    if (record->num_thread <= 0 || record->total_nbins < 1) {
        record->num_thread = 0;
        return 1;
    }
    // Every worker takes at least one channel: more could not be made, and
    // the table's size must stay within an int.
    if (record->num_thread > record->total_nbins) record->num_thread = record->total_nbins;
    record->quit = 0;
    record->mutex = axCreateMutex(nullptr);
    record->done_event = axCreateEvent(0, 0);
    int n = record->total_nbins - 1;
    record->cumulative_M = xdvalloc(record->total_nbins);
    record->thread_recs =
        static_cast<AxCQTThreadRec *>(xaxMalloc(sizeof(AxCQTThreadRec) * record->num_thread));
    if (record->mutex == nullptr || record->done_event == nullptr || record->cumulative_M == nullptr ||
        record->thread_recs == nullptr) {
        axWarning("Can't create the CQT worker threads.\n");
        axFree(record->thread_recs);
        record->thread_recs = nullptr;
        releaseSync(record);
        record->num_thread = 0;
        return 0;
    }
    memset(record->thread_recs, 0, sizeof(AxCQTThreadRec) * record->num_thread);
    double sum = 0;
    // Running sums, so the last entry is the total work: counts 2, 4, 6 give 2, 6, 12, and two
    // workers get a target of 6 each.
    for (int k = 0; k <= n; k++) record->cumulative_M->data[k] = sum += record->M->data[k];
    double per_thread = record->cumulative_M->data[n] / record->num_thread;
    // Ranges are handed out from the highest channel down, each growing until it reaches the
    // target. With counts 2, 4, 6 and a target of 6, worker 0 takes channel 2 and worker 1 takes
    // channels 1 and 0.
    int next = n, made = 0;
    while (made < record->num_thread && next >= 0) {
        AxCQTThreadRec *t = &record->thread_recs[made];
        int last = next, first = next;
        double work = record->M->data[first];
        while (work < per_thread && first > 0) work += record->M->data[--first];
        *t = AxCQTThreadRec{.parent = record,
                            .thread = nullptr,
                            .event = axCreateEvent(0, 0),
                            .index = made,
                            .first_channel = first,
                            .last_channel = last,
                            .job = 0};
        axDebug(50, "axCQTThreadInitialize", "Thread %ld: %ld-%ld\n", static_cast<long>(made),
                static_cast<long>(first), static_cast<long>(last));
        // The thread starts last, since it reads its entry at once. A missing event leaves the
        // thread null, so the check below covers both failures.
        if (t->event != nullptr) t->thread = axCreateThread(0, AX_THREAD_PRIORITY_NORMAL, axCQTThread, t);
        // Counted before the check, so that stopWorkers also cleans up the entry that just failed.
        made++;
        if (t->thread == nullptr) {
            axWarning("Can't create CQT worker thread %d.\n", made - 1);
            stopWorkers(record, made);
            releaseSync(record);
            record->num_thread = 0;
            record->quit = 0;
            return 0;
        }
        next = first - 1;
    }
    // Large channels can use up the range early: counts 1, 1, 10 with three workers have a target
    // of 4, and two workers cover everything. dispatch waits for num_thread workers, so the number
    // must match those made.
    record->num_thread = made;
    return 1;
}

// A worker sleeps until its event is set, then either quits or runs its job over its fixed channel
// range. Quit is tested only on waking, so a job under way is finished first.
unsigned axCQTThread(void *thread_record)
{
    auto *t = static_cast<AxCQTThreadRec *>(thread_record);
    AxCQTRec *record = t->parent;
    for (;;) {
        axWaitEvent(t->event);
        if (record->quit) break;
        int result = t->job == 0 ? nsgtf_real_partial(record, t->first_channel, t->last_channel,
                                                      record->work_spectrum, record->work_coefficients)
                                 : nsigtf_real_partial(record, t->first_channel, t->last_channel,
                                                       record->work_coefficients, record->work_output);
        // The lock keeps the countdown exact, so the last worker to finish signals dispatch.
        // Result is only ever lowered here, so one failure marks the whole run whatever the others
        // return.
        axLockMutex(record->mutex);
        if (!result) record->result = 0;
        if (--record->num_computing <= 0) axSetEvent(record->done_event);
        axUnlockMutex(record->mutex);
    }
    return 0;
}

// Returns 0 when there is nothing to free, as on a second call, because num_thread is 0 by then.
int axCQTThreadFree(AxCQTRec *record)
{
    if (record == nullptr || record->num_thread <= 0 || record->thread_recs == nullptr) return 0;
    stopWorkers(record, record->num_thread);
    releaseSync(record);
    record->num_thread = 0;
    record->quit = 0;
    return 1;
}

// A worker's part of the forward transform; the progress span comes from the record, where
// dispatch put it.
int nsgtf_real_partial(AxCQTRec *record, int first, int last, DVector *spectrum, DVectors *coefficients)
{
    if (record == nullptr || spectrum == nullptr || coefficients == nullptr) return 0;
    last = std::min(last, coefficients->num_vector - 1);
    return forwardChannels(record, first, last, spectrum, coefficients, record->progress_start,
                           record->progress_end, true);
}

int nsigtf_real_partial(AxCQTRec *record, int first, int last, DVectors *coefficients, DVector *output)
{
    if (record == nullptr || coefficients == nullptr || output == nullptr || record->dual_windows == nullptr)
        return 0;
    // The list may hold fewer vectors than the record has channels. With 50 vectors, a range of 60
    // to 70 becomes 60 to 49, an empty loop that returns 1, so that worker still counts as
    // successful.
    last = std::min(last, coefficients->num_vector - 1);
    return inverseChannels(record, first, last, coefficients, record->dual_windows, output,
                           record->progress_start, record->progress_end, true);
}

namespace axcqt {

// Blocks until every worker has finished. The vectors are only lent through the record, so they
// must stay alive until the return, and one record can carry only one run at a time.
int dispatch(AxCQTRec *record, int job, DVector *spectrum, DVectors *coefficients, DVector *output,
             double start, double end)
{
    axLockMutex(record->mutex);
    record->progress_start = start;
    record->progress_end = end;
    record->progress_percent = start;
    record->result = 1;
    // Must be in place before the first event is set: a quick worker would otherwise count down an
    // old value.
    record->num_computing = record->num_thread;
    record->work_spectrum = spectrum;
    record->work_coefficients = coefficients;
    record->work_output = output;
    for (int k = 0; k < record->num_thread; k++) record->thread_recs[k].job = job;
    axUnlockMutex(record->mutex);
    // Events are set after unlocking, when all job data is in place, so no woken worker sees a
    // half-filled record.
    for (int k = 0; k < record->num_thread; k++) axSetEvent(record->thread_recs[k].event);
    axWaitEvent(record->done_event);
    axLockMutex(record->mutex);
    int result = record->result;
    // Drops the lent pointers, which belong to the caller and may be freed after the return.
    record->work_spectrum = nullptr;
    record->work_coefficients = nullptr;
    record->work_output = nullptr;
    axUnlockMutex(record->mutex);
    return result;
}

} // namespace axcqt
