// Spectrogram computation. The frames of the FFT codes are independent of
// each other: the document is read once, a batch of whole hop shifts at a
// time, into a buffer that holds each channel's samples of the batch with
// the first frame's history before them, and the frames of a batch are
// shared out in chunks among worker threads, one per core, each with its
// own analysis record and buffers. While they work, the driving thread
// reads the next batch and a writer thread writes the last one: three batches are in
// memory, whatever the document's length. Every frame is computed the same
// way whoever computes it, so the file is the same with any number of
// threads. Amplitude spectra of 128 to 4096 points go through the
// transform a vector of frames at a time (dsp/fft_lanes.h), which gives
// each frame the bits of its own transform.
//
// The constant-Q codes carry each channel's block from one step to the
// next: they run step by step in the driving thread, a block of steps read at a
// time into a sliding buffer of interleaved samples.

#include "app/wave/spectrogram.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/wave/analysis.h"
#include "app/wave/buffer_io.h"
#include "app/wave/edit_progress.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/peak_file.h"
#include "app/wave/safe_save.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_block.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/replace_file.h"
#include "base/thread.h"
#include "dsp/cpu_lanes.h"
#include "dsp/cqt.h"
#include "dsp/fft.h"
#include "dsp/fft_lanes.h"
#include "dsp/spectrum.h"
#include "vector/vector.h"

