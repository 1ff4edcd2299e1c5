// The tags of FLAC, Ogg Vorbis and MP3 files that ffmpeg wrote
// (tools/fixtures/plugins_carried_tags.sh) through the libsndfile plug-ins:
// read into the song information, kept whole by orvane-convert into the
// same format and across formats as ffprobe reads them, the tags no song
// field holds carried along; a type that cannot store some of them is
// written all the same and the conversion says which were left out.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "audio/io_plugin.h"
#include "audio/wave_info.h"
#include "tests/plugins/plugin_harness.h"
#include "tests/support/ffprobe_tags.h"

namespace {

struct Converted {
    int status = -1;
    std::string errors; // what the tool wrote on its standard error
};

// orvane-convert of input into output; a decoded MP3 (floating point)
// goes into FLAC as 16 bits.
Converted convert(const std::string &input, const std::string &output, const TempFolder &folder)
{
    const std::string errors = folder.file("errors.txt");
    const bool to_16 = output.size() > 5 && output.substr(output.size() - 5) == ".flac";
    const std::string command = "'" + std::string(AX_BUILD_DIR) + "/bin/orvane-convert' " +
                                (to_16 ? "-B 16 '" : "'") + input + "' '" + output + "' 2>'" + errors + "'";
    const int raw = std::system(command.c_str());
    Converted out;
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    out.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
}

using Tags = std::map<std::string, std::string>;

// What ffprobe reads from a file of each tag kind that holds the fixture's
// tags. Vorbis comments keep the track and disc totals under keys of their
// own, which ffprobe shows as they are; an ID3v2 tag keeps "n/total" and
// frames ffprobe names by their id (TEXT the lyricist, TSRC the ISRC,
// TBPM the tempo, TMOO the mood, which ffmpeg writes as a TXXX frame).
const Tags kXiphTags = {
    {"title", "Café"},
    {"artist", "あいう"},
    {"album", "Album Café"},
    {"album_artist", "アルバム Artist"},
    {"composer", "Composer あ"},
    {"comment", "A comment, Café"},
    {"genre", "Jazz"},
    {"date", "2021"},
    {"copyright", "© 2021"},
    {"lyricist", "Lyricist"},
    {"encodedby", "Engineer"},
    {"isrc", "JPXX01234567"},
    {"bpm", "120"},
    {"track", "4"},
    {"tracktotal", "9"},
    {"disc", "2"},
    {"disctotal", "3"},
    {"language", "jpn"},
    {"mood", "calm"},
};
const Tags kId3Tags = {
    {"title", "Café"},
    {"artist", "あいう"},
    {"album", "Album Café"},
    {"album_artist", "アルバム Artist"},
    {"composer", "Composer あ"},
    {"comment", "A comment, Café"},
    {"genre", "Jazz"},
    {"date", "2021"},
    {"copyright", "© 2021"},
    {"text", "Lyricist"},
    {"encoded_by", "Engineer"},
    {"tsrc", "JPXX01234567"},
    {"tbpm", "120"},
    {"track", "4/9"},
    {"disc", "2/3"},
    {"language", "jpn"},
    {"tmoo", "calm"},
};

void expectTags(const Tags &found, const Tags &wanted)
{
    for (const auto &[key, value] : wanted) {
        const auto at = found.find(key);
        if (at == found.end()) {
            ADD_FAILURE() << "no " << key;
        } else {
            EXPECT_EQ(at->second, value) << key;
        }
    }
}

// The reader takes every field ffmpeg wrote, whatever the key it used: the
// comment as DESCRIPTION or COMMENT frame, track and disc as "n/total".
TEST(CarriedTags, TheReaderFillsEveryFieldThatFfmpegWrote)
{
    for (const char *suffix : {"flac", "ogg", "mp3"}) {
        SCOPED_TRACE(suffix);
        DirectPlugin reader("input_sndfile");
        ASSERT_EQ(reader.open(fixturePath((std::string("plugins/carried_tags.") + suffix).c_str()), "r"), 1);
        AxSongInfo song = {};
        ASSERT_EQ(reader.rec()->get_song_info(reader.instance(), &song), 1);
        EXPECT_STREQ(song.title, "Café");
        EXPECT_STREQ(song.artist, "あいう");
        EXPECT_STREQ(song.album_artist, "アルバム Artist");
        EXPECT_STREQ(song.composer, "Composer あ");
        EXPECT_STREQ(song.comment, "A comment, Café");
        EXPECT_STREQ(song.lyricist, "Lyricist");
        EXPECT_STREQ(song.engineer, "Engineer");
        EXPECT_STREQ(song.isrc, "JPXX01234567");
        EXPECT_STREQ(song.copyright, "© 2021");
        EXPECT_EQ(song.track, 4);
        EXPECT_EQ(song.track_total, 9);
        EXPECT_EQ(song.disc, 2);
        EXPECT_EQ(song.disc_total, 3);
        EXPECT_EQ(song.tempo, 120);
        const uint32_t present = AX_SONG_ALBUM_ARTIST_MASK | AX_SONG_COMPOSER_MASK | AX_SONG_COMMENT_MASK |
                                 AX_SONG_DISC_MASK | AX_SONG_DISC_TOTAL_MASK | AX_SONG_TEMPO_MASK;
        EXPECT_EQ(song.info_mask & present, present);
        uint32_t mask = 0;
        ASSERT_EQ(reader.rec()->get_other_info(reader.instance(), "song_info_mask", &mask), 1);
        EXPECT_EQ(mask & present, present);
        reader.close();
    }
}

// Each type tells the fields it stores: the writer by the type chosen, the
// reader by the file it opened.
TEST(CarriedTags, TheFieldsStoredFollowTheFileType)
{
    const uint32_t layer = AX_SONG_ALBUM_ARTIST_MASK | AX_SONG_COMPOSER_MASK | AX_SONG_LYRICIST_MASK |
                           AX_SONG_DISC_MASK | AX_SONG_DISC_TOTAL_MASK | AX_SONG_TRACK_TOTAL_MASK |
                           AX_SONG_TEMPO_MASK | AX_SONG_ISRC_MASK;
    const struct {
        const char *type;
        bool all;
    } cases[] = {{"flac", true}, {"ogg", true}, {"mp3", true}, {"aiff", true}, {"caf", false}, {"au", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        DirectPlugin writer("output_sndfile");
        ASSERT_EQ(writer.configure(c.type, 16, 1, 8000.0), 1);
        uint32_t mask = 0;
        ASSERT_EQ(writer.rec()->get_other_info(writer.instance(), "song_info_mask", &mask), 1);
        EXPECT_EQ(mask & layer, c.all ? layer : 0u) << std::hex << mask;
        EXPECT_EQ(mask & (AX_SONG_SOURCE_MASK | AX_SONG_SUBJECT_MASK), 0u);
        EXPECT_NE(mask & AX_SONG_TITLE_MASK, 0u);
    }
}

TEST(CarriedTags, AConversionKeepsEveryTagInTheSameFormatAndAcross)
{
    if (!test_ffprobe::hasFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    TempFolder folder;
    const struct {
        const char *from;
        const char *to;
        Tags wanted;
    } cases[] = {
        {"flac", "flac", kXiphTags}, {"ogg", "ogg", kXiphTags}, {"mp3", "mp3", kId3Tags},
        {"flac", "ogg", kXiphTags},  {"flac", "mp3", kId3Tags}, {"mp3", "flac", kXiphTags},
        {"ogg", "mp3", kId3Tags},    {"mp3", "ogg", kXiphTags},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        const std::string output = folder.file((std::string("converted.") + c.to).c_str());
        const Converted run =
            convert(fixturePath((std::string("plugins/carried_tags.") + c.from).c_str()), output, folder);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        const Tags found = test_ffprobe::tagsOf(output);
        expectTags(found, c.wanted);
        // The performer of a Vorbis comment has no ID3v2 frame of its own;
        // ffmpeg's ID3v2 performer is the frame of the conductor (TPE3).
        const bool id3_source = std::string(c.from) == "mp3";
        const bool id3_target = std::string(c.to) == "mp3";
        const char *performer = id3_source && !id3_target ? "conductor" : "performer";
        ASSERT_TRUE(found.count(performer)) << performer;
        EXPECT_EQ(found.at(performer), "Performer Café");
        // Our reader takes the totals back from their own keys as well.
        DirectPlugin reader("input_sndfile");
        ASSERT_EQ(reader.open(output, "r"), 1);
        AxSongInfo song = {};
        ASSERT_EQ(reader.rec()->get_song_info(reader.instance(), &song), 1);
        EXPECT_EQ(song.track_total, 9);
        EXPECT_EQ(song.disc_total, 3);
        EXPECT_STREQ(song.album_artist, "アルバム Artist");
    }
}

// WAV keeps its INFO texts, CAF libsndfile's strings: what they cannot
// hold is named on the standard error, and the file is written.
TEST(CarriedTags, AConversionToATypeWithoutPlaceForSomeTagsSaysWhich)
{
    TempFolder folder;
    const struct {
        const char *to;
        std::vector<std::string> lost;
        std::vector<std::string> kept;
    } cases[] = {
        {"wav",
         {"Album Artist", "Composer", "Lyricist", "Tempo", "Track", "Disc", "ISRC", "PERFORMER", "LANGUAGE",
          "MOOD"},
         {"Title", "Artist", "Comment"}},
        {"caf",
         {"Album Artist", "Composer", "Engineer", "Disc", "PERFORMER", "LANGUAGE", "MOOD"},
         {"Title", "Artist", "Comment"}},
    };
    const std::string said = "cannot store: ";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        const std::string output = folder.file((std::string("lost.") + c.to).c_str());
        const Converted run = convert(fixturePath("plugins/carried_tags.flac"), output, folder);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_FALSE(fileBytes(output).empty());
        ASSERT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_NE(run.errors.find(output), std::string::npos) << run.errors;
        const size_t list = run.errors.find(said);
        ASSERT_NE(list, std::string::npos) << run.errors;
        std::vector<std::string> names;
        const std::string text =
            run.errors.substr(list + said.size(), run.errors.size() - list - said.size() - 1);
        for (size_t from = 0; from <= text.size();) {
            size_t end = text.find(", ", from);
            if (end == std::string::npos) end = text.size();
            names.push_back(text.substr(from, end - from));
            from = end + 2;
        }
        for (const std::string &name : c.lost)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " in " << text;
        for (const std::string &name : c.kept)
            EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name << " in " << text;
    }
}

} // namespace
