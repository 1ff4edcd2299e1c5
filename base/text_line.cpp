/*
 * Reads lines, columns and label/value pairs from texts or streams, and writes strings with the
 * escapes that the column reader undoes. The line and column readers wrap their input in a Source,
 * which hides whether bytes come from memory or a FILE, and hand it to one of three loops: logical
 * lines, raw lines or columns. Output and Writer keep results within the caller's buffer.
 * AxTrailScan sees the scanned bytes in order, so that a trail byte is not taken for a backslash,
 * quote or separator. Logical lines keep their quotes and escapes, which lets the column functions
 * decode them afterwards.
 */
#include "base/text_line.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/trail_scan.h"

namespace {

// Bytes from a text (a zero byte ends it) or a stream, one at a time,
// with one byte of push-back.
class Source {
public:
    // A text wins when both a text and a stream are given.
    Source(const char *text, FILE *stream) : text_(text), stream_(text != nullptr ? nullptr : stream)
    {
        if (text_ != nullptr) length_ = static_cast<int>(strlen(text_));
    }

    int get()
    {
        int c = EOF;
        if (text_ != nullptr) {
            // The cast keeps byte 255 apart from EOF. EOF itself does not move position_, so
            // position() counts only bytes delivered.
            if (position_ < length_) c = static_cast<unsigned char>(text_[position_]);
        } else if (stream_ != nullptr) {
            c = fgetc(stream_);
        }
        if (c != EOF) position_++;
        return c;
    }

    void unget(int c)
    {
        if (c == EOF) return;
        // For a text this step back is the whole push-back, as get() reads at position_. A stream
        // also needs ungetc, which guarantees room for one byte.
        position_--;
        if (text_ == nullptr && stream_ != nullptr) ungetc(c, stream_);
    }

    // After a CR: a following LF belongs to the same line end.
    void skipLineFeed()
    {
        int c = get();
        // After a lone CR this byte already belongs to the next line.
        if (c != '\n') unget(c);
    }

    // Skips the rest of a physical line; true when the input ended.
    bool skipToLineEnd()
    {
        for (;;) {
            int c = get();
            if (c == EOF) return true;
            if (c == '\n') return false;
            if (c == '\r') {
                skipLineFeed();
                return false;
            }
        }
    }

    // Bytes read so far.
    int position() const { return position_; }

    // Offset of the byte after the one that follows the last byte read,
    // never beyond the text's end.
    int offsetAfterNext() const
    {
        // With "ab cd" and 'b' just read, position_ is 2 and the offset is 3, the start of "cd".
        // At the end of the text "ab" the 3 is held to 2, so a pointer made from it stays within
        // the text.
        int offset = position_ + 1;
        return text_ != nullptr && offset > length_ ? length_ : offset;
    }

private:
    const char *text_;
    FILE *stream_;
    int length_ = 0;
    int position_ = 0;
};

bool isLineEnd(int c) { return c == '\n' || c == '\r'; }
bool isBlank(int c) { return c == ' ' || c == '\t'; }

// Stores bytes up to size - 1; the rest of a line is counted as cut.
struct Output {
    char *buffer;
    int size;
    int length = 0;
    bool cut = false;

