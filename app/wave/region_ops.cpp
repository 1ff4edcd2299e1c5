// The region loops. Each block of the input is read into a buffer of the
// version's sample format; what goes out is assembled in a buffer of the
// writer's format (unchanged points copied, processed points clipped) and
// written with one call per block.

#include "app/wave/region_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/wave/buffer_io.h"
#include "app/wave/edit_output.h"
#include "app/wave/edit_progress.h"
#include "app/wave/edit_step.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/playback.h"
#include "app/wave/region_stream.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/numeric.h"

namespace {

// Used when the document has no state, or its state gives no positive process_buffer_length.
constexpr int kDefaultBlockPoints = 8192;
// Blocks bound for the engine's scratch file are this many times longer:
// at the default length a block of stereo 16-bit samples is read straight
// from the file and written straight from where it was read.
constexpr int64_t kScratchBlockFactor = 8;
using Reader = OvRegionReader;
using Sink = OvRegionSink;

double loadRaw(const char *buffer, int bytes, int64_t index) { return ovLoadRawValue(buffer, bytes, index); }

// The points handled per block: the state's setting or the default, times 8 for a scratch file,
// cut to what is available. With the default, scratch output and 10000 points available, 65536 is
// cut to 10000. The result is at least 1 even when nothing is available, so a reader is never
// built for zero points.
int64_t blockLength(const OvWaveRec *wave, int64_t available)
{
    const OvWaveStateRec *state = wave->wave_state;
    int64_t block = state != nullptr && state->process_buffer_length > 0 ? state->process_buffer_length
                                                                         : kDefaultBlockPoints;
    if (ovHasEditScratch()) block *= kScratchBlockFactor;
    return std::max<int64_t>(1, std::min(block, available));
}

bool hasScratch() { return ovHasEditScratch(); }

// The comparison runs in 64 bits before the narrowing, so a huge point count passed as a channel
// number ends at hi instead of wrapping to some other value.
int clampInt(int64_t v, int lo, int hi)
{
    return static_cast<int>(std::max<int64_t>(lo, std::min<int64_t>(hi, v)));
}

// Ends a loop: a cleared process flag makes the result 0.
int64_t finishResult(OvWaveRec *wave, int64_t result) { return ovIsProcessStopped(wave) ? 0 : result; }

// Puts what one point of the region becomes. point indexes the reader's block, while k counts from
// the region's start and matters only to the fades; value is the gain of an amplify or the new
// sample of a value change. A delete puts nothing, which is how the point disappears from the
// output.
void processPoint(const Reader &in, Sink *out, OvWaveRec *wave, int edit_type, int64_t point, int64_t k,
                  int64_t length, int channel, double value)
{
    const int channels = wave->num_channel;
    const int orders = wave->num_order;
    if (edit_type == OV_EDIT_DELETE) return;
    if (edit_type == OV_EDIT_SWAP_CHANNEL) {
        // Channels are mirrored: two trade places, and with three the middle one stays where it
        // is.
        for (int j = 0; j < channels; j++) {
            for (int o = 0; o < orders; o++) out->put(in.value(point, channels - 1 - j, o));
        }
        return;
    }
    if (edit_type == OV_EDIT_CHANGE_VALUE) {
        // Only value 0 of the chosen channel changes; the point's other values are put back as
        // read, since every point must go out with its full set of values.
        for (int j = 0; j < channels; j++) {
            for (int o = 0; o < orders; o++) out->put(j == channel && o == 0 ? value : in.value(point, j, o));
        }
        return;
    }
    // Only the gains below reach here (processWaveRegion refuses the rest).
    double gain = 0.0;
    switch (edit_type) {
    case OV_EDIT_ERASE: gain = 0.0; break;
    case OV_EDIT_AMPLIFY: gain = value; break;
    // Neither fade reaches gain 1. For a length of 4, fading in gives 0, 0.25, 0.5, 0.75 and
    // fading out gives 0.75, 0.5, 0.25, 0.
    case OV_EDIT_FADE_IN: gain = static_cast<double>(k) / static_cast<double>(length); break;
    case OV_EDIT_FADE_OUT: gain = static_cast<double>(length - 1 - k) / static_cast<double>(length); break;
    default: return;
    }
    const int sel = wave->sel_channel;
    for (int j = 0; j < channels; j++) {
        // A selection that is negative or beyond the last channel means all channels.
        bool touched = sel < 0 || sel >= channels || sel == j;
        for (int o = 0; o < orders; o++) {
            double v = in.value(point, j, o);
            out->put(touched ? v * gain : v);
        }
    }
}

} // namespace

