#pragma once
// Internal to the native layer: the window record, the handle table and
// the helpers the window, message, input and paint modules share.

#include <string>
#include <utility>
#include <vector>

#include "native/window/window.h"

struct NativeSurface;

struct NativeClass {
    std::string name;
    UINT style;
    WNDPROC proc;
    int class_extra;
    int window_extra;
    HINSTANCE instance;
    HICON icon;
    HICON small_icon;
    HCURSOR cursor;
    HBRUSH background;
    int window_count;
};

// One window. Owned by the window table; touched on the GUI thread only.
struct NativeWindow {
    HWND handle;
    NativeClass *window_class;
    WNDPROC proc;
    DWORD style;
    DWORD ex_style;
    HINSTANCE instance;
    LONG_PTR id;
    LONG_PTR user_data;
    NativeWindow *parent; // the desktop for top-level windows
    NativeWindow *owner;
    std::vector<NativeWindow *> children; // z-order, topmost first
    RECT rect;                            // in the parent's client coordinates (screen for top level)
    int menu_height;
    std::string text;
    std::vector<std::pair<std::string, HANDLE>> props;
    std::vector<unsigned char> extra;
    RECT update; // client coordinates; valid while has_update
    bool has_update;
    bool update_erase;
    bool destroying;
    bool minimized;
    bool maximized;
    NativeSurface *surface; // top-level windows only
    void *backend_data;
};

// The GUI thread: set by nativeInitialize.
bool nativeIsGuiThread(void);
// Initialises on first use and checks the calling thread; aborts with a
// message naming the function when it is not the GUI thread. false when
// the layer cannot be initialised.
bool nativeEnterGui(const char *function);
#define NATIVE_GUI_OR(result)                                                                                \
    do {                                                                                                     \
        if (!nativeEnterGui(__func__)) return result;                                                        \
    } while (0)

// Handle table (the lock inside guards the slots for other threads).
HWND nativeHandleAllocate(NativeWindow *window);
void nativeHandleRelease(HWND hwnd);
NativeWindow *nativeWindowFromHandle(HWND hwnd); // GUI thread; NULL if dead
bool nativeHandleIsAlive(HWND hwnd);             // any thread
// Every live window, in handle order (for resets).
std::vector<HWND> nativeAllHandles(void);

NativeWindow *nativeDesktop(void);
void nativeDesktopCreate(int width, int height);
bool nativeIsTopLevel(const NativeWindow *window);
NativeWindow *nativeTopLevelOf(NativeWindow *window);
bool nativeIsVisible(const NativeWindow *window); // it and every ancestor
bool nativeIsEnabled(const NativeWindow *window);

// Non-client model: client area inside the window rectangle, in window
// coordinates (0, 0 = the window's top-left corner).
RECT nativeClientInWindow(const NativeWindow *window);
// Screen position of the window's top-left corner and client origin.
POINT nativeWindowScreenOrigin(const NativeWindow *window);
POINT nativeClientScreenOrigin(const NativeWindow *window);
// Client origin in the pixels of the top-level window's backing surface.
POINT nativeClientSurfaceOrigin(const NativeWindow *window);

// Deepest visible, enabled window under a screen point (mouse input), the
// top-level windows taken in the stacking order of the list.
NativeWindow *nativeWindowAtScreenPoint(POINT screen);
// The same inside top, the top-level window the display server reported
// the point in; by the list's stacking when top is NULL or does not show
// the point (a drag that left its window).
NativeWindow *nativeWindowAtScreenPointIn(NativeWindow *top, POINT screen);
// The display server stacks these top-level windows in this order (a
// window manager raised one): the list follows, windows not named keep
// their places.
void nativeRestackTopLevels(NativeWindow *const *topmost_first, int count);

// Destroys every window (test resets and shutdown).
void nativeDestroyAllWindows(void);

// Called by the other modules when a window dies.
void nativeMessageForgetWindow(HWND hwnd);
void nativeInputForgetWindow(HWND hwnd);

// Class lookup (case-insensitive, as Windows compares class names).
NativeClass *nativeFindClass(const char *name);

// Placement helpers of the geometry module.
void nativeHideForDestroy(NativeWindow *window);
// Activates the topmost visible, enabled top-level window other than
// except (its owner first), or none.
void nativeActivateNext(NativeWindow *except);
// A press on a top-level window that an owned box or dialog holds off
// (the window is disabled while it is up) brings that window to the front
// with the keyboard, as the desktop does on Windows; true when there was
// one. The innermost is taken when the box itself holds off another.
bool nativeActivateModalPopup(NativeWindow *top);
// Scales a 96-DPI length to the display.
int nativeScaleToDpi(int length);
// A window's position is kept within +-kNativeMaxCoordinate and its size
// within 0 .. kNativeMaxCoordinate, so that sums of positions down a tree
// of windows stay inside int.
const int kNativeMaxCoordinate = 1 << 24;
RECT nativeClampedWindowRect(int64_t x, int64_t y, int64_t width, int64_t height);
