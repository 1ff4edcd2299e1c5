/*
 * Turns Japanese bytes into a list of tokens, each naming a character set and its JIS bytes, and
 * writes that list out again in the chosen code. A conversion first unwraps MIME words if asked,
 * picks the input code, decodes, optionally widens half-width katakana, then feeds an Encoder that
 * stops before the size limit. UTF-8 has no decoder of its own here: it passes through the
 * converter to Shift_JIS first. Options and setters change one shared settings object, which
 * conversions read and into which they store the detected code, so the lock must span setting,
 * converting and reading the result. Copying without conversion uses the same decoders, but only
 * to find a character boundary for the cut.
 */
#include "base/kanji/kanji_filter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/kanji/converter.h"
#include "base/memory.h"

namespace {

// A character by its JIS character set and row/cell bytes (0x21-0x7E).
enum class Set : uint8_t { ASCII, Kana, X0208, X0212, Invalid };

// Single-byte characters carry 0 in b2, and the bytes of an Invalid token have no meaning, since
// the encoder replaces them. Only cutPosition() reads end and mode; the encoder works from set, b1
// and b2 alone.
struct Token {
    Set set;
    uint8_t b1, b2;
    int end;  // offset after the token in the source
    Set mode; // ISO-2022-JP shift state after the token
};

// Apart from detected, which is a result, these values persist from one conversion to the next
// until a setter or an option changes them.
struct FilterSettings {
    int input = AX_KANJI_FILTER_NONE;
    int output = AX_KANJI_FILTER_JIS;
    bool x0201 = true;
    bool mime = false;
    bool no_conversion = false;
    int detected = AX_KANJI_FILTER_NONE;
};

// Guarded by the kanji lock of base/kanji/kanji.cpp.
FilterSettings settings;

const uint8_t ESC = 0x1B;
const uint16_t kGetaMark = 0x222E; // stands for characters the output lacks

struct KanaForms {
    uint16_t plain, voiced, semi_voiced;
};

// Full-width forms of the half-width katakana 0x21-0x5F, and of the kana
// followed by a voiced or semi-voiced mark (0 where none exists).
constexpr KanaForms kKanaForms[] = {
    {0x2123, 0x0000, 0x0000}, {0x2156, 0x0000, 0x0000}, {0x2157, 0x0000, 0x0000}, {0x2122, 0x0000, 0x0000},
    {0x2126, 0x0000, 0x0000}, {0x2572, 0x0000, 0x0000}, {0x2521, 0x0000, 0x0000}, {0x2523, 0x0000, 0x0000},
    {0x2525, 0x0000, 0x0000}, {0x2527, 0x0000, 0x0000}, {0x2529, 0x0000, 0x0000}, {0x2563, 0x0000, 0x0000},
    {0x2565, 0x0000, 0x0000}, {0x2567, 0x0000, 0x0000}, {0x2543, 0x0000, 0x0000}, {0x213C, 0x0000, 0x0000},
    {0x2522, 0x0000, 0x0000}, {0x2524, 0x0000, 0x0000}, {0x2526, 0x2574, 0x0000}, {0x2528, 0x0000, 0x0000},
    {0x252A, 0x0000, 0x0000}, {0x252B, 0x252C, 0x0000}, {0x252D, 0x252E, 0x0000}, {0x252F, 0x2530, 0x0000},
    {0x2531, 0x2532, 0x0000}, {0x2533, 0x2534, 0x0000}, {0x2535, 0x2536, 0x0000}, {0x2537, 0x2538, 0x0000},
    {0x2539, 0x253A, 0x0000}, {0x253B, 0x253C, 0x0000}, {0x253D, 0x253E, 0x0000}, {0x253F, 0x2540, 0x0000},
    {0x2541, 0x2542, 0x0000}, {0x2544, 0x2545, 0x0000}, {0x2546, 0x2547, 0x0000}, {0x2548, 0x2549, 0x0000},
    {0x254A, 0x0000, 0x0000}, {0x254B, 0x0000, 0x0000}, {0x254C, 0x0000, 0x0000}, {0x254D, 0x0000, 0x0000},
    {0x254E, 0x0000, 0x0000}, {0x254F, 0x2550, 0x2551}, {0x2552, 0x2553, 0x2554}, {0x2555, 0x2556, 0x2557},
    {0x2558, 0x2559, 0x255A}, {0x255B, 0x255C, 0x255D}, {0x255E, 0x0000, 0x0000}, {0x255F, 0x0000, 0x0000},
    {0x2560, 0x0000, 0x0000}, {0x2561, 0x0000, 0x0000}, {0x2562, 0x0000, 0x0000}, {0x2564, 0x0000, 0x0000},
    {0x2566, 0x0000, 0x0000}, {0x2568, 0x0000, 0x0000}, {0x2569, 0x0000, 0x0000}, {0x256A, 0x0000, 0x0000},
    {0x256B, 0x0000, 0x0000}, {0x256C, 0x0000, 0x0000}, {0x256D, 0x0000, 0x0000}, {0x256F, 0x0000, 0x0000},
    {0x2573, 0x0000, 0x0000}, {0x212B, 0x0000, 0x0000}, {0x212C, 0x0000, 0x0000},
};

const uint8_t kVoicedMark = 0x5E;
const uint8_t kSemiVoicedMark = 0x5F;

bool between(unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; }

// The default mode suits Shift_JIS and EUC-JP, which have no shift state to close; decodeJIS()
// passes the real one.
Token token(Set set, uint8_t b1, uint8_t b2, int end, Set mode = Set::ASCII)
{
    return {set, b1, b2, end, mode};
}

// The gap between the two ranges is where single-byte katakana lie, so a lead byte can't be
// confused with one.
bool isSJISLead(unsigned c) { return between(c, 0x81, 0x9F) || between(c, 0xE0, 0xFC); }
bool isSJISTrail(unsigned c) { return between(c, 0x40, 0x7E) || between(c, 0x80, 0xFC); }

// Never fails: a byte that starts no character becomes one Invalid token and decoding resumes at
// the next byte. Looking one byte ahead reaches the terminator at most, and 0 is not a trail byte,
// so a lead byte at the end of the text is Invalid too.
std::vector<Token> decodeSJIS(const unsigned char *s)
{
    std::vector<Token> tokens;
    for (int i = 0; s[i] != 0;) {
        unsigned c1 = s[i], c2 = s[i + 1];
        if (c1 < 0x80) {
            tokens.push_back(token(Set::ASCII, static_cast<uint8_t>(c1), 0, ++i));
        } else if (between(c1, 0xA1, 0xDF)) {
            tokens.push_back(token(Set::Kana, static_cast<uint8_t>(c1 - 0x80), 0, ++i));
        } else if (isSJISLead(c1) && isSJISTrail(c2)) {
            i += 2;
            if (c1 >= 0xF0) { // user-defined and vendor rows have no JIS code
                // Both bytes are consumed as one Invalid token, so the pair yields a single
                // substitute mark and counts once in invalidCount().
                tokens.push_back(token(Set::Invalid, 0, 0, i));
                continue;
            }
            // Each lead byte covers two JIS rows. Leads from 0xE0 subtract 0x40 more to close the
            // gap after 0x9F: 0x9F gives rows 0x5D and 0x5E, 0xE0 goes on with 0x5F. Example: 0x82
            // 0xA0 starts as row (0x82 - 0x71) * 2 + 1 = 0x23 and cell 0x9F; as that is at least
            // 0x9E, it becomes row 0x24, cell 0x22.
            unsigned row = (c1 <= 0x9F ? c1 - 0x71 : c1 - 0xB1) * 2 + 1;
            // Trail bytes skip 0x7F, so those above it move down by one to make the cells
            // contiguous before the row is split.
            unsigned cell = c2 > 0x7F ? c2 - 1 : c2;
            if (cell >= 0x9E) {
                row++;
                cell -= 0x7D;
            } else {
                cell -= 0x1F;
            }
            tokens.push_back(token(Set::X0208, static_cast<uint8_t>(row), static_cast<uint8_t>(cell), i));
        } else {
            tokens.push_back(token(Set::Invalid, 0, 0, ++i));
        }
    }
    return tokens;
}

bool isEUCByte(unsigned c) { return between(c, 0xA1, 0xFE); }

// Clearing the high bit of an EUC-JP byte gives the JIS byte, so 0xA4 0xA2 becomes 0x24 0x22. The
// prefix 0x8E announces one katakana byte and 0x8F a two-byte JIS X 0212 character; a prefix
// without valid followers is Invalid and only that one byte is skipped.
std::vector<Token> decodeEUC(const unsigned char *s)
{
    std::vector<Token> tokens;
    for (int i = 0; s[i] != 0;) {
        unsigned c1 = s[i], c2 = s[i + 1];
        if (c1 < 0x80) {
            tokens.push_back(token(Set::ASCII, static_cast<uint8_t>(c1), 0, ++i));
        } else if (c1 == 0x8E && between(c2, 0xA1, 0xDF)) {
            i += 2;
            // The checks run left to right, so s[i + 2] is read only once c2 is known not to be
            // the terminator.
            tokens.push_back(token(Set::Kana, static_cast<uint8_t>(c2 & 0x7F), 0, i));
        } else if (c1 == 0x8F && isEUCByte(c2) && isEUCByte(s[i + 2])) {
            tokens.push_back(token(Set::X0212, static_cast<uint8_t>(c2 & 0x7F),
                                   static_cast<uint8_t>(s[i + 2] & 0x7F), i + 3));
            i += 3;
        } else if (isEUCByte(c1) && isEUCByte(c2)) {
            i += 2;
            tokens.push_back(
                token(Set::X0208, static_cast<uint8_t>(c1 & 0x7F), static_cast<uint8_t>(c2 & 0x7F), i));
        } else {
            tokens.push_back(token(Set::Invalid, 0, 0, ++i));
        }
    }
    return tokens;
}

struct Escape {
    const char *sequence; // after ESC
    Set mode;
    bool shifts; // ESC & @ only announces the next shift
};

// No sequence here is a prefix of another, so the order of the entries doesn't affect which one
// matches.
constexpr Escape kEscapes[] = {
    {"(B", Set::ASCII, true},  {"(J", Set::ASCII, true},  {"(H", Set::ASCII, true},
    {"(I", Set::Kana, true},   {"$@", Set::X0208, true},  {"$B", Set::X0208, true},
    {"$(B", Set::X0208, true}, {"$(Q", Set::X0208, true}, {"$(O", Set::X0208, true},
    {"$(D", Set::X0212, true}, {"&@", Set::ASCII, false},
};

// Length of a known escape sequence at s (including ESC), 0 if none;
// mode changes when the sequence is a shift.
int matchEscape(const unsigned char *s, Set *mode)
{
    for (const Escape &escape : kEscapes) {
        size_t n = strlen(escape.sequence);
        // strncmp stops at the terminator, so a sequence cut off by the end of the text simply
        // doesn't match.
        if (strncmp(reinterpret_cast<const char *>(s + 1), escape.sequence, n) == 0) {
            if (escape.shifts) *mode = escape.mode;
            return static_cast<int>(n) + 1;
        }
    }
    return 0;
}

// ISO-2022-JP with its common variants: JIS Roman read as ASCII, ESC & @
// ignored, SO/SI and 8-bit bytes for half-width katakana.
std::vector<Token> decodeJIS(const unsigned char *s)
{
    // Escape sequences and SO/SI yield no token; their bytes are counted in the end of the next
    // token. Cutting at a token's end therefore never splits a sequence.
    std::vector<Token> tokens;
    Set mode = Set::ASCII, shifted_from = Set::ASCII;
    for (int i = 0; s[i] != 0;) {
        unsigned c = s[i];
        int length = c == ESC ? matchEscape(s + i, &mode) : 0;
        if (length > 0) {
            i += length;
        } else if (c == 0x0E) {
            // Remembers the set in force so that SI can return to it: after ESC $ B, SO, SI the
            // text is in X0208 again. A second SO without SI stores Kana here, and SI then falls
            // back to ASCII instead of staying in Kana.
            shifted_from = mode;
            mode = Set::Kana;
            i++;
        } else if (c == 0x0F) {
            mode = shifted_from == Set::Kana ? Set::ASCII : shifted_from;
            i++;
        } else if (between(c, 0xA1, 0xDF)) {
            tokens.push_back(token(Set::Kana, static_cast<uint8_t>(c - 0x80), 0, ++i, mode));
        } else if (c < 0x21 || c == 0x7F || mode == Set::ASCII) {
            tokens.push_back(
                token(c < 0x80 ? Set::ASCII : Set::Invalid, static_cast<uint8_t>(c), 0, ++i, mode));
        } else if (mode == Set::Kana) {
            tokens.push_back(token(between(c, 0x21, 0x5F) ? Set::Kana : Set::Invalid, static_cast<uint8_t>(c),
                                   0, ++i, mode));
        } else if (between(c, 0x21, 0x7E) && between(s[i + 1], 0x21, 0x7E)) {
            tokens.push_back(token(mode, static_cast<uint8_t>(c), s[i + 1], i + 2, mode));
            i += 2;
        } else {
            tokens.push_back(token(Set::Invalid, 0, 0, ++i, mode));
        }
    }
    return tokens;
}

// ESC followed by $ or ( is enough; the rest of the sequence isn't checked against kEscapes.
bool hasJISEscape(const unsigned char *s)
{
    for (; *s != 0; s++) {
        if (*s == ESC && (s[1] == '$' || s[1] == '(')) return true;
    }
    return false;
}

bool isASCII(const unsigned char *s)
{
    for (; *s != 0; s++) {
        if (*s >= 0x80) return false;
    }
    return true;
}

// Length of the well-formed UTF-8 character at p, 0 if there is none. Each byte is tested before
// the next one is read, so a character truncated by the terminator gives 0 without reading beyond
// it.
int utf8Length(const unsigned char *p)
{
    unsigned b = p[0];
    if (b < 0x80) return 1;
    int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (b < 0xC2 || b > 0xF4) return 0;
    // The narrower bounds for the second byte shut out overlong forms (after 0xE0 and 0xF0),
    // surrogates (after 0xED) and values above U+10FFFF (after 0xF4).
    unsigned low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    unsigned high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    if (!between(p[1], low, high)) return 0;
    for (int i = 2; i < length; i++) {
        if ((p[i] & 0xC0) != 0x80) return 0;
    }
    return length;
}

bool isUTF8(const unsigned char *s)
{
    while (*s != 0) {
        int length = utf8Length(s);
        if (length == 0) return false;
        s += length;
    }
    return true;
}

// Both readings are valid: weigh the characters typical of each. EUC-JP
// text is mostly kana and punctuation rows; Shift_JIS text that also reads
// as EUC-JP is mostly half-width katakana.
int scoreEUC(const std::vector<Token> &tokens)
{
    int score = 0;
    for (const Token &t : tokens) {
        if (t.set == Set::X0208) score += between(t.b1, 0x21, 0x25) ? 3 : 1;
    }
    return score;
}

int scoreSJIS(const std::vector<Token> &tokens)
{
    int score = 0;
    for (const Token &t : tokens) {
        if (t.set == Set::X0208) score += 2;
        if (t.set == Set::Kana) score += 1;
    }
    return score;
}

int invalidCount(const std::vector<Token> &tokens)
{
    int count = 0;
    for (const Token &t : tokens) count += t.set == Set::Invalid;
    return count;
}

// Reads the text both ways and prefers the reading with fewer Invalid tokens; only a draw goes to
// the scores, and equal scores mean EUC-JP. Example: 0xA4 0xA2 is valid in both, scoring 3 as one
// character of row 0x24 and 2 as two katakana, so EUC-JP wins. 0xB1 0xB2 scores 1 for row 0x31
// against 2, so Shift_JIS wins.
int detectEightBit(const unsigned char *s)
{
    std::vector<Token> euc = decodeEUC(s), sjis = decodeSJIS(s);
    int euc_invalid = invalidCount(euc), sjis_invalid = invalidCount(sjis);
    if (euc_invalid != sjis_invalid)
        return euc_invalid < sjis_invalid ? AX_KANJI_FILTER_EUC : AX_KANJI_FILTER_SJIS;
    return scoreEUC(euc) >= scoreSJIS(sjis) ? AX_KANJI_FILTER_EUC : AX_KANJI_FILTER_SJIS;
}

// The order matters: ISO-2022-JP consists of 7-bit bytes and would pass as ASCII if its escapes
// weren't looked for first, and valid UTF-8 must be recognised before the scoring, which knows
// only EUC-JP and Shift_JIS. Empty text gives NONE.
int detect(const unsigned char *s)
{
    if (hasJISEscape(s)) return AX_KANJI_FILTER_JIS;
    if (isASCII(s)) return AX_KANJI_FILTER_NONE;
    if (isUTF8(s)) return AX_KANJI_FILTER_UTF8;
    return detectEightBit(s);
}

// The code to read the text as under the input assumption.
int inputCode(const unsigned char *s)
{
    if (settings.input == AX_KANJI_FILTER_SJIS)
        return isASCII(s) ? AX_KANJI_FILTER_NONE : AX_KANJI_FILTER_SJIS;
    // Without an escape sequence, 8-bit text is taken as EUC-JP outright; neither UTF-8 nor
    // Shift_JIS is considered under this assumption.
    if (settings.input == AX_KANJI_FILTER_JIS) {
        if (hasJISEscape(s)) return AX_KANJI_FILTER_JIS;
        return isASCII(s) ? AX_KANJI_FILTER_NONE : AX_KANJI_FILTER_EUC;
    }
    return detect(s);
}

// NONE goes to decodeJIS(), which passes ASCII through unchanged. UTF-8 must not arrive here;
// callers convert it to Shift_JIS or handle it before.
std::vector<Token> decode(int code, const unsigned char *s)
{
    switch (code) {
    case AX_KANJI_FILTER_SJIS: return decodeSJIS(s);
    case AX_KANJI_FILTER_EUC: return decodeEUC(s);
    default: return decodeJIS(s);
    }
}

// Half-width katakana become full-width ones, a following voiced or
// semi-voiced mark joining the kana where such a character exists.
void widenKana(std::vector<Token> *tokens)
{
    std::vector<Token> out;
    for (size_t i = 0; i < tokens->size(); i++) {
        Token t = (*tokens)[i];
        // The range check also guards the table index below, as kKanaForms has exactly one entry
        // for each of 0x21 to 0x5F.
        if (t.set != Set::Kana || !between(t.b1, 0x21, 0x5F)) {
            out.push_back(t);
            continue;
        }
        // Example: half-width 0x36 followed by 0x5E picks the voiced form 0x252C and uses up both
        // tokens. After a kana without such a form, the mark stays in the list and becomes a
        // full-width mark of its own on the next round.
        const KanaForms &forms = kKanaForms[t.b1 - 0x21];
        uint16_t code = forms.plain;
        if (i + 1 < tokens->size() && (*tokens)[i + 1].set == Set::Kana) {
            uint8_t mark = (*tokens)[i + 1].b1;
            uint16_t joined = mark == kVoicedMark       ? forms.voiced
                              : mark == kSemiVoicedMark ? forms.semi_voiced
                                                        : 0;
            if (joined != 0) {
                code = joined;
                t.end = (*tokens)[++i].end;
            }
        }
        out.push_back(
            token(Set::X0208, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code & 0xFF), t.end));
    }
    tokens->swap(out);
}

