#pragma once
// In-process I/O plug-ins for the host tests: a reader, a writer, a
// read-write plug-in and a few odd ones, registered as built-in records.
// Their slots log calls and follow the knobs of g_mock.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/io_plugin.h"
#include "base/options.h"

struct MockConfig {
    bool refuse_rate = false;
    bool refuse_bits = false;
    bool refuse_channels = false;
    int open_result = 1;
    // Writes move at most this many samples (0: all); from the write with
    // this number on (counted from 1) they return fail_result.
    int write_limit = 0;
    int fail_from_write = 0;
    int fail_result = 0;
    // What an opened reader reports and delivers.
    int file_code = 16;
    int channels = 1;
    double rate = 8000.0;
    std::vector<unsigned char> source; // raw samples in the transfer format
    int set_options_calls = 0;
};

// Reset by MockPluginTest::SetUp.
extern MockConfig g_mock;

struct MockInstance {
    bool float_data = false;
    int file_type = 0;
    int samp_bit = 16;
    int channels = 1;
    double rate = 8000.0;
    int32_t buffer_size = 0;
    int64_t total_length = 0;
    int64_t seek_position = -1;
    size_t read_offset = 0; // bytes
    bool opened = false;
    std::string mode;
    AxSongInfo song{};
    bool song_set = false;
    std::vector<std::string> calls;
    std::vector<unsigned char> written;
    std::vector<int> write_lengths;
    int gain = 0;
    AxOption option_rows[1];
    AxOptions *options = nullptr;
};

// Names under which the records are registered.
#define MOCK_READER "mock_in"         // input 1.3, id "mock", claims .mocka/.mockb
#define MOCK_WRITER "mock_out"        // output 1.3, id "mock", claims .mocka/.mockb
#define MOCK_FLOAT_WRITER "mock_outf" // output 1.3 with float data
#define MOCK_RW "mock_rw"             // rw 1.1, float data, claims .mocka, types only
#define MOCK_BARE "mock_bare"         // input 1.3 without slots
#define MOCK_SINGLE "mock_single"     // input 1.3, one instance at a time
#define MOCK_BROKEN "mock_broken"     // input 1.3 whose init_instance fails
#define MOCK_OTHER "mock_other"       // drawing 1.1
#define MOCK_PRIO_ONE "prio_one"      // input 1.3 priority 1, claims .prio
#define MOCK_PRIO_ZERO "prio_zero"    // input 1.3 priority 0, claims .prio

// Registers every mock record once per process, before any plug-in file
// is enumerated, and points the search path away from the user's folders.
void registerMockPlugins();

class MockPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerMockPlugins();
        g_mock = MockConfig{};
    }
};

// The instance behind a handle.
MockInstance *mockInstance(AxPlugin *plugin);

// Raw bytes of the samples in the given element type.
template <typename T> std::vector<unsigned char> rawBytes(const std::vector<T> &values)
{
    std::vector<unsigned char> bytes(values.size() * sizeof(T));
    for (size_t i = 0; i < values.size(); i++) {
        const auto *p = reinterpret_cast<const unsigned char *>(&values[i]);
        std::copy(p, p + sizeof(T), bytes.begin() + static_cast<long>(i * sizeof(T)));
    }
    return bytes;
}

template <typename T> std::vector<T> fromRaw(const std::vector<unsigned char> &bytes)
{
    std::vector<T> values(bytes.size() / sizeof(T));
    for (size_t i = 0; i < values.size(); i++) {
        auto *p = reinterpret_cast<unsigned char *>(&values[i]);
        std::copy(bytes.begin() + static_cast<long>(i * sizeof(T)),
                  bytes.begin() + static_cast<long>((i + 1) * sizeof(T)), p);
    }
    return values;
}
