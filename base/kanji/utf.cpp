/*
 * Converts between UTF-8 and UTF-16 one character at a time and provides length, copy and clone
 * for NUL-terminated UTF-16 text. Both directions pass through a char32_t code, and ill-formed
 * input becomes U+FFFD instead of stopping the conversion. A null buffer or a size of 0 or less
 * only counts, so a caller can ask for the size first and convert afterwards.
 */
#include "base/kanji/utf.h"

#include <climits>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"

namespace {

const char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one character at p into code, returning the bytes used. An
// ill-formed sequence uses its longest valid prefix (at least one byte) and
// gives U+FFFD. Never reads past the terminator.
int decodeOne(const unsigned char *p, char32_t *code)
{
    unsigned char b = p[0];
    *code = kReplacement;
    if (b < 0x80) {
        *code = b;
        return 1;
    }
    int length;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        value = b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F; // UTF-16 surrogates are not characters
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        value = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        if (isContinuation(b)) axDebug(80, "axUTF8ToUnicode16", "!!!!!! c = %x\n", b);
        return 1;
    }
    for (int i = 1; i < length; i++) {
        unsigned char next = p[i];
        // Only the second byte has the narrowed range, which shuts out overlong forms, surrogates
        // and codes above U+10FFFF. Returning i leaves the offending byte for the next call: E3 81
        // 41 gives U+FFFD for two bytes, then A.
        if (i == 1 ? (next < low || next > high) : !isContinuation(next)) return i;
        value = (value << 6) | (next & 0x3F);
    }
    *code = value;
    return length;
}

int unitsOf(char32_t code) { return code > 0xFFFF ? 2 : 1; }

void storeUnits(char32_t code, char16_t *out)
{
    if (code > 0xFFFF) {
        // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
        code -= 0x10000;
        out[0] = static_cast<char16_t>(0xD800 + (code >> 10));
        out[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out[0] = static_cast<char16_t>(code);
    }
}

int encodeLength(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

void encodeOne(char32_t code, char *out)
{
    int length = encodeLength(code);
    static const unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte, six bits at a time. U+3042 stores 82, then 81, and the remaining 3
    // joins 0xE0 as E3.
    for (int i = length - 1; i > 0; i--) {
        out[i] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
    }
    out[0] = static_cast<char>(kLeadMarks[length] | code);
}

// The character at text[i], pairing surrogates; sets *used to its units.
char32_t nextCharacter(const char16_t *text, int i, int *used)
{
    char16_t unit = text[i];
    *used = 1;
    // text[i + 1] is at worst the terminator, which fails the range test and leaves a lone
    // surrogate to become U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        *used = 2;
        return 0x10000 + (static_cast<char32_t>(unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) return kReplacement;
    return unit;
}

} // namespace

// size and the result are in bytes, terminator included: one BMP character gives 4. A cut
// conversion returns what was stored, not what was needed.
int axUTF8ToUnicode16(const char *text, char16_t *buffer, int size)
{
    if (text == nullptr) return -1;
    bool counting = buffer == nullptr || size <= 0;
    if (!counting && size < 2) return 0;
    int capacity = counting ? 0 : size / 2 - 1;
    auto *p = reinterpret_cast<const unsigned char *>(text);
    int units = 0;
    while (*p != '\0') {
        char32_t code;
        int used = decodeOne(p, &code);
        if (!counting) {
            // Stops before a surrogate pair that would fit only by half.
            if (units + unitsOf(code) > capacity) break;
            storeUnits(code, buffer + units);
        }
        units += unitsOf(code);
        p += used;
    }
    if (!counting) buffer[units] = 0;
    return (units + 1) * 2;
}

int axConvertUTF8ToUnicode16(const char *text, char16_t *buffer, int size)
{
    return axUTF8ToUnicode16(text, buffer, size);
}

int axUnicode16ToUTF8(const char16_t *text, char *buffer, int size)
{
    if (text == nullptr) return -1;
    bool counting = buffer == nullptr || size <= 0;
    int stored = 0;
    for (int i = 0; text[i] != 0;) {
        int used;
        char32_t code = nextCharacter(text, i, &used);
        int length = encodeLength(code);
        if (!counting) {
            // Keeps one byte for the terminator and never stores part of a character.
            if (stored + length > size - 1) break;
            encodeOne(code, buffer + stored);
        }
        stored += length;
        i += used;
    }
    if (!counting) buffer[stored] = '\0';
    return stored + 1;
}

int axWStrLen(const char16_t *text)
{
    if (text == nullptr) return 0;
    int length = 0;
    while (text[length] != 0) length++;
    return length;
}

// Here size counts char16_t units, not bytes as in the conversions above. A null src gives an
// empty text.
char16_t *axWStrCopy(char16_t *dst, int size, const char16_t *src)
{
    if (dst == nullptr || size < 1) return nullptr;
    int length = 0;
    if (src != nullptr) {
        while (length < size - 1 && src[length] != 0) {
            dst[length] = src[length];
            length++;
        }
    }
    dst[length] = 0;
    return dst;
}

char16_t *xaxWStrClone(const char16_t *text)
{
    int length = axWStrLen(text);
    // Keeps the byte count, (length + 1) * 2, within int.
    if (length > INT_MAX / static_cast<int>(sizeof(char16_t)) - 1) return nullptr;
    auto *copy = static_cast<char16_t *>(xaxMalloc((length + 1) * static_cast<int>(sizeof(char16_t))));
    if (copy == nullptr) return nullptr;
    // A null text has length 0 and yields an allocated empty copy, which the caller owns.
    return axWStrCopy(copy, length + 1, text);
}
