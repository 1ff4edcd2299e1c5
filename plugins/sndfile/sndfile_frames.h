#pragma once
// Sample data through libsndfile, which moves whole frames only: the host
// may ask for any number of samples, so a torn frame is carried over to
// the next call.

#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "plugins/common/sample_data.h"

// How integer samples are handed to the library when written.
enum class IntegerFeed {
    AsStored,           // the library's own integer conversion
    AsFloat,            // lossy encoders: their integer paths are not all sound
    EightBitTowardZero, // 8-bit files cut toward zero, as the WAV writer does
};

struct FrameStream {
    SNDFILE *file = nullptr;
    int code = 16;
    int channels = 1;
    IntegerFeed feed = IntegerFeed::AsStored;
    std::vector<unsigned char> carry; // one frame in the store of the code
    int carry_used = 0;               // samples of the carried frame already handed on
    int carry_count = 0;              // samples held in the carried frame
};

void resetFrameStream(FrameStream *stream, SNDFILE *file, int code, int channels);
// The feed for writing a file of this libsndfile format.
IntegerFeed integerFeedFor(int format);
// Both return the number of samples moved; -1 when a write fails.
int32_t readStreamSamples(FrameStream *stream, void *data, int32_t length);
int32_t writeStreamSamples(FrameStream *stream, const void *data, int32_t length);
