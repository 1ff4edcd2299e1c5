// Creation and destruction messages, destroy order and stale handles.
#include "window_test_support.h"

namespace {

using WindowLifecycle = HeadlessTest;

TEST_F(WindowLifecycle, CreationSendsNcCreateCreateSizeMoveWithCreateStruct)
{
    // Static, so that the hook can reach it without a capture. The structure is copied because the
    // message's pointer is good just while the message is handled.
    static CREATESTRUCTA seen;
    recorderHook() = [](HWND, UINT message, WPARAM, LPARAM lparam, LRESULT *) {
        if (message == WM_CREATE) seen = *reinterpret_cast<CREATESTRUCTA *>(lparam);
        return false;
    };
    // Its address is what counts: it must arrive unchanged as lpCreateParams.
    int marker = 7;
    HWND top = CreateWindowExA(WS_EX_CLIENTEDGE, "Recorder", "title", WS_OVERLAPPED, 10, 20, 300, 200,
                               nullptr, nullptr, nullptr, &marker);
    ASSERT_NE(top, nullptr);
    std::vector<UINT> kinds;
    for (const RecordedMessage &m : recordedMessages()) kinds.push_back(m.message);
    std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(seen.lpCreateParams, &marker);
    EXPECT_EQ(seen.x, 10);
    EXPECT_EQ(seen.y, 20);
    EXPECT_EQ(seen.cx, 300);
    EXPECT_EQ(seen.cy, 200);
    EXPECT_EQ(seen.dwExStyle, DWORD(WS_EX_CLIENTEDGE));
    EXPECT_STREQ(seen.lpszName, "title");
    RecordedMessage size = recordedOf({WM_SIZE}).at(0);
    EXPECT_EQ(LOWORD(size.lparam), 300 - 4); // client edge of 2 on each side
    EXPECT_EQ(HIWORD(size.lparam), 200 - 4);
    char text[16];
    // The returned length leaves out the terminating null.
    EXPECT_EQ(GetWindowTextA(top, text, sizeof text), 5);
    EXPECT_STREQ(text, "title");
}

TEST_F(WindowLifecycle, CreateReturningMinusOneFailsAndLeavesNoWindow)
{
    recorderHook() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT *result) {
        *result = -1;
        // The result is set to -1 on each call, but the hook claims WM_CREATE alone. That answer
        // makes the creation fail and return null.
        return message == WM_CREATE;
    };
    HWND top = topLevel(0, 0, 50, 50);
    EXPECT_EQ(top, nullptr);
    HWND found = nullptr;
    EnumWindows(
        [](HWND hwnd, LPARAM param) {
            *reinterpret_cast<HWND *>(param) = hwnd;
            // Going on to the end means that found stays null just when there is no top-level
            // window left at all, neither this one nor one from elsewhere.
            return TRUE;
        },
        LPARAM(&found));
    EXPECT_EQ(found, nullptr);
}

// The tree is top with children a and b, a1 inside a, and a popup owned by top. The popup goes
// completely first; then WM_DESTROY runs from parents down to children, and WM_NCDESTROY from
// children up to parents.
TEST_F(WindowLifecycle, DestroyGoesOwnedFirstThenParentBeforeChildrenAndNcDestroyChildrenFirst)
{
    HWND top = topLevel(0, 0, 200, 200);
    HWND a = child(top, 1, 0, 0, 50, 50);
    HWND a1 = child(a, 11, 0, 0, 10, 10);
    HWND b = child(top, 2, 60, 0, 50, 50);
    // For a popup the parent argument names the owner, so this window is not a child of top.
    HWND owned =
        CreateWindowExA(0, "Recorder", "owned", WS_POPUP, 0, 0, 20, 20, top, nullptr, nullptr, nullptr);
    ASSERT_EQ(GetWindow(owned, GW_OWNER), top);
    recordedMessages().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> got;
    for (const RecordedMessage &m : recordedOf({WM_DESTROY, WM_NCDESTROY}))
        got.emplace_back(m.hwnd, m.message);
    std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY}, {a, WM_DESTROY},   {a1, WM_DESTROY},
        {b, WM_DESTROY},     {a1, WM_NCDESTROY},    {a, WM_NCDESTROY}, {b, WM_NCDESTROY}, {top, WM_NCDESTROY},
    };
    EXPECT_EQ(got, expected);
    for (HWND hwnd : {top, a, a1, b, owned}) EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowLifecycle, WindowIsStillValidDuringItsDestroyMessage)
{
    // Static storage starts out false, so the test also fails if the hook never sees the message.
    static bool valid_in_destroy;
    static bool child_valid_in_destroy;
    static HWND the_child;
    recorderHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *) {
        // The child gets its own WM_DESTROY after the parent's. Leaving it out keeps that later
        // call from overwriting what was seen during the parent's.
        if (message == WM_DESTROY && hwnd != the_child) {
            valid_in_destroy = IsWindow(hwnd);
            child_valid_in_destroy = IsWindow(the_child);
        }
        return false;
    };
    HWND top = topLevel(0, 0, 100, 100);
    the_child = child(top, 1, 0, 0, 10, 10);
    DestroyWindow(top);
    EXPECT_TRUE(valid_in_destroy);
    EXPECT_TRUE(child_valid_in_destroy);
}

