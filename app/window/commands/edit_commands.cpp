// Edits started from a window and their end in the window: the checks of
// the region and of the clipboard document, the overflow question, the
// window's move to the new version with its labels and selection, the copy
// into the clipboard window and the edit commands of the menus.

#include "app/window/commands/edit_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/edit_entry.h"
#include "app/wave/edit_progress.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/region_stream.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/extraction.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/song_info_cut.h"
#include "app/window/view/window_hooks.h"
#include "audio/io_plugin.h"
#include "base/mutex.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"

namespace {

// Points read at a time while the amplitude range is searched.
constexpr int64_t kRangeBlockPoints = 8192;
// A clipboard document whose rate differs by no more than this pastes.
constexpr double kRateTolerance = 100.0;

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

AxComponent *frameOf(OvWindowRec *window) { return window ? window->frame : nullptr; }

void showError(OvWindowRec *window, const char *key)
{
    axDisplayError(frameOf(window), axGetString("OV_ERROR_TITLE"), "%s", axGetString(key));
}

OvWindowRec *clipboardWindow(OvWindowRec *window)
{
    OvTopLevelRec *top = window && window->config && window->config->top_level ? window->config->top_level
                                                                               : ovGetTopLevelRec();
    return top ? top->clipboard_window : nullptr;
}

bool clipboardInUse(OvWindowRec *window)
{
    OvTopLevelRec *top = window && window->config && window->config->top_level ? window->config->top_level
                                                                               : ovGetTopLevelRec();
    if (!top) return false;
    axLockMutex(top->main_mutex);
    const bool busy = top->block_flag != 0;
    axUnlockMutex(top->main_mutex);
    return busy;
}

// Reads every value of the version for its amplitude range when no read
// has found it yet. 1 when the range is known.
int findAmplitudeRange(OvWaveRec *wave)
{
    if (ovIsAmplitudeRangeValid(wave)) return 1;
    AxPlugin *plugin = ovOpenWave(wave, "r");
    if (plugin == nullptr) return 0;
    OvRegionReader reader(plugin, wave, kRangeBlockPoints);
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    bool failed = false;
    // The reader is asked for no more than the version holds: fewer is a
    // file that changed on disk.
    const int64_t total = ovGetTotalLength(wave);
    for (int64_t done = 0; done < total;) {
        const int64_t points = reader.read(std::min(kRangeBlockPoints, total - done));
        if (points <= 0) {
            failed = true;
            break;
        }
        done += points;
        for (int64_t p = 0; p < points; p++) {
            for (int c = 0; c < wave->num_channel; c++) {
                for (int o = 0; o < wave->num_order; o++) {
                    const double v = reader.value(p, c, o);
                    low = any ? std::min(low, v) : v;
                    high = any ? std::max(high, v) : v;
                    any = true;
                }
            }
        }
    }
    axCloseFilePlugin(plugin);
    if (failed || !any) return 0;
    ovLockMutex(wave);
    ovSetAmplitudeRange(wave, low, high);
    wave->amp_range_valid = 1;
    ovUnlockMutex(wave);
    return 1;
}

// Whether the region a .. b is normalised: every type but those acting on
// the whole document (4, 13, 14, 16, 17) or at a point (5, 6, 7, 20).
bool takesRegion(int edit_type)
{
    switch (edit_type) {
    case OV_EDIT_COPY_ALL:
    case OV_EDIT_PASTE:
    case OV_EDIT_INSERT:
    case OV_EDIT_MIX:
    case OV_EDIT_BIT_CONV:
    case OV_EDIT_SAMP_FREQ_CONV:
    case OV_EDIT_MONAURALIZE:
    case OV_EDIT_CHANGE_VALUE:
    case OV_EDIT_INSERT_PAUSE: return false;
    default: return true;
    }
}

bool takesPoint(int edit_type)
{
    return edit_type == OV_EDIT_PASTE || edit_type == OV_EDIT_INSERT || edit_type == OV_EDIT_MIX ||
           edit_type == OV_EDIT_INSERT_PAUSE;
}

// The clipboard document a paste, insert, mix or replace reads, or NULL
// after telling the user why there is none to use.
OvWaveRec *usableClipboard(OvWindowRec *window)
{
    OvWindowRec *clipboard = clipboardWindow(window);
    if (ovIsWindowWaveNone(clipboard)) {
        showError(window, "OV_CB_NOT_FOUND_ERROR_MESSAGE");
        return nullptr;
    }
    OvWaveRec *source = clipboard->wave;
    if (ovIsWaveProcessing(source) && !ovIsWavePlaying(source)) {
        showError(window, "OV_CB_PROCESSING_ERROR_MESSAGE");
        return nullptr;
    }
    const int channels = ovGetNumChannel(source);
    if (channels > 1 && channels != ovGetNumChannel(window->wave)) {
        showError(window, "OV_CB_DIFFERENT_CHANNEL_ERROR_MESSAGE");
        return nullptr;
    }
    if (std::fabs(ovGetSampRate(source) - ovGetSampRate(window->wave)) > kRateTolerance) {
        showError(window, "OV_CB_DIFFERENT_SAMP_RATE_ERROR_MESSAGE");
        return nullptr;
    }
    return source;
}

// Starts the edit on the engine; false when refused here.
bool startEdit(OvWindowRec *window, int edit_type, int64_t a, int64_t b, int64_t start, int64_t length,
               int bits, double value, double rate, OvWaveRec *source)
{
    OvWaveRec *wave = window->wave;
    switch (edit_type) {
    case OV_EDIT_CROP: ovCropWave(wave, start, length); return true;
    case OV_EDIT_COPY_ALL: ovCopyWaveVersion(wave); return true;
    case OV_EDIT_DELETE:
        if (length >= ovGetTotalLength(wave)) {
            showError(window, "OV_DELETE_WHOLE_ERROR_MESSAGE");
            return false;
        }
        ovDeleteWave(wave, start, length);
        return true;
    case OV_EDIT_ERASE: ovEraseWave(wave, start, length); return true;
    case OV_EDIT_PASTE: ovPasteWave(wave, source, a, window->target_channel); return true;
    case OV_EDIT_INSERT: ovInsertWave(wave, source, a, window->target_channel); return true;
    case OV_EDIT_MIX: ovMixWave(wave, source, a, window->target_channel); return true;
    case OV_EDIT_REPLACE: ovReplaceWave(wave, source, start, length); return true;
    case OV_EDIT_AMPLIFY:
        if (ovConfirmAmplify(window, value) != 1) return false;
        ovAmplifyWave(wave, start, length, value);
        return true;
    case OV_EDIT_FADE_IN: ovFadeInWave(wave, start, length); return true;
    case OV_EDIT_FADE_OUT: ovFadeOutWave(wave, start, length); return true;
    case OV_EDIT_SWAP_CHANNEL: ovSwapWaveChannel(wave, start, length); return true;
    case OV_EDIT_BIT_CONV: ovConvertWaveBit(wave, bits); return true;
    case OV_EDIT_SAMP_FREQ_CONV: ovConvertWaveSampFreq(wave, rate); return true;
    case OV_EDIT_MONAURALIZE: ovMonauralizeWave(wave); return true;
    case OV_EDIT_CHANGE_VALUE: ovSetWaveValue(wave, static_cast<int>(a), b, value); return true;
    case OV_EDIT_INSERT_PAUSE: ovInsertPause(wave, a, b); return true;
    default: return false;
    }
}

// The window shows version now instead of its current one.
void showVersion(OvWindowRec *window, OvWaveRec *version)
{
    if (window->wave == version) return;
    ovCountVersionShown(window->wave, -1);
    ovCountVersionShown(version, 1);
    ovLockWindowMutex(window);
    window->wave = version;
    ovUnlockWindowMutex(window);
}

int64_t convertPoint(int64_t point, double from_rate, double to_rate)
{
    if (point < 0 || from_rate <= 0.0) return point;
    return static_cast<int64_t>(std::llround(static_cast<double>(point) / from_rate * to_rate));
}

// The window after a rate conversion: the displayed range and the
// selection at the same times in the new version.
void followRateConversion(OvWindowRec *window, OvWaveRec *old_wave, OvWaveRec *new_wave, int64_t *sel_st,
                          int64_t *sel_ed)
{
    const double from = ovGetSampRate(old_wave);
    const double to = ovGetSampRate(new_wave);
    const int64_t start = convertPoint(window->offset, from, to);
    const int64_t end = convertPoint(window->offset + window->length - 1, from, to);
    *sel_st = convertPoint(*sel_st, from, to);
    *sel_ed = convertPoint(*sel_ed, from, to);
    showVersion(window, new_wave);
    window->offset = start;
    window->length = end - start + 1;
}

// The warnings a finished edit leaves.
void warnAfterEdit(OvWindowRec *window, OvWaveRec *new_wave, int edit_type)
{
    if (ovGetOverflow(new_wave) == 1) {
        axDisplayWarning(frameOf(window), axGetString("OV_WARNING_TITLE"), "%s",
                         axGetString("OV_OVERFLOW_HAPPENED_WARNING_MESSAGE"));
        ovLockMutex(new_wave);
        new_wave->overflow = 0;
        ovUnlockMutex(new_wave);
    }
    if (edit_type != OV_EDIT_SAMP_FREQ_CONV) return;
    // The version keeps the rate asked for and beside it the rate reached.
    const double asked = ovGetSampRate(new_wave);
    const double reached = ovGetSampRate2(new_wave);
    if (reached <= 0.0 || std::fabs(asked - reached) <= 1e-6) return;
    char text[AX_DISPLAY_MESSAGE_SIZE];
    snprintf(text, sizeof text, axGetString("OV_SAMP_RATE_CHANGED_WARNING_MESSAGE"), reached);
    axDisplayWarning(frameOf(window), axGetString("OV_WARNING_TITLE"), "%s", text);
}

} // namespace

