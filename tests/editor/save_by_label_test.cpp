// Save by label: a document cut into files at its labels. The names of
// every naming rule and their edge cases (repetitions, empty texts,
// folders in label texts, the edge-point IDs, custom and suffix formats,
// collisions with earlier pieces and with the source's own file, Japanese
// texts); the checks of the user's formats; pieces written through the
// dialog as the user fills it, each equal to the numpy slice of
// tests/fixtures/editor/save_by_label.tsv (tools/fixtures/
// editor_save_by_label.py); the overwrite question, a missing folder, a
// failure half-way and the custom format kept between openings.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/dialogs/save_by_label_dialog.h"
#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/label_store.h"
#include "app/wave/safe_save.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/save_by_label.h"
#include "app/window/drawing/window_rec.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "editor_harness.h"
#include "golden_tsv.h"
#include "menu_test_support.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"

namespace {

using editor_harness::pump;
using editor_harness::responder;

// Rate at which song.wav is written. The label helpers divide sample positions by it to get
// seconds, so the fixture's positions and the editor's label times agree: sample 100 becomes
// 0.0125 s.
constexpr double kRate = 8000.0;

// The fixture's rows by name, as integers.
std::vector<int> row(const char *name)
{
    // A row is a name and one field of integers separated by blanks. The first row with the name
    // wins, and a row with fewer than two fields is passed over.
    for (const GoldenRow &r : readGolden("save_by_label.tsv")) {
        if (r.size() < 2 || r[0] != name) continue;
        std::vector<int> values;
        std::stringstream in(r[1]);
        for (int v; in >> v;) values.push_back(v);
        return values;
    }
    // ADD_FAILURE marks the test failed without returning, which FAIL() could not do in a function
    // that returns a value. The caller then gets an empty vector.
    ADD_FAILURE() << "no fixture row " << name;
    return {};
}

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, so a missing
// piece shows up as a failed comparison instead of an exception.
std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian 32-bit value at a byte offset; the caller makes sure that four bytes are there.
// Each byte goes through uint8_t first, because a signed char of 0x80 or more would be
// sign-extended and spill ones over the higher bytes. The bytes 10 01 00 00 (hex) give 0x0110 =
// 272.
uint32_t le32(const std::string &b, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// The 16-bit samples of a WAV file's data chunk, read by hand.
std::vector<int> wavSamples(const std::string &path)
{
    // An unreadable file, one that is not RIFF/WAVE and one without a data chunk all give an empty
    // vector. The fmt chunk is not looked at: the samples are taken as 16-bit in file order, so a
    // piece saved in another format shows as wrong values here.
    const std::string b = readBytes(path);
    std::vector<int> out;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return out;
    // The first chunk starts after "RIFF", the 4-byte size and "WAVE".
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = le32(b, at + 4);
        if (b.compare(at, 4, "data") == 0) {
            // Two limits: the end of the file and the end of the chunk. A file cut short gives
            // fewer samples instead of a read past the buffer, and chunks after the data are not
            // taken for sound.
            for (size_t i = at + 8; i + 1 < b.size() && i + 1 < at + 8 + size; i += 2)
                out.push_back(static_cast<int16_t>(
                    static_cast<uint16_t>(static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8)));
            return out;
        }
        // Steps over the 8-byte header, the body and the pad byte that RIFF puts after a body of
        // odd size: a chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return out;
}

// Names of the entries in a folder, subfolders and hidden files included, so a leftover scratch
// file would show in a comparison. A folder that cannot be opened gives an empty list.
std::vector<std::string> filesIn(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives the entries in no fixed order; sorting lets the tests compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Makes a folder for pieces inside the harness's scratch folder, next to song.wav, and returns its
// path. One that exists already is used as it is.
std::string makeFolder(const std::string &name)
{
    const std::string dir = editor_harness::scratchFolder() + "/" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
}

// Checks the structure of UTF-8: each lead byte is followed by the continuation bytes it
// announces. It is there to catch a name cut inside a character; overlong forms and surrogates are
// not looked for.
bool validUtf8(const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<uint8_t>(s[i]);
        // The top bits of the lead byte give the length: 0 for one byte, 110 for two, 1110 for
        // three, 11110 for four. "あ" starts with E3, and E3 >> 4 is 14, so three bytes. A stray
        // continuation byte such as 81 matches none of them and gives 0.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Catches a text that ends in the middle of a character, which is what a careless cut
        // would leave behind.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; k++)
            if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The two texts of one label. Rules 0 and 2 build names from string, rules 1 and 3 from data.
struct Texts {
    const char *string;
    const char *data;
};

// Common ground of the tests. Each test that needs the editor calls start() first, then
// clearLabels() and the add helpers to set up the labels, then runDialog() with a body that acts
// as the user. The window and its wave belong to the editor and are gone after TearDown.
class SaveByLabelTest : public ::testing::Test {
protected:
    // The first open window, set by start(); null until then.
    OvWindowRec *window = nullptr;
    // Full path of song.wav. Its folder is also where pieces go when no save folder is given.
    std::string source;

    void TearDown() override
    {
        // The hook is global, so it is taken out here too: a test that leaves early would
        // otherwise hand its write failures to the next one.
        ovSetSaveFaultHook(nullptr);
        editor_harness::stopEditor();
    }
    // The editor with song.wav (the fixture's samples) open.
    void start()
    {
        const std::vector<int> samples = row("source");
        source = editor_harness::writeWav16("song.wav", static_cast<int>(kRate), 1,
                                            std::vector<int16_t>(samples.begin(), samples.end()));
        // The file has to be on disk before the editor starts, because its path is handed over as
        // a start argument.
        ASSERT_TRUE(editor_harness::startEditor({source}));
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_FALSE(open.empty());
        window = open.front();
        ASSERT_NE(window->wave, nullptr);
    }
    // The window's own settings if it has some, otherwise the global ones. Tests change and check
    // settings through this, so they do not depend on which of the two is in use.
    OvConfigRec *config() { return window->config ? window->config : &ovConfig; }
    // Removes labels of all kinds, so a test starts from a known set whatever the document was
    // opened with.
    void clearLabels() { ovClearLabel(ovGetLabels(window->wave), OV_LABEL_KIND_ALL); }
    // Region label from sample a to sample b. Note the order: this helper takes string before
    // data, while ovAddChannelLabel takes data before string. A negative return means that the
    // label was not added.
    void addRegion(int64_t a, int64_t b, const char *string, const char *data = "")
    {
        ASSERT_GE(ovAddChannelLabel(window->wave, -1, data, string, a / kRate, b / kRate), 0);
    }
    // Normal label at a single sample. The end time of -1.0 is what makes it a point and not a
    // region.
    void addPoint(int64_t a, const char *string, const char *data = "")
    {
        ASSERT_GE(ovAddChannelLabel(window->wave, -1, data, string, a / kRate, -1.0), 0);
    }
    // The fixture's three region labels with these strings.
    void fixtureRegions(const std::vector<const char *> &strings)
    {
        // Each region_k row starts with the region's two edges, followed by the samples expected
        // in the piece. Only the edges are used here; the tests that compare samples erase these
        // two numbers first. The strings argument must hold at least three entries.
        for (int k = 0; k < 3; k++) {
            const std::vector<int> r = row(("region_" + std::to_string(k)).c_str());
            addRegion(r[0], r[1], strings[static_cast<size_t>(k)]);
        }
    }

    // Runs the menu item with the dialog driven by body (its one turn).
    void runDialog(const char *item, const std::function<void(AxComponent *)> &body)
    {
        // The step is queued before the command is sent, because the dialog runs while the command
        // is being handled. Steps queued earlier run first, so a test with two turns pushes the
        // first one itself and gives the second to this call.
        responder().steps.push_back(body);
        file_choose(item);
    }
    void file_choose(const char *name)
    {
        AxComponent *entry = menu_test::find(window->frame, name);
        ASSERT_NE(entry, nullptr) << name;
        // Sends the message a real menu choice would send: the item's ID in the low word and 0 in
        // the high word, hence the mask.
        SendMessageA(axGetWindowHandleWin(window->frame), WM_COMMAND,
                     static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
        // Handles what the command left in the queue, so the caller sees the finished result.
        menu_test::pumpWithShortcuts();
    }
    // The named component is a titled frame around the part that holds the value; this returns
    // that inner part, for typing and reading. A name that is not found fails the test and gives
    // null, which type() passes over.
    static AxComponent *fieldOf(AxComponent *frame, const char *name)
    {
        AxComponent *pf = findNamed(frame, name);
        EXPECT_NE(pf, nullptr) << name;
        return pf ? AX_PARAM_FIELD(pf)->field : nullptr;
    }
    static void type(AxComponent *frame, const char *name, const char *text)
    {
        if (AxComponent *f = fieldOf(frame, name)) typeInto(f, text);
        // The dialog gets to react to the new text before the body looks at the list or presses a
        // button.
        pump();
    }
    // Button 0 is OK and button 1 is Cancel. The dialog is looked up at each press and not
    // remembered, since it can be destroyed and built again within a test.
    static void pressOk() { clickOn(AX_DIALOG_BOX(ovGetSaveByLabelDialog()->dialog)->buttons[0]); }
    static void pressCancel() { clickOn(AX_DIALOG_BOX(ovGetSaveByLabelDialog()->dialog)->buttons[1]); }
    // The file names the dialog shows at this moment, in list order, which lets a test check a
    // preview without writing anything.
    static std::vector<std::string> listed()
    {
        std::vector<std::string> names;
        AxComponent *list = ovGetSaveByLabelDialog()->file_name_list;
        for (int i = 0; i < axGetNumListItem(list); i++) {
            char *text = axGetListItem(list, i);
            names.push_back(text ? text : "");
            // The item text is a copy owned by the caller. A null text is listed as an empty name,
            // so the number of entries still matches.
            axFree(text);
        }
        return names;
    }
};

// --- Names ---

struct NamingCase {
    // One row of the naming table. The rows are filled by position, so the order of these members
    // is part of the table: a new one belongs at the end, with a default, or the numbers in the
    // existing rows shift to other settings.
    const char *what;
    int rule;
    std::vector<Texts> labels;
    std::vector<std::string> names; // without folder; empty: refused
    // Custom format, read under rule 5. The suffix below it replaces the autosave ID as the mark
    // that tells repeated names apart.
    const char *custom = "";
    const char *suffix = "";
    // When 1, the first use of a name is numbered as well: x, y, x gives x-01, y-01, x-02 instead
    // of x, y, x-01.
    int index_from_1st = 0;
    int to_space = 0;
    int data_as_filename = 0;
    // Form of the autosave ID. In the table 0 gives two digits (-01), 1 gives three (-001) and 4
    // gives the edge points of the selection (-10-20).
    int id_type = 0;
    int empty = -1;                // expected empty label parts, -1: not checked
    bool in_source_folder = false; // no save folder given
};

TEST_F(SaveByLabelTest, NamingRulesGiveTheExpectedNamesAndNeverRepeatOne)
{
    start();
    const std::string out = makeFolder("names");
    // 120 characters of three bytes each make 360 bytes, more than the 255 that common file
    // systems allow for one name.
    const std::string long_kana = [] {
        std::string s;
        for (int i = 0; i < 120; i++) s += "あ";
        return s;
    }();
    // Names are settled in label order, each against those before it. In a, a-01, a the third
    // label would become a-01, which is taken, so it gets a-02. Edge-point IDs cannot count up:
    // a_b-10-20, a/b, a_b gives a_b-10-20, then a_b, then a_b-10-20 again, so the last one takes
    // the tag -2.
    const NamingCase cases[] = {
        {"rule 0 repeats get the autosave ID",
         0,
         {{"x", ""}, {"y", ""}, {"x", ""}},
         {"x.wav", "y.wav", "x-01.wav"}},
        {"rule 0 numbered from the first",
         0,
         {{"x", ""}, {"y", ""}, {"x", ""}},
         {"x-01.wav", "y-01.wav", "x-02.wav"},
         "",
         "",
         1},
        {"rule 0 empty string takes the document's name",
         0,
         {{"", ""}, {"a", ""}, {"", ""}},
         {"song-01.wav", "a.wav", "song-02.wav"},
         "",
         "",
         0,
         0,
         0,
         0,
         2},
        {"rule 0 all empty", 0, {{"", ""}, {"", ""}}, {"song-01.wav", "song-02.wav"}, "", "", 0, 0, 0, 0, 2},
        {"rule 1 data", 1, {{"s", "d1"}, {"s", "d2"}, {"t", "d1"}}, {"d1.wav", "d2.wav", "d1-01.wav"}},
        {"rule 2 name and string",
         2,
         {{"x", ""}, {"y", ""}, {"x", ""}},
         {"song-x.wav", "song-y.wav", "song-x-01.wav"}},
        {"rule 3 name and data", 3, {{"", "d"}, {"", "e"}}, {"song-d.wav", "song-e.wav"}},
        {"rule 4 serial",
         4,
         {{"x", ""}, {"x", ""}, {"y", ""}},
         {"song-01.wav", "song-02.wav", "song-03.wav"}},
        {"rule 4 three digits",
         4,
         {{"x", ""}, {"y", ""}},
         {"song-001.wav", "song-002.wav"},
         "",
         "",
         0,
         0,
         0,
         1},
        {"rule 4 edge points move on",
         4,
         {{"x", ""}, {"y", ""}, {"z", ""}},
         {"song-10-20.wav", "song-10-20-1.wav", "song-10-20-2.wav"},
         "",
         "",
         0,
         0,
         0,
         4},
        {"rule 4 edge points with a suffix format",
         4,
         {{"x", ""}, {"y", ""}},
         {"song_01.wav", "song_02.wav"},
         "",
         "_%02d",
         0,
         0,
         0,
         4},
        {"suffix format _%02d",
         0,
         {{"a", ""}, {"b", ""}, {"a", ""}},
         {"a.wav", "b.wav", "a_01.wav"},
         "",
         "_%02d"},
        {"slash to underscore", 0, {{"a/b", ""}, {"c\\d", ""}}, {"a_b.wav", "c_d.wav"}},
        {"slash to blank", 0, {{"a/b", ""}}, {"a b.wav"}, "", "", 0, 1},
        {"data as file name",
         1,
         {{"", "C:\\snd\\take1.wav"}, {"", "/x/y/take2.aiff"}},
         {"take1.wav", "take2.wav"},
         "",
         "",
         0,
         0,
         1},
        {"custom %F-%03d",
         5,
         {{"x", ""}, {"y", ""}, {"z", ""}},
         {"song-001.wav", "song-002.wav", "song-003.wav"},
         "%F-%03d"},
        {"custom %L repeats", 5, {{"x", ""}, {"y", ""}, {"x", ""}}, {"x.wav", "y.wav", "x-01.wav"}, "%L"},
        {"custom flags and percent", 5, {{"x", ""}, {"y", ""}}, {"+0001%x.wav", "+0002%y.wav"}, "%+05d%%%L"},
        {"custom hex and left", 5, {{"x", ""}, {"y", ""}}, {"#1  .wav", "#2  .wav"}, "#%-3x"},
        {"custom refused: two labels", 5, {{"x", "d"}}, {}, "%L%D"},
        {"custom refused: %s", 5, {{"x", ""}}, {}, "%s"},
        {"custom refused: huge width", 5, {{"x", ""}}, {}, "%0999999999999999999999d"},
        {"suffix refused: %s", 0, {{"x", ""}, {"x", ""}}, {}, "", "-%s"},
        {"a name taken by an earlier piece moves on",
         0,
         {{"a", ""}, {"a-01", ""}, {"a", ""}},
         {"a.wav", "a-01.wav", "a-02.wav"}},
        {"a clash the repetition numbers cannot resolve takes a tag",
         0,
         {{"a_b-10-20", ""}, {"a/b", ""}, {"a_b", ""}},
         {"a_b-10-20.wav", "a_b.wav", "a_b-10-20-2.wav"},
         "",
         "",
         0,
         0,
         0,
         4},
        {"the source's own name moves on",
         0,
         {{"song", ""}, {"x", ""}},
         {"song-01.wav", "x.wav"},
         "",
         "",
         0,
         0,
         0,
         0,
         -1,
         true},
        {"Japanese text", 0, {{"声/テスト", ""}, {"声/テスト", ""}}, {"声_テスト.wav", "声_テスト-01.wav"}},
    };
    // The selection behind the edge-point IDs: 10 and 20 become "-10-20" in the rows with ID type
    // 4.
    window->sel_st = 10;
    window->sel_ed = 20;
    for (const NamingCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The settings outlive a case, so every one the table varies is written again for each
        // row; otherwise a row would inherit the previous one's choices.
        OvConfigRec *cfg = config();
        cfg->sbl_index_from_1st = c.index_from_1st;
        cfg->sbl_illegal_char_to_space = c.to_space;
        cfg->sbl_data_as_filename = c.data_as_filename;
        cfg->autosave_id_type = c.id_type;
        // The "-" in front of the IDs in the expected names comes from here.
        axStrCopy(cfg->autosave_id_prefix, OV_CONFIG_TEXT_SIZE, "-");
        clearLabels();
        int64_t at = 100;
        for (const Texts &t : c.labels) {
            // Regions of 49 samples starting at 100, 200, 300: in order and apart, so that piece i
            // belongs to label i of the row.
            addRegion(at, at + 49, t.string, t.data);
            at += 100;
        }
        int count = 0;
        OvSaveByLabelFileInfo *infos = ovGetSaveByLabelFileInfo(window, OV_SBL_KIND_REGION, c.rule, &count);
        ASSERT_NE(infos, nullptr);
        // One piece for each label, including those with empty texts. A mismatch stops the test
        // before the arrays are indexed.
        ASSERT_EQ(count, static_cast<int>(c.labels.size()));
        // No save folder: the pieces go beside the document.
        const std::string dir = c.in_source_folder ? "" : out;
        const std::string folder = c.in_source_folder ? editor_harness::scratchFolder() : out;
        // A value that no count can have, so an output that was never written cannot pass for a
        // correct one.
        int empty = -7;
        const int built = ovUpdateSaveByLabelFileNames(window, c.rule, c.custom, c.suffix, dir.c_str(), infos,
                                                       count, &empty);
        // A refused format makes the call return 0. The file names are then not looked at.
        if (c.names.empty()) {
            EXPECT_EQ(built, 0);
        } else {
            EXPECT_EQ(built, 1);
            std::vector<std::string> names;
            for (int i = 0; i < count; i++) {
                const std::string name = infos[i].filename;
                // rfind with position 0 tests for a prefix. The slash after the folder matters, as
                // a sibling folder whose name begins the same way would match without it.
                EXPECT_EQ(name.rfind(folder + "/", 0), 0u) << name << " lies in the save folder";
                names.push_back(name.substr(name.find_last_of('/') + 1));
            }
            EXPECT_EQ(names, c.names);
            if (c.empty >= 0) {
                EXPECT_EQ(empty, c.empty);
            }
        }
        // The array belongs to the caller and is freed on each turn of the loop.
        axFree(infos);
    }

    // A name too long for a file is cut at a character's start, never
    // inside one, and keeps its extension.
    clearLabels();
    addRegion(100, 200, long_kana.c_str());
    int count = 0;
    OvSaveByLabelFileInfo *infos = ovGetSaveByLabelFileInfo(window, OV_SBL_KIND_REGION, 0, &count);
    ASSERT_EQ(count, 1);
    // The count of empty label parts is optional; null leaves it out.
    ASSERT_EQ(ovUpdateSaveByLabelFileNames(window, 0, "", "", out.c_str(), infos, count, nullptr), 1);
    const std::string name = infos[0].filename;
    // The limit covers the whole path with its folder, and one byte of the buffer is kept for the
    // terminating zero.
    EXPECT_LE(name.size(), static_cast<size_t>(OV_SBL_FILE_NAME_SIZE - 1));
    EXPECT_TRUE(validUtf8(name)) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".wav");
    // The pieces keep their labels' texts when the labels go before the
    // names are built again.
    const std::string text = infos[0].label.string;
    clearLabels();
    EXPECT_EQ(infos[0].label.string, text);
    EXPECT_EQ(ovUpdateSaveByLabelFileNames(window, 0, "", "", out.c_str(), infos, count, nullptr), 1);
    // Building twice gives the same name: the piece's own earlier result does not count as taken,
    // or a number would have been added.
    EXPECT_EQ(infos[0].filename, name);
    axFree(infos);
}

TEST_F(SaveByLabelTest, FormatChecksAcceptOnlyUsableFormats)
{
    struct Case {
        const char *text;
        int custom;
        int suffix;
    };
    // A custom format needs something that can differ between pieces: one integer conversion, %L
    // or %D. "%F" alone would give every piece the same name, so it is refused. A suffix needs
    // exactly one integer conversion and no name parts. Both refuse length modifiers, precision,
    // floating-point and string conversions, and widths above 255.
    const Case cases[] = {
        {"%d", 1, 1},       {"%02d", 1, 1},    {"_%03d", 1, 1},
        {"%x", 1, 1},       {"%-4i", 1, 1},    {"%o", 1, 1},
        {"%u", 1, 1},       {"%L", 1, 0},      {"%D", 1, 0},
        {"%F-%L", 1, 0},    {"%F-%03d", 1, 0}, {"%L-%d", 1, 0},
        {"100%% %L", 1, 0}, {"", 0, 0},        {"%F", 0, 0},
        {"plain", 0, 0},    {"%s", 0, 0},      {"%L%s", 0, 0},
        {"%f", 0, 0},       {"%e", 0, 0},      {"%E", 0, 0},
        {"%g", 0, 0},       {"%G", 0, 0},      {"%c", 0, 0},
        {"%d%d", 0, 0},     {"%L%D", 0, 0},    {"%F%F%d", 0, 0},
        {"%ld", 0, 0},      {"%5.2d", 0, 0},   {"%n", 0, 0},
        {"%", 0, 0},        {"-%", 0, 0},      {"%999999999999d", 0, 0},
        {"%256d", 0, 0},    {"%255d", 1, 1},   {"%F%d", 1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ovCheckSaveByLabelNamingCustomFormatText(c.text), c.custom) << "custom " << c.text;
        EXPECT_EQ(ovCheckSaveByLabelNamingRepetitionSuffixFormatText(c.text), c.suffix)
            << "suffix " << c.text;
    }
    // Null counts as a wrong format, just like the empty text.
    EXPECT_EQ(ovCheckSaveByLabelNamingCustomFormatText(nullptr), 0);
    EXPECT_EQ(ovCheckSaveByLabelNamingRepetitionSuffixFormatText(nullptr), 0);
}

// --- Pieces written through the dialog ---

TEST_F(SaveByLabelTest, RegionAndNormalLabelsAreCutIntoTheNumpySlices)
{
    start();
    clearLabels();
    fixtureRegions({"r0", "r1", "r2"});
    // Sample positions of the three normal labels. Each piece runs from its label on, and the
    // normal_k rows hold the samples expected in it.
    const std::vector<int> cuts = row("normal_cuts");
    addPoint(cuts[0], "n0");
    addPoint(cuts[1], "n1");
    addPoint(cuts[2], "n2");
    const std::string regions = makeFolder("regions");
    const std::string normals = makeFolder("normals");

    runDialog("saveByRegionLabel", [&](AxComponent *frame) {
        EXPECT_STREQ(axGetTitle(frame), "Save By Region Label");
        // The preview is already filled when the dialog opens, before anything is typed.
        EXPECT_EQ(listed(), (std::vector<std::string>{"r0.wav", "r1.wav", "r2.wav"}));
        type(frame, "saveByLabelSaveDirField", regions.c_str());
        pressOk();
    });
    EXPECT_EQ(filesIn(regions), (std::vector<std::string>{"r0.wav", "r1.wav", "r2.wav"}));
    for (int k = 0; k < 3; k++) {
        std::vector<int> r = row(("region_" + std::to_string(k)).c_str());
        // Drops the two edges at the front of the row, leaving the samples to compare.
        r.erase(r.begin(), r.begin() + 2);
        EXPECT_EQ(wavSamples(regions + "/r" + std::to_string(k) + ".wav"), r) << "region piece " << k;
    }

    runDialog("saveByNormalLabel", [&](AxComponent *frame) {
        EXPECT_STREQ(axGetTitle(frame), "Save By Normal Label");
        type(frame, "saveByLabelSaveDirField", normals.c_str());
        pressOk();
    });
    // Region labels are no boundaries; nothing before the first normal label.
    EXPECT_EQ(filesIn(normals), (std::vector<std::string>{"n0.wav", "n1.wav", "n2.wav"}));
    // These rows hold samples alone, so nothing is erased from them.
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(wavSamples(normals + "/n" + std::to_string(k) + ".wav"),
                  row(("normal_" + std::to_string(k)).c_str()))
            << "normal piece " << k;
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(responder().boxes.empty()) << responder().boxes.front();
    EXPECT_EQ(menu_test::openWindows().size(), 1u) << "no window unless asked for";
    // A 44-byte header and 1000 mono samples of two bytes each.
    EXPECT_EQ(readBytes(source).size(), 44u + 2000u) << "the source is untouched";
}

TEST_F(SaveByLabelTest, RulesWithoutTextsFallBackToTheSerialRuleWithAMessage)
{
    start();
    clearLabels();
    // With three empty strings no naming rule based on texts has anything to work with.
    fixtureRegions({"", "", ""});
    runDialog("saveByRegionLabel", [&](AxComponent *frame) {
        // Opening is silent; the list shows the serial names already.
        EXPECT_EQ(listed(), (std::vector<std::string>{"song-01.wav", "song-02.wav", "song-03.wav"}));
        // The dialog itself has moved to the serial rule; the names in the list are not just a
        // fallback for the preview.
        EXPECT_EQ(ovGetSaveByLabelDialog()->rule, OV_SBL_RULE_AUTOSAVE);
        EXPECT_TRUE(responder().boxes.empty());
        pressCancel();
    });
    // No save folder was typed, so any piece written by mistake would land here, beside song.wav.
    EXPECT_EQ(filesIn(editor_harness::scratchFolder()), (std::vector<std::string>{"song.wav"}))
        << "Cancel writes nothing";
}

// --- Safety ---

int g_writes;
// Returns 0 to let a step go on or an errno value to make it fail. Calls with other steps are not
// counted. The step 1 calls give 0, EACCES, 0: a third write would succeed, so if the third piece
// is absent, saving really stopped at the failure.
int failSecondWrite(int step)
{
    if (step != 1) return 0;
    return ++g_writes == 2 ? EACCES : 0;
}

TEST_F(SaveByLabelTest, ExistingFilesMissingFoldersAndFailuresLoseNothing)
{
    start();
    clearLabels();
    fixtureRegions({"r0", "r1", "r2"});
    const std::string dir = makeFolder("out");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the dialog looks for the file.
    std::ofstream(dir + "/r1.wav", std::ios::binary) << "keep me";

    // Overwrite question answered No: the file stays byte for byte.
    responder().box_answers = {IDNO};
    runDialog("saveByRegionLabel", [&](AxComponent *frame) {
        type(frame, "saveByLabelSaveDirField", dir.c_str());
        pressOk();
    });
    // One question for one existing file; the two free names raise none.
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("r1.wav"), std::string::npos) << responder().boxes[0];
    EXPECT_EQ(readBytes(dir + "/r1.wav"), "keep me");
    // No skips just the piece in question: the ones before and after it are written, with the 100
    // and 300 samples of their regions.
    EXPECT_EQ(wavSamples(dir + "/r0.wav").size(), 100u);
    EXPECT_EQ(wavSamples(dir + "/r2.wav").size(), 300u);

    // A missing folder: No keeps the dialog open and writes nothing; Yes
    // makes it and the pieces go there.
    const std::string missing = editor_harness::scratchFolder() + "/new/deeper";
    // The boxes seen so far and the position in the answers carry over between dialogs. Both are
    // reset, or the new answers would be read from the wrong place.
    responder().boxes.clear();
    responder().box_answers = {IDNO, IDYES};
    responder().next_answer = 0;
    bool second_turn = false;
    // First turn: its OK is answered No. The second turn, given to runDialog below, happens only
    // if the dialog stayed open.
    responder().steps.push_back([&](AxComponent *frame) {
        type(frame, "saveByLabelSaveDirField", missing.c_str());
        pressOk();
    });
    runDialog("saveByRegionLabel", [&](AxComponent *) {
        second_turn = true;
        EXPECT_FALSE(axIsDir(missing.c_str()));
        // OK is pressed again without typing: the path is still in the field, and this time the
        // answer is Yes.
        pressOk();
    });
    EXPECT_TRUE(second_turn) << "No keeps the dialog open";
    ASSERT_EQ(responder().boxes.size(), 2u);
    EXPECT_NE(responder().boxes[0].find(missing), std::string::npos) << responder().boxes[0];
    EXPECT_EQ(filesIn(missing), (std::vector<std::string>{"r0.wav", "r1.wav", "r2.wav"}));
    // Both levels of the path were made, with nothing else beside the inner folder.
    EXPECT_EQ(filesIn(editor_harness::scratchFolder() + "/new"), (std::vector<std::string>{"deeper"}));

    // A failure half-way: the error names the file; the earlier piece stays
    // whole, nothing after it is written and no scratch file is left.
    const std::string failing = makeFolder("failing");
    responder().boxes.clear();
    responder().box_answers.clear();
    responder().next_answer = 0;
    // Zeroed before the hook goes in, so that the failure falls on r1.wav, the second piece.
    g_writes = 0;
    ovSetSaveFaultHook(failSecondWrite);
    runDialog("saveByRegionLabel", [&](AxComponent *frame) {
        type(frame, "saveByLabelSaveDirField", failing.c_str());
        pressOk();
    });
    ovSetSaveFaultHook(nullptr);
    // An exact list checks three things at once: r0.wav stayed, r2.wav was not started, and no
    // scratch file remains.
    EXPECT_EQ(filesIn(failing), (std::vector<std::string>{"r0.wav"}));
    std::vector<int> r0 = row("region_0");
    r0.erase(r0.begin(), r0.begin() + 2);
    EXPECT_EQ(wavSamples(failing + "/r0.wav"), r0);
    bool named = false;
    // Looks for the full path in any of the boxes, without depending on the wording or on how many
    // there are.
    for (const std::string &box : responder().boxes)
        named = named || box.find(failing + "/r1.wav") != std::string::npos;
    EXPECT_TRUE(named) << "the failed file is named";
}

TEST_F(SaveByLabelTest, TheSourceFileIsNeverReplaced)
{
    start();
    clearLabels();
    // Two labels named like the document: both would give song.wav in the document's own folder.
    fixtureRegions({"song", "x", "song"});
    const std::string before = readBytes(source);
    // With the overwrite question turned off, the source is not kept by a question answered No;
    // the naming alone has to keep it.
    config()->sbl_no_overwrite_prompt = 1;
    config()->sbl_create_window = 1;
    runDialog("saveByRegionLabel", [&](AxComponent *) {
        // The first "song" would hit the source and becomes song-01, the repeated one goes on with
        // song-02, and "x" has no clash.
        EXPECT_EQ(listed(), (std::vector<std::string>{"song-01.wav", "x.wav", "song-02.wav"}));
        pressOk();
    });
    EXPECT_EQ(readBytes(source), before);
    // Each piece shows in a window of its own, with its samples.
    std::vector<std::string> shown;
    for (OvWindowRec *w : menu_test::openWindows())
        if (w != window)
            shown.push_back(ovGetOrigFileName(w->wave) ? axGetBaseName(ovGetOrigFileName(w->wave)) : "");
    // The order of the windows is not part of the test, so the names are sorted before comparing.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"song-01.wav", "song-02.wav", "x.wav"}));
    EXPECT_EQ(filesIn(editor_harness::scratchFolder()),
              (std::vector<std::string>{"song-01.wav", "song-02.wav", "song.wav", "x.wav"}));

    // Even a piece list naming it directly leaves it alone.
    int count = 0;
    OvSaveByLabelFileInfo *infos = ovGetSaveByLabelFileInfo(window, OV_SBL_KIND_REGION, 0, &count);
    ASSERT_EQ(count, 3);
    // Puts the source's path in by hand and calls the save function directly, past the naming code
    // and the dialog. The other two pieces get empty names, so the first is the one that counts.
    axStrCopy(infos[0].filename, OV_SBL_FILE_NAME_SIZE, source.c_str());
    infos[1].filename[0] = '\0';
    infos[2].filename[0] = '\0';
    ovSaveByLabel(window, infos, count, 1, 0);
    EXPECT_EQ(readBytes(source), before);
    axFree(infos);
}

TEST_F(SaveByLabelTest, TheCustomFormatIsKeptWhenTheDialogReopens)
{
    start();
    clearLabels();
    fixtureRegions({"a", "b", "c"});
    // A format stored by an earlier run comes back on the first opening.
    config()->sbl_naming_rule = OV_SBL_RULE_CUSTOM;
    // Set before the first opening, in place of what an earlier run would have left in the
    // settings.
    axStrCopy(config()->sbl_naming_custom_format, OV_CONFIG_TEXT_SIZE, "%F_%L");
    const std::string dir = makeFolder("custom");
    runDialog("saveByRegionLabel", [&](AxComponent *frame) {
        EXPECT_EQ(textOf(fieldOf(frame, "saveByLabelNamingCustomFormatField")), "%F_%L");
        EXPECT_EQ(listed(), (std::vector<std::string>{"song_a.wav", "song_b.wav", "song_c.wav"}));
        // The number counts the pieces even though the labels already differ: a, b, c with %L-%03d
        // gives a-001, b-002, c-003.
        type(frame, "saveByLabelNamingCustomFormatField", "%L-%03d");
        type(frame, "saveByLabelSaveDirField", dir.c_str());
        pressOk();
    });
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"a-001.wav", "b-002.wav", "c-003.wav"}));
    // OK stores the format that was used, which the next opening relies on.
    EXPECT_STREQ(config()->sbl_naming_custom_format, "%L-%03d");

