// The native side of tool bars over the tool-bar control: the strip
// bitmap (XPM lines, else a bitmap file beside the program), scaling by
// the window's scale factor, the buttons, check states, enabling, and the
// tool-tip texts a frame gives for its bar.
#include <string>

#include "base/debug.h"
#include "base/file.h"
#include "base/folders.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/tool_bar.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/image_win.h"
#include "toolkit/win/primitive_win.h"
#include "toolkit/win/window_proc.h"

namespace {

// Builds the native tool bar and keeps its buttons in step with the tool item components. The bar
// has to be created before its items: axToolBarCreateArch loads and scales the strip and stores
// the window, and axToolItemCreateArch then appends a button to it. After that the component id is
// the link, serving as the command id for check state, enabling, removal and tool-tip lookup. Tool
// tips and enabling are reached through seams that axInstallToolBarSeamsWin sets.
int (*g_next_notify)(AxComponent *window, LPARAM lparam, LRESULT *result);

// NULL when the item's parent is not a tool bar or the bar got no native window, as happens
// without images; callers must handle both.
HWND barWindow(AxComponent *item)
{
    AxComponent *bar = axGetParent(item);
    return bar && axIsToolBar(bar) ? axGetWindowHandleWin(bar) : nullptr;
}

// Searches depth first, so an item is found at any level below root. Separators are passed over,
// as their buttons carry no command id.
AxComponent *findToolItem(AxComponent *root, int id)
{
    for (AxComponent *child = axGetChild(root); child; child = axGetNextSibling(child)) {
        if (axIsToolItem(child) && !axIsOwnKind(child, "ToolSeparator") && axGetComponentId(child) == id)
            return child;
        if (AxComponent *found = findToolItem(child, id)) return found;
    }
    return nullptr;
}

// TTN_NEEDTEXTA from a frame's tool bar: the item's description.
int toolTipNotify(AxComponent *window, LPARAM lparam, LRESULT *result)
{
    auto *info = reinterpret_cast<NMTTDISPINFOA *>(lparam);
    // Notifications that are not ours go to the handler installed before this one, so the chain
    // stays whole.
    if (!info || info->hdr.code != TTN_NEEDTEXTA || !axIsFrame(window))
        return g_next_notify ? g_next_notify(window, lparam, result) : 0;
    AxComponent *item = findToolItem(window, int(info->hdr.idFrom));
    if (!item) return g_next_notify ? g_next_notify(window, lparam, result) : 0;
    const char *text = item->component.description;
    // The control gets the component's own string, not a copy. An item without a description
    // leaves lpszText as it was, yet the notification still counts as answered.
    if (text && text[0]) info->lpszText = const_cast<char *>(text);
    *result = 0;
    return 1;
}

int enableToolItem(AxComponent *item, int state)
{
    HWND bar = barWindow(item);
    if (!bar) return 0;
    // The new state travels in the low word of lParam.
    SendMessageA(bar, TB_ENABLEBUTTON, WPARAM(axGetComponentId(item)), MAKELONG(state ? 1 : 0, 0));
    return 1;
}

// The strip: the XPM lines when the bar has them, else "<name>.bmp" in
// the program's folder (else the current folder).
HBITMAP loadStrip(AxComponent *bar)
{
    AxToolBarPart *t = AX_TOOL_BAR(bar);
    if (t->bitmap_data) return axCreateBitmapFromXpmWin(t->bitmap_data, nullptr, nullptr);
    std::string folder = axGetDefaultDir();
    axDebug(10, "axToolBarCreateArch", "pathname = %s\n", folder.c_str());
    // The fallback also keeps folder from being empty, which file.back() below relies on. A bar
    // named "main" then loads "./main.bmp".
    if (folder.empty() || !axIsDir(folder.c_str())) folder = std::string(".");
    std::string file = folder;
    if (file.back() != '/') file += '/';
    file += bar->object.name;
    file += ".bmp";
    axDebug(10, "axToolBarCreateArch", "filename = %s\n", file.c_str());
    return axLoadBitmapFileWin(file.c_str());
}

// Scales the strip by the bar's scale factor; the image size follows.
HBITMAP scaleStrip(AxComponent *bar, HWND window, HBITMAP strip)
{
    // Takes over the strip and returns the one to use: either the same handle, or the scaled
    // bitmap after the original was deleted. The caller must go on with the returned handle only.
    AxToolBarPart *t = AX_TOOL_BAR(bar);
    int factor = AX_PRIMITIVE(bar)->scale_factor;
    if (factor == 100) return strip;
    // The strip is scaled in one piece, with its images side by side. Ten images of 16 by 16 make
    // 160 by 16; if factor 150 brings back 240 by 24, the image width becomes 240 / 10 = 24.
    int width = t->bitmap_width * t->num_bitmap;
    int height = t->bitmap_height;
    HBITMAP scaled = axCreateScaledBitmapWin(window, strip, factor, &width, &height);
    if (!scaled) return strip;
    // A failed stretch leaves the sizes and gives an empty bitmap.
    if (width == t->bitmap_width * t->num_bitmap && height == t->bitmap_height) {
        DeleteObject(scaled);
        return strip;
    }
    // The division relies on axToolBarCreateArch having turned away bars with fewer than one
    // image.
    t->bitmap_width = width / t->num_bitmap;
    t->bitmap_height = height;
    axDebug(10, "axToolBarCreateArch", "new size = (%d, %d)\n", t->bitmap_width, t->bitmap_height);
    DeleteObject(strip);
    return scaled;
}

} // namespace

