#pragma once
// Worker threads of a batched FFT record: the caller transforms item 0,
// worker k item k + 1.

struct AxFFTRec;
struct AxFFTThreadRec;

// num_thread (0 when none are needed), or -1 on failure.
int createBatchedFFTThread(AxFFTRec *rec);
// Hands items 1 .. num_thread to the workers; 0 without workers, else 1.
int axDispatchFFTThreads(AxFFTRec *rec, int job, void *data, void *imag, int inverse);
// Waits for every worker of the current call; 0 without workers, else 1
// when every item succeeded and -1 when a worker's item failed.
int waitFFTEventForProc(AxFFTRec *rec);
int destroyBatchedFFTThread(AxFFTRec *rec);
unsigned batchedFFTThread(void *thread_rec);
