// The native side of tab boxes over the tab control.
#include "toolkit/win/tab_box_win.h"

#include "base/debug.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/win/control_win.h"
#include "toolkit/win/primitive_win.h"
#include "toolkit/win/window_proc.h"

namespace {

// The window procedure's notification hook that was there before ours.
int (*g_next_notify)(AxComponent *window, LPARAM lparam, LRESULT *result);

// Takes every notification that comes from a tab box and hands the rest to the earlier hook. The
// sender's handle decides, not the window that received the message.
int tabNotify(AxComponent *window, LPARAM lparam, LRESULT *result)
{
    const NMHDR *header = reinterpret_cast<const NMHDR *>(lparam);
    AxComponent *tab = header ? axFindComponentOfHandle(header->hwndFrom) : nullptr;
    if (!tab || !axIsTabBox(tab)) return g_next_notify ? g_next_notify(window, lparam, result) : 0;
    // TCN_SELCHANGE arrives after the control has switched, so the index read here is already that
    // of the new tab.
    if (header->code == TCN_SELCHANGE) axMapTabItem(tab, axGetSelectedTabIndex(tab));
    // Handled; the answer stays 0 so that TCN_SELCHANGING is not refused.
    *result = 0;
    return 1;
}

// Accepts a null tab, so a page without a parent simply has no control for the callers below.
HWND tabControl(AxComponent *tab) { return tab ? axGetWindowHandleWin(tab) : nullptr; }

} // namespace

int axTabBoxCreateArch(AxComponent *tab)
{
    tab->component.border_width = axScaleWidthByWindowDPIWin(tab, 4);
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_GROUP | WS_TABSTOP;
    const char *name = axGetName(tab);
    return axCreateControlWin(tab, WC_TABCONTROLA, name ? name : "", style) ? 1 : 0;
}

// Adds the tab at the given index and makes room for the tab row at the top of the page. The inset
// is added to what is there, so calling this twice for one page would count the row twice.
int axAddTabItemArch(AxComponent *page, int index)
{
    AxComponent *tab = axGetParent(page);
    HWND control = tabControl(tab);
    page->component.top_inset += axScaleHeightByWindowDPIWin(page, 25);
    if (!control) return 0;
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    // TCITEMA serves for reading and writing alike, so its text pointer is not const; inserting an
    // item only reads the text.
    item.pszText = const_cast<char *>(axGetTitle(page));
    item.iImage = -1;
    if (SendMessageA(control, TCM_INSERTITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)) < 0) return 0;
    // The page lies over the tab control: the control goes just below it.
    if (HWND page_window = axGetWindowHandleWin(page))
        SetWindowPos(control, page_window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 1;
}

// Returns -1 both when there is no control and when no tab is selected.
int axGetTabSelectionArch(AxComponent *tab)
{
    HWND control = tabControl(tab);
    return control ? int(SendMessageA(control, TCM_GETCURSEL, 0, 0)) : -1;
}

int axSetTabSelectionArch(AxComponent *tab, int index)
{
    HWND control = tabControl(tab);
    if (!control) return 0;
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so tabNotify does not run and no page is mapped from
    // here; that is left to the caller.
    if (SendMessageA(control, TCM_GETCURSEL, 0, 0) != index)
        SendMessageA(control, TCM_SETCURSEL, WPARAM(index), 0);
    return 1;
}

// Without visual themes the pages paint the container's own background
// (in either theme), so no tab-pane picture is ever rendered.
int axRedrawTabThemeBackgroundWin(AxComponent *tab)
{
    if (!tab) return 0;
    axFreeThemeBackgroundWin(tab);
    AxTabBoxPart *t = AX_TAB_BOX(tab);
    t->tab_rect[0] = t->tab_rect[1] = t->tab_rect[2] = t->tab_rect[3] = 0;
    return 0;
}

int axCopyTabThemeBackgroundWin(AxComponent *tab, AxComponent *component)
{
    AxPrimitiveArch *t = axPrimitiveArchOf(tab);
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!t || !p) return 0;
    if (!t->offscreen_bitmap) {
        axDebug(10, "axUpdateTabThemeBackgroundBrushWin", "tab box doesn't have bitmap\n");
        axFreeThemeBackgroundWin(component);
        return 0;
    }
    return 1;
}

int axUpdateTabThemeBackgroundBrushWin(AxComponent *tab, AxComponent *component)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!p) return 0;
    // The old brush is deleted and its pointer cleared before anything else uses the component's
    // background, so the same handle cannot be deleted twice.
    if (p->pattern_brush) {
        DeleteObject(p->pattern_brush);
        p->pattern_brush = nullptr;
    }
    // The result is not passed on: 1 is returned whether or not the tab box has a bitmap, and 0
    // only when the component has no native part.
    axCopyTabThemeBackgroundWin(tab, component);
    axDebug(10, "axUpdateTabThemeBackgroundBrushWin", "done\n");
    return 1;
}

void axInstallTabBoxSeamsWin(void)
{
    AxWindowProcSeams seams = axGetWindowProcSeams();
    // A repeated call must not store tabNotify as its own successor, or a notification from any
    // other control would recurse without end.
    if (seams.notify == tabNotify) return;
    // The earlier hook is saved before it is replaced, since tabNotify passes on to it what does
    // not come from a tab box.
    g_next_notify = seams.notify;
    seams.notify = tabNotify;
    axSetWindowProcSeams(&seams);
}
