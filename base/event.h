#pragma once
// Events with manual or automatic reset. A handle is an opaque pointer; NULL
// is accepted everywhere and fails.

void *axCreateEvent(int manual_reset, int initial_state);
int axDestroyEvent(void *event);
int axSetEvent(void *event);
int axResetEvent(void *event);
// Releases the threads waiting now (one for an automatic-reset event) and
// leaves the event unsignalled.
int axPulseEvent(void *event);
// 1 when signalled, 0 for NULL.
int axWaitEvent(void *event);
// milliseconds: -1 waits without limit, 0 or less polls. Returns 0 when
// signalled, 1 when the time ran out, -1 for NULL.
int axWaitEventTimeout(void *event, int milliseconds);
