#pragma once
// Library-internal: output files of the converters, replaced whole through
// the base library's safe writer, so a failed conversion leaves the old file.

#include <cstdio>

#include "base/replace_file.h"

namespace axdsp {

struct SafeOutFile {
    AxReplaceFile file;
    FILE *fp = nullptr;
};

// Starts the new file; out.fp is NULL (and a warning printed) on failure.
void safeOpen(SafeOutFile &out, const char *path);
// Makes the new file the target when ok is true and everything was written;
// otherwise removes it. 1 on success.
int safeClose(SafeOutFile &out, bool ok);

} // namespace axdsp
