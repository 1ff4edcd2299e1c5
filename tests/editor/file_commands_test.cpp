// The file commands driven through the menu of the running editor: open
// into the empty window and a new one, headerless files by the settings'
// format, save and save as through the chooser's formats (read back by
// sox), the overwrite question after the suffix is settled, a save that
// would replace a file another document reads, and the save-changes
// prompts of open and quit.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../toolkit/dialog_script.h"

#include "app/dialogs/save_dialog.h"
#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/window/commands/analysis_window.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/selection.h"
#include "base/path.h"
#include "editor_harness.h"
#include "file_test_support.h"
#include "menu_test_support.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/text_field.h"

namespace {

using namespace editor_harness;
using file_test::choose;
using file_test::copyFixture;
using file_test::decode16;
using file_test::documentSamples;
using file_test::readBytes;
using menu_test::openWindows;

// The filter index of the save dialog whose pattern is filter.
int saveFilterIndex(const char *filter)
{
    const char *const *plugins = nullptr, *const *types = nullptr, *const *filters = nullptr;
    int count = ovGetPluginNames(&plugins, &types, &filters);
    for (int i = 1; i < count; i++)
        if (strcmp(filters[i], filter) == 0) return i;
    return -1;
}

bool writeFinished(OvWindowRec *window, const std::string &path)
{
    return pumpUntil([&] { return isIdle(window) && access(path.c_str(), F_OK) == 0; });
}

class FileCommandsTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }
    OvWindowRec *start(const std::vector<std::string> &files)
    {
        startEditor(files);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = openWindows();
        return open.empty() ? nullptr : open.front();
    }
};

TEST_F(FileCommandsTest, OpenFillsTheEmptyWindowAndOpenNewMakesAnother)
{
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->wave, nullptr);
    const std::string first = copyFixture("app/open_stereo.wav", "first.wav");
    const std::string second = writeWav("second.wav", 8000, 300);
    responder().file_answers = {{first, 0}, {second, 0}};
    choose(window, "open");
    ASSERT_EQ(openWindows().size(), 1u);
    ASSERT_NE(window->wave, nullptr);
    EXPECT_STREQ(ovGetOrigFileName(window->wave), first.c_str());
    EXPECT_EQ(documentSamples(window), decode16(readBytes(file_test::fixture("app/open_stereo.raw")), false));
    // The window counts as showing the version, as every other window
    // does: the version is then never dropped from under it.
    EXPECT_EQ(window->wave->shown, 1);

    choose(window, "openNew");
    std::vector<OvWindowRec *> open = openWindows();
    ASSERT_EQ(open.size(), 2u);
    OvWindowRec *other = open[0] == window ? open[1] : open[0];
    EXPECT_STREQ(ovGetOrigFileName(window->wave), first.c_str());
    ASSERT_NE(other->wave, nullptr);
    EXPECT_STREQ(ovGetOrigFileName(other->wave), second.c_str());
    EXPECT_EQ(ovGetTotalLength(other->wave), 300);
    EXPECT_EQ(responder().choosers, (std::vector<std::string>{"Open...", "Open..."}));
    EXPECT_TRUE(responder().boxes.empty());
}

// The folders the choosers were asked to open in; each is cancelled.
std::vector<std::string> g_chooser_folders;

int recordChooserFolder(HWND, int, void *)
{
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog) ||
        (dialog.kind != NATIVE_TEST_DIALOG_OPEN_FILE && dialog.kind != NATIVE_TEST_DIALOG_SAVE_FILE))
        return 0;
    g_chooser_folders.push_back(dialog.initial_folder ? dialog.initial_folder : "");
    return nativeTestCancelDialog();
}

// Open, Open Label and Open Region Label start in the folder of the
// window's document, as Save As does; the empty window's Open starts in
// the current folder (never on the desktop's list of recent files).
TEST_F(FileCommandsTest, ChoosersStartInTheDocumentsFolderElseInTheCurrentOne)
{
    const std::string folder = scratchFolder() + "/takes";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string file = copyFixture("app/open_stereo.wav", "takes/take.wav");
    OvWindowRec *window = start({file});
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->wave, nullptr);
    g_chooser_folders.clear();
    nativeTestSetResponder(recordChooserFolder, nullptr);
    for (const char *entry : {"open", "openNew", "openLabel", "openRegionLabel", "saveAs"})
        choose(window, entry);
    EXPECT_EQ(g_chooser_folders, std::vector<std::string>(5, folder));
}

