// A document whose file was replaced on disk by another of the same or a
// greater length, or rewritten in place, after it was opened: a read of the
// file tells the user once, naming the file. The editor's own saves replace
// the file too, and are never taken for such a change.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/wave_access.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/play_commands.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "app/window/view/zoom.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "changed_file_support.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"
#include "native/testing.h"

namespace {

using namespace editor_harness;

// Long enough that a zoomed view reads the file, not the peak data.
constexpr int kPoints = 200000;

using changed_file::Change;

// Changes the document's file at path as another program would.
bool change(Change how, const std::string &path) { return changed_file::change(how, path, 1, kPoints); }

std::string replacedText(const std::string &path)
{
    return "Error: The file " + path +
           " changed on disk: it was replaced or rewritten since this document read it.";
}

int countChangeBoxes()
{
    int count = 0;
    for (const std::string &box : responder().boxes)
        if (box.find("changed on disk") != std::string::npos) count++;
    return count;
}

// Zooms into a few views of the document, each read from its file, and
// lets a notice of the reads come up.
void readViews(OvWindowRec *window)
{
    for (int64_t offset : {int64_t{kPoints / 4}, int64_t{kPoints / 2}, int64_t{100}}) {
        ovZoomRegion(window, offset, 1000);
        nativeTestAdvanceClock(20);
        pump();
    }
    ovZoomRegion(window, 0, kPoints);
    nativeTestAdvanceClock(20);
    pump();
}

ino_t inodeOf(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class ReplacedFileTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    OvWindowRec *start(const std::string &path) { return edit_test::startOnVirtualDevice(path); }

    // Inverts the whole document: a new version, modified.
    static bool invert(OvWindowRec *window)
    {
        OvWaveRec *before = window->wave;
        ovSelectRegion(window, -1, 0, kPoints - 1);
        ovInvertWaveCB(nullptr, window);
        return edit_test::waitNewVersion(window, before) && edit_test::waitIdle(window);
    }
};

// A view's read or a play of the changed file tells it; a later read after
// another operation (an edit, and an undo back to the file) does not tell
// the same change again.
TEST_F(ReplacedFileTest, AReadOfAReplacedOrRewrittenFileTellsItOnceWithThePath)
{
    const struct {
        const char *name;
        Change how;
        bool play;
    } cases[] = {{"replaced by a file of the same length, view", Change::SameLengthFile, false},
                 {"replaced by a longer file, view", Change::LongerFile, false},
                 {"rewritten in place, view", Change::RewrittenInPlace, false},
                 {"replaced by a file of the same length, play", Change::SameLengthFile, true},
                 {"rewritten in place, play", Change::RewrittenInPlace, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeWav16("doc.wav", 8000, 1, edit_test::ramp(kPoints));
        OvWindowRec *window = start(path);
        ASSERT_NE(window, nullptr);
        // Unchanged, the file's reads tell nothing.
        readViews(window);
        EXPECT_TRUE(responder().boxes.empty());

        ASSERT_TRUE(change(c.how, path));
        if (c.play) {
            ovSelectRegion(window, -1, 0, 999);
            ovPlayFileCB(nullptr, window);
            ASSERT_TRUE(waitPlayThreadDone(window->wave, 512));
            ASSERT_TRUE(edit_test::waitIdle(window));
        }
        ovZoomRegion(window, kPoints / 2, 1000);
        ASSERT_TRUE(pumpUntil([&] {
            nativeTestAdvanceClock(20);
            return !responder().boxes.empty();
        }));
        pump();
        ASSERT_EQ(responder().boxes.size(), 1u);
        EXPECT_EQ(responder().boxes[0], replacedText(path));

        // Told once: later reads of the same file say nothing more. An edit
        // of it is refused with the same cause, and the reads after that
        // tell nothing either.
        readViews(window);
        ovSelectRegion(window, -1, 0, kPoints - 1);
        ovInvertWaveCB(nullptr, window);
        ASSERT_TRUE(pumpUntil([&] { return isIdle(window) && responder().boxes.size() > 1; }));
        readViews(window);
        ASSERT_EQ(responder().boxes.size(), 2u);
        EXPECT_EQ(responder().boxes[1], "Error: Can't edit this file.\n" + replacedText(path).substr(7));
        EXPECT_EQ(ovIsWindowProcessing(window), 0);
        stopEditor();
    }
}

TEST_F(ReplacedFileTest, TheEditorsOwnSavesAreNotTakenForAChange)
{
    const struct {
        const char *name;
        const char *item;
    } saves[] = {{"save", "save"}, {"save as over itself", "saveAs"}};
    for (const auto &s : saves) {
        SCOPED_TRACE(s.name);
        const std::string path = writeWav16("doc.wav", 8000, 1, edit_test::ramp(kPoints));
        OvWindowRec *window = start(path);
        ASSERT_NE(window, nullptr);
        const ino_t opened = inodeOf(path);
        ASSERT_TRUE(invert(window));

        responder().file_answers = {{path, -1}};
        responder().next_file = 0;
        responder().box_answers = {IDYES};
        responder().next_answer = 0;
        file_test::choose(window, s.item);
        ASSERT_TRUE(pumpUntil([&] { return isIdle(window) && window->wave->modified == 0; }));
        // The save put a new file in the old one's place.
        ASSERT_NE(inodeOf(path), opened);
        readViews(window);

        // Back to the version before the save, which reads the old
        // samples, and forward to the saved one again.
        ovUndoWaveCB(nullptr, window);
        ASSERT_TRUE(edit_test::waitIdle(window));
        readViews(window);
        ovRedoWaveCB(nullptr, window);
        ASSERT_TRUE(edit_test::waitIdle(window));
        readViews(window);
        ovUndoWaveCB(nullptr, window);
        ASSERT_TRUE(edit_test::waitIdle(window));
        readViews(window);
        ovRedoWaveCB(nullptr, window);
        ASSERT_TRUE(edit_test::waitIdle(window));
        readViews(window);
        EXPECT_EQ(countChangeBoxes(), 0);

        // The saved file is the one kept: its own replacement is told.
        ASSERT_TRUE(change(Change::SameLengthFile, path));
        ovZoomRegion(window, kPoints / 3, 1000);
        ASSERT_TRUE(pumpUntil([&] {
            nativeTestAdvanceClock(20);
            return countChangeBoxes() > 0;
        }));
        pump();
        EXPECT_EQ(countChangeBoxes(), 1);
        EXPECT_EQ(responder().boxes.back(), replacedText(path));
        stopEditor();
    }
}

TEST(ReplacedFileText, TheNoticeHasItsTextInEveryLanguage)
{
    for (const AxStringTableEntry *table : {ovEnglishStringTable, ovJapaneseStringTable}) {
        const char *text = nullptr;
        for (const AxStringTableEntry *e = table; e->key; e++)
            if (strcmp(e->key, "OV_FILE_REPLACED_MESSAGE") == 0) text = e->text;
        ASSERT_NE(text, nullptr);
        // The path goes where the text says.
        EXPECT_NE(strstr(text, "%s"), nullptr) << text;
    }
}

} // namespace
