// The preference dialog. Every field is bound to one setting through the
// field table below; the fields are filled from the settings when the
// dialog is built, and then keep what was last entered in them, so that a
// cancelled edit is still there at the next showing.

#include "app/dialogs/preference_dialog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/components.h"
#include "app/window/frame/info_area.h"
#include "app/window/view/redraw.h"
#include "app/window/view/view_state.h"
#include "audio/driver.h"
#include "audio/io_plugin.h"
#include "audio/play_sound.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/widgets/text_field.h"

namespace {

// At or below this percent the level is silence: "-Inf" dB.
constexpr double kMinusInfinityPercent = 1e-10;
// bits_per_sample's code for 32-bit floating point.
constexpr int kFloatBits = 33;
// The text shown in the bits list and the text compared when it is read back. It must stay equal
// to the "32 (float)" entry of kBitTexts: if the two differed, code 33 would find no entry to
// select, and the chosen entry would be read by atoi as plain 32.
constexpr char kFloatBitsText[] = "32 (float)";

// Reads two numbers in one of the size forms; false when none matches.
bool readSize(const char *text, int *first, int *second)
{
    // The forms are tried in turn until one yields both numbers: "800x600" matches the first, "800
    // 600" the second and "800,600" the third. Text after the second number is ignored.
    for (const char *form : {"%dx%d", "%d %d", "%d,%d"})
        if (sscanf(text, form, first, second) == 2) return true;
    // The outputs may have been written by now: "800" alone leaves 800 in the first one. Callers
    // must ignore both numbers when the result is false.
    return false;
}

} // namespace

// Each row holds six colours in the order in which applyLook copies them: wave foreground, wave
// background, point, label, string, scale. A row in another order would paint the wrong parts. Row
// 0 has no colours and stands for "keep the present ones", so applyLook copies from row 1 on.
const OvLookRec ovLookTable[OV_NUM_LOOK] = {
    {"", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"orvane (original)", {"black", "white", "red", "blue", "red", "grey50"}},
    {"Oscilloscope", {"aquamarine", "black", "orange", "white", "orange", "grey60"}},
    {"Monotone", {"white", "black", "grey70", "grey80", "grey70", "grey60"}},
    {"Sky", {"white", "royalblue3", "yellow", "SkyBlue", "yellow", "LightBlue1"}},
    {"Forest", {"DarkGreen", "palegreen3", "yellow", "green", "yellow", "GreenYellow"}},
    {"Tomato", {"white", "tomato2", "green3", "orange", "green3", "pink"}},
    {"Night Watch", {"yellow", "black", "red", "blue", "red", "white"}},
    {"Lagoon", {"black", "#00afaf", "yellow", "white", "#9400d3", "#0000d2"}},
};

