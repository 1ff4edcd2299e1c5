// The selection commands of the Page menu and the popup menu. Each one
// reads the window's selection and cursor and sets the new selection
// through ovSelectRegion, which keeps the pixels, the marks on the canvas,
// the information area and the sense levels in step.
#include "app/window/commands/selection_commands.h"

#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"

namespace {

// The window of a callback, or NULL when it has no wave to select in.
OvWindowRec *waveWindow(void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    return ovIsWindowWaveNone(window) ? nullptr : window;
}

bool hasSelection(const OvWindowRec *window) { return window->sel_st >= 0 && window->sel_ed >= 0; }

int64_t lastSample(const OvWindowRec *window) { return ovGetTotalLength(window->wave) - 1; }

} // namespace

void ovSelectRegionCB(AxComponent *, void *data)
{
    OvWindowRec *window = waveWindow(data);
    if (!window) return;
    const int64_t start = window->offset;
    const int64_t end = window->offset + window->length - 1;
    if (window->sel_st == start && window->sel_ed == end)
        ovSelectRegion(window, -1, -1, -1);
    else
        ovSelectRegion(window, -1, start, end);
}

void ovSelectAllCB(AxComponent *, void *data)
{
    OvWindowRec *window = waveWindow(data);
    if (window) ovSelectRegion(window, -1, 0, lastSample(window));
}

void ovSelectAllRegionCB(AxComponent *, void *data)
{
    OvWindowRec *window = waveWindow(data);
    if (!window || !hasSelection(window)) return;
    // Display units (seconds, or Hz) carry the range between documents of
    // different rates and lengths.
    const double start = ovSampToDim(window, window->sel_st);
    const double end = ovSampToDim(window, window->sel_ed);
    ovRefreshWindowState(window, 1);
    for (OvWindowRec *other = ovGetNextWindow(window); other && other != window;
         other = ovGetNextWindow(other)) {
        if (ovIsWindowWaveNone(other) || other->data_type != window->data_type || ovIsWindowProcessing(other))
            continue;
        ovSelectRegion(other, -1, ovDimToSamp(other, start), ovDimToSamp(other, end));
    }
}

void ovSelectNextChannelCB(AxComponent *, void *data)
{
    OvWindowRec *window = waveWindow(data);
    if (!window || !hasSelection(window)) return;
    const int channel = window->wave->sel_channel;
    int next = -1;
    if (channel < 0)
        next = 0;
    else if (channel < window->wave->num_channel - 1)
        next = channel + 1;
    ovSelectRegion(window, next, window->sel_st, window->sel_ed);
}

void ovSelectFromHereCB(AxComponent *, void *data)
{
    OvWindowRec *window = waveWindow(data);
    if (!window) return;
    if (window->point < window->sel_ed)
        ovSelectRegion(window, window->wave->sel_channel, window->point, window->sel_ed);
    else
        ovSelectRegion(window, -1, window->point, lastSample(window));
}

void ovSelectToHereCB(AxComponent *, void *data)
{
    OvWindowRec *window = waveWindow(data);
    if (!window) return;
    if (window->sel_st >= 0 && window->sel_st < window->point)
        ovSelectRegion(window, window->wave->sel_channel, window->sel_st, window->point);
    else
        ovSelectRegion(window, -1, 0, window->point);
}
