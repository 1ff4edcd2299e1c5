// Graphics objects: colour names, HSL against colorsys, font names and their
// LOGFONT form, the object's life on the graphics list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/win/draw_win.h"

namespace {

// Runs mostly on tables whose rows pair an input with its exact result, and where a conversion has
// a way back the result is often converted again. Pixels are COLORREF values with red in the low
// byte; ColorCase serves both directions, from name to pixel and from pixel to name. The colour,
// HSL and font tests need no fixture, though those that turn a LOGFONT into a name call
// nativeTestInitialize first. The graphics object tests run on ToolkitTest, because named objects
// live on a shared list, and they destroy what they create.
struct ColorCase {
    const char *name;
    long pixel;
};

TEST(ColorNames, LookupsFollowTheXListAndTheHashForm)
{
    // "#FF8000" has red FF, green 80 and blue 00, so its pixel is 0x0080FF. A hash form that is
    // too short, an unknown or empty name and a null all give 0, which is also the pixel of
    // "grey0": the result alone does not tell a failure from black.
    const ColorCase cases[] = {
        {"#FF8000", 0x0080FF},
        {"#ff8000", 0x0080FF},
        {"#12", 0},
        {"Red", 0x0000FF},
        {"red", 0x0000FF},
        {"RED", 0x0000FF},
        {"no such colour", 0},
        {"", 0},
        {nullptr, 0},
        {"ghost white", 0xFFF8F8},
        {"GhostWhite", 0xFFF8F8},
        {"SlateBlue1", 0xFF6F83},
        {"gray100", 0xFFFFFF},
        {"grey0", 0},
        {"light goldenrod yellow", 0xD2FAFA},
        {"LightGreen", 0x90EE90},
        {"DarkRed", 0x00008B},
        {"silver", 0xC0C0C0},
        {"max", 0xFFFFFF},
        {"navajo white", 0xADDEFF},
        {"DebianRed", 0},
    };
    // A null char pointer must not be streamed, so the message spells that row out.
    for (const ColorCase &c : cases)
        EXPECT_EQ(axColorNameToPixelArch(c.name), c.pixel) << (c.name ? c.name : "NULL");
}

TEST(ColorNames, TableHoldsEveryXNameAndTheFixedRows)
{
    // Every row of the system's list, in file order, reads back its own values.
    std::ifstream rgb("/etc/X11/rgb.txt");
    if (!rgb) GTEST_SKIP() << "no X colour list on this machine";
    std::string line;
    int checked = 0;
    while (std::getline(rgb, line)) {
        if (line.empty() || line[0] == '!') continue;
        std::istringstream in(line);
        int r, g, b;
        in >> r >> g >> b;
        std::string name;
        // Skipping the blanks and then reading to the end of the line keeps names of several words
        // whole.
        std::getline(in >> std::ws, name);
        if (name == "DebianRed") continue; // the distribution's own, not an X name
        EXPECT_EQ(axColorNameToPixelArch(name.c_str()), long(r | g << 8 | b << 16)) << name;
        checked++;
    }
    // The two rows taken off are the list's own white and black, and the five added are the fixed
    // rows and silver: 752 - 2 + 5 = 755.
    EXPECT_EQ(axGetColorNameCount(), checked - 2 + 5);
    // 4 fixed rows, the 752 X names without their white and black, silver.
    EXPECT_EQ(axGetColorNameCount(), 755);
    EXPECT_STREQ(axGetColorNameAt(0, nullptr), "white");
    EXPECT_STREQ(axGetColorNameAt(3, nullptr), "min");
    EXPECT_STREQ(axGetColorNameAt(4, nullptr), "snow");
    EXPECT_STREQ(axGetColorNameAt(axGetColorNameCount() - 1, nullptr), "silver");
}

TEST(ColorNames, PixelNamesTakeTheFirstRow)
{
    // White, max and gray100 share the pixel 0xFFFFFF, and the answer has to be white, the table's
    // row 0. A pixel without a row comes back in the hash form, red first and in lower case:
    // 0x5107D7 gives "#d70751".
    const ColorCase cases[] = {
        {"white", 0xFFFFFF},   {"black", 0},       {"silver", 0xC0C0C0},
        {"#010203", 0x030201}, {"snow", 0xFAFAFF}, {"#d70751", 0x5107D7},
    };
    char buffer[AX_COLOR_NAME_SIZE];
    for (const ColorCase &c : cases) {
        ASSERT_EQ(axPixelToColorName(c.pixel, buffer), 1);
        EXPECT_STREQ(buffer, c.name);
    }
    EXPECT_EQ(axPixelToColorName(0, nullptr), 0);
    int red = -1, blue = -1;
    // A null pointer skips that channel. 0x6A240A has red 0x0A in its low byte and blue 0x6A in
    // its high one.
    axPixelToRGB(0x6A240A, &red, nullptr, &blue);
    EXPECT_EQ(red, 0x0A);
    EXPECT_EQ(blue, 0x6A);
}

TEST(Hsl, MatchesColorsysBothWays)
{
    std::ifstream in(std::string(AX_FIXTURE_DIR) + "/toolkit/hsl.txt");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line[0] == '#') continue;
        std::istringstream fields(line);
        double h, s, l, r, g, b;
        fields >> h >> s >> l >> r >> g >> b;
        double rr, gg, bb;
        axHSLToRGB(&rr, &gg, &bb, h, s, l);
        EXPECT_NEAR(rr, r, 1e-12) << line;
        EXPECT_NEAR(gg, g, 1e-12) << line;
        EXPECT_NEAR(bb, b, 1e-12) << line;
        // Back again: the same colour, whatever hue a grey or black takes.
        double h2, s2, l2;
        axRGBToHSL(&h2, &s2, &l2, r, g, b);
        axHSLToRGB(&rr, &gg, &bb, h2, s2, l2);
        EXPECT_NEAR(rr, r, 1e-12) << line;
        EXPECT_NEAR(gg, g, 1e-12) << line;
        EXPECT_NEAR(bb, b, 1e-12) << line;
        // Lightness is the mean of the largest and smallest channel, so the colour fixes it. Hue
        // and saturation are not compared, since a grey leaves the hue open.
        EXPECT_NEAR(l2, l, 1e-12) << line;
        rows++;
    }
    // An empty fixture would otherwise pass without a single comparison.
    EXPECT_GT(rows, 100);
    double r, g, b;
    // The hue wraps and the saturation is limited to 1: -120 degrees is 240, which at lightness
    // 0.5 gives pure blue.
    axHSLToRGB(&r, &g, &b, -120, 2, 0.5);
    EXPECT_DOUBLE_EQ(r, 0);
    EXPECT_DOUBLE_EQ(g, 0);
    EXPECT_DOUBLE_EQ(b, 1);
}

