// Menus: entries and their states, menu bars in the window's menu strip,
// tracking by mouse and keyboard (mnemonics, arrows, Escape, F1), popup
// menus, and accelerator tables.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

// The UINT base type lets these stand in lists of UINT and be compared with GetMenuItemID without
// sign conversions.
enum : UINT { kOpen = 10, kGreyed = 11, kOne = 20, kCut = 30 };

// The steps a responder runs, one per time the menu loop would block; when
// they are used up it presses Escape until the loop ends.
std::vector<std::function<void()>> &steps()
{
    // Built on first use and shared by the tests of this file. A running step must not change the
    // list: the function object being executed lives in it and could be moved or destroyed under
    // the call.
    static std::vector<std::function<void()>> list;
    return list;
}
// Index of the next step, and so also the number of steps run. A test that installs a second
// script has to set it back to 0, or the responder takes the new script as used up.
size_t g_step;
int g_menu_waits; // times a modal loop waited for input

int scriptResponder(HWND, int depth, void *)
{
    // At depth 0 no modal loop is waiting, so the script stays untouched. Without this, pumping in
    // SetUp or after a menu closed would use up steps meant for the open menu.
    if (depth == 0) return 0;
    g_menu_waits++;
    if (g_step < steps().size()) {
        // The index moves on before the step runs, so a wait nested inside the step would get the
        // next step rather than this one again.
        steps()[g_step++]();
        return 1;
    }
    nativeTestKeyPress(VK_ESCAPE, 0);
    return 1;
}

// The high word of WM_COMMAND's wParam is 0 for a menu choice and 1 for an accelerator; a zero
// lParam rules out notifications from controls. Duplicates are kept, so comparing with a list of
// one also proves that the command came just once.
std::vector<UINT> commands(WORD code)
{
    std::vector<UINT> out;
    for (const RecordedMessage &m : recordedOf({WM_COMMAND}))
        if (HIWORD(m.wparam) == code && m.lparam == 0) out.push_back(LOWORD(m.wparam));
    return out;
}

const UINT kVkF5 = 0x74;

// Counts pull-downs and cascades alike, since both have the menu class. The caller's int arrives
// through lparam and must start at 0.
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

