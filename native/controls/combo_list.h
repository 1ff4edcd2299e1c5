#pragma once
// Between the COMBOBOX class and its drop-down list (class "ComboLBox",
// the list box procedure in drop-down mode). The drop-down list takes
// neither focus nor capture: the combo box holds the capture while the
// list is open and hands it the mouse messages that fall on it.

#include "native/controls/listbox.h"

#define WC_COMBOLBOXA "ComboLBox"

// To the combo box: the user released the button on entry wparam.
#define COMBO_LIST_PICK (WM_USER + 0x0C00)
// To the list: 1 when the pointer is over it or its scroll bar is held,
// for the client point (GET_X_LPARAM, GET_Y_LPARAM) of the list.
#define COMBO_LIST_HIT (WM_USER + 0x0C01)

ATOM controlRegisterComboList(void);
