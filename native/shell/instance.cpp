// Single instance: the first start listens on a per-user Unix socket named by
// the application id; a later start sends its arguments and folder there and
// ends. The listener thread checks the peer (same user), bounds every length,
// resolves relative names against the sender's folder and leaves the result
// for the GUI thread, which hands it to the window carrying the id property.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "native/backend/backend.h"
#include "native/message/message.h"
#include "native/shell/shell.h"
#include "native/shell/shell_internal.h"
#include "native/window/window_internal.h"

namespace {

const uint32_t kMagic = 0x31495841; // "AXI1"
const uint32_t kMaxArgs = 4096;
const uint32_t kMaxText = 4096;
const size_t kMaxTotal = 1u << 20;
const int kPeerTimeoutMs = 3000;
const char kAccepted = 'A';
const char kRefused = 'R';

struct Listener {
    int fd = -1;
    int wake[2] = {-1, -1};
    std::string path;
    std::string id;
    std::thread thread;
    pid_t owner = 0; // the process whose thread listens
};

Listener *g_listener;         // GUI thread (made and closed there)
Listener *g_parents_listener; // in a forked child: the parent's, left alone
std::mutex g_inbox_lock;      // guards g_inbox and g_expected_uid
std::vector<std::vector<std::string>> g_inbox;
long g_expected_uid = -1;

bool validId(const char *id)
{
    size_t n = id ? strlen(id) : 0;
    if (n == 0 || n > 64 || id[0] == '.') return false;
    for (size_t i = 0; i < n; i++) {
        char c = id[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// A folder that only we can enter: ours, a real folder, no group or other bits.
bool privateFolder(const std::string &path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string socketFolder(const char *id)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && privateFolder(runtime)) return runtime;
    std::string cache;
    const char *xdg = getenv("XDG_CACHE_HOME");
    const char *home = getenv("HOME");
    if (xdg && xdg[0] == '/')
        cache = xdg;
    else if (home && home[0] == '/')
        cache = std::string(home) + "/.cache";
    else
        return "";
    mkdir(cache.c_str(), 0700);
    std::string folder = cache + "/" + id + "-instance";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    return privateFolder(folder) ? folder : "";
}

bool socketAddress(const char *id, sockaddr_un *address, std::string *path)
{
    if (!validId(id)) return false;
    std::string folder = socketFolder(id);
    if (folder.empty()) return false;
    *path = folder + "/" + id + ".instance";
    if (path->size() >= sizeof(address->sun_path)) return false;
    memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    memcpy(address->sun_path, path->c_str(), path->size() + 1);
    return true;
}

void setTimeouts(int fd, int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

bool writeAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void *data, size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool writeText(int fd, const std::string &text)
{
    uint32_t n = uint32_t(text.size());
    return writeAll(fd, &n, sizeof(n)) && writeAll(fd, text.data(), text.size());
}

bool readText(int fd, std::string *text, size_t *total)
{
    uint32_t n = 0;
    if (!readAll(fd, &n, sizeof(n)) || n > kMaxText || *total + n > kMaxTotal) return false;
    *total += n;
    text->assign(n, '\0');
    if (n > 0 && !readAll(fd, text->data(), n)) return false;
    return text->find('\0') == std::string::npos;
}

long expectedUid(void)
{
    std::lock_guard<std::mutex> hold(g_inbox_lock);
    return g_expected_uid >= 0 ? g_expected_uid : long(getuid());
}

bool peerIsUs(int fd)
{
    ucred cred{};
    socklen_t size = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof(cred)) return false;
    return long(cred.uid) == expectedUid();
}

// Reads one start: magic, folder, then the arguments; relative names are
// made absolute against the folder.
bool readStart(int fd, std::vector<std::string> *args)
{
    uint32_t magic = 0, count = 0;
    size_t total = 0;
    std::string folder;
    if (!readAll(fd, &magic, sizeof(magic)) || magic != kMagic) return false;
    if (!readText(fd, &folder, &total) || folder.empty() || folder[0] != '/') return false;
    if (!readAll(fd, &count, sizeof(count)) || count > kMaxArgs) return false;
    for (uint32_t i = 0; i < count; i++) {
        std::string arg;
        if (!readText(fd, &arg, &total)) return false;
        if (!arg.empty() && arg[0] != '/' && arg[0] != '-') arg = (folder == "/" ? "" : folder) + "/" + arg;
        // The hand-off's command-line form cannot carry a double quote (in
        // the name or in the sender's folder): such a start is refused, so
        // that its sender opens the files itself.
        if (arg.find('"') != std::string::npos) return false;
        args->push_back(arg);
    }
    return true;
}

void serve(int fd)
{
    setTimeouts(fd, kPeerTimeoutMs);
    std::vector<std::string> args;
    bool ok = peerIsUs(fd) && readStart(fd, &args);
    if (ok) {
        std::lock_guard<std::mutex> hold(g_inbox_lock);
        g_inbox.push_back(std::move(args));
    }
    char answer = ok ? kAccepted : kRefused;
    writeAll(fd, &answer, 1);
    close(fd);
    if (ok && nativeBackend()) nativeBackend()->wake();
}

void listenLoop(int fd, int wake)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer >= 0) serve(peer);
        }
    }
}