// One row serves two functions: family, flags and size are what axParseFontName returns, while the
// LOGFONTA made from the same name is checked against family, size and the last three fields.
struct FontCase {
    const char *name;
    const char *family;
    int flags;
    int size;
    LONG weight;
    BYTE italic;
    BYTE pitch_and_family;
};

TEST(FontNames, ParseAndLogfontTable)
{
    // Flags hold bits for weight (light 0x10, medium 0x20, bold and demibold 0x40, heavy 0x80),
    // slant (r 0x1, i 0x2, o 0x4), width (condensed 0x2000, narrow 0x4000) and spacing (m 0x10000,
    // c 0x20000, p 0x40000). A star counts as medium for the weight and as r for the slant, but
    // sets no spacing bit. A name that stops after the family gives flags 0 and size 0.
    const FontCase cases[] = {
        {"-*-Times-bold-i-normal--12-*-*-*-p-*-*-*", "Times", 0x40 | 0x2 | 0x40000, 12, 700, 1,
         VARIABLE_PITCH | FF_MODERN},
        {"-*-My\\-Font-light-o-condensed--9-*-*-*-m-*-*-*", "My-Font", 0x10 | 0x4 | 0x2000 | 0x10000, 9, 300,
         1, FIXED_PITCH | FF_MODERN},
        {"-*-*-*-*-*--*-*-*-*-*-*-*-*", "*", 0x20 | 0x1, 0, 400, 0, FF_MODERN},
        {"-*-*-medium-r-normal--8-*-*-*-*-*-*-*", "*", 0x20 | 0x1, 8, 400, 0, FF_MODERN},
        {"-*-Sans-heavy-r-Narrow--10-*-*-*-c-*-*-*", "Sans", 0x80 | 0x1 | 0x4000 | 0x20000, 10, 900, 0,
         FIXED_PITCH | FF_MODERN},
        {"-*-fixed", "fixed", 0, 0, 400, 0, FIXED_PITCH | FF_MODERN},
        {"-*-\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf-demibold-r-normal--11-*-*-*-p-*-*-*",
         "\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf", 0x40 | 0x1 | 0x40000, 11, 700, 0,
         VARIABLE_PITCH | FF_MODERN},
    };
    for (const FontCase &c : cases) {
        SCOPED_TRACE(c.name);
        char family[AX_FONT_FAMILY_SIZE];
        // Neither -1 is an expected result, so an output left unwritten shows even in the row
        // whose flags and size are 0.
        int flags = -1, size = -1;
        ASSERT_EQ(axParseFontName(c.name, family, &flags, &size), 1);
        EXPECT_STREQ(family, c.family);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(size, c.size);
        LOGFONTA font;
        ASSERT_EQ(axFontNameToLOGFONT(c.name, &font, 0), 1);
        EXPECT_EQ(font.lfHeight, c.size);
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(font.lfItalic, c.italic);
        // Both m and c become FIXED_PITCH and a star sets no pitch. The family "fixed" gets
        // FIXED_PITCH although its flags hold no spacing bit.
        EXPECT_EQ(font.lfPitchAndFamily, c.pitch_and_family);
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(font.lfQuality, PROOF_QUALITY);
        EXPECT_STREQ(font.lfFaceName, c.family);
    }
}

