#pragma once
// DialogBox: the toolkit's standard dialog, a frame holding a main box for
// the application's contents and a row of standard buttons that all report
// to the dialog box's callback with their own call reason.

#include "toolkit/core/component.h"

struct AxDialogBoxPart {
    AxComponent *frame;
    AxComponent *main_box;
    AxComponent *unused; // stays NULL
    AxComponent *button_box;
    AxComponent *buttons[3];
    int32_t popup_style;         // ePopupStyle
    int32_t close_style;         // eCloseStyle
    int32_t button_type;         // eDialogBoxButtonType
    int32_t resizable;           // bResizable
    int32_t iconifiable;         // bIconfiable
    int32_t simplifiable;        // bSimplifiable
    int32_t help_button_visible; // bHelpButtonVisible
    void *parent_window;         // PParentWindow
    void *system_window;         // PSystemWindow
};

struct AxDialogBox {
    AxObject object;
    AxComponentPart component;
    AxDialogBoxPart dialog_box;
};

#define AX_DIALOG_BOX(c) (&reinterpret_cast<AxDialogBox *>(c)->dialog_box)

extern AxClassRec axDialogBoxClassRec;
extern AxClassRec *axDialogBoxClass;

AxComponent *axCreateDialogBox(const char *name, ...);
AxComponent *axCreateDialogBoxArg(const char *name, const AxArg *args, int count);
int axIsDialogBox(AxComponent *component);
// The call reason of a dialog box's button by its name (AX_CR_OK ...),
// AX_CR_ACTIVATE for other names.
int axDialogBoxButtonReason(const char *name);
