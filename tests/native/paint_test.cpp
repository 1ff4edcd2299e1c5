// Update regions, idle-time WM_PAINT, erasing, and drawing clipped to the
// visible part of each window on its top-level surface.
#include "window_test_support.h"

namespace {

using Painting = HeadlessTest;

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

TEST_F(Painting, SeveralInvalidationsGiveOnePaintOfTheirUnion)
{
    HWND top = topLevel(0, 0, 200, 200, WS_OVERLAPPED | WS_VISIBLE);
    // Lets the paint that comes with the new window pass first, so that it is not counted below.
    nativeTestPumpUntilIdle();
    // Static because the hook's lambda captures nothing and can still reach it.
    static RECT painted;
    recorderHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *result) {
        if (message != WM_PAINT) return false;
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region. Without it the window would stay invalid
        // and WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        painted = ps.rcPaint;
        EndPaint(hwnd, &ps);
        *result = 0;
        return true;
    };
    recordedMessages().clear();
    RECT a = {10, 10, 20, 20}, b = {50, 60, 70, 80};
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, FALSE);
    // Invalidating an area that is already invalid must add neither a second paint nor a larger
    // rectangle.
    InvalidateRect(top, &a, FALSE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(top, &update, FALSE));
    nativeTestPumpUntilIdle();
    EXPECT_EQ(recordedOf({WM_PAINT}).size(), 1u);
    // The smallest box around both: left and top from a, right and bottom from b.
    RECT expected = {10, 10, 70, 80};
    EXPECT_TRUE(EqualRect(&painted, &expected));
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
}

TEST_F(Painting, ValidatedWindowIsNotPaintedAndUpdateWindowPaintsAtOnce)
{
    HWND top = topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE);
    nativeTestPumpUntilIdle();
    recordedMessages().clear();
    InvalidateRect(top, nullptr, TRUE);
    // Takes back both the pending paint and the erase that TRUE asked for above.
    ValidateRect(top, nullptr);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(recordedOf({WM_PAINT}).empty());
    InvalidateRect(top, nullptr, TRUE);
    // No messages are pumped after this, so the paint counted below must have been sent from
    // inside the call.
    UpdateWindow(top);
    EXPECT_EQ(recordedOf({WM_PAINT}).size(), 1u);
    std::vector<RecordedMessage> erase = recordedOf({WM_ERASEBKGND});
    EXPECT_EQ(erase.size(), 1u); // the default WM_PAINT erased through BeginPaint
}

TEST_F(Painting, AWindowDestroyedByTheEraseThatGetUpdateRectAsksForIsNotTouched)
{
    recorderHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *result) {
        if (message != WM_ERASEBKGND) return false;
        // Destroys the window while GetUpdateRect is still at work on it, as an application's
        // handler may do.
        DestroyWindow(hwnd);
        *result = 1;
        return true;
    };
    HWND top = topLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Nothing is pumped before the query. An idle paint would erase first and destroy the window
    // too early.
    ASSERT_TRUE(InvalidateRect(top, nullptr, TRUE));
    RECT update;
    // TRUE makes the call send WM_ERASEBKGND. The answer must still be that there was an update
    // region, although the window is gone when the call returns.
    EXPECT_TRUE(GetUpdateRect(top, &update, TRUE));
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(Painting, HiddenWindowsGetNoPaint)
{
    // Made without WS_VISIBLE, so the invalid area must not lead to a paint.
    HWND top = topLevel(0, 0, 100, 100, WS_OVERLAPPED);
    InvalidateRect(top, nullptr, TRUE);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(recordedOf({WM_PAINT}).empty());
}

TEST_F(Painting, ClassBackgroundErasesAndChildrenAreClippedOut)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = CreateSolidBrush(kBlue);
    wc.lpszClassName = "BlueChild";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // WS_CLIPCHILDREN is what keeps the child's pixels when the parent fills its whole client area
    // below.
    HWND top = topLevel(0, 0, 200, 200, WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND blue = CreateWindowExA(0, "BlueChild", "", WS_CHILD | WS_VISIBLE, 50, 50, 40, 30, top, nullptr,
                                nullptr, nullptr);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(nativeTestGetPixel(blue, 0, 0), kBlue);
    EXPECT_EQ(nativeTestGetPixel(blue, 39, 29), kBlue);
    // The child covers columns 50 to 89, so 49 and 90 are the parent's pixels right beside it.
    EXPECT_EQ(nativeTestGetPixel(top, 49, 50), RGB(255, 255, 255));
    EXPECT_EQ(nativeTestGetPixel(top, 90, 50), RGB(255, 255, 255));
    // The parent paints red everywhere; its child keeps its pixels.
    HDC dc = GetDC(top);
    RECT all = {0, 0, 200, 200};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(dc, &all, red);
    ReleaseDC(top, dc);
    EXPECT_EQ(nativeTestGetPixel(top, 10, 10), kRed);
    EXPECT_EQ(nativeTestGetPixel(blue, 5, 5), kBlue);
    // Drawing outside WM_PAINT stays: nothing repaints it.
    nativeTestPumpUntilIdle();
    EXPECT_EQ(nativeTestGetPixel(top, 10, 10), kRed);
    DeleteObject(HGDIOBJ(red));
    // The window goes first, since its child's class still uses the blue brush for erasing.
    DestroyWindow(top);
    DeleteObject(HGDIOBJ(wc.hbrBackground));
}

