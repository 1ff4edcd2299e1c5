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
#include "app/window/components.h"
#include "app/window/edit_commands.h"
#include "app/window/play_commands.h"
#include "app/window/selection.h"
#include "app/window/top_level.h"
#include "app/window/window_rec.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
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

    OvWindowRec *start(const std::string &path)
    {
        axClearVirtualPcm();
        if (!startEditor({path})) return nullptr;
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        if (open.size() != 1u) return nullptr;
        OvWindowRec *window = open[0];
        strcpy(window->config->wave_state->audio_driver, "wave/virtual");
        if (!edit_test::waitIdle(window)) return nullptr;
        responder().boxes.clear();
        return window;
    }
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

} // namespace
