// The toolkit demo's test pattern printed and exported through every
// linked-in drawing plug-in, the way the File menu does it, and each output
// read back by an outside tool: Ghostscript for PostScript and EPS,
// emf2svg-conv and rsvg-convert for the metafile, poppler for the printed
// PDF. The renderings must show the pattern's colour bars.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/emf_file.h"
#include "tests/support/pdf_tools.h"
#include "tests/toolkit/ps_test_support.h"
#include "toolkit_test_support.h"
#include "tools/toolkit-demo/demo_commands.h"

namespace {

// The answer the scripted user gives to the target dialog.
struct Target {
    std::string path;
    int filter_index = 0; // of the save dialog
    int dialogs = 0;
};

int answerTarget(HWND, int, void *data)
{
    Target *t = static_cast<Target *>(data);
    if (++t->dialogs > 20) return nativeTestCancelDialog();
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog)) return 0;
    if (dialog.kind != NATIVE_TEST_DIALOG_PRINT)
        return nativeTestAnswerFile(t->path.c_str(), t->filter_index);
    NativeTestPrintDialog print;
    if (!nativeTestGetPrintDialog(&print)) return 0;
    // The last destination prints to a file.
    NativeTestPrintAnswer answer = {print.destination_count - 1, t->path.c_str(), -1, -1, -1, -1, -1};
    return nativeTestAnswerPrint(&answer);
}

// Whether the picture shows a colour (within a small distance) on at least
// `least` pixels.
bool shows(const test_png::Picture &picture, uint32_t rgb, int least)
{
    int count = 0;
    for (uint32_t pixel : picture.pixels) count += test_png::channelDistance(pixel, rgb) <= 24 ? 1 : 0;
    return count >= least;
}

// Checks a rendering and keeps it in the build folder to look at.
void expectColourBars(const test_png::Picture &picture, const char *name)
{
    ASSERT_GT(picture.width, 0) << "no rendering";
    test_emf::writePng(picture.pixels, picture.width, picture.height,
                       std::string(AX_BUILD_DIR) + "/demo-export-" + name + ".png");
    for (uint32_t bar : {0xFFFF00u, 0x00FFFFu, 0xFF00FFu, 0x00FF00u, 0xFF0000u, 0x0000FFu})
        EXPECT_TRUE(shows(picture, bar, 50)) << std::hex << "colour bar " << bar;
}

class DemoExportTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        folder = test_pdf::makeFolder("demo-export");
        ASSERT_FALSE(folder.empty());
        frame = axCreateFrame("demo", "iWidth", 640, "iHeight", 480, nullptr);
        ASSERT_TRUE(frame && demoCreateCommands(frame));
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
        nativeTestSetPrintResolution(100);
    }
    void TearDown() override
    {
        nativeTestSetResponder(nullptr, nullptr);
        nativeTestSetPrintResolution(0);
        demoFreeCommands();
        test_pdf::removeFolder(folder);
        ToolkitTest::TearDown();
    }
    // Runs the demo's print or export through plugin into name; 1 when the
    // demo reported success.
    int exportAs(const char *plugin, const std::string &name, int filter_index = 0)
    {
        Target target{folder + "/" + name, filter_index};
        nativeTestSetResponder(answerTarget, &target);
        int ok = demoPrintPattern(plugin);
        nativeTestSetResponder(nullptr, nullptr);
        path = target.path;
        return ok;
    }

    std::string folder, path;
    AxComponent *frame = nullptr;
};

TEST_F(DemoExportTest, PostScriptAndEpsRenderThePattern)
{
    if (!ps_test::hasGhostscript()) GTEST_SKIP() << "gs is not installed (package ghostscript)";
    struct Case {
        const char *name;
        int filter_index;
        const char *first_line;
    } cases[] = {{"pattern.ps", 0, "%!PS-Adobe-2.0\n"}, {"pattern.eps", 1, "%!PS-Adobe-2.0 EPSF-2.0\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(exportAs("Postscript", c.name, c.filter_index), 1) << demoStatusText();
        EXPECT_EQ(ps_test::readText(path).rfind(c.first_line, 0), 0u);
        EXPECT_TRUE(ps_test::clean(ps_test::interpret(path)));
        std::string png = path + ".png";
        ASSERT_TRUE(ps_test::clean(ps_test::renderPng(path, png, 36, c.filter_index == 1)));
        expectColourBars(test_png::readPng(png), c.name);
    }
}

TEST_F(DemoExportTest, TheMetafileRendersThePattern)
{
    if (!test_emf::haveTool("emf2svg-conv") || !test_emf::haveTool("rsvg-convert"))
        GTEST_SKIP() << "emf2svg-conv or rsvg-convert is not installed (packages emf2svg, librsvg2-bin)";
    ASSERT_EQ(exportAs("EMF", "pattern.emf"), 1) << demoStatusText();
    EXPECT_EQ(test_emf::toSvg(path), "");
    EXPECT_EQ(test_emf::svgToPng(path + ".svg", path + ".png"), "");
    expectColourBars(test_png::readPng(path + ".png"), "emf");
}

TEST_F(DemoExportTest, ThePrintedPdfHasOnePageWithThePattern)
{
    if (!test_pdf::havePoppler()) GTEST_SKIP() << "pdfinfo or pdftoppm is not installed (poppler-utils)";
    ASSERT_EQ(exportAs("Printer", "pattern.pdf"), 1) << demoStatusText();
    test_pdf::Info info = test_pdf::info(path);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.width_pt, 595.3, 1.0); // A4
    EXPECT_NEAR(info.height_pt, 841.9, 1.0);
    expectColourBars(test_pdf::render(path, 1, 36, folder + "/page"), "pdf");
}

TEST_F(DemoExportTest, ACancelledTargetWritesNothing)
{
    nativeTestSetResponder([](HWND, int, void *) { return nativeTestCancelDialog(); }, nullptr);
    EXPECT_EQ(demoPrintPattern("Postscript"), 0);
    EXPECT_STREQ(demoStatusText(), "Cancelled");
    EXPECT_EQ(demoPrintPattern("EMF"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
