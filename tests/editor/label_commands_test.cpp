// The label commands on the real editor, headless: labels placed at the
// cursor and from the selection, divided, joined, selected and erased
// through the popup commands; label files opened and saved through the
// file menu and its choosers, the written files compared with files made
// from the layouts' rules (tools/fixtures/editor_label_commands.py).
#include "label_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/wave/engine_state.h"
#include "app/wave/label_file.h"
#include "app/window/commands/label_commands.h"
#include "app/window/commands/label_search.h"
#include "app/window/view/selection.h"

namespace {

using namespace label_test;

const std::string kFixtures = std::string(AX_FIXTURE_DIR) + "/editor/label_commands/";

bool sawBox(const std::vector<std::string> &boxes, const std::string &text)
{
    for (const std::string &box : boxes)
        if (box.find(text) != std::string::npos) return true;
    return false;
}

// A two-channel 8000 Hz document: channel 1 holds 1000 in its first half
// and -2500 in its second, channel 2 holds 7.
std::string twoLevelDocument(const char *name, int frames)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; i++) {
        samples.push_back(static_cast<int16_t>(i < frames / 2 ? 1000 : -2500));
        samples.push_back(7);
    }
    return writeWav16(name, 8000, 2, samples);
}

class LabelCommandsTest : public LabelTest {};

