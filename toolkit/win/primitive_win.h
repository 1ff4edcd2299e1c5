#pragma once
// The native side of primitives: initial values, native resources, tool
// tips, enabling and disabling (also of whole subtrees), showing, hiding
// and painting.

#include "toolkit/core/primitive.h"

void axPrimitiveArchInit(AxPrimitiveArch *arch);
int axShowToolTipArch(AxComponent *component);
BOOL EnumDropdownChild(HWND child, LPARAM pointer);
void freeResources(AxComponent *component);
void axFreeThemeBackgroundWin(AxComponent *component);
int axPrimitiveSetSensitiveArch(AxComponent *component, int state);
void axSetSubtreeSensitiveArch(AxComponent *component, int state);
void axSetSiblingsSensitiveArch(AxComponent *first, int state);
int axPrimitiveMapArch(AxComponent *component);
int axPrimitiveUnmapArch(AxComponent *component);
int axBeginPaintWin(AxComponent *component, PAINTSTRUCT *paint);
int axEndPaintWin(AxComponent *component, PAINTSTRUCT *paint);
DWORD axGetVisibleStyleWin(AxComponent *component);
int axIsUserEventAvailableWin(void);
int axIsPostUserEventAvailableWin(void);
// The seams of the classes that come with menus, tool bars and sliders: a
// later class installs what its native side needs.
struct AxPrimitiveSeams {
    int (*map_menu_item)(AxComponent *item);
    int (*unmap_menu_item)(AxComponent *item);
    int (*enable_menu_item)(AxComponent *item, int state);
    int (*enable_tool_item)(AxComponent *item, int state);
    int (*refresh_slider)(AxComponent *slider);
    int (*create_kind)(AxComponent *component); // MenuBar, MenuSeparator, Image
};
void axSetPrimitiveSeams(const AxPrimitiveSeams *seams);
const AxPrimitiveSeams *axGetPrimitiveSeams(void);
