#pragma once
// A driver table for the front-end tests: it plays into memory, records
// from a given source and logs its slots. The front end's conversions,
// counters and callbacks are then seen byte for byte.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/driver.h"

struct FakeDevice {
    std::vector<std::string> calls;
    std::vector<unsigned char> written; // in the device's sample code
    std::vector<int32_t> write_counts;  // per write slot call
    std::vector<unsigned char> source;  // what reads deliver, in the device's code
    size_t read_offset = 0;
    int fail_from_write = 0;         // counted from 1; 0: never
    int32_t failed_write_result = 0; // what a failing write answers
    int32_t max_samp_bit = 16;       // set_samp_bit lowers samp_bit to this
    uint32_t emitted_call_types = 0; // what set_callback answers
    int64_t position = 0;
    int position_result = 1;
    int selected_device = -1;
};

// Reset by makeFakeDriver.
extern FakeDevice g_fake;

// A driver object created under the name given (the built-in driver's
// name when empty), its table then replaced by the fake one.
AxAudioDriver *makeFakeDriver(const char *name = "");

// Bytes of a typed array.
template <typename T> std::vector<unsigned char> bytesOf(const std::vector<T> &values)
{
    const auto *p = reinterpret_cast<const unsigned char *>(values.data());
    return std::vector<unsigned char>(p, p + values.size() * sizeof(T));
}
