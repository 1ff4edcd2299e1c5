// The sampling-rate conversion dialog: the new rate and the settings of
// the conversion filter. It is built on first use and kept; when the
// toolkit destroyed it the next use builds it again.

#include "app/dialogs/samp_freq_conv_dialog.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/dialogs/edit_dialog_values.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/text_room.h"
#include "audio/io_plugin.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Asks for a new sampling rate and the filter settings, and on OK converts the window's wave. One
// static record carries everything between the opener and the close callback: the opener fills in
// the window, the current rate and a neutral reason, pops the dialog up, and then acts on what the
// callback left there. The callback writes valid filter values straight into the wave state, while
// the rate goes back through the record. A rejected field puts the current rate back, which the
// opener takes as nothing to convert.
constexpr int kTextSize = 128;

// The values index both kSfcFields and the record's fields, so a new entry needs the same position
// in the table. The rate has to stay first: the close callback handles it apart and loops over the
// rest from kSfcCutoff.
enum SfcField {
    kSfcRate,
    kSfcCutoff,
    kSfcTransition,
    kSfcSidelobe,
    kSfcGain,
    kSfcTolerance,
    kSfcBuffer,
    kSfcCount
};

// The anchor is appended to the help path, so the cutoff field's help is
// dialog/freq_conv.html#sfc_cutoff. A null unit is passed on as an empty text.
struct SfcFieldSpec {
    const char *name;
    const char *title_key;
    const char *unit;
    const char *anchor;
    const char *const *list;
};

// These lists are suggestions: the combo fields are editable, so other values can be typed and
// have to pass the range checks on OK.
const char *const kSfcRates[] = {"8000",  "10000", "11025", "12000", "16000", "22050", "24000",
                                 "32000", "44100", "48000", "88200", "96000", nullptr};
const char *const kSfcCutoffs[] = {"0.90", "0.92", "0.93", "0.94", "0.95", "0.96", "0.97", "0.98", nullptr};
const char *const kSfcTransitions[] = {"0.02", "0.03", "0.04", "0.05", "0.06",
                                       "0.07", "0.08", "0.09", "0.10", nullptr};
const char *const kSfcSidelobes[] = {"40.0", "50.0",  "60.0",  "70.0", "80.0",
                                     "90.0", "100.0", "120.0", nullptr};
