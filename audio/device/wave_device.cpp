// The buffer ring of the built-in device driver over a PCM port.

#include "audio/device/wave_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/debug.h"
#include "base/event.h"
#include "base/memory.h"
#include "base/mutex.h"
#include "base/numeric.h"

namespace {

// Holds the state's mutex for the length of a scope, so that an early return releases it too. A
// copy would unlock the mutex a second time, hence no copying.
struct StateLock {
    explicit StateLock(AxWaveDeviceState *state) : lock(state->lock) { axLockMutex(lock); }
    ~StateLock() { axUnlockMutex(lock); }
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;
    void *lock;
};

// A frame is one sample for each channel: 16-bit stereo gives 2 * 2 = 4 bytes.
int32_t frameBytes(const AxWaveDeviceState *state) { return state->samp_byte * state->num_channel; }

void emitOutputDataCallback(AxWaveDeviceState *state, AxPcmBuffer *buffer)
{
    AxAudioCallbackFunc callback;
    void *user_data;
    {
        // The callback is copied out under the lock but called after its release, so a slow
        // callback does not hold up threads that need the state.
        StateLock hold(state);
        if (!(state->call_type & AX_AUDIO_OUTPUT_DATA_CALLBACK)) return;
        callback = state->callback;
        user_data = state->user_data;
    }
    if (callback == nullptr) return;
    // Samples over all channels, not frames: 4096 bytes of 16-bit stereo are 2048 samples.
    int32_t count = buffer->length / state->samp_byte;
    callback(state->driver, AX_AUDIO_OUTPUT_DATA_CALLBACK, buffer->data, &count, user_data);
}

// The port's done call-back, on the port's thread. The played data goes to
// the callback before the buffer is handed back, while the writer cannot
// fill it again yet.
void portDone(AxPcmPort *port, AxPcmBuffer *buffer, void *port_data)
{
    (void)port;
    auto *state = static_cast<AxWaveDeviceState *>(port_data);
    if (state->output && buffer->status == AX_PCM_DONE) emitOutputDataCallback(state, buffer);
    waveProcMain(state, buffer);
}

int hasFailed(AxWaveDeviceState *state)
{
    StateLock hold(state);
    return state->failed;
}

// Queues prime_count buffers of silence, relying on axResetDevice_Win having zeroed them. The
// length is set back to full because a short write may have reduced it. Afterwards buffer_index
// equals prime_count, the first buffer that is free for axWriteWave_Win.
int primeOutput(AxWaveDeviceState *state)
{
    state->buffer_index = 0;
    for (int i = 0; i < state->prime_count; i++) {
        state->headers[state->buffer_index].length = state->buffer_size;
        if (!writeWaveFrame(state)) return 0;
    }
    return 1;
}

int queueInput(AxWaveDeviceState *state)
{
    // readWaveFrame steps the index before it submits, so -1 makes buffer 0 the first one. After
    // the loop the index is count - 1, and the next in the ring is 0 again, the oldest buffer
    // queued.
    state->buffer_index = -1;
    for (int i = 0; i < state->count; i++) {
        if (!readWaveFrame(state)) return 0;
    }
    return 1;
}

// Counts samples over all channels, as consumed does: 1000 stereo frames recorded and 1500 samples
// consumed leave 500. When nothing is left or the position is unknown, the answer is one buffer's
// worth, so a read still waits for sound instead of returning nothing.
int64_t availableToRead(AxWaveDeviceState *state)
{
    int64_t frames = 0;
    int64_t recorded = state->consumed;
    if (axGetPcmPosition(state->port, &frames)) recorded = static_cast<int64_t>(state->num_channel) * frames;
    int64_t available = recorded - state->consumed;
    return available > 0 ? available : state->buffer_size / state->samp_byte;
}

} // namespace

