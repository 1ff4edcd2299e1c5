/*
 * Getter and creator both return null, so callers must test the pointer, and the callbacks leave
 * their arguments untouched.
 */
#include "app/window/spectrogram_dialog.h"

#include <cstddef>

OvSpectrogramDialogRec *ovGetSpectrogramDialog(void) { return nullptr; }

AxComponent *ovCreateSpectrogramDialog(OvSpectrogramDialogRec *) { return nullptr; }

void ovPopupSpectrogramDialogCB(AxComponent *, void *) {}

void ovPopdownSpectrogramDialogCB(AxComponent *, void *) {}

void spectrogramTrackBarCB(AxComponent *, void *) {}

void spectrogramCheckBoxCB(AxComponent *, void *) {}
