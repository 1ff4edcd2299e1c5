// Labels and region marks over the wave canvas: shaded region spans,
// marker lines, arrows from start to end of a region, the label texts kept
// apart from each other; the rectangle fill of the selection.
//
// A drawing looks only at the labels whose marks can reach the canvas: in
// a store in time order they are found by time, and each is put to a test
// of its own. The texts are measured once for each font.

#include "app/window/drawing/labels_draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/info_lines.h"
#include "app/window/drawing/window_rec.h"
#include "base/mutex.h"
#include "toolkit/core/component.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/image.h"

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
// The pixels a text takes (its glyphs and its underline) or a scale label
// of the image: columns left .. right - 1 (keys offset not added), rows
// top .. bottom - 1.
struct TextBox {
    int left;
    int top;
    int right;
    int bottom;
};

// The boxes of the texts a pass laid out and of the scale labels, filed by
// the strips of columns they cross: a text is checked against the few of
// its own columns, so that a pass takes time in proportion to its labels.
constexpr int kStripWidth = 64;
struct TextStrips {
    int left = 0; // column where the first strip starts
    std::vector<std::vector<TextBox>> strips = std::vector<std::vector<TextBox>>(1);
};

size_t stripOf(const TextStrips &grid, int x)
{
    const long strip = (static_cast<long>(x) - grid.left) / kStripWidth;
    return static_cast<size_t>(std::clamp<long>(strip, 0, static_cast<long>(grid.strips.size()) - 1));
}

void resetStrips(TextStrips *grid, int left, int right)
{
    grid->left = left;
    const size_t count = static_cast<size_t>(std::max(right - left, 1) / kStripWidth + 1);
    grid->strips.resize(count);
    for (std::vector<TextBox> &strip : grid->strips) strip.clear();
}

void fileBox(TextStrips *grid, const TextBox &box)
{
    const size_t last = stripOf(*grid, box.right - 1);
    for (size_t i = stripOf(*grid, box.left); i <= last; i++) grid->strips[i].push_back(box);
}

// Where a text of one font stands from the line y it is drawn at: its
// first row (top) and the row below its last (bottom), the underline y
// included.
struct TextRows {
    int top;
    int bottom;
};

// The lines a text may take in a band, top to bottom, computed once a
// pass for each band and font.
struct BandLines {
    int top;
    int band_height;
    int height;
    TextRows rows;
    std::vector<int> lines;
};

struct LabelLayout {
    TextStrips texts;
    // The bands' lines found so far in the pass.
    std::vector<BandLines> band_lines;
    // Scratch of placeText: which lines of a band are taken.
    std::vector<char> taken;
    int region_end = 0;     // largest end x of the regions drawn so far
    int arrow_offset = 23;  // height of the last arrow above its band's bottom
    int arrow_channel = -1; // channel of the last arrow
    // Canvas rows (top, bottom), top to bottom, where the channels' values
    // are written when the cursor comes: texts keep clear of them.
    std::vector<std::pair<int, int>> value_rows;
    // Those and the rows of the lines at the bottom of each sub-area (the
    // cursor's and the selection's): texts keep clear of these too where
    // their band has room below them.
    std::vector<std::pair<int, int>> text_rows;
};
LabelLayout g_layout;

constexpr int kArrowOffset = 23;
constexpr int kArrowStep = 8;
constexpr int kArrowHeadLength = 9;
constexpr int kArrowHeadHalf = 3;
constexpr int kActiveMarkSize = 6;
constexpr int kTextGap = 10;
constexpr int kTextLineGap = 5;
constexpr int kTextSideGap = 1;
constexpr int kLineSolid = 0;
constexpr int kLineDashed = 1;

int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

OvLabelDrawCounts g_counts;

// The extents of the texts measured in one font. A font is known by its
// graphics and the screen font handle the graphics draws with: a new font
// name or a new set of graphics starts afresh. GUI thread only.
struct TextExtent {
    int width;  // the underline's length
    int height; // of the line
    int left;   // where the glyphs' box starts, from the text's x
    int top;    // where it starts, from the line y the text is drawn at
    int ink_width;
};
// Looked up by the label's own text, without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
struct FontExtents {
    AxGraphics *graphics = nullptr;
    HFONT font = nullptr;
    std::unordered_map<std::string, TextExtent, TextHash, std::equal_to<>> extents;
};
// Point labels and region labels each have a graphics of their own.
constexpr int kMeasuredFonts = 2;
// Past this many texts a font's extents start again, so that a long
// session of many labels does not keep them all.
constexpr size_t kMaxKeptExtents = 1 << 16;
FontExtents g_fonts[kMeasuredFonts];
int g_next_font = 0;
// Counts the fonts made known, so that what a pass found is found again
// in a new font.
unsigned int g_font_changes = 0;

