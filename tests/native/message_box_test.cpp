// Message boxes built by the layer: each button set with its default
// button, Return, Escape, Tab and the letters of the buttons, the owner
// held off while the box is up, the answer without anyone to give it, and
// pictures of a box in both themes.
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

// One press as nativeTestKeyPress takes it: a virtual key code or a capital letter, and modifier
// flags such as NATIVE_TEST_SHIFT, with 0 for none.
struct Key {
    UINT key;
    UINT modifiers;
};

// Presses the scripted keys one per call while a box is up; the last
// resort clicks the first button, so that a wrong script fails instead of
// hanging.
struct Script {
    std::vector<Key> keys;
    // Counts the calls that acted, not just the keys: it goes on past keys.size() when the last
    // resort clicks, which is how a test notices that a script did not close its box.
    size_t next = 0;
    NativeTestDialog seen = {};
    std::string title, text;
    // Starts as true, so a test that expects a disabled owner also fails when pressKeys never ran.
    bool owner_enabled_while_up = true;
    HWND owner = nullptr;
    // Path of the picture to save; empty means no picture.
    std::string png;
};

// The responder of most tests here, called from inside MessageBoxA. It returns 1 after it has
// acted on the box and 0 when it found nothing to act on.
int pressKeys(HWND, int, void *data)
{
    Script *s = static_cast<Script *>(data);
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog) || dialog.kind != NATIVE_TEST_DIALOG_MESSAGE_BOX) return 0;
    // Only the first call sees next at 0, so the title, the owner's state and the picture are
    // taken before any key can change or close the box.
    if (s->next == 0) {
        s->seen = dialog;
        s->title = dialog.title;
        s->text = dialog.text;
        if (s->owner) s->owner_enabled_while_up = IsWindowEnabled(s->owner) != FALSE;
        if (!s->png.empty()) nativeTestSaveWindowPng(dialog.window, s->png.c_str());
    }
    if (s->next < s->keys.size()) {
        // The index moves on before the press, so a call made while the key is handled would take
        // the following key and not the same one again.
        const Key &k = s->keys[s->next++];
        nativeTestKeyPress(k.key, k.modifiers);
        return 1;
    }
    s->next++;
    HWND first = GetWindow(dialog.window, GW_CHILD);
    return first ? (SendMessageA(first, BM_CLICK, 0, 0), 1) : 0;
}

class MessageBoxTest : public HeadlessTest {
protected:
    // Shows one box and returns its answer. The responder has to be in place before MessageBoxA,
    // which returns only once the box is closed, and is taken away again afterwards because it
    // points into this fixture.
    int run(UINT type, std::vector<Key> keys, HWND owner = nullptr)
    {
        // A fresh script puts next back to 0; a value left from the previous case would skip the
        // snapshot and the first keys.
        script = Script{};
        script.keys = std::move(keys);
        script.owner = owner;
        nativeTestSetResponder(pressKeys, &script);
        int answer = MessageBoxA(owner, "Save the changes?", "Question", type);
        nativeTestSetResponder(nullptr, nullptr);
        return answer;
    }
    Script script;
};

struct Case {
    const char *what;
    UINT type;
    std::vector<Key> keys;
    int answer;
    // Compared with Script::next. In "Yes/No: Escape does nothing" it is 2: Escape leaves the box
    // up and Y closes it.
    size_t presses; // keys used before the box closed
};

