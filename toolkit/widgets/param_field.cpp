// The ParamField class: a labelled row built from a Box and ordinary inner
// components, with handlers that keep the row's resources in step with
// what the user does in them.
#include "toolkit/widgets/param_field.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "native/controls/controls.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/combo_box.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/forwarding.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit/win/list_win.h"

namespace {

// Offset of a ParamField member from the start of the whole AxParamField object: the position of
// the part inside the object plus the position of the member inside the part. The parameter table
// needs object-relative offsets, so an offset into the part alone would point at the wrong bytes.
#define FP(field) uint32_t(offsetof(AxParamField, param_field) + offsetof(AxParamFieldPart, field))

// The two access sets differ in AX_PARAM_SET. A parameter marked kCR can be given at creation and
// read back, but is not open to change later, which suits values that decide which inner
// components get built.
const uint32_t kCLR = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;
const uint32_t kCR = AX_PARAM_CREATE | AX_PARAM_GET;

// Each row gives the parameter name, its access flags, the member it lives in and its default
// written as text, with nullptr where there is no default. A parameter opened to setting here also
// needs handling in axParamFieldSetParams, otherwise the stored member changes while the inner
// components keep showing the old value.
const AxParamRec kParamFieldParams[] = {
    {"eFieldType", kCR, FP(field_type), "0"},
    {"bSet", kCLR, FP(set), "1"},
    {"bBorderOn", kCR, FP(border_on), "0"},
    {"iSize", kCR, FP(size), "0"},
    {"bEditable", kCLR, FP(editable), "1"},
    {"bUseCheckBox", kCR, FP(use_check_box), "0"},
    {"bUseDimensionButton", kCR, FP(use_dimension_button), "0"},
    {"iFieldOffset", kCR, FP(field_offset), "0"},
    {"iFieldSize", kCR, FP(field_size), "0"},
    {"iDimensionSize", kCR, FP(dimension_size), "0"},
    {"STextString", kCLR, FP(text_string), nullptr},
    {"LListStrings", kCLR, FP(list_strings), nullptr},
    {"iSelectedListIndex", AX_PARAM_CREATE, FP(selected_list_index), "-1"},
    {"SDimension", kCLR, FP(dimension_text), nullptr},
    {"bShowScale", kCR, FP(show_scale), "0"},
    {"bShowValue", kCR, FP(show_value), "0"},
    {"bTrackCallbackOn", kCLR, FP(track_callback_on), "0"},
    {"iValue", kCLR, FP(value), "0"},
    {"iMinimum", kCLR, FP(minimum), "0"},
    {"iMaximum", kCLR, FP(maximum), "100"},
    {"iPageSize", kCLR, FP(page_size), "100"},
    {"iIncrement", kCLR, FP(increment), "10"},
    {"iPageIncrement", kCLR, FP(page_increment), "100"},
    {"iDecimalPoints", kCLR, FP(decimal_points), "0"},
    {"LFileFilters", kCLR, FP(file_filters), nullptr},
    {"LFileTypes", kCLR, FP(file_types), nullptr},
    {"PFileFilterIndex", kCLR, FP(file_filter_index), nullptr},
    {"SInitialDir", kCLR, FP(initial_dir), nullptr},
    {"SInitialFont", kCLR, FP(initial_font), nullptr},
    {"SInitialColor", kCLR, FP(initial_color), nullptr},
    {"bDisableShortcut", kCR, FP(disable_shortcut), "0"},
    {"bSelectOnly", kCR, FP(select_only), "0"},
    {"eKeyboardType", kCR, FP(keyboard_type), "0"},
};

// Being static storage, this starts with all its function pointers null. xrunDialog tests the
// pointer for the dialog it needs and reports a null one the same way as a cancelled dialog.
AxParamFieldDialogSeams g_seams;

// The longest start value handed to a selection dialog.
const size_t kMaxStartValue = 255;

// AxArg carries every value in one 64-bit integer, so numbers, data pointers and function pointers
// each get a small builder that makes the conversion explicit.
AxArg num(const char *key, int64_t value) { return AxArg{key, value}; }

// Just the address is stored, so the memory behind it must stay valid until the call that receives
// the argument list has returned.
AxArg ptr(const char *key, const void *value)
{
    return AxArg{key, int64_t(reinterpret_cast<intptr_t>(value))};
}

// Function pointers do not convert implicitly to const void *, so they cannot go through ptr. A
// null function is accepted and becomes 0, which happens when the application gave no callback.
template <typename F> AxArg fn(const char *key, F *function)
{
    return AxArg{key, int64_t(reinterpret_cast<intptr_t>(function))};
}

// A range test, so it depends on the track types being consecutive in the enumeration, with
// AX_PARAM_FIELD_TRACK lowest and AX_PARAM_FIELD_TRACK_COMBO highest. A new type numbered between
// them would be treated as a track type everywhere.
bool isTrackType(int type) { return type >= AX_PARAM_FIELD_TRACK && type <= AX_PARAM_FIELD_TRACK_COMBO; }

bool hasText(const char *text) { return text && text[0]; }

// These types get a push button even without SDimension, because the button is what opens their
// selection dialog.
bool hasSelectionButtonType(int type)
{
    return type == AX_PARAM_FIELD_DIRECTORY || type == AX_PARAM_FIELD_OPEN_FILE ||
           type == AX_PARAM_FIELD_SAVE_FILE || type == AX_PARAM_FIELD_COLOR || type == AX_PARAM_FIELD_FONT;
}

AxComponent *asComponent(AxObject *object) { return reinterpret_cast<AxComponent *>(object); }

// The spacing of 7 is more than looks: axParamFieldCreate adds the margin height twice when it
// works out a row's size. The component pointers start as null so that boxAlive and
// paramFieldDestroy give the right answer when creation stops early.
void paramFieldPartInit(AxObject *object)
{
    AxComponent *pf = asComponent(object);
    AxComponentPart *c = &pf->component;
    c->margin_width = c->margin_height = c->spacing = 7;
    c->spacing_on = 1;
    c->orientation = 0;
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    p->box = p->title = p->field = p->value_component = p->dimension = nullptr;
    p->box_serial = 0;
}

// Height of the row's contents without margins. Only the plain track type grows for bShowValue,
// from 37 to 47, because the other track types show their value in a separate component beside the
// bar.
int defaultHeight(const AxParamFieldPart *p)
{
    if (p->field_type == AX_PARAM_FIELD_TRACK) return p->show_value == 1 ? 47 : 37;
    if (p->field_type == AX_PARAM_FIELD_PROGRESS) return 15;
    return 19;
}

// A zero or negative number of decimal points means whole numbers, so the factor is 1 and callers
// can multiply or divide without testing for it.
double scaleOf(int decimal_points) { return decimal_points > 0 ? std::pow(10.0, decimal_points) : 1.0; }

// The value as the value component shows it: divided by 10 to the power
// of the decimal points, with that many digits after the point.
std::string valueText(int value, int decimal_points)
{
    // Example: 1250 with 2 decimal points is divided by 100 and printed as 12.50, while with 0 it
    // prints as 1250. The digits shown stop at 9, but the divisor still uses the full number of
    // decimal points, so the magnitude stays right.
    char buffer[64];
    if (decimal_points <= 0) {
        snprintf(buffer, sizeof buffer, "%d", value);
    } else {
        int digits = decimal_points > 9 ? 9 : decimal_points;
        snprintf(buffer, sizeof buffer, "%.*f", digits, value / scaleOf(decimal_points));
    }
    return buffer;
}

// The typed text as a value; out of the int range it saturates.
int textToValue(const char *text, int decimal_points)
{
    // The inverse of valueText: "12.5" with 2 decimal points gives 1250. Rounding matters because
    // 1.15 times 100 comes out just below 115 in binary floating point and a plain cast would give
    // 114. Null or non-numeric text counts as 0.
    double v = std::round(atof(text ? text : "") * scaleOf(decimal_points));
    // atof accepts "nan" and "inf", and converting a double that int cannot hold is undefined
    // behaviour, so NaN and both limits are dealt with before the cast.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

char *xcomponentText(AxComponent *component)
{
    // A combo box is a Text: this also reads the entry being picked while
    // its selection-change notification runs.
    if (!component) return nullptr;
    // The caller owns the returned string and must release it with axFree or keep it in a member
    // that is freed later, as text_string is.
    return xaxGetTextString(component);
}

void showTextIn(AxComponent *component, const char *text)
{
    // Null text means there is nothing to show and leaves the component as it was. An empty string
    // is a real value and is passed on.
    if (!component || !text) return;
    if (axIsComboBox(component))
        axSetParams(component, "STextString", text, nullptr);
    else
        axSetTextString(component, text);
}

void showValueText(AxComponent *pf)
{
    // Uses p->value, so callers store the new value first. The plain track type has no value
    // component and leaves here without doing anything.
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    if (!p->value_component) return;
    showTextIn(p->value_component, valueText(p->value, p->decimal_points).c_str());
}

// The field, the value and the dimension components follow bSet.
void followSet(AxComponent *pf)
{
    // The title is left out on purpose: it may be the check box itself, and disabling it would
    // leave the user no way to switch the row on again.
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    int flag = p->set ? 1 : 0;
    for (AxComponent *c : {p->field, p->value_component, p->dimension})
        if (c) axSetSensitive(c, flag);
}

// The application may delete the dialog from its callback: the reason is
// reset only on a ParamField that still lives.
void callApplication(AxComponent *pf, AxComponent *caller, int reason)
{
    // With no callback, call_reason is left untouched. The serial is read before the call because
    // afterwards pf may point at freed memory, and the address alone cannot show whether the same
    // component is still there.
    AxCallbackFunc function = pf->component.callback_func;
    if (!function) return;
    uint64_t serial = axGetComponentSerial(pf);
    pf->component.call_reason = reason;
    function(caller, pf->component.callback_data);
    if (axIsComponentAlive(pf, serial)) pf->component.call_reason = -1;
}

// The check box belongs to the row, so its state is copied into bSet here. The application's
// callback is not called for a toggle, and an application that wants the state reads bSet.
void checkBoxToggled(AxComponent *check_box, void *data)
{
    AxComponent *pf = static_cast<AxComponent *>(data);
    int state = 0;
    axGetToggleState(check_box, &state);
    AX_PARAM_FIELD(pf)->set = state ? 1 : 0;
    followSet(pf);
}

void trackBarChanged(AxComponent *track, void *data)
{
    AxComponent *pf = static_cast<AxComponent *>(data);
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    int v = p->value;
    // v starts as the current value, and an unchanged value ends the handler, so the application
    // hears about real changes only. The new value is stored before the text is updated, so if
    // that update sets off valueTextChanged, it finds the values equal and stops there.
    if (!axGetSliderValue(track, &v) || v == p->value) return;
    p->value = v;
    showValueText(pf);
    callApplication(pf, track, AX_CR_VALUE_CHANGED);
}

// Text typed into the value component moves the track bar. A value outside
// the track bar's range is refused: the track bar keeps to its range, iValue
// takes the track bar's value, and Return puts that value back in the text.
void valueTextChanged(AxComponent *component, void *data)
{
    AxComponent *pf = static_cast<AxComponent *>(data);
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    char *text = xcomponentText(component);
    int typed = textToValue(text, p->decimal_points);
    axFree(text);
    int v = typed;
    // The track bar serves as the range check: the value is written to it and read back. With a
    // range of 0 to 20 and 1 decimal point, typing "2.5" gives 25, and the track bar keeps to its
    // range, so v differs from typed.
    if (p->field) {
        axSetSliderValue(p->field, v);
        axGetSliderValue(p->field, &v);
    }
    // The text is corrected on Return and not on other notifications. Rewriting it during typing
    // would disturb an entry whose first digits are still below the minimum, such as the 1 of 15
    // when the minimum is 10.
    if (v != typed && axGetCallbackReason(component) == AX_CR_ACTIVATE)
        showTextIn(component, valueText(v, p->decimal_points).c_str());
    // Compares the value after the track bar has limited it, so typing further beyond the limit
    // does not call the application again and again.
    if (v == p->value) return;
    p->value = v;
    callApplication(pf, pf, AX_CR_VALUE_CHANGED);
}

bool isDirectory(const std::string &path)
{
    // An empty path, a missing entry or one that stat cannot reach all count as not a directory,
    // which makes startValue cut the text back to its parent folder.
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns the address of the member and not its string, so that selectionPressed can free the
// string and clear the member through the same lookup. Types other than font and color share
// initial_dir.
char **startResourceOf(AxParamFieldPart *p)
{
    if (p->field_type == AX_PARAM_FIELD_FONT) return &p->initial_font;
    if (p->field_type == AX_PARAM_FIELD_COLOR) return &p->initial_color;
    return &p->initial_dir;
}

// The value the selection dialog starts from: the type's start resource, or
// the field's current text (a file type's cut back to its folder).
std::string startValue(AxComponent *pf)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    const char *resource = *startResourceOf(p);
    std::string start;
    if (hasText(resource)) {
        start = resource;
    } else {
        // text_string is refreshed from the field first, since the user may have typed since it
        // was last stored. The old copy is owned by the row and must be freed before the pointer
        // is replaced.
        axFree(p->text_string);
        p->text_string = xcomponentText(p->field);
        start = p->text_string ? p->text_string : "";
        bool file = p->field_type == AX_PARAM_FIELD_OPEN_FILE || p->field_type == AX_PARAM_FIELD_SAVE_FILE;
        // A path that names an existing folder is kept whole. Otherwise "/home/a/x.txt" becomes
        // "/home/a", "/x.txt" becomes "/" because the root slash must survive, and "x.txt" becomes
        // an empty string as it has no folder part.
        if (file && !isDirectory(start)) {
            size_t slash = start.rfind('/');
            start = slash == std::string::npos ? std::string() : start.substr(0, slash == 0 ? 1 : slash);
        }
    }
    // The limit is in bytes. With 300 bytes of two-byte characters, byte 255 is the second half of
    // a character, so the cut moves back to 254 and the last character kept is complete.
    if (start.size() > kMaxStartValue) {
        // Cut before a character that would not fit whole (UTF-8).
        size_t cut = kMaxStartValue;
        while (cut > 0 && (static_cast<unsigned char>(start[cut]) & 0xC0) == 0x80) cut--;
        start.resize(cut);
    }
    return start;
}

// Returns the chosen value as a string the caller must free with axFree, or null when the user
// cancelled or no function is installed for this type. The number passed after each argument array
// must match its length, so adding an argument means changing both.
char *xrunDialog(AxComponent *pf, AxComponent *button, const char *start)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    const char *name = axGetName(pf);
    switch (p->field_type) {
    case AX_PARAM_FIELD_OPEN_FILE: {
        const AxArg args[] = {num("bPathMustExist", 1),
                              num("bFileMustExist", 1),
                              ptr("LFileFilters", p->file_filters),
                              ptr("LFileTypes", p->file_types),
                              ptr("PFileFilterIndex", p->file_filter_index),
                              ptr("SInitialDir", start)};
        return g_seams.get_open_file_name ? g_seams.get_open_file_name(button, name, args, 6) : nullptr;
    }
    // Unlike opening, saving accepts a file that does not exist yet and asks before overwriting
    // one that does. It also offers text_string as the file name, separately from the starting
    // folder.
    case AX_PARAM_FIELD_SAVE_FILE: {
        const AxArg args[] = {num("bPathMustExist", 1),         num("bFileMustExist", 0),
                              num("bOverwritePrompt", 1),       ptr("LFileFilters", p->file_filters),
                              ptr("LFileTypes", p->file_types), ptr("PFileFilterIndex", p->file_filter_index),
                              ptr("SInitialDir", start),        ptr("SInitialFileName", p->text_string)};
        return g_seams.get_save_file_name ? g_seams.get_save_file_name(button, name, args, 8) : nullptr;
    }
    case AX_PARAM_FIELD_FONT: {
        const AxArg args[] = {ptr("SInitialFont", start)};
        return g_seams.choose_font ? g_seams.choose_font(button, name, args, 1) : nullptr;
    }
    case AX_PARAM_FIELD_COLOR: {
        const AxArg args[] = {ptr("SInitialColor", start)};
        return g_seams.choose_color ? g_seams.choose_color(button, name, args, 1) : nullptr;
    }
    // Reached by the directory type, which is the selection type without a case of its own.
    default: {
        const AxArg args[] = {num("bPathMustExist", 1), ptr("SInitialDir", start)};
        return g_seams.get_selected_dir_name ? g_seams.get_selected_dir_name(button, name, args, 2) : nullptr;
    }
    }
}

void selectionPressed(AxComponent *button, void *data)
{
    AxComponent *pf = static_cast<AxComponent *>(data);
    if (!axIsCreated(pf)) return;
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    // A button the application labelled for its own use does not open a dialog, even on a file,
    // font or color row. The application gets AX_CR_ACTIVATE and decides what to do.
    if (p->use_dimension_button == 1 && hasText(p->dimension_text)) {
        callApplication(pf, pf, AX_CR_ACTIVATE);
        return;
    }
    // The string must be a named local: the dialog receives its c_str pointer, which has to stay
    // valid for as long as the dialog runs.
    std::string start = startValue(pf);
    // The serial is taken before the dialog because the application can delete the row while the
    // dialog is open. Until the check below has passed, neither pf nor p may be read again.
    uint64_t serial = axGetComponentSerial(pf);
    char *result = xrunDialog(pf, button, start.c_str());
    if (!result) return; // cancelled
    if (!axIsComponentAlive(pf, serial) || !axIsCreated(pf)) {
        axFree(result); // the row went while the dialog ran
        return;
    }
    showTextIn(p->field, result);
    axFree(result);
    // The start resource is used up by a successful choice, so the next press starts from the text
    // now in the field. A cancelled dialog returns earlier and keeps the resource. The pointer is
    // cleared after the free so that it cannot be freed twice.
    char **resource = startResourceOf(p);
    axFree(*resource);
    *resource = nullptr;
    callApplication(pf, pf, AX_CR_VALUE_CHANGED);
}

// The arguments every inner component shares.
void addCommon(AxComponent *pf, std::vector<AxArg> *args)
{
    args->push_back(num("bDisableInitialScaling", pf->component.disable_initial_scaling));
    args->push_back(num("bSpacingOn", pf->component.spacing_on));
}

AxComponent *createIn(AxClassRec *klass, const char *kind, AxComponent *box, const char *name,
                      const std::vector<AxArg> &args)
{
    return axCreateComponentArg(klass, kind, name, box, args.data(), int(args.size()));
}

// The title falls back to the object's name when no title text is given. With bUseCheckBox the
// title is itself the toggle, so bSet gives its starting state and checkBoxToggled receives the
// row as its data. Either way its width is iFieldOffset, which is what lines up the fields of
// several rows.
AxComponent *createTitle(AxComponent *pf, int h)
{
    AxComponentPart *c = &pf->component;
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    const char *title = hasText(c->title) ? c->title : pf->object.name;
    std::vector<AxArg> args = {ptr("STitle", title), num("iWidth", p->field_offset), num("iHeight", h)};
    addCommon(pf, &args);
    if (p->use_check_box == 1) {
        args.push_back(num("bSet", p->set));
        args.push_back(fn("FCallbackFunc", checkBoxToggled));
        args.push_back(ptr("PCallbackData", pf));
        return createIn(axButtonClass, "CheckBox", p->box, "_ParamField_TitleLabel", args);
    }
    args.push_back(num("eAlignment", 0));
    return createIn(axLabelClass, "Label", p->box, "_ParamField_TitleLabel", args);
}

// Hands the application's own callback and data straight to the inner field, so combo and text
// rows notify it without passing through a handler here. Track rows do not use this, because their
// handlers must first bring the bar, the text and iValue into agreement.
void addApplicationLinks(AxComponent *pf, std::vector<AxArg> *args)
{
    AxComponentPart *c = &pf->component;
    args->push_back(ptr("SDescription", c->description));
    args->push_back(fn("FCallbackFunc", c->callback_func));
    args->push_back(ptr("PCallbackData", c->callback_data));
    args->push_back(ptr("PUserData", c->user_data));
    args->push_back(ptr("SHelpPath", c->help_path));
}

AxComponent *createCombo(AxComponent *pf)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    std::vector<AxArg> args = {num("iWidth", p->field_size),
                               num("iHeight", 18),
                               num("bEditable", p->editable),
                               num("bDisableShortcut", p->disable_shortcut),
                               ptr("STextString", p->text_string),
                               ptr("LListStrings", p->list_strings),
                               num("iSelectedListIndex", p->selected_list_index),
                               num("bSelectOnly", p->select_only),
                               num("eKeyboardType", p->keyboard_type)};
    addCommon(pf, &args);
    addApplicationLinks(pf, &args);
    return createIn(axComboBoxClass, "ComboBox", p->box, "_ParamField_ComboBox", args);
}

