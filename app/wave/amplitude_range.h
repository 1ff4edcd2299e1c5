#pragma once
// The amplitude range of a version, kept in its sample format (a minimum
// above the maximum means unknown), and minima and maxima of value arrays.

#include <cstdint>

#include "app/wave/wave_rec.h"

int ovResetAmplitudeRange(OvWaveRec *wave);
int ovIsAmplitudeRangeValid(OvWaveRec *wave);
// Stores the range in the wave's sample format (integers rounded half up).
int ovSetAmplitudeRange(OvWaveRec *wave, double min, double max);
double ovGetMinAmplitude(OvWaveRec *wave);
double ovGetMaxAmplitude(OvWaveRec *wave);
double ovGetAbsMaxAmplitude(OvWaveRec *wave);
// dest's range becomes src's times gain (bounds swapped for a negative
// gain), as valid as src's.
int ovScaleAmplitudeRange(OvWaveRec *dest, OvWaveRec *src, double gain);

// Minimum and maximum of one channel and order over the first points
// points of values (in the wave's sample format), with the first positions
// where they occur; 0 when there is no point.
int ovGetMinMaxOfValues(OvWaveRec *wave, int channel, int order, const void *values, int64_t points,
                        double *min, double *max, int64_t *min_pos, int64_t *max_pos);
int ovGetMinMaxOfBuffer(OvWaveRec *wave, int channel, int order, double *min, double *max, int64_t *min_pos,
                        int64_t *max_pos);
