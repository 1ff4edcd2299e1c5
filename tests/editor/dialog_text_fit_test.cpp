// Every dialog and window of the editor, opened through its command on a
// 1024 x 768 desktop at 96 and at 192 dots per inch, in English and in
// Japanese: each text a control shows fits inside that control and inside
// the windows around it, no two texts cover each other, and no text hides
// under a field. Each page of a tab box is looked at in turn; the menu
// bars keep every menu title inside their window. The fields of a dialog
// whose body scrolls show only what they paint themselves.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/dialogs/analysis_dialog.h"
#include "app/dialogs/format_dialog.h"
#include "app/dialogs/insert_pause_dialog.h"
#include "app/dialogs/value_change_dialog.h"
#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/analysis_window.h"
#include "app/window/commands/label_dialog.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "dialog_layout_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/gdi/draw.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/win/window_proc.h"

namespace {

using namespace editor_harness;

struct Desktop {
    double scale;
    const char *language; // "" for the default
};

std::string desktopName(const Desktop &d)
{
    return std::string(d.scale > 1.0 ? "Dpi192" : "Dpi96") + (*d.language ? "Japanese" : "Default");
}

// With ORVANE_LAYOUT_PICTURES set to a folder, each window looked at is
// saved there as a picture, for a person to look at.
void savePicture(HWND hwnd, const std::string &name)
{
    const char *folder = getenv("ORVANE_LAYOUT_PICTURES");
    if (!folder || !*folder) return;
    std::string file = std::string(folder) + "/" + name + ".png";
    for (char &c : file)
        if (c == ' ') c = '_';
    nativeTestSaveWindowPng(hwnd, file.c_str());
}

void expectTextsFit(HWND hwnd, const std::string &what)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump();
    savePicture(hwnd, what);
    for (const std::string &fault : dialog_layout::textFaults(hwnd)) ADD_FAILURE() << what << ": " << fault;
}

void collectTabBoxes(AxComponent *root, std::vector<AxComponent *> *out)
{
    for (AxComponent *c = root ? axGetChild(root) : nullptr; c; c = axGetNextSibling(c)) {
        if (axIsTabBox(c)) out->push_back(c);
        collectTabBoxes(c, out);
    }
}

// The frame as it opens, then with each page of each of its tab boxes
// shown, and with the page it opened on shown again.
void expectEveryPageFits(AxComponent *frame, const std::string &what)
{
    HWND hwnd = axGetWindowHandleWin(frame);
    ASSERT_NE(hwnd, nullptr) << what;
    expectTextsFit(hwnd, what);
    std::vector<AxComponent *> tabs;
    collectTabBoxes(frame, &tabs);
    for (AxComponent *tab : tabs) {
        const int pages = static_cast<int>(SendMessageA(axGetWindowHandleWin(tab), TCM_GETITEMCOUNT, 0, 0));
        const int shown = axGetSelectedTabIndex(tab);
        for (int page = 0; page < pages; page++) {
            if (page == shown) continue;
            axMapTabItem(tab, page);
            pump();
            expectTextsFit(hwnd, what + " page " + std::to_string(page));
        }
        // The first page again: its rows come back whole.
        axMapTabItem(tab, shown);
        pump();
        expectTextsFit(hwnd, what + " page " + std::to_string(shown) + " again");
    }
}

// Each menu title of the window's bar lies inside the window.
void expectMenuBarFits(HWND hwnd, const std::string &what)
{
    HMENU bar = GetMenu(hwnd);
    ASSERT_NE(bar, nullptr) << what;
    RECT window{};
    GetWindowRect(hwnd, &window);
    const int count = GetMenuItemCount(bar);
    EXPECT_GT(count, 0) << what;
    for (int i = 0; i < count; i++) {
        RECT item{};
        ASSERT_TRUE(GetMenuItemRect(hwnd, bar, static_cast<UINT>(i), &item)) << what << " item " << i;
        char title[128] = "";
        GetMenuStringA(bar, static_cast<UINT>(i), title, sizeof title, MF_BYPOSITION);
        EXPECT_TRUE(item.left >= window.left && item.right <= window.right && item.bottom <= window.bottom)
            << what << ": menu \"" << title << "\" at " << dialog_layout::describe(item) << " in the window "
            << dialog_layout::describe(window);
    }
}

