/*
 * Reads, writes and steps over the pieces of RIFF chunks on a stdio stream. Numbers are put
 * together byte by byte, so the result does not depend on the machine's byte order. A reader takes
 * a chunk header first, then uses the size found there to skip the contents; a failed call may
 * already have consumed some bytes.
 */
#include "audio/riff.h"

#include <cstring>
#include <sys/stat.h>

int axReadRiffFourCC(char id[4], uint32_t *size, FILE *fp)
{
    if (id == nullptr || size == nullptr || fp == nullptr) return 0;
    if (fread(id, 1, 4, fp) != 4) return 0;
    return axReadRiffDWord(size, fp) ? 8 : 0;
}

int axEqRiffFourCC(const char id[4], const char *name)
{
    // Exactly four bytes are compared, so name needs at least four and padding spaces count, as in
    // "fmt ".
    return id != nullptr && name != nullptr && memcmp(id, name, 4) == 0;
}

int axReadRiffWord(uint16_t *value, FILE *fp)
{
    unsigned char b[2];
    // On a short read *value stays untouched. Bytes 0x44 0xAC give 0xAC44, which is 44100.
    if (fp == nullptr || fread(b, 1, 2, fp) != 2) return 0;
    *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return 1;
}

int axReadRiffDWord(uint32_t *value, FILE *fp)
{
    unsigned char b[4];
    if (fp == nullptr || fread(b, 1, 4, fp) != 4) return 0;
    *value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
             (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return 1;
}

int axWriteRiffFourCC(const char *name, FILE *fp)
{
    return fp != nullptr && name != nullptr && fwrite(name, 1, 4, fp) == 4;
}

int axWriteRiffWord(uint16_t value, FILE *fp)
{
    unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8)};
    return fp != nullptr && fwrite(b, 1, 2, fp) == 2;
}

int axWriteRiffDWord(uint32_t value, FILE *fp)
{
    unsigned char b[4] = {
        static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
        static_cast<unsigned char>((value >> 16) & 0xFF), static_cast<unsigned char>(value >> 24)};
    return fp != nullptr && fwrite(b, 1, 4, fp) == 4;
}

int64_t axGetRiffFileSize(FILE *fp)
{
    struct stat st;
    if (fp == nullptr || fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

int axSkipRiffBytes(int64_t count, FILE *fp)
{
    if (fp == nullptr || count < 0) return 0;
    // A regular file seeks over bytes that it holds; past its end, and on
    // streams, the bytes are read to find out how many were there.
    int64_t size = axGetRiffFileSize(fp);
    int64_t at = size >= 0 ? ftello(fp) : -1;
    // Seeking past the end would succeed, hence the check: at 90 of 100 bytes, a count of 10
    // seeks, while 11 goes to the read loop and fails there.
    if (at >= 0 && count <= size - at) return fseeko(fp, count, SEEK_CUR) == 0;
    char scratch[4096];
    while (count > 0) {
        size_t n =
            count < static_cast<int64_t>(sizeof(scratch)) ? static_cast<size_t>(count) : sizeof(scratch);
        if (fread(scratch, 1, n, fp) != n) return 0;
        count -= static_cast<int64_t>(n);
    }
    return 1;
}

int axSkipRiffChunk(uint32_t size, FILE *fp)
{
    if (!axSkipRiffBytes(size, fp)) return 0;
    if (size % 2 == 1) {
        int pad = fgetc(fp);
        // A non-zero byte already belongs to the next chunk's id and is put back; a missing pad at
        // the end of the file is accepted.
        if (pad != 0 && pad != EOF) ungetc(pad, fp);
    }
    return 1;
}