// Writes characters within a byte limit; a character that does not fit
// (with the closing shift of ISO-2022-JP) ends the output.
class Encoder {
public:
    // The limit excludes the terminator, and code must be one of the three output codes; UTF-8 is
    // not written here.
    Encoder(int code, size_t limit) : code_(code), limit_(limit) {}

    bool put(const Token &t)
    {
        Set set = t.set;
        uint8_t b1 = t.b1, b2 = t.b2;
        // Invalid tokens become the geta mark in each output, JIS X 0212 characters only in
        // Shift_JIS, which has no place for them.
        bool representable = set == Set::ASCII || set == Set::Kana || set == Set::X0208 ||
                             (set == Set::X0212 && code_ != AX_KANJI_FILTER_SJIS);
        if (!representable) {
            set = Set::X0208;
            b1 = static_cast<uint8_t>(kGetaMark >> 8);
            b2 = static_cast<uint8_t>(kGetaMark & 0xFF);
        }
        std::string bytes = code_ == AX_KANJI_FILTER_JIS   ? jisBytes(set, b1, b2)
                            : code_ == AX_KANJI_FILTER_EUC ? eucBytes(set, b1, b2)
                                                           : sjisBytes(set, b1, b2);
        // Reserves room for the 3-byte shift back to ASCII, so finish() can add it without passing
        // the limit. Example: the first kanji in ISO-2022-JP needs 3 bytes of shift, 2 of
        // character and 3 reserved, so it is refused when the limit is 7 and accepted at 8.
        size_t closing = code_ == AX_KANJI_FILTER_JIS && set != Set::ASCII ? 3 : 0;
        if (out_.size() + bytes.size() + closing > limit_) return false;
        out_ += bytes;
        // Updated only after the character is accepted; a refused one must leave the mode matching
        // the bytes already in out_, or finish() would close the wrong state.
        if (code_ == AX_KANJI_FILTER_JIS) mode_ = set;
        return true;
    }