TEST_F(LabelCommandsTest, LabelsAtTheCursorCarryTheSampleValueOfIntegerAndFloatDocuments)
{
    std::vector<float> huge(800, 3.0e38f);
    huge[1] = 3.4028234663852886e38f; // the largest float
    start({twoLevelDocument("levels.wav", 8000), writeFloatWav("huge.wav", 8000, huge)});
    OvWindowRec *int_window = open_windows[0];
    OvWindowRec *float_window = open_windows[1];
    ASSERT_EQ(ovIsWaveDouble(float_window->wave), 1);
    struct Case {
        const char *name;
        OvWindowRec *window;
        int64_t point;
        bool value;
        const char *text; // what the label reads
    } cases[] = {
        {"plain label at the cursor", int_window, 2000, false, ""},
        {"value of the first half", int_window, 1000, true, "1000"},
        {"value of the second half", int_window, 6000, true, "-2500"},
        // "%.6f" of the largest float: 46 characters, well inside the text.
        {"largest float", float_window, 1, true, "340282346638528859811704183484516925440.000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window = c.window;
        clearLabels();
        cursorAt(c.point);
        command(c.value ? ovInsertValueLabelCB : ovInsertSimpleLabelCB);
        std::vector<Label> labels = labelsOf(window);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_DOUBLE_EQ(labels[0].time, static_cast<double>(c.point) / 8000.0);
        EXPECT_EQ(labels[0].end_time, -1.0);
        EXPECT_EQ(labels[0].channel, -1);
        EXPECT_EQ(labels[0].string, c.text);
        EXPECT_EQ(window->active_label, 0) << "the new label is the one worked on";
    }
}

TEST_F(LabelCommandsTest, RegionLabelsAreMadeDividedJoinedSelectedAndErased)
{
    start({writeWav("long.wav", 8000, 40000)}); // 5 s
    OvWaveRec *wave = window->wave;

    // From the selection, with the cursor moved to its start.
    answers({});
    window->sel_st = -1;
    window->sel_ed = -1;
    command(ovSetRegionLabelCB);
    EXPECT_TRUE(sawBox(boxes(), "Please set a region.")) << "no selection";
    ovSelectRegion(window, -1, 8000, 15999);
    command(ovSetRegionLabelCB);
    std::vector<Label> labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(labels[0].time, 1.0);
    EXPECT_DOUBLE_EQ(labels[0].end_time, 15999.0 / 8000.0);
    EXPECT_EQ(window->point, 8000);

    // Divided at a cursor inside; outside every region nothing changes.
    cursorAt(12000);
    command(ovDivideRegionLabelRegionCB);
    labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_DOUBLE_EQ(labels[0].end_time, 1.5);
    EXPECT_DOUBLE_EQ(labels[1].time, 1.5);
    EXPECT_DOUBLE_EQ(labels[1].end_time, 15999.0 / 8000.0);
    answers({});
    cursorAt(30000);
    command(ovDivideRegionLabelRegionCB);
    EXPECT_EQ(labelsOf(window).size(), 2u);
    EXPECT_TRUE(sawBox(boxes(), "Can't find labels.")) << "cursor outside";

    // Joined from the end of the first label: "a" [1, 2] + "b" [3, 4].
    struct Join {
        const char *first;
        const char *joined;
    } joins[] = {{"a", "a b"}, {"", "b"}};
    for (const Join &j : joins) {
        SCOPED_TRACE(j.first);
        clearLabels();
        ASSERT_GE(ovAddChannelLabel(wave, 1, "d", j.first, 1.0, 2.0), 0);
        ASSERT_GE(ovAddChannelLabel(wave, 1, "e", "b", 3.0, 4.0), 0);
        cursorAt(16000);
        command(ovCatRegionLabelsRegionCB);
        labels = labelsOf(window);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_DOUBLE_EQ(labels[0].time, 1.0);
        EXPECT_DOUBLE_EQ(labels[0].end_time, 4.0);
        EXPECT_EQ(labels[0].string, j.joined);
        EXPECT_EQ(labels[0].data, "d");
        EXPECT_EQ(labels[0].channel, -1) << "a joined label is for all channels";
    }

    // Select between normal labels at 1 s and 3 s (channel 2 of a mono
    // document is never asked for: channel -1).
    clearLabels();
    ASSERT_GE(ovAddChannelLabel(wave, -1, "", "p", 1.0, -1.0), 0);
    ASSERT_GE(ovAddChannelLabel(wave, -1, "", "q", 3.0, -1.0), 0);
    struct Between {
        int64_t cursor;
        int64_t sel_st, sel_ed;
    } betweens[] = {{16000, 8000, 24000}, {4000, 0, 8000}, {36000, 24000, 39999}};
    for (const Between &b : betweens) {
        SCOPED_TRACE(b.cursor);
        cursorAt(b.cursor);
        command(ovSelectBetweenLabelsCB);
        EXPECT_EQ(window->sel_st, b.sel_st);
        EXPECT_EQ(window->sel_ed, b.sel_ed);
    }

    // Erasing the label near the cursor asks first; the setting skips it.
    struct Erase {
        const char *name;
        int prompt;
        std::vector<int> answer;
        size_t boxes;
        size_t left;
    } erases[] = {
        {"Cancel keeps it", 1, {IDCANCEL}, 1, 2},
        {"OK erases", 1, {IDOK}, 1, 1},
        {"no question", 0, {}, 0, 0},
    };
    for (const Erase &e : erases) {
        SCOPED_TRACE(e.name);
        window->config->erase_label_prompt = e.prompt;
        cursorAt(e.left == 0 ? 24000 : 8000);
        answers(e.answer);
        command(ovEraseLabelCB);
        EXPECT_EQ(boxes().size(), e.boxes);
        if (e.boxes) {
            EXPECT_EQ(boxes()[0], "Erase Label: Really erase the label?\nYou can't undo this processing.");
        }
        EXPECT_EQ(labelsOf(window).size(), e.left);
    }
    window->config->erase_label_prompt = 1;
    answers({});
    command(ovSelectBetweenLabelsCB);
    EXPECT_TRUE(sawBox(boxes(), "Can't find labels.")) << "no labels left";

    // A region label's range selected from the cursor at its end; the
    // labels starting inside a selection erased; the active label erased
    // (the Delete key).
    ASSERT_GE(ovAddChannelLabel(wave, 0, "", "r", 1.0, 2.0), 0);
    ASSERT_GE(ovAddChannelLabel(wave, -1, "", "p", 3.0, -1.0), 0);
    ASSERT_GE(ovAddChannelLabel(wave, -1, "", "q", 4.0, -1.0), 0);
    cursorAt(16000);
    command(ovSetRegionLabelAsRegionCB);
    EXPECT_EQ(window->sel_st, 8000);
    EXPECT_EQ(window->sel_ed, 16000);
    window->config->erase_label_prompt = 0;
    ovSelectRegion(window, -1, 7000, 25000);
    command(ovEraseLabelRegionCB);
    labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].string, "q");
    window->active_label = 0;
    EXPECT_EQ(ovEraseActiveLabel(window), 1);
    EXPECT_TRUE(labelsOf(window).empty());
    EXPECT_EQ(window->active_label, -1);

    // One normal label per window: inserting again moves the active one,
    // and with no active label there is nothing to move.
    window->label_support_flags = OV_LABEL_SUPPORT_DEFAULT & ~OV_LABEL_SUPPORT_MULTIPLE_NORMAL;
    cursorAt(8000);
    command(ovInsertSimpleLabelCB);
    cursorAt(24000);
    command(ovInsertSimpleLabelCB);
    labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_DOUBLE_EQ(labels[0].time, 3.0);
    window->active_label = -1;
    answers({});
    cursorAt(32000);
    command(ovInsertSimpleLabelCB);
    EXPECT_TRUE(sawBox(boxes(), "Can't find an active label."));
    EXPECT_DOUBLE_EQ(labelsOf(window)[0].time, 3.0);
    window->label_support_flags = OV_LABEL_SUPPORT_DEFAULT;
    window->config->erase_label_prompt = 1;
}

