// Streaming rate conversion. Every output is the value of the full stream's
// convolution at first + k x down (up-sampled index), computed polyphase
// once the input it needs has arrived, so the block boundaries never show.

#include "dsp/resampler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/debug.h"
#include "base/numeric.h"
#include "base/sample_format.h"
#include "dsp/fir_design.h"
#include "dsp/resample.h"
#include "vector/derived.h"

namespace {

// Converts a stream of raw samples to a new rate, buffer by buffer. A record is opened from a
// configuration, given a ratio directly or through two frequencies, and then fed with Process
// until Flush writes out the filter's tail and rewinds. Process turns raw input into doubles,
// pushes them into one polyphase stream per channel, pulls the outputs that have become computable
// and writes them in the configured layout and width. Positions are counted in up-sampled samples,
// and the channels share one schedule. Setting a ratio rebuilds the filter, streams and output
// buffer, so the sizes and delay reported earlier no longer apply.
constexpr unsigned kMaxVersion = 1000;

// Clears each pointer after releasing it, so a second call does nothing more. A null polyphase and
// a zero upratio are how the other functions recognise a record without a ratio.
void freeFilterState(AxResampleRec *rec)
{
    xdvfree(rec->filter);
    rec->filter = nullptr;
    delete rec->polyphase;
    rec->polyphase = nullptr;
    delete[] rec->streams;
    rec->streams = nullptr;
    std::free(rec->output_buffer);
    rec->output_buffer = nullptr;
    rec->max_output_buf_length = 0;
    rec->upratio = rec->downratio = 0;
}

// Rounds towards plus infinity for either sign of a, given a positive b: 7 over 3 gives 3, and -7
// over 3 gives -2. Plain integer division truncates towards zero, hence the separate negative
// case.
int ceilDiv(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? (a + b - 1) / b : -((-a) / b)); }

bool inputInterleaved(const AxResampleRec *rec)
{
    // With one channel the two layouts are identical, so the flag is ignored and the simpler
    // blocked path is taken.
    return (rec->config->options & AX_RESAMPLE_OPTION_INPUT_INTERLEAVED) && rec->config->num_channel > 1;
}

bool outputInterleaved(const AxResampleRec *rec)
{
    return (rec->config->options & AX_RESAMPLE_OPTION_OUTPUT_INTERLEAVED) && rec->config->num_channel > 1;
}

// Needs first_output, streams and polyphase to be set already. Every channel restarts at the same
// index, which keeps their output counts equal afterwards.
void restartStreams(AxResampleRec *rec)
{
    for (int c = 0; c < rec->config->num_channel; c++)
        axdsp::streamReset(rec->streams[c], *rec->polyphase, rec->first_output);
    // With no input consumed yet, the distance to the next output is simply its index.
    rec->offset = static_cast<int>(rec->first_output);
    rec->input_count = 0;
    rec->frame_count = 0;
}

// Where channel c's first value goes in the output buffer, and the step
// to its next one, for count values per channel in the configured layout.
double *laidOut(AxResampleRec *rec, int c, int count, int *step)
{
    bool interleaved = outputInterleaved(rec);
    *step = interleaved ? rec->config->num_channel : 1;
    // For two channels and a count of 100, channel 1 starts at index 1 with step 2 when
    // interleaved, and at index 100 with step 1 when blocked.
    return rec->output_buffer + (interleaved ? static_cast<size_t>(c) : static_cast<size_t>(c) * count);
}

// Writes count values per channel from the output buffer, already in the
// configured layout, in the configured sample width.
void emit(AxResampleRec *rec, int count, void *output)
{
    int nc = rec->config->num_channel;
    if (count <= 0 || output == nullptr) return;
    // Integer outputs clip instead of wrapping around; float ones keep
    // values beyond full scale.
    int bits = rec->config->output_samp_bit;
    if (bits <= 32)
        axNormalizedDoubleToSamplesClip(rec->output_buffer, count * nc, output, bits, 1.0);
    else
        axNormalizedDoubleToSamples(rec->output_buffer, count * nc, output, bits, 1.0);
}

} // namespace

