// Option dialogs: the fields made from a small option table, their reset
// from the option variables, writing back (hidden rows untouched), the
// dialog callback's OK, Apply and Cancel, and the start-up check.
#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "base/options.h"
#include "dialog_script.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/option_dialog.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit_test_support.h"

namespace {

// Values index the rows array, and kNumRows must stay last: it sizes the array and is the count
// passed to axAllocOptions.
enum Row { kLoud, kRate, kFormat, kCodec, kSecret, kTitle, kQuality, kNumRows };

// The numbers differ from the defaults in the rows (22050 against 44100, 99 against 7, 5 against
// 3), so a test can tell whether a field shows the default or the variable.
struct Variables {
    int loud = 1;
    int rate = 22050;
    char *format = nullptr;
    char *codec = nullptr;
    int secret = 99;
    char *title = nullptr;
    int quality = 5;
};

class OptionDialogTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // No default here, so the toggle starts from v.loud. The description flag is what puts
        // "Louder output" on the field; the rate row has a description text but no flag, and its
        // field carries none.
        rows[kLoud] = {"-loud", nullptr, "Louder output", "loud|Loud", AX_TYPE_BOOLEAN | AX_TYPE_DESCRIPTION,
                       &v.loud, nullptr};
        // The setup string is split at the bars by position: "Rate" is the title, 60 comes back as
        // field_offset and "Hz" as dimension_text.
        rows[kRate] = {"-rate",     nullptr, "Sampling rate", "rate|Rate|60|80|Hz",
                       AX_TYPE_INT, &v.rate, "44100"};
        // The @ marks the default and is not part of the item: the list reads wav, aiff, flac,
        // with aiff selected.
        rows[kFormat] = {
            "-format", nullptr,         "File format", "format|Format", AX_TYPE_STRING | AX_TYPE_COMBO,
            &v.format, "wav|@aiff|flac"};
        rows[kCodec] = {"-codec", nullptr,        "Codec", "codec", AX_TYPE_STRING | AX_TYPE_LIST,
                        &v.codec, "pcm|ulaw|alaw"};
        // If the default of this hidden row were ever written, v.secret would turn from 99 into 7.
        rows[kSecret] = {"-secret", nullptr, "Hidden", "secret|Secret", AX_TYPE_INT | AX_TYPE_HIDDEN,
                         &v.secret, "7"};
        // Neither a setup string nor a default: the row still gets a field, and it starts with the
        // variable's text.
        rows[kTitle] = {"-title", nullptr, "Title", nullptr, AX_TYPE_STRING, &v.title, nullptr};
        rows[kQuality] = {"-quality",
                          nullptr,
                          "Quality",
                          "quality|Quality",
                          AX_TYPE_INT | AX_TYPE_COMBO | AX_TYPE_EDITABLE,
                          &v.quality,
                          "1|@3|5|7"};
        // Writing back replaces these strings and frees the old ones, so they have to be heap
        // copies; a literal here would be passed to axFree.
        v.format = xaxStrClone("flac");
        v.codec = xaxStrClone("alaw");
        v.title = xaxStrClone("Take one");
        options = axAllocOptions(kNumRows, rows);
        ASSERT_TRUE(options);
    }
    void TearDown() override
    {
        // The list is built from the variables as they are now, so it frees whatever string the
        // last write-back left, not necessarily the copies made in SetUp.
        for (char *s : {v.format, v.codec, v.title}) axFree(s);
        axFreeOptions(options);
        ToolkitTest::TearDown();
    }
    // The lookup goes by the address of the row inside this fixture's array. It gives null for a
    // row without a field, such as the hidden one.
    AxComponent *field(AxComponent *dialog, Row row) { return axFindOptionParamField(dialog, &rows[row]); }
    std::vector<std::string> listed(AxComponent *f)
    {
        std::vector<std::string> items;
        for (int i = 0; i < axGetNumListItem(f); i++) {
            // The item belongs to the caller: its text is copied into the vector before it is
            // freed.
            char *item = axGetListItem(f, i);
            items.push_back(item ? item : "(null)");
            axFree(item);
        }
        return items;
    }
    std::string selected(AxComponent *f)
    {
        char *item = xaxGetSelectedListItem(f);
        std::string text = item ? item : "(none)";
        axFree(item);
        return text;
    }
    int toggled(AxComponent *f)
    {
        // -1 is neither on nor off, so a call that leaves the state unset fails the comparison.
        int state = -1;
        axGetToggleState(f, &state);
        return state;
    }
    // A modal dialog runs its own loop when mapped; a modeless one is
    // driven by the test.
    AxComponent *dialog(int button_type = 1, int modal = 0)
    {
        // Key and value pairs follow the parent and end with nullptr. optionDialogCB handles the
        // buttons; type 1 gives OK and Cancel, and the test that also needs Apply passes 5.
        return axCreateOptionDialogBox("options", options, "STitle", "Output options", "ePopupStyle", modal,
                                       "FCallbackFunc", optionDialogCB, "eDialogBoxButtonType", button_type,
                                       nullptr);
    }

    Variables v;
    AxOption rows[kNumRows] = {};
    AxOptions *options = nullptr;
};

