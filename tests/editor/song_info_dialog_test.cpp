// The song-information dialog on the real editor, driven as a user drives
// it: "File Metadata..." chosen in the Edit menu, the fields read and typed
// into, the version combo stepped with the keyboard, the buttons clicked.
// The tagged files were written by sox and by hand
// (tools/fixtures/editor_song_info.sh); a saved file is read back with soxi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "dialog_layout_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"

#include "app/dialogs/song_info_dialog.h"
#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/edit_entry.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "audio/wave_info.h"
#include "base/memory.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"

namespace {

using namespace editor_harness;
using Step = std::function<void(AxComponent *frame)>;

const std::string kFixtures = std::string(AX_FIXTURE_DIR) + "/editor/";

const char *const kFieldNames[OV_INFO_NUM_FIELD] = {
    "infoTitleText",     "infoArtistText",   "infoAlbumText",      "infoAlbumArtistText", "infoGenreText",
    "infoComposerText",  "infoLyricistText", "infoProducerText",   "infoEngineerText",    "infoReleaseText",
    "infoTempoText",     "infoTrackText",    "infoTrackTotalText", "infoDiscText",        "infoDiscTotalText",
    "infoCopyrightText", "infoSourceText",   "infoIsrcText",       "infoSoftwareText",    "infoSubjectText",
    "infoCommentText",
};

// The control the user types into: the text field or combo box of the
// labelled row of that name.
AxComponent *controlOf(AxComponent *frame, const char *name)
{
    AxComponent *row = findNamed(frame, name);
    if (!row) return nullptr;
    if (axIsParamField(row)) return AX_PARAM_FIELD(row)->field;
    for (const char *part : {"_ParamField_TextField", "_ParamField_ComboBox"})
        if (AxComponent *control = findNamed(row, part)) return control;
    return nullptr;
}

// Whether the user can reach the control: its window and every window
// around it are enabled.
bool usable(AxComponent *control)
{
    HWND hwnd = control ? handleOf(control) : nullptr;
    if (!hwnd) return false;
    for (; hwnd; hwnd = GetParent(hwnd))
        if (!IsWindowEnabled(hwnd)) return false;
    return true;
}

struct Field {
    std::string text;
    bool usable = false;
};
using Look = std::map<std::string, Field>;

Look lookAt(AxComponent *frame)
{
    Look look;
    for (const char *name : kFieldNames) {
        AxComponent *control = controlOf(frame, name);
        look[name] = Field{textOf(control), usable(control)};
    }
    AxComponent *combo = controlOf(frame, "infoID3VersionCombo");
    look["infoID3VersionCombo"] = Field{textOf(combo), usable(combo)};
    return look;
}

Step look(Look *out)
{
    return [out](AxComponent *frame) { *out = lookAt(frame); };
}

Step type(const char *name, std::string text)
{
    return [name, text](AxComponent *frame) {
        typeInto(controlOf(frame, name), text.c_str());
        // Nothing typed over a selection leaves it: the user deletes it.
        if (text.empty()) nativeTestKeyPress(VK_BACK, 0);
    };
}

Step press(const char *button)
{
    return [button](AxComponent *frame) { clickNamed(frame, button); };
}

// The version combo one entry further down, as the Down key does it.
Step nextVersion(void)
{
    return [](AxComponent *frame) { keyOn(controlOf(frame, "infoID3VersionCombo"), VK_DOWN); };
}

std::string copyToScratch(const std::string &fixture, const std::string &name)
{
    std::string path = scratchFolder() + "/" + name;
    std::filesystem::copy_file(kFixtures + fixture, path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

// The tags soxi reads from a file (NAME=value lines); Vorbis comment names
// are compared without case, so they come back in upper case.
std::map<std::string, std::string> soxiTags(const std::string &path)
{
    std::map<std::string, std::string> tags;
    std::string command = "soxi -a '" + path + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return tags;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        size_t eq = text.find('=');
        if (eq == std::string::npos) continue;
        std::string name = text.substr(0, eq);
        for (char &ch : name) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        tags[name] = text.substr(eq + 1);
    }
    pclose(pipe);
    return tags;
}

class SongInfoDialogTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    OvWindowRec *start(const std::vector<std::string> &args)
    {
        if (!startEditor(args)) return nullptr;
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        return open.empty() ? nullptr : open[0];
    }

    // An item of the window's menus chosen as the user does; the steps run
    // while a dialog is up, and a dialog still up after them is closed.
    void choose(OvWindowRec *window, const char *item_name, std::vector<Step> steps = {})
    {
        Responder &r = responder();
        r.steps = std::move(steps);
        r.next_step = 0;
        AxComponent *item = menu_test::find(window->frame, item_name);
        ASSERT_NE(item, nullptr) << item_name;
        PostMessageA(handleOf(window->frame), WM_COMMAND,
                     static_cast<WPARAM>(item->component.component_id & 0xFFFF), 0);
        menu_test::pumpWithShortcuts();
        // An edit on a worker thread reports its end on the GUI thread.
        pumpUntil([&] { return isIdle(window); });
        pump();
    }

    // "File Metadata..." of the Edit menu.
    void chooseFileMetadata(OvWindowRec *window, std::vector<Step> steps)
    {
        choose(window, "infoDialog", steps);
    }
};

TEST_F(SongInfoDialogTest, ARawDocumentOffersNoFieldAndNoVersion)
{
    std::string path = scratchFolder() + "/plain.raw";
    {
        std::ofstream out(path, std::ios::binary);
        std::vector<char> zeros(1600, 0);
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    OvWindowRec *window = start({"-F", "raw", "-f", "8000", "-c", "1", "-b", "16", path});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->wave->song_info_mask, 0);
    Look seen;
    std::string title;
    chooseFileMetadata(window, {[&](AxComponent *frame) {
                           seen = lookAt(frame);
                           char text[128] = "";
                           GetWindowTextA(handleOf(frame), text, sizeof text);
                           title = text;
                       }});
    ASSERT_EQ(seen.size(), static_cast<size_t>(OV_INFO_NUM_FIELD + 1));
    EXPECT_EQ(title, "File Metadata");
    for (const auto &[name, field] : seen) {
        EXPECT_FALSE(field.usable) << name;
        if (name != "infoID3VersionCombo") {
            EXPECT_EQ(field.text, "") << name;
        }
    }
}

// The fields show the file's tags where its format can store them; the
// others are empty and out of reach, and without ID3v2 there is no version
// to choose.
TEST_F(SongInfoDialogTest, TheTagsOfAFileShowWhereItsFormatCanStoreThem)
{
    struct Case {
        const char *fixture;
        std::map<std::string, std::string> shown;
        std::vector<std::string> editable;
    };
    // Vorbis comments hold every field but the source and the subject,
    // which have no key of their own.
    const std::vector<std::string> kVorbisCommentFields = {
        "infoTitleText",      "infoArtistText",   "infoAlbumText",     "infoAlbumArtistText",
        "infoGenreText",      "infoComposerText", "infoLyricistText",  "infoProducerText",
        "infoEngineerText",   "infoReleaseText",  "infoTempoText",     "infoTrackText",
        "infoTrackTotalText", "infoDiscText",     "infoDiscTotalText", "infoCopyrightText",
        "infoIsrcText",       "infoSoftwareText", "infoCommentText"};
    const Case cases[] = {
        {"song_info_tagged.flac",
         {{"infoTitleText", "Morning Light"},
          {"infoArtistText", "The Testers"},
          {"infoAlbumText", "Fixtures"},
          {"infoGenreText", "Jazz"},
          {"infoReleaseText", "2019"},
          {"infoCommentText", "made by sox"},
          {"infoTrackText", "7"}},
         kVorbisCommentFields},
        // ffmpeg writes the comment of a Vorbis comment as DESCRIPTION,
        // disc and track as "n/total".
        {"../plugins/carried_tags.flac",
         {{"infoTitleText", "Café"},
          {"infoArtistText", "あいう"},
          {"infoAlbumText", "Album Café"},
          {"infoAlbumArtistText", "アルバム Artist"},
          {"infoGenreText", "Jazz"},
          {"infoComposerText", "Composer あ"},
          {"infoLyricistText", "Lyricist"},
          {"infoEngineerText", "Engineer"},
          {"infoReleaseText", "2021"},
          {"infoTempoText", "120"},
          {"infoTrackText", "4"},
          {"infoTrackTotalText", "9"},
          {"infoDiscText", "2"},
          {"infoDiscTotalText", "3"},
          {"infoCopyrightText", "© 2021"},
          {"infoIsrcText", "JPXX01234567"},
          {"infoCommentText", "A comment, Café"}},
         kVorbisCommentFields},
        {"song_info_tagged.wav",
         {{"infoTitleText", "Evening Rain"},
          {"infoArtistText", "Wave Writer"},
          {"infoGenreText", "Ambient"},
          {"infoReleaseText", "2021"},
          {"infoCopyrightText", "none reserved"},
          {"infoCommentText", "written by hand"}},
         {"infoTitleText", "infoArtistText", "infoAlbumText", "infoGenreText", "infoReleaseText",
          "infoCopyrightText", "infoEngineerText", "infoSourceText", "infoSoftwareText", "infoSubjectText",
          "infoCommentText", "infoTrackText"}},
    };
    std::vector<std::string> files;
    auto nameOf = [](const Case &c) { return std::filesystem::path(c.fixture).filename().string(); };
    for (const Case &c : cases) files.push_back(copyToScratch(c.fixture, nameOf(c)));
    ASSERT_NE(start(files), nullptr);
    std::vector<OvWindowRec *> open = menu_test::openWindows();
    ASSERT_EQ(open.size(), 3u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        auto shows = [&](OvWindowRec *w) { return strstr(w->wave->filename, nameOf(c).c_str()) != nullptr; };
        auto window = std::find_if(open.begin(), open.end(), shows);
        ASSERT_NE(window, open.end());
        Look seen;
        chooseFileMetadata(*window, {look(&seen)});
        ASSERT_FALSE(seen.empty());
        for (const char *name : kFieldNames) {
            auto shown = c.shown.find(name);
            EXPECT_EQ(seen[name].text, shown == c.shown.end() ? "" : shown->second) << name;
            bool editable = std::find(c.editable.begin(), c.editable.end(), name) != c.editable.end();
            EXPECT_EQ(seen[name].usable, editable) << name;
        }
        EXPECT_FALSE(seen["infoID3VersionCombo"].usable);
        EXPECT_EQ(seen["infoID3VersionCombo"].text, "Not ID3v2");
    }
}

// The genre list holds the ID3 genres in their numbered order, the number
// being the index, so that a genre number read from a tag finds its name.
TEST_F(SongInfoDialogTest, TheGenreListFollowsTheId3Numbering)
{
    OvWindowRec *window = start({copyToScratch("song_info_tagged.wav", "genre.wav")});
    ASSERT_NE(window, nullptr);
    std::vector<std::string> genres;
    chooseFileMetadata(window, {[&](AxComponent *frame) {
                           AxComponent *combo = controlOf(frame, "infoGenreText");
                           for (int i = 0; i < axGetNumListItem(combo); i++) {
                               char *item = axGetListItem(combo, i);
                               genres.push_back(item ? item : "");
                               axFree(item);
                           }
                       }});
    ASSERT_EQ(genres.size(), 149u);
    const std::map<int, std::string> anchors = {
        {0, "Blues"},        {17, "Rock"},  {79, "Hard Rock"},      {132, "BritPop"},
        {134, "Polsk Punk"}, {146, "JPop"}, {148, "Unknown Genre"},
    };
    for (const auto &[index, name] : anchors) EXPECT_EQ(genres[static_cast<size_t>(index)], name) << index;
    EXPECT_NE(genres[133].find("Punk"), std::string::npos) << genres[133];
}

// The version a tag gets is the best one the format supports, never above
// the one chosen.
TEST_F(SongInfoDialogTest, AVersionChoiceKeepsToWhatTheFormatSupports)
{
    struct Case {
        uint32_t support;
        int chosen;
        int effective;
    };
    const uint32_t v22 = AX_SONG_ID3V2_2_MASK, v23 = AX_SONG_ID3V2_3_MASK, v24 = AX_SONG_ID3V2_4_MASK;
    const Case cases[] = {
        {v22 | v23 | v24, 3, 3}, {v23, 3, 2}, {v22 | v23, 3, 2}, {v22, 3, 1}, {v22, 2, 1},
        {v23 | v24, 1, 0},       {v24, 2, 0}, {0, 3, 0},         {v23, 0, 0}, {v23, 2, 2},
    };
    const uint32_t kVersion[] = {0, v22, v23, v24};
    for (const Case &c : cases) {
        SCOPED_TRACE("support " + std::to_string(c.support) + " chosen " + std::to_string(c.chosen));
        uint32_t current = AX_SONG_TITLE_MASK | v24;
        EXPECT_EQ(updateCurrentID3Mask(c.chosen, c.support, &current), c.effective);
        EXPECT_EQ(current, AX_SONG_TITLE_MASK | kVersion[c.effective]);
        int supported = -1;
        EXPECT_EQ(getID3v2Index(c.support, kVersion[c.effective], &supported), c.effective);
        EXPECT_EQ(supported, (c.support & OV_SONG_ID3V2_MASK) ? 1 : 0);
    }
}

// No installed plug-in writes ID3v2: a document whose format supports
// version 2.3 stands in for one.
TEST_F(SongInfoDialogTest, ChoosingAVersionOpensTheFieldsOfAnId3TagAndTheTagGetsTheSupportedVersion)
{
    OvWindowRec *window = start({copyToScratch("song_info_tagged.flac", "id3.flac")});
    ASSERT_NE(window, nullptr);
    window->wave->song_info_mask |= AX_SONG_ID3V2_3_MASK;
    Look before, at23, at24;
    uint32_t current24 = 0;
    chooseFileMetadata(window,
                       {look(&before), nextVersion(), nextVersion(), look(&at23), nextVersion(), look(&at24),
                        [&](AxComponent *) { current24 = ovGetInfoDialogRec()->current_mask; },
                        type("infoTitleText", "Tagged Again"), press("_OkButton")});
    EXPECT_TRUE(before["infoID3VersionCombo"].usable);
    EXPECT_EQ(before["infoID3VersionCombo"].text, "Not ID3v2");
    EXPECT_FALSE(before["infoSourceText"].usable);
    EXPECT_EQ(at23["infoID3VersionCombo"].text, "ID3v2.3");
    // An ID3v2 tag holds every field but the producer and the subject.
    auto inTag = [](const std::string &name) {
        return name != "infoProducerText" && name != "infoSubjectText";
    };
    for (const char *name : kFieldNames) EXPECT_EQ(at23[name].usable, inTag(name)) << name;
    EXPECT_EQ(at23["infoTitleText"].text, "Morning Light");
    // 2.4 is not supported: the tag gets 2.3.
    EXPECT_EQ(at24["infoID3VersionCombo"].text, "ID3v2.4");
    for (const char *name : kFieldNames) EXPECT_EQ(at24[name].usable, inTag(name)) << name;
    EXPECT_EQ(current24 & OV_SONG_ID3V2_MASK, AX_SONG_ID3V2_3_MASK);
    EXPECT_EQ(window->wave->song_info.info_mask & OV_SONG_ID3V2_MASK, AX_SONG_ID3V2_3_MASK);
    EXPECT_STREQ(window->wave->song_info.title, "Tagged Again");
}

TEST_F(SongInfoDialogTest, OkWithoutAChangeMakesNoNewVersion)
{
    OvWindowRec *window = start({copyToScratch("song_info_tagged.flac", "same.flac")});
    ASSERT_NE(window, nullptr);
    OvWaveRec *before = window->wave;
    chooseFileMetadata(window, {press("_OkButton")});
    EXPECT_EQ(window->wave, before);
    EXPECT_EQ(window->wave->next, nullptr) << "no older version";
    EXPECT_EQ(window->wave->modified, 0);
    EXPECT_EQ(responder().frames_closed, 0) << "OK closes the dialog";
}

// Cancel drops what was typed; Apply stores it at once and leaves the
// dialog up, and a Cancel after it takes nothing back.
TEST_F(SongInfoDialogTest, CancelDropsTheTypingAndApplyStoresItWithTheDialogStillUp)
{
    OvWindowRec *window = start({copyToScratch("song_info_tagged.flac", "cancel.flac")});
    ASSERT_NE(window, nullptr);
    OvWaveRec *before = window->wave;
    chooseFileMetadata(window, {type("infoTitleText", "Not Wanted"), press("_CancelButton")});
    EXPECT_EQ(window->wave, before);
    EXPECT_STREQ(window->wave->song_info.title, "Morning Light");
    EXPECT_EQ(responder().frames_closed, 0) << "Cancel closes the dialog";

    Look after_apply;
    chooseFileMetadata(window, {type("infoArtistText", "Applied"), press("_ApplyButton"), look(&after_apply),
                                press("_CancelButton")});
    EXPECT_EQ(after_apply["infoArtistText"].text, "Applied") << "the dialog stays up after Apply";
    EXPECT_EQ(responder().frames_closed, 0);
    EXPECT_NE(window->wave, before);
    EXPECT_STREQ(window->wave->song_info.artist, "Applied");
    EXPECT_EQ(window->wave->next, before);
}

// What a number field keeps: "%ld" must read a number that fits the slot,
// else the tag is left out.
TEST_F(SongInfoDialogTest, ANumberFieldKeepsOnlyANumber)
{
    struct Case {
        const char *typed;
        bool kept;
        int32_t value;
    };
    const Case cases[] = {
        {"abc", false, 0},
        {"12", true, 12},
        {"", false, 0},
        {"99999999999", false, 0},
    };
    OvWindowRec *window = start({copyToScratch("song_info_tagged.flac", "track.flac")});
    ASSERT_NE(window, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        chooseFileMetadata(window, {type("infoTrackText", c.typed), press("_OkButton")});
        const AxSongInfo &info = window->wave->song_info;
        EXPECT_EQ((info.info_mask & AX_SONG_TRACK_MASK) != 0, c.kept);
        if (c.kept) {
            EXPECT_EQ(info.track, c.value);
        }
        EXPECT_STREQ(info.title, "Morning Light");
    }
    // Each change was a version of its own; the last typing changed nothing.
    int versions = 0;
    for (OvWaveRec *w = window->wave; w; w = w->next) versions++;
    EXPECT_EQ(versions, 4);
}

// A new title is a new version: undo brings the old tags back, and a save
// writes the new ones into the file.
TEST_F(SongInfoDialogTest, ANewTitleIsANewVersionThatUndoTakesBackAndASaveWrites)
{
    struct Case {
        const char *title;
    };
    const Case cases[] = {{"Evening Light"}, {"夜明けの歌"}};
    OvWindowRec *window = start({copyToScratch("song_info_tagged.flac", "edit.flac")});
    ASSERT_NE(window, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        OvWaveRec *before = window->wave;
        chooseFileMetadata(window, {type("infoTitleText", c.title), press("_OkButton")});
        OvWaveRec *after = window->wave;
        ASSERT_NE(after, before);
        EXPECT_STREQ(after->song_info.title, c.title);
        EXPECT_STREQ(after->song_info.artist, "The Testers");
        EXPECT_EQ(after->total_length, before->total_length);
        EXPECT_EQ(after->modified, 1);

        std::string saved = scratchFolder() + "/saved.flac";
        std::filesystem::remove(saved);
        ASSERT_EQ(ovWriteWave(saved.c_str(), nullptr, nullptr, after, 0), 1);
        pump();
        std::map<std::string, std::string> tags = soxiTags(saved);
        EXPECT_EQ(tags["TITLE"], c.title);
        EXPECT_EQ(tags["ARTIST"], "The Testers");
        EXPECT_EQ(tags["TRACKNUMBER"], "7");

        // The dialog shows the new title when it comes up again.
        Look again;
        chooseFileMetadata(window, {look(&again)});
        EXPECT_EQ(again["infoTitleText"].text, c.title);

        choose(window, "undoWave");
        EXPECT_EQ(window->wave, before);
        EXPECT_STREQ(window->wave->song_info.title, "Morning Light");
        chooseFileMetadata(window, {look(&again)});
        EXPECT_EQ(again["infoTitleText"].text, "Morning Light");
    }
}

// Texts are cut to their slot, and never inside a character.
TEST_F(SongInfoDialogTest, ALongTextIsCutToItsSlotAtAWholeCharacter)
{
    struct Case {
        const char *name;
        std::string typed;
        std::string stored;
    };
    const std::string a200(200, 'a');
    std::string kana;
    for (int i = 0; i < 50; i++) kana += "あ"; // 3 bytes each: 150 bytes
    const Case cases[] = {
        {"ascii", a200, std::string(127, 'a')},
        // 127 bytes would end inside the 43rd character: 42 whole ones stay.
        {"kana", kana, kana.substr(0, 42 * 3)},
    };
    OvWindowRec *window = start({copyToScratch("song_info_tagged.flac", "long.flac")});
    ASSERT_NE(window, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chooseFileMetadata(window, {type("infoTitleText", c.typed), press("_OkButton")});
        EXPECT_EQ(std::string(window->wave->song_info.title), c.stored);
    }
}

} // namespace

