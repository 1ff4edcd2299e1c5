// Which menu and tool items of a real wave window are enabled in each
// state of the window: no document, a document with and without a
// selection (on one channel or all), modified, processing, blocked by
// another window's process, clipboard filled, labels, several windows.
// The expectations are written out per item from the rules of the menu
// bar (an item is enabled while its level is not above its group's level
// in its window), not computed from levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/wave/engine_state.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/sense_level.h"
#include "tests/editor/editor_harness.h"
#include "tests/editor/menu_test_support.h"
#include "toolkit/core/component.h"

namespace {

using namespace editor_harness;

// The items checked, in the order of the expectation strings below.
const char *const kItems[] = {
    "open",      "openNew",         "generate",        "save",       "saveAs",     "playWave",
    "playStop",  "syncPlay",        "monauralize",     "close",      "nextWindow", "Quit",
    "cropWave",  "deleteWave",      "swapWaveChannel", "cutWave",    "copyWave",   "cat",
    "saveLabel", "saveRegionLabel", "forward",         "zoomRegion", "undoWave",   "redoWave",
    "saveTool",  "playStopTool",
};

AxComponent *findNamed(AxComponent *component, const char *name)
{
    if (!component) return nullptr;
    const char *own = axGetName(component);
    if (own && strcmp(own, name) == 0) return component;
    for (AxComponent *child = component->component.first_child; child; child = child->component.next_sibling)
        if (AxComponent *found = findNamed(child, name)) return found;
    return nullptr;
}

// "1" enabled, "0" greyed, one character per item of kItems.
std::string sensitivity(OvWindowRec *window)
{
    std::string flags;
    for (const char *name : kItems) {
        AxComponent *item = findNamed(window->frame, name);
        flags += item ? (axIsSensitive(item) ? '1' : '0') : '?';
    }
    return flags;
}

// A stereo 16-bit WAV of n points in the scratch folder.
std::string writeStereoWav(const std::string &name, int n)
{
    std::string path = scratchFolder() + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    auto put = [file](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) fputc(static_cast<int>((v >> (8 * i)) & 0xff), file);
    };
    uint32_t data_size = static_cast<uint32_t>(n) * 4;
    fwrite("RIFF", 1, 4, file);
    put(36 + data_size, 4);
    fwrite("WAVEfmt ", 1, 8, file);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(16000, 4);
    put(16000 * 4, 4);
    put(4, 2);
    put(16, 2);
    fwrite("data", 1, 4, file);
    put(data_size, 4);
    for (int i = 0; i < 2 * n; i++) put(static_cast<uint32_t>((i % 50) * 300), 2);
    return fclose(file) == 0 ? path : "";
}

class SenseLevelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Leave nothing of the test's own in the documents.
        for (OvWindowRec *window : windows())
            if (window->wave) {
                window->wave->next = nullptr;
                window->wave->modified = 0;
            }
        OvTopLevelRec *top = ovGetTopLevelRec();
        if (top && top->clipboard_window) top->clipboard_window->wave = nullptr;
        stopEditor();
    }

    std::vector<OvWindowRec *> start(const std::vector<std::string> &files)
    {
        startEditor(files);
        // The hidden clipboard window is not one of the user's windows.
        std::vector<OvWindowRec *> list;
        for (OvWindowRec *window : windows())
            if (!ovIsClipboardWindow(window)) list.push_back(window);
        for (OvWindowRec *window : list) EXPECT_NE(window->frame, nullptr);
        return list;
    }

    static void select(OvWindowRec *window, int64_t st, int64_t ed, int channel)
    {
        window->sel_st = st;
        window->sel_ed = ed;
        window->wave->sel_channel = channel;
        ovSetSelectionSenseLevel(window, 1);
    }

    static void process(OvWindowRec *window, int on)
    {
        window->wave->core->process_flag = on;
        ovSetProcessSenseLevel(window, on);
    }
};

