// The open and save file dialogs and the folder chooser on the headless
// back end: what the dialog is given, a name too long for the caller's
// buffer refused with a message (never cut, never a cancel), the existence
// checks, the overwrite question, the default suffix and bad records.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

// One scripted answer. answerSteps uses up one step for each dialog it finds up, in order.
struct Step {
    int kind;         // the dialog expected up
    std::string path; // a chooser's answer ("" cancels); a box is answered with id
    int id;
};

// The script for one dialog call and the record of what came up. The responder gets it as its data
// pointer, so it must outlive the call.
struct Answers {
    std::vector<Step> steps;
    // Index of the first step not yet used. If it is short of steps.size() after the call, an
    // expected dialog did not appear.
    size_t next = 0;
    std::vector<std::string> texts;   // the boxes' messages
    std::vector<std::string> names;   // the choosers' starting names
    std::vector<std::string> folders; // and folders
    bool wrong_kind = false;
};

// Answers the dialog that is up with the next step and notes its contents first. Returns 0 when no
// dialog is up, without using a step.
int answerSteps(HWND, int, void *data)
{
    Answers *run = static_cast<Answers *>(data);
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog)) return 0;
    // A dialog beyond the script is still closed, so that the modal call can return; the flag then
    // fails the test in runDialog.
    if (run->next >= run->steps.size()) {
        run->wrong_kind = true;
        return dialog.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX ? nativeTestAnswerMessageBox(IDOK)
                                                             : nativeTestCancelDialog();
    }
    const Step &step = run->steps[run->next++];
    // A mismatch is only noted. The dialog is answered by its real kind below, so the run goes on
    // to its end.
    if (step.kind != dialog.kind) run->wrong_kind = true;
    if (dialog.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX) {
        run->texts.push_back(dialog.text);
        return nativeTestAnswerMessageBox(step.id);
    }
    run->names.push_back(dialog.initial_name);
    // The folder may be null, and a std::string must not be built from a null pointer.
    run->folders.push_back(dialog.initial_folder ? dialog.initial_folder : "");
    return step.path.empty() ? nativeTestCancelDialog() : nativeTestAnswerFile(step.path.c_str(), step.id);
}

class FileDialogTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ax-filedlg-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        // Kept small on purpose, so that a test can overrun it with a file name of ordinary
        // length.
        buffer.assign(64, '\0');
        ofn = OPENFILENAMEA{};
        ofn.lStructSize = sizeof ofn;
        // The record borrows the vector's storage. Resizing buffer after this would leave
        // lpstrFile dangling.
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = DWORD(buffer.size());
    }
    void TearDown() override
    {
        nativeTestSetResponder(nullptr, nullptr);
        EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
        HeadlessTest::TearDown();
    }
    // Runs one Open or Save call against a script and checks that exactly those dialogs came up.
    // The record and buffer carry over between calls, so an earlier answer is the next call's
    // starting name.
    BOOL runDialog(bool save, std::vector<Step> steps)
    {
        // Starting afresh means that texts, names and folders describe the latest call only.
        run = Answers{};
        run.steps = std::move(steps);
        nativeTestSetResponder(answerSteps, &run);
        BOOL result = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
        nativeTestSetResponder(nullptr, nullptr);
        EXPECT_FALSE(run.wrong_kind);
        EXPECT_EQ(run.next, run.steps.size());
        return result;
    }
    // Creates an empty file, or empties an existing one. The ASSERT leaves only this helper on
    // failure, not the calling test.
    void touch(const std::string &path)
    {
        FILE *file = fopen(path.c_str(), "w");
        ASSERT_TRUE(file);
        fclose(file);
    }
    std::string folder;
    std::vector<char> buffer;
    OPENFILENAMEA ofn;
    Answers run;
};

const int kOpen = NATIVE_TEST_DIALOG_OPEN_FILE, kSave = NATIVE_TEST_DIALOG_SAVE_FILE,
          kBox = NATIVE_TEST_DIALOG_MESSAGE_BOX;

