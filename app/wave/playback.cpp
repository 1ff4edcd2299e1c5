// Playback. The play loop reads the region in blocks and hands them to the
// device; a four-entry ring remembers which stretch of the file began at
// which device frame, so that the device's position can be turned back
// into the file position that is audible now.

#include "app/wave/playback.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/wave/buffer_io.h"
#include "app/wave/edit_progress.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/sample_access.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "audio/driver.h"
#include "audio/io_plugin.h"
#include "audio/play_sound.h"
#include "audio/riff.h"
#include "audio/wav.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/memory.h"
#include "base/numeric.h"
#include "base/path.h"
#include "base/thread.h"

namespace {

// The program's one audio record; created by the GUI thread's first play
// or recording and freed by the driver's exit callback.
OvAudioRec *audio_record = nullptr;
// Guards the claim of the audio record (its wave): plays and recordings of
// different documents hold different document mutexes, so the claim needs
// a lock of its own to let exactly one of two simultaneous starts have it.
std::mutex audio_claim_mutex;
// The thread that runs the play loop now: the device's callbacks that come
// from any other thread report with in_thread 1.
std::atomic<uint32_t> play_loop_thread{0};

struct PlayJob {
    OvWaveRec *wave;
    OvWaveCoreRec *core;
    int loop;
    int by_device;
    int64_t offset;
    int64_t length;
};

void *windowOf(OvWaveRec *wave) { return wave->core != nullptr ? wave->core->owner_window : nullptr; }

int playChannels(const OvWaveRec *wave)
{
    return wave->sel_channel >= 0 && wave->sel_channel < wave->num_channel ? 1 : wave->num_channel;
}

int deviceBits(const OvWaveRec *wave)
{
    if (wave->samp_bit > 32) return 64;
    if (wave->samp_bit <= 16) return 16;
    return ovGetContainerBits(wave->samp_bit);
}

void clampRegion(OvWaveRec *wave)
{
    const int64_t total = wave->total_length;
    wave->play_offset = std::max<int64_t>(0, std::min(wave->play_offset, total - 1));
    if (wave->play_length <= 0) wave->play_length = total;
    wave->play_length = std::min(wave->play_length, total - wave->play_offset);
}

int report(OvWaveRec *wave, int in_thread, int64_t position)
{
    OvWaveStateRec *state = wave->wave_state;
    if (state == nullptr || state->play_func == nullptr) return 1;
    return state->play_func(wave, in_thread, position, windowOf(wave));
}

// The device a driver name opens, as the user knows it: an empty name is
// the built-in driver's "default" device.
const char *deviceNameOf(const char *driver_name)
{
    return driver_name != nullptr && driver_name[0] != '\0' ? driver_name : "default";
}

// A play gives its document back: no longer playing nor busy.
void releasePlay(OvWaveCoreRec *core)
{
    axLockMutex(core->wave_mutex);
    core->play_flag = 0;
    core->process_flag = 0;
    core->claim_flag = 0;
    core->process_finished = 1;
    axUnlockMutex(core->wave_mutex);
}

// The whole play loop's state of one pass and across passes.
struct PlayLoop {
    OvWaveRec *wave;
    OvAudioRec *record;
    AxPlugin *input;
    int in_thread;
    int loop;
    int channel;        // -1 all, else the one channel read
    int64_t out_frame;  // bytes of one frame as the device takes it
    int64_t read_frame; // bytes of one point of all channels
    int64_t half;       // h: write when this many points are buffered
    int64_t per_read;   // m
    int64_t buffered = 0;
    int64_t written_frames = 0;
    int result = 1;
};

bool writeBuffered(PlayLoop *play)
{
    if (play->buffered <= 0) return true;
    const int values =
        static_cast<int>(play->buffered * (play->out_frame / std::max(1, ovGetSampleBytes(play->wave))));
    int written = axWriteAudio(play->record->driver, play->record->buffer, values);
    const int per_frame = static_cast<int>(play->out_frame / ovGetSampleBytes(play->wave));
    if (written < per_frame) {
        // A stop ends a write that waits for room in the device: what it
        // did not take is dropped, as the stop drops what it holds.
        if (written >= 0 && ovIsProcessStopped(play->wave)) {
            play->buffered = 0;
            return true;
        }
        play->result = 0;
        return false;
    }
    play->written_frames += written / per_frame;
    play->buffered = 0;
    return true;
}

void reportPosition(PlayLoop *play, int64_t region_end)
{
    OvAudioRec *record = play->record;
    int64_t device = play->written_frames;
    int64_t position = 0;
    if (axGetAudioOutputPosition(record->driver, &position) == 1) device = position;
    ovLockMutex(play->wave);
    int64_t file = std::min(region_end, ovGetFilePlayPosition(record, device));
    bool due = record->position_callback_used == 0 && device > record->suspend_release_pos;
    ovUnlockMutex(play->wave);
    OvWaveStateRec *state = play->wave->wave_state;
    if (!due || state == nullptr || state->play_func == nullptr) return;
    play->result = report(play->wave, play->in_thread, file);
    ovLockMutex(play->wave);
    record->suspend_release_pos = -1;
    ovUnlockMutex(play->wave);
}

enum class Change { None, NewPass, Stop };

// Compares the region with what the windows asked for meanwhile; o, t and
// s take the new pass's values.
Change regionChange(PlayLoop *play, int64_t *o, int64_t *t, int64_t *s, int64_t position)
{
    OvWaveRec *wave = play->wave;
    ovLockMutex(wave);
    Change change = Change::None;
    const int64_t offset = wave->play_offset;
    const int64_t length = wave->play_length;
    if (wave->play_set_flag == 1) {
        int64_t e = wave->play_start_offset;
        const bool whole = *o < 1 && *t >= wave->total_length;
        if ((play->loop == 1 && *o + e < *o + *t) || (e >= 0 && e < *t) || whole) {
            *s = std::min(std::max(e, -*o), *t - 1);
        } else {
            wave->play_offset = 0;
            wave->play_length = wave->total_length;
            *s = std::min(std::max(*o + e, static_cast<int64_t>(0)), wave->total_length - 1);
            *o = 0;
            *t = wave->total_length;
        }
        if (wave->play_suspend_flag == 1) {
            play->record->suspend_release_pos = play->written_frames;
            wave->play_suspend_flag = 0;
        }
        wave->play_start_offset = 0;
        wave->play_set_flag = 0;
        change = Change::NewPass;
    } else if (offset != *o || position < offset || position > offset + length) {
        *o = offset;
        *t = length;
        *s = 0;
        change = Change::NewPass;
    } else if (length != *t) {
        *t = offset + length - *o;
        ovSetNewestPlayPosition(play->record, *o + *s, *o + *t);
    }
    ovUnlockMutex(wave);
    return change;
}

} // namespace

