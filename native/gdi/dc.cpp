// Device contexts: surface DCs (windows), memory DCs (bitmaps), object
// selection, saved states and the simple attributes.

#include "native/gdi/dc.h"

#include "native/gdi/draw.h"
#include "native/gdi/recorder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Declared ahead because the kind tables below need their addresses.
int surfaceTarget(GdiDc *dc, GdiTarget *target);
int memoryTarget(GdiDc *dc, GdiTarget *target);
void destroyNothing(GdiDc *) {}

// The address of a kind table also serves as the DC's type test: nativeReleaseSurfaceDC, DeleteDC
// and selectBitmap compare against it. destroyNothing fills the slot because freeDc calls destroy
// without a NULL check, and the last field is NULL so that GetDeviceCaps reports the screen's
// values.
const GdiDcKind kSurfaceKind = {OBJ_DC, surfaceTarget, destroyNothing, &gdiRasterDrawOps, nullptr};
const GdiDcKind kMemoryKind = {OBJ_MEMDC, memoryTarget, destroyNothing, &gdiRasterDrawOps, nullptr};

bool rectEmpty(const RECT &rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Rectangles that do not meet give an inverted result, not a zero one, so test it with rectEmpty.
RECT intersect(const RECT &a, const RECT &b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Describes the whole surface without clipping. The NULL clip_rects tells the drawing code to use
// bounds as its only rectangle; surfaceTarget narrows this afterwards.
void fillTarget(GdiDc *dc, NativeSurface *surface, GdiTarget *target)
{
    target->surface = surface;
    target->pixels = nativeSurfacePixels(surface, &target->stride);
    target->width = nativeSurfaceWidth(surface);
    target->height = nativeSurfaceHeight(surface);
    target->origin_x = dc->origin_x;
    target->origin_y = dc->origin_y;
    target->bounds = {0, 0, target->width, target->height};
    target->clip_rects = nullptr;
    target->clip_count = 0;
}

int surfaceTarget(GdiDc *dc, GdiTarget *target)
{
    if (dc->surface == nullptr) return 0;
    fillTarget(dc, dc->surface, target);
    // NULL means no clip at all, whereas a list with a count of 0 means everything is clipped: box
    // then stays empty and so do the bounds.
    if (dc->clip_rects == nullptr) return 1;
    RECT box = {0, 0, 0, 0};
    for (int i = 0; i < dc->clip_count; i++) {
        const RECT &rect = dc->clip_rects[i];
        // The first rectangle replaces the empty box; a plain union would stretch it to the
        // surface's corner. {10, 10, 20, 20} and {30, 5, 40, 15} give {10, 5, 40, 20}.
        box = rectEmpty(box) ? rect
                             : RECT{std::min(box.left, rect.left), std::min(box.top, rect.top),
                                    std::max(box.right, rect.right), std::max(box.bottom, rect.bottom)};
    }
    // The bounds are only the box around the clip, so drawing code must still walk the rectangles.
    // The list is lent by the DC, not copied, and the target must not be used after the DC is
    // freed.
    target->bounds = intersect(target->bounds, box);
    target->clip_rects = dc->clip_rects;
    target->clip_count = dc->clip_count;
    return 1;
}

int memoryTarget(GdiDc *dc, GdiTarget *target)
{
    // A memory DC draws into whichever bitmap is selected at the time of the call, so a target
    // must be fetched again after another bitmap is selected.
    if (dc->bitmap == nullptr) return 0;
    fillTarget(dc, dc->bitmap->bitmap.surface, target);
    return 1;
}

// Splits `rect` into the parts not covered by `cut` (at most four).
void subtractRect(const RECT &rect, const RECT &cut, std::vector<RECT> *out)
{
    RECT overlap = intersect(rect, cut);
    if (rectEmpty(overlap)) {
        out->push_back(rect);
        return;
    }
    // The strips above and below take the full width, and those at the sides only the overlap's
    // rows, so no two pieces share a pixel. Cutting {4, 4, 6, 6} out of {0, 0, 10, 10} leaves {0,
    // 0, 10, 4}, {0, 6, 10, 10}, {0, 4, 4, 6} and {6, 4, 10, 6}.
    RECT pieces[4] = {
        {rect.left, rect.top, rect.right, overlap.top},
        {rect.left, overlap.bottom, rect.right, rect.bottom},
        {rect.left, overlap.top, overlap.left, overlap.bottom},
        {overlap.right, overlap.top, rect.right, overlap.bottom},
    };
    for (const RECT &piece : pieces)
        if (!rectEmpty(piece)) out->push_back(piece);
}

// Overlapping clip rectangles would draw a pixel twice (and an XOR twice
// undoes itself): keep them disjoint.
std::vector<RECT> disjointRects(const RECT *rects, int count)
{
    std::vector<RECT> result;
    for (int i = 0; i < count; i++) {
        // Each rectangle is cut by all those already kept, and only the remains are added. After
        // {0, 0, 10, 10}, a second {5, 0, 15, 10} adds just {10, 0, 15, 10}, and a duplicate adds
        // nothing. The result can therefore be longer or shorter than the input.
        std::vector<RECT> pending = {rects[i]};
        for (const RECT &taken : result) {
            std::vector<RECT> next;
            for (const RECT &piece : pending) subtractRect(piece, taken, &next);
            pending.swap(next);
        }
        for (const RECT &piece : pending)
            if (!rectEmpty(piece)) result.push_back(piece);
    }
    return result;
}

void selectInto(GdiObject **slot, GdiObject *object)
{
    // The new object is selected before the old one is let go, so that selecting the same object
    // again never leaves it unselected in between.
    gdiObjectSelect(object);
    GdiObject *old = *slot;
    *slot = object;
    if (old != nullptr) gdiObjectDeselect(old);
}

// Gives back what retainState took. The live state and each saved state hold their own selection
// of the three objects, so every copy of a GdiDcState needs one retain and one release.
void releaseState(GdiDcState *state)
{
    gdiObjectDeselect(state->pen);
    gdiObjectDeselect(state->brush);
    gdiObjectDeselect(state->font);
}

void retainState(GdiDcState *state)
{
    gdiObjectSelect(state->pen);
    gdiObjectSelect(state->brush);
    gdiObjectSelect(state->font);
}

GdiDc *newDc(const GdiDcKind *kind)
{
    // The stock objects are fetched before anything is allocated, so a failure here has nothing to
    // undo.
    GdiObject *pen = gdiStockObject(BLACK_PEN);
    GdiObject *brush = gdiStockObject(WHITE_BRUSH);
    GdiObject *font = gdiStockObject(SYSTEM_FONT);
    if (pen == nullptr || brush == nullptr || font == nullptr) return nullptr;
    // Zeroed memory matters: the surface, bitmap, recorder, clip and saved-state pointers start as
    // NULL, and freeDc relies on that for a DC that was only partly set up.
    auto *dc = static_cast<GdiDc *>(calloc(1, sizeof(GdiDc)));
    if (dc == nullptr) return nullptr;
    GdiObject *object = gdiObjectNew(GDI_KIND_DC);
    if (object == nullptr) {
        free(dc);
        return nullptr;
    }
    object->dc = dc;
    dc->kind = kind;
    dc->object = object;
    dc->state = {.pen = pen,
                 .brush = brush,
                 .font = font,
                 .rop2 = R2_COPYPEN,
                 .bk_mode = OPAQUE,
                 .bk_color = RGB(255, 255, 255),
                 .text_color = RGB(0, 0, 0),
                 .text_align = TA_TOP | TA_LEFT,
                 .poly_fill_mode = ALTERNATE,
                 .stretch_mode = BLACKONWHITE,
                 .position = {0, 0},
                 .map_mode = MM_TEXT,
                 .window_org = {0, 0},
                 .viewport_org = {0, 0},
                 .window_ext = {1, 1},
                 .viewport_ext = {1, 1}};
    // The initializer only copied pointers; this takes the selections that freeDc later releases.
    retainState(&dc->state);
    return dc;
}

void freeDc(GdiDc *dc)
{
    // The kind's own cleanup runs first, while the DC's state, bitmap and device are still in
    // place.
    dc->kind->destroy(dc);
    while (dc->saved_count > 0) releaseState(&dc->saved[--dc->saved_count]);
    releaseState(&dc->state);
    if (dc->bitmap != nullptr) {
        // Clearing the owner lets the bitmap be selected into another DC after this one is gone.
        dc->bitmap->bitmap.selected_into = nullptr;
        gdiObjectDeselect(dc->bitmap);
    }
    // The handle goes before the memory, so that no lookup can reach a freed object.
    gdiHandleRemove(dc->object);
    free(dc->object);
    free(dc->saved);
    free(dc->clip_rects);
    free(dc);
}

HGDIOBJ handleOf(GdiObject *object) { return reinterpret_cast<HGDIOBJ>(object->handle); }

HGDIOBJ selectBitmap(GdiDc *dc, GdiObject *bitmap)
{
    if (dc->kind != &kMemoryKind) return nullptr;
    // This must come before the ownership test below, which would refuse a bitmap already held by
    // this same DC.
    if (bitmap == dc->bitmap) return handleOf(bitmap);
    if (bitmap->bitmap.selected_into != nullptr && !bitmap->stock)
        return nullptr; // a bitmap lives in one DC at a time
    // Never NULL here: CreateCompatibleDC gives each memory DC the stock bitmap at birth, and
    // selecting only swaps one bitmap for another.
    GdiObject *old = dc->bitmap;
    old->bitmap.selected_into = nullptr;
    // The stock bitmap may sit in many DCs at once, so no owner is recorded for it.
    if (!bitmap->stock) bitmap->bitmap.selected_into = dc;
    dc->bitmap = bitmap;
    gdiObjectSelect(bitmap);
    // The handle is read while this DC still holds the old bitmap, before the deselection below.
    HGDIOBJ old_handle = handleOf(old);
    gdiObjectDeselect(old);
    return old_handle;
}

} // namespace

GdiDc *gdiDcNew(const GdiDcKind *kind) { return newDc(kind); }

void gdiDcFree(GdiDc *dc) { freeDc(dc); }

// The common entry for calls that take an HDC: it checks the thread and turns a dead handle, or
// one of another kind of object, into NULL.
GdiDc *gdiDcFromHandle(HDC handle)
{
    gdiAssertGuiThread();
    GdiObject *object = gdiHandleLookup(handle, GDI_KIND_DC);
    return object == nullptr ? nullptr : object->dc;
}

// Returns 0 when the DC has nothing to draw on, in which case the target must not be used.
int gdiDcTarget(GdiDc *dc, GdiTarget *target) { return dc->kind->target(dc, target); }

HDC nativeCreateSurfaceDC(NativeSurface *surface, int origin_x, int origin_y, const RECT *clip_rects,
                          int clip_count)
{
    gdiAssertGuiThread();
    // A count of 0 means no clipping, whatever clip_rects is; a positive count needs the array.
    if (surface == nullptr || clip_count < 0 || (clip_count > 0 && clip_rects == nullptr)) return nullptr;
    GdiDc *dc = newDc(&kSurfaceKind);
    if (dc == nullptr) return nullptr;
    // The surface is borrowed. freeDc does not destroy it, so it has to outlive the DC.
    dc->surface = surface;
    dc->origin_x = origin_x;
    dc->origin_y = origin_y;
    if (clip_count > 0) {
        // The rectangles are in surface coordinates and are not shifted by the origin. The DC
        // keeps its own copy, so the caller's array may go after the call.
        std::vector<RECT> rects = disjointRects(clip_rects, clip_count);
        // Never NULL when a clip was given, so that an empty clip draws nothing.
        dc->clip_rects = static_cast<RECT *>(malloc(std::max<size_t>(1, rects.size()) * sizeof(RECT)));
        if (dc->clip_rects == nullptr) {
            freeDc(dc);
            return nullptr;
        }
        std::copy(rects.begin(), rects.end(), dc->clip_rects);
        dc->clip_count = static_cast<int>(rects.size());
    }
    return reinterpret_cast<HDC>(dc->object->handle);
}

void nativeReleaseSurfaceDC(HDC handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    // A DC of another kind is left alone here; those end through DeleteDC, which in turn refuses
    // surface DCs.
    if (dc != nullptr && dc->kind == &kSurfaceKind) freeDc(dc);
}

NativeSurface *nativeDCSurface(HDC handle, int *origin_x, int *origin_y)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return nullptr;
    GdiTarget target;
    // The origins are written only on success. The surface returned is still owned elsewhere.
    if (!gdiDcTarget(dc, &target)) return nullptr;
    if (origin_x != nullptr) *origin_x = target.origin_x;
    if (origin_y != nullptr) *origin_y = target.origin_y;
    return target.surface;
}

