// Update regions. Each window keeps the bounding rectangle of what was
// invalidated; WM_PAINT is made from it when the queue is idle.
#include "native/message/message.h"
#include "native/paint/paint.h"
#include "native/paint/paint_internal.h"

namespace {

// Moves the client area to its own origin, the coordinate system in which update rectangles are
// kept.
RECT clientRectOf(const NativeWindow *window)
{
    RECT client = nativeClientInWindow(window);
    return RECT{0, 0, client.right - client.left, client.bottom - client.top};
}

// The area is clipped to the client first, so an area that misses it changes nothing, not even the
// erase flag.
void addUpdate(NativeWindow *window, const RECT &area, bool erase)
{
    RECT client = clientRectOf(window);
    RECT part;
    if (!IntersectRect(&part, &client, &area)) return;
    // Two distant areas grow into their bounding box: {0,0,10,10} and {90,90,100,100} give
    // {0,0,100,100}. Without has_update the stored rectangle is stale and must be replaced, not
    // joined.
    if (window->has_update)
        UnionRect(&window->update, &window->update, &part);
    else
        window->update = part;
    window->has_update = true;
    // An erase request sticks: a later invalidation without erase does not cancel it.
    window->update_erase = window->update_erase || erase;
}

// area in window's client coordinates.
void invalidate(NativeWindow *window, const RECT &area, bool erase, bool all_children)
{
    addUpdate(window, area, erase);
    // Tested again at each level of the recursion, so without all_children a WS_CLIPCHILDREN
    // window shields its whole subtree.
    bool children = all_children || !(window->style & WS_CLIPCHILDREN);
    if (!children) return;
    for (NativeWindow *child : window->children) {
        if (!(child->style & WS_VISIBLE)) continue;
        RECT in_child = area;
        RECT client = nativeClientInWindow(child);
        // A child's rect is relative to its parent's client, and its own client is inset further.
        // With rect.left 30 and an inset of 2, an area starting at 50 starts at 18 in the child.
        OffsetRect(&in_child, -(child->rect.left + client.left), -(child->rect.top + client.top));
        invalidate(child, in_child, erase, all_children);
    }
}

// A partial validation keeps the update rectangle unless the area covers it.
void validate(NativeWindow *window, const RECT *area, bool all_children)
{
    // A null area covers everything. An update of {10,10,50,50} survives an area of {0,0,50,40}
    // whole, because a single rectangle cannot hold the remainder.
    const RECT &update = window->update;
    if (window->has_update && (!area || (area->left <= update.left && area->top <= update.top &&
                                         area->right >= update.right && area->bottom >= update.bottom))) {
        window->has_update = false;
        window->update_erase = false;
    }
    if (!all_children) return;
    for (NativeWindow *child : window->children) validate(child, nullptr, true);
}

// Depth first, parent before children, so that a parent's painting comes before that of the
// children lying on it. A hidden window hides its whole subtree from the search.
NativeWindow *firstToPaint(NativeWindow *window)
{
    if (!(window->style & WS_VISIBLE)) return nullptr;
    if (window->has_update) return window;
    for (NativeWindow *child : window->children)
        if (NativeWindow *found = firstToPaint(child)) return found;
    return nullptr;
}

} // namespace

void nativeInvalidateTree(NativeWindow *window, bool erase)
{
    invalidate(window, clientRectOf(window), erase, true);
}

void nativeInvalidateArea(NativeWindow *parent, const RECT &area)
{
    if (parent && nativeIsVisible(parent)) invalidate(parent, area, true, true);
}

void nativeValidateTree(NativeWindow *window) { validate(window, nullptr, true); }

// The search starts afresh and clears nothing, so a window can be returned again until its update
// is validated.
NativeWindow *nativeNextWindowToPaint(void)
{
    NativeWindow *desktop = nativeDesktop();
    if (!desktop) return nullptr;
    for (NativeWindow *top : desktop->children)
        if (!top->minimized)
            if (NativeWindow *found = firstToPaint(top)) return found;
    return nullptr;
}

BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase)
{
    NATIVE_GUI_OR(FALSE);
    // Without a window, rect is ignored and every visible top-level window is invalidated with all
    // its descendants.
    if (!hwnd) {
        for (NativeWindow *top : nativeDesktop()->children)
            if (nativeIsVisible(top)) invalidate(top, clientRectOf(top), erase, true);
        return TRUE;
    }
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return FALSE;
    // For a window that is not visible nothing is recorded, yet the call succeeds.
    if (nativeIsVisible(window)) invalidate(window, rect ? *rect : clientRectOf(window), erase, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT *rect)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return FALSE;
    validate(window, rect, false);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT *rect, BOOL erase)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return FALSE;
    if (!window->has_update) {
        if (rect) SetRectEmpty(rect);
        return FALSE;
    }
    // The rectangle is copied out before the erase message, whose handler may change the update or
    // destroy the window. The update itself stays pending.
    if (rect) *rect = window->update;
    if (erase && window->update_erase) {
        HDC dc = GetDC(hwnd);
        bool erased = SendMessageA(hwnd, WM_ERASEBKGND, WPARAM(dc), 0) != 0;
        ReleaseDC(hwnd, dc);
        // A handler that returns 0 leaves the erase owed to a later paint.
        if ((window = nativeWindowFromHandle(hwnd))) // the erase may have destroyed it
            window->update_erase = !erased;
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT *rect, HRGN region, UINT flags)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = hwnd ? nativeWindowFromHandle(hwnd) : nativeDesktop();
    if (!window) return FALSE;
    bool all_children = (flags & RDW_ALLCHILDREN) != 0;
    // RDW_ALLCHILDREN outranks RDW_NOCHILDREN; with neither, the window's own WS_CLIPCHILDREN
    // style decides.
    bool children = all_children || (!(flags & RDW_NOCHILDREN) && !(window->style & WS_CLIPCHILDREN));
    // A region stands for the whole client area: update rectangles are
    // bounding boxes here.
    RECT area = rect && !region ? *rect : clientRectOf(window);
    if ((flags & RDW_INVALIDATE) && nativeIsVisible(window))
        invalidate(window, area, (flags & RDW_ERASE) != 0, children);
    if (flags & RDW_VALIDATE) validate(window, rect && !region ? rect : nullptr, children);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        // Handles rather than pointers, since a WM_PAINT handler may destroy windows still in the
        // list; UpdateWindow looks each one up again and skips the dead. Parents come before their
        // children. The loop goes by index because push_back may reallocate the vector.
        std::vector<HWND> order = {window->handle};
        if (children)
            for (size_t i = 0; i < order.size(); i++)
                if (NativeWindow *node = nativeWindowFromHandle(order[i]))
                    for (NativeWindow *child : node->children) order.push_back(child->handle);
        for (HWND each : order) UpdateWindow(each);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return FALSE;
    // Sent directly, so the paint has run when the call returns; a window with nothing to update
    // gets no message.
    if (window->has_update && nativeIsVisible(window)) SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}