TEST_F(FileCommandsTest, TheEmptyWindowsOpenStartsInTheCurrentFolder)
{
    char *here = getcwd(nullptr, 0);
    ASSERT_NE(here, nullptr);
    const std::string cwd = here;
    free(here);
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->wave, nullptr);
    g_chooser_folders.clear();
    nativeTestSetResponder(recordChooserFolder, nullptr);
    choose(window, "open");
    EXPECT_EQ(g_chooser_folders, std::vector<std::string>{cwd});
}

// The reads of documents started in windows, counted at their first report.
int g_reads_started = 0;

int countingReadFunc(OvWaveRec *wave, int in_thread, int64_t position, void *window)
{
    if (position == OV_PROCESS_STARTED) g_reads_started++;
    return waveReadCallback(wave, in_thread, 1, position, static_cast<OvWindowRec *>(window));
}

// A file long enough for its read to report progress, opened into the empty
// window, is read once; the window then shows what a redraw shows.
TEST_F(FileCommandsTest, OpenIntoTheEmptyWindowReadsTheDocumentOnce)
{
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    std::vector<int16_t> samples(400000);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>((i * 97) % 30000 - 15000);
    const std::string path = writeWav16("long.wav", 8000, 1, samples);
    ovWaveState.progress_step = 2000;
    g_reads_started = 0;
    ovSetReadFunc(&ovWaveState, countingReadFunc);
    responder().file_answers = {{path, 0}};
    choose(window, "open");
    ASSERT_TRUE(pumpUntil([&] { return window->wave != nullptr && isIdle(window); }));
    EXPECT_EQ(g_reads_started, 1);
}

TEST_F(FileCommandsTest, HeaderlessFileWithDefaultOpensWithTheSettingsFormatAndNoDialog)
{
    OvWindowRec *window = start({});
    ASSERT_NE(window, nullptr);
    OvConfigRec *config = window->config;
    snprintf(config->file_format, sizeof(config->file_format), "%s", "big");
    config->bits_per_sample = 16;
    config->num_channel = 2;
    config->samp_freq = 8000.0;
    const std::string path = copyFixture("app/open_big.raw", "headerless.raw");
    responder().file_answers = {{path, 1}};
    choose(window, "open");
    EXPECT_EQ(responder().frames_closed, 0);
    EXPECT_TRUE(responder().boxes.empty());
    ASSERT_NE(window->wave, nullptr);
    EXPECT_EQ(ovGetNumChannel(window->wave), 2);
    EXPECT_EQ(ovGetSampRate(window->wave), 8000.0);
    // sox wrote the same samples little-endian.
    EXPECT_EQ(documentSamples(window), decode16(readBytes(file_test::fixture("app/open_little.raw")), false));
    EXPECT_STREQ(config->raw_file_format, "big");
    EXPECT_EQ(config->raw_num_channel, 2);
}

