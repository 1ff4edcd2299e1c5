// Print target, page set-up and printing of a wave window in a headless
// editor, chosen from the File menu as the user does. What is printed or
// exported is read back by outside tools: poppler for the printed PDF,
// Ghostscript for PostScript and EPS, emf2svg-conv and rsvg-convert for the
// metafile. A window over a loud sine must leave clearly more ink than the
// same window over silence: the waveform itself reached the page, not only
// the frame and the scales.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command/print_commands.h"
#include "app/settings/config.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "tests/support/emf_file.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/png_picture.h"
#include "tests/toolkit/ps_test_support.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/button.h"

namespace {

using editor_harness::scratchFolder;
using editor_harness::startEditor;
using editor_harness::stopEditor;

constexpr int kRate = 8000;
constexpr int kPoints = 4000;

// A 16-bit mono WAV of kPoints samples: a 0.9 full-scale 40 Hz sine, or
// silence; or, with block, 0.9 full scale of alternating sign, whose
// waveform fills its box from edge to edge.
std::string writeSignal(const std::string &name, bool loud, bool block = false, int points = kPoints)
{
    std::string path = scratchFolder() + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    auto put = [file](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) fputc(static_cast<int>((v >> (8 * i)) & 0xff), file);
    };
    fwrite("RIFF", 1, 4, file);
    put(36 + points * 2, 4);
    fwrite("WAVEfmt ", 1, 8, file);
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    fwrite("data", 1, 4, file);
    put(points * 2, 4);
    for (int i = 0; i < points; i++) {
        double v = loud ? 0.9 * 32767.0 * std::sin(2 * M_PI * 40.0 * i / kRate) : 0.0;
        if (block) v = (i % 2 ? 0.9 : -0.9) * 32767.0;
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))), 2);
    }
    fclose(file);
    return path;
}

// The scripted user of these tests: the print dialog prints to a file
// (the last destination), a file chooser gets the path and filter, message
// boxes are recorded and dismissed; every dialog's kind is recorded.
struct User {
    std::string path;
    int filter_index = 0;
    std::vector<int> kinds;
    std::vector<std::string> boxes;
};
User g_user;

int answer(HWND, int, void *)
{
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog)) return 0;
    if (g_user.kinds.size() > 20) return nativeTestCancelDialog();
    g_user.kinds.push_back(dialog.kind);
    switch (dialog.kind) {
    case NATIVE_TEST_DIALOG_MESSAGE_BOX:
        g_user.boxes.push_back(std::string(dialog.title ? dialog.title : "") + ": " +
                               (dialog.text ? dialog.text : ""));
        return nativeTestAnswerMessageBox(IDOK);
    case NATIVE_TEST_DIALOG_PRINT: {
        NativeTestPrintDialog print;
        if (!nativeTestGetPrintDialog(&print)) return 0;
        NativeTestPrintAnswer a = {print.destination_count - 1, g_user.path.c_str(), -1, -1, -1, -1, -1};
        return nativeTestAnswerPrint(&a);
    }
    case NATIVE_TEST_DIALOG_SAVE_FILE: return nativeTestAnswerFile(g_user.path.c_str(), g_user.filter_index);
    default: return nativeTestCancelDialog();
    }
}

// Pixels clearly darker than the paper.
int inkOf(const test_png::Picture &picture)
{
    int count = 0;
    for (uint32_t pixel : picture.pixels) count += test_png::channelDistance(pixel, 0xFFFFFF) > 96 ? 1 : 0;
    return count;
}

class PrintCommandsTest : public ::testing::Test {
protected:
    std::vector<OvWindowRec *> open;
    std::string folder;

    // Starts the editor on these files; a window each (the empty window
    // without files).
    void start(const std::vector<std::string> &files)
    {
        std::vector<std::string> args = {"-width", "400", "-height", "200"};
        args.insert(args.end(), files.begin(), files.end());
        startEditor(args);
        menu_test::enterMainLoop();
        open = menu_test::openWindows();
        ASSERT_EQ(open.size(), files.empty() ? 1u : files.size());
        folder = test_pdf::makeFolder("print-commands");
        ASSERT_FALSE(folder.empty());
        g_user = User{};
        nativeTestSetResponder(answer, nullptr);
        nativeTestSetPrintResolution(72);
        // Printing to a file only: no printer of this machine is asked.
        nativeTestSetPrintDestinations(nullptr, 0);
    }
    void startLoudAndSilent(void)
    {
        start({writeSignal("loud.wav", true), writeSignal("silent.wav", false)});
    }
    void TearDown() override
    {
        nativeTestSetPrintDestinations(nullptr, -1);
        nativeTestSetPrintResolution(0);
        stopEditor();
        test_pdf::removeFolder(folder);
    }

