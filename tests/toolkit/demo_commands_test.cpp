// The toolkit demo's commands: each standard dialog opened the way a user
// reaches it (a shortcut, a pull-down by its mnemonics, the canvas's popup
// menu, a tool button, a dialog button), once answered and once cancelled,
// with the answer in the status bar.
#include <fnmatch.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/tool_bar.h"
#include "toolkit/win/window_proc.h"
#include "toolkit_test_support.h"
#include "tools/toolkit-demo/demo_commands.h"

namespace {

// The scripted user: keys for the menus while a menu loop waits, then
// answers (or cancels) the dialog that opens.
struct User {
    std::vector<UINT> menu_keys; // 'F', 'U' ...: letters pressed in the menus
    size_t next_key = 0;
    bool answer = true;
    std::string path;       // for file and folder choosers
    int waits = 0;          // calls, to give up on a dialog that never closes
    std::vector<int> kinds; // the native dialogs seen
    int toolkit_dialogs = 0;
};

int respond(HWND, int depth, void *data)
{
    User *u = static_cast<User *>(data);
    if (++u->waits > 50) {
        if (AxComponent *frame = axGetModalFrame()) axPopdownWindow(frame);
        nativeTestCancelDialog();
        nativeTestKeyPress(VK_ESCAPE, 0);
        return 1;
    }
    NativeTestDialog d;
    if (nativeTestGetDialog(&d)) {
        u->kinds.push_back(d.kind);
        switch (d.kind) {
        case NATIVE_TEST_DIALOG_MESSAGE_BOX: // a box without the button: OK
            return nativeTestAnswerMessageBox(u->answer ? IDYES : IDCANCEL) ||
                   nativeTestAnswerMessageBox(IDOK);
        case NATIVE_TEST_DIALOG_COLOR:
            return u->answer ? nativeTestAnswerColor(RGB(255, 0, 0)) : nativeTestCancelDialog();
        case NATIVE_TEST_DIALOG_FONT: {
            LOGFONTA font = d.font;
            snprintf(font.lfFaceName, sizeof font.lfFaceName, "dejavu sans");
            font.lfHeight = -12;
            font.lfWeight = 700;
            return u->answer ? nativeTestAnswerFont(&font) : nativeTestCancelDialog();
        }
        default: return u->answer ? nativeTestAnswerFile(u->path.c_str(), 0) : nativeTestCancelDialog();
        }
    }
    if (AxComponent *frame = axGetModalFrame()) {
        u->toolkit_dialogs++;
        clickNamed(frame, u->answer ? "_OkButton" : "_CancelButton");
        return 1;
    }
    if (depth == 0) return 0;
    // A menu loop.
    nativeTestKeyPress(u->next_key < u->menu_keys.size() ? u->menu_keys[u->next_key++] : VK_ESCAPE, 0);
    return 1;
}

// The toolkit's own handling of each message: shortcuts first.
void pump(void)
{
    MSG msg;
    for (int n = 0; n < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); n++) {
        if (msg.message == WM_QUIT) continue;
        if (axTranslateAllAcceleratorWin(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class DemoCommandsTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // One folder a process: ctest runs the cases of this file side by side.
        folder = testing::TempDir() + "demo commands \xe9\x8c\xb2\xe9\x9f\xb3 " + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        take = folder + "/take one.wav";
        fclose(fopen(take.c_str(), "w"));
        frame = axCreateFrame("demo", "iWidth", 640, "iHeight", 480, nullptr);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(demoCreateCommands(frame));
        canvas = axCreateCanvas(frame, "pattern", 320, 160, "iHeight", -46, nullptr);
        ASSERT_TRUE(canvas && demoCreatePopupMenu(canvas));
        ASSERT_TRUE(demoCreateDialogButtons(frame));
        axPopupWindow(frame);
        hwnd = axGetWindowHandleWin(frame);
        SetActiveWindow(hwnd);
        SetFocus(hwnd);
        nativeTestPumpUntilIdle();
    }
    void TearDown() override
    {
        nativeTestSetResponder(nullptr, nullptr);
        demoFreeCommands();
        std::filesystem::remove_all(folder);
        ToolkitTest::TearDown();
    }

public:
    // A press and release of the right button over the canvas.
    void rightClickCanvas()
    {
        nativeTestMouseButton(axGetWindowHandleWin(canvas), 20, 20, 1, 1, 0);
        nativeTestMouseButton(axGetWindowHandleWin(canvas), 20, 20, 1, 0, 0);
    }
    void clickTool(int index)
    {
        HWND bar = axGetWindowHandleWin(AX_FRAME(frame)->tool_bar);
        RECT r = {};
        SendMessageA(bar, TB_GETITEMRECT, WPARAM(index), LPARAM(&r));
        nativeTestClick(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    }
    void clickButton(const char *name) { clickNamed(frame, name); }

    std::string folder, take;
    AxComponent *frame = nullptr, *canvas = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(DemoCommandsTest, EveryStandardDialogAnswersOrCancelsIntoTheStatusBar)
{
    DemoCommandsTest *t = this;
    struct Case {
        const char *what;
        std::function<void()> open;
        std::vector<UINT> menu_keys;
        std::string path;
        std::string answered; // the status after an answer, '*' for any text
    };
    const Case cases[] = {
        {"question button", [t] { t->clickButton("question"); }, {}, "", "Chose: Yes"},
        {"open by its shortcut",
         [] { nativeTestKeyPress('O', NATIVE_TEST_CONTROL); },
         {},
         take,
         "Chose: file " + take},
        {"save button",
         [t] { t->clickButton("save"); },
         {},
         folder + "/new take",
         "Chose: file " + folder + "/new take.wav"},
        {"folder from the File menu",
         [] { nativeTestKeyPress('F', NATIVE_TEST_ALT); },
         {'F'},
         folder,
         "Chose: folder " + folder},
        {"colour from the popup menu", [t] { t->rightClickCanvas(); }, {'C'}, "", "Chose: colour *"},
        {"font tool button", [t] { t->clickTool(4); }, {}, "", "Chose: font -*-dejavu sans-bold-*"},
        {"page setup from the File menu",
         [] { nativeTestKeyPress('F', NATIVE_TEST_ALT); },
         {'U'},
         "",
         "Chose: A4 portrait, margins 20 20 20 20 mm"},
        {"print setup from the File menu",
         [] { nativeTestKeyPress('F', NATIVE_TEST_ALT); },
         {'P'},
         "",
         "Chose: printer *"},
        {"options button", [t] { t->clickButton("options"); }, {}, "", "Chose: normalised, 44100 Hz, wav"},
    };
    for (const Case &c : cases) {
        for (bool answer : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (answer ? ", answered" : ", cancelled"));
            User user;
            user.menu_keys = c.menu_keys;
            user.answer = answer;
            user.path = c.path;
            nativeTestSetResponder(respond, &user);
            c.open();
            pump();
            nativeTestSetResponder(nullptr, nullptr);
            EXPECT_LE(user.waits, 50) << "the dialog did not close";
            EXPECT_EQ(user.next_key, c.menu_keys.size());
            EXPECT_EQ(user.kinds.size() + size_t(user.toolkit_dialogs > 0), 1u);
            std::string status = demoStatusText();
            if (!answer)
                EXPECT_EQ(status, "Cancelled");
            else
                EXPECT_EQ(fnmatch(c.answered.c_str(), status.c_str(), 0), 0) << status;
        }
    }
}

// The check and radio entries of the tables report their new state; the
// greyed entry's shortcut does nothing; About shows its box.
TEST_F(DemoCommandsTest, CheckRadioGreyedAndAboutEntries)
{
    struct Case {
        const char *what;
        std::function<void()> act;
        std::vector<UINT> menu_keys;
        const char *status;
    };
    DemoCommandsTest *t = this;
    const Case cases[] = {
        {"check item by its shortcut",
         [] { nativeTestKeyPress('F', NATIVE_TEST_CONTROL); },
         {},
         "Follow Cursor on"},
        {"again from the View menu",
         [] { nativeTestKeyPress('V', NATIVE_TEST_ALT); },
         {'F'},
         "Follow Cursor off"},
        {"second radio item", [] { nativeTestKeyPress('V', NATIVE_TEST_ALT); }, {'E'}, "Seconds on"},
        {"greyed item's shortcut", [] { nativeTestKeyPress('R', NATIVE_TEST_CONTROL); }, {}, "Seconds on"},
        {"check tool item", [t] { t->clickTool(6); }, {}, "Snap to Grid on"},
        {"About from the Help menu", [] { nativeTestKeyPress('H', NATIVE_TEST_ALT); }, {'A'}, "Ready"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        User user;
        user.menu_keys = c.menu_keys;
        nativeTestSetResponder(respond, &user);
        c.act();
        pump();
        nativeTestSetResponder(nullptr, nullptr);
        EXPECT_EQ(user.next_key, c.menu_keys.size());
        EXPECT_EQ(demoStatusText(), std::string(c.status));
    }
}

} // namespace
