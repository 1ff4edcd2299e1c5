// Extraction and autosave on the real editor, headless: a selection
// extracted into a new window (samples, labels, spectrogram), selections
// autosaved as numbered piece files with the region label file recording
// their origin, compared with numpy slices and a label file written from
// the layout's rules (tools/fixtures/editor_extraction.py); name clashes,
// the autosave folder, unsaved documents, the clearing question and failed
// writes.
#include "label_test_support.h"

#include "edit_test_support.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "app/wave/label_file.h"
#include "app/wave/safe_save.h"
#include "app/window/commands/extraction.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/frame/canvas_input.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/scroll.h"
#include "app/window/view/selection.h"
#include "base/path.h"
#include "base/replace_file.h"
#include "toolkit/core/component.h"

namespace {

using namespace label_test;
namespace fs = std::filesystem;

const std::string kFixtures = std::string(AX_FIXTURE_DIR) + "/editor/extraction/";
constexpr int kChannels = 2;
constexpr int64_t kFrames = 3000;

struct Selection {
    int64_t a, b;
};

std::vector<Selection> fixtureSelections()
{
    std::vector<Selection> out;
    std::istringstream in(fileText(kFixtures + "selections.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Selection s{};
        std::istringstream fields(line);
        fields >> s.a >> s.b;
        out.push_back(s);
    }
    return out;
}

std::vector<int16_t> decode16(const std::string &bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                      static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i + 1])) << 8);
    return out;
}

// The numpy slices of the fixture, one per selection.
std::vector<std::vector<int16_t>> fixturePieces(const std::vector<Selection> &selections)
{
    const std::vector<int16_t> all = decode16(fileText(kFixtures + "pieces.s16"));
    std::vector<std::vector<int16_t>> out;
    size_t at = 0;
    for (const Selection &s : selections) {
        const size_t values = static_cast<size_t>(std::llabs(s.b - s.a) + 1) * kChannels;
        if (at + values > all.size()) break;
        out.emplace_back(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + values));
        at += values;
    }
    return out;
}

// The interleaved samples of a 16-bit PCM WAV file, read from its chunks.
std::vector<int16_t> wavSamples(const std::string &path)
{
    const std::string bytes = fileText(path);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return {};
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        uint32_t size = 0;
        for (int i = 0; i < 4; i++)
            size |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 4 + i])) << (8 * i);
        if (id == "data") return decode16(bytes.substr(at + 8, size));
        at += 8 + size + (size & 1);
    }
    return {};
}

std::string copyTo(const std::string &folder, const std::string &name)
{
    fs::create_directories(folder);
    const std::string path = folder + "/" + name;
    writeText(path, fileText(kFixtures + "song.wav"));
    return path;
}

