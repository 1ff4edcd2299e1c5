#include "plugins/common/file_suffix.h"

#include <cstring>

#include "base/memory.h"

const char *fileSuffixOf(const char *file_name)
{
    if (file_name == nullptr) return nullptr;
    const char *slash = strrchr(file_name, '/');
    const char *base = slash != nullptr ? slash + 1 : file_name;
    const char *dot = strrchr(base, '.');
    if (dot == nullptr || dot[1] == '\0') return nullptr;
    return dot + 1;
}

int hasFileSuffix(const char *file_name, const char *const *suffixes)
{
    const char *suffix = fileSuffixOf(file_name);
    if (suffix == nullptr) return 0;
    for (int i = 0; suffixes[i] != nullptr; i++) {
        if (axStrCaseCmp(suffix, suffixes[i]) == 0) return 1;
    }
    return 0;
}