// The fonts of the label and region graphics as a pass found them at its
// start: asking a graphics for its screen font asks the screen for its
// resolution, too dear for each text of a pass in which neither changes.
struct PassFonts {
    bool active = false;
    FontExtents *known[kMeasuredFonts] = {};
};
PassFonts g_pass_fonts;

FontExtents &extentsFor(AxGraphics *graphics)
{
    if (g_pass_fonts.active)
        for (FontExtents *known : g_pass_fonts.known)
            if (known != nullptr && known->graphics == graphics) return *known;
    const HFONT font = axScreenFontWin(graphics);
    for (FontExtents &known : g_fonts)
        if (known.graphics == graphics && known.font == font) return known;
    FontExtents &slot = g_fonts[g_next_font];
    g_next_font = (g_next_font + 1) % kMeasuredFonts;
    slot.graphics = graphics;
    slot.font = font;
    slot.extents.clear();
    g_font_changes++;
    return slot;
}

// Holds the fonts of the label and region graphics for one pass.
class PassFontScope {
public:
    explicit PassFontScope(OvGraphicsRec *rec)
    {
        g_pass_fonts = PassFonts{};
        g_pass_fonts.known[0] = &extentsFor(rec->label);
        g_pass_fonts.known[1] = &extentsFor(rec->region);
        g_pass_fonts.active = g_pass_fonts.known[0]->graphics == rec->label;
    }
    ~PassFontScope() { g_pass_fonts = PassFonts{}; }
    PassFontScope(const PassFontScope &) = delete;
    PassFontScope &operator=(const PassFontScope &) = delete;
};

// The width and height of a text as axGetStringExtent gives them.
bool textExtent(AxComponent *target, AxGraphics *graphics, const char *text, TextExtent *out)
{
    FontExtents &font = extentsFor(graphics);
    const std::string_view key(text);
    const auto found = font.extents.find(key);
    if (found != font.extents.end()) {
        *out = found->second;
        return true;
    }
    int ex = 0, ey = 0, tw = 0, th = 0;
    if (axGetStringExtent(target, graphics, text, &ex, &ey, &tw, &th, nullptr) != 1) return false;
    g_counts.texts_measured++;
    if (font.extents.size() >= kMaxKeptExtents) font.extents.clear();
    *out = TextExtent{tw, th, ex, ey, tw};
    font.extents.emplace(std::string(key), *out);
    return true;
}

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
// is in the colour of the start mark and text afterwards. Without paint only
// the layout follows the label.
void drawRegionArrow(AxComponent *target, OvGraphicsRec *rec, int width, int height, int a, int x, int end_x,
                     int channel, int top, int band_height, bool active, bool paint)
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
        if (!paint) return;
        useRegionColour(rec, 2);
        if (x <= width) axDrawLine(target, region, shaft_start, y, a + width, y);
        return;
    }
    g_layout.region_end = std::max(g_layout.region_end, end_x);
    g_layout.arrow_offset = offset;
    g_layout.arrow_channel = channel;
    if (!paint) return;
    const int end = a + end_x;
    useRegionColour(rec, 1);
    drawMarker(target, region, end, height, top, bottom, channel >= 0, active);
    useRegionColour(rec, 2);
    axDrawLine(target, region, end, y, end - kArrowHeadLength, y - kArrowHeadHalf);
    axDrawLine(target, region, end, y, end - kArrowHeadLength, y + kArrowHeadHalf);
    axDrawLine(target, region, shaft_start, y, end, y);
}

// The line y of a text at y or, when the text would reach into one of the
// rows (top to bottom), the first below them.
int clearOfRows(int y, const TextRows &text, const std::vector<std::pair<int, int>> &rows)
{
    for (const auto &[row_top, row_bottom] : rows)
        if (y + text.top < row_bottom && y + text.bottom > row_top) y = row_bottom - text.top;
    return y;
}

