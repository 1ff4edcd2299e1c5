// Placeholder until the module's record exists.
#include "toolkit/plugins/drawing_plugin_recs.h"

AxDrawingPluginRec *axGetEMFDrawingPluginRec(void)
{
    return nullptr;
}
