// Start-up and the application's set-up.
#include "app/window/startup.h"

int toplevelCB(AxTopLevel *, int, void *) { return 1; }
void ovSetupApplication(AxTopLevel *, OvConfigRec *) {}
AxTopLevel *ovStartApplication(int *, char ***) { return nullptr; }
