// The clipboard window (made hidden at start-up, counted only while shown)
// and the predicates on windows that menus and commands ask.

#include <gtest/gtest.h>

#include <vector>

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window_close.h"
#include "app/window/view/clipboard_window.h"
#include "editor_harness.h"
#include "toolkit/core/component.h"

namespace {

// Checks the clipboard window's life from start-up through showing and closing, and the answers
// that the window predicates give. The fixture starts the editor on one short file before each
// test and keeps two records: the clipboard, taken from the top-level record, and the file's
// window. Tests then either drive the editor through its own calls or set flags in the shared
// records by hand, and read the predicates after each step. Flags set by hand are put back before
// a test ends, because the editor is stopped only afterwards.
class ClipboardWindowTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    OvWindowRec *clipboard = nullptr;

    void SetUp() override
    {
        const std::string path = editor_harness::writeWav("clip.wav", 8000, 800);
        // A fatal failure in SetUp skips the test body, so the tests can use both records without
        // checking them for null.
        ASSERT_TRUE(editor_harness::startEditor({path}));
        OvTopLevelRec *top = ovGetTopLevelRec();
        ASSERT_NE(top, nullptr);
        clipboard = top->clipboard_window;
        ASSERT_NE(clipboard, nullptr);
        // The hidden clipboard may be in this list too, so it is passed over; with one file
        // opened, the window left is that file's.
        for (OvWindowRec *w : editor_harness::windows())
            if (w != clipboard) window = w;
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { editor_harness::stopEditor(); }

    void showClipboard() { ovPopupClipboardWindowCB(nullptr, window->config); }
};

TEST_F(ClipboardWindowTest, StartsHiddenEmptyAndUncounted)
{
    // The clipboard already has a record and a frame here, yet the count is 1: it follows the
    // windows shown, not the records made.
    EXPECT_EQ(ovGetNumWindow(), 1);
    EXPECT_EQ(clipboard->visible_flag, 0);
    EXPECT_EQ(ovIsVisible(clipboard), 0);
    EXPECT_EQ(ovIsClipboardWindowVisible(window), 0);
    EXPECT_STREQ(clipboard->name, "Clipboard");
    EXPECT_STREQ(axGetTitle(clipboard->frame), "Clipboard");
    EXPECT_EQ(clipboard->data_type, OV_WINDOW_TIME_DATA);
    EXPECT_EQ(ovIsClipboardWindow(clipboard), 1);
    EXPECT_EQ(ovIsClipboardWindow(window), 0);
    EXPECT_EQ(ovIsClipboardEmpty(window), 1);
    EXPECT_EQ(ovIsWindowWaveNone(clipboard), 1);
    // It is not the empty window that an open would fill.
    EXPECT_NE(ovGetTopLevelRec()->empty_window, clipboard);
}

TEST_F(ClipboardWindowTest, ShowingItTwiceCountsItOnceAndPutsItInTheRing)
{
    // A lone window has no next one: the answer is null, not the window itself.
    EXPECT_EQ(ovGetNextWindow(window), nullptr);
    showClipboard();
    EXPECT_EQ(ovGetNumWindow(), 2);
    EXPECT_EQ(clipboard->visible_flag, 1);
    EXPECT_EQ(ovIsClipboardWindowVisible(window), 1);
    showClipboard();
    EXPECT_EQ(ovGetNumWindow(), 2);
    EXPECT_EQ(ovGetNextWindow(window), clipboard);
    EXPECT_EQ(ovGetNextWindow(clipboard), window);

    // Closing hides it and counts it out; the record stays for the next copy.
    EXPECT_EQ(ovCloseWindowAlways(clipboard, 0), 1);
    // Lets pending messages run before the count, the flag and the ring are read again.
    editor_harness::pump();
    EXPECT_EQ(ovGetNumWindow(), 1);
    EXPECT_EQ(ovGetTopLevelRec()->clipboard_window, clipboard);
    EXPECT_EQ(clipboard->visible_flag, 0);
    EXPECT_EQ(ovIsClipboardWindowVisible(window), 0);
    EXPECT_EQ(ovGetNextWindow(window), nullptr);
}

TEST_F(ClipboardWindowTest, AnEditThatReadsTheClipboardBlocksItsWindow)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    EXPECT_EQ(ovNeedWindowProcessBlock(window, clipboard), 0);
    // Set by hand in place of a running edit. The order of the arguments matters: the clipboard is
    // blocked as the second window, while the swapped pair and a null on either side give 0.
    top->block_flag = 1;
    EXPECT_EQ(ovNeedWindowProcessBlock(window, clipboard), 1);
    EXPECT_EQ(ovNeedWindowProcessBlock(clipboard, window), 0);
    EXPECT_EQ(ovNeedWindowProcessBlock(nullptr, clipboard), 0);
    EXPECT_EQ(ovNeedWindowProcessBlock(window, nullptr), 0);
    top->block_flag = 0;
    // Two windows of one file read by a thread-safe plug-in do not block
    // each other.
    EXPECT_EQ(ovNeedWindowProcessBlock(window, window), 0);
}

