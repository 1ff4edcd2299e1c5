#pragma once
// Samples written as text: one sample point per line, the channels in
// columns, optionally led by a column with the point's time in seconds
// ("time") or its frequency ("freq"), in the library's text-line grammar
// ('#' comments, backslash joins, blanks and tabs between columns).

#include <cstdint>
#include <cstdio>
#include <vector>

#include "plugins/common/format_slots.h"

enum TextFileType { TEXT_TYPE_PLAIN, TEXT_TYPE_TIME, TEXT_TYPE_FREQ, TEXT_TYPE_COUNT };

using TextFormat = SampleFormat;

extern const SampleFileFamily text_file_family;

// The format slots that the reader and the writer share.
using TextFormatSlots = SampleFormatSlots<TEXT_TYPE_COUNT>;

// How reading a text ended.
enum class TextReadEnd {
    Read,        // every point read (none from a file without a byte)
    ReadError,   // the stream failed: ferror and errno say why
    LineTooLong, // a line longer than the reader takes
    NulByte,     // text never holds one: binary data, or UTF-16
    NoNumber,    // not one line holds a sample value
};

// Reads every sample point of the stream: num_channel values per point,
// 0 for a missing column; lines whose first value is no number are
// skipped, but a text with bytes and no sample value at all is refused.
TextReadEnd textReadPoints(const TextFormat &format, FILE *fp, std::vector<double> *values);
// Writes the points of the values (whole points only); the leading column
// of point k is k / rate for "time" and k x rate / (2 (points - 1)) for
// "freq" (the points then span 0 to half the sampling rate). 1 on success.
int textWritePoints(const TextFormat &format, const std::vector<double> &values, int64_t first_point,
                    int64_t num_points_total, FILE *fp);
