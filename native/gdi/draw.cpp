// The Win32 drawing entry points: argument checks, logical to device
// units, then the DC kind's drawing functions.

#include "native/gdi/draw.h"
#include "native/gdi/recorder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Draws lines, shapes, text and pixel blocks on whatever kind of DC a handle names. An entry point
// resolves the handle, passes the call in logical units to the DC's recorder if it has one, then
// maps to device units and calls the kind's table. Block transfers differ: on a recording DC the
// recorder's result is returned and the table is not called. MoveToEx and LineTo share the current
// position kept in the DC. The table here is filled by position, so its order must follow
// GdiDrawOps; polyline and polygon have the same signature, and swapping them would still compile.
const GdiDrawOps gdiRasterDrawOps = {
    gdiRasterLine,     gdiRasterPolyline, gdiRasterPolygon,  gdiRasterRectangle, gdiRasterEllipse,
    gdiRasterFillRect, gdiRasterSetPixel, gdiRasterGetPixel, gdiRasterTextOut,   gdiRasterTransfer,
};

namespace {

LONG saturate(int64_t value) { return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The far edges are added in 64 bits and clamped, so a huge width cannot wrap round. A negative
// width leaves right below left, which later yields a mirrored extent.
RECT boxOf(int x, int y, int width, int height)
{
    return {x, y, saturate(static_cast<int64_t>(x) + width), saturate(static_cast<int64_t>(y) + height)};
}

// Signed on purpose: from 30 to 10 gives -20, which the transfer functions take as mirroring.
int extent(LONG from, LONG to) { return saturate(static_cast<int64_t>(to) - from); }

const GdiDrawOps *opsOf(GdiDc *dc) { return dc->kind->draw; }

BOOL drawEllipse(HDC handle, int left, int top, int right, int bottom, POINT start, POINT end,
                 GdiEllipseShape shape)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return FALSE;
    // The recorder sees the caller's logical coordinates, while the kind's function below gets the
    // mapped ones.
    if (dc->recorder != nullptr) dc->recorder->ellipse(dc, {left, top, right, bottom}, start, end, shape);
    opsOf(dc)->ellipse(dc, gdiRectToDevice(dc, {left, top, right, bottom}), gdiToDevice(dc, start),
                       gdiToDevice(dc, end), shape);
    return TRUE;
}

// The points in device units; the same array when the mapping is the identity.
const POINT *devicePoints(GdiDc *dc, const POINT *points, int count, std::vector<POINT> *storage)
{
    // The result points at either the caller's array or *storage, so it is valid only while both
    // live and storage is not resized.
    if (gdiMappingIsIdentity(dc)) return points;
    storage->resize(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) (*storage)[static_cast<size_t>(i)] = gdiToDevice(dc, points[i]);
    return storage->data();
}

} // namespace

BOOL MoveToEx(HDC handle, int x, int y, POINT *previous)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return FALSE;
    // Reported before the position is overwritten below.
    if (previous != nullptr) *previous = dc->state.position;
    if (dc->recorder != nullptr) dc->recorder->point(dc, GDI_RECORD_MOVE_TO, x, y);
    dc->state.position = {x, y};
    // A move starts a new path, so the pen's dash pattern starts afresh. LineTo does not reset it,
    // which lets dashes run on across joined segments.
    dc->style_phase = 0;
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return FALSE;
    // Taken before the update below, which would otherwise make the line start at its own end.
    POINT from = dc->state.position;
    if (dc->recorder != nullptr) dc->recorder->point(dc, GDI_RECORD_LINE_TO, x, y);
    dc->state.position = {x, y};
    opsOf(dc)->line(dc, gdiToDevice(dc, from), gdiToDevice(dc, {x, y}));
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT *points, int count)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    // One point makes no segment, so fewer than two is a failure. The current position is neither
    // used nor moved here.
    if (dc == nullptr || points == nullptr || count < 2) return FALSE;
    std::vector<POINT> storage;
    if (dc->recorder != nullptr) dc->recorder->poly(dc, false, points, count);
    opsOf(dc)->polyline(dc, devicePoints(dc, points, count, &storage), count);
    return TRUE;
}

BOOL Polygon(HDC handle, const POINT *points, int count)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || points == nullptr || count < 2) return FALSE;
    std::vector<POINT> storage;
    // The flag is what tells the recorder a polygon from a polyline.
    if (dc->recorder != nullptr) dc->recorder->poly(dc, true, points, count);
    opsOf(dc)->polygon(dc, devicePoints(dc, points, count, &storage), count);
    return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return FALSE;
    if (dc->recorder != nullptr) dc->recorder->rectangle(dc, {left, top, right, bottom});
    // The mapped box is not normalised, so the kind's function can receive left greater than
    // right.
    opsOf(dc)->rectangle(dc, gdiRectToDevice(dc, {left, top, right, bottom}));
    return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom)
{
    // The two points are placeholders, ignored for GDI_ELLIPSE.
    return drawEllipse(handle, left, top, right, bottom, {0, 0}, {0, 0}, GDI_ELLIPSE);
}

