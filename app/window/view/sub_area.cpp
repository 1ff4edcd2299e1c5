// The sub-areas of a wave window: a doubly linked list of horizontal bands
// of the canvas, each showing one wave, and the sharing of the canvas
// height among the visible ones.

#include "app/window/view/sub_area.h"

#include <algorithm>

#include "app/settings/config.h"
#include "app/wave/wave_access.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/win/dpi.h"

namespace {

// The level meter's width at scale 1, before its labels widen it.
constexpr int kMeterWidth = 20;
// A channel strip never gets thinner than this, however many channels.
constexpr double kMinChannelHeight = 20.0;
// The horizontal piano keys take a fifth of the canvas, at most this much.
constexpr int kMaxHorizontalKeysHeight = 90;

// Frees the band but not its record: the area stays linked with a null wave, which is how
// ovSetWaveToSubArea finds it again for another wave.
void clearSubArea(OvSubAreaRec *area)
{
    area->wave = nullptr;
    area->specgram_flag = 0;
    area->drawn_pos = 0;
    area->y_d = 0.0;
    area->height_d = 0.0;
}

void fillSubArea(OvSubAreaRec *area, OvWaveRec *wave, int specgram_flag)
{
    // drawn_pos survives only when the same wave is set again with the same flag; otherwise what
    // it counted belongs to another picture.
    if (area->wave != wave || area->specgram_flag != specgram_flag) area->drawn_pos = 0;
    area->wave = wave;
    area->specgram_flag = specgram_flag;
    area->height_d = std::max(area->height_d, 1.0);
}

double channelHeight(const OvSubAreaRec *area)
{
    int channels = std::max(ovGetNumChannel(area->wave), 1);
    // The strips may add up to more than the band: at a height of 100 with 8 channels the share of
    // 12.5 is raised to 20, so they take 160.
    return std::max(area->height_d / channels, kMinChannelHeight);
}

int usesHorizontalKeys(const OvWindowRec *window)
{
    if (window->data_type != OV_WINDOW_FREQUENCY_DATA) return 0;
    int spectrum_keys = window->config ? window->config->draw_piano_keys_for_spectrum : 0;
    return spectrum_keys || window->draw_horizontal_keys;
}

} // namespace

// Appends an empty area to the window's list, which owns it until ovRemoveSubArea; cur_sub_area is
// left as it is. NULL when the allocation fails, with the list unchanged.
OvSubAreaRec *ovNewSubArea(OvWindowRec *window)
{
    if (!window) return nullptr;
    OvSubAreaRec *area = static_cast<OvSubAreaRec *>(xaxMalloc(static_cast<int>(sizeof(OvSubAreaRec))));
    if (!area) return nullptr;
    *area = OvSubAreaRec{};
    area->height_d = 1.0;
    area->prev = window->last_sub_area;
    if (window->last_sub_area)
        window->last_sub_area->next = area;
    else
        window->first_sub_area = area;
    window->last_sub_area = area;
    ++window->num_sub_area;
    return area;
}

// Unlinks and frees the area, which must be in this window's list: with no neighbour on a side,
// the window's own end pointer is moved instead. The caller's pointer is dead afterwards, so a
// loop over the list has to read next beforehand.
void ovRemoveSubArea(OvWindowRec *window, OvSubAreaRec *area)
{
    if (!window || !area) return;
    if (area->prev)
        area->prev->next = area->next;
    else
        window->first_sub_area = area->next;
    if (area->next)
        area->next->prev = area->prev;
    else
        window->last_sub_area = area->prev;
    // Would otherwise point at freed memory.
    if (window->cur_sub_area == area) window->cur_sub_area = nullptr;
    window->num_sub_area = std::max(window->num_sub_area - 1, 0);
    axFree(area->scale_texts);
    axFree(area);
}

// Gives the first match in list order. A NULL wave is a valid question too: it finds the first
// free area.
OvSubAreaRec *ovFindWaveSubArea(OvWindowRec *window, OvWaveRec *wave)
{
    if (!window) return nullptr;
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
        if (area->wave == wave) return area;
    }
    return nullptr;
}

// Gives the wave a band, reusing a free area before a new one is made. A wave that has a band
// keeps it, and specgram_flag is then not applied. With force_flag a match in the first area does
// not count, so the wave gets a second band besides that one.
OvSubAreaRec *ovSetWaveToSubArea(OvWindowRec *window, OvWaveRec *wave, int specgram_flag, int force_flag)
{
    if (!window || !wave) return nullptr;
    OvSubAreaRec *area = ovFindWaveSubArea(window, wave);
    if (area && !(force_flag && area == window->first_sub_area)) {
        area->height_d = std::max(area->height_d, 1.0);
        return area;
    }
    OvSubAreaRec *free_area = ovFindWaveSubArea(window, nullptr);
    if (!free_area) free_area = ovNewSubArea(window);
    if (!free_area) return nullptr;
    free_area->drawn_pos = 0;
    free_area->wave = wave;
    free_area->specgram_flag = specgram_flag;
    free_area->height_d = 1.0;
    return free_area;
}

int ovUnsetWaveToSubArea(OvWindowRec *window, OvWaveRec *wave)
{
    if (!window || !wave) return 0;
    int cleared = 0;
    // Runs through the whole list, since a forced wave can hold more than one area.
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
        if (area->wave != wave) continue;
        clearSubArea(area);
        cleared = 1;
    }
    if (!cleared) axDebug(80, "ovUnsetWaveToSubArea", "failed\n");
    return cleared;
}

