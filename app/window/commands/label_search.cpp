// Label searches, the neighbours of a dragged region edge, erasing near a
// time or inside a range, and the label-support flags of a window.

#include "app/window/commands/label_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/wave/label_store.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/label_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/sense_level.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"

namespace {

// Searches and edits a window's label buffer by time. The buffer can hold unused slots, so the
// loops here test inUse before they use an entry. ovFindChannelLabelIndex is the base for the
// lookups by nearness, and ovFindLabelIndexNearTime adds a pixel limit on which erasing near a
// time relies. Dragging a region edge uses ovFindLabelEdgeNearTime repeatedly to collect the
// neighbours sharing that edge and then pushes the others aside. The bulk changes, erasing a range
// and clearing unsupported labels, ask the user first and refresh the window afterwards.
constexpr double kNoDistance = 1e9;
constexpr int kNearPixels = 8;
// An edge counts as identical within an eighth of a sample.
constexpr double kEdgeTolerance = 0.125;

// Null without a document, and also when the document has no label record; callers test for null
// before using the buffer.
OvLabelsRec *labelsOf(OvWindowRec *window)
{
    return ovIsWindowWaveNone(window) ? nullptr : window->wave->labels;
}

// A negative start time marks a slot that holds no label.
bool inUse(const OvLabelRec &label) { return label.time >= 0.0; }
// A negative end time marks a point label; a region may end at 0 or later.
bool isRegion(const OvLabelRec &label) { return label.end_time >= 0.0; }

void labelsUpdated(OvWindowRec *window)
{
    ovUpdateWindowSenseLevel(window);
    ovUpdateLabels(window);
}

double sampleStep(OvWindowRec *window)
{
    const double rate = window->wave->samp_rate;
    // Without a positive rate the step is 0, which avoids the division and leaves no gap between
    // pushed labels.
    return rate > 0.0 ? 1.0 / rate : 0.0;
}

// Step 3 of a drag: a label whose edge sat on the dragged edge follows it;
// when the dragged edge passes its other edge, the two swap.
void followDraggedEdge(OvLabelRec &label, bool start_hit, double target)
{
    if (start_hit) {
        // Swapping keeps the start at or before the end: a region 2.0 to 2.5 whose start follows
        // to 3.0 becomes 2.5 to 3.0.
        if (target > label.end_time) {
            label.time = label.end_time;
            label.end_time = target;
        } else {
            label.time = target;
        }
    } else if (target < label.time) {
        label.end_time = label.time;
        label.time = target;
    } else {
        label.end_time = target;
    }
}

// Whether the labels of one kind fit the flags: at most one label without
// the "multiple" flag, none on single channels or for all channels
// without theirs.
bool kindFits(OvWaveRec *wave, int flags, int kind, int multiple_bit, int channel_bit, int all_bit)
{
    // Kind 0 counts normal labels and any other value regions; three normal labels do not fit
    // flags that lack the multiple bit.
    const int count = kind == 0 ? ovGetNumNormalLabel(wave) : ovGetNumRegionLabel(wave);
    if (!(flags & multiple_bit) && count > 1) return false;
    if (!(flags & channel_bit))
        for (int c = 0; c < wave->num_channel; c++)
            if (ovGetNumChannelLabel(wave, c, kind) > 0) return false;
    // Channel -1 stands for labels that belong to all channels, which the loop over single
    // channels does not count.
    if (!(flags & all_bit) && ovGetNumChannelLabel(wave, -1, kind) > 0) return false;
    return true;
}

} // namespace

int ovFindChannelLabelIndex(OvWindowRec *window, int direction, int normal_only, int region_only,
                            int *end_flag, int64_t *distance, double time)
{
    OvLabelsRec *labels = labelsOf(window);
    if (labels == nullptr) return -1;
    int best = -1, best_end = 0;
    // Also the search limit: a label this far away or farther is not found.
    double best_distance = kNoDistance;
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &label = labels->label[i];
        if (!inUse(label)) continue;
        const bool region = isRegion(label);
        if ((region_only == 1 && !region) || (normal_only == 1 && region)) continue;
        // The direction is judged by the start alone. Searching forwards from 2.0 skips a region
        // 1.0 to 3.0, although its end lies ahead.
        if ((direction > 0 && label.time < time) || (direction < 0 && label.time > time)) continue;
        // On a tie the later label wins, unless the earlier one is active.
        const double d = std::fabs(label.time - time);
        if (d < best_distance || (d == best_distance && best != window->active_label)) {
            best = i, best_end = 0, best_distance = d;
        }
        if (region) {
            // The end must be strictly nearer to win, so for a region of no length the start is
            // reported.
            const double e = std::fabs(label.end_time - time);
            if (e < best_distance) best = i, best_end = 1, best_distance = e;
        }
    }
    if (best < 0) return -1;
    const int64_t samples = ovDimToSamp(window, best_distance);
    // A distance as long as the whole document or longer counts as no match. The outputs are
    // written only after this test, so they stay untouched when -1 is returned.
    if (samples < 0 || samples >= ovGetTotalLength(window->wave)) return -1;
    if (distance) *distance = samples;
    if (end_flag) *end_flag = best_end;
    return best;
}

