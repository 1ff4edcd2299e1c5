// The label commands of a wave window. Every command works on the
// window's current version; after a change of the store the menus are
// brought up to date (the number of labels greys items) and the labels are
// sorted and drawn again.

#include "app/window/commands/label_commands.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/window/commands/extraction.h"
#include "app/window/commands/label_dialog.h"
#include "app/window/commands/label_search.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window_close.h"
#include "app/window/view/cursor.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"

namespace {

// Results of saving one kind of labels.
constexpr int kSaveFailed = 0;
constexpr int kSaved = 1;
// A cancelled chooser is kept apart from a failure because the callers differ: ovSaveLabel reports
// it as 1, while openLabel gives up opening the other file.
constexpr int kSaveCancelled = -1;

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

// Accepts a null window, so the callbacks can pass their data on without a test of their own. A
// window whose wave is the "none" wave counts as having no document.
bool hasWave(OvWindowRec *window) { return window && window->wave && !ovIsWaveNone(window->wave); }

// Null without a document; commands that go on to change the label store test this result instead
// of calling hasWave.
OvLabelsRec *labelsOf(OvWindowRec *window) { return hasWave(window) ? ovGetLabels(window->wave) : nullptr; }

void showError(AxComponent *parent, const std::string &text)
{
    // The text goes in as an argument of "%s" and not as the format, because it can hold file
    // names and status messages in which a percent sign would be read as a conversion.
    axDisplayError(parent, axGetString("OV_ERROR_TITLE"), "%s", text.c_str());
}

void showErrorKey(OvWindowRec *window, const char *key)
{
    // The window may be null here: openLabel and saveLabelKind report a missing window through
    // this function, and the box then has no parent.
    showError(window ? window->frame : nullptr, axGetString(key));
}

// The store changed (the number of labels may have too).
void labelsUpdated(OvWindowRec *window)
{
    ovUpdateWindowSenseLevel(window);
    ovUpdateLabels(window);
}

double cursorTime(OvWindowRec *window) { return ovSampToDim(window, window->point); }

double timeOfSample(OvWindowRec *window, int64_t samp) { return ovSampToDim(window, samp); }

// The channel the insert commands give a new label: all channels, unless
// the window keeps one normal label only and one exists: then the active
// one's.
int insertChannel(OvWindowRec *window)
{
    OvWaveRec *wave = window->wave;
    if ((window->label_support_flags & OV_LABEL_SUPPORT_MULTIPLE_NORMAL) || ovGetNumNormalLabel(wave) <= 0)
        return -1;
    // The active index can be out of date or belong to a region label, so both are checked before
    // its channel is used. When it does not qualify the answer is -1, and ovSetLabelAtTime decides
    // whether a label can be placed with that.
    const int active = window->active_label;
    if (ovIsLabelIndexValid(wave, active) && !ovIsRegionLabel(wave, active))
        return ovGetLabelChannel(wave, active);
    return -1;
}

// The value under the cursor as the information line shows it: from the
// thinned data last read; false when the cursor lies outside it.
bool cursorValue(OvWindowRec *window, double *value)
{
    OvWaveRec *wave = window->wave;
    // At least 1, because the cursor's distance is divided by it below.
    const int64_t thin = std::max<int64_t>(ovGetThinLength(wave), 1);
    // The thinned data starts at the wave's offset, so the index counts from there. With offset
    // 1000, a thin length of 10 and the cursor at sample 1057, from_start is 57 and value 5 is
    // read.
    const int64_t from_start = window->point - ovGetWaveOffset(wave);
    // The sign must be tested before the division: integer division rounds toward zero, so -5 / 10
    // would give 0 and the first value would be shown for a cursor lying before the data.
    if (window->point < 0 || from_start < 0) return false;
    // A negative target channel or order names no single one; the first is read then.
    const int channel = std::max(window->target_channel, 0);
    const int order = std::max(window->target_order, 0);
    return ovGetDataValue(wave, channel, order, from_start / thin, value) != 0;
}

// The position of a name in this table is the format number itself: the chooser hands back a
// filter index that is used as the format. The names, the filters and formatCount of a kind must
// therefore keep the same order and size.
const char *const *fileTypes(int region_flag)
{
    return region_flag ? ovRegionLabelFormatNames : ovLabelFormatNames;
}

const char *const *fileFilters(int region_flag)
{
    return region_flag ? ovRegionLabelFormatFilters : ovLabelFormatFilters;
}

int formatCount(int region_flag) { return region_flag ? OV_NUM_REGION_LABEL_FORMATS : OV_NUM_LABEL_FORMATS; }

// The two kinds have separate tables and counts, so a number has to be checked against the kind it
// is used for. Anything outside 0 .. count - 1 becomes 0, the first entry.
int clampFormat(int format, int region_flag)
{
    return format >= 0 && format < formatCount(region_flag) ? format : 0;
}

// An empty stored name is turned into null, so callers have a single test for "no file yet".
const char *kindFileName(OvLabelsRec *labels, int region_flag)
{
    const char *name = region_flag ? ovGetRegionLabelFileName(labels) : ovGetNormalLabelFileName(labels);
    return name && name[0] != '\0' ? name : nullptr;
}

// Writes the kind's labels to name; tells the user why when it fails.
int writeLabels(OvWindowRec *window, const char *name, int format, int region_flag)
{
    // Zeroed so that message reads as an empty text if the writer leaves it untouched.
    OvLabelFileStatus status{};
    if (ovWriteLabelEx(window->wave, window->name, name, format, region_flag, &status)) {
        // Writing a file alters no label, so the menus are refreshed but the labels are not sorted
        // or drawn again as labelsUpdated would do.
        ovUpdateWindowSenseLevel(window);
        return kSaved;
    }
    std::string text = std::string(axGetString("OV_SAVE_ERROR_MESSAGE")) + "\n" + name;
    if (status.message[0] != '\0') text += std::string("\n") + status.message;
    showError(window->frame, text);
    return kSaveFailed;
}

// The name for a save-as: the chooser's, with the kind's default suffix
// when the settings ask for it. Empty when the user cancelled.
std::string askLabelFileName(OvWindowRec *window, const char *initial_name, int *format, int region_flag)
{
    OvWaveStateRec *state = ovGetWaveState(window->wave);
    // The arguments are name and value pairs ended by nullptr. format works both ways: it
    // preselects the filter and receives the user's choice, which is why it is clamped again
    // afterwards.
    char *path = xaxGetSaveFileName(
        window->frame, axGetString("OV_SAVE_DIALOG_TITLE"), "SInitialFileName",
        initial_name ? initial_name : "", "bPathMustExist", 1, "bFileMustExist", 0, "bOverwritePrompt", 1,
        "LFileFilters", const_cast<char **>(fileFilters(region_flag)), "LFileTypes",
        const_cast<char **>(fileTypes(region_flag)), "PFileFilterIndex", format, nullptr);
    if (!path) return std::string();
    std::string chosen = path;
    axFree(path);
    *format = clampFormat(*format, region_flag);
    // The suffix is added only when the setting is exactly 1 and the wave has a state to derive
    // the name from; otherwise the chooser's name is used as typed.
    if (window->config && window->config->add_default_label_suffix_for_save_as == 1 && state) {
        char buffer[OV_LABEL_FILE_NAME_SIZE];
        // When the derived name equals the chosen one, the chooser's own overwrite prompt has
        // already covered it and no second question is needed. Refusing the second question
        // returns the empty string, so the caller treats it like a cancelled chooser.
        if (ovGetLabelFileName(state, buffer, chosen.c_str(), 0, 0, region_flag) && chosen != buffer) {
            // The chooser asked about the name without the suffix: a file
            // under the final name is not replaced unasked.
            if (axFileExists(buffer) && !axOverwritePrompt(window->frame, buffer)) return std::string();
            chosen = buffer;
        }
    }
    return chosen;
}

// Saves one kind of labels: kSaved, kSaveFailed, or kSaveCancelled when
// the user cancelled the chooser.
int saveLabelKind(OvWindowRec *window, int save_as, int region_flag)
{
    OvLabelsRec *labels = hasWave(window) ? ovGetLabels(window->wave) : nullptr;
    // Cleared labels that were in a file are a change worth saving: the
    // file is emptied.
    const int changed = region_flag ? ovIsRegionLabelChanged(labels) : ovIsNormalLabelChanged(labels);
    // With no labels and no unsaved change there is nothing to write. This counts as a failure, so
    // ovSaveLabel returns 0 after the message.
    if (!labels || (ovIsLabelNone(window->wave) && !changed)) {
        showErrorKey(window, "OV_FIND_DATA_ERROR_MESSAGE");
        return kSaveFailed;
    }
    OvWaveRec *wave = window->wave;
    int format = region_flag ? ovGetRegionLabelFormat(labels) : ovGetNormalLabelFormat(labels);
    const char *name = kindFileName(labels, region_flag);
    const int saved = region_flag ? ovIsRegionLabelSaved(labels) : ovIsNormalLabelSaved(labels);
    // A plain save is turned into a save-as for a kind that was never saved, even if it already
    // has a file name, so this must come before the direct write below.
    if (save_as == 0 && window->config && window->config->show_dialog_in_first_label_save == 1 && !saved)
        save_as = 1;
    // A plain save without a file name falls through to the chooser.
    if (save_as == 0 && name) return writeLabels(window, name, format, region_flag);

    std::string initial = name ? name : "";
    const std::string document = ovCopyOrigFileName(wave);
    char buffer[OV_LABEL_FILE_NAME_SIZE];
    // A name is derived from the document only when the kind has none of its own. If that fails
    // too, the chooser opens with an empty name.
    if (initial.empty() && !document.empty() &&
        ovGetLabelFileName(ovGetWaveState(wave), buffer, document.c_str(), 1, 1, region_flag))
        initial = buffer;
    format = clampFormat(format, region_flag);
    const std::string chosen = askLabelFileName(window, initial.c_str(), &format, region_flag);
    if (chosen.empty()) return kSaveCancelled;
    // format now holds what the user picked in the chooser, not the format the labels had before.
    return writeLabels(window, chosen.c_str(), format, region_flag);
}

// Puts one space between the texts, but none in front when the first is empty: "a" and "b" give "a
// b", an empty text and "b" give "b".
std::string joinedString(const char *first, const char *second)
{
    std::string text = first;
    if (!text.empty()) text += ' ';
    return text + second;
}

} // namespace