// Columns: open openNew generate save saveAs playWave playStop syncPlay
// monauralize close nextWindow Quit cropWave deleteWave swapWaveChannel
// cutWave copyWave cat saveLabel saveRegionLabel forward zoomRegion
// undoWave redoWave saveTool playStopTool.

TEST_F(SenseLevelTest, WindowWithoutDocumentOffersOnlyOpening)
{
    std::vector<OvWindowRec *> list = start({});
    ASSERT_EQ(list.size(), 1u);
    ovUpdateWindowSenseLevel(list[0]);
    EXPECT_EQ(sensitivity(list[0]), "10100000000100000000000000");
}

TEST_F(SenseLevelTest, MonoDocumentBySelectionModificationAndUndo)
{
    std::vector<OvWindowRec *> list = start({writeWav("mono.wav", 16000, 4000)});
    ASSERT_EQ(list.size(), 1u);
    OvWindowRec *w = list[0];
    ASSERT_NE(w->wave, nullptr);
    struct Case {
        const char *name;
        void (*change)(OvWindowRec *);
        const char *flags;
    } cases[] = {
        {"no selection", [](OvWindowRec *) {}, "11101111000100000000100001"},
        {"selection on all channels", [](OvWindowRec *w) { select(w, 100, 900, -1); },
         "11101111000111011000110001"},
        {"selection on the only channel", [](OvWindowRec *w) { select(w, 100, 900, 0); },
         "11101111000110001000110001"},
        {"modified", [](OvWindowRec *w) { w->wave->modified = 1; }, "11111111000110001000110011"},
        {"an older version to undo",
         [](OvWindowRec *w) {
             static OvWaveRec older{};
             w->wave->next = &older;
         },
         "11111111000110001000111011"},
    };
    for (const Case &c : cases) {
        c.change(w);
        ovUpdateWindowSenseLevel(w);
        EXPECT_EQ(sensitivity(w), c.flags) << c.name;
    }
}

TEST_F(SenseLevelTest, StereoEditsNeedTheRightSelection)
{
    std::vector<OvWindowRec *> list = start({writeStereoWav("stereo.wav", 4000)});
    ASSERT_EQ(list.size(), 1u);
    OvWindowRec *w = list[0];
    ASSERT_NE(w->wave, nullptr);
    ASSERT_EQ(w->wave->num_channel, 2);
    ovUpdateWindowSenseLevel(w);
    // Two channels: "monauralize" is enabled even without a selection.
    EXPECT_EQ(sensitivity(w), "11101111100100000000100001");
    // One channel of two: erase-like edits and copy, not delete or cut.
    select(w, 100, 900, 1);
    EXPECT_EQ(sensitivity(w), "11101111100110001000110001");
    // All channels: delete, cut and the channel swap too.
    select(w, 100, 900, -1);
    EXPECT_EQ(sensitivity(w), "11101111100111111000110001");
    // Clearing the selection greys the selection items again.
    w->sel_st = w->sel_ed = -1;
    ovSetSelectionSenseLevel(w, 0);
    EXPECT_EQ(sensitivity(w), "11101111100100000000100001");
}

TEST_F(SenseLevelTest, ProcessGreysEverythingButStopAndComesBack)
{
    std::vector<OvWindowRec *> list = start({writeWav("mono.wav", 16000, 4000)});
    ASSERT_EQ(list.size(), 1u);
    OvWindowRec *w = list[0];
    select(w, 100, 900, -1);
    process(w, 1);
    EXPECT_EQ(ovGetNumProcess(), 1);
    EXPECT_EQ(sensitivity(w), "01100011000100000000110001");
    process(w, 0);
    EXPECT_EQ(ovGetNumProcess(), 0);
    EXPECT_EQ(sensitivity(w), "11101111000111011000110001");
}

