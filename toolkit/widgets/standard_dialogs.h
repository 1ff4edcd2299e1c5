#pragma once
// Standard dialogs the toolkit builds from its own components: page setup,
// colour, font and printer. Each dialog is made on its first use, kept for
// later uses and released at exit. Every text comes from the string table.

#include "toolkit/core/component.h"

// The page-setup dialog. Inputs are taken from the pointers that are not
// NULL (orientation: bit 0x10 means landscape); the margins are in
// millimetres. 1 when the user confirmed with OK, the outputs then filled
// (orientation 16 for landscape, 0 for portrait); 0 otherwise, outputs
// untouched. The parent is not read.
int axGetPageSetupDefault(AxComponent *parent, unsigned *paper, unsigned *orientation, double *left,
                          double *right, double *top, double *bottom);

// The colour dialog: the chosen colour's name (the caller frees it with
// axFree), or NULL when not confirmed. initial may be NULL (black).
char *xaxChooseColorDefault(const char *initial);

// The font dialog: the font name composed from family, style and size (the
// caller frees it), or NULL when not confirmed.
char *xaxChooseFontDefault(void);

// The printer dialog. The keyword list may hold "bEnablePageRange",
// "bEnablePageRangeSelection", "bEnablePageRangeCurrent", "iMaxPageRange"
// and "iCurrentPage". On OK: start and end (-2/-2 all, -3/-3 selection,
// the current page twice or -4/-4 for the current page, else the range),
// copies (0 when not positive), collate, double-sided and tumble; the
// result is the printer name (the caller frees it), NULL when not
// confirmed. Any output pointer may be NULL.
char *xaxOpenPrinterDialogDefault(int *start, int *end, int *copies, int *collate, int *double_sided,
                                  int *tumble, const AxArg *args, int count);

// Fills the page-setup slot of the drawing front end's dialog seams with
// the page-setup dialog; the other slots stay as they are.
void axInstallPageSetupSeam(void);
