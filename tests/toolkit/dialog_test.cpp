// Message boxes and the standard dialogs through the toolkit's front ends,
// answered by a scripted responder on the headless back end: captions,
// icons and buttons, responses, the error-stream fall-back before the
// toolkit starts, the prompts' questions, file dialogs with their filters,
// suffix rule and overwrite loop, folders, colours and fonts.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "base/paper.h"
#include "dialog_script.h"
#include "toolkit/core/dialog.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit_test_support.h"

namespace {

// What a dialog was given, copied while it was up.
struct Seen {
    // The fields start at values that copyOf overwrites, and -1 for the filter index keeps a
    // record that was never filled apart from one whose first filter, index 0, was preselected.
    int kind = 0;
    std::string title, text, initial_folder, initial_name;
    UINT flags = 0;
    std::vector<std::string> filter_names, filter_patterns;
    int filter_index = -1;
    COLORREF color = 0;
    LOGFONTA font = {};
};

// Answers the dialogs in order, one action per dialog; what is left open
// when the script has run out is cancelled (or its box dismissed), so a
// wrong script fails instead of hanging.
struct Script {
    // An action receives the dialog while it is still up, so it can answer with what the dialog
    // was given, as the colour and font tests do.
    std::vector<std::function<void(const NativeTestDialog &)>> actions;
    // Grows by one entry per dialog, also for those without an action, so its size shows a test
    // whether a dialog more or less came up than it expected.
    std::vector<Seen> seen;
};

// Turns the dialog's C strings into owned strings, so that a test can still compare them after the
// dialog has closed and the front end has returned.
Seen copyOf(const NativeTestDialog &d)
{
    Seen s;
    s.kind = d.kind;
    s.title = d.title;
    s.text = d.text;
    s.initial_folder = d.initial_folder;
    s.initial_name = d.initial_name;
    s.flags = d.flags;
    // Names and patterns are parallel lists: entry i of both belongs to the same filter, and
    // filter_index counts in the same order.
    for (int i = 0; i < d.filter_count; i++) {
        s.filter_names.push_back(d.filter_names[i]);
        s.filter_patterns.push_back(d.filter_patterns[i]);
    }
    s.filter_index = d.filter_index;
    s.color = d.color;
    s.font = d.font;
    return s;
}

// The responder that SetUp installs; data is the fixture's script. It returns 0 when no dialog is
// up and it therefore did nothing. Otherwise it records the dialog first and answers it second, so
// the record holds the dialog's state from before the answer.
int respond(HWND, int, void *data)
{
    Script *script = static_cast<Script *>(data);
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog)) return 0;
    // Taken before the push, the number of dialogs seen so far is also the index of the action
    // due: the first dialog finds an empty list and gets action 0, the second finds one entry and
    // gets action 1.
    size_t index = script->seen.size();
    script->seen.push_back(copyOf(dialog));
    if (index < script->actions.size()) {
        script->actions[index](dialog);
        return 1;
    }
    // An unscripted box may lack some of these buttons, so they are tried in turn until one answer
    // returns nonzero. A yes/no box has no Cancel and falls to No, and a box with OK alone is
    // reached last. No comes before OK, so an unexpected overwrite question is refused.
    if (dialog.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX)
        return nativeTestAnswerMessageBox(IDCANCEL) || nativeTestAnswerMessageBox(IDNO) ||
               nativeTestAnswerMessageBox(IDOK);
    return nativeTestCancelDialog();
}

// Builds the action and does not click yet: the click happens when respond reaches this entry. The
// id is captured by value because the parameter is gone by then.
auto clickButton(int id)
{
    return [id](const NativeTestDialog &) { nativeTestAnswerMessageBox(id); };
}

// The path is copied into the action, since callers pass temporaries such as folder + "/take" that
// would have died before the dialog opens. The default of -1 serves the folder chooser, where no
// filter is chosen.
auto answerFile(std::string path, int filter = -1)
{
    return [path, filter](const NativeTestDialog &) { nativeTestAnswerFile(path.c_str(), filter); };
}

auto cancel()
{
    return [](const NativeTestDialog &) { nativeTestCancelDialog(); };
}

