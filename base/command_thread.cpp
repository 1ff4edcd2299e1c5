#include "base/command_thread.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <new>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/debug.h"
#include "base/exit.h"
#include "base/memory.h"
#include "base/shell_words.h"

extern char **environ;

namespace {

// Shared by the command thread and its exit callback; the last of the two
// to let go frees it. lock guards callbacks_enabled, in_callback,
// callback_thread and references.
struct Command {
    char **argv;
    AxCommandCallback callback;
    void *user_data;
    std::mutex lock;
    std::condition_variable callback_done;
    bool callbacks_enabled = true;
    bool in_callback = false;
    pthread_t callback_thread{};
    int references = 2;
};

void release(Command *command)
{
    bool last;
    {
        std::lock_guard<std::mutex> hold(command->lock);
        last = --command->references == 0;
    }
    if (!last) return;
    axFreeCommandLineWords(command->argv);
    delete command;
}

// Calls the callback unless the exit routine has cut it off; the exit
// callback waits for a call in progress, so none runs after it.
void report(Command *command, int code, int value)
{
    if (command->callback == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(command->lock);
        if (!command->callbacks_enabled) return;
        command->in_callback = true;
        command->callback_thread = pthread_self();
    }
    command->callback(code, value, command->user_data);
    std::lock_guard<std::mutex> hold(command->lock);
    command->in_callback = false;
    command->callback_done.notify_all();
}

// The child gets default signal handling, an empty signal mask and no file
// descriptors beyond standard input, output and error.
int spawn(char **argv, pid_t *pid)
{
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attr, &signals);
    sigfillset(&signals);
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&attr, &signals);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    int error = posix_spawnp(pid, argv[0], &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return error;
}

void runCommand(Command *command)
{
    if (command->argv == nullptr || command->argv[0] == nullptr) {
        report(command, AX_COMMAND_CREATE_FAILED, EINVAL);
        return;
    }
    pid_t pid;
    int error = spawn(command->argv, &pid);
    if (error != 0) {
        report(command, AX_COMMAND_CREATE_FAILED, error);
        return;
    }
    int status;
    pid_t waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited < 0) {
        report(command, AX_COMMAND_WAIT_FAILED, errno);
        return;
    }
    report(command, AX_COMMAND_EXIT_CODE, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

void *commandThreadMain(void *data)
{
    auto *command = static_cast<Command *>(data);
    report(command, AX_COMMAND_STARTED, 0);
    runCommand(command);
    report(command, AX_COMMAND_FINISHED, 0);
    release(command);
    return nullptr;
}

// At exit no callback may run any more: the code it would call may be gone.
// The process itself keeps running, as it would after the program's end.
void commandThreadExitCallback(void *data)
{
    auto *command = static_cast<Command *>(data);
    axDebug(1, "commandThreadExitCallback", "command thread %ld is destroyed\n",
            static_cast<long>(reinterpret_cast<intptr_t>(command)));
    {
        std::unique_lock<std::mutex> hold(command->lock);
        command->callbacks_enabled = false;
        if (!command->in_callback || !pthread_equal(command->callback_thread, pthread_self())) {
            command->callback_done.wait(hold, [&] { return !command->in_callback; });
        }
    }
    release(command);
}

int startCommand(char **argv, AxCommandCallback callback, void *user_data)
{
    auto *command = new (std::nothrow) Command;
    if (command == nullptr) {
        axFreeCommandLineWords(argv);
        return 0;
    }
    command->argv = argv;
    command->callback = callback;
    command->user_data = user_data;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int error = pthread_create(&thread, &attr, commandThreadMain, command);
    pthread_attr_destroy(&attr);
    if (error != 0) {
        axFreeCommandLineWords(argv);
        delete command;
        return 0;
    }
    axAddExitCallback(commandThreadExitCallback, command);
    axDebug(10, "axCreateCommandThread", "done\n");
    return 1;
}

char **copyWords(const char *const *argv)
{
    int count = 0;
    while (argv[count] != nullptr) count++;
    auto *words = static_cast<char **>(xaxMalloc((count + 1) * static_cast<int>(sizeof(char *))));
    if (words == nullptr) return nullptr;
    for (int i = 0; i <= count; i++) words[i] = nullptr;
    for (int i = 0; i < count; i++) {
        words[i] = xaxStrClone(argv[i]);
        if (words[i] == nullptr) {
            axFreeCommandLineWords(words);
            return nullptr;
        }
    }
    return words;
}

} // namespace

int axCreateCommandThread(const char *command, AxCommandCallback callback, void *user_data)
{
    if (command == nullptr || command[0] == '\0') return 0;
    axDebug(10, "axCreateCommandThread", "command = %s\n", command);
    // A line with an unclosed quote reaches the thread as no words and is
    // reported there as a failed creation.
    return startCommand(xaxSplitCommandLine(command, nullptr), callback, user_data);
}

int axCreateCommandThreadArgs(const char *const *argv, AxCommandCallback callback, void *user_data)
{
    if (argv == nullptr || argv[0] == nullptr || argv[0][0] == '\0') return 0;
    return startCommand(copyWords(argv), callback, user_data);
}
