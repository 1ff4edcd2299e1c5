// The spectrogram sub-plot of a wave window: the window keeps one
// spectrogram document (of the kind in specgram_config_flag) while it is
// hidden, so that showing the same kind again costs nothing; choosing
// another kind or recomputing replaces it.

#include "app/window/commands/spectrogram_subplot.h"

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
#include "app/wave/sample_buffer.h"
#include "app/wave/spectrogram.h"
#include "app/wave/wave_access.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/redraw.h"
#include "app/window/view/sub_area.h"
#include "app/window/view/view_state.h"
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

namespace {

// What a spectrogram of a kind is asked with.
struct SpecgramArgs {
    int64_t frame = 0, shift = 0, fft_length = 0;
    int window_type = 0;
    double lifter = 0.0;
};

bool specgramArgs(OvWindowRec *window, int kind, SpecgramArgs *args)
{
    if (!window || ovIsWaveNone(window->wave) || !window->config) return false;
    OvConfigRec *config = window->config;
    *args = SpecgramArgs{};
    args->window_type = config->window_type_code;
    args->lifter = config->lifter;
    if (kind & OV_SPECGRAM_KIND_CQT) return true;
    args->frame =
        msToSamples(window->wave, (kind & OV_SPECGRAM_KIND_WIDE) ? config->wide_frame : config->narrow_frame);
    args->shift = std::min(args->frame / 2, msToSamples(window->wave, config->shift));
    args->fft_length = ovGetAnalysisFFTLength(window, args->frame);
    return args->fft_length > 0;
}

// The spectrogram of a kind for the window's document, taking over the
// frames of earlier that read only its first same_points points.
OvWaveRec *computeSpectrogram(OvWindowRec *window, int kind, int analysis_type, int *interrupted_out,
                              OvSpectrogramRoom *room_out, const OvWaveRec *earlier, int64_t same_points)
{
    if (interrupted_out) *interrupted_out = 0;
    SpecgramArgs args;
    if (!specgramArgs(window, kind, &args)) return nullptr;
    axDebug(10, "getSpectrogramToDraw", "frame = %ld, shift = %ld, fft length = %ld\n",
            static_cast<long>(args.frame), static_cast<long>(args.shift), static_cast<long>(args.fft_length));
    g_computing.push_back(window);
    OvWaveRec *spectrogram = ovGetSpectrogramKeeping(window->wave, args.frame, args.shift, analysis_type,
                                                     args.window_type, args.fft_length, args.lifter,
                                                     interrupted_out, room_out, earlier, same_points);
    g_computing.erase(std::find(g_computing.begin(), g_computing.end(), window));
    return spectrogram;
}

// The versions of the window's document, oldest to newest.
std::vector<OvWaveRec *> versionsOf(OvWaveRec *wave)
{
    std::vector<OvWaveRec *> versions;
    OvWaveRec *oldest = wave;
    while (oldest && oldest->next) oldest = oldest->next;
    for (OvWaveRec *v = oldest; v; v = v->prev) versions.push_back(v);
    return versions;
}

// Frees the spectrograms kept on versions other than keep_a and keep_b:
// a long document's frames take gigabytes, so no more than what the next
// undo or redo needs stays on disk.
void dropKeptSpectrograms(OvWaveRec *wave, const OvWaveRec *keep_a, const OvWaveRec *keep_b)
{
    for (OvWaveRec *v : versionsOf(wave)) {
        if (v == keep_a || v == keep_b || !v->kept_specgram) continue;
        ovFreeWaveHistory(v->kept_specgram);
        v->kept_specgram = nullptr;
    }
}

} // namespace

OvWaveRec *getSpectrogramToDraw(OvWindowRec *window, int kind, int analysis_type, int *interrupted_out,
                                OvSpectrogramRoom *room_out)
{
    return computeSpectrogram(window, kind, analysis_type, interrupted_out, room_out, nullptr, 0);
}

void ovPutSpectrogramAside(OvWindowRec *window, OvWaveRec *version, OvWaveRec *coming)
{
    if (!window || !window->specgram) return;
    if (!version || version == coming) {
        ovDestroyWindowWave(window, &window->specgram);
        return;
    }
    ovUnsetWaveToSubArea(window, window->specgram);
    // Its values are read again should it come back, as a version's are.
    ovFreeValueBuffer(window->specgram);
    if (version->kept_specgram) ovFreeWaveHistory(version->kept_specgram);
    version->kept_specgram = window->specgram;
    window->specgram = nullptr;
    dropKeptSpectrograms(version, version, coming);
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
    ovRecomputeSpectrogramAfterEdit(window, amp_min, amp_max, nullptr, 0);
}

namespace {

// The spectrogram the version keeps, when it is the one asked for now.
OvWaveRec *takeKeptSpectrogram(OvWindowRec *window)
{
    OvWaveRec *wave = window->wave;
    SpecgramArgs args;
    if (!wave->kept_specgram || !specgramArgs(window, window->specgram_config_flag, &args)) return nullptr;
    if (!ovIsSpectrogramOf(wave->kept_specgram, wave, args.frame, args.shift, window->specgram_type,
                           args.window_type, args.fft_length, args.lifter))
        return nullptr;
    OvWaveRec *kept = wave->kept_specgram;
    wave->kept_specgram = nullptr;
    return kept;
}

} // namespace

void ovRecomputeSpectrogramAfterEdit(OvWindowRec *window, double amp_min, double amp_max, OvWaveRec *earlier,
                                     int64_t same_points)
{
    if (!window || window->specgram_flag != 1 || ovIsWindowWaveNone(window) || refuseWhileComputing(window))
        return;
    // The old spectrogram stays in view until the new one is ready.
    OvWaveRec *spectrogram = takeKeptSpectrogram(window);
    int interrupted = 0;
    OvSpectrogramRoom room;
    if (!spectrogram) {
        const OvWaveRec *source = earlier && same_points > 0 ? earlier->kept_specgram : nullptr;
        spectrogram = computeSpectrogram(window, window->specgram_config_flag, window->specgram_type,
                                         &interrupted, &room, source, same_points);
        // The kept frames of other versions may be what took the room.
        if (!spectrogram && !interrupted && room.needed > 0) {
            dropKeptSpectrograms(window->wave, nullptr, nullptr);
            room = OvSpectrogramRoom{};
            spectrogram = computeSpectrogram(window, window->specgram_config_flag, window->specgram_type,
                                             &interrupted, &room, nullptr, 0);
        }
    }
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
