// Song information in Japanese, accented and emoji text through the
// libsndfile plug-ins: written into every tagged format and read back by
// ffprobe, exiftool (where installed and where it reads the format as
// UTF-8) and our reader; tags longer than their field are cut between
// characters, and a text that is not whole UTF-8 is still written.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/io_plugin.h"
#include "audio/wave_info.h"
#include "tests/plugins/plugin_harness.h"
#include "tests/support/ffprobe_tags.h"

namespace {

bool hasProgram(const char *name)
{
    return !test_ffprobe::outputOf(std::string("command -v ") + name).empty();
}

// ffprobe's tags of the file, format and stream, as "key=value" lines with
// the keys in lower case.
std::string ffprobeTags(const std::string &file)
{
    const std::string text =
        test_ffprobe::outputOf("ffprobe -v error -show_entries format_tags:stream_tags -of "
                               "default=noprint_wrappers=1 '" +
                               file + "'");
    std::string tags;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        from = end + 1;
        const size_t equals = line.find('=');
        if (line.rfind("TAG:", 0) != 0 || equals == std::string::npos) continue;
        for (size_t i = 4; i < equals; i++) line[i] = static_cast<char>(tolower(line[i]));
        tags += line.substr(4) + "\n";
    }
    return tags;
}

bool hasTag(const std::string &tags, const std::string &key, const char *value)
{
    return tags.find(key + "=" + value + "\n") != std::string::npos;
}

// What exiftool reads as the file's title and artist, a line each.
std::string exiftoolTitleAndArtist(const std::string &file)
{
    return test_ffprobe::outputOf("exiftool -s3 -Title -Artist '" + file + "'");
}

// Writes a short mono file of a type with the song information; 1 when
// written.
int writeTagged(const std::string &file, const char *type, const AxSongInfo &song)
{
    DirectPlugin writer("output_sndfile");
    AxSongInfo copy = song;
    if (writer.configure(type, 16, 1, 8000.0) != 1 ||
        writer.rec()->set_song_info(writer.instance(), &copy) != 1 || writer.open(file, "w") != 1)
        return 0;
    std::vector<int16_t> data(4000);
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<int16_t>((i * 997) % 20000 - 10000);
    const bool whole = writer.write(data.data(), static_cast<int32_t>(data.size())) == 4000;
    return writer.close() == 1 && whole ? 1 : 0;
}

AxSongInfo readTags(const std::string &file)
{
    AxSongInfo song = {};
    DirectPlugin reader("input_sndfile");
    if (reader.open(file, "r") == 1) reader.rec()->get_song_info(reader.instance(), &song);
    return song;
}

AxSongInfo songOf(const char *title, const char *artist, const char *album)
{
    AxSongInfo song = {};
    song.info_mask = AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_ALBUM_MASK;
    snprintf(song.title, sizeof song.title, "%s", title);
    snprintf(song.artist, sizeof song.artist, "%s", artist);
    snprintf(song.album, sizeof song.album, "%s", album);
    return song;
}

struct TaggedType {
    const char *type;
    const char *artist_key; // ffprobe's name of the artist tag
    bool album;             // whether the format keeps the album
    bool exiftool;          // whether exiftool reads its tags as UTF-8
};

// WAV INFO texts stay in the locale's code, which exiftool takes as
// Latin-1; AIFF keeps its tags in its ID3 chunk, and exiftool knows no CAF.
const TaggedType kTaggedTypes[] = {
    {"flac", "artist", true, true}, {"ogg", "artist", true, true},  {"mp3", "artist", true, true},
    {"aiff", "artist", true, true}, {"caf", "artist", true, false}, {"wav", "artist", false, false},
};

