// Parameter fields: creation of each field type, what the user types read
// back through the ParamField, the track bar and its value component kept
// in step, the title check box switching the row, out-of-range values, and
// the selection button through scripted dialog answers.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/combo_box.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit/win/list_win.h"
#include "toolkit/win/primitive_win.h"
#include "toolkit_test_support.h"

namespace {

// What noteCall saw. The component pointer is only compared, never followed, so it may outlive the
// component.
struct Call {
    AxComponent *component;
    int reason;
};

// One list for the whole process, built on first use. SetUp empties it, so the counts and indexes
// in a test start from zero.
std::vector<Call> &calls()
{
    static std::vector<Call> list;
    return list;
}

// The reason is the ParamField's while the handler runs: the callback's
// data is the ParamField.
void noteCall(AxComponent *component, void *data)
{
    // The reason has to be fetched here and not later: once the handler has returned, the
    // ParamField answers -1.
    calls().push_back({component, axGetCallbackReason(static_cast<AxComponent *>(data))});
}

class ParamFieldTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        calls().clear();
        // Cleared here and again in TearDown, so no test starts with the scripted dialogs of
        // another.
        axSetParamFieldDialogSeams(nullptr);
        frame = axCreateFrame("fields", "iWidth", 500, "iHeight", 400, nullptr);
        ASSERT_TRUE(frame);
        box = axCreateBox(frame, "column", 0, "eOrientation", 1, nullptr);
        ASSERT_TRUE(box);
        // The frame is on screen before a test adds its rows, so after a pump their windows exist
        // and can be given focus, keys and clicks.
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
    }
    void TearDown() override
    {
        axSetParamFieldDialogSeams(nullptr);
        ToolkitTest::TearDown();
    }
    void typeInto(AxComponent *component, const char *text, bool enter = false, bool replace = true)
    {
        HWND hwnd = axGetWindowHandleWin(component);
        SetFocus(hwnd);
        // 0 to -1 selects the whole text, so typing replaces it. A start of -1 only drops the
        // selection, and the typed text goes in at the caret.
        SendMessageA(hwnd, EM_SETSEL, replace ? 0 : -1, -1);
        nativeTestType(text);
        // Value rows follow the typing without Enter; the tests with out-of-range text press it
        // before they expect the corrected text.
        if (enter) nativeTestKeyPress(VK_RETURN, 0);
        nativeTestPumpUntilIdle();
    }
    std::string text(AxComponent *component)
    {
        // The string belongs to the caller. "<null>" keeps a missing text apart from an empty one.
        char *t = xaxGetTextString(component);
        std::string s = t ? t : "<null>";
        axFree(t);
        return s;
    }
    int sliderValue(AxComponent *component)
    {
        // INT_MIN lies outside every range used here, so a value that was not fetched cannot pass
        // for a real one.
        int v = INT_MIN;
        EXPECT_TRUE(axGetSliderValue(component, &v));
        return v;
    }
    AxComponent *inner(AxComponent *pf, const char *name)
    {
        for (AxComponent *c = axGetChild(AX_PARAM_FIELD(pf)->box); c; c = axGetNextSibling(c))
            if (strcmp(c->object.name, name) == 0) return c;
        return nullptr;
    }
    AxComponent *frame = nullptr;
    AxComponent *box = nullptr;
};

