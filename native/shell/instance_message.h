#pragma once
// What a later start sends to the running one: the magic number "AXI1", the
// sender's folder, the number of arguments and the arguments. Numbers are
// 32-bit words in the host's order (both ends run on one machine); a text is
// its length and its bytes, without a NUL. The running one answers one byte,
// 'A' when it took the start, 'R' when it refused it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const uint32_t kInstanceMagic = 0x31495841; // "AXI1"
const uint32_t kInstanceMaxArgs = 4096;
const uint32_t kInstanceMaxText = 4096;
const size_t kInstanceMaxTotal = size_t(1) << 20; // all texts together
const char kInstanceAccepted = 'A';
const char kInstanceRefused = 'R';

enum InstanceParse { kInstanceIncomplete, kInstanceComplete, kInstanceMalformed };

// Reads a start from the bytes received so far. Complete: args holds the
// arguments, relative names made absolute against the sender's folder
// (bytes after the start are ignored). Incomplete: *needed is how many bytes
// must have arrived before reading again is worth it. Malformed: a wrong
// magic number, a length beyond its bound, a NUL inside a text, a folder
// that is not absolute, or a name the hand-off cannot carry.
InstanceParse nativeInstanceParseStart(const char *bytes, size_t size, std::vector<std::string> *args,
                                       size_t *needed);
