/*
 * Describes paper formats from one constant table of portrait sizes in whole millimetres. Lookups
 * by id go through findPaper, and the text functions pass the row found to formatSize, which
 * builds the size text with formatLength and unitOf. axMatchPaperSize works the other way,
 * scanning the table for a row that fits given dimensions. Nothing here changes shared state, so
 * calls can come in any order.
 */
#include "base/paper.h"

#include <cmath>
#include <cstdio>

#include "base/memory.h"
#include "base/numeric.h"

namespace {

struct Paper {
    uint32_t id;
    const char *name;
    double width, height;
};

// Rows must stay portrait, since landscape is made by swapping the two sizes. Row order matters
// too: the first fit wins in axMatchPaperSize, so 216 x 279 gives Letter and not ANSI A, and
// axGetPaperIdAt exposes the order to callers.
constexpr Paper kPapers[] = {
    {AX_PAPER_ISO_A + 0, "A0", 841, 1189},
    {AX_PAPER_ISO_A + 1, "A1", 594, 841},
    {AX_PAPER_ISO_A + 2, "A2", 420, 594},
    {AX_PAPER_ISO_A + 3, "A3", 297, 420},
    {AX_PAPER_ISO_A + 4, "A4", 210, 297},
    {AX_PAPER_ISO_A + 5, "A5", 148, 210},
    {AX_PAPER_ISO_A + 6, "A6", 105, 148},
    {AX_PAPER_ISO_A + 11, "2A0", 1189, 1682},
    {AX_PAPER_ISO_A + 12, "4A0", 1682, 2378},
    {AX_PAPER_ISO_B + 0, "ISO B0", 1000, 1414},
    {AX_PAPER_ISO_B + 1, "ISO B1", 707, 1000},
    {AX_PAPER_ISO_B + 2, "ISO B2", 500, 707},
    {AX_PAPER_ISO_B + 3, "ISO B3", 353, 500},
    {AX_PAPER_ISO_B + 4, "ISO B4", 250, 353},
    {AX_PAPER_ISO_B + 5, "ISO B5", 176, 250},
    {AX_PAPER_ISO_B + 6, "ISO B6", 125, 176},
    {AX_PAPER_JIS_B + 0, "JIS B0", 1030, 1456},
    {AX_PAPER_JIS_B + 1, "JIS B1", 728, 1030},
    {AX_PAPER_JIS_B + 2, "JIS B2", 515, 728},
    {AX_PAPER_JIS_B + 3, "JIS B3", 364, 515},
    {AX_PAPER_JIS_B + 4, "JIS B4", 257, 364},
    {AX_PAPER_JIS_B + 5, "JIS B5", 182, 257},
    {AX_PAPER_JIS_B + 6, "JIS B6", 128, 182},
    {0x10, "Letter", 216, 279},
    {0x80000000u + 0x10, "Government Letter", 203, 267},
    {0x20, "Legal", 216, 356},
    {0x40, "Tabloid", 279, 432},
    {0x80, "Japanese Hagaki", 100, 148},
    {0x100, "Statement", 140, 216},
    {0x200, "Quarto", 203, 254},
    {0x400, "Foolscap, Folio", 203, 330},
    {0x800, "Executive, Monarch", 184, 267},
    {AX_PAPER_ANSI + 4, "ANSI A", 216, 279},
    {AX_PAPER_ANSI + 3, "ANSI B", 279, 432},
    {AX_PAPER_ANSI + 2, "ANSI C", 432, 559},
    {AX_PAPER_ANSI + 1, "ANSI D", 559, 864},
    {AX_PAPER_ANSI + 0, "ANSI E", 864, 1118},
    {AX_PAPER_ARCH + 4, "Arch A", 229, 305},
    {AX_PAPER_ARCH + 3, "Arch B", 305, 457},
    {AX_PAPER_ARCH + 2, "Arch C", 457, 610},
    {AX_PAPER_ARCH + 1, "Arch D", 610, 914},
    {AX_PAPER_ARCH + 0, "Arch E", 914, 1219},
    {AX_PAPER_ARCH + 5, "Arch E1", 762, 1067},
};

const Paper *findPaper(uint32_t id)
{
    // Id 0 stands for no paper, the value axGetPaperIdAt returns outside the table, so no row may
    // use it.
    if (id == 0) return nullptr;
    for (const Paper &paper : kPapers)
        if (paper.id == id) return &paper;
    return nullptr;
}

// Whole numbers lose their decimals; others keep one.
void formatLength(char *buf, int size, double value)
{
    // The 0.1 tolerance absorbs the table's rounding to whole millimetres: 279 mm is 10.98 inches
    // and prints as 11, while 216 mm is 8.504 inches and prints as 8.5.
    double rounded = axRound(value);
    if (fabs(value - rounded) <= 0.1)
        snprintf(buf, static_cast<size_t>(size), "%.0f", rounded);
    else
        snprintf(buf, static_cast<size_t>(size), "%.1f", floor(10.0 * value + 0.5) / 10.0);
}

const char *unitOf(int flags)
{
    // AX_PAPER_NO_UNIT overrides the other unit flags, and the quote mark counts only together
    // with AX_PAPER_INCH.
    if (flags & AX_PAPER_NO_UNIT) return "";
    bool no_blank = (flags & AX_PAPER_NO_BLANK) != 0;
    if (flags & AX_PAPER_INCH) {
        if (flags & AX_PAPER_UNIT_QUOTE) return "\"";
        return no_blank ? "in" : " in";
    }
    return no_blank ? "mm" : " mm";
}

void formatSize(const Paper &paper, int flags, char *buf, int size)
{
    double w = paper.width, h = paper.height;
    if (flags & AX_PAPER_INCH) {
        w /= 25.4;
        h /= 25.4;
    }
    char width_text[64], height_text[64];
    formatLength(width_text, sizeof(width_text), w);
    formatLength(height_text, sizeof(height_text), h);
    const char *unit = unitOf(flags);
    // The height carries the unit in either case; the width repeats it only on request. A4 gives
    // "210 x 297 mm" with no flags and "210mmx297mm" with AX_PAPER_UNIT_BOTH and
    // AX_PAPER_NO_BLANK.
    const char *width_unit = (flags & AX_PAPER_UNIT_BOTH) ? unit : "";
    const char *times = (flags & AX_PAPER_NO_BLANK) ? "x" : " x ";
    snprintf(buf, static_cast<size_t>(size), "%s%s%s%s%s", width_text, width_unit, times, height_text, unit);
}

} // namespace

