// Drawing a window again: from the data already read, after reading the
// displayed range again, or every window at once; and aligning the views
// of all windows with one.

#include "app/window/view/redraw.h"

#include <algorithm>
#include <cmath>

#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/scroll.h"
#include "app/window/view/selection.h"
#include "app/window/view/sub_area.h"
#include "app/window/view/window_hooks.h"
#include "app/window/view/zoom.h"
#include "base/debug.h"

namespace {

// Reads the part of wave that the window's view covers.
void readShownRange(OvWindowRec *window, OvWaveRec *wave, int in_thread, const char *what)
{
    // The view is counted in the window's samples, and wave may be sampled differently, so both
    // ends are converted. If points 100 and 149 map to 50 and 74, the read covers 74 - 50 + 1 = 25
    // samples.
    int64_t start = ovSampToTargetSamp(window, wave, window->offset);
    if (start <= 0) start = 0;
    int64_t last = ovSampToTargetSamp(window, wave, window->offset + window->length - 1);
    // At least one sample is asked for, even when the converted end falls before the start.
    int64_t count = std::max<int64_t>(last - start + 1, 1);
    axDebug(20, "ovReloadWave", "%s: offset = %ld -> %ld, length = %ld -> %ld\n", what,
            static_cast<long>(window->offset), static_cast<long>(start), static_cast<long>(window->length),
            static_cast<long>(count));
    ovReadThinWaveRange(wave, in_thread, start, count);
    if (!in_thread) ovHookTellFileChangeLater(window, wave);
}

void redrawOne(OvWindowRec *window)
{
    ovUpdateWaveSubAreaSize(window);
    ovDrawWave(window);
    ovDrawOverview(window, 1);
}

} // namespace

int ovRedrawWave(OvWindowRec *window)
{
    if (!window) return 0;
    axDebug(20, "ovRedrawWave", "in\n");
    ovDrawWave(window);
    // Brings the horizontal bar, and with it the pixel positions of cursor and selection, in line
    // with the current offset and length.
    ovSetWindowValue(window);
    axDebug(20, "ovRedrawWave", "done\n");
    return 1;
}

int ovReloadWave(OvWindowRec *window, OvWaveRec *wave, int all_sub_areas, int in_thread)
{
    if (!window) return 0;
    if (!wave) wave = window->wave;
    ovClearAllDrawnPos(window);
    ovSetWindowValue(window);
    if (wave) readShownRange(window, wave, in_thread, "read");
    if (all_sub_areas == 1) {
        for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
            // An area showing the wave just read is passed over, which saves a second read of the
            // same range.
            if (area->wave && area->wave != wave)
                readShownRange(window, area->wave, in_thread, "read for subplot");
        }
    }
    // Drawing comes after the reads, since it works from the data they fetch.
    ovDrawWave(window);
    return 1;
}

void ovDrawAllWave(OvWindowRec *window)
{
    if (!window) return;
    redrawOne(window);
    for (OvWindowRec *other = ovGetNextWindow(window); other && other != window;
         other = ovGetNextWindow(other))
        redrawOne(other);
}

void ovAlignWindowCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window || !window->wave) return;
    // The first and last points shown are carried over as axis values, not sample numbers, so
    // windows with different sampling rates still line up.
    const double t0 = ovSampToDim(window, window->offset);
    const double t1 = ovSampToDim(window, window->offset + window->length - 1);
    for (OvWindowRec *other = ovGetNextWindow(window); other && other != window;
         other = ovGetNextWindow(other)) {
        if (!other->wave) continue;
        if (other->data_type == window->data_type) {
            int64_t offset = ovDimToSamp(other, t0);
            // Both ends are included, hence the + 1: ends at 1000 and 1999 give 1000 points. A
            // view gets at least 2 points before the cut at the document's end, which leaves 500
            // of them if the document has 1500.
            int64_t length = std::max<int64_t>(ovDimToSamp(other, t1) - offset + 1, 2);
            length = std::min(length, ovGetTotalLength(other->wave) - offset);
            ovZoomRegion(other, offset, length);
        }
        // Frequency runs along a spectrogram's vertical axis, so a frequency window sets the
        // amplitude range there, as fractions of half the sampling rate. At 16000 Hz, a view from
        // 2000 to 4000 Hz becomes 0.25 to 0.5.
        if (window->data_type == OV_WINDOW_FREQUENCY_DATA && ovIsSpectrogramShown(other)) {
            const double nyquist = other->wave->samp_rate / 2.0;
            if (nyquist > 0.0)
                ovSetWindowAmpMinMax(other, ovGetTargetWave(other), t0 / nyquist, t1 / nyquist);
        }
    }
}

// The difference is measured against length alone, so swapping the arguments can change the
// answer: with percent 9.5, 100 to 110 differs by 10 and fails, while 110 to 100 differs by about
// 9.1 and passes.
int ovIsLengthNearlyEqual(int64_t length, int64_t new_length, double percent)
{
    // Nothing can be a percentage of zero, so an empty length matches only another empty one and
    // the division below is never reached with 0.
    if (length == 0) return new_length == 0 ? 1 : 0;
    double difference =
        std::fabs(static_cast<double>(length - new_length)) * 100.0 / static_cast<double>(length);
    return difference <= percent ? 1 : 0;
}
