// Registration of the editor's string tables with the toolkit.
#include "app/strings/string_tables.h"

#include <cstdarg>
#include <cstdio>

void ovAddStringTables(void)
{
    // Both Japanese names get the one UTF-8 table: the toolkit takes valid
    // UTF-8 as it is even under the Shift_JIS name.
    axAddStringTable("ja_JP.SJIS", ovJapaneseStringTable);
    axAddStringTable("ja_JP.utf8", ovJapaneseStringTable);
    axAddStringTable("C", ovEnglishStringTable);
}

std::string ovFormatMessage(const char *key, ...)
{
    const char *format = axGetString(key);
    va_list args;
    va_start(args, key);
    va_list measure;
    va_copy(measure, args);
    const int size = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text = format;
    if (size >= 0) {
        text.assign(static_cast<size_t>(size) + 1, '\0');
        vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(size));
    }
    va_end(args);
    return text;
}
