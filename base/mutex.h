#pragma once
// Re-entrant mutexes: the owning thread may lock again and unlocks as often.
// A name gives every caller in the process the same mutex.

void *axCreateMutex(const char *name);
void axDestroyMutex(void *mutex);
// 1 when locked, 0 for NULL.
int axLockMutex(void *mutex);
// 1 when released, 0 for NULL or when the caller does not own it.
int axUnlockMutex(void *mutex);
// Blocks until the mutex is free (or owned by the caller), then leaves it
// as it was; 1, or 0 for NULL. It is a wait, not a non-blocking attempt.
int axTryLockMutex(void *mutex);