HDC CreateCompatibleDC(HDC handle)
{
    gdiAssertGuiThread();
    // The handle is only checked, and NULL is accepted; none of its attributes pass to the new DC.
    if (handle != nullptr && gdiDcFromHandle(handle) == nullptr) return nullptr;
    GdiObject *bitmap = gdiStockBitmap();
    if (bitmap == nullptr) return nullptr;
    GdiDc *dc = newDc(&kMemoryKind);
    if (dc == nullptr) return nullptr;
    // Starting with the stock bitmap gives the first SelectObject of a bitmap an old handle to
    // return, which callers select back when they finish.
    dc->bitmap = bitmap;
    gdiObjectSelect(bitmap);
    return reinterpret_cast<HDC>(dc->object->handle);
}

HDC gdiCreateDeviceDC(const GdiDcKind *kind, void *device)
{
    gdiAssertGuiThread();
    GdiDc *dc = newDc(kind);
    if (dc == nullptr) return nullptr;
    // Stored as given; the kind's functions find it in the DC, and its destroy function runs on
    // DeleteDC while the pointer is still set.
    dc->device = device;
    return reinterpret_cast<HDC>(dc->object->handle);
}

BOOL DeleteDC(HDC handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    // A window's DC goes back through ReleaseDC or EndPaint.
    if (dc == nullptr || dc->kind == &kSurfaceKind) return FALSE;
    freeDc(dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object_handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    GdiObject *object = gdiHandleLookupAny(object_handle);
    if (dc == nullptr || object == nullptr) return nullptr;
    GdiObject **slot = nullptr;
    switch (object->kind) {
    case GDI_KIND_PEN: slot = &dc->state.pen; break;
    case GDI_KIND_BRUSH: slot = &dc->state.brush; break;
    case GDI_KIND_FONT: slot = &dc->state.font; break;
    // Bitmaps take their own path because they belong to one DC at a time and are not part of the
    // saved state.
    case GDI_KIND_BITMAP: return selectBitmap(dc, object);
    default: return nullptr;
    }
    HGDIOBJ old = handleOf(*slot);
    // The recorder is told before the slot changes, so dc->state still names the old object during
    // the call.
    if (dc->recorder != nullptr) dc->recorder->select(dc, object);
    selectInto(slot, object);
    return old;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return nullptr;
    switch (type) {
    case OBJ_PEN: return handleOf(dc->state.pen);
    case OBJ_BRUSH: return handleOf(dc->state.brush);
    case OBJ_FONT: return handleOf(dc->state.font);
    // Only memory DCs are given a bitmap in this code; a surface DC answers NULL.
    case OBJ_BITMAP: return dc->bitmap == nullptr ? nullptr : handleOf(dc->bitmap);
    default: return nullptr;
    }
}

int SaveDC(HDC handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return 0;
    // The room stays when states are restored: the toolkit saves and
    // restores around every line it draws.
    if (dc->saved_count == dc->saved_capacity) {
        // Grows to 4, 8, 16 and so on, so nested saves seldom reallocate.
        int capacity = std::max(4, dc->saved_capacity * 2);
        auto *saved =
            static_cast<GdiDcState *>(realloc(dc->saved, static_cast<size_t>(capacity) * sizeof(GdiDcState)));
        // When realloc fails the old block stays valid and dc->saved still points to it, so the
        // earlier states survive a failed save.
        if (saved == nullptr) return 0;
        dc->saved = saved;
        dc->saved_capacity = capacity;
    }
    dc->saved[dc->saved_count++] = dc->state;
    // The saved copy and the live state now name the same objects, so they are retained once more.
    // The copy inherits the selection the live state had.
    retainState(&dc->state);
    if (dc->recorder != nullptr) dc->recorder->save(dc);
    // The level counts from 1: the first save returns 1, and RestoreDC takes that number back.
    return dc->saved_count;
}

BOOL RestoreDC(HDC handle, int level)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return FALSE;
    // A negative level counts back from the latest save: with 3 saved, -1 becomes 3 and -3 becomes
    // 1, while -4 becomes 0 and is refused below, as is a plain 0.
    if (level < 0) level = dc->saved_count + 1 + level;
    if (level < 1 || level > dc->saved_count) return FALSE;
    // The recorder gets the absolute level, before any state is dropped.
    if (dc->recorder != nullptr) dc->recorder->restore(dc, level);
    while (dc->saved_count > level) releaseState(&dc->saved[--dc->saved_count]);
    releaseState(&dc->state);
    // The saved state moves into place together with its selections, so it is not retained again.
    // With 3 saved and level 2, the third is dropped, the second becomes live and 1 remains.
    dc->state = dc->saved[--dc->saved_count];
    return TRUE;
}

