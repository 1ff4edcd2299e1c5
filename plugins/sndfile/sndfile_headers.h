#pragma once
// Header fields that libsndfile 1.2 takes on trust or reads wrongly, read
// from the file itself: the sampling rate of AIFF (an 80-bit float that
// the library clamps into 1 to 800,000,000 Hz, so that 0, infinity and NaN
// come out as rates), where the sound data of AIFF and AU begin (an offset
// past the end reads as a file with no samples), and the sub-format of an
// extensible W64 header (the library decodes float, A-law and mu-law data
// under one as integers).

#include <sndfile.h>

#include <cstdint>

struct SoundHeaderFacts {
    bool has_rate = false;
    double rate = 0.0;           // as the header states it, with 0, infinity or NaN
    int64_t file_size = 0;       // bytes
    int64_t data_start = -1;     // byte where the sound data begin; -1 when not stated
    bool states_data = false;    // the header says there are samples
    int64_t stated_frames = -1;  // the points that an AIFF header states; -1 when not stated
    int64_t plain_tag_at = -1;   // the format tag of an extensible W64 header to show plain, or -1
    unsigned char plain_tag = 0; // the plain tag of its sub-format
};

// Reads the facts of an AIFF, AIFC, AU or W64 header from an open file;
// other files and headers the walk does not understand give no facts.
SoundHeaderFacts readSoundHeaderFacts(int fd);

// A file seen through libsndfile's virtual I/O with the extensible format
// tag at tag_at shown as the plain tag of its sub-format, which the library
// decodes right.
struct PlainTagView {
    int fd = -1; // the caller's, open for the handle's life
    int64_t size = 0;
    int64_t position = 0;
    int64_t tag_at = -1;
    unsigned char tag = 0;
};

SNDFILE *openWithPlainTag(int fd, const SoundHeaderFacts &facts, PlainTagView *view, SF_INFO *info);