int axResampleInitConfig(AxResampleConfig *config, int version)
{
    // The cast turns a negative version into a huge unsigned value, so one comparison rejects both
    // ends of the range. A rejected call leaves the caller's structure untouched.
    if (config == nullptr || static_cast<unsigned>(version) > kMaxVersion) return 0;
    *config = AxResampleConfig{.version = version,
                               .num_channel = 1,
                               .input_samp_bit = 64,
                               .output_samp_bit = 64,
                               .max_input_buf_length = 256,
                               .options = 0,
                               .cutoff = 0.95,
                               .sidelobe = 60.0,
                               .transition = 0.05,
                               .tolerance = 2.0};
    return 1;
}

// The record keeps its own adjusted copy of the configuration, so the caller's structure is not
// modified and later changes to it have no effect. The record comes back without a ratio, and
// Process returns -1 until one is set.
AxResampleRec *axResampleOpen(AxResampleConfig *config)
{
    if (config == nullptr || static_cast<unsigned>(config->version) > kMaxVersion) return nullptr;
    // Zeroed memory matters here: the null pointers let Close and freeFilterState work on a record
    // that is only partly built.
    auto *rec = static_cast<AxResampleRec *>(std::calloc(1, sizeof(AxResampleRec)));
    auto *copy = static_cast<AxResampleConfig *>(std::malloc(sizeof(AxResampleConfig)));
    if (rec == nullptr || copy == nullptr) {
        std::free(rec);
        std::free(copy);
        return nullptr;
    }
    *copy = *config;
    copy->num_channel = std::max(copy->num_channel, 1);
    copy->input_samp_bit = std::max(copy->input_samp_bit, 16);
    copy->output_samp_bit = std::max(copy->output_samp_bit, 16);
    // Room for at least one whole frame, so the frames per buffer computed when a ratio is set
    // cannot be zero.
    copy->max_input_buf_length = std::max(copy->max_input_buf_length, copy->num_channel);
    copy->cutoff = std::max(copy->cutoff, 0.0);
    copy->sidelobe = std::max(copy->sidelobe, 0.0);
    copy->transition = std::max(copy->transition, 0.0);
    copy->tolerance = std::max(copy->tolerance, 0.0);
    rec->config = copy;
    rec->input_buffer = static_cast<double *>(std::calloc(copy->max_input_buf_length, sizeof(double)));
    if (rec->input_buffer == nullptr) {
        // The configuration is already attached, so Close releases it together with the record.
        axResampleClose(rec);
        return nullptr;
    }
    return rec;
}

