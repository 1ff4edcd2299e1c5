// The "Postscript" drawing plug-in driven through the drawing front end on
// a plug-in canvas: the reference scene exported and rendered by
// Ghostscript, compared with the window layer's drawing of the same scene;
// pages, EPS, landscape at several scales, paper, polygons across pages,
// and failures that must leave no file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/replace_file.h"
#include "tests/support/png_picture.h"
#include "tests/toolkit/drawing_scene.h"
#include "tests/toolkit/ps_test_support.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/plugins/drawing_plugin_recs.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/win/draw_win.h"

namespace {

using ps_test::countOf;

// The paper id for A4. It is unsigned here and in the page setup dialog, while the record's calls
// take an int, hence the casts.
constexpr unsigned kA4 = 0x1000004u;

// What the scripted save and page-setup dialogs answer.
struct Dialogs {
    // An empty path makes the save dialog answer as if it were cancelled.
    std::string path;
    // An index into the plug-in's list of file types: 0 is plain PostScript and 1 is EPS.
    int filter_index = 0;
    // 0 is portrait and 16 is landscape.
    unsigned orientation = 0;
};
// A global, because the dialog functions are plain function pointers that get no data from the
// test.
Dialogs g_dialogs;

// Stands in for the save dialog. The caller passes the address of its filter index as an integer
// among the arguments, and the choice is written back through it. The returned name is a fresh
// copy that is handed to the caller; null means cancelled.
char *saveFileName(AxComponent *, const char *, const AxArg *args, int count)
{
    for (int i = 0; i < count; i++)
        if (std::string(args[i].key) == "PFileFilterIndex")
            *reinterpret_cast<int *>(intptr_t(args[i].value)) = g_dialogs.filter_index;
    return g_dialogs.path.empty() ? nullptr : xaxStrClone(g_dialogs.path.c_str());
}

// Stands in for the page setup dialog: A4 in the scripted orientation. The four margins are not
// written, so the caller keeps those it came with.
int pageSetup(AxComponent *, unsigned *paper, unsigned *orientation, double *, double *, double *, double *,
              const AxArg *, int)
{
    *paper = kA4;
    *orientation = g_dialogs.orientation;
    return 1;
}

using PageFunc = std::function<void(AxComponent *)>;

// One draw function for all canvases: the data points to the PageFunc to run, so that object must
// live as long as the canvas may draw.
void drawPage(AxComponent *canvas, void *data) { (*static_cast<PageFunc *>(data))(canvas); }

// One channel below 200 is enough, so yellow (0xFFFF00) counts as ink because of its blue, while
// white and pale grey count as paper.
bool isInk(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) < 200 || ((rgb >> 8) & 0xFF) < 200 || (rgb & 0xFF) < 200;
}

// The largest difference in any one channel. For 0xFF0000 and 0xF01000 the channels differ by 15,
// 16 and 0, so the distance is 16.
int distance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// A 400 x 300 picture, 0xRRGGBB.
struct Image {
    // Rows from top to bottom, each kWidth pixels long. at() does not check its arguments, so
    // callers keep them inside the picture.
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * drawing_scene::kWidth + size_t(x)]; }
};

// The scene on white paper, as both targets show it.
void drawWhiteScene(AxComponent *c)
{
    // The fill must come first, or it would paint over the scene.
    axFillRectangle(c, drawing_scene::pen("white", 0, 1), 0, 0, drawing_scene::kWidth,
                    drawing_scene::kHeight);
    drawing_scene::draw(c);
}

// The right and bottom edges do not belong to a box.
bool inTextBox(int x, int y)
{
    for (const drawing_scene::Box &b : drawing_scene::textBoxes())
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
    return false;
}

// The share of a's ink outside the text boxes that b has nearby (within
// 2 pixels) in a like colour.
double inkMatched(const Image &a, const Image &b)
{
    // Works in one direction only: ink that b has and a lacks goes unseen, so the scene test calls
    // it both ways round.
    int ink = 0, matched = 0;
    for (int y = 0; y < drawing_scene::kHeight; y++)
        for (int x = 0; x < drawing_scene::kWidth; x++) {
            if (inTextBox(x, y) || !isInk(a.at(x, y))) continue;
            ink++;
            bool found = false;
            // Both loops stop at the first match, so a pixel counts once however many neighbours
            // agree.
            for (int dy = -2; dy <= 2 && !found; dy++)
                for (int dx = -2; dx <= 2 && !found; dx++) {
                    int u = x + dx, v = y + dy;
                    // A neighbour outside the picture is passed over; at() would otherwise wrap
                    // into another row or leave the vector.
                    if (u < 0 || v < 0 || u >= drawing_scene::kWidth || v >= drawing_scene::kHeight) continue;
                    found = distance(a.at(x, y), b.at(u, v)) <= 80;
                }
            matched += found ? 1 : 0;
        }
    // A picture without ink gives 0, which fails the limit instead of dividing by zero.
    return ink ? double(matched) / ink : 0.0;
}

