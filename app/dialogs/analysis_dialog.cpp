// The analysis dialog. Its controls are made once and filled from the
// settings then; later openings show what the user left in them. OK and
// Apply read every control into its setting without a word; a length the
// analyses could not allocate keeps its setting.

#include "app/dialogs/analysis_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings/config.h"
#include "app/wave/data_type.h"
#include "app/wave/engine_state.h"
#include "app/window/commands/analysis_window.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "base/debug.h"
#include "base/memory.h"
#include "base/numeric.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Edits the analysis settings in a tabbed dialog held by one static record. Opening it points the
// record at the window's configuration and, if no living dialog exists, builds the controls and
// fills them from the settings. OK and Apply go the other way: one reader stores the parameter and
// attribute tabs, a second the constant-Q tab, and both raise flags for what has changed. The
// flags then go to one re-analysis call, which starts at the window the dialog was opened from or
// at another live one.
constexpr char kHelpPath[] = "dialog/analysis.html";
constexpr int kTextSize = 256;
constexpr int kFieldOffset = 150;
constexpr int kCQTFieldOffset = 230;
constexpr int kFieldSize = 160;
// The largest FFT an analysis record takes (see ovGetAnalysisFFTLength).
constexpr long kMaxFFTLength = 1L << 30;
// Bins per octave: the transform needs one at least; past twenty per
// semitone its window bank grows to gigabytes for no visible gain, and a
// slip of the finger ("1200" for "12") should not ask for that.
constexpr long kMaxBinsPerOctave = 240;

// The texts double as keys: filling looks up the label of the current type here, and reading turns
// the chosen text back into a code. An entry must therefore match the spelling the type functions
// use.
const char *const kAnalysisTypes[] = {"Spectrum",
                                      "Smoothed Spectrum",
                                      "Phase",
                                      "Unwrapped Phase",
                                      "Group Delay",
                                      "Cepstrum",
                                      "Smoothed Group Delay",
                                      "Time-Domain Group Delay",
                                      nullptr};
// The order matters: fillFromSettings uses window_type_code directly as an index, so code 2
// selects "Hanning". Reading goes by name instead.
const char *const kWindowTypes[] = {"Rectangle", "Hamming", "Hanning", "Blackman", "Gauss", nullptr};
const char *const kFFTLengths[] = {"128", "256", "512", "1024", "2048", "4096", "8192", "16384", nullptr};
const char *const kMaxFFTLengths[] = {"2048",  "4096",   "8192",   "16384",  "32768",
                                      "65536", "131072", "262144", "524288", nullptr};
const char *const kLifters[] = {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "4.0", "5.0", "6.0", nullptr};
const char *const kBinsPerOctave[] = {"3", "6", "9", "12", "18", "24", "32", "48", "60", "72", nullptr};
const char *const kMinFreqs[] = {"27.5", "30.87", "32.70", "36.71", "41.20", "43.65", "49.00",
                                 "55.0", "61.74", "65.41", "73.42", "82.41", nullptr};
const char *const kMarginFactors[] = {"1.0", "1.5", "2.0", "2.5", "3.0", "3.5",  "4.0",
                                      "4.5", "5.0", "6.0", "7.0", "8.0", nullptr};
const char *const kTransitionFactors[] = {"2.0", "3.0",  "4.0",  "5.0",  "6.0",  "7.0",
                                          "8.0", "10.0", "12.0", "14.0", "16.0", nullptr};

// Static, because the dialog's callback receives this record's address as its data and can be
// called long after the build.
OvAnalysisDialogRec g_record;
// The window the dialog was last opened from: where the re-analysis
// starts its walk round the window ring.
OvWindowRec *g_opener = nullptr;

char **listArg(const char *const *list) { return const_cast<char **>(list); }

// A destroyed dialog leaves its old address in the record, so a non-null pointer proves nothing;
// the serial noted at creation must match too. A null record or one without a dialog counts as
// dead.
bool dialogAlive(const OvAnalysisDialogRec *record)
{
    return record != nullptr && record->dialog != nullptr &&
           axIsComponentAlive(record->dialog, record->serial);
}

// "cqt_min_freq" gives "dialog/analysis.html#cqt_min_freq". Callers keep the result in a local, so
// that its c_str() stays valid throughout the creation call.
std::string helpOf(const char *anchor) { return std::string(kHelpPath) + "#" + anchor; }