// Copies one region to the output, on the way picking a channel, averaging the channels or
// changing the sample width, as edit_type asks. Returns the points copied, or -1 on a failure; a
// stop gives 0, but only with callback_flag 1. A length of zero or less, or one that runs past the
// end, means up to the end of the version.
int64_t cropWaveRegion(AxPlugin *input, AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, int edit_type,
                       int64_t offset, int64_t length, int *overflow, int callback_flag, int in_thread)
{
    (void)info;
    // A missing output is accepted only while the engine's scratch file is there to take the
    // points.
    if (input == nullptr || wave == nullptr || (output == nullptr && !hasScratch())) return -1;
    ovBeginProcessWork(wave);
    OvProgressRec progress;
    ovInitProgress(&progress, wave, in_thread, edit_type, callback_flag == 1 ? 1 : 0);
    ovReportProgress(&progress, OV_PROCESS_STARTED, 1);
    ovReportProgress(&progress, offset, 1);

    const int64_t total = wave->total_length;
    // The offset is bounded first because the length is measured against what remains after it:
    // with 1000 points, offset 900 and length 300, 100 points are copied.
    offset = std::max<int64_t>(0, std::min(offset, total));
    if (length <= 0 || length > total - offset) length = total - offset;
    // The offset lies inside the version: a file that cannot go there is
    // shorter than the version.
    if (offset > 0 && axSeekPlugin(input, offset) != 1) {
        ovNoteFileChanged(wave, wave->filename, OV_FILE_SHORTER);
        return -1;
    }

    const int channels = wave->num_channel;
    const int orders = wave->num_order;
    const bool copy_all = edit_type == OV_EDIT_COPY_ALL || edit_type == OV_EDIT_WRITE;
    const bool one_channel = edit_type == OV_EDIT_CROP || edit_type == OV_EDIT_EXTRACT;
    const int sel = wave->sel_channel;
    // Crop and extract narrow to one channel only if a valid one is selected; otherwise they keep
    // all channels and take the plain copy below.
    const bool mono = edit_type == OV_EDIT_MONAURALIZE || (one_channel && sel >= 0 && sel < channels);
    Sink out(output, wave, mono ? 1 : channels, overflow);
    // The factor depends on the width the sink writes, so the sink has to be built before this.
    const double factor = edit_type == OV_EDIT_BIT_CONV ? ovGetBitConvFactor(wave, out.bits) : 1.0;
    Reader in(input, wave, blockLength(wave, total - offset));
    const int64_t block = blockLength(wave, total - offset);

    int64_t done = 0;
    while (done < length) {
        int64_t got = in.read(std::min(block, length - done));
        // The file ends before the version's length: what was written is
        // not the region, and must not pass for it.
        if (got < 1) return -1;
        if (edit_type == OV_EDIT_BIT_CONV) {
            // The conversion treats every channel and order alike, so the block is walked as one
            // flat run of values.
            int64_t count = got * in.per_point;
            out.reserve(count);
            for (int64_t i = 0; i < count; i++) out.put(loadRaw(in.buffer.data(), in.bytes, i) * factor);
        } else if (edit_type == OV_EDIT_MONAURALIZE) {
            for (int64_t p = 0; p < got; p++) {
                for (int o = 0; o < orders; o++) {
                    double sum = 0.0;
                    // Summing in double keeps loud channels from overflowing: 32767 + 32767 gives
                    // 65534, and the average is 32767 again.
                    for (int j = 0; j < channels; j++) sum += in.value(p, j, o);
                    out.put(sum / channels);
                }
            }
        } else if (mono && !copy_all) {
            for (int64_t p = 0; p < got; p++) {
                for (int o = 0; o < orders; o++) out.put(in.value(p, sel, o));
            }
        } else if (!out.copy(in.buffer.data(), in.bytes, got)) {
            return -1;
        }
        if (!out.flush()) return -1;
        // Points count as done only after their block has been flushed.
        done += got;
        if (done >= length) break;
        // Only a reporting copy can be stopped; the others (the backup of a
        // file that older versions read) run whole, so that a stop never
        // leaves a cut copy that passes for the file.
        if (callback_flag != 1) continue;
        // Progress is given as a position in the input, so it starts from offset and not from 0.
        ovReportProgress(&progress, offset + done, 0);
        if (ovIsProcessStopped(wave)) break;
    }
    if (!out.finish()) return -1;
    if (callback_flag == 1) return finishResult(wave, done);
    return done;
}

