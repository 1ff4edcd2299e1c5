// GDI drawing of the toolkit's operations. Each call saves the context's
// state, selects what it needs and restores everything before it returns,
// so that nothing of one graphics object stays on a context for the next.

#include "toolkit/win/draw_win.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/debug.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"

namespace {

// Draws shapes and text with GDI and copies images between components' off-screen contexts. The
// Arch calls look up the target's off-screen context, take the first graphics object when given
// none, and return 0 if either is missing; the work is then done by a Win call or helper, which
// also accepts other contexts but expects a graphics object that is not null. Pens, brushes, fonts
// and the raster operation come ready-made from that object. axUpdateCompatibleBitmapWin replaces
// the off-screen context, so a handle fetched before it must not be used afterwards.
constexpr double kPi = 3.14159265358979323846;

AxGraphics *orFirst(AxGraphics *graphics) { return graphics ? graphics : axGetFirstGraphics(); }

// The context of a ready window target, else NULL.
HDC targetDc(AxComponent *target)
{
    AxPrimitiveArch *p = target ? axPrimitiveArchOf(target) : nullptr;
    return p ? p->offscreen_dc : nullptr;
}

// Saves the context and sets the common drawing state of a graphics object.
struct DrawState {
    HDC dc;
    // The level SaveDC returned. Restoring to this level also undoes any deeper saves left on the
    // context. The object has to be a named local: a temporary would restore the context before
    // anything was drawn.
    int saved;
    DrawState(HDC context, AxGraphics *graphics) : dc(context), saved(SaveDC(context))
    {
        SetBkMode(dc, TRANSPARENT);
        SetROP2(dc, graphics->arch.rop2);
    }
    ~DrawState() { RestoreDC(dc, saved); }
};

// A fill pairs the null pen with the foreground brush, an outline the real pen with the null
// brush. So a fill gets no border, and an outline leaves its inside untouched.
void selectOutlineOrFill(HDC dc, AxGraphics *graphics, int fill, HPEN null_pen, HBRUSH null_brush)
{
    SelectObject(dc, fill ? static_cast<HGDIOBJ>(null_pen) : static_cast<HGDIOBJ>(graphics->arch.pen));
    SelectObject(dc, fill ? static_cast<HGDIOBJ>(graphics->arch.foreground_brush)
                          : static_cast<HGDIOBJ>(null_brush));
}

HPEN nullPen(void)
{
    // The top level's pen is preferred, with the stock one as fallback. Neither belongs to the
    // caller, so it must not be deleted after use.
    AxTopLevel *top = axGetTopLevel();
    return top && top->arch.null_pen ? top->arch.null_pen : static_cast<HPEN>(GetStockObject(NULL_PEN));
}

HBRUSH nullBrush(void)
{
    AxTopLevel *top = axGetTopLevel();
    return top && top->arch.null_brush ? top->arch.null_brush
                                       : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

// One pen pixel combined with the surface by a binary raster operation.
COLORREF combine(int rop2, COLORREF pen, COLORREF surface)
{
    uint32_t p = pen & 0xFFFFFF, d = surface & 0xFFFFFF, r;
    switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    // Applying it twice restores the surface: pen 0x0000FF on 0xFFFFFF gives 0xFFFF00, and the
    // same pen on that gives 0xFFFFFF again.
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    // R2_COPYPEN ends up here, as does a value that is no known operation: the pen simply replaces
    // the surface.
    default: r = p; break;
    }
    // The complements also set the top byte, which is no part of the colour: ~0x0000FF is
    // 0xFFFFFF00, and the mask brings it back to 0xFFFF00.
    return r & 0xFFFFFF;
}

// Uses floor and not a bare cast because text shifts are often negative: -2.6 must give -3, where
// cutting toward zero would give -2.
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// A coordinate computed in 64 bits and kept to an int: a shape reaching
// past the largest int ends there instead of wrapping round.
int saturated(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The right or bottom of a box: one past its far edge.
int farEdge(int origin, int extent) { return saturated(int64_t(origin) + extent + 1); }

// A single pixel of the pen: painted in copy mode, else combined with the
// surface by the raster operation, as the rest of a drawing is, so that
// drawing it twice in xor mode restores it.
void penPixel(HDC dc, AxGraphics *graphics, int x, int y)
{
    COLORREF pen = COLORREF(graphics->graphics.foreground_pixel);
    int rop2 = graphics->arch.rop2;
    if (rop2 == R2_COPYPEN) {
        SetPixel(dc, x, y, pen);
        return;
    }
    // Outside the clipping region GetPixel returns CLR_INVALID. That is no colour, so there is
    // nothing to combine and the pixel is skipped.
    COLORREF surface = GetPixel(dc, x, y);
    if (surface != CLR_INVALID) SetPixel(dc, x, y, combine(rop2, pen, surface));
}

// An extent from (x, y) cut to the source's client area. The client size
// is measured when the cache has forgotten it (-1), which would otherwise
// turn the extent negative and copy the pixels before the origin.
SIZE sourceExtent(AxComponent *source, int x, int y, int width, int height)
{
    int client_width = -1, client_height = -1;
    axGetClientSize(source, &client_width, &client_height);
    // With a client width of 100, x at 30 and a requested width of 200, 70 remains. The difference
    // is taken in 64 bits because a far negative x would overflow an int. If the size is still
    // unknown after measuring, the requested extent stays.
    if (client_width >= 0) width = saturated(std::min<int64_t>(width, int64_t(client_width) - x));
    if (client_height >= 0) height = saturated(std::min<int64_t>(height, int64_t(client_height) - y));
    return SIZE{width, height};
}

} // namespace

// Angles are in degrees, counterclockwise from three o'clock. For width and height 99 the half
// sizes are 50: angle 0 gives (x + 100, y + 50) and 45 gives (x + 100, y), the top right corner.
// In a box that is not square, 45 degrees still points at the corner, since the angle is stretched
// along with the ellipse.
POINT axArcRadialPointWin(int x, int y, int width, int height, double angle)
{
    // The ray from the box's centre along the parametric angle, met with the
    // box's edge: straight from cosine and sine, finite at every angle.
    double g = (width + 1.0) / 2.0, e = (height + 1.0) / 2.0;
    double c = std::cos(angle * kPi / 180.0), s = std::sin(angle * kPi / 180.0);
    // The axes' own angles lie exactly on them, not a rounding step beside.
    if (std::fabs(c) < 1e-12) c = 0;
    if (std::fabs(s) < 1e-12) s = 0;
    // Lengthens the ray until its larger component reaches the edge. Of a sine and cosine one is
    // at least about 0.707, so the divisor cannot be zero and k stays between 1 and about 1.414.
    double k = 1.0 / std::max(std::fabs(c), std::fabs(s));
    // The sine is subtracted because y grows downward on the surface.
    return POINT{saturated(x + int64_t(roundHalfUp(g + k * g * c))),
                 saturated(y + int64_t(roundHalfUp(e - k * e * s)))};
}

int axDrawLineWin(HDC dc, AxGraphics *graphics, int x1, int y1, int x2, int y2)
{
    DrawState state(dc, graphics);
    SelectObject(dc, graphics->arch.pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    // LineTo stops one pixel short of its end, so (x2, y2) is added by hand below. This also makes
    // a line of no length show up as a single dot.
    int style = graphics->graphics.line_type;
    if (style < PS_SOLID || style > PS_DASHDOTDOT) return 1; // no line at all
    // A wide pen's cap already covers the end point; combining it again
    // would cut a hole there.
    if (graphics->arch.rop2 == R2_COPYPEN || graphics->graphics.line_width <= 1)
        penPixel(dc, graphics, x2, y2);
    return 1;
}

int axDrawPointWin(HDC dc, AxGraphics *graphics, int x, int y)
{
    DrawState state(dc, graphics);
    SelectObject(dc, graphics->arch.pen);
    penPixel(dc, graphics, x, y);
    return 1;
}

int axDrawRectangleWin(HDC dc, AxGraphics *graphics, int fill, HPEN null_pen, HBRUSH null_brush, int x, int y,
                       int width, int height)
{
    DrawState state(dc, graphics);
    // Rectangle excludes its right and bottom, and with a null pen it covers one pixel less each
    // way. For x = 10 and width = 5 the right is 16: the outline runs from pixel 10 to 15, while
    // the fill covers 10 to 14, exactly the width asked for.
    selectOutlineOrFill(dc, graphics, fill, null_pen, null_brush);
    int left = x > 0 ? x : -1, top = y > 0 ? y : -1;
    return Rectangle(dc, left, top, farEdge(x, width), farEdge(y, height));
}

int axDrawArcWin(HDC dc, AxGraphics *graphics, int fill, HPEN null_pen, HBRUSH null_brush, int x, int y,
                 int width, int height, double start_angle, double arc_angle)
{
    int right = farEdge(x, width), bottom = farEdge(y, height);
    POINT start, end;
    // A full turn or more is drawn as a whole ellipse, which GDI does when both radial points are
    // equal. The middle of the left edge is used, but any other point would do.
    if (arc_angle >= 360 || arc_angle <= -360) {
        start = end = POINT{x, saturated(y + int64_t(roundHalfUp((height + 1.0) / 2.0)))};
    } else {
        start = axArcRadialPointWin(x, y, width, height, start_angle);
        end = axArcRadialPointWin(x, y, width, height, start_angle + arc_angle);
        // GDI draws counterclockwise from start to end by default, so a negative sweep needs its
        // ends swapped: from 90 by -90 becomes the arc from 0 to 90, the same quarter.
        if (arc_angle < 0) std::swap(start, end);
        // Equal end points make a whole ellipse: right for nearly a whole
        // turn, but an arc of no angle, or less than a pixel, is nothing.
        if (start.x == end.x && start.y == end.y && std::fabs(arc_angle) < 180) return 1;
    }
    axDebug(80, "axDrawArcWin", "sx = %d, sy = %d, ex = %d, ey = %d\n", int(start.x), int(start.y),
            int(end.x), int(end.y));
    DrawState state(dc, graphics);
    selectOutlineOrFill(dc, graphics, fill, null_pen, null_brush);
    // Pie joins both ends to the centre, so a filled arc is a wedge; the outline is the curve
    // alone, without the two radii.
    if (fill) return Pie(dc, x, y, right, bottom, start.x, start.y, end.x, end.y);
    return Arc(dc, x, y, right, bottom, start.x, start.y, end.x, end.y);
}

int axDrawPolygonWin(HDC dc, AxGraphics *graphics, int fill, HPEN null_pen, HBRUSH null_brush,
                     AxPolygon *polygon)
{
    // A polygon still being built is refused, so its points are never drawn half finished.
    if (!polygon || !polygon->complete) return 0;
    DrawState state(dc, graphics);
    selectOutlineOrFill(dc, graphics, fill, null_pen, null_brush);
    // Where an outline crosses itself in the same sense, the overlap is filled too: a five-pointed
    // star drawn in one stroke keeps a solid centre, which the alternate mode would leave open.
    SetPolyFillMode(dc, WINDING);
    return Polygon(dc, polygon->points, polygon->count) ? 1 : 0;
}

namespace {

int drawStringInFont(HDC dc, AxGraphics *graphics, HFONT font, int x, int y, const char *text)
{
    if (!text || !text[0]) return 0;
    DrawState state(dc, graphics);
    if (font) SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    int length = int(strlen(text));
    // The caller's y is the baseline, but TextOutA by default places the top of the character
    // cell, so the text is raised by the ascent.
    int x_shift = 0, y_shift = -int(metrics.tmAscent);
    int alignment = graphics->graphics.string_alignment;
    // 1 centres the text on x and 2 ends it there: a text 41 pixels wide moves left by 20 or by
    // 41. Other values start it at x.
    if (alignment == 1 || alignment == 2) {
        SIZE size{};
        GetTextExtentPoint32A(dc, text, length, &size);
        x_shift = alignment == 1 ? -(int(size.cx) / 2) : -int(size.cx);
    }
    axDebug(80, "axDrawStringWin", "no rotation case: x_shift = %d, y_shift = %d\n", x_shift, y_shift);
    int rotation = graphics->graphics.string_rotation % 360; // as the font was made
    // The shift was worked out for level text and has to turn with it around (x, y). At 90 degrees
    // a shift of (0, -12) becomes (-12, 0): the text reads upward, with its top side to the left
    // of the anchor.
    if (rotation != 0) {
        double c = std::cos(rotation * kPi / 180.0), s = std::sin(rotation * kPi / 180.0);
        int rx = roundHalfUp(y_shift * s + x_shift * c);
        int ry = roundHalfUp(y_shift * c - x_shift * s);
        x_shift = rx;
        y_shift = ry;
    }
    SetTextColor(dc, COLORREF(graphics->graphics.foreground_pixel));
    return TextOutA(dc, x + x_shift, y + y_shift, text, length) ? 1 : 0;
}

void stringExtentInFont(HDC dc, HFONT font, const char *text, int *x, int *y, int *width, int *height,
                        int *advance)
{
    int saved = SaveDC(dc);
    if (font) SelectObject(dc, font);
    SIZE size{};
    // A null text is measured as an empty one, so the calls that follow still fill in the font's
    // values.
    GetTextExtentPoint32A(dc, text ? text : "", text ? int(strlen(text)) : 0, &size);
    TEXTMETRICA m{};
    GetTextMetricsA(dc, &m);
    RestoreDC(dc, saved);
    axDebug(80, "axGetStringExtentDCWin", "tmAscent = %ld, tmOverhang = %ld, tmItalic = %d, tmWeight = %ld\n",
            long(m.tmAscent), long(m.tmOverhang), int(m.tmItalic), long(m.tmWeight));
    int overhang = int(m.tmOverhang);
    // Where the font reports no overhang, the part of slanted or heavy glyphs beyond the advance
    // is estimated from the ascent. With an ascent of 20, italic adds 5.2 rounded to 5, and weight
    // 700 adds 300 / 8000 * 20 = 0.75 rounded to 1, six pixels in all.
    if (overhang <= 0) {
        overhang = 0;
        if (m.tmItalic) overhang += roundHalfUp(0.26 * m.tmAscent);
        if (m.tmWeight > 400) overhang += roundHalfUp((m.tmWeight - 400) / 8000.0 * m.tmAscent);
    }
    // The box is relative to the baseline point at which the text is drawn, with one pixel to
    // spare at the left and top: an ascent of 20 gives y = -21.
    if (x) *x = -1;
    if (y) *y = -1 - int(m.tmAscent);
    if (width) *width = int(size.cx) + overhang;
    if (height) *height = int(size.cy);
    // Leaves out the overhang, as the next piece of text on the line starts here and not at the
    // end of the box.
    if (advance) *advance = int(size.cx);
}

} // namespace

int axDrawStringWin(HDC dc, AxGraphics *graphics, int x, int y, const char *text)
{
    // Uses the font stored in the graphics object as it is, whereas axDrawStringArch gets its font
    // from axScreenFontWin.
    return drawStringInFont(dc, graphics, graphics->arch.font, x, y, text);
}

int axGetStringExtentDCWin(HDC dc, AxGraphics *graphics, const char *text, int *x, int *y, int *width,
                           int *height, int *advance)
{
    stringExtentInFont(dc, graphics ? graphics->arch.font : nullptr, text, x, y, width, height, advance);
    return 1;
}

int axIsDrawableArch(AxComponent *component) { return targetDc(component) ? 1 : 0; }

// The handle is only lent: it stays with the component, so the caller must neither delete nor
// release it.
HDC axGetImageDCArch(AxComponent *target) { return targetDc(target); }

int axDrawLineArch(AxComponent *target, AxGraphics *graphics, int x1, int y1, int x2, int y2)
{
    HDC dc = targetDc(target);
    graphics = orFirst(graphics);
    return dc && graphics ? axDrawLineWin(dc, graphics, x1, y1, x2, y2) : 0;
}

int axDrawPointArch(AxComponent *target, AxGraphics *graphics, int x, int y)
{
    HDC dc = targetDc(target);
    graphics = orFirst(graphics);
    return dc && graphics ? axDrawPointWin(dc, graphics, x, y) : 0;
}

int axDrawRectangleArch(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height)
{
    HDC dc = targetDc(target);
    graphics = orFirst(graphics);
    return dc && graphics ? axDrawRectangleWin(dc, graphics, 0, nullPen(), nullBrush(), x, y, width, height)
                          : 0;
}

int axFillRectangleArch(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height)
{
    HDC dc = targetDc(target);
    graphics = orFirst(graphics);
    // The flag 1 is the only difference from the outline call; it decides which of pen and brush
    // is the null one.
    return dc && graphics ? axDrawRectangleWin(dc, graphics, 1, nullPen(), nullBrush(), x, y, width, height)
                          : 0;
}

int axDrawArcArch(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height,
                  double start_angle, double arc_angle)
{
    HDC dc = targetDc(target);
    graphics = orFirst(graphics);
    return dc && graphics ? axDrawArcWin(dc, graphics, 0, nullPen(), nullBrush(), x, y, width, height,
                                         start_angle, arc_angle)
                          : 0;
}

int axFillArcArch(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height,
                  double start_angle, double arc_angle)
{
    HDC dc = targetDc(target);
    graphics = orFirst(graphics);
    return dc && graphics ? axDrawArcWin(dc, graphics, 1, nullPen(), nullBrush(), x, y, width, height,
                                         start_angle, arc_angle)
                          : 0;
}

int axDrawPolygonArch(AxComponent *target, AxGraphics *graphics, AxPolygon *polygon)
{
    HDC dc = targetDc(target);
    graphics = orFirst(graphics);
    return dc && graphics ? axDrawPolygonWin(dc, graphics, 0, nullPen(), nullBrush(), polygon) : 0;
}

int axFillPolygonArch(AxComponent *target, AxGraphics *graphics, AxPolygon *polygon)
{
    HDC dc = targetDc(target);
    graphics = orFirst(graphics);
    return dc && graphics ? axDrawPolygonWin(dc, graphics, 1, nullPen(), nullBrush(), polygon) : 0;
}

int axDrawStringArch(AxComponent *target, AxGraphics *graphics, int x, int y, const char *text)
{
    HDC dc = targetDc(target);
    graphics = orFirst(graphics);
    return dc && graphics ? drawStringInFont(dc, graphics, axScreenFontWin(graphics), x, y, text) : 0;
}

int axGetStringExtentWin(AxComponent *target, AxGraphics *graphics, const char *text, int *x, int *y,
                         int *width, int *height, int *advance)
{
    // Measures on a window's context and not on the off-screen one, so it works before a component
    // has an off-screen surface. Without a target the desktop window serves.
    HWND hwnd = target ? axGetWindowHandleWin(target) : GetDesktopWindow();
    HDC dc = GetDC(hwnd);
    if (!dc) return 0;
    graphics = orFirst(graphics);
    // Without any graphics object the font already selected in the context is measured.
    stringExtentInFont(dc, graphics ? axScreenFontWin(graphics) : nullptr, text, x, y, width, height,
                       advance);
    ReleaseDC(hwnd, dc);
    return 1;
}

int axGetControlStringWidthWin(const char *text)
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (!dc) return 0;
    AxTopLevel *top = axGetTopLevel();
    // Measures in the font of the native controls and not in that of a graphics object; the stock
    // font stands in when the top level has none. The result is the bare advance, without an
    // allowance for slanted or bold glyphs.
    HGDIOBJ font = top && top->arch.gui_font ? top->arch.gui_font : GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text ? text : "", text ? int(strlen(text)) : 0, &size);
    SelectObject(dc, old);
    ReleaseDC(desktop, dc);
    return int(size.cx);
}