TEST(SndfileTags, EveryScriptComesBackTheSameFromEveryTaggedFormat)
{
    TempFolder folder;
    const bool ffprobe = hasProgram("ffprobe");
    const bool exiftool = hasProgram("exiftool");
    const AxSongInfo songs[] = {
        songOf("日本語の題名", "歌う人", "アルバム"), songOf("Café à la crème", "Ünïcödé Ørkester", "Ça"),
        songOf("🎵 Tune 😀", "Emoji 🎸", "🎹"), songOf("é", "ü", "ß"), // short enough for an ID3v1 tag alone
    };
    for (const TaggedType &t : kTaggedTypes) {
        for (const AxSongInfo &song : songs) {
            SCOPED_TRACE(testing::Message() << t.type << " " << song.title);
            const std::string file = folder.file((std::string("tags.") + t.type).c_str());
            ASSERT_EQ(writeTagged(file, t.type, song), 1);
            const AxSongInfo back = readTags(file);
            EXPECT_STREQ(back.title, song.title);
            EXPECT_STREQ(back.artist, song.artist);
            if (t.album) {
                EXPECT_STREQ(back.album, song.album);
            }
            if (ffprobe) {
                const std::string tags = ffprobeTags(file);
                EXPECT_TRUE(hasTag(tags, "title", song.title)) << tags;
                EXPECT_TRUE(hasTag(tags, t.artist_key, song.artist)) << tags;
            }
            if (exiftool && t.exiftool) {
                EXPECT_EQ(exiftoolTitleAndArtist(file), std::string(song.title) + "\n" + song.artist + "\n");
            }
        }
    }
}

// The MP3 tag is ID3v2 whatever the text's length, with nothing in an ID3v1
// tag, whose fields know no encoding.
TEST(SndfileTags, Mp3TagIsId3v2AloneEvenForShortText)
{
    TempFolder folder;
    const std::string file = folder.file("short.mp3");
    ASSERT_EQ(writeTagged(file, "mp3", songOf("é", "ü", "ß")), 1);
    const std::vector<unsigned char> bytes = fileBytes(file);
    ASSERT_GT(bytes.size(), 128u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "ID3");
    EXPECT_NE(std::string(bytes.end() - 128, bytes.end() - 125), "TAG");
}

