/*
 * Reports the progress of an operation to the document's callback and decides whether the user's
 * file behind a version is still the one that was read. A version keeps an identity of its file
 * (path hash, device, inode, size, time) and optionally a hash of its samples; the checks compare
 * the identity first and read the file again only when it differs. What they find is noted on the
 * operation's core, first cause only, until it is claimed for telling and later reset.
 * ovKeepFileIdentity must run before ovKeepSamplesHash, because it invalidates the samples hash.
 * The shared fields are read and written under the wave's mutex.
 */
#include "app/wave/edit_progress.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/wave/buffer_io.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/memory.h"
#include "base/mutex.h"

namespace {

int64_t nowMs()
{
    using namespace std::chrono;
    // The steady clock never runs backwards, so setting the system time can neither hold back
    // reports nor release a burst of them.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t hashOfPath(const char *path) { return std::hash<std::string>{}(path); }

// On failure identity is left untouched and errno still holds the cause from stat, which
// ovNoteFileNotAsRead reads right after the call.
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
    // The valid flag takes part, so a cleared record never equals one filled by statIdentity; a
    // told_identity that was never set therefore matches no file.
    return a.valid == b.valid && a.path_hash == b.path_hash && a.device == b.device && a.inode == b.inode &&
           a.size == b.size && a.mtime_sec == b.mtime_sec && a.mtime_nsec == b.mtime_nsec;
}

// The user's file that version reads, with what the version kept of it;
// empty when version reads one of the editor's own files or nothing is
// kept.
std::string keptFileOf(OvWaveRec *version, OvFileIdentityRec *kept)
{
    ovLockMutex(version);
    std::string path;
    // The path hash ties the kept identity to the name it was taken under: once the version's
    // filename differs from that, nothing counts as kept.
    if (version->orig_flag == 1 && version->filename != nullptr && version->file_identity.valid == 1 &&
        version->file_identity.path_hash == hashOfPath(version->filename)) {
        path = version->filename;
        *kept = version->file_identity;
    }
    ovUnlockMutex(version);
    return path;
}

// Blocks of about this many bytes when a file is read again whole.
constexpr int64_t kRereadBlockBytes = 256 * 1024;

// Whether the file of version holds the very values that its whole read
// hashed, no more and no fewer.
bool holdsSamplesAsRead(OvWaveRec *version)
{
    ovLockMutex(version);
    // The three values are copied under one lock, so that they belong together; the long read
    // below then runs without the wave's mutex.
    const bool hashed = version->samples_hash_valid == 1;
    const uint64_t expected = version->samples_hash;
    const int64_t total = version->total_length;
    ovUnlockMutex(version);
    if (!hashed) return false;
    AxPlugin *plugin = ovOpenWave(version, "r");
    if (plugin == nullptr) return false;
    const int64_t point_bytes =
        static_cast<int64_t>(version->num_channel) * version->num_order * ovGetSampleBytes(version);
    // Whole points per block: with 2 channels, order 1 and 2-byte samples a point has 4 bytes and
    // a block 262144 / 4 = 65536 points. A point larger than the block size still gives a block of
    // 1.
    const int64_t block = std::max<int64_t>(1, kRereadBlockBytes / std::max<int64_t>(point_bytes, 1));
    std::vector<unsigned char> buffer(static_cast<size_t>(block * point_bytes));
    OvSamplesHashRec hash;
    ovBeginSamplesHash(&hash);
    int64_t points = 0;
    axLockMutex(version->core->file_mutex);
    // The condition is <= and not <, so that after exactly total points one more read is tried. A
    // file that has grown then yields points > total and fails the comparison at the end, although
    // its beginning hashes the same.
    while (points <= total) {
        const int64_t n = ovLoadIntoBuffer(plugin, version, -1, block, buffer.data());
        if (n <= 0) break;
        ovHashSamples(&hash, buffer.data(), n * point_bytes);
        points += n;
    }
    axUnlockMutex(version->core->file_mutex);
    axCloseFilePlugin(plugin);
    return points == total && ovEndSamplesHash(&hash) == expected;
}

// The file of version, found otherwise than kept, still holds what the
// version read: it is kept as the version's file from now on.
bool sameSamplesIn(OvWaveRec *version, const OvFileIdentityRec &found)
{
    // Keeping the found identity makes the next check succeed on the cheap comparison, without
    // reading the whole file again, for instance after the file was merely touched.
    if (!holdsSamplesAsRead(version)) return false;
    ovLockMutex(version);
    version->file_identity = found;
    ovUnlockMutex(version);
    return true;
}

} // namespace

