// The "Printer" drawing plug-in behind a PluginCanvas: its record, paper
// and page range, the print dialog it sets up, failures of the print job,
// and the front end's whole print sequence to a PDF file whose rendering
// (by poppler) is compared with the same scene drawn in a window.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "tests/support/pdf_tools.h"
#include "tests/toolkit/drawing_scene.h"
#include "tests/toolkit/toolkit_test_support.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/plugins/drawing_plugin_recs.h"
#include "toolkit/widgets/canvas.h"

namespace {

// The scene on white paper, as both targets show it.
void drawWhiteScene(AxComponent *canvas)
{
    // The white fill covers the whole scene area, so it has to come before the scene; drawn after
    // it, it would hide everything.
    axFillRectangle(canvas, drawing_scene::pen("white", 0, 1), 0, 0, drawing_scene::kWidth,
                    drawing_scene::kHeight);
    drawing_scene::draw(canvas);
}

// One dot per drawing unit: the printer at the screen's resolution, scale 1.
constexpr int kDpi = 96;
// 20 mm margins at 96 dpi.
constexpr int kMarginDots = 76;

// The dialogs, answered by the test's steps in order.
std::vector<std::function<int()>> *g_steps;

// Answers one dialog with the step at the head of the queue. It returns 0 when no test has a queue
// in place or no dialog is up. When the queue is empty it cancels, so a dialog the test did not
// plan for ends instead of waiting. What the step itself returns is dropped.
int respond(HWND, int, void *)
{
    NativeTestDialog dialog;
    if (!g_steps || !nativeTestGetDialog(&dialog)) return 0;
    if (g_steps->empty()) return nativeTestCancelDialog();
    // The step is copied out and erased before it runs, so the queue already starts at the next
    // dialog's answer while this one is being given.
    std::function<int()> step = g_steps->front();
    g_steps->erase(g_steps->begin());
    step();
    return 1;
}

// A step for the print dialog. The destination is filled in from the dialog shown, since the file
// entry is the last one and its index depends on how many printers are listed. The fields left at
// -1 accept what the dialog offers.
int printTo(const std::string &file)
{
    NativeTestPrintAnswer answer = {-1, file.c_str(), -1, -1, -1, -1, -1};
    NativeTestPrintDialog shown;
    if (!nativeTestGetPrintDialog(&shown)) return 0;
    answer.destination = shown.destination_count - 1; // the file
    return nativeTestAnswerPrint(&answer);
}

// A step for the page setup dialog that accepts it with the margins left at -1, so the plug-in's
// own margins stay in force.
int keepPageSetup()
{
    NativeTestPageSetupAnswer answer = {0, -1, {-1, -1, -1, -1}};
    return nativeTestAnswerPageSetup(&answer);
}

// The page numbers in the order drawPage saw them, so a test can tell which pages were drawn and
// that a failed start drew none.
struct Pages {
    std::vector<int> drawn;
};

// Draws one printed page. The data is the Pages given as "PDrawData", which must therefore outlive
// the drawing. The label and the bitmap lie to the right of the scene, so compareInk, which stops
// at kWidth, does not count them.
void drawPage(AxComponent *canvas, void *data)
{
    static_cast<Pages *>(data)->drawn.push_back(axGetCurrentPage(canvas));
    drawWhiteScene(canvas);
    // The page number beside the scene, so that the pages differ.
    char label[16];
    // Sixteen bytes hold any 32-bit number: at most eleven characters and the closing zero.
    snprintf(label, sizeof label, "%d", axGetCurrentPage(canvas));
    axDrawString(canvas, drawing_scene::font("black", 0, 2), 560, 20, label);
    // A 10 x 10 bitmap stretched to 30 x 20 beside the scene.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 10, 10);
    // The bitmap selected until now is kept so that it can be put back before ours is deleted.
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // A RECT leaves out its right and bottom edges, so this covers pixels 0 to 9 both ways, the
    // whole bitmap.
    RECT all = {0, 0, 10, 10};
    FillRect(memory, &all, red);
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    // The call goes straight to the plug-in's record. The first rectangle is the source, the
    // second the target: it covers x 450 to 479 and y 40 to 59, and the two-page test samples
    // points just inside and just outside those limits.
    rec->copy_image(axGetPluginCanvasInstance(canvas), memory, 0, 0, 10, 10, 450, 40, 30, 20);
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(memory, old);
    DeleteObject(red);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

// The window gets the scene alone: no page is recorded, and there is no label or bitmap. The
// second argument is there to match the draw function's signature.
void drawWindowScene(AxComponent *canvas, void *) { drawWhiteScene(canvas); }

// The boxes are half open: a pixel on the left or top edge belongs to the box, one on the right or
// bottom edge does not.
bool inText(int x, int y)
{
    for (const drawing_scene::Box &box : drawing_scene::textBoxes())
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return true;
    return false;
}

// The threshold of 40 lets faint edge shades pass as paper, so they do not have to find a partner
// in the other picture.
bool isInk(uint32_t rgb) { return test_png::channelDistance(rgb, 0xFFFFFF) > 40; }

// Whether a pixel within `reach` of (x, y) in the other picture has about
// the same colour.
bool matchesNear(const std::vector<uint32_t> &other, int x, int y, uint32_t rgb, int reach)
{
    // The search covers a square of 2 * reach + 1 pixels a side, so a reach of 2 looks at up to 25
    // pixels. It absorbs small shifts and different edge smoothing between the two renderers.
    for (int dy = -reach; dy <= reach; dy++)
        for (int dx = -reach; dx <= reach; dx++) {
            int nx = x + dx, ny = y + dy;
            // Without this test a column of -1 would read the last pixel of the row above, and a
            // row outside the picture would index past the vector.
            if (nx < 0 || ny < 0 || nx >= drawing_scene::kWidth || ny >= drawing_scene::kHeight) continue;
            if (test_png::channelDistance(other[size_t(ny) * drawing_scene::kWidth + size_t(nx)], rgb) <= 60)
                return true;
        }
    return false;
}

// The result of one direction of the comparison. With no ink at all the share is 0, so an empty
// picture fails the 0.97 limit instead of dividing by zero.
struct Comparison {
    int ink = 0;
    int matched = 0;
    double share() const { return ink ? double(matched) / ink : 0; }
};

// The share of one picture's ink (outside the text boxes) that the other
// has within 2 pixels.
Comparison compareInk(const std::vector<uint32_t> &from, const std::vector<uint32_t> &to)
{
    Comparison c;
    for (int y = 0; y < drawing_scene::kHeight; y++)
        for (int x = 0; x < drawing_scene::kWidth; x++) {
            uint32_t rgb = from[size_t(y) * drawing_scene::kWidth + size_t(x)];
            // White paper would match nearly everywhere and raise the share, so it is not counted.
            // Text is left out as well and judged by inkIn, which asks for presence and not for
            // equal shapes.
            if (!isInk(rgb) || inText(x, y)) continue;
            c.ink++;
            if (matchesNear(to, x, y, rgb, 2)) c.matched++;
        }
    return c;
}

// Counts ink in one box. The index is not clipped, so the box must lie within the kWidth by
// kHeight picture.
int inkIn(const std::vector<uint32_t> &picture, const drawing_scene::Box &box)
{
    int count = 0;
    for (int y = box.top; y < box.bottom; y++)
        for (int x = box.left; x < box.right; x++)
            if (isInk(picture[size_t(y) * drawing_scene::kWidth + size_t(x)])) count++;
    return count;
}

// Saves a picture for looking at by eye. The 0xRRGGBB values can be stored as they are, because
// cairo's RGB24 format keeps red, green and blue in the low 24 bits of each 32-bit word and
// ignores the rest.
void writePicture(const std::vector<uint32_t> &pixels, const std::string &path)
{
    cairo_surface_t *s =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, drawing_scene::kWidth, drawing_scene::kHeight);
    auto *data = reinterpret_cast<uint32_t *>(cairo_image_surface_get_data(s));
    // Cairo gives the stride in bytes; divided by 4 it counts pixels. It may be larger than
    // kWidth, so rows must be stepped by it.
    int stride = cairo_image_surface_get_stride(s) / 4;
    for (int y = 0; y < drawing_scene::kHeight; y++)
        for (int x = 0; x < drawing_scene::kWidth; x++)
            data[y * stride + x] = pixels[size_t(y) * drawing_scene::kWidth + size_t(x)];
    // Cairo has to be told that the pixels were changed behind its back before it uses the surface
    // again.
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// Runs each test with scripted dialogs, a fixed printer resolution and a folder of its own. A step
// must be pushed before the call that opens its dialog, because the dialog is answered inside that
// call.
class PrinterPluginTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // At 96 dpi one drawing unit is one printer dot, which lets a page rendered at kDpi be
        // compared with the window pixel by pixel.
        nativeTestSetPrintResolution(kDpi);
        // With no printer listed the file is destination 0, which the "iMaxPageRange" step relies
        // on.
        nativeTestSetPrintDestinations(nullptr, 0);
        g_steps = &steps;
        nativeTestSetResponder(respond, nullptr);
        folder = test_pdf::makeFolder("ax-printer-plugin");
        // With an empty folder name, path() would give names such as "/scene.pdf" in the root
        // directory.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        // The failure setting lives outside the fixture. A test stopped by an ASSERT would not
        // reach its own reset, and the next test would inherit the failing writes.
        axSetReplaceFileWriteFailure(-1, 0);
        nativeTestSetResponder(nullptr, nullptr);
        // The queue is a member of the fixture, so the global pointer to it must not outlast the
        // test.
        g_steps = nullptr;
        nativeTestSetPrintResolution(0);
        nativeTestSetPrintDestinations(nullptr, -1);
        test_pdf::removeFolder(folder);
        ToolkitTest::TearDown();
    }

