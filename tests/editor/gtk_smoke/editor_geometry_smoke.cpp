// Every dialog of the editor on the GTK back end, as a user's desktop
// shows it: run under Xvfb (with openbox as the window manager when it is
// installed) by the editor's tests, once per screen, scale and language.
// The editor opens a document; each dialog is opened through its command,
// its tab pages are clicked through and back with real pointer clicks, and
// the geometry the window manager gave (read from the X server) is checked:
// every window lies inside the screen's work area with its buttons, the
// layer agrees with the X server on where each window is, every text fits
// its control, no two controls cover each other, no control is cut by the
// windows around it, a page shows its controls where it showed them
// before, and Tab stops only on controls the user sees. Each fault is
// printed on a line of its own that begins with "FAULT".
// Arguments: the folder for the pictures (also the home) and the name of
// the configuration, which begins the pictures' names.
// Exit status 0 when no fault was found.
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <functional>
#include <map>

#include "app/dialogs/analysis_dialog.h"
#include "app/dialogs/format_dialog.h"
#include "app/dialogs/insert_pause_dialog.h"
#include "app/dialogs/value_change_dialog.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/label_dialog.h"
#include "app/window/view/selection.h"
#include "native/backend/gtk_testing.h"
#include "tests/editor/dialog_layout_support.h"
#include "tests/editor/gtk_smoke/editor_smoke_common.h"
#include "toolkit/core/frame.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/win/window_proc.h"

