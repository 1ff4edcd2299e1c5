// Fonts from LOGFONTA onto pango, text metrics, extents and TextOutA.
//
// lfHeight < 0 is the character (em) height in pixels, > 0 the cell
// height (ascent + descent), 0 a default of 16 pixels; lfEscapement turns
// the baseline counter-clockwise about the reference point, in tenths of a
// degree. Text is drawn in the text colour whatever the raster operation,
// as on Windows; the background box is filled when the mode is OPAQUE.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "native/gdi/draw.h"
#include "native/gdi/raster.h"

void gdiStartFontconfig()
{
    static bool started = false;
    if (started) return;
    FcInit();
    started = true;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDefaultEmPixels = 16;
constexpr int kMaxEmPixels = 4096;
constexpr int kReferenceEm = 1024;

// The one pango context of the GDI core. Owner: the GUI thread; made on
// first use and kept for the life of the process.
PangoContext *g_context;

PangoContext *pangoContext()
{
    if (g_context != nullptr) return g_context;
    gdiStartFontconfig();
    PangoFontMap *font_map = pango_cairo_font_map_get_default();
    g_context = pango_font_map_create_context(font_map);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(g_context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(g_context, 96);
    return g_context;
}

const char *familyOf(const LOGFONTA &font)
{
    char face[LF_FACESIZE + 1] = {};
    memcpy(face, font.lfFaceName, LF_FACESIZE);
    bool fixed = (font.lfPitchAndFamily & 0x3) == FIXED_PITCH;
    if (face[0] == '\0' || strcmp(face, "*") == 0) return fixed ? "Monospace" : "Sans";
    if (g_ascii_strcasecmp(face, "fixed") == 0) return "Monospace";
    return nullptr; // the face name itself
}

struct Metrics {
    int ascent;
    int descent;
    int average_width;
    int max_width;
};

// Ascent and descent cover every font the text may be drawn in: the font
// for the desktop language's own script and the one for Latin text (names,
// digits), which may be another one with a deeper descent: a Japanese
// desktop draws "_" from the Latin font, below what the Japanese font says.
Metrics measureWithPango(PangoContext *context, PangoFontDescription *description)
{
    PangoFontMetrics *metrics = pango_context_get_metrics(context, description, nullptr);
    PangoFontMetrics *latin =
        pango_context_get_metrics(context, description, pango_language_from_string("en"));
    Metrics result = {
        PANGO_PIXELS_CEIL(
            std::max(pango_font_metrics_get_ascent(metrics), pango_font_metrics_get_ascent(latin))),
        PANGO_PIXELS_CEIL(
            std::max(pango_font_metrics_get_descent(metrics), pango_font_metrics_get_descent(latin))),
        PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics)),
        0,
    };
    result.max_width = std::max(result.average_width,
                                2 * PANGO_PIXELS(pango_font_metrics_get_approximate_digit_width(metrics)));
    pango_font_metrics_unref(latin);
    pango_font_metrics_unref(metrics);
    return result;
}

// The last fonts measured: pango looks the fonts up again on every call,
// and a window's scales measure the same font for each label. An entry
// holds while the context (its language, its font map) is unchanged.
struct MeasuredFont {
    guint serial;
    PangoFontDescription *description;
    Metrics metrics;
};
constexpr int kMeasuredFonts = 4;
MeasuredFont g_measured[kMeasuredFonts];
int g_next_measured;

Metrics measure(PangoFontDescription *description)
{
    PangoContext *context = pangoContext();
    guint serial = pango_context_get_serial(context);
    for (const MeasuredFont &known : g_measured)
        if (known.description != nullptr && known.serial == serial &&
            pango_font_description_equal(known.description, description))
            return known.metrics;
    Metrics result = measureWithPango(context, description);
    MeasuredFont &slot = g_measured[g_next_measured];
    g_next_measured = (g_next_measured + 1) % kMeasuredFonts;
    if (slot.description != nullptr) pango_font_description_free(slot.description);
    slot = {serial, pango_font_description_copy(description), result};
    return result;
}