    // Makes a frame with a "Printer" canvas that draws through drawPage. The caller keeps
    // ownership of the Pages, which must live as long as the canvas may draw.
    AxComponent *printerCanvas(Pages *pages)
    {
        frame = axCreateFrame("printing", nullptr);
        AxComponent *canvas = axCreatePluginCanvas(frame, "Printer", "FDrawFunc", drawPage, "PDrawData",
                                                   pages, nullptr, nullptr);
        // An ASSERT cannot be used here, since it returns without a value and this method has to
        // return the canvas.
        EXPECT_TRUE(axIsPluginCanvasCreated(canvas));
        return canvas;
    }

    // The scene drawn in a window, as pixels 0xRRGGBB.
    std::vector<uint32_t> windowScene()
    {
        AxComponent *window_frame = axCreateFrame("scene-window", nullptr);
        std::vector<AxArg> args = {arg("iWidth", drawing_scene::kWidth),
                                   arg("iHeight", drawing_scene::kHeight),
                                   ptrArg("FDrawFunc", reinterpret_cast<const void *>(drawWindowScene))};
        AxComponent *canvas = axCreateComponentArg(axCanvasClass, nullptr, "scene", window_frame, args.data(),
                                                   int(args.size()));
        axPopupWindow(window_frame);
        // The window is painted while messages are handled, so the pixels can be read only after
        // the queue has run dry.
        nativeTestPumpUntilIdle();
        HWND hwnd = axGetWindowHandleWin(canvas);
        std::vector<uint32_t> out;
        for (int y = 0; y < drawing_scene::kHeight; y++)
            for (int x = 0; x < drawing_scene::kWidth; x++) {
                COLORREF c = nativeTestGetPixel(hwnd, x, y);
                // A COLORREF holds 0x00BBGGRR, so red and blue change places: pure red, 0x0000FF,
                // becomes 0xFF0000. Green stays in the middle byte.
                out.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
            }
        return out;
    }

