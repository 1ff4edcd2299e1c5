#pragma once
// The buffers of a wave record. Sizes only grow and are the allocated
// sizes; growing keeps the old content, and only data zero-fills its new
// part. A size that does not fit or memory that cannot be had gives 0 and
// leaves the buffer as it was.

#include <cstdint>

#include "app/wave/wave_rec.h"

int ovAllocData(OvWaveRec *wave, int64_t points);
int ovAllocBuffer(OvWaveRec *wave, int64_t points);
int ovAllocPeakBuffer(OvWaveRec *wave, int64_t points);
int ovAllocReadBuffer(OvWaveRec *wave, int64_t bytes);
// Room for the values of points points in slots of 8 bytes.
int ovAllocValueBuffer(OvWaveRec *wave, int64_t points);

// Frees data and the custom x axis.
int ovFreeData(OvWaveRec *wave);
int ovFreeBuffer(OvWaveRec *wave);
// Also forgets the peak buffer's length and thinning factor.
int ovFreePeakBuffer(OvWaveRec *wave);
int ovFreeReadBuffer(OvWaveRec *wave);
int ovFreeValueBuffer(OvWaveRec *wave);

// The running minimum and maximum of a display block and of a peak-file
// block, one entry per value of a point: allocated once, then reset to
// positions -1 and values 0.
int ovInitThinWork(OvWaveRec *wave);
int ovInitPeakWork(OvWaveRec *wave);
int ovFreeThinWork(OvWaveRec *wave);
int ovFreePeakWork(OvWaveRec *wave);
