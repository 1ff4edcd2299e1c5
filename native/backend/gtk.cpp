// The GTK back end (GTK 3 on X11): one GTK window with one drawing area per
// top-level window; GTK events become the layer's input; the backing
// surface is painted on draw. The layer works in device pixels, so GDK's
// own scaling is turned off and the display scale only sets the DPI.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "native/backend/backend.h"
#include "native/backend/gtk_testing.h"
#include "native/dialogs/dialog_internal.h"
#include "native/gdi/caps.h"
#include "native/gdi/draw.h"
#include "native/gdi/surface.h"
#include "native/input/input_internal.h"
#include "native/shell/clipboard_internal.h"
#include "native/shell/shell.h"
#include "native/shell/shell_internal.h"

namespace {

struct GtkTopLevel {
    NativeWindow *window;
    GtkWidget *gtk_window;
    GtkWidget *area;
    GtkIMContext *im;
    RECT known; // the placement GTK last reported or was told
};

double g_scale = 1.0; // GUI thread
bool g_in_key_press;
std::string *g_committed; // text the input method committed during a key press
HCURSOR g_cursor;
// The open menus and drop-down lists, innermost last; the last holds the
// pointer grab.
std::vector<GtkTopLevel *> *g_grabs;

GtkTopLevel *topOf(NativeWindow *window) { return static_cast<GtkTopLevel *>(window->backend_data); }

double displayScale(void)
{
    const char *forced = getenv("GDK_SCALE");
    if (forced && atoi(forced) > 0) return atoi(forced);
    int xft_dpi = 0;
    g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &xft_dpi, nullptr);
    if (xft_dpi <= 0) return 1.0;
    double scale = xft_dpi / 1024.0 / 96.0;
    return scale < 1.0 ? 1.0 : scale;
}

// The desktop's colour-scheme preference, as GTK itself reads it.
int desktopPrefersDark(void)
{
    gboolean prefer_dark = FALSE;
    gchar *theme = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
                 "gtk-theme-name", &theme, nullptr);
    int dark = nativeShellThemeIsDark(prefer_dark, getenv("GTK_THEME"), theme);
    g_free(theme);
    return dark;
}

void onDarkChanged(GObject *, GParamSpec *, gpointer) { nativeAnnounceDesktopDark(desktopPrefersDark()); }

int gtkDpi(void);

void onDpiChanged(GObject *, GParamSpec *, gpointer)
{
    if (getenv("GDK_SCALE")) return; // a forced scale does not follow the desktop
    double scale = displayScale();
    if (scale == g_scale) return;
    g_scale = scale;
    int width = 0, height = 0;
    nativeBackend()->screen_size(&width, &height);
    nativeGdiSetScreen(width, height, g_scale);
    nativeAnnounceDpi(gtkDpi());
}

void watchDesktop(void)
{
    GtkSettings *settings = gtk_settings_get_default();
    nativeShellSetDesktopDark(desktopPrefersDark());
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(onDarkChanged),
                     nullptr);
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(onDarkChanged), nullptr);
    g_signal_connect(settings, "notify::gtk-xft-dpi", G_CALLBACK(onDpiChanged), nullptr);
}

// --- Stacking ------------------------------------------------------------
//
// The window manager restacks windows on its own (a click on a title bar
// raises one); it publishes the order of the client windows, bottom
// first, on the root window. The layer's list follows it, so that what it
// finds under a point is what the screen shows there.

const char kStackingProperty[] = "_NET_CLIENT_LIST_STACKING";

NativeWindow *windowOfXid(Window xid)
{
    for (NativeWindow *window : nativeDesktop()->children) {
        GtkTopLevel *top = topOf(window);
        GdkWindow *gdk_window = top ? gtk_widget_get_window(top->gtk_window) : nullptr;
        if (gdk_window && gdk_x11_window_get_xid(gdk_window) == xid) return window;
    }
    return nullptr;
}