// Fixture that routes dialogs to one script object and gives each test a fresh folder. The
// responder keeps the address of the script member, so tests may assign a new Script to it between
// cases without registering again.
class DialogTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Other tests put their own stand-ins behind the seams.
        axInstallDialogSeams();
        // Registers the address, not a copy: the test body fills in script.actions later and
        // respond sees them.
        nativeTestSetResponder(respond, &script);
        // This must be a writable array, since mkdtemp replaces the six X characters in place with
        // the name it created.
        char pattern[] = "/tmp/ax-dialog-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override
    {
        // Removed before the fixture is destroyed, as the responder still points at its script
        // member.
        nativeTestSetResponder(nullptr, nullptr);
        // The removal is recursive because tests leave files, and in one case a subfolder, in
        // here. The result is checked so that leftovers in /tmp are reported.
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ToolkitTest::TearDown();
    }
    // Creates an empty file, or empties one that exists. The assertion is fatal for this helper
    // alone: on failure it returns to the test, which goes on with the failure recorded.
    void touch(const std::string &path)
    {
        FILE *file = fopen(path.c_str(), "w");
        ASSERT_TRUE(file);
        fclose(file);
    }
    // Takes ownership of a string the toolkit allocated: copies it, then releases the original
    // with axFree. A null result becomes "(null)", so a dialog that was wrongly cancelled shows up
    // as a plain mismatch in the comparison instead of a crash.
    static std::string take(char *text)
    {
        std::string out = text ? text : "(null)";
        axFree(text);
        return out;
    }
    Script script;
    std::string folder;
};

// A plain TEST, because this behaviour exists only while the toolkit has no toplevel yet. The
// front ends then return the number of characters written: "cannot open a.wav (2)" is 21, plus its
// newline 22. The title "Error" is not part of the output, nor is anything put between messages,
// so "late" and "x5y" run together.
TEST(DialogBeforeStart, PrintfFrontEndsWriteToTheErrorStream)
{
    if (axIsToplevelCreated()) GTEST_SKIP() << "the toolkit was started by an earlier test in this process";
    FILE *err = tmpfile();
    ASSERT_TRUE(err);
    axSetStdFiles(nullptr, nullptr, err);
    EXPECT_EQ(axDisplayError(nullptr, "Error", "cannot open %s (%d)\n", "a.wav", 2), 22);
    EXPECT_EQ(axDisplayWarning(nullptr, nullptr, "%s", "late"), 4);
    EXPECT_EQ(axDisplayInformationNoTitle(nullptr, "x%dy", 5), 3);
    // The stream is taken back before it is closed below, so the toolkit does not keep a pointer
    // to a closed FILE.
    axSetStdFiles(nullptr, nullptr, nullptr);
    rewind(err);
    char text[128] = "";
    // The buffer holds more than the 29 characters expected (22 + 4 + 3), so surplus output would
    // show up in the comparison too.
    size_t got = fread(text, 1, sizeof text - 1, err);
    fclose(err);
    EXPECT_EQ(std::string(text, got), "cannot open a.wav (2)\nlatex5y");
}

