// Tab and Shift+Tab in every dialog of the editor, opened through its
// command: one order that visits every enabled, visible control once per
// round, the pages of a tab box after the tab box itself, and the same
// order backwards with Shift+Tab.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/dialogs/analysis_dialog.h"
#include "app/dialogs/format_dialog.h"
#include "app/dialogs/insert_pause_dialog.h"
#include "app/dialogs/value_change_dialog.h"
#include "app/window/commands/label_commands.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/win/window_proc.h"

namespace {

using namespace editor_harness;

std::string classOf(HWND hwnd)
{
    char name[64] = "";
    GetClassNameA(hwnd, name, int(sizeof name));
    return name;
}

bool hasClass(HWND hwnd, const char *name) { return strcasecmp(classOf(hwnd).c_str(), name) == 0; }

// A control the user works with: buttons but group boxes, edits, lists,
// combo boxes, track bars, tab controls and canvases that take the focus.
bool isControl(HWND hwnd)
{
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    if (hasClass(hwnd, "Button")) return (style & 0x0F) != BS_GROUPBOX;
    if (hasClass(hwnd, "Edit")) return !hasClass(GetParent(hwnd), "ComboBox");
    if (hasClass(hwnd, "axCanvas")) return (style & WS_TABSTOP) != 0;
    return hasClass(hwnd, "ListBox") || hasClass(hwnd, "ComboBox") || hasClass(hwnd, "msctls_trackbar32") ||
           hasClass(hwnd, "SysTabControl32");
}

bool usable(HWND hwnd) { return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

void collectControls(HWND parent, std::vector<HWND> *out)
{
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!usable(w)) continue;
        if (isControl(w)) out->push_back(w);
        collectControls(w, out);
    }
}

// The control that has the focus: the edit part of a combo box counts as
// the combo box.
HWND focusedControl(void)
{
    HWND focus = GetFocus();
    if (focus && hasClass(focus, "Edit") && hasClass(GetParent(focus), "ComboBox")) return GetParent(focus);
    return focus;
}

std::string describe(HWND hwnd)
{
    if (!hwnd) return "(none)";
    AxComponent *component = axFindComponentOfHandle(hwnd);
    const char *name = component ? axGetName(component) : nullptr;
    char text[64] = "";
    GetWindowTextA(hwnd, text, int(sizeof text));
    return classOf(hwnd) + ":" + (name ? name : "") + ":" + text;
}

std::vector<std::string> describeAll(const std::vector<HWND> &list)
{
    std::vector<std::string> out;
    for (HWND hwnd : list) out.push_back(describe(hwnd));
    return out;
}

// Presses Tab (or Shift+Tab) count times from the first control; the
// control focused after each press.
std::vector<HWND> walk(HWND start, size_t count, bool back)
{
    SetFocus(start);
    pump();
    std::vector<HWND> seen;
    for (size_t i = 0; i < count; i++) {
        nativeTestKeyPress(VK_TAB, back ? NATIVE_TEST_SHIFT : 0);
        menu_test::pumpWithShortcuts();
        seen.push_back(focusedControl());
    }
    return seen;
}

// One round of Tab and one of Shift+Tab from the first control, on the
// page of every tab control shown in turn: what each direction reached,
// and the faults seen.
struct Walked {
    size_t rounds = 0;
    std::vector<std::string> faults;
};

// Every control reached once per round and the two directions mirror
// each other: the control before X going back is the one after which
// Tab reached X.
void checkRound(HWND dialog, const std::string &where, Walked *out)
{
    std::vector<HWND> controls;
    collectControls(dialog, &controls);
    if (controls.empty()) {
        out->faults.push_back(where + ": no control");
        return;
    }
    out->rounds++;
    size_t n = controls.size();
    std::vector<HWND> forward = walk(controls.front(), n, false);
    std::vector<HWND> backward = walk(controls.front(), n, true);
    std::set<HWND> expected(controls.begin(), controls.end());
    std::set<HWND> reached(forward.begin(), forward.end());
    std::vector<std::string> missed;
    for (HWND hwnd : controls)
        if (!reached.count(hwnd)) missed.push_back(describe(hwnd));
    if (!missed.empty() || reached.size() != n || forward.back() != controls.front())
        out->faults.push_back(where + ": Tab reached " + ::testing::PrintToString(describeAll(forward)) +
                              ", never " + ::testing::PrintToString(missed));
    // Going back from the start retraces the forward round in reverse.
    std::vector<HWND> mirrored(forward.rbegin() + 1, forward.rend());
    mirrored.push_back(controls.front());
    if (backward != mirrored)
        out->faults.push_back(where + ": Shift+Tab reached " +
                              ::testing::PrintToString(describeAll(backward)) + ", Tab " +
                              ::testing::PrintToString(describeAll(forward)));
    // A tab control leads to the page it shows.
    for (size_t i = 0; i + 1 < forward.size(); i++) {
        if (!hasClass(forward[i], "SysTabControl32")) continue;
        RECT tab, next;
        GetWindowRect(forward[i], &tab);
        GetWindowRect(forward[i + 1], &next);
        bool on_page = next.left >= tab.left && next.right <= tab.right && next.top >= tab.top &&
                       next.bottom <= tab.bottom;
        if (!on_page)
            out->faults.push_back(where + ": after the tab control comes " + describe(forward[i + 1]));
    }
}

