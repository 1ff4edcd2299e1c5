// Labels after edits of the samples: a crop, the deletion of a range, an
// insertion, the copy of a range's labels into another window. The window converts
// points to label times (seconds in a time window).

#include "app/window/view/label_edit.h"

#include <algorithm>
#include <vector>

#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/window_hooks.h"

namespace {

OvLabelsRec *labelsOf(OvWindowRec *window)
{
    return ovIsWindowWaveNone(window) ? nullptr : window->wave->labels;
}

bool isRegion(const OvLabelRec &label) { return label.end_time >= 0.0; }

// After a slot's times were written here.
void markChanged(OvLabelsRec *labels, const OvLabelRec &label)
{
    ovForgetLabelOrder(labels);
    if (isRegion(label))
        labels->region_label_changed = 1;
    else
        labels->label_changed = 1;
}

// Removes the slots in remove (highest first keeps the indexes valid).
void removeSlots(OvLabelsRec *labels, const std::vector<int> &remove)
{
    for (auto it = remove.rbegin(); it != remove.rend(); ++it) ovRemoveLabel(labels, *it);
}

void labelsUpdated(OvWindowRec *window)
{
    ovUpdateWindowSenseLevel(window);
    ovUpdateLabels(window);
}

} // namespace

int ovCropLabel(OvWindowRec *window, int64_t start, int64_t length)
{
    OvLabelsRec *labels = labelsOf(window);
    if (labels == nullptr) return 0;
    const double p = ovSampToDim(window, start);
    const double n = ovSampToDim(window, length);
    std::vector<int> remove;
    for (int i = 0; i < labels->num_buffer; i++) {
        OvLabelRec &label = labels->label[i];
        if (label.time < 0.0) continue;
        double time = label.time - p;
        double end = label.end_time;
        if (isRegion(label)) {
            end = std::min(end - p, n);
            // A region entering the range from before starts at 0.
            if (end > 0.0 && time < 0.0) time = 0.0;
        }
        // A label that goes keeps its kind until the store removes it.
        if (time < 0.0 || time >= n) {
            remove.push_back(i);
            continue;
        }
        label.time = time;
        label.end_time = end;
        markChanged(labels, label);
    }
    removeSlots(labels, remove);
    labelsUpdated(window);
    return 1;
}

int ovShiftLabelAfterDelete(OvWindowRec *window, int64_t start, int64_t length)
{
    OvLabelsRec *labels = labelsOf(window);
    if (labels == nullptr) return 0;
    const double p = ovSampToDim(window, start);
    const double n = ovSampToDim(window, length);
    std::vector<int> remove;
    for (int i = 0; i < labels->num_buffer; i++) {
        OvLabelRec &label = labels->label[i];
        if (label.time < 0.0) continue;
        double time = label.time;
        double end = label.end_time;
        bool gone = false;
        if (time >= p + n)
            time -= n;
        else
            gone = time >= p;
        if (isRegion(label)) {
            if (end > p + n) {
                // What is left of a region that starts inside the range
                // begins where the range was.
                if (gone) time = p;
                gone = false;
                end -= n;
            } else if (end > p) {
                end = p;
            }
        }
        if (gone) {
            remove.push_back(i);
            continue;
        }
        label.time = time;
        label.end_time = end;
        markChanged(labels, label);
    }
    removeSlots(labels, remove);
    labelsUpdated(window);
    return 1;
}

int ovShiftLabelFrom(OvWindowRec *window, int64_t start, int64_t shift)
{
    OvLabelsRec *labels = labelsOf(window);
    if (labels == nullptr) return 0;
    if (shift == 0) return 1;
    const double p = ovSampToDim(window, start);
    // The conversion takes points, not differences of points.
    const double n = shift > 0 ? ovSampToDim(window, shift) : -ovSampToDim(window, -shift);
    bool moved = false;
    for (int i = 0; i < labels->num_buffer; i++) {
        OvLabelRec &label = labels->label[i];
        if (label.time < 0.0) continue;
        const bool after = label.time >= p;
        const bool stretched = isRegion(label) && label.end_time > p;
        if (!after && !stretched) continue;
        if (after) label.time = std::max(label.time + n, 0.0);
        if (stretched) label.end_time = std::max(label.end_time + n, label.time);
        markChanged(labels, label);
        moved = true;
    }
    if (moved) labelsUpdated(window);
    return 1;
}

int ovExtractLabel(OvWindowRec *destination, OvWindowRec *source, int64_t start, int64_t length)
{
    OvLabelsRec *labels = labelsOf(source);
    if (labels == nullptr || ovIsWindowWaveNone(destination) || length <= 0) return 0;
    const double p = ovSampToDim(source, start);
    const double e = ovSampToDim(source, start + length - 1);
    // The source's slots are copied first: adding to the destination may
    // grow its store, and the two may be one.
    std::vector<OvLabelRec> copies;
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &label = labels->label[i];
        if (label.time < 0.0) continue;
        const bool starts_inside = p <= label.time && label.time < e;
        OvLabelRec copy = label;
        if (!isRegion(label)) {
            if (!starts_inside) continue;
            copy.time = label.time - p;
        } else {
            double begin = starts_inside ? label.time - p : -1.0;
            double end = 0.0;
            if (p < label.end_time && label.end_time < e) {
                end = label.end_time - p;
                begin = std::max(begin, 0.0);
            } else if (starts_inside) {
                end = e - p;
            } else {
                continue;
            }
            copy.time = begin;
            copy.end_time = end;
        }
        copies.push_back(copy);
    }
    for (const OvLabelRec &copy : copies)
        ovAddChannelLabel(destination->wave, copy.channel, copy.data, copy.string, copy.time,
                          isRegion(copy) ? copy.end_time : -1.0);
    if (copies.empty()) return 0;
    labelsUpdated(destination);
    return 1;
}

void ovClearActiveLabel(OvWindowRec *window)
{
    if (ovIsWindowWaveNone(window) || window->active_label < 0) return;
    window->active_label = -1;
    ovRefreshWindow(window);
}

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
    ovRefreshWindow(window);
    ovHookUpdateLabelList(window->info_area);
}
