// The file device "file:PATH": what is played goes into a WAV file. The
// file is written under a temporary name beside the target and renamed over
// it at close, so a failed run leaves no half-written file behind.

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "audio/pcm/pcm_port.h"
#include "audio/riff.h"
#include "audio/wav.h"
#include "base/debug.h"
#include "base/replace_file.h"

namespace {

// Writes submitted buffers to a WAV stream on a thread of its own. Submitting only queues a
// buffer; the writer takes it from the front, writes it with the lock released and hands it back
// through done. The queue, the flags and the byte counts are shared under one mutex, and one
// condition variable wakes both the writer and a waiting reset. Closing has a fixed order: reset,
// stop and join the writer, then finish the header and commit or abandon the file. The first write
// error is kept for the life of the port, so later buffers fail and the file is abandoned.
struct FilePort {
    AxReplaceFile file;
    FILE *fp = nullptr; // the stream of file
    AxWavHeader header{};
    // Guards everything below; changed wakes the writer and the waiters.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<AxPcmBuffer *> queued;
    // True from the moment a buffer leaves queued until its done call-back has returned, so that
    // reset can wait for a buffer the queue no longer shows.
    bool writing = false;
    bool quit = false;
    bool failed = false;
    // Total since the open, for the final header. A reset leaves it alone, because bytes already
    // written stay in the file.
    int64_t data_bytes = 0;
    int64_t position_bytes = 0; // since the open or the last reset
    std::thread writer;
};

FilePort *filePort(AxPcmPort *port) { return static_cast<FilePort *>(port->kind_data); }

void writerLoop(AxPcmPort *port)
{
    FilePort *file = filePort(port);
    std::unique_lock<std::mutex> hold(file->lock);
    for (;;) {
        file->changed.wait(hold, [file] { return !file->queued.empty() || file->quit; });
        // quit ends the loop only once the queue is empty, so a buffer still queued is handed back
        // first.
        if (file->queued.empty()) return;
        AxPcmBuffer *buffer = file->queued.front();
        file->queued.pop_front();
        file->writing = true;
        bool failed = file->failed;
        hold.unlock();
        size_t length = static_cast<size_t>(buffer->length);
        // After an earlier failure nothing more is written. An empty buffer counts as written,
        // since fwrite returns 0 for a length of 0.
        bool written = !failed && fwrite(buffer->data, 1, length, file->fp) == length;
        hold.lock();
        if (written) {
            file->data_bytes += buffer->length;
            file->position_bytes += buffer->length;
        } else if (!file->failed) {
            file->failed = true;
            axMessage("file sound device: can't write \"%s\": %s\n", file->file.target.c_str(),
                      strerror(file->file.error));
        }
        buffer->status = written ? AX_PCM_DONE : AX_PCM_FAILED;
        hold.unlock();
        // The lock is free here so that the call-back can submit again. It must not reset or close
        // the port: both wait for writing to turn false, which happens only after the call-back
        // returns.
        port->done(port, buffer, port->user_data);
        hold.lock();
        file->writing = false;
        file->changed.notify_all();
    }
}

// Accepts buffers even after a write failure; the writer then returns them as AX_PCM_FAILED.
int fileSubmit(AxPcmPort *port, AxPcmBuffer *buffer)
{
    FilePort *file = filePort(port);
    std::lock_guard<std::mutex> hold(file->lock);
    file->queued.push_back(buffer);
    file->changed.notify_all();
    return 1;
}

int fileStart(AxPcmPort *port)
{
    (void)port;
    return 1;
}

int fileReset(AxPcmPort *port)
{
    FilePort *file = filePort(port);
    std::deque<AxPcmBuffer *> dropped;
    {
        std::unique_lock<std::mutex> hold(file->lock);
        // Emptying the queue before the wait leaves the writer only the buffer it already holds,
        // which comes back with its own status and not as dropped.
        dropped.swap(file->queued);
        file->changed.wait(hold, [file] { return !file->writing; });
        file->position_bytes = 0;
    }
    // Runs on the calling thread without the lock, so these call-backs may submit too.
    for (AxPcmBuffer *buffer : dropped) {
        buffer->status = AX_PCM_DROPPED;
        port->done(port, buffer, port->user_data);
    }
    return 1;
}

// Counts bytes once they are written, not when they are submitted: 4096 bytes of 16-bit stereo, at
// 4 bytes a frame, give 1024 frames.
int fileGetPosition(AxPcmPort *port, int64_t *frames)
{
    FilePort *file = filePort(port);
    std::lock_guard<std::mutex> hold(file->lock);
    *frames = file->position_bytes / port->frame_bytes;
    return 1;
}

// Takes no lock, so the writer must have been joined before.
bool finishFile(FilePort *file)
{
    bool ok = !file->failed;
    // RIFF chunks are padded to an even length. Three bytes of data get one zero byte after them,
    // while the header still states 3.
    if (ok && file->data_bytes % 2 != 0) ok = fputc(0, file->fp) != EOF;
    // A pipe or a device keeps the first header, which reads as data up to the end.
    bool seekable = !file->file.temp.empty();
    ok = ok && (!seekable || axWriteWavHeaderSized(&file->header, file->data_bytes, file->fp) != 0);
    file->fp = nullptr;
    ok = ok ? axCommitReplaceFile(&file->file) == 1 : (axAbandonReplaceFile(&file->file), false);
    // A failure seen by the writer has been reported there already, so only one that first shows
    // here gets a message.
    if (!ok && !file->failed) {
        axMessage("file sound device: can't write \"%s\": %s\n", file->file.target.c_str(),
                  strerror(file->file.error));
    }
    return ok;
}

void fileClose(AxPcmPort *port)
{
    fileReset(port);
    FilePort *file = filePort(port);
    {
        std::lock_guard<std::mutex> hold(file->lock);
        file->quit = true;
        file->changed.notify_all();
    }
    // The writer uses the stream and the port, so it has to end before either goes away.
    file->writer.join();
    finishFile(file);
    delete file;
    delete port;
}

const AxPcmPortFuncs file_funcs = {.submit = fileSubmit,
                                   .start = fileStart,
                                   .reset = fileReset,
                                   .get_position = fileGetPosition,
                                   .close = fileClose};

// The most whole frames of data a WAV header can state.
int64_t maxDataBytes(const AxWavHeader &header)
{
    int64_t frame = header.format.bits_per_sample / 8 * header.format.num_channel;
    // The RIFF size leaves out the first 8 bytes of the file, hence the 8 taken off the header;
    // the last 1 keeps room for the pad byte.
    int64_t room = static_cast<int64_t>(AX_RIFF_MAX_SIZE) - (AX_WAV_FLOAT_HEADER_SIZE - 8) - 1;
    // Rounds down to whole frames: a room of 1003 bytes with 6-byte frames gives 167 * 6 = 1002.
    return frame > 0 ? room / frame * frame : 0;
}

AxWavHeader headerFor(const AxPcmFormat *format)
{
    AxWavHeader header{};
    // Code 33 is a float of 32 bits, so the header gets 32 and the float tag; the integer codes
    // equal their bit counts.
    bool is_float = format->samp_bit == 33;
    header.format.format_tag = is_float ? AX_WAVE_FORMAT_IEEE_FLOAT : AX_WAVE_FORMAT_PCM;
    header.format.num_channel = static_cast<uint16_t>(format->num_channel);
    header.format.samp_rate = static_cast<uint32_t>(format->samp_rate);
    header.format.bits_per_sample = static_cast<uint16_t>(is_float ? 32 : format->samp_bit);
    return header;
}

} // namespace

