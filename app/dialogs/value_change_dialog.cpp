// The change of one sample value: a string dialog showing the value at the
// cursor.

#include "app/dialogs/value_change_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/dialogs/edit_dialog_values.h"
#include "app/dialogs/string_change_dialog.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/window_rec.h"
#include "base/memory.h"

namespace {

// Lets the user retype the sample at the cursor. The value is read and formatted as text, shown in
// a kept string dialog, parsed back, checked against the sample format and handed to
// ovChangeWaveValue only if it differs from what was shown.
constexpr int kTextSize = 128;

OvStringChangeDialogSlot g_value;

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

} // namespace

void ovValueChangeCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!ovDialogWindowHasWave(window)) return;
    OvWaveRec *wave = window->wave;
    const int64_t point = window->point;
    if (point < 0 || point >= ovGetTotalLength(wave)) return;
    const int channel = window->target_channel;
    // At least 1, because it divides below. With offset 1000 and thin length 4, point 1040 reads
    // index 10.
    const int64_t thin = std::max<int64_t>(1, ovGetThinLength(wave));
    double value = 0.0;
    if (!ovGetDataValue(wave, channel, window->target_order, (point - ovGetWaveOffset(wave)) / thin, &value))
        return;
    char shown[kTextSize];
    const bool doubles = ovIsWaveDouble(wave) == 1;
    if (doubles)
        snprintf(shown, sizeof shown, "%f", value);
    else
        snprintf(shown, sizeof shown, "%ld", static_cast<long>(value));
    OvStringChangeDialogRec *record = ovKeptStringChangeDialog(&g_value, "OV_BIT_CHANGE_VALUE_DIALOG_TITLE",
                                                               "OV_VALUE_LABEL", nullptr, 80, 120);
    char *text = ovPopupStringChangeDialog(record, nullptr, shown);
    if (!text) return;
    double typed = 0.0;
    const bool parsed = ovReadDialogNumber(text, &typed);
    axFree(text);
    // The window may have received another wave while the dialog was open; the point and format
    // belong to the old one.
    if (!parsed || window->wave != wave) return;
    if (!std::isfinite(typed) || (!doubles && ovIsOutOfRange(ovGetSampBit(wave), typed))) {
        ovShowParameterError(window->frame, record->text);
        return;
    }
    // Compared with the shown text, not the sample: 0.12345678 shows as 0.123457, and an untouched
    // OK must not count as an edit.
    double before = 0.0;
    ovReadDialogNumber(shown, &before);
    if (typed != before) ovChangeWaveValue(window, channel, point, typed);
}
