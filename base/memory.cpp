/*
 * Wraps the C heap and builds cloned strings, joined strings and matrices on it; what these
 * functions return belongs to the caller, who gives it back with axFree or the matching matrix
 * function. Sizes are ints, so longer requests are refused before they reach xaxMalloc. One flag,
 * memory_verbose, decides whether a failed allocation ends the program or comes back as null. The
 * rest works in buffers of the caller: copies and escapes bounded by a size, and strings that keep
 * their length in the first byte and so hold at most 255 bytes.
 */
#include "base/memory.h"

#include <climits>
#include <cstdio>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "base/debug.h"
#include "base/exit.h"
#include "base/kanji/multibyte.h"

namespace {

// Set once at start-up if at all.
int memory_verbose = 1;

// A failed allocation ends the program, which must say why even when the
// error stream slot was never set (axError would print nothing): the text
// goes to the message callback, else the slot, else the process's standard
// error.
void failAllocation(const char *what, long long size)
{
    char text[AX_MESSAGE_BUFFER_SIZE];
    snprintf(text, sizeof text, "Can't %s %lld bytes\n", what, size);
    axFPutMessage(text, axGetStdErr());
    axExit(-1);
}

// A size that does not fit an int is a failure, never a 1-byte block.
void *allocateChecked(int64_t size)
{
    if (size < 0 || size > INT_MAX) {
        if (memory_verbose) failAllocation("malloc", size);
        return nullptr;
    }
    return xaxMalloc(static_cast<int>(size));
}

// Makes two blocks: the row pointers, and one run of rows * columns elements that they point into.
// For 3 rows and 4 columns, row 1 starts at element 4 and row 2 at element 8. Counts below 1
// become 1, so element [0][0] exists in every matrix returned.
template <typename T> T **allocateMatrix(int rows, int columns)
{
    if (rows < 2) rows = 1;
    if (columns < 2) columns = 1;
    // With 8-byte pointers this first request also bounds rows below 2^28, so the 64-bit product
    // for the element block below cannot overflow.
    auto **row_pointers =
        static_cast<T **>(allocateChecked(static_cast<int64_t>(rows) * static_cast<int64_t>(sizeof(T *))));
    if (row_pointers == nullptr) return nullptr;
    auto *block = static_cast<T *>(
        allocateChecked(static_cast<int64_t>(rows) * columns * static_cast<int64_t>(sizeof(T))));
    if (block == nullptr) {
        axFree(row_pointers);
        return nullptr;
    }
    for (int i = 0; i < rows; i++) row_pointers[i] = block + static_cast<int64_t>(i) * columns;
    return row_pointers;
}

template <typename T> void freeMatrix(T **matrix)
{
    // Row 0 is the start of the element block, so matrix[0] must still hold the pointer
    // allocateMatrix put there. It is read before the pointer array itself is released.
    if (matrix == nullptr) return;
    axFree(matrix[0]);
    axFree(matrix);
}

int foldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Compares byte by byte and folds only A to Z. At the first terminator the plain difference is
// returned: "abc" against "ab" gives 99, the code of 'c', and two strings that end together give
// 0. Neither pointer may be null.
int caseCompare(const char *a, const char *b, long limit)
{
    auto *pa = reinterpret_cast<const unsigned char *>(a);
    auto *pb = reinterpret_cast<const unsigned char *>(b);
    for (long i = 0; i < limit; i++) {
        if (pa[i] == '\0' || pb[i] == '\0') return static_cast<int>(pa[i]) - static_cast<int>(pb[i]);
        int diff = foldCase(pa[i]) - foldCase(pb[i]);
        if (diff != 0) return diff;
    }
    return 0;
}

} // namespace

// The flag does more than control printing: when it is 0, a failed allocation returns null to the
// caller instead of going through failAllocation and axExit.
void axSetMemoryVerbose(int flag) { memory_verbose = flag; }
int axGetMemoryVerbose(void) { return memory_verbose; }

void *xaxMalloc(int size)
{
    // A request for 0 or fewer bytes still gets a block of 1 byte, so a null result means failure
    // and not an empty request.
    if (size <= 0) size = 1;
    void *block = malloc(static_cast<size_t>(size));
    if (block == nullptr && memory_verbose) failAllocation("malloc", size);
    return block;
}