// Tags that other programs wrote in either encoding of ID3v2.
TEST(SndfileTags, Mp3TagsOfBothEncodingsAreRead)
{
    if (!hasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempFolder folder;
    for (const char *version : {"3", "4"}) {
        SCOPED_TRACE(version);
        const std::string file = folder.file((std::string("v") + version + ".mp3").c_str());
        const std::string command =
            std::string("ffmpeg -v error -nostdin -y -f lavfi -i sine=duration=0.3 ") +
            "-ar 8000 -id3v2_version " + version + " -metadata 'title=日本語 🎵' -metadata 'artist=Café' '" +
            file + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const AxSongInfo back = readTags(file);
        EXPECT_STREQ(back.title, "日本語 🎵");
        EXPECT_STREQ(back.artist, "Café");
    }
}

// A tag longer than its field (43 Japanese characters are 129 bytes) keeps
// its whole characters, and a save of what was read keeps the tag.
TEST(SndfileTags, ALongTagIsCutBetweenCharactersAndSavedAgain)
{
    if (!hasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempFolder folder;
    std::string long_title;
    for (int i = 0; i < 43; i++) long_title += "音";
    for (const char *type : {"flac", "ogg"}) {
        SCOPED_TRACE(type);
        const std::string made = folder.file((std::string("long.") + type).c_str());
        const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i sine=duration=0.3 -ar 8000 "
                                    "-metadata 'title=" +
                                    long_title + "' -metadata artist=Someone '" + made + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const AxSongInfo read = readTags(made);
        EXPECT_EQ(std::string(read.title), long_title.substr(0, 42 * 3));
        EXPECT_STREQ(read.artist, "Someone");

        const std::string saved = folder.file((std::string("saved.") + type).c_str());
        ASSERT_EQ(writeTagged(saved, type, read), 1);
        EXPECT_EQ(std::string(readTags(saved).title), long_title.substr(0, 42 * 3));
        if (hasProgram("ffprobe")) {
            EXPECT_TRUE(hasTag(ffprobeTags(saved), "title", long_title.substr(0, 42 * 3).c_str()));
        }
    }
}

// The reader tells which tags did not fit their fields: its own answer, and
// the host's after an open that hands out the song information. A tag that
// fills its field to the last byte was not cut.
TEST(SndfileTags, TheReaderTellsWhichTagsItCut)
{
    if (!hasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char *name;
        std::vector<std::string> tags;
        uint32_t cut;
    };
    auto kanji = [](int count) {
        std::string text;
        for (int i = 0; i < count; i++) text += "音";
        return text;
    };
    const Case cases[] = {
        {"title of 129 bytes", {"title=" + kanji(43)}, AX_SONG_TITLE_MASK},
        {"title of 128 bytes", {"title=" + kanji(42) + "ab"}, AX_SONG_TITLE_MASK},
        {"title of 127 bytes", {"title=" + kanji(42) + "a"}, 0},
        {"short title", {"title=" + kanji(3), "artist=Someone"}, 0},
        {"genre of 33 bytes", {"genre=" + kanji(11), "title=ok"}, AX_SONG_GENRE_MASK},
        {"genre of 31 bytes", {"genre=" + kanji(10) + "a"}, 0},
        {"title and artist",
         {"title=" + kanji(50), "artist=" + std::string(200, 'a'), "album=" + kanji(20)},
         AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK},
    };
    TempFolder folder;
    for (const char *type : {"flac", "ogg"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(type) + ": " + c.name);
            const std::string file = folder.file((std::string("tags.") + type).c_str());
            std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i sine=duration=0.2 -ar 8000";
            for (const std::string &tag : c.tags) command += " -metadata '" + tag + "'";
            ASSERT_EQ(std::system((command + " '" + file + "'").c_str()), 0);

            DirectPlugin reader("input_sndfile");
            ASSERT_EQ(reader.open(file, "r"), 1);
            uint32_t cut = 0xFFFFFFFFu;
            ASSERT_EQ(
                reader.rec()->get_other_info(reader.instance(), AX_PLUGIN_INFO_SONG_INFO_CUT_MASK, &cut), 1);
            EXPECT_EQ(cut, c.cut);
            reader.close();

            AxWaveInfo wave;
            axInitWaveInfo(&wave);
            AxSongInfo song;
            int error = 0;
            AxPlugin *plugin =
                axOpenFilePlugin(nullptr, file.c_str(), "r", 0, &wave, &song, nullptr, nullptr, &error);
            ASSERT_NE(plugin, nullptr) << error;
            cut = 0xFFFFFFFFu;
            EXPECT_EQ(axGetPluginSongInfoCutMask(plugin, &cut), 1);
            EXPECT_EQ(cut, c.cut);
            EXPECT_EQ(song.info_mask & c.cut, c.cut);
            axCloseFilePlugin(plugin);
        }
    }
}

// Texts that are not whole UTF-8 (a character cut by an older reader,
// Latin-1 bytes of an old tag) are still written into the formats whose
// tags are UTF-8 (AIFF's in its ID3 chunk): the cut character is left out,
// the Latin-1 bytes become their characters. WAV keeps the bytes of the
// locale's code as they are (here Shift_JIS).
TEST(SndfileTags, TextThatIsNotWholeUtf8IsWrittenNotDropped)
{
    TempFolder folder;
    const AxSongInfo song = songOf("音声フ\xe3\x83", "Caf\xe9", "ok");
    for (const char *type : {"flac", "ogg", "mp3", "aiff"}) {
        SCOPED_TRACE(type);
        const std::string file = folder.file((std::string("mended.") + type).c_str());
        ASSERT_EQ(writeTagged(file, type, song), 1);
        const AxSongInfo back = readTags(file);
        EXPECT_STREQ(back.title, "音声フ");
        EXPECT_STREQ(back.artist, "Café");
        EXPECT_STREQ(back.album, "ok");
    }
    const AxSongInfo shift_jis = songOf("\x83\x5c\x95\x5c", "Caf\xe9", "ok");
    const std::string file = folder.file("verbatim.wav");
    ASSERT_EQ(writeTagged(file, "wav", shift_jis), 1);
    const AxSongInfo back = readTags(file);
    EXPECT_STREQ(back.title, shift_jis.title);
    EXPECT_STREQ(back.artist, shift_jis.artist);
}

} // namespace
