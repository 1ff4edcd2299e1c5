// The edit-parameter dialogs and the percent/dB text helper. Every dialog
// is built on first use and kept; when the toolkit destroyed it (the
// program closed every window) the next use builds it again. A dialog's
// numbers are checked before any edit starts: a text that is no number,
// or a number out of range, gives the parameter message and no edit.

#include "app/dialogs/edit_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_store.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/coordinates.h"
#include "app/window/edit_commands.h"
#include "app/window/redraw.h"
#include "app/window/text_room.h"
#include "app/window/window_rec.h"
#include "audio/io_plugin.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Runs the dialogs that ask for edit parameters and hands the accepted values to the edit calls.
// An entry callback checks that the window has a wave, gets a kept dialog, fills it and calls
// axPopupWindow; the dialog's own callback notes the reason and pops it down, after which the
// entry function reads the result and starts the edit. The records are static or held by static
// slots, so one dialog serves all windows, and its serial tells whether it must be built again.
constexpr int kTextSize = 128;
// Time format of the settings that counts in points.
constexpr int kPointTimeFormat = 2;
// The points of one document fit the plug-ins' 32-bit counts.
constexpr int64_t kMaxDocumentPoints = 2147483647;

// --- Small helpers ---

// The whole text, blanks around it aside, as a number; false for an empty
// text or one with anything else in it.
bool readNumber(const char *text, double *value)
{
    // The value is written only on success, so a caller's default survives a bad text. Blanks may
    // stand on both sides: " 12 " gives 12, while "12 dB" is refused.
    if (!text) return false;
    char *end = nullptr;
    double v = strtod(text, &end);
    // strtod leaves end at text when it converted nothing, which catches an empty text. It takes
    // "inf" and "nan" as numbers, so callers that need a finite value test it with isFinite
    // afterwards.
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') end++;
    if (*end != '\0') return false;
    *value = v;
    return true;
}

// The text of a component as a number.
bool componentNumber(AxComponent *component, double *value)
{
    char *text = xaxGetTextString(component);
    bool ok = readNumber(text, value);
    // The text belongs to this function once fetched and is freed whether or not it was a number.
    axFree(text);
    return ok;
}

bool isFinite(double value) { return std::isfinite(value); }

// A kept pointer stays non-null after the toolkit has destroyed the dialog, so the serial has to
// confirm it. The null test comes first, so that an empty record counts as not alive.
bool dialogAlive(AxComponent *dialog, uint64_t serial)
{
    return dialog && axIsComponentAlive(dialog, serial);
}

const char *fieldTitle(AxComponent *field)
{
    const char *title = field ? field->component.title : nullptr;
    return title ? title : "";
}

// "The value of `%s' is invalid." over the dialog.
void showParameterError(AxComponent *dialog, AxComponent *field)
{
    const std::string message = ovFormatMessage("OV_PARAMETER_ERROR_MESSAGE", fieldTitle(field));
    axDisplayError(dialog, axGetString("OV_ERROR_TITLE"), "%s", message.c_str());
}

// Settings belong to the document when it has a state of its own; otherwise the program's state is
// used, so the result is never null and changes made through it last beyond the dialog.
OvWaveStateRec *stateOf(OvWindowRec *window)
{
    if (window && window->wave && window->wave->wave_state) return window->wave->wave_state;
    return &ovWaveState;
}

// The sample-bits texts of the bit lists: "32 (float)" stands for 33.
const char kFloatBitsText[] = "32 (float)";

// Kept in rising order of bits, because showBitChoices inserts an unlisted value before the first
// larger entry. The null ends the loops that walk the list.
const char *const kBitList[] = {"8", "16", "24", "32", kFloatBitsText, "64", nullptr};

// Compares the parsed bits and not the texts, so the float entry matches 33 and not 32.
bool isListedBits(int bits)
{
    for (int i = 0; kBitList[i]; i++)
        if (ovStringToSampBit(kBitList[i]) == bits) return true;
    return false;
}

// Only the type changes. The lists are constants, so whoever receives the pointer must not write
// through it.
char **listArg(const char *const *list) { return const_cast<char **>(list); }

// --- Rate dialog ---

struct RateRecordSlot {
    // Owned by the slot and freed by dropRateRecord. The dialog's callbacks hold the same pointer
    // as their data, so the record must live as long as the dialog does.
    OvRateChangeDialogRec *record;
    uint64_t serial;
};

bool rateRecordAlive(const RateRecordSlot &slot)
{
    return slot.record && dialogAlive(slot.record->dialog, slot.serial);
}

// The control itself or one of the components a parameter field is made of.
bool isPartOf(AxComponent *source, AxComponent *control)
{
    // Lets updateRateChangeDialog recognize the control being edited even when the callback comes
    // from a component inside it. A null source matches nothing, which makes that function refresh
    // all three controls.
    if (!source || !control) return false;
    if (source == control) return true;
    if (!axIsParamField(control)) return false;
    AxParamFieldPart *p = AX_PARAM_FIELD(control);
    return source == p->field || source == p->value_component;
}

double clampRate(const OvRateChangeDialogRec *record, double rate)
{
    // The test is negated because every comparison with NaN is false. With a range of 0 to 300, -5
    // becomes 0 and 350 becomes 300.
    if (!(rate >= record->minimum)) return record->minimum; // NaN too
    return std::min(rate, record->maximum);
}

