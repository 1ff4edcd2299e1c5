// The toolkit's colour dialog: a hue-saturation plane and a lightness bar
// to point at, HSL and RGB fields to type into, and a preview of the
// starting and the current colour.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/exit.h"
#include "base/memory.h"
#include "base/numeric.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/standard_dialogs.h"
#include "toolkit/widgets/text_field.h"

namespace {

// The order carries meaning: hue, saturation and lightness share the indices 0 to 2 with hsl[],
// fieldEdited tells the two groups apart by comparing with kLightness, and createFieldColumn
// builds three consecutive entries from kHue or kRed. The tables below are indexed the same way,
// so a new or moved entry has to be matched in all of them.
enum Field { kHue, kSaturation, kLightness, kRed, kGreen, kBlue, kNumField };

const char *const kFieldNames[kNumField] = {"_ColorSelectionHField", "_ColorSelectionSField",
                                            "_ColorSelectionLField", "_ColorSelectionRField",
                                            "_ColorSelectionGField", "_ColorSelectionBField"};
const char *const kFieldKeys[kNumField] = {"AX_COLOR_HUE_LABEL",       "AX_COLOR_SATURATION_LABEL",
                                           "AX_COLOR_LIGHTNESS_LABEL", "AX_COLOR_RED_LABEL",
                                           "AX_COLOR_GREEN_LABEL",     "AX_COLOR_BLUE_LABEL"};
// Upper limits for clampField; the lower limit is 0 for all fields. Red, green and blue are typed
// in percent, not as bytes.
const double kFieldMaximum[kNumField] = {360, 100, 100, 100, 100, 100};

const int kPlaneWidth = 280, kPlaneHeight = 200, kBarWidth = 20;
// The plane is painted in blocks: fine enough to pick from, few calls.
const int kPlaneBlock = 4;
// The plane, the bar and the preview share this one graphics object, so each sets its own pixel
// before it fills. The cursors use a separate one, because their drawing mode and line width stay
// set on the object.
const char *kPlaneGraphics = "_ColorSelectionGraphics";
const char *kCursorGraphics = "_ColorSelectionCursorGraphics";

// One per process, made on first use. hue in degrees, the others in
// percent; lock stops the updates from re-triggering each other.
struct ColorRecord {
    // The pointer is kept between calls, so it is only used after dialogAlive has compared it with
    // the serial taken at creation.
    AxComponent *dialog;
    uint64_t dialog_serial;
    AxComponent *plane, *bar, *preview;
    AxComponent *fields[kNumField];
    char shown[kNumField][32]; // the texts last put into the fields
    // The current colour itself; pixels and RGB numbers are derived from it. Keeping HSL rather
    // than a pixel preserves the hue while the saturation is dragged down to 0, where a grey pixel
    // no longer holds one.
    double hsl[3];
    long initial_pixel;
    int reason;
    int lock;
};

ColorRecord *g_color;

// Exit callback for the record. It clears g_color before deleting, so a later colorRecord() would
// make a new record instead of returning a dangling pointer.
void freeColorSelectionDialog(void *data)
{
    ColorRecord *record = static_cast<ColorRecord *>(data);
    if (record == g_color) g_color = nullptr;
    delete record;
}

ColorRecord *colorRecord(void)
{
    if (g_color) return g_color;
    // The braces zero every member, so dialog starts as null and the first call takes the creation
    // path.
    g_color = new ColorRecord{};
    axAddExitCallback(freeColorSelectionDialog, g_color);
    return g_color;
}

// Packs the colour with red in the lowest byte, then green, then blue. Pure red (hue 0, saturation
// 100, lightness 50) gives 0x0000FF. Each component is clamped to 0..1 first, so that a small
// excess from the conversion can't spill into the neighbouring byte.
long hslPixel(double hue, double saturation, double lightness)
{
    double r = 0, g = 0, b = 0;
    axHSLToRGB(&r, &g, &b, hue, saturation / 100.0, lightness / 100.0);
    auto byte = [](double v) { return long(axRound(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

long currentPixel(const ColorRecord *record)
{
    return hslPixel(record->hsl[0], record->hsl[1], record->hsl[2]);
}

// The reverse of hslPixel: bytes become fractions of 1, and saturation and lightness are scaled
// back to the percent that hsl[] holds.
void setHSLFromPixel(ColorRecord *record, long pixel)
{
    int r = 0, g = 0, b = 0;
    axPixelToRGB(pixel, &r, &g, &b);
    double h = 0, s = 0, l = 0;
    axRGBToHSL(&h, &s, &l, r / 255.0, g / 255.0, b / 255.0);
    record->hsl[0] = h;
    record->hsl[1] = s * 100.0;
    record->hsl[2] = l * 100.0;
}

AxGraphics *namedGraphics(const char *name)
{
    AxGraphics *graphics = axFindGraphics(name);
    return graphics ? graphics : axCreateGraphics(name, nullptr);
}

void usePixel(AxGraphics *graphics, long pixel) { axSetForegroundPixel(graphics, pixel); }

// True only for a client area with both sides above 0. The drawing and pointing code divides by
// these sizes, so it returns early when this fails.
int clientSize(AxComponent *canvas, int *w, int *h)
{
    return axGetClientSize(canvas, w, h) && *w > 0 && *h > 0;
}

// The cursors invert what lies under them, so that they show on every
// colour of the plane and of the bar.
AxGraphics *cursorGraphics(void)
{
    AxGraphics *cursor = namedGraphics(kCursorGraphics);
    axSetGraphicsParams(cursor, "SForeground", "max", "eGraphicsMode", 1, "iLineWidth", 3, nullptr);
    return cursor;
}

// A cross of four strokes around the point.
void drawPlaneCursor(AxComponent *canvas, int x, int y)
{
    AxGraphics *cursor = cursorGraphics();
    axDrawLine(canvas, cursor, x - 10, y, x - 5, y);
    axDrawLine(canvas, cursor, x + 5, y, x + 10, y);
    axDrawLine(canvas, cursor, x, y - 10, x, y - 5);
    axDrawLine(canvas, cursor, x, y + 5, x, y + 10);
}

// Hue runs from left to right and saturation from 100 at the top down to 0. In a client area of
// 280 by 200, the block at x 140, y 50 gets hue 180 and saturation 75. Lightness is fixed at 50,
// so the picture itself stays the same whatever the bar says.
void drawPlane(AxComponent *canvas, void *data)
{
    ColorRecord *record = static_cast<ColorRecord *>(data);
    AxGraphics *graphics = namedGraphics(kPlaneGraphics);
    int w = 0, h = 0;
    if (!graphics || !clientSize(canvas, &w, &h)) return;
    for (int y = 0; y < h; y += kPlaneBlock)
        for (int x = 0; x < w; x += kPlaneBlock) {
            usePixel(graphics, hslPixel(360.0 * x / w, 100.0 - 100.0 * y / h, 50.0));
            axFillRectangle(canvas, graphics, x, y, kPlaneBlock, kPlaneBlock);
        }
    // The inverse of the block formula above, drawn last because the cross inverts the finished
    // picture.
    drawPlaneCursor(canvas, int(axRound(record->hsl[0] * w / 360.0)),
                    int(axRound((100.0 - record->hsl[1]) * h / 100.0)));
}

// One row per pixel, from lightness 100 at the top to 0, in the current hue and saturation; the
// bar therefore has to be redrawn when the plane is pointed at.
void drawBar(AxComponent *canvas, void *data)
{
    ColorRecord *record = static_cast<ColorRecord *>(data);
    AxGraphics *graphics = namedGraphics(kPlaneGraphics);
    int w = 0, h = 0;
    if (!graphics || !clientSize(canvas, &w, &h)) return;
    for (int y = 0; y < h; y++) {
        usePixel(graphics, hslPixel(record->hsl[0], record->hsl[1], 100.0 - 100.0 * y / h));
        axFillRectangle(canvas, graphics, 0, y, w, 1);
    }
    // With a height of 200, lightness 75 puts the marks at row 50. Two short strokes at the edges
    // leave the middle of the row visible.
    int y = int(axRound((100.0 - record->hsl[2]) * h / 100.0));
    AxGraphics *cursor = cursorGraphics();
    axDrawLine(canvas, cursor, 0, y, 5, y);
    axDrawLine(canvas, cursor, w - 5, y, w, y);
}

// Upper half the starting colour, lower half the current one.
void drawPreview(AxComponent *canvas, void *data)
{
    ColorRecord *record = static_cast<ColorRecord *>(data);
    AxGraphics *graphics = namedGraphics(kPlaneGraphics);
    int w = 0, h = 0;
    if (!graphics || !clientSize(canvas, &w, &h)) return;
    usePixel(graphics, record->initial_pixel);
    axFillRectangle(canvas, graphics, 0, 0, w, h / 2);
    usePixel(graphics, currentPixel(record));
    // Taking h - h / 2 gives the odd row to the lower half: a height of 81 splits into 40 and 41.
    axFillRectangle(canvas, graphics, 0, h / 2, w, h - h / 2);
}

void showNumber(ColorRecord *record, int field, double value)
{
    // The text is recorded before it is set, so a change notice raised from inside axSetTextString
    // already finds it in isOwnText.
    snprintf(record->shown[field], sizeof record->shown[field], "%.0f", value);
    axSetTextString(record->fields[field], record->shown[field]);
}

// A change notice for a text we put there ourselves is no edit, also when
// it arrives after the update.
bool isOwnText(ColorRecord *record, int field)
{
    char *text = xaxGetTextString(record->fields[field]);
    bool own = text && strcmp(text, record->shown[field]) == 0;
    axFree(text);
    return own;
}

// Shows the current colour everywhere but in the field being edited.
void updateViews(ColorRecord *record, int skip_field)
{
    // While lock is set, fieldEdited and planePointed return at once, so texts set here can't feed
    // back into hsl. The fields and canvases must all exist by now.
    record->lock = 1;
    int r = 0, g = 0, b = 0;
    axPixelToRGB(currentPixel(record), &r, &g, &b);
    // RGB is shown as a percentage of the rounded byte: 51 / 2.55 gives 20.
    const double values[kNumField] = {record->hsl[0], record->hsl[1], record->hsl[2],
                                      r / 2.55,       g / 2.55,       b / 2.55};
    // The edited field is left alone so that half-typed input isn't replaced under the user; -1
    // matches no field and rewrites all six.
    for (int f = 0; f < kNumField; f++)
        if (f != skip_field) showNumber(record, f, values[f]);
    for (AxComponent *canvas : {record->plane, record->bar, record->preview}) axRedrawCanvas(canvas);
    record->lock = 0;
}

double clampField(int field, double value) { return std::clamp(value, 0.0, kFieldMaximum[field]); }

double fieldValue(ColorRecord *record, int field)
{
    char *text = xaxGetTextString(record->fields[field]);
    // atof yields 0 for empty or non-numeric text, and the clamp brings the rest into range: 400
    // typed as a hue counts as 360, -5 as 0.
    double value = text ? atof(text) : 0.0;
    axFree(text);
    return clampField(field, value);
}

// The caller of a change notice may be the field, a component directly inside it, or the one
// axGetComponent gives for it, so all three are compared. Returns -1 for a stranger, which
// fieldEdited ignores.
int fieldIndex(ColorRecord *record, AxComponent *caller)
{
    for (int f = 0; f < kNumField; f++)
        if (record->fields[f] == caller || axGetParent(caller) == record->fields[f] ||
            axGetComponent(record->fields[f]) == caller)
            return f;
    return -1;
}

void fieldEdited(AxComponent *caller, void *data)
{
    ColorRecord *record = static_cast<ColorRecord *>(data);
    int field = fieldIndex(record, caller);
    if (record->lock || field < 0 || isOwnText(record, field)) return;
    // An edit in one group reads that whole group back and replaces hsl; updateViews then
    // recomputes the other group. For RGB, 20 percent becomes byte 51 before the pixel is
    // assembled.
    if (field <= kLightness) {
        for (int f = kHue; f <= kLightness; f++) record->hsl[f] = fieldValue(record, f);
    } else {
        auto byte = [&](int f) { return long(axRound(fieldValue(record, f) * 2.55)); };
        setHSLFromPixel(record, byte(kRed) | byte(kGreen) << 8 | byte(kBlue) << 16);
    }
    updateViews(record, field);
}

// Serves both canvases: the plane sets hue and saturation, the bar only lightness from y.
// Positions outside the client area are clamped to its edge, so x 300 in a width of 280 gives hue
// 360.
void planePointed(AxComponent *canvas, void *data)
{
    ColorRecord *record = static_cast<ColorRecord *>(data);
    int x = 0, y = 0, w = 0, h = 0;
    if (record->lock || !axGetCallbackMousePosition(canvas, &x, &y) || !clientSize(canvas, &w, &h)) return;
    if (canvas == record->plane) {
        record->hsl[0] = std::clamp(360.0 * x / w, 0.0, 360.0);
        record->hsl[1] = std::clamp(100.0 - 100.0 * y / h, 0.0, 100.0);
    } else {
        record->hsl[2] = std::clamp(100.0 - 100.0 * y / h, 0.0, 100.0);
    }
    updateViews(record, -1);
}

void popdownColorDialogCB(AxComponent *caller, void *data)
{
    ColorRecord *record = static_cast<ColorRecord *>(data);
    // Stored before the popdown, because xaxChooseColorDefault reads it as soon as axPopupWindow
    // returns.
    record->reason = axGetCallbackReason(caller);
    axPopdownWindow(record->dialog);
}

AxComponent *colourCanvas(AxComponent *parent, const char *name, int w, int h, AxDrawFunc draw,
                          ColorRecord *record)
{
    // Fixed sizes: side by side, a canvas would otherwise take the row.
    return axCreateCanvas(parent, name, w, h, "iWidth", w, "iHeight", h, "bBorderOn", 1, "bDrawBackground", 1,
                          "FDrawFunc", draw, "PDrawData", record, nullptr);
}

bool createSampleBox(ColorRecord *record)
{
    AxComponent *box = axCreateBox(record->dialog, "_ColorSelectionSampleBox", 210, "eOrientation", 0,
                                   "iWidth", kPlaneWidth + kBarWidth + 30, nullptr);
    if (!box) return false;
    record->plane =
        colourCanvas(box, "_ColorSelectionHSCanvas", kPlaneWidth, kPlaneHeight, drawPlane, record);
    record->bar = colourCanvas(box, "_ColorSelectionLCanvas", kBarWidth, kPlaneHeight, drawBar, record);
    if (!record->plane || !record->bar) return false;
    // Press, motion and release share one handler, so the colour follows a drag and ends where the
    // button is let go.
    for (AxComponent *canvas : {record->plane, record->bar})
        for (int type : {AX_BUTTON_PRESS_CALLBACK, AX_BUTTON_MOTION_CALLBACK, AX_BUTTON_RELEASE_CALLBACK})
            axAddCallback(canvas, type, planePointed, record);
    return true;
}

bool createFieldColumn(ColorRecord *record, AxComponent *box, int first)
{
    for (int f = first; f < first + 3; f++) {
        record->fields[f] = axCreateParamField(
            box, kFieldNames[f], 0, "STitle", axGetString(kFieldKeys[f]), "iFieldOffset", 70, "iFieldSize",
            50, "eKeyboardType", 4, "FCallbackFunc", fieldEdited, "PCallbackData", record, nullptr);
        if (!record->fields[f]) return false;
    }
    return true;
}

bool createFieldBox(ColorRecord *record)
{
    AxComponent *box =
        axCreateBox(record->dialog, "_ColorSelectionFieldBox", 110, "eOrientation", 0, nullptr);
    if (!box) return false;
    record->preview = colourCanvas(box, "_ColorSelectionPreviewCanvas", 40, 80, drawPreview, record);
    AxComponent *hsl = axCreateBox(box, "_ColorSelectionHSLox", 130, nullptr);
    AxComponent *rgb = axCreateBox(box, "_ColorSelectionHSLBox", 0, nullptr);
    return record->preview && hsl && rgb && createFieldColumn(record, hsl, kHue) &&
           createFieldColumn(record, rgb, kRed);
}

bool createColorDialog(ColorRecord *record)
{
    record->dialog = axCreateDialogBox(
        "_ColorSelectionDialog", "STitle", axGetString("AX_COLOR_SELECTION_TITLE"), "ePopupStyle", 1,
        "eCloseStyle", 1, "FCallbackFunc", popdownColorDialogCB, "PCallbackData", record, nullptr);
    if (!record->dialog) return false;
    // Taken before the contents are built, so that dialogAlive also recognises a dialog whose
    // later creation steps failed and the caller can destroy it.
    record->dialog_serial = axGetComponentSerial(record->dialog);
    return createSampleBox(record) && createFieldBox(record);
}

bool dialogAlive(const ColorRecord *record)
{
    return record->dialog && axIsComponentAlive(record->dialog, record->dialog_serial);
}

} // namespace

// Returns a newly allocated colour name that the caller owns, or null when the dialog ends without
// OK or can't be built. A null initial means black.
char *xaxChooseColorDefault(const char *initial)
{
    ColorRecord *record = colorRecord();
    record->initial_pixel = initial ? axColorNameToPixelArch(initial) & 0xFFFFFF : 0;
    // Set before the dialog is created, so a draw function that runs during creation already has
    // the right colour.
    setHSLFromPixel(record, record->initial_pixel);
    if (!dialogAlive(record) && !createColorDialog(record)) {
        // A partly built dialog is destroyed and forgotten, so the next call starts afresh.
        if (dialogAlive(record)) axDestroyComponent(record->dialog, 0);
        record->dialog = nullptr;
        return nullptr;
    }
    // The dialog is reused between calls and still shows the previous colour until this refresh.
    updateViews(record, -1);
    // Reset so that an OK from an earlier call can't be taken for this one's answer.
    record->reason = -1;
    axPopupWindow(record->dialog);
    if (record->reason != AX_CR_OK) return nullptr;
    char name[AX_COLOR_NAME_SIZE];
    axPixelToColorName(currentPixel(record), name);
    return xaxStrClone(name);
}
