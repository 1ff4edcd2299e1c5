/*
 * Draws a piano keyboard to the scale of a frequency axis and highlights single keys on it.
 * ovDrawPianoKeys checks its arguments, packs the strip and its frequency-to-pixel mapping into
 * one OvPianoKeysRec and passes that record down to the helpers, which turn octave and cents into
 * a frequency and the frequency into a position. ovDrawCursorPianoKey works out the strips' layout
 * again from the view and calls ovDrawPianoKeys for them. The helpers share the foreground colour
 * of one graphics object: they expect black on entry and set it back after using another colour,
 * all under the graphics mutex.
 */
#include "app/window/drawing/piano_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/settings/config.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "base/debug.h"
#include "base/mutex.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "vector/note.h"

namespace {

constexpr int kKeysPerOctave = 12;
constexpr int kCKey = 0;
constexpr int kBKey = 11;
constexpr int kDefaultMidCOctave = 3;
// Sizes across the strip, in percent of its thickness.
constexpr int kBlackKeyPercent = 63;
constexpr int kCMarkPercent = 28;
// Gap between a C mark and the strip's edge opposite the black keys.
constexpr int kCMarkEdgeGap = 3;

// Halves go up on both sides of zero (2.5 gives 3, -2.5 gives -2), so two keys that share an edge
// also share its pixel.
int roundPixel(double value)
{
    // Positions far outside the strip are clamped before they become ints.
    return static_cast<int>(std::floor(std::clamp(value, -1e9, 1e9) + 0.5));
}

// Without a window or settings the numbering falls back to middle C in octave 3.
int midCOctave(OvWindowRec *window)
{
    return window != nullptr && window->config != nullptr ? window->config->mid_C_octave_index
                                                          : kDefaultMidCOctave;
}

// An empty colour in the settings counts as not set and gives black, just as missing settings do.
const char *waveForeground(OvWindowRec *window)
{
    return window != nullptr && window->config != nullptr && window->config->wave_fg[0] != '\0'
               ? window->config->wave_fg
               : "black";
}

// The frequency of C of an octave plus cents.
double centsToFreq(int mid_c_octave, int octave, double cents)
{
    double freq = 0.0;
    axNoteNameToFreq("C", octave, mid_c_octave, &freq, cents);
    return freq;
}

// With log_flag the frequency must be above 0; ovDrawPianoKeys rejects a lower end at or below 0
// Hz before a record is built.
double axisValue(const OvPianoKeysRec *keys, double freq) { return keys->log_flag ? std::log10(freq) : freq; }

// Pixel position along the axis of a frequency.
double freqToPos(const OvPianoKeysRec *keys, double freq)
{
    // The result is not limited to the strip; fillSpan and ovDrawKeyLine deal with positions
    // outside it. Example: vertical keys for 0 .. 1000 Hz, draw_min 10 and 200 pixels give factor
    // 0.2, so 250 Hz lies at 10 + 750 * 0.2 = 160.
    double l = axisValue(keys, freq);
    if (keys->horizontal) return keys->x1 + (l - keys->l_min) * keys->factor;
    // Pixel rows count downwards, so the distance is taken from l_max: the highest frequency falls
    // on draw_min.
    return keys->draw_min + (keys->l_max - l) * keys->factor;
}

void setForeground(const OvPianoKeysRec *keys, const char *color)
{
    axSetGraphicsParams(keys->graphics, "SForeground", color, nullptr);
}

// The rectangle between two positions along the axis, across from `from`
// to `to` (pixels across the strip).
void fillSpan(const OvPianoKeysRec *keys, double lower, double upper, int from, int to)
{
    int axis_min = keys->horizontal ? keys->x1 : keys->y1;
    int axis_max = keys->horizontal ? keys->x2 : keys->y2;
    // Both ends are sorted, because on vertical keys the upper frequency has the smaller y, and
    // then cut to the strip. A key wholly outside collapses to a == b and is dropped by the test
    // below.
    int a = std::clamp(roundPixel(std::min(lower, upper)), axis_min, axis_max);
    int b = std::clamp(roundPixel(std::max(lower, upper)), axis_min, axis_max);
    if (b <= a || to <= from) return;
    if (keys->horizontal)
        axFillRectangle(keys->target, keys->graphics, a, from, b - a, to - from);
    else
        axFillRectangle(keys->target, keys->graphics, from, a, to - from, b - a);
}

// The part of the strip beyond a position: towards lower frequencies
// (below_flag 1) or towards higher ones.
void fillBeyond(const OvPianoKeysRec *keys, double position, int below_flag)
{
    int across_min = keys->horizontal ? keys->y1 : keys->x1;
    int across_max = keys->horizontal ? keys->y2 : keys->x2;
    // Horizontal keys grow to the right, vertical ones upwards.
    int low_end = keys->horizontal ? keys->x1 : keys->y2;
    int high_end = keys->horizontal ? keys->x2 : keys->y1;
    // The end of the strip may lie on either side of the position, which is fine since fillSpan
    // sorts the two.
    fillSpan(keys, position, below_flag ? low_end : high_end, across_min, across_max);
}

// The two edges of a key in cents, counted from the C of its octave; the lower edge of C itself
// may be negative.
struct KeyRange {
    double lower_cents, upper_cents;
};

KeyRange keyCents(int key)
{
    // A black key reaches half a semitone to both sides of its pitch: key 1 spans 50 .. 150 cents.
    // White keys get their edges from the note library.
    if (axIsBlackKeyFromIndex(key)) return {100.0 * key - 50.0, 100.0 * key + 50.0};
    return {axGetWhiteKeyEdgeCents(key, 0), axGetWhiteKeyEdgeCents(key, 1)};
}

// The key boundary at the upper edge of a white key: long for E|F and B|C.
int isLongBoundary(int key) { return key == 4 || key == kBKey; }

void drawBlackKey(const OvPianoKeysRec *keys, int octave, int key, const char *color)
{
    KeyRange r = keyCents(key);
    setForeground(keys, color);
    ovFillKey(keys, freqToPos(keys, centsToFreq(keys->mid_c_octave, octave, r.lower_cents)),
              freqToPos(keys, centsToFreq(keys->mid_c_octave, octave, r.upper_cents)), keys->black_key_size);
    // Key lines drawn later use the current foreground, so it must be black again here.
    setForeground(keys, "black");
}

void drawWholeKey(const OvPianoKeysRec *keys, int octave, int key, int detail, int *first_c)
{
    KeyRange r = keyCents(key);
    double lower = freqToPos(keys, centsToFreq(keys->mid_c_octave, octave, r.lower_cents));
    double upper = freqToPos(keys, centsToFreq(keys->mid_c_octave, octave, r.upper_cents));
    if (axIsBlackKeyFromIndex(key)) {
        // A black key brings no boundary, shading or mark of its own, so nothing below applies to
        // it.
        drawBlackKey(keys, octave, key, "black");
        return;
    }
    // A boundary is normally drawn by the key below it. The lowest C of the keyboard has no B
    // beneath, so the first C met draws its own lower edge and then clears the flag for the rest
    // of the run.
    if (key == kCKey && *first_c) {
        *first_c = 0;
        ovDrawKeyLine(keys, lower, 1);
        if (octave == 0) {
            setForeground(keys, "grey80");
            fillBeyond(keys, lower, 1);
            setForeground(keys, "black");
        }
    }
    if (key == kBKey) {
        // Above the last B there are no more keys, and the rest of the strip is shaded. On
        // horizontal keys the grey starts on the very pixel of the edge, so the boundary line has
        // to come after it.
        if (octave == OV_PIANO_KEYS_MAX_OCTAVE) {
            setForeground(keys, "grey80");
            fillBeyond(keys, upper, 0);
            setForeground(keys, "black");
        }
        ovDrawKeyLine(keys, upper, 1);
    } else if (detail) {
        ovDrawKeyLine(keys, upper, isLongBoundary(key));
    }
    // In octaves too short for detail the mark is kept for middle C alone, which leaves one point
    // of reference on a crowded strip.
    if (key == kCKey && (detail || octave == keys->mid_c_octave)) ovDrawCMark(keys, octave, lower, upper);
}

// The black keys lying over a white key.
void blackNeighbours(int key, int *below, int *above)
{
    *below = -1;
    *above = -1;
    if (axIsBlackKeyFromIndex(key)) return;
    // Looking inside the octave is enough: the neighbours beyond its ends, B below C and C above
    // B, are white. Key 7 (G) gives 6 and 8; key 5 (F) gives no key below and 6 above.
    if (key > 0 && axIsBlackKeyFromIndex(key - 1)) *below = key - 1;
    if (key < kBKey && axIsBlackKeyFromIndex(key + 1)) *above = key + 1;
}

// Paints one key over a keyboard that is already there. The order matters for a white key: the
// fill hides its boundaries, the mark and the overlapping parts of the black keys, so these are
// drawn again on top of it, black keys last.
void drawHighlightKey(const OvPianoKeysRec *keys, int octave, int key, int detail)
{
    KeyRange r = keyCents(key);
    double lower = freqToPos(keys, centsToFreq(keys->mid_c_octave, octave, r.lower_cents));
    double upper = freqToPos(keys, centsToFreq(keys->mid_c_octave, octave, r.upper_cents));
    if (axIsBlackKeyFromIndex(key)) {
        // Grey instead of black is the whole highlight of a black key; it covers no other key's
        // lines beyond its own rectangle.
        drawBlackKey(keys, octave, key, "grey50");
        return;
    }
    setForeground(keys, "grey90");
    ovFillKey(keys, lower, upper, keys->thickness);
    setForeground(keys, "black");
    if (detail) {
        // C and F (key 5) have no black key below them, so their lower boundary is a long one.
        ovDrawKeyLine(keys, lower, key == kCKey || key == 5);
        ovDrawKeyLine(keys, upper, isLongBoundary(key));
    } else if (key == kBKey) {
        // Without detail the keyboard shows no other white-key boundary than B|C, so no other is
        // repainted.
        ovDrawKeyLine(keys, upper, 1);
    }
    if (key == kCKey && (detail || octave == keys->mid_c_octave)) ovDrawCMark(keys, octave, lower, upper);
    int below = -1, above = -1;
    blackNeighbours(key, &below, &above);
    if (below >= 0) drawBlackKey(keys, octave, below, "black");
    if (above >= 0) drawBlackKey(keys, octave, above, "black");
}

// Pixels an octave spans on the axis.
double octavePixels(const OvPianoKeysRec *keys, int octave)
{
    // From -50 to 1150 cents are twelve semitones. On a logarithmic axis this length is the same
    // for each octave; on a linear one it doubles from octave to octave, so high octaves may show
    // detail while low ones do not.
    double lo = axisValue(keys, centsToFreq(keys->mid_c_octave, octave, -50.0));
    double hi = axisValue(keys, centsToFreq(keys->mid_c_octave, octave, 1150.0));
    return std::fabs(keys->factor) * (hi - lo);
}

void drawKeys(const OvPianoKeysRec *keys, double min_freq, double max_freq, int octave, int only_key)
{
    double keyboard_max = centsToFreq(keys->mid_c_octave, OV_PIANO_KEYS_MAX_OCTAVE, 1150.0);
    int first = octave;
    // A negative octave asks for the whole keyboard. Drawing then starts at the octave of the
    // lowest visible frequency, raised to the bottom of the keyboard so that the lookup gets a
    // frequency that has a key.
    if (first < 0) {
        double keyboard_min = centsToFreq(keys->mid_c_octave, 0, -50.0);
        axFreqToNoteName(keys->mid_c_octave, nullptr, &first, nullptr, std::max(min_freq, keyboard_min));
        first = std::clamp(first, 0, OV_PIANO_KEYS_MAX_OCTAVE);
    }
    setForeground(keys, "black");
    // For a single key the octave is used as given; ovDrawPianoKeys has made sure that it lies in
    // 0 .. 8 and the key in 0 .. 11.
    if (only_key >= 0) {
        drawHighlightKey(keys, octave, only_key, octavePixels(keys, octave) >= OV_PIANO_KEYS_DETAIL_PIXELS);
        return;
    }
    int first_c = 1;
    for (int o = first; o <= OV_PIANO_KEYS_MAX_OCTAVE; o++) {
        // Decided per octave, because on a linear axis the octaves differ in length.
        int detail = octavePixels(keys, o) >= OV_PIANO_KEYS_DETAIL_PIXELS;
        for (int k = 0; k < kKeysPerOctave; k++) {
            KeyRange r = keyCents(k);
            double lower = centsToFreq(keys->mid_c_octave, o, r.lower_cents);
            // Keys come in rising order, so the first one starting above the visible range or the
            // keyboard ends the whole run.
            if (lower > keyboard_max || lower > max_freq) return;
            // Keys wholly below the visible range are skipped; one that is partly visible is drawn
            // and cut at the strip's edge.
            if (centsToFreq(keys->mid_c_octave, o, r.upper_cents) < min_freq) continue;
            // White keys are outlined here and not filled, which is why black and white keys can
            // be drawn in one pass without hiding each other.
            drawWholeKey(keys, o, k, detail, &first_c);
        }
    }
}

void drawBorder(const OvPianoKeysRec *keys, int channel)
{
    if (keys->horizontal) {
        axDrawLine(keys->target, keys->graphics, keys->x1, keys->y1, keys->x2, keys->y1);
        return;
    }
    // Vertical keys get their border on the edge away from the black keys.
    int x = keys->far_side ? keys->x1 : keys->x2;
    axDrawLine(keys->target, keys->graphics, x, keys->draw_min, x, keys->draw_max);
    // From the second channel on, a line at the top separates the strip from the channel above.
    if (channel > 0)
        axDrawLine(keys->target, keys->graphics, keys->x1, keys->draw_min, keys->x2, keys->draw_min);
}

OvPianoKeysRec makeKeys(AxComponent *target, OvWindowRec *window, int x_offset, int x_width, int y_width,
                        int draw_min, int draw_max, double min_freq, double max_freq, int horizontal,
                        int far_side, int log_flag)
{
    OvPianoKeysRec keys{
        .target = target,
        .graphics = nullptr,
        .horizontal = horizontal ? 1 : 0,
        .far_side = horizontal ? 0 : (far_side ? 1 : 0),
        .x1 = x_offset,
        .x2 = x_offset + x_width,
        .y1 = draw_min,
        .y2 = draw_max,
        .x_width = x_width,
        .y_width = y_width,
        .draw_min = draw_min,
        .draw_max = draw_max,
        .log_flag = log_flag ? 1 : 0,
        .l_min = 0.0,
        .l_max = 0.0,
        .factor = 0.0,
        .thickness = horizontal ? draw_max - draw_min : x_width,
        .black_key_size = 0,
        .c_mark_default_size = 0,
        .mid_c_octave = midCOctave(window),
    };
    // axisValue reads log_flag from the record, so the axis ends can be filled in only after the
    // record has been set up.
    keys.l_min = axisValue(&keys, min_freq);
    keys.l_max = axisValue(&keys, max_freq);
    // Pixels per Hz, or per decade on a logarithmic axis: 100 .. 10000 Hz over 400 pixels gives
    // 400 / (4 - 2) = 200. The caller guarantees max_freq > min_freq, so the divisor is not zero.
    keys.factor = (horizontal ? x_width : y_width) / (keys.l_max - keys.l_min);
    // Rounded shares of the thickness: a strip 40 pixels thick gets black keys of 25 pixels and
    // marks of 11.
    keys.black_key_size = static_cast<int>(std::floor(keys.thickness * kBlackKeyPercent / 100.0 + 0.5));
    keys.c_mark_default_size = static_cast<int>(std::floor(keys.thickness * kCMarkPercent / 100.0 + 0.5));
    return keys;
}

} // namespace