namespace {

// The kind picks the component that createField makes, and also which binding is used: check boxes
// go through the flag accessor, the other kinds through the text accessor. A field with neither is
// handled by name in fillFields and applyFields.
enum Kind { kCheckKind, kComboKind, kTextKind, kFontKind, kFolderKind };

// The fields in the order the tabs show them.
enum Field {
    kUseDefault,
    kFormat,
    kBits,
    kSampRate,
    kChannel,
    // Not a stored setting but an action: choosing a look copies its colours into the settings,
    // and the dialog is filled with entry 0 whatever the colours are.
    kLook,
    kFont,
    kSize,
    kPrintSize,
    kInfoWidth,
    kAltCtrlSwap,
    kScrollLeft,
    // Shows the opposite of its setting, no_tool_bar, so it has no flag accessor in the table and
    // is converted by hand in both directions.
    kUseToolBar,
    kDisplayMeter,
    kSelectionTimes,
    kSelectionLength,
    kDrawScale,
    kDrawGrid,
    kPercentAmplitude,
    kLogFrequency,
    kSpecgramKeys,
    kSpecgramKeysRight,
    kSpectrumKeys,
    kSpectrumKeysTop,
    kUsePlay,
    kPlayCommand,
    kAudioDriver,
    kBufferSize,
    kUseLoop,
    kUseSync,
    kPlayDraw,
    // The one field that may be absent: buildDialog skips it when the engine state is not marked
    // thread safe, and its component pointer then stays NULL.
    kUseThread,
    kDisplayInfoArea,
    kDisplayFreqInfoArea,
    kLinkRegionLabel,
    kEraseLabelPrompt,
    kFirstLabelSaveDialog,
    kAddLabelSuffix,
    kLoadDefaultLabel,
    kLabelSuffix,
    kRegionLabelSuffix,
    kAutosaveDir,
    kAutosaveIdType,
    kAutosaveIdPrefix,
    kAutosaveLabelSuffix,
    kAutosaveFullpath,
    kAutosaveByDrop,
    kFieldCount
};

// The values index kTabs, the tab items and the value columns in buildDialog, so a new tab needs
// its row in kTabs at the same position.
enum Tab { kFileTab, kLookTab, kDisplayTab, kSoundTab, kLabelTab, kAutosaveTab, kTabCount };

// The anchor is joined to the help page's path: "look" gives "dialog/preference.html#look".
struct TabSpec {
    const char *name;
    const char *title_key;
    const char *anchor;
};
const TabSpec kTabs[kTabCount] = {
    {"fileTab", "OV_FILE_TAB_LABEL", "file"},          {"lookTab", "OV_LOOK_TAB_LABEL", "look"},
    {"displayTab", "OV_DISPLAY_TAB_LABEL", "display"}, {"soundTab", "OV_SOUND_TAB_LABEL", "sound"},
    {"labelTab", "OV_LABEL_TAB_LABEL", "label"},       {"autosaveTab", "OV_AUTOSAVE_TAB_LABEL", "autosave"},
};

// Runs parallel to kFormatKeywords: the entry at one index in both names the same format.
// formatTextOf loops to the NULL of this list and reads both at that index, so a text added here
// needs its keyword there.
const char *const kFormatTexts[] = {"Raw",   "Swap Raw", "Little Endian",  "Big Endian",          "U-law",
                                    "A-law", "Text",     "Text with Time", "Text with Frequency", nullptr};
// The short spellings of the formats, accepted when the setting is read. It has no NULL at its
// end, so it must not be walked without kFormatTexts beside it.
const char *const kFormatKeywords[] = {"raw",  "swap", "little", "big", "ulaw",
                                       "alaw", "text", "time",   "freq"};
// The entries must be spelled as ovSampBitToString writes them, since the setting is looked up
// here by its text. A setting of 20 finds no entry, so the field shows no choice and applyFields
// leaves the setting alone.
const char *const kBitTexts[] = {"8", "16", "24", "32", "32 (float)", "64", nullptr};
const char *const kRateTexts[] = {"8000",  "10000", "11025", "12000", "16000", "22050", "24000",
                                  "32000", "44100", "48000", "88200", "96000", nullptr};
const char *const kChannelTexts[] = {"1",  "2",  "3",  "4",  "5",  "6",    "8",
                                     "10", "12", "16", "24", "32", nullptr};
// Suggestions only, as the field is editable: a typed 3000 is taken too. The largest entry equals
// kMaxBufferSize, and a larger one would be offered here but refused by applyFields.
const char *const kBufferTexts[] = {"256",  "512",   "1024",  "2048",  "4096",
                                    "8192", "16384", "32768", "65536", nullptr};
// The empty entry lets a user choose no suffix at all; for these bound texts an empty field is
// stored as an empty setting.
const char *const kLabelSuffixTexts[] = {".txt", ".lab", "_lab.txt", "_label.txt", "", nullptr};
const char *const kRegionSuffixTexts[] = {"_reg.txt", "_region.txt", "_reglab.txt", "_regionlabel.txt",
                                          "",         nullptr};
// The position in this list is what autosave_id_type stores, 0 for the two-digit number up to 4
// for the edge points. Reordering the entries would change the meaning of saved settings, and a
// further one needs the upper bound in fillFields raised.
const char *const kIdTypeTexts[] = {"2-Digit Serial Number", "3-Digit Serial Number", "4-Digit Serial Number",
                                    "Serial Number",         "Edge Points",           nullptr};
const char *const kIdPrefixTexts[] = {"", "-", "_", nullptr};
const char *const kAutosaveSuffixTexts[] = {"_cut.txt", ".cut", ".lab", nullptr};

// Check boxes and free texts bind straight to one setting; the others are
// read and written by hand (apply and fill below).
using FlagOf = int *(*)(OvConfigRec *);
using TextOf = char *(*)(OvConfigRec *);

// Some settings live in the engine state rather than in the configuration. A configuration without
// a state of its own shares the global one, so changing such a setting there reaches every user of
// that global state.
OvWaveStateRec *stateOf(OvConfigRec *config)
{
    return config->wave_state ? config->wave_state : &ovWaveState;
}

// One row of the field table. A check box may have a flag accessor and another kind a text
// accessor; with both NULL the field's value is moved by hand in fillFields and applyFields.
struct FieldSpec {
    Tab tab;
    Kind kind;
    const char *name;
    const char *title_key;
    const char *unit;
    const char *anchor; // NULL: no help path
    // NULL-ended choices of a combo field. The audio driver's row keeps NULL here, and createField
    // puts the device list in its place.
    const char *const *list;
    int editable;
    // The least column for the value, in the tab's layout; createField moves it right when a title
    // needs more room.
    int offset;
    int size;
    FlagOf flag;
    TextOf text;
    // Size of the setting's buffer with its terminating zero, as copyText expects it. It must
    // match the member that the text accessor returns.
    int text_size;
};

// These lambdas capture nothing, so they convert to the plain function pointers of FieldSpec. The
// configuration is an argument, which lets one static table serve whichever configuration is
// passed.
#define OV_FLAG(member) [](OvConfigRec *c) { return &c->member; }
// stateOf runs at each access, not when the table is built, so the flag is found in the state that
// the configuration has at that moment.
#define OV_STATE_FLAG(member) [](OvConfigRec *c) { return &stateOf(c)->member; }
#define OV_TEXT(member) [](OvConfigRec *c) { return c->member; }
#define OV_STATE_TEXT(member) [](OvConfigRec *c) { return stateOf(c)->member; }

constexpr int kOffset = 160;
constexpr int kFieldSize = 160;

// A row for a check box. A NULL flag is allowed, but fillFields and applyFields must then handle
// the box themselves, as they do for the tool bar.
FieldSpec check(Tab tab, const char *name, const char *key, const char *anchor, FlagOf flag)
{
    return {.tab = tab,
            .kind = kCheckKind,
            .name = name,
            .title_key = key,
            .unit = nullptr,
            .anchor = anchor,
            .list = nullptr,
            .editable = 0,
            .offset = 0,
            .size = 0,
            .flag = flag,
            .text = nullptr,
            .text_size = 0};
}

// A row for any other kind. When text is given, text_size must be given too: with the default of
// 0, copyText would refuse every entry, even an empty one.
FieldSpec field(Tab tab, Kind kind, const char *name, const char *key, const char *unit, const char *anchor,
                const char *const *list, int editable, int offset = kOffset, int size = kFieldSize,
                TextOf text = nullptr, int text_size = 0)
{
    return {.tab = tab,
            .kind = kind,
            .name = name,
            .title_key = key,
            .unit = unit,
            .anchor = anchor,
            .list = list,
            .editable = editable,
            .offset = offset,
            .size = size,
            .flag = nullptr,
            .text = text,
            .text_size = text_size};
}

// Gives the looks' names in the form of a list field. The array has one slot more than the looks,
// which stays NULL and ends the list. It is static because the field table keeps the pointer.
const char *const *lookNames(void)
{
    static const char *names[OV_NUM_LOOK + 1] = {};
    for (int i = 0; i < OV_NUM_LOOK; i++) names[i] = ovLookTable[i].name;
    return names;
}

const FieldSpec *fieldSpecs(void)
{
    // The rows must stand in the order of the Field enum, because a field's row, its component and
    // its enum value are matched by position alone. A row swapped or left out would still compile,
    // but would tie a title to the wrong setting from there on.
    static const FieldSpec specs[kFieldCount] = {
        check(kFileTab, "useDefaultFormatButton", "OV_USE_DEFAULT_FORMAT_LABEL", "use_default_format",
              OV_FLAG(use_default)),
        field(kFileTab, kComboKind, "formatComboBox", "OV_FORMAT_LABEL", nullptr, "file_format", kFormatTexts,
              0),
        field(kFileTab, kComboKind, "bitComboBox", "OV_BIT_LABEL", "bits/sample", "file_bit", kBitTexts, 0),
        field(kFileTab, kComboKind, "sampRateComboBox", "OV_SAMP_RATE_LABEL", "Hz", "file_samp_rate",
              kRateTexts, 1),
        field(kFileTab, kComboKind, "channelComboBox", "OV_CHANNEL_LABEL", "channels", "file_channel",
              kChannelTexts, 1),
        field(kLookTab, kComboKind, "lookComboBox", "OV_LOOK_LIKE_LABEL", "OV_LOOK_LIKE_DIMENSION",
              "look_look", lookNames(), 0),
        field(kLookTab, kFontKind, "canvasFontField", "OV_CANVAS_FONT_LABEL", nullptr, "canvas_font", nullptr,
              0, kOffset, 180),
        field(kLookTab, kTextKind, "sizeText", "OV_WINDOW_SIZE_LABEL", nullptr, "window_size", nullptr, 1),
        field(kLookTab, kTextKind, "printSizeText", "OV_PRINT_SIZE_LABEL", nullptr, "print_size", nullptr, 1),
        field(kLookTab, kTextKind, "infoAreaWidthText", "OV_INFO_AREA_WIDTH_LABEL", nullptr,
              "info_area_width", nullptr, 1),
        check(kLookTab, "altCtrlSwapButton", "OV_ALT_CTRL_SWAP_LABEL", "alt_ctrl_swap",
              OV_FLAG(alt_ctrl_swap)),
        check(kLookTab, "scrollLeftByWheelDownButton", "SCROLL_LEFT_BY_WHEEL_DOWN_LABEL",
              "scroll_left_by_wheel_down", OV_FLAG(scroll_left_by_wheel_down)),
        check(kLookTab, "useToolBarButton", "OV_USE_TOOL_BAR_LABEL", "use_tool_bar", nullptr),
        check(kDisplayTab, "displayMeterButton", "OV_DISPLAY_METER_LABEL", "display_meter",
              OV_FLAG(display_meter)),
        check(kDisplayTab, "drawSelectionTimesButton", "OV_DRAW_SELECTION_TIMES_LABEL",
              "draw_selection_times", OV_FLAG(draw_selection_times)),
        check(kDisplayTab, "drawSelectionLengthButton", "OV_DRAW_SELECTION_LENGTH_LABEL",
              "draw_selection_length", OV_FLAG(draw_selection_length)),
        check(kDisplayTab, "drawScaleButton", "OV_DRAW_SCALE_LABEL", "draw_scale", OV_FLAG(draw_scale)),
        check(kDisplayTab, "drawGridButton", "OV_DRAW_GRID_LABEL", "draw_grid", OV_FLAG(draw_grid)),
        check(kDisplayTab, "percentAmplitudeButton", "OV_PERCENT_AMPLITUDE_LABEL", "percent_amplitude",
              OV_FLAG(percent_amplitude)),
        check(kDisplayTab, "logFrequencyAxisButton", "OV_LOG_FREQUENCY_AXIS_LABEL", "log_frequency_axis",
              OV_FLAG(log_frequency_axis)),
        check(kDisplayTab, "drawSpectrogramKeysAsDefaultButton", "OV_DRAW_SPECTROGRAM_KEYS_AS_DEFAULT_LABEL",
              "draw_spectrogram_keys_as_default", OV_FLAG(draw_piano_keys_for_specgram)),
        check(kDisplayTab, "drawSpectrogramKeysRightButton", "OV_DRAW_SPECTROGRAM_KEYS_RIGHT_LABEL",
              "draw_spectrogram_keys_right", OV_FLAG(vertical_piano_keys_right)),
        check(kDisplayTab, "drawHorizontalKeysAsDefaultButton", "OV_DRAW_HORIZONTAL_KEYS_AS_DEFAULT_LABEL",
              "draw_horizontal_keys_as_default", OV_FLAG(draw_piano_keys_for_spectrum)),
        check(kDisplayTab, "drawHorizontalKeysRightButton", "OV_DRAW_HORIZONTAL_KEYS_TOP_LABEL",
              "draw_horizontal_keys_top", OV_FLAG(horizontal_piano_keys_top)),
        check(kSoundTab, "usePlayCommandButton", "OV_USE_PLAY_COMMAND_LABEL", "use_play_command",
              OV_FLAG(use_play)),
        field(kSoundTab, kTextKind, "playCommandText", "OV_PLAY_COMMAND_LABEL", nullptr, "play_command",
              nullptr, 1, kOffset, 240, OV_TEXT(play_command), AX_PLAY_COMMAND_MAX + 1),
        field(kSoundTab, kComboKind, "audioDriverComboBox", "OV_AUDIO_DRIVER_LABEL", nullptr, "audio_driver",
              nullptr, 0, kOffset, 240),
        field(kSoundTab, kComboKind, "bufferSizeComboBox", "OV_BUFFER_SIZE_LABEL", nullptr,
              "audio_buffer_size", kBufferTexts, 1),
        check(kSoundTab, "useLoopButton", "OV_USE_LOOP_PLAY_LABEL", "use_loop_play", OV_FLAG(use_loop_play)),
        check(kSoundTab, "useSyncButton", "OV_USE_SYNC_PLAY_LABEL", "use_sync_play", OV_FLAG(use_sync_play)),
        check(kSoundTab, "playDrawButton", "OV_PLAY_DRAW_LABEL", "play_draw", OV_FLAG(play_draw)),
        check(kSoundTab, "useThreadButton", "OV_USE_THREAD_LABEL", "process_use_thread",
              OV_STATE_FLAG(use_thread)),
        check(kLabelTab, "displayInfoAreaButton", "OV_DISPLAY_INFO_AREA_LABEL", "display_info_area",
              OV_FLAG(display_info_area)),
        check(kLabelTab, "displayFreqInfoAreaButton", "OV_DISPLAY_FREQ_INFO_AREA_LABEL",
              "display_freq_info_area", OV_FLAG(display_freq_info_area)),
        check(kLabelTab, "linkRegionLabelButton", "OV_LINK_REGION_LABEL_LABEL", "link_region_label",
              OV_FLAG(link_region_label)),
        check(kLabelTab, "eraseLabelPromptButton", "OV_ERASE_LABEL_PROMPT_LABEL", "erase_label_prompt",
              OV_FLAG(erase_label_prompt)),
        check(kLabelTab, "showDialogInFirstLabelSaveButton", "OV_SHOW_DIALOG_IN_FIRST_LABEL_SAVE_LABEL",
              "show_dialog_in_first_label_save", OV_FLAG(show_dialog_in_first_label_save)),
        check(kLabelTab, "addDefaultLabelSuffixForSaveAsButton",
              "OV_ADD_DEFAULT_LABEL_SUFFIX_FOR_SAVE_AS_LABEL", nullptr,
              OV_FLAG(add_default_label_suffix_for_save_as)),
        check(kLabelTab, "loadDefaultLabelButton", "OV_LOAD_DEFAULT_LABEL_LABEL", "load_default_label",
              OV_STATE_FLAG(load_default_label)),
        field(kLabelTab, kComboKind, "defaultLabelSuffixCombo", "OV_DEFAULT_LABEL_SUFFIX_LABEL", nullptr,
              "default_label_suffix", kLabelSuffixTexts, 1, 180, kFieldSize,
              OV_STATE_TEXT(default_label_suffix), OV_STATE_TEXT_SIZE),
        field(kLabelTab, kComboKind, "defaultRegionLabelSuffixCombo", "OV_DEFAULT_REGION_LABEL_SUFFIX_LABEL",
              nullptr, "default_region_label_suffix", kRegionSuffixTexts, 1, 180, kFieldSize,
              OV_STATE_TEXT(default_region_label_suffix), OV_STATE_TEXT_SIZE),
        field(kAutosaveTab, kFolderKind, "autosaveDirText", "OV_AUTOSAVE_DIR_LABEL", nullptr, "autosave_dir",
              nullptr, 1, kOffset, 180, OV_TEXT(autosave_dir), OV_CONFIG_TEXT_SIZE),
        field(kAutosaveTab, kComboKind, "autosaveIdTypeCombo", "OV_AUTOSAVE_ID_TYPE_LABEL", nullptr,
              "autosave_id_type", kIdTypeTexts, 0, kOffset, 180),
        field(kAutosaveTab, kComboKind, "autosaveIdPrefixCombo", "OV_AUTOSAVE_ID_PREFIX_LABEL", nullptr,
              "autosave_id_prefix", kIdPrefixTexts, 1, kOffset, kFieldSize, OV_TEXT(autosave_id_prefix),
              OV_CONFIG_TEXT_SIZE),
        field(kAutosaveTab, kComboKind, "autosaveLabelSuffixCombo", "OV_AUTOSAVE_LABEL_SUFFIX_LABEL", nullptr,
              "autosave_label_suffix", kAutosaveSuffixTexts, 1, kOffset, kFieldSize,
              OV_TEXT(autosave_label_suffix), OV_CONFIG_TEXT_SIZE),
        check(kAutosaveTab, "autosaveLabelFullpathButton", "OV_AUTOSAVE_LABEL_FULLPATH_LABEL",
              "autosave_label_fullpath", OV_FLAG(autosave_label_fullpath)),
        check(kAutosaveTab, "autosaveByDropButton", "OV_AUTOSAVE_DROP_LABEL", "autosave_by_drop",
              OV_FLAG(autosave_by_drop)),
    };
    return specs;
}

#undef OV_FLAG
#undef OV_STATE_FLAG
#undef OV_TEXT
#undef OV_STATE_TEXT

// Limits past which a typed value would not be taken: no screen or page
// is larger, and a larger audio buffer would not be allocated.
constexpr int kMaxWindowSize = 16384;
constexpr int kMaxInfoAreaWidth = 4096;
constexpr int kMaxBufferSize = 65536;
const char kHelpPath[] = "dialog/preference.html";

// The state of the single dialog. Assigning an empty DialogState forgets the dialog and all its
// fields at once, so no pointer into a destroyed dialog is left behind.
struct DialogState {
    OvPreferenceDialogRec record;
    // Taken from the toolkit when the dialog is made, and checked together with the pointer in
    // alive().
    uint64_t serial;
    // Indexed by Field. An entry is NULL for a field that was not offered, so loops over all the
    // fields have to test it.
    AxComponent *fields[kFieldCount];
    int filling; // set while the fields are filled: no warnings then
};
DialogState g_dialog;

// Tells whether the kept dialog still exists. The pointer alone does not show that, so every entry
// point that uses the kept fields asks here first.
bool alive(void)
{
    return g_dialog.record.dialog && axIsComponentAlive(g_dialog.record.dialog, g_dialog.serial);
}

char **listArg(const char *const *list) { return const_cast<char **>(list); }

// Copies the field's present text and frees the string the toolkit handed out, so callers have
// nothing to release. A missing component or text reads as "".
std::string textOf(AxComponent *component)
{
    char *text = component ? xaxGetTextString(component) : nullptr;
    std::string out = text ? text : "";
    axFree(text);
    return out;
}

// Only a state of exactly 1 counts as on; a missing component or a state that cannot be read gives
// 0.
int toggleOf(AxComponent *component)
{
    int state = 0;
    return component && axGetToggleState(component, &state) && state == 1 ? 1 : 0;
}

// Whole text as a finite number; blanks around it allowed.
bool parseNumber(const std::string &text, double *value)
{
    const char *start = text.c_str();
    char *end = nullptr;
    errno = 0;
    const double number = strtod(start, &end);
    // Refuses text without a number, a value that strtod reports as out of range, and the "inf"
    // and "nan" that strtod would accept. errno is cleared before the call because strtod does not
    // reset it on success.
    if (end == start || errno == ERANGE || !std::isfinite(number)) return false;
    while (*end == ' ' || *end == '\t') end++;
    // Anything but blanks after the number spoils it: "48000 " is read, "48000Hz" is not. The
    // caller's value is left untouched on every failure.
    if (*end != '\0') return false;
    *value = number;
    return true;
}

// Reads through parseNumber and then asks for a whole value, so "2.0" and "1e3" are taken as 2 and
// 1000, while "2.5" is refused.
bool parseInteger(const std::string &text, long *value)
{
    double number = 0.0;
    if (!parseNumber(text, &number) || number != std::floor(number) || std::fabs(number) > 1e15) return false;
    *value = static_cast<long>(number);
    return true;
}

// The callback of the Alt/Ctrl swap box: the toolkit reads the swap when
// the windows are made, so the user learns at once that it waits.
void altCtrlSwapCB(AxComponent *, void *)
{
    // Setting the box from fillFields must not raise the warning, only a change by the user; and
    // without a live dialog there is no parent to show it on.
    if (g_dialog.filling || !alive()) return;
    axDisplayWarning(g_dialog.record.dialog, axGetString("OV_WARNING_TITLE"), "%s",
                     axGetString("OV_NEED_RESTART_WARNING_MESSAGE"));
}

// Room beside a check box's title: its square and gap.
constexpr int kCheckIndicatorWidth = 13 + 4 + 6;

// The column where a tab's values begin: the widest title of the tab may
// push it right of the column its fields ask for, in any language.
int valueColumnOf(int tab)
{
    // Collects the titles of this tab's fields that have a value column. Check boxes carry their
    // title beside the square, so a long one must not push the column.
    std::vector<const char *> titles;
    for (int f = 0; f < kFieldCount; f++) {
        const FieldSpec &spec = fieldSpecs()[f];
        if (spec.tab == tab && spec.kind != kCheckKind) titles.push_back(axGetString(spec.title_key));
    }
    // The toolkit call gets only the array's address, so the NULL marks where the titles end.
    titles.push_back(nullptr);
    return axGetParamFieldTitleOffset(0, titles.data());
}

// Makes the component of one table row under its tab. The argument lists are pairs of a name and a
// value closed by NULL; a value of the wrong type would not be caught by the compiler, so the
// letter that starts each name has to be heeded.
AxComponent *createField(AxComponent *parent, const FieldSpec &spec, int value_column)
{
    char help[256];
    if (spec.anchor)
        snprintf(help, sizeof(help), "%s#%s", kHelpPath, spec.anchor);
    else
        help[0] = '\0';
    const char *help_path = spec.anchor ? help : nullptr;
    const char *title = axGetString(spec.title_key);
    if (spec.kind == kCheckKind) {
        // The box is known by its component name here, so renaming it in the table without
        // changing this line would lose its restart warning.
        const bool swap = strcmp(spec.name, "altCtrlSwapButton") == 0;
        // The width is the title's own plus the room for the indicator: a title 120 wide gives 120
        // + 23 = 143.
        return axCreateCheckBox(parent, spec.name, "STitle", title, "iWidth",
                                axGetControlStringWidth(title) + kCheckIndicatorWidth, "SHelpPath", help_path,
                                "FCallbackFunc", swap ? altCtrlSwapCB : nullptr, "PCallbackData", nullptr,
                                nullptr);
    }
    // The wider of the two wins: a row asking for 160 in a tab whose titles need 190 gets 190, and
    // all values of the tab that ask for no more line up there.
    const int offset = std::max(spec.offset, value_column);
    // A unit beginning with "OV_" is a key of the string table and is translated; others, such as
    // "Hz", are shown as they stand. No unit becomes an empty text.
    const char *unit =
        spec.unit ? (strncmp(spec.unit, "OV_", 3) == 0 ? axGetString(spec.unit) : spec.unit) : "";
    int type = AX_PARAM_FIELD_TEXT;
    if (spec.kind == kComboKind) type = AX_PARAM_FIELD_COMBO;
    if (spec.kind == kFontKind) type = AX_PARAM_FIELD_FONT;
    if (spec.kind == kFolderKind) type = AX_PARAM_FIELD_DIRECTORY;
    const char *const *list = spec.list;
    // The drivers are known only at run time, so the list is fetched when the field is made and
    // not stored in the table.
    if (spec.name && strcmp(spec.name, "audioDriverComboBox") == 0) list = getAudioDriverList();
    if (spec.kind == kFolderKind)
        return axCreateParamField(parent, spec.name, 0, "STitle", title, "eFieldType", type, "bEditable", 1,
                                  "iFieldOffset", offset, "iFieldSize", spec.size, "iDimensionSize", 60,
                                  "SHelpPath", help_path, nullptr);
    // An editable combo takes typed text, and the others only a choice from the list. It starts
    // with nothing selected; fillFields sets the value afterwards.
    if (spec.kind == kComboKind)
        return axCreateParamField(parent, spec.name, 0, "STitle", title, "SDimension", unit, "eFieldType",
                                  type, "bEditable", spec.editable, "bSelectOnly", spec.editable ? 0 : 1,
                                  "LListStrings", listArg(list), "iSelectedListIndex", -1, "iFieldOffset",
                                  offset, "iFieldSize", spec.size, "SHelpPath", help_path, nullptr);
    return axCreateParamField(parent, spec.name, 0, "STitle", title, "SDimension", unit, "eFieldType", type,
                              "bEditable", spec.kind == kFontKind ? 0 : 1, "iFieldOffset", offset,
                              "iFieldSize", spec.size, "SHelpPath", help_path, nullptr);
}

// Builds the dialog into g_dialog, whose record must already hold the configuration. It returns
// false at the first component that cannot be made and leaves what exists in place;
// ovGetPreferenceDialog then destroys it.
bool buildDialog(void)
{
    OvPreferenceDialogRec *record = &g_dialog.record;
    record->dialog = axCreateDialogBox("preferenceDialog", "STitle", axGetString("OV_PREFERENCE_TITLE"),
                                       "eDialogBoxButtonType", 5, "eCloseStyle", 1, "bSpacingOn", 1,
                                       "bHelpButtonVisible", 1, "SHelpPath", kHelpPath, "FCallbackFunc",
                                       ovPopdownPreferenceDialogCB, "PCallbackData", record, nullptr);
    if (!record->dialog) return false;
    // Kept before anything else can fail, because the clean-up after a failed build asks alive(),
    // which needs the serial.
    g_dialog.serial = axGetComponentSerial(record->dialog);
    record->tab_box = axCreateTabBox(record->dialog, "preferenceTabBox", 460, "bSpacingOn", 1, nullptr);
    if (!record->tab_box) return false;
    AxComponent *tabs[kTabCount] = {};
    for (int t = 0; t < kTabCount; t++) {
        char help[256];
        snprintf(help, sizeof(help), "%s#%s", kHelpPath, kTabs[t].anchor);
        tabs[t] = axAddTabItem(record->tab_box, kTabs[t].name, -1, "STitle", axGetString(kTabs[t].title_key),
                               "bSpacingOn", 1, "SHelpPath", help, nullptr);
        if (!tabs[t]) return false;
    }
    const OvWaveStateRec *state = stateOf(record->config);
    // The columns are worked out once for each tab before the fields are made, as measuring needs
    // all the titles of a tab.
    int value_columns[kTabCount];
    for (int t = 0; t < kTabCount; t++) value_columns[t] = valueColumnOf(t);
    for (int f = 0; f < kFieldCount; f++) {
        // Threads are offered only where the engine can run them.
        if (f == kUseThread && state->thread_safe != 1) continue;
        const int tab = fieldSpecs()[f].tab;
        g_dialog.fields[f] = createField(tabs[tab], fieldSpecs()[f], value_columns[tab]);
        if (!g_dialog.fields[f]) return false;
    }
    axMapTabItem(record->tab_box, 0);
    return true;
}

// --- Filling from the settings ---

const char *formatTextOf(const char *format)
{
    for (int i = 0; kFormatTexts[i]; i++)
        if (axStrCaseCmp(format, kFormatTexts[i]) == 0 || axStrCaseCmp(format, kFormatKeywords[i]) == 0)
            return kFormatTexts[i];
    return nullptr;
}

void setSize(AxComponent *field, int width, int height)
{
    char text[64];
    snprintf(text, sizeof(text), "%dx%d", width, height);
    axSetTextString(field, text);
}

void setNumber(AxComponent *field, const char *format, double value)
{
    char text[64];
    snprintf(text, sizeof(text), format, value);
    axSetTextString(field, text);
}

// A list field shows the setting's entry, or nothing when it has none.
void selectText(AxComponent *field, const char *text)
{
    if (axFindListItem(field, text) >= 0)
        axSelectListItem(field, text);
    else
        axSetSelectedListIndex(field, -1);
}

// Puts the settings into the components: first the fields bound in the table, in one loop, then
// those that need a conversion, by name. The filling mark is held for the whole run so that
// altCtrlSwapCB stays silent.
void fillFields(OvConfigRec *config)
{
    AxComponent **f = g_dialog.fields;
    OvWaveStateRec *state = stateOf(config);
    g_dialog.filling = 1;
    for (int i = 0; i < kFieldCount; i++) {
        const FieldSpec &spec = fieldSpecs()[i];
        if (!f[i]) continue;
        // Only 1 shows as checked. A flag holding another value appears unchecked and is stored as
        // 0 by the next OK or Apply.
        if (spec.kind == kCheckKind && spec.flag) axSetToggleState(f[i], *spec.flag(config) == 1 ? 1 : 0);
        if (spec.kind != kCheckKind && spec.text) axSetTextString(f[i], spec.text(config));
    }
    axSetToggleState(f[kUseToolBar], config->no_tool_bar != 1 ? 1 : 0);
    const char *format = formatTextOf(config->file_format);
    selectText(f[kFormat], format ? format : "");
    char bits[OV_DB_STRING_SIZE];
    // The code is turned into the list's spelling first: 16 selects "16", and 33 selects "32
    // (float)".
    selectText(f[kBits], ovSampBitToString(bits, config->bits_per_sample));
    // Whole rates as the list writes them; a fractional one in full, so that
    // OK does not round a rate the user never touched.
    setNumber(f[kSampRate], config->samp_freq == std::floor(config->samp_freq) ? "%.0f" : "%.10g",
              config->samp_freq);
    setNumber(f[kChannel], "%.0f", config->num_channel);
    // Entry 0 keeps the colours the settings have now.
    axSetSelectedListIndex(f[kLook], 0);
    axSetTextString(f[kFont], config->canvas_font);
    setSize(f[kSize], config->window_width, config->window_height);
    setSize(f[kPrintSize], config->print_width, config->print_height);
    setNumber(f[kInfoWidth], "%.0f", config->info_area_width);
    selectText(f[kAudioDriver], state->audio_driver);
    setNumber(f[kBufferSize], "%.0f", config->audio_buffer_size);
    // An index outside 0 to 4 shows no choice; applyFields then reads -1 and keeps the stored
    // value.
    axSetSelectedListIndex(f[kAutosaveIdType], config->autosave_id_type >= 0 && config->autosave_id_type <= 4
                                                   ? config->autosave_id_type
                                                   : -1);
    g_dialog.filling = 0;
}

// --- Applying ---

// A text that cannot be read as the value, or a value the program could
// not work with (no channels, a rate of 0, a window no screen holds, a
// buffer that would not be allocated), leaves its setting as it was.

void readRate(AxComponent *field, double *setting)
{
    double rate = 0.0;
    if (parseNumber(textOf(field), &rate) && rate > 0.0 && rate <= AX_WAVE_MAX_SAMP_RATE) *setting = rate;
}

void readWholeNumber(AxComponent *field, int low, int high, int *setting)
{
    // The bounds are inclusive and are tested before the cast to int, so a number too large for an
    // int is refused and not wrapped.
    long number = 0;
    if (parseInteger(textOf(field), &number) && number >= low && number <= high)
        *setting = static_cast<int>(number);
}

// A size text in one of the three forms; each number above 0 replaces the
// old one.
void readSizeField(AxComponent *field, int *width, int *height)
{
    const std::string text = textOf(field);
    int w = 0;
    int h = 0;
    // One number over the limit rejects the whole text: "20000x600" changes nothing. A zero or
    // negative one only drops itself: "800x0" sets the width and keeps the height.
    if (!readSize(text.c_str(), &w, &h) || w > kMaxWindowSize || h > kMaxWindowSize) return;
    if (w > 0) *width = w;
    if (h > 0) *height = h;
}

// A text longer than its setting holds is not cut (a cut command or folder
// would name another): the setting keeps its text.
void copyText(char *setting, int size, const std::string &text)
{
    // The size counts the terminating zero, so a buffer of 16 takes 15 characters and refuses 16.
    if (text.size() < static_cast<size_t>(size)) axStrCopy(setting, size, text.c_str());
}

// Check boxes and the free texts; returns 1 when a label setting changed.
int applyBoundFields(OvConfigRec *config)
{
    int label_changed = 0;
    for (int i = 0; i < kFieldCount; i++) {
        const FieldSpec &spec = fieldSpecs()[i];
        AxComponent *component = g_dialog.fields[i];
        if (!component) continue;
        int before = 0;
        std::string old_text;
        if (spec.kind == kCheckKind && spec.flag) {
            before = *spec.flag(config);
            *spec.flag(config) = toggleOf(component);
            // Compared after the write, and only for the label tab: its settings change what the
            // label lists show, and applyFields updates those lists on this result.
            if (spec.tab == kLabelTab && before != *spec.flag(config)) label_changed = 1;
        } else if (spec.kind != kCheckKind && spec.text) {
            old_text = spec.text(config);
            copyText(spec.text(config), spec.text_size, textOf(component));
            if (spec.tab == kLabelTab && old_text != spec.text(config)) label_changed = 1;
        }
    }
    return label_changed;
}

// The window from which the dialog was last opened, as ovPopupPreferenceDialogCB noted it. It may
// be NULL, and the top level is looked up in the same way in both places so that they agree.
OvWindowRec *currentWindow(OvConfigRec *config)
{
    OvTopLevelRec *top = config->top_level ? config->top_level : ovGetTopLevelRec();
    return top ? top->dialog_window : nullptr;
}

void applyLook(OvConfigRec *config)
{
    const int look = axGetSelectedListIndex(g_dialog.fields[kLook]);
    // The same order as the columns of ovLookTable, and the loop below relies on it.
    char *const colors[6] = {config->wave_fg,  config->wave_bg,   config->point_fg,
                             config->label_fg, config->string_fg, config->scale_fg};
    if (look >= 1 && look < OV_NUM_LOOK) {
        for (int c = 0; c < 6; c++) axStrCopy(colors[c], OV_CONFIG_TEXT_SIZE, ovLookTable[look].colors[c]);
        // The graphics are made anew only after all six names are in the settings, since they are
        // made from the configuration.
        ovCreateGraphics(config);
        return;
    }
    const std::string font = textOf(g_dialog.fields[kFont]);
    // An unchanged font skips the rebuilding of the graphics.
    if (font != config->canvas_font) {
        copyText(config->canvas_font, OV_CONFIG_TEXT_SIZE, font);
        ovCreateGraphics(config);
    }
}

// Moves the fields into the settings and then brings the engine, the audio library and the windows
// up to date. The order matters: the bound fields come first, because the play flag and play
// command passed on below are among them, and the windows are updated last, from finished
// settings.
void applyFields(OvConfigRec *config)
{
    AxComponent **f = g_dialog.fields;
    OvWaveStateRec *state = stateOf(config);
    const int label_changed = applyBoundFields(config);
    const std::string format = textOf(f[kFormat]);
    // An empty field means that the stored format matched no entry when the dialog was filled.
    // Writing it back would erase a setting the user never saw, so it is skipped; the bits and the
    // driver are treated alike.
    if (!format.empty()) copyText(config->file_format, OV_CONFIG_TEXT_SIZE, format);
    const std::string bits = textOf(f[kBits]);
    if (!bits.empty()) config->bits_per_sample = ovStringToSampBit(bits.c_str());
    readRate(f[kSampRate], &config->samp_freq);
    readWholeNumber(f[kChannel], 1, AX_WAVE_MAX_NUM_CHANNEL, &config->num_channel);
    const std::string driver = textOf(f[kAudioDriver]);
    if (!driver.empty()) copyText(state->audio_driver, OV_STATE_NAME_SIZE, driver);
    readWholeNumber(f[kBufferSize], 1, kMaxBufferSize, &config->audio_buffer_size);
    const int id_type = axGetSelectedListIndex(f[kAutosaveIdType]);
    if (id_type >= 0) config->autosave_id_type = id_type;
    // What the engine and the audio library keep of their own.
    state->play_by_device = config->use_play != 1 ? 1 : 0;
    axSetPlayCommand(config->play_command);
    // Copied from the setting and not from the field, so the engine gets the old size when the
    // typed one was refused.
    state->audio_buffer_size = config->audio_buffer_size;
    readSizeField(f[kSize], &config->window_width, &config->window_height);
    readSizeField(f[kPrintSize], &config->print_width, &config->print_height);
    // Remembered because the width may be refused or typed unchanged; only a real change takes the
    // path for resized info areas below.
    const int old_width = config->info_area_width;
    readWholeNumber(f[kInfoWidth], 1, kMaxInfoAreaWidth, &config->info_area_width);
    const bool width_changed = config->info_area_width != old_width;
    config->no_tool_bar = toggleOf(f[kUseToolBar]) ? 0 : 1;
    OvWindowRec *window = currentWindow(config);
    ovShowAllToolBar(window, config->no_tool_bar ? 0 : 1);
    applyLook(config);
    if (window) {
        if (label_changed) ovUpdateAllLabelList(window);
        if (width_changed)
            ovUpdateAllInfoAreaWidth(window);
        else
            ovDrawAllWave(window);
    }
}

} // namespace