namespace {

// The place of a component inside its window.
void placeInWindow(AxComponent *component, int *x, int *y)
{
    *x = *y = 0;
    for (AxComponent *c = component; c && !c->object.klass->window_flag; c = axGetParent(c)) {
        *x += c->component.x;
        *y += c->component.y;
    }
}

// Every row lies inside the dialog, every value beside the others of its
// row, and every title shows in full before its value.
void expectEveryFieldInsideTheDialog(AxComponent *frame)
{
    const int width = frame->component.current_width, height = frame->component.current_height;
    std::vector<const char *> names(std::begin(kFieldNames), std::end(kFieldNames));
    names.push_back("infoID3VersionCombo");
    for (const char *name : names) {
        AxComponent *row = findNamed(frame, name);
        ASSERT_NE(row, nullptr) << name;
        AxComponent *control = controlOf(frame, name);
        ASSERT_NE(control, nullptr) << name;
        int x = 0, y = 0;
        placeInWindow(control, &x, &y);
        EXPECT_LE(x + control->component.current_width, width) << name;
        EXPECT_LE(y + control->component.current_height, height) << name;
        EXPECT_GT(control->component.current_height, 0) << name;
        const AxParamFieldPart *p = AX_PARAM_FIELD(row);
        EXPECT_LE(axGetControlStringWidth(row->component.title), p->field_offset)
            << name << ": " << row->component.title;
    }
    // No two values overlap.
    for (size_t i = 0; i < names.size(); i++)
        for (size_t j = i + 1; j < names.size(); j++) {
            AxComponent *a = controlOf(frame, names[i]), *b = controlOf(frame, names[j]);
            int ax = 0, ay = 0, bx = 0, by = 0;
            placeInWindow(a, &ax, &ay);
            placeInWindow(b, &bx, &by);
            const bool apart =
                ax + a->component.current_width <= bx || bx + b->component.current_width <= ax ||
                ay + a->component.current_height <= by || by + b->component.current_height <= ay;
            EXPECT_TRUE(apart) << names[i] << " and " << names[j];
        }
}

} // namespace