bool sawBox(const std::vector<std::string> &boxes, const std::string &text)
{
    for (const std::string &box : boxes)
        if (box.find(text) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string> &boxes)
{
    std::string text;
    for (const std::string &box : boxes) text += "[" + box + "] ";
    return text;
}

class ExtractionTest : public LabelTest {
protected:
    // The windows the last command made.
    std::vector<OvWindowRec *> newWindows(const std::vector<OvWindowRec *> &before)
    {
        std::vector<OvWindowRec *> out;
        for (OvWindowRec *w : windows())
            if (std::find(before.begin(), before.end(), w) == before.end()) out.push_back(w);
        return out;
    }

    // Autosaves a .. b of the window through its menu item; the new window
    // or NULL.
    OvWindowRec *autosave(int64_t a, int64_t b)
    {
        ovSelectRegion(window, -1, a, b);
        const std::vector<OvWindowRec *> before = windows();
        choose("extractAutosaveWave");
        const std::vector<OvWindowRec *> made = newWindows(before);
        EXPECT_LE(made.size(), 1u);
        return made.empty() ? nullptr : made[0];
    }

    void useWindow(OvWindowRec *w) { window = w; }

    // Small new windows: each piece opens one, and drawing is most of the
    // time these tests take.
    void startSmall(const std::vector<std::string> &files)
    {
        std::vector<std::string> args = {"-width", "240", "-height", "120"};
        args.insert(args.end(), files.begin(), files.end());
        ASSERT_TRUE(startEditor(args));
        menu_test::enterMainLoop();
        open_windows = menu_test::openWindows();
        ASSERT_EQ(open_windows.size(), files.size());
        window = open_windows.front();
        ASSERT_NE(window->wave, nullptr);
    }
};

// The normalisation of ranges, the naming steps of autosave, and a
// selection dropped outside its window: a window of the piece at the drop
// point, autosaved when the setting says so.
TEST_F(ExtractionTest, EdgesNamesAndADropOutsideTheWindow)
{
    const std::string folder = scratchFolder() + "/edge";
    startSmall({copyTo(folder, "song.wav")});
    ASSERT_EQ(ovGetTotalLength(window->wave), kFrames);
    struct Case {
        const char *name;
        int64_t a, b;
        int ok;
        int64_t start, length;
    } cases[] = {
        {"reversed", 10, 5, 1, 5, 6},
        {"negative start", -3, 4, 1, 0, 5},
        {"end beyond the document", 2990, 5000, 1, 2990, 10},
        {"both negative", -5, -1, 0, 0, 0},
        {"equal", 7, 7, 0, 0, 0},
        {"both beyond the end", 3000, 4000, 0, 0, 0},
        {"last sample extended beyond the end", 2999, 4000, 1, 2999, 1},
        {"the whole document", 0, 2999, 1, 0, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int64_t start = -9, length = -9;
        EXPECT_EQ(ovGetEdge(window, c.a, c.b, &start, &length), c.ok);
        if (c.ok) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(length, c.length);
            int64_t only = -9;
            EXPECT_EQ(ovGetEdge(window, c.a, c.b, nullptr, &only), 1);
            EXPECT_EQ(only, c.length);
        }
    }

    // The naming steps: IDs by type, and the base with and without folder.
    ovSelectRegion(window, -1, 1000, 2000);
    struct IdCase {
        int type, n;
        const char *id;
    } ids[] = {{0, 3, "03"}, {1, 3, "003"},   {2, 3, "0003"},
               {3, 3, "3"},  {0, 123, "123"}, {4, 7, "1000-2000"}};
    for (const IdCase &c : ids) {
        window->config->autosave_id_type = c.type;
        char id[OV_AUTOSAVE_ID_SIZE];
        EXPECT_EQ(ovGetAutosaveIdString(window, c.n, id), 1);
        EXPECT_STREQ(id, c.id) << c.type;
    }
    window->config->autosave_id_type = 0;
    const std::string pieces_dir = scratchFolder() + "/pieces";
    const std::string backslash_dir = scratchFolder() + "/odd\\";
    fs::create_directories(pieces_dir);
    fs::create_directories(backslash_dir);
    struct BaseCase {
        std::string folder;
        int name_only;
        std::string base;
    } bases[] = {
        {"", 0, folder + "/song"},
        {"", 1, "song"},
        {pieces_dir, 0, pieces_dir + "/song"},
        {pieces_dir + "/", 0, pieces_dir + "/song"},
        {pieces_dir, 1, "song"},
        {backslash_dir, 0, backslash_dir + "/song"},
        {scratchFolder() + "/absent", 0, folder + "/song"},
    };
    for (const BaseCase &c : bases) {
        SCOPED_TRACE(c.folder);
        char base[OV_AUTOSAVE_NAME_SIZE];
        char ext[OV_AUTOSAVE_NAME_SIZE];
        EXPECT_EQ(ovGetAutosaveBaseName(window, c.folder.c_str(), c.name_only, base, ext), 1);
        EXPECT_EQ(base, c.base);
        EXPECT_STREQ(ext, ".wav");
    }

    const std::vector<Selection> selections = fixtureSelections();
    const std::vector<std::vector<int16_t>> pieces = fixturePieces(selections);
    ASSERT_EQ(pieces.size(), 10u);
    OvWindowRec *source = window;
    for (int by_drop : {0, 1}) {
        SCOPED_TRACE(by_drop);
        source->config->autosave_by_drop = by_drop;
        // Piece 6, wide enough to be grabbed away from its edges.
        ovSelectRegion(source, -1, selections[5].a, selections[5].b);
        ASSERT_GE(source->sel_ed_d, source->sel_st_d + 20);
        answers({});
        const std::vector<OvWindowRec *> before = windows();
        ovLButtonPress(source, (source->sel_st_d + source->sel_ed_d) / 2, 10);
        ASSERT_EQ(source->drag_selection, 1);
        ovLButtonRelease(source, -30, 10);
        pump();
        const std::vector<OvWindowRec *> made = newWindows(before);
        ASSERT_EQ(made.size(), 1u) << joined(boxes());
        EXPECT_EQ(edit_test::samplesOf(made[0]->wave), pieces[5]);
        if (by_drop) {
            EXPECT_STREQ(ovGetOrigFileName(made[0]->wave), (folder + "/song-01.wav").c_str());
            EXPECT_EQ(wavSamples(folder + "/song-01.wav"), pieces[5]);
            EXPECT_TRUE(fs::exists(folder + "/song_cut.txt"));
        } else {
            EXPECT_EQ(ovGetOrigFileName(made[0]->wave), nullptr);
            EXPECT_FALSE(fs::exists(folder + "/song-01.wav"));
        }
    }
    source->config->autosave_by_drop = 0;
}

TEST_F(ExtractionTest, ASelectionGoesIntoANewWindowWithItsLabelsAndSpectrogram)
{
    startSmall({copyTo(scratchFolder() + "/plain", "song.wav")});
    OvWindowRec *source = window;
    const std::vector<Selection> selections = fixtureSelections();
    const std::vector<std::vector<int16_t>> pieces = fixturePieces(selections);
    ASSERT_EQ(pieces.size(), 10u);

    // No selection: nothing is made.
    answers({});
    const std::vector<OvWindowRec *> before = windows();
    choose("extractWave");
    EXPECT_TRUE(newWindows(before).empty());
    EXPECT_TRUE(sawBox(boxes(), "Please set a region.")) << joined(boxes());

    // Piece 6 of the fixture: frames 2000 .. 2799 (0.25 s .. 0.349875 s).
    OvWaveRec *wave = source->wave;
    ASSERT_GE(ovAddLabel(wave, "in", 0.3, -1.0), 0);
    ASSERT_GE(ovAddLabel(wave, "before", 0.1, -1.0), 0);
    ASSERT_GE(ovAddChannelLabel(wave, 1, "region", "r", 0.26, 0.3), 0);
    ASSERT_EQ(ovSubplotMainSpectrogram(source, OV_SPECGRAM_KIND_NARROW, OV_SPECGRAM_TYPE_SPECTRUM), 1);
    source->amp_min = -20.0;
    source->amp_max = 40.0;
    ovSelectRegion(source, -1, selections[5].a, selections[5].b);
    answers({});
    choose("extractWave");
    std::vector<OvWindowRec *> made = newWindows(before);
    ASSERT_EQ(made.size(), 1u) << joined(boxes());
    OvWindowRec *piece = made[0];
    EXPECT_TRUE(boxes().empty()) << joined(boxes());
    EXPECT_EQ(ovGetOrigFileName(piece->wave), nullptr) << "kept in memory";
    EXPECT_EQ(ovGetNumChannel(piece->wave), kChannels);
    EXPECT_EQ(edit_test::samplesOf(piece->wave), pieces[5]);

    // The labels inside the range, moved to the piece's start.
    std::vector<Label> labels = labelsOf(piece);
    std::sort(labels.begin(), labels.end(), [](const Label &x, const Label &y) { return x.time < y.time; });
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NEAR(labels[0].time, 0.01, 1e-9);
    EXPECT_NEAR(labels[0].end_time, 0.05, 1e-9);
    EXPECT_EQ(labels[0].channel, 1);
    EXPECT_EQ(labels[0].data, "region");
    EXPECT_NEAR(labels[1].time, 0.05, 1e-9);
    EXPECT_EQ(labels[1].data, "in");

    // The spectrogram view is taken over.
    EXPECT_EQ(piece->specgram_flag, 1);
    EXPECT_EQ(piece->specgram_config_flag, OV_SPECGRAM_KIND_NARROW);
    EXPECT_EQ(piece->specgram_type, OV_SPECGRAM_TYPE_SPECTRUM);
    ASSERT_NE(piece->specgram, nullptr);
    EXPECT_NE(piece->specgram, source->specgram);
    EXPECT_EQ(piece->amp_min, -20.0);
    EXPECT_EQ(piece->amp_max, 40.0);
    EXPECT_EQ(piece->first_sub_area->specgram_flag, 1);
    // Its vertical scroll bar is the one that range gives.
    int page = -1, page_of_range = -2;
    axGetParams(piece->vscroll, "iPageSize", &page, nullptr);
    ovUpdateVscroll(piece);
    axGetParams(piece->vscroll, "iPageSize", &page_of_range, nullptr);
    EXPECT_EQ(page, page_of_range);
    EXPECT_LT(page, 10000);

    // An extraction of an extraction has no file: autosave refuses it.
    useWindow(piece);
    answers({});
    EXPECT_EQ(autosave(10, 20), nullptr);
    EXPECT_TRUE(sawBox(boxes(), "You have to save this file first.")) << joined(boxes());
}

TEST_F(ExtractionTest, TenAutosavedPiecesAndTheLabelFileRecordingTheirOrigin)
{
    const std::string folder = scratchFolder() + "/ten";
    const std::string other = scratchFolder() + "/numbered";
    startSmall({copyTo(folder, "song.wav"), copyTo(other, "take.wav")});
    const std::vector<Selection> selections = fixtureSelections();
    const std::vector<std::vector<int16_t>> pieces = fixturePieces(selections);
    ASSERT_EQ(pieces.size(), 10u);
    OvWindowRec *source = window;

    for (size_t i = 0; i < selections.size(); i++) {
        SCOPED_TRACE(i + 1);
        answers({});
        useWindow(source);
        OvWindowRec *piece = autosave(selections[i].a, selections[i].b);
        ASSERT_NE(piece, nullptr) << joined(boxes());
        EXPECT_TRUE(boxes().empty()) << joined(boxes());
        char name[32];
        snprintf(name, sizeof(name), "/song-%02zu.wav", i + 1);
        EXPECT_STREQ(ovGetOrigFileName(piece->wave), (folder + name).c_str());
        EXPECT_EQ(wavSamples(folder + name), pieces[i]);
        EXPECT_TRUE(labelsOf(piece).empty()) << "labels are not copied into pieces";
        // Closed again: every open window is redrawn as the source changes.
        ovCloseWindowAlways(piece, 0);
        pump();
    }
    EXPECT_EQ(fileText(folder + "/song_cut.txt"), fileText(kFixtures + "song_cut.txt"));
    OvLabelsRec *labels = ovGetLabels(source->wave);
    EXPECT_EQ(ovGetNumRegionLabel(source->wave), 10);
    EXPECT_STREQ(ovGetRegionLabelFileName(labels), (folder + "/song_cut.txt").c_str());
    EXPECT_EQ(source->autosave_label_flag, 1);

    // With the full path: the eleventh label names its piece by full path;
    // the ten before are kept as the file holds them.
    window = source;
    window->config->autosave_label_fullpath = 1;
    answers({});
    ASSERT_NE(autosave(1000, 1099), nullptr) << joined(boxes());
    window->config->autosave_label_fullpath = 0;
    std::istringstream lines(fileText(folder + "/song_cut.txt"));
    std::string line;
    std::map<std::string, std::pair<std::string, std::string>> by_data;
    while (std::getline(lines, line)) {
        if (line.rfind("#", 0) == 0) continue;
        std::istringstream fields(line);
        std::string begin, end, string, data;
        fields >> begin >> end >> string >> data;
        EXPECT_EQ(string, "\"\"");
        by_data[data] = {begin, end};
    }
    EXPECT_EQ(by_data.size(), 11u);
    ASSERT_EQ(by_data.count(folder + "/song-11.wav"), 1u) << fileText(folder + "/song_cut.txt");
    EXPECT_EQ(by_data[folder + "/song-11.wav"],
              std::make_pair(std::string("0.125000"), std::string("0.137375")));
    EXPECT_EQ(by_data.count("song-01.wav"), 1u);

    // Pieces 1 and 2 already there (and a folder in the way of 3): the next
    // free number, and the others are left alone.
    writeText(other + "/take-01.wav", "first");
    writeText(other + "/take-02.wav", "second");
    fs::create_directory(other + "/take-03.wav");
    useWindow(open_windows[1]);
    answers({});
    OvWindowRec *piece = autosave(selections[0].a, selections[0].b);
    ASSERT_NE(piece, nullptr) << joined(boxes());
    EXPECT_STREQ(ovGetOrigFileName(piece->wave), (other + "/take-04.wav").c_str());
    EXPECT_EQ(wavSamples(other + "/take-04.wav"), pieces[0]);
    EXPECT_EQ(fileText(other + "/take-01.wav"), "first");
    EXPECT_EQ(fileText(other + "/take-02.wav"), "second");
    EXPECT_TRUE(fs::exists(other + "/take_cut.txt"));
}

// The rules that keep files: name clashes never replace a file, the
// autosave folder is made only when the user agrees, the clearing question
// answered No and failed writes leave everything as it was.
TEST_F(ExtractionTest, AutosaveNeverReplacesOrWritesElsewhereThanAsked)
{
    const std::string folder = scratchFolder() + "/keep";
    startSmall({copyTo(folder, "song.wav")});
    const std::vector<Selection> selections = fixtureSelections();
    const std::vector<std::vector<int16_t>> pieces = fixturePieces(selections);
    ASSERT_EQ(pieces.size(), 10u);
    OvConfigRec *config = window->config;

    // Range IDs: the same selection twice, then a file already there.
    config->autosave_id_type = 4;
    answers({});
    ASSERT_NE(autosave(100, 349), nullptr) << joined(boxes());
    const std::string first = fileText(folder + "/song-100-349.wav");
    ASSERT_FALSE(first.empty());
    OvWindowRec *again = autosave(100, 349);
    ASSERT_NE(again, nullptr) << joined(boxes());
    EXPECT_STREQ(ovGetOrigFileName(again->wave), (folder + "/song-100-349_2.wav").c_str());
    EXPECT_EQ(fileText(folder + "/song-100-349.wav"), first);
    EXPECT_EQ(wavSamples(folder + "/song-100-349_2.wav"), pieces[1]);
    writeText(folder + "/song-500-501.wav", "someone else's");
    OvWindowRec *beside = autosave(500, 501);
    ASSERT_NE(beside, nullptr) << joined(boxes());
    EXPECT_STREQ(ovGetOrigFileName(beside->wave), (folder + "/song-500-501_2.wav").c_str());
    EXPECT_EQ(fileText(folder + "/song-500-501.wav"), "someone else's");
    EXPECT_TRUE(boxes().empty()) << joined(boxes());
    config->autosave_id_type = 0;

    // A missing autosave folder: No writes nothing, Yes makes it (with its
    // parents) and writes there only. Without a selection nothing is asked.
    const std::string missing = scratchFolder() + "/made/for/pieces";
    snprintf(config->autosave_dir, sizeof(config->autosave_dir), "%s", missing.c_str());
    answers({IDYES});
    ovSelectRegion(window, -1, -1, -1);
    ovExtractAutosaveWaveCB(nullptr, window);
    pump();
    ASSERT_EQ(boxes().size(), 1u) << joined(boxes());
    EXPECT_TRUE(sawBox(boxes(), "Please set a region.")) << joined(boxes());
    EXPECT_FALSE(fs::exists(scratchFolder() + "/made"));
    size_t files_before = static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
    answers({IDNO});
    EXPECT_EQ(autosave(0, 99), nullptr);
    EXPECT_TRUE(sawBox(boxes(), missing)) << joined(boxes());
    EXPECT_FALSE(fs::exists(scratchFolder() + "/made"));
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(folder), {})), files_before);
    answers({IDYES});
    OvWindowRec *made = autosave(0, 99);
    ASSERT_NE(made, nullptr) << joined(boxes());
    EXPECT_STREQ(ovGetOrigFileName(made->wave), (missing + "/song-01.wav").c_str());
    EXPECT_EQ(wavSamples(missing + "/song-01.wav"), pieces[0]);
    EXPECT_TRUE(fs::exists(missing + "/song_cut.txt"));
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(folder), {})), files_before);
    // A file in the folder's place cannot become one: told with the cause.
    const std::string blocked = scratchFolder() + "/blocked";
    writeText(blocked, "a file");
    snprintf(config->autosave_dir, sizeof(config->autosave_dir), "%s", blocked.c_str());
    answers({});
    EXPECT_EQ(autosave(0, 99), nullptr);
    EXPECT_TRUE(sawBox(boxes(), blocked)) << joined(boxes());
    EXPECT_TRUE(sawBox(boxes(), strerror(ENOTDIR))) << joined(boxes());
    EXPECT_EQ(fileText(blocked), "a file");
    config->autosave_dir[0] = '\0';
}

