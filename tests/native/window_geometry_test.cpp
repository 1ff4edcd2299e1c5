// Window and client rectangles with the non-client model, and mapping.
#include <climits>

#include "window_test_support.h"

namespace {

using WindowGeometry = HeadlessTest;

// One window to create and the client area it must end up with. A menu_height of 0 means that no
// menu strip is set.
struct NonClientCase {
    const char *name;
    DWORD style;
    DWORD ex_style;
    int menu_height;
    RECT client_in_window; // expected client area in window coordinates
};

TEST_F(WindowGeometry, ClientAreaLeavesTheNonClientParts)
{
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const int edge = GetSystemMetrics(SM_CXEDGE);
    // The table below uses the edge width as a plain 2, so a different metric has to stop the test
    // here instead of failing row after row. With both bars and the edge, the right side is 198 -
    // 17 = 181.
    ASSERT_EQ(bar, 17);
    ASSERT_EQ(edge, 2);
    const NonClientCase cases[] = {
        {"plain child", WS_CHILD, 0, 0, {0, 0, 200, 100}},
        {"bordered child", WS_CHILD | WS_BORDER, 0, 0, {1, 1, 199, 99}},
        {"client edge", WS_CHILD, WS_EX_CLIENTEDGE, 0, {2, 2, 198, 98}},
        {"vertical bar", WS_CHILD | WS_VSCROLL, 0, 0, {0, 0, 200 - bar, 100}},
        {"horizontal bar", WS_CHILD | WS_HSCROLL, 0, 0, {0, 0, 200, 100 - bar}},
        {"both bars inside the edge",
         WS_CHILD | WS_VSCROLL | WS_HSCROLL,
         WS_EX_CLIENTEDGE,
         0,
         {2, 2, 198 - bar, 98 - bar}},
        {"menu strip on a top level", WS_OVERLAPPEDWINDOW, 0, 20, {0, 20, 200, 100}},
        {"menu strip and client edge", WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, 20, {2, 22, 198, 98}},
    };
    HWND parent = topLevel(300, 200, 400, 400, WS_OVERLAPPED);
    for (const NonClientCase &c : cases) {
        // The style decides how the window is made: a child gets the parent and a position inside
        // it, the others stand alone. The position does not affect the result, as it is subtracted
        // again below.
        bool is_child = (c.style & WS_CHILD) != 0;
        HWND hwnd =
            CreateWindowExA(c.ex_style, "Recorder", "", c.style, is_child ? 10 : 300, is_child ? 20 : 200,
                            200, 100, is_child ? parent : nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr) << c.name;
        if (c.menu_height) {
            ASSERT_TRUE(nativeSetMenuStripHeight(hwnd, c.menu_height));
        }
        RECT window, client;
        GetWindowRect(hwnd, &window);
        GetClientRect(hwnd, &client);
        // GetClientRect starts at 0, 0, so the offset of the client area has to come from mapping
        // its origin to the screen. With a client edge the origin is 2 past the window's corner
        // and the client width 196, which gives 2 to 198.
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        RECT got = {origin.x - window.left, origin.y - window.top, origin.x - window.left + client.right,
                    origin.y - window.top + client.bottom};
        EXPECT_TRUE(EqualRect(&got, &c.client_in_window))
            << c.name << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        EXPECT_EQ(client.left, 0) << c.name;
        DestroyWindow(hwnd);
    }
}

TEST_F(WindowGeometry, ChildRectanglesAreInScreenCoordinatesThroughEveryAncestor)
{
    HWND top = topLevel(100, 50, 400, 300, WS_OVERLAPPED, WS_EX_CLIENTEDGE);
    HWND panel = child(top, 1, 10, 20, 200, 150, WS_CHILD | WS_VISIBLE | WS_BORDER);
    HWND inner = child(panel, 2, 5, 6, 30, 40);
    RECT rect;
    GetWindowRect(inner, &rect);
    // Each term is one step inwards: top's position, its client edge, the panel's position, the
    // panel's border and inner's position. That makes 118 across and 79 down.
    RECT expected = {100 + 2 + 10 + 1 + 5, 50 + 2 + 20 + 1 + 6, 0, 0};
    expected.right = expected.left + 30;
    expected.bottom = expected.top + 40;
    EXPECT_TRUE(EqualRect(&rect, &expected));
    POINT p = {-3, 4}; // client coordinates may be negative
    ClientToScreen(inner, &p);
    EXPECT_EQ(p.x, expected.left - 3);
    EXPECT_EQ(p.y, expected.top + 4);
    ScreenToClient(inner, &p);
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 4);
    POINT points[2] = {{0, 0}, {1, 1}};
    // Mapping to top's client area leaves out top's own position and edge, so just the panel and
    // inner count: 16 across and 27 down.
    MapWindowPoints(inner, top, points, 2);
    EXPECT_EQ(points[0].x, 10 + 1 + 5);
    EXPECT_EQ(points[0].y, 20 + 1 + 6);
    EXPECT_EQ(points[1].x, 10 + 1 + 5 + 1);
    POINT from_screen = {expected.left, expected.top};
    // A null source window stands for screen coordinates.
    MapWindowPoints(nullptr, inner, &from_screen, 1);
    EXPECT_EQ(from_screen.x, 0);
    EXPECT_EQ(from_screen.y, 0);
}

