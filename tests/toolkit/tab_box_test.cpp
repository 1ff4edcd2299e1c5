// Tab boxes: adding, inserting and selecting pages with exactly one page
// visible (the selected one, also after inserts), the tab row that follows
// the page shown, clicks and keys on the tabs, and the pages' background.
#include <vector>

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/win/tab_box_win.h"
#include "toolkit_test_support.h"

namespace {

class TabBoxTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        nativeSetControlTheme(0);
        frame = axCreateFrame("tabs", "iWidth", 400, "iHeight", 300, nullptr);
        ASSERT_TRUE(frame);
        tab = axCreateTabBox(frame, "tab", 200, nullptr);
        ASSERT_TRUE(tab);
    }
    void TearDown() override
    {
        nativeSetControlTheme(0);
        ToolkitTest::TearDown();
    }
    AxComponent *page(const char *name, int index)
    {
        return axAddTabItem(tab, name, index, "STitle", name, nullptr);
    }
    HWND control() { return axGetWindowHandleWin(tab); }
    int tabRowSelection() { return int(SendMessageA(control(), TCM_GETCURSEL, 0, 0)); }
    // The pages that are visible, by name, in child order.
    std::vector<std::string> visiblePages()
    {
        std::vector<std::string> out;
        for (AxComponent *c = axGetChild(tab); c; c = axGetNextSibling(c)) {
            bool flag = c->component.visible == 1;
            bool window = (GetWindowLongA(axGetWindowHandleWin(c), GWL_STYLE) & WS_VISIBLE) != 0;
            EXPECT_EQ(flag, window) << axGetName(c);
            if (flag) out.push_back(axGetName(c));
        }
        return out;
    }
    int indexOf(AxComponent *p) { return AX_PRIMITIVE(p)->shared_index; }
    std::string tabText(int index)
    {
        char text[64] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = int(sizeof text);
        SendMessageA(control(), TCM_GETITEMA, WPARAM(index), LPARAM(&item));
        return text;
    }
    void show()
    {
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
    }
    AxComponent *frame = nullptr;
    AxComponent *tab = nullptr;
};

