// The enhanced-metafile recording DC: a DC kind without pixels whose
// recorder turns each GDI call into its EMF record (little-endian, every
// record a multiple of four bytes), and the writer that puts the header in
// front and the end-of-file record behind them when the recording closes.

#include "native/metafile/metafile.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "native/gdi/recorder.h"

namespace {

// Record types.
enum : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ARC = 45,
    EMR_PIE = 47,
    EMR_LINETO = 54,
    EMR_BITBLT = 76,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_EXTCREATEPEN = 95,
};

constexpr uint32_t kSignature = 0x464D4520; // " EMF"
constexpr uint32_t kVersion = 0x10000;
// finishedBytes writes exactly this many bytes before the description, whose offset in the header
// is this value.
constexpr uint32_t kHeaderSize = 108; // with both header extensions
// Set in an object index to name a stock object instead of a slot of the metafile's own table.
constexpr uint32_t kStockFlag = 0x80000000u;
constexpr int kGraphicsModeCompatible = 1;
constexpr int kCapsCount = DESKTOPHORZRES + 1;
// Length of the font data behind the object index. The LOGFONT part fills the first 92 bytes: 20
// of numbers, 8 of flags and 64 of face name.
constexpr size_t kLogFontPanoseSize = 320;

// Bytes of a record under construction.
struct Bytes {
    std::vector<uint8_t> data;
    // The number writers copy the host's byte order, so the host must be little-endian for the
    // records to be so.
    void u32(uint32_t v) { append(&v, 4); }
    void i32(int32_t v) { append(&v, 4); }
    void u16(uint16_t v) { append(&v, 2); }
    void i16(int16_t v) { append(&v, 2); }
    void f32(float v) { append(&v, 4); }
    void rect(const RECT &r)
    {
        i32(r.left);
        i32(r.top);
        i32(r.right);
        i32(r.bottom);
    }
    void append(const void *bytes, size_t size)
    {
        auto *p = static_cast<const uint8_t *>(bytes);
        data.insert(data.end(), p, p + size);
    }
    void pad()
    {
        while (data.size() % 4 != 0) data.push_back(0);
    }
    // Overwrites four bytes already written; `at` + 4 must not pass the end.
    void patch32(size_t at, uint32_t v) { memcpy(&data[at], &v, 4); }
};

// State of one open recording, owned by its DC through dc->recording and deleted by dropRecording.
// The header depends on totals known only at the end, so the records collect in memory until the
// recording closes.
struct Recording {
    AxReplaceFile file;
    bool to_file;
    Bytes records; // everything after the header
    uint32_t record_count;
    // Index 0 is taken from the start, so the search loops begin at 1 and can use 0 as the mark of
    // a free slot.
    std::vector<uintptr_t> slots; // metafile object index -> handle value; 0 free
    // Parallel to `slots` and always grown with it. A dead slot keeps its index until the delete
    // record is written.
    std::vector<bool> dead;       // the handle was deleted while still selected
    RECT bounds;                  // device units, inclusive
    bool has_bounds;
    bool has_frame;
    RECT frame;
    std::u16string description;
    // A copy of the reference device's answers made at creation, so the recording no longer needs
    // that DC afterwards.
    int caps[kCapsCount];
};

// A finished metafile in memory. Its address is the handle given to the program.
struct EnhMetafile {
    uint32_t magic;
    std::vector<uint8_t> bytes;
};

constexpr uint32_t kMetafileMagic = 0x454D4631;

// objectDeleted walks this list, so a DC must leave it before its recording is gone.
std::vector<GdiDc *> g_recordings; // open recording DCs
std::vector<EnhMetafile *> g_metafiles;

void noLine(GdiDc *, POINT, POINT) {}
void noPoly(GdiDc *, const POINT *, int) {}
void noRectangle(GdiDc *, const RECT &) {}
void noEllipse(GdiDc *, const RECT &, POINT, POINT, GdiEllipseShape) {}
void noFill(GdiDc *, const RECT &, const GdiBrush &) {}
COLORREF noSetPixel(GdiDc *, int, int, COLORREF color) { return color; }
COLORREF noGetPixel(GdiDc *, int, int) { return CLR_INVALID; }
void noText(GdiDc *, int, int, const char *, int) {}
BOOL noTransfer(GdiDc *, int, int, int, int, const GdiImage *, int, int, int, int, DWORD) { return TRUE; }

// Drawing operations for a DC without a surface: they do nothing, transfers report success and
// reading a pixel gives CLR_INVALID.
const GdiDrawOps kNoPixels = {noLine, noPoly,     noPoly,     noRectangle, noEllipse,
                              noFill, noSetPixel, noGetPixel, noText,      noTransfer};

int noTarget(GdiDc *, GdiTarget *) { return 0; }

Recording *recordingOf(GdiDc *dc) { return static_cast<Recording *>(dc->recording); }

void dropRecording(GdiDc *dc)
{
    Recording *recording = recordingOf(dc);
    // No recording is attached when creation failed early or when this has run before; there is
    // nothing to free then.
    if (recording == nullptr) return;
    axAbandonReplaceFile(&recording->file);
    delete recording;
    dc->recording = nullptr;
    g_recordings.erase(std::remove(g_recordings.begin(), g_recordings.end(), dc), g_recordings.end());
}

const GdiDcKind kMetafileKind = {OBJ_ENHMETADC, noTarget, dropRecording, &kNoPixels, nullptr};

