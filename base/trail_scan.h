#pragma once
// A one-pass walk over a text that tells, byte by byte, whether a byte is
// the second byte of a double-byte character, so that loops over long
// texts need not ask _axIsTrailByteAt from the start for every byte.

#include "base/memory.h"

class AxTrailScan {
public:
    // Call once per byte, in order.
    bool next(char c)
    {
        char pair[3] = {previous_, c, '\0'};
        bool trail = have_previous_ && !previous_trail_ && _axIsTrailByteAt(pair, 1);
        previous_ = c;
        previous_trail_ = trail;
        have_previous_ = true;
        return trail;
    }

private:
    char previous_ = '\0';
    bool have_previous_ = false;
    bool previous_trail_ = false;
};