TEST_F(SenseLevelTest, ClipboardContentsEnableConcatenation)
{
    std::vector<OvWindowRec *> list = start({writeWav("mono.wav", 16000, 4000)});
    ASSERT_EQ(list.size(), 1u);
    OvWindowRec *w = list[0];
    OvTopLevelRec *top = ovGetTopLevelRec();
    ASSERT_TRUE(top && top->clipboard_window);
    ovUpdateWindowSenseLevel(w);
    EXPECT_EQ(sensitivity(w)[17], '0') << "empty clipboard";
    // A document in the clipboard: the clipboard window's own update
    // refreshes the other windows.
    top->clipboard_window->wave = w->wave;
    ovUpdateWindowSenseLevel(top->clipboard_window);
    EXPECT_EQ(sensitivity(w)[17], '1') << "clipboard filled";
    select(w, 100, 900, -1);
    EXPECT_EQ(sensitivity(w)[17], '1') << "clipboard filled, selection";
    // Nothing is pasted while a process runs.
    process(w, 1);
    EXPECT_EQ(sensitivity(w)[17], '0') << "clipboard filled, processing";
    process(w, 0);
    EXPECT_EQ(sensitivity(w)[17], '1') << "process ended";
}

TEST_F(SenseLevelTest, LabelItemsFollowTheirKind)
{
    std::vector<OvWindowRec *> list = start({writeWav("mono.wav", 16000, 4000)});
    ASSERT_EQ(list.size(), 1u);
    OvWindowRec *w = list[0];
    ASSERT_GE(ovAddLabel(w->wave, "point", 0.01, -1.0), 0);
    ovUpdateWindowSenseLevel(w);
    EXPECT_EQ(sensitivity(w).substr(18, 2), "10") << "normal label";
    ASSERT_GE(ovAddLabel(w->wave, "region", 0.02, 0.05), 0);
    ovUpdateWindowSenseLevel(w);
    EXPECT_EQ(sensitivity(w).substr(18, 2), "11") << "both kinds";
}

TEST_F(SenseLevelTest, SeveralWindowsAndABlockingProcess)
{
    std::string path = writeWav("same.wav", 16000, 4000);
    std::vector<OvWindowRec *> list = start({path, writeWav("other.wav", 16000, 4000)});
    ASSERT_EQ(list.size(), 2u);
    OvWindowRec *a = list[0], *b = list[1];
    ovUpdateWindowSenseLevel(a);
    ovUpdateWindowSenseLevel(b);
    // Two windows: close and the window ring are enabled.
    EXPECT_EQ(sensitivity(a), "11101111011100000000100001");
    EXPECT_EQ(sensitivity(b), "11101111011100000000100001");
    // A process in a: close greys everywhere, next window stays; b is not
    // blocked (another file) and keeps its items.
    process(a, 1);
    EXPECT_EQ(sensitivity(a), "01100011001100000000100001");
    EXPECT_EQ(sensitivity(b), "11101111001100000000100001");
    // A second process, in b, while a's runs: b's own items grey too, and
    // come back when it ends although a's still runs.
    process(b, 1);
    EXPECT_EQ(ovGetNumProcess(), 2);
    EXPECT_EQ(sensitivity(b), "01100011001100000000100001");
    process(b, 0);
    EXPECT_EQ(sensitivity(b), "11101111001100000000100001");
    process(a, 0);
    EXPECT_EQ(sensitivity(b), "11101111011100000000100001");

    // Both read through one reader that is not thread safe: a process in
    // a blocks b until it ends, and only once.
    ASSERT_STREQ(b->wave->plugin_name, a->wave->plugin_name);
    int saved = a->wave->thread_safe;
    a->wave->thread_safe = 0;
    process(a, 1);
    EXPECT_EQ(b->num_blocked, 1);
    EXPECT_EQ(sensitivity(b), "00100011001100000000100001");
    process(a, 0);
    EXPECT_EQ(b->num_blocked, 0);
    EXPECT_EQ(sensitivity(b), "11101111011100000000100001");
    a->wave->thread_safe = saved;
}

} // namespace