    // Reopened: the format and the rule are still there; a wrong one is
    // refused with the message and keeps the dialog open.
    responder().boxes.clear();
    bool second_turn = false;
    // First turn of the reopened dialog. It ends with OK on a wrong format, and the second turn
    // below can only run if that left the dialog open.
    responder().steps.push_back([&](AxComponent *frame) {
        EXPECT_EQ(textOf(fieldOf(frame, "saveByLabelNamingCustomFormatField")), "%L-%03d");
        EXPECT_EQ(ovGetSaveByLabelDialog()->rule, OV_SBL_RULE_CUSTOM);
        // Return in the format field only shows the new names.
        type(frame, "saveByLabelNamingCustomFormatField", "%L+%d");
        keyOn(fieldOf(frame, "saveByLabelNamingCustomFormatField"), VK_RETURN);
        menu_test::pumpWithShortcuts();
        EXPECT_TRUE(axIsVisible(frame));
        EXPECT_EQ(listed(), (std::vector<std::string>{"a+1.wav", "b+2.wav", "c+3.wav"}));
        type(frame, "saveByLabelNamingCustomFormatField", "%s");
        pressOk();
    });
    runDialog("saveByRegionLabel", [&](AxComponent *) {
        second_turn = true;
        pressCancel();
    });
    EXPECT_TRUE(second_turn) << "a wrong format keeps the dialog open";
    // The same files as before: the refused format wrote nothing.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"a-001.wav", "b-002.wav", "c-003.wav"}));
    // Exactly one message, from the OK with "%s". Return with the good format "%L+%d" raised none.
    EXPECT_EQ(responder().boxes, (std::vector<std::string>{"Error: Format string is wrong."}));
}