namespace {

using namespace editor_smoke;

std::string g_folder;
std::string g_config;
AxTopLevel *g_top;
Display *g_display;
int g_faults;

void fault(const std::string &where, const std::string &what)
{
    printf("FAULT %s %s: %s\n", g_config.c_str(), where.c_str(), what.c_str());
    g_faults++;
}

void pumpFor(int milliseconds)
{
    pumpUntil(
        g_top, [] { return false; }, milliseconds);
}

// --- The X server's view ---------------------------------------------------

// The work area the window manager publishes; the screen without one.
RECT workArea(void)
{
    Window root = DefaultRootWindow(g_display);
    RECT area{0, 0, DisplayWidth(g_display, 0), DisplayHeight(g_display, 0)};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(g_display, root, XInternAtom(g_display, "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
        data && count >= 4 && format == 32) {
        const long *v = reinterpret_cast<const long *>(data);
        area = RECT{LONG(v[0]), LONG(v[1]), LONG(v[0] + v[2]), LONG(v[1] + v[3])};
    }
    if (data) XFree(data);
    return area;
}

// Left, right, top and bottom of the frame the window manager put around
// a window (zero without a manager).
RECT frameExtents(Window window)
{
    RECT extents{};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(g_display, window, XInternAtom(g_display, "_NET_FRAME_EXTENTS", False), 0, 4,
                           False, XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
        data && count >= 4 && format == 32) {
        const long *v = reinterpret_cast<const long *>(data);
        extents = RECT{LONG(v[0]), LONG(v[2]), LONG(v[1]), LONG(v[3])};
    }
    if (data) XFree(data);
    return extents;
}

// Where the X server shows a top-level window's contents, in screen
// coordinates; empty when it is not mapped.
RECT serverRect(HWND top_level)
{
    Window window = nativeGtkTestXWindow(top_level);
    XWindowAttributes attributes{};
    if (!window || !XGetWindowAttributes(g_display, window, &attributes) ||
        attributes.map_state != IsViewable)
        return RECT{};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(g_display, window, DefaultRootWindow(g_display), 0, 0, &x, &y, &child);
    return RECT{x, y, x + attributes.width, y + attributes.height};
}

bool wmRunning(void)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    bool running = XGetWindowProperty(g_display, DefaultRootWindow(g_display),
                                      XInternAtom(g_display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                      XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
                   data && count == 1;
    if (data) XFree(data);
    return running;
}

// Waits until the layer's placement of the window stays the same for a
// while and agrees with the X server's (a window manager answers a resize
// or a move with configure events of its own).
bool settle(HWND hwnd)
{
    RECT last{};
    auto quiet_since = std::chrono::steady_clock::now();
    auto end = quiet_since + std::chrono::milliseconds(4000);
    while (std::chrono::steady_clock::now() < end) {
        XSync(g_display, False);
        pumpFor(20);
        RECT now{};
        GetWindowRect(hwnd, &now);
        if (!EqualRect(&now, &last)) {
            last = now;
            quiet_since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quiet_since > std::chrono::milliseconds(150)) {
            RECT server = serverRect(hwnd);
            if (EqualRect(&server, &now)) return true;
        }
    }
    return false;
}

void clickAt(int x, int y)
{
    XTestFakeMotionEvent(g_display, 0, x, y, 0);
    XTestFakeButtonEvent(g_display, 1, True, 0);
    XTestFakeButtonEvent(g_display, 1, False, 0);
    XFlush(g_display);
}

void pressTab(void)
{
    KeyCode tab = XKeysymToKeycode(g_display, XK_Tab);
    XTestFakeKeyEvent(g_display, tab, True, 0);
    XTestFakeKeyEvent(g_display, tab, False, 0);
    XFlush(g_display);
}

// --- The checks -------------------------------------------------------------

std::string classOf(HWND hwnd)
{
    char name[64] = "";
    GetClassNameA(hwnd, name, int(sizeof name));
    return name;
}

bool isGroupBox(HWND hwnd)
{
    return classOf(hwnd) == "Button" && (GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

std::string nameOf(HWND hwnd)
{
    AxComponent *component = axFindComponentOfHandle(hwnd);
    const char *name = component ? axGetName(component) : nullptr;
    char text[64] = "";
    GetWindowTextA(hwnd, text, int(sizeof text));
    return classOf(hwnd) + (name ? std::string(" ") + name : "") +
           (*text ? " \"" + std::string(text) + "\"" : "");
}

// The visible controls below a window, depth first, with their parts (the
// edit of a combo box) left out.
void collectControls(HWND parent, std::vector<HWND> *out)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        out->push_back(child);
        if (classOf(child) != "ComboBox") collectControls(child, out);
    }
}

// The controls a user looks at or works with: what holds other controls
// (group boxes, tab pages, the tab control under its page) is left out of
// the check for covering.
bool isLeaf(HWND hwnd)
{
    if (isGroupBox(hwnd) || classOf(hwnd) == WC_TABCONTROLA) return false;
    if (classOf(hwnd) == "ComboBox") return true;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) return false;
    return true;
}

// What the screen shows of a control: its rectangle inside the windows
// around it.
RECT shownPart(HWND control)
{
    RECT shown{};
    GetWindowRect(control, &shown);
    for (HWND up = GetParent(control); up; up = GetParent(up)) {
        const RECT inside = dialog_layout::clientOnScreen(up);
        IntersectRect(&shown, &shown, &inside);
        if (up == GetAncestor(control, GA_ROOT)) break;
    }
    return shown;
}

// The first window around a control whose inside does not hold all of it;
// what a box that scrolls cuts off is looked for as it scrolls.
HWND cuttingAncestor(HWND control, const RECT &box)
{
    for (HWND up = GetParent(control); up; up = GetParent(up)) {
        if (dialog_layout::scrollsContents(up)) return nullptr;
        if (!dialog_layout::within(box, dialog_layout::clientOnScreen(up))) return up;
        if (up == GetAncestor(control, GA_ROOT)) break;
    }
    return nullptr;
}

void checkTopLevel(HWND hwnd, const std::string &where, bool is_dialog)
{
    RECT layer{};
    GetWindowRect(hwnd, &layer);
    RECT server = serverRect(hwnd);
    if (!EqualRect(&layer, &server))
        fault(where, "the layer places the window at " + dialog_layout::describe(layer) +
                         ", the X server at " + dialog_layout::describe(server));
    const RECT area = workArea();
    const RECT extents = frameExtents(nativeGtkTestXWindow(hwnd));
    const RECT outer{server.left - extents.left, server.top - extents.top, server.right + extents.right,
                     server.bottom + extents.bottom};
    if (!dialog_layout::within(outer, area))
        fault(where, "the window with its frame at " + dialog_layout::describe(outer) +
                         " reaches out of the work area " + dialog_layout::describe(area));
    std::vector<HWND> controls;
    collectControls(hwnd, &controls);
    for (HWND control : controls) {
        RECT r{};
        GetWindowRect(control, &r);
        if (r.right <= r.left || r.bottom <= r.top) {
            fault(where, nameOf(control) + " is visible with no room at " + dialog_layout::describe(r));
            continue;
        }
        if (HWND cut = cuttingAncestor(control, r))
            fault(where, nameOf(control) + " at " + dialog_layout::describe(r) + " is cut by " + nameOf(cut) +
                             ", whose inside is " +
                             dialog_layout::describe(dialog_layout::clientOnScreen(cut)));
        if (is_dialog && classOf(control) == "Button" && !isGroupBox(control) &&
            !dialog_layout::within(dialog_layout::inView(control, r), area))
            fault(where, nameOf(control) + " at " + dialog_layout::describe(r) + " is off the work area");
    }
    std::vector<HWND> leaves;
    for (HWND control : controls)
        if (isLeaf(control)) leaves.push_back(control);
    for (size_t i = 0; i < leaves.size(); i++)
        for (size_t j = i + 1; j < leaves.size(); j++) {
            const RECT a = shownPart(leaves[i]), b = shownPart(leaves[j]);
            if (dialog_layout::meet(a, b))
                fault(where, nameOf(leaves[i]) + " at " + dialog_layout::describe(a) + " and " +
                                 nameOf(leaves[j]) + " at " + dialog_layout::describe(b) +
                                 " cover each other");
        }
    for (const std::string &text_fault : dialog_layout::textFaults(hwnd)) fault(where, text_fault);
}

// The rectangles of the controls a page showed the first time, to compare
// with what it shows when it comes back.
using Placements = std::map<HWND, RECT>;

Placements placementsOf(HWND hwnd)
{
    std::vector<HWND> controls;
    collectControls(hwnd, &controls);
    Placements out;
    for (HWND control : controls) GetWindowRect(control, &out[control]);
    return out;
}

void comparePlacements(const Placements &first, const Placements &again, const std::string &where)
{
    for (const auto &[control, rect] : first) {
        auto found = again.find(control);
        if (found == again.end())
            fault(where, nameOf(control) + " was shown at " + dialog_layout::describe(rect) + " and is gone");
        else if (!EqualRect(&found->second, &rect))
            fault(where, nameOf(control) + " was shown at " + dialog_layout::describe(rect) + ", now at " +
                             dialog_layout::describe(found->second));
    }
}

// The control that has the focus: the edit part of a combo box counts as
// the combo box.
HWND focusedControl(void)
{
    HWND focus = GetFocus();
    if (focus && classOf(focus) == "Edit" && classOf(GetParent(focus)) == "ComboBox") return GetParent(focus);
    return focus;
}

// Tab from control to control once around: each stop is a control the
// user sees whole, inside the work area.
void checkTabOrder(HWND hwnd, const std::string &where)
{
    if (GetActiveWindow() != hwnd) {
        printf("%s %s: not active, Tab not tried\n", g_config.c_str(), where.c_str());
        return;
    }
    std::vector<HWND> controls;
    collectControls(hwnd, &controls);
    const RECT area = workArea();
    std::vector<HWND> visited;
    for (size_t press = 0; press < controls.size(); press++) {
        HWND before = GetFocus();
        pressTab();
        XSync(g_display, False);
        pumpUntil(
            g_top, [before] { return GetFocus() != before; }, 300);
        HWND focus = focusedControl();
        if (!focus || GetAncestor(focus, GA_ROOT) != hwnd) break;
        if (std::find(visited.begin(), visited.end(), focus) != visited.end()) break; // once around
        visited.push_back(focus);
        RECT r{};
        GetWindowRect(focus, &r);
        if (!IsWindowVisible(focus) || r.right <= r.left || r.bottom <= r.top ||
            !dialog_layout::showsInView(focus, r) ||
            !dialog_layout::within(dialog_layout::inView(focus, r), area))
            fault(where, "Tab stops on " + nameOf(focus) + " at " + dialog_layout::describe(r) +
                             ", which the user cannot see whole");
    }
}

void picture(const std::string &what)
{
    std::string name = g_config + "-" + what + ".png";
    for (char &c : name)
        if (c == ' ' || c == '/') c = '_';
    saveScreen(g_folder, name);
}

void collectTabBoxes(AxComponent *root, std::vector<AxComponent *> *out)
{
    for (AxComponent *c = root ? axGetChild(root) : nullptr; c; c = axGetNextSibling(c)) {
        if (axIsTabBox(c)) out->push_back(c);
        collectTabBoxes(c, out);
    }
}

// A click on a tab of the tab box, where the screen shows it.
bool clickTab(AxComponent *tab, int index)
{
    HWND control = axGetWindowHandleWin(tab);
    RECT item{};
    if (!SendMessageA(control, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item))) return false;
    POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(control, &centre);
    clickAt(centre.x, centre.y);
    return true;
}

// The window as it opens, then each page of each tab box clicked to and
// back, twice; Tab once around on the first page.
// What a scrolling body hides comes into view whole as it scrolls; a
// picture of the body scrolled to its end.
void checkScrolled(HWND hwnd, const std::string &where)
{
    for (const std::string &f : dialog_layout::unreachableFaults(hwnd, [hwnd] { settle(hwnd); }))
        fault(where, f);
    std::vector<HWND> boxes;
    dialog_layout::collectScrollingBoxes(hwnd, &boxes);
    if (boxes.empty()) return;
    for (HWND box : boxes) {
        SendMessageA(box, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
        SendMessageA(box, WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    }
    settle(hwnd);
    picture(where + " scrolled");
    for (HWND box : boxes) {
        SendMessageA(box, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        SendMessageA(box, WM_HSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    }
    settle(hwnd);
}

void checkWindow(AxComponent *frame, const std::string &what, bool is_dialog)
{
    HWND hwnd = axGetWindowHandleWin(frame);
    if (!settle(hwnd)) fault(what, "the window never settled where the X server shows it");
    checkTopLevel(hwnd, what, is_dialog);
    picture(what);
    checkScrolled(hwnd, what);
    std::vector<AxComponent *> tabs;
    collectTabBoxes(frame, &tabs);
    for (AxComponent *tab : tabs) {
        const int pages = int(SendMessageA(axGetWindowHandleWin(tab), TCM_GETITEMCOUNT, 0, 0));
        const int shown = axGetSelectedTabIndex(tab);
        const Placements first = placementsOf(hwnd);
        std::map<int, Placements> seen;
        for (int round = 0; round < 2; round++)
            for (int page = 0; page < pages; page++) {
                if (page == shown) continue;
                const std::string where = what + " page " + std::to_string(page);
                if (!clickTab(tab, page)) fault(where, "the tab cannot be found");
                settle(hwnd);
                if (axGetSelectedTabIndex(tab) != page)
                    fault(where, "a click on the tab did not show the page");
                checkTopLevel(hwnd, where, is_dialog);
                if (round == 0) {
                    seen[page] = placementsOf(hwnd);
                    picture(where);
                    checkScrolled(hwnd, where);
                } else {
                    comparePlacements(seen[page], placementsOf(hwnd), where + " again");
                }
                clickTab(tab, shown);
                settle(hwnd);
                const std::string back = what + " back from page " + std::to_string(page);
                checkTopLevel(hwnd, back, is_dialog);
                comparePlacements(first, placementsOf(hwnd), back);
                if (round == 0) picture(back);
            }
    }
    if (is_dialog) checkTabOrder(hwnd, what);
}

// --- The dialogs ------------------------------------------------------------

OvWindowRec *g_window;
std::string g_dialog; // the modal dialog being looked at
bool g_seen;
bool g_busy;

// Runs in the dialog's own loop: the dialog is looked at once and closed.
void watchModal(HWND, UINT, UINT_PTR, DWORD)
{
    AxComponent *frame = axGetModalFrame();
    if (g_busy || g_seen || !frame) return;
    g_busy = true;
    g_seen = true;
    checkWindow(frame, g_dialog, true);
    axPopdownWindow(frame);
    g_busy = false;
}

void checkModal(const std::string &what, const std::function<void()> &open)
{
    g_dialog = what;
    g_seen = false;
    auto started = std::chrono::steady_clock::now();
    open();
    pumpFor(50);
    if (!g_seen) fault(what, "no dialog was shown");
    printf("%s %s: %lld ms\n", g_config.c_str(), what.c_str(),
           (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            started)
               .count());
    fflush(stdout);
}

void choose(const char *item)
{
    AxComponent *entry = nullptr;
    for (AxComponent *c = axGetChild(g_window->frame); c && !entry; c = axGetNextSibling(c))
        entry = findNamed(c, item);
    if (!entry) {
        fault(item, "the window has no such menu item");
        return;
    }
    SendMessageA(axGetWindowHandleWin(g_window->frame), WM_COMMAND,
                 static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
}

void checkDialogs(void)
{
    for (const char *item : {"generate", "propertyMenuItem", "amplifyWave", "maximizeWave", "bitConv",
                             "sampFreqConv", "filtering", "infoDialog", "preferenceDialog",
                             "spectrogramDialog", "saveByNormalLabel", "saveByRegionLabel"})
        checkModal(item, [item] { choose(item); });
    choose("analysisDialog");
    pumpFor(100);
    if (OvAnalysisDialogRec *analysis = ovGetAnalysisDialog(); analysis && analysis->dialog) {
        checkWindow(AX_DIALOG_BOX(analysis->dialog)->frame, "analysisDialog", true);
        axPopdownWindow(analysis->dialog);
        pumpFor(50);
    } else {
        fault("analysisDialog", "no dialog was shown");
    }
    g_window->point = 100;
    g_window->target_channel = 0;
    checkModal("value change", [] { ovValueChangeCB(nullptr, g_window); });
    checkModal("insert pause", [] { ovInsertPauseDialogCB(nullptr, g_window); });
    checkModal("insert label", [] { ovPopupLabelDialog(g_window, -1); });
    checkModal("change label", [] { ovPopupLabelDialog(g_window, 1); });
    const std::string raw = g_folder + "/geometry.raw";
    if (FILE *file = fopen(raw.c_str(), "wb")) {
        const char bytes[64] = {};
        fwrite(bytes, 1, sizeof bytes, file);
        fclose(file);
    }
    checkModal("raw file format", [&raw] { ovPopupFormatDialog(g_window->config, raw.c_str()); });
}

// openbox on the display, when it is installed; 0 without.
pid_t startWindowManager(void)
{
    pid_t pid = spawn({"openbox", "--sm-disable"});
    if (pid <= 0) return 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!wmRunning() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!wmRunning()) printf("%s: the window manager did not start\n", g_config.c_str());
    return pid;
}

} // namespace

int main(int argc, char **argv)
{
    g_folder = argc > 1 ? argv[1] : ".";
    g_config = argc > 2 ? argv[2] : "geometry";
    useHomeIn(g_folder);
    g_display = XOpenDisplay(nullptr);
    if (!g_display) {
        fprintf(stderr, "no display\n");
        return 2;
    }
    const pid_t manager = startWindowManager();
    std::vector<int16_t> samples(16000);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = int16_t((i * 37) % 2000 - 1000);
    g_top = startEditor({writeWavSamples(g_folder + "/" + g_config + ".wav", 8000, samples)});
    HWND frame = nullptr;
    if (!pumpUntil(
            g_top, [&] { return findDocumentFrame(&frame, &g_window); }, 10000)) {
        fprintf(stderr, "no window of the file was shown\n");
        axQuit(3);
    }
    ovAddChannelLabel(g_window->wave, -1, "data", "normal", 0.1, -1.0);
    ovAddChannelLabel(g_window->wave, -1, "data", "region", 0.2, 0.4);
    ovSelectRegion(g_window, g_window->wave->sel_channel, 800, 3200);
    checkWindow(g_window->frame, "wave window", false);
    SetTimer(nullptr, 0, 50, watchModal);
    checkDialogs();
    printf("%s: %d faults\n", g_config.c_str(), g_faults);
    fflush(stdout);
    if (manager > 0) {
        kill(manager, SIGTERM);
        waitpid(manager, nullptr, 0);
    }
    XCloseDisplay(g_display);
    axQuit(g_faults ? 1 : 0);
}