// Integer division rounds toward the left and top for positive coordinates: edges 10 and 21 give
// 15. For a rectangle that is not empty the point therefore lies inside, although right and bottom
// are exclusive.
POINT centre(const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Keeps the last match, so the result is definite only while a single popup is open. The callers
// ask before a cascade opens or for a menu without one.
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
    // A failed ASSERT returns from this helper only; the step that called it carries on with the
    // popup where it was.
    ASSERT_NE(popup, nullptr);
    RECT r;
    GetWindowRect(popup, &r);
    // With SWP_NOSIZE the two zeros are ignored. The other flags leave stacking order and
    // activation alone, so the menu loop sees nothing but a change of position.
    SetWindowPos(popup, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each test starts with a bar holding File (Open, a separator, a greyed entry, the cascade Recent
// with One) and Edit (Cut). SetMenu ties the bar to the frame, and destroying the frame destroys
// the bar with its pop-ups, so the class needs no cleanup of its own for them.
class MenuTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The script and its counters are globals that outlive a test, so they are reset before
        // the responder that reads them is installed.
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
        // The tests address File by position: 0 Open, 1 the separator, 2 the greyed entry, 3
        // Recent. A new entry in between shifts those numbers and also the paths walked by the
        // arrow keys.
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
        // Drops what creating, activating and focusing the frame recorded, so a test sees the
        // messages of its own actions only.
        recordedMessages().clear();
    }

    // Clicks a screen point.
    void clickScreen(POINT screen)
    {
        POINT client = screen;
        // The menu strip lies above the client area, so a point on the bar gets a negative y here.
        // That is intended: the input functions take client coordinates even for the strip.
        ScreenToClient(frame, &client);
        nativeTestClick(frame, client.x, client.y, 0);
    }
    // Pass the frame for an entry of the bar and null for an entry of an open popup. Positions
    // start at 0 and count separators. A popup's entry has to be asked for while the popup is
    // open, as its place on the screen is not known earlier.
    void clickEntry(HWND hwnd, HMENU menu, UINT position)
    {
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(hwnd, menu, position, &r));
        clickScreen(centre(r));
    }
    // The move is sent through the frame although the popup lies over it: the menu loop goes by
    // the point on the screen, not by the window named here.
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
    // CheckMenuItem returns the state before the call: 0 when the mark was first set, MF_CHECKED
    // now that it is removed, and -1 when no entry has the identifier.
    EXPECT_EQ(CheckMenuItem(bar, kOne, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_CHECKED), DWORD(-1));
    EnableMenuItem(file, kGreyed, MF_ENABLED);
    EXPECT_EQ(GetMenuState(file, kGreyed, MF_BYCOMMAND) & MF_GRAYED, 0u);

    // Insert before an entry found by command; modify keeps the position.
    ASSERT_TRUE(InsertMenuA(file, kGreyed, MF_BYCOMMAND | MF_STRING, 12, "New"));
    // The greyed entry stood at position 2. The new one takes that place and pushes it to 3, and
    // Recent to 4.
    EXPECT_EQ(GetMenuItemID(file, 2), 12u);
    ASSERT_TRUE(ModifyMenuA(file, 12, MF_BYCOMMAND | MF_STRING, 12, "Renamed\tF5"));
    char text[64];
    // The length leaves out the terminator: 7 for "Renamed", 1 for the tab and 2 for "F5" make 10.
    // The shortcut text is part of the entry's string.
    EXPECT_EQ(GetMenuStringA(file, 2, text, int(sizeof text), MF_BYPOSITION), 10);
    EXPECT_STREQ(text, "Renamed\tF5");
    // Brings File back to four entries, on which the removal of Recent at position 3 further down
    // depends.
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
    // Both characters take three bytes in UTF-8. A buffer of 5 has room for 4 bytes and the
    // terminator, so the second character, which would end at byte 6, is left out whole. The
    // length reported back is that of the full text, 6.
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
    // Recent goes back into File so that it is owned again and destroyed along with the frame's
    // menus.
    ASSERT_TRUE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent"));
    // A menu inside itself would form a cycle, and searching by command or destroying, which both
    // go down through pop-up entries, would not end.
    EXPECT_FALSE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "self"));
    ASSERT_TRUE(DestroyMenu(view));
    EXPECT_FALSE(IsMenu(view));
    // -1 tells a refused handle from a valid empty menu, which has 0 entries.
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
    // A client rectangle starts at 0, so its bottom is its height. The strip accounts for the
    // whole difference to the window's height.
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
    // One pixel away from the first move, so this is a real change of position, yet still on the
    // strip.
    nativeTestMouseMove(frame, over.x, over.y + 1, 0);
    nativeTestPumpUntilIdle();
    auto moves = recordedOf({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    // GET_Y_LPARAM keeps the sign. Read with HIWORD, a y of -10 would come out as 65526 and this
    // check would fail.
    EXPECT_LT(GET_Y_LPARAM(moves[0].lparam), 0);
    ReleaseCapture();
}

TEST_F(MenuTest, AClickOnTheBarOpensThePullDownAndAClickChooses)
{
    // The script has to be ready before the click, because the menu loop asks for its first step
    // as soon as it has nothing else to do.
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
    // The last WM_MENUSELECT of a menu carries 0xFFFF in its flags, which tells the owner to clear
    // what it showed for the highlighted entry.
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
    // Three steps can run only if the menu was still open after the first two, so neither the
    // greyed entry nor the separator closed it.
    EXPECT_EQ(g_step, 3u);
    EXPECT_FALSE(openPopups() > 0);
}

TEST_F(MenuTest, CascadesOpenOnHoverAndChooseByClick)
{
    // Hover and click are separate steps because the loop must handle the move and open the
    // cascade first; only then does Recent's entry have a rectangle to click.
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
        // Declared outside the steps because the first fills them and the second reads them. Both
        // steps run before this turn of the loop ends, so the references they capture stay valid.
        RECT open{}, recent_entry{};
        // Works out the new place from the rectangle read before the move. Asking the menu again
        // would follow its own idea of where it is, which is the very thing under test.
        auto atMoved = [&c](const RECT &r) { return POINT{centre(r).x + c.dx, centre(r).y + c.dy}; };
        auto moveTo = [this](POINT screen) {
            ScreenToClient(frame, &screen);
            nativeTestMouseMove(frame, screen.x, screen.y, 0);
        };
        steps() = {[&] {
                       ASSERT_TRUE(GetMenuItemRect(nullptr, file, 0, &open));
                       ASSERT_TRUE(GetMenuItemRect(nullptr, file, 3, &recent_entry));
                       // The rectangles are read before this call; read afterwards, they could
                       // already include the offset, and it would be added twice.
                       moveOpenPopup(c.dx, c.dy);
                       moveTo(atMoved(c.through_cascade ? recent_entry : open));
                   },
                   [&] {
                       if (!c.through_cascade) return clickScreen(atMoved(open));
                       RECT one;
                       // The cascade opened after the move, so its rectangle is asked for now and
                       // needs no offset.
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
             // Alt alone only enters the bar, so Down must open the pull-down before Escape is
             // pressed: the script becomes Down, Escape. Inserting is fine here because no step is
             // running yet.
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
        // One wait per step means that the responder's own Escape was not needed. Had Escope
        // merely gone back to the bar, the loop would wait once more: 2 waits for a script of 1
        // step.
        EXPECT_EQ(g_menu_waits, int(steps().size())) << "the menu loop waited again after Escape";
        EXPECT_EQ(openPopups(), 0);
        EXPECT_EQ(recordedOf({WM_EXITMENULOOP}).size(), 1u);
        // A key after Escape is the window's own again.
        recordedMessages().clear();
        // If menu mode were still on, this key would be taken by the menu loop: the count of waits
        // would rise and no WM_KEYDOWN would reach the window.
        nativeTestKeyPress('Q', NATIVE_TEST_CONTROL);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(g_menu_waits, int(steps().size()));
        EXPECT_FALSE(recordedOf({WM_KEYDOWN}).empty());
    }
}

// The first key is pressed outside the menu and the rest become steps, so a case needs at least
// one key. When the keys run out with the menu still open, the responder closes it with Escape.
struct KeyCase {
    const char *name;
    std::vector<std::pair<UINT, UINT>> keys; // key, modifiers; the first ones start the menu
    std::vector<UINT> chosen;
};

TEST_F(MenuTest, TheKeyboardWalksAndChoosesAsUsersExpect)
{
    // Opening by Alt and a letter highlights the first entry that can be reached. From Open, Down
    // skips the separator and lands on the greyed entry; Up wraps to Recent, where Right opens the
    // cascade with One highlighted. Return on the greyed entry chooses nothing, hence the empty
    // list.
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
            // Copied into the step, because this variable is gone when the menu loop later runs
            // it.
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
// Returning false lets the recorder handle the message as usual. The record is checked here
// because lparam points to a structure that need not exist once the message has been handled.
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
    // Alt+F has already highlighted Open, so F1 must name that entry. The menu stays open after
    // the help message and is closed by the responder's Escape.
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
    // TrackPopupMenu runs the whole menu loop before it returns, so the script comes first. With
    // TPM_RETURNCMD the identifier is the result and no WM_COMMAND is sent, as the empty list
    // below shows.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, frame, nullptr), 72);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(commands(0).empty());

    steps() = {[&] { clickEntry(nullptr, popup, 1); }};
    // The first script left the index at 4. Without the reset this script of one step would count
    // as used up, and the responder would only press Escape.
    g_step = 0;
    // Without TPM_RETURNCMD the result only tells success. The command arrives as a message, so
    // the queue is pumped before it is looked for.
    EXPECT_TRUE(TrackPopupMenu(popup, 0, at.x, at.y, 0, frame, nullptr));
    nativeTestPumpUntilIdle();
    EXPECT_EQ(commands(0), std::vector<UINT>{72});

    recordedMessages().clear();
    steps() = {[&] { clickEntry(nullptr, popup, 0); }, [] { nativeTestKeyPress(VK_ESCAPE, 0); }};
    g_step = 0;
    // The click on the greyed entry leaves the menu open, so the second step has to close it, and
    // 0 then means that nothing was chosen.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, frame, nullptr), 0);
    EXPECT_EQ(g_step, 2u);

    // Near the screen's corner the menu moves inside the screen.
    steps() = {[&] {
        RECT r;
        // Position 1 is the last entry, so its right and bottom edges are the ones that would run
        // off the screen.
        ASSERT_TRUE(GetMenuItemRect(nullptr, popup, 1, &r));
        EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
        nativeTestKeyPress(VK_ESCAPE, 0);
    }};
    g_step = 0;
    TrackPopupMenu(popup, TPM_RETURNCMD, GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2,
                   0, frame, nullptr);
    // The checks on the position sit inside the step; this makes sure that they ran at all.
    EXPECT_EQ(g_step, 1u);
    DestroyMenu(popup);
}

// Menus near the screen's edges: a 1680x1050 screen, a window moved from
// the top to below the bottom, and a long menu beside File and Edit.
class MenuEdgeTest : public MenuTest {
protected:
    void TearDown() override
    {
        // The display's size and scale outlast the test, so the usual ones are put back, also
        // after a failed ASSERT.
        nativeTestSetDisplay(1920, 1080, 1.0);
        MenuTest::TearDown();
    }
    // The display, and a menu "Long" of count entries (identifiers from
    // kFirstLong) at the end of the bar.
    void useScreen(double scale, int count)
    {
        nativeTestSetDisplay(kScreenWidth, kScreenHeight, scale);
        // Each call adds a further menu. The tests delete the bar's entry 2 at the end of a case;
        // otherwise position 2 would go on naming the older Long.
        longer = CreatePopupMenu();
        for (int i = 0; i < count; i++)
            AppendMenuA(longer, MF_STRING, UINT(kFirstLong + i), ("Entry " + std::to_string(i)).c_str());
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(longer), "&Long");
        // The bar is already attached to the frame, and a change to an attached bar shows only
        // after DrawMenuBar.
        DrawMenuBar(frame);
    }
    void moveFrame(int x, int y) { SetWindowPos(frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }
    static RECT openPopupRect(void)
    {
        HWND popup = nullptr;
        EnumWindows(findPopup, reinterpret_cast<LPARAM>(&popup));
        // Stays all zero when no popup is open, which callers notice as a height of 0.
        RECT r = {};
        if (popup) GetWindowRect(popup, &r);
        return r;
    }
    // Whether the entry shows whole inside the open popup of its menu.
    static bool entryShows(HMENU menu, UINT position, const RECT &popup)
    {
        RECT r;
        return GetMenuItemRect(nullptr, menu, position, &r) && r.top >= popup.top &&
               r.bottom <= popup.bottom && r.left >= popup.left && r.right <= popup.right;
    }
    static constexpr int kScreenWidth = 1680, kScreenHeight = 1050;
    static constexpr UINT kFirstLong = 100;
    HMENU longer = nullptr;
};

// A pull-down that has no room below its title goes above it, and one that
// has room on neither side is cut to the larger one: it never covers the
// title, so the click that opened it runs nothing.
TEST_F(MenuEdgeTest, APullDownGoesAboveOrIsCutButNeverCoversItsTitle)
{
    // At scale 2 the rows are twice as high, so 14 entries are about as tall as 28 at scale 1.
    // Thirty entries at scale 2 come to roughly 30 / 14 * 630 = 1350 px, more than the screen's
    // 1050.
    struct PlaceCase {
        const char *name;
        double scale;
        int entries; // of Long: about 630 px at either scale, as the editor's Edit menu
        int window_top;
    };
    const PlaceCase cases[] = {
        {"top", 1.0, 28, 0},
        {"middle", 1.0, 28, 420},
        {"lower middle", 1.0, 28, 500},
        {"low", 1.0, 28, 824},
        {"bottom", 1.0, 28, 1025},
        {"partly below the screen", 1.0, 28, 1040},
        {"top, scale 2", 2.0, 14, 0},
        {"middle, scale 2", 2.0, 14, 500},
        {"bottom, scale 2", 2.0, 14, 1000},
        {"taller than the screen, scale 2", 2.0, 30, 300},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        useScreen(c.scale, c.entries);
        moveFrame(600, c.window_top);
        for (UINT title = 0; title < 3; title++) {
            SCOPED_TRACE(title);
            HMENU menu = GetSubMenu(bar, int(title));
            recordedMessages().clear();
            g_step = 0;
            RECT popup = {}, title_rect = {};
            bool cut = false;
            // Rectangles are taken while the menu is open and judged after it closed. The menu
            // counts as cut when its last entry does not show whole.
            steps() = {[&] {
                popup = openPopupRect();
                ASSERT_TRUE(GetMenuItemRect(frame, bar, title, &title_rect));
                cut = !entryShows(menu, UINT(GetMenuItemCount(menu) - 1), popup);
                nativeTestKeyPress(VK_ESCAPE, 0);
            }};
            clickEntry(frame, bar, title);
            nativeTestPumpUntilIdle();
            // Had the opening click also chosen an entry or closed the menu, the loop would not
            // have waited and the step would not have run.
            EXPECT_EQ(g_step, 1u) << "the click ended the menu";
            EXPECT_TRUE(commands(0).empty()) << "the click on the title ran a command";
            ASSERT_GT(popup.bottom, popup.top);
            EXPECT_GE(popup.top, 0);
            EXPECT_LE(popup.bottom, kScreenHeight);
            EXPECT_GE(popup.left, 0);
            EXPECT_LE(popup.right, kScreenWidth);
            // Only the part of the title on the screen counts. With the window at 1040 the title
            // ends past 1050, so its bottom is taken as 1050 and no room is left below it.
            int visible_top = std::max(0, int(title_rect.top));
            int visible_bottom = std::min(kScreenHeight, int(title_rect.bottom));
            // Bottom edges are exclusive, so a menu that starts exactly where the title ends does
            // not cover it.
            bool below = popup.top >= visible_bottom, above = popup.bottom <= visible_top;
            ASSERT_TRUE(below || above)
                << "the menu covers its title: menu " << popup.top << ".." << popup.bottom << ", title "
                << title_rect.top << ".." << title_rect.bottom;
            EXPECT_EQ(below ? popup.top : popup.bottom, below ? visible_bottom : visible_top)
                << "the menu does not open next to its title";
            int room_below = kScreenHeight - visible_bottom, room_above = visible_top;
            if (!cut && above) {
                // Above is right only when below was too small: a menu 630 px high with 700 px
                // free below must open below.
                EXPECT_GT(popup.bottom - popup.top, room_below) << "above though it fitted below";
            }
            if (cut) {
                // A cut menu has to fill the larger side completely. With a title from 300 to 340
                // that is 1050 - 340 = 710 px below rather than 300 above.
                EXPECT_EQ(popup.bottom - popup.top, std::max(room_below, room_above));
            }
        }
        // Destroys this case's Long as well, so the next one is appended at position 2 again.
        DeleteMenu(bar, 2, MF_BYPOSITION);
    }
}

// A cascade opens beside its entry, to the left where the right has no
// room, and moves up to stay on the screen: it never covers the entry.
TEST_F(MenuEdgeTest, ACascadeAtTheScreensCornerStaysBesideItsEntry)
{
    useScreen(1.0, 4);
    for (int i = 0; i < 20; i++)
        AppendMenuA(recent, MF_STRING, UINT(200 + i), "A longer entry of the cascade");
    moveFrame(kScreenWidth - 300, kScreenHeight - 40);
    RECT entry = {}, first = {}, last = {};
    // The first step opens the cascade and the second only measures it. Nothing is clicked, and
    // the responder's repeated Escape closes both levels.
    steps() = {[&] { moveToEntry(file, 3); },
               [&] {
                   ASSERT_TRUE(GetMenuItemRect(nullptr, file, 3, &entry));
                   ASSERT_TRUE(GetMenuItemRect(nullptr, recent, 0, &first));
                   ASSERT_TRUE(GetMenuItemRect(nullptr, recent, UINT(GetMenuItemCount(recent) - 1), &last));
               }};
    clickEntry(frame, bar, 0);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(g_step, 2u);
    // An overlap of up to two pixels at the edge is accepted; more would mean that the cascade
    // covers its entry.
    EXPECT_LE(first.right, entry.left + 2) << "the cascade is not to the left of its entry";
    EXPECT_GE(first.left, 0);
    EXPECT_GE(first.top, 0);
    EXPECT_LE(last.bottom, kScreenHeight) << "the cascade goes past the screen's bottom";
    EXPECT_TRUE(commands(0).empty());
}

// Pressing where a menu then opens and releasing there runs nothing; a
// release after the pointer went onto an entry chooses it, as does a
// later click.
TEST_F(MenuEdgeTest, TheReleaseOfThePressThatOpenedAMenuChoosesOnlyAnEntryMovedTo)
{
    useScreen(1.0, 4);
    HMENU popup = CreatePopupMenu();
    for (UINT id = 71; id < 76; id++) AppendMenuA(popup, MF_STRING, id, "Choice");
    // The hook below captures nothing and reaches the menu through this static.
    static HMENU s_popup;
    s_popup = popup;
    // A press in the client area opens the menu centred on the pointer.
    recorderHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM lparam, LRESULT *) {
        if (message != WM_RBUTTONDOWN && message != WM_LBUTTONDOWN) return false;
        POINT at = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        ClientToScreen(hwnd, &at);
        // TPM_RIGHTBUTTON lets the right button choose as well; without it the release of a right
        // press could not select an entry.
        UINT align = TPM_CENTERALIGN | TPM_VCENTERALIGN | (message == WM_RBUTTONDOWN ? TPM_RIGHTBUTTON : 0);
        UINT chosen = UINT(TrackPopupMenu(s_popup, align | TPM_RETURNCMD, at.x, at.y, 0, hwnd, nullptr));
        // A result of 0 means that nothing was chosen. Other results are posted with code 0 and
        // lParam 0, the form that commands(0) collects, so popup and bar cases are checked alike.
        if (chosen) PostMessageA(hwnd, WM_COMMAND, chosen, 0);
        return true;
    };
    auto entryCentre = [](HMENU menu, UINT position) {
        RECT r = {};
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a lambda that returns a point.
        EXPECT_TRUE(GetMenuItemRect(nullptr, menu, position, &r));
        return centre(r);
    };
    auto moveTo = [this](POINT screen) {
        ScreenToClient(frame, &screen);
        nativeTestMouseMove(frame, screen.x, screen.y, 0);
    };
    auto release = [this](POINT screen, int button) {
        ScreenToClient(frame, &screen);
        nativeTestMouseButton(frame, screen.x, screen.y, button, 0, 0);
    };
    RECT file_title;
    ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &file_title));
    POINT in_client = {200, 150};
    ClientToScreen(frame, &in_client);

    struct ReleaseCase {
        const char *name;
        POINT press; // screen; a press on File opens it, in the client area the popup menu
        int button;
        std::vector<std::function<void()>> then; // run while the menu is open, one per wait
        std::vector<UINT> chosen;
    };
    const POINT file_centre = centre(file_title);
    // The popup has five entries, 71 to 75, and is centred on the press, so the pointer starts
    // over the middle one, 73. Position 3 is therefore the next entry, 74, and position 1 is 72.
    ReleaseCase cases[] = {
        {"right press, released on the menu centred on it",
         in_client,
         1,
         {[&] { release(in_client, 1); }},
         {}},
        {"right press, moved within its entry, released",
         in_client,
         1,
         {[&] {
              // Two pixels right and one down stay within the middle entry, so this movement must
              // not count as going onto an entry.
              moveTo(POINT{in_client.x + 2, in_client.y + 1});
          },
          [&] { release(in_client, 1); }},
         {}},
        {"right press, moved onto the next entry, released there",
         in_client,
         1,
         {[&] { moveTo(entryCentre(popup, 3)); }, [&] { release(entryCentre(popup, 3), 1); }},
         {74}},
        {"right press released, then a click on an entry",
         in_client,
         1,
         {[&] { release(in_client, 1); },
          [&] {
              POINT at = entryCentre(popup, 1);
              ScreenToClient(frame, &at);
              nativeTestClick(frame, at.x, at.y, 0);
          }},
         {72}},
        {"left press, released on the menu centred on it",
         in_client,
         0,
         {[&] { release(in_client, 0); }},
         {}},
        {"press on File, dragged onto Open, released",
         file_centre,
         0,
         {[&] { moveTo(entryCentre(file, 0)); }, [&] { release(entryCentre(file, 0), 0); }},
         {kOpen}},
        {"press on File, released on File", file_centre, 0, {[&] { release(file_centre, 0); }}, {}},
    };
    for (ReleaseCase &c : cases) {
        SCOPED_TRACE(c.name);
        recordedMessages().clear();
        g_step = 0;
        // Copied, so the case's own list still tells how many steps were expected after the menu
        // has closed.
        steps() = c.then;
        nativeTestAdvanceClock(1000); // not a double click
        POINT press = c.press;
        ScreenToClient(frame, &press);
        // Only the press is sent here. The release comes from a step, while the menu is already
        // open.
        nativeTestMouseButton(frame, press.x, press.y, c.button, 1, 0);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(g_step, c.then.size());
        EXPECT_EQ(commands(0), c.chosen);
        EXPECT_EQ(openPopups(), 0);
    }
    // Removed before the menu is destroyed, so no later press can track the dead handle kept in
    // the static.
    recorderHook() = nullptr;
    DestroyMenu(popup);
}

