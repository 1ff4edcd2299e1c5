// Combo boxes as text fields: the Text class's resources, default size and
// text operations reach a combo box, editable or select-only, and a value
// callback at a selection change reads the entry being picked.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "native/controls/controls.h"
#include "native/gdi/draw.h"
#include "toolkit/widgets/combo_box.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit_test_support.h"

namespace {

const char *g_takes[] = {"Take 1", "Take 2", "Take 3", nullptr};

std::vector<std::string> g_read;

// What the application's value callback sees at the moment of the call.
void readText(AxComponent *combo, void *)
{
    const char *text = axGetTextString(combo);
    g_read.push_back(text ? text : "(null)");
}

std::string shown(AxComponent *combo)
{
    char text[64] = "";
    GetWindowTextA(axGetWindowHandleWin(combo), text, int(sizeof text));
    return text;
}

class ComboTextTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_read.clear();
        frame = axCreateFrame("combos", "iWidth", 300, "iHeight", 200, "eOrientation", 1, nullptr);
        ASSERT_TRUE(frame);
    }
    void show()
    {
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
    }
    AxComponent *combo(const char *name, int select_only, const char *text = nullptr)
    {
        return axCreateComboBox(frame, name, "LListStrings", g_takes, "bSelectOnly", select_only,
                                "STextString", text, "FCallbackFunc", readText, nullptr);
    }
    AxComponent *frame = nullptr;
};

TEST_F(ComboTextTest, AComboBoxIsATextWithTheTextResources)
{
    AxComponent *edit = combo("edit", 0);
    AxComponent *pick = combo("pick", 1);
    ASSERT_TRUE(edit && pick);
    EXPECT_EQ(axComboBoxClassRec.superclass, &axTextClassRec);
    EXPECT_TRUE(axIsText(edit) && axIsText(pick));
    EXPECT_FALSE(axIsTextField(edit) || axIsTextArea(edit));
    EXPECT_EQ(axIsTextEditable(edit), 1);
    EXPECT_EQ(axIsTextEditable(pick), 0);
    EXPECT_EQ(axGetIntParam(pick, "bEditable", -1), 0); // a select-only box is never editable
    EXPECT_EQ(axGetIntParam(edit, "bDisableShortcut", -1), 0);
    EXPECT_EQ(axGetIntParam(edit, "eKeyboardType", -1), 0);
    // The Text default size: a one-line field's height.
    EXPECT_EQ(edit->component.height, 18);
}

TEST_F(ComboTextTest, SetAndGetTextGoThroughTheTextOperations)
{
    AxComponent *edit = combo("edit", 0, "take two");
    AxComponent *pick = combo("pick", 1, "take 2"); // the entry of that text, case ignored
    ASSERT_TRUE(edit && pick);
    show();
    EXPECT_EQ(shown(edit), "take two");
    EXPECT_EQ(axGetSelectedListIndex(pick), 1);

    EXPECT_EQ(axSetTextString(edit, "Mix down"), 1);
    EXPECT_EQ(shown(edit), "Mix down");
    DWORD start = 0, end = 0;
    SendMessageA(axGetWindowHandleWin(edit), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 8u); // the caret after the last character
    EXPECT_EQ(end, 8u);
    SetFocus(axGetWindowHandleWin(edit)); // selects the whole text
    SendMessageA(axGetWindowHandleWin(edit), CB_SETEDITSEL, 0, MAKELPARAM(8, 8));
    nativeTestType("!");
    nativeTestPumpUntilIdle();
    EXPECT_STREQ(axGetTextString(edit), "Mix down!");

    EXPECT_EQ(axSetTextString(pick, "TAKE 3"), 1);
    EXPECT_EQ(axGetSelectedListIndex(pick), 2);
    EXPECT_STREQ(axGetTextString(pick), "Take 3");
    // No such entry: 0, the selection stays, the text is kept until read.
    EXPECT_EQ(axSetTextString(pick, "Take 9"), 0);
    EXPECT_EQ(axGetSelectedListIndex(pick), 2);
    EXPECT_STREQ(AX_TEXT(pick)->text_string, "Take 9");
    EXPECT_STREQ(axGetTextString(pick), "Take 3");

    // A read-only editable box also shows only its entries.
    ASSERT_EQ(axSetParams(edit, "bEditable", 0, nullptr), 1);
    EXPECT_EQ(axSetTextString(edit, "Nothing"), 0);
    EXPECT_EQ(axSetTextString(edit, "take 1"), 1);
    EXPECT_EQ(axGetSelectedListIndex(edit), 0);
    EXPECT_EQ(axSetTextString(edit, nullptr), 0);
}

