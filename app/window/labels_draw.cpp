// Labels and region marks over the wave canvas: shaded region spans,
// marker lines, arrows from start to end of a region, the label texts kept
// apart from each other; the rectangle fill of the selection.

#include "app/window/labels_draw.h"

#include <algorithm>
#include <cmath>

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/coordinates.h"
#include "app/window/graphics.h"
#include "app/window/window_rec.h"
#include "base/mutex.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"

void ovFillRegion(AxComponent *target, AxGraphics *graphics, OvWindowRec *window, int channel, int start_d,
                  int end_d, int no_keys_offset, double y_top, double width, double channel_height)
{
    if (!target || !window || (start_d < 0 && end_d < 0) || start_d == end_d) return;
    const bool keys_left = window->draw_vertical_keys == 1 &&
                           !(window->config && window->config->vertical_piano_keys_right == 1);
    const int shift =
        no_keys_offset == 0 && keys_left ? static_cast<int>(std::floor(window->keys_width + 0.5)) : 0;
    const int st = std::max(std::min(start_d, end_d), 0);
    const int ed = std::min(std::max(start_d, end_d), static_cast<int>(width));
    if (ed - st < 1) return;
    const int num_channel = window->wave ? std::max(window->wave->num_channel, 1) : 1;
    double top = y_top, height = num_channel * channel_height;
    if (channel >= 0) {
        top = y_top + channel * channel_height;
        height = channel_height;
    }
    axFillRectangle(target, graphics, shift + st, static_cast<int>(std::floor(top + 0.5)), ed - st,
                    static_cast<int>(std::floor(height + 0.5)));
}

namespace {

// Where the texts and arrows of one drawing pass went, so that the next
// label keeps clear of them. Shared by every window: valid only within one
// pass of ovDrawLabels on the GUI thread.
struct LabelLayout {
    int text_end = 0;       // x (keys offset not added) where the last text ends
    int text_y = 10;        // underline y of the last text
    int text_channel = -1;  // channel of the last text
    int region_end = 0;     // largest end x of the regions drawn so far
    int arrow_offset = 23;  // height of the last arrow above its band's bottom
    int arrow_channel = -1; // channel of the last arrow
};
LabelLayout g_layout;

constexpr int kArrowOffset = 23;
constexpr int kArrowStep = 8;
constexpr int kArrowHeadLength = 9;
constexpr int kArrowHeadHalf = 3;
constexpr int kActiveMarkSize = 6;
constexpr int kTextGap = 10;
constexpr int kTextLineGap = 5;
constexpr int kLineSolid = 0;
constexpr int kLineDashed = 1;

int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

bool keysAtLeft(const OvWindowRec *window)
{
    return window->draw_vertical_keys == 1 &&
           !(window->config && window->config->vertical_piano_keys_right == 1);
}

int keysOffset(const OvWindowRec *window) { return keysAtLeft(window) ? roundHalfUp(window->keys_width) : 0; }

bool hasLabels(OvWindowRec *window)
{
    return !ovIsWindowWaveNone(window) && window->wave->labels != nullptr && !ovIsLabelNone(window->wave);
}

struct MutexLock {
    void *mutex;
    explicit MutexLock(void *m) : mutex(m)
    {
        if (mutex) axLockMutex(mutex);
    }
    ~MutexLock()
    {
        if (mutex) axUnlockMutex(mutex);
    }
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;
};

void useRegionColour(OvGraphicsRec *rec, int index)
{
    axSetGraphicsParams(rec->region, "SForeground", rec->region_color[index], nullptr);
}

// A marker line at X: the dashed line over the whole canvas for a label of
// one channel, the solid one over its band, and the squares of the active
// label at both ends of the band.
void drawMarker(AxComponent *target, AxGraphics *graphics, int x, int height, int top, int bottom,
                bool one_channel, bool active)
{
    if (one_channel) {
        axSetGraphicsParams(graphics, "eLineType", kLineDashed, nullptr);
        axDrawLine(target, graphics, x, 0, x, height);
        axSetGraphicsParams(graphics, "eLineType", kLineSolid, nullptr);
    }
    axDrawLine(target, graphics, x, top, x, bottom);
    if (!active) return;
    const int half = kActiveMarkSize / 2;
    axFillRectangle(target, graphics, x - half, top, kActiveMarkSize, kActiveMarkSize);
    axFillRectangle(target, graphics, x - half, bottom - kActiveMarkSize, kActiveMarkSize, kActiveMarkSize);
}

// The end mark, arrow head and shaft of a region label; the region graphics
// is in the colour of the start mark and text afterwards.
void drawRegionArrow(AxComponent *target, OvGraphicsRec *rec, int width, int height, int a, int x, int end_x,
                     int channel, int top, int band_height, bool active)
{
    AxGraphics *region = rec->region;
    const int bottom = top + band_height;
    int offset = kArrowOffset;
    // A region starting inside an earlier one of the same channel raises
    // its arrow above that one's, back to the lowest line when the band is
    // full.
    if (x >= 0 && x < g_layout.region_end && channel == g_layout.arrow_channel) {
        offset = g_layout.arrow_offset + kArrowStep;
        if (offset > band_height) offset = kArrowOffset;
    }
    const int y = bottom - offset;
    const int shaft_start = a + std::max(x, 0);
    if (end_x > width) {
        useRegionColour(rec, 2);
        if (x <= width) axDrawLine(target, region, shaft_start, y, a + width, y);
        return;
    }
    const int end = a + end_x;
    useRegionColour(rec, 1);
    drawMarker(target, region, end, height, top, bottom, channel >= 0, active);
    useRegionColour(rec, 2);
    axDrawLine(target, region, end, y, end - kArrowHeadLength, y - kArrowHeadHalf);
    axDrawLine(target, region, end, y, end - kArrowHeadLength, y + kArrowHeadHalf);
    axDrawLine(target, region, shaft_start, y, end, y);
    g_layout.region_end = std::max(g_layout.region_end, end_x);
    g_layout.arrow_offset = offset;
    g_layout.arrow_channel = channel;
}

// The text of a label, underlined, below the previous text of the channel
// when the two would overlap.
void drawLabelText(AxComponent *target, AxGraphics *graphics, int a, int x, int channel, int top,
                   int band_height, const char *text)
{
    int ex = 0, ey = 0, tw = 0, th = 0;
    if (axGetStringExtent(target, graphics, text, &ex, &ey, &tw, &th, nullptr) != 1) return;
    int y = top + th + kTextGap;
    if (g_layout.text_end >= x && channel == g_layout.text_channel) {
        y = g_layout.text_y + th + kTextLineGap;
        if (y > top + band_height) y = top + th + kTextGap;
    }
    g_layout.text_y = y;
    g_layout.text_channel = channel;
    g_layout.text_end = x + tw;
    axDrawLine(target, graphics, a + x, y, a + x + tw, y);
    axDrawString(target, graphics, a + x, y - 1, text);
}

} // namespace

