// The virtual-clock device: plays and records only when the test moves its
// clock, and hands buffers back on a worker thread of its own.

#include "audio/pcm/virtual_port.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/debug.h"

namespace {

// Moves buffers through two lists in each direction: queued until an advance or a reset uses them
// up, then finished until that direction's worker thread has called done. One device shared by the
// whole process holds both directions, the failure mask and a copy of the output bytes, all under
// one mutex. Changes are announced on one condition variable, on which the workers, the reset and
// advance calls and the timed waits all sleep. Advance and reset return only when the finished
// list is empty and no call-back is running, so a test can check results right after them.
struct VirtualDirection {
    bool open = false;
    AxPcmPort *port = nullptr;
    std::deque<AxPcmBuffer *> queued;   // submitted, not yet finished
    int32_t front_bytes = 0;            // bytes of the front buffer used
    std::deque<AxPcmBuffer *> finished; // waiting for the worker's call-back
    // Covers the time between taking a buffer from finished and the return of its call-back, when
    // no list shows it.
    bool delivering = false;
    bool started = false;
    bool quit = false;
    int64_t position_bytes = 0; // since the open or the last reset
    int64_t ramp_index = 0;     // input: samples recorded since the start
    int64_t position_asked = 0; // since the open
    std::thread worker;
};

struct VirtualDevice {
    // Guards everything in the device; changed wakes every waiter.
    std::mutex lock;
    std::condition_variable changed;
    VirtualDirection directions[2];
    // AX_VIRTUAL_FAIL_ bits. They belong to the device and not to a port, so they stay set across
    // close and open.
    uint32_t failures = 0;
    std::vector<uint8_t> submitted; // output bytes since the open
    int64_t played_bytes = 0;
    // Starts at 1 so that the played frames can be computed before any output was opened; it keeps
    // its value after a close.
    int32_t output_frame_bytes = 1;
};

// Created at the first use and kept for the life of the process.
VirtualDevice *device(void)
{
    // Never deleted, so the mutex stays usable while static objects are destroyed at process exit.
    static VirtualDevice *the_device = new VirtualDevice;
    return the_device;
}

bool isDirection(int direction) { return direction == AX_PCM_OUTPUT || direction == AX_PCM_INPUT; }

void workerLoop(VirtualDevice *dev, VirtualDirection *dir)
{
    std::unique_lock<std::mutex> hold(dev->lock);
    for (;;) {
        dev->changed.wait(hold, [dir] { return !dir->finished.empty() || dir->quit; });
        // Finished buffers are delivered before quit takes effect.
        if (dir->finished.empty()) return;
        AxPcmBuffer *buffer = dir->finished.front();
        dir->finished.pop_front();
        dir->delivering = true;
        AxPcmPort *port = dir->port;
        // The call-back runs unlocked because it may submit again or ask for the position, and
        // both take this lock. It must not advance, reset or close its own direction, as these
        // wait for delivering to turn false.
        hold.unlock();
        port->done(port, buffer, port->user_data);
        hold.lock();
        dir->delivering = false;
        dev->changed.notify_all();
    }
}

// The caller holds the lock; the wait releases it so that the worker can run. The notify comes
// first because finishFront wakes nobody.
void waitDelivered(VirtualDevice *dev, VirtualDirection *dir, std::unique_lock<std::mutex> &hold)
{
    dev->changed.notify_all();
    dev->changed.wait(hold, [dir] { return dir->finished.empty() && !dir->delivering; });
}

// Needs the lock and a non-empty queue. An input buffer gets the bytes recorded so far, whatever
// the status: a reset after 100 frames of 4 bytes returns it as dropped with length 400.
void finishFront(VirtualDirection *dir, int32_t status)
{
    AxPcmBuffer *buffer = dir->queued.front();
    dir->queued.pop_front();
    buffer->status = status;
    if (dir->port->direction == AX_PCM_INPUT) buffer->length = dir->front_bytes;
    dir->front_bytes = 0;
    dir->finished.push_back(buffer);
}

void writeRampSample(uint8_t *out, int samp_bit, int64_t index)
{
    // Keeps the low 16 bits and reads them as signed, so the ramp climbs to 32767 at index 32767
    // and goes on at -32768 for index 32768.
    auto value = static_cast<int16_t>(static_cast<uint16_t>(index & 0xFFFF));
    switch (samp_bit) {
    // Eight-bit samples are unsigned, with silence at 128: index 0 gives 128, index 256 gives 129
    // and index 32768 gives 0.
    case 8: out[0] = static_cast<uint8_t>((value >> 8) + 128); break;
    case 16: memcpy(out, &value, 2); break;
    case 24: {
        // Scales to 24 bits, lowest byte first: index 1 becomes 256, stored as 0, 1, 0. It
        // multiplies because shifting a negative value left is undefined before C++20.
        int32_t wide = static_cast<int32_t>(value) * 256;
        out[0] = static_cast<uint8_t>(wide & 0xFF);
        out[1] = static_cast<uint8_t>((wide >> 8) & 0xFF);
        out[2] = static_cast<uint8_t>((wide >> 16) & 0xFF);
        break;
    }
    case 32: {
        int32_t wide = static_cast<int32_t>(value) * 65536;
        memcpy(out, &wide, 4);
        break;
    }
    default: {
        // Gives -1.0 up to just under 1.0; index 16384 becomes 0.5.
        float real = static_cast<float>(value) / 32768.0f;
        memcpy(out, &real, 4);
        break;
    }
    }
}

// Spends the frames across as many buffers as they reach. With 4-byte frames and two 400-byte
// buffers, 150 frames want 600 bytes: the first buffer is finished, the second stays in front with
// front_bytes at 200. Returns fewer frames than asked when the queue runs out.
int64_t playFrames(VirtualDevice *dev, VirtualDirection *dir, int64_t frames)
{
    int32_t frame_bytes = dir->port->frame_bytes;
    int64_t wanted = frames * frame_bytes;
    int64_t played = 0;
    while (!dir->queued.empty()) {
        AxPcmBuffer *buffer = dir->queued.front();
        // The loop goes on after each failure, so one call fails the whole queue and the position
        // does not move.
        if (dev->failures & AX_VIRTUAL_FAIL_PLAY) {
            finishFront(dir, AX_PCM_FAILED);
            continue;
        }
        int64_t take = std::min<int64_t>(buffer->length - dir->front_bytes, wanted - played);
        dir->front_bytes += static_cast<int32_t>(take);
        played += take;
        // An empty buffer is finished here with nothing taken, so it can't block the queue.
        if (dir->front_bytes >= buffer->length) finishFront(dir, AX_PCM_DONE);
        if (played >= wanted) break;
    }
    dir->position_bytes += played;
    dev->played_bytes += played;
    return played / frame_bytes;
}

int64_t recordFrames(VirtualDevice *dev, VirtualDirection *dir, int64_t frames)
{
    // Before a start nothing is recorded, and a set play failure does not touch the queued buffers
    // either.
    if (!dir->started) return 0;
    const AxPcmFormat &format = dir->port->format;
    int32_t frame_bytes = dir->port->frame_bytes;
    int32_t samp_bytes = frame_bytes / format.num_channel;
    int64_t recorded = 0;
    while (recorded < frames && !dir->queued.empty()) {
        AxPcmBuffer *buffer = dir->queued.front();
        // Only whole frames are stored: a size of 1002 with 4-byte frames leaves room for 1000
        // bytes.
        int32_t room = (buffer->size / frame_bytes) * frame_bytes;
        if (dev->failures & AX_VIRTUAL_FAIL_PLAY) {
            finishFront(dir, AX_PCM_FAILED);
            continue;
        }
        while (recorded < frames && dir->front_bytes + frame_bytes <= room) {
            auto *out = static_cast<uint8_t *>(buffer->data) + dir->front_bytes;
            for (int c = 0; c < format.num_channel; c++) {
                // The ramp counts samples, not frames. From a fresh open, stereo frame 5 holds 10
                // and 11, which makes lost frames or swapped channels visible.
                writeRampSample(out + c * samp_bytes, format.samp_bit, dir->ramp_index++);
            }
            dir->front_bytes += frame_bytes;
            recorded++;
        }
        // Finishes a buffer as soon as no further frame fits. One smaller than a frame comes back
        // done with length 0, and the outer loop moves on.
        if (dir->front_bytes + frame_bytes > room) finishFront(dir, AX_PCM_DONE);
    }
    dir->position_bytes += recorded * frame_bytes;
    return recorded;
}

int virtualSubmit(AxPcmPort *port, AxPcmBuffer *buffer)
{
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    // Tested before anything changes, so a refused buffer is neither queued nor added to
    // submitted.
    if (dev->failures & AX_VIRTUAL_FAIL_SUBMIT) {
        axMessage("virtual sound device: buffer refused\n");
        return 0;
    }
    VirtualDirection *dir = &dev->directions[port->direction];
    if (port->direction == AX_PCM_OUTPUT) {
        auto *bytes = static_cast<const uint8_t *>(buffer->data);
        // The bytes are copied at submission, so those of a buffer that is later dropped or failed
        // are in the record as well.
        dev->submitted.insert(dev->submitted.end(), bytes, bytes + buffer->length);
    } else {
        buffer->length = 0;
    }
    dir->queued.push_back(buffer);
    dev->changed.notify_all();
    return 1;
}

int virtualStart(AxPcmPort *port)
{
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    if (port->direction == AX_PCM_INPUT) dev->directions[AX_PCM_INPUT].started = true;
    dev->changed.notify_all();
    return 1;
}

int virtualReset(AxPcmPort *port)
{
    VirtualDevice *dev = device();
    std::unique_lock<std::mutex> hold(dev->lock);
    VirtualDirection *dir = &dev->directions[port->direction];
    while (!dir->queued.empty()) finishFront(dir, AX_PCM_DROPPED);
    // Cleared before the wait gives up the lock, so a call-back for a dropped buffer that asks for
    // the position gets 0.
    dir->position_bytes = 0;
    dir->started = false;
    waitDelivered(dev, dir, hold);
    return 1;
}

int virtualGetPosition(AxPcmPort *port, int64_t *frames)
{
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    VirtualDirection *dir = &dev->directions[port->direction];
    // Counted before the failure test, so an ask that is made to fail still satisfies
    // axWaitVirtualPcmPositionAsked.
    dir->position_asked++;
    dev->changed.notify_all();
    if (dev->failures & AX_VIRTUAL_FAIL_POSITION) return 0;
    *frames = dev->directions[port->direction].position_bytes / port->frame_bytes;
    return 1;
}

void virtualClose(AxPcmPort *port)
{
    virtualReset(port);
    VirtualDevice *dev = device();
    VirtualDirection *dir = &dev->directions[port->direction];
    {
        std::lock_guard<std::mutex> hold(dev->lock);
        dir->quit = true;
        dev->changed.notify_all();
    }
    // Joined without the lock, which the worker needs in order to see quit and leave.
    dir->worker.join();
    std::lock_guard<std::mutex> hold(dev->lock);
    // Set only after the join: until then another open is refused, so it can't assign a new thread
    // over one still running, which would end the process.
    dir->open = false;
    dir->port = nullptr;
    dev->changed.notify_all();
    delete port;
}

const AxPcmPortFuncs virtual_funcs = {virtualSubmit, virtualStart, virtualReset, virtualGetPosition,
                                      virtualClose};

} // namespace