// --- Menu and popup callbacks ---

void ovInsertLabelCB(AxComponent *, void *data) { ovPopupLabelDialog(windowOf(data), -1); }

void ovChangeLabelCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    const int index = ovFindLabelIndexNearTime(window, 0, nullptr, cursorTime(window));
    if (index < 0) {
        showErrorKey(window, "OV_FIND_LABEL_NEAR_CURSOR_ERROR_MESSAGE");
        return;
    }
    ovPopupLabelDialog(window, index);
}

void ovInsertSimpleLabelCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    // No text is passed: if the window moves its one label instead of adding another,
    // ovSetLabelAtTime keeps that label's text.
    ovSetLabelAtTime(window, insertChannel(window), nullptr, cursorTime(window));
}

void ovInsertValueLabelCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    // A float sample may be as large as 1e308: the text is bounded.
    char text[OV_LABEL_TEXT_SIZE] = "";
    double value = 0.0;
    // A floating point wave gives six decimals, such as "0.500000"; other waves give a whole
    // number, such as "1234". If no value can be read the text stays empty, and a label is still
    // placed.
    if (cursorValue(window, &value))
        snprintf(text, sizeof(text), ovIsWaveDouble(window->wave) ? "%.6f" : "%.0f", value);
    ovSetLabelAtTime(window, insertChannel(window), text, cursorTime(window));
}

void ovEraseLabelCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    // The answer is also 0 when the document has no labels, so in that case the command ends
    // without a message.
    if (!ovEraseLabelQuestion(window->frame, window)) return;
    if (ovEraseLabelNearTime(window, cursorTime(window)))
        labelsUpdated(window);
    else
        showErrorKey(window, "OV_FIND_LABEL_NEAR_CURSOR_ERROR_MESSAGE");
}

void ovEraseLabelRegionCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    int64_t start = 0, length = 0;
    // The selection's ends may be in either order. Equal ends are refused, so a mere cursor
    // position without a range leads to the message.
    if (!ovGetEdge(window, window->sel_st, window->sel_ed, &start, &length)) {
        showErrorKey(window, "OV_REGION_ERROR_MESSAGE");
        return;
    }
    ovEraseLabelsInRegion(window, start, length);
}

void ovSelectBetweenLabelsCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    const double t = cursorTime(window);
    // The label before the cursor is tried first, and ovSelectLabelRegion extends it to the next
    // one. With labels of one channel at 2 s and 5 s, a cursor at 3 s selects 2 to 5 s and one at
    // 6 s selects from 5 s to the last sample. A cursor at 1 s has no label before it, so the
    // branch below selects from sample 0 to 2 s.
    const int before = ovGetChannelLabelIndex(window, -1, 1, 0, t);
    if (before >= 0 && ovSelectLabelRegion(window, before)) return;
    const int after = ovGetChannelLabelIndex(window, 1, 1, 0, t);
    if (after >= 0) {
        OvWaveRec *wave = window->wave;
        ovSelectRegion(window, ovGetLabelChannel(wave, after), 0,
                       ovDimToSamp(window, ovGetLabelTime(wave, after)));
        return;
    }
    showErrorKey(window, "OV_FIND_LABEL_ERROR_MESSAGE");
}

void ovSetRegionLabelCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    int64_t start = 0, length = 0;
    if (!ovGetEdge(window, window->sel_st, window->sel_ed, &start, &length)) {
        showErrorKey(window, "OV_REGION_ERROR_MESSAGE");
        return;
    }
    // The end time belongs to the last sample inside the range, hence the - 1. A selection from
    // 500 to 100 gives start 100 and length 401, so the label ends at sample 500.
    const int index =
        ovAddLabel(window->wave, "", timeOfSample(window, start), timeOfSample(window, start + length - 1));
    // A negative index means that no label was added; the active label then stays as it was.
    if (index >= 0) window->active_label = index;
    labelsUpdated(window);
    ovSetCursorPoint(window, start);
}

void ovSetRegionLabelAsRegionCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!hasWave(window)) return;
    const int index = ovFindLabelIndexNearTime(window, 1, nullptr, cursorTime(window));
    // The index is tested first, so a failed search never reaches the selection. A label that
    // cannot be selected gets the same message as none found.
    if (index < 0 || !ovSelectLabelRegion(window, index))
        showErrorKey(window, "OV_FIND_LABEL_NEAR_CURSOR_ERROR_MESSAGE");
}

void ovDivideRegionLabelRegionCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!labelsOf(window)) return;
    OvWaveRec *wave = window->wave;
    const double t = cursorTime(window);
    const int index = ovGetChannelLabelIndex(window, -1, 0, 1, t);
    // Both comparisons are strict: a cursor exactly on the start or the end would leave one of the
    // two parts without any duration.
    if (index < 0 || !(ovGetLabelTime(wave, index) < t && t < ovGetLabelEndTime(wave, index))) {
        showErrorKey(window, "OV_FIND_LABEL_ERROR_MESSAGE");
        return;
    }
    // The old end is read before the label is shortened, as it becomes the end of the new part. A
    // label from 1.0 to 4.0 divided at 2.5 becomes 1.0 to 2.5, which keeps its text, and a new one
    // from 2.5 to 4.0 with an empty text.
    const double end = ovGetLabelEndTime(wave, index);
    ovAddLabel(wave, "", t, end);
    ovSetRegionLabelEndTime(wave, index, t);
    labelsUpdated(window);
}

void ovCatRegionLabelsRegionCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!labelsOf(window)) return;
    int end_flag = 0;
    // The search also fills end_flag, which decides whether the label found is joined with its
    // successor or its predecessor. If no label is near the cursor, a valid active label is joined
    // with the one before it; without either, nothing happens.
    const int index = ovFindLabelIndexNearTime(window, 1, &end_flag, cursorTime(window));
    if (index >= 0)
        ovCatRegionLabels(window, index, end_flag);
    else if (ovIsLabelIndexValid(window->wave, window->active_label))
        ovCatRegionLabels(window, window->active_label, 0);
}