const char *const kSfcGains[] = {"0.5", "0.8", "0.9", "1.0", "1.1", "1.2", "1.5", "2.0", nullptr};
const char *const kSfcTolerances[] = {"0.2", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", nullptr};
const char *const kSfcBuffers[] = {"8192", "16384", "32768", "65536", "131072", "262144", nullptr};

// The usual column of the values; a longer title moves it right.
constexpr int kSfcFieldOffset = 140;

const SfcFieldSpec kSfcFields[kSfcCount] = {
    {"sampFreqField", "OV_SAMP_RATE_LABEL", "Hz", "#sfc_samp_freq", kSfcRates},
    {"cutoffField", "OV_SFC_CUTOFF_LABEL", nullptr, "#sfc_cutoff", kSfcCutoffs},
    {"transitionField", "OV_SFC_TRANSITION_LABEL", nullptr, "#sfc_transition", kSfcTransitions},
    {"sidelobeField", "OV_SFC_SIDELOBE_LABEL", "dB", "#sfc_sidelobe", kSfcSidelobes},
    {"gainField", "OV_SFC_GAIN_LABEL", nullptr, "#sfc_gain", kSfcGains},
    {"toleranceField", "OV_SFC_TOLERANCE_LABEL", "%", "#sfc_tolerance", kSfcTolerances},
    {"bufferLengthField", "OV_SFC_BUFFER_LENGTH_LABEL", nullptr, "#sfc_buffer_length", kSfcBuffers},
};

const char kSfcHelpPath[] = "dialog/freq_conv.html";

struct SampFreqConvRecord {
    AxComponent *dialog;
    uint64_t serial;
    AxComponent *fields[kSfcCount];
    // Set while the dialog is up; the close callback needs it to reach the wave and its filter
    // settings.
    OvWindowRec *window;
    // The rate at opening, copied back into rate to cancel a conversion.
    double noted_rate;
    double rate; // the chosen rate
    int reason;
};

// Static because its address is the dialog's callback data and must outlast the call that built
// the dialog.
SampFreqConvRecord g_sfc;

// The settings' texts, shown when the dialog is built.
void sfcInitialText(SfcField field, const OvWaveStateRec *state, char *buffer)
{
    switch (field) {
    case kSfcCutoff: snprintf(buffer, kTextSize, "%.2f", state->cutoff); break;
    case kSfcTransition: snprintf(buffer, kTextSize, "%.2f", state->transition); break;
    case kSfcSidelobe: snprintf(buffer, kTextSize, "%.1f", state->sidelobe); break;
    case kSfcGain: snprintf(buffer, kTextSize, "%.1f", state->sfc_gain); break;
    case kSfcTolerance: snprintf(buffer, kTextSize, "%.1f", state->tolerance); break;
    case kSfcBuffer: snprintf(buffer, kTextSize, "%ld", static_cast<long>(state->sfc_buffer_length)); break;
    // The rate is no filter setting; the opener writes its text after the build.
    default: buffer[0] = '\0'; break;
    }
}

bool buildSampFreqConvDialog(SampFreqConvRecord *r, const OvWaveStateRec *state)
{
    // A living dialog is reused with the texts last left in its filter fields, so state matters
    // just for a fresh build. The pointer alone cannot tell, since it stays set after the toolkit
    // destroyed the component.
    if (ovIsDialogAlive(r->dialog, r->serial)) return true;
    *r = SampFreqConvRecord{};
    r->dialog =
        axCreateDialogBox("sampFreqConvDialog", "STitle", axGetString("OV_SAMP_RATE_CONV_DIALOG_TITLE"),
                          "eCloseStyle", 1, "bHelpButtonVisible", 1, "SHelpPath", kSfcHelpPath,
                          "FCallbackFunc", popdownSampFreqConvDialogCB, "PCallbackData", r, nullptr);
    if (!r->dialog) return false;
    r->serial = axGetComponentSerial(r->dialog);
    // One slot more than there are fields: it stays null and ends the list.
    const char *titles[kSfcCount + 1] = {};
    for (int i = 0; i < kSfcCount; i++) titles[i] = axGetString(kSfcFields[i].title_key);
    const int offset = ovTitleColumnWidth(kSfcFieldOffset, titles);
    for (int i = 0; i < kSfcCount; i++) {
        const SfcFieldSpec &spec = kSfcFields[i];
        char text[kTextSize];
        sfcInitialText(static_cast<SfcField>(i), state, text);
        char help[kTextSize];
        snprintf(help, sizeof help, "%s%s", kSfcHelpPath, spec.anchor);
        r->fields[i] = axCreateParamField(
            r->dialog, spec.name, 0, "STitle", axGetString(spec.title_key), "SDimension",
            spec.unit ? spec.unit : "", "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 1, "iFieldOffset",
            offset, "iFieldSize", 160, "LListStrings", ovDialogListArg(spec.list), "iSelectedListIndex", -1,
            "STextString", text, "SHelpPath", help, nullptr);
        if (!r->fields[i]) return false;
    }
    return true;
}

// Reads one filter field into its setting; false (with the message) when
// the text is no number or out of range.
bool takeSfcField(SampFreqConvRecord *r, SfcField field, OvWaveStateRec *state)
{
    double value = 0.0;
    // Infinity would pass the "greater than zero" tests below, so it is stopped here together with
    // NaN.
    bool ok = ovComponentNumber(r->fields[field], &value) && std::isfinite(value);
    switch (field) {
    case kSfcCutoff:
        // The assignment inside the condition carries the range result on to the error report at
        // the end: a cutoff of 0 leaves the setting alone and gets the field named.
        if ((ok = ok && value > 0.0)) state->cutoff = value;
        break;
    case kSfcTransition:
        if ((ok = ok && value > 0.0)) state->transition = value;
        break;
    case kSfcSidelobe:
        if ((ok = ok && value > 0.0)) state->sidelobe = value;
        break;
    case kSfcGain:
        if ((ok = ok && value > 0.0)) state->sfc_gain = value;
        break;
    case kSfcTolerance:
        // Unlike the other settings, a tolerance of zero is accepted.
        if ((ok = ok && value >= 0.0)) state->tolerance = value;
        break;
    case kSfcBuffer:
        // A whole number of points that the setting can hold.
        ok = ok && value > 0.0 && value <= INT32_MAX && value == std::floor(value);
        // 65536 is stored, 1024.5 fails the floor test and 2147483648 is above INT32_MAX. Testing
        // before the cast matters, as converting a double that does not fit is undefined.
        if (ok) state->sfc_buffer_length = static_cast<int32_t>(value);
        break;
    default: return false;
    }
    if (!ok) ovShowParameterError(r->dialog, r->fields[field]);
    return ok;
}

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

} // namespace

