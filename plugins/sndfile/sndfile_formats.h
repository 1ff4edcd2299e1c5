#pragma once
// The sound-file formats of the libsndfile plug-ins: the known table, the
// file-type lists built from what the installed library reads or writes,
// and the sample codes of libsndfile's sub-formats.

#include <sndfile.h>

struct SndfileType {
    const char *type;
    const char *description;
    const char *filter;
    int major;
    int lossy_subtype;           // 0 for sample formats chosen by the sample code
    const char *const *suffixes; // NULL-terminated
};

// One direction's file-type lists, NULL-terminated, with the table rows
// they came from.
struct SndfileTypeLists {
    const char *types[16];
    const char *descriptions[16];
    const char *filters[16];
    const SndfileType *rows[16];
    int count;
};

// Fills the lists with the known formats that the library reads; a last
// entry "sndfile" stands for any other format the library opens.
void buildReadableTypes(SndfileTypeLists *lists);
// Fills the lists with the known formats that the library writes.
void buildWritableTypes(SndfileTypeLists *lists);

// The entry of a file's format in the readable lists (the last, generic
// entry when the format is not in the table).
int readableTypeIndex(const SndfileTypeLists &lists, int format);
// The entry whose suffixes hold the file name's suffix, or -1.
int typeIndexBySuffix(const SndfileTypeLists &lists, const char *file_name);

// The sample code in which a file of this format exchanges data.
int sampleCodeOfFormat(int format);
// The full format for writing the type at a sample code; 0 when the
// library cannot write that combination.
int writeFormatFor(const SndfileType &row, int code, int channels, int rate);
