// The off-screen image of a wave window and the print path.
//
// A sub-area is drawn in one order: its background, the horizontal piano
// keys, then per channel the data, the vertical keys and the two scales.
// While a document is being read the data arrive in pieces: each piece is
// drawn from where the last one ended (drawn_pos) without clearing, against
// the full-scale range of the sample format, since the data range is not
// known before the read ends. Any full drawing starts again from 0.

#include "app/window/drawing/wave_image.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/info_lines.h"
#include "app/window/drawing/piano_keys.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/waveform.h"
#include "app/window/drawing/window_rec.h"
#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/component.h"
#include "toolkit/graphics/draw.h"

namespace {

// Printing leaves this much room left of the plot for the vertical scale.
constexpr int kPrintLeftMargin = 90;
// Vertical keys are at most this wide when printed, and at most this share
// (per cent) of the band.
constexpr double kPrintKeysWidth = 85.0;
// The same share also bounds the height of the horizontal keys on a printed page. A band 800
// pixels wide gives the vertical keys at most 160.
constexpr int kKeysPercent = 20;
// Pixels per division of the scales on screen and on paper.
constexpr double kScreenHPixelsPerDivision = 110.0;
// Paper gets a smaller distance per division than the screen in both directions, so a printed plot
// can carry more ticks over the same length.
constexpr double kPrintHPixelsPerDivision = 95.0;
constexpr double kScreenVPixelsPerDivision = 35.0;
constexpr double kPrintVPixelsPerDivision = 30.0;
// The page around the printed plot: room for the scales and titles.
constexpr double kPrintExtraWidth = 128.0;
// Together with the extra width this is added to the configured plot size before the print scale
// is worked out, so the margins shrink and grow with the plot.
constexpr double kPrintExtraHeight = 60.0;
constexpr double kPrintTop = 10.0;
// Channels are not made lower than this even when they then need more than the configured print
// height; the horizontal keys give way first.
constexpr double kPrintMinChannelHeight = 20.0;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2. The result must fit an int,
// as nothing here limits it.
int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

OvConfigRec *configOf(OvWindowRec *window) { return window ? window->config : nullptr; }

// Without a config the answer is 0, which puts the keys left of the waveform, since callers test
// for exactly 1.
int keysRight(OvWindowRec *window)
{
    OvConfigRec *config = configOf(window);
    return config ? config->vertical_piano_keys_right : 0;
}

// 0, also the answer without a config, puts the horizontal keys below the last channel instead of
// above the first.
int keysTop(OvWindowRec *window)
{
    OvConfigRec *config = configOf(window);
    return config ? config->horizontal_piano_keys_top : 0;
}

int keysForSpectrum(OvWindowRec *window)
{
    OvConfigRec *config = configOf(window);
    return config ? config->draw_piano_keys_for_spectrum : 0;
}

// The background graphics are made on first need, which takes a window with a config. A NULL
// window can only get what already exists. The record is fetched again after the creation because
// the first fetch may have returned NULL.
AxGraphics *backgroundGraphics(OvWindowRec *window)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    if ((!rec || !rec->background) && window && window->config) {
        ovCreateGraphics(window->config);
        rec = ovGetGraphicsRec();
    }
    return rec ? rec->background : nullptr;
}

bool isTargetReady(AxComponent *target) { return target && axIsCreated(target); }

int64_t fullLengthOf(OvWaveRec *wave) { return ovGetLength(wave); }

// The custom axis the x factor uses: only single-order data have their
// custom axis along x.
DVector *xAxisOf(OvWaveRec *wave) { return wave && wave->num_order <= 1 ? wave->custom_x_axis : nullptr; }

// One axis as the scale functions return it. The waveform, the keys and the scale drawing all read
// from the same set, so they agree on where a value lies.
struct ScaleTicks {
    double factor = 0.0, zero_offset = 0.0, min = 0.0, max = 0.0;
    double tick = 1.0, ntick = 1.0, n = 1.0;
    int pn = 0, ndmin = 0, ndmax = 0;
};

