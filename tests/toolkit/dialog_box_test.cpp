// Dialog boxes: the button rows, the reasons the callback sees, Return and
// Escape, contents in the main box, and the frame and the dialog box
// living and going together.
#include <string>
#include <vector>

#include "toolkit/core/callback.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit_test_support.h"

namespace {

struct Press {
    std::string button;
    int reason;
    void *data;
};

std::vector<Press> &presses()
{
    static std::vector<Press> list;
    return list;
}

void recordPress(AxComponent *button, void *data)
{
    presses().push_back({button->object.name, axGetCallbackReason(button), data});
}

class DialogBoxTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        presses().clear();
    }
    AxComponent *dialog(int type)
    {
        return axCreateDialogBox("settings", "STitle", "Settings", "ePopupStyle", 0, "eDialogBoxButtonType",
                                 type, "FCallbackFunc", recordPress, "PCallbackData", &marker, nullptr);
    }
    // Runs the toolkit's own loop, keys through its accelerator step.
    void run()
    {
        while (axProcessPendingEvent(top())) {
        }
    }
    std::string title(AxComponent *c)
    {
        char text[64] = "";
        GetWindowTextA(axGetWindowHandleWin(c), text, int(sizeof text));
        return text;
    }
    int marker = 0;
};

struct RowCase {
    int type;
    std::vector<std::string> names;
    std::vector<std::string> titles;
    std::vector<int> reasons;
    const char *cancel; // the frame's cancel button, or nullptr
};

TEST_F(DialogBoxTest, ButtonRowsReportTheirReasons)
{
    const RowCase cases[] = {
        {1, {"_OkButton", "_CancelButton"}, {"OK", "Cancel"}, {30, 31}, "_CancelButton"},
        {2, {"_YesButton", "_NoButton"}, {"Yes", "No"}, {32, 33}, nullptr},
        {3,
         {"_YesButton", "_NoButton", "_CancelButton"},
         {"Yes", "No", "Cancel"},
         {32, 33, 31},
         "_CancelButton"},
        {4, {"_RetryButton", "_CancelButton"}, {"Retry", "Cancel"}, {34, 31}, "_CancelButton"},
        {5,
         {"_OkButton", "_CancelButton", "_ApplyButton"},
         {"OK", "Cancel", "Apply"},
         {30, 31, 35},
         "_CancelButton"},
        {0, {"_OkButton"}, {"OK"}, {30}, nullptr},
        {9, {"_OkButton"}, {"OK"}, {30}, nullptr},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.type);
        AxComponent *d = dialog(c.type);
        ASSERT_TRUE(d);
        AxDialogBoxPart *p = AX_DIALOG_BOX(d);
        AxComponent *frame = p->frame;
        ASSERT_TRUE(frame && axIsFrame(frame));
        EXPECT_EQ(axGetWindow(d), frame);
        ASSERT_TRUE(axCreateCheckBox(d, "option", nullptr));
        axMapComponent(d);
        run();
        presses().clear();
        std::vector<std::string> names;
        for (AxComponent *b = axGetChild(p->button_box); b; b = axGetNextSibling(b)) {
            names.push_back(b->object.name);
            nativeTestClick(axGetWindowHandleWin(b), 5, 5, 0);
            run();
        }
        EXPECT_EQ(names, c.names);
        ASSERT_EQ(presses().size(), c.reasons.size());
        for (size_t i = 0; i < c.reasons.size(); i++) {
            EXPECT_EQ(presses()[i].button, c.names[i]);
            EXPECT_EQ(presses()[i].reason, c.reasons[i]);
            EXPECT_EQ(presses()[i].data, &marker);
            EXPECT_EQ(title(p->buttons[i]), c.titles[i]);
        }
        EXPECT_EQ(AX_FRAME(frame)->default_button, p->buttons[0]);
        AxComponent *cancel = AX_FRAME(frame)->cancel_button;
        EXPECT_EQ(cancel ? std::string(cancel->object.name) : std::string(),
                  c.cancel ? std::string(c.cancel) : std::string());
        axDestroyComponent(d, 0);
    }
}

TEST_F(DialogBoxTest, ReturnAndEscapePressTheDefaultAndCancelButtons)
{
    AxComponent *d = dialog(3);
    ASSERT_TRUE(d);
    AxComponent *check = axCreateCheckBox(d, "check", "STitle", "Loud", nullptr);
    ASSERT_TRUE(check);
    axMapComponent(d);
    run();
    SetFocus(axGetWindowHandleWin(check));
    nativeTestKeyPress(VK_ESCAPE, 0);
    run();
    nativeTestKeyPress(VK_RETURN, 0);
    run();
    ASSERT_EQ(presses().size(), 2u);
    EXPECT_EQ(presses()[0].reason, AX_CR_CANCEL);
    EXPECT_EQ(presses()[1].reason, AX_CR_YES);
    int state = 1;
    axGetToggleState(check, &state);
    EXPECT_EQ(state, 0); // Return did not reach the check box
}

