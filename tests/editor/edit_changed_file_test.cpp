// A document whose file changed on disk after it was opened (cut short, or
// gone): an edit or a play of it fails with a message that names the file
// and what changed, and the window is as usable afterwards as after any
// edit: nothing greyed, closable, taking files handed over, and the next
// edit runs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/play_commands.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/components.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"
#include "app/window/view/zoom.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/testing.h"
#include "toolkit/core/component.h"

namespace {

using namespace editor_harness;

constexpr int kPoints = 4000;
// The canonical header of the harness's WAV files.
constexpr int kHeaderBytes = 44;

enum class Change { CutShort, Gone };
enum class Command { Invert, Play };

struct Case {
    const char *name;
    Change change;
    Command command;
    const char *message; // the box, before the lines of the cause
};

const Case kCases[] = {
    {"invert, cut short", Change::CutShort, Command::Invert, "Error: Can't edit this file."},
    {"invert, gone", Change::Gone, Command::Invert, "Error: Can't edit this file."},
    {"play, cut short", Change::CutShort, Command::Play, "Error: Can't play this file."},
    {"play, gone", Change::Gone, Command::Play, "Error: Can't play this file."},
};

std::string causeOf(Change change, const std::string &path)
{
    if (change == Change::Gone) return "\nCan't open file: " + path + "\nNo such file or directory";
    return "\nThe file " + path + " changed on disk: it is now shorter than this document.";
}

int closeStyle(OvWindowRec *window)
{
    int style = -1;
    axGetParams(window->frame, "eCloseStyle", &style, nullptr);
    return style;
}

class EditChangedFileTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    OvWindowRec *start(const std::string &path) { return edit_test::startOnVirtualDevice(path); }
};

TEST_F(EditChangedFileTest, AnEditOrPlayOfAChangedFileSaysWhatChangedAndTheWindowStaysUsable)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeWav16("changed.wav", 8000, 1, edit_test::ramp(kPoints));
        OvWindowRec *window = start(path);
        ASSERT_NE(window, nullptr);
        OvWaveRec *before = window->wave;
        if (c.change == Change::CutShort)
            ASSERT_EQ(truncate(path.c_str(), kHeaderBytes + kPoints), 0);
        else
            ASSERT_EQ(unlink(path.c_str()), 0);

        if (c.command == Command::Invert) {
            ovSelectRegion(window, -1, 0, kPoints - 1);
            ovInvertWaveCB(nullptr, window);
        } else {
            ovPlayFileCB(nullptr, window);
            ASSERT_TRUE(waitPlayThreadDone(window->wave, 512));
        }
        ASSERT_TRUE(pumpUntil([&] { return isIdle(window) && !responder().boxes.empty(); }));
        pump();

        ASSERT_EQ(responder().boxes.size(), 1u);
        EXPECT_EQ(responder().boxes[0], c.message + causeOf(c.change, path));
        // The window is as after any edit: its document unchanged, nothing
        // counted as running, its commands and its close back.
        EXPECT_EQ(window->wave, before);
        EXPECT_EQ(ovIsWindowProcessing(window), 0);
        EXPECT_EQ(ovGetNumProcess(), 0);
        EXPECT_EQ(closeStyle(window), 3);
        // A file handed over by a second start opens again.
        EXPECT_EQ(ovHandOffReadyCB(window->frame, window), 1);
        for (const char *item : {"open", "saveAs", "playFile"}) {
            AxComponent *entry = menu_test::find(window->frame, item);
            ASSERT_NE(entry, nullptr) << item;
            EXPECT_TRUE(axIsSensitive(entry)) << item << " stayed greyed";
        }
        // The file is whole again: the next edit runs.
        writeWav16("changed.wav", 8000, 1, edit_test::ramp(kPoints));
        responder().boxes.clear();
        ovSelectRegion(window, -1, 0, kPoints - 1);
        ovInvertWaveCB(nullptr, window);
        ASSERT_TRUE(edit_test::waitNewVersion(window, before));
        EXPECT_TRUE(responder().boxes.empty());
        stopEditor();
    }
}

// A view read of a file changed on disk (a zoom reads the samples from the
// file) says what changed once, not at every scroll, and leaves the window
// usable.
TEST_F(EditChangedFileTest, AZoomIntoAChangedFileSaysWhatChangedOnce)
{
    // Long enough that a zoomed view reads the file, not the peak data.
    constexpr int kLong = 200000;
    // The file cut to half its points: a view wholly past its new end, and
    // one that runs over it.
    const struct {
        Change change;
        int64_t offset;
    } views[] = {
        {Change::CutShort, kLong * 3 / 4}, {Change::CutShort, kLong / 2 - 500}, {Change::Gone, kLong / 2}};
    for (const auto &[change, offset] : views) {
        SCOPED_TRACE(testing::Message()
                     << (change == Change::CutShort ? "cut short" : "gone") << " at " << offset);
        const std::string path = writeWav16("changed.wav", 8000, 1, edit_test::ramp(kLong));
        OvWindowRec *window = start(path);
        ASSERT_NE(window, nullptr);
        if (change == Change::CutShort)
            ASSERT_EQ(truncate(path.c_str(), kHeaderBytes + kLong), 0);
        else
            ASSERT_EQ(unlink(path.c_str()), 0);

        ovZoomRegion(window, offset, 1000);
        ASSERT_TRUE(pumpUntil([&] {
            nativeTestAdvanceClock(20);
            return !responder().boxes.empty();
        }));
        pump();
        ASSERT_EQ(responder().boxes.size(), 1u);
        EXPECT_EQ(responder().boxes[0], "Error: " + causeOf(change, path).substr(1));

        ovZoomRegion(window, offset + 500, 1000);
        ovZoomRegion(window, 0, kLong);
        nativeTestAdvanceClock(20);
        pump();
        EXPECT_EQ(responder().boxes.size(), 1u);
        EXPECT_EQ(ovIsWindowProcessing(window), 0);
        EXPECT_EQ(closeStyle(window), 3);
        stopEditor();
    }
}

} // namespace
