#include "app/wave/temp_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/wave/engine_state.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/thread.h"

namespace {

// The counter of temporary names and the process id, read once; both are
// owned by temp_name_lock.
constinit std::mutex temp_name_lock;
unsigned long temp_name_counter = 0;
long temp_name_pid = 0;

// Another process's leftover name is skipped, not reused; this many
// attempts in a row mean something else is wrong.
constexpr int kMaxNameAttempts = 1000;

bool createPrivateFile(const char *name, int *error)
{
    int fd = open(name, O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    close(fd);
    return true;
}

// Forms and creates the next name; called with temp_name_lock held.
int makeNextName(const std::string &folder, const char *extension, char *out)
{
    if (temp_name_pid == 0) temp_name_pid = axGetPid();
    for (int attempt = 0; attempt < kMaxNameAttempts; attempt++) {
        int n = snprintf(out, OV_TEMP_NAME_SIZE, "%sorvane%ld_%ld%s", folder.c_str(), temp_name_pid,
                         static_cast<long>(temp_name_counter), extension);
        temp_name_counter++;
        if (n < 0 || n >= OV_TEMP_NAME_SIZE) break;
        int error = 0;
        if (createPrivateFile(out, &error)) return 1;
        if (error != EEXIST) {
            axDebug(10, "ovGetTempFile", "can't create %s (errno %d)\n", out, error);
            break;
        }
    }
    out[0] = '\0';
    return 0;
}

} // namespace

int ovGetTempFile(OvWaveStateRec *state, const char *extension, char *out)
{
    if (out == nullptr) return 0;
    out[0] = '\0';
    // Without a folder of the engine the name would land in the current
    // folder: the application's private folder takes its place.
    std::string folder = state != nullptr ? std::string(state->temp_dir) : std::string();
    if (folder.empty()) folder = ovApplicationTempFolder();
    if (!ovWithSeparator(&folder)) return 0;
    if (extension == nullptr) extension = OV_TEMP_FILE_EXTENSION;

    std::lock_guard<std::mutex> hold(temp_name_lock);
    return makeNextName(folder, extension, out);
}

char *ovMakeBackupFile(const char *path)
{
    if (path == nullptr || !axIsFile(path)) return nullptr;
    std::string backup(path);
    for (;;) {
        backup.push_back('~');
        if (backup.size() >= OV_TEMP_NAME_SIZE) return nullptr;
        if (axExist(backup.c_str())) continue;
        if (axRenameFile(path, backup.c_str())) return xaxStrClone(backup.c_str());
        if (errno != EEXIST) return nullptr;
    }
}

int ovRemovePeakFile(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    int removed = 0;
    if (wave->peak_filename != nullptr) {
        axRemoveFile(wave->peak_filename);
        axDebug(10, "ovRemovePeakFile", "remove peak: %s\n", wave->peak_filename);
        axFree(wave->peak_filename);
        wave->peak_filename = nullptr;
        removed = 1;
    }
    wave->peak_length = 0;
    wave->peak_thin_length = 256;
    return removed;
}

int ovOpenEmptiedFile(const char *name, int create)
{
    if (name == nullptr) {
        errno = EINVAL;
        return -1;
    }
    const int fd = open(name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (create == 1 ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    // Only a file that holds data is truncated: ext4 writes out on close
    // any file truncated to nothing, and a new temporary name is empty.
    struct stat info;
    if (fstat(fd, &info) != 0 || (info.st_size > 0 && ftruncate(fd, 0) != 0)) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}
