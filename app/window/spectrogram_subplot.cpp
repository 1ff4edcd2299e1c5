// The spectrogram sub-plot of a wave window: the window keeps one
// spectrogram document (of the kind in specgram_config_flag) while it is
// hidden, so that showing the same kind again costs nothing; choosing
// another kind or recomputing replaces it.

#include "app/window/spectrogram_subplot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings/analysis_length.h"
#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/analysis.h"
#include "app/wave/edit_entry.h"
#include "app/wave/spectrogram.h"
#include "app/wave/wave_access.h"
#include "app/window/clipboard_window.h"
#include "app/window/redraw.h"
#include "app/window/sub_area.h"
#include "app/window/view_state.h"
#include "app/window/window.h"
#include "app/window/window_rec.h"
#include "base/debug.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"

namespace {

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

// Points of a duration in milliseconds at the document's rate, rounded to
// the nearest point.
int64_t msToSamples(OvWaveRec *wave, double ms)
{
    return static_cast<int64_t>(std::llround(ms / 1000.0 * ovGetSampRate(wave)));
}

// An item of the window's Spectrogram submenu by name.
AxComponent *submenuItem(OvWindowRec *window, const char *name)
{
    if (!window->specgram_submenu) return nullptr;
    for (AxComponent *child = axGetChild(window->specgram_submenu); child; child = axGetNextSibling(child)) {
        const char *child_name = axGetName(child);
        if (child_name && strcmp(child_name, name) == 0) return child;
    }
    return nullptr;
}

int drawKeysItemState(OvWindowRec *window)
{
    AxComponent *item = submenuItem(window, "spectrogramDrawKeys");
    int state = 0;
    if (!item || !axGetToggleState(item, &state)) return window->draw_vertical_keys;
    return state ? 1 : 0;
}

void setAutomaticAmplitude(OvWindowRec *window)
{
    window->amp_min = 0.0;
    window->amp_max = -1.0;
}

// The windows whose spectrogram is being computed. The window's messages
// are served meanwhile, so its spectrogram commands may come again before
// the result is in.
std::vector<OvWindowRec *> g_computing;

bool isComputing(OvWindowRec *window)
{
    return std::find(g_computing.begin(), g_computing.end(), window) != g_computing.end();
}

// A spectrogram command for a window whose spectrogram is on its way is
// dropped before anything of the window changes (the document is busy:
// the computation would be refused anyway), and the submenu shows again
// what the window has.
bool refuseWhileComputing(OvWindowRec *window)
{
    if (!isComputing(window)) return false;
    ovUpdateSpectrogramMenu(window);
    return true;
}

} // namespace

OvWaveRec *getSpectrogramToDraw(OvWindowRec *window, int kind, int analysis_type, int *interrupted_out,
                                OvSpectrogramRoom *room_out)
{
    if (interrupted_out) *interrupted_out = 0;
    if (!window || ovIsWaveNone(window->wave) || !window->config) return nullptr;
    OvConfigRec *config = window->config;
    int64_t frame = 0, shift = 0, fft_length = 0;
    if (!(kind & OV_SPECGRAM_KIND_CQT)) {
        frame = msToSamples(window->wave,
                            (kind & OV_SPECGRAM_KIND_WIDE) ? config->wide_frame : config->narrow_frame);
        shift = msToSamples(window->wave, config->shift);
        fft_length = ovGetAnalysisFFTLength(window, frame);
        if (fft_length <= 0) return nullptr;
        shift = std::min(frame / 2, shift);
    }
    axDebug(10, "getSpectrogramToDraw", "frame = %ld, shift = %ld, fft length = %ld\n",
            static_cast<long>(frame), static_cast<long>(shift), static_cast<long>(fft_length));
    g_computing.push_back(window);
    OvWaveRec *spectrogram =
        ovGetSpectrogramEx(window->wave, frame, shift, analysis_type, config->window_type_code, fft_length,
                           config->lifter, interrupted_out, room_out);
    g_computing.erase(std::find(g_computing.begin(), g_computing.end(), window));
    return spectrogram;
}