TEST_F(FileCommandsTest, SaveAsWritesTheChosenFormatWithItsSuffix)
{
    const std::string source = copyFixture("app/open_stereo.wav", "source.wav");
    OvWindowRec *window = start({source});
    ASSERT_NE(window, nullptr);
    const std::vector<double> expected =
        decode16(readBytes(file_test::fixture("app/open_stereo.raw")), false);
    struct Case {
        const char *filter;
        const char *answer; // without suffix: the filter's suffix is added
        const char *written;
    };
    const Case cases[] = {{"*.wav", "copy", "copy.wav"},
                          {"*.flac", "copy", "copy.flac"},
                          {"*", "by_suffix.flac", "by_suffix.flac"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        // "By Extension" (index 0) leaves the writer to the suffix.
        const int index = strcmp(c.filter, "*") == 0 ? 0 : saveFilterIndex(c.filter);
        ASSERT_GE(index, 0);
        const std::string written = scratchFolder() + "/" + c.written;
        responder().file_answers = {{scratchFolder() + "/" + c.answer, index}};
        responder().next_file = 0;
        choose(window, "saveAs");
        ASSERT_TRUE(writeFinished(window, written));
        EXPECT_EQ(file_test::soxSamples(written), expected);
    }
    EXPECT_EQ(responder().choosers, (std::vector<std::string>{"Save As...", "Save As...", "Save As..."}));
    EXPECT_TRUE(responder().boxes.empty());
}

TEST_F(FileCommandsTest, OverwriteQuestionNamesTheFileWithItsSuffix)
{
    const std::string source = copyFixture("app/open_stereo.wav", "source.wav");
    OvWindowRec *window = start({source});
    ASSERT_NE(window, nullptr);
    const int wav = saveFilterIndex("*.wav");
    ASSERT_GT(wav, 0);
    const std::string bare = scratchFolder() + "/take";
    const std::string suffixed = bare + ".wav";
    // A file without suffix exists: not the one written, so no question.
    std::ofstream(bare) << "unrelated";
    responder().file_answers = {{bare, wav}};
    choose(window, "saveAs");
    ASSERT_TRUE(writeFinished(window, suffixed));
    EXPECT_TRUE(responder().boxes.empty());
    EXPECT_EQ(readBytes(bare), "unrelated");

    // Now take.wav exists: the question names it; No asks again, and the
    // cancelled chooser leaves the file as it was.
    const std::string before = readBytes(suffixed);
    responder().file_answers = {{bare, wav}};
    responder().next_file = 0;
    responder().box_answers = {IDNO};
    choose(window, "saveAs");
    pump();
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("take.wav"), std::string::npos) << responder().boxes[0];
    EXPECT_EQ(responder().choosers.size(), 3u);
    EXPECT_EQ(readBytes(suffixed), before);
}

TEST_F(FileCommandsTest, ASuffixNoPluginWritesAsksForAnotherName)
{
    const std::string source = copyFixture("app/open_stereo.wav", "source.wav");
    OvWindowRec *window = start({source});
    ASSERT_NE(window, nullptr);
    const std::string unknown = scratchFolder() + "/take.nosuchformat";
    const std::string fixed = scratchFolder() + "/take_fixed";
    responder().file_answers = {{unknown, 0}, {fixed, saveFilterIndex("*.wav")}};
    choose(window, "saveAs");
    ASSERT_TRUE(writeFinished(window, fixed + ".wav"));
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("Can't find the suitable file format from this suffix"),
              std::string::npos)
        << responder().boxes[0];
    EXPECT_EQ(responder().choosers, (std::vector<std::string>{"Save As...", "Save As..."}));
    EXPECT_NE(access(unknown.c_str(), F_OK), 0);
    EXPECT_EQ(file_test::soxSamples(fixed + ".wav"),
              decode16(readBytes(file_test::fixture("app/open_stereo.raw")), false));
}

// A save as whose file cannot take the document's place (a folder of that
// name is there) is reported with its cause; the folder and the document's
// own file stay as they were.
TEST_F(FileCommandsTest, SaveAsThatCannotReplaceTheTargetIsReportedWithItsCause)
{
    const std::string source = copyFixture("app/open_stereo.wav", "source.wav");
    OvWindowRec *window = start({source});
    ASSERT_NE(window, nullptr);
    const std::string target = scratchFolder() + "/taken.wav";
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    const std::string source_bytes = readBytes(source);
    responder().file_answers = {{target, saveFilterIndex("*.wav")}};
    responder().box_answers = {IDYES, IDOK, IDOK};
    choose(window, "saveAs");
    ASSERT_TRUE(pumpUntil([&] { return !ovIsWaveProcessing(window->wave); }));
    pump();
    std::string all;
    for (const std::string &box : responder().boxes) all += box + "\n";
    EXPECT_NE(all.find(strerror(EISDIR)), std::string::npos) << all;
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(readBytes(source), source_bytes);
    EXPECT_STREQ(ovGetOrigFileName(window->wave), source.c_str());
}

