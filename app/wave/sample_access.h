#pragma once
// Sample ranges by bits per sample, clipping, and access to single values
// of a wave's buffers by channel, order and point.
//
// Integer samples are held on the scale of their width class: up to 16
// bits as 16-bit integers, 17 to 24 bits on the 24-bit scale, 25 to 32 bits
// on the 32-bit scale. Above 32 bits samples are doubles and are never
// clipped.

#include <cstdint>

#include "app/wave/wave_rec.h"

// The sample code that data of these bits travels in through the I/O
// plug-ins: 24 for 17 to 24 bits, 32 for 25 to 32 bits, else bits.
int ovGetContainerBits(int bits);
double ovGetMaxSampleValue(int bits);
double ovGetFullScaleValue(int bits);
// The value rounded half up when it lies within -largest .. largest of
// bits, else that limit with overflow (when given) set to 1. Above 32 bits
// the value is returned unchanged.
double ovGetClippedValue(int bits, int *overflow, double value);
// 1 when the value lies outside the two's-complement range of bits (-32768
// .. 32767 up to 16 bits); never above 32 bits.
int ovIsOutOfRange(int bits, double value);

// Values of a buffer in the wave's sample format holding length points. A
// channel or order out of range counts as 0.
int ovGetValue(OvWaveRec *wave, int channel, int order, int64_t position, int64_t length, const void *buffer,
               double *value);
// The value at a point of a buffer of at least position + 1 points,
// without checks of the wave's kind.
double ovGetValueAt(OvWaveRec *wave, const void *buffer, int channel, int order, int64_t position);
int ovGetDataValue(OvWaveRec *wave, int channel, int order, int64_t position, double *value);
double ovGetBufferValue(OvWaveRec *wave, int channel, int order, int64_t position);
// The peak buffer holds one entry per peak_buf_thin_length points.
int ovGetPeakBufferValue(OvWaveRec *wave, int channel, int order, int64_t position, double *value);

// Stores a value, clipped to the wave's bits for integer formats; a clip
// sets the wave's overflow flag.
int ovSetValue(OvWaveRec *wave, int channel, int order, int64_t position, int64_t length, void *buffer,
               double value);
int ovSetDataValue(OvWaveRec *wave, int channel, int64_t position, double value);
int ovSetBufferValue(OvWaveRec *wave, int channel, int order, int64_t position, double value);
