/*
 * Moves samples between the host's buffers and libsndfile, converting where the library's own
 * integer handling does not fit. The two stream functions split a request into the rest of a
 * carried frame, a run of whole frames and a torn last frame. They pass the frames to readFrames
 * or writeFrames, which pick the library call by the sample code and, for writing, by the feed.
 * FrameStream holds the state between calls, so a stream must be reset before its first use, and
 * one carry buffer serves a single direction at a time.
 */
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
    // The library fills the 32-bit range, so 2147483392 becomes 8388607 here. A failed or empty
    // read leaves the loop without a round.
    if (code == 24) {
        for (sf_count_t i = 0; i < got * channels; i++) values[i] /= kInt24Factor;
    }
    return got;
}

sf_count_t writeAsFloat(SNDFILE *file, int code, const void *data, sf_count_t frames, int channels)
{
    const SampleStore store = sampleStoreOf(code);
    // The scale comes from the code and not from the store, because code 24 keeps a smaller full
    // scale inside 32-bit integers. Full scale becomes 1.0, the range libsndfile expects of float
    // data by default.
    const double scale = 1.0 / fullScaleOf(code);
    std::vector<float> values(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < values.size(); i++)
        values[i] = static_cast<float>(sampleToDouble(data, static_cast<int64_t>(i), store) * scale);
    return sf_writef_float(file, values.data(), frames);
}

// The library keeps the high byte of a 16-bit value, which floors; moving
// negative values up by 255 first makes that a cut toward zero.
sf_count_t writeEightBitTowardZero(SNDFILE *file, const void *data, sf_count_t frames, int channels)
{
    const auto *in = static_cast<const int16_t *>(data);
    std::vector<short> values(static_cast<size_t>(frames * channels));
    // For example, -1 becomes 254, whose high byte is 0, while -256 becomes -1, whose high byte is
    // still -1. Only negative values are raised, so the sum cannot leave the 16-bit range.
    for (size_t i = 0; i < values.size(); i++)
        values[i] = static_cast<short>(in[i] < 0 ? in[i] + 255 : in[i]);
    return sf_writef_short(file, values.data(), frames);
}

// The feed matters for integer stores alone; float and double data goes to the library as it is.
// The toward-zero cut covers the 16-bit store only, so 32-bit data for an 8-bit file takes the
// library's conversion.
sf_count_t writeFrames(const FrameStream &stream, const void *data, sf_count_t frames)
{
    SNDFILE *file = stream.file;
    const int code = stream.code;
    const int channels = stream.channels;
    const SampleStore store = sampleStoreOf(code);
    const bool integer = store == SampleStore::Int16 || store == SampleStore::Int32;
    if (integer && stream.feed == IntegerFeed::AsFloat)
        return writeAsFloat(file, code, data, frames, channels);
    if (store == SampleStore::Int16 && stream.feed == IntegerFeed::EightBitTowardZero)
        return writeEightBitTowardZero(file, data, frames, channels);
    switch (store) {
    case SampleStore::Int16: return sf_writef_short(file, static_cast<const short *>(data), frames);
    case SampleStore::Float: return sf_writef_float(file, static_cast<const float *>(data), frames);
    case SampleStore::Double: return sf_writef_double(file, static_cast<const double *>(data), frames);
    case SampleStore::Int32: break;
    }
    if (code != 24) return sf_writef_int(file, static_cast<const int *>(data), frames);
    const int32_t *values = static_cast<const int32_t *>(data);
    std::vector<int> scaled(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < scaled.size(); i++) {
        // Clamping comes before the multiplication: 8388607 * 256 = 2147483392 fits an int, but
        // 8388608 * 256 would overflow it.
        scaled[i] = std::clamp(values[i], -8388608, 8388607) * kInt24Factor;
    }
    return sf_writef_int(file, scaled.data(), frames);
}

} // namespace

IntegerFeed integerFeedFor(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III: return IntegerFeed::AsFloat;
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return IntegerFeed::EightBitTowardZero;
    default: return IntegerFeed::AsStored;
    }
}

// Puts the feed back to AsStored, so a writer has to set its own feed after this call. The old
// file is not closed here, and samples still in the carry are dropped.
void resetFrameStream(FrameStream *stream, SNDFILE *file, int code, int channels)
{
    stream->file = file;
    stream->code = code;
    stream->channels = channels;
    stream->feed = IntegerFeed::AsStored;
    stream->carry.assign(
        static_cast<size_t>(channels) * static_cast<size_t>(sampleStoreBytes(sampleStoreOf(code))), 0);
    stream->carry_used = 0;
    stream->carry_count = 0;
}

// In stereo, a request for 5 samples reads two frames straight into the buffer, then a third into
// the carry, and hands on one sample of it. The next call starts with the other one.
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
        // The file has ended or failed, so the count returned falls short of the request.
        if (got < frames) return given;
    }
    const int32_t rest = length - given;
    // The carry is used up whenever samples are still wanted here, so overwriting it loses
    // nothing.
    if (rest > 0 && readFrames(stream->file, stream->code, stream->carry.data(), 1, stream->channels) == 1) {
        memcpy(out + static_cast<size_t>(given) * bytes, stream->carry.data(),
               static_cast<size_t>(rest) * bytes);
        stream->carry_used = rest;
        stream->carry_count = stream->channels;
        given += rest;
    }
    return given;
}

// Samples kept in the carry count as written. In stereo, writing 3 samples stores one frame and
// holds one sample back; the next 3 complete that frame and fill another.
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
        // Still less than a frame: nothing reaches the library yet.
        if (stream->carry_count < stream->channels) return taken;
        if (writeFrames(*stream, stream->carry.data(), 1) != 1) return -1;
        stream->carry_count = 0;
    }
    const sf_count_t frames = (length - taken) / stream->channels;
    if (frames > 0) {
        if (writeFrames(*stream, in + static_cast<size_t>(taken) * bytes, frames) != frames) return -1;
        taken += static_cast<int32_t>(frames * stream->channels);
    }
    // Always less than one frame, so it fits the carry, which is empty by now.
    const int32_t rest = length - taken;
    memcpy(stream->carry.data(), in + static_cast<size_t>(taken) * bytes, static_cast<size_t>(rest) * bytes);
    stream->carry_count = rest;
    return length;
}
