// Text fields and text areas: the text through the newline conversion,
// selection and caret, the clipboard operations, the callbacks, number
// fields, and typing that never reaches the frame's accelerators.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit/win/text_field_win.h"
#include "toolkit/win/window_proc.h"
#include "toolkit_test_support.h"

namespace {

int g_accelerator_keys;

int countAccelerator(AxComponent *, const MSG *msg)
{
    if (msg->message != WM_KEYDOWN) return 0;
    g_accelerator_keys++;
    return 1; // as a real table would: the key is eaten
}

std::vector<int> &reasons()
{
    static std::vector<int> list;
    return list;
}

void noteReason(AxComponent *component, void *) { reasons().push_back(axGetCallbackReason(component)); }

// A stand-in for the combo box, a subclass of Text: a window that answers
// the list messages of the COMBOBOX class from a fixed list of entries.
struct FakeCombo {
    AxText text;
    int32_t select_only;
};

const char *const kEntries[] = {"alpha", "Beta", "gamma"};
int g_selected = -1;

LRESULT fakeComboProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    int count = int(sizeof kEntries / sizeof kEntries[0]);
    bool valid = int(wparam) >= 0 && int(wparam) < count;
    switch (message) {
    case 0x0147: return g_selected; // CB_GETCURSEL
    case 0x0149: return valid ? LRESULT(strlen(kEntries[wparam])) : -1;
    case 0x0148: // CB_GETLBTEXT
        if (!valid) return -1;
        strcpy(reinterpret_cast<char *>(lparam), kEntries[wparam]);
        return LRESULT(strlen(kEntries[wparam]));
    case 0x014E: g_selected = valid ? int(wparam) : -1; return g_selected;
    case 0x0158: // CB_FINDSTRINGEXACT, case ignored
        for (int i = 0; i < count; i++)
            if (strcasecmp(kEntries[i], reinterpret_cast<const char *>(lparam)) == 0) return i;
        return -1;
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

int fakeComboCreate(AxObject *object)
{
    AxComponent *combo = reinterpret_cast<AxComponent *>(object);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = fakeComboProc;
    wc.lpszClassName = "FakeCombo";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "FakeCombo", "edit part", WS_CHILD, 0, 0, 100, 20,
                                axGetWindowHandleWin(axGetParent(combo)), nullptr, nullptr, nullptr);
    AX_PRIMITIVE(combo)->hwnd = hwnd;
    return hwnd ? 1 : 0;
}

AxClassRec *fakeComboClass(void)
{
    static const AxParamRec params[] = {
        {"bSelectOnly", 7, uint32_t(offsetof(FakeCombo, select_only)), "0"},
    };
    static AxClassRec k = [] {
        AxClassRec r{};
        r.name = "ComboBox";
        r.superclass = &axTextClassRec;
        r.object_size = int32_t(sizeof(FakeCombo));
        r.param_count = 1;
        r.params = params;
        r.create = fakeComboCreate;
        r.set_params = [](AxObject *) { return 1; };
        r.layout_flag = 1;
        return r;
    }();
    return &k;
}

class TextFieldTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        saved_seams = axGetWindowProcSeams();
        reasons().clear();
        g_accelerator_keys = 0;
        frame = axCreateFrame("texts", "iWidth", 400, "iHeight", 300, nullptr);
        ASSERT_TRUE(frame);
    }
    void TearDown() override
    {
        axSetWindowProcSeams(&saved_seams);
        ToolkitTest::TearDown();
    }
    void show()
    {
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
        SetActiveWindow(axGetWindowHandleWin(frame));
    }
    // Runs the toolkit's own loop: accelerators and dialog keys first.
    void pump()
    {
        while (axProcessPendingEvent(axGetTopLevel()) > 0) {
        }
    }
    std::string controlText(AxComponent *text)
    {
        char buffer[256] = "";
        GetWindowTextA(axGetWindowHandleWin(text), buffer, int(sizeof buffer));
        return buffer;
    }

    AxWindowProcSeams saved_seams{};
    AxComponent *frame = nullptr;
};

