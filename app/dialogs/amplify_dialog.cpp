// The amplify dialog: a rate dialog whose rate multiplies the selection.

#include "app/dialogs/amplify_dialog.h"

#include "app/dialogs/edit_dialog_values.h"
#include "app/dialogs/rate_change_dialog.h"
#include "app/wave/edit_types.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/window_rec.h"

namespace {

// Scales a window's selection by a rate the user picks in percent or dB: the callback checks for a
// wave, fetches the dialog kept in one shared slot, asks for the rate and passes it to the edit
// command.
OvRateChangeDialogSlot g_amplify;

OvRateChangeDialogRec *amplifyDialog(void)
{
    static const char *const kRates[] = {"50", "80", "90", "100", "110", "120", "150", "200", nullptr};
    static const char *const kDecibels[] = {"-6.0", "-3.0", "-2.0", "-1.0", "0.0",
                                            "1.0",  "2.0",  "3.0",  "6.0",  nullptr};
    return ovKeptRateChangeDialog(&g_amplify, "OV_AMPLIFY_DIALOG_TITLE", "OV_AMPLIFY_RATE_LABEL", kRates,
                                  "OV_AMPLIFY_DB_LABEL", kDecibels, 300.0);
}

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

} // namespace

void ovPopupAmplifyDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!ovDialogWindowHasWave(window)) return;
    OvRateChangeDialogRec *record = amplifyDialog();
    double rate = 100.0;
    if (!record || !ovPopupRateChangeDialog(record, &rate)) return;
    // The dialog works in percent, the edit in factors: 150 becomes 1.5, and the starting 100
    // becomes 1.0.
    editWindow(window, OV_EDIT_AMPLIFY, window->sel_st, window->sel_ed, 0, rate / 100.0, 0.0);
}
