// A document whose file another program replaced or rewrote on disk shows
// the samples it read, so no command may make a new version or a file out
// of the samples now in that file: edits, saves, extracts, copies and saves
// by label are refused with the cause and the path, from whatever state the
// user left the window in, until the file is opened again. Versions that
// the editor wrote itself, and the files of its own saves, stay usable.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/window/commands/edit_commands.h"
#include "app/window/commands/extraction.h"
#include "app/window/commands/save_by_label.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "app/window/view/zoom.h"
#include "base/memory.h"
#include "changed_file_support.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"
#include "native/testing.h"

namespace {

using namespace editor_harness;
using changed_file::Change;

// Long enough that a zoomed view reads the file, not the peak data.
constexpr int kPoints = 200000;
constexpr int kChannels = 2;
constexpr size_t kValues = static_cast<size_t>(kPoints) * kChannels;

std::string replacedCause(const std::string &path)
{
    return "The file " + path + " changed on disk: it was replaced or rewritten since this document read it.";
}

std::string editRefusal(const std::string &path)
{
    return "Error: Can't edit this file.\n" + replacedCause(path);
}
// A refused save names the file it was to write, then why.
std::string saveRefusal(const std::string &path, const std::string &target)
{
    return "Error: Can't save file.\n" + target + "\n" + replacedCause(path);
}

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::vector<int16_t> negated(const std::vector<int16_t> &samples)
{
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); i++) out[i] = static_cast<int16_t>(-samples[i]);
    return out;
}

// A read of the shown view after the change: the notice comes up once.
void zoomUntilTold(OvWindowRec *window)
{
    ovZoomRegion(window, kPoints / 2, 1000);
    pumpUntil([&] {
        nativeTestAdvanceClock(20);
        return !responder().boxes.empty();
    });
    pump();
}

class ReplacedFileEditTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    std::string path;
    OvWindowRec *window = nullptr;

    bool open()
    {
        path = writeWav16("doc.wav", 8000, kChannels, edit_test::ramp(kValues));
        window = edit_test::startOnVirtualDevice(path);
        return window != nullptr;
    }

    static bool invert(OvWindowRec *window)
    {
        OvWaveRec *before = window->wave;
        ovSelectRegion(window, -1, 0, kPoints - 1);
        ovInvertWaveCB(nullptr, window);
        return edit_test::waitNewVersion(window, before) && edit_test::waitIdle(window);
    }

    // Runs a command that should be refused; the boxes it showed.
    std::vector<std::string> refused(const std::function<void()> &command)
    {
        responder().boxes.clear();
        OvWaveRec *shown = window->wave;
        command();
        pumpUntil([&] { return isIdle(window) && (!responder().boxes.empty() || window->wave != shown); });
        edit_test::waitIdle(window);
        pump();
        return responder().boxes;
    }
};

// Where the user left the window when the file changed.
enum class State { ChannelSelection, WholeSelection, CursorOnly, NothingSelected, AfterUndo };

struct Case {
    const char *name;
    Change change;
    State state;
    const char *command;
};

const Case kCases[] = {
    {"invert of one channel", Change::SameLengthFile, State::ChannelSelection, "invert"},
    {"invert of one channel", Change::LongerFile, State::ChannelSelection, "invert"},
    {"invert of one channel", Change::RewrittenInPlace, State::ChannelSelection, "invert"},
    {"invert after an undo back to the file", Change::SameLengthFile, State::AfterUndo, "invert"},
    {"invert after an undo back to the file", Change::RewrittenInPlace, State::AfterUndo, "invert"},
    {"paste at the cursor", Change::SameLengthFile, State::CursorOnly, "paste"},
    {"monauralize with nothing selected", Change::LongerFile, State::NothingSelected, "monauralize"},
    {"save with nothing selected", Change::SameLengthFile, State::NothingSelected, "save"},
    {"save after an undo back to the file", Change::RewrittenInPlace, State::AfterUndo, "save"},
    {"save as with nothing selected", Change::RewrittenInPlace, State::NothingSelected, "saveAs"},
    {"extract of the selection", Change::SameLengthFile, State::WholeSelection, "extract"},
    {"copy of one channel", Change::LongerFile, State::ChannelSelection, "copy"},
    {"save by label", Change::RewrittenInPlace, State::WholeSelection, "saveByLabel"},
};