AxWaveDeviceState *axInitAudio_Win(int num_buffer, int buffer_size)
{
    if (buffer_size <= 0) return nullptr;
    auto *state = static_cast<AxWaveDeviceState *>(xaxMalloc(static_cast<int>(sizeof(AxWaveDeviceState))));
    if (state == nullptr) return nullptr;
    // Zeroed first, so that axFreeAudio_Win can tell a lock or event that was made from one that
    // was not.
    memset(state, 0, sizeof(*state));
    state->count = std::clamp(num_buffer, 1, AX_WAVE_DEVICE_MAX_BUFFER);
    // At most half the ring is primed, which leaves buffers for the writer: 5 buffers prime at
    // most 2, a single buffer none.
    state->prime_count = std::min(state->count / 2, AX_WAVE_DEVICE_MAX_PRIME);
    state->mark = -1;
    state->num_channel = 1;
    state->samp_byte = 2;
    state->buffer_size = buffer_size;
    state->lock = axCreateMutex(nullptr);
    state->event = axCreateEvent(1, 1);
    for (int i = 0; i < state->count; i++) {
        state->buffers[i] = static_cast<uint8_t *>(xaxMalloc(buffer_size));
        if (state->buffers[i] == nullptr) {
            axMessage("can't allocate data memory\n");
            axFreeAudio_Win(state);
            return nullptr;
        }
        memset(state->buffers[i], 0, static_cast<size_t>(buffer_size));
    }
    if (state->lock == nullptr || state->event == nullptr) {
        axFreeAudio_Win(state);
        return nullptr;
    }
    return state;
}

// The port must be closed before this, since its done call-back uses the state, the lock and the
// buffers.
void axFreeAudio_Win(AxWaveDeviceState *state)
{
    if (state == nullptr) return;
    for (int i = 0; i < state->count; i++) axFree(state->buffers[i]);
    if (state->event != nullptr) axDestroyEvent(state->event);
    if (state->lock != nullptr) axDestroyMutex(state->lock);
    axFree(state);
}

// On failure returns 0 and leaves the state allocated, still owned by the caller.
int axOpenAudioDevice_Win(AxWaveDeviceState *state, const char *device_name, int samp_bit, int num_channel,
                          int block_flag, int output_flag, double samp_rate)
{
    AxPcmFormat format = {.samp_bit = samp_bit,
                          .num_channel = num_channel,
                          .samp_rate = static_cast<int32_t>(axRound(samp_rate))};
    state->samp_byte = axGetPcmSampleBytes(samp_bit);
    state->num_channel = num_channel;
    state->block_flag = block_flag;
    state->output = output_flag;
    // The port moves whole frames, so a buffer holds whole frames.
    if (state->samp_byte <= 0 || num_channel <= 0 || state->buffer_size < frameBytes(state)) {
        axMessage("open error: unsupported format or buffer size\n");
        errno = EINVAL;
        return 0;
    }
    // With 24-bit stereo at 6 bytes a frame, 4096 becomes 4092. The check above ensures that at
    // least one frame remains.
    state->buffer_size -= state->buffer_size % frameBytes(state);
    for (int i = 0; i < state->count; i++) {
        state->headers[i] = AxPcmBuffer{state->buffers[i], state->buffer_size, state->buffer_size, 0, i};
    }
    state->headers_ready = 1;
    state->port =
        axOpenPcmPort(output_flag ? AX_PCM_OUTPUT : AX_PCM_INPUT, device_name, &format, portDone, state);
    if (state->port == nullptr) {
        // Kept because printing the message may change errno.
        const int cause = errno;
        axMessage("open error: can't open sound device \"%s\"\n", device_name != nullptr ? device_name : "");
        errno = cause;
        return 0;
    }
    // axGetAudioOutputPosition_Win subtracts the primed frames, so the count must be 0 when no
    // silence is queued.
    if (!state->port->wants_priming) state->prime_count = 0;
    axResetDevice_Win(state);
    return output_flag ? primeOutput(state) : queueInput(state);
}

int writeWaveFrame(AxWaveDeviceState *state)
{
    int index;
    {
        StateLock hold(state);
        // Counted before the submit, because the port's thread may finish the buffer before the
        // call returns. waveProcMain stops at 0, so a decrement that came first would be lost and
        // the buffer would count as queued for good.
        state->num_process_buffer++;
        index = state->buffer_index;
    }
    if (!axSubmitPcmBuffer(state->port, &state->headers[index])) {
        StateLock hold(state);
        state->num_process_buffer = std::max(state->num_process_buffer - 1, 0);
        axMessage("write error: the sound device refused a buffer\n");
        return 0;
    }
    StateLock hold(state);
    state->mark = index;
    state->buffer_index = (index + 1) % state->count;
    return 1;
}

