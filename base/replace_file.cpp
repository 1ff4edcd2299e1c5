#include "base/replace_file.h"

#include "base/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The block the stream hands to the file system in one write.
constexpr size_t kStreamBlockBytes = AX_FILE_BLOCK_BYTES;
// As the kernel's own limit on links followed in one path.
constexpr int kMaxLinkHops = 40;
// A new file is named ".NAME.saving-XXXXXX.EXT" beside NAME: hidden, it
// says whose it is and what it is, and it keeps NAME's suffix for writers
// that look at the suffix. Only names of exactly this form are ever removed.
constexpr char kTempMark[] = ".saving-";
constexpr size_t kRandomChars = 6; // as mkostemps makes them: [A-Za-z0-9]
// A name too long for the folder keeps its beginning and a hash ("~" and
// eight hex digits) of the whole.
constexpr size_t kHashChars = 9;
// Tries at a new file that a cleaner of another save took away in the
// moment between its making and its lock.
constexpr int kLockTries = 8;

// Set by tests only; -1 while no failure is asked for.
std::atomic<int64_t> failure_after{-1};
std::atomic<int> failure_code{ENOSPC};
// Set by tests only: the commit step that fails, and its errno.
std::atomic<int> failing_step{0};
std::atomic<int> failing_step_code{0};
// Set by tests only: sees the syncs and the rename of every commit.
std::atomic<AxReplaceCallHook> call_hook{nullptr};

// The errno a test asks step to fail with, or 0.
int stepFailure(AxReplaceStep step) { return failing_step.load() == step ? failing_step_code.load() : 0; }

void keepError(AxReplaceFile *file, int error)
{
    if (file->error == 0) file->error = error != 0 ? error : EIO;
}

// The process's file mode mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t currentUmask()
{
    mode_t mask = 022;
    FILE *status = fopen("/proc/self/status", "re");
    if (status == nullptr) return mask;
    char line[256];
    while (fgets(line, sizeof line, status) != nullptr) {
        unsigned value = 0;
        if (sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    fclose(status);
    return mask;
}

std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The names of a target's new files: prefix, kRandomChars letters or
// digits, suffix.
struct TempPattern {
    std::string prefix;
    std::string suffix;
};

uint32_t nameHash(const std::string &name)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}

// The first bytes of name, at most size, not cut inside a UTF-8 character.
std::string headOf(const std::string &name, size_t size)
{
    if (name.size() <= size) return name;
    while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80) size--;
    return name.substr(0, size);
}

TempPattern tempPatternOf(const std::string &target)
{
    const std::string name = baseNameOf(target);
    long limit = pathconf(folderOf(target).c_str(), _PC_NAME_MAX);
    const size_t name_max = limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
    size_t dot = name.rfind('.');
    TempPattern pattern{"." + name + kTempMark, dot != std::string::npos && dot > 0 ? name.substr(dot) : ""};
    const size_t fixed = 1 + strlen(kTempMark) + kRandomChars;
    if (pattern.prefix.size() + kRandomChars + pattern.suffix.size() <= name_max) return pattern;
    if (fixed + kHashChars + pattern.suffix.size() >= name_max) pattern.suffix.clear();
    char hash[kHashChars + 1];
    snprintf(hash, sizeof hash, "~%08x", nameHash(name));
    const size_t room = name_max > fixed + kHashChars + pattern.suffix.size()
                            ? name_max - fixed - kHashChars - pattern.suffix.size()
                            : 0;
    pattern.prefix = "." + headOf(name, room) + hash + kTempMark;
    return pattern;
}

