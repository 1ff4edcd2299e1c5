// Sampling-rate conversion and FIR filtering of a document through the
// signal library's polyphase streams: only the output points are computed,
// never the zero-stuffed signal, and each stream keeps just the input that
// later outputs still need.

#include "app/wave/rate_convert.h"

#include <algorithm>
#include <vector>

#include "app/wave/edit_progress.h"
#include "app/wave/engine_state.h"
#include "app/wave/region_stream.h"
#include "app/wave/wave_rec.h"
#include "dsp/fir_design.h"
#include "dsp/polyphase.h"
#include "dsp/resample.h"
#include "vector/plugin_hook.h"
#include "vector/vector.h"

namespace {

// Bounds of the input block, in points.
constexpr int64_t kMinBlockPoints = 128;
constexpr int64_t kMaxBlockPoints = 1024;

int64_t inputBlock(int buffer_length, int taps, int up, int64_t total)
{
    int64_t block = (static_cast<int64_t>(buffer_length) - taps + 1) / up;
    if (block <= kMinBlockPoints) block = kMinBlockPoints;
    block = std::min(block, total);
    return std::max<int64_t>(1, std::min(block, kMaxBlockPoints));
}

// One polyphase stream per series of a point, sharing the filter.
struct SeriesStreams {
    axdsp::Polyphase filter;
    std::vector<axdsp::PolyphaseStream> streams;
    std::vector<double> input;  // one block, interleaved as the document
    std::vector<double> output; // outputs of one block, interleaved
    int64_t capacity = 0;       // output points that output holds
};

bool prepareStreams(SeriesStreams *s, DVector *filter, int up, int down, int64_t series, int64_t block)
{
    const double *taps = dvgetrptr(filter);
    if (taps == nullptr || !axdsp::makePolyphase(s->filter, taps, filter->length, up, down)) return false;
    s->streams.resize(static_cast<size_t>(series));
    for (axdsp::PolyphaseStream &stream : s->streams)
        axdsp::streamReset(stream, s->filter, filter->length / 2);
    s->capacity = block * up / down + 2;
    s->input.resize(static_cast<size_t>(block * series));
    s->output.resize(static_cast<size_t>(s->capacity * series));
    return true;
}

// Puts count output points of every series, times gain, into the sink.
bool emit(SeriesStreams *s, OvRegionSink *out, int64_t count, double gain)
{
    const int64_t values = count * static_cast<int64_t>(s->streams.size());
    out->reserve(values);
    for (int64_t i = 0; i < values; i++) out->put(s->output[static_cast<size_t>(i)] * gain);
    return out->flush();
}

// Pushes the got points of the reader's block into the streams and emits
// the outputs they make ready, at most limit points; the points emitted,
// -1 on a failed write.
int64_t convertBlock(SeriesStreams *s, const OvRegionReader &in, int64_t got, OvRegionSink *out,
                     int64_t limit, double gain)
{
    const int64_t series = static_cast<int64_t>(s->streams.size());
    for (int64_t i = 0; i < got * series; i++) {
        s->input[static_cast<size_t>(i)] = ovLoadRawValue(in.buffer.data(), in.bytes, i);
    }
    const int most = static_cast<int>(std::min(s->capacity, limit));
    std::vector<double *> outputs(static_cast<size_t>(series));
    for (int64_t c = 0; c < series; c++) {
        axdsp::PolyphaseStream &stream = s->streams[static_cast<size_t>(c)];
        axdsp::streamPush(stream, s->input.data() + c, static_cast<int>(got), static_cast<int>(series));
        outputs[static_cast<size_t>(c)] = s->output.data() + c;
    }
    // Every series shares the schedule: the series go through together,
    // each row of taps serving all of them.
    int count = axdsp::streamPullChannels(s->streams.data(), static_cast<int>(series), s->filter,
                                          outputs.data(), most, static_cast<int>(series));
    return emit(s, out, count, gain) ? count : -1;
}

// The outputs past the last input: the filter's tail over the zeros that
// follow the document. The points emitted, -1 on a failed write.
int64_t drainStreams(SeriesStreams *s, OvRegionSink *out, int64_t remaining, double gain)
{
    const int series = static_cast<int>(s->streams.size());
    int64_t done = 0;
    while (done < remaining) {
        const int count = static_cast<int>(std::min(s->capacity, remaining - done));
        for (int c = 0; c < series; c++) {
            axdsp::streamDrain(s->streams[static_cast<size_t>(c)], s->filter, s->output.data() + c, count,
                               series);
        }
        if (!emit(s, out, count, gain)) return -1;
        done += count;
    }
    return done;
}

} // namespace