TEST_F(TabBoxTest, PagesAppendedShowOnlyTheSelectedOne)
{
    AxComponent *a = page("A", -1);
    AxComponent *b = page("B", -1);
    AxComponent *c = page("C", -5);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(AX_PRIMITIVE(a)->shared_index, 0);
    EXPECT_EQ(AX_PRIMITIVE(b)->shared_index, 1);
    EXPECT_EQ(AX_PRIMITIVE(c)->shared_index, 2);
    EXPECT_EQ(AX_TAB_BOX(tab)->num_item, 3);
    EXPECT_EQ(visiblePages(), std::vector<std::string>{"A"});
    EXPECT_EQ(SendMessageA(control(), TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(tabRowSelection(), 0);
    EXPECT_EQ(tabText(2), "C");
    // Gaps are refused and leave the count alone; so is a non-tab box.
    EXPECT_EQ(page("far", 5), nullptr);
    EXPECT_EQ(AX_TAB_BOX(tab)->num_item, 3);
    EXPECT_EQ(axAddTabItem(frame, "not", -1, nullptr), nullptr);
    EXPECT_EQ(axGetSelectedTabItem(tab), a);
    // Each page leaves room for the tab row and the tab box a border.
    EXPECT_EQ(a->component.top_inset, 25);
    EXPECT_EQ(tab->component.border_width, 4);
    EXPECT_STREQ(axGetName(axGetChild(tab)), "A");
    char name[32] = "";
    GetClassNameA(control(), name, int(sizeof name));
    EXPECT_STREQ(name, "SysTabControl32");
}

struct InsertCase {
    const char *name;
    int selected_before; // page index shown before the insert
    int insert_at;
    std::vector<std::string> order; // pages by tab index afterwards
    std::string shown;
};

TEST_F(TabBoxTest, InsertingAtOrBeforeTheSelectedPageKeepsOnePageVisible)
{
    const InsertCase cases[] = {
        {"at the selected first page", 0, 0, {"new", "one", "two"}, "new"},
        {"before the selected second page", 1, 0, {"new", "one", "two"}, "one"},
        {"at the selected second page", 1, 1, {"one", "new", "two"}, "new"},
        {"after the selected page", 0, 1, {"one", "new", "two"}, "one"},
        {"at the end", 1, -1, {"one", "two", "new"}, "two"},
    };
    for (const InsertCase &c : cases) {
        SCOPED_TRACE(c.name);
        axDestroyWindow(frame);
        frame = axCreateFrame("tabs", "iWidth", 400, "iHeight", 300, nullptr);
        tab = axCreateTabBox(frame, "tab", 200, nullptr);
        ASSERT_TRUE(page("one", -1) && page("two", -1));
        show();
        ASSERT_EQ(axMapTabItem(tab, c.selected_before), c.selected_before);
        AxComponent *added = page("new", c.insert_at);
        ASSERT_TRUE(added);
        nativeTestPumpUntilIdle();
        for (AxComponent *p = axGetChild(tab); p; p = axGetNextSibling(p)) {
            ASSERT_TRUE(indexOf(p) >= 0 && indexOf(p) < 3);
            EXPECT_EQ(c.order[size_t(indexOf(p))], axGetName(p));
        }
        for (int i = 0; i < 3; i++) EXPECT_EQ(tabText(i), c.order[size_t(i)]);
        EXPECT_EQ(visiblePages(), std::vector<std::string>{c.shown});
        // The tab row, the selected index and the page shown agree.
        AxComponent *selected = axGetSelectedTabItem(tab);
        ASSERT_TRUE(selected);
        EXPECT_EQ(axGetName(selected), c.shown);
        EXPECT_EQ(tabRowSelection(), indexOf(selected));
    }
}

TEST_F(TabBoxTest, MappingAPageMovesTheTabRowToo)
{
    AxComponent *a = page("A", -1);
    AxComponent *b = page("B", -1);
    page("C", -1);
    show();
    EXPECT_EQ(axMapTabItem(tab, 1), 1);
    EXPECT_EQ(visiblePages(), std::vector<std::string>{"B"});
    EXPECT_EQ(tabRowSelection(), 1);
    EXPECT_EQ(axGetSelectedTabIndex(tab), 1);
    EXPECT_EQ(axGetSelectedTabItem(tab), b);
    EXPECT_TRUE(IsWindowVisible(axGetWindowHandleWin(b)));
    EXPECT_FALSE(IsWindowVisible(axGetWindowHandleWin(a)));
    // Refusals change nothing.
    EXPECT_EQ(axMapTabItem(tab, 7), -1);
    EXPECT_EQ(axMapTabItem(tab, -1), -1);
    EXPECT_EQ(axMapTabItem(frame, 0), -1);
    EXPECT_EQ(axGetSelectedTabIndex(frame), -1);
    EXPECT_EQ(axGetSelectedTabItem(frame), nullptr);
    EXPECT_EQ(visiblePages(), std::vector<std::string>{"B"});
    // The page that is shown fills the tab box below the tabs.
    RECT page_rect, tab_rect;
    GetWindowRect(axGetWindowHandleWin(b), &page_rect);
    GetWindowRect(control(), &tab_rect);
    EXPECT_GE(page_rect.top, tab_rect.top + 25);
    EXPECT_LE(page_rect.bottom, tab_rect.bottom);
}

TEST_F(TabBoxTest, ClicksAndKeysOnTheTabsShowTheirPage)
{
    page("A", -1);
    page("B", -1);
    page("C", -1);
    show();
    RECT third = {};
    ASSERT_TRUE(SendMessageA(control(), TCM_GETITEMRECT, 2, LPARAM(&third)));
    nativeTestClick(control(), (third.left + third.right) / 2, (third.top + third.bottom) / 2, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(visiblePages(), std::vector<std::string>{"C"});
    EXPECT_EQ(AX_TAB_BOX(tab)->selected_index, 2);
    struct Key {
        UINT key;
        UINT modifiers;
        const char *shown;
    } keys[] = {
        {VK_LEFT, 0, "B"},
        {VK_TAB, NATIVE_TEST_CONTROL, "C"},
        {VK_TAB, NATIVE_TEST_CONTROL, "A"},
        {VK_TAB, NATIVE_TEST_CONTROL | NATIVE_TEST_SHIFT, "C"},
        {VK_HOME, 0, "A"},
    };
    SetFocus(control());
    for (const Key &k : keys) {
        nativeTestKeyPress(k.key, k.modifiers);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(visiblePages(), std::vector<std::string>{k.shown});
    }
}

TEST_F(TabBoxTest, AFrameOfFlexibleContentsKeepsItsRequestedSize)
{
    page("A", -1);
    show();
    RECT client;
    GetClientRect(axGetWindowHandleWin(frame), &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    // The tab box fills the width.
    EXPECT_EQ(tab->component.current_width, 400);
    // Contents larger than the request grow the frame.
    AxComponent *small = axCreateFrame("small", "iWidth", 50, "iHeight", 40, nullptr);
    axCreateBox(small, "tall", 120, nullptr);
    axPopupWindow(small);
    nativeTestPumpUntilIdle();
    GetClientRect(axGetWindowHandleWin(small), &client);
    EXPECT_EQ(client.right, 50);
    EXPECT_GE(client.bottom, 120);
}

TEST_F(TabBoxTest, GeometryAndTreeQueries)
{
    EXPECT_EQ(tab->component.height, 200);
    EXPECT_EQ(tab->component.width, 0);
    AxComponent *row = axCreateBox(frame, "row", 50, "eOrientation", 0, nullptr);
    AxComponent *side = axCreateTabBox(row, "side", 120, nullptr);
    ASSERT_TRUE(side);
    EXPECT_EQ(side->component.width, 120);
    EXPECT_EQ(side->component.height, 0);
    EXPECT_EQ(axCreateTabBox(nullptr, "orphan", 10, nullptr), nullptr);

    AxComponent *p = page("A", -1);
    AxComponent *inner = axCreateBox(p, "inner", 40, nullptr);
    AxComponent *button = axCreatePushButton(inner, "go", nullptr);
    ASSERT_TRUE(inner && button);
    EXPECT_TRUE(axIsTabBox(tab));
    EXPECT_TRUE(axIsTabItem(p));
    EXPECT_FALSE(axIsTabItem(inner));
    EXPECT_EQ(axGetAncestorTabBox(button), p);
    EXPECT_EQ(axGetAncestorTabBox(p), p);
    EXPECT_EQ(axGetAncestorTabBox(row), nullptr);
    EXPECT_EQ(axFindTabBox(button), tab);
    EXPECT_EQ(axFindTabBox(tab), tab);
    EXPECT_EQ(axFindTabBox(row), nullptr);
    EXPECT_TRUE(axHasTabBoxAncestor(button));
    EXPECT_FALSE(axHasTabBoxAncestor(row));
    // The page's window lies in the tab box's parent's window, over the
    // tab control.
    EXPECT_EQ(GetParent(axGetWindowHandleWin(p)), GetParent(control()));
    int selected = -1;
    EXPECT_EQ(axAllocTabItemIndex(tab, 9, &selected), -1);
    EXPECT_EQ(axAllocTabItemIndex(frame, 0, &selected), -1);
}

TEST_F(TabBoxTest, PagesPaintTheContainersBackgroundInBothThemes)
{
    AxComponent *a = page("A", -1);
    AxComponent *plain = axCreateBox(frame, "plain", 40, nullptr);
    ASSERT_TRUE(a && plain);
    show();
    for (int dark : {0, 1}) {
        SCOPED_TRACE(dark);
        nativeSetControlTheme(dark);
        InvalidateRect(axGetWindowHandleWin(frame), nullptr, TRUE);
        nativeTestPumpUntilIdle();
        COLORREF box = nativeTestGetPixel(axGetWindowHandleWin(plain), 5, 5);
        COLORREF in_page = nativeTestGetPixel(axGetWindowHandleWin(a), 30, 30);
        EXPECT_EQ(in_page, box);
        EXPECT_NE(in_page, RGB(0xFF, 0xFF, 0xFF));
        // No themed pane is rendered, so no brush is made for the page.
        EXPECT_EQ(axRedrawTabThemeBackgroundWin(tab), 0);
        axUpdateTabThemeBackgroundBrushWin(tab, a);
        EXPECT_EQ(AX_PRIMITIVE(a)->pattern_brush, nullptr);
    }
}

} // namespace

// A window sized by its contents (no requested size, as a dialog) grows to
// the widest field of its pages, also when a page was shown before the window
// was; the fields' own sizes are fixed, their boxes flexible.
TEST_F(TabBoxTest, AWindowSizedByItsContentsGrowsToTheWidestFieldOfItsPages)
{
    AxComponent *dialog = axCreateFrame("dialog", nullptr);
    ASSERT_TRUE(dialog);
    AxComponent *tabs = axCreateTabBox(dialog, "tabs", 200, "bSpacingOn", 1, nullptr);
    ASSERT_TRUE(tabs);
    AxComponent *first = axAddTabItem(tabs, "first", -1, "STitle", "First", "bSpacingOn", 1, nullptr);
    AxComponent *second = axAddTabItem(tabs, "second", -1, "STitle", "Second", "bSpacingOn", 1, nullptr);
    ASSERT_TRUE(first && second);
    AxComponent *narrow = axCreateParamField(first, "narrow", 0, "STitle", "Narrow", "iFieldOffset", 60,
                                             "iFieldSize", 80, nullptr);
    AxComponent *wide = axCreateParamField(second, "wide", 0, "STitle", "Wide", "SDimension", "Hz",
                                           "iFieldOffset", 180, "iFieldSize", 160, nullptr);
    ASSERT_TRUE(narrow && wide);
    axMapTabItem(tabs, 0);
    axPopupWindow(dialog);
    nativeTestPumpUntilIdle();
    axMapTabItem(tabs, 1);
    nativeTestPumpUntilIdle();
    RECT client;
    GetClientRect(axGetWindowHandleWin(dialog), &client);
    // A field lies in the row of its title, value and unit.
    AxComponent *row = AX_PARAM_FIELD(wide)->box;
    EXPECT_GE(row->component.current_width, 180 + 160);
    int right = row->component.current_width;
    for (AxComponent *c = row; c != dialog; c = axGetParent(c)) right += c->component.x;
    EXPECT_LE(right, client.right);
    EXPECT_LE(tabs->component.x + tabs->component.current_width, client.right);
}

// A page shown again after another keeps the height it had: its window
// lies below the tab row, so that row is not taken off it once more (the
// last row of a full page was cut to a thin strip after a trip to
// another page).
TEST_F(TabBoxTest, APageShownAgainKeepsItsHeightAndItsLastRow)
{
    AxComponent *dialog = axCreateFrame("dialog", nullptr);
    ASSERT_TRUE(dialog);
    AxComponent *tabs = axCreateTabBox(dialog, "tabs", 200, "bSpacingOn", 1, nullptr);
    ASSERT_TRUE(tabs);
    AxComponent *full = axAddTabItem(tabs, "full", -1, "STitle", "Full", "bSpacingOn", 1, nullptr);
    AxComponent *short_page = axAddTabItem(tabs, "short", -1, "STitle", "Short", "bSpacingOn", 1, nullptr);
    ASSERT_TRUE(full && short_page);
    AxComponent *last = nullptr;
    for (const char *name : {"a", "b", "c", "d"})
        last = axCreateParamField(full, name, 0, "STitle", name, "iFieldOffset", 60, nullptr);
    ASSERT_TRUE(axCreateParamField(short_page, "e", 0, "STitle", "e", "iFieldOffset", 60, nullptr));
    axMapTabItem(tabs, 0);
    axPopupWindow(dialog);
    nativeTestPumpUntilIdle();
    RECT first{};
    GetWindowRect(axGetWindowHandleWin(full), &first);
    for (int round = 0; round < 2; round++) {
        axMapTabItem(tabs, 1);
        nativeTestPumpUntilIdle();
        axMapTabItem(tabs, 0);
        nativeTestPumpUntilIdle();
        RECT again{}, row{};
        GetWindowRect(axGetWindowHandleWin(full), &again);
        EXPECT_EQ(again.bottom - again.top, first.bottom - first.top) << "round " << round;
        GetWindowRect(axGetWindowHandleWin(AX_PARAM_FIELD(last)->box), &row);
        EXPECT_LE(row.bottom, again.bottom) << "the last row is cut, round " << round;
    }
}
