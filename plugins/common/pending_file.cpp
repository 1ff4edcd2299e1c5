#include "plugins/common/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

mode_t currentUmask()
{
    FILE *status = fopen("/proc/self/status", "re");
    if (status == nullptr) return 022;
    char line[256];
    unsigned value = 022;
    while (fgets(line, sizeof line, status) != nullptr) {
        if (sscanf(line, "Umask: %o", &value) == 1) break;
    }
    fclose(status);
    return (mode_t)value;
}

mode_t modeForTarget(const std::string &target)
{
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    return 0666 & ~currentUmask();
}

// A link is followed so that the file it names is replaced, not the link.
std::string resolvedTarget(const char *target)
{
    struct stat info;
    if (lstat(target, &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    char *real = realpath(target, nullptr);
    if (real == nullptr) return target;
    std::string path = real;
    free(real);
    return path;
}

bool isSpecialFile(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

} // namespace

int createPendingDescriptor(PendingFile *file, const char *target)
{
    if (file == nullptr || target == nullptr || target[0] == '\0') return -1;
    file->target = resolvedTarget(target);
    file->temp.clear();
    file->failed = false;
    // Devices and pipes are written in place: there is nothing to replace.
    if (isSpecialFile(file->target)) return open(file->target.c_str(), O_WRONLY | O_CLOEXEC);
    std::string name = file->target + ".XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    file->temp = pattern.data();
    if (fchmod(fd, modeForTarget(file->target)) != 0) {
        close(fd);
        unlink(file->temp.c_str());
        file->temp.clear();
        return -1;
    }
    return fd;
}

int openPendingFile(PendingFile *file, const char *target)
{
    int fd = createPendingDescriptor(file, target);
    if (fd < 0) return 0;
    file->fp = fdopen(fd, "wb");
    if (file->fp == nullptr) {
        close(fd);
        if (!file->temp.empty()) unlink(file->temp.c_str());
        file->temp.clear();
        return 0;
    }
    return 1;
}

int renamePendingFile(PendingFile *file)
{
    if (file->temp.empty()) return file->failed ? 0 : 1;
    if (file->failed || rename(file->temp.c_str(), file->target.c_str()) != 0) {
        unlink(file->temp.c_str());
        file->temp.clear();
        return 0;
    }
    file->temp.clear();
    return 1;
}

int commitPendingFile(PendingFile *file)
{
    if (file == nullptr || file->fp == nullptr) return 0;
    FILE *fp = file->fp;
    file->fp = nullptr;
    if (fflush(fp) != 0 || ferror(fp)) file->failed = true;
    if (!file->temp.empty() && fsync(fileno(fp)) != 0) file->failed = true;
    if (fclose(fp) != 0) file->failed = true;
    return renamePendingFile(file);
}

void discardPendingFile(PendingFile *file)
{
    if (file == nullptr) return;
    if (file->fp != nullptr) fclose(file->fp);
    file->fp = nullptr;
    if (!file->temp.empty()) unlink(file->temp.c_str());
    file->temp.clear();
}