// The old filter state is dropped before the new ratio is checked, so a failed call leaves the
// record without a ratio rather than with the previous one. A supplied filter is cloned and
// remains the caller's; a null one asks for a low-pass built from the configuration.
int axResampleSetRatioWithFilter(AxResampleRec *rec, DVector *filter, int up, int down,
                                 int *max_output_buf_length, int *delay)
{
    axDebug(80, "axResampleSetRatio", "in\n");
    if (rec == nullptr) return 0;
    freeFilterState(rec);
    if (up < 1 || down < 1) {
        axWarning("axResampleSetRatio: bad ratio %d / %d\n", up, down);
        return 0;
    }
    AxResampleConfig *cfg = rec->config;
    if (filter != nullptr) {
        rec->filter = xdvclone(filter);
        if (rec->filter == nullptr || rec->filter->length <= 0) {
            freeFilterState(rec);
            return 0;
        }
        // The delay of a supplied filter is taken as the position of its largest coefficient.
        // Signed values are compared, not magnitudes, and the first of several equal peaks wins.
        int k = 0;
        for (int i = 1; i < rec->filter->length; i++)
            if (rec->filter->data[i] > rec->filter->data[k]) k = i;
        rec->filter_delay = k;
    } else {
        // The filter runs at the up-sampled rate, so the larger factor decides the narrower of the
        // input and output bands. With up 2, down 3 and a cutoff of 0.95, the design cutoff is
        // 0.95 / 3, about 0.317, and the transition shrinks alike.
        int m = std::max(up, down);
        rec->filter = xdvlowpass(cfg->cutoff / m, cfg->sidelobe, cfg->transition / m, up);
        if (rec->filter == nullptr) {
            axDebug(80, "axResampleSetRatio", "xdvlowpass failed\n");
            return 0;
        }
        rec->filter_delay = rec->filter->length / 2;
    }
    int length = rec->filter->length;
    int nc = cfg->num_channel;
    // Widened to 64 bits before multiplying, since a large buffer times a large factor may not fit
    // an int.
    int64_t upsig = static_cast<int64_t>(cfg->max_input_buf_length / nc) * up;
    axDebug(80, "axResampleSetRatio", "filter length = %ld, upsig length = %ld, num_channel = %d\n",
            static_cast<long>(length), static_cast<long>(upsig), nc);
    // Sized for the larger of a full input buffer and the filter tail that Flush writes, rounded
    // up. With 256 mono samples, up 2, down 3 and 101 coefficients, max(100, 512) over 3 gives 171
    // values.
    int64_t per_channel = (std::max<int64_t>(length - 1, upsig) + down - 1) / down;
    // Lengths are stored and returned as int, so a product too large for that is refused before it
    // is narrowed.
    if (per_channel * nc > INT32_MAX / 2) {
        freeFilterState(rec);
        return 0;
    }
    // The non-throwing form reports failure as null, so all three allocations and the polyphase
    // set-up share a single cleanup path below.
    rec->polyphase = new (std::nothrow) axdsp::Polyphase;
    rec->streams = new (std::nothrow) axdsp::PolyphaseStream[nc];
    rec->max_output_buf_length = static_cast<int>(per_channel * nc);
    rec->output_buffer =
        static_cast<double *>(std::calloc(std::max(rec->max_output_buf_length, 1), sizeof(double)));
    if (rec->polyphase == nullptr || rec->streams == nullptr || rec->output_buffer == nullptr ||
        !axdsp::makePolyphase(*rec->polyphase, rec->filter->data, length, up, down)) {
        freeFilterState(rec);
        return 0;
    }
    rec->upratio = up;
    rec->downratio = down;
    if (cfg->options & AX_RESAMPLE_OPTION_COMPENSATE_DELAY) {
        // Skipping the filter's delay lines the first output up with the first input sample.
        rec->first_output = rec->filter_delay;
    } else {
        axDebug(80, "axResampleSetRatio", "resample->downratio = %ld, resample->filter_delay = %ld\n",
                static_cast<long>(down), static_cast<long>(rec->filter_delay));
        // Picks the starting phase so that one output falls exactly on the filter's delay. With a
        // delay of 50 and down 3 the start is 2, and the output at k = 16 has index 2 + 48 = 50.
        rec->first_output = down < rec->filter_delay ? rec->filter_delay % down : 0;
    }
    restartStreams(rec);
    axDebug(80, "axResampleSetRatio", "resample->offset = %ld\n", static_cast<long>(rec->offset));
    if (max_output_buf_length != nullptr) *max_output_buf_length = rec->max_output_buf_length;
    // Reported in output samples per channel and rounded up: a delay of 50 with down 3 gives 17.
    if (delay != nullptr) *delay = ceilDiv(rec->filter_delay, down);
    axDebug(80, "axResampleSetRatio", "done\n");
    return 1;
}

int axResampleSetRatio(AxResampleRec *rec, int up, int down, int *max_output_buf_length, int *delay)
{
    return axResampleSetRatioWithFilter(rec, nullptr, up, down, max_output_buf_length, delay);
}

double axResampleCalcRatioFromFrequency(int *up, int *down, double tolerance, double i_samp_freq,
                                        double o_samp_freq)
{
    axDebug(80, "axResampleCalcRatioFromFrequency", "i_samp_freq = %f, o_samp_freq = %f, tolerance = %f\n",
            i_samp_freq, o_samp_freq, tolerance);
    // The configured tolerance is a percentage, while the ratio search receives a fraction: the
    // default 2.0 is passed as 0.02.
    return getsfcratio(up, down, i_samp_freq, o_samp_freq, tolerance / 100.0);
}

