/*
 * Three callbacks that ignore their arguments, and a scroll coefficient that is 1 for whatever
 * wave is passed.
 */
#include "app/command/components.h"

void ovCreateWindowComponents(OvWindowRec *) {}

void ovSetWindowValue(OvWindowRec *) {}

void ovDropFilesCB(AxComponent *, void *, int, char **) {}

int64_t ovGetScrollCoef(OvWaveRec *) { return 1; }