// Copies the text and frees the toolkit's buffer, so callers have nothing to release. A missing
// field or a null text reads as "", which the number readers turn into 0.
std::string textOf(AxComponent *field)
{
    char *text = field ? xaxGetTextString(field) : nullptr;
    std::string out = text ? text : "";
    axFree(text);
    return out;
}

// The entry of a list that shows text, or -1.
int listIndexOf(const char *const *list, const std::string &text)
{
    // The closing nullptr is what ends the search, so a list without it would be read past its
    // end. The match is exact, case included.
    for (int i = 0; list[i] != nullptr; i++)
        if (text == list[i]) return i;
    return -1;
}

// --- Building ---

AxComponent *comboField(AxComponent *parent, const char *name, const char *title_key, const char *unit,
                        const char *const *list, bool editable, int offset, const char *anchor)
{
    const std::string help = helpOf(anchor);
    const char *title = axGetString(title_key);
    // Editable fields start with no entry selected, as their value may be one the list lacks;
    // select-only fields start at the first entry. Both are provisional until fillFromSettings
    // puts in the real values.
    if (editable) {
        return axCreateParamField(parent, name, 0, "STitle", title, "SDimension", unit ? unit : "",
                                  "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 1, "LListStrings",
                                  listArg(list), "iSelectedListIndex", -1, "iFieldOffset", offset,
                                  "iFieldSize", kFieldSize, "SHelpPath", help.c_str(), nullptr);
    }
    return axCreateParamField(parent, name, 0, "STitle", title, "SDimension", unit ? unit : "", "eFieldType",
                              AX_PARAM_FIELD_COMBO, "bEditable", 0, "bSelectOnly", 1, "LListStrings",
                              listArg(list), "iSelectedListIndex", 0, "iFieldOffset", offset, "iFieldSize",
                              kFieldSize, "SHelpPath", help.c_str(), nullptr);
}

AxComponent *checkBox(AxComponent *parent, const char *name, const char *title_key, const char *anchor)
{
    const std::string help = helpOf(anchor);
    return axCreateCheckBox(parent, name, "STitle", axGetString(title_key), "SHelpPath", help.c_str(),
                            nullptr);
}

AxComponent *addTab(AxComponent *tab_box, const char *name, const char *title_key, const char *anchor)
{
    const std::string help = helpOf(anchor);
    return axAddTabItem(tab_box, name, -1, "STitle", axGetString(title_key), "bSpacingOn", 1, "SHelpPath",
                        help.c_str(), nullptr);
}

// All five controls are tried before the result is judged, and one null fails the whole tab. The
// first two combos are select-only; the other three take typed numbers, which the reader has to
// check.
bool createMainTab(OvAnalysisDialogRec *r, AxComponent *tab)
{
    r->analysis_type_combo = comboField(tab, "analysisTypeComboBox", "OV_ANALYSIS_TYPE_LABEL", nullptr,
                                        kAnalysisTypes, false, kFieldOffset, "analysis_type");
    r->window_type_combo = comboField(tab, "windowTypeComboBox", "OV_ANALYSIS_WINDOW_TYPE_LABEL", nullptr,
                                      kWindowTypes, false, kFieldOffset, "analysis_window_type");
    r->fft_length_combo = comboField(tab, "fftLengthComboBox", "OV_ANALYSIS_FFT_LENGTH_LABEL", "points",
                                     kFFTLengths, true, kFieldOffset, "minimum_fft_length");
    r->max_fft_length_combo = comboField(tab, "maxFftLengthComboBox", "OV_ANALYSIS_MAX_FFT_LENGTH_LABEL",
                                         "points", kMaxFFTLengths, true, kFieldOffset, "maximum_fft_length");
    r->lifter_combo = comboField(tab, "lifterComboBox", "OV_ANALYSIS_LIFTER_LABEL", "ms", kLifters, true,
                                 kFieldOffset, "analysis_lifter");
    return r->analysis_type_combo && r->window_type_combo && r->fft_length_combo && r->max_fft_length_combo &&
           r->lifter_combo;
}