bool isRandomChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool matchesPattern(const char *name, const TempPattern &pattern)
{
    const size_t size = strlen(name);
    const size_t random_at = pattern.prefix.size();
    if (size != random_at + kRandomChars + pattern.suffix.size()) return false;
    if (memcmp(name, pattern.prefix.data(), random_at) != 0) return false;
    if (memcmp(name + random_at + kRandomChars, pattern.suffix.data(), pattern.suffix.size()) != 0)
        return false;
    return std::all_of(name + random_at, name + random_at + kRandomChars, isRandomChar);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes name (in folder) when it is a regular file whose lock nobody
// holds: the new file of a save that was killed. A live writer holds its
// lock until its file has taken the target's place or been removed.
void removeIfDead(int folder, const char *name)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(folder, name, O_RDONLY | flags);
    // The file takes its target's mode, which may let the owner write only.
    if (fd < 0 && errno == EACCES) fd = openat(folder, name, O_WRONLY | flags);
    if (fd < 0) return;
    struct stat held;
    struct stat named;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named)) {
        unlinkat(folder, name, 0);
    }
    close(fd);
}

void removeDeadTemps(const std::string &folder, const TempPattern &pattern)
{
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent *entry = readdir(dir)) {
        if (matchesPattern(entry->d_name, pattern)) removeIfDead(dirfd(dir), entry->d_name);
    }
    closedir(dir);
}

// The new files being written in this process and the scratch files lent
// to its writers, with their descriptors, which keep the files' inodes
// from being reused while they are listed. A writer whose target is one of
// them (a plug-in writing the engine's new file by name) writes into that
// same open file: it is nobody's old file. A new file stays locked by the
// writer that made it, which renames or removes it.
struct LiveTemp {
    dev_t device;
    ino_t inode;
    int fd;
    bool scratch;
};
// Owns live_temps.
std::mutex live_lock;
std::vector<LiveTemp> live_temps;

// true when info is a live new file or a lent scratch file (*scratch
// says which); *copy is then a copy of its descriptor, or -1 with errno
// set.
bool copyLiveTemp(const struct stat &info, int *copy, bool *scratch)
{
    std::lock_guard<std::mutex> guard(live_lock);
    for (const LiveTemp &live : live_temps) {
        if (live.device == info.st_dev && live.inode == info.st_ino) {
            *copy = fcntl(live.fd, F_DUPFD_CLOEXEC, 0);
            *scratch = live.scratch;
            return true;
        }
    }
    return false;
}

void addLiveTemp(int fd, bool scratch)
{
    struct stat info;
    if (fstat(fd, &info) != 0) return;
    std::lock_guard<std::mutex> guard(live_lock);
    live_temps.push_back({info.st_dev, info.st_ino, fd, scratch});
}

void dropLiveTemp(int fd)
{
    std::lock_guard<std::mutex> guard(live_lock);
    auto found = std::find_if(live_temps.begin(), live_temps.end(),
                              [fd](const LiveTemp &live) { return live.fd == fd; });
    if (found != live_temps.end()) live_temps.erase(found);
}

// Starts writing into another writer's new file from its start. 0 or an
// errno.
int writeIntoLiveTemp(AxReplaceFile *file, int copy)
{
    if (copy < 0) return errno;
    if (ftruncate(copy, 0) != 0 || lseek(copy, 0, SEEK_SET) != 0) {
        int error = errno;
        close(copy);
        return error;
    }
    file->fd = copy;
    file->temp = file->target;
    return 0;
}

// Starts writing a lent scratch file in place from its start: no new
// file, so nothing to sync or rename at the commit. 0 or an errno.
int writeIntoScratch(AxReplaceFile *file, int copy, const struct stat &info)
{
    if (copy < 0) return errno;
    // Only a file that holds data is truncated: ext4 writes out on close
    // any file truncated to nothing, and a new scratch file is empty.
    if ((info.st_size > 0 && ftruncate(copy, 0) != 0) || lseek(copy, 0, SEEK_SET) != 0) {
        int error = errno;
        close(copy);
        return error;
    }
    file->fd = copy;
    return 0;
}

// Locks the new file just made as name. false when a cleaner of another
// save holds it or has removed it already: it is that cleaner's to remove.
// A file system without locks leaves the file unlocked, and no cleaner
// can lock it either.
bool lockNewFile(int fd, const std::string &name)
{
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    struct stat held;
    struct stat named;
    return fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 && sameFile(held, named);
}

