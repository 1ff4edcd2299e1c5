// ALSA PCM devices. A feeder thread per open direction moves the submitted
// buffers to or from the device in non-blocking steps, so that a reset is
// answered at once; every ALSA call on the device is made under pcm_lock.

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "audio/pcm/pcm_port.h"
#include "base/debug.h"
#include "base/memory.h"

// Bounds one wait for the device, and with it how long moveFrames can go without looking at
// reset_request.
#define ALSA_WAIT_MS 50
// How often the end of the playing buffers is looked for when nothing
// else is to be done.
#define ALSA_POLL_MS 5
// Times asked for, not guaranteed. At 48000 Hz they come to 9600 frames of buffer in periods of
// 2400.
#define ALSA_BUFFER_TIME_US 200000u
#define ALSA_PERIOD_TIME_US 50000u

namespace {

// The state behind port->kind_data, freed in alsaClose. When both locks are held, lock is taken
// first and pcm_lock inside it, as in handleReset; the opposite order could deadlock.
struct AlsaPort {
    snd_pcm_t *pcm = nullptr;
    // Guards every call on pcm and frames_moved.
    std::mutex pcm_lock;
    int64_t frames_moved = 0; // written (output) or read (input) since the open or the last reset
    // Guards the queues and the flags below; changed wakes the feeder and
    // the waiters.
    std::mutex lock;
    std::condition_variable changed;
    // A buffer stays at the front while the feeder is moving its data, so a reset in the middle
    // still finds it here.
    std::deque<AxPcmBuffer *> queued;                        // not yet given to the device
    std::deque<std::pair<AxPcmBuffer *, int64_t>> in_flight; // output: written, playing until that frame
    // Atomic because moveFrames reads it without holding lock. It is set and cleared under lock,
    // so that waiters don't miss the change.
    std::atomic<bool> reset_request{false};
    bool quit = false;
    bool started = false;       // input records after start
    std::vector<uint8_t> carry; // output: the start of a frame split across buffers
    std::thread feeder;
};

AlsaPort *alsaPort(AxPcmPort *port) { return static_cast<AlsaPort *>(port->kind_data); }

void alsaErrorHandler(const char *file, int line, const char *function, int err, const char *format, ...)
{
    (void)file;
    (void)line;
    // vsnprintf cuts a longer message to this size, so the text always ends in a null.
    char text[AX_MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (err != 0) {
        axDebug(1, function, "%s: %s\n", text, snd_strerror(err));
    } else {
        axDebug(1, function, "%s\n", text);
    }
}

std::once_flag error_handler_once;

void routeAlsaMessages(void)
{
    // The handler is set for the whole ALSA library, not per device, so once is enough for all
    // ports.
    std::call_once(error_handler_once, [] { snd_lib_error_set_handler(alsaErrorHandler); });
}

// Code 24 means packed three-byte samples, not 24 bits in a four-byte word. The sizes must agree
// with axGetPcmSampleBytes, from which the port's frame size is computed.
snd_pcm_format_t alsaFormat(int samp_bit)
{
    switch (samp_bit) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    case 32: return SND_PCM_FORMAT_S32_LE;
    case 33: return SND_PCM_FORMAT_FLOAT_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

int setHardwareParams(snd_pcm_t *pcm, const AxPcmFormat *format)
{
    snd_pcm_hw_params_t *hw;
    // The block is on the stack and goes away on return, so hw must not be kept.
    snd_pcm_hw_params_alloca(&hw);
    unsigned buffer_time = ALSA_BUFFER_TIME_US;
    unsigned period_time = ALSA_PERIOD_TIME_US;
    int err;
    // Each call narrows the configurations left by the ones before, and the first that can't be
    // met ends the chain. Resampling is allowed and the rate direction is 0, so the rate must be
    // met exactly, if need be by conversion in the library.
    if ((err = snd_pcm_hw_params_any(pcm, hw)) < 0 ||
        (err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1)) < 0 ||
        (err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (err = snd_pcm_hw_params_set_format(pcm, hw, alsaFormat(format->samp_bit))) < 0 ||
        (err = snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(format->num_channel))) < 0 ||
        (err = snd_pcm_hw_params_set_rate(pcm, hw, static_cast<unsigned>(format->samp_rate), 0)) < 0) {
        return err;
    }
    // The results are ignored on purpose: a device that can't come near these times still works
    // with its own. They follow the format and rate, which must not give way to them.
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer_time, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm, hw, &period_time, nullptr);
    return snd_pcm_hw_params(pcm, hw);
}

// Output starts with the first frame written, as a wave device does.
int setSoftwareParams(snd_pcm_t *pcm)
{
    snd_pcm_sw_params_t *sw;
    snd_pcm_sw_params_alloca(&sw);
    int err;
    // The threshold also starts capture: the first read of at least one frame sets a prepared
    // device going, so nothing here calls snd_pcm_start.
    if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
        (err = snd_pcm_sw_params_set_start_threshold(pcm, sw, 1)) < 0) {
        return err;
    }
    return snd_pcm_sw_params(pcm, sw);
}