TEST_F(OptionDialogTest, FieldsShowDefaultsThenCurrentValuesAfterReset)
{
    AxComponent *d = dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(axIsDialogBox(d));
    axMapComponent(d);
    nativeTestPumpUntilIdle();
    // One field per row that is not hidden, each of its row's kind.
    EXPECT_EQ(field(d, kSecret), nullptr);
    AxComponent *loud = field(d, kLoud);
    ASSERT_TRUE(loud && axIsToggleKind(loud));
    EXPECT_STREQ(axGetName(loud), "checkBox");
    EXPECT_STREQ(axGetTitle(loud), "Loud");
    EXPECT_STREQ(loud->component.description, "Louder output");
    EXPECT_EQ(toggled(loud), 1);
    AxComponent *rate = field(d, kRate);
    ASSERT_TRUE(rate && axIsParamField(rate));
    EXPECT_STREQ(axGetName(rate), "textField");
    EXPECT_EQ(rate->component.description, nullptr); // no description flag
    EXPECT_STREQ(AX_PARAM_FIELD(rate)->dimension_text, "Hz");
    EXPECT_EQ(AX_PARAM_FIELD(rate)->field_offset, 60);
    EXPECT_EQ(textOf(rate), "44100"); // the default, not the variable
    AxComponent *format = field(d, kFormat);
    ASSERT_TRUE(format);
    EXPECT_STREQ(axGetName(format), "comboBox");
    EXPECT_EQ(listed(format), (std::vector<std::string>{"wav", "aiff", "flac"}));
    EXPECT_EQ(selected(format), "aiff"); // the marked item
    AxComponent *codec = field(d, kCodec);
    ASSERT_TRUE(codec);
    EXPECT_STREQ(axGetTitle(AX_PARAM_FIELD(codec)->title), "codec"); // the setup key without a title
    EXPECT_EQ(selected(codec), "pcm");                               // no mark: the first item
    EXPECT_EQ(textOf(field(d, kTitle)), "Take one");                 // no default: the value
    EXPECT_EQ(selected(field(d, kQuality)), "3");
    // A reset shows the variables.
    v.loud = 0;
    // The test changed loud alone. The other fields move from default to variable: rate 44100 to
    // 22050, format aiff to flac, codec pcm to alaw, quality 3 to 5.
    EXPECT_EQ(axResetOptionParamFieldsData(d), 1);
    EXPECT_EQ(toggled(loud), 0);
    EXPECT_EQ(textOf(rate), "22050");
    EXPECT_EQ(selected(format), "flac");
    EXPECT_EQ(selected(codec), "alaw");
    EXPECT_EQ(selected(field(d, kQuality)), "5");
}

TEST_F(OptionDialogTest, EditedFieldsAreWrittenBackAndHiddenRowsStay)
{
    AxComponent *d = dialog();
    ASSERT_TRUE(d);
    axMapComponent(d);
    nativeTestPumpUntilIdle();
    // Without this reset the fields would still hold the table's defaults, and writing back would
    // put pcm into codec and 3 into quality.
    axResetOptionParamFieldsData(d);
    // loud starts at 1, so one click turns it to 0.
    clickOn(field(d, kLoud));
    typeInto(AX_PARAM_FIELD(field(d, kRate))->field, "48000");
    keyOn(AX_PARAM_FIELD(field(d, kFormat))->field, VK_UP); // flac -> aiff
    typeInto(AX_PARAM_FIELD(field(d, kTitle))->field, "Take two");
    nativeTestPumpUntilIdle();
    EXPECT_EQ(textOf(field(d, kRate)), "48000");
    // One field is passed, yet the variables of the other rows change too: the call covers all
    // fields of the dialog the field sits in.
    EXPECT_EQ(axGetOptionParamFieldsData(field(d, kRate)), 1);
    EXPECT_EQ(v.loud, 0);
    EXPECT_EQ(v.rate, 48000);
    EXPECT_STREQ(v.format, "aiff");
    EXPECT_STREQ(v.codec, "alaw");
    EXPECT_STREQ(v.title, "Take two");
    // The old copy is freed: the leak checker of the sanitizer build would name it otherwise.
    EXPECT_EQ(v.quality, 5);
    EXPECT_EQ(v.secret, 99);
    // A text the option cannot take leaves the variable as it was.
    typeInto(AX_PARAM_FIELD(field(d, kRate))->field, "fast");
    nativeTestPumpUntilIdle();
    axGetOptionParamFieldsDataIn(AX_DIALOG_BOX(d)->main_box);
    EXPECT_EQ(v.rate, 48000);
}

