// An edit's worker goes on while a menu or a message box is up: its
// reports, the last of which it waits for, are handled inside the menu's
// and the box's loops, so the edit finishes and the window shows the new
// version before the user closes the menu or answers the box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/win/window_proc.h"

namespace {

using namespace editor_harness;

// What the menu's or the box's loop saw while it was up.
struct Watch {
    OvWindowRec *window = nullptr;
    OvWaveRec *before = nullptr;
    int loops_seen = 0; // calls while the loop was up
    bool finished_while_up = false;
};
Watch g_watch;

bool editFinished(void) { return g_watch.window->wave != g_watch.before && isIdle(g_watch.window); }

// Waits inside the loop (returning 0 lets it block until the worker posts)
// until the edit has finished, then closes the menu or answers the box.
int waitForTheEdit(HWND, int depth, void *)
{
    if (depth == 0) return 0;
    g_watch.loops_seen++;
    if (!editFinished() && g_watch.loops_seen < 2000) return 0;
    g_watch.finished_while_up = editFinished();
    NativeTestDialog dialog;
    if (nativeTestGetDialog(&dialog) && dialog.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX)
        return nativeTestAnswerMessageBox(IDOK);
    nativeTestKeyPress(VK_ESCAPE, 0);
    return 1;
}

class ModalProgressTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        nativeTestSetResponder(nullptr, nullptr);
        stopEditor();
    }
};

TEST_F(ModalProgressTest, AnEditFinishesWhileAMenuOrAMessageBoxIsUp)
{
    const std::string file = writeWav("long.wav", 8000, 400000);
    startEditor({file});
    menu_test::enterMainLoop();
    std::vector<OvWindowRec *> open = menu_test::openWindows();
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open.front();
    ASSERT_TRUE(pumpUntil([&] { return isIdle(window); }));
    HWND frame = axGetWindowHandleWin(window->frame);
    AxComponent *invert = menu_test::find(window->frame, "invertWave");
    ASSERT_NE(invert, nullptr);

    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "a message box" : "the File menu");
        ovSelectRegion(window, -1, 0, 400000);
        g_watch = Watch{window, window->wave};
        // The edit starts on its worker; the loop opens before anything is
        // pumped, so the worker's reports can only be handled inside it.
        SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(invert) & 0xffff), 0);
        ASSERT_FALSE(editFinished());
        nativeTestSetResponder(waitForTheEdit, nullptr);
        if (box)
            MessageBoxA(frame, "Still working?", "Question", MB_OK);
        else
            SendMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, 'f');
        nativeTestSetResponder(nullptr, nullptr);
        EXPECT_GT(g_watch.loops_seen, 0) << "no loop ran";
        EXPECT_TRUE(g_watch.finished_while_up) << "the edit did not finish while the loop was up";
        ASSERT_TRUE(pumpUntil([&] { return editFinished(); }));
    }
}

} // namespace