namespace {

// Bits code of the spectrogram file: 32-bit floating point.
constexpr int kSpecgramBits = 33;
// The one-value tracks: frame power in dB and cepstral F0.
constexpr int kPowerType = OV_ANALYSIS_POWER;
constexpr int kCepstrumF0Type = OV_ANALYSIS_CEPSTRUM_F0;
// Power floor of the power track (-100 dB).
constexpr double kPowerFloor = 1e-10;
// The least norm a spectrum is normalised by.
constexpr double kNormFloor = 1e-10;
// Bytes of the document read under one lock of its file by the constant-Q
// codes: whole steps of about this size. A read per step costs a lock and
// a plug-in call per few hundred samples.
constexpr int64_t kReadBlockBytes = 65536;
// Values of one batch of FFT frames (1 MB of floats), and samples it reads
// at most (2 MB of doubles): all cores take a millisecond or so over it, so
// a stop is seen at once and handing it out costs next to nothing, and the
// batches in flight stay in the processor's caches (larger ones spent a
// fifth of a one-thread run on page faults and cache misses).
constexpr int64_t kBatchValues = int64_t{1} << 18;
constexpr int64_t kBatchSamples = int64_t{1} << 18;
constexpr int64_t kLeastBatchFrames = 8;
// Most frames a worker takes from a batch at once.
constexpr int64_t kMostChunkFrames = 32;
// Values handed to the writer plug-in in one call.
constexpr int64_t kWriteValues = int64_t{1} << 16;
constexpr int kMostThreads = 64;

// Threads asked for by ovSetSpectrogramThreads; 0: one per core.
std::atomic<int> g_thread_request{0};

// Frame geometry of one run.
struct Geometry {
    int64_t frame_length;
    int64_t shift;
    int64_t skip; // leading frames that are read but not analysed
    double frame_rate;
};

// One thread's tools for the frames of the FFT codes: a record of its own
// (an FFT record keeps scratch of its own), frame vectors and lane buffers.
struct Workspace {
    OvAnalysisRec *record = nullptr;
    DVector *frame = nullptr;       // the windowed frame
    DVector *result = nullptr;      // the transform or the frame analysis
    std::vector<double> values;     // one frame of every channel
    std::vector<double> lanes;      // windowed frames in lanes
    std::vector<double> amplitudes; // their amplitudes in lanes
    std::vector<double> zeros;      // a frame of zeros for the lanes past the batch's end
};

// One batch of FFT frames: the samples they read and the values they give.
struct Batch {
    // Channel after channel, channel_points each: the first frame's history
    // (frame_length - shift points) and the batch's shifts.
    std::vector<double> signal;
    std::vector<float> values; // frame_values per analysed frame
    int64_t points = 0;        // points of the document read into the batch
    int64_t first = 0;         // the batch's first analysed frame
    int64_t end = 0;           // one past its last
    bool queued = false;       // waiting for the writer, or being written
    bool scanning = false;     // waiting for the scan, or being scanned
};

// The workers of a run. A batch is handed out by bumping generation; each
// worker takes chunks of it until none is left, and the last one done
// wakes the waiting thread.
struct Pool {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    int64_t generation = 0;
    bool quit = false;
    int busy = 0; // workers not yet through the current batch
    Batch *batch = nullptr;
    std::atomic<int64_t> next_chunk{0};
};

// The thread that writes the analysed batches in their order, so that the
// reads of the document and the writes of the frames overlap.
struct Writer {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::vector<Batch *> queue;
    bool quit = false;
    bool failed = false; // a write failed: the rest are dropped
    int64_t written = 0; // values written
    // The scan of the same batches, beside the writes (see Scan).
    std::thread scanner;
    std::vector<Batch *> scan_queue;
};

// The amplitude range and the peak file of the frames, made from the
// batches as they are written: what a window's first read of the whole
// result makes, and reads gigabytes back for. The result takes them over,
// and a window's reads then go to the peak data as they do after that
// first read. It stands in for the result in a version of its own.
struct Scan {
    OvWaveRec *wave = nullptr;
    FILE *peak_file = nullptr;
    int64_t in_pos = 0; // frames scanned
    std::vector<double> wide;
    bool failed = false; // the result reads its frames back as before
};

// Everything one run holds; freed by freeRun.
struct Run {
    OvWaveRec *wave;
    OvWaveStateRec *state;
    int type;
    int window_type;
    int cqt;
    int num_channel;
    Geometry geometry;
    OvAnalysisRec *record;
    AxCQTBlock **blocks;
    int64_t columns; // time columns of one CQT block
    int ana_length;
    int num_order;
    int64_t fftl;
    int lifter_samples;
    double norm;
    AxPlugin *input;
    AxPlugin *output;
    bool float_output; // the writer takes 32-bit floats as they are
    int scratch = -1;  // the output file lent to its writer, or -1
    char temp_name[OV_TEMP_NAME_SIZE];
    // Constant-Q codes: the frame's history (frame_length - shift points)
    // and a block of block_shifts shifts after it, interleaved.
    DVector *signal;
    int64_t block_shifts;
    int64_t block_used;   // shifts of the block analysed so far
    int64_t block_points; // points the block's read gave
    int64_t frame_start;  // first point of the current frame in signal
    DVector *window;
    DVector *frame;
    DVector *result; // the CQT columns of all channels
    DVector *values; // the CQT columns to write
    void *read_buffer;
    OvProgressRec progress;
    OvSpectrogramRoom *room; // where a refusal for want of room is told, or NULL
    // FFT codes.
    OvWaveStateRec frame_state; // the settings the frames are made with
    int64_t frame_values;       // values of one frame of every channel
    int64_t batch_shifts;       // shifts of one batch
    int64_t channel_points;     // points of one channel in a batch's signal
    int64_t chunk_frames;       // frames a worker takes at once
    int lanes;                  // frames transformed together, or 0: one by one
    // Read, analysed and written in turn: with workers and a writer, one of
    // each is in hand at a time.
    Batch batches[3];
    std::vector<Workspace> workspaces;
    std::unique_ptr<Pool> pool;       // none when one thread does everything
    std::unique_ptr<Writer> writer;   // with the pool
    std::atomic<bool> abandon{false}; // the workers leave the batch they are on
    std::atomic<bool> failed{false};  // a frame could not be analysed
    // A spectrogram of another version whose first same_points points are
    // those of this document, or NULL: its first kept_frames frames are
    // taken over, and the run starts after them.
    const OvWaveRec *earlier = nullptr;
    int64_t same_points = 0;
    int64_t kept_frames = 0;
    std::thread kept_copy;    // copies them while the run computes the rest
    bool kept_copied = false; // the copy's result, once it is joined
    OvSpecgramRecipe recipe;
    std::unique_ptr<Scan> scan; // none for the constant-Q codes
};

int isCQT(int type) { return ovIsCQTAnalysisType(type); }

// Marks the document busy; false when another operation runs on it.
// *claimed is true when this run raised the document's claim too, which
// keeps the window open until the caller holds the result: the busy flag
// goes down before the finish report, and a window whose document is not
// busy may close while the caller waits for the run's thread.
bool startProcess(OvWaveRec *wave, bool *claimed)
{
    ovLockMutex(wave);
    bool busy = wave->core->process_flag == 1;
    *claimed = !busy && wave->core->claim_flag == 0;
    if (!busy) {
        wave->core->process_flag = 1;
        wave->core->process_finished = 0;
        wave->core->restart_flag = 0;
        if (*claimed) wave->core->claim_flag = 1;
    }
    ovUnlockMutex(wave);
    return !busy;
}

void releaseClaim(OvWaveRec *wave)
{
    ovLockMutex(wave);
    wave->core->claim_flag = 0;
    ovUnlockMutex(wave);
}

void finishProcess(OvWaveRec *wave)
{
    ovLockMutex(wave);
    wave->core->process_flag = 0;
    wave->core->process_finished = 1;
    ovUnlockMutex(wave);
}

bool isStopped(OvWaveRec *wave)
{
    ovLockMutex(wave);
    bool stopped = wave->core->process_flag == 0;
    ovUnlockMutex(wave);
    return stopped;
}

// The frame geometry, or false when the lengths cannot make frames.
bool frameGeometry(OvWaveRec *wave, int type, int64_t frame_length, int64_t shift_length, Geometry *out)
{
    const OvWaveStateRec *state = wave->wave_state;
    if (isCQT(type)) {
        int bins = state->cqt_bins_per_octave;
        double gamma = (type & OV_ANALYSIS_ERB_BIT) ? axCalcCQTGamma(bins) : 0.0;
        int block =
            axCalcCQTMinBlockLength(bins, 1, state->cqt_min_freq_based_on_musical_note, state->cqt_min_freq,
                                    gamma, state->cqt_block_margin_factor, wave->samp_rate);
        if (block < 2) return false;
        *out = Geometry{.frame_length = block / 2, .shift = block / 2, .skip = 0, .frame_rate = 0.0};
    } else {
        int64_t shift = std::max(std::min(frame_length, shift_length), frame_length / 8);
        int64_t skip = std::max<int64_t>((frame_length / 2) / shift - 1, 0);
        *out = Geometry{.frame_length = frame_length, .shift = shift, .skip = skip, .frame_rate = 0.0};
    }
    out->frame_rate = wave->samp_rate / static_cast<double>(out->shift);
    return true;
}

bool fitsVector(int64_t count) { return count > 0 && count <= INT_MAX / 2; }

// The analysis record and, for constant-Q codes, the blocks; the geometry
// then follows the record's push length and stride.
bool initRecord(Run *run, int64_t fft_length, double lifter_ms)
{
    Geometry *g = &run->geometry;
    // The whole frame must enter the transform, whatever FFT length was asked.
    int request = run->cqt
                      ? run->state->cqt_bins_per_octave
                      : static_cast<int>(std::min<int64_t>(std::max(fft_length, g->frame_length), INT_MAX));
    double stride = 0.0;
    int64_t buffer_length = 0;
    run->record = ovInitAnalysisRec(run->state, run->type, g->frame_length, g->shift, &request, &stride,
                                    &run->ana_length, &buffer_length, run->wave->samp_rate);
    if (!run->record || run->ana_length < 1 || buffer_length < 1) return false;
    run->fftl = run->cqt ? g->frame_length : request;
    if (run->cqt) {
        AxCQTRec *cqt = run->record->cqt_record;
        if (!cqt || stride <= 0.0) return false;
        g->frame_length = buffer_length;
        g->shift = buffer_length;
        g->frame_rate = run->wave->samp_rate / stride;
        run->columns = axGetCQTBlockResultLength(cqt);
        if (run->columns < 1) return false;
        run->blocks =
            static_cast<AxCQTBlock **>(calloc(static_cast<size_t>(run->num_channel), sizeof(AxCQTBlock *)));
        if (!run->blocks) return false;
        for (int n = 0; n < run->num_channel; n++) {
            run->blocks[n] = axInitCQTBlock(cqt, nullptr, nullptr);
            if (!run->blocks[n]) return false;
        }
        run->fftl = buffer_length;
    } else {
        run->lifter_samples = ovGetLifterSamples(run->wave->samp_rate, lifter_ms);
    }
    run->num_order = (run->type == kPowerType || run->type == kCepstrumF0Type) ? 1 : run->ana_length;
    return true;
}

// How the run's frames are made; after initRecord.
OvSpecgramRecipe recipeOf(const Run *run)
{
    const Geometry &g = run->geometry;
    const OvWaveStateRec &state = run->frame_state;
    OvSpecgramRecipe r;
    r.valid = 1;
    r.type = run->type;
    r.window_type = run->cqt ? 0 : run->window_type;
    r.num_channel = run->num_channel;
    r.num_order = run->num_order;
    r.ana_length = run->ana_length;
    r.lifter_samples = run->lifter_samples;
    r.linear = state.linear_spectrum;
    r.normalize = state.normalize_spectrum;
    r.frame_length = g.frame_length;
    r.shift = g.shift;
    r.skip = g.skip;
    r.fftl = run->fftl;
    r.samp_rate = run->wave->samp_rate;
    r.frame_rate = g.frame_rate;
    r.norm = run->cqt ? 1.0 : run->norm;
    if (run->cqt) {
        r.cqt_bins = state.cqt_bins_per_octave;
        r.cqt_on_note = state.cqt_min_freq_based_on_musical_note;
        r.cqt_min_freq = state.cqt_min_freq;
        r.cqt_transition = state.cqt_block_transition_factor;
        r.cqt_margin = state.cqt_block_margin_factor;
    }
    return r;
}

// The bytes of the frames file: a frame of every channel's values for
// each shift of the document, and the frames the run adds at its ends.
int64_t framesFileBytes(const Run *run)
{
    const Geometry &g = run->geometry;
    const long double frames =
        std::floor(static_cast<long double>(run->wave->total_length) * g.frame_rate / run->wave->samp_rate) +
        2;
    const long double bytes = frames * run->num_channel * run->num_order * sizeof(float);
    return bytes >= static_cast<long double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

// false, with the refusal told, when the frames do not fit where the
// temporary file was made.
bool hasRoomForFrames(Run *run)
{
    const int64_t needed = framesFileBytes(run);
    if (ovHasFreeSpace(run->temp_name, needed)) return true;
    if (run->room != nullptr) {
        const char *slash = strrchr(run->temp_name, '/');
        run->room->needed = needed;
        run->room->available = std::max<int64_t>(ovGetFreeSpace(run->temp_name), 0);
        run->room->folder =
            slash != nullptr
                ? std::string(run->temp_name, slash == run->temp_name ? 1 : slash - run->temp_name)
                : ".";
    }
    return false;
}

bool openOutput(Run *run)
{
    if (!ovGetTempFile(run->state, nullptr, run->temp_name)) return false;
    if (!hasRoomForFrames(run)) return false;
    // The frames are the engine's own scratch: written in place, they skip
    // the second file, sync and rename that keep a user's file safe and
    // cost seconds on a long document.
    run->scratch = axLendScratchFile(run->temp_name);
    AxWaveInfo info{};
    strcpy(info.file_type, "raw");
    info.samp_bit = kSpecgramBits;
    info.num_channel = run->num_channel;
    info.samp_rate = run->geometry.frame_rate;
    AxSongInfo song{};
    int error = 0;
    run->output = axOpenFilePlugin("output_raw", run->temp_name, "w", AX_DEVICE_TYPE_FILE, &info, &song,
                                   nullptr, nullptr, &error);
    if (!run->output) {
        axDebug(10, "ovGetSpectrogram", "axOpenFilePlugin error: %s\n", axGetFilePluginErrorText());
        axRemoveFile(run->temp_name);
        run->temp_name[0] = '\0';
        return false;
    }
    int code = 0, data_bits = 0;
    run->float_output = axGetPluginSampleBit(run->output, &code) == 1 && code == kSpecgramBits &&
                        axGetPluginDataSampleBit(run->output, &data_bits) == 1 && data_bits == 32;
    return true;
}

// Closes the writer and ends the lending; the writer's close result.
bool finishKeptCopy(Run *run);

int closeOutput(Run *run)
{
    // The copy of the kept frames writes through the lent descriptor.
    finishKeptCopy(run);
    int closed = run->output ? axCloseFilePlugin(run->output) : 0;
    run->output = nullptr;
    axReturnScratchFile(run->scratch);
    run->scratch = -1;
    return closed;
}

// The buffers of the constant-Q codes.
bool allocateCQTVectors(Run *run)
{
    const Geometry &g = run->geometry;
    int64_t frame_values = run->columns * run->num_channel * run->ana_length;
    int64_t shift_bytes = ovGetByteCount(run->wave, g.shift);
    run->block_shifts = shift_bytes > 0 ? std::max<int64_t>(kReadBlockBytes / shift_bytes, 1) : 1;
    run->block_used = run->block_shifts;
    int64_t signal_points = g.frame_length + (run->block_shifts - 1) * g.shift;
    if (!fitsVector(signal_points * run->num_channel) || !fitsVector(frame_values) ||
        !fitsVector(g.frame_length))
        return false;
    run->signal = xdvalloc(static_cast<int>(signal_points * run->num_channel));
    run->window = xovGetWindowFunction(OV_WINDOW_RECTANGLE, static_cast<int>(g.frame_length), nullptr);
    run->frame = xdvalloc(static_cast<int>(g.frame_length));
    run->result = xdvalloc(static_cast<int>(frame_values));
    run->values = xdvalloc(static_cast<int>(frame_values));
    int64_t bytes = ovGetByteCount(run->wave, run->block_shifts * g.shift);
    run->read_buffer = bytes > 0 && bytes <= INT_MAX ? xaxMalloc(static_cast<int>(bytes)) : nullptr;
    if (!run->signal || !run->window || !run->frame || !run->result || !run->values || !run->read_buffer)
        return false;
    std::fill_n(run->signal->data, run->signal->length, 0.0);
    std::fill_n(run->values->data, run->values->length, 0.0);
    run->norm = 1.0;
    return true;
}

// The cores this process may run on.
int machineThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Batch and chunk sizes, the lanes and the number of threads of an FFT run.
bool planFrames(Run *run)
{
    const Geometry &g = run->geometry;
    run->frame_values = static_cast<int64_t>(run->num_channel) * run->num_order;
    run->batch_shifts =
        std::max(std::min(kBatchValues / run->frame_values, kBatchSamples / (g.shift * run->num_channel)),
                 kLeastBatchFrames);
    // A short document needs no more than its own frames.
    run->batch_shifts = std::min(run->batch_shifts, run->wave->total_length / g.shift + g.skip + 2);
    const int64_t history = g.frame_length - g.shift;
    run->channel_points = history + run->batch_shifts * g.shift;
    const int64_t signal_values = run->channel_points * run->num_channel;
    const int64_t read_bytes = ovGetByteCount(run->wave, run->batch_shifts * g.shift);
    if (!fitsVector(run->fftl) || !fitsVector(g.frame_length) || run->batch_shifts > INT_MAX / g.shift ||
        signal_values > INT_MAX || run->batch_shifts * run->frame_values > INT_MAX || read_bytes <= 0 ||
        read_bytes > INT_MAX)
        return false;
    run->lanes = run->type == OV_ANALYSIS_SPECTRUM ? axRealFFTLanes(run->record->fft_record) : 0;
    const int asked = ovGetSpectrogramThreads();
    run->chunk_frames = std::clamp<int64_t>(run->batch_shifts / (4 * asked), 1, kMostChunkFrames);
    if (run->lanes > 0) run->chunk_frames = std::max<int64_t>(run->chunk_frames / run->lanes, 1) * run->lanes;
    // No more threads than a short document has chunks.
    const int threads =
        static_cast<int>(std::min<int64_t>(asked, ceilDiv(run->batch_shifts, run->chunk_frames)));
    run->workspaces.resize(static_cast<size_t>(std::max(threads, 1)));
    // One thread reads, analyses and writes each batch in turn: two are enough.
    for (size_t i = 0; i < (threads > 1 ? 3u : 2u); i++) {
        run->batches[i].signal.assign(static_cast<size_t>(signal_values), 0.0);
        run->batches[i].values.assign(static_cast<size_t>(run->batch_shifts * run->frame_values), 0.0f);
    }
    run->read_buffer = xaxMalloc(static_cast<int>(read_bytes));
    run->window = xovGetWindowFunction(run->window_type, static_cast<int>(g.frame_length), nullptr);
    run->norm = ovGetAnalysisNorm(run->wave);
    return run->read_buffer != nullptr && run->window != nullptr;
}

// A worker's record and buffers.
bool makeWorkspace(Run *run, Workspace *ws)
{
    const Geometry &g = run->geometry;
    int request = static_cast<int>(run->fftl), ana_length = 0;
    double stride = 0.0;
    int64_t buffer_length = 0;
    ws->record = ovInitAnalysisRec(&run->frame_state, run->type, g.frame_length, g.shift, &request, &stride,
                                   &ana_length, &buffer_length, run->wave->samp_rate);
    if (!ws->record || request != run->fftl || ana_length != run->ana_length) return false;
    ws->frame = xdvalloc(static_cast<int>(run->type == kPowerType ? g.frame_length : run->fftl));
    ws->result = xdvalloc(static_cast<int>(run->fftl));
    ws->values.assign(static_cast<size_t>(run->frame_values), 0.0);
    if (run->lanes > 0) {
        ws->lanes.assign(static_cast<size_t>(run->fftl * run->lanes), 0.0);
        ws->amplitudes.assign(static_cast<size_t>((run->fftl / 2 + 1) * run->lanes), 0.0);
        ws->zeros.assign(static_cast<size_t>(run->geometry.frame_length), 0.0);
    }
    return ws->frame && ws->result;
}

void freeWorkspace(Workspace *ws)
{
    if (ws->record) ovFreeAnalysisRec(0, ws->record);
    xdvfree(ws->frame);
    xdvfree(ws->result);
    *ws = Workspace{};
}

void stopPool(Run *run);
void startWriter(Run *run);
void stopWriter(Run *run);
void freeScan(Run *run);

void freeRun(Run *run)
{
    stopPool(run);
    freeScan(run);
    for (Workspace &ws : run->workspaces) freeWorkspace(&ws);
    if (run->blocks) {
        for (int n = 0; n < run->num_channel; n++) axFreeCQTBlock(run->blocks[n]);
        free(run->blocks);
    }
    if (run->record) ovFreeAnalysisRec(run->type, run->record);
    if (run->input) axCloseFilePlugin(run->input);
    xdvfree(run->signal);
    xdvfree(run->window);
    xdvfree(run->frame);
    xdvfree(run->result);
    xdvfree(run->values);
    axFree(run->read_buffer);
}

// Widens count interleaved samples in the document's storage form (one
// value per channel: num_order is 1) to doubles.
void storeSamples(OvWaveRec *wave, const void *buffer, int64_t count, double *out)
{
    if (ovIsWaveDouble(wave)) {
        std::copy_n(static_cast<const double *>(buffer), count, out);
    } else if (ovIsWaveInt32(wave)) {
        std::copy_n(static_cast<const int32_t *>(buffer), count, out);
    } else {
        std::copy_n(static_cast<const int16_t *>(buffer), count, out);
    }
}

template <class T> void widenChannel(const T *samples, int64_t points, int channels, int n, double *out)
{
    for (int64_t p = 0; p < points; p++) out[p] = samples[p * channels + n];
}

// Eight 16-bit samples at a time, mono or one channel of stereo
// (kChannels, kFirst), the common documents, where the processor converts
// vectors of them: a loop the compiler keeps scalar otherwise.
using Shorts8 = int16_t __attribute__((vector_size(16)));
using Shorts16 = int16_t __attribute__((vector_size(32)));
using Ints8 = int32_t __attribute__((vector_size(32)));
using Doubles4 = double __attribute__((vector_size(32)));

template <int kChannels, int kFirst>
[[gnu::always_inline]] inline void widenShorts(const int16_t *samples, int64_t points, double *out)
{
    int64_t p = 0;
    for (; p + 8 <= points; p += 8) {
        Shorts8 one;
        if constexpr (kChannels == 1) {
            memcpy(&one, samples + p, sizeof one);
        } else {
            Shorts16 both;
            memcpy(&both, samples + 2 * p, sizeof both);
            one = __builtin_shufflevector(both, both, kFirst, kFirst + 2, kFirst + 4, kFirst + 6, kFirst + 8,
                                          kFirst + 10, kFirst + 12, kFirst + 14);
        }
        // Through 32-bit integers, four at a time: straight to doubles the
        // compiler goes sample by sample.
        const Ints8 ints = __builtin_convertvector(one, Ints8);
        const Doubles4 low =
            __builtin_convertvector(__builtin_shufflevector(ints, ints, 0, 1, 2, 3), Doubles4);
        const Doubles4 high =
            __builtin_convertvector(__builtin_shufflevector(ints, ints, 4, 5, 6, 7), Doubles4);
        memcpy(out + p, &low, sizeof low);
        memcpy(out + p + 4, &high, sizeof high);
    }
    for (; p < points; p++) out[p] = samples[p * kChannels + kFirst];
}

#if defined(__x86_64__)
// Mono or stereo; false for more channels.
__attribute__((target("avx2"))) bool widenShortsAVX2(const int16_t *samples, int64_t points, int channels,
                                                     int n, double *out)
{
    if (channels == 1)
        widenShorts<1, 0>(samples, points, out);
    else if (channels == 2 && n == 0)
        widenShorts<2, 0>(samples, points, out);
    else if (channels == 2)
        widenShorts<2, 1>(samples, points, out);
    else
        return false;
    return true;
}
#endif

void widenShortChannel(const int16_t *samples, int64_t points, int channels, int n, double *out)
{
#if defined(__x86_64__)
    if (axWidestDoubleLanes() >= 4 && widenShortsAVX2(samples, points, channels, n, out)) return;
#endif
    widenChannel(samples, points, channels, n, out);
}

// Widens channel n of points interleaved points in the document's storage
// form to doubles.
void storeChannel(OvWaveRec *wave, const void *buffer, int64_t points, int channels, int n, double *out)
{
    if (ovIsWaveDouble(wave)) {
        widenChannel(static_cast<const double *>(buffer), points, channels, n, out);
    } else if (ovIsWaveInt32(wave)) {
        widenChannel(static_cast<const int32_t *>(buffer), points, channels, n, out);
    } else {
        widenShortChannel(static_cast<const int16_t *>(buffer), points, channels, n, out);
    }
}

// Moves the history of the next frame (the last frame_length - shift
// points the block leaves) to the front of the sliding buffer.
void slideHistory(Run *run)
{
    const Geometry &g = run->geometry;
    const int64_t channels = run->num_channel;
    double *data = run->signal->data;
    const double *from = data + run->block_shifts * g.shift * channels;
    std::copy_n(from, (g.frame_length - g.shift) * channels, data);
}

// Reads the next block of up to block_shifts shifts from position into
// the buffer after the history (zeros beyond what was read); the points
// read, or -1 on a failed read.
int64_t readBlock(Run *run, int64_t position)
{
    const Geometry &g = run->geometry;
    int64_t total = run->wave->total_length;
    int64_t block_points = run->block_shifts * g.shift;
    int64_t nread = 0;
    if (position < total) {
        // Display reads of the same file wait meanwhile.
        ov_thin::ScopedMutex lock(run->wave->core->file_mutex);
        nread = ovLoadIntoBuffer(run->input, run->wave, -1, std::min(block_points, total - position),
                                 run->read_buffer);
        if (nread < 0) return -1;
    }
    double *block = run->signal->data + (g.frame_length - g.shift) * run->num_channel;
    int64_t values = nread * run->num_channel;
    storeSamples(run->wave, run->read_buffer, values, block);
    std::fill(block + values, block + block_points * run->num_channel, 0.0);
    return nread;
}

// Brings the frame that ends with the shift at position into the buffer,
// reading a new block when the last one is used up; the points of the
// shift read (0 past the end), or -1 on a failed read.
int64_t readShift(Run *run, int64_t position)
{
    const Geometry &g = run->geometry;
    if (run->block_used == run->block_shifts) {
        slideHistory(run);
        run->block_points = readBlock(run, position);
        if (run->block_points < 0) return -1;
        run->block_used = 0;
    }
    int64_t first = run->block_used * g.shift;
    run->frame_start = first;
    run->block_used++;
    return std::clamp<int64_t>(run->block_points - first, 0, g.shift);
}

// The windowed frame whose first point is at signal, its points stride
// values apart, in target, zero beyond the window.
void fillWindowed(const Run *run, const double *signal, int64_t stride, DVector *target)
{
    const double *window = run->window->data;
    int length = run->window->length;
    double *frame = target->data;
    for (int i = 0; i < length; i++) frame[i] = signal[i * stride] * window[i];
    std::fill(frame + length, frame + target->length, 0.0);
    if (target->imag) std::fill_n(target->imag, target->length, 0.0);
}

// The CQT step's frame of channel n.
void fillFrame(Run *run, int n)
{
    fillWindowed(run, run->signal->data + run->frame_start * run->num_channel + n, run->num_channel,
                 run->frame);
}

// The decibel amplitude spectrum of channel n, as the frame analysis gives
// it, straight from the packed transform into out: the window goes into
// the transform's buffer and only the bins read are made.
bool amplitudeFrame(Run *run, Workspace *ws, const double *signal, double *out)
{
    DVector *x = ws->result;
    fillWindowed(run, signal, 1, x);
    if (!dvrfft(ws->record->fft_record, x) ||
        !axRealFFTToHalfPower(x->data, out, static_cast<int>(run->fftl), 0.5))
        return false;
    DVector bins = *x;
    bins.data = out;
    bins.imag = nullptr;
    bins.length = run->ana_length;
    ovScaleSpectrogramSpectrum(&run->frame_state, run->type, &bins, 0, OV_SPECGRAM_FLOOR, run->norm);
    return true;
}

double framePower(Run *run, const DVector *frame)
{
    double sum = 0.0;
    for (int i = 0; i < run->window->length; i++) sum += frame->data[i] * frame->data[i];
    double p = sum / run->window->length;
    if (run->frame_state.normalize_spectrum == 1) {
        // A silent document normalised by its largest sample has norm 0:
        // as in the decibel scaling, that counts as kNormFloor.
        double norm = run->norm > 0.0 ? run->norm : kNormFloor;
        p /= norm * norm;
    }
    return 10.0 * log10(p <= 0.0 ? kPowerFloor : p);
}

// The first point of frame f of the batch in channel n.
const double *frameSignal(const Run *run, const Batch *batch, int64_t f, int n)
{
    return batch->signal.data() + n * run->channel_points + f * run->geometry.shift;
}

// Analyses frame f of the batch in every channel, of which nread points
// are new, into values; false for a code the frame analysis does not know.
bool analyseFrame(Run *run, Workspace *ws, const Batch *batch, int64_t f, int64_t nread, double *values)
{
    const Geometry &g = run->geometry;
    for (int n = 0; n < run->num_channel; n++) {
        double *out = values + static_cast<int64_t>(n) * run->num_order;
        const double *signal = frameSignal(run, batch, f, n);
        if (run->type == OV_ANALYSIS_SPECTRUM) {
            if (!amplitudeFrame(run, ws, signal, out)) return false;
            continue;
        }
        fillWindowed(run, signal, 1, ws->frame);
        if (run->type == kPowerType) {
            out[0] = framePower(run, ws->frame);
            continue;
        }
        int r = ovAnalysisSpectrogramFrame(ws->record, &run->frame_state, run->type, run->window, ws->frame,
                                           nread + g.frame_length - g.shift, run->lifter_samples, 0,
                                           run->wave->samp_rate, OV_SPECGRAM_FLOOR, run->norm, ws->result);
        if (r < 0) return false;
        if (run->type == kCepstrumF0Type) {
            out[0] = ovGetCepstrumF0(run->wave, ws->result, run->lifter_samples, run->ana_length,
                                     OV_CEPSTRUM_F0_THRESHOLD);
        } else {
            std::copy_n(ws->result->data, run->ana_length, out);
        }
    }
    return true;
}

float *frameValues(const Run *run, Batch *batch, int64_t f)
{
    return batch->values.data() + (f - batch->first) * run->frame_values;
}

// Amplitude spectra of frames [first, end) of the batch, a vector of
// frames at a time: each lane takes one frame through the window, the
// transform, the amplitude and the decibels, with the bits a frame gets
// alone. Lanes past end transform zeros and are not kept.
bool analyseInLanes(Run *run, Workspace *ws, Batch *batch, int64_t first, int64_t end)
{
    constexpr int kMostLanes = 8;
    const int lanes = run->lanes;
    const int length = run->window->length;
    double *x = ws->lanes.data();
    double *amplitudes = ws->amplitudes.data();
    DVector bins{};
    bins.data = amplitudes;
    bins.length = run->ana_length * lanes;
    const double *starts[kMostLanes];
    float *outs[kMostLanes];
    for (int64_t f = first; f < end; f += lanes) {
        const int used = static_cast<int>(std::min<int64_t>(lanes, end - f));
        for (int n = 0; n < run->num_channel; n++) {
            for (int l = 0; l < lanes; l++) {
                starts[l] = l < used ? frameSignal(run, batch, f + l, n) : ws->zeros.data();
                outs[l] = l < used
                              ? frameValues(run, batch, f + l) + static_cast<int64_t>(n) * run->ana_length
                              : nullptr;
            }
            if (!axWindowInLanes(starts, run->window->data, length, static_cast<int>(run->fftl), lanes, x) ||
                !axExecRealFFTAmplitudeInLanes(ws->record->fft_record, x, amplitudes, lanes))
                return false;
            ovScaleSpectrogramSpectrum(&run->frame_state, run->type, &bins, 0, OV_SPECGRAM_FLOOR, run->norm);
            if (!axLanesToFloats(amplitudes, run->ana_length, lanes, outs)) return false;
        }
    }
    return true;
}

// Frames [first, end) of the batch into its values.
bool analyseFrames(Run *run, Workspace *ws, Batch *batch, int64_t first, int64_t end)
{
    if (run->lanes > 0) return analyseInLanes(run, ws, batch, first, end);
    const int64_t shift = run->geometry.shift;
    for (int64_t f = first; f < end; f++) {
        const int64_t nread = std::clamp<int64_t>(batch->points - f * shift, 0, shift);
        if (!analyseFrame(run, ws, batch, f, nread, ws->values.data())) return false;
        // The file holds floats: the decibels need no more.
        float *out = frameValues(run, batch, f);
        for (int64_t i = 0; i < run->frame_values; i++) out[i] = static_cast<float>(ws->values[i]);
    }
    return true;
}

// Takes chunks of the batch until none is left, the run is abandoned or a
// frame fails.
void analyseChunks(Run *run, Workspace *ws, Batch *batch, std::atomic<int64_t> *next_chunk)
{
    const int64_t chunks = ceilDiv(batch->end - batch->first, run->chunk_frames);
    for (int64_t c = next_chunk->fetch_add(1); c < chunks; c = next_chunk->fetch_add(1)) {
        if (run->abandon.load(std::memory_order_relaxed)) return;
        const int64_t first = batch->first + c * run->chunk_frames;
        if (!analyseFrames(run, ws, batch, first, std::min(first + run->chunk_frames, batch->end))) {
            run->failed = true;
            run->abandon = true;
            return;
        }
    }
}

// Names the calling thread, so that a profile tells the run's threads apart.
void nameThread(const char *name) { pthread_setname_np(pthread_self(), name); }

void workerLoop(Run *run, Workspace *ws)
{
    nameThread("specgram-work");
    Pool &pool = *run->pool;
    int64_t seen = 0;
    for (;;) {
        Batch *batch = nullptr;
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            pool.wake.wait(lock, [&] { return pool.quit || pool.generation != seen; });
            if (pool.quit) return;
            seen = pool.generation;
            batch = pool.batch;
        }
        analyseChunks(run, ws, batch, &pool.next_chunk);
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (--pool.busy == 0) pool.idle.notify_all();
    }
}

// The workspaces and, with more than one, a worker on each.
bool startPool(Run *run)
{
    for (Workspace &ws : run->workspaces)
        if (!makeWorkspace(run, &ws)) return false;
    if (run->workspaces.size() < 2) return true;
    run->pool = std::make_unique<Pool>();
    for (Workspace &ws : run->workspaces) run->pool->threads.emplace_back(workerLoop, run, &ws);
    startWriter(run);
    return true;
}

void stopPool(Run *run)
{
    stopWriter(run);
    if (!run->pool) return;
    {
        std::lock_guard<std::mutex> lock(run->pool->mutex);
        run->pool->quit = true;
    }
    run->pool->wake.notify_all();
    for (std::thread &thread : run->pool->threads) thread.join();
    run->pool.reset();
}

// Hands the batch to the workers, or analyses it here without them.
void startBatch(Run *run, Batch *batch)
{
    if (!run->pool) {
        if (!analyseFrames(run, &run->workspaces[0], batch, batch->first, batch->end)) run->failed = true;
        return;
    }
    Pool &pool = *run->pool;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.batch = batch;
        pool.next_chunk = 0;
        pool.busy = static_cast<int>(pool.threads.size());
        pool.generation++;
    }
    pool.wake.notify_all();
}