TEST(FontNames, PlainNamesAndRefusals)
{
    LOGFONTA font;
    ASSERT_EQ(axFontNameToLOGFONT("fixed", &font, 0), 1);
    EXPECT_STREQ(font.lfFaceName, "fixed");
    EXPECT_EQ(font.lfHeight, 14);
    EXPECT_EQ(font.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
    // The parser refuses the plain name that axFontNameToLOGFONT has just accepted, so success of
    // one says nothing about the other.
    EXPECT_EQ(axParseFontName("fixed", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(axParseFontName(nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(axFontNameToLOGFONT(nullptr, &font, 0), 1);
    EXPECT_STREQ(font.lfFaceName, "");
    EXPECT_EQ(font.lfWeight, 400);
}

TEST(FontNames, LongFaceNamesAreCutAtAWholeCharacter)
{
    // Eleven three-byte characters: 33 bytes, one more than the face field holds.
    std::string family;
    for (int i = 0; i < 11; i++) family += "\xe6\x97\xa5";
    LOGFONTA font;
    axFontNameToLOGFONT(("-*-" + family + "-medium-r-normal--12-*-*-*-*-*-*-*").c_str(), &font, 0);
    // The face field has 32 bytes with its terminator, so 31 bytes of text fit. Ten characters
    // take 30, and the one byte left over would hold a broken piece of the eleventh.
    EXPECT_EQ(strlen(font.lfFaceName), 30u);
    EXPECT_EQ(family.compare(0, 30, font.lfFaceName), 0);
}

TEST(FontNames, SizesBeyondAnIntSaturate)
{
    // A size too large for an int is the largest one, not what is left
    // after wrapping.
    int size = 0;
    // 4294967298 is 2^32 + 2, so wrapping to 32 bits would give the believable size 2.
    ASSERT_EQ(axParseFontName("-*-Sans-medium-r-normal--4294967298-*-*-*-*-*-*-*", nullptr, nullptr, &size),
              1);
    EXPECT_EQ(size, INT32_MAX);
    LOGFONTA font;
    // Twenty nines exceed 64 bits as well, so reading into a wider integer is not enough by
    // itself.
    ASSERT_EQ(axFontNameToLOGFONT("-*-Sans-medium-r-normal--99999999999999999999-*-*-*-*-*-*-*", &font, 0),
              1);
    EXPECT_EQ(font.lfHeight, INT32_MAX);

    // The largest em height of a LOGFONT has a point size.
    nativeTestInitialize();
    font = LOGFONTA{};
    font.lfHeight = INT32_MIN;
    font.lfWeight = 400;
    strcpy(font.lfFaceName, "Sans");
    char buffer[AX_FONT_FAMILY_SIZE];
    // The magnitude of INT32_MIN, 2147483648, does not fit an int, so it has to be widened before
    // it is negated and scaled: 2147483648 * 72 / 96 = 1610612736.
    axLOGFONTToFontName(&font, buffer);
    EXPECT_STREQ(buffer, "-*-Sans-medium-r-*--1610612736-*-*-*-*-*-*-*");
}

struct ComposeCase {
    const char *family;
    int flags;
    int size;
    const char *name;
};

TEST(FontNames, ComposeTable)
{
    // Where several bits of one field are set, one wins: 0x80 over 0x40 gives black and 0x20000
    // over 0x10000 gives c, but 0x10 over 0x20 gives light, so it is not simply the highest bit. A
    // null family becomes a star and size 0 an empty field.
    const ComposeCase cases[] = {
        {"My-Font", 0x40 | 0x2 | 0x40000, 12, "-*-My\\-Font-bold-i-*--12-*-*-*-p-*-*-*"},
        {nullptr, 0, 0, "-*-*-*-*-*--*-*-*-*-*-*-*-*"},
        {"Serif", 0x80 | 0x40 | 0x4 | 0x1 | 0x20000 | 0x10000, 30, "-*-Serif-black-o-*--30-*-*-*-c-*-*-*"},
        {"Mono", 0x10 | 0x20 | 0x1 | 0x10000, 8, "-*-Mono-light-r-*--8-*-*-*-m-*-*-*"},
    };
    for (const ComposeCase &c : cases) {
        char buffer[AX_FONT_FAMILY_SIZE];
        ASSERT_EQ(axComposeFontName(buffer, c.family, c.flags, c.size), 1);
        EXPECT_STREQ(buffer, c.name);
        char family[AX_FONT_FAMILY_SIZE];
        int flags = 0, size = 0;
        ASSERT_EQ(axParseFontName(buffer, family, &flags, &size), 1);
        EXPECT_STREQ(family, c.family ? c.family : "*");
        // The flags are not compared, because they need not survive: flags 0 composes to stars,
        // which parse as 0x20 | 0x1.
        EXPECT_EQ(size, c.size);
    }
    EXPECT_EQ(axComposeFontName(nullptr, "x", 0, 1), 0);
}

TEST(FontNames, LogfontToName)
{
    // A negative height is an em height in pixels and is turned into points, 16 * 72 / 96 = 12,
    // while a positive one is kept and 0 becomes a star. FIXED_PITCH comes back as c, so an m name
    // does not survive the way through a LOGFONT.
    struct Case {
        LONG height, weight;
        BYTE italic, pitch;
        const char *face;
        const char *name;
    } cases[] = {
        {-16, 400, 0, VARIABLE_PITCH, "Sans", "-*-Sans-medium-r-*--12-*-*-*-p-*-*-*"},
        {0, 700, 1, FIXED_PITCH, "A-B", "-*-A\\-B-bold-i-*--*-*-*-*-c-*-*-*"},
        {20, 900, 0, 0, "", "-*-*-black-r-*--20-*-*-*-*-*-*-*"},
        {10, 300, 0, 0, "Thin", "-*-Thin-light-r-*--10-*-*-*-*-*-*-*"},
    };
    nativeTestInitialize();
    for (const Case &c : cases) {
        LOGFONTA font{};
        font.lfHeight = c.height;
        font.lfWeight = c.weight;
        font.lfItalic = c.italic;
        font.lfPitchAndFamily = c.pitch;
        strcpy(font.lfFaceName, c.face);
        char buffer[AX_FONT_FAMILY_SIZE];
        axLOGFONTToFontName(&font, buffer);
        EXPECT_STREQ(buffer, c.name);
    }
}

class GraphicsObjectTest : public ToolkitTest {};

// The pixels of a text drawn with the object's rotation about the middle
// of a small surface.
std::vector<COLORREF> turnedText(AxGraphics *graphics)
{
    constexpr int kSide = 64;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's context, since one made from a new memory context would
    // be monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSide, kSide);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
    axDrawStringWin(dc, graphics, kSide / 2, kSide / 2, "Ax");
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++) pixels.push_back(GetPixel(dc, x, y));
    // The old bitmap goes back first, so that ours is no longer selected when it is deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

TEST_F(GraphicsObjectTest, NamedObjectsAreReusedAndUnnamedOnesNumbered)
{
    AxGraphics *first = axGetFirstGraphics();
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->object.name, "axTopLevelGraphics");

    AxGraphics *g = axCreateGraphics("Foreground", "SForeground", "red", "iLineWidth", 3, nullptr);
    ASSERT_TRUE(g);
    EXPECT_EQ(axGetForegroundPixel(g), 0x0000FF);
    EXPECT_EQ(axGetBackgroundPixel(g), 0xFFFFFF);
    // Creating under a name in use returns the existing object with the new attributes applied;
    // those not mentioned stay, as the line width of 3 shows.
    EXPECT_EQ(axCreateGraphics("Foreground", "SBackground", "#102030", nullptr), g);
    EXPECT_EQ(axGetBackgroundPixel(g), 0x302010);
    EXPECT_EQ(g->graphics.line_width, 3);
    EXPECT_EQ(axFindGraphics("Foreground"), g);

    // A pixel set directly drops the colour name.
    axSetGraphicsParams(g, "lForegroundPixel", 0x00FF00, nullptr);
    EXPECT_EQ(g->graphics.foreground, nullptr);
    EXPECT_EQ(axGetForegroundPixel(g), 0x00FF00);
    char *font = nullptr;
    int width = 0;
    axSetGraphicsFontName(g, "-*-Sans-bold-r-normal--12-*-*-*-p-*-*-*");
    EXPECT_EQ(axGetGraphicsParams(g, "SFontName", &font, "iLineWidth", &width, nullptr), 1);
    EXPECT_STREQ(font, "-*-Sans-bold-r-normal--12-*-*-*-p-*-*-*");
    EXPECT_EQ(width, 3);

    AxGraphics *u1 = axCreateGraphics(nullptr, nullptr);
    AxGraphics *u2 = axCreateGraphics("", nullptr);
    ASSERT_TRUE(u1 && u2);
    EXPECT_NE(u1, u2);
    std::string n1 = u1->object.name, n2 = u2->object.name;
    EXPECT_EQ(n1.rfind("_axGraphicsUser", 0), 0u);
    EXPECT_EQ(n1.back(), '\n');
    // The number follows the 15 characters of "_axGraphicsUser", and atoi stops at the newline
    // that ends the name.
    EXPECT_EQ(atoi(n2.c_str() + 15), atoi(n1.c_str() + 15) + 1);

    axDestroyGraphics(u1);
    axDestroyGraphics(u2);
    axDestroyGraphics(g);
    EXPECT_EQ(axFindGraphics("Foreground"), nullptr);
    EXPECT_EQ(axGetFirstGraphics(), first);
}

TEST_F(GraphicsObjectTest, ModesSystemGraphicsAndCursors)
{
    AxGraphics *g = axCreateGraphics("modes", "eGraphicsMode", 1, nullptr);
    EXPECT_EQ(g->arch.rop2, R2_XORPEN);
    EXPECT_EQ(axSetGraphicsMode(g, 3), 1);
    EXPECT_EQ(g->arch.rop2, R2_MASKPEN);
    // An unknown mode is refused with 0 and the raster operation of the last good one stays.
    EXPECT_EQ(axSetGraphicsMode(g, 7), 0);
    EXPECT_EQ(g->arch.rop2, R2_MASKPEN);
    axDestroyGraphics(g);

    AxGraphics *background = axGetSystemGraphics(0);
    ASSERT_TRUE(background);
    EXPECT_STREQ(background->object.name, "axBackgroundGraphics");
    EXPECT_EQ(axGetSystemGraphics(0), background);
    EXPECT_EQ(axGetSystemGraphics(9), nullptr);
    EXPECT_EQ(axGetSystemGraphics(11), nullptr);
    long pixel = 0;
    // Index 9 has a colour although axGetSystemGraphics has no object for it, so the two functions
    // do not accept the same indices.
    EXPECT_EQ(axGetSystemColorPixelNormal(9, &pixel), 1);
    EXPECT_EQ(pixel, 0x6A240A);
    EXPECT_EQ(axGetSystemColorPixel(0, nullptr), 0);
    // A wrong colour is planted first; otherwise the check below could pass for an update that
    // does nothing.
    axSetForegroundPixel(background, 0x123456);
    axUpdateSystemGraphics();
    ASSERT_EQ(axGetSystemColorPixelArch(0, &pixel), 1);
    EXPECT_EQ(axGetForegroundPixel(background), pixel);
    axDestroyGraphics(background);

    // Any whole number of degrees turns text by that angle modulo 360.
    AxGraphics *turned = axCreateGraphics("turned", nullptr);
    struct Turn {
        // 400000050 is 1111111 * 360 + 90, and INT32_MIN leaves -128. GDI counts in tenths of a
        // degree, so the angle must be reduced before it is multiplied by ten: 4000000500 does not
        // fit an int.
        int rotation, same_as;
    } turns[] = {{400000050, 90}, {-400000050, -90}, {INT32_MIN, -128}};
    for (const Turn &t : turns) {
        SCOPED_TRACE(t.rotation);
        axSetGraphicsParams(turned, "iStringRotation", t.same_as, nullptr);
        std::vector<COLORREF> expected = turnedText(turned);
        // Two blank surfaces would be equal at any angle, so the reference must show some ink.
        EXPECT_LT(std::count(expected.begin(), expected.end(), 0xFFFFFFu), long(expected.size()));
        axSetGraphicsParams(turned, "iStringRotation", t.rotation, nullptr);
        EXPECT_EQ(turnedText(turned), expected);
    }
    axDestroyGraphics(turned);

    AxCursor *cursor = axGetCursor(99);
    ASSERT_TRUE(cursor);
    // Id 99 gives the standard arrow, not a null object. LoadCursorA hands out a shared handle for
    // system cursors, which is why comparing handles works.
    EXPECT_EQ(cursor->handle, LoadCursorA(nullptr, IDC_ARROW));
    axFreeCursor(cursor);
}

} // namespace
