// The installed sound-file player and the players to choose from.

#include "audio/play_sound.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <type_traits>

#include "audio/sound_player.h"
#include "base/command_thread.h"
#include "base/debug.h"
#include "base/exit.h"
#include "base/memory.h"
#include "base/shell_words.h"

extern char **environ;

namespace {

typedef int (*PlayerFunc)(const char *file_name, int num_channel, int async_flag, double samp_rate);

// g_play_lock guards the installed player, the default selector and the
// template; plays themselves run outside it.
constinit std::mutex g_play_lock;
// No destructor runs at exit, so the lock still works for exit callbacks and for threads that are
// running that late.
static_assert(std::is_trivially_destructible_v<std::mutex>);
// Null until the first play or a successful axSetPlayCommand; nothing here sets it back to null.
PlayerFunc g_player = nullptr;
int g_default_selector = 0;
char g_play_command[AX_PLAY_COMMAND_MAX + 1];

// The one asynchronous play of our own player; g_async_lock guards the
// thread and its stop flag. A new play stops the one before, and exit
// stops and joins it before the plug-ins are unloaded.
constinit std::mutex g_async_lock;
// A plain pointer, because destroying a joinable std::thread at exit would call std::terminate. It
// stays non-null after a play has ended by itself, until the next play or exit joins it.
std::thread *g_async_thread = nullptr;
std::atomic<bool> g_async_stop{false};
bool g_async_exit_added = false;

// The caller holds g_async_lock, through the join as well, so no other play can start in between.
// The flag is cleared only after the join; cleared earlier, the old thread could miss the stop and
// play on to the end. A play that already finished is simply joined and freed.
void stopAsyncPlayLocked()
{
    if (g_async_thread == nullptr) return;
    g_async_stop = true;
    g_async_thread->join();
    delete g_async_thread;
    g_async_thread = nullptr;
    g_async_stop = false;
}

void stopAsyncPlayAtExit(void *)
{
    std::lock_guard<std::mutex> lock(g_async_lock);
    stopAsyncPlayLocked();
}

// stop is null for a play in the caller's own thread, which therefore has no flag to end it early.
typedef int (*OwnPlay)(const std::string &file_name, int num_channel, double samp_rate,
                       const std::atomic<bool> *stop);

// Returns 1 once the thread is started and drops the result of the play itself, so a file that
// turns out to be unplayable still gives 1. The call blocks while the previous play winds down.
int startAsyncPlay(OwnPlay play, const char *file_name, int num_channel, double samp_rate)
{
    std::lock_guard<std::mutex> lock(g_async_lock);
    stopAsyncPlayLocked();
    if (!g_async_exit_added) {
        g_async_exit_added = true;
        axAddExitCallback(stopAsyncPlayAtExit, nullptr);
    }
    // The thread gets its own copy, because the caller's string may be gone before the thread
    // reads it.
    std::string name = file_name;
    g_async_thread = new std::thread(
        [play, name, num_channel, samp_rate] { play(name, num_channel, samp_rate, &g_async_stop); });
    return 1;
}

int playWithOwnPlayer(OwnPlay play, const char *file_name, int num_channel, int async_flag, double samp_rate)
{
    // Any flag other than 1, even another non-zero value, plays in the caller's thread and returns
    // the play's own result.
    if (async_flag == 1) return startAsyncPlay(play, file_name, num_channel, samp_rate);
    return play(file_name, num_channel, samp_rate, nullptr);
}

// The channel count and rate are there only to fit OwnPlay; neither is passed on.
int playSoundFile(const std::string &file_name, int, double, const std::atomic<bool> *stop)
{
    return axPlaySoundFileThroughDriver(nullptr, file_name.c_str(), stop);
}

int playRawFile(const std::string &file_name, int num_channel, double samp_rate,
                const std::atomic<bool> *stop)
{
    return axPlayRawSoundFileThroughDriver(nullptr, file_name.c_str(), num_channel, samp_rate, stop);
}

// In place of the system's sound player: our player over the default
// driver, for any file an I/O plug-in reads.
int systemPlayer(const char *file_name, int num_channel, int async_flag, double samp_rate)
{
    if (file_name == nullptr || file_name[0] == '\0') return 0;
    return playWithOwnPlayer(playSoundFile, file_name, num_channel, async_flag, samp_rate);
}

// In place of the built-in player command: headerless samples through our
// player over the default driver.
int builtinCommandPlayer(const char *file_name, int num_channel, int async_flag, double samp_rate)
{
    if (file_name == nullptr || file_name[0] == '\0') return 0;
    if (num_channel > 2) {
        axDebug(1, "axPlaySoundFile", "Multi channel data can't be played.\n");
        return 0;
    }
    return playWithOwnPlayer(playRawFile, file_name, num_channel, async_flag, samp_rate);
}

// With async_flag 1 the result tells only what axCreateCommandThreadArgs returned; otherwise the
// call waits for the shell and judges its exit status.
int runShellCommand(const char *command, int async_flag)
{
    axDebug(10, "axPlaySoundFile", "%s\n", command);
    const char *argv[] = {"/bin/sh", "-c", command, nullptr};
    if (async_flag == 1) return axCreateCommandThreadArgs(argv, nullptr, nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char **>(argv), environ) != 0) return 0;
    int status = 0;
    // A signal can interrupt the wait; giving up then would leave the child unreaped and its
    // status unknown.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    // Exit status 0 gives 1; another status, or death by a signal, gives 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

int templatePlayer(const char *file_name, int num_channel, int async_flag, double samp_rate)
{
    std::string command_template;
    {
        // The template is copied so that the lock is free while the command runs; held longer, it
        // would block axSetPlayCommand and other plays until the sound ended.
        std::lock_guard<std::mutex> lock(g_play_lock);
        command_template = g_play_command;
    }
    if (command_template.empty() || file_name == nullptr || file_name[0] == '\0') return 0;
    int passes_channels = 0;
    char *command =
        xaxExpandPlayCommand(command_template.c_str(), file_name, num_channel, samp_rate, &passes_channels);
    if (command == nullptr) {
        axDebug(1, "axPlaySoundFile", "The play command is too long.\n");
        return 0;
    }
    int result = 0;
    // Without %C the command cannot learn the channel count, so such a template takes mono only:
    // "play %F" with 2 channels returns 0, while "play -c %C %F" runs.
    if (passes_channels == 0 && num_channel >= 2) {
        axDebug(1, "axPlaySoundFile", "Multi channel data can't be played.\n");
    } else {
        result = runShellCommand(command, async_flag);
    }
    axFree(command);
    return result;
}

// The first play without a player settles the choice for good: a later axSetDefaultPlayer changes
// only the selector, which is not read again once g_player is set.
PlayerFunc installedPlayer()
{
    std::lock_guard<std::mutex> lock(g_play_lock);
    if (g_player == nullptr) g_player = g_default_selector == 1 ? builtinCommandPlayer : systemPlayer;
    return g_player;
}

// Where the template stands at a placeholder: a value must be quoted for
// that context, or a name like "$(cmd)" inside the template's own double
// quotes would run as a command.
enum class QuoteContext { None, Single, Double };

// Inside one kind of quote the other kind is an ordinary character, so an apostrophe within double
// quotes leaves the context at Double. Backslashes are handled by the caller before it gets here.
QuoteContext contextAfter(QuoteContext context, char c)
{
    switch (context) {
    case QuoteContext::None:
        return c == '\'' ? QuoteContext::Single : c == '"' ? QuoteContext::Double : context;
    case QuoteContext::Single: return c == '\'' ? QuoteContext::None : context;
    case QuoteContext::Double: return c == '"' ? QuoteContext::None : context;
    }
    return context;
}

bool appendValue(std::string &command, const std::string &value, QuoteContext context)
{
    switch (context) {
    case QuoteContext::Single:
        // Nothing can be escaped inside single quotes, so an apostrophe closes the quote, adds an
        // escaped one and reopens it: it's becomes it'\''s.
        for (char c : value) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return true;
    case QuoteContext::Double:
        for (char c : value) {
            // These four keep a special meaning inside double quotes; a$b is written as a\$b and
            // reaches the command as a$b.
            if (c == '\\' || c == '$' || c == '`' || c == '"') command += '\\';
            command += c;
        }
        return true;
    case QuoteContext::None: break;
    }
    char *quoted = xaxShellQuote(value.c_str());
    if (quoted == nullptr) return false;
    command += quoted;
    axFree(quoted);
    return true;
}

std::string formatted(const char *format, double value)
{
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

char *xaxExpandPlayCommand(const char *command_template, const char *file_name, int num_channel,
                           double samp_rate, int *passes_channels)
{
    if (passes_channels != nullptr) *passes_channels = 0;
    if (command_template == nullptr || file_name == nullptr) return nullptr;
    std::string command;
    QuoteContext context = QuoteContext::None;
    for (const char *p = command_template; *p != '\0'; p++) {
        // Both characters are copied at once, so \%F stays \%F and no file name is put in. A lone
        // backslash at the very end is copied as an ordinary character below.
        if (*p == '\\' && p[1] != '\0') {
            // Inside single quotes the backslash is literal, so the next
            // character may still close the quote.
            if (context == QuoteContext::Single) context = contextAfter(context, p[1]);
            command += *p++;
            command += *p;
            continue;
        }
        if (*p != '%') {
            context = contextAfter(context, *p);
            command += *p;
            continue;
        }
        char directive = *++p;
        bool ok = true;
        switch (directive) {
        case '%': command += '%'; break;
        case 'F':
        case 'W':
        case 's': ok = appendValue(command, file_name, context); break;
        case 'C':
            ok = appendValue(command, std::to_string(num_channel), context);
            if (passes_channels != nullptr) *passes_channels = 1;
            break;
        case 'H': ok = appendValue(command, formatted("%.0f", samp_rate), context); break;
        // A rate of 44100 gives 44.10 here and 44100 for %H.
        case 'K': ok = appendValue(command, formatted("%.2f", samp_rate / 1000.0), context); break;
        // Stepping back lets the loop's own p++ land on the terminator instead of running past it;
        // the trailing percent sign is dropped.
        case '\0': p--; break;
        // Stepping back makes the loop read the unknown letter again as ordinary text, so "%d"
        // comes out as "d". A quote character after the percent sign still changes the context
        // that way.
        default: p--; break;
        }
        if (!ok) return nullptr;
    }
    // Measured after substitution and quoting, so a short template can still fail with a long file
    // name.
    if (command.size() > AX_PLAY_COMMAND_MAX) return nullptr;
    return xaxStrClone(command.c_str());
}

int axPlaySoundFileFlag(const char *file_name, int num_channel, int async_flag, double samp_rate)
{
    // The lock is already released when the player runs; templatePlayer takes it again, and
    // std::mutex is not recursive.
    return installedPlayer()(file_name, num_channel, async_flag, samp_rate);
}

int axPlaySoundFile(const char *file_name, int num_channel, double samp_rate)
{
    return axPlaySoundFileFlag(file_name, num_channel, 0, samp_rate);
}

int axPlaySoundFileAsync(const char *file_name, int num_channel, double samp_rate)
{
    return axPlaySoundFileFlag(file_name, num_channel, 1, samp_rate);
}

int axSetPlayCommand(const char *command_template)
{
    if (command_template == nullptr || command_template[0] == '\0') return 0;
    // Checked before anything changes, so a refused template leaves the old one in place; 1023
    // characters and the terminator just fill the buffer.
    if (strlen(command_template) > AX_PLAY_COMMAND_MAX) return 0;
    std::lock_guard<std::mutex> lock(g_play_lock);
    axStrCopy(g_play_command, sizeof g_play_command, command_template);
    g_player = templatePlayer;
    return 1;
}

void axSetDefaultPlayer(int selector)
{
    std::lock_guard<std::mutex> lock(g_play_lock);
    g_default_selector = selector;
}
