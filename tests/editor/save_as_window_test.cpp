// Save As "By Extension" from a document of every type the editor opens
// into every type the writers offer, through the menu as the user does:
// afterwards the window shows the saved file (its length, channels and
// rate as libsndfile reads that file), its document reads the file's
// samples, a play sends them to the sound device, an edit of it works and
// the edited document saves again.
// The documents are written by ffmpeg (tools/fixtures/editor_save_as_sources.sh).

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialogs/save_dialog.h"
#include "app/settings/config.h"
#include "app/wave/buffer_io.h"
#include "app/wave/edit_progress.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/playback.h"
#include "app/wave/safe_save.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/play_commands.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "audio/io_plugin.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "keep_matrix_oracle.h"
#include "menu_test_support.h"

namespace {

using namespace editor_harness;

// How the test reads a saved file back.
enum class Reading {
    header, // libsndfile, by the file's header
    raw,    // libsndfile, headerless in the document's sample format
    alaw,   // libsndfile, headerless A-law
    ulaw,   // libsndfile, headerless u-law
    text,   // the values as text
};

// A type the window saves into, by suffix. The companded raw types are
// chosen in the dialog: their suffixes do not choose a writer.
struct Target {
    const char *suffix;
    Reading reading;
    bool chosen = false;
};

const Target kTargets[] = {
    {"wav", Reading::header},  {"aiff", Reading::header},     {"au", Reading::header},
    {"flac", Reading::header}, {"caf", Reading::header},      {"w64", Reading::header},
    {"rf64", Reading::header}, {"ogg", Reading::header},      {"mp3", Reading::header},
    {"raw", Reading::raw},     {"alaw", Reading::alaw, true}, {"ulaw", Reading::ulaw, true},
    {"txt", Reading::text},
};

// Suffixes the writers offer that are not saved into here: Ogg Opus is
// refused (its own test), "*" is the raw writer's catch-all.
const char *const kNotSaved[] = {"opus", "*"};

struct Source {
    const char *suffix;
    bool lossy;
};

const Source kSources[] = {{"wav", false}, {"aiff", false}, {"flac", false}, {"ogg", true},
                           {"mp3", true},  {"caf", false},  {"w64", false}};

using keep_matrix::readSound;
using keep_matrix::Sound;

// The document's samples read as its edits, saves and drawing read them
// (in the document's own sample format), from -1 to 1; empty when that
// read fails.
std::vector<double> documentValues(OvWaveRec *wave)
{
    const int64_t points = ovGetTotalLength(wave);
    std::vector<char> buffer(static_cast<size_t>(ovGetByteCount(wave, points)));
    AxPlugin *plugin = ovOpenWave(wave, "r");
    if (!plugin) return {};
    const int64_t got = ovLoadIntoBuffer(plugin, wave, -1, points, buffer.data());
    axCloseFilePlugin(plugin);
    std::vector<double> values;
    const double scale = wave->samp_bit <= 32 ? ovGetFullScaleValue(wave->samp_bit) : 1.0;
    for (int64_t i = 0; i < got; i++) {
        for (int c = 0; c < wave->num_channel; c++) {
            double value = 0.0;
            ovGetValue(wave, c, 0, i, got, buffer.data(), &value);
            values.push_back(value / scale);
        }
    }
    return values;
}

// A headerless file as the raw writer writes the document: its samples
// in the document's format, in the machine's order, or companded.
SF_INFO rawLike(OvWaveRec *wave, Reading reading)
{
    SF_INFO info{};
    info.channels = wave->num_channel;
    info.samplerate = static_cast<int>(std::lround(wave->samp_rate));
    const int subtype = reading == Reading::alaw   ? SF_FORMAT_ALAW
                        : reading == Reading::ulaw ? SF_FORMAT_ULAW
                        : wave->samp_bit <= 16     ? SF_FORMAT_PCM_16
                        : wave->samp_bit <= 24     ? SF_FORMAT_PCM_24
                        : wave->samp_bit <= 32     ? SF_FORMAT_PCM_32
                        : wave->samp_bit == 33     ? SF_FORMAT_FLOAT
                                                   : SF_FORMAT_DOUBLE;
    info.format = SF_FORMAT_RAW | subtype | SF_ENDIAN_CPU;
    return info;
}

// A text file of a line per point, a column per channel: integer sample
// values, or floating-point ones from -1 to 1.
Sound readText(const std::string &path, OvWaveRec *wave)
{
    Sound out;
    std::ifstream in(path);
    if (!in) return out;
    const double scale = wave->samp_bit <= 32 ? ovGetFullScaleValue(wave->samp_bit) : 1.0;
    out.channels = wave->num_channel;
    out.rate = static_cast<int>(std::lround(wave->samp_rate));
    for (std::string line; std::getline(in, line);) {
        std::istringstream columns(line);
        double value = 0.0;
        int n = 0;
        while (columns >> value) {
            out.values.push_back(value / scale);
            n++;
        }
        if (n == 0) continue;
        if (n != out.channels) return out;
        out.frames++;
    }
    out.read = true;
    return out;
}

Sound readBack(const std::string &path, Reading reading, OvWaveRec *wave)
{
    if (reading == Reading::header) return readSound(path);
    if (reading == Reading::text) return readText(path, wave);
    const SF_INFO raw = rawLike(wave, reading);
    return readSound(path, &raw);
}

// The save dialog's index of the type with this suffix.
int filterIndex(const char *suffix)
{
    const char *const *plugins = nullptr, *const *types = nullptr, *const *filters = nullptr;
    const int count = ovGetPluginNames(&plugins, &types, &filters);
    const std::string filter = std::string("*.") + suffix;
    for (int i = 1; i < count; i++)
        if (filter == filters[i]) return i;
    return 0;
}

bool isLossy(const Target &to) { return strcmp(to.suffix, "ogg") == 0 || strcmp(to.suffix, "mp3") == 0; }

// The edited file holds points 0 to half (the selection's last point)
// of the saved one inverted (a 16-bit -32768 becomes 32767), the rest as
// it was.
std::string checkInverted(const Sound &saved, const Sound &edited)
{
    if (saved.values.size() != edited.values.size()) return "\n  the edited file's length differs";
    const size_t half = static_cast<size_t>((saved.frames / 2 + 1) * saved.channels);
    for (size_t i = 0; i < saved.values.size(); i++) {
        const double expected = i < half ? -saved.values[i] : saved.values[i];
        if (std::fabs(edited.values[i] - expected) > 1.5 / 32768)
            return "\n  value " + std::to_string(i) + " is " + std::to_string(edited.values[i]) + ", not " +
                   std::to_string(expected);
    }
    return "";
}

std::string boxes(void) { return testing::PrintToString(responder().boxes); }

bool namesFile(OvWindowRec *window, const std::string &path)
{
    if (!isIdle(window)) return false;
    const char *own = ovGetOrigFileName(window->wave);
    return own != nullptr && path == own;
}

class SaveAsWindowTest : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override
    {
        startEditor({"-width", "480", "-height", "300"});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        window_ = open.empty() ? nullptr : open.front();
        if (window_) strcpy(window_->config->wave_state->audio_driver, "wave/virtual");
    }
    void TearDown() override
    {
        stopEditor();
        axClearVirtualPcm();
    }