    std::string path(const char *name) const { return folder + "/" + name; }

    // Answers still to be given, the next dialog's first. respond takes them out as it uses them.
    std::vector<std::function<int()>> steps;
    std::string folder;
    AxComponent *frame = nullptr;
};

TEST_F(PrinterPluginTest, TheRecordIsLinkedInAndRegistered)
{
    AxDrawingPluginRec *rec = axGetPrinterDrawingPluginRec();
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->header.type, AX_DRAWING_PLUGIN_TYPE);
    EXPECT_STREQ(rec->header.id, "Printer");
    EXPECT_EQ(rec->header.version, 1u);
    EXPECT_EQ(rec->header.priority, 2u);
    EXPECT_EQ(rec->header.flags, AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE);
    EXPECT_STREQ(rec->header.description, "Printer");
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // text begins with this line; whatever follows it is left open.
    EXPECT_EQ(std::string(rec->header.information).rfind("Printer Plugin for Windows  Version 0.1\n", 0), 0u);
    EXPECT_EQ(rec->drawing_type, static_cast<uint32_t>(AX_DRAWING_TYPE_PRINTER));
    // The null entries are part of what is checked: this plug-in has no options, no file types and
    // no open call for a file.
    EXPECT_EQ(rec->header.get_options, nullptr);
    EXPECT_EQ(rec->file_type_list, nullptr);
    EXPECT_EQ(rec->open_target_file, nullptr);
    EXPECT_EQ(rec->init_polygon_instance, nullptr);
    EXPECT_EQ(rec->polygon_event, nullptr);
    EXPECT_NE(rec->fill_polygon, nullptr);
    EXPECT_STREQ(axGetDrawingPluginDescription("Printer"), "Printer");

    Pages pages;
    AxComponent *canvas = printerCanvas(&pages);
    EXPECT_EQ(axIsPrinterCanvas(canvas), 1);
    EXPECT_EQ(axGetPluginCanvasRec(canvas), rec);
}