int ovDrawPianoKeys(AxComponent *target, OvWindowRec *window, int channel, int x_offset, int x_width,
                    int y_width, int draw_min, int draw_max, double min_freq, double max_freq, int octave,
                    int only_key, int horizontal, int far_side, int log_flag)
{
    // Written as a negation so that a NaN at either end is refused too.
    if (!(min_freq < max_freq)) return 0;
    if (x_width < 1 || y_width < 1 || draw_min >= draw_max) {
        axDebug(1, "ovDrawPianoKeys",
                "parameter error: draw_min = %d, draw_max = %d, x_width = %d, y_width = %d\n", draw_min,
                draw_max, x_width, y_width);
        return 0;
    }
    // A logarithmic axis has no place for frequencies at or below 0 Hz.
    if (log_flag && min_freq <= 0.0) {
        axDebug(1, "ovDrawPianoKeys", "parameter error: min_freq = %f on a logarithmic axis\n", min_freq);
        return 0;
    }
    OvGraphicsRec *g = ovGetGraphicsRec();
    // Tested before the mutex is taken, so that the early returns have no lock to release.
    if (target == nullptr || g == nullptr || g->foreground == nullptr) return 0;
    OvPianoKeysRec keys = makeKeys(target, window, x_offset, x_width, y_width, draw_min, draw_max, min_freq,
                                   max_freq, horizontal, far_side, log_flag);
    keys.graphics = g->foreground;
    int whole = octave < 0 && only_key < 0;
    axLockMutex(g->mutex);
    double keyboard_min = centsToFreq(keys.mid_c_octave, 0, -50.0);
    double keyboard_max = centsToFreq(keys.mid_c_octave, OV_PIANO_KEYS_MAX_OCTAVE, 1150.0);
    // The range shows no key at all. A whole keyboard then becomes a plain grey strip, while a
    // request for one key leaves the strip's inside as it is; the border follows in both cases.
    if (max_freq < keyboard_min || min_freq > keyboard_max || octave > OV_PIANO_KEYS_MAX_OCTAVE) {
        if (whole) {
            setForeground(&keys, "grey80");
            fillSpan(&keys, keys.horizontal ? keys.x1 : keys.y1, keys.horizontal ? keys.x2 : keys.y2,
                     keys.horizontal ? keys.y1 : keys.x1, keys.horizontal ? keys.y2 : keys.x2);
        }
    } else if (whole || (octave >= 0 && only_key >= 0 && only_key < kKeysPerOctave)) {
        drawKeys(&keys, min_freq, max_freq, octave, whole ? -1 : only_key);
    }
    setForeground(&keys, "black");
    drawBorder(&keys, channel);
    // The object is shared, so it is handed back in the wave colour, and that before the mutex is
    // released.
    setForeground(&keys, waveForeground(window));
    axUnlockMutex(g->mutex);
    return 1;
}