// Waits until the workers are through the batch they were handed.
void waitBatch(Run *run)
{
    if (!run->pool) return;
    Pool &pool = *run->pool;
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.idle.wait(lock, [&] { return pool.busy == 0; });
}

// Pushes one step into the CQT blocks of every channel; the columns every
// channel produced (0 when a block failed).
int64_t analyseCQTStep(Run *run, int64_t nread)
{
    const Geometry &g = run->geometry;
    int64_t stride = static_cast<int64_t>(run->num_channel) * run->ana_length;
    int64_t columns = run->columns;
    for (int n = 0; n < run->num_channel; n++) {
        if (nread > 0) fillFrame(run, n);
        int64_t pasted = ovAnalysisCQTBlock(
            run->record->cqt_record, nread > 0 ? run->frame : nullptr, nread + g.frame_length - g.shift,
            static_cast<int64_t>(n) * run->ana_length, stride, run->blocks[n], run->values);
        if (pasted <= 0) return 0;
        columns = std::min(columns, pasted / run->ana_length);
    }
    return columns;
}

// Writes count values of the CQT step; false when the write failed or fell
// short.
bool writeValues(Run *run, int64_t count)
{
    if (count <= 0) return true;
    // Doubles go out as they are: the values are decibels, not samples to clip.
    return ovWriteValuesOfBits(run->output, 64, run->values->data, count) == count;
}