TEST_F(ParamFieldTest, EachTypeBuildsItsInnerComponents)
{
    // A null value_name or dimension_kind means that the row must not have that component.
    struct Case {
        int type;
        const char *field_kind;
        const char *field_name;
        const char *value_name;
        const char *dimension_kind;
    } cases[] = {
        {0, "TextField", "_ParamField_TextField", nullptr, "Label"},
        {1, "ComboBox", "_ParamField_ComboBox", nullptr, "Label"},
        {3, "TextField", "_ParamField_TextField", nullptr, "PushButton"},
        {4, "TextField", "_ParamField_TextField", nullptr, "PushButton"},
        {5, "TextField", "_ParamField_TextField", nullptr, "PushButton"},
        {7, "TextField", "_ParamField_TextField", nullptr, "PushButton"},
        {8, "TextField", "_ParamField_TextField", nullptr, "PushButton"},
        {10, "TrackBar", "_ParamField_TrackBar", nullptr, nullptr},
        {11, "TrackBar", "_ParamField_TrackBar", "_ParamField_TrackBarTextField", nullptr},
        {12, "TrackBar", "_ParamField_TrackBar", "_ParamField_TrackBarComboBox", nullptr},
        {15, "ProgressBar", "_ParamField_ProgressBar", nullptr, "Label"},
        {42, "TextField", "_ParamField_TextField", nullptr, "Label"},
    };
    // All rows are given "dB", yet types 10, 11 and 12 build no dimension. The selection types 3,
    // 4, 5, 7 and 8 make it a push button, and 42 builds the same parts as 0.
    for (const Case &c : cases) {
        AxComponent *pf =
            axCreateParamField(box, "Gain", 0, "eFieldType", c.type, "SDimension", "dB", nullptr);
        ASSERT_TRUE(pf) << c.type;
        AxParamFieldPart *p = AX_PARAM_FIELD(pf);
        EXPECT_TRUE(axIsParamField(pf));
        EXPECT_STREQ(p->title->object.name, "_ParamField_TitleLabel");
        EXPECT_TRUE(axIsKindOf(p->title, "Label"));
        EXPECT_TRUE(axIsKindOf(p->field, c.field_kind)) << c.type;
        EXPECT_STREQ(p->field->object.name, c.field_name);
        // Asked for its component, the row answers with its inner field and not with the Box
        // around it.
        EXPECT_EQ(axGetComponent(pf), p->field);
        if (c.value_name)
            EXPECT_STREQ(p->value_component ? p->value_component->object.name : "", c.value_name);
        else
            EXPECT_EQ(p->value_component, nullptr);
        if (c.dimension_kind)
            EXPECT_TRUE(p->dimension && axIsKindOf(p->dimension, c.dimension_kind)) << c.type;
        else
            EXPECT_EQ(p->dimension, nullptr) << c.type;
        // Inner components answer with the row's name.
        EXPECT_STREQ(axGetName(p->field), "Gain");
        // Each row is removed before the next is made, so the box holds one at a time.
        EXPECT_TRUE(axDeleteComponent(pf));
        nativeTestPumpUntilIdle();
    }
}

TEST_F(ParamFieldTest, HeightInAColumnAndWidthInARow)
{
    // A size of 0 in a column lets the row choose its own height, which the checks below read from
    // its part.
    AxComponent *text = axCreateParamField(box, "Text", 0, nullptr);
    AxComponent *track = axCreateParamField(box, "Track", 0, "eFieldType", 10, "bShowValue", 1, nullptr);
    AxComponent *progress = axCreateParamField(box, "Progress", 0, "eFieldType", 15, nullptr);
    AxComponent *no_spacing = axCreateParamField(box, "Tight", 0, "bSpacingOn", 0, nullptr);
    EXPECT_EQ(AX_PARAM_FIELD(text)->size, 33);
    EXPECT_EQ(AX_PARAM_FIELD(track)->size, 61);
    EXPECT_EQ(AX_PARAM_FIELD(progress)->size, 29);
    // Spacing accounts for 14 of the 33: with it off, a text row is 19 high.
    EXPECT_EQ(AX_PARAM_FIELD(no_spacing)->size, 19);
    EXPECT_EQ(AX_CONTAINER(AX_PARAM_FIELD(text)->box)->size, 33);
    AxComponent *row = axCreateBox(frame, "row", 40, "eOrientation", 0, nullptr);
    // In a box with orientation 0 the size argument is the width, and the height is left at 0.
    AxComponent *wide = axCreateParamField(row, "Wide", 150, nullptr);
    EXPECT_EQ(wide->component.width, 150);
    EXPECT_EQ(wide->component.height, 0);
    EXPECT_EQ(axCreateParamField(nullptr, "None", 0, nullptr), nullptr);
}

TEST_F(ParamFieldTest, RowsAreLaidOutByTheirBoxes)
{
    AxComponent *first = axCreateParamField(box, "Name", 0, "iFieldOffset", 90, "iFieldSize", 200, nullptr);
    AxComponent *second =
        axCreateParamField(box, "Level", 0, "eFieldType", 11, "iFieldOffset", 90, "iFieldSize", 200, nullptr);
    ASSERT_TRUE(first && second);
    // The rows were added after the frame was shown, so the size is set and the queue pumped
    // before any position is read.
    axSetSize(frame, 500, 400);
    nativeTestPumpUntilIdle();
    AxComponent *a = AX_PARAM_FIELD(first)->box;
    AxComponent *b = AX_PARAM_FIELD(second)->box;
    EXPECT_EQ(a->component.current_height, 33);
    // The second row starts where the first ends, 33 below it, with no gap added by the column.
    EXPECT_EQ(b->component.y - a->component.y, 33);
    // The title takes iFieldOffset; the field follows after the spacing.
    AxComponent *field = AX_PARAM_FIELD(first)->field;
    // 97 is the iFieldOffset of 90 plus 7 of spacing.
    EXPECT_EQ(field->component.x - AX_PARAM_FIELD(first)->title->component.x, 97);
    int w = 0, h = 0;
    EXPECT_TRUE(axGetSize(first, &w, &h));
    EXPECT_EQ(h, 33);
}