// last_ms starts at the present time, so the first report that is not forced comes only after a
// full interval; an operation shorter than that reports only what it forces.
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
    // A forced report skips this test but still restarts the interval below, so an ordinary one
    // does not follow right behind it.
    if (force == 0 && now - progress->last_ms < progress->interval_ms) return;
    progress->last_ms = now;
    // The flag is set before the callback runs, so whoever looks at it from the callback on
    // already finds the start reported.
    if (position == OV_PROCESS_STARTED) {
        ovLockMutex(wave);
        wave->core->start_reported = 1;
        ovUnlockMutex(wave);
    }
    // Called after the mutex taken above is released, so the callback does not run under it.
    state->edit_func(wave, progress->in_thread, position, progress->edit_type, wave->core->owner_window);
}

int ovIsProcessStopped(OvWaveRec *wave)
{
    // Without a document there is nothing to go on with, so a loop that polls this ends.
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
    // Both fields change under one lock: a reader that takes the mutex and sees process_finished
    // also sees the result that belongs to it.
    wave->core->process_finished = 1;
    wave->core->process_result = result;
    ovUnlockMutex(wave);
}

// The first note of an operation wins, since later failures are often consequences of it. The path
// is cloned before the lock and a surplus clone freed after it, which keeps allocation out of the
// locked section.
void ovNoteFileChanged(OvWaveRec *operation, const char *path, int cause)
{
    if (operation == nullptr || operation->core == nullptr || path == nullptr) return;
    char *copy = xaxStrClone(path);
    ovLockMutex(operation);
    OvWaveCoreRec *core = operation->core;
    if (core->changed_path == nullptr) {
        core->changed_path = copy;
        core->changed_cause = cause;
        // The core owns the string now; clearing copy keeps the axFree below from releasing it.
        copy = nullptr;
    }
    ovUnlockMutex(operation);
    axFree(copy);
}

// Works as ovNoteFileChanged does, with fields of its own, so a device failure and a file change
// can both be noted in one operation.
void ovNoteDeviceFailed(OvWaveRec *operation, const char *device, int cause)
{
    if (operation == nullptr || operation->core == nullptr || device == nullptr) return;
    char *copy = xaxStrClone(device);
    ovLockMutex(operation);
    OvWaveCoreRec *core = operation->core;
    if (core->failed_device == nullptr) {
        core->failed_device = copy;
        core->failed_device_errno = cause;
        copy = nullptr;
    }
    ovUnlockMutex(operation);
    axFree(copy);
}

int ovNoteFileGone(OvWaveRec *operation, OvWaveRec *version)
{
    if (version == nullptr || version->filename == nullptr) return 0;
    struct stat info;
    // Any failure of stat counts as gone, a denied directory as well as a missing file; errno
    // tells them apart in the note.
    if (stat(version->filename, &info) == 0) return 0;
    ovNoteFileChanged(operation, version->filename, errno != 0 ? errno : ENOENT);
    return 1;
}

void ovKeepFileIdentity(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return;
    ovLockMutex(wave);
    const std::string path = wave->filename != nullptr ? wave->filename : "";
    ovUnlockMutex(wave);
    OvFileIdentityRec identity{};
    // A file that cannot be examined leaves a cleared identity, with valid 0, and keptFileOf then
    // reports nothing to compare.
    if (!path.empty() && !statIdentity(path.c_str(), &identity)) identity = OvFileIdentityRec{};
    ovLockMutex(wave);
    wave->file_identity = identity;
    // The old hash described the samples of the former file. The told and replaced identities go
    // too, so a later replacement is told afresh.
    wave->samples_hash_valid = 0;
    wave->core->replaced_identity = OvFileIdentityRec{};
    wave->core->told_identity = OvFileIdentityRec{};
    ovUnlockMutex(wave);
}

namespace {

uint64_t mixWord(uint64_t hash, const unsigned char *bytes)
{
    constexpr uint64_t kPrime = 0x100000001b3ULL;
    uint64_t word;
    // memcpy because the samples may start at any address, where a direct 64-bit load would not be
    // allowed.
    memcpy(&word, bytes, sizeof word);
    hash = (hash ^ word) * kPrime;
    // The shift carries high bits down, so that changes in the high bits
    // of two words do not cancel out.
    return hash ^ hash >> 29;
}

} // namespace

void ovBeginSamplesHash(OvSamplesHashRec *hash) { *hash = OvSamplesHashRec{0xcbf29ce484222325ULL, {}, 0}; }

