// The analysis dialog and the spectrogram dialog driven as a user drives
// them in a headless editor: fields typed and chosen, buttons pressed,
// track bars moved with the keyboard. Checked against the settings they
// write, the spectrogram documents they have recomputed (or not), and the
// pixels of the window they redraw.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/dialogs/analysis_dialog.h"
#include "app/dialogs/spectrogram_dialog.h"
#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/analysis_window.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/tab_box.h"

namespace {

using editor_harness::pump;
using editor_harness::responder;

// The parameter field of that name below root (its Box carries the same
// name).
AxComponent *paramFieldNamed(AxComponent *root, const char *name)
{
    if (!root) return nullptr;
    if (root->object.name && strcmp(root->object.name, name) == 0 && axIsParamField(root)) return root;
    for (AxComponent *c = root->component.first_child; c; c = c->component.next_sibling)
        if (AxComponent *found = paramFieldNamed(c, name)) return found;
    return nullptr;
}

// The settings the analysis dialog writes, for before/after comparisons.
struct Snapshot {
    int analysis_type_code;
    std::string analysis_type;
    int window_type_code;
    std::string window_type;
    long fft_length, max_fft_length;
    double lifter;
    int new_window, linear, normalize, normalize_max;
    long bins;
    double min_freq;
    int note, erb;
    double margin, transition;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot()
{
    const OvConfigRec &c = ovConfig;
    const OvWaveStateRec &s = *c.wave_state;
    return Snapshot{c.analysis_type_code,
                    c.analysis_type,
                    c.window_type_code,
                    c.window_type,
                    c.fft_length,
                    c.max_fft_length,
                    c.lifter,
                    c.analysis_new_window,
                    s.linear_spectrum,
                    s.normalize_spectrum,
                    s.normalize_spectrum_max,
                    s.cqt_bins_per_octave,
                    s.cqt_min_freq,
                    s.cqt_min_freq_based_on_musical_note,
                    s.cqt_use_erb,
                    s.cqt_block_margin_factor,
                    s.cqt_block_transition_factor};
}

// Every parameter field under root shows its whole title before the
// column of its value.
void expectWholeFieldTitles(AxComponent *root)
{
    for (AxComponent *c = axGetChild(root); c; c = axGetNextSibling(c)) {
        if (axIsParamField(c)) {
            const char *title = c->component.title ? c->component.title : "";
            EXPECT_LE(axGetControlStringWidth(title), AX_PARAM_FIELD(c)->field_offset)
                << c->object.name << ": " << title;
        }
        expectWholeFieldTitles(c);
    }
}

class AnalysisDialogTest : public ::testing::Test {
protected:
    std::vector<OvWindowRec *> open;

    void TearDown() override { editor_harness::stopEditor(); }

    void start(int files, int points = 4000)
    {
        std::vector<std::string> args = {"-width", "300", "-height", "160"};
        for (int i = 0; i < files; i++)
            args.push_back(editor_harness::writeWav("doc" + std::to_string(i) + ".wav", 8000, points));
        ASSERT_TRUE(editor_harness::startEditor(args));
        menu_test::enterMainLoop();
        open = menu_test::openWindows();
        ASSERT_EQ(open.size(), static_cast<size_t>(files));
    }
    // A menu item of the window chosen as the user does: its command
    // reaches the frame.
    void choose(OvWindowRec *window, const char *name)
    {
        AxComponent *entry = menu_test::find(window->frame, name);
        ASSERT_NE(entry, nullptr) << name;
        HWND frame = axGetWindowHandleWin(window->frame);
        SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
        menu_test::pumpWithShortcuts();
    }

    // --- The analysis dialog (modeless) ---
    OvAnalysisDialogRec *record = nullptr;

