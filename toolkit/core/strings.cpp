// The merged string table of the program's language, built from the
// registered tables and the built-in one, and the current language.
#include "toolkit/core/strings.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/kanji/kanji.h"
#include "base/kanji/locale.h"
#include "base/memory.h"

namespace {

const int kLanguageSize = 192;
const int kGrowth = 16;

// The locale name is an owned copy, but the table is only pointed to, so it must outlive its
// registration: axInitStringTable reads it again on each rebuild.
struct Registered {
    char *locale;
    const AxStringTableEntry *table;
};

// Both strings are owned copies. axGetString hands out text directly, so that pointer lasts only
// until the row's text is replaced or the table is freed.
struct Merged {
    char *key;
    char *text;
};

// GUI thread while tables are built; read-only afterwards.
std::vector<Registered> g_registered;
std::vector<Merged> g_merged;
// Index of the first registered table not merged yet; lets updateStringTable skip tables already
// done.
size_t g_first_unmerged;
char g_language[kLanguageSize];
// Empty means that no internal language has been set.
char g_internal[kLanguageSize];

struct LocaleRow {
    const char *locale;
    const AxStringTableEntry *table;
};

// Searched from the top, first match wins. The rows also define which locales count as supported
// while no table is registered.
const LocaleRow kLocaleTable[] = {
    {"ja_JP.utf8", axJapaneseStringTable},
    {"ja_JP.SJIS", axJapaneseStringTable},
    {"ja_JP.eucJP", axJapaneseStringTable},
    {"C", axEnglishStringTable},
};

// The built-in tables are stored as UTF-8 whatever locale row chose them.
const char kBuiltInStorage[] = "ja_JP.utf8";

// NULL and empty names count as "C" on both sides.
bool matches(const char *a, const char *b) { return axEqLang(a && a[0] ? a : "C", b && b[0] ? b : "C") != 0; }

int findKey(const char *key)
{
    for (size_t i = 0; i < g_merged.size(); i++)
        if (g_merged[i].key && strcmp(g_merged[i].key, key) == 0) return int(i);
    return -1;
}

// Tells UTF-8 from other encodings by its byte pattern. The Shift_JIS pair 0x82 0xA0 fails at
// once, since 0x82 cannot start a character. A sequence cut off by the end of the text fails too:
// the terminating zero is no continuation byte, so the loop never reads past it.
bool validUtf8(const char *text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        int extra = *p < 0x80             ? 0
                    : (*p & 0xE0) == 0xC0 ? 1
                    : (*p & 0xF0) == 0xE0 ? 2
                    : (*p & 0xF8) == 0xF0 ? 3
                                          : -1;
        if (extra < 0 || (extra == 1 && *p < 0xC2)) return false;
        p++;
        for (int i = 0; i < extra; i++, p++)
            if ((*p & 0xC0) != 0x80) return false;
    }
    return true;
}

// Text of a table whose locale names table_code, as UTF-8 (the program's
// inside form). Tables kept as UTF-8 under a Shift_JIS or EUC-JP locale
// name serve that locale too: valid UTF-8 is taken as it is.
char *inside(const char *text, int table_code)
{
    // Texts needing no conversion are still cloned, so the caller owns the result in every case.
    if (table_code == -1 || table_code == AX_KANJI_CODE_UTF8 || validUtf8(text)) return xaxStrClone(text);
    // Up to three UTF-8 bytes for each byte of Shift_JIS or EUC-JP, and
    // ISO-2022-JP never grows more than that either.
    int size = int(strlen(text)) * 3 + 1;
    std::vector<char> buffer(size_t(size), '\0');
    // If conversion fails, the original bytes are kept rather than losing the text.
    if (axConvertKanjiCode(text, buffer.data(), size, table_code, AX_KANJI_CODE_UTF8) < 0)
        return xaxStrClone(text);
    return xaxStrClone(buffer.data());
}

} // namespace

// Only records the table; its texts appear after axInitStringTable or axUpdateStringTable. The
// returned name is the registry's own copy and lasts until axFreeStringTable. With a NULL table
// nothing is recorded and the caller's pointer comes back.
const char *axAddStringTable(const char *locale, const AxStringTableEntry *table)
{
    if (!table) return locale;
    Registered entry{xaxStrClone(locale ? locale : "C"), table};
    g_registered.push_back(entry);
    return entry.locale;
}

// Sets the C library's locale and writes the name it settled on to current, which needs room for
// kLanguageSize bytes. Without a language, LANG is tried first, then the library's default. The
// result is always 1, because an unsupported locale ends as "C".
int axSetLanguageArch(const char *language, char *current)
{
    if (language && language[0]) {
        if (!setlocale(LC_ALL, language)) axWarning("locale not supported by C library, locale unchanged\n");
    } else {
        const char *lang = getenv("LANG");
        if (!(lang && setlocale(LC_ALL, lang)) && !setlocale(LC_ALL, ""))
            axWarning("locale not supported by C library, locale unchanged\n");
    }
    // The name is read back because a failed setlocale leaves the earlier locale in force.
    const char *now = setlocale(LC_ALL, nullptr);
    axStrCopy(current, kLanguageSize, now ? now : "");
    if (current[0] && axSupportLocale(current)) return 1;
    axWarning("locale not supported, locale set to C\n");
    setlocale(LC_ALL, "C");
    axStrCopy(current, kLanguageSize, "C");
    return 1;
}