// The dB text as percent, limited to the dialog's range; false for a text
// that is no number yet (the user is still typing).
bool dBTextToPercent(const OvRateChangeDialogRec *record, const char *text, double *percent)
{
    if (!text) return false;
    const char *start = text;
    while (*start == ' ') start++;
    // Tested before the number, in any letter case and on the first four characters only, so that
    // "-Inf dB" also means the minimum instead of being refused.
    if (axStrNCaseCmp(start, "-Inf", 4) == 0) {
        *percent = record->minimum;
        return true;
    }
    // The decibels are those of an amplitude, 20 to a factor of ten: "-6.0" gives 100 * 10^-0.3,
    // about 50.1 percent, and "0.0" gives 100.
    double db = 0.0;
    if (!readNumber(text, &db)) return false;
    *percent = clampRate(record, 100.0 * std::pow(10.0, db / 20.0));
    return true;
}

// A rate the dialog may hand on: a finite number, not negative.
bool isValidRate(double rate) { return isFinite(rate) && rate >= 0.0; }

// Amplify and maximize keep a dialog each, because the title, the lists and the maximum are fixed
// when a dialog is built: 300 percent for the first, 100 for the second.
RateRecordSlot g_amplify;
RateRecordSlot g_maximize;

// Frees the record alone. buildRateSlot calls this only when there is no record or its dialog is
// already gone, so there is no dialog left to destroy; deleting a null record does nothing.
void dropRateRecord(RateRecordSlot *slot)
{
    delete slot->record;
    slot->record = nullptr;
    slot->serial = 0;
}

void buildRateSlot(RateRecordSlot *slot, const char *title_key, const char *rate_key,
                   const char *const *rate_list, const char *db_key, const char *const *db_list,
                   double maximum)
{
    if (rateRecordAlive(*slot)) return;
    dropRateRecord(slot);
    slot->record = rateChangeDialog(axGetString(title_key), axGetString(rate_key), rate_list,
                                    axGetString(db_key), db_list, maximum);
    // The serial is taken right after the build, for rateRecordAlive to compare on the next use.
    // After a failed build the slot stays empty, so the next use tries again.
    if (slot->record) slot->serial = axGetComponentSerial(slot->record->dialog);
}

OvRateChangeDialogRec *amplifyDialog(void)
{
    static const char *const kRates[] = {"50", "80", "90", "100", "110", "120", "150", "200", nullptr};
    static const char *const kDecibels[] = {"-6.0", "-3.0", "-2.0", "-1.0", "0.0",
                                            "1.0",  "2.0",  "3.0",  "6.0",  nullptr};
    buildRateSlot(&g_amplify, "OV_AMPLIFY_DIALOG_TITLE", "OV_AMPLIFY_RATE_LABEL", kRates,
                  "OV_AMPLIFY_DB_LABEL", kDecibels, 300.0);
    return g_amplify.record;
}

OvRateChangeDialogRec *maximizeDialog(void)
{
    static const char *const kRates[] = {"50", "60", "70", "80", "90", "100", nullptr};
    static const char *const kDecibels[] = {"-6.0", "-3.0", "-2.0", "-1.0", "-0.5", "0.0", nullptr};
    buildRateSlot(&g_maximize, "OV_MAXIMIZE_DIALOG_TITLE", "OV_MAXIMIZE_RATE_LABEL", kRates,
                  "OV_MAXIMIZE_DB_LABEL", kDecibels, 100.0);
    return g_maximize.record;
}

// --- String dialog ---

struct StringRecordSlot {
    OvStringChangeDialogRec *record;
    uint64_t serial;
};

StringRecordSlot g_value;
StringRecordSlot g_pause;

// Notes the reason and closes without looking at the text, which the callers parse once
// ovPopupStringChangeDialog has returned. Any reason other than OK or Cancel leaves the dialog as
// it is.
void popdownStringChangeDialogCB(AxComponent *component, void *data)
{
    OvStringChangeDialogRec *record = static_cast<OvStringChangeDialogRec *>(data);
    int reason = axGetCallbackReason(component);
    if (reason != AX_CR_OK && reason != AX_CR_CANCEL) return;
    record->reason = reason;
    axPopdownWindow(record->dialog);
}

OvStringChangeDialogRec *keptStringDialog(StringRecordSlot *slot, const char *title_key,
                                          const char *label_key, const char *unit, int offset, int size)
{
    // A live dialog comes back as it was built; the other arguments count only for a new one. The
    // result is null if the build fails, which ovPopupStringChangeDialog takes as if the user had
    // cancelled.
    if (slot->record && dialogAlive(slot->record->dialog, slot->serial)) return slot->record;
    delete slot->record;
    slot->record = stringChangeDialog(axGetString(title_key), axGetString(label_key), unit, offset, size);
    slot->serial = slot->record ? axGetComponentSerial(slot->record->dialog) : 0;
    return slot->record;
}

// --- Bits-per-sample conversion dialog ---

