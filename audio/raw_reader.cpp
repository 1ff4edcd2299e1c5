/*
 * Turns a file type into a reader name through one yes-or-no test.
 */
#include "audio/raw_reader.h"

#include "base/memory.h"

int axIsTextFileType(const char *file_type)
{
    if (file_type == nullptr) return 0;
    // "text" is compared as a prefix, so "text16" passes; the other two must match whole.
    return axStrNCaseCmp(file_type, "text", 4) == 0 || axStrCaseCmp(file_type, "time") == 0 ||
                   axStrCaseCmp(file_type, "freq") == 0
               ? 1
               : 0;
}

const char *axGetRawReaderName(const char *file_type)
{
    return axIsTextFileType(file_type) == 1 ? "input_text" : "input_raw";
}