    bool put(int c)
    {
        // One byte stays free for the terminator that finish() writes. A NULL buffer stores
        // nothing, which lets the counting functions run without storage.
        if (buffer != nullptr && length < size - 1) {
            buffer[length++] = static_cast<char>(c);
            return true;
        }
        cut = true;
        return false;
    }
    void finish()
    {
        if (buffer != nullptr && size > 0) buffer[length] = '\0';
    }
};

// What becomes of a line that does not fit: its rest is the next line, or
// it is consumed for a caller that ignores such a line whole.
enum class Overflow { kRestIsNextLine, kConsumeLine };

// Returns the stored length, or -1 when the input ends before any line content. Empty lines and
// lines that start with a comment are skipped, but a line holding only spaces counts as content.
int readLogicalLine(char *buffer, int size, Source &in, int *was_cut, Overflow overflow)
{
    if (buffer == nullptr || size <= 0) return -1;
    Output out{buffer, size};
    AxTrailScan trail;
    bool seen = false, escaped = false, backslash_stored = false;
    int quote = 0;
    for (;;) {
        int c = in.get();
        if (c == EOF) break;
        bool is_trail = trail.next(static_cast<char>(c));
        bool was_escaped = escaped;
        escaped = false;
        // An LF inside quotes is not a line end here; it is stored as content, so a quoted part
        // can run over several lines.
        if (c == '\r' || (c == '\n' && quote == 0)) {
            if (c == '\r') in.skipLineFeed();
            if (was_escaped) {
                // The joining backslash was stored as content and is taken out again. If the
                // buffer was already full it never got in, and shortening would drop a real byte:
                // with size 4, "abcd\" must keep "abc".
                if (backslash_stored) out.length--;
                continue;
            }
            if (seen) break;
            continue;
        }
        if (c == '#' && quote == 0 && !was_escaped) {
            // A comment after content ends the line; one before any content is dropped and the
            // search goes on.
            if (in.skipToLineEnd() || seen) break;
            continue;
        }
        seen = true;
        bool stored = out.put(c);
        if (!stored && overflow == Overflow::kRestIsNextLine) break;
        // An escaped byte is stored but has no further meaning. In \\" the second backslash is
        // used up by the first, so the quote does open a quotation.
        if (is_trail || was_escaped) continue;
        if (c == '\\') {
            escaped = true;
            backslash_stored = stored;
        } else if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        }
    }
    out.finish();
    if (was_cut != nullptr) *was_cut = out.cut ? 1 : 0;
    return seen ? out.length : -1;
}

// One physical line; a backslash before the line end joins the next one.
// The byte that does not fit is lost; the rest is left for the next read.
bool readRawLine(char *buffer, int size, Source &in)
{
    Output out{buffer, size};
    AxTrailScan trail;
    bool any = false, escaped = false, backslash_stored = false;
    for (;;) {
        int c = in.get();
        if (c == EOF) break;
        any = true;
        bool is_trail = trail.next(static_cast<char>(c));
        // Line ends are tested before put(), so a line of exactly size - 1 bytes takes its line
        // end with it and leaves no empty line for the next read.
        if (isLineEnd(c)) {
            if (c == '\r') in.skipLineFeed();
            if (!escaped) break;
            if (backslash_stored) out.length--;
            escaped = false;
            continue;
        }
        bool stored = out.put(c);
        if (!stored) break;
        escaped = c == '\\' && !is_trail && !escaped;
        if (escaped) backslash_stored = stored;
    }
    out.finish();
    // An empty line gives true with an empty buffer; false means that no byte was left to read.
    return any;
}

// Follows the columns of one line and stores only the one numbered `column`, counted from 0. The
// others are counted but not kept.
struct ColumnReader {
    Output out;
    int column;
    int *offset;
    const char *separators;
    int index = 0;
    int count = 0;
    bool started = false;

    bool isSeparator(int c) const
    {
        if (separators == nullptr) return isBlank(c);
        // strchr also matches the terminator, so without the first test a zero byte from a stream
        // would pass for a separator.
        return c != '\0' && strchr(separators, c) != nullptr;
    }
    void markOffset(const Source &in)
    {
        // Each kept byte overwrites the offset, so in the end it describes the last byte of the
        // wanted column.
        if (index == column && offset != nullptr) *offset = in.offsetAfterNext();
    }
    void keep(int c, const Source &in)
    {
        started = true;
        if (index != column) return;
        out.put(c);
        markOffset(in);
    }
    void close()
    {
        // Closing a column that never started does nothing, so a run of separators acts as one:
        // "a,,b" has two columns.
        if (!started) return;
        count++;
        index++;
        started = false;
    }
    bool holdsColumn() const { return count > 0 || started; }
};