// The boxes of the scale labels a sub-area's image shows now, for the
// texts drawn over it later to keep clear of.
void keepScaleTexts(OvSubAreaRec *area, const OvScaleTextBoxes &written)
{
    // The old array goes first and both fields are reset, so an empty list or a failed allocation
    // leaves NULL with a count of 0 and not a stale count.
    axFree(area->scale_texts);
    area->scale_texts = nullptr;
    area->num_scale_texts = 0;
    if (written.empty()) return;
    const size_t bytes = written.size() * sizeof(OvScaleTextBox);
    // The array belongs to the sub-area until the next call frees it.
    area->scale_texts = static_cast<OvScaleTextBox *>(xaxMalloc(static_cast<int>(bytes)));
    if (!area->scale_texts) return;
    std::copy(written.begin(), written.end(), area->scale_texts);
    area->num_scale_texts = static_cast<int>(written.size());
}

} // namespace

OvWaveRec *ovGetTargetWave(OvWindowRec *window)
{
    if (!window || !window->first_sub_area) return nullptr;
    return window->first_sub_area->wave;
}

void ovCalcDrawBasicSizeParams(OvWindowRec *window, OvWaveRec *wave, int64_t offset, int64_t length,
                               int specgram_flag, int for_print, double width, double channel_height,
                               double keys_height, int *x_offset_waveform, int *x_offset_vertical_keys,
                               int *x_width_waveform, int *x_width_vertical_keys, int *y_width,
                               int *y_width_horizontal_keys, double *x_factor_waveform, int *x_log_flag,
                               int *y_log_flag, int *vertical_keys_flag, int *horizontal_keys_flag)
{
    // The outputs stay untouched here, so callers must give their variables start values.
    if (!window) return;
    double keys_width = 0.0;
    double waveform_width = width;
    int x_log = 0, y_log = 0, vertical = 0, horizontal = 0;
    // Vertical keys need a spectrogram as well as the window's setting, because only there does
    // the vertical axis show frequency.
    if (window->draw_vertical_keys == 1 && specgram_flag == 1) {
        vertical = 1;
        double limit = for_print ? kPrintKeysWidth : window->keys_width;
        keys_width = std::min(limit, width * kKeysPercent / 100.0);
        // The waveform is rounded to whole pixels and the keys get what is left, so the two fill
        // the band without gap or overlap. A width of 501 allows 100.2 for the keys: the waveform
        // takes 401 and the keys shrink to 100. The waveform keeps at least 2 pixels.
        waveform_width = std::floor(std::max(width - keys_width, 2.0) + 0.5);
        keys_width = std::min(keys_width, width - waveform_width);
        y_log = window->log_axis;
    } else if (specgram_flag == 1) {
        // The log setting applies to the axis that carries frequency: vertical for a spectrogram,
        // horizontal for frequency data. For other data both flags stay 0.
        y_log = window->log_axis;
    } else if (window->data_type == OV_WINDOW_FREQUENCY_DATA) {
        x_log = window->log_axis;
        horizontal = keysForSpectrum(window) == 1 || window->draw_horizontal_keys == 1;
    }
    const int base = for_print ? kPrintLeftMargin : 0;
    const int keys_w = roundHalfUp(keys_width);
    const int wave_w = roundHalfUp(waveform_width);
    // Whichever part stands left starts at the base and the other follows it. Printing 500 wide
    // with 85 for keys leaves 415 for the waveform: keys on the left start at 90 and the waveform
    // at 175; keys on the right start at 505 and the waveform at 90.
    const bool keys_left = vertical && keysRight(window) != 1;
    if (x_offset_waveform) *x_offset_waveform = base + (keys_left ? keys_w : 0);
    if (x_offset_vertical_keys) *x_offset_vertical_keys = vertical ? base + (keys_left ? 0 : wave_w) : 0;
    if (x_width_waveform) *x_width_waveform = wave_w;
    if (x_width_vertical_keys) *x_width_vertical_keys = keys_w;
    if (y_width) *y_width = roundHalfUp(channel_height);
    if (y_width_horizontal_keys) *y_width_horizontal_keys = horizontal ? roundHalfUp(keys_height) : 0;
    if (x_factor_waveform) {
        // On a linear axis without a custom one, the factor comes from the length of the whole
        // data and not from offset and length: 640 pixels for 1281 points give 0.5 pixels per
        // point. The range counts only for a logarithmic or custom axis.
        OvTopLevelRec *top = ovGetTopLevelRec();
        double log_half = top ? top->log10_half : std::log10(0.5);
        *x_factor_waveform =
            ovCalcXFactor(xAxisOf(wave), fullLengthOf(wave), offset, length, x_log, waveform_width, log_half);
    }
    if (x_log_flag) *x_log_flag = x_log;
    if (y_log_flag) *y_log_flag = y_log;
    if (vertical_keys_flag) *vertical_keys_flag = vertical;
    if (horizontal_keys_flag) *horizontal_keys_flag = horizontal;
}

