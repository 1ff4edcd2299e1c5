// The plain-text grammar: logical lines (comments, joins), blank- and
// separator-split columns, CSV columns with quotations, escapes, the
// label-value splitter and the file counters. The first byte picks the
// buffer size; the rest is the text.

#include <cstdio>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/text_line.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A size of 1 has room for a string terminator and no text, so that choice tests the readers with
// nowhere to put a character.
const int kSizes[] = {1, 2, 5, 16, AX_LINE_SIZE, 4096};
// A reader takes at least a byte a call: more calls than bytes would only
// repeat the last one.
int most_calls = 0;

// Runs the stream readers one after another over a single in-memory stream, with a rewind between
// passes because each pass leaves the position at or near the end. The loop bodies are empty since
// the call in the condition does the work. most_calls has to be set beforehand, or a stale count
// from the previous input applies.
void readStream(const std::string &text, int size)
{
    std::vector<char> buffer(static_cast<size_t>(size));
    // Mode "r" means the stream does not write through the cast-away const. POSIX lets fmemopen
    // fail for a zero length, so a null stream is a normal outcome here.
    FILE *stream = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (stream == nullptr) return;
    int was_cut = 0;
    for (int n = 0; n < most_calls && _axFGetNLineChecked(buffer.data(), size, stream, &was_cut) != EOF;
         n++) {
    }
    rewind(stream);
    for (int column = 0; column < 3; column++) {
        // Besides moving back to the start, rewind clears the end-of-file flag that the previous
        // pass set.
        rewind(stream);
        for (int n = 0; n < most_calls && axFGetSizedColumn(buffer.data(), size, column, stream) != EOF;
             n++) {
        }
        rewind(stream);
        for (int n = 0; n < most_calls && axFGetCSVNColumn(buffer.data(), size, column, stream) != EOF; n++) {
        }
    }
    rewind(stream);
    for (int n = 0; n < most_calls && axFGetNString(buffer.data(), size, stream) != nullptr; n++) {
    }
    fclose(stream);
}

void readString(const std::string &text, int size)
{
    std::vector<char> buffer(static_cast<size_t>(size));
    // Each reader returns where the next call should continue, so rest walks through text and must
    // not outlive it.
    const char *rest = text.c_str();
    for (int n = 0; n < most_calls && rest != nullptr && *rest != '\0'; n++)
        rest = axSGetNLine(buffer.data(), size, rest);
    rest = text.c_str();
    for (int n = 0; n < most_calls && rest != nullptr && *rest != '\0'; n++) {
        rest = axSGetNextCSVNColumn(buffer.data(), size, rest);
    }
    axSGetFirstColumn(buffer.data(), size, text.c_str());
    for (int column = 0; column < 4; column++) {
        axSGetNColumn(buffer.data(), size, column, text.c_str());
        axSGetCSVNColumn(buffer.data(), size, column, text.c_str());
    }
    // The splitter has two outputs, so the value needs a buffer apart from the label's.
    std::vector<char> value(static_cast<size_t>(size));
    axSGetNLabelValue(text.c_str(), buffer.data(), size, value.data(), size);
    axSPutString(text.c_str(), buffer.data(), size);
    axSPutEscapedString(text.c_str(), buffer.data(), size);
    axEscapeString(buffer.data(), size, text.c_str(), "\"\\,");
    axUnescapeString(buffer.data(), size, text.c_str(), nullptr);
    axUnescapeString(buffer.data(), size, text.c_str(), "\",");
}

void countFile(const std::string &path)
{
    axCountFileLines(path.c_str());
    axCountCSVFileLines(path.c_str());
    axCountFileColumns(path.c_str());
    axCountCSVFileColumns(path.c_str());
    axCountFileNumbers(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The pick byte has to be taken first, so that data and size cover only the text afterwards. A
    // byte of 9 gives 9 % 6 = 3, a 16-byte buffer.
    const int buffer_size = kSizes[fuzz::takeByte(&data, &size) % std::size(kSizes)];
    const std::string text = fuzz::textOf(data, size);
    // The extra 16 still allows some calls on empty text; 3 bytes of text allow 19.
    most_calls = static_cast<int>(size) + 16;
    readStream(text, buffer_size);
    readString(text, buffer_size);
    countFile(fuzz::writeInput("input.txt", data, size));
    return 0;
}
