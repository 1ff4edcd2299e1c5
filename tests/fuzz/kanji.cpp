// Kanji-code detection and conversion among ISO-2022-JP, EUC-JP, Shift_JIS
// and UTF-8 (with the half-width katakana forms and MIME decoding), the
// system converters, and the UTF-8/UTF-16 codecs. The first byte picks the
// codes and the output size; the rest is the text.

#include <cstdlib>
#include <string>
#include <vector>

#include "base/kanji/converter.h"
#include "base/kanji/kanji.h"
#include "base/kanji/kanji_filter.h"
#include "base/kanji/utf.h"
#include "base/memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Runs one text through three groups of converters: the kanji code routines, the UTF-8 and UTF-16
// codecs, and the converter objects opened by name. Only the first group depends on the picking
// byte. The converted text is dropped without being compared to anything.
const int kCodes[] = {AX_KANJI_CODE_UNKNOWN,   AX_KANJI_CODE_JIS,        AX_KANJI_CODE_EUC,
                      AX_KANJI_CODE_SJIS,      AX_KANJI_CODE_SJIS_X0201, AX_KANJI_CODE_JIS_X0201,
                      AX_KANJI_CODE_EUC_X0201, AX_KANJI_CODE_UTF8};
const int kSizes[] = {1, 2, 3, 7, 64, 4096};

void convertKanji(const std::string &text, uint8_t pick)
{
    // One byte gives all three indexes: 100 yields input index 4, output index 1 + 12 % 7 = 6 and
    // size index 1, a two-byte buffer. The output index starts at 1, so the unknown code is only
    // ever an input.
    const int icode = kCodes[pick % std::size(kCodes)];
    const int ocode = kCodes[1 + (pick / 8) % (std::size(kCodes) - 1)];
    const int size = kSizes[(pick / 64) % std::size(kSizes)];
    std::vector<char> out(static_cast<size_t>(size));
    axSetKanjiMimeDecode(pick & 1);
    axConvertKanjiCode(text.c_str(), out.data(), size, icode, ocode);
    axConvertKanjiCodeAuto(text.c_str(), out.data(), size);
    axKanjiFilterDetect(text.c_str());
    axKanjiFilterCopy(ocode, text.c_str(), out.data(), size);
}

void convertUtf(const std::string &text)
{
    const int bytes = axUTF8ToUnicode16(text.c_str(), nullptr, 0);
    if (bytes <= 0) return;
    // The measuring call counts bytes, so half of that is the number of units. The extra unit
    // stays zero and ends the text for the calls below: six bytes give four units.
    std::vector<char16_t> wide(static_cast<size_t>(bytes) / 2 + 1);
    axUTF8ToUnicode16(text.c_str(), wide.data(), bytes);
    std::vector<char> back(static_cast<size_t>(axUnicode16ToUTF8(wide.data(), nullptr, 0)) + 1);
    axUnicode16ToUTF8(wide.data(), back.data(), static_cast<int>(back.size()));
    // The input's own bytes taken as UTF-16, lone surrogates and all.
    std::vector<char16_t> raw(text.size() / 2 + 1, 0);
    memcpy(raw.data(), text.data(), text.size() / 2 * 2);
    char small[5];
    axUnicode16ToUTF8(raw.data(), small, sizeof small);
}

void convertSystem(const std::string &text)
{
    static const char *const kPairs[][2] = {
        {"SJIS", "UTF-8"}, {"UTF-8", "SJIS"}, {"UTF-8", "UTF-16"}, {"ACP", "SJIS"}};
    for (const auto &pair : kPairs) {
        AxConverter *converter = axOpenConverter(pair[0], pair[1]);
        axFree(xaxConvert(converter, text.c_str()));
        axCloseConverter(converter);
    }
    // No length is passed to the converter, so UTF-16 text needs a whole zero unit at its end.
    // Five bytes fill two units, lose the odd byte and leave the third unit zero.
    std::vector<char16_t> raw(text.size() / 2 + 1, 0);
    memcpy(raw.data(), text.data(), text.size() / 2 * 2);
    AxConverter *converter = axOpenConverter("UTF-16", "UTF-8");
    axFree(xaxConvert(converter, raw.data()));
    axCloseConverter(converter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t pick = fuzz::takeByte(&data, &size);
    const std::string text = fuzz::textOf(data, size);
    convertKanji(text, pick);
    convertUtf(text);
    convertSystem(text);
    return 0;
}