// Defines a setter and getter pair. `valid` is an expression over the setter's `value`; a refused
// value or dead handle returns 0 and changes nothing. The recorder hears of a change after it is
// stored. For the text alignment 0 is also a real value (TA_TOP | TA_LEFT), so there it does not
// prove a failure.
#define AX_DC_ATTRIBUTE(type, Set, Get, field, valid, record)                                                \
    type Set(HDC handle, type value)                                                                         \
    {                                                                                                        \
        GdiDc *dc = gdiDcFromHandle(handle);                                                                 \
        if (dc == nullptr || !(valid)) return 0;                                                             \
        type old = dc->state.field;                                                                          \
        dc->state.field = value;                                                                             \
        if (dc->recorder != nullptr) dc->recorder->state(dc, record, static_cast<DWORD>(value));             \
        return old;                                                                                          \
    }                                                                                                        \
    type Get(HDC handle)                                                                                     \
    {                                                                                                        \
        GdiDc *dc = gdiDcFromHandle(handle);                                                                 \
        return dc == nullptr ? 0 : dc->state.field;                                                          \
    }

AX_DC_ATTRIBUTE(int, SetROP2, GetROP2, rop2, value >= R2_BLACK && value <= R2_WHITE, GDI_RECORD_ROP2)
AX_DC_ATTRIBUTE(int, SetBkMode, GetBkMode, bk_mode, value == TRANSPARENT || value == OPAQUE,
                GDI_RECORD_BK_MODE)
