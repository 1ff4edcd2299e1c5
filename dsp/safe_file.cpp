// Output files that never replace their target half-written.

#include "dsp/safe_file.h"

#include <cstring>

#include "base/debug.h"

namespace axdsp {

// Output goes to a replacement stream between safeOpen and safeClose, and the target changes on a
// successful commit; a null or empty path leaves fp null without a warning.
void safeOpen(SafeOutFile &out, const char *path)
{
    out.fp = nullptr;
    if (path == nullptr || *path == '\0') return;
    if (axBeginReplaceFile(&out.file, path, 0666) == 1) out.fp = axReplaceFileStream(&out.file);
    if (out.fp == nullptr) {
        axWarning("cannot write %s: %s\n", path, std::strerror(out.file.error));
        axAbandonReplaceFile(&out.file);
    }
}

int safeClose(SafeOutFile &out, bool ok)
{
    if (out.fp == nullptr) return 0;
    // Cleared first, so a second close returns 0 instead of committing again.
    out.fp = nullptr;
    if (!ok) {
        axAbandonReplaceFile(&out.file);
        return 0;
    }
    if (axCommitReplaceFile(&out.file) == 1) return 1;
    axWarning("cannot write %s: %s\n", out.file.target.c_str(), std::strerror(out.file.error));
    return 0;
}

} // namespace axdsp
