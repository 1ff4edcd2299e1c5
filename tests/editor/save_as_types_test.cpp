// Save As through the menu into the file types of the libsndfile writer:
// with "By Extension" the written file is of its suffix's type whatever
// type the document came from, and a type chosen in the dialog wins over
// the name's suffix. Each written file is judged by file(1) and ffmpeg.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs/save_dialog.h"
#include "app/wave/wave_access.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"

namespace {

using namespace editor_harness;
using file_test::choose;
using file_test::outputOf;

struct SavedType {
    const char *suffix;
    const char *file_kind;   // in what file(1) says of it
    const char *ffmpeg_name; // the demuxer ffmpeg names it with
};

// The types the libsndfile writer offers (Opus is refused), by suffix.
const SavedType kTypes[] = {
    {"aiff", "AIFF", "aiff"}, // "AIFF-C" when it holds floating point
    {"au", "Sun/NeXT audio", "au"},
    {"flac", "FLAC audio", "flac"},
    {"ogg", "Ogg data, Vorbis audio", "ogg"},
    {"caf", "CoreAudio Format", "caf"},
    {"w64", "Wave64", "w64"},
    {"rf64", "RF64 audio", "wav"},
    {"mp3", "MPEG ADTS, layer III", "mp3"},
    {"wav", "WAVE audio", "wav"},
};

bool isLossy(const SavedType &type)
{
    return strcmp(type.suffix, "ogg") == 0 || strcmp(type.suffix, "mp3") == 0;
}

bool hasProgram(const char *name) { return !outputOf(std::string("command -v ") + name).empty(); }

// The save dialog's index of the libsndfile writer's type with this suffix.
int sndfileFilterIndex(const char *suffix)
{
    const char *const *plugins = nullptr, *const *types = nullptr, *const *filters = nullptr;
    const int count = ovGetPluginNames(&plugins, &types, &filters);
    const std::string filter = std::string("*.") + suffix;
    for (int i = 1; i < count; i++)
        if (strstr(plugins[i], "output_sndfile") != nullptr && filter == filters[i]) return i;
    return -1;
}

// Names of the form ffmpeg prints for each input: "Input #N, NAME, from".
std::vector<std::string> ffmpegFormats(const std::vector<std::string> &paths)
{
    std::string command = "ffmpeg -hide_banner -nostdin";
    for (const std::string &path : paths) command += " -i '" + path + "'";
    const std::string text = outputOf(command + " 2>&1");
    std::vector<std::string> names(paths.size());
    for (size_t at = text.find("Input #"); at != std::string::npos; at = text.find("Input #", at + 1)) {
        const size_t index = std::stoul(text.substr(at + 7));
        const size_t comma = text.find(", ", at);
        const size_t end = text.find(", from", comma);
        if (index < names.size() && comma != std::string::npos && end != std::string::npos)
            names[index] = text.substr(comma + 2, end - comma - 2);
    }
    return names;
}

// What file(1) says of each path, a line each.
std::vector<std::string> fileKinds(const std::vector<std::string> &paths)
{
    std::string command = "file -b";
    for (const std::string &path : paths) command += " '" + path + "'";
    std::vector<std::string> kinds;
    const std::string text = outputOf(command);
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find('\n', from);
        kinds.push_back(text.substr(from, end - from));
        from = end == std::string::npos ? text.size() : end + 1;
    }
    return kinds;
}

// Whether the window's document is idle and its file is path (the name is
// read only once no worker may still write it).
bool namesFile(OvWindowRec *window, const std::string &path)
{
    if (!isIdle(window)) return false;
    const char *own = ovGetOrigFileName(window->wave);
    return own != nullptr && path == own;
}

class SaveAsTypesTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    OvWindowRec *start()
    {
        std::vector<int16_t> samples;
        for (int i = 0; i < 1600; i++)
            samples.push_back(static_cast<int16_t>(std::lround(9000 * std::sin(i * 0.07 + (i % 2)))));
        source_ = writeWav16("source.wav", 8000, 2, samples);
        startEditor({source_});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        return open.empty() ? nullptr : open.front();
    }

    // Save As with the dialog's filter index; true when the file was written.
    bool saveAs(OvWindowRec *window, const std::string &path, int index)
    {
        responder().file_answers = {{path, index}};
        responder().next_file = 0;
        choose(window, "saveAs");
        return pumpUntil([&] { return namesFile(window, path); });
    }

    bool open(OvWindowRec *window, const std::string &path)
    {
        responder().file_answers = {{path, -1}};
        responder().next_file = 0;
        choose(window, "open");
        return pumpUntil([&] { return namesFile(window, path); });
    }

    // Save As from the WAV document the test started with.
    bool saveSourceAs(OvWindowRec *window, const std::string &path, int index)
    {
        return open(window, source_) && saveAs(window, path, index);
    }

    std::string source_;

    // Each written file is of its expected type for both judges.
    void expectTypes(const std::vector<std::string> &paths, const std::vector<const SavedType *> &expected)
    {
        const std::vector<std::string> kinds = fileKinds(paths);
        ASSERT_EQ(kinds.size(), paths.size());
        const bool ffmpeg = hasProgram("ffmpeg");
        const std::vector<std::string> formats = ffmpeg ? ffmpegFormats(paths) : std::vector<std::string>();
        for (size_t i = 0; i < paths.size(); i++) {
            SCOPED_TRACE(paths[i]);
            EXPECT_NE(kinds[i].find(expected[i]->file_kind), std::string::npos) << kinds[i];
            if (ffmpeg) {
                EXPECT_EQ(formats[i], expected[i]->ffmpeg_name);
            }
        }
    }
};

// From a document of every type into every other type by its suffix alone:
// the file holds what its suffix names, never the document's own type.
TEST_F(SaveAsTypesTest, ByExtensionWritesTheSuffixsTypeFromADocumentOfEveryType)
{
    if (!hasProgram("file")) GTEST_SKIP() << "file(1) is not installed";
    OvWindowRec *window = start();
    ASSERT_NE(window, nullptr);
    const std::string folder = scratchFolder();
    std::vector<std::string> written;
    std::vector<const SavedType *> expected;
    for (const SavedType &from : kTypes) {
        SCOPED_TRACE(from.suffix);
        const int index = sndfileFilterIndex(from.suffix);
        ASSERT_GT(index, 0);
        const std::string source = folder + "/source_" + from.suffix + "." + from.suffix;
        ASSERT_TRUE(saveSourceAs(window, source, index)) << testing::PrintToString(responder().boxes);
        written.push_back(source);
        expected.push_back(&from);
    }
    for (const SavedType &from : kTypes) {
        for (const SavedType &to : kTypes) {
            // FLAC holds no floating-point samples, which is what lossy
            // files are read as: that save is refused with its reason.
            if (&from == &to || (strcmp(to.suffix, "flac") == 0 && isLossy(from))) continue;
            SCOPED_TRACE(std::string(from.suffix) + " to " + to.suffix);
            ASSERT_TRUE(open(window, folder + "/source_" + from.suffix + "." + from.suffix));
            const std::string target = folder + "/" + from.suffix + "_to." + to.suffix;
            ASSERT_TRUE(saveAs(window, target, 0)) << testing::PrintToString(responder().boxes);
            written.push_back(target);
            expected.push_back(&to);
        }
    }
    EXPECT_TRUE(responder().boxes.empty()) << testing::PrintToString(responder().boxes);
    expectTypes(written, expected);
}

// A type chosen in the dialog is written whatever suffix the name has.
TEST_F(SaveAsTypesTest, AChosenTypeWinsOverTheNamesSuffix)
{
    if (!hasProgram("file")) GTEST_SKIP() << "file(1) is not installed";
    OvWindowRec *window = start();
    ASSERT_NE(window, nullptr);
    const std::string folder = scratchFolder();
    const std::string flac = folder + "/chosen.flac";
    ASSERT_TRUE(saveSourceAs(window, flac, sndfileFilterIndex("flac")));
    // From the FLAC document: its own type does not win either.
    const std::string ogg_named_mp3 = folder + "/chosen_ogg.mp3";
    ASSERT_TRUE(saveAs(window, ogg_named_mp3, sndfileFilterIndex("ogg")));
    const std::string aiff_named_caf = folder + "/chosen_aiff.caf";
    ASSERT_TRUE(saveSourceAs(window, aiff_named_caf, sndfileFilterIndex("aiff")));
    EXPECT_TRUE(responder().boxes.empty()) << testing::PrintToString(responder().boxes);
    expectTypes({flac, ogg_named_mp3, aiff_named_caf}, {&kTypes[2], &kTypes[3], &kTypes[0]});
}

} // namespace