class LabelFileTest : public LabelTest {
protected:
    std::string folder;

    void SetUp() override { folder = scratchFolder(); }

    // The fixture's labels.
    void addFixtureLabels(void)
    {
        OvWaveRec *wave = window->wave;
        clearLabels();
        ASSERT_GE(ovAddChannelLabel(wave, -1, "d0", "onset", 0.25, -1.0), 0);
        ASSERT_GE(ovAddChannelLabel(wave, 1, "d1", "two words", 0.5, -1.0), 0);
        ASSERT_GE(ovAddChannelLabel(wave, -1, "", "", 0.75, -1.0), 0);
        ASSERT_GE(ovAddChannelLabel(wave, -1, "x", "vowel", 0.1, 0.3), 0);
        ASSERT_GE(ovAddChannelLabel(wave, 0, "y", "b", 0.4, 0.6), 0);
    }
};

TEST_F(LabelFileTest, SaveAsWritesEachFormatAndOpenReplacesOnlyOnSuccess)
{
    start({twoLevelDocument("take.wav", 8000)});
    addFixtureLabels();
    OvLabelsRec *store = ovGetLabels(window->wave);
    struct Save {
        const char *item;
        int format;
        const char *fixture;
    } saves[] = {
        {"saveAsLabel", OV_LABEL_FORMAT_SEC, "normal_seconds.txt"},
        {"saveAsLabel", OV_LABEL_FORMAT_POINT, "normal_points.txt"},
        {"saveAsLabel", OV_LABEL_FORMAT_ESPS, "normal_esps.txt"},
        {"saveAsRegionLabel", OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC_WITH_DATA, "region_indexed_data.txt"},
    };
    for (const Save &s : saves) {
        SCOPED_TRACE(s.fixture);
        const std::string path = folder + "/" + s.fixture;
        unlink(path.c_str());
        answers({}, {{path, s.format}});
        choose(s.item);
        EXPECT_EQ(responder().choosers.size(), 1u);
        EXPECT_EQ(fileText(path), fileText(kFixtures + s.fixture));
        const bool region = strcmp(s.item, "saveAsRegionLabel") == 0;
        EXPECT_EQ(region ? ovGetRegionLabelFormat(store) : ovGetNormalLabelFormat(store), s.format);
        EXPECT_STREQ(region ? ovGetRegionLabelFileName(store) : ovGetNormalLabelFileName(store),
                     path.c_str());
    }
    // The save-as chooser cancelled: nothing written, nothing said.
    const std::string untouched = folder + "/never.txt";
    answers({}, {});
    choose("saveAsLabel");
    EXPECT_EQ(responder().choosers.size(), 1u);
    EXPECT_TRUE(boxes().empty());
    EXPECT_NE(access(untouched.c_str(), F_OK), 0);

    // Opening while normal labels exist asks about them first; a line that
    // is no label is passed over without a word, and the file's labels
    // replace the normal ones.
    const std::string broken = folder + "/broken.txt";
    writeText(broken, "0.1 fine\nthis is not a label\n");
    const size_t regions = ovGetNumRegionLabel(window->wave);
    answers({IDNO}, {{broken, OV_LABEL_FORMAT_SEC}});
    choose("openLabel");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Save Changes: ", 0), 0u) << boxes()[0];
    ASSERT_EQ(ovGetNumNormalLabel(window->wave), 1);
    EXPECT_EQ(static_cast<size_t>(ovGetNumRegionLabel(window->wave)), regions);
    EXPECT_STREQ(ovGetNormalLabelFileName(window->wave->labels), broken.c_str());

    // Cancel at the question: no chooser.
    answers({IDCANCEL}, {{broken, OV_LABEL_FORMAT_SEC}});
    choose("openLabel");
    EXPECT_TRUE(responder().choosers.empty());

    // A points file under a Japanese name replaces the normal labels only.
    const std::string japanese = folder + "/ラベル.txt";
    writeText(japanese, fileText(kFixtures + "normal_points.txt"));
    answers({IDNO}, {{japanese, OV_LABEL_FORMAT_POINT}});
    choose("openLabel");
    std::vector<Label> after = labelsOf(window);
    ASSERT_EQ(after.size(), 5u) << "three normal and two region labels";
    EXPECT_EQ(ovGetNumRegionLabel(window->wave), 2);
    EXPECT_STREQ(ovGetNormalLabelFileName(store), japanese.c_str());
    EXPECT_EQ(window->wave->wave_state->label_format, OV_LABEL_FORMAT_POINT)
        << "the type chosen becomes the default";
    window->wave->wave_state->label_format = OV_LABEL_FORMAT_SEC;

    // A file without any label: the open fails with the path named, and
    // the normal labels are gone.
    const std::string empty = folder + "/nothing.txt";
    writeText(empty, "this is not a label\n");
    answers({IDNO}, {{empty, OV_LABEL_FORMAT_SEC}});
    choose("openLabel");
    EXPECT_TRUE(sawBox(boxes(), "Can't open file: " + empty + "\n" + empty +
                                    ": no line holds labels in the format \"Seconds\" (line 1 is the first "
                                    "that does not)"))
        << "the path named, and why";
    EXPECT_EQ(ovGetNumNormalLabel(window->wave), 0);
    EXPECT_EQ(ovGetNumRegionLabel(window->wave), 2);
}