// Returns the one dialog, building and filling it when none is alive. A later call only changes
// which configuration OK writes to: the fields are not filled again. NULL comes back for a missing
// configuration or a failed build.
OvPreferenceDialogRec *ovGetPreferenceDialog(OvConfigRec *config)
{
    if (!config) return nullptr;
    if (!alive()) {
        g_dialog = DialogState{};
        // Set before the build, which reads the engine state through this configuration.
        g_dialog.record.config = config;
        if (!buildDialog()) {
            // A partly built dialog is destroyed before the state is cleared, since clearing drops
            // the only pointer to it kept here.
            if (g_dialog.record.dialog && alive()) axDestroyComponent(g_dialog.record.dialog, 0);
            g_dialog = DialogState{};
            return nullptr;
        }
        fillFields(config);
    }
    g_dialog.record.config = config;
    return &g_dialog.record;
}

void ovPopupPreferenceDialogCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window || !window->config) return;
    OvTopLevelRec *top = window->config->top_level ? window->config->top_level : ovGetTopLevelRec();
    // The dialog is shared by the windows, so the one that opened it is noted at each showing;
    // applyFields updates from that window.
    if (top) top->dialog_window = window;
    OvPreferenceDialogRec *record = ovGetPreferenceDialog(window->config);
    if (!record) return;
    // Stays at -1 until OK, Apply or Cancel is pressed, so a reader can tell that no answer has
    // been given yet.
    record->reason = -1;
    axPopupWindow(record->dialog);
}

