#pragma once
// Helpers for the tests of the wave window's components: finding a
// component by name, walking the menu bar and tool bar in order, the
// golden list of labels, and a pump that lets shortcuts reach the menus
// as the toolkit's own loop does.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "editor_harness.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/menu.h"
#include "toolkit/widgets/tool_bar.h"
#include "toolkit/win/window_proc.h"

namespace menu_test {

// The first component of that name below root, depth first.
inline AxComponent *find(AxComponent *root, std::string_view name)
{
    if (!root) return nullptr;
    for (AxComponent *child = axGetChild(root); child; child = axGetNextSibling(child)) {
        const char *child_name = axGetName(child);
        if (child_name && name == child_name) return child;
        if (AxComponent *found = find(child, name)) return found;
    }
    return nullptr;
}

// The wave windows of the ring without the clipboard window.
inline std::vector<OvWindowRec *> openWindows(void)
{
    std::vector<OvWindowRec *> out;
    for (OvWindowRec *window : editor_harness::windows())
        if (!ovIsClipboardWindow(window)) out.push_back(window);
    return out;
}

// One named entry of a bar as the golden list describes it.
struct Entry {
    std::string name;
    std::string kind; // menu, submenu, item, check, radio, tool, check tool
    std::string group;
    std::string level;
    std::string title; // menu title or tool tip
};

inline std::string kindOf(AxComponent *component)
{
    if (axIsToolItem(component)) return axIsCheckToolItem(component) ? "check tool" : "tool";
    if (axIsMenu(component)) return axIsSubMenu(component) ? "submenu" : "menu";
    if (axIsCheckBoxMenuItem(component)) return "check";
    if (axIsRadioButtonMenuItem(component)) return "radio";
    return "item";
}

inline std::string text(const char *value) { return value ? value : ""; }

// The entries below a menu, in order; separators, the print targets and
// the plug-in information items in their submenus (the installed
// plug-ins, not the bar's own vocabulary) left out.
inline void walkMenu(AxComponent *menu, std::vector<Entry> *out)
{
    for (AxComponent *child = axGetChild(menu); child; child = axGetNextSibling(child)) {
        if (axIsMenuSeparator(child)) continue;
        std::string name = text(axGetName(child));
        std::string kind = kindOf(child);
        bool is_menu = kind == "menu" || kind == "submenu";
        AxComponentPart &c = child->component;
        out->push_back(Entry{name, kind, is_menu ? "-" : std::to_string(c.group_id),
                             is_menu ? "-" : std::to_string(c.sense_level), text(c.title)});
        if (is_menu && name != "drawingPluginSubMenu" && name != "pluginInfo") walkMenu(child, out);
    }
}

// The access key of a menu title: the character after its first single
// "&", lower case ("&&" is a plain ampersand); 0 when it has none.
inline int accessKeyOf(const char *title)
{
    for (const char *p = title; p && *p; p++) {
        if (*p != '&' || !p[1]) continue;
        if (p[1] == '&') {
            p++;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(p[1]);
        return c < 0x80 ? tolower(c) : c;
    }
    return 0;
}

// Every menu below root (root too, when it is one), with what is wrong
// with its access keys: a key that two of its entries share, or one that
// is not a letter or digit that a keyboard types.
inline void checkAccessKeys(AxComponent *menu, const std::string &where)
{
    std::map<int, std::string> taken;
    for (AxComponent *child = axGetChild(menu); child; child = axGetNextSibling(child)) {
        if (axIsMenuSeparator(child)) continue;
        const char *title = child->component.title;
        if (axIsMenu(child)) checkAccessKeys(child, where + " > " + text(title));
        int key = accessKeyOf(title);
        if (!key) continue;
        EXPECT_TRUE(key < 0x80 && isalnum(key)) << where << ": \"" << text(title) << "\"";
        auto [it, added] = taken.emplace(key, text(title));
        EXPECT_TRUE(added) << where << ": \"" << it->second << "\" and \"" << text(title)
                           << "\" share the key " << char(toupper(key));
    }
}

// Tool buttons are named by their picture: toolIcon<n>.
inline void walkToolBar(AxComponent *bar, std::vector<Entry> *out)
{
    for (AxComponent *child = axGetChild(bar); child; child = axGetNextSibling(child)) {
        if (!axIsToolItem(child)) continue;
        int icon = axGetIntParam(child, "iBitmapIndex", -1);
        if (icon < 0) continue; // a separator
        AxComponentPart &c = child->component;
        out->push_back(Entry{"toolIcon" + std::to_string(icon), kindOf(child), std::to_string(c.group_id),
                             std::to_string(c.sense_level), text(c.description)});
    }
}

// The golden list: name, kind, group, level, key, English, Japanese.
struct GoldenRow {
    std::string name, kind, group, level, key, english, japanese;
};

inline std::vector<GoldenRow> readGolden(const std::string &path)
{
    std::vector<GoldenRow> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '\t')) fields.push_back(field);
        if (fields.size() != 7) {
            ADD_FAILURE() << "bad golden line: " << line;
            continue;
        }
        rows.push_back(
            GoldenRow{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
    return rows;
}

// Dispatches until nothing waits, shortcuts first as the toolkit's loop
// does.
inline void pumpWithShortcuts(void)
{
    MSG msg;
    for (int n = 0; n < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); n++) {
        if (msg.message == WM_QUIT) continue;
        if (axTranslateAllAcceleratorWin(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// What the toolkit's main loop does before its first fetch: the initial
// sense levels, and painting from now on; then every window is painted.
inline void enterMainLoop(void)
{
    axSetInitSenseLevel();
    if (AxTopLevel *top = axGetTopLevel()) top->arch.realized = 1;
    for (OvWindowRec *window : editor_harness::windows())
        if (HWND hwnd = axGetWindowHandleWin(window->frame))
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    pumpWithShortcuts();
}

} // namespace menu_test
