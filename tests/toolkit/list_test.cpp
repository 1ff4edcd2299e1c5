// Lists and combo boxes: entries and selection through the list operations
// (also through a composite holding a combo box), creation resources, and
// the callbacks under injected clicks and keys.
#include <string>
#include <vector>

#include "base/memory.h"
#include "native/controls/controls.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/combo_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/win/window_proc.h"
#include "toolkit_test_support.h"

namespace {

// Drives list boxes and combo boxes through the toolkit's list operations and through real window
// input, then compares entries, selection and callbacks. The operation tests call the functions
// directly and read the contents back as strings. The callback tests show the frame, inject clicks
// or keys, pump the message queue and only then look at the log of calls, which is shared by the
// whole file and emptied before a test starts. Indexes count from 0, and -1 stands for no
// selection or a refused request.
struct Call {
    std::string name;
    int reason;
};
std::vector<Call> g_calls;

// Name and reason are read while the callback runs and kept by value, so the tests can check them
// after the event is over.
void record(AxComponent *component, void *)
{
    g_calls.push_back({axGetName(component), axGetCallbackReason(component)});
}

// The null pointer ends the array and does not become an entry: lists built from it hold four.
const char *g_colours[] = {"Red", "Green", "Blue", "Black", nullptr};

// axGetListItem hands out an allocated string that the caller must release with axFree. A
// component that is no list reports a count of -1, so the loop does not run and the result is
// empty.
std::vector<std::string> entries(AxComponent *list)
{
    std::vector<std::string> out;
    for (int i = 0; i < axGetNumListItem(list); i++) {
        char *text = axGetListItem(list, i);
        out.push_back(text ? text : "(null)");
        axFree(text);
    }
    return out;
}

// The text is copied before axFree releases it. Without a selection the toolkit returns null,
// which appears here as "(none)".
std::string selectedText(AxComponent *list)
{
    char *text = xaxGetSelectedListItem(list);
    std::string out = text ? text : "(none)";
    axFree(text);
    return out;
}

class ListTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The log is global, so calls recorded by an earlier test would otherwise spoil the
        // counts.
        g_calls.clear();
        frame = axCreateFrame("lists", "iWidth", 400, "iHeight", 400, nullptr);
        ASSERT_TRUE(frame);
    }
    // Pumps after the popup so that messages from showing the window are handled before a test
    // injects input.
    void show()
    {
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
    }
    AxComponent *colours(const char *name = "list")
    {
        return axCreateList(frame, name, "LListStrings", g_colours, nullptr);
    }
    AxComponent *frame = nullptr;
};

TEST_F(ListTest, CreationAddsTheStringsAndSelectsTheGivenEntry)
{
    AxComponent *list =
        axCreateList(frame, "list", "LListStrings", g_colours, "iSelectedListIndex", 2, nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(entries(list), std::vector<std::string>({"Red", "Green", "Blue", "Black"}));
    EXPECT_EQ(axGetSelectedListIndex(list), 2);
    // The index kept in the component has to agree with the one the list reports.
    EXPECT_EQ(AX_PRIMITIVE(list)->shared_index, 2);
    EXPECT_EQ(selectedText(list), "Blue");
    HWND hwnd = axGetWindowHandleWin(list);
    char name[32] = "";
    GetClassNameA(hwnd, name, int(sizeof name));
    EXPECT_STREQ(name, "ListBox");
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // Without LBS_NOTIFY a Windows list box does not tell its parent about selection changes and
    // double clicks.
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & LBS_NOTIFY);

    // Index 2 does not exist in a list without strings; creation still succeeds and leaves nothing
    // selected.
    AxComponent *empty = axCreateList(frame, "empty", "iSelectedListIndex", 2, nullptr);
    ASSERT_TRUE(empty);
    EXPECT_EQ(axGetNumListItem(empty), 0);
    EXPECT_EQ(axGetSelectedListIndex(empty), -1);
    EXPECT_EQ(xaxGetSelectedListItem(empty), nullptr);
}