// Starts a record of `type`; finish() writes its size.
size_t begin(Recording *r, uint32_t type)
{
    // An offset and not a pointer is handed back, because the byte vector may move as the record
    // grows.
    size_t at = r->records.data.size();
    r->records.u32(type);
    r->records.u32(0);
    return at;
}

// Pads first, so the size counts the padding, and stores it in the second word of the record. A
// record from pair() comes to 16 bytes: type, size, x and y. Each begin() needs one finish(), or
// its size stays 0 and record_count falls short.
void finish(Recording *r, size_t at)
{
    r->records.pad();
    r->records.patch32(at + 4, static_cast<uint32_t>(r->records.data.size() - at));
    r->record_count++;
}

void simple(Recording *r, uint32_t type, uint32_t value)
{
    size_t at = begin(r, type);
    r->records.u32(value);
    finish(r, at);
}

void pair(Recording *r, uint32_t type, int x, int y)
{
    size_t at = begin(r, type);
    r->records.i32(x);
    r->records.i32(y);
    finish(r, at);
}

// Bounds, in device units.

void addDevicePoint(Recording *r, int64_t x, int64_t y)
{
    // Callers work in 64 bits, so coordinates past the range of LONG stop at its ends instead of
    // wrapping.
    auto clamp = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    LONG cx = clamp(x), cy = clamp(y);
    // The first point sets all four sides. Growing from a zeroed rectangle would wrongly pull the
    // origin into the bounds.
    if (!r->has_bounds) {
        r->bounds = {cx, cy, cx, cy};
        r->has_bounds = true;
        return;
    }
    r->bounds.left = std::min(r->bounds.left, cx);
    r->bounds.top = std::min(r->bounds.top, cy);
    r->bounds.right = std::max(r->bounds.right, cx);
    r->bounds.bottom = std::max(r->bounds.bottom, cy);
}

// A device rectangle grown by `grow` pixels each way (corners in any order).
void addDeviceBox(Recording *r, POINT a, POINT b, int grow)
{
    // Widened before `grow` is applied, so a point near the limit of LONG cannot overflow.
    addDevicePoint(r, int64_t(std::min(a.x, b.x)) - grow, int64_t(std::min(a.y, b.y)) - grow);
    addDevicePoint(r, int64_t(std::max(a.x, b.x)) + grow, int64_t(std::max(a.y, b.y)) + grow);
}

// How far the pen reaches past the middle of a line, in device pixels.
int penReach(GdiDc *dc)
{
    const GdiPen &pen = dc->state.pen->pen;
    if (pen.style == PS_NULL) return 0;
    int width = pen.cosmetic ? 1 : gdiWidthToDevice(dc, pen.width);
    // Half the width, rounded up: 3 gives 2, 4 gives 2, 5 gives 3. A pen of one pixel or less
    // reaches no further than the line itself.
    return width <= 1 ? 0 : (width + 1) / 2;
}

bool hasPen(GdiDc *dc) { return dc->state.pen->pen.style != PS_NULL; }

// A logical box (right and bottom one past the edge) as inclusive device
// bounds, with the pen's reach when it is outlined; without a pen the
// shape is one pixel smaller on its right and bottom.
void addBox(GdiDc *dc, const RECT &box)
{
    RECT d = gdiRectToDevice(dc, box);
    // Example with one pixel per unit: a box from 10 to 20 covers 10 to 19 with a pen and 10 to 18
    // without.
    int inset = hasPen(dc) ? 1 : 2;
    POINT a = {std::min(d.left, d.right), std::min(d.top, d.bottom)};
    POINT b = {std::max(d.left, d.right) - inset, std::max(d.top, d.bottom) - inset};
    // A box of one pixel or none would end before it begins after the inset, so the far corner is
    // held at the near one.
    b = {std::max(a.x, b.x), std::max(a.y, b.y)};
    addDeviceBox(recordingOf(dc), a, b, hasPen(dc) ? penReach(dc) : 0);
}

// Objects.

int stockIndex(GdiObject *object)
{
    // -1 tells recordSelect that the object needs a slot of its own.
    if (!object->stock) return -1;
    for (int i = 0; i <= DEFAULT_GUI_FONT; i++)
        if (gdiStockObject(i) == object) return i;
    return -1;
}

// Saved states count too: a later RestoreDC could bring the object back, and the metafile must not
// have deleted it by then.
bool selectedIn(GdiDc *dc, uintptr_t handle)
{
    auto is = [handle](const GdiDcState &s) {
        return s.pen->handle == handle || s.brush->handle == handle || s.font->handle == handle;
    };
    if (is(dc->state)) return true;
    for (int i = 0; i < dc->saved_count; i++)
        if (is(dc->saved[i])) return true;
    return false;
}

// Deletes, in the metafile, the objects whose handles died once nothing
// selects them any more.
void sweepDead(GdiDc *dc)
{
    Recording *r = recordingOf(dc);
    // The delete record goes out before the slot is freed, since the index may be given to a new
    // object straight afterwards.
    for (size_t i = 1; i < r->slots.size(); i++) {
        if (!r->dead[i] || selectedIn(dc, r->slots[i])) continue;
        simple(r, EMR_DELETEOBJECT, static_cast<uint32_t>(i));
        r->slots[i] = 0;
        r->dead[i] = false;
    }
}

