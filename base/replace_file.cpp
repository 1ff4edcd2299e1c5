#include "base/replace_file.h"

#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// The block the stream hands to the file system in one write.
constexpr size_t kStreamBlockBytes = AX_FILE_BLOCK_BYTES;
// As the kernel's own limit on links followed in one path.
constexpr int kMaxLinkHops = 40;

// Set by tests only; -1 while no failure is asked for.
std::atomic<int64_t> failure_after{-1};
std::atomic<int> failure_code{ENOSPC};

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

ssize_t streamWrite(void *cookie, const char *data, size_t size)
{
    auto *file = static_cast<AxReplaceFile *>(cookie);
    return writeAll(file, data, size) ? static_cast<ssize_t>(size) : -1;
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
    // Replacing a file the user may not write would get round its mode.
    if (exists && faccessat(AT_FDCWD, file->target.c_str(), W_OK, AT_EACCESS) != 0) {
        file->error = errno;
        return 0;
    }
    std::string pattern = file->target + ".XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        file->error = errno;
        return 0;
    }
    file->fd = fd;
    file->temp = pattern;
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
    // A device or a pipe cannot be synced, and has nothing to rename.
    if (ok && !file->temp.empty() && fsync(file->fd) != 0) {
        keepError(file, errno);
        ok = false;
    }
    if (close(file->fd) != 0) {
        keepError(file, errno);
        ok = false;
    }
    file->fd = -1;
    if (file->temp.empty()) return ok ? 1 : 0;
    if (ok && rename(file->temp.c_str(), file->target.c_str()) != 0) {
        keepError(file, errno);
        ok = false;
    }
    if (!ok) unlink(file->temp.c_str());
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
    if (fd >= 0) close(fd);
    if (!file->temp.empty()) unlink(file->temp.c_str());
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

void axSetReplaceFileWriteFailure(int64_t bytes, int error_code)
{
    failure_code.store(error_code);
    failure_after.store(bytes < 0 ? -1 : bytes);
}
