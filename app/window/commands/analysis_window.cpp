// Analysis windows: a sound window keeps at most one related analysis
// window, which later analyses reuse (unless analysis_new_window asks for a
// new one each time), and which the re-analysis after a settings change
// fills again from the sound window's current selection.

#include "app/window/commands/analysis_window.h"

#include <vector>

#include "app/settings/analysis_length.h"
#include "app/settings/config.h"
#include "app/wave/analysis.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/extraction.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/cursor.h"
#include "app/window/view/redraw.h"
#include "app/window/view/scroll.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/sub_area.h"
#include "base/debug.h"
#include "dsp/cqt.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/strings.h"

namespace {

constexpr int kBusyCursor = 2;

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

void showErrorKey(OvWindowRec *window, const char *key)
{
    if (window->frame) axDisplayErrorNoTitle(window->frame, "%s", axGetString(key));
}

// Cepstra and the time-domain group delay run over time (quefrency).
int resultDataType(int analysis_type)
{
    return analysis_type == OV_ANALYSIS_TD_GROUP_DELAY || analysis_type == OV_ANALYSIS_CEPSTRUM
               ? OV_WINDOW_TIME_DATA
               : OV_WINDOW_FREQUENCY_DATA;
}

// A sound window's own analysis window: a related window that shows an
// analysis and points back.
OvWindowRec *relatedAnalysisWindow(OvWindowRec *window)
{
    OvWindowRec *related = window->related_window;
    return related && related->analysis_flag && related->related_window == window ? related : nullptr;
}

// Puts the result into the existing analysis window: the old document is
// freed, the view shows the whole result and the window is drawn again.
void reuseAnalysisWindow(OvWindowRec *target, OvWaveRec *result, int data_type, int keys)
{
    target->offset = 0;
    target->length = 0;
    if (target->data_type != data_type) ovInitVscroll(target);
    if (keys && !target->draw_horizontal_keys) target->draw_horizontal_keys = 1;
    const bool unit_changed = target->data_type != data_type;
    target->data_type = data_type;
    ovSetWave(target, result);
    if (unit_changed) {
        // A cursor in hertz means nothing in seconds (nor the other way):
        // the cursor starts at the result's beginning.
        target->point = 0;
        target->point_f = ovSampToDim(target, 0);
    }
    ovUpdateMeterWidth(target);
    ovSetWindowTitle(target);
    ovUpdateWindowSenseLevel(target);
    ovReloadWave(target, result, 1, 0);
    ovDrawOverview(target, 1);
}

// The menu bar keeps one row: a window narrower than its bar (a new
// analysis window is as wide as the frequency windows, and the menu titles
// of some languages are longer) would cut its last menus. Such a window
// grows to the bar's width.
void widenToMenuBar(OvWindowRec *window)
{
    HWND hwnd = window->frame ? axGetWindowHandleWin(window->frame) : nullptr;
    HMENU bar = hwnd ? GetMenu(hwnd) : nullptr;
    const int count = bar ? GetMenuItemCount(bar) : 0;
    RECT frame{}, last{};
    if (count <= 0 || !GetWindowRect(hwnd, &frame) ||
        !GetMenuItemRect(hwnd, bar, static_cast<UINT>(count - 1), &last))
        return;
    const int needed = last.right - frame.left;
    if (needed <= frame.right - frame.left) return;
    SetWindowPos(hwnd, nullptr, 0, 0, needed, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Links the two windows both ways. An earlier analysis window of the
// sound window (analysis_new_window) lets go of it, so that no window is
// left pointing at a sound window that may close first.
void linkWindows(OvWindowRec *window, OvWindowRec *analysis)
{
    OvWindowRec *old = window->related_window;
    if (old && old != analysis && old->related_window == window) old->related_window = nullptr;
    OvWindowRec *old_source = analysis->related_window;
    if (old_source && old_source != window && old_source->related_window == analysis)
        old_source->related_window = nullptr;
    window->related_window = analysis;
    analysis->related_window = window;
}

// The points of a stretch analysed around the cursor, or 0 when the
// settings give none.
int64_t aroundPointLength(OvWindowRec *window, int kind)
{
    OvConfigRec *config = window->config;
    if (kind == OV_SPECGRAM_KIND_CQT || (config->analysis_type_code & OV_ANALYSIS_CQT_BIT)) {
        const OvWaveStateRec *state = window->wave->wave_state;
        int bins = state ? state->cqt_bins_per_octave : 0;
        int length = axCalcCQTMinFFTLength(bins, 0, -1, ovGetSampRate(window->wave));
        return length > 0 ? length : 0;
    }
    double ms = kind == OV_SPECGRAM_KIND_WIDE ? config->wide_frame : config->narrow_frame;
    int64_t length = ovDimToSamp(window, ms / 1000.0);
    return length > 0 ? length : 0;
}

// The analyses of one visit of the re-analysis.
void reanalyseWindow(OvWindowRec *window, int fft_changed, int lifter_changed, int cqt_changed)
{
    OvWindowRec *analysis = relatedAnalysisWindow(window);
    int64_t start = 0, length = 0;
    // An analysis window is never analysed again itself: its related
    // window is the sound window.
    if (window->data_type == OV_WINDOW_TIME_DATA && !window->analysis_flag && !ovIsWindowWaveNone(window) &&
        analysis && ovGetEdge(window, window->sel_st, window->sel_ed, &start, &length)) {
        ovInitVscroll(analysis);
        ovAnalysisWindow(window, start, length, 0, 0);
    }
    if (!ovIsSpectrogramShown(window)) return;
    const int kind = window->specgram_config_flag;
    if ((cqt_changed && (kind & OV_SPECGRAM_KIND_CQT)) ||
        (lifter_changed && (kind & OV_SPECGRAM_KIND_LIFTER)) ||
        (fft_changed && (kind & (OV_SPECGRAM_KIND_NARROW | OV_SPECGRAM_KIND_WIDE))))
        ovRecomputeSpectrogram(window);
}

} // namespace

OvWindowRec *ovAnalysisWindow(OvWindowRec *window, int64_t offset, int64_t length, int cqt_flag, int new_flag)
{
    if (!window || ovIsWindowWaveNone(window) || !window->config) return nullptr;
    OvConfigRec *config = window->config;
    const int analysis_type = cqt_flag ? config->cqt_analysis_type_code : config->analysis_type_code;
    axDebug(10, "ovAnalysisWindow", "analysis type = %d, window type = %d, cqt_flag = %d\n", analysis_type,
            config->window_type_code, cqt_flag);
    // The constant-Q popup analyses its own short stretch; every other
    // region, whatever the analysis type, is bound by max_fft_length.
    int fft_length = 0;
    if (!cqt_flag) {
        fft_length = ovGetAnalysisFFTLength(window, length);
        if (fft_length < 0) return nullptr;
    }

    ovSetWindowCursor(window, kBusyCursor);
    OvWaveRec *result = ovAnalysisWave(window->wave, offset, length, analysis_type, config->window_type_code,
                                       fft_length, config->lifter);
    if (!result) {
        ovUnsetWindowCursor(window);
        showErrorKey(window, "OV_ANALYSIS_ERROR_MESSAGE");
        return nullptr;
    }

    const int data_type = resultDataType(analysis_type);
    const int keys = data_type == OV_WINDOW_FREQUENCY_DATA ? window->draw_vertical_keys : 0;
    OvWindowRec *analysis = relatedAnalysisWindow(window);
    const bool fresh = !analysis || (new_flag && config->analysis_new_window);
    bool keys_switched_on = false;
    if (!fresh) {
        keys_switched_on = keys && !analysis->draw_horizontal_keys;
        reuseAnalysisWindow(analysis, result, data_type, keys);
    } else {
        analysis = ovCreateWaveWindow(result, config, data_type, -1.0, -1.0);
        if (!analysis) {
            ovFreeWaveHistory(result);
            ovUnsetWindowCursor(window);
            showErrorKey(window, "OV_ANALYSIS_ERROR_MESSAGE");
            return nullptr;
        }
        analysis->analysis_flag = 1;
        widenToMenuBar(analysis);
        if (keys) {
            analysis->draw_horizontal_keys = 1;
            keys_switched_on = true;
        }
        ovUpdateWindowSenseLevel(analysis);
    }
    linkWindows(window, analysis);
    if (keys_switched_on) ovUpdateWaveSubAreaSize(analysis);
    ovUnsetWindowCursor(window);
    // A reused window was reloaded and drew its new content already.
    if (fresh) ovDrawWave(analysis);
    return analysis;
}

OvWindowRec *ovAnalysisAroundPoint(OvWindowRec *window, int kind)
{
    if (!window || ovIsWindowWaveNone(window) || !window->config) return nullptr;
    const int64_t length = aroundPointLength(window, kind);
    if (length < 1 && kind == OV_SPECGRAM_KIND_CQT) {
        // The constant-Q settings give no analysis length.
        showErrorKey(window, "OV_ANALYSIS_ERROR_MESSAGE");
        return nullptr;
    }
    const int64_t first = window->point - length / 2;
    int64_t start = 0, count = 0;
    if (length < 1 || !ovGetEdge(window, first, first + length - 1, &start, &count)) {
        showErrorKey(window, "OV_REGION_ERROR_MESSAGE");
        return nullptr;
    }
    ovSelectRegion(window, window->wave->sel_channel, start, start + count - 1);
    return ovAnalysisWindow(window, start, count, kind == OV_SPECGRAM_KIND_CQT ? 1 : 0, 1);
}

void ovReanalysisAll(OvWindowRec *start_window, int fft_changed, int lifter_changed, int cqt_changed)
{
    if (!start_window) return;
    // The ring is taken first: analyses may add windows to it.
    std::vector<OvWindowRec *> ring{start_window};
    for (OvWindowRec *w = ovGetNextWindow(start_window); w && w != start_window; w = ovGetNextWindow(w))
        ring.push_back(w);
    for (OvWindowRec *w : ring) reanalyseWindow(w, fft_changed, lifter_changed, cqt_changed);
}

void ovAnalysisRegionCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window || ovIsWindowWaveNone(window)) return;
    int64_t start = 0, length = 0;
    if (!ovGetEdge(window, window->sel_st, window->sel_ed, &start, &length)) {
        showErrorKey(window, "OV_REGION_ERROR_MESSAGE");
        return;
    }
    OvWindowRec *analysis = ovAnalysisWindow(window, start, length, 0, 1);
    if (analysis && analysis->frame) axMapWindow(analysis->frame);
}

namespace {

void analyseAroundPoint(void *data, int kind)
{
    OvWindowRec *analysis = ovAnalysisAroundPoint(windowOf(data), kind);
    if (analysis && analysis->frame) axMapWindow(analysis->frame);
}

} // namespace

void ovAnalysisWideCB(AxComponent *, void *data) { analyseAroundPoint(data, OV_SPECGRAM_KIND_WIDE); }

void ovAnalysisNarrowCB(AxComponent *, void *data) { analyseAroundPoint(data, OV_SPECGRAM_KIND_NARROW); }

void ovAnalysisCQTCB(AxComponent *, void *data) { analyseAroundPoint(data, OV_SPECGRAM_KIND_CQT); }
