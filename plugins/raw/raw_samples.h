#pragma once
// Headerless sample data: the file types of the raw plug-ins and the
// reading and writing of each sample code in each byte order.

#include <cstdint>
#include <cstdio>

enum RawFileType {
    RAW_TYPE_NATIVE,
    RAW_TYPE_SWAP,
    RAW_TYPE_LITTLE,
    RAW_TYPE_BIG,
    RAW_TYPE_ULAW,
    RAW_TYPE_ALAW,
    RAW_TYPE_COUNT
};

extern const char *raw_file_type_list[RAW_TYPE_COUNT + 1];
extern const char *raw_file_desc_list[RAW_TYPE_COUNT + 1];
extern const char *raw_file_filter_list[RAW_TYPE_COUNT + 1];

// The format that the caller gives: a headerless file has no other source.
struct RawFormat {
    int file_type = RAW_TYPE_NATIVE;
    int samp_bit = 16;
    int num_channel = 1;
    double samp_rate = 8000.0;
};

int rawSetFileType(RawFormat *format, int index);
int rawSetSampleBit(RawFormat *format, int code);
int rawSetNumChannel(RawFormat *format, int count);
int rawSetSampleRate(RawFormat *format, double rate);
// The code the data travel in: U-law and A-law files give 16-bit data.
int rawDataCode(const RawFormat &format);
// Bytes of one sample in the file.
int rawFileSampleBytes(const RawFormat &format);

// The format slots that the reader and the writer share.
struct RawFormatSlots {
    RawFormat format;

    int setFileType(int index) { return rawSetFileType(&format, index); }
    int getFileType() { return format.file_type; }
    int setSampBit(int code) { return rawSetSampleBit(&format, code); }
    int setNumChannel(int count) { return rawSetNumChannel(&format, count); }
    int setSampRate(double rate) { return rawSetSampleRate(&format, rate); }
    int getSampBit(int *code)
    {
        *code = rawDataCode(format);
        return 1;
    }
    int getNumChannel(int *count)
    {
        *count = format.num_channel;
        return 1;
    }
    int getSampRate(double *rate)
    {
        *rate = format.samp_rate;
        return 1;
    }
};

// Both return the number of samples moved; reading stops at the end of
// the file, writing at the first failure.
int rawReadSamples(const RawFormat &format, void *data, int count, FILE *fp);
int rawWriteSamples(const RawFormat &format, const void *data, int count, FILE *fp);
