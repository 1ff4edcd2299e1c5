#pragma once
// PCM ports: the small device interface under the built-in audio driver.
// A port plays or records one stream of interleaved PCM frames through
// buffers that the caller owns and submits one after another. The port
// hands every submitted buffer back exactly once through the done call-back,
// from a thread of its own (or, while the caller waits in reset or close,
// from the calling thread).
//
// Device names: "" or NULL and "default" name the system's default device;
// "virtual" the virtual-clock port (audio/pcm/virtual_port.h); "file:PATH"
// the file port (playback into a WAV file); anything else an ALSA PCM name.

#include <cstdint>

#define AX_PCM_OUTPUT 0
#define AX_PCM_INPUT 1

// How a buffer came back (AxPcmBuffer::status).
#define AX_PCM_DONE 1      // played, or filled with recorded frames
#define AX_PCM_DROPPED 0   // returned by reset or close without being used
#define AX_PCM_FAILED (-1) // the device failed on it; its data did not play

// Sample codes as the audio driver uses them: 8 (unsigned), 16, 24 (packed
// three bytes), 32 (signed integers) and 33 (32-bit float), little-endian.
typedef struct AxPcmFormat {
    int32_t samp_bit;
    int32_t num_channel;
    int32_t samp_rate; // Hz
} AxPcmFormat;

// A buffer of whole frames. The caller fills data and length (output) or
// size (input) before submitting; the port sets length (input: bytes
// recorded) and status before the done call-back.
typedef struct AxPcmBuffer {
    void *data;
    int32_t size;   // capacity in bytes
    int32_t length; // bytes to play, or bytes recorded
    int32_t status; // AX_PCM_DONE, AX_PCM_DROPPED or AX_PCM_FAILED
    int32_t index;  // the caller's own tag; the port leaves it alone
} AxPcmBuffer;

typedef struct AxPcmPort AxPcmPort;

typedef void (*AxPcmDoneFunc)(AxPcmPort *port, AxPcmBuffer *buffer, void *user_data);

// The operations every kind of port fills in.
typedef struct AxPcmPortFuncs {
    int (*submit)(AxPcmPort *port, AxPcmBuffer *buffer);
    int (*start)(AxPcmPort *port);
    int (*reset)(AxPcmPort *port);
    int (*get_position)(AxPcmPort *port, int64_t *frames);
    void (*close)(AxPcmPort *port);
} AxPcmPortFuncs;

// One open direction of a device. Filled by the port kind's open function;
// the caller treats it as opaque.
struct AxPcmPort {
    const AxPcmPortFuncs *funcs;
    int32_t direction; // AX_PCM_OUTPUT or AX_PCM_INPUT
    AxPcmFormat format;
    int32_t frame_bytes;
    // 1 when output should start with silence queued ahead (a real clock
    // that must not run dry); a file never runs dry.
    int32_t wants_priming;
    AxPcmDoneFunc done;
    void *user_data;
    void *kind_data; // the port kind's own state
};

// Bytes per sample of a sample code; 0 for codes a port does not take.
int axGetPcmSampleBytes(int samp_bit);

// Opens a direction of a device with a format; NULL on failure, after a
// clear message through the message printer, with errno set to the cause.
// done must not be NULL.
AxPcmPort *axOpenPcmPort(int direction, const char *device_name, const AxPcmFormat *format,
                         AxPcmDoneFunc done, void *user_data);

// Queues a buffer of whole frames: 1 when accepted (its done call-back will
// come), 0 when refused (no call-back comes).
int axSubmitPcmBuffer(AxPcmPort *port, AxPcmBuffer *buffer);

// Input starts recording into the submitted buffers at start; output plays
// as buffers arrive and start does nothing. 1 on success.
int axStartPcmPort(AxPcmPort *port);

// Drops what is queued: when reset returns, every pending buffer has come
// back through the done call-back and the port is ready for new buffers.
// Input stops recording until the next start. 1 on success.
int axResetPcmPort(AxPcmPort *port);

// Frames played (output) or recorded (input) since the open or the last
// reset. 1 on success.
int axGetPcmPosition(AxPcmPort *port, int64_t *frames);

// Resets (pending buffers come back as dropped; a caller that wants them
// heard waits for them first), closes the device and frees the port. NULL
// is allowed.
void axClosePcmPort(AxPcmPort *port);

// Devices for the driver's device list: "default" first, then the system's
// PCM devices, then "virtual". Built at the first call and kept.
int axGetNumPcmDevice(void);
// The index-th name (not a copy), or NULL past the end.
const char *axGetPcmDeviceName(int index);

// The port kinds, for axOpenPcmPort.
AxPcmPort *axOpenAlsaPcmPort(int direction, const char *device_name, const AxPcmFormat *format,
                             AxPcmDoneFunc done, void *user_data);
AxPcmPort *axOpenVirtualPcmPort(int direction, const AxPcmFormat *format, AxPcmDoneFunc done,
                                void *user_data);
AxPcmPort *axOpenFilePcmPort(int direction, const char *path, const AxPcmFormat *format, AxPcmDoneFunc done,
                             void *user_data);
// ALSA's device hints (without "default"); newly allocated names, count in
// *count; NULL when there are none.
char **xaxGetAlsaPcmDeviceNames(int *count);
