#pragma once
// RIFF chunk primitives: four-character ids, little-endian numbers and the
// stepping over chunks, with their pad byte, that the WAV and AVI readers
// and writers share.

#include <cstdint>
#include <cstdio>

// The largest size a RIFF chunk can state: sizes are 32-bit counts.
#define AX_RIFF_MAX_SIZE 0xFFFFFFFFu

// Reads an id and its size; 8 when both were read, else 0.
int axReadRiffFourCC(char id[4], uint32_t *size, FILE *fp);

// 1 when the id read equals the four characters of name.
int axEqRiffFourCC(const char id[4], const char *name);

// Reads one little-endian number; 1 when it was read whole.
int axReadRiffWord(uint16_t *value, FILE *fp);
int axReadRiffDWord(uint32_t *value, FILE *fp);

// Writes an id, or one little-endian number; 1 when written whole.
int axWriteRiffFourCC(const char *name, FILE *fp);
int axWriteRiffWord(uint16_t value, FILE *fp);
int axWriteRiffDWord(uint32_t value, FILE *fp);

// The size of a regular file, -1 for anything else (a pipe, a device):
// what sizes read from the file are checked against.
int64_t axGetRiffFileSize(FILE *fp);

// Steps over bytes (seeking in a regular file, reading a stream that
// cannot seek); 1 when all were there.
int axSkipRiffBytes(int64_t count, FILE *fp);

// Steps over a chunk's contents of this size and its pad byte: an
// odd-sized chunk is followed by one pad byte, which is taken only when it
// is a zero byte (older writers left it out). 1 on success.
int axSkipRiffChunk(uint32_t size, FILE *fp);
