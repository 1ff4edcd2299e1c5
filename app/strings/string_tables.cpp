// Registration of the editor's string tables with the toolkit.
#include "app/strings/string_tables.h"

void ovAddStringTables(void)
{
    // Both Japanese names get the one UTF-8 table: the toolkit takes valid
    // UTF-8 as it is even under the Shift_JIS name.
    axAddStringTable("ja_JP.SJIS", ovJapaneseStringTable);
    axAddStringTable("ja_JP.utf8", ovJapaneseStringTable);
    axAddStringTable("C", ovEnglishStringTable);
}