    static AxComponent *item(OvWindowRec *window, const char *name)
    {
        return menu_test::find(window->frame, name);
    }
    // Chooses a menu item as the user does: its command reaches the frame.
    static void chooseItem(OvWindowRec *window, AxComponent *entry)
    {
        ASSERT_NE(entry, nullptr);
        HWND frame = axGetWindowHandleWin(window->frame);
        SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
        menu_test::pumpWithShortcuts();
    }
    static void choose(OvWindowRec *window, const char *name) { chooseItem(window, item(window, name)); }
    // The print-target item titled so in the window's submenu.
    static AxComponent *target(OvWindowRec *window, const char *title)
    {
        for (AxComponent *child = axGetChild(window->drawing_plugin_submenu); child;
             child = axGetNextSibling(child))
            if (axGetTitle(child) && std::string(axGetTitle(child)) == title) return child;
        return nullptr;
    }
    static int selected(AxComponent *entry)
    {
        int state = -1;
        axGetToggleState(entry, &state);
        return state;
    }
    // Prints the window through the current target into name.
    std::string printTo(OvWindowRec *window, const std::string &name, int filter_index = 0)
    {
        g_user.path = folder + "/" + name;
        g_user.filter_index = filter_index;
        choose(window, "printMenuItem");
        return g_user.path;
    }
};

TEST_F(PrintCommandsTest, ATargetChosenInOneWindowIsSelectedInEveryWindow)
{
    startLoudAndSilent();
    OvWindowRec *first = open[0], *second = open[1];
    AxComponent *canvas = ovGetPrintCanvas(first);
    ASSERT_NE(canvas, nullptr) << "start-up makes the printer's canvas";
    EXPECT_STREQ(ovGetPrintCanvasName(first->config), "Printer");
    for (OvWindowRec *w : open) EXPECT_EQ(selected(target(w, "Printer")), 1);

    // The current target again keeps the canvas.
    chooseItem(first, target(first, "Printer"));
    EXPECT_EQ(ovGetPrintCanvas(first), canvas);

    chooseItem(second, target(second, "PostScript File"));
    EXPECT_STREQ(ovGetPrintCanvasName(first->config), "Postscript");
    for (OvWindowRec *w : open) {
        EXPECT_EQ(selected(target(w, "PostScript File")), 1);
        EXPECT_EQ(selected(target(w, "Printer")), 0);
        EXPECT_EQ(selected(target(w, "Enhanced Meta File")), 0);
    }
    // The hidden clipboard window shows the same target when it appears.
    OvWindowRec *clipboard = ovGetTopLevelRec()->clipboard_window;
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(selected(target(clipboard, "PostScript File")), 1);

    // The next print asks for a file name.
    printTo(first, "asked.ps");
    ASSERT_FALSE(g_user.kinds.empty());
    EXPECT_EQ(g_user.kinds[0], NATIVE_TEST_DIALOG_SAVE_FILE);
    EXPECT_TRUE(test_pdf::exists(folder + "/asked.ps"));
}

TEST_F(PrintCommandsTest, NothingIsPrintedWithoutDocumentAndPageSetupOpensThePrintersDialog)
{
    start({});
    OvWindowRec *empty = open[0];
    printTo(empty, "nothing.pdf");
    EXPECT_TRUE(g_user.kinds.empty()) << "no print dialog";
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    choose(empty, "pageSetupMenuItem");
    ASSERT_EQ(g_user.kinds.size(), 1u);
    EXPECT_EQ(g_user.kinds[0], NATIVE_TEST_DIALOG_PAGE_SETUP);
}

