#include "app/wave/edit_progress.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"
#include "base/memory.h"

namespace {

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t hashOfPath(const char *path) { return std::hash<std::string>{}(path); }

bool statIdentity(const char *path, OvFileIdentityRec *identity)
{
    struct stat info;
    if (stat(path, &info) != 0) return false;
    *identity = OvFileIdentityRec{.valid = 1,
                                  .path_hash = hashOfPath(path),
                                  .device = static_cast<uint64_t>(info.st_dev),
                                  .inode = static_cast<uint64_t>(info.st_ino),
                                  .size = static_cast<int64_t>(info.st_size),
                                  .mtime_sec = static_cast<int64_t>(info.st_mtim.tv_sec),
                                  .mtime_nsec = static_cast<int64_t>(info.st_mtim.tv_nsec)};
    return true;
}

bool sameIdentity(const OvFileIdentityRec &a, const OvFileIdentityRec &b)
{
    return a.valid == b.valid && a.path_hash == b.path_hash && a.device == b.device && a.inode == b.inode &&
           a.size == b.size && a.mtime_sec == b.mtime_sec && a.mtime_nsec == b.mtime_nsec;
}

// The user's file that version reads, with what the document kept of it;
// empty when version reads a temporary file or nothing is kept.
std::string keptFileOf(OvWaveRec *version, OvFileIdentityRec *kept)
{
    ovLockMutex(version);
    const OvWaveCoreRec *core = version->core;
    std::string path;
    if (version->orig_flag == 1 && version->filename != nullptr && core->orig_filename != nullptr &&
        strcmp(version->filename, core->orig_filename) == 0 && core->file_identity.valid == 1 &&
        core->file_identity.path_hash == hashOfPath(version->filename)) {
        path = version->filename;
        *kept = core->file_identity;
    }
    ovUnlockMutex(version);
    return path;
}

} // namespace

void ovInitProgress(OvProgressRec *progress, OvWaveRec *wave, int in_thread, int edit_type, int enabled)
{
    *progress = OvProgressRec{.wave = wave,
                              .in_thread = in_thread,
                              .edit_type = edit_type,
                              .enabled = enabled,
                              .interval_ms = OV_PROGRESS_INTERVAL_MS,
                              .last_ms = nowMs()};
}

void ovReportProgress(OvProgressRec *progress, int64_t position, int force)
{
    if (progress == nullptr || progress->enabled == 0 || progress->wave == nullptr) return;
    OvWaveRec *wave = progress->wave;
    OvWaveStateRec *state = wave->wave_state;
    if (state == nullptr || state->edit_func == nullptr) return;
    int64_t now = nowMs();
    if (force == 0 && now - progress->last_ms < progress->interval_ms) return;
    progress->last_ms = now;
    if (position == OV_PROCESS_STARTED) {
        ovLockMutex(wave);
        wave->core->start_reported = 1;
        ovUnlockMutex(wave);
    }
    state->edit_func(wave, progress->in_thread, position, progress->edit_type, wave->core->owner_window);
}

int ovIsProcessStopped(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return 1;
    ovLockMutex(wave);
    int stopped = wave->core->process_flag == 0 ? 1 : 0;
    ovUnlockMutex(wave);
    return stopped;
}

void ovBeginProcessWork(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return;
    ovLockMutex(wave);
    wave->core->process_finished = 0;
    ovUnlockMutex(wave);
}

void ovFailProcess(OvWaveRec *wave, int result)
{
    if (wave == nullptr || wave->core == nullptr) return;
    // The process flag stays up: the operation that claimed the document
    // lowers it once its error report is answered and its last look at the
    // document is over, so the window cannot close under it meanwhile.
    ovLockMutex(wave);
    wave->core->process_finished = 1;
    wave->core->process_result = result;
    ovUnlockMutex(wave);
}

void ovNoteFileChanged(OvWaveRec *operation, const char *path, int cause)
{
    if (operation == nullptr || operation->core == nullptr || path == nullptr) return;
    char *copy = xaxStrClone(path);
    ovLockMutex(operation);
    OvWaveCoreRec *core = operation->core;
    if (core->changed_path == nullptr) {
        core->changed_path = copy;
        core->changed_cause = cause;
        copy = nullptr;
    }
    ovUnlockMutex(operation);
    axFree(copy);
}

int ovNoteFileGone(OvWaveRec *operation, OvWaveRec *version)
{
    if (version == nullptr || version->filename == nullptr) return 0;
    struct stat info;
    if (stat(version->filename, &info) == 0) return 0;
    ovNoteFileChanged(operation, version->filename, errno != 0 ? errno : ENOENT);
    return 1;
}

void ovKeepFileIdentity(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return;
    ovLockMutex(wave);
    const std::string path = wave->core->orig_filename != nullptr ? wave->core->orig_filename : "";
    ovUnlockMutex(wave);
    OvFileIdentityRec identity{};
    if (!path.empty() && !statIdentity(path.c_str(), &identity)) identity = OvFileIdentityRec{};
    ovLockMutex(wave);
    wave->core->file_identity = identity;
    wave->core->replaced_identity = OvFileIdentityRec{};
    ovUnlockMutex(wave);
}

int ovNoteFileReplaced(OvWaveRec *operation, OvWaveRec *version)
{
    if (operation == nullptr || version == nullptr || version->core == nullptr) return 0;
    OvFileIdentityRec kept{};
    const std::string path = keptFileOf(version, &kept);
    OvFileIdentityRec found{};
    if (path.empty() || !statIdentity(path.c_str(), &found) || sameIdentity(found, kept)) return 0;
    // A shorter file is told by the reads that find it shorter, with that
    // cause.
    if (found.size < kept.size) return 0;
    ovLockMutex(version);
    version->core->replaced_identity = found;
    ovUnlockMutex(version);
    ovNoteFileChanged(operation, path.c_str(), OV_FILE_REPLACED);
    return 1;
}

int ovHasFileChange(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    ovLockMutex(wave);
    const bool noted = wave->core->changed_path != nullptr;
    ovUnlockMutex(wave);
    return noted ? 1 : 0;
}

int ovClaimFileChangeToTell(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    ovLockMutex(wave);
    OvWaveCoreRec *core = wave->core;
    const bool claimed = core->changed_path != nullptr && core->changed_told == 0;
    if (claimed) core->changed_told = 1;
    // The replacing file, once told, is the one the document knows: later
    // reads of it tell nothing more.
    if (claimed && core->changed_cause == OV_FILE_REPLACED && core->replaced_identity.valid == 1)
        core->file_identity = core->replaced_identity;
    ovUnlockMutex(wave);
    return claimed ? 1 : 0;
}

void ovResetOperationNotes(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return;
    ovLockMutex(wave);
    OvWaveCoreRec *core = wave->core;
    char *path = core->changed_path;
    core->changed_path = nullptr;
    core->changed_cause = 0;
    core->changed_told = 0;
    core->start_reported = 0;
    ovUnlockMutex(wave);
    axFree(path);
}
