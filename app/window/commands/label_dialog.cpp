// The label dialog. Times are shown in the window's time format (points
// are the time multiplied by the sampling rate); what the user typed is
// checked against the document before the store changes: a field that
// does not fit keeps the dialog open with a message.

#include "app/window/commands/label_dialog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_access.h"
#include "app/window/commands/label_search.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/text_room.h"
#include "app/window/view/window_hooks.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Runs one shared modal dialog through a single static record. ovPopupLabelDialog decides between
// inserting and changing, fills the fields, stores the window and label index in the record and
// then pops the dialog up. The OK callback reads both back from the record and hands over to
// applyFields, which parses the texts, runs checkRange and only then adds or changes the label in
// the store. Times are held in seconds and pass through timeText and parseTime, which must stay
// each other's inverse. The window pointer is valid only while the dialog is up.
constexpr const char *kHelpPath = "dialog/label.html";
constexpr int kFieldLength = 60;
constexpr int kFieldOffset = 60;
constexpr int kFieldSize = 250;
// The window's time format for points.
constexpr int kTimeFormatPoint = 2;

// The dialog's callback data is the address of this record, so it is reset by assignment and never
// moved or allocated anew.
OvLabelDialogRec g_dialog{};
// Serial of the dialog component, taken right after creation; isDialogAlive passes it along with
// the pointer, so the check does not rest on the address alone.
uint64_t g_serial = 0;

struct FieldSpec {
    const char *name;
    // A string table key, looked up when the dialog is built, not the text itself.
    const char *title_key;
    const char *help;
};

// The order matters: labelDialog stores the created fields into the record by position, 0 for the
// time up to 4 for the channel.
constexpr FieldSpec kFields[] = {
    {"labelDialogTimeField", "OV_LABEL_DIALOG_TIME_LABEL", "dialog/label.html#label_time"},
    {"labelDialogEndTimeField", "OV_LABEL_DIALOG_END_TIME_LABEL", "dialog/label.html#label_end"},
    {"labelDialogSymbolField", "OV_LABEL_DIALOG_SYMBOL_LABEL", "dialog/label.html#label_symbol"},
    {"labelDialogDataField", "OV_LABEL_DIALOG_DATA_LABEL", "dialog/label.html#label_data"},
    {"labelDialogChannelField", "OV_LABEL_DIALOG_CHANNEL_LABEL", "dialog/label.html#label_channel"},
};

// The tests run left to right, so a null window or a window with a null wave gives false before
// ovIsWaveNone is asked.
bool hasWave(OvWindowRec *window) { return window && window->wave && !ovIsWaveNone(window->wave); }

bool isDialogAlive(void) { return g_dialog.dialog && axIsComponentAlive(g_dialog.dialog, g_serial); }

AxComponent *makeField(AxComponent *dialog, const FieldSpec &spec, int offset)
{
    return axCreateParamField(dialog, spec.name, kFieldLength, "STitle", axGetString(spec.title_key),
                              "eFieldType", AX_PARAM_FIELD_TEXT, "bEditable", 1, "iFieldOffset", offset,
                              "iFieldSize", kFieldSize, "SHelpPath", spec.help, nullptr);
}

// The values' column: the usual one, or right of the longest title.
int fieldOffset(void)
{
    // One element more than there are titles; the last one stays null and ends the list.
    const char *titles[std::size(kFields) + 1] = {};
    for (size_t i = 0; i < std::size(kFields); i++) titles[i] = axGetString(kFields[i].title_key);
    return ovTitleColumnWidth(kFieldOffset, titles);
}

