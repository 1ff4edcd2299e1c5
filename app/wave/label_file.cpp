// Label files in thirteen formats. A file is read whole into a store of its
// own before the wave's changes, so a file that cannot be read leaves the
// labels as they were; lines that hold no label are passed over. A file is
// written through a new file beside the target that replaces it only when
// every byte reached the disk.

#include "app/wave/label_file.h"

#include <errno.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/wave/edit_step.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_read_worker.h"
#include "app/wave/label_store.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_rec.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/kanji/kanji.h"
#include "base/kanji/multibyte.h"
#include "base/memory.h"
#include "base/replace_file.h"
#include "base/text_line.h"
#include "base/time_format.h"
#include "base/trail_scan.h"

namespace {

// The ESPS (xlabel) header written before the labels, and the colour of
// every label.
constexpr const char *kEspsHeaderTail = "type 0\ncolor 121\nfont -misc-*-bold-*-*-*-15-*-*-*-*-*-*-*\n"
                                        "separator ;\nnfields 1\n#\n";
constexpr const char *kEspsColour = "121";

void setStatus(OvLabelFileStatus *status, int line, int error_number, const char *format, ...)
    AX_PRINTF(4, 5);

void setStatus(OvLabelFileStatus *status, int line, int error_number, const char *format, ...)
{
    if (status == nullptr) return;
    status->line = line;
    status->error_number = error_number;
    va_list args;
    va_start(args, format);
    vsnprintf(status->message, sizeof status->message, format, args);
    va_end(args);
}

void clearStatus(OvLabelFileStatus *status)
{
    if (status != nullptr)
        *status =
            OvLabelFileStatus{.line = 0, .error_number = 0, .no_label = 0, .encoding = {}, .message = {}};
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The record of a format the callers checked.
const OvLabelFormatRec &formatOf(int format) { return *ovFindLabelFormat(format); }

bool isIndexedFormat(int format) { return formatOf(format).layout == OV_LABEL_LAYOUT_INDEXED; }

bool isEspsFormat(int format) { return formatOf(format).layout == OV_LABEL_LAYOUT_ESPS; }

// What the writer multiplies a time in seconds by: the sampling rate in
// the formats of points, else 1 (and the reader divides by it).
double pointsPerTime(int format, const OvWaveRec *wave)
{
    return ovIsLabelFormatInPoints(format) == 1 ? wave->samp_rate : 1.0;
}

bool isDigits(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The length of the well-formed UTF-8 character at text[i] (RFC 3629: no
// over-long forms, surrogates or code points past U+10FFFF), or 0 when
// none begins there.
size_t utf8Length(std::string_view text, size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    if (lead < 0xC2 || lead > 0xF4) return 0;
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + length > text.size()) return 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < length; k++)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// ---- times ----

// A time text holds a whole number of its format's steps: points,
// microseconds, or whole milliseconds or seconds in the rounding formats.
// Up to 2^50 steps the text read and written again is the same text; past
// it each write and read could move the time by a step or more (sample
// points also pass through seconds, divided by the sampling rate and
// multiplied again). 2^50 points are 186 years at 192 kHz, 2^50
// microseconds 35 years.
constexpr double kMostSteps = 1125899906842624.0;

// Whether a time in the unit of a format has a text that reads back as the
// same time. A far time is kept only when its text reads back as exactly
// that time: then the text stays itself at every save and reload.
bool isFileTime(int format, double value)
{
    if (ovIsLabelTimeWritable(format, value) != 1) return false;
    if (std::fabs(value) <= kMostSteps * formatOf(format).text_step) return true;
    if (ovIsLabelFormatInPoints(format) == 1) return false;
    char text[OV_LABEL_TIME_STRING_SIZE];
    double back = 0.0;
    return ovLabelTimeToString(format, text, value) == 1 && ovStringToLabelTime(text, format, &back) == 1 &&
           back == value;
}

// ---- files in Japanese codes ----

// Windows programs write label files in Shift_JIS (CP932), where the
// second byte of a character may be a backslash (0x5C, as in ソ and 表);
// read by the rules of the program's UTF-8 texts that byte would join the
// next line or escape the byte after it. EUC-JP texts hold no such byte,
// but a short one is often well-formed UTF-8 or Shift_JIS too, so that a
// code guessed text by text misreads it. A file that reads in one of the
// two codes as a whole, and whose kanji code the detector names so, is
// therefore turned into UTF-8 line by line before anything looks at it.
// Locales whose own code is not UTF-8 read every file by their own code.

// Text of a code into UTF-8, every byte or none; the converter is opened
// when first needed, as most files hold ASCII alone.
class TextDecoder {
public:
    explicit TextDecoder(const char *code) : code_(code) {}
    ~TextDecoder()
    {
        if (ok()) iconv_close(cd_);
    }
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    // False when some byte of text is no text of the code; failed_at (may
    // be NULL) then tells where the first such byte is.
    bool decode(std::string_view text, std::string &out, size_t *failed_at = nullptr)
    {
        out.clear();
        if (failed_at != nullptr) *failed_at = 0;
        if (!opened_) {
            cd_ = iconv_open("UTF-8", code_);
            opened_ = true;
        }
        if (!ok()) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(text.data()); // iconv only reads it
        size_t in_left = text.size();
        char chunk[1024];
        while (in_left > 0) {
            char *chunk_end = chunk;
            size_t chunk_left = sizeof chunk;
            const size_t result = iconv(cd_, &in, &in_left, &chunk_end, &chunk_left);
            out.append(chunk, sizeof chunk - chunk_left);
            if (result == static_cast<size_t>(-1) && errno != E2BIG) {
                if (failed_at != nullptr) *failed_at = text.size() - in_left;
                return false;
            }
        }
        return true;
    }

private:
    bool ok() const { return opened_ && cd_ != reinterpret_cast<iconv_t>(-1); }
    const char *code_;
    bool opened_ = false;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

// The codes a whole file may be in: Shift_JIS with the extension kanji of
// Windows (such as 髙, FB FC), and EUC-JP.
struct JapaneseDecoders {
    TextDecoder shift_jis{"CP932"};
    TextDecoder euc_jp{"EUC-JP"};
};

bool hasHighByte(std::string_view text)
{
    unsigned char bits = 0; // no early exit: the loop runs on whole vectors
    for (char c : text) bits |= static_cast<unsigned char>(c);
    return bits >= 0x80;
}

// How much of some text looks like UTF-8: the bytes of its characters of
// three or four bytes, and the bytes that begin no UTF-8 character.
// Shift_JIS and EUC-JP texts seldom hold a run of bytes that is a UTF-8
// character of three bytes, and then among many bytes that are none; text
// of ours, in UTF-8 but for the bytes of a text in no code kept beside it,
// is the other way round.
struct Utf8Share {
    size_t wide = 0;
    size_t stray = 0;
};

void countUtf8(std::string_view text, Utf8Share &share)
{
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8Length(text, i);
        if (length == 0) share.stray++;
        if (length >= 3) share.wide += length;
        i += std::max<size_t>(length, 1);
    }
}

// Whether a text is UTF-8 but for a few bytes: it has no byte of no UTF-8
// character, or it holds two or more wide characters, and they hold at least twice as many bytes as there are
// bytes of no UTF-8 character. One wide character beside a stray byte is
// as likely a short Shift_JIS text (a kanji of the second level and a
// kana: E3 81 82 A0), which keeps its old reading.
bool isMostlyUtf8(const Utf8Share &share)
{
    return share.stray == 0 || (share.wide >= 6 && share.wide >= 2 * share.stray);
}

bool holdsWideUtf8(std::string_view text)
{
    Utf8Share share;
    countUtf8(text, share);
    return share.wide > 0;
}

bool isMostlyUtf8(std::string_view text)
{
    Utf8Share share;
    countUtf8(text, share);
    return isMostlyUtf8(share);
}

// The code of a file, fed its lines one by one: some line is no UTF-8 but
// the file is not mostly UTF-8 either, every line reads in the code, and
// the kanji code detected in the lines with other than ASCII bytes (the
// first 64 KiB of them) is that code. UTF-8 texts beside a few bytes of no
// code often read as Shift_JIS too, which would change every text.
class FileCodeTest {
public:
    explicit FileCodeTest(JapaneseDecoders &decoders) : decoders_(decoders) {}

    void feed(std::string_view line)
    {
        if (!hasHighByte(line)) return;
        const size_t stray = utf8_share_.stray;
        countUtf8(line, utf8_share_);
        utf8_ = utf8_ && utf8_share_.stray == stray;
        shift_jis_ = shift_jis_ && decoders_.shift_jis.decode(line, scratch_);
        euc_jp_ = euc_jp_ && decoders_.euc_jp.decode(line, scratch_);
        if (sample_.size() + line.size() < kSampleSize && line.find('\0') == std::string_view::npos) {
            sample_ += line;
            sample_ += '\n';
        }
    }
    // Nothing that follows can give a code.
    bool failed() const { return !shift_jis_ && !euc_jp_; }
    // The decoder of the file's code, or NULL for a file read as it is.
    TextDecoder *decoder() const
    {
        if (sample_.empty() || utf8_ || failed() || isMostlyUtf8(utf8_share_)) return nullptr;
        std::vector<char> converted(sample_.size() * 3 + 16);
        const int code =
            axConvertKanjiCode(sample_.c_str(), converted.data(), static_cast<int>(converted.size()),
                               AX_KANJI_CODE_UNKNOWN, AX_KANJI_CODE_UTF8);
        if (code != AX_KANJI_CODE_SJIS && code != AX_KANJI_CODE_EUC) return nullptr;
        // The detector knows the characters of JIS X 0208 alone and weighs
        // the two readings by them: it takes the extension kanji of Windows'
        // Shift_JIS (髙 FB FC) for EUC-JP, and a few EUC-JP kanji (母音 CA EC
        // B2 BB) for Shift_JIS katakana and a kanji Shift_JIS does not have.
        // Its guess chooses between two codes that each read every line;
        // when only one does, the file is in that one.
        if (shift_jis_ && (code == AX_KANJI_CODE_SJIS || !euc_jp_)) return &decoders_.shift_jis;
        if (euc_jp_ && (code == AX_KANJI_CODE_EUC || !shift_jis_)) return &decoders_.euc_jp;
        return nullptr;
    }

private:
    static constexpr size_t kSampleSize = 1 << 16;
    JapaneseDecoders &decoders_;
    bool utf8_ = true;
    Utf8Share utf8_share_;
    bool shift_jis_ = true;
    bool euc_jp_ = true;
    std::string scratch_;
    std::string sample_;
};

// The decoder of the code that text (lines ending in LF) would be read
// in, or NULL.
TextDecoder *codeOfText(std::string_view text, JapaneseDecoders &decoders)
{
    if (axIsUTF8CodeSet() != 1 || !hasHighByte(text)) return nullptr;
    FileCodeTest test(decoders);
    while (!text.empty() && !test.failed()) {
        const size_t end = std::min(text.find('\n'), text.size());
        test.feed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return test.decoder();
}

// ---- writing ----

// A text as one column of the base library's grammar: quoted when it is
// empty or holds a blank (or always, when asked), escaped, with a line feed
// as "\n" so that a label stays on its line. A carriage return cannot be
// kept in a line; it goes.
void putColumn(std::string &out, const char *text, bool always_quote = false)
{
    std::string plain;
    for (const char *p = text; *p != '\0'; p++)
        if (*p != '\r') plain += *p;
    bool quote = always_quote || plain.empty();
    AxTrailScan trail;
    for (char c : plain)
        if (!trail.next(c) && (isBlank(c) || c == '\n')) quote = true;
    std::vector<char> escaped(plain.size() * 2 + 2);
    axSPutEscapedString(plain.c_str(), escaped.data(), static_cast<int>(escaped.size()));
    if (quote) out += '"';
    out += escaped.data();
    if (quote) out += '"';
}

// The last text column is the rest of the line as it stands, so that
// other programs read it as written. A text the reader would take for
// something else goes in the quoted column form instead: an empty one, one
// with a line end, with blanks at either end (the reader trims them), one
// enclosed in double quotes itself, or one whose last backslash would join
// the next line to it.
bool isQuotedLastColumn(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

bool endsInJoiningBackslash(std::string_view text)
{
    bool escaped = false;
    AxTrailScan trail;
    for (char c : text) escaped = !trail.next(c) && c == '\\' && !escaped;
    return escaped;
}

bool needsColumnForm(std::string_view text)
{
    return text.empty() || text.find_first_of("\r\n") != std::string_view::npos || isBlank(text.front()) ||
           isBlank(text.back()) || isQuotedLastColumn(text) || endsInJoiningBackslash(text);
}

void putLastColumn(std::string &out, const char *text)
{
    if (needsColumnForm(text))
        putColumn(out, text, true);
    else
        out += text;
}

// A name on a header line must not end the line.
std::string headerName(const char *name)
{
    if (name == nullptr || name[0] == '\0') return "null";
    std::string text(name);
    for (char &c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// decoder (may be NULL) turns the texts that are no UTF-8 into UTF-8, in
// a file that would otherwise be read in its code.
struct WriteLayout {
    int format;
    int region_flag;
    double factor;
    TextDecoder *decoder;
};

// A text as the file holds it; scratch keeps a converted one.
const char *fileText(const WriteLayout &layout, const char *text, std::string &scratch)
{
    if (layout.decoder == nullptr || text == nullptr || isValidUtf8(text)) return text;
    return layout.decoder->decode(text, scratch) ? scratch.c_str() : text;
}

bool putTime(std::string &out, int format, double seconds)
{
    char text[OV_LABEL_TIME_STRING_SIZE];
    if (!isFileTime(format, seconds) || ovLabelTimeToString(format, text, seconds) != 1) return false;
    out += text;
    return true;
}

void putChannelPrefix(std::string &out, int format, int channel)
{
    const char separator = formatOf(format).channel_separator;
    if (channel < 0 || separator == '\0') return;
    out += std::to_string(channel + 1);
    out += separator;
}

void putTexts(std::string &out, const char *data, const char *string, bool data_first, bool always)
{
    if (!always && string[0] == '\0' && data[0] == '\0') return;
    out += ' ';
    putColumn(out, data_first ? data : string);
    out += ' ';
    putLastColumn(out, data_first ? string : data);
}

bool putLabelLine(std::string &out, const WriteLayout &layout, const OvLabelRec &label, int number)
{
    const int format = layout.format;
    const bool region = layout.region_flag == 1;
    std::string data_scratch, string_scratch;
    const char *data = fileText(layout, label.data, data_scratch);
    const char *string = fileText(layout, label.string, string_scratch);
    if (isEspsFormat(format)) {
        out += "    ";
        if (!putTime(out, format, label.time)) return false;
        out += "  ";
        out += kEspsColour;
        out += ' ';
        putColumn(out, string);
        out += '\n';
        return true;
    }
    putChannelPrefix(out, format, label.channel);
    if (isIndexedFormat(format)) {
        char index[32];
        snprintf(index, sizeof index, "%04d ", number);
        out += index;
        if (!putTime(out, format, label.time * layout.factor)) return false;
        if (region) {
            out += '-';
            if (!putTime(out, format, label.end_time * layout.factor)) return false;
        }
        if (formatOf(format).with_data == 1) {
            out += ' ';
            putColumn(out, data);
        }
        out += ' ';
        putLastColumn(out, string);
        out += '\n';
        return true;
    }
    if (!putTime(out, format, label.time * layout.factor)) return false;
    if (region) {
        out += ' ';
        if (!putTime(out, format, label.end_time * layout.factor)) return false;
    }
    putTexts(out, data, string, formatOf(format).with_data == 1, region);
    out += '\n';
    return true;
}

// The label whose time a file cannot hold, kept for the message.
struct RefusedTime {
    std::string text;
    double seconds = 0.0;
};

// What names a label to the user: its text, else its data.
std::string labelName(const OvLabelRec &label)
{
    if (label.string != nullptr && label.string[0] != '\0') return label.string;
    return label.data != nullptr ? label.data : "";
}

void keepRefusedTime(const WriteLayout &layout, const OvLabelRec &label, RefusedTime *refused)
{
    if (refused == nullptr) return;
    refused->text = labelName(label);
    const bool start_fits = isFileTime(layout.format, label.time * layout.factor);
    refused->seconds = start_fits ? label.end_time : label.time;
}

// The whole file: header, then the labels of the kind in slot order.
// refused (may be NULL) gets the label whose time stopped it.
bool composeLabelFile(std::string &out, const OvLabelsRec *labels, const WriteLayout &layout,
                      const char *signal_name, RefusedTime *refused = nullptr)
{
    std::string scratch;
    const char *name = fileText(layout, signal_name, scratch);
    switch (formatOf(layout.format).layout) {
    case OV_LABEL_LAYOUT_ESPS: out += "signal " + headerName(name) + "\n" + kEspsHeaderTail; break;
    case OV_LABEL_LAYOUT_PLAIN: out += "# file: " + headerName(name) + "\n"; break;
    default: break;
    }
    int number = 1;
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &label = labels->label[i];
        if (label.time < 0.0 || (label.end_time >= 0.0) != (layout.region_flag == 1)) continue;
        if (!putLabelLine(out, layout, label, number)) {
            keepRefusedTime(layout, label, refused);
            return false;
        }
        number++;
    }
    return true;
}

// Replaces path by text through the shared safe writer: a new file in the
// target's folder, every write and the close checked, synced, then renamed
// over the target (a link is followed, so the file it names is replaced). A
// failure removes the new file and leaves the target as it was.
bool replaceFileSafely(const char *path, const std::string &text, OvLabelFileStatus *status)
{
    int error = 0;
    if (axReplaceFileContents(path, text.data(), text.size(), 0666, &error) == 1) return true;
    setStatus(status, 0, error, "%s: %s", path, strerror(error));
    return false;
}

// ---- reading ----

// The times and channel of a line being parsed.
struct ParsedLabel {
    double time;
    double end_time;
    int channel;
};

// The texts of a line being parsed; kept from line to line so that their
// room is reused.
struct LineTexts {
    std::string first, time, end, column, data, string;
};

// decoder is NULL unless the file is read in a Japanese code.
struct ReadLayout {
    int format;
    int region_flag;
    double factor;
    int num_channel;
    TextDecoder *decoder;
};

// A file read in blocks, so that a line costs a scan for its end and not
// one call a byte.
// decoder (NULL for other files) turns each line of a file in a Japanese
// code into UTF-8; raw holds the line before.
// feed is the next LF of the block at or after position (end when none),
// or past end when not known.
struct BlockReader {
    FILE *stream;
    std::vector<char> buffer;
    size_t position;
    size_t end;
    size_t feed;
    TextDecoder *decoder;
    std::string raw;
};

constexpr size_t kReadBlockSize = 1 << 16;

BlockReader newBlockReader(FILE *stream, TextDecoder *decoder = nullptr)
{
    return BlockReader{.stream = stream,
                       .buffer = std::vector<char>(kReadBlockSize),
                       .position = 0,
                       .end = 0,
                       .feed = SIZE_MAX,
                       .decoder = decoder,
                       .raw = {}};
}

// False at the end of the file (or on an error, which ferror tells).
bool refill(BlockReader &in)
{
    if (in.position < in.end) return true;
    in.position = 0;
    in.end = fread(in.buffer.data(), 1, in.buffer.size(), in.stream);
    in.feed = SIZE_MAX;
    return in.end > 0;
}

// Whether the last byte of a line segment is a backslash that escapes its
// line end: not itself escaped, nor the second byte of a double-byte
// character.
bool endsInEscapingBackslash(std::string_view segment)
{
    if (segment.empty() || segment.back() != '\\') return false;
    bool escaped = false;
    AxTrailScan trail;
    for (char c : segment) {
        const bool is_trail = trail.next(c);
        escaped = c == '\\' && !is_trail && !escaped;
    }
    return escaped;
}

// Where the line at the reader's position ends in its block: the first
// CR or LF, or the block's end. The next LF of the block is kept, so that
// lines that end in CR alone do not search the rest of the block each.
size_t lineEndInBlock(BlockReader &in)
{
    const char *block = in.buffer.data();
    if (in.feed < in.position || in.feed > in.end) {
        const auto *feed = static_cast<const char *>(memchr(block + in.position, '\n', in.end - in.position));
        in.feed = feed != nullptr ? static_cast<size_t>(feed - block) : in.end;
    }
    const auto *cr = static_cast<const char *>(memchr(block + in.position, '\r', in.feed - in.position));
    return cr != nullptr ? static_cast<size_t>(cr - block) : in.feed;
}

// How a physical line ended: it was not there, a line end, the file's end.
enum class LineEnd { None, LineEnd, FileEnd };

// Appends the next physical line, without its end (LF, CR LF or CR).
LineEnd appendPhysicalLine(BlockReader &in, std::string &line)
{
    bool any = false;
    while (refill(in)) {
        any = true;
        const char *start = in.buffer.data() + in.position;
        const char *stop = in.buffer.data() + in.end;
        const char *p = in.buffer.data() + lineEndInBlock(in);
        line.append(start, p);
        in.position += static_cast<size_t>(p - start);
        if (p == stop) continue;
        in.position++;
        if (*p == '\r' && refill(in) && in.buffer[in.position] == '\n') in.position++;
        return LineEnd::LineEnd;
    }
    return any ? LineEnd::FileEnd : LineEnd::None;
}

// The same in UTF-8 for a file in a Japanese code (each line read in it
// before, so a line that does not now was changed meanwhile: it stays as
// it is).
LineEnd appendTextLine(BlockReader &in, std::string &line, std::string &decoded)
{
    if (in.decoder == nullptr) return appendPhysicalLine(in, line);
    in.raw.clear();
    const LineEnd end = appendPhysicalLine(in, in.raw);
    line += in.decoder->decode(in.raw, decoded) ? decoded : in.raw;
    return end;
}

// One line of any length; LF, CR LF and CR end it, and a backslash before
// the line end (not itself escaped, nor the second byte of a double-byte
// character) joins the next line in its place.
bool readJoinedLine(BlockReader &in, std::string &line)
{
    line.clear();
    std::string decoded;
    bool any = false;
    for (;;) {
        const size_t segment = line.size(); // where the physical line begins
        const LineEnd end = appendTextLine(in, line, decoded);
        if (end == LineEnd::None) return any;
        any = true;
        if (end == LineEnd::FileEnd || !endsInEscapingBackslash(std::string_view(line).substr(segment)))
            return true;
        line.pop_back();
    }
}

size_t skipBlanks(std::string_view text, size_t position)
{
    while (position < text.size() && isBlank(text[position])) position++;
    return position;
}

// Wider than a label's text: the store cuts it at a character boundary.
constexpr size_t kColumnSize = OV_LABEL_TEXT_SIZE * 4;

// A byte that the column grammar takes as it is, wherever it stands: no
// blank, quote, escape or comment, and no byte of a multi-byte character.
bool isPlainColumnByte(char c)
{
    return c > ' ' && c < 0x7F && c != '"' && c != '\'' && c != '\\' && c != '#';
}

// The column at the start of rest when it is a run of plain bytes after
// blanks, as the base grammar reads it; false for any other column, which
// the grammar's own reader takes.
bool takePlainColumn(const char *&rest, std::string &column)
{
    const char *start = rest;
    while (isBlank(*start)) start++;
    const char *end = start;
    while (isPlainColumnByte(*end)) end++;
    if (end == start || (*end != '\0' && !isBlank(*end))) return false;
    column.assign(start, std::min(static_cast<size_t>(end - start), kColumnSize - 1));
    // The grammar's reader goes on after the blank that ends the column.
    rest = *end == '\0' ? end : end + 1;
    return true;
}

// The next column of the base grammar (unquoted and unescaped); false when
// the line holds no more columns. rest moves past the column.
bool takeColumn(const char *&rest, std::string &column)
{
    if (takePlainColumn(rest, column)) return true;
    char buffer[kColumnSize];
    const char *after = axSGetFirstColumn(buffer, sizeof buffer, rest);
    if (after == nullptr) return false;
    column = buffer;
    rest = after;
    return true;
}

// The last text column: the rest of the line as it stands, outer blanks
// trimmed; a rest enclosed in double quotes is one quoted column, whose
// quotes are removed and backslash pairs unescaped as in the other columns.
// Only the first OV_LABEL_TEXT_SIZE bytes are kept: the store cuts the
// text there anyway, and a very long line is not held twice.
void takeLastColumn(const char *rest, std::string &text)
{
    std::string_view line(rest);
    const size_t first = skipBlanks(line, 0);
    size_t last = line.size();
    while (last > first && isBlank(line[last - 1])) last--;
    line = line.substr(first, last - first);
    if (!isQuotedLastColumn(line)) {
        text.assign(line.substr(0, OV_LABEL_TEXT_SIZE));
        return;
    }
    text.clear();
    // length counts every byte of the whole text, kept ones its length
    // without trailing blanks outside quotes.
    size_t length = 0, kept = 0;
    const auto put = [&](char c) {
        if (length < OV_LABEL_TEXT_SIZE) text += c;
        length++;
    };
    bool escaped = false, quoted = false;
    AxTrailScan trail;
    for (size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        const bool is_trail = trail.next(c);
        if (escaped || is_trail) {
            put(escaped && c == 'n' ? '\n' : c);
            kept = length;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            quoted = !quoted;
            kept = length;
        } else {
            put(c);
            if (quoted || !isBlank(c)) kept = length;
        }
    }
    text.resize(std::min(kept, text.size()));
}

// Plain ASCII needs no conversion; an escape byte may start a JIS text.
bool isPlainAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\x1b') return false;
    return true;
}

// Whether a Shift_JIS reading of a line takes a backslash that escapes a
// character of the column grammar for the second byte of a character.
// Our writer puts such a pair after bytes it kept from a text in no known
// code ("\xe9\\\"" is é and an escaped quote); read as Shift_JIS the
// escape would be lost, so the line stays as it is.
bool swallowsAnEscape(std::string_view text)
{
    for (size_t i = 0; i + 2 < text.size(); i++) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) continue;
        const bool is_lead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        if (!is_lead) continue;
        if (text[i + 1] == '\\' && strchr("\\\"'#n", text[i + 2]) != nullptr) return true;
        i++;
    }
    return false;
}

// Texts come in the file's kanji code; the store keeps the locale's. Text
// already in the locale's code stays as it is (in UTF-8, also with a few
// bytes of no code beside its characters), and so does text that no code
// converts both ways unchanged (Latin-1, broken sequences): its bytes are
// kept, so a save writes what was read and a reload reads it again.
std::string toLocaleCode(const char *text)
{
    std::string original(text);
    if (isPlainAscii(original)) return original;
    const int locale_code = axGetLocaleKanjiCode(nullptr);
    if (locale_code == AX_KANJI_CODE_UNKNOWN) return original;
    if (locale_code == AX_KANJI_CODE_UTF8 && isMostlyUtf8(original)) return original;
    const int size = original.size() < INT_MAX / 4 ? static_cast<int>(original.size()) * 3 + 16 : 0;
    if (size == 0) return original;
    std::vector<char> converted(static_cast<size_t>(size));
    const int code =
        axConvertKanjiCode(original.c_str(), converted.data(), size, AX_KANJI_CODE_UNKNOWN, locale_code);
    if (code < 0 || code == locale_code) return original;
    if ((code == AX_KANJI_CODE_SJIS || code == AX_KANJI_CODE_SJIS_X0201) && swallowsAnEscape(original))
        return original;
    if (locale_code == AX_KANJI_CODE_UTF8 && !isValidUtf8(converted.data())) return original;
    std::vector<char> back(static_cast<size_t>(size));
    if (axConvertKanjiCode(converted.data(), back.data(), size, locale_code, code) < 0 ||
        original != back.data())
        return original;
    return std::string(converted.data());
}

// A clock text (one with ':') whose minutes or seconds are out of their
// range, or negative, is no time: the writer never gives one.
bool isClockInRange(const std::string &text)
{
    if (text.find(':') == std::string::npos) return true;
    int hours = 0, minutes = 0;
    double seconds = 0.0;
    const int fields = sscanf(text.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds);
    if (fields == 3) return hours >= 0 && minutes >= 0 && minutes < 60 && seconds >= 0.0 && seconds < 60.0;
    if (fields == 2 && sscanf(text.c_str(), "%d:%lf", &minutes, &seconds) == 2)
        return minutes >= 0 && seconds >= 0.0 && seconds < 60.0;
    return true;
}

// A time text as the time printer's parser reads it; a time that is no
// finite number of seconds at or after 0 is none, and so is one too large
// for the writer to give back.
bool parseTime(const std::string &text, const ReadLayout &layout, double *seconds)
{
    double value = 0.0;
    if (!isClockInRange(text)) return false;
    if (ovStringToLabelTime(text.c_str(), layout.format, &value) != 1) return false;
    if (!isFileTime(layout.format, value)) return false;
    value *= layout.factor;
    if (!(value >= 0.0 && value <= OV_LABEL_MAX_TIME)) return false;
    *seconds = value;
    return true;
}

// Where the channel prefix of a first column ends: the first '/'; without
// one, in the formats whose times hold no ':', a ':' that leaves a plain
// number or an h:mm:ss time behind it (the running number in the indexed
// formats). A separator at the very start is none.
size_t channelSeparator(const std::string &column, int format)
{
    size_t separator = column.find('/');
    if (separator == std::string::npos && formatOf(format).channel_separator != '/') {
        if (isIndexedFormat(format)) {
            separator = column.find(':');
        } else {
            int colons = 0;
            for (char c : column) colons += c == ':' ? 1 : 0;
            if (colons == 1 || colons == 3) separator = column.find(':');
        }
    }
    return separator == 0 ? std::string::npos : separator;
}

// Splits the channel prefix off the first column; without one the channel
// is -1. False when the prefix is no number.
bool splitChannel(std::string &column, const ReadLayout &layout, int *channel)
{
    *channel = -1;
    if (formatOf(layout.format).channel_separator == '\0') return true;
    const size_t separator = channelSeparator(column, layout.format);
    if (separator == std::string::npos) return true;
    const std::string_view prefix = std::string_view(column).substr(0, separator);
    if (!isDigits(prefix)) return false;
    // However many digits: a number past the last channel (or past what an
    // int holds) is the last channel, 0 the first.
    const auto highest = static_cast<unsigned>(layout.num_channel > 0 ? layout.num_channel - 1 : 0);
    unsigned number = 0;
    const std::from_chars_result read = std::from_chars(prefix.data(), prefix.data() + prefix.size(), number);
    if (read.ec == std::errc::result_out_of_range || number > highest + 1) number = highest + 1;
    *channel = static_cast<int>(number == 0 ? 0 : number - 1);
    column.erase(0, separator + 1);
    return true;
}

// True when the line is a label (stored in label).
// Texts of the store in the locale's code; plain ASCII is that already.
void convertToLocaleCode(std::string &text)
{
    if (!isPlainAscii(text)) text = toLocaleCode(text.c_str());
}

// True when the line is a label: its times and channel in label, its texts
// in t.data and t.string.
bool parseLabelLine(const std::string &line, const ReadLayout &layout, ParsedLabel *label, LineTexts &t)
{
    // A NUL byte ends every text of the store: what follows it would be
    // lost without a word. Such a line is no label of a text file.
    if (line.find('\0') != std::string::npos) return false;
    const char *rest = line.c_str();
    if (!takeColumn(rest, t.first)) return false;
    if (!splitChannel(t.first, layout, &label->channel)) return false;
    label->end_time = -1.0;
    const std::string *time_text = &t.first;
    t.end.clear();
    if (isIndexedFormat(layout.format)) {
        if (!takeColumn(rest, t.time)) return false;
        const size_t dash = t.time.find('-', 1);
        if (dash != std::string::npos) {
            t.end.assign(t.time, dash + 1);
            t.time.resize(dash);
        }
        time_text = &t.time;
    } else if (layout.region_flag == 1 && !takeColumn(rest, t.end)) {
        return false;
    }
    if (!parseTime(*time_text, layout, &label->time)) return false;
    if (layout.region_flag == 1 && !parseTime(t.end, layout, &label->end_time)) return false;
    if (layout.region_flag == 1 && label->end_time < label->time) return false;
    // The texts of a line are converted as a whole unless some are UTF-8:
    // bytes of no code beside them would often make the whole read as
    // Shift_JIS and turn the UTF-8 into other characters. Each text alone
    // may still be converted.
    std::string converted;
    if (!isPlainAscii(rest) && !holdsWideUtf8(rest)) {
        converted = toLocaleCode(rest);
        rest = converted.c_str();
    }
    t.data.clear();
    t.string.clear();
    const OvLabelFormatRec &format = formatOf(layout.format);
    if (format.layout == OV_LABEL_LAYOUT_ESPS) {
        if (!takeColumn(rest, t.data)) return false;
        takeColumn(rest, t.string);
    } else if (format.layout == OV_LABEL_LAYOUT_INDEXED && format.with_data == 0) {
        takeLastColumn(rest, t.string);
    } else {
        if (takeColumn(rest, t.column)) {
            const bool data_first = format.with_data == 1;
            std::string &first_text = data_first ? t.data : t.string;
            first_text.swap(t.column);
            takeLastColumn(rest, data_first ? t.string : t.data);
        }
    }
    // A line kept as it was may still hold texts that convert one by one;
    // the writer may write them without the rest of the line, and a reload
    // must read them as this read does.
    convertToLocaleCode(t.data);
    convertToLocaleCode(t.string);
    return true;
}

bool isBlankLine(const std::string &line) { return skipBlanks(line, 0) == line.size(); }

// What a first pass over a file tells: the lines that look like labels
// (whose first byte after blanks is a digit or a point, as times and
// channel numbers begin) and the longest line. The count is about the
// labels of a file, so that their store is sized once and a file of other
// lines reserves nothing; files whose lines end in CR alone, or whose times
// are quoted, are counted less well, and their store grows as it goes.
// The same pass tells whether any byte is past ASCII, which most files
// settle: they need no look at their code.
struct FileShape {
    size_t label_lines;
    size_t longest_line;
    bool high_byte;
};

FileShape shapeOf(FILE *stream)
{
    std::vector<char> block(kReadBlockSize);
    FileShape shape{.label_lines = 0, .longest_line = 0, .high_byte = false};
    size_t line_length = 0;
    bool decided = false; // the current line was looked at
    size_t got;
    while ((got = fread(block.data(), 1, block.size(), stream)) > 0) {
        shape.high_byte = shape.high_byte || hasHighByte(std::string_view(block.data(), got));
        const char *p = block.data();
        const char *end = p + got;
        while (p < end) {
            if (decided) {
                const auto *line_end =
                    static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
                const char *stop = line_end != nullptr ? line_end : end;
                line_length += static_cast<size_t>(stop - p);
                p = stop;
                if (line_end == nullptr) break;
                p++;
                shape.longest_line = std::max(shape.longest_line, line_length);
                line_length = 0;
                decided = false;
                continue;
            }
            const char c = *p++;
            if (c == '\n') {
                line_length = 0;
                continue;
            }
            line_length++;
            if (isBlank(c)) continue;
            decided = true;
            if ((c >= '0' && c <= '9') || c == '.') shape.label_lines++;
        }
    }
    shape.longest_line = std::max(shape.longest_line, line_length);
    return shape;
}

// Files of more labels than this keep their texts in a pool.
constexpr size_t kPooledLabels = 1 << 14;

// The shape of a file that can be read twice from start (past its mark),
// its stream there again; false when it could not be read from there again.
bool shapeFile(FILE *stream, long start, FileShape *shape)
{
    // A stream that cannot seek is read once, and gets no room before; it
    // may hold a byte past ASCII.
    *shape = FileShape{.label_lines = 0, .longest_line = 0, .high_byte = true};
    if (fseek(stream, start, SEEK_SET) != 0) return true;
    *shape = shapeOf(stream);
    return ferror(stream) == 0 && fseek(stream, start, SEEK_SET) == 0;
}

// Room for the labels of a file of that shape in list, and for its
// longest line.
void reserveForFile(const FileShape &shape, OvLabelsRec *list, std::string &line)
{
    const size_t count = shape.label_lines;
    ovReserveLabels(list, count < static_cast<size_t>(INT_MAX) ? static_cast<int>(count) : INT_MAX);
    line.reserve(shape.longest_line);
}

// The decoder of the code of a file's texts, or NULL for a file read as it
// is; the stream is at its start again after (or in error, which the next
// read tells). high_byte is false for a file of ASCII alone.
TextDecoder *codeOfFile(FILE *stream, JapaneseDecoders &decoders, bool high_byte)
{
    if (axIsUTF8CodeSet() != 1 || !high_byte) return nullptr;
    FileCodeTest test(decoders);
    BlockReader in = newBlockReader(stream);
    std::string line;
    while (!test.failed() && appendPhysicalLine(in, line) != LineEnd::None) {
        test.feed(line);
        line.clear();
    }
    return fseek(stream, 0, SEEK_SET) == 0 ? test.decoder() : nullptr;
}

// ---- the form of a file's text ----

// Many editors begin a UTF-8 file with a byte-order mark, and Windows
// programs write UTF-16 (a few UTF-32) files, whose mark gives their byte
// order. Without a mark such a file is known by the NUL bytes of its first
// two characters, which in a label file are ASCII (a time, a channel, a
// comment); no file of bytes holds them there. A file in UTF-16 or UTF-32
// is turned into UTF-8 whole before it is read; a UTF-8 one is read after
// its mark, and no other code is looked for in it. Other files are read as
// the bytes they are.
struct TextForm {
    const char *wide; // iconv's name of the UTF-16 or UTF-32 form; NULL for bytes
    size_t mark;      // the bytes of the byte-order mark
};

struct ByteOrderMark {
    std::string_view bytes;
    const char *wide;
};

// The UTF-32LE mark begins with the UTF-16LE one: it is tried first.
constexpr ByteOrderMark kByteOrderMarks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE"},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
    {"\xEF\xBB\xBF", nullptr},
};

struct WideForm {
    size_t width;
    bool little_endian;
    const char *name;
};

constexpr WideForm kWideForms[] = {
    {4, true, "UTF-32LE"},
    {4, false, "UTF-32BE"},
    {2, true, "UTF-16LE"},
    {2, false, "UTF-16BE"},
};

// Whether head begins with two ASCII characters other than NUL in a form.
bool beginsWithAsciiIn(std::string_view head, const WideForm &form)
{
    if (head.size() < 2 * form.width) return false;
    for (size_t i = 0; i < 2 * form.width; i++) {
        const auto byte = static_cast<unsigned char>(head[i]);
        const size_t place = i % form.width;
        const bool low = form.little_endian ? place == 0 : place == form.width - 1;
        if (low ? byte == 0 || byte >= 0x80 : byte != 0) return false;
    }
    return true;
}

TextForm textFormOf(std::string_view head)
{
    for (const ByteOrderMark &mark : kByteOrderMarks)
        if (head.substr(0, mark.bytes.size()) == mark.bytes) return {mark.wide, mark.bytes.size()};
    for (const WideForm &form : kWideForms)
        if (beginsWithAsciiIn(head, form)) return {form.name, 0};
    return {nullptr, 0};
}

// The form of a file's text by its first bytes; the stream is at its start
// again. A stream that cannot seek is read as bytes.
bool readTextForm(FILE *stream, TextForm *form)
{
    *form = TextForm{.wide = nullptr, .mark = 0};
    if (fseek(stream, 0, SEEK_CUR) != 0) return true;
    char head[8];
    const size_t got = fread(head, 1, sizeof head, stream);
    *form = textFormOf(std::string_view(head, got));
    return ferror(stream) == 0 && fseek(stream, 0, SEEK_SET) == 0;
}

void setEncoding(OvLabelFileStatus *status, const char *encoding)
{
    if (status != nullptr) snprintf(status->encoding, sizeof status->encoding, "%s", encoding);
}

// The text after the mark of a file in UTF-16 or UTF-32, in UTF-8. False
// when it cannot be read, or, with EILSEQ and the form named, when its
// bytes are no text of that form (a lone surrogate, an odd byte at the end).
bool decodeWideFile(FILE *stream, const TextForm &form, const char *filename, std::string &text,
                    OvLabelFileStatus *status)
{
    std::string bytes;
    std::vector<char> block(kReadBlockSize);
    errno = 0;
    bool read = fseek(stream, static_cast<long>(form.mark), SEEK_SET) == 0;
    for (size_t got; read && (got = fread(block.data(), 1, block.size(), stream)) > 0;)
        bytes.append(block.data(), got);
    if (!read || ferror(stream) != 0) {
        const int error = errno != 0 ? errno : EIO;
        setStatus(status, 0, error, "%s: %s", filename, strerror(error));
        return false;
    }
    TextDecoder decoder(form.wide);
    size_t failed_at = 0;
    if (decoder.decode(bytes, text, &failed_at)) return true;
    text.clear();
    const size_t offset = form.mark + failed_at;
    if (form.mark > 0)
        setStatus(status, 0, EILSEQ,
                  "%s: the byte-order mark says %s, but the text is not valid %s at byte %zu", filename,
                  form.wide, form.wide, offset);
    else
        setStatus(
            status, 0, EILSEQ,
            "%s: the file looks like %s without a byte-order mark, but the text is not valid %s at byte %zu",
            filename, form.wide, form.wide, offset);
    setEncoding(status, form.wide);
    return false;
}

// Why a path that is there cannot be read as a label file, or NULL for a
// regular file.
const char *notRegularFileCause(mode_t mode)
{
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a label file";
    if (S_ISCHR(mode)) return "it is a character device, not a label file";
    if (S_ISBLK(mode)) return "it is a block device, not a label file";
    if (S_ISSOCK(mode)) return "it is a socket, not a label file";
    return "it is not a regular file";
}

// Only a regular file is read, opened without waiting: a named pipe would
// wait for a writer, a device such as /dev/zero never ends. Anything else
// gives NULL with the cause (EISDIR for a folder, EINVAL for other kinds).
FILE *openLabelFile(const char *filename, OvLabelFileStatus *status)
{
    errno = 0;
    FILE *stream = axOpenRegularFileToRead(filename);
    if (stream != nullptr) return stream;
    int error = errno != 0 ? errno : EIO;
    struct stat info;
    if (stat(filename, &info) != 0) {
        error = errno;
    } else if (const char *cause = notRegularFileCause(info.st_mode)) {
        setStatus(status, 0, S_ISDIR(info.st_mode) ? EISDIR : EINVAL, "%s: %s", filename, cause);
        return nullptr;
    }
    axDebug(10, "ovReadLabel", "can't open file: %s\n", filename);
    setStatus(status, 0, error, "%s: %s", filename, strerror(error));
    return nullptr;
}

// What a file without labels held, kept in the status while reading:
// nothing (0), blank lines, or comments too.
constexpr int kOnlyBlankLines = 1;
constexpr int kOnlyComments = 2;

// Lines that hold no label by their look: blank ones, comments, and the
// extension lines that other editors write after a label, which begin with
// a backslash (no line of any of our formats does).
bool isSkippedLine(const std::string &line)
{
    const size_t first = skipBlanks(line, 0);
    return first == line.size() || line[first] == '#' || line[first] == '\\';
}

// The ESPS header ends with the first line that begins with '#'; a file
// without one holds no labels. Counts the lines it reads.
void skipEspsHeader(BlockReader &in, std::string &line, int *line_number)
{
    while (readJoinedLine(in, line)) {
        (*line_number)++;
        if (!line.empty() && line[0] == '#') return;
    }
}

// The labels of a file; false only when the file could not be read. The
// status keeps the first line that held no label (lines joined by a
// backslash count as one), for callers that must not replace a file that
// is no label file; skipped tells what the lines passed over by their look
// were (kOnlyBlankLines, kOnlyComments, or 0 for none).
bool readLabelList(FILE *stream, const char *filename, const ReadLayout &layout, OvLabelsRec *list,
                   OvLabelTextPool *pool, std::string &line, OvLabelFileStatus *status, int *skipped)
{
    *skipped = 0;
    errno = 0;
    int line_number = 0;
    BlockReader in = newBlockReader(stream, layout.decoder);
    if (isEspsFormat(layout.format)) skipEspsHeader(in, line, &line_number);
    if (line_number > 0) *skipped = kOnlyComments;
    LineTexts texts;
    while (ferror(stream) == 0 && readJoinedLine(in, line)) {
        line_number++;
        if (isSkippedLine(line)) {
            if (*skipped != kOnlyComments) *skipped = isBlankLine(line) ? kOnlyBlankLines : kOnlyComments;
            continue;
        }
        ParsedLabel label{};
        if (parseLabelLine(line, layout, &label, texts))
            ovAddPooledStoreLabel(list, pool, label.channel, texts.data.c_str(), texts.string.c_str(),
                                  label.time, label.end_time);
        else if (status != nullptr && status->line == 0)
            status->line = line_number;
    }
    if (ferror(stream) != 0) {
        const int error = errno != 0 ? errno : EIO;
        setStatus(status, 0, error, "%s: %s", filename, strerror(error));
        return false;
    }
    return true;
}

// The store after a whole file was read: the kind's old labels go, the
// file's come in.
int replaceLabels(OvWaveRec *wave, OvLabelsRec *list, const char *filename, int format, int region_flag)
{
    ovClearLabel(wave->labels, region_flag == 1 ? OV_LABEL_KIND_REGION : OV_LABEL_KIND_NORMAL);
    const bool any = list->num_label > 0;
    if (any) {
        if (wave->labels == nullptr) wave->labels = xovNewLabels(wave->wave_state);
        ovMoveLabels(wave->labels, list);
    }
    OvLabelsRec *labels = wave->labels;
    if (labels == nullptr) return 0;
    // What was just read is what the file holds, even when it held nothing.
    if (region_flag == 1)
        labels->region_label_changed = 0;
    else
        labels->label_changed = 0;
    if (!any) return 0;
    const int recorded = formatOf(format).saved_as;
    if (region_flag == 1) {
        ovSetRegionLabelFileName(labels, filename);
        ovSetRegionLabelFormat(labels, recorded);
    } else {
        ovSetNormalLabelFileName(labels, filename);
        ovSetLabelFormat(labels, recorded);
    }
    return 1;
}

// A format the kind can take, -1 resolved to the kind's default; else a
// message.
bool resolveFormat(OvWaveRec *wave, int *format, int region_flag, const char *filename,
                   OvLabelFileStatus *status)
{
    if (*format == -1) *format = ovDefaultLabelFormat(wave->wave_state, region_flag);
    const OvLabelFormatRec *found = ovFindLabelFormat(*format);
    if (found == nullptr) {
        setStatus(status, 0, 0, "%s: no label file format %d", filename, *format);
        return false;
    }
    if (region_flag == 1 && found->region == 0) {
        setStatus(status, 0, 0, "%s: %s label files hold no region labels", filename, found->name);
        return false;
    }
    if (ovIsLabelFormatInPoints(*format) == 1 && !(wave->samp_rate > 0.0)) {
        setStatus(status, 0, 0, "%s: points need a sampling rate", filename);
        return false;
    }
    return true;
}

bool kindChanged(const OvLabelsRec *labels, int region_flag)
{
    if (labels == nullptr) return false;
    return (region_flag == 1 ? labels->region_label_changed : labels->label_changed) != 0;
}

// The labels of a file read while the user already changed labels of the
// kind: they join the user's, which stay marked as changed; the file is
// named as theirs only when the kind had no file yet.
int joinLabels(OvWaveRec *wave, OvLabelsRec *list, const char *filename, int format, int region_flag)
{
    if (list->num_label <= 0) return 0;
    OvLabelsRec *labels = wave->labels;
    ovMoveLabels(labels, list);
    const int recorded = formatOf(format).saved_as;
    const char *name = region_flag == 1 ? ovGetRegionLabelFileName(labels) : ovGetNormalLabelFileName(labels);
    if (name != nullptr && name[0] != '\0') return 1;
    // Named, the kind still holds what the file does not: changed.
    if (region_flag == 1) {
        ovSetRegionLabelFileName(labels, filename);
        ovSetRegionLabelFormat(labels, recorded);
        labels->region_label_changed = 1;
    } else {
        ovSetNormalLabelFileName(labels, filename);
        ovSetLabelFormat(labels, recorded);
        labels->label_changed = 1;
    }
    return 1;
}

// A version's store goes: a read still on its way into it goes first.
void freeLabelStore(OvLabelsRec *labels)
{
    ovDropLabelReadsInto(labels);
    ovFreeLabels(labels);
}

void settleLabelStore(OvWaveRec *wave) { ovSettleLabelRead(wave, nullptr); }

// The labels of a new version: a store of its own with the same slots,
// names, flags and formats, so that changing them there leaves the older
// version's (what undo brings back) alone.
OvLabelsRec *copyLabelStore(OvLabelsRec *source) { return xovCloneLabels(source); }

// A file read whole without a label is no fault of the disk: no error
// number, but a message that says what the file held.
void tellWhyNoLabel(OvLabelFileStatus *status, const char *filename, int format, int region_flag, int skipped)
{
    const char *kind = region_flag == 1 ? "region labels" : "labels";
    const int line = status->line;
    if (line > 0)
        setStatus(status, line, 0,
                  "%s: no line holds %s in the format \"%s\" (line %d is the first that does not)", filename,
                  kind, formatOf(format).name, line);
    else if (skipped == kOnlyComments)
        setStatus(status, 0, 0, "%s: the file holds only comments, no %s", filename, kind);
    else if (skipped == kOnlyBlankLines)
        setStatus(status, 0, 0, "%s: the file holds only blank lines, no %s", filename, kind);
    else
        setStatus(status, 0, 0, "%s: the file is empty", filename);
    status->no_label = 1;
}

// Whether text, which reads in the code of decoder, gives a reload every
// label of the kind, each from a line of its own; the labels go to list.
bool readsBackWhole(const std::string &text, TextDecoder *decoder, OvWaveRec *wave, const WriteLayout &layout,
                    OvLabelsRec *list)
{
    FILE *stream = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (stream == nullptr) return false;
    const ReadLayout read_layout{.format = layout.format,
                                 .region_flag = layout.region_flag,
                                 .factor = 1.0 / pointsPerTime(layout.format, wave),
                                 .num_channel = wave->num_channel,
                                 .decoder = decoder};
    std::string line;
    OvLabelFileStatus status{};
    int skipped = 0;
    const bool read = readLabelList(stream, "", read_layout, list, nullptr, line, &status, &skipped);
    fclose(stream);
    const int count = layout.region_flag == 1 ? ovGetNumRegionLabel(wave) : ovGetNumNormalLabel(wave);
    return read && status.line == 0 && list->num_label == count;
}

// Texts kept as they were read (in no code the reader knew) may make the
// whole file text read in a Japanese code, so that a reload would read
// them otherwise. Those that are text of that code are written in UTF-8;
// when the escapes of the others (a backslash after a byte that the code
// takes for the first of two) still make the file read in it, it is
// written as a reload would read it, unless that would join lines.
bool composeAsReadBack(std::string &text, OvWaveRec *wave, WriteLayout &layout, const char *signal_name,
                       RefusedTime *refused)
{
    JapaneseDecoders decoders;
    layout.decoder = codeOfText(text, decoders);
    if (layout.decoder == nullptr) return true;
    text.clear();
    if (!composeLabelFile(text, wave->labels, layout, signal_name, refused)) return false;
    TextDecoder *still = codeOfText(text, decoders);
    if (still == nullptr) return true;
    OvLabelsRec *list = xovNewLabels(nullptr);
    bool composed = true;
    if (readsBackWhole(text, still, wave, layout, list)) {
        text.clear();
        composed = composeLabelFile(text, list, layout, signal_name, refused);
    }
    ovFreeLabels(list);
    return composed;
}

// The shortest text that reads back as the number.
std::string numberText(double value)
{
    char text[64];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("?");
}

// Why a save was refused: the label, its time, and what the format holds.
// A label text is cut at a character so that the rest still fits.
void tellRefusedTime(OvLabelFileStatus *status, const char *filename, const WriteLayout &layout,
                     const RefusedTime &refused)
{
    constexpr size_t kMostNameBytes = 96;
    std::string name = refused.text;
    if (name.size() > kMostNameBytes) {
        size_t cut = kMostNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) cut--;
        name = name.substr(0, cut) + "...";
    }
    const char *format_name = formatOf(layout.format).name;
    const std::string seconds = numberText(refused.seconds);
    if (ovIsLabelFormatInPoints(layout.format) == 1) {
        setStatus(status, 0, 0,
                  "%s: the label \"%s\" at %s s (%.0f points at %s Hz) cannot be written: the format \"%s\" "
                  "holds at most 2^50 points (%.0f)",
                  filename, name.c_str(), seconds.c_str(), std::round(refused.seconds * layout.factor),
                  numberText(layout.factor).c_str(), format_name, kMostSteps);
        return;
    }
    const std::string limit = numberText(kMostSteps * formatOf(layout.format).text_step);
    setStatus(
        status, 0, 0,
        "%s: the label \"%s\" at %s s cannot be written: its time in the format \"%s\" would not read back "
        "as the same time (times up to %s s always do)",
        filename, name.c_str(), seconds.c_str(), format_name, limit.c_str());
}

[[maybe_unused]] const bool kConnected = (ovInitLabelFiles(), true);

} // namespace