void followServerStacking(void)
{
    GdkDisplay *display = gdk_display_get_default();
    if (!nativeDesktop() || !GDK_IS_X11_DISPLAY(display)) return;
    Display *xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    gdk_x11_display_error_trap_push(display);
    int status = XGetWindowProperty(xdisplay, gdk_x11_window_get_xid(gdk_get_default_root_window()),
                                    gdk_x11_get_xatom_by_name_for_display(display, kStackingProperty), 0,
                                    0x10000, False, XA_WINDOW, &type, &format, &count, &left, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    std::vector<NativeWindow *> topmost_first;
    if (status == Success && data && type == XA_WINDOW && format == 32) {
        const Window *stack = reinterpret_cast<const Window *>(data);
        for (unsigned long at = count; at-- > 0;)
            if (NativeWindow *window = windowOfXid(stack[at])) topmost_first.push_back(window);
    }
    if (data) XFree(data);
    nativeRestackTopLevels(topmost_first.data(), int(topmost_first.size()));
}

GdkFilterReturn onRootEvent(GdkXEvent *xevent, GdkEvent *, gpointer)
{
    const XEvent *event = static_cast<const XEvent *>(xevent);
    if (event->type == PropertyNotify &&
        event->xproperty.atom ==
            gdk_x11_get_xatom_by_name_for_display(gdk_display_get_default(), kStackingProperty))
        followServerStacking();
    return GDK_FILTER_CONTINUE;
}

void watchStacking(void)
{
    GdkWindow *root = gdk_get_default_root_window();
    gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root, onRootEvent, nullptr);
}

// The display's clipboard, as UTF-8 text.
int gtkClipboardSet(const std::string &text)
{
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), gint(text.size()));
    return 1;
}

int gtkClipboardGet(std::string *text)
{
    gchar *got = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!got) return 0;
    *text = got;
    g_free(got);
    return 1;
}

const NativeClipboardPort kGtkClipboard = {gtkClipboardSet, gtkClipboardGet};

int gtkOpen(void)
{
    gdk_set_allowed_backends("x11");
    const char *forced = getenv("GDK_SCALE");
    std::string saved = forced ? forced : "";
    setenv("GDK_SCALE", "1", 1);
    // The program has chosen its language already (and fallen back to "C"
    // where it has no texts): GTK's own words must not speak another one.
    gtk_disable_setlocale();
    gdiStartFontconfig();
    if (!gtk_init_check(nullptr, nullptr)) return 0;
    if (saved.empty())
        unsetenv("GDK_SCALE");
    else
        setenv("GDK_SCALE", saved.c_str(), 1);
    g_scale = displayScale();
    g_committed = new std::string;
    int width, height;
    GdkRectangle geometry = {0, 0, 1920, 1080};
    GdkMonitor *monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!monitor) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (monitor) gdk_monitor_get_geometry(monitor, &geometry);
    width = geometry.width;
    height = geometry.height;
    nativeGdiSetScreen(width, height, g_scale);
    watchDesktop();
    watchStacking();
    nativeClipboardSetPort(&kGtkClipboard);
    return 1;
}

uint64_t gtkNow(void) { return uint64_t(g_get_monotonic_time() / 1000); }

// Enough rounds to empty the event queue, bounded so that a source that is
// always ready cannot hold the GUI thread here.
const int kPollRounds = 64;

void gtkPoll(void)
{
    for (int round = 0; round < kPollRounds && g_main_context_iteration(nullptr, FALSE); round++) {
    }
}

gboolean timeoutFired(gpointer fired)
{
    *static_cast<bool *>(fired) = true;
    return G_SOURCE_REMOVE;
}

void gtkWait(int64_t timeout_ms)
{
    if (timeout_ms == 0) {
        g_main_context_iteration(nullptr, FALSE);
        return;
    }
    bool fired = false;
    guint source = 0;
    if (timeout_ms > 0)
        source =
            g_timeout_add(guint(timeout_ms > 0x7fffffff ? 0x7fffffff : timeout_ms), timeoutFired, &fired);
    g_main_context_iteration(nullptr, TRUE);
    if (source && !fired) g_source_remove(source);
}

void gtkWake(void) { g_main_context_wakeup(nullptr); }

void syncModifiers(guint state)
{
    nativeInputSyncModifiers((state & GDK_SHIFT_MASK) != 0, (state & GDK_CONTROL_MASK) != 0,
                             (state & GDK_MOD1_MASK) != 0);
}

