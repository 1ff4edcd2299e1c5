// Printer device contexts: the job's steps and their failures, the device
// capabilities, and the PDF they write, read back with poppler's tools.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include "base/replace_file.h"
#include "native/testing.h"
#include "tests/support/pdf_tools.h"

namespace {

// 72 dots per inch keeps the pages small: an A4 page is 595 x 842 dots and
// one dot is one PDF point.
constexpr int kDpi = 72;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so comparing with
// known text also catches a file that has gone.
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The stream is flushed and closed on return, so the file is complete
// before the print job under test starts.
void writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Counts each entry except the folder itself and its parent, hidden ones included, so a temporary
// file left by a failed job shows up. A folder that cannot be opened counts as 0, which also fails
// the tests expecting 1.
int filesIn(const std::string &folder)
{
    int count = 0;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) count++;
        closedir(dir);
    }
    return count;
}

// Colours here are 0xRRGGBB, unlike COLORREF, which has red in its low byte: RGB(255, 0, 0) is
// drawn and 0xFF0000 is expected. The value 0xFFFFFFFF is turned down first, so it can't pass for
// white, 0xFFFFFF.
bool near(uint32_t pixel, uint32_t expected, int tolerance = 8)
{
    return pixel != 0xFFFFFFFFu && test_png::channelDistance(pixel, expected) <= tolerance;
}

// Works in the DC's logical units. FillRect leaves out the right and bottom edges, so a box from
// 72 to 144 paints dots 72 to 143.
void fillBox(HDC dc, int left, int top, int right, int bottom, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    RECT box = {left, top, right, bottom};
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(nativeTestInitialize());
        // Set before a test creates its printer DC, so that dots, PDF points and the pixels of a
        // page rendered at kDpi agree one to one.
        nativeTestSetPrintResolution(kDpi);
        folder_ = test_pdf::makeFolder("ax-print");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override
    {
        // A fatal assertion can leave a test with the forced write failure still on. It is
        // switched off here so that the next test can write.
        axSetReplaceFileWriteFailure(-1, 0);
        nativeTestSetPrintResolution(0);
        nativeTestSetPrintDestinations(nullptr, -1);
        test_pdf::removeFolder(folder_);
        nativeTestReset();
    }
    std::string path(const char *name) const { return folder_ + "/" + name; }

    // The output path belongs to the DC and is used when the document record names none. Without a
    // mode the page is A4 portrait. The caller deletes the DC.
    HDC fileDC(const std::string &output, const DEVMODEA *mode = nullptr)
    {
        return CreateDCA(nullptr, NATIVE_PRINT_TO_FILE_NAME, output.c_str(), mode);
    }

    std::string folder_;
};

