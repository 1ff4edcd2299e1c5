// The window tree: relations, enumeration and hit testing. Siblings are
// kept in z-order, topmost first; a new child window goes to the bottom,
// so children enumerate in creation order.
#include <algorithm>

#include "native/controls/controls.h"
#include "native/message/message.h"
#include "native/window/window_internal.h"

namespace {

NativeWindow *windowOf(HWND hwnd) { return nativeWindowFromHandle(hwnd); }

HWND handleOf(const NativeWindow *window) { return window ? window->handle : nullptr; }

// Each child is followed at once by its own subtree: children A and B, with A1 inside A, give A,
// A1, B.
void collectDescendants(const NativeWindow *window, std::vector<HWND> *out)
{
    for (const NativeWindow *child : window->children) {
        out->push_back(child->handle);
        collectDescendants(child, out);
    }
}

// Calls proc for each handle still alive; stops when proc returns FALSE.
BOOL enumerate(const std::vector<HWND> &handles, WNDENUMPROC proc, LPARAM param)
{
    // The list is a snapshot, so proc may create or destroy windows. One destroyed by an earlier
    // call is skipped, even if its slot has been reused, and new ones are not visited.
    for (HWND hwnd : handles)
        if (windowOf(hwnd) && !proc(hwnd, param)) return FALSE;
    return TRUE;
}

// Looks at the child's own bits only, not at those of its ancestors. CWP_ALL is zero and skips
// nothing.
bool skipForPoint(const NativeWindow *child, UINT flags)
{
    if ((flags & CWP_SKIPINVISIBLE) && !(child->style & WS_VISIBLE)) return true;
    if ((flags & CWP_SKIPDISABLED) && (child->style & WS_DISABLED)) return true;
    if ((flags & CWP_SKIPTRANSPARENT) && (child->ex_style & WS_EX_TRANSPARENT)) return true;
    return false;
}

} // namespace

// The result depends on the style: a child gives its parent, a popup its owner, and any other
// window null even if it has an owner. WS_CHILD is tested first and wins when both bits are set.
HWND GetParent(HWND hwnd)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = windowOf(hwnd);
    if (!window || !window->parent) return nullptr;
    if (window->style & WS_CHILD) return handleOf(window->parent);
    return (window->style & WS_POPUP) ? handleOf(window->owner) : nullptr;
}

// Unlike GetParent, GA_PARENT gives the desktop for a top-level window. For a button in a dialog
// owned by a main window, GA_ROOT gives the dialog and GA_ROOTOWNER the main window.
HWND GetAncestor(HWND hwnd, UINT flags)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = windowOf(hwnd);
    if (!window || !window->parent) return nullptr;
    switch (flags) {
    case GA_PARENT: return handleOf(window->parent);
    case GA_ROOT: return handleOf(nativeTopLevelOf(window));
    case GA_ROOTOWNER: {
        NativeWindow *root = nativeTopLevelOf(window);
        while (root->owner) root = root->owner;
        return handleOf(root);
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = windowOf(hwnd);
    if (!window) return nullptr;
    // These two relations are answered before the parent check because they need no siblings,
    // which lets GetTopWindow ask for the desktop's first child.
    if (relation == GW_CHILD) return window->children.empty() ? nullptr : handleOf(window->children.front());
    if (relation == GW_OWNER) return handleOf(window->owner);
    if (!window->parent) return nullptr;
    const std::vector<NativeWindow *> &siblings = window->parent->children;
    // The cases below rely on the window being in its parent's list; stepping to a neighbour is
    // valid only then.
    auto at = std::find(siblings.begin(), siblings.end(), window);
    switch (relation) {
    case GW_HWNDFIRST: return handleOf(siblings.front());
    case GW_HWNDLAST: return handleOf(siblings.back());
    case GW_HWNDNEXT: return at + 1 == siblings.end() ? nullptr : handleOf(*(at + 1));
    case GW_HWNDPREV: return at == siblings.begin() ? nullptr : handleOf(*(at - 1));
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    NATIVE_GUI_OR(nullptr);
    return GetWindow(hwnd ? hwnd : handleOf(nativeDesktop()), GW_CHILD);
}

// Climbs only through windows with WS_CHILD, so an owned dialog is not a child of its owner, nor a
// top-level window a child of the desktop. A window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *ancestor = windowOf(parent);
    NativeWindow *window = windowOf(hwnd);
    if (!ancestor || !window) return FALSE;
    for (; window && (window->style & WS_CHILD); window = window->parent)
        if (window->parent == ancestor) return TRUE;
    return FALSE;
}

// Searches direct children only. If several share an id, the highest in z-order is returned.
HWND GetDlgItem(HWND parent, int id)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = windowOf(parent);
    if (!window) return nullptr;
    for (NativeWindow *child : window->children)
        if (child->id == id) return child->handle;
    return nullptr;
}