void ovSampFreqConvDialog(OvWindowRec *window)
{
    if (!ovDialogWindowHasWave(window)) return;
    SampFreqConvRecord *r = &g_sfc;
    if (!buildSampFreqConvDialog(r, ovDialogWaveState(window))) return;
    OvWaveRec *wave = window->wave;
    char text[kTextSize];
    snprintf(text, sizeof text, "%.0f", ovGetSampRate(wave));
    axSetTextString(r->fields[kSfcRate], text);
    r->window = window;
    r->noted_rate = ovGetSampRate(wave);
    r->rate = r->noted_rate;
    // Neither OK nor Cancel, so a popup that ends without the callback storing a reason converts
    // nothing.
    r->reason = -1;
    axPopupWindow(r->dialog);
    r->window = nullptr;
    // With a document at 44100 and 48000 entered, the rates differ and the conversion runs; after
    // a rejected field the record holds 44100 again and nothing happens. The wave is compared
    // because the window may hold another one by now.
    if (r->reason == AX_CR_OK && r->rate != ovGetSampRate(wave) && window->wave == wave)
        ovSampFreqConvWave(window, r->rate);
}

namespace {

// Whether the document converted to rate still fits the counts of its
// file.
bool convertedFits(OvWindowRec *window, double rate)
{
    if (!ovDialogWindowHasWave(window)) return false;
    const double from = ovGetSampRate(window->wave);
    if (!(from > 0.0)) return false;
    // 441000 points at 44100 become 480000 at 48000. The product is formed in double, where it
    // cannot overflow as an integer product could.
    const double points = static_cast<double>(ovGetTotalLength(window->wave)) * rate / from;
    return points <= static_cast<double>(kOvMaxDocumentPoints);
}

} // namespace

// Every field is read, so that each invalid one is named and each valid
// one kept; any invalid field cancels the conversion.
void popdownSampFreqConvDialogCB(AxComponent *component, void *data)
{
    SampFreqConvRecord *r = static_cast<SampFreqConvRecord *>(data);
    int reason = axGetCallbackReason(component);
    if (reason != AX_CR_OK && reason != AX_CR_CANCEL) return;
    r->reason = reason;
    axPopdownWindow(r->dialog);
    if (reason != AX_CR_OK) return;
    double rate = 0.0;
    // The tests run left to right, so convertedFits sees a finite, positive rate within the limit.
    if (ovComponentNumber(r->fields[kSfcRate], &rate) && std::isfinite(rate) && rate > 0.0 &&
        rate <= AX_WAVE_MAX_SAMP_RATE && convertedFits(r->window, rate))
        r->rate = rate;
    else
        ovShowParameterError(r->dialog, r->fields[kSfcRate]);
    OvWaveStateRec *state = ovDialogWaveState(r->window);
    // This has to follow the rate check: a bad filter field overwrites the rate accepted above
    // with the noted one.
    for (int i = kSfcCutoff; i < kSfcCount; i++)
        if (!takeSfcField(r, static_cast<SfcField>(i), state)) r->rate = r->noted_rate;
}

void ovSampFreqConvDialogCB(AxComponent *, void *window) { ovSampFreqConvDialog(windowOf(window)); }
