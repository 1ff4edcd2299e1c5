// The print and page-setup dialogs, answered through the headless test
// API as a user would fill them in.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "native/testing.h"

namespace {

// What the dialog showed when the responder first saw it.
struct SeenPrint {
    std::vector<std::string> destinations;
    // The -1 defaults are values no open dialog is expected to show, so an expectation such as
    // destination 0 or range "all" cannot pass by accident when seePrint found no print dialog.
    int destination = -1;
    std::string file;
    int copies = 0, range = -1, pages_enabled = -1, selection_enabled = -1, from = 0, to = 0, monochrome = -1;
};

// A queue of answers, one for each call of respond. Tests push a step before they open the dialog
// that will use it, because PrintDlgA and PageSetupDlgA return only after the dialog is closed.
struct Script {
    // Called with each open dialog; returns what the answer returned.
    std::vector<std::function<int(const NativeTestDialog &)>> steps;
    // Nothing rewinds this within a test: steps pushed after a first dialog simply follow those
    // already used.
    size_t next = 0;
    std::vector<int> kinds; // of the dialogs the steps were given
};
// respond is passed as a plain function pointer and cannot capture the fixture, so it reaches the
// current test's script through this global. SetUp sets it and TearDown clears it.
Script *g_script;

// Takes the next step for the dialog that is up. When the steps have run out it cancels, so an
// unplanned dialog ends instead of waiting for an answer. A dialog that stays up after a refused
// answer comes here again and gets the following step.
int respond(HWND, int, void *)
{
    NativeTestDialog dialog;
    if (!g_script || !nativeTestGetDialog(&dialog)) return 0;
    if (g_script->next >= g_script->steps.size()) return nativeTestCancelDialog();
    g_script->kinds.push_back(dialog.kind);
    // next moves on before the step's body runs. The step's own result is dropped, so a step that
    // cares whether its answer was taken has to check that itself.
    g_script->steps[g_script->next++](dialog);
    return 1;
}

// Works only from inside a step, while the print dialog is open. The strings are copied into
// std::string, so the tests can compare them after the dialog has gone.
SeenPrint seePrint()
{
    NativeTestPrintDialog d;
    SeenPrint seen;
    if (!nativeTestGetPrintDialog(&d)) return seen;
    for (int i = 0; i < d.destination_count; i++) seen.destinations.emplace_back(d.destinations[i]);
    seen.destination = d.destination;
    seen.file = d.file;
    seen.copies = d.copies;
    seen.range = d.range;
    seen.pages_enabled = d.pages_enabled;
    seen.selection_enabled = d.selection_enabled;
    seen.from = d.from_page;
    seen.to = d.to_page;
    seen.monochrome = d.monochrome;
    return seen;
}

// The answer that changes nothing: -1 and a null file leave an entry as the dialog shows it. Tests
// start from this and set just the fields they mean to fill in. The order is destination, file,
// copies, range, from page, to page, monochrome.
NativeTestPrintAnswer keepAll() { return {-1, nullptr, -1, -1, -1, -1, -1}; }

// DEVNAMES is a header followed by strings in the same block, and its offsets count characters
// from the start of the block, which are bytes in this ANSI form. With output false the device
// name is returned, with true the output, which is the path for a print to a file. The handle must
// be valid, and the text is copied before the block is unlocked.
std::string devNamesText(HGLOBAL handle, bool output)
{
    const char *block = static_cast<const char *>(GlobalLock(handle));
    DEVNAMES names;
    memcpy(&names, block, sizeof(names));
    std::string text = block + (output ? names.wOutputOffset : names.wDeviceOffset);
    GlobalUnlock(handle);
    return text;
}

// Returns a copy, so the result stays usable after the handle is unlocked or freed. The handle
// must hold at least a whole DEVMODEA.
DEVMODEA devMode(HGLOBAL handle)
{
    DEVMODEA mode = {};
    memcpy(&mode, GlobalLock(handle), sizeof(mode));
    GlobalUnlock(handle);
    return mode;
}

class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(nativeTestInitialize());
        // With these two names the entry for printing to a file gets index 2, which the answers
        // below rely on: Office is 0 and Laser is 1.
        const char *names[] = {"Office", "Laser"};
        nativeTestSetPrintDestinations(names, 2);
        g_script = &script_;
        nativeTestSetResponder(respond, nullptr);
    }
    void TearDown() override
    {
        // The responder goes first, so no dialog can call respond while the script is being taken
        // away. The script itself dies with the fixture.
        nativeTestSetResponder(nullptr, nullptr);
        g_script = nullptr;
        nativeTestSetPrintDestinations(nullptr, -1);
        nativeTestReset();
    }
    // A record for pages 1 to max_page with one copy. The handles and the from and to pages stay
    // zero, so what the dialog shows for them comes from its own defaults: with max_page 4 the
    // first test sees 1 to 4.
    PRINTDLGA printRecord(DWORD flags, WORD max_page)
    {
        PRINTDLGA pd = {};
        pd.lStructSize = sizeof(pd);
        pd.Flags = flags;
        pd.nMinPage = 1;
        pd.nMaxPage = max_page;
        pd.nCopies = 1;
        return pd;
    }
    // The caller owns the context and both memory blocks after a dialog. Each is tested first
    // because a cancelled dialog leaves them null, and clearing the record afterwards keeps a
    // second call from freeing them twice.
    void freeHandles(PRINTDLGA *pd)
    {
        if (pd->hDC) DeleteDC(pd->hDC);
        if (pd->hDevMode) GlobalFree(pd->hDevMode);
        if (pd->hDevNames) GlobalFree(pd->hDevNames);
        *pd = {};
    }
    Script script_;
};