// Color and font rows show their start resource as the first text. A directory row uses
// SInitialDir when STextString was not given at all; an empty STextString counts as given and is
// kept.
const char *fieldTextOfType(const AxParamFieldPart *p)
{
    if (p->field_type == AX_PARAM_FIELD_COLOR) return p->initial_color;
    if (p->field_type == AX_PARAM_FIELD_FONT) return p->initial_font;
    if (p->field_type == AX_PARAM_FIELD_DIRECTORY && !p->text_string) return p->initial_dir;
    return p->text_string;
}

AxComponent *createTextField(AxComponent *pf)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    std::vector<AxArg> args = {
        num("iWidth", p->field_size),           num("iHeight", 18),
        num("bEditable", p->editable),          num("bDisableShortcut", p->disable_shortcut),
        num("eKeyboardType", p->keyboard_type), ptr("STextString", fieldTextOfType(p))};
    addCommon(pf, &args);
    addApplicationLinks(pf, &args);
    return createIn(axTextClass, "TextField", p->box, "_ParamField_TextField", args);
}

AxComponent *createProgressBar(AxComponent *pf, int h)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    std::vector<AxArg> args = {num("iWidth", p->field_size),
                               num("iHeight", h),
                               ptr("SDescription", pf->component.description),
                               num("iValue", p->value),
                               num("iMinimum", p->minimum),
                               num("iMaximum", p->maximum),
                               num("iIncrement", p->increment)};
    addCommon(pf, &args);
    return createIn(axProgressBarClass, "ProgressBar", p->box, "_ParamField_ProgressBar", args);
}

