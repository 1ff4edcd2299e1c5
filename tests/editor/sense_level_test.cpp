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

#include "app/command/sense_level.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/gui_handoff.h"
#include "app/window/top_level.h"
#include "app/window/window_rec.h"
#include "tests/editor/editor_harness.h"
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
