// The tags of a document through Save As and Save, as the user does them
// from the menu: a FLAC file that ffmpeg tagged
// (tools/fixtures/plugins_carried_tags.sh) saved as Ogg Vorbis or MP3 keeps
// every tag as ffprobe reads it, the tags no song field holds included; a
// save into WAV, which has no place for some of them, tells once which;
// a save over the document's own file keeps them too.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"
#include "tests/support/ffprobe_tags.h"

namespace {

using namespace editor_harness;

// The boxes that tell of tags a save left out.
std::vector<std::string> unsavedMessages(void)
{
    std::vector<std::string> found;
    for (const std::string &box : responder().boxes)
        if (box.find("was saved without these tags") != std::string::npos) found.push_back(box);
    return found;
}

// The tags no song field holds, and some that one does, as ffprobe names
// them in every type that stores them (the mood of an ID3v2 tag is its
// TMOO frame).
const struct {
    std::vector<std::string> keys;
    std::string value;
} kKeptEverywhere[] = {
    {{"title"}, "Café"},           {{"artist"}, "あいう"},           {{"album_artist"}, "アルバム Artist"},
    {{"composer"}, "Composer あ"}, {{"comment"}, "A comment, Café"}, {{"performer"}, "Performer Café"},
    {{"language"}, "jpn"},         {{"mood", "tmoo"}, "calm"},
};

void expectKept(const std::string &path)
{
    const std::map<std::string, std::string> found = test_ffprobe::tagsOf(path);
    for (const auto &tag : kKeptEverywhere) {
        auto at = found.end();
        for (const std::string &key : tag.keys)
            if (at == found.end()) at = found.find(key);
        if (at == found.end()) {
            ADD_FAILURE() << "no " << tag.keys[0] << " in " << path;
        } else {
            EXPECT_EQ(at->second, tag.value) << tag.keys[0];
        }
    }
}

class SaveAsTagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test_ffprobe::hasFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
        source_ = file_test::copyFixture("plugins/carried_tags.flac", "tagged.flac");
        startEditor({source_});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        window_ = open.empty() ? nullptr : open.front();
    }
    void TearDown() override { stopEditor(); }

    // Save As "By Extension" into path, to the end of the save.
    bool saveAs(const std::string &path)
    {
        responder().file_answers = {{path, 0}};
        responder().next_file = 0;
        file_test::choose(window_, "saveAs");
        return pumpUntil([&] { return isIdle(window_) && ovCopyOrigFileName(window_->wave) == path; });
    }

    std::string source_;
    OvWindowRec *window_ = nullptr;
};

TEST_F(SaveAsTagsTest, SaveAsOggOrMp3KeepsEveryTagAndTellsNothing)
{
    ASSERT_NE(window_, nullptr);
    for (const char *suffix : {"ogg", "mp3"}) {
        SCOPED_TRACE(suffix);
        const std::string path = scratchFolder() + "/saved." + suffix;
        ASSERT_TRUE(saveAs(path));
        expectKept(path);
        EXPECT_TRUE(unsavedMessages().empty()) << unsavedMessages().front();
    }
}

TEST_F(SaveAsTagsTest, SaveAsWavTellsOnceWhichTagsItLeftOut)
{
    ASSERT_NE(window_, nullptr);
    const std::string path = scratchFolder() + "/saved.wav";
    ASSERT_TRUE(saveAs(path));
    EXPECT_FALSE(file_test::readBytes(path).empty());
    const std::vector<std::string> told = unsavedMessages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
    for (const char *name : {"Album Artist", "Composer", "Disc", "PERFORMER", "LANGUAGE", "MOOD"})
        EXPECT_NE(told[0].find(name), std::string::npos) << name << " in " << told[0];
    for (const char *name : {"Title", "Artist, ", "Comment"})
        EXPECT_EQ(told[0].find(std::string(": ") + name), std::string::npos) << name << " in " << told[0];

    // The document is the WAV file now: a save of it into WAV again has
    // nothing more to leave out.
    const std::string again = scratchFolder() + "/again.wav";
    ASSERT_TRUE(saveAs(again));
    EXPECT_EQ(unsavedMessages().size(), 1u);
}

// The save writes beside the file and takes its place afterwards: the
// tags of the file it replaces are read first.
TEST_F(SaveAsTagsTest, SaveOverTheDocumentsOwnFileKeepsItsTags)
{
    ASSERT_NE(window_, nullptr);
    OvWaveRec *before = window_->wave;
    ovSelectRegion(window_, -1, 0, ovGetTotalLength(before) / 2);
    file_test::choose(window_, "invertWave");
    ASSERT_TRUE(pumpUntil([&] { return window_->wave != before && isIdle(window_); }));
    ASSERT_EQ(window_->wave->modified, 1);
    file_test::choose(window_, "save");
    ASSERT_TRUE(pumpUntil([&] { return isIdle(window_) && window_->wave->modified == 0; }));
    expectKept(source_);
    EXPECT_TRUE(unsavedMessages().empty());
}

} // namespace
