// A new user's first session with the running editor, headless, by
// pointer, wheel and keyboard only: open a file, drag a selection, zoom
// in with the Ctrl wheel and the key, scroll with the wheel, add a label
// at the cursor from the popup menu and type its text in the label
// dialog, play the selection with the middle button, delete it with the
// Delete key and undo with Ctrl+Z. After each step the view, the labels
// and the samples are checked; the samples against the numpy fixture
// (tools/fixtures/editor_hand_session.py), what is played against the
// virtual-clock device's output.
//
// The same session on a real display (Xvfb, xdotool) is the GTK smoke
// program editor_hand_smoke; its pictures stay in the build folder.
#include "label_test_support.h"

#include <algorithm>
#include <cmath>

#include "app/wave/engine_state.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/window/commands/label_dialog.h"
#include "app/window/view/selection.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "base/thread.h"
#include "edit_test_support.h"
#include "tests/support/xvfb_smoke.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/param_field.h"

namespace {

using namespace label_test;

constexpr int kRate = 8000;
constexpr int64_t kLength = 4000;

std::vector<int16_t> fixtureSamples(void)
{
    std::ifstream in(std::string(AX_FIXTURE_DIR) + "/editor/hand_session.s16", std::ios::binary);
    std::vector<int16_t> samples(kLength);
    in.read(reinterpret_cast<char *>(samples.data()), kLength * 2);
    return in ? samples : std::vector<int16_t>{};
}

std::vector<int16_t> slice(const std::vector<int16_t> &v, int64_t from, int64_t to)
{
    return std::vector<int16_t>(v.begin() + from, v.begin() + to);
}

class HandSessionTest : public LabelTest {
protected:
    HWND canvasHandle(void) const { return axGetWindowHandleWin(window->canvas); }
    int clientX(int x) const
    {
        bool left = window->draw_vertical_keys == 1 && window->config->vertical_piano_keys_right != 1;
        return x + (left ? static_cast<int>(std::floor(window->keys_width + 0.5)) : 0);
    }
    void move(int x, int y, UINT buttons = 0)
    {
        nativeTestMouseMove(canvasHandle(), clientX(x), y, buttons);
        menu_test::pumpWithShortcuts();
    }
    void button(int x, int y, int which, int down)
    {
        nativeTestMouseButton(canvasHandle(), clientX(x), y, which, down, 0);
        menu_test::pumpWithShortcuts();
    }
    void key(UINT vk, UINT modifiers)
    {
        SetFocus(canvasHandle());
        nativeTestKeyPress(vk, modifiers);
        menu_test::pumpWithShortcuts();
    }
    // A click on an entry of a tracked menu, as the user points at it.
    void clickMenuEntry(AxComponent *entry)
    {
        AxComponent *menu = axGetParent(entry);
        UINT position = 0;
        for (AxComponent *c = axGetChild(menu); c && c != entry; c = axGetNextSibling(c)) position++;
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(nullptr, AX_PRIMITIVE(menu)->menu, position, &r)) << axGetName(entry);
        HWND frame = axGetWindowHandleWin(window->frame);
        POINT point = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(frame, &point);
        nativeTestMouseButton(frame, point.x, point.y, 0, 1, 0);
        nativeTestMouseButton(frame, point.x, point.y, 0, 0, 0);
    }
    // The selection's pixels follow its samples in the current view.
    void expectSelectionShown(int64_t st, int64_t ed)
    {
        EXPECT_EQ(window->sel_st, st);
        EXPECT_EQ(window->sel_ed, ed);
        EXPECT_EQ(window->sel_st_d, ovSampToDrawPos(window, double(st)));
        EXPECT_EQ(window->sel_ed_d, std::max(ovSampToDrawPos(window, double(ed)), window->sel_st_d + 1));
    }
};

