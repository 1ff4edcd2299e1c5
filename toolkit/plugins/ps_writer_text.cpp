// The PostScript writer's text and fonts: Latin text with the show
// procedures, Japanese text in runs of a Latin font and a CID font, and
// font names as PostScript font names.

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/kanji/locale.h"
#include "base/memory.h"
#include "toolkit/plugins/ps_writer.h"

using ax_ps::put;

namespace {

enum class Encoding { ShiftJIS, UTF8, EUC };

bool startsWith(const char *text, const char *prefix)
{
    return axStrNCaseCmp(text, prefix, int(std::strlen(prefix))) == 0;
}

// A PostScript string's bytes: parentheses and backslashes escaped.
std::string escaped(const char *text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; i++) {
        char c = text[i];
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

Encoding encodingOf(const char *language)
{
    if (axEqLang(language, "ja_JP.SJIS")) return Encoding::ShiftJIS;
    if (axEqLang(language, "ja_JP.utf8")) return Encoding::UTF8;
    return Encoding::EUC;
}

const char *cidFont(const AxPSWriter *ps, Encoding encoding)
{
    bool gothic = startsWith(ps->font_name, "Helvetica");
    switch (encoding) {
    case Encoding::ShiftJIS: return gothic ? "GothicBBB-Medium-RKSJ-H" : "Ryumin-Light-RKSJ-H";
    case Encoding::UTF8: return gothic ? "GothicBBB-Medium-UniJIS-UTF8-H" : "Ryumin-Light-UniJIS-UTF8-H";
    default: return gothic ? "GothicBBB-Medium-EUC-H" : "Ryumin-Light-EUC-H";
    }
}

bool startsDoubleByte(Encoding encoding, unsigned c, unsigned d)
{
    switch (encoding) {
    case Encoding::ShiftJIS:
        return ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) &&
               ((d >= 0x40 && d <= 0x7E) || (d >= 0x80 && d <= 0xFC));
    case Encoding::UTF8: return c >= 0x80 && d >= 0x80 && d <= 0xBF;
    default: return c >= 0x8E && c <= 0xFE && d >= 0xA1 && d <= 0xFE;
    }
}

// The bytes a UTF-8 lead byte announces, itself included.
size_t utf8Length(unsigned c)
{
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    return 2;
}

// One double-byte character at text[i] as hexadecimal bytes; its length.
// A UTF-8 character takes the further bytes its lead announces, but only
// those the text holds, and only continuation bytes.
size_t hexCharacter(Encoding encoding, const unsigned char *text, size_t i, size_t length, std::string *out)
{
    char hex[16];
    snprintf(hex, sizeof hex, "%x %x", text[i], text[i + 1]);
    *out += hex;
    size_t used = 2;
    if (encoding == Encoding::UTF8) {
        size_t wanted = utf8Length(text[i]);
        while (used < wanted && i + used < length && text[i + used] >= 0x80 && text[i + used] <= 0xBF) {
            snprintf(hex, sizeof hex, " %x", text[i + used]);
            *out += hex;
            used++;
        }
    }
    return used;
}

std::string fontMap(const AxPSWriter *ps, const char *text, Encoding encoding)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    size_t length = std::strlen(text);
    const char *cid = cidFont(ps, encoding);
    std::string map = "/strfontmap [ ";
    size_t i = 0;
    while (i < length) {
        auto isDouble = [&](size_t at) {
            return at + 1 < length && startsDoubleByte(encoding, bytes[at], bytes[at + 1]);
        };
        if (isDouble(i)) {
            map += "<";
            bool first = true;
            while (isDouble(i)) {
                if (!first) map += " ";
                first = false;
                i += hexCharacter(encoding, bytes, i, length, &map);
            }
            map += "> /" + std::string(cid) + " ";
        } else {
            size_t start = i;
            while (i < length && !isDouble(i)) i++;
            map += "(" + escaped(text + start, i - start) + ") /" + ps->font_name + " ";
        }
    }
    return map + "] def";
}

bool hasNonAscii(const char *text)
{
    for (const char *p = text; *p; p++)
        if (static_cast<unsigned char>(*p) >= 0x80) return true;
    return false;
}

