#pragma once
// Memory allocation, bounded strings, escapes, length-prefixed strings and
// two-dimensional arrays.

#include <cstdarg>
#include <cstdint>

#include "base/types.h"

void *xaxMalloc(int size);
void *xaxRealloc(void *block, int size);
void axFree(void *block);
// Gives the pages of freed blocks back to the system. The allocator keeps
// them for later blocks otherwise: after a large release (a window and its
// images) the process would stay as large as it was at its largest.
void axReleaseFreedMemory(void);
void axSetMemoryVerbose(int flag);
int axGetMemoryVerbose(void);

char *xaxStrClone(const char *text);
char *xaxCloneString(const char *text);
char *xaxDuplicateString(const char *text);
char *xaxStrConcat(const char *first, const char *second);

// Two-dimensional arrays: row pointers into one block of rows x columns.
double **xaxDMatAlloc(int rows, int columns);
void axDMatFree(double **matrix);
float **xaxFMatAlloc(int rows, int columns);
void axFMatFree(float **matrix);
int32_t **xaxLMatAlloc(int rows, int columns);
void axLMatFree(int32_t **matrix);
int16_t **xaxSMatAlloc(int rows, int columns);
void axSMatFree(int16_t **matrix);
int **xaxIMatAlloc(int rows, int columns);
void axIMatFree(int **matrix);
char **xaxCMatAlloc(int rows, int columns);
void axCMatFree(char **matrix);
unsigned char **xaxUCMatAlloc(int rows, int columns);
void axUCMatFree(unsigned char **matrix);

char *axStrCopy(char *dst, int size, const char *src);
char *axStrCat(char *dst, int size, const char *src);
int axStrCaseCmp(const char *a, const char *b);
int axStrNCaseCmp(const char *a, const char *b, int n);
int axVSNPrintf(char *buf, int size, const char *format, va_list args);
const char *axSkipBlank(const char *text);
int axIsBlankString(const char *text);

int axEscapeString(char *dst, int size, const char *src, const char *chars);
int axUnescapeString(char *dst, int size, const char *src, const char *chars);

void axCToPString(const char *src, unsigned char *pstr);
void axPToCString(const unsigned char *pstr, char *dst);
void axPStrCopy(const unsigned char *src, unsigned char *dst);
void axPStrCat(unsigned char *dst, const unsigned char *src);

// 1 when text[index] is a byte after the first of a multibyte character of
// the current code set, so that byte searches never take it for a separator.
int _axIsTrailByteAt(const char *text, int index);