    // The menu item, then the work it started, to its end or to a box.
    // A box that tells which tags a saved type has no place for (the
    // sources hold their writer's name, which a headerless file drops) is
    // part of a save that worked.
    bool chooseAndWait(const char *item, const std::function<bool()> &done)
    {
        file_test::choose(window_, item);
        auto otherBox = [] {
            std::vector<std::string> &boxes = responder().boxes;
            std::erase_if(boxes, [](const std::string &box) {
                return box.find("was saved without these tags") != std::string::npos;
            });
            return !boxes.empty();
        };
        return pumpUntil([&] { return (isIdle(window_) && done()) || otherBox(); }) && !otherBox();
    }

    bool open(const std::string &path)
    {
        responder().file_answers = {{path, -1}};
        responder().next_file = 0;
        return chooseAndWait("open", [&] { return namesFile(window_, path); });
    }

    // Save As "By Extension" (index 0) or as the dialog's type of index.
    bool saveAs(const std::string &path, int index = 0)
    {
        responder().file_answers = {{path, index}};
        responder().next_file = 0;
        return chooseAndWait("saveAs", [&] { return namesFile(window_, path); });
    }

    // What is wrong with the window after a save into path; "" when it
    // shows that file whole.
    std::string checkShows(const std::string &path, const Target &to, Sound *read = nullptr)
    {
        OvWaveRec *wave = window_->wave;
        if (!wave) return "the window shows no document";
        const Sound file = readBack(path, to.reading, wave);
        if (!file.read) return "libsndfile cannot read " + path;
        if (read) *read = file;
        std::string problems;
        auto expect = [&](bool ok, const std::string &what) {
            if (!ok) problems += "\n  " + what;
        };
        expect(ovGetTotalLength(wave) == file.frames, "length " + std::to_string(ovGetTotalLength(wave)) +
                                                          ", the file holds " + std::to_string(file.frames));
        expect(wave->num_channel == file.channels, "channels " + std::to_string(wave->num_channel));
        expect(std::lround(wave->samp_rate) == file.rate, "rate " + std::to_string(wave->samp_rate));
        expect(window_->length > 0, "the view holds no points");
        expect(ovIsFileAsRead(wave) == 1, "the document does not read its file as it was");
        const std::vector<double> values = documentValues(wave);
        expect(values.size() == file.values.size(), "the document reads " + std::to_string(values.size()) +
                                                        " values, the file holds " +
                                                        std::to_string(file.values.size()));
        double worst = 0.0;
        for (size_t i = 0; i < values.size() && i < file.values.size(); i++)
            worst = std::max(worst, std::fabs(values[i] - file.values[i]));
        expect(worst <= 1.0 / 32768,
               "the document's samples differ from the file's by " + std::to_string(worst));
        return problems;
    }

