#pragma once
// ParamField: the labelled input row of dialogs. A title (or a check box
// that switches the row on and off), one field (text field, combo box,
// track bar with its value shown beside it, or progress bar) and an
// optional unit label or selection button, all held in a Box of their own.
// The ParamField owns no window: its component methods go to the Box, and
// its content component is the field, so the text and slider operations
// work on the ParamField directly.
#include "toolkit/core/component.h"

// Field types (eFieldType).
#define AX_PARAM_FIELD_TEXT 0
#define AX_PARAM_FIELD_COMBO 1
#define AX_PARAM_FIELD_DIRECTORY 3
#define AX_PARAM_FIELD_OPEN_FILE 4
#define AX_PARAM_FIELD_SAVE_FILE 5
#define AX_PARAM_FIELD_COLOR 7
#define AX_PARAM_FIELD_FONT 8
#define AX_PARAM_FIELD_TRACK 10
#define AX_PARAM_FIELD_TRACK_TEXT 11
#define AX_PARAM_FIELD_TRACK_COMBO 12
#define AX_PARAM_FIELD_PROGRESS 15

struct AxParamFieldPart {
    AxComponent *box;
    AxComponent *title; // Label or CheckBox
    AxComponent *field;
    AxComponent *value_component; // text field or combo box beside a track bar
    AxComponent *dimension;       // Label or selection push button
    int32_t field_type;           // eFieldType
    int32_t set;                  // bSet
    int32_t border_on;            // bBorderOn
    int32_t size;                 // iSize
    int32_t editable;             // bEditable
    int32_t use_check_box;        // bUseCheckBox
    int32_t use_dimension_button; // bUseDimensionButton
    int32_t field_offset;         // iFieldOffset
    int32_t field_size;           // iFieldSize
    int32_t dimension_size;       // iDimensionSize
    char *text_string;            // STextString
    char **list_strings;          // LListStrings
    int32_t selected_list_index;  // iSelectedListIndex
    char *dimension_text;         // SDimension
    int32_t show_scale;           // bShowScale
    int32_t show_value;           // bShowValue
    int32_t track_callback_on;    // bTrackCallbackOn
    int32_t value;                // iValue
    int32_t minimum;              // iMinimum
    int32_t maximum;              // iMaximum
    int32_t page_size;            // iPageSize
    int32_t increment;            // iIncrement
    int32_t page_increment;       // iPageIncrement
    int32_t decimal_points;       // iDecimalPoints
    char **file_filters;          // LFileFilters
    char **file_types;            // LFileTypes
    void *file_filter_index;      // PFileFilterIndex
    char *initial_dir;            // SInitialDir
    char *initial_font;           // SInitialFont
    char *initial_color;          // SInitialColor
    int32_t disable_shortcut;     // bDisableShortcut
    int32_t select_only;          // bSelectOnly
    int32_t keyboard_type;        // eKeyboardType
    uint64_t box_serial;          // the Box's serial, to know it is still alive
};

struct AxParamField {
    AxObject object;
    AxComponentPart component;
    AxParamFieldPart param_field;
};

#define AX_PARAM_FIELD(c) (&reinterpret_cast<AxParamField *>(c)->param_field)

extern AxClassRec axParamFieldClassRec;
extern AxClassRec *axParamFieldClass;

AxComponent *axCreateParamField(AxComponent *parent, const char *name, int size, ...);
int axParamFieldCreate(AxObject *object);
int axParamFieldSetParams(AxObject *object);
// Reads the field's current value or text into iValue or STextString.
int axParamFieldGetParams(AxObject *object);
int axIsParamField(AxComponent *component);
// The field offset at which each of the titles (a NULL-ended list) shows in
// full before its value, in the controls' font; never less than minimum.
int axGetParamFieldTitleOffset(int minimum, const char *const *titles);

// The standard dialogs behind the selection button; they come with the
// dialog front ends. Each returns a new text the caller frees with axFree,
// or NULL when cancelled; an empty slot answers as a cancelled dialog.
struct AxParamFieldDialogSeams {
    char *(*get_selected_dir_name)(AxComponent *parent, const char *title, const AxArg *args, int count);
    char *(*get_open_file_name)(AxComponent *parent, const char *title, const AxArg *args, int count);
    char *(*get_save_file_name)(AxComponent *parent, const char *title, const AxArg *args, int count);
    char *(*choose_color)(AxComponent *parent, const char *name, const AxArg *args, int count);
    char *(*choose_font)(AxComponent *parent, const char *name, const AxArg *args, int count);
};
void axSetParamFieldDialogSeams(const AxParamFieldDialogSeams *seams);
AxParamFieldDialogSeams axGetParamFieldDialogSeams(void);