// A default or cancel button the program has made insensitive is not
// pressed by Return or Escape (nor by a click sent to it).
TEST_F(DialogBoxTest, InsensitiveDefaultAndCancelButtonsAreNotPressed)
{
    AxComponent *d = dialog(1);
    ASSERT_TRUE(d);
    AxComponent *check = axCreateCheckBox(d, "check", "STitle", "Loud", nullptr);
    ASSERT_TRUE(check);
    axMapComponent(d);
    run();
    AxDialogBoxPart *p = AX_DIALOG_BOX(d);
    axSetSensitive(p->buttons[0], 0);
    axSetSensitive(p->buttons[1], 0);
    SetFocus(axGetWindowHandleWin(check));
    nativeTestKeyPress(VK_RETURN, 0);
    run();
    nativeTestKeyPress(VK_ESCAPE, 0);
    run();
    SendMessageA(axGetWindowHandleWin(p->buttons[0]), BM_CLICK, 0, 0);
    run();
    EXPECT_TRUE(presses().empty());
    axSetSensitive(p->buttons[0], 1);
    nativeTestKeyPress(VK_RETURN, 0);
    run();
    ASSERT_EQ(presses().size(), 1u);
    EXPECT_EQ(presses()[0].reason, AX_CR_OK);
}

TEST_F(DialogBoxTest, ContentsGoIntoTheMainBoxAboveTheButtonRow)
{
    AxComponent *d = dialog(1);
    ASSERT_TRUE(d);
    AxDialogBoxPart *p = AX_DIALOG_BOX(d);
    AxComponent *label = axCreateCheckBox(d, "option", nullptr);
    ASSERT_TRUE(label);
    EXPECT_EQ(axGetParent(label), p->main_box);
    EXPECT_EQ(axGetComponent(d), p->main_box);
    EXPECT_STREQ(p->main_box->object.name, "_DialogBox_MainBox");
    EXPECT_EQ(p->main_box->component.orientation, 1);
    EXPECT_EQ(p->button_box->component.orientation, 0);
    EXPECT_EQ(title(p->frame), "Settings");
    EXPECT_EQ(p->unused, nullptr);
    EXPECT_TRUE(axIsDialogBox(d));
    EXPECT_FALSE(axIsDialogBox(p->frame));
    axMapComponent(d);
    run();
    RECT main_rect, row_rect;
    GetWindowRect(axGetWindowHandleWin(p->main_box), &main_rect);
    GetWindowRect(axGetWindowHandleWin(p->button_box), &row_rect);
    EXPECT_LE(main_rect.bottom, row_rect.top);
    EXPECT_TRUE(IsWindowVisible(axGetWindowHandleWin(p->frame)));
    axSetParams(d, "STitle", "Renamed", nullptr);
    EXPECT_EQ(title(p->frame), "Renamed");
    axUnmapComponent(d);
    EXPECT_FALSE(IsWindowVisible(axGetWindowHandleWin(p->frame)));
}

TEST_F(DialogBoxTest, TheFrameAndTheDialogBoxGoTogether)
{
    // Destroying the dialog box destroys its frame ...
    AxComponent *d = dialog(1);
    ASSERT_TRUE(d);
    AxComponent *frame = AX_DIALOG_BOX(d)->frame;
    uint64_t frame_serial = axGetComponentSerial(frame);
    axDestroyComponent(d, 0);
    run();
    EXPECT_FALSE(axIsComponentAlive(frame, frame_serial));
    // ... and destroying the frame destroys the dialog box.
    d = dialog(2);
    uint64_t serial = axGetComponentSerial(d);
    axDestroyWindow(AX_DIALOG_BOX(d)->frame);
    run();
    EXPECT_FALSE(axIsComponentAlive(d, serial));
    // One left to the teardown's destruction of every window.
    ASSERT_TRUE(dialog(5));
}

} // namespace

