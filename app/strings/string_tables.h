#pragma once
// The editor's own string tables, English and Japanese, as key/text pairs
// ending with a NULL key. Every text the editor shows is looked up by key
// with axGetString; a key missing from the current language's table shows
// as the key itself. Texts are UTF-8 in both tables; "&" in a label marks
// its access key, and texts that callers format are printf formats.

#include <string>

#include "toolkit/core/strings.h"

extern const AxStringTableEntry ovEnglishStringTable[];
extern const AxStringTableEntry ovJapaneseStringTable[];

// Registers both tables with the toolkit before it starts: the Japanese
// table for "ja_JP.SJIS" and "ja_JP.utf8", the English one for "C", in
// that order. The toolkit then merges the table of the locale it settles
// on (LANG, LC_ALL) over the English one.
void ovAddStringTables(void);

// The text of a message key with its printf arguments filled in, whatever
// their length; the key's text as it stands when the format fails.
std::string ovFormatMessage(const char *key, ...);