int ovWriteLabelEx(OvWaveRec *wave, const char *signal_name, const char *filename, int format,
                   int region_flag, OvLabelFileStatus *status)
{
    clearStatus(status);
    // Never a file without the labels still being read into the document.
    if (wave != nullptr) ovSettleLabelRead(wave, nullptr);
    if (wave == nullptr || wave->labels == nullptr || filename == nullptr || filename[0] == '\0') {
        setStatus(status, 0, 0, "no labels to write");
        return 0;
    }
    region_flag = region_flag == 1 ? 1 : 0;
    if (format == -1) {
        setStatus(status, 0, 0, "%s: no label file format given", filename);
        return 0;
    }
    if (!resolveFormat(wave, &format, region_flag, filename, status)) return 0;
    OvLabelsRec *labels = wave->labels;
    ovSortLabel(labels, nullptr);
    WriteLayout layout{.format = format,
                       .region_flag = region_flag,
                       .factor = pointsPerTime(format, wave),
                       .decoder = nullptr};
    std::string text;
    RefusedTime refused;
    if (!composeLabelFile(text, labels, layout, signal_name, &refused) ||
        !composeAsReadBack(text, wave, layout, signal_name, &refused)) {
        tellRefusedTime(status, filename, layout, refused);
        return 0;
    }
    if (!replaceFileSafely(filename, text, status)) return 0;
    if (region_flag == 1) {
        ovSetRegionLabelFileName(labels, filename);
        labels->region_label_saved = 1;
        ovSetRegionLabelFormat(labels, format);
    } else {
        ovSetNormalLabelFileName(labels, filename);
        labels->label_saved = 1;
        ovSetLabelFormat(labels, format);
    }
    return 1;
}

