// The texts of the layer's own dialogs in the program's language: the
// buttons of every message box set, and every label, button and title of
// the print and page-setup dialogs, come from the text lookup; without one,
// or for a key it does not know, they stay English.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "native/dialogs/dialog_internal.h"
#include "window_test_support.h"

namespace {

// Stands for a translated table: "[KEY]" for every key, or nothing known.
const char *bracketed(const char *key)
{
    static std::vector<std::string> *texts = new std::vector<std::string>;
    texts->push_back("[" + std::string(key) + "]");
    return texts->back().c_str();
}
// Handing back the key itself means "no such text"; the tests expect the English wording then.
const char *knowsNothing(const char *key) { return key; }

std::string textOf(HWND window)
{
    // Starts empty, so a failed call yields an empty string; a text longer than 255 characters is
    // cut.
    char text[256] = "";
    GetWindowTextA(window, text, int(sizeof text));
    return text;
}

bool hasClass(HWND window, const char *name)
{
    char got[64] = "";
    GetClassNameA(window, got, int(sizeof got));
    // The comparison is case-sensitive, so callers must spell the class as the control reports it,
    // such as "ComboBox".
    return strcmp(got, name) == 0;
}

// What the innermost dialog shows: its title, then the texts of its
// buttons and labels (not of the fields the user fills in).
struct Shown {
    std::string title;
    std::vector<std::string> labels;
};

// Responder that runs while a dialog is up: it copies the texts into the Shown behind data and
// then closes the dialog, so the blocking call that opened it can return. With no dialog it
// returns 0 and records nothing.
int record(HWND, int, void *data)
{
    Shown *shown = static_cast<Shown *>(data);
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog) || !dialog.window) return 0;
    shown->title = textOf(dialog.window);
    for (HWND w = GetWindow(dialog.window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (hasClass(w, "Button") || hasClass(w, "Static")) shown->labels.push_back(textOf(w));
    if (dialog.kind != NATIVE_TEST_DIALOG_MESSAGE_BOX) return nativeTestCancelDialog();
    // Sets such as Yes/No have no Cancel button, so a message box is closed by clicking its first
    // child, which has to be a button.
    SendMessageA(GetWindow(dialog.window, GW_CHILD), BM_CLICK, 0, 0);
    return 1;
}

// Each helper opens a real dialog, which blocks until the installed responder has closed it, and
// then returns what was recorded in shown. The helpers therefore work only while record is the
// responder.
class DialogTextsTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        static const char *const destinations[] = {"Office"};
        // With this one destination the print list has a known content, "Office" followed by the
        // file entry, which a later test compares exactly.
        nativeTestSetPrintDestinations(destinations, 1);
        nativeTestSetResponder(record, &shown);
        owner = topLevel(0, 0, 600, 500);
        ShowWindow(owner, SW_SHOW);
    }
    void TearDown() override
    {
        // The lookup is not tied to a window or a fixture, so one left set would change the texts
        // seen by the next test.
        nativeSetTextLookup(nullptr);
        nativeTestSetPrintDestinations(nullptr, -1);
        HeadlessTest::TearDown();
    }
    std::vector<std::string> buttonsOf(UINT type)
    {
        // Emptied first, so a box that never reached the responder gives an empty list and not the
        // labels of the box before.
        shown = Shown{};
        MessageBoxA(owner, "Really clear labels?", "Labels", type);
        return shown.labels;
    }
    Shown printDialog()
    {
        shown = Shown{};
        PRINTDLGA pd = {};
        pd.lStructSize = sizeof(pd);
        pd.hwndOwner = owner;
        pd.nMinPage = pd.nFromPage = 1;
        pd.nMaxPage = pd.nToPage = 3;
        // False is the expected result because record cancels the dialog; its texts have been
        // copied by then.
        EXPECT_FALSE(PrintDlgA(&pd));
        return shown;
    }
    Shown pageSetupDialog()
    {
        shown = Shown{};
        PAGESETUPDLGA ps = {};
        ps.lStructSize = sizeof(ps);
        ps.hwndOwner = owner;
        EXPECT_FALSE(PageSetupDlgA(&ps));
        return shown;
    }
    Shown shown;
    HWND owner = nullptr;
};