// The lines of a band for a text th high: the first kTextGap below the
// band's top (below the rows of the values and of the lower lines, or of
// the values alone where the band has no room below those), then one
// below the other down to the band's bottom.
const std::vector<int> &linesOf(int top, int band_height, int th, const TextRows &text)
{
    for (const BandLines &known : g_layout.band_lines)
        if (known.top == top && known.band_height == band_height && known.height == th &&
            known.rows.top == text.top && known.rows.bottom == text.bottom)
            return known.lines;
    BandLines band{top, band_height, th, text, {}};
    int y = clearOfRows(top + th + kTextGap, text, g_layout.text_rows);
    if (y > top + band_height) y = clearOfRows(top + th + kTextGap, text, g_layout.value_rows);
    do {
        band.lines.push_back(y);
        y = clearOfRows(y + th + kTextLineGap, text, g_layout.text_rows);
    } while (y <= top + band_height);
    g_layout.band_lines.push_back(std::move(band));
    return g_layout.band_lines.back().lines;
}

// The line y of a text at x in a band: the highest line where it covers no
// text laid out before it in the pass (of any channel) and no scale label.
// False when every line of the band is taken: the text is left out.
bool placeText(int x, const TextExtent &extent, int top, int band_height, int *line_y)
{
    const TextRows rows{extent.top, std::max(extent.top + extent.height, 1)};
    const std::vector<int> &lines = linesOf(top, band_height, extent.height, rows);
    // A little room at the sides, so that two texts on a line read as two.
    const int left = x + std::min(extent.left, 0) - kTextSideGap;
    const int right = x + std::max(extent.left + extent.ink_width, extent.width + 1) + kTextSideGap;
    std::vector<char> &taken = g_layout.taken;
    taken.assign(lines.size(), 0);
    const TextStrips &grid = g_layout.texts;
    const size_t last = stripOf(grid, right - 1);
    for (size_t i = stripOf(grid, left); i <= last; i++)
        for (const TextBox &other : grid.strips[i]) {
            if (other.left >= right || left >= other.right) continue;
            // The lines y with y + top < other.bottom and y + bottom > other.top.
            auto from = std::upper_bound(lines.begin(), lines.end(), other.top - rows.bottom);
            auto to = std::lower_bound(from, lines.end(), other.bottom - rows.top);
            for (auto it = from; it != to; ++it) taken[static_cast<size_t>(it - lines.begin())] = 1;
        }
    const auto free_line = std::find(taken.begin(), taken.end(), 0);
    if (free_line == taken.end()) return false;
    const int y = lines[static_cast<size_t>(free_line - taken.begin())];
    fileBox(&g_layout.texts, TextBox{left, y + rows.top, right, y + rows.bottom});
    *line_y = y;
    return true;
}

// Who is told of each label text drawn. GUI thread only.
struct TextRecorder {
    OvLabelTextRecorder recorder = nullptr;
    void *data = nullptr;
};
TextRecorder g_recorder;

// The text of a label, underlined, where placeText puts it.
void drawLabelText(AxComponent *target, AxGraphics *graphics, int a, int x, int top, int band_height,
                   const char *text, bool paint)
{
    TextExtent extent{};
    if (!textExtent(target, graphics, text, &extent)) return;
    int y = 0;
    if (!placeText(x, extent, top, band_height, &y) || !paint) return;
    axDrawLine(target, graphics, a + x, y, a + x + extent.width, y);
    axDrawString(target, graphics, a + x, y - 1, text);
    if (g_recorder.recorder) g_recorder.recorder(g_recorder.data, graphics, a + x, y, text);
}

// One label as ovDrawLabel draws it; without paint only the layout follows
// it, as if it had been drawn.
void drawOneLabel(AxComponent *target, int width, int height, int a, int num_channel, int x, int end_x,
                  int channel, const char *text, bool is_active, bool paint)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    if (!target || !rec || !rec->label || !rec->region) return;
    MutexLock lock(rec->mutex);
    if (paint) g_counts.labels_drawn++;
    int top = 0, band_height = height;
    if (channel >= 0) {
        const double channels = std::max(num_channel, 1);
        top = roundHalfUp(channel * height / channels);
        band_height = roundHalfUp(height / channels);
    }
    const int bottom = top + band_height;
    const bool region = end_x >= 0;
    AxGraphics *graphics = rec->label;
    if (region) {
        graphics = rec->region;
        drawRegionArrow(target, rec, width, height, a, x, end_x, channel, top, band_height, is_active, paint);
    }
    if (paint && x >= 0 && x <= width)
        drawMarker(target, graphics, a + x, height, top, bottom, channel >= 0, is_active);
    if (text && text[0] != '\0') drawLabelText(target, graphics, a, x, top, band_height, text, paint);
    if (region && paint) useRegionColour(rec, 0);
}