// Returns the rate actually reached, which may differ from the requested one within the search's
// tolerance, or 0 on failure.
double axResampleSetFrequencyWithFilter(AxResampleRec *rec, DVector *filter, int *max_output_buf_length,
                                        int *delay, double i_samp_freq, double o_samp_freq)
{
    if (rec == nullptr) return 0.0;
    int up = 0, down = 0;
    double fs =
        axResampleCalcRatioFromFrequency(&up, &down, rec->config->tolerance, i_samp_freq, o_samp_freq);
    axDebug(80, "axResampleSetFrequency", "upratio = %ld, downratio = %ld, new_samp_freq = %f\n",
            static_cast<long>(up), static_cast<long>(down), fs);
    // When the search finds no ratio, the setter is not called and the record keeps the state it
    // had.
    if (fs > 0.0 && axResampleSetRatioWithFilter(rec, filter, up, down, max_output_buf_length, delay))
        return fs;
    return 0.0;
}

double axResampleSetFrequency(AxResampleRec *rec, int *max_output_buf_length, int *delay, double i_samp_freq,
                              double o_samp_freq)
{
    return axResampleSetFrequencyWithFilter(rec, nullptr, max_output_buf_length, delay, i_samp_freq,
                                            o_samp_freq);
}

// Returns the number of values over all channels, not per channel. An empty input is valid, and a
// null output skips the writing while the stream still advances.
int axResampleProcess(AxResampleRec *rec, const void *input, int input_buf_length, void *output, int *delay)
{
    if (rec == nullptr || rec->polyphase == nullptr) return -1;
    AxResampleConfig *cfg = rec->config;
    int nc = cfg->num_channel;
    axDebug(100, "axResampleProcess",
            "input_buf_length = %ld, num_channel = %d, resample->frame_count = %ld\n",
            static_cast<long>(input_buf_length), nc, static_cast<long>(rec->frame_count));
    if (input_buf_length < 0 || input_buf_length > cfg->max_input_buf_length || input_buf_length % nc != 0 ||
        (input_buf_length > 0 && input == nullptr)) {
        // The buffer is the caller's: never read past what it may hold.
        axWarning("axResampleProcess: bad input length %d (largest %d, %d channels)\n", input_buf_length,
                  cfg->max_input_buf_length, nc);
        return -1;
    }
    int n = input_buf_length / nc;
    if (input_buf_length > 0)
        axSamplesToNormalizedDouble(input, input_buf_length, rec->input_buffer, cfg->input_samp_bit, 1.0);
    // Tells how many outputs into this buffer its first input sample emerges, so it must use the
    // offset from before the update below. With a filter delay of 50, an offset of 2 and down 3 it
    // is 48 / 3 = 16.
    if (delay != nullptr) *delay = ceilDiv(rec->filter_delay - rec->offset, rec->downratio);
    int count = 0;
    for (int c = 0; c < nc; c++) {
        // For two channels of n samples, channel 1 is read from index 1 in steps of 2 when
        // interleaved, or from index n in steps of 1 when blocked.
        const double *src =
            inputInterleaved(rec) ? rec->input_buffer + c : rec->input_buffer + static_cast<size_t>(c) * n;
        axdsp::streamPush(rec->streams[c], src, n, inputInterleaved(rec) ? nc : 1);
    }
    // Every channel has the same count: they share the schedule.
    // Interleaved values go straight to their places; channel-blocked ones
    // are pulled per_channel apart and closed up to count apart after.
    int per_channel = rec->max_output_buf_length / nc;
    int step = 1;
    std::vector<double *> dst(nc);
    for (int c = 0; c < nc; c++) dst[c] = laidOut(rec, c, per_channel, &step);
    count = axdsp::streamPullChannels(rec->streams, nc, *rec->polyphase, dst.data(), per_channel, step);
    // Source and destination may overlap, hence memmove: with 171 reserved and 170 produced,
    // channel 1 moves down by one place. Going upwards through the channels is required, because
    // each block then ends before the next channel's unread source begins.
    if (count > 0 && nc > 1 && step == 1)
        for (int c = 1; c < nc; c++)
            std::memmove(rec->output_buffer + static_cast<size_t>(c) * count,
                         rec->output_buffer + static_cast<size_t>(c) * per_channel, sizeof(double) * count);
    axDebug(80, "axResampleProcess", "up_length = %ld, offset = %ld, output_length = %ld\n",
            static_cast<long>(static_cast<int64_t>(n) * rec->upratio), static_cast<long>(rec->offset),
            static_cast<long>(count));
    emit(rec, count, output);
    rec->input_count += static_cast<int64_t>(n) * rec->upratio;
    // Stream 0 stands for all channels. If the next output is at 513 after 512 up-sampled inputs,
    // the offset becomes 1, meaning the next buffer skips one position before its first output.
    rec->offset = static_cast<int>(rec->streams[0].next_t - rec->input_count);
    axDebug(80, "axResampleProcess", "updated offset = %ld\n", static_cast<long>(rec->offset));
    rec->frame_count++;
    return count * nc;
}

