// Properties, enumeration, relations, styles and hit testing by z-order.
#include <cstring>

#include "window_test_support.h"

namespace {

using WindowTree = HeadlessTest;

// Gathers the windows reported under parent in callback order. The callback captures nothing, so
// the vector's address travels through the LPARAM; that works because EnumChildWindows makes its
// calls before it returns, while the local vector still exists.
std::vector<HWND> enumChildren(HWND parent)
{
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM param) {
            reinterpret_cast<std::vector<HWND> *>(param)->push_back(hwnd);
            return TRUE;
        },
        LPARAM(&found));
    return found;
}

TEST_F(WindowTree, PropertiesAreSetReplacedFoundWithoutCaseAndRemoved)
{
    HWND top = topLevel(0, 0, 100, 100);
    EXPECT_TRUE(SetPropA(top, "Owner", HANDLE(uintptr_t(11))));
    EXPECT_TRUE(SetPropA(top, "Other", HANDLE(uintptr_t(22))));
    // Differs from "Owner" only in case, so it replaces 11 with 33 instead of adding a third
    // entry. The lookup as "OWNER" and the removal as "Owner" both reach that one entry.
    EXPECT_TRUE(SetPropA(top, "owner", HANDLE(uintptr_t(33))));
    EXPECT_EQ(GetPropA(top, "OWNER"), HANDLE(uintptr_t(33)));
    EXPECT_EQ(GetPropA(top, "missing"), nullptr);
    EXPECT_EQ(RemovePropA(top, "Owner"), HANDLE(uintptr_t(33)));
    EXPECT_EQ(GetPropA(top, "Owner"), nullptr);
    // A second removal finds nothing and gives null, and the entry for "Other" has to survive both
    // removals.
    EXPECT_EQ(RemovePropA(top, "Owner"), nullptr);
    EXPECT_EQ(GetPropA(top, "Other"), HANDLE(uintptr_t(22)));
}

TEST_F(WindowTree, ChildrenEnumerateDepthFirstInCreationOrderAndEnumerationStops)
{
    HWND top = topLevel(0, 0, 200, 200);
    HWND a = child(top, 1, 0, 0, 50, 50);
    HWND a1 = child(a, 2, 0, 0, 10, 10);
    HWND a2 = child(a, 3, 10, 0, 10, 10);
    HWND b = child(top, 4, 60, 0, 50, 50);
    // The subtree of a is finished before its sibling b is reported, so a1 and a2 come between
    // them.
    std::vector<HWND> expected = {a, a1, a2, b};
    EXPECT_EQ(enumChildren(top), expected);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetParent(a1), a);
    EXPECT_EQ(GetAncestor(a1, GA_ROOT), top);
    EXPECT_TRUE(IsChild(top, a2));
    EXPECT_FALSE(IsChild(a, b));
    EXPECT_EQ(GetDlgItem(top, 4), b);
    EXPECT_EQ(GetDlgCtrlID(a2), 3);
    int calls = 0;
    // The callback counts before it compares: the first call gives 1 < 2 and goes on, the second
    // gives 2 < 2 and stops. Two of the four descendants are visited, and the FALSE of the
    // callback becomes the result of the enumeration.
    EXPECT_FALSE(EnumChildWindows(
        top, [](HWND, LPARAM param) { return ++*reinterpret_cast<int *>(param) < 2 ? TRUE : FALSE; },
        LPARAM(&calls)));
    EXPECT_EQ(calls, 2);
}

TEST_F(WindowTree, EnumerationSurvivesWindowsDestroyedOnTheWay)
{
    HWND top = topLevel(0, 0, 200, 200);
    HWND a = child(top, 1, 0, 0, 50, 50);
    child(a, 2, 0, 0, 10, 10);
    HWND b = child(top, 3, 60, 0, 50, 50);
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND hwnd, LPARAM param) {
            reinterpret_cast<std::vector<HWND> *>(param)->push_back(hwnd);
            // Destroying a also destroys its child with id 2, which the enumeration has not
            // reached yet. That dead handle must not be reported, while the sibling b still must
            // be.
            if (GetDlgCtrlID(hwnd) == 1) DestroyWindow(hwnd);
            return TRUE;
        },
        LPARAM(&seen));
    std::vector<HWND> expected = {a, b};
    EXPECT_EQ(seen, expected);
}