TEST_F(ParamFieldTest, TypedTextReadsBackThroughTheParamField)
{
    // The types whose field is a text field, whatever their dimension is.
    const int types[] = {0, 3, 4, 5, 7, 8, 42};
    for (int type : types) {
        AxComponent *pf =
            axCreateParamField(box, "Path", 0, "eFieldType", type, "STextString", "old", nullptr);
        ASSERT_TRUE(pf);
        nativeTestPumpUntilIdle();
        // Types 7 and 8 do not take STextString at creation and start empty; the others show it.
        EXPECT_EQ(text(pf), type == 7 || type == 8 ? "" : "old") << type;
        typeInto(AX_PARAM_FIELD(pf)->field, "new value");
        EXPECT_EQ(text(pf), "new value") << type;
        // This call copies the text on screen into the part; text_string is checked after it for
        // that reason.
        EXPECT_TRUE(axParamFieldGetParams(&pf->object));
        EXPECT_STREQ(AX_PARAM_FIELD(pf)->text_string, "new value");
        axDeleteComponent(pf);
    }
}

TEST_F(ParamFieldTest, ComboFieldTypedAndChosen)
{
    // The list has no count and ends at the null pointer.
    const char *entries[] = {"8000", "44100", "48000", nullptr};
    AxComponent *pf = axCreateParamField(box, "Rate", 0, "eFieldType", 1, "LListStrings", entries,
                                         "iSelectedListIndex", 1, nullptr);
    ASSERT_TRUE(pf);
    nativeTestPumpUntilIdle();
    AxComponent *combo = AX_PARAM_FIELD(pf)->field;
    // List calls on the row are answered by its combo box, so the row and the inner combo can be
    // asked alike. Index 1 is the second entry, 44100.
    EXPECT_EQ(axGetNumListItem(pf), 3);
    EXPECT_EQ(axGetSelectedListIndex(pf), 1);
    // 22050 is not among the entries. An editable combo takes it all the same, and it is the text,
    // not an index, that carries it back.
    typeInto(combo, "22050");
    EXPECT_TRUE(axParamFieldGetParams(&pf->object));
    EXPECT_STREQ(AX_PARAM_FIELD(pf)->text_string, "22050");
    const char *other[] = {"1", "2", nullptr};
    axSetParams(pf, "LListStrings", other, nullptr);
    EXPECT_EQ(axGetNumListItem(combo), 2);
    axSetSelectedListIndex(combo, 1);
    // Changing bEditable must keep the entries and the selection. Both are read through the combo
    // pointer taken earlier, so the component has to stay the same one too.
    axSetParams(pf, "bEditable", 0, nullptr);
    EXPECT_EQ(axGetNumListItem(combo), 2);
    EXPECT_EQ(axGetSelectedListIndex(combo), 1);
}

