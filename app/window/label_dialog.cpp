/*
 * Hands out a file-local dialog pointer that starts null and is not assigned here, so callers must
 * accept null.
 */
#include "app/window/label_dialog.h"

namespace {
OvLabelDialogRec *labelDialog = nullptr;
} // namespace

OvLabelDialogRec *ovGetLabelDialog(void) { return labelDialog; }

void ovPopupLabelDialog(OvWindowRec *, int) {}

void setLabelInsertText(OvLabelDialogRec *, OvWindowRec *, int) {}

void ovPopdownLabelInsertDialog(AxComponent *, void *) {}