enum class LoopEnd { Done, Stopped, Failed };

LoopEnd cqtLoop(Run *run, int64_t *written_out)
{
    const Geometry &g = run->geometry;
    int64_t total = run->wave->total_length;
    int64_t frame_values = static_cast<int64_t>(run->num_channel) * run->num_order;
    int64_t written = 0;
    for (int64_t k = 0, position = 0; position < total + (g.skip + 1) * g.shift; k++, position += g.shift) {
        ovReportProgress(&run->progress, position, k == 0);
        if (isStopped(run->wave)) return LoopEnd::Stopped;
        int64_t nread = readShift(run, position);
        if (nread < 0) return LoopEnd::Failed;
        if (k >= g.skip) {
            int64_t columns = analyseCQTStep(run, nread);
            // A failed block, or a flush with nothing valid left.
            if (columns == 0 && nread > 0) return LoopEnd::Failed;
            if (k >= 1) {
                int64_t count = columns * frame_values;
                ovScaleSpectrogramSpectrum(run->state, OV_ANALYSIS_CQT, run->values, 0, OV_SPECGRAM_FLOOR,
                                           1.0);
                if (!writeValues(run, count)) return LoopEnd::Failed;
                written += count;
            }
            if (nread == 0 && k != 0) break;
        }
    }
    *written_out = written;
    return LoopEnd::Done;
}

