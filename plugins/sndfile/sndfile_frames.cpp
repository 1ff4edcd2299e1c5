#include "plugins/sndfile/sndfile_frames.h"

#include <algorithm>
#include <cstring>

namespace {

// libsndfile's integers use the whole 32-bit range; code 24 keeps its
// values at 24-bit full scale.
const int32_t kInt24Factor = 256;

sf_count_t readFrames(SNDFILE *file, int code, void *data, sf_count_t frames, int channels)
{
    switch (sampleStoreOf(code)) {
    case SampleStore::Int16: return sf_readf_short(file, static_cast<short *>(data), frames);
    case SampleStore::Float: return sf_readf_float(file, static_cast<float *>(data), frames);
    case SampleStore::Double: return sf_readf_double(file, static_cast<double *>(data), frames);
    case SampleStore::Int32: break;
    }
    int32_t *values = static_cast<int32_t *>(data);
    const sf_count_t got = sf_readf_int(file, values, frames);
    if (code == 24) {
        for (sf_count_t i = 0; i < got * channels; i++) values[i] /= kInt24Factor;
    }
    return got;
}

sf_count_t writeFrames(SNDFILE *file, int code, const void *data, sf_count_t frames, int channels)
{
    switch (sampleStoreOf(code)) {
    case SampleStore::Int16: return sf_writef_short(file, static_cast<const short *>(data), frames);
    case SampleStore::Float: return sf_writef_float(file, static_cast<const float *>(data), frames);
    case SampleStore::Double: return sf_writef_double(file, static_cast<const double *>(data), frames);
    case SampleStore::Int32: break;
    }
    if (code != 24) return sf_writef_int(file, static_cast<const int *>(data), frames);
    const int32_t *values = static_cast<const int32_t *>(data);
    std::vector<int> scaled(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < scaled.size(); i++) {
        scaled[i] = std::clamp(values[i], -8388608, 8388607) * kInt24Factor;
    }
    return sf_writef_int(file, scaled.data(), frames);
}

} // namespace

void resetFrameStream(FrameStream *stream, SNDFILE *file, int code, int channels)
{
    stream->file = file;
    stream->code = code;
    stream->channels = channels;
    stream->carry.assign(
        static_cast<size_t>(channels) * static_cast<size_t>(sampleStoreBytes(sampleStoreOf(code))), 0);
    stream->carry_used = 0;
    stream->carry_count = 0;
}

int32_t readStreamSamples(FrameStream *stream, void *data, int32_t length)
{
    const int bytes = sampleStoreBytes(sampleStoreOf(stream->code));
    unsigned char *out = static_cast<unsigned char *>(data);
    int32_t given = std::min(length, static_cast<int32_t>(stream->carry_count - stream->carry_used));
    memcpy(out, stream->carry.data() + static_cast<size_t>(stream->carry_used) * bytes,
           static_cast<size_t>(given) * bytes);
    stream->carry_used += given;

    const sf_count_t frames = (length - given) / stream->channels;
    if (frames > 0) {
        const sf_count_t got = readFrames(stream->file, stream->code,
                                          out + static_cast<size_t>(given) * bytes, frames, stream->channels);
        given += static_cast<int32_t>(got > 0 ? got * stream->channels : 0);
        if (got < frames) return given;
    }
    const int32_t rest = length - given;
    if (rest > 0 && readFrames(stream->file, stream->code, stream->carry.data(), 1, stream->channels) == 1) {
        memcpy(out + static_cast<size_t>(given) * bytes, stream->carry.data(),
               static_cast<size_t>(rest) * bytes);
        stream->carry_used = rest;
        stream->carry_count = stream->channels;
        given += rest;
    }
    return given;
}

int32_t writeStreamSamples(FrameStream *stream, const void *data, int32_t length)
{
    const int bytes = sampleStoreBytes(sampleStoreOf(stream->code));
    const unsigned char *in = static_cast<const unsigned char *>(data);
    int32_t taken = 0;
    if (stream->carry_count > 0) {
        taken = std::min(length, static_cast<int32_t>(stream->channels - stream->carry_count));
        memcpy(stream->carry.data() + static_cast<size_t>(stream->carry_count) * bytes, in,
               static_cast<size_t>(taken) * bytes);
        stream->carry_count += taken;
        if (stream->carry_count < stream->channels) return taken;
        if (writeFrames(stream->file, stream->code, stream->carry.data(), 1, stream->channels) != 1)
            return -1;
        stream->carry_count = 0;
    }
    const sf_count_t frames = (length - taken) / stream->channels;
    if (frames > 0) {
        if (writeFrames(stream->file, stream->code, in + static_cast<size_t>(taken) * bytes, frames,
                        stream->channels) != frames) {
            return -1;
        }
        taken += static_cast<int32_t>(frames * stream->channels);
    }
    const int32_t rest = length - taken;
    memcpy(stream->carry.data(), in + static_cast<size_t>(taken) * bytes, static_cast<size_t>(rest) * bytes);
    stream->carry_count = rest;
    return length;
}
