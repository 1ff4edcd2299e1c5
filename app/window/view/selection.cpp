// The canvas of a wave window: its redraw (sizes, the off-screen image and
// its draw callback) and the refresh that copies the image and draws the
// selection, labels, cursors and information lines over it; the selection
// in samples and pixels.
//
// Two ways to show the selection, fixed per process: where the window
// system draws in XOR mode the selection lives in the image as an inverted
// rectangle (drawing it again removes it); otherwise each refresh fills it
// over the copy of the image.

#include "app/window/view/selection.h"

#include <algorithm>
#include <cmath>

#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/label_store.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/info_lines.h"
#include "app/window/drawing/labels_draw.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/sub_area.h"
#include "app/window/view/window_hooks.h"
#include "toolkit/core/component.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/image.h"

namespace {

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// False as long as there is no top-level record, so code that runs that early takes the path that
// fills the selection over the image copy.
bool rubberBand(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    return top && top->rubber_band_selection == 1;
}

// The graphics record is made on first use from this window's config. It can still be null
// afterwards, for example without a config, so callers test the result.
OvGraphicsRec *graphicsOf(OvWindowRec *window)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    if (!rec && window && window->config) {
        ovCreateGraphics(window->config);
        rec = ovGetGraphicsRec();
    }
    return rec;
}

bool canvasReady(OvWindowRec *window) { return window && window->canvas && axIsCreated(window->canvas); }

// A selection whose ends are equal counts here; only a negative end means none. The function of
// the same name in sense_level.cpp also wants the end past the start.
bool hasSelection(OvWindowRec *window) { return window->sel_st >= 0 && window->sel_ed >= 0; }

int selectionChannel(OvWindowRec *window) { return window->wave ? window->wave->sel_channel : -1; }

bool keysAtRight(OvWindowRec *window)
{
    return window->config && window->config->vertical_piano_keys_right == 1;
}

// Main-canvas pixels of the waveform area as overview pixels.
int overviewPixel(OvWindowRec *window, int draw_pos)
{
    // A negative position is kept as -1 and not converted, so that "no selection" survives the
    // trip from pixel to sample to overview pixel.
    if (draw_pos < 0) return -1;
    return ovSampToOverviewDisp(window, static_cast<double>(ovDrawPosToSamp(window, draw_pos)));
}

// Samples and pixels are reset together, and nothing is drawn. In XOR mode the old marks must be
// inverted away before this call, since their pixel positions are lost here.
void clearSelectionFields(OvWindowRec *window)
{
    window->sel_st = window->sel_ed = -1;
    window->sel_st_d = window->sel_ed_d = -1;
}

// The window whose first image reads the whole document, while it does: the
// refresh after that image replaces the one the read's last report asks
// for, which would draw every label once more for nothing.
OvWindowRec *g_first_image_window = nullptr;

bool firstImageReadEnded(OvWindowRec *window)
{
    if (window != g_first_image_window) return false;
    OvWaveRec *wave = ovGetTargetWave(window);
    const OvSubAreaRec *area = wave ? ovFindWaveSubArea(window, wave) : nullptr;
    return area && area->drawn_pos >= ovGetLength(wave);
}

// The whole off-screen image; in XOR mode the selection is inverted in it
// and in the overview strip.
void drawWholeImage(AxComponent *target, OvWindowRec *window)
{
    // In XOR mode the strip is inverted twice, here and in ovRedrawRegion below. Both passes
    // derive their columns from sel_st and sel_ed, so they meet on the same pixels. The main image
    // is drawn anew in between and needs only the one inversion that follows.
    const bool rubber_band = rubberBand();
    if (rubber_band && window->wave)
        ovReverseOverviewRegion(window, window->wave->sel_channel,
                                ovSampToOverviewDisp(window, window->sel_st),
                                ovSampToOverviewDisp(window, window->sel_ed));
    ovDrawWholeWaveImage(target, window);
    if (rubber_band) ovRedrawRegion(target, window);
}

} // namespace

void ovUpdateDisplayRegion(OvWindowRec *window)
{
    if (!window) return;
    if (window->sel_st < 0 || window->sel_ed < 0) {
        window->sel_st_d = window->sel_ed_d = -1;
        return;
    }
    window->sel_st_d = ovSampToDrawPos(window, static_cast<double>(window->sel_st));
    window->sel_ed_d = ovSampToDrawPos(window, static_cast<double>(window->sel_ed));
    // Zoomed far out, both ends can land on the same pixel: if both give 10, the end becomes 11
    // and the selection stays visible. Ends that are the same sample are left at zero width.
    if (window->sel_st != window->sel_ed && window->sel_st_d == window->sel_ed_d)
        window->sel_ed_d = window->sel_st_d + 1;
}