AX_DC_ATTRIBUTE(int, SetPolyFillMode, GetPolyFillMode, poly_fill_mode, value == ALTERNATE || value == WINDING,
                GDI_RECORD_POLY_FILL_MODE)
AX_DC_ATTRIBUTE(int, SetStretchBltMode, GetStretchBltMode, stretch_mode,
                value >= BLACKONWHITE && value <= HALFTONE, GDI_RECORD_STRETCH_MODE)
AX_DC_ATTRIBUTE(UINT, SetTextAlign, GetTextAlign, text_align, true, GDI_RECORD_TEXT_ALIGN)
#undef AX_DC_ATTRIBUTE

COLORREF SetBkColor(HDC handle, COLORREF color)
{
    // The colours are written out by hand because their failure value is CLR_INVALID: 0 would be
    // black.
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF old = dc->state.bk_color;
    // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, so the getter's
    // answer stays unambiguous.
    dc->state.bk_color = color & 0xFFFFFFu;
    if (dc->recorder != nullptr) dc->recorder->state(dc, GDI_RECORD_BK_COLOR, dc->state.bk_color);
    return old;
}

COLORREF GetBkColor(HDC handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    return dc == nullptr ? CLR_INVALID : dc->state.bk_color;
}

COLORREF SetTextColor(HDC handle, COLORREF color)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF old = dc->state.text_color;
    dc->state.text_color = color & 0xFFFFFFu;
    // The recorder receives the masked colour, the same value that GetTextColor returns.
    if (dc->recorder != nullptr) dc->recorder->state(dc, GDI_RECORD_TEXT_COLOR, dc->state.text_color);
    return old;
}

COLORREF GetTextColor(HDC handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    return dc == nullptr ? CLR_INVALID : dc->state.text_color;
}
