// The "EMF" drawing plug-in behind a PluginCanvas, driven through the
// drawing front end: the drawing area from paper, margins and scale, one
// page only, closing, files never left half-written, and the reference
// scene exported, converted by emf2svg-conv and compared with the same
// scene drawn by the window layer.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/paper.h"
#include "base/replace_file.h"
#include "tests/support/emf_file.h"
#include "tests/support/png_picture.h"
#include "tests/toolkit/drawing_scene.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/win/draw_win.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kA4 = AX_PAPER_ISO_A | 4u;

std::string g_chosen_path; // what the scripted save dialog answers

char *chosenPath(AxComponent *, const char *, const AxArg *, int)
{
    return xaxStrClone(g_chosen_path.c_str());
}

void drawScene(AxComponent *target, void *data)
{
    ++*static_cast<int *>(data);
    drawing_scene::draw(target);
}

// The scene on white, as paper shows it.
void drawSceneOnWhite(AxComponent *target, void *data)
{
    axFillRectangle(target, drawing_scene::pen("white", 0, 1), 0, 0, drawing_scene::kWidth,
                    drawing_scene::kHeight);
    drawScene(target, data);
}

void drawBox(AxComponent *target, void *) { axDrawRectangle(target, nullptr, 10, 10, 100, 50); }

class EmfDrawingPluginTest : public ToolkitTest {
protected:
    fs::path dir;
    AxDrawingDialogSeams saved_seams{};

    void SetUp() override
    {
        ToolkitTest::SetUp();
        dir = fs::path(::testing::TempDir()) / ("emf_plugin_test_" + std::to_string(getpid()));
        fs::create_directories(dir);
        saved_seams = axGetDrawingDialogSeams();
        AxDrawingDialogSeams seams{};
        seams.get_save_file_name = chosenPath;
        axSetDrawingDialogSeams(&seams);
    }
    void TearDown() override
    {
        axSetReplaceFileWriteFailure(-1, 0);
        axSetDrawingDialogSeams(&saved_seams);
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(dir, ignored);
        ToolkitTest::TearDown();
    }

    std::string path(const char *name) const { return (dir / name).string(); }

    AxComponent *emfCanvas(AxCallbackFunc draw, void *data)
    {
        AxComponent *frame = axCreateFrame("emf", nullptr);
        return axCreatePluginCanvas(frame, "EMF", "FDrawFunc", draw, "PDrawData", data, nullptr);
    }

    int openOn(AxComponent *canvas, const std::string &file)
    {
        g_chosen_path = file;
        return axOpenDrawingTargetDialog(canvas, nullptr);
    }

    // The whole export: target, scale, drawing, end and close; 1 when all
    // went well.
    int exportTo(AxComponent *canvas, const std::string &file, double scale = 1)
    {
        if (openOn(canvas, file) != 1 || axSetDrawingScale(canvas, scale, scale) != 1) return 0;
        int drawn = axStartDrawing(canvas, "scene");
        int ended = axEndDrawing(canvas);
        int closed = axCloseDrawingTarget(canvas);
        return drawn == 1 && ended == 1 && closed == 1;
    }
};

TEST_F(EmfDrawingPluginTest, TheRecordIsListedAsAFileTarget)
{
    AxComponent *canvas = emfCanvas(drawBox, nullptr);
    ASSERT_TRUE(axIsPluginCanvasCreated(canvas));
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    EXPECT_STREQ(rec->header.type, "drawing 1.1");
    EXPECT_EQ(rec->drawing_type, uint32_t(AX_DRAWING_TYPE_FILE));
    EXPECT_STREQ(rec->file_filter_list[0], "*.emf");
    EXPECT_EQ(rec->file_filter_list[1], nullptr);
    EXPECT_STREQ(axGetDrawingPluginDescription("EMF"), "Enhanced Meta File");
    EXPECT_EQ(
        std::string(axGetDrawingPluginInformation("EMF")).rfind("Enhanced Meta File Plugin Version 0.1\n", 0),
        0u);
    EXPECT_EQ(rec->next_page, nullptr);
    EXPECT_EQ(rec->get_graphics_mode_caps(axGetPluginCanvasInstance(canvas)), 15u);
}