void ovPopdownPreferenceDialogCB(AxComponent *component, void *data)
{
    auto *record = static_cast<OvPreferenceDialogRec *>(data);
    // The record's address is that of the static state and outlives the dialog, so comparing it is
    // not enough: the dialog must be alive too before its fields are read.
    if (!record || record != &g_dialog.record || !alive() || !record->config) return;
    const int reason = axGetCallbackReason(component);
    if (reason != AX_CR_OK && reason != AX_CR_APPLY && reason != AX_CR_CANCEL) return;
    record->reason = reason;
    // Apply leaves the dialog up for further changes. OK hides it first and then applies; the
    // fields can still be read because the dialog is popped down and not destroyed. Cancel changes
    // no setting.
    if (reason != AX_CR_APPLY) axPopdownWindow(record->dialog);
    if (reason != AX_CR_CANCEL) applyFields(record->config);
}

// Reads a size typed in one of the three forms into whichever outputs are given. Returns 1 when at
// least one number was stored: "640x0" stores the width alone, and "0x0" or unreadable text gives
// 0 and leaves both outputs as they were.
int ovGetSizeFromTextField(AxComponent *text, int *width, int *height)
{
    // The text as typed now, not the copy the component kept when set.
    char *value = text ? xaxGetTextString(text) : nullptr;
    int w = 0;
    int h = 0;
    const bool read = value && readSize(value, &w, &h);
    axFree(value);
    if (!read) return 0;
    int stored = 0;
    if (w > 0 && width) {
        *width = w;
        stored = 1;
    }
    if (h > 0 && height) {
        *height = h;
        stored = 1;
    }
    return stored;
}

