#pragma once
// Sample ranges by bits per sample, clipping, and access to single values
// of a wave's buffers by channel, order and point.
//
// Integer samples are held on the scale of their width class: up to 16
// bits as 16-bit integers, 17 to 31 bits on the 24-bit scale (as the I/O
// plug-ins hand them over), 32 bits on the 32-bit scale, each with its full two's-complement range
// (-32768 .. 32767 for 16 bits). Above 32 bits samples are doubles and are
// never clipped.

#include <cstdint>

#include "app/wave/wave_rec.h"

double ovGetMaxSampleValue(int bits);
double ovGetFullScaleValue(int bits);
// The value rounded half up and limited to the range of bits; overflow
// (when given) is set to 1 only when the limit changed the value. Above 32
// bits the value is returned unchanged.
double ovGetClippedValue(int bits, int *overflow, double value);
// 1 when the value lies outside the range of bits; never above 32 bits.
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