AxPcmPort *axOpenVirtualPcmPort(int direction, const AxPcmFormat *format, AxPcmDoneFunc done, void *user_data)
{
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    if (!isDirection(direction)) {
        errno = EINVAL;
        return nullptr;
    }
    if (dev->failures & AX_VIRTUAL_FAIL_OPEN) {
        axMessage("virtual sound device: open refused\n");
        errno = ENODEV;
        return nullptr;
    }
    VirtualDirection *dir = &dev->directions[direction];
    if (dir->open) {
        axMessage("virtual sound device: already open\n");
        errno = EBUSY;
        return nullptr;
    }
    // The 1 asks for priming. kind_data stays null because the state is found in the shared device
    // by direction.
    auto *port = new AxPcmPort{
        &virtual_funcs, direction, *format, axGetPcmSampleBytes(format->samp_bit) * format->num_channel, 1,
        done,           user_data, nullptr};
    dir->open = true;
    dir->port = port;
    dir->queued.clear();
    dir->finished.clear();
    dir->front_bytes = 0;
    dir->started = false;
    // The last close left this true, and the new worker would return at once if it stayed so.
    dir->quit = false;
    dir->position_bytes = 0;
    // Only an open restarts the ramp; start and reset leave it, so a later recording goes on with
    // the next value.
    dir->ramp_index = 0;
    dir->position_asked = 0;
    // Opening the input must not wipe the record of an output that is open or was just closed.
    if (direction == AX_PCM_OUTPUT) {
        dev->submitted.clear();
        dev->played_bytes = 0;
        dev->output_frame_bytes = port->frame_bytes;
    }
    // The worker's first step is to take the lock held here, so it can't look at the direction
    // before this function returns.
    dir->worker = std::thread(workerLoop, dev, dir);
    return port;
}