int ovGetChannelLabelIndex(OvWindowRec *window, int direction, int normal_only, int region_only, double time)
{
    return ovFindChannelLabelIndex(window, direction, normal_only, region_only, nullptr, nullptr, time);
}

int ovFindLabelIndexNearTime(OvWindowRec *window, int region_only, int *end_flag, double time)
{
    // Hidden labels cannot be hit, which also keeps ovEraseLabelNearTime from removing something
    // the user does not see.
    if (!window || window->draw_label != 1) return -1;
    int end = 0;
    int64_t distance = 0;
    const int index = ovFindChannelLabelIndex(window, 0, 0, region_only, &end, &distance, time);
    // The limit is in pixels, so the same distance in samples may hit when zoomed out and miss
    // when zoomed in.
    if (index < 0 || ovSampLengthToPixels(window, distance) >= kNearPixels) return -1;
    if (end_flag) *end_flag = end;
    return index;
}

int ovEraseLabelNearTime(OvWindowRec *window, double time)
{
    // Removes one label at most and, unlike ovEraseLabelsInRegion, does not ask.
    const int index = ovFindLabelIndexNearTime(window, 0, nullptr, time);
    if (index < 0) return 0;
    ovRemoveLabel(window->wave->labels, index);
    if (window->active_label == index) window->active_label = -1;
    return 1;
}

// Works as an iterator: the caller starts with *index at -1 and passes the same variable again,
// and each call resumes one past the last hit.
int ovFindLabelEdgeNearTime(OvWindowRec *window, int *index, int *start_hit, int *end_hit, double time)
{
    OvLabelsRec *labels = labelsOf(window);
    if (labels == nullptr || index == nullptr || !(window->wave->samp_rate > 0.0)) return 0;
    // At 8000 Hz this is 0.125 / 8000 = 0.000015625 s. The positive rate tested above is needed
    // for this division.
    const double tolerance = kEdgeTolerance / window->wave->samp_rate;
    for (int i = std::max(*index + 1, 0); i < labels->num_buffer; i++) {
        const OvLabelRec &label = labels->label[i];
        // The active label is passed over, as it is normally the one being dragged and would match
        // its own edge.
        if (!inUse(label) || !isRegion(label) || i == window->active_label) continue;
        const bool at_start = std::fabs(label.time - time) < tolerance;
        const bool at_end = std::fabs(label.end_time - time) < tolerance;
        if (!at_start && !at_end) continue;
        *index = i;
        if (start_hit) *start_hit = at_start ? 1 : 0;
        if (end_hit) *end_hit = at_end ? 1 : 0;
        return 1;
    }
    return 0;
}

// Changes only the neighbours; the dragged label itself is left for the caller to move. It must be
// called while that label still has its old edge, because the neighbours are found by that
// position.
int ovReplaceIdenticalLabelIndex(OvWindowRec *window, int move_flag, int index, double time)
{
    OvLabelsRec *labels = labelsOf(window);
    if (labels == nullptr || !ovIsLabelIndexValid(window->wave, index) || !isRegion(labels->label[index]))
        return 0;
    const OvLabelRec &dragged = labels->label[index];
    const double start = dragged.time, end = dragged.end_time;
    const double low = std::min({start, end, time}), high = std::max({start, end, time});
    // Where the dragged edge stands before the move.
    const double origin = move_flag == 1 ? end : start;
    const bool rightwards = origin < time;
    const double f = sampleStep(window);

    std::vector<bool> moved(static_cast<size_t>(labels->num_buffer), false);
    // Marks the dragged label as handled, so the push loop leaves it alone.
    moved[static_cast<size_t>(index)] = true;
    bool changed = false;
    int found = -1, start_hit = 0, end_hit = 0;
    // Labels moved here cannot be met twice, even if their new edge matches, because the search
    // only goes forwards from the last hit.
    while (ovFindLabelEdgeNearTime(window, &found, &start_hit, &end_hit, origin) == 1) {
        if (found == index) continue;
        // If both edges of a very short region match, it is treated as a hit on the start.
        followDraggedEdge(labels->label[found], start_hit == 1, time);
        moved[static_cast<size_t>(found)] = true;
        changed = true;
    }
    // The rest are pushed out of the swept range, one sample clear of it.
    for (int j = 0; j < labels->num_buffer; j++) {
        OvLabelRec &label = labels->label[j];
        if (moved[static_cast<size_t>(j)] || !inUse(label) || !isRegion(label)) continue;
        // Rightwards, the start decides. With a step of 0.1 and a region 1.0 to 2.0 whose end goes
        // to 3.0, a label 2.5 to 2.8 becomes 3.1 to 3.2: past the range and still one step long.
        if (rightwards && low - f <= label.time && label.time <= high + f) {
            label.time = high + f;
            label.end_time = std::max(label.end_time, label.time + f);
            changed = true;
        } else if (!rightwards && low - f <= label.end_time && label.end_time <= high + f) {
            label.end_time = std::max(low - f, 0.0);
            label.time = std::min(label.time, std::max(label.end_time - f, 0.0));
            changed = true;
        }
    }
    if (changed) {
        labels->region_label_changed = 1;
        // Start times may have passed one another, so an order worked out from the old ones no
        // longer holds.
        ovForgetLabelOrder(labels);
    }
    // Means that index was a region label, not that a neighbour moved.
    return 1;
}

