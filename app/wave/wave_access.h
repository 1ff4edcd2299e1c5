#pragma once
// Small accessors and predicates of a wave record and its core, used in
// place of the fields. Each gives a fixed default for a NULL wave.

#include <cstdint>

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
int64_t ovGetEditOffset(OvWaveRec *wave);
int64_t ovGetEditLength(OvWaveRec *wave);
int ovSetTotalLength(OvWaveRec *wave, int64_t length);
int64_t ovGetThinLength(OvWaveRec *wave);

const char *ovGetOrigFileName(OvWaveRec *wave);
// "None" when the file type is empty.
const char *ovGetFileType(OvWaveRec *wave);
AxSongInfo *ovGetSongInfo(OvWaveRec *wave);
int ovGetSongInfoMask(OvWaveRec *wave);
const char *ovGetPluginName(OvWaveRec *wave);
OvWaveRec *ovGetNextVersion(OvWaveRec *wave);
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
