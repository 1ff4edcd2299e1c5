#pragma once
// The label dialog: one modal dialog for the program that inserts a new
// point label at the cursor or changes an existing label of a window (its
// time, end time, symbol text, data text and channel). It is built on first
// use and remembers the window and label of its last opening.

struct AxComponent;
struct OvWindowRec;

struct OvLabelDialogRec {
    AxComponent *dialog; // "labelDialog"
    AxComponent *time_field;
    AxComponent *end_time_field;
    AxComponent *symbol_field;
    AxComponent *data_field;
    AxComponent *channel_field;
    int end_time_flag; // 1 while a region label is edited
    int label_index;   // the label being changed; -1 for a new label
    OvWindowRec *window;
};

// Opens the dialog for a new label (index < 0) or for label index of the
// window's document; nothing without a document.
void ovPopupLabelDialog(OvWindowRec *window, int index);
// Fills the fields from label index (or the cursor and empty texts for a
// new label).
void setLabelInsertText(OvLabelDialogRec *dialog, OvWindowRec *window, int index);
// The dialog's callback: on OK checks and applies the fields; a field that
// does not fit the document keeps the dialog open with a message.
void ovPopdownLabelInsertDialog(AxComponent *caller, void *data);
// The dialog record; NULL until the dialog was first opened.
OvLabelDialogRec *ovGetLabelDialog(void);
