#pragma once
// A big label file read on a worker while the document's window shows its
// waveform. The worker only reads; the labels go into the document on the
// document's thread, when its window takes them or before anything uses
// the whole store: an edit (its new version copies the labels), a write or
// another read of a label file. Labels the user changed meanwhile stay, and
// the file's join them.

struct OvLabelReadRec;
struct OvLabelsRec;
struct OvLabelFileStatus;
struct OvWaveRec;

// Called on the worker when its read is done (the labels are not in yet).
typedef void (*OvLabelsArrivedFunc)(void *data);

// Runs a begun read for wave (the version the labels are for) on a worker
// and takes it; arrived(data) follows on the worker. 0 when the document
// works without threads or none could start: the read is still the
// caller's.
int ovRunLabelReadInBackground(OvWaveRec *wave, OvLabelReadRec *read, OvLabelsArrivedFunc arrived,
                               void *data);
// Whether a read into any version of wave's document is on its way.
int ovIsLabelReadPending(OvWaveRec *wave);
// On the document's thread: waits for a read into wave's document and puts
// its labels into the version it was read for. The read's result (1 with
// labels, 0 without) and status; -1 when none was on its way.
int ovSettleLabelRead(OvWaveRec *wave, OvLabelFileStatus *status);
// A store that goes drops the reads into it (waiting for their workers).
void ovDropLabelReadsInto(OvLabelsRec *labels);
// Tests: a function every worker calls before it reads (NULL: none).
void ovSetLabelReadSeam(void (*seam)(void));