void ovClearLabelCB(OvWindowRec *window, int kind)
{
    OvLabelsRec *labels = labelsOf(window);
    if (!labels) return;
    const int answer = axCreateMessageBox(
        window->frame, nullptr, axGetString("OV_CLEAR_LABEL_QUESTION_MESSAGE"), "eDialogType",
        AX_DIALOG_QUESTION, "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
    // Any answer but Yes leaves the labels alone, including a box closed without a choice.
    if (answer != AX_RESPONSE_YES) return;
    ovClearLabel(labels, kind);
    labelsUpdated(window);
}

// --- Operations ---

void ovSetLabelAtTime(OvWindowRec *window, int channel, const char *text, double seconds)
{
    if (!hasWave(window)) return;
    OvWaveRec *wave = window->wave;
    const int flags = window->label_support_flags;
    // The count is taken per channel, so where several normal labels are not allowed a channel
    // without one still gets a new label, and the next request for that channel moves it.
    const bool one_only =
        !(flags & OV_LABEL_SUPPORT_MULTIPLE_NORMAL) && ovGetNumChannelNormalLabel(wave, channel) > 0;
    // Where labels for all channels are not supported, a request with channel -1 adds nothing: it
    // can only move an active label that already has channel -1, and otherwise ends in the error
    // message.
    const bool no_all_channel = !(flags & OV_LABEL_SUPPORT_ALL_CHANNEL_NORMAL) && channel == -1;
    int index = -1;
    if (one_only || no_all_channel) {
        // The window keeps one label: the active one moves.
        const int active = window->active_label;
        OvLabelsRec *labels = ovGetLabels(wave);
        // Validity comes first because the other two tests read the slot. The active label must be
        // a normal one on the requested channel, so a label is not moved to another channel by
        // this command.
        if (!ovIsLabelIndexValid(wave, active) || ovIsRegionLabel(wave, active) ||
            ovGetLabelChannel(wave, active) != channel) {
            showErrorKey(window, "OV_FIND_ACTIVE_LABEL_ERROR_MESSAGE");
            return;
        }
        const OvLabelRec &slot = labels->label[active];
        // Copied, because ovChangeChannelLabel writes to the slot that this text is read from.
        const std::string label_data = slot.data;
        // A null or empty text means "keep the old one", so moving a label does not wipe its text.
        const std::string string = text && text[0] != '\0' ? text : slot.string;
        index =
            ovChangeChannelLabel(wave, active, channel, label_data.c_str(), string.c_str(), seconds, -1.0);
    } else {
        // The end time of -1.0 goes with a normal label, which has a position but no range.
        index = ovAddChannelLabel(wave, channel, "", text, seconds, -1.0);
    }
    // The label just added or moved becomes the active one, so a following insert in a window that
    // keeps one label moves this one.
    if (index >= 0) window->active_label = index;
    labelsUpdated(window);
}

int ovEraseLabelQuestion(AxComponent *parent, OvWindowRec *window)
{
    // A document without labels gives the same 0 as Cancel; callers cannot tell them apart and
    // simply stop.
    if (!hasWave(window) || ovIsLabelNone(window->wave)) return 0;
    // Only an explicit 0 in the settings skips the question; a window without settings asks.
    if (window->config && window->config->erase_label_prompt == 0) return 1;
    const int answer =
        axCreateMessageBox(parent ? parent : window->frame, axGetString("OV_ERASE_LABEL_QUESTION_TITLE"),
                           axGetString("OV_ERASE_LABEL_QUESTION_MESSAGE"), "eDialogType", AX_DIALOG_QUESTION,
                           "eMessageBoxButtonType", AX_MESSAGE_BOX_OK_CANCEL, nullptr);
    return answer == AX_RESPONSE_OK ? 1 : 0;
}

int ovEraseLabel(AxComponent *parent, OvWindowRec *window, int index)
{
    // The index is checked before the question, so the user is not asked about a label that does
    // not exist.
    if (!hasWave(window) || !ovIsLabelIndexValid(window->wave, index)) return 0;
    if (!ovEraseLabelQuestion(parent, window)) return 0;
    ovRemoveLabel(ovGetLabels(window->wave), index);
    // The slot is free from here on, so the active index must not go on naming it.
    if (window->active_label == index) window->active_label = -1;
    labelsUpdated(window);
    return 1;
}

int ovEraseActiveLabel(OvWindowRec *window)
{
    if (!hasWave(window) || !ovIsLabelIndexValid(window->wave, window->active_label)) return 0;
    const int index = window->active_label;
    // Cleared before the question, so the label is not the active one while the box is open. The
    // index is held locally and put back if the erase does not happen.
    window->active_label = -1;
    if (ovEraseLabel(window->frame, window, index)) return 1;
    // Kept: it stays the label being worked on.
    window->active_label = index;
    return 0;
}

int ovGetLabelRegion(OvWindowRec *window, int index, int *channel, int64_t *start, int64_t *end)
{
    // On failure none of the outputs is written; callers must give their variables values
    // beforehand or test the result.
    if (!hasWave(window) || !ovIsLabelIndexValid(window->wave, index)) return 0;
    OvWaveRec *wave = window->wave;
    int64_t first = ovDimToSamp(window, ovGetLabelTime(wave, index));
    int64_t last = 0;
    if (ovIsRegionLabel(wave, index)) {
        last = ovDimToSamp(window, ovGetLabelEndTime(wave, index));
    } else {
        // The last argument picks the direction: 0 finds the following label, 1 the preceding one,
        // as ovCatRegionLabels also uses it.
        const int next = ovFindNextChannelLabelIndex(wave, index, 0);
        // The range ends on the next label's own sample, so neighbouring ranges share that sample.
        // In a document of 48000 samples, a last label at 30000 gives 30000 to 47999.
        last = next >= 0 ? ovDimToSamp(window, ovGetLabelTime(wave, next)) : ovGetTotalLength(wave) - 1;
    }
    // Each output may be null when the caller does not need it.
    if (channel) *channel = ovGetLabelChannel(wave, index);
    if (start) *start = first;
    if (end) *end = last;
    return 1;
}

int ovSelectLabelRegion(OvWindowRec *window, int index)
{
    int channel = -1;
    int64_t start = 0, end = 0;
    if (!ovGetLabelRegion(window, index, &channel, &start, &end)) return 0;
    ovSelectRegion(window, channel, start, end);
    return 1;
}

void ovCatRegionLabels(OvWindowRec *window, int index, int end_flag)
{
    OvLabelsRec *labels = labelsOf(window);
    if (!labels || index < 0 || !ovIsLabelIndexValid(window->wave, index)) return;
    OvWaveRec *wave = window->wave;
    // end_flag 1 looks forward and anything else looks backward. A label without a neighbour on
    // that side is left unchanged and no message is shown.
    const int partner = ovFindNextChannelLabelIndex(wave, index, end_flag == 1 ? 0 : 1);
    if (partner < 0) return;
    // From here on the pair is in order of time, whichever side the join came from. With index 7,
    // end_flag 0 and partner 3, slot 3 is the earlier label and survives, and slot 7 is removed.
    const int earlier = end_flag == 1 ? index : partner;
    const int later = end_flag == 1 ? partner : index;
    // Copies: the change writes into the slot the texts come from.
    const OvLabelRec first = labels->label[earlier];
    // A reference is enough here, since this slot is not written by the change below; it must not
    // be used after the later label is removed.
    const OvLabelRec &second = labels->label[later];
    const std::string string = joinedString(first.string, second.string);
    // The joined label runs from the first start to the second end, and a gap between the two is
    // covered as well: "a" from 1.0 to 2.0 and "b" from 3.0 to 4.0 become "a b" from 1.0 to 4.0.
    ovChangeLabel(wave, earlier, first.data, string.c_str(), first.time, second.end_time);
    // If the label about to vanish was active, the joined one takes over, so the active index does
    // not point at a free slot.
    if (window->active_label == later) window->active_label = earlier;
    ovRemoveLabel(labels, later);
    labelsUpdated(window);
}

void openLabel(OvWindowRec *window, int region_flag)
{
    if (!hasWave(window)) {
        showErrorKey(window, "OV_FIND_DATA_ERROR_MESSAGE");
        return;
    }
    // Values other than 1 mean normal labels, as in ovSaveLabel.
    region_flag = region_flag == 1 ? 1 : 0;
    OvWaveRec *wave = window->wave;
    // Only the kind being opened is counted, since the other kind is not replaced by the file.
    const int count = region_flag ? ovGetNumRegionLabel(wave) : ovGetNumNormalLabel(wave);
    if (count > 0) {
        // Cancel ends the command, Yes saves first, and any other answer goes on and lets the file
        // replace the labels.
        const int answer = ovDisplaySaveChangesPrompt(window, 1, region_flag);
        if (answer == AX_RESPONSE_CANCEL) return;
        if (answer == AX_RESPONSE_YES) {
            // saveLabelKind is called directly because ovSaveLabel would report a cancelled
            // chooser as success, and the labels would then be replaced unsaved.
            const int saved = saveLabelKind(window, 0, region_flag);
            // A cancelled chooser keeps the labels the user wanted saved.
            if (saved == kSaveCancelled) return;
            // After a failed save the user must agree explicitly before the labels are given up.
            if (saved == kSaveFailed && ovDisplaySaveErrorPrompt(window, 0) != AX_RESPONSE_YES) return;
        }
    }
    OvWaveStateRec *state = ovGetWaveState(wave);
    int fallback = 0;
    // Points into the wave's state, so the format picked in the chooser is remembered there for
    // the next opening. The local fallback serves only when there is no state.
    int *format = state ? (region_flag ? &state->region_label_format : &state->label_format) : &fallback;
    *format = clampFormat(*format, region_flag);
    // Label files are kept beside their sound file: the chooser starts there.
    const std::string file = ovCopyOrigFileName(wave);
    // Without a document file name there is no folder, and the chooser gets an empty starting
    // directory.
    char *folder = !file.empty() ? xaxGetDirName(file.c_str()) : nullptr;
    char *path = xaxGetOpenFileName(
        window->frame, axGetString("OV_OPEN_DIALOG_TITLE"), "bFileMustExist", 1, "SInitialDir",
        folder ? folder : "", "LFileFilters", const_cast<char **>(fileFilters(region_flag)), "LFileTypes",
        const_cast<char **>(fileTypes(region_flag)), "PFileFilterIndex", format, nullptr);
    axFree(folder);
    if (!path) return;
    *format = clampFormat(*format, region_flag);
    // The chooser's name is UTF-8, as every file name inside the program.
    const std::string name = path;
    axFree(path);
    OvLabelFileStatus status{};
    if (ovReadLabelEx(wave, name.c_str(), *format, region_flag, &status)) {
        labelsUpdated(window);
        return;
    }
    // A file whose bytes are no text of its form is named with the form.
    std::string text = status.encoding[0] != '\0'
                           ? ovFormatMessage("OV_LABEL_ENCODING_ERROR_MESSAGE", name.c_str(), status.encoding)
                           : ovFormatMessage("OV_OPEN_ERROR_MESSAGE", name.c_str());
    if (status.message[0] != '\0') text += std::string("\n") + status.message;
    showError(window->frame, text);
    // A file read whole but empty replaced the kind.
    labelsUpdated(window);
}

int ovSaveLabel(OvWindowRec *window, int save_as, int region_flag)
{
    // Folds the three results into two: only a real failure gives 0. The user has already been
    // told of it by then.
    return saveLabelKind(window, save_as, region_flag == 1 ? 1 : 0) == kSaveFailed ? 0 : 1;
}

// --- The file menu's label items ---

void ovOpenLabelCB(AxComponent *, void *window) { openLabel(windowOf(window), 0); }

// The result can be ignored, as a failure has been shown inside saveLabelKind. The first number is
// save_as, the second the region flag.
void ovSaveLabelCB(AxComponent *, void *window) { ovSaveLabel(windowOf(window), 0, 0); }

void ovSaveAsLabelCB(AxComponent *, void *window) { ovSaveLabel(windowOf(window), 1, 0); }

void ovClearNormalLabelCB(AxComponent *, void *window)
{
    // Clearing takes a kind constant, not the 0 or 1 region flag of the open and save functions;
    // the two must not be mixed up.
    ovClearLabelCB(windowOf(window), OV_LABEL_KIND_NORMAL);
}

void ovOpenRegionLabelCB(AxComponent *, void *window) { openLabel(windowOf(window), 1); }

void ovSaveRegionLabelCB(AxComponent *, void *window) { ovSaveLabel(windowOf(window), 0, 1); }

void ovSaveAsRegionLabelCB(AxComponent *, void *window) { ovSaveLabel(windowOf(window), 1, 1); }

void ovClearRegionLabelCB(AxComponent *, void *window)
{
    ovClearLabelCB(windowOf(window), OV_LABEL_KIND_REGION);
}
