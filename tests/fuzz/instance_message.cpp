// The reader of what a later start sends to the running one. The input is
// the bytes a peer sends; the first byte also sets the size of the pieces in
// which they arrive. Read piece by piece, as the listener reads them, the
// start must come out as when read whole.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "native/shell/instance_message.h"

namespace {

struct Reading {
    InstanceParse result;
    size_t used; // the bytes that had arrived when it was decided
    std::vector<std::string> args;
};

Reading readInPieces(const char *bytes, size_t size, size_t piece)
{
    Reading reading{kInstanceIncomplete, 0, {}};
    size_t needed = 0;
    for (size_t arrived = 0; arrived < size;) {
        arrived = std::min(size, arrived + piece);
        if (arrived < needed) continue;
        reading.result = nativeInstanceParseStart(bytes, arrived, &reading.args, &needed);
        reading.used = arrived;
        if (reading.result != kInstanceIncomplete) return reading;
        // An incomplete start always asks for more than it has.
        if (needed <= arrived) abort();
    }
    return reading;
}

void checkArgs(const std::vector<std::string> &args)
{
    for (const std::string &arg : args) {
        if (arg.find('"') != std::string::npos || arg.find('\0') != std::string::npos) abort();
        if (!arg.empty() && arg[0] != '/' && arg[0] != '-') abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    std::vector<std::string> whole_args;
    size_t needed = 0;
    InstanceParse whole = nativeInstanceParseStart(bytes, size, &whole_args, &needed);
    if (whole == kInstanceComplete) checkArgs(whole_args);
    if (whole == kInstanceIncomplete && needed <= size) abort();
    size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    Reading pieces = readInPieces(bytes, size, piece);
    if (pieces.result != whole || pieces.args != whole_args) abort();
    return 0;
}
