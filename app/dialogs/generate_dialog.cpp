// The waveform-generation dialog: the waveform with its frequency, phase,
// gain, delay and duration on one tab, the format of the new document and
// an optional file on the other. The dialog is built on first use and kept
// (built again when the toolkit destroyed it); its fields keep what the
// user last entered, except the file name. Every value is checked before
// a document is made: nonsense gives the parameter message and no
// generation.

#include "app/dialogs/generate_dialog.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/dialogs/preference_dialog.h"
#include "app/dialogs/save_dialog.h"
#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/edit_entry.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/generate.h"
#include "app/wave/playback.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/text_room.h"
#include "audio/io_plugin.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit/win/dpi.h"

namespace {

constexpr int kTextSize = 128;
constexpr char kHelpPath[] = "dialog/generate.html";
constexpr char kFloatBitsText[] = "32 (float)";
constexpr int kFloatBits = 33;
// Longer than a day is no waveform anyone asks for: a typing slip that
// would fill the disk.
constexpr double kMaxSeconds = 24.0 * 3600.0;
// The points of one document fit the plug-ins' 32-bit counts.
constexpr double kMaxPoints = 2147483647.0;
// The narrowest title column, as the English titles had it.
constexpr int kMinTitleOffset = 88;
// The screen height (at 96 DPI) that holds the dialog with spaced rows
// under its owner's title and menu bars.
constexpr int kRoomyScreenHeight = 600;
constexpr int kRowMargin = 7;
constexpr int kNarrowRowMargin = 2;

enum Field {
    kWaveform,
    kFrequency,
    kPhase,
    kGaindB,
    kGain,
    kDelay,
    kDuration,
    kLength,
    kBits,
    kRate,
    kChannels,
    kFilename,
    kFieldCount
};

const char *const kWaveforms[] = {"Recording", "Silence",  "Sine",        "Square",
                                  "Triangle",  "Sawtooth", "White Noise", nullptr};
const char *const kFrequencies[] = {"50", "100", "200", "500", "1000", "2000", "3000", nullptr};
const char *const kPhases[] = {"0",   "30",  "60",  "90",  "120", "150",  "180",
                               "210", "240", "270", "300", "330", nullptr};
const char *const kGainsdB[] = {"0.0",   "-1.0",  "-3.0",  "-6.0",  "-9.0",
                                "-12.0", "-15.0", "-18.0", "-24.0", nullptr};
const char *const kGains[] = {"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "5", nullptr};
const char *const kDelays[] = {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.8", "1.0", nullptr};
const char *const kDurations[] = {"0.5", "0.7", "1.0", "1.1", "1.2",  "1.5",  "2.0",
                                  "2.5", "3.0", "5.0", "7.0", "10.0", nullptr};
const char *const kLengths[] = {"0.0", "1.0", "1.5", "2.0", "2.5", "3.0", "5.0", "7.0", "10.0", nullptr};
const char *const kBitList[] = {"8", "16", "24", "32", kFloatBitsText, "64", nullptr};
const char *const kRates[] = {"8000",  "10000", "11025", "12000", "16000", "22050", "24000",
                              "32000", "44100", "48000", "88200", "96000", nullptr};
const char *const kChannelList[] = {"1", "2", nullptr};

struct FieldSpec {
    const char *name;
    const char *title_key;
    const char *unit;
    const char *const *list;
    int editable;
    const char *anchor;
    AxCallbackFunc callback;
};

const FieldSpec kFields[kFieldCount] = {
    {"waveformGenerateWaveformCombo", "OV_GENERATE_DIALOG_WAVEFORM_LABEL", "", kWaveforms, 0, "#waveform",
     selectWaveformComboCB},
    {"waveformGenerateF0Combo", "OV_GENERATE_DIALOG_FREQUENCY_LABEL", "Hz", kFrequencies, 1, "#f0", nullptr},
    {"waveformGeneratePhaseCombo", "OV_GENERATE_DIALOG_PHASE_LABEL", "degree", kPhases, 1, "#phase", nullptr},
    {"waveformGenerateGaindBCombo", "OV_GENERATE_DIALOG_GAIN_DB_LABEL", "dB", kGainsdB, 1, "#gain_dB",
     waveformGenerateChangeGaindBCB},
    {"waveformGenerateGainCombo", "OV_GENERATE_DIALOG_GAIN_LABEL", "%", kGains, 1, "#gain",
     waveformGenerateChangeGainCB},
    {"waveformGenerateDelayCombo", "OV_GENERATE_DIALOG_DELAY_LABEL", "sec", kDelays, 1, "#delay", nullptr},
    {"waveformGenerateDurationCombo", "OV_GENERATE_DIALOG_DURATION_LABEL", "sec", kDurations, 1, "#duration",
     nullptr},
    {"waveformGenerateLengthCombo", "OV_GENERATE_DIALOG_LENGTH_LABEL", "sec", kLengths, 1, "#length",
     nullptr},
    {"waveformGenerateBitCombo", "OV_BIT_LABEL", "bits/sample", kBitList, 0, "#bit", nullptr},
    {"waveformGenerateSampRateCombo", "OV_SAMP_RATE_LABEL", "Hz", kRates, 1, "#samp_rate", nullptr},
    {"waveformGenerateChannelCombo", "OV_CHANNEL_LABEL", "channels", kChannelList, 0, "#channel", nullptr},
    {"waveformGenerateFilenameField", "OV_FILENAME_LABEL", "", nullptr, 0, "#filename", nullptr},
};

// The one dialog record of the program.
struct GenerateDialogRec {
    AxComponent *dialog;
    uint64_t serial;
    AxComponent *tab_box;
    AxComponent *fields[kFieldCount];
    const char *const *plugin_names;
    const char *const *file_types;
    const char *const *filters;
    int num_plugin;
    int filter_index;
    int reason;
    int updating; // set while one gain field writes the other
    OvConfigRec *config;
    // The values, as last taken from the fields.
    int edit_type;
    double f0, phase, gain, delay, duration, length;
    int bits;
    double rate;
    int channels;
    std::string filename;
};

GenerateDialogRec g_dialog;

bool dialogAlive()
{
    return g_dialog.dialog != nullptr && axIsComponentAlive(g_dialog.dialog, g_dialog.serial);
}

char **listArg(const char *const *list) { return const_cast<char **>(list); }

const char *fieldTitle(AxComponent *field)
{
    const char *title = field ? field->component.title : nullptr;
    return title ? title : "";
}

std::string textOf(AxComponent *field)
{
    char *text = field ? xaxGetTextString(field) : nullptr;
    std::string out = text ? text : "";
    axFree(text);
    return out;
}

// The whole text, blanks around it aside, as a number; NaN for an empty
// text or one with anything else in it.
double numberOf(AxComponent *field)
{
    const std::string text = textOf(field);
    const char *start = text.c_str();
    char *end = nullptr;
    double value = strtod(start, &end);
    if (end == start) return NAN;
    while (*end == ' ' || *end == '\t') end++;
    return *end == '\0' ? value : NAN;
}

int editTypeOf(const std::string &text)
{
    static const struct {
        const char *text;
        int edit_type;
    } kTypes[] = {{"Sine", OV_EDIT_GENERATE_SINE},         {"Square", OV_EDIT_GENERATE_SQUARE},
                  {"Triangle", OV_EDIT_GENERATE_TRIANGLE}, {"Sawtooth", OV_EDIT_GENERATE_SAWTOOTH},
                  {"White Noise", OV_EDIT_GENERATE_NOISE}, {"Recording", OV_EDIT_GENERATE_RECORDING}};
    for (const auto &t : kTypes)
        if (text == t.text) return t.edit_type;
    return OV_EDIT_GENERATE_SILENCE;
}

const char *waveformText(int edit_type)
{
    switch (edit_type) {
    case OV_EDIT_GENERATE_RECORDING: return "Recording";
    case OV_EDIT_GENERATE_SINE: return "Sine";
    case OV_EDIT_GENERATE_SQUARE: return "Square";
    case OV_EDIT_GENERATE_TRIANGLE: return "Triangle";
    case OV_EDIT_GENERATE_SAWTOOTH: return "Sawtooth";
    case OV_EDIT_GENERATE_NOISE: return "White Noise";
    default: return "Silence";
    }
}

int bitsOf(const std::string &text) { return ovStringToSampBit(text.c_str()); }

void setFieldText(Field field, const char *format, double value)
{
    char text[kTextSize];
    snprintf(text, sizeof text, format, value);
    axSetTextString(g_dialog.fields[field], text);
}

// The first values: a sine of 200 Hz at half gain for one second, in the
// format of the settings.
void initValues(OvConfigRec *config)
{
    g_dialog.edit_type = OV_EDIT_GENERATE_SINE;
    g_dialog.f0 = 200.0;
    g_dialog.phase = 0.0;
    g_dialog.gain = 0.5;
    g_dialog.delay = 0.0;
    g_dialog.duration = 1.0;
    g_dialog.length = 0.0;
    g_dialog.bits = config ? config->bits_per_sample : 16;
    g_dialog.rate = config ? config->samp_freq : 44100.0;
    g_dialog.channels = config ? config->num_channel : 1;
}

// The text a field shows for the record's values.
std::string initialText(Field field)
{
    char text[kTextSize] = "";
    switch (field) {
    case kWaveform: return waveformText(g_dialog.edit_type);
    case kFrequency: snprintf(text, sizeof text, "%.0f", g_dialog.f0); break;
    case kPhase: snprintf(text, sizeof text, "%.0f", g_dialog.phase); break;
    case kGaindB: percentageTodBString(text, g_dialog.gain * 100.0); break;
    case kGain: snprintf(text, sizeof text, "%.1f", g_dialog.gain * 100.0); break;
    case kDelay: snprintf(text, sizeof text, "%.1f", g_dialog.delay); break;
    case kDuration: snprintf(text, sizeof text, "%.1f", g_dialog.duration); break;
    case kLength: snprintf(text, sizeof text, "%.1f", g_dialog.length); break;
    case kBits:
        if (g_dialog.bits == kFloatBits) return kFloatBitsText;
        snprintf(text, sizeof text, "%d", g_dialog.bits);
        break;
    case kRate: snprintf(text, sizeof text, "%.0f", g_dialog.rate); break;
    case kChannels: snprintf(text, sizeof text, "%d", g_dialog.channels); break;
    default: break;
    }
    return text;
}

// The entry of a list that shows text; the first when none does.
int listIndexOf(const char *const *list, const std::string &text)
{
    for (int i = 0; list && list[i]; i++)
        if (text == list[i]) return i;
    return 0;
}

// The title column of both tabs: wide enough for the longest title in the
// current language's font, so that no title is cut and the tabs align.
int titleOffset()
{
    const char *titles[kFieldCount + 1] = {};
    for (int i = 0; i < kFieldCount; i++) titles[i] = axGetString(kFields[i].title_key);
    return ovTitleColumnWidth(kMinTitleOffset, titles);
}

// The margin above and below each row: the toolkit's own, or a narrower
// one on a screen too low for the dialog with the usual margins (a small
// screen at a large scale), so that the window manager never has to give
// the dialog less height than its rows need.
int rowMargin() { return axGetScreenHeight96() >= kRoomyScreenHeight ? kRowMargin : kNarrowRowMargin; }

AxComponent *createField(AxComponent *parent, Field field, int offset)
{
    const FieldSpec &spec = kFields[field];
    char help[kTextSize];
    snprintf(help, sizeof help, "%s%s", kHelpPath, spec.anchor);
    const char *title = axGetString(spec.title_key);
    if (field == kFilename) {
        return axCreateParamField(parent, spec.name, 0, "STitle", title, "iMarginHeight", rowMargin(),
                                  "iFieldOffset", offset, "eFieldType", AX_PARAM_FIELD_SAVE_FILE,
                                  "LFileFilters", listArg(g_dialog.filters), "LFileTypes",
                                  listArg(g_dialog.file_types), "PFileFilterIndex", &g_dialog.filter_index,
                                  "STextString", "", "SHelpPath", help, nullptr);
    }
    const std::string text = initialText(field);
    if (spec.editable) {
        return axCreateParamField(parent, spec.name, 0, "STitle", title, "iMarginHeight", rowMargin(),
                                  "iFieldOffset", offset, "SDimension", spec.unit, "eFieldType",
                                  AX_PARAM_FIELD_COMBO, "bEditable", 1, "LListStrings", listArg(spec.list),
                                  "iSelectedListIndex", -1, "STextString", text.c_str(), "SHelpPath", help,
                                  "FCallbackFunc", spec.callback, "PCallbackData", &g_dialog, nullptr);
    }
    return axCreateParamField(
        parent, spec.name, 0, "STitle", title, "iMarginHeight", rowMargin(), "iFieldOffset", offset,
        "SDimension", spec.unit, "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 0, "bSelectOnly", 1,
        "LListStrings", listArg(spec.list), "iSelectedListIndex", listIndexOf(spec.list, text), "SHelpPath",
        help, "FCallbackFunc", spec.callback, "PCallbackData", &g_dialog, nullptr);
}

bool createTabs(AxComponent *dialog)
{
    g_dialog.tab_box = axCreateTabBox(dialog, "waveformGenerateTabBox", 0, "bSpacingOn", 1, nullptr);
    if (!g_dialog.tab_box) return false;
    AxComponent *waveform_tab =
        axAddTabItem(g_dialog.tab_box, "waveformGenerateWaveformTab", -1, "STitle",
                     axGetString("OV_GENERATE_DIALOG_WAVEFORM_TAB_LABEL"), "bSpacingOn", 1, nullptr);
    AxComponent *file_tab =
        axAddTabItem(g_dialog.tab_box, "waveformGenerateFileTab", -1, "STitle",
                     axGetString("OV_GENERATE_DIALOG_FILE_TAB_LABEL"), "bSpacingOn", 1, nullptr);
    if (!waveform_tab || !file_tab) return false;
    const int offset = titleOffset();
    for (int i = 0; i < kFieldCount; i++) {
        AxComponent *parent = i <= kLength ? waveform_tab : file_tab;
        g_dialog.fields[i] = createField(parent, static_cast<Field>(i), offset);
        if (!g_dialog.fields[i]) return false;
    }
    axMapTabItem(g_dialog.tab_box, 0);
    return true;
}

void showError(AxComponent *parent, const char *key)
{
    axDisplayErrorNoTitle(parent, "%s", axGetString(key));
}

// "The value of `%s' is invalid." over the dialog, naming the field.
void showParameterError(Field field)
{
    const std::string message =
        ovFormatMessage("OV_PARAMETER_ERROR_MESSAGE", fieldTitle(g_dialog.fields[field]));
    axDisplayErrorNoTitle(g_dialog.dialog, "%s", message.c_str());
}

bool isListedBits(int bits)
{
    for (int i = 0; kBitList[i]; i++)
        if (bitsOf(kBitList[i]) == bits) return true;
    return false;
}

// The values of the fields as the generation takes them.
struct Request {
    int edit_type;
    double f0, phase, gain, delay, duration, length, rate;
    int bits, channels;
};

Request readFields()
{
    Request r{};
    r.edit_type = editTypeOf(textOf(g_dialog.fields[kWaveform]));
    r.f0 = numberOf(g_dialog.fields[kFrequency]);
    r.phase = numberOf(g_dialog.fields[kPhase]);
    r.delay = numberOf(g_dialog.fields[kDelay]);
    r.duration = numberOf(g_dialog.fields[kDuration]);
    r.length = numberOf(g_dialog.fields[kLength]);
    r.rate = numberOf(g_dialog.fields[kRate]);
    r.gain = numberOf(g_dialog.fields[kGain]) / 100.0;
    r.bits = bitsOf(textOf(g_dialog.fields[kBits]));
    r.channels = atoi(textOf(g_dialog.fields[kChannels]).c_str());
    return r;
}

bool tooLong(double seconds, double rate)
{
    return !(seconds <= kMaxSeconds) || !(seconds * rate <= kMaxPoints);
}

// The first field whose value cannot be used, or kFieldCount.
Field invalidField(Request *r)
{
    // A recording starts at once: the delay, insensitive then, plays no part.
    if (r->edit_type == OV_EDIT_GENERATE_RECORDING) r->delay = 0.0;
    if (!std::isfinite(r->delay)) return kDelay;
    if (r->delay < 0.0) r->delay = 0.0;
    if (!std::isfinite(r->length)) return kLength;
    if (!std::isfinite(r->duration)) return kDuration;
    if (r->duration <= 0.0 && r->length - r->delay > 0.0) r->duration = r->length - r->delay;
    if (r->duration <= 0.0) return kDuration;
    // A rate that is no number is named by its own check below, not taken
    // for a frequency above it.
    if (!(r->f0 > 0.0 && (!std::isfinite(r->rate) || r->f0 <= r->rate))) return kFrequency;
    if (r->bits < 8 || !isListedBits(r->bits)) return kBits;
    if (!(r->rate > 0.0) || !std::isfinite(r->rate)) return kRate;
    if (r->channels <= 0 || r->channels > AX_WAVE_MAX_NUM_CHANNEL) return kChannels;
    if (!std::isfinite(r->phase)) return kPhase;
    if (!std::isfinite(r->gain)) return kGain;
    if (tooLong(r->delay, r->rate)) return kDelay;
    if (tooLong(r->duration, r->rate)) return kDuration;
    if (tooLong(r->length, r->rate) || tooLong(r->delay + r->duration, r->rate)) return kLength;
    return kFieldCount;
}

bool audioRecordBusy() { return ovIsAudioRecordClaimed() == 1; }

// The output plug-in and file type of the chosen filter; "By Extension"
// (index 0) leaves both to the file's suffix.
void chosenFormat(const char **plugin_name, const char **file_type)
{
    *plugin_name = nullptr;
    *file_type = nullptr;
    const int index = g_dialog.filter_index;
    if (index <= 0 || index >= g_dialog.num_plugin || !g_dialog.plugin_names || !g_dialog.file_types) return;
    *plugin_name = g_dialog.plugin_names[index];
    *file_type = g_dialog.file_types[index];
}

void setSensitive(Field field, bool on) { axSetSensitive(g_dialog.fields[field], on ? 1 : 0); }

} // namespace

AxComponent *createWaveformGenerateDialog(AxComponent *)
{
    if (dialogAlive()) return g_dialog.dialog;
    OvConfigRec *config = g_dialog.config ? g_dialog.config : &ovConfig;
    g_dialog = GenerateDialogRec{};
    g_dialog.config = config;
    initValues(config);
    g_dialog.num_plugin = ovGetPluginNames(&g_dialog.plugin_names, &g_dialog.file_types, &g_dialog.filters);
    g_dialog.dialog = axCreateDialogBox(
        "waveformGenerateDialog", "STitle", axGetString("OV_GENERATE_DIALOG_TITLE"), "eDialogBoxButtonType",
        1, "bSpacingOn", 1, "bHelpButtonVisible", 1, "SHelpPath", kHelpPath, "FCallbackFunc",
        ovPopdownWaveformGenerateDialogCB, "PCallbackData", &g_dialog, nullptr);
    if (!g_dialog.dialog) return nullptr;
    g_dialog.serial = axGetComponentSerial(g_dialog.dialog);
    if (!createTabs(g_dialog.dialog)) {
        axDestroyComponent(g_dialog.dialog, 0);
        g_dialog.dialog = nullptr;
        return nullptr;
    }
    selectWaveformComboCB(nullptr, &g_dialog);
    return g_dialog.dialog;
}

void ovPopupWaveformGenerateDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = static_cast<OvWindowRec *>(data);
    if (window && window->config) g_dialog.config = window->config;
    if (!createWaveformGenerateDialog(nullptr)) return;
    g_dialog.filter_index = 0;
    g_dialog.filename.clear();
    axSetTextString(g_dialog.fields[kFilename], "");
    g_dialog.reason = -1;
    axPopupWindow(g_dialog.dialog);
}

void selectWaveformComboCB(AxComponent *, void *)
{
    if (!dialogAlive()) return;
    const int type = editTypeOf(textOf(g_dialog.fields[kWaveform]));
    const bool periodic = type >= OV_EDIT_GENERATE_SINE && type <= OV_EDIT_GENERATE_SAWTOOTH;
    const bool gains = periodic || type == OV_EDIT_GENERATE_NOISE;
    setSensitive(kFrequency, periodic);
    setSensitive(kPhase, periodic);
    setSensitive(kGain, gains);
    setSensitive(kGaindB, gains);
    setSensitive(kDelay, type != OV_EDIT_GENERATE_RECORDING);
}

void waveformGenerateChangeGainCB(AxComponent *, void *)
{
    if (!dialogAlive() || g_dialog.updating) return;
    const double percent = numberOf(g_dialog.fields[kGain]);
    // A text still being typed is left alone.
    if (!std::isfinite(percent)) return;
    char text[OV_DB_STRING_SIZE];
    g_dialog.updating = 1;
    axSetTextString(g_dialog.fields[kGaindB], percentageTodBString(text, percent));
    g_dialog.updating = 0;
}

void waveformGenerateChangeGaindBCB(AxComponent *, void *)
{
    if (!dialogAlive() || g_dialog.updating) return;
    const std::string text = textOf(g_dialog.fields[kGaindB]);
    const char *start = text.c_str();
    while (*start == ' ') start++;
    double percent = 0.0;
    if (axStrNCaseCmp(start, "-Inf", 4) != 0) {
        const double db = numberOf(g_dialog.fields[kGaindB]);
        if (!std::isfinite(db)) return;
        percent = 100.0 * std::pow(10.0, db / 20.0);
    }
    g_dialog.updating = 1;
    setFieldText(kGain, "%.1f", percent);
    g_dialog.updating = 0;
}

void ovPopdownWaveformGenerateDialogCB(AxComponent *component, void *)
{
    if (!dialogAlive()) return;
    const int reason = axGetCallbackReason(component ? component : g_dialog.dialog);
    if (reason == AX_CR_HELP) return;
    axPopdownWindow(g_dialog.dialog);
    g_dialog.reason = reason;
    if (reason != AX_CR_OK) return;

    g_dialog.filename = textOf(g_dialog.fields[kFilename]);
    const char *plugin_name = nullptr;
    const char *file_type = nullptr;
    if (!g_dialog.filename.empty()) chosenFormat(&plugin_name, &file_type);

    Request r = readFields();
    const Field invalid = invalidField(&r);
    if (invalid != kFieldCount) {
        showParameterError(invalid);
        return;
    }
    g_dialog.edit_type = r.edit_type;
    g_dialog.f0 = r.f0;
    g_dialog.phase = r.phase;
    g_dialog.gain = r.gain;
    g_dialog.delay = r.delay;
    g_dialog.duration = r.duration;
    g_dialog.length = r.length;
    g_dialog.bits = r.bits;
    g_dialog.rate = r.rate;
    g_dialog.channels = r.channels;
    // The one audio device plays another document: a recording would only
    // open a window to close it again.
    if (r.edit_type == OV_EDIT_GENERATE_RECORDING && audioRecordBusy()) {
        showError(g_dialog.dialog, "OV_AUDIO_DEVICE_BUSY_ERROR_MESSAGE");
        return;
    }
    ovCreateWindowForWaveformGenerate(g_dialog.config, g_dialog.filename.c_str(), plugin_name, file_type,
                                      r.bits, r.channels, r.edit_type, r.rate, r.length, r.delay, r.duration,
                                      r.f0, r.phase, r.gain);
}

OvWindowRec *ovCreateWindowForWaveformGenerate(OvConfigRec *config, const char *filename,
                                               const char *plugin_name, const char *file_type, int bits,
                                               int channels, int edit_type, double rate, double length_s,
                                               double delay_s, double duration_s, double f0, double phase_deg,
                                               double gain)
{
    if (!config) return nullptr;
    int64_t delay = 0;
    int64_t duration = 0;
    OvWaveRec *wave = xovNewGenerateWave(config->wave_state, bits, channels, rate, config->draw_detail,
                                         length_s, delay_s, duration_s, &delay, &duration);
    if (!wave) {
        const std::string message = ovFormatMessage("OV_OPEN_ERROR_MESSAGE", filename ? filename : "");
        axDisplayError(nullptr, axGetString("OV_ERROR_TITLE"), "%s", message.c_str());
        return nullptr;
    }
    OvWindowRec *window = ovCreateWaveWindow(wave, config, OV_WINDOW_TIME_DATA, -1.0, -1.0);
    if (!window) {
        ovFreeWave(wave, 1);
        return nullptr;
    }
    const bool named = filename && filename[0] != '\0';
    // A generation that fails at once has closed its window already.
    int started = ovGenerateWaveform(named ? filename : nullptr, named ? plugin_name : nullptr,
                                     named ? file_type : nullptr, window->wave, edit_type, delay, duration,
                                     f0, phase_deg * 2.0 * M_PI / 360.0, gain);
    return started == 1 ? window : nullptr;
}