BOOL Arc(HDC handle, int left, int top, int right, int bottom, int start_x, int start_y, int end_x, int end_y)
{
    return drawEllipse(handle, left, top, right, bottom, {start_x, start_y}, {end_x, end_y}, GDI_ARC);
}

BOOL Pie(HDC handle, int left, int top, int right, int bottom, int start_x, int start_y, int end_x, int end_y)
{
    return drawEllipse(handle, left, top, right, bottom, {start_x, start_y}, {end_x, end_y}, GDI_PIE);
}

int FillRect(HDC handle, const RECT *rect, HBRUSH brush_handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    GdiObject *brush = gdiHandleLookup(brush_handle, GDI_KIND_BRUSH);
    if (dc == nullptr || rect == nullptr || brush == nullptr) return 0;
    if (dc->recorder != nullptr) dc->recorder->fill_rect(dc, *rect, brush);
    // A null brush paints nothing, yet the call is recorded and succeeds. The brush is the
    // argument, not the one selected in the DC.
    if (brush->brush.style != BS_NULL) opsOf(dc)->fill_rect(dc, gdiRectToDevice(dc, *rect), brush->brush);
    return 1;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return CLR_INVALID;
    if (dc->recorder != nullptr) dc->recorder->set_pixel(dc, x, y, color);
    POINT device = gdiToDevice(dc, {x, y});
    return opsOf(dc)->set_pixel(dc, device.x, device.y, color);
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return CLR_INVALID;
    // Reading changes nothing, so the recorder is not told.
    POINT device = gdiToDevice(dc, {x, y});
    return opsOf(dc)->get_pixel(dc, device.x, device.y);
}

BOOL TextOutA(HDC handle, int x, int y, LPCSTR text, int length)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    // Null text is accepted with length 0; such a call succeeds without recording or drawing.
    if (dc == nullptr || length < 0 || (text == nullptr && length > 0)) return FALSE;
    POINT device = gdiToDevice(dc, {x, y});
    if (length > 0 && dc->recorder != nullptr) dc->recorder->text_out(dc, x, y, text, length);
    if (length > 0) opsOf(dc)->text_out(dc, device.x, device.y, text, length);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop)
{
    // The sizes match in logical units only. If the source mapping doubles and the destination's
    // is the identity, a width of 10 reads 20 pixels into 10.
    return StretchBlt(dest, x, y, width, height, source, source_x, source_y, width, height, rop);
}

// Every stretch mode picks the nearest source pixel (COLORONCOLOR).
BOOL StretchBlt(HDC dest_handle, int x, int y, int width, int height, HDC source_handle, int source_x,
                int source_y, int source_width, int source_height, DWORD rop)
{
    GdiDc *dest = gdiDcFromHandle(dest_handle);
    if (dest == nullptr) return FALSE;
    GdiImage image = {};
    RECT from = {};
    // The source handle is looked up only when the operation reads it, so it may be null
    // otherwise; `from` then stays all zero.
    if (gdiRopUsesSource(rop)) {
        GdiDc *source = gdiDcFromHandle(source_handle);
        if (source == nullptr || !gdiDcImage(source, &image)) return FALSE;
        from = gdiRectToDevice(source, boxOf(source_x, source_y, source_width, source_height));
        GdiTarget target;
        gdiDcTarget(source, &target);
        // The image is addressed in surface pixels, so the source DC's origin is added. With the
        // identity mapping and origin (8, 30), source point (5, 5) is surface pixel (13, 35).
        from = {saturate(static_cast<int64_t>(from.left) + target.origin_x),
                saturate(static_cast<int64_t>(from.top) + target.origin_y),
                saturate(static_cast<int64_t>(from.right) + target.origin_x),
                saturate(static_cast<int64_t>(from.bottom) + target.origin_y)};
    }
    // The recorder gets a logical destination box, but a source rectangle already in image pixels.
    if (dest->recorder != nullptr)
        return dest->recorder->image(dest, boxOf(x, y, width, height),
                                     gdiRopUsesSource(rop) ? &image : nullptr, from.left, from.top,
                                     extent(from.left, from.right), extent(from.top, from.bottom), rop);
    RECT to = gdiRectToDevice(dest, boxOf(x, y, width, height));
    return opsOf(dest)->transfer(dest, to.left, to.top, extent(to.left, to.right), extent(to.top, to.bottom),
                                 gdiRopUsesSource(rop) ? &image : nullptr, from.left, from.top,
                                 extent(from.left, from.right), extent(from.top, from.bottom), rop);
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    // There is no source DC here, so an operation that needs one is refused.
    if (dc == nullptr || gdiRopUsesSource(rop)) return FALSE;
    if (dc->recorder != nullptr)
        return dc->recorder->image(dc, boxOf(x, y, width, height), nullptr, 0, 0, 0, 0, rop);
    RECT to = gdiRectToDevice(dc, boxOf(x, y, width, height));
    int device_width = extent(to.left, to.right), device_height = extent(to.top, to.bottom);
    // With no source image, the destination extents are repeated as the source extents, which
    // keeps the ratio at one to one.
    return opsOf(dc)->transfer(dc, to.left, to.top, device_width, device_height, nullptr, 0, 0, device_width,
                               device_height, rop);
}