void ovDrawKeyLine(const OvPianoKeysRec *keys, double position, int long_flag)
{
    int p = roundPixel(position);
    // The black keys start at x1 or y1 unless far_side is set, so a short line begins
    // black_key_size pixels further in. With far_side the offset is 0 and the line crosses the
    // whole strip.
    int s = long_flag || keys->far_side ? 0 : keys->black_key_size;
    if (keys->horizontal) {
        if (p < keys->x1 || p > keys->x2) return;
        axDrawLine(keys->target, keys->graphics, p, keys->y1 + s, p, keys->y2);
    } else {
        if (p < keys->y1 || p > keys->y2) return;
        axDrawLine(keys->target, keys->graphics, keys->x1 + s, p, keys->x2, p);
    }
}

void ovFillKey(const OvPianoKeysRec *keys, double lower, double upper, int size)
{
    int near_edge = keys->horizontal ? keys->y1 : keys->x1;
    int far_edge = keys->horizontal ? keys->y2 : keys->x2;
    // A strip 0 .. 40 and size 25 give 0 .. 25, or 15 .. 40 with far_side. A size above the
    // thickness is cut to the strip in the next line.
    int from = keys->far_side ? far_edge - size : near_edge;
    fillSpan(keys, lower, upper, std::max(from, near_edge), std::min(from + size, far_edge));
}

