#pragma once
// Dense matrices of doubles, floats, 32-bit and 16-bit integers, real or
// complex, their lists and constructors.
//
// Elements of a part lie in one block in row order: data[i] points to row
// i and data[0] to the whole block. data is NULL exactly when row or col
// is 0 or less; a complex matrix (imag not NULL) keeps its imaginary block
// even then, so that it still counts as complex.

#include <cstdint>

#include "vector/vector.h"

struct DMatrix {
    int32_t row;
    int32_t col;
    double **data;
    double **imag;
};

struct FMatrix {
    int32_t row;
    int32_t col;
    float **data;
    float **imag;
};

struct LMatrix {
    int32_t row;
    int32_t col;
    int32_t **data;
    int32_t **imag;
};

struct SMatrix {
    int32_t row;
    int32_t col;
    int16_t **data;
    int16_t **imag;
};

// A list owns its array (room for at least one pointer) and its matrices.
struct DMatrices {
    int32_t num_matrix;
    DMatrix **matrix;
};

struct FMatrices {
    int32_t num_matrix;
    FMatrix **matrix;
};

struct LMatrices {
    int32_t num_matrix;
    LMatrix **matrix;
};

struct SMatrices {
    int32_t num_matrix;
    SMatrix **matrix;
};

DMatrix *xdmalloc(int row, int col);
FMatrix *xfmalloc(int row, int col);
LMatrix *xlmalloc(int row, int col);
SMatrix *xsmalloc(int row, int col);
DMatrix *xdmrialloc(int row, int col);
FMatrix *xfmrialloc(int row, int col);
LMatrix *xlmrialloc(int row, int col);
SMatrix *xsmrialloc(int row, int col);
void xdmfree(DMatrix *A);
void xfmfree(FMatrix *A);
void xlmfree(LMatrix *A);
void xsmfree(SMatrix *A);
DMatrix *xdmclone(DMatrix *A);
FMatrix *xfmclone(FMatrix *A);
LMatrix *xlmclone(LMatrix *A);
SMatrix *xsmclone(SMatrix *A);

// Sizes of 0 or less write "wrong value" and give NULL.
DMatrix *xdminit(int row, int col, double value);
FMatrix *xfminit(int row, int col, float value);
LMatrix *xlminit(int row, int col, int32_t value);
SMatrix *xsminit(int row, int col, int16_t value);
DMatrix *xdmriinit(int row, int col, double value);
FMatrix *xfmriinit(int row, int col, float value);
LMatrix *xlmriinit(int row, int col, int32_t value);
SMatrix *xsmriinit(int row, int col, int16_t value);
DMatrix *xdmidentity(int row, int col);
FMatrix *xfmidentity(int row, int col);
LMatrix *xlmidentity(int row, int col);
SMatrix *xsmidentity(int row, int col);

// Element (j, k) = binomial(j + k, j).
DMatrix *xdmpascal(int n);
FMatrix *xfmpascal(int n);

// Every column (rows) holds the range start, start + increment, ... end.
DMatrix *xdminitcols(int col, double start, double increment, double end);
FMatrix *xfminitcols(int col, float start, float increment, float end);
LMatrix *xlminitcols(int col, int start, int increment, int end);
SMatrix *xsminitcols(int col, int start, int increment, int end);
DMatrix *xdminitrows(int row, double start, double increment, double end);
FMatrix *xfminitrows(int row, float start, float increment, float end);
LMatrix *xlminitrows(int row, int start, int increment, int end);
SMatrix *xsminitrows(int row, int start, int increment, int end);

DMatrix *xdmvdiag(DVector *v);
FMatrix *xfmvdiag(FVector *v);
LMatrix *xlmvdiag(LVector *v);
SMatrix *xsmvdiag(SVector *v);
DMatrix *xdmvdiagk(DVector *v, int k);
FMatrix *xfmvdiagk(FVector *v, int k);
LMatrix *xlmvdiagk(LVector *v, int k);
SMatrix *xsmvdiagk(SVector *v, int k);

// The n x n 0/1 matrix of an index vector: (r, c) is 1 when idx[r] == c
// or idx[c] == r (the symmetric closure of the permutation it names).
DMatrix *xdmfromidx(LVector *idx);
FMatrix *xfmfromidx(LVector *idx);
LMatrix *xlmfromidx(LVector *idx);
SMatrix *xsmfromidx(LVector *idx);

DMatrices *xdmsalloc(int n);
FMatrices *xfmsalloc(int n);
LMatrices *xlmsalloc(int n);
SMatrices *xsmsalloc(int n);
void xdmsfree(DMatrices *list);
void xfmsfree(FMatrices *list);
void xlmsfree(LMatrices *list);
void xsmsfree(SMatrices *list);