// An explicit iDimensionSize wins. A negative iFieldSize is read as the room to leave beside the
// bar: with -100 and a spacing of 7 switched on, the width is 100 minus 14, which is 86. In the
// remaining case the width is the same 58 that createDimension uses for its button.
int valueComponentWidth(AxComponent *pf)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    if (p->dimension_size != 0) return p->dimension_size;
    if (p->field_size < 0) {
        int width = -p->field_size;
        if (pf->component.spacing_on == 1) width -= 2 * pf->component.spacing;
        return width;
    }
    return 58;
}

// Builds the track bar and, except for the plain track type, the text or combo component showing
// its value. Both get this file's handlers with the row as data, and those handlers call the
// application. Returns 0 when either component cannot be created.
int createTrackBar(AxComponent *pf, int h)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    AxComponentPart *c = &pf->component;
    int type = p->field_type;
    // For a track combo the selected list entry overrides iValue. With 1 decimal point and "2.5"
    // selected, the value becomes 25. The entries are counted up to the terminating null first, so
    // an index past the end leaves iValue as it was.
    if (type == AX_PARAM_FIELD_TRACK_COMBO && p->list_strings && p->selected_list_index >= 0) {
        int count = 0;
        while (p->list_strings[count]) count++;
        if (p->selected_list_index < count)
            p->value = textToValue(p->list_strings[p->selected_list_index], p->decimal_points);
    }
    std::string text = valueText(p->value, p->decimal_points);
    std::vector<AxArg> args = {num("iWidth", p->field_size),
                               num("iHeight", h),
                               num("bEditable", p->editable),
                               num("bShowScale", p->show_scale),
                               num("bShowValue", type == AX_PARAM_FIELD_TRACK ? p->show_value : 0),
                               num("bTrackCallbackOn", p->track_callback_on),
                               num("iValue", p->value),
                               num("iMinimum", p->minimum),
                               num("iMaximum", p->maximum),
                               num("iPageSize", p->page_size),
                               num("iIncrement", p->increment),
                               num("iPageIncrement", p->page_increment),
                               num("iDecimalPoints", p->decimal_points),
                               ptr("SDescription", c->description),
                               fn("FCallbackFunc", trackBarChanged),
                               ptr("PCallbackData", pf),
                               ptr("PUserData", c->user_data),
                               ptr("SHelpPath", c->help_path)};
    addCommon(pf, &args);
    p->field = axCreateSliderArg("TrackBar", p->box, "_ParamField_TrackBar", args.data(), int(args.size()));
    if (!p->field) return 0;
    // A value outside the range starts where the track bar puts it.
    axSetSliderValue(p->field, p->value);
    axGetSliderValue(p->field, &p->value);
    // The text is made from the value read back from the track bar, so the two components start in
    // agreement even when iValue lay outside the range.
    text = valueText(p->value, p->decimal_points);
    if (type == AX_PARAM_FIELD_TRACK) return 1;
    std::vector<AxArg> value_args = {num("iWidth", valueComponentWidth(pf)),
                                     num("iHeight", 18),
                                     num("bDisableShortcut", p->disable_shortcut),
                                     num("eKeyboardType", 4),
                                     ptr("STextString", text.c_str()),
                                     ptr("SDescription", c->description),
                                     ptr("SHelpPath", c->help_path),
                                     fn("FCallbackFunc", valueTextChanged),
                                     ptr("PCallbackData", pf)};
    addCommon(pf, &value_args);
    if (type == AX_PARAM_FIELD_TRACK_TEXT) {
        p->value_component =
            createIn(axTextClass, "TextField", p->box, "_ParamField_TrackBarTextField", value_args);
    } else {
        // The combo form is the text form with two more arguments, so the shared list is built
        // once and extended here.
        value_args.push_back(ptr("LListStrings", p->list_strings));
        value_args.push_back(num("iSelectedListIndex", p->selected_list_index));
        p->value_component =
            createIn(axComboBoxClass, "ComboBox", p->box, "_ParamField_TrackBarComboBox", value_args);
    }
    return p->value_component ? 1 : 0;
}