namespace {

// The toolkit's own loop takes Tab to the dialog navigation: the focus
// walks a dialog box of check box, radio buttons, a tab box and the button
// row, and hidden pages are passed over.
TEST_F(DialogBoxTest, TabWalksTheDialogInOrder)
{
    AxComponent *d = dialog(1);
    ASSERT_TRUE(d);
    AxComponent *check = axCreateCheckBox(d, "check", "STitle", "&Loud", nullptr);
    AxComponent *left = axCreateRadioButton(d, "left", "STitle", "Left", nullptr);
    AxComponent *right = axCreateRadioButton(d, "right", "STitle", "Right", nullptr);
    AxComponent *tab = axCreateTabBox(d, "tabs", 120, nullptr);
    AxComponent *first = axAddTabItem(tab, "first", -1, "STitle", "First", nullptr);
    AxComponent *second = axAddTabItem(tab, "second", -1, "STitle", "Second", nullptr);
    AxComponent *in_first = axCreatePushButton(first, "in_first", "STitle", "Apply", nullptr);
    AxComponent *in_second = axCreatePushButton(second, "in_second", nullptr);
    ASSERT_TRUE(check && left && right && in_first && in_second);
    axMapComponent(d);
    run();
    AxDialogBoxPart *p = AX_DIALOG_BOX(d);
    HWND tabs = axGetWindowHandleWin(tab);
    // The tab box comes before the page it shows.
    std::vector<HWND> expected = {axGetWindowHandleWin(left),
                                  axGetWindowHandleWin(right),
                                  tabs,
                                  axGetWindowHandleWin(in_first),
                                  axGetWindowHandleWin(p->buttons[0]),
                                  axGetWindowHandleWin(p->buttons[1]),
                                  axGetWindowHandleWin(check)};
    SetFocus(axGetWindowHandleWin(check));
    for (HWND want : expected) {
        nativeTestKeyPress(VK_TAB, 0);
        run();
        EXPECT_EQ(GetFocus(), want);
    }
    // Shift+Tab goes back; Ctrl+Tab shows the next page, whose button then
    // takes the hidden page's place in the order.
    nativeTestKeyPress(VK_TAB, NATIVE_TEST_SHIFT);
    run();
    EXPECT_EQ(GetFocus(), axGetWindowHandleWin(p->buttons[1]));
    nativeTestKeyPress(VK_TAB, NATIVE_TEST_CONTROL);
    run();
    EXPECT_EQ(axGetSelectedTabItem(tab), second);
    SetFocus(tabs);
    nativeTestKeyPress(VK_TAB, 0);
    run();
    EXPECT_EQ(GetFocus(), axGetWindowHandleWin(in_second));
    // Escape and Return still press Cancel and OK from inside the tab page.
    nativeTestKeyPress(VK_ESCAPE, 0);
    run();
    ASSERT_EQ(presses().size(), 1u);
    EXPECT_EQ(presses()[0].reason, AX_CR_CANCEL);
}

} // namespace

