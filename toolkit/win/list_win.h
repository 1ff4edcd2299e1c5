#pragma once
// The native side of lists and combo boxes: the LISTBOX and COMBOBOX
// controls, and one message per list operation, sent as the list-box or
// the combo-box message of the same meaning.

#include "native/windows.h"

struct AxComponent;

enum AxListOp {
    AX_LIST_APPEND,
    AX_LIST_INSERT,
    AX_LIST_DELETE,
    AX_LIST_DELETE_ALL,
    AX_LIST_COUNT,
    AX_LIST_GET_SELECTED,
    AX_LIST_SELECT,
    AX_LIST_FIND_EXACT,
    AX_LIST_TEXT_LENGTH,
    AX_LIST_TEXT,
};

// Sends the operation to the list's control (a List or a ComboBox, not a
// composite); -1 when it has no control.
LRESULT axSendListMessageWin(AxComponent *list, AxListOp op, WPARAM wparam, LPARAM lparam);
// Redraws the list's control at once.
void axUpdateListWin(AxComponent *list);
// WM_SETREDRAW to the list's control; turned on again, the control is
// redrawn at once.
void axSetListRedrawWin(AxComponent *list, int redraw);

int axListCreateArch(AxComponent *list);
int axComboBoxCreateArch(AxComponent *combo, int select_only, int height);
// The combo box's edit part made read-only (editable 0) or writable; 0 when
// the control has no edit part.
int axComboBoxSetEditableArch(AxComponent *combo, int editable);