TEST_F(FileCommandsTest, SaveOfADocumentWithoutFileAsksForAName)
{
    const std::string source = copyFixture("app/open_stereo.wav", "source.wav");
    OvWindowRec *window = start({source});
    ASSERT_NE(window, nullptr);
    OvWaveRec *extracted = ovExtractWave(window->wave, 100, 200);
    ASSERT_NE(extracted, nullptr);
    EXPECT_EQ(ovGetOrigFileName(extracted), nullptr);
    OvWindowRec *other = ovCreateWaveWindow(extracted, window->config, OV_WINDOW_TIME_DATA, -1.0, -1.0);
    ASSERT_NE(other, nullptr);
    const std::string target = scratchFolder() + "/extracted.wav";
    // "By Extension": the writer follows the suffix, as for any document.
    responder().file_answers = {{target, 0}};
    choose(other, "save");
    EXPECT_EQ(responder().choosers, std::vector<std::string>{"Save As..."});
    ASSERT_TRUE(writeFinished(other, target)) << testing::PrintToString(responder().boxes);
    const std::vector<double> all = decode16(readBytes(file_test::fixture("app/open_stereo.raw")), false);
    EXPECT_EQ(file_test::soxSamples(target), std::vector<double>(all.begin() + 200, all.begin() + 600));
}

TEST_F(FileCommandsTest, SaveOntoAFileAnotherDocumentReadsIsRefusedAndBothStayIntact)
{
    const std::string a = copyFixture("app/open_stereo.wav", "a.wav");
    const std::string b = writeWav("b.wav", 8000, 500);
    OvWindowRec *first = start({a, b});
    std::vector<OvWindowRec *> open = openWindows();
    ASSERT_EQ(open.size(), 2u);
    OvWindowRec *reader = nullptr, *writer = nullptr;
    for (OvWindowRec *w : open) (strcmp(ovGetOrigFileName(w->wave), a.c_str()) == 0 ? reader : writer) = w;
    ASSERT_TRUE(reader && writer && first);
    const std::string a_bytes = readBytes(a), b_bytes = readBytes(b);
    const std::vector<double> reader_samples = documentSamples(reader);
    ASSERT_FALSE(reader_samples.empty());

    responder().file_answers = {{a, saveFilterIndex("*.wav")}};
    responder().box_answers = {IDYES}; // would replace if asked
    choose(writer, "saveAs");
    pump();
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("Error: Can't save to " + a), std::string::npos)
        << responder().boxes[0];
    EXPECT_NE(responder().boxes[0].find("another open document reads this file"), std::string::npos);
    EXPECT_FALSE(ovIsWaveProcessing(writer->wave));
    EXPECT_EQ(readBytes(a), a_bytes);
    EXPECT_EQ(readBytes(b), b_bytes);
    EXPECT_EQ(documentSamples(reader), reader_samples);
    EXPECT_STREQ(ovGetOrigFileName(writer->wave), b.c_str());

    // The same file opened twice: saving one document over it is refused
    // too, since the other reads it.
    responder().boxes.clear();
    responder().next_answer = 0;
    responder().file_answers = {{a, 0}};
    responder().next_file = 0;
    choose(writer, "open");
    ASSERT_STREQ(ovGetOrigFileName(writer->wave), a.c_str());
    writer->wave->modified = 1;
    choose(writer, "save");
    pump();
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("another open document reads this file"), std::string::npos);
    EXPECT_EQ(readBytes(a), a_bytes);
}

TEST_F(FileCommandsTest, OpenOverAModifiedDocumentAsksFirst)
{
    const std::string a = copyFixture("app/open_stereo.wav", "a.wav");
    const std::string b = writeWav("b.wav", 8000, 500);
    OvWindowRec *window = start({a});
    ASSERT_NE(window, nullptr);
    OvWaveRec *document = window->wave;
    document->modified = 1;

    responder().file_answers = {{b, 0}, {b, 0}};
    responder().box_answers = {IDCANCEL, IDNO};
    choose(window, "open");
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("a.wav"), std::string::npos) << responder().boxes[0];
    EXPECT_EQ(window->wave, document);
    EXPECT_STREQ(ovGetOrigFileName(window->wave), a.c_str());

    // No: the changes are dropped and b.wav takes the same window.
    choose(window, "open");
    EXPECT_EQ(responder().boxes.size(), 2u);
    ASSERT_EQ(openWindows().size(), 1u);
    ASSERT_NE(window->wave, nullptr);
    EXPECT_STREQ(ovGetOrigFileName(window->wave), b.c_str());
    EXPECT_EQ(ovGetTotalLength(window->wave), 500);
    EXPECT_EQ(readBytes(a), readBytes(file_test::fixture("app/open_stereo.wav")));
}