int inkIn(const Image &image, const drawing_scene::Box &b)
{
    int ink = 0;
    // The right and bottom are cut to the picture, so a box may reach past those edges; its left
    // and top must not be negative.
    for (int y = b.top; y < std::min(b.bottom, drawing_scene::kHeight); y++)
        for (int x = b.left; x < std::min(b.right, drawing_scene::kWidth); x++)
            ink += isInk(image.at(x, y)) ? 1 : 0;
    return ink;
}

void writePng(const Image &image, const std::string &path)
{
    cairo_surface_t *s =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, drawing_scene::kWidth, drawing_scene::kHeight);
    // Cairo must finish any pending drawing before the pixels are touched directly, and mark_dirty
    // below tells it that they have changed.
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < drawing_scene::kHeight; y++)
        for (int x = 0; x < drawing_scene::kWidth; x++)
            reinterpret_cast<uint32_t *>(data + size_t(y) * size_t(stride))[x] = image.at(x, y);
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// Gives each test its own directory and answers the front end's dialogs from g_dialogs. Tests fill
// g_dialogs before they open a dialog, and makeCanvas leaves its frame in frame_ for TearDown to
// destroy.
class PSPluginTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/ps_plugin_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The answers are global, so those of the test before must be cleared.
        g_dialogs = Dialogs{};
        const AxDrawingDialogSeams seams = {.get_save_file_name = saveFileName, .get_page_setup = pageSetup};
        axSetDrawingDialogSeams(&seams);
    }

    void TearDown() override
    {
        // Done first, so that a test which stopped early does not leave writes failing for the
        // next one.
        axSetReplaceFileWriteFailure(-1, 0);
        // The canvas goes before the directory does, since it may still have a file open there. A
        // test that destroys the frame itself must set frame_ to null, or it would be destroyed
        // twice here.
        if (frame_) axDestroyComponent(frame_, 0);
        axSetDrawingDialogSeams(nullptr);
        ps_test::run("rm -rf " + ps_test::quoted(dir_));
        ToolkitTest::TearDown();
    }

    std::string path(const char *name) const { return dir_ + "/" + name; }

    // The PageFunc is passed by address and must outlive the canvas. Each call overwrites frame_,
    // so an earlier frame has to be destroyed first.
    AxComponent *makeCanvas(PageFunc *page)
    {
        frame_ = axCreateFrame("ps-frame", nullptr);
        AxComponent *canvas =
            axCreatePluginCanvas(frame_, "Postscript", "FDrawFunc", drawPage, "PDrawData", page, nullptr);
        EXPECT_TRUE(axIsPluginCanvasCreated(canvas));
        return canvas;
    }

    // Chooses the file (and type), draws the pages and closes the file;
    // the result of each step must be success.
    std::string exportPages(AxComponent *canvas, const char *name, int pages, double scale = 1.0)
    {
        // The save dialog answers with this path, so it must be set before the target is opened.
        g_dialogs.path = path(name);
        EXPECT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
        // The scale is set once the file is open and before the first page is drawn. For 1 the
        // call is left out, which also covers the scale a fresh canvas starts with.
        if (scale != 1.0) {
            EXPECT_EQ(axSetDrawingScale(canvas, scale, scale), 1);
        }
        EXPECT_EQ(axSetNumPage(canvas, pages), 1);
        EXPECT_EQ(axStartDrawing(canvas, "orvane"), 1);
        EXPECT_EQ(axEndDrawing(canvas), 1);
        EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
        // The text is read after the close, because the close is the step that reports whether the
        // file was written.
        std::string text = ps_test::readText(path(name));
        // Without Ghostscript this check is passed over, and tests that look only at the text
        // still run.
        if (ps_test::hasGhostscript()) {
            ps_test::Run r = ps_test::interpret(path(name));
            EXPECT_TRUE(ps_test::clean(r)) << r.output;
        }
        return text;
    }

    // The window layer's drawing of the scene, read back from the canvas.
    Image windowScene(void)
    {
        // Static, because the canvas keeps its address as draw data and may draw again after this
        // point.
        static PageFunc scene = [](AxComponent *c) { drawWhiteScene(c); };
        AxComponent *frame = axCreateFrame("scene-window", nullptr);
        std::vector<AxArg> args = {
            arg("iWidth", drawing_scene::kWidth), arg("iHeight", drawing_scene::kHeight),
            ptrArg("FDrawFunc", reinterpret_cast<const void *>(drawPage)), ptrArg("PDrawData", &scene)};
        AxComponent *canvas =
            axCreateComponentArg(axCanvasClass, nullptr, "scene", frame, args.data(), int(args.size()));
        axPopupWindow(frame);
        // The canvas paints while messages are handled, so its image is complete only once the
        // queue is empty.
        nativeTestPumpUntilIdle();
        Image image;
        HDC dc = axGetImageDCArch(canvas);
        for (int y = 0; y < drawing_scene::kHeight; y++)
            for (int x = 0; x < drawing_scene::kWidth; x++) {
                COLORREF c = GetPixel(dc, x, y);
                // A COLORREF has red in its low byte and blue in its third; the two are swapped to
                // give 0xRRGGBB.
                image.pixels.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
            }
        // This frame is local to the method, and frame_ still belongs to the export canvas.
        axDestroyComponent(frame, 0);
        return image;
    }

    std::string dir_;
    AxComponent *frame_ = nullptr;
};