void writePen(Recording *r, uint32_t index, const GdiPen &pen)
{
    // A plain pen takes the short record. Its width is stored as a point whose y is 0.
    if (!pen.extended) {
        size_t at = begin(r, EMR_CREATEPEN);
        r->records.u32(index);
        r->records.u32(static_cast<uint32_t>(pen.style));
        r->records.i32(pen.width);
        r->records.i32(0);
        r->records.u32(pen.color);
        finish(r, at);
        return;
    }
    // An odd user style is kept twice over; the file gets it once.
    int entries = pen.style == PS_USERSTYLE ? pen.user_count : 0;
    // Halved only if both halves are equal and of odd length. 3,1,2,3,1,2 becomes 3,1,2, while
    // 4,2,4,2 stays, as its half has an even length.
    if (entries > 0 && entries % 2 == 0 && entries > 1 &&
        std::equal(pen.user_lengths, pen.user_lengths + entries / 2, pen.user_lengths + entries / 2) &&
        (entries / 2) % 2 == 1)
        entries /= 2;
    size_t at = begin(r, EMR_EXTCREATEPEN);
    r->records.u32(index);
    // Where the record ends: 52 fixed bytes and four for each entry, so three entries give 64. The
    // bitmap offsets point there and their sizes are 0.
    uint32_t after = static_cast<uint32_t>(52 + 4 * entries);
    r->records.u32(after); // offBmi: no pattern bitmap
    r->records.u32(0);
    r->records.u32(after);
    r->records.u32(0);
    // Kind, line style, end cap and join share one word of flags.
    uint32_t type = pen.cosmetic ? PS_COSMETIC : PS_GEOMETRIC;
    r->records.u32(type | static_cast<uint32_t>(pen.style) | static_cast<uint32_t>(pen.end_cap) |
                   static_cast<uint32_t>(pen.join));
    r->records.u32(static_cast<uint32_t>(pen.width));
    r->records.u32(BS_SOLID);
    r->records.u32(pen.color);
    r->records.u32(0);
    r->records.u32(static_cast<uint32_t>(entries));
    for (int i = 0; i < entries; i++) r->records.u32(static_cast<uint32_t>(pen.user_lengths[i]));
    finish(r, at);
}

void writeBrush(Recording *r, uint32_t index, const GdiBrush &brush)
{
    size_t at = begin(r, EMR_CREATEBRUSHINDIRECT);
    r->records.u32(index);
    // A pattern has no plain form here: its files show it as its
    // nearest solid colour, the brush's own.
    uint32_t style = brush.style == BS_PATTERN ? BS_SOLID : static_cast<uint32_t>(brush.style);
    r->records.u32(style);
    r->records.u32(gdiBrushColor(brush));
    // The hatch field has a meaning only for hatched brushes; others write 0.
    r->records.u32(brush.style == BS_HATCHED ? static_cast<uint32_t>(brush.hatch) : 0);
    finish(r, at);
}

// UTF-8 to UTF-16 (invalid sequences replaced).
std::u16string utf16(const char *text, int length)
{
    // Text is repaired first because the conversion fails on invalid UTF-8. Both buffers come from
    // GLib and are freed with g_free; the result is a copy.
    gchar *valid = g_utf8_make_valid(text, length);
    glong units = 0;
    gunichar2 *wide = g_utf8_to_utf16(valid, -1, nullptr, &units, nullptr);
    std::u16string result;
    if (wide != nullptr) result.assign(reinterpret_cast<const char16_t *>(wide), static_cast<size_t>(units));
    g_free(wide);
    g_free(valid);
    return result;
}

void writeFont(Recording *r, uint32_t index, const GdiFont &font)
{
    const LOGFONTA &f = font.logfont;
    size_t at = begin(r, EMR_EXTCREATEFONTINDIRECTW);
    r->records.u32(index);
    // Start of the font data behind type, size and index; the fixed length below is measured from
    // here.
    size_t start = r->records.data.size();
    for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight}) r->records.i32(v);
    for (BYTE v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                   f.lfQuality, f.lfPitchAndFamily})
        r->records.append(&v, 1);
    // strnlen keeps the read inside the field when the face name fills it without a NUL.
    std::u16string face = utf16(f.lfFaceName, static_cast<int>(strnlen(f.lfFaceName, LF_FACESIZE)));
    face.resize(LF_FACESIZE - 1, u'\0'); // cut to the field, always ended
    face.push_back(u'\0');
    for (char16_t c : face) r->records.u16(static_cast<uint16_t>(c));
    // The full name, style, version and panose parts stay empty.
    r->records.data.resize(start + kLogFontPanoseSize, 0);
    finish(r, at);
}

// Finds the metafile index of a live handle or assigns one. *is_new tells the caller that the
// creating record still has to be written before the index is selected.
uint32_t slotFor(Recording *r, uintptr_t handle, bool *is_new)
{
    // Dead slots are passed over, so a new object that was given the handle value of a deleted one
    // is not mistaken for it.
    for (size_t i = 1; i < r->slots.size(); i++)
        if (r->slots[i] == handle && !r->dead[i]) {
            *is_new = false;
            return static_cast<uint32_t>(i);
        }
    *is_new = true;
    // The lowest freed index is reused before the table grows, which keeps the handle count in the
    // header small.
    for (size_t i = 1; i < r->slots.size(); i++)
        if (r->slots[i] == 0) {
            r->slots[i] = handle;
            return static_cast<uint32_t>(i);
        }
    r->slots.push_back(handle);
    r->dead.push_back(false);
    return static_cast<uint32_t>(r->slots.size() - 1);
}