OvAudioRec *ovGetAudioRec(void) { return audio_record; }

int ovIsAudioRecordClaimed(void)
{
    std::lock_guard<std::mutex> claim(audio_claim_mutex);
    return audio_record != nullptr && audio_record->wave != nullptr ? 1 : 0;
}

void ovResetPlayPositions(OvAudioRec *record, int64_t offset, int64_t end)
{
    if (record == nullptr) return;
    for (OvPlayPositionRec &entry : record->positions) entry = OvPlayPositionRec{};
    record->positions[OV_PLAY_POSITION_COUNT - 1] = {0, offset, end};
}

void ovPushPlayPosition(OvAudioRec *record, int64_t frames, int64_t offset, int64_t end)
{
    if (record == nullptr) return;
    const int64_t total = record->positions[OV_PLAY_POSITION_COUNT - 1].total_write + frames;
    for (int i = 0; i + 1 < OV_PLAY_POSITION_COUNT; i++) record->positions[i] = record->positions[i + 1];
    record->positions[OV_PLAY_POSITION_COUNT - 1] = {total, offset, end};
}

void ovSetNewestPlayPosition(OvAudioRec *record, int64_t offset, int64_t end)
{
    if (record == nullptr) return;
    record->positions[OV_PLAY_POSITION_COUNT - 1].offset = offset;
    record->positions[OV_PLAY_POSITION_COUNT - 1].end = end;
}