TEST_F(PrintCommandsTest, ATargetThatCannotBeOpenedSaysSoAndLeavesNoCanvas)
{
    start({writeSignal("loud.wav", true)});
    OvWindowRec *window = open[0];
    EXPECT_EQ(ovCreatePrintCanvas(window->config, "noSuchDrawingPlugin"), nullptr);
    ASSERT_EQ(g_user.boxes.size(), 1u);
    EXPECT_EQ(g_user.boxes[0], "Error: Cannot open drawing plugin `noSuchDrawingPlugin'.");
    EXPECT_EQ(ovGetPrintCanvas(window), nullptr);
    EXPECT_EQ(ovGetPrintCanvasName(window->config), nullptr);
    // Printing and page set-up then do nothing.
    g_user.kinds.clear();
    printTo(window, "none.pdf");
    choose(window, "pageSetupMenuItem");
    EXPECT_TRUE(g_user.kinds.empty());
    // Choosing a target makes a canvas again.
    chooseItem(window, target(window, "Printer"));
    EXPECT_NE(ovGetPrintCanvas(window), nullptr);
    // An empty name keeps what there is.
    EXPECT_EQ(ovCreatePrintCanvas(window->config, ""), ovGetPrintCanvas(window));
}

TEST_F(PrintCommandsTest, PrintingToAFileGivesOnePdfPageWithTheWaveform)
{
    if (!test_pdf::havePoppler()) GTEST_SKIP() << "pdfinfo or pdftoppm is not installed (poppler-utils)";
    startLoudAndSilent();
    int ink[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
        std::string path = printTo(open[i], i ? "silent.pdf" : "loud.pdf");
        ASSERT_FALSE(g_user.kinds.empty());
        EXPECT_EQ(g_user.kinds.back(), NATIVE_TEST_DIALOG_PRINT);
        test_pdf::Info info = test_pdf::info(path);
        ASSERT_TRUE(info.valid) << path;
        EXPECT_EQ(info.pages, 1);
        test_png::Picture page = test_pdf::render(path, 1, 36, folder + "/page");
        ASSERT_GT(page.width, 0);
        test_emf::writePng(page.pixels, page.width, page.height,
                           std::string(AX_BUILD_DIR) + "/print-commands-" + (i ? "silent" : "loud") + ".png");
        ink[i] = inkOf(page);
    }
    EXPECT_GT(ink[1], 0) << "frame and scales";
    EXPECT_GT(ink[0], ink[1] * 3 / 2) << "the sine's ink";
}

// At a printer's resolution the waveform is one block of ink from its
// first column to its last: no column of paper shows through it where the
// page's drawing was put together.
TEST_F(PrintCommandsTest, APrintAt300DpiHasNoBlankColumnThroughTheWaveform)
{
    if (!test_pdf::havePoppler()) GTEST_SKIP() << "pdfinfo or pdftoppm is not installed (poppler-utils)";
    start({writeSignal("block.wav", true, true, 600000)});
    nativeTestSetPrintResolution(300);
    const std::string path = printTo(open[0], "block.pdf");
    test_pdf::Info info = test_pdf::info(path);
    ASSERT_TRUE(info.valid) << path;
    test_png::Picture page = test_pdf::render(path, 1, 300, folder + "/page");
    ASSERT_GT(page.width, 0);
    auto inked = [&](int x, int y) {
        return test_png::channelDistance(page.pixels[static_cast<size_t>(y) * page.width + x], 0xFFFFFF) > 96;
    };
    // The waveform's box: the longest unbroken run of ink along a row (the
    // frame's top), and the rows inked over most of it.
    int box_first = 0, box_last = -1;
    for (int y = 0; y < page.height; y++)
        for (int x = 0; x < page.width;) {
            int end = x;
            while (end < page.width && inked(end, y)) end++;
            if (end - 1 - x > box_last - box_first) {
                box_first = x;
                box_last = end - 1;
            }
            x = end + 1;
        }
    ASSERT_GT(box_last - box_first, page.width / 2);
    std::vector<int> rows;
    for (int y = 0; y < page.height; y++) {
        int inside = 0;
        for (int x = box_first; x <= box_last; x++) inside += inked(x, y) ? 1 : 0;
        if (inside >= (box_last - box_first) * 3 / 4) rows.push_back(y);
    }
    ASSERT_GT(rows.size(), 100u);
    // A column of paper through the waveform: blank in nearly every row
    // (the frame's lines and the grid's dots cross it).
    int blank_columns = 0;
    for (int x = box_first; x <= box_last; x++) {
        size_t blank = 0;
        for (int y : rows) blank += inked(x, y) ? 0 : 1;
        blank_columns += blank >= rows.size() * 9 / 10 ? 1 : 0;
    }
    EXPECT_EQ(blank_columns, 0) << "paper shows through the waveform";
}

