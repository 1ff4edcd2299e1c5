/*
 * Runs a private X desktop for the end-to-end tests and drives programs on it: Xvfb on a free
 * display number, openbox if asked for, the editor as a child process, and xdotool for input.
 * Programs start through one fork-and-exec helper, with the inherited environment stripped of the
 * variables a run sets itself. Windows are found by walking the server's tree over an Xlib
 * connection, which also reads properties and grabs pixels from the root window. Nearly everything
 * that takes time goes through one polling wait with a deadline. A session must have its display
 * open before windows, input or pictures are asked for.
 */
#include "tests/e2e/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char **environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The environment variables a run sets itself, dropped from the inherited
// ones.
bool ownVariable(const std::string &entry)
{
    // Each entry is matched as a prefix. The equals sign keeps a longer name that begins the same
    // way from matching, while "LC_" goes without one so that it covers the whole family of locale
    // categories.
    static const char *const kOwn[] = {"DISPLAY=",
                                       "HOME=",
                                       "XDG_CONFIG_HOME=",
                                       "XDG_CACHE_HOME=",
                                       "XDG_RUNTIME_DIR=",
                                       "XDG_DATA_HOME=",
                                       "AX_NATIVE_BACKEND=",
                                       "AX_TEST=",
                                       "LANG=",
                                       "LANGUAGE=",
                                       "LC_",
                                       "WAYLAND_DISPLAY=",
                                       "DBUS_SESSION_BUS_ADDRESS=",
                                       "GTK_THEME=",
                                       "GDK_SCALE=",
                                       "GDK_DPI_SCALE="};
    // rfind with position 0 can match only at the start of the entry, so it is a prefix test that
    // does not search the rest of the string.
    for (const char *own : kOwn)
        if (entry.rfind(own, 0) == 0) return true;
    return false;
}

// The program's path as execve takes it: a name without a slash is
// looked up on PATH.
std::string programPath(const std::string &name)
{
    // As in a shell, a name that holds a slash is taken as a path and PATH is not consulted.
    if (name.find('/') != std::string::npos) return name;
    const char *path = getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty item in PATH stands for the current folder, hence the dot.
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    // Nothing was found: the bare name goes back, and when execve cannot start it either the child
    // ends with 127.
    return name;
}

// Starts a program whose life is tied to the test's: when the test process
// dies (a crash, or CTest ending it at its time limit), the kernel kills
// the program too, so no X server or editor outlives its test.
pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env, int output_fd)
{
    // The path lookup and both pointer arrays are made before the fork, because allocating memory
    // in the child is not async-signal-safe. The arrays point into the caller's strings, which the
    // child sees in its own copy of the memory.
    const std::string program = programPath(args[0]);
    std::vector<char *> argv, envp;
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    for (const std::string &entry : env) envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    // Taken before the fork so that the child can compare it with getppid(). If the parent died
    // before prctl took effect, no death signal would come, and the changed parent id is the only
    // sign of it.
    const pid_t parent = getpid();
    pid_t pid = fork();
    // The parent leaves here with the child's id, or with -1 when the fork failed. A failure later
    // on, in the child, shows only as exit status 127.
    if (pid != 0) return pid;
    // The child: async-signal-safe calls only until exec.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    // Standard input is empty, so a program that reads it meets the end of file instead of waiting
    // on the terminal. Standard output is redirected only when a descriptor is given, and standard
    // error stays the test's own.
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0) _exit(127);
    if (output_fd >= 0 && dup2(output_fd, 1) < 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

// Dropping a run's own variables matters because callers append their values at the end: with a
// name present twice, a lookup would commonly find the inherited one first.
std::vector<std::string> inheritedEnvironment()
{
    std::vector<std::string> env;
    for (char **entry = environ; *entry; entry++)
        if (!ownVariable(*entry)) env.push_back(*entry);
    return env;
}

// The exit status of a child, waited for at most the time given.
int waitChild(pid_t pid, int milliseconds)
{
    int status = 0;
    pid_t done = 0;
    // The wait stops at the first non-zero answer, so waitpid is not called again once the child
    // has been reaped. A second call would fail and overwrite the result.
    waitUntil(
        [&] {
            done = waitpid(pid, &status, WNOHANG);
            return done != 0;
        },
        milliseconds);
    // Covers both a child still running at the deadline (0) and a failed waitpid (-1). Callers
    // that own the child take a negative result as the cue to kill it.
    if (done != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // The shell's convention: a program ended by SIGTERM, signal 15, gives 143, which keeps it
    // apart from a time-out's -1.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string propertyText(Display *display, Window window, Atom property, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The length is counted in 32-bit units, so 4096 reads at most 16384 bytes of text. A property
    // of another type or format gives an empty string, the same as an unset one.
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual, &format, &count, &after,
                           &data) != Success)
        return "";
    std::string text;
    if (data && actual == type && format == 8) text.assign(reinterpret_cast<char *>(data), count);
    if (data) XFree(data);
    return text;
}

