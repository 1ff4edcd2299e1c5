// The Win32 drawing entry points: argument checks, then the DC kind's
// drawing functions.

#include "native/gdi/draw.h"

const GdiDrawOps gdiRasterDrawOps = {
    gdiRasterLine,     gdiRasterPolyline, gdiRasterPolygon,   gdiRasterRectangle,
    gdiRasterEllipse,  gdiRasterFillRect, gdiRasterSetPixel,  gdiRasterGetPixel,
    gdiRasterTextOut,  gdiRasterTransfer,
};

namespace {

const GdiDrawOps *opsOf(GdiDc *dc)
{
    return dc->kind->draw;
}

BOOL drawEllipse(HDC handle, int left, int top, int right, int bottom, POINT start, POINT end,
                 GdiEllipseShape shape)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr)
        return FALSE;
    opsOf(dc)->ellipse(dc, {left, top, right, bottom}, start, end, shape);
    return TRUE;
}

} // namespace

BOOL MoveToEx(HDC handle, int x, int y, POINT *previous)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr)
        return FALSE;
    if (previous != nullptr)
        *previous = dc->state.position;
    dc->state.position = {x, y};
    dc->style_phase = 0;
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr)
        return FALSE;
    POINT from = dc->state.position;
    dc->state.position = {x, y};
    opsOf(dc)->line(dc, from, {x, y});
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT *points, int count)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || points == nullptr || count < 2)
        return FALSE;
    opsOf(dc)->polyline(dc, points, count);
    return TRUE;
}

BOOL Polygon(HDC handle, const POINT *points, int count)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || points == nullptr || count < 2)
        return FALSE;
    opsOf(dc)->polygon(dc, points, count);
    return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr)
        return FALSE;
    opsOf(dc)->rectangle(dc, {left, top, right, bottom});
    return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom)
{
    return drawEllipse(handle, left, top, right, bottom, {0, 0}, {0, 0}, GDI_ELLIPSE);
}

BOOL Arc(HDC handle, int left, int top, int right, int bottom, int start_x, int start_y,
         int end_x, int end_y)
{
    return drawEllipse(handle, left, top, right, bottom, {start_x, start_y}, {end_x, end_y},
                       GDI_ARC);
}

BOOL Pie(HDC handle, int left, int top, int right, int bottom, int start_x, int start_y,
         int end_x, int end_y)
{
    return drawEllipse(handle, left, top, right, bottom, {start_x, start_y}, {end_x, end_y},
                       GDI_PIE);
}

int FillRect(HDC handle, const RECT *rect, HBRUSH brush_handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    GdiObject *brush = gdiHandleLookup(brush_handle, GDI_KIND_BRUSH);
    if (dc == nullptr || rect == nullptr || brush == nullptr)
        return 0;
    if (brush->brush.style != BS_NULL)
        opsOf(dc)->fill_rect(dc, *rect, brush->brush.color);
    return 1;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    return dc == nullptr ? CLR_INVALID : opsOf(dc)->set_pixel(dc, x, y, color);
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    return dc == nullptr ? CLR_INVALID : opsOf(dc)->get_pixel(dc, x, y);
}

BOOL TextOutA(HDC handle, int x, int y, LPCSTR text, int length)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || length < 0 || (text == nullptr && length > 0))
        return FALSE;
    if (length > 0)
        opsOf(dc)->text_out(dc, x, y, text, length);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
            int source_y, DWORD rop)
{
    return StretchBlt(dest, x, y, width, height, source, source_x, source_y, width, height, rop);
}

// Every stretch mode picks the nearest source pixel (COLORONCOLOR).
BOOL StretchBlt(HDC dest_handle, int x, int y, int width, int height, HDC source_handle,
                int source_x, int source_y, int source_width, int source_height, DWORD rop)
{
    GdiDc *dest = gdiDcFromHandle(dest_handle);
    if (dest == nullptr)
        return FALSE;
    GdiDc *source = nullptr;
    if (gdiRopUsesSource(rop)) {
        source = gdiDcFromHandle(source_handle);
        if (source == nullptr)
            return FALSE;
    }
    return opsOf(dest)->transfer(dest, x, y, width, height, source, source_x, source_y,
                                 source_width, source_height, rop);
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || gdiRopUsesSource(rop))
        return FALSE;
    return opsOf(dc)->transfer(dc, x, y, width, height, nullptr, 0, 0, width, height, rop);
}
