// Single instance: the first start listens on a per-user Unix socket named by
// the application id; a later start sends its arguments and folder there and
// ends. The listener thread serves every connected peer at once, each with
// its own deadline, so that an idle or slow peer delays nobody; it checks the
// peer (same user), bounds every length, resolves relative names against the
// sender's folder and leaves the result for the GUI thread, which hands it
// to a window carrying the id property once no dialog waits for an answer.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "native/backend/backend.h"
#include "native/message/message.h"
#include "native/shell/instance_message.h"
#include "native/shell/shell.h"
#include "native/shell/shell_internal.h"
#include "native/window/window_internal.h"

namespace {

const int kPeerTimeoutMs = 3000;
// Peers served at once; when one more connects, the one that has waited
// longest is refused to make room.
const size_t kMaxPeers = 16;
const size_t kReadChunk = 16384;

struct Listener {
    int fd = -1;
    int wake[2] = {-1, -1};
    std::string path;
    std::string id;
    std::thread thread;
    pid_t owner = 0; // the process whose thread listens
};

// A connected peer whose start has not fully arrived yet.
struct Peer {
    int fd;
    int64_t deadline_ms;
    std::string bytes;
    size_t needed;
};

Listener *g_listener;         // GUI thread (made and closed there)
Listener *g_parents_listener; // in a forked child: the parent's, left alone
std::mutex g_inbox_lock;      // guards g_inbox and g_expected_uid
std::vector<std::vector<std::string>> g_inbox;
long g_expected_uid = -1;
bool g_delivering; // GUI thread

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

bool readAnswer(int fd, char *answer)
{
    for (;;) {
        ssize_t n = recv(fd, answer, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        return n == 1;
    }
}

bool writeText(int fd, const std::string &text)
{
    uint32_t n = uint32_t(text.size());
    return writeAll(fd, &n, sizeof(n)) && writeAll(fd, text.data(), text.size());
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

int64_t nowMs(void)
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The answer fits the socket's empty send buffer: it never blocks.
void answerAndClose(int fd, bool accepted)
{
    char answer = accepted ? kInstanceAccepted : kInstanceRefused;
    if (send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
        // The peer has gone; it needs no answer.
    }
    close(fd);
}

// Reads what the peer has sent so far; true when it is answered and closed.
bool readFromPeer(Peer *peer)
{
    char chunk[kReadChunk];
    for (;;) {
        ssize_t n = recv(peer->fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n <= 0) {
            answerAndClose(peer->fd, false);
            return true;
        }
        peer->bytes.append(chunk, size_t(n));
        if (peer->bytes.size() < peer->needed) continue;
        std::vector<std::string> args;
        InstanceParse got =
            nativeInstanceParseStart(peer->bytes.data(), peer->bytes.size(), &args, &peer->needed);
        if (got == kInstanceIncomplete) continue;
        bool ok = got == kInstanceComplete;
        if (ok) {
            std::lock_guard<std::mutex> hold(g_inbox_lock);
            g_inbox.push_back(std::move(args));
        }
        answerAndClose(peer->fd, ok);
        if (ok && nativeBackend()) nativeBackend()->wake();
        return true;
    }
}

void acceptPeers(int fd, std::vector<Peer> *peers)
{
    for (;;) {
        int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0 && errno == EINTR) continue;
        if (peer < 0) return;
        if (!peerIsUs(peer)) {
            answerAndClose(peer, false);
            continue;
        }
        if (peers->size() >= kMaxPeers) {
            answerAndClose(peers->front().fd, false);
            peers->erase(peers->begin());
        }
        peers->push_back(Peer{peer, nowMs() + kPeerTimeoutMs, std::string(), 0});
    }
}

// Every peer has the same time-out and they are kept in the order they came:
// the first has the nearest deadline.
int pollTimeout(const std::vector<Peer> &peers)
{
    if (peers.empty()) return -1;
    int64_t left = peers.front().deadline_ms - nowMs();
    return left <= 0 ? 0 : int(left);
}

// Serves the peers that poll found ready; refuses those past their deadline.
void servePeers(const pollfd *fds, std::vector<Peer> *peers)
{
    std::vector<Peer> waiting;
    int64_t now = nowMs();
    for (size_t i = 0; i < peers->size(); i++) {
        Peer &peer = (*peers)[i];
        bool done = fds[i + 2].revents != 0 && readFromPeer(&peer);
        if (!done && peer.deadline_ms <= now) {
            answerAndClose(peer.fd, false);
            done = true;
        }
        if (!done) waiting.push_back(std::move(peer));
    }
    peers->swap(waiting);
}

// The poll set lives on this thread's stack: a child forked while the
// thread waits (a death test, a spawned command) has no such thread, and
// memory reachable only from it would count as leaked there.
void listenLoop(int fd, int wake)
{
    std::vector<Peer> peers;
    pollfd fds[2 + kMaxPeers];
    for (;;) {
        fds[0] = {fd, POLLIN, 0};
        fds[1] = {wake, POLLIN, 0};
        nfds_t count = 2;
        for (const Peer &peer : peers) fds[count++] = {peer.fd, POLLIN, 0};
        if (poll(fds, count, pollTimeout(peers)) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) break;
        servePeers(fds, &peers);
        if (fds[0].revents & POLLIN) acceptPeers(fd, &peers);
    }
    // Those still sending open their files themselves.
    for (const Peer &peer : peers) answerAndClose(peer.fd, false);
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

const char *kindOfFile(const struct stat &info)
{
    if (S_ISREG(info.st_mode)) return "a regular file";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISFIFO(info.st_mode)) return "a named pipe";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISSOCK(info.st_mode)) return "a socket of another user";
    return "not a socket";
}

// Something holds the socket's name. A socket of ours that nobody listens
// on was left by a start that ended without removing it: it is replaced.
// Anything else is not ours to remove: it is named on the error stream and
// this start goes on without listening.
bool mayReplace(const sockaddr_un &address, const std::string &path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    if (S_ISSOCK(info.st_mode) && info.st_uid == getuid()) return !someoneListens(address);
    fprintf(stderr,
            "Cannot listen for later starts: %s is %s, not a socket; each start opens its own windows\n",
            path.c_str(), kindOfFile(info));
    return false;
}

int bindListener(const sockaddr_un &address, const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const sockaddr *sa = reinterpret_cast<const sockaddr *>(&address);
    bool bound = bind(fd, sa, sizeof(address)) == 0;
    if (!bound && errno == EADDRINUSE && mayReplace(address, path))
        bound = unlink(path.c_str()) == 0 && bind(fd, sa, sizeof(address)) == 0;
    if (!bound || listen(fd, 8) != 0) {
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

// The visible, enabled top-level windows carrying the id property, topmost
// first. While a modal frame runs, the others are disabled.
std::vector<HWND> windowsWithProperty(const std::string &id)
{
    std::vector<HWND> found;
    NativeWindow *desktop = nativeDesktop();
    if (!desktop) return found;
    for (NativeWindow *top : desktop->children)
        if ((top->style & WS_VISIBLE) && !(top->style & WS_DISABLED) && GetPropA(top->handle, id.c_str()))
            found.push_back(top->handle);
    return found;
}

// 1 when a window took the start (answered WM_COPYDATA with non-zero). A
// window may refuse it (a dialog without a drop-files callback): the next
// one is asked.
bool handOver(const std::string &id, const std::vector<std::string> &start)
{
    std::string line = quoted(start);
    COPYDATASTRUCT data{1000, DWORD(line.size() + 1), line.data()};
    for (HWND target : windowsWithProperty(id))
        if (IsWindow(target) && SendMessageA(target, WM_COPYDATA, 0, LPARAM(&data))) return true;
    return false;
}

bool takeFirstStart(std::vector<std::string> *start)
{
    std::lock_guard<std::mutex> hold(g_inbox_lock);
    if (g_inbox.empty()) return false;
    *start = std::move(g_inbox.front());
    g_inbox.erase(g_inbox.begin());
    return true;
}

void putBackFirstStart(std::vector<std::string> start)
{
    std::lock_guard<std::mutex> hold(g_inbox_lock);
    g_inbox.insert(g_inbox.begin(), std::move(start));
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
    if (!socketAddress(id, &address, &path) || argc < 0 || uint32_t(argc) > kInstanceMaxArgs) return 0;
    char *cwd = getcwd(nullptr, 0);
    if (!cwd) return 0;
    std::string folder = cwd;
    free(cwd);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    setTimeouts(fd, timeout_ms > 0 ? timeout_ms : kPeerTimeoutMs);
    bool ok = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    uint32_t count = uint32_t(argc);
    ok = ok && writeAll(fd, &kInstanceMagic, sizeof(kInstanceMagic)) && writeText(fd, folder) &&
         writeAll(fd, &count, sizeof(count));
    for (int i = 0; ok && i < argc; i++) ok = writeText(fd, argv[i] ? argv[i] : "");
    char answer = 0;
    ok = ok && readAnswer(fd, &answer) && answer == kInstanceAccepted;
    close(fd);
    return ok ? 1 : 0;
}

// The sender was told yes, so a start is never dropped: it waits while a
// modal loop runs (a message box, a chooser or a menu waits for an answer),
// while an earlier start is being opened (which may run a dialog of its
// own), and while no window takes it (none shown yet, a modal frame's
// dialog up, or every window busy with a process); starts are opened in
// the order they came.
void nativeInstanceDeliver(void)
{
    if (!g_listener || g_delivering || nativeModalDepth() > 0) return;
    g_delivering = true;
    std::vector<std::string> start;
    while (g_listener && takeFirstStart(&start)) {
        if (handOver(g_listener->id, start)) continue;
        if (g_listener) putBackFirstStart(std::move(start)); // else the receiver closed the listener
        break;
    }
    g_delivering = false;
}

void nativeInstanceSetExpectedUid(long uid)
{
    std::lock_guard<std::mutex> hold(g_inbox_lock);
    g_expected_uid = uid;
}