// Runs through the whole document, copying the points outside the region and passing those inside
// to processPoint. The result counts points read, not written, so a delete also returns the
// document's full length; it is 0 after a stop and -1 on a failure.
int64_t processWaveRegion(AxPlugin *input, AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, int edit_type,
                          int64_t offset, int64_t length, int *overflow, double value, int in_thread)
{
    (void)info;
    if (input == nullptr || wave == nullptr || (output == nullptr && !hasScratch())) return -1;
    // A code that names no region edit writes nothing rather than guess.
    if (!ovIsRegionProcessEdit(edit_type)) return -1;
    ovBeginProcessWork(wave);
    OvProgressRec progress;
    ovInitProgress(&progress, wave, in_thread, edit_type, 1);
    ovReportProgress(&progress, OV_PROCESS_STARTED, 1);
    ovReportProgress(&progress, 0, 1);

    const int64_t total = wave->total_length;
    int channel = 0;
    if (edit_type == OV_EDIT_CHANGE_VALUE) {
        // For a value change, length carries the channel number, and the region is the single
        // point at offset.
        channel = clampInt(length, 0, wave->num_channel - 1);
        length = 1;
    } else if (length <= 0) {
        length = total;
    }
    offset = std::max<int64_t>(0, std::min(offset, total));
    // The fades divide by this trimmed length, so a region that ran past the end still fades
    // completely by the document's last point.
    length = std::min(length, total - offset);

    const int64_t block = blockLength(wave, total);
    Reader in(input, wave, block);
    Sink out(output, wave, wave->num_channel, overflow);
    int64_t position = 0;
    while (position < total) {
        int64_t got = in.read(std::min(block, total - position));
        if (got < 1) return -1;
        // start and end are the region's bounds inside this block. With blocks of 100, offset 150
        // and length 100, the block at 100 gets 50 and 100, the block at 200 gets 0 and 50. A
        // block before the region has both at got, one after it has both at 0, so one of the two
        // copies moves it whole.
        int64_t start = std::max<int64_t>(0, std::min(got, offset - position));
        int64_t end = std::max<int64_t>(0, std::min(got, offset + length - position));
        if (!out.copy(in.buffer.data(), in.bytes, start)) return -1;
        for (int64_t p = start; p < end; p++) {
            // The index from the region's start carries on across blocks, so a fade does not begin
            // again at each one: in the block at 200 with offset 150, the first point is number
            // 50.
            processPoint(in, &out, wave, edit_type, p, position + p - offset, length, channel, value);
        }
        if (!out.copy(in.at(end), in.bytes, got - end) || !out.flush()) return -1;
        position += got;
        ovReportProgress(&progress, position, 0);
        if (ovIsProcessStopped(wave)) break;
    }
    if (!out.finish()) return -1;
    return finishResult(wave, position);
}

