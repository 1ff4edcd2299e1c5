#include "app/wave/safe_save.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Set by tests only, before any save runs.
OvSaveFaultHook save_fault_hook = nullptr;

std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

mode_t currentUmask()
{
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

int syncFolder(const std::string &folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    // Some file systems cannot sync a folder; the rename has been made.
    return result == EINVAL ? 0 : result;
}

int syncFile(const char *path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = fsync(fd) == 0 ? 0 : errno;
    if (close(fd) != 0 && result == 0) result = errno;
    return result;
}

} // namespace

int ovCreateSaveTemp(const char *target, char *out, int size, int *error)
{
    if (error != nullptr) *error = 0;
    if (target == nullptr || target[0] == '\0' || out == nullptr || size <= 0) return 0;
    std::string path(target);
    std::string folder = folderOf(path);
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    size_t dot = base.rfind('.');
    std::string suffix = dot != std::string::npos && dot > 0 ? base.substr(dot) : std::string();
    std::string name = folder + "/." + base + ".orvane-XXXXXX" + suffix;
    if ((int)name.size() >= size) {
        if (error != nullptr) *error = ENAMETOOLONG;
        return 0;
    }
    memcpy(out, name.c_str(), name.size() + 1);
    int fd = mkostemps(out, (int)suffix.size(), O_CLOEXEC);
    if (fd < 0) {
        if (error != nullptr) *error = errno;
        out[0] = '\0';
        return 0;
    }
    struct stat info;
    mode_t mode = stat(target, &info) == 0 && S_ISREG(info.st_mode) ? (info.st_mode & 07777) : (0666 & ~currentUmask());
    fchmod(fd, mode);
    close(fd);
    return 1;
}

int ovCommitSaveTemp(const char *temp, const char *target)
{
    int result = ovCallSaveFaultHook(2);
    if (result == 0) result = syncFile(temp);
    if (result == 0) result = ovCallSaveFaultHook(3);
    if (result == 0 && rename(temp, target) != 0) result = errno;
    if (result != 0) {
        unlink(temp);
        return result;
    }
    return syncFolder(folderOf(target));
}

void ovDiscardSaveTemp(const char *temp)
{
    if (temp != nullptr && temp[0] != '\0') unlink(temp);
}

int ovHasFreeSpace(const char *path, int64_t bytes)
{
    if (path == nullptr || bytes <= 0) return 1;
    struct statvfs info;
    if (statvfs(path, &info) != 0 && statvfs(folderOf(path).c_str(), &info) != 0) return 1;
    long double room = (long double)info.f_bavail * (long double)info.f_frsize;
    return room >= (long double)bytes ? 1 : 0;
}

int ovIsSameFile(const char *a, const char *b)
{
    if (a == nullptr || b == nullptr) return 0;
    struct stat sa;
    struct stat sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

void ovSetSaveFaultHook(OvSaveFaultHook hook) { save_fault_hook = hook; }

int ovCallSaveFaultHook(int step) { return save_fault_hook != nullptr ? save_fault_hook(step) : 0; }
