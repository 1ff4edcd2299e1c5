#pragma once
// The plain-text grammar of the library's files: logical lines ('#'
// comments, backslash-newline joins), columns separated by blanks and tabs
// or a separator set, quotations and backslash escapes, the writers that
// produce them, the label-value splitter of the setup file, and counters
// of a file's lines and columns. A byte that is the second byte of a
// double-byte character is never taken for a backslash, quote or
// separator.

#include <cstdint>
#include <cstdio>

// Buffer size of the convenience forms (one line or one column).
#define AX_LINE_SIZE 192
// Buffer sizes of axSGetLabelValue.
#define AX_LABEL_SIZE 128
#define AX_VALUE_SIZE 8192

// A NULL stream reads the library's input stream; a terminal there gives
// its characters one at a time without echo.
int axFGetNLine(char *buffer, int size, FILE *stream);
int axFGetLine(char *buffer, FILE *stream);
int axGetNLine(char *buffer, int size);
int axGetLine(char *buffer);
char *axFGetNString(char *buffer, int size, FILE *stream);
char *axGetNString(char *buffer, int size);
const char *axSGetNLine(char *buffer, int size, const char *text);

int _axGetNColumn(char *buffer, int size, int column, int *offset, const char *separators, const char *text,
                  FILE *stream);
int axFGetNColumn(char *buffer, int column, FILE *stream);
int axFGetSizedColumn(char *buffer, int size, int column, FILE *stream);
int axFGetCSVNColumn(char *buffer, int size, int column, FILE *stream);
int axSGetColumn(char *buffer, int column, const char *text);
int axSGetNColumn(char *buffer, int size, int column, const char *text);
int axSGetCSVNColumn(char *buffer, int size, int column, const char *text);
const char *axSGetFirstColumn(char *buffer, int size, const char *text);
const char *axSGetNextCSVNColumn(char *buffer, int size, const char *text);

int _axPutString(const char *text, char *buffer, int size, FILE *stream);
int axFPutString(const char *text, FILE *stream);
int axSPutString(const char *text, char *buffer, int size);
int axFPutEscapedString(const char *text, FILE *stream);
int axSPutEscapedString(const char *text, char *buffer, int size);

int axSGetNLabelValue(const char *line, char *label, int label_size, char *value, int value_size);
int axSGetLabelValue(const char *line, char *label, char *value);

int axCountFileLines(const char *path);
int axCountCSVFileLines(const char *path);
int axCountFileColumns(const char *path);
int axCountCSVFileColumns(const char *path);
int axCountFileNumbers(const char *path);
int64_t axGetFileSize(const char *path, int64_t offset);

// axFGetNLine for callers that ignore an over-long line whole: the line is
// read to its end, and was_cut (when not NULL) tells whether it was longer
// than the buffer.
int _axFGetNLineChecked(char *buffer, int size, FILE *stream, int *was_cut);