TEST_F(PrinterPluginTest, PaperMarginsPageRangeAndScale)
{
    Pages pages;
    AxComponent *canvas = printerCanvas(&pages);
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    void *instance = axGetPluginCanvasInstance(canvas);
    int paper = 0, orientation = -1;
    double left = 0, right = 0, top = 0, bottom = 0;
    ASSERT_EQ(rec->get_paper(instance, &paper, &orientation, &left, &right, &top, &bottom), 1);
    EXPECT_EQ(paper, 0x1000004) << "A4 portrait at start";
    EXPECT_EQ(orientation, 0);
    EXPECT_EQ(left, 20.0);
    EXPECT_EQ(bottom, 20.0);
    double width = 0, height = 0;
    rec->get_printable_size(instance, &width, &height);
    // A4 is 210 x 297 mm; less 20 mm on each side that leaves 170 x 257.
    EXPECT_DOUBLE_EQ(width, 170.0);
    EXPECT_DOUBLE_EQ(height, 257.0);

    // A4 turned: the table's A4 row with orientation 16.
    EXPECT_EQ(rec->set_paper(instance, 0x1000004, 16, 5, 6, 7, 8), 1);
    ASSERT_EQ(rec->get_paper(instance, &paper, &orientation, &left, &right, &top, &bottom), 1);
    EXPECT_EQ(paper, 0x1000004);
    EXPECT_EQ(orientation, 16);
    // The margins go in as left, right, top, bottom. Four different values (5, 6, 7, 8) would show
    // up any two that were swapped on the way.
    EXPECT_EQ(right, 6.0);
    EXPECT_EQ(top, 7.0);
    // ANSI A has Letter's size: the first row that matches answers.
    EXPECT_EQ(rec->set_paper(instance, int(0x10000004u), 0, 5, 5, 5, 5), 1);
    rec->get_paper(instance, &paper, &orientation, &left, &right, &top, &bottom);
    EXPECT_EQ(paper, 0x10);
    // An id not in the table keeps the size but takes the margins.
    EXPECT_EQ(rec->set_paper(instance, 12345, 0, 1, 2, 3, 4), 0);
    rec->get_paper(instance, &paper, &orientation, &left, &right, &top, &bottom);
    EXPECT_EQ(paper, 0x10);
    EXPECT_EQ(left, 1.0);
    EXPECT_EQ(bottom, 4.0);

    int start = 0, end = 0;
    EXPECT_EQ(rec->set_page_range(instance, 2, 3, 0), 1);
    rec->get_page_range(instance, &start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 3);

    // A scale of 2 in x halves the client width (Letter less 1 + 2 mm of
    // margins is 213 mm = 805 dots at 96 dpi).
    EXPECT_EQ(rec->get_client_size(instance, &start, &end), 0) << "no printer yet";
    // This queues the answer for the next line. The client size is counted in printer dots, so it
    // needs a chosen printer.
    steps.push_back([this] { return printTo(path("scale.pdf")); });
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    int full_width = 0, full_height = 0, half_width = 0, half_height = 0;
    ASSERT_EQ(rec->get_client_size(instance, &full_width, &full_height), 1);
    EXPECT_EQ(full_width, 805);
    // 272 mm / 25.4 * 96 is 1028.03, which comes out as 1028 dots.
    EXPECT_EQ(full_height, 1028); // 279 - 7 mm
    EXPECT_EQ(axSetDrawingScale(canvas, 2.0, 1.0), 1);
    rec->get_client_size(instance, &half_width, &half_height);
    // 805 / 2 is 402.5, and the half dot is dropped.
    EXPECT_EQ(half_width, 402);
    EXPECT_EQ(half_height, full_height);
    // A scale that is not positive would divide the client size by zero:
    // it is refused and the last good one stays.
    for (const double bad : {0.0, -1.0, double(NAN)}) {
        // NaN compares false with everything, so a test for "scale <= 0" alone would let it
        // through. The trace puts the value into the message of any check that fails.
        SCOPED_TRACE(bad);
        EXPECT_EQ(rec->set_scale(instance, bad, 1.0), 0);
        EXPECT_EQ(rec->set_scale(instance, 1.0, bad), 0);
        EXPECT_EQ(axSetDrawingScale(canvas, bad, bad), 0);
        rec->get_client_size(instance, &half_width, &half_height);
        EXPECT_EQ(half_width, 402);
        EXPECT_EQ(half_height, full_height);
    }
    uint32_t caps = rec->get_drawing_caps(instance);
    // Comparing the masked value with the mask asks for every one of its bits and leaves the
    // others free; a plain non-zero test would be content with one.
    EXPECT_EQ(caps & 0x40210u, 0x40210u) << std::hex << caps;
    EXPECT_EQ(caps & 0x30000u, 0x30000u);
    EXPECT_EQ(caps & 0x180u, 0x180u) << "bit copies and stretches";
    EXPECT_EQ(caps & 0xF000u, 0xF000u) << "arcs, pies, polygons and their interiors";
    EXPECT_EQ(caps & 0x20u, 0u) << "colour";
    EXPECT_EQ(rec->get_graphics_mode_caps(instance), 0u);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
    EXPECT_EQ(rec->is_target_opened(instance), 0);
}