int createField(AxComponent *pf, int h)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    if (isTrackType(p->field_type)) return createTrackBar(pf, h);
    if (p->field_type == AX_PARAM_FIELD_COMBO)
        p->field = createCombo(pf);
    else if (p->field_type == AX_PARAM_FIELD_PROGRESS)
        p->field = createProgressBar(pf, h);
    else
        p->field = createTextField(pf);
    return p->field ? 1 : 0;
}

// The last component in the row: a push button, a plain label or nothing. It runs after
// createField, so the default width stored for a button here does not affect the width already
// chosen for a track row's value component.
int createDimension(AxComponent *pf, int h)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    int type = p->field_type;
    bool button =
        hasSelectionButtonType(type) || (p->use_dimension_button == 1 && hasText(p->dimension_text));
    std::vector<AxArg> args;
    addCommon(pf, &args);
    if (button) {
        // SDimension is the first choice for the button's label. Without it, directory rows use
        // their own string, and file, font and color rows share the other one.
        const char *label = hasText(p->dimension_text)         ? p->dimension_text
                            : type == AX_PARAM_FIELD_DIRECTORY ? axGetString("AX_DIR_SELECTION_BUTTON")
                                                               : axGetString("AX_FILE_SELECTION_BUTTON");
        // Stored in the member and not just used locally, so a later read of iDimensionSize
        // reports the width really used.
        if (p->dimension_size == 0) p->dimension_size = 58;
        args.insert(args.end(), {ptr("STitle", label), num("iWidth", p->dimension_size), num("iHeight", h),
                                 fn("FCallbackFunc", selectionPressed), ptr("PCallbackData", pf)});
        p->dimension = createIn(axButtonClass, "PushButton", p->box, "_ParamField_DimensionLabel", args);
        return p->dimension ? 1 : 0;
    }
    // Having no dimension text is normal, so this reports success. Track rows do not get a plain
    // label here, though they can still have a button.
    if (isTrackType(type) || !hasText(p->dimension_text)) return 1;
    args.insert(args.end(), {ptr("STitle", p->dimension_text), num("eAlignment", 0),
                             num("iWidth", p->dimension_size), num("iHeight", h)});
    p->dimension = createIn(axLabelClass, "Label", p->box, "_ParamField_DimensionLabel", args);
    return p->dimension ? 1 : 0;
}