TEST_F(PrintDialogTest, TheChoiceComesBackInTheRecordTheHandlesAndThePrinterContext)
{
    PRINTDLGA pd = printRecord(PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE, 4);
    SeenPrint seen;
    // The step runs inside PrintDlgA, so capturing the test's locals by reference is fine: they
    // are alive then, and seen is read once the call has returned.
    script_.steps.push_back([&](const NativeTestDialog &) {
        seen = seePrint();
        NativeTestPrintAnswer answer = keepAll();
        answer.destination = 2;
        answer.file = "/tmp/ax-print-dialog.pdf";
        answer.copies = 2;
        answer.range = NATIVE_TEST_PRINT_PAGES;
        answer.from_page = 2;
        answer.to_page = 3;
        answer.monochrome = 1;
        return nativeTestAnswerPrint(&answer);
    });
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(script_.kinds, std::vector<int>{NATIVE_TEST_DIALOG_PRINT});
    EXPECT_EQ(seen.destinations, (std::vector<std::string>{"Office", "Laser", NATIVE_PRINT_TO_FILE_NAME}));
    EXPECT_EQ(seen.destination, 0) << "the default destination comes first";
    EXPECT_EQ(seen.copies, 1);
    EXPECT_EQ(seen.range, NATIVE_TEST_PRINT_ALL);
    EXPECT_EQ(seen.pages_enabled, 1);
    EXPECT_EQ(seen.selection_enabled, 0);
    EXPECT_EQ(seen.from, 1);
    EXPECT_EQ(seen.to, 4);
    EXPECT_EQ(seen.monochrome, 0);

    // The mask picks the three bits the dialog decides. PD_SELECTION is in it but not in the
    // expected value, so it must be clear.
    EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE), PD_PAGENUMS | PD_PRINTTOFILE);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 3);
    EXPECT_EQ(pd.nCopies, 2);
    ASSERT_NE(pd.hDevNames, nullptr);
    EXPECT_EQ(devNamesText(pd.hDevNames, false), NATIVE_PRINT_TO_FILE_NAME);
    EXPECT_EQ(devNamesText(pd.hDevNames, true), "/tmp/ax-print-dialog.pdf");
    ASSERT_NE(pd.hDevMode, nullptr);
    DEVMODEA mode = devMode(pd.hDevMode);
    // The number of copies is expected both in the record and in the device mode, so a caller may
    // read either.
    EXPECT_EQ(mode.dmCopies, 2);
    EXPECT_EQ(mode.dmColor, DMCOLOR_MONOCHROME);
    EXPECT_STREQ(reinterpret_cast<const char *>(mode.dmDeviceName), NATIVE_PRINT_TO_FILE_NAME);
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, BITSPIXEL), 1) << "monochrome";

    // The handles bring the choice back into the next dialog.
    DeleteDC(pd.hDC);
    // The context was just deleted. Without this the record would keep the dead handle, and the
    // check below that no new context was made would fail.
    pd.hDC = nullptr;
    // Replacing the flags also drops PD_PAGENUMS and PD_PRINTTOFILE left by the first answer. The
    // file destination seen next must therefore come from the two memory handles, not from a flag.
    pd.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
    script_.steps.push_back([&](const NativeTestDialog &) {
        seen = seePrint();
        NativeTestPrintAnswer answer = keepAll();
        return nativeTestAnswerPrint(&answer);
    });
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(seen.destination, 2);
    EXPECT_EQ(seen.file, "/tmp/ax-print-dialog.pdf");
    EXPECT_EQ(seen.copies, 2);
    EXPECT_EQ(seen.monochrome, 1);
    EXPECT_EQ(seen.pages_enabled, 0);
    EXPECT_EQ(pd.hDC, nullptr) << "no context without PD_RETURNDC";
    EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_SELECTION), 0u);
    freeHandles(&pd);
}

