#pragma once
// Block reads and writes of a version's values through an open I/O
// plug-in, and the value buffer in which edits assemble what they write.
//
// Values move in the version's sample format. A plug-in that hands 32-bit
// floating-point data to the host is read into, and written from, doubles.
// Any other difference between the plug-in's data and the version's format
// fails rather than reinterpret the bytes.

#include <cstdint>

#include "app/wave/wave_rec.h"

// Reads the values of points points into buffer (room for all channels);
// with channel 0 or more the buffer is compacted in place to that
// channel's num_order values per point. Returns the whole points read, or
// -1 for bad arguments or a failed read.
int64_t ovLoadIntoBuffer(AxPlugin *plugin, OvWaveRec *wave, int channel, int64_t points, void *buffer);
// The same into buf, which grows as needed; buf_length becomes the points
// read (0 on failure).
int64_t ovReadBuffer(AxPlugin *plugin, OvWaveRec *wave, int channel, int64_t points);
// Write the length points of data, or points points of buf from point
// offset. Return the points written, or minus the points asked for when
// the write failed or fell short.
int64_t ovWriteData(AxPlugin *plugin, OvWaveRec *wave);
int64_t ovWriteBuffer(AxPlugin *plugin, OvWaveRec *wave, int64_t offset, int64_t points);

// Writes values values held in the storage form of bits (doubles above 32
// bits, 32-bit integers from 17, else 16-bit integers); returns values,
// or minus values when the write failed or fell short.
int64_t ovWriteValuesOfBits(AxPlugin *plugin, int bits, const void *data, int64_t values);
// The bits in which a writer takes its values: its sample code, else the
// wave's bits.
int ovGetWriterBits(AxPlugin *plugin, OvWaveRec *wave);

// Stores a value into value_buf in the writer's sample format (its sample
// bits, else the wave's): doubles above 32 bits, else clipped 32-bit
// integers from 17 bits and clipped 16-bit integers below. The value index
// is that of (channel, order, point) in a point of all channels, or with
// channel -1 in a one-channel layout. 1, or 0 beyond value_buf_size.
int ovSetValueBufValue(AxPlugin *plugin, OvWaveRec *wave, int channel, int order, int64_t index,
                       int *overflow, double value);
// Writes points points of value_buf (num_order values per channel, one
// channel when mono_flag is 1); returns as ovWriteData.
int64_t ovWriteValueBuf(AxPlugin *plugin, OvWaveRec *wave, int64_t points, int mono_flag);
