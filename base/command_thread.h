#pragma once
// Runs an external command as a process on a thread of its own and reports
// its course through a callback, which runs on that thread.

enum {
    AX_COMMAND_STARTED = 0,       // value 0: the thread runs, the process is not yet made
    AX_COMMAND_FINISHED = 1,      // value 0: always the last call
    AX_COMMAND_EXIT_CODE = 2,     // the exit status, -1 when there is none (a signal)
    AX_COMMAND_CREATE_FAILED = 3, // the error number (ENOENT for a missing program)
    AX_COMMAND_WAIT_FAILED = 4,   // the error number of the failed wait
};

typedef void (*AxCommandCallback)(int code, int value, void *user_data);

// The command line is split into words as the shell would (see
// base/shell_words.h) and run without a shell, found on PATH. Returns 1 when
// the thread was started, 0 for a NULL or empty command.
int axCreateCommandThread(const char *command, AxCommandCallback callback, void *user_data);

// The same for a ready argument vector (NULL-terminated, argv[0] the program).
int axCreateCommandThreadArgs(const char *const *argv, AxCommandCallback callback, void *user_data);