int ovDrawWaveImageCore(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int64_t offset,
                        int64_t length, int64_t draw_offset, int64_t draw_pos, int specgram_flag,
                        double y_top, double width, double channel_height, double keys_height,
                        double data_min, double data_max, int for_print,
                        const OvScaleTextBoxes *time_labels_clear_of, OvScaleTextBoxes *written_on_screen)
{
    if (!target || !window || !wave) return 0;
    OvConfigRec *config = window->config;
    const double h_ppd = for_print ? kPrintHPixelsPerDivision : kScreenHPixelsPerDivision;
    const double v_ppd = for_print ? kPrintVPixelsPerDivision : kScreenVPixelsPerDivision;

    int x_offset = 0, keys_x = 0, x_width = 0, keys_w = 0, y_width = 0, keys_h = 0;
    int x_log = 0, y_log = 0, vertical_keys = 0, horizontal_keys = 0;
    double x_factor = 0.0;
    // The layout must come first: both scales below are computed from its pixel sizes and log
    // flags.
    ovCalcDrawBasicSizeParams(window, wave, offset, length, specgram_flag, for_print, width, channel_height,
                              keys_height, &x_offset, &keys_x, &x_width, &keys_w, &y_width, &keys_h,
                              &x_factor, &x_log, &y_log, &vertical_keys, &horizontal_keys);

    // Data values to scale values (hertz per order, per cent); multi-order
    // data may turn the vertical axis logarithmic.
    double scale_min = data_min, scale_max = data_max;
    // The call may change this copy of the flag. The change is taken over for multi-order data
    // only; otherwise the flag chosen by the layout stands.
    int data_log = y_log;
    double data_factor =
        ovCalcDataFactor(window, wave, specgram_flag, &scale_min, &scale_max, &data_log, data_min, data_max);
    if (wave->num_order > 1) y_log = data_log;
    ScaleTicks v;
    ovGetVScaleParams(window->y_sign, y_width, y_log, &v.factor, &v.zero_offset, &v.min, &v.max, scale_min,
                      scale_max, data_factor, v_ppd, &v.tick, &v.ntick, &v.n, &v.pn, &v.ndmin, &v.ndmax);
    char title[OV_AXIS_TITLE_SIZE] = "";
    ovGetYAxisTitle(title, window, wave, specgram_flag);

    double x_min = 0.0, x_max = 0.0, unit_per_sample = 1.0;
    ovGetXRange(window, offset, length, &x_min, &x_max, &unit_per_sample);
    // The horizontal keys use this range as well, so it is needed before anything is drawn.
    ScaleTicks h;
    ovGetHScaleParams(x_width, x_log, &h.factor, &h.zero_offset, &h.min, &h.max, x_min, x_max,
                      unit_per_sample, h_ppd, &h.tick, &h.ntick, &h.n, &h.pn, &h.ndmin, &h.ndmax);

    // A later piece on screen adds data only, because keys and scales are already in the image. A
    // printed page has nothing under it and gets them whatever the offset.
    const bool full = draw_offset == 0 || for_print;
    // Data reporting no channel still get one band.
    const int num_channel = std::max(wave->num_channel, 1);
    const int band_top = roundHalfUp(y_top);
    // These keys are drawn once for the sub-area, not per channel. With the band at row 30, two
    // channels of 100 and keys 20 high, they cover rows 10 to 30 when on top and 230 to 250
    // otherwise.
    if (horizontal_keys && keys_h > 0 && full) {
        int top = keysTop(window) == 1 ? band_top - keys_h : band_top + num_channel * y_width;
        ovDrawPianoKeys(target, window, 0, x_offset, x_width, keys_h, top, top + keys_h, h.min, h.max, -1, -1,
                        1, 0, x_log);
    }

    // One multiplication takes a stored value straight to pixels, while the scales use v.factor
    // alone because their ticks are already in scale units. With 2 pixels per unit and a data
    // factor of 0.01, a value of 5000 rises 100 pixels.
    const double data_y_factor = v.factor * data_factor;
    // On screen the amplitude labels come first and the time labels keep
    // clear of them; the page keeps its own layout.
    OvScaleTextBoxes taken;
    int vertical_labels_right = 0;
    for (int channel = 0; channel < num_channel; channel++) {
        int draw_min = 0, draw_max = 0;
        ovGetChannelDrawRange(channel, &draw_min, &draw_max, y_top, channel_height);
        // A draw_pos of -1 fails this test, which is how a sub-area is drawn with scales and keys
        // but no data. The log flag handed on belongs to the frequency axis: vertical for a
        // spectrogram, horizontal otherwise.
        if (draw_pos > draw_offset)
            ovDrawWaveform(target, window, wave, channel, offset, length, x_offset, x_width, x_factor,
                           data_y_factor, v.zero_offset, draw_min, draw_max, draw_offset,
                           draw_pos - draw_offset, specgram_flag == 1 ? y_log : x_log, 0, for_print);
        if (!full) continue;
        if (vertical_keys)
            ovDrawPianoKeys(target, window, channel, keys_x, keys_w, y_width, draw_min, draw_max, v.min,
                            v.max, -1, -1, 0, keysRight(window) == 1, y_log);
        if (for_print)
            ovDrawHScaleCore(config, target, window->data_type, num_channel, channel, x_offset, y_top,
                             x_width, h.factor, h.zero_offset, h.tick, h.ntick, h.pn, h_ppd, keys_w, y_width,
                             keys_h, draw_min, draw_max, h.ndmin, h.ndmax, x_log, for_print);
        // The list grows over the channels, so only boxes from this index on are new and need
        // checking for the rightmost edge.
        const size_t before = taken.size();
        ovDrawVScaleCore(config, target, num_channel, channel, x_offset, x_width, keys_w, v.factor,
                         v.zero_offset, v.tick, v.ntick, v.pn, v_ppd, keys_h, draw_min, draw_max, v.ndmin,
                         v.ndmax, title, y_log, for_print, for_print ? nullptr : &taken);
        for (size_t i = before; i < taken.size(); i++)
            vertical_labels_right = std::max(vertical_labels_right, taken[i].right);
        // The time labels work on a copy, so the value rows to avoid do not get into the list of
        // labels actually written. With 5 boxes taken and 2 rows to avoid, this channel's time
        // labels start at index 7, and only those from there on are reported.
        if (!for_print) {
            OvScaleTextBoxes time_taken = taken;
            if (time_labels_clear_of)
                time_taken.insert(time_taken.end(), time_labels_clear_of->begin(),
                                  time_labels_clear_of->end());
            const size_t time_before = time_taken.size();
            ovDrawHScaleCore(config, target, window->data_type, num_channel, channel, x_offset, y_top,
                             x_width, h.factor, h.zero_offset, h.tick, h.ntick, h.pn, h_ppd, keys_w, y_width,
                             keys_h, draw_min, draw_max, h.ndmin, h.ndmax, x_log, for_print, &time_taken);
            if (written_on_screen)
                written_on_screen->insert(written_on_screen->end(), time_taken.begin() + time_before,
                                          time_taken.end());
        }
    }
    // The amplitude boxes are added once, after the loop. Inside it, the first channel's boxes
    // would be added again for each later channel.
    if (written_on_screen && !for_print)
        written_on_screen->insert(written_on_screen->end(), taken.begin(), taken.end());
    // This is 0 when printing, since the scale drawing is then given no list to fill.
    return vertical_labels_right;
}