// Entries a printer cannot take keep the dialog up; what it does not offer
// cannot be chosen.
TEST_F(PrintDialogTest, RefusedEntriesKeepTheDialogUp)
{
    PRINTDLGA pd = printRecord(PD_RETURNDC | PD_NOSELECTION, 4);
    std::vector<int> still_up;
    // Tells a refused entry from an accepted one: the answer call returns 1 in both cases, but
    // after a refusal the print dialog is still the open one.
    auto up = [] {
        NativeTestDialog dialog;
        return nativeTestGetDialog(&dialog) && dialog.kind == NATIVE_TEST_DIALOG_PRINT ? 1 : 0;
    };
    struct Bad {
        const char *name;
        NativeTestPrintAnswer answer;
    };
    // Each row breaks one rule for a record with pages 1 to 4: page 5 is past the end, 3 to 2 runs
    // backwards, 0 lies before the first page, 0 copies prints nothing, and destination 2 (the
    // file) has an empty name.
    const Bad bad[] = {
        {"past the last page", {-1, nullptr, -1, NATIVE_TEST_PRINT_PAGES, 2, 5, -1}},
        {"from after to", {-1, nullptr, -1, NATIVE_TEST_PRINT_PAGES, 3, 2, -1}},
        {"before the first page", {-1, nullptr, -1, NATIVE_TEST_PRINT_PAGES, 0, 2, -1}},
        {"no copies", {-1, nullptr, 0, NATIVE_TEST_PRINT_ALL, -1, -1, -1}},
        {"a file without a name", {2, "", 1, -1, -1, -1, -1}},
    };
    // One step for each row. They are used up by a single PrintDlgA call, since each refusal
    // leaves the same dialog up and brings the responder back.
    for (const Bad &b : bad)
        script_.steps.push_back([&, b](const NativeTestDialog &) {
            int answered = nativeTestAnswerPrint(&b.answer);
            EXPECT_EQ(answered, 1) << b.name;
            still_up.push_back(up());
            return answered;
        });
    // The sixth step ends the dialog. The selection answer returns 0 because that choice cannot be
    // made at all, unlike the bad entries, which can be typed in and are refused on OK. The range
    // 4 to 4 is the edge case of one page, the last.
    script_.steps.push_back([&](const NativeTestDialog &) {
        NativeTestPrintAnswer selection = keepAll();
        selection.range = NATIVE_TEST_PRINT_SELECTION;
        EXPECT_EQ(nativeTestAnswerPrint(&selection), 0) << "the selection is not offered";
        NativeTestPrintAnswer fine = {2, "/tmp/ax-fine.pdf", 1, NATIVE_TEST_PRINT_PAGES, 4, 4, -1};
        return nativeTestAnswerPrint(&fine);
    });
    ASSERT_TRUE(PrintDlgA(&pd));
    // Parentheses matter here: this is five elements of value 1, one for each bad row, while
    // braces would make a list of 5 and 1.
    EXPECT_EQ(still_up, std::vector<int>(5, 1));
    EXPECT_EQ(pd.nFromPage, 4);
    EXPECT_EQ(pd.nToPage, 4);
    freeHandles(&pd);
}