// Queues the buffer after buffer_index for recording. The length starts at 0, and axReadWave_Win
// later takes it as the number of bytes recorded.
int readWaveFrame(AxWaveDeviceState *state)
{
    int index;
    {
        StateLock hold(state);
        state->buffer_index = (state->buffer_index + 1) % state->count;
        state->num_process_buffer++;
        index = state->buffer_index;
    }
    state->headers[index].length = 0;
    if (!axSubmitPcmBuffer(state->port, &state->headers[index])) {
        StateLock hold(state);
        state->num_process_buffer = std::max(state->num_process_buffer - 1, 0);
        axMessage("read error: the sound device refused a buffer\n");
        return 0;
    }
    return 1;
}

// Relies on buffers coming back in the order they were queued: process_buffer_index just moves on
// to the oldest one still out, and the buffer passed in is asked only for its status. A failure
// stays noted until axResetDevice_Win.
void waveProcMain(AxWaveDeviceState *state, AxPcmBuffer *buffer)
{
    StateLock hold(state);
    state->process_buffer_index = (state->process_buffer_index + 1) % state->count;
    state->num_process_buffer = std::max(state->num_process_buffer - 1, 0);
    if (buffer->status == AX_PCM_FAILED) state->failed = 1;
    axSetEvent(state->event);
}

// A buffer is busy only while it is the oldest one out. With 4 buffers all queued from 0, index 0
// waits; once one comes back, process_buffer_index is 1 with 3 left, and 0 is free. A failed
// buffer ends the wait too, so callers check hasFailed afterwards.
void waitBuffer(AxWaveDeviceState *state, int index)
{
    if (index < 0) return;
    for (;;) {
        {
            StateLock hold(state);
            if (index != state->process_buffer_index || state->num_process_buffer <= 0) {
                axSetEvent(state->event);
                return;
            }
            // Reset under the same lock as the test: a buffer returned after the test sets the
            // event after this reset, so the wait below cannot miss it.
            axResetEvent(state->event);
        }
        axWaitEvent(state->event);
    }
}

// Gives the frames played of the caller's own sound. With 4096-byte buffers, 4-byte frames and 2
// primed buffers, 2048 frames are silence: a device position of 3000 gives 952, and 1500 gives 0.
int axGetAudioOutputPosition_Win(AxWaveDeviceState *state, int64_t *position)
{
    if (position == nullptr) return 1;
    int64_t frames = 0;
    if (!axGetPcmPosition(state->port, &frames)) return 0;
    // The device counts frames, and so does the caller: the primed silence
    // is taken away in frames.
    int64_t primed = static_cast<int64_t>(state->buffer_size / frameBytes(state)) * state->prime_count;
    *position = frames >= primed ? frames - primed : 0;
    return 1;
}

// Copies the driver's settings, so later changes to them need another call. The driver pointer is
// kept and passed to the callbacks, so it must stay valid while they can run.
void axSetAudioCallback_Win(AxWaveDeviceState *state, AxAudioDriver *driver)
{
    if (state == nullptr) return;
    StateLock hold(state);
    state->driver = driver;
    state->call_type = driver->call_type;
    state->callback = driver->callback;
    state->user_data = driver->user_data;
}

// Returns 0 only when the callback asks for a stop, and 1 when there is no callback or no position
// to report. A stop also clears start_flag, which lets a following waitFinish return at once.
int emitOutputPositionCallback(AxWaveDeviceState *state)
{
    AxAudioCallbackFunc callback;
    void *user_data;
    {
        StateLock hold(state);
        if (!(state->call_type & AX_AUDIO_OUTPUT_POSITION_CALLBACK)) return 1;
        callback = state->callback;
        user_data = state->user_data;
    }
    int64_t position;
    if (callback == nullptr || axGetAudioOutputPosition_Win(state, &position) != 1) return 1;
    if (callback(state->driver, AX_AUDIO_OUTPUT_POSITION_CALLBACK, &position, nullptr, user_data) == 0) {
        state->start_flag = 0;
        return 0;
    }
    return 1;
}