// A round trip: the outer size computed for a 320 x 240 client area is used to create a window,
// whose client area must come out as 320 x 240 again.
TEST_F(WindowGeometry, AdjustWindowRectGivesTheOuterSizeForAClientSize)
{
    RECT want = {0, 0, 320, 240};
    RECT outer = want;
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_CLIENTEDGE);
    // The adjusted rectangle may start at negative coordinates, so the size is taken from the
    // differences and not from right and bottom.
    HWND top = topLevel(0, 0, outer.right - outer.left, outer.bottom - outer.top, WS_OVERLAPPEDWINDOW,
                        WS_EX_CLIENTEDGE);
    // The adjustment was asked to allow for a menu, so the window needs a strip of that height.
    // Without it the client area would be too tall.
    nativeSetMenuStripHeight(top, GetSystemMetrics(SM_CYMENU));
    RECT client;
    GetClientRect(top, &client);
    EXPECT_TRUE(EqualRect(&client, &want));
}

TEST_F(WindowGeometry, MovingAndSizingSendsMoveAndSize)
{
    HWND top = topLevel(0, 0, 300, 300, WS_OVERLAPPED | WS_VISIBLE);
    HWND c = child(top, 1, 0, 0, 50, 50);
    // Creating the child sends a size and a move of its own, which must not be counted.
    recordedMessages().clear();
    MoveWindow(c, 10, 20, 70, 80, TRUE);
    std::vector<RecordedMessage> got = recordedOf({WM_MOVE, WM_SIZE});
    ASSERT_EQ(got.size(), 2u);
    // Here the move comes before the size, the other way round from creation.
    EXPECT_EQ(got[0].message, UINT(WM_MOVE));
    EXPECT_EQ(got[0].lparam, MAKELPARAM(10, 20));
    EXPECT_EQ(got[1].message, UINT(WM_SIZE));
    EXPECT_EQ(got[1].lparam, MAKELPARAM(70, 80));
    recordedMessages().clear();
    // SWP_NOSIZE makes the two zeros after the position count for nothing, so the child keeps 70 x
    // 80 and gets no WM_SIZE.
    SetWindowPos(c, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(recordedOf({WM_SIZE}).size(), 0u);
    EXPECT_EQ(recordedOf({WM_MOVE}).size(), 1u);
}

// Places a chain of windows where adding position, size and parent offset exceeds an int. The
// rectangles may be moved to fit, but left must stay below right and top below bottom, which a
// wrapped sum would break.
TEST_F(WindowGeometry, PositionsAndSizesAtTheEndsOfTheIntRangeKeepTheirRectanglesWhole)
{
    HWND top = topLevel(0, 0, 200, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND c = child(top, 1, 0, 0, 50, 50);
    ASSERT_TRUE(SetWindowPos(c, nullptr, INT_MAX - 10, INT_MAX - 10, 100, 100, SWP_NOZORDER));
    HWND grandchild = child(c, 2, INT_MAX - 5, INT_MIN, INT_MAX, INT_MAX);
    ASSERT_NE(grandchild, nullptr);
    // Moving the outermost window shifts the descendants too, so their screen positions are worked
    // out again from extreme values.
    ASSERT_TRUE(MoveWindow(top, INT_MIN, INT_MIN, INT_MAX, INT_MAX, TRUE));
    nativeTestPumpUntilIdle();
    RECT rect;
    ASSERT_TRUE(GetWindowRect(c, &rect));
    EXPECT_EQ(rect.right - rect.left, 100);
    EXPECT_LT(rect.top, rect.bottom);
    ASSERT_TRUE(GetWindowRect(grandchild, &rect));
    EXPECT_LT(rect.left, rect.right);
    EXPECT_LT(rect.top, rect.bottom);
    POINT point = {0, 0};
    MapWindowPoints(grandchild, nullptr, &point, 1);
    // Point mapping and GetWindowRect have to agree even where the true sum does not fit.
    EXPECT_EQ(point.x, rect.left);
}

// ShowWindow returns whether the window was visible before the call. Of the first four calls just
// the first and third change anything, so two messages are expected.
TEST_F(WindowGeometry, ShowAndHideSendShowWindowAndReportThePreviousState)
{
    HWND top = topLevel(0, 0, 100, 100, WS_OVERLAPPED);
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(ShowWindow(top, SW_HIDE));
    std::vector<RecordedMessage> got = recordedOf({WM_SHOWWINDOW});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].wparam, WPARAM(TRUE));
    EXPECT_EQ(got[1].wparam, WPARAM(FALSE));
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
}

} // namespace

namespace {

// Uses no fixture, so it sets up the library itself. At scale 2 the resolution is 96 * 2 = 192 and
// a scroll bar 17 * 2 = 34, while the screen size stays in real pixels.
TEST(DisplayScale, DpiAndSystemMetricsFollowTheDisplayScale)
{
    ASSERT_TRUE(nativeTestInitialize());
    nativeTestSetDisplay(2560, 1440, 2.0);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 192);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 192);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(nativeDisplayDpi(), 192);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 34);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2560);
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    EXPECT_EQ(desktop.right, 2560);
    EXPECT_EQ(desktop.bottom, 1440);
    // The display setting is shared with the other tests, some of which assert a scroll bar of 17,
    // so the plain scale is put back.
    nativeTestSetDisplay(1920, 1080, 1.0);
}

} // namespace
