// The toolkit's font dialog: family, style and size lists and a sample
// drawn in the chosen font.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/exit.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/standard_dialogs.h"

namespace {

// One entry of the style list: the key of its label and the flags given to axComposeFontName.
struct FontStyle {
    const char *key;
    int flags;
};

// The order counts: fillLists adds the labels in this order, and composedName uses the selected
// index directly as an index into this table.
const FontStyle kStyles[] = {
    {"AX_FONT_STYLE_MEDIUM_LABEL", AX_FONT_MEDIUM | AX_FONT_ROMAN},
    {"AX_FONT_STYLE_ITALIC_LABEL", AX_FONT_MEDIUM | AX_FONT_ITALIC},
    {"AX_FONT_STYLE_OBLIQUE_LABEL", AX_FONT_MEDIUM | AX_FONT_OBLIQUE},
    {"AX_FONT_STYLE_BOLD_LABEL", AX_FONT_BOLD | AX_FONT_ROMAN},
    {"AX_FONT_STYLE_BOLD_ITALIC_LABEL", AX_FONT_BOLD | AX_FONT_ITALIC},
    {"AX_FONT_STYLE_BOLD_OBLIQUE_LABEL", AX_FONT_BOLD | AX_FONT_OBLIQUE},
    {"AX_FONT_STYLE_LIGHT_LABEL", AX_FONT_LIGHT | AX_FONT_ROMAN},
    {"AX_FONT_STYLE_LIGHT_ITALIC_LABEL", AX_FONT_LIGHT | AX_FONT_ITALIC},
    {"AX_FONT_STYLE_LIGHT_OBLIQUE_LABEL", AX_FONT_LIGHT | AX_FONT_OBLIQUE},
    {"AX_FONT_STYLE_BLACK_LABEL", AX_FONT_BLACK | AX_FONT_ROMAN},
    {"AX_FONT_STYLE_BLACK_ITALIC_LABEL", AX_FONT_BLACK | AX_FONT_ITALIC},
    {"AX_FONT_STYLE_BLACK_OBLIQUE_LABEL", AX_FONT_BLACK | AX_FONT_OBLIQUE},
};
const int kNumStyle = int(sizeof kStyles / sizeof kStyles[0]);

// The list is closed by a null pointer. The entries are texts, and composedName turns them into
// numbers; "*" becomes 0.
const char *const kSizes[] = {"*",  "8",  "9",  "10", "11", "12",  "13",  "14",   "16",
                              "18", "20", "22", "24", "26", "28",  "32",  "36",   "40",
                              "48", "56", "64", "72", "96", "144", "288", nullptr};

// Offered when the platform lists no families: the fontconfig aliases
// every desktop resolves.
const char *const kFallbackFamilies[] = {"Sans", "Serif", "Monospace", nullptr};

// drawSample looks its graphics up by this name, so it is created on the first drawing and reused
// afterwards.
const char *kSampleGraphics = "_FontSelectionSampleGraphics";

// One per process, made on first use. The lists hold texts that live as
// long as the record.
struct FontRecord {
    AxComponent *dialog;
    // Kept beside the pointer to tell whether the dialog still lives, since the pointer alone does
    // not show that it was destroyed.
    uint64_t dialog_serial;
    AxComponent *family, *style, *size, *sample;
    std::vector<std::string> family_texts, style_texts;
    // These point into the texts above and end with a null pointer.
    std::vector<char *> family_list, style_list;
    // The call reason of the button pressed, or -1 while none has been.
    int reason;
};

FontRecord *g_font;

// Runs at exit. The global is cleared before the record is freed, so that fontRecord cannot return
// a dead pointer.
void freeFontSelectionDialog(void *data)
{
    FontRecord *record = static_cast<FontRecord *>(data);
    if (record == g_font) g_font = nullptr;
    delete record;
}

// The exit callback is registered together with the creation, hence once for each record.
FontRecord *fontRecord(void)
{
    if (g_font) return g_font;
    g_font = new FontRecord{};
    axAddExitCallback(freeFontSelectionDialog, g_font);
    return g_font;
}

// Takes the texts by reference because the result points into their buffers: a copy would leave
// the pointers dangling on return. The texts must not be changed while the list is in use.
std::vector<char *> pointersTo(std::vector<std::string> &texts)
{
    std::vector<char *> list;
    for (std::string &text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// The pointer lists are made last, when both text vectors are complete. A later push_back could
// move the strings, and short texts are stored inside the string object itself. A null or empty
// family list from the platform gives the fallback names.
void fillLists(FontRecord *record)
{
    record->family_texts.clear();
    char **families = axGetFontFamilyListArch();
    for (int i = 0; families && families[i]; i++) record->family_texts.push_back(families[i]);
    if (record->family_texts.empty())
        for (int i = 0; kFallbackFamilies[i]; i++) record->family_texts.push_back(kFallbackFamilies[i]);
    record->style_texts.clear();
    for (const FontStyle &style : kStyles) record->style_texts.push_back(axGetString(style.key));
    record->family_list = pointersTo(record->family_texts);
    record->style_list = pointersTo(record->style_texts);
}

// Copies the item into a string and frees the text it was given, so callers have nothing to
// release. No selection gives an empty text.
std::string selectedText(AxComponent *field)
{
    char *text = xaxGetSelectedListItem(field);
    std::string result = text ? text : "";
    axFree(text);
    return result;
}

// The font name of the current choices.
std::string composedName(FontRecord *record)
{
    int style = axGetSelectedListIndex(record->style);
    // With no valid selection the flags are 0, and kStyles is not read out of range.
    int flags = style >= 0 && style < kNumStyle ? kStyles[style].flags : 0;
    // atoi stops at the first character that is not a digit, so "12" gives 12 while "*" and an
    // empty text give 0.
    int size = atoi(selectedText(record->size).c_str());
    char name[AX_FONT_FAMILY_SIZE];
    axComposeFontName(name, selectedText(record->family).c_str(), flags, size);
    return name;
}

// The canvas calls this with the font record as data. It composes the name anew on every drawing,
// so the sample follows the lists without any stored state.
void drawSample(AxComponent *canvas, void *data)
{
    FontRecord *record = static_cast<FontRecord *>(data);
    AxGraphics *graphics = axFindGraphics(kSampleGraphics);
    if (!graphics) graphics = axCreateGraphics(kSampleGraphics, nullptr);
    int w = 0, h = 0;
    if (!graphics || !axGetClientSize(canvas, &w, &h)) return;
    axSetGraphicsParams(graphics, "SForeground", "white", nullptr);
    // The white rectangle wipes the previous sample, and must come before the foreground is
    // switched to black for the text.
    axFillRectangle(canvas, graphics, 0, 0, w, h);
    axSetGraphicsParams(graphics, "SForeground", "black", "SFontName", composedName(record).c_str(), nullptr);
    // The text starts 10 from the left at half the height; for a height of 60 that is y = 30.
    axDrawString(canvas, graphics, 10, h / 2, axGetString("AX_FONT_SAMPLE_CONTENTS"));
}

// The three list fields share this callback. It only asks for a redraw, and drawSample then reads
// the new choice.
void choiceChanged(AxComponent *, void *data) { axRedrawCanvas(static_cast<FontRecord *>(data)->sample); }

void popdownFontDialogCB(AxComponent *caller, void *data)
{
    FontRecord *record = static_cast<FontRecord *>(data);
    // The reason is stored before the dialog goes down, because xaxChooseFontDefault reads it as
    // soon as axPopupWindow returns. The caller is the pressed button, on which buttonPressed has
    // set the reason.
    record->reason = axGetCallbackReason(caller);
    axPopdownWindow(record->dialog);
}

// Builds a combo field that allows selection but no typing, with the first item chosen. A new
// dialog thus starts with the first family, medium roman and size "*". The items are passed as a
// bare pointer and belong to the record or to a constant table.
AxComponent *listField(FontRecord *record, AxComponent *parent, const char *name, const char *title_key,
                       char *const *items)
{
    return axCreateParamField(parent, name, 0, "STitle", axGetString(title_key), "eFieldType",
                              AX_PARAM_FIELD_COMBO, "bEditable", 0, "bSelectOnly", 1, "iFieldOffset", 90,
                              "iFieldSize", 200, "LListStrings", items, "iSelectedListIndex", 0,
                              "FCallbackFunc", choiceChanged, "PCallbackData", record, nullptr);
}

// Fills the lists first, since the fields are given pointers into them. On false the dialog may be
// partly built; it stays in the record for the caller to remove.
bool createFontDialog(FontRecord *record)
{
    fillLists(record);
    record->dialog = axCreateDialogBox(
        "_FontSelectionDialog", "STitle", axGetString("AX_FONT_SELECTION_TITLE"), "ePopupStyle", 1,
        "eCloseStyle", 1, "FCallbackFunc", popdownFontDialogCB, "PCallbackData", record, nullptr);
    if (!record->dialog) return false;
    record->dialog_serial = axGetComponentSerial(record->dialog);
    record->family = listField(record, record->dialog, "_FontSelectionFamilyField", "AX_FONT_FAMILY_LABEL",
                               record->family_list.data());
    record->style = listField(record, record->dialog, "_FontSelectionStyleField", "AX_FONT_STYLE_LABEL",
                              record->style_list.data());
    record->size = listField(record, record->dialog, "_FontSelectionSizeField", "AX_FONT_SIZE_LABEL",
                             const_cast<char *const *>(kSizes));
    // Both switches are needed, as drawContainer shows a title only on a box with a border. The
    // dialog's orientation is 1 by default, so 90 is the height.
    AxComponent *box =
        axCreateBox(record->dialog, "_FontSelectionSampleBox", 90, "STitle",
                    axGetString("AX_FONT_SAMPLE_LABEL"), "bBorderOn", 1, "bTitleOn", 1, nullptr);
    if (!record->family || !record->style || !record->size || !box) return false;
    record->sample = axCreateCanvas(box, "_FontSelectionSampleCanvas", 300, 60, "bDrawBackground", 1,
                                    "FDrawFunc", drawSample, "PDrawData", record, nullptr);
    return record->sample != nullptr;
}

} // namespace

// Shows the dialog and returns the chosen font name, or null if it cannot be built or is left by
// anything but OK. The dialog is kept between calls, so the last choices are still selected the
// next time. The returned text is a copy that the caller must free.
char *xaxChooseFontDefault(void)
{
    FontRecord *record = fontRecord();
    // A dialog destroyed since the last call leaves a stale pointer in the record; the serial
    // reveals that, and a new dialog is made.
    bool alive = record->dialog && axIsComponentAlive(record->dialog, record->dialog_serial);
    if (!alive && !createFontDialog(record)) {
        // A half-built dialog is taken down, so that the next call does not mistake it for a
        // finished one.
        if (record->dialog && axIsComponentAlive(record->dialog, record->dialog_serial))
            axDestroyComponent(record->dialog, 0);
        record->dialog = nullptr;
        return nullptr;
    }
    // Reset before each showing; otherwise a dialog closed without a button could repeat the OK of
    // the previous call.
    record->reason = -1;
    axPopupWindow(record->dialog);
    // Reading the reason here relies on axPopupWindow returning only once the dialog has been
    // answered.
    if (record->reason != AX_CR_OK) return nullptr;
    return xaxStrClone(composedName(record).c_str());
}