TEST_F(PrintTest, APrinterReportsItsPaperInDotsAtItsResolution)
{
    HDC dc = fileDC(path("caps.pdf"));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), kDpi);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), kDpi);
    // A4: 210 x 297 mm = 595.3 x 841.9 dots at 72 dpi.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 595);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 842);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 595);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 842);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 297);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT);
    EXPECT_TRUE(GetDeviceCaps(dc, CURVECAPS) & CC_PIE);
    EXPECT_TRUE(GetDeviceCaps(dc, POLYGONALCAPS) & PC_POLYGON);
    EXPECT_TRUE(GetDeviceCaps(dc, LINECAPS) & LC_WIDESTYLED);
    EXPECT_TRUE(GetDeviceCaps(dc, TEXTCAPS) & TC_CR_ANY);

    // A device mode's paper, orientation and resolution.
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    // A member of a DEVMODE counts only when its bit is set here; the orientation changed further
    // down stays covered by DM_ORIENTATION.
    mode.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION | DM_PRINTQUALITY;
    // Tenths of a millimetre: 215.9 mm is 8.5 in and 279.4 mm is 11 in. The paper is given upright
    // and turned by dmOrientation.
    mode.dmPaperWidth = 2159; // Letter
    mode.dmPaperLength = 2794;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    mode.dmPrintQuality = 150;
    HDC letter = fileDC(path("letter.pdf"), &mode);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(GetDeviceCaps(letter, LOGPIXELSX), 150);
    EXPECT_EQ(GetDeviceCaps(letter, LOGPIXELSY), 150);
    // Landscape puts the long side across: 11 x 150 = 1650 dots, and 8.5 x 150 = 1275 down.
    EXPECT_EQ(GetDeviceCaps(letter, HORZRES), 1650); // 11 in
    EXPECT_EQ(GetDeviceCaps(letter, VERTRES), 1275); // 8.5 in

    // ResetDCA between pages takes a new paper; not while a page is open.
    mode.dmOrientation = DMORIENT_PORTRAIT;
    // Success returns the same handle, so the DC is changed in place and letter stays the one to
    // delete.
    EXPECT_EQ(ResetDCA(letter, &mode), letter);
    EXPECT_EQ(GetDeviceCaps(letter, HORZRES), 1275);
    DOCINFOA doc = {sizeof(DOCINFOA), "reset", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(letter, &doc), 0);
    ASSERT_GT(StartPage(letter), 0);
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    EXPECT_EQ(ResetDCA(letter, &mode), nullptr);
    // The refused reset must leave the portrait width of 1275; 1650 here would mean the paper had
    // been turned under an open page.
    EXPECT_EQ(GetDeviceCaps(letter, HORZRES), 1275);
    EXPECT_EQ(ResetDCA(nullptr, &mode), nullptr);
    // Ends the job with its page still open, so the DC is deleted without a document in progress.
    EXPECT_GT(AbortDoc(letter), 0);
    EXPECT_TRUE(DeleteDC(letter));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), 0); // a dead handle
}

// Our GDI draws on a page as on the screen, so a printer tells the screen's
// drawing capabilities; the device's own values differ.
TEST_F(PrintTest, APrinterDrawsWhatTheScreenDraws)
{
    HDC printer = fileDC(path("caps.pdf"));
    ASSERT_NE(printer, nullptr);
    // A DC from GetDC is given back with ReleaseDC, while the printer DC from CreateDCA is
    // deleted.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    // The indexes for which both devices must agree. Sizes, resolution and technology are left
    // out, since they belong to the device.
    const int alike[] = {PLANES,   NUMBRUSHES,    NUMPENS,  NUMCOLORS, NUMFONTS,   CURVECAPS,
                         LINECAPS, POLYGONALCAPS, TEXTCAPS, CLIPCAPS,  RASTERCAPS, COLORRES};
    for (int index : alike) EXPECT_EQ(GetDeviceCaps(printer, index), GetDeviceCaps(screen, index)) << index;
    EXPECT_EQ(GetDeviceCaps(printer, LINECAPS) & LC_INTERIORS, LC_INTERIORS);
    EXPECT_EQ(GetDeviceCaps(printer, CLIPCAPS), CP_RECTANGLE);
    EXPECT_EQ(GetDeviceCaps(printer, VREFRESH), 0);
    EXPECT_EQ(GetDeviceCaps(screen, VREFRESH), 60);
    EXPECT_NE(GetDeviceCaps(printer, TECHNOLOGY), GetDeviceCaps(screen, TECHNOLOGY));
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(DeleteDC(printer));
}