// The popup destroys its owner from inside its own WM_DESTROY, so one destruction runs within
// another. By its WM_NCDESTROY the popup must have lost the link to the dead owner.
TEST_F(WindowLifecycle, AnOwnedWindowThatDestroysItsOwnerNoLongerNamesIt)
{
    static HWND owner, owned, owner_seen, root_owner_seen;
    recorderHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *) {
        if (hwnd == owned && message == WM_DESTROY) DestroyWindow(owner);
        if (hwnd == owned && message == WM_NCDESTROY) {
            owner_seen = GetWindow(hwnd, GW_OWNER);
            root_owner_seen = GetAncestor(hwnd, GA_ROOTOWNER);
        }
        return false;
    };
    owner = topLevel(0, 0, 100, 100);
    owned = CreateWindowExA(0, "Recorder", "owned", WS_POPUP, 0, 0, 20, 20, owner, nullptr, nullptr, nullptr);
    ASSERT_EQ(GetWindow(owned, GW_OWNER), owner);
    // Both start as the owner, a value that neither check accepts, so a pass proves that the hook
    // really stored something.
    owner_seen = root_owner_seen = owner;
    EXPECT_TRUE(DestroyWindow(owned));
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_EQ(owner_seen, nullptr);
    // A window without an owner is its own root owner.
    EXPECT_EQ(root_owner_seen, owned);
}

TEST_F(WindowLifecycle, AChildDestroyedWhileItsParentAnswersForItIsNotTouchedAgain)
{
    static HWND parent, the_child;
    recorderHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *result) {
        if (hwnd == parent && message == WM_SETCURSOR) {
            // A child passes WM_SETCURSOR to its parent before acting on it. The parent kills the
            // child here and answers FALSE, which would let the child carry on, so the default
            // handling has to notice that its window is gone.
            DestroyWindow(the_child);
            *result = FALSE;
            return true;
        }
        return false;
    };
    parent = topLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    the_child = child(parent, 1, 0, 0, 50, 50);
    EXPECT_EQ(SendMessageA(the_child, WM_SETCURSOR, WPARAM(the_child), MAKELPARAM(HTCLIENT, 0)), 0);
    EXPECT_FALSE(IsWindow(the_child));
}

// The press on second first activates it, which tells first that it is no longer active, and the
// hook then destroys second. The button message must not follow to the dead window.
TEST_F(WindowLifecycle, AWindowDestroyedWhileAClickActivatesItGetsNoClick)
{
    static HWND first, second;
    recorderHook() = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM, LRESULT *) {
        if (hwnd == first && message == WM_ACTIVATE && LOWORD(wparam) == WA_INACTIVE) DestroyWindow(second);
        return false;
    };
    first = topLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    second = topLevel(200, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Creating second may have made it active; first has to be active again, or the click would
    // cause no change of activation.
    SetActiveWindow(first);
    ASSERT_EQ(GetActiveWindow(), first);
    recordedMessages().clear();
    nativeTestMouseButton(second, 10, 10, 0, 1, 0);
    nativeTestPumpUntilIdle();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(recordedOf({WM_LBUTTONDOWN}).empty());
}

TEST_F(WindowLifecycle, StaleHandleIsRefusedEvenWhenItsSlotIsReused)
{
    HWND old = topLevel(0, 0, 100, 100);
    // The property gives the old window something of its own, so the lookup further down shows
    // that it went with the window.
    ASSERT_TRUE(SetPropA(old, "p", HANDLE(1)));
    ASSERT_TRUE(DestroyWindow(old));
    // Created right after the destruction, so that the place just given up can be taken again. The
    // new handle must still differ from the old one.
    HWND fresh = topLevel(0, 0, 100, 100);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    RECT rect;
    EXPECT_FALSE(IsWindow(old));
    EXPECT_FALSE(GetWindowRect(old, &rect));
    EXPECT_FALSE(PostMessageA(old, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(old, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_EQ(GetPropA(old, "p"), nullptr);
    EXPECT_FALSE(DestroyWindow(old));
    EXPECT_FALSE(ShowWindow(old, SW_SHOW));
    EXPECT_EQ(GetWindowLongA(old, GWL_STYLE), 0);
    EXPECT_TRUE(IsWindow(fresh));
    // A number that did not come from creating a window has to be refused too.
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(uintptr_t(0x12345))));
}

TEST_F(WindowLifecycle, PostedMessageForAWindowThatDiedIsDropped)
{
    HWND top = topLevel(0, 0, 100, 100);
    ASSERT_TRUE(PostMessageA(top, WM_USER + 5, 0, 0));
    DestroyWindow(top);
    // Cleared after the destruction and before pumping, so just what the queue delivers is looked
    // at.
    recordedMessages().clear();
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(recordedOf({WM_USER + 5}).empty());
}

TEST_F(WindowLifecycle, CloseDestroysByDefaultAndClassOutlivesNoWindow)
{
    HWND top = topLevel(0, 0, 100, 100);
    EXPECT_FALSE(UnregisterClassA("Recorder", nullptr)); // a window still uses it
    SendMessageA(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(top));
    // The class can go once its last window is gone; after that topLevel() has no class to create
    // from and returns null.
    EXPECT_TRUE(UnregisterClassA("Recorder", nullptr));
    EXPECT_EQ(topLevel(0, 0, 10, 10), nullptr);
}

// Two separate reasons to fail: a child style without a parent, and a class that was never
// registered.
TEST_F(WindowLifecycle, ChildNeedsALiveParent)
{
    EXPECT_EQ(CreateWindowExA(0, "Recorder", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

} // namespace