void recordSelect(GdiDc *dc, GdiObject *object)
{
    Recording *r = recordingOf(dc);
    // Done before an index is looked for, so that slots no longer selected can be reused at once.
    sweepDead(dc);
    int stock = stockIndex(object);
    if (stock >= 0) {
        // Stock objects exist in every player, so they need neither a slot nor a creating record.
        simple(r, EMR_SELECTOBJECT, kStockFlag | static_cast<uint32_t>(stock));
        return;
    }
    bool is_new = false;
    uint32_t index = slotFor(r, object->handle, &is_new);
    // The creating record is written on first use only; later selections refer to the same index.
    if (is_new) {
        switch (object->kind) {
        case GDI_KIND_PEN: writePen(r, index, object->pen); break;
        case GDI_KIND_BRUSH: writeBrush(r, index, object->brush); break;
        case GDI_KIND_FONT: writeFont(r, index, object->font); break;
        default: break;
        }
    }
    simple(r, EMR_SELECTOBJECT, index);
}

// Called through gdiRecordedObjectDeleted. The object may be known to several open recordings, and
// each has its own table. The slot is marked first, then sweepDead deletes it at once or leaves it
// until nothing selects it.
void objectDeleted(GdiObject *object)
{
    for (GdiDc *dc : g_recordings) {
        Recording *r = recordingOf(dc);
        for (size_t i = 1; i < r->slots.size(); i++)
            if (r->slots[i] == object->handle && !r->dead[i]) r->dead[i] = true;
        sweepDead(dc);
    }
}

// State and mapping.

void recordState(GdiDc *dc, GdiRecordedState which, DWORD value)
{
    // Indexed by the value of `which`, so the order must follow GdiRecordedState.
    static constexpr uint32_t kTypes[] = {EMR_SETMAPMODE,   EMR_SETBKMODE,         EMR_SETPOLYFILLMODE,
                                          EMR_SETROP2,      EMR_SETSTRETCHBLTMODE, EMR_SETTEXTALIGN,
                                          EMR_SETTEXTCOLOR, EMR_SETBKCOLOR};
    simple(recordingOf(dc), kTypes[which], value);
}

void recordPoint(GdiDc *dc, GdiRecordedPoint which, int x, int y)
{
    // Indexed by `which` as well and bound to the order of GdiRecordedPoint.
    static constexpr uint32_t kTypes[] = {EMR_SETWINDOWEXTEX,   EMR_SETWINDOWORGEX, EMR_SETVIEWPORTEXTEX,
                                          EMR_SETVIEWPORTORGEX, EMR_MOVETOEX,       EMR_LINETO};
    Recording *r = recordingOf(dc);
    pair(r, kTypes[which], x, y);
    // Only LineTo draws, so only it grows the bounds. The line starts at dc->state.position, which
    // must still hold the point before the move.
    if (which == GDI_RECORD_LINE_TO && hasPen(dc))
        addDeviceBox(r, gdiToDevice(dc, dc->state.position), gdiToDevice(dc, {x, y}), penReach(dc));
}

void recordSave(GdiDc *dc)
{
    Recording *r = recordingOf(dc);
    size_t at = begin(r, EMR_SAVEDC);
    finish(r, at);
}

void recordRestore(GdiDc *dc, int level)
{
    // Relative to the state in force: -1 is the last one saved.
    simple(recordingOf(dc), EMR_RESTOREDC, static_cast<uint32_t>(level - dc->saved_count - 1));
}

// Drawing.

void recordPoly(GdiDc *dc, bool closed, const POINT *points, int count)
{
    Recording *r = recordingOf(dc);
    // The 16-bit record is taken only if every coordinate fits; a single x of 40000 makes the
    // whole shape use 32 bits.
    bool small = std::all_of(points, points + count, [](const POINT &p) {
        return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
    });
    uint32_t type = small ? (closed ? EMR_POLYGON16 : EMR_POLYLINE16) : (closed ? EMR_POLYGON : EMR_POLYLINE);
    // Reads the first point, so `count` must be at least 1. This box is in logical units, unlike
    // the bounds collected further down.
    RECT logical = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 0; i < count; i++) {
        logical = {std::min(logical.left, points[i].x), std::min(logical.top, points[i].y),
                   std::max(logical.right, points[i].x), std::max(logical.bottom, points[i].y)};
    }
    size_t at = begin(r, type);
    r->records.rect(logical);
    r->records.u32(static_cast<uint32_t>(count));
    for (int i = 0; i < count; i++) {
        if (small) {
            r->records.i16(static_cast<int16_t>(points[i].x));
            r->records.i16(static_cast<int16_t>(points[i].y));
        } else {
            r->records.i32(points[i].x);
            r->records.i32(points[i].y);
        }
    }
    finish(r, at);
    // A polyline without a pen marks nothing, but a polygon may still be filled.
    if (closed || hasPen(dc)) {
        int reach = hasPen(dc) ? penReach(dc) : 0;
        for (int i = 0; i < count; i++) {
            POINT p = gdiToDevice(dc, points[i]);
            addDeviceBox(r, p, p, reach);
        }
    }
}

void recordRectangle(GdiDc *dc, const RECT &box)
{
    Recording *r = recordingOf(dc);
    size_t at = begin(r, EMR_RECTANGLE);
    r->records.rect(box);
    finish(r, at);
    addBox(dc, box);
}

