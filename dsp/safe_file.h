#pragma once
// Library-internal: an output file written beside its target and renamed
// over it only when every write, the flush and the close succeeded.

#include <cstdio>
#include <string>

namespace axdsp {

struct SafeOutFile {
    FILE *fp;
    std::string target;
    std::string temp;
};

// Opens a temporary file in the target's folder; fp is NULL on failure.
SafeOutFile safeOpen(const char *path);
// Flushes, syncs, closes and renames over the target when ok is true;
// otherwise removes the temporary file. 1 on success.
int safeClose(SafeOutFile &out, bool ok);

}  // namespace axdsp