TEST_F(FileCommandsTest, OpenIntoAWindowWithASpectrogramShowsTheNewDocumentWithout)
{
    const std::string a = copyFixture("app/open_stereo.wav", "a.wav");
    const std::string b = writeWav("b.wav", 8000, 500);
    OvWindowRec *window = start({a});
    ASSERT_NE(window, nullptr);
    choose(window, "wideSpectrogram");
    ASSERT_TRUE(pumpUntil([&] { return window->specgram != nullptr; }));
    ASSERT_EQ(window->specgram_flag, 1);
    responder().file_answers = {{b, 0}};
    choose(window, "open");
    ASSERT_NE(window->wave, nullptr);
    EXPECT_STREQ(ovGetOrigFileName(window->wave), b.c_str());
    EXPECT_EQ(window->specgram, nullptr);
    EXPECT_EQ(window->specgram_flag, 0);
    EXPECT_EQ(window->amp_max, -1.0);
    ASSERT_NE(window->first_sub_area, nullptr);
    EXPECT_EQ(window->first_sub_area->wave, window->wave);
    EXPECT_EQ(window->first_sub_area->specgram_flag, 0);
    int state = -1;
    axGetToggleState(menu_test::find(window->frame, "noSpectrogram"), &state);
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(responder().boxes.empty());
}

// The save target of the test below, and whether its worker has written
// it: set on the worker, read on the GUI thread without ordering (relaxed)
// so that the GUI's next reads are not ordered after the worker's writes.
std::string g_save_target;
std::atomic<int> g_target_written{0};
std::atomic<int> g_posts{0};

