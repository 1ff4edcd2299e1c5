#pragma once
// The edit part of a CBS_DROPDOWN combo box. The combo box takes the
// layer's EDIT class when it is registered; until then it falls back on
// the small single-line field of combo_edit.cpp (class "ComboEdit"): text,
// caret at the end, typing, Backspace, select-all, read-only. Both speak
// the EDIT messages and notifications below.

#include "native/windows.h"

#ifndef EM_GETSEL
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_LIMITTEXT 0x00C5
#define EM_SETREADONLY 0x00CF
#endif
#ifndef EN_SETFOCUS
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#endif
#ifndef ES_AUTOHSCROLL
#define ES_AUTOHSCROLL 0x0080
#define ES_READONLY 0x0800
#endif

#define WC_COMBOEDITA "ComboEdit"

ATOM controlRegisterComboEdit(void);