int64_t ovGetFilePlayPosition(OvAudioRec *record, int64_t device_position)
{
    if (record == nullptr) return 0;
    const OvPlayPositionRec *entry = &record->positions[0];
    int64_t delta = 0;
    for (int i = OV_PLAY_POSITION_COUNT - 1; i >= 0; i--) {
        if (record->positions[i].total_write <= device_position) {
            entry = &record->positions[i];
            delta = device_position - entry->total_write;
            break;
        }
    }
    return std::min(entry->end, entry->offset + delta);
}

int ovIsWavePlayable(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr || wave->num_order != 1) return 0;
    std::lock_guard<std::mutex> claim(audio_claim_mutex);
    bool busy = audio_record != nullptr && audio_record->wave != nullptr;
    return busy ? 0 : 1;
}

void ovTerminateAudio(void *driver)
{
    axTerminateAudio(driver);
    if (audio_record != nullptr && audio_record->driver == driver) {
        axFree(audio_record->buffer);
        axFree(audio_record);
        audio_record = nullptr;
    }
}

int ovInitAudio(OvWaveStateRec *state)
{
    if (state == nullptr) return 0;
    const char *name = state->audio_driver;
    if (audio_record != nullptr && audio_record->driver != nullptr &&
        strcmp(audio_record->driver_name, name) == 0) {
        return 1;
    }
    if (audio_record == nullptr) {
        audio_record = static_cast<OvAudioRec *>(xaxMalloc(static_cast<int>(sizeof(OvAudioRec))));
        if (audio_record == nullptr) return 0;
        *audio_record = OvAudioRec{};
        audio_record->suspend_release_pos = -1;
    }
    if (audio_record->driver != nullptr) {
        // The driver of a play or recording that runs now stays.
        std::lock_guard<std::mutex> claim(audio_claim_mutex);
        if (audio_record->wave != nullptr) return 0;
    }
    if (audio_record->driver != nullptr) {
        // Its exit callback must not free the record that keeps going.
        axSetAudioExitCallback(audio_record->driver, axTerminateAudio);
        axFreeAudioDriver(audio_record->driver);
        audio_record->driver = nullptr;
    }
    AxAudioDriver *driver = name[0] != '\0' ? axCreateAudioDriver(name) : axCreateDefaultAudioDriver();
    std::string used = name;
    if (driver == nullptr) {
        if (name[0] == '\0') return 0;
        driver = axCreateDefaultAudioDriver();
        used.clear();
        if (driver == nullptr) return 0;
    }
    axSetAudioExitCallback(driver, ovTerminateAudio);
    audio_record->driver = driver;
    axStrCopy(audio_record->driver_name, sizeof audio_record->driver_name, used.c_str());
    return 1;
}

OvAudioRec *ovBeginAudio(OvWaveRec *wave, int in_thread)
{
    OvAudioRec *record = audio_record;
    if (record == nullptr || record->driver == nullptr || wave == nullptr) return nullptr;
    OvWaveStateRec *state = wave->wave_state;
    const int read_length = state != nullptr && state->play_read_length > 0 ? state->play_read_length : 4096;
    {
        // One document at a time has the record: a start that finds it
        // taken by another one is refused.
        std::lock_guard<std::mutex> claim(audio_claim_mutex);
        if (record->wave != nullptr && record->wave != wave) return nullptr;
        record->wave = wave;
    }
    ovLockMutex(wave);
    record->in_thread = in_thread;
    const int64_t bytes = ovGetByteCount(wave, read_length);
    if (bytes > record->buffer_size) {
        void *grown = xaxRealloc(record->buffer, static_cast<int>(bytes));
        if (grown != nullptr) {
            record->buffer = grown;
            record->buffer_size = bytes;
        }
    }
    ovUnlockMutex(wave);
    AxAudioDriver *driver = record->driver;
    axSetAudioSampleRate(driver, wave->samp_rate);
    if (state != nullptr && state->audio_buffer_size > 0)
        axSetAudioBufferSize(driver, state->audio_buffer_size);
    axSetAudioSampleBit(driver, deviceBits(wave));
    uint32_t emitted =
        axSetAudioCallbackFunc(driver, AX_AUDIO_OUTPUT_POSITION_CALLBACK, ovAudioCallbackFunc, record);
    record->position_callback_used = (emitted & AX_AUDIO_OUTPUT_POSITION_CALLBACK) != 0 ? 1 : 0;
    axSetAudioChannel(driver, playChannels(wave));
    return record;
}

