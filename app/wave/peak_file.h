#pragma once
// The peak file of a version: headerless, in the version's sample format
// and the machine's byte order. With g = peak_thin_length 1 it holds every
// point; with g > 1 one record per 2g points, two rows of
// num_channel x num_order values: per value the extreme that occurred
// first, then the other. The last block of fewer than 2g points is written
// as a record of its own, so that its extremes are shown too.

#include <cstdint>
#include <cstdio>

struct OvWaveRec;

// A new peak file in the temporary folder, open for writing, replacing the
// version's previous one; NULL when it cannot be made.
FILE *getPeakFile(OvWaveRec *wave);

// Thinned points from the peak file into out (read_length at most), or -1
// for bad arguments, a thinning finer than the file's, or no peak file.
int64_t readPeakFile(OvWaveRec *wave, int64_t offset, int64_t thin_length, int64_t read_length, void *out,
                     int callback_flag, int value);

// Grows the peak buffer for the whole version; returns its thinning factor
// (never finer than the peak file's) and the thinned points to read.
int64_t preparePeakBuffer(OvWaveRec *wave, int64_t *read_length);
// Loads the whole version's peak data into the peak buffer.
int64_t readPeakBuffer(OvWaveRec *wave, int value);

// The peak buffer built from the peak records while the pass that writes
// the peak file makes them, so that the file need not be read back.
struct OvPeakBufferRec;
// After getPeakFile: prepares the peak buffer; NULL when the records are
// samples (a factor of 1) or the buffer cannot be had.
OvPeakBufferRec *xovBeginPeakBuffer(OvWaveRec *wave);
// Records in the version's sample format, values whole rows.
void ovFeedPeakBuffer(OvPeakBufferRec *builder, const void *records, int64_t values);
// Ends the build (the buffer is the version's when complete is 1) and frees
// the builder; 1 when the peak buffer is set.
int ovEndPeakBuffer(OvPeakBufferRec *builder, int complete);
