#pragma once
// Internal to the native layer: hand-offs received by the listener thread,
// delivered on the GUI thread whenever a loop looks for messages.

void nativeInstanceDeliver(void);
// Test hook: the user id peers must have (-1: the process's own).
void nativeInstanceSetExpectedUid(long uid);
// The desktop's preference as the back end reads it at start (no
// announcement: no window exists yet).
void nativeShellSetDesktopDark(int dark);
// 1 when the desktop asks for dark. A theme forced on this process
// ("GTK_THEME", its variant after a colon: "Adwaita:dark") decides alone;
// otherwise the dark variant preferred, or a desktop theme named dark
// ("Adwaita-dark"). Either name may be NULL.
int nativeShellThemeIsDark(int prefer_dark, const char *forced_theme, const char *desktop_theme);
// Releases drops nobody finished (test resets).
void nativeDropReset(void);