int ovEraseLabelsInRegion(OvWindowRec *window, int64_t start, int64_t length)
{
    OvLabelsRec *labels = labelsOf(window);
    if (labels == nullptr) return 0;
    const double p = ovSampToDim(window, start);
    const double n = ovSampToDim(window, length);
    std::vector<int> inside;
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &label = labels->label[i];
        // Only the start counts, and the far limit is excluded: a region that begins before the
        // range stays even if it reaches into it.
        if (inUse(label) && p <= label.time && label.time < p + n) inside.push_back(i);
    }
    if (inside.empty()) {
        axDisplayError(window->frame, axGetString("OV_ERROR_TITLE"), "%s",
                       axGetString("OV_FIND_LABEL_REGION_ERROR_MESSAGE"));
        return 0;
    }
    // The indices are collected first, so the question appears only when there is something to
    // erase, and a refusal changes nothing.
    if (ovEraseLabelQuestion(window->frame, window) != 1) return 0;
    // Goes from the highest index down, so a removal cannot shift the indices still to come.
    for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
        ovRemoveLabel(labels, *it);
        if (window->active_label == *it) window->active_label = -1;
    }
    labelsUpdated(window);
    return 1;
}

int ovSetLabelSupportFlags(OvWindowRec *window, int flags)
{
    if (!window) return 0;
    // Without a document or labels there is nothing to conflict with, and the flags are simply
    // stored.
    if (!ovIsWindowWaveNone(window) && window->wave->labels != nullptr && !ovIsLabelNone(window->wave)) {
        OvWaveRec *wave = window->wave;
        const bool normal_fits =
            kindFits(wave, flags, 0, OV_LABEL_SUPPORT_MULTIPLE_NORMAL, OV_LABEL_SUPPORT_CHANNEL_NORMAL,
                     OV_LABEL_SUPPORT_ALL_CHANNEL_NORMAL);
        const bool region_fits =
            kindFits(wave, flags, 1, OV_LABEL_SUPPORT_MULTIPLE_REGION, OV_LABEL_SUPPORT_CHANNEL_REGION,
                     OV_LABEL_SUPPORT_ALL_CHANNEL_REGION);
        if (!normal_fits || !region_fits) {
            const char *title = "OV_UNSUPPORTED_LABEL_QUESTION_TITLE";
            const char *message = "OV_UNSUPPORTED_LABEL_QUESTION_MESSAGE";
            int kind = OV_LABEL_KIND_ALL;
            // Only the kind that fails is offered for clearing: if the normal labels fit, the
            // regions are at fault, and the other way round. If both fail, the defaults above
            // cover all labels.
            if (normal_fits) {
                title = "OV_UNSUPPORTED_REGION_LABEL_QUESTION_TITLE";
                message = "OV_UNSUPPORTED_REGION_LABEL_QUESTION_MESSAGE";
                kind = OV_LABEL_KIND_REGION;
            } else if (region_fits) {
                title = "OV_UNSUPPORTED_NORMAL_LABEL_QUESTION_TITLE";
                message = "OV_UNSUPPORTED_NORMAL_LABEL_QUESTION_MESSAGE";
                kind = OV_LABEL_KIND_NORMAL;
            }
            const int answer = axCreateMessageBox(window->frame, axGetString(title), axGetString(message),
                                                  "eDialogType", AX_DIALOG_WARNING, "eMessageBoxButtonType",
                                                  AX_MESSAGE_BOX_YES_NO, nullptr);
            // Any answer but yes leaves both the labels and the old flags in place.
            if (answer != AX_RESPONSE_YES) return 0;
            // Clears every label of the kind, not just the surplus ones.
            ovClearLabel(wave->labels, kind);
            labelsUpdated(window);
        }
    }
    window->label_support_flags = flags;
    return 1;
}