// Makes and locks the new file for file->target; its descriptor, or -1
// with the errno in file->error.
int makeTemp(AxReplaceFile *file, const TempPattern &pattern)
{
    const std::string folder = folderOf(file->target);
    for (int attempt = 0; attempt < kLockTries; attempt++) {
        std::string name = folder + "/" + pattern.prefix + std::string(kRandomChars, 'X') + pattern.suffix;
        int fd = mkostemps(name.data(), static_cast<int>(pattern.suffix.size()), O_CLOEXEC);
        if (fd < 0) {
            file->error = errno;
            return -1;
        }
        if (lockNewFile(fd, name)) {
            file->temp = name;
            addLiveTemp(fd, false);
            return fd;
        }
        close(fd);
    }
    file->error = EAGAIN;
    return -1;
}

// The path that links lead to, also when the last one leads nowhere (a
// dangling link then gets its file made). 0, or an errno.
int followLinks(const std::string &path, std::string *target)
{
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; hop++) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) return errno;
            *target = current;
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            *target = current;
            return 0;
        }
        std::vector<char> text(PATH_MAX + 1);
        ssize_t n = readlink(current.c_str(), text.data(), text.size() - 1);
        if (n < 0) return errno;
        std::string link(text.data(), static_cast<size_t>(n));
        current = link[0] == '/' ? link : folderOf(current) + "/" + link;
    }
    return ELOOP;
}

// A failure asked for by a test, else a plain write.
ssize_t writeSome(int fd, const void *data, size_t size)
{
    int64_t left = failure_after.load();
    if (left < 0) return write(fd, data, size);
    if (left == 0) {
        errno = failure_code.load();
        return -1;
    }
    size_t allowed = static_cast<uint64_t>(left) < size ? static_cast<size_t>(left) : size;
    ssize_t n = write(fd, data, allowed);
    if (n > 0) failure_after.store(left - n);
    return n;
}

bool writeAll(AxReplaceFile *file, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = writeSome(file->fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            keepError(file, n < 0 ? errno : EIO);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        file->written += n;
    }
    return true;
}

ssize_t streamRead(void *cookie, char *data, size_t size)
{
    auto *file = static_cast<AxReplaceFile *>(cookie);
    for (;;) {
        ssize_t n = read(file->fd, data, size);
        if (n >= 0 || errno != EINTR) {
            if (n < 0) keepError(file, errno);
            return n;
        }
    }
}

// A failure is 0, never -1: stdio counts what this returns as bytes written
// (glibc adds -1 back to what is left and copies that much into its buffer).
ssize_t streamWrite(void *cookie, const char *data, size_t size)
{
    auto *file = static_cast<AxReplaceFile *>(cookie);
    return writeAll(file, data, size) ? static_cast<ssize_t>(size) : 0;
}