namespace {

// The material of insert, replace, pause and record, written at the
// insertion point in one go. Returns the points written, -1 on failure.
struct PasteJob {
    OvWaveRec *wave;
    OvWaveRec *source;
    Reader *source_in;
    Sink *out;
    int edit_type;
    // The channel that a one-channel source goes to; unused when the channel counts match.
    int target;
    int64_t pause_points;
    int64_t record_points;
    OvProgressRec *progress;
    // Takes a source value to the scale of the document's sample width.
    double source_factor;
};

// Writes the whole source at the insertion point, block by block, scaled to the document's sample
// width. position serves only the progress report and stays the same throughout, as no input of
// the document is consumed here.
int64_t writeSourceBlocks(PasteJob *job, int64_t position)
{
    OvWaveRec *source = job->source;
    const int64_t source_total = source->total_length;
    const int64_t block = blockLength(job->wave, source_total);
    const bool same = source->num_channel == job->wave->num_channel;
    int64_t done = 0;
    while (done < source_total) {
        // The source may be playing meanwhile, so its mutex is held for the read alone and not
        // during the conversion and the write.
        ovLockMutex(source);
        int64_t got = job->source_in->read(std::min(block, source_total - done));
        ovUnlockMutex(source);
        if (got < 1) return -1;
        const double factor = job->source_factor;
        // Raw bytes can be passed on only when neither the channel layout nor the scale changes.
        if (same && factor == 1.0) {
            if (!job->out->copy(job->source_in->buffer.data(), job->source_in->bytes, got)) return -1;
        } else {
            for (int64_t p = 0; p < got; p++) {
                for (int j = 0; j < job->wave->num_channel; j++) {
                    for (int o = 0; o < job->wave->num_order; o++) {
                        // A one-channel source fills the target channel and the others get
                        // silence: in a stereo document with target 1, each inserted point is 0
                        // followed by the source value.
                        const bool takes = same || j == job->target;
                        job->out->put(takes ? job->source_in->value(p, same ? j : 0, o) * factor : 0.0);
                    }
                }
            }
        }
        if (!job->out->flush()) return -1;
        done += got;
        ovReportProgress(job->progress, position, 0);
        if (ovIsProcessStopped(job->wave)) break;
    }
    return done;
}

int64_t writePause(PasteJob *job, int64_t position)
{
    const int64_t block = blockLength(job->wave, job->pause_points);
    int64_t done = 0;
    while (done < job->pause_points) {
        int64_t n = std::min(block, job->pause_points - done);
        // A point takes per_point zeros, one for each value of each channel.
        for (int64_t i = 0; i < n * job->out->per_point; i++) job->out->put(0.0);
        if (!job->out->flush()) return -1;
        done += n;
        ovReportProgress(job->progress, position, 0);
        if (ovIsProcessStopped(job->wave)) break;
    }
    return done;
}

int64_t writeMaterial(PasteJob *job, int64_t position)
{
    // Recording writes to the plugin directly, past the sink's buffer. Points still held in the
    // sink must go out first, or they would land after the recording.
    if (!job->out->finish()) return -1;
    switch (job->edit_type) {
    case OV_EDIT_INSERT_PAUSE: return writePause(job, position);
    case OV_EDIT_RECORD: {
        int64_t got =
            ovRecordIntoWriter(job->wave, job->out->plugin, job->record_points, job->progress->in_thread);
        // The sink did not see these points pass, so they are added by hand; pasteWave returns
        // this count.
        if (got > 0) job->out->written += got;
        return got;
    }
    default: return writeSourceBlocks(job, position);
    }
}

// A source the paste family may read: one channel or the wave's, the same
// values per point, not busy with anything but playing.
bool sourceFits(OvWaveRec *source, OvWaveRec *wave)
{
    if (source == nullptr || source->core == nullptr) return false;
    ovLockMutex(source);
    // Both flags are read under one lock so that they describe the same moment.
    bool busy = source->core->process_flag == 1 && source->core->play_flag != 1;
    ovUnlockMutex(source);
    if (busy) return false;
    if (source->num_channel != 1 && source->num_channel != wave->num_channel) return false;
    return source->num_order == wave->num_order;
}

} // namespace