    AxComponent *frame() { return AX_DIALOG_BOX(record->dialog)->frame; }
    bool shown() { return axIsVisible(frame()) != 0; }
    void openAnalysisDialog(OvWindowRec *window)
    {
        choose(window, "analysisDialog");
        record = ovGetAnalysisDialog();
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(shown());
    }
    AxComponent *field(const char *name)
    {
        AxComponent *found = paramFieldNamed(frame(), name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::string text(const char *name) { return textOf(field(name)); }
    void showTab(int index)
    {
        axMapTabItem(record->tab_box, index);
        pump();
    }
    void type(const char *name, const char *value)
    {
        AxComponent *pf = field(name);
        if (!pf) return;
        axSetTextString(pf, "");
        typeInto(AX_PARAM_FIELD(pf)->field, value);
        pump();
    }
    void pick(const char *name, const char *entry) { edit_test::chooseListEntry(field(name), entry); }
    // The space bar on a check box (a click could land on a list that a
    // combo box left open over it).
    void toggle(AxComponent *button)
    {
        keyOn(button, VK_SPACE);
        pump();
    }
    void press(int button)
    {
        clickOn(AX_DIALOG_BOX(record->dialog)->buttons[button]);
        menu_test::pumpWithShortcuts();
    }
    void pressOk() { press(0); }
    void pressCancel() { press(1); }
    void pressApply() { press(2); }
};

TEST_F(AnalysisDialogTest, FieldsFilledFromTheSettingsReachTheSettings)
{
    start(1);
    openAnalysisDialog(open[0]);
    EXPECT_STREQ(axGetTitle(frame()), "Preference for Analysis");
    // The initial texts are the settings' values in the dialog's formats.
    EXPECT_EQ(text("analysisTypeComboBox"), "Spectrum");
    EXPECT_EQ(text("windowTypeComboBox"), "Hamming");
    EXPECT_EQ(text("fftLengthComboBox"), "256");
    EXPECT_EQ(text("maxFftLengthComboBox"), "65536");
    EXPECT_EQ(text("lifterComboBox"), "2.000000");
    EXPECT_EQ(text("cqtParamBinsPerOctaveComboBox"), "48");
    EXPECT_EQ(text("cqtParamMinFreqComboBox"), "27.5");
    EXPECT_EQ(text("cqtParamBlockMarginFactorComboBox"), "1");
    EXPECT_EQ(text("cqtParamBlockTransitionFactorComboBox"), "8");

    pick("analysisTypeComboBox", "Time-Domain Group Delay");
    pick("windowTypeComboBox", "Blackman");
    type("fftLengthComboBox", "512");
    type("maxFftLengthComboBox", "131072");
    type("lifterComboBox", "3.5");
    showTab(1);
    type("cqtParamBinsPerOctaveComboBox", "24");
    type("cqtParamMinFreqComboBox", "55");
    toggle(record->cqt_min_freq_note_button);
    toggle(record->cqt_use_erb_button);
    type("cqtParamBlockMarginFactorComboBox", "2.5");
    type("cqtParamBlockTransitionFactorComboBox", "4");
    showTab(2);
    toggle(record->new_window_button);
    toggle(record->linear_spectrum_button);
    toggle(record->normalize_spectrum_button);
    toggle(record->normalize_spectrum_max_button);
    pressOk();

    EXPECT_FALSE(shown()) << "OK closes the dialog";
    EXPECT_TRUE(responder().boxes.empty()) << responder().boxes.front();
    const OvConfigRec &c = ovConfig;
    const OvWaveStateRec &s = *c.wave_state;
    EXPECT_EQ(c.analysis_type_code, 1026);
    EXPECT_STREQ(c.analysis_type, "td_group_delay");
    EXPECT_EQ(c.window_type_code, 3);
    EXPECT_STREQ(c.window_type, "blackman");
    EXPECT_EQ(c.fft_length, 512);
    EXPECT_EQ(c.max_fft_length, 131072);
    EXPECT_DOUBLE_EQ(c.lifter, 3.5);
    EXPECT_EQ(s.cqt_bins_per_octave, 24);
    EXPECT_DOUBLE_EQ(s.cqt_min_freq, 55.0);
    EXPECT_EQ(s.cqt_min_freq_based_on_musical_note, 0) << "on by default, toggled";
    EXPECT_EQ(s.cqt_use_erb, 1);
    EXPECT_DOUBLE_EQ(s.cqt_block_margin_factor, 2.5);
    EXPECT_DOUBLE_EQ(s.cqt_block_transition_factor, 4.0);
    EXPECT_EQ(c.analysis_new_window, 1);
    EXPECT_EQ(s.linear_spectrum, 1);
    EXPECT_EQ(s.normalize_spectrum, 1);
    EXPECT_EQ(s.normalize_spectrum_max, 0) << "on by default, toggled";
    EXPECT_EQ(record->fft_spectrogram_parameter_updated, 1);
    EXPECT_EQ(record->lifter_updated, 1);
    EXPECT_EQ(record->cqt_spectrogram_parameter_updated, 1);

    // The next opening shows the texts as the user left them, even a
    // cancelled one, and not the settings changed elsewhere since.
    openAnalysisDialog(open[0]);
    type("fftLengthComboBox", "4096");
    pressCancel();
    EXPECT_FALSE(shown());
    EXPECT_EQ(c.fft_length, 512) << "Cancel stores nothing";
    ovConfig.fft_length = 2048;
    ovConfig.analysis_type_code = 2050;
    ovConfig.wave_state->cqt_bins_per_octave = 12;
    ovConfig.wave_state->normalize_spectrum = 0;
    openAnalysisDialog(open[0]);
    EXPECT_EQ(text("fftLengthComboBox"), "4096");
    EXPECT_EQ(text("analysisTypeComboBox"), "Time-Domain Group Delay");
    EXPECT_EQ(text("cqtParamBinsPerOctaveComboBox"), "24");
    int state = -1;
    axGetToggleState(record->normalize_spectrum_button, &state);
    EXPECT_EQ(state, 1);

    // Cancel after changing every kind of control stores nothing.
    const Snapshot before = snapshot();
    pick("analysisTypeComboBox", "Phase");
    type("lifterComboBox", "5");
    showTab(1);
    type("cqtParamMinFreqComboBox", "100");
    toggle(record->cqt_use_erb_button);
    showTab(2);
    toggle(record->linear_spectrum_button);
    pressCancel();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(snapshot() == before);
}

// Numbers are read as atol and atof read them and stored without a word;
// only a length or a bin count the analyses could not allocate, and a
// number that is not finite, keep their settings.
TEST_F(AnalysisDialogTest, NumbersAreStoredAsReadWithoutAWord)
{
    start(1);
    ovConfig.samp_freq = 8000.0;
    struct Case {
        const char *field;
        const char *value;
        int tab;
        std::function<double()> setting;
        double expected; // NAN: as before
    };
    const auto fft = [] { return static_cast<double>(ovConfig.fft_length); };
    const auto max_fft = [] { return static_cast<double>(ovConfig.max_fft_length); };
    const auto lifter = [] { return ovConfig.lifter; };
    const auto bins = [] { return static_cast<double>(ovConfig.wave_state->cqt_bins_per_octave); };
    const auto min_freq = [] { return ovConfig.wave_state->cqt_min_freq; };
    const auto margin = [] { return ovConfig.wave_state->cqt_block_margin_factor; };
    const auto transition = [] { return ovConfig.wave_state->cqt_block_transition_factor; };
    const Case cases[] = {
        {"fftLengthComboBox", "0", 0, fft, NAN},
        {"fftLengthComboBox", "-256", 0, fft, NAN},
        {"fftLengthComboBox", "", 0, fft, NAN},
        {"fftLengthComboBox", "99999999999999999999", 0, fft, NAN},
        {"fftLengthComboBox", "384x", 0, fft, 384},
        {"maxFftLengthComboBox", "2147483648", 0, max_fft, NAN},
        {"maxFftLengthComboBox", "200", 0, max_fft, 200},
        {"maxFftLengthComboBox", "65536", 0, max_fft, 65536},
        {"lifterComboBox", "nan", 0, lifter, NAN},
        {"lifterComboBox", "1e400", 0, lifter, NAN},
        {"lifterComboBox", "-1", 0, lifter, -1},
        {"lifterComboBox", "8192", 0, lifter, 8192},
        {"lifterComboBox", "abc", 0, lifter, 0},
        {"cqtParamBinsPerOctaveComboBox", "0", 1, bins, NAN},
        {"cqtParamBinsPerOctaveComboBox", "1200", 1, bins, NAN},
        {"cqtParamBinsPerOctaveComboBox", "12.5", 1, bins, 12},
        {"cqtParamMinFreqComboBox", "inf", 1, min_freq, NAN},
        {"cqtParamMinFreqComboBox", "0", 1, min_freq, 0},
        {"cqtParamMinFreqComboBox", "-27.5", 1, min_freq, -27.5},
        {"cqtParamBlockMarginFactorComboBox", "0", 1, margin, 0},
        {"cqtParamBlockTransitionFactorComboBox", "1.5", 1, transition, 1.5},
        {"cqtParamBlockTransitionFactorComboBox", "abc", 1, transition, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.field) + " = \"" + k.value + "\"");
        openAnalysisDialog(open[0]);
        const double before = k.setting();
        showTab(k.tab);
        type(k.field, k.value);
        responder().boxes.clear();
        pressOk();
        EXPECT_TRUE(responder().boxes.empty()) << responder().boxes.front();
        EXPECT_FALSE(shown());
        EXPECT_EQ(k.setting(), std::isnan(k.expected) ? before : k.expected);
    }
}

TEST_F(AnalysisDialogTest, ApplyRecomputesWhatTheChangedSettingsFeed)
{
    // Four documents: narrow smoothed, wide, narrow and constant-Q
    // spectrograms; the wide one also has a region analysis window.
    start(4, 2000);
    // A small constant-Q set-up: quick to compute again and again.
    ovConfig.wave_state->cqt_bins_per_octave = 12;
    ovConfig.wave_state->cqt_min_freq = 110.0;
    const char *kinds[] = {"narrowSmoothedSpectrogram", "wideSpectrogram", "narrowSpectrogram",
                           "cqtSpectrogram"};
    for (int i = 0; i < 4; i++) {
        choose(open[i], kinds[i]);
        ASSERT_NE(open[i]->specgram, nullptr) << kinds[i];
    }
    ovSelectRegion(open[1], -1, 1000, 1255);
    OvWindowRec *analysis = ovAnalysisWindow(open[1], 1000, 256, 1, 0);
    ASSERT_NE(analysis, nullptr);
    pump();
    auto documents = [&] {
        std::vector<OvWaveRec *> out;
        for (OvWindowRec *w : open) out.push_back(w->specgram);
        out.push_back(open[1]->related_window ? open[1]->related_window->wave : nullptr);
        return out;
    };

    // Only the lifter: the smoothed spectrogram is computed again, the
    // wide and narrow ones are kept; the minimum frequency of the CQT tab
    // is stored on every Apply, so the constant-Q one is too.
    openAnalysisDialog(open[0]);
    std::vector<OvWaveRec *> before = documents();
    type("lifterComboBox", "3.0");
    pressApply();
    EXPECT_TRUE(shown()) << "Apply keeps the dialog";
    EXPECT_TRUE(responder().boxes.empty());
    std::vector<OvWaveRec *> after = documents();
    EXPECT_NE(after[0], before[0]) << "narrow smoothed";
    EXPECT_EQ(after[1], before[1]) << "wide";
    EXPECT_EQ(after[2], before[2]) << "narrow";
    EXPECT_NE(after[3], before[3]) << "constant-Q";
    EXPECT_NE(after[4], before[4]) << "the analysis window";
    for (int i = 0; i < 4; i++) EXPECT_EQ(open[i]->specgram_flag, 1) << kinds[i];

    // Nothing changed: every analysis window and constant-Q spectrogram
    // still follows, nothing else.
    before = documents();
    pressApply();
    after = documents();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_NE(after[3], before[3]);
    EXPECT_NE(after[4], before[4]);
    // The re-analysis uses the FFT analysis of the settings, not the
    // constant-Q one it was opened with.
    ASSERT_NE(after[4], nullptr);
    EXPECT_EQ(after[4]->num_order, 1) << "one value per point in a region analysis";

    // A constant-Q set-up the library refuses (the lowest frequency above
    // the documents' Nyquist frequency) is reported, never crashed on.
    responder().boxes.clear();
    showTab(1);
    type("cqtParamMinFreqComboBox", "5000");
    pressOk();
    EXPECT_FALSE(shown());
    bool reported = false;
    for (const std::string &box : responder().boxes)
        reported |= box.find("Can't analyze") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(open[1]->specgram_flag, 1) << "the others stay";
}

// --- The spectrogram dialog (modal: its turns run as responder steps) ---

class SpectrogramDialogTest : public AnalysisDialogTest {
protected:
    std::vector<COLORREF> pixels(OvWindowRec *window)
    {
        ovDrawWave(window);
        pump();
        HWND canvas = axGetWindowHandleWin(window->canvas);
        std::vector<COLORREF> out;
        for (int y = 0; y < window->height; y += 2)
            for (int x = 0; x < window->width; x += 2) out.push_back(nativeTestGetPixel(canvas, x, y));
        return out;
    }
    // Opens the dialog from the window; body is the user's turn at it,
    // after which OK closes it.
    void runDialog(OvWindowRec *window, const std::function<void(AxComponent *frame)> &body)
    {
        bool ran = false;
        responder().steps.push_back([&](AxComponent *frame) {
            ran = true;
            body(frame);
            clickOn(AX_DIALOG_BOX(ovGetSpectrogramDialog()->dialog)->buttons[0]);
        });
        choose(window, "spectrogramDialog");
        EXPECT_TRUE(ran);
        ASSERT_NE(ovGetSpectrogramDialog(), nullptr);
        EXPECT_FALSE(axIsVisible(AX_DIALOG_BOX(ovGetSpectrogramDialog()->dialog)->frame));
    }
    // The analysis dialog's and this dialog's titles, each in full.
    void checkEveryTitle()
    {
        openAnalysisDialog(open[0]);
        expectWholeFieldTitles(frame());
        pressCancel();
        runDialog(open[0], [&](AxComponent *frame) {
            expectWholeFieldTitles(frame);
            for (const char *name : {"spectrogramSimplifiedCheckBox", "spectrogramGrayScaleCheckBox"}) {
                AxComponent *box = findNamed(frame, name);
                ASSERT_NE(box, nullptr);
                const int check_square_and_gap = 13 + 4;
                EXPECT_LE(axGetControlStringWidth(box->component.title) + check_square_and_gap,
                          box->component.current_width)
                    << name;
            }
        });
    }
    static AxComponent *slider(AxComponent *frame, const char *name)
    {
        AxComponent *pf = paramFieldNamed(frame, name);
        EXPECT_NE(pf, nullptr) << name;
        return pf ? AX_PARAM_FIELD(pf)->field : nullptr;
    }
};

TEST_F(SpectrogramDialogTest, EveryTitleShowsInFull)
{
    start(1);
    checkEveryTitle();
}

TEST_F(SpectrogramDialogTest, EveryJapaneseTitleShowsInFull)
{
    start(1);
    // The tables a start in a Japanese locale merges.
    axFreeStringTable();
    axSetInternalLanguage("ja_JP.utf8");
    ovAddStringTables();
    axInitStringTable();
    EXPECT_STRNE(axGetString("OV_SPECTROGRAM_LIMIT_THRESHOLD_LABEL"), "Limiting Threshold (dB)");
    checkEveryTitle();
    // The next test starts in English again.
    axFreeStringTable();
    axSetInternalLanguage("");
    ovAddStringTables();
    axInitStringTable();
}
TEST_F(SpectrogramDialogTest, ControlsStoreAndRedrawWithoutRecomputing)
{
    // Views longer than a second are the ones drawn simplified.
    start(2, 12000);
    choose(open[0], "wideSpectrogram");
    OvWaveRec *kept = open[0]->specgram;
    ASSERT_NE(kept, nullptr);
    const std::vector<COLORREF> first = pixels(open[0]);

    struct Step {
        const char *control;
        UINT key; // 0: a click on a check box
        std::function<int()> setting;
        int expected;
    };
    const Step steps[] = {
        {"spectrogramRangeTrackBar", VK_HOME, [] { return ovConfig.spectrogram_range; }, 10},
        {"spectrogramLimitThresholdTrackBar", VK_HOME, [] { return ovConfig.spectrogram_limit_threshold; },
         -100},
        {"spectrogramSimplifiedCheckBox", 0, [] { return ovConfig.spectrogram_simplified; }, 0},
        {"spectrogramGrayScaleCheckBox", 0, [] { return ovConfig.spectrogram_gray_scale; }, 1},
    };
    runDialog(open[0], [&](AxComponent *frame) {
        EXPECT_EQ(ovGetSpectrogramDialog()->window, open[0]);
        EXPECT_EQ(AX_PARAM_FIELD(paramFieldNamed(frame, "spectrogramRangeTrackBar"))->value, 80);
        EXPECT_EQ(AX_PARAM_FIELD(paramFieldNamed(frame, "spectrogramLimitThresholdTrackBar"))->value, -10);
        std::vector<COLORREF> previous = first;
        for (const Step &s : steps) {
            SCOPED_TRACE(s.control);
            // Painting is left to the dialog: the canvas is read back as
            // the control left it.
            HWND canvas = axGetWindowHandleWin(open[0]->canvas);
            if (s.key) {
                keyOn(slider(frame, s.control), s.key);
            } else {
                clickOn(findNamed(frame, s.control));
            }
            pump();
            EXPECT_EQ(s.setting(), s.expected);
            std::vector<COLORREF> now;
            for (int y = 0; y < open[0]->height; y += 2)
                for (int x = 0; x < open[0]->width; x += 2) now.push_back(nativeTestGetPixel(canvas, x, y));
            EXPECT_NE(now, previous) << "redrawn at once";
            EXPECT_EQ(open[0]->specgram, kept) << "not computed again";
            previous = now;
        }
    });

    // The second window has no spectrogram: it is the target now, the
    // first window is left alone.
    const std::vector<COLORREF> settled = pixels(open[0]);
    runDialog(open[1], [&](AxComponent *frame) {
        EXPECT_EQ(ovGetSpectrogramDialog()->window, open[1]);
        EXPECT_EQ(AX_PARAM_FIELD(paramFieldNamed(frame, "spectrogramRangeTrackBar"))->value, 10)
            << "as the controls were left";
        keyOn(slider(frame, "spectrogramRangeTrackBar"), VK_END);
        pump();
        EXPECT_EQ(ovConfig.spectrogram_range, 120);
    });
    HWND canvas = axGetWindowHandleWin(open[0]->canvas);
    std::vector<COLORREF> untouched;
    for (int y = 0; y < open[0]->height; y += 2)
        for (int x = 0; x < open[0]->width; x += 2) untouched.push_back(nativeTestGetPixel(canvas, x, y));
    EXPECT_EQ(untouched, settled) << "the old target is not redrawn";
    EXPECT_EQ(open[0]->specgram, kept);

    // Changed elsewhere (the setup file, the preference dialog): the next
    // opening shows what the controls were left at, not the settings, and
    // stores nothing until a control moves.
    ovConfig.spectrogram_range = 55;
    ovConfig.spectrogram_limit_threshold = -40;
    ovConfig.spectrogram_simplified = 1;
    ovConfig.spectrogram_gray_scale = 0;
    runDialog(open[0], [&](AxComponent *frame) {
        EXPECT_EQ(AX_PARAM_FIELD(paramFieldNamed(frame, "spectrogramRangeTrackBar"))->value, 120);
        EXPECT_EQ(AX_PARAM_FIELD(paramFieldNamed(frame, "spectrogramLimitThresholdTrackBar"))->value, -100);
        int state = -1;
        axGetToggleState(findNamed(frame, "spectrogramSimplifiedCheckBox"), &state);
        EXPECT_EQ(state, 0);
        axGetToggleState(findNamed(frame, "spectrogramGrayScaleCheckBox"), &state);
        EXPECT_EQ(state, 1);
    });
    EXPECT_EQ(ovConfig.spectrogram_range, 55) << "closing stores nothing";
    EXPECT_EQ(ovConfig.spectrogram_gray_scale, 0);
}

} // namespace