// The four boxes do not share one home: the new-window choice is kept in the configuration, the
// three spectrum choices in the wave state.
bool createAttributeTab(OvAnalysisDialogRec *r, AxComponent *tab)
{
    r->new_window_button =
        checkBox(tab, "analysisNewWindowButton", "OV_ANALYSIS_NEW_WINDOW_LABEL", "analysis_new_window");
    r->linear_spectrum_button = checkBox(tab, "analysisLinearSpectrumButton",
                                         "OV_ANALYSIS_LINEAR_SPECTRUM_LABEL", "analysis_linear_spectrum");
    r->normalize_spectrum_button =
        checkBox(tab, "analysisNormalizeSpectrumButton", "OV_ANALYSIS_NORMALIZE_SPECTRUM_LABEL",
                 "analysis_normalize_spectrum");
    r->normalize_spectrum_max_button =
        checkBox(tab, "analysisNormalizeSpectrumMaxButton", "OV_ANALYSIS_NORMALIZE_SPECTRUM_MAX_LABEL",
                 "analysis_normalize_spectrum_max");
    return r->new_window_button && r->linear_spectrum_button && r->normalize_spectrum_button &&
           r->normalize_spectrum_max_button;
}

// --- Filling from the settings ---

void setText(AxComponent *field, const char *text) { axSetTextString(field, text); }

void setLong(AxComponent *field, long value)
{
    char text[kTextSize];
    snprintf(text, sizeof text, "%ld", value);
    setText(field, text);
}

void setCompact(AxComponent *field, double value)
{
    char text[kTextSize];
    axDoubleToExpString(text, sizeof text, value);
    setText(field, text);
}

// A parameter field wraps its combo, so the index has to go to the inner component. A negative
// index falls back to the first entry: a type label missing from kAnalysisTypes gives -1 and shows
// "Spectrum".
void select(AxComponent *field, int index)
{
    AxComponent *combo = axIsParamField(field) ? AX_PARAM_FIELD(field)->field : field;
    axSetSelectedListIndex(combo, index < 0 ? 0 : index);
}

void setCheck(AxComponent *button, int on) { axSetToggleState(button, on ? 1 : 0); }

// A configuration without a wave state of its own falls back on the global one. Filling and
// reading both come through here, so that they meet the same record.
OvWaveStateRec *stateOf(OvAnalysisDialogRec *r)
{
    return r->config && r->config->wave_state ? r->config->wave_state : &ovWaveState;
}

// Needs r->config set and every control made, since neither is tested here. That is why
// ovCreateAnalysisDialog calls it as its last step.
void fillFromSettings(OvAnalysisDialogRec *r)
{
    OvConfigRec *config = r->config;
    OvWaveStateRec *state = stateOf(r);
    select(r->analysis_type_combo,
           listIndexOf(kAnalysisTypes, ovGetAnalysisTypeLabel(config->analysis_type_code)));
    select(r->window_type_combo, config->window_type_code);
    setLong(r->fft_length_combo, config->fft_length);
    setLong(r->max_fft_length_combo, config->max_fft_length);
    char text[kTextSize];
    snprintf(text, sizeof text, "%f", config->lifter);
    setText(r->lifter_combo, text);
    setCheck(r->new_window_button, config->analysis_new_window);
    setCheck(r->linear_spectrum_button, state->linear_spectrum);
    setCheck(r->normalize_spectrum_button, state->normalize_spectrum);
    setCheck(r->normalize_spectrum_max_button, state->normalize_spectrum_max);
    setLong(r->cqt_bins_per_octave_combo, state->cqt_bins_per_octave);
    setCompact(r->cqt_min_freq_combo, state->cqt_min_freq);
    setCheck(r->cqt_min_freq_note_button, state->cqt_min_freq_based_on_musical_note);
    setCheck(r->cqt_use_erb_button, state->cqt_use_erb);
    setCompact(r->cqt_margin_factor_combo, state->cqt_block_margin_factor);
    setCompact(r->cqt_transition_factor_combo, state->cqt_block_transition_factor);
}

// --- Reading ---

// Numbers as atol and atof read them: a leading number, else 0.
long longOf(AxComponent *field) { return atol(textOf(field).c_str()); }
// atof also accepts "inf" and "nan", so callers test the result with isfinite before storing it.
// Trailing text is ignored: "2.5 ms" gives 2.5.
double doubleOf(AxComponent *field) { return atof(textOf(field).c_str()); }

// FFT lengths and bins beyond these would ask for more memory than an
// analysis can have (or overflow the settings' ints).
bool isUsableFFTLength(long n) { return n >= 1 && n <= kMaxFFTLength; }
// Both ends count: 1 and 240 pass, while 241, or the 0 read from an empty field, leaves the
// setting as it was.
bool isUsableBinsPerOctave(long n) { return n >= 1 && n <= kMaxBinsPerOctave; }

// The result is exactly 0 or 1, whatever nonzero value the toolkit reports, so it can be compared
// directly with a stored 0 or 1.
int checkState(AxComponent *button)
{
    int state = 0;
    axGetToggleState(button, &state);
    return state ? 1 : 0;
}