TEST_F(FileDialogTest, ANameTooLongForTheBufferIsRefusedNeverCutNorCancelled)
{
    // The name alone is 80 + 4 = 84 characters, past the 64 bytes of the buffer, while the short
    // path fits.
    std::string long_name = folder + "/" + std::string(80, 'x') + ".wav";
    std::string short_name = folder + "/a.wav";
    touch(long_name);
    touch(short_name);
    // The refusal must not end the call: the box is acknowledged, the chooser returns, and only
    // the second name is taken.
    EXPECT_TRUE(runDialog(false, {{kOpen, long_name, -1}, {kBox, "", IDOK}, {kOpen, short_name, -1}}));
    EXPECT_EQ(std::string(buffer.data()), short_name);
    ASSERT_EQ(run.texts.size(), 1u);
    EXPECT_NE(run.texts[0].find("too long"), std::string::npos);
    // The refused name comes back in the dialog, whole.
    ASSERT_EQ(run.names.size(), 2u);
    EXPECT_EQ(run.names[1], std::string(80, 'x') + ".wav");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, TheAnswerComesBackWithItsOffsetsTitleAndFilter)
{
    // The name has characters of several bytes, a space and a mixed-case suffix. Sizes and offsets
    // below count bytes.
    std::string chosen = folder + "/テイク one.Wav";
    touch(chosen);
    std::vector<char> title(32, '\0');
    ofn.lpstrFileTitle = title.data();
    ofn.nMaxFileTitle = DWORD(title.size());
    // Pairs of label and patterns, each ended by a NUL. The literal's own terminator adds the
    // second NUL that ends the list.
    ofn.lpstrFilter = "Waves\0*.wav;*.aif\0All\0*.*\0";
    // Starts on the second filter so that the change shows: the step's id 0 counts from zero, the
    // record's index from one, giving 1.
    ofn.nFilterIndex = 2;
    strcpy(buffer.data(), "/start/folder/first.wav");
    EXPECT_TRUE(runDialog(false, {{kOpen, chosen, 0}}));
    EXPECT_EQ(std::string(buffer.data()), chosen);
    EXPECT_EQ(std::string(title.data()), "テイク one.Wav");
    // The slash sits at index folder.size(), so the name begins one past it.
    EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
    EXPECT_EQ(std::string(buffer.data() + ofn.nFileExtension), "Wav");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(run.names[0], "first.wav");
}

// A chooser asked for no folder opens in the current one (never on a list
// of recent files), and a relative folder is taken from the current one.
TEST_F(FileDialogTest, TheChooserStartsInTheFolderGivenElseInTheCurrentOne)
{
    // With a null buffer getcwd allocates the result itself, hence the free below.
    char *here = getcwd(nullptr, 0);
    ASSERT_TRUE(here);
    const std::string cwd = here;
    free(here);
    struct Case {
        const char *initial_dir; // nullptr: none
        std::string file;        // the starting name
        std::string folder;      // where the chooser opens
    };
    // An empty folder string counts as none. With none given, a full path in the starting name
    // supplies the folder, as in the last case.
    const Case cases[] = {
        {nullptr, "", cwd},
        {"", "take.wav", cwd},
        {folder.c_str(), "", folder},
        {"sub", "", cwd + "/sub"},
        {nullptr, folder + "/a.wav", folder},
    };
    for (const Case &c : cases) {
        ofn.lpstrInitialDir = c.initial_dir;
        strcpy(buffer.data(), c.file.c_str());
        // Cancelling is enough, since the responder records the starting folder before it answers.
        EXPECT_FALSE(runDialog(false, {{kOpen, "", -1}}));
        ASSERT_EQ(run.folders.size(), 1u);
        EXPECT_EQ(run.folders[0], c.folder) << (c.initial_dir ? c.initial_dir : "(none)") << " " << c.file;
    }
}

TEST_F(FileDialogTest, ExistenceChecksAndTheOverwriteQuestionKeepTheDialogUp)
{
    std::string missing = folder + "/missing.wav", present = folder + "/present.wav";
    touch(present);
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    EXPECT_TRUE(runDialog(false, {{kOpen, missing, -1}, {kBox, "", IDOK}, {kOpen, present, -1}}));
    EXPECT_EQ(std::string(buffer.data()), present);
    // The folder itself is missing here. The box leads back to the chooser, and it is the cancel
    // in the third step that gives FALSE.
    EXPECT_FALSE(
        runDialog(false, {{kOpen, folder + "/no/such/x.wav", -1}, {kBox, "", IDOK}, {kOpen, "", 0}}));
    // Saving over a file asks; No shows the dialog again, Yes takes it.
    ofn.Flags = OFN_OVERWRITEPROMPT;
    EXPECT_TRUE(
        runDialog(true, {{kSave, present, -1}, {kBox, "", IDNO}, {kSave, present, -1}, {kBox, "", IDYES}}));
    EXPECT_EQ(std::string(buffer.data()), present);
    // The first of the two overwrite questions in the run just made.
    EXPECT_NE(run.texts[0].find("present.wav"), std::string::npos);
}

