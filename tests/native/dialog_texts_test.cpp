// The texts of the layer's own dialogs in the program's language: the
// buttons of every message box set, and every label, button and title of
// the print and page-setup dialogs, come from the text lookup; without one,
// or for a key it does not know, they stay English.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

// Stands for a translated table: "[KEY]" for every key, or nothing known.
const char *bracketed(const char *key)
{
    static std::vector<std::string> *texts = new std::vector<std::string>;
    texts->push_back("[" + std::string(key) + "]");
    return texts->back().c_str();
}
const char *knowsNothing(const char *key) { return key; }

std::string textOf(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, int(sizeof text));
    return text;
}

bool hasClass(HWND window, const char *name)
{
    char got[64] = "";
    GetClassNameA(window, got, int(sizeof got));
    return strcmp(got, name) == 0;
}

// What the innermost dialog shows: its title, then the texts of its
// buttons and labels (not of the fields the user fills in).
struct Shown {
    std::string title;
    std::vector<std::string> labels;
};

int record(HWND, int, void *data)
{
    Shown *shown = static_cast<Shown *>(data);
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog) || !dialog.window) return 0;
    shown->title = textOf(dialog.window);
    for (HWND w = GetWindow(dialog.window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (hasClass(w, "Button") || hasClass(w, "Static")) shown->labels.push_back(textOf(w));
    if (dialog.kind != NATIVE_TEST_DIALOG_MESSAGE_BOX) return nativeTestCancelDialog();
    SendMessageA(GetWindow(dialog.window, GW_CHILD), BM_CLICK, 0, 0);
    return 1;
}

class DialogTextsTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        static const char *const destinations[] = {"Office"};
        nativeTestSetPrintDestinations(destinations, 1);
        nativeTestSetResponder(record, &shown);
        owner = topLevel(0, 0, 600, 500);
        ShowWindow(owner, SW_SHOW);
    }
    void TearDown() override
    {
        nativeSetTextLookup(nullptr);
        nativeTestSetPrintDestinations(nullptr, -1);
        HeadlessTest::TearDown();
    }
    std::vector<std::string> buttonsOf(UINT type)
    {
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
    for (const Shown &s : {printDialog(), pageSetupDialog()}) {
        SCOPED_TRACE(s.title);
        EXPECT_EQ(s.title.rfind("[AX_", 0), 0u);
        ASSERT_GE(s.labels.size(), 8u);
        for (const std::string &label : s.labels) EXPECT_EQ(label.rfind("[AX_", 0), 0u) << label;
    }
    EXPECT_EQ(printDialog().title, "[AX_PRINTER_DIALOG_TITLE]");
    EXPECT_EQ(pageSetupDialog().title, "[AX_PAGE_SETUP_DIALOG_TITLE]");

    // Nothing known: the English texts.
    nativeSetTextLookup(knowsNothing);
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

} // namespace