// Works in two ways. Insert, replace, pause and record write their material once at offset and
// drop the covered points of the document; the other edits, mix among them, combine the source
// with the covered points in place. Returns the points written, 0 for a stop or a source that does
// not fit, and -1 on a failure.
int64_t pasteWave(AxPlugin *input, AxPlugin *output, OvWaveRec *source, OvWaveRec *wave, AxWaveInfo *info,
                  int edit_type, int64_t offset, int64_t length, int *overflow, int in_thread)
{
    (void)info;
    if (input == nullptr || wave == nullptr || (output == nullptr && !hasScratch())) return -1;
    const bool pause = edit_type == OV_EDIT_INSERT_PAUSE;
    const bool record = edit_type == OV_EDIT_RECORD;
    const bool uses_source = !pause && !record;
    if (uses_source && !sourceFits(source, wave)) return 0;
    AxPlugin *source_plugin = nullptr;
    if (uses_source) {
        source_plugin = ovOpenWave(source, "r");
        if (source_plugin == nullptr) return ovNoteFileGone(wave, source) ? -1 : 0;
    }

    // Work begins only after the source has been accepted and opened, so the early returns above
    // leave no started operation behind.
    ovBeginProcessWork(wave);
    OvProgressRec progress;
    ovInitProgress(&progress, wave, in_thread, edit_type, 1);
    ovReportProgress(&progress, OV_PROCESS_STARTED, 1);
    ovReportProgress(&progress, 0, 1);

    const int64_t total = wave->total_length;
    offset = std::max<int64_t>(0, std::min(offset, total));
    // length means a channel for an insert or a mix, but a point count for a replace, which
    // therefore takes the selected channel; no selection (-1) becomes channel 0. Pause and record
    // do not use the target.
    int target =
        clampInt(edit_type == OV_EDIT_REPLACE ? wave->sel_channel : length, 0, wave->num_channel - 1);
    // The document's points from offset on that do not pass through unchanged. A recording of 300
    // points at 900 in a document of 1000 covers 100 and extends the document by 200; a mix of a
    // 300-point source there also covers 100 and leaves the rest of the source out.
    int64_t covered = 0;
    switch (edit_type) {
    case OV_EDIT_INSERT:
    case OV_EDIT_INSERT_PAUSE: covered = 0; break;
    case OV_EDIT_REPLACE: covered = std::max<int64_t>(0, std::min(length, total - offset)); break;
    case OV_EDIT_RECORD: covered = std::max<int64_t>(0, std::min(length, total - offset)); break;
    default: covered = std::min(total - offset, source->total_length); break;
    }
    const bool inserts = edit_type == OV_EDIT_INSERT || edit_type == OV_EDIT_REPLACE || pause || record;
    const bool mix = edit_type == OV_EDIT_MIX;

    const int64_t block = blockLength(wave, total);
    Reader in(input, wave, block);
    // Pause and record have no source, so this reader is set on the input merely to be valid;
    // neither of them reads from it.
    Reader source_in(source_plugin != nullptr ? source_plugin : input, source != nullptr ? source : wave,
                     block);
    source_in.operation = wave;
    Sink out(output, wave, wave->num_channel, overflow);
    PasteJob job{wave,
                 source,
                 &source_in,
                 &out,
                 edit_type,
                 target,
                 pause ? std::max<int64_t>(0, length) : 0,
                 record ? std::max<int64_t>(0, length) : 0,
                 &progress,
                 uses_source ? ovGetBitConvFactor(source, wave->samp_bit) : 1.0};

    int64_t position = 0;
    int64_t inserted = 0;
    bool material_done = !inserts;
    // Once the source is open, failures set this flag and leave the loop instead of returning, so
    // that the source plugin is closed below on every path.
    bool failed = false;
    const bool same = source != nullptr && source->num_channel == wave->num_channel;
    while (position < total && !failed) {
        int64_t got = in.read(std::min(block, total - position));
        if (got < 1) {
            failed = true;
            break;
        }
        int64_t start = std::max<int64_t>(0, std::min(got, offset - position));
        int64_t end = std::max<int64_t>(0, std::min(got, offset + covered - position));
        if (!out.copy(in.buffer.data(), in.bytes, start)) {
            failed = true;
            break;
        }
        // True first for the block that holds offset. An offset equal to a block's end waits for
        // the next block, where start is 0, so the material still lands between the right two
        // points.
        if (!material_done && offset < position + got) {
            int64_t n = writeMaterial(&job, position);
            material_done = true;
            if (n < 0) {
                failed = true;
                break;
            }
            inserted = n;
        }
        // For the inserting edits nothing handles the points from start to end: neither copied nor
        // put, they are what a replace or a recording removes.
        if (!inserts && end > start) {
            ovLockMutex(source);
            // The covered points are one unbroken stretch, so successive reads of the source
            // continue where the last block stopped, with no seek.
            int64_t have = source_in.read(end - start);
            ovUnlockMutex(source);
            if (have < end - start) {
                failed = true;
                break;
            }
            for (int64_t p = start; p < end; p++) {
                int64_t s = p - start;
                for (int j = 0; j < wave->num_channel; j++) {
                    for (int o = 0; o < wave->num_order; o++) {
                        double v = in.value(p, j, o);
                        // When a one-channel source goes into a wider document, the channels other
                        // than the target keep their own values.
                        bool takes = same || j == target;
                        if (!takes || s >= have) {
                            out.put(v);
                            continue;
                        }
                        double sv = source_in.value(s, same ? j : 0, o) * job.source_factor;
                        out.put(mix ? sv + v : sv);
                    }
                }
            }
        }
        if (!out.copy(in.at(end), in.bytes, got - end) || !out.flush()) {
            failed = true;
            break;
        }
        position += got;
        ovReportProgress(&progress, position, 0);
        if (ovIsProcessStopped(wave)) break;
    }
    // Appending at the very end: the material follows the last block.
    if (!failed && !material_done && !ovIsProcessStopped(wave)) {
        // Reached when offset equals the document's length, which includes an empty document,
        // where the loop above never runs.
        int64_t n = writeMaterial(&job, position);
        if (n < 0) failed = true;
        inserted = std::max<int64_t>(n, 0);
    }
    if (!failed && !out.finish()) failed = true;
    if (source_plugin != nullptr) axCloseFilePlugin(source_plugin);
    if (failed) return -1;
    (void)inserted;
    int64_t result = out.written;
    // A count of 0 would look like a stopped run to the caller, so a run that was not stopped
    // falls back to the points read plus those inserted.
    if (result == 0 && !ovIsProcessStopped(wave)) result = position + inserted;
    return finishResult(wave, result);
}
