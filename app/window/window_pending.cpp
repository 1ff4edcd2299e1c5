// Entry points that the label lists and the format dialog fill in.

#include "app/window/window_pending.h"

void ovUpdateLabelList(OvWindowRec *) {}
int ovPopupFormatDialog(OvConfigRec *, const char *) { return 0; }