int64_t ovDrawWaveSubAreaImage(AxComponent *target, OvWindowRec *window, OvSubAreaRec *area, int64_t draw_pos,
                               double amp_min, double amp_max, double keys_height)
{
    if (!target || !window || !area || !isTargetReady(target)) return 0;
    OvWaveRec *wave = area->wave;
    // A sub-area without a wave is cleared and its old label boxes are dropped, so later texts do
    // not avoid labels that are gone.
    if (!wave) {
        ovDrawSubAreaBackground(target, window, area);
        keepScaleTexts(area, {});
        return 0;
    }
    int64_t draw_offset = 0;
    // A negative draw_pos skips this and keeps the offset at 0: a full drawing without data, which
    // also leaves drawn_pos as it was.
    if (draw_pos >= 0) {
        draw_offset = std::max<int64_t>(area->drawn_pos, 0);
        const int64_t read = ovGetLength(wave);
        // When everything read is already drawn, the call means a redraw, so it starts at 0 and
        // runs to the end whatever draw_pos was given. With 400 of 1000 points drawn, a draw_pos
        // of 0 instead adds points 400 to 1000, and 700 adds points 400 to 700.
        if (draw_offset >= read) {
            draw_offset = 0;
            draw_pos = read;
        } else if (draw_pos == 0) {
            draw_pos = read;
        }
    }
    const bool full = draw_offset == 0;
    // For a piece these stay 0. Its points are then placed from the start of the data, which fits
    // a linear axis whose factor does not depend on the visible range.
    int64_t offset = 0, length = 0;
    if (full) {
        ovDrawSubAreaBackground(target, window, area);
        offset = window->offset;
        length = window->length;
    }
    // An upper limit not above the lower one, such as the pair (0, -1), asks for the default range
    // of the data.
    double min = amp_min, max = amp_max;
    if (!full && area->specgram_flag != 1) {
        double scale = ovGetWaveFullScale(wave);
        min = -scale;
        max = scale;
    } else if (max <= min) {
        ovGetDataRangeDefault(window, wave, 0, &min, &max);
    }
    // The time labels keep clear of the rows where the channels' values are
    // written when the cursor comes.
    OvScaleTextBoxes value_rows;
    if (full) ovGetValueLineRows(window, area, &value_rows);
    OvScaleTextBoxes written;
    const int labels_right = ovDrawWaveImageCore(
        target, window, wave, offset, length, draw_offset, draw_pos, area->specgram_flag, area->y_d,
        window->draw_width, area->channel_height, keys_height, min, max, 0, &value_rows, &written);
    // A piece writes no labels. Storing its empty result would lose the boxes of labels that are
    // still in the image.
    if (full) {
        area->scale_labels_right = labels_right;
        keepScaleTexts(area, written);
    }
    // The position moves on only when data were drawn, so the next piece joins at exactly this
    // point. Going from 400 to 1000 returns 600.
    if (draw_pos > draw_offset) {
        area->drawn_pos = draw_pos;
        return draw_pos - draw_offset;
    }
    return 0;
}

