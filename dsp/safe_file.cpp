// Output files that never replace their target half-written.

#include "dsp/safe_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/debug.h"

namespace axdsp {

SafeOutFile safeOpen(const char *path)
{
    SafeOutFile out{.fp = nullptr, .target = path != nullptr ? path : "", .temp = {}};
    if (path == nullptr || *path == '\0') return out;
    out.temp = out.target + ".XXXXXX";
    int fd = mkstemp(out.temp.data());
    if (fd < 0) {
        axWarning("cannot create a temporary file beside %s: %s\n", path, std::strerror(errno));
        return out;
    }
    out.fp = fdopen(fd, "wb");
    if (out.fp == nullptr) {
        close(fd);
        unlink(out.temp.c_str());
    }
    return out;
}

int safeClose(SafeOutFile &out, bool ok)
{
    if (out.fp == nullptr) return 0;
    ok = ok && std::fflush(out.fp) == 0 && fsync(fileno(out.fp)) == 0;
    int saved = errno;
    ok = std::fclose(out.fp) == 0 && ok;
    out.fp = nullptr;
    if (ok && std::rename(out.temp.c_str(), out.target.c_str()) == 0) return 1;
    if (!ok) errno = saved;
    axWarning("cannot write %s: %s\n", out.target.c_str(), std::strerror(errno));
    unlink(out.temp.c_str());
    return 0;
}

}  // namespace axdsp