// The target must have room for OV_CONFIG_TEXT_SIZE bytes, as its real size is not known here.
// Longer text is cut and still terminated; null stores an empty text.
void copyText(char *to, const char *from) { snprintf(to, OV_CONFIG_TEXT_SIZE, "%s", from ? from : ""); }

// The first window of the ring that still lives: the opener when it does.
OvWindowRec *startWindow(void)
{
    // g_opener is compared but not followed, since its window may have been closed while the
    // dialog stayed up. If it is gone, the first live window stands in, and with no windows the
    // result is null.
    const std::vector<OvWindowRec *> windows = ovLiveWindows();
    for (OvWindowRec *window : windows)
        if (window == g_opener) return window;
    return windows.empty() ? nullptr : windows.front();
}

} // namespace

OvAnalysisDialogRec *ovGetAnalysisDialog(void)
{
    if (dialogAlive(&g_record)) return &g_record;
    // The configuration pointer is carried over the reset, because ovPopupAnalysisDialogCB sets it
    // before asking for the dialog. The rest is cleared, as the control pointers may belong to a
    // destroyed dialog.
    OvConfigRec *config = g_record.config ? g_record.config : &ovConfig;
    g_record = OvAnalysisDialogRec{};
    g_record.config = config;
    return ovCreateAnalysisDialog(&g_record) ? &g_record : nullptr;
}

AxComponent *ovCreateAnalysisDialog(OvAnalysisDialogRec *r)
{
    if (r == nullptr) return nullptr;
    // A living dialog is returned as it is, without refilling, so what the user typed survives.
    if (dialogAlive(r)) return r->dialog;
    if (r->config == nullptr) r->config = &ovConfig;
    r->dialog = axCreateDialogBox("analysisDialog", "STitle", axGetString("OV_ANALYSIS_DIALOG_TITLE"),
                                  "eDialogBoxButtonType", 5, "ePopupStyle", 0, "eCloseStyle", 1, "bSpacingOn",
                                  1, "bHelpButtonVisible", 1, "SHelpPath", kHelpPath, "FCallbackFunc",
                                  ovPopdownAnalysisDialogCB, "PCallbackData", r, nullptr);
    if (r->dialog == nullptr) return nullptr;
    r->serial = axGetComponentSerial(r->dialog);
    r->tab_box = axCreateTabBox(r->dialog, "analysisTabBox", 380, "bSpacingOn", 1, nullptr);
    AxComponent *main_tab = r->tab_box ? addTab(r->tab_box, "analysisMainTab", "OV_ANALYSIS_PARAMETER_LABEL",
                                                "analysis_parameter")
                                       : nullptr;
    // Each step runs only if the one before succeeded. The order of the calls is also the order in
    // which the tabs are added: parameters, constant-Q, attributes.
    bool made = main_tab && createMainTab(r, main_tab) && ovAddCQTParameterTab(r, r->tab_box);
    AxComponent *attribute_tab =
        made ? addTab(r->tab_box, "analysisAttributeTab", "OV_ANALYSIS_ATTRIBUTE_LABEL", "analysis_attribute")
             : nullptr;
    made = attribute_tab && createAttributeTab(r, attribute_tab);
    if (!made) {
        // A half-built dialog is not kept. With r->dialog back at null, dialogAlive fails and the
        // next request starts from an empty record.
        axDestroyComponent(r->dialog, 0);
        r->dialog = nullptr;
        return nullptr;
    }
    axMapTabItem(r->tab_box, 0);
    fillFromSettings(r);
    return r->dialog;
}

// Null tells the caller that the build failed. A tab that lacks some controls is not removed here,
// because ovCreateAnalysisDialog then destroys the whole dialog.
AxComponent *ovAddCQTParameterTab(OvAnalysisDialogRec *r, AxComponent *tab_box)
{
    if (r == nullptr || tab_box == nullptr) return nullptr;
    AxComponent *tab = addTab(tab_box, "analysisCQTTab", "OV_CQT_PARAMETER_LABEL", "cqt_parameter");
    if (tab == nullptr || !ovCreateCQTParameterTab(r, tab)) return nullptr;
    return tab;
}

