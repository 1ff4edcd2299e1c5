#pragma once
// The information area: an optional panel beside the wave canvas with a
// tab box of three pages. The selection page shows and edits the selection
// as sample points and shows it as times; the region-label and normal-label
// pages list the labels of their kind, with a data and a string text to
// edit the picked label and a row of buttons. The lists and the window's
// active label follow each other.
//
// GUI thread only.

struct AxComponent;
struct OvWindowRec;

// Label kinds of the two list pages.
#define OV_INFO_NORMAL_LABEL 0
#define OV_INFO_REGION_LABEL 1

// One page of labels of one kind.
struct OvInfoLabelPageRec {
    AxComponent *tab;
    AxComponent *list;
    AxComponent *text_box;
    AxComponent *data_text;
    AxComponent *string_text;
    AxComponent *button_box;
    AxComponent *update_button;
    AxComponent *select_button;
    AxComponent *edit_button;
    AxComponent *erase_button;
    AxComponent *cat_button;
    AxComponent *button_box2;
    AxComponent *play_button;
    AxComponent *prev_button;
    AxComponent *next_button;
};

// One per window that shows the area.
struct OvInfoAreaRec {
    OvWindowRec *window;
    int list_updating; // 1 while the lists are refilled
    AxComponent *tab_box;
    AxComponent *selection_tab;
    AxComponent *point_box;
    AxComponent *start_point_text;
    AxComponent *end_point_text;
    AxComponent *length_point_text;
    AxComponent *play_button;
    AxComponent *time_box;
    AxComponent *start_time_text;
    AxComponent *end_time_text;
    AxComponent *length_time_text;
    int selection_updating; // 1 while the program writes the point fields
    OvInfoLabelPageRec region;
    OvInfoLabelPageRec normal;
};

// Builds the area in parent (NULL when parent is not created), fills the
// lists and recomputes the window's menu sense levels.
OvInfoAreaRec *ovCreateInfoArea(AxComponent *parent, OvWindowRec *window);
// Frees the record (not its components, which die with the frame).
void ovDestroyInfoArea(OvInfoAreaRec *area);
// Refills both lists; 0 when there is no area or its tab box is hidden.
int ovUpdateLabelList(OvInfoAreaRec *area);
// ovUpdateLabelList for this window and every other window.
void ovUpdateAllLabelList(OvWindowRec *window);
// Selects the window's active label in its list and updates the texts and
// buttons; 1 when a line was selected.
int ovSelectLabelList(OvInfoAreaRec *area);
// Writes the selection into the selection page.
void ovUpdateInfoAreaSelection(OvWindowRec *window);
// Fills (valid label) or clears (-1) the texts and enables or disables the
// buttons of a page.
void updateLabelListText(OvInfoAreaRec *area, int index, int kind);
// Position of a label in its kind's list (*is_region says which); -1 for a
// negative index or one beyond the labels in use.
int ovGetLabelListIndex(OvWindowRec *window, int index, int *is_region);
// The label index of the position-th label in use of the kind; -1 when
// there is none.
int ovGetLabelIndexFromList(OvWindowRec *window, int position, int kind);

// Callbacks; data is the area.
void ovSelectionTabTextCB(AxComponent *field, void *area);
void ovPlaySelectionCB(AxComponent *button, void *area);
// A list line picked (reason AX_CR_ACTIVATE: a double click, also plays).
void selectLabelList(AxComponent *list, OvInfoAreaRec *area, int kind);
// Enter in a data or string text.
void activateTextCB(AxComponent *text, void *area);
// Any button of a label page.
void buttonCB(AxComponent *button, OvInfoAreaRec *area, int kind);