int ovWriteLabel(OvWaveRec *wave, const char *signal_name, const char *filename, int format, int region_flag)
{
    return ovWriteLabelEx(wave, signal_name, filename, format, region_flag, nullptr);
}

struct OvLabelReadRec {
    std::string filename;
    int format;
    int region_flag;
    double samp_rate;
    int num_channel;
    FILE *stream;
    long long size;
    // What ovRunLabelRead gives.
    OvLabelsRec *list;
    OvLabelTextPool *pool;
    bool whole;
    int skipped;
    OvLabelFileStatus status;
};

OvLabelReadRec *ovBeginLabelRead(OvWaveRec *wave, const char *filename, int format, int region_flag)
{
    if (wave == nullptr || filename == nullptr) return nullptr;
    auto *read = new OvLabelReadRec{.filename = filename,
                                    .format = format,
                                    .region_flag = region_flag == 1 ? 1 : 0,
                                    .samp_rate = wave->samp_rate,
                                    .num_channel = wave->num_channel,
                                    .stream = nullptr,
                                    .size = -1,
                                    .list = nullptr,
                                    .pool = nullptr,
                                    .whole = false,
                                    .skipped = 0,
                                    .status = {}};
    clearStatus(&read->status);
    if (filename[0] == '\0') {
        setStatus(&read->status, 0, 0, "no file to read");
        return read;
    }
    if (!resolveFormat(wave, &read->format, read->region_flag, filename, &read->status)) return read;
    read->stream = openLabelFile(filename, &read->status);
    struct stat info;
    if (read->stream != nullptr && fstat(fileno(read->stream), &info) == 0) read->size = info.st_size;
    if (read->stream != nullptr && read->size < 0) read->size = 0;
    return read;
}