// Returns the living dialog or builds a new one, and null when the dialog or one of its fields
// cannot be created. Callers must set the window, the label index and the end time flag
// themselves, because a reused record still holds values of the previous opening.
OvLabelDialogRec *labelDialog(void)
{
    if (isDialogAlive()) return &g_dialog;
    // Drops the pointers left from a dialog that has since been destroyed.
    g_dialog = OvLabelDialogRec{};
    AxComponent *dialog =
        axCreateDialogBox("labelDialog", "STitle", axGetString("OV_LABEL_DIALOG_TITLE"), "ePopupStyle", 1,
                          "eCloseStyle", 1, "bHelpButtonVisible", 1, "SHelpPath", kHelpPath, "FCallbackFunc",
                          ovPopdownLabelInsertDialog, "PCallbackData", &g_dialog, nullptr);
    if (!dialog) return nullptr;
    g_serial = axGetComponentSerial(dialog);
    AxComponent *fields[5] = {};
    const int offset = fieldOffset();
    for (int i = 0; i < 5; i++) fields[i] = makeField(dialog, kFields[i], offset);
    // A single missing field gives up the whole dialog, so the rest of the code may use all five
    // field pointers without testing them.
    for (AxComponent *field : fields) {
        if (field) continue;
        axDestroyWindow(dialog);
        g_dialog = OvLabelDialogRec{};
        return nullptr;
    }
    // Set only once all fields exist: isDialogAlive tests this pointer, so a half-built dialog is
    // never taken for a usable one.
    g_dialog.dialog = dialog;
    g_dialog.time_field = fields[0];
    g_dialog.end_time_field = fields[1];
    g_dialog.symbol_field = fields[2];
    g_dialog.data_field = fields[3];
    g_dialog.channel_field = fields[4];
    g_dialog.label_index = -1;
    return &g_dialog;
}

int timeFormat(OvWindowRec *window)
{
    // A window without a configuration, or with a format outside 0 to 3, uses format 0; a stored 7
    // becomes 0 as well.
    const int format = window->config ? window->config->time_format : 0;
    return format >= 0 && format <= 3 ? format : 0;
}

// Seconds as the dialog shows them.
std::string timeText(OvWindowRec *window, double seconds)
{
    const int format = timeFormat(window);
    // Points are seconds times the rate: 0.5 s at 8000 Hz is shown as 4000.
    if (format == kTimeFormatPoint) seconds *= ovGetSampRate(window->wave);
    char buffer[OV_LABEL_TIME_STRING_SIZE];
    // A time that cannot be formatted gives an empty text, so the unfilled buffer is never read.
    if (!ovLabelTimeToString(format, buffer, seconds)) return std::string();
    return buffer;
}

// Seconds from a text of the dialog; false when it does not parse.
bool parseTime(OvWindowRec *window, const std::string &text, double *seconds)
{
    const int format = timeFormat(window);
    double value = 0.0;
    // The finite test turns away infinities and NaN that the conversion may let through; on
    // failure the caller's value keeps what it held.
    if (!ovStringToLabelTime(text.c_str(), format, &value) || !std::isfinite(value)) return false;
    // The reverse of timeText: 4000 points at 8000 Hz become 0.5 s again.
    if (format == kTimeFormatPoint) value /= ovGetSampRate(window->wave);
    *seconds = value;
    return true;
}

std::string fieldText(AxComponent *field)
{
    // The text is copied and then released here, so callers hold only the std::string; a null text
    // reads as empty.
    char *text = xaxGetTextString(field);
    std::string value = text ? text : "";
    axFree(text);
    return value;
}

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    // For "  2 " both searches stop at position 2, so the length is 2 - 2 + 1 = 1 and "2" remains.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The 0-based channel of the channel text: empty or "0" is every channel
// (-1). false for anything but a channel of the document.
bool parseChannel(const std::string &text, int num_channel, int *channel)
{
    // Trailing blanks have to go first, because the test of the end pointer below would refuse "2
    // ".
    const std::string value = trimmed(text);
    if (value.empty()) {
        *channel = -1;
        return true;
    }
    char *end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an older error
    // would otherwise be mistaken for one.
    errno = 0;
    const long number = strtol(value.c_str(), &end, 10);
    // The whole text must be a number from 0 to num_channel. With two channels "2" gives channel 1
    // and "0" gives -1, while "3", "-1" and "1x" are refused.
    if (errno != 0 || end == value.c_str() || *end != '\0' || number < 0 || number > num_channel)
        return false;
    *channel = static_cast<int>(number) - 1;
    return true;
}

// A message of a key holding one printf argument, bounded whatever the
// argument.
template <typename T> void showFormatted(AxComponent *parent, const char *key, T argument)
{
    const std::string text = ovFormatMessage(key, argument);
    // The finished text goes in as an argument of "%s", so a percent sign in it is not read as a
    // format.
    axDisplayError(parent, axGetString("OV_ERROR_TITLE"), "%s", text.c_str());
}