void ovSelectRegion(OvWindowRec *window, int channel, int64_t start, int64_t end)
{
    if (!window || !window->wave) return;
    OvWaveRec *wave = window->wave;
    ovLockWindowMutex(window);
    // The old marks go first, with the old channel and the old pixels, because a second XOR
    // inversion removes them only if it covers exactly the same area. That is why sel_channel and
    // the pixel fields change further down. Without a selection both pixels are -1 and the main
    // area is left alone.
    if (rubberBand()) ovReverseRegion(window, wave->sel_channel, window->sel_st_d, window->sel_ed_d);
    const int64_t total = ovGetTotalLength(wave);
    bool clear = (start < 0 && end < 0) || (start >= total && end >= total);
    if (!clear) {
        // The ends are sorted and clamped: with 400 samples, 500 and 200 become 200 .. 399, and -5
        // and 100 become 0 .. 100. If they meet after clamping, as 399 and 1000 do at 399, the
        // selection is cleared instead.
        window->sel_st = std::max<int64_t>(0, std::min(start, end));
        window->sel_ed = std::min(std::max(start, end), total - 1);
        clear = window->sel_st >= window->sel_ed;
    }
    if (clear) {
        clearSelectionFields(window);
        ovSetSelectionSenseLevel(window, 0);
        // The information area shows no selection either, as after a
        // click that clears it (its start number stays).
        ovHookUpdateInfoAreaSelection(window);
    } else {
        // The pixels must be current before the inversion below: it uses them as its area, and
        // ovReverseRegionForComponent compares against them to recognise the window's own
        // selection.
        ovUpdateDisplayRegion(window);
        wave->sel_channel = channel;
        ovHookUpdateInfoAreaSelection(window);
        if (rubberBand()) ovReverseRegion(window, channel, window->sel_st_d, window->sel_ed_d);
        ovSetSelectionSenseLevel(window, 1);
    }
    ovRefreshWindowState(window, 1);
    ovUnlockWindowMutex(window);
}

void ovReverseMainRegion(AxComponent *target, OvWindowRec *window, int channel, int start_d, int end_d)
{
    // Only two negative ends mean that there is nothing to mark. With a single negative end the
    // region is still passed on to ovFillRegion.
    if (!target || !window || (start_d < 0 && end_d < 0)) return;
    OvGraphicsRec *graphics = graphicsOf(window);
    if (!graphics) return;
    const double width = ovGetWaveformWidth(window, 1);
    // The same columns are inverted in each visible sub area, at that area's own top and channel
    // height; hidden areas are skipped.
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
        if (!ovIsSubAreaVisible(area)) continue;
        ovFillRegion(target, graphics->xor_graphics, window, channel, start_d, end_d, 0, area->y_d, width,
                     area->channel_height);
    }
}

void ovReverseRegionForComponent(AxComponent *target, OvWindowRec *window, int channel, int start_d,
                                 int end_d, int overview_flag)
{
    if (!window) return;
    ovReverseMainRegion(target, window, channel, start_d, end_d);
    if (overview_flag != 1 || !window->overview_canvas) return;
    if (rubberBand()) {
        // The window's own selection is marked from its samples, as the
        // overview's redraw and the drag scroll mark it: a pixel's round
        // trip can land one column off, and the XOR pair would miss.
        const bool own = hasSelection(window) && start_d == window->sel_st_d && end_d == window->sel_ed_d;
        ovReverseOverviewRegion(window, channel,
                                own ? ovSampToOverviewDisp(window, static_cast<double>(window->sel_st))
                                    : overviewPixel(window, start_d),
                                own ? ovSampToOverviewDisp(window, static_cast<double>(window->sel_ed))
                                    : overviewPixel(window, end_d));
    } else {
        // Without XOR marks there is nothing to toggle in the strip, so it is drawn again as a
        // whole.
        ovDrawOverview(window, 0);
    }
}

void ovReverseRegion(OvWindowRec *window, int channel, int start_d, int end_d)
{
    if (!window) return;
    // In XOR mode the marks go into the image, because each refresh copies the image over the
    // canvas and would wipe marks made there. In the other mode they belong on the canvas, over
    // the copy.
    AxComponent *target = rubberBand() ? window->wave_image : window->canvas;
    ovReverseRegionForComponent(target, window, channel, start_d, end_d, 1);
}