namespace {

// A component's description shows as its tool tip after the hover delay,
// from the window's one tool-tip control.
TEST_F(DialogBoxTest, DescriptionsShowAsToolTips)
{
    AxComponent *d = dialog(1);
    ASSERT_TRUE(d);
    AxComponent *check =
        axCreateCheckBox(d, "check", "STitle", "Loud", "SDescription", "Louder output", nullptr);
    AxComponent *other = axCreatePushButton(d, "other", "SDescription", "Another", nullptr);
    ASSERT_TRUE(check && other);
    axMapComponent(d);
    run();
    HWND tip = AX_PRIMITIVE(AX_DIALOG_BOX(d)->frame)->tooltip;
    ASSERT_NE(tip, nullptr);
    char name[32] = "";
    GetClassNameA(tip, name, int(sizeof name));
    EXPECT_STREQ(name, "tooltips_class32");
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    nativeTestMouseMove(axGetWindowHandleWin(check), 5, 5, 0);
    run();
    EXPECT_FALSE(IsWindowVisible(tip));
    nativeTestAdvanceClock(500);
    run();
    EXPECT_TRUE(IsWindowVisible(tip));
    nativeTestClick(axGetWindowHandleWin(check), 5, 5, 0);
    run();
    EXPECT_FALSE(IsWindowVisible(tip));
}

// Fields that keep their keys from the accelerators (bDisableShortcut) or
// take digits only still let Tab and Shift+Tab move through the dialog.
TEST_F(DialogBoxTest, TabLeavesFieldsThatKeepTheirKeys)
{
    AxComponent *d = dialog(1);
    ASSERT_TRUE(d);
    AxComponent *plain = axCreateTextField(d, "plain", nullptr);
    AxComponent *own = axCreateTextField(d, "own", "bDisableShortcut", 1, nullptr);
    AxComponent *digits = axCreateTextField(d, "digits", "bDisableShortcut", 1, "eKeyboardType", 4, nullptr);
    ASSERT_TRUE(plain && own && digits);
    axMapComponent(d);
    run();
    SetFocus(axGetWindowHandleWin(plain));
    for (AxComponent *want : {own, digits, AX_DIALOG_BOX(d)->buttons[0]}) {
        nativeTestKeyPress(VK_TAB, 0);
        run();
        EXPECT_EQ(GetFocus(), axGetWindowHandleWin(want)) << axGetName(want);
    }
    nativeTestKeyPress(VK_TAB, NATIVE_TEST_SHIFT);
    run();
    EXPECT_EQ(GetFocus(), axGetWindowHandleWin(digits));
    nativeTestKeyPress(VK_TAB, NATIVE_TEST_SHIFT);
    run();
    EXPECT_EQ(GetFocus(), axGetWindowHandleWin(own));
    // The fields took no tab character.
    EXPECT_STREQ(axGetTextString(own), "");
    EXPECT_STREQ(axGetTextString(digits), "");
}

bool inside(const RECT &inner, const RECT &outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A dialog whose contents need more than the screen shows whole (a small
// screen at a large scale) comes up as large as the screen allows, placed
// where all of it shows, with its buttons inside it; panels at the top or
// left keep their part of the screen.
TEST_F(DialogBoxTest, ADialogLargerThanTheScreenComesUpInsideItWithItsButtons)
{
    const RECT work_areas[] = {{0, 0, 640, 480}, {60, 40, 640, 480}};
    for (const RECT &work : work_areas) {
        nativeTestSetDisplay(640, 480, 1.0);
        nativeTestSetWorkArea(work.left, work.top, work.right, work.bottom);
        AxComponent *d = dialog(1);
        ASSERT_TRUE(d);
        ASSERT_TRUE(axCreatePushButton(d, "big", "STitle", "Big", "iWidth", 900, "iHeight", 700, nullptr));
        AxDialogBoxPart *p = AX_DIALOG_BOX(d);
        axMapComponent(d);
        run();
        const RECT room{work.left, work.top, work.left + GetSystemMetrics(SM_CXFULLSCREEN),
                        work.top + GetSystemMetrics(SM_CYFULLSCREEN)};
        EXPECT_GT(room.right - room.left, 500);
        EXPECT_GT(room.bottom - room.top, 350);
        EXPECT_LE(room.bottom, 480);
        RECT frame{}, client{}, ok{}, cancel{};
        GetWindowRect(axGetWindowHandleWin(p->frame), &frame);
        EXPECT_TRUE(inside(frame, room))
            << frame.left << "," << frame.top << "-" << frame.right << "," << frame.bottom
            << " with a panel to " << work.left << "," << work.top;
        GetClientRect(axGetWindowHandleWin(p->frame), &client);
        POINT corner{0, 0};
        ClientToScreen(axGetWindowHandleWin(p->frame), &corner);
        OffsetRect(&client, corner.x, corner.y);
        GetWindowRect(axGetWindowHandleWin(p->buttons[0]), &ok);
        GetWindowRect(axGetWindowHandleWin(p->buttons[1]), &cancel);
        EXPECT_TRUE(inside(ok, client) && inside(cancel, client))
            << "OK at " << ok.left << "," << ok.top << "-" << ok.right << "," << ok.bottom;
        axUnmapComponent(d);
    }
}

// A dialog body of twenty wide fields on a tab page, with a second page.
struct TallBody {
    AxComponent *dialog;
    AxComponent *tab;
    std::vector<AxComponent *> fields;
};

TallBody tallBody(AxComponent *d)
{
    TallBody body{d, axCreateTabBox(d, "tabs", 0, nullptr), {}};
    AxComponent *first = axAddTabItem(body.tab, "first", -1, "STitle", "First", nullptr);
    AxComponent *second = axAddTabItem(body.tab, "second", -1, "STitle", "Second", nullptr);
    axCreatePushButton(second, "in_second", "STitle", "Apply", nullptr);
    for (int i = 0; i < 20; i++)
        body.fields.push_back(
            axCreateTextField(first, ("field" + std::to_string(i)).c_str(), "iWidth", 760, nullptr));
    return body;
}

RECT windowRect(AxComponent *c)
{
    RECT r{};
    GetWindowRect(axGetWindowHandleWin(c), &r);
    return r;
}

// A rectangle of the screen in HWND's client coordinates.
RECT inClient(RECT r, HWND hwnd)
{
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

RECT clientRect(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

std::string describe(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// On a screen too small for it, a dialog's body keeps every control at the
// size it has on a large screen and scrolls under bars of its own: Tab
// brings each field into view whole, the bars and the wheel move the body,
// a page shown again comes back where it was, and the buttons stay put.
TEST_F(DialogBoxTest, ABodyLargerThanTheScreenScrollsWithEveryControlWhole)
{
    nativeTestSetDisplay(1920, 1200, 1.0);
    TallBody large = tallBody(dialog(1));
    axMapComponent(large.dialog);
    run();
    HWND large_body = axGetWindowHandleWin(AX_DIALOG_BOX(large.dialog)->main_box);
    EXPECT_FALSE(GetWindowLongA(large_body, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
    std::vector<RECT> natural; // each field in its body's client coordinates
    for (AxComponent *field : large.fields) natural.push_back(inClient(windowRect(field), large_body));
    axUnmapComponent(large.dialog);

    nativeTestSetDisplay(640, 480, 1.0);
    TallBody small = tallBody(dialog(1));
    AxDialogBoxPart *p = AX_DIALOG_BOX(small.dialog);
    axMapComponent(small.dialog);
    run();
    HWND body = axGetWindowHandleWin(p->main_box);
    const RECT room{0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
    EXPECT_TRUE(inside(windowRect(p->frame), room)) << describe(windowRect(p->frame));
    const LONG style = GetWindowLongA(body, GWL_STYLE);
    EXPECT_TRUE((style & WS_VSCROLL) && (style & WS_HSCROLL));
    const RECT buttons = windowRect(p->buttons[0]);
    auto buttonsStay = [&](const char *when) {
        const RECT ok = windowRect(p->buttons[0]);
        const RECT cancel = inClient(windowRect(p->buttons[1]), axGetWindowHandleWin(p->frame));
        EXPECT_TRUE(EqualRect(&buttons, &ok) && inside(cancel, clientRect(axGetWindowHandleWin(p->frame))))
            << when;
    };
    // At the top, each field lies where the large screen had it.
    for (size_t i = 0; i < small.fields.size(); i++) {
        const RECT r = inClient(windowRect(small.fields[i]), body);
        EXPECT_TRUE(EqualRect(&r, &natural[i])) << i << ": " << describe(r) << " vs " << describe(natural[i]);
    }
    // Tab brings each field into the body's view, whole.
    SetFocus(axGetWindowHandleWin(small.fields[0]));
    run();
    for (size_t i = 1; i < small.fields.size(); i++) {
        nativeTestKeyPress(VK_TAB, 0);
        run();
        ASSERT_EQ(GetFocus(), axGetWindowHandleWin(small.fields[i]));
        const RECT r = inClient(windowRect(small.fields[i]), body);
        EXPECT_TRUE(r.top >= 0 && r.bottom <= clientRect(body).bottom && r.left >= 0)
            << i << ": " << describe(r) << " in " << describe(clientRect(body));
        EXPECT_EQ(r.right - r.left, natural[i].right - natural[i].left);
        EXPECT_EQ(r.bottom - r.top, natural[i].bottom - natural[i].top);
    }
    buttonsStay("after Tab");
    // The last field's right end comes into view at the far right.
    SendMessageA(body, WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    run();
    const RECT last = inClient(windowRect(small.fields.back()), body);
    EXPECT_TRUE(last.right <= clientRect(body).right && last.right > clientRect(body).right - 20)
        << describe(last) << " in " << describe(clientRect(body));
    // Another page and back: the fields come back where they were.
    nativeTestKeyPress(VK_TAB, NATIVE_TEST_CONTROL);
    run();
    nativeTestKeyPress(VK_TAB, NATIVE_TEST_CONTROL | NATIVE_TEST_SHIFT);
    run();
    ASSERT_EQ(axGetSelectedTabIndex(small.tab), 0);
    const RECT again = inClient(windowRect(small.fields.back()), body);
    EXPECT_TRUE(EqualRect(&again, &last)) << describe(again) << " vs " << describe(last);
    // The bar's top and the wheel.
    SendMessageA(body, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    SendMessageA(body, WM_HSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    run();
    RECT top = inClient(windowRect(small.fields[0]), body);
    EXPECT_TRUE(EqualRect(&top, &natural[0])) << describe(top);
    nativeTestWheel(body, 10, 10, -1, 0, 0);
    run();
    top = inClient(windowRect(small.fields[0]), body);
    EXPECT_LT(top.top, natural[0].top);
    buttonsStay("after the bars and the wheel");
    axUnmapComponent(small.dialog);
}

} // namespace
