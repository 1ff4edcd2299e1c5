/*
 * Strip drawing calls with empty bodies: nothing is drawn or changed.
 */
#include "app/window/overview.h"

void ovDrawOverviewCB(AxComponent *, void *) {}

void ovDrawOverview(OvWindowRec *, int) {}

void ovUpdateOverview(OvWindowRec *, int, int, int, int) {}

void ovReverseOverviewRegion(OvWindowRec *, int, int, int) {}