// The face fontconfig gives Latin text of a generic family ("Sans":
// "DejaVu Sans"), found once for each family; empty when there is none.
const std::string &latinFaceOf(const char *family)
{
    static std::unordered_map<std::string, std::string> known; // GUI thread only
    const auto found = known.find(family);
    if (found != known.end()) return found->second;
    std::string face;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
    if (pattern != nullptr) {
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8 *>("en"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern *match = FcFontMatch(nullptr, pattern, &result);
        FcChar8 *name = nullptr;
        if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            face = reinterpret_cast<const char *>(name);
        if (match != nullptr) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    return known.emplace(family, face).first->second;
}

// A generic family as a list with its Latin face first: pango takes the
// font of each run of text by its script and language, and on a Japanese
// desktop it drew the digits and signs before Japanese text from the
// Japanese font but the same signs before Latin text from the Latin one,
// so that lines of one list stood in two fonts. Its Latin face first, a
// family draws every Latin letter, digit and sign from one font and the
// rest from the fonts of the family that have it.
std::string genericFamily(const char *family)
{
    gdiStartFontconfig();
    const std::string &latin = latinFaceOf(family);
    return latin.empty() ? std::string(family) : latin + "," + family;
}

PangoFontDescription *describe(const LOGFONTA &font)
{
    PangoFontDescription *description = pango_font_description_new();
    const char *family = familyOf(font);
    if (family != nullptr) {
        pango_font_description_set_family(description, genericFamily(family).c_str());
    } else {
        char face[LF_FACESIZE + 1] = {};
        memcpy(face, font.lfFaceName, LF_FACESIZE);
        pango_font_description_set_family(description, face);
    }
    int weight = font.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(font.lfWeight, 1000);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(description, font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    int64_t height = font.lfHeight;
    int em = kDefaultEmPixels;
    if (height < 0) {
        em = static_cast<int>(std::min<int64_t>(-height, kMaxEmPixels));
    } else if (height > 0) {
        // A cell height: scale the em so that ascent + descent matches it.
        pango_font_description_set_absolute_size(description, kReferenceEm * PANGO_SCALE);
        Metrics reference = measure(description);
        int cell = std::max(1, reference.ascent + reference.descent);
        em = static_cast<int>(std::clamp<int64_t>(height * kReferenceEm / cell, 1, kMaxEmPixels));
    }
    pango_font_description_set_absolute_size(description, static_cast<double>(em) * PANGO_SCALE);
    return description;
}

} // namespace

void gdiSetTextLanguage(const char *tag)
{
    pango_context_set_language(pangoContext(),
                               tag ? pango_language_from_string(tag) : pango_language_get_default());
}

namespace {

GdiFont *selectedFont(GdiDc *dc) { return &dc->state.font->font; }

// The selected font at its size in device pixels: font heights are logical
// units, so a mapping that scales y scales the text. The scale from
// logical to device units per axis is kept for answers in logical units.
struct DeviceFont {
    GdiFont font;
    bool owned; // font.description is a scaled copy
    double scale_x;
    double scale_y;

    explicit DeviceFont(GdiDc *dc) : font(*selectedFont(dc)), owned(false), scale_x(1), scale_y(1)
    {
        if (gdiMappingIsIdentity(dc)) return;
        const GdiDcState &s = dc->state;
        scale_x = std::fabs(static_cast<double>(s.viewport_ext.cx) / s.window_ext.cx);
        scale_y = std::fabs(static_cast<double>(s.viewport_ext.cy) / s.window_ext.cy);
        if (scale_y == 1) return;
        double em = pango_font_description_get_size(font.description) / double(PANGO_SCALE);
        double scaled = std::clamp(std::round(em * scale_y), 1.0, double(kMaxEmPixels));
        font.description = pango_font_description_copy(font.description);
        pango_font_description_set_absolute_size(font.description, scaled * PANGO_SCALE);
        owned = true;
    }
    ~DeviceFont()
    {
        if (owned) pango_font_description_free(font.description);
    }
    DeviceFont(const DeviceFont &) = delete;
    DeviceFont &operator=(const DeviceFont &) = delete;

    LONG logicalX(double pixels) const { return static_cast<LONG>(std::lround(pixels / scale_x)); }
    LONG logicalY(double pixels) const { return static_cast<LONG>(std::lround(pixels / scale_y)); }
};

// A layout of `length` bytes of UTF-8 text (invalid sequences replaced),
// on one line whatever the text holds.
PangoLayout *makeLayout(const GdiFont &font, const char *text, int length)
{
    PangoLayout *layout = pango_layout_new(pangoContext());
    pango_layout_set_font_description(layout, font.description);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    gchar *valid = g_utf8_make_valid(text, length);
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    if (font.logfont.lfUnderline || font.logfont.lfStrikeOut) {
        PangoAttrList *attributes = pango_attr_list_new();
        if (font.logfont.lfUnderline)
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.logfont.lfStrikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}

// The sum of the glyph advances, counted past the range of pango's own
// extents (an int of 1/1024 pixels, about two million pixels).
int64_t glyphAdvanceSum(PangoLayout *layout)
{
    int64_t sum = 0;
    PangoLayoutLine *line = pango_layout_get_line_readonly(layout, 0);
    for (GSList *run = line != nullptr ? line->runs : nullptr; run != nullptr; run = run->next) {
        const PangoGlyphString *glyphs = static_cast<PangoGlyphItem *>(run->data)->glyphs;
        for (int i = 0; i < glyphs->num_glyphs; i++) sum += glyphs->glyphs[i].geometry.width;
    }
    return sum;
}

int layoutWidth(PangoLayout *layout)
{
    int64_t advances = glyphAdvanceSum(layout);
    if (advances >= int64_t(1) << 30) {
        int64_t pixels = (advances + PANGO_SCALE - 1) / PANGO_SCALE;
        return static_cast<int>(std::min<int64_t>(pixels, INT32_MAX));
    }
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return logical.width;
}

struct TextBox {
    double left;     // from the reference point along the baseline
    double baseline; // from the reference point, downwards
    int width;
    int ascent;
    int descent;
};

TextBox placeText(const GdiDcState &state, int width, const Metrics &metrics)
{
    TextBox box = {0, 0, width, metrics.ascent, metrics.descent};
    UINT horizontal = state.text_align & TA_CENTER;
    if (horizontal == TA_CENTER)
        box.left = -(width / 2);
    else if (horizontal == TA_RIGHT)
        box.left = -width;
    UINT vertical = state.text_align & TA_BASELINE;
    if (vertical == TA_BASELINE)
        box.baseline = 0;
    else if (vertical == TA_BOTTOM)
        box.baseline = -metrics.descent;
    else
        box.baseline = metrics.ascent;
    return box;
}

void rotatedCorner(double x, double y, double angle, double *out_x, double *out_y)
{
    *out_x = x * std::cos(angle) + y * std::sin(angle);
    *out_y = -x * std::sin(angle) + y * std::cos(angle);
}

// Surface pixels the text can touch, with room for glyphs that reach out
// of their cells.
RECT textArea(double ref_x, double ref_y, const TextBox &box, double angle)
{
    double margin = box.ascent + box.descent;
    double xs[] = {box.left - margin, box.left + box.width + margin};
    double ys[] = {box.baseline - box.ascent - margin, box.baseline + box.descent + margin};
    double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
    for (double x : xs) {
        for (double y : ys) {
            double rx, ry;
            rotatedCorner(x, y, angle, &rx, &ry);
            left = std::min(left, ref_x + rx);
            right = std::max(right, ref_x + rx);
            top = std::min(top, ref_y + ry);
            bottom = std::max(bottom, ref_y + ry);
        }
    }
    auto clamp = [](double v) { return static_cast<LONG>(std::clamp(v, -1e9, 1e9)); };
    return {clamp(std::floor(left)), clamp(std::floor(top)), clamp(std::ceil(right) + 1),
            clamp(std::ceil(bottom) + 1)};
}

void orientContext(cairo_t *cr, double ref_x, double ref_y, double angle)
{
    cairo_translate(cr, ref_x, ref_y);
    cairo_rotate(cr, -angle);
}

// How far from the reference point, along the baseline, the text can
// still reach the target.
double reachOnBaseline(const GdiTarget &target, double ref_x, double ref_y, const TextBox &box)
{
    double reach = 0;
    for (double corner_x : {0.0, static_cast<double>(target.width)})
        for (double corner_y : {0.0, static_cast<double>(target.height)})
            reach = std::max(reach, std::hypot(corner_x - ref_x, corner_y - ref_y));
    return reach + 2.0 * (box.ascent + box.descent) + 1;
}

// Pango places glyphs with ints of 1/1024 pixel: a line wider than that
// range is drawn as the piece of it whose glyphs lie between `low` and
// `high` pixels from the line's start. NULL when nothing lies there;
// *start receives where the piece begins.
PangoLayout *visiblePiece(const GdiFont &font, PangoLayout *layout, double low, double high, double *start)
{
    const char *text = pango_layout_get_text(layout);
    int first = INT32_MAX, last = -1;
    int64_t position = 0;
    PangoLayoutLine *line = pango_layout_get_line_readonly(layout, 0);
    for (GSList *run = line != nullptr ? line->runs : nullptr; run != nullptr; run = run->next) {
        const PangoGlyphItem *item = static_cast<PangoGlyphItem *>(run->data);
        for (int i = 0; i < item->glyphs->num_glyphs; i++) {
            int64_t advance = item->glyphs->glyphs[i].geometry.width;
            double from = static_cast<double>(position) / PANGO_SCALE;
            double to = static_cast<double>(position + advance) / PANGO_SCALE;
            position += advance;
            if (to < low || from > high) continue;
            int byte = item->item->offset + item->glyphs->log_clusters[i];
            if (last < 0) *start = from;
            first = std::min(first, byte);
            last = std::max(last, byte);
        }
    }
    if (last < 0) return nullptr;
    int end = static_cast<int>(g_utf8_next_char(text + last) - text);
    return makeLayout(font, text + first, end - first);
}

// The ink of texts drawn upright, kept so that a text drawn again (a
// window's labels at each refresh) is neither laid out nor rendered
// again. A text is rendered with its pen at (0, 0) into the area it may
// touch; only the rows and columns that hold ink are kept. Text drawn at
// whole pixels renders the same wherever it lands, so the kept ink gives
// the pixels a new rendering gives. Owner: the GUI thread.
struct TextInk {
    int width = 0; // of the layout, as placeText takes it
    RECT ink = {0, 0, 0, 0};
    int stride = 0;
    std::vector<uint8_t> bytes;
};

// The inks of one font: the font's description, its underline and strike
// flags and the context's serial (a new language or font map renders
// anew).
struct FontInks {
    PangoFontDescription *description = nullptr;
    bool underline = false;
    bool strike = false;
    guint serial = 0;
    std::unordered_map<std::string, TextInk> inks;
    std::deque<std::string> order; // oldest first
    size_t bytes = 0;
};

constexpr int kInkFonts = 4;
// Some thousands of short texts of a font: every text a window of labels
// shows at once.
constexpr size_t kMaxInkBytes = size_t(4) << 20;
constexpr int kMaxInkTextBytes = 1024;
FontInks g_inks[kInkFonts];
int g_next_inks;

FontInks &inksOf(const GdiFont &font)
{
    const guint serial = pango_context_get_serial(pangoContext());
    const bool underline = font.logfont.lfUnderline != 0, strike = font.logfont.lfStrikeOut != 0;
    for (FontInks &known : g_inks)
        if (known.description != nullptr && known.serial == serial && known.underline == underline &&
            known.strike == strike && pango_font_description_equal(known.description, font.description))
            return known;
    FontInks &slot = g_inks[g_next_inks];
    g_next_inks = (g_next_inks + 1) % kInkFonts;
    if (slot.description != nullptr) pango_font_description_free(slot.description);
    slot.description = pango_font_description_copy(font.description);
    slot.underline = underline;
    slot.strike = strike;
    slot.serial = serial;
    slot.inks.clear();
    slot.order.clear();
    slot.bytes = 0;
    return slot;
}

// The rows and columns of a rendered mask that hold ink.
RECT inkBounds(const GdiMask &mask)
{
    const int width = mask.box.right - mask.box.left, height = mask.box.bottom - mask.box.top;
    int left = width, right = 0, top = height, bottom = 0;
    for (int y = 0; y < height; y++) {
        const uint8_t *row = mask.bytes.data() + static_cast<size_t>(y) * mask.stride;
        for (int x = 0; x < width; x++) {
            if (row[x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (right <= left) return {0, 0, 0, 0};
    return {mask.box.left + left, mask.box.top + top, mask.box.left + right, mask.box.top + bottom};
}

// Lays out and renders a text with its pen at (0, 0); false when it is
// too wide for the plain path (see visiblePiece).
bool renderInk(const GdiFont &font, const Metrics &metrics, std::string_view text, TextInk *out)
{
    PangoLayout *layout = makeLayout(font, text.data(), static_cast<int>(text.size()));
    if (glyphAdvanceSum(layout) >= int64_t(1) << 28) {
        g_object_unref(layout);
        return false;
    }
    out->width = layoutWidth(layout);
    const TextBox box = {0, 0, out->width, metrics.ascent, metrics.descent};
    GdiMask mask;
    mask.sparse = false;
    mask.box = textArea(0, 0, box, 0);
    mask.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, mask.box.right - mask.box.left);
    mask.bytes.assign(static_cast<size_t>(mask.stride) * (mask.box.bottom - mask.box.top), 0);
    cairo_t *cr = gdiMaskCairo(&mask);
    orientContext(cr, 0, 0, 0);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
    cairo_destroy(cr);
    g_object_unref(layout);
    out->ink = inkBounds(mask);
    out->stride = out->ink.right - out->ink.left;
    out->bytes.clear();
    for (int y = out->ink.top; y < out->ink.bottom; y++) {
        const uint8_t *row = mask.bytes.data() + static_cast<size_t>(y - mask.box.top) * mask.stride +
                             (out->ink.left - mask.box.left);
        out->bytes.insert(out->bytes.end(), row, row + out->stride);
    }
    return true;
}

// The kept ink of a text in a font, rendered at the first use; NULL when
// it is not kept (a text too long or too wide).
const TextInk *inkOf(const GdiFont &font, const Metrics &metrics, const char *text, int length)
{
    if (length > kMaxInkTextBytes) return nullptr;
    FontInks &inks = inksOf(font);
    std::string key(text, static_cast<size_t>(length));
    const auto found = inks.inks.find(key);
    if (found != inks.inks.end()) return &found->second;
    TextInk ink;
    if (!renderInk(font, metrics, key, &ink)) return nullptr;
    const size_t size = ink.bytes.size() + key.size() + sizeof(TextInk);
    while (inks.bytes + size > kMaxInkBytes && !inks.order.empty()) {
        const auto oldest = inks.inks.find(inks.order.front());
        inks.bytes -= oldest->second.bytes.size() + oldest->first.size() + sizeof(TextInk);
        inks.inks.erase(oldest);
        inks.order.pop_front();
    }
    inks.bytes += size;
    inks.order.push_back(key);
    return &inks.inks.emplace(std::move(key), std::move(ink)).first->second;
}

// Blends a kept ink with its pen at (pen_x, pen_y) on the target, inside
// `area` as the rendering there would be cut.
void blendInk(const GdiTarget &target, const TextInk &ink, int pen_x, int pen_y, const RECT &area,
              COLORREF color)
{
    const RECT placed = {ink.ink.left + pen_x, ink.ink.top + pen_y, ink.ink.right + pen_x,
                         ink.ink.bottom + pen_y};
    const RECT cut = {std::max(placed.left, area.left), std::max(placed.top, area.top),
                      std::min(placed.right, area.right), std::min(placed.bottom, area.bottom)};
    GdiMask mask;
    if (!gdiMaskInit(&mask, target, cut)) return;
    for (int y = mask.box.top; y < mask.box.bottom; y++) {
        const uint8_t *from = ink.bytes.data() + static_cast<size_t>(y - placed.top) * ink.stride +
                              (mask.box.left - placed.left);
        memcpy(mask.bytes.data() + static_cast<size_t>(y - mask.box.top) * mask.stride, from,
               static_cast<size_t>(mask.box.right - mask.box.left));
    }
    gdiBlendMask(target, mask, color);
}

// The background box of an OPAQUE text.
void fillTextBackground(GdiDc *dc, const GdiTarget &target, const TextBox &box, const RECT &area,
                        double ref_x, double ref_y, double angle, double reach)
{
    GdiMask mask;
    if (!gdiMaskInit(&mask, target, area)) return;
    double left = std::max(box.left, -reach);
    double right = std::min(box.left + box.width, reach);
    cairo_t *cr = gdiMaskCairo(&mask);
    orientContext(cr, ref_x, ref_y, angle);
    cairo_rectangle(cr, left, box.baseline - box.ascent, std::max(0.0, right - left),
                    box.ascent + box.descent);
    cairo_fill(cr);
    cairo_destroy(cr);
    gdiApplyMask(target, mask, dc->state.bk_color, R2_COPYPEN);
}

// An upright text from its kept ink; false when the text is not kept.
bool textOutFromInk(GdiDc *dc, const GdiTarget &target, const GdiFont &font, const Metrics &metrics, int x,
                    int y, const char *text, int length)
{
    const TextInk *ink = inkOf(font, metrics, text, length);
    if (ink == nullptr) return false;
    const TextBox box = placeText(dc->state, ink->width, metrics);
    const double ref_x = static_cast<double>(x) + target.origin_x;
    const double ref_y = static_cast<double>(y) + target.origin_y;
    const RECT area = textArea(ref_x, ref_y, box, 0);
    if (dc->state.bk_mode == OPAQUE)
        fillTextBackground(dc, target, box, area, ref_x, ref_y, 0,
                           reachOnBaseline(target, ref_x, ref_y, box));
    const int pen_x = x + target.origin_x + static_cast<int>(box.left);
    const int pen_y = y + target.origin_y + static_cast<int>(box.baseline);
    blendInk(target, *ink, pen_x, pen_y, area, dc->state.text_color);
    return true;
}

} // namespace

HFONT CreateFontIndirectA(const LOGFONTA *font)
{
    gdiAssertGuiThread();
    if (font == nullptr) return nullptr;
    GdiObject *object = gdiObjectNew(GDI_KIND_FONT);
    if (object == nullptr) return nullptr;
    object->font.logfont = *font;
    object->font.description = describe(*font);
    return reinterpret_cast<HFONT>(object->handle);
}

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA *out)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || out == nullptr) return FALSE;
    DeviceFont device(dc);
    const GdiFont &font = device.font;
    Metrics metrics = measure(font.description);
    int em = static_cast<int>(pango_font_description_get_size(font.description) / PANGO_SCALE);
    memset(out, 0, sizeof(*out));
    out->tmAscent = device.logicalY(metrics.ascent);
    out->tmDescent = device.logicalY(metrics.descent);
    out->tmHeight = out->tmAscent + out->tmDescent;
    out->tmInternalLeading = std::max<LONG>(0, out->tmHeight - device.logicalY(em));
    out->tmAveCharWidth = device.logicalX(metrics.average_width);
    out->tmMaxCharWidth = device.logicalX(metrics.max_width);
    out->tmWeight = font.logfont.lfWeight <= 0 ? FW_NORMAL : font.logfont.lfWeight;
    out->tmDigitizedAspectX = 96;
    out->tmDigitizedAspectY = 96;
    out->tmFirstChar = 0x20;
    out->tmLastChar = 0xFF;
    out->tmDefaultChar = '?';
    out->tmBreakChar = ' ';
    out->tmItalic = font.logfont.lfItalic ? 1 : 0;
    out->tmUnderlined = font.logfont.lfUnderline ? 1 : 0;
    out->tmStruckOut = font.logfont.lfStrikeOut ? 1 : 0;
    const std::string_view family = pango_font_description_get_family(font.description);
    bool fixed = family == "Monospace" || family.ends_with(",Monospace") ||
                 (font.logfont.lfPitchAndFamily & 0x3) == FIXED_PITCH;
    out->tmPitchAndFamily = static_cast<BYTE>((font.logfont.lfPitchAndFamily & 0xF0) | TMPF_VECTOR |
                                              TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
    out->tmCharSet = font.logfont.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : font.logfont.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int length, SIZE *size)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || size == nullptr || length < 0 || (text == nullptr && length > 0)) return FALSE;
    DeviceFont device(dc);
    const GdiFont &font = device.font;
    Metrics metrics = measure(font.description);
    size->cy = device.logicalY(metrics.ascent + metrics.descent);
    size->cx = 0;
    if (length == 0) return TRUE;
    PangoLayout *layout = makeLayout(font, text, length);
    size->cx = device.logicalX(layoutWidth(layout));
    g_object_unref(layout);
    return TRUE;
}

void gdiRasterTextOut(GdiDc *dc, int x, int y, const char *text, int length)
{
    GdiTarget target;
    if (!gdiDcTarget(dc, &target)) return;
    DeviceFont device(dc);
    const GdiFont &font = device.font;
    Metrics metrics = measure(font.description);
    if (font.logfont.lfEscapement == 0 && gdiFastPathsEnabled() &&
        textOutFromInk(dc, target, font, metrics, x, y, text, length))
        return;
    PangoLayout *layout = makeLayout(font, text, length);
    TextBox box = placeText(dc->state, layoutWidth(layout), metrics);
    double angle = font.logfont.lfEscapement / 10.0 * kPi / 180.0;
    double ref_x = static_cast<double>(x) + target.origin_x;
    double ref_y = static_cast<double>(y) + target.origin_y;
    RECT area = textArea(ref_x, ref_y, box, angle);
    double reach = reachOnBaseline(target, ref_x, ref_y, box);
    if (dc->state.bk_mode == OPAQUE) fillTextBackground(dc, target, box, area, ref_x, ref_y, angle, reach);
    GdiMask mask;
    double start = 0;
    if (glyphAdvanceSum(layout) >= int64_t(1) << 30) {
        PangoLayout *piece = visiblePiece(font, layout, -box.left - reach, -box.left + reach, &start);
        g_object_unref(layout);
        layout = piece;
    }
    if (layout != nullptr && gdiMaskInit(&mask, target, area)) {
        cairo_t *cr = gdiMaskCairo(&mask);
        orientContext(cr, ref_x, ref_y, angle);
        cairo_move_to(cr, box.left + start, box.baseline);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
        cairo_destroy(cr);
        gdiBlendMask(target, mask, dc->state.text_color);
    }
    if (layout != nullptr) g_object_unref(layout);
}