TEST_F(ClipboardWindowTest, PredicatesFollowTheWindowsState)
{
    // The calls run while the table is being filled, so the loop only compares stored results.
    // With no window the two "none" predicates answer 1 and the rest 0. That includes "clipboard
    // empty", so a 0 from it does not prove that the clipboard holds something.
    struct Case {
        const char *name;
        int value;
        int expected;
    } without_window[] = {
        {"wave none", ovIsWindowWaveNone(nullptr), 1},
        {"label none", ovIsWindowLabelNone(nullptr), 1},
        {"processing", ovIsWindowProcessing(nullptr), 0},
        {"visible", ovIsVisible(nullptr), 0},
        {"playable", ovIsWindowPlayable(nullptr), 0},
        {"clipboard", ovIsClipboardWindow(nullptr), 0},
        {"clipboard empty", ovIsClipboardEmpty(nullptr), 0},
        {"clipboard visible", ovIsClipboardWindowVisible(nullptr), 0},
        {"popup", ovPopupWindow(nullptr, 0, 0), 0},
        {"spectrogram shown", ovIsSpectrogramShown(nullptr), 0},
        {"always false", ovAlwaysFalse(), 0},
    };
    for (const Case &c : without_window) EXPECT_EQ(c.value, c.expected) << c.name;

    EXPECT_EQ(ovIsWindowWaveNone(window), 0);
    EXPECT_EQ(ovIsVisible(window), 1);
    EXPECT_EQ(ovIsWindowProcessing(window), 0);
    EXPECT_EQ(ovIsWindowLabelNone(window), 1);
    ASSERT_GE(ovAddLabel(window->wave, "onset", 0.01, -1.0), 0);
    EXPECT_EQ(ovIsWindowLabelNone(window), 0);

    // The flag sits in the wave's core, not in the window, and it makes the window unplayable as
    // well as processing.
    window->wave->core->process_flag = 1;
    EXPECT_EQ(ovIsWindowProcessing(window), 1);
    EXPECT_EQ(ovIsWindowPlayable(window), 0);
    window->wave->core->process_flag = 0;
    // With processing cleared, the top-level flag alone is enough to make the window unplayable.
    ovGetTopLevelRec()->playable = 0;
    EXPECT_EQ(ovIsWindowPlayable(window), 0);
    ovGetTopLevelRec()->playable = 1;

    // A spectrogram counts as shown only while it is switched on.
    OvWaveRec stand_in{};
    window->specgram = &stand_in;
    EXPECT_EQ(ovIsSpectrogramShown(window), 0);
    window->specgram_flag = 1;
    EXPECT_EQ(ovIsSpectrogramShown(window), 1);
    window->specgram_flag = 0;
    window->specgram = nullptr;
}

} // namespace
