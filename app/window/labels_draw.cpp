// The selection's rectangle on the wave canvas. Region labels and point
// labels are drawn over the canvas by the label display; until it exists
// they draw nothing.

#include "app/window/labels_draw.h"

// The settings first: their option header's AX_TYPE_LIST is a dialog flag,
// the toolkit's a keyword type, and only the toolkit's is used here.
#include "app/settings/config.h"
#undef AX_TYPE_LIST

#include <algorithm>
#include <cmath>

#include "app/command/sense_level.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/selection.h"
#include "app/window/window_pending.h"
#include "app/window/window_rec.h"
#include "toolkit/graphics/draw.h"

void ovFillRegion(AxComponent *target, AxGraphics *graphics, OvWindowRec *window, int channel, int start_d,
                  int end_d, int no_keys_offset, double y_top, double width, double channel_height)
{
    if (!target || !window || (start_d < 0 && end_d < 0) || start_d == end_d) return;
    const bool keys_left = window->draw_vertical_keys == 1 &&
                           !(window->config && window->config->vertical_piano_keys_right == 1);
    const int shift =
        no_keys_offset == 0 && keys_left ? static_cast<int>(std::floor(window->keys_width + 0.5)) : 0;
    const int st = std::max(std::min(start_d, end_d), 0);
    const int ed = std::min(std::max(start_d, end_d), static_cast<int>(width));
    if (ed - st < 1) return;
    const int num_channel = window->wave ? std::max(window->wave->num_channel, 1) : 1;
    double top = y_top, height = num_channel * channel_height;
    if (channel >= 0) {
        top = y_top + channel * channel_height;
        height = channel_height;
    }
    axFillRectangle(target, graphics, shift + st, static_cast<int>(std::floor(top + 0.5)), ed - st,
                    static_cast<int>(std::floor(height + 0.5)));
}

void ovDrawRegionLabels(AxComponent *, OvWindowRec *) {}

void ovDrawLabels(AxComponent *, OvWindowRec *) {}

void ovDrawLabel(AxComponent *, int, int, int, int, int, int, int, const char *, int) {}

void ovDrawLabelAllChannels(AxComponent *, int, int, int, int, int, const char *, int) {}

void ovClearActiveLabel(OvWindowRec *window)
{
    if (ovIsWindowWaveNone(window) || window->active_label < 0) return;
    window->active_label = -1;
    ovRefreshWindow(window);
}

void ovClearSelection(OvWindowRec *window)
{
    if (!window) return;
    window->sel_st = window->sel_ed = -1;
    window->sel_st_d = window->sel_ed_d = -1;
    ovSetSelectionSenseLevel(window, 0);
}

void ovRefreshWindow(OvWindowRec *window) { ovRefreshWindowState(window, 1); }

void ovUpdateLabels(OvWindowRec *window)
{
    if (ovIsWindowWaveNone(window)) return;
    OvLabelsRec *labels = window->wave->labels;
    if (ovIsLabelNone(window->wave)) {
        window->active_label = -1;
    } else if (window->label_drag == 0) {
        // While an edge is dragged the slots keep their order: the drag
        // holds an index.
        ovSortLabel(labels, &window->active_label);
    }
    if (!ovIsLabelIndexValid(window->wave, window->active_label)) window->active_label = -1;
    ovRefreshWindowState(window, 1);
    ovUpdateLabelList(window->info_area);
}
