// The rate dialog: a track bar, a percent field and a dB field kept in
// step. The amplify and maximize dialogs are two of them.

#include "app/dialogs/rate_change_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/dialogs/edit_dialog_values.h"
#include "app/dialogs/preference_dialog.h"
#include "app/window/view/text_room.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Above the OV_DB_STRING_SIZE bytes that percentageTodBString asks of its buffer; keep it so if
// either size changes.
constexpr int kTextSize = 128;

// The control itself or one of the components a parameter field is made of.
bool isPartOf(AxComponent *source, AxComponent *control)
{
    // A null source means the change came from code, not from a control, so it matches none of
    // them and all three get refreshed.
    if (!source || !control) return false;
    if (source == control) return true;
    // A callback may name an inner component instead of the parameter field itself, so the field's
    // parts count as the field too.
    if (!axIsParamField(control)) return false;
    AxParamFieldPart *p = AX_PARAM_FIELD(control);
    return source == p->field || source == p->value_component;
}

double clampRate(const OvRateChangeDialogRec *record, double rate)
{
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
    // Only the first four characters are compared, so text after them is ignored. Silence has no
    // finite dB value and maps to the lower limit.
    if (axStrNCaseCmp(start, "-Inf", 4) == 0) {
        *percent = record->minimum;
        return true;
    }
    // With -6 dB the result is 100 x 10^(-0.3), about 50.12 %; +20 dB gives 1000 %, cut to the
    // maximum if that is lower. On false, percent is left unset.
    double db = 0.0;
    if (!ovReadDialogNumber(text, &db)) return false;
    *percent = clampRate(record, 100.0 * std::pow(10.0, db / 20.0));
    return true;
}

// A rate the dialog may hand on: a finite number, not negative.
bool isValidRate(double rate) { return std::isfinite(rate) && rate >= 0.0; }

} // namespace

// The serial noted at build time is checked with the pointer, because the address of a destroyed
// dialog can be reused by another component.
bool ovIsRateChangeDialogKept(const OvRateChangeDialogSlot *slot)
{
    return slot->record && ovIsDialogAlive(slot->record->dialog, slot->serial);
}

// The slot owns the record. While its dialog lives, the same record comes back and the other
// arguments are ignored, so a different maximum has no effect until a rebuild. A failed build
// leaves a null record and serial 0, and the next call tries again.
OvRateChangeDialogRec *ovKeptRateChangeDialog(OvRateChangeDialogSlot *slot, const char *title_key,
                                              const char *rate_key, const char *const *rate_list,
                                              const char *db_key, const char *const *db_list, double maximum)
{
    if (ovIsRateChangeDialogKept(slot)) return slot->record;
    delete slot->record;
    slot->record = rateChangeDialog(axGetString(title_key), axGetString(rate_key), rate_list,
                                    axGetString(db_key), db_list, maximum);
    slot->serial = slot->record ? axGetComponentSerial(slot->record->dialog) : 0;
    return slot->record;
}

// The usual column of the rate dialogs' values; a longer title (in
// another language) moves it right.
constexpr int kRateFieldOffset = 120;

