// Font names as X logical font descriptions and their LOGFONT form.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "base/kanji/multibyte.h"
#include "toolkit/graphics/graphics.h"

namespace {

// Translates fonts between three forms: a dash-separated X font name, a family with style flags
// and a size, and a Windows LOGFONTA. Parsing splits the name by field number and composing writes
// the same field positions, so the two must change together. The LOGFONTA conversions build on
// them: one goes through the parser, the other shares the name writer. The family is the only
// field whose dashes are escaped, and fixed buffers are filled by one helper that cuts at a whole
// character. The desktop's font families are also listed here, once per run.
constexpr int kDefaultFontSize = 14;

bool hasPrefix(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// Matches by prefix and by case, so "boldface" counts as bold. Whatever matches no word, "*" and
// the empty field included, is medium; a weight composed as "*" therefore reads back as medium.
int weightFlag(const char *field)
{
    for (const char *word : {"black", "ultrabold", "heavy", "extrabold"})
        if (hasPrefix(field, word)) return AX_FONT_BLACK;
    for (const char *word : {"bold", "semibold", "demibold"})
        if (hasPrefix(field, word)) return AX_FONT_BOLD;
    for (const char *word : {"light", "extralight", "thin", "ultralight"})
        if (hasPrefix(field, word)) return AX_FONT_LIGHT;
    return AX_FONT_MEDIUM;
}

// Only the first letter counts, and anything but "i" or "o" is roman, "*" included.
int slantFlag(const char *field)
{
    if (field[0] == 'i') return AX_FONT_ITALIC;
    if (field[0] == 'o') return AX_FONT_OBLIQUE;
    return AX_FONT_ROMAN;
}

// Unlike the weight, the width is matched without regard to case, and an unknown word adds no
// flag.
int setWidthFlag(const char *field)
{
    if (strncasecmp(field, "condensed", 9) == 0) return AX_FONT_CONDENSED;
    if (strncasecmp(field, "narrow", 6) == 0) return AX_FONT_NARROW;
    if (strncasecmp(field, "extended", 8) == 0) return AX_FONT_EXTENDED;
    return 0;
}

int spacingFlag(const char *field)
{
    switch (field[0]) {
    case 'm': return AX_FONT_MONOSPACED;
    case 'c': return AX_FONT_CHARCELL;
    case 'p': return AX_FONT_PROPORTIONAL;
    default: return 0;
    }
}

// Reads the family field at text (after the leading "-"); "\-" stands for a
// "-" unless the "\" is the second byte of a double-byte character.
const char *readFamily(const char *text, std::string *family)
{
    family->clear();
    for (;;) {
        const char *dash = axStrChrMB(text, '-');
        if (!dash) {
            family->append(text);
            return text + strlen(text);
        }
        int at = int(dash - text);
        // For "a\-b-bold" the first dash is at 2 with a "\" before it, so "a" and "-" are stored
        // and reading goes on at "b-bold". The next dash has no "\" before it, so the family is
        // "a-b" and the result points at that dash.
        if (at > 0 && text[at - 1] == '\\' && !axIsTrailByteAtMB(text, at - 1)) {
            family->append(text, size_t(at - 1));
            family->push_back('-');
            text = dash + 1;
            continue;
        }
        family->append(text, size_t(at));
        return dash;
    }
}

// The reverse of readFamily: "a-b" becomes "a\-b", and a null or empty family becomes the wildcard
// "*".
std::string escapeFamily(const char *family)
{
    if (!family || !family[0]) return "*";
    std::string out;
    for (const char *p = family; *p; p++) {
        if (*p == '-' && !axIsTrailByteAtMB(family, int(p - family))) out.push_back('\\');
        out.push_back(*p);
    }
    return out;
}

// Copies text into a fixed buffer, cut at a whole UTF-8 character.
void copyWhole(char *buffer, size_t size, const char *text)
{
    size_t length = strlen(text);
    if (length >= size) {
        // The byte at length is the first one dropped; while it is a continuation byte, the cut
        // would split a character and moves back. With size 4 and "ab" plus a three-byte
        // character, length goes from 3 to 2 and only "ab" is kept. The size must be at least 1.
        length = size - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) length--;
    }
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// The size field as a decimal int; a number beyond an int is the largest
// one rather than what wrapping would leave of it.
int readSize(const char *field)
{
    // A field without digits, such as "*", gives 0.
    long long value = strtoll(field, nullptr, 10);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int screenLogPixelsY(void)
{
    // Measured on the first call and kept for the rest of the run. The result is always positive,
    // so axLOGFONTToFontName can divide by it.
    static int dpi = [] {
        HDC dc = GetDC(nullptr);
        int value = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(nullptr, dc);
        return value > 0 ? value : 96;
    }();
    return dpi;
}

// The buffer must hold AX_FONT_FAMILY_SIZE bytes. Arial, bold, roman, proportional at size 12
// gives "-*-Arial-bold-r-*--12-*-*-*-p-*-*-*": the empty field 5 puts the size at field 6 and the
// spacing at field 10, where axParseFontName reads them. A size of 0 or less is written as "*".
void writeFontName(char *buffer, const std::string &family, const char *weight, const char *slant,
                   const char *spacing, int size)
{
    char size_text[16] = "*";
    if (size > 0) snprintf(size_text, sizeof size_text, "%d", size);
    std::string name =
        "-*-" + family + "-" + weight + "-" + slant + "-*--" + size_text + "-*-*-*-" + spacing + "-*-*-*";
    // The caller's buffer is a path-sized text.
    copyWhole(buffer, AX_FONT_FAMILY_SIZE, name.c_str());
}

} // namespace

// Returns 0 and leaves the outputs alone unless the name starts with "-". Each output may be null;
// a family buffer must hold AX_FONT_FAMILY_SIZE bytes. Fields the name does not reach add no flags
// and leave the size 0.
int axParseFontName(const char *font_name, char *family, int *flags, int *size)
{
    if (!font_name || font_name[0] != '-') return 0;
    std::string family_text = "*";
    int style = 0, points = 0;
    // Field 0, the foundry, is not read.
    const char *p = strchr(font_name + 1, '-');
    // Each round starts with p on the dash before the field and steps over it. The end of the text
    // stops the loop, except at field 1, where an empty family is still read and later becomes
    // "*".
    for (int field = 1; p && (*++p || field == 1); field++) {
        if (field == 1) {
            p = readFamily(p, &family_text);
        } else {
            const char *end = strchr(p, '-');
            // For an empty field p is already on the next dash, so the text is empty and p stays
            // there for the next round.
            std::string text(p, end ? size_t(end - p) : strlen(p));
            if (field == 2)
                style |= weightFlag(text.c_str());
            else if (field == 3)
                style |= slantFlag(text.c_str());
            else if (field == 4)
                style |= setWidthFlag(text.c_str());
            else if (field == 6)
                points = readSize(text.c_str());
            else if (field == 10)
                style |= spacingFlag(text.c_str());
            p = end ? end : p + text.size();
        }
        if (*p != '-') break;
    }
    if (family) copyWhole(family, AX_FONT_FAMILY_SIZE, family_text.empty() ? "*" : family_text.c_str());
    if (flags) *flags = style;
    if (size) *size = points;
    return 1;
}

int axComposeFontName(char *buffer, const char *family, int flags, int size)
{
    if (!buffer) return 0;
    // When several flags are set the heaviest weight wins. The width flags are not written at all:
    // field 4 is always "*".
    const char *weight = flags & AX_FONT_BLACK    ? "black"
                         : flags & AX_FONT_BOLD   ? "bold"
                         : flags & AX_FONT_LIGHT  ? "light"
                         : flags & AX_FONT_MEDIUM ? "medium"
                                                  : "*";
    const char *slant = flags & AX_FONT_OBLIQUE  ? "o"
                        : flags & AX_FONT_ITALIC ? "i"
                        : flags & AX_FONT_ROMAN  ? "r"
                                                 : "*";
    const char *spacing = flags & AX_FONT_CHARCELL       ? "c"
                          : flags & AX_FONT_MONOSPACED   ? "m"
                          : flags & AX_FONT_PROPORTIONAL ? "p"
                                                         : "*";
    writeFontName(buffer, escapeFamily(family), weight, slant, spacing, size);
    return 1;
}

int axFontNameToLOGFONT(const char *font_name, LOGFONTA *font, int convert)
{
    if (!font) return 0;
    char family[AX_FONT_FAMILY_SIZE];
    // The default size serves only names the parser refuses; a parsed name without a size sets it
    // to 0.
    int flags = 0, size = kDefaultFontSize;
    int weight = FW_NORMAL, italic = 0, pitch = DEFAULT_PITCH;
    if (axParseFontName(font_name, family, &flags, &size)) {
        weight = flags & AX_FONT_BLACK ? 900 : flags & AX_FONT_BOLD ? 700 : flags & AX_FONT_LIGHT ? 300 : 400;
        italic = flags & (AX_FONT_ITALIC | AX_FONT_OBLIQUE) ? 1 : 0;
        pitch = flags & AX_FONT_PROPORTIONAL                      ? VARIABLE_PITCH
                : flags & (AX_FONT_MONOSPACED | AX_FONT_CHARCELL) ? FIXED_PITCH
                                                                  : DEFAULT_PITCH;
    } else {
        // A name without the leading "-" is taken as a plain family name, with normal weight and
        // default pitch.
        copyWhole(family, sizeof family, font_name ? font_name : "");
    }
    if (strcasecmp(family, "fixed") == 0) pitch = FIXED_PITCH;
    *font = LOGFONTA{};
    // A negative lfHeight asks for character height, a positive one for cell height. With convert
    // set, 12 points at 96 dots per inch become -16; otherwise the size is passed on as it is.
    font->lfHeight = convert ? -MulDiv(size, screenLogPixelsY(), 72) : size;
    font->lfWeight = weight;
    font->lfItalic = BYTE(italic);
    font->lfCharSet = DEFAULT_CHARSET;
    font->lfQuality = PROOF_QUALITY;
    font->lfPitchAndFamily = BYTE(pitch | FF_MODERN);
    // A longer family is cut at a whole character, never inside one.
    copyWhole(font->lfFaceName, LF_FACESIZE, family);
    return 1;
}

void axLOGFONTToFontName(const LOGFONTA *font, char *buffer)
{
    if (!font || !buffer) return;
    int size = 0;
    // A positive height is taken as the size itself. A height of -16 at 96 dots per inch gives (16
    // * 72 + 48) / 96 = 12, undoing the conversion in axFontNameToLOGFONT; 0 is written as "*".
    if (font->lfHeight > 0)
        size = font->lfHeight;
    else if (font->lfHeight < 0) // MulDiv's rounding, in 64 bits: -lfHeight may not fit an int
        size = int((-int64_t(font->lfHeight) * 72 + screenLogPixelsY() / 2) / screenLogPixelsY());
    // The limits lie so that 300, 400, 700 and 900, the weights axFontNameToLOGFONT sets, return
    // to the words they came from.
    const char *weight = font->lfWeight >= 800   ? "black"
                         : font->lfWeight >= 600 ? "bold"
                         : font->lfWeight > 300  ? "medium"
                                                 : "light";
    // LOGFONTA has one fixed pitch for both kinds, so a monospaced "m" comes back as "c".
    const char *spacing = font->lfPitchAndFamily & VARIABLE_PITCH ? "p"
                          : font->lfPitchAndFamily & FIXED_PITCH  ? "c"
                                                                  : "*";
    // The extra byte ends a face name that fills all of lfFaceName.
    char face[LF_FACESIZE + 1];
    memcpy(face, font->lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE] = '\0';
    writeFontName(buffer, escapeFamily(face[0] ? face : nullptr), weight, font->lfItalic ? "i" : "r", spacing,
                  size);
}

namespace {

int addFamily(const LOGFONTA *font, const TEXTMETRICA *, DWORD, LPARAM data)
{
    reinterpret_cast<std::vector<std::string> *>(data)->push_back(font->lfFaceName);
    // A nonzero result keeps the enumeration going.
    return 1;
}

} // namespace

// The desktop's families, read once: the list lives as long as the
// program, and callers neither change nor free it.
char **axGetFontFamilyListArch(void)
{
    static std::vector<std::string> *names = nullptr;
    static std::vector<char *> *list = nullptr;
    if (!list) {
        names = new std::vector<std::string>;
        LOGFONTA all = {};
        all.lfCharSet = DEFAULT_CHARSET;
        HDC dc = GetDC(nullptr);
        EnumFontFamiliesExA(dc, &all, addFamily, reinterpret_cast<LPARAM>(names), 0);
        ReleaseDC(nullptr, dc);
        list = new std::vector<char *>;
        // Pointers are taken only after the enumeration, since a growing vector would move the
        // strings they point into.
        for (std::string &name : *names) list->push_back(name.data());
        list->push_back(nullptr);
    }
    return names->empty() ? nullptr : list->data();
}

int axIsFontStyleAvailableArch(const char *, int) { return 0; }
