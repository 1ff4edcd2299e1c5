// Creating and destroying windows, with the messages Windows sends on the
// way: WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE at creation; WM_DESTROY
// parent first, then WM_NCDESTROY children first, owned windows going
// with their owner.
#include <algorithm>

#include "native/backend/backend.h"
#include "native/controls/controls.h"
#include "native/gdi/surface.h"
#include "native/input/input_internal.h"
#include "native/menu/menu_internal.h"
#include "native/message/message.h"
#include "native/paint/paint_internal.h"
#include "native/window/window_internal.h"

namespace {

NativeWindow *g_desktop; // GUI thread; lives as long as the process

LRESULT desktopProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

NativeWindow *newWindow(NativeClass *window_class, DWORD style, DWORD ex_style, NativeWindow *parent,
                        NativeWindow *owner, const RECT &rect)
{
    NativeWindow *window = new NativeWindow{};
    window->window_class = window_class;
    window->proc = window_class->proc;
    window->style = style;
    window->ex_style = ex_style;
    window->parent = parent;
    window->owner = owner;
    window->rect = rect;
    window->extra.assign(size_t(window_class->window_extra), 0);
    window->handle = nativeHandleAllocate(window);
    window_class->window_count++;
    return window;
}

RECT defaultRect(bool child, int x, int y, int width, int height)
{
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : 40;
        y = child ? 0 : 40;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : 640;
        height = child ? 0 : 480;
    }
    return nativeClampedWindowRect(x, y, width, height);
}

void linkIntoParent(NativeWindow *window)
{
    std::vector<NativeWindow *> &siblings = window->parent->children;
    if (window->style & WS_CHILD) {
        siblings.push_back(window); // a new child goes to the bottom
        return;
    }
    auto first_plain = siblings.begin();
    if (!(window->ex_style & WS_EX_TOPMOST))
        while (first_plain != siblings.end() && ((*first_plain)->ex_style & WS_EX_TOPMOST)) ++first_plain;
    siblings.insert(first_plain, window);
}

void freeWindow(NativeWindow *window)
{
    HWND hwnd = window->handle;
    std::vector<NativeWindow *> &siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    nativeMessageForgetWindow(hwnd);
    nativeInputForgetWindow(hwnd);
    nativeMenuForgetWindow(hwnd);
    nativePaintForgetWindow(hwnd);
    if (window->surface) {
        nativeBackend()->destroy_window(window);
        nativeSurfaceDestroy(window->surface);
    }
    // A window that outlived its owner (it was already being destroyed
    // when the owner went) is left without one.
    for (NativeWindow *top : g_desktop->children)
        if (top->owner == window) top->owner = nullptr;
    window->window_class->window_count--;
    nativeHandleRelease(hwnd);
    delete window;
}

void markDestroying(NativeWindow *window)
{
    window->destroying = true;
    for (NativeWindow *child : window->children) markDestroying(child);
}

std::vector<HWND> childHandles(const NativeWindow *window)
{
    std::vector<HWND> handles;
    for (const NativeWindow *child : window->children) handles.push_back(child->handle);
    return handles;
}

void sendDestroy(HWND hwnd)
{
    if (!nativeWindowFromHandle(hwnd)) return;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return;
    for (HWND child : childHandles(window)) sendDestroy(child);
}

void sendNcDestroyAndFree(HWND hwnd)
{
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return;
    for (HWND child : childHandles(window)) sendNcDestroyAndFree(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    window = nativeWindowFromHandle(hwnd);
    if (window) freeWindow(window);
}

void destroyOwnedWindows(NativeWindow *owner)
{
    std::vector<HWND> owned;
    for (NativeWindow *top : g_desktop->children)
        if (top->owner == owner) owned.push_back(top->handle);
    for (HWND hwnd : owned) DestroyWindow(hwnd);
}

bool sendCreateMessages(NativeWindow *window, CREATESTRUCTA *create)
{
    HWND hwnd = window->handle;
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, LPARAM(create)) || !nativeWindowFromHandle(hwnd)) return false;
    if (SendMessageA(hwnd, WM_CREATE, 0, LPARAM(create)) == -1 || !nativeWindowFromHandle(hwnd)) return false;
    RECT client;
    GetClientRect(hwnd, &client);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    POINT origin = {0, 0};
    MapWindowPoints(hwnd, GetAncestor(hwnd, GA_PARENT), &origin, 1);
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    return nativeWindowFromHandle(hwnd) != nullptr;
}

} // namespace

void nativeDesktopCreate(int width, int height)
{
    if (g_desktop) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = desktopProc;
    wc.lpszClassName = "#32769";
    RegisterClassA(&wc);
    g_desktop = newWindow(nativeFindClass("#32769"), WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, nullptr,
                          RECT{0, 0, width, height});
}

NativeWindow *nativeDesktop(void) { return g_desktop; }

HWND GetDesktopWindow(void)
{
    NATIVE_GUI_OR(nullptr);
    return g_desktop->handle;
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent_hwnd, HMENU menu_or_id, HINSTANCE instance,
                     LPVOID param)
{
    NATIVE_GUI_OR(nullptr);
    NativeClass *window_class = nativeFindClass(class_name);
    // The control classes are system classes: there without registering.
    if (!window_class && InitCommonControls()) window_class = nativeFindClass(class_name);
    if (!window_class) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    NativeWindow *parent = g_desktop;
    NativeWindow *owner = nullptr;
    if (parent_hwnd) {
        NativeWindow *given = nativeWindowFromHandle(parent_hwnd);
        if (!given || given->destroying) return nullptr;
        if (child)
            parent = given;
        else
            owner = given == g_desktop ? nullptr : nativeTopLevelOf(given);
    } else if (child) {
        return nullptr;
    }
    NativeWindow *window = newWindow(window_class, style & ~WS_VISIBLE, ex_style, parent, owner,
                                     defaultRect(child, x, y, width, height));
    window->instance = instance;
    window->id = child ? LONG_PTR(menu_or_id) : 0;
    linkIntoParent(window);
    if (nativeIsTopLevel(window)) {
        window->surface = nativeSurfaceCreate(std::max<int>(window->rect.right - window->rect.left, 1),
                                              std::max<int>(window->rect.bottom - window->rect.top, 1));
        if (!window->surface || !nativeBackend()->create_window(window)) {
            if (window->surface) nativeSurfaceDestroy(window->surface);
            window->surface = nullptr;
            freeWindow(window);
            return nullptr;
        }
    }
    HWND hwnd = window->handle;
    CREATESTRUCTA create = {param,
                            instance,
                            menu_or_id,
                            parent_hwnd,
                            int(window->rect.bottom - window->rect.top),
                            int(window->rect.right - window->rect.left),
                            int(window->rect.top),
                            int(window->rect.left),
                            LONG(style),
                            window_name,
                            class_name,
                            ex_style};
    if (!sendCreateMessages(window, &create)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || window == g_desktop || window->destroying) return FALSE;
    nativeHideForDestroy(window);
    if (!(window = nativeWindowFromHandle(hwnd))) return TRUE;
    destroyOwnedWindows(window);
    window = nativeWindowFromHandle(hwnd);
    if (!window) return TRUE;
    markDestroying(window);
    sendDestroy(hwnd);
    sendNcDestroyAndFree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    return nativeWindowFromHandle(hwnd) != nullptr;
}

void nativeDestroyAllWindows(void)
{
    if (!g_desktop) return;
    while (!g_desktop->children.empty()) {
        NativeWindow *top = g_desktop->children.front();
        if (top->destroying || !DestroyWindow(top->handle)) break;
    }
}
