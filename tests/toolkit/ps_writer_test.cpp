// The PostScript writer: the text it writes where that text is fixed (the
// header, prolog and page lines, paths, colours, fonts, Japanese runs),
// the mended faults, and every file run through Ghostscript, which must
// read it without an error and find the ink inside the declared box.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "base/replace_file.h"
#include "tests/support/png_picture.h"
#include "tests/toolkit/ps_test_support.h"
#include "toolkit/plugins/ps_writer.h"

namespace {

using ps_test::countOf;

constexpr int kA4Area = AX_PS_TOP_DOWN;

class PSWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ps_writer_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        axSetReplaceFileWriteFailure(-1, 0);
        chmod(dir_.c_str(), 0700);
        ps_test::run("rm -rf " + ps_test::quoted(dir_));
    }

    std::string path(const char *name) const { return dir_ + "/" + name; }

    // A writer on the A4 area inside 20 mm margins (170 x 257 mm).
    AxPSWriter *open(const char *name, int options = kA4Area)
    {
        AxPSWriter *ps = axPSOpen(path(name).c_str(), options, 170.0, 257.0);
        EXPECT_NE(ps, nullptr);
        return ps;
    }

    // Closes the writer, checks the file with Ghostscript and returns it.
    std::string finish(AxPSWriter *ps, const char *name, bool interpret = true)
    {
        EXPECT_EQ(axPSClose(ps), 1);
        std::string text = ps_test::readText(path(name));
        if (interpret && ps_test::hasGhostscript()) {
            ps_test::Run r = ps_test::interpret(path(name));
            EXPECT_TRUE(ps_test::clean(r)) << name << ":\n" << r.output;
        }
        return text;
    }

    // The declared box holds every page's ink to within a point and a
    // half: its corners are the area's corners rounded to whole points,
    // the drawing is placed at the origin rounded to a whole point, and
    // Ghostscript rounds the ink's box out to its pixels.
    void expectInkInsideBox(const char *name, const std::string &text)
    {
        if (!ps_test::hasGhostscript()) return;
        ps_test::BoundingBox declared = ps_test::declaredBox(text);
        ASSERT_TRUE(declared.found);
        for (const ps_test::BoundingBox &ink : ps_test::inkBoxes(path(name))) {
            EXPECT_GE(ink.llx, declared.llx - 1.5) << name;
            EXPECT_GE(ink.lly, declared.lly - 1.5) << name;
            EXPECT_LE(ink.urx, declared.urx + 1.5) << name;
            EXPECT_LE(ink.ury, declared.ury + 1.5) << name;
        }
    }

    std::string dir_;
};

TEST_F(PSWriterTest, HeaderPrologAndPageAreWrittenAsFixed)
{
    AxPSWriter *ps = open("a4.ps");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    EXPECT_EQ(axPSBeginDocument(ps), 0); // once
    // Two connected lines make one path of relative steps.
    EXPECT_EQ(axPSDrawLine(ps, 0, 0, 10, 0), 1);
    EXPECT_EQ(axPSDrawLine(ps, 10, 0, 10, 10), 1);
    std::string text = finish(ps, "a4.ps");
    // The box's corners: 56.69 + 481.89 and 56.69 + 728.50 points, rounded.
    const std::string expected = "%!PS-Adobe-2.0\n"
                                 "%%Creator: axPSFile\n"
                                 "%%DocumentFonts: Helvetica\n"
                                 "%%BoundingBox: 57 57 539 785\n"
                                 "%%Pages: (atend)\n"
                                 "%%EndComments\n"
                                 "/axpsdict 50 dict def\n"
                                 "axpsdict begin\n"
                                 "/Color true def\n"
                                 "/axpslinewidth 5.000 def\n"
                                 "/Lshow { currentpoint stroke moveto\n"
                                 "    0 0 rmoveto show } def\n"
                                 "/Rshow { currentpoint stroke moveto\n"
                                 "    dup stringwidth pop neg 0 rmoveto show } def\n"
                                 "/Cshow { currentpoint stroke moveto\n"
                                 "    dup stringwidth pop -2 div 0 rmoveto show } def\n"
                                 "/NL { stroke axpslinewidth setlinewidth } def\n"
                                 "/dashlen {10 mul} def\n"
                                 "/Lsolid { NL [] 0 setdash } def\n"
                                 "/Ldash { NL [6 dashlen 3 dashlen] 0 setdash } def\n"
                                 "/Ldot { NL [1 dashlen 3 dashlen] 0 setdash } def\n"
                                 "/Ldashdot { NL [1 dashlen 3 dashlen 6 dashlen 3 dashlen] 0 setdash } def\n"
                                 "/Ldashdotdot { NL [1 dashlen 3 dashlen 6 dashlen 3 dashlen 1 dashlen 3 "
                                 "dashlen] 0 setdash } def\n"
                                 "/BL { stroke axpslinewidth 2 mul setlinewidth } def\n"
                                 "/Lborder { BL [] 0 setdash } def\n"
                                 "/GL { stroke axpslinewidth 2 div setlinewidth } def\n"
                                 "/Lgrid { GL [1 dashlen 3 dashlen] 0 setdash } def\n"
                                 "end\n"
                                 "%%EndProlog\n"
                                 "%%Page: 1 1\n"
                                 "axpsdict begin\n"
                                 "gsave\n"
                                 "57 57 translate\n"
                                 "0.100 0.100 scale\n"
                                 "0 setgray\n"
                                 "/Helvetica findfont 140 scalefont setfont\n"
                                 "newpath\n"
                                 "/axpslinewidth 5.000 def\n"
                                 "Lsolid\n"
                                 "0 7285 moveto\n"
                                 "100 0 rlineto\n"
                                 "0 -100 rlineto\n"
                                 "stroke\n"
                                 "grestore\n"
                                 "end\n"
                                 "showpage\n"
                                 "%%Trailer\n"
                                 "%%Pages: 1\n";
    EXPECT_EQ(text, expected);
    expectInkInsideBox("a4.ps", text);
}

