#pragma once
// GDI object records and the generation-checked handle table that names
// them. Internal to native/gdi.

#include <cstdint>

#include "native/gdi.h"
#include "native/gdi/surface.h"

typedef struct _PangoFontDescription PangoFontDescription;

struct GdiDc;

enum GdiKind : uint8_t {
    GDI_KIND_NONE = 0,
    GDI_KIND_PEN,
    GDI_KIND_BRUSH,
    GDI_KIND_FONT,
    GDI_KIND_BITMAP,
    GDI_KIND_DC,
};

struct GdiPen {
    int style;     // PS_SOLID .. PS_INSIDEFRAME
    int width;     // device pixels; 0 and 1 draw thin lines
    int end_cap;   // PS_ENDCAP_*
    int join;      // PS_JOIN_*
    bool extended; // made by ExtCreatePen
    COLORREF color;
    bool cosmetic;  // one device pixel wide whatever the mapping mode
    int user_count; // PS_USERSTYLE: lengths of dash, gap, dash ... (an odd
                    // count is stored twice, so that the roles swap)
    int user_lengths[32];
};

struct GdiBrush {
    int style; // BS_SOLID, BS_NULL, BS_HATCHED or BS_PATTERN
    COLORREF color;
    int hatch;           // HS_* of a hatched brush
    int sys_color;       // COLOR_* index + 1 of a system brush, else 0
    NativeSurface *tile; // a pattern brush's own copy of its bitmap
};

struct GdiFont {
    LOGFONTA logfont;
    PangoFontDescription *description;
};

struct GdiBitmap {
    NativeSurface *surface;
    GdiDc *selected_into; // the memory DC holding it, if any
};

// One object. Records live on the heap; a DC keeps pointers to the records
// it has selected, so that deleting a selected object only detaches it
// from its handle and frees it once the last DC lets it go.
struct GdiObject {
    GdiKind kind;
    bool stock;          // never freed
    bool delete_pending; // handle deleted while still selected
    bool in_table;       // the handle is alive
    int selected_count;  // selections in DCs, saved states included
    uintptr_t handle;    // stays readable after the handle died
    union {
        GdiPen pen;
        GdiBrush brush;
        GdiFont font;
        GdiBitmap bitmap;
        GdiDc *dc;
    };
};

// Handles: the slot index, its generation and the kind. A dead handle or
// one of another kind gives NULL; nothing is dereferenced before the
// table has vouched for it.
uintptr_t gdiHandleAdd(GdiObject *object);
GdiObject *gdiHandleLookup(const void *handle, GdiKind kind);
GdiObject *gdiHandleLookupAny(const void *handle);
void gdiHandleRemove(GdiObject *object);

GdiObject *gdiObjectNew(GdiKind kind);
// Frees the object's resources and record (not for DCs).
void gdiObjectFree(GdiObject *object);
void gdiObjectSelect(GdiObject *object);
void gdiObjectDeselect(GdiObject *object);

GdiObject *gdiStockObject(int which);
// The stock fonts made so far take the height for the screen's current
// DPI, in place: handles and selections stay valid.
void gdiStockFontsFollowDpi();
GdiObject *gdiStockBitmap(); // the 1 x 1 bitmap of a fresh memory DC

// All GDI functions belong to the GUI thread: the first thread that uses
// GDI. Debug builds assert it.
void gdiAssertGuiThread();

// How a brush paints surface pixel (x, y) (native/gdi/brush.cpp): hatches
// and patterns are aligned on the DC's device origin; the gaps of a hatch
// take the background colour when the mode is OPAQUE and are left alone
// otherwise. False when the pixel is left alone.
struct GdiBrushContext {
    int origin_x;
    int origin_y;
    COLORREF bk_color;
    bool opaque;
};
bool gdiBrushPixel(const GdiBrush &brush, const GdiBrushContext &context, int64_t x, int64_t y,
                   uint32_t *pixel);
// The colour of a solid or system brush (the current theme's colour).
COLORREF gdiBrushColor(const GdiBrush &brush);
bool gdiBrushIsPlain(const GdiBrush &brush);

// Colour conversions at the boundary: COLORREF 0x00BBGGRR and surface
// pixels 0x00RRGGBB.
inline uint32_t gdiPixelFromColorref(COLORREF color)
{
    return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

inline COLORREF gdiColorrefFromPixel(uint32_t pixel)
{
    return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}