// Percent of full amplitude to decibels: 100 gives "0.000", and 50 gives 20 * log10(0.5), written
// "-6.021". The buffer must hold OV_DB_STRING_SIZE characters, and it is also the result.
char *percentageTodBString(char *buffer, double percent)
{
    // Written as a negated comparison so that a NaN also ends as "-Inf", along with zero and
    // negative values, and none of them reaches the logarithm.
    if (!(percent > kMinusInfinityPercent))
        snprintf(buffer, OV_DB_STRING_SIZE, "-Inf");
    else
        snprintf(buffer, OV_DB_STRING_SIZE, "%.3f", 20.0 * std::log10(percent / 100.0));
    return buffer;
}

// The way back from decibels: "-6.0" gives 100 * 10^(-0.3), about 50.12. Equal min and max mean no
// limits; otherwise the result is held between them, so with 60 and 90 the same text gives 60.
// Text without a number counts as 0 dB, which is 100 percent before the limits.
double ovDBStringToPercentage(const char *text, double min, double max)
{
    const char *start = text ? axSkipBlank(text) : "";
    // Silence is tested first, in any case of letters, since it has no finite decibel number. It
    // gives the lower limit, or 0 when there are no limits.
    if (axStrNCaseCmp(start, "-Inf", 4) == 0) return min == max ? 0.0 : min;
    double percent = 100.0 * std::pow(10.0, atof(start) / 20.0);
    if (min != max) percent = percent < min ? min : (percent > max ? max : percent);
    return percent;
}