int ovGetSubAreaDrawColumns(OvWindowRec *window, OvSubAreaRec *area, int64_t from, int64_t to, int *left,
                            int *right)
{
    // On a return of 0 the outputs are not set, so the caller must test the result before using
    // them.
    OvWaveRec *wave = area ? area->wave : nullptr;
    if (!window || !wave || area->specgram_flag == 1 || wave->num_order > 1 || wave->custom_x_axis) return 0;
    // As a drawing of new data lays it out: from the first column on.
    int x_offset = 0, x_log = 0;
    double x_factor = 0.0;
    // Zero offset, length and keys height are enough here, since a linear factor without a custom
    // axis uses none of them. The layout's log flag is still needed, to turn down logarithmic
    // frequency data.
    ovCalcDrawBasicSizeParams(window, wave, 0, 0, 0, 0, window->draw_width, area->channel_height, 0.0,
                              &x_offset, nullptr, nullptr, nullptr, nullptr, nullptr, &x_factor, &x_log,
                              nullptr, nullptr, nullptr);
    if (x_log) return 0;
    // Lines are a pixel wide and their ends round either way.
    constexpr int kMargin = 2;
    *left = x_offset + getXAxisPosition(nullptr, 0, std::max<int64_t>(from - 1, 0), 0, x_factor) - kMargin;
    *right = x_offset + getXAxisPosition(nullptr, 0, to, 0, x_factor) + kMargin;
    // At 0.5 pixels per point, points 400 to 1000 on a plot starting at column 0 give columns 198
    // to 502: point 399 rounds to 200 and 1000 lands on 500, each widened by the margin. Near the
    // start the left column can be negative.
    return 1;
}

