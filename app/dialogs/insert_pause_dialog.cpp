// The insertion of a pause at the cursor: a string dialog asking its
// length in the settings' time format.

#include "app/dialogs/insert_pause_dialog.h"

#include <cmath>
#include <cstdint>

#include "app/dialogs/edit_dialog_values.h"
#include "app/dialogs/string_change_dialog.h"
#include "app/settings/config.h"
#include "app/wave/edit_types.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_access.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "base/memory.h"

namespace {

// Time format of the settings that counts in points.
constexpr int kPointTimeFormat = 2;

OvStringChangeDialogSlot g_pause;

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

// The pause's unit and its length in points of the window's wave; 0 for
// a text that does not parse, -1 for a length out of range.
const char *pauseUnit(int time_format)
{
    if (time_format == 1 || time_format == 4) return "msec";
    if (time_format == kPointTimeFormat) return "points";
    return "sec";
}

int pausePoints(OvWindowRec *window, int time_format, const char *text, int64_t *points)
{
    double value = 0.0;
    if (!ovStringToLabelTime(text, time_format, &value)) return 0;
    if (!std::isfinite(value) || value < 0.0) return -1;
    // A length in points is already what the edit takes; the others are
    // seconds of the window's wave.
    double rate = ovGetSampRate(window->wave);
    double count = time_format == kPointTimeFormat ? std::floor(value + 0.5) : value * rate;
    // The lengthened document must still fit the counts of its file: a
    // longer pause is a typing slip that would fill the disk.
    const int64_t room = kOvMaxDocumentPoints - ovGetTotalLength(window->wave);
    if (!std::isfinite(count) || count > static_cast<double>(room)) return -1;
    *points = time_format == kPointTimeFormat ? static_cast<int64_t>(count) : ovDimToSamp(window, value);
    if (*points > room) return -1;
    return 1;
}

} // namespace

void ovInsertPauseDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!ovDialogWindowHasWave(window)) return;
    OvWaveRec *wave = window->wave;
    const int64_t point = window->point;
    if (point < 0 || point > ovGetTotalLength(wave)) return;
    const int time_format = window->config ? window->config->time_format : ovConfig.time_format;
    OvStringChangeDialogRec *record = ovKeptStringChangeDialog(&g_pause, "OV_INSERT_PAUSE_DIALOG_TITLE",
                                                               "OV_PAUSE_LABEL", "points", 100, 140);
    char *text = ovPopupStringChangeDialog(record, pauseUnit(time_format), "0");
    if (!text) return;
    int64_t points = 0;
    const int result = window->wave == wave ? pausePoints(window, time_format, text, &points) : 0;
    axFree(text);
    if (result < 0) {
        ovShowParameterError(window->frame, record->text);
        return;
    }
    if (result == 1 && points > 0) editWindow(window, OV_EDIT_INSERT_PAUSE, point, points, 0, 0.0, 0.0);
}
