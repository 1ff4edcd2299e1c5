#pragma once
// Thinned reading for display: a range of a version as every point
// (thinning factor 1) or as one minimum and one maximum per 2n points in
// the order they occur, read from the peak buffer, the peak file or the
// audio file. The first full read of a version writes its peak file and
// finds its amplitude range on the way.
//
// value is the caller's progress value handed back to the read callback
// (the in-thread flag).

#include <cstdint>
#include <cstdio>

struct AxPlugin;
struct OvPeakBufferRec;
struct OvWaveRec;

// The whole version with the peak file made and progress shown; -1 for NULL.
int64_t ovReadWholeThinWave(OvWaveRec *wave);
// A range without peak file and without progress.
int64_t ovReadThinWaveRange(OvWaveRec *wave, int in_thread, int64_t offset, int64_t length);

// The thinned points read into the wave's data, or -1. thin_length 0 asks
// for the initial thinning of the range.
int64_t readThinWave(OvWaveRec *wave, int64_t offset, int64_t length, int64_t thin_length, int make_peak,
                     int callback_flag, int value);
int64_t readThinWaveMain(OvWaveRec *wave, int64_t offset, int64_t length, int64_t thin_length, int make_peak,
                         int callback_flag, int value);
int64_t readThinWaveUsingPeak(OvWaveRec *wave, int64_t offset, int64_t thin_length, int64_t read_length,
                              int callback_flag, int value);
int64_t readThinWaveDirectly(OvWaveRec *wave, int64_t offset, int64_t thin_length, int64_t read_length,
                             int make_peak, int callback_flag, int value);

// Reads the open plug-in from its position on and thins into the wave's
// data (read_length thinned points at most); returns the thinned points.
int64_t readData(AxPlugin *plugin, OvWaveRec *wave, int64_t read_length, int make_peak, int callback_flag,
                 int value);

// Processes one block of values (whole points) read from the file: the
// amplitude range (range_flag 1), the peak file's records, and the thinned
// output (out may be NULL). out_pos counts the values in out, in_pos the
// points done. Returns the values of the block, or 0 once out holds
// out_values values. The peak records also go to builder (when any), the
// version's peak buffer being built.
int64_t calculatePeakData(OvWaveRec *wave, void *out, int64_t *out_pos, int64_t out_values, int64_t *in_pos,
                          const void *block, int64_t block_values, FILE *peak_file, int range_flag,
                          OvPeakBufferRec *builder = nullptr);

// Ends a peak file written block by block through calculatePeakData: the
// last partial block's record goes out (to builder too) and the file is
// closed; an incomplete, failed or empty one is removed.
void ovFinishPeakFile(OvWaveRec *wave, FILE *peak_file, int complete, OvPeakBufferRec *builder = nullptr);
// 1 when the version has a peak file with records.
int ovHasPeakFileReady(OvWaveRec *wave);
