#pragma once
// Small accessors and predicates of a wave record and its core, used in
// place of the fields. Each gives a fixed default for a NULL wave.
//
// Workers write some fields of a version that a window shows meanwhile: a
// read or a generation the span read for display (offset, length,
// range_length, thin_length, the display buffers and their lengths, the
// amplitude range), a save or a generation the names, the tags and their
// masks, the length of the file, thread_safe and overflow, an edit the
// links of the undo chain and the edited region, a play its region.
// Their accessors read them under the wave mutex, which the writers hold;
// the mutex is recursive, so a caller that holds it may ask too.

#include <cstdint>
#include <string>

#include "app/wave/wave_rec.h"

int ovIsWaveNone(OvWaveRec *wave);
int ovIsWaveDouble(OvWaveRec *wave);
int ovIsWaveInt32(OvWaveRec *wave);
int ovIsWavePlaying(OvWaveRec *wave);
int ovIsWaveProcessing(OvWaveRec *wave);
// 1 while an operation's worker has not let go of the document (even
// after a stop): the document must not be freed nor another operation
// started on it.
int ovIsWaveClaimed(OvWaveRec *wave);
int ovIsWaveProcessFinished(OvWaveRec *wave);
int ovGetProcessResult(OvWaveRec *wave);
int ovIsWaveModified(OvWaveRec *wave);
int ovIsWaveThreadSafe(OvWaveRec *wave);
int ovHasPeakFile(OvWaveRec *wave);
// 1 when a is not thread safe and both are read by the same plug-in.
int ovNeedProcessBlock(OvWaveRec *a, OvWaveRec *b);

double ovGetSampRate(OvWaveRec *wave);
double ovGetSampRate2(OvWaveRec *wave);
int ovGetSampBit(OvWaveRec *wave);
// 8, 4 or 2 by the sample format.
int ovGetSampleBytes(OvWaveRec *wave);
int ovGetNumChannel(OvWaveRec *wave);
int ovGetSelChannel(OvWaveRec *wave);
int ovGetOverflow(OvWaveRec *wave);

int64_t ovGetWaveOffset(OvWaveRec *wave);
int64_t ovGetLength(OvWaveRec *wave);
int64_t ovGetTotalLength(OvWaveRec *wave);
// The points the span read for display covers.
int64_t ovGetRangeLength(OvWaveRec *wave);
int64_t ovGetEditOffset(OvWaveRec *wave);
int64_t ovGetEditLength(OvWaveRec *wave);
int64_t ovGetPlayOffset(OvWaveRec *wave);
int ovSetTotalLength(OvWaveRec *wave, int64_t length);
int64_t ovGetThinLength(OvWaveRec *wave);

// A display buffer with its length in thinned points and its thinning,
// taken together: the thinned data last read (peak_flag 0), or the peak
// buffer (peak_flag 1). Thinning 1 and no buffer for a NULL wave.
struct OvDisplayBuffer {
    const void *buffer;
    int64_t length;
    int64_t thin;
};
OvDisplayBuffer ovGetDisplayBuffer(OvWaveRec *wave, int peak_flag);
// The peak a recording left for the channel in the display block's running
// extremes (the larger magnitude), forgotten once taken: 1 when a point was
// recorded since the last take.
int ovTakeRecordedPeak(OvWaveRec *wave, int channel, double *peak);

// The document's file name, the plug-in that reads the version and the
// version's file type. A save on a worker replaces these texts and frees
// the old ones under the wave mutex, so the pointers stay valid only while
// the caller holds that mutex or no save can run (a worker's own step, a
// version not shown yet). Anything else takes the copies below.
const char *ovGetOrigFileName(OvWaveRec *wave);
// "None" when the file type is empty.
const char *ovGetFileType(OvWaveRec *wave);
const char *ovGetPluginName(OvWaveRec *wave);
// Copies taken under the wave mutex: "" for a NULL wave or no text (no
// file name: an untitled, generated or recorded document).
std::string ovCopyOrigFileName(OvWaveRec *wave);
std::string ovCopyPluginName(OvWaveRec *wave);
// "None" when the file type is empty, "" for a NULL wave.
std::string ovCopyFileType(OvWaveRec *wave);
AxSongInfo *ovGetSongInfo(OvWaveRec *wave);
// A copy of the tags, which a save may replace meanwhile; empty tags (mask
// 0) for a NULL wave.
AxSongInfo ovCopySongInfo(OvWaveRec *wave);
int ovGetSongInfoMask(OvWaveRec *wave);
uint32_t ovGetSongInfoCutMask(OvWaveRec *wave);
// The older (next) and the newer (prev) version in the undo chain.
OvWaveRec *ovGetNextVersion(OvWaveRec *wave);
OvWaveRec *ovGetPrevVersion(OvWaveRec *wave);
OvLabelsRec *ovGetLabels(OvWaveRec *wave);
OvWaveStateRec *ovGetWaveState(OvWaveRec *wave);
int ovGetDetailFlag(OvWaveRec *wave);
int ovSetDetailFlag(OvWaveRec *wave, int flag);
const char *ovGetWaveText(OvWaveRec *wave);
// Replaces the text with a copy; passing the current text changes nothing.
int ovSetWaveText(OvWaveRec *wave, const char *text);

// Counts of points, values and bytes. Counts that do not fit give 0.
int64_t ovGetValueCount(OvWaveRec *wave, int64_t points);
int64_t ovGetByteCount(OvWaveRec *wave, int64_t points);
int64_t ovGetPointCount(OvWaveRec *wave, int64_t values);
int64_t ovGetPointCountOfBytes(OvWaveRec *wave, int64_t bytes);