// Reads the history points from the document's point from into the batch,
// and leaves the reader after them; false on a failed or short read.
bool readHistory(Run *run, Batch *batch, int64_t from)
{
    const int64_t history = run->geometry.frame_length - run->geometry.shift;
    if (from < 0 || from + history > run->wave->total_length) return false;
    ov_thin::ScopedMutex lock(run->wave->core->file_mutex);
    if (axSeekPlugin(run->input, from * run->wave->num_order) != 1 ||
        ovLoadIntoBuffer(run->input, run->wave, -1, history, run->read_buffer) != history)
        return false;
    for (int n = 0; n < run->num_channel; n++)
        storeChannel(run->wave, run->read_buffer, history, run->num_channel, n,
                     batch->signal.data() + n * run->channel_points);
    return true;
}

// Reads the batch whose first shift is shift index first_shift: the
// history from the batch before it (zeros at the start), then the shifts,
// zeros beyond what was read. Sets the frames to analyse, and *last when
// the batch holds the last frame: the first analysed one whose shift read
// nothing. false on a failed read.
bool readBatch(Run *run, Batch *batch, const Batch *before, int64_t first_shift, bool *last)
{
    const Geometry &g = run->geometry;
    const int channels = run->num_channel;
    const int64_t history = g.frame_length - g.shift;
    const int64_t batch_points = run->batch_shifts * g.shift;
    const int64_t total = run->wave->total_length;
    const int64_t position = first_shift * g.shift;
    // A run that starts after kept frames reads its first history.
    const bool read_history = before == nullptr && first_shift > 0;
    if (read_history && !readHistory(run, batch, position - history)) return false;
    int64_t nread = 0;
    if (position < total) {
        // Display reads of the same file wait meanwhile.
        ov_thin::ScopedMutex lock(run->wave->core->file_mutex);
        nread = ovLoadIntoBuffer(run->input, run->wave, -1, std::min(batch_points, total - position),
                                 run->read_buffer);
        if (nread < 0) return false;
    }
    for (int n = 0; n < channels; n++) {
        double *signal = batch->signal.data() + n * run->channel_points;
        if (before)
            std::copy_n(before->signal.data() + n * run->channel_points + batch_points, history, signal);
        else if (!read_history)
            std::fill_n(signal, history, 0.0);
        storeChannel(run->wave, run->read_buffer, nread, channels, n, signal + history);
        std::fill(signal + history + nread, signal + history + batch_points, 0.0);
    }
    batch->points = nread;
    batch->first = std::clamp<int64_t>(g.skip - first_shift, 0, run->batch_shifts);
    const int64_t empty = std::max(batch->first, ceilDiv(nread, g.shift));
    *last = empty < run->batch_shifts;
    batch->end = *last ? empty + 1 : run->batch_shifts;
    return true;
}