// A custom format of an earlier run is kept even when the dialog opens on
// another rule: choosing the custom rule brings it back, not a preset.
TEST_F(SaveByLabelTest, ACustomFormatOfAnEarlierRunSurvivesAnotherRule)
{
    start();
    clearLabels();
    fixtureRegions({"a", "b", "c"});
    // This rule joins document name and label with "-", so song-a in the list tells it apart from
    // the song_a of the custom format.
    config()->sbl_naming_rule = OV_SBL_RULE_ORIG_AND_LABEL;
    axStrCopy(config()->sbl_naming_custom_format, OV_CONFIG_TEXT_SIZE, "%F_%L");
    runDialog("saveByRegionLabel", [&](AxComponent *frame) {
        EXPECT_EQ(listed(), (std::vector<std::string>{"song-a.wav", "song-b.wav", "song-c.wav"}));
        EXPECT_EQ(textOf(fieldOf(frame, "saveByLabelNamingCustomFormatField")), "%F_%L");
        // The selection is set from code and the handler is then called by hand, in place of a
        // click on the list. The rule's constant serves as the list index.
        axSetSelectedListIndex(fieldOf(frame, "saveByLabelNamingRuleField"), OV_SBL_RULE_CUSTOM);
        ovSelectSaveByLabelNamingRule(fieldOf(frame, "saveByLabelNamingRuleField"), ovGetSaveByLabelDialog());
        EXPECT_EQ(ovGetSaveByLabelDialog()->rule, OV_SBL_RULE_CUSTOM);
        EXPECT_EQ(textOf(fieldOf(frame, "saveByLabelNamingCustomFormatField")), "%F_%L");
        EXPECT_EQ(listed(), (std::vector<std::string>{"song_a.wav", "song_b.wav", "song_c.wav"}));
        pressCancel();
    });
    // Cancel leaves the stored format as it was.
    EXPECT_STREQ(config()->sbl_naming_custom_format, "%F_%L");
}