// The type number selects the default caption and icon, and the button number selects the button
// set. Two pairs share a result: type 5 has the error icon of type 4 under its own caption, and
// button sets 1 and 5 both show OK and Cancel. Types 0 and 2 show no icon. The return value is the
// toolkit's response code, not the Win32 button id.
TEST_F(DialogTest, MessageBoxesShowTheirTypeAndButtonsAndMapTheAnswer)
{
    const struct {
        const char *what;
        const char *title;
        int type, buttons, click;
        const char *caption;
        UINT icon, button_set;
        int response;
    } cases[] = {
        {"question without title", nullptr, 2, 0, IDOK, "Question", 0, MB_OK, AX_RESPONSE_OK},
        {"yes/no answered no", nullptr, 2, 2, IDNO, "Question", 0, MB_YESNO, AX_RESPONSE_NO},
        {"yes/no answered yes", "Ask", 2, 2, IDYES, "Ask", 0, MB_YESNO, AX_RESPONSE_YES},
        {"yes/no/cancel cancelled", nullptr, 0, 3, IDCANCEL, "Message", 0, MB_YESNOCANCEL,
         AX_RESPONSE_CANCEL},
        {"retry", nullptr, 4, 4, IDRETRY, "Error", MB_ICONERROR, MB_RETRYCANCEL, AX_RESPONSE_RETRY},
        {"five shows OK and Cancel", nullptr, 1, 5, IDCANCEL, "Information", MB_ICONINFORMATION, MB_OKCANCEL,
         AX_RESPONSE_CANCEL},
        {"warning", nullptr, 3, 1, IDOK, "Warning", MB_ICONWARNING, MB_OKCANCEL, AX_RESPONSE_OK},
        {"working", nullptr, 5, 0, IDOK, "Working", MB_ICONERROR, MB_OK, AX_RESPONSE_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the record as well as the actions; with the previous case's entry left in seen,
        // respond would look for action 1 and treat this box as unscripted.
        script = Script{};
        script.actions = {clickButton(c.click)};
        // Counted before the call, since the box is created as a child of keeper and must have
        // been deleted again when the call returns.
        int children = axGetNumChildren(keeper);
        EXPECT_EQ(axCreateMessageBox(keeper, c.title, "Text of the box", "eDialogType", c.type,
                                     "eMessageBoxButtonType", c.buttons, nullptr),
                  c.response);
        ASSERT_EQ(script.seen.size(), 1u);
        const Seen &s = script.seen[0];
        EXPECT_EQ(s.kind, NATIVE_TEST_DIALOG_MESSAGE_BOX);
        EXPECT_EQ(s.title, c.caption);
        EXPECT_EQ(s.text, "Text of the box");
        // One flag word carries the icon, the buttons and the modality, so each group is masked
        // out and compared by itself.
        EXPECT_EQ(s.flags & MB_ICONMASK, c.icon);
        EXPECT_EQ(s.flags & MB_TYPEMASK, c.button_set);
        EXPECT_EQ(s.flags & (MB_TASKMODAL | MB_SETFOREGROUND), MB_TASKMODAL | MB_SETFOREGROUND);
        EXPECT_EQ(axGetNumChildren(keeper), children); // the Dialog is gone again
    }
}

// Walks down the three sources of a caption: with a name and no title the name is used, a title
// replaces it, and without either the caption comes from eDialogType.
TEST_F(DialogTest, TheCaptionIsTheTitleEvenWhenEmptyThenTheNameThenTheType)
{
    AxComponent *named = axCreateComponentArg(axDialogClass, "MessageDialog", "Named", keeper, nullptr, 0);
    EXPECT_STREQ(axGetMessageBoxTitle(named), "Named");
    // An empty string still counts as a title that was set, so the caption becomes empty and does
    // not fall back to "Named".
    axSetParams(named, "STitle", "", nullptr);
    EXPECT_STREQ(axGetMessageBoxTitle(named), "");
    axDeleteComponent(named);
    const AxArg warning[] = {{"eDialogType", 3}};
    AxComponent *plain = axCreateComponentArg(axDialogClass, "MessageDialog", nullptr, keeper, warning, 1);
    EXPECT_STREQ(axGetMessageBoxTitle(plain), "Warning");
    EXPECT_TRUE(axIsDialogWindow(plain));
    EXPECT_FALSE(axIsLastWindow(plain));
    axDeleteComponent(plain);
}

// A frame counts as a dialog through its eWindowType of 1, without being a Dialog component. Null
// is an accepted argument and is no dialog.
TEST_F(DialogTest, DialogWindowsAreDialogsAndDialogFrames)
{
    AxComponent *dialog_frame = axCreateFrame("dialog", "eWindowType", 1, nullptr);
    AxComponent *frame = axCreateFrame("plain", nullptr);
    EXPECT_EQ(axIsDialogWindow(dialog_frame), 1);
    EXPECT_EQ(axIsDialogWindow(frame), 0);
    EXPECT_EQ(axIsDialogWindow(nullptr), 0);
}

// The counterpart of the error-stream test: with the toolkit running, the same family of front
// ends shows a box and returns 0 instead of a character count. The default title comes from the
// message type, and a null parent is accepted.
TEST_F(DialogTest, PrintfFrontEndsShowABoxOnceTheToolkitRuns)
{
    script.actions = {clickButton(IDOK), clickButton(IDOK)};
    EXPECT_EQ(axDisplayError(keeper, nullptr, "cannot open \"%s\": %s", "a b.wav", "Permission denied"), 0);
    EXPECT_EQ(axDisplayWarningNoTitle(nullptr, "%d%%", 50), 0);
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].text, "cannot open \"a b.wav\": Permission denied");
    EXPECT_EQ(script.seen[0].title, "Error");
    EXPECT_EQ(script.seen[0].flags & (MB_ICONMASK | MB_TYPEMASK), MB_ICONERROR | MB_OK);
    EXPECT_EQ(script.seen[1].text, "50%");
    EXPECT_EQ(script.seen[1].flags & MB_ICONMASK, MB_ICONWARNING);
}