TEST_F(ParamFieldTest, TrackBarAndValueTextStayInStep)
{
    // Values are whole numbers scaled by iDecimalPoints: with 2 places 1234 is shown as 12.34, and
    // the range of -10000 to 10000 runs from -100.00 to 100.00.
    AxComponent *pf = axCreateParamField(box, "Level", 0, "eFieldType", 11, "iDecimalPoints", 2, "iMinimum",
                                         -10000, "iMaximum", 10000, "iValue", 1234, "FCallbackFunc", noteCall,
                                         "PCallbackData", nullptr, nullptr);
    ASSERT_TRUE(pf);
    // The row's address was not known while its arguments were being listed, so null was passed
    // there. It must be filled in before an event reaches noteCall, which asks this pointer for
    // the reason.
    axSetParams(pf, "PCallbackData", pf, nullptr);
    AX_COMPONENT(pf)->callback_data = pf;
    nativeTestPumpUntilIdle();
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    EXPECT_EQ(text(p->value_component), "12.34");
    EXPECT_EQ(sliderValue(pf), 1234);

    // Text to track bar: the callback gets the ParamField with reason 21.
    typeInto(p->value_component, "3.5");
    // 3.5 with two places is 350. The track bar, the part's value and the callback all follow from
    // the typing, without Enter.
    EXPECT_EQ(sliderValue(pf), 350);
    EXPECT_EQ(p->value, 350);
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls().back().component, pf);
    EXPECT_EQ(calls().back().reason, AX_CR_VALUE_CHANGED);
    EXPECT_EQ(axGetCallbackReason(pf), -1);
    size_t before = calls().size();
    // The last argument keeps the text, so the 0 is appended: 3.5 becomes 3.50, which is still
    // 350.
    typeInto(p->value_component, "0", false, false);
    EXPECT_EQ(text(p->value_component), "3.50");
    EXPECT_EQ(calls().size(), before); // the same value calls nobody

    // Track bar to text: the callback gets the track bar.
    HWND track = axGetWindowHandleWin(p->field);
    SetFocus(track);
    // End moves the track bar to its maximum, 10000, which the value text shows as 100.00.
    nativeTestKeyPress(VK_END, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(p->value, 10000);
    EXPECT_EQ(text(p->value_component), "100.00");
    EXPECT_EQ(calls().back().component, p->field);
    EXPECT_EQ(calls().back().reason, AX_CR_VALUE_CHANGED);

    // From the program.
    axSetParams(pf, "iValue", -250, nullptr);
    // Setting iValue has to reach both parts: -250 on the track bar and -2.50 in the text.
    EXPECT_EQ(sliderValue(pf), -250);
    EXPECT_EQ(text(p->value_component), "-2.50");
}

TEST_F(ParamFieldTest, PlainTrackBarReadsBackTheKeys)
{
    // No iValue is given and the bar starts at 0, so one step of iIncrement to the right gives 5.
    AxComponent *pf = axCreateParamField(box, "Pan", 0, "eFieldType", 10, "iMinimum", -50, "iMaximum", 50,
                                         "iIncrement", 5, "FCallbackFunc", noteCall, nullptr);
    ASSERT_TRUE(pf);
    AX_COMPONENT(pf)->callback_data = pf;
    nativeTestPumpUntilIdle();
    SetFocus(axGetWindowHandleWin(AX_PARAM_FIELD(pf)->field));
    nativeTestKeyPress(VK_RIGHT, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(sliderValue(pf), 5);
    EXPECT_EQ(AX_PARAM_FIELD(pf)->value, 5);
    nativeTestKeyPress(VK_HOME, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(AX_PARAM_FIELD(pf)->value, -50);
    // One call for each key. As there is no value component, the only caller is the track bar, and
    // it passes itself and not the row.
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1].component, AX_PARAM_FIELD(pf)->field);
}

TEST_F(ParamFieldTest, OutOfRangeTextIsRefused)
{
    AxComponent *pf = axCreateParamField(box, "Level", 0, "eFieldType", 11, "iMinimum", 0, "iMaximum", 100,
                                         "iValue", 40, "FCallbackFunc", noteCall, nullptr);
    ASSERT_TRUE(pf);
    AX_COMPONENT(pf)->callback_data = pf;
    nativeTestPumpUntilIdle();
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    // 250 lies above the range of 0 to 100: the value is moved to the nearer end and the text is
    // rewritten to match. -7 ends at 0 in the same way.
    typeInto(p->value_component, "250", true);
    EXPECT_EQ(sliderValue(pf), 100);
    EXPECT_EQ(p->value, 100); // never a value the track bar cannot show
    EXPECT_EQ(text(p->value_component), "100");
    typeInto(p->value_component, "-7", true);
    EXPECT_EQ(sliderValue(pf), 0);
    EXPECT_EQ(p->value, 0);
    EXPECT_EQ(text(p->value_component), "0");
    // Letters are eaten by the number field; the value stays.
    typeInto(p->value_component, "x", true);
    EXPECT_EQ(p->value, 0);
    // From the program, too.
    axSetParams(pf, "iValue", 1000, nullptr);
    // iValue passes the same limit as typed text, so the part, the track bar and the text cannot
    // drift apart.
    EXPECT_EQ(p->value, 100);
    EXPECT_EQ(text(p->value_component), "100");
}

