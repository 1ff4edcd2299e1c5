// Option dialogs: fields made from the rows of an option table, written
// back into the option variables and reset from them.
#include "toolkit/widgets/option_dialog.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "base/options.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/object.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/text_field.h"

namespace {

bool hasText(const char *text) { return text && text[0]; }

int typeOf(const AxOption *row) { return static_cast<int>(row->type); }

bool hasFlag(const AxOption *row, int flag) { return (typeOf(row) & flag) != 0; }

bool isBoolean(const AxOption *row) { return axEqOptionType(typeOf(row), AX_TYPE_BOOLEAN) != 0; }

bool isCombo(const AxOption *row) { return hasFlag(row, AX_TYPE_COMBO) || hasFlag(row, AX_TYPE_LIST); }

// A label part as a string; empty when the label has no such part.
std::string labelPart(AxOption *row, int n)
{
    // The text from xaxGetOptionLabel belongs to this function; copying it into a string lets it
    // be freed here, so callers have nothing to release.
    char *part = xaxGetOptionLabel(row, n);
    std::string text = part ? part : "";
    axFree(part);
    return text;
}

int labelNumber(AxOption *row, int n)
{
    // An absent part gives 0, and so does one that does not start with a number, because atoi
    // stops at the first character it cannot use: "50mm" gives 50, "mm" gives 0.
    std::string part = labelPart(row, n);
    return part.empty() ? 0 : atoi(part.c_str());
}

// The row's current value as text; false when the row has no variable.
bool valueText(AxOption *row, std::string *text)
{
    char buffer[AX_OPTION_TEXT_SIZE];
    // On failure *text is left untouched, so a caller that passed an empty string still has an
    // empty string.
    if (!axGetOptionValueString(row, buffer, int(sizeof buffer))) return false;
    *text = buffer;
    return true;
}

// The match is case-sensitive. Anything starting with a capital T counts as on, as do exactly "1",
// "ON" and "On"; "true" and "on" do not.
bool defaultMeansOn(const char *text)
{
    if (!text) return false;
    return text[0] == 'T' || strcmp(text, "1") == 0 || strcmp(text, "ON") == 0 || strcmp(text, "On") == 0;
}

// Title and unit are copies, but description points into the option row, so a layout must not
// outlive its row.
struct RowLayout {
    std::string title;
    std::string unit;
    int offset;
    int size;
    const char *description;
};

// The row's label has numbered parts: 1 is the title, with 0 as its fallback, 2 the field offset,
// 3 the field size and 4 the unit.
RowLayout layoutOf(AxOption *row)
{
    RowLayout layout;
    layout.title = labelPart(row, 1);
    if (layout.title.empty()) layout.title = labelPart(row, 0);
    layout.unit = labelPart(row, 4);
    layout.offset = labelNumber(row, 2);
    layout.size = labelNumber(row, 3);
    layout.description = hasFlag(row, AX_TYPE_DESCRIPTION) ? row->description : nullptr;
    return layout;
}

AxComponent *createCheckBox(AxComponent *parent, AxOption *row, const RowLayout &layout)
{
    std::string value;
    // A readable variable decides the state. The row's default is consulted only when the row has
    // no variable at all; a variable whose value cannot be read gives an unchecked box.
    bool on = valueText(row, &value) ? axStrCaseCmp(value.c_str(), "True") == 0
                                     : !row->value && defaultMeansOn(row->default_value);
    // The row itself becomes the field's user data. Finding, writing back and resetting all go
    // through that pointer, so the option table must outlive the dialog.
    return axCreateCheckBox(parent, "checkBox", "STitle", layout.title.c_str(), "bSet", on ? 1 : 0,
                            "SDescription", layout.description, "PUserData", row, nullptr);
}

void selectInitialItem(AxComponent *field, AxOption *row)
{
    std::string value;
    bool has_value = valueText(row, &value);
    // Default text takes precedence over the variable. Index -1 asks for the item marked in that
    // text, and without one the first entry is selected. The variable's value is used only when
    // the row has no default text.
    if (hasText(row->default_value) || !has_value) {
        char *marked = xaxGetOptionValueItem(row->default_value, -1);
        if (marked) {
            axSelectListItem(field, marked);
        } else {
            axDebug(80, "axCreateOptionParamFields", "select first item as default\n");
            axSetSelectedListIndex(field, 0);
        }
        axFree(marked);
        return;
    }
    axSelectListItem(field, value.c_str());
}

AxComponent *createComboField(AxComponent *parent, AxOption *row, const RowLayout &layout)
{
    int editable = hasFlag(row, AX_TYPE_EDITABLE) ? 1 : 0;
    AxComponent *field =
        axCreateParamField(parent, "comboBox", 0, "STitle", layout.title.c_str(), "SDimension",
                           layout.unit.c_str(), "eFieldType", AX_PARAM_FIELD_COMBO, "bEditable", editable,
                           "bSelectOnly", editable ? 0 : 1, "iFieldOffset", layout.offset, "iFieldSize",
                           layout.size, "SDescription", layout.description, "PUserData", row, nullptr);
    if (!field) return nullptr;
    if (hasText(row->default_value)) {
        // The number of choices is not known beforehand: the index runs up until
        // xaxGetOptionValueItem returns null. Each returned item is freed here.
        for (int n = 0;; n++) {
            char *item = xaxGetOptionValueItem(row->default_value, n);
            if (!item) break;
            axAddListItem(field, item);
            axFree(item);
        }
    }
    // Must follow the loop, because the selection picks among the items just added.
    selectInitialItem(field, row);
    return field;
}

AxComponent *createTextField(AxComponent *parent, AxOption *row, const RowLayout &layout)
{
    std::string text;
    // As with the combo fields, default text wins over the variable's current value. With neither,
    // valueText leaves the text empty and the field starts blank.
    if (hasText(row->default_value))
        text = row->default_value;
    else
        valueText(row, &text);
    return axCreateParamField(parent, "textField", 0, "STitle", layout.title.c_str(), "SDimension",
                              layout.unit.c_str(), "eFieldType", AX_PARAM_FIELD_TEXT, "bEditable", 1,
                              "iFieldOffset", layout.offset, "iFieldSize", layout.size, "STextString",
                              text.c_str(), "SDescription", layout.description, "PUserData", row, nullptr);
}

bool isListedType(const AxOption *row)
{
    // Only the low byte is compared, so flag bits above it do not push a row out of the range. The
    // test relies on the codes from AX_TYPE_STRING to AX_TYPE_SELECT lying next to each other.
    int low = typeOf(row) & 0xff;
    return low >= AX_TYPE_STRING && low <= AX_TYPE_SELECT;
}

// One row's field; rows of no listed type get none.
void createRowField(AxComponent *parent, AxOption *row)
{
    RowLayout layout = layoutOf(row);
    axDebug(60, "axCreateOptionParamFields", "title = %s\n", layout.title.c_str());
    // The order decides rows that fit several tests: a boolean gets a check box even with a combo
    // flag, and a row with a combo or list flag gets a combo box even if its base type would
    // otherwise get a text field.
    if (isBoolean(row))
        createCheckBox(parent, row, layout);
    else if (isCombo(row))
        createComboField(parent, row, layout);
    else if (isListedType(row))
        createTextField(parent, row, layout);
}

// The child a walk goes down to: the first child, or the content component
// that takes a container's children (a dialog box's main box).
AxComponent *firstChildOf(AxComponent *component)
{
    AxComponent *child = axGetChild(component);
    if (child) return child;
    AxComponent *content = axGetComponent(component);
    return content && content != component ? axGetChild(content) : nullptr;
}

// The option fields below start: down through first children to the first
// component with user data, then it and its following siblings that carry
// user data.
std::vector<AxComponent *> optionFieldsFrom(AxComponent *start)
{
    // The descent follows first children only, so the option fields must be reachable that way. A
    // start that carries user data itself counts as the first field, and its later siblings are
    // taken with it.
    std::vector<AxComponent *> fields;
    AxComponent *first = start;
    while (first && !axGetUserData(first)) first = firstChildOf(first);
    for (AxComponent *c = first; c; c = axGetNextSibling(c))
        if (axGetUserData(c)) fields.push_back(c);
    return fields;
}

// The cast is unchecked. Siblings of the option fields must therefore carry no user data other
// than an AxOption row.
AxOption *rowOf(AxComponent *field) { return static_cast<AxOption *>(axGetUserData(field)); }

bool isNumericRow(const AxOption *row)
{
    for (int code : {AX_TYPE_INT, AX_TYPE_SHORT, AX_TYPE_LONG, AX_TYPE_FLOAT, AX_TYPE_DOUBLE})
        if (axEqOptionType(typeOf(row), code)) return true;
    return false;
}

// The whole text, blanks around it aside, reads as a number.
bool isNumberText(const char *text)
{
    // strtod skips leading blanks itself, and the loop below skips trailing spaces and tabs. "12 "
    // passes, "12 mm" stops at the m and fails, and empty text fails because nothing was read. The
    // test is the same for integer rows, so "2.5" passes too.
    char *end = nullptr;
    strtod(text, &end);
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') end++;
    return *end == '\0';
}

void writeBack(AxComponent *field)
{
    AxOption *row = rowOf(field);
    std::string text;
    if (isBoolean(row)) {
        int state = 0;
        // A field that cannot report its state or text leaves the variable unchanged.
        if (!axGetToggleState(field, &state)) return;
        // Check boxes are turned into text so that they take the same conversion path as typed
        // values.
        text = state == 1 ? "True" : "False";
    } else {
        char *typed = xaxGetTextString(field);
        if (!typed) return;
        text = typed;
        axFree(typed);
    }
    axDebug(60, "axGetOptionParamFieldsData", "string = %s\n", text.c_str());
    // A text the option cannot take leaves its variable as it was: the
    // conversion would read a word in a number field as 0.
    if (isNumericRow(row) && !isNumberText(text.c_str())) {
        axDebug(30, "axGetOptionParamFieldsData", "not a number: %s\n", text.c_str());
        return;
    }
    // A failed conversion is only logged, and the walk goes on with the remaining fields.
    if (axConvertOptionValue(row, text.c_str()) < 0)
        axDebug(30, "axGetOptionParamFieldsData", "not converted: %s\n", text.c_str());
}

void resetField(AxComponent *field)
{
    AxOption *row = rowOf(field);
    std::string text;
    // A row without a readable variable has nothing to reset to, so its field keeps what it shows.
    if (!valueText(row, &text)) return;
    if (isBoolean(row))
        axSetToggleState(field, axStrCaseCmp(text.c_str(), "True") == 0 ? 1 : 0);
    else if ((hasFlag(row, AX_TYPE_COMBO) && hasFlag(row, AX_TYPE_EDITABLE)) || hasFlag(row, AX_TYPE_LIST))
        axSelectListItem(field, text.c_str());
    else
        axSetTextString(field, text.c_str());
}

int writeBackFrom(AxComponent *start)
{
    // The result 1 means that the fields were visited, not that every text was accepted; 0 comes
    // only from a null start.
    if (!start) return 0;
    for (AxComponent *field : optionFieldsFrom(start)) writeBack(field);
    axDebug(60, "axGetOptionParamFieldsData", "done\n");
    return 1;
}

int resetFrom(AxComponent *start)
{
    if (!start) return 0;
    for (AxComponent *field : optionFieldsFrom(start)) resetField(field);
    return 1;
}

void requireToolkit(void)
{
    if (!axGetTopLevel()) axError(1, "axInitialize should be called.\n");
}

} // namespace