void *xaxRealloc(void *block, int size)
{
    // When resizing fails with the verbose flag off, the result is null and the old block is still
    // allocated, so the caller must keep its old pointer until it has checked the result.
    if (block == nullptr) return xaxMalloc(size);
    if (size <= 0) size = 1;
    void *resized = realloc(block, static_cast<size_t>(size));
    if (resized == nullptr && memory_verbose) failAllocation("realloc", size);
    return resized;
}

void axFree(void *block) { free(block); }

void axReleaseFreedMemory(void) { malloc_trim(0); }

char *xaxStrClone(const char *text)
{
    if (text == nullptr) return nullptr;
    size_t length = strlen(text);
    // The terminator needs one more byte, and length + 1 must still fit an int.
    if (length >= INT_MAX) return nullptr;
    auto *copy = static_cast<char *>(xaxMalloc(static_cast<int>(length) + 1));
    if (copy != nullptr) memcpy(copy, text, length + 1);
    return copy;
}

char *xaxCloneString(const char *text) { return xaxStrClone(text); }
char *xaxDuplicateString(const char *text) { return xaxStrClone(text); }

// A null or empty first gives a clone of second, and a null second gives a clone of first; only
// when both are missing is null returned without a failure.
char *xaxStrConcat(const char *first, const char *second)
{
    if (first == nullptr || first[0] == '\0') return xaxStrClone(second);
    if (second == nullptr) return xaxStrClone(first);
    size_t a = strlen(first), b = strlen(second);
    if (a + b >= INT_MAX) return nullptr;
    auto *text = static_cast<char *>(xaxMalloc(static_cast<int>(a + b + 1)));
    if (text == nullptr) return nullptr;
    memcpy(text, first, a);
    // Copying b + 1 bytes brings the terminator of second along.
    memcpy(text + a, second, b + 1);
    return text;
}

double **xaxDMatAlloc(int rows, int columns) { return allocateMatrix<double>(rows, columns); }
void axDMatFree(double **matrix) { freeMatrix(matrix); }
float **xaxFMatAlloc(int rows, int columns) { return allocateMatrix<float>(rows, columns); }
void axFMatFree(float **matrix) { freeMatrix(matrix); }
int32_t **xaxLMatAlloc(int rows, int columns) { return allocateMatrix<int32_t>(rows, columns); }
void axLMatFree(int32_t **matrix) { freeMatrix(matrix); }
int16_t **xaxSMatAlloc(int rows, int columns) { return allocateMatrix<int16_t>(rows, columns); }
void axSMatFree(int16_t **matrix) { freeMatrix(matrix); }
int **xaxIMatAlloc(int rows, int columns) { return allocateMatrix<int>(rows, columns); }
void axIMatFree(int **matrix) { freeMatrix(matrix); }
char **xaxCMatAlloc(int rows, int columns) { return allocateMatrix<char>(rows, columns); }
void axCMatFree(char **matrix) { freeMatrix(matrix); }
unsigned char **xaxUCMatAlloc(int rows, int columns) { return allocateMatrix<unsigned char>(rows, columns); }
void axUCMatFree(unsigned char **matrix) { freeMatrix(matrix); }

char *axStrCopy(char *dst, int size, const char *src)
{
    if (dst == nullptr || size <= 0) return nullptr;
    if (src == nullptr || src[0] == '\0' || size == 1) {
        dst[0] = '\0';
        return dst;
    }
    // strnlen reads no further than the copy needs, so src may lack a terminator within that
    // range. With size 5, "abcdef" becomes "abcd". memmove lets src lie inside dst.
    size_t length = strnlen(src, static_cast<size_t>(size) - 1);
    memmove(dst, src, length);
    dst[length] = '\0';
    return dst;
}

char *axStrCat(char *dst, int size, const char *src)
{
    if (dst == nullptr) return nullptr;
    if (src == nullptr || src[0] == '\0' || size <= 0) return dst;
    size_t used = strnlen(dst, static_cast<size_t>(size));
    // No terminator within size bytes means there is no known end to append to, so dst stays as it
    // is. Otherwise size 8 and "abc" leave room for 4 bytes, and appending "defgh" gives
    // "abcdefg".
    if (used >= static_cast<size_t>(size)) return dst;
    size_t room = static_cast<size_t>(size) - 1 - used;
    size_t length = strnlen(src, room);
    memcpy(dst + used, src, length);
    dst[used + length] = '\0';
    return dst;
}

int axStrCaseCmp(const char *a, const char *b) { return caseCompare(a, b, LONG_MAX); }

// A limit below 1 still compares the first byte.
int axStrNCaseCmp(const char *a, const char *b, int n) { return caseCompare(a, b, n < 1 ? 1 : n); }