// Open Label on a named pipe waited for a writer for ever, the window
// frozen: the pipe is refused at once, its cause named, and the labels
// stay. (A watchdog opens the pipe's other end after a deadline, so that
// such a wait ends in a failed test instead of a hung one.)
TEST_F(LabelFileTest, OpenLabelRefusesANamedPipeAtOnce)
{
    start({twoLevelDocument("take.wav", 8000)});
    addFixtureLabels();
    const int normal = ovGetNumNormalLabel(window->wave);
    const std::string pipe = folder + "/pipe.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (finished.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) return;
        const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
    });
    answers({IDNO}, {{pipe, OV_LABEL_FORMAT_SEC}});
    choose("openLabel");
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    EXPECT_TRUE(
        sawBox(boxes(), "Can't open file: " + pipe + "\n" + pipe + ": it is a named pipe, not a label file"))
        << (boxes().empty() ? "" : boxes().back());
    EXPECT_EQ(ovGetNumNormalLabel(window->wave), normal);
    EXPECT_EQ(ovGetNormalLabelFileName(window->wave->labels), nullptr);
}

// A label file that began with a byte-order mark lost its first label
// without a word when opened, and Save Label then wrote the file without
// it: all its labels come in now, and the save writes them all. A UTF-16
// file whose bytes break that form is refused with the form named, and the
// labels stay.
TEST_F(LabelFileTest, OpenLabelReadsAMarkedFileWholeAndNamesAFormItCannotRead)
{
    start({twoLevelDocument("take.wav", 8000)});
    clearLabels();
    const std::string marked = folder + "/marked.txt";
    writeText(marked, "\xef\xbb\xbf"
                      "0.1\ta\n0.2\tb\n0.3\tc\n0.4\td\n0.5\te\n0.6\tf\n");
    answers({}, {{marked, OV_LABEL_FORMAT_SEC}});
    choose("openLabel");
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    ASSERT_EQ(ovGetNumNormalLabel(window->wave), 6);
    EXPECT_EQ(labelsOf(window).front().time, 0.1);
    EXPECT_EQ(labelsOf(window).front().string, "a");

    // Save Label writes the file it came from (or asks for a name first,
    // answered with the same file).
    answers({}, {{marked, OV_LABEL_FORMAT_SEC}});
    choose("saveLabel");
    EXPECT_EQ(fileText(marked).substr(fileText(marked).find('\n') + 1),
              "0.100000 a \"\"\n0.200000 b \"\"\n0.300000 c \"\"\n0.400000 d \"\"\n0.500000 e \"\"\n"
              "0.600000 f \"\"\n");

    const std::string broken = folder + "/broken16.txt";
    writeText(broken, std::string("\xff\xfe"
                                  "0\0.\0"
                                  "5\0 \0a\0\n\0\x00\xd8",
                                  16));
    answers({IDNO}, {{broken, OV_LABEL_FORMAT_SEC}});
    choose("openLabel");
    EXPECT_TRUE(sawBox(boxes(), "Can't read the label file " + broken + ": it is not valid UTF-16LE text."))
        << (boxes().empty() ? "" : boxes().back());
    EXPECT_EQ(ovGetNumNormalLabel(window->wave), 6);
}