// A wrong suffix format typed under a naming rule is refused there; the
// serial rule, which shows the suffix field disabled, goes on with the last
// good format instead of failing on a text the user cannot edit, and the
// wrong text never reaches the settings.
TEST_F(SaveByLabelTest, AWrongSuffixFormatNeitherBlocksTheSerialRuleNorIsStored)
{
    start();
    clearLabels();
    fixtureRegions({"a", "b", "c"});
    // The last good format. It has to be in the settings before the dialog opens, as it is what
    // the serial rule returns to.
    axStrCopy(config()->sbl_naming_repetition_suffix_format, OV_CONFIG_TEXT_SIZE, "_%d");
    const std::string dir = makeFolder("serial");
    // First turn, still under a rule that uses the typed suffix: OK is refused and the dialog
    // stays open for the second turn.
    responder().steps.push_back([&](AxComponent *frame) {
        type(frame, "saveByLabelNamingRepetitionSuffixFormatField", "-%s");
        type(frame, "saveByLabelSaveDirField", dir.c_str());
        pressOk();
    });
    runDialog("saveByRegionLabel", [&](AxComponent *frame) {
        EXPECT_EQ(responder().boxes, (std::vector<std::string>{"Error: Format string is wrong."}));
        axSetSelectedListIndex(fieldOf(frame, "saveByLabelNamingRuleField"), OV_SBL_RULE_AUTOSAVE);
        ovSelectSaveByLabelNamingRule(fieldOf(frame, "saveByLabelNamingRuleField"), ovGetSaveByLabelDialog());
        EXPECT_EQ(ovGetSaveByLabelDialog()->rule, OV_SBL_RULE_AUTOSAVE);
        // The numbers come from "_%d", not from the "-%s" typed before.
        EXPECT_EQ(listed(), (std::vector<std::string>{"song_1.wav", "song_2.wav", "song_3.wav"}));
        // The field shows the good format again, so what the user sees is what the names are built
        // from.
        EXPECT_EQ(textOf(fieldOf(frame, "saveByLabelNamingRepetitionSuffixFormatField")), "_%d");
        pressOk();
    });
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"song_1.wav", "song_2.wav", "song_3.wav"}));
    EXPECT_STREQ(config()->sbl_naming_repetition_suffix_format, "_%d");
    EXPECT_EQ(config()->sbl_naming_rule, OV_SBL_RULE_AUTOSAVE);
    // Still the single message of the first turn: the second OK raised none.
    EXPECT_EQ(responder().boxes.size(), 1u);
}