TEST_F(SongInfoDialogTest, EveryFieldShowsInsideTheDialogInBothLanguages)
{
    for (const char *locale : {"", "ja_JP.utf8"}) {
        SCOPED_TRACE(locale);
        OvWindowRec *window = start({copyToScratch("song_info_tagged.flac", "fit.flac")});
        ASSERT_NE(window, nullptr);
        // The tables a start in that locale merges; the dialog is built
        // with them on first use.
        dialog_layout::useLanguage(locale);
        chooseFileMetadata(window, {[](AxComponent *frame) {
                               expectEveryFieldInsideTheDialog(frame);
                               clickNamed(frame, "_CancelButton");
                           }});
        dialog_layout::useLanguage("");
        stopEditor();
    }
}

namespace {

// Whether the control's window lies wholly inside the dialog's client
// area, and the dialog wholly on the display, as the screen shows it.
bool reachable(AxComponent *control, AxComponent *frame, int display_width, int display_height)
{
    RECT c{}, client{}, outer{};
    HWND hwnd = handleOf(frame);
    if (!GetWindowRect(handleOf(control), &c) || !GetClientRect(hwnd, &client) ||
        !GetWindowRect(hwnd, &outer))
        return false;
    POINT corner{0, 0};
    ClientToScreen(hwnd, &corner);
    const bool in_client = c.left >= corner.x && c.top >= corner.y && c.right <= corner.x + client.right &&
                           c.bottom <= corner.y + client.bottom && c.bottom > c.top;
    const bool on_display =
        outer.left >= 0 && outer.top >= 0 && outer.right <= display_width && outer.bottom <= display_height;
    if (!(in_client && on_display))
        ADD_FAILURE() << "control " << c.left << "," << c.top << "-" << c.right << "," << c.bottom
                      << " client at " << corner.x << "," << corner.y << " size " << client.right << "x"
                      << client.bottom << " outer " << outer.left << "," << outer.top << "-" << outer.right
                      << "," << outer.bottom;
    return in_client && on_display;
}

} // namespace

