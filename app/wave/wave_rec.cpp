#include "app/wave/wave_rec.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "app/wave/amplitude_range.h"
#include "app/wave/engine_state.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_access.h"
#include "audio/io_plugin.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/mutex.h"
#include "base/plugin/plugin.h"

namespace {

// Installed by the label store; written once at start-up, then only read.
OvLabelsFreeFunc labels_free_func = nullptr;

constexpr int kMinBufferPoints = 8;
// The most a block buffer takes before the file's length is known: the
// settings give points per channel, and a header may claim any number of
// channels. Ordinary files (up to 16 channels of doubles at the default
// length) stay below it.
constexpr int64_t kMaxBlockBufferBytes = int64_t{1} << 20;
constexpr int64_t kDefaultPeakThinLength = 256;

OvWaveCoreRec *takeCore(OvWaveRec *share, const char *plugin_name, const char *path, const char *file_type,
                        int orig_flag)
{
    if (share != nullptr && share->core != nullptr) {
        OvWaveCoreRec *core = share->core;
        axLockMutex(core->wave_mutex);
        core->ref_count++;
        axUnlockMutex(core->wave_mutex);
        return core;
    }
    return xovNewWaveCore(plugin_name, path, file_type, orig_flag);
}

void setDefaults(OvWaveRec *wave)
{
    wave->sel_channel = -1;
    wave->thin_length = 1;
    ovResetAmplitudeRange(wave);
    wave->peak_thin_length = kDefaultPeakThinLength;
    wave->from_current_pos = 1;
}

// The points of a block buffer: the length of the settings, bounded by
// the byte budget, and at least 8. The buffers grow when a read needs more.
int64_t blockBufferPoints(OvWaveRec *wave, int length)
{
    const int64_t point_bytes = std::max<int64_t>(1, ovGetByteCount(wave, 1));
    const int64_t points = std::min<int64_t>(length / wave->num_order, kMaxBlockBufferBytes / point_bytes);
    return std::max<int64_t>(kMinBufferPoints, points);
}

// The block buffers hold buffer_length (buf) and process_buffer_length
// (readbuf) values, within the byte budget, at least 8 points each.
void allocateBlockBuffers(OvWaveRec *wave, const OvWaveStateRec *state)
{
    int buffer_length = state != nullptr ? state->buffer_length : 8192;
    int process_length = state != nullptr ? state->process_buffer_length : 8192;
    ovAllocBuffer(wave, blockBufferPoints(wave, buffer_length));
    ovAllocReadBuffer(wave, ovGetByteCount(wave, blockBufferPoints(wave, process_length)));
}

void unlink(OvWaveRec *wave)
{
    if (wave->next != nullptr) wave->next->prev = wave->prev;
    if (wave->prev != nullptr) wave->prev->next = wave->next;
    wave->next = nullptr;
    wave->prev = nullptr;
}

// Unlinks the version and drops its reference; returns the references left.
int detach(OvWaveRec *wave, int lock_flag)
{
    OvWaveCoreRec *core = wave->core;
    if (core == nullptr) {
        unlink(wave);
        return 1;
    }
    if (lock_flag == 1) axLockMutex(core->wave_mutex);
    unlink(wave);
    int left = --core->ref_count;
    if (lock_flag == 1) axUnlockMutex(core->wave_mutex);
    return left;
}

// The descriptors of removed temporary files, closed on a thread of their
// own: the name goes at once, and the last close truncates the file's
// pages and blocks, which takes seconds for the gigabytes of a
// spectrogram or the sample file of a long version (longer while they are
// still being written out), and would hold up the edit or the window that
// dropped the version. The thread lives while there is something to
// close; the process waits for it before it ends.
struct Closer;
void waitClosed(Closer *c);

struct Closer {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<int> queue;
    bool running = false;  // the thread is on the queue
    bool joinable = false; // a thread was started and not joined yet
    pthread_t thread{};
    pid_t owner = 0; // the process that started it (not a forked child)
    ~Closer() { waitClosed(this); }
};

void waitClosed(Closer *c)
{
    std::unique_lock<std::mutex> lock(c->mutex);
    // A forked child has none of its parent's threads to wait for.
    if (!c->joinable || c->owner != getpid()) return;
    c->idle.wait(lock, [&] { return !c->running; });
    pthread_join(c->thread, nullptr);
    c->joinable = false;
}

Closer &closer()
{
    static Closer instance;
    return instance;
}

void *closeQueued(void *)
{
    pthread_setname_np(pthread_self(), "file-free");
    Closer &c = closer();
    std::unique_lock<std::mutex> lock(c.mutex);
    while (!c.queue.empty()) {
        const int fd = c.queue.front();
        c.queue.pop_front();
        lock.unlock();
        close(fd);
        lock.lock();
    }
    c.running = false;
    c.idle.notify_all();
    return nullptr;
}

// Hands the descriptor to the closing thread, started when none runs; it
// is closed here when no thread can start.
void closeBehind(int fd)
{
    Closer &c = closer();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.owner != getpid()) c.running = c.joinable = false;
    c.queue.push_back(fd);
    if (c.running) return;
    // The last thread let go of the queue: its join returns at once.
    if (c.joinable && c.owner == getpid()) pthread_join(c.thread, nullptr);
    c.joinable = pthread_create(&c.thread, nullptr, closeQueued, nullptr) == 0;
    c.running = c.joinable;
    c.owner = getpid();
    if (c.running) return;
    c.queue.pop_back();
    close(fd);
}

