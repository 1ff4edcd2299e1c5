// The native side of primitives over the native layer's windows.
#include "toolkit/win/primitive_win.h"

#include <strings.h>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"

namespace {

AxPrimitiveSeams g_seams; // set once at start by the classes that need them

HINSTANCE instanceHandle(void)
{
    AxTopLevel *top = axGetTopLevel();
    return top ? top->arch.instance : nullptr;
}

// Passes a container's state on to its created children. With state 1 a child gets its own
// sensitivity back, so one made insensitive by itself stays disabled; with another state the
// children are disabled. Nested boxes are reached because axPrimitiveSetSensitiveArch calls back
// here.
void setSubtree(AxComponent *component, int state)
{
    for (AxComponent *child = component->component.first_child; child;
         child = child->component.next_sibling) {
        if (!axIsCreated(child) || !axIsPrimitive(child)) continue;
        axPrimitiveSetSensitiveArch(child, state == 1 ? axIsSensitive(child) : 0);
    }
}

// An item is handled as a menu entry only when its parent has been created and holds a native
// menu; until then there is no entry to act on.
bool hasNativeMenuParent(AxComponent *item)
{
    AxComponent *parent = axGetParent(item);
    AxPrimitiveArch *p = axPrimitiveArchOf(parent);
    return axIsKindOf(item, "MenuItem") && axIsCreated(parent) && p && p->menu;
}

} // namespace

void axSetPrimitiveSeams(const AxPrimitiveSeams *seams) { g_seams = seams ? *seams : AxPrimitiveSeams{}; }

// Gives the live table. To change one seam, copy the table, edit the copy and set it back, as
// axSetPrimitiveSeams replaces it whole.
const AxPrimitiveSeams *axGetPrimitiveSeams(void) { return &g_seams; }

void axPrimitiveArchInit(AxPrimitiveArch *arch)
{
    *arch = AxPrimitiveArch{};
    arch->scale_factor = 100;
    arch->shared_index = -1;
}

// Looks for the edit control inside a combo box and stores it through the pointer. FALSE ends the
// enumeration, so the first match is kept; without one the caller's null stays.
BOOL EnumDropdownChild(HWND child, LPARAM pointer)
{
    char name[32];
    if (GetClassNameA(child, name, sizeof(name)) > 0 && strcasecmp(name, "Edit") == 0) {
        *reinterpret_cast<HWND *>(pointer) = child;
        return FALSE;
    }
    return TRUE;
}

// The components of a window share one tool-tip control, created at first use. Returns 0 without
// window handles, but 1 even when the control could not be made or the tool not added, since that
// is just logged.
int axShowToolTipArch(AxComponent *component)
{
    HWND hwnd = axGetWindowHandleWin(component);
    AxComponent *window = axGetWindow(component);
    AxPrimitiveArch *w = axPrimitiveArchOf(window);
    if (!hwnd || !w || !w->hwnd) return 0;
    if (!w->tooltip)
        w->tooltip =
            CreateWindowExA(WS_EX_TOOLWINDOW, "tooltips_class32", nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, w->hwnd, nullptr, instanceHandle(), nullptr);
    if (!w->tooltip) {
        // The tool-tip control comes with the native controls.
        axDebug(30, "axShowToolTipArch", "TTM_ADDTOOL error\n");
        return 1;
    }
    // The edit part lies over an editable combo box and receives the mouse there, so it has to be
    // the tool or the tip would not show over the text.
    HWND tool = hwnd;
    if (axIsKindOf(component, "ComboBox") && axGetIntParam(component, "bEditable", 0) == 1) {
        HWND edit = nullptr;
        EnumChildWindows(hwnd, EnumDropdownChild, LPARAM(&edit));
        if (edit) tool = edit;
    }
    // The tool record as the tool-tip control reads it (TOOLINFOA, 72 bytes).
    struct ToolInfo {
        // The control fixes the order and width of the fields: on 64-bit Windows 4 + 4 + 8 + 8 +
        // 16 + 8 + 8 + 8 + 8 gives the 72 passed as size.
        UINT size;
        UINT flags;
        HWND hwnd;
        UINT_PTR id;
        RECT rect;
        HINSTANCE instance;
        const char *text;
        LPARAM param;
        void *reserved;
    } info{72, 0x11,   w->hwnd, UINT_PTR(tool), RECT{}, instanceHandle(), component->component.description,
           0,  nullptr};
    if (!SendMessageA(w->tooltip, WM_USER + 4, 0, LPARAM(&info)))
        axDebug(30, "axShowToolTipArch", "TTM_ADDTOOL error\n");
    return 1;
}

