// The view, display-toggle and help commands of a wave window, chosen from
// the menu bar of a headless editor as the user does: the time format in
// every window and in the information line, the information area beside
// the waveform, the detail, label and log-axis toggles, the spectrogram
// submenu helpers, the about and help boxes and the plug-in information
// submenu.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/command/view_commands.h"
#include "app/settings/config.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/drawing/info_lines.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/view_state.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/slider.h"

namespace {

using editor_harness::responder;
using editor_harness::startEditor;
using editor_harness::stopEditor;
using editor_harness::writeWav;

constexpr int kRate = 8000;
constexpr int kPoints = 4000;

// The information lines the windows draw, as text.
std::vector<std::string> g_lines;
void recordLine(void *, int, int, const char *text) { g_lines.push_back(text); }

class ViewCommandsTest : public ::testing::Test {
protected:
    std::vector<OvWindowRec *> open;

    // Starts the editor on `files` small WAV files (a window each).
    void start(int files, std::vector<std::string> options = {"-width", "400", "-height", "200"})
    {
        for (int i = 0; i < files; i++)
            options.push_back(writeWav("view" + std::to_string(i) + ".wav", kRate, kPoints));
        startEditor(options);
        menu_test::enterMainLoop();
        open = menu_test::openWindows();
        ASSERT_EQ(open.size(), static_cast<size_t>(files ? files : 1));
        g_lines.clear();
        ovSetInfoStringRecorder(recordLine, nullptr);
    }
    void TearDown() override
    {
        ovSetInfoStringRecorder(nullptr, nullptr);
        stopEditor();
    }