int ovGetSampFreqConvRatio(OvWaveRec *wave, double rate, int *up, int *down, double *rate_reached)
{
    int u = 0;
    int d = 0;
    double reached = 0.0;
    if (wave != nullptr && wave->samp_rate > 0.0 && rate > 0.0) {
        const OvWaveStateRec *state = wave->wave_state;
        const double tolerance = state != nullptr ? state->tolerance / 100.0 : 0.0;
        reached = getsfcratio(&u, &d, wave->samp_rate, rate, tolerance);
    }
    if (!(reached > 0.0) || u < 1 || d < 1) u = d = 0;
    if (up != nullptr) *up = u;
    if (down != nullptr) *down = d;
    if (rate_reached != nullptr) *rate_reached = u > 0 ? reached : 0.0;
    return u > 0 ? 1 : 0;
}

int64_t ovGetConvertedLength(int64_t points, int up, int down)
{
    if (points <= 0 || up < 1 || down < 1) return 0;
    return (points * up + down - 1) / down;
}

DVector *xovSampFreqConvFilter(const OvWaveStateRec *state, int up, int down)
{
    if (state == nullptr || up < 1 || down < 1) return nullptr;
    const double ratio = std::max(up, down);
    return xdvlowpass(state->cutoff / ratio, state->sidelobe, state->transition / ratio, up);
}

int64_t convSampFreq(AxPlugin *input, AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, int edit_type,
                     int up, int down, int buffer_length, double gain, DVector *filter, int *overflow,
                     int in_thread)
{
    (void)info;
    if (input == nullptr || wave == nullptr || (output == nullptr && !ovHasEditScratch())) return -1;
    if (filter == nullptr || filter->length < 1 || up < 1 || down < 1) return 0;
    ovBeginProcessWork(wave);
    OvProgressRec progress;
    ovInitProgress(&progress, wave, in_thread, edit_type, 1);
    ovReportProgress(&progress, OV_PROCESS_STARTED, 1);
    ovReportProgress(&progress, 0, 1);

    const int64_t total = wave->total_length;
    const int64_t series = static_cast<int64_t>(wave->num_channel) * wave->num_order;
    const int64_t block = inputBlock(buffer_length, filter->length, up, total);
    SeriesStreams streams;
    if (!prepareStreams(&streams, filter, up, down, series, block)) return 0;
    OvRegionReader in(input, wave, block);
    OvRegionSink out(output, wave, wave->num_channel, overflow);

    int64_t consumed = 0;
    int64_t emitted = 0;
    while (consumed < total) {
        const int64_t got = in.read(std::min(block, total - consumed));
        if (got < 0) return -1;
        if (got == 0) break;
        consumed += got;
        const int64_t made =
            convertBlock(&streams, in, got, &out, ovGetConvertedLength(total, up, down) - emitted, gain);
        if (made < 0) return -1;
        emitted += made;
        ovReportProgress(&progress, consumed, 0);
        if (ovIsProcessStopped(wave)) return 0;
    }
    // A document that ended early converts what was read.
    const int64_t tail = ovGetConvertedLength(consumed, up, down) - emitted;
    if (tail > 0 && drainStreams(&streams, &out, tail, gain) < 0) return -1;
    if (!out.finish()) return -1;
    return ovIsProcessStopped(wave) ? 0 : consumed;
}
