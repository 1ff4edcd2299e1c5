// The engine's saves go through the shared safe writer of the base
// library: it makes the new file beside the target (links followed, mode
// and owner taken over, a target that may not be written refused) and
// syncs, closes and renames it. The engine's plug-ins open the new file by
// name (their own writer then writes it in place), so the writer's record
// is kept here, with the file's lock, from the name's creation to its
// commit or discard.

#include "app/wave/safe_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/replace_file.h"

namespace {

// Set by tests only, before any save runs.
OvSaveFaultHook save_fault_hook = nullptr;

// The writer records of the saves under way, by the name handed out;
// guarded by pending_lock (saves of several documents run on their own
// threads).
std::mutex pending_lock;
std::map<std::string, std::unique_ptr<AxReplaceFile>> pending;

std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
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

std::unique_ptr<AxReplaceFile> takePending(const char *name)
{
    std::lock_guard<std::mutex> guard(pending_lock);
    auto found = pending.find(name);
    if (found == pending.end()) return nullptr;
    std::unique_ptr<AxReplaceFile> file = std::move(found->second);
    pending.erase(found);
    return file;
}

} // namespace

int ovCreateSaveTemp(const char *target, char *out, int size, int *error)
{
    if (error != nullptr) *error = 0;
    if (target == nullptr || target[0] == '\0' || out == nullptr || size <= 0) return 0;
    auto file = std::make_unique<AxReplaceFile>();
    int failure = 0;
    if (axBeginReplaceFile(file.get(), target, 0666) != 1) failure = file->error;
    // A device or pipe is written in place: the name is the target's.
    const std::string &name = file->temp.empty() ? file->target : file->temp;
    if (failure == 0 && static_cast<int>(name.size()) >= size) failure = ENAMETOOLONG;
    if (failure != 0) {
        axAbandonReplaceFile(file.get());
        if (error != nullptr) *error = failure;
        out[0] = '\0';
        return 0;
    }
    memcpy(out, name.c_str(), name.size() + 1);
    std::lock_guard<std::mutex> guard(pending_lock);
    pending[name] = std::move(file);
    return 1;
}

int ovCommitSaveTemp(const char *temp, const char *target)
{
    (void)target;
    std::unique_ptr<AxReplaceFile> file = temp != nullptr ? takePending(temp) : nullptr;
    if (file == nullptr) return EINVAL;
    int result = ovCallSaveFaultHook(2);
    if (result == 0) result = ovCallSaveFaultHook(3);
    if (result != 0) {
        axAbandonReplaceFile(file.get());
        return result;
    }
    if (axCommitReplaceFile(file.get()) != 1) return file->error != 0 ? file->error : EIO;
    return syncFolder(folderOf(file->target));
}

void ovDiscardSaveTemp(const char *temp)
{
    if (temp == nullptr || temp[0] == '\0') return;
    std::unique_ptr<AxReplaceFile> file = takePending(temp);
    if (file != nullptr) axAbandonReplaceFile(file.get());
}

int ovHasFreeSpace(const char *path, int64_t bytes)
{
    if (path == nullptr || bytes <= 0) return 1;
    const int64_t room = ovGetFreeSpace(path);
    return room < 0 || room >= bytes ? 1 : 0;
}

int64_t ovGetFreeSpace(const char *path)
{
    if (path == nullptr) return -1;
    struct statvfs info;
    if (statvfs(path, &info) != 0 && statvfs(folderOf(path).c_str(), &info) != 0) return -1;
    const long double room =
        static_cast<long double>(info.f_bavail) * static_cast<long double>(info.f_frsize);
    return room >= static_cast<long double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(room);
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