// On a 1024 x 768 display every field, the version combo and the buttons
// can be reached, in both languages, from the second window too (it opens
// further down and to the right, and the dialog with it).
TEST_F(SongInfoDialogTest, EveryFieldIsReachableOnASmallDisplay)
{
    for (const char *locale : {"", "ja_JP.utf8"}) {
        SCOPED_TRACE(locale);
        nativeTestSetDisplay(1024, 768, 1.0);
        ASSERT_NE(start({copyToScratch("song_info_tagged.flac", "small.flac"),
                         copyToScratch("song_info_tagged.flac", "second.flac")}),
                  nullptr);
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 2u);
        RECT first{}, second{};
        GetWindowRect(handleOf(open[0]->frame), &first);
        GetWindowRect(handleOf(open[1]->frame), &second);
        OvWindowRec *window = first.top > second.top ? open[0] : open[1];
        dialog_layout::useLanguage(locale);
        chooseFileMetadata(
            window, {[](AxComponent *frame) {
                std::vector<const char *> names(std::begin(kFieldNames), std::end(kFieldNames));
                names.push_back("infoID3VersionCombo");
                for (const char *name : names)
                    EXPECT_TRUE(reachable(controlOf(frame, name), frame, 1024, 768)) << name;
                for (const char *button : {"_OkButton", "_ApplyButton", "_CancelButton"})
                    EXPECT_TRUE(reachable(findNamed(frame, button), frame, 1024, 768)) << button;
                clickNamed(frame, "_CancelButton");
            }});
        dialog_layout::useLanguage("");
        stopEditor();
    }
}

