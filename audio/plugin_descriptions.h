#pragma once
// What the choice of a plug-in needs to know of each plug-in file without
// loading it: priority, device type, direction and id, as its record gave
// them. Kept per user across runs, keyed by the file's identity (size,
// times, inode), so that a file claimed at priority 0 never loads the
// plug-ins (and their codec libraries) that could not have been chosen.

#include <string>

#include "audio/io_access.h"

namespace ax_io {

struct PluginDescription {
    int priority = -1;
    int device_type = -1;
    IoKind kind = IoKind::None;
    std::string id;
};

// The description of the plug-in named as the search path lists it: kept,
// or read from its record by loading it once. false when it does not load.
bool describePlugin(const char *name, PluginDescription *out);
// Writes the kept descriptions back when they changed.
void saveDescriptions();
// Forgets what is kept in this process (tests; the file stays).
void _forgetDescriptions();

} // namespace ax_io