TEST_F(ListTest, OperationsAnswerWithIndexesAndRefuseBadArguments)
{
    AxComponent *list = colours();
    EXPECT_EQ(axAddListItem(list, "White"), 4);
    EXPECT_EQ(axAddListItem(list, nullptr), -1);
    EXPECT_EQ(axInsertListItem(list, "Pink", 1), 1);
    // An index equal to the count is accepted as the end position: six entries, so the new one
    // gets 6. Anything beyond it is refused, as 99 shows.
    EXPECT_EQ(axInsertListItem(list, "Grey", axGetNumListItem(list)), 6); // appends
    EXPECT_EQ(axInsertListItem(list, "Never", -1), -1);
    EXPECT_EQ(axInsertListItem(list, "Never", 99), -1);
    EXPECT_EQ(entries(list),
              std::vector<std::string>({"Red", "Pink", "Green", "Blue", "Black", "White", "Grey"}));
    EXPECT_EQ(axDeleteListItem(list, 1), 1);
    EXPECT_EQ(axDeleteListItem(list, -1), -1);
    EXPECT_EQ(axDeleteListItem(list, 40), -1);
    // Deleting Pink moved White from 5 to 4, and the search ignores case. Once White is gone, Grey
    // takes index 4 and 5 is the first index past the end.
    EXPECT_EQ(axDeleteListItemByText(list, "WHITE"), 4);
    EXPECT_EQ(axDeleteListItemByText(list, "Purple"), -1);
    EXPECT_EQ(axFindListItem(list, "grey"), 4);
    EXPECT_EQ(axGetListItem(list, -1), nullptr);
    EXPECT_EQ(axGetListItem(list, 5), nullptr);
    EXPECT_EQ(axSetSelectedListIndex(list, -1), -1);
    EXPECT_EQ(axSetSelectedListIndex(list, 9), -1);
    EXPECT_EQ(axSetSelectedListIndex(list, 3), 3);
    EXPECT_EQ(axDeleteAllListItem(list), 1);
    EXPECT_EQ(axGetNumListItem(list), 0);
    EXPECT_EQ(axGetSelectedListIndex(list), -1);
}

// The container has no content component, so the operations find no list behind it. A count of -1
// keeps this case apart from an empty list, which answers 0.
TEST_F(ListTest, ComponentsThatAreNoListsAreRefused)
{
    AxComponent *box = makeChild(testContainerClass(), "Container", frame);
    ASSERT_TRUE(box);
    EXPECT_EQ(axIsList(box), 0);
    EXPECT_EQ(axAddListItem(box, "x"), -1);
    EXPECT_EQ(axInsertListItem(box, "x", 0), -1);
    EXPECT_EQ(axDeleteListItem(box, 0), -1);
    EXPECT_EQ(axDeleteAllListItem(box), 0);
    EXPECT_EQ(axGetNumListItem(box), -1);
    EXPECT_EQ(axGetSelectedListIndex(box), -1);
    EXPECT_EQ(axSelectListItem(box, "x"), -1);
    EXPECT_EQ(xaxGetSelectedListItem(box), nullptr);
    EXPECT_EQ(axMoveListItemUp(box, 1), -1);
    EXPECT_EQ(axClearListItems(box), 1); // nothing to clear, and it returns
    EXPECT_EQ(axGetNumListItem(nullptr), -1);
}

TEST_F(ListTest, SelectingByTextIgnoresCaseAndClearsWhenNothingMatches)
{
    AxComponent *list = colours();
    EXPECT_EQ(axSelectListItem(list, "bLUE"), 2);
    EXPECT_EQ(axGetSelectedListIndex(list), 2);
    // A failed search does more than return -1: it also drops the selection that the call before
    // had set on Blue.
    EXPECT_EQ(axSelectListItem(list, "Blu"), -1); // whole texts only
    EXPECT_EQ(axGetSelectedListIndex(list), -1);
    EXPECT_EQ(axSelectListItem(list, nullptr), -1);
}

TEST_F(ListTest, MovingAndReplacingKeepTheSelectionOnTheEntry)
{
    AxComponent *list = colours();
    axSetSelectedListIndex(list, 2);
    // Blue changes places with Green, and the selection goes with it from 2 to 1.
    EXPECT_EQ(axMoveListItemUp(list, 2), 1);
    EXPECT_EQ(entries(list), std::vector<std::string>({"Red", "Blue", "Green", "Black"}));
    EXPECT_EQ(axGetSelectedListIndex(list), 1);
    EXPECT_EQ(axMoveListItemDown(list, 3), -1); // the last stays
    EXPECT_EQ(axMoveListItemUp(list, 0), -1);   // the first stays
    EXPECT_EQ(axMoveListItemDown(list, 4), -1); // no such entry
    EXPECT_EQ(entries(list), std::vector<std::string>({"Red", "Blue", "Green", "Black"}));
    // Red moves below Blue, which gives Blue, Red, Green, Black. Blue stays selected, so its index
    // drops from 1 to 0 although another entry was moved.
    EXPECT_EQ(axMoveListItemDown(list, 0), 1);  // not the selected one
    EXPECT_EQ(axGetSelectedListIndex(list), 0); // the selection stays put
    EXPECT_EQ(axReplaceListItem(list, "Navy", 0), 0);
    EXPECT_EQ(selectedText(list), "Navy");
    // A refused replacement must neither remove an entry nor add the new text, so the count stays
    // at 4.
    EXPECT_EQ(axReplaceListItem(list, "Lost", 7), -1);
    EXPECT_EQ(axGetNumListItem(list), 4);
    EXPECT_EQ(axClearListItems(list), 1);
    EXPECT_EQ(axGetNumListItem(list), 0);
}

