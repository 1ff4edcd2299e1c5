#pragma once
// Combo boxes: a text field with a drop-down list, editable or select-only,
// over the COMBOBOX control. The list operations are those of list.h.
//
// The text resources (STextString, bEditable, SFontName, bDisableShortcut,
// eKeyboardType) belong to the text-field class; until that class is in
// the toolkit the combo box holds them itself, in the same order, so that
// deriving from it later changes no field.

#include "toolkit/widgets/list.h"

struct AxComboTextPart {
    HFONT font;               // the control's own font, NULL: the GUI font
    char *text_string;        // STextString
    int32_t editable;         // bEditable
    char *font_name;          // SFontName
    int32_t disable_shortcut; // bDisableShortcut
    int32_t keyboard_type;    // eKeyboardType
};

struct AxComboBoxPart {
    char **list_strings; // LListStrings
    int32_t size;        // iSize: height with the open list, 96 DPI pixels
    int32_t select_only; // bSelectOnly
};

struct AxComboBox {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxComboTextPart text;
    AxComboBoxPart combo;
};

#define AX_COMBO_TEXT(c) (&reinterpret_cast<AxComboBox *>(c)->text)
#define AX_COMBO_BOX(c) (&reinterpret_cast<AxComboBox *>(c)->combo)

extern AxClassRec axComboBoxClassRec;
extern AxClassRec *axComboBoxClass;

AxComponent *axCreateComboBox(AxComponent *parent, const char *name, ...);
int axComboBoxCreate(AxObject *combo);
int axComboBoxSetParams(AxObject *combo);