TEST_F(EmfDrawingPluginTest, TheDrawingAreaIsThePrintableAreaAtTheScreensResolution)
{
    struct Case {
        double scale;
        int orientation;
        int width, height;
    };
    // A4 less 20 mm margins at 96 dots per inch: 170 x 257 mm.
    const Case cases[] = {
        {1, 0, 643, 971}, {2, 0, 321, 485}, {1, AX_PAPER_LANDSCAPE, 971, 643}, {0.5, 0, 1286, 1942}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        AxComponent *canvas = emfCanvas(drawBox, nullptr);
        ASSERT_TRUE(canvas);
        AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
        void *instance = axGetPluginCanvasInstance(canvas);
        EXPECT_EQ(rec->set_paper(instance, int(kA4), c.orientation, 20, 20, 20, 20), 1);
        ASSERT_EQ(openOn(canvas, path("area.emf")), 1);
        EXPECT_EQ(axSetDrawingScale(canvas, c.scale, c.scale), 1);
        int width = 0, height = 0;
        EXPECT_EQ(rec->get_client_size(instance, &width, &height), 1);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        double mm_width = 0, mm_height = 0;
        EXPECT_EQ(axGetDrawingPrintableSize(canvas, &mm_width, &mm_height), 1);
        EXPECT_DOUBLE_EQ(mm_width, c.orientation ? 257 : 170);
        EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
        axDestroyAllWindow();
    }
}

// A scale that is not positive would divide the client size by zero (or
// turn it over): it is refused and the last good scale stays.
TEST_F(EmfDrawingPluginTest, AScaleThatIsNotPositiveIsRefused)
{
    const double bad[][2] = {{0, 0}, {0, 1}, {1, 0}, {-1, 1}, {1, -2}, {NAN, 1}};
    AxComponent *canvas = emfCanvas(drawBox, nullptr);
    ASSERT_TRUE(canvas);
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    void *instance = axGetPluginCanvasInstance(canvas);
    EXPECT_EQ(rec->set_paper(instance, int(kA4), 0, 20, 20, 20, 20), 1);
    ASSERT_EQ(openOn(canvas, path("area.emf")), 1);
    ASSERT_EQ(axSetDrawingScale(canvas, 2, 2), 1);
    for (const auto &scale : bad) {
        SCOPED_TRACE(testing::Message() << scale[0] << " x " << scale[1]);
        EXPECT_EQ(rec->set_scale(instance, scale[0], scale[1]), 0);
        int width = 0, height = 0;
        EXPECT_EQ(rec->get_client_size(instance, &width, &height), 1);
        EXPECT_EQ(width, 321);
        EXPECT_EQ(height, 485);
    }
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
}

TEST_F(EmfDrawingPluginTest, PaperIsLookedUpAndMatchedInTheTable)
{
    AxComponent *canvas = emfCanvas(drawBox, nullptr);
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    void *instance = axGetPluginCanvasInstance(canvas);
    int paper = -1, orientation = -1;
    double l = 0, r = 0, t = 0, b = 0;
    EXPECT_EQ(rec->get_paper(instance, &paper, &orientation, &l, &r, &t, &b), 1); // A4 portrait at start
    EXPECT_EQ(paper, int(kA4));
    EXPECT_EQ(orientation, 0);
    EXPECT_EQ(l, 20);
    EXPECT_EQ(rec->set_paper(instance, int(kA4), AX_PAPER_LANDSCAPE, 5, 6, 7, 8), 1);
    EXPECT_EQ(rec->get_paper(instance, &paper, &orientation, &l, &r, &t, &b), 1);
    EXPECT_EQ(paper, int(kA4));
    EXPECT_EQ(orientation, AX_PAPER_LANDSCAPE);
    EXPECT_EQ(b, 8);
    // An id not in the table: refused, the size unchanged, the margins kept.
    EXPECT_EQ(rec->set_paper(instance, 0x7777, 0, 1, 2, 3, 4), 0);
    double width = 0, height = 0;
    rec->get_printable_size(instance, &width, &height);
    EXPECT_DOUBLE_EQ(width, 297 - 1 - 2);
    EXPECT_DOUBLE_EQ(height, 210 - 3 - 4);
    // Letter and ANSI A share a size: the first row wins.
    EXPECT_EQ(rec->set_paper(instance, int(AX_PAPER_ANSI | 4u), 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(rec->get_paper(instance, &paper, &orientation, &l, &r, &t, &b), 1);
    EXPECT_EQ(paper, 0x10);
}

TEST_F(EmfDrawingPluginTest, OnlyOnePageAndClosingTwiceFails)
{
    int draws = 0;
    AxComponent *canvas = emfCanvas(drawScene, &draws);
    EXPECT_EQ(axSetNumPage(canvas, 2), 0); // no multi-page flag
    EXPECT_EQ(axGetDrawingCaps(canvas) & 0x10u, 0u);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 0); // nothing open yet
    ASSERT_EQ(openOn(canvas, path("once.emf")), 1);
    EXPECT_EQ(axStartDrawing(canvas, "once"), 1);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(axEndDrawing(canvas), 1);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 0);
    EXPECT_EQ(test_emf::read(path("once.emf")).error, "");
}

