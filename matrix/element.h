/*
 * Declares free functions that work on matrices and vectors passed by pointer, so the state shared
 * between calls lives in those objects. Most operations come as four separately named functions
 * rather than overloads: double, float, int32_t and int16_t, on DMatrix, FMatrix, LMatrix and
 * SMatrix. Pastes take both objects in one element family, so data is not converted between types
 * on the way. The scalar operator, norms and products exist for double alone. No matrix or vector
 * pointer is const, so a signature does not tell which argument is written.
 */
#pragma once
// In-place matrix operations: element rules, structure, imaginary parts,
// erases and shifts, copies and pastes between matrices and vectors,
// extremes, and (double only) the scalar operator, norms and products.
//
// Pastes and line reads count the destination elements they write: a
// count of 0 or less means the whole source; destinations outside the
// target are skipped; a source position outside the source writes 0 in
// copy mode and is skipped in add mode. Integer sums saturate.

#include <cstdint>

#include "matrix/matrix.h"
#include "vector/vector.h"

void dmabs(DMatrix *A);
void fmabs(FMatrix *A);
void lmabs(LMatrix *A);
void smabs(SMatrix *A);

void dmconj(DMatrix *A);
void fmconj(FMatrix *A);
void lmconj(LMatrix *A);
void smconj(SMatrix *A);

int dmctrans(DMatrix *A);
int fmctrans(FMatrix *A);
int lmctrans(LMatrix *A);
int smctrans(SMatrix *A);

// A transpose swaps the dimensions: a 2 by 3 matrix becomes 3 by 2. Row and column counts that a
// caller saved before the call no longer describe the matrix afterwards.
int dmtrans(DMatrix *A);
int fmtrans(FMatrix *A);
int lmtrans(LMatrix *A);
int smtrans(SMatrix *A);

void dmdiag(DMatrix *A);
void fmdiag(FMatrix *A);
void lmdiag(LMatrix *A);
void smdiag(SMatrix *A);

void dmdiagk(DMatrix *A, int k);
void fmdiagk(FMatrix *A, int k);
void lmdiagk(LMatrix *A, int k);
void smdiagk(SMatrix *A, int k);

void dmidentity(DMatrix *A);
void fmidentity(FMatrix *A);
void lmidentity(LMatrix *A);
void smidentity(SMatrix *A);

// The fill value is converted to the parameter type at the call, before the function runs. A value
// of 2.9 therefore reaches lminit as 2, and sminit cannot receive anything above 32767.
void dminit(DMatrix *A, int rows, int cols, double value);
void fminit(FMatrix *A, int rows, int cols, float value);
void lminit(LMatrix *A, int rows, int cols, int32_t value);
void sminit(SMatrix *A, int rows, int cols, int16_t value);

void dmiinit(DMatrix *A, int rows, int cols, double value);
void fmiinit(FMatrix *A, int rows, int cols, float value);
void lmiinit(LMatrix *A, int rows, int cols, int32_t value);
void smiinit(SMatrix *A, int rows, int cols, int16_t value);

// These return nothing, so a caller gets no status from the call itself.
void dmialloc(DMatrix *A);
void fmialloc(FMatrix *A);
void lmialloc(LMatrix *A);
void smialloc(SMatrix *A);

void dmifree(DMatrix *A);
void fmifree(FMatrix *A);
void lmifree(LMatrix *A);
void smifree(SMatrix *A);

void dmtoreal(DMatrix *A);
void fmtoreal(FMatrix *A);
void lmtoreal(LMatrix *A);
void smtoreal(SMatrix *A);

void dmimag(DMatrix *A);
void fmimag(FMatrix *A);
void lmimag(LMatrix *A);
void smimag(SMatrix *A);

void dmriswap(DMatrix *A);
void fmriswap(FMatrix *A);
void lmriswap(LMatrix *A);
void smriswap(SMatrix *A);

// The source is a table of row pointers, one per row. A contiguous two-dimensional array does not
// convert to this type; build an array of pointers to its rows first.
DMatrix *dmset(DMatrix *A, double **rows_array, int rows, int cols);
FMatrix *fmset(FMatrix *A, float **rows_array, int rows, int cols);
LMatrix *lmset(LMatrix *A, int32_t **rows_array, int rows, int cols);
SMatrix *smset(SMatrix *A, int16_t **rows_array, int rows, int cols);

