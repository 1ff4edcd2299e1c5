#pragma once
// Headerless sample data: the file types of the raw plug-ins and the
// reading and writing of each sample code in each byte order.

#include <cstdint>
#include <cstdio>

#include "plugins/common/format_slots.h"

enum RawFileType {
    RAW_TYPE_NATIVE,
    RAW_TYPE_SWAP,
    RAW_TYPE_LITTLE,
    RAW_TYPE_BIG,
    RAW_TYPE_ULAW,
    RAW_TYPE_ALAW,
    RAW_TYPE_COUNT
};

// The format that the caller gives: a headerless file has no other source.
using RawFormat = SampleFormat;

extern const SampleFileFamily raw_file_family;

// The code the data travel in: U-law and A-law files give 16-bit data.
int rawDataCode(const RawFormat &format);
// Bytes of one sample in the file.
int rawFileSampleBytes(const RawFormat &format);

// The format slots that the reader and the writer share.
using RawFormatSlots = SampleFormatSlots<RAW_TYPE_COUNT, rawDataCode>;

// Both return the number of samples moved; reading stops at the end of
// the file, writing at the first failure.
int rawReadSamples(const RawFormat &format, void *data, int count, FILE *fp);
int rawWriteSamples(const RawFormat &format, const void *data, int count, FILE *fp);