std::vector<HWND> tabControls(HWND dialog)
{
    std::vector<HWND> all, tabs;
    collectControls(dialog, &all);
    for (HWND hwnd : all)
        if (hasClass(hwnd, "SysTabControl32")) tabs.push_back(hwnd);
    return tabs;
}

// Rounds on the first page, then on each further page of each tab
// control, turned as the user turns it (the arrow key on the tabs).
Walked walkDialog(HWND dialog)
{
    Walked out;
    checkRound(dialog, "first page", &out);
    std::vector<HWND> tabs = tabControls(dialog);
    for (size_t t = 0; t < tabs.size(); t++) {
        int pages = int(SendMessageA(tabs[t], TCM_GETITEMCOUNT, 0, 0));
        for (int page = 1; page < pages; page++) {
            SetFocus(tabs[t]);
            nativeTestKeyPress(VK_RIGHT, 0);
            menu_test::pumpWithShortcuts();
            if (SendMessageA(tabs[t], TCM_GETCURSEL, 0, 0) != page) {
                out.faults.push_back("tab control " + std::to_string(t) + " did not turn to page " +
                                     std::to_string(page));
                continue;
            }
            checkRound(dialog, "tab control " + std::to_string(t) + " page " + std::to_string(page), &out);
        }
    }
    return out;
}

class DialogTabOrderTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    std::string path;
    void TearDown() override { stopEditor(); }
    void start(void)
    {
        path = writeWav("doc.wav", 8000, 4000);
        ASSERT_TRUE(startEditor({path}));
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open.front();
    }
    void chooseMenu(const char *name)
    {
        AxComponent *entry = menu_test::find(window->frame, name);
        ASSERT_NE(entry, nullptr) << name;
        SendMessageA(axGetWindowHandleWin(window->frame), WM_COMMAND,
                     static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
        menu_test::pumpWithShortcuts();
    }
    // A modal dialog walked while it is up, then closed unanswered.
    Walked walkModal(const std::function<void()> &open)
    {
        Walked walked;
        bool shown = false;
        responder().steps = {[&](AxComponent *frame) {
            shown = true;
            pump();
            walked = walkDialog(axGetWindowHandleWin(frame));
        }};
        responder().next_step = 0;
        open();
        pump();
        if (!shown) walked.faults.push_back("no dialog came up");
        return walked;
    }
};

TEST_F(DialogTabOrderTest, TabVisitsEveryControlOfEveryDialogOnceAndShiftTabRetracesIt)
{
    start();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char *name;
        std::function<void()> open;
    };
    OvWindowRec *w = window;
    // The edits at the cursor need one inside the document.
    window->point = 10;
    window->target_channel = 0;
    auto menu = [this](const char *item) { return [this, item] { chooseMenu(item); }; };
    const std::vector<Case> cases = {
        {"generate", menu("generate")},
        {"amplify", menu("amplifyWave")},
        {"maximize", menu("maximizeWave")},
        {"bits", menu("bitConv")},
        {"rate conversion", menu("sampFreqConv")},
        {"filtering", menu("filtering")},
        {"file metadata", menu("infoDialog")},
        {"preference", menu("preferenceDialog")},
        {"properties", menu("propertyMenuItem")},
        {"spectrogram", menu("spectrogramDialog")},
        {"save by label", menu("saveByNormalLabel")},
        {"change value", [w] { ovValueChangeCB(nullptr, w); }},
        {"insert pause", [w] { ovInsertPauseDialogCB(nullptr, w); }},
        {"insert label", [w] { ovInsertLabelCB(nullptr, w); }},
        {"raw format", [this] { ovPopupFormatDialog(window->config, path.c_str()); }},
    };
    for (const Case &c : cases) {
        Walked walked = walkModal(c.open);
        EXPECT_GT(walked.rounds, 0u) << c.name;
        EXPECT_TRUE(walked.faults.empty()) << c.name << "\n" << ::testing::PrintToString(walked.faults);
    }
}

// The analysis preferences stay up beside the window (not modal).
TEST_F(DialogTabOrderTest, TheModelessAnalysisDialogHasOneOrderToo)
{
    start();
    ASSERT_NE(window, nullptr);
    chooseMenu("analysisDialog");
    pump();
    OvAnalysisDialogRec *record = ovGetAnalysisDialog();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->dialog, nullptr);
    AxComponent *frame = AX_DIALOG_BOX(record->dialog)->frame;
    Walked walked = walkDialog(axGetWindowHandleWin(frame));
    EXPECT_GT(walked.rounds, 1u) << "every page was walked";
    EXPECT_TRUE(walked.faults.empty()) << ::testing::PrintToString(walked.faults);
    axPopdownWindow(frame);
    pump();
}

} // namespace
