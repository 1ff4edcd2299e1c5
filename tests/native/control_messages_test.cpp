// The messages every control class answers alike: the font it is given,
// the text it is set to and being enabled or disabled, each redrawn.
#include <cstring>
#include <string>

#include "native/gdi.h"
#include "window_test_support.h"

namespace {

struct ControlCase {
    const char *class_name;
    DWORD style;
    bool keeps_font; // classes that draw no text keep none
};

// The status bar and tool bar carry CCS_NOPARENTALIGN because these classes otherwise move
// themselves to an edge of the parent, away from the place make() gives them.
const ControlCase kControls[] = {
    {WC_BUTTONA, BS_PUSHBUTTON, true},
    {WC_STATICA, SS_LEFT, true},
    {WC_EDITA, ES_AUTOHSCROLL, true},
    {WC_LISTBOXA, LBS_NOTIFY, true},
    {WC_COMBOBOXA, CBS_DROPDOWN, true}, // its edit part keeps the text
    {WC_SCROLLBARA, SBS_HORZ, false},
    {TRACKBAR_CLASSA, 0, false},
    {PROGRESS_CLASSA, 0, false},
    {WC_TABCONTROLA, 0, true},
    {STATUSCLASSNAMEA, CCS_NOPARENTALIGN, true},
    {TOOLBARCLASSNAMEA, CCS_NOPARENTALIGN | CCS_NORESIZE, true},
    {TOOLTIPS_CLASSA, 0, true},
};

// Only ever sets the flag, so a part with nothing to paint cannot undo what an earlier one
// reported. Returning TRUE keeps the enumeration going.
BOOL addIfWaiting(HWND hwnd, LPARAM found)
{
    if (GetUpdateRect(hwnd, nullptr, FALSE)) *reinterpret_cast<bool *>(found) = true;
    return TRUE;
}

// Whether the control or one of its parts waits to be painted.
bool waitsForPaint(HWND hwnd)
{
    // FALSE leaves the update region as it is, so asking does not use up the pending paint. The
    // parts are asked as well because a child window, such as a combo box's edit, has an update
    // region of its own.
    bool found = GetUpdateRect(hwnd, nullptr, FALSE) != 0;
    EnumChildWindows(hwnd, addIfWaiting, reinterpret_cast<LPARAM>(&found));
    return found;
}

class ControlMessagesTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        parent = topLevel(10, 10, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        LOGFONTA description = {};
        description.lfHeight = -19;
        font = CreateFontIndirectA(&description);
    }
    void TearDown() override
    {
        DeleteObject(font);
        HeadlessTest::TearDown();
    }
    HWND make(const ControlCase &c)
    {
        // A tooltip is a popup, and for a popup the menu argument means a real menu, so it gets
        // null. The others are children, where the same argument carries the control id, here 5.
        bool popup = strcmp(c.class_name, TOOLTIPS_CLASSA) == 0;
        DWORD style = c.style | WS_VISIBLE | (popup ? WS_POPUP : WS_CHILD);
        return CreateWindowExA(0, c.class_name, "", style, 20, 20, 200, 40, parent,
                               popup ? nullptr : reinterpret_cast<HMENU>(intptr_t(5)), nullptr, nullptr);
    }
    std::string textOf(HWND hwnd)
    {
        char text[64] = "";
        LRESULT length = SendMessageA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(length, LRESULT(strlen(text)));
        return text;
    }
    HWND parent = nullptr;
    HFONT font = nullptr;
};

TEST_F(ControlMessagesTest, EveryClassKeepsFontAndTextAndRedrawsWhenEnabledOrDisabled)
{
    for (const ControlCase &c : kControls) {
        SCOPED_TRACE(c.class_name);
        HWND control = make(c);
        ASSERT_NE(control, nullptr);
        // The first paint after creation has to be finished, or the later checks could not tell
        // which message asked for a redraw.
        nativeTestPumpUntilIdle();
        ASSERT_FALSE(waitsForPaint(control));

        EXPECT_EQ(SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE), 0);
        LRESULT kept = SendMessageA(control, WM_GETFONT, 0, 0);
        EXPECT_EQ(kept, c.keeps_font ? reinterpret_cast<LRESULT>(font) : 0);
        // Drained again so that only the WM_SETFONT below, with its redraw flag TRUE, can leave a
        // paint waiting.
        nativeTestPumpUntilIdle();
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        EXPECT_EQ(waitsForPaint(control), c.keeps_font); // a font asked to be redrawn
        nativeTestPumpUntilIdle();

        EXPECT_TRUE(SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Second text")));
        EXPECT_EQ(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0), 11);
        EXPECT_EQ(textOf(control), "Second text");
        // Seven bytes hold six characters and the terminator, so "Second text" is cut to "Second"
        // and the answer counts the 6 copied.
        char shortened[7] = "";
        EXPECT_EQ(SendMessageA(control, WM_GETTEXT, sizeof shortened, reinterpret_cast<LPARAM>(shortened)),
                  6);
        EXPECT_STREQ(shortened, "Second");
        // Nothing was pumped since WM_SETTEXT, so this is still the paint that the new text asked
        // for.
        EXPECT_TRUE(waitsForPaint(control));
        nativeTestPumpUntilIdle();

        // EnableWindow answers whether the window was disabled before the call: zero here, nonzero
        // when it is enabled again below.
        EXPECT_EQ(EnableWindow(control, FALSE), FALSE); // it was enabled
        EXPECT_TRUE(waitsForPaint(control));
        nativeTestPumpUntilIdle();
        EXPECT_NE(EnableWindow(control, TRUE), FALSE);
        EXPECT_TRUE(waitsForPaint(control));
        nativeTestPumpUntilIdle();

        HDC dc = GetDC(control);
        EXPECT_EQ(SendMessageA(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1); // painted whole
        ReleaseDC(control, dc);
        DestroyWindow(control);
    }
}

} // namespace
