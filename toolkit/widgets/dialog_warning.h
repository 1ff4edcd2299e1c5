#pragma once
// The warning the toolkit-built dialogs show when their values cannot be
// taken (margins that leave no room, a wrong page range); the dialog then
// stays open.

#include "toolkit/core/component.h"

void showStandardDialogWarning(AxComponent *parent, const char *title_key, const char *message_key);
