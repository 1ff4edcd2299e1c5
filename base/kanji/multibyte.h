#pragma once
// The process's multibyte code set (the locale's codeset: UTF-8, or
// Shift_JIS/EUC-JP on Japanese systems) and the byte tests and searches that
// keep the second byte of a double-byte character from being taken for an
// ASCII separator, quote or backslash.

// Chooses the code set by its name ("UTF-8", "CP932", "SJIS", "EUC-JP",
// "ISO-8859-1", ...). NULL takes it from the locale named by LC_ALL,
// LC_CTYPE or LANG; a locale without a charset (C, POSIX) means UTF-8,
// the program's own text encoding. Returns 1, or 0 for an unknown name.
int axSetCodeSet(const char *name);

// The current code set's name as iconv knows it ("UTF-8", "CP932", ...).
const char *axGetCodeSet(void);

// 1 when the code set is UTF-8.
int axIsUTF8CodeSet(void);

// 1 when the bytes form a double-byte character of the current code set
// (for UTF-8: a lead byte followed by a continuation byte).
int axIsMBCharPair(int byte1, int byte2);

// The first and last occurrence of the byte at a character boundary; NULL
// when there is none, for an empty text and for the byte 0.
char *axStrChrMB(const char *text, int byte);
char *axStrRChrMB(const char *text, int byte);

// 1 when text[index] lies inside a multibyte character after its first byte.
int axIsTrailByteAtMB(const char *text, int index);

// count = continuation bytes a UTF-8 lead byte announces (at most 5);
// returns 0 for a continuation byte, else 1.
int axGetUTF8TrailCount(int lead, int *count);
