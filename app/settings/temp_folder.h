#pragma once
// The engine's temporary folder, a setting: the folder given by the user
// made usable, else the application's private temporary folder.

#include <string>

struct OvWaveStateRec;

// Size of the buffers that hold a temporary folder or name.
#define OV_TEMP_NAME_SIZE 256

// Sets the engine's temporary folder from path, which is made (with the
// folders above it that are missing, mode 0700) when it does not exist. A
// path that cannot be made or written, or is too long for the temporary
// names, is refused with a warning that names it and the cause; the
// application's private temporary folder takes its place, as it does for
// an empty path. The folder is the user's: nothing here removes it. 1 on
// success; 0 leaves the folder unchanged.
int ovSetTempDir(OvWaveStateRec *state, const char *path);

// Ends a folder with a separator; false when it is empty or leaves no
// room in a temporary name's buffer.
bool ovWithSeparator(std::string *folder);
// The application's private temporary folder, or the empty text.
std::string ovApplicationTempFolder();
