#include "base/paper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The size may be smaller than the real buffer, to test cutting, but must not exceed its 192
// bytes. The prefilled text would show up if a query reported success without writing.
std::string nameOf(uint32_t id, int flags, int size = 192)
{
    char buf[192] = "untouched";
    if (!axGetPaperName(id, flags, buf, size)) return "<none>";
    return buf;
}

std::string sizeTextOf(uint32_t id, int flags)
{
    char buf[192] = "untouched";
    if (!axGetPaperSizeString(id, flags, buf, sizeof(buf))) return "<none>";
    return buf;
}

// ISO 216 and JIS: each size is the previous one halved across its longer
// side, rounded down to the millimetre.
TEST(Paper, MetricSeriesHalveFromSizeZero)
{
    // Only size zero is given; the loop derives the others. A0 is 841 x 1189, so A1 is floor(1189
    // / 2) = 594 by 841.
    struct Series {
        uint32_t base;
        const char *prefix;
        double width0, height0;
    } series[] = {{AX_PAPER_ISO_A, "A", 841, 1189},
                  {AX_PAPER_ISO_B, "ISO B", 1000, 1414},
                  {AX_PAPER_JIS_B, "JIS B", 1030, 1456}};
    for (const Series &s : series) {
        double w = s.width0, h = s.height0;
        for (int n = 0; n <= 6; n++) {
            double width = 0, height = 0;
            ASSERT_EQ(axGetPaperSize(s.base + n, 0, &width, &height), 1) << s.prefix << n;
            EXPECT_EQ(width, w) << s.prefix << n;
            EXPECT_EQ(height, h) << s.prefix << n;
            EXPECT_EQ(nameOf(s.base + n, 0), s.prefix + std::to_string(n));
            // The half must be taken before h is overwritten, since the old width becomes the new
            // height.
            double half = floor(h / 2);
            h = w;
            w = half;
        }
    }
    double w = 0, h = 0;
    // Offsets 11 and 12 go the other way, to sizes above A0: 2 x 841 = 1682 gives 1189 x 1682, and
    // 2 x 1189 = 2378 gives 1682 x 2378.
    axGetPaperSize(AX_PAPER_ISO_A + 11, 0, &w, &h);
    EXPECT_EQ(w, 1189);
    EXPECT_EQ(h, 1682);
    axGetPaperSize(AX_PAPER_ISO_A + 12, 0, &w, &h);
    EXPECT_EQ(w, 1682);
    EXPECT_EQ(h, 2378);
    EXPECT_EQ(nameOf(AX_PAPER_ISO_A + 12, 0), "4A0");
}

// The North American and architectural papers are whole or half inches,
// rounded to the millimetre.
TEST(Paper, InchPapersAreTheirInchSizesInMillimetres)
{
    // Sizes are in inches and are rounded to the nearest millimetre below: 8.5 x 25.4 = 215.9
    // gives 216, and 11 x 25.4 = 279.4 gives 279. The ANSI and Arch letters run against the
    // offsets, with A at 4 and E at 0.
    struct Case {
        uint32_t id;
        const char *name;
        double width_in, height_in;
    } cases[] = {
        {0x10, "Letter", 8.5, 11},
        {0x80000010u, "Government Letter", 8, 10.5},
        {0x20, "Legal", 8.5, 14},
        {0x40, "Tabloid", 11, 17},
        {0x100, "Statement", 5.5, 8.5},
        {0x200, "Quarto", 8, 10},
        {0x400, "Foolscap, Folio", 8, 13},
        {0x800, "Executive, Monarch", 7.25, 10.5},
        {AX_PAPER_ANSI + 4, "ANSI A", 8.5, 11},
        {AX_PAPER_ANSI + 3, "ANSI B", 11, 17},
        {AX_PAPER_ANSI + 2, "ANSI C", 17, 22},
        {AX_PAPER_ANSI + 1, "ANSI D", 22, 34},
        {AX_PAPER_ANSI + 0, "ANSI E", 34, 44},
        {AX_PAPER_ARCH + 4, "Arch A", 9, 12},
        {AX_PAPER_ARCH + 3, "Arch B", 12, 18},
        {AX_PAPER_ARCH + 2, "Arch C", 18, 24},
        {AX_PAPER_ARCH + 1, "Arch D", 24, 36},
        {AX_PAPER_ARCH + 0, "Arch E", 36, 48},
        {AX_PAPER_ARCH + 5, "Arch E1", 30, 42},
    };
    for (const Case &c : cases) {
        double w = 0, h = 0;
        ASSERT_EQ(axGetPaperSize(c.id, 0, &w, &h), 1) << c.name;
        EXPECT_EQ(w, floor(c.width_in * 25.4 + 0.5)) << c.name;
        EXPECT_EQ(h, floor(c.height_in * 25.4 + 0.5)) << c.name;
        EXPECT_EQ(nameOf(c.id, 0), c.name);
    }
    // The postcard is defined in millimetres, so it is checked apart from the inch table.
    double w = 0, h = 0;
    axGetPaperSize(0x80, 0, &w, &h);
    EXPECT_EQ(nameOf(0x80, 0), "Japanese Hagaki");
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 148);
}

