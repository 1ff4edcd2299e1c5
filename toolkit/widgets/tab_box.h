#pragma once
// Tab boxes: a row of tabs over pages; each page is a Box made by
// axAddTabItem, and exactly one page, the selected one, is visible.

#include "toolkit/core/primitive.h"

struct AxTabBoxPart {
    int32_t tab_rect[4];    // left, top, right, bottom of the last rendered pane
    int32_t size;           // iSize
    int32_t selected_index; // iSelectedTabIndex
    int32_t num_item;
};

struct AxTabBox {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxTabBoxPart tab_box;
};

#define AX_TAB_BOX(c) (&reinterpret_cast<AxTabBox *>(c)->tab_box)

extern AxClassRec axTabBoxClassRec;
extern AxClassRec *axTabBoxClass;

AxComponent *axCreateTabBox(AxComponent *parent, const char *name, int size, ...);
AxComponent *axAddTabItem(AxComponent *tab, const char *name, int index, ...);
int axGetSelectedTabIndex(AxComponent *tab);
AxComponent *axGetSelectedTabItem(AxComponent *tab);
int axMapTabItem(AxComponent *tab, int index);
int axMapTabItemDefault(AxComponent *tab, int index);
AxComponent *axGetAncestorTabBox(AxComponent *component);
AxComponent *axFindTabBox(AxComponent *component);
int axIsTabItem(AxComponent *component);
int axHasTabBoxAncestor(AxComponent *component);
int axTabBoxCreate(AxObject *object);
int axTabBoxSetSize(AxComponent *tab);
// Steps of axAddTabItem on their own: the index check and count (selected
// tells whether the index is iSelectedTabIndex), and the page creation
// from a keyword array.
int axAllocTabItemIndex(AxComponent *tab, int index, int *selected);
AxComponent *axCreateTabItemArg(AxComponent *tab, const char *name, const AxArg *args, int count);
