#pragma once
// A test hook of the GTK back end: text committed by the input method of a
// top-level window, as a real input method delivers it (no display
// server offers one under Xvfb). 1 when the window is one of the back
// end's.

#include "native/win_types.h"

int nativeGtkTestCommitText(HWND top_level, const char *text);
