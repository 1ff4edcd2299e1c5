/*
 * Supplies the entry points of the format, property and preference dialogs as functions without
 * effect. The getters return null, the popup functions return 0 and the callbacks do nothing. No
 * state is kept, so the order of calls doesn't matter.
 */
#include "app/window/format_dialog.h"

#include "app/command/menu_commands.h"

OvFormatDialogRec *ovGetFormatDialog(OvConfigRec *) { return nullptr; }
OvFormatDialogRec *ovGetPropertyDialog(OvConfigRec *) { return nullptr; }
OvFormatDialogRec *ovGetPreferenceDialog(OvConfigRec *) { return nullptr; }
AxComponent *ovGetFormatDialogWindow(void) { return nullptr; }
AxComponent *ovGetPropertyDialogWindow(void) { return nullptr; }
int ovPopupFormatDialog(OvConfigRec *, const char *) { return 0; }
int ovPopupPropertyDialog(OvConfigRec *, OvWindowRec *, OvWaveRec *) { return 0; }
void ovPopdownFormatDialogCB(AxComponent *, void *) {}
void ovPopupPropertyDialogCB(AxComponent *, void *) {}
void ovPopupPreferenceDialogCB(AxComponent *, void *) {}