TEST_F(ParamFieldTest, TrackComboTakesItsValueFromTheSelectedEntry)
{
    // Entries are texts in shown units: with two places "1.25" stands for 125, and the iMaximum of
    // 400 for 4.00.
    const char *entries[] = {"0.5", "1.25", "2", nullptr};
    AxComponent *pf = axCreateParamField(box, "Factor", 0, "eFieldType", 12, "iDecimalPoints", 2, "iMaximum",
                                         400, "LListStrings", entries, "iSelectedListIndex", 1, nullptr);
    ASSERT_TRUE(pf);
    nativeTestPumpUntilIdle();
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    EXPECT_EQ(p->value, 125);
    EXPECT_EQ(sliderValue(pf), 125);
    EXPECT_EQ(axGetNumListItem(p->value_component), 3);
    // Typing the text of an entry works like choosing it: 0.5 becomes 50 on the track bar.
    typeInto(p->value_component, "0.5");
    EXPECT_EQ(p->value, 50);
    EXPECT_EQ(sliderValue(pf), 50);
    axSetParams(pf, "iValue", 300, nullptr);
    char shown[32] = "";
    // 300 matches none of the entries, so the combo has to show it as plain text. That is read
    // from the window itself, not through the selection.
    GetWindowTextA(axGetWindowHandleWin(p->value_component), shown, int(sizeof shown));
    EXPECT_STREQ(shown, "3.00");
}

