// Song texts through orvane-convert as other programs read them back:
// ffprobe (and exiftool where it is installed) judge the converted files,
// under the locale each case names.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/plugins/plugin_harness.h"
#include "tests/support/ffprobe_tags.h"

extern char **environ;

namespace {

// Runs orvane-convert with LANG set to lang; its exit status, or -1.
int convertUnder(const char *lang, const std::string &input, const std::string &output)
{
    const std::string program = std::string(AX_BUILD_DIR) + "/bin/orvane-convert";
    std::vector<std::string> env;
    for (char **entry = environ; *entry != nullptr; entry++) {
        if (strncmp(*entry, "LANG=", 5) != 0 && strncmp(*entry, "LC_ALL=", 7) != 0) env.push_back(*entry);
    }
    env.push_back(std::string("LANG=") + lang);
    std::vector<char *> envp;
    for (std::string &entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {program, input, output};
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The output of a shell command, without its last newline.
std::string commandOutput(const std::string &command)
{
    std::string text = test_ffprobe::outputOf(command);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// One format tag of the file as ffprobe reads it.
std::string ffprobeTag(const std::string &file, const char *key)
{
    return commandOutput(std::string("ffprobe -v error -show_entries format_tags=") + key +
                         " -of default=nw=1:nk=1 '" + file + "' 2>/dev/null");
}

std::string repeated(const char *character, int count)
{
    std::string text;
    for (int i = 0; i < count; i++) text += character;
    return text;
}

// A UTF-8 text longer than a field keeps its whole characters: 63 of the
// two-byte e acute and 42 of the three-byte hiragana fill the 127 bytes of
// a field, and the reader names both texts as cut.
TEST(TagTexts, LongWavTextsKeepTheirWholeCharacters)
{
    const std::string source = fixturePath("plugins/long_utf8_info.wav");
    DirectPlugin reader("input_wav");
    ASSERT_TRUE(reader.ok());
    ASSERT_EQ(reader.open(source, "r"), 1);
    uint32_t cut = 0;
    ASSERT_EQ(reader.rec()->get_other_info(reader.instance(), AX_PLUGIN_INFO_SONG_INFO_CUT_MASK, &cut), 1);
    EXPECT_EQ(cut, AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK);
    reader.close();

    TempFolder folder;
    const struct {
        const char *lang;
        const char *name;
    } cases[] = {{"C.UTF-8", "long.caf"},
                 {"C", "long.caf"},
                 {"C", "long.wav"},
                 {"C.UTF-8", "long.wav"},
                 {"ja_JP.UTF-8", "long.wav"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.name);
        const std::string converted = folder.file(c.name);
        ASSERT_EQ(convertUnder(c.lang, source, converted), 0);
        EXPECT_EQ(ffprobeTag(converted, "title"), repeated("\xC3\xA9", 63));
        EXPECT_EQ(ffprobeTag(converted, "artist"), repeated("\xE3\x81\x82", 42));
        EXPECT_EQ(ffprobeTag(converted, "comment"), "plain");
    }
}

const char kCafe[] = "Caf\xC3\xA9 au lait";
const char kJapaneseComment[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x82\xB3\xE3\x83\xA1"
                                "\xE3\x83\xB3\xE3\x83\x88";                        // nihongo no komento
const char kJapaneseTitle[] = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";              // nihongo
const char kJapaneseArtist[] = "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E"; // Yamada Taro

// The bytes of one INFO sub-chunk's text in a WAV file; "(none)" when the
// file has no such sub-chunk.
std::string infoText(const std::string &file, const char *id)
{
    const std::vector<unsigned char> bytes = fileBytes(file);
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(std::string(id, 4));
    if (at == std::string::npos || at + 8 > text.size()) return "(none)";
    return std::string(text.c_str() + at + 8);
}

// A WAV converted to WAV keeps its chunk in one code, the locale's: UTF-8,
// which ffprobe reads, in a UTF-8 locale; in a Japanese one Shift_JIS
// where every text fits it (the bytes iconv makes of them), else UTF-8.
TEST(TagTexts, WavTagsAreWrittenInOneCode)
{
    TempFolder folder;
    const std::string converted = folder.file("out.wav");
    const std::string mixed = fixturePath("plugins/mixed_utf8_info.wav");
    const std::string japanese = fixturePath("plugins/japanese_info.wav");
    for (const char *lang : {"C.UTF-8", "en_US.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(lang);
        ASSERT_EQ(convertUnder(lang, mixed, converted), 0);
        EXPECT_EQ(ffprobeTag(converted, "title"), kCafe);
        EXPECT_EQ(ffprobeTag(converted, "artist"), "Artist");
        EXPECT_EQ(ffprobeTag(converted, "comment"), kJapaneseComment);
    }
    for (const char *lang : {"C.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        ASSERT_EQ(convertUnder(lang, japanese, converted), 0);
        EXPECT_EQ(ffprobeTag(converted, "title"), kJapaneseTitle);
        EXPECT_EQ(ffprobeTag(converted, "artist"), kJapaneseArtist);
    }
    ASSERT_EQ(convertUnder("ja_JP.UTF-8", japanese, converted), 0);
    EXPECT_EQ(infoText(converted, "INAM"), "\x93\xFA\x96\x7B\x8C\xEA");
    EXPECT_EQ(infoText(converted, "IART"), "\x8E\x52\x93\x63\x91\xBE\x98\x59");
}

// The texts of an AIFF file's own chunks, as "ID=text" lines.
std::string aiffTextChunks(const std::string &file)
{
    const std::vector<unsigned char> b = fileBytes(file);
    std::string texts;
    for (size_t at = 12; at + 8 <= b.size();) {
        const size_t size =
            static_cast<size_t>(b[at + 4]) << 24 | b[at + 5] << 16 | b[at + 6] << 8 | b[at + 7];
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        if ((id == "NAME" || id == "AUTH" || id == "ANNO" || id == "(c) ") && at + 8 + size <= b.size())
            texts += id + "=" +
                     std::string(b.begin() + static_cast<long>(at) + 8,
                                 b.begin() + static_cast<long>(at + 8 + size)) +
                     "\n";
        at += 8 + size + size % 2;
    }
    return texts;
}

bool isAscii(const std::string &text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Texts beyond ASCII go into an AIFF file's ID3 chunk, which ffprobe and
// exiftool read as UTF-8, and the file's own text chunks keep to ASCII;
// the chunk is read again, so a WAV made from the AIFF has the texts back.
TEST(TagTexts, AiffTagsBeyondAsciiGoIntoAnId3Chunk)
{
    TempFolder folder;
    const std::string aiff = folder.file("mixed.aiff");
    const std::string back = folder.file("back.wav");
    ASSERT_EQ(convertUnder("C.UTF-8", fixturePath("plugins/mixed_utf8_info.wav"), aiff), 0);
    EXPECT_EQ(ffprobeTag(aiff, "title"), kCafe);
    EXPECT_EQ(ffprobeTag(aiff, "artist"), "Artist");
    EXPECT_EQ(ffprobeTag(aiff, "comment"), kJapaneseComment);
    const std::string plain = aiffTextChunks(aiff);
    EXPECT_TRUE(isAscii(plain)) << plain;
    EXPECT_NE(plain.find("AUTH=Artist"), std::string::npos) << plain;
    if (!commandOutput("command -v exiftool").empty()) {
        EXPECT_EQ(commandOutput("exiftool -s3 -Title -Artist -Comment '" + aiff + "'"),
                  std::string(kCafe) + "\nArtist\n" + kJapaneseComment);
    }
    ASSERT_EQ(convertUnder("C.UTF-8", aiff, back), 0);
    EXPECT_EQ(ffprobeTag(back, "title"), kCafe);
    EXPECT_EQ(ffprobeTag(back, "comment"), kJapaneseComment);
}

// The album and track number of a WAV file (IPRD, IPRT), the tags of an
// AIFF file's ID3 chunk and the track number of a CAF file under ffmpeg's
// key are read, and written again into each format that has a place for
// them.
TEST(TagTexts, AlbumTrackAndId3TagsAreKeptOnConversion)
{
    TempFolder folder;
    const struct {
        const char *source;
        const char *output;
        const char *artist; // NULL: the source has none
    } cases[] = {
        {"plugins/album_info.wav", "wav.wav", nullptr},
        {"plugins/album_info.wav", "wav.flac", nullptr},
        {"plugins/id3_chunk.aiff", "aiff.flac", "\xC3\x84rtist"},
        {"plugins/id3_chunk.aiff", "aiff.aiff", "\xC3\x84rtist"},
        {"plugins/track_info.caf", "caf.flac", "\xC3\x84rtist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        const std::string converted = folder.file(c.output);
        ASSERT_EQ(convertUnder("C.UTF-8", fixturePath(c.source), converted), 0);
        std::map<std::string, std::string> tags = test_ffprobe::tagsOf(converted, false);
        EXPECT_EQ(tags["title"], "Tagged");
        EXPECT_EQ(tags["album"], "Fixtures");
        EXPECT_EQ(tags["track"], "7");
        EXPECT_EQ(tags["date"], "2020");
        EXPECT_EQ(tags["genre"], "Jazz");
        if (c.artist != nullptr) {
            EXPECT_EQ(tags["artist"], c.artist);
        }
    }
}

} // namespace