AxPcmPort *axOpenFilePcmPort(int direction, const char *path, const AxPcmFormat *format, AxPcmDoneFunc done,
                             void *user_data)
{
    if (direction != AX_PCM_OUTPUT) {
        axMessage("file sound device: recording is not possible\n");
        errno = EINVAL;
        return nullptr;
    }
    if (path == nullptr || path[0] == '\0') {
        axMessage("file sound device: no file name given (use file:PATH)\n");
        errno = ENOENT;
        return nullptr;
    }
    auto *file = new FilePort;
    file->header = headerFor(format);
    if (axBeginReplaceFile(&file->file, path, 0666) == 1) file->fp = axReplaceFileStream(&file->file);
    // The first header states the largest size, so that a pipe reads to its end.
    if (file->fp == nullptr ||
        axWriteWavHeaderSized(&file->header, maxDataBytes(file->header), file->fp) == 0) {
        // The error is read before the cleanup and put into errno last, so that the calls between
        // can't change what the caller sees.
        int error = file->file.error != 0 ? file->file.error : EINVAL;
        axMessage("file sound device: can't create \"%s\": %s\n", path, strerror(error));
        axAbandonReplaceFile(&file->file);
        delete file;
        errno = error;
        return nullptr;
    }
    auto *port = new AxPcmPort{
        &file_funcs, direction, *format,   axGetPcmSampleBytes(format->samp_bit) * format->num_channel,
        0,           done,      user_data, file};
    // Started last, because the writer reads kind_data and done from the finished port.
    file->writer = std::thread(writerLoop, port);
    return port;
}