using Labels = std::vector<std::string>;

TEST_F(DialogTextsTest, MessageBoxButtonsSpeakTheProgramsLanguage)
{
    const struct {
        UINT type;
        Labels english, translated;
    } cases[] = {
        {MB_OK, {"OK"}, {"[AX_OK_LABEL]"}},
        {MB_OKCANCEL, {"OK", "Cancel"}, {"[AX_OK_LABEL]", "[AX_CANCEL_LABEL]"}},
        {MB_ABORTRETRYIGNORE,
         {"Abort", "Retry", "Ignore"},
         {"[AX_ABORT_LABEL]", "[AX_RETRY_LABEL]", "[AX_IGNORE_LABEL]"}},
        {MB_YESNOCANCEL, {"Yes", "No", "Cancel"}, {"[AX_YES_LABEL]", "[AX_NO_LABEL]", "[AX_CANCEL_LABEL]"}},
        {MB_YESNO, {"Yes", "No"}, {"[AX_YES_LABEL]", "[AX_NO_LABEL]"}},
        {MB_RETRYCANCEL, {"Retry", "Cancel"}, {"[AX_RETRY_LABEL]", "[AX_CANCEL_LABEL]"}},
    };
    // Each button set is shown three times: without a lookup, with one that knows nothing, and
    // with the bracketed one. Whole lists are compared, so the order counts and an extra label
    // fails too.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        nativeSetTextLookup(nullptr);
        EXPECT_EQ(buttonsOf(c.type), c.english);
        nativeSetTextLookup(knowsNothing);
        EXPECT_EQ(buttonsOf(c.type), c.english);
        nativeSetTextLookup(bracketed);
        EXPECT_EQ(buttonsOf(c.type), c.translated);
    }
}

TEST_F(DialogTextsTest, EveryTextOfThePrintAndPageSetupDialogsIsLookedUp)
{
    nativeSetTextLookup(bracketed);
    // Both dialogs have been shown and closed before the first pass of the loop. Each helper
    // returns a copy, so the second dialog does not overwrite the first one's texts.
    for (const Shown &s : {printDialog(), pageSetupDialog()}) {
        SCOPED_TRACE(s.title);
        // Searching backwards from position 0 can match only at the start, so 0 means the text
        // begins with "[AX_"; an English "Print" gives npos.
        EXPECT_EQ(s.title.rfind("[AX_", 0), 0u);
        // Without a minimum the loop below would pass on an empty list.
        ASSERT_GE(s.labels.size(), 8u);
        for (const std::string &label : s.labels) EXPECT_EQ(label.rfind("[AX_", 0), 0u) << label;
    }
    EXPECT_EQ(printDialog().title, "[AX_PRINTER_DIALOG_TITLE]");
    EXPECT_EQ(pageSetupDialog().title, "[AX_PAGE_SETUP_DIALOG_TITLE]");

    // Nothing known: the English texts.
    nativeSetTextLookup(knowsNothing);
    // Here only the presence of each label is checked, so further labels and another order are
    // allowed. The match is exact, including the blank in front of " Left:".
    Shown print = printDialog();
    EXPECT_EQ(print.title, "Print");
    for (const char *label :
         {"Name:", "File:", "Print range", "All", "Pages", "Selection", "Monochrome", "OK", "Cancel"})
        EXPECT_NE(std::find(print.labels.begin(), print.labels.end(), label), print.labels.end()) << label;
    Shown setup = pageSetupDialog();
    EXPECT_EQ(setup.title, "Page Setup");
    for (const char *label :
         {"Size:", "Orientation", "Portrait", "Landscape", "Margins (mm)", " Left:", "OK"})
        EXPECT_NE(std::find(setup.labels.begin(), setup.labels.end(), label), setup.labels.end()) << label;
}