struct BitConvRecord {
    AxComponent *dialog;
    uint64_t serial;
    AxComponent *bit_combo;
    AxComponent *normalized_button;
    // Set only while the dialog is up, so that its callback can find the settings of the document
    // being converted.
    OvWindowRec *window;
    int bits; // the chosen bits
    int reason;
};

BitConvRecord g_bit_conv;

bool buildBitConvDialog(BitConvRecord *r)
{
    // A dead dialog's record is cleared and reused in place. The callback gets its address as
    // data, so it has to be the static record and not a copy.
    if (dialogAlive(r->dialog, r->serial)) return true;
    *r = BitConvRecord{};
    r->dialog =
        axCreateDialogBox("bitConvDialog", "STitle", axGetString("OV_BIT_CONV_DIALOG_TITLE"), "eCloseStyle",
                          1, "FCallbackFunc", popdownBitConvDialogCB, "PCallbackData", r, nullptr);
    if (!r->dialog) return false;
    r->serial = axGetComponentSerial(r->dialog);
    r->bit_combo = axCreateParamField(
        r->dialog, "bitComboBox", 0, "STitle", axGetString("OV_BIT_LABEL"), "SDimension", "bits/sample",
        "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 0, "bSelectOnly", 1, "iFieldOffset", 120,
        "iFieldSize", 120, "LListStrings", listArg(kBitList), "iSelectedListIndex", 1, nullptr);
    const char *normalized = axGetString("OV_FLOAT_NORMALIZED_LABEL");
    r->normalized_button = axCreateCheckBox(r->dialog, "floatNormalizedButton", "STitle", normalized,
                                            "iWidth", ovCheckBoxWidth(normalized), nullptr);
    return r->bit_combo && r->normalized_button;
}

// The bit list with the document's own bits selected; bits outside the
// list (12 bits, say) take an entry of their own among the others, so that
// the combo never shows what the document is not.
void showBitChoices(AxComponent *combo, int wave_bits)
{
    // The choices hold a pointer to this text, so it has to stay in scope until the list has been
    // handed over and the entry selected.
    char own[kTextSize];
    ovSampBitToString(own, wave_bits);
    std::vector<const char *> choices;
    // Listed bits need no entry of their own, so placed starts true for them. For 12 the loop adds
    // 8, finds that 16 is larger, and puts the own text in between: 8, 12, 16, 24 and so on.
    bool placed = isListedBits(wave_bits);
    for (int i = 0; kBitList[i]; i++) {
        if (!placed && ovStringToSampBit(kBitList[i]) > wave_bits) {
            choices.push_back(own);
            placed = true;
        }
        choices.push_back(kBitList[i]);
    }
    // No entry was larger than the document's bits, so they go to the end.
    if (!placed) choices.push_back(own);
    choices.push_back(nullptr);
    axDeleteAllListItem(combo);
    axAddListStrings(combo, listArg(choices.data()), -1);
    axSelectListItem(combo, own);
}

// --- Sampling-rate conversion dialog ---

enum SfcField {
    // The order is shared with the rows of kSfcFields. The rate must stay first, because the
    // callback's loop from kSfcCutoff on treats the rest as filter settings; a new one needs a row
    // and a case in both sfcInitialText and takeSfcField.
    kSfcRate,
    kSfcCutoff,
    kSfcTransition,
    kSfcSidelobe,
    kSfcGain,
    kSfcTolerance,
    kSfcBuffer,
    kSfcCount
};

// One row of the dialog. The unit may be null and is then shown as empty; the anchor is appended
// to the help page's path; the list ends with a null.
struct SfcFieldSpec {
    const char *name;
    const char *title_key;
    const char *unit;
    const char *anchor;
    const char *const *list;
};

// These lists are suggestions only: the fields are editable, and what was typed is judged when the
// dialog closes, not by its presence here.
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
    OvWindowRec *window;
    // The document's rate when the dialog came up. Putting it back into rate is how the callback
    // cancels, as ovSampFreqConvDialog converts only to a rate that differs from the document's.
    double noted_rate;
    double rate; // the chosen rate
    int reason;
};

SampFreqConvRecord g_sfc;

// The settings' texts, shown when the dialog is built.
void sfcInitialText(SfcField field, const OvWaveStateRec *state, char *buffer)
{
    // The buffer must hold kTextSize characters. The rate field falls to the default and stays
    // blank, because ovSampFreqConvDialog fills it at each popup.
    switch (field) {
    case kSfcCutoff: snprintf(buffer, kTextSize, "%.2f", state->cutoff); break;
    case kSfcTransition: snprintf(buffer, kTextSize, "%.2f", state->transition); break;
    case kSfcSidelobe: snprintf(buffer, kTextSize, "%.1f", state->sidelobe); break;
    case kSfcGain: snprintf(buffer, kTextSize, "%.1f", state->sfc_gain); break;
    case kSfcTolerance: snprintf(buffer, kTextSize, "%.1f", state->tolerance); break;
    case kSfcBuffer: snprintf(buffer, kTextSize, "%ld", static_cast<long>(state->sfc_buffer_length)); break;
    default: buffer[0] = '\0'; break;
    }
}

