#pragma once
// Text: the editable text controls, one-line fields ("TextField") and
// multi-line areas ("TextArea"). The text is held with LF line ends; the
// native field ends lines in CR LF and is converted in both directions.
// Every operation accepts a Text or a composite whose content component
// is one.

#include "toolkit/core/primitive.h"

struct AxTextPart {
    HFONT font;               // the control's own font, NULL: the GUI font
    char *text_string;        // STextString (LF line ends)
    int32_t editable;         // bEditable
    char *font_name;          // SFontName
    int32_t disable_shortcut; // bDisableShortcut
    int32_t keyboard_type;    // eKeyboardType: 0 normal, 4 digits only, 16 password
};

struct AxText {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxTextPart text;
};
#define AX_TEXT(c) (&reinterpret_cast<AxText *>(c)->text)

#define AX_KEYBOARD_NORMAL 0
#define AX_KEYBOARD_DIGITS 4
#define AX_KEYBOARD_PASSWORD 16

extern AxClassRec axTextClassRec;
extern AxClassRec *axTextClass;

AxComponent *axCreateTextField(AxComponent *parent, const char *name, ...);
AxComponent *axCreateTextArea(AxComponent *parent, const char *name, ...);
int axTextCreate(AxObject *object);
int axTextSetParams(AxObject *object);
int axTextGetParams(AxObject *object);

const char *axGetTextString(AxComponent *component);
char *xaxGetTextString(AxComponent *component);
int axSetTextString(AxComponent *component, const char *text);
int axGetDefaultFieldHeight(int flag);

int axIsText(AxComponent *component);
int axIsTextField(AxComponent *component);
int axIsTextArea(AxComponent *component);
int axIsTextFieldComponent(AxComponent *component);
int axIsTextEditable(AxComponent *component);

int axSetTextSelection(AxComponent *component, int start, int end);
int axSetTextCursorPosition(AxComponent *component, int pos);
int axSelectAllText(AxComponent *component);
int axGetTextCursorPosition(AxComponent *component, int *pos);
int axGetTextSelection(AxComponent *component, int *start, int *end);
int axClearText(AxComponent *component);
int axCopyText(AxComponent *component);
int axCutText(AxComponent *component);
int axPasteText(AxComponent *component);
AxComponent *axClearTextCB(AxComponent *caller, void *text);
AxComponent *axCopyTextCB(AxComponent *caller, void *text);
AxComponent *axCutTextCB(AxComponent *caller, void *text);
AxComponent *axPasteTextCB(AxComponent *caller, void *text);
AxComponent *axSelectAllTextCB(AxComponent *caller, void *text);