void recordEllipse(GdiDc *dc, const RECT &box, POINT start, POINT end, GdiEllipseShape shape)
{
    Recording *r = recordingOf(dc);
    // An arc is all outline, so without a pen there is nothing to record.
    if (shape == GDI_ARC && !hasPen(dc)) return;
    // Equal radial points make a whole ellipse: an outline under a hollow
    // brush, or a pie without an outline, is then the plain ellipse, which
    // every player draws (some draw nothing for an arc that ends where it
    // starts).
    bool whole = start.x == end.x && start.y == end.y;
    if (whole &&
        ((shape == GDI_ARC && dc->state.brush->brush.style == BS_NULL) || (shape == GDI_PIE && !hasPen(dc))))
        shape = GDI_ELLIPSE;
    uint32_t type = shape == GDI_ELLIPSE ? EMR_ELLIPSE : shape == GDI_PIE ? EMR_PIE : EMR_ARC;
    size_t at = begin(r, type);
    r->records.rect(box);
    // The plain ellipse record ends after the box; pie and arc go on with the two radial points.
    if (shape != GDI_ELLIPSE) {
        r->records.i32(start.x);
        r->records.i32(start.y);
        r->records.i32(end.x);
        r->records.i32(end.y);
    }
    finish(r, at);
    // The whole ellipse's box: never smaller than the part drawn.
    addBox(dc, box);
}

void recordFillRect(GdiDc *dc, const RECT &rect, GdiObject *brush)
{
    // FillRect as the other calls that fill: the brush without an outline,
    // one pixel larger because a rectangle without a pen leaves its right
    // and bottom edges out.
    Recording *r = recordingOf(dc);
    // Save and restore enclose the selections, so the brush and the null pen do not leak into
    // later records and the DC's own state needs no change.
    recordSave(dc);
    recordSelect(dc, brush);
    simple(r, EMR_SELECTOBJECT, kStockFlag | NULL_PEN);
    size_t at = begin(r, EMR_RECTANGLE);
    r->records.rect({rect.left, rect.top, rect.right + 1, rect.bottom + 1});
    finish(r, at);
    simple(r, EMR_RESTOREDC, static_cast<uint32_t>(-1));
    RECT d = gdiRectToDevice(dc, rect);
    // An empty rectangle would give bounds that end before they begin, so it adds none.
    if (d.right != d.left && d.bottom != d.top)
        addDeviceBox(r, {std::min(d.left, d.right), std::min(d.top, d.bottom)},
                     {std::max(d.left, d.right) - 1, std::max(d.top, d.bottom) - 1}, 0);
}

void recordSetPixel(GdiDc *dc, int x, int y, COLORREF color)
{
    Recording *r = recordingOf(dc);
    size_t at = begin(r, EMR_SETPIXELV);
    r->records.i32(x);
    r->records.i32(y);
    // Keeps the three colour bytes and drops the flag byte on top of a COLORREF.
    r->records.u32(color & 0xFFFFFFu);
    finish(r, at);
    POINT p = gdiToDevice(dc, {x, y});
    addDeviceBox(r, p, p, 0);
}

// The inclusive device box of a text drawn at (x, y) with the DC's font
// and alignment, turned by the font's escapement.
RECT textBounds(GdiDc *dc, int x, int y, const char *text, int length)
{
    HDC handle = reinterpret_cast<HDC>(dc->object->handle);
    TEXTMETRICA metrics{};
    SIZE size{};
    GetTextMetricsA(handle, &metrics);
    GetTextExtentPoint32A(handle, text, length, &size);
    UINT align = dc->state.text_align;
    double width = size.cx, height = metrics.tmHeight;
    // TA_CENTER contains the bit of TA_RIGHT, so it has to be compared whole and before it. The
    // same holds for TA_BASELINE and TA_BOTTOM below.
    double left = (align & TA_CENTER) == TA_CENTER ? -width / 2 : (align & TA_RIGHT) ? -width : 0;
    double top = (align & TA_BASELINE) == TA_BASELINE ? -double(metrics.tmAscent)
                 : (align & TA_BOTTOM)                ? -height
                                                      : 0;
    // The escapement counts tenths of a degree: 900 becomes 90 degrees, where the sine is 1 and
    // the text runs up the screen.
    double angle = dc->state.font->font.logfont.lfEscapement / 10.0 * M_PI / 180.0;
    double c = std::cos(angle), s = std::sin(angle);
    // A scratch recording that is never attached to a DC; it only lends its bounds to the helpers.
    Recording box{};
    Recording *r = &box;
    // All four corners are turned and mapped, since after a rotation any of them can be the
    // outermost.
    for (double cx : {left, left + width})
        for (double cy : {top, top + height}) {
            // Counter-clockwise on the screen, where y grows downwards.
            double px = x + cx * c + cy * s, py = y - cx * s + cy * c;
            // Each corner is rounded both down and up, so the box never falls short of a
            // fractional position.
            POINT d = gdiToDevice(dc, {static_cast<LONG>(std::floor(px)), static_cast<LONG>(std::floor(py))});
            POINT e = gdiToDevice(dc, {static_cast<LONG>(std::ceil(px)), static_cast<LONG>(std::ceil(py))});
            addDeviceBox(r, d, e, 0);
        }
    return box.bounds;
}