// An autosave label file that holds no labels yet (a user emptied it) is
// taken as it is: the first piece goes into it and nothing is reported.
TEST_F(ExtractionTest, AnEmptyAutosaveLabelFileTakesTheFirstPiece)
{
    const std::string folder = scratchFolder() + "/empty";
    startSmall({copyTo(folder, "song.wav")});
    for (const char *text : {"", "# file: song.wav\n"}) {
        SCOPED_TRACE(text);
        writeText(folder + "/song_cut.txt", text);
        // A fresh start each time: no labels for autosave to ask about.
        ovClearLabel(ovGetLabels(window->wave), OV_LABEL_KIND_REGION);
        window->autosave_label_flag = 0;
        answers({});
        OvWindowRec *made = autosave(0, 99);
        ASSERT_NE(made, nullptr) << joined(boxes());
        EXPECT_TRUE(boxes().empty()) << joined(boxes());
        EXPECT_EQ(ovGetNumRegionLabel(window->wave), 1);
        EXPECT_EQ(ovIsRegionLabelChanged(ovGetLabels(window->wave)), 0);
        const std::string written = fileText(folder + "/song_cut.txt");
        EXPECT_NE(written.find(axGetBaseName(ovGetOrigFileName(made->wave))), std::string::npos) << written;
    }
}