OvAudioRec *ovBeginAudioSafe(OvWaveRec *wave, int in_thread)
{
    return wave != nullptr ? ovBeginAudio(wave, in_thread) : nullptr;
}

int ovEndAudioUnchecked(OvAudioRec *record)
{
    std::lock_guard<std::mutex> claim(audio_claim_mutex);
    if (record->wave == nullptr) return 0;
    record->wave = nullptr;
    return 1;
}

int ovEndAudio(OvAudioRec *record) { return record != nullptr ? ovEndAudioUnchecked(record) : 0; }

int ovAudioCallbackFunc(AxAudioDriver *driver, uint32_t call_type, void *data, void *data2, void *user_data)
{
    (void)driver;
    (void)data2;
    auto *record = static_cast<OvAudioRec *>(user_data);
    if (record == nullptr || record->wave == nullptr) return 0;
    OvWaveRec *wave = record->wave;
    OvWaveStateRec *state = wave->wave_state;
    if ((call_type & AX_AUDIO_OUTPUT_POSITION_CALLBACK) != 0 && data != nullptr && state != nullptr &&
        state->play_func != nullptr) {
        const int64_t device = *static_cast<int64_t *>(data);
        ovLockMutex(wave);
        const int64_t file = ovGetFilePlayPosition(record, device);
        const bool due = device > record->suspend_release_pos;
        const int64_t end = record->positions[OV_PLAY_POSITION_COUNT - 1].end;
        ovUnlockMutex(wave);
        if (due) {
            // A callback from the sound system's own thread is a worker's.
            const int in_thread = axGetCurrentThreadId() == play_loop_thread ? record->in_thread : 1;
            int answer =
                state->play_func(wave, in_thread, std::min(file, std::max(end, file)), windowOf(wave));
            ovLockMutex(wave);
            record->suspend_release_pos = -1;
            ovUnlockMutex(wave);
            if (answer == 0) return 0;
        }
    }
    return ovIsProcessStopped(wave) ? 0 : 1;
}