    // What is wrong with a play of the whole document into the sound
    // device: it must hear the file's samples in 16 bits, in a row (the
    // device may hear silence around them).
    std::string checkPlays(const Sound &file)
    {
        OvWaveRec *wave = window_->wave;
        axClearVirtualPcm();
        ovPlayFileCB(nullptr, window_);
        const bool ended = pumpUntil([&] {
            axAdvanceVirtualPcm(AX_PCM_OUTPUT, 256);
            return ovIsWavePlaying(wave) != 1;
        });
        if (!ended || !waitPlayThreadDone(wave, 256)) return "\n  the play did not end";
        const std::vector<int16_t> heard = submittedSamples();
        auto matchesAt = [&](size_t at) {
            for (size_t i = 0; i < file.values.size(); i++)
                if (std::fabs(heard[at + i] / 32768.0 - file.values[i]) > 1.01 / 32768) return false;
            return true;
        };
        for (size_t at = 0; at + file.values.size() <= heard.size(); at++)
            if (matchesAt(at)) return "";
        return "\n  the device did not hear the file's samples in " + std::to_string(heard.size()) +
               " values";
    }

    // Inverts points 0 to half of the document and waits for the new
    // version; floating-point samples ask first whether they may overflow.
    bool editHalf(void)
    {
        OvWaveRec *before = window_->wave;
        responder().boxes.clear();
        responder().box_answers = {IDYES};
        responder().next_answer = 0;
        const bool asks = before->samp_bit > 32;
        ovSelectRegion(window_, -1, 0, ovGetTotalLength(before) / 2);
        file_test::choose(window_, "invertWave");
        const size_t told = asks ? 1 : 0;
        const bool done = pumpUntil(
            [&] { return (window_->wave != before && isIdle(window_)) || responder().boxes.size() > told; });
        responder().box_answers.clear();
        if (responder().boxes.size() == told) responder().boxes.clear();
        return done && responder().boxes.empty() && window_->wave->modified == 1;
    }

    OvWindowRec *window_ = nullptr;
};

// The table holds every type the writers offer.
TEST(SaveAsWindowTable, CoversEveryWritableSuffix)
{
    startEditor({});
    const char *const *plugins = nullptr, *const *types = nullptr, *const *filters = nullptr;
    const int count = ovGetPluginNames(&plugins, &types, &filters);
    std::set<std::string> offered;
    for (int i = 1; i < count; i++) {
        std::string filter = filters[i];
        if (filter.rfind("*.", 0) == 0) filter = filter.substr(2);
        offered.insert(filter);
    }
    stopEditor();
    for (const Target &t : kTargets) offered.erase(t.suffix);
    for (const char *s : kNotSaved) offered.erase(s);
    EXPECT_TRUE(offered.empty()) << testing::PrintToString(offered);
}

TEST_P(SaveAsWindowTest, TheWindowShowsEditsAndSavesWhatItSavedAs)
{
    const Source &from = GetParam();
    ASSERT_NE(window_, nullptr);
    const std::string folder = scratchFolder();
    std::vector<std::string> failures;
    for (const Target &to : kTargets) {
        const std::string name = std::string(from.suffix) + "_to_" + to.suffix;
        const std::string source = file_test::copyFixture(std::string("editor/save_as/source.") + from.suffix,
                                                          name + "_from." + from.suffix);
        responder().boxes.clear();
        if (!open(source)) {
            failures.push_back(name + ": the document did not open " + boxes());
            continue;
        }
        const std::string target = folder + "/" + name + "." + to.suffix;
        const int index = to.chosen ? filterIndex(to.suffix) : 0;
        if (!saveAs(target, index)) {
            // FLAC holds no floating-point samples, which is what lossy
            // files are read as: refused with its reason, the window as
            // it was.
            const bool refused = from.lossy && strcmp(to.suffix, "flac") == 0;
            pumpUntil([&] { return isIdle(window_); });
            pump();
            const std::vector<std::string> told{
                "Error: The bits/sample value is not supported for the format.\n" + target};
            if (!refused || responder().boxes != told || !namesFile(window_, source) ||
                !checkShows(source, {from.suffix, Reading::header}).empty())
                failures.push_back(name + ": the save failed " + boxes());
            continue;
        }
        Sound saved;
        std::string problem = checkShows(target, to, &saved);
        if (problem.empty()) problem = checkPlays(saved);
        if (!problem.empty()) {
            failures.push_back(name + ": after Save As" + problem);
            continue;
        }
        if (!editHalf()) {
            failures.push_back(name + ": the edit failed " + boxes());
            continue;
        }
        const std::string again = folder + "/" + name + "_again." + to.suffix;
        if (!saveAs(again, index)) {
            failures.push_back(name + ": the second Save As failed " + boxes());
            continue;
        }
        Sound edited;
        problem = checkShows(again, to, &edited);
        if (problem.empty() && !isLossy(to)) problem = checkInverted(saved, edited);
        if (!problem.empty()) failures.push_back(name + ": after the second Save As" + problem);
    }
    for (const std::string &f : failures) ADD_FAILURE() << f;
}

