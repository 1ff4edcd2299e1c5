#pragma once
// File and folder tests and changes, buffered streams with "-", "stdin"
// and "stdout" mapped to the library's standard streams, 64-bit seeks and
// 64-bit values kept in a file's byte order. A NULL or empty path gives 0.

#include <cstdint>
#include <cstdio>

int axExist(const char *path);
int axFileExists(const char *path);
int axIsFile(const char *path);
int axIsDir(const char *path);
int axGetFileInfo(const char *path, int *is_dir, int64_t *size);
int axCreateDir(const char *path, int mode);
int axCreateDirRecursive(const char *path, int mode);
int axRemoveFile(const char *path);
int axRemoveDir(const char *path);
// Never replaces an existing target: fails instead.
int axRenameFile(const char *from, const char *to);

FILE *axOpenFile(const char *path, const char *mode);
// A regular file opened to read, or NULL for anything else: it is opened
// without waiting, so that a named pipe is refused at once instead of
// waiting for a writer.
FILE *axOpenRegularFileToRead(const char *path);
// Sound data move in blocks of this size: a stream given a buffer as large
// reads and writes them whole (one system call each), not as a small
// buffer's worth and the rest.
#define AX_FILE_BLOCK_BYTES (256 * 1024)
// Gives a stream just opened the buffer block of AX_FILE_BLOCK_BYTES, which
// must outlive the stream (the C library would take the size only with a
// buffer of the caller's); 1 on success.
int axSetFileBlockBuffer(FILE *stream, char *block);
// Moves a stream being read to offset from the start with nothing read
// ahead, so that reads of a whole block or more from there go straight
// into the caller's memory instead of through the stream's buffer (which a
// plain seek fills from the block boundary before offset); 1 on success.
int axSeekFileForBlocks(FILE *stream, int64_t offset);
int axCloseFile(FILE *stream);
int axSeekFile(FILE *stream, int64_t offset, int origin);
int axSeekFile64(FILE *stream, int64_t offset, int origin);
int64_t axTellFile(FILE *stream);
int axSeekFile64Swapped(FILE *stream, const int64_t *offset, int swap, int origin);

int64_t axGetInt64Swapped(const int64_t *stored, int swap);
intptr_t axGetPointerSwapped(const intptr_t *stored, int swap);
void axSetInt64Swapped(int64_t value, int64_t *stored, int swap);
void axSetInt64Swapped2(int64_t value, int64_t *stored, int swap);
void axAddInt64Swapped(int64_t *stored, int add, int swap);