TEST_F(EmfDrawingPluginTest, AFileThatCannotBeWrittenIsReportedAndNeverLeftPartial)
{
    AxComponent *canvas = emfCanvas(drawBox, nullptr);
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    void *instance = axGetPluginCanvasInstance(canvas);
    EXPECT_EQ(openOn(canvas, path("no/such/folder/x.emf")), 0);
    EXPECT_EQ(rec->is_target_opened(instance), 0);

    std::string file = path("kept.emf");
    {
        std::ofstream old(file);
        old << "the previous picture";
    }
    ASSERT_EQ(openOn(canvas, file), 1);
    EXPECT_EQ(axStartDrawing(canvas, "full disk"), 1);
    axSetReplaceFileWriteFailure(64, ENOSPC);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 0);
    axSetReplaceFileWriteFailure(-1, 0);
    EXPECT_EQ(rec->is_target_opened(instance), 0); // the context is forgotten
    std::ifstream in(file);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "the previous picture");
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.emf"});
}

TEST_F(EmfDrawingPluginTest, TheScaleMapsDrawingUnitsOntoTheReferenceDevice)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        AxComponent *canvas = emfCanvas(drawBox, nullptr);
        std::string file = path("box.emf");
        ASSERT_EQ(exportTo(canvas, file, scale), 1);
        test_emf::File emf = test_emf::read(file);
        ASSERT_EQ(emf.error, "");
        const test_emf::Record &header = emf.records.front();
        // The outline covers drawing units 10 .. 110 and 10 .. 60.
        int s = int(scale);
        EXPECT_NEAR(header.i32(8), 10 * s, s);
        EXPECT_NEAR(header.i32(12), 10 * s, s);
        EXPECT_NEAR(header.i32(16), 111 * s - 1, s);
        EXPECT_NEAR(header.i32(20), 61 * s - 1, s);
        axDestroyAllWindow();
    }
}

AxComponent *g_image_source = nullptr;

void drawPicture(AxComponent *target, void *)
{
    axFillRectangle(target, drawing_scene::pen("white", 0, 1), 0, 0, 40, 30);
    axFillRectangle(target, drawing_scene::pen("red", 0, 1), 10, 5, 8, 6);
}

void stretchPicture(AxComponent *target, void *)
{
    axStretchImage(g_image_source, target, 0, 0, 40, 30, 100, 100, 80, 60);
}

