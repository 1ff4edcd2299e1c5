// The toolkit-built colour, font and printer dialogs, driven by a scripted
// user: what OK returns, what Cancel returns, and the printer dialog's
// range rules and the fields that follow the choices.
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/numeric.h"
#include "dialog_script.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/standard_dialogs.h"
#include "toolkit_test_support.h"

namespace {

// Copies the string a dialog returns and releases the original with axFree, so that the tests hold
// plain std::string values and need no cleanup. A null pointer, which is what a cancelled dialog
// returns, becomes the text "(null)", so a cancel can be compared like other results.
std::string taken(char *text)
{
    std::string result = text ? text : "(null)";
    axFree(text);
    return result;
}

// A param field is a wrapper around the component that takes the input. Typing into the wrapper or
// reading its text would miss the text field, so this steps through to the inner field. Other
// components are returned as found, and a name that is not in the frame gives null.
AxComponent *inner(AxComponent *frame, const char *name)
{
    AxComponent *pf = findNamed(frame, name);
    return pf && axIsParamField(pf) ? AX_PARAM_FIELD(pf)->field : pf;
}

// Builds a script step rather than pressing the button at once: the returned function runs later,
// when the script reaches it with the dialog's frame.
auto pressOk()
{
    return [](AxComponent *frame) { clickNamed(frame, "_OkButton"); };
}

class StandardDialogsTest : public ToolkitTest {};

TEST_F(StandardDialogsTest, ColourConfirmedUnchangedIsTheStartingColour)
{
    // The starting colours mix names and hexadecimal forms because the spelling has to survive
    // too: "red" must come back as "red" and not as the equivalent hexadecimal text.
    for (const char *start : {"red", "#123456", "#808080", "white"}) {
        SCOPED_TRACE(start);
        DialogScript script;
        script.steps = {pressOk()};
        std::string result;
        withDialogScript(&script, [&] { result = taken(xaxChooseColorDefault(start)); });
        EXPECT_FALSE(script.ran_out);
        EXPECT_EQ(result, start);
    }
    DialogScript cancel;
    cancel.steps = {[](AxComponent *frame) { clickNamed(frame, "_CancelButton"); }};
    std::string result;
    withDialogScript(&cancel, [&] { result = taken(xaxChooseColorDefault("red")); });
    EXPECT_EQ(result, "(null)");
}

TEST_F(StandardDialogsTest, ColourFieldsAndThePlaneChangeTheColour)
{
    // Typed RGB percentages show as HSL.
    std::string h, s, l;
    DialogScript typed;
    // The start is #ffff00, red 100 %, green 100 %, blue 0 %. Setting red to 0 and blue to 100
    // leaves 0, 255, 255, which is cyan: hue 180, saturation 100, lightness 50. Red and blue are
    // typed in separate steps, and the third step reads what the HSL fields made of both.
    typed.steps = {
        [](AxComponent *frame) {
            std::string png = std::string(AX_BUILD_DIR) + "/toolkit-colour-dialog.png";
            // The picture is written to the build folder for a person to look at. The check covers
            // the saving and not the contents.
            EXPECT_EQ(nativeTestSaveWindowPng(handleOf(frame), png.c_str()), 1);
            typeInto(inner(frame, "_ColorSelectionRField"), "0");
        },
        [](AxComponent *frame) { typeInto(inner(frame, "_ColorSelectionBField"), "100"); },
        [&](AxComponent *frame) {
            // The fields are read before OK is clicked, while the dialog's components still exist.
            // The values go into variables of the test, which outlive the script run.
            h = textOf(inner(frame, "_ColorSelectionHField"));
            s = textOf(inner(frame, "_ColorSelectionSField"));
            l = textOf(inner(frame, "_ColorSelectionLField"));
            clickNamed(frame, "_OkButton");
        },
    };
    std::string result;
    withDialogScript(&typed, [&] { result = taken(xaxChooseColorDefault("#ffff00")); });
    EXPECT_FALSE(typed.ran_out);
    char expected[AX_COLOR_NAME_SIZE];
    // The expected text is made by the toolkit's own naming function, so the check holds whichever
    // spelling that function prefers for cyan.
    axPixelToColorName(RGB(0, 255, 255), expected);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(h, "180");
    EXPECT_EQ(s, "100");
    EXPECT_EQ(l, "50");
    // A click on the plane's left edge, half-way down: hue 0, saturation 50
    // at the starting lightness.
    DialogScript pointed;
    pointed.steps = {
        [](AxComponent *frame) {
            AxComponent *plane = findNamed(frame, "_ColorSelectionHSCanvas");
            RECT r{};
            GetClientRect(handleOf(plane), &r);
            nativeTestClick(handleOf(plane), 0, r.bottom / 2, 0);
        },
        pressOk(),
    };
    withDialogScript(&pointed, [&] { result = taken(xaxChooseColorDefault("#808080")); });
    EXPECT_FALSE(pointed.ran_out);
    long pixel = axColorNameToPixelArch(result.c_str());
    int r = 0, g = 0, b = 0;
    axPixelToRGB(pixel, &r, &g, &b);
    // Worked out from HSL: #808080 has a lightness of about 0.502. With hue 0 and saturation 0.5
    // the spread is about 0.498, so red is 0.502 + 0.249, about 192, and green and blue are 0.502
    // - 0.249, about 64. The tolerance of 2 takes up the rounding of the click position and of the
    // conversions.
    EXPECT_NEAR(r, 192, 2);
    EXPECT_NEAR(g, 64, 2);
    EXPECT_NEAR(b, 64, 2);
}

// The cursors invert what lies under them, so that they show on every
// colour (a black cross vanished in the dark end of the lightness bar).
// The plane's colours do not depend on the colour chosen, nor the bar's on
// the lightness chosen: pointing elsewhere uncovers the colours beneath.
TEST_F(StandardDialogsTest, ColourCursorsInvertTheColoursUnderThem)
{
    struct Case {
        const char *canvas;
        double x, y;           // the cursor's place, as parts of the client size
        int dx;                // a pixel of a stroke, from that place
        double away_x, away_y; // where to point to move the cursor off
    } cases[] = {
        // hue 180, saturation 50: the plane's cross, left stroke
        {"_ColorSelectionHSCanvas", 0.5, 0.5, -7, 0.2, 0.2},
        // lightness 10: the bar's left tick, near its black end
        {"_ColorSelectionLCanvas", 0.0, 0.9, 2, 0.0, 0.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.canvas);
        // The pixels start as CLR_INVALID so that a step that never ran, or a read outside the
        // canvas, is caught by the check below instead of passing for a colour.
        COLORREF covered = CLR_INVALID, beneath = CLR_INVALID;
        int x = 0, y = 0;
        DialogScript script;
        script.steps = {
            [&](AxComponent *frame) {
                HWND canvas = handleOf(findNamed(frame, c.canvas));
                RECT r{};
                GetClientRect(canvas, &r);
                // The place is worked out once, in the first step, and reused in the second, since
                // the comparison means something only if both reads hit the same pixel. On a
                // canvas 200 pixels wide, 0.5 gives 100, and dx of -7 moves it to 93, on the
                // stroke and off the centre.
                x = int(axRound(c.x * r.right)) + c.dx;
                y = int(axRound(c.y * r.bottom));
                covered = nativeTestGetPixel(canvas, x, y);
                // The click must come after the read above: it moves the cursor away, and the next
                // step then finds the bare colour at the old place.
                nativeTestClick(canvas, int(c.away_x * r.right), int(c.away_y * r.bottom), 0);
            },
            [&](AxComponent *frame) {
                beneath = nativeTestGetPixel(handleOf(findNamed(frame, c.canvas)), x, y);
                clickNamed(frame, "_CancelButton");
            },
        };
        // #40bfbf: hue 180, saturation 50, lightness 50; #260d0d: lightness 10
        const char *start = c.x == 0.0 ? "#260d0d" : "#40bfbf";
        withDialogScript(&script, [&] { axFree(xaxChooseColorDefault(start)); });
        EXPECT_FALSE(script.ran_out);
        ASSERT_NE(beneath, CLR_INVALID);
        // The exclusive or flips the three colour bytes and leaves the top byte alone. A pixel of
        // 0xBFBF40, for example, must have shown as 0x4040BF under the cursor.
        EXPECT_EQ(covered, beneath ^ 0xFFFFFFu) << std::hex << covered << " over " << beneath;
    }
}

TEST_F(StandardDialogsTest, FontIsComposedFromFamilyStyleAndSize)
{
    std::string family;
    DialogScript script;
    script.steps = {[&](AxComponent *frame) {
        std::string png = std::string(AX_BUILD_DIR) + "/toolkit-font-dialog.png";
        EXPECT_EQ(nativeTestSaveWindowPng(handleOf(frame), png.c_str()), 1);
        AxComponent *families = findNamed(frame, "_FontSelectionFamilyField");
        // The dialog offers the desktop's families.
        char **desktop = axGetFontFamilyListArch();
        // A failed assertion here leaves this step and not the test. Then OK is not clicked and
        // family stays empty, which is why the test asserts on family after the dialog has
        // returned.
        ASSERT_NE(desktop, nullptr);
        int count = 0;
        while (desktop[count]) count++;
        EXPECT_EQ(axGetNumListItem(families), count);
        axSetSelectedListIndex(families, 0);
        EXPECT_EQ(taken(xaxGetSelectedListItem(families)), desktop[0]);
        // The last family is taken from the list itself and its name kept for the expected result,
        // so the test does not depend on a particular font being installed.
        axSetSelectedListIndex(families, axGetNumListItem(families) - 1);
        family = taken(xaxGetSelectedListItem(families));
        axSetSelectedListIndex(findNamed(frame, "_FontSelectionStyleField"), 4); // Bold Italic
        axSelectListItem(findNamed(frame, "_FontSelectionSizeField"), "12");
        clickNamed(frame, "_OkButton");
    }};
    std::string result;
    withDialogScript(&script, [&] { result = taken(xaxChooseFontDefault()); });
    EXPECT_FALSE(script.ran_out);
    ASSERT_FALSE(family.empty());
    char expected[AX_FONT_FAMILY_SIZE];
    // The list index 4 chosen above has to come back as both flags together, composed with the
    // chosen family and size in the toolkit's own font name format.
    axComposeFontName(expected, family.c_str(), AX_FONT_BOLD | AX_FONT_ITALIC, 12);
    EXPECT_EQ(result, expected);
    char parsed[AX_FONT_FAMILY_SIZE];
    int flags = 0, size = 0;
    // Parsing the result back shows that the family survives the round trip, whatever characters
    // the desktop's last family has in its name.
    ASSERT_TRUE(axParseFontName(result.c_str(), parsed, &flags, &size));
    EXPECT_EQ(parsed, family);
    EXPECT_EQ(size, 12);
    DialogScript cancel;
    cancel.steps = {[](AxComponent *frame) { clickNamed(frame, "_CancelButton"); }};
    withDialogScript(&cancel, [&] { result = taken(xaxChooseFontDefault()); });
    EXPECT_EQ(result, "(null)");
}

// The numbers start at 99 as a marker. A field that still holds 99 after the run was not written
// by the dialog, which is how the cancel case is told from a confirmed one.
struct PrintResult {
    std::string name;
    int start = 99, end = 99, copies = 99, collate = 99, double_sided = 99, tumble = 99;
};

// Runs the printer dialog under the script and gathers the name and the six output values in one
// result. The arguments are passed as a pointer and a count, so an empty vector stands for a
// dialog with default settings.
PrintResult runPrinter(DialogScript *script, const std::vector<AxArg> &args)
{
    PrintResult r;
    withDialogScript(script, [&] {
        r.name = taken(xaxOpenPrinterDialogDefault(&r.start, &r.end, &r.copies, &r.collate, &r.double_sided,
                                                   &r.tumble, args.data(), int(args.size())));
    });
    EXPECT_FALSE(script->ran_out);
    return r;
}

// The step keeps the pointer and not a copy of the name, so pass string literals or text that
// lives until the script has run. The same goes for type below.
auto choose(const char *button)
{
    return [button](AxComponent *frame) { clickNamed(frame, button); };
}

auto type(const char *field, const char *text)
{
    return [field, text](AxComponent *frame) { typeInto(inner(frame, field), text); };
}

TEST_F(StandardDialogsTest, PrinterRangesAndCopies)
{
    struct Case {
        const char *name;
        std::vector<AxArg> args;
        const char *button;
        int start, end;
    };
    // Choices that are not page numbers come back as negative codes in both start and end. The
    // current page is -4 as long as no page is given; with iCurrentPage 7 the dialog resolves it
    // to the range 7 to 7.
    const Case cases[] = {
        {"all", {}, "_PrintRangeAllButton", -2, -2},
        {"selection", {{"bEnablePageRangeSelection", 1}}, "_PrintRangeSelectionButton", -3, -3},
        {"current without a page", {{"bEnablePageRangeCurrent", 1}}, "_PrintRangeCurrentButton", -4, -4},
        {"current page",
         {{"bEnablePageRangeCurrent", 1}, {"iCurrentPage", 7}},
         "_PrintRangeCurrentButton",
         7,
         7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script;
        script.steps = {type("_PrinterNameField", "Office laser"), choose(c.button), pressOk()};
        PrintResult r = runPrinter(&script, c.args);
        EXPECT_EQ(r.name, "Office laser");
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
        // These four were not touched by the script, so they show the defaults: one copy,
        // collated, printed on one side, no tumble.
        EXPECT_EQ(r.copies, 1);
        EXPECT_EQ(r.collate, 1);
        EXPECT_EQ(r.double_sided, 0);
        EXPECT_EQ(r.tumble, 0);
    }
    // Copies that are not positive come back as 0; cancel gives no printer.
    DialogScript copies;
    copies.steps = {choose("_PrintRangeAllButton"), type("_PrintCopiesField", "-3"), pressOk()};
    EXPECT_EQ(runPrinter(&copies, {}).copies, 0);
    DialogScript cancel;
    cancel.steps = {choose("_CancelButton")};
    PrintResult cancelled = runPrinter(&cancel, {});
    EXPECT_EQ(cancelled.name, "(null)");
    // Cancel must leave the caller's variables alone, so the marker is still there.
    EXPECT_EQ(cancelled.start, 99);
}

TEST_F(StandardDialogsTest, PrinterPageRangeOutOfOrderOrPastTheLastPageWarns)
{
    std::vector<int> visible;
    // Runs right after an OK that should be refused, and records whether the dialog is still on
    // the screen.
    auto stillUp = [&](AxComponent *frame) { visible.push_back(IsWindowVisible(handleOf(frame)) != 0); };
    DialogScript script;
    // The upper limit is 4 pages. First 3 to 2 is out of order, then 3 to 5 runs past the limit,
    // and both must warn and keep the dialog open. Finally 3 to 4 is accepted. The first page is
    // typed once and has to survive both refusals.
    script.steps = {
        choose("_PrintRangePagesButton"),
        type("_PrintRangeFromField", "3"),
        type("_PrintRangeToField", "2"),
        pressOk(),
        stillUp,
        type("_PrintRangeToField", "5"),
        pressOk(),
        stillUp,
        type("_PrintRangeToField", "4"),
        pressOk(),
    };
    PrintResult r = runPrinter(&script, {{"iMaxPageRange", 4}});
    EXPECT_EQ(visible, (std::vector<int>{1, 1}));
    ASSERT_EQ(script.boxes.size(), 2u);
    EXPECT_EQ(script.boxes[0], "Print: Page range is incorrect.");
    EXPECT_EQ(r.start, 3);
    EXPECT_EQ(r.end, 4);
}

TEST_F(StandardDialogsTest, PrinterFieldsFollowTheChoices)
{
    struct Sense {
        int from, collate, tumble;
    };
    std::vector<Sense> seen;
    // Takes one record of which fields are enabled. The from field is looked up through inner,
    // because the state of the text field itself counts; the check boxes are windows of their own.
    auto look = [&](AxComponent *frame) {
        seen.push_back({IsWindowEnabled(handleOf(inner(frame, "_PrintRangeFromField"))),
                        IsWindowEnabled(handleOf(findNamed(frame, "_PrintCollateCheckBox"))),
                        IsWindowEnabled(handleOf(findNamed(frame, "_PrintDoubleSidedTumbleCheckBox")))});
    };
    DialogScript script;
    script.steps = {
        [](AxComponent *frame) {
            std::string png = std::string(AX_BUILD_DIR) + "/toolkit-printer-dialog.png";
            EXPECT_EQ(nativeTestSaveWindowPng(handleOf(frame), png.c_str()), 1);
        },
        look,
        choose("_PrintRangePagesButton"),
        [&](AxComponent *frame) {
            // In this step and the following ones the look comes before the next action, so a
            // record shows the effect of the step before: seen[1] follows the Pages button,
            // seen[2] the two copies and seen[3] the double-sided box.
            look(frame);
            typeInto(inner(frame, "_PrintCopiesField"), "2");
        },
        [&](AxComponent *frame) {
            look(frame);
            clickNamed(frame, "_PrintDoubleSidedCheckBox");
        },
        [&](AxComponent *frame) {
            look(frame);
            clickNamed(frame, "_PrintDoubleSidedTumbleCheckBox");
        },
        pressOk(),
    };
    PrintResult r = runPrinter(&script, {});
    // Asserted rather than expected, because the lines below index the vector up to 3.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].from, 0);
    EXPECT_EQ(seen[0].collate, 0); // one copy
    EXPECT_EQ(seen[0].tumble, 0);
    EXPECT_EQ(seen[1].from, 1);
    EXPECT_EQ(seen[2].collate, 1); // two copies
    EXPECT_EQ(seen[3].tumble, 1);
    EXPECT_EQ(r.copies, 2);
    EXPECT_EQ(r.double_sided, 1);
    EXPECT_EQ(r.tumble, 1);
}

} // namespace
