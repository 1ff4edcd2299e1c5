#pragma once
// Re-entrant mutexes: the owning thread may lock again and unlocks as often.
// A name gives every caller in the process the same mutex.
//
// One rule for locks in our own code: a lock that crosses an interface (a
// handle kept in a record that callers or plug-ins see, or one shared by
// name) is one of these handles. A lock that lives in one .cpp file is a
// std::mutex (std::recursive_mutex where its owner must lock again), even
// when that file locks it on a caller's behalf; it is taken through
// std::lock_guard or std::unique_lock, and at file scope it is constinit, so
// it works before static constructors and after static destructors.
// No pthread_mutex_t.

void *axCreateMutex(const char *name);
void axDestroyMutex(void *mutex);
// 1 when locked, 0 for NULL.
int axLockMutex(void *mutex);
// 1 when released, 0 for NULL or when the caller does not own it.
int axUnlockMutex(void *mutex);
// Blocks until the mutex is free (or owned by the caller), then leaves it
// as it was; 1, or 0 for NULL. It is a wait, not a non-blocking attempt.
int axTryLockMutex(void *mutex);