TEST_F(WindowTree, TopLevelWindowsEnumerateNewestFirst)
{
    HWND first = topLevel(0, 0, 10, 10);
    HWND second = topLevel(0, 0, 10, 10);
    std::vector<HWND> found;
    EnumWindows(
        [](HWND hwnd, LPARAM param) {
            reinterpret_cast<std::vector<HWND> *>(param)->push_back(hwnd);
            return TRUE;
        },
        LPARAM(&found));
    // A new top-level window goes to the top of the z-order, hence the reverse of creation order.
    // The whole list is compared, so any further top-level window would fail the test.
    std::vector<HWND> expected = {second, first};
    EXPECT_EQ(found, expected);
}

TEST_F(WindowTree, ClassNameStylesAndWordsReadBack)
{
    // Created without WS_VISIBLE, which the visibility checks further down depend on.
    HWND top = topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN);
    HWND c = child(top, 42, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE);
    // Room for seven characters and the terminator, one short of the eight in "Recorder"; the
    // returned length leaves the terminator out.
    char name[8];
    EXPECT_EQ(GetClassNameA(c, name, sizeof name), 7);
    EXPECT_STREQ(name, "Recorde"); // cut to the buffer
    EXPECT_EQ(DWORD(GetWindowLongA(c, GWL_STYLE)), DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    EXPECT_EQ(DWORD(GetWindowLongA(c, GWL_EXSTYLE)), DWORD(WS_EX_CLIENTEDGE));
    EXPECT_EQ(GetWindowLongA(c, GWL_ID), 42);
    EXPECT_EQ(GetWindowLongPtrA(c, GWLP_USERDATA), 0);
    SetWindowLongPtrA(c, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrA(c, GWLP_USERDATA), 1234);
    EXPECT_EQ(WNDPROC(GetWindowLongPtrA(c, GWLP_WNDPROC)), recorderProc);
    EXPECT_TRUE(IsWindowVisible(c) == FALSE); // its top level is hidden
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(c));
    // The result tells whether the window was disabled before the call, not whether the call
    // worked: FALSE here because it was enabled, TRUE for the next call because it was disabled by
    // then.
    EXPECT_FALSE(EnableWindow(c, FALSE));
    EXPECT_FALSE(IsWindowEnabled(c));
    EXPECT_TRUE(EnableWindow(c, TRUE));
    SetWindowTextA(c, "hello");
    EXPECT_EQ(GetWindowTextLengthA(c), 5);
}