long long ovGetLabelReadSize(const OvLabelReadRec *read) { return read != nullptr ? read->size : -1; }

void ovRunLabelRead(OvLabelReadRec *read)
{
    if (read == nullptr || read->stream == nullptr) return;
    FILE *stream = read->stream;
    read->stream = nullptr;
    const char *filename = read->filename.c_str();
    OvLabelFileStatus *status = &read->status;
    TextForm form;
    std::string wide_text; // what a file in UTF-16 or UTF-32 holds, in UTF-8
    if (readTextForm(stream, &form) && form.wide != nullptr) {
        const bool decoded = decodeWideFile(stream, form, filename, wide_text, status);
        axCloseFile(stream);
        if (!decoded) return;
        stream = fmemopen(wide_text.data(), wide_text.size(), "r");
        if (stream == nullptr) {
            const int error = errno != 0 ? errno : ENOMEM;
            setStatus(status, 0, error, "%s: %s", filename, strerror(error));
            return;
        }
    }
    const long start = form.wide != nullptr ? 0 : static_cast<long>(form.mark);
    FileShape shape;
    if (ferror(stream) != 0 || !shapeFile(stream, start, &shape)) {
        const int error = errno != 0 ? errno : EIO;
        setStatus(status, 0, error, "%s: %s", filename, strerror(error));
        axCloseFile(stream);
        return;
    }
    JapaneseDecoders decoders;
    // A file with a mark is Unicode: no other code is looked for.
    const bool unicode = form.wide != nullptr || form.mark > 0;
    TextDecoder *decoder = unicode ? nullptr : codeOfFile(stream, decoders, shape.high_byte);
    const double points = ovIsLabelFormatInPoints(read->format) == 1 ? read->samp_rate : 1.0;
    const ReadLayout layout{.format = read->format,
                            .region_flag = read->region_flag,
                            .factor = 1.0 / points,
                            .num_channel = read->num_channel,
                            .decoder = decoder};
    // The labels are read into a store of their own, so that a file that
    // cannot be read whole leaves the wave's as they were.
    read->list = xovNewLabels(nullptr);
    read->pool = shape.label_lines > kPooledLabels ? xovNewLabelTextPool() : nullptr;
    std::string line;
    reserveForFile(shape, read->list, line);
    read->whole =
        readLabelList(stream, filename, layout, read->list, read->pool, line, status, &read->skipped);
    axCloseFile(stream);
}

