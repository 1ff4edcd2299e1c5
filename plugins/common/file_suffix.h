#pragma once
// The suffix test of the writers, which claim files by suffix. The host
// hands either a whole file name or only its suffix (".flac").

// The suffix of the file name's last component without its dot, or NULL.
const char *fileSuffixOf(const char *file_name);
// 1 when the suffix equals one of the NULL-terminated list, ignoring case.
int hasFileSuffix(const char *file_name, const char *const *suffixes);
