#pragma once
// The Windows side of the Dialog class: the native message box and the
// common dialogs run with a Dialog component's settings.

#include "native/windows.h"
#include "toolkit/core/dialog.h"

// Sets the top level's realized flag (a native dialog is about to show).
void axSetRealizedWin(void);
// The native window that owns a dialog of parent: its own, else its
// window's; NULL without a parent.
HWND axDialogOwnerWin(AxComponent *parent);

// The colour and font dialogs: a new text, or NULL when cancelled.
char *xaxChooseColorArch(AxComponent *dialog, AxComponent *parent);
char *xaxChooseFontArch(AxComponent *dialog, AxComponent *parent);
// The file dialogs (mode AX_FILE_SELECTION_...) with the dialog's
// settings: the chosen path, or NULL when cancelled. *filter is the
// 0-based filter to preselect, and comes back as the one chosen.
char *xaxRunFileDialogWin(AxComponent *dialog, AxComponent *parent, int mode, int *filter);

// The yes/no question behind the frame's prompts (axSetQuestionFunc).
int axDialogQuestion(AxComponent *parent, const char *title_key, const char *message_key,
                     const char *argument);