void recordTextOut(GdiDc *dc, int x, int y, const char *text, int length)
{
    Recording *r = recordingOf(dc);
    std::u16string wide = utf16(text, length);
    // Text without characters leaves no record.
    if (wide.empty()) return;
    // Advances per UTF-16 unit, measured as the screen measures: each
    // character's share of the growing prefix, so that they add up.
    std::vector<int32_t> dx(wide.size(), 0);
    HDC handle = reinterpret_cast<HDC>(dc->object->handle);
    gchar *valid = g_utf8_make_valid(text, length);
    LONG before = 0;
    size_t unit = 0;
    for (const gchar *p = valid; *p != '\0'; p = g_utf8_next_char(p)) {
        const gchar *next = g_utf8_next_char(p);
        SIZE size{};
        GetTextExtentPoint32A(handle, valid, static_cast<int>(next - valid), &size);
        // Prefix widths of 7, 15 and 20 give advances of 7, 8 and 5, whose sum is the width of the
        // whole text. Measuring each character alone could miss kerning and rounding.
        if (unit < dx.size()) dx[unit] = size.cx - before;
        // A character above 0xFFFF takes two UTF-16 units. The first carries the whole advance and
        // the second keeps its 0.
        unit += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
        before = size.cx;
    }
    g_free(valid);
    uint32_t chars = static_cast<uint32_t>(wide.size());
    // Size of the fixed part of the record, so the string follows right behind it.
    uint32_t string_offset = 76;
    // The string is rounded up to four bytes, as pad() does below: 5 characters take 10 bytes,
    // padded to 12, and the advances start at 88.
    uint32_t dx_offset = string_offset + ((chars * 2 + 3) / 4) * 4;
    RECT bounds = textBounds(dc, x, y, text, length);
    size_t at = begin(r, EMR_EXTTEXTOUTW);
    r->records.rect(bounds);
    r->records.u32(kGraphicsModeCompatible);
    // Device units per 0.01 mm of the reference device.
    r->records.f32(static_cast<float>(r->caps[HORZSIZE] * 100.0 / std::max(1, r->caps[HORZRES])));
    r->records.f32(static_cast<float>(r->caps[VERTSIZE] * 100.0 / std::max(1, r->caps[VERTRES])));
    r->records.i32(x);
    r->records.i32(y);
    r->records.u32(chars);
    r->records.u32(string_offset);
    r->records.u32(0); // no options: no clipping, no opaque box
    // An empty rectangle, since without options there is no clip or background box to describe.
    r->records.rect({0, 0, -1, -1});
    r->records.u32(dx_offset);
    for (char16_t c : wide) r->records.u16(static_cast<uint16_t>(c));
    r->records.pad();
    for (int32_t d : dx) r->records.i32(d);
    finish(r, at);
    addDevicePoint(r, bounds.left, bounds.top);
    addDevicePoint(r, bounds.right, bounds.bottom);
}

uint32_t readPixel(const GdiImage &image, int64_t x, int64_t y)
{
    // first_row and row_step turn a picture row into a memory row. With a first row of 9 and a
    // step of -1, y = 0 reads row 9, so both storage directions work.
    int64_t row = image.first_row + image.row_step * y;
    // Pixels outside the source read as white, so a source rectangle may hang over the edge of the
    // picture.
    if (x < 0 || x >= image.width || y < 0 || y >= image.height || row < 0 || row >= image.memory_rows)
        return 0xFFFFFF;
    const uint8_t *p = image.bits + row * image.row_bytes + x * image.bytes_per_pixel;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Without a source the operation needs only the destination and is written as a BitBlt without a
// bitmap; with one, the pixels go into the record itself. Returns FALSE if the source size cannot
// be written.
BOOL recordImage(GdiDc *dc, const RECT &dest, const GdiImage *source, int source_x, int source_y,
                 int source_width, int source_height, DWORD rop)
{
    Recording *r = recordingOf(dc);
    RECT d = gdiRectToDevice(dc, dest);
    // Normalised, and one pixel short on the right and bottom because record bounds are inclusive.
    RECT device_bounds = {std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right) - 1,
                          std::max(d.top, d.bottom) - 1};
    int dest_width =
        static_cast<int>(std::clamp<int64_t>(int64_t(dest.right) - dest.left, INT32_MIN, INT32_MAX));
    int dest_height =
        static_cast<int>(std::clamp<int64_t>(int64_t(dest.bottom) - dest.top, INT32_MIN, INT32_MAX));
    if (source == nullptr) {
        size_t at = begin(r, EMR_BITBLT);
        r->records.rect(device_bounds);
        for (int v : {int(dest.left), int(dest.top), dest_width, dest_height}) r->records.i32(v);
        r->records.u32(rop);
        r->records.i32(0);
        r->records.i32(0);
        for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) r->records.f32(v); // identity
        for (int i = 0; i < 6; i++) r->records.u32(0);                          // colour, usage, no bitmap
        finish(r, at);
    } else {
        // The source rectangle copied out as a bottom-up 24-bit DIB; a
        // mirrored source mirrors the destination instead.
        int64_t width = std::llabs(int64_t(source_width)), height = std::llabs(int64_t(source_height));
        // Tested before begin(), so a refused picture leaves no half-written record.
        if (width == 0 || height == 0 || width > 32767 || height > 32767) return FALSE;
        // A negative width runs left from source_x: 10 with a width of -4 covers columns 6 to 9,
        // so the copy starts at 6.
        int64_t sx = source_width < 0 ? int64_t(source_x) + source_width : source_x;
        int64_t sy = source_height < 0 ? int64_t(source_y) + source_height : source_y;
        if (source_width < 0) dest_width = -dest_width;
        if (source_height < 0) dest_height = -dest_height;
        // Mirrored output starts at the far edge and runs back with the negated width, so it
        // covers the same destination rectangle.
        int64_t dest_x = source_width < 0 ? int64_t(dest.right) : dest.left;
        int64_t dest_y = source_height < 0 ? int64_t(dest.bottom) : dest.top;
        // DIB rows end on four bytes: 5 pixels take 15 bytes, stored as 16.
        uint32_t row_bytes = static_cast<uint32_t>((width * 3 + 3) / 4 * 4);
        // The limit of 32767 on each side keeps this inside 32 bits: 98304 bytes by 32767 rows is
        // 3221127168.
        uint32_t bits_size = row_bytes * static_cast<uint32_t>(height);
        size_t at = begin(r, EMR_STRETCHDIBITS);
        r->records.rect(device_bounds);
        r->records.i32(static_cast<int32_t>(dest_x));
        r->records.i32(static_cast<int32_t>(dest_y));
        // The source origin is 0, 0 because only the wanted part was copied out.
        r->records.i32(0);
        r->records.i32(0);
        r->records.i32(static_cast<int32_t>(width));
        r->records.i32(static_cast<int32_t>(height));
        // Offsets and sizes within the record: the bitmap header starts at 80 and takes 40 bytes,
        // so the pixels start at 120.
        r->records.u32(80);
        r->records.u32(40);
        r->records.u32(120);
        r->records.u32(bits_size);
        r->records.u32(DIB_RGB_COLORS);
        r->records.u32(rop);
        r->records.i32(dest_width);
        r->records.i32(dest_height);
        r->records.u32(40);
        r->records.i32(static_cast<int32_t>(width));
        r->records.i32(static_cast<int32_t>(height));
        r->records.u16(1);
        r->records.u16(24);
        for (uint32_t v : {uint32_t(BI_RGB), bits_size, 0u, 0u, 0u, 0u}) r->records.u32(v);
        // The last row goes first, as a positive height in the bitmap header means bottom-up
        // storage.
        for (int64_t row = height - 1; row >= 0; row--) {
            size_t start = r->records.data.size();
            for (int64_t col = 0; col < width; col++) {
                uint32_t pixel = readPixel(*source, sx + col, sy + row);
                // The same byte order as readPixel packed, so the source bytes pass through
                // unchanged.
                uint8_t bgr[3] = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16)};
                r->records.append(bgr, 3);
            }
            // Fills the row up to its four-byte boundary.
            r->records.data.resize(start + row_bytes, 0);
        }
        finish(r, at);
    }
    // An empty destination ends before it begins: edges 5 and 5 give a left of 5 and a right of 4.
    // Such a box must not touch the recording's bounds.
    if (device_bounds.right >= device_bounds.left && device_bounds.bottom >= device_bounds.top) {
        addDevicePoint(r, device_bounds.left, device_bounds.top);
        addDevicePoint(r, device_bounds.right, device_bounds.bottom);
    }
    return TRUE;
}