// A text longer than its slot is cut at a whole character, and the dialog
// says so, naming the field; a text that fits says nothing.
TEST_F(SongInfoDialogTest, ACutTextIsToldAndEndsOnAWholeCharacter)
{
    struct Case {
        const char *name;
        int characters; // of "あ", 3 bytes each
        int kept;
        bool told;
    };
    const Case cases[] = {
        {"sixty", 60, 42, true},
        {"forty-two", 42, 42, false},
    };
    OvWindowRec *window = start({copyToScratch("song_info_tagged.flac", "told.flac")});
    ASSERT_NE(window, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string typed;
        for (int i = 0; i < c.characters; i++) typed += "あ";
        responder().boxes.clear();
        chooseFileMetadata(window, {type("infoTitleText", typed), press("_OkButton")});
        const std::string stored = window->wave->song_info.title;
        EXPECT_EQ(stored, typed.substr(0, static_cast<size_t>(c.kept) * 3));
        const std::vector<std::string> &boxes = responder().boxes;
        const bool told = std::any_of(boxes.begin(), boxes.end(), [](const std::string &box) {
            return box.find("Title") != std::string::npos && box.find("42") != std::string::npos;
        });
        EXPECT_EQ(told, c.told) << (boxes.empty() ? std::string("no message") : boxes.back());
    }
}

