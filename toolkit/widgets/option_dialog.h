#pragma once
// Dialogs built from an option table: one field per row (a check box for a
// boolean, a combo box for a row with a list of choices, a text field
// otherwise), each carrying its row as user data, so that the values can
// be written back into the option variables or the fields reset from them
// without per-option code.

struct AxComponent;
struct AxOption;
struct AxOptions;

// A DialogBox without a parent, filled with the fields of the table; NULL
// when options is NULL. Keyword arguments as axCreateDialogBox takes them.
AxComponent *axCreateOptionDialogBox(const char *name, AxOptions *options, ...);
// 1 after creating the fields (at once for a table without rows); 0 when
// the parent is not created or options is NULL.
int axCreateOptionParamFields(AxComponent *parent, AxOptions *options);
// The field that carries the row, searched from the component's window;
// NULL when none.
AxComponent *axFindOptionParamField(AxComponent *component, const AxOption *row);
// Writes every field's value into its option variable (the fields of the
// component's window, or the ones directly inside the container).
int axGetOptionParamFieldsData(AxComponent *component);
int axGetOptionParamFieldsDataIn(AxComponent *container);
// Sets every field from its option's current value.
int axResetOptionParamFieldsData(AxComponent *component);
int axResetOptionParamFieldsDataIn(AxComponent *container);
// Callback of an option dialog: OK and Apply write the fields back, OK and
// Cancel hide the dialog.
void optionDialogCB(AxComponent *component, void *data);
