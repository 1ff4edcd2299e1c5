// The editor's Japanese texts (UTF-8).
#include "app/strings/string_tables.h"

const AxStringTableEntry ovJapaneseStringTable[] = {
    {nullptr, nullptr},
};