// Marks that reach a little past a label's pixel: the active label's
// squares, the ink of a text's last glyph.
constexpr int kInkMargin = 4;

// The canvas as a drawing pass sees it, in the x of ovSecToDrawPos (the
// waveform's left edge is 0; the keys at the left lie below it).
struct LabelView {
    OvWindowRec *window;
    AxComponent *target;
    OvGraphicsRec *rec;
    int width; // of the waveform area
    int left;  // the canvas's left edge, less the margin
    int right; // the canvas's right edge, plus the margin
    int line_height;
};

// A label a pass draws: its slot and pixels.
struct ShownLabel {
    int index;
    int x;
    int end_x;
};

// The most pixels a text of so many bytes can take: no glyph is wider
// than two text lines are high for each byte it takes.
double textBound(size_t bytes, int line_height) { return static_cast<double>(bytes) * 2.0 * line_height; }

bool textReaches(const LabelView &view, AxGraphics *graphics, const char *text, int x)
{
    if (text == nullptr || text[0] == '\0' || x > view.right) return false;
    if (x >= view.left) return true;
    if (x + textBound(strlen(text), view.line_height) < view.left) return false;
    TextExtent extent{};
    return textExtent(view.target, graphics, text, &extent) && x + extent.width >= view.left;
}

// Whether anything ovDrawLabel draws for a label lands on the canvas. As
// there, a label with an end pixel of 0 or more is drawn as a region.
bool labelReaches(const LabelView &view, const OvLabelRec &label, int x, int end_x)
{
    const bool region = end_x >= 0;
    // The end mark, or the arrow's shaft to the right edge.
    if (region && (end_x <= view.width || x <= view.width)) return true;
    if (x >= view.left && x <= view.right) return true;
    return textReaches(view, region ? view.rec->region : view.rec->label, label.string, x);
}

bool searchableByTime(OvWindowRec *window, OvLabelsRec *labels)
{
    // Only the time axis maps time to pixels by one straight rule.
    return window->data_type == OV_WINDOW_TIME_DATA && !ovIsLogFrequencyAxis(window) &&
           ovIsLabelStoreInTimeOrder(labels) == 1;
}

// The slots of a store in time order that may reach the canvas: before
// them every label starts, ends and writes its text left of it, after them
// right of it. text_reach is how far right of its start a text may go.
void slotRange(const LabelView &view, const OvLabelsRec *labels, double text_reach, int *begin, int *end)
{
    OvWindowRec *window = view.window;
    const double longest = labels->longest_region;
    const OvLabelRec *first = labels->label;
    const OvLabelRec *last = first + labels->num_label;
    const OvLabelRec *from = std::partition_point(first, last, [&](const OvLabelRec &slot) {
        return ovSecToDrawPos(window, slot.time) + text_reach < view.left &&
               ovSecToDrawPos(window, slot.time + longest) < 0;
    });
    const OvLabelRec *to = std::partition_point(from, last, [&](const OvLabelRec &slot) {
        return ovSecToDrawPos(window, slot.time) <= view.right ||
               ovSecToDrawPos(window, std::max(slot.time - longest, 0.0)) <= view.width;
    });
    *begin = static_cast<int>(from - first);
    *end = static_cast<int>(to - first);
}

// The slot's label as ovDrawLabel places it; false for an unused slot.
bool placeOf(const LabelView &view, const OvLabelsRec *labels, int slot, ShownLabel *out)
{
    const OvLabelRec &label = labels->label[slot];
    if (label.time < 0.0) return false;
    const int x = ovSecToDrawPos(view.window, label.time);
    const int end_x = label.end_time >= 0.0 ? ovSecToDrawPos(view.window, label.end_time) : -1;
    *out = ShownLabel{slot, x, end_x};
    return true;
}