TEST_F(ParamFieldTest, CheckBoxTitleSwitchesTheRow)
{
    // With bSet 0 the row starts switched off: field and dimension are disabled, while the check
    // box stays usable so that the user can turn the row on.
    AxComponent *pf = axCreateParamField(box, "Limit", 0, "eFieldType", 0, "bUseCheckBox", 1, "bSet", 0,
                                         "SDimension", "Hz", "FCallbackFunc", noteCall, nullptr);
    ASSERT_TRUE(pf);
    nativeTestPumpUntilIdle();
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    EXPECT_TRUE(axIsKindOf(p->title, "CheckBox"));
    EXPECT_FALSE(IsWindowEnabled(axGetWindowHandleWin(p->field)));
    EXPECT_FALSE(IsWindowEnabled(axGetWindowHandleWin(p->dimension)));

    // Switching the row on from the program has to tick the box as well, or the next click would
    // go the wrong way.
    axSetParams(pf, "bSet", 1, nullptr);
    int state = -1;
    axGetToggleState(p->title, &state);
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(IsWindowEnabled(axGetWindowHandleWin(p->field)));

    // The user unticks the box: the row follows, the application is not called.
    HWND check = axGetWindowHandleWin(p->title);
    // BM_CLICK acts like a mouse click, including the notice to the parent, so the row reacts as
    // it would to a user.
    SendMessageA(check, BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(p->set, 0);
    EXPECT_FALSE(IsWindowEnabled(axGetWindowHandleWin(p->field)));
    EXPECT_FALSE(IsWindowEnabled(axGetWindowHandleWin(p->dimension)));
    EXPECT_TRUE(calls().empty());

    // Making the whole row sensitive keeps an unticked field off.
    axSetSensitive(pf, 0);
    axSetSensitive(pf, 1);
    EXPECT_FALSE(IsWindowEnabled(axGetWindowHandleWin(p->field)));
    // The box was unticked, so this click ticks it and the field comes back.
    SendMessageA(check, BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(p->set, 1);
    EXPECT_TRUE(IsWindowEnabled(axGetWindowHandleWin(p->field)));
}

// seen, initial and file_name grow by one entry per dialog call, so index n in each belongs to the
// same call.
struct Script {
    std::vector<std::string> answers; // "" cancels
    std::vector<std::vector<AxArg>> seen;
    std::vector<std::string> initial;
    std::vector<std::string> file_name;
};

// The seam functions get no pointer of their own to carry state, so the script is global. Each
// test that uses it assigns a fresh one first.
Script g_script;

char *answer(const AxArg *args, int count)
{
    // This copies the key and value pairs, not the strings they point to. Texts needed after the
    // call are therefore copied below; seen is used later for plain numbers.
    g_script.seen.emplace_back(args, args + count);
    std::string initial, file_name;
    for (int i = 0; i < count; i++) {
        // A value is an integer that holds a pointer only for string keys. The cast is harmless
        // for the rest because v is followed only after the key has matched.
        const char *v = reinterpret_cast<const char *>(args[i].value);
        // The eight-character prefix catches SInitialDir, SInitialColor and other such keys.
        // SInitialFileName shares it and has a list of its own, so it is left out here.
        if (!strncmp(args[i].key, "SInitial", 8) && strcmp(args[i].key, "SInitialFileName") != 0)
            initial = v ? v : "<null>";
        if (!strcmp(args[i].key, "SInitialFileName")) file_name = v ? v : "<null>";
    }
    g_script.initial.push_back(initial);
    g_script.file_name.push_back(file_name);
    // An empty list counts as a cancel, just like an "" answer.
    std::string next = g_script.answers.empty() ? "" : g_script.answers.front();
    if (!g_script.answers.empty()) g_script.answers.erase(g_script.answers.begin());
    // A copy is returned because next is gone when the function ends.
    return next.empty() ? nullptr : xaxStrClone(next.c_str());
}

char *scripted(AxComponent *, const char *, const AxArg *args, int count) { return answer(args, count); }

TEST_F(ParamFieldTest, SelectionButtonFillsTheFieldFromTheDialog)
{
    g_script = Script{};
    AxParamFieldDialogSeams seams = {scripted, scripted, scripted, scripted, scripted};
    axSetParamFieldDialogSeams(&seams);
    // mkdtemp writes the real name over the six Xs, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/axpfXXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    // The file itself is never created, which is why rmdir can remove the folder later.
    std::string in_folder = std::string(folder) + "/take.wav";

    AxComponent *save = axCreateParamField(box, "Output", 0, "eFieldType", 5, "STextString",
                                           in_folder.c_str(), "FCallbackFunc", noteCall, nullptr);
    ASSERT_TRUE(save);
    AX_COMPONENT(save)->callback_data = save;
    nativeTestPumpUntilIdle();
    AxParamFieldPart *p = AX_PARAM_FIELD(save);
    // No SDimension was given, so the button has its default caption.
    EXPECT_STREQ(p->dimension->component.title, "Select...");
    HWND button = axGetWindowHandleWin(p->dimension);

    // Cancelled: nothing changes, nobody is called.
    g_script.answers = {""};
    SendMessageA(button, BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(text(save), in_folder);
    EXPECT_TRUE(calls().empty());
    ASSERT_EQ(g_script.initial.size(), 1u);
    // The folder part of the text becomes the start folder, while SInitialFileName gets the full
    // path.
    EXPECT_EQ(g_script.initial[0], folder);
    EXPECT_EQ(g_script.file_name[0], in_folder);

    g_script.answers = {"/music/mix.wav"};
    SendMessageA(button, BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    // The answer replaces the whole text, folder included.
    EXPECT_EQ(text(save), "/music/mix.wav");
    // The text field reports its new text too; the row's own call is last.
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls().back().component, save);
    EXPECT_EQ(calls().back().reason, AX_CR_VALUE_CHANGED);
    rmdir(folder);

    // A colour field starts from SInitialColor once, then from its text.
    AxComponent *colour =
        axCreateParamField(box, "Colour", 0, "eFieldType", 7, "SInitialColor", "red", nullptr);
    ASSERT_TRUE(colour);
    nativeTestPumpUntilIdle();
    HWND colour_button = axGetWindowHandleWin(AX_PARAM_FIELD(colour)->dimension);
    // One answer for each of the two presses below: the first picks a colour, the second cancels.
    g_script.answers = {"#00ff00", ""};
    SendMessageA(colour_button, BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    SendMessageA(colour_button, BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(text(colour), "#00ff00");
    // The save field made calls 0 and 1, so the colour field's are 2 and 3.
    ASSERT_EQ(g_script.initial.size(), 4u);
    EXPECT_EQ(g_script.initial[2], "red");
    EXPECT_EQ(g_script.initial[3], "#00ff00");
    // The start colour is dropped after its first use, which is what lets the field's text take
    // over on the second press.
    EXPECT_EQ(AX_PARAM_FIELD(colour)->initial_color, nullptr);

    // With no dialog behind the seam the press acts as a cancel.
    axSetParamFieldDialogSeams(nullptr);
    SendMessageA(colour_button, BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(text(colour), "#00ff00");
}

// Holds the number of the slot function that ran last, equal to the field type it serves; 0 means
// that none ran.
int g_slot;

// The comma first notes the slot, then returns the scripted answer. The five functions must stand
// in the seam struct in this order: folder, open, save, colour, font.
char *slotDir(AxComponent *, const char *, const AxArg *a, int n) { return g_slot = 3, answer(a, n); }
char *slotOpen(AxComponent *, const char *, const AxArg *a, int n) { return g_slot = 4, answer(a, n); }
char *slotSave(AxComponent *, const char *, const AxArg *a, int n) { return g_slot = 5, answer(a, n); }
char *slotColour(AxComponent *, const char *, const AxArg *a, int n) { return g_slot = 7, answer(a, n); }
char *slotFont(AxComponent *, const char *, const AxArg *a, int n) { return g_slot = 8, answer(a, n); }

// -1 means the key was not passed at all, which the table below tells apart from a value of 0.
int64_t argOf(const std::vector<AxArg> &args, const char *key)
{
    for (const AxArg &a : args)
        if (!strcmp(a.key, key)) return a.value;
    return -1;
}

TEST_F(ParamFieldTest, EachSelectionTypeRunsItsDialog)
{
    AxParamFieldDialogSeams seams = {slotDir, slotOpen, slotSave, slotColour, slotFont};
    axSetParamFieldDialogSeams(&seams);
    // A file path loses its last part, so /no/such/folder/a.wav starts in /no/such/folder even
    // though that does not exist. /usr is itself a folder and is used whole, and plain.wav names
    // no folder, so the start is empty.
    struct Case {
        int type;
        const char *text;
        const char *start; // what the dialog starts from
        int file_must_exist;
    } cases[] = {
        {3, "/usr/share", "/usr/share", -1},
        {4, "/no/such/folder/a.wav", "/no/such/folder", 1},
        {4, "/usr", "/usr", 1},
        {5, "plain.wav", "", 0},
        {7, "", "", -1},
        {8, "", "", -1},
        {9, "/x", "/x", -1}, // any other type with a button asks for a folder
    };
    for (const Case &c : cases) {
        g_script = Script{};
        g_script.answers = {"chosen"};
        g_slot = 0;
        // Type 9 has no selection button of its own; bUseDimensionButton makes it build one.
        AxComponent *pf = axCreateParamField(box, "Pick", 0, "eFieldType", c.type, "STextString", c.text,
                                             "bUseDimensionButton", c.type == 9, "SDimension", "Go", nullptr);
        ASSERT_TRUE(pf);
        nativeTestPumpUntilIdle();
        AxComponent *field = AX_PARAM_FIELD(pf)->field;
        // These types ignore STextString at creation, so the text goes straight into the field.
        if (c.type == 7 || c.type == 8) axSetTextString(field, c.text);
        // While this flag is set, a press only calls the application. Clearing it after the button
        // has been built sends the press on to the dialog choice.
        if (c.type == 9) AX_PARAM_FIELD(pf)->use_dimension_button = 0;
        SendMessageA(axGetWindowHandleWin(AX_PARAM_FIELD(pf)->dimension), BM_CLICK, 0, 0);
        nativeTestPumpUntilIdle();
        // Type 9 has no slot of its own and must end in the folder slot, 3.
        EXPECT_EQ(g_slot, c.type == 9 ? 3 : c.type);
        ASSERT_EQ(g_script.initial.size(), 1u) << c.type;
        EXPECT_EQ(g_script.initial[0], c.start) << c.type;
        // Opening demands an existing file (1), saving does not (0), and the other dialogs are not
        // passed the key.
        EXPECT_EQ(argOf(g_script.seen[0], "bFileMustExist"), c.file_must_exist) << c.type;
        EXPECT_EQ(text(pf), "chosen");
        axDeleteComponent(pf);
    }
}

// A start value longer than the dialog takes is cut at a character, never
// inside one: a folder named in Japanese stays valid UTF-8.
TEST_F(ParamFieldTest, LongStartValueIsCutBetweenCharacters)
{
    AxParamFieldDialogSeams seams = {slotDir, slotOpen, slotSave, slotColour, slotFont};
    axSetParamFieldDialogSeams(&seams);
    std::string path = "/";
    while (path.size() < 300) path += "\xe9\x9f\xb3"; // three bytes a character: 1 + 3n never ends at 255
    // A folder field and a colour field, since each gets its start value under a different key.
    for (int type : {3, 7}) {
        g_script = Script{};
        // Cancelled, so the long text is only read and never replaced.
        g_script.answers = {""};
        AxComponent *pf = axCreateParamField(box, "Pick", 0, "eFieldType", type, nullptr);
        ASSERT_TRUE(pf);
        nativeTestPumpUntilIdle();
        axSetTextString(AX_PARAM_FIELD(pf)->field, path.c_str());
        SendMessageA(axGetWindowHandleWin(AX_PARAM_FIELD(pf)->dimension), BM_CLICK, 0, 0);
        nativeTestPumpUntilIdle();
        ASSERT_EQ(g_script.initial.size(), 1u);
        const std::string &start = g_script.initial[0];
        EXPECT_LE(start.size(), 255u);
        // 1 + 84 * 3 = 253. An 85th character would end at 256, past the limit of 255, so it is
        // left out whole.
        EXPECT_EQ(start.size(), 253u) << type; // "/" and 84 whole characters
        // The start has to be an unchanged front part of the path, so dropping bytes from its
        // middle would fail as well.
        EXPECT_EQ(start, path.substr(0, start.size()));
        axDeleteComponent(pf);
    }
}

// Global for the same reason as the script: the seam function has no other way to learn which row
// to delete.
AxComponent *g_doomed;

char *deletingDialog(AxComponent *, const char *, const AxArg *, int)
{
    // The row goes away in the middle of its own button press. A name is still returned, so the
    // code that called the dialog comes back with a result and no row to put it in.
    axDeleteComponent(g_doomed);
    return xaxStrClone("/late");
}

TEST_F(ParamFieldTest, RowDeletedWhileItsDialogRuns)
{
    // The test presses only a folder button, so the other four slots stay null.
    AxParamFieldDialogSeams seams = {deletingDialog, nullptr, nullptr, nullptr, nullptr};
    axSetParamFieldDialogSeams(&seams);
    g_doomed = axCreateParamField(box, "Folder", 0, "eFieldType", 3, "FCallbackFunc", noteCall, nullptr);
    ASSERT_TRUE(g_doomed);
    nativeTestPumpUntilIdle();
    SendMessageA(axGetWindowHandleWin(AX_PARAM_FIELD(g_doomed)->dimension), BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    // The late answer must not reach the application, and the box must have let go of the row.
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(axGetChild(box), nullptr);
}

TEST_F(ParamFieldTest, DimensionButtonOnlyCallsTheApplication)
{
    // No field type is given, so this is a text row whose dimension is a button instead of a
    // label. It opens no dialog.
    AxComponent *pf = axCreateParamField(box, "Preset", 0, "bUseDimensionButton", 1, "SDimension", "Load",
                                         "FCallbackFunc", noteCall, nullptr);
    ASSERT_TRUE(pf);
    AX_COMPONENT(pf)->callback_data = pf;
    nativeTestPumpUntilIdle();
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    ASSERT_TRUE(axIsKindOf(p->dimension, "PushButton"));
    SendMessageA(axGetWindowHandleWin(p->dimension), BM_CLICK, 0, 0);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(calls().size(), 1u);
    // The reason is an activation and not a changed value, so a callback can tell this press from
    // a finished selection.
    EXPECT_EQ(calls()[0].reason, AX_CR_ACTIVATE);
}

TEST_F(ParamFieldTest, ProgressFieldAndSetParams)
{
    AxComponent *pf = axCreateParamField(box, "Done", 0, "eFieldType", 15, "iValue", 20, nullptr);
    ASSERT_TRUE(pf);
    int v = -1;
    EXPECT_TRUE(axGetProgressBarValue(AX_PARAM_FIELD(pf)->field, &v));
    EXPECT_EQ(v, 20);
    axSetParams(pf, "iValue", 70, nullptr);
    axGetProgressBarValue(AX_PARAM_FIELD(pf)->field, &v);
    EXPECT_EQ(v, 70);
    // Zeroing the part's copy shows that the 70 below is fetched from the progress bar and is not
    // the number stored before.
    AX_PARAM_FIELD(pf)->value = 0;
    EXPECT_TRUE(axParamFieldGetParams(&pf->object));
    EXPECT_EQ(AX_PARAM_FIELD(pf)->value, 70);

    // A folder field takes SInitialDir as its text when no STextString is given.
    AxComponent *dir = axCreateParamField(box, "Folder", 0, "eFieldType", 3, "SInitialDir", "/start",
                                          "SDimension", "Browse", nullptr);
    ASSERT_TRUE(dir);
    EXPECT_EQ(text(dir), "/start");
    // With both texts in one call SInitialDir wins, so the field ends with /b. The new title and
    // caption must reach the inner label and button.
    axSetParams(dir, "STextString", "/a", "SInitialDir", "/b", "STitle", "Where", "SDimension", "Pick",
                nullptr);
    EXPECT_EQ(text(dir), "/b");
    EXPECT_STREQ(AX_PARAM_FIELD(dir)->title->component.title, "Where");
    EXPECT_STREQ(AX_PARAM_FIELD(dir)->dimension->component.title, "Pick");
    // The row's methods go to its Box.
    EXPECT_TRUE(axUnmapComponent(dir));
    EXPECT_FALSE(axIsVisible(AX_PARAM_FIELD(dir)->box));
    EXPECT_TRUE(axMapComponent(dir));
    EXPECT_TRUE(axIsVisible(AX_PARAM_FIELD(dir)->box));
}

} // namespace