// --- Layout ---

// The right edge of a component, in its window's coordinates.
int rightEdgeInWindow(AxComponent *component)
{
    // Starts with the component's own width and adds its offset in each parent on the way up. The
    // window itself is left out, since its x is not an offset inside the window. A width of 80 at
    // x = 10 in a box at x = 30 ends at 120.
    int x = component->component.current_width;
    for (AxComponent *c = component; c && !c->object.klass->window_flag; c = axGetParent(c))
        x += c->component.x;
    return x;
}

// Every field shows its whole title before its value, and every value lies
// inside the dialog, in English and in Japanese.
TEST_F(SaveByLabelTest, EveryFieldTitleShowsInFullInEitherLanguage)
{
    start();
    clearLabels();
    fixtureRegions({"a", "b", "c"});
    for (const char *language : {"C", "ja_JP.utf8"}) {
        SCOPED_TRACE(language);
        // The order matters: the old table goes first, then the language is chosen, and the new
        // table is filled and set up under it.
        axFreeStringTable();
        axSetInternalLanguage(language);
        ovAddStringTables();
        axInitStringTable();
        // Built again in the new language.
        if (OvSaveByLabelDialog *old = ovGetSaveByLabelDialog()) axDestroyComponent(old->dialog, 0);
        runDialog("saveByRegionLabel", [&](AxComponent *frame) {
            const int width = frame->component.current_width;
            for (const char *name :
                 {"saveByLabelSaveDirField", "saveByLabelNamingRuleField",
                  "saveByLabelNamingCustomFormatField", "saveByLabelNamingRepetitionSuffixFormatField"}) {
                AxComponent *f = findNamed(frame, name);
                ASSERT_NE(f, nullptr) << name;
                const AxParamFieldPart *p = AX_PARAM_FIELD(f);
                // The title has the space from the left edge to field_offset, where the value
                // begins; a wider title would run under the value or be cut.
                EXPECT_LE(axGetControlStringWidth(f->component.title), p->field_offset)
                    << name << ": " << f->component.title;
                // The box must hold the title's space and the value's together: with an offset of
                // 120 and a size of 200 it needs at least 320.
                EXPECT_GE(p->box->component.current_width, p->field_offset + p->field_size) << name;
                // The box may be wide enough and still stick out of the dialog, so its right edge
                // is compared with the dialog's width as well.
                EXPECT_LE(rightEdgeInWindow(p->box), width) << name;
            }
            pressCancel();
        });
    }
    // The tests after this one speak the language they start with.
    axSetInternalLanguage("");
}

} // namespace
