#pragma once
// A user's seat for the end-to-end tests: an Xvfb server of its own with a
// reparenting window manager (openbox) on it, the editor started as a
// separate process with a fresh home, X input through xdotool, windows
// found by title, and pictures of the screen.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct XWindowInfo {
    Window id = 0;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
};

// One screen's pixels (0xRRGGBB), row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Polls done() every few milliseconds until it holds or the time runs out.
bool waitUntil(const std::function<bool()> &done, int milliseconds);

bool onPath(const char *program);
bool fileExists(const std::string &path);
std::string readFile(const std::string &path);
bool copyFile(const std::string &from, const std::string &to);
// The regular files below a folder, as paths relative to it.
std::vector<std::string> filesBelow(const std::string &folder);

// Runs a program to its end (at most the time given); its exit status, or
// -1. Its standard output goes to *output when given.
int runProgram(const std::vector<std::string> &argv, int milliseconds, std::string *output = nullptr);

// Whether locale -a lists the locale ("ja_JP.UTF-8" matches "ja_JP.utf8").
bool localeInstalled(const std::string &locale);

// A private folder for one run under /tmp, removed with it.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

class XSession {
public:
    // Starts Xvfb on the first free display from first to last with a
    // screen of that size ("WIDTHxHEIGHTxDEPTH"), openbox on it with a
    // configuration of its own, and makes a fresh home below the folder;
    // see ok(). Without with_manager the windows stand on the bare server,
    // unframed.
    XSession(int first_display, int last_display, const std::string &folder, bool with_manager = true,
             const std::string &screen = "1280x1024x24");
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool ok() const { return display_ != nullptr && why_.empty(); }
    const std::string &why() const { return why_; }
    const std::string &home() const { return home_; }
    Display *display() const { return display_; }

    // The locale the editor starts in ("" for the environment's own).
    void setLocale(const std::string &locale) { locale_ = locale; }
    // A variable ("NAME=value") the editor starts with, beside the run's own.
    void addVariable(const std::string &entry) { variables_.push_back(entry); }

    // Starts the editor with these arguments; its process id, or -1.
    pid_t startEditor(const std::vector<std::string> &args);
    // Waits for the process to end; its exit status (or 128 + signal), -1
    // when it did not end in time.
    int waitExit(pid_t pid, int milliseconds);
    bool running(pid_t pid);

    // Viewable top-level windows whose title begins with the text, bottom
    // to top; the place is the client's own, inside the manager's frame.
    std::vector<XWindowInfo> windows(const std::string &title_prefix);
    // Viewable top-level windows without a title (menus), bottom to top.
    std::vector<XWindowInfo> untitled();
    // The window the manager holds active (0 for none).
    Window activeWindow();
    // The window a dialog names as its owner (0 for none).
    Window transientFor(Window window);
    // The managed windows from bottom to top, as the manager stacks them.
    std::vector<Window> stacking();
    // Asks the manager to move the window's frame; true once it moved.
    bool move(XWindowInfo *window, int x, int y);
    // Waits for one such window; false when none came.
    bool waitWindow(const std::string &title_prefix, XWindowInfo *found, int milliseconds = 30000);
    bool waitWindowGone(Window window, int milliseconds = 30000);
    bool refresh(XWindowInfo *window);

    // Gives the window the keyboard through the manager, retried until the
    // server says so.
    bool focus(const XWindowInfo &window);
    // xdotool key with these key names, after focusing the window.
    bool keys(const XWindowInfo &window, const std::vector<std::string> &names);
    // xdotool key to whatever window has the keyboard now.
    bool keysAsTheyCome(const std::vector<std::string> &names);
    // A menu through its mnemonics: Alt tapped, then the letters.
    bool menu(const XWindowInfo &window, const std::vector<std::string> &letters);
    bool type(const XWindowInfo &window, const std::string &text);
    bool click(int x, int y);
    bool drag(int x_from, int x_to, int y);
    bool xdotool(const std::vector<std::string> &args);

    Picture grab(int x, int y, int width, int height);
    Picture grabWindow(const XWindowInfo &window);
    bool savePng(const Picture &picture, const std::string &path);

private:
    std::vector<std::string> environment() const;
    bool within(Window child, Window ancestor);
    bool startManager(const std::string &folder);
    bool managing();
    Window clientBelow(Window frame, int depth);
    void listWindows(bool titled, const std::string &title_prefix, std::vector<XWindowInfo> *found);

    Display *display_ = nullptr;
    pid_t server_ = -1, manager_ = -1;
    int number_ = -1;
    std::string home_, runtime_, locale_, why_;
    std::vector<std::string> variables_;
};

// Records numbered pictures of the screen in a folder: NN-step.png.
class Album {
public:
    Album(XSession *session, const std::string &folder);
    void shoot(const std::string &step);

private:
    XSession *session_;
    std::string folder_;
    int count_ = 0;
};

// How many pixels differ between two pictures of the same size (-1 when
// the sizes differ).
long differingPixels(const Picture &a, const Picture &b);

} // namespace e2e
