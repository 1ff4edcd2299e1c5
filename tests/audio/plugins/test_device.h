#pragma once
// What the test audio-device plug-in records, handed to the tests through
// its get_other_info key "test_state".

#include <cstdint>
#include <string>
#include <vector>

#include "audio/driver.h"

struct TestDeviceState {
    std::vector<std::string> calls; // slot names in call order
    int selected_device = -1;
    int32_t buffer_size = 0;
    int samp_bit = 16;
    int num_channel = 1;
    double samp_rate = 8000.0;
    int32_t num_buffer = 0;
    int32_t block_mode = 0;
    std::string mode;
    std::vector<unsigned char> written;
    int64_t position = 0; // samples written
    AxAudioCallbackFunc callback = nullptr;
    void *callback_host_data = nullptr;
    void *callback_user_data = nullptr;
    uint32_t *callback_type = nullptr;
    // Knobs the tests set.
    bool refuse_callback = false;
    int position_callbacks_answered_zero = 0;
};

// What an open settles, whatever was asked before.
#define TEST_DEVICE_OPEN_BUFFER_SIZE 4096
#define TEST_DEVICE_OPEN_NUM_BUFFER 7