TEST_F(PSPluginTest, TheRecordIsListedWithItsFileTypes)
{
    AxDrawingPluginRec *rec = axGetPSDrawingPluginRec();
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->header.type, "drawing 1.1");
    EXPECT_STREQ(rec->header.id, "Postscript");
    EXPECT_EQ(rec->header.flags, AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE);
    // A match at position 0 means that the text starts with this line; what follows is not
    // checked.
    EXPECT_EQ(std::string(rec->header.information).rfind("PostScript Drawing Plugin Version 0.1\n", 0), 0u);
    EXPECT_EQ(rec->drawing_type, unsigned(AX_DRAWING_TYPE_FILE));
    EXPECT_STREQ(rec->file_type_list[1], "EPS");
    EXPECT_STREQ(rec->file_description_list[1], "Encapsuled Postscript");
    EXPECT_STREQ(rec->file_filter_list[0], "*.ps");
    // With no dialog of its own, the plug-in is opened through the front end's save dialog, the
    // one this fixture replaces.
    EXPECT_EQ(rec->open_target_dialog, nullptr);
    EXPECT_EQ(rec->copy_image, nullptr);
    EXPECT_STREQ(axGetDrawingPluginDescription("Postscript"), "PostScript File");
    bool listed = false;
    // A null name ends the list, so the loop needs no count.
    for (int i = 0; const char *name = axGetDrawingPluginName(i, AX_DRAWING_TYPE_FILE); i++)
        listed = listed || std::string(name) == "Postscript";
    EXPECT_TRUE(listed);
}

TEST_F(PSPluginTest, PaperAndMarginsAreKept)
{
    PageFunc nothing = [](AxComponent *) {};
    AxComponent *canvas = makeCanvas(&nothing);
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    void *instance = axGetPluginCanvasInstance(canvas);
    int paper = 0, orientation = -1;
    double left, right, top, bottom;
    ASSERT_EQ(rec->get_paper(instance, &paper, &orientation, &left, &right, &top, &bottom), 1);
    EXPECT_EQ(unsigned(paper), kA4);
    EXPECT_EQ(orientation, 0);
    EXPECT_DOUBLE_EQ(left, 20.0);
    EXPECT_DOUBLE_EQ(top, 20.0);
    // An unknown paper id is refused.
    EXPECT_EQ(rec->set_paper(instance, 0x7777, 0, 10, 10, 10, 10), 0);
    ASSERT_EQ(rec->set_paper(instance, int(kA4), 16, 10, 12, 14, 16), 1);
    ASSERT_EQ(rec->get_paper(instance, &paper, &orientation, &left, &right, &top, &bottom), 1);
    EXPECT_EQ(orientation, 16);
    EXPECT_DOUBLE_EQ(left, 10.0);
    EXPECT_DOUBLE_EQ(right, 12.0);
    EXPECT_DOUBLE_EQ(top, 14.0);
    EXPECT_DOUBLE_EQ(bottom, 16.0);
    // paper and orientation serve only as places for the width and height here.
    EXPECT_EQ(rec->get_client_size(instance, &paper, &orientation), 0); // no file yet
    g_dialogs.path = path("size.ps");
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    double width = 0, height = 0;
    ASSERT_EQ(axGetDrawingPrintableSize(canvas, &width, &height), 1);
    // Landscape swaps the sides of the paper: 297 less the left and right margins (10 + 12) is 275
    // mm, and 210 less the top and bottom (14 + 16) is 180 mm.
    EXPECT_NEAR(width, 297 - 22, 1e-9);
    EXPECT_NEAR(height, 210 - 30, 1e-9);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
}