// The four trailing arguments are plain ints, so a swapped offset and length still compiles. The
// same holds for the row forms below.
DMatrix *dmcolerase(DMatrix *A, int col, int offset, int length, int inverse);
FMatrix *fmcolerase(FMatrix *A, int col, int offset, int length, int inverse);
LMatrix *lmcolerase(LMatrix *A, int col, int offset, int length, int inverse);
SMatrix *smcolerase(SMatrix *A, int col, int offset, int length, int inverse);

DMatrix *dmrowerase(DMatrix *A, int row, int offset, int length, int inverse);
FMatrix *fmrowerase(FMatrix *A, int row, int offset, int length, int inverse);
LMatrix *lmrowerase(LMatrix *A, int row, int offset, int length, int inverse);
SMatrix *smrowerase(SMatrix *A, int row, int offset, int length, int inverse);

DMatrix *dmshiftcol(DMatrix *A, int n);
FMatrix *fmshiftcol(FMatrix *A, int n);
LMatrix *lmshiftcol(LMatrix *A, int n);
SMatrix *smshiftcol(SMatrix *A, int n);

DMatrix *dmshiftrow(DMatrix *A, int n);
FMatrix *fmshiftrow(FMatrix *A, int n);
LMatrix *lmshiftrow(LMatrix *A, int n);
SMatrix *smshiftrow(SMatrix *A, int n);

// Both arguments have the same type, so a call with the matrices exchanged compiles without a
// warning. Check the direction of the copy before adding a call.
void dmcopy(DMatrix *A, DMatrix *B);
void fmcopy(FMatrix *A, FMatrix *B);
void lmcopy(LMatrix *A, LMatrix *B);
void smcopy(SMatrix *A, SMatrix *B);

// The vector comes last here, after the range. The length follows the count rule above, so 0 asks
// for the whole column rather than for nothing; a caller whose computed length can reach 0 has to
// skip the call itself.
int dvmcol(DMatrix *A, int col, int start, int length, DVector *x);
int fvmcol(FMatrix *A, int col, int start, int length, FVector *x);
int lvmcol(LMatrix *A, int col, int start, int length, LVector *x);
int svmcol(SMatrix *A, int col, int start, int length, SVector *x);

int dvmrow(DMatrix *A, int row, int start, int length, DVector *x);
int fvmrow(FMatrix *A, int row, int start, int length, FVector *x);
int lvmrow(LMatrix *A, int row, int start, int length, LVector *x);
int svmrow(SMatrix *A, int row, int start, int length, SVector *x);

int dvpastemcol(DMatrix *A, int col, int start, int count, DVector *x, int offset, int add);
int fvpastemcol(FMatrix *A, int col, int start, int count, FVector *x, int offset, int add);
int lvpastemcol(LMatrix *A, int col, int start, int count, LVector *x, int offset, int add);
// With add set, an int16_t sum stops at the limit of the type: 32000 plus 1000 gives 32767, not a
// wrapped negative number. Adding and later subtracting the same data therefore need not restore
// the old contents.
int svpastemcol(SMatrix *A, int col, int start, int count, SVector *x, int offset, int add);

int dvpastemrow(DMatrix *A, int row, int start, int count, DVector *x, int offset, int add);
int fvpastemrow(FMatrix *A, int row, int start, int count, FVector *x, int offset, int add);
int lvpastemrow(LMatrix *A, int row, int start, int count, LVector *x, int offset, int add);
int svpastemrow(SMatrix *A, int row, int start, int count, SVector *x, int offset, int add);

// The vector sits before start and count here, while the dvpastemcol group puts it after them.
int dmpastevcol(DMatrix *A, int col, DVector *x, int start, int count, int add);
int fmpastevcol(FMatrix *A, int col, FVector *x, int start, int count, int add);
int lmpastevcol(LMatrix *A, int col, LVector *x, int start, int count, int add);
int smpastevcol(SMatrix *A, int col, SVector *x, int start, int count, int add);

int dmpastevrow(DMatrix *A, int row, DVector *x, int start, int count, int add);
int fmpastevrow(FMatrix *A, int row, FVector *x, int start, int count, int add);
int lmpastevrow(LMatrix *A, int row, LVector *x, int start, int count, int add);
int smpastevrow(SMatrix *A, int row, SVector *x, int start, int count, int add);

// The double column paste alone takes (A, col, B, start, count, colB, add).
int dmpastecol(DMatrix *A, int col, DMatrix *B, int start, int count, int colB, int add);
// These take colB before start and count, unlike the double form. Since all of these are ints, the
// wrong order compiles: the arguments (A, 2, B, 1, 0, 5, 0) mean column 1, start 0, count 5 here,
// but dmpastecol reads them as start 1, count 0, column 5, and a count of 0 selects the whole
// source.
int fmpastecol(FMatrix *A, int col, FMatrix *B, int colB, int start, int count, int add);
int lmpastecol(LMatrix *A, int col, LMatrix *B, int colB, int start, int count, int add);
int smpastecol(SMatrix *A, int col, SMatrix *B, int colB, int start, int count, int add);