// Leaves open ports, their queues and their positions as they are.
void axClearVirtualPcm(void)
{
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    dev->failures = 0;
    dev->submitted.clear();
    dev->played_bytes = 0;
}

void axSetVirtualPcmFailures(uint32_t mask)
{
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    // Replaces the whole mask, so 0 switches every failure off. Each bit acts at the next call
    // that tests it.
    dev->failures = mask;
}

// The format is written only when the direction is open.
int axIsVirtualPcmOpen(int direction, AxPcmFormat *format)
{
    if (!isDirection(direction)) return 0;
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    VirtualDirection *dir = &dev->directions[direction];
    if (!dir->open) return 0;
    if (format != nullptr) *format = dir->port->format;
    return 1;
}

// Returns the frames really moved: 150 asked with 100 queued gives 100. Even 0 frames wait for
// call-backs still running.
int64_t axAdvanceVirtualPcm(int direction, int64_t frames)
{
    if (!isDirection(direction) || frames < 0) return 0;
    VirtualDevice *dev = device();
    std::unique_lock<std::mutex> hold(dev->lock);
    VirtualDirection *dir = &dev->directions[direction];
    if (!dir->open) return 0;
    int64_t moved =
        direction == AX_PCM_OUTPUT ? playFrames(dev, dir, frames) : recordFrames(dev, dir, frames);
    waitDelivered(dev, dir, hold);
    return moved;
}