OvRateChangeDialogRec *rateChangeDialog(const char *title, const char *rate_label,
                                        const char *const *rate_list, const char *db_label,
                                        const char *const *db_list, double maximum)
{
    // The braces zero the control pointers. The failure check below relies on that, and so does
    // updateRateChangeDialog, which does nothing until all three controls exist.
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
        // The bar works in whole percent, so a maximum of 250.4 ends it at 250.
        int top = static_cast<int>(std::lround(maximum));
        r->track_bar = axCreateParamField(
            // A blank title: a row without one would show its component name.
            r->dialog, "rateChangeTrackBar", 0, "STitle", " ", "iFieldOffset", offset, "eFieldType",
            AX_PARAM_FIELD_TRACK, "bShowScale", 1, "bShowValue", 1, "bTrackCallbackOn", 1, "iMinimum", 0,
            "iMaximum", top, "iValue", 100 < top ? 100 : top, "FCallbackFunc", rateChangeTrackBarCB,
            "PCallbackData", r, nullptr);
        r->rate_combo =
            axCreateParamField(r->dialog, "rateChangeRateCombo", 0, "STitle", rate_label, "iFieldOffset",
                               offset, "SDimension", "%", "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 1,
                               "LListStrings", ovDialogListArg(rate_list), "iSelectedListIndex", -1,
                               "FCallbackFunc", ovRateChangeRateComboCB, "PCallbackData", r, nullptr);
        r->db_combo = axCreateParamField(
            r->dialog, "rateChangedBCombo", 0, "STitle", db_label, "iFieldOffset", offset, "SDimension", "dB",
            "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", 1, "LListStrings", ovDialogListArg(db_list),
            "iSelectedListIndex", -1, "FCallbackFunc", ovRateChangedBComboCB, "PCallbackData", r, nullptr);
    }
    if (!r->dialog || !r->track_bar || !r->rate_combo || !r->db_combo) {
        // The dialog goes before the record, since its callbacks hold the record as their data.
        if (r->dialog) axDestroyComponent(r->dialog, 0);
        delete r;
        return nullptr;
    }
    // Starts the fields at 100.0 %, 0.000 dB and 100 on the bar, or at the maximum if that is
    // below 100.
    updateRateChangeDialog(nullptr, r, r->rate);
    return r;
}

// Returns 1 and writes rate only after OK; otherwise the caller's value stays as it was. The
// result is read right after axPopupWindow, so that call has to last until the dialog closes.
int ovPopupRateChangeDialog(OvRateChangeDialogRec *record, double *rate)
{
    if (!record || !record->dialog || !rate) return 0;
    // Clears the last showing's reason, so an old OK cannot be taken for a new one.
    record->reason = -1;
    record->rate = *rate;
    updateRateChangeDialog(nullptr, record, *rate);
    axPopupWindow(record->dialog);
    if (record->reason != AX_CR_OK) return 0;
    *rate = record->rate;
    return 1;
}

// Brings the controls in step with one rate, except the one the change came from, so text being
// typed is not rewritten. Typing 50 in the percent field sets -6.021 dB and 50 on the bar.
void updateRateChangeDialog(AxComponent *source, OvRateChangeDialogRec *record, double rate)
{
    if (!record || record->updating) return;
    if (!record->track_bar || !record->rate_combo || !record->db_combo) return;
    // Setting a control may run its callback, which would come back here; the flag stops that and
    // must be cleared on every way out past this point.
    record->updating = 1;
    rate = clampRate(record, rate);
    record->rate = rate;
    char text[kTextSize];
    if (!isPartOf(source, record->db_combo))
        axSetTextString(record->db_combo, percentageTodBString(text, rate));
    if (!isPartOf(source, record->rate_combo)) {
        // OK reads this text back, so one decimal is what the caller gets: -6 dB typed in the dB
        // field returns 50.1.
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
    // An unfinished number leaves the other controls alone. With a maximum of 200, typing 300
    // moves them to 200 while this field keeps 300.
    if (!record || record->updating || !ovComponentNumber(component, &value)) return;
    updateRateChangeDialog(component, record, value);
}

void ovRateChangedBComboCB(AxComponent *component, void *data)
{
    OvRateChangeDialogRec *record = static_cast<OvRateChangeDialogRec *>(data);
    if (!record || record->updating) return;
    char *text = xaxGetTextString(component);
    double percent = 0.0;
    bool ok = dBTextToPercent(record, text, &percent);
    // The text is this function's to free; percent already holds the result.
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
        double rate = 0.0;
        // The rate is not limited to the maximum here; only negative and non-finite values are
        // refused.
        if (!ovComponentNumber(record->rate_combo, &rate) || !isValidRate(rate)) {
            ovShowParameterError(record->dialog, record->rate_combo);
            return;
        }
        record->rate = rate;
    }
    // Set before the window closes, because ovPopupRateChangeDialog reads it once the popup ends.
    record->reason = reason;
    axPopdownWindow(record->dialog);
}