int axCreateOptionParamFields(AxComponent *parent, AxOptions *options)
{
    if (!parent || !axIsCreated(parent) || !options) return 0;
    for (int i = 0; i < options->num_option; i++) {
        AxOption *row = &options->option[i];
        // A hidden row gets no field, so write-back and reset pass over its variable.
        if (hasFlag(row, AX_TYPE_HIDDEN)) continue;
        // A field that could not be created does not stop the loop or change the result.
        createRowField(parent, row);
        axDebug(80, "axCreateOptionParamFields", "done: i = %d\n", i);
    }
    return 1;
}

AxComponent *axCreateOptionDialogBox(const char *name, AxOptions *options, ...)
{
    requireToolkit();
    va_list list;
    va_start(list, options);
    std::vector<AxArg> args;
    // The arguments are gathered and the list is closed before options is tested, so the early
    // return cannot skip va_end.
    axGatherSetArgs(&list, &args);
    va_end(list);
    if (!options) return nullptr;
    AxComponent *dialog = axCreateDialogBoxArg(name, args.data(), int(args.size()));
    if (!dialog) return nullptr;
    axCreateOptionParamFields(dialog, options);
    return dialog;
}

AxComponent *axFindOptionParamField(AxComponent *component, const AxOption *row)
{
    if (!component || !row) return nullptr;
    // The walk starts at the component passed in. Rows match by address, so a copy of a row finds
    // nothing.
    for (AxComponent *field : optionFieldsFrom(component))
        if (axGetUserData(field) == row) return field;
    return nullptr;
}

int axGetOptionParamFieldsData(AxComponent *component) { return writeBackFrom(axGetWindow(component)); }

int axGetOptionParamFieldsDataIn(AxComponent *container) { return writeBackFrom(container); }

int axResetOptionParamFieldsData(AxComponent *component) { return resetFrom(axGetWindow(component)); }

int axResetOptionParamFieldsDataIn(AxComponent *container) { return resetFrom(container); }

void optionDialogCB(AxComponent *component, void *)
{
    int reason = axGetCallbackReason(component);
    // OK writes back before it hides the dialog. Apply writes and leaves it open, while Cancel
    // hides it without writing or resetting, so the variables keep their values.
    if (reason == AX_CR_OK || reason == AX_CR_APPLY) axGetOptionParamFieldsData(component);
    if (reason == AX_CR_OK || reason == AX_CR_CANCEL) axPopdownWindow(component);
}