TEST(Paper, LandscapeSwapsWidthAndHeight)
{
    // Only the bit worth 16 turns the paper: 16 and 48 (32 + 16) swap the sides, while 32 and 1 do
    // not.
    struct Case {
        int orientation;
        double width, height;
    } cases[] = {{0, 210, 297}, {16, 297, 210}, {48, 297, 210}, {32, 210, 297}, {1, 210, 297}};
    for (const Case &c : cases) {
        double w = 0, h = 0;
        EXPECT_EQ(axGetPaperSize(AX_PAPER_ISO_A + 4, c.orientation, &w, &h), 1);
        EXPECT_EQ(w, c.width) << c.orientation;
        EXPECT_EQ(h, c.height) << c.orientation;
    }
    double h = 0;
    // Either side may be left out by passing null; the swap still applies to the other.
    EXPECT_EQ(axGetPaperSize(AX_PAPER_ISO_A + 4, 16, nullptr, &h), 1);
    EXPECT_EQ(h, 210);
}

TEST(Paper, UnknownIdsFail)
{
    // Includes the first offset after A6 and the first after the ANSI papers, where a range check
    // could be off by one.
    const uint32_t unknown[] = {0, AX_PAPER_ISO_A + 7, 0x80000000u, 0x1000, AX_PAPER_ANSI + 5};
    for (uint32_t id : unknown) {
        // The -1 must survive, because a failed query leaves the outputs untouched.
        double w = -1;
        EXPECT_EQ(axGetPaperSize(id, 0, &w, nullptr), 0) << id;
        EXPECT_EQ(w, -1);
        EXPECT_EQ(nameOf(id, 0), "<none>");
        EXPECT_EQ(sizeTextOf(id, 0), "<none>");
    }
}

TEST(Paper, SizeTexts)
{
    // The flags combine: 0x1 puts the unit after both numbers, 0x2 writes inches as a quote mark
    // and changes nothing for millimetres, 0x4 drops the unit, 0x8 drops the spaces and 0x100
    // selects inches. Inches have one decimal, and a zero decimal is left out: A4 is 210 / 25.4 =
    // 8.27, shown as 8.3, while Letter's height is shown as 11.
    struct Case {
        uint32_t id;
        int flags;
        const char *text;
    } cases[] = {
        {AX_PAPER_ISO_A + 4, 0, "210 x 297 mm"},
        {AX_PAPER_ISO_A + 4, 0x1, "210 mm x 297 mm"},
        {AX_PAPER_ISO_A + 4, 0x8, "210x297mm"},
        {AX_PAPER_ISO_A + 4, 0x9, "210mmx297mm"},
        {AX_PAPER_ISO_A + 4, 0x4, "210 x 297"},
        {AX_PAPER_ISO_A + 4, 0xC, "210x297"},
        {AX_PAPER_ISO_A + 4, 0x2, "210 x 297 mm"},
        {AX_PAPER_ISO_A + 4, 0x100, "8.3 x 11.7 in"},
        {0x10, 0x104, "8.5 x 11"},
        {0x10, 0x100, "8.5 x 11 in"},
        {0x10, 0x102, "8.5 x 11\""},
        {0x10, 0x103, "8.5\" x 11\""},
        {0x10, 0x108, "8.5x11in"},
        {0x10, 0x109, "8.5inx11in"},
        {0x10, 0x10A, "8.5x11\""},
        {AX_PAPER_ARCH + 4, 0x100, "9 x 12 in"},
        {0x800, 0x100, "7.2 x 10.5 in"},
    };
    for (const Case &c : cases) EXPECT_EQ(sizeTextOf(c.id, c.flags), c.text) << std::hex << c.flags;
}

TEST(Paper, NameWithSizeAndCutToTheBuffer)
{
    // Flag 0x40 adds the size in parentheses, and the other flags shape that part: 0x149 is 0x100
    // + 0x40 + 0x8 + 0x1.
    EXPECT_EQ(nameOf(AX_PAPER_ISO_A + 4, 0x40), "A4 (210 x 297 mm)");
    EXPECT_EQ(nameOf(0x10, 0x149), "Letter (8.5inx11in)");
    // The size includes the terminator, so 6 leaves room for five characters.
    EXPECT_EQ(nameOf(0x800, 0, 6), "Execu");
    EXPECT_EQ(nameOf(AX_PAPER_ISO_A + 4, 0x40, 8), "A4 (210");
    char buf[4] = "abc";
    // A null buffer or a size of zero is refused, and in the second case the buffer keeps its
    // text.
    EXPECT_EQ(axGetPaperName(AX_PAPER_ISO_A + 4, 0, nullptr, 10), 0);
    EXPECT_EQ(axGetPaperName(AX_PAPER_ISO_A + 4, 0, buf, 0), 0);
    EXPECT_STREQ(buf, "abc");
}

} // namespace