// The fields' values checked against the document; false after telling
// the user (the dialog stays open).
bool checkRange(OvLabelDialogRec *d, double time, double end_time, int channel_ok)
{
    OvWaveRec *wave = d->window->wave;
    // The channel comes first, so a bad channel is reported even when the times are wrong too;
    // only one message appears per attempt.
    if (!channel_ok) {
        showFormatted(d->dialog, "OV_LABEL_CHANNEL_RANGE_ERROR_MESSAGE", ovGetNumChannel(wave));
        return false;
    }
    // The end of the window's axis: seconds in a time window, hertz in a
    // frequency window, the axis unit of a document with its own axis.
    const double duration = std::max(ovSampToDim(d->window, ovGetTotalLength(wave)), 0.0);
    const bool time_ok = time >= 0.0 && time <= duration;
    // A negative end time stands for a label without an end. With a duration of 10 and a start of
    // 3, an end of 3 or 10 passes, while 2 and 11 are refused.
    const bool end_ok = end_time < 0.0 || (end_time >= time && end_time <= duration);
    if (time_ok && end_ok) return true;
    // The limit is shown through timeText, so it has the same unit and format as the text the user
    // has to correct.
    showFormatted(d->dialog, "OV_LABEL_TIME_RANGE_ERROR_MESSAGE", timeText(d->window, duration).c_str());
    return false;
}

// Applies the fields; false keeps the dialog open.
bool applyFields(OvLabelDialogRec *d)
{
    OvWindowRec *window = d->window;
    OvWaveRec *wave = window->wave;
    double time = 0.0;
    // Stays -1, meaning no end, for a point label, whose end time field is not parsed.
    double end_time = -1.0;
    if (!parseTime(window, fieldText(d->time_field), &time) ||
        (d->end_time_flag == 1 && !parseTime(window, fieldText(d->end_time_field), &end_time))) {
        axDisplayError(d->dialog, axGetString("OV_ERROR_TITLE"), "%s",
                       axGetString("OV_TIME_FORMAT_ERROR_MESSAGE"));
        return true;
    }
    int channel = -1;
    const bool channel_ok = parseChannel(fieldText(d->channel_field), ovGetNumChannel(wave), &channel);
    // All checks come before the first change to the store, so a refused entry leaves the document
    // as it was.
    if (!checkRange(d, time, end_time, channel_ok)) return false;
    const std::string symbol = fieldText(d->symbol_field);
    const std::string data = fieldText(d->data_field);
    int index = -1;
    if (d->label_index < 0) {
        index = ovAddChannelLabel(wave, channel, data.c_str(), symbol.c_str(), time, end_time);
        // The new label becomes the active one only if the store returned an index; otherwise the
        // old active label stays.
        if (index >= 0) window->active_label = index;
        ovUpdateWindowSenseLevel(window);
    } else {
        index =
            ovChangeChannelLabel(wave, d->label_index, channel, data.c_str(), symbol.c_str(), time, end_time);
        if (index >= 0) window->active_label = index;
    }
    ovUpdateLabels(window);
    return true;
}

// An insert where the window keeps one normal label changes the active
// one: its index, -1 for a real insert, or -2 when there is none to change.
int insertTarget(OvWindowRec *window)
{
    const int flags = window->label_support_flags;
    // Only a window that allows several normal labels and also labels for all channels takes a
    // further one without conditions.
    if ((flags & OV_LABEL_SUPPORT_MULTIPLE_NORMAL) && (flags & OV_LABEL_SUPPORT_ALL_CHANNEL_NORMAL))
        return -1;
    OvWaveRec *wave = window->wave;
    // The first normal label can still be inserted without the multiple flag, as long as labels
    // for all channels are allowed.
    if (ovGetNumNormalLabel(wave) <= 0 && (flags & OV_LABEL_SUPPORT_ALL_CHANNEL_NORMAL)) return -1;
    const int active = window->active_label;
    // The active label must still exist and must not be a region, since an insert here deals with
    // normal labels only.
    if (ovIsLabelIndexValid(wave, active) && !ovIsRegionLabel(wave, active)) return active;
    return -2;
}

} // namespace