TEST_F(SenseLevelTest, CutAndCopyComeBackWhenAClipboardEditEnds)
{
    std::vector<OvWindowRec *> list = start({writeWav("mono.wav", 16000, 4000)});
    ASSERT_EQ(list.size(), 1u);
    OvWindowRec *w = list[0];
    select(w, 100, 900, -1);
    const std::string before = sensitivity(w);
    // A paste-like edit (types 5 to 8) holds the clipboard while it runs,
    // reported as the engine reports it: started, then finished once the
    // document's process flag is down again.
    w->wave->core->process_flag = 1;
    waveProcessCallback(w->wave, 0, 0, OV_PROCESS_STARTED, 5, w);
    EXPECT_EQ(ovGetTopLevelRec()->block_flag, 1);
    w->wave->core->process_flag = 0;
    waveProcessCallback(w->wave, 0, 0, OV_PROCESS_FINISHED, 5, w);
    EXPECT_EQ(ovGetTopLevelRec()->block_flag, 0);
    EXPECT_EQ(sensitivity(w), before);
    EXPECT_EQ(sensitivity(w).substr(15, 2), "11") << "cut and copy";
}

namespace {

// The groups whose levels the windows compute, in the order of the level
// rows below.
const int kGroups[] = {0, 10, 20, 30, 40, 50, 60, 65, 70, 75, 80, 90, 100, 130};
const size_t kGroupCount = sizeof kGroups / sizeof kGroups[0];

std::vector<int> groupLevels(OvWindowRec *window)
{
    std::vector<int> levels;
    for (int group : kGroups) levels.push_back(axGetGroupCurrentLevel(window->frame, group));
    return levels;
}

// A state of a window and the level of each group of kGroups that the
// window must then hold, written out from the table of the rules.
struct LevelCase {
    const char *name;
    int window; // index into the windows started
    void (*enter)(OvWindowRec *);
    int levels[kGroupCount];
};

void restoreWindow(OvWindowRec *w)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    top->block_flag = 0;
    top->clipboard_window->wave = nullptr;
    w->sel_st = w->sel_ed = -1;
    w->data_type = OV_WINDOW_TIME_DATA;
    w->analysis_flag = 0;
    w->num_blocked = 0;
    if (w->wave) {
        w->wave->sel_channel = -1;
        w->wave->modified = 0;
    }
    for (OvWindowRec *any : windows())
        if (any->wave && any->wave->core->process_flag) {
            any->wave->core->process_flag = 0;
            ovSetProcessSenseLevel(any, 0);
        }
}

void selectAll(OvWindowRec *w)
{
    w->sel_st = 100;
    w->sel_ed = 900;
    w->wave->sel_channel = -1;
}

void fillClipboard(OvWindowRec *w) { ovGetTopLevelRec()->clipboard_window->wave = w->wave; }

} // namespace

