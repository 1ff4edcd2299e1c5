#pragma once
// The Edit menu's commands that open the save-by-label dialog (the dialog
// itself is declared with the save by label it starts, in
// app/window/save_by_label.h).

struct AxComponent;

// The dialog for the normal labels' / the region labels' pieces (data: the
// window).
void ovSaveByNormalLabelCB(AxComponent *item, void *window);
void ovSaveByRegionLabelCB(AxComponent *item, void *window);