void removeBehind(const char *path)
{
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    axRemoveFile(path);
    if (fd >= 0) closeBehind(fd);
}

void removeTemporaryFile(OvWaveRec *wave)
{
    if (wave->orig_flag != 0 || wave->filename == nullptr || wave->filename[0] == '\0') return;
    removeBehind(wave->filename);
    axDebug(10, "ovFreeWave", "remove file done: %s\n", wave->filename);
}

void freeTexts(OvWaveRec *wave)
{
    char **texts[] = {&wave->plugin_name,  &wave->filename,      &wave->file_type, &wave->new_plugin_name,
                      &wave->new_filename, &wave->new_file_type, &wave->user_text, &wave->unsaved_tags};
    for (char **text : texts) {
        axFree(*text);
        *text = nullptr;
    }
}

} // namespace

OvWaveRec *ovInitWave(OvWaveStateRec *state, OvWaveRec *share, const char *path, const char *plugin_name,
                      const char *file_type, int samp_bit, int num_channel, int num_order, double samp_rate,
                      int orig_flag, int detail_flag)
{
    if (num_order < 1 || num_channel < 1) return nullptr;
    auto *wave = static_cast<OvWaveRec *>(xaxMalloc(static_cast<int>(sizeof(OvWaveRec))));
    if (wave == nullptr) return nullptr;
    *wave = OvWaveRec{};
    wave->core = takeCore(share, plugin_name, path, file_type, orig_flag);
    if (wave->core == nullptr) {
        axFree(wave);
        return nullptr;
    }
    wave->plugin_name = xaxStrClone(plugin_name);
    wave->filename = xaxStrClone(path);
    wave->file_type = xaxStrClone(file_type);
    wave->samp_rate = samp_rate;
    wave->samp_rate2 = samp_rate;
    wave->num_channel = num_channel;
    wave->samp_bit = samp_bit;
    wave->orig_flag = orig_flag;
    wave->detail_flag = detail_flag;
    axInitSongInfoV2(&wave->song_info);
    wave->num_order = num_order;
    wave->doubles_flag = samp_bit > 32 ? 1 : 0;
    setDefaults(wave);
    wave->wave_state = state;
    allocateBlockBuffers(wave, state);
    return wave;
}

void ovFreeWave(OvWaveRec *wave, int lock_flag)
{
    if (wave == nullptr) return;
    if (detach(wave, lock_flag) < 1) ovReleaseWaveCore(wave->core, wave);
    wave->core = nullptr;
    ovRemovePeakFile(wave);
    removeTemporaryFile(wave);
    freeTexts(wave);
    ovFreeData(wave);
    ovFreeBuffer(wave);
    ovFreeReadBuffer(wave);
    ovFreeValueBuffer(wave);
    ovFreePeakBuffer(wave);
    ovFreeThinWork(wave);
    ovFreePeakWork(wave);
    if (wave->labels != nullptr && labels_free_func != nullptr) labels_free_func(wave->labels);
    if (wave->kept_specgram != nullptr) ovFreeWaveHistory(wave->kept_specgram);
    axFree(wave);
}