// An empty or NULL language settles the language only on the first call; later it keeps the
// current one. The string table is rebuilt either way. Tables should be registered before this
// call, since axSupportLocale consults them.
const char *axSetLanguange(const char *language)
{
    if (g_language[0] == '\0' || (language && language[0])) axSetLanguageArch(language, g_language);
    axInitStringTable();
    return g_language;
}

const char *axGetLanguage(void) { return g_language; }

void axSetInternalLanguage(const char *language)
{
    axStrCopy(g_internal, kLanguageSize, language ? language : "");
}

const char *axGetInternalLanguage(void)
{
    if (g_internal[0]) return g_internal;
    // The choice is stored in g_internal, so later calls return it without looking at g_language.
    if (axIsJapaneseLocale(g_language)) {
        axStrCopy(g_internal, kLanguageSize, "ja_JP.SJIS");
        return g_internal;
    }
    return g_language;
}

const char *axGetInternalLanguageSetting(void) { return g_internal; }

// Sets the two names only; neither the C library's locale nor the merged table is touched.
void axRestoreLanguages(const char *language, const char *internal)
{
    axStrCopy(g_language, kLanguageSize, language ? language : "");
    axSetInternalLanguage(internal);
}

int axSupportLocale(const char *language)
{
    // Once the application has registered any table, only registered locales count as supported
    // and the built-in rows are not consulted.
    if (!g_registered.empty()) {
        for (const Registered &r : g_registered)
            if (matches(r.locale, language)) return 1;
        return 0;
    }
    for (const LocaleRow &row : kLocaleTable)
        if (matches(row.locale, language)) return 1;
    return 0;
}

// Merges one table, ending at its NULL key, into g_merged. A key already present gets the new
// text, so the table copied last wins. A NULL text is stored as an empty string.
void copyStringTable(const AxStringTableEntry *table, const char *table_locale)
{
    // Tables of Japanese locales are converted from their locale's code to
    // UTF-8; every other table is taken as UTF-8 already.
    int icode = table_locale && axIsJapaneseLocale(table_locale) ? axGetLocaleKanjiCode(table_locale) : -1;
    for (const AxStringTableEntry *row = table; row->key; row++) {
        int index = findKey(row->key);
        if (index < 0) {
            if (g_merged.size() == g_merged.capacity()) g_merged.reserve(g_merged.size() + kGrowth);
            g_merged.push_back(Merged{nullptr, nullptr});
            index = int(g_merged.size()) - 1;
        }
        Merged &slot = g_merged[size_t(index)];
        if (!slot.key) slot.key = xaxStrClone(row->key);
        char *text = inside(row->text ? row->text : "", icode);
        // An unchanged text keeps its old buffer, so pointers already handed out by axGetString
        // stay valid.
        if (slot.text && strcmp(slot.text, text) == 0) {
            axFree(text);
            continue;
        }
        axFree(slot.text);
        slot.text = text;
    }
}

// Merges the tables added since the last run: first those for "C" as a base, then those of the
// language, whose texts replace the base where keys coincide. The index moves only after both
// passes, as each needs the same range.
void updateStringTable(const char *language)
{
    for (size_t i = g_first_unmerged; i < g_registered.size(); i++)
        if (matches(g_registered[i].locale, "C"))
            copyStringTable(g_registered[i].table, g_registered[i].locale);
    if (!matches(language, "C"))
        for (size_t i = g_first_unmerged; i < g_registered.size(); i++)
            if (matches(g_registered[i].locale, language))
                copyStringTable(g_registered[i].table, g_registered[i].locale);
    g_first_unmerged = g_registered.size();
}

// Merges all registered tables afresh, then the matching built-in table, whose text stays for a
// key found in both. Existing rows are overwritten, not cleared.
void axInitStringTable(void)
{
    g_first_unmerged = 0;
    const char *internal = axGetInternalLanguage();
    updateStringTable(internal);
    const AxStringTableEntry *table = axEnglishStringTable;
    if (internal && internal[0])
        for (const LocaleRow &row : kLocaleTable)
            if (matches(row.locale, internal)) {
                table = row.table;
                break;
            }
    // For "ja_JP.SJIS" the Japanese table is chosen but passed under its UTF-8 storage name, so
    // its texts are copied without conversion.
    copyStringTable(table, table == axJapaneseStringTable ? kBuiltInStorage : nullptr);
}

void axUpdateStringTable(void)
{
    if (g_merged.empty())
        axInitStringTable();
    else
        updateStringTable(axGetInternalLanguage());
}

// An unknown key is returned itself, so a missing translation shows the key instead of nothing.
const char *axGetString(const char *key)
{
    if (!key) return nullptr;
    int index = findKey(key);
    return index >= 0 ? g_merged[size_t(index)].text : key;
}

void axFreeStringTable(void)
{
    for (Merged &m : g_merged) {
        axFree(m.key);
        axFree(m.text);
    }
    // Swapping with an empty vector also releases the capacity, which clear() would keep. The
    // language names are not reset here.
    std::vector<Merged>().swap(g_merged);
    for (Registered &r : g_registered) axFree(r.locale);
    std::vector<Registered>().swap(g_registered);
    g_first_unmerged = 0;
}