// Each field with a sunken edge (a text field, a combo box) that shows in
// the client area of outer paints every pixel it shows there: the same
// pixels come back after what lies under it is overwritten and it is drawn
// again alone, and an empty text field's inside is one colour. The faults
// found.
std::vector<std::string> stalePixelFaults(HWND outer)
{
    RECT view{};
    GetClientRect(outer, &view);
    MapWindowPoints(outer, nullptr, reinterpret_cast<POINT *>(&view), 2);
    std::vector<std::pair<HWND, bool>> fields; // and whether it is a text field
    std::function<void(HWND)> walk = [&](HWND parent) {
        for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsWindowVisible(c)) continue;
            char class_name[64] = "";
            GetClassNameA(c, class_name, sizeof class_name);
            const std::string kind = class_name;
            if ((kind == "Edit" || kind == "ComboBox") && (GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_CLIENTEDGE))
                fields.emplace_back(c, kind == "Edit");
            else
                walk(c);
        }
    };
    walk(outer);
    std::vector<std::string> faults;
    const COLORREF leftover = RGB(255, 0, 255);
    for (const auto &entry : fields) {
        const HWND field = entry.first;
        const bool text_field = entry.second;
        RECT whole{}, shown{};
        GetWindowRect(field, &whole);
        if (!IntersectRect(&shown, &whole, &view)) continue;
        POINT origin{0, 0};
        ClientToScreen(field, &origin);
        auto pixel = [&](int x, int y) { return nativeTestGetPixel(field, x - origin.x, y - origin.y); };
        std::vector<COLORREF> before;
        for (int y = shown.top; y < shown.bottom; y++)
            for (int x = shown.left; x < shown.right; x++) before.push_back(pixel(x, y));
        const RECT all = {0, 0, whole.right - whole.left, whole.bottom - whole.top};
        HBRUSH brush = CreateSolidBrush(leftover);
        HDC dc = GetWindowDC(field);
        FillRect(dc, &all, brush);
        ReleaseDC(field, dc);
        DeleteObject(HGDIOBJ(brush));
        RedrawWindow(field, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        pump();
        const std::string what = "field at " + dialog_layout::describe(whole);
        size_t at = 0, differ = 0;
        std::string first;
        for (int y = shown.top; y < shown.bottom; y++)
            for (int x = shown.left; x < shown.right; x++, at++)
                if (pixel(x, y) != before[at] && differ++ == 0)
                    first = " first at " + std::to_string(x) + "," + std::to_string(y);
        if (differ > 0)
            faults.push_back(what + ": " + std::to_string(differ) + " pixels were not its own," + first);
        RECT client{};
        GetClientRect(field, &client);
        MapWindowPoints(field, nullptr, reinterpret_cast<POINT *>(&client), 2);
        RECT inside{};
        if (!text_field || GetWindowTextLengthA(field) > 0 || GetFocus() == field ||
            !IntersectRect(&inside, &client, &view))
            continue;
        const COLORREF colour = pixel(inside.left, inside.top);
        size_t other = 0;
        for (int y = inside.top; y < inside.bottom; y++)
            for (int x = inside.left; x < inside.right; x++) other += pixel(x, y) != colour;
        if (other > 0)
            faults.push_back(what + ": " + std::to_string(other) + " pixels of its empty inside differ");
    }
    return faults;
}

class DialogTextFitTest : public ::testing::TestWithParam<Desktop> {
protected:
    OvWindowRec *window = nullptr;