TEST_F(HandSessionTest, ANewUserSelectsZoomsScrollsLabelsPlaysDeletesAndUndoes)
{
    const std::vector<int16_t> original = fixtureSamples();
    ASSERT_EQ(int64_t(original.size()), kLength);
    const std::string document = scratchFolder() + "/hand_session.wav";
    writeText(document, fileText(std::string(AX_FIXTURE_DIR) + "/editor/hand_session.wav"));

    // Open: the whole file in view, nothing selected, no labels.
    ASSERT_TRUE(startEditor({"-width", "600", "-height", "240", document}));
    menu_test::enterMainLoop();
    ASSERT_EQ(menu_test::openWindows().size(), 1u);
    window = menu_test::openWindows().front();
    strcpy(window->config->wave_state->audio_driver, "wave/virtual");
    axClearVirtualPcm();
    ASSERT_NE(window->canvas, nullptr);
    EXPECT_EQ(edit_test::samplesOf(window->wave), original);
    EXPECT_EQ(window->offset, 0);
    EXPECT_EQ(window->length, kLength);
    EXPECT_EQ(window->sel_st, -1);
    const int width = static_cast<int>(ovGetWaveformWidth(window, 1));
    const int y = window->height / 2;

    // Drag from a quarter to the middle of the canvas, right to left.
    const int x_end = width / 2, x_start = width / 4;
    move(x_end, y);
    button(x_end, y, 0, 1);
    move((x_start + x_end) / 2, y, MK_LBUTTON);
    move(x_start, y, MK_LBUTTON);
    button(x_start, y, 0, 0);
    const int64_t st = ovDrawPosToSamp(window, x_start), ed = ovDrawPosToSamp(window, x_end);
    ASSERT_GT(ed - st, 100);
    expectSelectionShown(st, ed);
    EXPECT_EQ(window->wave->sel_channel, -1);

    // Zoom in with the Ctrl wheel, then with the key (Alt+I): the view
    // narrows around its centre, the selection keeps its samples.
    const int64_t centre = window->offset + window->length / 2;
    nativeTestWheel(canvasHandle(), clientX(width / 2), y, 1, 0, NATIVE_TEST_CONTROL);
    menu_test::pumpWithShortcuts();
    const int64_t after_wheel = window->length;
    EXPECT_LT(after_wheel, kLength);
    EXPECT_NEAR(double(window->offset + window->length / 2), double(centre), 2.0);
    // The key centres on the cursor, which the pointer left at the start.
    ASSERT_EQ(window->point, st);
    key('I', NATIVE_TEST_ALT);
    EXPECT_EQ(window->length, (after_wheel + 1) / 2);
    EXPECT_NEAR(double(window->offset + window->length / 2), double(st), 2.0);
    expectSelectionShown(st, ed);

    // Scroll with the wheel: one notch moves the view by an eighth.
    const int64_t offset = window->offset, length = window->length;
    nativeTestWheel(canvasHandle(), clientX(width / 2), y, 1, 0, 0);
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(window->length, length);
    EXPECT_EQ(std::llabs(window->offset - offset), length / 8);
    expectSelectionShown(st, ed);

    // A label at the cursor from the popup: Label > Insert Label..., the
    // text typed into the dialog. The cursor is put before the selection.
    const int x_label = ovSampToDrawPos(window, double(st - 150));
    ASSERT_GT(x_label, 0);
    ASSERT_LT(x_label, width);
    move(x_label, y);
    const int64_t label_samp = window->point;
    EXPECT_EQ(label_samp, ovDrawPosToSamp(window, x_label)) << "the cursor follows the pointer";
    AxComponent *popup = menu_test::find(window->canvas, "popupMenu");
    ASSERT_NE(popup, nullptr);
    Responder &r = responder();
    r.menu_steps = {[&] { clickMenuEntry(menu_test::find(popup, "labelPopupMenu")); },
                    [&] { clickMenuEntry(menu_test::find(popup, "insertLabel")); }};
    r.next_menu_step = 0;
    std::string dialog_title;
    r.steps = {[&](AxComponent *) {
        OvLabelDialogRec *d = ovGetLabelDialog();
        ASSERT_NE(d, nullptr);
        dialog_title = axGetTitle(AX_DIALOG_BOX(d->dialog)->frame);
        axSetTextString(AX_PARAM_FIELD(d->symbol_field)->field, "");
        typeInto(AX_PARAM_FIELD(d->symbol_field)->field, "vowel");
        clickOn(AX_DIALOG_BOX(d->dialog)->buttons[0]);
    }};
    r.next_step = 0;
    button(x_label, y, 1, 1);
    button(x_label, y, 1, 0);
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(r.next_menu_step, 2u) << "the popup and its Label submenu were opened";
    EXPECT_EQ(r.next_step, 1u) << "the label dialog came up";
    EXPECT_FALSE(dialog_title.empty());
    std::vector<Label> labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    const double label_time = double(label_samp) / kRate;
    EXPECT_NEAR(labels[0].time, label_time, 0.5 / kRate);
    EXPECT_LT(labels[0].end_time, 0.0) << "a point label";
    EXPECT_TRUE(labels[0].string == "vowel" || labels[0].data == "vowel");
    expectSelectionShown(st, ed);

    // The middle button plays the selection: the device gets exactly its
    // samples.
    button(x_label, y, 2, 1);
    button(x_label, y, 2, 0);
    ASSERT_TRUE(pumpUntil([] { return ovIsAudioRecordClaimed() == 1; })) << "playing started";
    EXPECT_EQ(window->wave->play_offset, st);
    EXPECT_EQ(window->wave->play_length, ed - st + 1);
    ASSERT_TRUE(waitPlayThreadDone(window->wave, 512));
    const std::vector<int16_t> played = submittedSamples();
    // The device may be primed with silence before the first block.
    const std::vector<int16_t> selected = slice(original, st, ed + 1);
    auto found = std::search(played.begin(), played.end(), selected.begin(), selected.end());
    EXPECT_NE(found, played.end()) << "the selection's samples reached the device in order";
    menu_test::pumpWithShortcuts();

    // The new label is the active one (Delete would erase it): a click on
    // the selection's start edge lets it go and keeps the selection.
    EXPECT_EQ(window->active_label, 0);
    button(window->sel_st_d, y, 0, 1);
    button(window->sel_st_d, y, 0, 0);
    EXPECT_EQ(window->active_label, -1);
    expectSelectionShown(st, ed);

    // Delete: the selected samples go, the label before them stays.
    OvWaveRec *before = window->wave;
    key(VK_DELETE, 0);
    ASSERT_TRUE(edit_test::waitNewVersion(window, before)) << "the Delete key made a new version";
    std::vector<int16_t> expected = slice(original, 0, st);
    std::vector<int16_t> rest = slice(original, ed + 1, kLength);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(window->wave->total_length, kLength - (ed - st + 1));
    EXPECT_EQ(edit_test::samplesOf(window->wave), expected);
    labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NEAR(labels[0].time, label_time, 0.5 / kRate);
    EXPECT_LE(window->offset + window->length, window->wave->total_length) << "the view stays in the file";

    // Ctrl+Z: the samples of the file and the label where it was.
    OvWaveRec *deleted = window->wave;
    key('Z', NATIVE_TEST_CONTROL);
    ASSERT_TRUE(edit_test::waitNewVersion(window, deleted)) << "Ctrl+Z went back";
    EXPECT_EQ(window->wave->total_length, kLength);
    EXPECT_EQ(edit_test::samplesOf(window->wave), original);
    labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NEAR(labels[0].time, label_time, 0.5 / kRate);
    EXPECT_TRUE(labels[0].string == "vowel" || labels[0].data == "vowel");
}

} // namespace

// The same hands on a real display: xdotool drags a selection on
// `orvane file.wav` under Xvfb, presses Delete, then Ctrl+Z. The pictures
// of each step stay in the build folder (editor-hand-gtk/).
TEST(HandSessionOnGtk, XdotoolDragsASelectionDeletesItAndUndoesUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK smoke test cannot run";
    if (!xvfb_smoke::onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed: nothing can drag";
    std::string folder = std::string(AX_BUILD_DIR) + "/editor-hand-gtk";
    xvfb_smoke::runSmokeProgram(AX_EDITOR_HAND_SMOKE_PROGRAM, folder, "editor-hand-undone.png",
                                "1280x1024x24");
    struct stat info;
    for (const char *name : {"editor-hand-opened.png", "editor-hand-selected.png", "editor-hand-deleted.png"})
        EXPECT_EQ(stat((folder + "/" + name).c_str(), &info), 0) << name;
}
