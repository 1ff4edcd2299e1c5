// Mapping modes: the window (logical) and viewport (device) origins and
// extents, and the conversions between logical and device units.
//
// The metric and English modes are defined by the DC's resolution
// (LOGPIXELSX/Y): a unit is 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch or a
// twentieth of a point, and y grows upwards. Their extents are fixed;
// MM_ISOTROPIC keeps one unit equally long on both axes by shrinking the
// viewport extent of the axis that would otherwise be the longer one.

#include <algorithm>
#include <cstdlib>

#include "native/gdi/dc.h"
#include "native/gdi/recorder.h"

namespace {

// Logical units per inch of the fixed modes; 0 for the others.
int unitsPerInch(int mode)
{
    switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
    }
}

// (value * numerator) / denominator rounded half away from zero and
// saturated to LONG; denominator is never 0 here.
LONG scaleRounded(int64_t value, int64_t numerator, int64_t denominator)
{
    __int128 product = static_cast<__int128>(value) * numerator;
    bool negative = (product < 0) != (denominator < 0);
    __int128 magnitude = product < 0 ? -product : product;
    __int128 divisor = denominator < 0 ? -static_cast<__int128>(denominator) : denominator;
    __int128 quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
    return static_cast<LONG>(negative ? -quotient : quotient);
}

LONG toDevice(LONG value, LONG window_org, LONG window_ext, LONG viewport_org, LONG viewport_ext)
{
    // Equal extents scale by exactly one: only the saturations remain.
    if (window_ext == viewport_ext) {
        int64_t moved = std::clamp<int64_t>(static_cast<int64_t>(value) - window_org, INT32_MIN, INT32_MAX);
        return static_cast<LONG>(std::clamp<int64_t>(moved + viewport_org, INT32_MIN, INT32_MAX));
    }
    int64_t device = static_cast<int64_t>(
                         scaleRounded(static_cast<int64_t>(value) - window_org, viewport_ext, window_ext)) +
                     viewport_org;
    return static_cast<LONG>(std::clamp<int64_t>(device, INT32_MIN, INT32_MAX));
}

LONG toLogical(LONG value, LONG window_org, LONG window_ext, LONG viewport_org, LONG viewport_ext)
{
    return toDevice(value, viewport_org, viewport_ext, window_org, window_ext);
}

// The fixed extents of `mode` for the DC's resolution.
void setFixedExtents(GdiDc *dc, int mode)
{
    GdiDcState &state = dc->state;
    int per_inch = unitsPerInch(mode);
    if (per_inch == 0) {
        state.window_ext = {1, 1};
        state.viewport_ext = {1, 1};
        return;
    }
    HDC handle = reinterpret_cast<HDC>(dc->object->handle);
    int dpi_x = GetDeviceCaps(handle, LOGPIXELSX);
    int dpi_y = GetDeviceCaps(handle, LOGPIXELSY);
    state.window_ext = {per_inch, per_inch};
    state.viewport_ext = {dpi_x > 0 ? dpi_x : 96, -(dpi_y > 0 ? dpi_y : 96)};
}

LONG withSign(int64_t magnitude, LONG sign_of)
{
    int64_t clamped = std::min<int64_t>(magnitude, INT32_MAX);
    return static_cast<LONG>(sign_of < 0 ? -clamped : clamped);
}

void makeIsotropic(GdiDcState *state)
{
    int64_t wx = std::llabs(state->window_ext.cx), wy = std::llabs(state->window_ext.cy);
    int64_t vx = std::llabs(state->viewport_ext.cx), vy = std::llabs(state->viewport_ext.cy);
    // Compare vx / wx with vy / wy without division.
    if (vx * wy < vy * wx)
        state->viewport_ext.cy =
            withSign(std::max<int64_t>(1, scaleRounded(vx, wy, wx)), state->viewport_ext.cy);
    else if (vx * wy > vy * wx)
        state->viewport_ext.cx =
            withSign(std::max<int64_t>(1, scaleRounded(vy, wx, wy)), state->viewport_ext.cx);
}

bool scalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

void record(GdiDc *dc, GdiRecordedPoint which, int x, int y)
{
    if (dc->recorder != nullptr) dc->recorder->point(dc, which, x, y);
}

BOOL setPoint(HDC handle, int x, int y, POINT *previous, POINT GdiDcState::*field, GdiRecordedPoint which)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return FALSE;
    if (previous != nullptr) *previous = dc->state.*field;
    dc->state.*field = {x, y};
    record(dc, which, x, y);
    return TRUE;
}

BOOL setExtent(HDC handle, int x, int y, SIZE *previous, SIZE GdiDcState::*field, GdiRecordedPoint which)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return FALSE;
    if (previous != nullptr) *previous = dc->state.*field;
    // The fixed modes ignore new extents; a zero extent is refused.
    if (!scalable(dc->state.map_mode)) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->state.*field = {x, y};
    if (dc->state.map_mode == MM_ISOTROPIC) makeIsotropic(&dc->state);
    record(dc, which, x, y);
    return TRUE;
}

