// A big label file given with a file to open is read beside the window:
// its labels come after the window has shown, and whatever the user does
// before they come (an edit, a label of their own, a save of the labels,
// closing the window) finds them all where the file put them.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"

#include "app/wave/label_file.h"
#include "app/wave/label_format.h"
#include "app/wave/label_read_worker.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "toolkit/core/component.h"

namespace {

using namespace editor_harness;

constexpr int kRate = 8000;
constexpr int kSeconds = 4;
constexpr int kCount = 40000;         // some 2 MB: read on a worker
constexpr double kStep = 1.0 / 10000; // label i at (i + 0.5) steps: four per millisecond over 4 s

double timeOf(int i) { return (i + 0.5) * kStep; }

std::string writeBigLabelFile(const std::string &name)
{
    const std::string path = scratchFolder() + "/" + name;
    FILE *file = fopen(path.c_str(), "w");
    if (file == nullptr) return "";
    fputs("# file: x\n", file);
    for (int i = 0; i < kCount; i++)
        fprintf(file, "%.6f mark_%06d_with_some_text_to_fill_the_line\n", timeOf(i), i);
    fclose(file);
    return path;
}

// Holds every reading worker before it reads until released, so that a
// test acts while the labels are surely not in.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};
Gate g_gate;

void waitAtGate()
{
    std::unique_lock<std::mutex> lock(g_gate.mutex);
    g_gate.opened.wait(lock, [] { return g_gate.open; });
}

void openGate()
{
    {
        std::lock_guard<std::mutex> lock(g_gate.mutex);
        g_gate.open = true;
    }
    g_gate.opened.notify_all();
}

std::vector<double> normalTimes(OvWaveRec *wave)
{
    std::vector<double> times;
    OvLabelsRec *labels = wave != nullptr ? wave->labels : nullptr;
    if (labels == nullptr) return times;
    for (int i = 0; i < labels->num_buffer; i++)
        if (labels->label[i].time >= 0.0 && labels->label[i].end_time < 0.0)
            times.push_back(labels->label[i].time);
    std::sort(times.begin(), times.end());
    return times;
}

class LabelReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_gate.open = false;
        labels_ = writeBigLabelFile("big_marks.txt");
        ASSERT_FALSE(labels_.empty());
        wav_ = writeWav("big_labelled.wav", kRate, kRate * kSeconds);
    }
    void TearDown() override
    {
        openGate();
        ovSetLabelReadSeam(nullptr);
        stopEditor();
    }

    // The editor with the file and its labels, the labels held back.
    OvWindowRec *startHeld()
    {
        ovSetLabelReadSeam(waitAtGate);
        if (!startEditor({"-label", labels_, wav_})) return nullptr;
        std::vector<OvWindowRec *> shown = menu_test::openWindows();
        if (shown.size() != 1u || shown[0]->wave == nullptr) return nullptr;
        return shown[0];
    }
    bool waitForLabels(OvWindowRec *window)
    {
        return pumpUntil([&] { return ovIsLabelReadPending(window->wave) == 0 && isIdle(window); });
    }

    std::string labels_;
    std::string wav_;
};

TEST_F(LabelReadTest, TheLabelsArriveAfterTheWindowShowsAsTheFileHoldsThem)
{
    OvWindowRec *window = startHeld();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ovIsLabelReadPending(window->wave), 1);
    EXPECT_EQ(ovGetNumLabel(window->wave), 0);
    openGate();
    ASSERT_TRUE(waitForLabels(window));
    OvWaveRec *wave = window->wave;
    const std::vector<double> times = normalTimes(wave);
    ASSERT_EQ(times.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; i += 997) EXPECT_NEAR(times[i], timeOf(i), 1e-7) << i;
    EXPECT_EQ(wave->labels->label_changed, 0);
    EXPECT_STREQ(ovGetNormalLabelFileName(wave->labels), labels_.c_str());
    // The label items follow the labels that came.
    EXPECT_EQ(axGetGroupCurrentLevel(window->frame, OV_MENU_GROUP_NORMAL_LABEL), 10);
}

TEST_F(LabelReadTest, RegionLabelsArriveAsRegions)
{
    const std::string path = scratchFolder() + "/big_regions.txt";
    FILE *file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < kCount; i++)
        fprintf(file, "%.6f %.6f span_%06d_with_some_text_to_fill_the_line\n", timeOf(i),
                timeOf(i) + kStep / 4, i);
    fclose(file);
    ovSetLabelReadSeam(waitAtGate);
    ASSERT_TRUE(startEditor({"-label", path, "-reg", wav_}));
    OvWindowRec *window = menu_test::openWindows().at(0);
    EXPECT_EQ(ovIsLabelReadPending(window->wave), 1);
    openGate();
    ASSERT_TRUE(waitForLabels(window));
    EXPECT_EQ(ovGetNumRegionLabel(window->wave), kCount);
    EXPECT_EQ(ovGetNumNormalLabel(window->wave), 0);
    EXPECT_EQ(window->wave->labels->region_label_changed, 0);
    EXPECT_STREQ(ovGetRegionLabelFileName(window->wave->labels), path.c_str());
    EXPECT_EQ(axGetGroupCurrentLevel(window->frame, OV_MENU_GROUP_REGION_LABEL), 10);
}

// What a worker reads equals what a read on the window's thread gives,
// label for label, in Japanese as UTF-8 (also after a byte-order mark), as
// UTF-16 with its mark and as Shift_JIS (whose second bytes may be a
// backslash).
struct EncodedFile {
    const char *name;
    const char *code; // Python's name of the file's code
};

class LabelReadCodeTest : public LabelReadTest, public ::testing::WithParamInterface<EncodedFile> {};

