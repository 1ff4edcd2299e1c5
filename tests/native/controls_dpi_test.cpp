// The controls' own parts follow the screen's DPI as the fonts do: the
// same controls made at 96 and at 192 DPI (their windows twice as large,
// as the toolkit scales them) show every part twice as large: system
// metrics, track bar thumbs and channels, check box squares and radio
// circles, combo box arrows, the thumbs of scroll bars at their least
// length, and tabs.
#include <functional>
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1; // right and bottom inclusive
    int width() const { return left < 0 ? 0 : right - left + 1; }
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

// The box around the pixels of the client rectangle for which wanted holds.
Box boxOf(HWND hwnd, const std::function<bool(COLORREF)> &wanted)
{
    RECT client;
    GetClientRect(hwnd, &client);
    Box box;
    for (int y = 0; y < client.bottom; y++)
        for (int x = 0; x < client.right; x++) {
            if (!wanted(nativeTestGetPixel(hwnd, x, y))) continue;
            if (box.left < 0 || x < box.left) box.left = x;
            if (box.top < 0) box.top = y;
            box.right = std::max(box.right, x);
            box.bottom = y;
        }
    return box;
}

// The longest run of pixels of that colour along the middle row.
int longestRunAcross(HWND hwnd, COLORREF color)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int best = 0, run = 0;
    for (int x = 0; x < client.right; x++) {
        run = nativeTestGetPixel(hwnd, x, client.bottom / 2) == color ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// One part measured by the test at one DPI.
struct Measure {
    const char *part;
    std::function<int(int dpi, HWND top)> at; // dpi: for scaling the windows made
};

int scaled(int length, int dpi) { return MulDiv(length, dpi, 96); }

HWND make(HWND top, const char *class_name, DWORD style, int width, int height, int dpi,
          const char *text = "")
{
    HWND hwnd = CreateWindowExA(0, class_name, text, WS_CHILD | WS_VISIBLE | style, 4, 4, scaled(width, dpi),
                                scaled(height, dpi), top, nullptr, nullptr, nullptr);
    SendMessageA(hwnd, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    nativeTestPumpUntilIdle();
    return hwnd;
}

// A colour that is neither the face nor the field of the light theme.
bool isMark(COLORREF pixel)
{
    return pixel != CLR_INVALID && pixel != RGB(0xF0, 0xF0, 0xF0) && pixel != RGB(0xFF, 0xFF, 0xFF);
}

bool isGlyph(COLORREF pixel) { return pixel != CLR_INVALID && GetRValue(pixel) < 0x60; }

RECT trackBarRect(HWND hwnd, UINT message)
{
    RECT r = {};
    SendMessageA(hwnd, message, 0, LPARAM(&r));
    return r;
}

const Measure kMeasures[] = {
    {"SM_CXVSCROLL", [](int, HWND) { return GetSystemMetrics(SM_CXVSCROLL); }},
    {"SM_CYHSCROLL", [](int, HWND) { return GetSystemMetrics(SM_CYHSCROLL); }},
    {"SM_CXEDGE", [](int, HWND) { return GetSystemMetrics(SM_CXEDGE); }},
    {"SM_CYMENU", [](int, HWND) { return GetSystemMetrics(SM_CYMENU); }},
    {"track bar thumb length",
     [](int dpi, HWND top) {
         RECT r = trackBarRect(make(top, TRACKBAR_CLASSA, TBS_NOTICKS, 200, 37, dpi), TBM_GETTHUMBRECT);
         return int(r.right - r.left);
     }},
    {"track bar thumb height",
     [](int dpi, HWND top) {
         RECT r = trackBarRect(make(top, TRACKBAR_CLASSA, TBS_NOTICKS, 200, 37, dpi), TBM_GETTHUMBRECT);
         return int(r.bottom - r.top);
     }},
    {"track bar channel inset",
     [](int dpi, HWND top) {
         return int(
             trackBarRect(make(top, TRACKBAR_CLASSA, TBS_NOTICKS, 200, 37, dpi), TBM_GETCHANNELRECT).left);
     }},
    {"track bar channel thickness",
     [](int dpi, HWND top) {
         RECT r = trackBarRect(make(top, TRACKBAR_CLASSA, TBS_NOTICKS, 200, 37, dpi), TBM_GETCHANNELRECT);
         return int(r.bottom - r.top);
     }},
    {"track bar ticks' depth",
     [](int dpi, HWND top) {
         HWND bar = make(top, TRACKBAR_CLASSA, TBS_AUTOTICKS, 200, 37, dpi);
         SendMessageA(bar, TBM_SETTICFREQ, 10, 0);
         nativeTestPumpUntilIdle();
         RECT thumb = trackBarRect(bar, TBM_GETTHUMBRECT);
         // The ticks below the thumb.
         Box ticks = boxOf(bar, [](COLORREF p) { return p == RGB(0xAD, 0xAD, 0xAD); });
         return int(ticks.bottom + 1 - thumb.bottom);
     }},
    {"check box square",
     [](int dpi, HWND top) {
         return boxOf(make(top, "Button", BS_AUTOCHECKBOX, 100, 24, dpi), isMark).width();
     }},
    {"radio button circle",
     [](int dpi, HWND top) {
         return boxOf(make(top, "Button", BS_AUTORADIOBUTTON, 100, 24, dpi), isMark).height();
     }},
    {"check mark",
     [](int dpi, HWND top) {
         HWND check = make(top, "Button", BS_AUTOCHECKBOX, 100, 24, dpi);
         SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
         nativeTestPumpUntilIdle();
         return boxOf(check, [](COLORREF p) { return p == RGB(0x00, 0x78, 0xD7); }).width();
     }},
    {"combo box arrow",
     [](int dpi, HWND top) {
         return boxOf(make(top, WC_COMBOBOXA, CBS_DROPDOWNLIST, 120, 120, dpi), isGlyph).width();
     }},
    {"scroll bar arrow",
     [](int dpi, HWND top) {
         HWND bar = make(top, "ScrollBar", SBS_HORZ, 200, 15, dpi);
         SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
         SetScrollInfo(bar, SB_CTL, &info, TRUE);
         nativeTestPumpUntilIdle();
         return boxOf(bar, isGlyph).height();
     }},
    {"scroll bar's least thumb",
     [](int dpi, HWND top) {
         HWND bar = make(top, "ScrollBar", SBS_HORZ, 200, 15, dpi);
         SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE, 0, 1000000, 1, 0, 0};
         SetScrollInfo(bar, SB_CTL, &info, TRUE);
         nativeTestPumpUntilIdle();
         return longestRunAcross(bar, RGB(0xAD, 0xAD, 0xAD));
     }},
    {"list box scroll bar's least thumb",
     [](int dpi, HWND top) {
         HWND list = make(top, WC_LISTBOXA, WS_VSCROLL, 120, 200, dpi);
         for (int i = 0; i < 5000; i++) SendMessageA(list, LB_ADDSTRING, 0, LPARAM("entry"));
         nativeTestPumpUntilIdle();
         // The thumb in the scroll bar's column, right of the entries,
         // just below the arrow at the top.
         RECT client;
         GetClientRect(list, &client);
         int x = client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
         int y = GetSystemMetrics(SM_CXVSCROLL) + 1;
         COLORREF thumb = nativeTestGetPixel(list, x, y);
         int length = 0;
         while (y + length < client.bottom && nativeTestGetPixel(list, x, y + length) == thumb) length++;
         return length;
     }},
    {"tab padding",
     [](int dpi, HWND top) {
         HWND tabs = make(top, WC_TABCONTROLA, 0, 300, 100, dpi);
         TCITEMA item = {};
         item.mask = TCIF_TEXT;
         item.pszText = const_cast<char *>("Waveform");
         SendMessageA(tabs, TCM_INSERTITEMA, 0, LPARAM(&item));
         RECT r = {};
         SendMessageA(tabs, TCM_GETITEMRECT, 0, LPARAM(&r));
         // Less the text, which the font's own scaling measures.
         HDC dc = GetDC(tabs);
         HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
         SIZE text = {};
         GetTextExtentPoint32A(dc, "Waveform", 8, &text);
         SelectObject(dc, old);
         ReleaseDC(tabs, dc);
         return int(r.right - r.left - text.cx);
     }},
};

class ControlsDpiTest : public HeadlessTest {
protected:
    void TearDown() override
    {
        nativeTestChangeDpi(96);
        HeadlessTest::TearDown();
    }
    int measure(const Measure &m, int dpi)
    {
        nativeTestReset();
        nativeTestChangeDpi(dpi);
        HWND top = topLevel(0, 0, scaled(400, dpi), scaled(300, dpi), WS_POPUP | WS_VISIBLE);
        return m.at(dpi, top);
    }
};

TEST_F(ControlsDpiTest, EveryPartIsTwiceAsLargeAt192Dpi)
{
    for (const Measure &m : kMeasures) {
        SCOPED_TRACE(m.part);
        int at96 = measure(m, 96);
        int at192 = measure(m, 192);
        EXPECT_GT(at96, 0);
        // Anti-aliased edges and rounding may give or take a pixel.
        EXPECT_NEAR(at192, 2 * at96, 2) << "at 96 DPI: " << at96;
    }
}

} // namespace
