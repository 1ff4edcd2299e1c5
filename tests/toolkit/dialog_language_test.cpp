// The window layer's own dialogs in a Japanese program: the message boxes'
// buttons and the print and page-setup dialogs show the texts of the
// built-in Japanese table, and English again once the program is English.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"
#include "toolkit_test_support.h"

namespace {

// What one dialog showed. A helper of the fixture clears it and sets png, record fills in the rest
// while the dialog is up, and the test compares the copy it gets back.
struct Shown {
    std::string png; // where to write a picture of the dialog; empty: none
    std::string title;
    std::vector<std::string> labels; // of the buttons and static texts
};

// Gives at most 255 bytes of the window's text, and an empty string if it has none.
std::string textOf(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, int(sizeof text));
    return text;
}

// Check boxes, radio buttons and group boxes also have the class Button, so headings such as
// "Print range" are collected along with the push buttons.
bool isLabel(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, int(sizeof name));
    return strcmp(name, "Button") == 0 || strcmp(name, "Static") == 0;
}

// Notes what the innermost dialog shows and dismisses it.
int record(HWND, int, void *data)
{
    Shown *shown = static_cast<Shown *>(data);
    NativeTestDialog dialog;
    // With no dialog up, nothing is noted or dismissed.
    if (!nativeTestGetDialog(&dialog) || !dialog.window) return 0;
    shown->title = textOf(dialog.window);
    if (!shown->png.empty()) nativeTestSaveWindowPng(dialog.window, shown->png.c_str());
    // Visits direct children only, in z-order, and appends; the exact comparison of the message
    // box labels depends on that order.
    for (HWND w = GetWindow(dialog.window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (isLabel(w)) shown->labels.push_back(textOf(w));
    // A message box is answered with a button id, the other dialogs are cancelled; the helpers
    // check for the matching results.
    if (dialog.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX) return nativeTestAnswerMessageBox(IDCANCEL);
    return nativeTestCancelDialog();
}

class DialogLanguageTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        static const char *const destinations[] = {"Office"};
        // The array is static, so the pointers handed over stay valid after SetUp returns.
        nativeTestSetPrintDestinations(destinations, 1);
        // Passes the address of the member, which record writes to; TearDown takes the responder
        // away before the fixture goes.
        nativeTestSetResponder(record, &shown);
        internal = axGetInternalLanguageSetting(); // "" while it follows the program's
    }
    void TearDown() override
    {
        // Puts back the setting saved in SetUp, so the language chosen by a test doesn't carry
        // over to later ones.
        useLanguage(internal.c_str());
        nativeTestSetResponder(nullptr, nullptr);
        nativeTestSetPrintDestinations(nullptr, -1);
        ToolkitTest::TearDown();
    }
    static void useLanguage(const char *language)
    {
        // The language must be set before the table is initialised, so that the table is built for
        // the new one.
        axSetInternalLanguage(language);
        axInitStringTable();
    }
    HWND owner() { return axGetWindowHandleWin(keeper); }
    Shown messageBox(const char *picture = nullptr)
    {
        // record only appends labels, so without this reset those of the previous dialog would
        // still be in the list.
        shown = Shown{};
        if (picture) shown.png = std::string(AX_BUILD_DIR) + "/" + picture;
        // The call returns only after the dialog is dismissed, so record has filled in shown by
        // the next statement. Button type 3 gives Yes, No and Cancel.
        EXPECT_EQ(axCreateMessageBox(keeper, nullptr, "Clear every label?", "eDialogType", 2,
                                     "eMessageBoxButtonType", 3, nullptr),
                  AX_RESPONSE_CANCEL);
        return shown;
    }
    Shown printDialog(const char *picture = nullptr)
    {
        shown = Shown{};
        if (picture) shown.png = std::string(AX_BUILD_DIR) + "/" + picture;
        PRINTDLGA pd = {};
        pd.lStructSize = sizeof(pd);
        pd.hwndOwner = owner();
        // Pages 1 to 2: the dialog disables its page range fields when the minimum and maximum are
        // equal.
        pd.nMinPage = pd.nFromPage = 1;
        pd.nMaxPage = pd.nToPage = 2;
        // FALSE can mean cancelled or failed to open; in the second case shown stays empty and the
        // caller's title check fails.
        EXPECT_FALSE(PrintDlgA(&pd));
        return shown;
    }
    Shown pageSetupDialog(const char *picture = nullptr)
    {
        shown = Shown{};
        if (picture) shown.png = std::string(AX_BUILD_DIR) + "/" + picture;
        PAGESETUPDLGA ps = {};
        ps.lStructSize = sizeof(ps);
        ps.hwndOwner = owner();
        EXPECT_FALSE(PageSetupDlgA(&ps));
        return shown;
    }
    // Each label must match in full, leading spaces included, but order doesn't matter and further
    // labels on the dialog are accepted.
    static void expectShows(const Shown &shown, const char *title, const std::vector<std::string> &labels)
    {
        EXPECT_EQ(shown.title, title);
        for (const std::string &label : labels)
            EXPECT_NE(std::find(shown.labels.begin(), shown.labels.end(), label), shown.labels.end())
                << title << ": " << label;
    }
    Shown shown;
    std::string internal;
};

TEST_F(DialogLanguageTest, TheLayersDialogsShowTheJapaneseTable)
{
    useLanguage("ja_JP.SJIS");
    // The pictures are written to the build folder to be looked at.
    Shown box = messageBox("language-box-ja.png");
    EXPECT_EQ(box.title, "質問");
    // Compares the whole list, so an extra, missing or reordered label fails here, unlike in
    // expectShows.
    EXPECT_EQ(box.labels, (std::vector<std::string>{"はい", "いいえ", "キャンセル"}));
    expectShows(printDialog("language-print-ja.png"), "印刷",
                {"プリンタ", "プリンタ名:", "出力ファイル:", "部数:", "印刷範囲", "すべて", "ページ指定",
                 "開始:", "終了:", "選択した部分", "モノクロ", "OK", "キャンセル"});
    expectShows(pageSetupDialog("language-page-setup-ja.png"), "ページ設定",
                {"サイズ:", "印刷の向き", "縦", "横", "余白 (mm)", " 左:", " 右:", " 上:", " 下:", "OK",
                 "キャンセル"});

    // Switches within the same run, so a dialog that kept its Japanese texts from above would fail
    // the checks below.
    useLanguage("C");
    EXPECT_EQ(messageBox().labels, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    expectShows(printDialog("language-print-en.png"), "Print",
                {"Printer", "Name:", "Number of copies:", "Print range", "Cancel"});
    expectShows(pageSetupDialog("language-page-setup-en.png"), "Page Setup",
                {"Size:", "Orientation", "Margins (mm)", "Cancel"});
}

} // namespace
