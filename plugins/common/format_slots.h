#pragma once
// The format of a sample file without a header (headerless samples, text):
// the caller gives it, since the file cannot tell it, and the reader and
// the writer of such a file type keep it in the same slots.

#include "plugins/common/io_plugin_skeleton.h"

struct SampleFormat {
    int file_type = 0; // an index into the plug-in's file type list
    int samp_bit = 16;
    int num_channel = 1;
    double samp_rate = 8000.0;
};

// Each takes a value it can hold (1) or refuses it and keeps the old (0).
int setSampleFileType(SampleFormat *format, int index, int type_count);
int setSampleCode(SampleFormat *format, int code);
int setSampleChannels(SampleFormat *format, int count);
int setSampleRate(SampleFormat *format, double rate);
// The code the data travel in where the file stores what it was given.
int storedSampleCode(const SampleFormat &format);

// The format slots of a reader or writer instance over TypeCount file
// types; DataCode tells the code the data travel in.
template <int TypeCount, int (*DataCode)(const SampleFormat &) = storedSampleCode> struct SampleFormatSlots {
    SampleFormat format;

    int setFileType(int index) { return setSampleFileType(&format, index, TypeCount); }
    int getFileType() { return format.file_type; }
    int setSampBit(int code) { return setSampleCode(&format, code); }
    int setNumChannel(int count) { return setSampleChannels(&format, count); }
    int setSampRate(double rate) { return setSampleRate(&format, rate); }
    int getSampBit(int *code)
    {
        *code = DataCode(format);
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

// A family of such file types: the id its reader and writer share and the
// three lists (NULL-terminated) of the records.
struct SampleFileFamily {
    const char *id;
    const char **file_types;
    const char **file_descs;
    const char **file_filters;
};

// The record text of a reader or writer of the family. Such a plug-in is
// asked last: any reader that knows a file by its header goes first.
IoPluginInfo samplePluginInfo(const SampleFileFamily &family, const char *description,
                              const char *information, int (*is_supported)(const char *file_name));

// The answer of a reader that claims no file by itself: the caller names
// it for a file that no other reader claims.
int claimsNoFile(const char *file_name);