bool deliverPlayed(AxPcmPort *port, std::unique_lock<std::mutex> &hold);

// Moves frames to or from the device; false when the device failed. An
// underrun or overrun is recovered and the frames count as moved. Returns
// early (true) when a reset is asked for.
bool moveFrames(AxPcmPort *port, uint8_t *data, int64_t frames)
{
    AlsaPort *alsa = alsaPort(port);
    while (frames > 0) {
        // True is also returned for a reset, so callers must look at reset_request again before
        // they treat the data as moved.
        if (alsa->reset_request) return true;
        snd_pcm_sframes_t moved;
        {
            std::lock_guard<std::mutex> hold(alsa->pcm_lock);
            // The device is in non-blocking mode, so this moves only what fits or is ready now,
            // and gives -EAGAIN when that is nothing.
            moved = port->direction == AX_PCM_OUTPUT
                        ? snd_pcm_writei(alsa->pcm, data, static_cast<snd_pcm_uframes_t>(frames))
                        : snd_pcm_readi(alsa->pcm, data, static_cast<snd_pcm_uframes_t>(frames));
            if (moved > 0) alsa->frames_moved += moved;
            if (moved < 0 && moved != -EAGAIN) {
                // After a recovery moved is still negative and isn't -EAGAIN, so neither branch
                // below runs and the loop tries the same frames again.
                int err = snd_pcm_recover(alsa->pcm, static_cast<int>(moved), 1);
                if (err < 0) {
                    axMessage("sound device: %s\n", snd_strerror(err));
                    return false;
                }
            }
        }
        if (moved > 0) {
            // With 4-byte frames, 300 moved out of 1000 advances data by 1200 bytes and leaves 700
            // frames.
            data += moved * port->frame_bytes;
            frames -= moved;
        } else if (moved == -EAGAIN) {
            // Waiting without pcm_lock keeps alsaGetPosition from being held up for the length of
            // the wait.
            snd_pcm_wait(alsa->pcm, ALSA_WAIT_MS);
            // Buffers written before this one finish playing meanwhile.
            if (port->direction == AX_PCM_OUTPUT) {
                // moveFrames takes lock itself here, so it must be called with lock released, as
                // outputStep and inputStep do.
                std::unique_lock<std::mutex> hold(alsa->lock);
                if (!alsa->in_flight.empty()) deliverPlayed(port, hold);
            }
        }
    }
    return true;
}

// Writes a buffer's whole frames; a frame split across buffers is put
// together from the carry.
bool writeBuffer(AxPcmPort *port, AxPcmBuffer *buffer)
{
    AlsaPort *alsa = alsaPort(port);
    auto *data = static_cast<uint8_t *>(buffer->data);
    int32_t length = buffer->length;
    // With 4-byte frames, 3 bytes carried and a 10-byte buffer, 1 byte completes the carried
    // frame, 2 whole frames follow and 1 byte is carried on.
    if (!alsa->carry.empty()) {
        auto take = static_cast<int32_t>(std::min<size_t>(
            static_cast<size_t>(length), static_cast<size_t>(port->frame_bytes) - alsa->carry.size()));
        alsa->carry.insert(alsa->carry.end(), data, data + take);
        data += take;
        length -= take;
        // The buffer was too short to complete the frame. Its bytes are all in the carry, so it
        // counts as written.
        if (static_cast<int32_t>(alsa->carry.size()) < port->frame_bytes) return true;
        if (!moveFrames(port, alsa->carry.data(), 1)) return false;
        alsa->carry.clear();
    }
    int32_t whole = length / port->frame_bytes;
    if (!moveFrames(port, data, whole)) return false;
    alsa->carry.assign(data + static_cast<size_t>(whole) * port->frame_bytes, data + length);
    return true;
}