void ovRedrawRegion(AxComponent *target, OvWindowRec *window)
{
    if (!window || !hasSelection(window)) return;
    // The view may have moved or zoomed since the pixels were computed, so they are derived again
    // from the samples before the fresh image is marked.
    ovUpdateDisplayRegion(window);
    ovReverseRegionForComponent(target, window, selectionChannel(window), window->sel_st_d, window->sel_ed_d,
                                1);
}

void ovClearRegion(OvWindowRec *window)
{
    if (!window) return;
    // The inversion needs the pixel fields, so it has to come before they are cleared. The menu
    // levels are not touched here, unlike in ovClearSelection.
    if (rubberBand()) ovReverseRegion(window, selectionChannel(window), window->sel_st_d, window->sel_ed_d);
    clearSelectionFields(window);
    ovRefreshWindowState(window, 1);
    // The refresh above reaches the strip only when the window has a wave and a created canvas;
    // this call covers the other cases.
    if (window->overview_canvas) axRefreshCanvas(window->overview_canvas);
}

void ovRefreshWindowWithSelection(OvWindowRec *window, int channel, int start_d, int end_d, int draw_cursor,
                                  int overview_flag)
{
    if (!canvasReady(window) || firstImageReadEnded(window)) return;
    AxComponent *canvas = window->canvas;
    // The copy replaces whatever the last refresh left on the canvas, so old selections, labels
    // and cursors need no erasing. The layers then go on in order, selection, labels, cursors and
    // information lines, and the canvas is refreshed once at the end.
    ovCopyImage(window);
    if (window->wave && window->overview_canvas) {
        if (!rubberBand())
            ovReverseRegionForComponent(canvas, window, channel, start_d, end_d, overview_flag);
        // In XOR mode the strip's image already holds the marks the last
        // inversion left there; it must reach the screen all the same.
        if (overview_flag == 1) axRefreshCanvas(window->overview_canvas);
    }
    ovDrawRegionLabels(canvas, window);
    ovDrawLabels(canvas, window);
    if (draw_cursor == 1) {
        ovDrawCursors(window);
        ovDrawWaveSubAreaStrings(window);
    }
    axRefreshCanvas(canvas);
}

void ovRefreshWindowEx(OvWindowRec *window, int draw_cursor, int overview_flag)
{
    if (!window) return;
    // The pixel fields are used as they stand; after a change of view they must have been updated
    // with ovUpdateDisplayRegion.
    ovRefreshWindowWithSelection(window, selectionChannel(window), window->sel_st_d, window->sel_ed_d,
                                 draw_cursor, overview_flag);
}

namespace {

// Whether a refresh inverts a selection over the copied image.
bool selectionOverImage(OvWindowRec *window)
{
    // This has to match the conditions under which ovRefreshWindowWithSelection inverts on the
    // canvas and ovReverseMainRegion does not give up. If they drift apart, a column refresh would
    // copy bare image over part of a visible selection.
    return window->wave && window->overview_canvas && !rubberBand() &&
           (window->sel_st_d >= 0 || window->sel_ed_d >= 0);
}

bool labelsOverImage(OvWindowRec *window)
{
    // The order of the tests matters: the check for a window without a wave comes before
    // window->wave is dereferenced.
    return window->draw_label == 1 && !ovIsWindowWaveNone(window) && window->wave->labels != nullptr &&
           !ovIsLabelNone(window->wave);
}

} // namespace

void ovRefreshWindowColumns(OvWindowRec *window, int left, int right)
{
    if (!canvasReady(window)) return;
    // The range is cut to the canvas: at a width of 800, -5 .. 820 becomes 0 .. 800. A range that
    // is empty after that leads to a whole refresh below, not to no refresh.
    left = std::max(left, 0);
    right = std::min(right, window->width);
    if (!window->wave_image || selectionOverImage(window) || right <= left) {
        ovRefreshWindowEx(window, 0, 0);
        return;
    }
    // The labels over the new columns only: a whole pass at each step of a
    // read cost more than the read with many labels.
    if (labelsOverImage(window)) {
        // A result of 0 means that the labels could not be handled for these columns alone, and
        // the whole window is refreshed instead, without cursors.
        if (!ovRefreshLabelColumns(window, left, right)) ovRefreshWindowEx(window, 0, 0);
        return;
    }
    axCopyImage(window->wave_image, window->canvas, left, 0, right - left, window->height, left, 0);
    axRefreshCanvasArea(window->canvas, left, 0, right - left, window->height);
}

