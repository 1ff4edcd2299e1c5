// The ComboBox class: creation, the edit part's read-only state, and the
// text shown, which for a select-only (or read-only) box is always one of
// the entries.
#include "toolkit/widgets/combo_box.h"

#include <cstddef>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "native/controls/controls.h"
#include "toolkit/core/callback.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/list_win.h"

namespace {

#define TP(field) uint32_t(offsetof(AxComboBox, text) + offsetof(AxComboTextPart, field))
#define CP(field) uint32_t(offsetof(AxComboBox, combo) + offsetof(AxComboBoxPart, field))
#define PP(field) uint32_t(offsetof(AxComboBox, primitive) + offsetof(AxPrimitiveArch, field))

const uint32_t kCLR = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;
const uint32_t kCR = AX_PARAM_CREATE | AX_PARAM_GET;

const AxParamRec kComboParams[] = {
    {"STextString", kCLR, TP(text_string), nullptr},
    {"bEditable", kCLR, TP(editable), "1"},
    {"SFontName", kCLR, TP(font_name), nullptr},
    {"bDisableShortcut", kCLR, TP(disable_shortcut), "0"},
    {"eKeyboardType", kCR, TP(keyboard_type), "0"},
    {"LListStrings", kCR, CP(list_strings), nullptr},
    {"iSelectedListIndex", AX_PARAM_CREATE, PP(shared_index), "-1"},
    {"iSize", kCR, CP(size), "120"},
    {"bSelectOnly", kCR, CP(select_only), "0"},
};

void comboPartInit(AxObject *object)
{
    AxComponent *combo = reinterpret_cast<AxComponent *>(object);
    AX_COMBO_TEXT(combo)->font = nullptr;
    combo->component.spacing_on = 1;
}

void comboPartFree(AxObject *object)
{
    AxComboTextPart *t = AX_COMBO_TEXT(reinterpret_cast<AxComponent *>(object));
    if (t->font) DeleteObject(t->font);
    t->font = nullptr;
}

bool showsEntriesOnly(AxComponent *combo)
{
    return AX_COMBO_BOX(combo)->select_only == 1 || AX_COMBO_TEXT(combo)->editable == 0;
}

// Shows STextString: a select-only or read-only box selects the entry of
// that text (1 when there is one), an editable box shows the text.
int showText(AxComponent *combo)
{
    const char *text = AX_COMBO_TEXT(combo)->text_string;
    if (!text) return 0;
    if (showsEntriesOnly(combo)) return axSelectListItem(combo, text) >= 0 ? 1 : 0;
    return axComboBoxSetTextArch(combo, text);
}

// Whether the message being delivered to the combo box is its
// selection-change notification: the edit part does not show the new
// entry yet.
bool inSelectionChange(AxComponent *combo)
{
    const AxPrimitiveArch *p = AX_PRIMITIVE(combo);
    return p->message == WM_COMMAND && HIWORD(p->wparam) == CBN_SELCHANGE;
}

int comboGetParams(AxObject *object)
{
    AxComponent *combo = reinterpret_cast<AxComponent *>(object);
    AxComboTextPart *t = AX_COMBO_TEXT(combo);
    axFree(t->text_string);
    t->text_string = nullptr;
    if (AX_COMBO_BOX(combo)->select_only == 1) {
        t->text_string = xaxGetSelectedListItem(combo);
    } else if (inSelectionChange(combo)) {
        t->text_string = xaxGetSelectedListItem(combo);
        axDebug(50, "axComboBoxGetParams", "CBN_SELCHANGE: string = %s\n",
                t->text_string ? t->text_string : "");
    } else {
        t->text_string = xaxComboBoxGetTextArch(combo);
    }
    axGetSelectedListIndex(combo);
    return 1;
}

} // namespace

AxClassRec axComboBoxClassRec = {
    .name = "ComboBox",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxComboBox)),
    .param_count = int32_t(sizeof(kComboParams) / sizeof(kComboParams[0])),
    .params = kComboParams,
    .part_init = comboPartInit,
    .part_free = comboPartFree,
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
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    if (!parent || !axIsCreated(parent) || !axIsCompositeComponent(parent)) return nullptr;
    return axCreateComponentArg(axComboBoxClass, "ComboBox", name, parent, args.data(), int(args.size()));
}

int axComboBoxCreate(AxObject *object)
{
    AxComponent *combo = reinterpret_cast<AxComponent *>(object);
    AxComboBoxPart *b = AX_COMBO_BOX(combo);
    axDebug(60, "axComboBoxCreate", "in\n");
    if (b->select_only == 1) AX_COMBO_TEXT(combo)->editable = 0;
    axPrimitiveSetDefaultSize(combo);
    bool scale = !combo->component.disable_initial_scaling;
    if (scale) axScaleComponentGeometryWin(combo);
    int height = scale ? axScaleHeightByDPI(b->size) : b->size;
    if (!axComboBoxCreateArch(combo, b->select_only, height)) return 0;
    if (AX_COMBO_TEXT(combo)->editable == 0) axComboBoxSetEditableArch(combo, 0);
    axPrimitiveSetToolTip(combo);
    if (b->list_strings) {
        for (int i = 0; b->list_strings[i]; i++) axAddListItem(combo, b->list_strings[i]);
        int selected = AX_PRIMITIVE(combo)->shared_index;
        axDebug(60, "axComboBoxCreate", "index = %d\n", selected);
        if (selected >= 0) axSetSelectedListIndex(combo, selected);
    }
    if (AxCallbackFunc f = combo->component.callback_func) {
        void *data = combo->component.callback_data;
        if (b->select_only != 1) axAddCallback(combo, AX_ACTIVATE_CALLBACK, f, data);
        axAddCallback(combo, AX_VALUE_CHANGED_CALLBACK, f, data);
    }
    const char *text = AX_COMBO_TEXT(combo)->text_string;
    if (text && *text) showText(combo);
    axDebug(60, "axComboBoxCreate", "done\n");
    return 1;
}

int axComboBoxSetParams(AxObject *object)
{
    AxComponent *combo = reinterpret_cast<AxComponent *>(object);
    const AxComboBox *old = static_cast<const AxComboBox *>(axGetSavedObject(object));
    AxComboTextPart *t = AX_COMBO_TEXT(combo);
    if (AX_COMBO_BOX(combo)->select_only == 1) t->editable = 0; // a select-only box is never editable
    if (!old || !axIsCreated(combo)) return 1;
    if (t->editable != old->text.editable && AX_COMBO_BOX(combo)->select_only != 1)
        axComboBoxSetEditableArch(combo, t->editable);
    if (t->text_string && *t->text_string && t->text_string != old->text.text_string) showText(combo);
    return 1;
}
