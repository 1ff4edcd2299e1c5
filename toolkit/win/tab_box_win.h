#pragma once
// The native side of tab boxes: the tab control, its tabs, its selection
// and the pages' background.

#include "native/windows.h"

struct AxComponent;

int axTabBoxCreateArch(AxComponent *tab);
int axAddTabItemArch(AxComponent *page, int index);
// The tab control's selection (-1 when none) and moving it without
// notifications.
int axGetTabSelectionArch(AxComponent *tab);
int axSetTabSelectionArch(AxComponent *tab, int index);
int axRedrawTabThemeBackgroundWin(AxComponent *tab);
int axUpdateTabThemeBackgroundBrushWin(AxComponent *tab, AxComponent *component);
int axCopyTabThemeBackgroundWin(AxComponent *tab, AxComponent *component);
// Installs the tab boxes' part of the window procedure (tab clicks).
void axInstallTabBoxSeamsWin(void);