std::string sourceName(const ::testing::TestParamInfo<Source> &info) { return info.param.suffix; }

// Each source a suite of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(FromWav, SaveAsWindowTest, ::testing::Values(kSources[0]), sourceName);
INSTANTIATE_TEST_SUITE_P(FromAiff, SaveAsWindowTest, ::testing::Values(kSources[1]), sourceName);
INSTANTIATE_TEST_SUITE_P(FromFlac, SaveAsWindowTest, ::testing::Values(kSources[2]), sourceName);
INSTANTIATE_TEST_SUITE_P(FromOgg, SaveAsWindowTest, ::testing::Values(kSources[3]), sourceName);
INSTANTIATE_TEST_SUITE_P(FromMp3, SaveAsWindowTest, ::testing::Values(kSources[4]), sourceName);
INSTANTIATE_TEST_SUITE_P(FromCaf, SaveAsWindowTest, ::testing::Values(kSources[5]), sourceName);
INSTANTIATE_TEST_SUITE_P(FromW64, SaveAsWindowTest, ::testing::Values(kSources[6]), sourceName);

} // namespace

namespace {

// A save that fails names the file it was writing, between the message
// and the system's cause, for Save As and for Save alike.
class SaveErrorTest : public SaveAsWindowTest {
protected:
    void TearDown() override
    {
        ovSetSaveFaultHook(nullptr);
        SaveAsWindowTest::TearDown();
    }
};

TEST_F(SaveErrorTest, TheBoxNamesTheFileBesideTheCause)
{
    ASSERT_NE(window_, nullptr);
    const std::string source = file_test::copyFixture("editor/save_as/source.wav", "full.wav");
    ASSERT_TRUE(open(source)) << boxes();
    // The disk fills up as the written file is closed.
    ovSetSaveFaultHook([](int step) { return step == 1 ? ENOSPC : 0; });
    const std::string target = scratchFolder() + "/full_copy.flac";
    EXPECT_FALSE(saveAs(target));
    pumpUntil([&] { return isIdle(window_); });
    EXPECT_EQ(responder().boxes,
              std::vector<std::string>{"Error: Can't save file.\n" + target + "\nNo space left on device"});

    ovSetSaveFaultHook(nullptr);
    ASSERT_TRUE(editHalf());
    ovSetSaveFaultHook([](int step) { return step == 1 ? ENOSPC : 0; });
    responder().boxes.clear();
    file_test::choose(window_, "save");
    pumpUntil([&] { return isIdle(window_) && !responder().boxes.empty(); });
    EXPECT_EQ(responder().boxes,
              std::vector<std::string>{"Error: Can't save file.\n" + source + "\nNo space left on device"});
}

// Ogg Opus is refused with its reason, chosen in the dialog or by the
// name's suffix, before anything is made beside the target; the window
// keeps its document, which saves elsewhere afterwards.
TEST_F(SaveErrorTest, OggOpusIsRefusedBeforeAnyFileIsMade)
{
    ASSERT_NE(window_, nullptr);
    const int opus = filterIndex("opus");
    ASSERT_GT(opus, 0);
    const std::string source = file_test::copyFixture("editor/save_as/source.wav", "opus_from.wav");
    ASSERT_TRUE(open(source)) << boxes();
    const std::string folder = scratchFolder() + "/opus";
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/x.opus";
    for (int index : {0, opus}) {
        SCOPED_TRACE(index);
        responder().boxes.clear();
        EXPECT_FALSE(saveAs(target, index));
        pumpUntil([&] { return isIdle(window_); });
        pump();
        EXPECT_EQ(responder().boxes,
                  std::vector<std::string>{"Error: Ogg Opus files are not written: the Opus "
                                           "encoder of libsndfile ends a file with a burst "
                                           "of noise.\n" +
                                           target});
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        EXPECT_TRUE(namesFile(window_, source));
    }
    responder().boxes.clear();
    EXPECT_TRUE(saveAs(folder + "/x.ogg")) << boxes();
}

} // namespace