// Reads on to the end of the line even when the wanted column is complete, which leaves a stream
// at the next line. Returns the number of columns, or -1 if the wanted one does not exist: for "a
// b c", column 2 gives 3 and column 3 gives -1.
int readColumn(ColumnReader &reader, Source &in)
{
    AxTrailScan trail;
    bool any_input = false, escaped = false;
    int quote = 0;
    for (;;) {
        int c = in.get();
        if (c == EOF) break;
        any_input = true;
        bool is_trail = trail.next(static_cast<char>(c));
        if (escaped) {
            escaped = false;
            if (isLineEnd(c)) {
                if (c == '\r') in.skipLineFeed();
            } else {
                reader.keep(c == 'n' ? '\n' : c, in);
            }
            continue;
        }
        if (is_trail) {
            reader.keep(c, in);
            continue;
        }
        if (c == '\\') {
            escaped = true;
            continue;
        }
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
                // The closing quote is not stored but still belongs to the column, so the offset
                // must move past it: for "a b" c, with the quotes, it then points at c.
                reader.markOffset(in);
            } else {
                // Separators, # and line ends are ordinary column text inside quotes.
                reader.keep(c, in);
            }
            continue;
        }
        if (c == '#') {
            if (in.skipToLineEnd() || reader.holdsColumn()) break;
            continue;
        }
        if (isLineEnd(c)) {
            if (c == '\r') in.skipLineFeed();
            if (reader.holdsColumn()) break;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            // Without this an empty quotation "" would not count as a column.
            reader.started = true;
        } else if (reader.isSeparator(c)) {
            reader.close();
        } else {
            reader.keep(c, in);
        }
    }
    // The last column usually has no separator after it, so it is closed here.
    reader.close();
    reader.out.finish();
    if (!any_input) return -1;
    return reader.count > reader.column ? reader.count : -1;
}

// Writes into a stream or a bounded buffer. A buffer keeps `reserve`
// bytes free besides the terminator (room for a closing quotation mark).
struct Writer {
    FILE *stream;
    char *buffer;
    int size;
    int reserve = 0;
    int length = 0;
    bool full = false;

    bool write(const char *bytes, int count)
    {
        // Once something was refused, later bytes are refused too; otherwise a shorter piece could
        // land behind a gap.
        if (full) return false;
        if (stream != nullptr) {
            if (fwrite(bytes, 1, static_cast<size_t>(count), stream) != static_cast<size_t>(count)) {
                full = true;
                return false;
            }
        } else {
            // An escape pair goes in whole or not at all, so a full buffer never ends in half a
            // pair.
            if (length + count > size - 1 - reserve) {
                full = true;
                return false;
            }
            memcpy(buffer + length, bytes, static_cast<size_t>(count));
        }
        length += count;
        return true;
    }
    void finish()
    {
        if (stream == nullptr && buffer != nullptr && size > 0) buffer[length] = '\0';
    }
};

bool needsQuotation(const char *text)
{
    // Written bare, an empty text would leave the column reader nothing to find.
    if (text[0] == '\0') return true;
    AxTrailScan trail;
    for (int i = 0; text[i] != '\0'; i++) {
        bool is_trail = trail.next(text[i]);
        if ((isBlank(text[i]) || isLineEnd(text[i])) && !is_trail) return true;
    }
    return false;
}

// The escape pair for byte c, or the plain byte.
int escapedForm(char c, bool is_trail, bool newline_as_n, char pair[2])
{
    if (is_trail) {
        pair[0] = c;
        return 1;
    }
    if (newline_as_n && c == '\n') {
        pair[0] = '\\';
        pair[1] = 'n';
        return 2;
    }
    // These characters mean something to readColumn, so a#b is written as a\#b and reads back
    // unchanged.
    if (c == '\\' || c == '"' || c == '#' || c == '\'') {
        pair[0] = '\\';
        pair[1] = c;
        return 2;
    }
    pair[0] = c;
    return 1;
}

int writeEscaped(const char *text, Writer &out, bool newline_as_n)
{
    AxTrailScan trail;
    for (int i = 0; text[i] != '\0'; i++) {
        char pair[2];
        int count = escapedForm(text[i], trail.next(text[i]), newline_as_n, pair);
        if (!out.write(pair, count)) break;
    }
    return out.length;
}