namespace {

// Where a play's last reports go, read while the document is still known
// to be alive: once its busy flag is down its window may close and free it
// while a report waits on the GUI thread, and the GUI may make the engine's
// state afresh.
struct PlayEnd {
    OvPlayFunc report = nullptr;
    void *window = nullptr;
};

int reportEnd(const PlayEnd &end, OvWaveRec *wave, int in_thread, int64_t position)
{
    if (end.report == nullptr) return 1;
    return end.report(wave, in_thread, position, end.window);
}

int playAudio(OvWaveRec *wave, int loop, int in_thread, PlayEnd *end)
{
    if (wave != nullptr) {
        const OvWaveStateRec *state = wave->wave_state;
        *end = PlayEnd{.report = state != nullptr ? state->play_func : nullptr, .window = windowOf(wave)};
    }
    if (!ovIsWavePlayable(wave)) {
        if (wave != nullptr && wave->core != nullptr) releasePlay(wave->core);
        return 0;
    }
    OvAudioRec *record = ovBeginAudio(wave, in_thread);
    if (record == nullptr || record->buffer == nullptr) {
        releasePlay(wave->core);
        if (record != nullptr) ovEndAudio(record);
        return 0;
    }
    play_loop_thread = axGetCurrentThreadId();
    ovLockMutex(wave);
    wave->core->process_flag = 1;
    wave->core->claim_flag = 1;
    wave->core->process_finished = 0;
    wave->core->play_flag = 1;
    const int channels = playChannels(wave);
    ovUnlockMutex(wave);

    OvWaveStateRec *state = wave->wave_state;
    PlayLoop play{.wave = wave,
                  .record = record,
                  .input = nullptr,
                  .in_thread = in_thread,
                  .loop = loop,
                  .channel = channels == 1 && wave->num_channel > 1 ? wave->sel_channel : -1,
                  .out_frame = static_cast<int64_t>(channels) * wave->num_order * ovGetSampleBytes(wave),
                  .read_frame = ovGetByteCount(wave, 1),
                  .half = 0,
                  .per_read = 0};
    play.half = std::max<int64_t>(1, record->buffer_size / play.read_frame / 2);
    const int read_length = state != nullptr ? state->play_read_length : 4096;
    const int64_t wanted = static_cast<int64_t>(1) << axCeilLog2(
                               std::max(1, static_cast<int>(read_length * (wave->samp_rate / 48000.0))));
    play.per_read = std::min(std::max<int64_t>(wanted, 256), play.half);

    errno = 0;
    bool device_open = axOpenAudioDevice(record->driver, "wo") == 1;
    bool file_open = false;
    if (!device_open) {
        ovNoteDeviceFailed(wave, deviceNameOf(record->driver_name), errno);
        play.result = 0;
    } else {
        play.input = ovOpenWave(wave, "r");
        file_open = play.input != nullptr;
        if (!file_open) {
            ovNoteFileGone(wave, wave);
            play.result = 0;
        } else {
            ovNoteFileReplaced(wave, wave);
        }
    }
    if (device_open && file_open) {
        ovLockMutex(wave);
        int64_t s = wave->play_start_offset;
        wave->play_start_offset = 0;
        wave->play_set_flag = 0;
        int64_t o = wave->play_offset;
        int64_t t = wave->play_length;
        ovResetPlayPositions(record, o + s, o + t);
        record->suspend_release_pos = -1;
        ovUnlockMutex(wave);
        play.result = report(wave, in_thread, OV_PROCESS_STARTED);
        if (play.result == 1) play.result = report(wave, in_thread, o);
        const int64_t max_passes = INT_MAX / std::max<int64_t>(1, play.per_read);
        int64_t previous_frames = -1;
        auto *bytes = static_cast<char *>(record->buffer);
        for (int64_t pass = 0; play.result == 1 && pass < max_passes; pass++) {
            if (previous_frames >= 0) {
                ovLockMutex(wave);
                ovPushPlayPosition(record, previous_frames, o + s, o + t);
                ovUnlockMutex(wave);
            }
            if (axSeekPlugin(play.input, o + s) != 1 && o + s > 0) {
                ovNoteFileChanged(wave, wave->filename, OV_FILE_SHORTER);
                play.result = 0;
                break;
            }
            int64_t p = 0;
            // Points of this pass that reach the device; a jump drops what
            // was still buffered.
            int64_t pass_frames = 0;
            bool stop = false;
            bool new_pass = false;
            while (p < t - s) {
                int64_t n = std::min(play.per_read, t - s - p);
                int64_t got = ovLoadIntoBuffer(play.input, wave, play.channel, n,
                                               bytes + play.buffered * play.out_frame);
                if (got < 1) {
                    // The region lies inside the document: a file that ends
                    // before it changed on disk since it was opened.
                    if (got == 0) ovNoteFileChanged(wave, wave->filename, OV_FILE_SHORTER);
                    play.result = 0;
                    stop = true;
                    break;
                }
                play.buffered += got;
                p += got;
                pass_frames += got;
                if (play.buffered >= play.half) {
                    if (!writeBuffered(&play)) {
                        stop = true;
                        break;
                    }
                    reportPosition(&play, o + t);
                    if (play.result != 1) {
                        stop = true;
                        break;
                    }
                }
                if (ovIsProcessStopped(wave)) {
                    axStopAudio(record->driver);
                    play.loop = 0;
                    stop = true;
                    break;
                }
                int64_t position = std::min(o + t, ovGetFilePlayPosition(record, play.written_frames));
                int64_t old_o = o;
                int64_t old_s = s;
                if (regionChange(&play, &o, &t, &s, position) == Change::NewPass) {
                    pass_frames -= play.buffered;
                    play.buffered = 0;
                    new_pass = true;
                    (void)old_o;
                    (void)old_s;
                    break;
                }
            }
            if (stop || play.result != 1) break;
            previous_frames = pass_frames;
            if (new_pass) continue;
            if (play.loop != 1) break;
            s = 0;
        }
        if (play.result == 1 && !ovIsProcessStopped(wave)) {
            if (writeBuffered(&play)) reportPosition(&play, o + t);
            axSyncAudio(record->driver);
        }
    }
    if (play.input != nullptr) axCloseFilePlugin(play.input);
    if (device_open) axCloseAudioDevice(record->driver);
    if (play.loop != 1 && play.result == 1 && !ovIsProcessStopped(wave)) {
        play.result = report(wave, in_thread, OV_PROCESS_FINAL_POSITION);
    }
    // From here on only the core (kept by the play's reference) and the
    // audio record are touched: the document may be gone once the flag is
    // down and the last report waits. The device is free before the end is
    // reported: the GUI recomputes what can play from it then, and nothing
    // recomputes it later.
    OvWaveCoreRec *core = wave->core;
    axLockMutex(core->wave_mutex);
    core->process_flag = 0;
    core->claim_flag = 0;
    axUnlockMutex(core->wave_mutex);
    ovEndAudio(record);
    if (device_open && file_open) {
        // A play that failed stays failed: its error is reported after the end.
        const int ended = reportEnd(*end, wave, in_thread, OV_PROCESS_FINISHED);
        if (play.result == 1) play.result = ended;
    }
    axLockMutex(core->wave_mutex);
    core->process_flag = 0;
    core->process_finished = 1;
    core->play_flag = 0;
    axUnlockMutex(core->wave_mutex);
    play_loop_thread = 0;
    return play.result;
}

} // namespace

