#pragma once
// Matrix and vector files. Binary files hold bare elements (double, float,
// 32-bit or 16-bit integers, little-endian, or byte-swapped when swap is
// non-zero) with no header; a matrix holds its rows one after another, a
// list its members one after another. The readers take the element count
// from the file size and the shape from their arguments; text readers take
// one column of a table or one number per line; audio files are read
// through the audio library's I/O plug-ins.
//
// Readers return new memory or NULL. A file whose size does not fit the
// requested shape gives "Wrong data format: <path>" on the error stream;
// sizes beyond what a vector or matrix can hold are refused the same way.
// Writers replace a file whole (a new file beside it, renamed over it once
// everything is written); "-" writes to the standard output.

#include <cstdint>
#include <cstdio>

#include "matrix/matrix.h"
#include "vector/vector.h"

DMatrix *xdmreaddfile(const char *path, int col, int swap);
DMatrix *xdmreadffile(const char *path, int col, int swap);
DMatrix *xdmreadlfile(const char *path, int col, int swap);
DMatrix *xdmreadsfile(const char *path, int col, int swap);
FMatrix *xfmreadffile(const char *path, int col, int swap);
LMatrix *xlmreadlfile(const char *path, int col, int swap);
SMatrix *xsmreadsfile(const char *path, int col, int swap);

DMatrices *xdmsreaddfile(const char *path, int num_matrix, int col, int swap);
DMatrices *xdmsreadffile(const char *path, int num_matrix, int col, int swap);
DMatrices *xdmsreadlfile(const char *path, int num_matrix, int col, int swap);
DMatrices *xdmsreadsfile(const char *path, int num_matrix, int col, int swap);
FMatrices *xfmsreadffile(const char *path, int num_matrix, int col, int swap);
LMatrices *xlmsreadlfile(const char *path, int num_matrix, int col, int swap);
SMatrices *xsmsreadsfile(const char *path, int num_matrix, int col, int swap);

// The elements from byte offset on.
DVector *xdvreaddfile(const char *path, int offset, int swap);
DVector *xdvreadffile(const char *path, int offset, int swap);
DVector *xdvreadlfile(const char *path, int offset, int swap);
DVector *xdvreadsfile(const char *path, int offset, int swap);
FVector *xfvreadffile(const char *path, int offset, int swap);
LVector *xlvreadlfile(const char *path, int offset, int swap);
SVector *xsvreadsfile(const char *path, int offset, int swap);

DVectors *xdvsreaddfile(const char *path, int num_vector, int swap);
FVectors *xfvsreadffile(const char *path, int num_vector, int swap);
LVectors *xlvsreadlfile(const char *path, int num_vector, int swap);
SVectors *xsvsreadsfile(const char *path, int num_vector, int swap);

// Column `column` (from 0) of each line, up to the first line without it.
DVector *xdvreadcol(const char *path, int column);
FVector *xfvreadcol(const char *path, int column);
LVector *xlvreadcol(const char *path, int column);
SVector *xsvreadcol(const char *path, int column);
// The first number of every line that starts with one.
DVector *xdvreadtxt(const char *path);
FVector *xfvreadtxt(const char *path);
LVector *xlvreadtxt(const char *path);
SVector *xsvreadtxt(const char *path);

// Progress of an audio-file read: state 1 before the first block, 2 after
// each block with the samples read so far, 4 at the end. A zero result at
// state 1 or 2 stops the reading.
typedef int (*AxDVReadWaveCallback)(DVector *x, int state, int count, void *user_data);
// Every sample of an audio file, channels interleaved, times weight. The
// pointers (each may be NULL) pass format values in and the file's out.
DVector *xdvreadwavefilecb(const char *path, const char *plugin_name, double *samp_rate, int *samp_bit,
                           int *num_channel, AxDVReadWaveCallback callback, void *user_data, double weight);
DVector *xdvreadwavefile(const char *path, const char *plugin_name, double *samp_rate, int *samp_bit,
                         int *num_channel, double weight);
// One channel of an interleaved vector.
DVector *xdvchannel(DVector *x, int channel, int num_channel);
FVector *xfvchannel(FVector *x, int channel, int num_channel);

// The audio library's file host as the audio reader reaches it. Tests
// replace it; NULL restores the audio library's own.
struct AxWaveInfo;
struct AxDVReadWaveHost {
    AxPlugin *(*open)(const char *plugin_name, const char *path, AxWaveInfo *info);
    int (*read)(AxPlugin *plugin, double *data, int count, double weight);
    int (*close)(AxPlugin *plugin);
};
void _dvSetReadWaveHost(const AxDVReadWaveHost *host);

// ---- writers ----

// Real parts as comma-separated text, one line per row (per column with the
// transpose flag), precision decimals.
int dmwritetxt(const char *path, DMatrix *A, int precision, int transpose_flag);
void dmfprint(DMatrix *A, FILE *stream);
void fmfprint(FMatrix *A, FILE *stream);
void lmfprint(LMatrix *A, FILE *stream);
void smfprint(SMatrix *A, FILE *stream);

// 1 when every element was written.
int dmwritedfile(const char *path, DMatrix *A, int swap);
int dmwriteffile(const char *path, DMatrix *A, int swap);
int dmwritelfile(const char *path, DMatrix *A, int swap);
int dmwritesfile(const char *path, DMatrix *A, int swap);
int fmwriteffile(const char *path, FMatrix *A, int swap);
int lmwritelfile(const char *path, LMatrix *A, int swap);
int smwritesfile(const char *path, SMatrix *A, int swap);

// All matrices of a list, of one element count; 0 (and no file) otherwise.
int dmswritedfile(const char *path, DMatrices *list, int swap);
int dmswriteffile(const char *path, DMatrices *list, int swap);
int dmswritelfile(const char *path, DMatrices *list, int swap);
int dmswritesfile(const char *path, DMatrices *list, int swap);
int fmswriteffile(const char *path, FMatrices *list, int swap);
int lmswritelfile(const char *path, LMatrices *list, int swap);
int smswritesfile(const char *path, SMatrices *list, int swap);