// Also null after the dialog component was destroyed, so callers should ask again rather than keep
// the pointer.
OvLabelDialogRec *ovGetLabelDialog(void) { return isDialogAlive() ? &g_dialog : nullptr; }

// Settles the target before touching the dialog, so an error or a stale index opens nothing. Then
// title, sensitivity and texts are set for this opening, because the dialog keeps those of the
// last one.
void ovPopupLabelDialog(OvWindowRec *window, int index)
{
    if (!hasWave(window)) return;
    OvWaveRec *wave = window->wave;
    // The caller's negative index only asks for an insert; insertTarget may turn it into the index
    // of the active label, and the dialog then opens as a change.
    if (index < 0) index = insertTarget(window);
    if (index == -2) {
        axDisplayError(window->frame, axGetString("OV_ERROR_TITLE"), "%s",
                       axGetString("OV_FIND_ACTIVE_LABEL_ERROR_MESSAGE"));
        return;
    }
    if (index >= 0 && !ovIsLabelIndexValid(wave, index)) return;
    OvLabelDialogRec *d = labelDialog();
    if (!d) return;
    d->end_time_flag = 0;
    if (index < 0) {
        axSetParams(d->dialog, "STitle", "Insert Label", nullptr);
    } else {
        axSetParams(d->dialog, "STitle", "Change Label", nullptr);
        // The label being changed is made active and redrawn before the dialog appears, so the
        // user sees which one is meant.
        window->active_label = index;
        ovRefreshWindow(window);
        ovHookSelectLabelList(window->info_area);
        d->end_time_flag = ovIsRegionLabel(wave, index) ? 1 : 0;
    }
    axSetSensitive(d->end_time_field, d->end_time_flag);
    setLabelInsertText(d, window, index);
    axSetSensitive(d->channel_field, (window->label_support_flags & OV_LABEL_SUPPORT_CHANNEL_NORMAL) ? 1 : 0);
    // Must be set before the popup: the callback runs while axPopupWindow is still waiting and
    // reads the window and index from the record.
    d->window = window;
    d->label_index = index;
    axPopupWindow(d->dialog);
    // Modal: the dialog is down; the window may go before the next opening.
    d->window = nullptr;
}

// Takes the window as an argument because ovPopupLabelDialog calls it before the record's window
// is set.
void setLabelInsertText(OvLabelDialogRec *d, OvWindowRec *window, int index)
{
    if (!d || !hasWave(window)) return;
    OvWaveRec *wave = window->wave;
    // An index that is no longer valid is treated like a new label: the time comes from the cursor
    // and the other texts are emptied.
    if (index < 0 || !ovIsLabelIndexValid(wave, index)) {
        axSetTextString(d->time_field, timeText(window, ovSampToDim(window, window->point)).c_str());
        axSetTextString(d->end_time_field, "");
        axSetTextString(d->symbol_field, "");
        axSetTextString(d->data_field, "");
        axSetTextString(d->channel_field, "");
        return;
    }
    const OvLabelRec &label = ovGetLabels(wave)->label[index];
    axSetTextString(d->time_field, timeText(window, label.time).c_str());
    axSetTextString(d->end_time_field, label.end_time >= 0.0 ? timeText(window, label.end_time).c_str() : "");
    axSetTextString(d->symbol_field, label.string);
    axSetTextString(d->data_field, label.data);
    // Channels are stored from 0 and shown from 1, so channel 0 reads "1"; -1, for all channels,
    // leaves the field empty. parseChannel undoes exactly this.
    const std::string channel = label.channel >= 0 ? std::to_string(label.channel + 1) : std::string();
    axSetTextString(d->channel_field, channel.c_str());
}

void ovPopdownLabelInsertDialog(AxComponent *caller, void *data)
{
    OvLabelDialogRec *d = static_cast<OvLabelDialogRec *>(data);
    const int reason = axGetCallbackReason(caller);
    // Callbacks for other reasons neither apply the fields nor close the dialog.
    if (reason != AX_CR_OK && reason != AX_CR_CANCEL) return;
    // Cancel skips applyFields, and so does OK when the record has no window or its document is
    // gone; the dialog then just closes.
    if (reason == AX_CR_OK && d->window && hasWave(d->window) && !applyFields(d)) return;
    axPopdownWindow(d->dialog);
}
