#pragma once
// Native child controls of components: made in the nearest ancestor's
// native window at the component's position, with its id and the GUI font.

#include "native/windows.h"

struct AxComponent;

HWND axCreateControlWin(AxComponent *component, const char *class_name, const char *text, DWORD style);
// STitle when set, else the object name, else "".
const char *axControlTextWin(AxComponent *component);
