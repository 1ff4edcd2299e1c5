// A callback that deletes its own control: each control, driven by the
// user, runs the application's callback once, the control goes, and what
// the control and the toolkit do after the callback returns touches
// nothing freed (the sanitizer build checks that).
#include <cstring>

#include "native/controls/controls.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/combo_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit_test_support.h"

namespace {

// Counts the callback runs of the current case. The test sets it to 0 before each control is built
// and reads it once the control is gone, so the count can't live on the control.
int g_calls;

// Deletes the component while the toolkit is still inside its call to this function, so any use of
// the component after the return would touch freed memory. The count goes up first.
void deleteSelf(AxComponent *component, void *)
{
    g_calls++;
    axDeleteComponent(component);
}

// Shared by the list and both combo boxes. No count is passed with LListStrings, so the closing
// nullptr marks the end.
const char *g_entries[] = {"One", "Two", "Three", nullptr};

// The single user action that should set off the callback; the switch in the test turns each value
// into native input.
enum Drive { kClickCentre, kClickTop, kKeyRight, kKeyDown, kTypeA, kReturn, kDragThumb };

// One row of the test: create builds the control in the given frame with deleteSelf already
// installed, and what names the row in failure messages.
struct DestroyCase {
    const char *what;
    AxComponent *(*create)(AxComponent *frame);
    Drive drive;
};

AxComponent *pushButton(AxComponent *f)
{
    return axCreatePushButton(f, "push", "FCallbackFunc", deleteSelf, nullptr);
}
AxComponent *checkBox(AxComponent *f)
{
    return axCreateCheckBox(f, "check", "FCallbackFunc", deleteSelf, nullptr);
}
AxComponent *radio(AxComponent *f)
{
    return axCreateRadioButton(f, "radio", "FCallbackFunc", deleteSelf, nullptr);
}
AxComponent *trackBar(AxComponent *f)
{
    // Serves both the key and the drag row.
    return axCreateTrackBar(f, "track", "iWidth", 200, "bShowValue", 1, "bTrackCallbackOn", 1,
                            "FCallbackFunc", deleteSelf, nullptr);
}
AxComponent *scrollBar(AxComponent *f)
{
    return axCreateScrollBar(f, "bar", "iPageSize", 10, "FCallbackFunc", deleteSelf, nullptr);
}
AxComponent *list(AxComponent *f)
{
    return axCreateList(f, "list", "LListStrings", g_entries, "FCallbackFunc", deleteSelf, nullptr);
}
AxComponent *selectOnlyCombo(AxComponent *f)
{
    // Differs from editableCombo only in bSelectOnly, so both kinds of combo box are driven with
    // the same entries and key.
    return axCreateComboBox(f, "combo", "LListStrings", g_entries, "bSelectOnly", 1, "FCallbackFunc",
                            deleteSelf, nullptr);
}
AxComponent *editableCombo(AxComponent *f)
{
    return axCreateComboBox(f, "combo", "LListStrings", g_entries, "FCallbackFunc", deleteSelf, nullptr);
}
AxComponent *textField(AxComponent *f)
{
    return axCreateTextField(f, "field", "FCallbackFunc", deleteSelf, nullptr);
}
AxComponent *textArea(AxComponent *f)
{
    return axCreateTextArea(f, "area", "FCallbackFunc", deleteSelf, nullptr);
}

class DestroyInCallbackTest : public ToolkitTest {};

TEST_F(DestroyInCallbackTest, ControlDeletedByItsOwnCallback)
{
    const DestroyCase cases[] = {
        {"push button", pushButton, kClickCentre},
        {"check box", checkBox, kClickCentre},
        {"radio button", radio, kClickCentre},
        {"track bar by key", trackBar, kKeyRight},
        {"track bar by drag", trackBar, kDragThumb},
        {"scroll bar by key", scrollBar, kKeyRight},
        {"list by click", list, kClickTop},
        {"list by key", list, kKeyDown},
        {"select-only combo by key", selectOnlyCombo, kKeyDown},
        {"editable combo by key", editableCombo, kKeyDown},
        {"text field by typing", textField, kTypeA},
        {"text field by Return", textField, kReturn},
        {"text area by typing", textArea, kTypeA},
    };
    // Every row gets a frame of its own, so nothing left by one deletion reaches the next row.
    for (const DestroyCase &c : cases) {
        g_calls = 0;
        AxComponent *frame = axCreateFrame("doomed", "iWidth", 300, "iHeight", 200, nullptr);
        ASSERT_TRUE(frame);
        AxComponent *control = c.create(frame);
        // A failed ASSERT leaves the whole test function, so the rows after it don't run either.
        ASSERT_TRUE(control) << c.what;
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
        // Taken before the input: once the callback has run, control points to a deleted
        // component, and only this handle can still be asked about.
        HWND hwnd = axGetWindowHandleWin(control);
        // The key and typing helpers take no window, so the focus decides which control receives
        // them.
        SetFocus(hwnd);
        RECT client;
        GetClientRect(hwnd, &client);
        switch (c.drive) {
        case kClickCentre: nativeTestClick(hwnd, client.right / 2, client.bottom / 2, 0); break;
        // A point near the top left corner, because the centre of the list could lie below its
        // three entries.
        case kClickTop: nativeTestClick(hwnd, 6, 6, 0); break;
        case kKeyRight: nativeTestKeyPress(VK_RIGHT, 0); break;
        case kKeyDown: nativeTestKeyPress(VK_DOWN, 0); break;
        case kTypeA: nativeTestType("a"); break;
        case kReturn: nativeTestKeyPress(VK_RETURN, 0); break;
        case kDragThumb: {
            RECT thumb;
            SendMessageA(hwnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
            int y = (thumb.top + thumb.bottom) / 2;
            // Presses 2 pixels inside the thumb's left edge and drags 58 to the right: with
            // thumb.left at 10, from x = 12 to x = 70.
            nativeTestMouseButton(hwnd, thumb.left + 2, y, 0, 1, 0);
            nativeTestPumpUntilIdle();
            nativeTestMouseMove(hwnd, thumb.left + 60, y, 0);
            // The callback may already have run by now, in which case the release below is sent to
            // a window that is gone.
            nativeTestPumpUntilIdle();
            nativeTestMouseButton(hwnd, thumb.left + 60, y, 0, 0, 0);
            break;
        }
        }
        nativeTestPumpUntilIdle();
        // 0 would mean the input never reached the callback, 2 that the control called it again
        // after being deleted.
        EXPECT_EQ(g_calls, 1) << c.what;
        EXPECT_FALSE(IsWindow(hwnd)) << c.what;
        // The control was the only child created in the frame, so the frame must have none left.
        EXPECT_EQ(axGetChild(frame), nullptr) << c.what;
        // The frame outlives its child and is destroyed here; pumping then handles what that
        // leaves queued before the next row starts.
        axDestroyWindow(frame);
        nativeTestPumpUntilIdle();
    }
}

} // namespace