TEST_F(ListTest, OperationsReachAComboBoxInsideAComposite)
{
    AxComponent *field = makeChild(testContainerClass(), "Container", frame);
    ASSERT_TRUE(field);
    AxComponent *combo = axCreateComboBox(field, "combo", "LListStrings", g_colours, nullptr);
    ASSERT_TRUE(combo);
    // This link makes the composite answer for the combo box: list operations on the field now
    // reach the combo. axIsComboBox still looks at the component itself and says no.
    field->component.content_component = combo;
    EXPECT_TRUE(axIsComboBoxComponent(field));
    EXPECT_FALSE(axIsComboBox(field));
    EXPECT_EQ(axGetNumListItem(field), 4);
    EXPECT_EQ(axAddListItem(field, "White"), 4);
    EXPECT_EQ(axSelectListItem(field, "white"), 4);
    EXPECT_EQ(selectedText(field), "White");
    char text[32] = "";
    GetWindowTextA(axGetWindowHandleWin(combo), text, int(sizeof text));
    EXPECT_STREQ(text, "White"); // the edit part shows the selection
}

TEST_F(ListTest, ComboBoxCreationResources)
{
    // For a select-only box the text picks an entry, ignoring case: "green" selects index 1.
    AxComponent *select_only = axCreateComboBox(frame, "pick", "LListStrings", g_colours, "bSelectOnly", 1,
                                                "STextString", "green", nullptr);
    ASSERT_TRUE(select_only);
    EXPECT_EQ(axGetSelectedListIndex(select_only), 1);
    EXPECT_EQ(axGetIntParam(select_only, "bEditable", -1), 0);
    HWND hwnd = axGetWindowHandleWin(select_only);
    // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE and CBS_DROPDOWN together, so the masked value
    // must be compared as a whole; testing for a set bit would accept the other two styles.
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & CBS_TYPEMASK, CBS_DROPDOWNLIST);
    RECT dropped;
    SendMessageA(hwnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 120);

    // Teal matches no entry. In an editable box it only fills the edit part and leaves the
    // selection at index 3.
    AxComponent *editable = axCreateComboBox(frame, "edit", "LListStrings", g_colours, "iSelectedListIndex",
                                             3, "STextString", "Teal", nullptr);
    ASSERT_TRUE(editable);
    char text[32] = "";
    GetWindowTextA(axGetWindowHandleWin(editable), text, int(sizeof text));
    EXPECT_STREQ(text, "Teal"); // shown after the selection
    EXPECT_EQ(axGetSelectedListIndex(editable), 3);

    // get-params: the text of a select-only box is its selected entry.
    AxTextPart *t = AX_TEXT(select_only);
    // Calls the class method directly and then reads the field it refreshes. The result is
    // "Green", the spelling of the entry, not the "green" given at creation.
    ASSERT_TRUE(axComboBoxClassRec.get_params(&select_only->object));
    ASSERT_TRUE(t->text_string);
    EXPECT_STREQ(t->text_string, "Green");
}

TEST_F(ListTest, ReadOnlyComboBoxShowsOnlyItsEntries)
{
    AxComponent *combo = axCreateComboBox(frame, "ro", "LListStrings", g_colours, "bEditable", 0, nullptr);
    ASSERT_TRUE(combo);
    show();
    // Setting the text of a read-only box selects the matching entry, here index 3. The typing
    // below must then leave "Black" in place until bEditable is switched on.
    EXPECT_EQ(axSetParams(combo, "STextString", "black", nullptr), 1);
    EXPECT_EQ(axGetSelectedListIndex(combo), 3);
    SetFocus(axGetWindowHandleWin(combo));
    nativeTestType("xyz");
    nativeTestPumpUntilIdle();
    char text[32] = "";
    GetWindowTextA(axGetWindowHandleWin(combo), text, int(sizeof text));
    EXPECT_STREQ(text, "Black");
    axSetParams(combo, "bEditable", 1, nullptr);
    nativeTestType("!");
    nativeTestPumpUntilIdle();
    GetWindowTextA(axGetWindowHandleWin(combo), text, int(sizeof text));
    EXPECT_STREQ(text, "!"); // typing replaces the selected text
}

