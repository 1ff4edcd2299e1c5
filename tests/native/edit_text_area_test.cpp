// A one-line EDIT control laid out as the toolkit lays out its text
// fields (18 pixels high at 96 DPI, scaled, with a client edge) holds its
// text whole: on an English and a Japanese desktop, at 96 and 192 DPI,
// its text area is as high as the font's ascent and descent, and what it
// draws ("_" and the descenders included) is what the same text drawn
// freely shows.
#include <string>

#include "native/gdi/draw.h"
#include "window_test_support.h"

namespace {

struct Ink {
    int top = -1;
    int bottom = -1; // last row with ink
};

bool isInk(COLORREF pixel)
{
    return pixel != CLR_INVALID && GetRValue(pixel) < 0x80 && GetGValue(pixel) < 0x80 &&
           GetBValue(pixel) < 0x80;
}

Ink inkRows(HWND hwnd, int width, int height)
{
    Ink ink;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (isInk(nativeTestGetPixel(hwnd, x, y))) {
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
                break;
            }
    return ink;
}

struct Desktop {
    int dpi;
    const char *language; // NULL: the test process's own
    const char *text;
};

class EditTextAreaTest : public HeadlessTest, public ::testing::WithParamInterface<Desktop> {
protected:
    void TearDown() override
    {
        gdiSetTextLanguage(nullptr);
        nativeTestChangeDpi(96);
        HeadlessTest::TearDown();
    }
};

TEST_P(EditTextAreaTest, TheFieldHoldsItsTextWhole)
{
    const Desktop &d = GetParam();
    nativeTestChangeDpi(d.dpi);
    gdiSetTextLanguage(d.language);
    HWND top = topLevel(0, 0, MulDiv(300, d.dpi, 96), MulDiv(120, d.dpi, 96), WS_POPUP | WS_VISIBLE);
    HWND edit =
        CreateWindowExA(0, "Edit", d.text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10,
                        MulDiv(240, d.dpi, 96), MulDiv(18, d.dpi, 96), top, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SetWindowLongA(edit, GWL_EXSTYLE, GetWindowLongA(edit, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SendMessageA(edit, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);

    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    RECT client;
    GetClientRect(edit, &client);
    EXPECT_GE(client.bottom, metrics.tmAscent + metrics.tmDescent)
        << "ascent " << metrics.tmAscent << ", descent " << metrics.tmDescent;

    // The same text drawn freely in a window of ample height.
    HWND free_text =
        CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, MulDiv(60, d.dpi, 96),
                        MulDiv(300, d.dpi, 96), MulDiv(60, d.dpi, 96), top, nullptr, nullptr, nullptr);
    nativeTestPumpUntilIdle();
    dc = GetDC(free_text);
    RECT all = {0, 0, MulDiv(300, d.dpi, 96), MulDiv(60, d.dpi, 96)};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 4, 4, d.text, int(strlen(d.text)));
    SelectObject(dc, old);
    ReleaseDC(free_text, dc);
    Ink reference = inkRows(free_text, all.right, all.bottom);
    ASSERT_GE(reference.top, 0);

    Ink shown = inkRows(edit, client.right, client.bottom);
    ASSERT_GE(shown.top, 0) << "the field shows its text";
    EXPECT_GT(shown.top, 0) << "nothing cut at the top";
    EXPECT_LT(shown.bottom, client.bottom - 1) << "nothing cut at the bottom";
    EXPECT_EQ(shown.bottom - shown.top, reference.bottom - reference.top) << "the descenders are shown";
}

const Desktop kDesktops[] = {
    {96, nullptr, "input_wav gyp_Artist"},
    {192, nullptr, "input_wav gyp_Artist"},
    {96, "ja", "gyp_\xE6\xB3\xA2\xE5\xBD\xA2_Artist"},
    {192, "ja", "gyp_\xE6\xB3\xA2\xE5\xBD\xA2_Artist"},
};

INSTANTIATE_TEST_SUITE_P(Desktops, EditTextAreaTest, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<Desktop> &info) {
                             return "Dpi" + std::to_string(info.param.dpi) +
                                    (info.param.language ? "Japanese" : "English");
                         });

} // namespace
