// The view, sound-toggle and help commands of a wave window.
#include "app/command/view_commands.h"

int ovSelectRadioButtonSubMenu(AxComponent *, const char *) { return 0; }

int ovToggleCheckBoxSubMenu(AxComponent *, const char *, int) { return 0; }

int ovGetCheckBoxSubMenuToggleState(AxComponent *, int *state)
{
    if (state) *state = 0;
    return 0;
}

void ovUpdateSpectrogramMenu(OvWindowRec *) {}

void ovRemoveSpectrogram(OvWindowRec *, int) {}

void ovCreateInfoBox(OvWindowRec *) {}

void ovUpdateInfoAreaWidth(OvWindowRec *) {}

void ovUpdateAllInfoAreaWidth(OvWindowRec *) {}

void ovCreatePluginInfoMenu(AxComponent *) {}

void *ovPassThrough(void *data) { return data; }

int ovPassThrough2(int value) { return value; }

void ovDisplayHelpCB(AxComponent *, void *) {}

void ovInfoCB(AxComponent *, void *) {}

void ovToggleInfoAreaCB(AxComponent *, void *) {}

void ovToggleDrawDetailCB(AxComponent *, void *) {}

void ovToggleDrawLabelCB(AxComponent *, void *) {}

void ovToggleLogFrequencyAxisCB(AxComponent *, void *) {}

void ovChangeTimeFormatCB(AxComponent *, void *) {}

void ovPluginInfoCB(AxComponent *, void *) {}