// The pointer's place on the screen, as the X server reports it with every
// pointer event. The window's position is otherwise known only from
// configure events, which a reparenting window manager sends late, or
// relative to its frame while it adopts a new window; the event's root
// and window coordinates together say where the window is now, and the
// layer learns it before it routes the event.
POINT screenPoint(GtkTopLevel *top, GdkWindow *event_window, double x, double y, double x_root, double y_root)
{
    POINT screen = {LONG(lround(x_root)), LONG(lround(y_root))};
    if (event_window != gtk_widget_get_window(top->area)) return screen;
    const RECT &r = top->window->rect;
    LONG left = LONG(lround(x_root - x)), top_edge = LONG(lround(y_root - y));
    if (left == r.left && top_edge == r.top) return screen;
    top->known = RECT{left, top_edge, left + (r.right - r.left), top_edge + (r.bottom - r.top)};
    nativeInputTopLevelConfigured(top->window, left, top_edge, r.right - r.left, r.bottom - r.top);
    return screen;
}

gboolean onDraw(GtkWidget *, cairo_t *cr, gpointer data)
{
    GtkTopLevel *top = static_cast<GtkTopLevel *>(data);
    cairo_surface_t *image = nativeSurfaceCairo(top->window->surface);
    if (!image) return TRUE;
    cairo_surface_mark_dirty(image);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    return TRUE;
}

gboolean onMotion(GtkWidget *, GdkEventMotion *event, gpointer data)
{
    syncModifiers(event->state);
    GtkTopLevel *top = static_cast<GtkTopLevel *>(data);
    nativeInputMouseMove(top->window,
                         screenPoint(top, event->window, event->x, event->y, event->x_root, event->y_root));
    return TRUE;
}

// --- Pointer grab of menus and drop-down lists ---------------------------
//
// A press outside every window of the program must close an open menu or
// drop-down as on any desktop. X reports such a press only to a client that
// grabs the pointer: the innermost popup grabs it with owner events, so
// that the program's own windows still get theirs as usual.

bool isGrabbingPopup(const NativeWindow *window)
{
    const DWORD kPopup = WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    return (window->ex_style & kPopup) == kPopup;
}

bool holdsGrab(const GtkTopLevel *top) { return g_grabs && !g_grabs->empty() && g_grabs->back() == top; }

void grabPointer(GtkTopLevel *top)
{
    GdkWindow *area = gtk_widget_get_window(top->area);
    if (!area || !gdk_window_is_viewable(area)) return; // again when it is mapped
    gdk_seat_grab(gdk_display_get_default_seat(gdk_display_get_default()), area,
                  GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr);
}

gboolean onPopupMapped(GtkWidget *, GdkEvent *, gpointer data)
{
    GtkTopLevel *top = static_cast<GtkTopLevel *>(data);
    if (holdsGrab(top)) grabPointer(top);
    return FALSE;
}

void startGrab(GtkTopLevel *top)
{
    if (!g_grabs) g_grabs = new std::vector<GtkTopLevel *>;
    if (holdsGrab(top)) return;
    std::erase(*g_grabs, top);
    g_grabs->push_back(top);
    grabPointer(top);
}

// The popup closed: the one under it takes the grab back, or nobody.
void endGrab(GtkTopLevel *top)
{
    if (!g_grabs || std::find(g_grabs->begin(), g_grabs->end(), top) == g_grabs->end()) return;
    bool held = holdsGrab(top);
    std::erase(*g_grabs, top);
    if (!held) return;
    if (g_grabs->empty())
        gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
    else
        grabPointer(g_grabs->back());
}

bool insideArea(GtkTopLevel *top, double x, double y)
{
    return x >= 0 && y >= 0 && x < gtk_widget_get_allocated_width(top->area) &&
           y < gtk_widget_get_allocated_height(top->area);
}

gboolean onButton(GtkWidget *, GdkEventButton *event, gpointer data)
{
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)
        return TRUE; // double clicks are recognised by the layer
    NativeMouseButton button;
    switch (event->button) {
    case 1: button = NATIVE_BUTTON_LEFT; break;
    case 2: button = NATIVE_BUTTON_MIDDLE; break;
    case 3: button = NATIVE_BUTTON_RIGHT; break;
    default: return TRUE;
    }
    syncModifiers(event->state);
    GtkTopLevel *top = static_cast<GtkTopLevel *>(data);
    POINT screen = screenPoint(top, event->window, event->x, event->y, event->x_root, event->y_root);
    bool down = event->type == GDK_BUTTON_PRESS;
    if (down && !holdsGrab(top)) nativeActivateModalPopup(top->window);
    // Through the grab the popup also hears of presses outside it.
    if (holdsGrab(top) && !insideArea(top, event->x, event->y))
        nativeInputMouseButtonOutside(top->window->handle, screen, button, down);
    else
        nativeInputMouseButton(top->window, screen, button, down);
    return TRUE;
}

