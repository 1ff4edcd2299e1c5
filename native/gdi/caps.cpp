// Device capabilities and MulDiv.

#include "native/gdi/caps.h"

#include <cmath>
#include <cstdint>

#include "native/gdi/dc.h"
#include "native/gdi/objects.h"
#include "native/gdi/recorder.h"

namespace {

// The screen as the back end reported it. Owner: the GUI thread.
int g_screen_width = 1920;
int g_screen_height = 1080;
int g_logical_dpi = 96;

// Our GDI draws everything on any raster surface.
constexpr int kLineCaps = LC_POLYLINE | LC_WIDE | LC_STYLED | LC_WIDESTYLED | LC_INTERIORS;
constexpr int kCurveCaps =
    CC_CIRCLES | CC_PIE | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED | CC_INTERIORS;
constexpr int kPolygonalCaps =
    PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_WIDE | PC_STYLED | PC_WIDESTYLED | PC_INTERIORS;
constexpr int kTextCaps = TC_CR_90 | TC_CR_ANY | TC_IA_ABLE | TC_UA_ABLE | TC_SO_ABLE;
constexpr int kRasterCaps = RC_BITBLT | RC_BITMAP64 | RC_STRETCHBLT;

// Derives the physical size from the logical resolution: 1920 pixels at 96 per inch give 508 mm,
// and at 192 per inch 254 mm.
int millimetres(int pixels) { return static_cast<int>(std::lround(pixels * 25.4 / g_logical_dpi)); }

} // namespace

int nativeGdiSetScreen(int width, int height, double scale)
{
    // The scale test is written as a negated range so that a NaN fails it as well. Nothing is
    // stored when a value is refused.
    if (width <= 0 || height <= 0 || !(scale >= 0.25 && scale <= 16)) return 0;
    g_screen_width = width;
    g_screen_height = height;
    int dpi = static_cast<int>(std::lround(96 * scale));
    // The new value is stored before the stock fonts are told, so that nativeGdiLogicalDpi already
    // answers with it during the call. A scale of 1.25 gives 120; an unchanged value leaves the
    // fonts alone.
    if (dpi != g_logical_dpi) {
        g_logical_dpi = dpi;
        gdiStockFontsFollowDpi();
    }
    return 1;
}

int nativeGdiLogicalDpi(void) { return g_logical_dpi; }

int GetDeviceCaps(HDC handle, int index)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return 0;
    // A recorder answers first, then the DC kind's own function; the screen's values below are for
    // DCs with neither, such as the surface and memory DCs of dc.cpp.
    if (dc->recorder != nullptr) return dc->recorder->device_caps(dc, index);
    if (dc->kind->device_caps != nullptr) return dc->kind->device_caps(dc, index);
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return millimetres(g_screen_width);
    case VERTSIZE: return millimetres(g_screen_height);
    case HORZRES:
    case DESKTOPHORZRES: return g_screen_width;
    case VERTRES:
    case DESKTOPVERTRES: return g_screen_height;
    case BITSPIXEL: return 32;
    case NUMFONTS: return 0;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the two aspects above: the square root of 36 x 36 + 36 x 36 is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return g_logical_dpi;
    case VREFRESH: return 60;
    default: return gdiRasterSurfaceCaps(index);
    }
}

int gdiRasterSurfaceCaps(int index)
{
    switch (index) {
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case CURVECAPS: return kCurveCaps;
    case LINECAPS: return kLineCaps;
    case POLYGONALCAPS: return kPolygonalCaps;
    case TEXTCAPS: return kTextCaps;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS: return kRasterCaps;
    case COLORRES: return 24;
    default: return 0;
    }
}

// Computes a x b / c rounded to nearest, halves away from zero: (5, 1, 2) gives (5 + 1) / 2 = 3
// and (-5, 1, 2) gives -3. A zero divisor or a result beyond int gives -1, which a caller cannot
// tell from a true quotient of -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    int64_t product = static_cast<int64_t>(a) * b;
    // Widened before the negation, since the lowest int has no positive counterpart in 32 bits.
    int64_t magnitude_c = c < 0 ? -static_cast<int64_t>(c) : c;
    bool negative = (product < 0) != (c < 0);
    uint64_t magnitude =
        product < 0 ? static_cast<uint64_t>(-(product + 1)) + 1 : static_cast<uint64_t>(product);
    // Adding half the divisor before dividing does the rounding. It works on magnitudes, so both
    // signs round alike, and the sign is put back at the end.
    uint64_t quotient =
        (magnitude + static_cast<uint64_t>(magnitude_c) / 2) / static_cast<uint64_t>(magnitude_c);
    // The negative limit is one higher because int reaches down to -2147483648 but only up to
    // 2147483647.
    if (quotient > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return -1;
    return negative ? static_cast<int>(-static_cast<int64_t>(quotient)) : static_cast<int>(quotient);
}