TEST_F(SenseLevelTest, GroupLevelsOfADocumentWindowFollowTheRules)
{
    std::vector<OvWindowRec *> list =
        start({writeWav16("mono.wav", 16000, 1, std::vector<int16_t>(4000, 100)),
               writeWav16("stereo.wav", 16000, 2, std::vector<int16_t>(8000, 100)),
               writeWav16("three.wav", 16000, 3, std::vector<int16_t>(12000, 100))});
    ASSERT_EQ(list.size(), 3u);
    for (OvWindowRec *w : list) ASSERT_NE(w->wave, nullptr);
    // The label items of group 80 are in the popup menu, which the first
    // draw builds.
    menu_test::enterMainLoop();
    // Levels in the order of kGroups: 0 10 20 30 40 50 60 65 70 75 80 90 100 130.
    const LevelCase cases[] = {
        {"mono", 0, [](OvWindowRec *) {}, {20, 20, 20, 20, 20, 20, 20, 5, 20, 20, 0, 0, 0, 0}},
        {"mono, all channels selected", 0, selectAll, {30, 20, 20, 20, 30, 20, 20, 5, 40, 40, 0, 0, 0, 0}},
        {"mono, its channel selected",
         0,
         [](OvWindowRec *w) {
             selectAll(w);
             w->wave->sel_channel = 0;
         },
         {30, 20, 20, 20, 30, 20, 20, 5, 30, 30, 0, 0, 0, 0}},
        {"mono, modified",
         0,
         [](OvWindowRec *w) { w->wave->modified = 1; },
         {20, 20, 30, 20, 20, 20, 20, 5, 20, 20, 0, 0, 0, 0}},
        {"stereo", 1, [](OvWindowRec *) {}, {20, 20, 20, 20, 20, 30, 20, 5, 20, 20, 0, 0, 0, 0}},
        {"stereo, one channel selected",
         1,
         [](OvWindowRec *w) {
             selectAll(w);
             w->wave->sel_channel = 1;
         },
         {30, 20, 20, 20, 30, 30, 20, 5, 30, 30, 0, 0, 0, 0}},
        {"stereo, all channels selected", 1, selectAll, {30, 20, 20, 20, 30, 30, 20, 5, 50, 50, 0, 0, 0, 0}},
        {"three channels", 2, [](OvWindowRec *) {}, {20, 20, 20, 20, 20, 40, 20, 5, 20, 20, 0, 0, 0, 0}},
        {"processing, selection",
         0,
         [](OvWindowRec *w) {
             selectAll(w);
             w->wave->core->process_flag = 1;
             ovSetProcessSenseLevel(w, 1);
         },
         {30, 0, 0, 0, 30, 0, 10, 0, 15, 15, 0, 0, 0, 0}},
        {"processing, no selection",
         0,
         [](OvWindowRec *w) {
             w->wave->core->process_flag = 1;
             ovSetProcessSenseLevel(w, 1);
         },
         {20, 0, 0, 0, 20, 0, 10, 0, 15, 15, 0, 0, 0, 0}},
        {"blocked, selection",
         0,
         [](OvWindowRec *w) {
             selectAll(w);
             w->num_blocked = 1;
         },
         {0, 0, 0, 0, 30, 0, 20, 5, 15, 15, 0, 0, 0, 0}},
        {"clipboard filled", 0, fillClipboard, {20, 20, 20, 20, 20, 20, 20, 5, 20, 20, 0, 0, 0, 30}},
        {"clipboard filled, selection",
         0,
         [](OvWindowRec *w) {
             fillClipboard(w);
             selectAll(w);
         },
         {30, 20, 20, 20, 30, 20, 20, 5, 40, 40, 0, 0, 0, 40}},
        {"clipboard held by a paste, selection",
         0,
         [](OvWindowRec *w) {
             fillClipboard(w);
             selectAll(w);
             ovGetTopLevelRec()->block_flag = 1;
         },
         {30, 20, 20, 20, 30, 20, 20, 5, 40, 20, 0, 0, 0, 40}},
        {"clipboard filled, selection, a process in another window",
         0,
         [](OvWindowRec *w) {
             fillClipboard(w);
             selectAll(w);
             for (OvWindowRec *other : windows())
                 if (other != w && other->wave && !ovIsClipboardWindow(other)) {
                     other->wave->core->process_flag = 1;
                     ovSetProcessSenseLevel(other, 1);
                     break;
                 }
         },
         {30, 20, 20, 20, 30, 20, 10, 0, 40, 40, 0, 0, 0, 0}},
        {"frequency data, selection",
         1,
         [](OvWindowRec *w) {
             w->data_type = OV_WINDOW_FREQUENCY_DATA;
             selectAll(w);
         },
         {30, 20, 20, 10, 30, 10, 20, 5, 10, 10, 0, 0, 0, 0}},
        {"analysis window",
         1,
         [](OvWindowRec *w) { w->analysis_flag = 1; },
         {20, 20, 20, 10, 20, 10, 20, 5, 10, 10, 0, 0, 0, 0}},
        {"a normal label",
         2,
         [](OvWindowRec *w) { ovAddLabel(w->wave, "point", 0.01, -1.0); },
         {20, 20, 20, 20, 20, 40, 20, 5, 20, 20, 10, 10, 0, 0}},
        {"and a region label",
         2,
         [](OvWindowRec *w) { ovAddLabel(w->wave, "region", 0.02, 0.05); },
         {20, 20, 20, 20, 20, 40, 20, 5, 20, 20, 10, 10, 10, 0}},
    };
    for (const LevelCase &c : cases) {
        OvWindowRec *w = list[static_cast<size_t>(c.window)];
        c.enter(w);
        ovUpdateWindowSenseLevel(w);
        EXPECT_EQ(groupLevels(w), std::vector<int>(c.levels, c.levels + kGroupCount)) << c.name;
        restoreWindow(w);
    }
}

