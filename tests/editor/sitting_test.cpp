// A user's whole sitting with the editor, as one test: open a stereo file
// through File > Open, select a region, cut, undo, redo, paste the piece at
// another point, fade it in, amplify everything by -6 dB in the amplify
// dialog, save as FLAC through the save chooser, close; then quit with a
// modified document, cancel, and quit again discarding it. Every version
// on the way must hold numpy's samples (tools/fixtures/editor_edits.py);
// the FLAC file is read back with libsndfile.
//
// The selections and the cursor are set through the window's own setters
// (ovSelectRegion, ovSetCursorPoint): selecting by keys and mouse is
// tested with the canvas. Paste is the canvas popup menu's command; its
// callback is called as the popup's item calls it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/save_dialog.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/cursor.h"
#include "app/window/view/selection.h"
#include "edit_table_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

namespace {

using namespace edit_table;
using editor_harness::responder;

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string lower(std::string text)
{
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The index of the FLAC entry in the save chooser's list of formats.
int flacFilterIndex(void)
{
    const char *const *plugins = nullptr;
    const char *const *types = nullptr;
    const char *const *filters = nullptr;
    int count = ovGetPluginNames(&plugins, &types, &filters);
    for (int i = 0; i < count; i++)
        if (types && types[i] && lower(types[i]).find("flac") != std::string::npos) return i;
    return -1;
}

void expectVersion(OvWindowRec *window, const char *fixture)
{
    SCOPED_TRACE(fixture);
    ASSERT_NE(window->wave, nullptr);
    EXPECT_EQ(versionSamples<int16_t>(window->wave), fixtureSamples<int16_t>(fixture));
}

void expectSelection(OvWindowRec *window, int64_t start, int64_t end)
{
    EXPECT_EQ(window->sel_st, start);
    EXPECT_EQ(window->sel_ed, end);
}

// Quit with the answers to the toolkit's "quit?" and to the save question.
bool quitAnswering(OvWindowRec *window, int quit_answer, int save_answer)
{
    responder().box_answers = {quit_answer, save_answer};
    responder().next_answer = 0;
    return choose(window, "Quit");
}

class SittingTest : public ::testing::Test {
protected:
    void TearDown() override { editor_harness::stopEditor(); }
};

using SittingDeathTest = SittingTest;

TEST_F(SittingDeathTest, OpenCutUndoRedoPasteFadeAmplifySaveAsFlacCloseAndQuit)
{
    const std::string source = scratchCopy("edit_stereo.wav", "sitting.wav");
    const std::string saved = editor_harness::scratchFolder() + "/sitting-edited.flac";
    remove(saved.c_str());

    // The editor starts with its empty window; File > Open fills it.
    editor_harness::startEditor({"-width", "400", "-height", "200"});
    menu_test::enterMainLoop();
    std::vector<OvWindowRec *> open = menu_test::openWindows();
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open.front();
    responder().file_answers = {{source, -1}};
    ASSERT_TRUE(choose(window, "open"));
    ASSERT_TRUE(pumpFor([&] { return window->wave != nullptr; }));
    EXPECT_EQ(responder().choosers, std::vector<std::string>{"Open..."});
    ASSERT_EQ(window->wave->num_channel, 2);
    ASSERT_EQ(window->wave->total_length, kPoints);
    OvWaveRec *original = window->wave;
    expectVersion(window, "edit_stereo.s16");

    // Cut a region: the piece goes to the clipboard.
    ovSelectRegion(window, -1, kSelStart, kSelEnd);
    ASSERT_TRUE(choose(window, "cutWave"));
    ASSERT_TRUE(waitForNewVersion(window, original));
    OvWaveRec *cut = window->wave;
    expectVersion(window, "sitting_cut.s16");
    ASSERT_NE(clipboardWindow(), nullptr);
    EXPECT_EQ(versionSamples<int16_t>(clipboardWindow()->wave),
              fixtureSamples<int16_t>("edit_cut_clipboard.s16"));

    // Undo and redo move along the versions and select the cut region.
    ASSERT_TRUE(choose(window, "undoWave"));
    ASSERT_TRUE(waitForIdle(window));
    EXPECT_EQ(window->wave, original);
    expectVersion(window, "edit_stereo.s16");
    expectSelection(window, kSelStart, kSelEnd);
    ASSERT_TRUE(choose(window, "redoWave"));
    ASSERT_TRUE(waitForIdle(window));
    EXPECT_EQ(window->wave, cut);
    expectVersion(window, "sitting_cut.s16");
    expectSelection(window, kSelStart, kSelEnd);

    // Paste the piece at another point.
    ovSelectRegion(window, -1, -1, -1);
    ovSetCursorPoint(window, kPoint);
    ovPasteWaveCB(nullptr, window);
    ASSERT_TRUE(waitForNewVersion(window, cut));
    OvWaveRec *pasted = window->wave;
    expectVersion(window, "sitting_paste.s16");

    // Fade the pasted piece in.
    ovSelectRegion(window, -1, kPoint, kPoint + (kSelEnd - kSelStart));
    ASSERT_TRUE(choose(window, "fadeInWave"));
    ASSERT_TRUE(waitForNewVersion(window, pasted));
    OvWaveRec *faded = window->wave;
    expectVersion(window, "sitting_fade_in.s16");

    // Amplify everything by -6 dB: the dialog shows 50.1 %.
    ovSelectRegion(window, -1, 0, window->wave->total_length - 1);
    std::string percent;
    responder().steps = {typeInRow("rateChangedBCombo", "-6"), noteRow("rateChangeRateCombo", &percent),
                         pressOk()};
    ASSERT_TRUE(choose(window, "amplifyWave"));
    ASSERT_TRUE(waitForNewVersion(window, faded));
    EXPECT_EQ(percent, "50.1");
    expectVersion(window, "sitting_amplify.s16");
    EXPECT_EQ(window->wave->modified, 1);

    // Save as FLAC, the format chosen in the save chooser.
    const int flac = flacFilterIndex();
    ASSERT_GT(flac, 0);
    responder().file_answers.push_back({saved, flac});
    ASSERT_TRUE(choose(window, "saveAs"));
    ASSERT_TRUE(pumpFor(
        [&] { return exists(saved) && editor_harness::isIdle(window) && window->wave->modified == 0; }));
    EXPECT_EQ(responder().choosers.back(), "Save As...");
    SoundFile flac_file = readSoundFile(saved);
    EXPECT_EQ(flac_file.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(flac_file.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(flac_file.channels, 2);
    EXPECT_EQ(flac_file.rate, 8000);
    EXPECT_EQ(flac_file.samples, fixtureSamples<int16_t>("sitting_amplify.s16"));
    EXPECT_EQ(window->wave->modified, 0);
    expectVersion(window, "sitting_amplify.s16");

    // The saved file opens in a second window (File > Open New), and the
    // first one closes without a question: nothing is unsaved.
    responder().file_answers.push_back({saved, -1});
    ASSERT_TRUE(choose(window, "openNew"));
    ASSERT_TRUE(pumpFor([&] { return menu_test::openWindows().size() == 2; }));
    OvWindowRec *reopened = nullptr;
    for (OvWindowRec *w : menu_test::openWindows())
        if (w != window) reopened = w;
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->wave, nullptr);
    expectVersion(reopened, "sitting_amplify.s16");
    const size_t boxes_before_close = responder().boxes.size();
    ASSERT_TRUE(choose(window, "close"));
    EXPECT_EQ(responder().boxes.size(), boxes_before_close);
    ASSERT_EQ(menu_test::openWindows().size(), 1u);
    ASSERT_EQ(menu_test::openWindows().front(), reopened);
    EXPECT_EQ(readSoundFile(saved).samples, fixtureSamples<int16_t>("sitting_amplify.s16"))
        << "closing the window that saved the file must leave the file";

    // A change, then Quit: after the toolkit's "quit?" the document's save
    // question comes; Cancel keeps the editor and the change.
    ovSelectRegion(reopened, -1, kSelStart, kSelEnd);
    OvWaveRec *before_invert = reopened->wave;
    ASSERT_TRUE(choose(reopened, "invertWave"));
    ASSERT_TRUE(waitForNewVersion(reopened, before_invert));
    EXPECT_EQ(reopened->wave->modified, 1);
    responder().boxes.clear();
    ASSERT_TRUE(quitAnswering(reopened, IDYES, IDCANCEL));
    ASSERT_EQ(responder().boxes.size(), 2u);
    EXPECT_NE(responder().boxes[1].find("sitting-edited.flac"), std::string::npos) << responder().boxes[1];
    ASSERT_EQ(menu_test::openWindows().size(), 1u);
    EXPECT_EQ(menu_test::openWindows().front(), reopened);
    EXPECT_EQ(reopened->wave->modified, 1);

    // Quit again, answering No to the save question: the editor ends and
    // the saved file keeps what was saved. The quit runs in a child forked
    // here, with the editor as the sitting left it (a child started afresh
    // would find this editor running and hand its files over to it).
    // The invert's worker is joined first: a worker still finishing when
    // the child is forked would leave its memory to the child's leak check.
    finishEditWorker(reopened);
    // ThreadSanitizer ends a forked child that starts a thread, as the quit does.
    if (!kThreadSanitizer) {
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(
            {
                quitAnswering(reopened, IDYES, IDNO);
                exit(4); // quit did not end the program
            },
            ::testing::ExitedWithCode(0), "");
    }
    EXPECT_EQ(readSoundFile(saved).samples, fixtureSamples<int16_t>("sitting_amplify.s16"));
}

} // namespace
