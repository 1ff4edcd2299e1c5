/*
 * Holds the process-wide multibyte code set and walks text by whole characters under its rules.
 * The set is one pointer to a constant record, chosen from the environment on first use or stored
 * by axSetCodeSet, and the searches and tests load it through codeSet. characterLength then gives
 * the step from one character boundary to the next. Searches load the pointer once per call, so a
 * change made meanwhile does not mix two sets in one scan.
 */
#include "base/kanji/multibyte.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/kanji/locale.h"
#include "base/memory.h"

namespace {

enum class Shape { SingleByte, UTF8, DoubleByte, EUCJP };

struct ByteRange {
    unsigned char low, high;
};

// Unused range slots hold kNone, so inRanges can test three without a count. The ranges of kUTF8
// serve only axIsMBCharPair; utf8Length has stricter checks of its own.
struct CodeSet {
    const char *iconv_name;
    Shape shape;
    ByteRange lead[3];
    ByteRange trail[3];
};

// With low above high no byte can satisfy both bounds, so this range never matches.
constexpr ByteRange kNone = {1, 0};

constexpr CodeSet kUTF8 = {"UTF-8", Shape::UTF8, {{0xC2, 0xF4}, kNone, kNone}, {{0x80, 0xBF}, kNone, kNone}};
// Bytes 0xA0 to 0xDF are no lead bytes and count as single characters. Trail bytes start at 0x40
// and so include ASCII values such as the backslash, 0x5C.
constexpr CodeSet kCP932 = {
    "CP932", Shape::DoubleByte, {{0x81, 0x9F}, {0xE0, 0xFC}, kNone}, {{0x40, 0x7E}, {0x80, 0xFC}, kNone}};
// 0x8E introduces a half-width katakana, 0x8F a three-byte character.
constexpr CodeSet kEUCJP = {
    "EUC-JP", Shape::EUCJP, {{0x8E, 0x8F}, {0xA1, 0xFE}, kNone}, {{0xA1, 0xFE}, kNone, kNone}};
constexpr CodeSet kEUCKR = {
    "EUC-KR", Shape::DoubleByte, {{0xA1, 0xFE}, kNone, kNone}, {{0xA1, 0xFE}, kNone, kNone}};
constexpr CodeSet kEUCCN = {
    "EUC-CN", Shape::DoubleByte, {{0xA1, 0xFE}, kNone, kNone}, {{0xA1, 0xFE}, kNone, kNone}};
constexpr CodeSet kGBK = {
    "GBK", Shape::DoubleByte, {{0x81, 0xFE}, kNone, kNone}, {{0x40, 0x7E}, {0x80, 0xFE}, kNone}};
constexpr CodeSet kBig5 = {
    "BIG5", Shape::DoubleByte, {{0x81, 0xFE}, kNone, kNone}, {{0x40, 0x7E}, {0xA1, 0xFE}, kNone}};

constexpr CodeSet singleByte(const char *name)
{
    return {name, Shape::SingleByte, {kNone, kNone, kNone}, {kNone, kNone, kNone}};
}

constexpr CodeSet kLatin1 = singleByte("ISO-8859-1");
constexpr CodeSet kLatin2 = singleByte("ISO-8859-2");
constexpr CodeSet kLatin4 = singleByte("ISO-8859-4");
constexpr CodeSet kCyrillic = singleByte("ISO-8859-5");
constexpr CodeSet kArabic = singleByte("ISO-8859-6");
constexpr CodeSet kGreek = singleByte("ISO-8859-7");
constexpr CodeSet kHebrew = singleByte("ISO-8859-8");
constexpr CodeSet kLatin5 = singleByte("ISO-8859-9");
constexpr CodeSet kLatin9 = singleByte("ISO-8859-15");
constexpr CodeSet kKOI8R = singleByte("KOI8-R");
constexpr CodeSet kThai = singleByte("TIS-620");
constexpr CodeSet kASCII = singleByte("ANSI_X3.4-1968");

struct CodeSetName {
    const char *key; // lower case, without '-' and '_'
    const CodeSet *set;
};

constexpr CodeSetName kCodeSetNames[] = {
    {"utf8", &kUTF8},        {"utf", &kUTF8},          {"cp932", &kCP932},
    {"sjis", &kCP932},       {"shiftjis", &kCP932},    {"mscode", &kCP932},
    {"932", &kCP932},        {"windows31j", &kCP932},  {"eucjp", &kEUCJP},
    {"ujis", &kEUCJP},       {"euckr", &kEUCKR},       {"euccn", &kEUCCN},
    {"gb2312", &kEUCCN},     {"gbk", &kGBK},           {"big5", &kBig5},
    {"iso88591", &kLatin1},  {"88591", &kLatin1},      {"iso88592", &kLatin2},
    {"iso88594", &kLatin4},  {"iso88595", &kCyrillic}, {"iso88596", &kArabic},
    {"iso88597", &kGreek},   {"iso88598", &kHebrew},   {"iso88599", &kLatin5},
    {"iso885915", &kLatin9}, {"885915", &kLatin9},     {"koi8r", &kKOI8R},
    {"tis620", &kThai},      {"tactis", &kThai},       {"ansix3.41968", &kASCII},
    {"ascii", &kASCII},      {"usascii", &kASCII},
};

// Chosen once from the environment or set by axSetCodeSet; read by every
// thread, so it is one atomic pointer to a constant record.
std::atomic<const CodeSet *> current_code_set{nullptr};

// Folds ASCII only and, unlike tolower, does not depend on the C library's locale.
char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Skips '-' and '_' in name only, so Shift_JIS matches shiftjis. Both texts have to end together:
// utf does not match utf8.
bool matchesKey(const char *name, const char *key)
{
    for (;; key++) {
        while (*name == '-' || *name == '_') name++;
        if (foldCase(*name) != *key) return false;
        if (*key == '\0') return true;
        name++;
    }
}

const CodeSet *findCodeSet(const char *name)
{
    for (const CodeSetName &entry : kCodeSetNames) {
        if (matchesKey(name, entry.key)) return entry.set;
    }
    return nullptr;
}

// The charset of the canonical name, else the part after '.'; a locale
// without one runs on the program's own UTF-8.
const CodeSet *codeSetOfLocale(const char *locale)
{
    if (locale == nullptr || locale[0] == '\0') return &kUTF8;
    char name[128];
    axStrCopy(name, sizeof(name), locale);
    char *modifier = strchr(name, '@');
    // The modifier has to go before the lookup, which compares whole names: de_DE.ISO8859-15@euro
    // is found only as de_DE.ISO8859-15.
    if (modifier != nullptr) *modifier = '\0';
    char charset[64];
    const char *dot = strrchr(name, '.');
    // The table comes first because it also knows names without a '.': ko gives eucKR. An unknown
    // name such as vi_VN.UTF-8 falls back to its own text after the '.'.
    if (!axGetLocaleCharset(name, charset, sizeof(charset))) {
        if (dot == nullptr) return &kUTF8;
        axStrCopy(charset, sizeof(charset), dot + 1);
    }
    const CodeSet *set = findCodeSet(charset);
    return set != nullptr ? set : &kUTF8;
}

const char *environmentLocale()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = getenv(variable);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (value != nullptr && value[0] != '\0') return value;
    }
    return nullptr;
}

