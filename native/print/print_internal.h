#pragma once
// Internal to native/print: what the dialogs share with the printer DCs.

#include <string>
#include <vector>

#include "native/print/print.h"

// The resolution of a printer DC whose device mode names none.
int nativePrintDefaultResolution(void);

// The CUPS destinations, the default first (or the test's list).
std::vector<std::string> nativePrintDestinations(void);