// A page that cannot be written is reported, not passed over in silence.
TEST_F(PrintCommandsTest, AnOutputThatCannotBeWrittenIsReported)
{
    start({writeSignal("loud.wav", true)});
    std::filesystem::create_directory(folder + "/taken");
    printTo(open[0], "taken");
    ASSERT_EQ(g_user.boxes.size(), 1u);
    EXPECT_EQ(g_user.boxes[0], "Error: Printing failed: the output could not be written.");
    // A good file afterwards prints without a message.
    g_user.boxes.clear();
    EXPECT_TRUE(test_pdf::exists(printTo(open[0], "good.pdf")));
    EXPECT_TRUE(g_user.boxes.empty());
}

TEST_F(PrintCommandsTest, PostScriptAndEpsExportsRenderTheWaveform)
{
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is not installed (package ghostscript)";
    startLoudAndSilent();
    chooseItem(open[0], target(open[0], "PostScript File"));
    struct Case {
        const char *suffix;
        int filter_index;
        const char *first_line;
    } cases[] = {{".ps", 0, "%!PS-Adobe-2.0\n"}, {".eps", 1, "%!PS-Adobe-2.0 EPSF-2.0\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix);
        int ink[2] = {0, 0};
        for (int i = 0; i < 2; i++) {
            std::string path =
                printTo(open[i], std::string(i ? "silent" : "loud") + c.suffix, c.filter_index);
            EXPECT_EQ(ps_test::readText(path).rfind(c.first_line, 0), 0u);
            EXPECT_TRUE(ps_test::clean(ps_test::interpret(path)));
            ASSERT_TRUE(ps_test::clean(ps_test::renderPng(path, path + ".png", 36, c.filter_index == 1)));
            ink[i] = inkOf(test_png::readPng(path + ".png"));
            if (c.filter_index == 1) {
                // Everything drawn lies in the box, the titles left of the
                // area too, and the box is the drawing's, not the page's.
                const ps_test::BoundingBox declared = ps_test::declaredBox(ps_test::readText(path));
                const std::vector<ps_test::BoundingBox> inks = ps_test::inkBoxes(path);
                ASSERT_TRUE(declared.found);
                ASSERT_EQ(inks.size(), 1u);
                EXPECT_GE(inks[0].llx, declared.llx - 1.5);
                EXPECT_GE(inks[0].lly, declared.lly - 1.5);
                EXPECT_LE(inks[0].urx, declared.urx + 1.5);
                EXPECT_LE(inks[0].ury, declared.ury + 1.5);
                EXPECT_LT((declared.urx - declared.llx) * (declared.ury - declared.lly),
                          1.5 * (inks[0].urx - inks[0].llx) * (inks[0].ury - inks[0].lly));
            }
        }
        EXPECT_GT(ink[1], 0) << "frame and scales";
        EXPECT_GT(ink[0], ink[1] * 3 / 2) << "the sine's ink";
    }
}

TEST_F(PrintCommandsTest, TheMetafileExportRendersTheWaveform)
{
    if (!test_emf::haveTool("emf2svg-conv") || !test_emf::haveTool("rsvg-convert"))
        GTEST_SKIP() << "emf2svg-conv or rsvg-convert is not installed (packages emf2svg, librsvg2-bin)";
    startLoudAndSilent();
    chooseItem(open[0], target(open[0], "Enhanced Meta File"));
    int ink[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
        std::string path = printTo(open[i], i ? "silent.emf" : "loud.emf");
        ASSERT_EQ(test_emf::toSvg(path), "");
        ASSERT_EQ(test_emf::svgToPng(path + ".svg", path + ".png"), "");
        test_png::Picture picture = test_png::readPng(path + ".png");
        ASSERT_GT(picture.width, 0);
        test_emf::writePng(picture.pixels, picture.width, picture.height,
                           std::string(AX_BUILD_DIR) + "/print-commands-emf-" + (i ? "silent" : "loud") +
                               ".png");
        ink[i] = inkOf(picture);
    }
    EXPECT_GT(ink[1], 0) << "frame and scales";
    EXPECT_GT(ink[0], ink[1] * 3 / 2) << "the sine's ink";
}

} // namespace
