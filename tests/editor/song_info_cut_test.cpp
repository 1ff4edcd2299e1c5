// A file whose tags are longer than the song-information fields opens with
// them cut, and the user is told once, over the window, which fields were
// cut: for a file given on the command line and for one chosen with Open
// or Open New. Tags that fit, to the last byte, tell nothing. The files
// are made by ffmpeg, as a tagging program writes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "audio/wave_info.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"

namespace {

using namespace editor_harness;

bool hasFfmpeg(void) { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

std::string repeated(const char *text, int count)
{
    std::string out;
    for (int i = 0; i < count; i++) out += text;
    return out;
}

// A short sound file in the scratch folder with these tags ("key=value"),
// its type taken from the name's suffix; "" when ffmpeg failed.
std::string tagged(const std::string &name, const std::vector<std::string> &tags)
{
    const std::string path = scratchFolder() + "/" + name;
    std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i sine=duration=0.2 -ar 8000";
    for (const std::string &tag : tags) command += " -metadata '" + tag + "'";
    command += " '" + path + "'";
    return std::system(command.c_str()) == 0 ? path : "";
}

// The message boxes that tell of cut tags.
std::vector<std::string> cutMessages(void)
{
    std::vector<std::string> found;
    for (const std::string &box : responder().boxes)
        if (box.find("longer than this editor can hold") != std::string::npos) found.push_back(box);
    return found;
}

class SongInfoCutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!hasFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    }
    void TearDown() override { stopEditor(); }

    OvWindowRec *start(const std::vector<std::string> &files)
    {
        startEditor(files);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        return open.empty() ? nullptr : open.front();
    }
};

// 43 kanji are 129 bytes, two beyond the 127 that the title keeps; 42 and
// one letter fill it exactly.
TEST_F(SongInfoCutTest, AFileGivenToTheEditorTellsOnceWhichTagsWereCut)
{
    struct Case {
        const char *name;
        std::vector<std::string> tags;
        uint32_t cut;
        const char *fields; // as the message names them
    };
    const std::string long_title = repeated("音", 43);
    const std::string full_title = repeated("音", 42) + "a";
    const Case cases[] = {
        {"long.flac", {"title=" + long_title, "artist=Someone"}, AX_SONG_TITLE_MASK, "Title"},
        {"long.ogg", {"title=" + long_title}, AX_SONG_TITLE_MASK, "Title"},
        {"both.flac",
         {"title=" + long_title, "artist=" + repeated("ab", 70)},
         AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK,
         "Title, Artist"},
        {"full.flac", {"title=" + full_title}, 0, nullptr},
        {"short.ogg", {"title=" + repeated("音", 3)}, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tagged(c.name, c.tags);
        ASSERT_FALSE(path.empty());
        OvWindowRec *window = start({path});
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->wave, nullptr);
        EXPECT_EQ(window->wave->song_info_cut_mask, c.cut);
        const std::vector<std::string> told = cutMessages();
        if (c.fields == nullptr) {
            EXPECT_TRUE(told.empty()) << told.front();
            EXPECT_EQ(std::string(window->wave->song_info.title), c.tags[0].substr(6));
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
            EXPECT_NE(told[0].find(std::string(": ") + c.fields + "."), std::string::npos) << told[0];
            EXPECT_EQ(std::string(window->wave->song_info.title), repeated("音", 42));
        }
        stopEditor();
    }
}

TEST_F(SongInfoCutTest, OpenAndOpenNewTellOverTheWindowThatShowsTheFile)
{
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    const std::string first = tagged("first.flac", {"title=" + repeated("音", 50)});
    const std::string second = tagged("second.ogg", {"album=" + repeated("音", 60)});
    const std::string plain = tagged("plain.flac", {"title=Plain"});
    ASSERT_FALSE(first.empty() || second.empty() || plain.empty());
    responder().file_answers = {{first, 0}, {second, 0}, {plain, 0}};
    file_test::choose(window, "open");
    ASSERT_NE(window->wave, nullptr);
    ASSERT_EQ(cutMessages().size(), 1u);
    EXPECT_NE(cutMessages()[0].find(first), std::string::npos);

    file_test::choose(window, "openNew");
    ASSERT_EQ(menu_test::openWindows().size(), 2u);
    ASSERT_EQ(cutMessages().size(), 2u);
    EXPECT_NE(cutMessages()[1].find(second), std::string::npos);
    EXPECT_NE(cutMessages()[1].find(": Album."), std::string::npos) << cutMessages()[1];

    file_test::choose(window, "openNew");
    EXPECT_EQ(menu_test::openWindows().size(), 3u);
    EXPECT_EQ(cutMessages().size(), 2u);
}

} // namespace
