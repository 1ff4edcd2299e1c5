// The desktop's DPI and colour-scheme preference, announced to every
// top-level window as the messages a desktop change brings.
#include <glib.h>

#include <string>
#include <vector>

#include "native/message/message.h"
#include "native/paint/paint.h"
#include "native/shell/shell.h"
#include "native/shell/shell_internal.h"
#include "native/window/window_internal.h"

namespace {

int g_dark; // GUI thread

std::vector<HWND> topLevelWindows(void)
{
    std::vector<HWND> out;
    if (NativeWindow *desktop = nativeDesktop())
        for (NativeWindow *top : desktop->children) out.push_back(top->handle);
    return out;
}

bool themeNameSaysDark(const char *name)
{
    if (!name) return false;
    std::string lower = name;
    for (char &c : lower) c = char(g_ascii_tolower(c));
    return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, "dark") == 0;
}

} // namespace

int nativeShellThemeIsDark(int prefer_dark, const char *forced_theme, const char *desktop_theme)
{
    // A forced theme replaces the desktop's theme and its preferred variant,
    // as GTK draws its own dialogs then: its name alone decides.
    if (forced_theme && forced_theme[0]) return themeNameSaysDark(forced_theme) ? 1 : 0;
    return prefer_dark || themeNameSaysDark(desktop_theme) ? 1 : 0;
}

void nativeShellSetDesktopDark(int dark) { g_dark = dark ? 1 : 0; }

int nativeDesktopPrefersDark(void) { return g_dark; }

void nativeAnnounceDesktopDark(int dark)
{
    NATIVE_GUI_OR();
    dark = dark ? 1 : 0;
    if (dark == g_dark) return;
    g_dark = dark;
    static const char kColorSet[] = "ImmersiveColorSet";
    for (HWND hwnd : topLevelWindows()) SendMessageA(hwnd, WM_SETTINGCHANGE, 0, LPARAM(kColorSet));
}

void nativeAnnounceDpi(int dpi)
{
    NATIVE_GUI_OR();
    for (HWND hwnd : topLevelWindows()) {
        RECT rect;
        if (GetWindowRect(hwnd, &rect))
            SendMessageA(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&rect));
    }
}

HWND SetParent(HWND child, HWND new_parent)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = nativeWindowFromHandle(child);
    NativeWindow *parent = nativeWindowFromHandle(new_parent);
    if (!window || !parent || nativeIsTopLevel(window) || !window->parent) return nullptr;
    for (NativeWindow *up = parent; up; up = up->parent)
        if (up == window) return nullptr; // a window cannot go under its own subtree
    NativeWindow *old = window->parent;
    if (old == parent) return old->handle;
    InvalidateRect(old->handle, nullptr, TRUE);
    std::vector<NativeWindow *> &siblings = old->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (*it == window) {
            siblings.erase(it);
            break;
        }
    parent->children.push_back(window);
    window->parent = parent;
    InvalidateRect(child, nullptr, TRUE);
    return old->handle;
}