int ovConfirmAmplify(OvWindowRec *window, double factor)
{
    if (factor > -1.0 && factor <= 1.0) return 1;
    if (ovIsWindowWaveNone(window)) return 0;
    OvWaveRec *wave = window->wave;
    if (ovIsWaveDouble(wave)) return 1;
    // The question needs the largest and smallest values: a version no
    // read has measured yet is measured now rather than trusted blindly.
    bool safe = false;
    if (findAmplitudeRange(wave)) {
        const int bits = ovGetSampBit(wave);
        safe = !ovIsOutOfRange(bits, ovGetMaxAmplitude(wave) * factor) &&
               !ovIsOutOfRange(bits, ovGetMinAmplitude(wave) * factor);
    }
    if (safe) return 1;
    const int answer = axCreateMessageBox(
        frameOf(window), axGetString("OV_WARNING_TITLE"), axGetString("OV_OVERFLOW_WARNING_MESSAGE"),
        "eDialogType", AX_DIALOG_WARNING, "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
    return answer == AX_RESPONSE_YES ? 1 : 0;
}

int editWindow(OvWindowRec *window, int edit_type, int64_t a, int64_t b, int bits, double value, double rate)
{
    if (ovIsWindowWaveNone(window)) return 0;
    int64_t start = 0;
    int64_t length = 0;
    if (takesRegion(edit_type) && !ovGetEdge(window, a, b, &start, &length)) {
        showError(window, "OV_REGION_ERROR_MESSAGE");
        return 0;
    }
    // A paste, insert, mix or pause goes at a point of the document (the
    // end appends): without a cursor there is nowhere to put it.
    if (takesPoint(edit_type) && (a < 0 || a > ovGetTotalLength(window->wave))) {
        showError(window, "OV_REGION_ERROR_MESSAGE");
        return 0;
    }
    OvWaveRec *source = nullptr;
    if (ovIsPasteFamily(edit_type)) {
        source = usableClipboard(window);
        if (!source) return 0;
    }
    // One operation at a time per document; the menus say so already.
    if (ovIsWindowProcessing(window)) return 0;
    return startEdit(window, edit_type, a, b, start, length, bits, value, rate, source) ? 1 : 0;
}

int ovEditWindowValue(OvWindowRec *window, int edit_type, int64_t a, int64_t b, double value)
{
    return editWindow(window, edit_type, a, b, 0, value, 0.0);
}

int ovConvWindowWave(OvWindowRec *window, int bits, double rate)
{
    if (bits > 0) return editWindow(window, OV_EDIT_BIT_CONV, 0, 0, bits, 0.0, 0.0);
    return editWindow(window, OV_EDIT_SAMP_FREQ_CONV, 0, 0, 0, 0.0, rate);
}

int ovBitConvWave(OvWindowRec *window, int bits) { return ovConvWindowWave(window, bits, 0.0); }

int ovSampFreqConvWave(OvWindowRec *window, double rate) { return ovConvWindowWave(window, 0, rate); }

int ovChangeWaveValue(OvWindowRec *window, int channel, int64_t position, double value)
{
    return editWindow(window, OV_EDIT_CHANGE_VALUE, channel, position, 0, value, 0.0);
}

int ovEditFinish(OvWindowRec *window, OvWaveRec *new_wave, int in_thread, int edit_type)
{
    if (ovIsWindowWaveNone(window) || edit_type == OV_EDIT_EXTRACT) return 0;
    if (!new_wave) {
        showError(window, "OV_EDIT_ERROR_MESSAGE");
        return 0;
    }
    if (edit_type == OV_EDIT_WRITE || ovIsGenerateEdit(edit_type)) {
        // The window keeps its record, which now holds the written file, in
        // the format it was written in: its buffers are read again.
        ovTakeSavedFormat(window->wave);
        window->offset = 0;
        window->length = 0;
        ovLockMutex(window->wave);
        ovResetAmplitudeRange(window->wave);
        ovUnlockMutex(window->wave);
        ovResetWindow(window, in_thread);
        if (edit_type == OV_EDIT_WRITE) ovTellSongInfoUnsaved(window);
        return 1;
    }
    OvWaveRec *old_wave = window->wave;
    const int channel = ovGetSelChannel(old_wave);
    const int64_t edit_offset = ovGetEditOffset(old_wave);
    const int64_t edit_length = ovGetEditLength(old_wave);
    int64_t sel_st = window->sel_st;
    int64_t sel_ed = window->sel_ed;
    if (edit_type == OV_EDIT_CROP || edit_type == OV_EDIT_DELETE) {
        sel_st = sel_ed = -1;
        showVersion(window, new_wave);
    } else if (edit_type == OV_EDIT_SAMP_FREQ_CONV) {
        followRateConversion(window, old_wave, new_wave, &sel_st, &sel_ed);
    } else {
        showVersion(window, new_wave);
    }
    ovLockWindowMutex(window);
    window->sel_st = window->sel_ed = -1;
    window->sel_st_d = window->sel_ed_d = -1;
    ovUnlockWindowMutex(window);
    // The old version's spectrogram stays with it for an undo, and its
    // frames before the edit serve the new version's.
    ovPutSpectrogramAside(window, old_wave, new_wave);
    const double amp_min = window->amp_min;
    const double amp_max = window->amp_max;
    window->amp_min = 0.0;
    window->amp_max = -1.0;
    ovResetWindow(window, in_thread);
    if (window->specgram_flag == 1) {
        const int64_t same_points = ovIsRegionProcessEdit(edit_type) ? edit_offset : 0;
        if (edit_type != OV_EDIT_SAMP_FREQ_CONV)
            ovRecomputeSpectrogramAfterEdit(window, amp_min, amp_max, old_wave, same_points);
        else
            ovRecomputeSpectrogram(window);
    }
    // The labels were carried to the new version unchanged; an edit that
    // takes points out or puts points in moves them with their points,
    // once, here, so that each still marks the sound it marked.
    const int64_t grown = ovGetTotalLength(new_wave) - ovGetTotalLength(old_wave);
    if (edit_type == OV_EDIT_CROP)
        ovCropLabel(window, edit_offset, edit_length);
    else if (edit_type == OV_EDIT_DELETE)
        ovShiftLabelAfterDelete(window, edit_offset, edit_length);
    else if (edit_type == OV_EDIT_INSERT || edit_type == OV_EDIT_INSERT_PAUSE)
        ovShiftLabelFrom(window, edit_offset, grown);
    else if (edit_type == OV_EDIT_REPLACE)
        ovShiftLabelFrom(window, edit_offset + edit_length, grown);
    if (sel_st >= 0 && sel_ed >= 0)
        ovSelectRegion(window, channel, sel_st, sel_ed);
    else
        ovHookUpdateInfoAreaSelection(window);
    warnAfterEdit(window, new_wave, edit_type);
    return 1;
}

int ovCopyRegionToClipboard(OvWindowRec *window, int64_t a, int64_t b)
{
    if (ovIsWindowWaveNone(window)) return 0;
    int64_t start = 0;
    int64_t length = 0;
    if (!ovGetEdge(window, a, b, &start, &length)) {
        showError(window, "OV_REGION_ERROR_MESSAGE");
        return 0;
    }
    OvWindowRec *clipboard = clipboardWindow(window);
    if (!clipboard || clipboard == window) return 0;
    // A paste that reads the clipboard document still needs it.
    if (clipboardInUse(window) || ovIsWindowProcessing(clipboard)) {
        showError(window, "OV_CB_PROCESSING_ERROR_MESSAGE");
        return 0;
    }
    OvWaveRec *copy = ovExtractWave(window->wave, start, length);
    if (!copy) {
        // A file changed on disk was told, with its cause, by the refusal.
        if (!ovHasFileChange(window->wave)) showError(window, "OV_EDIT_ERROR_MESSAGE");
        return 0;
    }
    ovSetWave(clipboard, copy);
    ovExtractLabel(clipboard, window, start, length);
    // The reset also sets the sense levels of every window, whose paste,
    // insert and mix follow the clipboard.
    ovResetWindow(clipboard, 0);
    return 1;
}

// --- Commands ---

namespace {

void editSelection(void *data, int edit_type, double value = 0.0)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    editWindow(window, edit_type, window->sel_st, window->sel_ed, 0, value, 0.0);
}

void editAtPoint(void *data, int edit_type)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    editWindow(window, edit_type, window->point, 0, 0, 0.0, 0.0);
}