const CodeSet *codeSet()
{
    const CodeSet *set = current_code_set.load(std::memory_order_acquire);
    if (set != nullptr) return set;
    const CodeSet *chosen = codeSetOfLocale(environmentLocale());
    // Stores only if the pointer is still null, so a set stored meanwhile by another thread wins.
    // The reload returns the winner, whichever it is.
    current_code_set.compare_exchange_strong(set, chosen, std::memory_order_acq_rel);
    return current_code_set.load(std::memory_order_acquire);
}

bool inRanges(const ByteRange *ranges, unsigned char byte)
{
    for (int i = 0; i < 3; i++) {
        if (byte >= ranges[i].low && byte <= ranges[i].high) return true;
    }
    return false;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of a well-formed UTF-8 sequence at p, or 1.
int utf8Length(const unsigned char *p)
{
    unsigned char b = p[0];
    int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // Rejects ASCII, continuation bytes, the overlong leads 0xC0 and 0xC1, and leads beyond
    // U+10FFFF, whatever length was computed above.
    if (b < 0xC2 || b > 0xF4) return 1;
    unsigned char low = 0x80, high = 0xBF;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
    // A NUL is below low and ends the check here, before p[2] is read.
    if (p[1] < low || p[1] > high) return 1;
    for (int i = 2; i < length; i++) {
        if (!isContinuation(p[i])) return 1;
    }
    return length;
}

// Bytes of the character that begins at p (a NUL is never a trail byte, so
// the look-ahead stays inside the text).
int characterLength(const CodeSet *set, const unsigned char *p)
{
    switch (set->shape) {
    case Shape::SingleByte: return 1;
    case Shape::UTF8: return utf8Length(p);
    // A lead byte without a valid trail counts as one byte, so the scan resumes at the very next
    // byte.
    case Shape::DoubleByte: return inRanges(set->lead, p[0]) && inRanges(set->trail, p[1]) ? 2 : 1;
    case Shape::EUCJP:
        if (p[0] == 0x8F) return p[1] >= 0xA1 && p[1] <= 0xFE && p[2] >= 0xA1 && p[2] <= 0xFE ? 3 : 1;
        return inRanges(set->lead, p[0]) && inRanges(set->trail, p[1]) ? 2 : 1;
    }
    return 1;
}

} // namespace