TEST_F(Painting, OverlappingSiblingAboveIsClippedOutWithClipSiblings)
{
    HWND top = topLevel(0, 0, 200, 200, WS_OVERLAPPED | WS_VISIBLE);
    // The sibling created first lies on top. The two share the square from 25 to 50 in both
    // directions.
    HWND above = child(top, 1, 0, 0, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    HWND below = child(top, 2, 25, 25, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    nativeTestPumpUntilIdle();
    HBRUSH red = CreateSolidBrush(kRed);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all = {0, 0, 50, 50};
    HDC dc = GetDC(above);
    FillRect(dc, &all, blue);
    ReleaseDC(above, dc);
    dc = GetDC(below);
    // The lower sibling draws last and over its whole area, so plain drawing order would leave the
    // overlap red.
    FillRect(dc, &all, red);
    ReleaseDC(below, dc);
    EXPECT_EQ(nativeTestGetPixel(top, 30, 30), kBlue); // the upper sibling keeps the overlap
    // Only the lower sibling, which reaches from 25 to 75, covers this point.
    EXPECT_EQ(nativeTestGetPixel(top, 60, 60), kRed);
    DeleteObject(HGDIOBJ(red));
    DeleteObject(HGDIOBJ(blue));
}

TEST_F(Painting, ChildDrawingIsClippedToItsParentsClientArea)
{
    HWND top = topLevel(0, 0, 200, 200, WS_OVERLAPPED | WS_VISIBLE);
    HWND panel = child(top, 1, 10, 10, 50, 50);
    // It starts at 40 in a panel that is 50 wide and high, so only its first 10 by 10 pixels can
    // show.
    HWND inner = child(panel, 2, 40, 40, 50, 50); // sticks out of the panel
    nativeTestPumpUntilIdle();
    HBRUSH red = CreateSolidBrush(kRed);
    HDC dc = GetDC(inner);
    RECT all = {0, 0, 50, 50};
    FillRect(dc, &all, red);
    ReleaseDC(inner, dc);
    EXPECT_EQ(nativeTestGetPixel(inner, 0, 0), kRed);
    // The last visible pixel on the diagonal. The next one, (10, 10), is already outside the
    // panel.
    EXPECT_EQ(nativeTestGetPixel(inner, 9, 9), kRed);
    EXPECT_EQ(nativeTestGetPixel(inner, 10, 10), RGB(255, 255, 255)); // outside the panel
    DeleteObject(HGDIOBJ(red));
}

TEST_F(Painting, SystemColourBackgroundAndClientEdgeArePainted)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    // A class may name a system colour in place of a brush. One is added so that colour 0 does not
    // look like no brush at all.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = "FaceWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND top = CreateWindowExA(WS_EX_CLIENTEDGE, "FaceWindow", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(nativeTestGetPixel(top, 0, 0), GetSysColor(COLOR_BTNFACE));
    // Negative client coordinates reach into the frame. At this scale the edge is two pixels wide,
    // the outer ring at -2 and the inner one at -1.
    EXPECT_EQ(nativeTestGetPixel(top, -2, -2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(nativeTestGetPixel(top, -1, -1), GetSysColor(COLOR_3DDKSHADOW));
}

// Must differ from the system colours of the frame and background, or properly painted pixels
// would be counted as left over.
const COLORREF kLeftover = RGB(255, 0, 255);

// A 120x40 child field of the given frame styles at 20,30 in TOP, its
// whole window (frame included) filled with kLeftover and then TOP redrawn:
// what still shows kLeftover was painted by nobody.
HWND fieldOverLeftovers(HWND top, DWORD style, DWORD ex_style)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    wc.lpszClassName = "FramedField";
    RegisterClassA(&wc); // once; later calls find it registered
    HWND field = CreateWindowExA(ex_style, "FramedField", "", WS_CHILD | WS_VISIBLE | style, 20, 30, 120, 40,
                                 top, nullptr, nullptr, nullptr);
    // Finishes the first paint before the fill, so that it cannot cover the leftovers later on.
    nativeTestPumpUntilIdle();
    const RECT whole = {0, 0, 120, 40};
    HBRUSH brush = CreateSolidBrush(kLeftover);
    // The window DC includes the frame and has its origin at the window's corner. A client DC
    // would leave the frame unfilled.
    HDC dc = GetWindowDC(field);
    FillRect(dc, &whole, brush);
    ReleaseDC(field, dc);
    DeleteObject(HGDIOBJ(brush));
    // Invalidates the children with erasing and paints before it returns, so the callers can read
    // pixels at once without pumping messages.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return field;
}

// The client edge takes SM_CXEDGE by SM_CYEDGE, more pixels at a larger
// display scale; its two rings cover all of that band, so that nothing
// left on the surface under the window shows through it.
TEST_F(Painting, ClientEdgeCoversItsWholeBandAtEveryScale)
{
    for (double scale : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        // Set before the windows are created, so that their frames are laid out with this scale's
        // metrics.
        nativeTestSetDisplay(1920, 1080, scale);
        HWND top = topLevel(0, 0, 300, 200, WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN);
        HWND field = fieldOverLeftovers(top, 0, WS_EX_CLIENTEDGE);

        const int edge_x = GetSystemMetrics(SM_CXEDGE), edge_y = GetSystemMetrics(SM_CYEDGE);
        RECT client;
        GetClientRect(field, &client);
        // The edge is taken off on both sides: with 2 pixels, 120 - 4 leaves 116.
        EXPECT_EQ(client.right, 120 - 2 * edge_x);
        EXPECT_EQ(client.bottom, 40 - 2 * edge_y);
        int left_over = 0;
        // Runs over the frame as well as the client area, which together are the 120 by 40 pixels
        // filled before.
        for (int y = -edge_y; y < client.bottom + edge_y; y++)
            for (int x = -edge_x; x < client.right + edge_x; x++)
                if (nativeTestGetPixel(field, x, y) == kLeftover) left_over++;
        EXPECT_EQ(left_over, 0);
        // Down the middle: the outer ring's half, the inner ring's half, the
        // client, then the inner and the outer ring's light halves.
        const int middle = client.right / 2, outer = edge_y / 2;
        // The outer ring gets the smaller half of an odd edge. With 3 rows outer is 1, so row -3
        // has the shadow colour and rows -2 and -1 the dark one.
        for (int y = -edge_y; y < 0; y++)
            EXPECT_EQ(nativeTestGetPixel(field, middle, y),
                      GetSysColor(y < -edge_y + outer ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW))
                << y;
        EXPECT_EQ(nativeTestGetPixel(field, middle, client.bottom / 2), GetSysColor(COLOR_WINDOW));
        // Mirrored at the bottom: the inner ring comes first, and the last rows belong to the
        // outer one.
        for (int y = client.bottom; y < client.bottom + edge_y; y++)
            EXPECT_EQ(nativeTestGetPixel(field, middle, y),
                      GetSysColor(y < client.bottom + edge_y - outer ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT))
                << y;
        DestroyWindow(top);
    }
    // The display setting outlives the windows, so it goes back to the normal scale for whatever
    // runs next.
    nativeTestSetDisplay(1920, 1080, 1.0);
}

// The one-pixel frames of child windows (WS_BORDER, WS_EX_STATICEDGE, both
// with a client edge inside) are painted too: none keeps what the surface
// held before.
TEST_F(Painting, ChildBordersCoverTheirWholeFrame)
{
    struct Case {
        DWORD style, ex_style;
    };
    // A border alone, a static edge alone, and a border together with each kind of edge.
    const Case cases[] = {
        {WS_BORDER, 0}, {0, WS_EX_STATICEDGE}, {WS_BORDER, WS_EX_CLIENTEDGE}, {WS_BORDER, WS_EX_STATICEDGE}};
    for (double scale : {1.0, 2.0})
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << scale << " " << std::hex << c.style << " " << c.ex_style);
            nativeTestSetDisplay(1920, 1080, scale);
            HWND top = topLevel(0, 0, 300, 200, WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN);
            HWND field = fieldOverLeftovers(top, c.style, c.ex_style);
            RECT window{}, client{};
            GetWindowRect(field, &window);
            GetClientRect(field, &client);
            POINT origin{0, 0};
            ClientToScreen(field, &origin);
            // The frame's thickness differs between the cases, so it is worked out here: the
            // window's corner in client coordinates is minus the frame's width and height.
            const int left = window.left - origin.x, up = window.top - origin.y;
            // Makes sure that there is a frame at all. Otherwise the loop below would look at
            // client pixels only and prove nothing.
            EXPECT_LT(left, 0);
            int left_over = 0;
            for (int y = up; y < up + 40; y++)
                for (int x = left; x < left + 120; x++)
                    if (nativeTestGetPixel(field, x, y) == kLeftover) left_over++;
            EXPECT_EQ(left_over, 0);
            // The case with only a static edge has no border line to check. In the others the
            // border is the outermost row, outside any edge.
            if (c.style & WS_BORDER) {
                EXPECT_EQ(nativeTestGetPixel(field, client.right / 2, up), GetSysColor(COLOR_WINDOWFRAME));
            }
            DestroyWindow(top);
        }
    nativeTestSetDisplay(1920, 1080, 1.0);
}

} // namespace