// Writes the batch's frames; false when the write failed or fell short.
bool writeBatch(Run *run, const Batch *batch, int64_t *written)
{
    const int64_t count = (batch->end - batch->first) * run->frame_values;
    const float *values = batch->values.data();
    for (int64_t done = 0; done < count;) {
        const int n = static_cast<int>(std::min(count - done, kWriteValues));
        if (run->float_output) {
            if (axWritePlugin(run->output, const_cast<float *>(values + done), n) != n) return false;
        } else {
            std::vector<double> wide(values + done, values + done + n);
            if (ovWriteValuesOfBits(run->output, 64, wide.data(), n) != n) return false;
        }
        done += n;
    }
    *written += count;
    return true;
}

// Ends the batch the workers are on: the rest of it is dropped.
void abandonBatch(Run *run)
{
    run->abandon = true;
    waitBatch(run);
}

void writerLoop(Run *run)
{
    nameThread("specgram-write");
    Writer &writer = *run->writer;
    std::unique_lock<std::mutex> lock(writer.mutex);
    for (;;) {
        writer.wake.wait(lock, [&] { return writer.quit || !writer.queue.empty(); });
        if (writer.queue.empty()) return;
        Batch *batch = writer.queue.front();
        bool ok = !writer.failed;
        if (ok) {
            lock.unlock();
            int64_t written = 0;
            ok = writeBatch(run, batch, &written);
            lock.lock();
            writer.written += written;
        }
        if (!ok) writer.failed = true;
        writer.queue.erase(writer.queue.begin());
        batch->queued = false;
        writer.done.notify_all();
    }
}

void startWriter(Run *run)
{
    run->writer = std::make_unique<Writer>();
    run->writer->thread = std::thread(writerLoop, run);
}

// Lets the writer write and the scan scan what they have in hand, and end.
void stopWriter(Run *run)
{
    if (!run->writer || !run->writer->thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(run->writer->mutex);
        run->writer->quit = true;
    }
    run->writer->wake.notify_all();
    run->writer->thread.join();
    if (run->writer->scanner.joinable()) run->writer->scanner.join();
}

// The frames the run gives: one for each shift of the document that
// reads points, after the skipped ones, and one that reads none.
int64_t expectedFrames(const Run *run)
{
    const Geometry &g = run->geometry;
    return ceilDiv(run->wave->total_length, g.shift) + 1 - g.skip;
}

// Frames of values through the scan, as doubles: what a read of the file
// gives for its floats.
void scanFrames(Run *run, const float *values, int64_t frames)
{
    Scan &scan = *run->scan;
    if (scan.failed || frames <= 0) return;
    const int64_t count = frames * run->frame_values;
    scan.wide.assign(values, values + count);
    int64_t out_pos = 0;
    if (calculatePeakData(scan.wave, nullptr, &out_pos, 0, &scan.in_pos, scan.wide.data(), count,
                          scan.peak_file, 1) != count ||
        scan.wave->peak_length < 0)
        scan.failed = true;
}

void scanBatch(Run *run, const Batch *batch)
{
    scanFrames(run, batch->values.data(), batch->end - batch->first);
}

// The peak records of the kept frames' whole peak blocks, taken from the
// earlier spectrogram's peak file when it was made the same way: they are
// those of the same frames. Their extremes are the kept frames' amplitude
// range so far. Nothing changes when there are none to take.
void takeKeptRecords(Run *run)
{
    Scan &scan = *run->scan;
    OvWaveRec *wave = scan.wave;
    const OvWaveRec *earlier = run->earlier;
    const int64_t g = wave->peak_thin_length;
    const int64_t blocks = g > 1 ? run->kept_frames / (2 * g) : 0;
    if (blocks == 0 || earlier->peak_filename == nullptr || earlier->peak_thin_length != g ||
        earlier->doubles_flag != 1 || earlier->peak_length < 2 * blocks ||
        ov_thin::valuesPerPoint(earlier) != run->frame_values)
        return;
    FILE *records = fopen(earlier->peak_filename, "rb");
    if (records == nullptr) return;
    const size_t count = static_cast<size_t>(blocks * 2 * run->frame_values);
    scan.wide.resize(count);
    const bool read = fread(scan.wide.data(), sizeof(double), count, records) == count;
    fclose(records);
    if (!read) return;
    if (fwrite(scan.wide.data(), sizeof(double), count, scan.peak_file) != count) scan.failed = true;
    const auto [low, high] = std::minmax_element(scan.wide.begin(), scan.wide.end());
    wave->min_d = *low;
    wave->max_d = *high;
    wave->peak_length = static_cast<int64_t>(count);
    scan.in_pos = blocks * 2 * g;
}

// The frames taken over from an earlier spectrogram, after the peak
// records taken over for them, read from the earlier file: they are being
// copied to the start of the frames file meanwhile.
void scanKeptFrames(Run *run)
{
    Scan &scan = *run->scan;
    const int fd = open(run->earlier->filename, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        scan.failed = true;
        return;
    }
    const int64_t frame_bytes = run->frame_values * static_cast<int64_t>(sizeof(float));
    const int64_t slice = std::max<int64_t>(kBatchValues / run->frame_values, 1);
    std::vector<float> values(static_cast<size_t>(slice * run->frame_values));
    for (int64_t frame = scan.in_pos; frame < run->kept_frames && !scan.failed;) {
        const int64_t frames = std::min(slice, run->kept_frames - frame);
        const size_t bytes = static_cast<size_t>(frames * frame_bytes);
        if (pread(fd, values.data(), bytes, frame * frame_bytes) != static_cast<ssize_t>(bytes)) {
            scan.failed = true;
            break;
        }
        scanFrames(run, values.data(), frames);
        frame += frames;
    }
    close(fd);
}

void scannerLoop(Run *run)
{
    nameThread("specgram-scan");
    Writer &writer = *run->writer;
    if (run->kept_frames > 0) scanKeptFrames(run);
    std::unique_lock<std::mutex> lock(writer.mutex);
    for (;;) {
        writer.wake.wait(lock, [&] { return writer.quit || !writer.scan_queue.empty(); });
        if (writer.scan_queue.empty()) return;
        Batch *batch = writer.scan_queue.front();
        lock.unlock();
        scanBatch(run, batch);
        lock.lock();
        writer.scan_queue.erase(writer.scan_queue.begin());
        batch->scanning = false;
        writer.done.notify_all();
    }
}

// The scan of an FFT run whose frames go out as floats, on a thread of its
// own beside the writer when there is one.
void startScan(Run *run)
{
    if (run->cqt || !run->float_output) return;
    auto scan = std::make_unique<Scan>();
    const Geometry &g = run->geometry;
    // Never the owner of the frames file: freeing it leaves the file alone.
    scan->wave = ovInitWave(run->state, nullptr, run->temp_name, "input_raw", "raw", kSpecgramBits,
                            run->num_channel, run->num_order, g.frame_rate, 1, run->wave->detail_flag);
    run->scan = std::move(scan);
    OvWaveRec *wave = run->scan->wave;
    if (wave == nullptr) return freeScan(run);
    wave->total_length = expectedFrames(run);
    run->scan->peak_file = getPeakFile(wave);
    if (run->scan->peak_file == nullptr || wave->doubles_flag != 1) return freeScan(run);
    if (wave->peak_thin_length > 1) {
        ovInitPeakWork(wave);
        ov_thin::resetBlock(ov_thin::peakWorkOf(wave), ov_thin::valuesPerPoint(wave));
    }
    if (run->kept_frames > 0) takeKeptRecords(run);
    if (run->writer)
        run->writer->scanner = std::thread(scannerLoop, run);
    else if (run->kept_frames > 0)
        scanKeptFrames(run);
}

// Ends the scan's peak file: complete when every frame went through it.
void finishScan(Run *run)
{
    Scan *scan = run->scan.get();
    if (scan == nullptr || scan->peak_file == nullptr) return;
    const bool complete = !scan->failed && scan->in_pos == scan->wave->total_length;
    ovFinishPeakFile(scan->wave, scan->peak_file, complete ? 1 : 0);
    scan->peak_file = nullptr;
    if (!complete || ovHasPeakFileReady(scan->wave) != 1) scan->failed = true;
}

void freeScan(Run *run)
{
    Scan *scan = run->scan.get();
    if (scan == nullptr) return;
    if (scan->peak_file != nullptr) ovFinishPeakFile(scan->wave, scan->peak_file, 0);
    // Its peak file goes with it unless the result took it over.
    if (scan->wave != nullptr) ovFreeWave(scan->wave, 1);
    run->scan.reset();
}

// The result takes over the scan's amplitude range and peak file, and
// reads its peak buffer from that file, as a first read of it would have.
void takeScan(Run *run, OvWaveRec *result)
{
    Scan *scan = run->scan.get();
    if (scan == nullptr || scan->failed || scan->peak_file != nullptr) return;
    OvWaveRec *wave = scan->wave;
    if (result->total_length != wave->total_length || result->doubles_flag != wave->doubles_flag ||
        ov_thin::valuesPerPoint(result) != ov_thin::valuesPerPoint(wave) ||
        result->detail_flag != wave->detail_flag || result->custom_x_axis != nullptr ||
        result->peak_filename != nullptr)
        return;
    ovLockMutex(result);
    result->peak_filename = wave->peak_filename;
    wave->peak_filename = nullptr;
    result->peak_length = wave->peak_length;
    result->peak_thin_length = wave->peak_thin_length;
    result->min_d = wave->min_d;
    result->max_d = wave->max_d;
    result->amp_range_valid = 1;
    ovUnlockMutex(result);
    readPeakBuffer(result, 0);
}