void ovRefreshWindowWithRegion(OvWindowRec *window, int channel, int start_d, int end_d)
{
    if (!window) return;
    // Shows a region passed by the caller without storing it in the window's selection fields.
    // Cursors and information lines are left out while the window is processing.
    ovRefreshWindowWithSelection(window, channel, start_d, end_d, ovIsWindowProcessing(window) ? 0 : 1, 1);
}

void ovRefreshWindowState(OvWindowRec *window, int overview_flag)
{
    if (!window) return;
    ovRefreshWindowEx(window, ovIsWindowProcessing(window) ? 0 : 1, overview_flag);
}

void ovRefreshWindow(OvWindowRec *window) { ovRefreshWindowState(window, 1); }

void ovClearSelection(OvWindowRec *window)
{
    if (!window) return;
    // Only the fields and the menu levels change. Nothing is drawn, so the picture stays as it is
    // until a later redraw.
    clearSelectionFields(window);
    ovSetSelectionSenseLevel(window, 0);
}

int drawOrderCursor(OvWindowRec *window, OvSubAreaRec *area, AxComponent *target, AxGraphics *graphics)
{
    if (!window || !area || !target) return 0;
    OvWaveRec *wave = area->wave;
    // No line is drawn for a wave with at most one order, or when the target lies outside 0 ..
    // num_order - 1; the result 0 then also asks for no halo.
    if (!wave || wave->num_order <= 1 || window->target_order < 0 || window->target_order >= wave->num_order)
        return 0;
    const int y_in_band = ovOrderToYPos(window, area, window->target_order);
    // Piano keys on the left push the waveform area right by their width; with keys on the right,
    // or none, it starts at 0.
    const int x0 =
        window->draw_vertical_keys == 1 && !keysAtRight(window) ? roundHalfUp(window->keys_width) : 0;
    const int x1 = x0 + static_cast<int>(ovGetWaveformWidth(window, 1));
    const bool halo = window->config && window->config->spectrogram_gray_scale == 0;
    OvGraphicsRec *rec = graphicsOf(window);
    AxGraphics *background = rec ? rec->background : nullptr;
    // The line repeats at the same height in each channel's band: with y_in_band 30, y_d 0 and a
    // channel height of 100, two channels get lines at 30 and 130. A channel count of 0 still
    // gives one line.
    for (int i = 0; i < std::max(wave->num_channel, 1); i++) {
        int y = y_in_band + roundHalfUp(area->y_d + i * area->channel_height);
        // Both lines share their coordinates, so the background one must be drawn first or it
        // would cover the cursor.
        if (halo && background) axDrawLine(target, background, x0, y, x1, y);
        axDrawLine(target, graphics, x0, y, x1, y);
    }
    return halo ? 1 : 0;
}

void ovDrawPointCursor(OvWindowRec *window, AxComponent *target, AxGraphics *graphics, int x, int halo_flag)
{
    if (!window || !target) return;
    const double keys_h = window->keys_height;
    const bool keys_on_top = window->config && window->config->horizontal_piano_keys_top == 1;
    int y0 = 0, y1 = window->height;
    // The line leaves out the horizontal keys: with a height of 400 and keys 30 high it runs from
    // 30 to 400 when they are on top, and from 0 to 370 when they are at the bottom.
    if (keys_h > 0.0 && keys_on_top)
        y0 = roundHalfUp(keys_h);
    else if (keys_h > 0.0)
        y1 = std::max(window->height - roundHalfUp(keys_h), 1);
    const int keys_w = window->draw_vertical_keys == 1 ? roundHalfUp(window->keys_width) : 0;
    const bool right = keysAtRight(window);
    // x comes in relative to the waveform area, so keys on the left are added: 100 with keys 40
    // wide becomes 140. The limit keeps the line off the meter and off keys on the right: a width
    // of 800 and a meter of 20 allow 779, or 739 with 40 pixels of keys at the right.
    if (!right) x += keys_w;
    const int limit = window->width - window->meter_width - 1 - (right ? keys_w : 0);
    x = std::min(x, limit);
    if (halo_flag == 1) {
        OvGraphicsRec *rec = graphicsOf(window);
        if (rec && rec->background) axDrawLine(target, rec->background, x, y0, x, y1);
    }
    axDrawLine(target, graphics, x, y0, x, y1);
}