int streamSeek(void *cookie, off64_t *offset, int whence)
{
    auto *file = static_cast<AxReplaceFile *>(cookie);
    off64_t at = lseek64(file->fd, *offset, whence);
    // A pipe "seeks" to where it is, so that a writer may ask for the start
    // before writing anything.
    if (at < 0 && errno == ESPIPE && file->temp.empty()) {
        if (whence == SEEK_CUR && *offset == 0) at = file->written;
        if (whence == SEEK_SET && *offset == file->written) at = file->written;
    }
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

// The descriptor stays open: it is synced and closed by the commit.
int streamClose(void *) { return 0; }

const cookie_io_functions_t stream_functions = {
    .read = streamRead,
    .write = streamWrite,
    .seek = streamSeek,
    .close = streamClose,
};

// The owner, group and mode of the file replaced; the owner only where the
// process may give it (root, or a group the user belongs to).
void takeOverAttributes(int fd, const struct stat &old)
{
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    fchmod(fd, old.st_mode & 07777);
}

// Whether the record made its new file (not written in place, nor into
// another writer's new file).
bool madeTemp(const AxReplaceFile *file) { return !file->temp.empty() && file->temp != file->target; }

void tellCall(AxReplaceCall call, int fd)
{
    if (AxReplaceCallHook hook = call_hook.load()) hook(call, fd);
}

// Every sync of a commit, the file's and its folder's, is made here.
int syncDescriptor(AxReplaceCall call, int fd)
{
    const int result = fsync(fd);
    tellCall(call, fd);
    return result;
}

// The steps of a commit, each of which a test can make fail; the failure
// of a close comes after the descriptor is closed.
int syncFile(int fd)
{
    if (int error = stepFailure(AX_REPLACE_SYNC); error != 0) {
        errno = error;
        return -1;
    }
    return syncDescriptor(AX_REPLACE_FILE_SYNCED, fd);
}

int closeFile(int fd)
{
    const int result = close(fd);
    if (int error = stepFailure(AX_REPLACE_CLOSE); error != 0) {
        errno = error;
        return -1;
    }
    return result;
}

int renameFile(const std::string &from, const std::string &to)
{
    if (int error = stepFailure(AX_REPLACE_RENAME); error != 0) {
        errno = error;
        return -1;
    }
    const int result = rename(from.c_str(), to.c_str());
    tellCall(AX_REPLACE_RENAMED, -1);
    return result;
}

// After the rename: the folder's new entry reaches the disk only with the
// folder's own sync. The target has been replaced by then, whatever this
// sync answers, so its failure is no failure of the save.
void syncFolder(const std::string &folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    syncDescriptor(AX_REPLACE_FOLDER_SYNCED, fd);
    close(fd);
}

bool closeStream(AxReplaceFile *file)
{
    if (file->stream == nullptr) return true;
    bool ok = fflush(file->stream) == 0 && !ferror(file->stream);
    if (!ok) keepError(file, errno);
    fclose(file->stream);
    file->stream = nullptr;
    return ok;
}

} // namespace