void addIfReaching(const LabelView &view, OvLabelsRec *labels, int slot, std::vector<ShownLabel> *shown)
{
    ShownLabel place{};
    if (placeOf(view, labels, slot, &place) && labelReaches(view, labels->label[slot], place.x, place.end_x))
        shown->push_back(place);
}

// The key under which thinDenseLabels keeps one label of a column: the
// label's channel (0 for all channels) and whether it is drawn as a region.
size_t thinKey(const OvLabelRec &label, const ShownLabel &place, int num_channel)
{
    const int channel = std::clamp(label.channel + 1, 0, num_channel);
    return static_cast<size_t>(channel) * 2 + (place.end_x >= 0 ? 1 : 0);
}

// The labels of slots begin .. end - 1, which start left of the canvas,
// that reach it. When thinning follows, it keeps of these (which share its
// leftmost column) only the last one of each channel and kind, and the
// active label: the others are not measured. A zoom into an hour with a
// million labels would otherwise measure the texts of tens of thousands of
// labels just left of the canvas, none of which is drawn.
void leftLabels(const LabelView &view, OvLabelsRec *labels, int begin, int end, bool thinned, int num_channel,
                int active, std::vector<ShownLabel> *shown)
{
    if (!thinned) {
        for (int i = begin; i < end; i++) addIfReaching(view, labels, i, shown);
        return;
    }
    std::vector<ShownLabel> kept;
    std::vector<char> found(static_cast<size_t>(num_channel + 1) * 2, 0);
    size_t missing = found.size();
    for (int i = end - 1; i >= begin && missing > 0; i--) {
        ShownLabel place{};
        if (!placeOf(view, labels, i, &place)) continue;
        const size_t key = thinKey(labels->label[i], place, num_channel);
        if (found[key] != 0 || !labelReaches(view, labels->label[i], place.x, place.end_x)) continue;
        kept.push_back(place);
        found[key] = 1;
        missing--;
    }
    const auto isActive = [&](const ShownLabel &label) { return label.index == active; };
    if (active >= begin && active < end && std::none_of(kept.begin(), kept.end(), isActive))
        addIfReaching(view, labels, active, &kept);
    std::sort(kept.begin(), kept.end(),
              [](const ShownLabel &a, const ShownLabel &b) { return a.index < b.index; });
    shown->insert(shown->end(), kept.begin(), kept.end());
}

// The labels that reach the canvas, in slot order.
void reachingLabels(const LabelView &view, OvLabelsRec *labels, int num_channel, int active,
                    std::vector<ShownLabel> *shown)
{
    shown->clear();
    if (!searchableByTime(view.window, labels)) {
        for (int i = 0; i < labels->num_buffer; i++) addIfReaching(view, labels, i, shown);
        return;
    }
    int begin = 0, end = 0;
    slotRange(view, labels, textBound(static_cast<size_t>(labels->longest_string), view.line_height), &begin,
              &end);
    const OvLabelRec *first = labels->label;
    const auto startsAt = [&](const OvLabelRec &slot) { return ovSecToDrawPos(view.window, slot.time); };
    const int on = static_cast<int>(
        std::partition_point(first + begin, first + end,
                             [&](const OvLabelRec &slot) { return startsAt(slot) < view.left; }) -
        first);
    const int past = static_cast<int>(
        std::partition_point(first + on, first + end,
                             [&](const OvLabelRec &slot) { return startsAt(slot) <= view.right; }) -
        first);
    // Every label that starts on the canvas reaches it: more of them than
    // columns and thinning follows.
    const bool thinned = past - on > std::max(view.width, 1);
    leftLabels(view, labels, begin, on, thinned, num_channel, active, shown);
    for (int i = on; i < end; i++) addIfReaching(view, labels, i, shown);
}