// Writes the batch: by the writer when there is one (in the order the
// batches come), else here. false when a write failed.
bool writeInTurn(Run *run, Batch *batch, int64_t *written)
{
    if (!run->writer) {
        if (run->scan) scanBatch(run, batch);
        return writeBatch(run, batch, written);
    }
    Writer &writer = *run->writer;
    {
        std::lock_guard<std::mutex> lock(writer.mutex);
        if (writer.failed) return false;
        batch->queued = true;
        writer.queue.push_back(batch);
        if (writer.scanner.joinable()) {
            batch->scanning = true;
            writer.scan_queue.push_back(batch);
        }
    }
    writer.wake.notify_all();
    return true;
}

// Waits until the writer is done with the batch; false when a write failed.
bool waitWritten(Run *run, Batch *batch)
{
    if (!run->writer) return true;
    Writer &writer = *run->writer;
    std::unique_lock<std::mutex> lock(writer.mutex);
    writer.done.wait(lock, [&] { return !batch->queued && !batch->scanning; });
    return !writer.failed;
}

// Waits until every batch is written; the values written, or -1 when a
// write failed.
int64_t finishWrites(Run *run, int64_t written)
{
    if (!run->writer) return written;
    stopWriter(run);
    return run->writer->failed ? -1 : run->writer->written;
}

// The FFT codes: while the workers analyse one batch, the next is read and
// the one before written.
LoopEnd fftLoop(Run *run, int64_t *written_out)
{
    const Geometry &g = run->geometry;
    int64_t written = 0;
    Batch *busy = nullptr; // handed to the workers, not yet written
    bool last = false;
    const int64_t slots = run->writer ? 3 : 2;
    const int64_t first_shift = run->kept_frames > 0 ? run->kept_frames + g.skip : 0;
    for (int64_t k = first_shift, index = 0; !last; k += run->batch_shifts, index = (index + 1) % slots) {
        ovReportProgress(&run->progress, k * g.shift, k == first_shift);
        if (isStopped(run->wave)) {
            abandonBatch(run);
            return LoopEnd::Stopped;
        }
        Batch *batch = &run->batches[index];
        if (!waitWritten(run, batch) || !readBatch(run, batch, busy, k, &last)) {
            abandonBatch(run);
            return LoopEnd::Failed;
        }
        waitBatch(run);
        if (run->failed) return LoopEnd::Failed;
        startBatch(run, batch);
        if (busy && !writeInTurn(run, busy, &written)) {
            abandonBatch(run);
            return LoopEnd::Failed;
        }
        busy = batch;
    }
    waitBatch(run);
    if (run->failed || !writeInTurn(run, busy, &written)) return LoopEnd::Failed;
    written = finishWrites(run, written);
    if (written < 0) return LoopEnd::Failed;
    *written_out = written;
    return LoopEnd::Done;
}

OvWaveRec *openResult(Run *run)
{
    int error = 0;
    OvWaveRec *result =
        getWave(run->state, nullptr, run->temp_name, "input_raw", "raw", kSpecgramBits, run->num_channel,
                run->num_order, run->geometry.frame_rate, 0, run->wave->detail_flag, 0, &error, 0);
    if (!result) return nullptr;
    takeScan(run, result);
    result->specgram_recipe = run->recipe;
    ovSetAnalysisResultType(result, run->type);
    if (run->cqt) {
        result->custom_x_axis = xaxGetCQTFreqAxis(run->record->cqt_record);
        result->custom_axis_flag = result->custom_x_axis ? 1 : 0;
    }
    return result;
}

bool firstCheck(OvWaveRec *wave, int type, int64_t frame_length, int64_t shift_length)
{
    bool ok = !ovIsWaveNone(wave) && wave->core && wave->num_order == 1 && wave->num_channel >= 1 &&
              wave->samp_rate > 0.0 && wave->wave_state &&
              (isCQT(type) || (frame_length > 0 && shift_length > 0 && frame_length <= INT_MAX / 2));
    if (!ok) {
        axDebug(10, "ovGetSpectrogram", "error: first check, framel = %ld, shiftl = %ld, num_order = %ld\n",
                static_cast<long>(frame_length), static_cast<long>(shift_length),
                static_cast<long>(wave ? wave->num_order : 0));
    }
    return ok;
}

// The frames of the earlier spectrogram that this run may take over: those
// that read only points both documents hold, made the same way. The first
// frame computed after them reads its history from the document.
int64_t framesToKeep(const Run *run)
{
    const OvWaveRec *earlier = run->earlier;
    if (earlier == nullptr || run->cqt || run->scratch < 0 ||
        !ovSameSpecgramRecipe(earlier->specgram_recipe, run->recipe))
        return 0;
    const Geometry &g = run->geometry;
    const int64_t same = std::min(run->same_points, run->wave->total_length);
    const int64_t frames = std::min(same / g.shift - g.skip, earlier->total_length - 1);
    if (frames <= 0 || (frames + g.skip) * g.shift < g.frame_length - g.shift) return 0;
    return frames;
}

// Copies bytes from the start of one file to the start of another, in the
// kernel (which clones the blocks where the file system can), else through
// a buffer; false when they could not all be copied.
bool copyStart(int from, int to, int64_t bytes)
{
    loff_t in = 0, out = 0;
    for (bool ok = true; ok && out < bytes;) {
        const ssize_t n = copy_file_range(from, &in, to, &out, static_cast<size_t>(bytes - out), 0);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
    }
    std::vector<char> buffer(out < bytes ? kWriteValues * sizeof(float) : 0);
    while (out < bytes) {
        const ssize_t n =
            pread(from, buffer.data(), std::min(buffer.size(), static_cast<size_t>(bytes - out)), out);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t put = 0; put < n;) {
            const ssize_t m = pwrite(to, buffer.data() + put, static_cast<size_t>(n - put), out + put);
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) return false;
            put += m;
        }
        out += n;
    }
    return true;
}