// The box's upper corner is the origin plus the area (exchanged in
// landscape, halved with the half option), each rounded to the nearest
// point. The expected lines were worked out by hand from 20 mm = 56.693 pt.
TEST_F(PSWriterTest, TheBoundingBoxIsTheAreaRoundedToWholePoints)
{
    struct Case {
        const char *name;
        int options;
        double width_mm, height_mm;
        const char *line;
    };
    const Case cases[] = {
        {"a4-inside-margins.ps", kA4Area, 170, 257, "%%BoundingBox: 57 57 539 785\n"},
        {"a4-whole.ps", kA4Area, 210, 297, "%%BoundingBox: 57 57 652 899\n"},
        {"a4-half.ps", kA4Area | AX_PS_HALF, 170, 257, "%%BoundingBox: 57 57 298 421\n"},
        {"a4-landscape.ps", kA4Area | AX_PS_LANDSCAPE, 257, 170, "%%BoundingBox: 57 57 539 785\n"},
        {"small.eps", kA4Area | AX_PS_EPS, 100, 50, "%%BoundingBox: 57 57 340 198\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AxPSWriter *ps = axPSOpen(path(c.name).c_str(), c.options, c.width_mm, c.height_mm);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(axPSBeginDocument(ps), 1);
        std::string text = finish(ps, c.name);
        // An EPS file keeps room for its drawing's box: with nothing drawn
        // the area's box stays, padded with blanks.
        size_t at = text.find("%%BoundingBox:");
        ASSERT_NE(at, std::string::npos);
        std::string line = text.substr(at, text.find('\n', at) - at);
        line.erase(line.find_last_not_of(' ') + 1);
        EXPECT_EQ(line + "\n", c.line);
    }
}

// An EPS file's box is what was drawn, wherever on the area and in
// whatever layout: lines, frames, ellipses, outlines and text, some of it
// left of the area as the editor's print draws its titles.
TEST_F(PSWriterTest, AnEpsBoxHoldsTheDrawingAndLittleMore)
{
    struct Case {
        const char *name;
        int options;
    };
    const Case cases[] = {
        {"drawing.eps", kA4Area | AX_PS_EPS},
        {"drawing-landscape.eps", kA4Area | AX_PS_EPS | AX_PS_LANDSCAPE},
        {"drawing-bottom-up.eps", AX_PS_EPS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AxPSWriter *ps = axPSOpen(path(c.name).c_str(), c.options, 170.0, 257.0);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(axPSBeginDocument(ps), 1);
        axPSDrawLine(ps, 200, 300, 260, 340);
        axPSDrawRectangle(ps, 220, 310, 30, 20);
        axPSFillArc(ps, 240, 330, 20, 10, 0, 360);
        axPSBeginPolygon(ps, 230, 320);
        axPSPolygonRLineTo(ps, 10, 15);
        axPSPolygonRLineTo(ps, -20, 0);
        axPSFillPolygon(ps, axPSEndPolygon(ps), 5, 5);
        axPSSetStringRotation(ps, 90);
        axPSDrawString(ps, -4, 320, "Amplitude");
        std::string text = finish(ps, c.name);
        if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is missing";
        expectInkInsideBox(c.name, text);
        ps_test::BoundingBox declared = ps_test::declaredBox(text);
        std::vector<ps_test::BoundingBox> inks = ps_test::inkBoxes(path(c.name));
        ASSERT_EQ(inks.size(), 1u);
        // Text is reckoned an em per character: about half of the nine
        // 14-point characters' room may be blank.
        EXPECT_GE(declared.llx, inks[0].llx - 70) << text.substr(0, 300);
        EXPECT_GE(declared.lly, inks[0].lly - 70);
        EXPECT_LE(declared.urx, inks[0].urx + 70);
        EXPECT_LE(declared.ury, inks[0].ury + 70);
    }
}

TEST_F(PSWriterTest, AFullAreaFillMeetsTheDeclaredBoxInEveryLayout)
{
    struct Case {
        const char *name;
        int options;
        double scale;
    };
    const Case cases[] = {
        {"portrait.ps", kA4Area, 1.0},
        {"portrait-half.ps", kA4Area | AX_PS_HALF, 1.0},
        {"landscape-1.ps", kA4Area | AX_PS_LANDSCAPE, 1.0},
        {"landscape-0.5.ps", kA4Area | AX_PS_LANDSCAPE, 0.5},
        {"landscape-2.ps", kA4Area | AX_PS_LANDSCAPE, 2.0},
        {"portrait-3.ps", kA4Area, 1.0 / 3.0},
        {"bottom-up-landscape.ps", AX_PS_LANDSCAPE, 2.0},
        {"eps-landscape.eps", kA4Area | AX_PS_LANDSCAPE | AX_PS_EPS, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Landscape areas are wider than tall, as the plug-in gives them.
        bool landscape = c.options & AX_PS_LANDSCAPE;
        AxPSWriter *ps =
            axPSOpen(path(c.name).c_str(), c.options, landscape ? 257.0 : 170.0, landscape ? 170.0 : 257.0);
        ASSERT_NE(ps, nullptr);
        ps->scale_x = ps->scale_y = c.scale;
        int width = 0, height = 0;
        ASSERT_EQ(axPSGetClientSize(ps, &width, &height), 1);
        ASSERT_EQ(axPSBeginDocument(ps), 1);
        axPSFillRectangle(ps, 0, 0, width, height);
        // A mark in the drawing's top left corner tells which way is up.
        axPSSetRGBColor(ps, 1, 0, 0);
        axPSFillRectangle(ps, 0, 0, width / 4, height / 4);
        std::string text = finish(ps, c.name, false); // the bbox run below reads it
        // The scale keeps its precision.
        double sx = 0, sy = 0;
        size_t at = text.find(" scale\n");
        ASSERT_NE(at, std::string::npos);
        size_t line = text.rfind('\n', at) + 1;
        ASSERT_EQ(sscanf(text.c_str() + line, "%lf %lf", &sx, &sy), 2);
        double k = c.options & AX_PS_HALF ? 0.5 : 1.0;
        EXPECT_NEAR(sx, c.scale * k / 10.0, 1e-9);
        EXPECT_NEAR(sy, c.scale * k / 10.0, 1e-9);
        if (!ps_test::hasGhostscript()) continue;
        ps_test::BoundingBox declared = ps_test::declaredBox(text);
        std::vector<ps_test::BoundingBox> inks = ps_test::inkBoxes(path(c.name));
        ASSERT_EQ(inks.size(), 1u);
        // The fill covers the area: its ink meets the declared box, whose
        // corners are rounded to whole points (the drawing stands at the
        // rounded origin, and Ghostscript rounds its box out to pixels).
        EXPECT_NEAR(inks[0].llx, declared.llx, 1.5);
        EXPECT_NEAR(inks[0].lly, declared.lly, 1.5);
        EXPECT_NEAR(inks[0].urx, declared.urx, 1.5);
        EXPECT_NEAR(inks[0].ury, declared.ury, 1.5);
        // The red corner: top left of the drawing is the page's top left
        // in portrait and its bottom left in landscape (turned a quarter
        // counter-clockwise).
        std::string png = path(c.name) + ".png";
        ASSERT_TRUE(ps_test::clean(ps_test::renderPng(path(c.name), png, 18, false)));
        test_png::Picture picture = test_png::readPng(png);
        ASSERT_GT(picture.width, 0);
        auto pixelAt = [&](double px, double py) {
            int x = int(px * 18 / 72), y = picture.height - 1 - int(py * 18 / 72);
            return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
        };
        double w = declared.urx - declared.llx, h = declared.ury - declared.lly;
        bool top_down = c.options & AX_PS_TOP_DOWN;
        double rx = landscape && !top_down ? 0.9 : 0.1;
        double ry = top_down && !landscape ? 0.9 : 0.1;
        double red_x = declared.llx + w * rx, red_y = declared.lly + h * ry;
        double black_x = declared.llx + w * (1 - rx), black_y = declared.lly + h * (1 - ry);
        EXPECT_EQ(pixelAt(red_x, red_y), 0xFF0000u);
        EXPECT_EQ(pixelAt(black_x, black_y), 0x000000u);
    }
}

TEST_F(PSWriterTest, LongPathsAreStrokedInPiecesOf300Segments)
{
    AxPSWriter *ps = open("chain.ps");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    for (int i = 0; i < 1000; i++) axPSDrawLine(ps, i % 400, i % 2 * 5, (i + 1) % 400, (i + 1) % 2 * 5);
    std::string text = finish(ps, "chain.ps");
    // The opening moveto counts: after line 299, then every 300 lines.
    size_t page = text.find("Lsolid\n");
    ASSERT_NE(page, std::string::npos);
    std::istringstream body(text.substr(page));
    std::string line;
    int lines = 0;
    std::vector<int> strokes;
    while (std::getline(body, line)) {
        if (line == "currentpoint stroke moveto") strokes.push_back(lines);
        if (line.size() > 8 && line.compare(line.size() - 8, 8, " rlineto") == 0) lines++;
    }
    ASSERT_GE(strokes.size(), 3u);
    EXPECT_EQ(strokes[0], 299);
    EXPECT_EQ(strokes[1], 599);
    EXPECT_EQ(strokes[2], 899);
}

TEST_F(PSWriterTest, TextColoursAndWidthsAreWrittenOnlyWhenTheyChange)
{
    AxPSWriter *ps = open("state.ps");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    axPSSetRGBColor(ps, 1, 0, 0);
    axPSSetRGBColor(ps, 1, 0.002, 0); // below a step of 1/256: nothing
    axPSDrawLine(ps, 0, 0, 10, 0);
    axPSSetLineWidth(ps, 3);
    axPSDrawLine(ps, 0, 20, 10, 20);
    axPSDrawString(ps, 5, 50, "a(b)c\\");
    axPSSetStringAlignment(ps, 2);
    axPSDrawString(ps, 5, 60, "right");
    std::string text = finish(ps, "state.ps");
    EXPECT_EQ(countOf(text, "setrgbcolor"), 1);
    EXPECT_NE(text.find("Color {1.000 0.000 0.000 setrgbcolor} {0.299 setgray} ifelse\n"), std::string::npos);
    // The width: the old path stroked, the definition, then the style
    // procedure before the next line.
    EXPECT_NE(text.find("currentpoint stroke moveto\n/axpslinewidth 15.000 def\n/axpslinewidth 15.000 def\n"
                        "currentpoint\nLsolid moveto\n0 7085 moveto\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(a\\(b\\)c\\\\) Lshow\n"), std::string::npos);
    EXPECT_NE(text.find("(right) Rshow\n"), std::string::npos);
}

TEST_F(PSWriterTest, EPSFilesHaveOnePageAndNoPageComments)
{
    AxPSWriter *ps = open("one.eps", kA4Area | AX_PS_EPS);
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    axPSDrawRectangle(ps, 10, 10, 100, 50);
    std::string text = finish(ps, "one.eps");
    EXPECT_EQ(text.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0), 0u);
    EXPECT_EQ(text.find("%%Page:"), std::string::npos);
    EXPECT_EQ(text.find("%%Pages:"), std::string::npos);
    expectInkInsideBox("one.eps", text);
}

TEST_F(PSWriterTest, FontNamesBecomePostScriptNames)
{
    struct Case {
        const char *given;
        const char *font;
        int size;
    };
    const Case cases[] = {
        {"-*-Times-bold-i-*--12-*-*-*-*-*-*-*", "Times-BoldItalic", 12},
        {"-*-Arial-medium-o-narrow--10-*-*-*-*-*-*-*", "Helvetica-Narrow-Oblique", 10},
        {"-*-helvetica-bold-r-normal--0-*-*-*-*-*-*-*", "Helvetica-Bold", 14},
        {"-*-courier-medium-o-normal--18-*-*-*-*-*-*-*", "Courier-Oblique", 18},
        {"-*-dejavu sans mono-medium-r-normal--9-*-*-*-m-*-*-*", "Courier", 9},
        {"Palatino", "Palatino-Roman", 14},
        {"new century schoolbook", "NewCenturySchlbk-Roman", 14},
        // The desktop's families, as fontconfig spells them or not.
        {"-*-dejavusans-medium-r-normal--12-*-*-*-p-*-*-*", "Helvetica", 12},
        {"-*-DejaVu Serif-bold-r-normal--12-*-*-*-p-*-*-*", "Times-Bold", 12},
        {"-*-liberation serif-medium-i-normal--12-*-*-*-p-*-*-*", "Times-Italic", 12},
        {"-*-dejavusansmono-medium-r-normal--12-*-*-*-c-*-*-*", "Courier", 12},
        {"-*-Liberation Sans-bold-o-normal--12-*-*-*-p-*-*-*", "Helvetica-BoldOblique", 12},
        {"sans-serif", "Helvetica", 14},
        // Anything else is Helvetica: an interpreter shows an unknown
        // name in Courier.
        {"Noto Sans CJK", "Helvetica", 14},
        {"-*-*-medium-r-normal--11-*-*-*-*-*-*-*", "Helvetica", 11},
        {"*", "Helvetica", 14},
        {"Odd(name)/x", "Helvetica", 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        AxPSWriter *ps = open("fonts.ps");
        ASSERT_EQ(axPSBeginDocument(ps), 1);
        EXPECT_EQ(axPSSetFontName(ps, c.given), 1);
        EXPECT_STREQ(axPSGetFontName(ps), c.font);
        EXPECT_EQ(axPSGetFontSize(ps), c.size);
        axPSDrawString(ps, 10, 20, "Font");
        std::string text = finish(ps, "fonts.ps");
        if (c.size != 14) {
            std::string line = "/" + std::string(c.font) + " findfont " + std::to_string(c.size * 10) +
                               " scalefont setfont\n";
            EXPECT_NE(text.find(line), std::string::npos) << text;
        }
        if (ps_test::hasGhostscript()) {
            const ps_test::Run shown = ps_test::interpret(path("fonts.ps"));
            EXPECT_TRUE(ps_test::clean(shown)) << shown.output;
            EXPECT_EQ(shown.output.find("Substituting"), std::string::npos) << shown.output;
        }
    }
    AxPSWriter *ps = open("fonts.ps");
    EXPECT_EQ(axPSSetFontName(ps, ""), 0);
    EXPECT_EQ(axPSSetFontName(ps, nullptr), 0);
    axPSClose(ps);
}

// A writer in a Japanese locale whose text is one exact-size allocation,
// so that a read past its end is caught.
std::string japaneseLine(const char *language, const std::string &bytes)
{
    char dir[] = "/tmp/ps_japanese_XXXXXX";
    if (!mkdtemp(dir)) return {};
    std::string file = std::string(dir) + "/j.ps";
    AxPSWriter *ps = axPSOpen(file.c_str(), kA4Area, 170, 257);
    axPSSetLanguage(ps, language);
    axPSBeginDocument(ps);
    std::unique_ptr<char[]> text(new char[bytes.size() + 1]);
    memcpy(text.get(), bytes.c_str(), bytes.size() + 1);
    axPSDrawString(ps, 10, 20, text.get());
    axPSClose(ps);
    std::string all = ps_test::readText(file);
    ps_test::run("rm -rf " + ps_test::quoted(dir));
    size_t at = all.find("/strfontmap [ ");
    return at == std::string::npos ? std::string() : all.substr(at, all.find('\n', at) - at);
}

TEST_F(PSWriterTest, JapaneseTextIsSplitIntoRunsOfItsFonts)
{
    EXPECT_EQ(japaneseLine("ja_JP.SJIS", "a\x82\xa0"
                                         "b"),
              "/strfontmap [ (a) /Helvetica <82 a0> /GothicBBB-Medium-RKSJ-H (b) /Helvetica ] def");
    EXPECT_EQ(japaneseLine("ja_JP.eucJP", "\xc6\xfc\xcb\xdc(x)"),
              "/strfontmap [ <c6 fc cb dc> /GothicBBB-Medium-EUC-H (\\(x\\)) /Helvetica ] def");
    EXPECT_EQ(japaneseLine("ja_JP.utf8", "\xe6\x97\xa5\xe6\x9c\xac!"),
              "/strfontmap [ <e6 97 a5 e6 9c ac> /GothicBBB-Medium-UniJIS-UTF8-H (!) /Helvetica ] def");
    // A character cut short by the end of the text takes only what is there.
    EXPECT_EQ(japaneseLine("ja_JP.utf8", "\xf0\x9f"),
              "/strfontmap [ <f0 9f> /GothicBBB-Medium-UniJIS-UTF8-H ] def");
    EXPECT_EQ(japaneseLine("ja_JP.utf8", "\xe6\x97z"),
              "/strfontmap [ <e6 97> /GothicBBB-Medium-UniJIS-UTF8-H (z) /Helvetica ] def");
}

TEST_F(PSWriterTest, JapaneseTextIsShownByTheInterpreter)
{
    AxPSWriter *ps = open("japanese.ps");
    axPSSetLanguage(ps, "ja_JP.utf8");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    axPSSetFontSize(ps, 40);
    axPSDrawString(ps, 20, 60, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    axPSSetStringAlignment(ps, 1);
    axPSSetFontName(ps, "Times");
    axPSDrawString(ps, 200, 120, "A\xe6\x97\xa5");
    std::string text = finish(ps, "japanese.ps");
    EXPECT_NE(text.find("/Ryumin-Light-UniJIS-UTF8-H"), std::string::npos);
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is missing";
    // Ink where the three characters stand: 40 points high from y 60 up.
    std::vector<ps_test::BoundingBox> inks = ps_test::inkBoxes(path("japanese.ps"));
    ASSERT_EQ(inks.size(), 1u);
    EXPECT_LT(inks[0].llx, 57 + 30);
    EXPECT_GT(inks[0].urx, 57 + 20 + 100); // three wide characters
}

TEST_F(PSWriterTest, ArcsFollowTheirSweepAndNeverWriteNonNumbers)
{
    AxPSWriter *ps = open("arcs.ps");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    axPSDrawArc(ps, 10, 10, 100, 100, 0, -90);    // negative: from -90 up to 0
    axPSDrawArc(ps, 10, 10, 100, 100, 30, 360);   // whole circle from 30
    axPSDrawArc(ps, 10, 10, 100, 50, 300, 120);   // past a whole turn
    axPSDrawArc(ps, 10, 10, 100, 50, -45, 90);    // from below zero
    axPSFillArc(ps, 10, 10, 100, 0, 0, 90);       // no height
    axPSDrawArc(ps, 10, 10, 0, 40, 0, 90);        // no width
    axPSDrawArc(ps, 10, 10, 100, 100, 10.3, 0.1); // a tenth of a degree
    std::string text = finish(ps, "arcs.ps");
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    // The start is written to a tenth of a degree, the end in whole degrees.
    std::vector<std::pair<double, int>> ends;
    for (size_t at = text.find(" arc\n"); at != std::string::npos; at = text.find(" arc\n", at + 1)) {
        size_t line = text.rfind('\n', at) + 1;
        double r, a1;
        int a2 = 0, used = 0;
        ASSERT_EQ(sscanf(text.c_str() + line, "0.0 0.0 %lf %lf %d%n", &r, &a1, &a2, &used), 3);
        EXPECT_EQ(text.compare(line + size_t(used), 5, " arc\n"), 0) << text.substr(line, at - line);
        ends.emplace_back(a1, a2);
    }
    ASSERT_EQ(ends.size(), 5u);
    EXPECT_DOUBLE_EQ(ends[0].first, -90.0);
    EXPECT_EQ(ends[0].second, 0);
    EXPECT_DOUBLE_EQ(ends[1].first, 30.0);
    EXPECT_EQ(ends[1].second, 390);
    // On a 2:1 ellipse, 300 and 420 degrees seen on the ellipse are
    // 360 - 73.9 and 360 + 73.9 on its circle: a sweep through 360.
    EXPECT_NEAR(ends[2].first, 286.1, 0.06);
    EXPECT_EQ(ends[2].second, 434);
    EXPECT_NEAR(ends[3].first, -63.4, 0.06);
    EXPECT_EQ(ends[3].second, 63);
    // A tiny sweep from 10.3 stays tiny: its end is not rounded below its
    // start, which would make PostScript draw the whole circle.
    EXPECT_DOUBLE_EQ(ends[4].first, 10.3);
    EXPECT_EQ(ends[4].second, 11);
    EXPECT_DOUBLE_EQ(axPSArcAngle(100, 50, 90), 90.0);
    EXPECT_DOUBLE_EQ(axPSArcAngle(100, 50, -270), -270.0);
    EXPECT_NEAR(axPSArcAngle(100, 50, 135), 180 - 63.435, 1e-3);
    EXPECT_NEAR(axPSArcAngle(100, 50, 225), 180 + 63.435, 1e-3);
}

TEST_F(PSWriterTest, NegativeSweepsDrawTheirOwnSide)
{
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is missing";
    // A quarter from 0 down to -90 lies below the centre, on the right.
    AxPSWriter *ps = open("sweep.ps", kA4Area | AX_PS_EPS);
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    axPSFillArc(ps, 100, 100, 200, 200, 0, -90);
    finish(ps, "sweep.ps");
    std::vector<ps_test::BoundingBox> inks = ps_test::inkBoxes(path("sweep.ps"));
    ASSERT_EQ(inks.size(), 1u);
    // Drawing y 200..300 from the top is page y 785.5 - 300 .. 785.5 - 200.
    EXPECT_NEAR(inks[0].llx, 57 + 200, 1.0);
    EXPECT_NEAR(inks[0].urx, 57 + 300, 1.0);
    EXPECT_NEAR(inks[0].lly, 57 + 728.5 - 300, 1.0);
    EXPECT_NEAR(inks[0].ury, 57 + 728.5 - 200, 1.0);
}

TEST_F(PSWriterTest, ATinySweepDrawsASliverNotTheWholeEllipse)
{
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is missing";
    AxPSWriter *ps = open("sliver.eps", kA4Area | AX_PS_EPS);
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    axPSFillArc(ps, 100, 100, 200, 200, 10.3, 0.1);
    finish(ps, "sliver.eps");
    std::vector<ps_test::BoundingBox> inks = ps_test::inkBoxes(path("sliver.eps"));
    ASSERT_EQ(inks.size(), 1u);
    // A thin slice from the centre (200, 200) out to the rim near 10
    // degrees (x 100 cos 10.3 = 98.4 further), not the whole disc.
    EXPECT_NEAR(inks[0].llx, 57 + 200, 1.0);
    EXPECT_NEAR(inks[0].urx, 57 + 298.4, 1.0);
    EXPECT_LT(inks[0].ury - inks[0].lly, 25.0);
}

TEST_F(PSWriterTest, PolygonsAreDefinedOnEveryPageThatUsesThem)
{
    AxPSWriter *ps = open("polygons.ps");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    // A bow tie crossing itself, and many more polygons than the
    // procedure dictionary has room for.
    ASSERT_EQ(axPSBeginPolygon(ps, 100, 100), 1);
    axPSPolygonLineTo(ps, 200, 200);
    axPSPolygonLineTo(ps, 200, 100);
    axPSPolygonRLineTo(ps, -100, 100);
    long bow = axPSEndPolygon(ps);
    ASSERT_EQ(bow, 1);
    EXPECT_EQ(axPSFillPolygon(ps, bow, 0, 0), 1);
    EXPECT_EQ(axPSStrokePolygon(ps, bow, 10, 10), 1);
    EXPECT_EQ(axPSFillPolygon(ps, 0, 0, 0), 0);
    EXPECT_EQ(axPSFillPolygon(ps, 99, 0, 0), 0);
    for (int i = 0; i < 150; i++) {
        axPSBeginPolygon(ps, 10 + i, 300);
        axPSPolygonLineTo(ps, 12 + i, 300);
        axPSPolygonLineTo(ps, 11 + i, 310);
        axPSFillPolygon(ps, axPSEndPolygon(ps), 0, 0);
    }
    ASSERT_EQ(axPSNextPage(ps), 1);
    EXPECT_EQ(axPSFillPolygon(ps, bow, 50, 50), 1);
    EXPECT_EQ(axPSFillPolygon(ps, 151, 0, 0), 1);
    std::string text = finish(ps, "polygons.ps");
    size_t page2 = text.find("%%Page: 2 2");
    ASSERT_NE(page2, std::string::npos);
    std::string first = text.substr(0, page2), second = text.substr(page2);
    EXPECT_EQ(countOf(first, "/axpspolygon1 {"), 1);
    EXPECT_EQ(countOf(first, "axpspolygon1\n"), 2); // one definition, two calls
    EXPECT_EQ(countOf(second, "/axpspolygon1 {"), 1);
    EXPECT_LT(second.find("/axpspolygon1 {"), second.find("translate axpspolygon1\n"));
    EXPECT_EQ(countOf(second, "/axpspolygon151 {"), 1);
    // Each of the three calls that fill is an even-odd fill.
    EXPECT_EQ(countOf(first, "translate axpspolygon1\neofill\n"), 1);
    EXPECT_EQ(countOf(second, "translate axpspolygon1\neofill\n"), 1);
    EXPECT_EQ(countOf(text, "\nfill\n"), 0);
    // The polygons past the main dictionary's room went to dictionaries of
    // their own, each closed with its page.
    std::istringstream lines(first.substr(first.find("%%Page: 1 1")));
    std::string line;
    int opened = 0, closed = 0;
    while (std::getline(lines, line)) {
        if (line == "70 dict begin") opened++;
        if (line == "end") closed++;
    }
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(closed, opened + 1);
}

TEST_F(PSWriterTest, ASelfCrossingPolygonIsFilledByTheEvenOddRule)
{
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is missing";
    AxPSWriter *ps = open("star.eps", kA4Area | AX_PS_EPS);
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    // A five-pointed star drawn in one stroke: its centre is wound twice,
    // so the even-odd rule leaves it open while the points are filled.
    axPSBeginPolygon(ps, 100, 0);
    axPSPolygonLineTo(ps, 160, 190);
    axPSPolygonLineTo(ps, 0, 70);
    axPSPolygonLineTo(ps, 200, 70);
    axPSPolygonLineTo(ps, 40, 190);
    axPSFillPolygon(ps, axPSEndPolygon(ps), 0, 0);
    finish(ps, "star.eps");
    std::string png = path("star.png");
    ASSERT_TRUE(ps_test::clean(ps_test::renderPng(path("star.eps"), png, 72, false)));
    test_png::Picture picture = test_png::readPng(png);
    ASSERT_GT(picture.width, 0);
    // Drawing (x, y) is page (57 + x, 785.5 - y).
    auto pixelAt = [&](int x, int y) {
        int column = 57 + x, row = picture.height - int(57 + 728.5 - y);
        return picture.pixels[size_t(row) * size_t(picture.width) + size_t(column)];
    };
    EXPECT_EQ(pixelAt(100, 110), 0xFFFFFFu); // the centre
    EXPECT_EQ(pixelAt(100, 30), 0u);         // the top point
    EXPECT_EQ(pixelAt(30, 75), 0u);          // the left point
}

TEST_F(PSWriterTest, AFileClosedBeforeItBeganIsStillWhole)
{
    AxPSWriter *ps = open("empty.ps");
    axPSSetCreator(ps, "orvane");
    // Nothing of a page is written before the page exists.
    EXPECT_EQ(axPSDrawLine(ps, 0, 0, 10, 10), 0);
    EXPECT_EQ(axPSSetFontSize(ps, 20), 1);
    EXPECT_EQ(axPSSetLineWidth(ps, 2), 1);
    std::string text = finish(ps, "empty.ps");
    EXPECT_EQ(text.rfind("%!PS-Adobe-2.0\n%%Creator: orvane\n", 0), 0u);
    EXPECT_NE(text.find("%%Page: 1 1\n"), std::string::npos);
    EXPECT_NE(text.find("/Helvetica findfont 200 scalefont setfont\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 21), "%%Trailer\n%%Pages: 1\n");
    // After the end nothing more is written.
    AxPSWriter *ended = open("ended.ps");
    axPSBeginDocument(ended);
    EXPECT_EQ(axPSEndDocument(ended), 1);
    EXPECT_EQ(axPSEndDocument(ended), 0);
    EXPECT_EQ(axPSNextPage(ended), 0);
    EXPECT_EQ(axPSDrawLine(ended, 0, 0, 1, 1), 0);
    EXPECT_EQ(axPSSetCreator(ended, "late"), 0);
    std::string ended_text = finish(ended, "ended.ps");
    EXPECT_EQ(countOf(ended_text, "%%Trailer"), 1);
}

TEST_F(PSWriterTest, AFailedWriteLeavesNoFileAndKeepsTheOldOne)
{
    // A full disk part way through.
    ASSERT_EQ(axReplaceFileContents(path("old.ps").c_str(), "old", 3, 0644, nullptr), 1);
    AxPSWriter *ps = open("old.ps");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    axSetReplaceFileWriteFailure(100, ENOSPC);
    for (int i = 0; i < 20000; i++) axPSDrawLine(ps, 0, i % 100, 100, i % 100);
    EXPECT_EQ(axPSClose(ps), 0);
    axSetReplaceFileWriteFailure(-1, 0);
    EXPECT_EQ(ps_test::readText(path("old.ps")), "old");
    EXPECT_EQ(ps_test::run("ls -A " + ps_test::quoted(dir_)).output, "old.ps\n");

    // The last steps of the write fail.
    for (AxReplaceStep step : {AX_REPLACE_SYNC, AX_REPLACE_CLOSE, AX_REPLACE_RENAME}) {
        SCOPED_TRACE(step);
        AxPSWriter *again = open("old.ps");
        ASSERT_EQ(axPSBeginDocument(again), 1);
        axPSDrawLine(again, 0, 0, 100, 100);
        axSetReplaceFileStepFailure(step, EIO);
        EXPECT_EQ(axPSClose(again), 0);
        axSetReplaceFileStepFailure(step, 0);
        EXPECT_EQ(ps_test::readText(path("old.ps")), "old");
        EXPECT_EQ(ps_test::run("ls -A " + ps_test::quoted(dir_)).output, "old.ps\n");
    }

    // A folder that is missing, and one that may not be written.
    EXPECT_EQ(axPSOpen(path("missing/x.ps").c_str(), kA4Area, 170, 257), nullptr);
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
        EXPECT_EQ(axPSOpen(path("locked.ps").c_str(), kA4Area, 170, 257), nullptr);
        chmod(dir_.c_str(), 0700);
    }
    EXPECT_FALSE(ps_test::run("test -e " + ps_test::quoted(path("locked.ps"))).status == 0);

    // Given up: no file.
    AxPSWriter *abandoned = open("abandoned.ps");
    axPSBeginDocument(abandoned);
    axPSAbandon(abandoned);
    EXPECT_NE(ps_test::run("test -e " + ps_test::quoted(path("abandoned.ps"))).status, 0);
}

TEST_F(PSWriterTest, UnitsAndNullWritersAreHandled)
{
    EXPECT_NEAR(axMMToPoint(25.4), 72.0, 1e-12);
    EXPECT_NEAR(axPointToMM(72.0), 25.4, 1e-12);
    EXPECT_EQ(axPSBeginDocument(nullptr), 0);
    EXPECT_EQ(axPSDrawLine(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(axPSClose(nullptr), 0);
    EXPECT_EQ(axPSGetFontName(nullptr), nullptr);
    AxPSWriter *ps = open("units.ps");
    axPSSetOrigin(ps, 10, 15);
    double x = 0, y = 0;
    axPSGetOrigin(ps, &x, &y);
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, 15, 1e-9);
    int width = 0, height = 0;
    axPSGetClientSize(ps, &width, &height);
    EXPECT_EQ(width, 482);
    EXPECT_EQ(height, 729);
    axPSSetCopies(ps, 3, 0);
    std::string text = finish(ps, "units.ps");
    EXPECT_NE(text.find("%%BoundingBox: 28 43 510 771\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<<     /NumCopies 3 /Collate false>> setpagedevice\n"), std::string::npos);
}

} // namespace

// A font chosen by name takes effect for the very next text, even when
// its size stays the same: Courier's ten i's are about three times as wide
// as Helvetica's.
TEST_F(PSWriterTest, ANewFontNameTakesEffectForTheNextText)
{
    AxPSWriter *ps = open("font_change.ps");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    EXPECT_EQ(axPSSetFontName(ps, "Courier"), 1);
    axPSDrawString(ps, 20, 60, "iiiiiiiiii");
    std::string text = finish(ps, "font_change.ps");
    size_t shown = text.find("(iiiiiiiiii) Lshow");
    ASSERT_NE(shown, std::string::npos);
    EXPECT_NE(text.rfind("/Courier findfont 140 scalefont setfont\n", shown), std::string::npos) << text;
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is missing";
    std::vector<ps_test::BoundingBox> inks = ps_test::inkBoxes(path("font_change.ps"));
    ASSERT_EQ(inks.size(), 1u);
    EXPECT_GT(inks[0].urx - inks[0].llx, 70.0); // ten Courier glyphs of 8.4 points
}

// Outside a Japanese locale text is UTF-8: what the Latin font cannot show
// goes to the CID font, which Ghostscript finds through a cidfmap line.
TEST_F(PSWriterTest, JapaneseTextOutsideAJapaneseLocaleIsShownInTheCidFont)
{
    AxPSWriter *ps = open("utf8.ps");
    axPSSetLanguage(ps, "en_US.UTF-8");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    axPSDrawString(ps, 20, 60, "\xe6\x97\xa5\xe6\x9c\xac abc");
    std::string text = finish(ps, "utf8.ps");
    EXPECT_NE(text.find("<e6 97 a5 e6 9c ac> /GothicBBB-Medium-UniJIS-UTF8-H ( abc) /Helvetica ]"),
              std::string::npos)
        << text;
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is missing";
    const char *ipa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    if (access(ipa, R_OK) != 0) GTEST_SKIP() << "no IPA Gothic font";
    FILE *map = fopen(path("cidfmap").c_str(), "w");
    ASSERT_NE(map, nullptr);
    fprintf(map, "/GothicBBB-Medium << /FileType /TrueType /Path (%s) /SubfontID 0 /CSI [(Japan1) 6] >> ;\n",
            ipa);
    fclose(map);
    const ps_test::Run shown =
        ps_test::run("cd " + ps_test::quoted(path("")) +
                     " && gs -I. -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage utf8.ps </dev/null");
    EXPECT_TRUE(ps_test::clean(shown)) << shown.output;
    EXPECT_NE(shown.output.find("to emulate a CID font GothicBBB-Medium"), std::string::npos) << shown.output;
    EXPECT_EQ(shown.output.find("Substituting"), std::string::npos) << shown.output;
}

// Latin text after Japanese text is shown in the chosen font again, not
// in the CID font the Japanese run left current.
TEST_F(PSWriterTest, LatinTextAfterJapaneseTextUsesTheChosenFont)
{
    AxPSWriter *ps = open("after_japanese.ps");
    axPSSetLanguage(ps, "ja_JP.utf8");
    ASSERT_EQ(axPSBeginDocument(ps), 1);
    axPSDrawString(ps, 20, 60, "\xe6\x97\xa5");
    axPSSetLanguage(ps, "C");
    axPSDrawString(ps, 20, 120, "abc");
    std::string text = finish(ps, "after_japanese.ps");
    size_t cid = text.rfind("strfontmap i get show");
    size_t shown = text.find("(abc) Lshow");
    ASSERT_NE(cid, std::string::npos);
    ASSERT_NE(shown, std::string::npos);
    size_t chosen = text.find("/Helvetica findfont 140 scalefont setfont\n", cid);
    EXPECT_LT(chosen, shown) << text;
}
