/*
 * Converts text between encodings with UTF-16 as the middle form: the input is decoded to a new
 * UTF-16 text, which is then encoded for the output. UTF-8 goes through the library's own routines
 * and the other 8-bit code sets through iconv. Encoding names are first mapped to four constant
 * strings, and from then on they are compared by address, not by content. Each result is a new
 * zero-terminated allocation that the caller frees.
 */
#include "base/kanji/converter.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iconv.h>
#include <string>

#include "base/debug.h"
#include "base/kanji/multibyte.h"
#include "base/kanji/utf.h"
#include "base/memory.h"

namespace {

// The address of each constant is its identity. An AxConverter must hold these pointers, as
// axOpenConverter arranges; an equal text at another address would match none of the tests and be
// treated as UTF-8.
const char kACP[] = "ACP";
const char kSJIS[] = "SJIS";
const char kUTF8[] = "UTF-8";
const char kUTF16[] = "UTF-16";

const char *const kSJISNames[] = {"mscode", "SJIS", "SHIFT-JIS", "CP932"};

// The byte order is named because plain "UTF-16" lets iconv add a byte order mark, which would end
// up in the text.
const char *utf16IconvName() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

// The iconv name behind an 8-bit encoding name, NULL when it is UTF-8.
const char *byteCodeSet(const char *encoding)
{
    if (encoding == kSJIS) return "CP932";
    if (encoding == kACP && !axIsUTF8CodeSet()) return axGetCodeSet();
    return nullptr;
}

// Owns the descriptor and closes it on every return path. Pass it by reference, since a copy would
// close the same descriptor twice.
struct IconvHandle {
    iconv_t cd;
    IconvHandle(const char *to, const char *from) : cd(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (ok()) iconv_close(cd);
    }
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Runs iconv over the whole input. An input sequence it cannot convert is
// skipped (by skip(in, left) bytes) and replaced by the substitute bytes.
template <typename Skip>
bool runIconv(IconvHandle &handle, const char *in, size_t in_left, const std::string &substitute, Skip skip,
              std::string *out)
{
    char chunk[1024];
    char *inp = const_cast<char *>(in);
    while (in_left > 0) {
        char *outp = chunk;
        size_t out_left = sizeof(chunk);
        size_t result = iconv(handle.cd, &inp, &in_left, &outp, &out_left);
        out->append(chunk, sizeof(chunk) - out_left);
        if (result != static_cast<size_t>(-1)) continue;
        // The chunk was full. Its bytes are already in out, so the loop goes on with an empty
        // chunk from where iconv stopped.
        if (errno == E2BIG) continue;
        // EILSEQ is a sequence that is invalid or has no counterpart, EINVAL one cut off at the
        // end of the input. Both are replaced; other errors end the conversion.
        if (errno != EILSEQ && errno != EINVAL) return false;
        // The skip must be at least 1 and at most in_left, or the loop would not end or in_left
        // would wrap around.
        size_t skipped = skip(inp, in_left);
        inp += skipped;
        in_left -= skipped;
        out->append(substitute);
    }
    char *outp = chunk;
    size_t out_left = sizeof(chunk);
    // A call without input writes the sequence that returns a stateful code set to its initial
    // state.
    iconv(handle.cd, nullptr, nullptr, &outp, &out_left);
    out->append(chunk, sizeof(chunk) - out_left);
    return true;
}

template <typename T> T *cloneBytes(const std::string &bytes)
{
    // xaxMalloc takes an int, so the size with its terminator must fit one. The terminator is one
    // zero T, two bytes for char16_t.
    if (bytes.size() > static_cast<size_t>(INT_MAX) - sizeof(T)) return nullptr;
    auto *copy = static_cast<T *>(xaxMalloc(static_cast<int>(bytes.size() + sizeof(T))));
    if (copy == nullptr) return nullptr;
    memcpy(copy, bytes.data(), bytes.size());
    memset(reinterpret_cast<char *>(copy) + bytes.size(), 0, sizeof(T));
    return copy;
}

char16_t *bytesToUTF16(const char *code_set, const char *text)
{
    IconvHandle handle(utf16IconvName(), code_set);
    if (!handle.ok()) return nullptr;
    char16_t replacement = 0xFFFD;
    std::string substitute(reinterpret_cast<const char *>(&replacement), sizeof(replacement));
    std::string out;
    auto skipByte = [](const char *, size_t) { return static_cast<size_t>(1); };
    if (!runIconv(handle, text, strlen(text), substitute, skipByte, &out)) return nullptr;
    return cloneBytes<char16_t>(out);
}

char *utf16ToBytes(const char *code_set, const char16_t *text)
{
    IconvHandle handle(code_set, utf16IconvName());
    if (!handle.ok()) return nullptr;
    std::string out;
    auto skipCharacter = [](const char *in, size_t left) {
        char16_t unit;
        memcpy(&unit, in, sizeof(unit));
        // A surrogate pair is skipped whole, so U+1F600 (D83D DE00) becomes one '?' and not two. A
        // high surrogate at the very end has only 2 bytes left to skip.
        return unit >= 0xD800 && unit <= 0xDBFF && left >= 4 ? static_cast<size_t>(4)
                                                             : static_cast<size_t>(2);
    };
    size_t bytes = static_cast<size_t>(axWStrLen(text)) * sizeof(char16_t);
    if (!runIconv(handle, reinterpret_cast<const char *>(text), bytes, "?", skipCharacter, &out)) {
        return nullptr;
    }
    return cloneBytes<char>(out);
}

char16_t *utf8ToUTF16(const char *text)
{
    // The first call only measures; its result is the allocation size in bytes, which the second
    // call fills.
    int bytes = axUTF8ToUnicode16(text, nullptr, 0);
    auto *wide = static_cast<char16_t *>(xaxMalloc(bytes));
    if (wide == nullptr) return nullptr;
    axUTF8ToUnicode16(text, wide, bytes);
    return wide;
}

char *utf16ToUTF8(const char16_t *text)
{
    int bytes = axUnicode16ToUTF8(text, nullptr, 0);
    auto *narrow = static_cast<char *>(xaxMalloc(bytes));
    if (narrow == nullptr) return nullptr;
    axUnicode16ToUTF8(text, narrow, bytes);
    return narrow;
}

// A new UTF-16 text from the input, or NULL.
char16_t *decodeInput(const char *encoding, const void *text)
{
    if (encoding == kUTF16) return xaxWStrClone(static_cast<const char16_t *>(text));
    const char *code_set = byteCodeSet(encoding);
    if (code_set == nullptr) return utf8ToUTF16(static_cast<const char *>(text));
    return bytesToUTF16(code_set, static_cast<const char *>(text));
}

// Takes ownership of wide: it is either returned as the result or freed, also when the encoding
// fails.
void *encodeOutput(const char *encoding, char16_t *wide)
{
    if (encoding == kUTF16) return wide;
    const char *code_set = byteCodeSet(encoding);
    char *narrow = code_set == nullptr ? utf16ToUTF8(wide) : utf16ToBytes(code_set, wide);
    axFree(wide);
    return narrow;
}

bool isEmpty(const char *name) { return name == nullptr || name[0] == '\0'; }

} // namespace

const char *axGetSupportedEncoding(const char *name)
{
    if (isEmpty(name)) return kACP;
    for (const char *sjis : kSJISNames) {
        if (axStrCaseCmp(name, sjis) == 0) return kSJIS;
    }
    if (axStrCaseCmp(name, "UTF-8") == 0 || axStrCaseCmp(name, "UTF8") == 0) return kUTF8;
    if (axStrCaseCmp(name, "UTF-16") == 0 || axStrCaseCmp(name, "UTF16") == 0) return kUTF16;
    return nullptr;
}

AxConverter *axOpenConverter(const char *icode, const char *ocode)
{
    // With one name empty, that side becomes "ACP"; with both empty there is nothing to convert
    // between.
    if (isEmpty(icode) && isEmpty(ocode)) return nullptr;
    const char *input = axGetSupportedEncoding(icode);
    if (input == nullptr) {
        axDebug(10, "axOpenConverter", "axGetSupportedEncoding(icode) failed\n");
        return nullptr;
    }
    const char *output = axGetSupportedEncoding(ocode);
    if (output == nullptr) {
        axDebug(10, "axOpenConverter", "axGetSupportedEncoding(ocode) failed\n");
        return nullptr;
    }
    auto *converter = static_cast<AxConverter *>(xaxMalloc(sizeof(AxConverter)));
    if (converter == nullptr) return nullptr;
    converter->icode = input;
    converter->ocode = output;
    return converter;
}

void axCloseConverter(AxConverter *converter) { axFree(converter); }

void *xaxConvert(AxConverter *converter, const void *text)
{
    if (converter == nullptr || text == nullptr) return nullptr;
    // Equal encodings give a plain copy, so malformed input passes unchanged. UTF-16 needs its own
    // clone because its ASCII characters contain zero bytes.
    if (converter->icode == converter->ocode) {
        if (converter->icode == kUTF16) return xaxWStrClone(static_cast<const char16_t *>(text));
        return xaxStrClone(static_cast<const char *>(text));
    }
    char16_t *wide = decodeInput(converter->icode, text);
    if (wide == nullptr) return nullptr;
    return encodeOutput(converter->ocode, wide);
}