TEST_F(FileDialogTest, TheDefaultSuffixIsAddedToANameWithoutOne)
{
    // Given without its dot; the dialog puts the dot in.
    ofn.lpstrDefExt = "wav";
    EXPECT_TRUE(runDialog(true, {{kSave, folder + "/take", -1}}));
    EXPECT_EQ(std::string(buffer.data()), folder + "/take.wav");
    // A name that already has a suffix keeps it and does not become take.aif.wav.
    EXPECT_TRUE(runDialog(true, {{kSave, folder + "/take.aif", -1}}));
    EXPECT_EQ(std::string(buffer.data()), folder + "/take.aif");
}

TEST_F(FileDialogTest, BadRecordsAreRefusedWithAnError)
{
    // Each copy spoils one field and still shares the fixture's buffer. No script is installed, as
    // neither call should reach a dialog.
    OPENFILENAMEA bad = ofn;
    bad.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
    bad = ofn;
    bad.nMaxFile = 0;
    EXPECT_FALSE(GetSaveFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));
    // Cancelled: no error.
    EXPECT_FALSE(runDialog(false, {{kOpen, "", 0}}));
    // The cancelled call must also clear the error left by the refused one before it.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, FolderChooserTakesItsStartFromTheCallbackAndSizesThePath)
{
    struct Start {
        static int callback(HWND hwnd, UINT message, LPARAM, LPARAM data)
        {
            // TRUE in wParam says that the last argument is a path string and not an item list.
            if (message == BFFM_INITIALIZED) SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, data);
            return 0;
        }
    };
    // This folder is not created. Its last part, 300 characters, is longer than MAX_PATH, which
    // the size checks below rely on.
    std::string chosen = folder + "/" + std::string(300, 'f');
    std::string seen_start;
    struct Answer {
        std::string chosen, *seen_start;
        static int respond(HWND, int, void *data)
        {
            Answer *a = static_cast<Answer *>(data);
            NativeTestDialog d;
            if (!nativeTestGetDialog(&d) || d.kind != NATIVE_TEST_DIALOG_FOLDER) return 0;
            *a->seen_start = d.initial_folder;
            return nativeTestAnswerFile(a->chosen.c_str(), -1);
        }
    } answer{chosen, &seen_start};
    char display[MAX_PATH] = "";
    BROWSEINFOA info = {};
    info.pszDisplayName = display;
    info.lpfn = Start::callback;
    info.lParam = reinterpret_cast<LPARAM>(folder.c_str());
    nativeTestSetResponder(Answer::respond, &answer);
    LPITEMIDLIST list = SHBrowseForFolderA(&info);
    nativeTestSetResponder(nullptr, nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(seen_start, folder);
    // The length leaves out the terminator, so a buffer for the path needs one byte more, as whole
    // has.
    EXPECT_EQ(nativeGetIDListPathLength(list), chosen.size());
    std::vector<char> small(256), whole(chosen.size() + 1);
    // A path that does not fit makes the call fail; it is not cut to 256 bytes.
    EXPECT_FALSE(SHGetPathFromIDListEx(list, small.data(), DWORD(small.size()), GPFIDL_DEFAULT));
    EXPECT_TRUE(SHGetPathFromIDListEx(list, whole.data(), DWORD(whole.size()), GPFIDL_DEFAULT));
    EXPECT_EQ(std::string(whole.data()), chosen);
    // The 300-character name is cut to 259 characters and a terminator, the full size of display.
    EXPECT_EQ(strlen(display), size_t(MAX_PATH - 1)); // a display name only
    // The list belongs to the caller, who frees it with the COM allocator.
    CoTaskMemFree(list);
}

} // namespace