void ovDrawRegionLabels(AxComponent *target, OvWindowRec *window)
{
    if (!target || !hasLabels(window) || window->draw_label != 1) return;
    OvGraphicsRec *rec = ovGetGraphicsRec();
    if (!rec || !rec->region_bg) return;
    const OvLabelsRec *labels = window->wave->labels;
    const double width = ovGetWaveformWidth(window, 1);
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &label = labels->label[i];
        if (label.time < 0.0 || label.end_time < 0.0) continue;
        ovFillRegion(target, rec->region_bg, window, -1, ovSecToDrawPos(window, label.time),
                     ovSecToDrawPos(window, label.end_time), 0, 0.0, width, window->height);
    }
}

void ovDrawLabels(AxComponent *target, OvWindowRec *window)
{
    if (!target || !hasLabels(window) || window->draw_label != 1) return;
    g_layout = LabelLayout{};
    const OvLabelsRec *labels = window->wave->labels;
    const int width = static_cast<int>(ovGetWaveformWidth(window, 1));
    const int a = keysOffset(window);
    const int num_channel = std::max(window->wave->num_channel, 1);
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &label = labels->label[i];
        if (label.time < 0.0) continue;
        const int x = ovSecToDrawPos(window, label.time);
        const int end_x = label.end_time >= 0.0 ? ovSecToDrawPos(window, label.end_time) : -1;
        ovDrawLabel(target, width, window->height, a, num_channel, x, end_x, label.channel, label.string,
                    i == window->active_label ? 1 : 0);
    }
}

void ovDrawLabel(AxComponent *target, int width, int height, int a, int num_channel, int x, int end_x,
                 int channel, const char *text, int active)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    if (!target || !rec || !rec->label || !rec->region) return;
    MutexLock lock(rec->mutex);
    int top = 0, band_height = height;
    if (channel >= 0) {
        const double channels = std::max(num_channel, 1);
        top = roundHalfUp(channel * height / channels);
        band_height = roundHalfUp(height / channels);
    }
    const int bottom = top + band_height;
    const bool region = end_x >= 0;
    const bool is_active = active == 1;
    AxGraphics *graphics = rec->label;
    if (region) {
        graphics = rec->region;
        drawRegionArrow(target, rec, width, height, a, x, end_x, channel, top, band_height, is_active);
    }
    if (x >= 0 && x <= width)
        drawMarker(target, graphics, a + x, height, top, bottom, channel >= 0, is_active);
    if (text && text[0] != '\0') drawLabelText(target, graphics, a, x, channel, top, band_height, text);
    if (region) useRegionColour(rec, 0);
}

void ovDrawLabelAllChannels(AxComponent *target, int width, int height, int keys_offset, int x, int end_x,
                            const char *text, int active)
{
    ovDrawLabel(target, width, height, keys_offset, 1, x, end_x, -1, text, active);
}