// The print dialog offers what the stored range holds, and its answer
// becomes the range.
TEST_F(PrinterPluginTest, ThePrintDialogAgreesWithTheStoredRange)
{
    Pages pages;
    AxComponent *canvas = printerCanvas(&pages);
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    void *instance = axGetPluginCanvasInstance(canvas);
    // One row gives the stored range, the keywords for the call, what the dialog must then show,
    // the answer, and the range wanted afterwards. The rows are filled in by position, so the
    // order of these fields matters.
    struct Case {
        const char *name;
        int start, end;
        std::vector<AxArg> keywords;
        int range, pages_enabled, selection_enabled, from, to;
        NativeTestPrintAnswer answer;
        int want_start, want_end;
    };
    const int kPages = NATIVE_TEST_PRINT_PAGES, kAll = NATIVE_TEST_PRINT_ALL,
              kSel = NATIVE_TEST_PRINT_SELECTION;
    // Each row is stored with a count of 4 pages. A start and end of -3 stand for the selection.
    // Unless chosen pages are offered from a stored range, the dialog shows 1 to 4, also for the
    // selection and for the range 3 to 9 that runs past the last page.
    const Case cases[] = {
        {"all pages: no numbers, no selection",
         1,
         4,
         {},
         kAll,
         0,
         0,
         1,
         4,
         {-1, nullptr, -1, -1, -1, -1, -1},
         1,
         4},
        {"page numbers enabled by keyword",
         1,
         4,
         {{"bEnablePageRange", 1}},
         kAll,
         1,
         0,
         1,
         4,
         {-1, nullptr, -1, kPages, 2, 3, -1},
         2,
         3},
        {"a stored range is offered as chosen pages",
         2,
         3,
         {},
         kPages,
         1,
         0,
         2,
         3,
         {-1, nullptr, -1, -1, -1, -1, -1},
         2,
         3},
        {"the stored selection is offered as the selection",
         -3,
         -3,
         {},
         kSel,
         0,
         1,
         1,
         4,
         {-1, nullptr, -1, -1, -1, -1, -1},
         -3,
         -3},
        {"selection enabled by keyword",
         1,
         4,
         {{"bEnablePageRangeSelection", 1}},
         kAll,
         0,
         1,
         1,
         4,
         {-1, nullptr, -1, kSel, -1, -1, -1},
         -3,
         -3},
        {"a range past the pages is all of them",
         3,
         9,
         {},
         kAll,
         0,
         0,
         1,
         4,
         {-1, nullptr, -1, -1, -1, -1, -1},
         1,
         4},
    };
    for (const Case &c : cases) {
        // The answer of the row before has replaced the stored range, so each row sets its own
        // again.
        rec->set_page_range(instance, c.start, c.end, 4);
        NativeTestPrintDialog shown = {};
        // The step runs inside open_target_dialog, while `shown` and `c` still exist, so capturing
        // them by reference holds.
        steps.push_back([&] {
            nativeTestGetPrintDialog(&shown);
            NativeTestPrintAnswer answer = c.answer;
            answer.destination = shown.destination_count - 1;
            answer.file = "/tmp/ax-range.pdf";
            return nativeTestAnswerPrint(&answer);
        });
        ASSERT_EQ(rec->open_target_dialog(instance, c.keywords.data(), int(c.keywords.size())), 1) << c.name;
        EXPECT_EQ(shown.range, c.range) << c.name;
        EXPECT_EQ(shown.pages_enabled, c.pages_enabled) << c.name;
        EXPECT_EQ(shown.selection_enabled, c.selection_enabled) << c.name;
        EXPECT_EQ(shown.from_page, c.from) << c.name;
        EXPECT_EQ(shown.to_page, c.to) << c.name;
        int start = 0, end = 0;
        rec->get_page_range(instance, &start, &end);
        EXPECT_EQ(start, c.want_start) << c.name;
        EXPECT_EQ(end, c.want_end) << c.name;
    }
    // "iMaxPageRange" raises the page count.
    rec->set_page_range(instance, 1, 4, 4);
    // The stored count is 4. Without the raised count of 6, the answer of pages 5 to 6 would lie
    // past the last page.
    const AxArg more[] = {{"iMaxPageRange", 6}, {"bEnablePageRange", 1}};
    steps.push_back([&] {
        NativeTestPrintAnswer answer = {0, "/tmp/ax-range.pdf", -1, NATIVE_TEST_PRINT_PAGES, 5, 6, -1};
        return nativeTestAnswerPrint(&answer);
    });
    ASSERT_EQ(rec->open_target_dialog(instance, more, 2), 1);
    int start = 0, end = 0;
    rec->get_page_range(instance, &start, &end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 6);
    // Cancelled: 0, and no printer.
    steps.push_back([] { return nativeTestCancelDialog(); });
    EXPECT_EQ(rec->open_target_dialog(instance, nullptr, 0), 0);
    // The target opened by the earlier answers is not open after the cancel either.
    EXPECT_EQ(rec->is_target_opened(instance), 0);
}