int playWaveAudio(OvWaveRec *wave, int loop, int in_thread)
{
    PlayEnd end;
    return playAudio(wave, loop, in_thread, &end);
}

namespace {

// Whether length points of 16-bit samples and the silence around them fit
// in one WAV file, whose RIFF size field bounds it.
bool fitsInWavFile(int64_t length, int channels, int64_t silence)
{
    const int64_t room = (static_cast<int64_t>(AX_RIFF_MAX_SIZE) - (AX_WAV_PCM_HEADER_SIZE - 8)) / 2;
    return length <= (room - 2 * silence) / std::max(channels, 1);
}

int reportTooLong(OvWaveRec *wave, int in_thread)
{
    OvWaveStateRec *state = wave->wave_state;
    if (state == nullptr || state->error_func == nullptr) return 0;
    return state->error_func(wave, in_thread, OV_ERROR_PLAY_TOO_LONG, OV_EDIT_TYPE_PLAY, windowOf(wave));
}

// Any length plays, not only up to the point limit: that limit thins the
// drawing, and 16384 points are a third of a second at 48 kHz.
int playThroughCommand(OvWaveRec *wave, int64_t offset, int64_t length, int in_thread)
{
    if (wave == nullptr || ovIsWaveDouble(wave)) return 0;
    OvWaveStateRec *state = wave->wave_state;
    const bool as_wav = state == nullptr || state->play_file_wav != 0;
    const int channels = playChannels(wave);
    const int64_t silence = static_cast<int64_t>(channels) * static_cast<int64_t>(wave->samp_rate * 0.5);
    if (as_wav && !fitsInWavFile(length, channels, silence)) return reportTooLong(wave, in_thread);
    // A name of our own, made new in the engine's private folder: a name
    // anyone can predict in the shared folder would let a planted link
    // send the samples into another file.
    char name[OV_TEMP_NAME_SIZE];
    if (!ovGetTempFile(state, as_wav ? ".wav" : OV_TEMP_FILE_EXTENSION, name)) return 0;
    FILE *fp = fopen(name, "wb");
    if (fp == nullptr) {
        axRemoveFile(name);
        return 0;
    }
    bool ok = true;
    if (as_wav) {
        AxWaveInfo info;
        axInitWaveInfo(&info);
        info.samp_bit = 16;
        info.num_channel = channels;
        info.samp_rate = wave->samp_rate;
        info.length = length * channels + 2 * silence;
        ok = axWriteWavHeader(&info, fp) > 0;
    }
    std::vector<int16_t> zeros(static_cast<size_t>(std::max<int64_t>(silence, 1)), 0);
    ok = ok && fwrite(zeros.data(), 2, static_cast<size_t>(silence), fp) == static_cast<size_t>(silence);
    AxPlugin *input = ok ? ovOpenWave(wave, "r") : nullptr;
    if (input == nullptr) {
        fclose(fp);
        axRemoveFile(name);
        return 0;
    }
    const int channel = channels == 1 && wave->num_channel > 1 ? wave->sel_channel : -1;
    // 17 to 24 bits are on the 24-bit scale, 25 to 32 bits on the 32-bit scale.
    const double divisor = wave->samp_bit <= 16 ? 1.0 : wave->samp_bit <= 24 ? 256.0 : 65536.0;
    const int block = std::max(state != nullptr ? state->audio_buffer_size / channels : 0,
                               state != nullptr ? state->play_read_length : 4096);
    std::vector<char> buffer(static_cast<size_t>(ovGetByteCount(wave, block)));
    std::vector<int16_t> out(static_cast<size_t>(block) * channels);
    if (offset > 0) axSeekPlugin(input, offset);
    int64_t written = 0;
    const int bytes = ovGetSampleBytes(wave);
    while (ok && written < length) {
        int64_t got =
            ovLoadIntoBuffer(input, wave, channel, std::min<int64_t>(block, length - written), buffer.data());
        if (got < 1) break;
        const int64_t values = got * channels;
        for (int64_t i = 0; i < values; i++) {
            if (bytes == 2) {
                memcpy(&out[static_cast<size_t>(i)], buffer.data() + i * 2, 2);
            } else {
                int32_t v;
                memcpy(&v, buffer.data() + i * 4, 4);
                out[static_cast<size_t>(i)] =
                    static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, axRound(v / divisor))));
            }
        }
        ok = fwrite(out.data(), 2, static_cast<size_t>(values), fp) == static_cast<size_t>(values);
        written += got;
    }
    ok = ok && fwrite(zeros.data(), 2, static_cast<size_t>(silence), fp) == static_cast<size_t>(silence);
    ok = fclose(fp) == 0 && ok;
    axCloseFilePlugin(input);
    int result = ok ? axPlaySoundFile(name, channels, wave->samp_rate) : 0;
    axRemoveFile(name);
    return result;
}

} // namespace