int axCopyImageArch(AxComponent *source, AxComponent *destination, int sx, int sy, int width, int height,
                    int dx, int dy)
{
    HDC from = targetDc(source), to = targetDc(destination);
    if (!from || !to) return 0;
    // The request is cut to the source's client area first, so that pixels beyond it are not
    // copied.
    SIZE extent = sourceExtent(source, sx, sy, width, height);
    if (!BitBlt(to, dx, dy, extent.cx, extent.cy, from, sx, sy, SRCCOPY)) {
        axDebug(10, "axCopyImageArch", "BitBlt failed\n");
        return 0;
    }
    return 1;
}

int axStretchImageArch(AxComponent *source, AxComponent *destination, int sx, int sy, int swidth, int sheight,
                       int dx, int dy, int dwidth, int dheight)
{
    HDC from = targetDc(source), to = targetDc(destination);
    if (!from || !to) return 0;
    SIZE extent = sourceExtent(source, sx, sy, swidth, sheight);
    // No DrawState is used here, so the old mode has to be put back by hand. A previous value of 0
    // means that setting it failed, which leaves nothing to restore.
    int previous = SetStretchBltMode(to, COLORONCOLOR);
    BOOL done = StretchBlt(to, dx, dy, dwidth, dheight, from, sx, sy, extent.cx, extent.cy, SRCCOPY);
    if (previous) SetStretchBltMode(to, previous);
    if (!done) {
        axDebug(10, "axStretchImageArch", "StretchBlt failed\n");
        return 0;
    }
    return 1;
}

void axUpdateCompatibleBitmapWin(AxComponent *component, int width, int height)
{
    AxPrimitiveArch *p = component ? axPrimitiveArchOf(component) : nullptr;
    if (!p) return;
    // The old context goes first, since a bitmap still selected into a context cannot be deleted.
    if (p->offscreen_dc) DeleteDC(p->offscreen_dc);
    HDC window_dc = GetDC(p->hwnd);
    p->offscreen_dc = CreateCompatibleDC(window_dc);
    // With a width or height of zero or less the existing bitmap is kept and selected into the new
    // context. Otherwise it is replaced and its pixels are not carried over, so the contents must
    // be drawn again.
    if (width > 0 && height > 0) {
        if (p->offscreen_bitmap) DeleteObject(p->offscreen_bitmap);
        // Made compatible with the window's context and not the new memory context: that one
        // starts out with a 1 by 1 monochrome bitmap, and a bitmap modelled on it would be
        // monochrome too.
        p->offscreen_bitmap = CreateCompatibleBitmap(window_dc, width, height);
    }
    if (p->offscreen_bitmap) SelectObject(p->offscreen_dc, p->offscreen_bitmap);
    ReleaseDC(p->hwnd, window_dc);
}