namespace {

// The square of a C mark across the strip: side pixels starting `gap`
// from the edge opposite the black keys.
void markAcross(const OvPianoKeysRec *keys, int side, int *from, int *to)
{
    // For a strip 0 .. 40 and side 11 the mark covers 26 .. 37, or 3 .. 14 with far_side. On a
    // very thin strip the range can be empty, and fillSpan then draws nothing.
    int near_edge = keys->horizontal ? keys->y1 : keys->x1;
    int far_edge = keys->horizontal ? keys->y2 : keys->x2;
    if (keys->far_side) {
        *from = near_edge + kCMarkEdgeGap;
        *to = std::min(*from + side, far_edge);
    } else {
        *to = far_edge - kCMarkEdgeGap;
        *from = std::max(*to - side, near_edge);
    }
}

void drawMarkText(const OvPianoKeysRec *keys, int octave, int a, int b, int from, int to)
{
    char text[16];
    std::snprintf(text, sizeof text, "C%d", octave);
    int ex = 0, ey = 0, w = 0, h = 0;
    if (!axGetStringExtent(keys->target, keys->graphics, text, &ex, &ey, &w, &h, nullptr)) return;
    int along = b - a, across = to - from;
    // Text is not rotated: along vertical keys its height counts, along horizontal ones its width.
    int text_along = keys->horizontal ? w : h, text_across = keys->horizontal ? h : w;
    // A label that does not fit is left out, not shrunk. For middle C the red box then stands
    // alone; for other Cs nothing is shown.
    if (text_along > along || text_across > across) return;
    int left = keys->horizontal ? a + (along - w) / 2 : from + (across - w) / 2;
    int top = keys->horizontal ? from + (across - h) / 2 : a + (along - h) / 2;
    // The extent's y offset lies one pixel above the text's top.
    axDrawString(keys->target, keys->graphics, left - ex - 1, top - ey - 1, text);
}

} // namespace

