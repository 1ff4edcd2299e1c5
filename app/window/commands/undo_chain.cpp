// Undo and redo along the chain of versions of a window's document. The
// window's wave moves along the chain only here and at the end of an edit,
// both in the GUI thread.

#include "app/window/commands/undo_chain.h"

#include <cstdint>

#include "app/wave/sample_buffer.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/selection.h"
#include "app/window/view/sub_area.h"

namespace {

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

int moveVersion(OvWaveRec **wave, bool older)
{
    if (wave == nullptr || *wave == nullptr) return 0;
    OvWaveRec *target = older ? ovGetNextVersion(*wave) : ovGetPrevVersion(*wave);
    if (target == nullptr) return 0;
    // The values of the version left are read again should it come back.
    ovFreeValueBuffer(*wave);
    *wave = target;
    return 1;
}

} // namespace

int ovUndoVersion(OvWaveRec **wave) { return moveVersion(wave, true); }
int ovRedoVersion(OvWaveRec **wave) { return moveVersion(wave, false); }

int ovUndoRedoWave(OvWindowRec *window, int direction)
{
    if (ovIsWindowWaveNone(window) || ovIsWindowProcessing(window)) return 0;
    OvWaveRec *old_wave = window->wave;
    const double old_rate = ovGetSampRate(old_wave);
    OvWaveRec *wave = old_wave;
    int64_t edit_offset = 0;
    int64_t edit_length = 0;
    // The region of an edit is recorded on the older version of the pair.
    if (direction == 1) {
        edit_offset = ovGetEditOffset(wave);
        edit_length = ovGetEditLength(wave);
        if (!ovRedoVersion(&wave)) return 0;
    } else {
        if (!ovUndoVersion(&wave)) return 0;
        edit_offset = ovGetEditOffset(wave);
        edit_length = ovGetEditLength(wave);
    }
    // Kept for the way back; the version shown next may keep its own.
    ovPutSpectrogramAside(window, old_wave, wave);
    const double amp_min = window->amp_min;
    const double amp_max = window->amp_max;
    ovCountVersionShown(old_wave, -1);
    ovCountVersionShown(wave, 1);
    ovLockWindowMutex(window);
    window->wave = wave;
    // The range last read for display of the version.
    window->offset = ovGetWaveOffset(wave);
    window->length = ovGetRangeLength(wave);
    ovUnlockWindowMutex(window);
    window->amp_min = 0.0;
    window->amp_max = -1.0;
    ovSetWaveToFirstSubArea(window, wave, 0);
    ovRefreshWindowWave(window);
    ovDrawOverview(window, 1);
    if (window->specgram_flag == 1) {
        if (ovGetSampRate(wave) == old_rate)
            ovRecomputeSpectrogramInRange(window, amp_min, amp_max);
        else
            ovRecomputeSpectrogram(window);
    }
    ovUpdateLabels(window);
    if (edit_length > 0)
        ovSelectRegion(window, ovGetSelChannel(wave), edit_offset, edit_offset + edit_length - 1);
    return 1;
}

void ovUndoWaveCB(AxComponent *, void *data) { ovUndoRedoWave(windowOf(data), 0); }
void ovRedoWaveCB(AxComponent *, void *data) { ovUndoRedoWave(windowOf(data), 1); }