// Runs of the Latin font and of the CID font of the encoding.
int drawMixedString(AxPSWriter *ps, const char *text, Encoding encoding)
{
    put(ps, "%s\n", fontMap(ps, text, encoding).c_str());
    put(ps, "strfontmap length 2 sub /n exch def\n");
    const char *select = "    i 1 add strfontmap exch get findfont %d scalefont setfont\n";
    if (ps->string_alignment != 0) {
        put(ps, "/totalstrwidth 0 def\n0 2 n {\n    /i exch def\n");
        put(ps, select, ps->scaled_font_size);
        put(ps, "    strfontmap i get\n    stringwidth pop totalstrwidth add\n    /totalstrwidth exch def\n"
                "} for\n");
        put(ps,
            ps->string_alignment == 1 ? "totalstrwidth -2 div 0 rmoveto\n" : "totalstrwidth neg 0 rmoveto\n");
    }
    put(ps, "0 2 n {\n    /i exch def\n");
    put(ps, select, ps->scaled_font_size);
    put(ps, "    strfontmap i get show\n} for\n");
    // The last run may have left the CID font current: later Latin text
    // is shown in the chosen font.
    put(ps, "/%s findfont %d scalefont setfont\n", ps->font_name, ps->scaled_font_size);
    return ps->error ? 0 : 1;
}

} // namespace

int axPSDrawJapaneseString(AxPSWriter *ps, const char *text)
{
    if (!ax_ps::pageOpen(ps) || !text) return 0;
    return drawMixedString(ps, text, encodingOf(ps->language));
}

namespace {

// An X logical font description read by plain "-" splitting.
struct FontRequest {
    std::string family;
    bool bold = false, italic = false, narrow = false, mono = false;
    int size = 0;
};

FontRequest readFontName(const char *name)
{
    FontRequest request;
    if (name[0] != '-') {
        request.family = name;
        return request;
    }
    std::string fields[14];
    int field = -1;
    for (const char *p = name; *p; p++) {
        if (*p == '-') {
            if (++field >= 14) break;
        } else if (field >= 0) {
            fields[field] += *p;
        }
    }
    request.family = fields[1];
    for (const char *weight : {"black", "ultrabold", "heavy", "extrabold", "bold", "semibold", "demibold"})
        if (startsWith(fields[2].c_str(), weight)) request.bold = true;
    request.italic = startsWith(fields[3].c_str(), "i") || startsWith(fields[3].c_str(), "o");
    request.narrow = startsWith(fields[4].c_str(), "narrow");
    request.size = std::atoi(fields[6].c_str());
    request.mono = startsWith(fields[10].c_str(), "m");
    return request;
}

// A name PostScript reads as one literal name: no blanks and none of the
// characters that end a name. A wildcard family asks for any font.
std::string psName(const std::string &family)
{
    if (family == "*") return "Helvetica";
    std::string out;
    for (char c : family)
        if (!std::isspace(static_cast<unsigned char>(c)) && !std::strchr("()<>[]{}/%", c) &&
            static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F)
            out += c;
    return out.empty() ? "Helvetica" : out;
}

// The family as a lower-case run of letters and digits ("DejaVu Sans" and
// fontconfig's "dejavusans" alike).
std::string familyKey(const std::string &family)
{
    std::string key;
    for (char c : family)
        if (std::isalnum(static_cast<unsigned char>(c))) key += static_cast<char>(std::tolower(c));
    return key;
}

// One of the standard PostScript families: an interpreter knows no other
// name for certain, and substitutes Courier for what it does not know.
std::string psFamily(const FontRequest &request)
{
    const std::string key = familyKey(request.family);
    const bool sans = key.find("sans") != std::string::npos;
    if (request.mono || key.rfind("courier", 0) == 0 || key.find("mono") != std::string::npos)
        return "Courier";
    if (key.rfind("century", 0) == 0 || key.rfind("newcentury", 0) == 0) return "NewCenturySchlbk";
    if (key.rfind("times", 0) == 0 || (!sans && key.find("serif") != std::string::npos)) return "Times";
    if (key.rfind("palatino", 0) == 0) return "Palatino";
    return request.narrow ? "Helvetica-Narrow" : "Helvetica";
}

std::string psStyle(const std::string &family, const FontRequest &request)
{
    bool oblique = startsWith(family.c_str(), "Helvetica") || family == "Courier";
    if (request.bold && request.italic) return oblique ? "-BoldOblique" : "-BoldItalic";
    if (request.bold) return "-Bold";
    if (request.italic) return oblique ? "-Oblique" : "-Italic";
    if (family == "Times" || family == "Palatino" || family == "NewCenturySchlbk") return "-Roman";
    return "";
}

void selectFont(AxPSWriter *ps)
{
    if (ax_ps::pageOpen(ps))
        put(ps, "/%s findfont %d scalefont setfont\n", ps->font_name, ps->scaled_font_size);
}

} // namespace