int axBeginReplaceFile(AxReplaceFile *file, const char *path, int new_mode)
{
    if (file == nullptr) return 0;
    axAbandonReplaceFile(file);
    file->error = 0;
    file->written = 0;
    file->target.clear();
    if (path == nullptr || path[0] == '\0') {
        file->error = ENOENT;
        return 0;
    }
    int error = followLinks(path, &file->target);
    if (error != 0) {
        file->error = error;
        return 0;
    }
    struct stat old;
    bool exists = stat(file->target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        file->error = EISDIR;
        return 0;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        file->fd = open(file->target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (file->fd < 0) file->error = errno;
        return file->fd >= 0 ? 1 : 0;
    }
    int copy = -1;
    bool scratch = false;
    if (exists && copyLiveTemp(old, &copy, &scratch)) {
        file->error = scratch ? writeIntoScratch(file, copy, old) : writeIntoLiveTemp(file, copy);
        return file->error == 0 ? 1 : 0;
    }
    // Replacing a file the user may not write would get round its mode.
    if (exists && faccessat(AT_FDCWD, file->target.c_str(), W_OK, AT_EACCESS) != 0) {
        file->error = errno;
        return 0;
    }
    const TempPattern pattern = tempPatternOf(file->target);
    removeDeadTemps(folderOf(file->target), pattern);
    int fd = makeTemp(file, pattern);
    if (fd < 0) return 0;
    file->fd = fd;
    if (exists) {
        takeOverAttributes(fd, old);
    } else if (fchmod(fd, static_cast<mode_t>(new_mode) & 07777 & ~currentUmask()) != 0) {
        file->error = errno;
        axAbandonReplaceFile(file);
        return 0;
    }
    return 1;
}

FILE *axReplaceFileStream(AxReplaceFile *file)
{
    if (file == nullptr || file->fd < 0) return nullptr;
    if (file->stream != nullptr) return file->stream;
    file->stream = fopencookie(file, "w+b", stream_functions);
    if (file->stream == nullptr) {
        keepError(file, errno);
        return nullptr;
    }
    file->block.resize(kStreamBlockBytes);
    setvbuf(file->stream, file->block.data(), _IOFBF, kStreamBlockBytes);
    return file->stream;
}

int axWriteReplaceFile(AxReplaceFile *file, const void *data, size_t size)
{
    if (file == nullptr || file->fd < 0) return 0;
    if (file->stream != nullptr && fflush(file->stream) != 0) {
        keepError(file, errno);
        return 0;
    }
    return writeAll(file, static_cast<const char *>(data), size) ? 1 : 0;
}

int axCommitReplaceFile(AxReplaceFile *file)
{
    if (file == nullptr) return 0;
    if (file->fd < 0) {
        keepError(file, EBADF);
        return 0;
    }
    bool ok = closeStream(file) && file->error == 0;
    // A device or a pipe cannot be synced, a scratch file needs no sync, and
    // none of them has anything to rename.
    if (ok && !file->temp.empty() && syncFile(file->fd) != 0) {
        keepError(file, errno);
        ok = false;
    }
    // The lock goes with the last descriptor: a copy keeps it until the
    // file has taken the target's place, so that no other save's cleaner
    // takes it for dead in between.
    int lock = -1;
    const bool own = madeTemp(file);
    if (own) {
        dropLiveTemp(file->fd);
        lock = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
    }
    if (closeFile(file->fd) != 0) {
        keepError(file, errno);
        ok = false;
    }
    file->fd = -1;
    if (!own) {
        file->temp.clear();
        return ok ? 1 : 0;
    }
    if (ok && renameFile(file->temp, file->target) != 0) {
        keepError(file, errno);
        ok = false;
    }
    if (ok) syncFolder(folderOf(file->target));
    if (!ok) unlink(file->temp.c_str());
    if (lock >= 0) close(lock);
    file->temp.clear();
    return ok ? 1 : 0;
}

void axAbandonReplaceFile(AxReplaceFile *file)
{
    if (file == nullptr) return;
    // The descriptor goes first, so that closing the stream writes nothing
    // more into a device or pipe being given up.
    int fd = file->fd;
    file->fd = -1;
    int error = file->error;
    if (file->stream != nullptr) fclose(file->stream);
    file->stream = nullptr;
    file->error = error;
    // Removed while still locked, so that no cleaner meets it unlocked.
    if (madeTemp(file)) {
        unlink(file->temp.c_str());
        if (fd >= 0) dropLiveTemp(fd);
    }
    if (fd >= 0) close(fd);
    file->temp.clear();
}

int axReplaceFileContents(const char *path, const void *data, size_t size, int new_mode, int *error)
{
    AxReplaceFile file;
    bool ok = axBeginReplaceFile(&file, path, new_mode) == 1 && axWriteReplaceFile(&file, data, size) == 1;
    ok = ok ? axCommitReplaceFile(&file) == 1 : (axAbandonReplaceFile(&file), false);
    if (error != nullptr) *error = ok ? 0 : file.error;
    return ok ? 1 : 0;
}

void axRemoveDeadReplaceFiles(const char *path)
{
    std::string target;
    if (path == nullptr || path[0] == '\0' || followLinks(path, &target) != 0) return;
    struct stat info;
    if (stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    removeDeadTemps(folderOf(target), tempPatternOf(target));
}

int axLendScratchFile(const char *path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    const int error = fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    addLiveTemp(fd, true);
    return fd;
}

void axReturnScratchFile(int fd)
{
    if (fd < 0) return;
    dropLiveTemp(fd);
    close(fd);
}

void axSetReplaceFileWriteFailure(int64_t bytes, int error_code)
{
    failure_code.store(error_code);
    failure_after.store(bytes < 0 ? -1 : bytes);
}

void axSetReplaceFileStepFailure(AxReplaceStep step, int error_code)
{
    failing_step_code.store(error_code);
    failing_step.store(error_code != 0 ? step : 0);
}

void axSetReplaceFileCallHook(AxReplaceCallHook hook) { call_hook.store(hook); }