    // Call once, after the last put(): it appends the closing shift to out_ without resetting
    // mode_. For EUC-JP and Shift_JIS the mode stays ASCII and nothing is added.
    std::string finish()
    {
        if (mode_ != Set::ASCII) out_ += "\x1b(B";
        return out_;
    }

private:
    std::string jisBytes(Set set, uint8_t b1, uint8_t b2) const
    {
        std::string bytes;
        if (set != mode_) {
            // Indexed by the numeric value of Set, so the order must follow the enum. Invalid has
            // no entry; put() has replaced it by then.
            static const char *const kShifts[] = {"\x1b(B", "\x1b(I", "\x1b$B", "\x1b$(D"};
            bytes = kShifts[static_cast<int>(set)];
        }
        bytes += static_cast<char>(b1);
        if (set == Set::X0208 || set == Set::X0212) bytes += static_cast<char>(b2);
        return bytes;
    }

    static std::string eucBytes(Set set, uint8_t b1, uint8_t b2)
    {
        switch (set) {
        case Set::ASCII: return std::string(1, static_cast<char>(b1));
        case Set::Kana: return {static_cast<char>(0x8E), static_cast<char>(b1 | 0x80)};
        case Set::X0212:
            return {static_cast<char>(0x8F), static_cast<char>(b1 | 0x80), static_cast<char>(b2 | 0x80)};
        default: return {static_cast<char>(b1 | 0x80), static_cast<char>(b2 | 0x80)};
        }
    }