FILE *openForReading(const char *path)
{
    if (path == nullptr || path[0] == '\0') return nullptr;
    return axOpenFile(path, "r");
}

// Counts only lines that hold a column, since readColumn passes over empty and comment lines. The
// -1 at the end of the input stops the loop.
int countLines(const char *path, const char *separators)
{
    FILE *stream = openForReading(path);
    if (stream == nullptr) return -1;
    int lines = 0;
    while (_axGetNColumn(nullptr, 0, 0, nullptr, separators, nullptr, stream) > 0) lines++;
    axCloseFile(stream);
    return lines;
}

// Describes the first line that holds a column. The result is -1 for a file that cannot be opened
// and also for one without columns.
int countColumns(const char *path, const char *separators)
{
    FILE *stream = openForReading(path);
    if (stream == nullptr) return -1;
    int columns = _axGetNColumn(nullptr, 0, 0, nullptr, separators, nullptr, stream);
    axCloseFile(stream);
    return columns;
}

} // namespace

namespace {

// The console while a line is read from it: characters arrive one at a
// time and are not echoed. Streams that are no terminal stay as they are.
class QuietConsole {
public:
    explicit QuietConsole(FILE *stream) : fd_(fileno(stream))
    {
        // These early returns leave active_ false, so the destructor does not apply the zeroed
        // saved_ to the terminal.
        if (fd_ < 0 || !isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
        struct termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        // A read waits for one byte, with no time limit.
        quiet.c_cc[VMIN] = 1;
        quiet.c_cc[VTIME] = 0;
        active_ = tcsetattr(fd_, TCSANOW, &quiet) == 0;
    }
    ~QuietConsole()
    {
        if (active_) tcsetattr(fd_, TCSANOW, &saved_);
    }

private:
    int fd_;
    struct termios saved_ = {};
    bool active_ = false;
};

} // namespace

namespace {

int readLogicalLineFrom(char *buffer, int size, FILE *stream, int *was_cut, Overflow overflow)
{
    if (stream != nullptr) {
        Source in(nullptr, stream);
        return readLogicalLine(buffer, size, in, was_cut, overflow);
    }
    FILE *console = axGetStdIn();
    // The old terminal settings come back when this leaves scope, after the line has been read.
    QuietConsole quiet(console);
    Source in(nullptr, console);
    return readLogicalLine(buffer, size, in, was_cut, overflow);
}

} // namespace

int _axFGetNLineChecked(char *buffer, int size, FILE *stream, int *was_cut)
{
    // The rest of a line that is too long is consumed as well. When was_cut becomes 1 the buffer
    // holds just the start of the line, and the next call begins at the following one.
    return readLogicalLineFrom(buffer, size, stream, was_cut, Overflow::kConsumeLine);
}

int axFGetNLine(char *buffer, int size, FILE *stream)
{
    return readLogicalLineFrom(buffer, size, stream, nullptr, Overflow::kRestIsNextLine);
}

int axFGetLine(char *buffer, FILE *stream) { return axFGetNLine(buffer, AX_LINE_SIZE, stream); }
int axGetNLine(char *buffer, int size) { return axFGetNLine(buffer, size, axGetStdIn()); }
int axGetLine(char *buffer) { return axGetNLine(buffer, AX_LINE_SIZE); }

char *axFGetNString(char *buffer, int size, FILE *stream)
{
    if (buffer == nullptr || size <= 0 || stream == nullptr) return nullptr;
    Source in(nullptr, stream);
    return readRawLine(buffer, size, in) ? buffer : nullptr;
}

char *axGetNString(char *buffer, int size) { return axFGetNString(buffer, size, axGetStdIn()); }

const char *axSGetNLine(char *buffer, int size, const char *text)
{
    if (buffer == nullptr || size <= 0 || text == nullptr || text[0] == '\0') return nullptr;
    Source in(text, nullptr);
    if (!readRawLine(buffer, size, in)) return nullptr;
    // The result is the text for the next call. With "ab\ncd" the calls yield "ab", then "cd", and
    // the third finds an empty text and returns NULL.
    return text + in.position();
}

int _axGetNColumn(char *buffer, int size, int column, int *offset, const char *separators, const char *text,
                  FILE *stream)
{
    if (text == nullptr && stream == nullptr) return -1;
    ColumnReader reader{Output{buffer, size}, column, offset, separators};
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    Source in(text, stream);
    return readColumn(reader, in);
}

int axFGetNColumn(char *buffer, int column, FILE *stream)
{
    return _axGetNColumn(buffer, AX_LINE_SIZE, column, nullptr, nullptr, nullptr, stream);
}

int axFGetSizedColumn(char *buffer, int size, int column, FILE *stream)
{
    return _axGetNColumn(buffer, size, column, nullptr, nullptr, nullptr, stream);
}

int axFGetCSVNColumn(char *buffer, int size, int column, FILE *stream)
{
    if (stream == nullptr) return -1;
    return _axGetNColumn(buffer, size, column, nullptr, ",", nullptr, stream);
}

int axSGetColumn(char *buffer, int column, const char *text)
{
    return axSGetNColumn(buffer, AX_LINE_SIZE, column, text);
}

int axSGetNColumn(char *buffer, int size, int column, const char *text)
{
    if (text == nullptr) return -1;
    return _axGetNColumn(buffer, size, column, nullptr, nullptr, text, nullptr);
}

int axSGetCSVNColumn(char *buffer, int size, int column, const char *text)
{
    if (text == nullptr) return -1;
    return _axGetNColumn(buffer, size, column, nullptr, ",", text, nullptr);
}

namespace {

// Returns where the next call can go on: "a b c" stores "a" and returns "b c". Further separators
// may still stand there, and the next call skips them. NULL means that no column was found.
const char *firstColumn(char *buffer, int size, const char *text, const char *separators)
{
    if (text == nullptr) return nullptr;
    int offset = 0;
    if (_axGetNColumn(buffer, size, 0, &offset, separators, text, nullptr) < 0) return nullptr;
    if (offset > static_cast<int>(strlen(text))) return nullptr;
    return text + offset;
}

} // namespace

const char *axSGetFirstColumn(char *buffer, int size, const char *text)
{
    return firstColumn(buffer, size, text, nullptr);
}

const char *axSGetNextCSVNColumn(char *buffer, int size, const char *text)
{
    return firstColumn(buffer, size, text, ",");
}

int _axPutString(const char *text, char *buffer, int size, FILE *stream)
{
    if (text == nullptr || (buffer == nullptr && stream == nullptr)) return -1;
    bool quote = needsQuotation(text);
    Writer out{stream, stream != nullptr ? nullptr : buffer, size};
    // Two quotation marks and the terminator need three bytes; a smaller buffer gets an empty
    // string.
    if (stream == nullptr && quote && size < 3) {
        if (size > 0) buffer[0] = '\0';
        return 0;
    }
    if (quote) {
        // The reserve keeps room for the closing mark when the text is cut. For a b in 5 bytes,
        // the opening mark, a and the blank fit, b is refused, and the mark still closes the
        // quotation.
        out.reserve = 1;
        out.write("\"", 1);
    }
    writeEscaped(text, out, false);
    if (quote) {
        out.reserve = 0;
        // A refusal of text must not keep the closing mark out as well.
        out.full = false;
        out.write("\"", 1);
    }
    out.finish();
    return out.length;
}

int axFPutString(const char *text, FILE *stream)
{
    if (stream == nullptr) return -1;
    return _axPutString(text, nullptr, 0, stream);
}

int axSPutString(const char *text, char *buffer, int size)
{
    if (buffer == nullptr) return -1;
    return _axPutString(text, buffer, size, nullptr);
}

int axFPutEscapedString(const char *text, FILE *stream)
{
    if (text == nullptr || stream == nullptr) return -1;
    Writer out{stream, nullptr, 0};
    // A newline is written as the two characters \n, so the output stays on one line. No quotation
    // marks are added.
    return writeEscaped(text, out, true);
}

int axSPutEscapedString(const char *text, char *buffer, int size)
{
    if (text == nullptr || buffer == nullptr || size <= 0) return -1;
    Writer out{nullptr, buffer, size};
    writeEscaped(text, out, true);
    out.finish();
    return out.length;
}

// Returns 2 for a label with a value, 1 for a label alone and -1 when there is neither. The parts
// are passed in order, from lead to label, gap and value; quotes have no meaning here. Text beyond
// either size is dropped without changing the result.
int axSGetNLabelValue(const char *line, char *label, int label_size, char *value, int value_size)
{
    if (line == nullptr) return -1;
    Output key{label, label_size}, text{value, value_size};
    enum { kLead, kLabel, kGap, kValue } part = kLead;
    bool escaped = false, pending_blank = false;
    AxTrailScan trail;
    for (int i = 0; line[i] != '\0'; i++) {
        int c = static_cast<unsigned char>(line[i]);
        bool plain = !trail.next(line[i]) && !escaped;
        bool was_escaped = escaped;
        escaped = false;
        if (plain && c == '\\') {
            escaped = true;
            // The escape itself starts the label or value, so an escaped blank or # can be its
            // first character.
            if (part == kLead) part = kLabel;
            if (part == kGap) part = kValue;
            continue;
        }
        if (plain && c == '#') break;
        if (isLineEnd(c)) {
            if (c == '\r' && line[i + 1] == '\n') i++;
            // An escaped line end joins the next line, and line ends before the label are skipped.
            if (was_escaped || part == kLead) continue;
            break;
        }
        if (plain && isBlank(c)) {
            if (part == kLabel) part = kGap;
            // The blank is only noted, and is written once more value text follows. Thus "key a
            // b  # note" gives the value "a b", with inner blanks reduced to one and trailing ones
            // dropped.
            if (part == kValue) pending_blank = true;
            continue;
        }
        if (part == kLead) part = kLabel;
        if (part == kGap) part = kValue;
        if (part == kLabel) {
            key.put(c);
            continue;
        }
        if (pending_blank) text.put(' ');
        pending_blank = false;
        // Only the value turns \n into a newline; in a label it stays the letter n.
        text.put(was_escaped && c == 'n' ? '\n' : c);
    }
    key.finish();
    text.finish();
    if (part == kLead) return -1;
    return part == kLabel ? 1 : 2;
}

int axSGetLabelValue(const char *line, char *label, char *value)
{
    return axSGetNLabelValue(line, label, AX_LABEL_SIZE, value, AX_VALUE_SIZE);
}

int axCountFileLines(const char *path) { return countLines(path, nullptr); }
int axCountCSVFileLines(const char *path) { return countLines(path, ","); }
int axCountFileColumns(const char *path) { return countColumns(path, nullptr); }
int axCountCSVFileColumns(const char *path) { return countColumns(path, ","); }

int axCountFileNumbers(const char *path)
{
    FILE *stream = openForReading(path);
    if (stream == nullptr) return 0;
    char line[AX_LINE_SIZE];
    int numbers = 0;
    while (axFGetNLine(line, sizeof(line), stream) >= 0) {
        double number;
        // A line adds at most one, for a number at its start: "3 4" counts once and "x 3" not at
        // all.
        if (sscanf(line, "%lf", &number) == 1) numbers++;
    }
    axCloseFile(stream);
    return numbers;
}

// Returns the bytes left after offset: 100 bytes with offset 30 give 70, and offset 120 gives 0. A
// failed lookup also gives 0, so it looks the same as an empty file.
int64_t axGetFileSize(const char *path, int64_t offset)
{
    const char *base = axGetBaseName(path);
    if (base == nullptr) return 0;
    struct stat info;
    bool standard_input = strcmp(base, "-") == 0 || strcmp(base, "stdin") == 0;
    // Standard input has no path to look up, so its descriptor 0 is asked instead.
    int result = standard_input ? fstat(0, &info) : stat(path, &info);
    if (result != 0) return 0;
    int64_t size = static_cast<int64_t>(info.st_size) - offset;
    return size > 0 ? size : 0;
}