TEST_F(PSPluginTest, TheSceneMatchesTheWindowDrawing)
{
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is missing";
    PageFunc scene = [](AxComponent *c) { drawWhiteScene(c); };
    AxComponent *canvas = makeCanvas(&scene);
    std::string text = exportPages(canvas, "scene.ps", 1);
    // Every bit of ink inside the declared box.
    ps_test::BoundingBox declared = ps_test::declaredBox(text);
    std::vector<ps_test::BoundingBox> inks = ps_test::inkBoxes(path("scene.ps"));
    // One box per page, so a single box also shows that a single page came out.
    ASSERT_EQ(inks.size(), 1u);
    EXPECT_GE(inks[0].llx, declared.llx);
    EXPECT_LE(inks[0].ury, declared.ury);
    // One drawing unit is one point: at 72 dpi, one pixel. The area's top
    // left corner is at (57, 842 - 785.5) on the A4 page.
    std::string png = path("scene.png");
    ASSERT_TRUE(ps_test::clean(ps_test::renderPng(path("scene.ps"), png, 72, false)));
    test_png::Picture page = test_png::readPng(png);
    // A4 is 595 points wide, so this confirms one pixel per point before the crop below depends on
    // it.
    ASSERT_EQ(page.width, 595);
    Image exported;
    // Cuts the scene out of the page from column 57 and row 56, the whole part of 842 - 785.5 =
    // 56.5. The half pixel lost here is within the 2 pixels that inkMatched allows.
    for (int y = 0; y < drawing_scene::kHeight; y++)
        for (int x = 0; x < drawing_scene::kWidth; x++)
            exported.pixels.push_back(page.pixels[size_t(56 + y) * size_t(page.width) + size_t(57 + x)]);
    Image window = windowScene();
    writePng(exported, path("scene_exported.png"));
    writePng(window, path("scene_window.png"));
    // The first check finds ink the export has lost, the second finds ink it has added.
    EXPECT_GE(inkMatched(window, exported), 0.97);
    EXPECT_GE(inkMatched(exported, window), 0.97);
    // Text was left out of the shares above, so here it only has to be present in both pictures.
    for (const drawing_scene::Box &b : drawing_scene::textBoxes()) {
        EXPECT_GT(inkIn(exported, b), 20) << b.left << "," << b.top;
        EXPECT_GT(inkIn(window, b), 20) << b.left << "," << b.top;
    }
}

TEST_F(PSPluginTest, PagesStartInBlackAndPolygonsStayDefined)
{
    // Room for the three corners and the closing point.
    AxPolygon *triangle = axCreatePolygon(4);
    axStartPolygon(triangle, 10, 10);
    axAddPolygonPoint(triangle, 60, 10);
    axAddPolygonPoint(triangle, 30, 50);
    axClosePolygon(triangle);
    AxGraphics *red = drawing_scene::pen("red", 0, 1);
    PageFunc page = [&](AxComponent *c) {
        axDrawLine(c, red, 0, 0, 100, 0); // the same red at the top of each page
        axFillPolygon(c, red, triangle);
        axFillPolygon(c, red, triangle);
    };
    AxComponent *canvas = makeCanvas(&page);
    std::string text = exportPages(canvas, "pages.ps", 3);
    EXPECT_NE(text.find("%%Pages: 3\n"), std::string::npos);
    EXPECT_EQ(countOf(text, "%%Page: "), 3);
    // Each page sets red once, for its first drawing; the two fills after it reuse the colour. A
    // count of 1 would mean that the later pages relied on the colour left by the first.
    EXPECT_EQ(countOf(text, "Color {1.000 0.000 0.000 setrgbcolor}"), 3);
    // One procedure per page, called twice on each.
    EXPECT_EQ(countOf(text, "/axpspolygon1 {"), 3);
    // Three pages with two fills each.
    EXPECT_EQ(countOf(text, "translate axpspolygon1\n"), 6);
    EXPECT_EQ(countOf(text, "axpspolygon2"), 0);
    // Freed after the export, because every page draws from it.
    axFreePolygon(triangle);
}