template <typename T> BOOL getField(HDC handle, T *out, T GdiDcState::*field)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || out == nullptr) return FALSE;
    *out = dc->state.*field;
    return TRUE;
}

} // namespace

bool gdiMappingIsIdentity(const GdiDc *dc)
{
    const GdiDcState &s = dc->state;
    return s.window_org.x == s.viewport_org.x && s.window_org.y == s.viewport_org.y &&
           s.window_ext.cx == s.viewport_ext.cx && s.window_ext.cy == s.viewport_ext.cy;
}

POINT gdiToDevice(const GdiDc *dc, POINT logical)
{
    const GdiDcState &s = dc->state;
    return {toDevice(logical.x, s.window_org.x, s.window_ext.cx, s.viewport_org.x, s.viewport_ext.cx),
            toDevice(logical.y, s.window_org.y, s.window_ext.cy, s.viewport_org.y, s.viewport_ext.cy)};
}

RECT gdiRectToDevice(const GdiDc *dc, const RECT &logical)
{
    POINT a = gdiToDevice(dc, {logical.left, logical.top});
    POINT b = gdiToDevice(dc, {logical.right, logical.bottom});
    return {a.x, a.y, b.x, b.y};
}

int gdiPenWidthToDevice(const GdiDc *dc, int width)
{
    // Rounded up: lines a logical unit apart, each a logical unit wide,
    // leave no column between them when a unit is a fraction of pixels
    // more than one (a page at a printer's resolution).
    const GdiDcState &s = dc->state;
    const int64_t numerator = std::llabs(s.viewport_ext.cx), denominator = std::llabs(s.window_ext.cx);
    if (denominator == 0 || width <= 0) return std::max(width, 1);
    const int64_t scaled = (static_cast<int64_t>(width) * numerator + denominator - 1) / denominator;
    return static_cast<int>(std::clamp<int64_t>(scaled, 1, INT32_MAX));
}

int gdiWidthToDevice(const GdiDc *dc, int width)
{
    const GdiDcState &s = dc->state;
    LONG scaled = scaleRounded(width, std::llabs(s.viewport_ext.cx), std::llabs(s.window_ext.cx));
    return std::max<LONG>(1, scaled);
}

int SetMapMode(HDC handle, int mode)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int previous = dc->state.map_mode;
    // The scalable modes start from the extents in force, as Windows does.
    if (!scalable(mode)) setFixedExtents(dc, mode);
    dc->state.map_mode = mode;
    if (mode == MM_ISOTROPIC) makeIsotropic(&dc->state);
    if (dc->recorder != nullptr) dc->recorder->state(dc, GDI_RECORD_MAP_MODE, static_cast<DWORD>(mode));
    return previous;
}

int GetMapMode(HDC handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    return dc == nullptr ? 0 : dc->state.map_mode;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT *previous)
{
    return setPoint(dc, x, y, previous, &GdiDcState::window_org, GDI_RECORD_WINDOW_ORG);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT *previous)
{
    return setPoint(dc, x, y, previous, &GdiDcState::viewport_org, GDI_RECORD_VIEWPORT_ORG);
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE *previous)
{
    return setExtent(dc, x, y, previous, &GdiDcState::window_ext, GDI_RECORD_WINDOW_EXT);
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE *previous)
{
    return setExtent(dc, x, y, previous, &GdiDcState::viewport_ext, GDI_RECORD_VIEWPORT_EXT);
}

BOOL GetWindowOrgEx(HDC dc, POINT *point) { return getField(dc, point, &GdiDcState::window_org); }

BOOL GetViewportOrgEx(HDC dc, POINT *point) { return getField(dc, point, &GdiDcState::viewport_org); }

BOOL GetWindowExtEx(HDC dc, SIZE *size) { return getField(dc, size, &GdiDcState::window_ext); }

BOOL GetViewportExtEx(HDC dc, SIZE *size) { return getField(dc, size, &GdiDcState::viewport_ext); }

BOOL LPtoDP(HDC handle, POINT *points, int count)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || count < 0 || (count > 0 && points == nullptr)) return FALSE;
    for (int i = 0; i < count; i++) points[i] = gdiToDevice(dc, points[i]);
    return TRUE;
}

BOOL DPtoLP(HDC handle, POINT *points, int count)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr || count < 0 || (count > 0 && points == nullptr)) return FALSE;
    const GdiDcState &s = dc->state;
    for (int i = 0; i < count; i++)
        points[i] = {
            toLogical(points[i].x, s.window_org.x, s.window_ext.cx, s.viewport_org.x, s.viewport_ext.cx),
            toLogical(points[i].y, s.window_org.y, s.window_ext.cy, s.viewport_org.y, s.viewport_ext.cy)};
    return TRUE;
}