    static std::string sjisBytes(Set set, uint8_t b1, uint8_t b2)
    {
        if (set == Set::ASCII) return std::string(1, static_cast<char>(b1));
        if (set == Set::Kana) return std::string(1, static_cast<char>(b1 | 0x80));
        // The inverse of the arithmetic in decodeSJIS(). Row 0x24, cell 0x22 gives lead (0x25 >>
        // 1) + 0x70 = 0x82 and, the row being even, trail 0x22 + 0x7E = 0xA0. In odd rows, cells
        // from 0x60 add one more so that the trail byte skips 0x7F.
        unsigned lead = ((b1 + 1u) >> 1) + (b1 <= 0x5E ? 0x70 : 0xB0);
        unsigned trail = b2 + ((b1 & 1) ? (b2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
        return {static_cast<char>(lead), static_cast<char>(trail)};
    }

    int code_;
    size_t limit_;
    std::string out_;
    Set mode_ = Set::ASCII;
};

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Collects 6 bits per character and emits a byte whenever 8 are there; bits left over at the end
// are dropped. For "gqA=" the values 32, 42 and 0 give 0x82 after the second character and 0xA0
// after the third. High bits shifted out of the unsigned accumulator have already been emitted. On
// failure out may hold part of the result.
bool decodeBase64(const std::string &in, std::string *out)
{
    unsigned bits = 0;
    int count = 0;
    for (char c : in) {
        if (c == '=') break;
        int value = base64Value(c);
        if (value < 0) return false;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool decodeQuoted(const std::string &in, std::string *out)
{
    for (size_t i = 0; i < in.size(); i++) {
        if (in[i] == '_') {
            *out += ' ';
        } else if (in[i] == '=') {
            // An = needs two hex digits after it within the text; otherwise the whole word is
            // refused, not just this character.
            if (i + 2 >= in.size() || hexValue(in[i + 1]) < 0 || hexValue(in[i + 2]) < 0) return false;
            *out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            *out += in[i];
        }
    }
    return true;
}

// Decodes one "=?charset?B|Q?text?=" at pos; returns its length, 0 if none.
size_t decodeEncodedWord(const std::string &text, size_t pos, std::string *out)
{
    if (text.compare(pos, 2, "=?") != 0) return 0;
    // The charset name is skipped and not used; the decoded bytes have their code determined later
    // by inputCode(), like the rest of the text.
    size_t q1 = text.find('?', pos + 2);
    if (q1 == std::string::npos || q1 + 2 >= text.size() || text[q1 + 2] != '?') return 0;
    char kind = text[q1 + 1];
    // The search starts after the ? that follows the kind, so a quoted text beginning with = isn't
    // mistaken for the end of the word.
    size_t end = text.find("?=", q1 + 3);
    if (end == std::string::npos) return 0;
    std::string payload = text.substr(q1 + 3, end - q1 - 3);
    if (payload.find_first_of(" \t\r\n") != std::string::npos) return 0;
    // Decoding into a local string keeps out unchanged when the word turns out to be malformed,
    // which decodeMime() relies on when it tries again with the same string.
    std::string decoded;
    bool ok = (kind == 'B' || kind == 'b')   ? decodeBase64(payload, &decoded)
              : (kind == 'Q' || kind == 'q') ? decodeQuoted(payload, &decoded)
                                             : false;
    if (!ok) return 0;
    *out += decoded;
    return end + 2 - pos;
}

// Replaces MIME encoded words by their bytes; blanks between two encoded
// words go with them.
std::string decodeMime(const std::string &text)
{
    std::string out;
    bool after_word = false;
    for (size_t i = 0; i < text.size();) {
        std::string word;
        // Looks past blanks for another encoded word and drops them only if one decodes. Otherwise
        // the blanks are still at i and are copied below as ordinary text, which also clears
        // after_word.
        if (after_word) {
            size_t next = text.find_first_not_of(" \t\r\n", i);
            size_t used = next == std::string::npos ? 0 : decodeEncodedWord(text, next, &word);
            if (used > 0) {
                out += word;
                i = next + used;
                continue;
            }
        }
        size_t used = decodeEncodedWord(text, i, &word);
        after_word = used > 0;
        if (used > 0) {
            out += word;
            i += used;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Returns a string the caller must release with axFree(), or null when the converter can't be
// opened or gives no result.
char *toShiftJIS(const char *utf8)
{
    AxConverter *converter = axOpenConverter("UTF-8", "SJIS");
    char *sjis = converter != nullptr ? static_cast<char *>(xaxConvert(converter, utf8)) : nullptr;
    axCloseConverter(converter);
    return sjis;
}

// Where to cut a text of the given code so that it fits in limit bytes;
// closing receives the shift that ends an ISO-2022-JP text there.
size_t cutPosition(int code, const unsigned char *s, size_t limit, const char **closing)
{
    *closing = "";
    // NONE is what detect() gives for plain ASCII, where a cut may fall after any byte.
    if (code == AX_KANJI_FILTER_NONE) return limit;
    size_t cut = 0;
    if (code == AX_KANJI_FILTER_UTF8) {
        for (size_t i = 0; s[i] != 0;) {
            int length = utf8Length(s + i);
            // A malformed byte counts as a character of length 1, so the scan always advances.
            i += length > 0 ? static_cast<size_t>(length) : 1;
            if (i > limit) break;
            cut = i;
        }
        return cut;
    }
    for (const Token &t : decode(code, s)) {
        bool shifted = code == AX_KANJI_FILTER_JIS && t.mode != Set::ASCII;
        // Counts the 3-byte closing shift against the limit. Example: an opening shift and two
        // kanji end at 5 and 7; with a limit of 9 the first needs 5 + 3 = 8 and fits, the second
        // needs 10, so the cut is at 5 with the shift to be added.
        if (static_cast<size_t>(t.end) + (shifted ? 3 : 0) > limit) break;
        cut = static_cast<size_t>(t.end);
        *closing = shifted ? "\x1b(B" : "";
    }
    return cut;
}

const char *const kUsageLines[] = {
    "  j  output ISO-2022-JP (default)\n",
    "  e  output EUC-JP\n",
    "  s  output Shift_JIS\n",
    "  J  read ISO-2022-JP or EUC-JP\n",
    "  E  read EUC-JP\n",
    "  S  read Shift_JIS\n",
    "  X  convert half-width katakana to full-width (default)\n",
    "  x  keep half-width katakana\n",
    "  m  decode MIME encoded words; m0 do not (default)\n",
    "  t  no conversion\n",
};

} // namespace

void axKanjiFilterSetInput(int code) { settings.input = code; }
int axKanjiFilterGetInput(void) { return settings.input; }
void axKanjiFilterSetOutput(int code) { settings.output = code; }
int axKanjiFilterGetOutput(void) { return settings.output; }
void axKanjiFilterSetX0201(int on) { settings.x0201 = on != 0; }
int axKanjiFilterGetX0201(void) { return settings.x0201; }
void axKanjiFilterSetMime(int on) { settings.mime = on != 0; }
int axKanjiFilterGetNoConversion(void) { return settings.no_conversion; }
// Clears only the stored result; the input assumption is kept.
void axKanjiFilterResetDetection(void) { settings.detected = AX_KANJI_FILTER_NONE; }
int axKanjiFilterGetDetected(void) { return settings.detected; }

int axKanjiFilterDetect(const char *text)
{
    return text != nullptr ? detect(reinterpret_cast<const unsigned char *>(text)) : AX_KANJI_FILTER_NONE;
}

// Both the input and the finished output are held in separate strings, so dst may be the same
// buffer as text.
int axKanjiFilterConvert(const char *text, char *dst, int size)
{
    if (text == nullptr || dst == nullptr || size <= 0) return -1;
    std::string input = settings.mime ? decodeMime(text) : std::string(text);
    auto *s = reinterpret_cast<const unsigned char *>(input.c_str());
    int code = inputCode(s);
    if (code == AX_KANJI_FILTER_UTF8) {
        char *sjis = toShiftJIS(input.c_str());
        if (sjis == nullptr) return -1;
        input = sjis;
        axFree(sjis);
        // The assignment may have moved the string's storage, so the pointer has to be taken
        // again.
        s = reinterpret_cast<const unsigned char *>(input.c_str());
    }
    // Set only after the UTF-8 step has succeeded, so a failed call leaves the previous detection.
    // UTF-8 is recorded as such although the bytes are Shift_JIS by now, which is why the next
    // line maps the code again.
    settings.detected = code;
    std::vector<Token> tokens = decode(code == AX_KANJI_FILTER_UTF8 ? AX_KANJI_FILTER_SJIS : code, s);
    if (settings.x0201) widenKana(&tokens);
    Encoder encoder(settings.output, static_cast<size_t>(size) - 1);
    for (const Token &t : tokens) {
        // Stops at the first character that doesn't fit instead of trying shorter ones after it,
        // so the output is always a prefix of the converted text.
        if (!encoder.put(t)) break;
    }
    std::string out = encoder.finish();
    memcpy(dst, out.data(), out.size());
    dst[out.size()] = '\0';
    return static_cast<int>(out.size());
}

void axKanjiFilterCopy(int code, const char *text, char *dst, int size)
{
    if (dst == nullptr || size <= 0) return;
    if (text == nullptr) text = "";
    size_t limit = static_cast<size_t>(size) - 1, length = strlen(text);
    const char *closing = "";
    if (length > limit) {
        auto *s = reinterpret_cast<const unsigned char *>(text);
        // Detection runs only when the text has to be cut; text that fits is copied whole,
        // whatever its code.
        if (code == AX_KANJI_FILTER_NONE) code = detect(s);
        length = cutPosition(code, s, limit, &closing);
    }
    // memmove allows text and dst to overlap, as when a buffer is cut in place.
    memmove(dst, text, length);
    // Writes the terminator as well, even when closing is empty; cutPosition() has left room for
    // both.
    strcpy(dst + length, closing);
}

// Letters are applied from left to right, so a later one overrides an earlier one, and unknown
// letters are ignored. "-sx" selects Shift_JIS and keeps half-width katakana.
void axKanjiFilterOption(const char *arg)
{
    if (arg == nullptr || arg[0] != '-') return;
    for (const char *p = arg + 1; *p != '\0'; p++) {
        switch (*p) {
        case 'j': settings.output = AX_KANJI_FILTER_JIS; break;
        case 'e': settings.output = AX_KANJI_FILTER_EUC; break;
        case 's': settings.output = AX_KANJI_FILTER_SJIS; break;
        case 'J':
        // J and E share one setting because the JIS assumption covers both codes: inputCode()
        // tells them apart by the escape sequences.
        case 'E': settings.input = AX_KANJI_FILTER_JIS; break;
        case 'S': settings.input = AX_KANJI_FILTER_SJIS; break;
        case 'x': settings.x0201 = false; break;
        case 'X': settings.x0201 = true; break;
        // Only recorded here; axKanjiFilterConvert() doesn't look at it, so a caller has to ask
        // axKanjiFilterGetNoConversion() and skip the conversion itself. No option clears it.
        case 't': settings.no_conversion = true; break;
        case 'm':
            settings.mime = p[1] != '0';
            // Steps over the 0 so that the loop goes on with the next option letter: "-m0s" turns
            // MIME decoding off and selects Shift_JIS.
            if (p[1] == '0') p++;
            break;
        default: break;
        }
    }
}

void axKanjiFilterUsage(FILE *stream, const char *program)
{
    if (stream == nullptr) return;
    fprintf(stream, "Usage: %s -[options] [file]\n", program != nullptr ? program : "program");
    for (const char *line : kUsageLines) fputs(line, stream);
}
