/*
 * Converts Japanese text between JIS, EUC, Shift_JIS and UTF-8, with the input code given or
 * detected. A stateful filter handles the first three; UTF-8 goes through an AxConverter to or
 * from Shift_JIS, with the filter on the other side where needed. The filter's settings and the
 * two UTF-8 flags are shared by the whole process, so the public functions that touch them take
 * KanjiLock first and the helpers expect it to be held. Codes set in advance take effect where a
 * conversion is called with AX_KANJI_CODE_UNKNOWN.
 */
#include "base/kanji/kanji.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/debug.h"
#include "base/exit.h"
#include "base/kanji/converter.h"
#include "base/kanji/kanji_filter.h"
#include "base/kanji/locale.h"
#include "base/memory.h"
#include "base/mutex.h"

namespace {

// The kanji lock guards the filter's settings and the two flags below. It is
// made on first use under lock_creation and closed by the exit routine.
constinit std::mutex lock_creation;
void *kanji_lock = nullptr;

// Stand for UTF-8 as the preset input or output, which is kept here and not in the filter. They
// count only where the caller passes an unknown code; an explicit code overrides them.
bool utf8_input = false;
bool utf8_output = false;

// Holds the kanji lock for a scope. lock_creation is released before the wait for the kanji lock,
// so a long conversion does not block it.
class KanjiLock {
public:
    KanjiLock()
    {
        {
            std::lock_guard<std::mutex> hold(lock_creation);
            if (kanji_lock == nullptr) {
                kanji_lock = axCreateMutex("axKanji");
                axAddExitCallback(axKanjiExitCB, nullptr);
            }
            // The handle is kept so that the destructor unlocks the mutex that was locked,
            // whatever kanji_lock holds by then.
            mutex_ = kanji_lock;
        }
        axLockMutex(mutex_);
    }
    ~KanjiLock() { axUnlockMutex(mutex_); }
    KanjiLock(const KanjiLock &) = delete;
    KanjiLock &operator=(const KanjiLock &) = delete;

private:
    void *mutex_;
};

struct LocaleCode {
    const char *name;
    int code;
};

// Names are matched exactly and with case, hence the spelling variants. "ja" means Shift_JIS but
// "ja_JP" means EUC.
constexpr LocaleCode kLocaleCodes[] = {
    {"ja_JP.SJIS", AX_KANJI_CODE_SJIS},
    {"ja_JP.mscode", AX_KANJI_CODE_SJIS},
    {"japanese", AX_KANJI_CODE_SJIS},
    {"ja", AX_KANJI_CODE_SJIS},
    {"Japanese_Japan.932", AX_KANJI_CODE_SJIS},
    {"ja_JP.eucJP", AX_KANJI_CODE_EUC},
    {"ja_JP.ujis", AX_KANJI_CODE_EUC},
    {"ja_JP", AX_KANJI_CODE_EUC},
    {"ja_JP.AJEC", AX_KANJI_CODE_EUC},
    {"ja_JP.EUC", AX_KANJI_CODE_EUC},
    {"japanese.euc", AX_KANJI_CODE_EUC},
    {"japan", AX_KANJI_CODE_EUC},
    {"japanese-EUC", AX_KANJI_CODE_EUC},
    {"ja_JP.eucjp", AX_KANJI_CODE_EUC},
    {"ja_JP.JIS7", AX_KANJI_CODE_JIS},
    {"ja_JP.ISO-2022-JP", AX_KANJI_CODE_JIS},
    {"ja_JP.JIS", AX_KANJI_CODE_JIS},
    {"ja_JP.jis7", AX_KANJI_CODE_JIS},
    {"ja.JIS", AX_KANJI_CODE_JIS},
    {"ja_JP.utf8", AX_KANJI_CODE_UTF8},
    {"ja_JP.UTF8", AX_KANJI_CODE_UTF8},
    {"ja_JP.UTF-8", AX_KANJI_CODE_UTF8},
};

bool isSJISCode(int code) { return code == AX_KANJI_CODE_SJIS || code == AX_KANJI_CODE_SJIS_X0201; }
bool isJISFamilyInput(int code) { return code == AX_KANJI_CODE_JIS || code == AX_KANJI_CODE_EUC; }

// An unknown input code means detection; 4 and 5 keep the assumption.
// Detection starts afresh, so no result depends on what earlier calls assumed.
void setInput(int icode)
{
    utf8_input = false;
    if (icode == AX_KANJI_CODE_UNKNOWN) axKanjiFilterSetInput(AX_KANJI_FILTER_NONE);
    if (isJISFamilyInput(icode)) axKanjiFilterSetInput(AX_KANJI_FILTER_JIS);
    if (isSJISCode(icode)) axKanjiFilterSetInput(AX_KANJI_FILTER_SJIS);
    if (icode == AX_KANJI_CODE_UTF8) utf8_input = true;
}

void setOutput(int ocode)
{
    utf8_output = false;
    switch (ocode) {
    case AX_KANJI_CODE_JIS:
    case AX_KANJI_CODE_JIS_X0201: axKanjiFilterSetOutput(AX_KANJI_FILTER_JIS); break;
    case AX_KANJI_CODE_EUC:
    case AX_KANJI_CODE_EUC_X0201: axKanjiFilterSetOutput(AX_KANJI_FILTER_EUC); break;
    case AX_KANJI_CODE_SJIS:
    case AX_KANJI_CODE_SJIS_X0201:
        axKanjiFilterSetOutput(AX_KANJI_FILTER_SJIS);
        // Plain Shift_JIS turns X0201 off; the test at the end turns it on again for the _X0201
        // variant. Plain JIS and EUC leave the setting as it was.
        axKanjiFilterSetX0201(0);
        break;
    // Returns early, so the filter keeps its output code and its detection state.
    case AX_KANJI_CODE_UTF8: utf8_output = true; return;
    // An unknown code keeps the filter's current output and only resets the detection.
    default: break;
    }
    axKanjiFilterResetDetection();
    if (ocode == AX_KANJI_CODE_SJIS_X0201 || ocode == AX_KANJI_CODE_JIS_X0201 ||
        ocode == AX_KANJI_CODE_EUC_X0201) {
        axKanjiFilterSetX0201(1);
    }
}

void setCodes(int icode, int ocode)
{
    setInput(icode);
    setOutput(ocode);
}

int detectedCode()
{
    switch (axKanjiFilterGetDetected()) {
    case AX_KANJI_FILTER_JIS: return AX_KANJI_CODE_JIS;
    case AX_KANJI_FILTER_SJIS: return AX_KANJI_CODE_SJIS;
    case AX_KANJI_FILTER_EUC: return AX_KANJI_CODE_EUC;
    case AX_KANJI_FILTER_UTF8: return AX_KANJI_CODE_UTF8;
    // With nothing detected, a preset UTF-8 output is reported as UTF-8. Conversions that need the
    // plain answer clear utf8_output first.
    default: return utf8_output ? AX_KANJI_CODE_UTF8 : AX_KANJI_CODE_UNKNOWN;
    }
}

// The detected code; for a text without kanji (nothing detected) the input
// code given, when there is one.
int resultCode(int icode)
{
    int detected = detectedCode();
    return detected == AX_KANJI_CODE_UNKNOWN ? icode : detected;
}

int filterCodeOf(int code)
{
    switch (code) {
    case AX_KANJI_CODE_JIS:
    case AX_KANJI_CODE_JIS_X0201: return AX_KANJI_FILTER_JIS;
    case AX_KANJI_CODE_EUC:
    case AX_KANJI_CODE_EUC_X0201: return AX_KANJI_FILTER_EUC;
    case AX_KANJI_CODE_SJIS:
    case AX_KANJI_CODE_SJIS_X0201: return AX_KANJI_FILTER_SJIS;
    case AX_KANJI_CODE_UTF8: return AX_KANJI_FILTER_UTF8;
    default: return AX_KANJI_FILTER_NONE;
    }
}

// A new text in the other encoding, or NULL with the failure reported.
char *convertText(const char *from, const char *to, const char *text)
{
    AxConverter *converter = axOpenConverter(from, to);
    if (converter == nullptr) {
        axDebug(10, "axConvertKanjiCode", "axOpenConverter failed\n");
        return nullptr;
    }
    auto *result = static_cast<char *>(xaxConvert(converter, text));
    axCloseConverter(converter);
    return result;
}

// The filter's output without a size limit of its own, or false.
bool filterAll(const char *src, std::string *out)
{
    // A 2-byte text gets 32 bytes. The filter takes the size as an int, so a source of about 256
    // MiB or more is refused.
    size_t bytes = strlen(src) * 8 + 16; // the widest output per input byte, with shifts
    if (bytes > static_cast<size_t>(0x7FFFFFFF)) return false;
    out->resize(bytes);
    int length = axKanjiFilterConvert(src, out->data(), static_cast<int>(bytes));
    if (length < 0) return false;
    out->resize(static_cast<size_t>(length));
    return true;
}

// Goes from UTF-8 to Shift_JIS by iconv, then by the filter to the output code. The result is
// icode as passed in, so it is unknown when the preset flag chose UTF-8.
int convertFromUTF8(const char *src, char *dst, int size, int icode, int ocode)
{
    char *sjis = convertText("UTF-8", "SJIS", src);
    if (sjis == nullptr) return -1;
    // Shift_JIS is what iconv gave: the filter's way through JIS has no room
    // for the extension kanji of CP932 (such as 髙, FB FC), which it turns
    // into 〓.
    if (ocode == AX_KANJI_CODE_SJIS) {
        axKanjiFilterCopy(AX_KANJI_FILTER_SJIS, sjis, dst, size);
        axFree(sjis);
        return icode;
    }
    // The filter now reads the Shift_JIS text, not the caller's UTF-8. These settings remain after
    // the call. An unknown ocode keeps the filter's previous output code.
    axKanjiFilterSetInput(AX_KANJI_FILTER_SJIS);
    utf8_input = false;
    utf8_output = false;
    setOutput(ocode);
    axKanjiFilterResetDetection();
    std::string out;
    bool ok = filterAll(sjis, &out);
    axFree(sjis);
    if (!ok) return -1;
    axKanjiFilterCopy(axKanjiFilterGetOutput(), out.c_str(), dst, size);
    return icode;
}

// Brings the text to Shift_JIS and lets iconv make UTF-8 of it. The filter runs unless the input
// is declared plain Shift_JIS, and its run also supplies the detected code to return.
int convertToUTF8(const char *src, char *dst, int size, int icode)
{
    std::string sjis;
    int result = icode;
    if (icode == AX_KANJI_CODE_SJIS) {
        sjis = src;
    } else {
        setInput(icode);
        // If the flag stayed set, a text without kanji would be reported as UTF-8 instead of
        // icode.
        utf8_output = false;
        axKanjiFilterSetOutput(AX_KANJI_FILTER_SJIS);
        axKanjiFilterSetX0201(0);
        axKanjiFilterResetDetection();
        if (!filterAll(src, &sjis)) return -1;
        // The detected code exists only once filterAll has read the text, so this cannot move up.
        result = resultCode(icode);
        // Shift_JIS goes to iconv as it is (see convertFromUTF8).
        if (result == AX_KANJI_CODE_SJIS) sjis = src;
    }
    char *utf8 = convertText("SJIS", "UTF-8", sjis.c_str());
    if (utf8 == nullptr) return -1;
    axKanjiFilterCopy(AX_KANJI_FILTER_UTF8, utf8, dst, size);
    axFree(utf8);
    return result;
}

bool isUTF8Input(int icode, int ocode)
{
    if (icode == AX_KANJI_CODE_UTF8) return true;
    return icode == AX_KANJI_CODE_UNKNOWN && utf8_input && !(ocode == AX_KANJI_CODE_UNKNOWN && utf8_output);
}

bool isUTF8Output(int ocode)
{
    return ocode == AX_KANJI_CODE_UTF8 || (ocode == AX_KANJI_CODE_UNKNOWN && utf8_output);
}

// Picks the route: plain copy, from UTF-8, to UTF-8, or the filter alone. The copy test comes
// first because equal codes would otherwise enter a UTF-8 route. dst is written only as the last
// step, so a result of -1 leaves it untouched.
int convertLocked(const char *src, char *dst, int size, int icode, int ocode)
{
    bool both_utf8 =
        icode == AX_KANJI_CODE_UNKNOWN && ocode == AX_KANJI_CODE_UNKNOWN && utf8_input && utf8_output;
    bool same_code = icode == ocode && icode != AX_KANJI_CODE_UNKNOWN;
    if (axKanjiFilterGetNoConversion() || same_code || both_utf8) {
        axKanjiFilterCopy(both_utf8 ? AX_KANJI_FILTER_UTF8 : filterCodeOf(icode), src, dst, size);
        return icode;
    }
    if (isUTF8Input(icode, ocode)) return convertFromUTF8(src, dst, size, icode, ocode);
    if (isUTF8Output(ocode)) return convertToUTF8(src, dst, size, icode);
    if (icode != AX_KANJI_CODE_UNKNOWN || ocode != AX_KANJI_CODE_UNKNOWN) {
        // One known code is enough to apply both. The unknown one then means detection for the
        // input, or the current setting for the output.
        setCodes(icode, ocode);
    } else {
        axKanjiFilterSetInput(AX_KANJI_FILTER_NONE);
    }
    std::string out;
    if (!filterAll(src, &out)) return -1;
    int detected = resultCode(icode);
    int output = axKanjiFilterGetOutput();
    // The text is converted in full before it is fitted into dst, so a small dst does not disturb
    // the detection.
    axKanjiFilterCopy(output, out.c_str(), dst, size);
    return detected;
}

// The first variable that is set and not empty wins, in list order: LANG=ja_JP.eucJP decides even
// when LC_ALL is C. The text belongs to the environment or the C library and must not be freed.
const char *environmentLocale()
{
    for (const char *variable : {"LANG", "LC_ALL", "LC_CTYPE"}) {
        const char *value = getenv(variable);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return setlocale(LC_CTYPE, nullptr);
}

bool isUTF8Charset(const char *locale)
{
    if (axIsUTFLang(locale)) return true;
    const char *dot = strrchr(locale, '.');
    if (dot == nullptr) return false;
    // Cuts off a modifier, so "ja_JP.UTF-8@x" is compared as "UTF-8". A locale without a dot names
    // no charset.
    std::string charset(dot + 1, strcspn(dot + 1, "@"));
    return axStrCaseCmp(charset.c_str(), "UTF-8") == 0 || axStrCaseCmp(charset.c_str(), "utf8") == 0;
}

// Converts a buffer in place through a work area of the same size.
int convertInPlace(char *buffer, int size, int icode, int ocode)
{
    if (buffer == nullptr || size <= 0) return -1;
    std::string work(static_cast<size_t>(size), '\0');
    // Takes the kanji lock itself, so convertInPlace is called without it. On failure the buffer
    // keeps its old text.
    int result = axConvertKanjiCode(buffer, work.data(), size, icode, ocode);
    if (result != -1) axStrCopy(buffer, size, work.c_str());
    return result;
}

} // namespace

// Returns the detected input code, or icode where nothing was detected or no detection ran, and -1
// on failure.
int axConvertKanjiCode(const char *src, char *dst, int size, int icode, int ocode)
{
    if (src == nullptr || dst == nullptr || size <= 0) return -1;
    KanjiLock hold;
    return convertLocked(src, dst, size, icode, ocode);
}

// Detects the input unless UTF-8 is preset, and writes the output code set earlier.
int axConvertKanjiCodeAuto(const char *src, char *dst, int size)
{
    return axConvertKanjiCode(src, dst, size, AX_KANJI_CODE_UNKNOWN, AX_KANJI_CODE_UNKNOWN);
}

int axConvertKanjiFromLocaleCode(char *buffer, int size, int ocode)
{
    int locale_code = axGetLocaleKanjiCode(nullptr);
    if (locale_code == AX_KANJI_CODE_UNKNOWN) {
        axDebug(20, "axConvertKanjiFromLocaleCode", "failed\n");
        return -1;
    }
    return convertInPlace(buffer, size, locale_code, ocode);
}

int axConvertKanjiToLocaleCode(char *buffer, int size, int icode)
{
    int locale_code = axGetLocaleKanjiCode(nullptr);
    if (locale_code == AX_KANJI_CODE_UNKNOWN) {
        axDebug(20, "axConvertKanjiToLocaleCode", "failed\n");
        return -1;
    }
    return convertInPlace(buffer, size, icode, locale_code);
}

const char *axGetKanjiLocaleName(void) { return environmentLocale(); }

int axGetLocaleKanjiCode(const char *locale)
{
    if (locale == nullptr) locale = environmentLocale();
    if (locale == nullptr || locale[0] == '\0') {
        axDebug(20, "axGetLocaleKanjiCode", "NULL lang\n");
        return AX_KANJI_CODE_UNKNOWN;
    }
    // The table goes first; other locales are recognised only by a UTF-8 charset, so "en_US.UTF-8"
    // gives UTF-8.
    for (const LocaleCode &entry : kLocaleCodes) {
        if (strcmp(locale, entry.name) == 0) return entry.code;
    }
    return isUTF8Charset(locale) ? AX_KANJI_CODE_UTF8 : AX_KANJI_CODE_UNKNOWN;
}

// These names are labels. Of them, axOpenConverter accepts only "SJIS" and "UTF-8".
const char *axGetKanjiCodeEncoding(int code)
{
    switch (code) {
    case AX_KANJI_CODE_JIS:
    case AX_KANJI_CODE_JIS_X0201: return "ISO-2022-JP";
    case AX_KANJI_CODE_EUC:
    case AX_KANJI_CODE_EUC_X0201: return "EUCJP";
    case AX_KANJI_CODE_SJIS:
    case AX_KANJI_CODE_SJIS_X0201: return "SJIS";
    case AX_KANJI_CODE_UTF8: return "UTF-8";
    default: return "US";
    }
}

int axSetKanjiCode(int icode, int ocode)
{
    KanjiLock hold;
    setCodes(icode, ocode);
    return icode;
}

int axSetKanjiInputCode(int icode)
{
    KanjiLock hold;
    setInput(icode);
    return icode;
}

// Reports the shared state, which another thread's conversion may have replaced. The return value
// of axConvertKanjiCode belongs to its own call.
int axGetDetectedKanjiCode(void)
{
    KanjiLock hold;
    return detectedCode();
}

int axSetKanjiMimeDecode(int flag)
{
    KanjiLock hold;
    axKanjiFilterSetMime(flag);
    return flag;
}

int axSetKanjiOptions(int argc, char **argv)
{
    if (argc <= 0 || argv == nullptr) return 0;
    KanjiLock hold;
    for (int i = 0; i < argc; i++) {
        if (argv[i] != nullptr && argv[i][0] == '-') axKanjiFilterOption(argv[i]);
    }
    // Returns argc itself, not the number of options passed to the filter.
    return argc;
}

void axPrintKanjiUsage(const char *program)
{
    axKanjiFilterUsage(axGetStdErr() ? axGetStdErr() : stderr, program);
}

void axKanjiExitCB(void *)
{
    // Keeps KanjiLock from reading or making the mutex meanwhile. With the pointer cleared, a
    // later KanjiLock makes a new mutex and registers this routine again.
    std::lock_guard<std::mutex> hold(lock_creation);
    axDestroyMutex(kanji_lock);
    kanji_lock = nullptr;
}