// The front end's sequence: target, page setup, start (both pages drawn),
// end, close. The PDF's pages are the scene as the window draws it.
TEST_F(PrinterPluginTest, TheFrontEndPrintsTheSceneOnTwoPagesToAPdfFile)
{
    if (!test_pdf::havePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm (poppler-utils) not installed";
    std::string output = path("scene.pdf");
    Pages pages;
    AxComponent *canvas = printerCanvas(&pages);
    ASSERT_EQ(axSetNumPage(canvas, 2), 1);
    NativeTestPageSetupDialog setup = {};
    // The steps are used up in this order, so the print dialog's answer must come before the page
    // setup's, just as the two dialogs are opened below.
    steps.push_back([&] { return printTo(output); });
    steps.push_back([&] {
        nativeTestGetPageSetupDialog(&setup);
        return keepPageSetup();
    });
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    ASSERT_EQ(axOpenDrawingSetupDialog(canvas, nullptr), 1);
    EXPECT_EQ(setup.margins[0], 2000) << "the plug-in's margins in hundredths of a millimetre";
    ASSERT_EQ(axStartDrawing(canvas, "Reference scene"), 1);
    // Both pages have been drawn by the time the start returns; ending the job draws nothing more.
    EXPECT_EQ(pages.drawn, (std::vector<int>{1, 2}));
    // The file appears only when the job ends, so a job that stops before that has nothing to
    // clean up under this name.
    EXPECT_FALSE(test_pdf::exists(output));
    ASSERT_EQ(axEndDrawing(canvas), 1);
    ASSERT_EQ(axCloseDrawingTarget(canvas), 1);

    test_pdf::Info info = test_pdf::info(output);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.pages, 2);
    // 210 mm / 25.4 * 72 is 595.28 points, and 297 mm gives 841.89.
    EXPECT_NEAR(info.width_pt, 595.28, 0.5);
    EXPECT_NEAR(info.height_pt, 841.89, 0.5);
    EXPECT_EQ(info.title, "Reference scene");

    std::vector<uint32_t> window = windowScene();
    for (int page = 1; page <= 2; page++) {
        test_png::Picture rendered = test_pdf::render(output, page, kDpi, path("page"));
        // The crop below reads this many columns of the page, so a narrower rendering must stop
        // the test here.
        ASSERT_GE(rendered.width, kMarginDots + drawing_scene::kWidth);
        std::vector<uint32_t> printed;
        // Cuts the scene out of the page. The drawing's origin is the corner of the margins, and
        // 20 mm / 25.4 * 96 is 75.6, rounded to dot 76, so printed pixel (0, 0) is page pixel (76,
        // 76).
        for (int y = 0; y < drawing_scene::kHeight; y++)
            for (int x = 0; x < drawing_scene::kWidth; x++)
                printed.push_back(test_pdf::at(rendered, kMarginDots + x, kMarginDots + y));
        // The pictures are kept only when this variable names a directory, for looking into a
        // failed comparison.
        const char *keep = getenv("AX_KEEP_PRINT_PICTURES");
        if (keep) {
            writePicture(window, std::string(keep) + "/window.png");
            writePicture(printed, std::string(keep) + "/printed-" + std::to_string(page) + ".png");
        }
        // Both directions are needed: the first finds ink missing from the print, the second finds
        // ink the print has in excess.
        Comparison window_in_print = compareInk(window, printed);
        Comparison print_in_window = compareInk(printed, window);
        // A floor on the ink keeps a nearly empty scene from passing on the share alone.
        EXPECT_GT(window_in_print.ink, 3000);
        EXPECT_GE(window_in_print.share(), 0.97)
            << "page " << page << ": " << window_in_print.matched << " of " << window_in_print.ink;
        EXPECT_GE(print_in_window.share(), 0.97)
            << "page " << page << ": " << print_in_window.matched << " of " << print_in_window.ink;
        for (const drawing_scene::Box &box : drawing_scene::textBoxes()) {
            EXPECT_GT(inkIn(printed, box), 20) << "text at " << box.left << "," << box.top;
            EXPECT_GT(inkIn(window, box), 20) << "text at " << box.left << "," << box.top;
        }
        // The copied image, stretched.
        for (POINT p : {POINT{452, 42}, POINT{477, 57}})
            EXPECT_LE(test_png::channelDistance(test_pdf::at(rendered, kMarginDots + p.x, kMarginDots + p.y),
                                                0xFF0000),
                      8)
                << p.x << "," << p.y;
        // The image ends at x 479 and y 59, so these points lie 4 pixels past its right and bottom
        // edges and must be paper.
        for (POINT p : {POINT{483, 50}, POINT{465, 63}})
            EXPECT_FALSE(isInk(test_pdf::at(rendered, kMarginDots + p.x, kMarginDots + p.y)))
                << p.x << "," << p.y;
        // Nothing is drawn in the margins.
        for (int x = 0; x < rendered.width; x += 7)
            EXPECT_FALSE(isInk(test_pdf::at(rendered, x, kMarginDots / 2))) << x;
    }
}