TEST_F(TextFieldTest, KindsAndQueries)
{
    AxComponent *field = axCreateTextField(frame, "field", nullptr);
    AxComponent *area = axCreateTextArea(frame, "area", "bEditable", 0, nullptr);
    ASSERT_TRUE(field && area);
    EXPECT_TRUE(axIsText(field) && axIsTextField(field) && !axIsTextArea(field));
    EXPECT_TRUE(axIsText(area) && axIsTextArea(area) && !axIsTextField(area));
    EXPECT_TRUE(axIsTextFieldComponent(field));
    EXPECT_FALSE(axIsTextFieldComponent(area));
    EXPECT_TRUE(axIsTextEditable(field));
    EXPECT_FALSE(axIsTextEditable(area));
    EXPECT_FALSE(axIsText(frame));
    EXPECT_EQ(axGetTextString(frame), nullptr);
    EXPECT_EQ(axSetTextString(frame, "x"), 0);
    EXPECT_EQ(axGetDefaultFieldHeight(1), 32);
    EXPECT_EQ(axGetDefaultFieldHeight(0), 18);
    char name[16] = "";
    GetClassNameA(axGetWindowHandleWin(field), name, int(sizeof name));
    EXPECT_STREQ(name, "Edit");
    LONG style = GetWindowLongA(axGetWindowHandleWin(area), GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(GetWindowLongA(axGetWindowHandleWin(field), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // A parent that cannot hold children gets no text.
    EXPECT_EQ(axCreateTextField(field, "inner", nullptr), nullptr);
}

TEST_F(TextFieldTest, AreaTextRoundTripsThroughCrLf)
{
    AxComponent *area = axCreateTextArea(frame, "area", "STextString", "a\nb", nullptr);
    ASSERT_TRUE(area);
    HWND hwnd = axGetWindowHandleWin(area);
    EXPECT_EQ(SendMessageA(hwnd, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(controlText(area), "a\r\nb");
    EXPECT_STREQ(axGetTextString(area), "a\nb");
    char *copy = xaxGetTextString(area);
    EXPECT_STREQ(copy, "a\nb");
    axFree(copy);

    AxComponent *field = axCreateTextField(frame, "field", nullptr);
    EXPECT_EQ(axSetTextString(field, "a\nb"), 1);
    EXPECT_EQ(controlText(field), "a\r\nb");
}

TEST_F(TextFieldTest, AreaWrapsLongLinesWithoutChangingItsText)
{
    const char *text = "A long paragraph of words that cannot stand on one line of a narrow area\nend";
    AxComponent *area =
        axCreateTextArea(frame, "area", "iWidth", 120, "iHeight", 120, "STextString", text, nullptr);
    ASSERT_TRUE(area);
    HWND hwnd = axGetWindowHandleWin(area);
    int lines = int(SendMessageA(hwnd, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 3);
    // The last shown line is the hard line "end"; the text keeps its one LF.
    EXPECT_EQ(SendMessageA(hwnd, EM_LINEINDEX, WPARAM(lines - 1), 0), int(strlen(text)) + 1 - 3);
    EXPECT_STREQ(axGetTextString(area), text);
}

TEST_F(TextFieldTest, NewlineConversions)
{
    struct Case {
        const char *in, *crlf, *lf;
    } cases[] = {
        {"a\nb", "a\r\nb", "a\nb"},
        {"a\r\nb", "a\r\r\nb", "a\nb"},
        {"a\rb\n", "a\rb\r\n", "a\rb\n"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        char *crlf = axConvertLFToCRLF(c.in);
        char *lf = axConvertCRLFToLF(c.in);
        EXPECT_STREQ(crlf, c.crlf) << c.in;
        EXPECT_STREQ(lf, c.lf) << c.in;
        axFree(crlf);
        axFree(lf);
    }
    EXPECT_EQ(axConvertLFToCRLF(nullptr), nullptr);
}

TEST_F(TextFieldTest, SelectionAndCaret)
{
    AxComponent *field = axCreateTextField(frame, "field", "STextString", "hello", nullptr);
    show();
    int pos = -1, start = -1, end = -1;
    // After a text is set the caret stands after its last character.
    ASSERT_TRUE(axGetTextCursorPosition(field, &pos));
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(axSetTextSelection(field, 3, 3), 1);
    EXPECT_TRUE(axGetTextCursorPosition(field, &pos));
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(axGetTextSelection(field, &start, &end), 0);
    EXPECT_EQ(axSetTextSelection(field, 0, -1), 1);
    EXPECT_EQ(GetFocus(), axGetWindowHandleWin(field));
    EXPECT_EQ(axGetTextSelection(field, &start, &end), 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(axSetTextSelection(field, -2, 0), 0);
    EXPECT_EQ(axGetTextSelection(field, &start, &end), 1);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(axSetTextCursorPosition(field, -2), 0);
    EXPECT_EQ(axSetTextCursorPosition(field, 1), 1);
    EXPECT_EQ(axGetTextSelection(field, &start, &end), 0);
    EXPECT_EQ(axSelectAllText(field), 1);
    EXPECT_EQ(axGetTextSelection(field, &start, &end), 1);
}

TEST_F(TextFieldTest, ClipboardOperationsAndTheirCallbackForms)
{
    AxComponent *source = axCreateTextField(frame, "source", "STextString", "copy me", nullptr);
    AxComponent *target = axCreateTextField(frame, "target", nullptr);
    show();
    axSelectAllText(source);
    EXPECT_EQ(axCopyText(source), 1);
    EXPECT_EQ(axPasteTextCB(frame, target), frame);
    EXPECT_STREQ(axGetTextString(target), "copy me");
    axSetTextSelection(source, 0, 5);
    EXPECT_EQ(axCutTextCB(frame, source), frame);
    EXPECT_STREQ(axGetTextString(source), "me");
    EXPECT_EQ(axSelectAllTextCB(frame, source), frame);
    EXPECT_EQ(axClearTextCB(frame, source), frame);
    EXPECT_STREQ(axGetTextString(source), "");
    // Without a text the callback forms do nothing and hand the caller back.
    EXPECT_EQ(axClearTextCB(frame, nullptr), frame);
    EXPECT_EQ(axCopyText(frame), 0);
}

TEST_F(TextFieldTest, ChangesAndReturnReachTheCallbacks)
{
    AxComponent *field = axCreateTextField(frame, "field", "FCallbackFunc", noteReason, nullptr);
    AxComponent *area = axCreateTextArea(frame, "area", "FCallbackFunc", noteReason, nullptr);
    ASSERT_TRUE(field && area);
    show();
    SetFocus(axGetWindowHandleWin(field));
    pump();
    nativeTestType("ab");
    pump();
    EXPECT_EQ(reasons(), (std::vector<int>{AX_CR_VALUE_CHANGED, AX_CR_VALUE_CHANGED}));
    reasons().clear();
    nativeTestKeyPress(VK_RETURN, 0);
    pump();
    EXPECT_EQ(reasons(), std::vector<int>{AX_CR_ACTIVATE});
    EXPECT_STREQ(axGetTextString(field), "ab");
    reasons().clear();
    SetFocus(axGetWindowHandleWin(area));
    nativeTestType("x");
    nativeTestKeyPress(VK_RETURN, 0);
    nativeTestType("y");
    pump();
    EXPECT_STREQ(axGetTextString(area), "x\ny");
    EXPECT_EQ(reasons().size(), 3u);
}

TEST_F(TextFieldTest, ParamsChangeTheControl)
{
    AxComponent *field = axCreateTextField(frame, "field", "STextString", "one", nullptr);
    HWND hwnd = axGetWindowHandleWin(field);
    axSetParams(field, "bEditable", 0, nullptr);
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & ES_READONLY);
    axSetParams(field, "bEditable", 1, nullptr);
    EXPECT_FALSE(GetWindowLongA(hwnd, GWL_STYLE) & ES_READONLY);
    axSetParams(field, "STextString", "two", nullptr);
    EXPECT_EQ(controlText(field), "two");
    HFONT gui = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    axSetParams(field, "SFontName", "-*-fixed-medium-r-normal--*-140-*", nullptr);
    HFONT own = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    EXPECT_NE(own, nullptr);
    EXPECT_NE(own, gui);
    EXPECT_EQ(AX_TEXT(field)->font, own);
}

TEST_F(TextFieldTest, PasswordFieldMasksAndHidesFromTheClipboard)
{
    AxComponent *field =
        axCreateTextField(frame, "secret", "eKeyboardType", 16, "STextString", "pw", nullptr);
    ASSERT_TRUE(field);
    HWND hwnd = axGetWindowHandleWin(field);
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(SendMessageA(hwnd, EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_STREQ(axGetTextString(field), "pw");
}

TEST_F(TextFieldTest, NumberFieldTakesDigitsAndArrowsOnly)
{
    AxComponent *field = axCreateTextField(frame, "number", "eKeyboardType", 4, nullptr);
    show();
    SetFocus(axGetWindowHandleWin(field));
    nativeTestType("1a2");
    nativeTestKeyPress(VK_NUMPAD0 + 7, 0);
    pump();
    // The number pad's digit has no layout text in the test's key events;
    // the key itself must not be refused.
    std::string typed = axGetTextString(field);
    EXPECT_EQ(typed.substr(0, 2), "12");
    EXPECT_EQ(typed.find('a'), std::string::npos);
    nativeTestKeyPress(VK_LEFT, 0);
    nativeTestType("9");
    pump();
    int pos = -1;
    axGetTextCursorPosition(field, &pos);
    EXPECT_EQ(pos, int(typed.size()));
    EXPECT_EQ(std::string(axGetTextString(field)).find('9'), typed.size() - 1);
}

TEST_F(TextFieldTest, TypingNeverFiresTheFramesAccelerators)
{
    AxWindowProcSeams seams = saved_seams;
    seams.translate_accelerator = countAccelerator;
    axSetWindowProcSeams(&seams);
    AxComponent *field = axCreateTextField(frame, "field", nullptr);
    AxComponent *other = axCreateTextField(frame, "other", "STextString", "paste me", nullptr);
    show();
    axSelectAllText(other);
    axCopyText(other);
    SetFocus(axGetWindowHandleWin(field));
    nativeTestType("Ab 1");
    nativeTestKeyPress('V', NATIVE_TEST_CONTROL);
    nativeTestKeyPress(VK_HOME, NATIVE_TEST_SHIFT);
    nativeTestKeyPress('X', NATIVE_TEST_CONTROL);
    nativeTestKeyPress('Z', NATIVE_TEST_CONTROL);
    pump();
    EXPECT_EQ(g_accelerator_keys, 0);
    EXPECT_STREQ(axGetTextString(field), "Ab 1paste me");
    // Function keys and other Ctrl combinations still reach the frame.
    nativeTestKeyPress(VK_F1 + 4, 0);
    nativeTestKeyPress('S', NATIVE_TEST_CONTROL);
    pump();
    EXPECT_EQ(g_accelerator_keys, 2);
}

TEST_F(TextFieldTest, AReadOnlyFieldLeavesOnlyPlainLettersAndOtherShortcutsToTheFrame)
{
    AxWindowProcSeams seams = saved_seams;
    seams.translate_accelerator = countAccelerator;
    axSetWindowProcSeams(&seams);
    AxComponent *field = axCreateTextField(frame, "shown", "STextString", "1.5", "bEditable", 0, nullptr);
    show();
    SetFocus(axGetWindowHandleWin(field));
    const struct {
        UINT key, modifiers;
        int reaches_frame;
    } cases[] = {
        {VK_LEFT, 0, 0},
        {VK_END, NATIVE_TEST_SHIFT, 0},
        {'C', NATIVE_TEST_CONTROL, 0},
        {'A', NATIVE_TEST_CONTROL, 0},
        {'0', 0, 1},
        {'F', 0, 1},
        {'Z', NATIVE_TEST_CONTROL, 0},
        {'V', NATIVE_TEST_CONTROL, 0},
        {'X', NATIVE_TEST_CONTROL, 0},
        {VK_DELETE, 0, 0},
        {VK_BACK, 0, 0},
        {'S', NATIVE_TEST_CONTROL, 1},
    };
    for (const auto &c : cases) {
        g_accelerator_keys = 0;
        nativeTestKeyPress(c.key, c.modifiers);
        pump();
        EXPECT_EQ(g_accelerator_keys, c.reaches_frame) << c.key << " modifiers " << c.modifiers;
    }
    EXPECT_STREQ(axGetTextString(field), "1.5");
}

TEST_F(TextFieldTest, ComboBoxesAnswerWithTheirEntries)
{
    g_selected = -1;
    AxComponent *select_only = makeChild(fakeComboClass(), "ComboBox", frame, arg("bSelectOnly", 1));
    ASSERT_TRUE(select_only);
    EXPECT_FALSE(axIsTextEditable(select_only));
    EXPECT_EQ(axGetTextString(select_only), nullptr);
    EXPECT_EQ(axSetTextString(select_only, "beta"), 1);
    EXPECT_EQ(g_selected, 1);
    EXPECT_STREQ(axGetTextString(select_only), "Beta");
    // No such entry: 0, and STextString keeps the text until the next read.
    EXPECT_EQ(axSetTextString(select_only, "delta"), 0);
    EXPECT_STREQ(AX_TEXT(select_only)->text_string, "delta");
    EXPECT_EQ(g_selected, 1);

    // At a selection change an editable combo box answers the new entry,
    // not its edit part.
    AxComponent *editable = makeChild(fakeComboClass(), "ComboBox", frame, arg("bSelectOnly", 0));
    g_selected = 2;
    AxPrimitiveArch *p = AX_PRIMITIVE(editable);
    p->message = WM_COMMAND;
    p->wparam = MAKEWPARAM(7, 1);
    EXPECT_STREQ(axGetTextString(editable), "gamma");
    p->message = 0;
    EXPECT_STREQ(axGetTextString(editable), "edit part");
}

TEST_F(TextFieldTest, ReturnInAnAreaStartsALineInsteadOfPressingTheDefaultButton)
{
    int clicks = 0;
    AxComponent *area = axCreateTextArea(frame, "area", nullptr);
    AxComponent *ok = axCreatePushButton(
        frame, "ok", "STitle", "OK", "bDefaultButton", 1, "FCallbackFunc",
        +[](AxComponent *, void *data) { ++*static_cast<int *>(data); }, "PCallbackData", &clicks, nullptr);
    ASSERT_TRUE(area && ok);
    show();
    SetFocus(axGetWindowHandleWin(area));
    nativeTestType("a");
    nativeTestKeyPress(VK_RETURN, 0);
    nativeTestType("b");
    pump();
    EXPECT_STREQ(axGetTextString(area), "a\nb");
    EXPECT_EQ(clicks, 0);
}

} // namespace