bool buildSampFreqConvDialog(SampFreqConvRecord *r, const OvWaveStateRec *state)
{
    // The state is read only for a new dialog; a live one keeps the texts its fields already hold.
    if (dialogAlive(r->dialog, r->serial)) return true;
    *r = SampFreqConvRecord{};
    r->dialog =
        axCreateDialogBox("sampFreqConvDialog", "STitle", axGetString("OV_SAMP_RATE_CONV_DIALOG_TITLE"),
                          "eCloseStyle", 1, "bHelpButtonVisible", 1, "SHelpPath", kSfcHelpPath,
                          "FCallbackFunc", popdownSampFreqConvDialogCB, "PCallbackData", r, nullptr);
    if (!r->dialog) return false;
    r->serial = axGetComponentSerial(r->dialog);
    // One element more than there are fields, left null to end the list for ovTitleColumnWidth.
    const char *titles[kSfcCount + 1] = {};
    for (int i = 0; i < kSfcCount; i++) titles[i] = axGetString(kSfcFields[i].title_key);
    // One offset for all rows keeps the values in a single column, so it is worked out from all
    // the titles before the first field is created.
    const int offset = ovTitleColumnWidth(kSfcFieldOffset, titles);
    for (int i = 0; i < kSfcCount; i++) {
        const SfcFieldSpec &spec = kSfcFields[i];
        char text[kTextSize];
        sfcInitialText(static_cast<SfcField>(i), state, text);
        // The page and the row's anchor together, "dialog/freq_conv.html#sfc_cutoff" for the
        // cutoff, so that help opens at the field.
        char help[kTextSize];
        snprintf(help, sizeof help, "%s%s", kSfcHelpPath, spec.anchor);
        r->fields[i] =
            axCreateParamField(r->dialog, spec.name, 0, "STitle", axGetString(spec.title_key), "SDimension",
                               spec.unit ? spec.unit : "", "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 1,
                               "iFieldOffset", offset, "iFieldSize", 160, "LListStrings", listArg(spec.list),
                               "iSelectedListIndex", -1, "STextString", text, "SHelpPath", help, nullptr);
        if (!r->fields[i]) return false;
    }
    return true;
}

// Reads one filter field into its setting; false (with the message) when
// the text is no number or out of range.
bool takeSfcField(SampFreqConvRecord *r, SfcField field, OvWaveStateRec *state)
{
    double value = 0.0;
    // A text that fails here keeps ok false through the cases below, so a setting changes only for
    // a finite number within its range and otherwise keeps its old value.
    bool ok = componentNumber(r->fields[field], &value) && isFinite(value);
    switch (field) {
    case kSfcCutoff:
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
        // The only setting here for which zero is accepted; the others must be above it.
        if ((ok = ok && value >= 0.0)) state->tolerance = value;
        break;
    case kSfcBuffer:
        // A whole number of points that the setting can hold.
        ok = ok && value > 0.0 && value <= INT32_MAX && value == std::floor(value);
        // The range is tested before the cast, since converting a double that int32_t cannot hold
        // is undefined. "65536" is stored, while "0", "1024.5" and "3000000000" are refused.
        if (ok) state->sfc_buffer_length = static_cast<int32_t>(value);
        break;
    default: return false;
    }
    if (!ok) showParameterError(r->dialog, r->fields[field]);
    return ok;
}

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

bool hasWave(OvWindowRec *window) { return window && window->wave && !ovIsWaveNone(window->wave); }

// The amplitude range seen in the version, computed by reading it when it
// is not known yet; false when it cannot be had.
bool knownAmplitudeRange(OvWindowRec *window)
{
    // The wave is read again only if the range is not known yet, and the range is then asked for
    // once more, because the reload itself reports nothing here.
    OvWaveRec *wave = window->wave;
    if (ovIsAmplitudeRangeValid(wave)) return true;
    ovReloadWave(window, wave, 0, 0);
    return ovIsAmplitudeRangeValid(wave) == 1;
}

double largestSampleValue(OvWaveRec *wave)
{
    // Floating-point samples are measured against 1.0, which holds only if they are normalized;
    // ovPopupMaximizeDialogCB settles that before it calls this.
    return ovIsWaveDouble(wave) ? 1.0 : ovGetMaxSampleValue(ovGetSampBit(wave));
}

// The pause's unit and its length in points of the window's wave; 0 for
// a text that does not parse, -1 for a length out of range.
const char *pauseUnit(int time_format)
{
    // This only labels the field. ovStringToLabelTime reads the text by the same time_format, so a
    // format added there needs its unit here, or it is shown as seconds.
    if (time_format == 1 || time_format == 4) return "msec";
    if (time_format == kPointTimeFormat) return "points";
    return "sec";
}

