/*
 * Wraps the POSIX and stdio file calls so that a null or empty path, or a null stream, fails
 * quietly instead of reaching the system. Tests on paths go through statPath, which follows
 * symbolic links. Streams opened by axOpenFile should be closed with axCloseFile, since the open
 * may have returned a shared standard stream. The swapped functions keep 64-bit values in a file's
 * byte order in memory and convert them on each access.
 */
#include "base/file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/debug.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/trail_scan.h"

namespace {

bool isEmpty(const char *path) { return path == nullptr || path[0] == '\0'; }

bool statPath(const char *path, struct stat *info) { return !isEmpty(path) && stat(path, info) == 0; }

uint64_t reverseBytes(uint64_t value) { return __builtin_bswap64(value); }

// The name of a stream slot when the base name asks for one.
FILE *standardStreamFor(const char *path, const char *mode)
{
    const char *base = axGetBaseName(path);
    if (base == nullptr) return nullptr;
    // "-" depends on the first letter of the mode: 'r' gives input and 'w' output, while with 'a'
    // it is opened as an ordinary file name. "stdin" and "stdout" match in any mode.
    if ((strcmp(base, "-") == 0 && mode[0] == 'r') || strcmp(base, "stdin") == 0) {
        return axGetStdIn();
    }
    if ((strcmp(base, "-") == 0 && mode[0] == 'w') || strcmp(base, "stdout") == 0) {
        return axGetStdOut();
    }
    return nullptr;
}

// rename() that refuses an existing target; file systems without
// RENAME_NOREPLACE get a hard link and an unlink, which refuses too.
int renameNoReplace(const char *from, const char *to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // These two mean that the flag or the call is not supported; any other error, such as EEXIST,
    // is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // link fails when the target exists. If only the unlink fails, the result is an error and the
    // file has both names.
    if (link(from, to) == 0) return unlink(from);
    if (errno != EPERM && errno != EXDEV) return -1;
    struct stat info;
    // lstat rather than stat, so that a dangling symbolic link at the target also counts as
    // existing.
    if (lstat(to, &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
}

} // namespace

int axExist(const char *path)
{
    struct stat info;
    return statPath(path, &info) ? 1 : 0;
}

int axFileExists(const char *path) { return axExist(path); }

int axIsFile(const char *path)
{
    struct stat info;
    // Anything that is not a folder passes, including devices and pipes.
    return statPath(path, &info) && !S_ISDIR(info.st_mode) ? 1 : 0;
}

int axIsDir(const char *path)
{
    struct stat info;
    return statPath(path, &info) && S_ISDIR(info.st_mode) ? 1 : 0;
}

int axGetFileInfo(const char *path, int *is_dir, int64_t *size)
{
    struct stat info;
    if (!statPath(path, &info)) {
        axDebug(50, "axGetFileInfo", "stat failed\n");
        return 0;
    }
    axDebug(50, "axGetFileInfo", "stat OK\n");
    if (is_dir != nullptr) *is_dir = S_ISDIR(info.st_mode) ? 1 : 0;
    if (size != nullptr) *size = static_cast<int64_t>(info.st_size);
    return 1;
}

int axCreateDir(const char *path, int mode)
{
    if (isEmpty(path)) return 0;
    mkdir(path, static_cast<mode_t>(mode));
    // The result of mkdir is ignored on purpose of the test below: a folder that already exists,
    // or that another process made meanwhile, counts as success.
    return axIsDir(path);
}

int axCreateDirRecursive(const char *path, int mode)
{
    if (isEmpty(path)) return 0;
    std::string prefix;
    int length = static_cast<int>(strlen(path));
    AxTrailScan trail;
    for (int i = 0; i < length; i++) {
        prefix += path[i];
        bool is_trail = trail.next(path[i]);
        // For "/a/b" the folders tried are "/a/" and "/a/b"; the leading slash is skipped. A '/'
        // that the scan reports as a trail byte belongs to a character and does not split the
        // path.
        bool boundary = i == length - 1 || (i > 0 && path[i] == '/' && !is_trail);
        if (!boundary || axIsDir(prefix.c_str())) continue;
        if (!axCreateDir(prefix.c_str(), mode)) return 0;
    }
    return 1;
}

int axRemoveFile(const char *path) { return !isEmpty(path) && unlink(path) == 0 ? 1 : 0; }

int axRemoveDir(const char *path) { return !isEmpty(path) && rmdir(path) == 0 ? 1 : 0; }

int axRenameFile(const char *from, const char *to)
{
    if (isEmpty(from) || isEmpty(to)) return 0;
    return renameNoReplace(from, to) == 0 ? 1 : 0;
}

FILE *axOpenRegularFileToRead(const char *path)
{
    if (isEmpty(path)) return nullptr;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info;
    // The open descriptor is tested, not the path, so the file checked is the very one that will
    // be read.
    FILE *fp = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
    // On success the stream owns the descriptor and fclose closes it; otherwise it must be closed
    // here.
    if (fp == nullptr) close(fd);
    return fp;
}

FILE *axOpenFile(const char *path, const char *mode)
{
    if (isEmpty(path) || mode == nullptr || mode[0] == '\0') return nullptr;
    FILE *standard = standardStreamFor(path, mode);
    if (standard != nullptr) return standard;
    // The "e" flag, as in "rbe", closes the descriptor on exec, so programs started later do not
    // inherit it.
    std::string closing_mode = std::string(mode) + "e";
    FILE *stream = fopen(path, closing_mode.c_str());
    if (stream == nullptr) {
        axWarning("Can't open file: %s (error code = %d)\n", path, errno);
    }
    return stream;
}

int axCloseFile(FILE *stream)
{
    if (stream == nullptr) return EOF;
    // The standard streams are shared with the rest of the program, so they stay open and the
    // close counts as done.
    if (stream == axGetStdIn() || stream == axGetStdOut()) return 0;
    return fclose(stream);
}

int axSeekFile(FILE *stream, int64_t offset, int origin)
{
    if (stream == nullptr) return -1;
    return fseeko(stream, static_cast<off_t>(offset), origin);
}

int axSeekFile64(FILE *stream, int64_t offset, int origin) { return axSeekFile(stream, offset, origin); }

int64_t axTellFile(FILE *stream)
{
    if (stream == nullptr) return -1;
    return static_cast<int64_t>(ftello(stream));
}

int axSeekFile64Swapped(FILE *stream, const int64_t *offset, int swap, int origin)
{
    if (offset == nullptr) return -1;
    return axSeekFile(stream, axGetInt64Swapped(offset, swap), origin);
}

int64_t axGetInt64Swapped(const int64_t *stored, int swap)
{
    if (stored == nullptr) return 0;
    // With swap set, a stored 0x0100000000000000 reads as 1.
    return swap ? static_cast<int64_t>(reverseBytes(static_cast<uint64_t>(*stored))) : *stored;
}

intptr_t axGetPointerSwapped(const intptr_t *stored, int swap)
{
    static_assert(sizeof(intptr_t) == sizeof(uint64_t), "64-bit pointers");
    if (stored == nullptr) return 0;
    return swap ? static_cast<intptr_t>(reverseBytes(static_cast<uint64_t>(*stored))) : *stored;
}

void axSetInt64Swapped(int64_t value, int64_t *stored, int swap)
{
    if (stored == nullptr) return;
    *stored = swap ? static_cast<int64_t>(reverseBytes(static_cast<uint64_t>(value))) : value;
}

void axSetInt64Swapped2(int64_t value, int64_t *stored, int swap) { axSetInt64Swapped(value, stored, swap); }

void axAddInt64Swapped(int64_t *stored, int add, int swap)
{
    if (stored == nullptr) return;
    // Adding as unsigned makes an overflow wrap instead of being undefined. The inner cast extends
    // the sign, so an add of -1 still subtracts 1.
    uint64_t sum = static_cast<uint64_t>(axGetInt64Swapped(stored, swap)) +
                   static_cast<uint64_t>(static_cast<int64_t>(add));
    axSetInt64Swapped(static_cast<int64_t>(sum), stored, swap);
}

int axSetFileBlockBuffer(FILE *stream, char *block)
{
    if (stream == nullptr || block == nullptr) return 0;
    // setvbuf has to come before any other operation on the stream.
    return setvbuf(stream, block, _IOFBF, AX_FILE_BLOCK_BYTES) == 0 ? 1 : 0;
}

int axSeekFileForBlocks(FILE *stream, int64_t offset)
{
    if (stream == nullptr || offset < 0) return 0;
    // The seek may itself fill the buffer, so the flush has to follow it.
    if (fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    // On a seekable stream being read, fflush gives up the data read ahead
    // and leaves the file offset at the stream's position.
    return fflush(stream) == 0 ? 1 : 0;
}