TEST_F(PrintDialogTest, CancelStructSizeAndNobodyToAnswer)
{
    PRINTDLGA pd = printRecord(PD_RETURNDC, 1);
    script_.steps.push_back([](const NativeTestDialog &) { return nativeTestCancelDialog(); });
    EXPECT_FALSE(PrintDlgA(&pd));
    // PrintDlgA returns false both for a cancel and for an error; an extended error of 0 is what
    // marks the cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDC, nullptr);
    EXPECT_EQ(pd.hDevMode, nullptr);
    EXPECT_EQ(pd.hDevNames, nullptr);

    pd.lStructSize = 100;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    EXPECT_FALSE(PrintDlgA(nullptr));

    // Headless with no responder: answered at once as cancelled.
    nativeTestSetResponder(nullptr, nullptr);
    // The right size is put back, so the next false result comes from the missing responder and
    // not from the size check.
    pd.lStructSize = sizeof(pd);
    EXPECT_FALSE(PrintDlgA(&pd));
    PAGESETUPDLGA ps = {};
    ps.lStructSize = sizeof(ps);
    EXPECT_FALSE(PageSetupDlgA(&ps));
}

// Return presses OK, Escape cancels, as in any dialog.
TEST_F(PrintDialogTest, ReturnAndEscapeWorkAsInAnyDialog)
{
    PRINTDLGA pd = printRecord(PD_RETURNDC, 2);
    script_.steps.push_back([](const NativeTestDialog &) {
        nativeTestKeyPress(VK_ESCAPE, 0);
        return 1;
    });
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(pd.hDC, nullptr);
    // The record is used again as the cancelled dialog left it. Return accepts the entries
    // untouched, which gives the default destination, Office.
    script_.steps.push_back([](const NativeTestDialog &) {
        nativeTestKeyPress(VK_RETURN, 0);
        return 1;
    });
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(devNamesText(pd.hDevNames, false), "Office");
    EXPECT_NE(pd.hDC, nullptr);
    freeHandles(&pd);
}

TEST_F(PrintDialogTest, WithoutCupsDestinationsOnlyAFileIsOffered)
{
    // A count of 0 replaces the fixture's two names with an empty list. The file entry then moves
    // up to index 0, so the answer below needs no destination, just a file name.
    nativeTestSetPrintDestinations(nullptr, 0);
    // PD_SELECTION without PD_NOSELECTION both offers the selection and starts with it chosen, and
    // the unchanged answer must bring the flag back.
    PRINTDLGA pd = printRecord(PD_RETURNDC | PD_SELECTION, 3);
    SeenPrint seen;
    script_.steps.push_back([&](const NativeTestDialog &) {
        seen = seePrint();
        NativeTestPrintAnswer answer = keepAll();
        answer.file = "/tmp/ax-only.pdf";
        return nativeTestAnswerPrint(&answer);
    });
    ASSERT_TRUE(PrintDlgA(&pd));
    EXPECT_EQ(seen.destinations, std::vector<std::string>{NATIVE_PRINT_TO_FILE_NAME});
    EXPECT_EQ(seen.destination, 0);
    EXPECT_EQ(seen.range, NATIVE_TEST_PRINT_SELECTION);
    EXPECT_EQ(seen.selection_enabled, 1);
    EXPECT_EQ(pd.Flags & PD_SELECTION, PD_SELECTION);
    EXPECT_EQ(devNamesText(pd.hDevNames, true), "/tmp/ax-only.pdf");
    freeHandles(&pd);
}