// The items of every list of the innermost dialog, list after list; false
// when no dialog is up.
bool listItems(std::vector<std::string> *items)
{
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog) || !dialog.window) return false;
    // Appends to what items already holds. Lists are joined without a mark between them, so a
    // position in items equals a position in a list only for the first combo box.
    for (HWND w = GetWindow(dialog.window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!hasClass(w, "ComboBox")) continue;
        for (int i = 0; i < int(SendMessageA(w, CB_GETCOUNT, 0, 0)); i++) {
            // CB_GETLBTEXT takes no buffer size, so list texts must stay below 128 characters.
            char text[128] = "";
            SendMessageA(w, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            items->push_back(text);
        }
    }
    return true;
}

// The page setup's paper list in the program's language; the chosen paper
// keeps its own name in the device mode.
int listPapers(HWND, int, void *data)
{
    // The list is read before the answer is given, since answering ends the dialog.
    if (!listItems(static_cast<std::vector<std::string> *>(data))) return 0;
    NativeTestPageSetupAnswer letter = {0x10, -1, {-1, -1, -1, -1}};
    return nativeTestAnswerPageSetup(&letter);
}

TEST_F(DialogTextsTest, PaperNamesAreShownInTheProgramsLanguageAndKeptInEnglish)
{
    for (NativeTextLookup lookup : {knowsNothing, bracketed}) {
        nativeSetTextLookup(lookup);
        std::vector<std::string> papers;
        // Installed anew in each round because papers is local to the round.
        nativeTestSetResponder(listPapers, &papers);
        PAGESETUPDLGA ps = {};
        ps.lStructSize = sizeof(ps);
        ps.hwndOwner = owner;
        ASSERT_TRUE(PageSetupDlgA(&ps));
        // The paper name itself is the lookup key, and the size is added outside it: "[Letter]" is
        // followed by the same " (216 x 279 mm)" as the English name.
        const std::string letter = lookup == bracketed ? "[Letter] (216 x 279 mm)" : "Letter (216 x 279 mm)";
        EXPECT_NE(std::find(papers.begin(), papers.end(), letter), papers.end()) << letter;
        DEVMODEA mode = {};
        // The dialog returns a global memory handle, not a pointer; it must be locked to read the
        // structure and unlocked before it is freed.
        memcpy(&mode, GlobalLock(ps.hDevMode), sizeof(mode));
        GlobalUnlock(ps.hDevMode);
        EXPECT_STREQ(reinterpret_cast<const char *>(mode.dmFormName), "Letter");
        // After a successful call both handles belong to the caller, so each round frees its own
        // pair.
        GlobalFree(ps.hDevMode);
        GlobalFree(ps.hDevNames);
    }
}

// The print dialog's destinations as its list shows them; the PDF file is
// chosen, and its device name comes back.
int chooseTheFile(HWND, int, void *data)
{
    std::vector<std::string> *shown = static_cast<std::vector<std::string> *>(data);
    if (!listItems(shown)) return 0;
    // The file entry is taken to be the last item: with "Office" and the file listed, the index is
    // 2 - 1 = 1. This relies on the destinations being the dialog's only combo box.
    NativeTestPrintAnswer file = {int(shown->size()) - 1, "/tmp/orvane-texts.pdf", -1, -1, -1, -1, -1};
    return nativeTestAnswerPrint(&file);
}

std::string deviceOf(HGLOBAL names)
{
    const char *block = static_cast<const char *>(GlobalLock(names));
    DEVNAMES offsets;
    memcpy(&offsets, block, sizeof(offsets));
    // The strings lie in the same block behind the DEVNAMES header, and the offset counts from the
    // start of the block. The name is copied into a string before the unlock, as the pointer may
    // not be used afterwards.
    std::string device = block + offsets.wDeviceOffset;
    GlobalUnlock(names);
    return device;
}