// A row as high as the field's window below the row's top margin: a combo
// box is as high as its font needs, which at a large scale can be more
// than a row with narrow margins gives it, and the row would cut it.
void fitRowToField(AxComponent *pf)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    HWND field = p->field ? axGetWindowHandleWin(p->field) : nullptr;
    RECT r{};
    if (!p->box || !field || !GetWindowRect(field, &r)) return;
    AxComponentPart &row = p->box->component;
    // Example: a field window 30 high with a top margin of 7 needs 37, so a row of 33 grows to 37.
    // A row already high enough is not shrunk, and a row height of 0 or less is not a fixed height
    // and is left alone.
    const int need = (r.bottom - r.top) + row.margin_height;
    if (row.height <= 0 || need <= row.height) return;
    row.height = need;
    if (row.current_height > 0) row.current_height = need;
}

int createBox(AxComponent *pf)
{
    AxComponentPart *c = &pf->component;
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    // The box is created under the row's parent, not under the row itself, and carries the row's
    // name. This is why the row must delete the box explicitly and check that it still lives. The
    // trailing nullptr ends the argument list.
    p->box = axCreateBox(axGetParent(pf), pf->object.name, p->size, "bDisableInitialScaling",
                         c->disable_initial_scaling, "eOrientation", 0, "iMarginWidth", c->margin_width,
                         "iMarginHeight", c->margin_height, "iSpacing", c->spacing, "bBorderOn", p->border_on,
                         "bVisible", c->visible, nullptr);
    p->box_serial = axGetComponentSerial(p->box);
    return p->box ? 1 : 0;
}

