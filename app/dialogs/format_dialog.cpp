// The file-format dialog and the file-property dialog. One builder makes
// both: the property dialog shows read-only texts where the format dialog
// has combo boxes. Each is built on first use and kept; a dialog destroyed
// with the windows (the application ending) is built again when asked for.

#include "app/dialogs/format_dialog.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/dialogs/preference_dialog.h"
#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/data_type.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/info_lines.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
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
#include "toolkit/widgets/text_field.h"

namespace {

// The bits code of 32-bit floating-point samples.
const int kFloatBits = 33;
// Both kinds of field use this one offset, so the titles and values line up in two columns
// whichever dialog is built.
const int kFieldOffset = 140;
const int kComboSize = 160;
const int kTextSize = 250;
// The longest title: "Select Format: " and the file name.
const int kTitleSize = 1024;

// The file formats of the raw and text readers: the text the user sees and
// the keyword the command line may give for it.
struct FormatName {
    const char *text;
    const char *keyword;
};
// The first entry doubles as the default: formatText gives it for an empty format, and
// showRawFormat falls back on it for an unknown one.
const FormatName kFormats[] = {
    {"Raw", "raw"},        {"Swap Raw", "swap"},       {"Little Endian", "little"},
    {"Big Endian", "big"}, {"U-law", "ulaw"},          {"A-law", "alaw"},
    {"Text", "text"},      {"Text with Time", "time"}, {"Text with Frequency", "freq"},
};
// The bit field takes no typing, so each text here must be one that readChoice accepts; "32
// (float)" is compared there letter for letter.
const char *const kBits[] = {"8", "16", "24", "32", "32 (float)", "64"};
// These rates are suggestions: the field is editable, and readChoice takes other rates within its
// range as well.
const char *const kRates[] = {"8000",  "10000", "11025", "12000", "16000", "22050",
                              "24000", "32000", "44100", "48000", "88200", "96000"};
const char *const kChannels[] = {"1", "2", "3", "4", "5", "6", "8", "10", "12", "16", "24", "32"};

// A kept dialog with the serial it had when built. The toolkit holds the address of the record as
// callback data, so a slot must stay where it is while its dialog lives; both slots are globals
// for that reason.
struct DialogSlot {
    OvFormatDialogRec record;
    uint64_t serial;
};
DialogSlot g_format;
DialogSlot g_property;

// The pointer stays set after the toolkit has destroyed the dialog, so it proves nothing by
// itself; the serial saved at creation goes with it into the check. An empty slot is not alive.
bool alive(const DialogSlot &slot)
{
    return slot.record.dialog && axIsComponentAlive(slot.record.dialog, slot.serial);
}

std::string bitsText(int bits)
{
    char text[OV_DB_STRING_SIZE];
    return ovSampBitToString(text, bits);
}

// The text of a format keyword or name as the list shows it.
const char *formatText(const char *format)
{
    // No format at all counts as the first entry, so an unset configuration is shown as Raw rather
    // than refused.
    if (!format || !format[0]) return kFormats[0].text;
    // Case is ignored and both columns are tried: "ULAW" and "u-law" both give "U-law".
    for (const FormatName &f : kFormats)
        if (axStrCaseCmp(format, f.keyword) == 0 || axStrCaseCmp(format, f.text) == 0) return f.text;
    // NULL means an unknown format; readChoice turns it into an error, showRawFormat into the
    // default.
    return nullptr;
}

// The array is taken by reference so that its length comes from its type; the lists therefore need
// no closing NULL.
template <size_t N> void addItems(AxComponent *field, const char *const (&items)[N])
{
    for (const char *item : items) axAddListItem(field, item);
}

// What one field needs in either dialog. The title is a string key, looked up when the field is
// built, and readChoice returns the same key to name a bad field.
struct FieldSpec {
    const char *name;
    const char *title_key;
    const char *unit;
    // NULL for the four fields that the format dialog does not have; comboField reads this one,
    // textField the next.
    const char *format_help;
    const char *property_help;
};
const FieldSpec kPathSpec = {"filePathField", "OV_FILE_PATH_LABEL", nullptr, nullptr,
                             "dialog/property.html#file_path"};
const FieldSpec kPluginSpec = {"pluginField", "OV_PLUGIN_LABEL", nullptr, nullptr,
                               "dialog/property.html#plugin"};
const FieldSpec kAmpMaxSpec = {"ampMaxField", "OV_AMPLITUDE_MAX_LABEL", nullptr, nullptr,
                               "dialog/property.html#amp_max"};
const FieldSpec kAmpMinSpec = {"ampMinField", "OV_AMPLITUDE_MIN_LABEL", nullptr, nullptr,
                               "dialog/property.html#amp_min"};
const FieldSpec kFormatSpec = {"formatField", "OV_FORMAT_LABEL", nullptr, "dialog/format.html#format_format",
                               "dialog/property.html#format"};
const FieldSpec kBitSpec = {"bitField", "OV_BIT_LABEL", "bits/sample", "dialog/format.html#format_bit",
                            "dialog/property.html#bit"};
const FieldSpec kRateSpec = {"sampRateField", "OV_SAMP_RATE_LABEL", "Hz",
                             "dialog/format.html#format_samp_rate", "dialog/property.html#samp_rate"};
const FieldSpec kChannelSpec = {"channelField", "OV_CHANNEL_LABEL", "channels",
                                "dialog/format.html#format_channel", "dialog/property.html#channel"};

// A read-only field of the property dialog; showProperties sets its text before each showing.
AxComponent *textField(AxComponent *parent, const FieldSpec &spec)
{
    return axCreateParamField(parent, spec.name, 0, "STitle", axGetString(spec.title_key), "SDimension",
                              spec.unit ? spec.unit : "", "eFieldType", AX_PARAM_FIELD_TEXT, "bEditable", 0,
                              "iFieldOffset", kFieldOffset, "iFieldSize", kTextSize, "SHelpPath",
                              spec.property_help, nullptr);
}

// An editable combo lets the user type a value outside its list; otherwise the field is
// select-only and its text comes from the list.
AxComponent *comboField(AxComponent *parent, const FieldSpec &spec, int editable)
{
    return axCreateParamField(parent, spec.name, 0, "STitle", axGetString(spec.title_key), "SDimension",
                              spec.unit ? spec.unit : "", "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable",
                              editable, "bSelectOnly", editable ? 0 : 1, "iFieldOffset", kFieldOffset,
                              "iFieldSize", kComboSize, "SHelpPath", spec.format_help, nullptr);
}

// A field of the dialog that differs between the two kinds.
AxComponent *valueField(OvFormatDialogRec *record, const FieldSpec &spec, int editable)
{
    return record->property ? textField(record->dialog, spec) : comboField(record->dialog, spec, editable);
}

// Creates the fields of either kind. On false some fields may exist already, and getDialog then
// destroys the whole dialog; in a format dialog the first four pointers stay NULL.
bool buildFields(OvFormatDialogRec *record)
{
    if (record->property) {
        record->file_path_field = textField(record->dialog, kPathSpec);
        record->plugin_field = textField(record->dialog, kPluginSpec);
        record->amp_max_field = textField(record->dialog, kAmpMaxSpec);
        record->amp_min_field = textField(record->dialog, kAmpMinSpec);
        if (!record->file_path_field || !record->plugin_field || !record->amp_max_field ||
            !record->amp_min_field)
            return false;
    }
    record->format_field = valueField(record, kFormatSpec, 0);
    record->bit_field = valueField(record, kBitSpec, 0);
    record->samp_rate_field = valueField(record, kRateSpec, 1);
    record->channel_field = valueField(record, kChannelSpec, 1);
    if (!record->format_field || !record->bit_field || !record->samp_rate_field || !record->channel_field)
        return false;
    // Text fields have no lists to fill, so the property dialog is complete here.
    if (record->property) return true;
    for (const FormatName &f : kFormats) axAddListItem(record->format_field, f.text);
    addItems(record->bit_field, kBits);
    addItems(record->samp_rate_field, kRates);
    addItems(record->channel_field, kChannels);
    return true;
}

// Returns the slot's record ready for a new showing, building the dialog first when none is alive.
// NULL means that the dialog or one of its fields could not be made, and a later call tries again.
OvFormatDialogRec *getDialog(DialogSlot *slot, OvConfigRec *config, int property)
{
    if (!alive(*slot)) {
        // Clears the field pointers left from a destroyed dialog. The record keeps its address,
        // which is then handed to the new dialog as callback data.
        slot->record = OvFormatDialogRec{};
        OvFormatDialogRec *record = &slot->record;
        // Must be set before buildFields, which picks text fields or combo boxes by it.
        record->property = property;
        record->dialog =
            property ? axCreateDialogBox("propertyDialog", "STitle", axGetString("OV_PROPERTY_TITLE"),
                                         "eDialogBoxButtonType", 0, "eCloseStyle", 1, "bHelpButtonVisible", 1,
                                         "SHelpPath", "dialog/property.html", "FCallbackFunc",
                                         ovPopdownFormatDialogCB, "PCallbackData", record, nullptr)
                     : axCreateDialogBox("formatDialog", "eDialogBoxButtonType", 1, "eCloseStyle", 1,
                                         "bHelpButtonVisible", 1, "SHelpPath", "dialog/format.html",
                                         "FCallbackFunc", ovPopdownFormatDialogCB, "PCallbackData", record,
                                         nullptr);
        if (!record->dialog) return nullptr;
        slot->serial = axGetComponentSerial(record->dialog);
        if (!buildFields(record)) {
            axDestroyComponent(record->dialog, 0);
            // With no dialog in the record the slot counts as not alive, so the next call starts
            // from a cleared record.
            record->dialog = nullptr;
            return nullptr;
        }
    }
    // Done on reuse too: a kept dialog may be asked for with another configuration, and OK writes
    // to the one stored here.
    slot->record.config = config;
    // Forgets how the last showing ended, so that an earlier OK cannot be taken for the answer to
    // this one.
    slot->record.reason = -1;
    return &slot->record;
}

// The toolkit's text is copied into a string and freed here, so callers own nothing; a missing
// field or text gives an empty string.
std::string fieldText(AxComponent *field)
{
    char *text = field ? xaxGetTextString(field) : nullptr;
    std::string value = text ? text : "";
    axFree(text);
    return value;
}

// Whole text as a finite number; leading and trailing blanks allowed.
bool parseNumber(const std::string &text, double *value)
{
    const char *start = text.c_str();
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    double number = strtod(start, &end);
    // Refuses text without a number, overflow such as "1e999", and the words "inf" and "nan",
    // which strtod itself accepts.
    if (end == start || errno == ERANGE || !std::isfinite(number)) return false;
    while (*end == ' ' || *end == '\t') end++;
    // Anything left after the blanks refuses the text: "44100 " passes, "44100 Hz" does not. The
    // caller's value is written only on success.
    if (*end != '\0') return false;
    *value = number;
    return true;
}

bool parseInteger(const std::string &text, int *value)
{
    double number = 0.0;
    // A whole value may be written in other ways, so "16.0" and "1.6e1" both give 16, while "16.5"
    // fails. The limit of 1e9 keeps the cast within int; negative numbers pass and are left to the
    // caller's range check.
    if (!parseNumber(text, &number) || number != std::floor(number) || std::fabs(number) > 1e9) return false;
    *value = static_cast<int>(number);
    return true;
}

// The values the user chose, checked: a known format and bits, a rate and
// a channel count the readers take.
struct Choice {
    std::string format;
    // Bits per sample, or the code 33 for floating point, which keeps it apart from 32-bit
    // integers.
    int bits = 0;
    double rate = 0.0;
    int channels = 0;
};

// The label of the first field with a value that cannot be used, NULL when
// all can.
const char *readChoice(OvFormatDialogRec *record, Choice *choice)
{
    // Fields are checked in the order the dialog shows them, so the message names the topmost bad
    // one. The choice is filled along the way and is complete only when NULL is returned.
    choice->format = fieldText(record->format_field);
    if (!formatText(choice->format.c_str())) return kFormatSpec.title_key;
    const std::string bits = fieldText(record->bit_field);
    // Needs its own branch, because parseInteger stops at the bracket and would refuse this text.
    if (bits == "32 (float)") {
        choice->bits = kFloatBits;
    } else if (!parseInteger(bits, &choice->bits) ||
               (choice->bits != 8 && choice->bits != 16 && choice->bits != 24 && choice->bits != 32 &&
                choice->bits != 64)) {
        return kBitSpec.title_key;
    }
    // The readers take rates from one point a second up to the largest a
    // wave may have; anything else would only fail the open later.
    if (!parseNumber(fieldText(record->samp_rate_field), &choice->rate) ||
        !(choice->rate >= 1.0 && choice->rate <= AX_WAVE_MAX_SAMP_RATE))
        return kRateSpec.title_key;
    if (!parseInteger(fieldText(record->channel_field), &choice->channels) || choice->channels < 1 ||
        choice->channels > AX_WAVE_MAX_NUM_CHANNEL)
        return kChannelSpec.title_key;
    return nullptr;
}

// Called only after readChoice has accepted all four values, so the configuration does not end up
// with part of a refused choice.
void storeChoice(OvConfigRec *config, const Choice &choice)
{
    snprintf(config->raw_file_format, sizeof(config->raw_file_format), "%s", choice.format.c_str());
    config->raw_samp_bit = choice.bits;
    config->raw_samp_freq = choice.rate;
    config->raw_num_channel = choice.channels;
}

// The format dialog shows the raw format last used.
void showRawFormat(OvFormatDialogRec *record, const OvConfigRec *config)
{
    // The stored format may be a keyword, so it is first turned into the list's text: "little"
    // selects "Little Endian".
    const char *format = formatText(config->raw_file_format);
    axSelectListItem(record->format_field, format ? format : kFormats[0].text);
    axSelectListItem(record->bit_field, bitsText(config->raw_samp_bit).c_str());
    char text[64];
    snprintf(text, sizeof(text), "%.0f", config->raw_samp_freq);
    axSetTextString(record->samp_rate_field, text);
    snprintf(text, sizeof(text), "%d", config->raw_num_channel);
    axSetTextString(record->channel_field, text);
}

// One amplitude as text: the plain number, followed by the unit if the data type has one, or by
// percent and decibels for ordinary sound. The window may be NULL and then counts as showing time
// data.
std::string amplitudeText(OvWindowRec *window, OvWaveRec *wave, double value)
{
    char number[OV_INFO_STRING_SIZE];
    double full_scale = ovGetWaveFullScale(wave);
    ovGetValueString(wave, number, 0, 0, full_scale, value);
    const char *unit = ovGetDataTypeUnit(wave, 0);
    const bool sound = wave->num_order <= 1 && (!window || window->data_type == OV_WINDOW_TIME_DATA) && !unit;
    // Room for the longest form: three numbers, each within OV_INFO_STRING_SIZE, and the 12 fixed
    // characters around them, well inside the extra 32.
    char text[3 * OV_INFO_STRING_SIZE + 32];
    if (sound) {
        char percent[OV_INFO_STRING_SIZE], db[OV_INFO_STRING_SIZE];
        ovGetValueString(wave, percent, 1, 0, full_scale, value);
        ovGetDecibelString(db, 0, full_scale, value);
        snprintf(text, sizeof(text), "%s  (%s %%,  %s dB)", number, percent, db);
    } else if (unit) {
        snprintf(text, sizeof(text), "%s %s", number, unit);
    } else {
        snprintf(text, sizeof(text), "%s", number);
    }
    return text;
}

// The plug-in as the user knows it: its name without folder and suffix
// (the engine keeps the path of the loaded file).
std::string pluginShortName(std::string name)
{
    // Example: "/opt/plugins/wav.so" becomes "wav.so" here and "wav" below; a name without a slash
    // is kept whole.
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // The length must exceed 3, so a file called just ".so" keeps its name instead of becoming
    // empty.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
    return name;
}

// Fills the fields with the wave's values of this moment; nothing updates them while the dialog is
// up. The wave must be a real one, which ovPopupPropertyDialog checks first.
void showProperties(OvFormatDialogRec *record, OvWindowRec *window, OvWaveRec *wave)
{
    // The dialog opens while a save runs, whose worker replaces the names.
    const std::string path_text = ovCopyOrigFileName(wave);
    const std::string plugin_text = pluginShortName(ovCopyPluginName(wave));
    const std::string type = ovCopyFileType(wave);
    const std::string type_text = !type.empty() ? type : "None";
    axSetTextString(record->file_path_field, path_text.c_str());
    axSetTextString(record->plugin_field, plugin_text.c_str());
    // A range not known yet shows nothing rather than a made-up value.
    const bool range = ovIsAmplitudeRangeValid(wave) == 1;
    // The temporary string lives until the call ends, so its pointer is valid for the toolkit
    // while the text is set. The maximum is asked for only when the range is known.
    axSetTextString(record->amp_max_field,
                    range ? amplitudeText(window, wave, ovGetMaxAmplitude(wave)).c_str() : "");
    axSetTextString(record->amp_min_field,
                    range ? amplitudeText(window, wave, ovGetMinAmplitude(wave)).c_str() : "");
    axSetTextString(record->format_field, type_text.c_str());
    axSetTextString(record->bit_field, bitsText(ovGetSampBit(wave)).c_str());
    char text[64];
    snprintf(text, sizeof(text), "%.1f", ovGetSampRate(wave));
    axSetTextString(record->samp_rate_field, text);
    snprintf(text, sizeof(text), "%d", ovGetNumChannel(wave));
    axSetTextString(record->channel_field, text);
}

} // namespace