TEST_F(OptionDialogTest, OkAndApplyWriteBackOkAndCancelHide)
{
    // A modal dialog keeps axPopupWindow from returning until it closes, so the typing and
    // clicking must come from the script.
    AxComponent *d = dialog(5, 1);
    ASSERT_TRUE(d);
    HWND frame = handleOf(AX_DIALOG_BOX(d)->frame);
    AxComponent *rate = AX_PARAM_FIELD(field(d, kRate))->field;
    bool visible_after_apply = false;
    DialogScript script;
    // Each step is one user action. The effect of Apply is read in the step after its click, once
    // the click has been handled.
    script.steps = {
        [&](AxComponent *) { typeInto(rate, "32000"); },
        [&](AxComponent *f) { clickNamed(f, "_ApplyButton"); },
        [&](AxComponent *f) {
            visible_after_apply = IsWindowVisible(frame) != 0;
            typeInto(rate, "8000");
        },
        [&](AxComponent *f) { clickNamed(f, "_CancelButton"); },
    };
    withDialogScript(&script, [&] { axPopupWindow(d); });
    EXPECT_FALSE(script.ran_out);
    EXPECT_TRUE(visible_after_apply);
    EXPECT_FALSE(IsWindowVisible(frame));
    // Apply wrote 32000; the 8000 typed after it was dropped by Cancel.
    EXPECT_EQ(v.rate, 32000);

    DialogScript ok;
    ok.steps = {
        [&](AxComponent *) { typeInto(rate, "96000"); },
        [&](AxComponent *f) { clickNamed(f, "_OkButton"); },
    };
    // The same dialog comes up a second time: closing hides it and does not destroy it, so frame
    // and rate are still valid.
    withDialogScript(&ok, [&] { axPopupWindow(d); });
    EXPECT_FALSE(ok.ran_out);
    EXPECT_FALSE(IsWindowVisible(frame));
    EXPECT_EQ(v.rate, 96000);
}

TEST_F(OptionDialogTest, ArgumentsAndEmptyTables)
{
    EXPECT_EQ(axCreateOptionDialogBox("none", nullptr, nullptr), nullptr);
    AxComponent *d = dialog();
    ASSERT_TRUE(d);
    AxOptions empty{};
    // A table without rows succeeds with nothing to make, while a null table is reported as a
    // failure.
    EXPECT_EQ(axCreateOptionParamFields(d, &empty), 1);
    EXPECT_EQ(axCreateOptionParamFields(d, nullptr), 0);
    EXPECT_EQ(axFindOptionParamField(d, nullptr), nullptr);
    EXPECT_EQ(axFindOptionParamField(nullptr, &rows[kRate]), nullptr);
    AxComponent *frame = axCreateFrame("plain", nullptr);
    ASSERT_TRUE(frame);
    EXPECT_EQ(axGetOptionParamFieldsData(frame), 1); // no fields: nothing to do
    EXPECT_EQ(v.rate, 22050);
    EXPECT_FALSE(axIsDialogBox(frame));
}

// The class's defaults hold when no key names them: a modal dialog with OK
// and Cancel.
TEST_F(OptionDialogTest, ADialogBoxWithoutKeysIsModalWithOkAndCancel)
{
    AxComponent *d = axCreateDialogBox("plain", nullptr);
    ASSERT_TRUE(d);
    AxDialogBoxPart *p = AX_DIALOG_BOX(d);
    EXPECT_EQ(p->popup_style, 1);
    EXPECT_EQ(p->button_type, 1);
    // Asserted because the next check follows buttons[1].
    ASSERT_TRUE(p->buttons[0] && p->buttons[1]);
    EXPECT_STREQ(p->buttons[1]->object.name, "_CancelButton");
    EXPECT_EQ(AX_FRAME(p->frame)->popup_style, 1);
}

// Without a started toolkit both creators end the program.
TEST(OptionDialogDeathTest, CreatingBeforeTheToolkitStartsEndsTheProgram)
{
    // In this style the test program is started afresh for each death statement, so toolkit state
    // from earlier tests cannot carry into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A complete row, so the table gives the creator no reason to stop early; only the missing
    // start-up is left to end the program.
    AxOption row = {"-x", nullptr, "x", "x", AX_TYPE_INT, nullptr, "1"};
    AxOptions options{};
    options.num_option = 1;
    options.option = &row;
    // The pattern is matched against the child's stderr, so the toolkit's streams are pointed at
    // the standard ones before the creator runs.
    EXPECT_EXIT(
        {
            axSetStdFiles(stdin, stdout, stderr);
            axCreateOptionDialogBox("early", &options, nullptr);
        },
        ::testing::ExitedWithCode(1), "axInitialize should be called.");
    EXPECT_EXIT(
        {
            axSetStdFiles(stdin, stdout, stderr);
            axCreateDialogBox("early", nullptr);
        },
        ::testing::ExitedWithCode(1), "axInitialize should be called.");
}

} // namespace
