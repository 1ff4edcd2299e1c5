#pragma once
// Waveform generation: a new document filled with a sine, square,
// triangle, sawtooth, white noise, silence or a recording from the audio
// input, written block by block into its file like an edit.

#include <cstdint>

struct AxPlugin;
struct OvWaveRec;
struct OvWaveStateRec;

// Writes the generated document into filename (plug-in by name, else by
// the name's suffix) and makes the wave read it. delay and duration are in
// points, phase in radians, gain a factor. 1 when written, 0 on failure
// (or, when no plug-in suits the name, the error callback's answer).
int ovGenerateWaveformMain(const char *filename, const char *plugin_name, const char *file_type,
                           const char *file_desc, OvWaveRec *wave, int edit_type, int64_t delay,
                           int64_t duration, double f0, double phase, double gain, int *overflow,
                           int orig_flag, int in_thread);
// The sample work: fills output with the wave's total length of points.
// The points made, or -1.
int64_t generateWaveform(AxPlugin *output, OvWaveRec *wave, int edit_type, int64_t delay, int64_t duration,
                         int *overflow, int callback_flag, int in_thread, double f0, double phase,
                         double gain);

// An empty document of that format to generate into: no file yet, a total
// length of length_s raised to delay_s + duration_s. The delay and the
// duration in points (rounded half up) go to the out arguments. NULL when
// the record cannot be made.
OvWaveRec *xovNewGenerateWave(OvWaveStateRec *state, int bits, int channels, double rate, int detail_flag,
                              double length_s, double delay_s, double duration_s, int64_t *delay,
                              int64_t *duration);