TEST_F(ExtractionTest, RefusedClearingAndFailedWritesKeepEarlierPiecesAndLabels)
{
    const std::string folder = scratchFolder() + "/fail";
    startSmall({copyTo(folder, "song.wav")});
    OvWaveRec *wave = window->wave;
    ASSERT_GE(ovAddLabel(wave, "mine", 0.1, 0.2), 0);

    // Region labels not kept in an autosave label file: the question, No.
    answers({IDNO});
    EXPECT_EQ(autosave(0, 99), nullptr);
    EXPECT_TRUE(sawBox(boxes(), "Region labels will be cleared before autosaving.")) << joined(boxes());
    std::vector<Label> labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].data, "mine");
    EXPECT_EQ(window->autosave_label_flag, 0);
    EXPECT_FALSE(fs::exists(folder + "/song-01.wav"));
    EXPECT_FALSE(fs::exists(folder + "/song_cut.txt"));

    // Yes: the labels give way to the autosave label.
    answers({IDYES});
    ASSERT_NE(autosave(0, 99), nullptr) << joined(boxes());
    labels = labelsOf(window);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].data, "song-01.wav");
    const std::string piece_one = fileText(folder + "/song-01.wav");
    const std::string label_one = fileText(folder + "/song_cut.txt");

    // The piece cannot be written: no piece, no label, the error names it.
    static int fail_step = 0;
    fail_step = 1;
    ovSetSaveFaultHook([](int step) { return step == fail_step ? EIO : 0; });
    answers({});
    EXPECT_EQ(autosave(100, 199), nullptr);
    ovSetSaveFaultHook(nullptr);
    EXPECT_TRUE(sawBox(boxes(), folder + "/song-02.wav")) << joined(boxes());
    EXPECT_FALSE(fs::exists(folder + "/song-02.wav"));
    EXPECT_EQ(fileText(folder + "/song-01.wav"), piece_one);
    EXPECT_EQ(fileText(folder + "/song_cut.txt"), label_one);
    EXPECT_EQ(ovGetNumRegionLabel(window->wave), 1);

    // The piece is written but the label file cannot be: the old label
    // file stays whole and the error names it.
    ovSetSaveFaultHook([](int step) {
        if (step == 3) axSetReplaceFileWriteFailure(0, ENOSPC);
        return 0;
    });
    answers({});
    EXPECT_NE(autosave(100, 199), nullptr);
    ovSetSaveFaultHook(nullptr);
    axSetReplaceFileWriteFailure(-1, 0);
    EXPECT_TRUE(sawBox(boxes(), folder + "/song_cut.txt")) << joined(boxes());
    EXPECT_EQ(fileText(folder + "/song_cut.txt"), label_one);
    EXPECT_EQ(fileText(folder + "/song-01.wav"), piece_one);
    EXPECT_TRUE(fs::exists(folder + "/song-02.wav"));

    // A label file that is not one, to be read because the region labels
    // were switched to another file: reported, and left as it is.
    ovSetRegionLabelFileName(ovGetLabels(window->wave), (folder + "/other.txt").c_str());
    writeText(folder + "/song_cut.txt", "not a label file\n");
    const int regions = ovGetNumRegionLabel(window->wave);
    answers({});
    EXPECT_NE(autosave(300, 399), nullptr);
    EXPECT_TRUE(sawBox(boxes(), folder + "/song_cut.txt")) << joined(boxes());
    EXPECT_EQ(fileText(folder + "/song_cut.txt"), "not a label file\n");
    EXPECT_EQ(ovGetNumRegionLabel(window->wave), regions);
}

} // namespace