// More labels than the waveform has pixel columns: of the labels of one
// kind and channel that start on one column only the last in slot order
// is drawn (and the active label). Their marker lines are the same pixels;
// their texts, stacked over each other, could not be read.
void thinDenseLabels(const LabelView &view, const OvLabelsRec *labels, int num_channel, int active,
                     std::vector<ShownLabel> *shown)
{
    if (shown->size() <= static_cast<size_t>(std::max(view.width, 1))) return;
    const int low = view.left - 1, high = view.right + 1;
    const size_t channels = static_cast<size_t>(num_channel) + 1;
    std::vector<char> seen(static_cast<size_t>(high - low + 1) * channels * 2, 0);
    std::vector<ShownLabel> kept;
    for (auto it = shown->rbegin(); it != shown->rend(); ++it) {
        const int channel = std::clamp(labels->label[it->index].channel + 1, 0, num_channel);
        const size_t column = static_cast<size_t>(std::clamp(it->x, low, high) - low);
        const size_t key = (column * channels + static_cast<size_t>(channel)) * 2 + (it->end_x >= 0 ? 1 : 0);
        if (seen[key] != 0 && it->index != active) continue;
        seen[key] = 1;
        kept.push_back(*it);
    }
    shown->assign(kept.rbegin(), kept.rend());
}

LabelView viewOf(AxComponent *target, OvWindowRec *window, OvGraphicsRec *rec)
{
    const int a = keysOffset(window);
    TextExtent label_line{}, region_line{};
    textExtent(target, rec->label, "M", &label_line);
    textExtent(target, rec->region, "M", &region_line);
    return LabelView{.window = window,
                     .target = target,
                     .rec = rec,
                     .width = static_cast<int>(ovGetWaveformWidth(window, 1)),
                     .left = -a - kInkMargin,
                     .right = window->width - a + kInkMargin,
                     .line_height = std::max({label_line.height, region_line.height, 1})};
}