// Null reads the environment again and always succeeds. An unknown name returns 0 and keeps the
// current set.
int axSetCodeSet(const char *name)
{
    const CodeSet *set = name == nullptr ? codeSetOfLocale(environmentLocale()) : findCodeSet(name);
    if (set == nullptr) return 0;
    current_code_set.store(set, std::memory_order_release);
    return 1;
}

const char *axGetCodeSet(void) { return codeSet()->iconv_name; }

int axIsUTF8CodeSet(void) { return codeSet()->shape == Shape::UTF8; }

int axIsMBCharPair(int byte1, int byte2)
{
    const CodeSet *set = codeSet();
    // The casts undo sign extension: a signed char 0x81 arrives as -127 and becomes 0x81 again.
    return inRanges(set->lead, static_cast<unsigned char>(byte1)) &&
           inRanges(set->trail, static_cast<unsigned char>(byte2));
}

// In CP932 the bytes 83 5C are one character, so a search for the backslash steps over both and
// does not report the 5C.
char *axStrChrMB(const char *text, int byte)
{
    if (text == nullptr || static_cast<char>(byte) == '\0') return nullptr;
    const CodeSet *set = codeSet();
    auto *p = reinterpret_cast<const unsigned char *>(text);
    while (*p != '\0') {
        if (*p == static_cast<unsigned char>(byte))
            return const_cast<char *>(reinterpret_cast<const char *>(p));
        p += characterLength(set, p);
    }
    return nullptr;
}

// Scans forward and remembers the last hit, because a byte seen from the end does not reveal
// whether it is a trail byte.
char *axStrRChrMB(const char *text, int byte)
{
    if (text == nullptr || static_cast<char>(byte) == '\0') return nullptr;
    const CodeSet *set = codeSet();
    auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *found = nullptr;
    while (*p != '\0') {
        if (*p == static_cast<unsigned char>(byte)) found = p;
        p += characterLength(set, p);
    }
    return const_cast<char *>(reinterpret_cast<const char *>(found));
}

int axIsTrailByteAtMB(const char *text, int index)
{
    if (text == nullptr || index <= 0) return 0;
    const CodeSet *set = codeSet();
    if (set->shape == Shape::SingleByte) return 0;
    auto *p = reinterpret_cast<const unsigned char *>(text);
    int i = 0;
    while (i < index && p[i] != '\0') i += characterLength(set, p + i);
    // Passing index means a character began before it and covers it. For 83 5C 41 in CP932, i goes
    // from 0 to 2: index 1 gives 1, index 2 gives 0.
    return i > index;
}

int axGetUTF8TrailCount(int lead, int *count)
{
    auto byte = static_cast<unsigned char>(lead);
    int n = 0;
    if (byte >= 0x80) {
        // Counts the one bits after the top bit: 0xE3 is 1110 0011, which gives 2. 0xFF would give
        // 7 and is capped at 5.
        for (int bit = 6; bit >= 0 && (byte & (1 << bit)) != 0; bit--) n++;
        if (n > 5) n = 5;
    }
    if (count != nullptr) *count = isContinuation(byte) ? 0 : n;
    return isContinuation(byte) ? 0 : 1;
}