// Answers from the copied values, so the program sees the reference device for as long as it
// records. Indexes outside the table give 0.
int deviceCaps(GdiDc *dc, int index)
{
    return index >= 0 && index < kCapsCount ? recordingOf(dc)->caps[index] : 0;
}

const GdiRecorder kEmfRecorder = {
    recordState,   recordPoint,    recordSelect,   recordSave,    recordRestore, recordPoly, recordRectangle,
    recordEllipse, recordFillRect, recordSetPixel, recordTextOut, recordImage,   deviceCaps,
};

// The frame in 0.01 mm of inclusive device bounds.
RECT frameOf(const Recording *r)
{
    // A right edge left of the left one marks an empty picture.
    if (!r->has_bounds) return {0, 0, -1, -1};
    // For a device 320 mm and 1280 pixels wide a pixel is 25 units, so a right bound of 100
    // becomes 2500. The max() guards against dividing by 0.
    double mm_x = r->caps[HORZSIZE] * 100.0 / std::max(1, r->caps[HORZRES]);
    double mm_y = r->caps[VERTSIZE] * 100.0 / std::max(1, r->caps[VERTRES]);
    auto round = [](double v) { return static_cast<LONG>(std::lround(v)); };
    return {round(r->bounds.left * mm_x), round(r->bounds.top * mm_y), round(r->bounds.right * mm_x),
            round(r->bounds.bottom * mm_y)};
}

// Appends the end-of-file record to the recording and then builds the header, whose totals are
// final only now. It changes the recording, so it may run once only.
std::vector<uint8_t> finishedBytes(Recording *r)
{
    size_t eof = begin(r, EMR_EOF);
    r->records.u32(0);
    // Fixed part of the end-of-file record, followed by the record's size repeated as its last
    // word: five words, 20 bytes.
    r->records.u32(16);
    r->records.u32(20);
    finish(r, eof);
    Bytes header;
    header.u32(EMR_HEADER);
    header.u32(0);
    header.rect(r->has_bounds ? r->bounds : RECT{0, 0, -1, -1});
    header.rect(r->has_frame ? r->frame : frameOf(r));
    header.u32(kSignature);
    header.u32(kVersion);
    header.u32(0); // nBytes, below
    // The end-of-file record was counted by finish(); the 1 is for the header, which is built
    // outside it.
    header.u32(r->record_count + 1);
    // The field has 16 bits. The count includes index 0, the metafile itself.
    header.u16(static_cast<uint16_t>(std::min<size_t>(r->slots.size(), 0xFFFF)));
    header.u16(0);
    header.u32(static_cast<uint32_t>(r->description.size()));
    header.u32(r->description.empty() ? 0 : kHeaderSize);
    header.u32(0); // no palette
    header.i32(r->caps[HORZRES]);
    header.i32(r->caps[VERTRES]);
    header.i32(r->caps[HORZSIZE]);
    header.i32(r->caps[VERTSIZE]);
    header.u32(0); // no pixel format
    header.u32(0);
    header.u32(0); // no OpenGL
    // Millimetres turned into micrometres.
    header.i32(r->caps[HORZSIZE] * 1000);
    header.i32(r->caps[VERTSIZE] * 1000);
    for (char16_t c : r->description) header.u16(static_cast<uint16_t>(c));
    header.pad();
    header.patch32(4, static_cast<uint32_t>(header.data.size()));
    // Byte 48 holds the length of the whole file. The header size at byte 4 is filled in first and
    // covers the description with its padding.
    header.patch32(48, static_cast<uint32_t>(header.data.size() + r->records.data.size()));
    header.data.insert(header.data.end(), r->records.data.begin(), r->records.data.end());
    return std::move(header.data);
}