int pausePoints(OvWindowRec *window, int time_format, const char *text, int64_t *points)
{
    // Returns 1 with points set, or one of the two failure codes with points left alone. The
    // caller shows a message for -1 only.
    double value = 0.0;
    if (!ovStringToLabelTime(text, time_format, &value)) return 0;
    if (!isFinite(value) || value < 0.0) return -1;
    // A length in points is already what the edit takes; the others are
    // seconds of the window's wave.
    double rate = ovGetSampRate(window->wave);
    // For a time this count serves only the range check: 0.5 seconds at 44100 Hz make 22050. A
    // length in points is rounded to the nearest whole one, so 99.5 becomes 100.
    double count = time_format == kPointTimeFormat ? std::floor(value + 0.5) : value * rate;
    // The lengthened document must still fit the counts of its file: a
    // longer pause is a typing slip that would fill the disk.
    const int64_t room = kMaxDocumentPoints - ovGetTotalLength(window->wave);
    // Compared as a double before anything becomes an integer, because a huge number would not fit
    // int64_t. A document of 2147483000 points leaves room for 647, so a pause of 648 gives -1.
    if (!isFinite(count) || count > static_cast<double>(room)) return -1;
    *points = time_format == kPointTimeFormat ? static_cast<int64_t>(count) : ovDimToSamp(window, value);
    // ovDimToSamp makes its own conversion from the time, so its result is held against the room
    // once more.
    if (*points > room) return -1;
    return 1;
}

} // namespace

// --- Rate dialog ---

// The usual column of the rate dialogs' values; a longer title (in
// another language) moves it right.
constexpr int kRateFieldOffset = 120;

OvRateChangeDialogRec *rateChangeDialog(const char *title, const char *rate_label,
                                        const char *const *rate_list, const char *db_label,
                                        const char *const *db_list, double maximum)
{
    // The record comes first because the dialog and its controls take its address as callback
    // data. The caller owns what is returned.
    OvRateChangeDialogRec *r = new OvRateChangeDialogRec{};
    r->minimum = 0.0;
    r->maximum = maximum;
    r->rate = 100.0;
    r->reason = -1;
    r->dialog = axCreateDialogBox("rateChangeDialog", "STitle", title, "eCloseStyle", 1, "FCallbackFunc",
                                  popdownRateChangeDialogCB, "PCallbackData", r, nullptr);
    if (r->dialog) {
        const char *const titles[] = {rate_label, db_label, nullptr};
        const int offset = ovTitleColumnWidth(kRateFieldOffset, titles);
        // The track bar counts whole percent, so the maximum is rounded. It starts at 100, or at
        // the top where that is lower.
        int top = static_cast<int>(std::lround(maximum));
        r->track_bar = axCreateParamField(
            // A blank title: a row without one would show its component name.
            r->dialog, "rateChangeTrackBar", 0, "STitle", " ", "iFieldOffset", offset, "eFieldType",
            AX_PARAM_FIELD_TRACK, "bShowScale", 1, "bShowValue", 1, "bTrackCallbackOn", 1, "iMinimum", 0,
            "iMaximum", top, "iValue", 100 < top ? 100 : top, "FCallbackFunc", rateChangeTrackBarCB,
            "PCallbackData", r, nullptr);
        r->rate_combo = axCreateParamField(
            r->dialog, "rateChangeRateCombo", 0, "STitle", rate_label, "iFieldOffset", offset, "SDimension",
            "%", "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 1, "LListStrings", listArg(rate_list),
            "iSelectedListIndex", -1, "FCallbackFunc", ovRateChangeRateComboCB, "PCallbackData", r, nullptr);
        r->db_combo = axCreateParamField(
            r->dialog, "rateChangedBCombo", 0, "STitle", db_label, "iFieldOffset", offset, "SDimension", "dB",
            "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 1, "LListStrings", listArg(db_list),
            "iSelectedListIndex", -1, "FCallbackFunc", ovRateChangedBComboCB, "PCallbackData", r, nullptr);
    }
    // It is all or nothing: a dialog lacking a control is destroyed along with its record, so the
    // caller gets either a complete dialog or null.
    if (!r->dialog || !r->track_bar || !r->rate_combo || !r->db_combo) {
        if (r->dialog) axDestroyComponent(r->dialog, 0);
        delete r;
        return nullptr;
    }
    // With no source, all three controls are set, so they agree before the dialog is first shown.
    updateRateChangeDialog(nullptr, r, r->rate);
    return r;
}

int ovPopupRateChangeDialog(OvRateChangeDialogRec *record, double *rate)
{
    if (!record || !record->dialog || !rate) return 0;
    // Neither OK nor Cancel. If the dialog goes away without its callback noting a reason, this
    // value remains and the popup counts as cancelled.
    record->reason = -1;
    record->rate = *rate;
    updateRateChangeDialog(nullptr, record, *rate);
    axPopupWindow(record->dialog);
    // axPopupWindow has to return only after the dialog is down for this test to mean anything.
    // The caller's rate is replaced on OK alone.
    if (record->reason != AX_CR_OK) return 0;
    *rate = record->rate;
    return 1;
}

void updateRateChangeDialog(AxComponent *source, OvRateChangeDialogRec *record, double rate)
{
    // Setting one control may call its callback, which leads back here. The flag stops that;
    // otherwise the track bar's whole 50 could come back and replace a typed 50.1.
    if (!record || record->updating) return;
    // Guards against a callback that arrives while rateChangeDialog is still creating the
    // controls.
    if (!record->track_bar || !record->rate_combo || !record->db_combo) return;
    record->updating = 1;
    rate = clampRate(record, rate);
    record->rate = rate;
    char text[kTextSize];
    // The control being edited is left alone, so that the text is not rewritten under the user's
    // typing. Typing -6 in the dB field sets the percent field to "50.1" and the track bar to 50.
    if (!isPartOf(source, record->db_combo))
        axSetTextString(record->db_combo, percentageTodBString(text, rate));
    if (!isPartOf(source, record->rate_combo)) {
        snprintf(text, sizeof text, "%.1f", rate);
        axSetTextString(record->rate_combo, text);
    }
    if (!isPartOf(source, record->track_bar))
        axSetParams(record->track_bar, "iValue", static_cast<int>(std::lround(rate)), nullptr);
    record->updating = 0;
}

