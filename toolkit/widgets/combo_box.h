#pragma once
// Combo boxes: a text field with a drop-down list, editable or select-only,
// over the COMBOBOX control. The class derives from Text, whose part and
// text operations it shares; the list operations are those of list.h.

#include "toolkit/widgets/list.h"
#include "toolkit/widgets/text_field.h"

struct AxComboBoxPart {
    char **list_strings; // LListStrings
    int32_t size;        // iSize: height with the open list, 96 DPI pixels
    int32_t select_only; // bSelectOnly
};

struct AxComboBox {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxTextPart text;
    AxComboBoxPart combo;
};

#define AX_COMBO_BOX(c) (&reinterpret_cast<AxComboBox *>(c)->combo)

extern AxClassRec axComboBoxClassRec;
extern AxClassRec *axComboBoxClass;

AxComponent *axCreateComboBox(AxComponent *parent, const char *name, ...);
int axComboBoxCreate(AxObject *combo);
int axComboBoxSetParams(AxObject *combo);
// 1 when the keyboard focus is in the combo box (its text part included):
// a Return there reached the dialog's default button from this field.
int axIsComboBoxFocused(AxComponent *combo);
