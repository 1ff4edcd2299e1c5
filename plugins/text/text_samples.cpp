/*
 * Turns lines of text into sample values and back. Reading takes one logical line at a time and
 * lets parsePoint add either a full point or nothing, so the vector always grows by num_channel
 * values. Writing walks the same layout and picks the digits from the sample format. Both sides
 * ask leadingColumns whether a time or frequency comes first, which keeps them in step.
 */
#include "plugins/text/text_samples.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text_line.h"

namespace {

// The three lists are in the order of TextFileType and end with nullptr.
const char *text_file_type_list[TEXT_TYPE_COUNT + 1] = {"text", "time", "freq", nullptr};
const char *text_file_desc_list[TEXT_TYPE_COUNT + 1] = {"Text", "Text with Time", "Text with Frequency",
                                                        nullptr};
const char *text_file_filter_list[TEXT_TYPE_COUNT + 1] = {"*.txt", "*.txt", "*.txt", nullptr};

const int kLineSize = 65536;
const int kColumnSize = 128;

// The number must fill the whole column: "1.5x" is refused, though strtod would read 1.5 from it.
bool parseNumber(const char *text, double *value)
{
    char *end = nullptr;
    errno = 0;
    *value = strtod(text, &end);
    return end != text && *end == '\0';
}

int leadingColumns(const TextFormat &format) { return format.file_type == TEXT_TYPE_PLAIN ? 0 : 1; }

bool isNumberColumn(const char *line, int index)
{
    char column[kColumnSize];
    double value;
    return axSGetNColumn(column, sizeof column, index, line) >= 0 && parseNumber(column, &value);
}

// Reads one point from a logical line; false when the line holds none. A
// line holds a point only when it begins with numbers: its time or
// frequency too, so that a line of other bytes before a number (binary
// data) is passed over as the text reader passes it over.
bool parsePoint(const TextFormat &format, const char *line, std::vector<double> *values)
{
    char column[kColumnSize];
    const int first = leadingColumns(format);
    if (first > 0 && !isNumberColumn(line, 0)) return false;
    if (axSGetNColumn(column, sizeof column, first, line) < 0) return false;
    double value;
    if (!parseNumber(column, &value)) return false;
    values->push_back(value);
    // Only the first channel decides whether the line is a point. A later column that is missing
    // or no number becomes 0, so with 2 channels "0.5" gives 0.5 and 0, and the channels of later
    // points do not shift.
    for (int c = 1; c < format.num_channel; c++) {
        if (axSGetNColumn(column, sizeof column, first + c, line) < 0 || !parseNumber(column, &value))
            value = 0.0;
        values->push_back(value);
    }
    return true;
}

// Nine significant digits bring a 32-bit float back exactly, and 17 do so for a double.
int printValue(double value, int code, FILE *fp)
{
    if (code <= 32) return fprintf(fp, "%.0f", value);
    if (code == 33) return fprintf(fp, "%.9g", value);
    return fprintf(fp, "%.17g", value);
}

double leadingValue(const TextFormat &format, int64_t point, int64_t num_points)
{
    if (format.file_type == TEXT_TYPE_TIME) return static_cast<double>(point) / format.samp_rate;
    // A single point would make the divisor below 0. With 5 points at 48000 Hz, point 4 gets 4 x
    // 48000 / (2 x 4) = 24000.
    if (num_points < 2) return 0.0;
    return static_cast<double>(point) * format.samp_rate / (2.0 * static_cast<double>(num_points - 1));
}

// A UTF-8 byte order mark, as some editors begin a file with, is no part
// of the first value.
void skipUtf8Mark(FILE *fp)
{
    const off_t start = ftello(fp);
    unsigned char mark[3];
    if (fread(mark, 1, sizeof mark, fp) == sizeof mark && memcmp(mark, "\xEF\xBB\xBF", sizeof mark) == 0)
        return;
    // Also reached by a stream shorter than three bytes; the seek clears the end-of-file state
    // that the short read left.
    fseeko(fp, start, SEEK_SET);
}

} // namespace

const SampleFileFamily text_file_family = {"text", text_file_type_list, text_file_desc_list,
                                           text_file_filter_list};

TextReadEnd textReadPoints(const TextFormat &format, FILE *fp, std::vector<double> *values)
{
    std::string line(kLineSize, '\0');
    int was_cut = 0;
    int length;
    skipUtf8Mark(fp);
    while ((length = _axFGetNLineChecked(line.data(), kLineSize, fp, &was_cut)) >= 0) {
        if (was_cut) return TextReadEnd::LineTooLong;
        // strlen stops at the first NUL, so a length that differs shows one inside the line.
        if (strlen(line.c_str()) != static_cast<size_t>(length)) return TextReadEnd::NulByte;
        parsePoint(format, line.c_str(), values);
    }
    // A negative length ends the loop on failure as well as at the end, so without this test a
    // half-read file would pass as whole.
    if (ferror(fp)) return TextReadEnd::ReadError;
    // The position tells a file without a byte, which is a valid empty read, from one whose lines
    // gave no value.
    if (values->empty() && ftello(fp) > 0) return TextReadEnd::NoNumber;
    return TextReadEnd::Read;
}

int textWritePoints(const TextFormat &format, const std::vector<double> &values, int64_t first_point,
                    int64_t num_points_total, FILE *fp)
{
    const size_t channels = static_cast<size_t>(format.num_channel);
    for (size_t start = 0; start + channels <= values.size(); start += channels) {
        // first_point carries the count over several calls: with 100 points already written, the
        // second point here is number 101.
        const int64_t point = first_point + static_cast<int64_t>(start / channels);
        if (leadingColumns(format) > 0 &&
            fprintf(fp, "%.10g\t", leadingValue(format, point, num_points_total)) < 0) {
            return 0;
        }
        for (size_t c = 0; c < channels; c++) {
            if (printValue(values[start + c], format.samp_bit, fp) < 0) return 0;
            if (fputc(c + 1 < channels ? '\t' : '\n', fp) == EOF) return 0;
        }
    }
    return 1;
}