// Waits until the buffer at index is free to be filled again. A device may
// hand its buffers back only as their sound is heard, late and in bursts:
// meanwhile the position goes to the callback every few milliseconds, as
// after each buffer written, and an answer of 0 (a stop) ends the wait.
// False when it ended so.
bool waitBufferToWrite(AxWaveDeviceState *state, int index)
{
    if (index < 0) return true;
    for (;;) {
        {
            StateLock hold(state);
            // The same test as in waitBuffer, with the event again reset under the lock.
            if (index != state->process_buffer_index || state->num_process_buffer <= 0) {
                axSetEvent(state->event);
                return true;
            }
            axResetEvent(state->event);
        }
        if (axWaitEventTimeout(state->event, AX_WAVE_DEVICE_WAIT_REPORT_MS) != 0 &&
            emitOutputPositionCallback(state) != 1)
            return false;
    }
}

// Takes samples over all channels and returns how many were queued, fewer than count after a stop.
// 5000 16-bit samples with 4096-byte buffers go out as 4096, 4096 and 1808 bytes; the short last
// buffer is not held back for the next call. The data is copied, so the caller may reuse it on
// return.
int32_t axWriteWave_Win(AxWaveDeviceState *state, const void *data, int32_t count)
{
    if (state == nullptr || state->port == nullptr || !state->output) return -1;
    if (data == nullptr || count < 0) return -1;
    state->start_flag = 1;
    int64_t bytes = static_cast<int64_t>(count) * state->samp_byte;
    int64_t queued = 0;
    while (queued < bytes) {
        if (!waitBufferToWrite(state, state->buffer_index)) break;
        // Asked after the wait, since a buffer that failed is handed back and ends the wait like a
        // played one.
        if (hasFailed(state)) {
            axMessage("write error: the sound device failed\n");
            return -1;
        }
        int index = state->buffer_index;
        auto length = static_cast<int32_t>(std::min<int64_t>(bytes - queued, state->buffer_size));
        memcpy(state->buffers[index], static_cast<const uint8_t *>(data) + queued,
               static_cast<size_t>(length));
        state->headers[index].length = length;
        if (!writeWaveFrame(state)) return -1;
        queued += length;
        if (state->start_flag == 0) break;
        if (emitOutputPositionCallback(state) != 1) break;
    }
    return static_cast<int32_t>(queued / state->samp_byte);
}

// Waits until the queued sound has been played, or returns at once if nothing was written since
// the last reset or stop. axResetDevice_Win clears wait_flag and start_flag, which also ends the
// loop.
void waitFinish(AxWaveDeviceState *state)
{
    if (state->start_flag != 1) return;
    {
        StateLock hold(state);
        state->wait_flag = 1;
    }
    while (state->wait_flag != 0 && state->start_flag != 0 && emitOutputPositionCallback(state) == 1) {
        {
            StateLock hold(state);
            if (state->num_process_buffer < 1) {
                axSetEvent(state->event);
                break;
            }
            axResetEvent(state->event);
        }
        // The callback is asked again after a while even when no buffer
        // came back: a stop ends the wait for the sound to be heard.
        axWaitEventTimeout(state->event, AX_WAVE_DEVICE_WAIT_REPORT_MS);
    }
    StateLock hold(state);
    state->wait_flag = 0;
    axSetEvent(state->event);
}