void rateChangeTrackBarCB(AxComponent *component, void *data)
{
    OvRateChangeDialogRec *record = static_cast<OvRateChangeDialogRec *>(data);
    int value = 0;
    if (!record || !axGetSliderValue(component, &value)) return;
    updateRateChangeDialog(component, record, value);
}

void ovRateChangeRateComboCB(AxComponent *component, void *data)
{
    OvRateChangeDialogRec *record = static_cast<OvRateChangeDialogRec *>(data);
    double value = 0.0;
    // A text that is not a number yet, such as "-", changes nothing; the other controls follow at
    // the next text that parses.
    if (!record || record->updating || !componentNumber(component, &value)) return;
    updateRateChangeDialog(component, record, value);
}

void ovRateChangedBComboCB(AxComponent *component, void *data)
{
    OvRateChangeDialogRec *record = static_cast<OvRateChangeDialogRec *>(data);
    if (!record || record->updating) return;
    char *text = xaxGetTextString(component);
    double percent = 0.0;
    // The limiting to the dialog's range happens in dBTextToPercent, and the percent then goes to
    // the other two controls. The text is freed before the update.
    bool ok = dBTextToPercent(record, text, &percent);
    axFree(text);
    if (ok) updateRateChangeDialog(component, record, percent);
}

// OK takes the percent field's text, which may lie beyond the track bar;
// a text that is no rate keeps the dialog open with the message.
void popdownRateChangeDialogCB(AxComponent *component, void *data)
{
    OvRateChangeDialogRec *record = static_cast<OvRateChangeDialogRec *>(data);
    int reason = axGetCallbackReason(component);
    if (reason != AX_CR_OK && reason != AX_CR_CANCEL) return;
    if (reason == AX_CR_OK) {
        // The field is read again because record->rate was limited while typing. In the amplify
        // dialog "400" moves the track bar to 300, yet OK stores 400.
        double rate = 0.0;
        if (!componentNumber(record->rate_combo, &rate) || !isValidRate(rate)) {
            showParameterError(record->dialog, record->rate_combo);
            // Leaves before the reason is noted and the dialog popped down, so the user can
            // correct the text.
            return;
        }
        record->rate = rate;
    }
    record->reason = reason;
    axPopdownWindow(record->dialog);
}

// --- String dialog ---

OvStringChangeDialogRec *stringChangeDialog(const char *title, const char *label, const char *unit,
                                            int offset, int size)
{
    OvStringChangeDialogRec *r = new OvStringChangeDialogRec{};
    r->reason = -1;
    r->dialog = axCreateDialogBox("stringChangeDialog", "STitle", title, "eCloseStyle", 1, "FCallbackFunc",
                                  popdownStringChangeDialogCB, "PCallbackData", r, nullptr);
    if (r->dialog)
        r->text = axCreateParamField(r->dialog, "stringChangeText", 0, "STitle", label, "SDimension",
                                     unit ? unit : "", "eFieldType", AX_PARAM_FIELD_TEXT, "bEditable", 1,
                                     "iFieldOffset", offset, "iFieldSize", size, nullptr);
    if (!r->dialog || !r->text) {
        if (r->dialog) axDestroyComponent(r->dialog, 0);
        delete r;
        return nullptr;
    }
    return r;
}

char *ovPopupStringChangeDialog(OvStringChangeDialogRec *record, const char *unit, const char *text)
{
    if (!record || !record->dialog || !record->text) return nullptr;
    record->reason = -1;
    // A null unit or text leaves what the dialog showed last, so a caller whose unit varies passes
    // it each time.
    if (unit) axSetParams(record->text, "SDimension", unit, nullptr);
    if (text) axSetTextString(record->text, text);
    axPopupWindow(record->dialog);
    if (record->reason != AX_CR_OK) return nullptr;
    // The text passes to the caller, who frees it with axFree. Null means that nothing was
    // accepted.
    return xaxGetTextString(record->text);
}

// --- Bits-per-sample conversion ---

void ovBitConvDialog(OvWindowRec *window)
{
    if (!hasWave(window)) return;
    BitConvRecord *r = &g_bit_conv;
    if (!buildBitConvDialog(r)) return;
    OvWaveRec *wave = window->wave;
    const int wave_bits = ovGetSampBit(wave);
    showBitChoices(r->bit_combo, wave_bits);
    r->window = window;
    // The callback needs these values before the popup: the window leads it to the settings, and
    // the bits let it accept the document's own entry when that is not in the list.
    r->bits = wave_bits;
    r->reason = -1;
    axSetToggleState(r->normalized_button, stateOf(window)->float_normalized ? 1 : 0);
    axPopupWindow(r->dialog);
    // The record outlives this call, so it must not go on pointing at the window. What follows
    // uses the local window and wave, and converts only if the bits differ and the window still
    // has the same wave.
    r->window = nullptr;
    // The dialog is down: the conversion may ask its own questions.
    if (r->reason == AX_CR_OK && r->bits != wave_bits && window->wave == wave) ovBitConvWave(window, r->bits);
}