// The double row paste follows the same order as the other three, so the exception for columns
// does not carry over to rows.
int dmpasterow(DMatrix *A, int row, DMatrix *B, int rowB, int start, int count, int add);
int fmpasterow(FMatrix *A, int row, FMatrix *B, int rowB, int start, int count, int add);
int lmpasterow(LMatrix *A, int row, LMatrix *B, int rowB, int start, int count, int add);
int smpasterow(SMatrix *A, int row, SMatrix *B, int rowB, int start, int count, int add);

// The separate source_start lets the source range begin elsewhere than the destination range. For
// a source column of 4 elements read from its third with a count of 4, copy mode writes two
// elements and then two zeros, while add mode leaves the last two destinations unchanged. Only the
// two integer families have these forms.
int lmpastecolfrom(LMatrix *A, int col, int start, int count, LMatrix *B, int colB, int source_start,
                   int add);
int lmpasterowfrom(LMatrix *A, int row, int start, int count, LMatrix *B, int rowB, int source_start,
                   int add);
int smpastecolfrom(SMatrix *A, int col, int start, int count, SMatrix *B, int colB, int source_start,
                   int add);
int smpasterowfrom(SMatrix *A, int row, int start, int count, SMatrix *B, int rowB, int source_start,
                   int add);

// The block size comes before B here and after B in the dmpaste group, which has no rstart and
// cstart and so cannot name a starting point in the source.
int dmpastem(DMatrix *A, int row0, int col0, int rows, int cols, DMatrix *B, int rstart, int cstart, int add);
int fmpastem(FMatrix *A, int row0, int col0, int rows, int cols, FMatrix *B, int rstart, int cstart, int add);
int lmpastem(LMatrix *A, int row0, int col0, int rows, int cols, LMatrix *B, int rstart, int cstart, int add);
int smpastem(SMatrix *A, int row0, int col0, int rows, int cols, SMatrix *B, int rstart, int cstart, int add);

int dmpaste(DMatrix *A, int row0, int col0, DMatrix *B, int rows, int cols, int add);
int fmpaste(FMatrix *A, int row0, int col0, FMatrix *B, int rows, int cols, int add);
int lmpaste(LMatrix *A, int row0, int col0, LMatrix *B, int rows, int cols, int add);
int smpaste(SMatrix *A, int row0, int col0, SMatrix *B, int rows, int cols, int add);

// The first largest (smallest) real element in column-major order; 0 for
// a matrix without elements.
double dmmax(DMatrix *A, int *row, int *col);
float fmmax(FMatrix *A, int *row, int *col);
int32_t lmmax(LMatrix *A, int *row, int *col);
int16_t smmax(SMatrix *A, int *row, int *col);

double dmmin(DMatrix *A, int *row, int *col);
float fmmin(FMatrix *A, int *row, int *col);
int32_t lmmin(LMatrix *A, int *row, int *col);
int16_t smmin(SMatrix *A, int *row, int *col);

// A op value on every element; op as for the vector operators ("+", "-",
// "*", "/", "^", reversed with a leading "!"). An unknown op ends the process.
void dmscoper(DMatrix *A, const char *op, double value);

double dmfnorm(DMatrix *A);
double dmnorminf(DMatrix *A);
double dmnorm1(DMatrix *A);

// The result comes first, then the factors in multiplication order. A product needs as many
// columns in A as rows in B: 2 by 3 times 3 by 4 gives 2 by 4. The int forms hand back a value,
// whereas the core forms return void and cannot report a problem that way.
int dmmtimes(DMatrix *C, DMatrix *A, DMatrix *B);
void dmmtimescore(DMatrix *C, DMatrix *A, DMatrix *B);
int dmvvtimes(DMatrix *C, DVector *x, DVector *y);
void dmvvtimescore(DMatrix *C, DVector *x, DVector *y);
int dvmvtimes(DVector *y, DMatrix *A, DVector *x);
void dvmvtimescore(DVector *y, DMatrix *A, DVector *x);
// The vector stands left of the matrix here, so its length has to match the rows of A; in
// dvmvtimes it stands on the right and has to match the columns.
int dvvmtimes(DVector *y, DVector *x, DMatrix *A);
void dvvmtimescore(DVector *y, DVector *x, DMatrix *A);