TEST_F(MessageBoxTest, EachButtonSetAnswersItsKeys)
{
    const UINT alt = NATIVE_TEST_ALT, shift = NATIVE_TEST_SHIFT;
    const Case cases[] = {
        {"OK: Return", MB_OK, {{VK_RETURN, 0}}, IDOK, 1},
        {"OK: Escape answers OK", MB_OK, {{VK_ESCAPE, 0}}, IDOK, 1},
        {"OK/Cancel: Return", MB_OKCANCEL, {{VK_RETURN, 0}}, IDOK, 1},
        {"OK/Cancel: Escape", MB_OKCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL, 1},
        {"OK/Cancel, second default: Return", MB_OKCANCEL | MB_DEFBUTTON2, {{VK_RETURN, 0}}, IDCANCEL, 1},
        {"Yes/No: Return", MB_YESNO, {{VK_RETURN, 0}}, IDYES, 1},
        {"Yes/No: N", MB_YESNO, {{'N', 0}}, IDNO, 1},
        {"Yes/No: Escape does nothing", MB_YESNO, {{VK_ESCAPE, 0}, {'Y', 0}}, IDYES, 2},
        {"Yes/No: Tab then Return", MB_YESNO, {{VK_TAB, 0}, {VK_RETURN, 0}}, IDNO, 2},
        {"Yes/No: Tab back wraps", MB_YESNO | MB_DEFBUTTON2, {{VK_TAB, shift}, {VK_RETURN, 0}}, IDYES, 2},
        {"Yes/No, second default: Return", MB_YESNO | MB_DEFBUTTON2, {{VK_RETURN, 0}}, IDNO, 1},
        {"Yes/No/Cancel: Escape", MB_YESNOCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL, 1},
        {"Yes/No/Cancel: Alt+N", MB_YESNOCANCEL, {{'N', alt}}, IDNO, 1},
        {"Yes/No/Cancel, third default: Return",
         MB_YESNOCANCEL | MB_DEFBUTTON3,
         {{VK_RETURN, 0}},
         IDCANCEL,
         1},
        {"Retry/Cancel: R", MB_RETRYCANCEL, {{'R', 0}}, IDRETRY, 1},
        {"Retry/Cancel: Escape", MB_RETRYCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL, 1},
        {"Abort/Retry/Ignore: I", MB_ABORTRETRYIGNORE, {{'I', 0}}, IDIGNORE, 1},
        {"Abort/Retry/Ignore: Tab then Space", MB_ABORTRETRYIGNORE, {{VK_TAB, 0}, {VK_SPACE, 0}}, IDRETRY, 2},
        {"a letter of no button does nothing", MB_OKCANCEL, {{'Q', 0}, {VK_ESCAPE, 0}}, IDCANCEL, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.type | MB_ICONQUESTION, c.keys), c.answer);
        // Guards against a right answer for the wrong reason. If Return did nothing in "OK:
        // Return", the last resort would click OK and still give IDOK, but next would be 2 instead
        // of 1.
        EXPECT_EQ(script.next, c.presses);
        EXPECT_EQ(script.title, "Question");
        EXPECT_EQ(script.text, "Save the changes?");
        // The mask keeps the button set alone, so the icon added above and the default button bits
        // do not enter the comparison.
        EXPECT_EQ(script.seen.flags & MB_TYPEMASK, c.type & MB_TYPEMASK);
    }
}

