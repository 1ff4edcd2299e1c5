// Hands the linked-in drawing plug-ins to the plug-in list, which registers
// them when the top level starts.
#include "toolkit/plugins/drawing_plugin_recs.h"

namespace {

const int g_linked_recs = [] {
    const AxBuiltinDrawingPluginRecs recs = {
        .printer = axGetPrinterDrawingPluginRec(),
        .postscript = axGetPSDrawingPluginRec(),
        .emf = axGetEMFDrawingPluginRec(),
    };
    axSetBuiltinDrawingPluginRecs(&recs);
    return 1;
}();

} // namespace
