// Keys in a number field (eKeyboardType 4): digits and editing keys pass,
// letters are eaten, and Tab, Shift+Tab and Ctrl combinations pass so that
// dialogs work by keyboard.
#include <cstddef>

#include "toolkit/win/window_proc.h"
#include "toolkit_test_support.h"

namespace {

struct NumberText {
    TestWidget widget;
    int32_t keyboard_type;
};

AxClassRec *numberTextClass(void)
{
    static const AxParamRec params[] = {
        {"eKeyboardType", 7, uint32_t(offsetof(NumberText, keyboard_type)), "0"},
    };
    static AxClassRec k = [] {
        AxClassRec r = testClass("Text", 0);
        r.object_size = int32_t(sizeof(NumberText));
        r.param_count = 1;
        r.params = params;
        return r;
    }();
    return &k;
}

class NumberFieldKeysTest : public ToolkitTest {};

TEST_F(NumberFieldKeysTest, TabAndControlCombinationsPass)
{
    AxComponent *frame = axCreateFrame("numbers", "iWidth", 200, "iHeight", 100, nullptr);
    AxComponent *field = makeChild(numberTextClass(), "TextField", frame, arg("eKeyboardType", 4));
    ASSERT_TRUE(frame && field);
    axPopupWindow(frame);
    nativeTestPumpUntilIdle();
    SetActiveWindow(axGetWindowHandleWin(frame));
    HWND hwnd = axGetWindowHandleWin(field);
    struct Case {
        UINT key;
        bool control;
        int eaten;
    } cases[] = {
        // Tab reaches the dialog navigation, which takes it to move the focus.
        {'7', false, 0}, {'A', false, 1}, {VK_TAB, false, 1}, {VK_BACK, false, 0},
        {'C', true, 0},  {'V', true, 0},  {'Z', true, 0},     {0x74 /* F5 */, false, 1},
    };
    for (const Case &c : cases) {
        if (c.control) {
            nativeTestKey(VK_CONTROL, 1, nullptr);
            nativeTestPumpUntilIdle(); // the key state follows fetched messages
        }
        MSG msg = {hwnd, WM_KEYDOWN, c.key, 0, 0, {0, 0}, 0};
        EXPECT_EQ(axTranslateAllAcceleratorWin(&msg), c.eaten) << c.key << " ctrl " << c.control;
        if (c.control) nativeTestKey(VK_CONTROL, 0, nullptr);
        nativeTestPumpUntilIdle();
    }
}

} // namespace
