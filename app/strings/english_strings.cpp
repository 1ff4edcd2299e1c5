// The editor's English texts (UTF-8).
#include "app/strings/string_tables.h"

const AxStringTableEntry ovEnglishStringTable[] = {
    {nullptr, nullptr},
};