// Every failure of the job reaches the caller, and no file is left.
TEST_F(PrinterPluginTest, AFailingSinkFailsThePrintAndLeavesNoFile)
{
    Pages pages;
    AxComponent *canvas = printerCanvas(&pages);
    ASSERT_EQ(axSetNumPage(canvas, 2), 1);
    // An unwritable place: the start fails.
    std::string nowhere = path("missing/scene.pdf");
    steps.push_back([&] { return printTo(nowhere); });
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    EXPECT_EQ(axStartDrawing(canvas, "Nowhere"), 0);
    EXPECT_TRUE(pages.drawn.empty());
    // With no job started there is nothing to end, yet closing the target still succeeds.
    EXPECT_EQ(axEndDrawing(canvas), 0);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
    EXPECT_FALSE(test_pdf::exists(nowhere));

    // A full disk: the end fails and the file is not there.
    std::string full = path("full.pdf");
    steps.push_back([&] { return printTo(full); });
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    // The failure is set after the dialog, just before the job, and stays on until the target has
    // been closed.
    axSetReplaceFileWriteFailure(100, ENOSPC);
    int started = axStartDrawing(canvas, "Full");
    // The failure may show at the start or at the end. Either one passes, as long as the sequence
    // as a whole does not report success.
    int ended = started ? axEndDrawing(canvas) : 0;
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
    // Left on, the failing writes would make the cases below fail for the wrong reason.
    axSetReplaceFileWriteFailure(-1, 0);
    EXPECT_FALSE(test_pdf::exists(full));

    // Closed without an end: the open document is aborted, not printed.
    std::string unfinished = path("unfinished.pdf");
    steps.push_back([&] { return printTo(unfinished); });
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    ASSERT_EQ(axStartDrawing(canvas, "Unfinished"), 1);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
    EXPECT_EQ(axEndDrawing(canvas), 0);
    EXPECT_FALSE(test_pdf::exists(unfinished));

    // A printer that is not there: the end reports it.
    const char *names[] = {"ax-no-such-printer"};
    // With one printer listed, destination 0 is that printer and no longer the file, so the step
    // answers 0 and gives no file name.
    nativeTestSetPrintDestinations(names, 1);
    steps.push_back([] {
        NativeTestPrintAnswer answer = {0, nullptr, -1, -1, -1, -1, -1};
        return nativeTestAnswerPrint(&answer);
    });
    ASSERT_EQ(axOpenDrawingTargetDialog(canvas, nullptr), 1);
    // The start still succeeds here; the missing printer shows up when the finished job is handed
    // over at the end.
    ASSERT_EQ(axStartDrawing(canvas, "Lost"), 1);
    EXPECT_EQ(axEndDrawing(canvas), 0);
    EXPECT_EQ(axCloseDrawingTarget(canvas), 1);
    // The -A option lists hidden names too, so an empty result also rules out temporary files left
    // behind by any of the four cases.
    EXPECT_EQ(test_pdf::run("ls -A '" + folder + "'"), "");
}

} // namespace
