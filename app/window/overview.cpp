#include "app/window/overview.h"

void ovDrawOverview(OvWindowRec *, int) {}
