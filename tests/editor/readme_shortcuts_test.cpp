// The README's table of keyboard shortcuts is made from the menus: the
// menu bar's own table (app/command/menu_bar.cpp) and the popup menu of the
// canvas as built, each key's label as the menus show it. The table between
// the README's marker lines must be the one made here, so that it cannot
// drift from the menus; ORVANE_PRINT_SHORTCUTS=1 prints the table to paste.
// And what the README says of the Alt key: an Alt+letter that a shortcut
// takes runs it (Alt+F pages forward instead of opening the File menu);
// only the menus whose letters no shortcut takes open by Alt+letter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/command/menu_bar.h"
#include "app/wave/wave_access.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/menu.h"
#include "toolkit/win/menu_win.h"

namespace {

using namespace editor_harness;
using menu_test::openWindows;

const char kBeginMarker[] = "<!-- shortcuts:begin";
const char kEndMarker[] = "<!-- shortcuts:end -->";

// A menu title without its mnemonic markers ("&File" is "File", "&&" an
// ampersand).
std::string plainTitle(const char *title)
{
    std::string plain;
    for (const char *p = title ? title : ""; *p; p++) {
        if (*p == '&' && p[1] != '&') continue;
        if (*p == '&') p++;
        plain += *p;
    }
    return plain;
}

// The label the menus show for a shortcut text, with or without the
// Ctrl/Alt swap of -acswap; empty when the text sets no key.
std::string keyLabel(const char *shortcut, bool swapped)
{
    if (!shortcut || !shortcut[0]) return std::string();
    char text[192] = "";
    snprintf(text, sizeof text, "%s", shortcut);
    if (swapped) axSwapShortcutPrefixWin(text);
    int flags = 0, key = 0;
    char label[32] = "";
    return axGetShortcutKeyWin(text, &flags, &key, label) ? label : std::string();
}

struct TableRows {
    std::string text;
    std::set<std::string> shortcuts; // the shortcut texts listed
};

void addRow(TableRows *rows, const std::string &where, const char *title, const char *shortcut)
{
    std::string key = keyLabel(shortcut, false);
    if (key.empty() || rows->shortcuts.count(shortcut)) return;
    rows->shortcuts.insert(shortcut);
    rows->text +=
        "| " + where + " | " + plainTitle(title) + " | " + key + " | " + keyLabel(shortcut, true) + " |\n";
}

// The menu bar's entries that have a key, in the bar's order, from its table.
void addMenuBar(TableRows *rows)
{
    int count = 0;
    const OvMenuEntry *entries = ovGetMenuBarEntries(&count);
    std::string menu, submenu;
    for (int i = 0; i < count; i++) {
        const OvMenuEntry &entry = entries[i];
        switch (entry.kind) {
        case OV_MENU_ENTRY_MENU:
            menu = plainTitle(axGetString(entry.title_key));
            submenu.clear();
            continue;
        case OV_MENU_ENTRY_SUBMENU: submenu = " > " + plainTitle(axGetString(entry.title_key)); continue;
        case OV_MENU_ENTRY_SUBMENU_END: submenu.clear(); continue;
        default: addRow(rows, menu + submenu, axGetString(entry.title_key), entry.shortcut);
        }
    }
}

// The popup menu's entries with a key that the bar does not have.
void addPopup(TableRows *rows, AxComponent *menu, const std::string &where)
{
    for (AxComponent *child = axGetChild(menu); child; child = axGetNextSibling(child)) {
        if (axIsMenu(child))
            addPopup(rows, child, where + " > " + plainTitle(child->component.title));
        else if (axIsMenuItem(child))
            addRow(rows, where, child->component.title, AX_MENU_ITEM(child)->shortcut);
    }
}

// The Markdown table of the keys of a wave window's menus.
std::string shortcutTable(OvWindowRec *window)
{
    TableRows rows;
    rows.text = "| Menu | Command | Key | Key with `-acswap` |\n|---|---|---|---|\n";
    addMenuBar(&rows);
    AxComponent *popup = window->canvas ? menu_test::find(window->canvas, "popupMenu") : nullptr;
    if (popup) addPopup(&rows, popup, "Right-button menu");
    return popup ? rows.text : std::string();
}

// The lines between the README's marker lines; empty when a marker is
// missing.
std::string readmeTable(void)
{
    std::ifstream in(std::string(AX_FIXTURE_DIR) + "/../../README.md");
    std::string line, table;
    bool inside = false, closed = false;
    while (std::getline(in, line)) {
        if (line.rfind(kBeginMarker, 0) == 0) {
            inside = true;
            continue;
        }
        if (inside && line == kEndMarker) {
            closed = true;
            break;
        }
        if (inside) table += line + "\n";
    }
    return closed ? table : std::string();
}

class ReadmeShortcutsTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }
};