void ovFreeLabelRead(OvLabelReadRec *read)
{
    if (read == nullptr) return;
    if (read->stream != nullptr) axCloseFile(read->stream);
    if (read->list != nullptr) ovFreeLabels(read->list);
    ovFreeLabelTextPool(read->pool);
    delete read;
}

int ovFinishLabelRead(OvWaveRec *wave, OvLabelReadRec *read, int keep_changes, OvLabelFileStatus *status)
{
    clearStatus(status);
    if (read == nullptr) {
        setStatus(status, 0, 0, "no file to read");
        return 0;
    }
    if (status != nullptr) *status = read->status;
    const char *filename = read->filename.c_str();
    int read_labels = 0;
    if (read->whole && wave != nullptr) {
        read_labels = keep_changes == 1 && kindChanged(wave->labels, read->region_flag)
                          ? joinLabels(wave, read->list, filename, read->format, read->region_flag)
                          : replaceLabels(wave, read->list, filename, read->format, read->region_flag);
    }
    if (read->whole && read_labels == 0 && status != nullptr)
        tellWhyNoLabel(status, filename, read->format, read->region_flag, read->skipped);
    ovFreeLabelRead(read);
    return read_labels;
}

int ovReadLabelEx(OvWaveRec *wave, const char *filename, int format, int region_flag,
                  OvLabelFileStatus *status)
{
    if (wave == nullptr || filename == nullptr || filename[0] == '\0') {
        clearStatus(status);
        setStatus(status, 0, 0, "no file to read");
        return 0;
    }
    // A read of the document's file still on its way would otherwise land
    // over this one.
    ovSettleLabelRead(wave, nullptr);
    OvLabelReadRec *read = ovBeginLabelRead(wave, filename, format, region_flag);
    ovRunLabelRead(read);
    return ovFinishLabelRead(wave, read, 0, status);
}

void ovWarnLabelReadFailure(int result, const OvLabelFileStatus *status)
{
    // A file that is there but cannot be read is worth telling the user.
    if (result == 0 && status != nullptr && status->error_number != 0 && status->error_number != ENOENT)
        axWarning("%s\n", status->message);
}

int ovReadLabel(OvWaveRec *wave, const char *filename, int format, int region_flag)
{
    OvLabelFileStatus status;
    const int result = ovReadLabelEx(wave, filename, format, region_flag, &status);
    ovWarnLabelReadFailure(result, &status);
    return result;
}

void ovInitLabelFiles(void)
{
    ovSetDefaultLabelReader(ovReadLabel);
    ovSetLabelsFreeFunc(freeLabelStore);
    ovSetLabelsSettleFunc(settleLabelStore);
    ovSetLabelsCopyFunc(copyLabelStore);
}