// The box can be deleted from outside, for example along with its parent, which leaves p->box
// dangling. The serial stored in createBox tells the original box from anything later placed at
// the same address, so this check comes before each use that can follow creation by some time.
bool boxAlive(AxComponent *pf)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    return p->box && axIsComponentAlive(p->box, p->box_serial);
}

int paramFieldDestroy(AxObject *object)
{
    AxComponent *pf = asComponent(object);
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    // Deletion can start from either side. When the box is already gone or is being destroyed,
    // deleting it again must be avoided. Afterwards the pointers are cleared, so later calls find
    // no box and do nothing.
    if (boxAlive(pf) && !axIsComponentDestroying(p->box)) axDeleteComponent(p->box);
    p->box = p->title = p->field = p->value_component = p->dimension = nullptr;
    pf->component.content_component = nullptr;
    return 1;
}

// The strings array must end with a null pointer. An array holding nothing but that null empties
// the list.
void replaceListEntries(AxComponent *combo, char **strings)
{
    axDeleteAllListItem(combo);
    for (int i = 0; strings[i]; i++) axAddListItem(combo, strings[i]);
}

// All track parameters are sent on each call, changed or not. The range goes out before the value
// is set again and read back, so the value is limited by the new range, and the text is written
// last from the result.
void sendTrackParams(AxComponent *pf)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    axSetParams(p->field, "iMinimum", p->minimum, "iMaximum", p->maximum, "iPageSize", p->page_size,
                "iIncrement", p->increment, "iPageIncrement", p->page_increment, "iDecimalPoints",
                p->decimal_points, "bTrackCallbackOn", p->track_callback_on, "iValue", p->value, nullptr);
    // A value outside the range stays where the track bar puts it.
    axSetSliderValue(p->field, p->value);
    axGetSliderValue(p->field, &p->value);
    showValueText(pf);
}