// Copies the kept frames from the earlier spectrogram's file to the start
// of the frames file on a thread of its own while the run computes the
// rest: the writer writes after them, through a copy of the lent
// descriptor, which shares its offset; the copy writes at offsets of its
// own. false when they are not to be copied; the file is then as it was.
bool copyKeptFrames(Run *run)
{
    const int64_t bytes = run->kept_frames * run->frame_values * static_cast<int64_t>(sizeof(float));
    const int from = open(run->earlier->filename, O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    if (lseek(run->scratch, bytes, SEEK_SET) != bytes) {
        close(from);
        if (lseek(run->scratch, 0, SEEK_SET) != 0) run->failed = true;
        return false;
    }
    run->kept_copy = std::thread([run, from, bytes] {
        nameThread("specgram-copy");
        run->kept_copied = copyStart(from, run->scratch, bytes);
        close(from);
    });
    return true;
}

// Waits for the copy of the kept frames; false when it failed.
bool finishKeptCopy(Run *run)
{
    if (!run->kept_copy.joinable()) return true;
    run->kept_copy.join();
    return run->kept_copied;
}

// Takes over what it can of the earlier spectrogram.
void keepEarlierFrames(Run *run)
{
    run->kept_frames = framesToKeep(run);
    if (run->kept_frames > 0 && !copyKeptFrames(run)) run->kept_frames = 0;
}

// The run between the start and the end of the process; the result or
// NULL, with *stopped set when the user stopped it.
OvWaveRec *computeSpectrogram(Run *run, int64_t frame_length, int64_t shift_length, int64_t fft_length,
                              double lifter_ms, bool *stopped)
{
    if (!frameGeometry(run->wave, run->type, frame_length, shift_length, &run->geometry)) return nullptr;
    if (!initRecord(run, fft_length, lifter_ms) || !(run->cqt ? allocateCQTVectors(run) : planFrames(run)))
        return nullptr;
    run->recipe = recipeOf(run);
    run->input = ovOpenWave(run->wave, "r");
    if (!run->input || !openOutput(run)) return nullptr;
    if (!run->cqt && !startPool(run)) return nullptr;
    keepEarlierFrames(run);
    if (run->failed) return nullptr;
    startScan(run);
    int64_t written = 0;
    LoopEnd end = run->cqt ? cqtLoop(run, &written) : fftLoop(run, &written);
    if (!finishKeptCopy(run) && end == LoopEnd::Done) end = LoopEnd::Failed;
    stopPool(run);
    finishScan(run);
    int closed = closeOutput(run);
    *stopped = end == LoopEnd::Stopped || isStopped(run->wave);
    if (*stopped || end != LoopEnd::Done || written <= 0 || closed != 1) return nullptr;
    return openResult(run);
}

// One spectrogram asked for, and what its run gave.
struct Request {
    OvWaveRec *wave;
    int64_t frame_length;
    int64_t shift_length;
    int type;
    int window_type;
    int64_t fft_length;
    double lifter_ms;
    OvSpectrogramRoom *room;
    const OvWaveRec *earlier = nullptr;
    int64_t same_points = 0;
    int in_thread = 0;
    OvWaveRec *result = nullptr;
    bool stopped = false;
};

// The run of a document marked busy, from its start report to its finish
// report, which follows the end of the busy mark.
void driveRun(Request *request)
{
    OvWaveRec *wave = request->wave;
    Run run{};
    run.wave = wave;
    run.state = wave->wave_state;
    run.frame_state = *wave->wave_state;
    run.type = request->type;
    run.window_type = request->window_type;
    run.cqt = isCQT(request->type);
    run.num_channel = wave->num_channel;
    run.room = request->room;
    run.earlier = request->earlier;
    run.same_points = request->same_points;
    ovInitProgress(&run.progress, wave, request->in_thread, OV_SPECGRAM_EDIT_TYPE, 1);
    run.progress.interval_ms = OV_SPECGRAM_PROGRESS_INTERVAL_MS;
    ovReportProgress(&run.progress, OV_PROCESS_STARTED, 1);

    bool stopped = false;
    OvWaveRec *result = computeSpectrogram(&run, request->frame_length, request->shift_length,
                                           request->fft_length, request->lifter_ms, &stopped);
    closeOutput(&run);
    if (!result && run.temp_name[0] != '\0') axRemoveFile(run.temp_name);
    freeRun(&run);
    request->result = result;
    request->stopped = stopped;
    finishProcess(wave);
    ovReportProgress(&run.progress, OV_PROCESS_FINISHED, 1);
}

unsigned driverThread(void *request)
{
    nameThread("specgram-run");
    driveRun(static_cast<Request *>(request));
    return 0;
}

// Drives the run on a thread of its own while the caller's thread waits in
// the engine's thread wait, which keeps the window's messages flowing: the
// run's reports are posted to the window and served there, in a menu's or
// a message box's loop as well, so a menu opened meanwhile does not hold
// the run up. false when the engine has no such wait (no window system) or
// the thread could not start: the caller then drives the run itself.
bool driveOnThread(Request *request)
{
    OvWaveRec *wave = request->wave;
    const OvWaveStateRec *state = wave->wave_state;
    if (state->thread_safe != 1 || state->use_thread != 1 || !state->thread_wait_func) return false;
    request->in_thread = 1;
    AxThread *thread = ovCreateProcessThread(AX_THREAD_PRIORITY_NORMAL, driverThread, request);
    if (!thread) {
        request->in_thread = 0;
        return false;
    }
    state->thread_wait_func(wave, thread, wave->core->owner_window);
    // Returns at once when the wait has joined it.
    waitThreadWin(thread);
    axDestroyThread(thread);
    return true;
}

} // namespace

OvWaveRec *ovGetSpectrogram(OvWaveRec *wave, int64_t frame_length, int64_t shift_length, int analysis_type,
                            int window_type, int64_t fft_length, double lifter_ms, int *interrupted_out)
{
    return ovGetSpectrogramEx(wave, frame_length, shift_length, analysis_type, window_type, fft_length,
                              lifter_ms, interrupted_out, nullptr);
}

OvWaveRec *ovGetSpectrogramEx(OvWaveRec *wave, int64_t frame_length, int64_t shift_length, int analysis_type,
                              int window_type, int64_t fft_length, double lifter_ms, int *interrupted_out,
                              OvSpectrogramRoom *room_out)
{
    return ovGetSpectrogramKeeping(wave, frame_length, shift_length, analysis_type, window_type, fft_length,
                                   lifter_ms, interrupted_out, room_out, nullptr, 0);
}

OvWaveRec *ovGetSpectrogramKeeping(OvWaveRec *wave, int64_t frame_length, int64_t shift_length,
                                   int analysis_type, int window_type, int64_t fft_length, double lifter_ms,
                                   int *interrupted_out, OvSpectrogramRoom *room_out,
                                   const OvWaveRec *earlier, int64_t same_points)
{
    if (interrupted_out) *interrupted_out = 0;
    if (room_out) *room_out = OvSpectrogramRoom{};
    if (!firstCheck(wave, analysis_type, frame_length, shift_length)) return nullptr;
    bool claimed = false;
    if (!startProcess(wave, &claimed)) return nullptr;
    Request request{.wave = wave,
                    .frame_length = frame_length,
                    .shift_length = shift_length,
                    .type = analysis_type,
                    .window_type = window_type,
                    .fft_length = fft_length,
                    .lifter_ms = lifter_ms,
                    .room = room_out,
                    .earlier = earlier,
                    .same_points = same_points};
    if (!driveOnThread(&request)) driveRun(&request);
    if (claimed) releaseClaim(wave);
    if (request.stopped && interrupted_out) *interrupted_out = 1;
    return request.result;
}

int64_t ovAnalysisCQTBlock(AxCQTRec *cqt_record, DVector *input, int64_t valid_length, int64_t result_offset,
                           int64_t result_stride, AxCQTBlock *block, DVector *result)
{
    if (!cqt_record || !block || !result || valid_length > INT_MAX) return -1;
    int nprocess = axProcessCQTBlock(cqt_record, input, 0, static_cast<int>(valid_length), block);
    if (nprocess <= 0) {
        axDebug(10, "ovAnalysisCQTBlock", "axProcessCQTBlock failed: nprocess = %ld\n",
                static_cast<long>(nprocess));
        return nprocess;
    }
    int bins = axGetCQTNumBins(cqt_record);
    DVector *column = bins > 0 ? xdvalloc(bins) : nullptr;
    if (!column) return -1;
    int64_t pasted = 0;
    int valid = axGetCQTBlockCurrentValidResultLength(cqt_record, block);
    for (int i = 0; i < valid; i++) {
        int n = axCopyCQTBlockSpectrumAt(cqt_record, block, i, column);
        int64_t at = result_offset + i * result_stride;
        if (n <= 0 || at < 0 || at + n > result->length) break;
        std::copy_n(column->data, n, result->data + at);
        pasted += n;
    }
    xdvfree(column);
    return pasted;
}

double ovGetCepstrumF0(OvWaveRec *wave, DVector *cepstrum, int64_t start, int64_t end, double threshold)
{
    if (!wave || !cepstrum || wave->samp_rate <= 0.0) return 0.0;
    int64_t stop = end <= 0 ? cepstrum->length : std::min<int64_t>(end, cepstrum->length);
    start = std::max<int64_t>(start, 0);
    if (start >= stop) return 0.0;
    int64_t peak = start;
    for (int64_t i = start + 1; i < stop; i++) {
        if (cepstrum->data[i] > cepstrum->data[peak]) peak = i;
    }
    // Index 0 is no period.
    if (cepstrum->data[peak] < threshold || peak <= 0) return 0.0;
    return wave->samp_rate / static_cast<double>(peak);
}

int ovIsSpectrogramOf(const OvWaveRec *spectrogram, OvWaveRec *wave, int64_t frame_length,
                      int64_t shift_length, int analysis_type, int window_type, int64_t fft_length,
                      double lifter_ms)
{
    if (spectrogram == nullptr || spectrogram->specgram_recipe.valid != 1 ||
        !firstCheck(wave, analysis_type, frame_length, shift_length))
        return 0;
    Run run{};
    run.wave = wave;
    run.state = wave->wave_state;
    run.frame_state = *wave->wave_state;
    run.type = analysis_type;
    run.window_type = window_type;
    run.cqt = isCQT(analysis_type);
    run.num_channel = wave->num_channel;
    bool same = frameGeometry(wave, analysis_type, frame_length, shift_length, &run.geometry) &&
                initRecord(&run, fft_length, lifter_ms);
    if (same) {
        run.norm = run.cqt ? 1.0 : ovGetAnalysisNorm(wave);
        same = ovSameSpecgramRecipe(recipeOf(&run), spectrogram->specgram_recipe);
    }
    freeRun(&run);
    return same ? 1 : 0;
}

void ovSetSpectrogramThreads(int count) { g_thread_request = std::clamp(count, 0, kMostThreads); }

int ovGetSpectrogramThreads(void)
{
    const int asked = g_thread_request.load();
    return asked > 0 ? asked : std::clamp(machineThreads(), 1, kMostThreads);
}