int playWaveFile(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return playThroughCommand(wave, offset, length, 0);
}

unsigned playWaveThread(void *request)
{
    auto *job = static_cast<PlayJob *>(request);
    if (job == nullptr) return 1;
    OvWaveCoreRec *core = job->core;
    axLockMutex(core->wave_mutex);
    core->play_thread_busy = 1;
    axUnlockMutex(core->wave_mutex);
    OvWaveRec *wave = job->wave;
    int result = 0;
    if (job->by_device == 1) {
        PlayEnd end;
        result = playAudio(wave, job->loop, 1, &end);
        if (result == 0) reportEnd(end, wave, 1, OV_PROCESS_ERROR);
    } else {
        result = playThroughCommand(wave, job->offset, job->length, 1);
        releasePlay(core);
    }
    // The thread leaves its work and lets go of the core in one step: once
    // it shows idle, the core is no longer its.
    axLockMutex(core->wave_mutex);
    core->play_thread_busy = 0;
    int left = --core->ref_count;
    axUnlockMutex(core->wave_mutex);
    axFree(job);
    if (left < 1) ovReleaseWaveCore(core, nullptr);
    return result != 0 ? 0 : 1;
}

int ovPlayWave(OvWaveRec *wave, int64_t offset, int64_t length, int64_t start_offset, int loop)
{
    if (ovIsWaveNone(wave) || wave->total_length <= 0) return 0;
    OvWaveCoreRec *core = wave->core;
    // One document plays at a time in the program.
    if (!ovIsWavePlayable(wave)) return 0;
    ovLockMutex(wave);
    if (core->process_flag == 1 || core->play_flag == 1 || core->claim_flag == 1) {
        ovUnlockMutex(wave);
        axDebug(10, "ovPlayWave", "playing failed because of busy\n");
        return 0;
    }
    // The document is busy from here on, for the play command too: no
    // edit may start on it and its window may not close under the play.
    core->play_flag = 1;
    core->process_flag = 1;
    core->claim_flag = 1;
    core->process_finished = 0;
    ovResetOperationNotes(wave);
    wave->play_start_offset = start_offset;
    wave->play_offset = offset;
    wave->play_length = length;
    if (length <= 0) wave->sel_channel = -1;
    clampRegion(wave);
    ovUnlockMutex(wave);

    OvWaveStateRec *state = wave->wave_state;
    const bool by_device = state == nullptr || state->play_by_device == 1;
    const bool threads = state != nullptr && state->thread_safe == 1 && state->use_thread == 1;
    if (by_device && !ovInitAudio(state)) {
        releasePlay(core);
        return 0;
    }
    // The play command runs on the play thread too: it plays synchronously,
    // and on the GUI thread the window would freeze for the whole play.
    if (threads) {
        auto *job = static_cast<PlayJob *>(xaxMalloc(static_cast<int>(sizeof(PlayJob))));
        if (job != nullptr) {
            *job = PlayJob{wave, core, loop, by_device ? 1 : 0, wave->play_offset, wave->play_length};
            ovRetireWorker(wave, &OvWaveCoreRec::play_thread, &OvWaveCoreRec::play_thread_busy);
            ovLockMutex(wave);
            core->request.process_wave = wave;
            ovUnlockMutex(wave);
            if (ovStartWorker(wave, &OvWaveCoreRec::play_thread, AX_THREAD_PRIORITY_NORMAL, playWaveThread,
                              job, false) != nullptr)
                return 1;
            axFree(job);
        }
    }
    if (!by_device) {
        int result = playWaveFile(wave, wave->play_offset, wave->play_length);
        releasePlay(core);
        return result;
    }
    return playWaveAudio(wave, loop, 0);
}

