// Window classes: registration, lookup by name and class data.
#include <strings.h>

#include <cstring>
#include <vector>

#include "native/window/window_internal.h"

namespace {

std::vector<NativeClass *> *g_classes; // GUI thread only; never freed

std::vector<NativeClass *> &classes()
{
    if (!g_classes) g_classes = new std::vector<NativeClass *>;
    return *g_classes;
}

ATOM atomOf(const NativeClass *window_class)
{
    const std::vector<NativeClass *> &list = classes();
    for (size_t i = 0; i < list.size(); i++)
        if (list[i] == window_class) return ATOM(0xC000 + i);
    return 0;
}

ATOM registerClass(const WNDCLASSEXA &wc)
{
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName || !wc.lpfnWndProc ||
        wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbWndExtra > 4096)
        return 0;
    if (nativeFindClass(wc.lpszClassName)) return 0;
    NativeClass *window_class = new NativeClass{wc.lpszClassName,
                                                wc.style,
                                                wc.lpfnWndProc,
                                                wc.cbClsExtra,
                                                wc.cbWndExtra,
                                                wc.hInstance,
                                                wc.hIcon,
                                                wc.hIconSm,
                                                wc.hCursor,
                                                wc.hbrBackground,
                                                0};
    classes().push_back(window_class);
    return atomOf(window_class);
}

} // namespace

NativeClass *nativeFindClass(const char *name)
{
    if (!name) return nullptr;
    if (IS_INTRESOURCE(name)) {
        size_t index = size_t(reinterpret_cast<uintptr_t>(name));
        if (index < 0xC000 || index - 0xC000 >= classes().size()) return nullptr;
        return classes()[index - 0xC000];
    }
    for (NativeClass *window_class : classes())
        if (window_class && strcasecmp(window_class->name.c_str(), name) == 0) return window_class;
    return nullptr;
}

ATOM RegisterClassA(const WNDCLASSA *wc)
{
    NATIVE_GUI_OR(0);
    if (!wc) return 0;
    WNDCLASSEXA ex = {sizeof(WNDCLASSEXA), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                      wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                      wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return registerClass(ex);
}

ATOM RegisterClassExA(const WNDCLASSEXA *wc)
{
    NATIVE_GUI_OR(0);
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) return 0;
    return registerClass(*wc);
}

BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE instance)
{
    NATIVE_GUI_OR(FALSE);
    NativeClass *window_class = nativeFindClass(class_name);
    if (!window_class || window_class->window_count > 0) return FALSE;
    std::vector<NativeClass *> &list = classes();
    for (NativeClass *&entry : list)
        if (entry == window_class) entry = nullptr; // keeps the atoms of the other classes
    delete window_class;
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR class_name, WNDCLASSA *wc)
{
    NATIVE_GUI_OR(FALSE);
    NativeClass *c = nativeFindClass(class_name);
    if (!c || !wc) return FALSE;
    *wc = WNDCLASSA{c->style, c->proc,   c->class_extra, c->window_extra, c->instance,
                    c->icon,  c->cursor, c->background,  nullptr,         class_name};
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !buffer || size <= 0) return 0;
    const std::string &name = window->window_class->name;
    size_t count = name.size() < size_t(size - 1) ? name.size() : size_t(size - 1);
    memcpy(buffer, name.data(), count);
    buffer[count] = '\0';
    return int(count);
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return 0;
    const NativeClass *c = window->window_class;
    switch (index) {
    case GCLP_HBRBACKGROUND: return ULONG_PTR(c->background);
    case GCLP_HCURSOR: return ULONG_PTR(c->cursor);
    case GCLP_HICON: return ULONG_PTR(c->icon);
    case GCLP_HICONSM: return ULONG_PTR(c->small_icon);
    case GCLP_WNDPROC: return ULONG_PTR(c->proc);
    case GCL_STYLE: return c->style;
    default: return 0;
    }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return 0;
    ULONG_PTR old = GetClassLongPtrA(hwnd, index);
    NativeClass *c = window->window_class;
    switch (index) {
    case GCLP_HBRBACKGROUND: c->background = HBRUSH(value); break;
    case GCLP_HCURSOR: c->cursor = HCURSOR(value); break;
    case GCLP_HICON: c->icon = HICON(value); break;
    case GCLP_HICONSM: c->small_icon = HICON(value); break;
    case GCL_STYLE: c->style = UINT(value); break;
    default: return 0;
    }
    return old;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    // Only the system icons: a stable token per icon id. The window manager
    // shows its own icon for the program.
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id < 32512 || id > 32518) return nullptr;
    return reinterpret_cast<HICON>(id);
}