void ovGetSubAreaAmplitudeRange(OvWindowRec *window, OvSubAreaRec *area, double *min, double *max)
{
    // The upper limit below the lower one marks the range as automatic, and ovDrawWaveSubAreaImage
    // replaces it with the default range.
    double low = 0.0, high = -1.0;
    OvWaveRec *wave = area ? area->wave : nullptr;
    if (window && wave && (wave == window->wave || wave == window->specgram)) {
        // Multi-order data take their range from the orders, as the window's amplitude limits
        // describe plain values.
        if (wave->num_order > 1) {
            ovGetOrderMinMax(window, wave, window->log_axis, 1, &low, &high);
        } else {
            low = window->amp_min;
            high = window->amp_max;
        }
    }
    if (min) *min = low;
    if (max) *max = high;
}

void ovDrawWholeWaveImage(AxComponent *target, OvWindowRec *window)
{
    if (!target || !window) return;
    ovFillBackground(target, window->width, window->height);
    // Only one visible sub-area gets the horizontal keys: the first when they are on top, else the
    // last. The others are passed a height of 0, which leaves the keys out.
    const bool keys_on_first = keysTop(window) == 1;
    bool first = true;
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
        if (!ovIsSubAreaVisible(area)) continue;
        double min = 0.0, max = -1.0;
        ovGetSubAreaAmplitudeRange(window, area, &min, &max);
        bool gets_keys = keys_on_first ? first : ovIsLastVisibleSubArea(window, area) == 1;
        ovDrawWaveSubAreaImage(target, window, area, 0, min, max, gets_keys ? window->keys_height : 0.0);
        // This is cleared only after a visible sub-area, so hidden ones at the start do not use up
        // the place of the keys.
        first = false;
    }
}

void ovFillBackground(AxComponent *target, int width, int height)
{
    if (!target || width <= 0 || height <= 0) return;
    // No window is at hand to create graphics from, so nothing is filled until they exist.
    AxGraphics *graphics = backgroundGraphics(nullptr);
    if (graphics) axFillRectangle(target, graphics, 0, 0, width, height);
}

void ovDrawBackground(AxComponent *target, OvWindowRec *window)
{
    if (!window) return;
    // The result is not needed: the call makes sure the graphics exist, which ovFillBackground
    // cannot do by itself.
    backgroundGraphics(window);
    ovFillBackground(target, window->width, window->height);
}

void ovDrawSubAreaBackground(AxComponent *target, OvWindowRec *window, OvSubAreaRec *area)
{
    if (!target || !window || !area) return;
    // The rectangle filled is as wide as the window, so it also clears the columns of the vertical
    // keys.
    AxGraphics *graphics = backgroundGraphics(window);
    if (graphics)
        axFillRectangle(target, graphics, 0, roundHalfUp(area->y_d), window->width,
                        roundHalfUp(area->height_d));
}

void ovCopyImage(OvWindowRec *window)
{
    if (!window || !window->wave_image || !window->canvas) return;
    axCopyImage(window->wave_image, window->canvas, 0, 0, window->width, window->height, 0, 0);
}