// Takes and returns samples over all channels. A buffer used only in part stays out of the queue,
// with mark naming it and partial_offset giving the bytes already taken. Reading 6000 bytes from
// full 4096-byte buffers empties the first, requeues it and takes 1904 from the second; the next
// call starts with the 2192 that remain.
int32_t axReadWave_Win(AxWaveDeviceState *state, void *buffer, int32_t count)
{
    if (state == nullptr || state->port == nullptr || state->output) return -1;
    if (buffer == nullptr || count < 0) return -1;
    if (state->start_flag == 0) {
        if (!axStartPcmPort(state->port)) return -1;
        state->consumed = 0;
        state->start_flag = 1;
    }
    if (state->block_flag) {
        // Limits the request to what has been recorded, and counts it as consumed before it is
        // copied.
        count = static_cast<int32_t>(std::min<int64_t>(count, availableToRead(state)));
        state->consumed += count;
    }
    int64_t wanted = static_cast<int64_t>(count) * state->samp_byte;
    int64_t copied = 0;
    auto *out = static_cast<uint8_t *>(buffer);
    if (state->mark >= 0 && state->partial_offset > 0) {
        const AxPcmBuffer &header = state->headers[state->mark];
        int64_t rest = header.length - state->partial_offset;
        // When rest equals wanted, the emptied buffer stays marked; the next call finds nothing
        // left in it and requeues it then.
        if (rest >= wanted) {
            memcpy(out, state->buffers[state->mark] + state->partial_offset, static_cast<size_t>(wanted));
            state->partial_offset += static_cast<int32_t>(wanted);
            return count;
        }
        memcpy(out, state->buffers[state->mark] + state->partial_offset, static_cast<size_t>(rest));
        copied = rest;
        state->partial_offset = 0;
        // Requeues the marked buffer: mark was set to the one after buffer_index, and
        // readWaveFrame steps to just that one.
        if (!readWaveFrame(state)) return -1;
    }
    while (copied < wanted) {
        int next = (state->buffer_index + 1) % state->count;
        waitBuffer(state, next);
        if (hasFailed(state)) {
            axMessage("read error: the sound device failed\n");
            return -1;
        }
        state->mark = next;
        const AxPcmBuffer &header = state->headers[next];
        if (header.length >= wanted - copied) {
            state->partial_offset = static_cast<int32_t>(wanted - copied);
            memcpy(out + copied, state->buffers[next], static_cast<size_t>(state->partial_offset));
            copied = wanted;
            break;
        }
        memcpy(out + copied, state->buffers[next], static_cast<size_t>(header.length));
        copied += header.length;
        if (!readWaveFrame(state)) return -1;
    }
    return static_cast<int32_t>(copied / state->samp_byte);
}

int axResetDevice_Win(AxWaveDeviceState *state)
{
    if (state == nullptr || state->port == nullptr) return 0;
    // The port is reset without the lock, so a done call-back arriving meanwhile can take it. The
    // counters are cleared afterwards, which wipes what such a call-back changed. No buffer counts
    // as queued then, so the caller must prime or queue again, as axOpenAudioDevice_Win and
    // syncOrStopDevice do.
    axResetPcmPort(state->port);
    StateLock hold(state);
    if (state->output) {
        for (int i = 0; i < state->count; i++)
            memset(state->buffers[i], 0, static_cast<size_t>(state->buffer_size));
    }
    state->start_flag = 0;
    state->wait_flag = 0;
    state->mark = -1;
    state->partial_offset = 0;
    state->process_buffer_index = 0;
    state->num_process_buffer = 0;
    state->failed = 0;
    axSetEvent(state->event);
    return 1;
}

// With stop_flag set, sound not yet played is dropped; without it, output is played to its end
// first. Either way the ring is filled again, ready for the next write or read.
int syncOrStopDevice(AxWaveDeviceState *state, int stop_flag)
{
    if (state == nullptr) return 1;
    int failed = 0;
    if (!stop_flag && state->output) {
        waitFinish(state);
        // Read before the reset below, which clears the failure.
        failed = hasFailed(state);
    }
    axResetDevice_Win(state);
    int requeued = state->output ? primeOutput(state) : queueInput(state);
    return requeued && !failed ? 1 : 0;
}

void axCloseAudio_Win(AxWaveDeviceState *state)
{
    if (state == nullptr) return;
    // Lets the queued sound play out; after a stop start_flag is 0 and this returns at once.
    if (state->output) waitFinish(state);
    // Closed before the state is freed, because the port's thread works on the state and its
    // buffers. The state must not be used after this function.
    axClosePcmPort(state->port);
    state->port = nullptr;
    state->start_flag = 0;
    state->mark = -1;
    axFreeAudio_Win(state);
}
