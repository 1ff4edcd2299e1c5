#pragma once
// String tables and languages: the built-in English and Japanese tables,
// the tables the application registers per locale, the merged table of
// the program's language, and the current and internal languages. Texts
// are kept as UTF-8 inside the program.

struct AxStringTableEntry {
    const char *key;
    const char *text;
};

// The built-in tables (ending with a NULL key); texts are UTF-8.
extern const AxStringTableEntry axEnglishStringTable[];
extern const AxStringTableEntry axJapaneseStringTable[];

const char *axAddStringTable(const char *locale, const AxStringTableEntry *table);
const char *axSetLanguange(const char *language);
int axSetLanguageArch(const char *language, char *current);
const char *axGetLanguage(void);
void axSetInternalLanguage(const char *language);
const char *axGetInternalLanguage(void);
// The internal language as set ("" while it follows the program's), and
// both languages set back to what these and axGetLanguage() read ("" for
// a program's language that no start has settled yet): for tests, which
// leave the process as they found it.
const char *axGetInternalLanguageSetting(void);
void axRestoreLanguages(const char *language, const char *internal);
int axSupportLocale(const char *language);
void axInitStringTable(void);
void updateStringTable(const char *language);
void copyStringTable(const AxStringTableEntry *table, const char *table_locale);
const char *axGetString(const char *key);
void axFreeStringTable(void);
void axUpdateStringTable(void);