TEST_F(EmfDrawingPluginTest, CopiedImagesAreRecordedWithTheirPixels)
{
    AxComponent *frame = axCreateFrame("picture", nullptr);
    std::vector<AxArg> args = {arg("iWidth", 40), arg("iHeight", 30),
                               ptrArg("FDrawFunc", reinterpret_cast<const void *>(drawPicture))};
    g_image_source =
        axCreateComponentArg(axCanvasClass, nullptr, "picture", frame, args.data(), int(args.size()));
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    AxComponent *canvas = emfCanvas(stretchPicture, nullptr);
    std::string file = path("picture.emf");
    ASSERT_EQ(exportTo(canvas, file), 1);
    test_emf::File emf = test_emf::read(file);
    ASSERT_EQ(emf.error, "");
    auto images = test_emf::ofType(emf, 81); // STRETCHDIBITS
    ASSERT_EQ(images.size(), 1u);
    const test_emf::Record &image = *images[0];
    EXPECT_EQ(image.i32(24), 100);
    EXPECT_EQ(image.i32(28), 100);
    EXPECT_EQ(image.i32(72), 80);
    EXPECT_EQ(image.i32(76), 60);
    uint32_t info = image.u32(48), bits = image.u32(56);
    int width = image.i32(info + 4), height = image.i32(info + 8);
    ASSERT_EQ(width, 40);
    ASSERT_EQ(height, 30);
    // Bottom-up 24-bit rows: the red block covers 10..17 x 5..10.
    size_t row_bytes = size_t(width * 3 + 3) / 4 * 4;
    auto pixel = [&](int x, int y) {
        size_t at = bits + size_t(height - 1 - y) * row_bytes + size_t(x) * 3;
        return uint32_t(image.bytes[at + 2]) << 16 | uint32_t(image.bytes[at + 1]) << 8 | image.bytes[at];
    };
    EXPECT_EQ(pixel(10, 5), 0xFF0000u);
    EXPECT_EQ(pixel(17, 10), 0xFF0000u);
    EXPECT_EQ(pixel(18, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
    const test_emf::Record &header = emf.records.front();
    EXPECT_EQ(header.i32(8), 100);
    EXPECT_EQ(header.i32(12), 100);
    EXPECT_EQ(header.i32(16), 179);
    EXPECT_EQ(header.i32(20), 159);
    if (test_emf::haveTool("emf2svg-conv")) {
        EXPECT_EQ(test_emf::toSvg(file), "");
    }
    g_image_source = nullptr;
}

// The window layer's drawing of the scene, as 0xRRGGBB pixels.
test_png::Picture windowScene(void)
{
    AxComponent *frame = axCreateFrame("scene", nullptr);
    int draws = 0;
    std::vector<AxArg> args = {arg("iWidth", drawing_scene::kWidth), arg("iHeight", drawing_scene::kHeight),
                               ptrArg("FDrawFunc", reinterpret_cast<const void *>(drawSceneOnWhite)),
                               ptrArg("PDrawData", &draws)};
    AxComponent *canvas =
        axCreateComponentArg(axCanvasClass, nullptr, "scene", frame, args.data(), int(args.size()));
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    test_png::Picture picture{.width = drawing_scene::kWidth, .height = drawing_scene::kHeight, .pixels = {}};
    HDC dc = axGetImageDCArch(canvas);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) {
            COLORREF c = GetPixel(dc, x, y);
            picture.pixels.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
        }
    axDestroyWindow(frame);
    return picture;
}

bool isInk(uint32_t p) { return test_png::channelDistance(p, 0xFFFFFF) > 60; }

// Nearly the same colour, or an anti-aliased edge: lighter than the ink
// beside it in every channel.
bool alike(uint32_t p, uint32_t q)
{
    if (test_png::channelDistance(p, q) < 90) return true;
    if (!isInk(q)) return false;
    for (int shift : {0, 8, 16})
        if (int(p >> shift & 0xFF) < int(q >> shift & 0xFF) - 40) return false;
    return true;
}

// emf2svg-conv draws every arc the short way round (its SVG arcs never
// take the large-arc flag): the arcs of more than 180 degrees, the pie and
// the arc across quadrants, are checked by their end points in the SVG
// instead of their pixels.
constexpr drawing_scene::Box kLargeArcs[] = {{8, 118, 103, 193}, {337, 67, 394, 134}};

bool inText(int x, int y)
{
    std::vector<drawing_scene::Box> boxes = drawing_scene::textBoxes();
    boxes.insert(boxes.end(), std::begin(kLargeArcs), std::end(kLargeArcs));
    for (const drawing_scene::Box &b : boxes)
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
    return false;
}

struct SvgArc {
    double start_x, start_y, rx, ry, end_x, end_y;
};

// The elliptic arcs of emf2svg-conv's paths ("M x,y A rx,ry 0 0 0 x,y").
std::vector<SvgArc> svgArcs(const std::string &svg)
{
    std::regex arc(R"(M ([-0-9.]+),([-0-9.]+) A ([0-9.]+),([0-9.]+) 0 0 0 ([-0-9.]+),([-0-9.]+))");
    std::vector<SvgArc> arcs;
    for (std::sregex_iterator i(svg.begin(), svg.end(), arc), end; i != end; ++i)
        arcs.push_back({std::stod((*i)[1]), std::stod((*i)[2]), std::stod((*i)[3]), std::stod((*i)[4]),
                        std::stod((*i)[5]), std::stod((*i)[6])});
    return arcs;
}

// The parametric angle of a point of the ellipse in box (x, y, width,
// height) as the front end takes it (x + width + 1 wide), counter-clockwise
// from three o'clock, in 0 .. 360.
double angleOn(int x, int y, int width, int height, double px, double py)
{
    double half_w = (width + 1) / 2.0, half_h = (height + 1) / 2.0;
    double degrees = std::atan2(-(py - (y + half_h)) / half_h, (px - (x + half_w)) / half_w) * 180 / M_PI;
    return degrees < 0 ? degrees + 360 : degrees;
}

double angleGap(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// Ink pixels of `a` outside the text boxes that have a pixel alike within
// two pixels in `b`; b's pixel (x, y) shows a's (x + dx, y + dy).
struct Match {
    int ink = 0;
    int matched = 0;
};

Match matchInk(const test_png::Picture &a, const test_png::Picture &b, int dx, int dy)
{
    Match m;
    auto at = [&](int x, int y) -> uint32_t {
        int bx = x - dx, by = y - dy;
        if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) return 0xFFFFFF;
        return b.pixels[size_t(by * b.width + bx)];
    };
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            uint32_t p = a.pixels[size_t(y * a.width + x)];
            if (!isInk(p) || inText(x, y)) continue;
            m.ink++;
            bool found = false;
            for (int oy = -2; oy <= 2 && !found; oy++)
                for (int ox = -2; ox <= 2 && !found; ox++) found = alike(p, at(x + ox, y + oy));
            m.matched += found;
        }
    return m;
}

