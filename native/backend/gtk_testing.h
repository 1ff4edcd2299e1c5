#pragma once
// Test hooks of the GTK back end. Text committed by the input method of a
// top-level window, as a real input method delivers it (no display
// server offers one under Xvfb). 1 when the window is one of the back
// end's.

#include "native/win_types.h"

int nativeGtkTestCommitText(HWND top_level, const char *text);
// The X window of a top-level window of the back end (0 for any other), so
// that a test asks the X server itself where the window is.
unsigned long nativeGtkTestXWindow(HWND top_level);
// The resolution GTK's own widgets (the choosers) give their text now, in
// dots per inch; 0 off the GTK back end.
int nativeGtkTestTextDpi(void);
