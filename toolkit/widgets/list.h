#pragma once
// Lists: a column of text entries of which one can be selected, over the
// LISTBOX control; and the list operations shared with combo boxes. Every
// operation takes a List, a ComboBox or a composite whose content component
// is one; entries are identified by their position from 0.

#include <cstdarg>

#include "toolkit/core/primitive.h"

struct AxListPart {
    char **list_strings; // LListStrings: NULL-terminated, added at creation
};

// iSelectedListIndex lives in the Primitive part's shared index.
struct AxList {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxListPart list;
};

#define AX_LIST(c) (&reinterpret_cast<AxList *>(c)->list)

extern AxClassRec axListClassRec;
extern AxClassRec *axListClass;

AxComponent *axCreateList(AxComponent *parent, const char *name, ...);
// A List or ComboBox of the class and kind from the keyword pairs in `list`;
// NULL unless `parent` is created and may hold children.
AxComponent *axCreateListKind(AxClassRec *klass, const char *kind, AxComponent *parent, const char *name,
                              va_list *list);
int axListCreate(AxObject *list);
int axListGetParams(AxObject *list);

int axAddListItem(AxComponent *component, const char *text);
int axInsertListItem(AxComponent *component, const char *text, int index);
int axDeleteListItem(AxComponent *component, int index);
int axDeleteAllListItem(AxComponent *component);
int axGetNumListItem(AxComponent *component);
int axGetSelectedListIndex(AxComponent *component);
int axSetSelectedListIndex(AxComponent *component, int index);
int axSelectListItem(AxComponent *component, const char *text);
char *xaxGetSelectedListItem(AxComponent *component);

char *axGetListItem(AxComponent *component, int index);
int axFindListItem(AxComponent *component, const char *text);
int axDeleteListItemByText(AxComponent *component, const char *text);
int axReplaceListItem(AxComponent *component, const char *text, int index);
int axMoveListItem(AxComponent *component, int index, int up);
int axMoveListItemDown(AxComponent *component, int index);
int axMoveListItemUp(AxComponent *component, int index);
int axClearListItems(AxComponent *component);
// With redraw 0 the entries of a List may change many times without the
// list being drawn for each change; redraw 1 draws it once as it then is.
// 0 when the component is not a list.
int axSetListRedraw(AxComponent *component, int redraw);
int axIsList(AxComponent *component);
int axIsComboBox(AxComponent *component);
int axIsComboBoxComponent(AxComponent *component);

// Appends the NULL-terminated strings in order (creation of lists and combo
// boxes); then selects `selected` when it is 0 or more.
void axAddListStrings(AxComponent *list, char **strings, int selected);