gboolean onScroll(GtkWidget *, GdkEventScroll *event, gpointer data)
{
    static double pending_x, pending_y; // smooth scrolling not yet a notch
    GtkTopLevel *top = static_cast<GtkTopLevel *>(data);
    POINT point = screenPoint(top, event->window, event->x, event->y, event->x_root, event->y_root);
    syncModifiers(event->state);
    switch (event->direction) {
    case GDK_SCROLL_UP: nativeInputWheel(top->window, point, WHEEL_DELTA, false); break;
    case GDK_SCROLL_DOWN: nativeInputWheel(top->window, point, -WHEEL_DELTA, false); break;
    case GDK_SCROLL_LEFT: nativeInputWheel(top->window, point, -WHEEL_DELTA, true); break;
    case GDK_SCROLL_RIGHT: nativeInputWheel(top->window, point, WHEEL_DELTA, true); break;
    case GDK_SCROLL_SMOOTH:
        pending_x += event->delta_x;
        pending_y += event->delta_y;
        if (pending_y <= -1.0 || pending_y >= 1.0) {
            nativeInputWheel(top->window, point, -int(pending_y) * WHEEL_DELTA, false);
            pending_y -= int(pending_y);
        }
        if (pending_x <= -1.0 || pending_x >= 1.0) {
            nativeInputWheel(top->window, point, int(pending_x) * WHEEL_DELTA, true);
            pending_x -= int(pending_x);
        }
        break;
    }
    return TRUE;
}

struct KeyMapping {
    guint keyval;
    UINT virtual_key;
};

const KeyMapping kKeys[] = {
    {GDK_KEY_BackSpace, VK_BACK},
    {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},
    {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},
    {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},
    {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_Meta_L, VK_MENU},
    {GDK_KEY_Meta_R, VK_MENU},
    {GDK_KEY_ISO_Level3_Shift, VK_MENU},
    {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},
    {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},
    {GDK_KEY_Select, VK_SELECT},
    {GDK_KEY_Print, VK_SNAPSHOT},
    {GDK_KEY_Execute, VK_EXECUTE},
    {GDK_KEY_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},
    {GDK_KEY_Help, VK_HELP},
    {GDK_KEY_Super_L, VK_LWIN},
    {GDK_KEY_Super_R, VK_RWIN},
    {GDK_KEY_Menu, VK_APPS},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY},
    {GDK_KEY_KP_Add, VK_ADD},
    {GDK_KEY_KP_Separator, VK_SEPARATOR},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT},
    {GDK_KEY_KP_Decimal, VK_DECIMAL},
    {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_Num_Lock, VK_NUMLOCK},
    {GDK_KEY_Scroll_Lock, VK_SCROLL},
    {GDK_KEY_semicolon, VK_OEM_1},
    {GDK_KEY_equal, VK_OEM_PLUS},
    {GDK_KEY_comma, VK_OEM_COMMA},
    {GDK_KEY_minus, VK_OEM_MINUS},
    {GDK_KEY_period, VK_OEM_PERIOD},
    {GDK_KEY_slash, VK_OEM_2},
    {GDK_KEY_grave, VK_OEM_3},
    {GDK_KEY_bracketleft, VK_OEM_4},
    {GDK_KEY_backslash, VK_OEM_5},
    {GDK_KEY_bracketright, VK_OEM_6},
    {GDK_KEY_apostrophe, VK_OEM_7},
};

UINT virtualKeyOf(guint keyval)
{
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return UINT(keyval - GDK_KEY_a + 'A');
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return UINT(keyval - GDK_KEY_A + 'A');
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return UINT(keyval - GDK_KEY_0 + '0');
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return UINT(keyval - GDK_KEY_KP_0 + VK_NUMPAD0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return UINT(keyval - GDK_KEY_F1 + VK_F1);
    for (const KeyMapping &key : kKeys)
        if (key.keyval == keyval) return key.virtual_key;
    return 0;
}

// The key's own symbol, whatever Shift or the lock keys make of it.
guint baseKeyval(GdkEventKey *event)
{
    guint keyval = event->keyval;
    gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        event->hardware_keycode, GdkModifierType(0), 0, &keyval, nullptr,
                                        nullptr, nullptr);
    return virtualKeyOf(keyval) ? keyval : event->keyval;
}

