/*
 * Formats printf-style text into fixed buffers and hands each finished string either to a
 * registered callback or to a stdio stream that is flushed at once. The printers filter first, by
 * level, flag or missing stream, and format only what will be shown. The stream slots start out
 * null, so the debug, warning, message and error printers stay silent until axSetStdFiles fills
 * them, while the axGetStd functions fall back to the process's own streams. The two error
 * printers go on to axExit whether or not anything was printed.
 */
#include "base/debug.h"

#include <atomic>
#include <cstring>

#include "base/exit.h"

namespace {

// Printer state: set mostly during start-up, but a setting may change while
// workers print, so every thread sees whole values.
std::atomic<int> debug_level{-1};
std::atomic<int> debug_to_stdout{0};
std::atomic<int> warning_flag{1};
std::atomic<int> message_flag{1};
std::atomic<AxMessageCallback> message_callback{nullptr};
// Unlike the settings above these are plain pointers, so they must be set before other threads
// start to print.
FILE *std_in = nullptr;
FILE *std_out = nullptr;
FILE *std_err = nullptr;

// One call per finished text, so lines of different threads never mix.
void emitText(const char *text, FILE *stream)
{
    // Loaded once into a local, so another thread clearing the callback between the test and the
    // call cannot cause a call through null.
    if (AxMessageCallback callback = message_callback.load()) {
        callback(text);
        return;
    }
    fwrite(text, 1, strlen(text), stream);
    fflush(stream);
}

void formatText(char *buffer, const char *format, va_list args)
{
    // Longer text is cut to 1023 characters plus the terminator; a negative result is an encoding
    // error and yields an empty string.
    if (vsnprintf(buffer, AX_MESSAGE_BUFFER_SIZE, format, args) < 0) {
        buffer[0] = '\0';
    }
}

void prefixName(char *out, const char *function_name, const char *text)
{
    if (function_name != nullptr && function_name[0] != '\0') {
        // The name shares the 1024 bytes with the text: an 8-character name and ": " take 10,
        // which leaves 1013 for the text.
        snprintf(out, AX_MESSAGE_BUFFER_SIZE, "%s: %s", function_name, text);
    } else {
        snprintf(out, AX_MESSAGE_BUFFER_SIZE, "%s", text);
    }
}

void emitNamed(FILE *stream, const char *function_name, const char *format, va_list args)
{
    char text[AX_MESSAGE_BUFFER_SIZE];
    char line[AX_MESSAGE_BUFFER_SIZE];
    formatText(text, format, args);
    prefixName(line, function_name, text);
    emitText(line, stream);
}

void printIfEnabled(int flag, const char *format, va_list args)
{
    // The stream is tested even when a message callback is set, so with std_err null the callback
    // gets nothing either.
    if (!flag || std_err == nullptr) return;
    char text[AX_MESSAGE_BUFFER_SIZE];
    formatText(text, format, args);
    emitText(text, std_err);
}

} // namespace

void axDebug(int level, const char *function_name, const char *format, ...)
{
    // The starting level of -1 drops even level 0; at level 20 a call with 20 prints and one with
    // 50 does not.
    if (level > debug_level) return;
    FILE *stream = debug_to_stdout ? std_out : std_err;
    if (stream == nullptr) return;

    va_list args;
    va_start(args, format);
    emitNamed(stream, function_name, format, args);
    va_end(args);
}

void axError(int status, const char *format, ...)
{
    if (std_err != nullptr) {
        char text[AX_MESSAGE_BUFFER_SIZE];
        va_list args;
        va_start(args, format);
        formatText(text, format, args);
        va_end(args);
        emitText(text, std_err);
    }
    // With an exit hook installed axExit returns, and then so does this function, so callers must
    // not count on it ending the process.
    axExit(status);
}

void axWarning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printIfEnabled(warning_flag, format, args);
    va_end(args);
}

void axMessage(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printIfEnabled(message_flag, format, args);
    va_end(args);
}

void axNamedError(const char *function_name, const char *format, ...)
{
    if (std_err != nullptr) {
        va_list args;
        va_start(args, format);
        emitNamed(std_err, function_name, format, args);
        va_end(args);
    }
    axExit(1);
}

int axFPutMessage(const char *text, FILE *stream)
{
    if (text == nullptr) return 0;
    if (AxMessageCallback callback = message_callback.load()) {
        callback(text);
        return 1;
    }
    // Here a missing stream falls back to the process's stderr, so this text appears even before
    // axSetStdFiles has run.
    if (stream == nullptr) stream = std_err != nullptr ? std_err : stdout;
    int result = fputs(text, stream);
    fflush(stream);
    return result;
}

void axSetDebugLevel(int level) { debug_level = level; }
int axGetDebugLevel(void) { return debug_level; }
void axSetDebugToStdout(int flag) { debug_to_stdout = flag ? 1 : 0; }
void axSetWarningFlag(int flag) { warning_flag = flag ? 1 : 0; }
void axSetMessageFlag(int flag) { message_flag = flag ? 1 : 0; }
void axSetMessageCallback(AxMessageCallback callback) { message_callback = callback; }

void axSetStdFiles(FILE *in, FILE *out, FILE *err)
{
    std_in = in;
    std_out = out;
    std_err = err;
}

FILE *axGetStdIn(void) { return std_in != nullptr ? std_in : stdin; }
FILE *axGetStdOut(void) { return std_out != nullptr ? std_out : stdout; }
FILE *axGetStdErr(void) { return std_err != nullptr ? std_err : stderr; }