void popdownBitConvDialogCB(AxComponent *component, void *data)
{
    BitConvRecord *r = static_cast<BitConvRecord *>(data);
    int reason = axGetCallbackReason(component);
    if (reason != AX_CR_OK && reason != AX_CR_CANCEL) return;
    if (reason == AX_CR_OK) {
        char *text = xaxGetTextString(r->bit_combo);
        int bits = ovStringToSampBit(text);
        axFree(text);
        // r->bits still holds the document's bits here. A 12-bit document may therefore keep its
        // "12" entry, which is not in kBitList, and no conversion follows.
        if (!isListedBits(bits) && bits != r->bits) {
            showParameterError(r->dialog, r->bit_combo);
            return;
        }
        r->bits = bits;
        int state = 0;
        axGetToggleState(r->normalized_button, &state);
        // Stored on OK even when the bits stay the same, so the dialog can also be used just to
        // change this setting.
        stateOf(r->window)->float_normalized = state ? 1 : 0;
    }
    r->reason = reason;
    axPopdownWindow(r->dialog);
}

void ovBitConvDialogCB(AxComponent *, void *window) { ovBitConvDialog(windowOf(window)); }

// --- Amplify and maximize ---

void ovPopupAmplifyDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    OvRateChangeDialogRec *record = amplifyDialog();
    double rate = 100.0;
    if (!record || !ovPopupRateChangeDialog(record, &rate)) return;
    // The edit takes a factor and not a percentage: 150 becomes 1.5. It covers the window's
    // selection.
    editWindow(window, OV_EDIT_AMPLIFY, window->sel_st, window->sel_ed, 0, rate / 100.0, 0.0);
}

void ovPopupMaximizeDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    OvWaveRec *wave = window->wave;
    // An unknown range reads as 0 .. -1: it is computed before it is used.
    if (!knownAmplitudeRange(window)) {
        axDisplayError(window->frame, axGetString("OV_ERROR_TITLE"), "%s",
                       axGetString("OV_EDIT_ERROR_MESSAGE"));
        return;
    }
    const double absmax = ovGetAbsMaxAmplitude(wave);
    // The peak is a divisor further down, so a silent wave has to stop here. The negated test
    // stops NaN as well.
    if (!(absmax > 0.0)) {
        axDisplayErrorNoTitle(window->frame, "%s", axGetString("OV_MAXIMUM_VALUE_TOO_SMALL_ERROR_MESSAGE"));
        return;
    }
    OvWaveStateRec *state = stateOf(window);
    // The calculation below takes 1.0 as full scale for floating-point samples. Answering yes
    // turns the setting on for good, so the question is not asked again for this state; any other
    // answer ends the command.
    if (ovIsWaveDouble(wave) && !state->float_normalized) {
        int answer = axCreateMessageBox(
            window->frame, nullptr, axGetString("OV_ASSUME_FLOAT_NORMALIZED_WARNING_MESSAGE"), "eDialogType",
            AX_DIALOG_WARNING, "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
        if (answer != AX_RESPONSE_YES) return;
        state->float_normalized = 1;
    }
    const double largest = largestSampleValue(wave);
    OvRateChangeDialogRec *record = maximizeDialog();
    // The dialog opens at the present peak as a percentage of full scale. With a peak of 16384 and
    // a full scale of 32768 it shows 50; choosing 100 gives the factor 32768 * 100 / 100 / 16384,
    // which is 2.
    double rate = absmax * 100.0 / largest;
    if (!record || !ovPopupRateChangeDialog(record, &rate)) return;
    // The window's wave may have changed while the dialog was up, and the peak belongs to the old
    // one. The length test keeps the last point below from becoming -1.
    if (window->wave != wave || ovGetTotalLength(wave) <= 0) return;
    // The whole document is scaled, from point 0 to the last one inclusive, whatever is selected.
    editWindow(window, OV_EDIT_AMPLIFY, 0, ovGetTotalLength(wave) - 1, 0, largest * rate / 100.0 / absmax,
               0.0);
}

// --- Sampling-rate conversion ---

void ovSampFreqConvDialog(OvWindowRec *window)
{
    if (!hasWave(window)) return;
    SampFreqConvRecord *r = &g_sfc;
    if (!buildSampFreqConvDialog(r, stateOf(window))) return;
    OvWaveRec *wave = window->wave;
    char text[kTextSize];
    snprintf(text, sizeof text, "%.0f", ovGetSampRate(wave));
    // Of all the fields only the rate is refreshed at each popup, since it belongs to the document
    // and not to the filter settings.
    axSetTextString(r->fields[kSfcRate], text);
    r->window = window;
    r->noted_rate = ovGetSampRate(wave);
    r->rate = r->noted_rate;
    r->reason = -1;
    axPopupWindow(r->dialog);
    r->window = nullptr;
    // The callback reports a refused field by leaving r->rate at the document's rate, so OK alone
    // is not enough: the rate must differ, and the wave must still be the window's.
    if (r->reason == AX_CR_OK && r->rate != ovGetSampRate(wave) && window->wave == wave)
        ovSampFreqConvWave(window, r->rate);
}