int axVSNPrintf(char *buf, int size, const char *format, va_list args)
{
    if (buf == nullptr || size <= 0 || format == nullptr) return -1;
    int length = vsnprintf(buf, static_cast<size_t>(size), format, args);
    if (length < 0) return -1;
    // vsnprintf reports the length it wanted; this returns the length stored. A 15-byte text in a
    // 10-byte buffer gives 9.
    return length < size ? length : size - 1;
}

const char *axSkipBlank(const char *text)
{
    if (text == nullptr) return nullptr;
    while (*text == ' ' || *text == '\t') text++;
    return text;
}

// Null and the empty string are not blank here: at least one space or tab is required, and nothing
// else may follow.
int axIsBlankString(const char *text)
{
    if (text == nullptr || text[0] == '\0') return 0;
    return *axSkipBlank(text) == '\0' ? 1 : 0;
}

int _axIsTrailByteAt(const char *text, int index) { return axIsTrailByteAtMB(text, index); }

// Returns the number of backslashes added, or -1 when there is nothing to work on, in which case
// dst is not written.
int axEscapeString(char *dst, int size, const char *src, const char *chars)
{
    if (dst == nullptr || size <= 0 || src == nullptr || src[0] == '\0' || chars == nullptr ||
        chars[0] == '\0') {
        return -1;
    }
    int out = 0, added = 0;
    for (int i = 0; src[i] != '\0'; i++) {
        // A trail byte of a multibyte character can have the same value as a special character; a
        // backslash in front of it would split the character.
        bool special = strchr(chars, src[i]) != nullptr && !_axIsTrailByteAt(src, i);
        int needed = special ? 2 : 1;
        // The backslash and its character are stored together or not at all. With size 4, "a,b"
        // and the special character ',' give "a\,", and the 'b' no longer fits.
        if (out + needed > size - 1) break;
        if (special) {
            dst[out++] = '\\';
            added++;
        }
        dst[out++] = src[i];
    }
    dst[out] = '\0';
    return added;
}

// Drops backslashes and returns how many. With null or empty chars every escape is undone;
// otherwise a backslash stays unless the next character is in chars.
int axUnescapeString(char *dst, int size, const char *src, const char *chars)
{
    if (dst == nullptr || size <= 0 || src == nullptr || src[0] == '\0') return -1;
    bool any_char = chars == nullptr || chars[0] == '\0';
    int out = 0, dropped = 0;
    for (int i = 0; src[i] != '\0' && out < size - 1; i++) {
        if (src[i] == '\\' && !_axIsTrailByteAt(src, i)) {
            char next = src[i + 1];
            if (next == '\0' && any_char) {
                dropped++;
                break;
            }
            // strchr also finds the terminator of chars, so the end of src must be ruled out
            // first. After i++ the escaped character is copied without being examined, so two
            // backslashes give one.
            if (next != '\0' && (any_char || strchr(chars, next) != nullptr)) {
                dropped++;
                i++;
            }
        }
        dst[out++] = src[i];
    }
    dst[out] = '\0';
    return dropped;
}

void axCToPString(const char *src, unsigned char *pstr)
{
    if (src == nullptr || pstr == nullptr) return;
    // The length must fit one byte, so longer text is cut to 255 bytes; pstr needs up to 256.
    size_t length = strnlen(src, 255);
    pstr[0] = static_cast<unsigned char>(length);
    memcpy(pstr + 1, src, length);
}

void axPToCString(const unsigned char *pstr, char *dst)
{
    if (pstr == nullptr || dst == nullptr) return;
    memcpy(dst, pstr + 1, pstr[0]);
    dst[pstr[0]] = '\0';
}

void axPStrCopy(const unsigned char *src, unsigned char *dst)
{
    if (src == nullptr || dst == nullptr) return;
    memmove(dst, src, static_cast<size_t>(src[0]) + 1);
}

void axPStrCat(unsigned char *dst, const unsigned char *src)
{
    if (src == nullptr || dst == nullptr) return;
    int room = 255 - dst[0];
    // The joined length may not pass 255: with 250 bytes in dst and 10 in src, 5 are appended. The
    // length byte is updated last because the copy position depends on the old one.
    int length = src[0] < room ? src[0] : room;
    memmove(dst + 1 + dst[0], src + 1, static_cast<size_t>(length));
    dst[0] = static_cast<unsigned char>(dst[0] + length);
}
