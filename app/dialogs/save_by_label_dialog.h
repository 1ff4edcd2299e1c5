#pragma once
// The save-by-label dialog: the save folder, the naming rule and the list
// of the names the pieces will get (app/window/commands/save_by_label.h cuts and
// writes them), and the Edit menu's commands that open it.

#include "app/window/commands/save_by_label.h"

struct AxComponent;
struct OvWindowRec;

// The dialog (one for the program, made on first use).
struct OvSaveByLabelDialog {
    AxComponent *dialog;
    AxComponent *save_dir_field;
    AxComponent *naming_rule_field;
    AxComponent *custom_format_field;
    AxComponent *suffix_format_field;
    AxComponent *index_from_1st_check;
    AxComponent *illegal_char_to_space_check;
    AxComponent *data_as_filename_check;
    AxComponent *no_overwrite_prompt_check;
    AxComponent *create_window_check;
    AxComponent *file_name_list;
    int enter_pressed;
    OvWindowRec *window;
    int kind;
    int rule;
    int num_info;
    OvSaveByLabelFileInfo *infos;
    int num_empty_label;
    char *custom_format; // the setting's text, edited in place
    char *suffix_format; // the setting's text, edited in place
    int custom_format_confirmed;
};

// Opens the dialog for the window's normal (kind 0) or region (kind 1) labels.
void ovPopupSaveByLabelDialog(OvWindowRec *window, int kind);

// Rebuilds the dialog's pieces and name list; initial_dir (or NULL: the
// folder field's text) is the save folder, and errors stay silent when it
// is given. 1 when the names were built.
int ovUpdateSaveByLabelList(OvSaveByLabelDialog *dialog, const char *initial_dir);
void ovSetSaveByLabelDialogSensitive(OvSaveByLabelDialog *dialog);
// Callback of the naming rule combo box (data: the dialog).
void ovSelectSaveByLabelNamingRule(AxComponent *combo, void *dialog);

// The dialog record, or NULL before the first opening (tests).
OvSaveByLabelDialog *ovGetSaveByLabelDialog(void);

// The dialog for the normal labels' / the region labels' pieces (data: the
// window).
void ovSaveByNormalLabelCB(AxComponent *item, void *window);
void ovSaveByRegionLabelCB(AxComponent *item, void *window);
