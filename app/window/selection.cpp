#include "app/window/selection.h"

void ovRefreshWindowEx(OvWindowRec *, int, int) {}