void onCommit(GtkIMContext *, const gchar *text, gpointer)
{
    if (g_in_key_press)
        g_committed->append(text);
    else
        nativeInputText(text);
}

gboolean onKey(GtkWidget *, GdkEventKey *event, gpointer data)
{
    GtkTopLevel *top = static_cast<GtkTopLevel *>(data);
    bool down = event->type == GDK_KEY_PRESS;
    UINT vk = virtualKeyOf(baseKeyval(event));
    UINT scan = event->hardware_keycode >= 8 ? UINT(event->hardware_keycode - 8) : 0;
    syncModifiers(event->state);
    g_committed->clear();
    g_in_key_press = true;
    bool filtered = (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0 &&
                    gtk_im_context_filter_keypress(top->im, event);
    g_in_key_press = false;
    if (filtered && g_committed->empty() && down) return TRUE; // the input method is composing
    if (vk == 0 && g_committed->empty()) return TRUE;
    nativeInputKey(vk ? vk : 0xE5, down, scan, down ? g_committed->c_str() : nullptr);
    return TRUE;
}

gboolean onFocus(GtkWidget *, GdkEventFocus *event, gpointer data)
{
    GtkTopLevel *top = static_cast<GtkTopLevel *>(data);
    if (event->in)
        gtk_im_context_focus_in(top->im);
    else
        gtk_im_context_focus_out(top->im);
    // The manager gave the keyboard to a window its box holds off: the box
    // takes it back.
    if (event->in && nativeActivateModalPopup(top->window)) return FALSE;
    nativeInputTopLevelFocus(top->window, event->in != 0);
    return FALSE;
}

// The drawing area's origin on the screen is the window's position: the
// window manager's frame lies outside the window rectangle. A reparenting
// window manager tells where it put or moved a window with a configure
// event it sends itself, in screen coordinates. The server's own configure
// events then say where the window sits in the manager's frame, and the
// first of them arrives while the frame is still being placed: they give
// the size only, and the position stays the one last known (the pointer's
// events correct it too, see screenPoint).
gboolean onConfigure(GtkWidget *, GdkEventConfigure *event, gpointer data)
{
    GtkTopLevel *top = static_cast<GtkTopLevel *>(data);
    int x = top->window->rect.left, y = top->window->rect.top;
    if (event->send_event) {
        x = event->x;
        y = event->y;
    }
    top->known = RECT{x, y, x + event->width, y + event->height};
    nativeInputTopLevelConfigured(top->window, x, y, event->width, event->height);
    return FALSE;
}

gboolean onDelete(GtkWidget *, GdkEvent *, gpointer data)
{
    nativeInputCloseRequest(static_cast<GtkTopLevel *>(data)->window);
    return TRUE;
}

const char *cursorName(HCURSOR cursor)
{
    switch (reinterpret_cast<uintptr_t>(cursor)) {
    case 32513: return "text";
    case 32514: return "wait";
    case 32515: return "crosshair";
    case 32642: return "nwse-resize";
    case 32643: return "nesw-resize";
    case 32644: return "ew-resize";
    case 32645: return "ns-resize";
    case 32646: return "move";
    case 32648: return "not-allowed";
    case 32649: return "pointer";
    case 32650: return "progress";
    case 32651: return "help";
    default: return "default";
    }
}

void applyCursor(GtkTopLevel *top)
{
    GdkWindow *gdk_window = gtk_widget_get_window(top->area);
    if (!gdk_window) return;
    GdkCursor *cursor = gdk_cursor_new_from_name(gdk_display_get_default(), cursorName(g_cursor));
    gdk_window_set_cursor(gdk_window, cursor);
    if (cursor) g_object_unref(cursor);
}

// Files dragged from a file manager (text/uri-list): local files become a
// drop on the window under the point.
void onDragData(GtkWidget *, GdkDragContext *, gint x, gint y, GtkSelectionData *data, guint, guint,
                gpointer user)
{
    GtkTopLevel *top = static_cast<GtkTopLevel *>(user);
    gchar **uris = gtk_selection_data_get_uris(data);
    if (!uris) return;
    std::vector<std::string> paths;
    for (gchar **uri = uris; *uri; uri++)
        if (gchar *path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            paths.push_back(path);
            g_free(path);
        }
    g_strfreev(uris);
    std::vector<const char *> names;
    for (const std::string &path : paths) names.push_back(path.c_str());
    POINT origin = nativeWindowScreenOrigin(top->window);
    POINT screen = {origin.x + x, origin.y + y};
    NativeWindow *under = nativeWindowAtScreenPointIn(top->window, screen);
    HWND target = under ? under->handle : top->window->handle;
    POINT client = screen;
    ScreenToClient(target, &client);
    if (!names.empty()) nativeDropFiles(target, client, int(names.size()), names.data());
}

void connect(GtkTopLevel *top)
{
    static GtkTargetEntry uri_list = {const_cast<gchar *>("text/uri-list"), 0, 0};
    gtk_drag_dest_set(top->area, GTK_DEST_DEFAULT_ALL, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(top->area, "drag-data-received", G_CALLBACK(onDragData), top);
    gtk_widget_add_events(top->area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                         GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    g_signal_connect(top->area, "draw", G_CALLBACK(onDraw), top);
    g_signal_connect(top->area, "motion-notify-event", G_CALLBACK(onMotion), top);
    g_signal_connect(top->area, "button-press-event", G_CALLBACK(onButton), top);
    g_signal_connect(top->area, "button-release-event", G_CALLBACK(onButton), top);
    g_signal_connect(top->area, "scroll-event", G_CALLBACK(onScroll), top);
    g_signal_connect(top->gtk_window, "key-press-event", G_CALLBACK(onKey), top);
    g_signal_connect(top->gtk_window, "key-release-event", G_CALLBACK(onKey), top);
    g_signal_connect(top->gtk_window, "focus-in-event", G_CALLBACK(onFocus), top);
    g_signal_connect(top->gtk_window, "focus-out-event", G_CALLBACK(onFocus), top);
    g_signal_connect(top->gtk_window, "configure-event", G_CALLBACK(onConfigure), top);
    g_signal_connect(top->gtk_window, "delete-event", G_CALLBACK(onDelete), top);
    g_signal_connect(top->gtk_window, "map-event", G_CALLBACK(onPopupMapped), top);
    g_signal_connect(top->im, "commit", G_CALLBACK(onCommit), top);
}

// A message box, or a captioned window standing over its owner (the
// toolkit's dialogs): the window manager gives it a dialog's frame.
bool isDialog(const NativeWindow *window)
{
    if (window->ex_style & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) return false;
    if (window->ex_style & WS_EX_DLGMODALFRAME) return true;
    return window->owner && (window->style & WS_CAPTION) == WS_CAPTION;
}

// A dialog is modal while it holds off its owner: the window manager then
// keeps it above the owner and gives it the keyboard when the owner is
// clicked. Only the hint: a GTK grab would take the pointer from the
// dialog's own drop-down lists.
void applyModalHint(GtkTopLevel *top)
{
    NativeWindow *window = top->window;
    GdkWindow *gdk_window = gtk_widget_get_window(top->gtk_window);
    bool modal = isDialog(window) && window->owner && !nativeIsEnabled(window->owner);
    if (gdk_window && gdk_window_get_modal_hint(gdk_window) != modal)
        gdk_window_set_modal_hint(gdk_window, modal);
}

void applyStyles(GtkTopLevel *top)
{
    NativeWindow *window = top->window;
    GtkWindow *gtk_window = GTK_WINDOW(top->gtk_window);
    bool caption = (window->style & WS_CAPTION) == WS_CAPTION;
    gtk_window_set_decorated(gtk_window, caption || !(window->style & WS_POPUP));
    gtk_window_set_resizable(gtk_window, (window->style & WS_THICKFRAME) != 0);
    GdkWindowTypeHint hint = GDK_WINDOW_TYPE_HINT_NORMAL;
    if (window->ex_style & WS_EX_TOOLWINDOW) hint = GDK_WINDOW_TYPE_HINT_UTILITY;
    if (isDialog(window)) hint = GDK_WINDOW_TYPE_HINT_DIALOG;
    gtk_window_set_keep_above(gtk_window, (window->ex_style & WS_EX_TOPMOST) != 0);
    if (window->ex_style & WS_EX_NOACTIVATE) { // drop-down lists: the owner keeps the focus
        gtk_window_set_accept_focus(gtk_window, FALSE);
        gtk_window_set_focus_on_map(gtk_window, FALSE);
        hint = GDK_WINDOW_TYPE_HINT_COMBO;
    }
    gtk_window_set_type_hint(gtk_window, hint);
    // A dialog's frame offers only what its styles ask for, where the
    // manager follows the request (openbox keeps a dialog's minimise button).
    GdkWindow *gdk_window = gtk_widget_get_window(top->gtk_window);
    if (gdk_window && hint == GDK_WINDOW_TYPE_HINT_DIALOG) {
        unsigned functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
        if (window->style & WS_THICKFRAME) functions |= GDK_FUNC_RESIZE;
        if (window->style & WS_MINIMIZEBOX) functions |= GDK_FUNC_MINIMIZE;
        if (window->style & WS_MAXIMIZEBOX) functions |= GDK_FUNC_MAXIMIZE;
        gdk_window_set_functions(gdk_window, GdkWMFunction(functions));
    }
    // The owner may have changed since the last show (a dialog stands over
    // the window that was active when it came up).
    GtkTopLevel *owner = window->owner ? topOf(window->owner) : nullptr;
    gtk_window_set_transient_for(gtk_window, owner ? GTK_WINDOW(owner->gtk_window) : nullptr);
    applyModalHint(top);
}

// The dialogs the window owns become modal, or cease to be.
void gtkEnableChanged(NativeWindow *window)
{
    for (NativeWindow *other : nativeDesktop()->children)
        if (other->owner == window)
            if (GtkTopLevel *top = topOf(other)) applyModalHint(top);
}

void placeNow(GtkTopLevel *top)
{
    const RECT &r = top->window->rect;
    int width = r.right - r.left > 0 ? r.right - r.left : 1;
    int height = r.bottom - r.top > 0 ? r.bottom - r.top : 1;
    if (top->window->style & WS_THICKFRAME)
        gtk_widget_set_size_request(top->area, 1, 1);
    else
        gtk_widget_set_size_request(top->area, width, height);
    gtk_window_move(GTK_WINDOW(top->gtk_window), r.left, r.top);
    gtk_window_resize(GTK_WINDOW(top->gtk_window), width, height);
    top->known = r;
}

int gtkCreateWindow(NativeWindow *window)
{
    GtkTopLevel *top = new GtkTopLevel{};
    top->window = window;
    top->gtk_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    top->area = gtk_drawing_area_new();
    top->im = gtk_im_multicontext_new();
    gtk_container_add(GTK_CONTAINER(top->gtk_window), top->area);
    gtk_widget_set_can_focus(top->gtk_window, TRUE);
    window->backend_data = top;
    applyStyles(top);
    connect(top);
    placeNow(top);
    gtk_widget_realize(top->gtk_window);
    gtk_im_context_set_client_window(top->im, gtk_widget_get_window(top->gtk_window));
    return 1;
}

void gtkDestroyWindow(NativeWindow *window)
{
    GtkTopLevel *top = topOf(window);
    if (!top) return;
    endGrab(top);
    g_signal_handlers_disconnect_by_data(top->gtk_window, top);
    g_signal_handlers_disconnect_by_data(top->area, top);
    g_signal_handlers_disconnect_by_data(top->im, top);
    gtk_im_context_set_client_window(top->im, nullptr);
    g_object_unref(top->im);
    gtk_widget_destroy(top->gtk_window);
    window->backend_data = nullptr;
    delete top;
}

void gtkShowWindow(NativeWindow *window, int command)
{
    GtkTopLevel *top = topOf(window);
    if (!top) return;
    GtkWindow *gtk_window = GTK_WINDOW(top->gtk_window);
    if (command == SW_HIDE) {
        endGrab(top);
        gtk_widget_hide(top->gtk_window);
        return;
    }
    applyStyles(top);
    bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE;
    gtk_window_set_focus_on_map(gtk_window, activate);
    gtk_widget_show_all(top->gtk_window);
    applyCursor(top);
    switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: gtk_window_iconify(gtk_window); break;
    case SW_SHOWMAXIMIZED: gtk_window_maximize(gtk_window); break;
    case SW_RESTORE:
        gtk_window_deiconify(gtk_window);
        gtk_window_unmaximize(gtk_window);
        break;
    default: break;
    }
    if (activate) gtk_window_present(gtk_window);
    if (isGrabbingPopup(window)) startGrab(top);
}

void gtkPlaceWindow(NativeWindow *window)
{
    GtkTopLevel *top = topOf(window);
    if (top && !EqualRect(&top->known, &window->rect)) placeNow(top);
}

void gtkSetTitle(NativeWindow *window)
{
    if (GtkTopLevel *top = topOf(window))
        gtk_window_set_title(GTK_WINDOW(top->gtk_window), window->text.c_str());
}

void gtkPresent(NativeWindow *window, const RECT *rect)
{
    GtkTopLevel *top = topOf(window);
    if (!top) return;
    if (rect)
        gtk_widget_queue_draw_area(top->area, rect->left, rect->top, rect->right - rect->left,
                                   rect->bottom - rect->top);
    else
        gtk_widget_queue_draw(top->area);
}

void gtkSetCursor(HCURSOR cursor)
{
    g_cursor = cursor;
    NativeWindow *desktop = nativeDesktop();
    if (!desktop) return;
    for (NativeWindow *window : desktop->children)
        if (GtkTopLevel *top = topOf(window)) applyCursor(top);
}

void gtkScreenSize(int *width, int *height)
{
    GdkRectangle geometry = {0, 0, 1920, 1080};
    GdkMonitor *monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!monitor) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (monitor) gdk_monitor_get_geometry(monitor, &geometry);
    *width = geometry.width;
    *height = geometry.height;
}

void gtkWorkArea(RECT *area)
{
    GdkMonitor *monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!monitor) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (!monitor) return;
    GdkRectangle work = {0, 0, 0, 0};
    gdk_monitor_get_workarea(monitor, &work);
    if (work.width > 0 && work.height > 0)
        *area = RECT{work.x, work.y, work.x + work.width, work.y + work.height};
}