TEST_F(PSPluginTest, APolygonReachesEveryFileAtItsCurrentPlace)
{
    AxPolygon *square = axCreatePolygon(5);
    axStartPolygon(square, 10, 10);
    axAddPolygonPoint(square, 50, 10);
    axAddPolygonPoint(square, 50, 50);
    axAddPolygonPoint(square, 10, 50);
    axClosePolygon(square);
    AxGraphics *blue = drawing_scene::pen("blue", 0, 1);
    PageFunc page = [&](AxComponent *c) { axFillPolygon(c, blue, square); };
    AxComponent *canvas = makeCanvas(&page);
    std::string first = exportPages(canvas, "first.ps", 1);
    // The move is relative and changes the polygon itself, so it must be undone by the opposite
    // move further down.
    axMovePolygon(square, 30, 40);
    std::string moved = exportPages(canvas, "moved.ps", 1);
    axMovePolygon(square, -30, -40); // back where it started
    std::string back = exportPages(canvas, "back.ps", 1);
    // Each file defines the shape for itself, since it cannot use a procedure from an earlier
    // file.
    for (const std::string *text : {&first, &moved, &back}) EXPECT_EQ(countOf(*text, "/axpspolygon1 {"), 1);
    EXPECT_NE(first.find("gsave 0 0 translate axpspolygon1\n"), std::string::npos);
    // The shape keeps its first coordinates and the move goes into the translation, at ten file
    // units to one drawing unit and with y upwards: (30, 40) becomes 300 -400.
    EXPECT_NE(moved.find("gsave 300 -400 translate axpspolygon1\n"), std::string::npos);
    EXPECT_NE(back.find("gsave 0 0 translate axpspolygon1\n"), std::string::npos) << back;
    axFreePolygon(square);
}

TEST_F(PSPluginTest, TheEPSTypeDrawsOnePage)
{
    int drawn = 0;
    PageFunc page = [&](AxComponent *c) {
        drawn++;
        axDrawRectangle(c, drawing_scene::pen("black", 0, 1), 10, 10, 100, 50);
    };
    AxComponent *canvas = makeCanvas(&page);
    // Picks the second file type, "EPS", in the scripted save dialog.
    g_dialogs.filter_index = 1;
    std::string text = exportPages(canvas, "one.eps", 3);
    // Three pages were asked for, and every call succeeded, yet the draw function ran once.
    EXPECT_EQ(drawn, 1);
    // The multi-page bit follows the chosen file type, so it is off while the last file was EPS.
    EXPECT_EQ(axGetDrawingCaps(canvas) & 0x10u, 0u);
    EXPECT_EQ(text.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0), 0u);
    // This prefix also covers "%%Pages:", so neither page comment may occur.
    EXPECT_EQ(text.find("%%Page"), std::string::npos);
    // The next file of the first type has several pages again.
    g_dialogs.filter_index = 0;
    drawn = 0;
    std::string ps = exportPages(canvas, "three.ps", 3);
    EXPECT_EQ(drawn, 3);
    EXPECT_NE(ps.find("%%Pages: 3\n"), std::string::npos);
}