int64_t playedFrames(AlsaPort *alsa)
{
    std::lock_guard<std::mutex> hold(alsa->pcm_lock);
    snd_pcm_sframes_t delay = 0;
    // A device that isn't running has nothing left to play, so the delay is 0 and every written
    // frame counts as played. Without this, buffers in flight at an underrun would never be handed
    // back.
    if (snd_pcm_state(alsa->pcm) != SND_PCM_STATE_RUNNING || snd_pcm_delay(alsa->pcm, &delay) < 0) delay = 0;
    // With 9600 frames written and a delay of 2400, 7200 have been heard.
    return std::max<int64_t>(alsa->frames_moved - std::max<snd_pcm_sframes_t>(delay, 0), 0);
}

// Call with lock released, because done may submit again and alsaSubmit takes lock. done runs on
// the feeder thread, so it must not reset or close the port: alsaReset would wait for the very
// thread it runs on.
void deliver(AxPcmPort *port, AxPcmBuffer *buffer, int32_t status)
{
    buffer->status = status;
    port->done(port, buffer, port->user_data);
}

// The feeder's answer to a reset: drop what the device holds, hand back
// every pending buffer.
void handleReset(AxPcmPort *port, std::unique_lock<std::mutex> &hold)
{
    AlsaPort *alsa = alsaPort(port);
    // In-flight buffers were submitted before the queued ones, so this order hands them back as
    // they came in.
    std::vector<AxPcmBuffer *> dropped;
    for (auto &flight : alsa->in_flight) dropped.push_back(flight.first);
    dropped.insert(dropped.end(), alsa->queued.begin(), alsa->queued.end());
    alsa->in_flight.clear();
    alsa->queued.clear();
    // A buffer being filled when the reset came holds nothing usable.
    if (port->direction == AX_PCM_INPUT) {
        for (AxPcmBuffer *buffer : dropped) buffer->length = 0;
    }
    alsa->started = false;
    alsa->carry.clear();
    {
        std::lock_guard<std::mutex> device(alsa->pcm_lock);
        // Dropping stops the device at once and discards what it holds; it must be prepared again
        // before the next transfer. The count restarts at 0 along with it.
        snd_pcm_drop(alsa->pcm);
        snd_pcm_prepare(alsa->pcm);
        alsa->frames_moved = 0;
    }
    hold.unlock();
    // The callbacks run before reset_request is cleared, so alsaReset returns only when each
    // dropped buffer is back. Buffers submitted from a callback go to the emptied queue and
    // survive this reset.
    for (AxPcmBuffer *buffer : dropped) deliver(port, buffer, AX_PCM_DROPPED);
    hold.lock();
    alsa->reset_request = false;
    alsa->changed.notify_all();
}

// Hands back the buffers whose last frame has been heard. True when one was.
bool deliverPlayed(AxPcmPort *port, std::unique_lock<std::mutex> &hold)
{
    AlsaPort *alsa = alsaPort(port);
    // Lock is released while the device is asked, so submitters needn't wait for ALSA.
    hold.unlock();
    int64_t played = playedFrames(alsa);
    hold.lock();
    bool any = false;
    // End frames only grow between resets, so the first unfinished buffer ends the search: with
    // ends 4800 and 9600 and 7200 played, one is handed back. The flag is tested each time because
    // lock was released; the rest then go back as dropped.
    while (!alsa->in_flight.empty() && alsa->in_flight.front().second <= played && !alsa->reset_request) {
        AxPcmBuffer *buffer = alsa->in_flight.front().first;
        alsa->in_flight.pop_front();
        hold.unlock();
        deliver(port, buffer, AX_PCM_DONE);
        hold.lock();
        any = true;
    }
    return any;
}