std::string titleOf(Display *display, Window window)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // The UTF-8 name that modern toolkits set comes first; the older WM_NAME is asked for only
    // when that is empty, and only in its plain STRING form.
    std::string title = propertyText(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8);
    if (title.empty()) title = propertyText(display, window, XA_WM_NAME, XA_STRING);
    return title;
}

// The first 32-bit item of a property (a window or a number); 0 when unset.
unsigned long propertyWord(Display *display, Window window, const char *name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    unsigned long word = 0;
    // Xlib hands out items of format 32 as an array of longs, even where a long has 64 bits, so
    // the data must be read as unsigned long and not as a 32-bit type.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        word = reinterpret_cast<unsigned long *>(data)[0];
    if (data) XFree(data);
    return word;
}

bool hasProperty(Display *display, Window window, Atom property)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // A length of 0 fetches no data. The question is answered by the type alone, which the server
    // reports as None when the window has no such property.
    const bool found = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &actual,
                                          &format, &count, &after, &data) == Success &&
                       actual != None;
    if (data) XFree(data);
    return found;
}

// The manager's own settings: nothing of a user's desktop (key bindings,
// themes, menus) comes in; a click on a window or its title bar focuses
// and raises it, and Alt with a click anywhere on it does, as openbox's
// own default setup has it; new windows get the keyboard. A plain button
// bound in the frame context would take every click in the window for the
// manager: the frame's grab wins over the client's, whose press the
// manager hands on to the window.
const char kManagerConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name></theme>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>4</dragThreshold>
    <context name="Frame">
      <mousebind button="A-Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

// X errors of windows that vanish between a query and the next request
// are expected here.
int ignoreXError(Display *, XErrorEvent *) { return 0; }

void makeFolder(const std::string &path) { mkdir(path.c_str(), 0700); }

// Whether the X server of the display is the process given: its lock file
// holds its process id.
bool ownsDisplay(int number, pid_t pid)
{
    const std::string lock = readFile("/tmp/.X" + std::to_string(number) + "-lock");
    // atol skips the blanks that pad the number in the lock file. waitpid giving 0 means the child
    // is still running, so a lock that names a server which has just ended does not count.
    return atol(lock.c_str()) == long(pid) && waitpid(pid, nullptr, WNOHANG) == 0;
}

// Whether another X server holds the display number. A lock left by a
// server that was killed names a process that is gone; Xvfb takes such a
// number over itself.
bool displayInUse(int number)
{
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    // Without a lock file the socket alone decides: if it exists, the number is left alone.
    if (access(lock.c_str(), F_OK) != 0)
        return access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0;
    const long holder = atol(readFile(lock).c_str());
    // Signal 0 only asks whether the process exists. The number is free just when the answer is
    // ESRCH; a process of another user (EPERM) or a lock without a readable id counts as in use.
    return holder <= 0 || kill(pid_t(holder), 0) == 0 || errno != ESRCH;
}

} // namespace

// Compares without regard to case or to hyphens in the wanted name, since glibc lists the codeset
// without them: "ja_JP.UTF-8" becomes "ja_jp.utf8" and matches the listed "ja_JP.utf8". It is a
// search for a substring in the whole list, and a failing or slow "locale -a" counts as not
// installed.
bool localeInstalled(const std::string &locale)
{
    std::string list;
    if (e2e::runProgram({"locale", "-a"}, 10000, &list) != 0) return false;
    std::string wanted = locale;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), ::tolower);
    wanted.erase(std::remove(wanted.begin(), wanted.end(), '-'), wanted.end());
    std::transform(list.begin(), list.end(), list.begin(), ::tolower);
    return list.find(wanted) != std::string::npos;
}