// The prompt asks about the name it is given without looking for the file; none is created here.
// It returns 1 for Yes and 0 for No.
TEST_F(DialogTest, PromptsAskThroughRealBoxes)
{
    script.actions = {clickButton(IDYES), clickButton(IDNO)};
    // A file name is text, never a format.
    EXPECT_EQ(axOverwritePrompt(keeper, "/tmp/%s %n take.wav"), 1);
    EXPECT_EQ(axOverwritePrompt(keeper, "/tmp/x.wav"), 0);
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].title, "Overwrite");
    // The percent sequences of the name come out unchanged, which they would not if the name had
    // been joined into a format string before printing.
    EXPECT_EQ(script.seen[0].text, "Overwrite existing file \"/tmp/%s %n take.wav\"?");
    EXPECT_EQ(script.seen[0].flags & (MB_ICONMASK | MB_TYPEMASK), MB_ICONWARNING | MB_YESNO);
    // Without anyone to answer, nothing is overwritten.
    nativeTestSetResponder(nullptr, nullptr);
    EXPECT_EQ(axOverwritePrompt(keeper, "/tmp/x.wav"), 0);
}

TEST_F(DialogTest, OpenDialogGetsItsSettingsAndReturnsTheChosenPath)
{
    std::string chosen = folder + "/録音 テイク 1.WAV";
    // The chosen file is created first because the dialog is asked for an existing one with
    // bFileMustExist.
    touch(chosen);
    script.actions = {answerFile(chosen, 0)};
    const char *filters[] = {"*.wav", "*", nullptr};
    const char *types[] = {"WAV files", "All files", nullptr};
    // The index goes in and comes back: it preselects filter 1 and is overwritten with the filter
    // answered. Start and answer differ on purpose, so an index that was left alone would be
    // noticed.
    int index = 1;
    std::string start = "/elsewhere/start.wav";
    EXPECT_EQ(take(xaxGetOpenFileName(keeper, "Open a take", "LFileFilters", filters, "LFileTypes", types,
                                      "PFileFilterIndex", &index, "SInitialDir", folder.c_str(),
                                      "SInitialFileName", start.c_str(), "bFileMustExist", 1, nullptr)),
              chosen);
    EXPECT_EQ(index, 0); // the filter chosen comes back
    ASSERT_EQ(script.seen.size(), 1u);
    const Seen &s = script.seen[0];
    EXPECT_EQ(s.kind, NATIVE_TEST_DIALOG_OPEN_FILE);
    EXPECT_EQ(s.title, "Open a take");
    // SInitialDir wins over the folder inside SInitialFileName: "/elsewhere" is dropped and only
    // "start.wav" is kept as the name.
    EXPECT_EQ(s.initial_folder, folder);
    EXPECT_EQ(s.initial_name, "start.wav");
    EXPECT_EQ(s.filter_names, (std::vector<std::string>{"WAV files", "All files"}));
    // The toolkit's match-all pattern "*" is handed to the dialog as "*.*"; the other pattern
    // passes through as it is.
    EXPECT_EQ(s.filter_patterns, (std::vector<std::string>{"*.wav", "*.*"}));
    EXPECT_EQ(s.filter_index, 1);
    EXPECT_EQ(s.flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
}

// Cancelling gives a null pointer and not an empty string. The open dialog is also called without
// a parent here, and the count of three confirms that it did come up.
TEST_F(DialogTest, CancelledDialogsReturnNull)
{
    script.actions = {cancel(), cancel(), cancel()};
    EXPECT_EQ(xaxGetOpenFileName(nullptr, "Open", nullptr), nullptr);
    EXPECT_EQ(xaxGetSaveFileName(keeper, "Save", nullptr), nullptr);
    EXPECT_EQ(xaxGetSelectedDirName(keeper, "Folder", nullptr), nullptr);
    EXPECT_EQ(script.seen.size(), 3u);
}

TEST_F(DialogTest, FilterDescriptionsDefaultToThePatternsAndANegativeIndexTakesTheFirst)
{
    // The dialog is cancelled because only the settings it opened with matter: without LFileTypes
    // the patterns double as descriptions, and the index -5 becomes 0.
    script.actions = {cancel()};
    const char *filters[] = {"*.aif", "*.wav", nullptr};
    int index = -5;
    EXPECT_EQ(
        xaxGetOpenFileName(keeper, nullptr, "LFileFilters", filters, "PFileFilterIndex", &index, nullptr),
        nullptr);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].filter_names, (std::vector<std::string>{"*.aif", "*.wav"}));
    EXPECT_EQ(script.seen[0].filter_index, 0);
    EXPECT_EQ(script.seen[0].title, "Open..."); // no title: the dialog's own, from the table
}