void ovFreeWaveHistory(OvWaveRec *wave)
{
    if (wave == nullptr) return;
    while (wave->next != nullptr) ovFreeWave(wave->next, 1);
    while (wave->prev != nullptr) ovFreeWave(wave->prev, 1);
    ovFreeWave(wave, 1);
}

void ovCountVersionShown(OvWaveRec *wave, int delta)
{
    if (wave == nullptr || wave->core == nullptr) return;
    axLockMutex(wave->core->wave_mutex);
    wave->shown = std::max(wave->shown + delta, 0);
    axUnlockMutex(wave->core->wave_mutex);
}

void ovWaitForFileRemovals(void) { waitClosed(&closer()); }

void ovSetLabelsFreeFunc(OvLabelsFreeFunc func) { labels_free_func = func; }

namespace {

template <typename T> bool assignIfChanged(T *field, T value)
{
    if (*field == value) return false;
    *field = value;
    return true;
}

} // namespace

void ovSetSampleFormat(OvWaveRec *wave, const OvSampleFormat *format)
{
    assignIfChanged(&wave->samp_bit, format->samp_bit);
    assignIfChanged(&wave->doubles_flag, format->samp_bit > 32 ? 1 : 0);
    assignIfChanged(&wave->num_channel, format->num_channel);
    assignIfChanged(&wave->samp_rate, format->samp_rate);
}

OvSampleFormat ovGetFileFormat(OvWaveRec *wave)
{
    ovLockMutex(wave);
    OvSampleFormat format = wave->saved_format_pending == 1
                                ? wave->saved_format
                                : OvSampleFormat{wave->samp_bit, wave->num_channel, wave->samp_rate};
    ovUnlockMutex(wave);
    return format;
}

void ovHoldSavedFormat(OvWaveRec *wave)
{
    if (wave == nullptr || wave->saved_format_pending == 1) return;
    wave->saved_format = OvSampleFormat{wave->samp_bit, wave->num_channel, wave->samp_rate};
    wave->saved_format_pending = 1;
    wave->saved_length = 0;
}

int ovTakeSavedFormat(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    ovLockMutex(wave);
    const OvSampleFormat format = wave->saved_format;
    const bool changed = wave->saved_format_pending == 1 &&
                         (format.samp_bit != wave->samp_bit || format.num_channel != wave->num_channel ||
                          format.samp_rate != wave->samp_rate);
    if (wave->saved_format_pending == 1 && wave->saved_length > 0) wave->total_length = wave->saved_length;
    wave->saved_format_pending = 0;
    wave->saved_length = 0;
    if (changed) {
        ovSetSampleFormat(wave, &format);
        wave->length = 0;
        wave->buf_length = 0;
        wave->peak_buf_length = 0;
        wave->amp_range_valid = 0;
    }
    ovUnlockMutex(wave);
    return changed ? 1 : 0;
}

int64_t ovUpdateTotalLength(AxPlugin *plugin, OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    wave->thread_safe = axTestPluginFlags(plugin, AX_PLUGIN_FLAG_THREAD_SAFE) == 1 ? 1 : 0;
    // The plug-in counts values over all channels.
    const int64_t values = axGetPluginTotalLength(plugin);
    if (wave->saved_format_pending == 1) {
        const int64_t per_point = static_cast<int64_t>(wave->saved_format.num_channel) * wave->num_order;
        if (values > 0 && per_point > 0) wave->saved_length = values / per_point;
        return wave->saved_length > 0 ? wave->saved_length : wave->total_length;
    }
    if (values > 0) wave->total_length = ovGetPointCount(wave, values);
    return wave->total_length;
}

int ovIsWaveInstantiatable(OvWaveRec *wave)
{
    if (wave == nullptr || ovIsWaveProcessing(wave)) return 0;
    if (wave->thread_safe == 1) return 1;
    if (wave->plugin_name == nullptr || wave->plugin_name[0] == '\0') return 0;
    AxPlugin *plugin = axLoadPlugin(wave->plugin_name);
    if (plugin == nullptr) return 0;
    int result = axIsPluginInstantiatable(plugin) == 1 ? 1 : 0;
    axFreePlugin(plugin);
    return result;
}