TEST_F(ListTest, ListCallbacksFollowSelectionAndActivationNotFocus)
{
    AxComponent *list = axCreateList(frame, "list", "LListStrings", g_colours, "iWidth", 150, "iHeight", 120,
                                     "FCallbackFunc", record, nullptr);
    AxComponent *other = colours("other");
    ASSERT_TRUE(list && other);
    show();
    HWND hwnd = axGetWindowHandleWin(list);
    // Row positions are computed from the real item height, which depends on the font. With a
    // height of 16, row + row / 2 is 24, the middle of the second entry.
    int row = int(SendMessageA(hwnd, LB_GETITEMHEIGHT, 0, 0));

    // The first click brings the focus and a selection: one call.
    nativeTestClick(hwnd, 10, row + row / 2, 0);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].reason, AX_CR_VALUE_CHANGED);
    EXPECT_EQ(axGetSelectedListIndex(list), 1);

    // Focus leaving and coming back by program: no call.
    SetFocus(axGetWindowHandleWin(other));
    SetFocus(hwnd);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_calls.size(), 1u);

    nativeTestKeyPress(VK_DOWN, 0);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].reason, AX_CR_VALUE_CHANGED);

    // A double click on the selected entry activates it, once.
    nativeTestClick(hwnd, 10, 2 * row + row / 2, 0);
    nativeTestClick(hwnd, 10, 2 * row + row / 2, 0);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[2].reason, AX_CR_ACTIVATE);

    // Return in the list activates it as well.
    SetActiveWindow(axGetWindowHandleWin(frame));
    // The message is built by hand and given straight to the accelerator translation, where a
    // result of 1 means the key was taken.
    MSG msg = {hwnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}, 0};
    EXPECT_EQ(axTranslateAllAcceleratorWin(&msg), 1);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[3].reason, AX_CR_ACTIVATE);
    EXPECT_EQ(g_calls[3].name, "list");
}

// Both boxes report to the same log, so the recorded name tells them apart. Focus alone adds
// nothing; the Down key in a box without a selection picks index 0 and adds one call, and the two
// typed letters add one call each, three in total.
TEST_F(ListTest, ComboBoxCallbacksFollowSelectionAndTyping)
{
    AxComponent *pick = axCreateComboBox(frame, "pick", "LListStrings", g_colours, "bSelectOnly", 1,
                                         "FCallbackFunc", record, nullptr);
    AxComponent *edit =
        axCreateComboBox(frame, "edit", "LListStrings", g_colours, "FCallbackFunc", record, nullptr);
    ASSERT_TRUE(pick && edit);
    show();
    SetFocus(axGetWindowHandleWin(pick));
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(g_calls.empty());
    nativeTestKeyPress(VK_DOWN, 0);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].name, "pick");
    EXPECT_EQ(axGetSelectedListIndex(pick), 0);

    SetFocus(axGetWindowHandleWin(edit));
    nativeTestType("ab");
    nativeTestPumpUntilIdle();
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[1].name, "edit");
    EXPECT_EQ(g_calls[2].reason, AX_CR_VALUE_CHANGED);
}

TEST_F(ListTest, ReturnAndEscapeGoToAnOpenListBeforeTheFrameButtons)
{
    AxComponent *combo =
        axCreateComboBox(frame, "pick", "LListStrings", g_colours, "bSelectOnly", 1, nullptr);
    AxComponent *ok = axCreatePushButton(frame, "ok", "bDefaultButton", 1, nullptr);
    ASSERT_TRUE(combo && ok);
    show();
    SetActiveWindow(axGetWindowHandleWin(frame));
    HWND hwnd = axGetWindowHandleWin(combo);
    SetFocus(hwnd);
    for (UINT key : {UINT(VK_RETURN), UINT(VK_ESCAPE)}) {
        SendMessageA(hwnd, CB_SHOWDROPDOWN, TRUE, 0);
        MSG msg = {hwnd, WM_KEYDOWN, key, 0, 0, {0, 0}, 0};
        // While the list is open the translation answers 0, so the key is left for the combo box
        // and does not trigger the default button.
        EXPECT_EQ(axTranslateAllAcceleratorWin(&msg), 0) << key;
        // Closing the list gives the next key the same starting point, and the check after the
        // loop needs it closed.
        SendMessageA(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
    }
    MSG msg = {hwnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}, 0};
    EXPECT_EQ(axTranslateAllAcceleratorWin(&msg), 1); // closed: the default button
    nativeTestPumpUntilIdle();
}

} // namespace