// A menu taller than the screen shows what fits between two scroll
// arrows: the keys, the arrows and the wheel reach every entry.
TEST_F(MenuEdgeTest, AMenuTallerThanTheScreenScrollsToEveryEntry)
{
    struct TallCase {
        const char *name;
        double scale;
        int entries;
        bool popup_menu; // else the bar's Long
    };
    const TallCase cases[] = {
        {"pull-down", 1.0, 60, false},
        {"pull-down, scale 2", 2.0, 30, false},
        {"popup menu near the bottom right", 1.0, 60, true},
    };
    for (const TallCase &c : cases) {
        SCOPED_TRACE(c.name);
        useScreen(c.scale, c.entries);
        moveFrame(100, 300);
        // With 60 entries the identifiers run from 100 to 159.
        const UINT last = kFirstLong + UINT(c.entries) - 1;
        // The two ways differ in timing: the click on the bar leaves the tracking to message
        // handling, while TrackPopupMenu has finished when it returns. Posting its result makes
        // both end in a WM_COMMAND.
        auto open = [&] {
            if (!c.popup_menu) return clickEntry(frame, bar, 2);
            UINT chosen = UINT(TrackPopupMenu(longer, TPM_RETURNCMD, kScreenWidth - 5, kScreenHeight - 5, 0,
                                              frame, nullptr));
            if (chosen) PostMessageA(frame, WM_COMMAND, chosen, 0);
        };

        // Keys: Down walks to every entry, each shown whole when it is the
        // hot one; Return chooses the last.
        std::set<UINT> shown_hot;
        steps().clear();
        // Opened by a click or by the call, the menu has no entry highlighted, so the first Down
        // goes to entry 0. Step i therefore checks entry i - 1 before it presses Down again, and
        // 60 presses reach entry 59.
        for (int i = 0; i < c.entries; i++)
            steps().push_back([&, i] {
                if (i > 0) {
                    RECT popup = openPopupRect();
                    ASSERT_LE(popup.bottom - popup.top, kScreenHeight);
                    if (entryShows(longer, UINT(i - 1), popup)) shown_hot.insert(UINT(i - 1));
                }
                nativeTestKeyPress(VK_DOWN, 0);
            });
        // The last Down has no following step in the loop to check its entry, so that is done
        // here, before Return closes the menu.
        steps().push_back([&] {
            if (entryShows(longer, UINT(c.entries - 1), openPopupRect()))
                shown_hot.insert(UINT(c.entries - 1));
            nativeTestKeyPress(VK_RETURN, 0);
        });
        recordedMessages().clear();
        g_step = 0;
        open();
        nativeTestPumpUntilIdle();
        // A set counts an entry once however often it was seen, so the full count means that none
        // was left out.
        EXPECT_EQ(shown_hot.size(), size_t(c.entries)) << "entries shown when reached by Down";
        EXPECT_EQ(commands(0), std::vector<UINT>{last});

        // The mouse: the wheel goes to the end and back to the first entry,
        // which the pointer then highlights; resting on the lower arrow (an
        // entry a tick of the clock) brings in the last, which a click
        // chooses.
        bool first_hot = false;
        // Negative notches turn toward the end of the menu. One notch for each entry is more than
        // enough to get there, as part of the menu shows from the start; those left over must
        // change nothing.
        auto turnWheel = [this](int notches) {
            POINT middle = centre(openPopupRect());
            ScreenToClient(frame, &middle);
            for (int notch = 0; notch < std::abs(notches); notch++)
                nativeTestWheel(frame, middle.x, middle.y, notches > 0 ? 1 : -1, 0, 0);
        };
        // The pointer is moved in one step and the highlight read in the next, because the menu
        // loop has to handle the move in between.
        steps() = {[&] { turnWheel(-c.entries); }, [&] { turnWheel(c.entries); },
                   [&] { moveToEntry(longer, 0); },
                   [&] {
                       auto selects = recordedOf({WM_MENUSELECT});
                       first_hot = !selects.empty() && LOWORD(selects.back().wparam) == kFirstLong;
                   }};
        // Two ticks for each entry, 120 for 60 entries, are more than the scrolling needs. The
        // surplus also checks that resting on the arrow at the end keeps the menu open.
        for (int tick = 0; tick < 2 * c.entries; tick++)
            steps().push_back([&] {
                RECT popup = openPopupRect();
                POINT arrow = {(popup.left + popup.right) / 2, popup.bottom - 4};
                ScreenToClient(frame, &arrow);
                nativeTestMouseMove(frame, arrow.x, arrow.y, 0);
                // The test moves the clock itself, so scrolling does not depend on how fast the
                // machine runs.
                nativeTestAdvanceClock(100);
            });
        steps().push_back([&] { clickEntry(nullptr, longer, UINT(c.entries - 1)); });
        recordedMessages().clear();
        g_step = 0;
        open();
        nativeTestPumpUntilIdle();
        // The menu has to stay open through all the ticks and end with the click in the last step;
        // had it closed early, steps would be left over.
        EXPECT_EQ(g_step, steps().size());
        EXPECT_TRUE(first_hot) << "the wheel did not bring the first entry back under the pointer";
        EXPECT_EQ(commands(0), std::vector<UINT>{last});
        EXPECT_EQ(openPopups(), 0);
        DeleteMenu(bar, 2, MF_BYPOSITION);
    }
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
    // With a null destination the function copies nothing and returns the number of entries.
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
        // The messages are taken out by hand because TranslateAcceleratorA has to see the key
        // before it is dispatched. If the key does not turn up, taken stays -1.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Keys pressed with Alt arrive as WM_SYSKEYDOWN, so Alt+X would be missed by looking
            // for WM_KEYDOWN alone.
            if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == c.key) {
                taken = TranslateAcceleratorA(frame, table, &msg) ? 0 : -1;
                continue;
            }
            // The modifier's own key message is dropped, so that Alt or Ctrl starts nothing in the
            // window that could disturb the case.
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) continue;
            DispatchMessageA(&msg);
        }
        std::vector<UINT> sent = commands(1);
        if (c.command > 0) {
            EXPECT_EQ(taken, 0);
            EXPECT_EQ(sent, std::vector<UINT>{UINT(c.command)});
        } else {
            // Here the command is -1 or 0 and equals the expected value of taken: Ctrl+Shift+O is
            // left to the window, while Ctrl+G is taken without sending anything.
            EXPECT_EQ(taken, c.command);
            EXPECT_TRUE(sent.empty());
        }
    }
    ASSERT_TRUE(DestroyAcceleratorTable(table));
    // A key message built by hand that matched F5 while the table lived. After its destruction the
    // handle must be refused, so the result is 0.
    MSG msg = {frame, WM_KEYDOWN, kVkF5, 0, 0, {0, 0}, 0};
    EXPECT_EQ(TranslateAcceleratorA(frame, table, &msg), 0);
    EXPECT_FALSE(DestroyAcceleratorTable(table));
}

TEST(VkKeyScan, CharactersMapToTheirKeysAndShift)
{
    // The low byte is the virtual key and 0x100 stands for Shift. A letter's key has the code of
    // its capital, so 'a' gives 'A' alone and 'Z' gives 0x100 | 0x5A = 0x15A. A character without
    // a key gives -1.
    const struct {
        char c;
        short expected;
    } cases[] = {{'a', 'A'},          {'Z', 0x100 | 'Z'},         {'7', '7'},
                 {'-', VK_OEM_MINUS}, {'+', 0x100 | VK_OEM_PLUS}, {' ', VK_SPACE},
                 {'\x01', -1}};
    for (const auto &c : cases) EXPECT_EQ(VkKeyScanA(c.c), c.expected) << int(c.c);
}

} // namespace