// Only makes the controls; their values come later from fillFromSettings. All six must exist for a
// 1, since the check boxes are set and read without a null test.
int ovCreateCQTParameterTab(OvAnalysisDialogRec *r, AxComponent *tab)
{
    if (r == nullptr || tab == nullptr) return 0;
    r->cqt_bins_per_octave_combo =
        comboField(tab, "cqtParamBinsPerOctaveComboBox", "OV_CQT_PARAMETER_BINS_PER_OCTAVE_LABEL", nullptr,
                   kBinsPerOctave, true, kCQTFieldOffset, "cqt_bins_per_octave");
    r->cqt_min_freq_combo = comboField(tab, "cqtParamMinFreqComboBox", "OV_CQT_PARAMETER_MIN_FREQ_LABEL",
                                       "Hz", kMinFreqs, true, kCQTFieldOffset, "cqt_min_freq");
    r->cqt_min_freq_note_button = checkBox(tab, "cqtParamMinFreqBasedOnMusicalNoteCheckBox",
                                           "OV_CQT_PARAMETER_MIN_FREQ_BASED_ON_MUSICAL_NOTE_LABEL",
                                           "cqt_min_freq_based_on_musical_note");
    r->cqt_use_erb_button =
        checkBox(tab, "cqtParamUseERBCheckBox", "OV_CQT_PARAMETER_USE_ERB_LABEL", "cqt_use_erb");
    r->cqt_margin_factor_combo =
        comboField(tab, "cqtParamBlockMarginFactorComboBox", "OV_CQT_PARAMETER_BLOCK_MARGIN_FACTOR_LABEL",
                   nullptr, kMarginFactors, true, kCQTFieldOffset, "cqt_block_margin_factor");
    r->cqt_transition_factor_combo = comboField(
        tab, "cqtParamBlockTransitionFactorComboBox", "OV_CQT_PARAMETER_BLOCK_TRANSITION_FACTOR_LABEL",
        nullptr, kTransitionFactors, true, kCQTFieldOffset, "cqt_block_transition_factor");
    return r->cqt_bins_per_octave_combo && r->cqt_min_freq_combo && r->cqt_min_freq_note_button &&
                   r->cqt_use_erb_button && r->cqt_margin_factor_combo && r->cqt_transition_factor_combo
               ? 1
               : 0;
}

void ovPopupAnalysisDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = static_cast<OvWindowRec *>(data);
    // The configuration must be in place before ovGetAnalysisDialog, because a new dialog is
    // filled from it. With a dialog already built, it decides where OK and Apply store. A window
    // without one leaves the earlier choice standing.
    if (window != nullptr && window->config != nullptr) g_record.config = window->config;
    g_opener = window;
    OvAnalysisDialogRec *r = ovGetAnalysisDialog();
    if (r == nullptr) return;
    r->fft_spectrogram_parameter_updated = 0;
    r->cqt_spectrogram_parameter_updated = 0;
    axPopupWindow(r->dialog);
}

// Each value is judged on its own: one that fails its test keeps its old setting while the others
// are still stored. Both flags are cleared first, so they report this reading and not an earlier
// one. 0 means there was no living dialog to read.
int ovReadAnalysisDialog(OvAnalysisDialogRec *r)
{
    if (!dialogAlive(r)) return 0;
    OvConfigRec *config = r->config;
    OvWaveStateRec *state = stateOf(r);
    r->fft_spectrogram_parameter_updated = 0;
    r->lifter_updated = 0;
    const int analysis_type = ovGetAnalysisTypeFromName(textOf(r->analysis_type_combo).c_str());
    // 0 stands for a name that gave no type, and the setting then stays. Code and keyword are
    // written together so that they agree.
    if (analysis_type != 0) {
        config->analysis_type_code = analysis_type;
        copyText(config->analysis_type, ovGetAnalysisTypeKeyword(analysis_type));
    }
    const int window_type = ovGetWindowTypeFromName(textOf(r->window_type_combo).c_str());
    // Here 0 is a valid code ("Rectangle"), so failure is a negative number. Only a real change
    // raises the flag, which spares the spectrograms a needless recomputation.
    if (window_type >= 0 && window_type != config->window_type_code) {
        config->window_type_code = window_type;
        copyText(config->window_type, ovGetWindowTypeKeyword(window_type));
        r->fft_spectrogram_parameter_updated = 1;
    }
    const long fft_length = longOf(r->fft_length_combo);
    // With 1024 stored, "2048" is stored and raises the flag, "1024" does nothing, and "abc" reads
    // as 0 and is refused. The upper limit, 1073741824, fits an int32_t, so the cast keeps the
    // value.
    if (isUsableFFTLength(fft_length) && fft_length != config->fft_length) {
        config->fft_length = static_cast<int32_t>(fft_length);
        r->fft_spectrogram_parameter_updated = 1;
    }
    const long max_fft_length = longOf(r->max_fft_length_combo);
    if (isUsableFFTLength(max_fft_length)) config->max_fft_length = static_cast<int32_t>(max_fft_length);
    const double lifter = doubleOf(r->lifter_combo);
    // The finite test keeps out "inf" and "nan". A stored nan would also differ from every later
    // value, itself included, and raise the flag at each reading.
    if (std::isfinite(lifter) && lifter != config->lifter) {
        config->lifter = lifter;
        r->lifter_updated = 1;
    }
    // The check boxes are stored without a flag of their own; the callback starts the re-analysis
    // even when every flag is 0.
    config->analysis_new_window = checkState(r->new_window_button);
    state->linear_spectrum = checkState(r->linear_spectrum_button);
    state->normalize_spectrum = checkState(r->normalize_spectrum_button);
    state->normalize_spectrum_max = checkState(r->normalize_spectrum_max_button);
    return 1;
}

