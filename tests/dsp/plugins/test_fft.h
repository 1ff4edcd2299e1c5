#pragma once
// What the test FFT plug-in keeps per FFT instance; the tests read it
// through the record's plugin_instance.

#include <atomic>

// An item whose first value is this makes the failing variant's exec fail.
constexpr double kTestFFTFailMarker = 12345.0;

struct TestFFTInstance {
    int order = 0;
    int batch = 0;
    int precision = 0;
    int resets = 0;
    std::atomic<int> exec_calls{0};
    std::atomic<int> power_calls{0};
};