TEST_F(DialogTest, SaveAppendsTheChosenFiltersSuffixToANameWithoutOne)
{
    const char *filters[] = {"*.wav", "*", nullptr};
    const char *types[] = {"WAV files", "All files", nullptr};
    // The suffix comes from the filter answered, and only for a name that has none. "take" gains
    // ".wav" under "*.wav" but stays bare under "*", which names no suffix, and "take.aif" keeps
    // its own suffix although the filter says wav. The last case repeats the rule with a non-ASCII
    // name containing a space.
    const struct {
        const char *answer;
        int filter;
        const char *result;
    } cases[] = {
        {"take", 0, "take.wav"},
        {"take", 1, "take"},
        {"take.aif", 0, "take.aif"},
        {"名前 付き", 0, "名前 付き.wav"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        script = Script{};
        script.actions = {answerFile(folder + "/" + c.answer, c.filter)};
        int index = 0;
        EXPECT_EQ(take(xaxGetSaveFileName(keeper, "Save", "LFileFilters", filters, "LFileTypes", types,
                                          "PFileFilterIndex", &index, "bOverwritePrompt", 1, nullptr)),
                  folder + "/" + c.result);
        EXPECT_EQ(index, c.filter);
        // The overwrite prompt is on, but none of the resulting files exists, so the save dialog
        // must be the only one.
        EXPECT_EQ(script.seen.size(), 1u);
    }
}

// The suffix has to be added before the check for an existing file. The answer "take" does not
// exist, but "take.wav" does, so the question appears. No leads back to the save dialog, and
// "other" becomes "other.wav", which is free and ends the loop without another question: three
// dialogs in all.
TEST_F(DialogTest, RefusingToOverwriteShowsTheSaveDialogAgainWithTheSuffixedName)
{
    touch(folder + "/take.wav");
    const char *filters[] = {"*.wav", nullptr};
    script.actions = {answerFile(folder + "/take", 0), clickButton(IDNO), answerFile(folder + "/other", 0)};
    EXPECT_EQ(take(xaxGetSaveFileName(keeper, "Save", "LFileFilters", filters, "bOverwritePrompt", 1,
                                      "SInitialFileName", "first.wav", nullptr)),
              folder + "/other.wav");
    ASSERT_EQ(script.seen.size(), 3u);
    EXPECT_EQ(script.seen[0].initial_name, "first.wav");
    EXPECT_EQ(script.seen[0].flags & OFN_OVERWRITEPROMPT, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(script.seen[1].kind, NATIVE_TEST_DIALOG_MESSAGE_BOX);
    EXPECT_EQ(script.seen[1].text, "Overwrite existing file \"" + folder + "/take.wav\"?");
    EXPECT_EQ(script.seen[2].kind, NATIVE_TEST_DIALOG_SAVE_FILE);
    // The second round starts from the refused answer with its suffix, neither from the "take"
    // that was entered nor from the original "first.wav".
    EXPECT_EQ(script.seen[2].initial_name, "take.wav");
    EXPECT_EQ(script.seen[2].initial_folder, folder);
    // Confirmed, the existing file is the answer.
    script = Script{};
    script.actions = {answerFile(folder + "/take", 0), clickButton(IDYES)};
    EXPECT_EQ(
        take(xaxGetSaveFileName(keeper, "Save", "LFileFilters", filters, "bOverwritePrompt", 1, nullptr)),
        folder + "/take.wav");
}

// A start name with a folder and no starting folder opens in the name's
// folder; a starting folder given wins.
TEST_F(DialogTest, ASaveDialogStartsInTheFolderOfItsStartName)
{
    struct Case {
        std::string initial_dir, initial_name, folder_seen, name_seen;
    };
    // Given a null buffer, glibc's getcwd allocates the result with malloc, so it is released with
    // free and not with axFree.
    char *here = getcwd(nullptr, 0);
    ASSERT_NE(here, nullptr);
    const std::string cwd = here;
    free(here);
    // A name without a folder starts in the current folder.
    const Case cases[] = {
        {"", folder + "/take.wav", folder, "take.wav"},
        {"", "take.wav", cwd, "take.wav"},
        {"/elsewhere", folder + "/take.wav", "/elsewhere", "take.wav"},
        {"", "/take.wav", "/", "take.wav"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.initial_dir + " | " + c.initial_name);
        script = Script{};
        script.actions = {cancel()};
        // An empty initial_dir in the table stands for a setting that is not given, so it is
        // passed as null and the name's folder decides. A name directly under the root must give
        // "/" and not an empty folder.
        EXPECT_EQ(xaxGetSaveFileName(keeper, "Save", "SInitialDir",
                                     c.initial_dir.empty() ? nullptr : c.initial_dir.c_str(),
                                     "SInitialFileName", c.initial_name.c_str(), nullptr),
                  nullptr);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].initial_folder, c.folder_seen);
        EXPECT_EQ(script.seen[0].initial_name, c.name_seen);
    }
}