// The shaded spans of the regions that reach the waveform area, each
// clipped as ovFillRegion clips it, joined where they meet: the shading
// only masks or merges its colour in, so a pixel shaded twice is a pixel
// shaded once.
std::vector<std::pair<int, int>> regionSpans(const LabelView &view, OvLabelsRec *labels)
{
    std::vector<std::pair<int, int>> spans;
    int begin = 0, end = labels->num_buffer;
    if (searchableByTime(view.window, labels)) slotRange(view, labels, 0.0, &begin, &end);
    for (int i = begin; i < end; i++) {
        const OvLabelRec &label = labels->label[i];
        if (label.time < 0.0 || label.end_time < 0.0) continue;
        const int start_d = ovSecToDrawPos(view.window, label.time);
        const int end_d = ovSecToDrawPos(view.window, label.end_time);
        if ((start_d < 0 && end_d < 0) || start_d == end_d) continue;
        const int st = std::max(std::min(start_d, end_d), 0);
        const int ed = std::min(std::max(start_d, end_d), view.width);
        if (ed - st >= 1) spans.emplace_back(st, ed);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> joined;
    for (const auto &span : spans) {
        if (!joined.empty() && span.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, span.second);
        else
            joined.push_back(span);
    }
    return joined;
}

// What a pass finds for a window's view: the labels it draws and the
// shaded spans. Kept while the store, the view and the fonts stay as they
// were: each step of a read draws the same labels again.
struct PassKey {
    const OvLabelsRec *labels;
    const OvLabelRec *slots;
    int num_buffer;
    int num_label;
    unsigned int changes;
    const OvWaveRec *wave;
    double rate;
    int64_t offset;
    int64_t length;
    int data_type;
    int log_axis;
    int width;
    int left;
    int right;
    int line_height;
    int active;
    unsigned int fonts;
    bool operator==(const PassKey &) const = default;
};
struct PassFound {
    bool valid = false;
    PassKey key{};
    std::vector<ShownLabel> shown;
    std::vector<std::pair<int, int>> spans;
};
PassFound g_found;

// Columns a read drew whose labels have not followed yet: one window's at
// a time (the GUI thread's), forgotten by a whole pass over that window.
struct PendingColumns {
    OvWindowRec *window = nullptr;
    int left = 0;
    int right = 0;
};
PendingColumns g_pending;

// The labels follow the read each time it drew an eighth of the canvas: a
// pass over every step's few columns drew the texts that cross them again
// and again, a thousand steps over an hour's file.
constexpr int kPendingParts = 8;

const PassFound &findPass(const LabelView &view)
{
    OvWindowRec *window = view.window;
    OvLabelsRec *labels = window->wave->labels;
    const PassKey key{.labels = labels,
                      .slots = labels->label,
                      .num_buffer = labels->num_buffer,
                      .num_label = labels->num_label,
                      .changes = labels->change_count,
                      .wave = window->wave,
                      .rate = window->wave->samp_rate,
                      .offset = window->offset,
                      .length = window->length,
                      .data_type = window->data_type,
                      .log_axis = ovIsLogFrequencyAxis(window),
                      .width = view.width,
                      .left = view.left,
                      .right = view.right,
                      .line_height = view.line_height,
                      .active = window->active_label,
                      .fonts = g_font_changes};
    if (g_found.valid && g_found.key == key) return g_found;
    g_found.valid = false;
    const int num_channel = std::max(window->wave->num_channel, 1);
    reachingLabels(view, labels, num_channel, window->active_label, &g_found.shown);
    thinDenseLabels(view, labels, num_channel, window->active_label, &g_found.shown);
    g_found.spans = regionSpans(view, labels);
    // Measuring may have made a font known.
    g_found.key = key;
    g_found.key.fonts = g_font_changes;
    g_found.valid = true;
    return g_found;
}

// Whether anything drawn for a shown label may land in canvas columns
// from .. to - 1 (a is the keys offset).
bool touchesColumns(const LabelView &view, const OvLabelRec &slot, const ShownLabel &label, int a, int from,
                    int to)
{
    const bool region = label.end_x >= 0;
    int low = label.x, high = label.x;
    if (region) {
        const int end = std::min(label.end_x, view.width);
        low = std::min({low, std::max(label.x, 0), end});
        high = std::max(high, end);
    }
    TextExtent extent{};
    if (slot.string[0] != '\0' &&
        textExtent(view.target, region ? view.rec->region : view.rec->label, slot.string, &extent))
        high = std::max(high, label.x + extent.width);
    return a + high + kInkMargin >= from && a + low - kInkMargin < to;
}

// Draws the labels of a pass that touch canvas columns from .. to - 1; the
// others only lay out, so that every text and arrow lies where the whole
// pass puts it.
void drawPass(AxComponent *target, const LabelView &view, const PassFound &found, int from, int to)
{
    OvWindowRec *window = view.window;
    const OvLabelsRec *labels = window->wave->labels;
    const int a = keysOffset(window);
    const int num_channel = std::max(window->wave->num_channel, 1);
    const bool every_column = from <= 0 && to >= window->width;
    for (const ShownLabel &label : found.shown) {
        const OvLabelRec &slot = labels->label[label.index];
        const bool paint = every_column || touchesColumns(view, slot, label, a, from, to);
        drawOneLabel(target, view.width, window->height, a, num_channel, label.x, label.end_x, slot.channel,
                     slot.string, label.index == window->active_label, paint);
    }
}

// The rows of the channels' value lines of the visible sub-areas, with
// the rows of their lower lines when with_info_lines, top to bottom.
std::vector<std::pair<int, int>> textRowsOf(OvWindowRec *window, bool with_info_lines)
{
    OvScaleTextBoxes boxes;
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
        if (!ovIsSubAreaVisible(area)) continue;
        ovGetValueLineRows(window, area, &boxes);
        if (with_info_lines) ovGetInfoLineRows(window, area, &boxes);
    }
    std::vector<std::pair<int, int>> rows;
    for (const OvScaleTextBox &box : boxes) rows.emplace_back(box.top, box.bottom);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A pass starts afresh, with the rows its texts keep clear of and the
// scale labels the image shows.
void startLayout(OvWindowRec *window)
{
    g_layout = LabelLayout{};
    g_layout.value_rows = textRowsOf(window, false);
    g_layout.text_rows = textRowsOf(window, true);
    const int a = keysOffset(window);
    resetStrips(&g_layout.texts, -a, window->width - a);
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
        if (!ovIsSubAreaVisible(area)) continue;
        for (int i = 0; i < area->num_scale_texts; i++) {
            const OvScaleTextBox &box = area->scale_texts[i];
            fileBox(&g_layout.texts, TextBox{box.left - a, box.top, box.right - a, box.bottom});
        }
    }
}

// The image a column refresh draws on before its columns go to the canvas:
// the canvas's own, made at the first use, at the canvas's size.
constexpr char kColumnsImageName[] = "labelColumnsImage";

AxComponent *columnsImage(OvWindowRec *window)
{
    AxComponent *canvas = window->canvas;
    for (AxComponent *child = canvas->component.first_child; child; child = child->component.next_sibling) {
        const char *name = axGetName(child);
        if (name == nullptr || strcmp(name, kColumnsImageName) != 0) continue;
        axRedrawImage(child, window->width, window->height);
        return child;
    }
    return axCreateImage(canvas, kColumnsImageName, window->width, window->height, nullptr);
}

} // namespace