TEST_F(ReplacedFileEditTest, EveryCommandThatReadsTheReplacedFileIsRefusedWithTheCauseAndThePath)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.name) + ", " + changed_file::nameOf(c.change));
        ASSERT_TRUE(open());
        if (c.state == State::CursorOnly) {
            // Something to paste, taken before the change.
            ovSelectRegion(window, -1, 0, 999);
            ovCopyWaveCB(nullptr, window);
            ASSERT_TRUE(edit_test::waitIdle(window));
        }
        if (c.state == State::AfterUndo) {
            ASSERT_TRUE(invert(window));
            ovUndoWaveCB(nullptr, window);
            ASSERT_TRUE(edit_test::waitIdle(window));
        }
        switch (c.state) {
        case State::ChannelSelection: ovSelectRegion(window, 1, 100, kPoints - 100); break;
        case State::WholeSelection:
        case State::AfterUndo: ovSelectRegion(window, -1, 0, kPoints - 1); break;
        case State::CursorOnly:
            ovSelectRegion(window, -1, -1, -1);
            window->point = 500;
            break;
        case State::NothingSelected: ovSelectRegion(window, -1, -1, -1); break;
        }
        responder().boxes.clear();
        ASSERT_TRUE(changed_file::change(c.change, path, kChannels, kValues));
        const std::string changed = file_test::readBytes(path);
        zoomUntilTold(window);
        ASSERT_EQ(responder().boxes, std::vector<std::string>{"Error: " + replacedCause(path)});

        OvWaveRec *shown = window->wave;
        const size_t windows = menu_test::openWindows().size();
        const std::string elsewhere = scratchFolder() + "/elsewhere.wav";
        std::string expected = editRefusal(path);
        std::vector<std::string> boxes;
        if (strcmp(c.command, "invert") == 0) {
            boxes = refused([&] { ovInvertWaveCB(nullptr, window); });
        } else if (strcmp(c.command, "paste") == 0) {
            boxes = refused([&] { ovPasteWaveCB(nullptr, window); });
        } else if (strcmp(c.command, "monauralize") == 0) {
            boxes = refused([&] { ovMonauralizeCB(nullptr, window); });
        } else if (strcmp(c.command, "save") == 0) {
            expected = saveRefusal(path, path);
            boxes = refused([&] { file_test::choose(window, "save"); });
        } else if (strcmp(c.command, "saveAs") == 0) {
            expected = saveRefusal(path, elsewhere);
            responder().file_answers = {{elsewhere, -1}};
            responder().next_file = 0;
            boxes = refused([&] { file_test::choose(window, "saveAs"); });
        } else if (strcmp(c.command, "extract") == 0) {
            boxes = refused([&] { ovExtractWaveCB(nullptr, window); });
        } else if (strcmp(c.command, "copy") == 0) {
            boxes = refused([&] { ovCopyWaveCB(nullptr, window); });
        } else {
            OvSaveByLabelFileInfo piece{};
            axStrCopy(piece.filename, OV_SBL_FILE_NAME_SIZE, elsewhere.c_str());
            piece.start = 0;
            piece.length = 1000;
            boxes = refused([&] { ovSaveByLabel(window, &piece, 1, 1, 0); });
        }
        EXPECT_EQ(boxes, std::vector<std::string>{expected});
        // Nothing was made of the other samples: no version, no window, no
        // file, and the user's file is as the other program left it.
        EXPECT_EQ(window->wave, shown);
        EXPECT_EQ(menu_test::openWindows().size(), windows);
        EXPECT_FALSE(exists(elsewhere));
        EXPECT_EQ(file_test::readBytes(path), changed);
        EXPECT_EQ(ovIsWindowProcessing(window), 0);

        if (c.state == State::AfterUndo) {
            // The version the editor wrote itself is not the user's file.
            ovRedoWaveCB(nullptr, window);
            ASSERT_TRUE(edit_test::waitIdle(window));
            responder().boxes.clear();
            ASSERT_TRUE(invert(window));
            EXPECT_TRUE(responder().boxes.empty());
        }
        stopEditor();
    }
}