TEST_F(MessageBoxTest, TheOwnerIsHeldOffWhileTheBoxIsUp)
{
    HWND owner = topLevel(10, 10, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND other = topLevel(400, 10, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(run(MB_OK, {{VK_RETURN, 0}}, owner), IDOK);
    EXPECT_FALSE(script.owner_enabled_while_up);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_EQ(script.seen.owner, owner);
    // Task-modal without an owner: every other top level waits.
    script = Script{};
    // This is not the box's owner, which is null below, but the window whose enabled state
    // pressKeys records. The script has no keys, so the first call goes straight to clicking the
    // OK button.
    script.owner = other;
    nativeTestSetResponder(pressKeys, &script);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OK | MB_TASKMODAL), IDOK);
    nativeTestSetResponder(nullptr, nullptr);
    EXPECT_FALSE(script.owner_enabled_while_up);
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// The user went to another window, then clicked the owner the box holds
// off: the box comes back to the front with the keyboard, so that Return
// answers it.
TEST_F(MessageBoxTest, AClickOnTheHeldOffOwnerGivesTheKeyboardBackToTheBox)
{
    // Acts in two calls: the first moves activation away and clicks the owner, the second notes
    // the active window and presses Return. Any further call means that Return did not close the
    // box.
    struct Clicker {
        HWND owner, other;
        int step = 0;
        HWND active_after_click = nullptr;
        static int respond(HWND, int, void *data)
        {
            Clicker *c = static_cast<Clicker *>(data);
            NativeTestDialog dialog;
            if (!nativeTestGetDialog(&dialog) || !dialog.window) return 0;
            switch (c->step++) {
            case 0:
                // The box must lose activation first; otherwise it would still be active after the
                // click and the test would prove nothing.
                SetActiveWindow(c->other);
                nativeTestClick(c->owner, 5, 5, 0); // beside the box, which stands over the middle
                return 1;
            case 1:
                c->active_after_click = GetActiveWindow();
                nativeTestKeyPress(VK_RETURN, 0);
                return 1;
            // Cancel differs from the expected IDOK, so stray keys fail the test instead of
            // leaving it in the box.
            default: return nativeTestAnswerMessageBox(IDCANCEL); // the keys went astray
            }
        }
    };
    Clicker clicker;
    clicker.owner = topLevel(10, 10, 600, 400, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    clicker.other = topLevel(700, 10, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    nativeTestSetResponder(Clicker::respond, &clicker);
    EXPECT_EQ(MessageBoxA(clicker.owner, "Replace?", "Overwrite", MB_OKCANCEL), IDOK);
    nativeTestSetResponder(nullptr, nullptr);
    // The active window is identified by elimination: not null, not the owner and not the other
    // window. A step of 2 then shows that Return closed the box without the fallback.
    EXPECT_NE(clicker.active_after_click, nullptr);
    EXPECT_NE(clicker.active_after_click, clicker.owner);
    EXPECT_NE(clicker.active_after_click, clicker.other);
    EXPECT_EQ(clicker.step, 2);
}

// The box stands centred over its owner's top level, over the screen's
// middle when the owner is hidden, and never above or left of the screen.
TEST_F(MessageBoxTest, TheBoxIsCentredOnItsOwnerOrTheScreen)
{
    // Reads the rectangle while the box is up, since its window is gone once MessageBoxA returns.
    // An all-zero rectangle afterwards means the responder never reached a box.
    struct Placed {
        RECT box = {};
        static int respond(HWND, int, void *data)
        {
            NativeTestDialog dialog;
            if (!nativeTestGetDialog(&dialog) || !dialog.window) return 0;
            GetWindowRect(dialog.window, &static_cast<Placed *>(data)->box);
            return nativeTestAnswerMessageBox(IDOK);
        }
    };
    const int screen_x = GetSystemMetrics(SM_CXSCREEN), screen_y = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char *what;
        RECT owner; // left, top, width, height
        DWORD style;
        bool clamped; // the box's top left corner is the screen's
    } cases[] = {
        {"shown owner", {300, 200, 800, 500}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, false},
        {"hidden owner", {0, 0, 300, 200}, WS_OVERLAPPEDWINDOW, false},
        {"owner above and left of the screen",
         {-700, -500, 600, 400},
         WS_OVERLAPPEDWINDOW | WS_VISIBLE,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HWND owner = topLevel(c.owner.left, c.owner.top, c.owner.right, c.owner.bottom, c.style);
        Placed placed;
        nativeTestSetResponder(Placed::respond, &placed);
        EXPECT_EQ(MessageBoxA(owner, "Saved.", "Done", MB_OK), IDOK);
        nativeTestSetResponder(nullptr, nullptr);
        const RECT &box = placed.box;
        ASSERT_GT(box.right - box.left, 0);
        // The owner spans -700 to -100 across and -500 to -100 down, so a box centred on it would
        // start at negative coordinates whatever its size; it has to be moved to 0, 0.
        if (c.clamped) {
            EXPECT_EQ(box.left, 0);
            EXPECT_EQ(box.top, 0);
        } else {
            // The whole screen is the reference unless the owner is visible, in which case its
            // window rectangle replaces it.
            RECT around = {0, 0, screen_x, screen_y};
            if (c.style & WS_VISIBLE) GetWindowRect(owner, &around);
            // The sum of two opposite edges is twice the centre, which avoids halving. The
            // tolerance of 1 allows for odd sizes: around 300 to 1100 (sum 1400), a box 301 wide
            // can stand at 549 to 850 (1399) or 550 to 851 (1401).
            EXPECT_NEAR(box.left + box.right, around.left + around.right, 1);
            EXPECT_NEAR(box.top + box.bottom, around.top + around.bottom, 1);
        }
        DestroyWindow(owner);
    }
}

TEST_F(MessageBoxTest, AClickOnAButtonAnswersIt)
{
    struct Clicker {
        static int respond(HWND, int, void *)
        {
            NativeTestDialog dialog;
            if (!nativeTestGetDialog(&dialog) || !dialog.window) return 0;
            // A button's control id is the answer it gives, so IDNO finds the No button. No is not
            // the default of this set, so the result can only come from the click.
            HWND no = GetDlgItem(dialog.window, IDNO);
            RECT rect;
            GetClientRect(no, &rect);
            // A client rectangle starts at 0, 0, so half of right and bottom is the button's
            // middle.
            nativeTestClick(no, rect.right / 2, rect.bottom / 2, 0);
            return 1;
        }
    };
    nativeTestSetResponder(Clicker::respond, nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "Replace?", "Overwrite", MB_YESNOCANCEL | MB_ICONWARNING), IDNO);
    nativeTestSetResponder(nullptr, nullptr);
}

TEST_F(MessageBoxTest, WithNobodyToAnswerTheBoxIsDismissedAtOnce)
{
    // No responder is set in this test. The expected answer is Cancel where the set has it,
    // otherwise No for Yes/No and OK for a lone OK.
    const struct {
        UINT type;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL, IDCANCEL},
                 {MB_YESNO, IDNO},
                 {MB_YESNOCANCEL, IDCANCEL},
                 {MB_RETRYCANCEL, IDCANCEL}};
    for (const auto &c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;
}

TEST_F(MessageBoxTest, PicturesOfABoxInBothThemes)
{
    // Written to the build folder to be looked at: the icon, the text
    // wrapped at spaces and inside a long Japanese run, the default button.
    const char *text = "The file \"/home/user/Music/take one.wav\" has been changed since it was opened. "
                       "Save the changes before closing?\n\n"
                       "変更を保存しますか？保存しない場合、変更内容は失われます。変更を保存しますか？保存し"
                       "ない場合、変更内容は失われます。";
    for (int dark = 0; dark <= 1; dark++) {
        nativeSetControlTheme(dark);
        script = Script{};
        script.png = std::string(AX_BUILD_DIR) + (dark ? "/message-box-dark.png" : "/message-box-light.png");
        // pressKeys saves the picture in its first call before pressing Escape, so the box is
        // still whole in it.
        script.keys = {{VK_ESCAPE, 0}};
        nativeTestSetResponder(pressKeys, &script);
        EXPECT_EQ(MessageBoxA(nullptr, text, "Save Changes", MB_YESNOCANCEL | MB_ICONWARNING), IDCANCEL);
        nativeTestSetResponder(nullptr, nullptr);
        // A recorded handle proves that the responder saw the box; the next check proves that its
        // window was destroyed and not just hidden.
        ASSERT_NE(script.seen.window, nullptr);
        EXPECT_FALSE(IsWindow(script.seen.window));
    }
    // Puts the light theme back, so that later tests do not draw with the dark one.
    nativeSetControlTheme(0);
}

} // namespace
