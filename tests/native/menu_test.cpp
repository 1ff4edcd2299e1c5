// Menus: entries and their states, menu bars in the window's menu strip,
// tracking by mouse and keyboard (mnemonics, arrows, Escape, F1), popup
// menus, and accelerator tables.
#include <functional>
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

enum : UINT { kOpen = 10, kGreyed = 11, kOne = 20, kCut = 30 };

// The steps a responder runs, one per time the menu loop would block; when
// they are used up it presses Escape until the loop ends.
std::vector<std::function<void()>> &steps()
{
    static std::vector<std::function<void()>> list;
    return list;
}
size_t g_step;
int g_menu_waits; // times a modal loop waited for input

int scriptResponder(HWND, int depth, void *)
{
    if (depth == 0) return 0;
    g_menu_waits++;
    if (g_step < steps().size()) {
        steps()[g_step++]();
        return 1;
    }
    nativeTestKeyPress(VK_ESCAPE, 0);
    return 1;
}

std::vector<UINT> commands(WORD code)
{
    std::vector<UINT> out;
    for (const RecordedMessage &m : recordedOf({WM_COMMAND}))
        if (HIWORD(m.wparam) == code && m.lparam == 0) out.push_back(LOWORD(m.wparam));
    return out;
}

const UINT kVkF5 = 0x74;

BOOL countPopup(HWND hwnd, LPARAM count)
{
    char name[16] = "";
    if (GetClassNameA(hwnd, name, int(sizeof name)) > 0 && std::string(name) == "#32768")
        ++*reinterpret_cast<int *>(count);
    return TRUE;
}

int openPopups(void)
{
    int count = 0;
    EnumWindows(countPopup, reinterpret_cast<LPARAM>(&count));
    return count;
}

POINT centre(const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

BOOL findPopup(HWND hwnd, LPARAM found)
{
    char name[16] = "";
    if (GetClassNameA(hwnd, name, int(sizeof name)) > 0 && std::string(name) == "#32768")
        *reinterpret_cast<HWND *>(found) = hwnd;
    return TRUE;
}

// Moves the open pull-down as a window manager does when it places a new
// window somewhere else than asked (the window hears of it afterwards).
void moveOpenPopup(int dx, int dy)
{
    HWND popup = nullptr;
    EnumWindows(findPopup, reinterpret_cast<LPARAM>(&popup));
    ASSERT_NE(popup, nullptr);
    RECT r;
    GetWindowRect(popup, &r);
    SetWindowPos(popup, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

class MenuTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        steps().clear();
        g_step = 0;
        g_menu_waits = 0;
        nativeTestSetResponder(scriptResponder, nullptr);
        frame = topLevel(50, 40, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        bar = CreateMenu();
        file = CreatePopupMenu();
        recent = CreatePopupMenu();
        edit = CreatePopupMenu();
        AppendMenuA(recent, MF_STRING, kOne, "&One");
        AppendMenuA(file, MF_STRING, kOpen, "&Open\tCtrl+O");
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_STRING | MF_GRAYED, kGreyed, "&Greyed");
        AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
        AppendMenuA(edit, MF_STRING, kCut, "Cu&t");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        ASSERT_TRUE(SetMenu(frame, bar));
        SetActiveWindow(frame);
        SetFocus(frame);
        nativeTestPumpUntilIdle();
        recordedMessages().clear();
    }

    // Clicks a screen point.
    void clickScreen(POINT screen)
    {
        POINT client = screen;
        ScreenToClient(frame, &client);
        nativeTestClick(frame, client.x, client.y, 0);
    }
    void clickEntry(HWND hwnd, HMENU menu, UINT position)
    {
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(hwnd, menu, position, &r));
        clickScreen(centre(r));
    }
    void moveToEntry(HMENU menu, UINT position)
    {
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(nullptr, menu, position, &r));
        POINT client = centre(r);
        ScreenToClient(frame, &client);
        nativeTestMouseMove(frame, client.x, client.y, 0);
    }

    HWND frame = nullptr;
    HMENU bar = nullptr, file = nullptr, recent = nullptr, edit = nullptr;
};

