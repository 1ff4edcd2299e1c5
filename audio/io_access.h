#pragma once
// Shared helpers of the I/O plug-in host: the kind of a handle, its I/O
// record, and the instance that every slot call needs.

#include "audio/io_plugin.h"

namespace ax_io {

enum class IoKind { None, Input, Output, Rw };

IoKind kindOf(AxPlugin *plugin);

// The handle's record as an I/O record, or NULL for another kind.
AxIoPluginRec *ioRecOf(AxPlugin *plugin);

// True when the handle has an instance, making one now if needed.
bool ensureInstance(AxPlugin *plugin);

// The sample code that data of a plug-in travels in: codes up to 16 as
// 16-bit, up to 31 as 24-bit values in int32, 32 as int32, 33 as float only
// for plug-ins with the float-data flag, everything else as doubles.
int transferCode(int file_code, bool float_data);

bool hasFloatData(AxPlugin *plugin);

// Why a path that exists cannot be read as a sound file, or NULL for a
// regular file or a path that is not there.
const char *oddFileCause(const char *file_name);

// Entry of a NULL-terminated list, or NULL when the list ends before it.
const char *listEntry(const char **list, int index);

} // namespace ax_io