namespace {

// Whether the document converted to rate still fits the counts of its
// file.
bool convertedFits(OvWindowRec *window, double rate)
{
    if (!hasWave(window)) return false;
    const double from = ovGetSampRate(window->wave);
    if (!(from > 0.0)) return false;
    // Calculated in double so that the product cannot overflow. A billion points taken from 44100
    // to 96000 Hz would become about 2.18 billion, more than the limit, and are refused.
    const double points = static_cast<double>(ovGetTotalLength(window->wave)) * rate / from;
    return points <= static_cast<double>(kMaxDocumentPoints);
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
    // The dialog goes down before its fields are checked, so a wrong one does not keep it open.
    // The fields can still be read, because popping down does not destroy them.
    axPopdownWindow(r->dialog);
    if (reason != AX_CR_OK) return;
    double rate = 0.0;
    if (componentNumber(r->fields[kSfcRate], &rate) && isFinite(rate) && rate > 0.0 &&
        rate <= AX_WAVE_MAX_SAMP_RATE && convertedFits(r->window, rate))
        r->rate = rate;
    else
        showParameterError(r->dialog, r->fields[kSfcRate]);
    OvWaveStateRec *state = stateOf(r->window);
    // Starts after the rate, which has been dealt with above. If 48000 was typed for a 44100 Hz
    // document and the cutoff is "abc", the rate goes back to 44100 and no conversion starts.
    for (int i = kSfcCutoff; i < kSfcCount; i++)
        if (!takeSfcField(r, static_cast<SfcField>(i), state)) r->rate = r->noted_rate;
}

void ovSampFreqConvDialogCB(AxComponent *, void *window) { ovSampFreqConvDialog(windowOf(window)); }

// --- Change of one value, insertion of a pause ---

void ovValueChangeCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    OvWaveRec *wave = window->wave;
    const int64_t point = window->point;
    // The point must be an existing sample, so the end of the document is excluded here, unlike
    // for a pause.
    if (point < 0 || point >= ovGetTotalLength(wave)) return;
    const int channel = window->target_channel;
    // The index counts loaded values, which start at the offset and lie thin points apart: offset
    // 1000, thin 4 and point 1010 give index 2. The minimum of 1 avoids a division by zero.
    const int64_t thin = std::max<int64_t>(1, wave->thin_length);
    double value = 0.0;
    if (!ovGetDataValue(wave, channel, window->target_order, (point - wave->offset) / thin, &value)) return;
    char shown[kTextSize];
    const bool doubles = ovIsWaveDouble(wave) == 1;
    if (doubles)
        snprintf(shown, sizeof shown, "%f", value);
    else
        snprintf(shown, sizeof shown, "%ld", static_cast<long>(value));
    OvStringChangeDialogRec *record =
        keptStringDialog(&g_value, "OV_BIT_CHANGE_VALUE_DIALOG_TITLE", "OV_VALUE_LABEL", nullptr, 80, 120);
    char *text = ovPopupStringChangeDialog(record, nullptr, shown);
    // Null covers both a cancel and a dialog that could not be built, so record is known to be
    // valid from here on.
    if (!text) return;
    double typed = 0.0;
    const bool parsed = readNumber(text, &typed);
    axFree(text);
    if (!parsed || window->wave != wave) return;
    // Integer samples must fit the document's bits, while floating-point ones need only be finite.
    if (!isFinite(typed) || (!doubles && ovIsOutOfRange(ovGetSampBit(wave), typed))) {
        showParameterError(window->frame, record->text);
        return;
    }
    // Compared with the text that was shown, not with the sample. 0.12345678 is shown as
    // "0.123457", and an OK without typing must not write that rounded value back.
    double before = 0.0;
    readNumber(shown, &before);
    if (typed != before) ovChangeWaveValue(window, channel, point, typed);
}

void ovInsertPauseDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    OvWaveRec *wave = window->wave;
    const int64_t point = window->point;
    // The point may equal the length, which puts the pause after the last sample.
    if (point < 0 || point > ovGetTotalLength(wave)) return;
    // The window's own setting comes before the program's. The same format picks the unit shown
    // and the way the text is read, so it is fetched once for both.
    const int time_format = window->config ? window->config->time_format : ovConfig.time_format;
    OvStringChangeDialogRec *record =
        keptStringDialog(&g_pause, "OV_INSERT_PAUSE_DIALOG_TITLE", "OV_PAUSE_LABEL", "points", 100, 140);
    char *text = ovPopupStringChangeDialog(record, pauseUnit(time_format), "0");
    if (!text) return;
    int64_t points = 0;
    // If the window has another wave by now, the result is 0, which ends the command without a
    // message or an edit.
    const int result = window->wave == wave ? pausePoints(window, time_format, text, &points) : 0;
    axFree(text);
    if (result < 0) {
        showParameterError(window->frame, record->text);
        return;
    }
    // The dialog starts with "0", so an OK without typing parses well but inserts nothing. For
    // this edit the argument after the point is a length, where amplify passes the end of its
    // range.
    if (result == 1 && points > 0) editWindow(window, OV_EDIT_INSERT_PAUSE, point, points, 0, 0.0, 0.0);
}
