#include "app/window/drawing/info_lines.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/data_type.h"
#include "app/wave/label_store.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/piano_keys.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "base/mutex.h"
#include "toolkit/graphics/draw.h"
#include "vector/note.h"

namespace {

// Left margin of the lower lines, and the room the scales keep.
constexpr int kTextMargin = 15;
constexpr int kScaleTextX = 65;
constexpr int kScaleTextMargin = 25;
// The time axis writes its labels with their baseline this far above the
// band's bottom, in the same font as these lines.
constexpr int kScaleLabelBaseline = 8;
constexpr int kValueLineTop = 25;
constexpr int kLineGap = 2;
constexpr int kDefaultLineStep = 16;
constexpr int kDefaultMidCOctave = 3;
// Ratios at or below this are silence: "-oo" decibels.
constexpr double kSilenceRatio = 1e-30;

// Who sees the drawn lines besides the canvas. GUI thread only, like the
// drawing itself.
OvInfoStringRecorder infoRecorder = nullptr;
void *infoRecorderData = nullptr;

// A line under construction; appending never overflows it.
struct Line {
    char text[OV_INFO_STRING_SIZE];
    size_t used;
};

void appendf(Line *line, const char *format, ...) __attribute__((format(printf, 2, 3)));

void appendf(Line *line, const char *format, ...)
{
    if (line->used >= sizeof line->text - 1) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line->text + line->used, sizeof line->text - line->used, format, args);
    va_end(args);
    if (n > 0) line->used = std::min(line->used + static_cast<size_t>(n), sizeof line->text - 1);
}

int midCOctave(OvConfigRec *config)
{
    return config != nullptr ? config->mid_C_octave_index : kDefaultMidCOctave;
}

// Draws one row with "String", the extent first filled with "Background"
// when a box is wanted, and notes where it went; returns the row's height
// (0 when unknown). Without paint it only notes where the row would go.
int drawRow(AxComponent *target, int x, int y, const char *text, int box, bool paint, OvScaleTextBoxes *taken)
{
    int ex = 0, ey = 0, w = 0, h = 0;
    int have_extent = ovGetInfoStringExtent(target, text, &ex, &ey, &w, &h);
    if (have_extent && taken != nullptr)
        taken->push_back(OvScaleTextBox{x + ex, y + ey, x + ex + w, y + ey + h});
    if (!paint) return have_extent ? h : 0;
    if (box && have_extent) {
        OvGraphicsRec *g = ovGetGraphicsRec();
        if (g != nullptr && g->background != nullptr)
            axFillRectangle(target, g->background, x + ex, y + ey, w, h);
    }
    ovDrawInfoString(target, x, y, text);
    if (infoRecorder != nullptr) infoRecorder(infoRecorderData, x, y, text);
    return have_extent ? h : 0;
}

// Whether a text written at x ends by right; a text that cannot be
// measured counts as fitting.
bool fitsBy(AxComponent *target, const std::string &text, int x, int right)
{
    int ex = 0, ey = 0, w = 0, h = 0;
    if (!ovGetInfoStringExtent(target, text.c_str(), &ex, &ey, &w, &h)) return true;
    return x + ex + w <= right;
}

