#pragma once
// Vector files and printing: vectors printed for people, text files of one
// number per line, bare binary element files (double, float, 32-bit and
// 16-bit integers, little-endian or byte-swapped), frames read and written
// with overlap on an open stream, audio files through the audio library's
// output plug-ins, and scaling by the peak.
//
// These work on the host element arrays: a vector whose valid elements
// live in its plug-in instance is locked first. Files named by a path are
// replaced whole: written to a new file beside the target and renamed over
// it, so a failed write leaves the old file as it was. "-" or "stdout"
// writes to the standard output and "-" or "stdin" reads the standard
// input.

#include <cstdint>
#include <cstdio>

#include "vector/vector.h"

// ---- printing; a NULL vector or list prints nothing ----

void dvprint(DVector *x);
void fvprint(FVector *x);
void lvprint(LVector *x);
void svprint(SVector *x);
void dvfprint(DVector *x, FILE *stream);
void fvfprint(FVector *x, FILE *stream);
void lvfprint(LVector *x, FILE *stream);
void svfprint(SVector *x, FILE *stream);
// The vectors of a list side by side, the shorter ones padded with 0.
void dvsfprint(DVectors *list, FILE *stream);
void fvsfprint(FVectors *list, FILE *stream);
void lvsfprint(LVectors *list, FILE *stream);
void svsfprint(SVectors *list, FILE *stream);
// The vectors of a NULL-terminated argument list side by side, as many
// lines as the shortest one has elements.
void dvfprintcols(FILE *stream, ...);
void fvfprintcols(FILE *stream, ...);
void lvfprintcols(FILE *stream, ...);
void svfprintcols(FILE *stream, ...);

// ---- text files ----

// 1 when at least one element was written; 0 for an empty vector (the
// empty file is still made) or a failure.
int dvwritetxt(const char *path, DVector *x);
int fvwritetxt(const char *path, FVector *x);
int lvwritetxt(const char *path, LVector *x);
int svwritetxt(const char *path, SVector *x);
// The first number of each line fills x; elements past the end of the
// file become 0. 1, or 0 when the file cannot be opened or read.
int dvreadtxt(const char *path, DVector *x);
int fvreadtxt(const char *path, FVector *x);
int lvreadtxt(const char *path, LVector *x);
int svreadtxt(const char *path, SVector *x);
// Column `column` (from 0) of each line fills x, up to the first line
// without that column; elements after it keep their values.
int dvreadcol(const char *path, int column, DVector *x);
int fvreadcol(const char *path, int column, FVector *x);
int lvreadcol(const char *path, int column, LVector *x);
int svreadcol(const char *path, int column, SVector *x);

// ---- binary element files; only real parts are written ----

// 1 when every element was written, else 0.
// Doubles to integers round half up and saturate: a wrapped sample flips sign.
int dvwritedfile(const char *path, DVector *x, int swap);
int dvwriteffile(const char *path, DVector *x, int swap);
int dvwritelfile(const char *path, DVector *x, int swap);
int dvwritesfile(const char *path, DVector *x, int swap);
int fvwriteffile(const char *path, FVector *x, int swap);
int lvwritelfile(const char *path, LVector *x, int swap);
int svwritesfile(const char *path, SVector *x, int swap);
// A list's vectors one after another, each padded with zeros to the
// longest length. That length; 0 for a list without vectors (no file is
// made); -1 on failure.
int dvswritedfile(const char *path, DVectors *list, int swap);
int fvswriteffile(const char *path, FVectors *list, int swap);
int lvswritelfile(const char *path, LVectors *list, int swap);
int svswritesfile(const char *path, SVectors *list, int swap);
// The first `length` elements (all when length is not in 1..x->length)
// on an open stream; the count written.
int dvfwrited(FILE *stream, DVector *x, int length, int swap);
int dvfwritef(FILE *stream, DVector *x, int length, int swap);
int dvfwritel(FILE *stream, DVector *x, int length, int swap);
int dvfwrites(FILE *stream, DVector *x, int length, int swap);
int fvfwritef(FILE *stream, FVector *x, int length, int swap);
int lvfwritel(FILE *stream, LVector *x, int length, int swap);
int svfwrites(FILE *stream, SVector *x, int length, int swap);

// ---- frames on an open stream ----

// A frame of `length` elements (x->length when not in 1..x->length) is
// read into x: a negative shift puts -shift zeros before the first sample
// of the stream, a positive one skips shift samples. The next frame starts
// shift samples after the previous one; what the two share is kept per
// stream and not read again. double_flag 0 reads 16-bit samples as they
// are. The count read from the stream, 0 for a NULL x or a bad shift, -1
// on a read error. Elements past what was read are 0.
int dvfreadframe(DVector *x, int shift, int length, int swap, int double_flag, FILE *stream);
int dvfreadnextframe(DVector *x, int shift, int length, int swap, int double_flag, FILE *stream);
int dvfreaddframe(DVector *x, int shift, int length, int swap, FILE *stream);
int dvfreadsframe(DVector *x, int shift, int length, int swap, FILE *stream);
int dvfreaddnextframe(DVector *x, int shift, int length, int swap, FILE *stream);
int dvfreadsnextframe(DVector *x, int shift, int length, int swap, FILE *stream);
// Drops the frame kept for a stream; call it before closing the stream.
void dvfreleaseframe(FILE *stream);
// Writes a frame, then shifts x down by shift with zero fill. The count
// written.
int dvfwriteframe(DVector *x, int shift, int length, int swap, int double_flag, FILE *stream);
int dvfwritedframe(DVector *x, int shift, int length, int swap, FILE *stream);
int dvfwritesframe(DVector *x, int shift, int length, int swap, FILE *stream);

// ---- scaling by the peak ----

// The largest magnitude of the real parts: max(|max|, |min|).
double dvabsmax(DVector *x);
float fvabsmax(FVector *x);
// Scales x so that its largest magnitude becomes value; returns the
// magnitude before (an all-zero x is left alone).
double dvnormalize(DVector *x, double value);
float fvnormalize(FVector *x, float value);
// Scales x down to limit, with a warning, when its largest magnitude is
// above it; returns the magnitude before.
double dvlimitpower(DVector *x, double limit);
float fvlimitpower(FVector *x, float limit);

// ---- audio files (interleaved samples of all channels) ----

// Progress of an audio-file write: code 8 before the first block, 16 after
// each block with the samples written so far, 32 at the end. A zero
// result cancels (not at code 32).
typedef int (*AxDVWaveFileCallback)(DVector *x, int code, int64_t count, void *user_data);

int dviswavefile(const char *path, const char *plugin_name);
// The samples written; -1 when the file cannot be opened. A block that
// writes nothing ends the writing.
int dvwritewavefile(DVector *x, const char *path, const char *plugin_name, int samp_bit, int num_channel,
                    double samp_rate, double weight);
int dvwritewavefilecb(DVector *x, const char *path, const char *plugin_name, int samp_bit, int num_channel,
                      double samp_rate, double weight, AxDVWaveFileCallback callback, void *user_data);

// The audio library's file host as the audio-file functions reach it.
// Tests replace it; NULL restores the audio library's own.
struct AxWaveInfo;
struct AxDVWaveFileHost {
    AxPlugin *(*open)(const char *plugin_name, const char *path, const char *mode, AxWaveInfo *info);
    int (*write)(AxPlugin *plugin, double *data, int count, double weight);
    int (*close)(AxPlugin *plugin);
};
void _dvSetWaveFileHost(const AxDVWaveFileHost *host);