int axToolBarCreateArch(AxComponent *bar)
{
    const char *name = bar->object.name;
    // The name is needed for the bitmap's file name. This and the other early exits return 1, so a
    // bar without a native window does not count as a failure.
    if (!name || !name[0]) return 1;
    AxToolBarPart *t = AX_TOOL_BAR(bar);
    // Stored before the strip is loaded, because scaleStrip reads the factor from here.
    AX_PRIMITIVE(bar)->scale_factor = axGetScaleFactorWin(axGetWindow(bar), 1);
    axDebug(50, "axToolBarCreateArch", "scale factor = %d\n", AX_PRIMITIVE(bar)->scale_factor);
    // The strip is cut (and scaled) by the image count: a bar without
    // images gets no native tool bar.
    if (t->num_bitmap < 1) {
        axDebug(10, "axToolBarCreateArch", "%s: iNumBitmap %d: no images\n", name, t->num_bitmap);
        return 1;
    }
    HBITMAP strip = loadStrip(bar);
    if (!strip) return 1;
    HWND parent = nullptr;
    // The nearest ancestor with a window becomes the parent; components without one are skipped.
    for (AxComponent *p = axGetParent(bar); p && !parent; p = axGetParent(p))
        parent = axGetWindowHandleWin(p);
    if (!parent) {
        DeleteObject(strip);
        return 1;
    }
    strip = scaleStrip(bar, parent, strip);
    // The control uses the bitmap without taking ownership, so the handle is kept in the bar. It
    // is stored before the window is created and so is not lost if that fails.
    t->tool_bar_bitmap = strip;
    DWORD style = WS_CHILD | TBSTYLE_TOOLTIPS | axGetVisibleStyleWin(bar);
    HWND hwnd = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(intptr_t(axGetComponentId(bar))), nullptr, nullptr);
    if (!hwnd) return 1;
    AX_PRIMITIVE(bar)->hwnd = hwnd;
    if (AxTopLevel *top = axGetTopLevel())
        if (top->arch.gui_font)
            SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(top->arch.gui_font), FALSE);
    // The control must know the structure size before buttons are added, and the image size before
    // the bitmap is added, since it cuts the strip by that size.
    SendMessageA(hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(hwnd, TB_SETBITMAPSIZE, 0, MAKELONG(t->bitmap_width, t->bitmap_height));
    // With a null instance, the second member is read as a bitmap handle and not as a resource id.
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(strip)};
    SendMessageA(hwnd, TB_ADDBITMAP, WPARAM(t->num_bitmap), reinterpret_cast<LPARAM>(&add));
    return 1;
}

int axToolItemCreateArch(AxComponent *item)
{
    TBBUTTON &b = AX_TOOL_ITEM(item)->button;
    // Clearing the record leaves a separator with command id 0 and image 0. The record is filled
    // in even when there is no native bar to add it to.
    b = TBBUTTON{};
    b.fsState = TBSTATE_ENABLED;
    if (axIsOwnKind(item, "ToolSeparator")) {
        b.fsStyle = TBSTYLE_SEP;
    } else {
        b.fsStyle = axIsCheckToolItem(item) ? TBSTYLE_CHECK : TBSTYLE_BUTTON;
        // The index picks the image within the bar's strip, counted from 0.
        b.iBitmap = AX_PRIMITIVE(item)->shared_index;
        b.idCommand = axGetComponentId(item);
    }
    HWND bar = barWindow(item);
    if (bar) SendMessageA(bar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&b));
    axDebug(60, "axToolItemCreateArch", "done\n");
    return 1;
}

int axGetCheckToolItemStateArch(AxComponent *item)
{
    HWND bar = barWindow(item);
    // Without a native bar the value stored in the item answers; otherwise the control does, as it
    // switches a check button itself on a click.
    if (!bar) return AX_TOOL_ITEM(item)->set;
    return SendMessageA(bar, TB_ISBUTTONCHECKED, WPARAM(axGetComponentId(item)), 0) ? 1 : 0;
}

int axSetCheckToolItemStateArch(AxComponent *item)
{
    HWND bar = barWindow(item);
    if (!bar) return 0;
    // Only the value 1 presses the button; any other value releases it.
    int pressed = AX_TOOL_ITEM(item)->set == 1 ? 1 : 0;
    SendMessageA(bar, TB_CHECKBUTTON, WPARAM(axGetComponentId(item)), MAKELONG(pressed, 0));
    return 1;
}

void axToolItemDestroyArch(AxComponent *item)
{
    HWND bar = barWindow(item);
    // The bar's window may already be gone when its items are destroyed. Separators have no
    // command id to be found by.
    if (!bar || !IsWindow(bar) || axIsOwnKind(item, "ToolSeparator")) return;
    // TB_DELETEBUTTON wants a position, and positions shift as buttons go, so the index is looked
    // up from the id at each removal.
    LRESULT index = SendMessageA(bar, TB_COMMANDTOINDEX, WPARAM(axGetComponentId(item)), 0);
    if (index >= 0) SendMessageA(bar, TB_DELETEBUTTON, WPARAM(index), 0);
}

void axInstallToolBarSeamsWin(void)
{
    AxWindowProcSeams seams = axGetWindowProcSeams();
    // A repeated call must not save toolTipNotify as its own successor, or passing a notification
    // on would never end.
    if (seams.notify != toolTipNotify) {
        g_next_notify = seams.notify;
        seams.notify = toolTipNotify;
        axSetWindowProcSeams(&seams);
    }
    // The current set is copied and one entry replaced, so seams installed by others stay in
    // place.
    AxPrimitiveSeams primitive = *axGetPrimitiveSeams();
    primitive.enable_tool_item = enableToolItem;
    axSetPrimitiveSeams(&primitive);
}