OvFormatDialogRec *ovGetFormatDialog(OvConfigRec *config) { return getDialog(&g_format, config, 0); }

OvFormatDialogRec *ovGetPropertyDialog(OvConfigRec *config) { return getDialog(&g_property, config, 1); }

// Looks without building: NULL also after the toolkit has destroyed the dialog, until it is asked
// for and built again.
AxComponent *ovGetFormatDialogWindow(void) { return alive(g_format) ? g_format.record.dialog : nullptr; }

AxComponent *ovGetPropertyDialogWindow(void)
{
    return alive(g_property) ? g_property.record.dialog : nullptr;
}

// Runs when a button or the close box ends either dialog. For OK in the format dialog it goes
// through readChoice and storeChoice before closing; other reasons leave the configuration as it
// was.
void ovPopdownFormatDialogCB(AxComponent *dialog, void *data)
{
    auto *record = static_cast<OvFormatDialogRec *>(data);
    // Ignores a call that comes when the record has no dialog or its component is not in the
    // created state.
    if (!record || !record->dialog || !axIsCreated(record->dialog)) return;
    const int reason = axGetCallbackReason(dialog);
    if (reason == AX_CR_OK && !record->property && record->config) {
        // A value that cannot be read keeps the dialog up with a message:
        // the file is never opened with a made-up format.
        Choice choice;
        if (const char *bad = readChoice(record, &choice)) {
            axDisplayError(record->dialog, axGetString("OV_ERROR_TITLE"),
                           axGetString("OV_PARAMETER_ERROR_MESSAGE"), axGetString(bad));
            // Leaves before the reason is set and the window closed, so the user can correct the
            // value and press OK again.
            return;
        }
        storeChoice(record->config, choice);
    }
    // Set before the window goes down, since the popup functions read it as their answer once
    // axPopupWindow returns.
    record->reason = reason;
    axPopdownWindow(record->dialog);
}