// Counts buffers not yet used up; those waiting in finished are left out. Returns 1 at once if
// enough are queued, 0 after the timeout.
int axWaitVirtualPcmQueued(int direction, int32_t buffers, int timeout_ms)
{
    if (!isDirection(direction)) return 0;
    VirtualDevice *dev = device();
    std::unique_lock<std::mutex> hold(dev->lock);
    VirtualDirection *dir = &dev->directions[direction];
    return dev->changed.wait_for(
               hold, std::chrono::milliseconds(timeout_ms),
               [dir, buffers] { return static_cast<int32_t>(dir->queued.size()) >= buffers; })
               ? 1
               : 0;
}

// A start made before this call counts too, as started stays set until a reset or a new open.
int axWaitVirtualPcmStarted(int timeout_ms)
{
    VirtualDevice *dev = device();
    std::unique_lock<std::mutex> hold(dev->lock);
    VirtualDirection *dir = &dev->directions[AX_PCM_INPUT];
    return dev->changed.wait_for(hold, std::chrono::milliseconds(timeout_ms), [dir] { return dir->started; })
               ? 1
               : 0;
}

// times is a total since the open, not a number of further asks: after two earlier asks, waiting
// for 2 returns at once.
int axWaitVirtualPcmPositionAsked(int direction, int64_t times, int timeout_ms)
{
    if (!isDirection(direction)) return 0;
    VirtualDevice *dev = device();
    std::unique_lock<std::mutex> hold(dev->lock);
    VirtualDirection *dir = &dev->directions[direction];
    return dev->changed.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                                 [dir, times] { return dir->position_asked >= times; })
               ? 1
               : 0;
}

int32_t axGetVirtualPcmQueued(int direction)
{
    if (!isDirection(direction)) return 0;
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    return static_cast<int32_t>(dev->directions[direction].queued.size());
}

int64_t axGetVirtualPcmSubmittedSize(void)
{
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    return static_cast<int64_t>(dev->submitted.size());
}

int64_t axReadVirtualPcmSubmitted(void *buffer, int64_t offset, int64_t size)
{
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    auto total = static_cast<int64_t>(dev->submitted.size());
    if (buffer == nullptr || offset < 0 || size <= 0 || offset >= total) return 0;
    // Cuts the copy at the end of the record: of 1000 bytes, offset 900 and size 200 give 100.
    int64_t count = std::min(size, total - offset);
    memcpy(buffer, dev->submitted.data() + offset, static_cast<size_t>(count));
    return count;
}

// Unlike the port's position, this count survives a reset and a close; a new output open or
// axClearVirtualPcm sets it back to 0.
int64_t axGetVirtualPcmPlayedFrames(void)
{
    VirtualDevice *dev = device();
    std::lock_guard<std::mutex> hold(dev->lock);
    return dev->played_bytes / dev->output_frame_bytes;
}
