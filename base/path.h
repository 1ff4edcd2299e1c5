#pragma once
// Editing of path texts: base names, suffixes, folder parts, separators,
// absolute names with "~" expansion, and ':'-separated folder lists.
// Every search for '/' or '.' skips the second byte of a double-byte
// character.

// Size of the path buffers that callers pass without a size.
#define AX_PATH_SIZE 256
#define AX_DIR_SEPARATOR '/'
#define AX_PATH_LIST_SEPARATOR ':'

char *axGetBaseName(char *path);
const char *axGetBaseName(const char *path);
char *xaxGetBaseName(const char *path);
char *axGetSuffix(char *path);
const char *axGetSuffix(const char *path);
char *axStripBaseName(char *path);
int axRemoveSuffix(char *path, char *suffix_out);
int axRemoveSuffixN(char *path, char *suffix_out, int size);
int axReplaceSuffix(char *path, const char *suffix);
int axReplaceSuffixN(char *path, int size, const char *suffix);
int axEqSuffix(const char *path1, const char *path2);
int axAppendDirSeparator(char *path);
int axRemoveDirSeparator(char *path);
int axIsAbsolutePath(const char *path);
char *xaxGetExactName(const char *path);
char *xaxGetDirName(const char *path);
char *xaxPrependPathList(const char *entry, const char *list);
char *xaxAppendPathList(const char *entry, const char *list);
char *xaxGetPathListItem(const char *list, int n);

// Index of the last byte c of text that is not the second byte of a
// double-byte character, or -1.
int _axFindLastByte(const char *text, char c);
// Index of the first such byte, or -1.
int _axFindFirstByte(const char *text, char c);
