// The toolkit's page-setup dialog, driven by a scripted user: what it shows
// first, the inch switch, margins that leave no room, cancelling, the
// turned paper of landscape and the drawing front end reaching it.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/paper.h"
#include "dialog_script.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/standard_dialogs.h"
#include "toolkit_test_support.h"

namespace {

// An ISO A size is coded as the base constant plus its number, so A4 is the base plus 4.
const unsigned kA4 = AX_PAPER_ISO_A + 4;
const unsigned kA3 = AX_PAPER_ISO_A + 3;

// What the dialog shows, read while it is up.
struct Shown {
    // The margins are in the order left, right, top, bottom, like kMarginFields and
    // Result::margins.
    std::string paper, size, unit, margins[4];
    // -1 marks a button whose state could not be read.
    int portrait = -1, landscape = -1;
    bool visible = false;
};

// The order must match the margin arguments of axGetPageSetupDefault, because the tests compare
// typed, shown and returned margins by index.
const char *const kMarginFields[4] = {"_PageMarginLeftField", "_PageMarginRightField", "_PageMarginTopField",
                                      "_PageMarginBottomField"};

// The paper type and size names belong to parameter fields, whose text sits in the component
// inside them. A name that is not found gives null and is not followed.
AxComponent *innerField(AxComponent *frame, const char *name)
{
    AxComponent *pf = findNamed(frame, name);
    return pf ? AX_PARAM_FIELD(pf)->field : nullptr;
}

// Copies everything into plain values, so that a test can check them after the dialog has closed.
// It must run inside a script step, while the frame exists.
Shown readDialog(AxComponent *frame)
{
    Shown s;
    s.paper = textOf(innerField(frame, "_PaperTypeField"));
    s.size = textOf(innerField(frame, "_PaperSizeField"));
    s.unit = textOf(findNamed(frame, "_PaperDimensionCombo"));
    // Unlike the paper fields, the margin names belong to the text components themselves, so no
    // inner field is looked up.
    for (int m = 0; m < 4; m++) s.margins[m] = textOf(findNamed(frame, kMarginFields[m]));
    axGetToggleState(findNamed(frame, "_PageOrientationPortraitButton"), &s.portrait);
    axGetToggleState(findNamed(frame, "_PageOrientationLandscapeButton"), &s.landscape);
    s.visible = IsWindowVisible(handleOf(frame)) != 0;
    return s;
}

// The start values are ones no test passes in. An output the dialog was not given keeps its 12345
// or -1, and confirmed stays -1 if the call never ran.
struct Result {
    unsigned paper = 12345, orientation = 12345;
    double margins[4] = {-1, -1, -1, -1};
    int confirmed = -1;
};

class PageSetupDialogTest : public ToolkitTest {
protected:
    // Runs the dialog with the script; inputs NULL unless given.
    Result run(DialogScript &script, const unsigned *paper = nullptr, const unsigned *orientation = nullptr,
               const double *margins = nullptr)
    {
        // The inputs are copied into r and the dialog gets pointers into r, so the caller's
        // constants stay as they were and the result holds what came back.
        Result r;
        if (paper) r.paper = *paper;
        if (orientation) r.orientation = *orientation;
        if (margins) std::copy(margins, margins + 4, r.margins);
        withDialogScript(&script, [&] {
            // The margins are passed as four neighbouring elements of one array or not at all,
            // hence the single null test for all of them.
            double *m = margins ? r.margins : nullptr;
            r.confirmed = axGetPageSetupDefault(
                nullptr, paper ? &r.paper : nullptr, orientation ? &r.orientation : nullptr, m,
                m ? m + 1 : nullptr, m ? m + 2 : nullptr, m ? m + 3 : nullptr);
        });
        EXPECT_FALSE(script.ran_out);
        return r;
    }
    void expectMargins(const Shown &s, const char *text)
    {
        for (const std::string &m : s.margins) EXPECT_EQ(m, text);
    }
};

// Must stay the first test of this file: the dialog's record lives for the
// process, and a first call shows its initial values.
TEST_F(PageSetupDialogTest, FirstUseShowsA4PortraitAndTwentyMillimetres)
{
    Shown seen;
    DialogScript script;
    script.steps = {[&](AxComponent *frame) {
        seen = readDialog(frame);
        clickNamed(frame, "_OkButton");
    }};
    int confirmed = -1;
    withDialogScript(&script, [&] {
        // With every pointer null nothing is taken in or handed back: what appears is the dialog's
        // own record.
        confirmed = axGetPageSetupDefault(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(seen.paper, "A4");
    EXPECT_EQ(seen.size, "210 x 297");
    EXPECT_EQ(seen.unit, "mm");
    expectMargins(seen, "20");
    EXPECT_EQ(seen.portrait, 1);
    EXPECT_EQ(seen.landscape, 0);
    EXPECT_EQ(confirmed, 1);
}

TEST_F(PageSetupDialogTest, TheInchSwitchConvertsMarginsAndPaperSize)
{
    unsigned paper = kA4, orientation = 0;
    const double margins[4] = {20, 20, 20, 20};
    Shown inch, back, later;
    DialogScript script;
    // The combo is looked up anew in each step, since the frame is known only while the dialog is
    // up.
    auto unit = [](AxComponent *frame) { return findNamed(frame, "_PaperDimensionCombo"); };
    // The unit list holds mm above inch, so Down switches to inches and Up back. Each switch is
    // read at the start of the following step, after the key has been handled.
    script.steps = {
        [&](AxComponent *frame) { keyOn(unit(frame), VK_DOWN); },
        [&](AxComponent *frame) {
            inch = readDialog(frame);
            keyOn(unit(frame), VK_UP);
        },
        [&](AxComponent *frame) {
            back = readDialog(frame);
            keyOn(unit(frame), VK_DOWN);
        },
        [&](AxComponent *frame) { clickNamed(frame, "_OkButton"); },
    };
    Result r = run(script, &paper, &orientation, margins);
    EXPECT_EQ(inch.unit, "inch");
    // 20 / 25.4 = 0.787, shown with two decimals.
    expectMargins(inch, "0.79");
    // 210 / 25.4 = 8.27 and 297 / 25.4 = 11.69, shown with one decimal each.
    EXPECT_EQ(inch.size, "8.3 x 11.7");
    EXPECT_EQ(back.unit, "mm");
    // The round trip must give 20 again. Converting the rounded text back would give 0.79 * 25.4 =
    // 20.066 instead.
    expectMargins(back, "20");
    EXPECT_EQ(back.size, "210 x 297");
    // Confirmed in inches: the fields' 0.79 in come back in millimetres.
    ASSERT_EQ(r.confirmed, 1);
    for (double m : r.margins) EXPECT_NEAR(m, 0.79 * 25.4, 1e-9);

    // The next use still shows inches, and the committed 20.07 mm in them
    // (never as 20.07 inches).
    DialogScript again;
    // Cancel does not undo the unit: the switch to millimetres made just before it lasts, unlike a
    // cancelled margin edit.
    again.steps = {
        [&](AxComponent *frame) {
            later = readDialog(frame);
            keyOn(unit(frame), VK_UP); // leaves millimetres for the next tests
        },
        [&](AxComponent *frame) { clickNamed(frame, "_CancelButton"); },
    };
    Result r2 = run(again);
    EXPECT_EQ(later.unit, "inch");
    // A dialog that opens in inches shows 0.79 in as 0.8, coarser than the text after a switch, so
    // the two expectations cannot be exchanged.
    expectMargins(later, "0.8");
    EXPECT_EQ(later.size, "8.3 x 11.7");
    EXPECT_EQ(r2.confirmed, 0);
}

TEST_F(PageSetupDialogTest, OverlappingMarginsWarnAndKeepTheDialogOpen)
{
    unsigned paper = kA4, orientation = 0;
    const double margins[4] = {20, 20, 20, 20};
    Shown after_ok, next;
    DialogScript script;
    // 150 + 100 = 250 mm of side margins do not fit on the 210 mm of upright A4, so OK has to
    // refuse.
    script.steps = {
        [&](AxComponent *frame) { typeInto(findNamed(frame, "_PageMarginLeftField"), "150"); },
        [&](AxComponent *frame) { typeInto(findNamed(frame, "_PageMarginRightField"), "100"); },
        [&](AxComponent *frame) { clickNamed(frame, "_OkButton"); },
        [&](AxComponent *frame) {
            // This step is reached because the dialog is still up after OK. It has to cancel, or
            // axGetPageSetupDefault would not return.
            after_ok = readDialog(frame);
            clickNamed(frame, "_CancelButton");
        },
    };
    Result r = run(script, &paper, &orientation, margins);
    EXPECT_TRUE(after_ok.visible);
    // boxes collects the message boxes that came up during the script, each as title, colon and
    // text. The assert guards the index below.
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0],
              "Page Setup: The margins overlap or they are off the printer.\nEnter a different "
              "margin size.");
    // The refused entries stay in their fields, so the user can correct them.
    EXPECT_EQ(after_ok.margins[0], "150");
    EXPECT_EQ(after_ok.margins[1], "100");
    EXPECT_EQ(r.confirmed, 0);
    EXPECT_EQ(r.margins[0], 20.0); // outputs untouched
    EXPECT_EQ(r.margins[1], 20.0);
    // Nothing was committed: the next use shows the margins taken in.
    DialogScript again;
    again.steps = {[&](AxComponent *frame) {
        next = readDialog(frame);
        clickNamed(frame, "_OkButton");
    }};
    Result r2 = run(again);
    expectMargins(next, "20");
    EXPECT_EQ(r2.confirmed, 1);
}

TEST_F(PageSetupDialogTest, CancellingKeepsTheCommittedValues)
{
    unsigned paper = kA3, orientation = AX_PAPER_LANDSCAPE;
    // Four different values, so that exchanged margins would show; the last two also need one and
    // two decimals.
    const double margins[4] = {10, 11, 12.5, 13.25};
    DialogScript commit;
    commit.steps = {[&](AxComponent *frame) { clickNamed(frame, "_OkButton"); }};
    Result r = run(commit, &paper, &orientation, margins);
    ASSERT_EQ(r.confirmed, 1);
    EXPECT_EQ(r.paper, kA3);
    EXPECT_EQ(r.orientation, unsigned(AX_PAPER_LANDSCAPE));

    // Edits that are cancelled change nothing.
    DialogScript cancel;
    // One edit each of a margin, the orientation and the paper, so that each kind of value is seen
    // to survive the cancel.
    cancel.steps = {
        [&](AxComponent *frame) { typeInto(findNamed(frame, "_PageMarginLeftField"), "30"); },
        [&](AxComponent *frame) { clickNamed(frame, "_PageOrientationPortraitButton"); },
        [&](AxComponent *frame) {
            keyOn(AX_PARAM_FIELD(findNamed(frame, "_PaperTypeField"))->field, VK_DOWN);
        },
        [&](AxComponent *frame) { clickNamed(frame, "_CancelButton"); },
    };
    Result cancelled = run(cancel);
    EXPECT_EQ(cancelled.confirmed, 0);

    Shown shown;
    DialogScript check;
    check.steps = {[&](AxComponent *frame) {
        shown = readDialog(frame);
        clickNamed(frame, "_OkButton");
    }};
    // No inputs are passed, so A3, landscape and the margins can only come from the values
    // committed by the first run.
    Result again = run(check);
    EXPECT_EQ(shown.paper, "A3");
    EXPECT_EQ(shown.landscape, 1);
    EXPECT_EQ(shown.margins[0], "10");
    EXPECT_EQ(shown.margins[2], "12.5");
    EXPECT_EQ(shown.margins[3], "13.25");
    ASSERT_EQ(again.confirmed, 1);
}

// The bounding box of the preview's shadow colour: the paper's size.
void shadowBox(AxComponent *canvas, int *width, int *height)
{
    HWND hwnd = handleOf(canvas);
    RECT r{};
    GetClientRect(hwnd, &r);
    // Starts as an empty box turned inside out, so the first matching pixel sets all four sides.
    // With no match on a canvas 200 wide the width becomes -1 - 200 + 1 = -200, which the callers'
    // comparisons do not accept.
    int left = r.right, right = -1, top = r.bottom, bottom = -1;
    for (int y = 0; y < r.bottom; y++)
        for (int x = 0; x < r.right; x++)
            if (nativeTestGetPixel(hwnd, x, y) == RGB(0xac, 0xa8, 0x99)) {
                // Taking the extremes gives the full extent even where other drawing covers the
                // middle of the shadow.
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    *width = right - left + 1;
    *height = bottom - top + 1;
}

TEST_F(PageSetupDialogTest, LandscapeTurnsThePreviewAndTheMarginCheck)
{
    unsigned paper = kA4, orientation = 0;
    const double margins[4] = {20, 20, 20, 20};
    int portrait_w = 0, portrait_h = 0, landscape_w = 0, landscape_h = 0;
    DialogScript script;
    script.steps = {
        [&](AxComponent *frame) {
            // Measured before the click; the turned preview is measured in the next step, after it
            // has been redrawn.
            shadowBox(findNamed(frame, "_PageSetupPreviewCanvas"), &portrait_w, &portrait_h);
            clickNamed(frame, "_PageOrientationLandscapeButton");
        },
        [&](AxComponent *frame) {
            shadowBox(findNamed(frame, "_PageSetupPreviewCanvas"), &landscape_w, &landscape_h);
            // The picture is left in the build folder for looking at; no check compares it.
            std::string png = std::string(AX_BUILD_DIR) + "/toolkit-page-setup-landscape.png";
            EXPECT_EQ(nativeTestSaveWindowPng(handleOf(frame), png.c_str()), 1);
            // 250 mm of margins fit across A4 only when it is turned.
            typeInto(findNamed(frame, "_PageMarginLeftField"), "150");
        },
        [&](AxComponent *frame) { typeInto(findNamed(frame, "_PageMarginRightField"), "100"); },
        [&](AxComponent *frame) { clickNamed(frame, "_OkButton"); },
    };
    Result r = run(script, &paper, &orientation, margins);
    EXPECT_LT(portrait_w, portrait_h);
    EXPECT_GT(landscape_w, landscape_h);
    // The paper keeps its proportions: 297 x 210 within a pixel's rounding.
    EXPECT_NEAR(double(landscape_w) / landscape_h, 297.0 / 210.0, 0.03);
    // The same 250 mm that bring up the warning in portrait now leave 297 - 250 = 47 mm, so no
    // message box may appear.
    EXPECT_TRUE(script.boxes.empty());
    ASSERT_EQ(r.confirmed, 1);
    EXPECT_EQ(r.orientation, unsigned(AX_PAPER_LANDSCAPE));
    EXPECT_EQ(r.margins[0], 150.0);
    EXPECT_EQ(r.margins[1], 100.0);
}

// Only its address matters: it marks a slot that installing the page-setup seam must leave alone.
char *markerSaveFileName(AxComponent *, const char *, const AxArg *, int) { return nullptr; }

TEST_F(PageSetupDialogTest, TheDrawingFrontEndReachesTheDialog)
{
    AxDrawingDialogSeams seams{};
    seams.get_save_file_name = markerSaveFileName;
    // The marker has to be set before the install call, to show that installing adds one slot to
    // the seams in place and keeps the others.
    axSetDrawingDialogSeams(&seams);
    axInstallPageSetupSeam();
    AxDrawingDialogSeams installed = axGetDrawingDialogSeams();
    EXPECT_EQ(installed.get_save_file_name, markerSaveFileName);
    ASSERT_NE(installed.get_page_setup, nullptr);
    unsigned paper = kA3, orientation = 0;
    double left = 5, right = 6, top = 7, bottom = 8;
    std::string title;
    DialogScript script;
    script.steps = {[&](AxComponent *frame) {
        char text[64] = "";
        GetWindowTextA(handleOf(frame), text, int(sizeof text));
        title = text;
        clickNamed(frame, "_OkButton");
    }};
    int result = 0;
    withDialogScript(&script, [&] {
        result =
            installed.get_page_setup(nullptr, &paper, &orientation, &left, &right, &top, &bottom, nullptr, 0);
    });
    // The seams outlive the test. Without this reset the marker would stay in place for whatever
    // runs next in the process.
    axSetDrawingDialogSeams(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(title, "Page Setup");
    EXPECT_EQ(paper, kA3);
    // The first and last of four different margins, so a shifted or reversed hand-over would show.
    EXPECT_EQ(left, 5.0);
    EXPECT_EQ(bottom, 8.0);
}

} // namespace
