// The one-line string dialog: the value-change and pause dialogs are two
// of them.

#include "app/dialogs/string_change_dialog.h"

#include "app/dialogs/edit_dialog_values.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/text_field.h"

namespace {

// A dialog box with one text field hands back what the user typed. A slot keeps the built record
// between uses, and ovPopupStringChangeDialog resets the reason, fills the field, shows the box
// and then judges the result by the reason. This callback must therefore store the reason before
// it pops the dialog down; other reasons than OK and Cancel are ignored here.
void popdownStringChangeDialogCB(AxComponent *component, void *data)
{
    OvStringChangeDialogRec *record = static_cast<OvStringChangeDialogRec *>(data);
    int reason = axGetCallbackReason(component);
    if (reason != AX_CR_OK && reason != AX_CR_CANCEL) return;
    record->reason = reason;
    axPopdownWindow(record->dialog);
}

} // namespace

OvStringChangeDialogRec *ovKeptStringChangeDialog(OvStringChangeDialogSlot *slot, const char *title_key,
                                                  const char *label_key, const char *unit, int offset,
                                                  int size)
{
    if (slot->record && ovIsDialogAlive(slot->record->dialog, slot->serial)) return slot->record;
    // The component is gone but its record is still allocated, so only the record is freed; on
    // first use this deletes null, which does nothing.
    delete slot->record;
    slot->record = stringChangeDialog(axGetString(title_key), axGetString(label_key), unit, offset, size);
    slot->serial = slot->record ? axGetComponentSerial(slot->record->dialog) : 0;
    return slot->record;
}

OvStringChangeDialogRec *stringChangeDialog(const char *title, const char *label, const char *unit,
                                            int offset, int size)
{
    // The empty braces zero the text pointer, so the check below also works when no dialog box was
    // made.
    OvStringChangeDialogRec *r = new OvStringChangeDialogRec{};
    r->reason = -1;
    r->dialog = axCreateDialogBox("stringChangeDialog", "STitle", title, "eCloseStyle", 1, "FCallbackFunc",
                                  popdownStringChangeDialogCB, "PCallbackData", r, nullptr);
    if (r->dialog)
        r->text = axCreateParamField(r->dialog, "stringChangeText", 0, "STitle", label, "SDimension",
                                     unit ? unit : "", "eFieldType", AX_PARAM_FIELD_TEXT, "bEditable", 1,
                                     "iFieldOffset", offset, "iFieldSize", size, nullptr);
    if (!r->dialog || !r->text) {
        // The dialog goes first, because its callback data points to the record.
        if (r->dialog) axDestroyComponent(r->dialog, 0);
        delete r;
        return nullptr;
    }
    return r;
}

char *ovPopupStringChangeDialog(OvStringChangeDialogRec *record, const char *unit, const char *text)
{
    if (!record || !record->dialog || !record->text) return nullptr;
    // The record is reused, so an OK from the previous showing must not count for this one.
    record->reason = -1;
    if (unit) axSetParams(record->text, "SDimension", unit, nullptr);
    if (text) axSetTextString(record->text, text);
    axPopupWindow(record->dialog);
    if (record->reason != AX_CR_OK) return nullptr;
    return xaxGetTextString(record->text);
}