OvWindowRec *startWithOneFile(void)
{
    startEditor({writeWav("keys.wav", 8000, 40000)});
    menu_test::enterMainLoop();
    std::vector<OvWindowRec *> open = openWindows();
    return open.size() == 1 ? open[0] : nullptr;
}

TEST_F(ReadmeShortcutsTest, ReadmeTableIsTheOneMadeFromTheMenus)
{
    OvWindowRec *window = startWithOneFile();
    ASSERT_NE(window, nullptr);
    const std::string made = shortcutTable(window);
    if (const char *print = getenv("ORVANE_PRINT_SHORTCUTS"); print && print[0] == '1')
        printf("%s", made.c_str());
    // The table knows the keys the README's prose names.
    for (const char *row :
         {"| File | Open... | Ctrl+O | Alt+O |", "| Page | Forward | Alt+F | Ctrl+F |",
          "| Page | Select | Alt+Space | Ctrl+Space |", "| Sound | Enable Synchronous Play | F | F |",
          "| File > Label | Save Label | Ctrl+L | Alt+L |",
          "| Right-button menu > Edit | Paste | Ctrl+V | Alt+V |"})
        EXPECT_NE(made.find(row), std::string::npos) << row;
    EXPECT_EQ(readmeTable(), made)
        << "the README's shortcut table differs from the menus; put this one between its "
           "marker lines:\n"
        << made;
}

// A shortcut typed into the window, shortcuts first as the toolkit's loop
// takes them.
void typeInto(OvWindowRec *window, UINT key, UINT modifiers)
{
    HWND hwnd = axGetWindowHandleWin(window->frame);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    nativeTestKeyPress(key, modifiers);
    menu_test::pumpWithShortcuts();
}

TEST_F(ReadmeShortcutsTest, AltLettersThatShortcutsTakeRunThemAndTheOthersOpenTheirMenus)
{
    OvWindowRec *window = startWithOneFile();
    ASSERT_NE(window, nullptr);
    const int64_t total = ovGetTotalLength(window->wave);
    int menus_opened = 0;
    Responder &r = responder();
    auto closeMenu = [&] {
        menus_opened++;
        nativeTestKeyPress(VK_ESCAPE, 0);
    };
    r.menu_steps = {closeMenu, closeMenu, closeMenu, closeMenu, closeMenu};
    r.next_menu_step = 0;

    typeInto(window, 'I', NATIVE_TEST_ALT); // View > Zoom In
    ASSERT_LT(window->length, total);
    typeInto(window, 'A', NATIVE_TEST_ALT); // Page > Head, not Select All (Ctrl+A)
    EXPECT_EQ(window->offset, 0);
    EXPECT_EQ(window->sel_st, -1);
    typeInto(window, 'F', NATIVE_TEST_ALT); // Page > Forward, not the File menu
    EXPECT_GT(window->offset, 0);
    typeInto(window, 'E', NATIVE_TEST_ALT); // Page > Tail, not the Edit menu
    const int64_t tail = window->offset;
    EXPECT_EQ(tail + window->length, total);
    typeInto(window, 'B', NATIVE_TEST_ALT); // Page > Backward
    EXPECT_LT(window->offset, tail);
    typeInto(window, 'P', NATIVE_TEST_ALT); // Page > Previous Window, not the Page menu
    typeInto(window, 'V', NATIVE_TEST_ALT); // the popup's Divide Region Label, not the View menu
    EXPECT_EQ(menus_opened, 0) << "an Alt+letter that a shortcut takes opened a menu";

    typeInto(window, 'S', NATIVE_TEST_ALT); // the Sound menu's letter
    EXPECT_EQ(menus_opened, 1);
    typeInto(window, 'H', NATIVE_TEST_ALT); // the Help menu's
    EXPECT_EQ(menus_opened, 2);
    typeInto(window, VK_F10, 0); // the bar, from its first menu
    EXPECT_EQ(menus_opened, 3);
    typeInto(window, VK_MENU, 0); // Alt pressed and let go alone: the same
    EXPECT_EQ(menus_opened, 4);
}

} // namespace
