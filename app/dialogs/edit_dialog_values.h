#pragma once
// What the edit dialogs share: reading the numbers typed into them, the
// parameter message for one that is wrong, whether a kept dialog still
// lives, and the window and settings a dialog works on. A dialog's
// numbers are checked before any edit starts: a text that is no number,
// or a number out of range, gives the parameter message and no edit.

#include <cstdint>

struct AxComponent;
struct OvWaveStateRec;
struct OvWindowRec;

// The points of one document fit the plug-ins' 32-bit counts.
constexpr int64_t kOvMaxDocumentPoints = 2147483647;

// The whole text, blanks around it aside, as a number; false for an empty
// text or one with anything else in it.
bool ovReadDialogNumber(const char *text, double *value);
// The text of a component as a number.
bool ovComponentNumber(AxComponent *component, double *value);
// Whether a kept dialog is still the one built with serial: the toolkit
// destroys the dialogs when the program closes every window.
bool ovIsDialogAlive(AxComponent *dialog, uint64_t serial);
// "The value of `%s' is invalid." over the dialog, naming the field.
void ovShowParameterError(AxComponent *dialog, AxComponent *field);
// The engine state of the window's document, or the program's.
OvWaveStateRec *ovDialogWaveState(OvWindowRec *window);
bool ovDialogWindowHasWave(OvWindowRec *window);
// A NULL-ended list of texts as the toolkit's list parameter takes it.
char **ovDialogListArg(const char *const *list);