TEST_F(DialogTextsTest, TheFileDestinationAndTheMarginUnitAreShownInTheProgramsLanguage)
{
    const struct {
        NativeTextLookup lookup;
        std::string file, margins;
    } cases[] = {
        {knowsNothing, NATIVE_PRINT_TO_FILE_NAME, "Margins (mm)"},
        {bracketed, "[AX_PRINT_TO_FILE_NAME]", "[AX_PAGE_SETUP_MARGIN_TITLE][AX_PAGE_SETUP_MARGIN_MM_UNIT]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        nativeSetTextLookup(c.lookup);
        // Needs record as the responder. The margin label is built from two looked-up texts, title
        // and unit, which is why the bracketed case expects two keys side by side.
        Shown setup = pageSetupDialog();
        EXPECT_NE(std::find(setup.labels.begin(), setup.labels.end(), c.margins), setup.labels.end());

        std::vector<std::string> shown_destinations;
        nativeTestSetResponder(chooseTheFile, &shown_destinations);
        PRINTDLGA pd = {};
        pd.lStructSize = sizeof(pd);
        pd.hwndOwner = owner;
        ASSERT_TRUE(PrintDlgA(&pd));
        // "Office" stays as it is even with the bracketed lookup; only the file entry is
        // translated.
        EXPECT_EQ(shown_destinations, (std::vector<std::string>{"Office", c.file}));
        ASSERT_NE(pd.hDevNames, nullptr);
        EXPECT_EQ(deviceOf(pd.hDevNames), NATIVE_PRINT_TO_FILE_NAME) << "the device keeps its own name";
        GlobalFree(pd.hDevMode);
        GlobalFree(pd.hDevNames);
        // Puts the recording responder back, because the next round starts with pageSetupDialog
        // and shown_destinations is about to go out of scope.
        nativeTestSetResponder(record, &shown);
    }
}

// A text about a name: its places take the values in order; a text with no
// place gets the name on a line before it.
TEST(DialogTextAbout, FillsThePlacesOrPutsTheNameFirst)
{
    // This test has no fixture to reset the lookup, so it clears it here and again at its end.
    nativeSetTextLookup(nullptr);
    EXPECT_EQ(nativeDialogTextAbout("K", "The folder \"%s\" does not exist.", {"/a"}),
              "The folder \"/a\" does not exist.");
    // With two values for three places the last "%s" stays in the text.
    EXPECT_EQ(nativeDialogTextAbout("K", "%s of %s, %s", {"1", "2"}), "1 of 2, %s");
    // Only "%s" counts as a place; "%d" and "%n" are kept as plain text and use up no value.
    EXPECT_EQ(nativeDialogTextAbout("K", "%d %n %s", {"x"}), "%d %n x") << "no printf format";
    nativeSetTextLookup(bracketed);
    // The looked-up text has no "%s", so the value goes in quotes on the line before it.
    EXPECT_EQ(nativeDialogTextAbout("AX_NOT_FOUND_PATH_MESSAGE", "The folder \"%s\" does not exist.", {"/a"}),
              "\"/a\"\n[AX_NOT_FOUND_PATH_MESSAGE]");
    nativeSetTextLookup(nullptr);
}

// The file chooser's own titles and what it tells about a refused name.
struct Asked {
    std::string answer;
    int answers = 0;
    std::vector<std::string> titles, messages;
};

// Gives the prepared name to the first file chooser and cancels at the next call, so a refused
// name leads to one message and then to the end of the dialog. Message boxes are recorded and
// answered without using up that first try.
int answerOnce(HWND, int, void *data)
{
    Asked *asked = static_cast<Asked *>(data);
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog)) return 0;
    if (dialog.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX) {
        asked->messages.push_back(dialog.text);
        // The low four bits of the flags hold the button set. A Yes/No question, here the
        // overwrite prompt, is answered with No so that the name counts as refused.
        return nativeTestAnswerMessageBox((dialog.flags & 0xF) == MB_YESNO ? IDNO : IDOK);
    }
    // Recorded on every visit, so a chooser that comes back after a refusal adds its title again;
    // the test reads only the first.
    asked->titles.push_back(dialog.title);
    if (asked->answers++ == 0 &&
        (dialog.kind == NATIVE_TEST_DIALOG_OPEN_FILE || dialog.kind == NATIVE_TEST_DIALOG_SAVE_FILE))
        return nativeTestAnswerFile(asked->answer.c_str(), -1);
    return nativeTestCancelDialog();
}

