// The selection commands of the Page menu and the popup menu.
#include "app/window/selection_commands.h"

void ovSelectRegionCB(AxComponent *, void *) {}

void ovSelectAllCB(AxComponent *, void *) {}

void ovSelectAllRegionCB(AxComponent *, void *) {}

void ovSelectNextChannelCB(AxComponent *, void *) {}

void ovSelectFromHereCB(AxComponent *, void *) {}

void ovSelectToHereCB(AxComponent *, void *) {}