TEST_F(DialogTest, FolderChooserStartsInTheInitialFolder)
{
    std::string chosen = folder + "/フォルダ one";
    ASSERT_EQ(mkdir(chosen.c_str(), 0700), 0);
    // The folder chooser is answered through the same call as the file dialogs, with the default
    // filter of -1.
    script.actions = {answerFile(chosen)};
    EXPECT_EQ(take(xaxGetSelectedDirName(nullptr, "Pick", "SInitialDir", folder.c_str(), nullptr)), chosen);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].kind, NATIVE_TEST_DIALOG_FOLDER);
    EXPECT_EQ(script.seen[0].initial_folder, folder);
}

TEST_F(DialogTest, ColourChooserStartsAtTheNamedColourAndNamesTheChoice)
{
    // The first and third actions accept the colour the dialog opened with, which makes the start
    // colour visible in the returned name; the second picks red whatever the start was.
    script.actions = {[](const NativeTestDialog &d) { nativeTestAnswerColor(d.color); },
                      [](const NativeTestDialog &) { nativeTestAnswerColor(RGB(255, 0, 0)); },
                      [](const NativeTestDialog &d) { nativeTestAnswerColor(d.color); }};
    EXPECT_EQ(take(xaxChooseColor(keeper, "colour", "SInitialColor", "#102030", nullptr)), "#102030");
    EXPECT_EQ(script.seen[0].color, RGB(0x10, 0x20, 0x30));
    std::string red = take(xaxChooseColor(keeper, "colour", nullptr));
    // The wording of the name is left open: it is only required to convert back to the pixel value
    // that was chosen.
    EXPECT_EQ(axColorNameToPixelArch(red.c_str()), long(RGB(255, 0, 0)));
    // The last choice is the next start.
    EXPECT_EQ(take(xaxChooseColor(keeper, "colour", nullptr)), red);
    // Without a parent the chooser returns null before any dialog opens, which is why the count
    // below stays at three.
    EXPECT_EQ(xaxChooseColor(nullptr, "no parent", nullptr), nullptr);
    EXPECT_EQ(script.seen.size(), 3u);
}

// Traces a font name through LOGFONT and back: "bold" opens as weight 700, and the answer with
// FW_NORMAL and the italic flag comes back as "medium" and "i". The action edits a copy of the
// font shown, so face and size 12 must survive unchanged.
TEST_F(DialogTest, FontChooserStartsAtTheFontNameAndReturnsTheChoiceAsAName)
{
    script.actions = {[](const NativeTestDialog &d) {
        LOGFONTA font = d.font;
        font.lfWeight = FW_NORMAL;
        font.lfItalic = 1;
        nativeTestAnswerFont(&font);
    }};
    std::string name = take(
        xaxChooseFont(keeper, "font", "SInitialFont", "-*-dejavu sans-bold-r-*--12-*-*-*-p-*-*-*", nullptr));
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_STREQ(script.seen[0].font.lfFaceName, "dejavu sans");
    EXPECT_EQ(script.seen[0].font.lfWeight, 700);
    EXPECT_EQ(name, "-*-dejavu sans-medium-i-*--12-*-*-*-p-*-*-*");
    EXPECT_EQ(xaxChooseFont(nullptr, "no parent", nullptr), nullptr);
}