// Releases the children's resources before the component's own. Pointers and counts are cleared
// afterwards, so a second call finds nothing left to free.
void freeResources(AxComponent *component)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!p) return;
    for (AxComponent *child = component->component.first_child; child; child = child->component.next_sibling)
        freeResources(child);
    axFreeThemeBackgroundWin(component);
    axFree(p->text_buffer);
    p->text_buffer = nullptr;
    p->text_length = 0;
    if (p->accelerator) DestroyAcceleratorTable(p->accelerator);
    p->accelerator = nullptr;
    axFree(p->accel_entries);
    p->accel_entries = nullptr;
    p->num_accel = p->max_accel = 0;
}

void axFreeThemeBackgroundWin(AxComponent *component)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!p) return;
    if (p->pattern_brush) DeleteObject(p->pattern_brush);
    // The DC goes before the bitmap, since a bitmap still selected into a DC cannot be deleted.
    if (p->offscreen_dc) DeleteDC(p->offscreen_dc);
    if (p->offscreen_bitmap) DeleteObject(p->offscreen_bitmap);
    p->pattern_brush = nullptr;
    p->offscreen_dc = nullptr;
    p->offscreen_bitmap = nullptr;
}

int axPrimitiveSetSensitiveArch(AxComponent *component, int state)
{
    if (axIsKindOf(component, "MenuItem"))
        return hasNativeMenuParent(component) && g_seams.enable_menu_item
                   ? g_seams.enable_menu_item(component, state)
                   : 0;
    if (axIsKindOf(component, "ToolItem"))
        return g_seams.enable_tool_item ? g_seams.enable_tool_item(component, state) : 0;
    // Children are handled before the handle is looked up, so a box without a native window still
    // passes the state on, though 0 is returned.
    if (axIsKindOf(component, "Box") || axIsTabBox(component)) setSubtree(component, state);
    HWND hwnd = axGetWindowHandleWin(component);
    if (!hwnd) return 0;
    EnableWindow(hwnd, state ? TRUE : FALSE);
    if (state && axIsKindOf(component, "Slider") && g_seams.refresh_slider) g_seams.refresh_slider(component);
    return 1;
}

void axSetSubtreeSensitiveArch(AxComponent *component, int state)
{
    if (component) setSubtree(component, state);
}

// Starts with first itself and covers the siblings after it, not those before.
void axSetSiblingsSensitiveArch(AxComponent *first, int state)
{
    for (AxComponent *c = first; c; c = c->component.next_sibling)
        if (axIsCreated(c) && axIsPrimitive(c))
            axPrimitiveSetSensitiveArch(c, state == 1 ? axIsSensitive(c) : 0);
}

int axPrimitiveMapArch(AxComponent *component)
{
    if (hasNativeMenuParent(component)) return g_seams.map_menu_item ? g_seams.map_menu_item(component) : 0;
    HWND hwnd = axGetWindowHandleWin(component);
    if (!hwnd) return 0;
    ShowWindow(hwnd, SW_RESTORE);
    // Paints at once instead of waiting for WM_PAINT to come up in the message queue.
    UpdateWindow(hwnd);
    return 1;
}

int axPrimitiveUnmapArch(AxComponent *component)
{
    if (hasNativeMenuParent(component))
        return g_seams.unmap_menu_item ? g_seams.unmap_menu_item(component) : 0;
    HWND hwnd = axGetWindowHandleWin(component);
    if (!hwnd) return 0;
    ShowWindow(hwnd, SW_HIDE);
    return 1;
}

// A successful call must be matched by axEndPaintWin with the same PAINTSTRUCT, because the system
// hands out a DC in it that EndPaint releases.
int axBeginPaintWin(AxComponent *component, PAINTSTRUCT *paint)
{
    HWND hwnd = axGetWindowHandleWin(component);
    return hwnd && paint && BeginPaint(hwnd, paint) ? 1 : 0;
}

int axEndPaintWin(AxComponent *component, PAINTSTRUCT *paint)
{
    HWND hwnd = axGetWindowHandleWin(component);
    return hwnd && paint && EndPaint(hwnd, paint) ? 1 : 0;
}

DWORD axGetVisibleStyleWin(AxComponent *component) { return axIsVisible(component) ? WS_VISIBLE : 0; }

int axIsUserEventAvailableWin(void) { return 1; }

int axIsPostUserEventAvailableWin(void) { return 1; }