// Application and picture names, each ended by a NUL, as UTF-16.
std::u16string descriptionOf(LPCSTR description)
{
    std::u16string result;
    if (description == nullptr) return result;
    const char *first = description;
    // The caller passes two strings back to back, each with its own NUL; the second is read even
    // if the first is empty.
    const char *second = first + strlen(first) + 1;
    result = utf16(first, static_cast<int>(strlen(first)));
    result.push_back(u'\0');
    result += utf16(second, static_cast<int>(strlen(second)));
    result.push_back(u'\0');
    // A further NUL closes the list, so "App" and "Pic" make 9 units: 3 + 1 + 3 + 1 + 1.
    result.push_back(u'\0');
    return result;
}

} // namespace

// Returns null with errno set on failure. The recording is attached to the DC only after the file
// could be started, so a failed call frees both parts separately.
HDC CreateEnhMetaFileA(HDC reference, LPCSTR file_name, const RECT *frame, LPCSTR description)
{
    gdiAssertGuiThread();
    if (reference != nullptr && gdiDcFromHandle(reference) == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    GdiDc *dc = gdiDcNew(&kMetafileKind);
    if (dc == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    auto *r = new Recording{};
    HDC handle = reinterpret_cast<HDC>(dc->object->handle);
    // Without a reference the new DC itself still answers as the screen.
    for (int i = 0; i < kCapsCount; i++) r->caps[i] = GetDeviceCaps(reference ? reference : handle, i);
    r->to_file = file_name != nullptr;
    if (r->to_file && !axBeginReplaceFile(&r->file, file_name, 0666)) {
        // Copied out because the recording that holds it is deleted on the next line.
        int error = r->file.error;
        delete r;
        gdiDcFree(dc);
        errno = error;
        return nullptr;
    }
    r->slots.push_back(0); // index 0 is the metafile itself
    r->dead.push_back(false);
    r->has_frame = frame != nullptr;
    if (frame != nullptr) r->frame = *frame;
    r->description = descriptionOf(description);
    // From here on the DC owns the recording, and dropRecording is what frees it.
    dc->recording = r;
    dc->recorder = &kEmfRecorder;
    g_recordings.push_back(dc);
    // One hook serves all recordings. It may stay set after the last one closes, as objectDeleted
    // then finds an empty list.
    gdiRecordedObjectDeleted = objectDeleted;
    return handle;
}

HENHMETAFILE CloseEnhMetaFile(HDC handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    // A handle of some other kind of DC has no Recording behind it and must be refused before the
    // cast.
    if (dc == nullptr || dc->kind != &kMetafileKind) {
        errno = EINVAL;
        return nullptr;
    }
    Recording *r = recordingOf(dc);
    // Built before the DC is freed, since the recording goes with it. The same bytes serve the
    // file and the metafile in memory.
    std::vector<uint8_t> bytes = finishedBytes(r);
    int error = 0;
    if (r->to_file &&
        (!axWriteReplaceFile(&r->file, bytes.data(), bytes.size()) || !axCommitReplaceFile(&r->file)))
        error = r->file.error != 0 ? r->file.error : EIO;
    gdiDcFree(dc); // abandons the new file when it was not committed
    if (error != 0) {
        errno = error;
        return nullptr;
    }
    auto *metafile = new EnhMetafile{kMetafileMagic, std::move(bytes)};
    g_metafiles.push_back(metafile);
    return reinterpret_cast<HENHMETAFILE>(metafile);
}

namespace {

// The pointer is only compared with the list and never followed, so a deleted or foreign handle
// gives null. Callers must go through here before they use a handle.
EnhMetafile *liveMetafile(HENHMETAFILE handle)
{
    auto *metafile = reinterpret_cast<EnhMetafile *>(handle);
    return std::find(g_metafiles.begin(), g_metafiles.end(), metafile) != g_metafiles.end() ? metafile
                                                                                            : nullptr;
}

} // namespace

// Frees the copy in memory only; a file written by CloseEnhMetaFile stays.
BOOL DeleteEnhMetaFile(HENHMETAFILE handle)
{
    EnhMetafile *metafile = liveMetafile(handle);
    if (metafile == nullptr) return FALSE;
    g_metafiles.erase(std::find(g_metafiles.begin(), g_metafiles.end(), metafile));
    delete metafile;
    return TRUE;
}

UINT GetEnhMetaFileBits(HENHMETAFILE handle, UINT size, BYTE *buffer)
{
    EnhMetafile *metafile = liveMetafile(handle);
    if (metafile == nullptr) return 0;
    auto total = static_cast<UINT>(metafile->bytes.size());
    // A null buffer asks for the size, so a caller can ask first, allocate and call again. A
    // buffer that is too small gets nothing and the result is 0.
    if (buffer == nullptr) return total;
    if (size < total) return 0;
    memcpy(buffer, metafile->bytes.data(), total);
    return total;
}