TEST_F(SenseLevelTest, GroupLevelsOfAWindowWithoutDocumentFollowTheRules)
{
    std::vector<OvWindowRec *> list = start({});
    ASSERT_EQ(list.size(), 1u);
    OvWindowRec *w = list[0];
    menu_test::enterMainLoop();
    // Levels in the order of kGroups: 0 10 20 30 40 50 60 65 70 75 80 90 100 130.
    const LevelCase cases[] = {
        {"no document", 0, [](OvWindowRec *) {}, {10, 10, 10, 10, 10, 10, 5, 5, 0, 0, 0, 0, 0, 0}},
        {"no document, blocked",
         0,
         [](OvWindowRec *w) { w->num_blocked = 1; },
         {0, 0, 0, 10, 0, 10, 5, 5, 0, 0, 0, 0, 0, 0}},
    };
    for (const LevelCase &c : cases) {
        c.enter(w);
        ovUpdateWindowSenseLevel(w);
        EXPECT_EQ(groupLevels(w), std::vector<int>(c.levels, c.levels + kGroupCount)) << c.name;
        restoreWindow(w);
    }
}

namespace {

int closeStyle(OvWindowRec *window)
{
    int style = -1;
    axGetParams(window->frame, "eCloseStyle", &style, nullptr);
    return style;
}

} // namespace

TEST_F(SenseLevelTest, FramesRefuseClosingWhileAProcessRunsInOrBlocksThem)
{
    std::vector<OvWindowRec *> list =
        start({writeWav("first.wav", 16000, 4000), writeWav("second.wav", 16000, 4000)});
    ASSERT_EQ(list.size(), 2u);
    OvWindowRec *a = list[0], *b = list[1];
    ASSERT_STREQ(a->wave->plugin_name, b->wave->plugin_name);
    const int untouched = closeStyle(b);
    const int saved = a->wave->thread_safe;
    struct Step {
        int thread_safe; // of a's reader
        OvWindowRec *window;
        int process;
        int a, b; // close styles after the step; -2: as before the first step
    } steps[] = {
        {1, a, 1, 0, -2}, // a runs, b reads through a thread-safe reader
        {1, a, 0, 3, 3},
        {0, a, 1, 0, 0}, // a's reader is not thread safe: b is blocked
        {0, a, 0, 3, 3},
    };
    for (const Step &s : steps) {
        a->wave->thread_safe = s.thread_safe;
        process(s.window, s.process);
        SCOPED_TRACE(std::to_string(s.thread_safe) + " " + std::to_string(s.process));
        EXPECT_EQ(closeStyle(a), s.a);
        EXPECT_EQ(closeStyle(b), s.b == -2 ? untouched : s.b);
    }
    a->wave->thread_safe = saved;
}
