#pragma once
// How our I/O plug-ins exchange sample data with the host: 16-bit storage
// for codes 8 and 16 (8-bit values at 16-bit full scale), 32-bit integers
// for 24 and 32 (at 2^23 and 2^31 full scale), floats for 33 and doubles
// for 64. Code 33 travels as float because the records carry the
// float-data flag.

#include <cstdint>

#include "audio/io_plugin.h"

constexpr uint32_t kIoPluginFlags = AX_PLUGIN_FLAG_THREAD_SAFE | AX_IO_PLUGIN_FLAG_FLOAT_DATA;

enum class SampleStore { Int16, Int32, Float, Double };

bool isSampleCode(int code);
SampleStore sampleStoreOf(int code);
int sampleStoreBytes(SampleStore store);
// The value of full scale in the data of a code (1 for floating point).
double fullScaleOf(int code);

double sampleToDouble(const void *data, int64_t index, SampleStore store);
// Integer stores round and saturate.
void sampleFromDouble(double value, void *data, int64_t index, SampleStore store);