void ovDrawCMark(const OvPianoKeysRec *keys, int octave, double lower_pos, double upper_pos)
{
    int lo = roundPixel(std::min(lower_pos, upper_pos));
    int hi = roundPixel(std::max(lower_pos, upper_pos));
    int length = hi - lo;
    // The margin at both ends of the key. A key of 30 pixels with a default size of 11 gives s =
    // 19 / 2 = 9 and a mark of 12; a key of 8 gets the minimum margin of 2 and a mark of 4.
    int s = std::max((length - keys->c_mark_default_size) / 2, 2);
    int axis_min = keys->horizontal ? keys->x1 : keys->y1;
    int axis_max = keys->horizontal ? keys->x2 : keys->y2;
    int a = std::max(lo + s, axis_min), b = std::min(hi - s, axis_max);
    int from = 0, to = 0;
    int middle_c = octave == keys->mid_c_octave;
    // Fails for keys up to 4 pixels long and for marks that the strip's ends cut away.
    if (b - a >= 1) {
        markAcross(keys, length - 2 * s, &from, &to);
        // Middle C is white text on a red box; the other Cs are red text without a box.
        if (middle_c) {
            setForeground(keys, "red");
            fillSpan(keys, a, b, from, to);
            setForeground(keys, "white");
        } else {
            setForeground(keys, "red");
        }
        drawMarkText(keys, octave, a, b, from, to);
    } else if (middle_c) {
        // Too short for a box: still a small red one.
        int centre = (lo + hi) / 2;
        // A key of 4 pixels or more keeps one free pixel at each end; a shorter one gets a 2 pixel
        // mark around its centre, even if that reaches past the key.
        int side = length >= 4 ? length - 2 : 2;
        a = length >= 4 ? lo + 1 : centre - 1;
        b = a + side;
        markAcross(keys, side, &from, &to);
        setForeground(keys, "red");
        fillSpan(keys, std::max(a, axis_min), std::min(b, axis_max), from, to);
    }
    setForeground(keys, "black");
}