    void SetUp() override
    {
        const double scale = GetParam().scale;
        nativeTestSetDisplay(static_cast<int>(1024 * scale), static_cast<int>(768 * scale), scale);
        gdiSetTextLanguage(*GetParam().language ? "ja" : nullptr);
    }
    void TearDown() override
    {
        // The default tables go back while the editor runs: its stop frees them.
        dialog_layout::useLanguage("");
        stopEditor();
        gdiSetTextLanguage(nullptr);
        nativeTestSetDisplay(1920, 1080, 1.0);
    }
    // A stereo document with a normal and a region label and a selection.
    void start(const std::vector<std::string> &options = {})
    {
        std::vector<int16_t> samples(16000);
        for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
        // The windows' menus take the language the editor starts in.
        dialog_layout::useLanguage(GetParam().language);
        std::vector<std::string> args = options;
        args.push_back(writeWav16("fit.wav", 8000, 2, samples));
        ASSERT_TRUE(startEditor(args));
        dialog_layout::useLanguage(GetParam().language);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open.front();
        ASSERT_GE(ovAddChannelLabel(window->wave, -1, "data", "normal", 0.1, -1.0), 0);
        ASSERT_GE(ovAddChannelLabel(window->wave, -1, "data", "region", 0.2, 0.4), 0);
        ovSelectRegion(window, window->wave->sel_channel, 800, 3200);
    }
    std::string name(const std::string &what) { return desktopName(GetParam()) + " " + what; }
    // Runs open with the modal dialog it shows looked at, page by page.
    void checkModal(const std::string &what, const std::function<void()> &open)
    {
        SCOPED_TRACE(what);
        bool seen = false;
        responder().steps = {[&](AxComponent *frame) {
            pump();
            seen = true;
            expectEveryPageFits(frame, name(what));
        }};
        responder().next_step = 0;
        open();
        pump();
        EXPECT_TRUE(seen) << what << " showed no dialog";
    }
    // Runs open and looks at the modeless dialog it leaves on the screen.
    void checkModeless(const std::string &what, const std::function<void()> &open,
                       const std::function<AxComponent *()> &dialog)
    {
        SCOPED_TRACE(what);
        open();
        pump();
        AxComponent *shown = dialog();
        ASSERT_NE(shown, nullptr) << what << " showed no dialog";
        expectEveryPageFits(AX_DIALOG_BOX(shown)->frame, name(what));
        axPopdownWindow(shown);
        pump();
    }
    void choose(const char *item)
    {
        AxComponent *entry = menu_test::find(window->frame, item);
        ASSERT_NE(entry, nullptr) << item;
        SendMessageA(axGetWindowHandleWin(window->frame), WM_COMMAND,
                     static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
        menu_test::pumpWithShortcuts();
    }
};

TEST_P(DialogTextFitTest, EveryDialogShowsItsTextsWhole)
{
    start();
    ASSERT_NE(window, nullptr);
    for (const char *item : {"generate", "propertyMenuItem", "amplifyWave", "maximizeWave", "bitConv",
                             "sampFreqConv", "filtering", "infoDialog", "preferenceDialog",
                             "spectrogramDialog", "saveByNormalLabel", "saveByRegionLabel"})
        checkModal(item, [&] { choose(item); });
    checkModeless(
        "analysisDialog", [&] { choose("analysisDialog"); },
        [] { return ovGetAnalysisDialog() ? ovGetAnalysisDialog()->dialog : nullptr; });
    window->point = 100;
    window->target_channel = 0;
    checkModal("value change", [&] { ovValueChangeCB(nullptr, window); });
    checkModal("insert pause", [&] { ovInsertPauseDialogCB(nullptr, window); });
    checkModal("insert label", [&] { ovPopupLabelDialog(window, -1); });
    checkModal("change label", [&] { ovPopupLabelDialog(window, 1); });
    const std::string raw = scratchFolder() + "/fit.raw";
    if (FILE *file = fopen(raw.c_str(), "wb")) {
        const char bytes[64] = {};
        fwrite(bytes, 1, sizeof bytes, file);
        fclose(file);
    }
    checkModal("raw file format", [&] { ovPopupFormatDialog(window->config, raw.c_str()); });
}

// The information area stands beside the canvas: its pages' texts are
// looked at too.
TEST_P(DialogTextFitTest, WaveAndAnalysisWindowsShowTheirMenusAndTextsWhole)
{
    start({"-info"});
    ASSERT_NE(window, nullptr);
    expectMenuBarFits(axGetWindowHandleWin(window->frame), name("wave window"));
    expectEveryPageFits(window->frame, name("wave window"));

    OvWindowRec *analysis = ovAnalysisWindow(window, 800, 512, 0, 0);
    ASSERT_NE(analysis, nullptr);
    pump();
    expectMenuBarFits(axGetWindowHandleWin(analysis->frame), name("analysis window"));
    expectEveryPageFits(analysis->frame, name("analysis window"));
}

// On a small screen at a large scale the File Metadata dialog scrolls its
// body: its fields show only what they paint, as it opens and scrolled to
// its far end, where fields come into view that never showed before.
TEST_P(DialogTextFitTest, FieldsOfAScrolledDialogShowNoStalePixels)
{
    nativeTestSetDisplay(1024, 768, GetParam().scale);
    start();
    ASSERT_NE(window, nullptr);
    bool seen = false;
    responder().steps = {[&](AxComponent *frame) {
        pump();
        seen = true;
        HWND hwnd = axGetWindowHandleWin(frame);
        std::vector<HWND> boxes;
        dialog_layout::collectScrollingBoxes(hwnd, &boxes);
        if (GetParam().scale > 1.0) {
            ASSERT_FALSE(boxes.empty());
        }
        // A dialog that fits is looked at whole.
        const std::vector<HWND> views = boxes.empty() ? std::vector<HWND>{hwnd} : boxes;
        for (HWND view : views)
            for (const std::string &fault : stalePixelFaults(view)) ADD_FAILURE() << "as it opens, " << fault;
        if (boxes.empty()) return;
        for (HWND box : boxes) {
            SendMessageA(box, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
            SendMessageA(box, WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
        }
        pump();
        savePicture(hwnd, name("infoDialog scrolled"));
        for (HWND box : boxes)
            for (const std::string &fault : stalePixelFaults(box)) ADD_FAILURE() << "scrolled, " << fault;
    }};
    responder().next_step = 0;
    choose("infoDialog");
    pump();
    EXPECT_TRUE(seen) << "infoDialog showed no dialog";
}

INSTANTIATE_TEST_SUITE_P(Desktops, DialogTextFitTest,
                         ::testing::Values(Desktop{1.0, ""}, Desktop{2.0, ""}, Desktop{1.0, "ja_JP.utf8"},
                                           Desktop{2.0, "ja_JP.utf8"}),
                         [](const ::testing::TestParamInfo<Desktop> &info) {
                             return desktopName(info.param);
                         });

} // namespace