void noteTargetWritten(OvWindowRec *window)
{
    g_posts.fetch_add(1, std::memory_order_relaxed);
    ovLockMutex(window->wave);
    const bool written = window->wave->filename && g_save_target == window->wave->filename;
    ovUnlockMutex(window->wave);
    if (!written) return;
    g_target_written.store(1, std::memory_order_relaxed);
    // The hand-over waits a little: the window draws meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A save into another sample format (16-bit PCM into float) runs on its
// worker while the window draws the version's buffers: after the file is
// written and before the save is handed over, the window still reads its
// buffers in their own format, and after the hand-over it shows the saved
// file's samples.
TEST_F(FileCommandsTest, SaveIntoAnotherSampleFormatWhileTheWindowDrawsShowsTheSavedSamples)
{
    const std::string source = copyFixture("app/open_stereo.wav", "source.wav");
    OvWindowRec *window = start({source});
    ASSERT_NE(window, nullptr);
    const std::vector<double> original = documentSamples(window);
    ASSERT_FALSE(original.empty());
    ASSERT_EQ(ovGetSampleBytes(window->wave), 2);
    g_save_target = scratchFolder() + "/float.wav";
    g_target_written = 0;
    g_posts = 0;
    ovSetPostingSeam(noteTargetWritten);
    int running = 0;
    editWave(window->wave, OV_EDIT_WRITE, 0, 0, 0, nullptr, g_save_target.c_str(), "output_wav", 1.0, 0.0,
             0.0, nullptr, "Microsoft IEEE float", 1, &running);
    EXPECT_EQ(running, 1);
    // The GUI waits without taking the document's lock, pumping only to
    // answer the worker's reports, then reads the first value as the
    // drawing does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int answered = 0;
    while (!g_target_written.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < deadline) {
        if (g_posts.load(std::memory_order_relaxed) != answered) {
            answered = g_posts.load(std::memory_order_relaxed);
            while (pump() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool written = g_target_written.load(std::memory_order_relaxed) != 0;
    const double drawn = written ? ovGetValueAt(window->wave, window->wave->data, 0, 0, 0) : 0.0;
    // The properties, open while a save runs, show the names the worker
    // has just replaced.
    std::string shown_path;
    responder().steps = {[&](AxComponent *frame) {
        const char *text = axGetTextString(findNamed(frame, "filePathField"));
        shown_path = text ? text : "";
        clickNamed(frame, "_OkButton");
    }};
    if (written) choose(window, "propertyMenuItem");
    const bool saved = pumpUntil([&] {
        ovDrawWave(window);
        return isIdle(window);
    });
    ovSetPostingSeam(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(responder().boxes.empty()) << testing::PrintToString(responder().boxes);
    ASSERT_TRUE(written);
    EXPECT_EQ(drawn, original[0]) << "the buffer read in the saved format before the hand-over";
    EXPECT_EQ(shown_path, g_save_target);
    EXPECT_STREQ(ovGetOrigFileName(window->wave), g_save_target.c_str());
    EXPECT_EQ(ovGetSampleBytes(window->wave), 8);
    EXPECT_EQ(documentSamples(window), original);
}

TEST_F(FileCommandsTest, QuitWithAModifiedDocumentCancelledKeepsTheEditorRunning)
{
    const std::string a = copyFixture("app/open_stereo.wav", "a.wav");
    const std::string b = writeWav("b.wav", 8000, 500);
    start({a, b});
    std::vector<OvWindowRec *> open = openWindows();
    ASSERT_EQ(open.size(), 2u);
    open[1]->wave->modified = 1;
    responder().box_answers = {IDYES, IDCANCEL}; // really quit; then Cancel the save question
    choose(open[0], "Quit");
    ASSERT_EQ(responder().boxes.size(), 2u);
    EXPECT_NE(responder().boxes[1].find(axGetBaseName(ovGetOrigFileName(open[1]->wave))), std::string::npos)
        << responder().boxes[1];
    EXPECT_EQ(openWindows().size(), 2u);
    EXPECT_EQ(ovGetNumWindow(), 2);
}

// Analysis windows hold results computed again from their source at any
// time: quitting asks nothing for them, and still asks for the modified
// document (whose Cancel then keeps what is left open).
TEST_F(FileCommandsTest, QuitAsksNothingForAnalysisWindowsButForAModifiedDocument)
{
    const std::string a = writeWav("kept.wav", 8000, 2000);
    const std::string b = writeWav("edited.wav", 8000, 2000);
    start({a, b});
    std::vector<OvWindowRec *> open = openWindows();
    ASSERT_EQ(open.size(), 2u);
    OvWindowRec *edited = ovGetOrigFileName(open[0]->wave) == b ? open[0] : open[1];
    OvWindowRec *kept = edited == open[0] ? open[1] : open[0];
    edited->wave->modified = 1;
    std::vector<OvWindowRec *> analyses;
    for (OvWindowRec *source : {edited, kept}) {
        source->config->fft_length = 256;
        source->config->analysis_new_window = 1;
        for (int i = 0; i < 2; i++) analyses.push_back(ovAnalysisWindow(source, 0, 256, 0, 1));
    }
    ASSERT_EQ(openWindows().size(), 6u);
    ASSERT_EQ(std::count(analyses.begin(), analyses.end(), nullptr), 0);
    EXPECT_STREQ(analyses[1]->name, "Untitled");
    EXPECT_EQ(ovCloseWindowAlways(analyses[0], 1), 1);
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(openWindows().size(), 5u);
    EXPECT_TRUE(responder().boxes.empty()) << responder().boxes[0];
    responder().box_answers = {IDYES, IDCANCEL}; // really quit; then Cancel the save question
    choose(kept, "Quit");
    menu_test::pumpWithShortcuts();
    std::vector<std::string> questions;
    for (const std::string &box : responder().boxes)
        if (box.rfind("Save Changes:", 0) == 0) questions.push_back(box);
    EXPECT_EQ(questions,
              (std::vector<std::string>{"Save Changes: Do you want to save changes to \n\"edited.wav\"?"}));
    EXPECT_TRUE(std::find(openWindows().begin(), openWindows().end(), edited) != openWindows().end());
}

using FileCommandsDeathTest = FileCommandsTest;

TEST_F(FileCommandsDeathTest, QuitWithAModifiedDocumentDiscardedEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string a = copyFixture("app/open_stereo.wav", "a.wav");
            const std::string b = writeWav("b.wav", 8000, 500);
            start({a, b});
            std::vector<OvWindowRec *> open = openWindows();
            if (open.size() != 2) exit(3);
            open[0]->wave->modified = 1;
            // Quit; then do not save.
            responder().box_answers.push_back(IDYES);
            responder().box_answers.push_back(IDNO);
            choose(open[1], "Quit");
            exit(4); // quit did not end the program
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