TEST_F(EmfDrawingPluginTest, TheExportedSceneConvertsAndShowsWhatTheWindowShows)
{
    if (!test_emf::haveTool("emf2svg-conv"))
        GTEST_SKIP() << "emf2svg-conv is not installed (package emf2svg)";
    test_png::Picture window = windowScene();
    int draws = 0;
    AxComponent *canvas = emfCanvas(drawScene, &draws);
    std::string file = path("scene.emf");
    ASSERT_EQ(exportTo(canvas, file), 1);
    EXPECT_EQ(draws, 1);
    test_emf::File emf = test_emf::read(file);
    ASSERT_EQ(emf.error, "");
    const test_emf::Record &header = emf.records.front();
    EXPECT_EQ(header.u32(48), emf.bytes.size());
    EXPECT_EQ(header.u32(52), emf.records.size());
    RECT bounds = {header.i32(8), header.i32(12), header.i32(16), header.i32(20)};

    // Every ink pixel of the window lies in the bounds, and the bounds reach
    // little beyond the ink.
    RECT ink = {window.width, window.height, -1, -1};
    for (int y = 0; y < window.height; y++)
        for (int x = 0; x < window.width; x++)
            if (isInk(window.pixels[size_t(y * window.width + x)]))
                ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x),
                       std::max<LONG>(ink.bottom, y)};
    EXPECT_LE(bounds.left, ink.left);
    EXPECT_LE(bounds.top, ink.top);
    EXPECT_GE(bounds.right, ink.right);
    EXPECT_GE(bounds.bottom, ink.bottom);
    EXPECT_GE(bounds.left, ink.left - 4);
    EXPECT_GE(bounds.top, ink.top - 4);
    EXPECT_LE(bounds.right, ink.right + 4);
    EXPECT_LE(bounds.bottom, ink.bottom + 4);

    ASSERT_EQ(test_emf::toSvg(file), "");
    std::ifstream in(file + ".svg");
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char *text :
         {"Left 0:01.250", "Centre -6.0 dB", "Right", "Up 90", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;

    // Arcs run counter-clockwise from the start to the end point: a
    // negative sweep is the arc from start + sweep to start.
    struct ExpectedArc {
        int x, y, width, height;
        double from, to;
    };
    const ExpectedArc arcs[] = {{280, 70, 60, 40, 30, 150},  // positive sweep
                                {280, 70, 60, 40, 90, 200},  // negative sweep
                                {340, 70, 50, 60, 300, 140}, // across quadrants
                                {10, 120, 90, 70, 45, 315}}; // the pie
    std::vector<SvgArc> found = svgArcs(svg);
    for (const ExpectedArc &e : arcs) {
        SCOPED_TRACE(std::to_string(e.from) + " to " + std::to_string(e.to));
        bool seen = false;
        for (const SvgArc &a : found) {
            if (std::fabs(a.rx - e.width / 2.0) > 1.5 || std::fabs(a.ry - e.height / 2.0) > 1.5) continue;
            if (angleGap(angleOn(e.x, e.y, e.width, e.height, a.start_x, a.start_y), e.from) > 3) continue;
            if (angleGap(angleOn(e.x, e.y, e.width, e.height, a.end_x, a.end_y), e.to) > 3) continue;
            seen = true;
        }
        EXPECT_TRUE(seen);
    }
    EXPECT_GE(std::count(svg.begin(), svg.end(), '\n'), 20);
    size_t ellipses = 0;
    for (size_t at = svg.find("<ellipse"); at != std::string::npos; at = svg.find("<ellipse", at + 1))
        ellipses++;
    EXPECT_EQ(ellipses, 2u); // the full circle and the disc

    if (!test_emf::haveTool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    // A device pixel is a square whose centre lies half a unit past its
    // coordinate; the SVG puts coordinates on pixel corners. Shifted by
    // half a pixel (and a pixel larger, so that no edge is cut), the
    // rendering shows each drawing pixel on its own pixel.
    std::smatch corner;
    std::regex translate(R"(translate\(([-0-9.]+), ([-0-9.]+)\))");
    ASSERT_TRUE(std::regex_search(svg, corner, translate));
    std::string shifted = corner.prefix().str() + "translate(" + std::to_string(std::stod(corner[1]) + 0.5) +
                          ", " + std::to_string(std::stod(corner[2]) + 0.5) + ")" + corner.suffix().str();
    std::ofstream(file + ".centred.svg") << shifted;
    ASSERT_EQ(test_emf::svgToPng(file + ".centred.svg", file + ".png"), "");
    test_png::Picture rendered = test_png::readPng(file + ".png");
    ASSERT_GT(rendered.width, 0);
    test_emf::writePng(window.pixels, window.width, window.height, file + ".window.png");
    // The converter puts the bounds' corner at the picture's origin.
    Match forward = matchInk(window, rendered, int(bounds.left), int(bounds.top));
    EXPECT_GT(forward.ink, 5000);
    EXPECT_GE(forward.matched, forward.ink * 97 / 100) << forward.matched << " of " << forward.ink;
    test_png::Picture placed{.width = window.width, .height = window.height, .pixels = {}};
    for (int y = 0; y < window.height; y++)
        for (int x = 0; x < window.width; x++) {
            int rx = x - int(bounds.left), ry = y - int(bounds.top);
            bool inside = rx >= 0 && ry >= 0 && rx < rendered.width && ry < rendered.height;
            placed.pixels.push_back(inside ? rendered.pixels[size_t(ry * rendered.width + rx)] : 0xFFFFFF);
        }
    Match back = matchInk(placed, window, 0, 0);
    EXPECT_GE(back.matched, back.ink * 97 / 100) << back.matched << " of " << back.ink;
    // The texts left ink in their boxes.
    for (const drawing_scene::Box &b : drawing_scene::textBoxes()) {
        int text_ink = 0;
        for (int y = b.top; y < b.bottom; y++)
            for (int x = b.left; x < b.right; x++)
                text_ink += isInk(placed.pixels[size_t(y * placed.width + x)]);
        EXPECT_GT(text_ink, 20) << b.left << "," << b.top;
    }
}

} // namespace