// Writes a sample format code as the list spells it; codes other than that of 32-bit float are
// simply their number of bits. The buffer needs OV_DB_STRING_SIZE characters.
char *ovSampBitToString(char *buffer, int bits)
{
    if (bits == kFloatBits)
        snprintf(buffer, OV_DB_STRING_SIZE, "%s", kFloatBitsText);
    else
        snprintf(buffer, OV_DB_STRING_SIZE, "%d", bits);
    return buffer;
}

int ovStringToSampBit(const char *text)
{
    if (!text) return 0;
    // Must come before atoi, which would stop at the blank and return 32, the code of the integer
    // format.
    if (strcmp(text, kFloatBitsText) == 0) return kFloatBits;
    return atoi(text);
}

// Asks the audio library once and keeps the list for the rest of the run, so a device added later
// does not appear. The list belongs to this function and callers must not free it.
char **getAudioDriverList(void)
{
    static char **list = nullptr;
    if (list) return list;
    const int count = axGetNumAudioDevice(nullptr);
    // One slot is added for the closing NULL, and a negative count is taken as 0, so the list is
    // then just that NULL.
    list = static_cast<char **>(xaxMalloc(static_cast<int>(sizeof(char *)) * ((count > 0 ? count : 0) + 1)));
    int n = 0;
    // A device without a name is left out and the next one takes its slot: a gap would hold NULL
    // and end the list early.
    for (int i = 0; i < count; i++)
        if (char *name = xaxGetAudioDeviceName(nullptr, i)) list[n++] = name;
    list[n] = nullptr;
    return list;
}