void ovDrawRegionLabels(AxComponent *target, OvWindowRec *window)
{
    if (!target || !hasLabels(window) || window->draw_label != 1) return;
    OvGraphicsRec *rec = ovGetGraphicsRec();
    if (!rec || !rec->region_bg || !rec->label || !rec->region) return;
    const double width = ovGetWaveformWidth(window, 1);
    const PassFontScope fonts(rec);
    for (const auto &[st, ed] : findPass(viewOf(target, window, rec)).spans)
        ovFillRegion(target, rec->region_bg, window, -1, st, ed, 0, 0.0, width, window->height);
}

void ovDrawLabels(AxComponent *target, OvWindowRec *window)
{
    if (!target || !hasLabels(window) || window->draw_label != 1) return;
    OvGraphicsRec *rec = ovGetGraphicsRec();
    if (!rec || !rec->label || !rec->region) return;
    startLayout(window);
    const PassFontScope fonts(rec);
    const LabelView view = viewOf(target, window, rec);
    drawPass(target, view, findPass(view), INT_MIN, INT_MAX);
    if (g_pending.window == window) g_pending = PendingColumns{};
}

namespace {

// Columns left .. right - 1 of the canvas as a whole pass draws them, made
// on an image of their own so that the texts that cross their edges are
// not drawn twice on the canvas.
void redrawColumns(OvWindowRec *window, OvGraphicsRec *rec, int left, int right)
{
    AxComponent *image = columnsImage(window);
    const int height = window->height;
    if (!image) {
        axCopyImage(window->wave_image, window->canvas, left, 0, right - left, height, left, 0);
        return;
    }
    axCopyImage(window->wave_image, image, left, 0, right - left, height, left, 0);
    // Measured on the canvas, as a whole pass measures.
    const PassFontScope fonts(rec);
    const LabelView view = viewOf(window->canvas, window, rec);
    const PassFound &found = findPass(view);
    const int a = keysOffset(window);
    for (const auto &[st, ed] : found.spans) {
        const int from = std::max(st, left - a), to = std::min(ed, right - a);
        if (to - from >= 1)
            ovFillRegion(image, rec->region_bg, window, -1, from, to, 0, 0.0, view.width, height);
    }
    startLayout(window);
    drawPass(image, view, found, left, right);
    axCopyImage(image, window->canvas, left, 0, right - left, height, left, 0);
}

} // namespace

int ovRefreshLabelColumns(OvWindowRec *window, int left, int right)
{
    if (!window || !window->canvas || !window->wave_image || !hasLabels(window) || window->draw_label != 1)
        return 0;
    OvGraphicsRec *rec = ovGetGraphicsRec();
    if (!rec || !rec->region_bg || !rec->label || !rec->region || right <= left) return 0;
    if (g_pending.window == window && g_pending.right > g_pending.left) {
        left = std::min(left, g_pending.left);
        right = std::max(right, g_pending.right);
    }
    if (right - left < std::max(window->width / kPendingParts, 1)) {
        // The new columns alone for now; their labels follow.
        g_pending = PendingColumns{window, left, right};
        axCopyImage(window->wave_image, window->canvas, left, 0, right - left, window->height, left, 0);
    } else {
        g_pending = PendingColumns{};
        redrawColumns(window, rec, left, right);
    }
    axRefreshCanvasArea(window->canvas, left, 0, right - left, window->height);
    return 1;
}

OvLabelDrawCounts ovGetLabelDrawCounts(void) { return g_counts; }

void ovSetLabelTextRecorder(OvLabelTextRecorder recorder, void *data) { g_recorder = {recorder, data}; }

void ovDrawLabel(AxComponent *target, int width, int height, int a, int num_channel, int x, int end_x,
                 int channel, const char *text, int active)
{
    drawOneLabel(target, width, height, a, num_channel, x, end_x, channel, text, active == 1, true);
}

void ovDrawLabelAllChannels(AxComponent *target, int width, int height, int keys_offset, int x, int end_x,
                            const char *text, int active)
{
    ovDrawLabel(target, width, height, keys_offset, 1, x, end_x, -1, text, active);
}
