// The ComboBox class: creation and the edit part's read-only state. The
// text shown goes through Text's operations, which for a select-only (or
// read-only) box pick one of the entries.
#include "toolkit/widgets/combo_box.h"

#include <cstddef>

#include "base/debug.h"
#include "native/controls/controls.h"
#include "toolkit/core/callback.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/list_win.h"

namespace {

// Offsets are counted from the start of the whole AxComboBox, not of the part, because the
// parameter table addresses fields within the complete object. PP does the same for fields of the
// primitive part.
#define CP(field) uint32_t(offsetof(AxComboBox, combo) + offsetof(AxComboBoxPart, field))
#define PP(field) uint32_t(offsetof(AxComboBox, primitive) + offsetof(AxPrimitiveArch, field))

// The Text part comes first, where the Text class's operations find it.
static_assert(offsetof(AxComboBox, text) == offsetof(AxText, text));

// Parameters with these flags can be given at creation and read back. iSelectedListIndex below has
// only the creation flag, and its value lands in the primitive part's shared_index.
const uint32_t kCR = AX_PARAM_CREATE | AX_PARAM_GET;

// The text resources (STextString, bEditable, ...) are those of Text.
const AxParamRec kComboParams[] = {
    {"LListStrings", kCR, CP(list_strings), nullptr},
    {"iSelectedListIndex", AX_PARAM_CREATE, PP(shared_index), "-1"},
    {"iSize", kCR, CP(size), "120"},
    {"bSelectOnly", kCR, CP(select_only), "0"},
};

// Refreshes STextString (for a select-only box its selected entry; at a
// selection change the entry being picked) and iSelectedListIndex.
int comboGetParams(AxObject *object)
{
    AxComponent *combo = reinterpret_cast<AxComponent *>(object);
    axGetTextString(combo);
    axGetSelectedListIndex(combo);
    return 1;
}

} // namespace

AxClassRec axComboBoxClassRec = {
    .name = "ComboBox",
    .superclass = &axTextClassRec,
    .object_size = int32_t(sizeof(AxComboBox)),
    .param_count = int32_t(sizeof(kComboParams) / sizeof(kComboParams[0])),
    .params = kComboParams,
    .part_init = nullptr,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = axComboBoxCreate,
    .destroy = nullptr,
    .set_params = axComboBoxSetParams,
    .get_params = comboGetParams,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axComboBoxClass = &axComboBoxClassRec;

AxComponent *axCreateComboBox(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *combo = axCreateListKind(axComboBoxClass, "ComboBox", parent, name, &list);
    va_end(list);
    return combo;
}

// Builds the control in a fixed order: size and scaling, the native control, its entries, the
// callbacks, and finally the text. The later steps work on the control, so they have to follow
// axComboBoxCreateArch; when that fails, 0 is returned and none of them run.
int axComboBoxCreate(AxObject *object)
{
    AxComponent *combo = reinterpret_cast<AxComponent *>(object);
    AxComboBoxPart *b = AX_COMBO_BOX(combo);
    axDebug(60, "axComboBoxCreate", "in\n");
    if (b->select_only == 1) AX_TEXT(combo)->editable = 0;
    axPrimitiveSetDefaultSize(combo);
    // Geometry and open-list height are scaled together or not at all. An iSize of 120 is meant
    // for 96 DPI, so 144 DPI would make it 180.
    bool scale = !combo->component.disable_initial_scaling;
    if (scale) axScaleComponentGeometryWin(combo);
    int height = scale ? axScaleHeightByDPI(b->size) : b->size;
    if (!axComboBoxCreateArch(combo, b->select_only, height)) return 0;
    if (AX_TEXT(combo)->editable == 0) axComboBoxSetEditableArch(combo, 0);
    axPrimitiveSetToolTip(combo);
    if (b->list_strings) {
        int selected = AX_PRIMITIVE(combo)->shared_index;
        axDebug(60, "axComboBoxCreate", "index = %d\n", selected);
        axAddListStrings(combo, b->list_strings, selected);
    }
    // Registered after the entries are added, so filling the list and picking the first selection
    // can't reach the application's function through these registrations. A select-only box gets
    // no activate callback.
    if (AxCallbackFunc f = combo->component.callback_func) {
        void *data = combo->component.callback_data;
        if (b->select_only != 1) axAddCallback(combo, AX_ACTIVATE_CALLBACK, f, data);
        axAddCallback(combo, AX_VALUE_CHANGED_CALLBACK, f, data);
    }
    // Applied last, so a non-empty STextString takes precedence over the entry chosen by index.
    const char *text = AX_TEXT(combo)->text_string;
    if (text && *text) axSetTextString(combo, text);
    axDebug(60, "axComboBoxCreate", "done\n");
    return 1;
}

int axComboBoxSetParams(AxObject *object)
{
    AxComponent *combo = reinterpret_cast<AxComponent *>(object);
    const AxComboBox *old = static_cast<const AxComboBox *>(axGetSavedObject(object));
    AxTextPart *t = AX_TEXT(combo);
    // Done before the early return, so the rule also holds for a box that isn't created yet.
    if (AX_COMBO_BOX(combo)->select_only == 1) t->editable = 0; // a select-only box is never editable
    if (!old || !axIsCreated(combo)) return 1;
    if (t->editable != old->text.editable && AX_COMBO_BOX(combo)->select_only != 1)
        axComboBoxSetEditableArch(combo, t->editable);
    // Compares pointers, not characters: another string with equal text is set again, while null
    // or empty text is passed over.
    if (t->text_string && *t->text_string && t->text_string != old->text.text_string)
        axSetTextString(combo, t->text_string);
    return 1;
}

int axIsComboBoxFocused(AxComponent *combo)
{
    // Anything that isn't a created combo box leaves hwnd null and gives 0. IsChild covers the
    // edit part, which is a child window of the control and holds the focus itself while the user
    // types.
    HWND hwnd = axIsComboBox(combo) && axIsCreated(combo) ? axGetWindowHandleWin(combo) : nullptr;
    HWND focus = GetFocus();
    return hwnd != nullptr && focus != nullptr && (focus == hwnd || IsChild(hwnd, focus)) ? 1 : 0;
}