// 1 when something listens at the address.
bool someoneListens(const sockaddr_un &address)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool listening = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    close(fd);
    return listening;
}

int bindListener(const sockaddr_un &address, const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr *sa = reinterpret_cast<const sockaddr *>(&address);
    if (bind(fd, sa, sizeof(address)) != 0) {
        struct stat info;
        bool stale = errno == EADDRINUSE && lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
                     !someoneListens(address);
        if (!stale || unlink(path.c_str()) != 0 || bind(fd, sa, sizeof(address)) != 0) {
            close(fd);
            return -1;
        }
    }
    if (listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string quoted(const std::vector<std::string> &args)
{
    std::string line;
    for (const std::string &arg : args) {
        if (arg.find('"') != std::string::npos) continue; // the command-line form has no escape for a quote
        if (!line.empty()) line += ' ';
        line += '"' + arg + '"';
    }
    return line;
}

HWND windowWithProperty(const std::string &id)
{
    NativeWindow *desktop = nativeDesktop();
    if (!desktop) return nullptr;
    for (NativeWindow *top : desktop->children)
        if ((top->style & WS_VISIBLE) && GetPropA(top->handle, id.c_str())) return top->handle;
    return nullptr;
}

} // namespace

int nativeInstanceSocketPath(const char *id, char *buffer, int size)
{
    sockaddr_un address;
    std::string path;
    if (!buffer || size <= 0 || !socketAddress(id, &address, &path) || int(path.size()) >= size) return 0;
    memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}

int nativeInstanceListen(const char *id)
{
    NATIVE_GUI_OR(0);
    if (g_listener) return g_listener->id == (id ? id : "") ? 1 : 0;
    sockaddr_un address;
    std::string path;
    if (!socketAddress(id, &address, &path)) return 0;
    int fd = bindListener(address, path);
    if (fd < 0) return 0;
    Listener *listener = new Listener;
    if (pipe2(listener->wake, O_CLOEXEC) != 0) {
        close(fd);
        unlink(path.c_str());
        delete listener;
        return 0;
    }
    listener->fd = fd;
    listener->path = path;
    listener->id = id;
    listener->owner = getpid();
    listener->thread = std::thread(listenLoop, fd, listener->wake[0]);
    g_listener = listener;
    return 1;
}

void nativeInstanceClose(void)
{
    Listener *listener = g_listener;
    if (!listener) return;
    g_listener = nullptr;
    if (listener->owner != getpid()) {
        // A forked child: the listening thread and the socket's name belong
        // to the parent. Only this process's copies of the descriptors go;
        // the record stays reachable, as its thread cannot be joined here.
        close(listener->fd);
        close(listener->wake[0]);
        close(listener->wake[1]);
        g_parents_listener = listener;
        return;
    }
    char stop = 1;
    if (write(listener->wake[1], &stop, 1) < 0) {
        // The thread ends with the process; nothing more to do here.
    }
    listener->thread.join();
    close(listener->fd);
    close(listener->wake[0]);
    close(listener->wake[1]);
    unlink(listener->path.c_str());
    delete listener;
    std::lock_guard<std::mutex> hold(g_inbox_lock);
    g_inbox.clear();
}

int nativeInstanceSend(const char *id, int argc, const char *const *argv, int timeout_ms)
{
    sockaddr_un address;
    std::string path;
    if (!socketAddress(id, &address, &path) || argc < 0 || uint32_t(argc) > kMaxArgs) return 0;
    char *cwd = getcwd(nullptr, 0);
    if (!cwd) return 0;
    std::string folder = cwd;
    free(cwd);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    setTimeouts(fd, timeout_ms > 0 ? timeout_ms : kPeerTimeoutMs);
    bool ok = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    uint32_t count = uint32_t(argc);
    ok = ok && writeAll(fd, &kMagic, sizeof(kMagic)) && writeText(fd, folder) &&
         writeAll(fd, &count, sizeof(count));
    for (int i = 0; ok && i < argc; i++) ok = writeText(fd, argv[i] ? argv[i] : "");
    char answer = 0;
    ok = ok && readAll(fd, &answer, 1) && answer == kAccepted;
    close(fd);
    return ok ? 1 : 0;
}

void nativeInstanceDeliver(void)
{
    if (!g_listener) return;
    std::vector<std::vector<std::string>> starts;
    {
        std::lock_guard<std::mutex> hold(g_inbox_lock);
        starts.swap(g_inbox);
    }
    for (size_t i = 0; i < starts.size(); i++) {
        HWND target = windowWithProperty(g_listener->id);
        if (!target) {
            // The sender was told yes: its files wait for a window that can
            // take them (the first start may not have shown one yet).
            std::lock_guard<std::mutex> hold(g_inbox_lock);
            g_inbox.insert(g_inbox.begin(), std::make_move_iterator(starts.begin() + long(i)),
                           std::make_move_iterator(starts.end()));
            return;
        }
        std::string line = quoted(starts[i]);
        COPYDATASTRUCT data{1000, DWORD(line.size() + 1), line.data()};
        SendMessageA(target, WM_COPYDATA, 0, LPARAM(&data));
        if (!g_listener) return; // the receiver closed the listener
    }
}

void nativeInstanceSetExpectedUid(long uid)
{
    std::lock_guard<std::mutex> hold(g_inbox_lock);
    g_expected_uid = uid;
}
