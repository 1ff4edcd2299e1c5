#pragma once
// The one-line string dialog: the value-change and pause dialogs are two
// of them, each built on first use and kept for the program's life.

#include <cstdint>

struct AxComponent;

struct OvStringChangeDialogRec {
    AxComponent *dialog;
    AxComponent *text;
    int reason; // -1 until the dialog is closed
};

// Where a string dialog is kept, with the serial of its component.
struct OvStringChangeDialogSlot {
    OvStringChangeDialogRec *record;
    uint64_t serial;
};

// Builds a one-line string dialog (unit may be NULL).
OvStringChangeDialogRec *stringChangeDialog(const char *title, const char *label, const char *unit,
                                            int offset, int size);
// The slot's dialog, built again (with the texts of the string keys) when
// the toolkit destroyed it; NULL when it cannot be built.
OvStringChangeDialogRec *ovKeptStringChangeDialog(OvStringChangeDialogSlot *slot, const char *title_key,
                                                  const char *label_key, const char *unit, int offset,
                                                  int size);
// Shows it modally (unit and text replace the shown ones when not NULL);
// after OK a new copy of the text (free with axFree), else NULL.
char *ovPopupStringChangeDialog(OvStringChangeDialogRec *record, const char *unit, const char *text);