// Makes the first area if the list is empty. A NULL wave is accepted and leaves that area free.
OvSubAreaRec *ovSetWaveToFirstSubArea(OvWindowRec *window, OvWaveRec *wave, int specgram_flag)
{
    if (!window) return nullptr;
    OvSubAreaRec *area = window->first_sub_area ? window->first_sub_area : ovNewSubArea(window);
    if (!area) return nullptr;
    fillSubArea(area, wave, specgram_flag);
    return area;
}

OvSubAreaRec *ovReplaceSubAreaWave(OvWindowRec *window, OvWaveRec *old_wave, OvWaveRec *new_wave,
                                   int specgram_flag)
{
    if (!window || !new_wave) return nullptr;
    OvSubAreaRec *area = old_wave ? ovFindWaveSubArea(window, old_wave) : nullptr;
    // Without an area of the old wave this is a plain addition, which may return a band the new
    // wave already has.
    if (!area) return ovSetWaveToSubArea(window, new_wave, specgram_flag, 0);
    fillSubArea(area, new_wave, specgram_flag);
    // Reset even if wave and flag are unchanged, a case in which fillSubArea keeps it.
    area->drawn_pos = 0;
    return area;
}

int ovGetSubAreaSpecgramFlag(OvSubAreaRec *area) { return area && area->wave ? area->specgram_flag : 0; }

int ovClearDrawnPos(OvWindowRec *window, OvWaveRec *wave)
{
    // A NULL wave must not reach the search, which would answer with a free area.
    OvSubAreaRec *area = wave ? ovFindWaveSubArea(window, wave) : nullptr;
    if (!area) return 0;
    area->drawn_pos = 0;
    return 1;
}

int ovClearAllDrawnPos(OvWindowRec *window)
{
    if (!window) return 0;
    int count = 0;
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next, ++count) area->drawn_pos = 0;
    // Counts the free areas as well.
    return count;
}

int ovGetNumWaveSubArea(OvWindowRec *window)
{
    int count = 0;
    for (OvSubAreaRec *area = window ? window->first_sub_area : nullptr; area; area = area->next) {
        if (area->wave) ++count;
    }
    return count;
}

int ovGetNumVisibleWaveSubArea(OvWindowRec *window)
{
    int count = 0;
    for (OvSubAreaRec *area = window ? window->first_sub_area : nullptr; area; area = area->next) {
        if (ovIsSubAreaVisible(area)) ++count;
    }
    return count;
}

// A NULL area starts from the head, so a loop can begin with NULL and pass each result back in.
// The area given must still be linked.
OvSubAreaRec *ovGetNextWaveSubArea(OvWindowRec *window, OvSubAreaRec *area)
{
    if (!window) return nullptr;
    for (OvSubAreaRec *next = area ? area->next : window->first_sub_area; next; next = next->next) {
        if (next->wave) return next;
    }
    return nullptr;
}

// Stacks the visible bands and returns the bottom of the last. For a height of 500 with horizontal
// keys, the keys take min(90, 100) = 90 and two bands share 410: they start at 0 and 205, or at 90
// and 295 with the keys on top, and the result is 410 or 500.
double ovUpdateWaveSubAreaSize(OvWindowRec *window)
{
    if (!window) return 0.0;
    window->draw_width = static_cast<int>(ovGetWaveformWidth(window, 0));
    window->keys_width = ovCalcVerticalKeysWidth(window->draw_width);

    int n = ovGetNumVisibleWaveSubArea(window);
    int total = window->height;
    int wave_height = total;
    double top = 0.0;
    if (usesHorizontalKeys(window)) {
        window->draw_horizontal_keys = 1;
        // Leaves at least 2 per visible band however low the canvas is; the keys then get what
        // remains, never less than 0.
        wave_height = std::max(total - std::min(kMaxHorizontalKeysHeight, total * 20 / 100), 2 * n);
        window->keys_height = std::max(total - wave_height, 0);
        if (window->config && window->config->horizontal_piano_keys_top == 1) top = window->keys_height;
    } else {
        window->draw_horizontal_keys = 0;
        window->keys_height = 0.0;
    }

    // Also keeps n = 0 out of the division; the loop below then places nothing.
    double height = n < 2 ? wave_height : static_cast<double>(wave_height) / n;
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
        if (!ovIsSubAreaVisible(area)) continue;
        area->y_d = top;
        area->height_d = height;
        // Derived from height_d, so it has to follow that assignment.
        area->channel_height = channelHeight(area);
        top += height;
    }
    return top;
}

void ovUpdateMeterWidth(OvWindowRec *window)
{
    if (!window) return;
    // As wide as the rest of the layout at the screen's scale, and wider
    // when its levels, written in a font of that scale, need it.
    int meter = window->config && window->config->display_meter == 1
                    ? ovGetMeterWidth(window, axScaleWidthByDPI(kMeterWidth))
                    : 0;
    // Frequency data and a shown spectrogram leave no room for the meter, whatever the
    // configuration says.
    if (window->data_type == OV_WINDOW_FREQUENCY_DATA || ovIsSpectrogramShown(window)) meter = 0;
    window->meter_width = meter;
    // Computed after meter_width is stored, because these widths follow from it; the keys' width
    // in turn needs draw_width.
    window->draw_width = static_cast<int>(ovGetWaveformWidth(window, 0));
    window->keys_width = ovCalcVerticalKeysWidth(window->draw_width);
}