TEST_F(ComboTextTest, TheValueCallbackReadsTheEntryBeingPicked)
{
    AxComponent *edit = combo("edit", 0, "Take 1");
    AxComponent *pick = combo("pick", 1, "Take 1");
    ASSERT_TRUE(edit && pick);
    show();
    for (AxComponent *c : {edit, pick}) {
        SCOPED_TRACE(axGetName(c));
        ASSERT_EQ(axSetSelectedListIndex(c, 0), 0);
        SetFocus(axGetWindowHandleWin(c));
        nativeTestPumpUntilIdle();
        g_read.clear();
        nativeTestKeyPress(VK_DOWN, 0);
        nativeTestPumpUntilIdle();
        ASSERT_FALSE(g_read.empty());
        // The edit part still shows the old entry when the change is reported.
        EXPECT_EQ(g_read.front(), "Take 2");
        EXPECT_EQ(axGetCallbackReason(c), AX_CR_VALUE_CHANGED);
        EXPECT_STREQ(axGetTextString(c), "Take 2");
        ASSERT_TRUE(axComboBoxClassRec.get_params(&c->object));
        EXPECT_STREQ(AX_TEXT(c)->text_string, "Take 2");
    }
}

// The rows of dark pixels (text on a light field) that pixel_at shows in
// a width by height area.
template <typename PixelAt> int inkRows(int width, int height, PixelAt pixel_at)
{
    int top = height, bottom = -1;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            COLORREF pixel = pixel_at(x, y);
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) >= 3 * 0x80) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return bottom - top + 1;
}

// The rows of ink of the text in the GUI font, drawn with room all round.
int unclippedInkRows(const char *text)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 100);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT all = {0, 0, 300, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 10, 30, text, int(strlen(text)));
    int rows = inkRows(300, 100, [dc](int x, int y) { return GetPixel(dc, x, y); });
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return rows;
}

// A Japanese desktop's own font says less below the baseline than the Latin
// font, in which a file name's "_" is drawn, goes: the field is sized for
// the fonts its text is drawn in and shows all of it.
TEST_F(ComboTextTest, TheEditableFieldShowsTheTextBelowTheBaselineWhateverTheDesktopLanguage)
{
    const char *text = "_cut.txt";
    for (const char *language : {static_cast<const char *>(nullptr), "ja"}) {
        gdiSetTextLanguage(language);
        frame = axCreateFrame("one combo", "iWidth", 300, "iHeight", 60, nullptr);
        AxComponent *field = combo("field", 0, text);
        ASSERT_TRUE(field);
        show();
        COMBOBOXINFO info = {sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
        ASSERT_TRUE(GetComboBoxInfo(axGetWindowHandleWin(field), &info));
        HWND edit = info.hwndItem;
        RECT client;
        GetClientRect(edit, &client);
        int shown = inkRows(client.right, client.bottom,
                            [edit](int x, int y) { return nativeTestGetPixel(edit, x, y); });
        EXPECT_EQ(shown, unclippedInkRows(text)) << (language ? language : "default");
        axDestroyWindow(frame);
    }
    gdiSetTextLanguage(nullptr);
}

} // namespace
