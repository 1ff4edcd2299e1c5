#pragma once
// UTF-8 and UTF-16 codecs and UTF-16 string helpers. UTF-16 texts are
// zero-terminated char16_t arrays in the machine's byte order.

// Decodes UTF-8 into buffer (size in bytes). Invalid or cut sequences become
// U+FFFD; characters above U+FFFF become surrogate pairs, never split at the
// buffer's end. With a NULL buffer or size <= 0 it only counts. Returns
// (units + 1) * 2: the units stored, or when counting all units (the bytes
// to allocate); -1 for a NULL text.
int axUTF8ToUnicode16(const char *text, char16_t *buffer, int size);
int axConvertUTF8ToUnicode16(const char *text, char16_t *buffer, int size);

// Encodes UTF-16 as UTF-8 (a surrogate pair as one 4-byte sequence, a lone
// surrogate as U+FFFD). With a NULL buffer or size <= 0 returns the bytes
// needed plus 1; else stores whole sequences within size - 1 bytes and
// returns the bytes stored plus 1; -1 for a NULL text.
int axUnicode16ToUTF8(const char16_t *text, char *buffer, int size);

int axWStrLen(const char16_t *text);
char16_t *axWStrCopy(char16_t *dst, int size, const char16_t *src);
char16_t *xaxWStrClone(const char16_t *text);
