#pragma once
// Internal to native/print: the frame of the print and page-setup dialogs.
// Built by the layer from its own controls like the message boxes, so the
// same code runs in both back ends; the headless test API answers it by
// setting the controls and pressing OK.

#include <string>

#include "native/dialogs/dialog_internal.h"
#include "native/print/print.h"

struct PrintForm {
    NativeDialogRequest *request;
    HWND window;
    int dpi;
    // Reads the controls; false keeps the dialog up (an entry was refused).
    bool (*accept)(PrintForm *form);
    // A notification from one of the form's controls.
    void (*command)(PrintForm *form, int id, int code);
    void *data;
};

// Pixels at the form's resolution for a length at 96 dots per inch.
int printFormScale(const PrintForm *form, int pixels);
// A child control in the default GUI font; NULL on failure.
HWND printFormAdd(PrintForm *form, const char *control_class, const char *text, DWORD style, int x, int y,
                  int width, int height, int id);
// Shows the form with a client area of width x height (96 dpi units),
// after build made its controls, and runs its modal loop until OK or
// Cancel. 1 when confirmed.
int printFormRun(PrintForm *form, const char *title, int width, int height, void (*build)(PrintForm *form));
// The form of the innermost open dialog of kind (NATIVE_TEST_DIALOG_...).
PrintForm *printFormInnermost(int kind);

std::string printFormText(HWND form, int id);
bool printFormChecked(HWND form, int id);
// Checks one radio button of a group and clears the others.
void printFormCheckRadio(HWND form, const int *ids, int count, int chosen);
// The whole number an edit holds; false when it holds something else.
bool printFormNumber(HWND form, int id, long *value);

// Device modes and printer names in global memory handles.
DEVMODEA printReadDevMode(HGLOBAL handle);
// Stores mode into handle when it has room, else into a new block;
// returns the handle that holds it (NULL when no memory).
HGLOBAL printStoreDevMode(HGLOBAL handle, const DEVMODEA &mode);
void printReadDevNames(HGLOBAL handle, std::string *device, std::string *output);
HGLOBAL printMakeDevNames(const std::string &device, const std::string &output);