TEST_F(DialogTextsTest, TheChoosersTitlesAndRefusalsComeFromTheTable)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char folder[] = "/tmp/orvane-texts-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string existing = std::string(folder) + "/here.wav";
    // An empty file is enough for the overwrite case; only its existence matters.
    close(open(existing.c_str(), O_CREAT | O_WRONLY, 0600));
    const std::string missing_folder = std::string(folder) + "/none";
    const std::string long_name = std::string(folder) + "/a-name-longer-than-the-room.wav";
    // Each row makes the chooser refuse the name for one reason. The last gives a room of 30
    // characters to a path of 24 + 32 = 56. The overwrite message names only "here.wav", the
    // others the full path.
    const struct {
        bool save;
        DWORD flags, room;
        std::string answer, title, message;
    } cases[] = {
        {false, OFN_PATHMUSTEXIST, 260, missing_folder + "/x.wav", "[AX_OPEN_TITLE]",
         "\"" + missing_folder + "\"\n[AX_NOT_FOUND_PATH_MESSAGE]"},
        {false, OFN_FILEMUSTEXIST, 260, std::string(folder) + "/gone.wav", "[AX_OPEN_TITLE]",
         "\"" + std::string(folder) + "/gone.wav\"\n[AX_NOT_FOUND_FILE_MESSAGE]"},
        {true, OFN_OVERWRITEPROMPT, 260, existing, "[AX_SAVE_TITLE]",
         "\"here.wav\"\n[AX_OVERWRITE_PROMPT_MESSAGE]"},
        {true, 0, 30, long_name, "[AX_SAVE_TITLE]", "\"" + long_name + "\"\n[AX_NAME_TOO_LONG_MESSAGE]"},
    };
    nativeSetTextLookup(bracketed);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        Asked asked;
        asked.answer = c.answer;
        nativeTestSetResponder(answerOnce, &asked);
        // The buffer has exactly the size passed as nMaxFile and starts empty, so no name is
        // proposed to the chooser.
        std::vector<char> file(c.room, '\0');
        OPENFILENAMEA ofn = {};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = owner;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = c.room;
        ofn.Flags = c.flags;
        // False in each case, because the name is refused and the following visit cancels.
        EXPECT_FALSE(c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn));
        ASSERT_FALSE(asked.titles.empty());
        EXPECT_EQ(asked.titles[0], c.title);
        EXPECT_EQ(asked.messages, std::vector<std::string>{c.message});
    }

    // One record serves three dialogs. None of them is a file chooser, so answerOnce cancels each
    // at once, and the titles come out once each in the order of the calls.
    Asked asked;
    nativeTestSetResponder(answerOnce, &asked);
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    EXPECT_EQ(SHBrowseForFolderA(&browse), nullptr);
    CHOOSECOLORA color = {};
    color.lStructSize = sizeof(color);
    EXPECT_FALSE(ChooseColorA(&color));
    LOGFONTA font = {};
    CHOOSEFONTA choose = {};
    choose.lStructSize = sizeof(choose);
    choose.lpLogFont = &font;
    EXPECT_FALSE(ChooseFontA(&choose));
    EXPECT_EQ(asked.titles,
              (std::vector<std::string>{"[AX_DIR_SELECTION_TITLE]", "[AX_COLOR_SELECTION_TITLE]",
                                        "[AX_FONT_SELECTION_TITLE]"}));
    // The file has to go first, since rmdir removes only an empty folder.
    unlink(existing.c_str());
    rmdir(folder);
}

} // namespace