// A factor or frequency read as a number is stored, which also has every
// shown constant-Q spectrogram computed again.
void readCQTNumber(AxComponent *field, double *setting, int *updated)
{
    const double value = doubleOf(field);
    if (!std::isfinite(value)) return;
    *setting = value;
    *updated = 1;
}

int ovGetCurrentCQTParameterValues(OvAnalysisDialogRec *r)
{
    if (!dialogAlive(r)) return 0;
    OvWaveStateRec *state = stateOf(r);
    // One flag serves the whole tab. It is cleared once and after that only raised, so an
    // unchanged control cannot cancel the change of an earlier one.
    int *updated = &r->cqt_spectrogram_parameter_updated;
    *updated = 0;
    const long bins = longOf(r->cqt_bins_per_octave_combo);
    // With 12 stored, "24" is stored and raises the flag, while "1200" is out of range and leaves
    // both alone.
    if (isUsableBinsPerOctave(bins) && bins != state->cqt_bins_per_octave) {
        state->cqt_bins_per_octave = static_cast<int32_t>(bins);
        *updated = 1;
    }
    readCQTNumber(r->cqt_min_freq_combo, &state->cqt_min_freq, updated);
    const int note = checkState(r->cqt_min_freq_note_button);
    if (note != state->cqt_min_freq_based_on_musical_note) {
        state->cqt_min_freq_based_on_musical_note = note;
        *updated = 1;
    }
    const int erb = checkState(r->cqt_use_erb_button);
    if (erb != state->cqt_use_erb) {
        state->cqt_use_erb = erb;
        *updated = 1;
    }
    readCQTNumber(r->cqt_margin_factor_combo, &state->cqt_block_margin_factor, updated);
    readCQTNumber(r->cqt_transition_factor_combo, &state->cqt_block_transition_factor, updated);
    return 1;
}

void ovPopdownAnalysisDialogCB(AxComponent *component, void *data)
{
    // Without callback data the program's own record is used.
    OvAnalysisDialogRec *r = data ? static_cast<OvAnalysisDialogRec *>(data) : &g_record;
    if (!dialogAlive(r)) return;
    const int reason = axGetCallbackReason(component ? component : r->dialog);
    // Help leaves the dialog up and reads nothing. Past the next test only OK and Apply go on;
    // Cancel or any other reason hides the dialog, with the edits still in its controls and the
    // settings untouched.
    if (reason == AX_CR_HELP) return;
    if (reason != AX_CR_OK && reason != AX_CR_APPLY) {
        axPopdownWindow(r->dialog);
        return;
    }
    // OK takes the dialog down before the recomputation, while Apply leaves it up. The readers run
    // after this, so they rely on a hidden dialog staying alive with its texts.
    if (reason == AX_CR_OK) axPopdownWindow(r->dialog);
    ovReadAnalysisDialog(r);
    ovGetCurrentCQTParameterValues(r);
    axDebug(10, "ovPopdownAnalysisDialogCB", "fft = %d, lifter = %d, cqt = %d\n",
            r->fft_spectrogram_parameter_updated, r->lifter_updated, r->cqt_spectrogram_parameter_updated);
    // Has to follow both readers, since they set the three flags passed here.
    ovReanalysisAll(startWindow(), r->fft_spectrogram_parameter_updated, r->lifter_updated,
                    r->cqt_spectrogram_parameter_updated);
}