// A top-level window's owner set afterwards, as a modal frame gets one
// while it is up; refused for a child and where owners would form a circle.
TEST_F(WindowTree, TheOwnerOfATopLevelWindowCanBeSetAndCleared)
{
    HWND main = topLevel(0, 0, 100, 100), dialog = topLevel(0, 0, 50, 50), other = topLevel(0, 0, 50, 50);
    HWND inside = child(main, 1, 0, 0, 10, 10);
    // The rows share the same windows and run in order, each starting from the owners the earlier
    // ones left. The circle is refused only because the first row already put dialog under main.
    // The owner_after field is read only where taken is true.
    const struct {
        const char *what;
        HWND window, owner;
        bool taken;
        HWND owner_after;
    } cases[] = {
        {"a top level over another", dialog, main, true, main},
        {"a child's top level stands for it", other, inside, true, main},
        {"not over itself", main, main, false, nullptr},
        {"not round in a circle", main, dialog, false, nullptr},
        {"a child window has none", inside, dialog, false, nullptr},
        {"cleared again", dialog, nullptr, true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the change, since both outcomes are judged against it: a change returns the
        // old owner, a refusal leaves it in place.
        HWND before = GetWindow(c.window, GW_OWNER);
        LONG_PTR old = SetWindowLongPtrA(c.window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(c.owner));
        if (c.taken) {
            EXPECT_EQ(reinterpret_cast<HWND>(old), before);
            EXPECT_EQ(GetWindow(c.window, GW_OWNER), c.owner_after);
        } else {
            // Zero alone does not prove a refusal, as a successful change from no owner returns it
            // too; so the owner is read again.
            EXPECT_EQ(old, 0);
            EXPECT_EQ(GetWindow(c.window, GW_OWNER), before);
        }
    }
    // The owner that goes takes its owned windows along, as at creation.
    DestroyWindow(main);
    // The second row resolved inside to its top level main, so other goes with main; dialog was
    // cleared by the last row and stays.
    EXPECT_FALSE(IsWindow(other));
    EXPECT_TRUE(IsWindow(dialog));
}

struct HitCase {
    const char *name;
    // In client coordinates of the parent, not screen coordinates.
    POINT point;
    UINT flags;
    int expected_id; // 0: the parent itself, -1: none
};

TEST_F(WindowTree, ChildWindowFromPointExFollowsZOrderAndFlags)
{
    HWND top = topLevel(0, 0, 300, 300, WS_OVERLAPPED | WS_VISIBLE);
    child(top, 1, 10, 10, 100, 100);          // first: topmost child
    child(top, 2, 50, 50, 100, 100);          // overlaps 1
    child(top, 3, 200, 10, 50, 50, WS_CHILD); // hidden
    child(top, 4, 200, 100, 50, 50, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    // Child 1 covers 10 to 109 on both axes and child 2 covers 50 to 149, so (60, 60) lies in both
    // and (140, 140) only in the second. Each flag skips just its own kind: the disabled child is
    // still found with CWP_SKIPINVISIBLE.
    const HitCase cases[] = {
        {"overlap goes to the first created", {60, 60}, CWP_ALL, 1},
        {"only the second", {140, 140}, CWP_ALL, 2},
        {"hidden child found with CWP_ALL", {210, 20}, CWP_ALL, 3},
        {"hidden child skipped", {210, 20}, CWP_SKIPINVISIBLE, 0},
        {"disabled child found", {210, 110}, CWP_SKIPINVISIBLE, 4},
        {"disabled child skipped", {210, 110}, CWP_SKIPDISABLED, 0},
        {"empty area is the parent", {290, 290}, CWP_ALL, 0},
        {"outside the client area", {-1, 5}, CWP_ALL, -1},
    };
    for (const HitCase &c : cases) {
        HWND hit = ChildWindowFromPointEx(top, c.point, c.flags);
        HWND expected =
            c.expected_id < 0 ? nullptr : (c.expected_id == 0 ? top : GetDlgItem(top, c.expected_id));
        EXPECT_EQ(hit, expected) << c.name;
    }
    // The two flags make the zero position and size ignored, so only the z-order changes and the
    // overlap at (60, 60) passes to child 2.
    SetWindowPos(GetDlgItem(top, 1), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{60, 60}, CWP_ALL), GetDlgItem(top, 2));
}

TEST_F(WindowTree, WindowFromPointFindsTheDeepestVisibleWindow)
{
    HWND top = topLevel(100, 100, 300, 300, WS_OVERLAPPED | WS_VISIBLE);
    HWND panel = child(top, 1, 10, 10, 200, 200);
    HWND button = child(panel, 2, 20, 20, 40, 40);
    // Screen coordinates, summed from the nested origins with the client area starting at the
    // window's corner: panel begins at 110 and button at 130, so 135 is inside all three windows
    // and the innermost wins.
    EXPECT_EQ(WindowFromPoint(POINT{100 + 10 + 20 + 5, 100 + 10 + 20 + 5}), button);
    // 210 is past the button, which ends at 169, but still within the panel, which ends at 309.
    EXPECT_EQ(WindowFromPoint(POINT{100 + 10 + 100, 100 + 10 + 100}), panel);
    EXPECT_EQ(WindowFromPoint(POINT{100 + 250, 100 + 250}), top);
    // Outside every window the result is null; no desktop window stands in.
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), nullptr);
}

} // namespace