// Drawing targets and parameter fields reach the file and colour dialogs through function
// pointers, which axInstallDialogSeams fills in SetUp. One is proven by running a save through it,
// the others by comparing addresses.
TEST_F(DialogTest, TheDrawingTargetsSaveDialogIsTheRealOne)
{
    std::string chosen = folder + "/picture";
    script.actions = {answerFile(chosen, 0)};
    const char *filters[] = {"*.png", nullptr};
    // An argument value is an integer, so the filter list travels as a pointer cast to intptr_t.
    // The array must stay alive until the call has returned.
    const AxArg args[] = {{"LFileFilters", reinterpret_cast<intptr_t>(filters)}};
    AxDrawingDialogSeams seams = axGetDrawingDialogSeams();
    ASSERT_TRUE(seams.get_save_file_name);
    EXPECT_EQ(take(seams.get_save_file_name(keeper, "Save picture", args, 1)), chosen + ".png");
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, "Save picture");
    AxParamFieldDialogSeams fields = axGetParamFieldDialogSeams();
    EXPECT_EQ(fields.choose_color, xaxChooseColorArg);
    EXPECT_EQ(fields.get_selected_dir_name, xaxGetSelectedDirNameArg);
}

} // namespace

namespace {

TEST_F(DialogTest, AParameterFieldsSelectionButtonOpensTheRealDialog)
{
    AxComponent *frame = axCreateFrame("fields", "iWidth", 400, "iHeight", 200, nullptr);
    AxComponent *box = axCreateBox(frame, "column", 0, "eOrientation", 1, nullptr);
    const char *filters[] = {"*.wav", nullptr};
    AxComponent *field = axCreateParamField(box, "Output", 0, "eFieldType", AX_PARAM_FIELD_SAVE_FILE,
                                            "LFileFilters", filters, nullptr);
    ASSERT_TRUE(field);
    axPopupWindow(frame);
    // Lets the popup's pending messages run first, so the button is clicked in a window that has
    // settled.
    nativeTestPumpUntilIdle();
    script.actions = {answerFile(folder + "/mix down", 0)};
    // SendMessageA returns after the click has been handled, and the save dialog is answered
    // within that by respond; the pump that follows handles what is left in the queue.
    SendMessageA(axGetWindowHandleWin(AX_PARAM_FIELD(field)->dimension), BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].kind, NATIVE_TEST_DIALOG_SAVE_FILE);
    EXPECT_EQ(script.seen[0].title, "Output");
    char *text = xaxGetTextString(field);
    EXPECT_EQ(take(text), folder + "/mix down.wav");
}

} // namespace

namespace {

TEST_F(DialogTest, PageSetupRunsTheToolkitsDialogWithAPageSetupComponent)
{
    // The values the dialog shows first, so that the process-wide record
    // stays as the page-setup tests expect it.
    unsigned paper = AX_PAPER_ISO_A + 4, orientation = 0;
    double left = 20, right = 20, top = 20, bottom = 20;
    int children = axGetNumChildren(keeper);
    // This test uses the step-based script, because page setup is a toolkit frame whose buttons
    // must be clicked. withDialogScript replaces the fixture's responder and leaves none installed
    // afterwards.
    DialogScript script_ok;
    script_ok.steps = {[&](AxComponent *frame) { clickNamed(frame, "_OkButton"); }};
    // Starts at a value that stands for neither OK (1) nor Cancel (0), so a call that did not set
    // it would fail the check.
    int result = -1;
    withDialogScript(&script_ok, [&] {
        result = axGetPageSetup(keeper, &paper, &orientation, &left, &right, &top, &bottom, nullptr);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(paper, AX_PAPER_ISO_A + 4);
    EXPECT_EQ(orientation, 0u);
    // Four margins of 20 must add up to 80 again: OK without an edit returns the values that were
    // passed in.
    EXPECT_DOUBLE_EQ(left + right + top + bottom, 80.0);
    DialogScript script_cancel;
    script_cancel.steps = {[&](AxComponent *frame) { clickNamed(frame, "_CancelButton"); }};
    withDialogScript(&script_cancel, [&] {
        result = axGetPageSetup(keeper, &paper, &orientation, &left, &right, &top, &bottom, nullptr);
    });
    EXPECT_EQ(result, 0);
    // A script that runs out also closes the dialog, so these checks make sure that the named
    // buttons ended it and not that fallback.
    EXPECT_FALSE(script_ok.ran_out);
    EXPECT_FALSE(script_cancel.ran_out);
    EXPECT_EQ(axGetNumChildren(keeper), children); // the PageSetupDialog is gone
}

} // namespace