// A title that the file held longer than its field stops counting as cut
// once the user types a new one; undo goes back to the cut one.
TEST_F(SongInfoDialogTest, ATypedTitleIsNoLongerACutOne)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    std::string long_title;
    for (int i = 0; i < 43; i++) long_title += "音";
    const std::string path = scratchFolder() + "/cut.flac";
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i sine=duration=0.2 -ar 8000 "
                                "-metadata 'title=" +
                                long_title + "' -metadata 'artist=" + std::string(140, 'a') + "' '" + path +
                                "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    OvWindowRec *window = start({path});
    ASSERT_NE(window, nullptr);
    OvWaveRec *before = window->wave;
    ASSERT_EQ(before->song_info_cut_mask, static_cast<uint32_t>(AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK));
    chooseFileMetadata(window, {type("infoTitleText", "Short"), press("_OkButton")});
    ASSERT_NE(window->wave, before);
    EXPECT_STREQ(window->wave->song_info.title, "Short");
    EXPECT_EQ(window->wave->song_info_cut_mask, static_cast<uint32_t>(AX_SONG_ARTIST_MASK));
    choose(window, "undoWave");
    EXPECT_EQ(window->wave, before);
    EXPECT_EQ(window->wave->song_info_cut_mask,
              static_cast<uint32_t>(AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK));
}