TEST_F(PrintTest, PagesAreDrawnByOurGdiAndPrintedToAPdfFile)
{
    // The skip returns from the test at once, so nothing is drawn on a machine that could not read
    // the result.
    if (!test_pdf::havePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm (poppler-utils) not installed";
    std::string output = path("two pages.pdf");
    HDC dc = fileDC(output);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc = {sizeof(DOCINFOA), "Two pages", nullptr, nullptr, 0};
    // The job number is kept because EndDoc must return the same one, and the second document must
    // get a higher one.
    int job = StartDocA(dc, &doc);
    EXPECT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    // One inch in from the left and top, one inch in size. The pixel checks below probe on either
    // side of these edges.
    fillBox(dc, 72, 72, 144, 144, RGB(255, 0, 0));
    // XOR drawn twice restores the page; once, it inverts white to black.
    SetROP2(dc, R2_XORPEN);
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, white);
    // White XOR white is black, and black XOR white is white again, so the line at y 300 vanishes.
    // The line at y 400 is drawn once and stays black.
    for (int i = 0; i < 2; i++) {
        MoveToEx(dc, 200, 300, nullptr);
        LineTo(dc, 400, 300);
    }
    MoveToEx(dc, 200, 400, nullptr);
    LineTo(dc, 400, 400);
    // The pen must be out of the DC before it is deleted, as GDI does not delete an object that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(white);
    SetROP2(dc, R2_COPYPEN);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_FALSE(test_pdf::exists(output)) << "the file appears only when the document is complete";

    // Page 2 in the metric mapping mode: 254 units are one inch, y up.
    ASSERT_GT(StartPage(dc), 0);
    SetMapMode(dc, MM_LOMETRIC);
    // The heights are negative because y grows upwards from the top edge. 254 to 508 units is 72
    // to 144 dots, so the blue box lands where page 1 has its red one.
    fillBox(dc, 254, -254, 508, -508, RGB(0, 0, 255));
    SetMapMode(dc, MM_TEXT);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(EndDoc(dc), job);
    EXPECT_STREQ(nativePrintErrorText(dc), "");

    test_pdf::Info info = test_pdf::info(output);
    ASSERT_TRUE(info.valid) << test_pdf::run("pdfinfo '" + output + "' 2>&1");
    EXPECT_EQ(info.pages, 2);
    EXPECT_NEAR(info.width_pt, 595.28, 0.5);
    EXPECT_NEAR(info.height_pt, 841.89, 0.5);
    EXPECT_EQ(info.title, "Two pages");

    test_png::Picture first = test_pdf::render(output, 1, kDpi, path("page"));
    // A lower bound is enough: the checks need the probed pixels to exist, and rendering may round
    // the page size by a pixel.
    ASSERT_GE(first.width, 595);
    ASSERT_GE(first.height, 841);
    EXPECT_TRUE(near(test_pdf::at(first, 100, 100), 0xFF0000)) << std::hex << test_pdf::at(first, 100, 100);
    EXPECT_TRUE(near(test_pdf::at(first, 73, 73), 0xFF0000));
    // Two dots outside the box, and 73 above is one dot inside, so an error of a couple of dots in
    // position or size would show while a softened edge does not.
    EXPECT_TRUE(near(test_pdf::at(first, 70, 70), 0xFFFFFF));
    EXPECT_TRUE(near(test_pdf::at(first, 146, 100), 0xFFFFFF));
    EXPECT_TRUE(near(test_pdf::at(first, 300, 300), 0xFFFFFF)) << "XOR twice leaves the page as it was";
    EXPECT_TRUE(near(test_pdf::at(first, 300, 400), 0x000000))
        << "XOR once inverts white " << std::hex << test_pdf::at(first, 300, 399) << " "
        << test_pdf::at(first, 300, 400) << " " << test_pdf::at(first, 300, 401);
    test_png::Picture second = test_pdf::render(output, 2, kDpi, path("page"));
    EXPECT_TRUE(near(test_pdf::at(second, 100, 100), 0x0000FF));
    EXPECT_TRUE(near(test_pdf::at(second, 150, 100), 0xFFFFFF));

    // The DC prints a second document after the first.
    std::string again = path("again.pdf");
    // An output named in the document record takes the place of the DC's own path, so the first
    // file is not overwritten.
    DOCINFOA other = {sizeof(DOCINFOA), "Again", again.c_str(), nullptr, 0};
    EXPECT_GT(StartDocA(dc, &other), job);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0) << "an open page is ended with the document";
    EXPECT_EQ(test_pdf::info(again).pages, 1);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintTest, LandscapeAndMonochromeComeFromTheDeviceMode)
{
    if (!test_pdf::havePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm (poppler-utils) not installed";
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    // The paper size is not among the fields, so the default A4 is the sheet that gets turned,
    // giving 842 dots across.
    mode.dmFields = DM_ORIENTATION | DM_COLOR;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    mode.dmColor = DMCOLOR_MONOCHROME;
    std::string output = path("grey.pdf");
    HDC dc = fileDC(output, &mode);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 842);
    DOCINFOA doc = {sizeof(DOCINFOA), "grey", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // x from 700 to 800 lies beyond the 595 dots of a portrait page, so the box shows up only if
    // the page really is landscape. The pixel read later, 750 and 60, is its middle.
    fillBox(dc, 700, 10, 800, 110, RGB(255, 0, 0));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    test_pdf::Info info = test_pdf::info(output);
    EXPECT_NEAR(info.width_pt, 841.89, 0.5);
    EXPECT_NEAR(info.height_pt, 595.28, 0.5);
    test_png::Picture page = test_pdf::render(output, 1, kDpi, path("page"));
    uint32_t red = test_pdf::at(page, 750, 60);
    // Luminance of pure red: 0.299 x 255 = 76.
    EXPECT_TRUE(near(red, 0x4C4C4C, 6)) << std::hex << red;
}

// Steps out of order fail as Windows reports them, and change nothing.
TEST_F(PrintTest, JobStepsOutOfOrderFail)
{
    HDC dc = fileDC(path("order.pdf"));
    ASSERT_NE(dc, nullptr);
    // No document has been started, so each of these four calls must fail.
    EXPECT_LE(StartPage(dc), 0);
    EXPECT_LE(EndPage(dc), 0);
    EXPECT_LE(EndDoc(dc), 0);
    EXPECT_LE(AbortDoc(dc), 0);
    EXPECT_NE(std::string(nativePrintErrorText(dc)).find("No document"), std::string::npos)
        << "AbortDoc keeps the reason of the failure before it";
    DOCINFOA doc = {sizeof(DOCINFOA), "order", nullptr, nullptr, 0};
    EXPECT_LE(StartDocA(dc, nullptr), 0);
    ASSERT_GT(StartDocA(dc, &doc), 0);
    // A second start is refused while the first document is open. The job goes on: the page steps
    // after it succeed and the file is written.
    EXPECT_LE(StartDocA(dc, &doc), 0);
    // The document is open but no page is, so there is nothing to end; two lines on, the opposite
    // case is a second StartPage on an open page.
    EXPECT_LE(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_LE(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(test_pdf::exists(path("order.pdf")));
    // Calls on handles that are not printer DCs.
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_LE(StartDocA(memory, &doc), 0);
    EXPECT_LE(StartPage(memory), 0);
    EXPECT_LE(EndDoc(memory), 0);
    // Null means the handle is not a printer DC at all, as opposed to the empty text of a printer
    // DC without an error.
    EXPECT_EQ(nativePrintErrorText(memory), nullptr);
    DeleteDC(memory);
    EXPECT_LE(StartDocA(nullptr, &doc), 0);
    // Drawing between pages goes nowhere and harms nothing.
    fillBox(dc, 0, 0, 10, 10, RGB(0, 0, 0));
    // With no page open there is no surface to read, so the box drawn just before leaves nothing
    // behind.
    EXPECT_EQ(GetPixel(dc, 5, 5), CLR_INVALID);
    // A file printer without a file name cannot start.
    HDC nameless = CreateDCA(nullptr, NATIVE_PRINT_TO_FILE_NAME, nullptr, nullptr);
    // The DC itself can be created without a path, because the document record could still supply
    // one. This record has none either, so the failure comes at StartDocA.
    ASSERT_NE(nameless, nullptr);
    EXPECT_LE(StartDocA(nameless, &doc), 0);
    EXPECT_STRNE(nativePrintErrorText(nameless), "");
    DeleteDC(nameless);
    EXPECT_EQ(CreateDCA(nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDCA(nullptr, "", nullptr, nullptr), nullptr);
    DeleteDC(dc);
}

TEST_F(PrintTest, AnUnwritableFolderFailsTheStartWithItsCause)
{
    // Neither folder in this path exists. The start must report it, so a program learns of the bad
    // path before it draws any page.
    std::string output = path("missing/folder/out.pdf");
    HDC dc = fileDC(output);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc = {sizeof(DOCINFOA), "nowhere", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
    EXPECT_EQ(nativePrintErrorCode(dc), ENOENT);
    // The message has to name the path, so that a user can see which file could not be made.
    EXPECT_NE(std::string(nativePrintErrorText(dc)).find(output), std::string::npos)
        << nativePrintErrorText(dc);
    EXPECT_LE(StartPage(dc), 0);
    DeleteDC(dc);
}

// A full disk: the document fails, the earlier file stays as it was and
// nothing else is left in the folder.
TEST_F(PrintTest, AFullDiskFailsTheDocumentAndKeepsTheOldFile)
{
    std::string output = path("kept.pdf");
    writeText(output, "the earlier file");
    HDC dc = fileDC(output);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc = {sizeof(DOCINFOA), "full", nullptr, nullptr, 0};
    // From here on writes of the replaced file are made to fail with ENOSPC, as a full disk would;
    // -1 switches this off again.
    axSetReplaceFileWriteFailure(200, ENOSPC);
    // How early the failure shows depends on when data is written, so the start and the page steps
    // may succeed or fail. Once the document has started, though, EndDoc must report an error.
    int steps_failed = 0;
    if (StartDocA(dc, &doc) <= 0) {
        steps_failed++;
    } else {
        for (int page = 0; page < 2; page++) {
            if (StartPage(dc) <= 0) steps_failed++;
            fillBox(dc, 10, 10, 500, 700, RGB(page * 100, 30, 200));
            if (EndPage(dc) <= 0) steps_failed++;
        }
        EXPECT_EQ(EndDoc(dc), SP_ERROR);
        steps_failed++;
    }
    EXPECT_GT(steps_failed, 0);
    EXPECT_EQ(nativePrintErrorCode(dc), ENOSPC) << nativePrintErrorText(dc);
    EXPECT_EQ(slurp(output), "the earlier file");
    // The one file is kept.pdf itself; a second would be a partly written copy left in the folder.
    EXPECT_EQ(filesIn(folder_), 1);
    // Switched off before the loop, whose start and page steps have to succeed so that the failure
    // falls on the step being tried.
    axSetReplaceFileWriteFailure(-1, 0);

    // The last steps of the write fail.
    for (AxReplaceStep step : {AX_REPLACE_SYNC, AX_REPLACE_CLOSE, AX_REPLACE_RENAME}) {
        SCOPED_TRACE(step);
        // A new DC for each round, so the error code read below belongs to this round and not to
        // the ENOSPC before it.
        HDC again = fileDC(output);
        ASSERT_NE(again, nullptr);
        ASSERT_GT(StartDocA(again, &doc), 0);
        ASSERT_GT(StartPage(again), 0);
        fillBox(again, 10, 10, 500, 700, RGB(0, 30, 200));
        ASSERT_GT(EndPage(again), 0);
        // Armed just before EndDoc and disarmed just after, so the failure hits this one call. EIO
        // differs from ENOSPC and thereby shows which failure was reported.
        axSetReplaceFileStepFailure(step, EIO);
        EXPECT_EQ(EndDoc(again), SP_ERROR);
        axSetReplaceFileStepFailure(step, 0);
        EXPECT_EQ(nativePrintErrorCode(again), EIO) << nativePrintErrorText(again);
        EXPECT_EQ(slurp(output), "the earlier file");
        EXPECT_EQ(filesIn(folder_), 1);
        DeleteDC(again);
    }
    DeleteDC(dc);
}

TEST_F(PrintTest, AnAbortedOrAbandonedJobLeavesNoFile)
{
    std::string kept = path("kept.pdf");
    writeText(kept, "the earlier file");
    DOCINFOA doc = {sizeof(DOCINFOA), "aborted", nullptr, nullptr, 0};
    HDC dc = fileDC(kept);
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(AbortDoc(dc), 0);
    // The abort has closed the document, so there is nothing left to end, and the earlier file
    // must not be replaced by this call.
    EXPECT_LE(EndDoc(dc), 0);
    EXPECT_EQ(slurp(kept), "the earlier file");

    // A DC deleted in the middle of a job.
    std::string fresh = path("fresh.pdf");
    HDC other = fileDC(fresh);
    ASSERT_GT(StartDocA(other, &doc), 0);
    ASSERT_GT(StartPage(other), 0);
    // Deleting the DC succeeds in the middle of a page and drops the job, so neither the PDF nor a
    // partial file may remain. The count of 1 below is the earlier file, kept.pdf.
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_FALSE(test_pdf::exists(fresh));
    EXPECT_EQ(filesIn(folder_), 1);
    DeleteDC(dc);
}

// With no CUPS server (or no such printer) the job fails at its end with
// the reason, instead of vanishing as printed.
TEST_F(PrintTest, APrinterThatIsNotThereFailsTheDocument)
{
    // A name is not looked up when the DC is created: creation, start and drawing all succeed, and
    // the missing printer comes out when the document is handed over in EndDoc.
    HDC dc = CreateDCA(nullptr, "ax-no-such-printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA doc = {sizeof(DOCINFOA), "lost", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    fillBox(dc, 10, 10, 50, 50, RGB(0, 0, 0));
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_NE(std::string(nativePrintErrorText(dc)).find("ax-no-such-printer"), std::string::npos)
        << nativePrintErrorText(dc);
    // The output of the document record still prints to a file instead.
    std::string output = path("instead.pdf");
    DOCINFOA to_file = {sizeof(DOCINFOA), "instead", output.c_str(), nullptr, 0};
    // The failed document does not block the DC: a new one starts on it, and its output path sends
    // it to a file, so the missing printer no longer matters.
    ASSERT_GT(StartDocA(dc, &to_file), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(test_pdf::exists(output));
    DeleteDC(dc);
}

TEST_F(PrintTest, DestinationsComeFromCupsOrTheTestsList)
{
    // Without a server this answers at once with none; with one, whatever
    // it has. It never fails.
    EXPECT_GE(nativePrintDestinationCount(), 0);
    const char *names[] = {"Office", "Laser 2"};
    nativeTestSetPrintDestinations(names, 2);
    ASSERT_EQ(nativePrintDestinationCount(), 2);
    char name[16];
    // The second name needs 8 bytes with its ending zero and fits in the 16. The call returns 1
    // when the name was copied.
    EXPECT_EQ(nativePrintDestinationName(1, name, sizeof(name)), 1);
    EXPECT_STREQ(name, "Laser 2");
    // Indexes run from 0 to count - 1, so with two names 2 is the first one out of range.
    EXPECT_EQ(nativePrintDestinationName(2, name, sizeof(name)), 0);
    // "Office" needs 7 bytes with its ending zero and 3 are offered. Failing is better than a cut
    // name, which could not be used to open the printer.
    EXPECT_EQ(nativePrintDestinationName(0, name, 3), 0) << "a name that does not fit is not cut";
    nativeTestSetPrintDestinations(nullptr, 0);
    EXPECT_EQ(nativePrintDestinationCount(), 0);
}

} // namespace