int ovPrintWaveImage(AxComponent *canvas, OvWindowRec *window)
{
    // A single point has no extent to draw a line over, so it counts as no data.
    if (!canvas || !window || !window->wave || ovGetLength(window->wave) <= 1) {
        axDebug(10, "ovPrintWaveImage", "no data\n");
        return 0;
    }
    OvConfigRec *config = window->config;
    // The page callback finds the window only through this user data, so it must be set before
    // drawing starts.
    axSetUserData(canvas, window);
    axSetDrawingScale(canvas, 1.0, 1.0);
    int width = 0, height = 0;
    if (!axGetClientSize(canvas, &width, &height)) {
        axDebug(10, "ovPrintWaveImage", "axGetClientSize failed\n");
        return 0;
    }
    double print_width = config ? config->print_width : 500;
    double print_height = config ? config->print_height : 350;
    // The smaller ratio is used for both directions, so the page fits and keeps its proportions. A
    // plot of 500 by 350 needs 628 by 410; a canvas of 1256 by 615 gives 2.0 and 1.5, so 1.5 is
    // taken.
    double scale =
        std::min(width / (print_width + kPrintExtraWidth), height / (print_height + kPrintExtraHeight));
    axSetDrawingScale(canvas, scale, scale);
    // Printing is open while a save runs, whose worker replaces the name.
    const std::string title = ovCopyOrigFileName(window->wave);
    if (!axStartDrawing(canvas, title.c_str())) {
        axDebug(10, "ovPrintWaveImage", "axStartDrawing failed\n");
        return 0;
    }
    // Drawing is ended only after a start that succeeded; the failure paths above return before
    // it.
    axEndDrawing(canvas);
    return 1;
}

void ovPrintWaveImagePageCB(AxComponent *canvas, void *)
{
    if (!canvas) return;
    ovPrintWaveImagePage(canvas, static_cast<OvWindowRec *>(axGetUserData(canvas)));
}

void ovPrintWaveImagePage(AxComponent *canvas, OvWindowRec *window)
{
    if (!canvas || !window) return;
    // The page shows the first sub-area's wave only.
    OvWaveRec *wave = ovGetTargetWave(window);
    if (!wave) return;
    OvConfigRec *config = window->config;
    double min = window->amp_min, max = window->amp_max;
    if (wave->num_order > 1) ovGetOrderMinMax(window, wave, window->log_axis, 1, &min, &max);
    // The same test for an automatic range as on screen, applied after the order range since that
    // may also come back empty.
    if (max <= min) ovGetDataRangeDefault(window, wave, 0, &min, &max);

    const double height = config ? config->print_height : 350;
    const int num_channel = std::max(wave->num_channel, 1);
    double keys = 0.0;
    double data_height = height;
    // This must agree with the condition for horizontal keys in ovCalcDrawBasicSizeParams.
    // Otherwise room would be kept for keys that are not drawn, or keys would get no height.
    bool with_keys = wave->num_order <= 1 && window->data_type == OV_WINDOW_FREQUENCY_DATA &&
                     (keysForSpectrum(window) == 1 || window->draw_horizontal_keys == 1);
    if (with_keys) {
        // A height of 350 gives the keys 70 and the data 280; from 425 upward the keys stay at 85.
        keys = std::min(kPrintKeysWidth, height * kKeysPercent / 100.0);
        data_height = height - keys;
    }
    double channel_height = std::max(data_height / num_channel, kPrintMinChannelHeight);
    // The minimum channel height can use up room meant for the keys, which then get only the rest.
    // At height 350, 16 channels are raised from 17.5 to 20 and take 320, leaving 30 for the keys;
    // 20 channels take 400 and leave none.
    if (keys > 0.0) keys = std::max(std::min(keys, height - num_channel * channel_height), 0.0);
    // Keys on top are drawn upward from the band's top, so the band moves down by their height:
    // keys of 70 put it at row 80 and themselves on rows 10 to 80.
    double y_top = kPrintTop + (keysTop(window) == 1 ? keys : 0.0);
    double width = config ? config->print_width : 500;
    // The page is drawn from point 0 to the full length in one go and leaves the sub-area's
    // drawn_pos alone, so printing does not disturb drawing on screen.
    ovDrawWaveImageCore(canvas, window, wave, window->offset, window->length, 0, ovGetLength(wave),
                        wave == window->specgram ? 1 : 0, y_top, width, channel_height, keys, min, max, 1);
}