// Changes are found by comparing with the saved copy. The range is sent before the value so that a
// call raising both, such as a maximum from 100 to 200 and a value to 150, sets the value when the
// bar already accepts it.
void sendProgressParams(AxComponent *pf, const AxParamFieldPart *old)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    if (p->minimum != old->minimum || p->maximum != old->maximum || p->increment != old->increment)
        axSetParams(p->field, "iMinimum", p->minimum, "iMaximum", p->maximum, "iIncrement", p->increment,
                    nullptr);
    if (p->value != old->value) axSetProgressBarValue(p->field, p->value);
}

int sensitiveSlot(AxComponent *pf, int flag)
{
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    if (!boxAlive(pf)) return 0;
    // Enabling the box must not bring back the field of a row whose check box is off, so bSet is
    // applied again afterwards. Disabling needs no such step.
    axSetSensitive(p->box, flag);
    if (p->use_check_box == 1 && flag == 1) followSet(pf);
    return 1;
}

// Looks the box up afresh on each call and gives null once it has gone, so the forwarded methods
// do not work on a stale pointer.
AxComponent *boxOf(AxComponent *pf) { return boxAlive(pf) ? AX_PARAM_FIELD(pf)->box : nullptr; }

// The row has no window of its own to act on, so its methods are passed to the box. Sensitivity
// has its own function because it must also respect bSet.
const AxComponentMethods kParamFieldMethods =
    axForwardedMethods<boxOf>([](AxComponent *pf) { return axMapComponent(boxOf(pf)); },
                              [](AxComponent *pf) { return axUnmapComponent(boxOf(pf)); }, sensitiveSlot);

} // namespace

// The parameter count is computed from the table, so a new row in the table needs no change here.
// The row is marked as having neither layout nor window, since its box stands in for it in the
// parent.
AxClassRec axParamFieldClassRec = {
    .name = "ParamField",
    .superclass = &axComponentClassRec,
    .object_size = int32_t(sizeof(AxParamField)),
    .param_count = int32_t(sizeof(kParamFieldParams) / sizeof(kParamFieldParams[0])),
    .params = kParamFieldParams,
    .part_init = paramFieldPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = axParamFieldCreate,
    .destroy = paramFieldDestroy,
    .set_params = axParamFieldSetParams,
    .get_params = axParamFieldGetParams,
    .layout_flag = 0, // its Box takes the room
    .window_flag = 0,
    .container_flag = 1,
    .methods = kParamFieldMethods,
};
AxClassRec *axParamFieldClass = &axParamFieldClassRec;

AxComponent *axCreateParamField(AxComponent *parent, const char *name, int size, ...)
{
    va_list list;
    va_start(list, size);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    // The argument list has been closed by this point, so a refused parent can return directly.
    // The parent must exist, be created already and be able to hold children, because creation
    // places the box in it at once.
    if (!parent || !axIsCreated(parent) || !axIsCompositeComponent(parent)) return nullptr;
    args.push_back(num("iSize", size));
    return axCreateComponentArg(axParamFieldClass, nullptr, name, parent, args.data(), int(args.size()));
}

