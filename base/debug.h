#pragma once
// Levelled debug printer and the error, warning and message printers.

#include <cstdarg>
#include <cstdio>

#include "base/types.h"

// Takes over all printed text when set (a GUI can show it in a window).
typedef void (*AxMessageCallback)(const char *text);

// Size of the buffer each printer formats into (text plus terminator).
#define AX_MESSAGE_BUFFER_SIZE 1024

void axDebug(int level, const char *function_name, const char *format, ...) AX_PRINTF(3, 4);
void axError(int status, const char *format, ...) AX_PRINTF(2, 3);
void axWarning(const char *format, ...) AX_PRINTF(1, 2);
void axMessage(const char *format, ...) AX_PRINTF(1, 2);
void axNamedError(const char *function_name, const char *format, ...) AX_PRINTF(2, 3);
int axFPutMessage(const char *text, FILE *stream);

void axSetDebugLevel(int level);
int axGetDebugLevel(void);
void axSetDebugToStdout(int flag);
void axSetWarningFlag(int flag);
void axSetMessageFlag(int flag);
void axSetMessageCallback(AxMessageCallback callback);

void axSetStdFiles(FILE *in, FILE *out, FILE *err);
FILE *axGetStdIn(void);
FILE *axGetStdOut(void);
FILE *axGetStdErr(void);