// Ends the stream: writes the outputs that still depend on past input, then rewinds, so the next
// Process call begins a new signal. The rewind happens even with a null output, when just the
// count is returned.
int axResampleFlush(AxResampleRec *rec, void *output)
{
    if (rec == nullptr || rec->polyphase == nullptr) return 0;
    int nc = rec->config->num_channel;
    int length = rec->filter->length;
    // A compensated stream started filter_delay positions late, so it has that much further to run
    // past the end of the input.
    int tail = (rec->config->options & AX_RESAMPLE_OPTION_COMPENSATE_DELAY) ? length - rec->filter_delay
                                                                            : length - 1;
    int count = std::max(0, ceilDiv(tail, rec->downratio));
    axDebug(80, "axResampleFlush", "offset = %ld, filter->length = %ld, length = %ld, output_length = %ld\n",
            static_cast<long>(rec->offset), static_cast<long>(length), static_cast<long>(tail),
            static_cast<long>(count));
    count = std::min(count, rec->max_output_buf_length / nc);
    if (count > 0 && output != nullptr) {
        for (int c = 0; c < nc; c++) {
            int step = 1;
            // The count is known beforehand, so blocked channels are placed exactly count apart
            // and need no closing up as in Process.
            double *dst = laidOut(rec, c, count, &step);
            axdsp::streamDrain(rec->streams[c], *rec->polyphase, dst, count, step);
        }
        emit(rec, count, output);
    }
    axResampleReset(rec);
    return nc * count;
}

// Gives the largest input, over all channels, whose output fits in output_buf_length values at the
// current offset. The answer changes from buffer to buffer, so ask before each Process call.
int axResampleGetNextMaxInputBufferLength(AxResampleRec *rec, int output_buf_length)
{
    if (rec == nullptr || rec->upratio <= 0) return 0;
    int nc = rec->config->num_channel;
    int64_t frames = std::max(output_buf_length, 0) / nc;
    // L input frames yield ceil((L x up - offset) / down) outputs, and this solves for L. With up
    // 2, down 3, offset 1 and room for 100 frames, 301 / 2 gives 150, which produces exactly 100.
    int64_t length = ((rec->offset + static_cast<int64_t>(rec->downratio) * frames) / rec->upratio) * nc;
    axDebug(50, "axResampleGetNextMaxInputBufferLength",
            "upratio = %ld, downratio = %ld, offset = %ld, output_length = %ld, length = %ld\n",
            static_cast<long>(rec->upratio), static_cast<long>(rec->downratio),
            static_cast<long>(rec->offset), static_cast<long>(output_buf_length), static_cast<long>(length));
    return static_cast<int>(std::clamp<int64_t>(length, 0, rec->config->max_input_buf_length));
}

int axResampleReset(AxResampleRec *rec)
{
    if (rec == nullptr) return 0;
    // Without a ratio there is no stream to rewind, and that counts as success.
    if (rec->polyphase == nullptr) return 1;
    // After a reset the stream starts at the delay with 0x100, else at 0.
    rec->first_output = (rec->config->options & AX_RESAMPLE_OPTION_COMPENSATE_DELAY) ? rec->filter_delay : 0;
    restartStreams(rec);
    std::memset(rec->input_buffer, 0, sizeof(double) * rec->config->max_input_buf_length);
    std::memset(rec->output_buffer, 0, sizeof(double) * std::max(rec->max_output_buf_length, 1));
    return 1;
}

// Also accepts a record whose opening failed halfway or that never received a ratio, since freeing
// null pointers has no effect.
int axResampleClose(AxResampleRec *rec)
{
    if (rec == nullptr) return 0;
    freeFilterState(rec);
    std::free(rec->input_buffer);
    std::free(rec->config);
    std::free(rec);
    return 1;
}
