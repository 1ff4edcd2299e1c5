// Window data: styles and words (GetWindowLong), text and properties.
#include <strings.h>
#include <unistd.h>

#include <cstring>

#include "native/message/message.h"
#include "native/window/window_internal.h"

namespace {

bool extraOffsetValid(const NativeWindow *window, int index, size_t size)
{
    return index >= 0 && size_t(index) + size <= window->extra.size();
}

LONG_PTR readWord(NativeWindow *window, int index, size_t size)
{
    switch (index) {
    case GWLP_WNDPROC: return LONG_PTR(window->proc);
    case GWLP_HINSTANCE: return LONG_PTR(window->instance);
    case GWLP_HWNDPARENT: return LONG_PTR(window->owner ? window->owner->handle : nullptr);
    case GWL_ID: return window->id;
    case GWL_STYLE: return LONG_PTR(LONG(window->style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(window->ex_style));
    case GWLP_USERDATA: return window->user_data;
    default: break;
    }
    if (!extraOffsetValid(window, index, size)) return 0;
    if (size == sizeof(LONG)) {
        LONG value;
        memcpy(&value, window->extra.data() + index, sizeof value);
        return value;
    }
    LONG_PTR value;
    memcpy(&value, window->extra.data() + index, sizeof value);
    return value;
}

// A top-level window's owner, which it stays above; refused for a child
// window and where the owners would go round in a circle.
bool setOwner(NativeWindow *window, HWND given)
{
    if (window->style & WS_CHILD) return false;
    NativeWindow *owner = nullptr;
    if (given) {
        NativeWindow *found = nativeWindowFromHandle(given);
        owner = found ? nativeTopLevelOf(found) : nullptr;
        if (!owner) return false;
    }
    for (NativeWindow *up = owner; up; up = up->owner)
        if (up == window) return false;
    window->owner = owner;
    return true;
}

bool writeWord(NativeWindow *window, int index, LONG_PTR value, size_t size)
{
    switch (index) {
    case GWLP_HWNDPARENT: return setOwner(window, HWND(value));
    case GWLP_WNDPROC:
        if (!value) return false;
        window->proc = WNDPROC(value);
        return true;
    case GWLP_HINSTANCE: window->instance = HINSTANCE(value); return true;
    case GWL_ID: window->id = value; return true;
    case GWL_STYLE: window->style = DWORD(value); return true;
    case GWL_EXSTYLE: window->ex_style = DWORD(value); return true;
    case GWLP_USERDATA: window->user_data = value; return true;
    default: break;
    }
    if (!extraOffsetValid(window, index, size)) return false;
    if (size == sizeof(LONG)) {
        LONG word = LONG(value);
        memcpy(window->extra.data() + index, &word, sizeof word);
    } else {
        memcpy(window->extra.data() + index, &value, sizeof value);
    }
    return true;
}

} // namespace

LONG GetWindowLongA(HWND hwnd, int index)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    return window ? LONG(readWord(window, index, sizeof(LONG))) : 0;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return 0;
    LONG old = LONG(readWord(window, index, sizeof(LONG)));
    return writeWord(window, index, value, sizeof(LONG)) ? old : 0;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    return window ? readWord(window, index, sizeof(LONG_PTR)) : 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return 0;
    LONG_PTR old = readWord(window, index, sizeof(LONG_PTR));
    return writeWord(window, index, value, sizeof(LONG_PTR)) ? old : 0;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    NATIVE_GUI_OR(FALSE);
    if (!nativeWindowFromHandle(hwnd)) return FALSE;
    return BOOL(SendMessageA(hwnd, WM_SETTEXT, 0, LPARAM(text)));
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    NATIVE_GUI_OR(0);
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!nativeWindowFromHandle(hwnd)) return 0;
    return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    NATIVE_GUI_OR(0);
    if (!nativeWindowFromHandle(hwnd)) return 0;
    return int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD *process_id)
{
    NATIVE_GUI_OR(0);
    if (!nativeWindowFromHandle(hwnd)) return 0;
    if (process_id) *process_id = DWORD(getpid());
    return GetCurrentThreadId();
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !name || IS_INTRESOURCE(name)) return FALSE;
    for (auto &prop : window->props)
        if (strcasecmp(prop.first.c_str(), name) == 0) {
            prop.second = data;
            return TRUE;
        }
    window->props.emplace_back(name, data);
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !name || IS_INTRESOURCE(name)) return nullptr;
    for (const auto &prop : window->props)
        if (strcasecmp(prop.first.c_str(), name) == 0) return prop.second;
    return nullptr;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !name || IS_INTRESOURCE(name)) return nullptr;
    for (auto it = window->props.begin(); it != window->props.end(); ++it)
        if (strcasecmp(it->first.c_str(), name) == 0) {
            HANDLE data = it->second;
            window->props.erase(it);
            return data;
        }
    return nullptr;
}
