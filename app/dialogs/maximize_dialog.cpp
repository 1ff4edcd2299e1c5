// The maximize dialog: a rate dialog whose rate is of the largest value a
// sample can hold; the whole document is amplified to it.

#include "app/dialogs/maximize_dialog.h"

#include "app/dialogs/edit_dialog_values.h"
#include "app/dialogs/rate_change_dialog.h"
#include "app/strings/string_tables.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/redraw.h"
#include "toolkit/core/dialog.h"

namespace {

OvRateChangeDialogSlot g_maximize;

OvRateChangeDialogRec *maximizeDialog(void)
{
    static const char *const kRates[] = {"50", "60", "70", "80", "90", "100", nullptr};
    static const char *const kDecibels[] = {"-6.0", "-3.0", "-2.0", "-1.0", "-0.5", "0.0", nullptr};
    return ovKeptRateChangeDialog(&g_maximize, "OV_MAXIMIZE_DIALOG_TITLE", "OV_MAXIMIZE_RATE_LABEL", kRates,
                                  "OV_MAXIMIZE_DB_LABEL", kDecibels, 100.0);
}

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

// The amplitude range seen in the version, computed by reading it when it
// is not known yet; false when it cannot be had.
bool knownAmplitudeRange(OvWindowRec *window)
{
    OvWaveRec *wave = window->wave;
    if (ovIsAmplitudeRangeValid(wave)) return true;
    ovReloadWave(window, wave, 0, 0);
    return ovIsAmplitudeRangeValid(wave) == 1;
}

double largestSampleValue(OvWaveRec *wave)
{
    return ovIsWaveDouble(wave) ? 1.0 : ovGetMaxSampleValue(ovGetSampBit(wave));
}

} // namespace

void ovPopupMaximizeDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!ovDialogWindowHasWave(window)) return;
    OvWaveRec *wave = window->wave;
    // An unknown range reads as 0 .. -1: it is computed before it is used.
    if (!knownAmplitudeRange(window)) {
        axDisplayError(window->frame, axGetString("OV_ERROR_TITLE"), "%s",
                       axGetString("OV_EDIT_ERROR_MESSAGE"));
        return;
    }
    const double absmax = ovGetAbsMaxAmplitude(wave);
    if (!(absmax > 0.0)) {
        axDisplayErrorNoTitle(window->frame, "%s", axGetString("OV_MAXIMUM_VALUE_TOO_SMALL_ERROR_MESSAGE"));
        return;
    }
    OvWaveStateRec *state = ovDialogWaveState(window);
    if (ovIsWaveDouble(wave) && !state->float_normalized) {
        int answer = axCreateMessageBox(
            window->frame, nullptr, axGetString("OV_ASSUME_FLOAT_NORMALIZED_WARNING_MESSAGE"), "eDialogType",
            AX_DIALOG_WARNING, "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
        if (answer != AX_RESPONSE_YES) return;
        state->float_normalized = 1;
    }
    const double largest = largestSampleValue(wave);
    OvRateChangeDialogRec *record = maximizeDialog();
    double rate = absmax * 100.0 / largest;
    if (!record || !ovPopupRateChangeDialog(record, &rate)) return;
    if (window->wave != wave || ovGetTotalLength(wave) <= 0) return;
    editWindow(window, OV_EDIT_AMPLIFY, 0, ovGetTotalLength(wave) - 1, 0, largest * rate / 100.0 / absmax,
               0.0);
}