std::vector<std::tuple<double, std::string, std::string>> labelsOf(OvWaveRec *wave)
{
    std::vector<std::tuple<double, std::string, std::string>> out;
    OvLabelsRec *labels = wave->labels;
    for (int i = 0; labels != nullptr && i < labels->num_buffer; i++)
        if (labels->label[i].time >= 0.0)
            out.emplace_back(labels->label[i].time, labels->label[i].string, labels->label[i].data);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_P(LabelReadCodeTest, TheWorkersLabelsEqualAReadOnTheWindowsThread)
{
    const EncodedFile &encoded = GetParam();
    const std::string path = scratchFolder() + "/big_" + encoded.name + ".txt";
    const std::string script = std::string("import sys\nwith open(sys.argv[1], 'w', encoding='") +
                               encoded.code +
                               "') as f:\n    for i in range(40000): f.write('%.6f \u8868\u793a\u30bd_%06d "
                               "\u80fd_data_\u30bd\u30bd\\n' % ((i + 0.5) / 10000, i))\n";
    const std::string command = "python3 -c \"" + script + "\" " + path;
    ASSERT_EQ(system(command.c_str()), 0) << command;
    ovSetLabelReadSeam(waitAtGate);
    ASSERT_TRUE(startEditor({"-label", path, wav_}));
    OvWindowRec *window = menu_test::openWindows().at(0);
    EXPECT_EQ(ovIsLabelReadPending(window->wave), 1);
    openGate();
    ASSERT_TRUE(waitForLabels(window));
    OvWaveRec *scratch = ovInitWave(window->wave->wave_state, nullptr, wav_.c_str(), "input_wav",
                                    "Microsoft PCM", 16, 1, 1, kRate, 1, 0);
    ASSERT_NE(scratch, nullptr);
    OvLabelFileStatus status;
    EXPECT_EQ(ovReadLabelEx(scratch, path.c_str(), -1, 0, &status), 1) << status.message;
    const auto expected = labelsOf(scratch);
    ovFreeWave(scratch, 1);
    ASSERT_EQ(expected.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(labelsOf(window->wave), expected);
    EXPECT_EQ(std::get<1>(expected.front()), "\u8868\u793a\u30bd_000000");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LabelReadCodeTest,
    ::testing::Values(EncodedFile{"utf8", "utf-8"}, EncodedFile{"utf8_mark", "utf-8-sig"},
                      EncodedFile{"utf16", "utf-16"}, EncodedFile{"shift_jis", "shift_jis"}),
    [](const ::testing::TestParamInfo<EncodedFile> &info) { return std::string(info.param.name); });

// An edit before the labels arrive: the new version holds them moved as
// the edit moves labels, and undo gives them back where they were.
TEST_F(LabelReadTest, AnEditBeforeTheLabelsArriveTakesThemAll)
{
    OvWindowRec *window = startHeld();
    ASSERT_NE(window, nullptr);
    OvWaveRec *before = window->wave;
    ovSelectRegion(window, -1, kRate, 2 * kRate - 1); // the second second
    openGate();
    ovDeleteWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitNewVersion(window, before));
    ASSERT_TRUE(waitForLabels(window));
    const std::vector<double> after = normalTimes(window->wave);
    ASSERT_EQ(after.size(), static_cast<size_t>(kCount - 10000));
    EXPECT_NEAR(after[9999], timeOf(9999), 1e-7);
    EXPECT_NEAR(after[10000], timeOf(20000) - 1.0, 1e-7);
    EXPECT_NEAR(after.back(), timeOf(kCount - 1) - 1.0, 1e-7);
    EXPECT_EQ(normalTimes(before).size(), static_cast<size_t>(kCount));
    ovUndoWaveCB(nullptr, window);
    ASSERT_EQ(window->wave, before);
    EXPECT_EQ(normalTimes(window->wave).size(), static_cast<size_t>(kCount));
}

// A label the user adds before the file's arrive stays beside them, and
// the kind stays changed: the next save of the labels keeps it.
TEST_F(LabelReadTest, ALabelAddedBeforeTheFilesArriveStaysBesideThem)
{
    OvWindowRec *window = startHeld();
    ASSERT_NE(window, nullptr);
    ASSERT_GE(ovAddLabel(window->wave, "mine", 0.12345, -1.0), 0);
    openGate();
    ASSERT_TRUE(waitForLabels(window));
    OvWaveRec *wave = window->wave;
    const std::vector<double> times = normalTimes(wave);
    ASSERT_EQ(times.size(), static_cast<size_t>(kCount + 1));
    EXPECT_TRUE(std::find(times.begin(), times.end(), 0.12345) != times.end());
    EXPECT_EQ(wave->labels->label_changed, 1);
    EXPECT_STREQ(ovGetNormalLabelFileName(wave->labels), labels_.c_str());
}

// Saving the labels before they arrive writes every one of them, never a
// file of only what happened to be in.
TEST_F(LabelReadTest, SavingTheLabelsBeforeTheyArriveWritesThemAll)
{
    OvWindowRec *window = startHeld();
    ASSERT_NE(window, nullptr);
    openGate();
    const std::string out = scratchFolder() + "/saved_marks.txt";
    OvLabelFileStatus status;
    ASSERT_EQ(ovWriteLabelEx(window->wave, "x", out.c_str(), OV_LABEL_FORMAT_SEC, 0, &status), 1)
        << status.message;
    std::ifstream in(out);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines++;
    EXPECT_EQ(lines, kCount);
}

TEST_F(LabelReadTest, ClosingTheWindowBeforeTheLabelsArriveIsSafe)
{
    for (int round = 0; round < 3; round++) {
        g_gate.open = false;
        ASSERT_NE(startHeld(), nullptr);
        openGate();
        // Every window goes at once, the worker most likely still reading.
        stopEditor();
    }
}

} // namespace
