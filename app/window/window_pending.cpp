// Entry points that the label lists fill in.

#include "app/window/window_pending.h"
