#pragma once
// Where the region loops of the calling thread send what they write,
// besides the output plug-in they are given:
// - the engine's own scratch file: native raw samples written straight to
//   a file in the engine's temporary folder (nobody else reads it, and it
//   dies with the version, so it needs neither a sync nor a rename), by a
//   thread of its own while the loop reads on, when one could be started;
// - the peak records and amplitude range of the new version, made from the
//   written samples while they are in cache, so that the new version is
//   shown without a second pass over its file.

#include <cstdint>
#include <cstdio>

struct OvEditWriterRec;
struct OvPeakBufferRec;
struct OvWaveRec;

struct OvEditOutputRec {
    FILE *raw;        // scratch file, or NULL: the plug-in
    int bits;         // its sample code: 16, 24, 32, 33 or 64
    OvWaveRec *peaks; // the stand-in version that collects the peaks, or NULL
    FILE *peak_file;
    int64_t peak_position;        // points fed so far
    int failed;                   // a scratch write failed
    OvPeakBufferRec *peak_buffer; // the stand-in's peak buffer being built, or NULL
    OvEditWriterRec *writer;      // the thread that writes raw, or NULL: the caller writes
    int error;                    // errno of the first failed scratch write, 0 while none
};

// Installs (or with NULL removes) the output of the calling thread's next
// region operation.
void ovSetEditOutput(OvEditOutputRec *output);
OvEditOutputRec *ovGetEditOutput(void);

// Starts the thread that writes the scratch file from now on; 1 when it
// runs, 0 when the calling thread goes on writing (nothing is lost).
int ovStartEditWriter(OvEditOutputRec *output);
// Waits until every value handed over is written and ends the thread.
// 0, or the errno of the first failed write (also kept in output->error).
int ovStopEditWriter(OvEditOutputRec *output);
// Writes values in the storage form of output->bits to the scratch file
// (with a writer thread: hands them over, so that data may be reused on
// return). False once a write failed; output->error says why.
bool ovWriteEditRaw(OvEditOutputRec *output, const void *data, int64_t values);
// Feeds written values (whole points, in the storage form of bits) to the
// peak collection.
void ovFeedEditPeaks(OvEditOutputRec *output, int bits, const void *data, int64_t values);

// Starts collecting the peaks of a new version of wave with the given
// format; 1 when collection runs (the output's peak fields are set).
int ovBeginEditPeaks(OvEditOutputRec *output, OvWaveRec *wave, int samp_bit, int num_channel,
                     int64_t expected_length);
// Ends the collection; a complete one is kept for ovAdoptEditPeaks of the
// calling thread, anything else is dropped.
void ovEndEditPeaks(OvEditOutputRec *output, int complete);
// Gives the new version the peak file and amplitude range kept by the
// calling thread's last complete collection (when its format matches) and
// its peak buffer: the one built during the collection when the version
// thins as the stand-in did, else loaded from the peak file; 1 when
// adopted.
int ovAdoptEditPeaks(OvWaveRec *new_wave);
// Drops a kept collection that no version took.
void ovDropEditPeaks(void);