void ovDrawCursors(OvWindowRec *window)
{
    if (!canvasReady(window)) return;
    OvGraphicsRec *rec = graphicsOf(window);
    if (!rec) return;
    int halo = 0;
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
        // The order cursors go first because their result decides the point cursor's halo: one
        // visible area that asks for a halo is enough.
        if (ovIsSubAreaVisible(area) && drawOrderCursor(window, area, window->canvas, rec->pointer) == 1)
            halo = 1;
    }
    // A point left of the view or beyond the waveform area gets no line. A position equal to the
    // width passes, and ovDrawPointCursor applies its own limit to it.
    if (window->point_d >= 0 && window->point_d <= ovGetWaveformWidth(window, 1))
        ovDrawPointCursor(window, window->canvas, rec->pointer, window->point_d, halo);
}

void ovDrawWave(OvWindowRec *window)
{
    if (!canvasReady(window)) return;
    AxComponent *canvas = window->canvas;
    ovClearAllDrawnPos(window);
    int width = 0, height = 0;
    if (!axGetClientSize(canvas, &width, &height)) return;
    // The new size, the selection's pixels and the sub area sizes are settled before the image is
    // created or redrawn. A missing image takes this path even if the size is unchanged.
    if (!window->wave_image || width != window->width || height != window->height) {
        window->width = width;
        window->height = height;
        ovUpdateDisplayRegion(window);
        ovUpdateWaveSubAreaSize(window);
    }
    // The wheel zoom reads these as factors relative to the last redraw.
    axSetParams(canvas, "dHorizontalContentFactor", 1.0, "dVerticalContentFactor", 1.0, nullptr);
    if (window->overview_canvas)
        axSetParams(window->overview_canvas, "dHorizontalContentFactor", 1.0, "dVerticalContentFactor", 1.0,
                    nullptr);
    if (window->wave_image) {
        ovUpdateMeterWidth(window);
        axRedrawImage(window->wave_image, width, height);
        // The cursor's pixel is derived again from its sample, so that the refresh below draws it
        // where the present view has it.
        window->point_d = ovSampToDrawPos(window, static_cast<double>(window->point));
    } else {
        // A null wave_image is how ovDrawWaveImageCB recognises the first drawing, the one that
        // reads the wave. The callback stores its target there itself, before it reads, so that
        // refreshes during the read find an image.
        AxComponent *image = axCreateImage(canvas, "waveImage", width, height, "FCallbackFunc",
                                           ovDrawWaveImageComponentCB, "PCallbackData", window, nullptr);
        if (image) window->wave_image = image;
    }
    ovRefreshWindowState(window, 0);
}

void ovDrawWaveImageCB(AxComponent *target, OvWindowRec *window)
{
    if (!window || !target) return;
    OvWaveRec *wave = ovGetTargetWave(window);
    OvSubAreaRec *area = wave ? ovFindWaveSubArea(window, wave) : nullptr;
    if (!window->wave_image) {
        window->wave_image = target;
        if (!wave) {
            ovDrawBackground(target, window);
        } else {
            // The first read of the whole version makes its peak data and
            // draws while it reads; a view of part of it is read again.
            g_first_image_window = window;
            ovReadWholeThinWave(wave);
            g_first_image_window = nullptr;
            int64_t last = window->offset + window->length - 1;
            int64_t last_target = ovTargetDimToSamp(window, wave, ovSampToDim(window, last));
            // The view's ends are converted to samples of the target wave. If the samples map one
            // to one, a view of 1000 out of 1000 ends at 999 and needs no second read, while
            // offset 200 and length 400 ends at 599 and reads 400 samples from 200. The clamps
            // below keep the start at 0 or more and the count at 1 or more.
            if (window->offset > 0 || last_target != ovGetTotalLength(wave) - 1) {
                int64_t start = ovTargetDimToSamp(window, wave, ovSampToDim(window, window->offset));
                start = std::max<int64_t>(start, 0);
                int64_t end = std::max(last_target, start);
                ovReadThinWaveRange(wave, 0, start, end - start + 1);
                if (area) area->drawn_pos = 0;
                ovHookTellFileChangeLater(window, wave);
            }
            drawWholeImage(target, window);
        }
        if (window->overview_canvas) axRefreshCanvas(window->overview_canvas);
        return;
    }
    // Without a valid amplitude range the image is left as it is.
    if (wave && !ovIsAmplitudeRangeValid(wave)) return;
    // A position strictly between 0 and the length marks an image drawn only in part, and it is
    // not drawn over here. At 0 or at the full length the whole image is drawn again.
    if (area && area->drawn_pos > 0 && area->drawn_pos < ovGetLength(wave)) return;
    if (area) area->drawn_pos = 0;
    drawWholeImage(target, window);
}

void ovDrawWaveImageComponentCB(AxComponent *target, void *window)
{
    ovDrawWaveImageCB(target, static_cast<OvWindowRec *>(window));
}
