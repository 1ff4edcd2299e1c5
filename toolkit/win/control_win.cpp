// Native child controls of components.
#include "toolkit/win/control_win.h"

#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"

// Makes the control and records its handle in the component, which therefore must be a Primitive.
// NULL means no ancestor has a native window or the creation failed, and the stored handle is then
// left as it was.
HWND axCreateControlWin(AxComponent *component, const char *class_name, const char *text, DWORD style)
{
    HWND parent = nullptr;
    // Ancestors without a native window are skipped.
    for (AxComponent *p = axGetParent(component); p && !parent; p = axGetParent(p))
        parent = axGetWindowHandleWin(p);
    if (!parent) return nullptr;
    AxComponentPart *c = &component->component;
    if (c->visible) style |= WS_VISIBLE;
    // A size not yet known, 0 or less, becomes 1 pixel. For a child window the menu argument
    // carries the control's id.
    HWND hwnd = CreateWindowExA(0, class_name, text ? text : "", WS_CHILD | style, c->x, c->y,
                                c->current_width > 0 ? c->current_width : 1,
                                c->current_height > 0 ? c->current_height : 1, parent,
                                reinterpret_cast<HMENU>(intptr_t(c->component_id)), nullptr, nullptr);
    if (!hwnd) return nullptr;
    if (AxTopLevel *top = axGetTopLevel())
        if (top->arch.gui_font)
            SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(top->arch.gui_font), FALSE);
    AX_PRIMITIVE(component)->hwnd = hwnd;
    return hwnd;
}

const char *axControlTextWin(AxComponent *component)
{
    if (component->component.title) return component->component.title;
    const char *name = axGetName(component);
    return name ? name : "";
}
