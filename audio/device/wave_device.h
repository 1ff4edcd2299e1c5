#pragma once
// The built-in device driver's buffer ring: one state per open direction.
// The application's thread copies sound into or out of a ring of fixed
// buffers; the PCM port plays or fills them and hands each back on its own
// thread. Output is primed with silent buffers, and the reported position
// takes that silence away again.

#include <cstdint>

#include "audio/driver.h"
#include "audio/pcm/pcm_port.h"

#define AX_WAVE_DEVICE_MAX_BUFFER 256
#define AX_WAVE_DEVICE_MAX_PRIME 8
// How often a write or a sync that waits for the device asks the position
// callback whether to go on, when no buffer comes back meanwhile.
#define AX_WAVE_DEVICE_WAIT_REPORT_MS 20

typedef struct AxWaveDeviceState {
    int32_t num_channel;
    int32_t samp_byte;
    int32_t buffer_size; // bytes, whole frames once opened
    int32_t prime_count;
    int32_t headers_ready;
    int32_t start_flag; // 1 while running; 0 asks the writer to stop
    int32_t wait_flag;  // 1 while waitFinish waits
    int32_t block_flag;
    int32_t buffer_index;   // output: next to fill; input: last handed back
    int32_t mark;           // last queued (output) or being read (input); -1 none
    int32_t partial_offset; // bytes of the mark buffer already read
    int64_t consumed;       // samples handed to the reader (block flag 1)
    int32_t count;          // buffers in the ring
    uint8_t *buffers[AX_WAVE_DEVICE_MAX_BUFFER];
    AxPcmBuffer headers[AX_WAVE_DEVICE_MAX_BUFFER];
    // Guards process_buffer_index, num_process_buffer, buffer_index,
    // failed and the event; reset and waitFinish also change start_flag and
    // wait_flag under it. Recursive.
    void *lock;
    void *event;                  // manual reset: a buffer came back
    int32_t process_buffer_index; // the buffer the port hands back next
    int32_t num_process_buffer;   // queued at the port, never below 0
    int32_t failed;               // a buffer came back failed since the last reset
    AxPcmPort *port;
    int32_t output;
    // Copied from the driver object at the open and when its callback is
    // set again; under the lock, as the port's thread reads them.
    uint32_t call_type;
    AxAudioCallbackFunc callback;
    void *user_data;
    AxAudioDriver *driver;
} AxWaveDeviceState;

AxWaveDeviceState *axInitAudio_Win(int num_buffer, int buffer_size);
void axFreeAudio_Win(AxWaveDeviceState *state);
int axOpenAudioDevice_Win(AxWaveDeviceState *state, const char *device_name, int samp_bit, int num_channel,
                          int block_flag, int output_flag, double samp_rate);
int32_t axWriteWave_Win(AxWaveDeviceState *state, const void *data, int32_t count);
int32_t axReadWave_Win(AxWaveDeviceState *state, void *buffer, int32_t count);
int axResetDevice_Win(AxWaveDeviceState *state);
// stop_flag 1: the stop form, 0: the sync form.
int syncOrStopDevice(AxWaveDeviceState *state, int stop_flag);
void waitBuffer(AxWaveDeviceState *state, int index);
void waitFinish(AxWaveDeviceState *state);
int axGetAudioOutputPosition_Win(AxWaveDeviceState *state, int64_t *position);
int emitOutputPositionCallback(AxWaveDeviceState *state);
int writeWaveFrame(AxWaveDeviceState *state);
int readWaveFrame(AxWaveDeviceState *state);
void waveProcMain(AxWaveDeviceState *state, AxPcmBuffer *buffer);
// Takes the driver object's callback, call types and user data.
void axSetAudioCallback_Win(AxWaveDeviceState *state, AxAudioDriver *driver);
// Waits, closes the port and frees the state.
void axCloseAudio_Win(AxWaveDeviceState *state);