int ovPopupFormatDialog(OvConfigRec *config, const char *path)
{
    if (!config) return 0;
    OvFormatDialogRec *record = ovGetFormatDialog(config);
    // A dialog that cannot be built gives the same 0 as a cancelled one.
    if (!record) return 0;
    char title[kTitleSize];
    if (path && path[0])
        snprintf(title, sizeof(title), "%s: %s", axGetString("OV_FORMAT_TITLE"), path);
    else
        snprintf(title, sizeof(title), "%s", axGetString("OV_FORMAT_TITLE"));
    // The dialog is kept between files, so the title is set each time, or it would still name the
    // previous file.
    axSetParams(record->dialog, "STitle", title, nullptr);
    // Refilled from the configuration at each showing, which drops whatever was typed and then
    // cancelled last time.
    showRawFormat(record, config);
    axPopupWindow(record->dialog);
    return record->reason == AX_CR_OK ? 1 : 0;
}

int ovPopupPropertyDialog(OvConfigRec *config, OvWindowRec *window, OvWaveRec *wave)
{
    // Stops here for a missing document, because showProperties reads the wave without checking
    // it.
    if (!config || ovIsWaveNone(wave)) return 0;
    OvFormatDialogRec *record = ovGetPropertyDialog(config);
    if (!record) return 0;
    showProperties(record, window, wave);
    axPopupWindow(record->dialog);
    return record->reason == AX_CR_OK ? 1 : 0;
}

void ovPopupPropertyDialogCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    // A window without a document or configuration makes the menu item do nothing.
    if (!window || !window->config || !window->wave) return;
    ovPopupPropertyDialog(window->config, window, window->wave);
}