TEST_F(MenuTest, EntriesKeepTheirStatesAndADestroyedMenuIsRefused)
{
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), kOpen);
    EXPECT_EQ(GetMenuItemID(file, 3), UINT(-1)); // a pop-up entry
    EXPECT_EQ(GetSubMenu(file, 3), recent);
    EXPECT_EQ(GetMenuState(file, kGreyed, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    // By command the search goes through the pop-up entries.
    EXPECT_EQ(CheckMenuItem(bar, kOne, MF_CHECKED), 0u);
    EXPECT_EQ(GetMenuState(recent, kOne, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, kOne, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_CHECKED), DWORD(-1));
    EnableMenuItem(file, kGreyed, MF_ENABLED);
    EXPECT_EQ(GetMenuState(file, kGreyed, MF_BYCOMMAND) & MF_GRAYED, 0u);

    // Insert before an entry found by command; modify keeps the position.
    ASSERT_TRUE(InsertMenuA(file, kGreyed, MF_BYCOMMAND | MF_STRING, 12, "New"));
    EXPECT_EQ(GetMenuItemID(file, 2), 12u);
    ASSERT_TRUE(ModifyMenuA(file, 12, MF_BYCOMMAND | MF_STRING, 12, "Renamed\tF5"));
    char text[64];
    EXPECT_EQ(GetMenuStringA(file, 2, text, int(sizeof text), MF_BYPOSITION), 10);
    EXPECT_STREQ(text, "Renamed\tF5");
    ASSERT_TRUE(DeleteMenu(file, 12, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 4);

    // A radio group: one mark, drawn as a bullet.
    HMENU view = CreatePopupMenu();
    for (UINT id = 40; id < 43; id++) AppendMenuA(view, MF_STRING, id, "v");
    ASSERT_TRUE(CheckMenuRadioItem(view, 40, 42, 41, MF_BYCOMMAND));
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoA(view, 41, FALSE, &info));
    EXPECT_EQ(info.fState & MFS_CHECKED, MFS_CHECKED);
    EXPECT_EQ(info.fType & MFT_RADIOCHECK, MFT_RADIOCHECK);
    EXPECT_EQ(GetMenuState(view, 40, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // A text cut for a small buffer never splits a character.
    AppendMenuA(view, MF_STRING, 43, "\xE3\x83\x95\xE3\x82\xA1");
    info.fMask = MIIM_STRING;
    char small[5];
    info.dwTypeData = small;
    info.cch = sizeof small;
    ASSERT_TRUE(GetMenuItemInfoA(view, 43, FALSE, &info));
    EXPECT_STREQ(small, "\xE3\x83\x95");
    EXPECT_EQ(info.cch, 6u);

    // Destroying a menu destroys its pop-up entries' menus; the handles are
    // refused afterwards.
    ASSERT_TRUE(RemoveMenu(file, 3, MF_BYPOSITION)); // keeps recent alive
    EXPECT_TRUE(IsMenu(recent));
    ASSERT_TRUE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent"));
    EXPECT_FALSE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "self"));
    ASSERT_TRUE(DestroyMenu(view));
    EXPECT_FALSE(IsMenu(view));
    EXPECT_EQ(GetMenuItemCount(view), -1);
    EXPECT_FALSE(AppendMenuA(view, MF_STRING, 1, "x"));
    HMENU reused = CreatePopupMenu(); // may take the same slot, never the same handle
    EXPECT_NE(reused, view);
    DestroyMenu(reused);
}

TEST_F(MenuTest, TheMenuBarTakesTheStripAndGoesWithItsWindow)
{
    RECT client, window;
    GetClientRect(frame, &client);
    GetWindowRect(frame, &window);
    int strip = GetSystemMetrics(SM_CYMENU);
    EXPECT_EQ(client.bottom, (window.bottom - window.top) - strip);
    EXPECT_EQ(GetMenu(frame), bar);
    HWND other = topLevel(0, 0, 100, 100);
    EXPECT_FALSE(SetMenu(other, bar)); // one bar, one window
    DestroyWindow(frame);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(IsMenu(recent));
}

TEST_F(MenuTest, TheStripTakesTheMouseUnlessTheWindowHasCaptured)
{
    RECT r;
    ASSERT_TRUE(GetMenuItemRect(frame, bar, 1, &r));
    POINT over = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(frame, &over);
    nativeTestMouseMove(frame, over.x, over.y, 0);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(recordedOf({WM_MOUSEMOVE}).empty());
    // A drag that leaves the client area upwards keeps reaching its window.
    SetCapture(frame);
    nativeTestMouseMove(frame, over.x, over.y + 1, 0);
    nativeTestPumpUntilIdle();
    auto moves = recordedOf({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_LT(GET_Y_LPARAM(moves[0].lparam), 0);
    ReleaseCapture();
}

TEST_F(MenuTest, AClickOnTheBarOpensThePullDownAndAClickChooses)
{
    steps() = {[&] { clickEntry(nullptr, file, 0); }};
    clickEntry(frame, bar, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(commands(0), std::vector<UINT>{kOpen});
    // The owner heard of the menu before it opened and while moving.
    ASSERT_FALSE(recordedOf({WM_INITMENU}).empty());
    auto popups = recordedOf({WM_INITMENUPOPUP});
    ASSERT_FALSE(popups.empty());
    EXPECT_EQ(reinterpret_cast<HMENU>(popups[0].wparam), file);
    bool selected_open = false;
    for (const RecordedMessage &m : recordedOf({WM_MENUSELECT}))
        if (LOWORD(m.wparam) == kOpen && reinterpret_cast<HMENU>(m.lparam) == file) selected_open = true;
    EXPECT_TRUE(selected_open);
    auto selects = recordedOf({WM_MENUSELECT});
    EXPECT_EQ(HIWORD(selects.back().wparam), 0xFFFF); // closing
    // No popup window is left.
    EXPECT_FALSE(openPopups() > 0);
}

TEST_F(MenuTest, GreyedEntriesSeparatorsAndASecondBarClickChooseNothing)
{
    steps() = {[&] { clickEntry(nullptr, file, 2); }, [&] { clickEntry(nullptr, file, 1); },
               [&] { clickEntry(frame, bar, 0); }};
    clickEntry(frame, bar, 0);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(commands(0).empty());
    EXPECT_EQ(g_step, 3u);
    EXPECT_FALSE(openPopups() > 0);
}

TEST_F(MenuTest, CascadesOpenOnHoverAndChooseByClick)
{
    steps() = {[&] { moveToEntry(file, 3); }, [&] { clickEntry(nullptr, recent, 0); }};
    clickEntry(frame, bar, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(commands(0), std::vector<UINT>{kOne});
}

// The pointer is where the X server says: a pull-down that the window
// manager put elsewhere than asked takes the entry under the pointer.
TEST_F(MenuTest, APullDownMovedAfterItOpenedTakesTheEntryUnderThePointer)
{
    struct MovedCase {
        const char *name;
        int dx, dy;
        bool through_cascade; // hover Recent, then click its One
        UINT chosen;
    };
    const MovedCase cases[] = {
        {"two rows down", 0, 44, false, kOpen},
        {"two rows up and to the right", 30, -44, false, kOpen},
        {"down, then its cascade", 0, 44, true, kOne},
        {"left, then its cascade", -25, 0, true, kOne},
    };
    for (const MovedCase &c : cases) {
        SCOPED_TRACE(c.name);
        recordedMessages().clear();
        g_step = 0;
        RECT open{}, recent_entry{};
        auto atMoved = [&c](const RECT &r) { return POINT{centre(r).x + c.dx, centre(r).y + c.dy}; };
        auto moveTo = [this](POINT screen) {
            ScreenToClient(frame, &screen);
            nativeTestMouseMove(frame, screen.x, screen.y, 0);
        };
        steps() = {[&] {
                       ASSERT_TRUE(GetMenuItemRect(nullptr, file, 0, &open));
                       ASSERT_TRUE(GetMenuItemRect(nullptr, file, 3, &recent_entry));
                       moveOpenPopup(c.dx, c.dy);
                       moveTo(atMoved(c.through_cascade ? recent_entry : open));
                   },
                   [&] {
                       if (!c.through_cascade) return clickScreen(atMoved(open));
                       RECT one;
                       ASSERT_TRUE(GetMenuItemRect(nullptr, recent, 0, &one));
                       clickScreen(centre(one));
                   }};
        clickEntry(frame, bar, 0);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(commands(0), std::vector<UINT>{c.chosen});
        EXPECT_EQ(openPopups(), 0);
    }
}

// Escape closes the pull-down and leaves the menu bar: the next keys and
// the mouse go to the window again.
TEST_F(MenuTest, EscapeOnAPullDownOfTheBarEndsTheMenuMode)
{
    struct EscapeCase {
        const char *name;
        std::function<void()> open;
    };
    const EscapeCase cases[] = {
        {"opened by a click", [this] { clickEntry(frame, bar, 1); }},
        {"opened by Alt+F", [] { nativeTestKeyPress('F', NATIVE_TEST_ALT); }},
        {"opened by Alt, Down",
         [] {
             steps().insert(steps().begin(), [] { nativeTestKeyPress(VK_DOWN, 0); });
             nativeTestKeyPress(VK_MENU, 0);
         }},
    };
    for (const EscapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        recordedMessages().clear();
        g_step = 0;
        g_menu_waits = 0;
        steps() = {[] { nativeTestKeyPress(VK_ESCAPE, 0); }};
        c.open();
        nativeTestPumpUntilIdle();
        EXPECT_EQ(g_step, steps().size());
        EXPECT_EQ(g_menu_waits, int(steps().size())) << "the menu loop waited again after Escape";
        EXPECT_EQ(openPopups(), 0);
        EXPECT_EQ(recordedOf({WM_EXITMENULOOP}).size(), 1u);
        // A key after Escape is the window's own again.
        recordedMessages().clear();
        nativeTestKeyPress('Q', NATIVE_TEST_CONTROL);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(g_menu_waits, int(steps().size()));
        EXPECT_FALSE(recordedOf({WM_KEYDOWN}).empty());
    }
}

struct KeyCase {
    const char *name;
    std::vector<std::pair<UINT, UINT>> keys; // key, modifiers; the first ones start the menu
    std::vector<UINT> chosen;
};

TEST_F(MenuTest, TheKeyboardWalksAndChoosesAsUsersExpect)
{
    const KeyCase cases[] = {
        {"Alt, Down, Return", {{VK_MENU, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, {kOpen}},
        {"F10, Down, Return", {{VK_F10, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, {kOpen}},
        {"Alt+F, O", {{'F', NATIVE_TEST_ALT}, {'O', 0}}, {kOpen}},
        {"Alt+F, R, Return", {{'F', NATIVE_TEST_ALT}, {'R', 0}, {VK_RETURN, 0}}, {kOne}},
        {"Alt+F, Up wraps to Recent, Right, Return",
         {{'F', NATIVE_TEST_ALT}, {VK_UP, 0}, {VK_RIGHT, 0}, {VK_RETURN, 0}},
         {kOne}},
        {"Alt+F, Down to the greyed entry, Return",
         {{'F', NATIVE_TEST_ALT}, {VK_DOWN, 0}, {VK_RETURN, 0}},
         {}},
        {"Alt+F, G on a greyed entry", {{'F', NATIVE_TEST_ALT}, {'G', 0}, {VK_ESCAPE, 0}}, {}},
        {"Alt+F, Right to Edit, T", {{'F', NATIVE_TEST_ALT}, {VK_RIGHT, 0}, {'T', 0}}, {kCut}},
        {"Alt+E, Left to File, Return", {{'E', NATIVE_TEST_ALT}, {VK_LEFT, 0}, {VK_RETURN, 0}}, {kOpen}},
        {"Alt+F, Escape", {{'F', NATIVE_TEST_ALT}, {VK_ESCAPE, 0}}, {}},
        {"Alt+X: no such mnemonic", {{'X', NATIVE_TEST_ALT}}, {}},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        recordedMessages().clear();
        steps().clear();
        g_step = 0;
        for (size_t i = 1; i < c.keys.size(); i++) {
            auto key = c.keys[i];
            steps().push_back([key] { nativeTestKeyPress(key.first, key.second); });
        }
        nativeTestKeyPress(c.keys[0].first, c.keys[0].second);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(commands(0), c.chosen);
        EXPECT_FALSE(openPopups() > 0);
    }
}

// The help record is read while it is alive.
bool g_help_ok;
bool helpHook(HWND, UINT message, WPARAM, LPARAM lparam, LRESULT *)
{
    if (message != WM_HELP) return false;
    const HELPINFO *info = reinterpret_cast<const HELPINFO *>(lparam);
    g_help_ok = info->iContextType == HELPINFO_MENUITEM && info->iCtrlId == int(kOpen);
    return false;
}

TEST_F(MenuTest, F1HelpNamesTheEntry)
{
    g_help_ok = false;
    recorderHook() = helpHook;
    steps() = {[] { nativeTestKeyPress(VK_F1, 0); }};
    nativeTestKeyPress('F', NATIVE_TEST_ALT);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(g_help_ok);
}

TEST_F(MenuTest, PopupMenusReturnOrPostTheChoice)
{
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING | MF_GRAYED, 71, "&First");
    AppendMenuA(popup, MF_STRING, 72, "&Second");
    POINT at = {120, 120};
    ClientToScreen(frame, &at);

    // Down reaches the greyed entry first (Return there does nothing), then
    // the second.
    steps() = {[] { nativeTestKeyPress(VK_DOWN, 0); }, [] { nativeTestKeyPress(VK_RETURN, 0); },
               [] { nativeTestKeyPress(VK_DOWN, 0); }, [] { nativeTestKeyPress(VK_RETURN, 0); }};
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, frame, nullptr), 72);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(commands(0).empty());

    steps() = {[&] { clickEntry(nullptr, popup, 1); }};
    g_step = 0;
    EXPECT_TRUE(TrackPopupMenu(popup, 0, at.x, at.y, 0, frame, nullptr));
    nativeTestPumpUntilIdle();
    EXPECT_EQ(commands(0), std::vector<UINT>{72});

    recordedMessages().clear();
    steps() = {[&] { clickEntry(nullptr, popup, 0); }, [] { nativeTestKeyPress(VK_ESCAPE, 0); }};
    g_step = 0;
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, frame, nullptr), 0);
    EXPECT_EQ(g_step, 2u);

    // Near the screen's corner the menu moves inside the screen.
    steps() = {[&] {
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(nullptr, popup, 1, &r));
        EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
        nativeTestKeyPress(VK_ESCAPE, 0);
    }};
    g_step = 0;
    TrackPopupMenu(popup, TPM_RETURNCMD, GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2,
                   0, frame, nullptr);
    EXPECT_EQ(g_step, 1u);
    DestroyMenu(popup);
}

TEST_F(MenuTest, AcceleratorsSendTheirCommandWithExactModifiersOnly)
{
    const ACCEL entries[] = {
        {FVIRTKEY | FCONTROL, 'O', kOpen},
        {FVIRTKEY | FCONTROL, 'G', kGreyed},
        {FVIRTKEY, kVkF5, 50},
        {FVIRTKEY | FALT, 'X', 51},
    };
    HACCEL table = CreateAcceleratorTableA(entries, 4);
    ASSERT_TRUE(table);
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 4);
    struct Case {
        UINT key;
        UINT modifiers;
        int command; // -1: not taken
    } cases[] = {
        {'O', NATIVE_TEST_CONTROL, int(kOpen)},
        {'O', NATIVE_TEST_CONTROL | NATIVE_TEST_SHIFT, -1},
        {'O', 0, -1},
        {kVkF5, 0, 50},
        {'X', NATIVE_TEST_ALT, 51},
        {'G', NATIVE_TEST_CONTROL, 0}, // greyed in the menu bar: taken, nothing sent
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        recordedMessages().clear();
        nativeTestKeyPress(c.key, c.modifiers);
        MSG msg;
        int taken = -1;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == c.key) {
                taken = TranslateAcceleratorA(frame, table, &msg) ? 0 : -1;
                continue;
            }
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) continue;
            DispatchMessageA(&msg);
        }
        std::vector<UINT> sent = commands(1);
        if (c.command > 0) {
            EXPECT_EQ(taken, 0);
            EXPECT_EQ(sent, std::vector<UINT>{UINT(c.command)});
        } else {
            EXPECT_EQ(taken, c.command);
            EXPECT_TRUE(sent.empty());
        }
    }
    ASSERT_TRUE(DestroyAcceleratorTable(table));
    MSG msg = {frame, WM_KEYDOWN, kVkF5, 0, 0, {0, 0}, 0};
    EXPECT_EQ(TranslateAcceleratorA(frame, table, &msg), 0);
    EXPECT_FALSE(DestroyAcceleratorTable(table));
}

TEST(VkKeyScan, CharactersMapToTheirKeysAndShift)
{
    const struct {
        char c;
        short expected;
    } cases[] = {{'a', 'A'},          {'Z', 0x100 | 'Z'},         {'7', '7'},
                 {'-', VK_OEM_MINUS}, {'+', 0x100 | VK_OEM_PLUS}, {' ', VK_SPACE},
                 {'\x01', -1}};
    for (const auto &c : cases) EXPECT_EQ(VkKeyScanA(c.c), c.expected) << int(c.c);
}

} // namespace