int ovSetPlayRegion(OvWaveRec *wave, int64_t offset, int64_t length)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    ovLockMutex(wave);
    if (offset >= 0) wave->play_offset = offset;
    if (length >= 0) wave->play_length = length;
    clampRegion(wave);
    ovUnlockMutex(wave);
    return 1;
}

int ovSetPlayStartOffset(OvWaveRec *wave, int64_t start_offset, int suspend)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    ovLockMutex(wave);
    wave->play_start_offset = start_offset;
    wave->play_set_flag = 1;
    wave->play_suspend_flag = suspend;
    ovUnlockMutex(wave);
    return 1;
}

int64_t ovRecordIntoWriter(OvWaveRec *wave, AxPlugin *output, int64_t points, int in_thread)
{
    if (wave == nullptr || output == nullptr || points < 0) return -1;
    if (!ovInitAudio(wave->wave_state)) return -1;
    OvAudioRec *record = ovBeginAudio(wave, in_thread);
    if (record == nullptr || record->buffer == nullptr) return -1;
    AxAudioDriver *driver = record->driver;
    // Each read waits for what it asked for: a short read ends the take.
    axSetAudioBlockingMode(driver, 1);
    if (axOpenAudioDevice(driver, "r") != 1) {
        ovEndAudio(record);
        return -1;
    }
    const bool monitor = axOpenAudioDevice(driver, "w") == 1;
    const int64_t per_point = static_cast<int64_t>(wave->num_channel) * wave->num_order;
    const int64_t block = std::max<int64_t>(1, record->buffer_size / ovGetByteCount(wave, 1));
    const int bits = ovGetSampleBytes(wave) == 8 ? 64 : ovGetSampleBytes(wave) == 4 ? 32 : 16;
    OvProgressRec progress;
    ovInitProgress(&progress, wave, in_thread, 22, 1);
    int64_t done = 0;
    bool failed = false;
    while (done < points && !ovIsProcessStopped(wave)) {
        const int64_t n = std::min(block, points - done);
        int got = axReadAudio(driver, record->buffer, static_cast<int>(n * per_point));
        if (got < static_cast<int>(per_point)) break;
        const int64_t frames = got / per_point;
        if (ovWriteValuesOfBits(output, bits, record->buffer, frames * per_point) != frames * per_point) {
            failed = true;
            break;
        }
        if (monitor) axWriteAudio(driver, record->buffer, static_cast<int>(frames * per_point));
        done += frames;
        ovReportProgress(&progress, done, 0);
    }
    axCloseAudioDevice(driver);
    ovEndAudio(record);
    return failed ? -1 : done;
}