int axParamFieldCreate(AxObject *object)
{
    AxComponent *pf = asComponent(object);
    AxComponentPart *c = &pf->component;
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    int h = defaultHeight(p);
    c->x = c->y = 0;
    AxComponent *parent = axGetParent(pf);
    if (parent && parent->component.orientation != 0) {
        c->width = 0;
        // Example: a combo row is 19 high and has margins of 7, so a size of 0 becomes 33. This
        // happens only under a parent with a nonzero orientation, where the size is a height; in
        // the other case it is a width and 0 is passed on. It must come before createBox, which
        // reads p->size.
        if (p->size == 0) p->size = h + (c->spacing_on == 1 ? 2 * c->margin_height : 0);
        c->height = p->size;
    } else {
        c->width = p->size;
        c->height = 0;
    }
    c->current_width = c->width;
    c->current_height = c->height;
    if (!createBox(pf)) return 0;
    p->title = createTitle(pf, h);
    // The components are created in the order they appear in the row: title, field, dimension. The
    // first failure stops the chain and fails the creation.
    if (!p->title || !createField(pf, h) || !createDimension(pf, h)) return 0;
    // Has to wait until the field exists, as it measures the field's real window.
    fitRowToField(pf);
    c->content_component = p->field;
    c->window = axGetWindow(parent);
    // Without a check box bSet does not disable anything, so the components stay enabled whatever
    // its value is.
    if (p->use_check_box == 1) followSet(pf);
    return 1;
}

int axParamFieldSetParams(AxObject *object)
{
    AxComponent *pf = asComponent(object);
    // The saved object holds the parameters as they were before this call, and the steps below
    // find what changed by comparing with it. Strings and lists are compared by pointer, not by
    // content. A row without a living box has nothing to update and still reports success.
    const AxParamField *saved = static_cast<const AxParamField *>(axGetSavedObject(object));
    if (!saved || !axIsCreated(pf) || !boxAlive(pf)) return 1;
    const AxParamFieldPart *old = &saved->param_field;
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    AxComponentPart *c = &pf->component;
    if (c->title && c->title != saved->component.title) axSetParams(p->title, "STitle", c->title, nullptr);
    if (p->field && p->text_string && p->text_string != old->text_string)
        showTextIn(p->field, p->text_string);
    // A new list replaces the entries; calls that leave it alone keep the
    // user's choice.
    if (p->field && p->list_strings && p->list_strings != old->list_strings && axIsComboBox(p->field))
        replaceListEntries(p->field, p->list_strings);
    if (p->dimension && p->dimension_text && p->dimension_text != old->dimension_text)
        axSetParams(p->dimension, "STitle", p->dimension_text, nullptr);
    if (p->field_type == AX_PARAM_FIELD_DIRECTORY && p->initial_dir && p->initial_dir != old->initial_dir)
        showTextIn(p->field, p->initial_dir);
    // The check box and the components it controls are changed together, because setting bSet from
    // code does not come through the user's click.
    if (p->use_check_box == 1 && p->set != old->set) {
        axSetToggleState(p->title, p->set);
        followSet(pf);
    }
    if (p->editable != old->editable && p->field) axSetParams(p->field, "bEditable", p->editable, nullptr);
    // Sent without looking for changes: the value has to be checked against the range again
    // whenever either may have moved.
    if (isTrackType(p->field_type) && p->field) sendTrackParams(pf);
    if (p->field_type == AX_PARAM_FIELD_PROGRESS && p->field) sendProgressParams(pf, old);
    return 1;
}

// Brings the members up to date with what the user has done before the values are read. Track and
// progress rows refresh iValue and return that call's result; the rest replace text_string with
// the field's current text. Returns 0 when the row is not created or its box is gone.
int axParamFieldGetParams(AxObject *object)
{
    AxComponent *pf = asComponent(object);
    AxParamFieldPart *p = AX_PARAM_FIELD(pf);
    if (!axIsCreated(pf) || !boxAlive(pf) || !p->field) return 0;
    if (isTrackType(p->field_type)) return axGetSliderValue(p->field, &p->value);
    if (p->field_type == AX_PARAM_FIELD_PROGRESS) return axGetProgressBarValue(p->field, &p->value);
    axFree(p->text_string);
    p->text_string = xcomponentText(p->field);
    return 1;
}

int axIsParamField(AxComponent *component) { return axIsKindOf(component, "ParamField"); }

void axSetParamFieldDialogSeams(const AxParamFieldDialogSeams *seams)
{
    // The structure is copied, so the caller's own may go away afterwards. Passing null clears all
    // the functions, and the selection buttons then behave as if each dialog had been cancelled.
    g_seams = seams ? *seams : AxParamFieldDialogSeams{};
}

AxParamFieldDialogSeams axGetParamFieldDialogSeams(void) { return g_seams; }

int axGetParamFieldTitleOffset(int minimum, const char *const *titles)
{
    // Room between a title and its value.
    constexpr int kTitleGap = 8;
    // Finds one iFieldOffset that fits a whole group of rows. With a minimum of 60 and titles 40
    // and 75 wide, the candidates are 48 and 83, so the result is 83. The array ends with a null
    // pointer, and a null array gives the minimum back.
    int offset = minimum;
    for (int i = 0; titles && titles[i]; i++)
        offset = std::max(offset, axGetControlStringWidth(titles[i]) + kTitleGap);
    return offset;
}
