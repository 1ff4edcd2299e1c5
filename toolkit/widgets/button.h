#pragma once
// Buttons: push buttons, check boxes, radio buttons and toggle buttons,
// with toggle states, radio groups and a window's default and cancel
// buttons.

#include "toolkit/widgets/label.h"

struct AxButtonPart {
    int32_t set;            // bSet
    int32_t default_button; // bDefaultButton
    int32_t cancel_button;  // bCancelButton
    int32_t radio_end;      // bRadioEnd
    int32_t destructive;    // bDestructiveButton
};

struct AxButton {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxLabelPart label;
    AxButtonPart button;
};

#define AX_BUTTON(c) (&reinterpret_cast<AxButton *>(c)->button)

extern AxClassRec axButtonClassRec;
extern AxClassRec *axButtonClass;

AxComponent *axCreatePushButton(AxComponent *parent, const char *name, ...);
AxComponent *axCreateCheckBox(AxComponent *parent, const char *name, ...);
AxComponent *axCreateRadioButton(AxComponent *parent, const char *name, ...);
int axIsButton(AxComponent *component);
int axIsToggleKind(AxComponent *component);
int axIsRadioKind(AxComponent *component);
int axGetToggleState(AxComponent *component, int *state);
int axSetToggleState(AxComponent *component, int state);
int axCheckRadioButton(AxComponent *button);
int axGetMnemonic(const char *label, char *text);
int axGetNonMnemonicTitle(AxComponent *component, char *buffer);
AxComponent *axGetFirstRadio(AxComponent *component);
AxComponent *axGetLastRadio(AxComponent *component);
AxComponent *axGetNextRadio(AxComponent *component);
AxComponent *axGetPrevRadio(AxComponent *component);
int axRadioFlagValue(int flag);
// A radio kind joins its group (PRadioGroupParent or its parent) with its
// bRadioEnd; the selection callback checks it and clears the others.
void axJoinRadioGroup(AxComponent *button);
void axRadioSelectCB(AxComponent *button, void *data);
// The native side: the button control and its check.
int axButtonCreateArch(AxComponent *button);
int axButtonSetTitleArch(AxComponent *button);
int axGetToggleStateArch(AxComponent *component);
int axSetToggleStateArch(AxComponent *component);
