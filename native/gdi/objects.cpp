// GDI objects: the handle table, pens, brushes, bitmaps, stock objects.

#include "native/gdi/objects.h"
#include "native/gdi/recorder.h"

#include <pango/pango.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <utility>

#include "native/gdi/bitmap.h"
#include "native/gdi/caps.h"
#include "native/gdi/dc.h"

namespace {

// The handle table. Owner: the GUI thread; no lock (GDI is GUI-only).
// Plain globals so that no destructor runs at exit.
struct HandleSlot {
    GdiObject *object; // NULL when free
    uint32_t generation;
    uint32_t next_free; // index + 1 of the next free slot, 0 = none
};

HandleSlot *g_slots;
uint32_t g_slot_count;
uint32_t g_slot_capacity;
uint32_t g_first_free; // index + 1, 0 = none

// index + 1 must fit the 24 bits below the kind.
constexpr uint32_t kMaxSlots = (1u << 24) - 1;

// A handle is (generation << 32) | (kind << 24) | (index + 1): never 0,
// and never a small integer.
uintptr_t encodeHandle(uint32_t index, uint32_t generation, GdiKind kind)
{
    return (static_cast<uintptr_t>(generation) << 32) | (static_cast<uintptr_t>(kind) << 24) | (index + 1);
}

bool growSlots()
{
    if (g_slot_capacity >= kMaxSlots) return false;
    uint32_t capacity = g_slot_capacity ? g_slot_capacity * 2 : 256;
    if (capacity > kMaxSlots) capacity = kMaxSlots;
    auto *slots = static_cast<HandleSlot *>(realloc(g_slots, capacity * sizeof(HandleSlot)));
    if (slots == nullptr) return false;
    g_slots = slots;
    g_slot_capacity = capacity;
    return true;
}

GdiObject *g_stock[DEFAULT_GUI_FONT + 1]; // GUI thread only, never freed
GdiObject *g_stock_bitmap;
pthread_t g_gui_thread;
bool g_gui_thread_known;

GdiObject *makeStockPen(int style, COLORREF color)
{
    GdiObject *object = gdiObjectNew(GDI_KIND_PEN);
    object->pen = {style, 0, PS_ENDCAP_ROUND, PS_JOIN_ROUND, false, color, true, 0, {}};
    return object;
}

GdiObject *makeStockBrush(int style, COLORREF color)
{
    GdiObject *object = gdiObjectNew(GDI_KIND_BRUSH);
    object->brush = {style, color, 0, 0, nullptr};
    return object;
}

// The stock fonts are 13 pixels high at 96 DPI and grow with the display
// scale, as the layout around their text does.
constexpr int kStockFontPixelsAt96Dpi = 13;

LOGFONTA stockLogFont(int which)
{
    LOGFONTA font = {};
    font.lfHeight = -MulDiv(kStockFontPixelsAt96Dpi, nativeGdiLogicalDpi(), 96);
    font.lfWeight = FW_NORMAL;
    bool fixed = which == OEM_FIXED_FONT || which == ANSI_FIXED_FONT || which == SYSTEM_FIXED_FONT;
    font.lfPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
    return font;
}

GdiObject *makeStockFont(int which)
{
    LOGFONTA font = stockLogFont(which);
    HFONT handle = CreateFontIndirectA(&font);
    return gdiHandleLookup(handle, GDI_KIND_FONT);
}

GdiObject *makeStock(int which)
{
    switch (which) {
    case WHITE_BRUSH: return makeStockBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return makeStockBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return makeStockBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return makeStockBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return makeStockBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return makeStockBrush(BS_NULL, 0);
    case WHITE_PEN: return makeStockPen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return makeStockPen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return makeStockPen(PS_NULL, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: return makeStockFont(which);
    default: return nullptr;
    }
}

// 1 to 16 lengths, none beyond a surface's side, not all zero.
bool validUserStyle(DWORD count, const DWORD *lengths)
{
    if (count == 0 || count > 16 || lengths == nullptr) return false;
    DWORD sum = 0;
    for (DWORD i = 0; i < count; i++) {
        if (lengths[i] > 32767) return false;
        sum += lengths[i];
    }
    return sum > 0;
}

} // namespace

void gdiAssertGuiThread()
{
    if (!g_gui_thread_known) {
        g_gui_thread = pthread_self();
        g_gui_thread_known = true;
    }
    assert(pthread_equal(g_gui_thread, pthread_self()) && "GDI used off the GUI thread");
}

uintptr_t gdiHandleAdd(GdiObject *object)
{
    uint32_t index;
    if (g_first_free != 0) {
        index = g_first_free - 1;
        g_first_free = g_slots[index].next_free;
    } else {
        if (g_slot_count == g_slot_capacity && !growSlots()) return 0;
        index = g_slot_count++;
        g_slots[index].generation = 1;
    }
    g_slots[index].object = object;
    g_slots[index].next_free = 0;
    object->handle = encodeHandle(index, g_slots[index].generation, object->kind);
    object->in_table = true;
    return object->handle;
}

GdiObject *gdiHandleLookupAny(const void *handle)
{
    auto value = reinterpret_cast<uintptr_t>(handle);
    uint32_t index_plus_one = value & 0xFFFFFFu;
    if (index_plus_one == 0 || index_plus_one > g_slot_count) return nullptr;
    const HandleSlot &slot = g_slots[index_plus_one - 1];
    if (slot.object == nullptr || slot.object->handle != value) return nullptr;
    return slot.object;
}

GdiObject *gdiHandleLookup(const void *handle, GdiKind kind)
{
    GdiObject *object = gdiHandleLookupAny(handle);
    return object != nullptr && object->kind == kind ? object : nullptr;
}

void gdiHandleRemove(GdiObject *object)
{
    if (!object->in_table) return;
    uint32_t index = (object->handle & 0xFFFFFFu) - 1;
    HandleSlot &slot = g_slots[index];
    slot.object = nullptr;
    slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
    slot.next_free = g_first_free;
    g_first_free = index + 1;
    object->in_table = false;
}

GdiObject *gdiObjectNew(GdiKind kind)
{
    auto *object = static_cast<GdiObject *>(calloc(1, sizeof(GdiObject)));
    if (object == nullptr) return nullptr;
    object->kind = kind;
    if (gdiHandleAdd(object) == 0) {
        free(object);
        return nullptr;
    }
    return object;
}

void gdiObjectFree(GdiObject *object)
{
    gdiHandleRemove(object);
    if (object->kind == GDI_KIND_FONT && object->font.description != nullptr)
        pango_font_description_free(object->font.description);
    if (object->kind == GDI_KIND_BITMAP) nativeSurfaceDestroy(object->bitmap.surface);
    if (object->kind == GDI_KIND_BRUSH) nativeSurfaceDestroy(object->brush.tile);
    free(object);
}

void gdiObjectSelect(GdiObject *object) { object->selected_count++; }

void gdiObjectDeselect(GdiObject *object)
{
    object->selected_count--;
    if (object->selected_count == 0 && object->delete_pending) gdiObjectFree(object);
}

void (*gdiRecordedObjectDeleted)(GdiObject *object) = nullptr;

GdiObject *gdiStockObject(int which)
{
    if (which < 0 || which > DEFAULT_GUI_FONT) return nullptr;
    if (g_stock[which] == nullptr) {
        g_stock[which] = makeStock(which);
        if (g_stock[which] != nullptr) g_stock[which]->stock = true;
    }
    return g_stock[which];
}

void gdiStockFontsFollowDpi()
{
    for (int which = 0; which <= DEFAULT_GUI_FONT; which++) {
        GdiObject *stock = g_stock[which];
        if (stock == nullptr || stock->kind != GDI_KIND_FONT) continue;
        LOGFONTA font = stockLogFont(which);
        HFONT handle = CreateFontIndirectA(&font);
        GdiObject *fresh = gdiHandleLookup(handle, GDI_KIND_FONT);
        if (fresh == nullptr) continue;
        std::swap(stock->font, fresh->font);
        DeleteObject(handle);
    }
}

GdiObject *gdiStockBitmap()
{
    if (g_stock_bitmap == nullptr) {
        NativeSurface *surface = nativeSurfaceCreate(1, 1);
        if (surface == nullptr) return nullptr;
        g_stock_bitmap = gdiObjectNew(GDI_KIND_BITMAP);
        if (g_stock_bitmap == nullptr) {
            nativeSurfaceDestroy(surface);
            return nullptr;
        }
        g_stock_bitmap->bitmap.surface = surface;
        g_stock_bitmap->stock = true;
    }
    return g_stock_bitmap;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    gdiAssertGuiThread();
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
    GdiObject *object = gdiObjectNew(GDI_KIND_PEN);
    if (object == nullptr) return nullptr;
    // Styled cosmetic pens wider than one pixel draw solid, as on Windows.
    if (width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) style = PS_SOLID;
    object->pen = {style, width < 0 ? 0 : width, PS_ENDCAP_ROUND, PS_JOIN_ROUND,
                   false, color & 0xFFFFFFu,     width <= 0,      0,
                   {}};
    return reinterpret_cast<HPEN>(object->handle);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH *brush, DWORD style_count, const DWORD *user_style)
{
    gdiAssertGuiThread();
    int line_style = static_cast<int>(style & PS_STYLE_MASK);
    bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    if (brush == nullptr || line_style > PS_USERSTYLE) return nullptr;
    bool user = line_style == PS_USERSTYLE;
    if (user ? !validUserStyle(style_count, user_style) : style_count != 0 || user_style) return nullptr;
    if ((brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL) ||
        (style & PS_TYPE_MASK & ~PS_GEOMETRIC) != 0)
        return nullptr;
    if (!geometric && width != 1) return nullptr;
    if (width > 0x7FFF) return nullptr;
    int end_cap = static_cast<int>(style & PS_ENDCAP_MASK);
    int join = static_cast<int>(style & PS_JOIN_MASK);
    if (end_cap > PS_ENDCAP_FLAT || join > PS_JOIN_MITER) return nullptr;
    GdiObject *object = gdiObjectNew(GDI_KIND_PEN);
    if (object == nullptr) return nullptr;
    COLORREF color = brush->lbColor & 0xFFFFFFu;
    if (brush->lbStyle == BS_NULL) line_style = PS_NULL;
    object->pen = {line_style,
                   static_cast<int>(width),
                   end_cap,
                   join,
                   true,
                   color,
                   !geometric || width == 0,
                   user ? static_cast<int>(style_count) : 0,
                   {}};
    for (DWORD i = 0; user && i < style_count; i++)
        object->pen.user_lengths[i] = object->pen.user_lengths[i + style_count] =
            static_cast<int>(user_style[i]);
    if (user && style_count % 2 == 1) object->pen.user_count *= 2;
    return reinterpret_cast<HPEN>(object->handle);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    gdiAssertGuiThread();
    if (dc != nullptr && gdiDcFromHandle(dc) == nullptr) return nullptr;
    if (width < 0 || height < 0 || width > 32767 || height > 32767) return nullptr;
    // A zero size gives a 1 x 1 bitmap, as on Windows.
    if (width == 0 || height == 0) width = height = 1;
    NativeSurface *surface = nativeSurfaceCreate(width, height);
    if (surface == nullptr) return nullptr;
    int stride = 0;
    uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    memset(pixels, 0, static_cast<size_t>(stride) * height * sizeof(uint32_t));
    GdiObject *object = gdiObjectNew(GDI_KIND_BITMAP);
    if (object == nullptr) {
        nativeSurfaceDestroy(surface);
        return nullptr;
    }
    object->bitmap.surface = surface;
    return reinterpret_cast<HBITMAP>(object->handle);
}

HGDIOBJ GetStockObject(int which)
{
    gdiAssertGuiThread();
    GdiObject *object = gdiStockObject(which);
    return object == nullptr ? nullptr : reinterpret_cast<HGDIOBJ>(object->handle);
}

BOOL DeleteObject(HGDIOBJ handle)
{
    gdiAssertGuiThread();
    GdiObject *object = gdiHandleLookupAny(handle);
    if (object == nullptr || object->kind == GDI_KIND_DC) return FALSE;
    if (object->stock) return TRUE;
    if (gdiRecordedObjectDeleted != nullptr && object->kind != GDI_KIND_BITMAP)
        gdiRecordedObjectDeleted(object);
    if (object->kind == GDI_KIND_BITMAP && object->bitmap.selected_into != nullptr)
        return FALSE; // Windows refuses to delete a bitmap selected into a DC
    if (object->selected_count > 0) {
        gdiHandleRemove(object);
        object->delete_pending = true;
        return TRUE;
    }
    gdiObjectFree(object);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle)
{
    gdiAssertGuiThread();
    GdiObject *object = gdiHandleLookupAny(handle);
    if (object == nullptr) return 0;
    switch (object->kind) {
    case GDI_KIND_PEN: return object->pen.extended ? OBJ_EXTPEN : OBJ_PEN;
    case GDI_KIND_BRUSH: return OBJ_BRUSH;
    case GDI_KIND_FONT: return OBJ_FONT;
    case GDI_KIND_BITMAP: return OBJ_BITMAP;
    case GDI_KIND_DC: return object->dc->kind->object_type;
    default: return 0;
    }
}

NativeSurface *nativeBitmapSurface(HBITMAP handle)
{
    gdiAssertGuiThread();
    GdiObject *object = gdiHandleLookup(handle, GDI_KIND_BITMAP);
    return object == nullptr ? nullptr : object->bitmap.surface;
}
