#pragma once
// The native side of Text: the EDIT control, its font, and the text in
// both directions with the newline conversion.

struct AxComponent;

int axTextCreateArch(AxComponent *text);
int axSetTextFontArch(AxComponent *text);
int axSetTextStringArch(AxComponent *text);
int axGetTextStringArch(AxComponent *text);
int axSetTextEditableArch(AxComponent *text);
// Combo boxes (a subclass of Text): STextString becomes the selected
// entry's text (NULL when none); the entry equal to STextString (case
// ignored) is selected, 0 when there is none.
int axGetSelectedComboTextArch(AxComponent *text);
int axSelectComboTextArch(AxComponent *text);
// Sends an EM_ or WM_ message to the control; 0 without one.
long axSendTextMessageArch(AxComponent *text, unsigned message, unsigned long wparam, long lparam);

// Newline conversion; each returns a new string the caller frees (NULL
// for NULL). LF becomes CR LF (also after a CR); CR LF becomes LF, a lone
// CR stays.
char *axConvertLFToCRLF(const char *text);
char *axConvertCRLFToLF(const char *text);