// Either output pointer may be null. An unknown id returns 0 and leaves both outputs untouched.
int axGetPaperSize(uint32_t id, int orientation, double *width, double *height)
{
    const Paper *paper = findPaper(id);
    if (paper == nullptr) return 0;
    bool landscape = orientation == AX_PAPER_LANDSCAPE || orientation == AX_PAPER_LANDSCAPE2;
    if (width != nullptr) *width = landscape ? paper->height : paper->width;
    if (height != nullptr) *height = landscape ? paper->width : paper->height;
    return 1;
}

// A text longer than the buffer is cut by snprintf and still returns 1.
int axGetPaperSizeString(uint32_t id, int flags, char *buf, int size)
{
    const Paper *paper = findPaper(id);
    if (paper == nullptr || buf == nullptr || size <= 0) return 0;
    formatSize(*paper, flags, buf, size);
    return 1;
}

int axGetPaperName(uint32_t id, int flags, char *buf, int size)
{
    const Paper *paper = findPaper(id);
    if (paper == nullptr || buf == nullptr || size <= 0) return 0;
    axStrCopy(buf, size, paper->name);
    if (flags & AX_PAPER_WITH_SIZE) {
        char text[192];
        formatSize(*paper, flags, text, sizeof(text));
        axStrCat(buf, size, " (");
        axStrCat(buf, size, text);
        axStrCat(buf, size, ")");
    }
    return 1;
}

int axMatchPaperSize(double width, double height, uint32_t *id, int *orientation)
{
    double w = floor(width + 0.5), h = floor(height + 0.5);
    // Both sides are whole numbers here, so the strict test accepts a difference of at most 1 mm:
    // a width of 211.4 rounds to 211 and fits A4's 210, while 211.5 rounds to 212 and does not.
    auto near = [](double a, double b) { return fabs(a - b) < 2.0; };
    // The whole table is tried upright before any row is tried turned, so 297 x 210 reaches A4
    // only in the second pass.
    for (int turned = 0; turned < 2; turned++) {
        for (const Paper &paper : kPapers) {
            double pw = turned ? paper.height : paper.width, ph = turned ? paper.width : paper.height;
            if (!near(pw, w) || !near(ph, h)) continue;
            if (id != nullptr) *id = paper.id;
            if (orientation != nullptr) *orientation = turned ? AX_PAPER_LANDSCAPE : 0;
            return 1;
        }
    }
    return 0;
}

uint32_t axGetPaperIdAt(int index)
{
    constexpr int count = static_cast<int>(sizeof(kPapers) / sizeof(kPapers[0]));
    return index >= 0 && index < count ? kPapers[index].id : 0;
}