// The line without the blanks that pad its numbers into columns.
std::string withoutPadding(const char *text)
{
    std::string out;
    for (const char *p = text; *p; p++)
        if (*p != ' ' || (!out.empty() && out.back() != ' ' && out.back() != '(')) out += *p;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The pieces a line may be broken into: at blanks, but never inside
// parentheses nor before a unit ("[s]"), which stay with what they belong
// to.
std::vector<std::string> linePieces(const std::string &text)
{
    std::vector<std::string> pieces;
    std::string piece;
    int depth = 0;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        const bool breaks = c == ' ' && depth <= 0 && i + 1 < text.size() && text[i + 1] != '[';
        if (!breaks) {
            piece += c;
            continue;
        }
        pieces.push_back(piece);
        piece.clear();
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// The rows a line takes between x and right on a narrow canvas: the line
// as it is when it fits; else without its padding; else broken into rows
// that fit (a piece wider than the room keeps a row of its own).
std::vector<std::string> fittedRows(AxComponent *target, const char *text, int x, int right)
{
    if (fitsBy(target, text, x, right)) return {text};
    const std::string tight = withoutPadding(text);
    if (fitsBy(target, tight, x, right)) return {tight};
    std::vector<std::string> rows;
    for (const std::string &piece : linePieces(tight)) {
        if (!rows.empty() && fitsBy(target, rows.back() + " " + piece, x, right))
            rows.back() += " " + piece;
        else
            rows.push_back(piece);
    }
    return rows;
}

int lineStep(int height) { return height > 0 ? height + kLineGap : kDefaultLineStep; }

// Draws a line whose last row stands at y, its other rows above it (or
// without paint only notes where they go), and returns how far the next
// line up goes above y.
int drawLine(AxComponent *target, int x, int y, int right, const char *text, int box, bool paint,
             OvScaleTextBoxes *taken)
{
    const std::vector<std::string> rows = fittedRows(target, text, x, right);
    int ex = 0, ey = 0, w = 0, h = 0;
    const int step = lineStep(ovGetInfoStringExtent(target, text, &ex, &ey, &w, &h) ? h : 0);
    const int count = static_cast<int>(rows.size());
    for (int i = 0; i < count; i++)
        drawRow(target, x, y - (count - 1 - i) * step, rows[static_cast<size_t>(i)].c_str(), box, paint,
                taken);
    return count * step;
}

// How far above the band's bottom the lowest line stands when the scales
// are drawn: at least the fixed margin, and with a taller font high enough
// that the line ends above the time axis's labels.
int scaleTextMargin(AxComponent *target)
{
    int ex = 0, ey = 0, w = 0, h = 0;
    if (!ovGetInfoStringExtent(target, "Time: 0", &ex, &ey, &w, &h) || h <= 0) return kScaleTextMargin;
    return std::max(kScaleTextMargin, kScaleLabelBaseline + h + kLineGap);
}

struct CursorNote {
    int found;
    char name[4];
    int octave;
    double cents;
};

CursorNote findNote(OvConfigRec *config, double freq, double nyquist)
{
    CursorNote note{};
    if (!(freq > 0.0 && freq <= nyquist)) return note;
    note.found = axFreqToNoteName(midCOctave(config), note.name, &note.octave, &note.cents, freq);
    return note;
}

void appendNote(Line *line, const CursorNote &note)
{
    // An exact note reads "+0.0", never "-0.0".
    double cents = note.cents == 0.0 ? 0.0 : note.cents;
    appendf(line, " (%2s%d %+-5.1f [cent])", note.name, note.octave, cents);
}

double windowSampRate(OvWindowRec *window, OvWaveRec *wave)
{
    return window->wave != nullptr ? ovGetSampRate(window->wave) : ovGetSampRate(wave);
}

// The cursor line; *note receives the note under the cursor, *box whether
// the lines want a box.
void makeCursorLine(OvWindowRec *window, OvSubAreaRec *area, double value, Line *line, CursorNote *note,
                    int *box)
{
    OvConfigRec *config = window->config;
    OvWaveRec *wave = area->wave;
    const char *name = "", *unit = "";
    ovGetXAxisTitle(config, window->data_type, &name, &unit);
    char dim[OV_INFO_STRING_SIZE];
    ovGetDimString(window, dim, 0, value);
    appendf(line, "%s: %s %s", name ? name : "", dim, unit ? unit : "");
    double nyquist = windowSampRate(window, wave) / 2.0;
    *box = 0;
    *note = CursorNote{};
    if (wave->num_order > 1) {
        if (!area->specgram_flag) {
            appendf(line, "    Order: %4ld", static_cast<long>(window->target_order));
            return;
        }
        double freq = ovOrderToFreq(window, area, window->target_order);
        *box = config != nullptr && config->spectrogram_gray_scale == 0;
        *note = findNote(config, freq, nyquist);
        appendf(line, "    Frequency: %9.2f [Hz]", freq);
        if (note->found) appendNote(line, *note);
        return;
    }
    if (window->data_type != OV_WINDOW_FREQUENCY_DATA) return;
    *note = findNote(config, value, nyquist);
    if (note->found) appendNote(line, *note);
}

// Selection and its length, upwards from y; only for the target wave.
void drawSelectionLines(OvWindowRec *window, AxComponent *canvas, int x, int y, int right, int step, int box,
                        bool paint, OvScaleTextBoxes *taken)
{
    OvConfigRec *config = window->config;
    if (config == nullptr) return;
    const char *name = "", *unit = "";
    ovGetXAxisTitle(config, window->data_type, &name, &unit);
    unit = unit ? unit : "";
    int has_selection = window->sel_st >= 0 && window->sel_ed >= 0;
    double start = has_selection ? ovSampToDim(window, window->sel_st) : 0.0;
    double end = has_selection ? ovSampToDim(window, window->sel_ed) : 0.0;
    char a[OV_INFO_STRING_SIZE], b[OV_INFO_STRING_SIZE];
    if (config->draw_selection_times) {
        y -= step;
        ovGetDimString(window, a, 0, start);
        ovGetDimString(window, b, 1, end);
        Line line{};
        appendf(&line, "Selection: %s - %s %s", a, b, unit);
        step = drawLine(canvas, x, y, right, line.text, box, paint, taken);
    }
    if (!config->draw_selection_length) return;
    y -= step;
    // The length in the display dimension (seconds or hertz); the
    // frequency of one period of it is 1 / seconds whatever the time
    // format shows.
    double length = std::fabs(end - start);
    ovGetDimString(window, a, 0, length);
    Line line{};
    if (window->data_type == OV_WINDOW_FREQUENCY_DATA) {
        appendf(&line, "Length: %s %s", a, unit);
    } else {
        // An empty selection's period is infinitely short.
        char hz[OV_INFO_STRING_SIZE];
        if (length > 0.0)
            std::snprintf(hz, sizeof hz, "%.4f", 1.0 / length);
        else
            std::snprintf(hz, sizeof hz, "oo");
        appendf(&line, "Length: %s %s (%9s [Hz])", a, unit, hz);
    }
    drawLine(canvas, x, y, right, line.text, box, paint, taken);
}

void highlightNote(OvWindowRec *window, OvSubAreaRec *area, const CursorNote &note)
{
    int key = axNoteNameToIndex(note.name);
    if (key < 0) return;
    double min = 0.0, max = -1.0;
    ovGetSubAreaAmplitudeRange(window, area, &min, &max);
    OvConfigRec *config = window->config;
    int top = config != nullptr && config->horizontal_piano_keys_top;
    int with_keys = top ? ovIsFirstVisibleSubArea(window, area) : ovIsLastVisibleSubArea(window, area);
    ovDrawCursorPianoKey(window, area->wave, window->offset, window->length, note.octave, key,
                         area->specgram_flag, area->y_d, window->draw_width, area->channel_height,
                         with_keys ? window->keys_height : 0.0, min, max);
}

// Where the lines must end: left of the level meter and of piano keys
// standing at the right.
int textRight(OvWindowRec *window)
{
    OvConfigRec *config = window->config;
    double right = window->draw_width;
    if (window->draw_vertical_keys == 1 && config != nullptr && config->vertical_piano_keys_right)
        right -= window->keys_width;
    return static_cast<int>(std::floor(right));
}

void drawMeters(OvWindowRec *window, OvWaveRec *wave)
{
    if (!ovHasMeter(window)) return;
    int order = std::max(window->target_order, 0);
    double channel_height = static_cast<double>(window->height) / std::max(wave->num_channel, 1);
    for (int channel = 0; channel < wave->num_channel; channel++) {
        double value = 0.0;
        if (window->point < 0 || !ovGetPeakBufferValue(wave, channel, order, window->point, &value))
            value = 0.0;
        ovDrawMeter(window->canvas, window, wave, static_cast<int>(window->draw_width), channel, 0,
                    channel_height, value);
    }
}

// Where a channel's value line goes: its own place, or, when that would
// cover a line already drawn (the cursor and selection lines, or the line
// of a channel above when channels are lower than the text), just above
// what it would cover while still inside its channel's band, else at its
// own height right of what it would cover while inside the waveform area.
// False when none is free: the line is left out rather than drawn over
// another.
bool placeValueLine(AxComponent *canvas, int right_edge, int band_top, const char *text,
                    const OvScaleTextBoxes &taken, int *x, int *y)
{
    int ex = 0, ey = 0, w = 0, h = 0;
    if (!ovGetInfoStringExtent(canvas, text, &ex, &ey, &w, &h)) return true;
    auto boxAt = [&](int at_x, int at_y) {
        return OvScaleTextBox{at_x + ex, at_y + ey, at_x + ex + w, at_y + ey + h};
    };
    const OvScaleTextBox wanted = boxAt(*x, *y);
    if (!ovTextBoxCoversAny(taken, wanted)) return true;
    int highest = wanted.bottom, rightmost = wanted.left;
    for (const OvScaleTextBox &other : taken)
        if (ovTextBoxesOverlap(wanted, other)) {
            highest = std::min(highest, other.top);
            rightmost = std::max(rightmost, other.right);
        }
    const int raised = highest - kLineGap - h - ey;
    if (raised + ey >= band_top && !ovTextBoxCoversAny(taken, boxAt(*x, raised))) {
        *y = raised;
        return true;
    }
    const int beside = rightmost + 2 * kLineGap - ex;
    if (beside + ex + w <= right_edge && !ovTextBoxCoversAny(taken, boxAt(beside, *y))) {
        *x = beside;
        return true;
    }
    return false;
}

// The baseline of the first channel's value line.
double firstValueLineY(OvWindowRec *window, OvSubAreaRec *area)
{
    int draw_scale = window->config != nullptr && window->config->draw_scale;
    return area->y_d +
           (draw_scale ? std::min<double>(kValueLineTop, area->height_d - kScaleTextMargin) : kValueLineTop);
}

// A channel's value line stands at its place, or lower when a tall font
// would carry its top out of the channel's band.
int valueLineBaseline(AxComponent *canvas, int band_top, double y)
{
    int ex = 0, ey = 0, w = 0, h = 0;
    const int at = static_cast<int>(std::floor(y + 0.5));
    if (!ovGetInfoStringExtent(canvas, "Amplitude:", &ex, &ey, &w, &h)) return at;
    return std::max(at, band_top - ey);
}

void drawValueLines(OvWindowRec *window, OvSubAreaRec *area, int64_t target_samp, int x, int box,
                    OvScaleTextBoxes *taken)
{
    OvConfigRec *config = window->config;
    OvWaveRec *wave = area->wave;
    int64_t thin = std::max<int64_t>(ovGetThinLength(wave), 1);
    // Rounded down: a cursor just left of the range read has no point there,
    // where truncation would give it the range's first one.
    int64_t from_start = target_samp - ovGetWaveOffset(wave);
    int64_t index = from_start >= 0 ? from_start / thin : -((-from_start + thin - 1) / thin);
    double y = firstValueLineY(window, area);
    const char *name = ovGetDataTypeName(wave);
    if (name == nullptr || name[0] == '\0') name = "Amplitude";
    const char *unit = ovGetDataTypeUnit(wave, 1);
    int decibels = wave->num_order <= 1 && window->data_type != OV_WINDOW_FREQUENCY_DATA && unit == nullptr;
    int percent = config != nullptr && config->percent_amplitude;
    double full_scale = ovGetWaveFullScale(wave);
    int order = std::max(window->target_order, 0);
    for (int channel = 0; channel < wave->num_channel; channel++, y += area->channel_height) {
        double value = 0.0;
        if (!ovGetDataValue(wave, channel, order, index, &value)) break;
        char number[OV_INFO_STRING_SIZE], db[OV_INFO_STRING_SIZE];
        Line line{};
        if (decibels && percent) {
            ovGetValueString(wave, number, 1, 1, full_scale, value);
            ovGetDecibelString(db, 1, full_scale, value);
            appendf(&line, "%s: %s %% (%s dB)", name, number, db);
        } else if (decibels) {
            ovGetValueString(wave, number, 0, 1, full_scale, value);
            ovGetDecibelString(db, 1, full_scale, value);
            appendf(&line, "%s:%s (%s dB)", name, number, db);
        } else {
            ovGetValueString(wave, number, 0, 1, full_scale, value);
            appendf(&line, "%s:%s", name, number);
            if (unit != nullptr) appendf(&line, " %s", unit);
        }
        const int band_top = static_cast<int>(std::ceil(area->y_d + channel * area->channel_height));
        int line_x = x, line_y = valueLineBaseline(window->canvas, band_top, y);
        const int right = textRight(window);
        const std::string text =
            fitsBy(window->canvas, line.text, x, right) ? std::string(line.text) : withoutPadding(line.text);
        if (placeValueLine(window->canvas, right, band_top, text.c_str(), *taken, &line_x, &line_y))
            drawRow(window->canvas, line_x, line_y, text.c_str(), box, true, taken);
    }
}

// A cursor that follows a longer document's cursor stops on this
// document's last sample but keeps the other's time: past the end it is
// outside, whatever sample it stopped on.
bool cursorTimeInside(OvWindowRec *window)
{
    if (window->wave == nullptr) return false;
    const int64_t last = ovGetTotalLength(window->wave) - 1;
    return window->point != last || ovDimToSamp(window, window->point_f) <= last;
}

// What the lower lines of an area found for the value lines above them:
// where the lines start, whether the cursor is inside the wave and on
// which of its samples, the note under it and whether the lines want a box.
struct LowerLines {
    int x;
    int inside;
    int64_t target_samp;
    CursorNote note;
    int box;
};

// The cursor line at the bottom of an area and, for the target wave, the
// selection lines above it, drawn with paint; the rows they take (or would
// take) go to taken. The labels keep clear of those rows by the same
// layout.
LowerLines layOutLowerLines(OvWindowRec *window, OvSubAreaRec *area, bool paint, OvScaleTextBoxes *taken)
{
    OvConfigRec *config = window->config;
    OvWaveRec *wave = area->wave;
    int keys_left = config == nullptr || !config->vertical_piano_keys_right;
    int x = kTextMargin;
    if (window->draw_vertical_keys == 1 && keys_left)
        x += static_cast<int>(std::floor(window->keys_width + 0.5));
    int draw_scale = config != nullptr && config->draw_scale;
    int y = static_cast<int>(std::floor(area->y_d + area->height_d + 0.5)) - kTextMargin;
    if (draw_scale) {
        y = static_cast<int>(std::floor(area->y_d + area->height_d + 0.5)) - scaleTextMargin(window->canvas);
        // Right of the amplitude labels when a wide font pushes them past
        // the usual margin.
        x = std::max({x, kScaleTextX, area->scale_labels_right + 2 * kLineGap});
    }
    LowerLines lines{};
    lines.x = x;
    lines.target_samp = window->point >= 0 ? ovSampToTargetSamp(window, wave, window->point) : -1;
    lines.inside =
        lines.target_samp >= 0 && lines.target_samp < ovGetTotalLength(wave) && cursorTimeInside(window);
    double value = lines.inside ? window->point_f : 0.0;

    Line line{};
    makeCursorLine(window, area, value, &line, &lines.note, &lines.box);
    const int right = textRight(window);
    int step = drawLine(window->canvas, x, y, right, line.text, lines.box, paint, taken);
    if (wave == ovGetTargetWave(window))
        drawSelectionLines(window, window->canvas, x, y, right, step, lines.box, paint, taken);
    return lines;
}

} // namespace

void ovSetInfoStringRecorder(OvInfoStringRecorder recorder, void *data)
{
    infoRecorder = recorder;
    infoRecorderData = data;
}

void ovGetValueLineRows(OvWindowRec *window, OvSubAreaRec *area, OvScaleTextBoxes *rows)
{
    if (window == nullptr || area == nullptr || area->wave == nullptr || rows == nullptr) return;
    int ex = 0, ey = 0, w = 0, h = 0;
    if (!ovGetInfoStringExtent(window->canvas, "Amplitude:", &ex, &ey, &w, &h)) return;
    double y = firstValueLineY(window, area);
    for (int channel = 0; channel < area->wave->num_channel; channel++, y += area->channel_height) {
        const int band_top = static_cast<int>(std::ceil(area->y_d + channel * area->channel_height));
        const int baseline = valueLineBaseline(window->canvas, band_top, y);
        rows->push_back(OvScaleTextBox{0, baseline + ey, window->width, baseline + ey + h});
    }
}

void ovGetInfoLineRows(OvWindowRec *window, OvSubAreaRec *area, OvScaleTextBoxes *rows)
{
    if (window == nullptr || area == nullptr || area->wave == nullptr || window->canvas == nullptr ||
        rows == nullptr)
        return;
    OvScaleTextBoxes taken;
    layOutLowerLines(window, area, false, &taken);
    for (const OvScaleTextBox &box : taken)
        rows->push_back(OvScaleTextBox{0, box.top, window->width, box.bottom});
}

void ovDrawWaveSubAreaStrings(OvWindowRec *window)
{
    if (window == nullptr) return;
    for (OvSubAreaRec *area = window->first_sub_area; area != nullptr; area = area->next)
        if (ovIsSubAreaVisible(area)) ovDrawWaveSubAreaString(window, area);
}

void ovDrawWaveSubAreaString(OvWindowRec *window, OvSubAreaRec *area)
{
    if (window == nullptr || area == nullptr || area->wave == nullptr || window->canvas == nullptr) return;
    OvWaveRec *wave = area->wave;
    OvScaleTextBoxes taken;
    const LowerLines lines = layOutLowerLines(window, area, true, &taken);
    if (lines.note.found) highlightNote(window, area, lines.note);
    if (wave == ovGetTargetWave(window)) drawMeters(window, wave);
    if (!lines.inside || ovIsWaveProcessing(wave)) return;
    drawValueLines(window, area, lines.target_samp, lines.x, lines.box, &taken);
}

int ovGetDimString(OvWindowRec *window, char *buf, int left_justify, double value)
{
    if (buf == nullptr) return 0;
    buf[0] = '\0';
    if (window == nullptr || ovIsWindowWaveNone(window)) return 0;
    int config_format = window->config != nullptr ? window->config->time_format : 0;
    if (window->data_type == OV_WINDOW_FREQUENCY_DATA) {
        std::snprintf(buf, OV_INFO_STRING_SIZE, left_justify ? "%-9.3f" : "%9.3f", value);
    } else if (config_format == 2) {
        std::snprintf(buf, OV_INFO_STRING_SIZE, left_justify ? "%-9" PRId64 : "%9" PRId64,
                      ovDimToSamp(window, value));
    } else {
        char time[OV_LABEL_TIME_STRING_SIZE];
        if (!ovLabelTimeToString(config_format, time, value)) time[0] = '\0';
        std::snprintf(buf, OV_INFO_STRING_SIZE, left_justify ? "%-9s" : "%9s", time);
    }
    return 1;
}

void ovGetValueString(OvWaveRec *wave, char *buf, int percent, int padded, double full_scale, double value)
{
    if (buf == nullptr) return;
    if (percent) {
        double ratio = full_scale != 0.0 ? value * 100.0 / full_scale : 0.0;
        std::snprintf(buf, OV_INFO_STRING_SIZE, padded ? "%8.3f" : "%.3f", ratio);
    } else if (ovIsWaveDouble(wave)) {
        std::snprintf(buf, OV_INFO_STRING_SIZE, padded ? "%10.4f" : "%.4f", value);
    } else if (ovIsWaveInt32(wave)) {
        std::snprintf(buf, OV_INFO_STRING_SIZE, padded ? "%10.0f" : "%.0f", value);
    } else {
        std::snprintf(buf, OV_INFO_STRING_SIZE, padded ? "%7.0f" : "%.0f", value);
    }
}

void ovGetDecibelString(char *buf, int padded, double full_scale, double value)
{
    if (buf == nullptr) return;
    double ratio = full_scale != 0.0 ? std::fabs(value) / full_scale : 0.0;
    if (!(ratio > kSilenceRatio))
        std::snprintf(buf, OV_INFO_STRING_SIZE, padded ? "%8s" : "%s", "-oo");
    else
        std::snprintf(buf, OV_INFO_STRING_SIZE, padded ? "%8.3f" : "%.3f", 20.0 * std::log10(ratio));
}