TEST_F(PrintDialogTest, PageSetupTakesPaperOrientationAndMargins)
{
    PAGESETUPDLGA ps = {};
    ps.lStructSize = sizeof(ps);
    ps.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    // The order is left, top, right, bottom in hundredths of a millimetre, so 20, 10, 20 and 30
    // mm. The different values would show a mix-up of the sides.
    ps.rtMargin = {2000, 1000, 2000, 3000};
    NativeTestPageSetupDialog seen = {};
    script_.steps.push_back([&](const NativeTestDialog &) {
        nativeTestGetPageSetupDialog(&seen);
        NativeTestPageSetupAnswer answer = {0x10, 1, {1000, 1500, 1000, 1500}}; // Letter, landscape
        return nativeTestAnswerPageSetup(&answer);
    });
    ASSERT_TRUE(PageSetupDlgA(&ps));
    EXPECT_EQ(seen.paper, 0x1000004u) << "A4 to start with";
    EXPECT_EQ(seen.landscape, 0);
    EXPECT_EQ(seen.margins[0], 2000);
    EXPECT_EQ(seen.margins[1], 1000);
    EXPECT_EQ(seen.margins[3], 3000);
    EXPECT_EQ(seen.paper_enabled, 1);
    // The paper size is reported as turned: Letter is 216 x 279 mm, so landscape gives 27900 wide
    // and 21600 high in hundredths of a millimetre.
    EXPECT_EQ(ps.ptPaperSize.x, 27900);
    EXPECT_EQ(ps.ptPaperSize.y, 21600);
    EXPECT_EQ(ps.rtMargin.left, 1000);
    EXPECT_EQ(ps.rtMargin.top, 1500);
    EXPECT_EQ(ps.rtMargin.right, 1000);
    EXPECT_EQ(ps.rtMargin.bottom, 1500);
    ASSERT_NE(ps.hDevMode, nullptr);
    DEVMODEA mode = devMode(ps.hDevMode);
    EXPECT_EQ(mode.dmOrientation, DMORIENT_LANDSCAPE);
    // The device mode keeps the sheet upright and leaves the turn to dmOrientation. Its unit is a
    // tenth of a millimetre, so 2160 is the 216 mm side.
    EXPECT_EQ(mode.dmPaperWidth, 2160);
    EXPECT_EQ(mode.dmPaperLength, 2790);
    EXPECT_STREQ(reinterpret_cast<const char *>(mode.dmFormName), "Letter");
    ASSERT_NE(ps.hDevNames, nullptr);
    EXPECT_EQ(devNamesText(ps.hDevNames, false), "Office");

    // The device mode starts the next dialog; inches as the unit; margins
    // that leave no paper are refused.
    ps.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES | PSD_DISABLEORIENTATION;
    ps.rtMargin = {1000, 1000, 1000, 1000};
    int refused_up = 0;
    script_.steps.push_back([&](const NativeTestDialog &) {
        nativeTestGetPageSetupDialog(&seen);
        // Here 0 asks for portrait, while -1 in the answers below leaves the orientation alone.
        // The dialog is in landscape, so this would be a real change.
        NativeTestPageSetupAnswer turn = {0, 0, {-1, -1, -1, -1}};
        EXPECT_EQ(nativeTestAnswerPageSetup(&turn), 0) << "the orientation is disabled";
        NativeTestPageSetupAnswer wide = {0, -1, {6000, -1, 6000, -1}}; // 12 in of 11 in
        nativeTestAnswerPageSetup(&wide);
        NativeTestDialog dialog;
        refused_up = nativeTestGetDialog(&dialog) && dialog.kind == NATIVE_TEST_DIALOG_PAGE_SETUP;
        // Just the left and right margins are given; -1 keeps the top and bottom at the 1000 set
        // in the record, which the check on rtMargin.top confirms.
        NativeTestPageSetupAnswer fine = {0x1000004u, -1, {500, -1, 500, -1}};
        return nativeTestAnswerPageSetup(&fine);
    });
    ASSERT_TRUE(PageSetupDlgA(&ps));
    // Letter and landscape were not set again for this call; they come from the device mode that
    // the first dialog returned.
    EXPECT_EQ(seen.paper, 0x10u);
    EXPECT_EQ(seen.landscape, 1);
    EXPECT_EQ(seen.orientation_enabled, 0);
    EXPECT_EQ(refused_up, 1);
    // A4 landscape in thousandths of an inch: 11.69 x 8.27 in.
    EXPECT_EQ(ps.ptPaperSize.x, 11693);
    // 210 mm / 25.4 = 8.268 in, the short side as height; 297 mm gives the 11693 above it.
    EXPECT_EQ(ps.ptPaperSize.y, 8268);
    EXPECT_EQ(ps.rtMargin.left, 500);
    EXPECT_EQ(ps.rtMargin.top, 1000);
    GlobalFree(ps.hDevMode);
    GlobalFree(ps.hDevNames);
}

} // namespace