// Opening the file again reads what is there now; the document then edits
// and saves as any other.
TEST_F(ReplacedFileEditTest, OpeningTheFileAgainMakesItEditableWithTheNewSamples)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(changed_file::change(Change::SameLengthFile, path, kChannels, kValues));
    zoomUntilTold(window);
    ovSelectRegion(window, -1, 0, kPoints - 1);
    EXPECT_EQ(refused([&] { ovInvertWaveCB(nullptr, window); }), std::vector<std::string>{editRefusal(path)});

    responder().boxes.clear();
    responder().file_answers = {{path, 0}};
    responder().next_file = 0;
    file_test::choose(window, "open");
    ASSERT_TRUE(edit_test::waitIdle(window));
    ASSERT_EQ(menu_test::openWindows().size(), 1u);
    ASSERT_TRUE(invert(window));
    const std::vector<int16_t> inverted =
        negated(changed_file::samplesAfter(Change::SameLengthFile, kValues));
    EXPECT_EQ(edit_test::samplesOf(window->wave), inverted);

    responder().box_answers = {IDYES};
    responder().next_answer = 0;
    file_test::choose(window, "save");
    ASSERT_TRUE(pumpUntil([&] { return isIdle(window) && window->wave->modified == 0; }));
    responder().boxes.clear();
    ovZoomRegion(window, kPoints / 3, 1000);
    nativeTestAdvanceClock(20);
    pump();
    EXPECT_TRUE(responder().boxes.empty());
    const std::string saved = file_test::readBytes(path);
    ASSERT_EQ(saved.size(), changed_file::kHeaderBytes + kValues * 2);
    EXPECT_EQ(file_test::decode16(saved.substr(changed_file::kHeaderBytes), false),
              std::vector<double>(inverted.begin(), inverted.end()));
}

// The editor's own saves are its own: the saved file edits on, and so do
// the versions the save kept aside. A version that reads the file it was
// opened from after a save as elsewhere still reads the user's file, and
// is refused once that file changes.
TEST_F(ReplacedFileEditTest, TheEditorsOwnSavesLeaveEditsWorkingAndEarlierFilesWatched)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(invert(window));
    const std::string other_name = scratchFolder() + "/saved-as.wav";
    responder().file_answers = {{other_name, -1}};
    responder().next_file = 0;
    file_test::choose(window, "saveAs");
    ASSERT_TRUE(pumpUntil([&] { return isIdle(window) && window->wave->modified == 0; }));
    // Edits of the saved file, a save over it, and edits again.
    ASSERT_TRUE(invert(window));
    responder().box_answers = {IDYES};
    responder().next_answer = 0;
    file_test::choose(window, "save");
    ASSERT_TRUE(pumpUntil([&] { return isIdle(window) && window->wave->modified == 0; }));
    responder().boxes.clear();
    ASSERT_TRUE(invert(window));
    // Back to the version that the save over the file kept aside.
    ovUndoWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitIdle(window));
    ovUndoWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitIdle(window));
    ASSERT_TRUE(invert(window));
    EXPECT_TRUE(responder().boxes.empty());

    // The first version still reads the file first opened.
    ovUndoWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitIdle(window));
    ovUndoWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitIdle(window));
    ASSERT_TRUE(edit_test::chainOf(window->wave).front() == window->wave);
    ASSERT_TRUE(changed_file::change(Change::SameLengthFile, path, kChannels, kValues));
    ovSelectRegion(window, -1, 0, kPoints - 1);
    std::vector<std::string> boxes = refused([&] { ovInvertWaveCB(nullptr, window); });
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), editRefusal(path));
}

// A save of an edited version over a file that another program replaced
// meanwhile writes what the window shows; the first version, whose samples
// went with the other program's change, is not kept aside with the other
// samples as its own, and stays refused.
TEST_F(ReplacedFileEditTest, ASaveOverAReplacedFileKeepsNoOtherSamplesForTheFirstVersion)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(invert(window));
    ASSERT_TRUE(changed_file::change(Change::SameLengthFile, path, kChannels, kValues));
    responder().box_answers = {IDYES};
    responder().next_answer = 0;
    file_test::choose(window, "save");
    ASSERT_TRUE(pumpUntil([&] { return isIdle(window) && window->wave->modified == 0; }));
    EXPECT_EQ(edit_test::samplesOf(window->wave), negated(edit_test::ramp(kValues)));

    ovUndoWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitIdle(window));
    ovSelectRegion(window, -1, 0, kPoints - 1);
    std::vector<std::string> boxes = refused([&] { ovInvertWaveCB(nullptr, window); });
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), editRefusal(path));
}

// A file whose stat changed while its samples did not (touched, or written
// again with what it held) is still the file the window shows: it edits on.
TEST_F(ReplacedFileEditTest, AFileWrittenAgainWithTheSameSamplesEditsOn)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(changed_file::moveMtimeOn(path));
    responder().boxes.clear();
    ASSERT_TRUE(invert(window));
    ovUndoWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitIdle(window));
    writeWav16("doc.wav", 8000, kChannels, edit_test::ramp(kValues));
    ASSERT_TRUE(changed_file::moveMtimeOn(path));
    ASSERT_TRUE(invert(window));
    EXPECT_EQ(edit_test::samplesOf(window->wave), negated(edit_test::ramp(kValues)));
    EXPECT_TRUE(responder().boxes.empty());
}

} // namespace
