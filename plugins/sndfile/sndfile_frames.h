#pragma once
// Sample data through libsndfile, which moves whole frames only: the host
// may ask for any number of samples, so a torn frame is carried over to
// the next call.

#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "plugins/common/sample_data.h"

struct FrameStream {
    SNDFILE *file = nullptr;
    int code = 16;
    int channels = 1;
    std::vector<unsigned char> carry; // one frame in the store of the code
    int carry_used = 0;               // samples of the carried frame already handed on
    int carry_count = 0;              // samples held in the carried frame
};

void resetFrameStream(FrameStream *stream, SNDFILE *file, int code, int channels);
// Both return the number of samples moved; -1 when a write fails.
int32_t readStreamSamples(FrameStream *stream, void *data, int32_t length);
int32_t writeStreamSamples(FrameStream *stream, const void *data, int32_t length);