TEST_F(PSPluginTest, LandscapeFillsItsTurnedAreaAtEveryScale)
{
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is missing";
    // The rectangle takes its size from the canvas, so at each scale it should fill exactly the
    // printable area.
    PageFunc page = [](AxComponent *c) {
        int width = 0, height = 0;
        axGetClientSize(c, &width, &height);
        axFillRectangle(c, drawing_scene::pen("black", 0, 1), 0, 0, width, height);
    };
    for (double scale : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(scale);
        AxComponent *canvas = makeCanvas(&page);
        g_dialogs.orientation = 16;
        // The orientation must be in place before the file is opened and drawn.
        ASSERT_EQ(axOpenDrawingSetupDialog(canvas, nullptr), 1);
        std::string text = exportPages(canvas, "landscape.ps", 1, scale);
        EXPECT_NE(text.find("90 rotate\n"), std::string::npos);
        // The 170 x 257 mm area turned, from the 20 mm margins.
        ps_test::BoundingBox declared = ps_test::declaredBox(text);
        // The box is given on the upright sheet: 20 mm is 56.69 points, 190 mm is 538.58 and 277
        // mm is 785.20, each rounded to a whole point.
        EXPECT_EQ(declared.llx, 57);
        EXPECT_EQ(declared.urx, 539);
        EXPECT_EQ(declared.ury, 785);
        std::vector<ps_test::BoundingBox> inks = ps_test::inkBoxes(path("landscape.ps"));
        ASSERT_EQ(inks.size(), 1u);
        // The box is rounded to whole points and the drawing placed at the
        // rounded origin (57, not 56.69); Ghostscript's box is rounded out
        // to its device pixels.
        EXPECT_NEAR(inks[0].llx, declared.llx, 1.5);
        EXPECT_NEAR(inks[0].lly, declared.lly, 1.5);
        EXPECT_NEAR(inks[0].urx, declared.urx, 1.5);
        EXPECT_NEAR(inks[0].ury, declared.ury, 1.5);
        // makeCanvas is about to replace frame_, so this frame is destroyed now; the null keeps
        // TearDown from destroying it again.
        axDestroyComponent(frame_, 0);
        frame_ = nullptr;
    }
}

TEST_F(PSPluginTest, ClosingBeforeDrawingStillWritesAWholeFile)
{
    PageFunc nothing = [](AxComponent *) {};
    AxComponent *canvas = makeCanvas(&nothing);
    g_dialogs.path = path("closed.ps");
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    // No drawing was started, so the close has to write both the header and the trailer by itself.
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
    std::string text = ps_test::readText(path("closed.ps"));
    EXPECT_EQ(text.rfind("%!PS-Adobe-2.0\n", 0), 0u);
    EXPECT_NE(text.find("%%Trailer\n"), std::string::npos);
    if (ps_test::hasGhostscript()) {
        EXPECT_TRUE(ps_test::clean(ps_test::interpret(path("closed.ps"))));
    }
}

TEST_F(PSPluginTest, FailedExportsReportFailureAndLeaveNoFile)
{
    PageFunc scene = [](AxComponent *c) { drawWhiteScene(c); };
    AxComponent *canvas = makeCanvas(&scene);
    // A folder that does not exist.
    g_dialogs.path = path("missing/scene.ps");
    // Here the failure shows when the target is opened, so there is no target and the start after
    // it must fail too.
    EXPECT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 0);
    EXPECT_EQ(axStartDrawing(canvas, "orvane"), 0);

    // A disk that fills up while the file is written: an earlier file of
    // that name is kept as it was.
    ASSERT_EQ(axReplaceFileContents(path("full.ps").c_str(), "earlier", 7, 0644, nullptr), 1);
    g_dialogs.path = path("full.ps");
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    // Set after the file was opened, so that the writing fails and not the opening.
    axSetReplaceFileWriteFailure(2000, ENOSPC);
    // The results of the start and the end are not checked, as the failure may show at any of
    // these steps; the close is the one that must report it.
    axStartDrawing(canvas, "orvane");
    axEndDrawing(canvas);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 0);
    axSetReplaceFileWriteFailure(-1, 0);
    EXPECT_EQ(ps_test::readText(path("full.ps")), "earlier");
    // A listing of exactly this name shows that no temporary file stayed beside it.
    EXPECT_EQ(ps_test::run("ls -A " + ps_test::quoted(dir_)).output, "full.ps\n");

    // A canvas destroyed half way through leaves no file either.
    g_dialogs.path = path("abandoned.ps");
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    // The file is still open and was never closed by the test, so destroying the canvas has to
    // drop it without writing.
    axDestroyComponent(frame_, 0);
    // Keeps TearDown from destroying the frame a second time.
    frame_ = nullptr;
    EXPECT_EQ(ps_test::run("ls -A " + ps_test::quoted(dir_)).output, "full.ps\n");
}

} // namespace