WorkFolder::WorkFolder()
{
    // A writable array, because mkdtemp puts the name it chose in place of the X's. If it fails,
    // path_ stays empty and the destructor removes nothing.
    char name[] = "/tmp/orvane-e2e-XXXXXX";
    if (mkdtemp(name)) path_ = name;
}

// The tests declare the folder before the session, so it is destroyed after it, when the server
// and the manager that use it have ended. The error code keeps remove_all from throwing out of a
// destructor.
WorkFolder::~WorkFolder()
{
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// Polls about every 20 ms. The condition is tested at least once, even with a time of 0, and once
// more after the deadline. The deadline is looked at only between tests, so a slow condition can
// overrun it.
bool waitUntil(const std::function<bool()> &done, int milliseconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Unlike the lookup for starting a program, empty PATH items are skipped here and an unset PATH
// finds nothing.
bool onPath(const char *program)
{
    const char *path = getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// stat follows symbolic links, so a link to a regular file counts, while a folder does not.
bool fileExists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A file that cannot be opened gives an empty string, the same as an empty file. The display
// checks rely on that: atol of it is 0, which is no process id.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An empty source gives false: inserting a stream buffer that yields no characters sets the
// output's fail bit.
bool copyFile(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in.good() && out.good();
}

// Gives paths relative to the folder, in the order the system lists them. Folders themselves are
// not listed, so an empty one leaves no trace, and a folder that cannot be opened gives an empty
// list.
std::vector<std::string> filesBelow(const std::string &folder)
{
    std::vector<std::string> found;
    DIR *dir = opendir(folder.c_str());
    if (!dir) return found;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + "/" + name;
        struct stat info;
        // lstat and not stat: a link to a folder is listed as a file and not entered, so a link
        // that points upwards cannot make the recursion endless.
        if (lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            for (const std::string &below : filesBelow(path)) found.push_back(name + "/" + below);
        } else {
            found.push_back(name);
        }
    }
    closedir(dir);
    return found;
}

// Returns the exit status, or -1 when the program could not be forked or did not end in time. The
// output goes through a temporary file and not a pipe, so a program that writes a lot cannot block
// on a full pipe while this process only waits for its end.
int runProgram(const std::vector<std::string> &argv, int milliseconds, std::string *output)
{
    char name[] = "/tmp/e2e-outputXXXXXX";
    int fd = output ? mkstemp(name) : -1;
    if (output && fd < 0) return -1;
    pid_t pid = spawn(argv, inheritedEnvironment(), fd);
    int status = pid < 0 ? -1 : waitChild(pid, milliseconds);
    if (pid > 0 && status < 0) {
        // The wait after the kill has no time limit: SIGKILL cannot be caught, and reaping the
        // child here leaves no zombie behind.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (output) {
        close(fd);
        *output = readFile(name);
        unlink(name);
    }
    return status;
}

XSession::XSession(int first_display, int last_display, const std::string &folder, bool with_manager,
                   const std::string &screen)
{
    // Xlib's default handler ends the process at an error, so a window closing during a query
    // would take the whole test down. The handler holds for the process, not just for this
    // session.
    XSetErrorHandler(ignoreXError);
    makeFolder(folder);
    home_ = folder + "/home";
    runtime_ = folder + "/run";
    makeFolder(home_);
    makeFolder(runtime_);
    // mkdir's mode has no effect on a folder that is already there, so the mode is set once more.
    // A runtime folder is meant to be its owner's alone.
    chmod(runtime_.c_str(), 0700);
    if (!onPath("Xvfb")) {
        why_ = "Xvfb is not installed";
        return;
    }
    // Tries the numbers in order and stops at the first server that is up and is this session's
    // own. A number that fails is given up and the next one tried.
    for (int number = first_display; number <= last_display && !display_; number++) {
        const std::string name = ":" + std::to_string(number);
        if (displayInUse(number)) continue;
        pid_t pid =
            spawn({"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp"}, inheritedEnvironment(), -1);
        if (pid < 0) continue;
        // XOpenDisplay fails until the server listens, so it is repeated. A server that ends
        // early, for instance because the number was taken meanwhile, stops the wait instead of
        // using up the 15 seconds.
        waitUntil(
            [&] {
                display_ = XOpenDisplay(name.c_str());
                return display_ != nullptr || waitpid(pid, nullptr, WNOHANG) == pid;
            },
            15000);
        // Two runs may race for a number: the display is ours only when
        // the server's lock names our process.
        if (display_ && !ownsDisplay(number, pid)) {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
        if (display_) {
            server_ = pid;
            number_ = number;
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, WNOHANG);
        }
    }
    if (!display_) {
        why_ = "no X display could be started";
        return;
    }
    if (!with_manager) return;
    if (!onPath("openbox")) {
        why_ = "openbox is not installed: the end-to-end run needs a window manager";
        return;
    }
    // Without a manager the display stays open, but the reason is set, which the callers test for
    // before they go on.
    if (!startManager(folder)) why_ = "openbox did not come up on the display";
}

bool XSession::startManager(const std::string &folder)
{
    const std::string config = folder + "/openbox-rc.xml";
    std::ofstream out(config, std::ios::trunc);
    out << kManagerConfig;
    out.close();
    // Tested after the close, since a write error may surface only when the buffered text is
    // flushed.
    if (!out) return false;
    // The environment carries the display number, so the constructor must have settled number_
    // before this call.
    manager_ = spawn({"openbox", "--sm-disable", "--config-file", config}, environment(), -1);
    if (manager_ < 0) return false;
    // The wait also ends when openbox exits, so the state is asked for again to tell coming up
    // from dying.
    if (waitUntil([&] { return managing() || waitpid(manager_, nullptr, WNOHANG) == manager_; }, 15000) &&
        managing())
        return true;
    kill(manager_, SIGKILL);
    waitpid(manager_, nullptr, 0);
    manager_ = -1;
    return false;
}

// A manager is at work once it owns the screen's manager selection and
// names itself on the root window.
bool XSession::managing()
{
    Window root = DefaultRootWindow(display_);
    if (XGetSelectionOwner(display_, XInternAtom(display_, "WM_S0", False)) == None) return false;
    // The root names a check window, and that window must name itself. A value left on the root by
    // a manager that has gone points to a window that no longer answers, so it does not pass.
    const Window check = propertyWord(display_, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return check && propertyWord(display_, check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check &&
           !titleOf(display_, check).empty();
}

XSession::~XSession()
{
    // The connection goes first: Xlib ends the process when a server disappears under an open
    // connection.
    if (display_) XCloseDisplay(display_);
    // The manager ends on its own at a TERM; the server after it.
    if (manager_ > 0) {
        kill(manager_, SIGTERM);
        if (waitChild(manager_, 5000) < 0) {
            kill(manager_, SIGKILL);
            waitpid(manager_, nullptr, 0);
        }
    }
    if (server_ > 0) {
        kill(server_, SIGTERM);
        if (waitChild(server_, 5000) < 0) {
            kill(server_, SIGKILL);
            waitpid(server_, nullptr, 0);
        }
    }
}

std::vector<std::string> XSession::environment() const
{
    std::vector<std::string> env = inheritedEnvironment();
    env.push_back("DISPLAY=:" + std::to_string(number_));
    env.push_back("HOME=" + home_);
    env.push_back("XDG_CONFIG_HOME=" + home_ + "/.config");
    env.push_back("XDG_CACHE_HOME=" + home_ + "/.cache");
    env.push_back("XDG_DATA_HOME=" + home_ + "/.local/share");
    env.push_back("XDG_RUNTIME_DIR=" + runtime_);
    env.push_back("GDK_BACKEND=x11");
    env.push_back("NO_AT_BRIDGE=1");
    // Set after the fixed entries and before the locale's. The tests use these for settings such
    // as GDK_SCALE, whose inherited value has been dropped.
    env.insert(env.end(), variables_.begin(), variables_.end());
    if (!locale_.empty()) {
        env.push_back("LANG=" + locale_);
        // LC_ALL overrides the single categories and LANG. LANGUAGE takes the name without its
        // codeset: "ja_JP.UTF-8" gives "ja_JP".
        env.push_back("LC_ALL=" + locale_);
        env.push_back("LANGUAGE=" + locale_.substr(0, locale_.find('.')));
    } else {
        env.push_back("LANG=C.UTF-8");
    }
    return env;
}

// Gives the child's process id, or -1 when the fork failed. The session's destructor does not wait
// for the editor, so the caller ends and reaps it with waitExit.
pid_t XSession::startEditor(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {AX_ORVANE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, environment(), -1);
}

int XSession::waitExit(pid_t pid, int milliseconds) { return waitChild(pid, milliseconds); }

// A child that has ended is reaped by this very call, so a later waitExit gets -1 and not its
// status.
bool XSession::running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// The client a manager's frame holds: the window below it that carries
// WM_STATE.
Window XSession::clientBelow(Window frame, int depth)
{
    Window root = 0, parent = 0, *children = nullptr, client = 0;
    unsigned count = 0;
    // The depth bounds the search: the 2 that listWindows passes covers the frame's children and
    // their children.
    if (depth <= 0 || !XQueryTree(display_, frame, &root, &parent, &children, &count)) return 0;
    const Atom state = XInternAtom(display_, "WM_STATE", False);
    for (unsigned i = 0; i < count && !client; i++)
        if (hasProperty(display_, children[i], state)) client = children[i];
    // Goes deeper only when no direct child carries the property, so the client nearest to the
    // frame wins.
    for (unsigned i = 0; i < count && !client; i++) client = clientBelow(children[i], depth - 1);
    if (children) XFree(children);
    return client;
}

void XSession::listWindows(bool titled, const std::string &title_prefix, std::vector<XWindowInfo> *found)
{
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    // Sends what is still buffered and waits until the server has handled it, so the tree reflects
    // the requests made before.
    XSync(display_, False);
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return;
    const Atom state = XInternAtom(display_, "WM_STATE", False);
    for (unsigned i = 0; i < count; i++) {
        XWindowAttributes frame;
        if (!XGetWindowAttributes(display_, children[i], &frame) || frame.map_state != IsViewable) continue;
        // A managed window sits in a frame; a window the manager leaves
        // alone (a menu, or any on a bare server) sits on the root itself.
        Window client = hasProperty(display_, children[i], state) ? children[i] : clientBelow(children[i], 2);
        if (!client) client = children[i];
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, client, &attributes) || attributes.map_state != IsViewable)
            continue;
        std::string title = titleOf(display_, client);
        // With titled set, keeps windows whose title begins with the prefix, and an empty prefix
        // takes every window that has a title. Otherwise keeps windows without a title that are
        // larger than 50 pixels both ways, which leaves out small helper windows.
        if (titled ? title.empty() || title.rfind(title_prefix, 0) != 0
                   : !title.empty() || attributes.width <= 50 || attributes.height <= 50)
            continue;
        int x = 0, y = 0;
        Window ignored = 0;
        // The attributes give a position relative to the parent, which for a managed window is its
        // frame. Clicks and grabs need it relative to the root.
        XTranslateCoordinates(display_, client, root, 0, 0, &x, &y, &ignored);
        found->push_back(XWindowInfo{.id = client,
                                     .title = title,
                                     .x = x,
                                     .y = y,
                                     .width = attributes.width,
                                     .height = attributes.height});
    }
    if (children) XFree(children);
}

std::vector<XWindowInfo> XSession::windows(const std::string &title_prefix)
{
    std::vector<XWindowInfo> found;
    listWindows(true, title_prefix, &found);
    return found;
}

std::vector<XWindowInfo> XSession::untitled()
{
    std::vector<XWindowInfo> found;
    listWindows(false, "", &found);
    return found;
}

Window XSession::activeWindow()
{
    // Gives 0 when the property is unset, as on a server without a manager.
    return propertyWord(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
}

Window XSession::transientFor(Window window)
{
    Window owner = 0;
    return XGetTransientForHint(display_, window, &owner) ? owner : 0;
}

std::vector<Window> XSession::stacking()
{
    std::vector<Window> order;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The manager keeps this list from the bottom window to the top one. At most 1024 windows are
    // read, and the result is empty when the property is missing.
    if (XGetWindowProperty(display_, DefaultRootWindow(display_),
                           XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False), 0, 1024, False,
                           XA_WINDOW, &actual, &format, &count, &after, &data) == Success &&
        data && format == 32)
        order.assign(reinterpret_cast<unsigned long *>(data),
                     reinterpret_cast<unsigned long *>(data) + count);
    if (data) XFree(data);
    return order;
}

bool XSession::move(XWindowInfo *window, int x, int y)
{
    const int old_x = window->x, old_y = window->y;
    XMoveWindow(display_, window->id, x, y);
    XSync(display_, False);
    // Waits for a change and not for the exact place asked for, because a manager may place the
    // frame there and the client inside it. The target must therefore differ from the present
    // position, or the wait runs out and gives false.
    return waitUntil([&] { return refresh(window) && (window->x != old_x || window->y != old_y); }, 10000);
}

bool XSession::waitWindow(const std::string &title_prefix, XWindowInfo *found, int milliseconds)
{
    return waitUntil(
        [&] {
            std::vector<XWindowInfo> list = windows(title_prefix);
            // The server lists the root's children from bottom to top, so the last match is the
            // topmost one.
            if (list.empty()) return false;
            *found = list.back();
            return true;
        },
        milliseconds);
}

bool XSession::waitWindowGone(Window window, int milliseconds)
{
    return waitUntil(
        [&] {
            // Only viewable windows with a title are listed, so a window that is hidden, and not
            // destroyed, counts as gone too.
            for (const XWindowInfo &info : windows(""))
                if (info.id == window) return false;
            return true;
        },
        milliseconds);
}

// Looks the window up by its id and renews title, position and size. When it is not listed, the
// caller's copy stays as it was.
bool XSession::refresh(XWindowInfo *window)
{
    for (const XWindowInfo &info : windows(""))
        if (info.id == window->id) {
            *window = info;
            return true;
        }
    return false;
}

// Whether child lies below (or is) ancestor in the window tree.
bool XSession::within(Window child, Window ancestor)
{
    // Climbs from the child towards the root, at most 16 levels. A focus of None ends the loop at
    // once, and PointerRoot, which is no real window, makes the query fail; both give false.
    for (int depth = 0; child && depth < 16; depth++) {
        if (child == ancestor) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, child, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        child = parent;
    }
    return false;
}

bool XSession::focus(const XWindowInfo &window)
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display_, &focused, &revert);
    // The focus often sits on a child window of the toolkit's and not on the top-level window,
    // hence the test for lying within it.
    if (within(focused, window.id)) return true;
    for (int attempt = 0; attempt < 8; attempt++) {
        // As a pager asks it: the manager raises the window and focuses it;
        // from the third try on the server is told directly as well. On a
        // bare server the test stacks and focuses it itself.
        if (manager_ <= 0) XRaiseWindow(display_, window.id);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window.id;
        event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        // The message goes to the root with the substructure masks, which is how a manager
        // receives requests from other clients.
        XSendEvent(display_, DefaultRootWindow(display_), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        if (manager_ <= 0 || attempt >= 2)
            XSetInputFocus(display_, window.id, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
        // The pause grows from 30 ms at the first attempt to 170 ms at the eighth, some 800 ms in
        // all before giving up.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + attempt * 20));
        XGetInputFocus(display_, &focused, &revert);
        if (within(focused, window.id)) {
            // GTK takes keys once it has seen the focus come in.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return true;
        }
    }
    return false;
}

bool XSession::xdotool(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = inheritedEnvironment();
    env.push_back("DISPLAY=:" + std::to_string(number_));
    pid_t pid = spawn(argv, env, -1);
    if (pid < 0) return false;
    // Success needs exit status 0 within 30 seconds. A run that hangs is killed and reaped, and
    // counts as a failure.
    int status = waitChild(pid, 30000);
    if (status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return status == 0;
}

bool XSession::keys(const XWindowInfo &window, const std::vector<std::string> &names)
{
    // The server may not report a focus that GTK keeps on a child of its
    // own; the keys go to the window that has it, which the checks after
    // them catch when it is the wrong one.
    focus(window);
    std::vector<std::string> args = {"key", "--delay", "60"};
    args.insert(args.end(), names.begin(), names.end());
    return xdotool(args);
}

// Leaves the focus alone, so the keys go to whichever window has the keyboard. That makes it the
// way to check who holds it, as after a click on a dialog's owner; keys() would move the focus
// first and hide the answer.
bool XSession::keysAsTheyCome(const std::vector<std::string> &names)
{
    std::vector<std::string> args = {"key", "--delay", "60"};
    args.insert(args.end(), names.begin(), names.end());
    return xdotool(args);
}

bool XSession::menu(const XWindowInfo &window, const std::vector<std::string> &letters)
{
    // Alt is pressed and released by itself, then each letter follows: "v", "i" is sent as the
    // keys alt, v, i, and not as Alt held with V.
    std::vector<std::string> names = {"alt"};
    names.insert(names.end(), letters.begin(), letters.end());
    return keys(window, names);
}

bool XSession::type(const XWindowInfo &window, const std::string &text)
{
    focus(window);
    return xdotool({"type", "--delay", "15", text});
}

bool XSession::click(int x, int y)
{
    // The coordinates are the screen's, not a window's. The short sleep gives the program time to
    // see the pointer arrive before the button goes down.
    return xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1", "click", "1"});
}

bool XSession::drag(int x_from, int x_to, int y)
{
    const std::string row = std::to_string(y);
    // Holds the button through two moves, the first to the midpoint: from 100 to 300 the pointer
    // stops at 200. The program thus sees motion on the way, and the pauses keep the steps apart.
    return xdotool({"mousemove",
                    std::to_string(x_from),
                    row,
                    "sleep",
                    "0.2",
                    "mousedown",
                    "1",
                    "sleep",
                    "0.2",
                    "mousemove",
                    std::to_string((x_from + x_to) / 2),
                    row,
                    "sleep",
                    "0.2",
                    "mousemove",
                    std::to_string(x_to),
                    row,
                    "sleep",
                    "0.2",
                    "mouseup",
                    "1"});
}

Picture XSession::grab(int x, int y, int width, int height)
{
    Picture picture;
    // Reads the root window, so the picture shows what is on the screen, including another window
    // lying on top. A rectangle that reaches beyond the screen makes the request fail, and the
    // picture comes back without pixels.
    XImage *image = XGetImage(display_, DefaultRootWindow(display_), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.reserve(size_t(width) * size_t(height));
    for (int row = 0; row < height; row++)
        for (int column = 0; column < width; column++)
            picture.pixels.push_back(uint32_t(XGetPixel(image, column, row)) & 0xFFFFFFu);
    XDestroyImage(image);
    return picture;
}

Picture XSession::grabWindow(const XWindowInfo &window)
{
    return grab(window.x, window.y, window.width, window.height);
}

bool XSession::savePng(const Picture &picture, const std::string &path)
{
    // A failed grab has no pixels and is refused here, before a pixbuf of no size is asked for.
    if (picture.pixels.empty()) return false;
    GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture.width, picture.height);
    if (!pixbuf) return false;
    guchar *rows = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) {
            const uint32_t pixel = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            // Rows are found by the stride, which may be larger than three bytes a pixel because
            // of padding. A pixel of 0x0000FF is written as the bytes 0, 0, 255.
            guchar *out = rows + y * stride + x * 3;
            out[0] = guchar(pixel >> 16);
            out[1] = guchar(pixel >> 8);
            out[2] = guchar(pixel);
        }
    // Written under another name and then renamed, so the final name does not show a half-written
    // picture.
    const std::string temporary = path + ".part";
    bool saved = gdk_pixbuf_save(pixbuf, temporary.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved && rename(temporary.c_str(), path.c_str()) == 0;
}

Album::Album(XSession *session, const std::string &folder) : session_(session), folder_(folder)
{
    std::string path;
    std::stringstream parts(folder);
    std::string part;
    // Makes each folder on the way, since mkdir creates one level only: "/a/b" gives "/", "/a/"
    // and "/a/b/". Those that exist just fail, which is ignored.
    while (std::getline(parts, part, '/')) {
        path += part + "/";
        mkdir(path.c_str(), 0755);
    }
    // Pictures of an earlier run go, so that a run with fewer steps leaves no stale ones among the
    // new.
    for (const std::string &old : filesBelow(folder)) unlink((folder + "/" + old).c_str());
}

void Album::shoot(const std::string &step)
{
    char name[16];
    // The number comes first so that the files sort in the order they were taken: a count of 3 and
    // the step "asked" give "03-asked.png".
    snprintf(name, sizeof name, "%02d-", ++count_);
    Display *display = session_->display();
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    // Takes the whole screen, not one window. The result of the saving is dropped, so a picture
    // that cannot be written does not fail the test.
    session_->savePng(session_->grab(0, 0, width, height), folder_ + "/" + name + step + ".png");
}

long differingPixels(const Picture &a, const Picture &b)
{
    // Pictures of different sizes give -1. Callers compare with 0, so a window that changed its
    // size counts as changed, both when waiting for a change and when waiting for stillness.
    if (a.width != b.width || a.height != b.height) return -1;
    long count = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) count += a.pixels[i] != b.pixels[i];
    return count;
}

} // namespace e2e
