/*
 * Checks text measuring and drawing through the GDI calls by painting onto small in-memory
 * canvases and comparing the resulting pixels with the reported metrics and extents. A typical
 * test selects a font, measures a string, draws it, and reduces the painted pixels to a bounding
 * box that is held against the measurement. Where exact shapes matter, two renderings are compared
 * pixel by pixel instead. Display scale and text language are shared by the process, so the tests
 * that change them put them back at their end. Fonts that a test creates are deselected before
 * they are deleted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "native/gdi/caps.h"
#include "native/gdi/draw.h"
#include "tests/native/gdi_test_support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The edges start inverted, so the first point sets all four. With no points they stay meaningless
// and count is 0, so check count wherever a blank canvas is possible. As both ends are inclusive,
// the width is right - left + 1.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30); // inclusive
    int count = 0;
};

// Reduces the points listed by canvas.painted() to their bounding box. The whole canvas counts, so
// fill it again before measuring a second drawing.
Box inkBox(const TestCanvas &canvas)
{
    Box box;
    for (const auto &[x, y] : canvas.painted()) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
        box.count++;
    }
    return box;
}

// Fixture for the tests below. selectFont hands the new font to the caller, who must select
// another font into dc before deleting it. The font that was selected before is not returned,
// which is why the tests fall back on SYSTEM_FONT.
class GdiText : public PrivateFontHome {
protected:
    // DejaVu Sans with the given height and escapement, selected into dc.
    HFONT selectFont(HDC dc, int height, int escapement = 0, const char *face = "DejaVu Sans")
    {
        LOGFONTA font = {};
        font.lfHeight = height;
        font.lfEscapement = escapement;
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
        // The struct was zeroed, so copying at most LF_FACESIZE - 1 characters leaves the name
        // terminated even when it is cut short.
        strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
        HFONT handle = CreateFontIndirectA(&font);
        SelectObject(dc, handle);
        return handle;
    }
};

TEST_F(GdiText, ANegativeHeightIsTheCharacterHeightInPixels)
{
    TestCanvas canvas(10, 10);
    for (int height : {-12, -20, -33}) {
        HFONT font = selectFont(canvas.dc, height);
        TEXTMETRICA metrics;
        ASSERT_TRUE(GetTextMetricsA(canvas.dc, &metrics));
        // The cell height without its internal leading is the character height: a requested -20
        // must give exactly 20.
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, -height);
        EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
        EXPECT_EQ(metrics.tmWeight, FW_NORMAL);
        EXPECT_EQ(metrics.tmOverhang, 0);
        // A font must not be deleted while it is selected into a device context, so the stock font
        // goes in first.
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    // A positive height is the cell height.
    HFONT font = selectFont(canvas.dc, 30);
    TEXTMETRICA metrics;
    GetTextMetricsA(canvas.dc, &metrics);
    EXPECT_NEAR(metrics.tmHeight, 30, 1);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Text in the controls' font grows with the display scale as the layout
// around it does, also for a font taken before the scale changed.
TEST_F(GdiText, TheStockFontsGrowWithTheDisplayScale)
{
    TestCanvas canvas(10, 10);
    HGDIOBJ gui_font = GetStockObject(DEFAULT_GUI_FONT);
    const char *text = "Wave";
    SIZE at_one = {};
    // The closing 1.0 checks that the font shrinks again, and it leaves the display at scale 1.
    for (double scale : {1.0, 1.5, 2.0, 1.0}) {
        ASSERT_TRUE(nativeGdiSetScreen(1920, 1080, scale));
        // Rounds to the nearest pixel: 13 at scale 1, 19.5 + 0.5 = 20 at 1.5, and 26 at 2.
        int em = int(13 * scale + 0.5);
        LOGFONTA same = {};
        same.lfHeight = -em;
        same.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        // Made anew after each scale change with an explicit pixel height, so it shows what the
        // old stock handle should now measure like.
        HFONT expected = CreateFontIndirectA(&same);
        TEXTMETRICA want = {}, got = {};
        SelectObject(canvas.dc, expected);
        GetTextMetricsA(canvas.dc, &want);
        ASSERT_EQ(GetStockObject(DEFAULT_GUI_FONT), gui_font); // the same handle throughout
        SelectObject(canvas.dc, gui_font);
        GetTextMetricsA(canvas.dc, &got);
        EXPECT_EQ(got.tmHeight - got.tmInternalLeading, em) << scale;
        EXPECT_EQ(got.tmHeight, want.tmHeight) << scale;
        EXPECT_EQ(got.tmAscent, want.tmAscent) << scale;
        SIZE size = {};
        GetTextExtentPoint32A(canvas.dc, text, 4, &size);
        // Taken in the first round alone, as cx is no longer 0 afterwards; the last round at 1.0
        // is therefore compared with the first.
        if (scale == 1.0 && at_one.cx == 0) at_one = size;
        // Widths may miss exact proportion by two pixels: 30 at scale 1 allows 43 to 47 at 1.5.
        EXPECT_NEAR(size.cx, at_one.cx * scale, 2) << scale;
        SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(expected);
    }
}

// What TextOutA draws lies inside the box GetTextExtentPoint32A gives, on
// an English and a Japanese desktop (whose Latin text, "_" included, comes
// from another font than its own script's), in a named font and in the
// controls' font.
TEST_F(GdiText, TheInkLiesWithinTheMeasuredExtent)
{
    const char *texts[] = {"Hello, World",
                           "Waveform 123",
                           "AVAW",
                           "_cut.txt",
                           "gjpqy_",
                           "\xE6\xB3\xA2\xE5\xBD\xA2"
                           "\xE3\x81\xAE\xE8\xA1\xA8"
                           "\xE7\xA4\xBA"};
    struct Language {
        const char *tag; // NULL: the test process's own
        const char *name;
    };
    const Language languages[] = {{nullptr, "default"}, {"ja", "Japanese"}};
    for (const Language &language : languages) {
        gdiSetTextLanguage(language.tag);
        for (bool gui_font : {false, true})
            for (const char *text : texts) {
                std::string what =
                    std::string(text) + " (" + language.name + (gui_font ? ", GUI font)" : ")");
                TestCanvas canvas(300, 60);
                // Stays null for the stock font, which the test does not own and so does not
                // delete below.
                HFONT font = gui_font ? nullptr : selectFont(canvas.dc, -20);
                if (gui_font) SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
                SetBkMode(canvas.dc, TRANSPARENT);
                SIZE size;
                ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, text, int(strlen(text)), &size));
                TEXTMETRICA metrics;
                GetTextMetricsA(canvas.dc, &metrics);
                EXPECT_EQ(size.cy, metrics.tmHeight) << what;
                ASSERT_TRUE(TextOutA(canvas.dc, 10, 10, text, int(strlen(text))));
                Box ink = inkBox(canvas);
                // Stops here on a blank canvas, where the box's starting values would make the
                // edge checks meaningless.
                ASSERT_GT(ink.count, 0) << what;
                // Ink may reach one pixel outside the measured width on either side, but
                // vertically it must stay within the cell's rows.
                EXPECT_GE(ink.left, 10 - 1) << what;
                EXPECT_LE(ink.right, 10 + size.cx) << what;
                EXPECT_GE(ink.top, 10) << what;
                EXPECT_LE(ink.bottom, 10 + size.cy - 1) << what;
                // Guards against ink that fits merely because part of the text is missing: a width
                // of 100 needs a span above 75.
                EXPECT_GT(ink.right - ink.left, size.cx * 3 / 4) << what;
                SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
                if (font) DeleteObject(font);
            }
    }
    // Back to the process's own language, so that later tests do not draw with the Japanese
    // choice.
    gdiSetTextLanguage(nullptr);
}

TEST_F(GdiText, AlignmentPlacesTheReferencePoint)
{
    TestCanvas canvas(200, 80);
    HFONT font = selectFont(canvas.dc, -20);
    SetBkMode(canvas.dc, TRANSPARENT);
    TEXTMETRICA metrics;
    GetTextMetricsA(canvas.dc, &metrics);
    SIZE size;
    GetTextExtentPoint32A(canvas.dc, "HH", 2, &size);

    SetTextAlign(canvas.dc, TA_BASELINE | TA_LEFT);
    TextOutA(canvas.dc, 20, 40, "HH", 2);
    Box baseline = inkBox(canvas);
    // The baseline given as y = 40 lies between rows 39 and 40, so the lowest ink row is 39.
    EXPECT_EQ(baseline.bottom, 39); // capitals stand on the baseline
    EXPECT_LE(40 - baseline.top, metrics.tmAscent);

    canvas.fill(kWhite);
    SetTextAlign(canvas.dc, TA_TOP | TA_RIGHT);
    TextOutA(canvas.dc, 100, 10, "HH", 2);
    Box right = inkBox(canvas);
    // The baseline is tmAscent rows below the top: with an ascent of 19, the last ink row is 10 +
    // 19 - 1 = 28.
    EXPECT_EQ(right.bottom, 10 + metrics.tmAscent - 1);
    EXPECT_LE(right.right, 99);
    EXPECT_GE(right.left, 100 - size.cx - 1);

    canvas.fill(kWhite);
    SetTextAlign(canvas.dc, TA_TOP | TA_CENTER);
    TextOutA(canvas.dc, 100, 10, "HH", 2);
    Box centre = inkBox(canvas);
    // Averages two inclusive columns, so ink from 90 to 109 has its centre at 99.5.
    EXPECT_NEAR((centre.left + centre.right) / 2.0, 100, 2);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(GdiText, EscapementTurnsTheBaselineCounterClockwise)
{
    TestCanvas canvas(120, 200);
    // Escapement counts tenths of a degree, so 900 is a quarter turn.
    HFONT font = selectFont(canvas.dc, -20, 900);
    SetBkMode(canvas.dc, TRANSPARENT);
    const char *text = "Rotated text";
    SIZE size;
    // The extent is that of the unturned line: below, cx bounds the ink's height and cy its width.
    GetTextExtentPoint32A(canvas.dc, text, int(strlen(text)), &size);
    TextOutA(canvas.dc, 40, 180, text, int(strlen(text)));
    Box ink = inkBox(canvas);
    // Upwards from (40, 180), the top of the cell facing left.
    EXPECT_GE(ink.left, 40 - 1);
    EXPECT_LE(ink.right, 40 + size.cy);
    EXPECT_LE(ink.bottom, 180 + 1);
    EXPECT_GE(ink.top, 180 - size.cx - 1);
    EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(GdiText, OpaqueModeFillsTheCellWithTheBackgroundColour)
{
    TestCanvas canvas(120, 40);
    HFONT font = selectFont(canvas.dc, -16);
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(255, 0, 0));
    SetTextColor(canvas.dc, RGB(0, 0, 255));
    SIZE size;
    GetTextExtentPoint32A(canvas.dc, "a b", 3, &size);
    TextOutA(canvas.dc, 5, 5, "a b", 3);
    int cell = 0, blue = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 120; x++) {
            bool inside = x >= 5 && x < 5 + size.cx && y >= 5 && y < 5 + size.cy;
            COLORREF c = GetPixel(canvas.dc, x, y);
            // Background and glyph pixels both differ from white, so the count equals the cell's
            // area only if no pixel in it was left out.
            if (inside) cell += c != kWhite;
            blue += c == RGB(0, 0, 255);
        }
    EXPECT_EQ(cell, size.cx * size.cy);
    EXPECT_GT(blue, 0); // the text colour itself at the glyphs' cores
    // The fill begins exactly at the reference point, with nothing painted to its left.
    EXPECT_EQ(inkBox(canvas).left, 5);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(GdiText, TextIgnoresTheRasterOperation)
{
    TestCanvas copy(100, 30), xored(100, 30);
    HFONT font_a = selectFont(copy.dc, -16);
    HFONT font_b = selectFont(xored.dc, -16);
    // The raster operation applies to pens and fills; if text obeyed it, the two canvases would
    // differ.
    SetROP2(xored.dc, R2_XORPEN);
    TextOutA(copy.dc, 2, 2, "Text", 4);
    TextOutA(xored.dc, 2, 2, "Text", 4);
    EXPECT_EQ(copy.pixels(), xored.pixels());
    SelectObject(copy.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(xored.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font_a);
    DeleteObject(font_b);
}

TEST_F(GdiText, ALineWiderThanPangoCanPlaceMeasuresAndDrawsLikeAShortOne)
{
    // Pango counts positions in ints of 1/1024 pixel: 400000 glyphs of 13
    // or more pixels lie far beyond that range.
    const std::string longer(400000, 'W');
    // 1000 glyphs of about 13 pixels come to some 13 million Pango units, well within an int,
    // whereas 400000 need over 5 billion.
    const std::string shorter(1000, 'W');
    TestCanvas canvas(40, 24);
    HFONT font = selectFont(canvas.dc, -16);
    SIZE one, many;
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, "W", 1, &one));
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, longer.data(), int(longer.size()), &many));
    EXPECT_EQ(int64_t(many.cx), int64_t(one.cx) * int64_t(longer.size()));
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(255, 0, 0));
    struct Case {
        UINT align;
        int x;
    } cases[] = {{TA_LEFT, 3}, {TA_RIGHT, 37}, {TA_CENTER, 20}};
    for (const Case &c : cases) {
        SetTextAlign(canvas.dc, c.align);
        canvas.fill(kWhite);
        TextOutA(canvas.dc, c.x, 2, shorter.data(), int(shorter.size()));
        std::vector<COLORREF> expected = canvas.pixels();
        canvas.fill(kWhite);
        TextOutA(canvas.dc, c.x, 2, longer.data(), int(longer.size()));
        EXPECT_EQ(canvas.pixels(), expected) << c.align << "\n" << canvas.picture(0, 0, 40, 24);
    }
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// The lines of a list in the controls' font: the digits and signs that
// begin a line look the same whether Japanese or Latin text follows them,
// in either desktop language, so that the lines stand in one font.
TEST_F(GdiText, TheSignsBeforeJapaneseTextLookAsBeforeLatinText)
{
    const std::string start = "1/0:00:00.500000  ";
    const char *const tails[] = {"ASCII only", "\xe3\x83\xa9\xe3\x83\x99\xe3\x83\xab"};
    // The cast gives both list elements the same type; a bare nullptr beside a string literal
    // would not compile here.
    for (const char *language : {static_cast<const char *>(nullptr), "ja"}) {
        SCOPED_TRACE(language ? language : "default");
        gdiSetTextLanguage(language);
        std::vector<std::vector<COLORREF>> columns;
        int start_width = 0;
        for (const char *tail : tails) {
            TestCanvas canvas(400, 40);
            SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
            SetBkMode(canvas.dc, TRANSPARENT);
            const std::string line = start + tail;
            TextOutA(canvas.dc, 2, 6, line.c_str(), static_cast<int>(line.size()));
            SIZE size = {};
            ASSERT_TRUE(
                GetTextExtentPoint32A(canvas.dc, start.c_str(), static_cast<int>(start.size()), &size));
            start_width = static_cast<int>(size.cx);
            std::vector<COLORREF> pixels;
            // The text starts at x = 2, and the last two columns of the start are left out, since
            // the first glyph of the tail may reach into them.
            for (int x = 0; x < 2 + start_width - 2; x++)
                for (int y = 0; y < canvas.height(); y++) pixels.push_back(GetPixel(canvas.dc, x, y));
            columns.push_back(pixels);
        }
        // Makes sure the comparison covers a real stretch of pixels; two empty columns would be
        // equal too.
        ASSERT_GT(start_width, 40);
        EXPECT_TRUE(columns[0] == columns[1]) << "the line's start differs before Japanese text";
    }
    gdiSetTextLanguage(nullptr);
}

TEST_F(GdiText, BadArgumentsAreRefused)
{
    TestCanvas canvas(10, 10);
    SIZE size;
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, nullptr, 3, &size));
    EXPECT_FALSE(TextOutA(canvas.dc, 0, 0, "x", -1));
    // Empty text is valid, unlike a null pointer or a negative length: the call succeeds with
    // width 0.
    EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, "", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    // Invalid UTF-8 is drawn, not refused.
    EXPECT_TRUE(TextOutA(canvas.dc, 0, 0, "\xFF\xFE", 2));
}

} // namespace
