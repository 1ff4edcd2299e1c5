// DPI scaling, the desktop's dark preference, version tests and help
// folders opened in the browser.
#include "toolkit/win/dpi.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/debug.h"
#include "base/folders.h"
#include "base/kanji/locale.h"
#include "base/memory.h"
#include "native/controls/controls.h"
#include "toolkit/core/component.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/strings.h"
#include "toolkit/core/toplevel.h"

namespace {

// Converts sizes between 96-per-inch units and real pixels, answers questions about the Windows
// version and the dark theme, and opens help pages in the browser. Much of it reads the top level:
// its stored DPI, version record, dark state and help path, with a neutral answer (96 DPI, 0 or
// null) when there is no top level. A help request goes from axDisplayHelp to axDisplayHelpArch,
// which joins a topic to the folder found by axGetHelpFileWin and passes on a file URL. That
// folder is cached, so a changed language or help path has no effect on it until axResetHelp is
// called.
const int kBaseDpi = 96;

// The help folder: computed once per top level (GUI thread).
std::string g_help_folder;
bool g_help_computed;

int systemDpi(bool vertical)
{
    AxTopLevel *top = axGetTopLevel();
    int dpi = top ? (vertical ? top->arch.dpi_y : top->arch.dpi_x) : 0;
    // Without a top level (or before its DPI is read) sizes stay as given.
    return dpi > 0 ? dpi : kBaseDpi;
}

// Holds for sizes of zero and up, because the cast cuts toward zero: 22.5 becomes 23.0 and then
// 23.
int roundHalfUp(double v) { return int(v + 0.5); }

bool isFolder(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string languageId(void)
{
    char id[32];
    // The result becomes part of a folder name, so a failed lookup falls back to "en" and not to
    // an empty string.
    if (!axGetLocaleLanguage(axGetLanguage(), id, sizeof(id))) return "en";
    return id;
}

// A topic may not climb out of the help folder.
bool safeTopic(const std::string &path)
{
    if (path.empty() || path[0] == '/') return false;
    size_t at = 0;
    while (at <= path.size()) {
        // Whole parts between slashes are compared, so "a/../b" is refused while "a..b/c" passes.
        // After a trailing slash, at equals the size, where substr still yields an empty part and
        // the loop ends.
        size_t end = path.find('/', at);
        std::string part = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (part == "..") return false;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return true;
}

std::string percentEncoded(const std::string &path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a signed byte above 127 would make ch >> 4 a negative index into
    // kHex. A space (0x20) comes out as %20 and the byte 0xE9 as %E9.
    for (unsigned char ch : path) {
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                     strchr("/-_.~", ch) != nullptr;
        if (plain) {
            out += char(ch);
        } else {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        }
    }
    return out;
}

} // namespace

// MulDiv multiplies in 64 bits and rounds to the nearest, so at 144 DPI a width of 5 gives 7.5 and
// then 8. Widths use the horizontal DPI and heights the vertical one, and the two may differ.
int axScaleWidthByDPI(int n) { return MulDiv(n, systemDpi(false), kBaseDpi); }

int axScaleHeightByDPI(int n) { return MulDiv(n, systemDpi(true), kBaseDpi); }

// Goes by the top level passed in, not the current one. A null one, or one whose DPI is still 0,
// leaves n unchanged.
int axScaleWidthByDPIWin(AxTopLevel *top, int n)
{
    return MulDiv(n, top && top->arch.dpi_x > 0 ? top->arch.dpi_x : kBaseDpi, kBaseDpi);
}

int axScaleHeightByDPIWin(AxTopLevel *top, int n)
{
    return MulDiv(n, top && top->arch.dpi_y > 0 ? top->arch.dpi_y : kBaseDpi, kBaseDpi);
}

// Undoes the scaling up to rounding: at 144 DPI 5 was scaled to 8, and 8 * 96 / 144 = 5.33 comes
// back as 5.
int axUnscaleWidthByDPI(int n) { return MulDiv(n, kBaseDpi, systemDpi(false)); }

int axUnscaleHeightByDPI(int n) { return MulDiv(n, kBaseDpi, systemDpi(true)); }

// A point is 1/72 inch, so 12 points are 16 pixels at 96 DPI and 24 at 144.
int axPointToPixel(int n) { return MulDiv(n, systemDpi(false), 72); }

// The screen's size in unscaled units: 1920 pixels at 144 DPI count as 1280. Compare it with sizes
// that have not yet been through axScaleWidthByDPI.
int axGetScreenWidth96(void) { return MulDiv(GetSystemMetrics(SM_CXSCREEN), kBaseDpi, systemDpi(false)); }

int axGetScreenHeight96(void) { return MulDiv(GetSystemMetrics(SM_CYSCREEN), kBaseDpi, systemDpi(true)); }

int axGetSystemDPIX(void) { return systemDpi(false); }

int axGetSystemDPIY(void) { return systemDpi(true); }

int axScaleRectByWindowDPIWin(AxComponent *component, RECT *rect)
{
    if (!rect) return 0;
    // The four edges are scaled, not the width and height, so two rectangles that share an edge
    // still share it afterwards.
    rect->left = axScaleWidthByWindowDPIWin(component, rect->left);
    rect->right = axScaleWidthByWindowDPIWin(component, rect->right);
    rect->top = axScaleHeightByWindowDPIWin(component, rect->top);
    rect->bottom = axScaleHeightByWindowDPIWin(component, rect->bottom);
    return 1;
}

int axPointToPixelByWindowDPIWin(AxComponent *component, int n)
{
    return MulDiv(n, axGetWindowDPIY(component), 72);
}

int axGetScaleFactorWin(AxComponent *component, int rounding)
{
    int a = MulDiv(100, axGetWindowDPIX(component), kBaseDpi);
    int b = MulDiv(100, axGetWindowDPIY(component), kBaseDpi);
    // The smaller axis decides, so that something scaled by this factor fits in both directions.
    // With rounding 1 the percentage goes to the nearest multiple of 25: 110 DPI gives 115, then
    // (115 + 12) / 25 * 25 = 125.
    int factor = a < b ? a : b;
    if (rounding == 1) factor = (factor + 12) / 25 * 25;
    return factor;
}

int axGetScaleStepWin(AxComponent *component)
{
    int factor = axGetScaleFactorWin(component, 1);
    // Counts the 25 percent steps above normal size: 150 gives 2, and 100 or less gives 0.
    return factor > 100 ? (factor - 100) / 25 : 0;
}

// Overwrites the fields in place, so it must run once per component: at 144 DPI a width of 10
// becomes 15, and a second call would make it 23. It uses the system DPI, not that of the
// component's window.
int axScaleComponentGeometryWin(AxComponent *component)
{
    if (!component) return 0;
    AxComponentPart *c = &component->component;
    auto w = [](int32_t *v) {
        if (*v != 0) *v = axScaleWidthByDPI(*v);
    };
    auto h = [](int32_t *v) {
        if (*v != 0) *v = axScaleHeightByDPI(*v);
    };
    w(&c->x);
    h(&c->y);
    w(&c->width);
    h(&c->height);
    // A current size of zero or below passes through unchanged, whereas the other fields are
    // exempt only when they are exactly zero.
    if (c->current_width > 0) w(&c->current_width);
    if (c->current_height > 0) h(&c->current_height);
    w(&c->initial_width);
    h(&c->initial_height);
    w(&c->margin_width);
    h(&c->margin_height);
    w(&c->spacing);
    return 1;
}

// The factor is a percentage: 150 turns a width of 15 into 22.5, rounded to 23. The sizes go in as
// the source's and, once the stretch has worked, come out as the new bitmap's. The caller owns the
// returned bitmap and keeps its own one.
HBITMAP axCreateScaledBitmapWin(HWND window, HBITMAP bitmap, int factor, int *width, int *height)
{
    if (!bitmap || !width || !height || factor <= 0) return nullptr;
    int w = roundHalfUp(*width * factor / 100.0);
    int h = roundHalfUp(*height * factor / 100.0);
    HDC screen = GetDC(window);
    HDC source = CreateCompatibleDC(screen);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP scaled = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old_source = SelectObject(source, bitmap);
    HGDIOBJ old_target = SelectObject(target, scaled);
    // This mode drops or repeats whole rows and columns instead of mixing neighbours, so no new
    // colours appear in the result.
    SetStretchBltMode(target, COLORONCOLOR);
    BOOL ok = StretchBlt(target, 0, 0, w, h, source, 0, 0, *width, *height, SRCCOPY);
    // Both bitmaps are taken out of the contexts before these are deleted, so that the caller can
    // select or delete either one afterwards.
    SelectObject(source, old_source);
    SelectObject(target, old_target);
    DeleteDC(source);
    DeleteDC(target);
    ReleaseDC(window, screen);
    if (ok) {
        *width = w;
        *height = h;
    }
    return scaled;
}

// Asks the screen itself and stores nothing on the top level. Either pointer may be null, and on
// failure neither value is touched.
int axCalcSystemDPIWin(int *x, int *y)
{
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    if (x) *x = GetDeviceCaps(screen, LOGPIXELSX);
    if (y) *y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return 1;
}

namespace {
// Points into the top level, so it must not outlive it. Null means no top level, and the version
// tests below then all answer 0.
const OSVERSIONINFOA *version(void)
{
    AxTopLevel *top = axGetTopLevel();
    return top ? &top->arch.version : nullptr;
}
} // namespace

int axIsWinNT(void) { return version() && version()->dwPlatformId == VER_PLATFORM_WIN32_NT; }

int axIsWinXPOrLater(void)
{
    const OSVERSIONINFOA *v = version();
    // Version 5.0 is Windows 2000 and 5.1 is XP, hence the test for a minor number above 0.
    return v && (v->dwMajorVersion > 5 || (v->dwMajorVersion == 5 && v->dwMinorVersion > 0));
}

int axIsVistaOrLater(void) { return version() && version()->dwMajorVersion > 5; }

int axIsWin7OrLater(void)
{
    const OSVERSIONINFOA *v = version();
    // Vista is 6.0 and Windows 7 is 6.1, so the major number alone cannot tell them apart.
    return v && (v->dwMajorVersion > 6 || (v->dwMajorVersion == 6 && v->dwMinorVersion >= 1));
}

int axIsWin10OrLater(void) { return version() && version()->dwMajorVersion >= 10; }

int axIsWin11(void)
{
    const OSVERSIONINFOA *v = version();
    // Windows 11 still reports major version 10; only its build number, from 22000 on, sets it
    // apart from Windows 10.
    return v && (v->dwMajorVersion > 10 || (v->dwMajorVersion == 10 && v->dwBuildNumber > 21999));
}

// The desktop's preference comes through the native layer; the theme
// library's entry points have no counterpart here.
int loadDarkModeRelatedFunctions(AxTopLevel *top)
{
    if (!top) return 0;
    // The state is recorded as well as applied, because axIsDarkModeChangedMessageWin compares
    // later preferences with it.
    top->arch.dark_mode_state = nativeDesktopPrefersDark() ? 1 : 0;
    axSetAppDarkModeWin(top->arch.dark_mode_state);
    return 1;
}

int axIsDarkModeSupportedWin(int *full_support)
{
    if (full_support) *full_support = 1;
    return 1;
}

int axSetAppDarkModeWin(int flag)
{
    // The controls, menus, tool bars and message boxes all draw in the
    // native layer's theme, which repaints every window when it changes.
    nativeSetControlTheme(flag ? 1 : 0);
    return 1;
}

int axSetWindowTitleDarkModeWin(HWND window, int)
{
    // Title bars belong to the desktop, which follows its own preference.
    return IsWindow(window) ? 1 : 0;
}

int axIsDarkModeChangedMessageWin(UINT message, const char *text, int *window_state)
{
    // WM_SETTINGCHANGE announces many kinds of settings; the text names the one that changed, and
    // only the colour set matters here.
    if (message != WM_SETTINGCHANGE || !text || strcmp(text, "ImmersiveColorSet") != 0) return 0;
    AxTopLevel *top = axGetTopLevel();
    if (!top) return 0;
    int dark = nativeDesktopPrefersDark() ? 1 : 0;
    // The application's state and the window's are compared separately. When two windows at 0 hear
    // of a switch to dark, the first call sets the application's theme and returns 1; the second
    // finds that done, but its own state is still 0, so it returns 1 too. With a null window_state
    // the theme is still updated, but the result is 0.
    if (top->arch.dark_mode_state != dark) {
        top->arch.dark_mode_state = dark;
        axSetAppDarkModeWin(dark);
    }
    if (window_state && *window_state != dark) {
        *window_state = dark;
        return 1;
    }
    return 0;
}

int axGetDarkModeState(void)
{
    AxTopLevel *top = axGetTopLevel();
    return top ? top->arch.dark_mode_state : 0;
}

int axAllowDarkModeForWindowWin(HWND window, int)
{
    if (!IsWindow(window)) return 0;
    // Sent and not posted, so the window has already dealt with the message when this returns.
    SendMessageA(window, WM_THEMECHANGED, 0, 0);
    return 1;
}

int processDarkMenuBarMessage(HWND, UINT, WPARAM, LPARAM)
{
    // Menu bars are drawn by the menu layer in its dark theme.
    return 0;
}

// A relative help path is taken from the library folder: "help" under "/opt/app" with language
// "en" tries "/opt/app/help-en" and then "/opt/app/help". The returned text belongs to the cache
// and must not be freed. A non-null cookie is set to 1 if a folder was found, else 0.
const char *axGetHelpFileWin(DWORD *cookie)
{
    AxTopLevel *top = axGetTopLevel();
    if (cookie) *cookie = 0;
    if (!top || !top->top.help_path || !top->top.help_path[0]) return nullptr;
    // A separate flag, because an empty folder also means "looked for and not found"; without it
    // each call would search the disk again. An unset help path returns earlier and leaves the
    // flag alone, so a path set later is still looked up.
    if (!g_help_computed) {
        g_help_computed = true;
        std::string base = top->top.help_path;
        if (base[0] != '/') {
            const char *program = axGetApplicationLibDir();
            base = std::string(program ? program : ".") + "/" + base;
        }
        std::string localized = base + "-" + languageId();
        if (isFolder(localized)) {
            g_help_folder = localized;
        } else {
            axDebug(10, "axGetHelpFileWin", "cannot find help_file: %s\n", localized.c_str());
            g_help_folder = isFolder(base) ? base : "";
        }
    }
    if (cookie && !g_help_folder.empty()) *cookie = 1;
    return g_help_folder.empty() ? nullptr : g_help_folder.c_str();
}

void axResetHelp(void)
{
    // Ends the validity of text returned earlier by axGetHelpFileWin.
    g_help_folder.clear();
    g_help_computed = false;
}

// The nearest non-empty path wins, going from the component up through its parents. For a tab box
// the search starts at its first visible page, so that the page's own topic comes before the
// box's; with no visible page it starts at the box.
const char *axGetHelpPath(AxComponent *component)
{
    if (!component) return nullptr;
    AxComponent *start = component;
    if (axIsTabBox(component))
        for (AxComponent *page = axGetChild(component); page; page = axGetNextSibling(page))
            if (axIsVisible(page)) {
                start = page;
                break;
            }
    for (AxComponent *c = start; c; c = axGetParent(c)) {
        const char *path = c->component.help_path;
        if (path && path[0]) return path;
    }
    return nullptr;
}

int axDisplayHelpArch(AxComponent *component, const char *help_path)
{
    const char *folder = axGetHelpFileWin(nullptr);
    if (!component || !folder) return 0;
    if (AxTopLevel *top = axGetTopLevel()) top->arch.realized = 1;
    if (!help_path) help_path = axGetHelpPath(component);
    std::string topic = help_path ? help_path : "";
    std::string fragment;
    // The fragment is cut off before the topic is checked and encoded, since percentEncoded would
    // turn "#" into %23. "guide/intro.html#setup" gives the file part "guide/intro.html" and
    // "#setup", which is appended as it stands.
    size_t hash = topic.find('#');
    if (hash != std::string::npos) {
        fragment = topic.substr(hash);
        topic.erase(hash);
    }
    std::string target = folder;
    if (!topic.empty()) {
        if (!safeTopic(topic)) return 0;
        target += "/" + topic;
    } else if (isFile(target + "/index.html")) {
        target += "/index.html";
    }
    std::string url = "file://" + percentEncoded(target) + fragment;
    return axExecBrowser(url.c_str(), nullptr);
}

int axDisplayHelp(AxComponent *component, const char *help_path)
{
    if (!axIsCreated(component) || !axGetTopLevel()) return 0;
    return axDisplayHelpArch(component, help_path);
}

// Here the language is a subfolder ("help/en"), unlike the "help-en" of axGetHelpFileWin, and
// nothing is cached. The base folder must exist even when a localized one is wanted. The buffer is
// written only when the result is 1.
int axGetHelpTopDirDefault(char *buffer, int size, int separator)
{
    AxTopLevel *top = axGetTopLevel();
    if (!buffer || size <= 0 || !top || !top->top.help_path || !top->top.help_path[0]) return 0;
    std::string base = top->top.help_path;
    if (base[0] != '/') {
        const char *lib = axGetApplicationLibDir();
        base = std::string(lib ? lib : ".") + char(separator) + base;
    }
    if (!isFolder(base)) return 0;
    std::string localized = base + char(separator) + languageId();
    axStrCopy(buffer, size, isFolder(localized) ? localized.c_str() : base.c_str());
    return 1;
}

int axDisplayHelpDefault(AxComponent *component, const char *help_path)
{
    char folder[1024];
    if (!component || !axGetHelpTopDirDefault(folder, sizeof(folder), '/')) return 0;
    if (!help_path) help_path = axGetHelpPath(component);
    // The folder and topic are passed on separately here. A null topic that finds no path in
    // axGetHelpPath stays null, while an explicit empty string is refused by safeTopic.
    if (help_path && !safeTopic(help_path)) return 0;
    return axExecBrowser(folder, help_path);
}