int gtkDpi(void) { return int(96 * g_scale + 0.5); }

// GTK gives the time of a whole blink, on and off.
UINT gtkCaretBlinkMs(void)
{
    gboolean blink = TRUE;
    gint cycle = 1200;
    g_object_get(gtk_settings_get_default(), "gtk-cursor-blink", &blink, "gtk-cursor-blink-time", &cycle,
                 nullptr);
    if (!blink || cycle <= 0) return INFINITE;
    return UINT(cycle / 2 > 0 ? cycle / 2 : 1);
}

} // namespace

const NativeBackend nativeGtkBackend = {
    "gtk",         gtkOpen,        gtkNow,      nullptr,         nullptr,
    gtkPoll,       gtkWait,        gtkWake,     gtkCreateWindow, gtkDestroyWindow,
    gtkShowWindow, gtkPlaceWindow, gtkSetTitle, gtkPresent,      gtkSetCursor,
    gtkScreenSize, gtkWorkArea,    gtkDpi,      gtkCaretBlinkMs, gtkEnableChanged,
};

int nativeGtkTestCommitText(HWND top_level, const char *text)
{
    NativeWindow *window = nativeWindowFromHandle(top_level);
    GtkTopLevel *top = window && nativeBackend() == &nativeGtkBackend ? topOf(window) : nullptr;
    if (!top || !text) return 0;
    g_signal_emit_by_name(top->im, "commit", text);
    return 1;
}

unsigned long nativeGtkTestXWindow(HWND top_level)
{
    NativeWindow *window = nativeWindowFromHandle(top_level);
    GtkTopLevel *top = window && nativeBackend() == &nativeGtkBackend ? topOf(window) : nullptr;
    GdkWindow *gdk_window = top ? gtk_widget_get_window(top->gtk_window) : nullptr;
    return gdk_window ? gdk_x11_window_get_xid(gdk_window) : 0;
}

int nativeGtkTestTextDpi(void)
{
    if (nativeBackend() != &nativeGtkBackend) return 0;
    int xft_dpi = 0;
    g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &xft_dpi, nullptr);
    return xft_dpi > 0 ? (xft_dpi + 512) / 1024 : 96; // GTK's own default without a setting
}

void *nativeGtkTopLevelWidget(HWND top_level)
{
    NativeWindow *window = nativeWindowFromHandle(top_level);
    GtkTopLevel *top = window && nativeBackend() == &nativeGtkBackend ? topOf(window) : nullptr;
    return top ? top->gtk_window : nullptr;
}