int ovDrawCursorPianoKey(OvWindowRec *window, OvWaveRec *wave, int64_t offset, int64_t length, int octave,
                         int key, int specgram_flag, double y_top, double width, double channel_height,
                         double keys_height, double min, double max)
{
    if (window == nullptr || wave == nullptr || window->canvas == nullptr) return 0;
    int x_offset_waveform = 0, x_offset_vertical_keys = 0, x_width_waveform = 0, x_width_vertical_keys = 0;
    int y_width = 0, y_width_horizontal_keys = 0, x_log_flag = 0, y_log_flag = 0;
    int vertical_keys_flag = 0, horizontal_keys_flag = 0;
    double x_factor = 0.0;
    ovCalcDrawBasicSizeParams(window, wave, offset, length, specgram_flag, 0, width, channel_height,
                              keys_height, &x_offset_waveform, &x_offset_vertical_keys, &x_width_waveform,
                              &x_width_vertical_keys, &y_width, &y_width_horizontal_keys, &x_factor,
                              &x_log_flag, &y_log_flag, &vertical_keys_flag, &horizontal_keys_flag);
    if (!vertical_keys_flag && !horizontal_keys_flag) return 0;
    OvConfigRec *config = window->config;
    double data_min = min, data_max = max;
    // Multi-order data may turn the vertical axis logarithmic, as in the
    // wave image.
    int data_log = y_log_flag;
    double data_factor =
        ovCalcDataFactor(window, wave, specgram_flag, &data_min, &data_max, &data_log, min, max);
    // For data of one order the flag from the basic size parameters stays in force.
    if (wave->num_order > 1) y_log_flag = data_log;
    double y_factor = 0.0, y_zero = 0.0, y_min = 0.0, y_max = 0.0, tick = 0.0, ntick = 0.0, n = 0.0;
    int pn = 0, ndmin = 0, ndmax = 0;
    // y_min and y_max come back as linear values even on a logarithmic axis, as ovDrawPianoKeys
    // takes the logarithms itself. There the lower end is at least half of data_factor, which
    // keeps it above 0.
    ovGetVScaleParams(window->y_sign, y_width, y_log_flag, &y_factor, &y_zero, &y_min, &y_max, data_min,
                      data_max, data_factor, OV_VSCALE_PIXELS_PER_DIVISION, &tick, &ntick, &n, &pn, &ndmin,
                      &ndmax);
    if (horizontal_keys_flag && y_width_horizontal_keys > 0) {
        double x_min = 0.0, x_max = 0.0, unit_per_sample = 1.0, x_zero = 0.0, h_factor = 0.0;
        ovGetXRange(window, offset, length, &x_min, &x_max, &unit_per_sample);
        ovGetHScaleParams(x_width_waveform, x_log_flag, &h_factor, &x_zero, &x_min, &x_max, x_min, x_max,
                          unit_per_sample, OV_HSCALE_PIXELS_PER_DIVISION, &tick, &ntick, &n, &pn, &ndmin,
                          &ndmax);
        int top = static_cast<int>(std::floor(y_top + 0.5));
        int num_channel = std::max(wave->num_channel, 1);
        // Keys on top end where the first channel begins; otherwise they start below the last one:
        // y_top 30 and two channels of 200 pixels give 430.
        top = config != nullptr && config->horizontal_piano_keys_top ? top - y_width_horizontal_keys
                                                                     : top + num_channel * y_width;
        ovDrawPianoKeys(window->canvas, window, 0, x_offset_waveform, x_width_waveform,
                        y_width_horizontal_keys, top, top + y_width_horizontal_keys, x_min, x_max, octave,
                        key, 1, 0, x_log_flag);
    }
    if (vertical_keys_flag) {
        int far_side = config != nullptr ? config->vertical_piano_keys_right : 0;
        for (int channel = 0; channel < wave->num_channel; channel++) {
            int draw_min = 0, draw_max = 0;
            ovGetChannelDrawRange(channel, &draw_min, &draw_max, y_top, channel_height);
            ovDrawPianoKeys(window->canvas, window, channel, x_offset_vertical_keys, x_width_vertical_keys,
                            y_width, draw_min, draw_max, y_min, y_max, octave, key, 0, far_side, y_log_flag);
        }
    }
    // Tells that the view has keys; the results of the single calls are not looked at.
    return 1;
}