namespace {

// A size in bytes as a user reads it: "11.4 GB".
std::string sizeText(int64_t bytes)
{
    static const char *const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB"};
    double size = static_cast<double>(bytes);
    size_t unit = 0;
    while (size >= 1000.0 && unit + 1 < std::size(units)) {
        size /= 1000.0;
        unit++;
    }
    char text[32];
    snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", size, units[unit]);
    return text;
}

// A spectrogram that could not be made: the error box unless the user
// stopped it (naming the temporary folder, the room the frames need and
// how to choose another folder when that is why), and the window back
// without spectrogram.
void failSpectrogram(OvWindowRec *window, int stopped, const OvSpectrogramRoom &room)
{
    if (!stopped && window->frame && room.needed > 0) {
        const std::string text =
            ovFormatMessage("OV_SPECGRAM_NO_ROOM_MESSAGE", room.folder.c_str(),
                            sizeText(room.available).c_str(), sizeText(room.needed).c_str());
        axDisplayErrorNoTitle(window->frame, "%s", text.c_str());
    } else if (!stopped && window->frame) {
        axDisplayErrorNoTitle(window->frame, "%s", axGetString("OV_ANALYSIS_ERROR_MESSAGE"));
    }
    ovResetSpectrogramState(window);
    ovResetWindow(window, 0);
}

} // namespace

void setSpecgramToDraw(OvWindowRec *window, OvWaveRec **slot, OvWaveRec *spectrogram)
{
    if (!window || !slot) return;
    setAutomaticAmplitude(window);
    if (*slot && *slot != spectrogram) ovDestroyWindowWave(window, slot);
    *slot = spectrogram;
    ovShowSpectrogramSubArea(window, spectrogram);
}

void ovShowSpectrogramSubArea(OvWindowRec *window, OvWaveRec *spectrogram)
{
    if (!window || !spectrogram) return;
    ovSetWaveWindow(spectrogram, window);
    OvSubAreaRec *area = ovSetWaveToFirstSubArea(window, spectrogram, 1);
    if (area) area->drawn_pos = 0;
    ovUpdateWaveSubAreaSize(window);
}

int ovSubplotSpectrogram(OvWindowRec *window, int kind, int analysis_type)
{
    if (!window) return 0;
    if (window->specgram) {
        ovShowSpectrogramSubArea(window, window->specgram);
        return 1;
    }
    int interrupted = 0;
    OvSpectrogramRoom room;
    OvWaveRec *spectrogram = getSpectrogramToDraw(window, kind, analysis_type, &interrupted, &room);
    if (!spectrogram) {
        failSpectrogram(window, interrupted, room);
        return 0;
    }
    setSpecgramToDraw(window, &window->specgram, spectrogram);
    return 1;
}

int ovSubplotSpectrogramChecked(OvWindowRec *window, int kind, int analysis_type)
{
    if (!window || ovIsWindowWaveNone(window)) return 0;
    return ovSubplotSpectrogram(window, kind, analysis_type);
}

int ovSubplotMainSpectrogram(OvWindowRec *window, int kind, int analysis_type)
{
    if (!window || ovIsWindowWaveNone(window) || refuseWhileComputing(window)) return 0;
    bool reuse =
        window->specgram && window->specgram_config_flag == kind && window->specgram_type == analysis_type;
    if (!reuse && window->specgram) ovDestroyWindowWave(window, &window->specgram);
    if (window->specgram_flag != 1) {
        setAutomaticAmplitude(window);
        if (!reuse) window->draw_vertical_keys = 0;
    }
    if (!ovSubplotSpectrogramChecked(window, kind, analysis_type)) return 0;
    window->specgram_config_flag = kind;
    window->specgram_type = analysis_type;
    window->specgram_flag = 1;
    window->draw_vertical_keys = drawKeysItemState(window);
    // A command refused while this one computed may have moved the
    // submenu's selection.
    ovUpdateSpectrogramMenu(window);
    ovResetWindow(window, 0);
    return 1;
}