void outputStep(AxPcmPort *port, std::unique_lock<std::mutex> &hold)
{
    AlsaPort *alsa = alsaPort(port);
    AxPcmBuffer *buffer = alsa->queued.front();
    hold.unlock();
    bool written = writeBuffer(port, buffer);
    int64_t end;
    {
        std::lock_guard<std::mutex> device(alsa->pcm_lock);
        // Only the feeder changes frames_moved, so this is the position just after the buffer's
        // last whole frame.
        end = alsa->frames_moved;
    }
    hold.lock();
    // Leaves the buffer in the queue for handleReset, which hands it back as dropped. Popping it
    // first would lose it.
    if (alsa->reset_request) return;
    alsa->queued.pop_front();
    if (written) {
        alsa->in_flight.emplace_back(buffer, end);
        return;
    }
    hold.unlock();
    // A failed buffer goes back at once, possibly ahead of earlier ones that are still playing.
    deliver(port, buffer, AX_PCM_FAILED);
    hold.lock();
}

void inputStep(AxPcmPort *port, std::unique_lock<std::mutex> &hold)
{
    AlsaPort *alsa = alsaPort(port);
    AxPcmBuffer *buffer = alsa->queued.front();
    // Only whole frames are read: a size of 1023 with 4-byte frames gives 255 frames and a length
    // of 1020.
    int32_t frames = buffer->size / port->frame_bytes;
    hold.unlock();
    bool ok = moveFrames(port, static_cast<uint8_t *>(buffer->data), frames);
    hold.lock();
    if (alsa->reset_request) return;
    alsa->queued.pop_front();
    buffer->length = ok ? frames * port->frame_bytes : 0;
    hold.unlock();
    deliver(port, buffer, ok ? AX_PCM_DONE : AX_PCM_FAILED);
    hold.lock();
}

// Runs with lock held except where a step releases it. A reset comes first, then finished buffers,
// then the next queued one; quitting comes last, once nothing is playing or ready to move.
void feederLoop(AxPcmPort *port)
{
    AlsaPort *alsa = alsaPort(port);
    bool output = port->direction == AX_PCM_OUTPUT;
    std::unique_lock<std::mutex> hold(alsa->lock);
    for (;;) {
        if (alsa->reset_request) {
            handleReset(port, hold);
            continue;
        }
        bool delivered = !alsa->in_flight.empty() && deliverPlayed(port, hold);
        // deliverPlayed releases lock, so a reset may have come in since the check above; it must
        // be answered before another buffer is begun.
        if (alsa->reset_request) continue;
        if (!alsa->queued.empty() && (output || alsa->started)) {
            output ? outputStep(port, hold) : inputStep(port, hold);
        } else if (!alsa->in_flight.empty()) {
            // Nothing signals the end of playback, so it is polled for. The wait is skipped after
            // a delivery, as more buffers may be due or newly queued.
            if (!delivered) alsa->changed.wait_for(hold, std::chrono::milliseconds(ALSA_POLL_MS));
        } else if (alsa->quit) {
            return;
        } else {
            // An untimed wait is enough, since submit, start, reset and close all notify changed.
            alsa->changed.wait(hold);
        }
    }
}

int alsaSubmit(AxPcmPort *port, AxPcmBuffer *buffer)
{
    AlsaPort *alsa = alsaPort(port);
    std::lock_guard<std::mutex> hold(alsa->lock);
    if (port->direction == AX_PCM_INPUT) buffer->length = 0;
    // Only the pointer is kept, so the buffer and its data must stay valid until done receives it.
    alsa->queued.push_back(buffer);
    alsa->changed.notify_all();
    return 1;
}

int alsaStart(AxPcmPort *port)
{
    AlsaPort *alsa = alsaPort(port);
    std::lock_guard<std::mutex> hold(alsa->lock);
    // Output ignores this flag. Input needs it again after each reset, which clears it.
    alsa->started = true;
    alsa->changed.notify_all();
    return 1;
}

int alsaReset(AxPcmPort *port)
{
    AlsaPort *alsa = alsaPort(port);
    std::unique_lock<std::mutex> hold(alsa->lock);
    alsa->reset_request = true;
    alsa->changed.notify_all();
    // Blocks until the feeder has finished handleReset, so on return the device is empty and the
    // pending buffers have been handed back.
    alsa->changed.wait(hold, [alsa] { return !alsa->reset_request; });
    return 1;
}