namespace {

// The comparison is case-sensitive, and a failed GetClassNameA leaves the empty string, which
// matches no class asked for here.
bool isClass(HWND window, const char *name)
{
    char got[64] = "";
    GetClassNameA(window, got, int(sizeof got));
    return strcmp(got, name) == 0;
}

// The fields, check boxes and radio buttons of the innermost dialog that
// can be used now, each clicked in its middle: the click gives it the
// focus, also where a group box frames it.
std::vector<std::string> clickEveryField(HWND form)
{
    std::vector<std::string> missed;
    for (HWND w = GetWindow(form, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        // The low style bits name a button's kind only for the Button class; in an Edit they mean
        // something else. That is why the class is tested along with the type.
        DWORD type = DWORD(GetWindowLongA(w, GWL_STYLE)) & BS_TYPEMASK;
        bool button = isClass(w, "Button") && (type == BS_AUTORADIOBUTTON || type == BS_AUTOCHECKBOX);
        // Disabled fields are passed over, since a disabled window cannot take the focus from a
        // click.
        if (!(isClass(w, "Edit") || button) || !IsWindowEnabled(w)) continue;
        RECT rect;
        GetClientRect(w, &rect);
        nativeTestClick(w, rect.right / 2, rect.bottom / 2, 0);
        // The click has to be handled before GetFocus is asked, or the focus could still be on the
        // field before.
        nativeTestPumpUntilIdle();
        if (GetFocus() != w) {
            char text[64] = "";
            GetWindowTextA(w, text, int(sizeof text));
            missed.push_back(std::to_string(GetDlgCtrlID(w)) + " \"" + text + "\"");
        }
    }
    return missed;
}

TEST_F(PrintDialogTest, AClickOnAFieldInsideAGroupBoxGivesItTheFocus)
{
    std::vector<std::string> missed;
    int fields = 0;
    // Shared by both dialogs. The count of Edit fields guards the real check: with no fields
    // found, the list of missed ones would be empty and the test would pass without having clicked
    // anything.
    auto clickAll = [&](const NativeTestDialog &dialog) {
        for (HWND w = GetWindow(dialog.window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            fields += isClass(w, "Edit") ? 1 : 0;
        missed = clickEveryField(dialog.window);
        return nativeTestCancelDialog();
    };
    PRINTDLGA pd = printRecord(0, 4);
    script_.steps.push_back(clickAll);
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_GE(fields, 4) << "file, copies, from, to";
    EXPECT_TRUE(missed.empty()) << "print dialog: " << testing::PrintToString(missed);
    freeHandles(&pd);

    PAGESETUPDLGA ps = {};
    ps.lStructSize = sizeof(ps);
    ps.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    script_.steps.push_back(clickAll);
    // fields adds up over calls and must start again at zero for the second dialog, whereas missed
    // is assigned afresh by clickAll.
    fields = 0;
    EXPECT_FALSE(PageSetupDlgA(&ps));
    EXPECT_GE(fields, 4) << "the four margins";
    EXPECT_TRUE(missed.empty()) << "page setup: " << testing::PrintToString(missed);
    if (ps.hDevMode) GlobalFree(ps.hDevMode);
    if (ps.hDevNames) GlobalFree(ps.hDevNames);
}

} // namespace
