/*
 * Declares the conversions between 96-per-inch units and pixels, along with the version, dark mode
 * and help calls. The plain scaling calls use the DPI of the current top level, while those with
 * WindowDPI in their name take a component, so one layout should keep to one kind.
 */
#pragma once
// DPI scaling, dark mode, version tests and help.

#include "native/windows.h"

// Pointers are all that is needed here, so the toolkit's own headers stay out of this one.
struct AxComponent;
struct AxTopLevel;

int axScaleWidthByDPI(int n);
int axScaleHeightByDPI(int n);
int axScaleWidthByDPIWin(AxTopLevel *top_level, int n);
int axScaleHeightByDPIWin(AxTopLevel *top_level, int n);
int axUnscaleWidthByDPI(int n);
int axUnscaleHeightByDPI(int n);
int axPointToPixel(int n);
int axGetScreenWidth96(void);
int axGetScreenHeight96(void);
int axGetSystemDPIX(void);
int axGetSystemDPIY(void);
int axGetWindowDPIX(AxComponent *component);
int axGetWindowDPIY(AxComponent *component);
int axScaleRectByWindowDPIWin(AxComponent *component, RECT *rect);
int axPointToPixelByWindowDPIWin(AxComponent *component, int n);
int axGetScaleFactorWin(AxComponent *component, int rounding);
int axGetScaleStepWin(AxComponent *component);
int axScaleComponentGeometryWin(AxComponent *component);
// Returns a new bitmap that the caller must delete.
HBITMAP axCreateScaledBitmapWin(HWND window, HBITMAP bitmap, int factor, int *width, int *height);
int axCalcSystemDPIWin(int *x, int *y);

int axIsWinNT(void);
int axIsWinXPOrLater(void);
int axIsVistaOrLater(void);
int axIsWin7OrLater(void);
int axIsWin10OrLater(void);
int axIsWin11(void);

int loadDarkModeRelatedFunctions(AxTopLevel *top_level);
int axIsDarkModeSupportedWin(int *full_support);
int axSetAppDarkModeWin(int flag);
int axSetWindowTitleDarkModeWin(HWND window, int flag);
// Keep one window_state per window; a shared one would report the change to the first window only.
int axIsDarkModeChangedMessageWin(UINT message, const char *text, int *window_state);
int axGetDarkModeState(void);
int axAllowDarkModeForWindowWin(HWND window, int flag);
int processDarkMenuBarMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The text stays owned by the cache and is valid until axResetHelp.
const char *axGetHelpFileWin(DWORD *cookie);
int axDisplayHelpArch(AxComponent *component, const char *help_path);
int axDisplayHelp(AxComponent *component, const char *help_path);
const char *axGetHelpPath(AxComponent *component);
int axGetHelpTopDirDefault(char *buffer, int size, int separator);
int axDisplayHelpDefault(AxComponent *component, const char *help_path);
// Forgets the help folder found so far (tests, a changed language).
void axResetHelp(void);