void ovResetSpectrogramState(OvWindowRec *window)
{
    if (!window) return;
    window->specgram_config_flag = 0;
    window->specgram_flag = 0;
    window->draw_vertical_keys = 0;
    setAutomaticAmplitude(window);
    if (AxComponent *none = submenuItem(window, "noSpectrogram")) axCheckRadioButton(none);
}

void ovRecomputeSpectrogram(OvWindowRec *window) { ovRecomputeSpectrogramInRange(window, 0.0, -1.0); }

void ovRecomputeSpectrogramInRange(OvWindowRec *window, double amp_min, double amp_max)
{
    if (!window || window->specgram_flag != 1 || ovIsWindowWaveNone(window) || refuseWhileComputing(window))
        return;
    // The old spectrogram stays in view until the new one is ready.
    int interrupted = 0;
    OvSpectrogramRoom room;
    OvWaveRec *spectrogram = getSpectrogramToDraw(window, window->specgram_config_flag, window->specgram_type,
                                                  &interrupted, &room);
    if (!spectrogram) {
        ovDestroyWindowWave(window, &window->specgram);
        failSpectrogram(window, interrupted, room);
        return;
    }
    setSpecgramToDraw(window, &window->specgram, spectrogram);
    // The range is in place before the first drawing, so that the scroll
    // bar and the picture show the one the window holds.
    window->amp_min = amp_min;
    window->amp_max = amp_max;
    ovResetWindow(window, 0);
}

void ovUpdateSpectrogramCB(AxComponent *, void *data) { ovRecomputeSpectrogram(windowOf(data)); }

void ovNoSpectrogramCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window || window->specgram_flag != 1 || refuseWhileComputing(window)) return;
    window->specgram_flag = 0;
    window->draw_vertical_keys = 0;
    if (!window->specgram) return;
    // The spectrogram document stays for a later showing.
    setAutomaticAmplitude(window);
    ovSetWaveToFirstSubArea(window, window->wave, 0);
    ovResetWindow(window, 0);
}

void ovWideSpectrogramCB(AxComponent *, void *data)
{
    ovSubplotMainSpectrogram(windowOf(data), OV_SPECGRAM_KIND_WIDE, OV_SPECGRAM_TYPE_SPECTRUM);
}

void ovNarrowSpectrogramCB(AxComponent *, void *data)
{
    ovSubplotMainSpectrogram(windowOf(data), OV_SPECGRAM_KIND_NARROW, OV_SPECGRAM_TYPE_SPECTRUM);
}

void ovNarrowSmoothedSpectrogramCB(AxComponent *, void *data)
{
    ovSubplotMainSpectrogram(windowOf(data), OV_SPECGRAM_KIND_NARROW_SMOOTHED, OV_SPECGRAM_TYPE_SMOOTHED);
}

void ovCqtSpectrogramCB(AxComponent *, void *data)
{
    ovSubplotMainSpectrogram(windowOf(data), OV_SPECGRAM_KIND_CQT, OV_SPECGRAM_TYPE_CQT);
}

void ovCheckSpectrogramDrawKeysCB(AxComponent *item, void *data)
{
    OvWindowRec *window = windowOf(data);
    int state = 0;
    if (!window || !item || !axGetToggleState(item, &state)) return;
    window->draw_vertical_keys = state ? 1 : 0;
    if (ovIsSpectrogramShown(window)) {
        ovUpdateMeterWidth(window);
        ovRedrawWave(window);
    }
    if (window->config && window->config->draw_piano_keys_for_spectrum) return;
    OvWindowRec *related = window->related_window;
    if (!related || related->draw_horizontal_keys == window->draw_vertical_keys) return;
    related->draw_horizontal_keys = window->draw_vertical_keys;
    ovUpdateWaveSubAreaSize(related);
    ovRedrawWave(related);
}