bool hasChannels(OvWindowRec *window)
{
    return !ovIsWindowWaveNone(window) && ovGetNumChannel(window->wave) > 1;
}

} // namespace

void ovCropWaveCB(AxComponent *, void *window) { editSelection(window, OV_EDIT_CROP); }
void ovDeleteWaveCB(AxComponent *, void *window) { editSelection(window, OV_EDIT_DELETE); }
void ovEraseWaveCB(AxComponent *, void *window) { editSelection(window, OV_EDIT_ERASE); }
void ovInvertWaveCB(AxComponent *, void *window) { editSelection(window, OV_EDIT_AMPLIFY, -1.0); }
void ovFadeInWaveCB(AxComponent *, void *window) { editSelection(window, OV_EDIT_FADE_IN); }
void ovFadeOutWaveCB(AxComponent *, void *window) { editSelection(window, OV_EDIT_FADE_OUT); }
void ovReplaceWaveCB(AxComponent *, void *window) { editSelection(window, OV_EDIT_REPLACE); }

void ovSwapWaveChannelCB(AxComponent *, void *data)
{
    if (hasChannels(windowOf(data))) editSelection(data, OV_EDIT_SWAP_CHANNEL);
}

void ovMonauralizeCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (hasChannels(window)) editWindow(window, OV_EDIT_MONAURALIZE, 0, 0, 0, 0.0, 0.0);
}

void ovCopyWaveCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (window) ovCopyRegionToClipboard(window, window->sel_st, window->sel_ed);
}

void ovCutWaveCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    ovCopyRegionToClipboard(window, window->sel_st, window->sel_ed);
    editWindow(window, OV_EDIT_DELETE, window->sel_st, window->sel_ed, 0, 0.0, 0.0);
}

void ovPasteWaveCB(AxComponent *, void *window) { editAtPoint(window, OV_EDIT_PASTE); }
void ovMixWaveCB(AxComponent *, void *window) { editAtPoint(window, OV_EDIT_MIX); }
void ovInsertWaveCB(AxComponent *, void *window) { editAtPoint(window, OV_EDIT_INSERT); }

void ovCatWaveCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (ovIsWindowWaveNone(window)) return;
    editWindow(window, OV_EDIT_INSERT, ovGetTotalLength(window->wave), 0, 0, 0.0, 0.0);
}

void ovCatTopWaveCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (window) editWindow(window, OV_EDIT_INSERT, 0, 0, 0, 0.0, 0.0);
}