// Save Label refused for one label past what the points formats hold said
// only "a label time cannot be written": the box names that label, its
// time and the limit, and the file keeps what it held.
TEST_F(LabelFileTest, SaveLabelRefusedForAFarLabelNamesItInTheBox)
{
    start({twoLevelDocument("take.wav", 8000)});
    clearLabels();
    ASSERT_GE(ovAddChannelLabel(window->wave, -1, "", "near", 0.5, -1.0), 0);
    const std::string points = folder + "/points.txt";
    answers({}, {{points, OV_LABEL_FORMAT_POINT}});
    choose("saveAsLabel");
    ASSERT_TRUE(boxes().empty()) << boxes().front();
    const std::string saved = fileText(points);
    ASSERT_NE(saved.find("\n4000 near"), std::string::npos) << saved;

    const double far = static_cast<double>((int64_t{1} << 50) + 8000) / 8000.0;
    ASSERT_GE(ovAddChannelLabel(window->wave, -1, "", "far away", far, -1.0), 0);
    answers({});
    choose("saveLabel");
    EXPECT_TRUE(responder().choosers.empty());
    ASSERT_EQ(boxes().size(), 1u);
    const std::string &box = boxes()[0];
    for (const char *part : {"Can't save file.", "the label \"far away\" at 140737488356.328 s",
                             "(1125899906850624 points at 8000 Hz)", "holds at most 2^50 points"})
        EXPECT_NE(box.find(part), std::string::npos) << part << " in\n" << box;
    EXPECT_EQ(fileText(points), saved);
}

TEST_F(LabelFileTest, SaveOfANeverSavedKindOpensTheChooserWhenTheSettingsAskForIt)
{
    start({twoLevelDocument("take.wav", 8000)});
    const std::string named = folder + "/named.txt";
    writeText(named, fileText(kFixtures + "normal_seconds.txt"));
    struct Case {
        const char *name;
        int setting;
        size_t choosers;
    } cases[] = {{"setting 1: chooser although named", 1, 1}, {"setting 0: written to the name", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read, not saved: the kind has a name but no saved flag.
        clearLabels();
        ASSERT_EQ(ovReadLabel(window->wave, named.c_str(), OV_LABEL_FORMAT_SEC, 0), 1);
        ovGetLabels(window->wave)->label_saved = 0; // as after opening the document
        window->config->show_dialog_in_first_label_save = c.setting;
        const std::string chosen = folder + "/chosen.txt";
        unlink(chosen.c_str());
        answers({}, {{chosen, -1}});
        choose("saveLabel");
        EXPECT_EQ(responder().choosers.size(), c.choosers);
        EXPECT_EQ(access(chosen.c_str(), F_OK) == 0, c.choosers == 1);
        EXPECT_EQ(fileText(c.choosers ? chosen : named), fileText(kFixtures + "normal_seconds.txt"));
        EXPECT_EQ(ovIsNormalLabelSaved(ovGetLabels(window->wave)), 1);
    }
    window->config->show_dialog_in_first_label_save = 0;

    // Clearing asks; Yes clears that kind and forgets its file.
    ASSERT_GE(ovAddChannelLabel(window->wave, -1, "", "r", 0.1, 0.2), 0);
    answers({IDNO});
    choose("clearLabel");
    EXPECT_EQ(ovGetNumNormalLabel(window->wave), 3);
    answers({IDYES});
    choose("clearLabel");
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(ovGetNumNormalLabel(window->wave), 0);
    EXPECT_EQ(ovGetNumRegionLabel(window->wave), 1);
    EXPECT_EQ(ovGetNormalLabelFileName(ovGetLabels(window->wave)), nullptr);
    // The file still holds the saved labels: the cleared kind is a change
    // that is not saved.
    EXPECT_EQ(ovIsNormalLabelChanged(ovGetLabels(window->wave)), 1);
    EXPECT_EQ(ovIsNormalLabelSaved(ovGetLabels(window->wave)), 0);

    // Saving with no label at all is refused with a message.
    clearLabels();
    answers({});
    EXPECT_EQ(ovSaveLabel(window, 1, 0), 0);
    EXPECT_TRUE(sawBox(boxes(), "Can't find data."));
}

} // namespace