int alsaGetPosition(AxPcmPort *port, int64_t *frames)
{
    AlsaPort *alsa = alsaPort(port);
    // Output reports what has been heard, leaving out frames still waiting in the device; input
    // reports what has been read.
    if (port->direction == AX_PCM_OUTPUT) {
        *frames = playedFrames(alsa);
    } else {
        std::lock_guard<std::mutex> hold(alsa->pcm_lock);
        *frames = alsa->frames_moved;
    }
    return 1;
}

void alsaClose(AxPcmPort *port)
{
    // The reset comes first so that the queues are empty and the feeder can reach its quit check
    // without playing out the rest.
    alsaReset(port);
    AlsaPort *alsa = alsaPort(port);
    {
        std::lock_guard<std::mutex> hold(alsa->lock);
        alsa->quit = true;
        alsa->changed.notify_all();
    }
    // The feeder uses pcm, alsa and port, so it must have ended before any of them is released.
    alsa->feeder.join();
    snd_pcm_close(alsa->pcm);
    delete alsa;
    delete port;
}

const AxPcmPortFuncs alsa_funcs = {.submit = alsaSubmit,
                                   .start = alsaStart,
                                   .reset = alsaReset,
                                   .get_position = alsaGetPosition,
                                   .close = alsaClose};

snd_pcm_t *openDevice(int direction, const char *device_name, const AxPcmFormat *format)
{
    snd_pcm_t *pcm = nullptr;
    snd_pcm_stream_t stream = direction == AX_PCM_OUTPUT ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE;
    // Non-blocking mode makes a busy device fail at once instead of waiting for it, and gives
    // moveFrames the -EAGAIN it depends on.
    int err = snd_pcm_open(&pcm, device_name, stream, SND_PCM_NONBLOCK);
    if (err < 0) {
        axMessage("can't open sound device \"%s\": %s\n", device_name, snd_strerror(err));
        // ALSA returns negated errno codes. errno is set last so that reporting can't overwrite
        // it.
        errno = -err;
        return nullptr;
    }
    if ((err = setHardwareParams(pcm, format)) < 0 || (err = setSoftwareParams(pcm)) < 0 ||
        (err = snd_pcm_prepare(pcm)) < 0) {
        axMessage("sound device \"%s\" can't take %d bits, %d channels, %d Hz: %s\n", device_name,
                  format->samp_bit, format->num_channel, format->samp_rate, snd_strerror(err));
        snd_pcm_close(pcm);
        errno = -err;
        return nullptr;
    }
    return pcm;
}

} // namespace

AxPcmPort *axOpenAlsaPcmPort(int direction, const char *device_name, const AxPcmFormat *format,
                             AxPcmDoneFunc done, void *user_data)
{
    // Comes before any other ALSA call so that messages from opening the device are routed too.
    routeAlsaMessages();
    if (alsaFormat(format->samp_bit) == SND_PCM_FORMAT_UNKNOWN) {
        errno = EINVAL;
        return nullptr;
    }
    snd_pcm_t *pcm = openDevice(direction, device_name, format);
    if (pcm == nullptr) return nullptr;
    auto *alsa = new AlsaPort;
    alsa->pcm = pcm;
    auto *port = new AxPcmPort{
        &alsa_funcs, direction, *format,   axGetPcmSampleBytes(format->samp_bit) * format->num_channel,
        1,           done,      user_data, alsa};
    // The thread starts last because it uses kind_data and pcm right away.
    alsa->feeder = std::thread(feederLoop, port);
    return port;
}

char **xaxGetAlsaPcmDeviceNames(int *count)
{
    routeAlsaMessages();
    *count = 0;
    void **hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr) return nullptr;
    int total = 0;
    while (hints[total] != nullptr) total++;
    // Hints without a name are skipped, so *count can be below total and only the first *count
    // entries are filled.
    auto **names = static_cast<char **>(xaxMalloc(static_cast<int>(sizeof(char *)) * (total + 1)));
    for (int i = 0; i < total; i++) {
        char *name = snd_device_name_get_hint(hints[i], "NAME");
        if (name == nullptr) continue;
        names[(*count)++] = xaxStrClone(name);
        // ALSA allocates the hint string with malloc, so it is released with free and the caller
        // gets a clone from the program's own allocator.
        free(name);
    }
    snd_device_name_free_hint(hints);
    return names;
}