namespace {

// The text's extent, at most an em per character (no Latin or Japanese
// glyph is wider), from below the baseline to the em's top, turned with
// the text.
void addTextInk(AxPSWriter *ps, int x, int y, const char *text)
{
    double characters = 0;
    for (const char *p = text; *p; p++)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) characters++;
    const double size = ps->scaled_font_size;
    const double width = characters * size;
    const double left = ps->string_alignment == 1 ? -width / 2 : ps->string_alignment == 2 ? -width : 0.0;
    const double angle = ps->string_rotation * M_PI / 180.0;
    const double corners[4][2] = {
        {left, -0.3 * size}, {left + width, -0.3 * size}, {left, size}, {left + width, size}};
    for (const auto &c : corners) {
        const double cx = c[0] * std::cos(angle) - c[1] * std::sin(angle);
        const double cy = c[0] * std::sin(angle) + c[1] * std::cos(angle);
        ax_ps::addInk(ps, x + cx, y + cy, 0.0);
    }
}

} // namespace

int axPSDrawString(AxPSWriter *ps, int x, int y, const char *text)
{
    if (!ax_ps::pageOpen(ps) || !text || !*text) return 0;
    addTextInk(ps, ax_ps::toX(ps, x), ax_ps::toY(ps, y), text);
    ax_ps::strokeOpenPath(ps);
    put(ps, "%d %d moveto\n", ax_ps::toX(ps, x), ax_ps::toY(ps, y));
    if (ps->string_rotation != 0)
        put(ps, "currentpoint gsave translate %d rotate 0 0 moveto\n", ps->string_rotation);
    if (axIsJapaneseLocale(ps->language)) {
        axPSDrawJapaneseString(ps, text);
    } else if (hasNonAscii(text)) {
        // Elsewhere text is UTF-8, which no Latin font's encoding shows.
        drawMixedString(ps, text, Encoding::UTF8);
    } else {
        const char *show = ps->string_alignment == 1   ? "Cshow"
                           : ps->string_alignment == 2 ? "Rshow"
                                                       : "Lshow";
        put(ps, "(%s) %s\n", escaped(text, std::strlen(text)).c_str(), show);
    }
    if (ps->string_rotation != 0) put(ps, "grestore\n");
    ax_ps::endPath(ps);
    return ps->error ? 0 : 1;
}

int axPSSetFontName(AxPSWriter *ps, const char *font_name)
{
    if (!ps || !ps->stream || !font_name || !*font_name) return 0;
    FontRequest request = readFontName(font_name);
    std::string family = psFamily(request);
    std::string name = family + psStyle(family, request);
    // A new name is selected at once: text drawn next must not keep the
    // old face until a size change or the next page.
    bool changed = name != ps->font_name;
    axStrCopy(ps->font_name, AX_PS_TEXT_SIZE, name.c_str());
    if (request.size > 0 && request.size != ps->font_size) {
        ps->font_size = request.size;
        ps->scaled_font_size = static_cast<int>(std::floor(ps->unit * request.size + 0.5));
        changed = true;
    }
    if (changed) selectFont(ps);
    return ps->error ? 0 : 1;
}

int axPSSetFontSize(AxPSWriter *ps, int points)
{
    if (!ps || !ps->stream) return 0;
    if (points <= 0) points = 14;
    if (points == ps->font_size) return 1;
    ps->font_size = points;
    ps->scaled_font_size = static_cast<int>(std::floor(ps->unit * points + 0.5));
    selectFont(ps);
    return ps->error ? 0 : 1;
}

int axPSSetPSFontName(AxPSWriter *ps, const char *name)
{
    if (!ps || !ps->stream || !name || !*name) return 0;
    // Kept as given, but never with characters that would end the name.
    axStrCopy(ps->font_name, AX_PS_TEXT_SIZE, psName(name).c_str());
    return 1;
}

int axPSSetStringAlignment(AxPSWriter *ps, int alignment)
{
    if (!ps || !ps->stream) return 0;
    ps->string_alignment = alignment;
    return 1;
}

int axPSSetStringRotation(AxPSWriter *ps, int degrees)
{
    if (!ps || !ps->stream) return 0;
    ps->string_rotation = degrees;
    return 1;
}

const char *axPSGetFontName(AxPSWriter *ps) { return ps && ps->stream ? ps->font_name : nullptr; }

int axPSGetFontSize(AxPSWriter *ps) { return ps && ps->stream ? ps->font_size : 0; }