// The result does not depend on how the bytes are split over calls, so a re-read may use other
// block sizes than the first read. Given 5 bytes and then 6, the first call parks 5 in word; the
// second adds 3, mixes the full word and parks the last 3. Between calls filled stays below 8.
void ovHashSamples(OvSamplesHashRec *hash, const void *bytes, int64_t count)
{
    const auto *p = static_cast<const unsigned char *>(bytes);
    int64_t i = 0;
    if (hash->filled > 0) {
        while (hash->filled < 8 && i < count) hash->word[hash->filled++] = p[i++];
        if (hash->filled < 8) return;
        hash->hash = mixWord(hash->hash, hash->word);
        hash->filled = 0;
    }
    for (; i + 8 <= count; i += 8) hash->hash = mixWord(hash->hash, p + i);
    while (i < count) hash->word[hash->filled++] = p[i++];
}

uint64_t ovEndSamplesHash(const OvSamplesHashRec *hash)
{
    if (hash->filled == 0) return hash->hash;
    unsigned char last[8] = {};
    memcpy(last, hash->word, static_cast<size_t>(hash->filled));
    // At most 7 bytes are left over, so last[7] is still zero here and takes their count. Without
    // it, two and three trailing zero bytes would pad to the same word and hash alike.
    last[7] ^= static_cast<unsigned char>(hash->filled);
    return mixWord(hash->hash, last);
}

void ovKeepSamplesHash(OvWaveRec *version, uint64_t hash)
{
    if (version == nullptr || version->core == nullptr) return;
    ovLockMutex(version);
    version->samples_hash = hash;
    version->samples_hash_valid = 1;
    ovUnlockMutex(version);
}

// Returns 1 also when there is nothing to compare, and 0 when the file cannot be examined. With a
// differing identity the whole file may be read, so the call can take long; without a valid
// samples hash the difference alone decides.
int ovIsFileAsRead(OvWaveRec *version)
{
    if (version == nullptr || version->core == nullptr) return 1;
    OvFileIdentityRec kept{};
    const std::string path = keptFileOf(version, &kept);
    if (path.empty()) return 1;
    OvFileIdentityRec found{};
    if (!statIdentity(path.c_str(), &found)) return 0;
    return sameIdentity(found, kept) || sameSamplesIn(version, found) ? 1 : 0;
}

int ovNoteFileNotAsRead(OvWaveRec *operation, OvWaveRec *version)
{
    if (operation == nullptr || version == nullptr || version->core == nullptr) return 0;
    OvFileIdentityRec kept{};
    const std::string path = keptFileOf(version, &kept);
    if (path.empty()) return 0;
    OvFileIdentityRec found{};
    if (!statIdentity(path.c_str(), &found)) {
        const int cause = errno != 0 ? errno : ENOENT;
        ovNoteFileChanged(operation, path.c_str(), cause);
        return 1;
    }
    if (sameIdentity(found, kept) || sameSamplesIn(version, found)) return 0;
    // Only a smaller size counts as shorter: kept at 1000 bytes and found at 800 gives
    // OV_FILE_SHORTER, while the same or a larger size gives OV_FILE_REPLACED.
    ovNoteFileChanged(operation, path.c_str(), found.size < kept.size ? OV_FILE_SHORTER : OV_FILE_REPLACED);
    return 1;
}

// Unlike ovNoteFileNotAsRead this never reads the samples: a differing identity is enough. A
// missing file or one already told returns 0 without a note.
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
    const bool told = sameIdentity(version->core->told_identity, found);
    // Remembered here so that ovClaimFileChangeToTell can turn it into the told identity once the
    // change is really told.
    if (!told) version->core->replaced_identity = found;
    ovUnlockMutex(version);
    if (told) return 0;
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
    // Test and set happen under one lock, so of several threads that ask, one gets 1 and the
    // others 0 until ovResetOperationNotes clears the mark.
    const bool claimed = core->changed_path != nullptr && core->changed_told == 0;
    if (claimed) core->changed_told = 1;
    // The replacing file, once told, is told no more by later reads; the
    // versions that read it are still refused to edits.
    if (claimed && core->changed_cause == OV_FILE_REPLACED && core->replaced_identity.valid == 1)
        core->told_identity = core->replaced_identity;
    ovUnlockMutex(wave);
    return claimed ? 1 : 0;
}

// Clears what belongs to a single operation. The replaced and told identities stay, so a
// replacement told once is not told again by the next operation.
void ovResetOperationNotes(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return;
    ovLockMutex(wave);
    OvWaveCoreRec *core = wave->core;
    // The strings are detached under the lock and freed after it, so no one who takes the mutex
    // can find a pointer to freed memory.
    char *path = core->changed_path;
    char *device = core->failed_device;
    core->changed_path = nullptr;
    core->changed_cause = 0;
    core->changed_told = 0;
    core->failed_device = nullptr;
    core->failed_device_errno = 0;
    core->start_reported = 0;
    ovUnlockMutex(wave);
    axFree(path);
    axFree(device);
}
