#pragma once
// The virtual-clock device "virtual": a PCM port for tests that takes any
// format, keeps every byte submitted for output, plays or records only when
// the test advances its clock, delivers a known ramp when recording and
// fails on demand. There is one virtual device per direction in the
// process; what it recorded stays readable after close, until the next open
// or axClearVirtualPcm.
//
// The recorded ramp: the k-th sample since the input was started
// (counting every channel) has the value k modulo 2^16 as a signed 16-bit
// integer (8-bit samples: the high byte plus 128; 24 and 32 bits: that
// value shifted to the top of the sample; float: that value / 32768).

#include <cstdint>

#include "audio/pcm/pcm_port.h"

// Failures on demand (bits for axSetVirtualPcmFailures); each bit stays set
// until cleared.
#define AX_VIRTUAL_FAIL_OPEN 1     // opening fails
#define AX_VIRTUAL_FAIL_SUBMIT 2   // submitting a buffer is refused
#define AX_VIRTUAL_FAIL_PLAY 4     // buffers the clock reaches come back failed
#define AX_VIRTUAL_FAIL_POSITION 8 // the position cannot be had

// Forgets the recordings and counters of both directions and clears the
// failures.
void axClearVirtualPcm(void);
void axSetVirtualPcmFailures(uint32_t mask);

// 1 while the direction is open; its format through *format when not NULL.
int axIsVirtualPcmOpen(int direction, AxPcmFormat *format);

// Moves the direction's clock on by up to that many frames: output plays
// from the queued buffers, input fills them (after start). Returns the
// frames played or recorded, after the done call-backs of the buffers that
// finished have run on the port's thread. Stops early when nothing is
// queued.
int64_t axAdvanceVirtualPcm(int direction, int64_t frames);

// Waits up to timeout_ms until at least that many buffers are queued in the
// direction (not yet done). 1 when they are, 0 on time-out.
int axWaitVirtualPcmQueued(int direction, int32_t buffers, int timeout_ms);
int32_t axGetVirtualPcmQueued(int direction);
// Waits up to timeout_ms until the input has been started. 1 when it has.
int axWaitVirtualPcmStarted(int timeout_ms);
// Waits up to timeout_ms until the direction's position has been asked for
// that many times since the open. 1 when it has.
int axWaitVirtualPcmPositionAsked(int direction, int64_t times, int timeout_ms);

// Every byte ever submitted for output since the open (silence included),
// whether played or not.
int64_t axGetVirtualPcmSubmittedSize(void);
// Copies up to size bytes from offset; returns the bytes copied.
int64_t axReadVirtualPcmSubmitted(void *buffer, int64_t offset, int64_t size);
// Frames played (output) since the open.
int64_t axGetVirtualPcmPlayedFrames(void);