    static AxComponent *item(OvWindowRec *window, const char *name)
    {
        return menu_test::find(window->frame, name);
    }
    // Chooses a menu item as the user does: its command reaches the frame.
    static void choose(OvWindowRec *window, const char *name)
    {
        AxComponent *entry = item(window, name);
        ASSERT_NE(entry, nullptr) << name;
        HWND frame = axGetWindowHandleWin(window->frame);
        SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
        menu_test::pumpWithShortcuts();
    }
    static int state(OvWindowRec *window, const char *name)
    {
        int value = -1;
        axGetToggleState(item(window, name), &value);
        return value;
    }
    // The last "Time:" line drawn.
    static std::string timeLine(void)
    {
        for (auto it = g_lines.rbegin(); it != g_lines.rend(); ++it)
            if (it->rfind("Time:", 0) == 0) return *it;
        return "";
    }
    // A fingerprint of the canvas pixels.
    static uint64_t canvasHash(OvWindowRec *window)
    {
        HWND canvas = axGetWindowHandleWin(window->canvas);
        uint64_t hash = 1469598103934665603ull;
        for (int y = 0; y < 200; y += 2)
            for (int x = 0; x < 400; x += 2)
                hash = (hash ^ nativeTestGetPixel(canvas, x, y)) * 1099511628211ull;
        return hash;
    }
};

// The cursor at point 1000 of an 8000 Hz file is 0.125 s in: each format
// shows that instant in its own unit, in this window's information line,
// and every window's submenu selects the same item.
TEST_F(ViewCommandsTest, TimeFormatChangesTheSettingTheInformationLineAndEveryWindowsItem)
{
    start(2);
    OvWindowRec *window = open[0], *other = open[1];
    struct Case {
        const char *item;
        int format;
        int draw_scale;
        const char *shown; // in the "Time:" line
    } cases[] = {
        {"timeFormatPoint", 2, 0, "1000 [points]"},
        {"timeFormatMsec", 1, 0, "125.000 [ms]"},
        {"timeFormatSec", 0, 1, " 0.125000 [s]"},
        {"timeFormatPoint", 2, 1, "1000 [points]"},
        {"timeFormatSeparatedSec", 3, 1, " 0:00:00.125000 [s]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        window->config->draw_scale = c.draw_scale;
        window->config->draw_grid = 0;
        window->point = 1000;
        g_lines.clear();
        choose(window, c.item);
        menu_test::pumpWithShortcuts();
        EXPECT_EQ(window->config->time_format, c.format);
        EXPECT_NE(timeLine().find(c.shown), std::string::npos) << timeLine();
        for (OvWindowRec *w : {window, other}) {
            for (const char *name :
                 {"timeFormatSec", "timeFormatMsec", "timeFormatPoint", "timeFormatSeparatedSec"})
                EXPECT_EQ(state(w, name), std::string(name) == c.item ? 1 : 0) << name;
        }
    }
}

// The information area takes its width (and the vertical scroll bar's)
// from the wave box; hiding it gives the width back.
TEST_F(ViewCommandsTest, InformationAreaToggleResizesTheWaveBox)
{
    start(1);
    OvWindowRec *window = open[0];
    ASSERT_EQ(window->info_area_flag, 0);
    ASSERT_EQ(window->info_box, nullptr);
    int frame_width = 0, frame_height = 0, box_width = 0, box_height = 0;
    ASSERT_TRUE(axGetClientSize(window->frame, &frame_width, &frame_height));
    ASSERT_TRUE(axGetSize(window->wave_box, &box_width, &box_height));
    const int bar = axGetDefaultScrollBarWidth();
    const int info = window->config->info_area_width;
    ASSERT_GT(info, 0);
    EXPECT_EQ(box_width, frame_width - bar);

    choose(window, "displayInfoArea");
    EXPECT_EQ(window->info_area_flag, 1);
    ASSERT_NE(window->info_box, nullptr);
    EXPECT_TRUE(axIsVisible(window->info_box));
    ASSERT_TRUE(axGetSize(window->wave_box, &box_width, &box_height));
    EXPECT_EQ(box_width, frame_width - bar - info);

    choose(window, "displayInfoArea");
    EXPECT_EQ(window->info_area_flag, 0);
    EXPECT_FALSE(axIsVisible(window->info_box));
    ASSERT_TRUE(axGetSize(window->wave_box, &box_width, &box_height));
    EXPECT_EQ(box_width, frame_width - bar);

    // The same for every window at once (the preferences use it).
    window->info_area_flag = 1;
    ovUpdateAllInfoAreaWidth(window);
    ASSERT_TRUE(axGetSize(window->wave_box, &box_width, &box_height));
    EXPECT_EQ(box_width, frame_width - bar - info);
    EXPECT_TRUE(axIsVisible(window->info_box));
}

// Detail and label drawing follow their check items; detail reaches the
// shown document and the setting that the next window starts from.
TEST_F(ViewCommandsTest, DetailAndLabelTogglesFollowTheirItems)
{
    start(1);
    OvWindowRec *window = open[0];
    OvWaveRec *target = ovGetTargetWave(window);
    ASSERT_NE(target, nullptr);
    for (int round = 0; round < 2; round++) {
        int detail = window->detail_flag ? 0 : 1;
        choose(window, "drawDetail");
        EXPECT_EQ(state(window, "drawDetail"), detail);
        EXPECT_EQ(window->detail_flag, detail);
        EXPECT_EQ(target->detail_flag, detail);
        EXPECT_EQ(window->config->draw_detail, detail);
        EXPECT_GT(window->first_sub_area->drawn_pos, 0) << "reloaded and drawn again";

        int label = window->draw_label ? 0 : 1;
        choose(window, "drawLabel");
        EXPECT_EQ(window->draw_label, label);
    }
}

// The log axis redraws a shown spectrogram; a time window without
// spectrogram only keeps the state.
TEST_F(ViewCommandsTest, LogFrequencyAxisRedrawsTheShownSpectrogram)
{
    start(1);
    OvWindowRec *window = open[0];
    ASSERT_EQ(window->log_axis, 0);
    choose(window, "logFrequencyAxisMenuItem");
    EXPECT_EQ(window->log_axis, 1);
    EXPECT_EQ(window->specgram, nullptr);
    choose(window, "logFrequencyAxisMenuItem");
    EXPECT_EQ(window->log_axis, 0);

    choose(window, "wideSpectrogram");
    ASSERT_TRUE(ovIsSpectrogramShown(window));
    menu_test::pumpWithShortcuts();
    uint64_t linear = canvasHash(window);
    choose(window, "logFrequencyAxisMenuItem");
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(window->log_axis, 1);
    EXPECT_NE(canvasHash(window), linear) << "the rows are spread on a log scale";
    choose(window, "logFrequencyAxisMenuItem");
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(window->log_axis, 0);
    EXPECT_EQ(canvasHash(window), linear);
}

// A frequency window related to the spectrogram's window follows its log
// axis, item included; one that already shows it is left alone.
TEST_F(ViewCommandsTest, LogFrequencyAxisReachesTheRelatedFrequencyWindow)
{
    start(2);
    OvWindowRec *window = open[0], *related = open[1];
    // The second window stands for the spectrum window an analysis opens.
    related->data_type = OV_WINDOW_FREQUENCY_DATA;
    window->related_window = related;
    choose(window, "wideSpectrogram");
    ASSERT_TRUE(ovIsSpectrogramShown(window));

    choose(window, "logFrequencyAxisMenuItem");
    EXPECT_EQ(window->log_axis, 1);
    EXPECT_EQ(related->log_axis, 1);
    EXPECT_EQ(state(related, "logFrequencyAxisMenuItem"), 1);
    EXPECT_GT(related->first_sub_area->drawn_pos, 0) << "reloaded and drawn";

    // Without spectrogram the window's own state changes only.
    choose(window, "noSpectrogram");
    choose(window, "logFrequencyAxisMenuItem");
    EXPECT_EQ(window->log_axis, 0);
    EXPECT_EQ(related->log_axis, 1);
    EXPECT_EQ(state(related, "logFrequencyAxisMenuItem"), 1);
    // The frequency window's own item.
    choose(related, "logFrequencyAxisMenuItem");
    EXPECT_EQ(related->log_axis, 0);
    window->related_window = nullptr;
    related->data_type = OV_WINDOW_TIME_DATA;
}

TEST_F(ViewCommandsTest, SpectrogramSubmenuFollowsTheWindowAndRemovingRestoresTheDocument)
{
    start(1);
    OvWindowRec *window = open[0];
    AxComponent *submenu = window->specgram_submenu;
    ASSERT_NE(submenu, nullptr);

    EXPECT_EQ(ovSelectRadioButtonSubMenu(submenu, "noSuchItem"), 0);
    EXPECT_EQ(ovSelectRadioButtonSubMenu(nullptr, "noSpectrogram"), 0);
    int keys = -1;
    for (int on : {1, 0}) {
        EXPECT_EQ(ovToggleCheckBoxSubMenu(submenu, "spectrogramDrawKeys", on), 1);
        EXPECT_EQ(ovGetCheckBoxSubMenuToggleState(submenu, &keys), 1);
        EXPECT_EQ(keys, on);
    }
    // A submenu without the keys item.
    EXPECT_EQ(ovGetCheckBoxSubMenuToggleState(window->time_format_submenu, &keys), 0);
    EXPECT_EQ(keys, 0);

    struct Case {
        int flag, kind;
        const char *selected;
    } cases[] = {
        {1, OV_SPECGRAM_KIND_NARROW, "narrowSpectrogram"},
        {1, OV_SPECGRAM_KIND_WIDE, "wideSpectrogram"},
        {1, OV_SPECGRAM_KIND_NARROW_SMOOTHED, "narrowSmoothedSpectrogram"},
        {1, OV_SPECGRAM_KIND_CQT, "cqtSpectrogram"},
        {0, OV_SPECGRAM_KIND_CQT, "noSpectrogram"},
        // An unknown kind leaves the submenu as it was.
        {1, OV_SPECGRAM_KIND_LIFTER, "noSpectrogram"},
    };
    for (const Case &c : cases) {
        window->specgram_flag = c.flag;
        window->specgram_config_flag = c.kind;
        ovUpdateSpectrogramMenu(window);
        EXPECT_EQ(state(window, c.selected), 1) << c.kind;
    }
    window->specgram_flag = 0;
    window->specgram_config_flag = 0;

    choose(window, "wideSpectrogram");
    ASSERT_NE(window->specgram, nullptr);
    ASSERT_EQ(window->first_sub_area->wave, window->specgram);
    window->amp_min = 1.0;
    window->amp_max = 5.0;
    ovRemoveSpectrogram(window, 1);
    EXPECT_EQ(window->specgram, nullptr);
    EXPECT_EQ(window->specgram_flag, 0);
    EXPECT_EQ(window->amp_max, -1.0);
    EXPECT_EQ(state(window, "noSpectrogram"), 1);
    EXPECT_EQ(window->first_sub_area->wave, window->wave) << "the document is shown again";

    // Without reset, a kept (hidden) spectrogram goes and the state stays.
    choose(window, "wideSpectrogram");
    choose(window, "noSpectrogram");
    ASSERT_NE(window->specgram, nullptr);
    window->specgram_config_flag = OV_SPECGRAM_KIND_WIDE;
    ovRemoveSpectrogram(window, 0);
    EXPECT_EQ(window->specgram, nullptr);
    EXPECT_EQ(window->specgram_config_flag, OV_SPECGRAM_KIND_WIDE);
    EXPECT_EQ(window->first_sub_area->wave, window->wave);
}

TEST_F(ViewCommandsTest, AboutBoxShowsTheVersionAndMissingHelpSaysSo)
{
    start(0);
    OvWindowRec *window = open[0];
    choose(window, "info");
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_EQ(responder().boxes[0], "About: orvane version 0.9.0-1\nAn audio file editor");
    // The tests run without installed help pages.
    choose(window, "displayHelp");
    ASSERT_EQ(responder().boxes.size(), 2u);
    EXPECT_EQ(responder().boxes[1], "Error: Can't find help file.");
}

// The submenu lists the plug-in files of the program's plugins folder, each
// item carrying its file name; an item shows the plug-in's information.
TEST_F(ViewCommandsTest, PluginInformationMenuListsTheInstalledPlugins)
{
    start(0);
    OvWindowRec *window = open[0];
    AxComponent *submenu = item(window, "pluginInfo");
    ASSERT_NE(submenu, nullptr);
    std::set<std::string> listed;
    std::vector<AxComponent *> items;
    for (AxComponent *child = axGetChild(submenu); child; child = axGetNextSibling(child)) {
        ASSERT_STREQ(axGetName(child), "pluginInfoMenu");
        const char *file = static_cast<const char *>(axGetCallbackData(child));
        ASSERT_NE(file, nullptr);
        listed.insert(std::filesystem::path(file).filename().string());
        ASSERT_NE(axGetTitle(child), nullptr);
        EXPECT_STRNE(axGetTitle(child), "");
        items.push_back(child);
    }
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::set<std::string> installed;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::filesystem::path(exe).parent_path() / "plugins"))
        if (entry.path().extension() == ".so") installed.insert(entry.path().filename().string());
    ASSERT_FALSE(installed.empty());
    for (const std::string &name : installed) EXPECT_EQ(listed.count(name), 1u) << name;

    // The WAV reader's item: its box is titled with the item's title.
    AxComponent *wav = nullptr;
    for (AxComponent *child : items)
        if (std::filesystem::path(static_cast<const char *>(axGetCallbackData(child))).filename() ==
            "input_wav.so")
            wav = child;
    ASSERT_NE(wav, nullptr);
    HWND frame = axGetWindowHandleWin(window->frame);
    SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(wav) & 0xffff), 0);
    menu_test::pumpWithShortcuts();
    ASSERT_EQ(responder().boxes.size(), 1u);
    std::string expected_title = std::string(axGetTitle(wav)) + ": ";
    EXPECT_EQ(responder().boxes[0].rfind(expected_title, 0), 0u) << responder().boxes[0];
    EXPECT_GT(responder().boxes[0].size(), expected_title.size()) << "the information text";
}

} // namespace
