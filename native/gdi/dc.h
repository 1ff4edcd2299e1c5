#pragma once
// Device context records. Internal to native/gdi.
//
// A DC has a kind (a table of functions) so that printer and metafile
// contexts can join the surface and memory kinds: every drawing function
// goes through the kind's drawing table (native/gdi/draw.h).

#include <cstdint>

#include "native/gdi/objects.h"

struct GdiDcState {
    GdiObject *pen;
    GdiObject *brush;
    GdiObject *font;
    int rop2;
    int bk_mode;
    COLORREF bk_color;
    COLORREF text_color;
    UINT text_align;
    int poly_fill_mode;
    int stretch_mode;
    POINT position; // logical
    // Logical to device: d = (l - window_org) * viewport_ext / window_ext
    // + viewport_org, per axis (native/gdi/mapping.cpp).
    int map_mode;
    POINT window_org;
    POINT viewport_org;
    SIZE window_ext;
    SIZE viewport_ext;
};

// The pixels a DC draws on, in surface pixels: logical (x, y) is the
// pixel (x + origin_x, y + origin_y); drawing stays inside `bounds`
// and, when clip_count > 0, inside the union of the disjoint clip_rects.
struct GdiTarget {
    NativeSurface *surface;
    uint32_t *pixels;
    int stride;
    int width;
    int height;
    int origin_x;
    int origin_y;
    RECT bounds;
    const RECT *clip_rects;
    int clip_count;
};

struct GdiDc;
struct GdiDrawOps;
struct GdiRecorder;

struct GdiDcKind {
    DWORD object_type; // OBJ_DC or OBJ_MEMDC
    // Fills *target with the DC's pixels; 0 when it has none.
    int (*target)(GdiDc *dc, GdiTarget *target);
    void (*destroy)(GdiDc *dc);
    const GdiDrawOps *draw;
    // GetDeviceCaps for the kind; NULL: the screen's values.
    int (*device_caps)(GdiDc *dc, int index);
};

struct GdiDc {
    const GdiDcKind *kind;
    GdiObject *object;
    NativeSurface *surface; // surface kind
    GdiObject *bitmap;      // memory kind: the selected bitmap
    int origin_x;
    int origin_y;
    RECT *clip_rects; // disjoint, in surface pixels
    int clip_count;
    GdiDcState state;
    GdiDcState *saved;
    int saved_count;
    int saved_capacity; // states `saved` has room for
    int style_phase;    // pixels into the pen's dash pattern along a path
    // A recording DC's recorder and its data (native/gdi/recorder.h).
    const GdiRecorder *recorder;
    void *recording;
    void *device; // the kind's own record (printers, metafiles)
};

// A DC of another module's kind (printers, metafiles) with device as its
// record; DeleteDC frees it through the kind's destroy. NULL on failure.
HDC gdiCreateDeviceDC(const GdiDcKind *kind, void *device);

// The DC behind a handle, or NULL for a dead or wrong-kind handle.
GdiDc *gdiDcFromHandle(HDC dc);
int gdiDcTarget(GdiDc *dc, GdiTarget *target);

// The mapping from logical to device units (native/gdi/mapping.cpp).
bool gdiMappingIsIdentity(const GdiDc *dc);
POINT gdiToDevice(const GdiDc *dc, POINT logical);
// A logical rectangle's corners in device units (not normalised).
RECT gdiRectToDevice(const GdiDc *dc, const RECT &logical);
// A geometric pen width in device pixels (x scale).
int gdiWidthToDevice(const GdiDc *dc, int width);
// A pen's width in device pixels, rounded up.
int gdiPenWidthToDevice(const GdiDc *dc, int width);
