#pragma once
// A recorder attached to a DC: the Win32 entry points hand it every call
// in logical units before (or instead of) drawing, so that a recording DC
// (the enhanced metafile) sees the calls themselves rather than pixels.
// Internal to native/.

#include "native/gdi/draw.h"

enum GdiRecordedState {
    GDI_RECORD_MAP_MODE,
    GDI_RECORD_BK_MODE,
    GDI_RECORD_POLY_FILL_MODE,
    GDI_RECORD_ROP2,
    GDI_RECORD_STRETCH_MODE,
    GDI_RECORD_TEXT_ALIGN,
    GDI_RECORD_TEXT_COLOR,
    GDI_RECORD_BK_COLOR,
};

enum GdiRecordedPoint {
    GDI_RECORD_WINDOW_EXT,
    GDI_RECORD_WINDOW_ORG,
    GDI_RECORD_VIEWPORT_EXT,
    GDI_RECORD_VIEWPORT_ORG,
    GDI_RECORD_MOVE_TO,
    GDI_RECORD_LINE_TO, // called before the current position moves
};

typedef BOOL GdiRecordImageOp(GdiDc *dc, const RECT &dest, const GdiImage *source, int source_x, int source_y,
                              int source_width, int source_height, DWORD rop);

struct GdiRecorder {
    // After the DC's state took the value.
    void (*state)(GdiDc *dc, GdiRecordedState which, DWORD value);
    void (*point)(GdiDc *dc, GdiRecordedPoint which, int x, int y);
    // Before the DC's state changes.
    void (*select)(GdiDc *dc, GdiObject *object);
    void (*save)(GdiDc *dc);
    void (*restore)(GdiDc *dc, int level);
    void (*poly)(GdiDc *dc, bool closed, const POINT *points, int count);
    void (*rectangle)(GdiDc *dc, const RECT &box);
    void (*ellipse)(GdiDc *dc, const RECT &box, POINT start, POINT end, GdiEllipseShape shape);
    void (*fill_rect)(GdiDc *dc, const RECT &rect, GdiObject *brush);
    void (*set_pixel)(GdiDc *dc, int x, int y, COLORREF color);
    void (*text_out)(GdiDc *dc, int x, int y, const char *text, int length);
    // Destination in logical units; source NULL for operations without one.
    GdiRecordImageOp *image;
    // GetDeviceCaps answers for the device the recording is meant for.
    int (*device_caps)(GdiDc *dc, int index);
};

// Told when an object's handle is deleted, so that recordings release
// their copy of it; NULL while no recording DC exists.
extern void (*gdiRecordedObjectDeleted)(GdiObject *object);

// A DC of the given kind with the default state, and its release (the
// kind's destroy runs first).
GdiDc *gdiDcNew(const GdiDcKind *kind);
void gdiDcFree(GdiDc *dc);