// Zero stands for a missing or non-child window, but also for a child whose id is 0.
int GetDlgCtrlID(HWND hwnd)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = windowOf(hwnd);
    return window && (window->style & WS_CHILD) ? int(window->id) : 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param)
{
    NATIVE_GUI_OR(FALSE);
    if (!proc) return FALSE;
    std::vector<HWND> handles;
    // Handles are copied before the first callback, since proc may change the children list while
    // it is being walked.
    for (const NativeWindow *top : nativeDesktop()->children) handles.push_back(top->handle);
    return enumerate(handles, proc, param);
}

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM param)
{
    NATIVE_GUI_OR(FALSE);
    // Windows live on the GUI thread, so another thread's id returns FALSE without calling proc.
    if (thread_id != GetCurrentThreadId()) return FALSE;
    return EnumWindows(proc, param);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = parent ? windowOf(parent) : nativeDesktop();
    if (!window || !proc) return FALSE;
    std::vector<HWND> handles;
    collectDescendants(window, &handles);
    return enumerate(handles, proc, param);
}

// The point is in the parent's client coordinates, as are the children's rectangles. Only direct
// children are tried; a point on none of them gives the parent, and one outside the client area
// gives null.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = windowOf(parent);
    if (!window) return nullptr;
    RECT client;
    GetClientRect(parent, &client);
    if (!PtInRect(&client, point)) return nullptr;
    for (NativeWindow *child : window->children)
        if (!skipForPoint(child, flags) && PtInRect(&child->rect, point)) return child->handle;
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

namespace {

bool showsPoint(NativeWindow *top, POINT screen)
{
    RECT rect;
    GetWindowRect(top->handle, &rect);
    return (top->style & WS_VISIBLE) && !top->minimized && PtInRect(&rect, screen);
}

// A group box only frames the controls drawn inside it, which lie below
// it in z-order (created after it): the pointer passes through it to them,
// as its HTTRANSPARENT hit test makes it on Windows.
bool letsPointerThrough(const NativeWindow *window)
{
    // The class is checked too, because the low style bits have a different meaning in each
    // control class.
    return (window->style & BS_TYPEMASK) == BS_GROUPBOX && window->window_class->name == WC_BUTTONA;
}

// The deepest visible, enabled descendant of a top-level window under the
// point, or the top-level window itself.
NativeWindow *deepestAt(NativeWindow *found, POINT screen)
{
    while (found) {
        POINT origin = nativeClientScreenOrigin(found);
        // Children's rectangles are relative to the client area, so the point is converted at each
        // level: screen (150,90) with the client origin at (100,50) becomes (50,40).
        POINT local = {screen.x - origin.x, screen.y - origin.y};
        RECT client = nativeClientInWindow(found);
        RECT own = {0, 0, client.right - client.left, client.bottom - client.top};
        // A point on the frame or another non-client part belongs to this window, so the descent
        // ends here.
        if (!PtInRect(&own, local)) break;
        NativeWindow *next = nullptr;
        for (NativeWindow *child : found->children)
            if ((child->style & WS_VISIBLE) && !(child->ex_style & WS_EX_TRANSPARENT) &&
                !letsPointerThrough(child) && PtInRect(&child->rect, local)) {
                // A disabled child still covers what lies beneath it: the search stops and the
                // window containing it is the result, not a lower sibling.
                if (!(child->style & WS_DISABLED)) next = child;
                break;
            }
        if (!next) break;
        found = next;
    }
    return found;
}

} // namespace

NativeWindow *nativeWindowAtScreenPoint(POINT screen)
{
    for (NativeWindow *top : nativeDesktop()->children)
        if (showsPoint(top, screen)) return deepestAt(top, screen);
    return nullptr;
}

// Tries the given window first even if another lies above it, and falls back to the plain z-order
// search when it is null or does not show the point.
NativeWindow *nativeWindowAtScreenPointIn(NativeWindow *top, POINT screen)
{
    if (!top || !showsPoint(top, screen)) return nativeWindowAtScreenPoint(screen);
    return deepestAt(top, screen);
}

// Pointers that are not top-level windows, and repeats, are dropped, so there is one place for
// each window kept. With siblings A, B, C, D and the order D, B, the result is A, D, C, B.
void nativeRestackTopLevels(NativeWindow *const *topmost_first, int count)
{
    std::vector<NativeWindow *> &siblings = nativeDesktop()->children;
    std::vector<NativeWindow *> stacked;
    for (int i = 0; i < count; i++)
        if (std::find(siblings.begin(), siblings.end(), topmost_first[i]) != siblings.end() &&
            std::find(stacked.begin(), stacked.end(), topmost_first[i]) == stacked.end())
            stacked.push_back(topmost_first[i]);
    // The stacked windows take the places they held among themselves, in
    // the new order; the others keep theirs.
    size_t next = 0;
    // Each stacked window holds exactly one place in siblings, so next cannot run past the end of
    // stacked.
    for (NativeWindow *&slot : siblings)
        if (std::find(stacked.begin(), stacked.end(), slot) != stacked.end()) slot = stacked[next++];
}

HWND WindowFromPoint(POINT point)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = nativeWindowAtScreenPoint(point);
    return window ? window->handle : nullptr;
}
